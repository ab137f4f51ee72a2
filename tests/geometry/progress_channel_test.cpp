#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "geometry/QvProgressChannel.h"

TEST(ProgressChannel, TakeSeesOnlyNewValuesAndTheNewestOne) {
  QvProgressChannel channel;
  int percent = -1;
  std::string text;
  EXPECT_FALSE(channel.Take(&percent, &text));
  channel.Publish(10, "Reading...");
  channel.Publish(20);  // keeps the message
  ASSERT_TRUE(channel.Take(&percent, &text));
  EXPECT_EQ(percent, 20);
  EXPECT_EQ(text, "Reading...");
  EXPECT_FALSE(channel.Take(&percent, &text));
  channel.Publish(100, "Done");
  ASSERT_TRUE(channel.Take(&percent, &text));
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(text, "Done");
}

TEST(ProgressChannel, WorkersPublishWhileTheGuiThreadPolls) {
  QvProgressChannel channel;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&channel, w] {
      for (int i = 0; i <= 1000; ++i) channel.Publish(i / 10, w % 2 ? "odd" : "even");
    });
  }
  int percent = 0;
  std::string text;
  int polls = 0;
  while (polls < 200) {
    if (channel.Take(&percent, &text)) {
      EXPECT_GE(percent, 0);
      EXPECT_LE(percent, 100);
      EXPECT_TRUE(text == "odd" || text == "even");
    }
    ++polls;
  }
  for (std::thread& t : workers) t.join();
  channel.Publish(100, "end");
  ASSERT_TRUE(channel.Take(&percent, &text));
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(text, "end");
}
