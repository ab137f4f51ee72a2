// Word-wrapped text of the overlay, and the metrics of its one bitmap font.
// Headless: the wrapping depends only on the glyph advances; the drawing is
// the view's (QvGLFont).
#pragma once

#include <string>
#include <vector>

// The font covers the characters 32..127; each glyph is 8 x 12 pixels, one
// byte per row from the bottom row up, the most significant bit leftmost.
// The glyph's origin is the bottom of its cell: the rows below the baseline
// take the descenders; capitals, digits and lower case stand on the
// baseline, capitals and ascenders reach the cap height, lower case without
// ascenders the x height; the rows above the cap height stay blank between
// lines.
constexpr int kQvFirstGlyph = 32;
constexpr int kQvGlyphCount = 96;
constexpr int kQvGlyphWidth = 8;
constexpr int kQvGlyphHeight = 12;
constexpr int kQvGlyphBaseline = 3;   // row of the cell, from the bottom
constexpr int kQvGlyphXHeight = 5;    // rows from the baseline up
constexpr int kQvGlyphCapHeight = 7;  // rows from the baseline up
// Pixels between the lines of a text block.
constexpr int kQvTextLineStep = 18;

extern const unsigned char kQvGlyphBits[kQvGlyphCount][kQvGlyphHeight];
// Columns cut from the right of each cell: a glyph advances 8 - trim pixels.
extern const signed char kQvGlyphTrims[kQvGlyphCount];

// Advance of one character; 0 outside 32..127 (such characters draw nothing).
int QvGlyphAdvance(int c);
// Sum of the advances of the text.
float QvTextWidth(const char* text);
// The glyph of character c magnified `factor` times both ways (each pixel a
// factor x factor block), for a drawable with that many device pixels to a
// window pixel: (8 x factor) by (12 x factor) pixels, rows from the bottom
// up, each row `factor` bytes, the most significant bit leftmost. Empty
// outside 32..127 or for a factor below 1.
std::vector<unsigned char> QvMagnifiedGlyph(int c, int factor);

struct QvTextBlock {
  std::string name;
  std::vector<std::string> paragraphs;  // filled by the owner
  // Wrapped result; every word is followed by one blank, so a non-empty
  // line ends in a blank.
  std::vector<std::string> lines;
  std::vector<std::string> spare;
  int wrapped = 0;

  // Greedy wrap of every paragraph to the pixel width. 1 after wrapping; 0
  // when the block was already wrapped (or has no paragraphs) or the width
  // is negative. A word wider than the width gets a line of its own rather
  // than an endless series of empty ones.
  int Wrap(float width);
  // Forgets the wrapped lines, so that the next Wrap recomputes them.
  void Invalidate();
  // The pieces between any of the delimiter characters; empty pieces are
  // dropped.
  static std::vector<std::string> Split(const std::string& text, const std::string& delimiters);
};

// The help tips are text blocks named after the control they explain.
using QvTip = QvTextBlock;
