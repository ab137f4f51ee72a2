// The graphics-card ambient occlusion, lent to the map generator: for every
// sky direction the reference (and the occlusion dummies) is drawn into an
// off-screen depth map seen from that direction; the "QVAO" program then
// decides per texel whether the direction lights its surface point, and
// "QVAccum" adds that into a running sum. The sums live in float targets
// and come back to main memory every 100 directions and after the last.
#include "extensions/bake/gui/BakeHardwareOcclusion.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeHardwareOcclusion.h"
#include "extensions/bake/BakeSkylight.h"
#include "extensions/bake/gui/BakeDummyDisplay.h"
#include "geometry/QvStopRequest.h"
#include "view/QvExtWindow.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace {

// The depth pass's box around the reference's normalised space, the point it
// looks at, and how far it reaches.
constexpr double kBoxHalf = 2.0;
constexpr double kNear = 0.01, kFar = 20.0;
constexpr float kLookAtY = -0.5f;
const char kProgressText[] = "Tracing hardware occlusion...";

// Every GL object of one pass, released together whatever happened.
struct OcclusionObjects {
  GLuint samples = 0, normals = 0, depth = 0;  // inputs and the depth map
  GLuint rb = 0, ac = 0, acres = 0;            // QVAccum's output, QVAO's output, the sum
  GLuint framebuffer = 0;                      // holds rb, ac, acres
  GLuint depthFramebuffer = 0;                 // holds the depth map

  void Release() {
    GLuint textures[] = {samples, normals, depth, rb, ac, acres};
    for (GLuint& t : textures)
      if (t) glDeleteTextures(1, &t);
    samples = normals = depth = rb = ac = acres = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (framebuffer) glDeleteFramebuffersEXT(1, &framebuffer);
    if (depthFramebuffer) glDeleteFramebuffersEXT(1, &depthFramebuffer);
    framebuffer = depthFramebuffer = 0;
  }
};

// A 2D texture with nearest filtering, clamped; data may be null.
GLuint MakeTexture(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                   const void* data) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, data);
  return texture;
}

void DrawQuad(int width, int height) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(static_cast<float>(width), 0);
  glTexCoord2f(1, 1);
  glVertex2f(static_cast<float>(width), static_cast<float>(height));
  glTexCoord2f(0, 1);
  glVertex2f(0, static_cast<float>(height));
  glEnd();
}

// Projection and view of a full-map pass.
void MapPassView(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, width, 0, height);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

GLint Uniform(const QvShaderProgram& program, const char* name) {
  return glGetUniformLocation(static_cast<GLuint>(program.program), name);
}

// The up vector of the depth pass's look-at: +y, unless the direction is
// (nearly) vertical, where +y would leave the view undefined.
void UpFor(const BakeVec3& d, float up[3]) {
  const float x = d.x, y = d.y - kLookAtY, z = d.z;
  const float length = std::sqrt(x * x + y * y + z * z);
  const bool vertical = length <= 0.0f || std::sqrt(x * x + z * z) < 1e-4f * length;
  up[0] = 0.0f;
  up[1] = vertical ? 0.0f : 1.0f;
  up[2] = vertical ? 1.0f : 0.0f;
}

}  // namespace

int CheckFramebufferStatus(BakeReport& report) {
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  struct Line {
    GLenum status;
    const char* text;
  };
  const Line lines[] = {
      {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "Framebuffer incomplete, incomplete attachment\n"},
      {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT,
       "Framebuffer incomplete, missing attachment\n"},
      {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT,
       "Framebuffer incomplete, attached images must have same dimensions\n"},
      {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT,
       "Framebuffer incomplete, attached images must have same format\n"},
      {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "Framebuffer incomplete, missing draw buffer\n"},
      {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "Framebuffer incomplete, missing read buffer\n"},
      {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "Unsupported framebuffer format\n"},
  };
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return 1;
  for (const Line& line : lines)
    if (status == line.status) report.Log(line.text);
  return 0;
}

void BakeDrawOcclusionGeometry(Bake& bake) {
  Qv3DGLCanvas* view = bake.m_api ? bake.m_api->GetCanvas() : nullptr;
  if (!view || !view->m_referenceLoaded || !view->m_reference) return;
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3f(0, 0, 0);
  const bool boost = view->m_renderBoost && glBindBuffer;
  if (boost) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  for (const QvObjGroup* g = view->m_reference->groups; g; g = g->next) {
    if (!g->visible || !g->triangleCount) continue;
    if (!boost) {
      if (g->displayList) glCallList(g->displayList);
      continue;
    }
    for (const auto& t : g->batchTables) {
      glBindBuffer(GL_ARRAY_BUFFER, t[kBatchPositions]);
      glVertexPointer(3, GL_FLOAT, 0, nullptr);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, t[kBatchTriangleElems]);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(t[kBatchTriangleCount] * 3),
                     GL_UNSIGNED_SHORT, nullptr);
    }
  }
  if (boost) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
}

int BakeMaxTextureSize(Bake& bake) {
  Qv3DGLCanvas* view = bake.m_api ? bake.m_api->GetCanvas() : nullptr;
  if (!view || !view->GLReady() || !view->MakeCurrent()) return 0;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
}

int BakeTraceHardwareOcclusion(Bake& bake, BakeMaps& maps, int shadowMapSize) {
  Qv3DGLCanvas* view = bake.m_api ? bake.m_api->GetCanvas() : nullptr;
  if (!view || !view->GLReady() || !view->MakeCurrent()) {
    bake.Log("Graphics-card ambient occlusion needs the 3D view, map skipped.\n");
    return 0;
  }
  if (!view->m_framebufferObjects || !glGenFramebuffersEXT) {
    bake.Log("Graphics-card ambient occlusion needs framebuffer objects, map skipped.\n");
    return 0;
  }
  const BakeDisplayState& display = bake.m_display;
  if (!display.occlusionProgram.program || !display.accumulationProgram.program ||
      !view->m_shadersOn) {
    bake.Log("Graphics-card ambient occlusion needs the QVAO and QVAccum programs, map skipped.\n");
    return 0;
  }
  const std::vector<BakeVec3>& directions = bake.m_maps.skylightDirections;
  if (!BakeHasSkylightDirections(directions, bake)) return 0;
  const int w = maps.width, h = maps.height, s = shadowMapSize;
  const size_t texels = maps.TexelCount();
  if (!texels || maps.occlusionSamples.size() < texels * 4 ||
      maps.occlusionNormals.size() < texels * 4 || maps.mask.size() < texels)
    return 0;
  const int directionCount = static_cast<int>(directions.size());
  // The dummies' list as loaded now, drawn into every depth map.
  BakeSyncDummyList(bake);
  QvExtWindow* window = bake.m_windows.generateMaps;
  const bool normalize = window && window->GetBool("normalize");

  // 1-2. The state is restored at the end, whatever happens.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  std::vector<float> readBack(texels, 0.0f);
  const std::vector<unsigned char> normalBytes = BakeOcclusionNormalBytes(maps);

  OcclusionObjects objects;
  auto fail = [&]() {
    bake.Log("FBO error.\n");
    objects.Release();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return 0;
  };

  // 3. The inputs.
  bake.Log("Create samples texture...\n");
  objects.samples =
      MakeTexture(GL_RGBA32F_ARB, w, h, GL_RGBA, GL_FLOAT, maps.occlusionSamples.data());
  bake.Log("Done\n");
  bake.Log("Create normals texture...\n");
  objects.normals = MakeTexture(GL_RGB, w, h, GL_RGB, GL_UNSIGNED_BYTE, normalBytes.data());
  bake.Log("Done\n");

  // 4. The depth map, drawn off-screen whatever the view's size.
  bake.Log("Create sm texture...\n");
  objects.depth =
      MakeTexture(GL_DEPTH_COMPONENT24, s, s, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glGenFramebuffersEXT(1, &objects.depthFramebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, objects.depthFramebuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                            objects.depth, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (!CheckFramebufferStatus(bake)) return fail();
  bake.Log("Done\n");

  // 5. The map targets, floats so that the sums neither clip nor round.
  glGenFramebuffersEXT(1, &objects.framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, objects.framebuffer);
  struct Target {
    const char* logLine;
    GLuint* texture;
    GLenum attachment;
  };
  const Target targets[] = {{"Create rb fbo...\n", &objects.rb, GL_COLOR_ATTACHMENT0_EXT},
                            {"Create ac fbo...\n", &objects.ac, GL_COLOR_ATTACHMENT1_EXT},
                            {"Create acres fbo...\n", &objects.acres, GL_COLOR_ATTACHMENT2_EXT}};
  for (const Target& t : targets) {
    bake.Log(t.logLine);
    *t.texture = MakeTexture(GL_RGBA32F_ARB, w, h, GL_RGBA, GL_FLOAT, nullptr);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, t.attachment, GL_TEXTURE_2D, *t.texture, 0);
    glDrawBuffer(t.attachment);
    glReadBuffer(t.attachment);
    if (!CheckFramebufferStatus(bake)) return fail();
    bake.Log("Done\n");
  }
  // The sample buffer becomes the sums (only now: a failure leaves it whole).
  std::fill(maps.occlusionSamples.begin(), maps.occlusionSamples.begin() + texels * 4, 0.0f);
  // The sum starts at 0.
  glDrawBuffer(GL_COLOR_ATTACHMENT2_EXT);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);

  // 6-7.
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const float sampleOffset = bake.m_maps.options.sampleOffset;
  float lastProgress = 0.0f;
  int load = 1, summed = 0, pending = 0;

  bool stopped = false;
  for (int j = 0; j < directionCount; ++j) {
    // The program is ending: the pass leaves off and makes no map.
    if (QvStopRequested()) {
      stopped = true;
      break;
    }
    const float f = static_cast<float>(j) / static_cast<float>(directionCount) * 100.0f;
    if (f - lastProgress > 0.05f) {
      bake.SetProgress(static_cast<int>(f), kProgressText);
      lastProgress = f;
    }
    const BakeVec3& d = directions[static_cast<size_t>(j)];

    // Depth pass.
    bake.m_api->UseShader(nullptr);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, objects.depthFramebuffer);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kBoxHalf, kBoxHalf, -kBoxHalf, kBoxHalf, kNear, kFar);
    glViewport(0, 0, s, s);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    float up[3];
    UpFor(d, up);
    gluLookAt(d.x, d.y, d.z, 0.0, kLookAtY, 0.0, up[0], up[1], up[2]);
    GLfloat lightModelView[16], lightProjection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, lightModelView);
    glGetFloatv(GL_PROJECTION_MATRIX, lightProjection);
    glPolygonOffset(sampleOffset, 2.0f * sampleOffset);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    // Both faces: a closed reference's back faces shadow as much as its front.
    glDisable(GL_CULL_FACE);
    BakeDrawOcclusionGeometry(bake);
    if (display.dummyListExists) glCallList(display.dummyList);
    glFlush();
    glDisable(GL_POLYGON_OFFSET_FILL);

    // QVAO pass: this direction's light per texel into ac.
    bake.m_api->UseShader(&display.occlusionProgram);
    glDisable(GL_DEPTH_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, objects.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glColor3f(1, 1, 1);
    const GLuint units[] = {objects.depth, objects.samples, objects.normals};
    for (int u = 0; u < 3; ++u) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, units[u]);
    }
    const QvShaderProgram& ao = display.occlusionProgram;
    glUniform1i(Uniform(ao, "cosine"), bake.m_maps.options.cosine);
    glUniform1f(Uniform(ao, "texsize"), static_cast<float>(s));
    glUniform1i(Uniform(ao, "depth"), 0);
    glUniform1i(Uniform(ao, "samples"), 1);
    glUniform1i(Uniform(ao, "normals"), 2);
    glUniform3f(Uniform(ao, "campos"), d.x, d.y, d.z);
    glUniformMatrix4fv(Uniform(ao, "qv_ModelViewMatrix"), 1, GL_FALSE, lightModelView);
    glUniformMatrix4fv(Uniform(ao, "qv_ProjectionMatrix"), 1, GL_FALSE, lightProjection);
    MapPassView(w, h);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawQuad(w, h);
    glFlush();

    // QVAccum pass: the sum so far plus this pass into rb, then copied to acres.
    bake.m_api->UseShader(&display.accumulationProgram);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    const GLuint accumUnits[] = {objects.ac, objects.acres};
    for (int u = 0; u < 2; ++u) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, accumUnits[u]);
    }
    glActiveTexture(GL_TEXTURE2);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    const QvShaderProgram& accum = display.accumulationProgram;
    glUniform1i(Uniform(accum, "pass"), 0);
    glUniform1i(Uniform(accum, "dest"), 1);
    glUniform1i(Uniform(accum, "load"), load);
    glUniform1f(Uniform(accum, "accum"), 0.01f);
    load = 0;
    MapPassView(w, h);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawQuad(w, h);
    glFinish();
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, objects.acres);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glActiveTexture(GL_TEXTURE0);
    ++pending;

    // Read back every 100 directions and after the last.
    if (BakeOcclusionReadBackAfter(j, directionCount)) {
      load = 1;
      glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RED, GL_FLOAT, readBack.data());
      BakeAddOcclusionReadBack(maps, readBack.data());
      summed += pending;
      pending = 0;
    }
  }
  bake.m_api->UseShader(nullptr);

  // 10. Everything made here goes; the view gets its state back.
  for (int u = 2; u >= 0; --u) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  objects.Release();
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  if (stopped) {
    bake.m_api->Redraw();
    return 0;
  }
  // 9. The sums become the map.
  const int done = BakeFinishHardwareOcclusion(maps, summed, normalize, bake) ? 1 : 0;
  bake.m_api->Redraw();
  return done;
}

void QvInstallBakeHardwareOcclusion(Bake& bake) {
  bake.m_graphicsCard.traceOcclusion = [&bake](BakeMaps& maps, int shadowMapSize) {
    return BakeTraceHardwareOcclusion(bake, maps, shadowMapSize);
  };
  bake.m_graphicsCard.maxTextureSize = [&bake] { return BakeMaxTextureSize(bake); };
}
