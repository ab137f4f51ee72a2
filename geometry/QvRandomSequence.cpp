#include "geometry/QvRandomSequence.h"

// The ring holds the last 31 terms r[i - 31] .. r[i - 1] of
// r[i] = r[i - 31] + r[i - 3] (mod 2^32); each number is r[i] >> 1. The
// first 31 terms come from the seed by the minimal standard generator
// (16807 r mod 2^31 - 1), and the first 310 numbers are thrown away.
namespace {
constexpr int kDegree = 31;
constexpr int kSeparation = 3;
}  // namespace

void QvRandomSequence::Restart(uint32_t seed) {
  if (seed == 0) seed = 1;
  m_state[0] = static_cast<int32_t>(seed);
  // Schrage's form of 16807 word mod 2^31 - 1 on a 32-bit word, step for
  // step as the C library does it (which matters for seeds above 2^31).
  int32_t word = static_cast<int32_t>(seed);
  for (int i = 1; i < kDegree; ++i) {
    const int64_t hi = word / 127773, lo = word % 127773;
    word = static_cast<int32_t>(16807 * lo - 2836 * hi);
    if (word < 0) word += 2147483647;
    m_state[i] = word;
  }
  m_front = kSeparation;
  m_rear = 0;
  for (int i = 0; i < 10 * kDegree; ++i) Next();
}

int QvRandomSequence::Next() {
  const uint32_t sum =
      static_cast<uint32_t>(m_state[m_front]) + static_cast<uint32_t>(m_state[m_rear]);
  m_state[m_front] = static_cast<int32_t>(sum);
  if (++m_front >= kDegree) m_front = 0;
  if (++m_rear >= kDegree) m_rear = 0;
  return static_cast<int>(sum >> 1);
}
