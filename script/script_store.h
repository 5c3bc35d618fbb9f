// The script archives, the two script sets, the read position and the call frame.
#pragma once
#include <cstddef>
#include <cstdint>

// One script archive held whole in memory; script n is directory entry n.
struct ScriptSetData {
  char* Bytes;  // unmasked, with a zero byte after the last
  size_t Size;
  int32_t EntryCount;  // directory records before the terminator
  size_t Body;         // offset of the first body byte (0 without a terminator)
  uint8_t DirectoryEnded;
};
// data02.odn: title screen, menus, system scenes.
inline ScriptSetData SystemScriptSet{};
// data03.odn: the story.
inline ScriptSetData AdvScriptSet{};

// The active set: its first byte and the byte after its last (readable, a zero).
inline const char* ActiveSetBase = nullptr;
inline const char* ActiveSetEnd = nullptr;
// 1 while the story set is active.
inline uint8_t AdvSetActive = 0;
// The next byte to read; after a statement it rests on the statement's ';'.
inline const char* ScriptCursor = nullptr;

// The one pending return of CallScript.
struct CallFrameData {
  uint8_t CallActive;
  int32_t SavedScriptNumber;
  int32_t SavedStatementCount;
  int32_t SavedMessageIndex;
  int32_t CalledScript;
  const char* SavedCursor;  // on the ';' of the CallScript statement
  uint8_t CallerAdvSet;     // the set that made the call; CP_End returns to it
};
inline CallFrameData CallFrame{};

// Error codes of an unreadable script archive: listed with a size, or not at all.
constexpr uint32_t kScriptArchiveUnreadable = 0x18579502;
constexpr uint32_t kScriptArchiveMissing = 0x08579502;

// Reads and unmasks data02.odn and data03.odn; the system set becomes active with the
// cursor at its first byte. False (after the missing-file error) when either fails.
bool LoadScriptSets();
void ReleaseScriptSets();
// Takes copies of two unmasked archives as the sets, as LoadScriptSets would (tests, tools).
void InstallScriptSets(const char* system, size_t system_size, const char* adv, size_t adv_size);

// Cursor operations. None of the scans passes either end of the active set: a forward
// scan that finds no mark leaves the cursor at the end of the set.
bool SelectScriptSet(int adventure);
uint8_t IsAdvScriptSet();
// The cursor to the start of script n; a number not in the directory changes nothing
// (false then).
bool JumpToScript(int n);
// Past the next n '%' marks (one under the cursor counts); n <= 0: nothing.
bool SkipStatements(int n);
// A position inside the active set (others are ignored).
bool SetScriptCursor(const char* position);
// n times: forward to the next byte c (one under the cursor counts) and one past it.
bool SkipPastChar(char c, int n);
// Forward to the first CP_Start statement whose first integer is cp; the cursor rests on its ';'.
int SeekCheckpoint(int cp);
bool ReturnFromCallScript();
// Backward to the nearest SetAddLoadPos statement, one StatementCount less for each statement passed.
void RewindToAddLoadPos();
