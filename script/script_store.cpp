/*
 * Holds two script archives whole in memory and moves a single read cursor through whichever one
 * is active. Selecting a set copies its bounds into ActiveSetBase and ActiveSetEnd, and the jumps
 * and scans check against those bounds, so a set must be selected before they can move anything.
 * The cursor may rest on the end bound itself, which means nothing is left to read. Releasing the
 * sets clears bounds and cursor along with the bytes, since they point into the same memory.
 */
#include "script/script_store.h"

#include <cstring>

#include "core/missing_file.h"
#include "script/script_position.h"
#include "script/statement_tokenizer.h"
#include "script/text_archive.h"

namespace {
ScriptSetData MakeSet(const TextArchiveBytes& a) {
  // The directory is scanned once per archive; JumpToScript rebuilds a TextDirectory from the
  // stored fields instead of scanning again.
  const TextDirectory dir = ScanTextDirectory(a.Bytes, a.Size);
  return {a.Bytes, a.Size, dir.EntryCount, dir.Body, uint8_t(dir.Ended ? 1 : 0)};
}

void FreeSet(ScriptSetData* set) {
  TextArchiveBytes a{set->Bytes, set->Size};
  FreeTextArchive(&a);
  *set = ScriptSetData{};
}

bool LoadSet(const char* name, ScriptSetData* set) {
  TextArchiveBytes a;
  const TextArchiveStatus status = LoadTextArchive(name, &a);
  if (status != TextArchiveStatus::Loaded) {
    const bool unreadable = status == TextArchiveStatus::Unreadable;
    ShowMissingFileError(unreadable ? kScriptArchiveUnreadable : kScriptArchiveMissing, name,
                         unreadable ? "cannot be read" : "is missing or empty");
    return false;
  }
  *set = MakeSet(a);
  return true;
}

const ScriptSetData& ActiveSet() { return AdvSetActive ? AdvScriptSet : SystemScriptSet; }

const char* FindForward(const char* p, const char* end, char c) {
  const void* hit = std::memchr(p, c, size_t(end - p));
  // A miss is reported as end, not null, so callers need only one bound check.
  return hit ? static_cast<const char*>(hit) : end;
}

bool CursorInActiveSet() {
  return ScriptCursor != nullptr && ScriptCursor >= ActiveSetBase && ScriptCursor <= ActiveSetEnd;
}

// The name after the '%' at p, up to the next '(' (cut off like the executor's).
bool NameIs(const char* p, const char* keyword) {
  const size_t n = std::strlen(keyword);
  const char* name = p + 1;
  // The keyword and its '(' must both fit before the end: "SetAddLoadPos" has 13 letters, so 14
  // bytes must remain.
  if (size_t(ActiveSetEnd - name) < n + 1) return false;
  return std::memcmp(name, keyword, n) == 0 && name[n] == '(';
}
}  // namespace

bool LoadScriptSets() {
  ReleaseScriptSets();
  // Both are read even when the first fails.
  bool ok = LoadSet("data02.odn", &SystemScriptSet);
  ok = LoadSet("data03.odn", &AdvScriptSet) && ok;
  if (!ok) {
    ReleaseScriptSets();
    return false;
  }
  SelectScriptSet(0);
  return true;
}

void ReleaseScriptSets() {
  FreeSet(&SystemScriptSet);
  FreeSet(&AdvScriptSet);
  ActiveSetBase = nullptr;
  ActiveSetEnd = nullptr;
  ScriptCursor = nullptr;
}

void InstallScriptSets(const char* system, size_t system_size, const char* adv, size_t adv_size) {
  ReleaseScriptSets();
  SystemScriptSet = MakeSet(CopyTextArchive(system, system_size));
  AdvScriptSet = MakeSet(CopyTextArchive(adv, adv_size));
  SelectScriptSet(0);
}

bool SelectScriptSet(int adventure) {
  AdvSetActive = adventure != 0 ? 1 : 0;
  const ScriptSetData& set = ActiveSet();
  ActiveSetBase = set.Bytes;
  // An empty set gives null bounds and a null cursor, which CursorInActiveSet refuses.
  ActiveSetEnd = set.Bytes ? set.Bytes + set.Size : nullptr;
  ScriptCursor = ActiveSetBase;
  return true;
}

uint8_t IsAdvScriptSet() { return AdvSetActive; }

bool JumpToScript(int n) {
  const ScriptSetData& set = ActiveSet();
  // The bounds must belong to the set that AdvSetActive names, or the new cursor would lie outside
  // them.
  if (set.Bytes == nullptr || set.Bytes != ActiveSetBase) return false;
  const TextDirectory dir{set.EntryCount, set.Body, set.DirectoryEnded != 0};
  size_t start = 0;
  if (!FindTextEntry(set.Bytes, set.Size, dir, n, &start)) return false;
  ScriptCursor = set.Bytes + start;
  return true;
}

bool SkipStatements(int n) { return SkipPastChar('%', n); }

bool SetScriptCursor(const char* position) {
  if (position != nullptr && ActiveSetBase != nullptr && position >= ActiveSetBase && position <= ActiveSetEnd)
    ScriptCursor = position;
  return true;
}

bool SkipPastChar(char c, int n) {
  if (!CursorInActiveSet()) return true;
  const char* p = ScriptCursor;
  // With "%A;%B;", the cursor on the first byte, c '%' and n 2, p goes to offset 1 and then to 4,
  // on the B.
  for (int i = 0; i < n && p < ActiveSetEnd; ++i) {
    p = FindForward(p, ActiveSetEnd, c);
    if (p < ActiveSetEnd) ++p;
  }
  ScriptCursor = p;
  return true;
}

int SeekCheckpoint(int cp) {
  if (!CursorInActiveSet()) return 1;
  char name[kScriptNameSize];
  int32_t ints[kScriptIntSlots];
  StatementSlots slots;
  slots.name = name;
  slots.name_size = kScriptNameSize;
  slots.ints = ints;
  slots.int_count = kScriptIntSlots;
  const char* p = ScriptCursor;
  while (ReadStatement(&p, ActiveSetEnd, kCheckpointRules, slots)) {
    if (p < ActiveSetEnd && std::strcmp(name, "CP_Start") == 0 && ints[0] == cp) break;
  }
  ScriptCursor = p;
  return 1;
}

bool ReturnFromCallScript() {
  // A null or out-of-set position is ignored, so the caller's set must be active again before this
  // runs.
  SetScriptCursor(CallFrame.SavedCursor);
  CallFrame.SavedCursor = nullptr;
  return true;
}

void RewindToAddLoadPos() {
  if (!CursorInActiveSet()) return;
  const char* p = ScriptCursor;
  for (;;) {
    while (p > ActiveSetBase && *p != '%') --p;
    if (*p != '%') break;  // the first byte of the set: no mark before it
    // The mark that ends the search is counted too: from the end of "%SetAddLoadPos();%A;%B;" the
    // count drops by 3.
    StatementCount -= 1;
    if (NameIs(p, "SetAddLoadPos")) break;
    // Checked before the step back, so p never goes below the first byte.
    if (p == ActiveSetBase) break;
    --p;
  }
  ScriptCursor = p;
}
