#pragma once
// CEDOCString: the document model's UTF-16 string. Owns a zero-terminated buffer of char16_t
// code units (buffer[length] == 0, capacity >= length + 1) and two cached 8-bit forms (narrow
// and hex) that every change discards and the getters rebuild. Copies are deep. Index
// arguments are clamped as documented per operation; SetAt requires an index within the
// string. Pointers from GetBuffer, GetNarrow and GetHex stay valid until the next change.
// Throws only on allocation failure.
#include <memory>
#include <optional>
#include <string>

class CEDOCString {
public:
    CEDOCString();
    CEDOCString(const char* text);
    CEDOCString(char16_t unit, int count);
    CEDOCString(const char16_t* text, int count);
    // Most text is short: it is measured and copied into the string in one pass, here, where
    // each phrase made can take it without a call.
    CEDOCString(const char16_t* text)
    {
        if (!text)
            return;
        int n = 0;
        for (; n < kLocalUnits - 1 && text[n]; ++n)
            local_[n] = text[n];
        if (text[n])
            AssignLonger(text, n);
        else
            length_ = n;
    }
    CEDOCString(const CEDOCString& other);
    ~CEDOCString()
    {
        if (buffer_ != local_)
            delete[] buffer_;
    }

    CEDOCString& operator=(const CEDOCString& other);
    CEDOCString& operator=(const char* text);
    CEDOCString& operator=(const char16_t* text);

    const char16_t* GetBuffer() const { return buffer_; }
    const char16_t* GetData() const { return buffer_; }
    int GetLength() const { return length_; }
    int IsEmpty() const { return length_ == 0 ? 1 : 0; }
    void Empty();

    // Read unit by unit by every text test of the analysis: kept where callers can inline it.
    char16_t GetAt(int index) const { return index < 0 || index >= length_ ? 0 : buffer_[index]; }
    char16_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char16_t unit);
    void SetAt(int index, char c) { SetAt(index, Widen(c)); }

    int Compare(const char16_t* text) const;
    int Compare(const char* text) const;
    bool operator==(const char16_t* text) const { return Compare(text) == 0; }
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator!=(const char16_t* text) const { return Compare(text) != 0; }
    bool operator!=(const char* text) const { return Compare(text) != 0; }
    int CompareNoCase(const char* text) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();

    int Find(char c) const;
    int Find(const char16_t* text) const;
    int Find(const char* text) const;

    CEDOCString Mid(int start, int count) const;
    CEDOCString Mid(int start) const;
    CEDOCString Left(int n) const;
    CEDOCString Right(int n) const;
    void ShortenBy(int n);

    CEDOCString& operator+=(const CEDOCString& other);
    CEDOCString& operator+=(char c);
    CEDOCString& operator+=(const char* text);
    CEDOCString& operator+=(char16_t unit);
    CEDOCString& operator+=(const char16_t* text);
    CEDOCString operator+(const CEDOCString& other) const;
    CEDOCString operator+(const char* text) const;
    CEDOCString operator+(const char16_t* text) const;

    void Insert(const CEDOCString& text, int index);

    const char* GetNarrow() const;
    const char* GetHex() const;

    // Converts unit by unit into the Windows code page `codePage`; returns the bytes
    // produced, including those that did not fit into `output` (see the source).
    int ToMultiByte(int codePage, char* output, int outputSize, char defaultChar) const;

    void DiscardCaches();

private:
    static char16_t Widen(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }
    void Assign(const char16_t* text, int length);
    // Assigns `text`, whose first `measured` units hold no terminator.
    void AssignLonger(const char16_t* text, int measured);
    void Append(const char16_t* text, int length);

    // Short text (most phrases are a word) stays in the string itself; longer text is on the heap,
    // owned through buffer_ once it no longer points at local_.
    static constexpr int kLocalUnits = 12;
    // Frees the heap buffer, if any, and takes `fresh` (of `capacity` units) instead.
    void TakeBuffer(char16_t* fresh, int capacity);
    // The pointer and length first, then the units: a phrase's walks read all three, and this
    // way they share a cache line.
    char16_t* buffer_ = local_;
    int length_ = 0;
    int capacity_ = kLocalUnits;
    char16_t local_[kLocalUnits] = {};
    // The 8-bit forms are asked for of a few names only: kept apart, so that the many phrase
    // texts of a page carry one pointer for them.
    struct Caches {
        std::optional<std::string> hex;
        std::optional<std::string> narrow;
    };
    Caches& CachesMade() const;
    mutable std::unique_ptr<Caches> caches_;
};
