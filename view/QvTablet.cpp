#include "view/QvTablet.h"

#include <string>

QvTablet::~QvTablet() {
  if (m_contextOpen && m_backend) m_backend->Close();
  delete m_backend;
}

void QvTablet::Init(QvTabletBackend* backend, const LogFn& log) {
  m_tabletOn = 0;
  m_tabletName = "NONE";
  m_pressure = 1.0f;
  delete m_backend;
  m_backend = nullptr;
  m_contextOpen = false;
  if (!backend || !backend->Load()) {
    // Nothing of the library is touched again.
    delete backend;
    log("No tablet found\n");
    return;
  }
  m_backend = backend;
  if (!m_backend->HasDevice()) {
    log("No tablet found\n");
    return;
  }
  m_tabletOn = 1;
  m_tabletName = m_backend->DeviceName();
  log(("Found tablet: " + m_tabletName + "\n").c_str());
  m_backend->PressureRange(m_pressureMin, m_pressureMax);
  log(("Tablet pen min pressure level: " + std::to_string(m_pressureMin) + "\n").c_str());
  log(("Tablet pen max pressure level: " + std::to_string(m_pressureMax) + "\n").c_str());
  if (m_backend->Open()) {
    m_contextOpen = true;
    log("Tablet successfully initialized\n");
  } else {
    m_tabletOn = 0;
    log("Couldn't initialize tablet\n");
  }
}

void QvTablet::OnPacket(unsigned value) {
  m_rawPressure = value;
  // The minimum is not taken off the raw value, so a pen resting at its
  // minimum still presses a little.
  if (m_pressureMax == m_pressureMin) return;
  m_pressure = static_cast<float>(static_cast<double>(m_rawPressure) /
                                  (static_cast<double>(m_pressureMax) - m_pressureMin));
}

bool QvTablet::Poll() {
  if (!m_contextOpen || !m_backend) return false;
  bool changed = false;
  unsigned value = 0;
  while (m_backend->NextPacket(value)) {
    OnPacket(value);
    changed = true;
  }
  return changed;
}

void QvTablet::Overlap(bool top) {
  if (m_tabletOn && m_contextOpen && m_backend) m_backend->Overlap(top);
}

void QvTablet::Shutdown(const LogFn& log) {
  if (!m_tabletOn || !m_contextOpen) return;
  log("Closing tablet...\n");
  if (m_backend) m_backend->Close();
  m_contextOpen = false;
  m_tabletOn = 0;
  log("Done\n");
}
