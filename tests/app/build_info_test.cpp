// The build date the log reports: the compiler's date and time of the build
// in the asctime form of the log's own time lines.
#include <gtest/gtest.h>

#include "app/QvBuildInfo.h"

TEST(BuildDate, TheCompilersTextsBecomeTheAsctimeForm) {
  struct Case {
    const char* date;
    const char* time;
    const char* expected;
  };
  const Case cases[] = {
      {"Sep 12 2012", "09:26:15", "Wed Sep 12 09:26:15 2012"},
      {"Jan  1 2030", "00:00:00", "Tue Jan  1 00:00:00 2030"},  // the day padded with a blank
      {"Feb 29 2028", "23:59:59", "Tue Feb 29 23:59:59 2028"},
      {"Dec 31 2026", "07:05:03", "Thu Dec 31 07:05:03 2026"},
      {"Sept 12 2012", "09:26:15", ""},  // not the compiler's form
      {"Foo 12 2012", "09:26:15", ""},
      {"Sep 12 2012", "later", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QvBuildDateFrom(c.date, c.time), c.expected) << c.date;
}

TEST(BuildDate, ThisBuildHasADateOfItsOwn) {
  const std::string date = QvBuildDate();
  ASSERT_EQ(date.size(), 24u);
  EXPECT_EQ(date.substr(20), std::string(__DATE__).substr(7));  // the year of this build
}
