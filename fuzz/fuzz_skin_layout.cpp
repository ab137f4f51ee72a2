// A skin's layout file: its buttons made, placed in client areas of
// several sizes, dragged, stuck to edges, written back and read again.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

namespace {

void Exercise(QvFuzzFrame& frame) {
  for (const auto& size : {std::pair<int, int>{800, 600}, {0, 0}, {-5, 1 << 30}})
    frame.ClientResized(size.first, size.second, 1);
  for (auto* list : {&frame.ButtonList, &frame.CheckList}) {
    for (QvSkinButton* b : *list) {
      b->m_parentWidth = 1024;
      b->m_parentHeight = 768;
      b->Enter();
      b->LeftDown(true, 3, 4);
      b->Motion(true, true, 2000000000, -2000000000);
      b->LeftUp(true);
      for (int entry = 0; entry < kQvPlacementCount; ++entry)
        b->Place(static_cast<QvSkinPlacement>(entry));
      b->Leave();
    }
  }
  frame.ClientResized(1280, 990, 1);
}

}  // namespace

QV_FUZZ_TARGET(skin_layout) {
  const std::string path = QvFuzzWriteInput("layout.cfg", data, size);
  {
    QvFuzzFrame frame;
    frame.ExecuteConfigFile(path.c_str());
    Exercise(frame);
    frame.m_lastCommand = frame.ButtonList.empty() ? "frame_all" : frame.ButtonList[0]->GetName();
    frame.OnButtonLastCommand();
    frame.SaveLayout();
  }
  // As after a restart: the written layout read back.
  QvFuzzFrame frame;
  frame.ExecuteConfigFile(frame.m_skinLayout.c_str());
  Exercise(frame);
}
