// Every display and behaviour setting of the 3D view, with its default: the
// camera, the display, the mouse, and what the host facade reads and writes
// for tools and extensions. The view derives from this record (beside the
// scene, which has its own, scene/QvSceneSettings.h), so the settings are
// read as members (m_viewRef, m_pointSize, ...); the configuration language
// writes them.
#pragma once

#include <string>

#include "geometry/QvVertex.h"

// A colour setting: red, green and blue, 0..255 each.
struct QvColour {
  int r = 0, g = 0, b = 0;
  int a = 255;  // the colour's own alpha; the drawing takes the separate alpha settings
};

struct QvViewSettings {
  // ---- camera and viewport (keyword or command in quotes) ----------------------
  double m_rotX = 15.0;     // degrees about X
  double m_rotY = -45.0;    // degrees about Y
  double m_distance = 0.0;  // set by ResetView
  double m_panX = 0.0, m_panY = 0.0;
  QvVertex m_target;                              // camera target, the origin
  float m_fov = 20.0f;                            // "FOV", degrees
  int m_viewportWidth = 0, m_viewportHeight = 0;  // client size
  int m_viewportMargins[4] = {0, 0, 0, 0};        // "VIEWPORT": x, y, w, h in the main panel
  int m_navigationMode = 0;                       // navigation chosen at the last button press

  // ---- display --------------------------------------------------------------------
  QvColour m_backgroundColour{255, 255, 255};  // "VIEWPORTBACKGROUND"
  // "GRIDCOLOR"; the inverse of the background, derived at construction only.
  QvColour m_gridColour{0, 0, 0};
  QvColour m_pointColour{255, 100, 100};    // "POINTCOLOR"
  QvColour m_borderPointColour{0, 0, 0};    // "BPOINTCOLOR"
  QvColour m_selPointColour{255, 255, 0};   // "SELPOINTCOLOR"
  QvColour m_edgeColour{255, 100, 100};     // "EDGECOLOR"
  QvColour m_borderEdgeColour{0, 0, 0};     // "BEDGECOLOR"
  QvColour m_selEdgeColour{255, 255, 255};  // "SELEDGECOLOR"
  QvColour m_meshColour{50, 50, 50};        // "MESHCOLOR"
  QvColour m_selMeshColour{0, 0, 0};        // "SELMESHCOLOR"
  // Fourth values of "MESHCOLOR", "EDGECOLOR" and "POINTCOLOR", 0..255.
  int m_meshAlpha = 128, m_edgeAlpha = 255, m_pointAlpha = 255;
  QvColour m_materialDiffuse1{50, 50, 50};     // "MATERIALDIFF1"
  QvColour m_materialDiffuse2{100, 100, 100};  // "MATERIALDIFF2"
  QvColour m_materialSpecular{200, 200, 200};  // "MATERIALSPEC"
  int m_shininess = 100;                       // "MATERIALSPEC"
  QvColour m_materialAmbient{10, 10, 10};      // "MATERIALAMB"
  float m_pointSize = 5.0f;                    // "POINTSIZE"
  // "BPOINTSIZE" and "BEDGEWIDTH" have no value of their own until the
  // configuration sets them; the plain sizes stand in.
  float m_borderPointSize = 5.0f;
  float m_edgeWidth = 1.5f;  // "EDGEWIDTH"
  float m_borderEdgeWidth = 1.5f;
  float m_draftSize = 3.0f;  // "DRAFTSIZE"
  int m_batchSize = 4096;    // "BATCHSIZE"
  int m_pixelShade = 0;      // "PIXELSHADE"
  int m_renderBoost = 0;     // "RENDERBOOST": buffer objects instead of display lists
  int m_trackGL = 0;         // "TRACKGL"
  int m_antialiasing = 1;    // "ANTIALIASING"
  int m_shadersOn = 0;       // shader programs in use
  std::string m_hotMenuTitles[4] = {"No Menu Set", "No Menu Set", "No Menu Set",
                                    "No Menu Set"};  // "HOTMENU"
  int m_hotMenuShown = 0;                            // from a Space press to the next key release
  int m_hotMenuX = 0, m_hotMenuY = 0;                // where Space was pressed
  int m_viewRef = 1, m_viewMesh = 1, m_viewNet = 1;  // "view_ref", "view_mesh", "view_net"
  int m_showGrid = 1;                                // "show_grid"
  int m_showBorders = 1;                             // "show_borders"
  int m_seeThrough = 1;                              // "see_through"
  int m_refWire = 1;                                 // "refwire"
  int m_backfaceCulling = 0;                         // "cull"
  int m_showNormals = 0;                             // "show_normals"
  int m_smoothShade = 0;                             // "smooth_shade"
  int m_showTexture = 0;                             // "show_texture"
  int m_useVertexColours = 0;                        // "use_vcolors"
  int m_colorizeGroups = 0;                          // "colorize_groups"
  int m_draftRender = 0;                             // "draftrender"
  int m_showTips = 1;                                // "tips"

  // ---- behaviour --------------------------------------------------------------------
  int m_snapDistance = 200;            // "SNAPDIST" n sets n (and the scene's weld tolerance 1 / n)
  int m_screenSelPointSize = 10;       // "SCREENSELPOINTSIZE", pixels
  int m_lazyMouse = 0;                 // "lazy_mouse"
  float m_lazyRadius = 100.0f;         // "LAZYRADIUS"
  int m_mouseType = 1;                 // "MOUSETYPE", 1..3
  float m_panSpeed = 1.0f;             // "MOUSEPAN"
  float m_zoomSpeed = 1.0f;            // "MOUSEZOOM"
  float m_rotateSpeed = 1.0f;          // "MOUSEROTATE"
  std::string m_skinName = "default";  // first word of "USESKIN"

  // ---- read and written by tools and extensions through the host facade ----------------
  std::string m_layoutFile;         // second word of "USESKIN": the skin's layout file
  std::string m_defaultLayoutFile;  // third word of "USESKIN": its default layout file
  // 1 after Draw or SimpleEdit became active, 2 after SimpleCreate, 3 after a
  // load, merge, save or export; 0 until then.
  int m_interactionMode = 0;
  // Picking tolerances of the default tool in pixels ("SCREENSELPOINTSIZE")
  // rather than the snap distance.
  int m_screenSpaceSelection = 1;
  // A new vertex is joined to the nearest open unconnected vertex.
  int m_autoConnect = 0;
  int m_referenceTextureLoaded = 0;             // a texture is drawn on the reference
  std::string m_referenceTexturePath = "NONE";  // its file
  float m_fps = 0.0f;                           // frames drawn in the last second
};
