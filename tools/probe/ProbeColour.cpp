// probe colour: builds a colour space and prints the RGB of one colour of it. The space is PDF
// syntax (a name such as /DeviceCMYK, or an array such as [/Indexed /DeviceRGB 1 <FF0000 0000FF>])
// read from a one-object document made here, or object N of a file (for spaces that need a
// stream, such as ICCBased). Prints the red, green and blue values in 0..1 and the colour as
// the document model stores it, written #RRGGBB.
#include "tools/probe/ProbeCommand.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

double ParseNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        throw std::invalid_argument("not a number: " + text);
    return value;
}

bool IsObjectNumber(const std::string& text)
{
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string FormatColour(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A document whose object 3 is `space`: catalog, empty page tree, the object, a classic table.
std::string OneObjectDocument(const std::string& space)
{
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        space,
    };
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < 3; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f\r\n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

CosObjRef ObjectOf(const CosDocRef& doc, int number)
{
    return CosObjRef(new CosObjectContainer(doc.Context()->doc->GetObject(number).release(), doc));
}

int RunColour(const ProbeArgs& args)
{
    if (args.positional.empty())
        throw std::invalid_argument("usage: colour SPACE VALUES... | colour N FILE VALUES...");

    // The reader borrows these bytes for the life of the document.
    std::string bytes;
    CosDocRef doc;
    CosObjRef object;
    size_t firstValue = 1;
    const std::string& space = args.positional[0];
    if (IsObjectNumber(space)) {
        if (args.positional.size() < 2)
            throw std::invalid_argument("usage: colour N FILE VALUES...");
        std::u16string path = platform::Utf8ToUtf16(args.positional[1]);
        std::string password = ProbePasswordList(args);
        CosOpenDocument(doc, path.c_str(), password.data());
        object = ObjectOf(doc, std::stoi(space));
        firstValue = 2;
    } else {
        // A bare family name is taken as a PDF name.
        char first = space[0];
        bytes = OneObjectDocument(first == '/' || first == '[' || first == '<' ? space : "/" + space);
        CosMemorySource source;
        source.data = bytes.data();
        source.size = static_cast<int>(bytes.size());
        doc = CosDocRef(new CosDocContext(new CosDoc(source, "\0")));
        object = ObjectOf(doc, 3);
    }

    std::string name;
    CosGetName(name, object);
    std::unique_ptr<OrelColorSpace> colorSpace(CreateColorSpace(name, object));
    if (!colorSpace) {
        std::fprintf(stderr, "no colour space can be built from %s\n", space.c_str());
        return kProbeFailure;
    }

    size_t given = args.positional.size() - firstValue;
    int count = colorSpace->GetComponentCount();
    if (given != static_cast<size_t>(count)) {
        std::fprintf(stderr, "a colour of %s has %d components, %zu given\n", ColorSpaceFamilyName(colorSpace->GetMode()),
                     count, given);
        return kProbeUsage;
    }
    std::vector<double> in(static_cast<size_t>(count) + 1, 0.0);
    for (size_t i = 0; i < given; ++i)
        in[i] = ParseNumber(args.positional[firstValue + i]);
    double rgb[3] = {};
    colorSpace->ToRGB(in.data(), rgb);

    uint32_t packed = PackRGB(rgb);
    std::printf("%s %s %s #%02X%02X%02X\n", FormatColour(rgb[0]).c_str(), FormatColour(rgb[1]).c_str(), FormatColour(rgb[2]).c_str(),
                packed & 0xFFu, (packed >> 8) & 0xFFu, (packed >> 16) & 0xFFu);
    return kProbeOk;
}

ProbeRegistration probeColourRegistration("colour", "SPACE VALUES... | N FILE VALUES... [--password P]", &RunColour);

} // namespace
