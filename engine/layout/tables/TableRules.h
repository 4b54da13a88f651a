#pragma once
// Drawn structure between neighbouring columns and rows of a table: borders, and in strict
// mode also shading changes and borders that stop at an edge. Colours are 0x00BBGGRR,
// 0x80000000 none. Stateless; nothing here throws except on allocation failure.
class BColumn;
class BRow;

// Whether colour a is darker than b (a colour is darker than none; none is never darker).
bool IsDarkerShading(int a, int b);
// Either column or row may be null (an outer edge of the table).
bool HasRuleBetweenColumns(const BColumn* left, const BColumn* right, bool strict);
bool HasRuleBetweenRows(const BRow* upper, const BRow* lower, bool strict, float minHeight);
