/*
 * Collects PDF objects in sections and turns them into file bytes on demand. The setters mostly
 * edit the last section, and nothing is positioned until Build or an offset query asks for a
 * layout. Lay then runs LayOnce, repeating it when a /Prev points forward, and LayOnce writes the
 * sections in order while recording where objects and cross-reference data start. Wrong offsets
 * and links are written during layout; trailing zeros and cuts are applied by Build afterwards.
 * Each query lays the file out anew, so its answer matches the builder's state at that moment.
 */
#include "testsupport/PdfBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace testsupport {
namespace {

// Stands in xrefStms for a section that has no hybrid stream, so that the vector keeps one slot
// per section.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct XrefEntry {
    int type;            // 0 free, 1 at an offset, 2 inside an object stream
    long long field2;    // offset or object stream number
    long long field3;    // generation or index in the object stream
};

std::string StreamText(const std::string& dictEntries, const std::string& data, bool compress,
                       long long lengthError)
{
    // /Length counts the stored bytes, after compression, and not the newline before endstream.
    // Ten stored bytes with a lengthError of 5 are announced as 15.
    const std::string stored = compress ? PdfBuilder::Deflate(data) : data;
    std::string text = "<< " + dictEntries;
    if (!dictEntries.empty())
        text += ' ';
    text += "/Length " + std::to_string(static_cast<long long>(stored.size()) + lengthError);
    if (compress)
        text += " /Filter /FlateDecode";
    text += " >>\nstream\n" + stored + "\nendstream";
    return text;
}

std::string ObjectText(int number, int generation, const std::string& body)
{
    return std::to_string(number) + ' ' + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
}

// Runs of consecutive object numbers: the subsections of a table, the /Index of a stream.
std::vector<std::pair<int, int>> Runs(const std::map<int, XrefEntry>& entries)
{
    std::vector<std::pair<int, int>> runs;
    for (const auto& [number, entry] : entries) {
        // Relies on the map's ascending order: numbers 0, 1, 2, 5, 6 give the runs (0, 3) and (5,
        // 2).
        if (!runs.empty() && runs.back().first + runs.back().second == number)
            ++runs.back().second;
        else
            runs.push_back({number, 1});
    }
    return runs;
}

// Bytes needed for a non-negative value: 0 and 255 take one, 256 takes two. The limit of 8 is
// tested before the shift, because shifting a 64-bit value by 64 bits is undefined.
int ByteWidth(long long value)
{
    int width = 1;
    while (width < 8 && (value >> (8 * width)) != 0)
        ++width;
    return width;
}

std::string XrefTable(const std::map<int, XrefEntry>& entries, const std::string& entryEnd)
{
    std::string text = "xref\n";
    char line[40];
    for (const auto& [first, count] : Runs(entries)) {
        text += std::to_string(first) + ' ' + std::to_string(count) + '\n';
        for (int number = first; number < first + count; ++number) {
            const XrefEntry& e = entries.at(number);
            // The fixed widths make 18 bytes (10 + 1 + 5 + 1 + 1), to which entryEnd adds the
            // rest. Readers may seek by entry size, so the padding matters.
            std::snprintf(line, sizeof line, "%010lld %05lld %c", e.field2, e.field3, e.type == 0 ? 'f' : 'n');
            text += line + entryEnd;
        }
    }
    return text;
}

// The dictionary entries (without /Length) and the data of a cross-reference stream.
std::pair<std::string, std::string> XrefStreamParts(const std::map<int, XrefEntry>& entries)
{
    // Each column is as wide as its largest value needs. The free entry 0 of the first section has
    // 65535 in field 3, which makes that column two bytes wide there.
    long long max2 = 0, max3 = 0;
    for (const auto& [number, e] : entries) {
        max2 = std::max(max2, e.field2);
        max3 = std::max(max3, e.field3);
    }
    const int w2 = ByteWidth(max2), w3 = ByteWidth(max3);
    std::string data;
    // Writes the high byte first, as cross-reference streams require: 300 in two bytes becomes 01
    // 2C.
    auto put = [&data](long long value, int width) {
        for (int i = width - 1; i >= 0; --i)
            data += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const auto& [number, e] : entries) {
        put(e.type, 1);
        put(e.field2, w2);
        put(e.field3, w3);
    }
    std::string index;
    for (const auto& [first, count] : Runs(entries))
        index += (index.empty() ? "" : " ") + std::to_string(first) + ' ' + std::to_string(count);
    std::string dict = "/W [1 " + std::to_string(w2) + ' ' + std::to_string(w3) + "] /Index [" + index + ']';
    return {dict, data};
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type keeps bytes above 127 from becoming negative indexes into digits.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

PdfBuilder& PdfBuilder::Object(int number, std::string body, int generation)
{
    // Number 0 is refused because LayOnce uses it for the free entry that starts the first
    // section.
    if (number < 1 || generation < 0 || generation > 65535)
        throw std::invalid_argument("object number or generation out of range");
    auto& objects = sections_.back().objects;
    // Only the current section is searched: the same number in a later section is how an update
    // replaces an object.
    if (std::any_of(objects.begin(), objects.end(), [number](const Entry& e) { return e.number == number; }))
        throw std::invalid_argument("object " + std::to_string(number) + " added twice to one section");
    objects.push_back({number, generation, std::move(body), false});
    return *this;
}

PdfBuilder& PdfBuilder::Stream(int number, std::string dictEntries, std::string data, StreamOptions options)
{
    Object(number, StreamText(dictEntries, data, options.compress, options.lengthError), options.generation);
    // Object has just appended the entry, so back() is this stream. The flag lets LayOnce refuse
    // it as a member of an object stream.
    sections_.back().objects.back().isStream = true;
    return *this;
}

PdfBuilder& PdfBuilder::ObjectStream(int number, std::vector<int> members, bool compress)
{
    // Members are not checked here, since they may still be added later; LayOnce checks them once
    // the section is complete.
    sections_.back().objectStreams.push_back({number, std::move(members), compress});
    return *this;
}

PdfBuilder& PdfBuilder::MinimalDocument(const std::vector<std::string>& pageContents, bool compress)
{
    std::string kids;
    // Pages take odd numbers from 3 and their contents the even number after: two texts give the
    // kids 3 and 5, with contents in 4 and 6.
    for (std::size_t i = 0; i < pageContents.size(); ++i)
        kids += (i ? " " : "") + std::to_string(3 + 2 * i) + " 0 R";
    Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageContents.size()) + " >>");
    for (std::size_t i = 0; i < pageContents.size(); ++i) {
        const int page = static_cast<int>(3 + 2 * i);
        Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents " +
                         std::to_string(page + 1) + " 0 R >>");
        Stream(page + 1, "", pageContents[i], {.compress = compress});
    }
    return *this;
}

PdfBuilder& PdfBuilder::Xref(XrefForm form, bool compressStream)
{
    sections_.back().form = form;
    sections_.back().compressXref = compressStream;
    return *this;
}

PdfBuilder& PdfBuilder::TrailerEntries(std::string entries)
{
    sections_.back().trailerEntries = std::move(entries);
    return *this;
}

PdfBuilder& PdfBuilder::Update()
{
    // Copying the section carries over the cross-reference form, root, info, encrypt and ID. What
    // belongs to one section alone is cleared below, so an update does not repeat the earlier
    // objects or raw trailer entries.
    Section next = sections_.back();
    next.objects.clear();
    next.objectStreams.clear();
    next.trailerEntries.clear();
    sections_.push_back(std::move(next));
    return *this;
}

PdfBuilder& PdfBuilder::Root(int number)
{
    sections_.back().root = number;
    return *this;
}

PdfBuilder& PdfBuilder::Info(int number)
{
    sections_.back().info = number;
    return *this;
}

PdfBuilder& PdfBuilder::Encrypt(int number)
{
    sections_.back().encrypt = number;
    return *this;
}

PdfBuilder& PdfBuilder::Id(std::string first, std::string second)
{
    sections_.back().id = {std::move(first), std::move(second)};
    return *this;
}

PdfBuilder& PdfBuilder::Version(std::string version)
{
    version_ = std::move(version);
    return *this;
}

PdfBuilder& PdfBuilder::Prefix(std::string bytes)
{
    prefix_ = std::move(bytes);
    return *this;
}

PdfBuilder& PdfBuilder::TableEntryEnd(std::string end)
{
    entryEnd_ = std::move(end);
    return *this;
}

PdfBuilder& PdfBuilder::SetDamage(Damage damage)
{
    damage_ = std::move(damage);
    return *this;
}

std::string PdfBuilder::Deflate(std::string_view data)
{
    // compressBound gives the worst case, so the buffer is large enough; compress2 then sets size
    // to the bytes really used, and the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

std::string PdfBuilder::Build() const
{
    // The order of the steps matters: the zeros go on first, so cutAt and dropLast can remove them
    // again. cutAt does not count the prefix: a 10-byte prefix and a cutAt of 100 leave 110 bytes.
    // A dropLast beyond the length leaves an empty string.
    std::string out = prefix_ + Lay().bytes;
    out.append(damage_.trailingZeros, '\0');
    if (damage_.cutAt && prefix_.size() + *damage_.cutAt < out.size())
        out.resize(prefix_.size() + *damage_.cutAt);
    out.resize(out.size() - std::min(out.size(), damage_.dropLast));
    return out;
}

std::size_t PdfBuilder::ObjectOffset(int number) const
{
    // Gives the true position even when xrefOffsetShift makes the cross-reference entries differ
    // from it.
    const Layout layout = Lay();
    const auto found = layout.objects.find(number);
    if (found == layout.objects.end())
        throw std::out_of_range("object " + std::to_string(number) + " is not at top level");
    return found->second;
}

std::size_t PdfBuilder::SectionIndex(int section) const
{
    const int count = SectionCount();
    // With three sections -1 gives 2, and 3 throws.
    if (section < -1 || section >= count)
        throw std::out_of_range("no section " + std::to_string(section));
    return static_cast<std::size_t>(section == -1 ? count - 1 : section);
}

std::size_t PdfBuilder::XrefOffset(int section) const
{
    return Lay().xrefs[SectionIndex(section)];
}

std::size_t PdfBuilder::XrefStmOffset(int section) const
{
    const std::size_t offset = Lay().xrefStms[SectionIndex(section)];
    if (offset == kNone)
        throw std::out_of_range("section " + std::to_string(section) + " is not hybrid");
    return offset;
}

PdfBuilder::Layout PdfBuilder::Lay() const
{
    bool forward = false;
    for (const auto& [from, to] : damage_.prevTo) {
        // Called for the range check alone; the exception stops a layout with a link to a section
        // that does not exist.
        SectionIndex(from);
        SectionIndex(to);
        forward = forward || to > from;
    }
    // A /Prev naming a later section needs that section's position, which depends on the
    // digits written before it: lay out again until the positions settle.
    std::vector<std::size_t> known;
    for (int pass = 0; pass < 8; ++pass) {
        Layout layout = LayOnce(known);
        // Equal positions mean that the /Prev values written are the ones this layout really has.
        // If section 0 points to section 1, the first pass writes /Prev 0 and finds section 1 at,
        // say, 900; writing 900 moves it to 902; the third pass writes 902 and finds it there
        // again.
        if (!forward || layout.xrefs == known)
            return layout;
        known = layout.xrefs;
    }
    throw std::logic_error("cross-reference positions do not settle");
}

PdfBuilder::Layout PdfBuilder::LayOnce(const std::vector<std::size_t>& laterXrefs) const
{
    Layout out;
    // The comment line with four bytes above 127 tells tools that the file is binary.
    out.bytes = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";

    int maxNumber = 0;
    for (const Section& s : sections_) {
        for (const Entry& e : s.objects)
            maxNumber = std::max(maxNumber, e.number);
        for (const ObjStm& o : s.objectStreams)
            maxNumber = std::max(maxNumber, o.number);
    }
    // Cross-reference streams take numbers above every object of every section.
    int nextXrefNumber = maxNumber + 1;
    // Declared outside the loop so that it never shrinks: an update that only replaces object 3
    // still states a /Size covering the numbers of the sections before it.
    int size = 0;

    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        const bool last = i + 1 == sections_.size();
        std::map<int, XrefEntry> entries;      // what a classic table (or a plain xref stream) lists
        std::map<int, XrefEntry> compressed;   // type 2 entries
        auto shifted = [this](std::size_t offset) {
            // Clamped at 0, as a minus sign would not fit the unsigned offset fields: offset 15
            // with a shift of -20 is written as 0.
            return std::max(0LL, static_cast<long long>(offset) + damage_.xrefOffsetShift);
        };
        auto place = [&](int number, int generation, const std::string& body) {
            // The size must be read before the text is appended, for it is the object's start. The
            // entry gets the shifted offset, while out.objects keeps the true one.
            entries[number] = {1, shifted(out.bytes.size()), generation};
            out.objects[number] = out.bytes.size();
            out.bytes += ObjectText(number, generation, body);
        };

        std::map<int, std::pair<int, int>> memberOf; // member -> object stream, index
        for (const ObjStm& o : s.objectStreams) {
            if (s.form == XrefForm::Table)
                throw std::invalid_argument("object streams need a cross-reference stream");
            // Built before any object is written, so that the next loop can leave members out of
            // the top level.
            for (std::size_t k = 0; k < o.members.size(); ++k)
                if (!memberOf.emplace(o.members[k], std::pair{o.number, static_cast<int>(k)}).second)
                    throw std::invalid_argument("object " + std::to_string(o.members[k]) + " in two object streams");
        }
        for (const Entry& e : s.objects)
            if (!memberOf.count(e.number))
                place(e.number, e.generation, e.body);
        for (const ObjStm& o : s.objectStreams) {
            std::string header, content;
            for (std::size_t k = 0; k < o.members.size(); ++k) {
                const int member = o.members[k];
                const auto e = std::find_if(s.objects.begin(), s.objects.end(),
                                            [member](const Entry& x) { return x.number == member; });
                // A compressed entry has no field for a generation, which is taken as 0, and a
                // stream cannot be nested in an object stream.
                if (e == s.objects.end() || e->isStream || e->generation != 0)
                    throw std::invalid_argument("object " + std::to_string(member) +
                                                " cannot go into an object stream");
                // The header pairs each number with its offset in content. Member 4 with body
                // "<<>>" followed by member 7 gives "4 0 7 5", since the first body and its
                // newline take 5 bytes. The last space becomes a newline, so /First is 8.
                header += std::to_string(member) + ' ' + std::to_string(content.size()) + ' ';
                content += e->body + '\n';
                compressed[member] = {2, o.number, static_cast<long long>(k)};
                // An earlier section may have placed this object at top level; without the erase
                // ObjectOffset would return that outdated position.
                out.objects.erase(member);
            }
            if (!header.empty())
                header.back() = '\n';
            if (entries.count(o.number))
                throw std::invalid_argument("object stream number " + std::to_string(o.number) + " is taken");
            place(o.number, 0,
                  StreamText("/Type /ObjStm /N " + std::to_string(o.members.size()) + " /First " +
                                 std::to_string(header.size()),
                             header + content, o.compress, 0));
        }

        for (const auto& [number, e] : entries)
            size = std::max(size, number + 1);
        for (const auto& [number, e] : compressed)
            size = std::max(size, number + 1);
        // A table needs no object of its own, so it uses up no number. With 8 as the highest
        // object number, two stream sections get 9 and 10.
        const int xrefNumber = s.form == XrefForm::Table ? 0 : nextXrefNumber++;
        size = std::max(size, xrefNumber + 1);

        // /Prev of this section; a section's own position is known once its xref data starts.
        auto prevEntry = [&](std::size_t ownPosition) -> std::string {
            const auto over = damage_.prevTo.find(static_cast<int>(i));
            if (over == damage_.prevTo.end())
                return i == 0 ? "" : " /Prev " + std::to_string(out.xrefs[i - 1]);
            const auto to = static_cast<std::size_t>(over->second);
            // Earlier sections have a recorded position and the current one passes its own in. A
            // later one is taken from the previous pass, or written as 0 on the first pass, when
            // laterXrefs is empty.
            const std::size_t at = to < i ? out.xrefs[to] : to == i ? ownPosition
                                   : to < laterXrefs.size() ? laterXrefs[to] : 0;
            return " /Prev " + std::to_string(at);
        };
        std::string common = "/Size " + std::to_string(size);
        if (s.root)
            common += " /Root " + std::to_string(s.root) + " 0 R";
        if (s.info)
            common += " /Info " + std::to_string(s.info) + " 0 R";
        if (s.encrypt)
            common += " /Encrypt " + std::to_string(s.encrypt) + " 0 R";
        if (s.id)
            common += " /ID [<" + Hex(s.id->first) + "> <" + Hex(s.id->second) + ">]";
        const std::string extra = s.trailerEntries.empty() ? "" : ' ' + s.trailerEntries;

        // Appends the section's cross-reference stream, which must also list itself; its position
        // is therefore taken before anything is written. listed is a copy, so the caller's map
        // does not gain that entry.
        auto writeXrefStream = [&](std::map<int, XrefEntry> listed, const std::string& dictStart) {
            const std::size_t position = out.bytes.size();
            listed[xrefNumber] = {1, shifted(position), 0};
            const auto [dict, data] = XrefStreamParts(listed);
            out.objects[xrefNumber] = position;
            out.bytes += ObjectText(xrefNumber, 0, StreamText(dictStart + ' ' + dict, data, s.compressXref, 0));
            return position;
        };
        if (i == 0)
            entries[0] = {0, 0, 65535};

        std::size_t xref = 0;
        std::size_t xrefStm = kNone;
        if (s.form == XrefForm::Stream) {
            entries.insert(compressed.begin(), compressed.end());
            xref = out.bytes.size();
            writeXrefStream(entries, "/Type /XRef " + common + prevEntry(xref) + extra);
        } else {
            std::string stmEntry;
            if (s.form == XrefForm::Hybrid) {
                // Written before the table because the trailer has to name its position. It lists
                // the compressed objects and itself, and the table gets an entry for the stream
                // object too, but none for the compressed ones.
                xrefStm = writeXrefStream(compressed, "/Type /XRef /Size " + std::to_string(size));
                entries[xrefNumber] = {1, shifted(xrefStm), 0};
                stmEntry = " /XRefStm " + std::to_string(xrefStm);
            }
            xref = out.bytes.size();
            out.bytes += XrefTable(entries, entryEnd_);
            out.bytes += "trailer\n<< " + common + prevEntry(xref) + stmEntry + extra + " >>\n";
        }
        out.xrefs.push_back(xref);
        out.xrefStms.push_back(xrefStm);
        // Only the last startxref takes the error: a position of 500 with an error of 7 is written
        // as 507.
        const long long startxref = static_cast<long long>(xref) + (last ? damage_.startxrefError : 0);
        out.bytes += "startxref\n" + std::to_string(startxref) + "\n%%EOF\n";
    }
    return out;
}

std::string PagesWithUndecodableMiddle(const std::string& firstContents, const std::string& lastContents)
{
    PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
    for (int page : {3, 5, 7})
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(page + 1) +
                             " 0 R /Resources << /Font << /F1 100 0 R >> >> >>");
    pdf.Stream(4, "", firstContents);
    // compress stays false, so the builder adds no filter of its own and /Length is right;
    // decoding is the one thing that goes wrong.
    pdf.Stream(6, "/Filter /LZWDecode", "Not really compressed, only named so.");
    pdf.Stream(8, "", lastContents);
    // The three pages share this font. The jump from 8 to 100 also gives the table two
    // subsections, "0 9" and "100 1".
    pdf.Object(100, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.Build();
}

} // namespace testsupport
