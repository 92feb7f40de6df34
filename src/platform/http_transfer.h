// One HTTP(S) transfer, driven without blocking: the caller polls it once per
// frame, and the body goes to the caller's sink as it arrives. Only http and https are spoken, certificates and host
// names are verified, redirects stay on the scheme the transfer began with,
// and the body is bounded, so a script-built URL can neither reach local
// files or other protocols nor fill the memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

/// Takes the next piece of the body; false stops the transfer (it fails).
using HttpBodySink = std::function<bool(std::span<const uint8_t>)>;

class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  /// true when `url` (http:// or https://, any case) could be handed to the
  /// transfer; false with Error() set otherwise (nothing runs then). The
  /// body goes to `sink` piece by piece.
  bool Start(std::string_view url, const HttpLimits& limits, HttpBodySink sink);
  /// Moves the transfer on. Waits at most `waitMs` for network activity
  /// (0: never blocks).
  HttpState Poll(int waitMs = 0);
  HttpState State() const;
  int64_t Received() const;
  /// The announced size, or -1 while unknown.
  int64_t Total() const;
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
/// Whether `url` begins with https:// (ASCII case ignored).
bool IsHttpsUrl(std::string_view url);
/// IsHttpUrl, with `error` saying why not (what Start reports).
bool CheckHttpUrl(std::string_view url, std::string& error);

}  // namespace lantern
