// The facade's OpenGL half on the 3D view. It holds no view pointer: each
// call finds the view through the facade. The calls made while drawing
// (camera transform, text, binding, the current program) use the context
// as it is; loading and releasing make the view's context current first.
// Before the view has its context every call fails as it does headless.
#pragma once

#include "api/QvAPIGraphics.h"

class QvAPI;
class Qv3DGLCanvas;

class QvAPIGraphicsGL : public QvAPIGraphics {
 public:
  explicit QvAPIGraphicsGL(QvAPI* api) : m_api(api) {}

  void PushCameraTransform(float x, float y, float z, int push) override;
  void DrawText(const char* text, int x, int y) override;
  QvTextureView LoadTexture(const char* path) override;
  void BindTexture(const QvTextureView* texture) override;
  void DeleteTexture(const QvTextureView& texture) override;
  void SetReferenceTexture(const QvTextureView* texture) override;
  QvTextureView GetReferenceTexture() override;
  QvShaderProgram LoadShader(const char* vertexFile, const char* fragmentFile) override;
  void DeleteShader(QvShaderProgram* program) override;
  void UseShader(int program) override;

 private:
  // The view once it has its GL context, or null.
  Qv3DGLCanvas* ReadyView() const;
  // The same with its context made current, or null.
  Qv3DGLCanvas* CurrentView() const;

  QvAPI* m_api;
};
