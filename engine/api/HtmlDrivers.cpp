// HTML 4 documents to a file with a picture folder, or to memory.
#include "engine/api/HtmlDrivers.h"

#include "engine/api/ConversionArguments.h"
#include "engine/html/Html4Document.h"
#include "engine/html/HtmlLeaves.h"
#include "platform/file/SaveFile.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <system_error>

namespace tideconv {

namespace {

namespace fs = std::filesystem;

// A picture folder made for one conversion: removed again, with what was written into it,
// unless the conversion keeps it. A folder that was there before is never removed.
class PictureFolder {
public:
    PictureFolder() = default;
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder()
    {
        // Runs on each way out of the driver, exceptions included. The error_code form is used
        // because a failed removal must not throw from a destructor.
        if (made_ && !keep_) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }

    // False when no folder can stand at `path`.
    bool Make(const std::string& path)
    {
        path_ = fs::path(path);
        std::error_code error;
        // create_directory returns false without an error when the folder already exists, which
        // leaves made_ false and so protects that folder from the destructor. It makes one level
        // only, so the parent must exist.
        made_ = fs::create_directory(path_, error);
        return !error && fs::is_directory(path_, error);
    }
    void Keep() { keep_ = true; }

private:
    fs::path path_;
    bool made_ = false;
    bool keep_ = false;
};

// A folder of the options' fixed field as a link: each name percent-encoded, the separators kept.
std::u16string FolderLink(std::u16string_view folder)
{
    // Works segment by segment: "a/b/" gives "a", "/", "b", "/" and then an empty last segment, so
    // a closing separator survives.
    std::u16string link;
    size_t start = 0;
    for (;;) {
        const size_t slash = folder.find(u'/', start);
        link += html::CURLEncode::Encode(folder.substr(start, slash == std::u16string_view::npos ? slash : slash - start));
        if (slash == std::u16string_view::npos)
            return link;
        link += u'/';
        start = slash + 1;
    }
}

// A cancelled or stopped conversion counts as worth saving, so the file driver writes the pages
// done so far and still returns that code.
bool KeepsDocument(int result)
{
    return result == CPI_OK || result == CPI_OK_WITH_WARNING || result == CPI_CANCELLED || result == CPI_STOPPED;
}

// The settings the memory drivers share: names from the options only, no picture folder.
HTML4ConversionSettings MemorySettings(const CPIHTML4OPTIONS& options)
{
    HTML4ConversionSettings settings;
    const std::u16string base = WideText(options.baseName, std::size(options.baseName));
    // An empty field leaves both names at the defaults of the settings type, as there is no output
    // path to take a name from.
    if (!base.empty()) {
        settings.baseName = base;
        settings.encodedBaseName = html::CURLEncode::Encode(base);
    }
    if (options.flags & html::kHtml4OptionImageFolder)
        settings.pictureLinkPrefix = FolderLink(WideText(options.imageFolder, std::size(options.imageFolder)));
    return settings;
}

int ConvertOpenedToMemory(CosDocRef document, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                          const CPIHTML4OPTIONS& options, const CPIPRODUCTINFO& info, HtmlMemoryResult** result)
{
    HTML4ConversionSettings settings = MemorySettings(options);
    // No spill functions are set here, so the whole text gathers in its three parts in memory.
    html::Html4DocumentText text;
    const int written =
        html::WriteHTML4Document(document, settings, text, monitor, monitorData, first, last, &options, info);
    // Stricter than KeepsDocument: a cancelled or stopped run returns its code and leaves *result
    // null.
    if (written != CPI_OK && written != CPI_OK_WITH_WARNING)
        return written;
    // These views point into `text`, which must live until BuildHtmlMemoryResult has copied them.
    // Their order is the order of the finished document.
    const std::string_view pieces[] = {text.head, text.body, text.tail};
    *result = BuildHtmlMemoryResult(pieces, settings.memoryPictures);
    // A null result means that memory ran out while the block was built.
    return *result ? written : CPI_ERR_UNKNOWN;
}

char* MallocText(std::string_view text)
{
    // Allocated with malloc because ReleaseHtmlMemoryResult frees it with free. Returns null when
    // memory runs out, which the caller must test.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

} // namespace

int ConvertToHTML4File(const char16_t* pdfPath, const char16_t* outputPath, const CPIMONITOR* monitor,
                       void* monitorData, int first, int last, const char* password, const CPIHTML4OPTIONS& options,
                       const CPIPRODUCTINFO& info)
{
    // Refused before the document is opened or a folder made, so this error leaves nothing on
    // disk.
    if (!(options.flags & html::kHtml4OptionOneDocument))
        return CPI_ERR_HTML4_OPTIONS;
    const std::u16string output = WideText(outputPath);
    // "out/report.html" splits into the folder "out/" and the name "report". The dot is searched
    // for only after the folder is cut off, so a dot in a folder name does no harm, and only the
    // last ending goes: "a.b.html" gives "a.b".
    const size_t slash = output.rfind(u'/');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : output.substr(0, slash + 1);
    std::u16string name = output.substr(folder.size());
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos)
        name.resize(dot);

    HTML4ConversionSettings settings;
    const std::u16string base = WideText(options.baseName, std::size(options.baseName));
    // The options' base name wins over the one taken from the output path.
    settings.baseName = base.empty() ? name : base;
    settings.encodedBaseName = html::CURLEncode::Encode(settings.baseName);
    // The folder on disk is placed beside the document, while the link prefix leaves the
    // document's folder out because links are relative to it. With "out/report.html" and "pics/",
    // pictures go to "out/pics/" and links start with "pics/".
    if (options.flags & html::kHtml4OptionImageFolder) {
        const std::u16string imageFolder = WideText(options.imageFolder, std::size(options.imageFolder));
        settings.pictureFolder = folder + imageFolder;
        settings.pictureLinkPrefix = FolderLink(imageFolder);
    } else {
        // For "out/report.html" without a base name this is "out/report_images/". The disk path
        // takes the plain name and the link the encoded one.
        settings.pictureFolder = folder + settings.baseName + u"_images/";
        settings.pictureLinkPrefix = settings.encodedBaseName + u"_images/";
    }
    // An empty folder would keep the pictures in memory.
    if (settings.pictureFolder.empty())
        settings.pictureFolder = u"./";

    CosDocRef document;
    // Opened before the picture folder is made, so a wrong password or a broken PDF leaves no
    // folder behind.
    OpenDocument(pdfPath, password, document);
    PictureFolder pictures;
    if (!pictures.Make(platform::Utf16ToUtf8(settings.pictureFolder)))
        return CPI_ERR_OUTPUT;
    html::Html4DocumentText text;
    // The pages' rules and body wait in scratch files for the head's end, which comes only after
    // the last page; without them they wait in memory.
    platform::ScratchFile headFile;
    platform::ScratchFile bodyFile;
    const std::string temp = platform::SystemTempFolder();
    // Both files or neither: when one cannot be created, no spill function is set and both parts
    // wait in memory.
    if (headFile.Create(temp, "tmh") && bodyFile.Create(temp, "tmh")) {
        text.spillHead = [&headFile](std::string_view part) { return headFile.Write(part); };
        text.spillBody = [&bodyFile](std::string_view part) { return bodyFile.Write(part); };
    }
    int result = html::WriteHTML4Document(document, settings, text, monitor, monitorData, first, last, &options, info);
    // Returning here lets the destructor of `pictures` remove a folder made for this run.
    if (!KeepsDocument(result))
        return result;
    platform::SavedFileWriter file;
    const auto write = [&file](std::string_view block) { return file.Write(block); };
    // Remembers whether the scratch files were used; if not, they must not be read below.
    const bool spilled = static_cast<bool>(text.spillBody);
    // The chain stops at the first failure and its order is the document's order: spilled head,
    // rest of the head, spilled body, rest of the body, tail. Commit comes last, after each write
    // has succeeded.
    if (!file.Open(platform::Utf16ToUtf8(output), platform::LineEnds::kCrLf) ||
        (spilled && !headFile.ReadAll(write)) || !file.Write(text.head) || (spilled && !bodyFile.ReadAll(write)) ||
        !file.Write(text.body) || !file.Write(text.tail) || !file.Commit())
        return CPI_ERR_OUTPUT;
    // Only after Commit, so a document that could not be written takes its new picture folder with
    // it.
    pictures.Keep();
    return result;
}

int ConvertToHTML4Memory(const char16_t* pdfPath, const CPIMONITOR* monitor, void* monitorData, int first, int last,
                         const char* password, const CPIHTML4OPTIONS& options, const CPIPRODUCTINFO& info,
                         HtmlMemoryResult** result)
{
    *result = nullptr;
    // *result is already null at this point, so a refusal, or an exception while opening, leaves
    // the caller nothing to release.
    if (!(options.flags & html::kHtml4OptionOneDocument))
        return CPI_ERR_HTML4_OPTIONS;
    CosDocRef document;
    OpenDocument(pdfPath, password, document);
    return ConvertOpenedToMemory(document, monitor, monitorData, first, last, options, info, result);
}

int ConvertMemoryPdfToHTML4Memory(const void* pdfData, int pdfSize, const CPIMONITOR* monitor, void* monitorData,
                                  int first, int last, const char* password, const CPIHTML4OPTIONS& options,
                                  const CPIPRODUCTINFO& info, HtmlMemoryResult** result)
{
    *result = nullptr;
    if (!(options.flags & html::kHtml4OptionOneDocument))
        return CPI_ERR_HTML4_OPTIONS;
    CosDocRef document;
    OpenDocumentFromMemory(pdfData, pdfSize, password, document);
    return ConvertOpenedToMemory(document, monitor, monitorData, first, last, options, info, result);
}

HtmlMemoryResult* BuildHtmlMemoryResult(std::string_view text,
                                        const std::vector<HTML4ConversionSettings::MemoryPicture>& pictures)
{
    // The span covers the parameter itself as a single piece, which is valid because it outlives
    // the call.
    return BuildHtmlMemoryResult(std::span<const std::string_view>(&text, 1), pictures);
}

// Builds the result from separate C allocations that the caller gives back through
// ReleaseHtmlMemoryResult. Returns null when memory runs out, after freeing what was already made.
HtmlMemoryResult* BuildHtmlMemoryResult(std::span<const std::string_view> text,
                                        const std::vector<HTML4ConversionSettings::MemoryPicture>& pictures)
{
    auto* result = static_cast<HtmlMemoryResult*>(std::calloc(1, sizeof(HtmlMemoryResult)));
    if (!result)
        return nullptr;
    bool failed = false;
    size_t size = 0;
    // Each '\n' counts twice because a '\r' is written before it, whatever character precedes it.
    // "a\nb" has 3 characters and 1 line end, so size is 4 and the block takes 5 bytes with the
    // terminator. This count must match the copy loop below, or that loop overruns the block.
    for (const std::string_view piece : text)
        size += piece.size() + static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
    // Empty text leaves html null, not an empty string.
    if (size > 0) {
        // Made in its final block at once: the document may be large.
        result->html = static_cast<char*>(std::malloc(size + 1));
        failed = !result->html;
        if (char* out = result->html) {
            for (const std::string_view piece : text)
                for (const char c : piece) {
                    if (c == '\n')
                        *out++ = '\r';
                    *out++ = c;
                }
            *out = '\0';
        }
    }
    if (!pictures.empty() && !failed) {
        // Zeroed so that an entry whose name or data was not made yet holds null pointers.
        result->images = static_cast<HtmlMemoryImage*>(std::calloc(pictures.size(), sizeof(HtmlMemoryImage)));
        failed = !result->images;
        for (size_t i = 0; !failed && i < pictures.size(); ++i) {
            HtmlMemoryImage& image = result->images[i];
            // Raised before the entry's own allocations, so that after a failure the release also
            // reaches this half-made entry.
            ++result->imageCount;
            image.size = static_cast<int32_t>(pictures[i].bytes.size());
            image.name = MallocText(platform::Utf16ToUtf8(pictures[i].name));
            failed = !image.name;
            // An empty picture keeps its name and entry, with size 0 and null data; a malloc of 0
            // bytes may return null and would look like a failure.
            if (!failed && image.size > 0) {
                image.data = static_cast<uint8_t*>(std::malloc(pictures[i].bytes.size()));
                failed = !image.data;
                if (image.data)
                    std::memcpy(image.data, pictures[i].bytes.data(), pictures[i].bytes.size());
            }
        }
    }
    if (failed) {
        ReleaseHtmlMemoryResult(result);
        return nullptr;
    }
    return result;
}

void ReleaseHtmlMemoryResult(HtmlMemoryResult* result)
{
    if (!result)
        return;
    std::free(result->html);
    if (result->images) {
        // imageCount drives this loop, so a host must not change it. The names and data are freed
        // before the array that holds their pointers.
        for (int i = 0; i < result->imageCount; ++i) {
            std::free(result->images[i].name);
            std::free(result->images[i].data);
        }
        std::free(result->images);
    }
    std::free(result);
}

} // namespace tideconv
