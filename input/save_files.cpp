// The save files: writers, readers with the restore, the thumbnail and the slot labels.
#include "input/save_files.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/compositor.h"
#include "core/image_archive.h"
#include "core/post_effects.h"
#include "core/scene_lock.h"
#include "input/pointer_input.h"
#include "input/save_stream.h"
#include "media/jpeg_movie.h"
#include "media/memory_movie.h"
#include "media/sound_dispatcher.h"
#include "platform/failure_log.h"
#include "platform/files.h"
#include "platform/local_date.h"
#include "scene/characters.h"
#include "scene/choice_window.h"
#include "scene/message_text.h"
#include "scene/name_plate.h"
#include "scene/window_layout.h"
#include "screens/change_menu.h"
#include "screens/chart.h"
#include "screens/screen_definition.h"
#include "screens/system_menu.h"
#include "screens/window_color.h"
#include "script/message_commands.h"
#include "script/script_store.h"
#include "state/game_state.h"
#include "state/message.h"
#include "state/scene_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "platform/clock.h"

namespace {
bool ValidSlot(int slot) { return slot >= 0 && slot < kSaveSlotCount; }

// A null thumbnail gives the quick-save form, a non-null one the slot form. ReadImage has to be
// told which of the two it reads, because their file sizes differ.
bool WriteImage(const std::string& path, const SaveImage& image, const uint8_t* thumbnail) {
  const std::vector<uint8_t> bytes = EncodeSaveImage(image, thumbnail);
  if (!WriteFileAtomic(path, bytes.data(), bytes.size())) {
    ReportFailure(path, "the save could not be written");
    return false;
  }
  return true;
}

// Here n is an index into the directory of AdvScriptSet. The test keeps a script number from a
// file from reaching JumpToScript when the loaded story has no such entry.
bool ScriptInDirectory(int32_t n) { return n >= 0 && n < AdvScriptSet.EntryCount; }

// Reads, decodes and checks a file; false with a line on stderr.
bool ReadImage(const std::string& path, bool slot, SaveImage* image) {
  std::vector<uint8_t> bytes;
  // A missing or unreadable file returns false without a report, since an empty slot is an
  // ordinary case. The reports below are for files that were read but cannot be used.
  if (!FileExists(path) || !ReadWholeFile(path, &bytes)) return false;
  if (!DecodeSaveImage(bytes.data(), bytes.size(), slot, image)) {
    ReportFailure(path, "not a save file of " + std::to_string(slot ? kSlotFileSize : kQuickFileSize) + " bytes");
    return false;
  }
  // Only the first reason is kept, because each later test runs only while why is still empty. All
  // tests come before a restore, so a refused file leaves the running game as it was.
  std::string why = CheckSaveImage(image);
  if (why.empty() && !ScriptInDirectory(image->ScriptNumber)) why = "script " + std::to_string(image->ScriptNumber) + " is not in the story";
  // The kept script matters only in the temporary movie mode, the one mode in which
  // RestoreSaveImage jumps to it.
  if (why.empty() && image->Mode == kModeTempMovie && !ScriptInDirectory(image->TempMovie.KeptScript))
    why = "movie script is not in the story";
  // A loop start of -1 is accepted as no loop start. Other values must be offsets inside the story
  // data, whatever the mode, since the movie record is restored in every mode.
  const int32_t loop = image->TempMovie.LoopStart;
  if (why.empty() && loop != -1 && (loop < 0 || size_t(loop) >= AdvScriptSet.Size)) why = "movie loop start out of the story";
  if (!why.empty()) {
    ReportFailure(path, "refused: " + why);
    return false;
  }
  return true;
}

// The cursor back to the start of ScriptNumber and `n` statements on; the count follows.
void RewindTo(int32_t n) {
  // Callers subtract fixed distances from StatementCount, so a save near the start of a script can
  // ask for a negative count. A count of 2 with a distance of 4 gives -2, which becomes 0, the
  // first statement.
  n = std::max(n, 0);
  JumpToScript(ScriptNumber);
  SkipStatements(n);
  StatementCount = n;
}

// The quick-save buttons at their slot-load place.
void EnableQuickButtons() {
  // The placing call comes first because the lines after it replace the position it may have set.
  PlaceQuickSaveMessage();
  TransitionRecord& q = Rec(kRecQuickSaveMessage);
  q.X = ScreenWidth == 800 ? 670 : 893;
  q.Y = ScreenWidth == 800 ? 479 : 640;
}

// Step 11: the bar by its layout type.
void RebuildButtonBar(bool quick) {
  // The icon is cleared even when the bar is hidden, so none is left over from the game before the
  // load. Types 4 and 8 place it again below.
  WindowIconRecord = TransitionRecord{};
  TransitionRecord& bar = Rec(kRecButtonBar);
  if (bar.State == 0) return;
  const int32_t type = bar.Id;
  // On a slot load these types get their quick-save buttons but keep the bar record's position as
  // it stands; a quick load goes through the switch instead. Types 2, 4 and 8 take the switch in
  // both cases.
  if (!quick && (type == 1 || type == 10 || type == 20)) {
    EnableQuickButtons();
    if (type == 20) PlaceExtraPart(Rec(kRecWindow).Width);
    return;
  }
  const int32_t dx = ScreenWidth == 800 ? 114 : 0;
  const int32_t y = ScreenWidth == 800 ? 455 : 353;
  // In these records Width and Height hold the cell in the source picture, and SourceX and SourceY
  // the size, as the name plate and the custom window do in RestoreSaveImage. Type 1 at width 800
  // is therefore drawn at x = 552 + 114 = 666, y = 455, 80 by 24, from cell (28, 183).
  auto place = [&](int32_t x, int32_t sx, int32_t w) {
    bar.X = x + dx;
    bar.Y = y;
    bar.Width = sx;
    bar.Height = 183;
    bar.SourceX = w;
    bar.SourceY = 24;
    bar.State = 1;
  };
  switch (type) {
    case 1:
      place(552, 28, 80);
      Rec(kRecButtonHighlight) = TransitionRecord{};
      break;
    case 2:
      place(524, 0, 112);
      Rec(kRecButtonHighlight) = TransitionRecord{};
      break;
    case 4:
      place(552, 28, 80);
      // The icon stands 28 to the left of the bar: 524 beside 552 here, and 496 beside 524 for
      // type 8.
      PlaceWindowIcon(524 + dx, y);
      break;
    case 8:
      place(524, 0, 112);
      PlaceWindowIcon(496 + dx, y);
      break;
    case 10:
      EnableQuickButtons();
      break;
    case 20:
      EnableQuickButtons();
      PlaceExtraPart(Rec(kRecWindow).Width);
      break;
    default:
      break;
  }
}

// Character slots 0 and 1 use layers 1 and 2, since layer 0 holds the background change picture.
// The result can be null while the buffers do not exist, so callers test it first.
uint8_t* SlotLayer(int slot, bool color) {
  if (slot == 0) return color ? LayerImage1 : LayerMask1;
  return color ? LayerImage2 : LayerMask2;
}

// The change menu shown as its flag says, and its variant pictures on screen: the
// background when a variant background was shown, else the characters.
void RestoreChangeMenu() {
  for (int layer = 0; layer < 3; ++layer) ForgetCharacterRequest(layer);
  ShowChangeMenu(GetChangeMenuShownFlag() != 0 ? 1 : 0);
  if (GetChangeMenuVariantFlag() != 0) {
    // A negative result means there is no variant to load, and the background loaded by step 10
    // stays. The characters are left alone in either case.
    const int v = SelectBackgroundVariant(Rec(kRecBackground).Id);
    if (v >= 0 && BackGroundBuffer) {
      LoadRgbImage(BackGroundBuffer, 0, v);
      BackgroundPictureShown = v;
    }
    return;
  }
  for (int layer = 0; layer < 3; ++layer) {
    TransitionRecord& body = Rec(kRecCharacterLayer0 + layer);
    if (body.Id == 0) continue;
    // The variant is drawn with its own id and face 0, but the records must go on naming the base
    // body and face. Otherwise a later save or variant choice would start from the variant. Both
    // ids are therefore read before the load and written back after it.
    const int32_t id = body.Id, face = Rec(kRecCharacterFace0 + layer).Id;
    LoadCharacterLayer(SelectCharacterVariant(id, layer), 0, layer);
    body.Id = id;
    Rec(kRecCharacterFace0 + layer).Id = face;
  }
}
}  // namespace

std::string SlotFileName(int slot) {
  // The empty name is the sign for a bad slot that ReadSaveSlotDate and LoadSlotThumbnail test
  // for. A valid slot gets at least two digits, so slot 7 becomes data\save07.odn.
  if (!ValidSlot(slot)) return "";
  char name[32];
  std::snprintf(name, sizeof name, "data\\save%.2d.odn", slot);
  return name;
}

namespace {
// The sum of `rows` source rows from `first` on, `bytes` bytes of each (a multiple of 16),
// into `acc`.
template <int rows>
void SumRows(const uint8_t* first, size_t stride, int bytes, uint16_t* acc) {
  // Bytes are widened to 16 bits before adding. Four rows give at most 4 * 255 = 1020, so a lane
  // cannot overflow. The stores are aligned ones, so acc must lie on a 16-byte boundary.
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < bytes; i += 16) {
    const uint8_t* p = first + i;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    for (int r = 1; r < rows; ++r) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(r) * stride));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(acc + i), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(acc + i + 8), hi);
  }
}

// The same with AVX2, 16 bytes widened a step.
template <int rows>
__attribute__((target("avx2"))) void SumRowsAvx2(const uint8_t* first, size_t stride, int bytes, uint16_t* acc) {
  // The widened 16 bytes fill one 256-bit register in their original order, so no unpacking in
  // halves is needed. The aligned store raises the demand on acc to a 32-byte boundary.
  for (int i = 0; i < bytes; i += 16) {
    const uint8_t* p = first + i;
    __m256i sum = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    for (int r = 1; r < rows; ++r)
      sum = _mm256_add_epi16(
          sum, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(r) * stride))));
    _mm256_store_si256(reinterpret_cast<__m256i*>(acc + i), sum);
  }
}

// The processor is asked once, and the wide code runs only when this and g_avx2_allowed both hold.
// Both paths produce the same bytes, so switching between them changes speed but not the
// thumbnail.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();  // this runs among the static initialisers
  return __builtin_cpu_supports("avx2") != 0;
}();
bool g_avx2_allowed = true;

template <int rows>
void SumBlockRows(const uint8_t* first, size_t stride, int bytes, uint16_t* acc) {
  if (kHasAvx2 && g_avx2_allowed) SumRowsAvx2<rows>(first, stride, bytes, acc);
  else SumRows<rows>(first, stride, bytes, acc);
}

// h[i] := the sum of acc[i + 3 j] for j < taps, divided by 9 (three taps, sums up to
// 2295: the high half of the product with 7282 is exact there) or by 16 (four taps), as
// bytes; `bytes` a multiple of 16, acc readable 3 taps past it.
template <int taps>
void SumAlongRow(const uint16_t* acc, int bytes, uint8_t* h) {
  // 7282 is 65536 / 9 rounded up, so the high half of the product is the quotient rounded down.
  // The largest sum, 2295, gives 16712190, whose high half is 255; 2294 gives 254.
  const __m128i ninth = _mm_set1_epi16(7282);
  for (int i = 0; i < bytes; i += 16) {
    __m128i v[2];
    for (int half = 0; half < 2; ++half) {
      // Neighbouring pixels are three entries apart, so a, a + 3 and a + 6 hold the same colour
      // channel of three pixels in a row. These addresses are not aligned, hence the unaligned
      // loads.
      const uint16_t* a = acc + i + 8 * half;
      __m128i sum = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3)));
      sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 6)));
      if constexpr (taps == 4) {
        sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 9)));
        v[half] = _mm_srli_epi16(sum, 4);
      } else {
        v[half] = _mm_mulhi_epu16(sum, ninth);
      }
    }
    // Each quotient is at most 255, so the saturating pack only narrows the values and does not
    // clip them.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + i), _mm_packus_epi16(v[0], v[1]));
  }
}
// The same with AVX2, 32 bytes a step (bytes a multiple of 32).
template <int taps>
__attribute__((target("avx2"))) void SumAlongRowAvx2(const uint16_t* acc, int bytes, uint8_t* h) {
  const __m256i ninth = _mm256_set1_epi16(7282);
  // The three row lengths that WriteThumbnail passes, 1920, 2304 and 3072 bytes, are all multiples
  // of 32, so no remainder loop is needed.
  for (int i = 0; i < bytes; i += 32) {
    __m256i v[2];
    for (int half = 0; half < 2; ++half) {
      const uint16_t* a = acc + i + 16 * half;
      __m256i sum = _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 3)));
      sum = _mm256_add_epi16(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 6)));
      if constexpr (taps == 4) {
        sum = _mm256_add_epi16(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 9)));
        v[half] = _mm256_srli_epi16(sum, 4);
      } else {
        v[half] = _mm256_mulhi_epu16(sum, ninth);
      }
    }
    // The pack works per 128-bit half: the quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v[0], v[1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + i), packed);
  }
}

template <int taps>
void SumAlong(const uint16_t* acc, int bytes, uint8_t* h) {
  if (kHasAvx2 && g_avx2_allowed) SumAlongRowAvx2<taps>(acc, bytes, h);
  else SumAlongRow<taps>(acc, bytes, h);
}
}  // namespace

void SetThumbnailAvx2Allowed(bool allowed) { g_avx2_allowed = allowed; }

void WriteThumbnail(const uint8_t* dib, uint8_t* out) {
  // The stored rows must follow each other without padding, 3 bytes a pixel. The averages are made
  // for every byte of a row, and only those at block starts are used, which keeps the vector loops
  // free of gathering.
  const int w = ScreenWidth;
  const size_t stride = size_t(w) * 3;
  // Per thumbnail row: the block's rows summed column by column, then the block's pixels
  // along the row for every byte, then the bytes where blocks start picked out.
  alignas(32) uint16_t acc[1024 * 3 + 32] = {};  // the tail stays 0
  alignas(32) uint8_t h[1024 * 3 + 32];
  constexpr int kRowBytes = kThumbnailWidth * 3;
  // Four bytes a pixel, the fourth overwritten by the next one; the last pixel three.
  auto pick = [&](uint8_t* o, auto first_byte) {
    for (int c = 0; c < kThumbnailWidth - 1; ++c) std::memcpy(o + c * 3, h + first_byte(c), 4);
    std::memcpy(o + (kThumbnailWidth - 1) * 3, h + first_byte(kThumbnailWidth - 1), 3);
  };
  if (w == 640 && ScreenHeight >= 480) {
    // 5 x 5 blocks: sub-pixel s of a block takes the 3 rows or columns from 2 s on.
    for (int r = 0; r < kThumbnailHeight; ++r) {
      // Two thumbnail rows come from each five source rows: rows 0 to 2 for the first and 2 to 4
      // for the second, so the middle row counts in both. The columns work the same way: thumbnail
      // column 3 starts at 5 * 1 + 2 = 7 and covers columns 7 to 9.
      SumBlockRows<3>(dib + size_t(5 * (r / 2) + 2 * (r % 2)) * stride, stride, 640 * 3, acc);
      SumAlong<3>(acc, 640 * 3, h);
      pick(out + size_t(r) * kRowBytes, [](int c) { return (5 * (c / 2) + 2 * (c % 2)) * 3; });
    }
    return;
  }
  if (w == 800 && ScreenHeight >= 576) {
    // The centred 768 columns and the first 576 stored rows, 3 x 3 a pixel.
    for (int r = 0; r < kThumbnailHeight; ++r) {
      // The offset of 16 pixels is half of the 800 - 768 columns left out, so the same width is
      // cut on both sides.
      SumBlockRows<3>(dib + size_t(3 * r) * stride + 16 * 3, stride, 768 * 3, acc);
      SumAlong<3>(acc, 768 * 3, h);
      pick(out + size_t(r) * kRowBytes, [](int c) { return c * 9; });
    }
    return;
  }
  if (w == 1024 && ScreenHeight >= 768) {
    for (int r = 0; r < kThumbnailHeight; ++r) {
      SumBlockRows<4>(dib + size_t(4 * r) * stride, stride, 1024 * 3, acc);
      SumAlong<4>(acc, 1024 * 3, h);
      pick(out + size_t(r) * kRowBytes, [](int c) { return c * 12; });
    }
    return;
  }
  // A screen size that none of the cases covers gives an all-zero thumbnail, so the caller always
  // has defined bytes to write.
  std::memset(out, 0, kThumbnailBytes);
}

void WriteSaveStamp(SaveImage* image, uint8_t* thumbnail) {
  // The date is set before the buffer test, so a save made without a frame still carries its time,
  // with a zeroed thumbnail.
  image->Date = GetLocalDate();
  SceneLockGuard lock;
  if (!FrameBuffer || !DibBits) {
    std::memset(thumbnail, 0, kThumbnailBytes);
    return;
  }
  // The frame is drawn afresh for the current mode, so the thumbnail does not depend on what was
  // last presented. The lock is held until the thumbnail is finished, because FrameBuffer and
  // DibBits are shared with the rest of the drawing.
  switch (GameMode) {
    case kModeChart: DrawChart(); break;
    case kModeCustomSelect: DrawChoiceWindow(); break;
    case kModeSystemMenu: DrawSystemMenu(); break;
    default: ComposeSceneFrame(); break;
  }
  std::memcpy(DibBits, FrameBuffer, size_t(ScreenWidth) * ScreenHeight * 3);
  WriteThumbnail(DibBits, thumbnail);
}

bool SaveGameToSlot(int slot) {
  if (!ValidSlot(slot)) {
    ReportFailure("save", "slot " + std::to_string(slot) + " is not a save slot");
    return false;
  }
  SaveImage image;
  std::vector<uint8_t> thumbnail(kThumbnailBytes);
  {
    // One lock covers the capture and the stamp, so the saved state and the thumbnail belong to
    // the same moment. WriteSaveStamp takes the lock again inside it, so the lock must allow
    // nesting on one thread. Encoding and writing the file happen after its release.
    SceneLockGuard lock;
    CaptureSaveImage(&image);
    WriteSaveStamp(&image, thumbnail.data());
  }
  if (!WriteImage(SlotFileName(slot), image, thumbnail.data())) return false;
  // The table that feeds the slot labels changes only after a successful write, so a failed save
  // keeps the old label.
  SlotTimeTable[slot] = image.Date;
  return true;
}

bool SaveGameToFile(const std::string& path) {
  SaveImage image;
  {
    SceneLockGuard lock;
    CaptureSaveImage(&image);
  }
  return WriteImage(path, image, nullptr);
}

bool QuickSave() {
  // The button and notice records change only once the file is written, so the player sees no
  // notice for a failed quick save.
  if (!SaveGameToFile(kQuickSaveFile)) return false;
  QuickSavePresent = 1;
  Rec(kRecQuickSaveMessage).Id = 1;
  Rec(kRecQuickSaveNotice).State = 1;
  Rec(kRecQuickSaveNotice).Level = 255;
  return true;
}

bool CheckSlotFile(int slot) {
  SaveImage image;
  return ValidSlot(slot) && ReadImage(SlotFileName(slot), true, &image);
}
bool ReadSlotTitle(int slot, char* title, size_t size) {
  if (size == 0) return false;
  // The title is made empty before anything can fail, so the caller has a terminated string even
  // on false. With size 0 there is no room for that, and nothing is written.
  title[0] = 0;
  SaveImage image;
  if (!ValidSlot(slot) || !ReadImage(SlotFileName(slot), true, &image)) return false;
  // The stored title may fill its field without a terminator, so the search for its end is
  // bounded. With size 8, a title of 10 bytes is cut to 7 and the zero.
  const size_t n = std::min(size - 1, strnlen(image.Title, sizeof image.Title));
  std::memcpy(title, image.Title, n);
  title[n] = 0;
  return true;
}
bool CheckQuickSaveFile() {
  SaveImage image;
  return ReadImage(kQuickSaveFile, false, &image);
}

bool LoadGameFromSlot(int slot) {
  if (!ValidSlot(slot)) return false;
  SaveImage image;
  // The file is read and checked into a local image before the lock is taken. Disk work does not
  // hold up the scene, and the restore starts only from a complete image.
  if (!ReadImage(SlotFileName(slot), true, &image)) return false;
  SceneLockGuard lock;
  RestoreSaveImage(image, false);
  return true;
}

bool LoadGameFromFile(const std::string& path) {
  SaveImage image;
  if (!ReadImage(path, false, &image)) return false;
  SceneLockGuard lock;
  RestoreSaveImage(image, true);
  return true;
}

void RestoreSaveImage(SaveImage& s, bool quick) {
  const uint32_t now = NowMs();
  // 1-2: mode, variables, position, title, pictures.
  PreviousGameMode = s.Mode == kModeWindowHidden ? kModeStory : s.Mode;
  // The later steps branch on this copy, in which a hidden window already counts as story mode.
  const int32_t mode = PreviousGameMode;
  // Any nonzero flag becomes 1, so a stored 7 is restored as 1.
  for (int i = 0; i < kFlagCount; ++i) FlagTable[i] = s.Flags[i] != 0 ? 1 : 0;
  std::memcpy(CountTable, s.Counts, sizeof CountTable);
  StatementCount = s.StatementCount;
  SaveReservedWord = s.Reserved;
  Rec(kRecBackground).Id = s.Background;
  Rec(kRecBackgroundChange).Id = s.PartsSheet;
  // 3: the window, the character slots and the button mode.
  Rec(kRecWindow) = s.Window;
  Rec(kRecCharacterSlot0) = s.Slot0;
  Rec(kRecCharacterSlot1) = s.Slot1;
  Rec(kRecButtonMode) = s.ButtonMode;
  // Bit 0x10 of the saved window state stands for the window option, which has a record of its own
  // while the game runs. The definition runs before step 4, so the saved tables overwrite whatever
  // it puts into them.
  if (Rec(kRecWindow).State & 0x10) {
    Rec(kRecWindow).State &= ~0x10;
    Rec(kRecWindowOption).State = 1;
    RunScreenDefinition(Rec(kRecWindow).Id, 0);
  } else {
    Rec(kRecWindowOption).State = 0;
  }
  // 4: the tables.
  std::memcpy(ButtonList, s.Buttons, sizeof ButtonList);
  std::memcpy(AnimeObject, s.Anime, sizeof AnimeObject);
  // Saved tick values belong to an earlier run of the clock. Objects in use start their interval
  // from now, so they neither jump ahead nor wait for an old time.
  for (AnimeObjectRecord& a : AnimeObject)
    if (a.Mode != 0) a.LastChange = int32_t(now);
  std::memcpy(MenuButtonTable, s.MenuButtons, sizeof MenuButtonTable);
  std::memcpy(ScreenObjectTable, s.ScreenObjects, sizeof ScreenObjectTable);
  // 5: the music.
  CurrentBgmNo = s.Bgm;
  if (CurrentBgmNo != 0) PlaySoundByCode(kSoundMusic, CurrentBgmNo);
  // 6: the name plate.
  TransitionRecord& plate = Rec(kRecNamePlate);
  const PlateGeometry g = NamePlateGeometry();
  plate.Id = s.NamePlate;
  MessageHistory[0].NameIndex = s.NamePlate;
  plate.X = g.x;
  plate.Y = g.y;
  plate.SourceX = g.w;
  plate.SourceY = g.h;
  if (NameWindowSettings.Enabled) SetNameImage(plate.Id, 0, 0);
  // 7-8: the animation picture, the message index, the voice and the bar.
  Rec(kRecAnimeSlots).Id = s.AnimeSlotsId;
  MessageIndex = s.MessageIndex;
  MessageHistory[0].VoiceNumber = s.Voice;
  // This is decided from the saved voice number, because VoiceFlag takes that number's place in
  // the history two lines below. Step 21 uses the result.
  const bool restore_voice = s.Voice != 0 && (IsStoryChoiceMode(mode) || mode == kModeSingleChoice || mode == kModeCustomSelect);
  const int32_t j = s.VoiceFlag;
  MessageHistory[0].VoiceNumber = j;
  // The word packs the layout type above one bit for shown: 41 is type 20, shown, and 40 the same
  // type hidden.
  Rec(kRecButtonBar).Id = s.Bar >> 1;
  Rec(kRecButtonBar).State = s.Bar & 1;
  // 9: the tail of the stream.
  std::memset(SaveTitle, 0, sizeof SaveTitle);
  std::memcpy(SaveTitle, s.Title, sizeof SaveTitle);
  // The last byte is forced to zero so that a title filling the whole field still ends.
  SaveTitle[sizeof SaveTitle - 1] = 0;
  ScriptNumber = s.ScriptNumber;
  TempMovieRecord = s.TempMovie;
  // Zero means no time is set and must stay zero; any other value is moved to the present clock.
  if (TempMovieRecord.ReturnFrame != 0) TempMovieRecord.ReturnFrame = int32_t(now);
  MovieBackgroundRecord = s.MovieBackground;
  for (int t = 0; t < kCharaAnimeTracks; ++t) {
    CharaAnimeTrack[t].TickCount = s.AnimeHeads[t][0];
    CharaAnimeTrack[t].FrameCount = s.AnimeHeads[t][1];
    CharaAnimeTrack[t].TicksPerFrame = s.AnimeHeads[t][2];
    CharaAnimeTrack[t].Spare = s.AnimeHeads[t][3];
  }
  RandomSeList = s.RandomSe;
  Rec(kRecObjectPart) = s.ObjectPart;
  Overlay(kOvlCustomWindow) = s.CustomWindow;
  Rec(kRecText) = s.Text;
  // The text record and the first menu animation are copied here because the font position, step
  // 13 and the window definition can change them. Step 18 puts both copies back when a custom
  // window is shown, which also undoes the text State of 0.
  const TransitionRecord text_copy = s.Text;
  TransitionRecord& free_parts = Overlay(kOvlFreeParts);
  free_parts = s.FreeParts;
  MenuAnimeTable[0] = s.MenuAnime0;
  const PartRecord anime_copy = s.MenuAnime0;
  // The object part's and the free space's pictures, made and loaded again as they showed.
  RestorePartPictures();
  for (int i = 0; i < 6; ++i) Rec(kRecCharacterLayer0 + i) = s.Layers[i];
  for (int k = 0; k < 3; ++k) {
    BlinkCounters[k].FrameCount = s.BlinkFrames[k];
    BlinkCounters[k].ImageCount = s.BlinkImages[k];
    BlinkCounters[k].DelayCount = s.BlinkDelays[k];
    BlinkCounters[k].BlinkState = s.BlinkStates[k];
    BlinkReserved[k] = s.BlinkReservedWords[k];
    BlinkCounters[k].Phase = s.BlinkPhases[k];
  }
  std::memcpy(BlinkDelayTable, s.BlinkDelays64, sizeof BlinkDelayTable);
  ScriptFontPosition.Set = uint8_t(s.FontPosition[0]);
  ScriptFontPosition.X = s.FontPosition[1];
  ScriptFontPosition.Y = s.FontPosition[2];
  if (ScriptFontPosition.Set) {
    Rec(kRecText).X = ScriptFontPosition.X;
    Rec(kRecText).Y = ScriptFontPosition.Y;
  }
  BackgroundSoundSlots = s.BackgroundSounds;
  // 10: the pictures.
  const int32_t background = Rec(kRecBackground).Id;
  if (TempMovieRecord.Active && background < 0) {
    if (BackGroundBuffer) std::memset(BackGroundBuffer, 0, 4);
  } else if (BackGroundBuffer && background >= 0) {
    LoadRgbImage(BackGroundBuffer, 0, background);
    BackgroundPictureShown = background;
  }
  // Records are restored before this step because the picture loads take their ids from them.
  if (LayerImage0 && LayerMask0) LoadRgbaImage(Rec(kRecBackgroundChange).Id, LayerImage0, LayerMask0, ScreenWidth, ScreenHeight);
  for (int k = 0; k < 2; ++k) {
    TransitionRecord& r = Rec(kRecCharacterSlot0 + k);
    if (r.Id == 0 || !SlotLayer(k, true)) continue;
    // A slot with either 0x6000 bit is animated, so its picture comes from an animation step
    // instead of a still image. Step 16 tests the same bits to set the animation up again.
    if (r.State & 0x6000) StepCharaAnime(r, k, SlotLayer(k, true), SlotLayer(k, false));
    else LoadRgbaImage(r.Id, SlotLayer(k, true), SlotLayer(k, false), ScreenWidth, ScreenHeight);
  }
  int32_t sx = 0, sy = 0;
  if (NameSheetCell(plate.Id, g, &sx, &sy)) {
    plate.Width = sx;
    plate.Height = sy;
  }
  // 11: the bar.
  RebuildButtonBar(quick);
  // 12: the script position, a few statements before the saved one.
  StatementCount -= 1;
  SelectScriptSet(1);
  JumpToScript(ScriptNumber);
  if (mode == kModeStory || mode == kModeButtons) {
    RewindTo(j != 0 ? StatementCount - j - 2 : StatementCount - 1);
    MessageHistory[0].VoiceNumber = 0;
  } else if (mode != kModeTempMovie) {
    RewindTo(StatementCount);
  } else {
    // The temporary movie gets only the clamp, since step 14 replaces both script and count with
    // the kept ones.
    StatementCount = std::max(StatementCount, 0);
  }
  // 13.
  ClickWaitCount = 0;
  Rec(kRecBackground).State = 1;
  Rec(kRecText).State = 0;
  Rec(kRecHoverHighlight).State = 0;
  NotifyModeChange(GetMainWindow(), 0);
  ScriptRuns = 0;
  // 14: what the mode re-runs.
  if (mode == kModeMenuLink) {
    RunScreenDefinition(Rec(kRecAnimeSlots).Id, 0);
    RunScreenDefinition(13, 0);
  } else if (mode == kModeTempMovie) {
    // The game goes on from the place kept before the movie, not from inside it. Active may be
    // cleared only here, because step 10 still needs it to choose the background.
    JumpToScript(TempMovieRecord.KeptScript);
    SkipStatements(TempMovieRecord.KeptCount);
    ScriptNumber = TempMovieRecord.KeptScript;
    StatementCount = TempMovieRecord.KeptCount;
    TempMovieRecord.Active = 0;
  } else if (mode == kModeChart) {
    LoadChartDefinition(Rec(kRecWindow).SourceX);
  }
  // 15: the movie background.
  const uint8_t kind = MovieBackgroundRecord.Kind;
  if ((kind == 1 || kind == 2) && BackGroundBuffer) {
    std::memset(BackGroundBuffer, 0, 4);
    OpenJpegMovie(MovieBackgroundRecord.Sequence, MovieBackgroundRecord.FileName);
    Rec(kRecBackground).Rate = 0;
    Rec(kRecBackground).State = 1;
    if (kind == 2) {
      ClipCycle.ClipCount = DecodePair(MovieBackgroundRecord.ClipCount);
      ClipCycle.ClipPasses = DecodePair(MovieBackgroundRecord.ClipPasses);
      ClipCycle.ClipCounter = 0;
      // This changes the record but not the local background, so step 17 still tests the id that
      // was saved.
      Rec(kRecBackground).Id = MovieBackgroundRecord.Sequence;
    }
  }
  // 16: animated characters.
  for (int k = 0; k < 2; ++k) {
    TransitionRecord& r = Rec(kRecCharacterSlot0 + k);
    if (r.State & 0x6000) {
      r.State += 0x8000;
      SetupCharaAnime(k, r.Id);
    } else if (r.State & 0x60000) {
      r.Rate = 0;
      // The steps back add up, because RewindTo stores the new count. From 39, one such slot leads
      // to 35 and a second to 31; a negative background then takes off 6 more, giving 25.
      RewindTo(StatementCount - 4);
      if (SlotLayer(k, true)) {
        std::memset(SlotLayer(k, true), 0, PictureBufferSize());
        std::memset(SlotLayer(k, false), 0, PictureBufferSize());
      }
    }
  }
  // 17: a movie background: further back.
  if (background < 0) RewindTo(StatementCount - 6);
  // 18: the message window's layout.
  TransitionRecord& custom = Overlay(kOvlCustomWindow);
  if (custom.State != 0 && mode != kModeCustomMenu) {
    custom.State = 1;
    LoadWindowDefinition(custom.Id);
    // In the custom window's record, Rate holds the number of the window picture.
    if (EnsureWindowImages()) LoadRgbaImage(custom.Rate, WindowImage, WindowMask, ScreenWidth, ScreenHeight);
    ApplyWindowColor();
    PartRecord& w = WindowLayout[kLayoutWindow];
    // The saved geometry overrides what the definition has just loaded, so it has to come second.
    // Size and cell change places because WindowLayout keeps them under their plain names, unlike
    // the record.
    w.X = custom.X;
    w.Y = custom.Y;
    w.Width = custom.SourceX;
    w.Height = custom.SourceY;
    w.SourceX = custom.Width;
    w.SourceY = custom.Height;
    Rec(kRecText) = text_copy;
    MenuAnimeTable[0] = anime_copy;
  } else if (ScreenWidth == 800) {
    SetWindowLayout800();
  } else {
    SetWindowLayout1024();
  }
  // 19: composite characters.
  for (int i = 0; i < 3; ++i) {
    const int32_t body = Rec(kRecCharacterLayer0 + i).Id;
    if (body != 0) LoadCharacterLayer(body, Rec(kRecCharacterFace0 + i).Id, i);
  }
  // 21: the message window's contents.
  const bool choice = IsStoryChoiceMode(mode) || mode == kModeCustomSelect;
  const bool ends_early = (mode == kModeChart || mode == kModeSystemMenu) && !(quick && ScreenWidth == 800);
  // Leaving here skips the message window, the change menu and the movie restart. A quick load at
  // width 800 does not leave, even in the chart or system menu mode.
  if (ends_early) return;
  if (choice) {
    // Step 4 has restored this table, but the choice modes drop it again before their message
    // window is rebuilt.
    std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
    RestoreMessageWindow();
    if (restore_voice) RestoreVoiceArgs();
    HistoryCursor = 1;
    if (ScreenWidth != 800 && IsStoryChoiceMode(mode)) Rec(kRecText).X = ScreenMetrics.TextOriginX;
  } else if (mode == kModeCustomMenu || mode >= kModeSingleChoice) {
    RestoreMessageWindow();
    if (restore_voice) RestoreVoiceArgs();
    HistoryCursor = 1;
  }
  // 22: the change menu shown as saved, with its variants.
  if (IsChangeMenuSetUp()) RestoreChangeMenu();
  // 23: the movie of the movie background.
  if (MovieBackgroundRecord.Sequence == 0x10000000) RestartSavedMovie();
}

void ReadSaveSlotDate(int slot) {
  const std::string path = SlotFileName(slot);
  // Only the exact size is checked, which keeps filling a list of slots cheap; the contents are
  // not decoded. On any failure the slot's entry in the table stays as it was.
  if (path.empty() || FileSize(path) != int64_t(kSlotFileSize)) return;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return;
  if (std::fseek(f, long(kSaveDateOffset), SEEK_SET) == 0) ReadSlotTime(f, slot);
  std::fclose(f);
}

bool LoadSlotThumbnail(int slot) {
  SceneLockGuard lock;
  if (!PartsImage) return false;
  const std::string path = SlotFileName(slot);
  std::FILE* f = path.empty() || FileSize(path) != int64_t(kSlotFileSize) ? nullptr : OpenFile(path, "rb");
  // The tests stop at the first failure, so the read happens only after a successful seek. A short
  // read may already have filled part of PartsImage, which is why the failure path clears the
  // whole thumbnail.
  bool ok = f && std::fseek(f, long(kThumbnailOffset), SEEK_SET) == 0 &&
            std::fread(PartsImage, 1, kThumbnailBytes, f) == kThumbnailBytes;
  if (f) std::fclose(f);
  if (!ok) {
    std::memset(PartsImage, 0, kThumbnailBytes);
    return false;
  }
  if (PartsMask) std::memset(PartsMask, 0xFF, 4);
  return true;
}

namespace {
// Full-width digit in Shift-JIS.
std::string Digit(int d) { return std::string{char(0x82), char(0x4F + d)}; }
const std::string kMonth = "\x8c\x8e";   // 月
const std::string kDay = "\x93\xfa";     // 日
const std::string kColon = "\x81\x46";   // ：
const std::string kDash = "\x81\x7c";    // －
}  // namespace

std::string SlotLabelText(int slot) {
  if (!ValidSlot(slot)) return "";
  const LocalDate& d = SlotTimeTable[slot];
  // An entry with month 0 counts as having no date and gets dashes. The day is checked only
  // against 31, whatever the month.
  const bool valid = d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= 31 && d.Hour <= 23 && d.Minute <= 59 &&
                     d.Second <= 59;
  if (!valid) return kDash + kDash + kMonth + kDash + kDash + kDay + "/r/s/s" + kDash + kDash + kColon + kDash + kDash + kColon + kDash + kDash;
  // A month or day below 10 has /s in place of its tens digit, while the time keeps its leading
  // zeros. The fifth of March at 09:07:30 becomes /s3月/s5日/r/s/s09：07：30 with full-width digits.
  std::string t = d.Month < 10 ? "/s" + Digit(d.Month) : Digit(1) + Digit(d.Month - 10);
  t += kMonth;
  t += d.Day >= 10 ? Digit(d.Day / 10) : std::string("/s");
  t += Digit(d.Day % 10) + kDay + "/r/s/s";
  t += Digit(d.Hour / 10) + Digit(d.Hour % 10) + kColon + Digit(d.Minute / 10) + Digit(d.Minute % 10) + kColon +
       Digit(d.Second / 10) + Digit(d.Second % 10);
  return t;
}

void BuildSlotLabel(int slot, uint8_t* colour, uint8_t* mask, size_t layer_bytes) {
  std::string text = SlotLabelText(slot);
  {
    SceneLockGuard lock;
    if (colour) {
      // The colour, then the filled part copied onto the rest in doubling steps.
      const size_t n = std::min(size_t(ScreenWidth) * 128 * 3, layer_bytes) / 3;
      if (n > 0) std::memcpy(colour, SaveMenuFontColor, 3);
      // Each step copies at most what is already filled, so source and target never overlap. For n
      // = 10 the filled part grows 1, 2, 4, 8, 10.
      for (size_t done = 1; done < n;) {
        const size_t step = std::min(done, n - done);
        std::memcpy(colour + done * 3, colour, step * 3);
        done += step;
      }
    }
    if (mask && !text.empty()) {
      // RenderMessage gets a writable copy padded with zeros to 512 bytes, so the text is
      // terminated. The dashed label takes 34 bytes, far below that.
      std::vector<char> buffer(text.begin(), text.end());
      buffer.resize(512, 0);
      // The row count is limited by the memory behind mask, so a small layer gets fewer rows and
      // is not written past its end.
      const int rows = int(std::min<size_t>(layer_bytes / (size_t(kGlyphLayerWidth) * 3), kGlyphLayerHeight));
      Rec(kRecText).SourceY = RenderMessage(buffer.data(), mask, true, 0, 3, rows);
    }
  }
  // The thumbnail goes to PartsImage, apart from the label's layers. Its result is not needed,
  // since a failed read leaves a zeroed picture there when the buffer exists.
  LoadSlotThumbnail(slot);
}
