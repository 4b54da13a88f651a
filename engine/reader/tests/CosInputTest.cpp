// The document's input after LetGo: the bytes read the same, whether mapped from a file (its
// pages map again) or borrowed from the caller (never let go, as dropping anonymous pages
// would zero them).
#include "engine/reader/CosInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

TEST(CosInputTest, BytesReadTheSameAfterLettingGo)
{
    constexpr size_t kSize = size_t{3} << 20;
    const std::string expected = Pattern(kSize);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("cos-input-test-" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(expected.data(), static_cast<std::streamsize>(expected.size()));
    }
    CosInput mapped;
    ASSERT_TRUE(mapped.OpenFile(path.string()));
    std::string borrowedBytes = expected;
    CosInput borrowed;
    borrowed.Borrow(borrowedBytes.data(), static_cast<int64_t>(borrowedBytes.size()));

    struct Range {
        size_t from, size;
    };
    // Inside, unaligned at both ends; the whole input; running past the end (ignored).
    const Range ranges[] = {{1000, size_t{2} << 20}, {0, kSize}, {kSize - 5000, size_t{1} << 20}};
    for (CosInput* input : {&mapped, &borrowed}) {
        ASSERT_EQ(input->Size(), static_cast<int64_t>(kSize));
        for (const Range& range : ranges) {
            // Read whole before each, so that the pages are resident again.
            ASSERT_EQ(std::memcmp(input->Data(), expected.data(), kSize), 0);
            input->LetGo(input->Data() + range.from, range.size);
            EXPECT_EQ(std::memcmp(input->Data(), expected.data(), kSize), 0)
                << (input == &mapped ? "mapped" : "borrowed") << " from " << range.from;
        }
    }
    std::filesystem::remove(path);
}

} // namespace
