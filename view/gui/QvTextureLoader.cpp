/*
 * Creates one GL texture per decoded image and uploads it with the filtering that m_filterMode
 * selects. LoadTGA decodes before it touches GL, so a refused file costs no texture name.
 */
#include "view/gui/QvTextureLoader.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <vector>

int TextureLoader::LoadTGA(const char* path, QvTextureInfo* info, std::string* error) {
  std::vector<unsigned char> pixels;
  if (!path || !info || !QvDecodeTextureTga(path, *info, pixels, error)) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  info->texture = name;
  // GL copies the pixels during the upload, so the local vector may go afterwards.
  Upload(info, pixels.data());
  return 1;
}

void TextureLoader::DeleteTexture(QvTextureInfo* info) {
  if (!info) return;
  const GLuint name = info->texture;
  // GL ignores the name 0, so a zeroed record does no harm here.
  glDeleteTextures(1, &name);
}

void TextureLoader::Upload(QvTextureInfo* info, const unsigned char* pixels) {
  glBindTexture(GL_TEXTURE_2D, info->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const GLint components = info->format == kQvGLRGBA ? 4 : 3;
  const GLenum format = static_cast<GLenum>(info->format);
  switch (m_filterMode) {
    case 1:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Only level 0 is supplied; GL's default minifying filter expects mipmaps and would leave
      // the texture incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, components, info->width, info->height, 0, format,
                   GL_UNSIGNED_BYTE, pixels);
      break;
    case 2:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      gluBuild2DMipmaps(GL_TEXTURE_2D, components, info->width, info->height, format,
                        GL_UNSIGNED_BYTE, pixels);
      break;
    default:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      // Alignment 1 reads rows without padding: 5 RGB pixels take 15 bytes, not 16.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, components, info->width, info->height, 0, format,
                   GL_UNSIGNED_BYTE, pixels);
      break;
  }
}
