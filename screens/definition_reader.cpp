/*
 * Finds one numbered block in the definition archive and feeds its statements, one at a time, to
 * the handlers of a caller's keyword table. The file variant loads the archive, hands its bytes to
 * the in-memory variant and frees them. A DefinitionRun travels through all handlers of a block,
 * carrying the reading position and the flag by which a handler can stop the reading.
 */
#include "screens/definition_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/missing_file.h"
#include "platform/failure_log.h"
#include "script/text_archive.h"

int RunDefinitionKeywords(const DefinitionTable& table, const DefinitionArgs& args, DefinitionRun& run) {
  int ran = 0;
  for (size_t i = 0; i < table.count; ++i) {
    // The loop goes on after a match, so a keyword listed twice runs both handlers. An unknown
    // keyword runs none and is skipped silently.
    if (std::strcmp(args.name, table.entries[i].name) != 0) continue;
    table.entries[i].run(args, run);
    ++ran;
  }
  return ran;
}

bool RunDefinitionBytes(const DefinitionRules& rules, const DefinitionTable& table, const char* bytes, size_t size,
                        int block, int slot) {
  const TextDirectory dir = ScanTextDirectory(bytes, size);
  size_t start = 0;
  if (!FindTextEntry(bytes, size, dir, block, &start)) {
    std::fprintf(stderr, "data06.odn: no block %d for the %s\n", block, rules.reader);
    return false;
  }
  DefinitionRun run;
  run.rules = &rules;
  run.begin = bytes;
  run.cursor = bytes + start;
  run.end = bytes + size;
  run.slot = slot;
  DefinitionArgs args;
  // The flag is tested before the next read, so a handler that sets it prevents any further
  // statement from being consumed.
  while (!run.ended && ReadDefinitionStatement(&run.cursor, run.end, &args, rules.arg_count)) {
    RunDefinitionKeywords(table, args, run);
    if (rules.end_keyword && std::strcmp(args.name, rules.end_keyword) == 0) break;
  }
  return true;
}

DefinitionStatus RunDefinitionFile(const DefinitionRules& rules, const DefinitionTable& table, int block,
                                   int slot) {
  TextArchiveBytes archive{nullptr, 0};
  if (LoadTextArchive("data06.odn", &archive) != TextArchiveStatus::Loaded) {
    switch (rules.missing) {
      case MissingDefinition::Fatal:
        ShowMissingFileError(rules.code, "data06.odn", std::string("cannot be read for the ") + rules.reader);
        break;
      case MissingDefinition::Message:
        ReportFailure("data06.odn", std::string("cannot be read for the ") + rules.reader);
        ShowMissingFileMessage(rules.code);
        break;
      case MissingDefinition::Silent:
        break;
    }
    return DefinitionStatus::MissingFile;
  }
  const bool found = RunDefinitionBytes(rules, table, archive.Bytes, archive.Size, block, slot);
  // The run's pointers die here; a handler must copy whatever it wants to keep.
  FreeTextArchive(&archive);
  return found ? DefinitionStatus::Read : DefinitionStatus::NoBlock;
}
