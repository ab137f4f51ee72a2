// The dialog questions asked with the toolkit's text-entry dialog, message
// box, file and folder dialogs.
#pragma once

#include "app/QvDialogs.h"

class QvDialogAskerGui : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore* frame, const std::string& caption,
                              const std::string& message, std::string& text) override;
  bool AskYesNoBox(const std::string& message, const std::string& caption) override;
  bool AskOpenFile(const std::string& message, const std::string& wildcard,
                   std::string& path) override;
  bool AskFolder(QvFrameCore* frame, const std::string& message, std::string& path) override;
};
