/*
 * Connects each tool to its drawing code by filling in the callbacks the tool holds, so the tool
 * classes need not call the GL functions themselves. The class is found by dynamic_cast, and a
 * tool matching none of the classes is left as it was. Installing draws nothing; the callbacks run
 * later.
 */
#include "tools/gui/QvToolDisplay.h"

#include "api/QvAPI.h"
#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/Draw.h"
#include "tools/Extrude.h"
#include "tools/SimpleCreate.h"
#include "tools/SimpleEdit.h"
#include "tools/Tubes.h"
#include "tools/gui/BridgeDisplay.h"
#include "tools/gui/BrushDisplay.h"
#include "tools/gui/DrawDisplay.h"
#include "tools/gui/ExtrudeDraw.h"
#include "tools/gui/QvSimpleCreateMarkers.h"
#include "tools/gui/QvTubesDraw.h"
#include "tools/gui/SimpleEditDisplay.h"
#include "view/gui/Qv3DGLCanvas.h"

void QvInstallToolDisplay(QvTool& tool) {
  // One block per tool class with a drawing of its own; the view window
  // comes from the tool's facade at the moment of drawing.
  if (auto* edit = dynamic_cast<SimpleEdit*>(&tool)) edit->m_render = QvRenderSimpleEdit;
  if (auto* create = dynamic_cast<SimpleCreate*>(&tool)) create->m_render = QvRenderSimpleCreate;
  if (auto* draw = dynamic_cast<Draw*>(&tool)) {
    draw->m_render = QvRenderDraw;
    // The captured pointer refers to the same Draw that stores this callback.
    draw->m_refreshWindow = [draw] {
      if (Qv3DGLCanvas* canvas = draw->m_api ? draw->m_api->GetCanvas() : nullptr)
        canvas->Refresh(true);
    };
  }
  if (auto* bridge = dynamic_cast<Bridge*>(&tool)) bridge->m_render = QvRenderBridge;
  if (auto* tubes = dynamic_cast<Tubes*>(&tool)) tubes->m_render = QvRenderTubes;
  if (auto* brush = dynamic_cast<Brush*>(&tool)) {
    brush->m_render = QvRenderBrush;
    brush->m_releaseDisplay = QvReleaseBrushDisplay;
  }
  if (auto* extrude = dynamic_cast<Extrude*>(&tool))
    extrude->m_render = [](const Extrude& t, int pass) {
      // QvRenderExtrude takes the canvas by reference, so this wrapper looks it up at each draw
      // and draws nothing when there is none.
      if (Qv3DGLCanvas* canvas = t.m_api ? t.m_api->GetCanvas() : nullptr)
        QvRenderExtrude(t, *canvas, pass);
    };
}
