// The report of menu ticks and windows that display tests read from the
// program.
#include <gtest/gtest.h>

#include <string>

#include "app/QvStateReport.h"

namespace {

TEST(StateReport, WritesOneTabSeparatedLineARecordEndingWithEnd) {
  QvStateReport report;
  report.serial = 7;
  report.ticks = {{"View", "Log Window", true}, {"View", "History", false}};
  report.windows = {{"Log Window", true, 8, 540, 362, 200},
                    {"Qorvane", true, 0, 27, 1024, 717, true, 0, 720, 1024, 24},
                    {"Groups", false, -3, 0, 1, 2}};
  EXPECT_EQ(QvStateReportText(report),
            "serial\t7\n"
            "tick\tView\tLog Window\t1\n"
            "tick\tView\tHistory\t0\n"
            "window\tLog Window\t1\t8\t540\t362\t200\n"
            "window\tQorvane\t1\t0\t27\t1024\t717\n"
            "status\tQorvane\t0\t720\t1024\t24\n"
            "window\tGroups\t0\t-3\t0\t1\t2\n"
            "end\n");
}

TEST(StateReport, NamesCannotBreakTheFields) {
  QvStateReport report;
  report.ticks = {{"Me\tnu", "It\nem\r", false}};
  report.windows = {{"a\tb\nc", true, 0, 0, 0, 0}};
  EXPECT_EQ(QvStateReportText(report),
            "serial\t0\n"
            "tick\tMe nu\tIt em \t0\n"
            "window\ta b c\t1\t0\t0\t0\t0\n"
            "end\n");
}

TEST(StateReport, EachRequestIsTakenOnce) {
  while (QvTakeStateReportRequest()) {
  }
  EXPECT_FALSE(QvTakeStateReportRequest());
  QvRequestStateReport();
  QvRequestStateReport();  // two before the GUI thread looks: one report
  EXPECT_TRUE(QvTakeStateReportRequest());
  EXPECT_FALSE(QvTakeStateReportRequest());
}

}  // namespace
