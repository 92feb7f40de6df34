// The one-buffer store of a database type's texts: cells change in place or
// move to the end, the buffer compacts, copies are independent, and bulk
// readers append through runs; and the scan for a stored text's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/byte_reader.h"
#include "data/text_cells.h"

namespace lantern {
namespace {

TEST(TextCells, SetsGrowShrinkAndCompactWithoutDisturbingOtherCells) {
  TextCells cells{"alpha", "", "gamma"};
  std::vector<std::string> model = {"alpha", "", "gamma"};
  // Many changes of every size, including a cell's own text and another's.
  for (int round = 0; round < 3000; ++round) {
    const size_t i = static_cast<size_t>(round * 7) % model.size();
    std::string text(static_cast<size_t>(round * 13 % 97), static_cast<char>('a' + round % 26));
    if (round % 5 == 0) text = model[(i + 1) % model.size()];
    ASSERT_TRUE(cells.Set(i, round % 5 == 0 ? cells[(i + 1) % model.size()] : std::string_view(text)));
    model[i] = text;
    if (round % 400 == 0) {
      cells.push_back("new");
      model.push_back("new");
    }
    ASSERT_EQ(cells.Strings(), model) << round;
  }
  TextCells copy = cells;
  copy.Set(0, "changed");
  EXPECT_EQ(cells.Strings(), model);
  EXPECT_FALSE(copy == cells);
  copy.Set(0, model[0]);
  EXPECT_TRUE(copy == cells);

  cells.resize(2);
  cells.resize(4);
  EXPECT_EQ(cells.Strings(), (std::vector<std::string>{model[0], model[1], "", ""}));
  cells.assign(2);
  EXPECT_EQ(cells.Strings(), (std::vector<std::string>{"", ""}));
}

// A run that starts with too little room continues, keeping the cells before
// it and those it appended; the cells stay usable afterwards.
TEST(TextCells, RunsAppendPastTheirFirstRoom) {
  TextCells cells{"before"};
  std::vector<std::string> model = {"before"};
  TextCells::Run run = cells.StartRun(300, 16);
  for (int i = 0; i < 300; ++i) {
    const std::string text(static_cast<size_t>(i % 23), static_cast<char>('a' + i % 26));
    if (!run.Add(text)) {
      run = cells.ContinueRun(run, text.size());
      ASSERT_TRUE(run.Add(text)) << i;
    }
    model.push_back(text);
  }
  EXPECT_FALSE(run.Add("one too many"));
  cells.EndRun(run);
  EXPECT_EQ(cells.Strings(), model);
  ASSERT_TRUE(cells.Set(1, "changed after the run"));
  cells.push_back("after");
  model[1] = "changed after the run";
  model.push_back("after");
  EXPECT_EQ(cells.Strings(), model);
  // A run ended early keeps only what it appended.
  TextCells partial;
  TextCells::Run short_run = partial.StartRun(10, 64);
  ASSERT_TRUE(short_run.Add("one"));
  partial.EndRun(short_run);
  EXPECT_EQ(partial.Strings(), std::vector<std::string>{"one"});
}

// Every length up to past the word-wise limit, with the zero at every place
// or missing, and with only the string's own bytes readable or more.
TEST(StoredText, LengthStopsAtTheFirstZeroWithinTheStoredBytes) {
  for (size_t n = 0; n <= 70; ++n)
    for (size_t zero = 0; zero <= n; ++zero)  // zero == n: none inside
      for (size_t extra : {size_t{0}, size_t{9}}) {
        std::string bytes(n + extra, 'x');
        if (zero < n) bytes[zero] = '\0';
        if (extra) bytes[n] = '\0';  // a zero just past the string must not count
        if (zero + 2 < n) bytes[zero + 2] = '\0';
        ASSERT_EQ(StoredTextLength(bytes.data(), n, bytes.size()), zero) << n << " " << zero << " " << extra;
      }
}

}  // namespace
}  // namespace lantern
