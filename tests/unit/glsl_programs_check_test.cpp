// Every program as the registry assembles it, shown to glslangValidator in both dialects
// (each stage compiled, then the stages linked), and a scan for functions that a unit
// declares and calls but no unit of its program defines: a linker that checks every call,
// reachable or not (as ANGLE does), refuses those.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/synth_program_source.h"
#include "gl/glsl_dialect.h"
#include "render/shader_registry.h"

namespace {

namespace fs = std::filesystem;

// status is what pclose returns, a wait status and not a bare exit code: on Linux an exit with 1
// reads 256. The tests only compare it with zero, and the -1 of a pipe that never opened is
// nonzero too.
struct Outcome {
  int status;
  std::string output;
};

Outcome runCommand(const std::string& command) {
  Outcome outcome{-1, {}};
  // The shell folds stderr into the pipe, so the compiler's messages land in output whichever
  // stream they were written to.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.output.append(buffer.data(), n);
  outcome.status = pclose(pipe);
  return outcome;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

const char* glslang() { return OMBREVALISSE_GLSLANG; }

class GlslPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves dir empty and the test body unrun; TearDown still runs, which is why it
    // checks dir before removing anything.
    if (std::string(glslang()).empty()) {
      GTEST_SKIP() << "glslangValidator is not installed (glslang-tools; scripts/setup-debian.sh test installs it)";
    }
    // Process id and test name together keep runs side by side, and the tests of one run, out of
    // each other's files.
    dir = fs::temp_directory_path() / ("glsl_programs_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Compiles and links the program's units in `dialect`: Desktop130 one file per unit,
  // Es300 the one joined source and the quad's vertex shader.
  Outcome validate(const std::string& name, const std::vector<const char*>& texts, GlslDialect dialect) {
    std::string files;
    if (dialect == GlslDialect::Desktop130) {
      for (size_t i = 0; i < texts.size(); ++i) {
        const fs::path path = dir / (name + "_" + std::to_string(i) + ".frag");
        writeFile(path, assembleGlslSource(texts[i], dialect));
        files += " " + path.string();
      }
    } else {
      // OpenGL ES takes one shader per stage in a program, so the units are joined into a single
      // fragment source instead of being linked as separate files.
      const fs::path frag = dir / (name + ".frag");
      const fs::path vert = dir / "quad.vert";
      writeFile(frag, assembleGlslSource(texts, dialect));
      writeFile(vert, quadVertexSource(dialect));
      files = " " + frag.string() + " " + vert.string();
    }
    return runCommand(std::string(glslang()) + " -l" + files);
  }

  fs::path dir;
};

// The list holds the registry's own source pointers, in unit order, so a caller can pick out a
// unit by comparing pointers.
std::vector<const char*> programTexts(const ShaderProgram& program) {
  std::vector<const char*> texts;
  for (int i = 0; i < program.unitCount; ++i) texts.push_back(shaderUnit(program.unitList[i]).source);
  return texts;
}

// Indexed like shaderPrograms. A program added without a name here would leave a null pointer,
// which validate cannot turn into a string.
const char* const kProgramNames[kShaderProgramCount] = {"leaf", "vortex", "loading_screen", "hud", "post", "fractal"};

constexpr GlslDialect kDialects[] = {GlslDialect::Desktop130, GlslDialect::Es300};

const char* dialectName(GlslDialect dialect) { return dialect == GlslDialect::Es300 ? "es300" : "desktop130"; }

TEST_F(GlslPrograms, EveryProgramCompilesAndLinksInBothDialects) {
  for (GlslDialect dialect : kDialects) {
    for (int p = 0; p < kShaderProgramCount; ++p) {
      const Outcome outcome = validate(kProgramNames[p], programTexts(shaderPrograms[p]), dialect);
      EXPECT_EQ(outcome.status, 0) << kProgramNames[p] << " in " << dialectName(dialect) << ":\n" << outcome.output;
    }
  }
}

TEST_F(GlslPrograms, TheSynthesizerCompilesAndLinksInBothDialects) {
  // Whole, and its two parts built side by side.
  const SynthesizerSources synth = songSynthesizerSources();
  const std::pair<const char*, const std::string*> texts[] = {
      {"synth", &synth.whole}, {"synth_tracks", &synth.synthTracks}, {"synth_drums_and_mix", &synth.drumsAndMix}};
  for (const auto& [name, text] : texts) {
    ASSERT_FALSE(text->empty()) << name;
    for (GlslDialect dialect : kDialects) {
      const Outcome outcome = validate(name, {text->c_str()}, dialect);
      EXPECT_EQ(outcome.status, 0) << name << " in " << dialectName(dialect) << ":\n" << outcome.output;
    }
  }
}

TEST_F(GlslPrograms, AProgramMissingAUnitItCallsFailsTheLink) {
  // The Post program calls into hash22 from a function its pass reaches; without the unit
  // the link must fail, or the check above proves nothing.
  std::vector<const char*> texts;
  for (const char* text : programTexts(shaderPrograms[kPostProgram])) {
    if (text != shaderUnit(Unit::Hash22).source) texts.push_back(text);
  }
  // Exactly one unit must have been dropped; had the comparison matched none, the link below would
  // be of the whole program.
  ASSERT_EQ(texts.size() + 1, static_cast<size_t>(shaderPrograms[kPostProgram].unitCount));
  for (GlslDialect dialect : kDialects) {
    const Outcome outcome = validate("post_without_hash22", texts, dialect);
    EXPECT_NE(outcome.status, 0) << dialectName(dialect);
    // Finding the function's name in the output ties the failure to the missing unit and not to
    // some other error.
    EXPECT_NE(outcome.output.find("hash22"), std::string::npos) << outcome.output;
  }
}

TEST_F(GlslPrograms, AUnitThatDoesNotCompileInEsFailsTheCheck) {
  // GLSL 1.30 converts an int to a float by itself; GLSL ES 3.00 does not.
  const char* text = "#version 130\nvoid main() { float x = 1; gl_FragColor = vec4(x); }\n";
  // The same text must pass in one dialect and fail in the other, which shows that the dialect
  // decides and not a broken command.
  EXPECT_EQ(validate("implicit_conversion", {text}, GlslDialect::Desktop130).status, 0);
  EXPECT_NE(validate("implicit_conversion", {text}, GlslDialect::Es300).status, 0);
}

// The functions `text` declares without a body and also calls.
std::set<std::string> calledPrototypes(const std::string& text) {
  // The pattern wants the return type at the very start of a line, which keeps out indented
  // statements such as a call after return. Parameters may run over several lines, since only a
  // semicolon or an opening brace is barred between the brackets.
  static const std::regex prototype(R"(^[A-Za-z0-9_]+\s+([A-Za-z_][A-Za-z0-9_]*)\s*\([^;{]*\)\s*;)",
                                    std::regex::multiline);
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), prototype); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const std::regex call("\\b" + name + "\\s*\\(");
    const auto calls = std::distance(std::sregex_iterator(text.begin(), text.end(), call), std::sregex_iterator());
    // The prototype itself matches the call pattern once, so a call shows as a second match:
    // helper in the last test is counted twice, at its prototype and inside unused.
    if (calls > 1) names.insert(name);
  }
  return names;
}

// The functions `text` defines (a body follows the parameter list).
std::set<std::string> definedFunctions(const std::string& text) {
  // The blank run before the brace may hold a line break, so a body that opens on the next line is
  // found too.
  static const std::regex definition(R"(^[A-Za-z0-9_]+\s+([A-Za-z_][A-Za-z0-9_]*)\s*\([^;{]*\)\s*\{)",
                                     std::regex::multiline);
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// Names from all units are collected before any comparison, because a function may be defined in a
// later unit than the one that calls it.
std::set<std::string> undefinedCalls(const std::vector<const char*>& texts) {
  std::set<std::string> called;
  std::set<std::string> defined;
  for (const char* text : texts) {
    for (const std::string& name : calledPrototypes(text)) called.insert(name);
    for (const std::string& name : definedFunctions(text)) defined.insert(name);
  }
  std::set<std::string> missing;
  for (const std::string& name : called) {
    if (defined.count(name) == 0) missing.insert(name);
  }
  return missing;
}

// Works on the unit texts alone, so it runs even where the validator tests are skipped.
TEST(GlslProgramCalls, EveryDeclaredFunctionThatIsCalledIsDefinedInItsProgram) {
  for (int p = 0; p < kShaderProgramCount; ++p) {
    const std::set<std::string> missing = undefinedCalls(programTexts(shaderPrograms[p]));
    std::string names;
    for (const std::string& name : missing) names += " " + name;
    EXPECT_TRUE(missing.empty()) << kProgramNames[p] << " calls but does not define:" << names;
  }
}

// helper is called only from unused, which main never reaches, and it must be reported all the
// same.
TEST(GlslProgramCalls, TheScanFindsACallWithoutABody) {
  const char* caller = "void helper(in vec2 p, out vec2 d);\nvoid unused() { vec2 d; helper(vec2(0.), d); }\n"
                       "void main() { gl_FragColor = vec4(1.); }\n";
  const char* helper = "void helper(in vec2 p, out vec2 d)\n{\n    d = p;\n}\n";
  EXPECT_EQ(undefinedCalls({caller}), std::set<std::string>{"helper"});
  EXPECT_TRUE(undefinedCalls({caller, helper}).empty());
}

}  // namespace
