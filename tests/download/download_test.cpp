// Downloads from a loopback server the test starts: into a folder and into
// a string, progress values, failures, and names and folders that try to
// leave the game folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "data/data_fixtures.h"
#include "download/download.h"
#include "interpreter/command_table.h"
#include "support/loopback_http.h"
#include "support/script_fixture.h"

namespace lantern::testing {
namespace {

namespace fs = std::filesystem;

// First of six consecutive variables the download keeps current; Progress reads all six, and index
// 5 is the status: 0 while running, 1 done, -1 failed.
constexpr int32_t kSys43 = 9000043;
// Contains \r\n, so matching it on disk shows bytes are stored without newline conversion.
const std::string kBody = "hello\r\nfrom the loopback";

class DownloadTest : public ::testing::Test {
 protected:
  // Roots the runtime's file layer in the temporary folder, so the command's destinations resolve
  // under folder.Root().
  DownloadTest() { game.rt.files = FileLayer(folder.Root()); }

  // Runs the download command (code 260).
  void Command(const std::string& url, const std::string& dest, int32_t var = 0, bool del = false) {
    Interpreter in;
    // Integer arguments are the delete flag and the variable number, text arguments the address
    // and the destination folder; the handler is called directly with a throwaway Interpreter.
    const EventCommand c = Cmd(260, {del ? 1 : 0, var}, {url, dest});
    FindCommand(260)->handler(game.rt, in, c);
  }
  // Frames of the scene loop's download step until the transfer ends.
  void Settle() {
    // Ten seconds bounds a transfer that never ends; the assertion below then fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game.rt.download.state.active && std::chrono::steady_clock::now() < deadline) {
      // Each call is one frame's worth of progress; the 1 ms sleep keeps the loop from spinning
      // while the server sends.
      UpdateDownload(game.rt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(game.rt.download.state.active);
  }
  std::array<int32_t, 6> Progress() {
    std::array<int32_t, 6> v{};
    for (int i = 0; i < 6; ++i) v[static_cast<size_t>(i)] = ReadInt(game.rt, kSys43 + i);
    return v;
  }
  std::optional<std::string> Disk(const std::string& rel) {
    // Callers pass forward-slash paths; a missing or unreadable file gives nullopt, which compares
    // unequal to any text.
    auto bytes = ReadWholeFile(folder.Root() / rel);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }

  TempGame folder;
  ScriptGame game;
  // Each route maps a path to status, body and extra headers; /slow.txt halts at exactly 1000
  // received bytes until Resume, /cut.txt with the same value ends in failure, /loop redirects to
  // itself and /elsewhere to https on port 1.
  LoopbackHttpServer server{{
      {"/files/note.txt", {200, kBody}},
      {"/files/zero.bin", {200, std::string("ab\0cd", 5)}},
      {"/files/", {200, "<html>index</html>"}},
      {"/hop", {302, "", "Location: /files/note.txt\r\n"}},
      {"/loop", {302, "", "Location: /loop\r\n"}},
      {"/elsewhere", {302, "", "Location: https://127.0.0.1:1/files/note.txt\r\n"}},
      {"/big.bin", {200, std::string(4096, 'x')}},
      {"/SaveData01.sav", {200, "from the network"}},
      {"/cut.txt", {200, std::string(3000, 'c'), "", 1000}},
      {"/slow.txt", {200, std::string(3000, 's'), "", 1000, HttpRoute::Stall::UntilResumed}},
  }};
};

TEST_F(DownloadTest, IntoFolderAndStringWithProgressValues) {
  // Dl\Inner does not exist beforehand, so the download creates both levels.
  Command(server.Url("/files/note.txt"), "Dl\\Inner", S(2));
  ASSERT_TRUE(game.rt.download.state.active);
  EXPECT_EQ(ReadInt(game.rt, kSys43 + 5), 0);  // running
  Settle();
  EXPECT_EQ(Disk("Dl/Inner/note.txt"), kBody);
  // A download into any other folder writes nothing under Save.
  EXPECT_FALSE(fs::exists(folder.Root() / "Save"));
  EXPECT_EQ(game.Text(2), kBody);
  const int32_t size = static_cast<int32_t>(kBody.size());
  auto v = Progress();
  // After success the first two values both equal the body's 24 bytes.
  EXPECT_EQ(v[0], size);
  EXPECT_EQ(v[1], size);
  EXPECT_EQ(v[5], 1);
  // The string variable's number is announced when the transfer starts.
  EXPECT_EQ(game.NoticeLines(), std::vector<std::string>{std::to_string(S(2))});
}

TEST_F(DownloadTest, DeleteFlagRemovesTheFileAfterReadingAndTextEndsAtZero) {
  // With the delete flag the file is read into the text and then removed; the text stops at the
  // zero byte, so of "ab\0cd" only "ab" is kept.
  Command(server.Url("/files/zero.bin"), "Dl", S(1), true);
  Settle();
  EXPECT_EQ(game.Text(1), "ab");
  EXPECT_TRUE(fs::is_empty(folder.Root() / "Dl"));
  EXPECT_FALSE(fs::exists(folder.Root() / "Save"));
  EXPECT_EQ(Progress()[5], 1);
}

// A file named like a save lands in its destination only: the player's save
// is replaced only when `Save` itself is the destination.
TEST_F(DownloadTest, ASaveFileNameReplacesOnlyItsDestination) {
  // An existing save that a download into Dl must not touch.
  ASSERT_TRUE(game.rt.files.WriteAtomic("Save\\SaveData01.sav", std::string_view("the player's save")).ok);
  Command(server.Url("/SaveData01.sav"), "Dl");
  Settle();
  EXPECT_EQ(Disk("Dl/SaveData01.sav"), "from the network");
  EXPECT_EQ(Disk("Save/SaveData01.sav"), "the player's save");
  // Naming Save as the destination does replace the existing file.
  Command(server.Url("/SaveData01.sav"), "Save");
  Settle();
  EXPECT_EQ(Disk("Save/SaveData01.sav"), "from the network");
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// While the body arrives it is only a temporary file; a transfer cut off
// midway leaves the file that had the name as it was, and nothing else.
TEST_F(DownloadTest, AHalfFinishedDownloadNeverLooksComplete) {
  Command(server.Url("/slow.txt"), "Dl");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (game.rt.download.state.received < 1000 && std::chrono::steady_clock::now() < deadline) UpdateDownload(game.rt);
  ASSERT_EQ(game.rt.download.state.received, 1000);
  auto during = Names(folder.Root() / "Dl");
  ASSERT_EQ(during.size(), 1u);
  // rfind at position 0 tests for a prefix: the partial body sits in a temporary file named
  // slow.txt.….part, never under slow.txt itself.
  EXPECT_EQ(during[0].rfind("slow.txt.", 0), 0u) << during[0];
  EXPECT_TRUE(during[0].ends_with(".part")) << during[0];
  // Lets the stalled server send the rest so the transfer can finish.
  server.Resume();
  Settle();
  EXPECT_EQ(Disk("Dl/slow.txt"), std::string(3000, 's'));
  EXPECT_EQ(Names(folder.Root() / "Dl"), std::vector<std::string>{"slow.txt"});

  // An earlier file under the name the cut transfer will try to use.
  ASSERT_TRUE(game.rt.files.WriteAtomic("Dl\\cut.txt", std::string_view("kept")).ok);
  Command(server.Url("/cut.txt"), "Dl");
  Settle();
  EXPECT_EQ(Progress()[5], -1);
  EXPECT_EQ(Disk("Dl/cut.txt"), "kept");
  // Two names means the failed transfer left no temporary file behind.
  EXPECT_EQ(Names(folder.Root() / "Dl").size(), 2u);  // slow.txt and cut.txt
}

TEST_F(DownloadTest, TrailingSlashSavesIndexAndRedirectIsFollowed) {
  // An empty folder is the game folder itself, and an address ending in / is saved as index.htm.
  Command(server.Url("/files/"), "");
  Settle();
  EXPECT_EQ(Disk("index.htm"), "<html>index</html>");
  Command(server.Url("/hop"), "R");
  Settle();
  // The redirected body is saved under the name from the requested address, hop, not note.txt.
  EXPECT_EQ(Disk("R/hop"), kBody);
  // With variable number 0 no number is announced.
  EXPECT_TRUE(game.NoticeLines().empty());
}

// Each failure: status -1, the active flag cleared, one notice, no file.
TEST_F(DownloadTest, FailuresEndWithStatusMinusOne) {
  // Takes the port of a server that shuts down when the lambda returns, leaving an address with no
  // listener.
  const int closedPort = [] {
    LoopbackHttpServer gone{{}};
    return gone.Port();
  }();
  struct Case {
    std::string url, folder, notice;
  } cases[] = {
      {server.Url("/nothing.txt"), "Dl", "ファイル nothing.txt のダウンロードでエラーが発生しました"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/a.txt", "Dl", "ファイル a.txt のダウンロードでエラー"},
      {server.Url("/loop"), "Dl", "ファイル loop のダウンロードでエラー"},
      {server.Url("/elsewhere"), "Dl", "ファイル elsewhere のダウンロードでエラー"},
      {"file:///etc/passwd", "Dl", "ファイル passwd のダウンロードに失敗しました URL=file:///etc/passwd"},
      {"ftp://127.0.0.1/x.txt", "Dl", "ファイル x.txt のダウンロードに失敗しました"},
      {"no-slash-at-all", "Dl", "URLのファイル名がありません => no-slash-at-all"},
  };
  LogFile log;
  log.Open(folder.Root() / "Log.txt");
  // Failures also write their reason to this log, checked after the loop.
  game.rt.download.log = &log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared per case so exactly one notice can be counted for each failure.
    game.reporter.notices.clear();
    Command(c.url, c.folder);
    Settle();
    EXPECT_EQ(Progress()[5], -1);
    ASSERT_EQ(game.NoticeLines().size(), 1u);
    // Compared by prefix, since some notices go on with details after the expected text.
    EXPECT_EQ(game.NoticeLines()[0].rfind(c.notice, 0), 0u) << game.NoticeLines()[0];
  }
  // None of the failures left a file, finished or temporary, in Dl.
  EXPECT_TRUE(fs::is_empty(folder.Root() / "Dl"));
  // The test-play log says why.
  const std::string logged = Disk("Log.txt").value_or("");
  EXPECT_NE(logged.find("download: failed, the server answered with status 404"), std::string::npos) << logged;
  EXPECT_NE(logged.find("download: failed, only http:// and https://"), std::string::npos) << logged;
  // A failed request never blocks the next one.
  Command(server.Url("/files/note.txt"), "Dl");
  Settle();
  EXPECT_EQ(Progress()[5], 1);
}

TEST_F(DownloadTest, SizeLimitStopsTheTransfer) {
  // A 1000-byte limit against a 4096-byte body: the transfer fails and writes the file nowhere.
  game.rt.download.settings.maxBytes = 1000;
  Command(server.Url("/big.bin"), "Dl");
  Settle();
  EXPECT_EQ(Progress()[5], -1);
  EXPECT_FALSE(fs::exists(folder.Root() / "Dl/big.bin"));
  EXPECT_FALSE(fs::exists(folder.Root() / "Save/big.bin"));
}

TEST_F(DownloadTest, NamesAndFoldersThatLeaveTheGameFolderAreRefused) {
  // A sibling of the game folder, reachable from inside only through the Link symlink.
  const fs::path outside = folder.Root().parent_path() / (folder.Root().filename().string() + "-outside");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, folder.Root() / "Link");
  const std::string url = server.Url("/files/note.txt");
  // Each case misuses the name or the folder: separators or .. in the name, device names, a colon,
  // a 128-character name, folders with .., a leading separator or drive, the symlink, and a
  // 256-character folder.
  struct Case {
    std::string url, folder;
  } cases[] = {
      {server.Url("/..\\..\\evil.txt"), "Dl"},  // a name with backslashes
      {server.Url("/files/.."), "Dl"},
      {server.Url("/CON"), "Dl"},
      {server.Url("/a:stream"), "Dl"},
      {server.Url("/" + std::string(128, 'n')), "Dl"},
      {url, "..\\up"},
      {url, "Dl\\..\\..\\up"},
      {url, "\\root"},
      {url, "C:\\Windows"},
      {url, "a/../../up"},
      {url, "Link"},
      {url, "Link\\deeper"},
      {url, std::string(256, 'd')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " into " + c.folder);
    game.reporter.notices.clear();
    Command(c.url, c.folder);
    Settle();
    EXPECT_EQ(Progress()[5], -1);
    EXPECT_EQ(game.NoticeLines().size(), 1u);
  }
  // All were refused before connecting: the server saw no request.
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(folder.Root().parent_path() / "up"));
  fs::remove_all(outside);
}

TEST_F(DownloadTest, SecondStartWhileRunningIsRefusedWithTheBusyNotice) {
  Command(server.Url("/files/note.txt"), "Dl");
  ASSERT_TRUE(game.rt.download.state.active);
  // A direct second start returns false while the first is active.
  EXPECT_FALSE(StartDownload(game.rt, server.Url("/big.bin"), "Other", false, 0));
  Command(server.Url("/big.bin"), "Other");
  ASSERT_EQ(game.NoticeLines().size(), 1u);
  EXPECT_EQ(game.NoticeLines()[0], "前のインターネット接続が未終了です、以下のURLに接続できませんでした");
  // The notice's second text is the refused address.
  EXPECT_EQ(game.reporter.notices[0].second, server.Url("/big.bin"));
  Settle();
  EXPECT_EQ(Disk("Dl/note.txt"), kBody);
  // The first download still finishes, and the refused one created nothing.
  EXPECT_FALSE(fs::exists(folder.Root() / "Other"));
}

// https against a server with a certificate of its own: refused until the
// certificate is trusted, and refused for a host name it does not name.
class TlsServer {
 public:
  explicit TlsServer(const fs::path& dir) {
    const std::string d = "'" + dir.string() + "'";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + d + "/key.pem -out " + d +
                             "/cert.pem >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    // Borrows a free loopback port from a server that closes as soon as the lambda returns.
    port_ = [] {
      LoopbackHttpServer probe{{}};
      return probe.Port();
    }();
    pid_ = ::fork();
    if (pid_ == 0) {
      // s_server with -WWW serves files relative to its working directory, so dir becomes the web
      // root and www/secret.txt is fetched as /secret.txt.
      if (::chdir(dir.c_str()) != 0) ::_exit(1);
      const std::string accept = "127.0.0.1:" + std::to_string(port_);
      ::execlp("openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept", accept.c_str(), "-cert", "cert.pem",
               "-key", "key.pem", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits up to 500 × 10 ms, five seconds, for the server to accept connections.
    for (int i = 0; i < 500 && !Listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Only a started child is stopped and reaped, so none is left running after the test.
  ~TlsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Probes by opening and closing a TCP connection to the port on 127.0.0.1.
  bool Listening() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }
  std::string Url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(DownloadTest, HttpsNeedsACertificateTheClientTrusts) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
  // Writing the file also creates www, which the certificate commands write into.
  game.rt.files.WriteAtomic("www\\secret.txt", std::string_view("over tls"));
  TlsServer tls(folder.Root() / "www");
  ASSERT_TRUE(tls.Listening());
  Command(tls.Url("127.0.0.1", "/secret.txt"), "Dl");
  Settle();
  // The default trust store lacks the self-signed certificate, so the first attempt fails with a
  // certificate error.
  EXPECT_EQ(Progress()[5], -1);
  EXPECT_NE(game.rt.download.state.lastError.find("certificate"), std::string::npos)
      << game.rt.download.state.lastError;
  // Trusts the certificate's own file; the failure right after shows host names are still checked.
  game.rt.download.settings.caFile = (folder.Root() / "www/cert.pem").string();
  Command(tls.Url("localhost", "/secret.txt"), "Dl");  // the certificate names 127.0.0.1 only
  Settle();
  EXPECT_EQ(Progress()[5], -1);
  Command(tls.Url("127.0.0.1", "/secret.txt"), "Dl");
  Settle();
  EXPECT_EQ(Progress()[5], 1) << game.rt.download.state.lastError;
  EXPECT_EQ(Disk("Dl/secret.txt"), "over tls");
}

TEST(DownloadPieces, FileNameFromTheAddress) {
  // Query and fragment are dropped before the last / is taken, even when they contain slashes.
  EXPECT_EQ(DownloadFileName("http://h/a/b.txt?x=1/2#f"), "b.txt");
  EXPECT_EQ(DownloadFileName("http://h/a/"), "index.htm");
  // With no path the host serves as the name; with no / at all there is no name.
  EXPECT_EQ(DownloadFileName("http://h"), "h");
  EXPECT_EQ(DownloadFileName("plain"), "");
  EXPECT_TRUE(IsSafeDownloadName("\x83\x5c.txt"));  // a Shift-JIS trail byte 0x5C is no separator
  // A device name stays refused with an extension added, as does a control character such as tab.
  EXPECT_FALSE(IsSafeDownloadName("lpt1.txt"));
  EXPECT_FALSE(IsSafeDownloadName("a\tb"));
  std::string path;
  EXPECT_TRUE(DownloadFolderPath("\\\\", path) == false);
  EXPECT_TRUE(DownloadFolderPath("a\\\\b\\", path));
  EXPECT_EQ(path, "a\\b");
  EXPECT_TRUE(DownloadFolderPath("", path));
  EXPECT_EQ(path, "");
}

// About once a second over the last five samples, in 64 bits.
TEST(DownloadPieces, SpeedAndRemainingTime) {
  DownloadState s;
  s.sampleCount = 1;
  s.total = 3'000'000'000;
  s.received = 1'000'000;
  s.elapsedMs = 500;
  UpdateDownloadSpeed(s);
  // Speed is computed once a full second has passed, not at 500 ms.
  EXPECT_EQ(s.speed, 0);  // not a second yet
  s.received = 2'500'000'000;
  s.elapsedMs = 1000;
  UpdateDownloadSpeed(s);
  // 2,500,000,000 bytes in the first second, more than an int32 holds; remaining is 500,000,000 /
  // 2,500,000,000, which truncates to 0.
  EXPECT_EQ(s.speed, 2'500'000'000);
  EXPECT_EQ(s.remainingSeconds, 0);
  for (int i = 2; i <= 7; ++i) {
    // Six more samples adding 1000 bytes a second: at 7000 ms received is 2,500,006,000.
    s.received = 2'500'000'000 + 1000ll * (i - 1);
    s.elapsedMs = 1000 * i;
    UpdateDownloadSpeed(s);
  }
  EXPECT_EQ(s.sampleCount, 5);
  EXPECT_EQ(s.speed, 1000);  // the oldest sample left the window
  // (3,000,000,000 − 2,500,006,000) / 1000 gives 499,994 seconds.
  EXPECT_EQ(s.remainingSeconds, (3'000'000'000 - s.received) / 1000);
}

}  // namespace
}  // namespace lantern::testing
