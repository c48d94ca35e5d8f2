/*
 * Checks the shared tables of shader units and programs against a live GL context: compiling,
 * linking, sharing of units, relinking, slot order and a failed compile. The fixture makes the
 * context current and resets the registry before each test, because the tests write handles and
 * locations into the same global tables. Sharing is judged by asking GL which shader objects a
 * linked program holds and comparing them with the unit handles. The last test builds its own
 * small tables, so its broken shader never enters the shared ones.
 */
#include "render/shader_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/gl/harness/gl_test_harness.h"

namespace {

using GetAttachedShaders = void(APIENTRY*)(GLuint, GLsizei, GLsizei*, GLuint*);
using GetActiveUniform = void(APIENTRY*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

std::vector<GLuint> attachedShaders(GLuint program) {
  // Looked up once, on the first call, so a context must already exist by then; SetUp sees to
  // that.
  static auto get = reinterpret_cast<GetAttachedShaders>(lookUpGlFunction("glGetAttachedShaders"));
  // GL writes at most 64 names here and reports how many it wrote, to which the vector is then
  // cut. A program with more units would come back truncated.
  std::vector<GLuint> shaders(64);
  GLsizei count = 0;
  get(program, static_cast<GLsizei>(shaders.size()), &count, shaders.data());
  shaders.resize(static_cast<size_t>(count));
  return shaders;
}

class ShaderRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    resetShaderRegistry();
  }
};

TEST_F(ShaderRegistry, CompilesAUnitOnlyOnce) {
  ShaderUnit& unit = shaderUnit(Unit::DBox);
  compileUnit(unit);
  const GLuint first = unit.handle;
  EXPECT_NE(first, 0u);
  compileUnit(unit);
  EXPECT_EQ(unit.handle, first);
  // A new shader object would get a new name; the next one created proves none was made.
  compileUnit(shaderUnit(Unit::DCircle));
  // This counts on the driver giving out consecutive names. Programs draw from the same names as
  // shaders, so creating either between the two compiles would break the sum.
  EXPECT_EQ(shaderUnit(Unit::DCircle).handle, first + 1);
}

TEST_F(ShaderRegistry, EveryUnitIsAFragmentShaderListedByAProgram) {
  // The set folds units shared by several programs into one entry, so its size reaches the unit
  // count only when no unit is left out.
  std::set<int> listed;
  for (const ShaderProgram& program : shaderPrograms) {
    for (int i = 0; i < program.unitCount; ++i) listed.insert(static_cast<int>(program.unitList[i]));
  }
  EXPECT_EQ(listed.size(), static_cast<size_t>(kShaderUnitCount));
  for (const ShaderUnit& unit : shaderUnits) {
    EXPECT_EQ(unit.stage, static_cast<GLenum>(GL_FRAGMENT_SHADER)) << unit.fileName;
    EXPECT_NE(unit.source, nullptr) << unit.fileName;
  }
}

TEST_F(ShaderRegistry, LoaderOrderLinksEveryProgramAndSharesLibraryUnits) {
  linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  for (ShaderUnit& unit : shaderUnits) compileUnit(unit);
  // The loading screen program is linked a second time here, after its first link above, so this
  // pass also covers a relink amid the others.
  for (ShaderProgram& program : shaderPrograms) linkProgram(program, shaderUnits);

  for (const ShaderProgram& program : shaderPrograms) {
    GLint linked = GL_FALSE;
    glGetProgramiv(program.handle, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << "program with first unit " << shaderUnit(program.unitList[0]).fileName;
  }
  // Programs 3 and 4 hold the same shader objects of the units both list.
  const std::vector<GLuint> hud = attachedShaders(shaderPrograms[kHudProgram].handle);
  const std::vector<GLuint> post = attachedShaders(shaderPrograms[kPostProgram].handle);
  // These totals follow the programs' unit lists and must change when a unit is added or removed.
  EXPECT_EQ(hud.size(), 21u);
  EXPECT_EQ(post.size(), 11u);
  for (Unit unit : {Unit::DVoronoi, Unit::Hash22, Unit::LfNoise, Unit::Rand, Unit::Scale, Unit::Stroke}) {
    const GLuint handle = shaderUnit(unit).handle;
    const char* name = shaderUnit(unit).fileName;
    EXPECT_NE(std::find(hud.begin(), hud.end(), handle), hud.end()) << name;
    EXPECT_NE(std::find(post.begin(), post.end(), handle), post.end()) << name;
  }
}

TEST_F(ShaderRegistry, RelinkGivesANewHandleAndLooksTheSlotsUpAgain) {
  ShaderProgram& loading = shaderPrograms[kLoadingScreenProgram];
  linkProgram(loading, shaderUnits);
  const GLuint firstHandle = loading.handle;
  const GLuint unitHandle = shaderUnit(Unit::LoadingScreen).handle;
  // Spoil the stored locations so that a real lookup must rewrite them.
  for (int i = 0; i < loading.uniformCount; ++i) loading.uniformSlots[i].location = 12345;
  linkProgram(loading, shaderUnits);
  EXPECT_NE(loading.handle, firstHandle);
  EXPECT_EQ(shaderUnit(Unit::LoadingScreen).handle, unitHandle);
  for (int i = 0; i < loading.uniformCount; ++i) {
    EXPECT_EQ(loading.uniformSlots[i].location,
              glGetUniformLocation(loading.handle, loading.uniformSlots[i].name))
        << loading.uniformSlots[i].name;
  }
  // Exactly one shader is attached, the one compiled before, so relinking neither recompiled the
  // unit nor attached it twice.
  EXPECT_EQ(attachedShaders(loading.handle), std::vector<GLuint>{unitHandle});
}

TEST_F(ShaderRegistry, SlotsStandInTheirStoredOrder) {
  EXPECT_STREQ(shaderPrograms[kPostProgram].uniformSlots[0].name, "iFSAA");
  EXPECT_STREQ(shaderPrograms[kHudProgram].uniformSlots[0].name, "iFontWidth");
  const char* hudOrder[] = {"iFontWidth", "iTime", "iResolution", "iChannel0", "iFont", "iFSAA"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(shaderPrograms[kHudProgram].uniformSlots[i].name, hudOrder[i]);
  // Each slot's name is the GLSL name of the uniform it holds.
  for (const ShaderProgram& program : shaderPrograms) {
    for (int i = 0; i < program.uniformCount; ++i) {
      EXPECT_STREQ(program.uniformSlots[i].name, uniformName(program.uniformSlots[i].uniform));
    }
  }
  // GL also uses -1 for a uniform it cannot find, and glUniform calls ignore that location.
  EXPECT_EQ(uniformLocation(shaderPrograms[kLeafProgram], Uniform::Font), -1);
}

TEST_F(ShaderRegistry, AFailedCompileKeepsItsHandleAndTheProgramLooksUpMinusOne) {
  const char* broken = "#version 130\nvoid main() { this is not glsl }\n";
  ShaderUnit units[1] = {{0, GL_FRAGMENT_SHADER, broken, "broken.glsl"}};
  const Unit list[] = {static_cast<Unit>(0)};
  // The location starts at 0, which is a valid one, so the -1 expected below can only come from a
  // lookup after the failed link.
  UniformSlot slots[] = {{0, Uniform::Time, "iTime"}};
  ShaderProgram program = {0, 1, 1, list, slots};
  testing::internal::CaptureStderr();
  linkProgram(program, units);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(units[0].handle, 0u);
  EXPECT_NE(program.handle, 0u);
  EXPECT_EQ(slots[0].location, -1);
  EXPECT_NE(log.find("broken.glsl"), std::string::npos) << log;
}

}  // namespace
