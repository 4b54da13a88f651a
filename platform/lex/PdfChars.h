// Character classes of PDF syntax, shared by every lexer and reader of both engines so
// that all of them agree on which bytes separate tokens.
#pragma once

#include <array>
#include <cstdint>

namespace tide::lex {

namespace detail {
enum : std::uint8_t { kWhite = 1, kDelim = 2, kObjectWhite = 4 };

constexpr std::array<std::uint8_t, 256> MakeClassTable() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) t[c] = kWhite;
  for (unsigned char c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20}) t[c] |= kObjectWhite;
  for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t[c] = kDelim;
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kClass = MakeClassTable();
}  // namespace detail

// NUL, tab, line feed, form feed, carriage return and space.
constexpr bool IsPdfWhiteSpace(unsigned char c) { return (detail::kClass[c] & detail::kWhite) != 0; }
// White space as the object lexer, the CMap and the calculator-function readers take it: tab,
// line feed, vertical tab, form feed, carriage return and space; NUL only where a caller says so.
constexpr bool IsObjectWhiteSpace(unsigned char c) { return (detail::kClass[c] & detail::kObjectWhite) != 0; }
// ( ) < > [ ] { } / %
constexpr bool IsPdfDelimiter(unsigned char c) { return detail::kClass[c] == detail::kDelim; }
// Any byte that neither separates tokens nor starts a delimited one (vertical tab included).
constexpr bool IsPdfRegular(unsigned char c) { return (detail::kClass[c] & (detail::kWhite | detail::kDelim)) == 0; }

// Value of a hexadecimal digit, or -1.
constexpr int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
constexpr bool IsHexDigit(unsigned char c) { return HexDigitValue(c) >= 0; }

}  // namespace tide::lex
