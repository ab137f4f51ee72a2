// Symmetry planes and warps: the plane list, reflection, warp evaluation and
// the falloff table that shapes a warp.
#include "scene/QvSymmetry.h"

#include <cmath>

const char* const kQvDefaultSymPlaneNames[kQvDefaultSymPlaneCount] = {
    "YZ", "XZ", "XY", "local_YZ", "local_XZ", "local_XY"};

// ---- falloff table ------------------------------------------------------------

QvFalloffTable QvInitialFalloffTable() {
  QvFalloffTable table{};
  for (int k = 0; k < kQvFalloffEntries; ++k) table[k] = static_cast<unsigned char>(255 - (k % 256));
  return table;
}

void FillFalloffSpan(QvFalloffTable& table, int index0, int index1, float value0, float value1) {
  const int lo = index0 < index1 ? index0 : index1;
  const int hi = index0 < index1 ? index1 : index0;
  const int span = index1 - index0;
  for (int k = lo; k <= hi; ++k) {
    if (k < 0 || k >= kQvFalloffEntries) continue;
    // Both samples on one entry leave no fraction to take; the later sample
    // wins, as it would be the start of the next span anyway.
    const float f = span == 0 ? 1.0f : static_cast<float>(k - index0) / static_cast<float>(span);
    float value = value0 + f * (value1 - value0);
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    table[k] = static_cast<unsigned char>(value);
  }
}

float FalloffFromTable(const QvFalloffTable& table, float u) {
  int index = 0;
  if (u >= 1.0f) {
    index = kQvFalloffEntries - 1;
  } else if (u > 0.0f) {
    index = static_cast<int>(static_cast<float>(kQvFalloffEntries) * u);
    if (index > kQvFalloffEntries - 1) index = kQvFalloffEntries - 1;
  }
  return static_cast<float>(table[index]) / 255.0f;
}
