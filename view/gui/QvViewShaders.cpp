// Shader programs of the view and of the tools and extensions that load
// theirs through the host facade.
#include <GL/glew.h>  // before any other GL header

#include <string>

#include "view/QvViewText.h"
#include "view/gui/Qv3DGLCanvas.h"

const char* const kQvAlphaMeshShader = "Data/Shaders/QVAlphaMesh";
const char* const kQvFastShadeShader = "Data/Shaders/QVFastShade";
const char* const kQvFastShadeSymShader = "Data/Shaders/QVFastShadeSym";

namespace {

// Creates and compiles one shader object from its source text.
GLuint CompileShader(GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const GLchar* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

void Qv3DGLCanvas::LoadShaderProgram(const char* vertexFile, const char* fragmentFile,
                                     int* vertexShader, int* fragmentShader, int* program) {
  Log("Loading shader ");
  Log(vertexFile);
  Log(" (vertex) + ");
  Log(fragmentFile);
  Log(" (fragment)\n");
  if (!glCreateShader) {
    // No shader entry points (GLEW not initialised or no driver support):
    // drawing stays fixed-function.
    Log("Shader creation failed.\n");
    return;
  }
  std::string source;
  if (!QvReadShaderSource(vertexFile, source)) {
    Log("Vertex shader file not found.\n");
    return;
  }
  *vertexShader = static_cast<int>(CompileShader(GL_VERTEX_SHADER, source));
  LogShaderInfo(*vertexShader);
  if (!QvReadShaderSource(fragmentFile, source)) {
    Log("Fragment shader file not found.\n");
    return;
  }
  *fragmentShader = static_cast<int>(CompileShader(GL_FRAGMENT_SHADER, source));
  LogShaderInfo(*fragmentShader);

  const GLuint p = glCreateProgram();
  glAttachShader(p, static_cast<GLuint>(*vertexShader));
  glAttachShader(p, static_cast<GLuint>(*fragmentShader));
  glLinkProgram(p);
  GLint linked = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &linked);
  if (!linked) {
    // A program that failed to link cannot be made current; drawing with it
    // would raise GL errors on every frame. Keep its log and fall back to
    // fixed function, which is what a zero handle means.
    LogShaderInfo(static_cast<int>(p));
    glDeleteProgram(p);
    *program = 0;
    Log("Shader creation failed.\n");
    return;
  }
  *program = static_cast<int>(p);
  Log(*program ? "Shader created succesfully.\n" : "Shader creation failed.\n");
}

void Qv3DGLCanvas::LogShaderInfo(int object) {
  if (object <= 0) return;
  const GLuint o = static_cast<GLuint>(object);
  GLint length = 0;
  const bool isProgram = glIsProgram(o) == GL_TRUE;
  if (isProgram)
    glGetProgramiv(o, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(o, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  if (isProgram)
    glGetProgramInfoLog(o, length, &written, &text[0]);
  else
    glGetShaderInfoLog(o, length, &written, &text[0]);
  text.resize(static_cast<size_t>(written));
  Log(text);
  Log("\n");
}

void Qv3DGLCanvas::DeleteShaderProgram(int* vertexShader, int* fragmentShader, int* program) {
  if (!glDeleteProgram) return;
  if (*program) {
    if (*vertexShader)
      glDetachShader(static_cast<GLuint>(*program), static_cast<GLuint>(*vertexShader));
    if (*fragmentShader)
      glDetachShader(static_cast<GLuint>(*program), static_cast<GLuint>(*fragmentShader));
  }
  if (*vertexShader) glDeleteShader(static_cast<GLuint>(*vertexShader));
  if (*fragmentShader) glDeleteShader(static_cast<GLuint>(*fragmentShader));
  if (*program) glDeleteProgram(static_cast<GLuint>(*program));
  *vertexShader = *fragmentShader = *program = 0;
}

void Qv3DGLCanvas::UseProgram(int program) {
  if (!m_shadersOn || !glUseProgram) return;
  glUseProgram(static_cast<GLuint>(program));
}

void Qv3DGLCanvas::LoadViewShaders() {
  struct Entry {
    const char* base;
    int* vertex;
    int* fragment;
    int* program;
  };
  const Entry entries[] = {
      {kQvAlphaMeshShader, &m_alphaMeshVertex, &m_alphaMeshFragment, &m_alphaMeshProgram},
      {kQvFastShadeShader, &m_fastShadeVertex, &m_fastShadeFragment, &m_fastShadeProgram},
      {kQvFastShadeSymShader, &m_fastShadeSymVertex, &m_fastShadeSymFragment,
       &m_fastShadeSymProgram},
  };
  if (!MakeCurrent()) return;
  for (const Entry& e : entries) {
    const std::string base = e.base;
    LoadShaderProgram((base + ".vert").c_str(), (base + ".frag").c_str(), e.vertex, e.fragment,
                      e.program);
  }
}
