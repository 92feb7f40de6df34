// Decoding of VariableIds for the four access operations. The number ranges do
// not overlap, so the tests below may run in any order; the hot ranges (the
// variable sets) come first.
#include "variables/variable_access.h"

#include <string>

#include "data/game_text_format.h"
#include "platform/text.h"
#include "platform/reporter.h"
#include "variables/variable_space.h"
#include "variables/variable_internal.h"

namespace lantern {
namespace {

// Inclusive range test without overflow.
constexpr bool In(int32_t id, int32_t lo, int32_t hi) { return id >= lo && id <= hi; }

// 1000000000–1199999999 covers the user and changeable databases, and 1300000000–1399999999 the
// system database; 1200000000–1299999999 is not a database cell.
constexpr bool IsDatabaseId(int32_t id) {
  return In(id, 1000000000, 1199999999) || In(id, 1300000000, 1399999999);
}

// The vector only ever grows; new elements are value-initialised, so slots never written read as 0
// or "".
template <typename T>
void GrowTo(std::vector<T>& v, size_t index) {
  if (v.size() <= index) v.resize(index + 1);
}

// Takes the one-shot map override: the map for this access (resolved lazily
// to the current map when the override was unset) and resets it.
struct MapChoice {
  int32_t map;
  int32_t Resolve(const VariableSpace& vs) const {
    // A negative value means no override was set.
    if (map >= 0) return map;
    return vs.Hooks().CurrentMap();
  }
};
MapChoice TakeOverride(VariableSpace& vs) {
  // Reading the override resets it to -1, so it applies to exactly one access.
  MapChoice c{vs.store.mapOverride};
  vs.store.mapOverride = -1;
  return c;
}

const std::string& RetiredReadText() {
  return LANTERN_SJIS("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません");
}

int32_t ReadMapSelf(const VariableStore& s, int32_t map, int32_t id) {
  // For example, 1000053 gives event 5 and slot 3; 1100053 decodes the same way because only the
  // last five digits count.
  int32_t e = (id % 100000) / 10, n = id % 10;
  // Out-of-range map, event or slot numbers read as 0 without growing anything.
  if (map < 0 || static_cast<size_t>(map) >= s.mapSelf.size()) return 0;
  const auto& events = s.mapSelf[map];
  if (static_cast<size_t>(e) >= events.size()) return 0;
  const auto& slots = events[e];
  return static_cast<size_t>(n) < slots.size() ? slots[n] : 0;
}

void WriteMapSelf(VariableStore& s, int32_t map, int32_t id, int32_t value) {
  if (map < 0) return;  // no map loaded: nothing to hold the value
  int32_t e = (id % 100000) / 10, n = id % 10;
  GrowTo(s.mapSelf, map);
  auto& events = s.mapSelf[map];
  GrowTo(events, e);
  auto& slots = events[e];
  GrowTo(slots, n);
  slots[n] = value;
}

bool IsCommonStringSlot(int32_t slot) { return slot >= 5 && slot <= 9; }

uint32_t ClockMillis(VariableSpace& vs) { return vs.Hooks().ClockMillis(); }

}  // namespace

int32_t ReadInt(VariableSpace& vs, int32_t id, Database* altChangeable) {
  // The override is taken before any branch, so every integer read consumes it, including reads of
  // sets and other non-map ranges.
  MapChoice map = TakeOverride(vs);
  VariableStore& s = vs.store;
  if (In(id, 2000000, 2999999)) {
    // For example, 2300042 gives set 300042 / 100000 = 3 and index 2300042 % 100000 = 42.
    uint32_t set = static_cast<uint32_t>(id - 2000000) / 100000, i = static_cast<uint32_t>(id) % 100000;
    if (set >= s.sets.size() || i >= s.sets[set].size()) return 0;
    return s.sets[set][i];
  }
  if (In(id, 1500000, 1599999)) {
    NoticeWithLocation(vs, RetiredReadText());
    return 0;
  }
  if (id < 1000000) return id;
  if (In(id, 1000000, 1499999)) return ReadMapSelf(s, map.Resolve(vs), id);
  if (In(id, 15000000, 15999999)) {
    // For example, 15001207 gives common event 1207 / 100 = 12 and slot 7.
    int32_t c = (id % 1000000) / 100, n = id % 100;
    // Slots 5–9 hold strings, so an integer read of them gives 0.
    if (IsCommonStringSlot(n) || static_cast<size_t>(c) >= s.commonSelfInts.size()) return 0;
    const auto& slots = s.commonSelfInts[c];
    return static_cast<size_t>(n) < slots.size() ? slots[n] : 0;
  }
  if (In(id, 3000000, 3999999)) {
    NoticeWithLocation(vs, FormatGameText(LANTERN_SJIS("「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), id));
    // A string variable number read as an integer raises a notice and gives -1.
    return -1;
  }
  if (In(id, 8000000, 8999999)) {
    uint32_t n = static_cast<uint32_t>(id % 8000000);
    uint32_t state = vs.random(GameRandom::kAdvance, 0, ClockMillis(vs));
    // The result lies in 0–n. For example, 8000006 with a state of 20 gives 20 % 7 = 6, and n + 1
    // cannot overflow because n is at most 999999.
    return static_cast<int32_t>(state % (n + 1));
  }
  if (In(id, 9000000, 9099999)) return ReadSystemVariable(vs, id % 1000000);
  // Numbers 9190000–9199999 match no range here and read as 0.
  if (In(id, 9100000, 9189999)) return ReadCharacter(vs, id);
  if (IsDatabaseId(id)) return ReadDatabaseInt(vs, id, altChangeable);
  return 0;
}

std::string ReadString(VariableSpace& vs, int32_t id, Database* altChangeable) {
  // String reads leave the map override alone: no string lives in a
  // map-event self variable.
  const VariableStore& s = vs.store;
  if (In(id, 3000000, 3999999)) {
    // i runs from 0 to 999999; a number past the stored strings reads as "".
    size_t i = static_cast<size_t>(id % 1000000);
    return i < s.strings.size() ? s.strings[i] : std::string();
  }
  if (In(id, 1500000, 1599999)) {
    NoticeWithLocation(vs, RetiredReadText());
    return std::string(kErrorText);
  }
  if (In(id, 15000000, 15999999)) {
    int32_t c = (id % 1000000) / 100, n = id % 100;
    if (!IsCommonStringSlot(n)) return std::string(kErrorText);
    if (static_cast<size_t>(c) >= s.commonSelfStrings.size()) return {};
    const auto& slots = s.commonSelfStrings[c];
    // Slot n is stored at index n - 5, so slot 5 is element 0.
    return static_cast<size_t>(n - 5) < slots.size() ? slots[n - 5] : std::string();
  }
  // Only system string numbers 1–6 and 10–15 produce text; every other number gives "".
  if (In(id, 9900000, 9999999)) return ReadSystemString(vs, id % 100000);
  if (IsDatabaseId(id)) return ReadDatabaseString(vs, id, altChangeable);
  // Every other number, including literals below 1000000, gives "<<ERROR>>".
  return std::string(kErrorText);
}

void WriteInt(VariableSpace& vs, int32_t id, int32_t value) {
  MapChoice map = TakeOverride(vs);
  VariableStore& s = vs.store;
  if (In(id, 2000000, 2999999)) {
    uint32_t set = static_cast<uint32_t>(id - 2000000) / 100000, i = static_cast<uint32_t>(id) % 100000;
    // Unlike reads, writes grow the containers to reach the target index.
    GrowTo(s.sets, set);
    GrowTo(s.sets[set], i);
    s.sets[set][i] = value;
    return;
  }
  if (In(id, 1500000, 1599999)) {
    NoticeWithLocation(vs, LANTERN_SJIS("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です、格納できません"));
    return;
  }
  // A literal number has no storage behind it, so writing to one raises a notice instead.
  if (id < 1000000) {
    NoticeWithLocation(vs, FormatGameText(LANTERN_SJIS("格納先IDが1000000未満です => %d"), id));
    return;
  }
  if (In(id, 1000000, 1499999)) return WriteMapSelf(s, map.Resolve(vs), id, value);
  if (In(id, 15000000, 15999999)) {
    int32_t c = (id % 1000000) / 100, n = id % 100;
    if (IsCommonStringSlot(n)) {
      NoticePlain(vs, LANTERN_SJIS("整数をコモンセルフの文字列域に代入しようとしました"));
      return;
    }
    GrowTo(s.commonSelfInts, c);
    GrowTo(s.commonSelfInts[c], n);
    s.commonSelfInts[c][n] = value;
    return;
  }
  if (In(id, 9000000, 9099999)) return WriteSystemVariable(vs, id % 1000000, value);
  if (In(id, 9100000, 9189999)) return WriteCharacter(vs, id, value);
  // Only the changeable-database range is writable; numbers in the user or system database ranges
  // reach IntWriteError.
  if (In(id, 1100000000, 1199999999)) return WriteDatabaseInt(vs, id, value);
  IntWriteError(vs, id, value);
}

void WriteString(VariableSpace& vs, int32_t id, std::string_view value) {
  // The length is checked first, and SjisPrefix cuts the text at a whole character so no partial
  // character is stored.
  if (value.size() > kMaxStringBytes) [[unlikely]] {
    // A script that keeps appending a string to itself would otherwise
    // double it until memory runs out.
    NoticeWithLocation(vs, LANTERN_SJIS("エラー：文字列が長すぎるため、16MBで切り詰めました"));
    value = SjisPrefix(value, kMaxStringBytes);
  }
  // Writes consume the override even though no string lives in map self variables; string reads
  // leave it untouched.
  TakeOverride(vs);
  VariableStore& s = vs.store;
  if (In(id, 3000000, 3999999)) {
    size_t i = static_cast<size_t>(id % 1000000);
    GrowTo(s.strings, i);
    s.strings[i].assign(value);
    return;
  }
  if (In(id, 1500000, 1599999)) {
    NoticeWithLocation(vs, LANTERN_SJIS("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"));
    return;
  }
  if (In(id, 15000000, 15999999)) {
    int32_t c = (id % 1000000) / 100, n = id % 100;
    if (!IsCommonStringSlot(n)) {
      NoticeWithLocation(vs, LANTERN_SJIS("文字列をコモンセルフの整数域に代入しようとしました"));
      return;
    }
    GrowTo(s.commonSelfStrings, c);
    // Slot 9 is stored at index 4.
    GrowTo(s.commonSelfStrings[c], n - 5);
    s.commonSelfStrings[c][n - 5].assign(value);
    return;
  }
  if (In(id, 1100000000, 1199999999)) return WriteDatabaseString(vs, id, value);
  StringWriteError(vs, id, value);
}

// The next ReadInt, WriteInt or WriteString consumes this value.
void SetMapOverride(VariableSpace& vs, int32_t mapNumber) { vs.store.mapOverride = mapNumber; }

// ---- notices -----------------------------------------------------------------

void NoticeWithLocation(VariableSpace& vs, const std::string& line1) {
  // With no reporter, notices are dropped silently and the access still finishes with its
  // fallback.
  if (!vs.reporter) return;
  std::string line2 = vs.Hooks().LocationLine();
  vs.reporter->ErrorNotice(line1, line2);
}

void NoticePlain(VariableSpace& vs, const std::string& line1) {
  if (vs.reporter) vs.reporter->ErrorNotice(line1, {});
}

void IntWriteError(VariableSpace& vs, int32_t id, int32_t value) {
  NoticeWithLocation(vs, FormatGameText(LANTERN_SJIS("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), id, value));
}

void StringWriteError(VariableSpace& vs, int32_t id, std::string_view value) {
  // The text is copied into a std::string so that %s receives a NUL-terminated string, which a
  // string_view does not guarantee.
  std::string text(value);
  NoticeWithLocation(
      vs, FormatGameText(LANTERN_SJIS("格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"),
                         id, text.c_str()));
}

}  // namespace lantern
