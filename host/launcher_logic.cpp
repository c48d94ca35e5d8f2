/*
 * Turns control ids and list selections into changes of the run settings, without touching a
 * window toolkit. A form is built from the control table, with list texts fetched by id and index
 * and the creation assignment applied after a list is filled. Later commands go to
 * handleLauncherCommand, whose result says what the form must show or whether it closes. The
 * settings belong to the caller; nothing is remembered here between calls.
 */
#include "host/launcher_logic.h"

namespace {

using Kind = LauncherControlKind;

// kNoSelection is -1 and fails the lower bound, so "none selected" needs no case of its own.
bool inRange(int selection, int count) { return selection >= 0 && selection < count; }

}  // namespace

// A row too many fails to compile, but a missing one would be zero-filled into a label with null
// text, so kLauncherControlCount must change with the rows.
const LauncherControl kLauncherControls[kLauncherControlCount] = {
    {Kind::Label, "Resolution: ", 10, 15, 100, 100, kLabelControlId, 0, 0},
    {Kind::ChoiceList, "", 100, 10, 175, 400, kResolutionControlId,
     kResolutionOptionCount, kResolutionDefaultSelection},
    {Kind::CheckBox, "Mute", 10, 40, 100, 20, kMuteControlId, 0, 0},
    {Kind::Label, "FSAA: ", 10, 65, 100, 100, kLabelControlId, 0, 0},
    {Kind::ChoiceList, "", 100, 60, 175, 280, kFsaaControlId,
     kFsaaOptionCount, kFsaaDefaultSelection},
    {Kind::Label, "SFX Buffer: ", 10, 95, 100, 100, kLabelControlId, 0, 0},
    {Kind::ChoiceList, "", 100, 90, 175, 280, kSfxBufferControlId,
     kSfxBufferOptionCount, kSfxBufferDefaultSelection},
    {Kind::Label, "Scene: ", 10, 125, 100, 100, kLabelControlId, 0, 0},
    {Kind::ChoiceList, "", 100, 120, 175, 680, kSceneControlId,
     kSceneOptionCount, kSceneDefaultSelection},
    {Kind::PushButton, "Offend!", 185, 225, 90, 90, kOffendControlId, 0, 0},
};

const char* launcherOptionText(int controlId, int index) {
  switch (controlId) {
    case kResolutionControlId:
      return inRange(index, kResolutionOptionCount) ? kResolutionOptions[index].text : nullptr;
    case kFsaaControlId:
      return inRange(index, kFsaaOptionCount) ? kFsaaOptionTexts[index] : nullptr;
    case kSfxBufferControlId:
      return inRange(index, kSfxBufferOptionCount) ? kSfxBufferOptionTexts[index] : nullptr;
    case kSceneControlId:
      return inRange(index, kSceneOptionCount) ? kSceneTimes[index].name : nullptr;
    default:
      return nullptr;
  }
}

void applyCreationAssignment(int controlId, RunSettings& settings) {
  if (controlId == kResolutionControlId) {
    settings.width = kDefaultWidth;
    settings.height = kDefaultHeight;
  } else if (controlId == kFsaaControlId) {
    settings.fsaaSamples = kDefaultFsaaSamples;
  }
}

LauncherCommandResult handleLauncherCommand(int controlId, int currentSelection,
                                            RunSettings& settings) {
  LauncherCommandResult result;
  switch (controlId) {
    case kResolutionControlId:
      if (inRange(currentSelection, kResolutionOptionCount)) {
        settings.width = kResolutionOptions[currentSelection].width;
        settings.height = kResolutionOptions[currentSelection].height;
      }
      break;
    case kMuteControlId:
      // Flips between 0 and 1. Each call flips again, so a form that sets the mark itself must not
      // let that come back as a command.
      settings.mute = 1 - settings.mute;
      result.setMuteMark = true;
      result.muteChecked = settings.mute == 1;
      break;
    case kOffendControlId:
      result.closeLauncher = true;
      break;
    case kFsaaControlId:
      if (inRange(currentSelection, kFsaaOptionCount)) {
        // Index 0 gives 1 sample, index 2 gives 9 and index 5 gives 36.
        settings.fsaaSamples = (currentSelection + 1) * (currentSelection + 1);
      }
      break;
    case kSfxBufferControlId: {
      // Doubled in single precision once per step above the first option; no selection
      // (or one outside the table) leaves the first option's size.
      float size = 128.0f;
      if (inRange(currentSelection, kSfxBufferOptionCount)) {
        // Index 2 doubles twice: 128, 256, 512.
        for (int i = 0; i < currentSelection; ++i) size = size * 2.0f;
      }
      setSoundBlockSide(settings, static_cast<int32_t>(size));
      break;
    }
    case kSceneControlId:
      if (inRange(currentSelection, kSceneOptionCount)) settings.sceneIndex = currentSelection;
      break;
    default:
      break;
  }
  return result;
}
