// The facade's OpenGL half on the 3D view. It holds no view pointer: each
// call finds the view through the facade and makes its context current, so
// a call before the window can take a context fails as it does headless.
#pragma once

#include "app/api/QvAPIGraphics.h"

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
  // The view with its context current, or null.
  Qv3DGLCanvas* CurrentView() const;

  QvAPI* m_api;
};
