/*
 * Reads pen pressure through a private X connection. Load opens the connection and checks for
 * XInput 2, HasDevice finds the pressure axis, Open subscribes to raw motion, and NextPacket then
 * hands out one reading per call until the queue is empty. The calls must come in that order,
 * since each uses the display, device or axis stored by the one before. Built without QV_HAVE_XI2,
 * the factory gives null.
 */
#include "view/gui/QvTabletXI2.h"

#ifdef QV_HAVE_XI2

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class QvXI2Tablet : public QvTabletBackend {
 public:
  ~QvXI2Tablet() override {
    // Also covers a failed Load, which returns false with the connection still open.
    if (m_display) XCloseDisplay(m_display);
  }

  bool Load() override {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return false;
    int event = 0, error = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)) return false;
    // The client's version goes in and the server's supported one comes back in the same
    // variables.
    int major = 2, minor = 0;
    return XIQueryVersion(m_display, &major, &minor) == Success && major >= 2;
  }

  bool HasDevice() override {
    // With True the atom is only looked up, so None means that no device on this server has
    // registered such an axis.
    const Atom pressure = XInternAtom(m_display, "Abs Pressure", True);
    if (pressure == None) return false;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
    for (int i = 0; i < count && m_device < 0; ++i) {
      const XIDeviceInfo& d = devices[i];
      // Master pointers are skipped: they mirror the axes of whichever slave was last used.
      if (d.use != XISlavePointer && d.use != XIFloatingSlave) continue;
      for (int c = 0; c < d.num_classes; ++c) {
        if (d.classes[c]->type != XIValuatorClass) continue;
        const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(d.classes[c]);
        if (v->label != pressure) continue;
        m_device = d.deviceid;
        m_axis = v->number;
        m_name = d.name ? d.name : "";
        m_min = v->min > 0.0 ? static_cast<unsigned>(v->min) : 0u;
        m_max = v->max > 0.0 ? static_cast<unsigned>(v->max) : 0u;
        break;
      }
    }
    XIFreeDeviceInfo(devices);
    return m_device >= 0;
  }

  std::string DeviceName() override { return m_name; }

  void PressureRange(unsigned& minimum, unsigned& maximum) override {
    minimum = m_min;
    maximum = m_max;
  }

  bool Open() override {
    // Raw events reach the root window whatever window has the pointer, so
    // the view needs no grab and no window of its own here.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)];
    // An empty mask first, so that raw motion is the only event selected.
    std::memset(bits, 0, sizeof(bits));
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = m_device;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    if (XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1) != Success) return false;
    XFlush(m_display);
    m_open = true;
    return true;
  }

  bool NextPacket(unsigned& value) override {
    if (!m_open) return false;
    // XNextEvent blocks on an empty queue, so XPending is asked before each read.
    while (XPending(m_display) > 0) {
      XEvent ev;
      XNextEvent(m_display, &ev);
      XGenericEventCookie* cookie = &ev.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != m_opcode) continue;
      if (!XGetEventData(m_display, cookie)) continue;
      bool found = false;
      if (cookie->evtype == XI_RawMotion) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        if (raw->deviceid == m_device && m_axis < raw->valuators.mask_len * 8 &&
            XIMaskIsSet(raw->valuators.mask, m_axis)) {
          // The values list holds only the axes set in the mask, in order.
          int slot = 0;
          for (int a = 0; a < m_axis; ++a)
            if (XIMaskIsSet(raw->valuators.mask, a)) ++slot;
          // With axes 0 and 2 in the mask and m_axis 2, slot is 1. Motion that leaves the pressure
          // axis out of its mask gives no reading.
          const double p = raw->raw_values[slot];
          value = p > 0.0 ? static_cast<unsigned>(std::lround(p)) : 0u;
          found = true;
        }
      }
      XFreeEventData(m_display, cookie);
      if (found) return true;
    }
    return false;
  }

  // X has no overlap order for input contexts: the raw events keep coming.
  void Overlap(bool) override {}

  void Close() override {
    if (!m_open) return;
    // An all-zero mask withdraws the selection; the connection and the device stay, so Open can be
    // called again.
    unsigned char bits[1] = {0};
    XIEventMask mask;
    mask.deviceid = m_device;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    XFlush(m_display);
    m_open = false;
  }

 private:
  Display* m_display = nullptr;
  int m_opcode = 0;
  // Below zero until HasDevice finds a device; that also ends its search.
  int m_device = -1;
  int m_axis = 0;
  std::string m_name;
  unsigned m_min = 0, m_max = 0;
  bool m_open = false;
};

}  // namespace

QvTabletBackend* QvCreateXI2TabletBackend() { return new QvXI2Tablet(); }

#else

QvTabletBackend* QvCreateXI2TabletBackend() { return nullptr; }

#endif
