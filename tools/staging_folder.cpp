/*
 * Prepares a hidden folder beside the target for a build to fill, then swaps it into place by
 * renames. Create must succeed first, because it fixes both paths. The build then writes into
 * Path(), and Commit either renames the staging folder onto an absent target, or carries the
 * target's extra files into it, moves the old target aside, renames, and deletes the old copy. The
 * destructor deletes a staging folder that was never committed.
 */
#include "staging_folder.h"

#include <cstdio>
#include <random>

namespace lantern::tool {

namespace fs = std::filesystem;

namespace {

std::string RandomSuffix() {
  char text[9];
  // Eight hex digits from random_device keep repeated or parallel builds beside the same target on
  // different names. A clash is still caught, because create_directory fails on an existing
  // folder.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(std::random_device{}()));
  return text;
}

}  // namespace

bool StagingFolder::Create(const fs::path& target, std::string& error) {
  std::error_code ec;
  fs::path t = fs::absolute(target, ec).lexically_normal();
  // A target written with a trailing separator has an empty file name, so its parent is the real
  // target.
  if (!t.has_filename()) t = t.parent_path();
  // A link to a folder: the folder it names is replaced and the link kept.
  if (!ec && fs::is_symlink(t)) t = fs::canonical(t, ec);
  if (ec || !t.has_filename()) {
    error = "cannot build into " + target.string();
    return false;
  }
  fs::file_status status = fs::status(t, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    error = target.string() + " exists and is not a folder";
    return false;
  }
  fs::create_directories(t.parent_path(), ec);
  if (ec) {
    error = "cannot make " + t.parent_path().string() + ": " + ec.message();
    return false;
  }
  // Hidden and beside the target, so the final move is a rename within one
  // file system.
  fs::path staging = t.parent_path() / ("." + t.filename().string() + ".lantern-tool-" + RandomSuffix());
  if (!fs::create_directory(staging, ec)) {
    error = "cannot make " + staging.string() + ": " + (ec ? ec.message() : "it already exists");
    return false;
  }
  target_ = t;
  staging_ = staging;
  return true;
}

bool StagingFolder::CarryOverOldFiles(std::string& error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(target_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Only entries the build did not produce are filled in, so the build's own files always win
    // over the old ones.
    fs::path dest = staging_ / it->path().lexically_relative(target_);
    std::error_code ignored;
    fs::file_status built = fs::symlink_status(dest, ignored);
    if (!it->is_symlink() && it->is_directory()) {
      if (!fs::exists(built))
        fs::create_directory(dest, it->path(), ec);
      else if (!fs::is_directory(built))
        it.disable_recursion_pending();  // the build put a file where the old folder was
    } else if (!fs::exists(built)) {
      if (it->is_symlink()) {
        fs::copy_symlink(it->path(), dest, ec);
      } else if (fs::create_hard_link(it->path(), dest, ec); ec) {
        ec.clear();
        fs::copy_file(it->path(), dest, ec);
      }
    }
    if (ec) {
      error = "cannot keep " + it->path().string() + ": " + ec.message();
      return false;
    }
  }
  if (ec) error = "cannot read " + target_.string() + ": " + ec.message();
  return !ec;
}

bool StagingFolder::Commit(std::string& error) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target_, ec))) {
    fs::rename(staging_, target_, ec);
    if (ec) {
      error = "cannot move the build to " + target_.string() + ": " + ec.message();
      return false;
    }
    committed_ = true;
    return true;
  }
  if (!CarryOverOldFiles(error)) return false;
  fs::perms mode = fs::status(target_, ec).permissions();
  // The staging folder takes the old target's permissions, so the swap does not change who may
  // read the game folder.
  if (!ec) fs::permissions(staging_, mode, ec);
  fs::path old = staging_;
  old += ".old";
  fs::rename(target_, old, ec);
  if (ec) {
    error = "cannot replace " + target_.string() + ": " + ec.message();
    return false;
  }
  fs::rename(staging_, target_, ec);
  if (ec) {
    error = "cannot move the build to " + target_.string() + ": " + ec.message();
    std::error_code back;
    // If the second rename fails, the old target is renamed back. A failure of that rename back is
    // not reported.
    fs::rename(old, target_, back);
    return false;
  }
  committed_ = true;
  // The target is already replaced at this point, so failing to delete the old copy is only a
  // warning and Commit still succeeds.
  fs::remove_all(old, ec);
  if (ec) std::fprintf(stderr, "lantern-tool: cannot remove the old game %s: %s\n", old.c_str(), ec.message().c_str());
  return true;
}

StagingFolder::~StagingFolder() {
  // The staging path is empty when Create was never called or failed, so there is nothing to
  // remove.
  if (committed_ || staging_.empty()) return;
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

}  // namespace lantern::tool
