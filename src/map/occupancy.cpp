/*
 * Indexes characters by cell in a chained hash table. `heads` holds each bucket's first place,
 * `next` links places in the same bucket, and `bucketOf` records each place's bucket so that it
 * can be unlinked. RebuildOccupancy sizes and fills the table from a character vector.
 * UpdateOccupancy must be called for a place whenever that character's cell changes. FirstInCell
 * starts a bucket walk that callers filter by exact cell. Places are indexes into the same vector
 * passed to both rebuild and update.
 */
#include "map/occupancy.h"

#include <algorithm>

#include "map/character.h"

namespace lantern {
namespace {

// C++ `%` keeps the sign of `a`, so a negative remainder is moved into 0…n−1, e.g. Wrap(−3, 10) =
// 7. `n` must not be zero, which RebuildOccupancy ensures by keeping cellsX and cellsY at least 1.
int32_t Wrap(int32_t a, int32_t n) {
  int32_t r = a % n;
  return r < 0 ? r + n : r;
}

int32_t BucketOf(const Occupancy& occ, int32_t x, int32_t y) {
  const uint32_t wx = static_cast<uint32_t>(Wrap(x, occ.cellsX)), wy = static_cast<uint32_t>(Wrap(y, occ.cellsY));
  // Masking works because the bucket count is always a power of two, so `mask` is all low bits
  // set.
  return static_cast<int32_t>(((wx * 73856093u) ^ (wy * 19349663u)) & occ.mask);
}

void Unlink(Occupancy& occ, int32_t place) {
  const int32_t b = occ.bucketOf[static_cast<size_t>(place)];
  if (b < 0) return;
  // Walking a pointer to the link makes removing the chain head and removing a middle place the
  // same assignment.
  int32_t* link = &occ.heads[static_cast<size_t>(b)];
  while (*link != -1 && *link != place) link = &occ.next[static_cast<size_t>(*link)];
  if (*link == place) *link = occ.next[static_cast<size_t>(place)];
  occ.bucketOf[static_cast<size_t>(place)] = -1;
}

// Pushes the place at the bucket head and remembers the indexed cell, so that UpdateOccupancy can
// tell when the character has moved.
void Link(Occupancy& occ, const Character& c, int32_t place) {
  const int32_t b = BucketOf(occ, c.cellX, c.cellY);
  const auto p = static_cast<size_t>(place);
  occ.next[p] = occ.heads[static_cast<size_t>(b)];
  occ.heads[static_cast<size_t>(b)] = place;
  occ.bucketOf[p] = b;
  occ.indexedX[p] = c.cellX;
  occ.indexedY[p] = c.cellY;
}

}  // namespace

void RebuildOccupancy(Occupancy& occ, const std::vector<Character>& characters, int32_t cellsX, int32_t cellsY) {
  const size_t n = characters.size();
  size_t buckets = 64;
  while (buckets < 4 * n) buckets *= 2;
  occ.cellsX = std::max(cellsX, 1);
  occ.cellsY = std::max(cellsY, 1);
  occ.mask = static_cast<uint32_t>(buckets - 1);
  occ.heads.assign(buckets, -1);
  occ.next.assign(n, -1);
  occ.bucketOf.assign(n, -1);
  occ.indexedX.assign(n, 0);
  occ.indexedY.assign(n, 0);
  for (size_t i = 0; i < n; ++i) Link(occ, characters[i], static_cast<int32_t>(i));
}

void UpdateOccupancy(Occupancy& occ, const std::vector<Character>& characters, int32_t place) {
  const auto p = static_cast<size_t>(place);
  // Places outside the index or outside the vector are ignored rather than touched.
  if (p >= occ.bucketOf.size() || p >= characters.size()) return;
  const Character& c = characters[p];
  if (occ.bucketOf[p] >= 0 && occ.indexedX[p] == c.cellX && occ.indexedY[p] == c.cellY) return;
  Unlink(occ, place);
  Link(occ, c, place);
}

int32_t FirstInCell(const Occupancy& occ, int32_t x, int32_t y) {
  // Before any rebuild there are no buckets, and the walk ends at once.
  if (occ.heads.empty()) return -1;
  return occ.heads[static_cast<size_t>(BucketOf(occ, x, y))];
}

}  // namespace lantern
