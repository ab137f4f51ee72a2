// Pen pressure without a pen, with a pen, and with backends that fail.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "view/QvTablet.h"

namespace {

struct Calls {
  std::vector<std::string> made;
};

class FakeBackend : public QvTabletBackend {
 public:
  FakeBackend(Calls& calls, bool load, bool device, bool open, unsigned lo = 0, unsigned hi = 1023)
      : m_calls(calls), m_load(load), m_device(device), m_open(open), m_lo(lo), m_hi(hi) {}
  bool Load() override { return Note("Load"), m_load; }
  bool HasDevice() override { return Note("HasDevice"), m_device; }
  std::string DeviceName() override { return Note("DeviceName"), "Test Pen"; }
  void PressureRange(unsigned& lo, unsigned& hi) override {
    Note("PressureRange");
    lo = m_lo;
    hi = m_hi;
  }
  bool Open() override { return Note("Open"), m_open; }
  bool NextPacket(unsigned& value) override {
    if (packets.empty()) return false;
    value = packets.front();
    packets.pop_front();
    return true;
  }
  void Overlap(bool top) override { Note(top ? "Overlap1" : "Overlap0"); }
  void Close() override { Note("Close"); }
  std::deque<unsigned> packets;

 private:
  void Note(const char* what) { m_calls.made.push_back(what); }
  Calls& m_calls;
  bool m_load, m_device, m_open;
  unsigned m_lo, m_hi;
};

struct Logged {
  std::string text;
  QvTablet::LogFn Fn() {
    return [this](const char* t) { text += t; };
  }
};

}  // namespace

TEST(Tablet, NoLibraryLeavesThePressureAtOneAndTouchesNothingMore) {
  Logged log;
  QvTablet tablet;
  tablet.Init(nullptr, log.Fn());
  EXPECT_EQ(log.text, "No tablet found\n");
  EXPECT_EQ(tablet.m_tabletName, "NONE");
  EXPECT_EQ(tablet.m_tabletOn, 0);
  EXPECT_EQ(tablet.m_pressure, 1.0f);
  EXPECT_FALSE(tablet.Poll());
  tablet.Overlap(false);
  tablet.Shutdown(log.Fn());
  EXPECT_EQ(log.text, "No tablet found\n");

  Calls calls;
  QvTablet other;
  other.Init(new FakeBackend(calls, false, true, true), log.Fn());
  EXPECT_EQ(calls.made, std::vector<std::string>{"Load"});
  other.Poll();
  other.Overlap(true);
  other.Shutdown(log.Fn());
  EXPECT_EQ(calls.made, std::vector<std::string>{"Load"});
}

TEST(Tablet, NoPenIsNoTablet) {
  Logged log;
  Calls calls;
  QvTablet tablet;
  tablet.Init(new FakeBackend(calls, true, false, true), log.Fn());
  EXPECT_EQ(log.text, "No tablet found\n");
  EXPECT_EQ(tablet.m_tabletOn, 0);
  EXPECT_EQ(tablet.m_tabletName, "NONE");
  EXPECT_EQ(tablet.m_pressure, 1.0f);
}

TEST(Tablet, PenPressureIsRawOverTheRange) {
  Logged log;
  Calls calls;
  QvTablet tablet;
  auto* backend = new FakeBackend(calls, true, true, true, 0, 1023);
  tablet.Init(backend, log.Fn());
  EXPECT_EQ(log.text,
            "Found tablet: Test Pen\nTablet pen min pressure level: 0\n"
            "Tablet pen max pressure level: 1023\nTablet successfully initialized\n");
  EXPECT_EQ(tablet.m_tabletOn, 1);
  EXPECT_EQ(tablet.m_pressure, 1.0f);  // until a packet arrives
  backend->packets = {100, 512};
  EXPECT_TRUE(tablet.Poll());
  EXPECT_EQ(tablet.m_rawPressure, 512u);
  EXPECT_NEAR(tablet.m_pressure, 0.5004888f, 1e-7);
  EXPECT_FALSE(tablet.Poll());  // nothing pending: unchanged
  EXPECT_NEAR(tablet.m_pressure, 0.5004888f, 1e-7);

  log.text.clear();
  tablet.Shutdown(log.Fn());
  EXPECT_EQ(log.text, "Closing tablet...\nDone\n");
  EXPECT_EQ(calls.made.back(), "Close");
}

TEST(Tablet, ContextThatWillNotOpenTurnsTheTabletOff) {
  Logged log;
  Calls calls;
  QvTablet tablet;
  tablet.Init(new FakeBackend(calls, true, true, false), log.Fn());
  EXPECT_EQ(tablet.m_tabletOn, 0);
  EXPECT_NE(log.text.find("Couldn't initialize tablet\n"), std::string::npos);
  log.text.clear();
  tablet.Shutdown(log.Fn());
  EXPECT_EQ(log.text, "");
}

TEST(Tablet, EmptyPressureRangeKeepsThePressure) {
  Logged log;
  Calls calls;
  QvTablet tablet;
  auto* backend = new FakeBackend(calls, true, true, true, 7, 7);
  tablet.Init(backend, log.Fn());
  backend->packets = {7};
  tablet.Poll();
  EXPECT_EQ(tablet.m_pressure, 1.0f);
}
