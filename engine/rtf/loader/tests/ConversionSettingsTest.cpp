/*
 * Checks how the caller's CPIRTFOPTIONS block becomes a ConversionSettings object, and how that
 * object is then boiled down to the option word for text extraction. ApplyConversionOptions is fed
 * blocks built by Options, and its flag word, masking switch, picture settings and keyword table
 * are compared with fixed values. ExtractionOptionWord is tested apart from it, on settings filled
 * in by hand. The keyword tests write small XML files to /tmp, because the options carry a path
 * and not the keywords themselves.
 */
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/rtf/loader/ConversionSettings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The block starts zeroed and at most one byte less than the field is copied, so keywordFile keeps
// its terminating zero even when strncpy cuts a long path. An empty path means that no keyword
// file is wanted.
CPIRTFOPTIONS Options(uint32_t flags, const std::string& keywordFile = "")
{
    CPIRTFOPTIONS options{};
    options.cbSize = sizeof options;
    options.jpegQuality = 75;
    options.flags = flags;
    std::strncpy(options.keywordFile, keywordFile.c_str(), sizeof options.keywordFile - 1);
    return options;
}

TEST(ConversionSettings, OptionBitsMapIntoTheFlagWord)
{
    struct Case {
        uint32_t options;
        uint32_t flags;
        bool mask;
    };
    // Bits add up: 0x6 is 0x2 and 0x4 together, so 0x8000 and 0x10000 join 0x100016FF and give
    // 0x100196FF. Bit 0x80 turns masking on and wins over 0x40, whose 0x80000 is then left out.
    // Bit 0x1000000 works the other way round from its neighbours and clears 0x10000000.
    const Case cases[] = {
        {0, 0x100016FF, false},
        {0x40, 0x100016FF | 0x80000, false},
        {0x40 | 0x80, 0x100016FF, true},
        {0x80, 0x100016FF, true},
        {0x2, 0x100016FF | 0x8000, false},
        {0x4, 0x100016FF | 0x10000, false},
        {0x8, 0x100016FF | 0x20000, false},
        {0x200, 0x100016FF | 0x40000, false},
        {0x400, 0x100016FF | 0x100000, false},
        {0x800, 0x100016FF | 0x200000, false},
        {0x1000, 0x100016FF | 0x400000, false},
        {0x2000, 0x100016FF | 0x800000, false},
        {0x10000, 0x100016FF | 0x1000000, false},
        {0x20000, 0x100016FF | 0x2000000, false},
        {0x400000, 0x100016FF | 0x4000000, false},
        {0x80000, 0x100016FF | 0x8000000, false},
        {0x1000000, 0x000016FF, false},
        // Read by the drivers alone.
        {0x10 | 0x20 | 0x100, 0x100016FF, false},
        {0x6, 0x100196FF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options);
        ConversionSettings settings;
        EXPECT_EQ(ApplyConversionOptions(settings, Options(c.options)), kConversionOk);
        EXPECT_EQ(settings.flags, c.flags);
        EXPECT_EQ(settings.maskPrivateRegions, c.mask);
        EXPECT_EQ(settings.dibResultPictures, false);
    }
    // Bit 0x1 is kept out of the table because it shows up in dibResultPictures, which the loop
    // expects to stay false for each row.
    ConversionSettings settings;
    CPIRTFOPTIONS options = Options(0x1);
    options.jpegQuality = 40;
    ApplyConversionOptions(settings, options);
    EXPECT_TRUE(settings.dibResultPictures);
    EXPECT_EQ(settings.jpegQuality, 40);
}

TEST(ConversionSettings, ExtractionWordPerFlag)
{
    struct Case {
        uint32_t flags;
        bool formFields;
        int word;
    };
    // The words are the OR of what the single flags give. 0x100016FF holds 0x1, 0x2, 0x4 and 0x8,
    // so 0xC03, 0x4 and 0x2 make 0xC07, and form fields add 0x1000 to that. The default's 0xF07
    // has 0x300 more, the share of 0x8000 and 0x10000.
    const Case cases[] = {
        {kDefaultConversionFlags, false, 0xF07},
        {0x100016FF, false, 0xC07},
        {0x100016FF, true, 0x1C07},
        {0x1, false, 0xC03},
        {0x2, false, 0x4},
        {0x4, false, 0x2},
        {0x8, false, 0x2},
        {0x8000, false, 0x100},
        {0x10000, false, 0x200},
        {0x40000, false, 0x10},
        {0x20000000, false, 0x4000},
        // Nothing else reaches the extraction, and 0x40 never does.
        {0xFFFFFFFFu & ~(0x1u | 0x2 | 0x4 | 0x8 | 0x8000 | 0x10000 | 0x40000 | 0x20000000), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        ConversionSettings settings;
        settings.flags = c.flags;
        settings.buildFormFields = c.formFields;
        EXPECT_EQ(ExtractionOptionWord(settings), c.word);
    }
}

// Owns one file on disk for the length of a test: the constructor creates and fills it, the
// destructor removes it. The object has to stay in scope until the last load from its path.
class TempXml {
public:
    explicit TempXml(const std::string& text)
    {
        // mkstemp overwrites the X's in place, so the name must be a writable array and is copied
        // to path_ only after the call. The descriptor is closed at once, since the text is
        // written by name.
        char name[] = "/tmp/conversion-keywords-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path_ = name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before anyone reads it.
        std::ofstream(path_) << text;
    }
    ~TempXml() { std::filesystem::remove(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string Headers(const char* name, const char* value)
{
    return std::string("<Root><FinancialHeaders><FinancialHeader name=\"") + name + "\"><Value value=\"" + value +
           "\"/></FinancialHeader></FinancialHeaders></Root>";
}

TEST(ConversionSettings, EachConversionUsesItsOwnKeywordFile)
{
    TempXml first(Headers("A", "alpha")), second(Headers("B", "beta"));
    ConversionSettings one, two, none;
    ASSERT_EQ(ApplyConversionOptions(one, Options(0, first.Path())), kConversionOk);
    ASSERT_EQ(ApplyConversionOptions(two, Options(0, second.Path())), kConversionOk);
    ASSERT_EQ(ApplyConversionOptions(none, Options(0)), kConversionOk);
    // Both tables are loaded before either is asked, so a table shared between conversions would
    // show up as "beta" found in the first or "alpha" in the second.
    ASSERT_TRUE(one.keywords && two.keywords);
    EXPECT_TRUE(one.keywords->IsFinancialHeaderRow({u"alpha"}));
    EXPECT_FALSE(one.keywords->IsFinancialHeaderRow({u"beta"}));
    EXPECT_TRUE(two.keywords->IsFinancialHeaderRow({u"beta"}));
    EXPECT_FALSE(two.keywords->IsFinancialHeaderRow({u"alpha"}));
    EXPECT_EQ(none.keywords, nullptr);

    // A file named again is the one read before, not read twice.
    ConversionSettings again;
    ASSERT_EQ(ApplyConversionOptions(again, Options(0, first.Path())), kConversionOk);
    // Compares the pointers, not the contents: the settings share one table. The first settings
    // object is still alive here and holds it.
    EXPECT_EQ(again.keywords, one.keywords);

    ConversionSettings missing;
    EXPECT_EQ(ApplyConversionOptions(missing, Options(0, "/nonexistent/keywords.xml")), kKeywordFileNotLoaded);
    EXPECT_EQ(missing.keywords, nullptr);

    // A path filling the whole field without a terminating zero is read up to the field's end.
    CPIRTFOPTIONS full = Options(0);
    // Overwrites the terminator that Options left, so the field's size is the only bound on the
    // read. No file has that name, hence the same result as for a missing one.
    std::memset(full.keywordFile, 'x', sizeof full.keywordFile);
    EXPECT_EQ(ApplyConversionOptions(missing, full), kKeywordFileNotLoaded);
}

} // namespace
