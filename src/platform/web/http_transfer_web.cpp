// The browser build's HTTP transfer: the page's own fetch, so downloads obey
// the browser's rules (CORS, mixed content, its certificates). The page keeps
// each request's received pieces in a queue that Poll drains; nothing calls
// back into the program, so a transfer closed early leaves nothing behind
// that could write into freed memory. A browser without fetch, a refused
// request, a failed status, a timeout or a body over the limit each end the
// transfer as Failed; none leaves it waiting.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/http_transfer.h"

namespace lantern {
namespace {

// Starts the request; its number, or 0 when the page has no fetch.
EM_JS(int, lantern_fetch_start, (const char* url, int timeoutMs, double maxBytes), {
  if (typeof fetch !== "function" || typeof AbortController !== "function") return 0;
  var table = Module.lanternFetches || (Module.lanternFetches = {next: 1, calls: {}});
  var id = table.next++;
  var call = {controller: new AbortController(), chunks: [], state: 0, error: "", total: -1, timer: 0};
  table.calls[id] = call;
  var address = UTF8ToString(url);
  var secure = /^https:/i.test(address);
  var fail = function(why) {
    if (call.state === 0) { call.state = 2; call.error = why; }
    clearTimeout(call.timer);
    call.controller.abort();
  };
  call.timer = setTimeout(function() { fail("no answer within " + Math.round(timeoutMs / 1000) + " s"); }, timeoutMs);
  fetch(address, {signal: call.controller.signal, credentials: "omit", redirect: "follow", cache: "no-store"})
    .then(function(response) {
      if (secure && !/^https:/i.test(response.url)) return fail("a redirect left https");
      if (!response.ok) return fail("the server answered with status " + response.status);
      var length = response.headers.get("Content-Length");
      if (length !== null && isFinite(Number(length))) call.total = Number(length);
      if (call.total > maxBytes) return fail("the file is larger than the download limit of " + maxBytes + " bytes");
      var done = function() { if (call.state === 0) call.state = 1; clearTimeout(call.timer); };
      if (!response.body) {
        return response.arrayBuffer().then(function(b) { call.chunks.push(new Uint8Array(b)); done(); });
      }
      var reader = response.body.getReader();
      var pump = function() {
        return reader.read().then(function(r) {
          if (call.state !== 0) return;
          if (r.done) return done();
          call.chunks.push(r.value);
          return pump();
        });
      };
      return pump();
    })
    .catch(function(e) { fail("the request was refused or failed (" + (e && e.message ? e.message : e) + ")"); });
  return id;
});

// 0 in progress, 1 complete (every piece queued), 2 failed; the announced
// size goes to *total (-1 while unknown).
EM_JS(int, lantern_fetch_state, (int id, double* total), {
  var call = Module.lanternFetches && Module.lanternFetches.calls[id];
  if (!call) return 2;
  HEAPF64[total >> 3] = call.total;
  return call.state;
});

// Moves up to `capacity` queued bytes to `out`; how many it moved.
EM_JS(int, lantern_fetch_take, (int id, unsigned char* out, int capacity), {
  var call = Module.lanternFetches && Module.lanternFetches.calls[id];
  var moved = 0;
  while (call && call.chunks.length > 0 && moved < capacity) {
    var piece = call.chunks[0];
    var n = Math.min(piece.length, capacity - moved);
    HEAPU8.set(piece.subarray(0, n), out + moved);
    moved += n;
    if (n === piece.length) call.chunks.shift(); else call.chunks[0] = piece.subarray(n);
  }
  return moved;
});

EM_JS(void, lantern_fetch_error, (int id, char* out, int capacity), {
  var call = Module.lanternFetches && Module.lanternFetches.calls[id];
  stringToUTF8(call ? call.error : "the transfer was lost", out, capacity);
});

EM_JS(void, lantern_fetch_close, (int id), {
  var table = Module.lanternFetches;
  var call = table && table.calls[id];
  if (!call) return;
  clearTimeout(call.timer);
  if (call.state === 0) { call.state = 2; call.controller.abort(); }
  delete table.calls[id];
});

constexpr int kPieceBytes = 64 << 10;

}  // namespace

struct HttpTransfer::Impl {
  int id = 0;
  HttpState state = HttpState::Idle;
  HttpBodySink sink;
  int64_t received = 0;
  int64_t total = -1;
  int64_t maxBytes = 0;
  std::string error;
  std::vector<unsigned char> piece;

  void Fail(std::string why) {
    state = HttpState::Failed;
    error = std::move(why);
    if (id) lantern_fetch_close(id);
    id = 0;
  }
};

HttpTransfer::HttpTransfer() : impl_(std::make_unique<Impl>()) {}
HttpTransfer::~HttpTransfer() { Close(); }

bool HttpTransfer::Start(std::string_view url, const HttpLimits& limits, HttpBodySink sink) {
  Close();
  Impl& m = *impl_;
  if (!CheckHttpUrl(url, m.error)) return false;
  m.maxBytes = limits.maxBytes;
  m.received = 0;
  m.total = -1;
  m.sink = std::move(sink);
  const int timeoutMs = static_cast<int>(std::clamp<int64_t>(int64_t(limits.timeoutSeconds) * 1000, 1, 1 << 30));
  m.id = lantern_fetch_start(std::string(url).c_str(), timeoutMs, static_cast<double>(limits.maxBytes));
  if (m.id == 0) {
    m.error = "this browser offers no fetch to download with";
    return false;
  }
  m.state = HttpState::InProgress;
  return true;
}

HttpState HttpTransfer::Poll(int) {
  Impl& m = *impl_;
  if (m.state != HttpState::InProgress) return m.state;
  double total = -1;
  // Read the state first: a complete request has queued every piece by then.
  const int state = lantern_fetch_state(m.id, &total);
  m.total = total >= 0 ? static_cast<int64_t>(total) : -1;
  m.piece.resize(kPieceBytes);
  while (int n = lantern_fetch_take(m.id, m.piece.data(), kPieceBytes)) {
    if (m.received + n > m.maxBytes) {
      m.Fail("the file is larger than the download limit of " + std::to_string(m.maxBytes) + " bytes");
      return m.state;
    }
    if (!m.sink(std::span<const uint8_t>(m.piece.data(), static_cast<size_t>(n)))) {
      m.Fail("the received data could not be written");
      return m.state;
    }
    m.received += n;
  }
  if (state == 1) {
    lantern_fetch_close(m.id);
    m.id = 0;
    m.state = HttpState::Complete;
  } else if (state == 2) {
    std::array<char, 512> why{};
    lantern_fetch_error(m.id, why.data(), static_cast<int>(why.size()));
    m.Fail(why.data());
  }
  return m.state;
}

HttpState HttpTransfer::State() const { return impl_->state; }
int64_t HttpTransfer::Received() const { return impl_->received; }
int64_t HttpTransfer::Total() const { return impl_->total; }
const std::string& HttpTransfer::Error() const { return impl_->error; }

void HttpTransfer::Close() {
  if (impl_->id) lantern_fetch_close(impl_->id);
  impl_->id = 0;
  impl_->state = HttpState::Idle;
}

}  // namespace lantern
