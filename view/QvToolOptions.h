// A tool's option panel as the headless core sees it: the controls found by
// window name, read and set by kind. The window side implements it over the
// panel built from the tool's "panel.xrc"; tests use a table.
#pragma once

#include <string>

struct QvOptionColour {
  int r = 0, g = 0, b = 0, a = 255;
};

class QvToolOptions {
 public:
  virtual ~QvToolOptions() = default;
  // Each is false, leaving the value alone, when no control of a fitting
  // kind has the name (check boxes and radio buttons for bools; sliders and
  // spin controls for ints; colour buttons for colours).
  virtual bool GetBool(const std::string& name, bool& value) = 0;
  virtual bool SetBool(const std::string& name, bool value) = 0;
  virtual bool GetInt(const std::string& name, int& value) = 0;
  // The control clamps to its own range.
  virtual bool SetInt(const std::string& name, int value) = 0;
  virtual bool GetColour(const std::string& name, QvOptionColour& value) = 0;
  virtual bool SetColour(const std::string& name, const QvOptionColour& value) = 0;
  virtual bool Enable(const std::string& name, bool enable) = 0;
  // Repaints the panel at once.
  virtual void Refresh() = 0;
};
