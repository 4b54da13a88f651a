#pragma once
// The daily news and version check: once per local date Quillbox asks its maker's site for a
// one-line news item and the current version, and caches the answer in update.xml. All the
// maker's pages lie under one base address, a build setting that QUILLBOX_WEB_BASE overrides;
// an empty base means nothing is ever asked and those links have no target. The fetcher and
// the clock are passed in. Nothing throws but allocation failure.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace quillbox {

inline constexpr const char* kBuiltInVersion = "1.0.5";

// The maker's pages, under the base address.
inline constexpr const char* kNewsPage = "/news/index.html";
inline constexpr const char* kVersionText = "/update/quillbox.txt";
inline constexpr const char* kDownloadPage = "/download/?ref=update";
inline constexpr const char* kDonatePage = "/donate/?ref=app";
inline constexpr const char* kTranslateHelpPage = "/help-us-translate/";
inline constexpr const char* kHomePage = "/";
inline constexpr const char* kSharePage = "/share/";

// The maker's base address: QUILLBOX_WEB_BASE when set, else the build's setting.
std::string WebBase();
// The page at `path` under `base`; "" when the base is empty.
std::string WebPage(const std::string& base, const std::string& path);

// The news text of a news page: what stands between the first "</head>" and the first "<body>";
// "" when either is missing or they come in the other order.
std::string NewsTextFromPage(const std::string& page);

struct NewsItem {
    std::string headline;
    std::string link;  // as the site wrote it, usually in quotes
};
// Headline "||" link; a cached text without "||" is all headline, with all but its first
// character as link.
NewsItem SplitNewsText(const std::string& text);
// "Learn More"'s target from a news link: the quotes around it dropped, and kept only when it is
// a safe http or https address.
std::string LearnMoreTarget(const std::string& link);

// Whether the site's version text ("major.minor.patch") names a newer version than `builtIn`,
// comparing the three numbers in order. A text without two dots names none.
bool SiteVersionIsNewer(const std::string& siteText, const std::string& builtIn = kBuiltInVersion);

struct NewsResult {
    bool asked = false;           // the site was asked
    std::string newsText;         // what update.xml now caches
    std::string headline;
    bool learnMoreSet = false;    // "Learn More" got its caption and target
    std::string learnMoreTarget;
    bool askUpdate = false;       // the site names a newer version
    std::string downloadPage;     // where OK on the update question leads
};

class NewsCheck {
public:
    using Fetcher = std::function<std::string(const std::string& url)>;
    using Clock = std::function<std::time_t()>;

    NewsCheck(std::string base, std::filesystem::path updateFile, Fetcher fetch = {}, Clock clock = {});
    NewsResult Run();

private:
    std::string Fetch(const std::string& path) const;

    std::string base_;
    std::filesystem::path updateFile_;
    Fetcher fetch_;
    Clock clock_;
};

}  // namespace quillbox
