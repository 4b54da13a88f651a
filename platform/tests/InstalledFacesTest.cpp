#include "platform/fonts/FontCharsets.h"
#include "platform/fonts/InstalledFaces.h"
#include "platform/fonts/InstalledFacesFile.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using platform::InstalledFace;

const InstalledFace* FindFace(const std::vector<InstalledFace>& faces, const std::string& name)
{
    for (const auto& f : faces)
        if (f.faceName == name)
            return &f;
    return nullptr;
}

// A configuration of its own that lists only `dirs`.
void WriteFontDirsConfiguration(const std::filesystem::path& file, const std::vector<const char*>& dirs)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const char* dir : dirs)
        out << "  <dir>" << dir << "</dir>\n";
    out << "</fontconfig>\n";
}

class InstalledFaces : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testfonts::PinTestFonts();
        faces_ = new std::vector<InstalledFace>(platform::EnumerateInstalledFaces());
    }
    static void TearDownTestSuite()
    {
        delete faces_;
        faces_ = nullptr;
    }
    void SetUp() override
    {
        if (!testfonts::PinnedFontsInstalled())
            GTEST_SKIP() << "the pinned font packages are not installed";
    }
    static std::vector<InstalledFace>* faces_;
};

std::vector<InstalledFace>* InstalledFaces::faces_ = nullptr;

TEST(FontCharsets, CodePageBits)
{
    struct Case {
        uint32_t bits;
        std::vector<int> charsets;
    };
    const Case cases[] = {
        {0, {}},
        {0x1, {0}},
        {0x1FF, {0, 238, 204, 161, 162, 177, 178, 186, 163}},
        {1u << 17 | 1u << 20, {128, 136}},
        {0x80000000u, {2}},
        {0x0000FE00u, {}}, // reserved and OEM-only bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(platform::CharsetsFromCodePageRange(c.bits), c.charsets);
    }
}

TEST_F(InstalledFaces, WindowsNamesStandOverCompatibleFamilies)
{
    struct Case {
        const char* windowsName;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Symbol", "Standard Symbols PS"},
        {"Century Schoolbook", "C059"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Arial Unicode MS", "DejaVu Sans"},
        {"Wingdings", "D050000L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsName);
        const InstalledFace* face = FindFace(*faces_, c.windowsName);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->alias);
        EXPECT_EQ(face->family, c.family);
        const std::string family = c.family;
        const bool oneStyle = family == "Standard Symbols PS" || family == "D050000L";
        EXPECT_EQ(face->styles.size(), oneStyle ? 1u : 4u);
        for (const auto& style : face->styles) {
            EXPECT_TRUE(style.nameTable.empty());
            EXPECT_TRUE(style.postScriptName.empty());
        }
    }
    EXPECT_EQ(FindFace(*faces_, "Wingdings")->charsets, std::vector<int>{platform::kSymbolCharset});
    for (const char* cjk : {"SimSun", "MS Mincho"})
        EXPECT_EQ(FindFace(*faces_, cjk), nullptr) << cjk << ": the CJK family is outside the pinned set";
    EXPECT_EQ(FindFace(*faces_, "Calibri"), nullptr) << "its family is outside the pinned set";
}

TEST_F(InstalledFaces, RealFacesKeepTheirNamesStylesAndTables)
{
    const InstalledFace* sans = FindFace(*faces_, "Liberation Sans");
    ASSERT_NE(sans, nullptr);
    EXPECT_FALSE(sans->alias);
    const auto* boldItalic = sans->MatchStyle(true, true);
    ASSERT_NE(boldItalic, nullptr);
    EXPECT_TRUE(boldItalic->bold && boldItalic->italic);
    EXPECT_EQ(boldItalic->postScriptName, "LiberationSans-BoldItalic");
    EXPECT_FALSE(boldItalic->nameTable.empty());
    EXPECT_TRUE(std::is_sorted(sans->charsets.begin(), sans->charsets.end()));
    EXPECT_EQ(sans->charsets.front(), platform::kAnsiCharset);
    EXPECT_NE(std::find(sans->charsets.begin(), sans->charsets.end(), platform::kRussianCharset),
              sans->charsets.end());

    // One style only: every request gets it. The Windows symbol face keeps its charset.
    const InstalledFace* symbol = FindFace(*faces_, "Symbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->MatchStyle(true, true), &symbol->styles.front());
    EXPECT_EQ(symbol->charsets, std::vector<int>{platform::kSymbolCharset});

    // Legacy family names split what a typographic family joins.
    EXPECT_NE(FindFace(*faces_, "DejaVu Sans Condensed"), nullptr);

    // Aliases first, then installed faces by name.
    auto firstReal = std::find_if(faces_->begin(), faces_->end(), [](const InstalledFace& f) { return !f.alias; });
    EXPECT_TRUE(std::all_of(firstReal, faces_->end(), [](const InstalledFace& f) { return !f.alias; }));
    EXPECT_TRUE(std::is_sorted(firstReal, faces_->end(),
                               [](const InstalledFace& a, const InstalledFace& b) { return a.faceName < b.faceName; }));
}

// The East Asian faces stand on the CJK family where it is installed, and are simply absent
// where it is not (the pinned set above leaves it out).
TEST(InstalledFacesWithCjk, EastAsianNamesStandOverTheCjkFamily)
{
    testfonts::PinTestFonts();
    const std::string conf = testfonts::CjkTestFontsConf();
    if (!testfonts::PinnedFontsInstalled() || conf.empty())
        GTEST_SKIP() << "the pinned font packages or the CJK face are not installed";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    const std::vector<InstalledFace> faces = platform::EnumerateInstalledFaces();
    setenv("FONTCONFIG_FILE", testfonts::PinTestFonts().c_str(), 1);

    struct Case {
        const char* windowsName;
        const char* family;
    };
    const Case cases[] = {
        {"SimSun", "WenQuanYi Micro Hei"},       {"NSimSun", "WenQuanYi Micro Hei Mono"},
        {"SimHei", "WenQuanYi Micro Hei"},       {"MingLiU", "WenQuanYi Micro Hei Mono"},
        {"PMingLiU", "WenQuanYi Micro Hei"},     {"MS Gothic", "WenQuanYi Micro Hei Mono"},
        {"MS PGothic", "WenQuanYi Micro Hei"},   {"MS Mincho", "WenQuanYi Micro Hei Mono"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsName);
        const InstalledFace* face = FindFace(faces, c.windowsName);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->alias);
        EXPECT_EQ(face->family, c.family);
        EXPECT_FALSE(face->charsets.empty());
    }
    const std::pair<const char*, int> scripts[] = {
        {"SimSun", platform::kGb2312Charset}, {"MingLiU", platform::kBig5Charset}, {"MS Gothic", platform::kShiftJisCharset}};
    for (const auto& [name, charset] : scripts) {
        const InstalledFace* face = FindFace(faces, name);
        EXPECT_NE(std::find(face->charsets.begin(), face->charsets.end(), charset), face->charsets.end()) << name;
    }
}

TEST(InstalledFace, MatchStylePrefersSlantThenWeight)
{
    InstalledFace face;
    face.styles = {{false, false, "r", 0, "", {}}, {true, false, "b", 0, "", {}}, {false, true, "i", 0, "", {}}};
    EXPECT_EQ(face.MatchStyle(true, true)->file, "i");
    EXPECT_EQ(face.MatchStyle(true, false)->file, "b");
    face.styles.pop_back();
    EXPECT_EQ(face.MatchStyle(false, true)->file, "r") << "no italic: the first style of the same weight";
    EXPECT_EQ(InstalledFace().MatchStyle(false, false), nullptr);
}

} // namespace

// The header reading that stands in for opening Type 1 fonts tells what FreeType tells of
// every installed one it accepts.
TEST(Type1Header, AgreesWithFreeTypeOnInstalledFonts)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int compared = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        const std::string extension = it->path().extension().string();
        if (extension != ".pfb" && extension != ".pfa" && extension != ".t1")
            continue;
        platform::Type1Header header;
        if (!platform::ReadType1Header(path, header))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            ADD_FAILURE() << path << " read, but FreeType refuses it";
            continue;
        }
        SCOPED_TRACE(path);
        EXPECT_EQ(header.familyName.empty() ? header.fontName : header.familyName, std::string(face->family_name ? face->family_name : ""));
        EXPECT_EQ(header.fontName, std::string(FT_Get_Postscript_Name(face) ? FT_Get_Postscript_Name(face) : ""));
        EXPECT_EQ(header.bold, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0);
        EXPECT_EQ(header.italic, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
        for (int i = 0; i < face->num_charmaps; ++i)
            EXPECT_NE(face->charmaps[i]->encoding, FT_ENCODING_MS_SYMBOL);
        FT_Done_Face(face);
        ++compared;
    }
    FT_Done_FreeType(library);
    if (compared == 0)
        GTEST_SKIP() << "no Type 1 fonts installed";
}

// The faces are kept while the configuration stands, and read again once a file of it changes.
TEST(InstalledFacesCache, ReadAgainWhenTheConfigurationChanges)
{
    testfonts::PinTestFonts();
    if (!testfonts::PinnedFontsInstalled())
        GTEST_SKIP() << "the pinned font packages are not installed";
    namespace fs = std::filesystem;
    // A folder of its own: the configuration's folder is watched, and the shared temporary one
    // changes whenever a test beside this one makes a file.
    const fs::path dir = fs::temp_directory_path() / ("tide-fonts-reread-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path conf = dir / "fonts.conf";
    auto write = [&](std::vector<const char*> dirs) { WriteFontDirsConfiguration(conf, dirs); };
    write({testfonts::kFontDirs[0]});
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    const auto first = platform::SharedInstalledFaces();
    const auto again = platform::SharedInstalledFaces();
    write({testfonts::kFontDirs[0], testfonts::kFontDirs[1]});
    // Dated ahead so that the change shows within the same second.
    fs::last_write_time(conf, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    const auto changed = platform::SharedInstalledFaces();
    setenv("FONTCONFIG_FILE", testfonts::PinTestFonts().c_str(), 1);
    fs::remove_all(dir);

    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(FindFace(*first, "Liberation Sans"), nullptr);
    EXPECT_EQ(FindFace(*first, "DejaVu Sans"), nullptr);
    EXPECT_NE(FindFace(*changed, "DejaVu Sans"), nullptr);
}

// A hold hands out the faces of its first call on its thread, nested holds too, while another
// thread and the calls after it see a change.
TEST(InstalledFacesCache, HoldKeepsTheFacesOfItsFirstCall)
{
    testfonts::PinTestFonts();
    if (!testfonts::PinnedFontsInstalled())
        GTEST_SKIP() << "the pinned font packages are not installed";
    namespace fs = std::filesystem;
    // A folder of its own: the configuration's folder is watched, and the shared temporary one
    // changes whenever a test beside this one makes a file.
    const fs::path dir = fs::temp_directory_path() / ("tide-fonts-hold-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path conf = dir / "fonts.conf";
    auto write = [&](std::vector<const char*> dirs) { WriteFontDirsConfiguration(conf, dirs); };
    write({testfonts::kFontDirs[0]});
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    std::shared_ptr<const std::vector<InstalledFace>> held, nested, kept, otherThread, after;
    {
        const platform::InstalledFacesHold hold;
        held = platform::SharedInstalledFaces();
        write({testfonts::kFontDirs[0], testfonts::kFontDirs[1]});
        fs::last_write_time(conf, fs::file_time_type::clock::now() + std::chrono::seconds(5));
        {
            const platform::InstalledFacesHold inner;
            nested = platform::SharedInstalledFaces();
        }
        kept = platform::SharedInstalledFaces();
        std::thread([&] { otherThread = platform::SharedInstalledFaces(); }).join();
    }
    after = platform::SharedInstalledFaces();
    setenv("FONTCONFIG_FILE", testfonts::PinTestFonts().c_str(), 1);
    fs::remove_all(dir);

    EXPECT_EQ(FindFace(*held, "DejaVu Sans"), nullptr);
    EXPECT_EQ(held.get(), nested.get());
    EXPECT_EQ(held.get(), kept.get());
    EXPECT_NE(FindFace(*otherThread, "DejaVu Sans"), nullptr);
    EXPECT_NE(FindFace(*after, "DejaVu Sans"), nullptr);
}

// A later process takes the faces from the shared file, without fontconfig, while nothing they
// were read under has changed; a change reads them again.
TEST(InstalledFacesCache, SharedThroughAFileWhileNothingChanges)
{
    const std::string pinned = testfonts::PinTestFonts();
    if (!testfonts::PinnedFontsInstalled())
        GTEST_SKIP() << "the pinned font packages are not installed";
    namespace fs = std::filesystem;
    // A folder of its own for the configuration: the folder's date is part of what is watched.
    const fs::path dir = fs::temp_directory_path() / ("tide-faces-shared-" + std::to_string(getpid()));
    fs::create_directories(dir / "conf");
    fs::copy_file(pinned, dir / "conf" / "fonts.conf", fs::copy_options::overwrite_existing);
    const fs::path conf = dir / "conf" / "fonts.conf", file = dir / "faces";
    const char* before = std::getenv("TIDE_FONT_TABLE_CACHE");
    const std::string kept = before ? before : "";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    unsetenv("FONTCONFIG_PATH");
    // Another configuration variable in between, read without the file, makes this process ask
    // again as a new one would.
    auto askAgain = [&] {
        setenv("TIDE_FONT_TABLE_CACHE", "", 1);
        setenv("FONTCONFIG_PATH", "/nonexistent", 1);
        platform::SharedInstalledFaces();
        unsetenv("FONTCONFIG_PATH");
        setenv("TIDE_FONT_TABLE_CACHE", file.c_str(), 1);
        return platform::SharedInstalledFaces();
    };
    const auto read = askAgain();

    // Marked in the file under its own key, a face shows whether the file was taken.
    std::string data;
    {
        std::ifstream in(file, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string_view key;
    ASSERT_TRUE(platform::StoredFacesKey(data, key));
    const std::string keyText(key);
    std::vector<InstalledFace> marked;
    ASSERT_TRUE(platform::DecodeInstalledFaces(data, keyText, marked));
    ASSERT_FALSE(marked.empty());
    marked[0].faceName = "Marked";
    std::ofstream(file, std::ios::binary) << platform::EncodeInstalledFaces(keyText, marked);
    const auto shared = askAgain();

    // Dated ahead so that the change shows within the same second.
    fs::last_write_time(conf, fs::last_write_time(conf) + std::chrono::seconds(5));
    const auto changed = askAgain();
    if (before)
        setenv("TIDE_FONT_TABLE_CACHE", kept.c_str(), 1);
    else
        unsetenv("TIDE_FONT_TABLE_CACHE");
    setenv("FONTCONFIG_FILE", pinned.c_str(), 1);
    fs::remove_all(dir);

    EXPECT_NE(FindFace(*read, "Liberation Sans"), nullptr);
    EXPECT_EQ(FindFace(*read, "Marked"), nullptr);
    EXPECT_NE(FindFace(*shared, "Marked"), nullptr);
    EXPECT_EQ(shared->size(), read->size());
    EXPECT_EQ(FindFace(*changed, "Marked"), nullptr);
}
