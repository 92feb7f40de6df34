/*
 * Keeps many texts in one growing char buffer, each cell being an offset and a length into it.
 * Appends go to the end. Set rewrites a text in place when it fits, and otherwise appends it and
 * leaves the old bytes as dead room counted in unused_, which Compact reclaims. Runs let bulk
 * readers append through cached pointers between StartRun and EndRun.
 */
#include "data/text_cells.h"

#include <algorithm>

namespace lantern {

TextCells::TextCells(std::initializer_list<std::string_view> texts) {
  cells_.reserve(texts.size());
  for (std::string_view t : texts) push_back(t);
}

TextCells::TextCells(const std::vector<std::string>& texts) {
  cells_.reserve(texts.size());
  for (const std::string& t : texts) push_back(t);
}

// The copy takes all used_ bytes, dead room included, so the copied offsets stay valid and unused_
// carries over.
TextCells::TextCells(const TextCells& other)
    : buffer_(other.used_ ? new char[other.used_] : nullptr),
      capacity_(other.used_),
      used_(other.used_),
      cells_(other.cells_),
      unused_(other.unused_) {
  if (used_) std::memcpy(buffer_.get(), other.buffer_.get(), used_);
}

TextCells& TextCells::operator=(const TextCells& other) {
  // Copies first and then move-assigns, so the old buffer is freed only once the copy exists.
  if (this != &other) *this = TextCells(other);
  return *this;
}

bool TextCells::Set(size_t i, std::string_view text) {
  Cell& c = cells_[i];
  if (text.size() <= c.size) {  // fits where the old text was
    if (!text.empty()) std::memmove(buffer_.get() + c.start, text.data(), text.size());
    // The shrinkage becomes dead room: an 8-byte cell set to 3 bytes adds 5 to unused_.
    unused_ += c.size - text.size();
    c.size = static_cast<uint32_t>(text.size());
    return true;
  }
  // `text` may lie in the buffer that growing or compacting moves.
  const std::string copy(text);
  // The old room is left behind; compact once that is most of the buffer.
  if (unused_ + c.size > used_ / 2 && used_ > 4096) {
    // Zeroing the size keeps Compact from copying the old text; used_ 6000, unused_ 2000 and an
    // old 1500-byte cell give 3500 > 3000.
    c.size = 0;
    Compact();
  }
  if (!Reserve(copy.size())) return false;
  // Without compaction the old text becomes dead room; after it, c.size is already 0.
  unused_ += c.size;
  c = {static_cast<uint32_t>(used_), static_cast<uint32_t>(copy.size())};
  if (!copy.empty()) std::memcpy(buffer_.get() + used_, copy.data(), copy.size());
  used_ += copy.size();
  return true;
}

void TextCells::resize(size_t n) {
  // Dropped cells' texts become dead room; with no cell left, clear frees the buffer.
  for (size_t i = n; i < cells_.size(); ++i) unused_ += cells_[i].size;
  cells_.resize(n, Cell{0, 0});
  if (cells_.empty()) clear();
}

bool TextCells::Reserve(size_t n) {
  if (n <= capacity_ - used_ && n <= kMaxBytes - used_) return true;
  if (unused_ > used_ / 2) Compact();
  if (n > kMaxBytes - used_) return false;
  if (n > capacity_ - used_) {
    // Doubles plus 64, capped at 4 GiB, or just enough when more is asked: capacity 100, used 90
    // and n 20 give 264.
    const size_t capacity = std::max(used_ + n, std::min<size_t>(2 * capacity_ + 64, kMaxBytes));
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (used_) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }
  return true;
}

TextCells::Run TextCells::StartRun(size_t cells, size_t bytes) {
  Run run;
  // Past 4 GiB the run stays empty: Add always fails and EndRun does nothing.
  if (!Reserve(bytes)) return run;
  const size_t first = cells_.size();
  cells_.resize(first + cells);
  run.cell_ = cells_.data() + first;
  run.cellEnd_ = run.cell_ + cells;
  run.base_ = buffer_.get();
  run.at_ = run.base_ + used_;
  run.end_ = run.base_ + capacity_;
  return run;
}

TextCells::Run TextCells::ContinueRun(Run run, size_t bytes) {
  const size_t cells = static_cast<size_t>(run.cellEnd_ - run.cell_);
  EndRun(run);
  return StartRun(cells, bytes);
}

void TextCells::EndRun(const Run& run) {
  if (!run.cell_) return;
  // Cuts off the unset cells the run did not write and moves used_ past its last text.
  cells_.resize(static_cast<size_t>(run.cell_ - cells_.data()));
  used_ = static_cast<size_t>(run.at_ - run.base_);
}

bool TextCells::Grow(std::string_view text) {
  // `text` may lie in the buffer (a cell's own text).
  const std::string copy(text);
  return Reserve(copy.size()) && push_back(copy);
}

void TextCells::Compact() {
  if (unused_ == 0) return;
  // The new buffer holds exactly the live bytes, so the next append must grow it.
  const size_t capacity = used_ - unused_;
  std::unique_ptr<char[]> packed(capacity ? new char[capacity] : nullptr);
  size_t at = 0;
  for (Cell& c : cells_) {
    if (c.size) std::memcpy(packed.get() + at, buffer_.get() + c.start, c.size);
    c.start = static_cast<uint32_t>(at);
    at += c.size;
  }
  buffer_ = std::move(packed);
  capacity_ = capacity;
  used_ = at;
  unused_ = 0;
}

std::vector<std::string> TextCells::Strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

bool TextCells::operator==(const TextCells& other) const {
  if (size() != other.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if ((*this)[i] != other[i]) return false;
  return true;
}

}  // namespace lantern
