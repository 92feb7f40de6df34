/*
 * Runs one libcurl easy handle inside a multi handle, so a download moves only when Poll is called
 * and never blocks longer than its wait. Start checks the address, builds both handles, sets the
 * limits and routes body pieces through Impl::Write to the caller's sink. Poll drives curl, and
 * when curl reports the handle done, Finish turns curl's result and the HTTP status into Complete
 * or Failed with a message. Impl holds all state between calls; Start calls Close first, so a new
 * transfer replaces a running one.
 */
#include "platform/http_transfer.h"

#include <curl/curl.h>

#include <mutex>

namespace lantern {

namespace {

// curl_global_init runs once per process however many transfers start.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpTransfer::Impl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  HttpState state = HttpState::Idle;
  HttpBodySink sink;
  int64_t received = 0;
  int64_t maxBytes = 0;
  bool tooLarge = false;
  bool sinkRefused = false;
  std::string error;
  std::string url;  // curl keeps a pointer to it until the transfer ends

  // With maxBytes 100 and 90 already received, a 20-byte piece makes 110 > 100, so it is refused
  // before reaching the sink; a body of exactly maxBytes still passes.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t n = size * count;
    // Returning less than was given aborts the transfer with a write error.
    if (self->received + static_cast<int64_t>(n) > self->maxBytes) {
      self->tooLarge = true;
      return 0;
    }
    // received counts only bytes the sink accepted, and the refusal flag lets Finish name it ahead
    // of every other cause.
    if (!self->sink(std::span(reinterpret_cast<const uint8_t*>(data), n))) {
      self->sinkRefused = true;
      return 0;
    }
    self->received += static_cast<int64_t>(n);
    return n;
  }

  // The easy handle leaves the multi before cleanup, and both pointers are nulled, so Close
  // followed by the destructor frees nothing twice.
  void Free() {
    if (easy) {
      if (multi) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (multi) {
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
  }

  // Complete needs both a clean curl result and a 2xx status. Failure causes are named in order:
  // sink refusal, then size (this code's own check or curl's announced-size check), then HTTP
  // status, otherwise curl's own text.
  void Finish(CURLcode result) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK && status >= 200 && status < 300) {
      state = HttpState::Complete;
    } else {
      state = HttpState::Failed;
      if (sinkRefused)
        error = "the received data could not be written";
      else if (tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        error = "the file is larger than the download limit of " + std::to_string(maxBytes) + " bytes";
      else if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR)
        error = "the server answered with status " + std::to_string(status);
      else
        error = curl_easy_strerror(result);
    }
  }
};

HttpTransfer::HttpTransfer() : impl_(std::make_unique<Impl>()) {}
HttpTransfer::~HttpTransfer() { impl_->Free(); }

bool HttpTransfer::Start(std::string_view url, const HttpLimits& limits, HttpBodySink sink) {
  // Frees any earlier handles and resets the state to Idle, so every failure return below leaves
  // the transfer Idle with Error() set.
  Close();
  Impl& m = *impl_;
  // A rejected address returns before curl is touched at all.
  if (!CheckHttpUrl(url, m.error)) return false;
  GlobalInit();
  m.multi = curl_multi_init();
  m.easy = curl_easy_init();
  if (!m.multi || !m.easy) {
    m.error = "the HTTP client could not be set up";
    m.Free();
    return false;
  }
  m.url.assign(url);
  m.maxBytes = limits.maxBytes;
  // Impl is reused across transfers, so the counters and flags from a previous one must be
  // cleared.
  m.tooLarge = m.sinkRefused = false;
  m.received = 0;
  m.sink = std::move(sink);
  CURL* e = m.easy;
  curl_easy_setopt(e, CURLOPT_URL, m.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects stay on the scheme the address began with: never from https
  // down to http, and never anywhere else.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : "http");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.caFile.c_str());
  // curl refuses an announced Content-Length above the limit up front; Write catches bodies whose
  // size was never announced.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(limits.timeoutSeconds));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeoutSeconds));
  // A status of 400 or more ends the transfer as an error instead of passing the error page to the
  // sink.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Loopback addresses bypass any proxy configured in the environment.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Lantern");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &m);
  if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
    m.error = "the HTTP client could not start the transfer";
    m.Free();
    return false;
  }
  // The state turns InProgress only once the handle has been added, so Poll never drives a
  // half-built transfer.
  m.state = HttpState::InProgress;
  return true;
}

// Performs once; if still running and waiting is allowed, waits for activity and performs again so
// data from the wait is handled now. Only a DONE message for this transfer's own handle finishes
// it.
HttpState HttpTransfer::Poll(int waitMs) {
  Impl& m = *impl_;
  if (m.state != HttpState::InProgress) return m.state;
  int running = 0;
  curl_multi_perform(m.multi, &running);
  if (running && waitMs > 0) {
    curl_multi_poll(m.multi, nullptr, 0, waitMs, nullptr);
    curl_multi_perform(m.multi, &running);
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m.multi, &queued)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == m.easy) m.Finish(msg->data.result);
  }
  return m.state;
}

HttpState HttpTransfer::State() const { return impl_->state; }

int64_t HttpTransfer::Received() const {
  return impl_->received;
}

// After Close or a failed Start there is no handle, so the answer is -1, as it is while curl knows
// no Content-Length.
int64_t HttpTransfer::Total() const {
  if (!impl_->easy) return -1;
  curl_off_t n = -1;
  curl_easy_getinfo(impl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n);
  return n;
}

const std::string& HttpTransfer::Error() const { return impl_->error; }

// Error() keeps the last message after Close; only the next Start clears it.
void HttpTransfer::Close() {
  impl_->Free();
  impl_->state = HttpState::Idle;
}

}  // namespace lantern
