/*
 * Turns the raw bytes of a stream object into decoded bytes. Decode is the core: it decrypts the
 * object unless told not to, finds the filter or chain of filters, and hands each one to RunStep,
 * which picks a decoder and, after Flate or LZW, runs ApplyPredictor on the result. RunStep calls
 * Decode again for JBIG2 globals, one level deep. In a chain two bounded buffers take turns as
 * input and output. The public entries differ in the flags they pass and in where the stream comes
 * from; a length of -1 means failure throughout.
 */
#include "htmlengine/reader/streams/StreamPipeline.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/streams/StandardSecurityHandler.h"
#include "htmlengine/reader/streams/StreamDecoders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace glean {

namespace {

enum class Filter { Flate, Lzw, Dct, Ascii85, RunLength, Ccitt, Jbig2, Jpx, AsciiHex, Unsupported };

// Matches the full name or its short form exactly, on any stream and not just inline images. JBIG2
// and JPX have no short form, hence the null test before the second comparison.
Filter FilterByName(const std::string& name)
{
    struct Named {
        const char* name;
        const char* abbreviation;
        Filter filter;
    };
    static const Named kFilters[] = {
        {"FlateDecode", "Fl", Filter::Flate},       {"LZWDecode", "LZW", Filter::Lzw},
        {"DCTDecode", "DCT", Filter::Dct},          {"ASCII85Decode", "A85", Filter::Ascii85},
        {"RunLengthDecode", "RL", Filter::RunLength}, {"CCITTFaxDecode", "CCF", Filter::Ccitt},
        {"JBIG2Decode", nullptr, Filter::Jbig2},    {"JPXDecode", nullptr, Filter::Jpx},
        {"ASCIIHexDecode", "AHx", Filter::AsciiHex},
    };
    for (const Named& f : kFilters)
        if (name == f.name || (f.abbreviation && name == f.abbreviation)) return f.filter;
    return Filter::Unsupported;
}

int IntParameter(const CPdfObject* parameters, const char* key, int fallback)
{
    const CPdfObject* value = DictLookup(parameters, key);
    return value && value->type == kPdfNumber ? PdfAtoi(value->Text()) : fallback;
}

bool BoolParameter(const CPdfObject* parameters, const char* key, bool fallback)
{
    const CPdfObject* value = DictLookup(parameters, key);
    if (!value) return fallback;
    // Anything present other than the text "false" counts as true; the fallback serves only for a
    // missing key.
    return value->text != "false";
}

// A value that may be an indirect reference, resolved into `holder` when it is one.
const CPdfObject* Direct(const CPdfObject* value, CXrefContext& context, std::unique_ptr<CPdfObject>& holder)
{
    // A direct value is handed back as it stands. A resolved one belongs to `holder`, so the
    // caller must keep that alive for as long as it uses the pointer. The answer is null when the
    // reference resolves to nothing.
    if (!value || value->type != kPdfReference) return value;
    holder = context.Resolve(value);
    return holder.get();
}

// Declared ahead because RunStep and Decode call each other. `withGlobals` lets a JBIG2 step look
// for its globals stream, and `imageInput` asks for the bytes ahead of a JPEG 2000 step instead of
// decoded data.
int32_t Decode(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt, bool imageInput,
               bool withGlobals, bool* overLimit = nullptr);

// One decode step; answers the output length or -1.
int32_t RunStep(Filter filter, const uint8_t* input, int32_t inputLength, CFilterBuffer& output,
                const CPdfObject* parameters, bool withGlobals, CXrefContext& context)
{
    int32_t length = -1;
    const CDecoderPlugins& plugins = context.conversion.decoders;
    output.Clear();
    switch (filter) {
    case Filter::Flate:
    case Filter::Lzw: {
        bool damaged = false;
        if (filter == Filter::Flate) DecodeFlate(output, &length, input, inputLength, &damaged);
        else DecodeLzw(output, &length, input, inputLength, IntParameter(parameters, "EarlyChange", 1), &damaged);
        // Damage is counted for the whole conversion but does not fail the step by itself: only
        // `length` tells that.
        if (damaged) ++context.conversion.damagedStreams;
        break;
    }
    case Filter::Ascii85:
        DecodeAscii85(output, &length, input, inputLength);
        return length;
    case Filter::AsciiHex:
        DecodeAsciiHex(output, &length, input, inputLength);
        return length;
    case Filter::RunLength:
        DecodeRunLength(output, &length, input, inputLength);
        return length;
    case Filter::Dct:
        if (!plugins.dct) return -1;
        plugins.dct(output, &length, input, inputLength);
        // A decoder may report a length although it ran into the bound, so an overflowed buffer
        // overrules it.
        return output.Overflowed() ? -1 : length;
    case Filter::Jpx:
        if (!plugins.jpx) return -1;
        plugins.jpx(output, &length, input, inputLength);
        return output.Overflowed() ? -1 : length;
    case Filter::Ccitt:
        if (!plugins.ccitt) return -1;
        plugins.ccitt(output, &length, input, inputLength, IntParameter(parameters, "K", 0),
                      BoolParameter(parameters, "EndOfLine", false), BoolParameter(parameters, "EncodedByteAlign", false),
                      IntParameter(parameters, "Columns", 1728), IntParameter(parameters, "Rows", 0),
                      BoolParameter(parameters, "EndOfBlock", true), BoolParameter(parameters, "BlackIs1", false));
        return output.Overflowed() ? -1 : length;
    case Filter::Jbig2: {
        if (!plugins.jbig2) return -1;
        std::unique_ptr<CPdfObject> globals;
        if (const CPdfObject* value = withGlobals ? DictLookup(parameters, "JBIG2Globals") : nullptr) {
            // Globals that cannot be resolved are dropped and the image is still tried without
            // them, as it is when their own decode answers -1.
            try {
                globals = context.Resolve(value);
            } catch (const C_PDF_Exception&) {
                globals.reset();
            }
        }
        // The globals are a stream of their own: decrypted and decoded through their filters
        // (never through JBIG2 again, so that globals naming themselves stop).
        std::vector<uint8_t> globalBytes;
        bool haveGlobals = false;
        if (globals && globals->type == kPdfStream)
            haveGlobals = Decode(globalBytes, globals.get(), context, false, false, false) >= 0;
        plugins.jbig2(output, &length, input, inputLength, haveGlobals ? globalBytes.data() : nullptr,
                      haveGlobals ? static_cast<int32_t>(globalBytes.size()) : 0);
        return output.Overflowed() ? -1 : length;
    }
    case Filter::Unsupported:
        return -1;
    }
    // Flate and LZW: un-predicted with their parameters.
    if (length >= 0 && parameters) {
        // The predictor works in the output buffer itself. PNG rows lose their tag byte, so the
        // buffer is then cut to the new length.
        ApplyPredictor(output.Data(), &length, parameters);
        output.Resize(std::size_t(length));
    }
    return length;
}

} // namespace

void ApplyPredictor(uint8_t* buffer, int32_t* length, const CPdfObject* parameters)
{
    int predictor = IntParameter(parameters, "Predictor", 1);
    // Values of 10 and up take the same path, since each PNG row names its own filter in its first
    // byte. Other values but 2 leave the data as it is.
    if (predictor != 2 && predictor < 10) return;
    if (!DictLookup(parameters, "Columns")) return;
    int64_t columns = IntParameter(parameters, "Columns", 1);
    int64_t colors = IntParameter(parameters, "Colors", 1);
    int64_t bits = IntParameter(parameters, "BitsPerComponent", 8);
    // With colors at most 64, bits at most 16 and columns within an int, the product below stays
    // under 2^41 and fits int64_t.
    if (columns <= 0 || colors <= 0 || colors > 64 || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16))
        return;
    // A row is rounded up to whole bytes: 3 colors of 4 bits over 5 columns make 60 bits, so (60 +
    // 7) / 8 = 8 bytes, and bpp is (12 + 7) / 8 = 2.
    int64_t rowBytes64 = (colors * bits * columns + 7) / 8;
    if (rowBytes64 <= 0 || rowBytes64 >= INT32_MAX) return;
    int32_t rowBytes = static_cast<int32_t>(rowBytes64);
    int32_t bpp = static_cast<int32_t>(std::max<int64_t>(1, (colors * bits + 7) / 8));

    if (predictor == 2) {
        int32_t rows = *length / rowBytes;
        for (int32_t r = 0; r < rows; ++r) {
            uint8_t* row = buffer + int64_t(r) * rowBytes;
            if (bits == 8) {
                for (int32_t i = int32_t(colors); i < rowBytes; ++i) row[i] = uint8_t(row[i] + row[i - colors]);
            } else if (bits == 16) {
                for (int32_t i = int32_t(colors) * 2; i + 1 < rowBytes; i += 2) {
                    // Samples are big-endian and the sum wraps at 16 bits: FF FF plus 00 02 is
                    // 0x10001, stored as 00 01.
                    unsigned sum = ((row[i] << 8) | row[i + 1]) + ((row[i - 2 * colors] << 8) | row[i + 1 - 2 * colors]);
                    row[i] = uint8_t(sum >> 8);
                    row[i + 1] = uint8_t(sum);
                }
            } else {
                // Samples narrower than a byte, most significant first.
                int64_t samples = colors * columns;
                unsigned mask = (1u << bits) - 1;
                // With 2-bit samples, sample 5 starts at bit 10: that is byte 1, shifted right by
                // 8 - 2 - 2 = 4.
                auto get = [&](int64_t s) {
                    int64_t bit = s * bits;
                    return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
                };
                auto set = [&](int64_t s, unsigned v) {
                    int64_t bit = s * bits;
                    int shift = int(8 - bits - bit % 8);
                    row[bit / 8] = uint8_t((row[bit / 8] & ~(mask << shift)) | ((v & mask) << shift));
                };
                // Runs left to right so that the sample one pixel back is already restored. `set`
                // masks the sum, which makes it wrap, and padding bits past the last sample are
                // not touched.
                for (int64_t s = colors; s < samples; ++s) set(s, get(s) + get(s - colors));
            }
        }
        return;
    }

    // Each stored row has a tag byte ahead of its data. A partial last row is dropped: 11 bytes
    // with rowBytes 4 give 11 / 5 = 2 rows and a new length of 8.
    int32_t rows = *length / (rowBytes + 1);
    std::vector<uint8_t> previous(std::size_t(rowBytes), 0);
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* source = buffer + int64_t(r) * (rowBytes + 1);
        // Read before the move, because in row 0 source and destination start at the same byte and
        // the tag is overwritten. Row r moves back by r + 1 bytes, so the two ranges can overlap,
        // hence memmove, while rows still to be read stay intact.
        uint8_t tag = source[0];
        uint8_t* row = buffer + int64_t(r) * rowBytes; // written over the data already read
        std::memmove(row, source + 1, std::size_t(rowBytes));
        switch (tag) {
        case 1:
            for (int32_t i = bpp; i < rowBytes; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
            break;
        case 2:
            for (int32_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(row[i] + previous[std::size_t(i)]);
            break;
        case 3: PngAverageRow(row, previous.data(), rowBytes, bpp); break;
        case 4: PngPaethRow(row, previous.data(), rowBytes, bpp); break;
        default: break;
        }
        std::memcpy(previous.data(), row, std::size_t(rowBytes));
    }
    *length = rows * rowBytes;
}

namespace {

// With `imageInput` the decode stops before a JPEG 2000 step and answers the bytes it would
// read (-1 when the chain holds none).
int32_t Decode(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt, bool imageInput,
               bool withGlobals, bool* overLimit)
{
    if (!stream) ReportFatalError(17);
    out.clear();
    // Works on the stream object itself, so the data pointer and the length are taken only
    // afterwards.
    if (context.securityHandler && !noDecrypt) context.securityHandler->DecryptStream(stream);

    const uint8_t* raw = reinterpret_cast<const uint8_t*>(stream->text.data());
    // The stated length is cut to the bytes really held, and a negative one counts as zero.
    int32_t rawLength = stream->length < 0 ? 0 : std::min<int32_t>(stream->length, int32_t(stream->text.size()));
    std::unique_ptr<CPdfObject> filterHolder, parmsHolder;
    const CPdfObject* filter = Direct(DictLookup(stream, "Filter"), context, filterHolder);
    bool isChain = filter && filter->type == kPdfArray;
    if (!filter || (filter->type != kPdfName && !isChain) || (isChain && !filter->child)) {
        if (imageInput) return -1;
        out.assign(raw, raw + rawLength);
        return rawLength;
    }
    std::size_t limit = context.conversion.limits.maxDecodedSize;
    CFilterBuffer buffers[2] = {CFilterBuffer(limit), CFilterBuffer(limit)};

    if (!isChain) {
        const CPdfObject* parms = DictLookup(stream, "DecodeParms");
        // A lone CCITT filter may also carry its parameters under this second spelling, looked up
        // only when the usual key is missing.
        if (!parms && FilterByName(filter->text) == Filter::Ccitt) parms = DictLookup(stream, "DecodeParams");
        parms = Direct(parms, context, parmsHolder);
        if (parms && parms->type != kPdfDictionary) parms = nullptr;
        if (imageInput) {
            if (FilterByName(filter->text) != Filter::Jpx) return -1;
            out.assign(raw, raw + rawLength);
            return rawLength;
        }
        int32_t length = RunStep(FilterByName(filter->text), raw, rawLength, buffers[0], parms, withGlobals, context);
        if (length < 0) {
            if (overLimit) *overLimit = buffers[0].Overflowed();
            return -1;
        }
        out.assign(buffers[0].Data(), buffers[0].Data() + length);
        return length;
    }

    // In a chain the parameters form an array walked in step with the names. A lone dictionary is
    // ignored here, and names past the end of a shorter array run without parameters.
    const CPdfObject* parmsArray = Direct(DictLookup(stream, "DecodeParms"), context, parmsHolder);
    const CPdfObject* parm = parmsArray && parmsArray->type == kPdfArray ? parmsArray->child : nullptr;
    const uint8_t* input = raw;
    int32_t inputLength = rawLength;
    int which = 0;
    for (const CPdfObject* name = filter->child; name; name = name->next) {
        std::unique_ptr<CPdfObject> elementHolder;
        const CPdfObject* parameters = Direct(parm, context, elementHolder);
        if (parameters && parameters->type != kPdfDictionary) parameters = nullptr;
        Filter step = name->type == kPdfName ? FilterByName(name->text) : Filter::Unsupported;
        if (imageInput && step == Filter::Jpx) {
            out.assign(input, input + inputLength);
            return inputLength;
        }
        int32_t length = RunStep(step, input, inputLength, buffers[which], parameters, false, context);
        if (length < 0) {
            if (overLimit) *overLimit = buffers[which].Overflowed();
            return -1;
        }
        input = buffers[which].Data();
        inputLength = length;
        // The next step must write to the other buffer: RunStep clears its output first, which
        // would wipe the input it is about to read.
        which = 1 - which;
        if (parm) parm = parm->next;
    }
    if (imageInput) {
        out.clear();
        return -1;
    }
    out.assign(input, input + inputLength);
    return inputLength;
}

} // namespace

int32_t DecodeStream(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt,
                     bool* overLimit)
{
    // Set at once, because success and failures outside a step do not write it.
    if (overLimit) *overLimit = false;
    return Decode(out, stream, context, noDecrypt, false, true, overLimit);
}

int32_t JpxInputOf(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt)
{
    return Decode(out, stream, context, noDecrypt, true, true);
}

// Wraps the data in a stream object on the stack so that the ordinary path serves inline images
// too. The entry keys are the full names, while short filter names are still understood by
// FilterByName.
int32_t DecodeInlineImageData(CXrefContext& context, std::vector<uint8_t>& out, const uint8_t* data, int32_t length,
                              std::unique_ptr<CPdfObject> filter, std::unique_ptr<CPdfObject> parameters)
{
    CPdfObject stream;
    stream.type = kPdfStream;
    stream.SetText(reinterpret_cast<const char*>(data), std::size_t(std::max(length, 0)));
    auto addEntry = [&stream](const char* key, std::unique_ptr<CPdfObject> value) {
        auto* entry = new CPdfDictEntry;
        entry->key = new CPdfObject;
        entry->key->type = kPdfName;
        entry->key->SetText(key, std::strlen(key));
        entry->value = value.release();
        entry->next = stream.entries;
        stream.entries = entry;
    };
    if (parameters) addEntry("DecodeParms", std::move(parameters));
    if (filter) addEntry("Filter", std::move(filter));
    return DecodeStream(out, &stream, context, true);
}

} // namespace glean
