// The help tips file ("tips.xml" in the user's folder), read as the view
// reads it at start-up.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "view/QvViewText.h"

QV_FUZZ_TARGET(tips) {
  const std::string path = QvFuzzWriteInput("tips.xml", data, size);
  std::vector<QvTip> tips;
  if (QvReadTips(path, tips) == QvTipsResult::kOk) QvFindTip(tips, "none");
}
