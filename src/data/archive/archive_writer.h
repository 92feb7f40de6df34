// Writing packed data archives: the packer behind `lantern-tool pack` and
// the archives that tests build in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/archive/archive_key.h"

namespace lantern::archive {

// A file or folder to pack. Names are Shift-JIS; the root's name is unused.
struct PackNode {
  std::string name;
  bool directory = false;
  std::vector<uint8_t> data;
  uint64_t writeTime = 0;  // Windows file time
  std::vector<PackNode> children;

  static PackNode File(std::string name, std::string_view bytes);
  static PackNode Folder(std::string name, std::vector<PackNode> children = {});
};

struct PackOptions {
  Key key = AlternativeKey();
  uint16_t version = 2;  // 0 to 3; 0 and 1 store every file uncompressed
  bool compress = true;  // a file is compressed only when that makes it smaller
};

struct PackStats {
  size_t files = 0, directories = 0, compressed = 0;
  uint64_t bytesIn = 0;
};

// Packs the children of `root` (the archive's root folder) into `out`. False
// (with `error`) for a name that is empty, ".", "..", contains a separator or
// repeats another name of its folder when upper-cased, for a bad version, or
// when the archive would pass 4 GiB.
bool WriteArchive(const PackNode& root, const PackOptions& options, std::vector<uint8_t>& out,
                  std::string* error, PackStats* stats = nullptr);

}  // namespace lantern::archive
