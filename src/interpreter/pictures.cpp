// The picture command (150): show, move, erase and cancel the delayed
// requests of one picture or of a range of picture numbers.
#include <algorithm>
#include <vector>

#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "presentation/pictures/pictures.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The operation sits in the low nibble of element 1 and the show kind in the nibble above it.
enum Operation { kShow = 0, kMove = 1, kErase = 2, kCancel = 3 };
enum ShowKind { kFileFromString = 0, kFileFromVariable = 1, kTextPicture = 2, kWindowPicture = 3 };

// A 4-bit field: for the word 0x21, Field(word, 0) is 1 (move) and Field(word, 4) is 2 (text
// picture).
int Field(int32_t word, int shift) { return (word >> shift) & 0xF; }

// 64-bit, so `last - first + 1` cannot overflow even for the extreme 32-bit numbers.
struct Range {
  int64_t first = 0, last = 0;
};

// First and last picture number; the range bit takes the last number from
// the element the operation keeps it in, when the command has it.
Range PictureRange(Runtime& rt, Interpreter& in, const EventCommand& c, int operation) {
  // Bit 24 of element 1 turns the single number into a range. The end element depends on the
  // operation and only exists when the command is long enough: 15 for show and move, 6 for erase
  // and 3 for cancel. The end is ordered against the start, so 10 and 5 give 5 to 10.
  const size_t count = c.ints.size();
  const int32_t number = ReadInteger(rt, in, Int(c, 2));
  Range range{number, number};
  if (!(Int(c, 1) & (1 << 24))) return range;
  size_t element = 0;
  if ((operation == kShow || operation == kMove) && count >= 16) element = 15;
  if (operation == kErase && count >= 7) element = 6;
  if (operation == kCancel && count >= 4) element = 3;
  // Element 0 is the "too short" marker here, so the command acts on one picture.
  if (element == 0) return range;
  const int32_t end = ReadInteger(rt, in, Int(c, element));
  return {std::min(number, end), std::max(number, end)};
}

// Numbers of the existing pictures inside the range: moving, erasing and
// cancelling touch nothing else, so the work is bounded by the pictures.
std::vector<int32_t> ExistingIn(const Pictures& pictures, Range range) {
  std::vector<int32_t> numbers;
  for (const Picture& p : pictures.list) {
    if (p.number >= range.first && p.number <= range.last) numbers.push_back(p.number);
  }
  return numbers;
}

// Elements 3 to 11 and the delay go through ReadInteger, while blend, anchor, relative and zoom
// mode come from the nibbles of element 1. The colour is taken raw from element 13. Colour and
// delay fall back to their defaults when the command is shorter.
PictureArgs ShowOrMoveArgs(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t word = Int(c, 1);
  auto R = [&](size_t k) { return ReadInteger(rt, in, Int(c, k)); };
  PictureArgs a;
  a.duration = R(3);
  a.splitAcross = R(4);
  a.splitDown = R(5);
  a.pattern = R(6);
  a.opacity = R(7);
  a.x = R(8);
  a.y = R(9);
  a.zoom = R(10);
  a.angle = R(11);
  a.blend = Field(word, 8);
  a.anchor = Field(word, 12);
  // Only a field value of exactly 1 makes the position relative.
  a.relative = Field(word, 16) == 1;
  a.zoomMode = Field(word, 20);
  a.colour = c.ints.size() >= 14 ? Int(c, 13) : kPictureNeutralColour;
  a.delay = c.ints.size() >= 15 ? R(14) : 0;
  return a;
}

StepResult Pictures150(Runtime& rt, Interpreter& in, const EventCommand& c) {
  const int32_t word = Int(c, 1);
  const int operation = Field(word, 0);
  const Range range = PictureRange(rt, in, c, operation);
  switch (operation) {
    case kShow: {
      const int kind = Field(word, 4);
      // Kinds above the window picture show nothing.
      if (kind > kWindowPicture) break;
      // Showing creates every number in the range, unlike the other operations, which only touch
      // existing pictures; so a range wider than the limit shows nothing at all.
      if (range.last - range.first + 1 > kMaxPictureShowRange) break;
      PictureArgs a = ShowOrMoveArgs(rt, in, c);
      PictureRequestKind request = PictureRequestKind::ShowImage;
      // The variable kind reads the string variable named by element 12, and the text kind expands
      // text codes of the literal in this event's context. File and window kinds use the literal
      // as it is.
      if (kind == kFileFromVariable) {
        a.name = ToPlainText(ReadString(rt, in, Int(c, 12)));
      } else if (kind == kTextPicture) {
        a.name = ExpandTextCodes(rt, Str(c, 0), in.mapEventNumber, in.commonEventNumber, in.mapNumber);
        request = PictureRequestKind::ShowText;
      } else {
        a.name = Str(c, 0);
        if (kind == kWindowPicture) request = PictureRequestKind::ShowWindow;
      }
      for (int64_t p = range.first; p <= range.last; ++p) ShowPicture(rt, static_cast<int32_t>(p), request, a);
      break;
    }
    case kMove: {
      const PictureArgs a = ShowOrMoveArgs(rt, in, c);
      for (int32_t p : ExistingIn(rt.pictures, range)) MovePicture(rt, p, a);
      break;
    }
    case kErase: {
      const int32_t duration = ReadInteger(rt, in, Int(c, 3));
      const int32_t delay = c.ints.size() >= 5 ? ReadInteger(rt, in, Int(c, 4)) : 0;
      // As with show, the erase colour is taken raw, not through a variable.
      const int32_t colour = c.ints.size() >= 6 ? Int(c, 5) : kPictureNeutralColour;
      for (int32_t p : ExistingIn(rt.pictures, range)) ErasePicture(rt, p, duration, delay, colour);
      break;
    }
    case kCancel:
      for (int32_t p : ExistingIn(rt.pictures, range)) CancelPictureRequests(rt, p);
      break;
    // Unknown operations do nothing; every path continues the script.
    default: break;
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {150, "Picture", Pictures150},
};

}  // namespace

std::span<const CommandEntry> PictureCommands() { return kEntries; }

}  // namespace lantern
