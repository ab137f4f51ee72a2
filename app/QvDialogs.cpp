/*
 * Puts the modal questions to whichever asker is installed and turns its answers into values. The
 * text questions share one helper that lifts a suspended redraw while the dialog is up; the
 * yes/no, file and folder questions go straight to the asker. The asker is a plain global pointer
 * that is not owned here, so it has to outlive its installation or be replaced with null first.
 */
#include "app/QvDialogs.h"

#include <charconv>

#include "app/QvFrameCore.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

QvDialogAsker* g_asker = nullptr;

// The view keeps drawing behind the dialog, whatever long operation or
// configuration run had suspended it.
class ResumeRendering {
 public:
  explicit ResumeRendering(QvFrameCore* frame) : m_scene(frame ? frame->GetScene() : nullptr) {
    if (!m_scene) return;
    // The old value is kept and put back, not simply set to 1 afterwards: a dialog opened during a
    // configuration run leaves that run suspended as before.
    m_saved = m_scene->m_renderSuspended;
    m_scene->m_renderSuspended = 0;
  }
  ~ResumeRendering() {
    if (m_scene) m_scene->m_renderSuspended = m_saved;
  }

 private:
  QvScene* m_scene;
  int m_saved = 0;
};

QvDialogAnswer Ask(QvFrameCore* frame, const std::string& caption, const std::string& message,
                   std::string& text) {
  // Without an asker the text stays untouched, and the answer is not Cancel, so AskText does not
  // write "NONE".
  if (!g_asker) return kQvDialogOther;
  ResumeRendering resume(frame);
  return g_asker->AskTextEntry(frame, caption, message, text);
}

// The whole text (blanks around it allowed) as a number, else 0.
double NumberOrZero(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return 0.0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars accepts a minus sign but no plus, so "+5" is read from the "5" on.
  if (*first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, last, value);
  // Both tests are needed: "12abc" converts without an error but stops at the "a", and "1e999" is
  // used up whole but is out of range. Each gives 0.
  if (result.ec != std::errc() || result.ptr != last) return 0.0;
  return value;
}

}  // namespace

void QvSetDialogAsker(QvDialogAsker* asker) { g_asker = asker; }

QvDialogAsker* QvGetDialogAsker() { return g_asker; }

bool AskFloat(QvFrameCore* frame, float& value, const std::string& caption,
              const std::string& message) {
  std::string text = QvFixedText(value);
  if (Ask(frame, caption, message, text) != kQvDialogOk) return false;
  value = static_cast<float>(NumberOrZero(text));
  return true;
}

bool AskText(QvFrameCore* frame, std::string& value, const std::string& caption,
             const std::string& message) {
  std::string text = value;
  const QvDialogAnswer answer = Ask(frame, caption, message, text);
  if (answer == kQvDialogOk) {
    value = text;
    return true;
  }
  // Both Cancel and any other dismissal return false; only the value tells them apart, since the
  // other answer leaves it as it was.
  if (answer == kQvDialogCancel) value = "NONE";
  return false;
}

double QvEnteredNumber(const std::string& text) { return NumberOrZero(text); }

QvDialogAnswer AskTextAnswer(QvFrameCore* frame, std::string& text, const std::string& caption,
                             const std::string& message) {
  return Ask(frame, caption, message, text);
}

bool AskYesNo(const std::string& message, const std::string& caption) {
  return g_asker && g_asker->AskYesNoBox(message, caption);
}

bool AskOpenFile(const std::string& message, const std::string& wildcard, std::string& path) {
  return g_asker && g_asker->AskOpenFile(message, wildcard, path);
}

bool AskFolder(QvFrameCore* frame, const std::string& message, std::string& path) {
  return g_asker && g_asker->AskFolder(frame, message, path);
}
