// Map characters by the cell they stand on, so that a collision test looks
// at the few characters near its target instead of every character. Buckets
// are keyed by the cell wrapped onto the map; a lookup still compares the
// exact cells, so stale or colliding buckets only cost time.
#pragma once

#include <cstdint>
#include <vector>

namespace lantern {

struct Character;

struct Occupancy {
  std::vector<int32_t> heads;         ///< bucket -> first character place; -1 none
  std::vector<int32_t> next;          ///< place -> next place in the same bucket
  std::vector<int32_t> bucketOf;      ///< place -> its bucket; -1 not indexed
  std::vector<int32_t> indexedX, indexedY;  ///< the cell each place was indexed at
  int32_t cellsX = 1, cellsY = 1;     ///< 2W and 2H (wrapping of the keys)
  uint32_t mask = 0;
};

/// Indexes every character of `characters` for a map of `cellsX` × `cellsY` cells.
void RebuildOccupancy(Occupancy& occ, const std::vector<Character>& characters, int32_t cellsX, int32_t cellsY);

/// Moves character `place` to the bucket of its current cell (no-op when unchanged).
void UpdateOccupancy(Occupancy& occ, const std::vector<Character>& characters, int32_t place);

/// First place in the bucket of cell (x, y), then `occ.next[place]`; -1 ends.
int32_t FirstInCell(const Occupancy& occ, int32_t x, int32_t y);

}  // namespace lantern
