// The arithmetic of the option controls, kept apart from the windows so it
// can be tested without a display: label contrast, bar position to value,
// radio groups among siblings, the float field's text and the falloff curve.
#pragma once

#include <string>
#include <vector>

struct QvRgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const QvRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The label colour drawn over a colour swatch: the inverse colour, or black
// where the inverse of a middle grey would be the same grey. A colour whose
// inverse is about as bright as itself (a mid blue, whose inverse is a mid
// orange) would give a label that cannot be read: there the label is black
// on a light colour and white on a dark one.
QvRgb QvContrastColour(const QvRgb& c);

// ---- press and release ----

// Whether a left release completes what a press on the control began. Only
// a release after a press on the control counts (pressed). A button, check
// box, radio button or colour swatch clicks only when the pointer is
// released over it, (x, y) in the control's own coordinates inside width x
// height, as in every toolkit: pressing and moving away takes the click
// back. A bar (dragged) reports the value its drag set wherever the release
// is.
bool QvReleaseCompletes(bool pressed, bool dragged, int x, int y, int width, int height);

// ---- integer bars (slider and spin control) ----

// Raised to the minimum first, then lowered to the maximum, so a reversed
// range gives the maximum.
int QvClampToRange(int value, int minimum, int maximum);

// The value under client x on a bar whose active width is width - margin
// (2 for the slider, 15 for the spin control with its arrow column). An
// empty range, or a bar too narrow to measure, gives the minimum.
int QvValueAtPosition(int x, int width, int margin, int minimum, int maximum);

// A press moves the value only strictly inside the range, so a press at
// either end of the bar leaves the value alone.
bool QvPressSetsValue(int candidate, int minimum, int maximum);

// Filled pixels of a bar of the given length; 0 for an empty range.
int QvBarFill(int length, int value, int minimum, int maximum);

// Height of the spin control's bar: 17 pixels, or as high as the value's
// text (textHeight, in the paint font) needs where the desktop draws text
// larger than the panel files were laid out for.
int QvSpinBarHeight(int textHeight);

// Spin-control arrow under the pointer: +1 up, -1 down, 0 none. The arrows
// stand in a column 13 pixels wide at the right end and share the bar's
// height: the upper one from row 1 to the middle, the lower one below it to
// the bar's last row but one (rows 1..9 and 10..16 of the 17-pixel bar).
int QvSpinArrowAt(int x, int y, int width, int barHeight = 17);

// ---- radio groups ----

struct QvRadioSibling {
  std::string name;
  bool isRadio = false;      // one of our radio buttons
  bool startsGroup = false;  // carries the group style bit
};

// Indices of the radio buttons that selecting `name` clears (the selected
// one included: the caller sets it again). The control is found by name,
// the last sibling of that name winning. Empty when no group start
// precedes it, so ungrouped radio buttons are not exclusive.
std::vector<int> QvRadioGroupMembers(const std::vector<QvRadioSibling>& siblings,
                                     const std::string& name);

// ---- floating-point field ----

constexpr int kQvMaxPrecision = 9;

int QvClampPrecision(long precision);

// Fixed-point text with `precision` decimals and a decimal point whatever
// the locale; trailing zeros go but one digit stays after the point.
std::string QvFormatFloat(double value, int precision);

// Parses a whole text (surrounding blanks allowed) as a number with a
// decimal point whatever the locale. False when it is no number.
bool QvParseFloat(const std::string& text, double* value);

// The value a typed text gives a float field with that range: true when the
// text is a number whose single-precision value lies in [minimum, maximum]
// (both ends accepted).
bool QvFloatFromText(const std::string& text, float minimum, float maximum, float* value);

// ---- falloff curve ----

struct QvPoint2 {
  float x = 0, y = 0;
};

// The cubic Bezier through p0 .. p3 at t, in single precision.
QvPoint2 QvBezier(const QvPoint2& p0, const QvPoint2& p1, const QvPoint2& p2, const QvPoint2& p3,
                  float t);

// Pixel of a curve point on the right half of a control with half width s
// and height h.
void QvFalloffPixel(const QvPoint2& p, int s, int h, int* x, int* y);

// Handle within reach of (x, y): 1 or 2, the second winning when both are;
// 0 when neither is.
int QvFalloffPick(int x, int y, int h1x, int h1y, int h2x, int h2y);

// A handle dragged by (dx, dy) pixels from where it was at the press,
// each coordinate held to 0..1.
QvPoint2 QvFalloffDrag(const QvPoint2& atPress, int dx, int dy, int s, int h);
