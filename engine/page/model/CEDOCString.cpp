/*
 * Holds text as counted 16-bit units with a closing zero, and compares, trims, searches, cuts,
 * joins and converts it. New content goes through Assign and additions through Append, and both
 * swap the buffer by TakeBuffer only when the one at hand is too small. GetNarrow and GetHex keep
 * their results for the next call, so the methods that change the text drop them with
 * DiscardCaches; a new one that did not would leave both returning old text.
 */
#include "engine/page/model/CEDOCString.h"

#include "engine/page/model/WideText.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each byte becomes the unit of the same value, with no decoding. The cast through unsigned char
// stops sign extension: byte 0xE9 gives 0x00E9, not 0xFFE9. Null gives an empty string.
std::u16string Widened(const char* text)
{
    std::u16string out;
    if (text)
        for (; *text; ++text)
            out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

int Ordinal(const char16_t* a, int na, const char16_t* b, int nb)
{
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    // With all shared units equal, the shorter text sorts first: "ab" against "abc" gives -1.
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Only A to Z change; accented and other letters stay as they are, so CompareNoCase tells their
// cases apart.
char16_t AsciiLower(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
}

char16_t AsciiUpper(char16_t u)
{
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u;
}

// One code unit through the system converter into a Windows code page. An empty result
// means the code page is unknown here.
std::string ConvertUnit(iconv_t cd, char16_t unit, char defaultChar)
{
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Low byte first whatever the machine's own order, to match the UTF-16LE that ToMultiByte
    // opens the converter with.
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[10];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 2, outLeft = sizeof out;
    // Returns the converter to its initial state, so that nothing from the previous unit affects
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A unit the code page cannot express becomes the default character. The halves of a surrogate
    // pair arrive one at a time and each fails here, so a pair yields two default characters.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return std::string(1, defaultChar ? defaultChar : '?');
    return std::string(out, outPtr);
}

} // namespace

CEDOCString::CEDOCString()
{
    Assign(u"", 0);
}

CEDOCString::CEDOCString(const char* text)
{
    std::u16string w = Widened(text);
    Assign(w.c_str(), static_cast<int>(w.size()));
}

CEDOCString::CEDOCString(char16_t unit, int count)
{
    std::u16string w;
    // A zero unit would end the text at once, so it gives an empty string, as does a count of zero
    // or less.
    if (unit != 0 && count > 0)
        w.assign(static_cast<size_t>(count), unit);
    Assign(w.c_str(), static_cast<int>(w.size()));
}

CEDOCString::CEDOCString(const char16_t* text, int count)
{
    // `count` is only an upper limit: the text also ends at its first zero, and a negative count
    // gives an empty string.
    int n = text ? TextLength(text) : 0;
    if (count < n)
        n = count < 0 ? 0 : count;
    Assign(text ? text : u"", n);
}

// The first `measured` units must already be known to hold no zero; counting goes on from there
// instead of starting over.
void CEDOCString::AssignLonger(const char16_t* text, int measured)
{
    Assign(text, measured + TextLength(text + measured));
}

CEDOCString::CEDOCString(const CEDOCString& other)
{
    Assign(other.buffer_, other.length_);
}

void CEDOCString::Assign(const char16_t* text, int length)
{
    // Capacity includes the closing zero, so 7 units need 8. A larger buffer is filled before
    // TakeBuffer frees the old one, and the other branch uses memmove, because the text may lie in
    // this string's own buffer.
    if (capacity_ < length + 1) {
        auto* fresh = new char16_t[static_cast<size_t>(length) + 1];
        std::memcpy(fresh, text, sizeof(char16_t) * static_cast<size_t>(length));
        TakeBuffer(fresh, length + 1);
    } else {
        std::memmove(buffer_, text, sizeof(char16_t) * static_cast<size_t>(length));
    }
    length_ = length;
    buffer_[length] = 0;
    DiscardCaches();
}

void CEDOCString::TakeBuffer(char16_t* fresh, int capacity)
{
    // local_ is storage inside the object and must not reach delete[]. The old contents are lost
    // here, so callers copy what they need first.
    if (buffer_ != local_)
        delete[] buffer_;
    buffer_ = fresh;
    capacity_ = capacity;
}

CEDOCString& CEDOCString::operator=(const CEDOCString& other)
{
    if (this != &other)
        Assign(other.buffer_, other.length_);
    return *this;
}

CEDOCString& CEDOCString::operator=(const char* text)
{
    std::u16string w = Widened(text);
    Assign(w.c_str(), static_cast<int>(w.size()));
    return *this;
}

CEDOCString& CEDOCString::operator=(const char16_t* text)
{
    // The text may point into this string's own buffer.
    std::u16string copy = text ? std::u16string(text) : std::u16string();
    Assign(copy.c_str(), static_cast<int>(copy.size()));
    return *this;
}

void CEDOCString::Empty()
{
    // The buffer is kept, so refilling the string up to its old size allocates nothing.
    length_ = 0;
    buffer_[0] = 0;
    DiscardCaches();
}

void CEDOCString::SetAt(int index, char16_t unit)
{
    // An index equal to the length is refused too, which protects the closing zero.
    if (index < 0 || index >= length_)
        return;
    buffer_[index] = unit;
    // Writing a zero cuts the text there, so that the length agrees with where a reader of the
    // buffer would stop.
    if (unit == 0)
        length_ = index;
    DiscardCaches();
}

int CEDOCString::Compare(const char16_t* text) const
{
    const char16_t* t = text ? text : u"";
    return Ordinal(buffer_, length_, t, TextLength(t));
}

int CEDOCString::Compare(const char* text) const
{
    std::u16string w = Widened(text);
    return Ordinal(buffer_, length_, w.c_str(), static_cast<int>(w.size()));
}

int CEDOCString::CompareNoCase(const char* text) const
{
    CEDOCString a(*this), b(text);
    a.MakeLower();
    b.MakeLower();
    return a.Compare(b.GetBuffer());
}

void CEDOCString::MakeUpper()
{
    for (int i = 0; i < length_; ++i)
        buffer_[i] = AsciiUpper(buffer_[i]);
    DiscardCaches();
}

void CEDOCString::MakeLower()
{
    for (int i = 0; i < length_; ++i)
        buffer_[i] = AsciiLower(buffer_[i]);
    DiscardCaches();
}

void CEDOCString::MakeReverse()
{
    for (int i = 0, j = length_ - 1; i < j; ++i, --j)
        std::swap(buffer_[i], buffer_[j]);
    DiscardCaches();
}

void CEDOCString::TrimLeft()
{
    int n = 0;
    while (n < length_ && buffer_[n] == u' ')
        ++n;
    if (n > 0) {
        // The + 1 takes the closing zero along: for two spaces and "ab", 4 - 2 + 1 = 3 units move.
        // Only spaces are trimmed, not tabs or line ends.
        std::memmove(buffer_, buffer_ + n, sizeof(char16_t) * static_cast<size_t>(length_ - n + 1));
        length_ -= n;
    }
    DiscardCaches();
}

void CEDOCString::TrimRight()
{
    while (length_ > 0 && buffer_[length_ - 1] == u' ')
        --length_;
    buffer_[length_] = 0;
    DiscardCaches();
}

int CEDOCString::Find(char c) const
{
    const char16_t* p = FindChar(buffer_, Widen(c));
    return p ? static_cast<int>(p - buffer_) : -1;
}

int CEDOCString::Find(const char16_t* text) const
{
    const char16_t* p = FindText(buffer_, text ? text : u"");
    return p ? static_cast<int>(p - buffer_) : -1;
}

int CEDOCString::Find(const char* text) const
{
    return Find(Widened(text).c_str());
}

CEDOCString CEDOCString::Mid(int start, int count) const
{
    // Bounds are clamped, not refused: on "abcde", Mid(3, 10) has its count cut to 2 and gives
    // "de", and Mid(9, 2) starts at 5 and gives an empty string.
    if (start < 0)
        start = 0;
    if (start > length_)
        start = length_;
    if (count < 0)
        count = 0;
    if (count > length_ - start)
        count = length_ - start;
    return CEDOCString(buffer_ + start, count);
}

CEDOCString CEDOCString::Mid(int start) const
{
    // A negative start makes this count too large, but the clamping in the other form then gives
    // the whole string.
    return Mid(start, length_ - start);
}

CEDOCString CEDOCString::Left(int n) const
{
    n = n < 0 ? 0 : (n > length_ ? length_ : n);
    return CEDOCString(buffer_, n);
}

CEDOCString CEDOCString::Right(int n) const
{
    n = n < 0 ? 0 : (n > length_ ? length_ : n);
    return CEDOCString(buffer_ + (length_ - n), n);
}

void CEDOCString::ShortenBy(int n)
{
    if (n > 0) {
        // Asking for more than there is empties the string; a negative number changes nothing.
        length_ = n >= length_ ? 0 : length_ - n;
        buffer_[length_] = 0;
    }
    DiscardCaches();
}

void CEDOCString::Append(const char16_t* text, int length)
{
    if (length <= 0)
        return;
    const size_t units = static_cast<size_t>(length);
    if (length_ + length + 1 <= capacity_) {
        // The text may be this string's own buffer.
        std::memmove(buffer_ + length_, text, sizeof(char16_t) * units);
    } else {
        // Starts from at least 1, since doubling zero would never end. Doubling spares a run of
        // small additions a full copy each time: with capacity 8 and 7 units held, adding 5 needs
        // 13 and gives 16.
        int capacity = capacity_ > 1 ? capacity_ : 1;
        while (capacity < length_ + length + 1)
            capacity *= 2;
        auto* fresh = new char16_t[static_cast<size_t>(capacity)];
        std::memcpy(fresh, buffer_, sizeof(char16_t) * static_cast<size_t>(length_));
        // Copied before the old buffer goes, which the text may be part of.
        std::memcpy(fresh + length_, text, sizeof(char16_t) * units);
        TakeBuffer(fresh, capacity);
    }
    length_ += length;
    buffer_[length_] = 0;
    DiscardCaches();
}

CEDOCString& CEDOCString::operator+=(const CEDOCString& other)
{
    Append(other.buffer_, other.length_);
    return *this;
}

CEDOCString& CEDOCString::operator+=(char c)
{
    if (c != 0)
        *this += Widen(c);
    return *this;
}

CEDOCString& CEDOCString::operator+=(const char* text)
{
    std::u16string w = Widened(text);
    Append(w.c_str(), static_cast<int>(w.size()));
    return *this;
}

CEDOCString& CEDOCString::operator+=(char16_t unit)
{
    // A zero is skipped, as it would count in the length yet end the text for anyone reading up to
    // the terminator.
    if (unit != 0)
        Append(&unit, 1);
    return *this;
}

CEDOCString& CEDOCString::operator+=(const char16_t* text)
{
    if (text)
        Append(text, TextLength(text));
    return *this;
}

CEDOCString CEDOCString::operator+(const CEDOCString& other) const
{
    CEDOCString r(*this);
    r += other;
    return r;
}

CEDOCString CEDOCString::operator+(const char* text) const
{
    CEDOCString r(*this);
    r += text;
    return r;
}

CEDOCString CEDOCString::operator+(const char16_t* text) const
{
    CEDOCString r(*this);
    r += text;
    return r;
}

void CEDOCString::Insert(const CEDOCString& text, int index)
{
    // Left and Right clamp, so an index outside the text inserts at the nearer end: on "abc",
    // index 10 takes all of Left and Right(-7) is empty. The result is built apart, so `text` may
    // be this string itself.
    CEDOCString joined = Left(index) + text + Right(length_ - index);
    *this = joined;
}

CEDOCString::Caches& CEDOCString::CachesMade() const
{
    // Made on first use, so strings never asked for a narrow or hex form carry only a null
    // pointer.
    if (!caches_)
        caches_ = std::make_unique<Caches>();
    return *caches_;
}

// Keeps the low byte of each unit, so 0x0142 comes out as 0x42, the letter B. The pointer belongs
// to this string and holds only until the text next changes or the string goes.
const char* CEDOCString::GetNarrow() const
{
    std::optional<std::string>& narrow = CachesMade().narrow;
    if (!narrow) {
        std::string s;
        s.reserve(static_cast<size_t>(length_));
        for (int i = 0; i < length_; ++i)
            s += static_cast<char>(buffer_[i] & 0xFF);
        narrow = std::move(s);
    }
    return narrow->c_str();
}

const char* CEDOCString::GetHex() const
{
    std::optional<std::string>& hex = CachesMade().hex;
    if (!hex) {
        std::string s;
        // Five characters per unit, a backslash and four digits: "A" becomes \0041. A unit never
        // needs more than four digits, so the eight-byte buffer has room for them and the zero.
        s.reserve(static_cast<size_t>(length_) * 5);
        char unit[8];
        for (int i = 0; i < length_; ++i) {
            std::snprintf(unit, sizeof unit, "\\%04x", static_cast<unsigned>(buffer_[i]));
            s += unit;
        }
        hex = std::move(s);
    }
    return hex->c_str();
}

// Returns the bytes the whole text takes, without a closing zero, however much was written. A null
// output therefore measures the size needed.
int CEDOCString::ToMultiByte(int codePage, char* output, int outputSize, char defaultChar) const
{
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-16LE");
    int count = 0;
    for (int i = 0; i < length_; ++i) {
        std::string bytes = ConvertUnit(cd, buffer_[i], defaultChar);
        // Empty means the converter could not be opened; each unit then counts as one byte, the
        // default character or a space.
        if (bytes.empty())
            bytes.assign(1, defaultChar ? defaultChar : ' ');
        int n = static_cast<int>(bytes.size());
        // Bytes go in only while the whole unit fits; the count runs on regardless.
        if (output && count + n - 1 < outputSize)
            std::memcpy(output + count, bytes.data(), static_cast<size_t>(n));
        // Once a unit does not fit, the count has passed outputSize, so no later, shorter unit
        // slips in after the hole.
        count += n;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    // The closing zero goes in only if a byte is left: 3 bytes into a size of 4 are terminated, 4
    // bytes are not. A returned count below outputSize tells the caller that the output is whole
    // and terminated.
    if (output && count < outputSize)
        output[count] = 0;
    return count;
}

void CEDOCString::DiscardCaches()
{
    caches_.reset();
}
