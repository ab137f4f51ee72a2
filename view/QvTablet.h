// Pen pressure for the brushes. The view asks a tablet backend (on X11 the
// XInput2 layer in scene/gui) for a pen and its pressure range, opens it for
// its window and turns every pressure packet into a number between 0 and
// about 1. Without a backend, a pen or an open context, the pressure stays
// 1.0 and everything works as with a mouse.
#pragma once

#include <functional>
#include <string>

// What the view needs of a tablet library.
class QvTabletBackend {
 public:
  virtual ~QvTabletBackend() = default;
  // The library itself is there (on X11: a display with XInput 2).
  virtual bool Load() = 0;
  // A pen device is present.
  virtual bool HasDevice() = 0;
  virtual std::string DeviceName() = 0;
  virtual void PressureRange(unsigned& minimum, unsigned& maximum) = 0;
  // Starts delivering pressure packets for the view; false when it cannot.
  virtual bool Open() = 0;
  // The next pending pressure packet, if any; never blocks.
  virtual bool NextPacket(unsigned& value) = 0;
  // Moves the context to the top (true) or bottom of the overlap order while
  // the application's floating windows are shown or hidden.
  virtual void Overlap(bool top) = 0;
  virtual void Close() = 0;
};

class QvTablet {
 public:
  using LogFn = std::function<void(const char*)>;

  // Finds and opens the pen, logging what it found. A null backend is a
  // system without any tablet library. Takes ownership of the backend.
  void Init(QvTabletBackend* backend, const LogFn& log);
  // One pressure packet: m_pressure = raw / (max - min). A device that
  // reports an empty range leaves the pressure as it was.
  void OnPacket(unsigned value);
  // Takes every pending packet; true when the pressure changed.
  bool Poll();
  void Overlap(bool top);
  // Closes the context when one is open, logging "Closing tablet..." and
  // "Done"; silent otherwise.
  void Shutdown(const LogFn& log);

  ~QvTablet();

  int m_tabletOn = 0;
  std::string m_tabletName = "NONE";
  unsigned m_pressureMin = 0, m_pressureMax = 0;
  unsigned m_rawPressure = 0;
  float m_pressure = 1.0f;

 private:
  QvTabletBackend* m_backend = nullptr;  // null when no library was loaded
  bool m_contextOpen = false;
};
