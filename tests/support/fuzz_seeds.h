// Fuzz seed inputs made by our writers, kept in fuzz/corpus/<target>/.
// With LANTERN_WRITE_FUZZ_SEEDS set the seeds are (re)written; otherwise the
// committed files must still be what the writers make.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace lantern::testing {

// `seeds` maps "<target>/<name>" to the bytes of fuzz/corpus/<target>/<name>.seed.
inline void CheckFuzzSeeds(const std::map<std::string, std::vector<uint8_t>>& seeds) {
  const std::filesystem::path corpus = std::filesystem::path(LANTERN_SOURCE_DIR) / "fuzz" / "corpus";
  const bool write = std::getenv("LANTERN_WRITE_FUZZ_SEEDS") != nullptr;
  for (const auto& [name, bytes] : seeds) {
    const std::filesystem::path path = corpus / (name + ".seed");
    if (write) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(WriteFileAtomic(path, bytes).ok) << path;
    }
    auto committed = ReadWholeFile(path);
    ASSERT_TRUE(committed) << path << " is missing: run with LANTERN_WRITE_FUZZ_SEEDS=1";
    EXPECT_EQ(*committed, bytes) << path << " is stale: run with LANTERN_WRITE_FUZZ_SEEDS=1";
  }
}

}  // namespace lantern::testing
