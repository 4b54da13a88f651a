/*
 * Overwrites the whole matrix in one assignment; no earlier coefficient survives.
 */
#include "engine/page/annot/AppearanceMatrix.h"

void SetMatrix(OrelMatrix& matrix, double a, double b, double c, double d, double e, double f)
{
    matrix = OrelMatrix(a, b, c, d, e, f);
}
