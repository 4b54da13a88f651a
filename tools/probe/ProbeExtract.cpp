// probe extract: runs page extraction over one page (--page N, from 1) or every page and
// prints what the page holds, list by list in list order, one object per line: phrases,
// fonts, paths, images, clip markers, form fields and link areas. --json prints the same as
// JSON; --dump-images DIR writes every page image as a binary PPM. A page that fails is
// reported on stderr and the command ends with the failure status.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/annot/PageLinks.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Model numbers are floats: their shortest spelling, without the digits a widening adds.
std::string NumberExtract(float value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the string is cut at result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Gives eight upper-case digits after the prefix, as in 0x00FF8000. Callers pass the result
// through Quote, because JSON has no hexadecimal numbers.
std::string Hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

std::string Utf8Extract(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

// One printed object: its list name and its fields, each either text or a number's spelling.
struct Field {
    std::string key;
    std::string value;
    // When false, both printers write the value as it stands, so it must already be valid JSON: a
    // number, an array or a string that went through Quote.
    bool isText;
};

struct Record {
    std::string kind;
    std::vector<Field> fields;

    Record& Text(const std::string& key, const std::string& value)
    {
        fields.push_back({key, value, true});
        return *this;
    }
    // The float and int overloads keep whole numbers out of the float formatter. A double argument
    // would be ambiguous between the two and needs a cast.
    Record& Num(const std::string& key, float value)
    {
        fields.push_back({key, NumberExtract(value), false});
        return *this;
    }
    Record& Num(const std::string& key, int value)
    {
        fields.push_back({key, std::to_string(value), false});
        return *this;
    }
    // For values already in their final spelling. A colour or flag word goes in as Raw(key,
    // Quote(Hex(v))), which puts quotes around it in the text output as well.
    Record& Raw(const std::string& key, const std::string& value)
    {
        fields.push_back({key, value, false});
        return *this;
    }
    Record& Rect(const CEDOCRect& r)
    {
        return Raw("rect", "[" + NumberExtract(r.left) + ", " + NumberExtract(r.top) + ", " + NumberExtract(r.right) + ", " +
                               NumberExtract(r.bottom) + "]");
    }
};

// Quoted and escaped for both outputs: JSON string rules, UTF-8 passed through.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fall into the control
    // character branch below.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
                out += buffer;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

std::string FontName(const CEDOCFont* font)
{
    return font ? Utf8Extract(font->faceName) : std::string();
}

// Either clipping bit is enough. Describe uses this test to divide page.paths between "path" and
// "clip" records, so each path lands in exactly one of them.
bool IsClipMarker(const CEDOCPath& path)
{
    return (path.paintFlags & (CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd)) != 0;
}

// Calls make for each list element that is a T; the dynamic_cast skips null pointers and objects
// of other classes. GetNextValue advances p itself, so the loop has no step of its own.
template <typename T, typename F>
void Collect(const CEDOCObList& list, std::vector<Record>& out, F make)
{
    for (ListPosition p = list.GetHeadPosition(); p;)
        if (auto* object = dynamic_cast<T*>(list.GetNextValue(p)))
            make(*object, out);
}

// The order of the blocks is the order of the output. page.paths is walked twice, because clip
// markers are listed after the images and apart from the painted paths.
std::vector<Record> Describe(CEDOCPage& page)
{
    std::vector<Record> records;
    Collect<CEDOCPhrase>(page.phrases, records, [](const CEDOCPhrase& p, std::vector<Record>& out) {
        Record r{"phrase", {}};
        r.Text("text", Utf8Extract(p.text)).Num("kind", p.kind).Text("font", FontName(p.font)).Num("size", p.size);
        r.Num("angle", p.angle).Raw("color", Quote(Hex(p.textColor))).Rect(p);
        out.push_back(std::move(r));
    });
    Collect<CEDOCFont>(page.fonts, records, [](const CEDOCFont& f, std::vector<Record>& out) {
        Record r{"font", {}};
        r.Num("id", f.id).Text("face", Utf8Extract(f.faceName)).Num("kind", f.kind).Raw("flags", Quote(Hex(
            static_cast<uint32_t>(f.flags))));
        r.Num("avgWidth", f.avgCharWidth).Num("charsetRow", f.charsetRow);
        out.push_back(std::move(r));
    });
    Collect<CEDOCPath>(page.paths, records, [](const CEDOCPath& p, std::vector<Record>& out) {
        if (IsClipMarker(p))
            return;
        Record r{"path", {}};
        r.Num("kind", p.kind).Raw("flags", Quote(Hex(static_cast<uint32_t>(p.paintFlags))));
        r.Raw("style", Quote(Hex(static_cast<uint32_t>(p.segmentStyle))));
        r.Raw("fill", Quote(Hex(p.fillColor))).Raw("stroke", Quote(Hex(p.strokeColor))).Rect(p);
        out.push_back(std::move(r));
    });
    Collect<CEDOCImage>(page.images, records, [](const CEDOCImage& i, std::vector<Record>& out) {
        Record r{"image", {}};
        r.Num("id", i.id).Rect(i).Num("width", i.width).Num("height", i.height);
        out.push_back(std::move(r));
    });
    Collect<CEDOCPath>(page.paths, records, [](const CEDOCPath& p, std::vector<Record>& out) {
        if (!IsClipMarker(p))
            return;
        Record r{"clip", {}};
        r.Num("id", p.id).Raw("flags", Quote(Hex(static_cast<uint32_t>(p.paintFlags)))).Rect(p);
        out.push_back(std::move(r));
    });
    Collect<CEDOCFormField>(page.formFields, records, [](const CEDOCFormField& f, std::vector<Record>& out) {
        Record r{"field", {}};
        r.Text("name", Utf8Extract(f.name)).Num("kind", f.fieldKind).Raw("flags", Quote(Hex(static_cast<uint32_t>(f.flags))));
        r.Text("value", Utf8Extract(f.value));
        // Builds a JSON array of pairs by hand, such as [["a", "A"], ["b", "B"]]. A length above 1
        // means that something follows the opening bracket, so a comma is due. A field without
        // options gives [].
        std::string options = "[";
        for (ListPosition p = f.options.GetHeadPosition(); p;) {
            auto* option = static_cast<CEDOCFormField::COption*>(f.options.GetNextValue(p));
            if (options.size() > 1)
                options += ", ";
            options += "[" + Quote(Utf8Extract(option->first)) + ", " + Quote(Utf8Extract(option->second)) + "]";
        }
        r.Raw("options", options + "]").Num("format", f.formatKind).Num("calculate", f.calculationKind).Rect(f);
        out.push_back(std::move(r));
    });
    Collect<CEDOCHyperlink>(page.hyperlinks, records, [](const CEDOCHyperlink& l, std::vector<Record>& out) {
        Record r{"link", {}};
        r.Num("kind", l.kind).Text("target", Utf8Extract(l.target)).Num("page", l.page).Rect(l);
        out.push_back(std::move(r));
    });
    return records;
}

void PrintText(int number, const CEDOCPage& page, int status, const std::vector<Record>& records)
{
    // The temporary strings behind the c_str() pointers live until the end of the whole printf
    // statement, so passing them directly is valid.
    std::printf("page %d rect [%s, %s, %s, %s] status %d\n", number, NumberExtract(page.pageRect.left).c_str(),
                NumberExtract(page.pageRect.top).c_str(), NumberExtract(page.pageRect.right).c_str(),
                NumberExtract(page.pageRect.bottom).c_str(), status);
    for (const Record& r : records) {
        std::string line = r.kind;
        for (const Field& f : r.fields)
            line += " " + f.key + "=" + (f.isText ? Quote(f.value) : f.value);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
}

// Writes one page as an element of the array that RunExtract opens and closes. The separator goes
// in front of the element, since it isn't known in advance whether a later page will give any
// output.
void PrintJson(int number, const CEDOCPage& page, int status, const std::vector<Record>& records, bool first)
{
    std::string out = first ? "\n" : ",\n";
    out += "{\"page\": " + std::to_string(number) + ", \"rect\": [" + NumberExtract(page.pageRect.left) + ", " +
           NumberExtract(page.pageRect.top) + ", " + NumberExtract(page.pageRect.right) + ", " + NumberExtract(page.pageRect.bottom) +
           "], \"status\": " + std::to_string(status) + ", \"objects\": [";
    for (size_t i = 0; i < records.size(); ++i) {
        out += i ? ",\n  {" : "\n  {";
        out += "\"type\": " + Quote(records[i].kind);
        for (const Field& f : records[i].fields)
            out += ", " + Quote(f.key) + ": " + (f.isText ? Quote(f.value) : f.value);
        out += "}";
    }
    out += "]}";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Pixel rows as the model lays them out (components per colour model, rows padded to the
// alignment), converted to 8-bit RGB.
bool WritePpm(const CEDOCImage& image, const fs::path& file)
{
    // Colour model 1 has three components per pixel and model 2 has four; every other value is
    // read as a single grey component.
    const int components = image.colorModel == 1 ? 3 : image.colorModel == 2 ? 4 : 1;
    const int bits = image.bitsPerComponent;
    // The alignment is counted in bits. Zero or a negative value falls back to 8, which pads rows
    // to whole bytes.
    const int alignment = image.rowAlignment > 0 ? image.rowAlignment : 8;
    if (image.width <= 0 || image.height <= 0 || bits <= 0 || bits > 16)
        return false;
    int size = 0;
    const uint8_t* data = image.GetData(&size);
    // Computed in long long, because width times bits times components can exceed an int for a
    // large image.
    const long long rowBits = static_cast<long long>(image.width) * bits * components;
    // Rounds the row up to the alignment, then turns bits into bytes: 10 pixels of 1 bit with
    // alignment 32 make 10 bits, rounded up to 32, so 4 bytes.
    const long long rowBytes = (rowBits + alignment - 1) / alignment * alignment / 8;
    // Missing or too short data is refused before the output file is opened, so no empty or
    // partial file is left and the reads below stay inside the buffer.
    if (!data || rowBytes * image.height > size)
        return false;
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    const int maximum = (1 << bits) - 1;
    // Reads sample number index of a row bit by bit, highest bit first, so samples may have any
    // width up to 16 and may cross bytes. The result is scaled to 0..255: with 4 bits, sample 1 is
    // the low half of byte 0, and a value of 8 gives 8 * 255 / 15 = 136.
    auto sample = [&](const uint8_t* row, long long index) {
        long long bit = index * bits;
        int value = 0;
        for (int i = 0; i < bits; ++i, ++bit)
            value = (value << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1);
        return value * 255 / maximum;
    };
    std::vector<char> line(static_cast<size_t>(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = data + rowBytes * y;
        for (int x = 0; x < image.width; ++x) {
            int c[4] = {0, 0, 0, 0};
            for (int i = 0; i < components; ++i)
                c[i] = sample(row, static_cast<long long>(x) * components + i);
            int rgb[3];
            if (components == 3) {
                rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
            } else if (components == 4) {
                // The four components are inks: each of the first three is inverted and then
                // darkened by the fourth. With c[0] = 51 and c[3] = 102 this gives 204 * 153 / 255
                // = 122. A fourth component of 255 gives black whatever the others are.
                for (int i = 0; i < 3; ++i)
                    rgb[i] = (255 - c[i]) * (255 - c[3]) / 255;
            } else {
                rgb[0] = rgb[1] = rgb[2] = c[0];
            }
            for (int i = 0; i < 3; ++i)
                line[static_cast<size_t>(x) * 3 + i] = static_cast<char>(rgb[i]);
        }
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    // A file that couldn't be opened is caught here too, since writing to a stream in a failed
    // state does nothing and leaves it failed.
    return static_cast<bool>(out);
}

void DumpImages(int number, CEDOCPage& page, const fs::path& folder)
{
    int index = 0;
    for (ListPosition p = page.images.GetHeadPosition(); p;) {
        auto* image = static_cast<CEDOCImage*>(page.images.GetNextValue(p));
        // Counted before the write, so an image that can't be written still uses up its number.
        // The third image of page 2 is page2-image3.ppm whether or not the first two were written;
        // this number is the position in the list, not the id that Describe prints.
        ++index;
        const fs::path file = folder / ("page" + std::to_string(number) + "-image" + std::to_string(index) + ".ppm");
        if (!WritePpm(*image, file))
            std::fprintf(stderr, "page %d image %d: not written\n", number, index);
    }
}

int RunExtract(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: extract FILE [--page N]");
    ProbeExtractSetup setup;
    if (!ReadProbeExtractSetup(args, setup))
        return kProbeUsage;
    const bool json = args.Flag("--json");
    const std::string dumpFolder = args.Option("--dump-images");
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    const int count = CosDocGetPageCount(doc);
    int first = 1;
    int last = count;
    if (!ProbePageRange(args, count, first, last))
        return kProbeUsage;
    // Done after the page range is accepted, so a usage error creates no folder. Folders that
    // exist already are fine.
    if (!dumpFolder.empty())
        fs::create_directories(platform::Utf8ToUtf16(dumpFolder));
    // Written after the last usage check, so a rejected command line leaves no piece of JSON on
    // standard output.
    if (json)
        std::fputs("[", stdout);
    int result = kProbeOk;
    // Tells PrintJson whether a separator is due. It follows what was printed, not the page
    // number: if page 1 yields nothing, page 2 is still the first element and gets no comma.
    bool printed = false;
    for (int n = first; n <= last; ++n) {
        // A new document for each page, so its page list holds just what this extraction added.
        CEDOCDocument document;
        // Stays 0 when the extraction throws, because the assignment below is then not reached.
        int status = 0;
        // A page that fails is reported and left out; the others are still printed.
        try {
            status = ExtractProbePage(doc, n - 1, setup, document, true);
        } catch (...) {
            std::fprintf(stderr, "page %d: %s\n", n, CurrentPageFailure().message.c_str());
            result = kProbeFailure;
        }
        for (ListPosition p = document.pages.GetHeadPosition(); p;) {
            auto* extracted = static_cast<CEDOCPage*>(document.pages.GetNextValue(p));
            const std::vector<Record> records = Describe(*extracted);
            if (json)
                PrintJson(n, *extracted, status, records, !printed);
            else
                PrintText(n, *extracted, status, records);
            printed = true;
            if (!dumpFolder.empty())
                DumpImages(n, *extracted, fs::path(platform::Utf8ToUtf16(dumpFolder)));
        }
    }
    // If no page was printed, this still closes a valid empty array.
    if (json)
        std::fputs("\n]\n", stdout);
    return result;
}

// Nothing refers to this object: its construction at start-up is what makes the command known.
ProbeRegistration probeExtractRegistration("extract",
                      "FILE [--page N] [--password P] [--json] [--dump-images DIR] [--options HEX]", &RunExtract);

} // namespace

// The data folder that scripts/install-cmaps.sh fills.
std::string ProbeDataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CACHE_HOME counts as unset. With HOME=/home/u the result is
    // /home/u/.cache/tideway-data; without HOME it is relative to the current folder.
    fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

// The rasteriser is built beside the probe: <build>/standins/rasterkit and <build>/tools/probe.
std::u16string ProbeRasteriserFolder()
{
    // Passing an error_code keeps read_symlink from throwing. The empty result then makes
    // ExtractProbePage hand a null folder to ExtractPage.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // An executable /b/tools/probe/probe gives /b/standins/rasterkit. The path is worked out as
    // text, without checking that the folder exists.
    return platform::Utf8ToUtf16((self.parent_path() / ".." / ".." / "standins" / "rasterkit").lexically_normal().string());
}

// Writes value on success alone: without the option, or with a malformed one, the caller's default
// is untouched. Just the malformed case returns false.
bool ReadProbeOptions(const ProbeArgs& args, uint32_t& value)
{
    const std::string options = args.Option("--options");
    if (options.empty())
        return true;
    const char* begin = options.data();
    // from_chars doesn't accept a 0x prefix, so it is skipped here. A bare "0x" is too short for
    // that and is refused below, because parsing stops at the x.
    if (options.size() > 2 && options[0] == '0' && (options[1] == 'x' || options[1] == 'X'))
        begin += 2;
    uint32_t read = 0;
    auto result = std::from_chars(begin, options.data() + options.size(), read, 16);
    // The whole text must be used up, so "12g" is refused, and so is a number that needs more than
    // 32 bits.
    if (result.ec != std::errc() || result.ptr != options.data() + options.size()) {
        std::fprintf(stderr, "--options takes a hexadecimal number, not %s\n", options.c_str());
        return false;
    }
    value = read;
    return true;
}

bool ReadProbeExtractSetup(const ProbeArgs& args, ProbeExtractSetup& setup)
{
    // Starts from the default in setup and goes through uint32_t, so that a value with the top bit
    // set, such as 80000000, can be given. When this returns false, setup has not been changed.
    uint32_t options = static_cast<uint32_t>(setup.options);
    if (!ReadProbeOptions(args, options))
        return false;
    setup.options = static_cast<int>(options);
    setup.dataFolder = ProbeDataFolder();
    setup.rasteriserFolder = ProbeRasteriserFolder();
    return true;
}

// Extracts page index, counted from 0, into document and returns the status that ExtractPage sets.
// Exceptions pass through to the caller; RunExtract catches them page by page.
int ExtractProbePage(CosDocRef doc, int index, const ProbeExtractSetup& setup, CEDOCDocument& document,
                     bool withLinks, bool reportNotes)
{
    CosObjRef page;
    CosObjRef catalog;
    CosDocGetPage(page, doc, index);
    CosDocGetRoot(catalog, doc);
    int status = 0;
    ExtractPage(page, catalog, &document, setup.options, setup.dataFolder.c_str(), 50000, &status,
                setup.rasteriserFolder.empty() ? nullptr : setup.rasteriserFolder.c_str());
    // The page just extracted is taken from the tail of the list, which may be empty, hence the
    // check. Messages count pages from 1.
    if (reportNotes && !document.pages.IsEmpty())
        for (const std::string& note : static_cast<CEDOCPage*>(document.pages.GetTail())->statusNotes)
            std::fprintf(stderr, "page %d: %s\n", index + 1, note.c_str());
    // Links come after the extraction because they are added to the extracted page's own list and
    // need its pageRect.
    if (withLinks && !document.pages.IsEmpty()) {
        auto* extracted = static_cast<CEDOCPage*>(document.pages.GetTail());
        ExtractPageLinks(doc, extracted->hyperlinks, page, extracted->pageRect);
    }
    return status;
}
