// The selected flag of a scene record. Anyone reads it as an int; only the
// scene writes it (through its selection calls), because the scene keeps a
// list of the selected elements of each kind beside the flags and must see
// every change. Copying a whole record copies the flag; the scene treats such
// copies of its arrays (undo, loading) as a bulk change and lists again.
#pragma once

class QvScene;
// Defined only by the tests' literal models, which keep records outside a
// scene.
struct QvSelectedFlagAccess;

class QvSelectedFlag {
 public:
  QvSelectedFlag() = default;
  operator int() const { return m_value; }

 private:
  friend class QvScene;
  friend struct QvSelectedFlagAccess;
  explicit QvSelectedFlag(int value) : m_value(value) {}
  QvSelectedFlag& operator=(int value) {
    m_value = value;
    return *this;
  }
  int m_value = 0;
};
