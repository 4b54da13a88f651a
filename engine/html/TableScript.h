#pragma once
// The script that builds the dynamic tables of a document on load: three helper functions, then
// populate functions that create every row and cell and fill them. Function and variable names
// are replaced by look-alike random names and runs of independent lines are exchanged; the
// random source is the conversion's own generator with a fixed seed, so one PDF and one set of
// options always give the same bytes. Throws only on allocation failure.
#include "engine/html/HtmlSettings.h"
#include "engine/html/PageModel.h"
#include "engine/html/ScriptTables.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace html {

// The conversion's generator: never the process's.
class ScriptRandom {
public:
    explicit ScriptRandom(uint64_t seed = 0x5DEECE66DULL) : state_(seed) {}
    // 0 <= value < bound (bound above 0).
    uint32_t Below(uint32_t bound);

private:
    uint64_t state_;
};

class ScriptNameMap {
public:
    ScriptNameMap(ScriptRandom& random, bool substitute) : random_(random), substitute_(substitute) {}
    // The name to use for `name`: the same for every request; without substitution the name
    // itself.
    const std::string& Map(const std::string& name);
    // Forgets every name.
    void Reset(bool substitute);

private:
    ScriptRandom& random_;
    bool substitute_;
    std::map<std::string, std::string> names_;
    std::set<std::string> drawn_;
};

// Lines of the script, each ended by a line break. Shuffled lines are kept back until the next
// flush, which writes them after exchanging random pairs.
class ScriptLineBuffer {
public:
    ScriptLineBuffer(ScriptRandom& random, std::string& out) : random_(random), out_(out) {}
    void AddLine(std::string_view line);
    void AddShuffled(std::string line);
    void Flush();

private:
    ScriptRandom& random_;
    std::string& out_;
    std::vector<std::string> kept_;
};

class HtmlScriptBuilder {
public:
    // Starts a new document's script.
    void Init(bool substituteNames);
    ScriptNameMap& Names() { return names_; }
    // The name of the function BODY calls on load.
    const std::string& PopulateName() { return names_.Map("populate"); }
    // The whole script for `tables`.
    std::string Text(const ScriptTables& tables);

private:
    ScriptRandom random_;
    ScriptNameMap names_{random_, true};
};

// A string's bytes made safe inside a double-quoted script string that sits in a script
// element: backslash, double quote and line ends escaped, and "</" written as "<\/".
std::string EscapeScriptString(std::string_view text);

// The rows and cells of a table as the script builds them.
ScriptTable BuildTableScript(const CPXTableBlock& table, HTML4ConversionSettings& settings);

// Appends the page's tables in the order their elements are written, each with the id its
// element takes.
void CollectScriptTables(const CPXPage& page, HTML4ConversionSettings& settings, ScriptNameMap& names,
                         ScriptTables& tables);

} // namespace html
