// The program table's lists stay within the bounds that copies of them are sized by: each
// program lists a unit at most once and holds a uniform in at most one slot.
#include <gtest/gtest.h>

#include <set>

#include "render/shader_registry.h"

namespace {

TEST(ProgramTable, EachProgramListsAUnitAndAUniformOnce) {
  for (int p = 0; p < kShaderProgramCount; ++p) {
    SCOPED_TRACE(p);
    const ShaderProgram& program = shaderPrograms[p];
    ASSERT_GT(program.unitCount, 0);
    EXPECT_LE(program.unitCount, kMaxProgramUnits);
    EXPECT_LE(program.uniformCount, kMaxProgramSlots);
    std::set<Unit> units(program.unitList, program.unitList + program.unitCount);
    EXPECT_EQ(units.size(), program.unitCount);
    std::set<Uniform> uniforms;
    for (int s = 0; s < program.uniformCount; ++s) uniforms.insert(program.uniformSlots[s].uniform);
    EXPECT_EQ(uniforms.size(), program.uniformCount);
  }
}

}  // namespace
