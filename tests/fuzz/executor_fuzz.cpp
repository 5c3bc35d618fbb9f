// Fuzzed script text through the executor for a few turns, then through one Ctrl
// fast-forward run. The engine starts once (a
// small game with flat pictures, headless, on the virtual clock); each input is installed as the system
// script set and the run state is reset before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/shell/main_loop.h"
#include "core/shell/startup.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_executor.h"

#ifndef VNRT_FUZZ_GAME_DIR
#define VNRT_FUZZ_GAME_DIR "fuzz-game"
#endif

bool StartFuzzEngine();
void ResetFuzzRun();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = StartFuzzEngine();
  if (!ready) std::abort();
  // Script 0 of the system set is the input; the story set's script 0 is the same text.
  std::string archive = "0000000000000000" "00000000ffffffff";
  archive.append(reinterpret_cast<const char*>(data), size);
  ResetFuzzRun();
  InstallScriptSets(archive.data(), archive.size(), archive.data(), archive.size());
  for (int turn = 0; turn < 8 && !AtomicLoad(QuitRequested); ++turn) {
    AdvanceVirtualClock(33);
    UpdateScene();
    StepScript();
  }
  // The same text read by the fast-forward, in the story, to its bounds.
  ResetFuzzRun();
  InstallScriptSets(archive.data(), archive.size(), archive.data(), archive.size());
  SelectScriptSet(1);
  JumpToScript(0);
  BeginFastForwardRun();
  while (ExecuteSkipCommand() != CommandStopPoint && !AtomicLoad(QuitRequested) && !FastForwardRunSpent()) {
  }
  WaitSoundDecoding();
  ReleaseScriptSets();
  TakeRecordedMessageBoxes();
  return 0;
}

#include "core/cpu.h"
#include "core/shell/render_thread.h"
#include "core/system_ini.h"
#include "scene/frame_update.h"
#include "state/transitions.h"

bool StartFuzzEngine() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* game = std::getenv("VNRT_FUZZ_GAME");
  if (!SetWorkingFolder(game && *game ? game : VNRT_FUZZ_GAME_DIR)) return false;
  SetMessageBoxMode(MessageBoxMode::Record);
  SetFocusOverride(1);
  SetDesktopSizeOverride(1920, 1080);
  char lock_dir[] = "/tmp/vnrt-fuzz-lock-XXXXXX";
  if (mkdtemp(lock_dir)) SetInstanceLockFolder(lock_dir);
  MarkMainThread();
  UseVirtualClock(true);
  SetLockstep(true);
  ProbeCpu();
  if (!LoadScriptSets() || !ReadSystemIni()) return false;
  if (!InitVideo() || !CreateGameWindow(GameTitle, ScreenWidth, ScreenHeight)) return false;
  SetMainWindow(GameWindowHandle());
  if (!InitializeEngine()) return false;
  SeedRandom(1);
  // The decoding threads, the sound callback and the render thread end before the
  // static records go.
  std::atexit([] { ShutdownEngine(); });
  return true;
}

void ResetFuzzRun() {
  ResetGameState();
  std::memset(TransitionTable, 0, sizeof TransitionTable);
  std::memset(OverlayTransitionTable, 0, sizeof OverlayTransitionTable);
  AtomicStore(QuitRequested, int32_t(0));
  GameMode = 0;
  PreviousGameMode = 0;
  ScriptRuns = 1;
  SkipFlag = 0;
  AutoFlag = 0;
  ClickWaitCount = 0;
  StatementCount = 0;
  CallFrame = CallFrameData{};
  TakeRecordedMessageBoxes();
}
