/*
 * Measures and magnifies glyphs of the bitmap font and breaks paragraphs into lines by those
 * measures. Wrap cuts each paragraph into words with Split, sums their advances through
 * QvTextWidth and keeps the result in lines. Wrap reuses that result until Invalidate drops it, so
 * an owner that changes paragraphs after a wrap must call Invalidate first.
 */
#include "view/QvTextBlock.h"

int QvGlyphAdvance(int c) {
  if (c < kQvFirstGlyph || c >= kQvFirstGlyph + kQvGlyphCount) return 0;
  return kQvGlyphWidth - kQvGlyphTrims[c - kQvFirstGlyph];
}

float QvTextWidth(const char* text) {
  float width = 0.0f;
  if (!text) return width;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    width += static_cast<float>(QvGlyphAdvance(*p));
  return width;
}

std::vector<unsigned char> QvMagnifiedGlyph(int c, int factor) {
  std::vector<unsigned char> bits;
  // A zero advance also stands for a character outside the font, so this test keeps the table
  // index below in range.
  if (factor < 1 || !QvGlyphAdvance(c)) return bits;
  const unsigned char* rows = kQvGlyphBits[c - kQvFirstGlyph];
  const int rowBytes = factor;  // 8 x factor bits
  bits.assign(static_cast<size_t>(kQvGlyphHeight * factor * rowBytes), 0);
  for (int row = 0; row < kQvGlyphHeight * factor; ++row) {
    const unsigned char source = rows[row / factor];
    unsigned char* out = &bits[static_cast<size_t>(row * rowBytes)];
    // With factor 2, column 5 reads source column 2 (mask 0x20) and sets mask 0x04 in the row's
    // first byte.
    for (int column = 0; column < kQvGlyphWidth * factor; ++column)
      if (source & (0x80 >> (column / factor))) out[column / 8] |= 0x80 >> (column % 8);
  }
  return bits;
}

std::vector<std::string> QvTextBlock::Split(const std::string& text,
                                            const std::string& delimiters) {
  std::vector<std::string> pieces;
  std::string::size_type start = text.find_first_not_of(delimiters);
  while (start != std::string::npos) {
    const std::string::size_type end = text.find_first_of(delimiters, start);
    pieces.push_back(
        text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
  }
  return pieces;
}

void QvTextBlock::Invalidate() {
  wrapped = 0;
  lines.clear();
}

int QvTextBlock::Wrap(float width) {
  // Paragraphs without any lines are tried again, so a call with a negative width does not block a
  // later valid one.
  if (wrapped && (paragraphs.empty() || !lines.empty())) return 0;
  wrapped = 1;
  lines.clear();
  if (width < 0.0f) return 0;
  const float blank = QvTextWidth(" ");
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    float used = 0.0f;
    for (const std::string& word : Split(paragraph, " ")) {
      const float w = QvTextWidth(word.c_str());
      // A word that fits on no line would otherwise push an empty line on
      // every attempt; it takes a line of its own and overhangs the box.
      if (used + w + blank > width && !line.empty()) {
        lines.push_back(line);
        line.clear();
        used = 0.0f;
      }
      line += word;
      line += ' ';
      used += w + blank;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return 1;
}
