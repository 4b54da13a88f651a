/*
 * Chooses the face a text is written in when its own face lacks characters. CoveringFace counts
 * what the own face shows and lacks, has OfferedFace ask fontconfig about the lacking ones, and
 * takes the answer only after building that face and counting again. HowToWrite decides how a
 * single character is written and also which ones count. The matcher and its remembered answers
 * are shared by all threads under one mutex.
 */
#include "platform/fonts/FaceCoverage.h"

#include "platform/fonts/FontMatch.h"
#include "platform/fonts/InstalledFaces.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

// The characters whose face is worth choosing: those a face may show or lack.
bool Counted(char32_t c)
{
    // Asking as if the face lacked the character sorts out ligatures, private-use codes and
    // controls in one test. The blanks named here would pass it as kItself.
    return HowToWrite(c, false) == CharacterWriting::kItself && c != U' ' && c != U'\t' && c != 0xA0 && c != 0x3000;
}

const char* GenericFamily(int pitchAndFamily)
{
    // The low two bits are the pitch and the high four the family: 0x31 gives monospace, 0x12
    // serif, 0x22 and 0 sans-serif.
    const int family = pitchAndFamily & 0xF0;
    if ((pitchAndFamily & 3) == 1 || family == 0x30)
        return "monospace";
    return family == 0x10 ? "serif" : "sans-serif";
}

// The installed face whose style is the file fontconfig answered; empty when the faces do not
// hold it.
std::string FaceOfFile(const MatchedFontFile& match)
{
    const auto faces = SharedInstalledFaces();
    for (const InstalledFace& face : *faces)
        if (!face.alias)
            for (const InstalledStyle& style : face.styles)
                if (style.file == match.file && style.index == match.index)
                    return face.faceName;
    return std::string();
}

// fontconfig's face for a set of characters, asked once per set and style.
std::string OfferedFace(const std::u32string& lacking, const char* generic, bool bold, bool italic)
{
    static std::mutex mutex;
    static std::string config;
    static std::unique_ptr<FontMatcher> matcher;
    static std::map<std::tuple<std::u32string, std::string, bool, bool>, std::string> offered;
    constexpr size_t kMaxEntries = 4096;
    // Held through the matching too, so no two threads use the matcher at once.
    std::lock_guard<std::mutex> lock(mutex);
    const char* named = std::getenv("FONTCONFIG_FILE");
    const std::string now = named ? named : "";
    // A changed FONTCONFIG_FILE drops the matcher and its answers together, as the old answers
    // name faces of the old configuration.
    if (!matcher || now != config) {
        matcher = std::make_unique<FontMatcher>();
        offered.clear();
        config = now;
    }
    auto key = std::make_tuple(lacking, std::string(generic), bold, italic);
    if (auto it = offered.find(key); it != offered.end())
        return it->second;
    MatchedFontFile match;
    std::string face;
    if (matcher->MatchCharacters(lacking, generic, bold, italic, match))
        face = FaceOfFile(match);
    if (offered.size() >= kMaxEntries)
        offered.clear();
    // An empty answer is kept as well, so a set that no face covers is not matched again.
    offered.emplace(std::move(key), face);
    return face;
}

} // namespace

bool IsWrittenCharacter(char32_t c)
{
    if (c == U'\t')
        return true;
    return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xD800 && c < 0xE000) && c != 0xFFFE && c != 0xFFFF &&
           c <= 0x10FFFF;
}

bool IsLatinLigature(char32_t c) { return c >= 0xFB00 && c <= 0xFB06; }

CharacterWriting HowToWrite(char32_t c, bool covered)
{
    // Comes before the coverage test: a control character becomes a blank even if the face has a
    // glyph for it.
    if (!IsWrittenCharacter(c))
        return CharacterWriting::kBlank;
    if (covered)
        return CharacterWriting::kItself;
    if (IsLatinLigature(c))
        return CharacterWriting::kLetters;
    // The upper range needs no end, since IsWrittenCharacter has refused everything above
    // 0x10FFFF.
    const bool privateUse = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
    return privateUse ? CharacterWriting::kBlank : CharacterWriting::kItself;
}

std::string CoveringFace(const LogicalFontRequest& own, std::u32string_view text)
{
    const auto ownFont = CreateLogicalFont(own);
    if (!ownFont || ownFont->IsSymbol())
        return std::string();
    // Every occurrence counts here, not each distinct character: with 4 shown and 3 lacking the
    // own face stays, with 4 and 4 the search goes on.
    int shown = 0;
    std::u32string lacking;
    for (char32_t c : text) {
        if (!Counted(c))
            continue;
        if (ownFont->Covers(c))
            ++shown;
        else
            lacking += c;
    }
    // A few odd characters in a text of the face's own script stay with it.
    if (lacking.empty() || static_cast<int>(lacking.size()) < shown)
        return std::string();
    // Sorted and without repeats, the same set always makes the same key in OfferedFace. This must
    // follow the comparison above, which needs the repeats.
    std::sort(lacking.begin(), lacking.end());
    lacking.erase(std::unique(lacking.begin(), lacking.end()), lacking.end());
    const std::string face = OfferedFace(lacking, GenericFamily(own.pitchAndFamily), own.weight >= 600, own.italic);
    if (face.empty() || face == ownFont->FaceName())
        return std::string();
    LogicalFontRequest other = own;
    other.face = face;
    // GDI's default charset, so that the charset asked of the own face does not steer the choice
    // of the other.
    other.charset = 1;
    const auto otherFont = CreateLogicalFont(other);
    // A font that came out under another name is a substitute, whose coverage would say nothing
    // about the offered face.
    if (!otherFont || otherFont->FaceName() != face)
        return std::string();
    int otherShown = 0;
    for (char32_t c : text)
        if (Counted(c) && otherFont->Covers(c))
            ++otherShown;
    // Counted over the whole text, so a face that gains some characters but loses as many others
    // is refused.
    return otherShown > shown ? face : std::string();
}

} // namespace platform
