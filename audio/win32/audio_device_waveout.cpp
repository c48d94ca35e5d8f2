// The wave-out device: one stream on WAVE_MAPPER kept fed by a worker thread with a few short
// blocks, each written from the sample buffer through a fading feed, so that a start, a
// pause, a resume, a seek and the end of the run ramp over a few milliseconds (waveOut has no
// volume ramp of its own, and waveOutPause and waveOutReset stop the waveform where it
// stands). The stream runs from its open to the end of the process; a pause is the feed's
// fade-out and then silence.
//
// The played count comes from the device's own position (the frames it has played since it
// opened): each block written is recorded with the part of the current frames it holds, so
// the position says how far into them the listener is.
//
// A device that fails or stops moving on (its driver or endpoint went away) is opened again
// every second; once it plays, playback seeks it to the picture's time.
#include "audio/win32/audio_device_waveout.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "audio/fading_feed.h"
#include "audio/sound_format.h"
#include "base/debug_log.h"
#include "base/process_exit.h"

namespace {

// Six blocks of 1024 frames (23 ms each, 139 ms queued): the worker may be kept from running
// for most of that on a busy machine and the sound has no gap, and a pause or a seek is
// heard at most that much later.
constexpr uint32_t kBlockFrames = 1024;
constexpr int kBlockCount = 6;
// Blocks whose placement is remembered: more than are ever queued, so that the one the
// device is playing is always among them.
constexpr int kRecordCount = 16;
constexpr DWORD kReopenIntervalMs = 1000;
// A position standing this long is a lost device (shorter than playback's own 2 s wait for
// a count, so the viewer reads that the sound is lost, not that the device stalled).
constexpr DWORD kStandingLimitMs = 1500;
constexpr DWORD kEndFadeWaitMs = 500;

struct Block {
  WAVEHDR header = {};
  std::array<int16_t, 2 * kBlockFrames> samples = {};
};

// Where a written block lies: its first frame in the device's output, and the part of the
// current frames it holds (as the feed's positions before and after it).
struct BlockRecord {
  uint64_t outputStart = 0;
  uint32_t span = 0;  // the count run this block belongs to (see WaveOutState::span)
  uint32_t sourceStart = 0;
  uint32_t sourceEnd = 0;
};

struct WaveOutState {
  CRITICAL_SECTION lock;  // guards everything below but `device` calls that need no state
  HWAVEOUT device = nullptr;
  HANDLE blockDone = nullptr;  // set by the device whenever a block is done
  std::array<Block, kBlockCount> blocks;
  int nextBlock = 0;           // the block written next, in the device's order
  FadingFeed feed;
  uint64_t writtenFrames = 0;  // output frames written since the device opened
  std::array<BlockRecord, kRecordCount> records;
  uint64_t recordCount = 0;

  // A count run: from a play or a seek (from 0) or a resume (from where the count stood),
  // the count follows the blocks written since. Until its first block is heard it stands at
  // `spanBase`.
  uint32_t span = 0;
  bool spanWritten = false;  // a block of the current run is written
  uint64_t spanOutputStart = 0;
  uint32_t spanBase = 0;

  bool paused = false;
  uint32_t reported = 0;        // last count returned; the count never goes back
  bool writeFailed = false;     // set by the worker when the device refused a block
  bool lost = false;            // closed after a failure; opened again every second
  bool back = false;            // opened again since playback last asked
  DWORD lastReopenTry = 0;
  uint64_t lastPosition = 0;    // the device's position when it last moved
  DWORD lastMoveAt = 0;
  uint64_t silentFromOutput = 0;  // output frame from which a stop's fade-out is over
  MMRESULT lastOpenError = MMSYSERR_NOERROR;  // what the last refused open said
};

WaveOutState state;

bool openWave() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kSoundChannelCount;
  format.nSamplesPerSec = kSoundSampleRate;
  format.nAvgBytesPerSec = kSoundSampleRate * kSoundChannelCount * 2;
  format.nBlockAlign = kSoundChannelCount * 2;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  HWAVEOUT device = nullptr;
  const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(state.blockDone), 0,
                                      CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) {
    state.lastOpenError = result;
    return false;
  }
  state.device = device;
  for (Block& block : state.blocks) {
    block.header = {};
    block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
    block.header.dwBufferLength = static_cast<DWORD>(block.samples.size() * sizeof(int16_t));
    waveOutPrepareHeader(device, &block.header, sizeof(WAVEHDR));
  }
  state.nextBlock = 0;
  state.writtenFrames = 0;
  state.recordCount = 0;
  state.spanWritten = false;
  return true;
}

void closeWave() {
  waveOutReset(state.device);  // hands every block back
  for (Block& block : state.blocks) waveOutUnprepareHeader(state.device, &block.header, sizeof(WAVEHDR));
  waveOutClose(state.device);
  state.device = nullptr;
}

// Fills and writes every block the device has handed back, oldest first. Under the lock.
void writeFreeBlocks() {
  while (state.device != nullptr && !state.writeFailed) {
    Block& block = state.blocks[state.nextBlock];
    if ((block.header.dwFlags & WHDR_INQUEUE) != 0) return;
    const bool wasSilent = state.feed.silent();
    BlockRecord record;
    record.outputStart = state.writtenFrames;
    record.span = state.span;
    record.sourceStart = state.feed.position();
    state.feed.fill(block.samples.data(), kBlockFrames);
    record.sourceEnd = state.feed.position();
    if (!wasSilent && state.feed.silent()) state.silentFromOutput = state.writtenFrames + kBlockFrames;
    if (!state.spanWritten) {
      state.spanWritten = true;
      state.spanOutputStart = state.writtenFrames;
    }
    state.records[state.recordCount % kRecordCount] = record;
    ++state.recordCount;
    state.writtenFrames += kBlockFrames;
    if (waveOutWrite(state.device, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      state.writeFailed = true;
      return;
    }
    state.nextBlock = (state.nextBlock + 1) % kBlockCount;
  }
}

DWORD WINAPI feedDevice(LPVOID) {
  for (;;) {
    // The wait also ends now and then by itself, so a block handed back without a signal is
    // written all the same.
    WaitForSingleObject(state.blockDone, 20);
    EnterCriticalSection(&state.lock);
    writeFreeBlocks();
    LeaveCriticalSection(&state.lock);
  }
}

// Frames the device has played since it opened; false when it cannot say. Under the lock.
bool playedOutput(uint64_t* frames) {
  MMTIME position = {};
  position.wType = TIME_SAMPLES;
  if (waveOutGetPosition(state.device, &position, sizeof(MMTIME)) != MMSYSERR_NOERROR) return false;
  // A device that cannot count samples answers in another unit; bytes convert exactly.
  *frames = position.wType == TIME_BYTES ? position.u.cb / 4 : position.u.sample;
  return true;
}

// The count of the current run at output frame `played`. Under the lock.
uint32_t countAt(uint64_t played) {
  if (!state.spanWritten || played < state.spanOutputStart) return state.spanBase;
  const uint64_t first = state.recordCount > kRecordCount ? state.recordCount - kRecordCount : 0;
  for (uint64_t r = state.recordCount; r-- > first;) {
    const BlockRecord& record = state.records[r % kRecordCount];
    if (record.span != state.span || record.outputStart > played) continue;
    const uint64_t into = std::min<uint64_t>(played - record.outputStart, record.sourceEnd - record.sourceStart);
    return record.sourceStart + static_cast<uint32_t>(into);
  }
  return state.spanBase;
}

// Starts a new count run from `base`. Under the lock.
void startSpan(uint32_t base) {
  ++state.span;
  state.spanWritten = false;
  state.spanBase = base;
  state.reported = base;
}

void fadeOutBeforeEnd() {
  EnterCriticalSection(&state.lock);
  const bool nothingSounds = state.device == nullptr || state.feed.silent();
  state.silentFromOutput = UINT64_MAX;
  state.feed.stop();
  LeaveCriticalSection(&state.lock);
  if (nothingSounds) return;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kEndFadeWaitMs) {
    EnterCriticalSection(&state.lock);
    uint64_t played = 0;
    const bool heard = !playedOutput(&played) || played >= state.silentFromOutput;
    LeaveCriticalSection(&state.lock);
    if (heard) return;
    Sleep(5);
  }
}

bool openDevice() {
  InitializeCriticalSection(&state.lock);
  state.blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (state.blockDone == nullptr || !openWave()) {
    char text[96];
    std::snprintf(text, sizeof text, "No audio device (waveOutOpen error %u): the production plays silently.\n",
                  static_cast<unsigned>(state.lastOpenError));
    writeDebugLog(text);
    return false;
  }
  HANDLE worker = CreateThread(nullptr, 0, feedDevice, nullptr, 0, nullptr);
  if (worker == nullptr) {
    closeWave();
    return false;
  }
  CloseHandle(worker);  // it runs until the process ends
  setBeforeProcessEnd(fadeOutBeforeEnd);
  return true;
}

void playFrames(const int16_t* frames, uint32_t frameCount) {
  EnterCriticalSection(&state.lock);
  state.paused = false;
  state.lastMoveAt = GetTickCount();
  state.feed.play(frames, frameCount);
  startSpan(0);
  LeaveCriticalSection(&state.lock);
  SetEvent(state.blockDone);
}

// The next block crossfades into the new position; the blocks still queued play out first,
// and the count stays at 0 until the new frames are heard. A paused stream stays paused.
void seekFrames(const int16_t* frames, uint32_t frameCount) {
  EnterCriticalSection(&state.lock);
  state.feed.seek(frames, frameCount);
  startSpan(0);
  LeaveCriticalSection(&state.lock);
}

// The count now, at least the one returned last. Under the lock.
uint32_t currentCount() {
  uint64_t played = 0;
  if (state.device == nullptr || !playedOutput(&played)) return state.reported;
  state.reported = std::max(state.reported, countAt(played));
  return state.reported;
}

void pauseDevice() {
  EnterCriticalSection(&state.lock);
  if (!state.paused) {
    currentCount();  // the count stands at this value while paused
    state.paused = true;
    state.feed.pause();
  }
  LeaveCriticalSection(&state.lock);
}

// The sound goes on from where the pause's fade-out began, after the blocks that were
// queued; the count stands where it stood until the next block is heard, and follows it
// from there.
void resumeDevice() {
  EnterCriticalSection(&state.lock);
  if (state.paused) {
    state.paused = false;
    const uint32_t stood = state.reported;
    state.feed.resume();
    startSpan(stood);
  }
  LeaveCriticalSection(&state.lock);
  SetEvent(state.blockDone);
}

// Notices a device that is gone: it refused a block, cannot say its position, or its position
// stood still for kStandingLimitMs (the stream always plays, silence included, so a healthy
// device always moves on). Then it is closed and, once a second, opened again on trial: it is
// back once its position moves, and closed again if it does not. Under the lock.
void watchDevice() {
  const DWORD now = GetTickCount();
  uint64_t played = 0;
  if (!state.lost) {
    if (!state.writeFailed && playedOutput(&played)) {
      if (played != state.lastPosition) {
        state.lastPosition = played;
        state.lastMoveAt = now;
        return;
      }
      if (now - state.lastMoveAt < kStandingLimitMs) return;
    }
    closeWave();
    state.writeFailed = false;
    state.lost = true;
    state.back = false;
    state.lastReopenTry = now;
    return;
  }
  if (state.device != nullptr) {  // on trial
    if (!state.writeFailed && playedOutput(&played) && played > 0) {
      state.lost = false;
      state.back = true;
      state.lastPosition = played;
      state.lastMoveAt = now;
      // Silent until playback seeks it to the picture's time, which follows at once.
      if (!state.paused) state.feed.resume();
      return;
    }
    if (!state.writeFailed && now - state.lastReopenTry < kStandingLimitMs) return;
    closeWave();
    state.writeFailed = false;
    state.lastReopenTry = now;
    return;
  }
  if (now - state.lastReopenTry < kReopenIntervalMs) return;
  state.lastReopenTry = now;
  // The new stream starts from silence, and stays silent while on trial.
  state.feed.pause();
  state.feed.cut();
  if (!openWave()) return;
  startSpan(0);
}

uint32_t framesPlayed() {
  EnterCriticalSection(&state.lock);
  watchDevice();
  const uint32_t count = state.paused || state.lost ? state.reported : currentCount();
  LeaveCriticalSection(&state.lock);
  if (!state.lost) SetEvent(state.blockDone);
  return count;
}

AudioOutputState outputState() {
  EnterCriticalSection(&state.lock);
  AudioOutputState output = AudioOutputState::kPlaying;
  if (state.lost) {
    output = AudioOutputState::kLost;
  } else if (state.back) {
    state.back = false;
    output = AudioOutputState::kBack;
  }
  LeaveCriticalSection(&state.lock);
  return output;
}

const AudioDevice kWaveOutDevice = {openDevice,   playFrames,   seekFrames,  pauseDevice,
                                    resumeDevice, framesPlayed, outputState};

}  // namespace

const AudioDevice* waveOutAudioDevice() { return &kWaveOutDevice; }
