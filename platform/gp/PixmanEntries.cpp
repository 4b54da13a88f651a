// The pixman functions the region code calls, each found in the pixman library when it is first
// called: a page that never asks whether a fill covers text (most text extraction) does not load
// pixman, whose start-up work is a noticeable share of a short run. A missing or incomplete
// library is reported by std::runtime_error at the first call. A pixman function not listed here
// fails to link: add it beside the others.
#include "platform/dynlib/DynamicLibrary.h"

#include <pixman.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

const platform::DynamicLibrary& PixmanLibrary()
{
    // Never closed, and kept outside the heap: regions may still be released while the process
    // exits, and a library that loaded us may unload us first.
    alignas(platform::DynamicLibrary) static unsigned char storage[sizeof(platform::DynamicLibrary)];
    static const auto* const library =
        new (storage) platform::DynamicLibrary(platform::DynamicLibrary::System("libpixman-1.so.0"));
    if (!library->IsLoaded())
        throw std::runtime_error("cannot load libpixman-1.so.0: " + library->Error());
    return *library;
}

template <class Function>
Function Entry(const char* name)
{
    void* const symbol = PixmanLibrary().Symbol(name);
    if (!symbol)
        throw std::runtime_error(std::string("no ") + name + " in libpixman-1.so.0");
    return reinterpret_cast<Function>(symbol);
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
