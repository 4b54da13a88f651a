#pragma once
// A small HTTP server on 127.0.0.1 for tests of code that fetches: each request's path is
// answered from a table of canned responses. It counts requests, and a response marked
// `stall` holds the connection open without answering until the server is destroyed.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tide_test {

struct CannedResponse {
    int status = 200;
    std::string body;
    std::string extraHeaders; // each line ending in "\r\n"
    bool sendLength = true;   // without it the body ends when the connection closes
    bool stall = false;
};

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Answers requests for `path` (without the query) with `response`; others get 404.
    void Serve(const std::string& path, CannedResponse response);
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    int Requests() const { return requests_.load(); }

private:
    void AcceptLoop();
    void Answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, CannedResponse> responses_;
    std::vector<std::thread> workers_;
    std::thread acceptThread_;
};

} // namespace tide_test
