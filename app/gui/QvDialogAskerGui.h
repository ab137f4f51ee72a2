// The dialog questions asked with the toolkit's text-entry dialog and
// message box.
#pragma once

#include "app/QvDialogs.h"

class QvDialogAskerGui : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore* frame, const std::string& caption,
                              const std::string& message, std::string& text) override;
  bool AskYesNoBox(const std::string& message, const std::string& caption) override;
};
