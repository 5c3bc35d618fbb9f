// A scene of a chosen screen size for the stepper and compositor tests: the named buffers
// allocated here (no render thread), the engine reset, a virtual clock.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/window_color.h"
#include "script/message_commands.h"
#include "tests/engine_reset.h"

class SceneFixture {
 public:
  explicit SceneFixture(int width = 1024, int height = 768)
      : saved_w_(ScreenWidth), saved_h_(ScreenHeight), saved_(Globals::Take()) {
    ProbeCpu();
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenMetrics = MetricsForWidth(width);
    const size_t s = ScreenBufferSize(), p = PictureBufferSize(), l = LargeBufferSize(), g = GlyphBufferSize();
    Take(BackGroundBuffer, s);
    Take(NextBackGroundBuffer, s);
    Take(LayerImage0, s);
    Take(LayerMask0, s);
    Take(LayerImage1, p);
    Take(LayerMask1, p);
    Take(LayerImage2, p);
    Take(LayerMask2, p);
    Take(NameTemplateImage, p);
    Take(NameTemplateMask, p);
    Take(WorkBuffer, l);
    Take(GlyphBuffer, g);
    Take(GlyphMask, g);
    Take(FrameBuffer, s);
    ClearRecords();
    UseVirtualClock(true);
    SetVirtualClock(kClockBaseMs + 100000);
  }
  ~SceneFixture() {
    // A slideshow picture still being decoded reads the screen's size.
    JoinSlideshowLoader();
    for (uint8_t** p : pointers_) *p = nullptr;
    ResetEngineForTest();
    saved_.Restore();
    ScreenWidth = saved_w_;
    ScreenHeight = saved_h_;
    ScreenMetrics = MetricsForWidth(saved_w_);
    UseVirtualClock(false);
  }
  SceneFixture(const SceneFixture&) = delete;
  SceneFixture& operator=(const SceneFixture&) = delete;

  // The engine reset, then the scene the tests start from.
  static void ClearRecords() {
    ResetEngineForTest();
    UseSceneValues();
  }
  // The story with the script waiting, text without shadow, an opaque window colour.
  static void UseSceneValues() {
    GameMode = kModeStory;
    ScriptRuns = 0;
    TextShadow = 0;
    CurrentWindowColor = {0, 0, 0, 255};
  }

  // The byte at screen pixel (x, y), channel c, of a screen buffer.
  static uint8_t& Pixel(uint8_t* buffer, int x, int y, int c = 0) { return buffer[PixelOffset(x, y) + size_t(c)]; }
  // Fills a buffer's bytes with a pattern of its offsets.
  static void Pattern(uint8_t* buffer, size_t bytes, int mul, int add) {
    for (size_t i = 0; i < bytes; ++i) buffer[i] = uint8_t(i * size_t(mul) + size_t(add));
  }
  static size_t FrameBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

 private:
  // The run state the tests change, put back afterwards.
  struct Globals {
    int32_t game_mode, previous_mode, click_wait, text_speed;
    uint8_t script_runs, auto_flag, skip_flag, text_shadow, name_template;
    WindowColorRecord window_color;
    static Globals Take() {
      return {GameMode,  PreviousGameMode, ClickWaitCount, TextSpeed,          ScriptRuns,
              AutoFlag,  SkipFlag,         TextShadow,     NameTemplateLoaded, CurrentWindowColor};
    }
    void Restore() const {
      GameMode = game_mode;
      PreviousGameMode = previous_mode;
      ClickWaitCount = click_wait;
      TextSpeed = text_speed;
      ScriptRuns = script_runs;
      AutoFlag = auto_flag;
      SkipFlag = skip_flag;
      TextShadow = text_shadow;
      NameTemplateLoaded = name_template;
      CurrentWindowColor = window_color;
    }
  };
  void Take(uint8_t*& pointer, size_t size) {
    storage_.emplace_back(size, 0);
    pointer = storage_.back().data();
    pointers_.push_back(&pointer);
  }
  int32_t saved_w_, saved_h_;
  Globals saved_;
  std::vector<std::vector<uint8_t>> storage_;
  std::vector<uint8_t**> pointers_;
};
