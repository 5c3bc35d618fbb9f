// The command keywords in their table order, and the lookup of a statement name.
#include "script/command_table.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/failure_log.h"
#include "platform/text.h"
#include "script/commands.h"
#include "script/script_store.h"
#include "state/script_state.h"

namespace {
// Each row pairs the exact spelling a script uses with the function that runs it, and the row
// number is the command's index everywhere below: in the padded copies, in the slot table and in
// CommandAt. Row 0 is SetBackGround and row 249 is Game_END. Moving a row renumbers the commands
// after it. The lookup structures are rebuilt from this table at compile time, so they follow by
// themselves.
constexpr CommandEntry kCommands[] = {
    {"SetBackGround", Cmd_SetBackGround},
    {"EraseBackGround", Cmd_EraseBackGround},
    {"ChangeBackGround", Cmd_ChangeBackGround},
    {"EffectBackGround", Cmd_EffectBackGround},
    {"SetBGRandam", Cmd_SetBGRandam},
    {"EffectBGRandam", Cmd_EffectBGRandam},
    {"ScreenBackGround", Cmd_ScreenBackGround},
    {"ScreenMaskBackGround", Cmd_ScreenMaskBackGround},
    {"ScreenMaskBackGroundEx", Cmd_ScreenMaskBackGroundEx},
    {"ScreenBackGroundRnd", Cmd_ScreenBackGroundRnd},
    {"ScreenMaskBackGroundRnd", Cmd_ScreenMaskBackGroundRnd},
    {"RenderToBackGround", Cmd_RenderToBackGround},
    {"StopScreen", Cmd_StopScreen},
    {"EraseScreen", Cmd_EraseScreen},
    {"WaitScreen", Cmd_WaitScreen},
    {"RenderScreen", Cmd_RenderScreen},
    {"ScrollBackGround", Cmd_ScrollBackGround},
    {"FadeOUT", Cmd_FadeOUT},
    {"FadeIN", Cmd_FadeIN},
    {"EffectFadeOut", Cmd_EffectFadeOut},
    {"EffectFadeIn", Cmd_EffectFadeIn},
    {"SetCharactor", Cmd_SetCharactor},
    {"EraseCharactor", Cmd_EraseCharactor},
    {"EraseCharaAll", Cmd_EraseCharaAll},
    {"ChangeCharactor", Cmd_ChangeCharactor},
    {"SetCharactorLst", Cmd_SetCharactorLst},
    {"ChangeCharactorLst", Cmd_ChangeCharactorLst},
    {"SetCharaEx", Cmd_SetCharaEx},
    {"LoadBaseChar", Cmd_LoadBaseChar},
    {"LoadFaceChar", Cmd_LoadFaceChar},
    {"ShowCharaEx", Cmd_ShowCharaEx},
    {"ShowCharaAllEx", Cmd_ShowCharaAllEx},
    {"SetCharEffect", Cmd_SetCharEffect},
    {"EraseCharEffect", Cmd_EraseCharEffect},
    {"SetCharactorEx", Cmd_SetCharactorEx},
    {"SetCharaPartsEx", Cmd_SetCharaPartsEx},
    {"ChangeCharactorEx", Cmd_ChangeCharactorEx},
    {"ChangeCharaPartsEx", Cmd_ChangeCharaPartsEx},
    {"ShowCharactor", Cmd_ShowCharactor},
    {"ShowCharactorALL", Cmd_ShowCharactorALL},
    {"ShowCharactorChange", Cmd_ShowCharactorChange},
    {"ShowCharactorChangeALL", Cmd_ShowCharactorChangeALL},
    {"ShowCharactorParts", Cmd_ShowCharactorParts},
    {"EraseCharactorEx", Cmd_EraseCharactorEx},
    {"EraseCharaAllEx", Cmd_EraseCharaAllEx},
    {"SetBuffer", Cmd_SetBuffer},
    {"SetNameWindow", Cmd_SetNameWindow},
    {"EraseNameWindow", Cmd_EraseNameWindow},
    {"LoadNameTemplate", Cmd_LoadNameTemplate},
    {"SetWindow", Cmd_SetWindow},
    {"HideMessageWindow", Cmd_HideMessageWindow},
    {"ShowMessageWindow", Cmd_ShowMessageWindow},
    {"SetWindowParts", Cmd_SetWindowParts},
    {"SetWindowColor", Cmd_SetWindowColor},
    {"SetWindowOption", Cmd_SetWindowOption},
    {"SetWindowEx", Cmd_SetWindowEx},
    {"ChangeWindow", Cmd_ChangeWindow},
    {"EraseWindowOption", Cmd_EraseWindowOption},
    {"EraseWindow", Cmd_EraseWindow},
    {"EraseMessageWindow", Cmd_EraseMessageWindow},
    {"SetMessage", Cmd_SetMessage},
    {"AddMessage", Cmd_AddMessage},
    {"SetFontPosition", Cmd_SetFontPosition},
    {"SetNamePosition", Cmd_SetNamePosition},
    {"EraseMessage", Cmd_EraseMessage},
    {"SetSelect", Cmd_SetSelect},
    {"SetFreeParts", Cmd_SetFreeParts},
    {"EraseFreeParts", Cmd_EraseFreeParts},
    {"LogReset", Cmd_LogReset},
    {"SetSelect++", Cmd_SetSelectPlusPlus},
    {"SetSelectEx", Cmd_SetSelectEx},
    {"SetSelectExM", Cmd_SetSelectExM},
    {"SetSelectCst", Cmd_SetSelectCst},
    {"SetSelectSingle", Cmd_SetSelectSingle},
    {"SetSelectTM", Cmd_SetSelectTM},
    {"SetSelectEx+", Cmd_SetSelectExPlus},
    {"SetObjParts", Cmd_SetObjParts},
    {"SetObjPartsLst", Cmd_SetObjPartsLst},
    {"EraseObjParts", Cmd_EraseObjParts},
    {"MoveObjParts", Cmd_MoveObjParts},
    {"SetEffect", Cmd_SetEffect},
    {"SetEffectSync", Cmd_SetEffectSync},
    {"SetNegaEffect", Cmd_SetNegaEffect},
    {"SetWait", Cmd_SetWait},
    {"LoadAnimeFile", Cmd_LoadAnimeFile},
    {"LoadAnimeBuffer", Cmd_LoadAnimeBuffer},
    {"StartAnime", Cmd_StartAnime},
    {"StopAnime", Cmd_StopAnime},
    {"SetBGM", Cmd_SetBGM},
    {"StopBGM", Cmd_StopBGM},
    {"SetSE", Cmd_SetSE},
    {"StopSE", Cmd_StopSE},
    {"SetRandSE", Cmd_SetRandSE},
    {"LoadBGSE", Cmd_LoadBGSE},
    {"SetBGSE", Cmd_SetBGSE},
    {"StopBGSE", Cmd_StopBGSE},
    {"StopBGSEAll", Cmd_StopBGSEAll},
    {"LoadBGCV", Cmd_LoadBGCV},
    {"SetBGCV", Cmd_SetBGCV},
    {"StopBGCV", Cmd_StopBGCV},
    {"StopBGCVAll", Cmd_StopBGCVAll},
    {"DebugBGSound", Cmd_DebugBGSound},
    {"SetCV", Cmd_SetCV},
    {"SetCVEx", Cmd_SetCVEx},
    {"SetCVRandam", Cmd_SetCVRandam},
    {"StopCV", Cmd_StopCV},
    {"Anime_Setup", Cmd_Anime_Setup},
    {"Anime_Srart", Cmd_Anime_Srart},
    {"Anime_Wait", Cmd_Anime_Wait},
    {"GetModeFlag", Cmd_GetModeFlag},
    {"LoadJpegMovie", Cmd_LoadJpegMovie},
    {"CreateJpegData", Cmd_CreateJpegData},
    {"LoadJpegMovieEx", Cmd_LoadJpegMovieEx},
    {"EndTempMovie", Cmd_EndTempMovie},
    {"ReleaseJpegData", Cmd_ReleaseJpegData},
    {"LoadMovie", Cmd_LoadMovie},
    {"StartMovie", Cmd_StartMovie},
    {"LoadMovieEx", Cmd_LoadMovieEx},
    {"LoadMovieMPG", Cmd_LoadMovieMPG},
    {"LoadMovieWMV", Cmd_LoadMovieWMV},
    {"StartMovieEx", Cmd_StartMovieEx},
    {"StopMovie", Cmd_StopMovie},
    {"StopMovieEx", Cmd_StopMovieEx},
    {"AltRock", Cmd_AltRock},
    {"EndMovie", Cmd_EndMovie},
    {"SetBackGroundFromTempMovie", Cmd_SetBackGroundFromTempMovie},
    {"SetBackGroundFromTempMovieEx", Cmd_SetBackGroundFromTempMovieEx},
    {"MoveAllEx", Cmd_MoveAllEx},
    {"MoveAllB", Cmd_MoveAllB},
    {"WaitEndFrame", Cmd_WaitEndFrame},
    {"SetBackGroundRandMovie", Cmd_SetBackGroundRandMovie},
    {"CheckRandMovie", Cmd_CheckRandMovie},
    {"StopTempMovie", Cmd_StopTempMovie},
    {"ResumeTempMovie", Cmd_ResumeTempMovie},
    {"ReleaseTempMovie", Cmd_ReleaseTempMovie},
    {"InitializeLine", Cmd_InitializeLine},
    {"InitializeLineEnd", Cmd_InitializeLineEnd},
    {"SetScriptState", Cmd_SetScriptState},
    {"RandScriptState", Cmd_RandScriptState},
    {"MovieScript_SetSound", Cmd_MovieScript_SetSound},
    {"LineStart", Cmd_LineStart},
    {"MovieScript_StopLine", Cmd_MovieScript_StopLine},
    {"MovieScript_StopALL", Cmd_MovieScript_StopALL},
    {"MovieScript_Randmize", Cmd_MovieScript_Randmize},
    {"MovieScript_SetWait", Cmd_MovieScript_SetWait},
    {"MovieScript_Wait", Cmd_MovieScript_Wait},
    {"MovieScript_SelectPlay", Cmd_MovieScript_SelectPlay},
    {"MovieScript_EndLoop", Cmd_MovieScript_EndLoop},
    {"MovieScript_SetReturnFrame", Cmd_MovieScript_SetReturnFrame},
    {"StartTempMovie", Cmd_StartTempMovie},
    {"SaveFakePoint", Cmd_SaveFakePoint},
    {"ReleaseFakePoint", Cmd_ReleaseFakePoint},
    {"StartPatrsEffect", Cmd_StartPatrsEffect},
    {"StartObjectAnime", Cmd_StartObjectAnime},
    {"EraseRoll", Cmd_EraseRoll},
    {"SetFlag", Cmd_SetFlag},
    {"EraseFlag", Cmd_EraseFlag},
    {"SetOmake", Cmd_SetOmake},
    {"EraseOmake", Cmd_EraseOmake},
    {"SetCount", Cmd_SetCount},
    {"AddCount", Cmd_AddCount},
    {"SumCount", Cmd_SumCount},
    {"RandCount", Cmd_RandCount},
    {"SubCount", Cmd_SubCount},
    {"SetLCount", Cmd_SetLCount},
    {"AddLCount", Cmd_AddLCount},
    {"SumLCount", Cmd_SumLCount},
    {"RandLCount", Cmd_RandLCount},
    {"CheckLCount", Cmd_CheckLCount},
    {"SubLCount", Cmd_SubLCount},
    {"GetLAverage", Cmd_GetLAverage},
    {"GetLOmake+", Cmd_GetLOmakePlus},
    {"SubCount+", Cmd_SubCountPlus},
    {"GetAverage", Cmd_GetAverage},
    {"GetOmake+", Cmd_GetOmakePlus},
    {"GetFlag", Cmd_GetFlag},
    {"CheckFlag", Cmd_CheckFlag},
    {"GetOmake", Cmd_GetOmake},
    {"GetCount", Cmd_GetCount},
    {"CheckCount", Cmd_CheckCount},
    {"ComCount", Cmd_ComCount},
    {"GetMultiFlag", Cmd_GetMultiFlag},
    {"SetButton", Cmd_SetButton},
    {"EraseButton", Cmd_EraseButton},
    {"SetMode", Cmd_SetMode},
    {"SetModeEx", Cmd_SetModeEx},
    {"SetCstMenuMode", Cmd_SetCstMenuMode},
    {"SetQldDialog", Cmd_SetQldDialog},
    {"SetTelopMode", Cmd_SetTelopMode},
    {"EndTelopMode", Cmd_EndTelopMode},
    {"SetTelopMessage", Cmd_SetTelopMessage},
    {"EraseTelopMessage", Cmd_EraseTelopMessage},
    {"ViewMode", Cmd_ViewMode},
    {"View", Cmd_View},
    {"ViewPrc", Cmd_ViewPrc},
    {"MoveAll", Cmd_MoveAll},
    {"Reset", Cmd_Reset},
    {"Release", Cmd_Release},
    {"LoadScript", Cmd_LoadScript},
    {"SkipScript", Cmd_SkipScript},
    {"SetScriptPos", Cmd_SetScriptPos},
    {"CallScript", Cmd_CallScript},
    {"ReleaseScript", Cmd_ReleaseScript},
    {"LoadAdvScript", Cmd_LoadAdvScript},
    {"LoadSysScript", Cmd_LoadSysScript},
    {"ReadScript", Cmd_ReadScript},
    {"SetTitle", Cmd_SetTitle},
    {"SetMenu", Cmd_SetMenu},
    {"ResetMenu", Cmd_ResetMenu},
    {"SetRandMenu", Cmd_SetRandMenu},
    {"SetOptionSetup", Cmd_SetOptionSetup},
    {"SetSaveSysSetup", Cmd_SetSaveSysSetup},
    {"CloseSaveMenu", Cmd_CloseSaveMenu},
    {"OpenSaveMenu", Cmd_OpenSaveMenu},
    {"SetNameSystem", Cmd_SetNameSystem},
    {"SetPicFont", Cmd_SetPicFont},
    {"SetInitialize", Cmd_SetInitialize},
    {"OpenFile", Cmd_OpenFile},
    {"SetURL", Cmd_SetURL},
    {"OpenExplore", Cmd_OpenExplore},
    {"SetMenubar", Cmd_SetMenubar},
    {"EraseMenubar", Cmd_EraseMenubar},
    {"SetChartMode", Cmd_SetChartMode},
    {"SetOptionSetting", Cmd_SetOptionSetting},
    {"CP_End", Cmd_CP_End},
    {"SetCharaMode", Cmd_SetCharaMode},
    {"SetCharaModeEx", Cmd_SetCharaModeEx},
    {"SetFullLogMode", Cmd_SetFullLogMode},
    {"AutoSave", Cmd_AutoSave},
    {"System_Skip", Cmd_System_Skip},
    {"System_Lock", Cmd_System_Lock},
    {"System_UnLock", Cmd_System_UnLock},
    {"WriteLogFile", Cmd_WriteLogFile},
    {"SetSpriteEx", Cmd_SetSpriteEx},
    {"CreateFreeSpace", Cmd_CreateFreeSpace},
    {"SetSystemSE", Cmd_SetSystemSE},
    {"SetupRChart", Cmd_SetupRChart},
    {"SelectExcMode", Cmd_SelectExcMode},
    {"SetChMenu", Cmd_SetChMenu},
    {"EraseChMenu", Cmd_EraseChMenu},
    {"SetCnBackGround", Cmd_SetCnBackGround},
    {"ChangeCnBackGround", Cmd_ChangeCnBackGround},
    {"EffectCnBackGround", Cmd_EffectCnBackGround},
    {"EraseCnBackGround", Cmd_EraseCnBackGround},
    {"SetCnCharctor", Cmd_SetCnCharctor},
    {"ChangeCnCharactor", Cmd_ChangeCnCharactor},
    {"CustomWindow", Cmd_CustomWindow},
    {"SetSysFontColor", Cmd_SetSysFontColor},
    {"SetFileState", Cmd_SetFileState},
    {"Game_END", Cmd_Game_END},
};
// Adding or removing a row without changing kCommandCount in the header stops the build here. The
// count has to be exact because the marker indices begin right after it.
static_assert(std::size(kCommands) == kCommandCount);

// Statements that other readers look for; the executor passes over them in silence.
constexpr std::string_view kMarkerStatements[] = {"CP_Start", "SetAddLoadPos", "MovieScript_EndPlay", "ViewDec",
                                                   "EndSkip"};
// Held as int because keyword indices are signed, with -1 meaning not found.
constexpr int kMarkerCount = int(std::size(kMarkerStatements));
// The lookup's keywords: the commands, then the markers.
constexpr int kKeywordCount = kCommandCount + kMarkerCount;
// Joins both tables into one index range: 0 to 249 are commands and 250 to 254 are markers, so 250
// gives CP_Start and 254 gives EndSkip. There is no bounds check; callers stay below
// kKeywordCount.
constexpr std::string_view KeywordAt(int i) {
  return i < kCommandCount ? kCommands[i].keyword : kMarkerStatements[i - kCommandCount];
}

// Worked out at compile time over commands and markers together. The present result is 28, from
// SetBackGroundFromTempMovieEx. Longer names are turned away before any hashing.
constexpr size_t kLongestKeyword = [] {
  size_t m = 0;
  for (int i = 0; i < kKeywordCount; ++i) m = KeywordAt(i).size() > m ? KeywordAt(i).size() : m;
  return m;
}();
// A length is used as an index into the 32 masks and as a copy size into a 32-byte buffer, so 31
// is the longest keyword this layout can take.
static_assert(kLongestKeyword < 32);

// Keywords zero-padded to four 8-byte words, compared word by word.
struct alignas(16) PaddedKeyword {
  // Byte 0 of the keyword is the lowest byte of words[0]. The 16-byte alignment lets the SSE2 path
  // use aligned loads on both halves of the entry.
  uint64_t words[4];
};
// Packs bytes w*8 to w*8+7 of the keyword into one integer, first byte lowest, as a little-endian
// load of the same bytes would. For "View", word 0 is 0x77656956 and words 1 to 3 are 0. It is
// spelled out with shifts because a constant expression cannot reinterpret the characters.
constexpr uint64_t WordOf(std::string_view k, size_t w) {
  uint64_t v = 0;
  for (size_t b = 0; b < 8; ++b) {
    const size_t i = w * 8 + b;
    // Positions past the end stay zero, which is the padding. The cast to uint8_t keeps a negative
    // char from spreading sign bits over the higher bytes.
    if (i < k.size()) v |= uint64_t(uint8_t(k[i])) << (8 * b);
  }
  return v;
}
// Entry i belongs to KeywordAt(i), so an index found in the slot table serves both arrays.
constexpr std::array<PaddedKeyword, kKeywordCount> kPadded = [] {
  std::array<PaddedKeyword, kKeywordCount> t{};
  for (int i = 0; i < kKeywordCount; ++i)
    for (size_t w = 0; w < 4; ++w) t[size_t(i)].words[w] = WordOf(KeywordAt(i), w);
  return t;
}();
// The byte masks of a name of each length.
constexpr std::array<PaddedKeyword, 32> kLengthMasks = [] {
  // Entry n has 0xff in its first n bytes and zero after them. For n = 10, words[0] is all ones,
  // words[1] is 0xffff and the last two are 0. Entry 0 stays all zero, and the lookup rejects
  // length 0 before it gets here.
  std::array<PaddedKeyword, 32> t{};
  for (size_t n = 0; n < 32; ++n)
    for (size_t w = 0; w < 4; ++w)
      for (size_t b = 0; b < 8; ++b)
        if (w * 8 + b < n) t[n].words[w] |= uint64_t(0xff) << (8 * b);
  return t;
}();

// The slot of a name from its first two zero-padded words and its length (names that
// differ only further on share a probe chain).
constexpr uint32_t HashWords(uint64_t w0, uint64_t w1, size_t n) {
  // The length separates long names that agree in their first 16 bytes: SetBackGroundFromTempMovie
  // (26) and SetBackGroundFromTempMovieEx (28) have the same w0 and w1 but different input here.
  // The unsigned products wrap modulo 2^64, which is well defined.
  const uint64_t x = w0 * 0x9E3779B97F4A7C15ull + (w1 ^ uint64_t(n)) * 0xC2B2AE3D27D4EB4Full;
  // Keeps the top ten bits, giving 0 to 1023, the range of kSlots. A change of the slot count
  // needs a matching change of this shift to keep the spread.
  return uint32_t(x >> 54);
}

// Open addressing over 1024 slots; a slot holds the keyword index + 1.
constexpr int kSlots = 1024;
using SlotTable = std::array<int16_t, kSlots>;
// Inserts the keywords in index order with linear probing: a taken slot sends the keyword on to
// the next one. Lookup must use the same hash, step and wrap, or it would stop at an empty slot
// before reaching a displaced keyword.
constexpr SlotTable BuildSlots() {
  SlotTable t{};
  for (int i = 0; i < kKeywordCount; ++i) {
    const std::string_view k = KeywordAt(i);
    const uint64_t* w = kPadded[size_t(i)].words;
    uint32_t s = HashWords(w[0], w[1], k.size()) & (kSlots - 1);
    // An empty slot always turns up, since 255 keywords go into 1024 slots. Lookups rely on the
    // same spare room to end their own probing.
    while (t[s] != 0) {
      // Keywords are distinct.
      if (KeywordAt(t[s] - 1) == k) throw "duplicate keyword";
      // The mask wraps slot 1023 round to slot 0; it works as a modulo because kSlots is a power
      // of two.
      s = (s + 1) & (kSlots - 1);
    }
    // Storing the index plus one leaves 0 free to mean empty, so keyword 0 is stored as 1. The
    // largest stored value is 255, well within int16_t.
    t[s] = int16_t(i + 1);
  }
  return t;
}
// As a constexpr variable it forces evaluation by the compiler, so the throw in BuildSlots for a
// repeated keyword becomes a build error and not a runtime exception.
constexpr SlotTable kSlotTable = BuildSlots();

// The keyword index of a name followed by at least 32 - length readable bytes, or -1.
[[gnu::always_inline]] inline int FindKeywordInBuffer(const char* name, size_t length) {
  // The upper limit also keeps the mask index below 32.
  if (length == 0 || length > kLongestKeyword) return -1;
  // The bytes after the name can be anything, such as the statement's arguments. Masking turns
  // them into the zero padding that the stored keywords have; without it neither the hash nor the
  // comparison would match.
  const PaddedKeyword& mask = kLengthMasks[length];
#if defined(__SSE2__)
  const __m128i* m = reinterpret_cast<const __m128i*>(mask.words);
  // The name may start at any address, hence the unaligned load, while the mask is an aligned
  // PaddedKeyword. This load and the next read 32 bytes whatever the length, which is why the
  // caller must guarantee that many.
  const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name)), _mm_load_si128(m));
  const __m128i high = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16)), _mm_load_si128(m + 1));
  const uint64_t w0 = uint64_t(_mm_cvtsi128_si64(low));
  // Brings the upper eight bytes of the first half down so they can be extracted. w0 and w1 then
  // equal words 0 and 1 of a matching padded keyword, and the hash lands where BuildSlots started.
  const uint64_t w1 = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low)));
  uint32_t s = HashWords(w0, w1, length) & (kSlots - 1);
  // Follows the probe chain until an empty slot (0) shows that the name was not inserted.
  while (int i = kSlotTable[s]) {
    const __m128i* k = reinterpret_cast<const __m128i*>(kPadded[size_t(i - 1)].words);
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(low, _mm_load_si128(k)), _mm_cmpeq_epi8(high, _mm_load_si128(k + 1)));
    // The mask has one bit per byte position, set when that byte agrees in both the low and the
    // high half. 0xffff therefore means all 32 bytes are equal. Padding counts too, so "View" does
    // not match "ViewPrc": byte 4 is 0 against 'P'.
    if (_mm_movemask_epi8(same) == 0xffff) return i - 1;
    s = (s + 1) & (kSlots - 1);
  }
#else
  // The same search in plain integers for builds without SSE2. memcpy is used because the name has
  // no guaranteed alignment for a uint64_t read.
  uint64_t words[4];
  std::memcpy(words, name, sizeof words);
  for (size_t w = 0; w < 4; ++w) words[w] &= mask.words[w];
  uint32_t s = HashWords(words[0], words[1], length) & (kSlots - 1);
  while (int i = kSlotTable[s]) {
    const PaddedKeyword& k = kPadded[size_t(i - 1)];
    // Each XOR is zero only for equal words, so the OR is zero only when all four agree. One test
    // then replaces four branches.
    const uint64_t diff =
        (words[0] ^ k.words[0]) | (words[1] ^ k.words[1]) | (words[2] ^ k.words[2]) | (words[3] ^ k.words[3]);
    if (diff == 0) return i - 1;
    s = (s + 1) & (kSlots - 1);
  }
#endif
  return -1;
}

// The variant for names that may end close to unreadable memory: it reads exactly length bytes of
// the source, then searches its own padded copy.
[[gnu::noinline]] int FindKeyword(const char* name, size_t length) {
  // Checked before the copy, since a longer name would overrun the 32-byte buffer.
  if (length == 0 || length > kLongestKeyword) return -1;
  char buffer[32] = {};
  std::memcpy(buffer, name, length);
  return FindKeywordInBuffer(buffer, length);
}

// Narrows a keyword index to a command: a marker (250 to 254) and the not-found value -1 both give
// null. The pointer refers to the static table, so it stays valid for the whole run and the caller
// does not own it.
const CommandEntry* CommandOf(int keyword) { return keyword >= 0 && keyword < kCommandCount ? &kCommands[keyword] : nullptr; }
}  // namespace

// No range check is made; i must lie in 0 to kCommandCount - 1.
const CommandEntry& CommandAt(int i) { return kCommands[i]; }

// A null result does not mean the name is unknown, since markers give null too. IsMarkerStatement
// tells the two apart.
const CommandEntry* FindCommandInBuffer(const char* name, size_t length) {
  return CommandOf(FindKeywordInBuffer(name, length));
}

const CommandEntry* FindCommand(const char* name, size_t length) { return CommandOf(FindKeyword(name, length)); }

namespace {
// One line for each place whose statement names no command (a script that loops over it
// says so once).
[[gnu::cold, gnu::noinline]] void ReportUnknownStatement(const ScriptArgs& args) {
  // A negative name_length is treated as an empty name; converted straight to size_t it would
  // become a huge length.
  const std::string_view name(args.name, size_t(std::max(0, args.name_length)));
  static std::set<std::tuple<int, int32_t, int32_t>> reported;
  // The place is the active script set, the script number and the statement count together, and
  // emplace reports false when it was seen before. The size test comes first, so once 10001 places
  // are stored nothing more is added or reported, which bounds both the memory and the log.
  if (reported.size() > 10000 || !reported.emplace(AdvSetActive, ScriptNumber, StatementCount).second) return;
  std::string shown = Cp932ToUtf8(name);
  // Control characters become spaces so that the report stays on one line. The cast matters where
  // char is signed: UTF-8 lead and continuation bytes would be negative there, count as below 0x20
  // and be blanked.
  for (char& c : shown)
    if (uint8_t(c) < 0x20) c = ' ';
  // AdvSetActive picks both the data file and the wording, so the two agree.
  ReportFailure(AdvSetActive ? "data03.odn" : "data02.odn",
                std::string(AdvSetActive ? "story" : "system") + " script " + std::to_string(ScriptNumber) +
                    ", statement " + std::to_string(StatementCount) + ": \"" + shown + "\" is no command");
}
}  // namespace

// Compares the whole name against each marker in turn, without the hash table. Command keywords
// give false.
bool IsMarkerStatement(std::string_view name) {
  for (std::string_view marker : kMarkerStatements)
    if (name == marker) return true;
  return false;
}

// One search settles three outcomes: a command runs and its handler's result is returned, a marker
// gives 0 quietly, and an unknown name is reported and gives 0. The lookup uses name and length,
// while the report takes its text from args.
int RunCommand(const ScriptArgs& args, const char* name, size_t length, bool readable) {
  // With readable set the name is searched in place; otherwise it is first copied into a padded
  // buffer. Passing true for a name near the end of its memory would let the lookup read past it.
  const int keyword = readable ? FindKeywordInBuffer(name, length) : FindKeyword(name, length);
  if (keyword >= 0 && keyword < kCommandCount) [[likely]]
    return kCommands[keyword].run(args);
  // A marker statement is passed over in silence.
  if (keyword < 0) ReportUnknownStatement(args);
  // Reached for markers and unknown names alike, so the caller cannot tell them apart by the
  // result.
  return 0;
}
