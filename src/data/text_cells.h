// The texts of a database type's cells, kept in one buffer. A type may hold
// a million short texts; one buffer with an offset per cell loads and frees
// them far faster than a string object per cell.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

class TextCells {
 public:
  TextCells() = default;
  TextCells(std::initializer_list<std::string_view> texts);
  explicit TextCells(const std::vector<std::string>& texts);
  TextCells(const TextCells& other);
  TextCells& operator=(const TextCells& other);
  TextCells(TextCells&&) noexcept = default;
  TextCells& operator=(TextCells&&) noexcept = default;

  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  /// The text of cell i (i < size()); valid until the cells change.
  std::string_view operator[](size_t i) const {
    const Cell c = cells_[i];
    return {buffer_.get() + c.start, c.size};
  }

  /// Appends a cell. False (nothing appended) when the buffer would pass
  /// 4 GiB of live text.
  bool push_back(std::string_view text) {
    const size_t n = text.size();
    if (n > capacity_ - used_ || n > kMaxBytes - used_) return Grow(text);
    cells_.emplace_back(static_cast<uint32_t>(used_), static_cast<uint32_t>(n));
    CopyShort(buffer_.get() + used_, text.data(), n);
    used_ += n;
    return true;
  }
  /// Replaces the text of cell i (i < size()); `text` may be another
  /// cell's. False (unchanged) as push_back.
  bool Set(size_t i, std::string_view text);
  /// Keeps the first n cells; added cells are empty.
  void resize(size_t n);
  /// n empty cells.
  void assign(size_t n) {
    clear();
    resize(n);
  }
  void clear() {
    cells_.clear();
    buffer_.reset();
    capacity_ = used_ = unused_ = 0;
  }
  /// Room for `cells` cells and `bytes` bytes of text.
  void reserve(size_t cells, size_t bytes = 0) {
    cells_.reserve(cells);
    Reserve(bytes);
  }

  std::vector<std::string> Strings() const;
  bool operator==(const TextCells& other) const;

 private:
  struct Cell {
    Cell() {}  // left unset: runs make room for cells they then write
    Cell(uint32_t s, uint32_t n) : start(s), size(n) {}
    uint32_t start, size;
  };

 public:
  /// A run of appends for bulk readers (a million texts at load). It holds
  /// the buffer's bookkeeping itself, so that a reader keeping it in a local
  /// variable pays no reload of the cells' fields after each copied text.
  /// Nothing else may change the cells while a run is open.
  class Run {
   public:
    /// Appends `text`; false (nothing appended) when the run has no room for
    /// it: ContinueRun makes more.
    bool Add(std::string_view text) {
      const size_t n = text.size();
      if (cell_ == cellEnd_ || n > static_cast<size_t>(end_ - at_)) return false;
      *cell_++ = Cell(static_cast<uint32_t>(at_ - base_), static_cast<uint32_t>(n));
      CopyShort(at_, text.data(), n);
      at_ += n;
      return true;
    }

   private:
    friend class TextCells;
    Cell *cell_ = nullptr, *cellEnd_ = nullptr;
    char *base_ = nullptr, *at_ = nullptr, *end_ = nullptr;
  };
  /// Opens a run of at most `cells` appends, with room for `bytes` bytes of text.
  Run StartRun(size_t cells, size_t bytes);
  /// Closes `run` and opens the next with room for `bytes` more bytes of text
  /// and the cells `run` had left; a run without room when the text would
  /// pass 4 GiB.
  Run ContinueRun(Run run, size_t bytes);
  /// Closes a run, keeping the texts it appended.
  void EndRun(const Run& run);

 private:
  static constexpr size_t kMaxBytes = UINT32_MAX;

  // Compacts or enlarges the buffer and appends `text` if it then fits.
  bool Grow(std::string_view text);
  // Makes room for n more bytes after used_; false past 4 GiB.
  bool Reserve(size_t n);
  void Compact();
  // Texts are mostly a few bytes long: copy them without a library call.
  static void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      std::memcpy(to, from, n);
    }
  }

  // Bytes [0, used_) hold the texts; the rest, up to capacity_, is
  // uninitialised room to append into (growing never zeroes it).
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
  std::vector<Cell> cells_;
  size_t unused_ = 0;  // bytes below used_ no cell refers to any more
};

}  // namespace lantern
