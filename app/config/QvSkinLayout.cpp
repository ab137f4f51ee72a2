// The frame's skin buttons: finding and making them, the "<BUTTON" and
// "<CHECKBUTTON" blocks of a layout file, placing them by their anchors,
// writing the layout file back and the popup's "Button last command".
#include <algorithm>
#include <cstdio>

#include "app/QvFrameCore.h"
#include "app/config/QvConfigRun.h"
#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

const char kSkinsFolder[] = "Data/Skins/";
const char kRestartMessage[] = "Please restart Qorvane";

// The image files of a button, after the folder and the command name.
const char* const kImageEndings[kQvImageCount] = {
    ".png",         "_over.png",         "_pressed.png",
    "_checked.png", "_over_checked.png", "_pressed_checked.png",
};

// Loads the images a new or reloaded button starts with: the normal image
// also stands in for the hover and pressed ones, as the blocks say; a check
// button's checked images all come from its "_checked" file.
void LoadBlockImages(QvSkinButton& button, const std::string& base) {
  const std::string normal = base + kImageEndings[kQvImageNormal];
  button.LoadImage(kQvImageNormal, normal);
  button.LoadImage(kQvImageOver, normal);
  button.LoadImage(kQvImagePressed, normal);
  button.SetCurrentImage(kQvImageNormal);
  if (button.IsCheckButton()) {
    const std::string checked = base + kImageEndings[kQvImageCheckedNormal];
    button.LoadImage(kQvImageCheckedNormal, checked);
    button.LoadImage(kQvImageCheckedOver, checked);
    button.LoadImage(kQvImageCheckedPressed, checked);
  }
  button.FitToImage(kQvImageNormal);
  button.SetCurrentImage(button.NormalImage());
}

// Every state image of the button from its own file.
void LoadAllImages(QvSkinButton& button, const std::string& base) {
  const int count = button.IsCheckButton() ? kQvImageCount : kQvImageCheckedNormal;
  for (int i = 0; i < count; ++i) {
    const QvSkinImage which = static_cast<QvSkinImage>(i);
    button.LoadImage(which, base + kImageEndings[which]);
  }
}

const char* AnchorXWord(int anchor) {
  switch (anchor) {
    case 1:
      return "STICKYR ";
    case -1:
      return "STICKYL ";
    case 0:
      return "STICKYH ";
    default:
      return "";
  }
}

const char* AnchorYWord(int anchor) {
  switch (anchor) {
    case -1:
      return "STICKYT ";
    case 1:
      return "STICKYB ";
    case 0:
      return "STICKYV ";
    default:
      return "";
  }
}

}  // namespace

QvSkinButton* QvFrameCore::FindButton(const std::string& name) const {
  for (QvSkinButton* b : ButtonList)
    if (b->GetName() == name) return b;
  return nullptr;
}

QvSkinButton* QvFrameCore::CreateSkinButton(const std::string& name, int check, int state) {
  m_ownedButtons.push_back(std::make_unique<QvSkinButton>(name, check, state));
  return m_ownedButtons.back().get();
}

QvSkinButton* QvFrameCore::AddButton(const std::string& name) {
  QvSkinButton* button = CreateSkinButton(name, 0, 0);
  button->SetTip(name);
  ButtonList.push_back(button);
  return button;
}

QvSkinButton* QvFrameCore::AddCheckButton(const std::string& name, int state) {
  QvSkinButton* button = CreateSkinButton(name, 1, state);
  button->SetTip(name);
  CheckList.push_back(button);
  return button;
}

void QvFrameCore::SkinButtonBlock(int check, const std::string& name,
                                  const std::vector<std::string>& words,
                                  const std::string& prefix) {
  QvSkinButton* button = check ? FindCheckButton(name) : FindButton(name);
  if (!button) button = check ? AddCheckButton(name, 0) : AddButton(name);
  const std::string base = prefix + name;
  LoadBlockImages(*button, base);

  // The block's words read again with the language's own number rules.
  QvConfigRun run(*this, QvJoinWords(words), prefix);
  bool collecting = false;
  std::string tip;
  std::string word;
  while (run.NextWord(word, QvConfigRun::kWordLength)) {
    // The tool tip takes every word after "TOOLTIP", keywords included
    // (their numbers are theirs), so "TOOLTIP" comes last in a block.
    const bool collected = collecting;
    int v[2];
    if (word == "TOOLTIP") {
      collecting = true;
    } else if (word == "VISIBLE") {
      if (run.ReadInt(v[0])) {
        button->m_shown = v[0];
        button->ShowButton(true);
        if (v[0] == 0) button->ShowButton(false);
      }
    } else if (word == "SNAP") {
      if (run.ReadInt(v[0])) button->m_gridStep = v[0];
    } else if (word == "POS") {
      if (run.ReadInts(v, 2)) {
        button->MoveButton(v[0], v[1]);
        button->m_offsetX = v[0];
        button->m_offsetY = v[1];
        button->Repaint();
      }
    } else if (word == "STICKYL" || word == "STICKYH" || word == "STICKYR") {
      button->m_anchorX = word == "STICKYL" ? -1 : word == "STICKYH" ? 0 : 1;
    } else if (word == "STICKYT" || word == "STICKYV" || word == "STICKYB") {
      button->m_anchorY = word == "STICKYT" ? -1 : word == "STICKYV" ? 0 : 1;
    } else if (word == "OVER") {
      button->LoadImage(kQvImageOver, base + kImageEndings[kQvImageOver]);
      if (check) button->LoadImage(kQvImageCheckedOver, base + kImageEndings[kQvImageCheckedOver]);
    } else if (word == "PRESSED") {
      button->LoadImage(kQvImagePressed, base + kImageEndings[kQvImagePressed]);
      if (check) {
        button->LoadImage(kQvImageCheckedPressed, base + kImageEndings[kQvImageCheckedPressed]);
      }
    } else if (word == "CHECKED" && check) {
      // The state comes from the command's check menu item, which the menu
      // file makes after the layout; the number is only read.
      run.ReadInt(v[0]);
    }
    if (collected) tip += word + " ";
  }
  // Set once the block is read, not after every word: a long tip would
  // otherwise be copied over and over.
  if (!tip.empty()) button->SetTip(tip);
}

void QvFrameCore::PlaceSkinButtons(int w, int h) {
  // x first, at once, then y from the new place.
  for (auto* list : {&ButtonList, &CheckList}) {
    for (QvSkinButton* b : *list) {
      b->MoveButton(QvAnchoredCoordinate(b->m_anchorX, b->m_offsetX, w, b->m_buttonX),
                    b->m_buttonY);
      b->MoveButton(b->m_buttonX,
                    QvAnchoredCoordinate(b->m_anchorY, b->m_offsetY, h, b->m_buttonY));
    }
  }
}

void QvFrameCore::ClientResized(int w, int h, int ready) {
  if (ready) LayoutClientArea(w, h);
  PlaceSkinButtons(w, h);
}

void QvFrameCore::SaveLayout() {
  std::string text;
  char line[256];
  const int* m = m_scene ? m_scene->m_viewportMargins : nullptr;
  std::snprintf(line, sizeof line, "VIEWPORT %d %d %d %d\n", m ? m[0] : 0, m ? m[1] : 0,
                m ? m[2] : 0, m ? m[3] : 0);
  text += line;
  std::snprintf(line, sizeof line, "APPBACKGROUND %d %d %d\n", m_appBackgroundColour.r,
                m_appBackgroundColour.g, m_appBackgroundColour.b);
  text += line;
  // Each window's outer rectangle, as the keywords read it back.
  const QvLayoutWindows windows = GetLayoutWindows();
  std::snprintf(line, sizeof line, "%s %d %d %d %d\n", kQvGroupsKeyword, windows.groups.x,
                windows.groups.y, windows.groups.w, windows.groups.h);
  text += line;
  std::snprintf(line, sizeof line, "%s %d %d %d %d\n", kQvHistoryKeyword, windows.history.x,
                windows.history.y, windows.history.w, windows.history.h);
  text += line;
  std::snprintf(line, sizeof line, "%s %d %d \n", kQvToolsKeyword, windows.tools.x,
                windows.tools.y);
  text += line;
  std::snprintf(line, sizeof line, "%s %d %d \n", kQvToolOptionsKeyword, windows.toolOptions.x,
                windows.toolOptions.y);
  text += line;

  for (const QvSkinButton* b : ButtonList) {
    std::snprintf(line, sizeof line, "VISIBLE %d POS %d %d SNAP %d ", b->m_shown, b->m_offsetX,
                  b->m_offsetY, b->m_gridStep);
    text += "<BUTTON " + b->GetName() + " " + line + AnchorXWord(b->m_anchorX) +
            AnchorYWord(b->m_anchorY) + "OVER PRESSED TOOLTIP " + b->m_tip + " BUTTON>\n";
  }
  for (const QvSkinButton* b : CheckList) {
    std::snprintf(line, sizeof line, "VISIBLE %d CHECKED %d POS %d %d SNAP %d ", b->m_shown,
                  b->IsChecked() ? 1 : 0, b->m_offsetX, b->m_offsetY, b->m_gridStep);
    text += "<CHECKBUTTON " + b->GetName() + " " + line + AnchorXWord(b->m_anchorX) +
            AnchorYWord(b->m_anchorY) + "OVER PRESSED TOOLTIP " + b->m_tip + " CHECKBUTTON>\n";
  }
  // A file that cannot be written leaves the layout as it was, silently.
  QvWriteFileAtomic(m_skinLayout, text);
}

void QvFrameCore::ResetLayout() {
  std::string text;
  if (QvReadWholeFile(m_skinDefault, text)) QvWriteFileAtomic(m_skinLayout, text);
  // Nothing is applied now: the layout file runs at the next start.
  ShowMessage(kRestartMessage);
}

QvFrameCore::QvLayoutWindows QvFrameCore::GetLayoutWindows() const {
  QvLayoutWindows windows = m_layoutWindows;
  windows.toolOptions.x = m_toolOptionsX;
  windows.toolOptions.y = m_toolOptionsY;
  return windows;
}

bool QvFrameCore::SkinDefaultPlace(const char* keyword, int count, int place[4]) {
  // The skin's default layout, read as a run reads it: the last line of the
  // keyword outside the button blocks holds.
  bool found = false;
  std::string text;
  if (!m_skinDefault.empty() && QvReadWholeFile(m_skinDefault, text)) {
    QvConfigRun run(*this, text, std::string());
    std::string word;
    std::vector<std::string> block;
    while (run.NextWord(word, QvConfigRun::kKeywordLength)) {
      if (word.size() > 1 && word[0] == '<') {
        run.ReadBlock((word.substr(1) + ">").c_str(), block);
      } else if (word == keyword) {
        int v[4];
        if (run.ReadInts(v, count)) {
          found = true;
          std::copy(v, v + count, place);
        }
      }
    }
  }
  return found;
}

QvFrameCore::QvWindowPlace QvFrameCore::LaidOutPlace(const char* keyword, QvWindowPlace place) {
  place.laidOut = true;
  const int count = place.w || place.h ? 4 : 2;
  const int given[4] = {place.x, place.y, place.w, place.h};
  int skin[4] = {0, 0, 0, 0};
  place.users = !(SkinDefaultPlace(keyword, count, skin) && std::equal(given, given + count, skin));
  return place;
}

namespace {
// Where the skin put Tool Options while the palette was narrower than its
// title bar needs: a layout saved then, Tool Options never moved, holds this
// place, which the palette (at least 120 pixels wide now) covers.
constexpr int kFormerToolOptionsX = 94, kFormerToolOptionsY = 180;
}  // namespace

void QvFrameCore::PlaceToolOptions(int x, int y) {
  int skin[4] = {0, 0, 0, 0};
  if (x == kFormerToolOptionsX && y == kFormerToolOptionsY &&
      SkinDefaultPlace(kQvToolOptionsKeyword, 2, skin)) {
    x = skin[0];
    y = skin[1];
  }
  m_toolOptionsX = x;
  m_toolOptionsY = y;
  m_layoutWindows.toolOptions = LaidOutPlace(kQvToolOptionsKeyword, {x, y, 0, 0});
}

void QvFrameCore::OnButtonLastCommand() {
  const std::string name = m_lastCommand;
  // Before any command ran there is nothing to make a button for.
  if (name.empty()) return;
  const QvMenuItem* item = FindMenuItem(name);
  const bool check = item && item->IsCheckable();
  const std::string folder =
      kSkinsFolder + (m_scene ? m_scene->m_skinName : std::string("default")) + "/";

  QvSkinButton* button = check ? FindCheckButton(name) : FindButton(name);
  if (button) {
    if (!button->m_shown) {
      button->m_shown = 1;
      button->ShowButton(true);
    }
  } else {
    if (check) {
      int state = 0;
      GetCheckState(name, state);
      button = AddCheckButton(name, state);
    } else {
      button = AddButton(name);
      Log(folder);
    }
    LoadAllImages(*button, folder + name);
    button->FitToImage(check ? kQvImageCheckedNormal : kQvImageNormal);
    button->SetCurrentImage(button->NormalImage());
    button->m_offsetX = m_lastMotionX;
    button->m_offsetY = m_lastMotionY;
    button->MoveButton(m_lastMotionX, m_lastMotionY);
    button->m_anchorX = -1;
    button->m_anchorY = -1;
    button->m_shown = 1;
    // A command without a menu item keeps its name as the tip.
    if (item) button->SetTip(item->GetLabelText());
    button->ShowButton(true);
  }
  LowerView();
}
