/*
 * Runs one blocking GET per call on the caller's thread, driving a libcurl easy handle through a
 * multi handle of its own so that the wait can be interrupted. OnBody gathers the body in a
 * Transfer on the stack, and OnProgress and the loop in FetchUrlText both watch the shared abort
 * flag. AbortFetches sets that flag first and then wakes the registered multi handles. Failures of
 * all kinds end in an empty string, so a caller cannot tell them from an empty body.
 */
#include "platform/http/FetchUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <string_view>

namespace platform {
namespace {

// Stays set until ResetFetchAbort, so fetches begun after an abort are refused as well.
std::atomic<bool> g_aborted{false};
std::mutex g_activeMutex;
std::set<CURLM*> g_active;

bool CurlReady()
{
    // The static local makes the global setup run once even when several threads fetch first
    // together. A failure is remembered too and not tried again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

bool IsHttpScheme(std::string_view url)
{
    auto lower = [](std::string_view text, std::size_t n) {
        std::string out(text.substr(0, n));
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    return lower(url, 7) == "http://" || lower(url, 8) == "https://";
}

struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool overCap = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // Tested before appending, so the body never grows past the cap, while one of exactly cap
    // bytes is accepted. This also catches responses that declare no length.
    if (transfer->body.size() + bytes > transfer->cap) {
        transfer->overCap = true;
        return 0; // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero result makes libcurl end the transfer with an error.
    return g_aborted.load() ? 1 : 0;
}

// Registers a transfer's multi handle so that an abort can wake its wait.
class ActiveTransfer {
public:
    explicit ActiveTransfer(CURLM* multi) : multi_(multi)
    {
        std::lock_guard lock(g_activeMutex);
        g_active.insert(multi_);
    }
    ~ActiveTransfer()
    {
        std::lock_guard lock(g_activeMutex);
        g_active.erase(multi_);
    }
    ActiveTransfer(const ActiveTransfer&) = delete;
    ActiveTransfer& operator=(const ActiveTransfer&) = delete;

private:
    CURLM* multi_;
};

} // namespace

void AbortFetches()
{
    // The flag is set before the lock is taken: a transfer that registers after this loop sees it
    // in its own loop condition, and one already registered is woken. Holding the lock keeps a
    // handle from being unregistered, and so cleaned up, during its wakeup.
    g_aborted.store(true);
    std::lock_guard lock(g_activeMutex);
    for (CURLM* multi : g_active)
        curl_multi_wakeup(multi);
}

void ResetFetchAbort() { g_aborted.store(false); }

std::string FetchUrlText(const std::string& url, const FetchLimits& limits)
{
    if (g_aborted.load() || !IsHttpScheme(url) || !CurlReady())
        return {};
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return {};
    }

    Transfer transfer;
    transfer.cap = limits.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this OnProgress would never run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // Refuses a declared length over the cap before any of the body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_multi_add_handle(multi, easy);

    CURLcode result = CURLE_OK;
    bool finished = false;
    {
        // The scope ends before the multi handle is cleaned up below, so an abort cannot wake a
        // handle that no longer exists.
        ActiveTransfer active(multi);
        while (!finished && !g_aborted.load()) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE) {
                    finished = true;
                    result = msg->data.result;
                }
            }
            // Nothing running and no done message leaves finished false, which counts as a
            // failure.
            if (finished || running == 0)
                break;
            // Sleeps until there is socket activity, a wakeup or one second has passed.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    long status = 0;
    if (finished && result == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    // Checks the abort flag again, so a body completed just before an abort is dropped. The status
    // needs its own test because libcurl reports an error page such as 404 as a successful
    // transfer.
    if (g_aborted.load() || !finished || result != CURLE_OK || transfer.overCap || status != 200)
        return {};
    return std::move(transfer.body);
}

} // namespace platform
