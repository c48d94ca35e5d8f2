/*
 * Drives the launcher's form logic without a window: commands made of a control id and a list
 * selection go through handleLauncherCommand, and the RunSettings they leave are compared with a
 * table. Each sequence starts from fresh settings with the creation assignments applied, and later
 * commands build on what earlier ones left. Further tests check the returned result, which asks
 * the form to close or to set the mute mark, and pin the option texts and the control table. List
 * positions tie these together: a selection is an index into the option texts.
 */
#include "host/launcher_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One command as a form delivers it: the control and the list's current selection.
struct Command {
  int controlId;
  int selection;
};

// soundTextureSize and samplesPerBlock move together: the block is the square of the size, so
// 512.0f goes with 512 * 512 = 262144 and 128.0f with 16384.
struct Expected {
  int32_t width, height, fsaaSamples;
  float soundTextureSize;
  int32_t samplesPerBlock, sceneIndex, mute;
};

struct Sequence {
  const char* name;
  std::vector<Command> commands;
  Expected expected;
};

// The settings as a form leaves them right after building itself.
RunSettings settingsAfterCreation() {
  // Creation assigns only the resolution and FSAA; the other fields keep their RunSettings initial
  // values, so the table starts from 1280x720, 36 samples, size 512, scene 0 and mute 0.
  RunSettings settings;
  for (const LauncherControl& control : kLauncherControls) {
    applyCreationAssignment(control.controlId, settings);
  }
  return settings;
}

// One settings object carries through the whole list, so order matters; the result of each command
// is dropped here and checked in tests of its own.
RunSettings run(const std::vector<Command>& commands) {
  RunSettings settings = settingsAfterCreation();
  for (const Command& command : commands) {
    handleLauncherCommand(command.controlId, command.selection, settings);
  }
  return settings;
}

constexpr int R = kResolutionControlId, M = kMuteControlId, O = kOffendControlId,
              F = kFsaaControlId, S = kSfxBufferControlId, C = kSceneControlId,
              none = kNoSelection;

class LauncherSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(LauncherSequence, LeavesTheExpectedSettings) {
  const Sequence& sequence = GetParam();
  const RunSettings s = run(sequence.commands);
  const Expected& e = sequence.expected;
  EXPECT_EQ(s.width, e.width);
  EXPECT_EQ(s.height, e.height);
  EXPECT_EQ(s.fsaaSamples, e.fsaaSamples);
  EXPECT_EQ(s.soundTextureSize, e.soundTextureSize);
  EXPECT_EQ(s.samplesPerBlock, e.samplesPerBlock);
  EXPECT_EQ(s.sceneIndex, e.sceneIndex);
  EXPECT_EQ(s.mute, e.mute);
}

// An absent or out-of-range selection keeps the resolution, FSAA or scene, but sets the sound
// block to its first row: {S, 3} then {S, none} ends at 128, not 1024. FSAA samples are the square
// of the row plus one, so row 3 gives 4 * 4 = 16. Mute flips on each click and ignores the
// selection.
const Sequence kSequences[] = {
    {"OffendAlone", {{O, none}}, {1280, 720, 36, 512.0f, 262144, 0, 0}},
    {"SmallThenLargeResolution", {{R, 8}, {R, 0}, {O, none}},
     {1920, 1080, 36, 512.0f, 262144, 0, 0}},
    {"EveryResolutionRow", {{R, 3}}, {960, 540, 36, 512.0f, 262144, 0, 0}},
    {"SquareResolution", {{R, 4}}, {1600, 1200, 36, 512.0f, 262144, 0, 0}},
    {"NoResolutionSelectionKeepsSize", {{R, 7}, {R, none}}, {800, 600, 36, 512.0f, 262144, 0, 0}},
    {"FsaaNone", {{F, 0}}, {1280, 720, 1, 512.0f, 262144, 0, 0}},
    {"Fsaa16", {{F, 3}}, {1280, 720, 16, 512.0f, 262144, 0, 0}},
    {"NoFsaaSelectionKeepsSamples", {{F, 2}, {F, none}}, {1280, 720, 9, 512.0f, 262144, 0, 0}},
    {"LargestSoundBlock", {{S, 3}}, {1280, 720, 36, 1024.0f, 1048576, 0, 0}},
    {"SmallestSoundBlock", {{S, 0}}, {1280, 720, 36, 128.0f, 16384, 0, 0}},
    {"SecondSoundBlock", {{S, 1}}, {1280, 720, 36, 256.0f, 65536, 0, 0}},
    {"TypingIntoSoundBlockFallsBackToFirst", {{S, 3}, {S, none}, {O, none}},
     {1280, 720, 36, 128.0f, 16384, 0, 0}},
    {"OneMuteClick", {{M, none}}, {1280, 720, 36, 512.0f, 262144, 0, 1}},
    {"TwoMuteClicks", {{M, none}, {M, 3}}, {1280, 720, 36, 512.0f, 262144, 0, 0}},
    {"SceneChoice", {{C, 2}}, {1280, 720, 36, 512.0f, 262144, 2, 0}},
    {"TypingIntoSceneKeepsScene", {{C, 1}, {C, none}, {O, none}},
     {1280, 720, 36, 512.0f, 262144, 1, 0}},
    // Focus changes and list openings deliver the same id again with the same selection.
    {"RepeatedNotificationsRereadSelection",
     {{R, 6}, {R, 6}, {R, 6}, {F, 1}, {F, 1}, {S, 2}, {S, 2}, {C, 2}, {C, 2}},
     {1024, 768, 4, 512.0f, 262144, 2, 0}},
    {"OtherIdsChangeNothing", {{0, 3}, {11, 1}, {-4, 0}}, {1280, 720, 36, 512.0f, 262144, 0, 0}},
    {"SelectionsOutsideTablesCountAsNone", {{R, 9}, {F, 6}, {C, 3}, {S, 4}},
     {1280, 720, 36, 128.0f, 16384, 0, 0}},
};

// gtest builds the test names from these, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, LauncherSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                           return std::string(info.param.name);
                         });

// The fields start at values unlike their initial ones, so one that still holds its value
// afterwards was not written by the creation assignments.
TEST(LauncherLogic, CreationAssignmentsOverrideEarlierValuesOnlyForResolutionAndFsaa) {
  RunSettings settings;
  settings.width = 1;
  settings.height = 2;
  settings.fsaaSamples = 3;
  settings.soundTextureSize = 4.0f;
  settings.samplesPerBlock = 5;
  settings.sceneIndex = 6;
  settings.mute = 1;
  for (const LauncherControl& control : kLauncherControls) {
    applyCreationAssignment(control.controlId, settings);
  }
  EXPECT_EQ(settings.width, 1280);
  EXPECT_EQ(settings.height, 720);
  EXPECT_EQ(settings.fsaaSamples, 36);
  EXPECT_EQ(settings.soundTextureSize, 4.0f);
  EXPECT_EQ(settings.samplesPerBlock, 5);
  EXPECT_EQ(settings.sceneIndex, 6);
  EXPECT_EQ(settings.mute, 1);
}

// muteChecked carries the state after the click, so the second click still asks for the mark to be
// set, this time to unchecked.
TEST(LauncherLogic, MuteClicksSetTheMarkEachTime) {
  RunSettings settings;
  const LauncherCommandResult first = handleLauncherCommand(M, none, settings);
  EXPECT_TRUE(first.setMuteMark);
  EXPECT_TRUE(first.muteChecked);
  EXPECT_FALSE(first.closeLauncher);
  const LauncherCommandResult second = handleLauncherCommand(M, none, settings);
  EXPECT_TRUE(second.setMuteMark);
  EXPECT_FALSE(second.muteChecked);
  EXPECT_EQ(settings.mute, 0);
}

TEST(LauncherLogic, OnlyOffendClosesAndOnlyMuteMarks) {
  for (int id : {0, R, M, F, S, C, 11}) {
    RunSettings settings;
    const LauncherCommandResult result = handleLauncherCommand(id, 1, settings);
    EXPECT_FALSE(result.closeLauncher) << id;
    EXPECT_EQ(result.setMuteMark, id == M) << id;
  }
  RunSettings settings;
  const RunSettings before = settings;
  const LauncherCommandResult offend = handleLauncherCommand(O, 2, settings);
  EXPECT_TRUE(offend.closeLauncher);
  EXPECT_FALSE(offend.setMuteMark);
  EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);
}

TEST(LauncherLogic, OptionTextsInListOrder) {
  // The position of a text is the selection that picks it: 960*540 stands at 3, and selection 3
  // gives 960 by 540 in the sequences above.
  const std::vector<std::pair<int, std::vector<std::string>>> lists = {
      {R, {"1920*1080", "1600*900", "1280*720", "960*540", "1600*1200", "1280*960", "1024*768",
           "800*600", "640*480"}},
      {F, {"1x (None)", "4x", "9x", "16x", "25x", "36x"}},
      {S, {"128x128 px", "256x256 px", "512x512 px", "1024x1024 px"}},
      {C, {"Leaf", "Vortex Scene", "Fractal"}},
  };
  for (const auto& [id, texts] : lists) {
    for (size_t i = 0; i < texts.size(); ++i) {
      ASSERT_NE(launcherOptionText(id, static_cast<int>(i)), nullptr) << id << " " << i;
      EXPECT_EQ(launcherOptionText(id, static_cast<int>(i)), texts[i]);
    }
    // A null one past the last text pins the length of the list, so an option added to the
    // launcher fails here until it is listed.
    EXPECT_EQ(launcherOptionText(id, static_cast<int>(texts.size())), nullptr);
    EXPECT_EQ(launcherOptionText(id, -1), nullptr);
  }
}

TEST(LauncherLogic, ControlTableInCreationOrder) {
  struct Row {
    LauncherControlKind kind;
    const char* text;
    int x, y, w, h, id, options, selection;
  };
  using K = LauncherControlKind;
  // Each row ends with the option count and the default selection, a list position: 2 of 9 is
  // 1280*720, 5 of 6 is 36x, 2 of 4 is 512x512 px. Labels share id 0, which the command logic
  // ignores.
  const Row rows[kLauncherControlCount] = {
      {K::Label, "Resolution: ", 10, 15, 100, 100, 0, 0, 0},
      {K::ChoiceList, "", 100, 10, 175, 400, 5, 9, 2},
      {K::CheckBox, "Mute", 10, 40, 100, 20, 6, 0, 0},
      {K::Label, "FSAA: ", 10, 65, 100, 100, 0, 0, 0},
      {K::ChoiceList, "", 100, 60, 175, 280, 8, 6, 5},
      {K::Label, "SFX Buffer: ", 10, 95, 100, 100, 0, 0, 0},
      {K::ChoiceList, "", 100, 90, 175, 280, 9, 4, 2},
      {K::Label, "Scene: ", 10, 125, 100, 100, 0, 0, 0},
      {K::ChoiceList, "", 100, 120, 175, 680, 10, 3, 0},
      {K::PushButton, "Offend!", 185, 225, 90, 90, 7, 0, 0},
  };
  for (int i = 0; i < kLauncherControlCount; ++i) {
    const LauncherControl& c = kLauncherControls[i];
    const Row& r = rows[i];
    EXPECT_EQ(c.kind, r.kind) << i;
    EXPECT_STREQ(c.text, r.text) << i;
    EXPECT_EQ(c.x, r.x) << i;
    EXPECT_EQ(c.y, r.y) << i;
    EXPECT_EQ(c.width, r.w) << i;
    EXPECT_EQ(c.height, r.h) << i;
    EXPECT_EQ(c.controlId, r.id) << i;
    EXPECT_EQ(c.optionCount, r.options) << i;
    EXPECT_EQ(c.defaultSelection, r.selection) << i;
  }
}

// The default selections fed back through the command logic give the initial settings.
TEST(LauncherLogic, DefaultSelectionsAgreeWithInitialSettings) {
  RunSettings fromSelections = settingsAfterCreation();
  for (const LauncherControl& c : kLauncherControls) {
    // Only the lists are fed back; a command for the check box would flip mute to 1 and the
    // comparison would fail.
    if (c.kind == LauncherControlKind::ChoiceList) {
      handleLauncherCommand(c.controlId, c.defaultSelection, fromSelections);
    }
  }
  const RunSettings initial;
  EXPECT_EQ(std::memcmp(&initial, &fromSelections, sizeof initial), 0);
}

}  // namespace
