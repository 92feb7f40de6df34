// The one-buffer store of a database type's texts: cells change in place or
// move to the end, the buffer compacts, and copies are independent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace lantern
