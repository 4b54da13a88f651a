#pragma once
// A stream: its dictionary, and a data buffer that holds the encoded bytes until the first
// Decode replaces them in place by the decrypted and decoded bytes. A failed decode marks the
// stream, and every later Decode throws "load stream failed".
// Decode throws UnknownFilter, UnknownPredictor, the decoders' and the security handler's
// exceptions, and std::runtime_error.
#include "engine/reader/CosDict.h"

#include <span>
#include <string>
#include <vector>

// Offset of the first data byte after the "stream" keyword found at or after `from`; -1 without it.
int CosStreamDataStart(const char* text, int length, int from);
// Bytes of stream data at `data` (`room` bytes up to the object's end): the declared Length
// (negative: none) when "endstream" follows it, else up to the "endstream" found, else the
// Length cut to `room` (none: 0).
int CosStreamDataLength(const char* data, int room, int declared);

class CosStream : public CosObj {
public:
    class UnknownFilter : public CosMessageException<CosException> {
    public:
        explicit UnknownFilter(const std::string& name)
            : CosMessageException("Unknown filter " + name), name_(name) {}
        const std::string& Name() const { return name_; }

    private:
        std::string name_;
    };
    class UnknownPredictor : public CosMessageException<CosException> {
    public:
        explicit UnknownPredictor(int predictor)
            : CosMessageException("Unknown Predictor " + std::to_string(predictor)) {}
    };

    // `source.length` is the dictionary's extent; the text goes on with "stream" and the data.
    // `available` bounds how far past the dictionary the data may be read.
    CosStream(const CosObjSource& source, int available);
    void Write(std::ostream& out, CosModifier* modifier) const override;

    CosObjOwner GetDict() const;
    const CosDict& Dict() const { return *dict_; }

    // Decrypts (when `decrypt`) and runs the filter chain once.
    void Decode(bool decrypt);
    const char* GetDecodedData();
    int GetDecodedSize();
    // At least the first `bytes` bytes of the decoded data, decoded apart from the stream (which
    // stays as it was), for a look at the start of a large picture: whole rows of a lone JPEG
    // or Flate filter (its predictor undone). Fewer when the data ends first; empty when the
    // stream is decoded already, encrypted, a progressive JPEG, or has another filter chain.
    // Throws what decoding throws.
    std::vector<char> DecodeStart(int64_t bytes);

    std::vector<char>& Data()
    {
        TakeRaw();
        return data_;
    }
    const std::vector<char>& Data() const
    {
        TakeRaw();
        return data_;
    }
    int GetDeclaredLength() const { return declaredLength_; }
    // JBIG2 images are decoded outside the filter chain; their outcome is recorded here.
    void TakeDecodedData(std::vector<char> data)
    {
        raw_ = {};
        data_.swap(data);
        decoded_ = true;
    }
    void MarkFailed()
    {
        raw_ = {};
        data_.clear();
        decoded_ = failed_ = true;
    }
    bool IsDecoded() const { return decoded_; }
    bool HasFailed() const { return failed_; }

    int imageWidth = 0;
    int imageHeight = 0;
    std::string colorText;
    // Bytes the decoded data is expected to hold (an image's samples); -1 when not known. The
    // last filter step makes its output in a buffer of that size.
    int64_t expectedDecodedSize = -1;

    // Filter steps; each replaces the data buffer with its output. `parms` may be null.
    void DecodeFlate(const CosDict* parms);
    void DecodeASCII85();
    void DecodeLZW(const CosDict* parms);
    void DecodeDCT();
    void DecodeCCITTFax(const CosDict* parms);
    void DecodeRunLength();
    void DecodeJPX();
    void DecodeASCIIHex();

    // Undoes the PNG or TIFF predictor that `parms` names (Flate and LZW).
    void UndoPredictor(const CosDict* parms);

private:
    void RunFilter(const char* name, const CosDict* parms);
    // Copies the data out of the document's input when it is still only looked at there.
    void TakeRaw() const;
    void LetGoOfInput(std::span<const char> bytes) const;
    // The undecoded data, wherever it is.
    std::span<const char> Undecoded() const { return raw_.empty() ? std::span<const char>(data_) : raw_; }

    std::unique_ptr<CosDict> dict_;
    int dictLength_;
    // An image is often never decoded, or only its start: its data stays in the document's
    // input, which lives as long as the document, until something needs its own copy.
    mutable std::span<const char> raw_;
    mutable std::vector<char> data_;
    int declaredLength_ = 0;
    bool decoded_ = false;
    bool failed_ = false;
    bool lastStep_ = false;  // the filter step running is the chain's last
};
