/*
 * Compiles shaders and writes the info logs of failed compiles and links to the debug log. Shader
 * and program checks share one routine, which receives the matching pair of GL query functions.
 * Failure is only logged here, so a caller that must react asks shaderCompiled.
 */
#include "gl/shader_log.h"

#include <vector>

#include "base/debug_log.h"

namespace {

using GetStatus = void(APIENTRY*)(GLuint, GLenum, GLint*);
using GetInfoLog = void(APIENTRY*)(GLuint, GLsizei, GLsizei*, GLchar*);

void logFailure(GLuint object, GLenum statusName, GetStatus getStatus, GetInfoLog getInfoLog,
                const std::string& heading) {
  if (getStatus == nullptr || getInfoLog == nullptr) return;
  // Starts as success, so a query that writes nothing logs nothing.
  GLint status = GL_TRUE;
  getStatus(object, statusName, &status);
  if (status == GL_TRUE) return;
  GLint length = 0;
  getStatus(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminator; at least one zeroed byte is kept, so an empty log still
  // reads as a string.
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  getInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  const std::string text = heading + "\n" + log.data() + "\n";
  writeDebugLog(text.c_str());
}

}  // namespace

void logShaderCompileFailure(GLuint shader, const std::string& what) {
  logFailure(shader, GL_COMPILE_STATUS, gl.getShaderiv, gl.getShaderInfoLog, "shader compile failed: " + what);
}

void logProgramLinkFailure(GLuint program, const std::string& what) {
  logFailure(program, GL_LINK_STATUS, gl.getProgramiv, gl.getProgramInfoLog, "program link failed: " + what);
}

GLuint compileAndLogShader(GLenum stage, const char* source, const std::string& what) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  logShaderCompileFailure(shader, what);
  return shader;
}

bool shaderCompiled(GLuint shader) {
  if (gl.getShaderiv == nullptr) return true;
  GLint status = GL_TRUE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE;
}
