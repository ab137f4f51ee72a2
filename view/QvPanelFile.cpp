#include "view/QvPanelFile.h"

#include "scene/QvFileIo.h"
#include "scene/QvXmlMarkup.h"

std::string QvCheckPanelFile(const std::string& path) {
  std::string text, error;
  if (!QvReadRegularFile(path, text, kQvMaxPanelBytes, &error))
    return error.empty() ? "cannot be read" : error;
  const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return QvCheckXmlMarkup(text, start, kQvMaxPanelDepth);
}
