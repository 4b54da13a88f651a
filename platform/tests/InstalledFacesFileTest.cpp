/*
 * A list of installed faces is encoded to a string and read back, and has to be refused when the
 * key differs or the data is damaged. The key is stored with the faces, so a reader that arrives
 * with another key gets an empty list. The last test covers the key itself, which is made from
 * environment variables and the state of files and folders, and can be parsed back into those
 * sources. It works on real files in a temporary folder.
 */
#include "platform/fonts/InstalledFacesFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using platform::DecodeInstalledFaces;
using platform::EncodeInstalledFaces;
using platform::InstalledFace;

// Between them the two faces fill every field: an alias with two styles, and a collection file
// with index 3, a PostScript name and a name table. The zero bytes and the 0xFF in that table
// would show storage that stops at a zero.
std::vector<InstalledFace> SampleFaces()
{
    InstalledFace arial{"Arial", "Liberation Sans", true, {}, {0, 161, 204}};
    arial.styles.push_back({false, false, "/fonts/LiberationSans-Regular.ttf", 0, "", {}});
    arial.styles.push_back({true, true, "/fonts/LiberationSans-BoldItalic.ttf", 0, "", {}});
    InstalledFace cjk{"Noto Sans CJK JP", "Noto Sans CJK JP", false, {}, {128}};
    cjk.styles.push_back({true, false, "/fonts/NotoSansCJK-Bold.ttc", 3, "NotoSansCJKjp-Bold", {0, 0, 0, 1, 0, 6, 0xFF}});
    return {arial, cjk};
}

void ExpectSame(const std::vector<InstalledFace>& a, const std::vector<InstalledFace>& b)
{
    // The sizes are asserted because the loop indexes both lists; a mismatch returns from this
    // helper only, and the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].faceName, b[i].faceName);
        EXPECT_EQ(a[i].family, b[i].family);
        EXPECT_EQ(a[i].alias, b[i].alias);
        EXPECT_EQ(a[i].charsets, b[i].charsets);
        ASSERT_EQ(a[i].styles.size(), b[i].styles.size());
        for (size_t k = 0; k < a[i].styles.size(); ++k) {
            const auto &x = a[i].styles[k], &y = b[i].styles[k];
            EXPECT_EQ(x.bold, y.bold);
            EXPECT_EQ(x.italic, y.italic);
            EXPECT_EQ(x.file, y.file);
            EXPECT_EQ(x.index, y.index);
            EXPECT_EQ(x.postScriptName, y.postScriptName);
            EXPECT_EQ(x.nameTable, y.nameTable);
        }
    }
}

TEST(InstalledFacesFile, FacesComeBackUnderTheirKeyOnly)
{
    const auto faces = SampleFaces();
    const std::string data = EncodeInstalledFaces("fonts.conf\n/fonts\t17\n", faces);
    std::vector<InstalledFace> read;
    ASSERT_TRUE(DecodeInstalledFaces(data, "fonts.conf\n/fonts\t17\n", read));
    ExpectSame(faces, read);
    EXPECT_FALSE(DecodeInstalledFaces(data, "fonts.conf\n/fonts\t18\n", read));
    // The list still held two faces from the successful read, so this shows that a refusal empties
    // it.
    EXPECT_TRUE(read.empty());
    // No faces under an empty key is valid data: it decodes with success, unlike a refusal, which
    // also leaves the list empty.
    ASSERT_TRUE(DecodeInstalledFaces(EncodeInstalledFaces("", {}), "", read));
    EXPECT_TRUE(read.empty());
}

// A file cut short, grown or with a count raised past what it holds is refused without
// reading past its end or asking for memory it cannot describe.
TEST(InstalledFacesFile, DamagedFilesAreRefused)
{
    const std::string data = EncodeInstalledFaces("k", SampleFaces());
    std::vector<InstalledFace> read;
    // Tries every cut from no bytes at all to one byte short.
    for (size_t length = 0; length < data.size(); ++length)
        EXPECT_FALSE(DecodeInstalledFaces(data.substr(0, length), "k", read)) << length;
    EXPECT_FALSE(DecodeInstalledFaces(data + '\0', "k", read));
    // The count of faces follows the one-letter key directly. The sample has two faces, so 0x7F in
    // a byte of the count claims at least 127, more than the data holds.
    const size_t countAt = data.find('k') + 1;
    for (size_t at : {countAt, countAt + 1, countAt + 3}) {
        std::string damaged = data;
        damaged[at] = '\x7F';
        EXPECT_FALSE(DecodeInstalledFaces(damaged, "k", read)) << at;
        EXPECT_TRUE(read.empty());
    }
    std::string otherMagic = data;
    otherMagic[0] = 'T';
    EXPECT_FALSE(DecodeInstalledFaces(otherMagic, "k", read));
}

} // namespace

// A key reads back as the sources it was made of, and tells a change of any of them: a file
// changed, a missing place that comes, a variable.
TEST(FaceSourcesKey, ChangesWithWhatTheFacesWereReadUnder)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tide-face-key-" + std::to_string(getpid()));
    fs::create_directories(dir / "fonts");
    std::ofstream(dir / "fonts.conf") << "<fontconfig/>\n";
    platform::FaceSources sources;
    sources.variables = "FONTCONFIG_FILE=x\t";
    sources.paths[0] = {(dir / "fonts.conf").string()};
    sources.paths[2] = {(dir / "fonts").string()};
    // This file is not created yet, so the first key records the place as missing.
    sources.paths[4] = {(dir / "user.conf").string()};
    const std::string key = platform::FaceSourcesKey(sources);

    platform::FaceSources read;
    ASSERT_TRUE(platform::ParseFaceSourcesKey(key, read));
    EXPECT_EQ(read.variables, sources.variables);
    for (int kind = 0; kind < platform::FaceSources::kKinds; ++kind)
        EXPECT_EQ(read.paths[kind], sources.paths[kind]) << kind;
    // Nothing on disk has changed in between, so the parsed sources must give the same key again.
    EXPECT_EQ(platform::FaceSourcesKey(read), key);
    EXPECT_FALSE(platform::ParseFaceSourcesKey(key.substr(0, key.size() - 1), read));
    EXPECT_FALSE(platform::ParseFaceSourcesKey("", read));

    // Moves the time by a single millisecond, so a key that kept whole seconds could miss the
    // change.
    fs::last_write_time(dir / "fonts", fs::last_write_time(dir / "fonts") + std::chrono::milliseconds(1));
    const std::string fontsChanged = platform::FaceSourcesKey(sources);
    EXPECT_NE(fontsChanged, key);
    // The new file changes the time of dir, but dir is not among the sources; the key differs
    // because user.conf now exists.
    std::ofstream(dir / "user.conf") << "<fontconfig/>\n";
    const std::string userCame = platform::FaceSourcesKey(sources);
    EXPECT_NE(userCame, fontsChanged);
    sources.variables = "FONTCONFIG_FILE=y\t";
    EXPECT_NE(platform::FaceSourcesKey(sources), userCame);
    // A path with a line break cannot be put into a key, so the result is the empty string, which
    // ParseFaceSourcesKey refuses above.
    sources.paths[1] = {"/a\nb"};
    EXPECT_EQ(platform::FaceSourcesKey(sources), "");
    fs::remove_all(dir);
}
