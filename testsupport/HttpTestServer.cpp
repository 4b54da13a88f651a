/*
 * Answers HTTP requests on the loopback address from one accept thread, which hands each
 * connection to a worker thread. A worker reads up to the end of the headers, looks the path up in
 * a table guarded by a mutex, sends one response and closes. Waits for input are short, so that
 * the stop flag set by the destructor is noticed soon and the threads can be joined.
 */
#include "testsupport/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace tide_test {
namespace {

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

void SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

HttpTestServer::HttpTestServer()
{
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 from the zeroed address lets the kernel choose a free port, which getsockname reads
    // back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    // The accept thread is joined first because it alone appends to workers_; after that the
    // vector no longer changes and can be walked. The listening socket is closed last, as the
    // accept loop still polls it.
    stop_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    for (auto& worker : workers_)
        worker.join();
    if (listenFd_ >= 0)
        close(listenFd_);
}

void HttpTestServer::Serve(const std::string& path, CannedResponse response)
{
    std::lock_guard lock(mutex_);
    responses_[path] = std::move(response);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::AcceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            workers_.emplace_back([this, fd] { Answer(fd); });
    }
}

void HttpTestServer::Answer(int fd)
{
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t start = request.find(' ');
    // For "GET /a?x=1 HTTP/1.1" start is 3 and end is 6, so the path is "/a".
    std::size_t end = start == std::string::npos ? start : request.find_first_of(" ?", start + 1);
    if (end != std::string::npos) {
        ++requests_;
        std::string path = request.substr(start + 1, end - start - 1);
        CannedResponse response{404, "not found", "", true, false};
        {
            // The response is copied so that the lock is not held while sending or stalling, and
            // Serve can go on meanwhile.
            std::lock_guard lock(mutex_);
            if (auto it = responses_.find(path); it != responses_.end())
                response = it->second;
        }
        if (response.stall) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
                               "\r\nConnection: close\r\n" + response.extraHeaders;
            if (response.sendLength)
                head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
            SendAll(fd, head + "\r\n" + response.body);
        }
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

} // namespace tide_test
