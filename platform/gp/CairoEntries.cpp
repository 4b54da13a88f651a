// The cairo functions the drawing layer calls, each found in the cairo library when it is first
// called: a program that draws nothing (text extraction) never loads cairo and the X11 libraries
// it brings, eleven libraries whose loading is a large share of a short run's start-up. A missing
// or incomplete library is reported by std::runtime_error at the first call. A cairo function not
// listed here fails to link: add it beside the others.
#include "platform/dynlib/DynamicLibrary.h"

#include <cairo.h>

namespace {

// Function is the pointer type taken from the cairo.h declaration, so the looked-up address is
// called with the header's own signature. The compiler does not check the name string against it:
// a misspelt name builds and fails only when that wrapper is first called.
template <class Function>
Function Entry(const char* name)
{
    return platform::RequiredExport<Function>("libcairo.so.2", name);
}

}  // namespace

// The definitions below take C linkage from their declarations in cairo.h, so callers link to them
// as if to the library. A parameter list that differs from the header would make an overload, and
// decltype(&cairo_append_path) would then be ambiguous and fail to compile.
void cairo_append_path(cairo_t* cr, const cairo_path_t* path)
{
    // The local static is set once, even when several threads arrive together, and later calls
    // reuse the pointer. If the lookup throws, the static stays unset and the next call tries
    // again. decltype does not evaluate its operand, so naming the function inside itself takes
    // only its type.
    static const auto entry = Entry<decltype(&cairo_append_path)>("cairo_append_path");
    // Returning a void expression is legal C++, which lets void and value-returning wrappers share
    // one shape.
    return entry(cr, path);
}

void cairo_clip(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_clip)>("cairo_clip");
    return entry(cr);
}

void cairo_close_path(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_close_path)>("cairo_close_path");
    return entry(cr);
}

// The caller owns the returned path and gives it back through cairo_path_destroy, not free.
cairo_path_t* cairo_copy_path(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_copy_path)>("cairo_copy_path");
    return entry(cr);
}

// The context takes its own reference to the target, so the caller still has to release the one it
// holds.
cairo_t* cairo_create(cairo_surface_t* target)
{
    static const auto entry = Entry<decltype(&cairo_create)>("cairo_create");
    return entry(target);
}

void cairo_curve_to(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3)
{
    static const auto entry = Entry<decltype(&cairo_curve_to)>("cairo_curve_to");
    return entry(cr, x1, y1, x2, y2, x3, y3);
}

void cairo_destroy(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_destroy)>("cairo_destroy");
    return entry(cr);
}

// Filling clears the current path. The list has no preserving variant, so a shape to be both
// filled and stroked has to be built again or kept through cairo_copy_path and cairo_append_path.
void cairo_fill(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_fill)>("cairo_fill");
    return entry(cr);
}

void cairo_fill_extents(cairo_t* cr, double* x1, double* y1, double* x2, double* y2)
{
    static const auto entry = Entry<decltype(&cairo_fill_extents)>("cairo_fill_extents");
    return entry(cr, x1, y1, x2, y2);
}

void cairo_get_matrix(cairo_t* cr, cairo_matrix_t* matrix)
{
    static const auto entry = Entry<decltype(&cairo_get_matrix)>("cairo_get_matrix");
    return entry(cr, matrix);
}

void cairo_identity_matrix(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_identity_matrix)>("cairo_identity_matrix");
    return entry(cr);
}

// Two kinds of failure reach the caller: a missing library throws, while a failure inside cairo
// returns an error surface that has to be checked with cairo_surface_status, as
// Bitmap::CairoSurface does.
cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_create)>("cairo_image_surface_create");
    return entry(format, width, height);
}

// The surface uses the given memory without copying or owning it, so the rows must outlive it. For
// ARGB32 the stride is in bytes: 10 pixels across make 40.
cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format, int width, int height, int stride)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_create_for_data)>("cairo_image_surface_create_for_data");
    return entry(data, format, width, height, stride);
}

unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_get_data)>("cairo_image_surface_get_data");
    return entry(surface);
}

int cairo_image_surface_get_height(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_get_height)>("cairo_image_surface_get_height");
    return entry(surface);
}

// Cairo chooses the stride of surfaces it allocates, so code that walks the rows steps by this
// value, not by width times 4.
int cairo_image_surface_get_stride(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_get_stride)>("cairo_image_surface_get_stride");
    return entry(surface);
}

int cairo_image_surface_get_width(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_image_surface_get_width)>("cairo_image_surface_get_width");
    return entry(surface);
}

void cairo_line_to(cairo_t* cr, double x, double y)
{
    static const auto entry = Entry<decltype(&cairo_line_to)>("cairo_line_to");
    return entry(cr, x, y);
}

void cairo_mask_surface(cairo_t* cr, cairo_surface_t* surface, double surface_x, double surface_y)
{
    static const auto entry = Entry<decltype(&cairo_mask_surface)>("cairo_mask_surface");
    return entry(cr, surface, surface_x, surface_y);
}

// Six doubles in a row look alike to the compiler, so their order is kept with care: xx, yx, xy,
// yy, x0, y0, where x becomes xx * x + xy * y + x0.
void cairo_matrix_init(cairo_matrix_t* matrix, double xx, double yx, double xy, double yy, double x0, double y0)
{
    static const auto entry = Entry<decltype(&cairo_matrix_init)>("cairo_matrix_init");
    return entry(matrix, xx, yx, xy, yy, x0, y0);
}

// Plain arithmetic, yet it too loads the library when it is the first cairo call made.
void cairo_matrix_init_scale(cairo_matrix_t* matrix, double sx, double sy)
{
    static const auto entry = Entry<decltype(&cairo_matrix_init_scale)>("cairo_matrix_init_scale");
    return entry(matrix, sx, sy);
}

// The order of the operands matters: the result applies a first and then b. Scaling by 2 and then
// moving by 10 takes x = 3 to 16; the other order gives 26.
void cairo_matrix_multiply(cairo_matrix_t* result, const cairo_matrix_t* a, const cairo_matrix_t* b)
{
    static const auto entry = Entry<decltype(&cairo_matrix_multiply)>("cairo_matrix_multiply");
    return entry(result, a, b);
}

void cairo_move_to(cairo_t* cr, double x, double y)
{
    static const auto entry = Entry<decltype(&cairo_move_to)>("cairo_move_to");
    return entry(cr, x, y);
}

void cairo_new_path(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_new_path)>("cairo_new_path");
    return entry(cr);
}

void cairo_paint(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_paint)>("cairo_paint");
    return entry(cr);
}

void cairo_path_destroy(cairo_path_t* path)
{
    static const auto entry = Entry<decltype(&cairo_path_destroy)>("cairo_path_destroy");
    return entry(path);
}

// The pattern holds a reference to the surface, but not to pixel memory that the surface merely
// wraps; that memory must stay put while the pattern is in use.
cairo_pattern_t* cairo_pattern_create_for_surface(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_pattern_create_for_surface)>("cairo_pattern_create_for_surface");
    return entry(surface);
}

void cairo_pattern_destroy(cairo_pattern_t* pattern)
{
    static const auto entry = Entry<decltype(&cairo_pattern_destroy)>("cairo_pattern_destroy");
    return entry(pattern);
}

void cairo_pattern_set_extend(cairo_pattern_t* pattern, cairo_extend_t extend)
{
    static const auto entry = Entry<decltype(&cairo_pattern_set_extend)>("cairo_pattern_set_extend");
    return entry(pattern, extend);
}

void cairo_pattern_set_filter(cairo_pattern_t* pattern, cairo_filter_t filter)
{
    static const auto entry = Entry<decltype(&cairo_pattern_set_filter)>("cairo_pattern_set_filter");
    return entry(pattern, filter);
}

void cairo_pattern_set_matrix(cairo_pattern_t* pattern, const cairo_matrix_t* matrix)
{
    static const auto entry = Entry<decltype(&cairo_pattern_set_matrix)>("cairo_pattern_set_matrix");
    return entry(pattern, matrix);
}

cairo_status_t cairo_pattern_status(cairo_pattern_t* pattern)
{
    static const auto entry = Entry<decltype(&cairo_pattern_status)>("cairo_pattern_status");
    return entry(pattern);
}

// Ends the group begun by cairo_push_group and makes it the source; nothing shows on the target
// until a paint, mask, fill or stroke follows.
void cairo_pop_group_to_source(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_pop_group_to_source)>("cairo_pop_group_to_source");
    return entry(cr);
}

void cairo_push_group(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_push_group)>("cairo_push_group");
    return entry(cr);
}

void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height)
{
    static const auto entry = Entry<decltype(&cairo_rectangle)>("cairo_rectangle");
    return entry(cr, x, y, width, height);
}

// cairo_clip can only shrink the region, so widening it takes this call or a cairo_restore to an
// earlier state.
void cairo_reset_clip(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_reset_clip)>("cairo_reset_clip");
    return entry(cr);
}

// Each restore needs an earlier cairo_save; one too many puts the context into an error state.
void cairo_restore(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_restore)>("cairo_restore");
    return entry(cr);
}

void cairo_save(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_save)>("cairo_save");
    return entry(cr);
}

void cairo_set_antialias(cairo_t* cr, cairo_antialias_t antialias)
{
    static const auto entry = Entry<decltype(&cairo_set_antialias)>("cairo_set_antialias");
    return entry(cr, antialias);
}

// A count of 0 turns dashing off.
void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes, double offset)
{
    static const auto entry = Entry<decltype(&cairo_set_dash)>("cairo_set_dash");
    return entry(cr, dashes, num_dashes, offset);
}

void cairo_set_fill_rule(cairo_t* cr, cairo_fill_rule_t fill_rule)
{
    static const auto entry = Entry<decltype(&cairo_set_fill_rule)>("cairo_set_fill_rule");
    return entry(cr, fill_rule);
}

void cairo_set_line_cap(cairo_t* cr, cairo_line_cap_t line_cap)
{
    static const auto entry = Entry<decltype(&cairo_set_line_cap)>("cairo_set_line_cap");
    return entry(cr, line_cap);
}

void cairo_set_line_join(cairo_t* cr, cairo_line_join_t line_join)
{
    static const auto entry = Entry<decltype(&cairo_set_line_join)>("cairo_set_line_join");
    return entry(cr, line_join);
}

void cairo_set_line_width(cairo_t* cr, double width)
{
    static const auto entry = Entry<decltype(&cairo_set_line_width)>("cairo_set_line_width");
    return entry(cr, width);
}

// Replaces the whole transformation, whereas cairo_translate adds to the one in force.
void cairo_set_matrix(cairo_t* cr, const cairo_matrix_t* matrix)
{
    static const auto entry = Entry<decltype(&cairo_set_matrix)>("cairo_set_matrix");
    return entry(cr, matrix);
}

void cairo_set_miter_limit(cairo_t* cr, double limit)
{
    static const auto entry = Entry<decltype(&cairo_set_miter_limit)>("cairo_set_miter_limit");
    return entry(cr, limit);
}

void cairo_set_operator(cairo_t* cr, cairo_operator_t op)
{
    static const auto entry = Entry<decltype(&cairo_set_operator)>("cairo_set_operator");
    return entry(cr, op);
}

void cairo_set_source(cairo_t* cr, cairo_pattern_t* source)
{
    static const auto entry = Entry<decltype(&cairo_set_source)>("cairo_set_source");
    return entry(cr, source);
}

void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue)
{
    static const auto entry = Entry<decltype(&cairo_set_source_rgb)>("cairo_set_source_rgb");
    return entry(cr, red, green, blue);
}

// Components run from 0 to 1 and are not premultiplied, unlike the pixels of an ARGB32 surface:
// half-transparent red is 1, 0, 0, 0.5 here.
void cairo_set_source_rgba(cairo_t* cr, double red, double green, double blue, double alpha)
{
    static const auto entry = Entry<decltype(&cairo_set_source_rgba)>("cairo_set_source_rgba");
    return entry(cr, red, green, blue, alpha);
}

void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y)
{
    static const auto entry = Entry<decltype(&cairo_set_source_surface)>("cairo_set_source_surface");
    return entry(cr, surface, x, y);
}

// An error stays with the context and later drawing calls do nothing, so one check after a run of
// calls is enough.
cairo_status_t cairo_status(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_status)>("cairo_status");
    return entry(cr);
}

void cairo_stroke(cairo_t* cr)
{
    static const auto entry = Entry<decltype(&cairo_stroke)>("cairo_stroke");
    return entry(cr);
}

// The box takes in the line width and is given in user space, so the line settings must be in
// place before the call.
void cairo_stroke_extents(cairo_t* cr, double* x1, double* y1, double* x2, double* y2)
{
    static const auto entry = Entry<decltype(&cairo_stroke_extents)>("cairo_stroke_extents");
    return entry(cr, x1, y1, x2, y2);
}

// Drops one reference; the surface goes only when contexts and patterns that use it have released
// theirs.
void cairo_surface_destroy(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_surface_destroy)>("cairo_surface_destroy");
    return entry(surface);
}

// Needed before pixel memory is read or written directly, as cairo may still hold drawing back;
// cairo_surface_mark_dirty is its counterpart after such writes.
void cairo_surface_flush(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_surface_flush)>("cairo_surface_flush");
    return entry(surface);
}

void cairo_surface_mark_dirty(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_surface_mark_dirty)>("cairo_surface_mark_dirty");
    return entry(surface);
}

cairo_status_t cairo_surface_status(cairo_surface_t* surface)
{
    static const auto entry = Entry<decltype(&cairo_surface_status)>("cairo_surface_status");
    return entry(surface);
}

// Cairo can be built without PNG support. Because lookup is by function, such a library fails only
// here and the other entries keep working.
cairo_status_t cairo_surface_write_to_png(cairo_surface_t* surface, const char* filename)
{
    static const auto entry = Entry<decltype(&cairo_surface_write_to_png)>("cairo_surface_write_to_png");
    return entry(surface, filename);
}

void cairo_translate(cairo_t* cr, double tx, double ty)
{
    static const auto entry = Entry<decltype(&cairo_translate)>("cairo_translate");
    return entry(cr, tx, ty);
}

// x and y are both input and output: the caller's values are overwritten with the transformed
// ones.
void cairo_user_to_device(cairo_t* cr, double* x, double* y)
{
    static const auto entry = Entry<decltype(&cairo_user_to_device)>("cairo_user_to_device");
    return entry(cr, x, y);
}
