// The facade's lifetime and its settings mirror.
#include "api/QvAPI.h"

#include <algorithm>
#include <cmath>

#include "api/QvAPIGraphics.h"
#include "view/QvView.h"

namespace {

void PullColour(float* out, const QvColour& colour) {
  out[0] = static_cast<float>(colour.r);
  out[1] = static_cast<float>(colour.g);
  out[2] = static_cast<float>(colour.b);
  out[3] = 0.0f;
}

// Truncated toward zero, then the low eight bits: 255.9 gives 255, 256 gives
// 0, 300 gives 44. The remainder is taken before the conversion, which is
// undefined for values beyond the integer range; a value that is no number
// gives 0.
int PushChannel(float value) {
  if (!std::isfinite(value)) return 0;
  const double low = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
  return static_cast<int>(low) & 0xff;
}

void PushColour(QvColour& colour, const float* in) {
  colour.r = PushChannel(in[0]);
  colour.g = PushChannel(in[1]);
  colour.b = PushChannel(in[2]);
  colour.a = 255;
}

// The view trusts its counts as the lengths of its arrays, so a pushed count
// never goes beyond them.
int PushCount(int count, size_t length) {
  return std::max(0, std::min(count, static_cast<int>(length)));
}

}  // namespace

QvAPI::QvAPI() : m_graphics(std::make_unique<QvAPIGraphics>()) {}

QvAPI::~QvAPI() = default;

void QvAPI::SetHost(QvHost* host) { m_host = host; }

void QvAPI::SetGraphics(std::unique_ptr<QvAPIGraphics> graphics) {
  m_graphics = graphics ? std::move(graphics) : std::make_unique<QvAPIGraphics>();
}

void QvAPI::PullSettings() {
  const QvView* s = GetScene();
  if (!s) return;
  m_sceneFile = s->m_sceneFile;
  m_referenceFile = s->m_referenceName;
  m_basePath = s->m_basePath;
  m_unitScale = s->m_unitScale;
  m_centreX = s->m_referenceCentre.x;
  m_centreY = s->m_referenceCentre.y;
  m_centreZ = s->m_referenceCentre.z;
  m_snapDistance = s->m_weldTolerance;
  m_numVertices = s->m_numVertices;
  m_numEdges = s->m_numEdges;
  m_numFaces = s->m_numFaces;
  m_yUp = s->m_yUp;
  m_viewportWidth = s->m_viewportWidth;
  m_viewportHeight = s->m_viewportHeight;
  m_referenceLoaded = s->m_referenceLoaded;
  m_viewRef = s->m_viewRef;
  m_viewMesh = s->m_viewMesh;
  m_viewNet = s->m_viewNet;
  m_interactionMode = s->m_interactionMode;
  m_edgeWidth = s->m_edgeWidth;
  m_pointSize = s->m_pointSize;
  m_fov = s->m_fov;
  PullColour(m_backgroundColour, s->m_backgroundColour);
  PullColour(m_gridColour, s->m_gridColour);
  PullColour(m_pointColour, s->m_pointColour);
  PullColour(m_selPointColour, s->m_selPointColour);
  PullColour(m_edgeColour, s->m_edgeColour);
  PullColour(m_selEdgeColour, s->m_selEdgeColour);
  PullColour(m_meshColour, s->m_meshColour);
  m_shininess = s->m_shininess;
  PullColour(m_diffuse1Colour, s->m_materialDiffuse1);
  PullColour(m_diffuse2Colour, s->m_materialDiffuse2);
  PullColour(m_specularColour, s->m_materialSpecular);
  PullColour(m_ambientColour, s->m_materialAmbient);
  m_backfaceCulling = s->m_backfaceCulling;
  m_showNormals = s->m_showNormals;
  m_smoothShade = s->m_smoothShade;
  m_screenSpaceSelection = s->m_screenSpaceSelection;
  m_referenceTextureLoaded = s->m_referenceTextureLoaded;
  m_screenSelPointSize = s->m_screenSelPointSize;
  m_autoConnect = s->m_autoConnect;
  m_layoutFile = s->m_layoutFile;
  m_defaultLayoutFile = s->m_defaultLayoutFile;
  m_projectFolder = s->m_projectFolder;
  m_referenceTexturePath = s->m_referenceTexturePath;
  m_frameRate = s->m_fps;
  m_renderSuspended = s->m_renderSuspended;
  m_refWire = s->m_refWire;
  m_draftRender = s->m_draftRender;
  m_draftSize = s->m_draftSize;
}

void QvAPI::PushSettings() {
  QvView* s = GetScene();
  if (!s) return;
  s->m_sceneFile = m_sceneFile;
  s->m_referenceName = m_referenceFile;
  s->m_unitScale = m_unitScale;
  s->m_referenceCentre.x = static_cast<float>(m_centreX);
  s->m_referenceCentre.y = static_cast<float>(m_centreY);
  s->m_referenceCentre.z = static_cast<float>(m_centreZ);
  s->m_weldTolerance = m_snapDistance;
  s->m_numVertices = PushCount(m_numVertices, s->m_vertices.size());
  s->m_numEdges = PushCount(m_numEdges, s->m_edges.size());
  s->m_numFaces = PushCount(m_numFaces, s->m_faces.size());
  s->m_yUp = m_yUp;
  s->m_viewportWidth = m_viewportWidth;
  s->m_viewportHeight = m_viewportHeight;
  // The flag never claims a model the view does not hold.
  s->m_referenceLoaded = s->m_reference ? m_referenceLoaded : 0;
  s->m_viewRef = m_viewRef;
  s->m_viewMesh = m_viewMesh;
  s->m_viewNet = m_viewNet;
  s->m_interactionMode = m_interactionMode;
  s->m_edgeWidth = m_edgeWidth;
  s->m_pointSize = m_pointSize;
  s->m_fov = m_fov;
  PushColour(s->m_backgroundColour, m_backgroundColour);
  PushColour(s->m_gridColour, m_gridColour);
  PushColour(s->m_pointColour, m_pointColour);
  PushColour(s->m_selPointColour, m_selPointColour);
  PushColour(s->m_edgeColour, m_edgeColour);
  PushColour(s->m_selEdgeColour, m_selEdgeColour);
  PushColour(s->m_meshColour, m_meshColour);
  s->m_shininess = m_shininess;
  PushColour(s->m_materialDiffuse1, m_diffuse1Colour);
  PushColour(s->m_materialDiffuse2, m_diffuse2Colour);
  PushColour(s->m_materialSpecular, m_specularColour);
  PushColour(s->m_materialAmbient, m_ambientColour);
  s->m_backfaceCulling = m_backfaceCulling;
  s->m_showNormals = m_showNormals;
  s->m_smoothShade = m_smoothShade;
  s->m_screenSpaceSelection = m_screenSpaceSelection;
  s->m_referenceTextureLoaded = m_referenceTextureLoaded;
  s->m_screenSelPointSize = m_screenSelPointSize;
  s->m_autoConnect = m_autoConnect;
  s->m_layoutFile = m_layoutFile;
  s->m_defaultLayoutFile = m_defaultLayoutFile;
  s->m_projectFolder = m_projectFolder;
  s->m_fps = m_frameRate;
  s->m_renderSuspended = m_renderSuspended;
  s->m_refWire = m_refWire;
  s->m_draftRender = m_draftRender;
  s->m_draftSize = m_draftSize;
}
