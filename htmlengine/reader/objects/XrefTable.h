#pragma once
// Where each object of the document lives. Filled from the chain of sections that starts at
// the last startxref: classic tables and cross-reference streams in any mix, each followed
// by the hybrid /XRefStm it names and then by its /Prev, newest section first, the first
// definition read winning. When that chain cannot be read, or an entry's offset turns out
// not to hold its object (the fetch calls FallBackToScan), the entries come from a scan of
// the whole file for object headers plus the compressed entries of the cross-reference
// streams; the newest definition then wins: the later object header in the file, or an
// object-stream entry whose cross-reference stream stands later in the file.
//
// Every section and stream is read once: a /Prev or /XRefStm chain that comes back ends.
// Throws C_PDF_Exception 1 when the first section's position lies beyond the end of the file.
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
    // The cross-reference stream object at `position`; its /Prev is followed when `chain`.
    // False when no cross-reference stream stands there.
    bool ReadXrefStream(int32_t position, bool chain = false);
    void RebuildByScanning();
    // Replaces the entries read from the chain by a scan (once per table); the
    // cross-reference streams met so far and every trailer of the file add what they hold.
    // False when it had run before or the chain is still being read.
    bool FallBackToScan();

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
    // One section of the chain, classic or stream; false when neither stands at `position`.
    bool ReadChainSection(int32_t position);
    // Root, Encrypt and ID of an older cross-reference stream where the head has none.
    void TakeTrailerValues(const CPdfObject& stream);
    void AddStreamEntries(const CPdfObject& stream, const std::vector<uint8_t>& data, int32_t position);
    void ReadAllTrailers();
    // Classic sections: the first read wins; after a scan they only fill gaps.
    int64_t NextClassicRank() { return (rebuilt ? -1 : kClassicRank) - classicOrder_++; }

    static constexpr int64_t kClassicRank = int64_t(1) << 40;
    CStreamDecoding* decoding_;
    const CConversionContext& conversion_;
    std::unordered_map<uint64_t, Ranked> entries_;
    std::set<int32_t> sectionsRead_;
    std::set<int32_t> streamsRead_;
    std::vector<int32_t> chainStreams_;
    bool chainMode_ = false;
    bool readingChain_ = false;
    bool chainBroken_ = false;
    int64_t classicOrder_ = 0;
    bool streamAtStart_ = false;
};

} // namespace glean
