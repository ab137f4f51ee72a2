#include "geometry/QvSphereSamples.h"

#include <cmath>

void SampleSphereHammersley(float* out, int n) {
  if (n <= 0 || !out) return;
  const float twoPi = 6.28318530717958647692f;
  for (int k = 0; k < n; ++k) {
    // Base-2 radical inverse: the bits of k mirrored behind the radix point.
    float t = 0.0f;
    float p = 0.5f;
    for (unsigned bits = static_cast<unsigned>(k); bits != 0; bits >>= 1, p *= 0.5f) {
      if (bits & 1u) t += p;
    }
    const float z = 2.0f * t - 1.0f;
    const float phi = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
    const float angle = twoPi * phi;
    const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    out[3 * k + 0] = r * std::cos(angle);
    out[3 * k + 1] = r * std::sin(angle);
    out[3 * k + 2] = z;
  }
}
