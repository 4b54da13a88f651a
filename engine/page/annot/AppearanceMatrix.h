#pragma once
// SetMatrix: fills a matrix [a b c d e f]; the widget pass builds its appearance matrices
// with it. Throws nothing.
#include "engine/page/geometry/OrelMatrix.h"

void SetMatrix(OrelMatrix& matrix, double a, double b, double c, double d, double e, double f);
