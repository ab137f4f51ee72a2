// The reference mesh on the graphics card: display lists or per-group
// vertex buffers, its drawing with the shading programs, its texture, and
// the warp falloff texture the symmetry shading samples.
#include <GL/glew.h>  // before any other GL header
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdio>

#include "geometry/QvObjModel.h"
#include "view/QvReferenceUpload.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

// The format attribute lets the compiler check the arguments against the format string. Output
// beyond 511 characters is cut off, because vsnprintf stops at the buffer size and still
// terminates the text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Seconds since the last reading; the stopwatch restarts at every reading.
double Lap(wxStopWatch& watch) {
  // Time() counts milliseconds, so a reading of 250 comes back as 0.25.
  const double seconds = watch.Time() / 1000.0;
  watch.Start();
  return seconds;
}

// The buffer stays bound to target on return, so the caller has to unbind it when finished.
// glBufferData copies the bytes, which leaves the source array free for reuse. For zero bytes a
// null pointer is passed and an empty buffer results.
GLuint MakeBuffer(GLenum target, const void* data, size_t bytes) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes ? data : nullptr, GL_STATIC_DRAW);
  return name;
}

// The group's triangles in immediate mode (compiled into its display list).
// flags: 1 facet normals, 2 vertex normals (wins over 1), 8 / 16 switch the
// colour material on / off; mode non-zero colours each corner by its normal.
void DrawGroup(const QvObjModel& model, int flags, int mode, const QvObjGroup& group) {
  // A flag asking for normals the model lacks is dropped here, so the indexing below does not
  // reach into an empty array on its account.
  if (model.facetNormals.empty() || model.facetNormalCount == 0) flags &= ~1;
  if (model.normals.empty() || model.normalCount == 0) flags &= ~2;
  if ((flags & 1) && (flags & 2)) flags &= ~1;
  // If both colour material bits are given, 16 wins and the material is switched off.
  if ((flags & 8) && (flags & 16)) flags &= ~8;
  if (flags & 8) glEnable(GL_COLOR_MATERIAL);
  if (flags & 16) glDisable(GL_COLOR_MATERIAL);
  const bool uvs = model.texCoordCount > 0 && !model.texCoords.empty();
  glPushMatrix();
  glBegin(GL_TRIANGLES);
  for (int t : group.triangles) {
    const QvObjTriangle& tri = model.triangles[t];
    for (int c = 0; c < 3; ++c) {
      // The normal is also looked up when only the colouring needs it, so a non-zero mode requires
      // the model to have vertex normals even without flag 2.
      const float* n = (flags & 2) || mode
                           ? &model.normals[3 * static_cast<size_t>(tri.normalIndices[c])]
                           : nullptr;
      // Maps each component from -1..1 to 0..1: the normal (0, 0, 1) becomes the colour (0.5, 0.5,
      // 1).
      if (mode && n) glColor3f((n[0] + 1.0f) * 0.5f, (n[1] + 1.0f) * 0.5f, (n[2] + 1.0f) * 0.5f);
      // One facet normal per triangle is enough: the current normal persists across the next two
      // corners.
      if ((flags & 1) && c == 0)
        glNormal3fv(&model.facetNormals[3 * static_cast<size_t>(tri.facetNormalIndex)]);
      if ((flags & 2) && n) glNormal3fv(n);
      if (uvs) glTexCoord2fv(&model.texCoords[2 * static_cast<size_t>(tri.texCoordIndices[c])]);
      // The vertex call must come last, since it emits the corner with whatever colour, normal and
      // texture coordinate are current at that moment.
      glVertex3fv(&model.vertices[3 * static_cast<size_t>(tri.vertexIndices[c])]);
    }
  }
  glEnd();
  glPopMatrix();
}

}  // namespace

// ---- display lists ----------------------------------------------------------------

void Qv3DGLCanvas::BuildReferenceLists(QvObjModel* model) {
  // Each group receives two lists, one plain (mode 0) and one coloured by normals (mode 1). A
  // context must be current, which UploadReferenceGL sees to.
  if (!model || model->groupCount == 0) return;
  for (int mode = 0; mode < 2; ++mode) {
    // Reserves a contiguous block of names, handed out in list order: with base 10 and three
    // groups the names are 10, 11 and 12. The linked list must therefore hold exactly groupCount
    // groups.
    const GLuint base = glGenLists(static_cast<GLsizei>(model->groupCount));
    // Zero means no block could be reserved; the groups' handles for this mode are left as they
    // were.
    if (base == 0) continue;
    GLuint name = base;
    for (QvObjGroup* g = model->groups; g; g = g->next, ++name) {
      // Compiling only: the frame that follows draws the lists anyway.
      glNewList(name, GL_COMPILE);
      DrawGroup(*model, 2, mode, *g);
      glEndList();
      (mode ? g->normalColourDisplayList : g->displayList) = name;
    }
  }
}

// The handles are zeroed after deletion, so a repeated call finds nothing to delete and drawing
// skips the group.
void Qv3DGLCanvas::DeleteReferenceLists(QvObjModel* model) {
  if (!model) return;
  for (QvObjGroup* g = model->groups; g; g = g->next) {
    if (g->displayList) glDeleteLists(g->displayList, 1);
    if (g->normalColourDisplayList) glDeleteLists(g->normalColourDisplayList, 1);
    g->displayList = g->normalColourDisplayList = 0;
  }
}

// ---- vertex buffers ---------------------------------------------------------------

void Qv3DGLCanvas::PrepareReferenceUpload() {
  QvObjModel* model = m_reference;
  // GLEW leaves the entry point null when the driver offers no vertex buffers; nothing is uploaded
  // then.
  if (!model || !glGenBuffers) return;
  m_referenceHasUVs = 0;
  Log(Format("Initial mesh has %d verts, %d normals,  %d triangles and %d uvs.\n",
             static_cast<int>(model->vertexCount), static_cast<int>(model->normalCount),
             static_cast<int>(model->triangleCount), static_cast<int>(model->texCoordCount)));
  wxStopWatch watch;
  if (model->texCoordCount > 0) {
    // Passes repeat until one reports no splits. If the passes return 12, 3 and 0, the loop runs
    // three times, the last one only confirming that nothing is left to split.
    for (;;) {
      Log("Optimizing mesh...\n");
      m_referenceHasUVs = 1;
      const int splits = QvSplitVerticesPass(*model);
      Log(Format("%d splits.\n", splits));
      if (splits == 0) break;
    }
  }
  // Lap restarts the watch, so each logged time covers one phase rather than the total so far.
  Log(Format("Processed mesh for uploading in %2f seconds\n", Lap(watch)));
  Log(Format("Final mesh has %d verts, %d normals,  %d triangles and %d uvs.\n",
             static_cast<int>(model->vertexCount), static_cast<int>(model->normalCount),
             static_cast<int>(model->triangleCount), static_cast<int>(model->texCoordCount)));
  Log("Uploading mesh...\n");

  QvUploadArrays arrays;
  QvPrepareUploadArrays(*model, m_referenceHasUVs != 0, arrays);
  Log(Format("Prepared upload data in %2f seconds\n", Lap(watch)));

  const int batchSize = QvClampBatchSize(m_batchSize);
  Log(Format("Batch size: %d\n", batchSize));
  Lap(watch);
  // Sized only after the split passes, so it covers the final vertex count. One map is shared by
  // the batching of all groups.
  std::vector<int> vertexMap(model->vertexCount, -1);
  int total = 0;
  for (QvObjGroup* g = model->groups; g; g = g->next) {
    // Old batch entries are dropped without deleting their GL buffers, so ReleaseReferenceBuffers
    // has to run before a mesh is uploaded again.
    g->batchCount = 0;
    g->batchTables.clear();
    Log(Format("Batching %d triangles from group %s\n", static_cast<int>(g->triangleCount),
               g->name.c_str()));
    // Set for as long as batches are being built, and cleared only after the last group is
    // uploaded.
    m_renderSuspended = 1;
    const int made = QvBatchGroup(arrays, *g, batchSize, vertexMap, [&](const QvUploadBatch& b) {
      if (m_logLevel >= 2) LogVerbose(2, "Begin batch\n");
      // Starts at zero, so a buffer that is not made below keeps the name 0, which
      // ReleaseReferenceBuffers skips.
      std::array<unsigned, kBatchTableCount> t{};
      t[kBatchPositions] =
          MakeBuffer(GL_ARRAY_BUFFER, b.positions.data(), b.positions.size() * sizeof(float));
      t[kBatchNormals] =
          MakeBuffer(GL_ARRAY_BUFFER, b.normals.data(), b.normals.size() * sizeof(float));
      if (m_referenceHasUVs)
        t[kBatchTexCoords] =
            MakeBuffer(GL_ARRAY_BUFFER, b.texCoords.data(), b.texCoords.size() * sizeof(float));
      t[kBatchNormalColours] =
          MakeBuffer(GL_ARRAY_BUFFER, b.normalColours.data(), b.normalColours.size());
      if (model->hasColours)
        t[kBatchColours] = MakeBuffer(GL_ARRAY_BUFFER, b.colours.data(), b.colours.size());
      // Indices are 16 bits wide, so a batch can address at most 65536 vertices. The type must
      // agree with GL_UNSIGNED_SHORT in DrawReferenceGroups.
      t[kBatchTriangleElems] = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, b.triangles.data(),
                                          b.triangles.size() * sizeof(uint16_t));
      t[kBatchPointElems] =
          MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, b.points.data(), b.points.size() * sizeof(uint16_t));
      // From here the table holds plain counts, not buffer names; they must never be passed to
      // glDeleteBuffers.
      t[kBatchTriangleCount] = static_cast<unsigned>(b.triangleCount);
      t[kBatchVertexCount] = static_cast<unsigned>(b.vertexCount);
      g->batchTables.push_back(t);
      ++g->batchCount;
      if (m_logLevel >= 2) LogVerbose(2, "End batch\n");
    });
    total += made;
    Log(Format("Added %d batches per group\n", made));
  }
  // With a buffer still bound, later gl*Pointer and glDrawElements calls using client memory would
  // have their addresses read as buffer offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  Log(Format("Uploaded data in %2f seconds\n", Lap(watch)));
  Log(Format("Added %d batches\n", total));
  m_renderSuspended = 0;
  Log("Mesh uploaded...\n");
  Log("Done\n");
}

// hasUVs must be the value that applied when the buffers were made, otherwise the texture
// coordinate buffers would be left undeleted.
void Qv3DGLCanvas::ReleaseReferenceBuffers(QvObjModel* model, int hasUVs) {
  if (!model || !glDeleteBuffers) return;
  for (QvObjGroup* g = model->groups; g; g = g->next) {
    for (const auto& t : g->batchTables) {
      const GLuint names[] = {t[kBatchPositions],
                              t[kBatchNormalColours],
                              t[kBatchNormals],
                              hasUVs ? t[kBatchTexCoords] : 0u,
                              t[kBatchTriangleElems],
                              t[kBatchPointElems],
                              model->hasColours ? t[kBatchColours] : 0u};
      for (GLuint n : names)
        if (n) glDeleteBuffers(1, &n);
    }
    // Clearing the tables makes a second release harmless and keeps drawing away from deleted
    // names.
    g->batchTables.clear();
    g->batchCount = 0;
  }
}

void Qv3DGLCanvas::UploadReferenceGL() {
  if (!m_reference || !MakeCurrent()) return;
  // m_renderBoost selects the kind of storage, and ReleaseReferenceGL tests the same flag. To
  // switch it, release under the old value first, then change it and upload again; otherwise the
  // old storage is not freed.
  if (m_renderBoost)
    PrepareReferenceUpload();
  else
    BuildReferenceLists(m_reference);
}

void Qv3DGLCanvas::ReleaseReferenceGL() {
  if (!m_reference || !MakeCurrent()) return;
  if (m_renderBoost)
    ReleaseReferenceBuffers(m_reference, m_referenceHasUVs);
  else
    DeleteReferenceLists(m_reference);
}

// ---- drawing ----------------------------------------------------------------------------

void Qv3DGLCanvas::SetReferenceUniforms(int program, bool textured) {
  // glUniform calls act on the current program, so the caller must already have made this program
  // current, as DrawReferenceMesh does.
  if (!program || !glGetUniformLocation) return;
  const GLuint p = static_cast<GLuint>(program);
  // A uniform the linked program does not use yields location -1, which glUniform ignores
  // silently, so a misspelt name raises no error.
  auto loc = [p](const char* name) { return glGetUniformLocation(p, name); };
  // This program takes only the texture pair; it samples unit 0, where DrawReferenceMesh has
  // already bound the reference texture.
  if (program == m_fastShadeProgram) {
    if (textured) glUniform1i(loc("tex"), 0);
    glUniform1i(loc("usetex"), textured ? 1 : 0);
    return;
  }
  glUniform1i(loc("useplane"), m_usePlaneShading);
  const int plane = GetActiveSymPlane();
  // An index outside the list, including a negative one, leaves the plane uniforms at their
  // previous values.
  if (plane >= 0 && plane < static_cast<int>(m_symPlanes.size())) {
    const QvSymPlane& sp = m_symPlanes[plane];
    glUniform3f(loc("planenormal"), sp.normal[0], sp.normal[1], sp.normal[2]);
    glUniform3f(loc("planepos"), sp.point[0], sp.point[1], sp.point[2]);
  }
  // The settings are held in thousandths: a value of 5 reaches the shader as 0.005.
  glUniform1f(loc("snapdist"), m_symZeroSnap * 0.001f);
  glUniform1f(loc("tolerance"), m_symTolerance * 0.001f);
  glUniform3f(loc("pos"), m_brushHit.x, m_brushHit.y, m_brushHit.z);
  glUniform3f(loc("sympos"), m_mirrorBrushHit.x, m_mirrorBrushHit.y, m_mirrorBrushHit.z);
  const bool warps = plane >= 0 && plane < static_cast<int>(m_symPlanes.size()) &&
                     !m_symPlanes[plane].warps.empty();
  if (warps) {
    // With no active warp the index is negative and the plane's first warp is used; the list is
    // known to be non-empty here.
    const int w = GetActiveWarp(plane);
    QvSymWarp& warp = m_symPlanes[plane].warps[w >= 0 ? w : 0];
    glUniform1i(loc("usewarp"), 1);
    glUniform3f(loc("warp"), warp.target[0], warp.target[1], warp.target[2]);
    // Replaces the brush position sent above: while the plane has warps, pos is the warp's centre.
    glUniform3f(loc("pos"), warp.centre[0], warp.centre[1], warp.centre[2]);
    GetWarpPosition(m_lastWarpPos, plane, w >= 0 ? w : 0);
    // Drawing also writes back to the warp: its mirrored centre is refreshed here on each pass.
    for (int k = 0; k < 3; ++k) warp.mirroredCentre[k] = m_lastWarpPos[k];
    glUniform3f(loc("spos"), m_lastWarpPos[0], m_lastWarpPos[1], m_lastWarpPos[2]);
    glUniform1f(loc("radius"), warp.radius);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // This displaces the reference texture that DrawReferenceMesh bound to unit 0, which is why
    // the block below binds that texture again on unit 1.
    glBindTexture(GL_TEXTURE_2D, m_falloffTexture);
    glUniform1i(loc("falloff"), 0);
  } else {
    glUniform1i(loc("usewarp"), 0);
  }
  if (textured) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_referenceTexture.texture);
    glUniform1i(loc("tex"), 1);
    glUniform1i(loc("usetex"), 1);
    // Unit 0 is made active again, because later texture calls, such as the glDisable at the end
    // of DrawReferenceMesh, apply to the active unit.
    glActiveTexture(GL_TEXTURE0);
  } else {
    glUniform1i(loc("usetex"), 0);
  }
}

void Qv3DGLCanvas::DrawReferenceGroups(bool textured, bool colours) {
  const QvObjModel& model = *m_reference;
  const bool boost = m_renderBoost && glBindBuffer;
  const bool texArray = boost && m_referenceHasUVs && textured;
  if (boost) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Switched off first so that the constant colours set below take effect unless per-vertex
    // colours are wanted.
    glDisableClientState(GL_COLOR_ARRAY);
    if (colours) glEnableClientState(GL_COLOR_ARRAY);
    if (texArray) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  const bool draft = m_navigating && m_draftRender;
  // Unlit (the wireframe) the lines take the group's material colour itself;
  // otherwise they would take whatever colour the last frame left current.
  const bool unlit = glIsEnabled(GL_LIGHTING) == GL_FALSE;
  for (const QvObjGroup* g = model.groups; g; g = g->next) {
    QvColour c = g->active ? m_materialDiffuse2 : m_materialDiffuse1;
    // The active group keeps its highlight material even when groups are colourised.
    if (!g->active && m_colorizeGroups) c = QvColour{g->colour[0], g->colour[1], g->colour[2]};
    const GLfloat diffuse[] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    if (unlit) glColor4fv(diffuse);
    if (!g->visible) continue;
    if (!boost) {
      if (g->displayList) glCallList(g->displayList);
      continue;
    }
    for (const auto& t : g->batchTables) {
      // Draft mode swaps in the point indices, so each batch is drawn as points instead of
      // triangles.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draft ? t[kBatchPointElems] : t[kBatchTriangleElems]);
      glBindBuffer(GL_ARRAY_BUFFER, t[kBatchPositions]);
      // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER at the time of the
      // call, so each bind must directly precede its pointer call.
      glVertexPointer(3, GL_FLOAT, 0, nullptr);
      glBindBuffer(GL_ARRAY_BUFFER, t[kBatchNormals]);
      glNormalPointer(GL_FLOAT, 0, nullptr);
      if (colours) {
        glBindBuffer(GL_ARRAY_BUFFER, t[kBatchColours]);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
      } else if (!unlit) {
        glColor3f(1.0f, 1.0f, 1.0f);
      }
      if (texArray) {
        glBindBuffer(GL_ARRAY_BUFFER, t[kBatchTexCoords]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
      }
      if (draft) {
        QvGLPointSize(m_draftSize);
        glDrawElements(GL_POINTS, static_cast<GLsizei>(t[kBatchVertexCount]), GL_UNSIGNED_SHORT,
                       nullptr);
      } else {
        // Three indices per triangle: a batch of 100 triangles draws 300 indices.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * t[kBatchTriangleCount]),
                       GL_UNSIGNED_SHORT, nullptr);
      }
    }
  }
  // Client state is global to the context; arrays left enabled would be read by whatever is drawn
  // next.
  if (boost) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

void Qv3DGLCanvas::DrawReferenceMesh() {
  if (!m_referenceLoaded || !m_reference || !m_viewRef) return;
  const bool colours = m_reference->hasColours && m_useVertexColours;
  const bool textured = m_showTexture && m_referenceTextureLoaded;
  const bool multitexture = glActiveTexture != nullptr;
  glDisable(GL_BLEND);
  if (textured) {
    if (multitexture) glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_referenceTexture.texture);
  }
  if (m_shadersOn) {
    const int program = m_usePlaneShading ? m_fastShadeSymProgram : m_fastShadeProgram;
    UseProgram(program);
    if (multitexture) SetReferenceUniforms(program, textured);
  }
  // A mesh without texture coordinates gets one fixed coordinate, instead of whichever the
  // previous drawing left current.
  if (m_reference->texCoordCount == 0) glTexCoord2f(0.0f, 0.0f);
  // With pixel shading off, the program is dropped again before drawing and the groups go through
  // the fixed-function pipeline.
  if (!m_pixelShade && m_shadersOn) UseProgram(0);
  DrawReferenceGroups(textured, colours);
  glDisable(GL_TEXTURE_2D);
  if (m_shadersOn) UseProgram(0);
}

// ---- reference texture ------------------------------------------------------------------

void Qv3DGLCanvas::LoadReferenceTexture() {
  // The old texture goes before the dialog opens, so cancelling leaves the view without a
  // reference texture.
  if (m_referenceTextureLoaded && MakeCurrent()) TextureLoader::DeleteTexture(&m_referenceTexture);
  m_referenceTextureLoaded = 0;
  m_referenceTexturePath = "NONE";
  m_renderSuspended = 0;
  wxFileDialog dialog(this, "Load Highres Reference Texture",
                      wxString::FromUTF8(m_projectFolder + "/Textures"), "",
                      "Targa images (*.tga)|*.tga", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  dialog.Centre();
  if (dialog.ShowModal() == wxID_OK) LoadReferenceTextureFile(dialog.GetPath().utf8_string());
  SetCursor(wxNullCursor);
  // Sent after a cancel or a failed load too, so listeners must check the loaded flag rather than
  // assume success.
  BroadcastNotify(NOTIFY_REFERENCE_TEXTURE_LOADED);
}

void Qv3DGLCanvas::LoadReferenceTextureFile(const std::string& path) {
  m_toolChainMode = 3;
  if (!wxFileExists(wxString::FromUTF8(path))) {
    Log("Read error: file does not exist\n");
    return;
  }
  SetCursor(*wxHOURGLASS_CURSOR);
  Log("Loading reference texture ");
  Log(path);
  Log("\n");
  TextureLoader loader;
  loader.SetFilterMode(1);
  std::string refused;
  // Without a current context nothing is read and the load counts as failed.
  m_referenceTextureLoaded =
      MakeCurrent() ? loader.LoadFile(path.c_str(), &m_referenceTexture, &refused) : 0;
  Log(Format("Reference texture:%d\n", static_cast<int>(m_referenceTexture.texture)));
  if (m_referenceTextureLoaded) {
    Log("Reference texture loaded successfuly.\n");
    m_referenceTexturePath = path;
    return;
  }
  Log("Reference texture not loaded.\n");
  // The file was chosen in a dialog a moment ago: the user hears why nothing
  // changed there, not only in the log.
  const std::string text = "Reference texture not loaded:\n\n" + (refused.empty() ? path : refused);
  ShowMessage(text.c_str(), "Load Highres Reference Texture");
}

// ---- warp falloff texture ------------------------------------------------------------------

namespace {

// Row r of the 512 x 512 image is entry r of the table, repeated along the
// row, so the shader can sample it with any second coordinate.
void UploadFalloff(const QvFalloffTable& table) {
  std::vector<unsigned char> image(static_cast<size_t>(kQvFalloffEntries) * kQvFalloffEntries);
  for (int r = 0; r < kQvFalloffEntries; ++r)
    std::fill_n(&image[static_cast<size_t>(r) * kQvFalloffEntries], kQvFalloffEntries, table[r]);
  // The image rows are packed bytes with no padding, which alignment 1 declares. The setting stays
  // in force for later uploads in this context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Writes to whichever texture is bound to GL_TEXTURE_2D, so both callers bind m_falloffTexture
  // first.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kQvFalloffEntries, kQvFalloffEntries, 0,
               GL_LUMINANCE, GL_UNSIGNED_BYTE, image.data());
}

}  // namespace

void Qv3DGLCanvas::InitFalloffTexture() {
  glGenTextures(1, &m_falloffTexture);
  glBindTexture(GL_TEXTURE_2D, m_falloffTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without this line
  // the texture would be incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  m_falloffTable = QvInitialFalloffTable();
  UploadFalloff(m_falloffTable);
}

void Qv3DGLCanvas::RebuildFalloffTexture() {
  // Warps are evaluated with the table: it follows the curve even while
  // there is no context to upload it to.
  if (!RebuildFalloffTable() || !MakeCurrent()) return;
  // The existing texture name is reused and its image replaced, so the binding code in
  // SetReferenceUniforms needs no update.
  glBindTexture(GL_TEXTURE_2D, m_falloffTexture);
  UploadFalloff(m_falloffTable);
}
