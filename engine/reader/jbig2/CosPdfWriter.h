#pragma once
// Frames objects into a new PDF file: object numbers are reserved first, each object's header
// offset is recorded when it is written, and the cross-reference table and trailer list them
// all. Reserving a number twice, or writing one that is not reserved or already written,
// throws std::runtime_error "Internal error". Offsets count from the stream position at
// construction, where the caller writes "%PDF-".
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

class CosPdfWriter {
public:
    explicit CosPdfWriter(std::ostream& out);

    std::ostream& Out() { return out_; }
    void Reserve(int number);
    // Records the offset and writes "n 0 obj" and a line feed.
    void WriteObjectBody(int number);
    // Ends the object begun by WriteObjectBody.
    void EndObject();
    // Every object in ascending number, then the trailer; `info` 0 leaves /Info out.
    void WriteXRefAndTrailer(int root, int info);

private:
    std::ostream& out_;
    int64_t start_;
    std::map<int, int64_t> offsets_;  // -1 until written
};

// i + the first four decimals, without trailing zeros or point: 612 gives "612", 0.5 "0.5".
std::string FormatRealNumber(double x);

using Guid = std::array<uint8_t, 16>;
Guid NewGuid();
// "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" of the GUID's fields.
std::string GuidToText(const Guid& guid);
// MD5 of a new GUID followed by the current time as eight 16-bit values.
void MakeDocumentId(uint8_t id[16]);
