/*
 * Builds a small PDF around one image and the objects it depends on. WriteOnePagePdf reads the
 * image's size, lets CopyImageObjects gather the object numbers, maps them to new ones and then
 * fetches each object again to write it. Streams take their own path, because their data is
 * decrypted and their length restated; other objects write themselves through the linearizer.
 * Every number has to be mapped before the first copy is written, since a copy may refer to any of
 * the others.
 */
#include "engine/reader/jbig2/OnePagePdf.h"

#include "engine/reader/CosDoc.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/jbig2/CosPdfWriter.h"
#include "engine/reader/jbig2/CosReferenceLinearizer.h"

#include <cstring>
#include <deque>
#include <locale>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct DictWriteState {
    std::ostream* out;
    CosModifier* modifier;
    size_t dataSize;
};

bool WriteStreamPair(CosObjOwner key, CosObjOwner value, void* user)
{
    auto* state = static_cast<DictWriteState*>(user);
    auto* name = CosAs<CosName>(key);
    // Decided before the key is moved into Modify, because `name` points into the object that
    // `key` owns.
    bool isLength = name && std::strcmp(name->GetName(), "Length") == 0;
    key = state->modifier->Modify(std::move(key));
    if (key)
        key->Write(*state->out, state->modifier);
    *state->out << ' ';
    // The stored value may be a reference or may count the encrypted bytes, so the size of the
    // data at hand replaces it. An object that held the old length is still copied, as
    // CollectReferences sees that reference too.
    if (isLength) {
        *state->out << state->dataSize;
    } else {
        value = state->modifier->Modify(std::move(value));
        if (value)
            value->Write(*state->out, state->modifier);
    }
    *state->out << '\n';
    return true;
}

// A stream as its Write form has it, but with the data decrypted and its /Length made direct
// and true to the bytes written.
void WriteStream(CosDoc& doc, const CosStream& stream, std::ostream& out, CosModifier& modifier)
{
    // Decryption comes first because the dictionary, written ahead of the data, has to state the
    // final size.
    std::vector<char> data = DecryptedStreamData(doc, stream);
    DictWriteState state{&out, &modifier, data.size()};
    out << "<<\n";
    stream.Dict().Enumerate(WriteStreamPair, &state, false);
    out << ">>\nstream\n";
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out << "\nendstream";
}

} // namespace

std::vector<char> DecryptedStreamData(CosDoc& doc, const CosStream& stream)
{
    // Works on a copy, so the stream keeps its stored bytes.
    std::vector<char> data = stream.Data();
    if (!data.empty() && doc.Decryptor().IsEncrypted()) {
        unsigned length = static_cast<unsigned>(data.size());
        doc.Decryptor().Decrypt(&stream, data.data(), &length, false);
        // AES output is shorter than its input: 48 stored bytes with 5 bytes of padding leave 27,
        // after the 16-byte initialization vector is dropped as well.
        data.resize(length);
    }
    return data;
}

void GetImageSize(const CosObj* image, int* width, int* height)
{
    auto* stream = dynamic_cast<const CosStream*>(image);
    if (!stream)
        throw std::runtime_error("Invalid PDF");
    CosObjOwner w = stream->Dict().Get("Width", true);
    CosObjOwner h = stream->Dict().Get("Height", true);
    auto* wi = CosAs<CosInteger>(w);
    auto* hi = CosAs<CosInteger>(h);
    if (!wi || !hi)
        throw std::runtime_error("Invalid PDF");
    *width = wi->GetValue();
    *height = hi->GetValue();
}

void CopyImageObjects(int imageObjectNumber, CosDoc& doc, std::set<int>* objectNumbers)
{
    std::deque<int> queue{imageObjectNumber};
    // Numbers are marked when queued, not when visited, so an object named by several others is
    // queued once and cycles end. If image 8 names 9 and 9 names 8 back, the queue holds 8, then
    // 9, then nothing.
    std::set<int> seen{imageObjectNumber};
    while (!queue.empty()) {
        int number = queue.front();
        queue.pop_front();
        objectNumbers->insert(number);
        CosObjOwner object = doc.GetObject(number);
        std::set<int> references;
        CosReferenceLinearizer::CollectReferences(*object, &references);
        for (int reference : references)
            if (seen.insert(reference).second)
                queue.push_back(reference);
    }
}

void WriteOnePagePdf(CosDoc& doc, std::ostream& out, int imageObjectNumber)
{
    // Numbers in PDF syntax never take the caller's locale (a grouping "1,240" breaks the file).
    struct ClassicLocale {
        std::ostream& out;
        std::locale old;
        // imbue returns the locale it replaces; the destructor puts that one back, also when an
        // exception leaves the function.
        explicit ClassicLocale(std::ostream& stream) : out(stream), old(stream.imbue(std::locale::classic())) {}
        ~ClassicLocale() { out.imbue(old); }
    } classic(out);

    int width = 0, height = 0;
    {
        // The scope releases the image before the copying starts; only its size is needed further
        // on.
        CosObjOwner image = doc.GetObject(imageObjectNumber);
        GetImageSize(image.get(), &width, &height);
    }
    const std::string w = FormatRealNumber(width), h = FormatRealNumber(height);

    CosPdfWriter writer(out);
    out << "%PDF-1.4\n";
    for (int number = 1; number <= 5; ++number)
        writer.Reserve(number);
    writer.WriteObjectBody(1);
    out << "<</Type/Catalog/Pages 2 0 R>>";
    writer.EndObject();
    writer.WriteObjectBody(2);
    out << "<</Type/Pages/Kids[3 0 R]/Count 1>>";
    writer.EndObject();
    writer.WriteObjectBody(3);
    out << "<</Type/Page/Parent 2 0 R/Resources 4 0 R/MediaBox[0 0 " << w << ' ' << h << "]/Contents 5 0 R>>";
    writer.EndObject();

    std::set<int> copied;
    CopyImageObjects(imageObjectNumber, doc, &copied);
    ObjectNumberMap numbers;
    int next = 6;
    // The set is in ascending order, so old numbers 8, 9 and 30 become 6, 7 and 8. The image need
    // not be 6, which is why the resources look its number up.
    for (int old : copied) {
        numbers.Add(old, next);
        writer.Reserve(next++);
    }
    // Keeps a reference to `numbers`, which must outlive it.
    CosReferenceLinearizer linearizer(numbers, doc.Decryptor().IsEncrypted());
    for (int old : copied) {
        CosObjOwner object = doc.GetObject(old);
        writer.WriteObjectBody(numbers.Lookup(old));
        if (auto* stream = CosAs<CosStream>(object)) {
            WriteStream(doc, *stream, out, linearizer);
        } else {
            // The object itself, not only its entries, may be a reference or a string.
            object = linearizer.Modify(std::move(object));
            object->Write(out, &linearizer);
        }
        writer.EndObject();
    }

    // Written after the copies although its number is lower: the cross-reference table is ordered
    // by number, so the order in the file is free.
    writer.WriteObjectBody(4);
    out << "<</ProcSet[/PDF/ImageB/ImageC/ImageI]/XObject<</Im1 " << numbers.Lookup(imageObjectNumber)
        << " 0 R>>>>";
    writer.EndObject();
    // An image fills the unit square, and this matrix stretches it over the page: "612 0 0 792 0 0
    // cm" for 612 by 792 pixels. The final line feed counts in /Length and puts "endstream" on a
    // line of its own.
    const std::string content = w + " 0 0 " + h + " 0 0 cm\n/Im1 Do\n";
    writer.WriteObjectBody(5);
    out << "<</Length " << content.size() << ">>\nstream\n" << content << "endstream";
    writer.EndObject();
    writer.WriteXRefAndTrailer(1, 0);
}
