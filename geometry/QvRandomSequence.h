// The C library's classic pseudo-random sequence (the additive feedback
// generator behind rand() on GNU systems, seeded as srand() seeds it),
// drawn from a state of its own. A caller that wants rand()'s numbers
// without sharing them with every other user of rand() in the process
// holds one of these.
#pragma once

#include <cstdint>

class QvRandomSequence {
 public:
  explicit QvRandomSequence(uint32_t seed = 1) { Restart(seed); }

  // Starts again where srand(seed) starts rand(); a seed of 0 counts as 1.
  void Restart(uint32_t seed);
  // The next number, 0 to 2147483647, as rand() would give it.
  int Next();

 private:
  int32_t m_state[31] = {};
  int m_front = 3, m_rear = 0;  // positions of r[i - 3] and r[i - 31] in the ring
};
