// The synthesizer's song data readers on the GPU, over the real SongData texture: every
// word, its binary16 value, every field reader, and the tempo map.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "data/binary16.h"
#include "tests/gl/synth_test_support.h"

namespace {

using namespace song;

// Each test gets its own song texture, so one may overwrite its contents without affecting the
// next. The tests put an expression into a small shader through run() and compare the pixels with
// values computed on the CPU.
class SynthSequence : public testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    songTexture_ = createSongDataTexture();
  }
  void TearDown() override { glDeleteTextures(1, &songTexture_); }

  // Draws `count` pixels of a probe whose main runs `statements` (over int `row`), which
  // write gl_FragColor.
  std::vector<Vec4> run(const std::string& statements, int count) {
    // The statements are pasted in after `row` is set, so they may use it directly. They must be
    // complete GLSL statements that end in a semicolon.
    const std::string body = "void main() {\n  int row = probeRow();\n  Tsample = 1. / 44100.;\n  " + statements +
                             "\n}\n";
    // GLSL needs a function declared before its use, so the probe's main comes after the synth
    // texts.
    const std::string source = synthProbe({embedded::synth_globals, embedded::synth_blocks, embedded::synth_sequence}, body);
    const GLuint program = linkTestProgram({source.c_str()});
    // The image is `count` pixels wide and one high, so element k of the result belongs to row k.
    // glUniform calls act on the program in use, which is why they sit in the draw callback.
    FloatImage image = drawProgramToFloat(program, count, 1, [&] {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, songTexture_);
      glUniform1i(glGetUniformLocation(program, "iSequence"), 0);
      glUniform1f(glGetUniformLocation(program, "iSequenceWidth"), static_cast<float>(kTextureWidth));
    });
    return image.pixels;
  }

  GLuint songTexture_ = 0;
};

}  // namespace

TEST_F(SynthSequence, ReadsEveryWordOfTheTexture) {
  // An RGBA8 texel holds two 16-bit words, so 39 x 39 = 1521 texels give 3042 words.
  const int texelWords = 2 * kTextureWidth * kTextureHeight;  // 3042
  const std::vector<Vec4> words = run("gl_FragColor = vec4(rshort(float(row)));", texelWords);
  ASSERT_EQ(words.size(), static_cast<size_t>(texelWords));
  for (int k = 0; k < texelWords; ++k) {
    // The words past kWordCount are padding and must read as zero. Exact comparison works because
    // a float holds every 16-bit integer exactly.
    const float expected = k < kWordCount ? songDataWords[k] : 0.0f;
    ASSERT_EQ(words[k].x, expected) << "word " << k;
  }
}

TEST_F(SynthSequence, DecodesEveryWordAsBinary16) {
  const std::vector<Vec4> values = run("gl_FragColor = vec4(rfloat(row));", kWordCount);
  for (int k = 0; k < kWordCount; ++k) {
    // Every finite binary16 value is exactly representable in single precision, so no tolerance is
    // needed.
    ASSERT_EQ(values[k].x, static_cast<float>(decodeBinary16(songDataWords[k]))) << "word " << k;
  }
}

TEST_F(SynthSequence, DecodesSignsSubnormalsAndLargeExponents) {
  // A separate texture of chosen words: 1.0, -2.0, the smallest subnormal, 65504, -0.5,
  // 0x3B33, an exponent-31 word (read as a number), 0.
  const std::vector<uint16_t> words = {0x3C00, 0xC000, 0x0001, 0x7BFF, 0xB800, 0x3B33, 0x7C01, 0x0000};
  const std::vector<uint8_t> texels = packWordTexels(words, kTextureWidth, kTextureHeight);
  glBindTexture(GL_TEXTURE_2D, songTexture_);
  // This replaces the image of the fixture's texture, which run() then samples. The size must stay
  // kTextureWidth wide, because run() passes that width to the shader.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureWidth, kTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  const std::vector<Vec4> values = run("gl_FragColor = vec4(rfloat(row));", static_cast<int>(words.size()));
  // 0x0001 is 2^-24. 0x3B33 has exponent field 14 and fraction 819, so it is (1 + 819/1024) / 2 =
  // 0.89990234375. 0x7C01 would be a NaN in IEEE 754; read as a number it is (1 + 1/1024) * 2^16 =
  // 65600.
  const float expected[] = {1.0f, -2.0f, 5.960464477539063e-08f, 65504.0f, -0.5f, 0.89990234375f,
                            static_cast<float>((1 + 1 / 1024.0) * 65536.0), 0.0f};
  for (size_t k = 0; k < words.size(); ++k) EXPECT_EQ(values[k].x, expected[k]) << k;
}

TEST_F(SynthSequence, FieldReadersReadTheirWords) {
  // `reader` is a GLSL expression over `row`, and `word` maps the same entry to its index in
  // songDataWords. `integer` marks readers whose result is a whole number, wrapped in float() to
  // fit the vec4.
  struct Field {
    const char* reader;
    int entries;
    int (*word)(int);
    bool integer;
  };
  const Field fields[] = {
      {"float(trk_sep(row))", kTrackCount + 1, trkSepWord, true},
      {"float(trk_syn(row))", kTrackCount, trkSynWord, true},
      {"trk_norm(row)", kTrackCount, trkNormWord, false},
      {"trk_rel(row)", kTrackCount, trkRelWord, false},
      {"trk_pre(row)", kTrackCount, trkPreWord, false},
      {"trk_slide(row)", kTrackCount, trkSlideWord, false},
      {"mod_on(row)", kModuleCount, modOnWord, false},
      {"mod_off(row)", kModuleCount, modOffWord, false},
      {"float(mod_ptn(row))", kModuleCount, modPtnWord, true},
      {"mod_transp(row)", kModuleCount, modTranspWord, false},
      {"float(ptn_sep(row))", kPatternCount + 1, ptnSepWord, true},
      {"note_on(row)", kNoteCount, noteOnWord, false},
      {"note_off(row)", kNoteCount, noteOffWord, false},
      {"note_pitch(row)", kNoteCount, notePitchWord, false},
      {"note_pan(row)", kNoteCount, notePanWord, false},
      {"note_vel(row)", kNoteCount, noteVelWord, false},
      {"note_slide(row)", kNoteCount, noteSlideWord, false},
      {"note_aux(row)", kNoteCount, noteAuxWord, false},
      {"drum_rel(row)", kDrumCount, drumRelWord, false},
  };
  // The reader's text is part of the shader source, so each field links a program of its own.
  for (const Field& field : fields) {
    SCOPED_TRACE(field.reader);
    const std::vector<Vec4> values = run(std::string("gl_FragColor = vec4(") + field.reader + ");", field.entries);
    for (int i = 0; i < field.entries; ++i) {
      double expected = decodeBinary16(songDataWords[field.word(i)]);
      // Integer fields are stored as binary16 too, and the expected value drops the fraction
      // toward zero.
      if (field.integer) expected = std::trunc(expected);
      ASSERT_EQ(values[i].x, static_cast<float>(expected)) << "entry " << i;
    }
  }
}

TEST_F(SynthSequence, TempoMapHoldsOneSegment) {
  const float times[] = {0.0f, 1.0f, 14.337f, 70.58f, 98.8235f, 100.23f, 118.0f};
  // The GLSL array length 7 below is written out by hand and must change together with this table.
  const int count = static_cast<int>(std::size(times));
  // Each row takes its time from a table in the probe.
  std::string table = "float probeTimes[7] = float[7](";
  for (int k = 0; k < count; ++k) table += std::to_string(times[k]) + (k + 1 < count ? ", " : ");");
  const std::vector<Vec4> tempo =
      run(table + " setTempo(probeTimes[row]); gl_FragColor = vec4(BPS, SPB, BT, 0.);", count);
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE(times[k]);
    // The shader sees the time as printed with six decimals, so the expectation starts from that
    // same text.
    const float t = std::stof(std::to_string(times[k]));
    EXPECT_EQ(tempo[k].x, 0.5667f);
    EXPECT_EQ(tempo[k].y, 1.7646f);
    // The allowance grows with the time, as float rounding does: about 0.0012 at 118 s, where the
    // expected value is near 66.87.
    EXPECT_NEAR(tempo[k].z, 0.5667f * t, 1e-5f * (1 + t));
  }
}
