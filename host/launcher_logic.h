// The launcher's settings logic, shared by every OS's settings form: the window and its
// controls, the four option tables, the default selections, the values set while the form
// is built, and what each control's command does to the run settings.
#pragma once

#include <cstdint>

#include "base/run_settings.h"
#include "base/scene_times.h"
#include "host/window_titles.h"

// The settings window.
inline constexpr const char* kLauncherClassName = "Settings";
inline constexpr int kLauncherX = 200;
inline constexpr int kLauncherY = 200;
inline constexpr int kLauncherWidth = 300;   // outer size
inline constexpr int kLauncherHeight = 360;

// Control ids (labels carry 0).
inline constexpr int kLabelControlId = 0;
inline constexpr int kResolutionControlId = 5;
inline constexpr int kMuteControlId = 6;
inline constexpr int kOffendControlId = 7;
inline constexpr int kFsaaControlId = 8;
inline constexpr int kSfxBufferControlId = 9;
inline constexpr int kSceneControlId = 10;

// A list's answer when no item is selected (the viewer typed into its edit field).
inline constexpr int kNoSelection = -1;

struct ResolutionOption {
  const char* text;
  int32_t width;
  int32_t height;
};

inline constexpr int kResolutionOptionCount = 9;
inline constexpr ResolutionOption kResolutionOptions[kResolutionOptionCount] = {
    {"1920*1080", 1920, 1080}, {"1600*900", 1600, 900}, {"1280*720", 1280, 720},
    {"960*540", 960, 540},     {"1600*1200", 1600, 1200}, {"1280*960", 1280, 960},
    {"1024*768", 1024, 768},   {"800*600", 800, 600},     {"640*480", 640, 480},
};

// fsaaSamples = (index + 1) squared.
inline constexpr int kFsaaOptionCount = 6;
inline constexpr const char* kFsaaOptionTexts[kFsaaOptionCount] = {
    "1x (None)", "4x", "9x", "16x", "25x", "36x"};

// soundTextureSize = 128 doubled index times; samplesPerBlock = its square.
inline constexpr int kSfxBufferOptionCount = 4;
inline constexpr const char* kSfxBufferOptionTexts[kSfxBufferOptionCount] = {
    "128x128 px", "256x256 px", "512x512 px", "1024x1024 px"};

// The scene table's names in scene order (kSceneTimes); sceneIndex = the index.
inline constexpr int kSceneOptionCount = kSceneCount;

// Selections made right after each list is filled.
inline constexpr int kResolutionDefaultSelection = 2;
inline constexpr int kFsaaDefaultSelection = 5;
inline constexpr int kSfxBufferDefaultSelection = 2;
inline constexpr int kSceneDefaultSelection = 0;

// The default selections are the run's defaults.
static_assert(kResolutionOptions[kResolutionDefaultSelection].width == kDefaultWidth &&
              kResolutionOptions[kResolutionDefaultSelection].height == kDefaultHeight);
static_assert((kFsaaDefaultSelection + 1) * (kFsaaDefaultSelection + 1) == kDefaultFsaaSamples);
static_assert((128 << kSfxBufferDefaultSelection) == kDefaultSoundBlockSide);
enum class LauncherControlKind { Label, ChoiceList, CheckBox, PushButton };

// One control of the form, in creation order. Positions and sizes are in client pixels; a
// choice list's height includes its drop-down list.
struct LauncherControl {
  LauncherControlKind kind;
  const char* text;
  int x, y, width, height;
  int controlId;
  int optionCount;       // choice lists: texts from launcherOptionText, in list order
  int defaultSelection;  // choice lists: the item selected right after filling
};

inline constexpr int kLauncherControlCount = 10;
extern const LauncherControl kLauncherControls[kLauncherControlCount];

// The option text of `controlId` at `index`, or nullptr when there is none.
const char* launcherOptionText(int controlId, int index);

// The settings a form sets right after creating the list `controlId` (Resolution: the
// default 1280 x 720; FSAA: the default 36 samples); other controls set nothing.
void applyCreationAssignment(int controlId, RunSettings& settings);

// What the form must do after a command.
struct LauncherCommandResult {
  bool setMuteMark = false;   // show `muteChecked` on the Mute check box
  bool muteChecked = false;
  bool closeLauncher = false;  // "Offend!": close the form, the run goes on
};

// A command from `controlId` (any notification), with the list's current selection
// (kNoSelection when none; ignored for the check box and the button). Lists without a
// selection keep their setting, except SFX Buffer, which falls back to its first option;
// a selection outside a list's table counts as none.
LauncherCommandResult handleLauncherCommand(int controlId, int currentSelection,
                                            RunSettings& settings);
