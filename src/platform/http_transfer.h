// One HTTP(S) transfer into memory, driven without blocking: the caller polls
// it once per frame. Only http and https are spoken, certificates and host
// names are verified, redirects stay on the scheme the transfer began with,
// and the body is bounded, so a script-built URL can neither reach local
// files or other protocols nor fill the memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

struct HttpLimits {
  int64_t maxBytes = 64ll << 20;  // body size; a larger announced or received body fails
  int timeoutSeconds = 300;       // the whole transfer
  int connectTimeoutSeconds = 30;
  int maxRedirects = 5;
  std::string caFile;             // extra trusted certificates (PEM); empty: the system's
};

enum class HttpState {
  Idle,        // nothing started, or closed
  InProgress,
  Complete,    // the whole body arrived with a 2xx status
  Failed,      // connection, TLS, HTTP status, size or time limit: see Error()
};

class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  /// true when `url` (http:// or https://, any case) could be handed to the
  /// transfer; false with Error() set otherwise (nothing runs then).
  bool Start(std::string_view url, const HttpLimits& limits);
  /// Moves the transfer on. Waits at most `waitMs` for network activity
  /// (0: never blocks).
  HttpState Poll(int waitMs = 0);
  HttpState State() const;
  int64_t Received() const;
  /// The announced size, or -1 while unknown.
  int64_t Total() const;
  /// The body of a complete transfer (moved out).
  std::vector<uint8_t> TakeBody();
  /// Why the transfer failed (UTF-8), for logs.
  const std::string& Error() const;
  /// Stops a running transfer and frees it; the state becomes Idle.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Whether `url` begins with http:// or https:// (ASCII case ignored).
bool IsHttpUrl(std::string_view url);

}  // namespace lantern
