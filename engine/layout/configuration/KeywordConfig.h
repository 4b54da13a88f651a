#pragma once
// KeywordConfig: the keyword groups, financial header sets and paragraph-tag mappings read
// from the keyword XML file. One object is loaded at most once (two threads asking at once read
// the file once) and is read-only from then on, so readers need no lock. A load that fails
// changes nothing. Each conversion analyses with the configuration its own options name, or
// with none; `LoadKeywordConfigFile` keeps the files read so far by path. Nothing here throws
// except on allocation failure.
#include "engine/layout/configuration/ConditionNodes.h"
#include "engine/layout/configuration/KeywordMatch.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CEDOCObList;

class KeywordConfig {
public:
    KeywordConfig() = default;
    KeywordConfig(const KeywordConfig&) = delete;
    KeywordConfig& operator=(const KeywordConfig&) = delete;
    ~KeywordConfig() = default;

    // Reads the file unless a load has already succeeded; true once loaded. A path that cannot
    // be read or a document that is not well formed answers false and leaves everything empty.
    // Never reaches the network.
    bool Load(const char* path);
    bool IsLoaded() const { return loaded_.load(std::memory_order_acquire); }
    // How many times a file was read successfully (at most once).
    int GetReadCount() const { return readCount_; }

    bool HasFinancialHeaders() const;
    // True when one financial header has, for every text, a value that the text matches.
    bool IsFinancialHeaderRow(const std::vector<std::u16string>& cellTexts) const;
    // The tag of the first mapping whose conditions hold; empty when none does.
    std::u16string FindParagraphTag(const CEDOCObList& objects) const;

    const KeywordStore& Keywords() const { return content_.keywords; }

    struct Content {
        KeywordStore keywords;
        std::map<std::u16string, std::vector<std::u16string>> financialHeaders;
        std::vector<std::pair<std::u16string, std::unique_ptr<CInternalNode>>> mappings;
    };

private:
    std::mutex loadMutex_;
    std::atomic<bool> loaded_{false};
    int readCount_ = 0;
    Content content_;
};

// The configuration read from `path`, shared by every conversion that names the same path: the
// file is read the first time it is named and kept for the life of the process. Null when it
// cannot be read or is not well formed (a later call tries again). Safe from several threads.
std::shared_ptr<const KeywordConfig> LoadKeywordConfigFile(const std::string& path);
