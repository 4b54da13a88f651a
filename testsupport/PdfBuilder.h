#pragma once
// Writes small PDF files for tests: objects go in by number, the builder lays them out and
// writes the cross-reference data (classic table, cross-reference stream or both), object
// streams, incremental updates, and on request the damage a reader must survive.
//
// Every position this class takes or gives counts from "%PDF-", like the offsets written
// into the file; a prefix set with Prefix() comes before that point, so the index into the
// string Build() returns is position + prefix size.
//
// Build() and the offset queries throw std::invalid_argument when the objects do not fit
// together (an object stream member that is missing, a stream or not of generation 0, an
// object stream in a section written with a classic table only) and std::out_of_range for an
// object or section that does not exist. Adding an object number twice to one section throws
// std::invalid_argument at once. The builder is cheap to copy: build a good file, copy it,
// damage the copy.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct PdfStreamOptions {
    bool compress = false;     // Flate-encode the data and add /Filter /FlateDecode
    int generation = 0;
    long long lengthError = 0; // added to the /Length written (a wrong /Length)
};

// Damage applied to the finished file. Sections are numbered from 0 (the original file).
struct PdfDamage {
    long long xrefOffsetShift = 0; // added to every offset entry of every section
    long long startxrefError = 0;  // added to the value after the last "startxref"
    std::map<int, int> prevTo{};   // section -> section whose xref its /Prev names
    std::size_t trailingZeros = 0; // NUL bytes after the last %%EOF
    std::optional<std::size_t> cutAt{}; // keep only the bytes before this position
    std::size_t dropLast = 0;      // then remove this many bytes from the end
};

class PdfBuilder {
public:
    // How a section writes its cross-reference data. Hybrid: a classic table whose trailer's
    // /XRefStm names a cross-reference stream holding the entries of compressed objects.
    enum class XrefForm { Table, Stream, Hybrid };

    using StreamOptions = PdfStreamOptions;
    using Damage = PdfDamage;

    // Objects of the current section (the original file, or the latest Update()).
    // `body` is the text between "n g obj" and "endobj"; it may itself be a raw stream.
    PdfBuilder& Object(int number, std::string body, int generation = 0);
    // `dictEntries` without the brackets and without /Length, e.g. "/Type /XObject".
    PdfBuilder& Stream(int number, std::string dictEntries, std::string data, StreamOptions options = {});
    // Objects `members` (added to this section with Object(), before or after this call) are
    // written inside object stream `number` in the given order instead of at top level.
    PdfBuilder& ObjectStream(int number, std::vector<int> members, bool compress = true);

    // Catalog 1, page tree 2, and for each content text a page 3 + 2i (US Letter) whose
    // contents stream is 4 + 2i.
    PdfBuilder& MinimalDocument(const std::vector<std::string>& pageContents, bool compress = false);

    // The current section's cross-reference form; a new section starts with the previous one's.
    // Cross-reference streams take the numbers after the highest object number of all sections.
    PdfBuilder& Xref(XrefForm form, bool compressStream = false);
    // Raw entries added to the current section's trailer dictionary, e.g. "/Custom true".
    PdfBuilder& TrailerEntries(std::string entries);
    // Starts an incremental update: objects added from now on go into a new section.
    PdfBuilder& Update();

    // Written into the trailer of the current section and of those that follow. Root defaults
    // to 1; 0 leaves an entry out.
    PdfBuilder& Root(int number);
    PdfBuilder& Info(int number);
    PdfBuilder& Encrypt(int number);
    // The two ID strings as raw bytes; they are written in hex.
    PdfBuilder& Id(std::string first, std::string second);

    PdfBuilder& Version(std::string version); // "1.7" unless set
    PdfBuilder& Prefix(std::string bytes);    // before "%PDF-"
    // Bytes ending each classic table entry: "\r\n" (default) or " \n" give 20-byte entries;
    // one byte gives the 19-byte entries some writers produce.
    PdfBuilder& TableEntryEnd(std::string end);
    PdfBuilder& SetDamage(Damage damage);

    std::string Build() const;

    // Where the latest top-level definition of `number` starts ("n g obj"); out_of_range when
    // the latest definition is inside an object stream.
    std::size_t ObjectOffset(int number) const;
    // Where a section's cross-reference data starts: "xref" of a table, or the
    // cross-reference stream object. Section -1 is the last one.
    std::size_t XrefOffset(int section = -1) const;
    // The cross-reference stream named by a hybrid section's /XRefStm.
    std::size_t XrefStmOffset(int section = -1) const;
    int SectionCount() const { return static_cast<int>(sections_.size()); }

    static std::string Deflate(std::string_view data);

private:
    struct Entry {
        int number;
        int generation;
        std::string body; // the text between "obj" and "endobj"
        bool isStream;
    };
    struct ObjStm {
        int number;
        std::vector<int> members;
        bool compress;
    };
    struct Section {
        std::vector<Entry> objects;
        std::vector<ObjStm> objectStreams;
        XrefForm form = XrefForm::Table;
        bool compressXref = false;
        std::string trailerEntries;
        int root = 1;
        int info = 0;
        int encrypt = 0;
        std::optional<std::pair<std::string, std::string>> id;
    };
    struct Layout {
        std::string bytes; // from "%PDF-" on; cut, zeros and prefix are added by Build()
        std::map<int, std::size_t> objects;
        std::vector<std::size_t> xrefs;
        std::vector<std::size_t> xrefStms;
    };

    Layout Lay() const;
    Layout LayOnce(const std::vector<std::size_t>& laterXrefs) const;
    std::size_t SectionIndex(int section) const;

    std::vector<Section> sections_{1};
    std::string version_ = "1.7";
    std::string prefix_;
    std::string entryEnd_ = "\r\n";
    Damage damage_;
};

// Three pages whose middle one's content claims LZW but holds plain bytes, so that it does not
// decode; the outer pages draw their contents (text shown in Helvetica when they hold "Tj").
std::string PagesWithUndecodableMiddle(const std::string& firstContents, const std::string& lastContents);

} // namespace testsupport
