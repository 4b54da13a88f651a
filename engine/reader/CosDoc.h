#pragma once
// The PDF file reader. The constructor loads everything it needs (header, every cross-reference
// section and stream, trailer, security handler, object streams) or throws; afterwards any
// indirect object is produced by number, read again from the input at every call. It never
// repairs a damaged file. Throws CosDoc::InvalidPDFFile, CosDoc::UnableToOpenFile,
// CosObj::InvalidCosObject, the security handler's exceptions and stream decoding failures.
// Every object built from a document must be destroyed before it.
#include "engine/reader/CosInput.h"
#include "engine/reader/CosObj.h"
#include "engine/reader/security/DecryptorHolder.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CosDict;
class CosStream;

// Input of the memory constructor: with a path the file is read and the block ignored.
struct CosMemorySource {
    const char16_t* path = nullptr;
    const char* data = nullptr;
    int size = 0;
};

class CosDoc {
public:
    class Exception : public CosException {};
    class InvalidPDFFile : public Exception {
    public:
        const char* what() const noexcept override { return "Invalid PDF File"; }
    };
    class UnableToOpenFile : public CosMessageException<Exception> {
    public:
        explicit UnableToOpenFile(const std::string& what) : CosMessageException("Unable to open file " + what) {}
    };

    // `password`: the candidate list of the security handler (see DecryptorHolder).
    CosDoc(const char16_t* path, const char* password);
    CosDoc(const CosMemorySource& source, const char* password);
    ~CosDoc();
    CosDoc(const CosDoc&) = delete;
    CosDoc& operator=(const CosDoc&) = delete;

    // Never empty: a missing, free or out-of-range number gives a CosNull carrying it.
    CosObjOwner GetObject(int number);
    CosObjOwner GetRoot();
    CosObjOwner GetInfo();     // empty when absent or unreadable
    CosObjOwner GetEncrypt();  // empty when absent

    // An object found at the start of `text` inside an object stream.
    // `extent`: what ScanObjectExtent gave for the object's text.
    CosObjOwner ParseObject(const char* text, int extent, int number, int streamNumber, int streamPosition);

    const DecryptorHolder& Decryptor() const { return decryptor_; }
    int GetHeaderOffset() const { return headerOffset_; }
    const std::string& GetFileId(int index) const { return fileIds_[index & 1]; }
    int GetMajorVersion() const { return majorVersion_; }
    int GetMinorVersion() const { return minorVersion_; }
    // 0 classic, 1 hybrid, 2 cross-reference stream.
    int GetXRefKind() const { return xrefKind_; }
    int GetTableSize() const { return static_cast<int>(table_.size()); }
    int GetRootNumber() const { return rootNumber_; }
    // The trailer names an Encrypt object (a direct dictionary does not count).
    bool HasEncryptEntry() const { return encryptNumber_ != 0; }

    // Bytes of the input from the header on; positions count from "%PDF-".
    const char* Bytes() const { return base_; }
    int Size() const { return size_; }
    void LetGo(std::span<const char> bytes) const { input_.LetGo(bytes.data(), bytes.size()); }

private:
    struct XRefEntry {
        int64_t position = -2;      // of the object, or of its object stream
        int number = -2;            // == the entry's index once defined
        int generation = -2;
        int streamNumber = -2;      // -2: stored directly in the file
        int indexInStream = -2;
        int positionInStream = -2;
        bool inUse = true;
    };
    struct ObjectStream {
        std::vector<std::pair<int, int>> pairs;  // object number, position in the area
        std::string area;
        int number = 0;
        // Extents measured so far, by position in the area: objects are read again and again.
        std::unordered_map<int, int> extents;
    };

    void Load();
    void ReadHeader();
    int64_t FindStartXRef() const;
    bool ReadLinearization(int64_t* t) const;
    int64_t ReadClassicHeaders(int64_t position, int* largestEnd) const;
    std::unique_ptr<CosDict> ReadTrailer(int64_t position) const;
    int64_t ReadXRefSection(int64_t position, int* entriesRead, int* lastCount);
    bool ReadXRefEntry(int64_t* position, int64_t number);
    // Answers the position of a classic table that the chain's last Prev names, else -1.
    int64_t ReadXRefStreamChain(int64_t position, bool first, std::unique_ptr<CosDict>* trailer);
    void ReadClassicChain(int64_t prev, int64_t xrefStm);
    void PlaceCompressedEntries();
    void TakeTrailerIds(const CosDict& dict);
    void TakeTrailerNumbers(const CosDict& trailer, bool onlyUnset);
    void InitDecryptor(const CosDict& trailer);
    void LoadObjectStream(XRefEntry& entry);
    void GrowTable(int64_t size);
    // The entry a section stores for `number`: in the table, grown to hold it, or beyond the
    // table's bounds among the few far numbers a file may name; null past every bound.
    XRefEntry* EntryToStore(int64_t number);
    const XRefEntry* FindEntry(int64_t number) const;
    bool IsObjectHeaderAhead(int64_t position) const;
    // Where "n g obj" begins at `position`, past white space and comments; -1 when it is not there.
    int64_t ObjectHeaderStart(int64_t position) const;
    int64_t FindKeywordForward(int64_t position, const char* keyword) const;
    int64_t SkipWhitespace(int64_t position) const;
    CosObjOwner ReadIndirectObject(int64_t position, int number);
    std::unique_ptr<CosStream> ReadIndirectStream(int64_t position, int number);

    CosInput input_;
    const char* base_ = nullptr;  // input from the header on
    int size_ = 0;
    int headerOffset_ = 0;
    std::vector<XRefEntry> table_;
    // Entries of numbers far beyond what the input could fill densely (an object numbered in
    // the billions), by number.
    std::map<int, XRefEntry> farEntries_;
    std::map<int64_t, ObjectStream> objectStreams_;
    int rootNumber_ = 0;
    int infoNumber_ = 0;
    int encryptNumber_ = 0;
    std::string candidates_;
    DecryptorHolder decryptor_;
    std::string fileIds_[2];
    int majorVersion_ = 0;
    int minorVersion_ = 0;
    int xrefKind_ = 0;
    int64_t xrefPosition_ = 0;
    std::set<int64_t> visitedSections_;  // cross-reference data read so far, against loops
    int resolveDepth_ = 0;
    friend class ResolveGuard;
};
