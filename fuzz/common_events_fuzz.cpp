// CommonEvent.dat on arbitrary bytes: the reader must never crash, hang or
// allocate hugely, and what it reads must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "interpreter/common_events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lantern;
  CommonEventList list;
  CommonEventParse parse = ParseCommonEvents(std::span(data, size), list, nullptr);
  if (parse.status != CommonEventStatus::Ok) return 0;
  const std::vector<uint8_t> written = WriteCommonEvents(list);
  CommonEventList back;
  if (ParseCommonEvents(written, back, nullptr).status != CommonEventStatus::Ok) __builtin_trap();
  if (back.Count() != list.Count() || WriteCommonEvents(back) != written) __builtin_trap();
  return 0;
}
