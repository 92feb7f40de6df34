// A small HTTP/1.0 server on 127.0.0.1 for download tests: it answers the
// routes it was given on a thread of its own until it is destroyed. Paths
// without a route get 404.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>

namespace lantern::testing {

// One canned response. Its body can be cut short after `cutAt` bytes.
struct HttpRoute {
  // What happens after `cutAt` bytes of the body: the connection closes, or
  // with Stall::UntilResumed the rest follows once the test resumes.
  enum class Stall { Close, UntilResumed };
  HttpRoute(int status = 200, std::string body = {}, std::string extraHeaders = {},
            size_t cutAt = std::string::npos, Stall stall = Stall::Close)
      : status(status), body(std::move(body)), extraHeaders(std::move(extraHeaders)), cutAt(cutAt), stall(stall) {}
  int status;
  std::string body;
  std::string extraHeaders;  // e.g. "Location: /x\r\n"
  // The default of npos sends the whole body without a cut.
  size_t cutAt;
  Stall stall;
};

class LoopbackHttpServer {
 public:
  // The port in `addr` stays zero, so the system picks a free port, which getsockname then reads
  // back. A bind or listen failure throws before any thread starts. The thread starts last, after
  // `port_` and the socket are ready.
  explicit LoopbackHttpServer(std::map<std::string, HttpRoute> routes) : routes_(std::move(routes)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("loopback server: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve checks `stop_` at least every 20 ms and inside the stall wait, so the join returns soon.
  // The socket is closed only after the join, so Serve never uses a closed descriptor.
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_; }
  // The flag is never cleared: once it is set, every later stalled route sends its rest
  // immediately.
  void Resume() { resumed_ = true; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The short poll timeout lets the loop notice `stop_` even when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[1024];
      // Reads only until the end of the headers; a request body is ignored, and a connection that
      // closes early simply ends the read.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // Every accepted connection is counted, even one whose request was empty or unreadable.
      ++requests_;
      std::string path;
      size_t sp = request.find(' ');
      // The path is the text between the first and second spaces, so "GET /a HTTP/1.0" gives "/a".
      if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      auto it = routes_.find(path);
      HttpRoute route = it != routes_.end() ? it->second : HttpRoute{404, "not here"};
      // Content-Length always gives the full body size, even when the body is cut, so a client can
      // tell it received a short body.
      const std::string head = "HTTP/1.0 " + std::to_string(route.status) + " X\r\nContent-Length: " +
                               std::to_string(route.body.size()) + "\r\n" + route.extraHeaders + "\r\n";
      // Clamping turns the npos default into "the whole body".
      const size_t cut = std::min(route.cutAt, route.body.size());
      bool sent = Send(c, head + route.body.substr(0, cut));
      // Connections are served one at a time, so a stalled route holds up every later request
      // until Resume is called or the server is stopped.
      if (sent && cut < route.body.size() && route.stall == HttpRoute::Stall::UntilResumed) {
        while (!resumed_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Send(c, route.body.substr(cut));
      }
      ::close(c);
    }
  }

  // Loops because send may write only part of the data. MSG_NOSIGNAL turns a closed peer into an
  // error return instead of a SIGPIPE signal.
  static bool Send(int c, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  std::map<std::string, HttpRoute> routes_;
  std::atomic<bool> resumed_{false};
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace lantern::testing
