#pragma once
// rasterkit: renders the first page of a one-page PDF that holds one JBIG2 image at 72 dpi
// into a 1-bit BMP. Only the two functions below are exported; nothing throws across them.
// The file name suffix is process-wide state, guarded by a lock.
#if defined(__GNUC__)
#define RASTERKIT_EXPORT __attribute__((visibility("default")))
#else
#define RASTERKIT_EXPORT
#endif

extern "C" {

// Appended to the image path given to PDFToImageConverter; "" writes exactly that path.
RASTERKIT_EXPORT void PDFToImageSetFileNameSuffix(const char* suffix);

// Renders page `firstPage` (only 1) of `pdfPath` at xDpi x yDpi (only 72 x 72) with `bitCount`
// bits per pixel (only 1) into a BMP at `imagePath` + suffix. The passwords and the remaining
// numbers are accepted and not used. Returns 0 on success, a non-zero code otherwise.
RASTERKIT_EXPORT int PDFToImageConverter(const char* pdfPath, const char* imagePath, const char* userPassword,
                                         const char* ownerPassword, int xDpi, int yDpi, int bitCount,
                                         int compression, int quality, int grayscale, int multiPage,
                                         int firstPage, int lastPage);
}
