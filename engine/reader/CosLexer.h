#pragma once
// The lexer over raw PDF text: where an object ends and what kind it is. Every function is
// bounded by the length it is given; failures throw CosObj::InvalidCosObject.
#include "platform/lex/PdfChars.h"

// Kind codes of ClassifyToken.
enum CosKind {
    kCosDict = 0,
    kCosNullKind = 1,
    kCosNameKind = 2,
    kCosIntegerKind = 3,
    kCosRealKind = 4,
    kCosStreamKind = 5,
    kCosRefKind = 6,
    kCosArrayKind = 7,
    kCosStringKind = 8,
    kCosBooleanKind = 9,
};

inline bool IsPdfWhitespace(unsigned char c) { return tide::lex::IsObjectWhiteSpace(c); }

// Bytes from the start of `text` to the end of its first object, including what precedes it.
int ScanObjectExtent(const char* text, int length);
int ClassifyToken(const char* text, int length);
// `text` holds a whole "n g obj ... endobj"; gives kCosStreamKind for a stream.
int ClassifyIndirectObject(const char* text, int length);
int SkipWhitespaceAndComments(const char* text, int length);
// Offset just after the first "obj" and the CR and LF bytes that follow it (0 without "obj").
int SkipToObjectBody(const char* text, int length);
// n and g of "n g ...".
int ScanInteger(const char* text, int length);
int ScanSecondInteger(const char* text, int length);
