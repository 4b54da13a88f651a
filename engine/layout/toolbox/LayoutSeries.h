#pragma once
// Array operations over measured series: small in-place sorts, the largest jump between
// neighbouring values of an ascending series, and the dropping of values whose integer part
// is rare. Counts must not exceed the arrays. Nothing here throws.

bool BubbleSortFloats(float* values, int count);
// Sorts `keys` ascending and swaps `partners` in step.
bool BubbleSortWithPartner(int* keys, int* partners, int count);
// The index before the largest ratio between neighbours from `start` on (at least 1.25 and
// with a value of at least `minimum`), or in first-match mode the first that reaches `ratio`;
// -1 when there is none.
int FindRatioJump(const float* values, int count, bool firstMatch, float ratio, int start, float minimum);
// Keeps the values whose integer-part run belongs to the common runs that make up 90 % of
// the series; `count` becomes the number kept. Needs at least one value.
bool DropRareValues(float* values, int* count);
