/*
 * Shows the test-play error notice, but only in test play and only when a reporter exists.
 */
#include "platform/reporter.h"

#include "platform/text.h"

namespace lantern {

void TestPlayNotice(Reporter* reporter, bool testPlay, std::string_view line2) {
  if (testPlay && reporter) reporter->ErrorNotice(LANTERN_SJIS("【テストプレイ専用エラー】"), line2);
}

}  // namespace lantern
