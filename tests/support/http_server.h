#pragma once
// A web server on 127.0.0.1 for tests, on a free port, in a background thread.
// It serves byte strings by path, answers other paths with a chosen status, records
// what it was asked, and can hold a download part-way. It answers "Range: bytes=N-"
// as a static web server does (206 with the rest, 416 "bytes */size" from the end
// on), or, when told to, ignores ranges and sends the whole file. It can also redirect,
// send without end, or drip a few bytes at a time. Given a certificate and key it speaks
// https instead.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ov::test {

struct SeenRequest {
    std::string path;
    std::string range;          // the Range header, empty when there was none
    std::string if_none_match;  // conditional request headers, empty when absent
    std::string if_modified_since;
    int status = 0;  // what it was answered (200 for a file sent whole)
};

// PEM files of a certificate and its key.
struct TlsFiles {
    std::string cert;
    std::string key;
};

class HttpServer {
public:
    HttpServer() : HttpServer(std::make_unique<httplib::Server>(), "http") {}
    explicit HttpServer(const TlsFiles& tls)
        : HttpServer(std::make_unique<httplib::SSLServer>(tls.cert.c_str(), tls.key.c_str()), "https") {}
    ~HttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        gate_.notify_all();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool ok() const { return port_ > 0 && server_->is_valid(); }
    std::string url(std::string_view path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

    // The path answers 302 with this Location.
    void redirect(const std::string& path, std::string location) {
        std::lock_guard lock(mutex_);
        redirects_[path] = std::move(location);
    }
    // The path answers 200 and sends zeros without end, in chunks of no announced length.
    void endless(const std::string& path) {
        std::lock_guard lock(mutex_);
        endless_.insert(path);
    }
    // The path answers 200 and sends 10 bytes about every half second, without end.
    void drip(const std::string& path) {
        std::lock_guard lock(mutex_);
        drips_.insert(path);
    }

    // The path answers 200 with headers far larger than a client takes (400 KB).
    void big_headers(const std::string& path) {
        std::lock_guard lock(mutex_);
        big_headers_.insert(path);
    }

    void put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(body);
    }
    // The path has no file, redirect or endless answer any more.
    void remove(const std::string& path) {
        std::lock_guard lock(mutex_);
        files_.erase(path);
        redirects_.erase(path);
        endless_.erase(path);
        drips_.erase(path);
    }
    // false: Range headers are ignored and every answer is the whole file with 200.
    void accept_ranges(bool accept) {
        std::lock_guard lock(mutex_);
        accept_ranges_ = accept;
    }
    // Any path without a file gets this status (404 at first).
    void set_missing_status(int status) {
        std::lock_guard lock(mutex_);
        missing_status_ = status;
    }
    // Answers with the missing status carry "Retry-After: <seconds>" (absent: none).
    void set_retry_after(std::optional<int> seconds) {
        std::lock_guard lock(mutex_);
        retry_after_ = seconds;
    }
    // Files are sent with an ETag (of their bytes) and a Last-Modified, and a request
    // whose If-None-Match names the current ETag is answered 304, as a CDN does.
    void validators(bool on) {
        std::lock_guard lock(mutex_);
        validators_ = on;
    }
    static std::string etag_of(const std::string& body) {
        return "\"" + std::to_string(std::hash<std::string>{}(body)) + "\"";
    }
    // Downloads stop after `bytes` bytes of their file until release(); a later call moves the mark.
    void hold_after(std::size_t bytes) {
        {
            std::lock_guard lock(mutex_);
            hold_at_ = bytes;
        }
        gate_.notify_all();
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            hold_at_.reset();
        }
        gate_.notify_all();
    }
    std::vector<SeenRequest> requests() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    static constexpr std::size_t kSlice = 16 * 1024;

    void handle(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.path, req.get_header_value("Range"), req.get_header_value("If-None-Match"),
                         req.get_header_value("If-Modified-Since"), 0});
        handle_locked(req, res);
        seen_.back().status = res.status;
    }

    void handle_locked(const httplib::Request& req, httplib::Response& res) {
        if (const auto to = redirects_.find(req.path); to != redirects_.end()) {
            res.set_redirect(to->second, 302);
            return;
        }
        if (big_headers_.contains(req.path)) {
            res.status = 200;
            for (int i = 0; i < 40; ++i) res.set_header("X-Padding-" + std::to_string(i), std::string(10000, 'a'));
            res.set_content("hi", "text/plain");
            return;
        }
        if (endless_.contains(req.path) || drips_.contains(req.path)) {
            const bool drip = drips_.contains(req.path);
            res.status = 200;
            res.set_chunked_content_provider("application/octet-stream",
                                             [this, drip](std::size_t, httplib::DataSink& sink) {
                                                 static const std::string zeros(kSlice, '\0');
                                                 std::unique_lock lock(mutex_);
                                                 if (drip) gate_.wait_for(lock, std::chrono::milliseconds(500));
                                                 if (stopping_) return false;
                                                 lock.unlock();
                                                 return sink.write(zeros.data(), drip ? 10 : zeros.size());
                                             });
            return;
        }
        const auto it = files_.find(req.path);
        if (it == files_.end()) {
            res.status = missing_status_;
            if (retry_after_) res.set_header("Retry-After", std::to_string(*retry_after_));
            res.set_content("no such file", "text/plain");
            return;
        }
        const std::string body = it->second;
        if (validators_) {
            const std::string etag = etag_of(body);
            res.set_header("ETag", etag);
            res.set_header("Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT");
            if (req.get_header_value("If-None-Match") == etag) {
                res.status = 304;
                return;
            }
        }
        // Ranges are answered here: httplib's own answer to a range from the end on is a
        // 206 with a length that wraps around. The request is this server's own object.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::size_t from = 0;
        if (const auto start = range_start(req.get_header_value("Range")); start && accept_ranges_) {
            if (*start >= body.size()) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
                res.set_content("", "text/plain");
                return;
            }
            from = *start;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
                                                "/" + std::to_string(body.size()));
        } else {
            res.status = 200;
        }
        // The provider's offsets count from `from`; the hold mark counts in the whole file.
        res.set_content_provider(body.size() - from, "application/octet-stream",
                                 [this, body, from](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     const std::size_t at = from + offset;
                                     std::unique_lock lock(mutex_);
                                     gate_.wait(lock, [&] { return stopping_ || !hold_at_ || at < *hold_at_; });
                                     if (stopping_) return false;
                                     std::size_t n = std::min(length, kSlice);
                                     if (hold_at_) n = std::min(n, *hold_at_ - at);
                                     lock.unlock();
                                     return sink.write(body.data() + at, n);
                                 });
    }

    // N of "bytes=N-"; other forms are not used by curl -C -.
    static std::optional<std::size_t> range_start(const std::string& header) {
        constexpr std::string_view kPrefix = "bytes=";
        if (!header.starts_with(kPrefix) || !header.ends_with('-')) return std::nullopt;
        const std::string digits = header.substr(kPrefix.size(), header.size() - kPrefix.size() - 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return static_cast<std::size_t>(std::stoull(digits));
    }

    HttpServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        if (!server_->is_valid()) return;  // a certificate that could not be loaded
        server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        // The socket listens from here on; requests wait in its backlog until the thread accepts them.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() does nothing before the loop runs, so wait for it (briefly) to begin.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ > 0 && !server_->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> redirects_;
    std::set<std::string> endless_;
    std::set<std::string> drips_;
    std::set<std::string> big_headers_;
    std::vector<SeenRequest> seen_;
    std::optional<std::size_t> hold_at_;
    int missing_status_ = 404;
    std::optional<int> retry_after_;
    bool validators_ = false;
    bool accept_ranges_ = true;
    bool stopping_ = false;
};

}  // namespace ov::test
