// Message and choice windows driven by small scripts: what blocks, what the
// player's keys choose, and what happens to an owner that goes away.
#include <gtest/gtest.h>

#include "presentation/windows/windows.h"
#include "support/script_fixture.h"

namespace lantern {
namespace {

using namespace lantern::testing;

// Command 101 carries the message text as its only string.
EventCommand Message(std::string text) { return Cmd(101, {}, {std::move(text)}); }
EventCommand Choices(std::vector<std::string> rows, int cancelCode = 1, int options = 0) {
  // Packs the row count into bits 0–3, the cancel code into bits 4–7 and the options from bit 8;
  // three rows, cancel code 1 and options 2 give 3 | 16 | 512 = 531.
  const int32_t word = static_cast<int32_t>(rows.size() & 0xF) | (cancelCode << 4) | (options << 8);
  return Cmd(102, {word}, std::move(rows));
}
// A choice whose result k (0 cancel, 2.. rows, 100–102) stores k in V(9).
CommandList RecordChoice(EventCommand choices, int8_t indent = 0) {
  CommandList list;
  choices.indent = indent;
  list.push_back(choices);
  for (int k : {0, 1, 2, 3, 4, 5, 100, 101, 102}) {
    list.push_back(At(indent, Case(k)));
    list.push_back(At(static_cast<int8_t>(indent + 1), Let(V(9), k == 0 ? 1000 : k)));
  }
  list.push_back(At(indent, BranchEnd()));
  return list;
}

// Keys the test frames can press; `None` presses nothing.
enum class Key { None, Confirm, Cancel, Up, Down, Left, Right };

struct WindowGame : ScriptGame {
  // An auto-start event that runs once (V(99) turns it off at its end).
  void Once(CommandList list) {
    // Appended after the given commands, so the event stops only once the whole list has run.
    list.push_back(Let(V(99), 1));
    AddCommonEvent(std::move(list), Trigger(1, 2), V(99), 0);
  }
  // One frame: scripts, windows, drawing; `key` newly pressed this frame.
  void Frame(Key key = Key::None) {
    // Input is rebuilt from scratch each frame, so a key counts as newly pressed for exactly one
    // frame.
    rt.input = InputState{};
    InputState& in = rt.input;
    switch (key) {
      case Key::Confirm: in.pressed[0] = in.held[0] = true; break;
      case Key::Cancel: in.pressed[1] = in.held[1] = true; break;
      // Up and Down are given through `pulse4` as 8 and 2.
      case Key::Up: in.pulse4 = 8; break;
      case Key::Down: in.pulse4 = 2; break;
      case Key::Left: in.leftPressed = true; break;
      case Key::Right: in.rightPressed = true; break;
      case Key::None: break;
    }
    // Scripts run before the windows update, so a window closed in this frame lets its script
    // continue only at the next frame.
    RunFrame();
    UpdateWindows(rt);
    DrawMessageWindow(rt);
    DrawChoiceWindow(rt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

TEST(MessageWindow, BlocksItsScriptUntilTheConfirmAfterTheTextIsShown) {
  WindowGame g;
  g.Once({Let(V(1), 42), Message("HP \\v[1]\\c[2]!"), Let(V(2), 1)});
  g.Begin();
  g.Frame();
  EXPECT_TRUE(ViewMessage(g.rt).open);
  // `\v[1]` expands to 42 and `\c[2]` leaves no text behind.
  EXPECT_EQ(ViewMessage(g.rt).text, "HP 42! ");
  g.Frame(Key::Confirm);  // too early: nothing shown yet
  g.Frames(5);
  ASSERT_TRUE(ViewMessage(g.rt).waiting);
  g.Frames(30);
  EXPECT_EQ(g.Var(2), 0);
  g.Frame(Key::Confirm);
  EXPECT_FALSE(ViewMessage(g.rt).open);
  EXPECT_EQ(g.Var(2), 0);  // goes on at its next turn
  g.Frame();
  EXPECT_EQ(g.Var(2), 1);
}

TEST(MessageWindow, MessageAndFollowingChoicesOpenTogetherAndCloseTogether) {
  WindowGame g;
  CommandList list = {Message("Which?")};
  for (EventCommand& c : RecordChoice(Choices({"Yes", "No"}))) list.push_back(c);
  g.Once(list);
  g.Begin();
  g.Frames(12);
  EXPECT_TRUE(ViewMessage(g.rt).open);
  ASSERT_TRUE(ViewChoice(g.rt).open);
  EXPECT_EQ(ViewChoice(g.rt).rows, (std::vector<std::string>{"Yes", "No"}));
  // Down moves to the second row, whose case is 3, which is what V(9) receives.
  g.Frame(Key::Down);
  EXPECT_EQ(ViewChoice(g.rt).cursor, 1);
  g.Frame(Key::Confirm);
  EXPECT_FALSE(ViewChoice(g.rt).open);
  EXPECT_FALSE(ViewMessage(g.rt).open);
  g.Frame();
  EXPECT_EQ(g.Var(9), 3);
}

// Cancel code 1 leaves cancel without effect, 0 takes the cancel case, and 4 takes the case of the
// third row; option bits 1 and 2 enable Left (100) and Right (101).
TEST(ChoiceWindow, KeysAndOptionsGiveTheirResults) {
  struct Row {
    const char* what;
    int cancelCode, options;
    std::vector<Key> keys;
    int32_t want;  // V(9); 0: still open
  } rows[] = {
      {"confirm first", 1, 0, {Key::Confirm}, 2},
      {"up wraps to the last", 1, 0, {Key::Up, Key::Confirm}, 4},
      {"cancel without a cancel choice does nothing", 1, 0, {Key::Cancel}, 0},
      {"cancel branch", 0, 0, {Key::Cancel}, 1000},
      {"cancel to row 2", 4, 0, {Key::Cancel}, 4},
      {"left", 1, 1, {Key::Left}, 100},
      {"right", 1, 2, {Key::Right}, 101},
      {"left without its option", 1, 2, {Key::Left}, 0},
  };
  for (const Row& row : rows) {
    WindowGame g;
    g.Once(RecordChoice(Choices({"a", "b", "c"}, row.cancelCode, row.options)));
    g.Begin();
    g.Frames(8);
    ASSERT_TRUE(ViewChoice(g.rt).open) << row.what;
    for (Key k : row.keys) g.Frame(k);
    // Two more frames let the resumed script reach its case and write V(9).
    g.Frames(2);
    EXPECT_EQ(g.Var(9), row.want) << row.what;
  }
}

TEST(ChoiceWindow, CloseNowFromAnotherEvent) {
  for (int options : {0, 4}) {
    WindowGame g;
    g.Once(RecordChoice(Choices({"a", "b"}, 1, options)));
    // When V(5) is 1, this parallel event runs command 104 and sets V(5) to 2, so it acts only
    // once.
    g.AddCommonEvent({IfInt(V(5), 2, 1), Case(1), At(1, Cmd(104)), At(1, Let(V(5), 2)), BranchEnd()}, Trigger(3));
    g.Begin();
    g.Frames(8);
    WriteInt(g.rt, V(5), 1);
    g.Frames(3);
    EXPECT_FALSE(ViewChoice(g.rt).open);
    // Closed from outside, the choice gives 102 when option bit 4 is set, else the first row's
    // case 2.
    EXPECT_EQ(g.Var(9), options ? 102 : 2) << options;
  }
}

TEST(ChoiceWindow, EmptyRowsAreSkippedAndNeverHang) {
  {
    WindowGame g;
    g.rt.engine.choiceStartRow = 1;  // points at the empty row
    g.Once(RecordChoice(Choices({"a", "", "c"})));
    g.Begin();
    g.Frames(8);
    // The start row points at the empty row, so the cursor moves on to the next row with text.
    EXPECT_EQ(ViewChoice(g.rt).cursor, 2);
    g.Frame(Key::Up);
    EXPECT_EQ(ViewChoice(g.rt).cursor, 0);
    g.Frame(Key::Down);
    EXPECT_EQ(ViewChoice(g.rt).cursor, 2);
  }
  for (int count : {0, 3}) {
    WindowGame g;
    EventCommand c = Choices({}, 0);
    c.ints[1] |= count;  // more rows than texts: rows without text are empty
    g.Once(RecordChoice(c));
    g.Begin();
    g.Frames(8);
    g.Frame(Key::Up);
    g.Frame(Key::Down);
    g.Frame(Key::Cancel);
    g.Frame();
    // With no selectable row, the keys move nothing and cancel code 0 still ends the choice
    // through its cancel case.
    EXPECT_EQ(g.Var(9), 1000) << count;
  }
}

TEST(Windows, AnOwnerDiscardedWhileItsWindowIsOpenIsNotResumed) {
  WindowGame g;
  // A parallel event that shows a message and is discarded by its switch.
  g.AddCommonEvent({Message("bye"), Let(V(3), 1)}, Trigger(2, 2), V(1), 1);
  WriteInt(g.rt, V(1), 1);
  g.Begin();
  g.Frames(3);
  ASSERT_TRUE(ViewMessage(g.rt).open);
  WriteInt(g.rt, V(1), 0);
  // Turning V(1) off and refreshing discards the parallel event while its message is open.
  RefreshParallelCommonEvents(g.rt);
  g.Frames(10);
  g.Frame(Key::Confirm);
  g.Frames(2);
  EXPECT_FALSE(ViewMessage(g.rt).open);
  // The window closes on confirm, but the discarded owner never resumes, so V(3) stays 0 and
  // nothing is left busy.
  EXPECT_EQ(g.Var(3), 0);
  EXPECT_FALSE(WindowBusy(g.rt));
}

TEST(Windows, ChoiceAtAnIndentBeyondTheBranchLevelsWritesNoResult) {
  WindowGame g;
  EventCommand c = Choices({"a"});
  // An indent past the branch levels makes confirm write no result, yet the script still goes on.
  c.indent = 90;
  g.Once({c, Let(V(2), 1)});
  g.Begin();
  g.Frames(8);
  g.Frame(Key::Confirm);
  g.Frames(2);
  EXPECT_EQ(g.Var(2), 1);
}

TEST(KeyInput, WaitsAndWritesTheCodeOfTheKey) {
  struct Row {
    int32_t flags;
    Key key;
    int32_t want;
  } rows[] = {
      {0x80 | 0x10, Key::Confirm, 10}, {0x80 | 0x20, Key::Cancel, 11}, {0x80 | 0x1, Key::Down, 2},
      {0x80 | 0x10, Key::Cancel, 0},   {0x10, Key::None, 0},
  };
  // With flag 0x80 the command waits for a key; a matching key writes its code (10 confirm, 11
  // cancel, 2 down), while a key that does not match keeps it waiting.
  for (const Row& row : rows) {
    WindowGame g;
    g.Once({Let(V(4), -1), Cmd(123, {V(4), row.flags}), Let(V(5), 1)});
    g.Begin();
    g.Frames(3);
    g.Frame(row.key);
    g.Frame();
    // A row still waiting leaves V(4) at −1 and V(5) at 0; without 0x80, 0 is written at once and
    // the script continues.
    EXPECT_EQ(g.Var(4), row.flags & 0x80 && row.want == 0 ? -1 : row.want) << row.flags;
    EXPECT_EQ(g.Var(5), row.flags & 0x80 && row.want == 0 ? 0 : 1) << row.flags;
  }
}

}  // namespace
}  // namespace lantern
