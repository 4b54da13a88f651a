// The pixman functions the region code calls, each found in the pixman library when it is first
// called: a page that never asks whether a fill covers text (most text extraction) does not load
// pixman, whose start-up work is a noticeable share of a short run. A missing or incomplete
// library is reported by std::runtime_error at the first call. A pixman function not listed here
// fails to link: add it beside the others.
#include "platform/dynlib/DynamicLibrary.h"

#include <pixman.h>

namespace {

template <class Function>
Function Entry(const char* name)
{
    return platform::RequiredExport<Function>("libpixman-1.so.0", name);
}

} // namespace

// C linkage, so that a definition whose form differs from the library's header fails to build.
extern "C" {

pixman_box32_t* pixman_region32_extents(const pixman_region32_t* region)
{
    static const auto entry = Entry<decltype(&pixman_region32_extents)>("pixman_region32_extents");
    return entry(region);
}

void pixman_region32_fini(pixman_region32_t* region)
{
    static const auto entry = Entry<decltype(&pixman_region32_fini)>("pixman_region32_fini");
    entry(region);
}

void pixman_region32_init(pixman_region32_t* region)
{
    static const auto entry = Entry<decltype(&pixman_region32_init)>("pixman_region32_init");
    entry(region);
}

void pixman_region32_init_rect(pixman_region32_t* region, int x, int y, unsigned int width, unsigned int height)
{
    static const auto entry = Entry<decltype(&pixman_region32_init_rect)>("pixman_region32_init_rect");
    entry(region, x, y, width, height);
}

pixman_bool_t pixman_region32_init_rects(pixman_region32_t* region, const pixman_box32_t* boxes, int count)
{
    static const auto entry = Entry<decltype(&pixman_region32_init_rects)>("pixman_region32_init_rects");
    return entry(region, boxes, count);
}

pixman_bool_t pixman_region32_intersect(pixman_region32_t* new_reg, const pixman_region32_t* reg1, const pixman_region32_t* reg2)
{
    static const auto entry = Entry<decltype(&pixman_region32_intersect)>("pixman_region32_intersect");
    return entry(new_reg, reg1, reg2);
}

pixman_bool_t pixman_region32_not_empty(const pixman_region32_t* region)
{
    static const auto entry = Entry<decltype(&pixman_region32_not_empty)>("pixman_region32_not_empty");
    return entry(region);
}

pixman_box32_t* pixman_region32_rectangles(const pixman_region32_t* region, int* n_rects)
{
    static const auto entry = Entry<decltype(&pixman_region32_rectangles)>("pixman_region32_rectangles");
    return entry(region, n_rects);
}

} // extern "C"
