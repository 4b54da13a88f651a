/*
 * Builds a ZIP container in memory. Adding an entry checksums it and, if asked, compresses it at
 * once, so finishing only lays out bytes: a local header, name and data per entry, then the
 * central directory, then the end record. The directory finds each entry by the offset noted while
 * the first part was written. Finishing leaves the stored entries unchanged, so it can be
 * repeated.
 */
#include "htmlengine/writers/sheet/ZipArchive.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace glean {

namespace {

// 1 January 1980, 00:00, in DOS form.
constexpr uint16_t kDosTime = 0;
// Years since 1980 from bit 9, month from bit 5, day in the low bits, giving 33. Month and day
// count from 1, so a plain zero would be no valid date.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// Low byte first whatever the host's byte order; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> RawDeflate(const std::string& data)
{
    z_stream z{};
    // Negative window bits give a raw deflate stream. ZIP readers expect no zlib header or trailer
    // around the data.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The bound depends on the stream's settings, so it follows the init. With that much room, one
    // Z_FINISH call can complete.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // The stream is released before the result is tested, so the throw below leaks nothing.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::bad_alloc();
    return out;
}

} // namespace

void CZipArchive::Add(const std::string& name, const std::string& data, bool deflate)
{
    Entry entry;
    entry.name = name;
    entry.size = static_cast<uint32_t>(data.size());
    // Checksum and size describe the uncompressed bytes even for a deflated entry; the packed size
    // is taken from the data in Finish.
    entry.crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    if (deflate) {
        entry.method = 8;
        entry.data = RawDeflate(data);
    } else {
        entry.data.assign(data.begin(), data.end());
    }
    entries_.push_back(std::move(entry));
}

std::vector<uint8_t> CZipArchive::Finish() const
{
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const Entry& e : entries_) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Put32(out, 0x04034B50);
        // Version needed to extract: 2.0 for deflate, 1.0 for stored.
        Put16(out, e.method == 8 ? 20 : 10);
        Put16(out, 0);
        Put16(out, e.method);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, e.crc);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, e.size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    const auto directory = static_cast<uint32_t>(out.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        Put32(out, 0x02014B50);
        Put16(out, 20);
        Put16(out, e.method == 8 ? 20 : 10);
        Put16(out, 0);
        Put16(out, e.method);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, e.crc);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, e.size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, offsets[i]);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // Taken before the end record is appended, which must not count as part of the directory.
    const auto directorySize = static_cast<uint32_t>(out.size()) - directory;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk, then in total; equal because the archive is one piece.
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put32(out, directorySize);
    Put32(out, directory);
    Put16(out, 0);
    return out;
}

} // namespace glean
