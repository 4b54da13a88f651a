/*
 * Writes the frame of a PDF file around object bodies that the caller puts on the same stream, and
 * offers number, GUID and document ID helpers. The order of calls is Reserve for a number,
 * WriteObjectBody, the body itself, EndObject, and WriteXRefAndTrailer last. `offsets_` links
 * these steps: it holds -1 for a reserved number and the object's position once it is begun.
 */
#include "engine/reader/jbig2/CosPdfWriter.h"

#include "platform/crypto/Md5.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <random>
#include <stdexcept>

// Offsets count from here, so the PDF need not begin at the start of the stream.
CosPdfWriter::CosPdfWriter(std::ostream& out) : out_(out), start_(static_cast<int64_t>(out.tellp())) {}

void CosPdfWriter::Reserve(int number)
{
    if (!offsets_.emplace(number, -1).second)
        throw std::runtime_error("Internal error");
}

void CosPdfWriter::WriteObjectBody(int number)
{
    auto found = offsets_.find(number);
    // Throws for a number that was not reserved or whose object was already begun.
    if (found == offsets_.end() || found->second >= 0)
        throw std::runtime_error("Internal error");
    // Taken before the header line, because the table must point at the object number.
    found->second = static_cast<int64_t>(out_.tellp()) - start_;
    out_ << number << " 0 obj\n";
}

void CosPdfWriter::EndObject()
{
    out_ << "\nendobj\n";
}

void CosPdfWriter::WriteXRefAndTrailer(int root, int info)
{
    int64_t xref = static_cast<int64_t>(out_.tellp()) - start_;
    // The highest number in use. Entries carry no number of their own, so the reserved numbers
    // must run from 1 without gaps for the lines to match.
    int count = offsets_.empty() ? 0 : offsets_.rbegin()->first;
    out_ << "xref\n0 " << count + 1 << "\n0000000000 65535 f \n";
    char entry[32];
    for (const auto& [number, offset] : offsets_) {
        // Each entry is exactly 20 bytes, as the PDF format requires for direct lookup.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(std::max<int64_t>(offset, 0)));
        out_ << entry;
    }
    uint8_t id[16];
    MakeDocumentId(id);
    std::string hex;
    for (uint8_t byte : id) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    out_ << "trailer\n<<\n/Size " << count + 1 << "\n/Root " << root << " 0 R\n";
    if (info > 0)
        out_ << "/Info " << info << " 0 R\n";
    out_ << "/ID [<" << hex << "><" << hex << ">]\n>>\nstartxref\n" << xref << "\n%%EOF\n";
}

std::string FormatRealNumber(double x)
{
    // The fraction is rounded to four digits: for 1.23456, f is trunc(2346.1) = 2346, giving
    // 1.2346. to_chars ignores the locale, so the separator is always a point.
    double i = std::trunc(x);
    double f = std::trunc((x - i + 0.00005) * 10000);
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, i + f / 10000, std::chars_format::fixed, 4);
    std::string out(text, result.ptr);
    if (out.find('.') != std::string::npos) {
        // Zeros go first and stop at the point, so "100.0000" becomes "100" and keeps its whole
        // digits.
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

Guid NewGuid()
{
    std::random_device random;
    Guid guid;
    for (size_t i = 0; i < guid.size(); i += 4) {
        uint32_t value = random();
        for (size_t k = 0; k < 4; ++k)
            guid[i + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    // The high nibble becomes 4 and, below, the top two bits of byte 8 become 10: 0xE7 turns into
    // 0x47 and 0xA7.
    guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x40);  // version 4
    guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);
    return guid;
}

std::string GuidToText(const Guid& g)
{
    char text[40];
    // 32 digits, 4 hyphens and the terminator take 37 of the 40 bytes.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return text;
}

// Hashes a fresh GUID followed by the UTC time, so repeated calls give different IDs; `id` must
// have room for 16 bytes.
void MakeDocumentId(uint8_t id[16])
{
    Guid guid = NewGuid();
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    const int fields[8] = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_wday, utc.tm_mday,
                           utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis)};
    uint8_t time[16];
    for (int i = 0; i < 8; ++i) {
        // Low byte first: the year 2025 (0x07E9) is stored as E9 07.
        time[2 * i] = static_cast<uint8_t>(fields[i]);
        time[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
    }
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, guid.data(), guid.size());
    MD5Update(&context, time, sizeof time);
    MD5Final(id, &context);
}
