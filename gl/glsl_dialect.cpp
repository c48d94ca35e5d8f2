/*
 * Joins GLSL texts into one source for desktop 1.30 or ES 3.00 and attaches the compiled result to
 * a program. Small line scanners find version lines, macros and repeated declarations, so that
 * texts written as separate shaders can share one file scope. Assembly takes its dialect as an
 * argument, while attaching reads the stored one, so the two must agree.
 */
#include "gl/glsl_dialect.h"

#include <cctype>
#include <set>
#include <sstream>

#include "gl/shader_log.h"

namespace {

GlslDialect currentDialect = GlslDialect::Desktop130;

constexpr const char* kDesktopPreamble = "#version 130\n";

// GLSL ES 3.00 has no default float precision in fragment shaders and no gl_FragColor; the
// units' writes of gl_FragColor go to this output instead.
constexpr const char* kEsFragmentOutput = "fragmentOutput";
constexpr const char* kEsPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "out vec4 fragmentOutput;\n";

constexpr const char* kEsQuadVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0., 1.); }\n";

bool isIdentifierChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

// `text` with every whole-word `from` replaced by `to`.
std::string replaceWord(const std::string& text, const std::string& from, const std::string& to) {
  // Word boundaries are tested on `text`, not on `out`, so inserted text is never matched again.
  // `from` must not be empty, or the scan would not advance.
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t found = text.find(from, at);
    if (found == std::string::npos) break;
    const bool startsWord = found == 0 || !isIdentifierChar(text[found - 1]);
    const size_t end = found + from.size();
    const bool endsWord = end >= text.size() || !isIdentifierChar(text[end]);
    out.append(text, at, found - at);
    out += startsWord && endsWord ? to : from;
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string trimmedLeft(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

// The name a "#define NAME..." line defines, or empty.
std::string definedMacro(const std::string& line) {
  std::string rest = trimmedLeft(line);
  if (rest.empty() || rest[0] != '#') return {};
  rest = trimmedLeft(rest.substr(1));
  // The blank after the word is required, so "#defined" yields nothing, while "# define F(x) x"
  // yields "F", the form #undef needs.
  if (rest.compare(0, 6, "define") != 0 || rest.size() < 7 || (rest[6] != ' ' && rest[6] != '\t')) return {};
  rest = trimmedLeft(rest.substr(6));
  size_t n = 0;
  while (n < rest.size() && isIdentifierChar(rest[n])) ++n;
  return rest.substr(0, n);
}

bool isVersionLine(const std::string& line) {
  const std::string rest = trimmedLeft(line);
  return rest.compare(0, 1, "#") == 0 && trimmedLeft(rest.substr(1)).compare(0, 7, "version") == 0;
}

// A declaration at file scope that may stand only once in a source.
bool isSharedDeclaration(const std::string& line) {
  return line.compare(0, 8, "uniform ") == 0 || line.compare(0, 6, "const ") == 0;
}

// How `line` changes the brace depth, ignoring line comments.
int braceChange(const std::string& line) {
  // Only the net change counts: "} else {" gives 0 and "void f() { // }" gives 1.
  int change = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    if (line[i] == '{') ++change;
    if (line[i] == '}') --change;
  }
  return change;
}

}  // namespace

GlslDialect glslDialect() { return currentDialect; }

void setGlslDialect(GlslDialect dialect) { currentDialect = dialect; }

std::string assembleGlslSource(const std::vector<const char*>& texts, GlslDialect dialect) {
  std::string out = dialect == GlslDialect::Es300 ? kEsPreamble : kDesktopPreamble;
  std::set<std::string> declared;
  for (size_t index = 0; index < texts.size(); ++index) {
    std::istringstream lines(texts[index]);
    std::string line;
    std::set<std::string> macros;
    std::vector<std::string> ownDeclarations;
    int depth = 0;
    bool versionSeen = false;
    out += "#line 1 " + std::to_string(index) + "\n";
    while (std::getline(lines, line)) {
      if (!versionSeen && isVersionLine(line)) {
        // The one version line of the source stands at its top.
        versionSeen = true;
        // An empty line takes the place of the dropped one, so later lines keep their numbers in
        // compiler messages.
        out += "\n";
        continue;
      }
      const std::string macro = definedMacro(line);
      if (!macro.empty()) macros.insert(macro);
      // Inside braces a repeated const is legal and stays. The whole line is compared, so a
      // different space or trailing comment makes it a new declaration.
      if (depth == 0 && isSharedDeclaration(line)) {
        if (declared.count(line) != 0) {
          out += "\n";
          continue;
        }
        ownDeclarations.push_back(line);
      }
      depth += braceChange(line);
      out += line;
      out += '\n';
    }
    // Macros end with their text, so the next one can define the same name differently; #undef of
    // a name already undefined is allowed.
    for (const std::string& name : macros) out += "#undef " + name + "\n";
    // Added only after the text ends, so a line repeated within one text, as in two #if branches,
    // is kept.
    declared.insert(ownDeclarations.begin(), ownDeclarations.end());
  }
  if (dialect == GlslDialect::Es300) out = replaceWord(out, "gl_FragColor", kEsFragmentOutput);
  return out;
}

std::string assembleGlslSource(const char* text, GlslDialect dialect) {
  return assembleGlslSource(std::vector<const char*>{text}, dialect);
}

const char* quadVertexSource(GlslDialect dialect) { return dialect == GlslDialect::Es300 ? kEsQuadVertex : ""; }

// ES has no fixed-function vertex stage, so it needs the quad's vertex shader; desktop attaches
// the fragment shader alone. `fragmentSource` must already be in the stored dialect, because ES
// and desktop shaders do not link together. Linking is left to the caller.
void attachAssembledShaders(GLuint program, const std::string& fragmentSource, const std::string& what) {
  glAttachShader(program, compileAndLogShader(GL_FRAGMENT_SHADER, fragmentSource.c_str(), what));
  if (glslDialect() == GlslDialect::Es300) {
    glAttachShader(program, compileAndLogShader(GL_VERTEX_SHADER, quadVertexSource(glslDialect()), "quad vertex shader"));
  }
}
