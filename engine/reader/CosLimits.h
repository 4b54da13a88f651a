#pragma once
// Bounds that stop hostile files from taking unbounded time or memory, all of the reader's in
// one structure. Every number read from a file that sizes an allocation or a loop is checked
// against one of these first. Tests and fuzz targets lower them with ScopedReaderLimits; the
// library itself never changes them.
#include <cstdint>

struct ReaderLimits {
    // Largest input the reader accepts; positions are ints.
    int64_t maxInputSize = 0x7FFFFFF0;
    // PDF object numbers stop here; the cross-reference table is never larger.
    int maxObjectNumber = 8388607;
    // Depth of reference resolution (an object whose body is a reference to another ...).
    int maxResolveDepth = 64;
    // Largest decoded size of one stream.
    int64_t maxDecodedStreamSize = 512ll * 1024 * 1024;
    // Depth of page trees and name trees.
    int maxTreeDepth = 256;
};

// The limits in force.
const ReaderLimits& ReaderLimitsInForce();

// Puts `limits` in force until it goes out of scope. Not for use while another thread reads.
class ScopedReaderLimits {
public:
    explicit ScopedReaderLimits(const ReaderLimits& limits);
    ~ScopedReaderLimits();
    ScopedReaderLimits(const ScopedReaderLimits&) = delete;
    ScopedReaderLimits& operator=(const ScopedReaderLimits&) = delete;

private:
    ReaderLimits saved_;
};
