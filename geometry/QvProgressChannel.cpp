#include "geometry/QvProgressChannel.h"

void QvProgressChannel::Publish(int percent, const char* text) {
  if (text) {
    std::lock_guard<std::mutex> lock(m_textLock);
    m_text = text;
  }
  m_percent.store(percent, std::memory_order_relaxed);
  // Release: a Take that sees the new serial also sees the value behind it.
  m_serial.fetch_add(1, std::memory_order_release);
}

bool QvProgressChannel::Take(int* percent, std::string* text) {
  const unsigned serial = m_serial.load(std::memory_order_acquire);
  if (serial == m_taken) return false;
  m_taken = serial;
  *percent = m_percent.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(m_textLock);
  *text = m_text;
  return true;
}
