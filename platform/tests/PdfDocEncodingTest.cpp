/*
 * Checks the mapping from PDFDocEncoding bytes to UTF-16 units, and its reverse for passwords
 * typed as UTF-8. An undefined byte maps to 0. The password test expects an empty string both when
 * encoding would change nothing and when the typed text cannot be converted, so a caller cannot
 * tell these two outcomes apart.
 */
#include "platform/text/PdfDocEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PdfDocEncodingTest, UnitsOfBytes)
{
    EXPECT_EQ(platform::PdfDocEncodingUnit('A'), u'A');
    EXPECT_EQ(platform::PdfDocEncodingUnit(0x18), u'\u02D8');
    EXPECT_EQ(platform::PdfDocEncodingUnit(0x80), u'\u2022');
    EXPECT_EQ(platform::PdfDocEncodingUnit(0xA0), u'\u20AC');
    EXPECT_EQ(platform::PdfDocEncodingUnit(0xE4), u'\u00E4');
    for (unsigned char undefined : {0x00, 0x09, 0x7F, 0x9F, 0xAD})
        EXPECT_EQ(platform::PdfDocEncodingUnit(undefined), 0) << int(undefined);
}

// The encoded form of a typed password: only where it differs from the bytes as typed.
TEST(PdfDocEncodingTest, PasswordsTypedAsUtf8)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string encoded;
    };
    // C3 A4 is U+00E4 and shrinks to the single byte E4. C0 A1 would decode to '!' (0x21), but the
    // overlong form is refused.
    const Case cases[] = {
        {"Latin letters", "p\xC3\xA4ssw\xC3\xB6rd", "p\xE4ssw\xF6rd"},
        {"the encoding's own codes", "\xE2\x80\xA2\xE2\x82\xAC\xC5\x81", "\x80\xA0\x95"},
        {"plain ASCII: the same bytes", "password", ""},
        {"a character the encoding lacks", "\xD0\x96x", ""},
        {"no UTF-8", "p\xE4ss", ""},
        {"a sequence cut short", "ab\xC3", ""},
        {"an overlong form", "\xC0\xA1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::PdfDocEncodedPassword(c.typed), c.encoded);
    }
}

} // namespace
