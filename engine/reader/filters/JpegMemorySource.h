#pragma once
// A JPEG library data source over one compressed block in memory. The block is offered whole on
// the first request; a request after that (a truncated image) gets an end-of-image marker, so
// that the library finishes with what it has instead of waiting for data that never comes.
// The source lives in the decompressor's permanent pool; the block must outlive the
// decompression. A skip past the block raises the library's fatal error.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

void SetJpegMemorySource(j_decompress_ptr decompressor, const char* data, int size);
