// What the dispatcher needs of a skin button over the client panel: its
// name (the command it runs), the clicked flag it sets when released, and
// for check buttons the checked state. The button windows implement it.
#pragma once

#include <string>

class QvSkinButton {
 public:
  virtual ~QvSkinButton() = default;
  virtual std::string GetName() const = 0;
  virtual bool IsClicked() const = 0;
  virtual void ClearClicked() = 0;
  virtual bool IsChecked() const { return false; }
  virtual void SetChecked(bool checked) { (void)checked; }
  // Repaints the button with its background.
  virtual void RefreshButton() {}
};
