/*
 * Works out the player's home, config, data and state folders from an environment lookup, and the
 * pictures folder by running xdg-user-dir. UserDirsFrom takes each variable only when it is an
 * absolute path, else a folder under home; CurrentUserDirs feeds it the process environment.
 * PicturesDir reads the helper's output through RunForLine and falls back to home/Pictures on any
 * failure or unusable answer.
 */
#include "platform/user_dirs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace lantern {
namespace fs = std::filesystem;

namespace {

fs::path AbsoluteOr(const std::function<std::optional<std::string>(const char*)>& getenv, const char* name,
                    const fs::path& fallback) {
  auto value = getenv(name);
  // Only a non-empty value starting with '/' counts; a relative value such as "tmp" gives the
  // fallback.
  if (value && !value->empty() && (*value)[0] == '/') return fs::path(*value);
  return fallback;
}

// Standard output of `argv` (found on PATH, no shell), at most 4 KiB;
// nothing when it cannot run or fails. Waits at most two seconds for it.
std::optional<std::string> RunForLine(const char* const argv[]) {
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of the child; the dup2 onto fd 1 gives it a write end without
  // that flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[512];
  pollfd p{pipeFds[0], POLLIN, 0};
  // Each poll waits up to two seconds; reading stops once 4096 bytes or more are held, on a
  // timeout or at end of file.
  while (out.size() < 4096 && ::poll(&p, 1, 2000) > 0) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Reaps the child even when reading stopped early, retrying only when interrupted.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

UserDirs UserDirsFrom(const std::function<std::optional<std::string>(const char*)>& getenv) {
  UserDirs dirs;
  // Without an absolute HOME the other fallbacks turn relative too, such as ./.config.
  dirs.home = AbsoluteOr(getenv, "HOME", fs::path("."));
  dirs.configHome = AbsoluteOr(getenv, "XDG_CONFIG_HOME", dirs.home / ".config");
  dirs.dataHome = AbsoluteOr(getenv, "XDG_DATA_HOME", dirs.home / ".local" / "share");
  dirs.stateHome = AbsoluteOr(getenv, "XDG_STATE_HOME", dirs.home / ".local" / "state");
  return dirs;
}

UserDirs CurrentUserDirs() {
  return UserDirsFrom([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

fs::path PicturesDir(const UserDirs& dirs) {
  const fs::path fallback = dirs.home / "Pictures";
  const char* const argv[] = {"xdg-user-dir", "PICTURES", nullptr};
  auto out = RunForLine(argv);
  if (!out) return fallback;
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  // xdg-user-dir answers the home folder when the desktop names no pictures
  // folder; shots are kept out of the bare home folder.
  if (out->empty() || (*out)[0] != '/' || out->find('\n') != std::string::npos) return fallback;
  fs::path dir(*out);
  // Normalizing makes "/home/./u" and "/home/u" compare equal.
  if (dir.lexically_normal() == dirs.home.lexically_normal()) return fallback;
  return dir;
}

}  // namespace lantern
