// The view a tool works on, taken from the tool's host facade at every use
// (QvAPI::GetScene, the headless half of what QvAPI::GetCanvas returns): the
// host may hand its facade another view, so a tool keeps no pointer of its
// own. It reads like the pointer it stands for (view->..., *view, if (view));
// a function that uses the view in a loop takes it once into a local.
#pragma once

#include "api/QvAPI.h"
#include "view/QvHeldKeys.h"
#include "view/QvTool.h"
#include "view/QvView.h"

class QvToolView {
 public:
  explicit QvToolView(const QvTool& tool) : m_tool(tool) {}
  QvToolView(const QvToolView&) = delete;
  QvToolView& operator=(const QvToolView&) = delete;

  QvView* get() const { return m_tool.m_api ? m_tool.m_api->GetScene() : nullptr; }
  QvView* operator->() const { return get(); }
  QvView& operator*() const { return *get(); }
  operator QvView*() const { return get(); }

 private:
  const QvTool& m_tool;
};

// The modifier keys held at the input event being handled, from the tool's
// facade; none without one.
inline QvHeldKeys QvToolHeldKeys(const QvTool& tool) {
  return tool.m_api ? tool.m_api->GetHeldKeys() : QvHeldKeys();
}
