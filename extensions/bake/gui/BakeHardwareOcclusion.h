// The graphics-card ambient occlusion, in the 3D view's GL context: lent to
// the map generator through Bake::m_graphicsCard when the main frame creates
// the extension.
#pragma once

class Bake;
class BakeReport;
struct BakeMaps;

// Sets Bake's graphics-card hooks to the functions below.
void QvInstallBakeHardwareOcclusion(Bake& bake);

// The occlusion map of the bake's sky directions over the maps' occlusion
// buffers (the texels' surface points and normals), with a shadowMapSize
// square depth map: 1 when done, the result in the first width x height
// floats of maps.occlusionNormals; 0, with a log line and the buffers as
// they were, when the view has no framebuffer
// objects or programs, there are no directions, or a framebuffer is
// incomplete ("FBO error.").
int BakeTraceHardwareOcclusion(Bake& bake, BakeMaps& maps, int shadowMapSize);
// The card's largest texture side; 0 without a ready view.
int BakeMaxTextureSize(Bake& bake);
// Draws the view's visible reference groups in black for the depth pass
// (display lists, or the buffer batches when the view renders with them).
void BakeDrawOcclusionGeometry(Bake& bake);
// 1 when the bound framebuffer is complete; else 0 and a line naming why.
int CheckFramebufferStatus(BakeReport& report);
