// A folder that is filled beside its target and moved into place whole, so
// that a build that fails half-way leaves the target as it was.
#pragma once

#include <filesystem>
#include <string>

namespace lantern::tool {

class StagingFolder {
 public:
  // Prepares a hidden, empty folder beside `target`. `error` says why not
  // when it returns false (the target is a file, the folder cannot be made).
  bool Create(const std::filesystem::path& target, std::string& error);
  // Where the build writes.
  const std::filesystem::path& Path() const { return staging_; }
  const std::filesystem::path& Target() const { return target_; }

  // Moves the staging folder into place. Files of an existing target that the
  // build did not produce (saves, Game.ini, files added by hand) are carried
  // over first, so the result is what writing over the target gave, reached
  // in one step. On failure the target is left as it was.
  bool Commit(std::string& error);

  // Removes the staging folder unless it was committed.
  ~StagingFolder();

 private:
  bool CarryOverOldFiles(std::string& error);

  std::filesystem::path target_, staging_;
  bool committed_ = false;
};

}  // namespace lantern::tool
