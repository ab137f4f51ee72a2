#include "app/QvMenuModel.h"

std::string QvStripMenuLabel(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == '\t') break;
    if (c == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += c;
  }
  return out;
}

std::string QvMenuItem::GetLabelText() const { return QvStripMenuLabel(m_label); }

void QvMenu::Insert(int position, QvMenuItem* item) {
  if (position < 0 || position > GetItemCount()) position = GetItemCount();
  m_entries.insert(m_entries.begin() + position, item);
  // A radio item that starts a run of radio items starts checked, as the
  // toolkit's radio groups do.
  if (item && item->m_kind == kQvMenuRadio) {
    const bool before = position > 0 && m_entries[static_cast<size_t>(position - 1)] &&
                        m_entries[static_cast<size_t>(position - 1)]->m_kind == kQvMenuRadio;
    const bool after = position + 1 < GetItemCount() &&
                       m_entries[static_cast<size_t>(position + 1)] &&
                       m_entries[static_cast<size_t>(position + 1)]->m_kind == kQvMenuRadio;
    if (!before && !after) item->m_checked = true;
  }
}

void QvMenu::CheckRadio(QvMenuItem* item) {
  int at = -1;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_entries[static_cast<size_t>(i)] == item) at = i;
  if (at < 0) return;
  auto radio = [this](int i) {
    return i >= 0 && i < GetItemCount() && m_entries[static_cast<size_t>(i)] &&
           m_entries[static_cast<size_t>(i)]->m_kind == kQvMenuRadio;
  };
  for (int i = at - 1; radio(i); --i) m_entries[static_cast<size_t>(i)]->m_checked = false;
  for (int i = at + 1; radio(i); ++i) m_entries[static_cast<size_t>(i)]->m_checked = false;
  item->m_checked = true;
}
