/*
 * Run decides between the news cached in update.xml and a new question to the site, and turns
 * either into a headline, a link target and an update flag. When it asks, it fetches the news page
 * first and the version text second, then saves the news with the time. The free functions do the
 * text work, and an empty string stands for a missing part all the way through.
 */
#include "frontend/news/NewsCheck.h"

#include "frontend/settings/UpdateCache.h"
#include "platform/http/FetchUrl.h"
#include "platform/shell/Shell.h"

#include <array>
#include <cctype>
#include <cstdlib>

#ifndef QUILLBOX_WEB_BASE
#define QUILLBOX_WEB_BASE ""
#endif

namespace quillbox {

namespace {

// strtol stops at the first character that is no digit and gives 0 when there is none: "10\n"
// reads as 10, "x" as 0.
int LeadingNumber(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Major, minor and patch; false without two different dots.
bool ReadVersion(const std::string& text, std::array<int, 3>& version) {
    const size_t first = text.find('.');
    const size_t last = text.rfind('.');
    if (first == std::string::npos || last < 1 || last <= first) return false;
    version = {LeadingNumber(text.substr(0, first)), LeadingNumber(text.substr(first + 1, last - first - 1)),
               LeadingNumber(text.substr(last + 1))};
    return true;
}

}  // namespace

std::string WebBase() {
    // A variable that is set but empty also wins over the build's setting, which turns all asking
    // off.
    if (const char* base = std::getenv("QUILLBOX_WEB_BASE")) return base;
    return QUILLBOX_WEB_BASE;
}

std::string WebPage(const std::string& base, const std::string& path) {
    if (base.empty()) return "";
    return (base.back() == '/' ? base.substr(0, base.size() - 1) : base) + path;
}

std::string NewsTextFromPage(const std::string& page) {
    const size_t head = page.find("</head>");
    const size_t body = page.find("<body>");
    // 7 is the length of "</head>". A "<body>" before that end would make the unsigned length
    // below wrap around.
    if (head == std::string::npos || body == std::string::npos || body < head + 7) return "";
    return page.substr(head + 7, body - head - 7);
}

NewsItem SplitNewsText(const std::string& text) {
    const size_t bar = text.find("||");
    // substr(1) throws on an empty text, hence the check.
    if (bar == std::string::npos) return {text, text.empty() ? "" : text.substr(1)};
    return {text.substr(0, bar), text.substr(bar + 2)};
}

std::string LearnMoreTarget(const std::string& link) {
    std::string target = link.size() > 2 ? link.substr(1, link.size() - 2) : link;
    // The link comes from the network: only a plain web address may become a target.
    return platform::Shell::IsSafeWebAddress(target) ? target : "";
}

bool SiteVersionIsNewer(const std::string& siteText, const std::string& builtIn) {
    std::array<int, 3> site{}, own{};
    if (!ReadVersion(siteText, site) || !ReadVersion(builtIn, own)) return false;
    // Arrays compare element by element, as numbers: 1.0.10 is newer than 1.0.5, which a
    // comparison of the texts would deny.
    return site > own;
}

NewsCheck::NewsCheck(std::string base, std::filesystem::path updateFile, Fetcher fetch, Clock clock)
    : base_(std::move(base)), updateFile_(std::move(updateFile)), fetch_(std::move(fetch)), clock_(std::move(clock)) {
    if (!fetch_) fetch_ = [](const std::string& url) { return platform::FetchUrlText(url); };
    if (!clock_) clock_ = [] { return std::time(nullptr); };
}

std::string NewsCheck::Fetch(const std::string& path) const {
    const std::string url = WebPage(base_, path);
    return url.empty() ? "" : fetch_(url);
}

NewsResult NewsCheck::Run() {
    NewsResult result;
    const std::time_t now = clock_();
    UpdateCache cache;
    const bool loaded = LoadUpdateCache(updateFile_, cache, now);
    NewsItem item;
    // An empty cached text doesn't count as an answer, so a check that found nothing is repeated
    // on the same date.
    if (!CheckIsDue(loaded, cache) && !cache.news.empty()) {
        result.newsText = cache.news;
        item = SplitNewsText(cache.news);
        result.headline = item.headline;
    } else {
        result.asked = !base_.empty();
        result.newsText = NewsTextFromPage(Fetch(kNewsPage));
        const size_t bar = result.newsText.find("||");
        // Without "||" or with nothing before it, item stays empty, and so do the headline and the
        // link target.
        if (bar != std::string::npos && bar > 0) {
            item = SplitNewsText(result.newsText);
            result.headline = item.headline;
        }
        result.askUpdate = SiteVersionIsNewer(Fetch(kVersionText));
        result.downloadPage = WebPage(base_, kDownloadPage);
        // Saved even when the text is empty. Saving leaves `loaded` and `cache` as they were, so
        // the test below still judges the state before this check.
        SaveUpdateCache(updateFile_, result.newsText, now);
        // A check that was not due found an empty cache: the link keeps its first target.
        if (!CheckIsDue(loaded, cache)) return result;
    }
    result.learnMoreSet = true;
    result.learnMoreTarget = LearnMoreTarget(item.link);
    return result;
}

}  // namespace quillbox
