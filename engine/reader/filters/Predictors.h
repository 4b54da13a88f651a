#pragma once
// Sample access in bit-packed rows and the PNG and TIFF predictors that undo a Flate stream's
// row filtering. Predictor failures throw CosStream::UnknownPredictor.
#include <vector>

int ReadSample(const void* row, int bits, int index);
void WriteSample(void* row, int bits, int index, int value);
int PaethPredictor(int left, int above, int upperLeft);

struct PredictorParams {
    int predictor = 1;
    int columns = 1;
    int colors = 1;
    int bitsPerComponent = 8;
};

// Undoes the predictor in `data` (the inflated bytes), replacing it with the result.
void ApplyPredictor(std::vector<char>& data, const PredictorParams& params);
