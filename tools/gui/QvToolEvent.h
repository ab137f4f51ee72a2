// The tool palette's message to the main frame that a tool was chosen. It
// is queued, so the frame switches tools after the palette's own handling.
#pragma once

#include <wx/event.h>

class QvTool;

wxDECLARE_EVENT(QV_TOOL_EVT, class QvToolEvent);

class QvToolEvent : public wxEvent {
 public:
  explicit QvToolEvent(QvTool* tool = nullptr) : wxEvent(-1, QV_TOOL_EVT), m_tool(tool) {}
  QvTool* GetTool() const { return m_tool; }
  void SetTool(QvTool* tool) { m_tool = tool; }
  wxEvent* Clone() const override { return new QvToolEvent(m_tool); }

 private:
  QvTool* m_tool;
};

typedef void (wxEvtHandler::*QvToolEventFunction)(QvToolEvent&);
#define QvToolEventHandler(func) wxEVENT_HANDLER_CAST(QvToolEventFunction, func)
#define EVT_QV_TOOL(func) wx__DECLARE_EVT0(QV_TOOL_EVT, QvToolEventHandler(func))
