#include "platform/text/CodePages.h"

#include "platform/text/TextCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr std::array<int, 15> kCodePages = {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                                            1258, 874,  932,  936,  949,  950,  1361};

// The C library's wchar_t is UTF-32 in the machine's byte order, so code points go to and
// from iconv as whole units and one that fails can be stepped over.
constexpr const char* kWide = "WCHAR_T";
static_assert(sizeof(wchar_t) == 4, "iconv's WCHAR_T must hold a whole code point");

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

// An iconv_t carries shift state and is not safe to share, so each use holds the lock.
struct Converters {
    std::mutex lock;
    bool opened = false;
    iconv_t encode = kClosed; // code points to the code page
    iconv_t decode = kClosed; // the code page to code points
};

using ConverterTable = std::array<Converters, kCodePages.size()>;

// Never destroyed: a conversion from another static's destructor must still work. Only
// CloseCodePages frees it, and the next conversion makes it again.
std::atomic<ConverterTable*> gTable{nullptr};

Converters* ConvertersFor(int codePage)
{
    ConverterTable* table = gTable.load(std::memory_order_acquire);
    if (!table) {
        auto* made = new ConverterTable();
        if (gTable.compare_exchange_strong(table, made, std::memory_order_acq_rel))
            table = made;
        else
            delete made;
    }
    for (size_t i = 0; i < kCodePages.size(); ++i)
        if (kCodePages[i] == codePage)
            return &(*table)[i];
    return nullptr;
}

// Opens the pair on first use; the caller holds the lock.
void Open(Converters& c, int codePage)
{
    if (c.opened)
        return;
    c.opened = true;
    const std::string name = "CP" + std::to_string(codePage);
    c.encode = iconv_open(name.c_str(), kWide);
    c.decode = iconv_open(kWide, name.c_str());
}

std::u32string CodePoints(std::u16string_view text, bool& invalid)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += NextCodePoint(text, i, invalid);
    return out;
}

// Runs cd over input, replacing each unit that fails with `fallback`; a unit is one code
// point when encoding and one byte when decoding. Ends with the flush that the converters
// which compose characters (1255, 1258) need to give up the last one they hold back.
void Run(iconv_t cd, const char* input, size_t size, size_t unit, std::string_view fallback, std::string& out,
         bool& usedDefault)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(size * 4 + 64);
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    bool flushing = false;
    for (;;) {
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        const size_t done = flushing ? iconv(cd, nullptr, nullptr, &to, &toLeft) : iconv(cd, &in, &inLeft, &to, &toLeft);
        const int error = done == static_cast<size_t>(-1) ? errno : 0;
        out.append(buffer.data(), to);
        if (error == E2BIG)
            continue;
        if (flushing)
            break;
        if ((error == EILSEQ || error == EINVAL) && inLeft > 0) {
            // A unit the code page lacks, or a double-byte character cut off at the end.
            usedDefault = true;
            out += fallback;
            const size_t skip = error == EINVAL ? inLeft : std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
            continue;
        }
        if (error != 0) {
            usedDefault = true;
            out += fallback;
            break;
        }
        flushing = true;
    }
}

// The converters of a code page under their lock, opened on first use; null when the code
// page is not supported or iconv lacks it.
struct Held {
    std::unique_lock<std::mutex> hold;
    Converters* converters = nullptr;
};

Held Acquire(int codePage)
{
    Held held;
    Converters* c = ConvertersFor(codePage);
    if (!c)
        return held;
    held.hold = std::unique_lock<std::mutex>(c->lock);
    Open(*c, codePage);
    held.converters = c;
    return held;
}

std::string Encode(int codePage, std::u32string_view points, bool& usedDefault)
{
    Held held = Acquire(codePage);
    if (!held.converters || held.converters->encode == kClosed) {
        usedDefault = usedDefault || !points.empty();
        return std::string(points.size(), '?');
    }
    std::string out;
    Run(held.converters->encode, reinterpret_cast<const char*>(points.data()), points.size() * sizeof(char32_t),
        sizeof(char32_t), "?", out, usedDefault);
    return out;
}

std::u32string Decode(int codePage, std::string_view bytes, bool& usedDefault)
{
    Held held = Acquire(codePage);
    if (!held.converters || held.converters->decode == kClosed) {
        usedDefault = usedDefault || !bytes.empty();
        return std::u32string(bytes.size(), U'\uFFFD');
    }
    const char32_t replacement = 0xFFFD;
    std::string wide;
    Run(held.converters->decode, bytes.data(), bytes.size(), 1,
        std::string_view(reinterpret_cast<const char*>(&replacement), sizeof(replacement)), wide, usedDefault);
    std::u32string out(wide.size() / sizeof(char32_t), U'\0');
    std::memcpy(out.data(), wide.data(), out.size() * sizeof(char32_t));
    return out;
}

std::u16string ToUtf16(std::u32string_view points)
{
    std::u16string out;
    out.reserve(points.size());
    for (char32_t c : points) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
        }
    }
    return out;
}

void Report(bool* usedDefault, bool used)
{
    if (usedDefault)
        *usedDefault = used;
}

} // namespace

void CloseCodePages() noexcept
{
    ConverterTable* table = gTable.exchange(nullptr, std::memory_order_acq_rel);
    if (!table)
        return;
    for (Converters& c : *table) {
        if (c.encode != kClosed)
            iconv_close(c.encode);
        if (c.decode != kClosed)
            iconv_close(c.decode);
    }
    delete table;
}

bool IsSupportedCodePage(int codePage)
{
    return ConvertersFor(codePage) != nullptr;
}

std::string Utf16ToCodePage(int codePage, std::u16string_view text, bool* usedDefault)
{
    bool used = false;
    const std::u32string points = CodePoints(text, used);
    std::string out = Encode(codePage, points, used);
    Report(usedDefault, used);
    return out;
}

std::string Utf8ToCodePage(int codePage, std::string_view text, bool* usedDefault)
{
    // Invalid UTF-8 arrives here as U+FFFD, which no code page holds, so it takes "?".
    return Utf16ToCodePage(codePage, Utf8ToUtf16(text), usedDefault);
}

std::u16string CodePageToUtf16(int codePage, std::string_view bytes, bool* usedDefault)
{
    bool used = false;
    std::u16string out = ToUtf16(Decode(codePage, bytes, used));
    Report(usedDefault, used);
    return out;
}

std::string CodePageToUtf8(int codePage, std::string_view bytes, bool* usedDefault)
{
    return Utf16ToUtf8(CodePageToUtf16(codePage, bytes, usedDefault));
}

} // namespace platform
