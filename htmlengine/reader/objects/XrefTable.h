#pragma once
// Where each object of the document lives. Filled from the classic tables at the trailer's
// position and the older ones their /Prev names (newest section first, first definition
// read wins), from a hybrid section's /XRefStm stream right after its own table, or, when
// the position does not hold "xref", from a scan of the whole file for object headers plus
// the compressed entries of the cross-reference streams. After a scan the newest definition
// wins: the later object header in the file, or an object-stream entry whose
// cross-reference stream stands later in the file.
//
// Every section and stream is read once: a /Prev or /XRefStm chain that comes back ends.
// Throws C_PDF_Exception 1 when a section's position lies beyond the end of the file.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/objects/PdfTrailer.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace glean {

class CStreamDecoding;

struct CXrefEntry {
    int32_t number = 0;
    int32_t generation = 0;
    int32_t objectStream = 0; // 0: the object stands in the file itself
    int32_t position = 0;     // file offset of "n g obj", or the index inside the object stream
};

class CXrefTable {
public:
    enum class Form { Classic, Stream, Rebuilt };

    // Reads the sections; `decoding` decodes cross-reference streams.
    CXrefTable(CPdfTrailer* head, CStreamDecoding* decoding, const CConversionContext& conversion);

    void ReadSection(int32_t position);
    void ReadTrailer(bool noPrev);
    // The cross-reference stream object at `position`, after the one its /Prev names.
    void ReadXrefStream(int32_t position);
    void RebuildByScanning();

    const CXrefEntry* Find(int32_t number, int32_t generation) const;
    std::size_t EntryCount() const { return entries_.size(); }
    // Every entry, ordered by object number.
    std::vector<CXrefEntry> Entries() const;
    Form form() const;

    CPdfTrailer* head;
    CPdfLexer* lexer;
    std::vector<std::unique_ptr<CPdfObject>> trailers;
    bool rebuilt = false;
    bool encrypted = false;

private:
    struct Ranked {
        CXrefEntry entry;
        int64_t rank;
    };
    void Add(const CXrefEntry& entry, int64_t rank);
    // Classic sections: the first read wins; after a scan they only fill gaps.
    int64_t NextClassicRank() { return (rebuilt ? -1 : kClassicRank) - classicOrder_++; }

    static constexpr int64_t kClassicRank = int64_t(1) << 40;
    CStreamDecoding* decoding_;
    const CConversionContext& conversion_;
    std::unordered_map<uint64_t, Ranked> entries_;
    std::set<int32_t> sectionsRead_;
    std::set<int32_t> streamsRead_;
    int64_t classicOrder_ = 0;
    bool streamAtStart_ = false;
};

} // namespace glean
