/*
 * Turns the view's settings into configuration text, one keyword line per setting, and writes that
 * text to disk. QvPreferencesText only reads the view and builds a string through Lines;
 * QvWritePreferencesFile knows nothing of the content and refuses a write-protected file before
 * handing over to the atomic write. QvWholePart makes floats safe to convert to int.
 */
#include "extensions/QvPreferencesFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "scene/QvFileIo.h"
#include "view/QvView.h"

namespace {

long Whole(float value) { return QvWholePart(value); }

// Gathers the text line by line and ends each line itself: Add("SIZE", {1280, 990}) appends "SIZE
// 1280 990" and a line feed.
class Lines {
 public:
  // A keyword and its numbers, separated by single blanks.
  void Add(const char* keyword, std::initializer_list<long> values) {
    m_text += keyword;
    for (long v : values) {
      m_text += ' ';
      QvAppendInt(m_text, v);
    }
    m_text += '\n';
  }
  void Colour(const char* keyword, const QvColour& c) { Add(keyword, {c.r, c.g, c.b}); }
  void ColourAnd(const char* keyword, const QvColour& c, long fourth) {
    Add(keyword, {c.r, c.g, c.b, fourth});
  }
  void Flag(const char* keyword, int value) { Add(keyword, {value != 0 ? 1L : 0L}); }
  void Text(const std::string& line) { m_text += line + "\n"; }
  const std::string& Result() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace

// Cuts towards zero, so 2.7 gives 2 and -2.7 gives -2. Converting a NaN or an out-of-range float
// to int is undefined, so those cases are settled before the cast.
int QvWholePart(float value) {
  if (std::isnan(value)) return 0;
  // INT_MAX has no exact float and rounds up to 2147483648, hence >=: that value is already too
  // large for an int, while the next float below it, 2147483520, still fits.
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

std::string QvPreferencesText(const QvView& v) {
  const std::string& skin = v.m_skinName;
  // The name goes in unquoted, so a blank in it would split the line. A skin "Dark" gives "USESKIN
  // Dark Data/Skins/Dark/layout.cfg Data/Skins/Dark/default.cfg".
  const std::string layout = "Data/Skins/" + skin + "/layout.cfg";
  Lines out;
  // The start sizes the window so, whatever size it has now.
  out.Add("SIZE", {1280, 990});
  out.Text("USESKIN " + skin + " " + layout + " Data/Skins/" + skin + "/default.cfg");
  out.Add("SNAPDIST", {v.m_snapDistance});
  out.Colour("VIEWPORTBACKGROUND", v.m_backgroundColour);
  out.Colour("GRIDCOLOR", v.m_gridColour);
  out.Add("POINTSIZE", {Whole(v.m_pointSize)});
  out.Add("LAZYRADIUS", {Whole(v.m_lazyRadius)});
  out.Add("BPOINTSIZE", {Whole(v.m_borderPointSize)});
  out.Add("DRAFTSIZE", {Whole(v.m_draftSize)});
  out.Add("FOV", {Whole(v.m_fov)});
  out.Add("SCREENSELPOINTSIZE", {v.m_screenSelPointSize});
  out.ColourAnd("POINTCOLOR", v.m_pointColour, v.m_pointAlpha);
  // The border colours carry the colour's own alpha as a fourth number,
  // which the keyword passes over: the line keeps the form of the others.
  out.ColourAnd("BPOINTCOLOR", v.m_borderPointColour, v.m_borderPointColour.a);
  out.Colour("SELPOINTCOLOR", v.m_selPointColour);
  out.Add("EDGEWIDTH", {Whole(v.m_edgeWidth)});
  out.Add("BEDGEWIDTH", {Whole(v.m_borderEdgeWidth)});
  out.ColourAnd("EDGECOLOR", v.m_edgeColour, v.m_edgeAlpha);
  out.ColourAnd("BEDGECOLOR", v.m_borderEdgeColour, v.m_borderEdgeColour.a);
  out.Colour("SELEDGECOLOR", v.m_selEdgeColour);
  out.ColourAnd("MESHCOLOR", v.m_meshColour, v.m_meshAlpha);
  out.Colour("SELMESHCOLOR", v.m_selMeshColour);
  out.Colour("MATERIALDIFF1", v.m_materialDiffuse1);
  out.Colour("MATERIALDIFF2", v.m_materialDiffuse2);
  out.ColourAnd("MATERIALSPEC", v.m_materialSpecular, v.m_shininess);
  out.Colour("MATERIALAMB", v.m_materialAmbient);
  out.Add("HISTORYLEVELS", {v.m_history.Maximum()});
  out.Add("MOUSEPAN", {Whole(v.m_panSpeed)});
  out.Add("MOUSEZOOM", {Whole(v.m_zoomSpeed)});
  out.Add("MOUSEROTATE", {Whole(v.m_rotateSpeed)});
  out.Add("MOUSETYPE", {v.m_mouseType});
  out.Add("SYMTOLERANCE", {v.m_symTolerance});
  out.Add("SYMZEROSNAP", {v.m_symZeroSnap});
  out.Text("EXEC " + layout);
  out.Text("EXEC qv_menu.cfg");
  out.Text("EXEC qv_project.cfg");
  out.Text("EXEC qv_static.cfg");
  out.Flag("PIXELSHADE", v.m_pixelShade);
  out.Flag("RENDERBOOST", v.m_renderBoost);
  out.Flag("ANTIALIASING", v.m_antialiasing);
  return out.Result();
}

bool QvWritePreferencesFile(const std::string& path, const std::string& text, std::string* error) {
  struct stat st {};
  // A missing file fails stat and goes straight on to the write. The mode bits are tested besides
  // access because access grants the superuser writing even to a file of mode 0444.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    // EACCES is named outright because a refusal by the mode bits alone sets no errno.
    if (error) *error = std::strerror(EACCES);
    return false;
  }
  return QvWriteFileAtomic(path, text, error);
}
