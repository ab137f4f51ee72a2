// The modal questions commands and plug-ins ask: a number, a word, yes or
// no. The rules around the answers live here; the dialogs themselves are
// asked through QvDialogAsker, which the window side provides and tests
// answer from a script.
#pragma once

#include <string>

class QvFrameCore;

enum QvDialogAnswer { kQvDialogOk, kQvDialogCancel, kQvDialogOther };

class QvDialogAsker {
 public:
  virtual ~QvDialogAsker() = default;
  // A text-entry dialog over the frame showing text; on kQvDialogOk, text is
  // what the user entered.
  virtual QvDialogAnswer AskTextEntry(QvFrameCore* frame, const std::string& caption,
                                      const std::string& message, std::string& text) = 0;
  // A Yes/No message box; true for Yes.
  virtual bool AskYesNoBox(const std::string& message, const std::string& caption) = 0;
  // An open-file dialog without parent for an existing file; true, with the
  // path, when the user chose one.
  virtual bool AskOpenFile(const std::string& message, const std::string& wildcard,
                           std::string& path) {
    (void)message, (void)wildcard, (void)path;
    return false;
  }
  // A folder dialog over the frame; true, with the folder, when the user
  // chose one.
  virtual bool AskFolder(QvFrameCore* frame, const std::string& message, std::string& path) {
    (void)frame, (void)message, (void)path;
    return false;
  }
};

// The asker the helpers use (not owned); null (the default) answers every
// question as if it had been dismissed and every yes/no with No.
void QvSetDialogAsker(QvDialogAsker* asker);
QvDialogAsker* QvGetDialogAsker();

// True on OK; the value becomes the entered number (0 for text that is not
// a number) and stays as it was otherwise.
bool AskFloat(QvFrameCore* frame, float& value, const std::string& caption,
              const std::string& message);
// True on OK with the entered text; Cancel makes the value "NONE".
bool AskText(QvFrameCore* frame, std::string& value, const std::string& caption,
             const std::string& message);
bool AskYesNo(const std::string& message, const std::string& caption);
// The file and folder dialogs; false (cancelled) without an asker.
bool AskOpenFile(const std::string& message, const std::string& wildcard, std::string& path);
bool AskFolder(QvFrameCore* frame, const std::string& message, std::string& path);
// The text-entry dialog showing text, with the answer as given: OK (text is
// then what was entered), Cancel, or anything else.
// The entered text read as a number: the whole text (blanks around it
// allowed), else 0.
double QvEnteredNumber(const std::string& text);
QvDialogAnswer AskTextAnswer(QvFrameCore* frame, std::string& text, const std::string& caption,
                             const std::string& message);
