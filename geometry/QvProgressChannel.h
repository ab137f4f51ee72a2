// Progress reported from worker threads. A worker never touches a window:
// it publishes a percentage (and now and then a message) here, and the GUI
// thread takes the newest value when it polls (the progress window's timer,
// or a GUI thread that waits for its workers and pumps in between). Values
// published between two polls collapse into the newest one.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class QvProgressChannel {
 public:
  // Any thread. A null text keeps the message published last.
  void Publish(int percent, const char* text = nullptr);

  // GUI thread: true when something was published since the last Take, with
  // the newest percentage and message.
  bool Take(int* percent, std::string* text);

 private:
  std::atomic<int> m_percent{0};
  std::atomic<unsigned> m_serial{0};  // bumped after every publish
  unsigned m_taken = 0;               // serial seen by the last Take (GUI thread only)
  std::mutex m_textLock;              // guards m_text, never held across a call out
  std::string m_text;
};
