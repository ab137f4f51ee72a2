#include "view/QvExtWindow.h"

#include "view/QvExtension.h"

const char* const QvExtWindow::kNoText = "NONE";
const char* const QvExtWindow::kMissingControlCaption = "Couldn't find control!";

std::string QvExtWindow::MissingControlMessage(const std::string& name) {
  return "Couldn't find control:" + name;
}

QvScrollbarFrame QvLayOutScrollbars(int ppuX, int ppuY, int unitsX, int unitsY, int virtualWidth,
                                    int virtualHeight, int frameWidth, int frameHeight) {
  QvScrollbarFrame f;
  if (ppuX == 0 && unitsX == 0) {
    f.resize = true;
    f.width = virtualWidth + 20;
    f.height = frameHeight + 20;
    f.scrollX = 0;
  }
  if (ppuY == 0 && unitsY == 0) {
    f.resize = true;
    f.width = frameWidth + 20;
    f.height = virtualHeight + 20;
    f.scrollY = 0;
  }
  f.fitToPanel = !f.resize;
  return f;
}

QvExtWindow::QvExtWindow(QvExtension* owner, const QvExtWindowSpec& spec)
    : m_owner(owner), m_frameName(spec.frameName), m_scrolled(spec.scrolled) {}

void QvExtWindow::Echo(const std::string& name) {
  if (m_owner && (m_scrolled || m_suppressEcho == 0)) m_owner->OnControlEvent(name);
}

void QvExtWindow::ControlChanged(const std::string& name, QvControlChange by) {
  if (!m_owner) return;
  if (by == QvControlChange::kByUser)
    m_owner->Log("Extension frame interface event: " + name + "\n");
  m_owner->OnControlEvent(name);
}

void QvExtWindow::ControlCommitted(const std::string& name) {
  if (m_owner) m_owner->OnControlCommitted(name);
}

void QvExtWindow::CloseRequested() {
  if (!m_owner) return;
  m_owner->OnFrameClosed(m_frameName);
  // Logged and handed over as the button's click is, whether or not the
  // panel shows the button: a panel file without it still closes.
  if (!m_dismissControl.empty() && m_owner) ControlChanged(m_dismissControl);
}

void QvExtWindow::Built() {
  if (m_owner) m_owner->OnFrameCreated(m_frameName);
}

void QvExtWindow::PlaceAsAsked(const QvExtWindowSpec& spec) {
  if (spec.x != -1 || spec.y != -1) {
    int x = 0, y = 0;
    GetWindowPosition(x, y);
    MoveWindow(spec.x != -1 ? spec.x : x, spec.y != -1 ? spec.y : y);
  }
  if (spec.width != -1 || spec.height != -1) {
    int w = 0, h = 0;
    GetWindowSize(w, h);
    SizeWindow(spec.width != -1 ? spec.width : w, spec.height != -1 ? spec.height : h);
  }
}
