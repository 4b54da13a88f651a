#pragma once
// Tells a document the engines refuse as damaged from one they refuse for its encryption: a PDF
// file whose encryption dictionary asks for AES-256 (version 5, revisions 5 and 6) or for a
// security handler other than the standard one. It reads only the file's bytes (at most
// kMaxScannedBytes) and no object stream, where an encryption dictionary may not stand. Header
// only, so that a program can use it beside the library without linking anything more.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tideconv {

// Files above this size are not scanned: the answer is then "not known".
inline constexpr std::size_t kMaxScannedBytes = std::size_t(256) << 20;

namespace encryption_detail {

inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

inline bool IsDelimiter(char c) {
    return IsSpace(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')' ||
           c == '{' || c == '}' || c == '%';
}

// The end of the token or string that starts at `at` (a dictionary ends just after its ">>").
inline std::size_t SkipObject(std::string_view text, std::size_t at, int depth = 0);

inline std::size_t SkipLiteralString(std::string_view text, std::size_t at) {
    int nesting = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\') ++at;
        else if (c == '(') ++nesting;
        else if (c == ')' && --nesting == 0) return at + 1;
    }
    return text.size();
}

inline std::size_t SkipObject(std::string_view text, std::size_t at, int depth) {
    if (at >= text.size() || depth > 32) return text.size();
    if (text.compare(at, 2, "<<") == 0) {
        at += 2;
        while (at < text.size()) {
            while (at < text.size() && IsSpace(text[at])) ++at;
            if (text.compare(at, 2, ">>") == 0) return at + 2;
            const std::size_t next = SkipObject(text, at, depth + 1);
            if (next <= at) return text.size();
            at = next;
        }
        return text.size();
    }
    const char c = text[at];
    if (c == '<') {
        const std::size_t end = text.find('>', at);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (c == '(') return SkipLiteralString(text, at);
    if (c == '[' || c == ']' || c == '{' || c == '}' || c == '>' || c == ')') return at + 1;
    if (c == '%') {
        const std::size_t end = text.find_first_of("\r\n", at);
        return end == std::string_view::npos ? text.size() : end;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    return end;
}

// The value of `key` among the dictionary's own entries (not those of dictionaries inside it),
// as its text; empty when absent. `dict` starts at "<<".
inline std::string_view Entry(std::string_view dict, std::string_view key) {
    if (dict.compare(0, 2, "<<") != 0) return {};
    std::size_t at = 2;
    while (at < dict.size()) {
        while (at < dict.size() && IsSpace(dict[at])) ++at;
        if (at >= dict.size() || dict.compare(at, 2, ">>") == 0) return {};
        const std::size_t keyEnd = SkipObject(dict, at);
        const std::string_view name = dict.substr(at, keyEnd - at);
        at = keyEnd;
        while (at < dict.size() && IsSpace(dict[at])) ++at;
        const std::size_t valueEnd = SkipObject(dict, at);
        if (valueEnd <= at) return {};
        if (name == key) return dict.substr(at, valueEnd - at);
        at = valueEnd;
    }
    return {};
}

// A non-negative integer; -1 when the text is none, kHuge when it is too large to matter.
inline constexpr int kHuge = 1000000;
inline int Integer(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = std::min(kHuge, value * 10 + (c - '0'));
    }
    return text.empty() ? -1 : value;
}

// The dictionary the trailer's /Encrypt names: inline, or the last "N G obj" of that number.
inline std::string_view EncryptionDictionary(std::string_view file) {
    // The last key named exactly /Encrypt (not /EncryptMetadata).
    std::size_t key = file.rfind("/Encrypt");
    while (key != std::string_view::npos && key + 8 < file.size() && !IsDelimiter(file[key + 8]))
        key = key == 0 ? std::string_view::npos : file.rfind("/Encrypt", key - 1);
    if (key == std::string_view::npos) return {};
    std::size_t at = key + 8;
    while (at < file.size() && IsSpace(file[at])) ++at;
    if (file.compare(at, 2, "<<") == 0) return file.substr(at, SkipObject(file, at) - at);
    // "N G R"
    std::size_t end = at;
    while (end < file.size() && file[end] >= '0' && file[end] <= '9') ++end;
    if (end == at) return {};
    const std::string_view number = file.substr(at, end - at);
    std::size_t genStart = end;
    while (genStart < file.size() && IsSpace(file[genStart])) ++genStart;
    std::size_t genEnd = genStart;
    while (genEnd < file.size() && file[genEnd] >= '0' && file[genEnd] <= '9') ++genEnd;
    if (genEnd == genStart) return {};
    const std::string header = std::string(number) + ' ' + std::string(file.substr(genStart, genEnd - genStart)) + " obj";
    for (std::size_t found = file.rfind(header); found != std::string_view::npos;
         found = found == 0 ? std::string_view::npos : file.rfind(header, found - 1)) {
        if (found > 0 && !IsDelimiter(file[found - 1])) continue;
        std::size_t body = found + header.size();
        while (body < file.size() && IsSpace(file[body])) ++body;
        if (file.compare(body, 2, "<<") != 0) return {};
        return file.substr(body, SkipObject(file, body) - body);
    }
    return {};
}

}  // namespace encryption_detail

// What keeps a document's encryption from the engines, for a person ("AES-256", "the
// /PubSec security handler"); empty when its encryption is one they read, when it has none,
// or when the bytes do not tell.
inline std::string UnsupportedEncryption(std::string_view file) {
    using namespace encryption_detail;
    if (file.substr(0, 1024).find("%PDF") == std::string_view::npos) return {};
    const std::string_view dict = EncryptionDictionary(file);
    if (dict.empty()) return {};
    const std::string_view filter = Entry(dict, "/Filter");
    if (!filter.empty() && filter != "/Standard") return "the " + std::string(filter) + " security handler";
    const int version = Integer(Entry(dict, "/V"));
    const int revision = Integer(Entry(dict, "/R"));
    if (version == 5 || revision == 5 || revision == 6) return "AES-256";
    if (version == 1 || version == 2 || version == 4 || version == 0 || version == -1) return {};
    if (version >= kHuge) return "an unknown method";
    return "an unknown method (version " + std::to_string(version) + ")";
}

// The same for a file: read whole when it is no larger than kMaxScannedBytes.
inline std::string UnsupportedEncryptionOfFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes.size() + got > kMaxScannedBytes) {
            std::fclose(file);
            return {};
        }
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return UnsupportedEncryption(bytes);
}

}  // namespace tideconv
