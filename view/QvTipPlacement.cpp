#include "view/QvTipPlacement.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// A run of columns [from, to) of the view.
struct Stretch {
  int from, to;
  int Width() const { return to - from; }
};

std::vector<std::string> WrappedTo(const QvTextBlock& tip, int boxWidth) {
  QvTextBlock block;
  block.paragraphs = tip.paragraphs;
  block.Wrap(static_cast<float>(boxWidth - kQvTipTextInset));
  return block.lines;
}

bool Covered(const QvScreenRect& box, const std::vector<QvScreenRect>& covers) {
  for (const QvScreenRect& c : covers)
    if (c.width > 0 && c.height > 0 && c.x < box.x + box.width && box.x < c.x + c.width &&
        c.y < box.y + box.height && box.y < c.y + c.height)
      return true;
  return false;
}

// The stretches of the columns [from, to) that no window comes within the
// gap of in the rows [top, bottom), left to right.
std::vector<Stretch> FreeStretches(int from, int to, int top, int bottom,
                                   const std::vector<QvScreenRect>& covers) {
  std::vector<Stretch> free{{from, to}};
  for (const QvScreenRect& c : covers) {
    if (c.width <= 0 || c.height <= 0) continue;
    if (c.y - kQvTipWindowGap >= bottom || c.y + c.height + kQvTipWindowGap <= top) continue;
    const int left = c.x - kQvTipWindowGap, right = c.x + c.width + kQvTipWindowGap;
    std::vector<Stretch> rest;
    for (const Stretch& s : free) {
      if (right <= s.from || left >= s.to) {
        rest.push_back(s);
        continue;
      }
      if (left > s.from) rest.push_back({s.from, left});
      if (right < s.to) rest.push_back({right, s.to});
    }
    free.swap(rest);
  }
  return free;
}

// The narrowest box the tip's longest word fits in: in a narrower one the
// word would overhang the box.
int NarrowestBox(const QvTextBlock& tip) {
  float widest = 0.0f;
  for (const std::string& paragraph : tip.paragraphs)
    for (const std::string& word : QvTextBlock::Split(paragraph, " "))
      widest = std::max(widest, QvTextWidth(word.c_str()) + QvTextWidth(" "));
  return static_cast<int>(widest + 0.999f) + kQvTipTextInset;
}

// How far from the view's sides a box keeps, and how narrow it may be.
struct Search {
  int sideMargin;
  int leastWidth;
};

// The box whose foot is at row `bottom`, in the widest stretch free over its
// height. The height follows from the wrapping and the free width from the
// height, so the rows looked at grow until the wrapped text fits them.
bool PlaceWithFootAt(const QvTextBlock& tip, int viewWidth, int bottom, const Search& search,
                     const std::vector<QvScreenRect>& covers, QvTipPlacement& placed) {
  int height = QvTipBoxHeight(1);
  for (;;) {
    const int top = bottom - height;
    if (top < kQvTipFootMargin) return false;
    Stretch widest{0, 0};
    for (const Stretch& s :
         FreeStretches(search.sideMargin, viewWidth - search.sideMargin, top, bottom, covers))
      if (s.Width() > widest.Width()) widest = s;
    if (widest.Width() < search.leastWidth) return false;
    std::vector<std::string> lines = WrappedTo(tip, widest.Width());
    const int needed = QvTipBoxHeight(lines.size());
    if (needed <= height) {
      placed.box = {widest.from, bottom - needed, widest.Width(), needed};
      placed.lines = std::move(lines);
      placed.clear = true;
      return true;
    }
    height = needed;
  }
}

}  // namespace

QvTipPlacement QvPlaceTip(const QvTextBlock& tip, int viewWidth, int viewHeight,
                          const std::vector<QvScreenRect>& covers) {
  QvTipPlacement usual;
  const int width = viewWidth - 2 * kQvTipSideMargin;
  usual.lines = WrappedTo(tip, width);
  const int height = QvTipBoxHeight(usual.lines.size());
  usual.box = {kQvTipSideMargin, viewHeight - kQvTipFootMargin - height, width, height};
  if (!Covered(usual.box, covers)) return usual;

  // The foot of the view first, then just above each window, lowest first:
  // every free part of the view ends below at one of these rows.
  const int foot = viewHeight - kQvTipFootMargin;
  std::vector<int> bottoms{foot};
  for (const QvScreenRect& c : covers)
    if (c.width > 0 && c.height > 0 && c.y - kQvTipWindowGap < foot)
      bottoms.push_back(c.y - kQvTipWindowGap);
  std::sort(bottoms.begin(), bottoms.end(), std::greater<int>());
  bottoms.erase(std::unique(bottoms.begin(), bottoms.end()), bottoms.end());
  // First as wide as the tip usually reads; then, where the windows leave
  // only narrow gaps, in any gap the tip's longest word fits in, up to the
  // gap from the view's sides.
  const Search searches[] = {{kQvTipSideMargin, kQvLeastTipWidth},
                             {kQvTipWindowGap, std::max(kQvLeastNarrowTipWidth, NarrowestBox(tip))}};
  // A tip that reads on one line (a line a paragraph) is not broken where
  // a place elsewhere takes it whole: cut short by a few pixels, its last
  // word stood alone on a second line. One that wraps anyway stays low.
  const size_t whole = WrappedTo(tip, std::numeric_limits<int>::max() / 2).size();
  for (const Search& search : searches) {
    QvTipPlacement lowest;
    bool found = false;
    for (int bottom : bottoms) {
      QvTipPlacement placed;
      if (!PlaceWithFootAt(tip, viewWidth, bottom, search, covers, placed)) continue;
      if (placed.lines.size() <= whole) return placed;
      if (!found) lowest = std::move(placed);
      found = true;
    }
    if (found) return lowest;
  }
  usual.clear = false;
  return usual;
}
