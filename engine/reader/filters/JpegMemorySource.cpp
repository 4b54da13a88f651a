/*
 * Feeds libjpeg from a memory block by filling in a jpeg_source_mgr with callbacks.
 * SetJpegMemorySource leaves the buffer empty, so the library's first read calls FillInputBuffer,
 * which hands over the whole block without copying it; `startOfFile` tells that first request from
 * later ones.
 */
#include "engine/reader/filters/JpegMemorySource.h"

#include <jerror.h>

namespace {

// `manager` must stay the first member: the library only knows the address of `manager`, and the
// callbacks cast it back to MemorySource.
struct MemorySource {
    jpeg_source_mgr manager;
    const JOCTET* data;
    size_t size;
    bool startOfFile;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr decompressor)
{
    auto* source = reinterpret_cast<MemorySource*>(decompressor->src);
    source->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr decompressor)
{
    auto* source = reinterpret_cast<MemorySource*>(decompressor->src);
    // An empty block goes straight to the marker, since there is nothing to offer first.
    if (source->startOfFile && source->size > 0) {
        source->manager.next_input_byte = source->data;
        source->manager.bytes_in_buffer = source->size;
    } else {
        source->manager.next_input_byte = kEndOfImage;
        source->manager.bytes_in_buffer = sizeof kEndOfImage;
    }
    source->startOfFile = false;
    // TRUE means data is available; the source never asks the library to suspend.
    return TRUE;
}

void SkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<MemorySource*>(decompressor->src);
    // A skip may come before any read, so the block is loaded first.
    if (source->manager.bytes_in_buffer == 0)
        FillInputBuffer(decompressor);
    // ERREXIT does not return, so the subtraction below cannot wrap.
    if (static_cast<unsigned long>(count) > source->manager.bytes_in_buffer)
        ERREXIT(decompressor, JERR_INPUT_EOF);
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release: the struct belongs to the pool and the block to the caller.
void TermSource(j_decompress_ptr) {}

} // namespace

void SetJpegMemorySource(j_decompress_ptr decompressor, const char* data, int size)
{
    // Needs a decompressor that is already created, since its memory manager supplies the struct.
    // Pool memory is not initialised, so every field is set below.
    auto* source = static_cast<MemorySource*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(MemorySource)));
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    source->data = reinterpret_cast<const JOCTET*>(data);
    source->size = size > 0 ? static_cast<size_t>(size) : 0;
    source->startOfFile = true;
    decompressor->src = &source->manager;
}
