// The facade's OpenGL half: what needs the view's GL context (the modelview
// stack, the bitmap font, textures and shader programs). The facade calls
// through this seam; the GUI library gives the main frame's facade one that
// works on the 3D view. This base is what runs without a display, and every
// operation fails in a way the caller can see: no texture (name -1), no
// program (all names 0), nothing drawn.
#pragma once

#include "api/QvAPIRecords.h"

class QvAPIGraphics {
 public:
  virtual ~QvAPIGraphics() = default;

  // push 1: pushes the modelview and turns what follows to face the eye at
  // (x, y, z); push 0: pops it.
  virtual void PushCameraTransform(float, float, float, int) {}
  // At OpenGL window position (x, y) (y up), with the view's bitmap font.
  virtual void DrawText(const char*, int, int) {}

  virtual QvTextureView LoadTexture(const char*) {
    QvTextureView none;
    none.name = -1;
    return none;
  }
  // Null turns 2D texturing off.
  virtual void BindTexture(const QvTextureView*) {}
  // Releases the GL texture; the facade marks the record.
  virtual void DeleteTexture(const QvTextureView&) {}
  // Hands the texture to the view as the reference mesh's texture (null:
  // none); the view's previous one is released.
  virtual void SetReferenceTexture(const QvTextureView*) {}
  virtual QvTextureView GetReferenceTexture() { return LoadTexture(nullptr); }

  virtual QvShaderProgram LoadShader(const char*, const char*) { return QvShaderProgram(); }
  virtual void DeleteShader(QvShaderProgram*) {}
  // 0 returns to fixed-function drawing.
  virtual void UseShader(int) {}
};
