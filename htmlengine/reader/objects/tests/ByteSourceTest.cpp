/*
 * Checks the bounds of the file and memory byte sources: a read inside the data gives the byte, a
 * read outside fails. The file cases are built around the window size, where a read has to move
 * from one window to the next, and one runs the lexer across that edge.
 */
#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/PdfLexer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace glean;

namespace {

// The name holds the process id, so parallel test processes do not collide. Within one process
// only one may exist at a time.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() / ("glean-bytes-" + std::to_string(::getpid()) + ".bin"))
    {
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before a reader opens the file.
        std::ofstream(path_, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

constexpr int32_t kWindow = CPdfFileReader::kWindowSize;

TEST(CPdfFileReader, WindowEdges)
{
    // A token across the window edge, and a file that ends one window further.
    std::string bytes(std::size_t(kWindow) * 2, ' ');
    // Puts 'c' on the last byte of the first window and 'd' on the first byte of the second.
    bytes.replace(std::size_t(kWindow) - 3, 6, "abcdef");
    bytes.back() = 'z';
    TempFile file(bytes);
    CPdfFileReader reader(file.path());
    ASSERT_EQ(reader.size, 2 * kWindow);

    struct Case {
        int32_t offset;
        bool present;
        char byte;
    };
    const Case cases[] = {
        {kWindow - 1, true, 'c'}, {kWindow, true, 'd'},  {0, true, ' '},          {2 * kWindow - 1, true, 'z'},
        {2 * kWindow, false, 0},  {kWindow + 5, true, ' '}, {2 * kWindow + 1, false, 0}, {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A marker that shows a failed read leaves the output untouched.
        char out = '?';
        EXPECT_EQ(reader.ReadByte(&out, c.offset), c.present);
        EXPECT_EQ(out, c.present ? c.byte : '?');
    }

    CPdfLexer lexer(&reader);
    // The lexer starts one byte after its position, here on the 'a'.
    lexer.position = kWindow - 4;
    CPdfObject token;
    ASSERT_TRUE(lexer.ParseObject(&token, false, false));
    EXPECT_EQ(token.text, "abcdef");
}

TEST(CPdfFileReader, FileOfExactlyOneWindow)
{
    std::string bytes(std::size_t(kWindow), 'x');
    TempFile file(bytes);
    CPdfFileReader reader(file.path());
    char out;
    EXPECT_TRUE(reader.ReadByte(&out, kWindow - 1));
    EXPECT_FALSE(reader.ReadByte(&out, kWindow));
}

TEST(CPdfFileReader, MissingAndHugeFilesDoNotOpen)
{
    CPdfFileReader missing("/nonexistent/file.pdf");
    EXPECT_EQ(missing.size, -1);

    TempFile file("");
    // Extends the empty file to 2^31 bytes, one more than an int32_t size can hold.
    ASSERT_EQ(::truncate(file.path().c_str(), off_t(1) << 31), 0); // sparse: costs no disk
    CPdfFileReader huge(file.path());
    EXPECT_EQ(huge.size, -1);
}

TEST(CMemoryByteSource, Bounds)
{
    const char block[] = {'a', 'b'};
    CMemoryByteSource source(block, 2);
    char out = '?';
    EXPECT_TRUE(source.ReadByte(&out, 1));
    EXPECT_EQ(out, 'b');
    EXPECT_FALSE(source.ReadByte(&out, 2));
    EXPECT_FALSE(source.ReadByte(&out, -1));
}

} // namespace
