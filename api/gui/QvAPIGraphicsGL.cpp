/*
 * Turns the facade's texture, shader, text and camera calls into OpenGL and view calls, and gives
 * up early when there is no usable view. Drawing calls are guarded by ReadyView; calls that create
 * or free GL objects go through CurrentView, because GL names belong to a context. FromInfo and
 * ToInfo copy texture records between the facade's type and the loader's, so both sides can hold
 * the same GL name and must agree on who frees it.
 */
#include "api/gui/QvAPIGraphicsGL.h"

#include "api/QvAPI.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGeomGL.h"

namespace {

// Failure is name -1, not 0, so callers have to test for -1.
QvTextureView NoTexture() {
  QvTextureView none;
  none.name = -1;
  return none;
}

QvTextureView FromInfo(const QvTextureInfo& info) {
  QvTextureView r;
  r.name = static_cast<int>(info.texture);
  r.width = info.width;
  r.height = info.height;
  r.format = info.format;
  r.bitsPerPixel = info.bitsPerPixel;
  return r;
}

QvTextureInfo ToInfo(const QvTextureView& view) {
  QvTextureInfo info;
  info.texture = static_cast<unsigned>(view.name);
  info.width = view.width;
  info.height = view.height;
  info.format = view.format;
  info.bitsPerPixel = view.bitsPerPixel;
  return info;
}

}  // namespace

Qv3DGLCanvas* QvAPIGraphicsGL::ReadyView() const {
  Qv3DGLCanvas* view = m_api->GetCanvas();
  return view && view->GLReady() ? view : nullptr;
}

Qv3DGLCanvas* QvAPIGraphicsGL::CurrentView() const {
  Qv3DGLCanvas* view = ReadyView();
  return view && view->MakeCurrent() ? view : nullptr;
}

// A non-zero push saves the modelview matrix and a zero push restores it, so calls must come in
// pairs. Eye and up are read from the matrix before the look-at changes it. The matrix mode is
// left at GL_MODELVIEW.
void QvAPIGraphicsGL::PushCameraTransform(float x, float y, float z, int push) {
  if (!ReadyView()) return;
  glMatrixMode(GL_MODELVIEW);
  if (!push) {
    glPopMatrix();
    return;
  }
  glPushMatrix();
  QvVertex eye, up;
  QvGeom::CameraFromModelview(eye, up);
  QvGeom::MultLookAtMatrix(QvVertex(x, y, z), eye, up);
}

void QvAPIGraphicsGL::DrawText(const char* text, int x, int y) {
  if (ReadyView()) QvGLFont::Draw(text, x, y);
}

QvTextureView QvAPIGraphicsGL::LoadTexture(const char* path) {
  Qv3DGLCanvas* view = path ? CurrentView() : nullptr;
  if (!view) return NoTexture();
  QvTextureInfo info;
  if (!view->m_textureLoader.Load(path, &info)) return NoTexture();
  return FromInfo(info);
}

void QvAPIGraphicsGL::BindTexture(const QvTextureView* texture) {
  if (!ReadyView()) return;
  if (!texture) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  // Enabling and binding act on the active unit, so unit 0 is selected first.
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->name));
}

void QvAPIGraphicsGL::DeleteTexture(const QvTextureView& texture) {
  if (!CurrentView()) return;
  QvTextureInfo info = ToInfo(texture);
  TextureLoader::DeleteTexture(&info);
}

void QvAPIGraphicsGL::SetReferenceTexture(const QvTextureView* texture) {
  Qv3DGLCanvas* view = CurrentView();
  if (!view) return;
  // The view owns the texture it draws: the one it had goes.
  if (view->m_referenceTextureLoaded) TextureLoader::DeleteTexture(&view->m_referenceTexture);
  // Cleared before the null return, so a null texture leaves no record of the deleted one.
  view->m_referenceTextureLoaded = 0;
  if (!texture) return;
  // From here the view frees this texture; the caller must not.
  view->m_referenceTexture = ToInfo(*texture);
  view->m_referenceTextureLoaded = 1;
}

QvTextureView QvAPIGraphicsGL::GetReferenceTexture() {
  const Qv3DGLCanvas* view = m_api->GetCanvas();
  if (!view || !view->m_referenceTextureLoaded) return NoTexture();
  return FromInfo(view->m_referenceTexture);
}

QvShaderProgram QvAPIGraphicsGL::LoadShader(const char* vertexFile, const char* fragmentFile) {
  QvShaderProgram r;
  Qv3DGLCanvas* view = CurrentView();
  if (!view) return r;
  view->LoadShaderProgram(vertexFile, fragmentFile, &r.vertexShader, &r.fragmentShader, &r.program);
  return r;
}

void QvAPIGraphicsGL::DeleteShader(QvShaderProgram* program) {
  if (Qv3DGLCanvas* view = CurrentView())
    view->DeleteShaderProgram(&program->vertexShader, &program->fragmentShader, &program->program);
}

void QvAPIGraphicsGL::UseShader(int program) {
  if (Qv3DGLCanvas* view = ReadyView()) view->UseProgram(program);
}
