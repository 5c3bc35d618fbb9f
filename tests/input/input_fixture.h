// A story scene for the pointer, command and keyboard tests: the scene buffers, the
// input state at rest, the window in front, no full screen.
#pragma once
#include <cstring>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/settings.h"
#include "core/display_modes.h"
#include "input/confirm_box.h"
#include "input/pointer_input.h"
#include "input/system_commands.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/message_text.h"
#include "scene/name_plate.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "script/flow_commands.h"
#include "script/mode_commands.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

class InputScene : public SceneFixture {
 public:
  // The scene fixture has reset the engine.
  explicit InputScene(int width = 640, int height = 480) : SceneFixture(width, height) { UseInputValues(); }
  ~InputScene() { SetFocusOverride(-1); }

  // The engine reset, then the scene and the input at rest with the window in front.
  static void Reset() {
    ResetEngineForTest();
    UseInputValues();
  }
  // What the input tests start from, on top of the reset.
  static void UseInputValues() {
    UseSceneValues();
    SetFocusOverride(1);
    WarpPointer(0, 0);
  }

  // The message window with its bar shown (layout type 1) and a complete page.
  static void ShowWindowAndBar(int clicks = 1) {
    TransitionTable[5].State = 1;
    TransitionTable[6].State = 1;
    TransitionTable[16].State = 1;
    TransitionTable[16].Id = 1;
    ClickWaitCount = clicks;
  }
  static void SetButton(int k, int x, int y, int w, int h) {
    WindowLayout[k] = PartRecord{x, y, w, h, 0, 0, k * 10, k * 10 + 1, 1, 0, 0, 0};
  }
  static void SetText(int record, const char* text) { SetMessageText(&MessageHistory[record], text); }

  // Key state as if the window system delivered the event.
  static void Key(::Key key, bool down) { PressKey(key, down); }
};
