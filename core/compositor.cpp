// The scene compositor: the story scene blended into FrameBuffer layer after layer in a
// fixed order, each layer at a level taken from a transition record.
#include "core/compositor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/blend.h"
#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/mode_layers.h"
#include "core/post_effects.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "media/jpeg_movie.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/anime_slots.h"
#include "scene/characters.h"
#include "scene/message_text.h"
#include "scene/name_plate.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/change_menu.h"
#include "screens/window_color.h"
#include "script/message_commands.h"
#include "script/movie_script.h"
#include "state/scene_changes.h"

namespace {

// ComposeSceneFrame builds a picture by drawing layers over one another in FrameBuffer:
// background, characters, message window, name plate, text, icons, fades and finally the screen
// effects. What a layer shows and how strongly comes from transition records, whose State is
// tested as flags and whose Level is the blend strength; some steps also advance those records, so
// composing a frame changes state. Pictures are stored bottom row first, and CopyRect turns
// top-based y coordinates into memory rows. NextBackGroundBuffer and WorkBuffer serve several
// layers as picture and mask, so their contents must suit whichever record is active.
int FrameBytes() { return ScreenWidth * ScreenHeight * 3; }

// Whole-screen layers. The first layers of a frame are collected and blended a band of
// bytes at a time through all of them, so the frame passes through the cache once; the
// bytes are those of whole-buffer blends in the same order.
struct WholeLayer {
  const uint8_t* src;
  const uint8_t* mask;  // null: plain
  int level;
};
// DrawBackgroundLayers adds at most five: two for a movie start fade, then one each for slideshow,
// background change and mask change. Add silently drops a layer beyond the limit.
constexpr int kMaxWholeLayers = 6;
constexpr int kWholeBand = 48 * 1024;
struct WholeLayers {
  WholeLayer layer[kMaxWholeLayers];
  int count = 0;
  void Add(const uint8_t* src, const uint8_t* mask, int level) {
    level = std::clamp(level, 0, 255);
    // A level of 0 would leave the frame as it is, so such a layer is not stored.
    if (!src || level == 0 || count == kMaxWholeLayers) return;
    layer[count++] = {src, mask, level};
  }
  void Plain(const uint8_t* src, int level) { Add(src, nullptr, level); }
  void Masked(const uint8_t* src, const uint8_t* mask, int level) {
    // A missing mask drops the layer. Passed on to Add, the null would mean a plain blend and
    // cover the whole screen.
    if (mask) Add(src, mask, level);
  }
  void Blend() {
    // From the end of the frame back, so that its lowest rows, where the message band is
    // drawn next, are still in the cache.
    const int total = FrameBytes();
    // The band at the start of memory takes the remainder: an 800 x 600 frame has 1440000 bytes,
    // so 29 full bands are followed by one of 14592.
    for (int end = total; end > 0; end -= kWholeBand) {
      const int at = std::max(0, end - kWholeBand), n = end - at;
      for (int k = 0; k < count; ++k) {
        const WholeLayer& l = layer[k];
        if (l.mask)
          BlendSpanMasked(FrameBuffer + at, l.src + at, l.mask + at, n, l.level);
        else
          BlendSpan(FrameBuffer + at, l.src + at, n, l.level);
      }
    }
    count = 0;
  }
};

void BlendWhole(const uint8_t* src, int level) {
  WholeLayers one;
  one.Plain(src, level);
  one.Blend();
}
void BlendWholeMasked(const uint8_t* src, const uint8_t* mask, int level) {
  WholeLayers one;
  one.Masked(src, mask, level);
  one.Blend();
}

BlitPlane Sheet0() { return ScreenPlane(LayerImage0); }
BlitPlane Mask0() { return ScreenPlane(LayerMask0); }

// A piece of the parts sheet.
void SheetRect(int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int level) {
  const BlitPlane mask = Mask0();
  // The mask is read at the same place as the sheet. CopyRect draws nothing when w is not a
  // multiple of 8.
  CopyRect(FramePlane(), dx, dy, Sheet0(), &mask, sx, sy, w, h, level);
}
// A transition record used as a rectangle of the parts sheet.
void RecordRect(const TransitionRecord& r, int level) {
  // In a transition record used this way, Width and Height hold the source position and SourceX
  // and SourceY the size, the reverse of a PartRecord.
  SheetRect(r.X, r.Y, r.Width, r.Height, r.SourceX, r.SourceY, level);
}
// A window-layout piece, drawn one row low.
void LayoutPiece(const PartRecord& p, int64_t sx_offset, int64_t sy_offset, int level) {
  // Destination and source both move down one row, so the picture itself is not shifted: the piece
  // loses its top row and gains the one below its bottom.
  SheetRect(p.X, int64_t(p.Y) + 1, p.SourceX + sx_offset, int64_t(p.SourceY) + 1 + sy_offset, p.Width, p.Height, level);
}
// Kind 0 means the button is absent. The offsets select another picture of the same size elsewhere
// on the sheet, such as a button's lit state.
void LayoutButton(int k, int64_t sx_offset, int64_t sy_offset, int level) {
  const PartRecord& p = WindowLayout[k];
  if (p.Kind != 0) LayoutPiece(p, sx_offset, sy_offset, level);
}

// Step 1 with a picture-sequence movie as the background.
void DrawMovieBackground(TransitionRecord& bg) {
  // Each frame shows the sequence's next picture.
  NoteClockDrawn(NowMsUncounted(), 0);
  const int32_t s = bg.State;
  const int next = DecodeJpegMovieFrame(FrameBuffer, bg.Rate);
  bg.Rate = next;
  // A next position of 0 means the sequence has come round to its start, so one pass is complete.
  // The branches below test s, the state as it was before this frame.
  if (next == 0) {
    bool end = false;
    if (s & kStateLoopingMovie) {
      CountTempMovieLoop();
    } else if (s & kStateOneShotMovie) {
      const int32_t shots = int32_t(uint32_t(TempMovieRecord.ShotCount) + 1);
      AtomicStore(TempMovieRecord.ShotCount, shots);
      // Reached or passed: the turn ticker may have counted past the limit already.
      end = shots >= TempMovieRecord.ShotLimit;
    } else if (s & kStateMovieToEnd) {
      end = true;
    }
    if (end) {
      // The script is let run again and the background becomes a still picture. BackGroundBuffer
      // receives the decoded picture at the end of this function, so the movie's last picture
      // stays on screen.
      AtomicStore(TempMovieRecord.Active, uint8_t(0));
      AtomicStore(ScriptRuns, uint8_t(1));
      AtomicStore(bg.State, kStatePlainPicture);
    }
    if ((s & 0x2000) && (ClipCycle.ClipCounter = int32_t(uint32_t(ClipCycle.ClipCounter) + 1)) >= ClipCycle.ClipPasses) {
      ClipCycle.ClipCounter = 0;
      const int count = std::clamp(ClipCycle.ClipCount, 0, 10);
      if (count > 0) {
        int r = Random15() % count;
        // Avoids repeating the clip just played: with 3 clips, drawing 2 while Id is 2 gives 0.
        // With a single clip the result is 0 again and it restarts.
        if (r == bg.Id) r = (r + 1) % count;
        bg.Id = r;
        const uint8_t* table = MovieBackgroundRecord.ClipTable;
        // The table holds two bytes per clip, high byte first: 0x01, 0x2C is sequence 300.
        const int sequence = table[2 * r] << 8 | table[2 * r + 1];
        char file[sizeof(MovieBackgroundRecord.FileName)];
        std::memcpy(file, MovieBackgroundRecord.FileName, sizeof(file) - 1);
        file[sizeof(file) - 1] = 0;
        OpenJpegMovie(sequence, file);
      }
    }
  }
  if (BackGroundBuffer && FrameBuffer) BlendSpan(BackGroundBuffer, FrameBuffer, FrameBytes(), 255);
}

// Step 1 while a movie start cross-fades from the background.
void AddMovieStartFade(WholeLayers& layers) {
  // The cross-fade of StartMovieEx: its level, rate and start time.
  int32_t level = TempMovieRecord.StepTick;
  // StepTick holds the fade level, ReturnFrame its start time and KeptCount its rate. A level of
  // 255 means the fade is over, and BackGroundBuffer is then drawn alone.
  if (level != 255) {
    const int64_t elapsed = int32_t(NowMs() - uint32_t(TempMovieRecord.ReturnFrame));
    level = LevelAt(elapsed, TempMovieRecord.KeptCount);
    if (level < 256) {
      // The picture in NextBackGroundBuffer lies underneath at full strength while
      // BackGroundBuffer grows over it. At level 0 Add drops the upper layer, leaving just the
      // lower one.
      layers.Plain(NextBackGroundBuffer, 255);
      level = std::max(level, 0);
    } else {
      level = 255;
    }
    TempMovieRecord.StepTick = level;
  }
  layers.Plain(BackGroundBuffer, level);
}

// Steps 1 to 5.
void DrawBackgroundLayers() {
  WholeLayers layers;
  TransitionRecord& bg = Rec(kRecBackground);
  const int32_t s = bg.State;
  // One source supplies the background. The movie and slide branches write to FrameBuffer at once,
  // while the others queue layers; as the queue is blended afterwards, the order on screen still
  // holds.
  if (s & 0x7800)
    DrawMovieBackground(bg);
  else if (s & 0x20000)
    StepSlideTransition(FrameBuffer);
  else if (s != 0 && (AtomicLoad(MovieState) & 0x1000))
    AddMovieStartFade(layers);
  else if (s != 0)
    layers.Plain(BackGroundBuffer, bg.Level);

  const TransitionRecord& slides = Rec(kRecSlideshow);
  if (slides.State & 0x22)
    layers.Plain(LayerImage1, slides.Level);
  else if (slides.State & 0x10)
    layers.Masked(LayerImage1, LayerMask1, 255);

  const TransitionRecord& change = Rec(kRecBackgroundChange);
  if (change.State & 0x800009)
    layers.Plain(NextBackGroundBuffer, change.Level);
  else if (change.State & 0x30)
    layers.Masked(NextBackGroundBuffer, WorkBuffer, change.Level);

  if (Rec(kRecMaskChange).State & 0xC) layers.Masked(NextBackGroundBuffer, WorkBuffer, 255);
  // The queue must be blended before the band fade, which works on the finished frame and would
  // otherwise be covered.
  layers.Blend();
  if (Overlay(kOvlBandFade).State != 0) FadeBandIn(FrameBuffer);
}

// A character slot record's rows from its layer pair.
void DrawSlot(const TransitionRecord& r, uint8_t* image, uint8_t* mask, int sy, int level) {
  const BlitPlane m = ScreenPlane(mask);
  // The source row comes from the caller, not from r.Height, because just the 0x8000 states keep a
  // row there; the other callers pass 0.
  CopyRect(FramePlane(), r.X, r.Y, ScreenPlane(image), &m, r.Width, sy, r.SourceX, r.SourceY, level);
}

// Step 6 when neither character system draws: the slot records 3 and 4.
void DrawCharacterSlots() {
  TransitionRecord& a = Rec(kRecCharacterSlot0);
  TransitionRecord& b = Rec(kRecCharacterSlot1);
  if (a.State == 0 && b.State == 0) return;
  // Flag 0x8000 gives one slot the whole step: it is drawn at full level and the other slot, the
  // change layer and the animations are skipped. Slot 0 is asked first.
  if (a.State & 0x8000) {
    DrawSlot(a, LayerImage1, LayerMask1, a.Height, 255);
    return;
  }
  if (b.State & 0x8000) {
    DrawSlot(b, LayerImage2, LayerMask2, b.Height, 255);
    return;
  }
  if (a.State != 0) DrawSlot(a, LayerImage1, LayerMask1, 0, a.Level);
  if (b.State != 0) DrawSlot(b, LayerImage2, LayerMask2, 0, b.Level);
  const TransitionRecord& change = Rec(kRecCharacterChange);
  if (change.State != 0) DrawSlot(change, NextBackGroundBuffer, WorkBuffer, 0, change.Level);
  if (b.State & 0x6000) StepCharaAnime(b, 1, LayerImage2, LayerMask2);
  if (a.State & 0x6000) StepCharaAnime(a, 0, LayerImage1, LayerMask1);
}

void DrawCharacters() {
  // A true result means that system has handled the characters, so the later ones must not draw
  // over it.
  if (DrawCharacterLayers(FrameBuffer)) return;
  if (DrawBaseFaceCharacters(FrameBuffer)) return;
  DrawCharacterSlots();
}

bool InChoiceMode() {
  // Read once, so both tests judge the same mode.
  const int32_t m = GameMode;
  return IsStoryChoiceMode(m) || IsReplayChoiceMode(m);
}

// Step 9: the window band, its buttons and parts.
void DrawMessageWindow() {
  const WindowLevels lv = ComputeWindowLevels();
  const BlitPlane frame = FramePlane();
  const PartRecord& window = WindowLayout[kLayoutWindow];
  if (window.Kind != 0) {
    const BlitPlane image{WindowImage, WindowImageWidth, WindowImageHeight};
    const BlitPlane mask{WindowMask, WindowImageWidth, WindowImageHeight};
    CopyRect(frame, window.X, int64_t(window.Y) + 1, image, &mask, window.SourceX, int64_t(window.SourceY) + 1,
             window.Width, window.Height, lv.piece);
  } else if (LayerImage0 && LayerMask0 && FrameBuffer) {
    // The lowest band rows of the sheet over the lowest rows of the frame.
    const int rows = std::clamp(int(ScreenMetrics.BandHeight), 0, int(ScreenHeight));
    const int level = std::clamp(lv.band, 0, 255);
    // The bottom rows come first in memory, so the band is a single run from byte 0: 150 rows of
    // an 800-wide frame are 360000 bytes.
    if (rows > 0 && level > 0) BlendSpanMasked(FrameBuffer, LayerImage0, LayerMask0, rows * ScreenWidth * 3, level);
  }
  LayoutButton(kLayoutSubWindow, 0, 0, lv.piece);
  const PartRecord& side = WindowLayout[kLayoutSideMenu];
  if (side.Extra1 != 0 && side.Extra2 != 0) LayoutPiece(side, 0, 0, lv.piece);
  LayoutButton(kLayoutSideParts, 0, 0, lv.piece);
  const PartRecord& lock = WindowLayout[kLayoutSideLock];
  // The picture for a nonzero Extra2 lies one button width to the right on the sheet.
  LayoutButton(kLayoutSideLock, lock.Extra2 != 0 ? lock.Width : 0, 0, lv.piece);

  const bool custom = Overlay(kOvlCustomWindow).State != 0;
  if (Rec(kRecButtonBar).State != 0 || custom) {
    const MessageRecord& viewed = MessageHistory[ViewedMessageIndex()];
    int voice_down = 0;
    // A message with a voice uses the picture below the plain one, a button height down for a
    // custom window and 26 rows otherwise.
    if (viewed.VoiceNumber != 0) voice_down = custom ? WindowLayout[kLayoutVoice].Height : 26;
    LayoutButton(kLayoutVoice, 0, voice_down, lv.piece);
    const bool erase_down = !custom && (ClickWaitCount != 0 || InChoiceMode());
    LayoutButton(kLayoutErase, 0, erase_down ? 26 : 0, lv.piece);
    if (Rec(kRecButtonBar).Id != 0) {
      for (int k : {kLayoutQuickSave, kLayoutQuickLoad, kLayoutSave, kLayoutLoad}) LayoutButton(k, 0, 0, lv.piece);
    }
    LayoutButton(kLayoutAuto, AutoFlag && !custom ? 68 : 0, 0, lv.piece);
    LayoutButton(kLayoutSkip, SkipFlag && !custom ? 68 : 0, 0, lv.piece);
    for (int k : {kLayoutOption, kLayoutLog, kLayoutExit}) LayoutButton(k, 0, 0, lv.piece);
    const TransitionRecord& extra = Rec(kRecChartButton);
    // Destination row 575 and source row 173 are fixed here; the record's own Y and Height are not
    // used.
    if (extra.State != 0) SheetRect(extra.X, 575, extra.Width, 173, extra.SourceX, extra.SourceY, lv.piece);
    for (int k = kLayoutExtraParts; k < kLayoutExtraParts + 8; ++k) LayoutButton(k, 0, 0, lv.piece);
    const TransitionRecord& highlight = Rec(kRecButtonHighlight);
    if (highlight.State != 0)
      SheetRect(highlight.X, int64_t(highlight.Y) + 1, highlight.Width, int64_t(highlight.Height) + 1,
                highlight.SourceX, highlight.SourceY, lv.piece);
    TransitionRecord& shown = Rec(kRecQuickSaveNotice);
    if (shown.State != 0) {
      const TransitionRecord& q = Rec(kRecQuickSaveMessage);
      // The notice fades by 4 per composed frame, so its duration depends on the frame rate.
      // Levels above 128 draw at 255, then 128 draws at 158, and the last, 4, at 34, after which
      // the level is 0 and State is cleared.
      SheetRect(q.X, q.Y, q.Width, q.Height, 128, 23, shown.Level > 128 ? 255 : std::max(shown.Level, 0) + 30);
      shown.Level = int32_t(std::max<int64_t>(int64_t(shown.Level) - 4, INT32_MIN));
      if (shown.Level < 1) shown.State = 0;
    }
  }
  // Bit 0x10000000 together with 0x2000000 makes the part belong to the window, so it disappears
  // with it. With 0x2000000 alone ComposeSceneFrame draws it after the window, shown or not.
  if ((Rec(kRecObjectPart).State & 0x12000000) == 0x12000000) DrawOverlayPart();
  DrawFreePart();
}

// Step 11: the name plate.
void DrawNamePlate() {
  const WindowLevels lv = ComputeWindowLevels();
  TransitionRecord& name = Rec(kRecNamePlate);
  const bool history = GameMode == kModeHistory;
  const MessageRecord& viewed = MessageHistory[ViewedMessageIndex()];
  if (NameWindowSettings.Enabled) {
    DrawNameWindow(FrameBuffer, lv.band);
    return;
  }
  if (NameTemplateLoaded) {
    int32_t k = viewed.NameIndex;
    if (k == 0) {
      // A viewed message without a name falls back to the name in history entry 0, but not during
      // a click wait or in modes past kModeReplay, kModeWait excepted.
      k = MessageHistory[0].NameIndex;
      if ((ClickWaitCount != 0 || GameMode > kModeReplay) && GameMode != kModeWait) return;
    }
    if (history ? viewed.NameIndex == 0 : name.Id == 0) return;
    const PartRecord& place = MenuAnimeTable[0];
    int y = name.Y;
    int width = 256;
    // The place and width used are written back into the record; entry 0 of MenuAnimeTable
    // overrides the default position and the width of 256.
    name.X = 0;
    if (place.Kind != 0) {
      name.X = place.X;
      y = place.Y;
      width = place.Width;
    }
    name.SourceX = width;
    const int64_t rows = int64_t(name.SourceY) - 1;
    const BlitPlane image{NameTemplateImage, 800, 600};
    const BlitPlane mask{NameTemplateMask, 800, 600};
    CopyRect(FramePlane(), name.X, y, image, &mask, 0, 0, width, rows, lv.band);
    if (k >= 1 && k <= 3 * 600 / 32) {
      // Names stand in three columns of 256, in rows of 32 below the plate's ground at row 0. Name
      // 5 is at x = (4 % 3) * 256 = 256 and y = (4 / 3 + 1) * 32 = 64.
      name.Width = ((k - 1) % 3) * 256;
      name.Height = ((k - 1) / 3 + 1) * 32;
      CopyRect(FramePlane(), name.X, y, image, &mask, name.Width, name.Height, 256, rows, name.Level);
    }
    return;
  }
  if (history ? viewed.NameIndex == 0 : name.Id == 0) return;
  RecordRect(name, Rec(kRecWindow).State == 1 ? 255 : Rec(kRecWindow).Level);
}

// The animation slots that play frames of the parts sheet.
void DrawAnimeSlots() {
  for (const AnimeObjectRecord& slot : AnimeObject) {
    const int32_t m = slot.Mode;
    if (m != 1 && m != 2 && m != 4 && m != 8) continue;
    // Current is clamped, so a stray frame number shows the first or last frame instead of reading
    // outside Frames.
    const AnimeFrame& f = slot.Frames[std::clamp(slot.Current, 0, kAnimeFrameCount - 1)];
    SheetRect(f.X, f.Y, f.SourceX, f.SourceY, f.Width, f.Height, 255);
  }
}

// Steps 19 to 21.
void DrawScreenFades() {
  const TransitionRecord& fade = Rec(kRecScreenFade);
  if (fade.State != 0) {
    // A blinds fade shows the picture through the strips revealed so far.
    if (fade.Id != 0 || (fade.State & 0x10))
      BlendWholeMasked(NextBackGroundBuffer, WorkBuffer, fade.Level);
    else
      BlendWhole(NextBackGroundBuffer, fade.Level);
  } else if (Rec(kRecQuickSaveMessage).State & 0x40000000) {
    // The picture stays over the scene at the fade record's level although the fade itself is no
    // longer active.
    BlendWhole(NextBackGroundBuffer, fade.Level);
  }
  const TransitionRecord& telop = Rec(kRecTelop);
  if (telop.State != 0) {
    BlendWholeMasked(NextBackGroundBuffer, WorkBuffer, telop.Level);
    // The text comes after the telop's ground, which would otherwise cover it.
    DrawTelopText();
  }
  if (Overlay(kOvlPatternFade).State & 0xE0E) BlendWholeMasked(NextBackGroundBuffer, WorkBuffer, 255);
}

}  // namespace

BlitPlane FramePlane() { return {FrameBuffer, ScreenWidth, ScreenHeight}; }
BlitPlane ScreenPlane(uint8_t* pixels) { return {pixels, ScreenWidth, ScreenHeight}; }

WindowLevels ComputeWindowLevels() {
  TransitionRecord& window = Rec(kRecWindow);
  const int a = GetWindowColorA();
  if (window.State == 1) {
    window.Level = a;
    return {a, 255};
  }
  // The old level must be read before it is overwritten. With Level 200 and a window colour value
  // of 128 this returns piece 200 and band 128 and stores 128. A second call in the same frame
  // then gives piece 128, so DrawNamePlate relies on band, which stays the same.
  const int piece = window.Level;
  const int band = std::min(window.Level, a);
  window.Level = band;
  return {band, piece};
}

int ViewedMessageIndex() { return std::clamp(int(HistoryCursor), 0, kMessageHistorySize - 1); }

void ComposeSceneFrame() {
  if (!FrameBuffer) return;
  // A frame composed on the logic side replaces the one the render thread keeps.
  if (!IsRenderThread()) NoteSceneChange();
  // One reading serves the mode tests in this function, so the window, name plate and text agree
  // on whether they are hidden.
  const int32_t mode = AtomicLoad(GameMode);
  DrawBackgroundLayers();
  DrawCharacters();
  if (Rec(kRecObjectPart).State & 0x1000000) DrawOverlayPart();
  if (NegaState != 0) {
    if (NegaRulePicture != 0)
      BlendWholeMasked(NextBackGroundBuffer, WorkBuffer, 255);
    else
      BlendWhole(NextBackGroundBuffer, NegaLevel);
  }
  const bool window_shown = mode != kModeWindowHidden;
  if (Rec(kRecWindow).State != 0 && window_shown) DrawMessageWindow();
  if ((Rec(kRecObjectPart).State & 0x12000000) == 0x2000000) DrawOverlayPart();
  if (Rec(kRecNamePlate).State != 0 && window_shown) DrawNamePlate();
  DrawModeLayers();
  // A telop suppresses the message text, which would otherwise be drawn beneath it.
  if (Rec(kRecText).State != 0 && window_shown && Rec(kRecTelop).State == 0) DrawMessageText();
  if (Rec(kRecHoverHighlight).State != 0) {
    if (IsStoryMode(mode) || mode == kModeButtons)
      DrawPageWaitIcon();
    else if (mode == kModeMenu || mode == kModeMenuAlt || (mode >= kModeFlagMenu && mode <= kModeMenuChosen))
      DrawMenuHoverLayers();
  }
  if (mode == kModeHistory) DrawHistoryIcon();
  DrawTimedChoiceMarker();
  if (Rec(kRecObjectPart).State & 0x4000000) DrawOverlayPart();
  if (Rec(kRecObjectAnime).State != 0) DrawTitleAnimations();
  DrawAnimeSlots();
  if (IsChangeMenuShown()) DrawChangeMenu(FrameBuffer);
  DrawScreenFades();
  // Last, so the effects act on the complete picture, fades included.
  ApplyScreenEffects();
}

bool ComposeBackgroundLayers() {
  if (!FrameBuffer) return true;
  DrawBackgroundLayers();
  // Unlike DrawCharacters, there is no fallback: if this system draws nothing, the picture has no
  // characters.
  DrawCharacterLayers(FrameBuffer);
  return true;
}

bool ComposeSceneIntoBackground() {
  ComposeSceneFrame();
  // Copied after the effects have run, so a later frame that draws BackGroundBuffer as its
  // background shows this whole scene, window and text included.
  if (FrameBuffer && BackGroundBuffer) std::memcpy(BackGroundBuffer, FrameBuffer, size_t(FrameBytes()));
  return true;
}
