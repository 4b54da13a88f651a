// A stand-in for rasterkit in tests: it writes an empty (0 x 0) BMP and, when FAKE_RASTERKIT_LOG
// names a file, records there the permission bits of the PDF's folder and of the PDF itself,
// as they are while the call runs.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void PDFToImageSetFileNameSuffix(const char*) {}

EXPORT int PDFToImageConverter(const char* pdfPath, const char* imagePath, const char*, const char*, int, int, int,
                               int, int, int, int, int, int)
{
    if (const char* log = std::getenv("FAKE_RASTERKIT_LOG")) {
        std::string folder(pdfPath);
        folder.erase(folder.rfind('/'));
        struct stat folderStat {}, fileStat {};
        if (stat(folder.c_str(), &folderStat) != 0 || stat(pdfPath, &fileStat) != 0)
            return 2;
        if (FILE* out = std::fopen(log, "w")) {
            std::fprintf(out, "%03o %03o", folderStat.st_mode & 0777, fileStat.st_mode & 0777);
            std::fclose(out);
        }
    }
    unsigned char bmp[62] = {'B', 'M'};
    bmp[10] = 62;
    bmp[14] = 40;
    bmp[26] = 1;  // planes
    bmp[28] = 1;  // bits
    FILE* out = std::fopen(imagePath, "wb");
    if (!out)
        return 1;
    std::fwrite(bmp, 1, sizeof bmp, out);
    std::fclose(out);
    return 0;
}
