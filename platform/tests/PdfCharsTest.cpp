// Character classes of PDF syntax: every byte belongs to the classes the lexers expect.
#include "platform/lex/PdfChars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tide::lex;

// Each expected class is worked out from literal sets and compared for all 256 values; bytes from
// 128 up are in no set and so must be regular.
TEST(PdfChars, ClassesOfEveryByte)
{
    // The explicit length keeps the leading NUL, at which the literal alone would end. The object
    // set has a vertical tab instead of NUL.
    const std::string white("\0\t\n\f\r ", 6);
    const std::string objectWhite = "\t\n\v\f\r ";
    const std::string delimiters = "()<>[]{}/%";
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        SCOPED_TRACE(b);
        const bool isWhite = white.find(static_cast<char>(c)) != std::string::npos;
        const bool isDelimiter = delimiters.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(IsPdfWhiteSpace(c), isWhite);
        EXPECT_EQ(IsObjectWhiteSpace(c), objectWhite.find(static_cast<char>(c)) != std::string::npos);
        EXPECT_EQ(IsPdfDelimiter(c), isDelimiter);
        EXPECT_EQ(IsPdfRegular(c), !isWhite && !isDelimiter);
        // For example 'b' gives 98 - 97 + 10 = 11; -1 marks a byte that IsHexDigit must reject.
        const int hex = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
        EXPECT_EQ(HexDigitValue(c), hex);
        EXPECT_EQ(IsHexDigit(c), hex >= 0);
    }
}

} // namespace
