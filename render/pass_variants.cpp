#include "render/pass_variants.h"

#include <array>
#include <cstring>
#include <string>

namespace {

struct VariantRecipe {
  int fullProgram;
  const char* switches;  // preprocessor lines placed after the text's version line
};

constexpr VariantRecipe kRecipes[kPassVariantCount] = {
    {kHudProgram, "#define HUD_BAND 0\n#define HUD_TITLE_CARD 0\n"},
    {kHudProgram, "#define HUD_BAND 0\n"},
    {kHudProgram, "#define HUD_TITLE_CARD 0\n#define HUD_BAND_RIGHT_TEXT 0\n"},
    {kHudProgram, "#define HUD_TITLE_CARD 0\n#define HUD_BAND_LEFT_TEXT 0\n"},
    {kHudProgram, "#define HUD_TITLE_CARD 0\n#define HUD_BAND_LEFT_TEXT 0\n#define HUD_BAND_RIGHT_TEXT 0\n"},
    {kPostProgram, "#define POST_EMBLEM_AND_MOSAIC 0\n"},
};

// A variant holds its full program's lists, which the registry keeps within these bounds.
struct Variant {
  std::string source;
  std::string fileName;
  std::array<Unit, kMaxProgramUnits> unitList{};
  std::array<UniformSlot, kMaxProgramSlots> slots{};
  ShaderProgram program{};
  GLuint builtBeside = 0;  // the full program's handle when this was linked
};

std::array<Variant, kPassVariantCount> variants;

// The unit text with `switches` inserted after its first line (the version line), and a
// line directive so that compile logs keep the file's line numbers.
std::string withSwitches(const char* text, const char* switches) {
  const char* firstLineEnd = std::strchr(text, '\n');
  if (firstLineEnd == nullptr) return text;
  std::string source(text, firstLineEnd + 1);
  source += switches;
  source += "#line 2\n";
  source += firstLineEnd + 1;
  return source;
}

}  // namespace

void linkPassVariants() {
  // The registry's units (already compiled, so compileUnit leaves them) followed by one
  // entry unit per variant.
  static ShaderUnit units[kShaderUnitCount + kPassVariantCount];
  for (int i = 0; i < kShaderUnitCount; ++i) units[i] = shaderUnits[i];
  for (int v = 0; v < kPassVariantCount; ++v) {
    const ShaderProgram& full = shaderPrograms[kRecipes[v].fullProgram];
    const ShaderUnit& passUnit = shaderUnit(full.unitList[0]);
    Variant& variant = variants[v];
    variant.source = withSwitches(passUnit.source, kRecipes[v].switches);
    variant.fileName = std::string(passUnit.fileName) + " (without some layers)";
    units[kShaderUnitCount + v] = ShaderUnit{0, passUnit.stage, variant.source.c_str(), variant.fileName.c_str()};

    for (int i = 0; i < full.unitCount; ++i) variant.unitList[i] = full.unitList[i];
    variant.unitList[0] = static_cast<Unit>(kShaderUnitCount + v);  // this variant's own entry unit
    for (int i = 0; i < full.uniformCount; ++i) variant.slots[i] = {0, full.uniformSlots[i].uniform, full.uniformSlots[i].name};
    variant.program = ShaderProgram{0, full.unitCount, full.uniformCount, variant.unitList.data(), variant.slots.data()};
    linkProgram(variant.program, units);
    variant.builtBeside = full.handle;
  }
}

const ShaderProgram* passVariant(PassVariant v) {
  const Variant& variant = variants[v];
  const GLuint full = shaderPrograms[kRecipes[v].fullProgram].handle;
  if (variant.program.handle == 0 || full == 0 || variant.builtBeside != full) return nullptr;
  return &variant.program;
}

void resetPassVariants() {
  for (Variant& variant : variants) {
    variant.program.handle = 0;
    variant.builtBeside = 0;
  }
}
