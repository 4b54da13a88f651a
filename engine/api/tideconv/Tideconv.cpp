// tideconv: converts PDF files through libtideconvlib's exported functions. Each command is one
// call; the result code becomes the exit status, and every result but success is named on
// standard error.
#include "CommandLine.h"
#include "PdfEncryption.h"
#include "tideconvlib.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tideconv;

namespace {

constexpr int kExitBadArguments = 2;

struct ResultInfo {
    int code;
    const char* name;
    int exitStatus;
    const char* meaning;
};

// Success and warnings exit 0; the rest by kind of failure.
constexpr ResultInfo kResults[] = {
    {CPI_OK, "CPI_OK", 0, "success"},
    {CPI_OK_PAGE_CLIPPED, "CPI_OK_PAGE_CLIPPED", 0, "a page too large for RTF had its size capped"},
    {CPI_OK_WITH_WARNING, "CPI_OK_WITH_WARNING", 0,
     "content was left out (a damaged content stream, fill or content part, or a JBIG2 image on the last "
     "page), or a page without a usable box took US Letter"},
    {CPI_ERR_PASSWORD, "CPI_ERR_PASSWORD", 3, "wrong or missing password"},
    {CPI_ERR_NOT_PERMITTED, "CPI_ERR_NOT_PERMITTED", 4, "the document does not permit extracting its content"},
    {CPI_ERR_OUTPUT, "CPI_ERR_OUTPUT", 5, "the output cannot be written"},
    {CPI_ERR_CONTENT, "CPI_ERR_CONTENT", 6, "damaged page content"},
    {CPI_ERR_PDF, "CPI_ERR_PDF", 6, "damaged or unreadable PDF"},
    {CPI_ERR_STORED_ZONES_OVERLAP, "CPI_ERR_STORED_ZONES_OVERLAP", 6, "zones stored in the PDF overlap"},
    {CPI_ERR_STORED_ZONE_INVALID, "CPI_ERR_STORED_ZONE_INVALID", 6, "a zone stored in the PDF is malformed"},
    {CPI_CANCELLED, "CPI_CANCELLED", 130, "stopped"},
    {CPI_STOPPED, "CPI_STOPPED", 130, "stopped"},
    {CPI_ERR_RANGE, "CPI_ERR_RANGE", 2, "bad page range"},
    {CPI_ERR_KEYWORD_FILE, "CPI_ERR_KEYWORD_FILE", 2, "the keyword file cannot be loaded"},
    {CPI_ERR_UNKNOWN, "CPI_ERR_UNKNOWN", 1, "unexpected failure"},
    {CPI_ERR_ARGUMENT, "CPI_ERR_ARGUMENT", 1, "bad argument record"},
    {CPI_NOT_AVAILABLE, "CPI_NOT_AVAILABLE", 1, "not available in this build"},
    {CPI_ERR_HTML4_OPTIONS, "CPI_ERR_HTML4_OPTIONS", 1, "bad HTML options"},
};

const ResultInfo* FindResult(int code)
{
    for (const ResultInfo& info : kResults)
        if (info.code == code) return &info;
    return nullptr;
}

// Why a file the library calls damaged or unreadable was refused, when more can be told: the
// system's reason it cannot be read, or an encryption the library does not support; empty else.
std::string InputProblem(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::strerror(errno);
    char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    const int error = errno;
    close(fd);
    if (got < 0) return std::strerror(error);
    const std::string encryption = UnsupportedEncryptionOfFile(path);
    if (!encryption.empty()) return "a PDF document encrypted with " + encryption + ", which is not supported";
    return std::string();
}

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

struct ProgressState {
    bool print = false;
    bool terminal = false;
    bool printed = false;
};

// Answers 0 (stop) once Ctrl-C was pressed; with --progress reports the page first.
int Monitor(int page, int count, void* data)
{
    auto* state = static_cast<ProgressState*>(data);
    if (g_interrupted) return 0;
    if (state->print) {
        std::fprintf(stderr, state->terminal ? "\rpage %d of %d" : "page %d of %d\n", page, count);
        std::fflush(stderr);
        state->printed = true;
    }
    return 1;
}

// UTF-8 to UTF-16; bytes that are no UTF-8 pass as U+FFFD.
std::u16string Utf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t code = 0xFFFD;
        int length = byte < 0x80 ? 1 : byte >> 5 == 6 ? 2 : byte >> 4 == 14 ? 3 : byte >> 3 == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
        } else {
            code = length == 1 ? byte : byte & (0x7F >> length);
            bool good = true;
            for (int k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                good = good && (next & 0xC0) == 0x80;
                code = code << 6 | (next & 0x3F);
            }
            i += good ? length : 1;
            if (!good || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        }
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Copies into a fixed wide field; false when it does not fit.
template <std::size_t N>
bool CopyWide(char16_t (&field)[N], const std::string& text)
{
    std::u16string wide = Utf16(text);
    if (wide.size() >= N) return false;
    std::memcpy(field, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return true;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsFolder(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder of the library this program runs over.
std::string LibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&CPIConvert), &info) || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The data the build lays out beside the library serves every user; the user's own cache is
// the fallback for a library without it.
std::string DefaultDataFolder()
{
    if (const char* data = std::getenv("TIDECONV_DATA"); data && *data) return data;
    if (const std::string folder = LibraryFolder(); !folder.empty() && IsFolder(folder + "/tideway-data"))
        return folder + "/tideway-data";
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return std::string(cache) + "/tideway-data";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/tideway-data";
    return std::string();
}

// The rasteriser is installed beside the library; in a build tree it sits in its own folder.
std::string DefaultRasteriserFolder()
{
    std::string folder = LibraryFolder();
    std::string built = folder + "/../../standins/rasterkit";
    if (!FileExists(folder + "/librasterkit.so") && FileExists(built + "/librasterkit.so")) return built;
    return folder;
}

int Fail(const std::string& message);

// Writes a file beside `path` and renames it when whole; false leaves nothing behind.
bool WriteWhole(const std::string& path, const void* data, std::size_t size)
{
    std::string temporary = path + ".part" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool good = std::fwrite(data, 1, size, file) == size;
    good = std::fclose(file) == 0 && good;
    if (good && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char block[65536];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
    bool good = !std::ferror(file);
    std::fclose(file);
    return good;
}

// The HTML and pictures of a memory result where the file conversion puts them: the HTML at
// `output`, the pictures in `pictureFolder`. False (nothing left behind) when one cannot be
// written.
bool WriteMemoryResult(const HtmlMemoryResult& result, const std::string& output, const std::string& pictureFolder)
{
    bool made = mkdir(pictureFolder.c_str(), 0777) == 0;
    struct stat info{};
    if (stat(pictureFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::vector<std::string> written;
    bool good = true;
    for (int i = 0; good && i < result.imageCount; ++i) {
        const HtmlMemoryImage& image = result.images[i];
        std::string path = pictureFolder + image.name;
        good = std::strchr(image.name, '/') == nullptr && WriteWhole(path, image.data, image.size);
        if (good) written.push_back(path);
    }
    const char* html = result.html ? result.html : "";
    good = good && WriteWhole(output, html, std::strlen(html));
    if (!good) {
        for (const std::string& path : written) std::remove(path.c_str());
        if (made) rmdir(pictureFolder.c_str());
    }
    return good;
}

// A command line the html conversion cannot pass on: said, and -2 (no result code).
int FailHtml(const std::string& message)
{
    Fail(message);
    return -2;
}

int RunHtml(const CommandLine& line, const std::u16string& input, const std::u16string& output, CPIMONITOR& monitor,
            ProgressState& progress, int first, int last, const char* password, const CPIPRODUCTINFO& info)
{
    CPIHTML4OPTIONS options{};
    options.cbSize = CPI_HTML4OPTIONS_SIZE;
    options.flags = (line.flags ? *line.flags : 0u) | 0x1u;
    options.jpegQuality = line.quality;
    options.resolution = line.resolution;
    if (!CopyWide(options.keywordFile, line.keywords)) return FailHtml("keyword file path too long");
    std::string imageFolder;
    if (line.imageFolder) {
        imageFolder = *line.imageFolder;
        // The library puts the folder's name before each picture's as it stands.
        if (!imageFolder.empty() && imageFolder.back() != '/') imageFolder += '/';
        options.flags |= 0x8u;
    }
    if (line.baseName && !CopyWide(options.baseName, *line.baseName)) return FailHtml("base name too long");
    if (line.road == CommandLine::Road::kFile) {
        if (!CopyWide(options.imageFolder, imageFolder)) return FailHtml("image folder path too long");
        return CPIConvertHTML4(input.c_str(), output.c_str(), &monitor, &progress, first, last, password, &options,
                               &info);
    }

    // In memory the library knows no output: it gets the names the file conversion would use.
    std::size_t slash = line.output.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : line.output.substr(0, slash + 1);
    std::string base = line.output.substr(folder.size());
    if (std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    if (line.baseName) base = *line.baseName;
    if (!CopyWide(options.baseName, base)) return FailHtml("base name too long");
    if (!(options.flags & 0x8u)) {
        options.flags |= 0x8u;
        imageFolder = base + "_images/";
    }
    if (!CopyWide(options.imageFolder, imageFolder)) return FailHtml("image folder path too long");
    std::string pictureFolder = folder + imageFolder;
    if (pictureFolder.empty()) pictureFolder = "./";

    HtmlMemoryResult* result = nullptr;
    int code = CPI_OK;
    if (line.road == CommandLine::Road::kMemory) {
        code = CPIConvertHTML4Mem2(input.c_str(), &monitor, &progress, first, last, password, &options, &info, &result);
    } else {
        std::string bytes;
        if (!ReadWhole(line.input, bytes) || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return CPI_ERR_PDF;
        code = CPIConvertHTML4Mem3(bytes.data(), static_cast<int>(bytes.size()), &monitor, &progress, first, last,
                                   password, &options, &info, &result);
    }
    if (result && !WriteMemoryResult(*result, line.output, pictureFolder)) code = CPI_ERR_OUTPUT;
    CPIReleaseHtmlStruct(result);
    return code;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tideconv: %s\nTry 'tideconv --help'.\n", message.c_str());
    return kExitBadArguments;
}

int Run(const CommandLine& line)
{
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    std::string data = line.dataFolder ? *line.dataFolder : DefaultDataFolder();
    std::string raster = line.rasteriserFolder ? *line.rasteriserFolder : DefaultRasteriserFolder();
    if (!CopyWide(info.dataFolder, data)) return Fail("data folder path too long");
    if (!CopyWide(info.rasterFolder, raster)) return Fail("rasteriser folder path too long");

    ProgressState progress;
    progress.print = line.progress && !line.quiet;
    progress.terminal = isatty(STDERR_FILENO) != 0;
    CPIMONITOR monitor{};
    monitor.cbSize = CPI_MONITOR_SIZE;
    monitor.callback = Monitor;

    std::u16string input = Utf16(line.input);
    std::u16string output = Utf16(line.output);
    const char* password = line.password ? line.password->c_str() : nullptr;

    // Pages from 1 on the command line, from 0 in the library; "A-" needs the page count.
    int first = -1;
    int last = -1;
    int result = CPI_OK;
    if (line.firstPage > 0) {
        first = line.firstPage - 1;
        last = line.lastPage - 1;
        if (line.lastPage == 0) {
            int count = 0;
            result = CPIGetNumPages(input.c_str(), password, &info, &count);
            last = count - 1;
        }
    }

    if (result == CPI_OK) {
        switch (line.command) {
        case Command::kRtf:
        case Command::kText: {
            CPIRTFOPTIONS options{};
            options.cbSize = CPI_RTFOPTIONS_SIZE;
            options.jpegQuality = line.quality;
            options.flags = line.flags ? *line.flags : FileExists(data + "/english.dic") ? 0x20u : 0u;
            std::memcpy(options.keywordFile, line.keywords.c_str(), line.keywords.size() + 1);
            result = CPIConvert(input.c_str(), output.c_str(), &monitor, &progress, first, last, password,
                                &options, &info);
            break;
        }
        case Command::kHtml:
            result = RunHtml(line, input, output, monitor, progress, first, last, password, info);
            if (result == -2) return kExitBadArguments;
            break;
        case Command::kCsv:
            result = CPIConvertCSVTables(input.c_str(), output.c_str(), &monitor, &progress, first, last,
                                         password, &info);
            break;
        case Command::kZones: {
            CPIRTFOPTIONS options{};
            options.cbSize = CPI_RTFOPTIONS_SIZE;
            options.jpegQuality = line.quality;
            options.flags = line.flags ? *line.flags : 0u;
            std::memcpy(options.keywordFile, line.keywords.c_str(), line.keywords.size() + 1);
            CPIZONE* zones = nullptr;
            int count = 0;
            result = CPIGetZonesRTF(input.c_str(), &monitor, &progress, first, last, password, &options, &info,
                                    &zones, &count);
            for (int i = 0; i < count; ++i) {
                const CPIZONE& zone = zones[i];
                std::printf("%d %d 0x%x %.2f %.2f %.2f %.2f\n", zone.page + 1, zone.type, zone.flags, zone.x0,
                            zone.x1, zone.y0, zone.y1);
            }
            CPIFreeZones(zones);
            break;
        }
        case Command::kPages: {
            int count = 0;
            result = CPIGetNumPages(input.c_str(), password, &info, &count);
            if (result == CPI_OK) std::printf("%d\n", count);
            break;
        }
        }
    }
    if (progress.printed && progress.terminal) std::fputc('\n', stderr);

    const ResultInfo* known = FindResult(result);
    int status = known ? known->exitStatus : 1;
    if (result != CPI_OK && !(status == 0 && line.quiet)) {
        std::string meaning = known ? known->meaning : "unexpected result";
        if (result == CPI_ERR_PDF) {
            const std::string problem = InputProblem(line.input);
            if (!problem.empty()) meaning = problem;
        }
        std::fprintf(stderr, "tideconv: %s%s: %s (%d): %s\n", status == 0 ? "warning: " : "", line.input.c_str(),
                     known ? known->name : "unknown result", result, meaning.c_str());
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A conversion builds and frees the same page-sized blocks (decoded images, rasters, page
    // models) page after page: keep them in the heap for the next page rather than handing them
    // back to the system and faulting them in again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto line = ParseCommandLine(arguments, error);
    if (!line) return Fail(error);
    if (line->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C ends the program at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    return Run(*line);
}
