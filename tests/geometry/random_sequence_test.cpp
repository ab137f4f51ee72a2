// The private copy of rand()'s sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "geometry/QvRandomSequence.h"

namespace {

#ifdef __GLIBC__
TEST(RandomSequence, GivesTheCLibrarysNumbersForEachSeed) {
  for (const uint32_t seed : {1u, 0u, 2u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
    std::srand(seed);
    QvRandomSequence sequence(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(sequence.Next(), std::rand()) << seed << " #" << i;
  }
  std::srand(1);
}
#endif

TEST(RandomSequence, RestartGoesBackToTheFirstNumber) {
  QvRandomSequence sequence;
  const int first = sequence.Next();
  // glibc's first number after srand(1), which the group colours start from.
  EXPECT_EQ(first, 1804289383);
  for (int i = 0; i < 50; ++i) sequence.Next();
  sequence.Restart(1);
  EXPECT_EQ(sequence.Next(), first);
}

}  // namespace
