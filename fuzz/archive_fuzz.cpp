// Fuzzes the archive reader: the input is an archive's plain bytes (they
// are scrambled with the no-key key before opening, so mutations hit the
// structure). Opening, lookups, listings and reads must fail cleanly.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "data/archive/archive_reader.h"

using namespace lantern::archive;

namespace {

void Walk(Archive& a, const Entry& dir, std::vector<std::string>& path, std::set<uint32_t>& visited, int& budget) {
  if (!visited.insert(dir.dataOffset).second || path.size() > 8) return;
  std::vector<Entry> entries;
  if (!a.List(dir, entries, nullptr)) return;
  for (const Entry& e : entries) {
    if (--budget < 0) return;
    auto name = a.Name(e);
    if (!name) continue;
    path.push_back(*name);
    a.Find(path, e.IsDirectory());
    if (e.IsDirectory()) {
      Walk(a, e, path, visited, budget);
    } else {
      std::vector<uint8_t> out;
      a.Read(e, out, nullptr);
      uint8_t some[16];
      a.ReadStored(e, e.size / 2, std::span(some, e.size > 32 ? 16 : 0));
    }
    path.pop_back();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const Key key = DeriveKey(std::nullopt);
  ApplyKey(bytes, 0, key);
  auto a = Archive::Open(MakeMemorySource(std::move(bytes)), key, nullptr);
  if (!a) return 0;
  auto root = a->Root();
  if (!root) return 0;
  std::vector<std::string> path;
  std::set<uint32_t> visited;
  int budget = 2000;
  Walk(*a, *root, path, visited, budget);
  a->Find("BasicData\\..\\.\\BASICDATA\\DataBase.dat", false);
  a->Find("\\\\..\\x", true);
  return 0;
}
