// The text archive's directory and entries, and every script-cursor operation on the
// archive installed as both script sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/game_state.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/text_archive.h"
#include "tests/fuzz/fuzz_util.h"

namespace {
// The end itself is allowed: a cursor there has used up the set.
void CheckCursor() {
  if (ScriptCursor < ActiveSetBase || ScriptCursor > ActiveSetEnd) std::abort();
}
}  // namespace

// Input: eight bytes of operations, then the unmasked archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint8_t* ops = data;
  const char* bytes = reinterpret_cast<const char*>(data + 8);
  const size_t n = size - 8;
  TextArchiveBytes copy = CopyTextArchive(bytes, n);
  const TextDirectory dir = ScanTextDirectory(copy.Bytes, copy.Size);
  // Goes one below zero and one past the count, to try entry numbers outside the directory. A
  // start equal to the size passes, as an entry may be empty.
  for (int e = -1; e <= dir.EntryCount + 1; ++e) {
    size_t start = 0;
    if (FindTextEntry(copy.Bytes, copy.Size, dir, e, &start) && start > copy.Size) std::abort();
  }
  // Unmasking works in place, so it gets a small copy; the input must stay as it is for the
  // install below.
  uint8_t masked[64];
  const size_t m = n < sizeof masked ? n : sizeof masked;
  for (size_t i = 0; i < m; ++i) masked[i] = uint8_t(bytes[i]);
  UnmaskTextArchive(masked, m);
  FreeTextArchive(&copy);

  InstallScriptSets(bytes, n, bytes, n);
  StatementCount = 0;
  CallFrame = CallFrameData{};
  for (int k = 0; k < 8; ++k) {
    // The low three bits pick the operation and the upper five its argument, 0 to 31. For example
    // 0x6B is operation 3 with argument 13: skip past ',' (13 & 7 = 5) with a count of 2.
    const int arg = ops[k] >> 3;
    switch (ops[k] & 7) {
      case 0: SelectScriptSet(arg & 1); break;
      case 1: JumpToScript(arg - 2); break;
      case 2: SkipStatements(arg - 2); break;
      case 3: SkipPastChar("%;\"$(,\r\n"[arg & 7], 1 + (arg >> 3)); break;
      case 4: SeekCheckpoint(arg); break;
      case 5: RewindToAddLoadPos(); break;
      case 6: ReturnFromCallScript(); break;
      // Reaches up to 217 characters past the base, which may lie beyond a short set; the check
      // below then aborts unless the cursor was kept inside.
      default: SetScriptCursor(ActiveSetBase + arg * 7); break;
    }
    CheckCursor();
  }
  ReleaseScriptSets();
  return 0;
}
