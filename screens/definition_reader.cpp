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
    if (std::strcmp(args.name, table.entries[i].name) != 0) continue;
    table.entries[i].run(args, run);
    ++ran;
  }
  return ran;
}

bool RunDefinitionBytes(const DefinitionSpec& spec, const DefinitionTable& table, const char* bytes, size_t size,
                        int block, int slot) {
  const TextDirectory dir = ScanTextDirectory(bytes, size);
  size_t start = 0;
  if (!FindTextEntry(bytes, size, dir, block, &start)) {
    std::fprintf(stderr, "data06.odn: no block %d for the %s\n", block, spec.reader);
    return false;
  }
  DefinitionRun run;
  run.spec = &spec;
  run.begin = bytes;
  run.cursor = bytes + start;
  run.end = bytes + size;
  run.slot = slot;
  DefinitionArgs args;
  while (!run.ended && ReadDefinitionStatement(&run.cursor, run.end, &args, spec.arg_count)) {
    RunDefinitionKeywords(table, args, run);
    if (spec.end_keyword && std::strcmp(args.name, spec.end_keyword) == 0) break;
  }
  return true;
}

DefinitionStatus RunDefinitionFile(const DefinitionSpec& spec, const DefinitionTable& table, int block,
                                   int slot) {
  TextArchiveBytes archive{nullptr, 0};
  if (LoadTextArchive("data06.odn", &archive) != TextArchiveStatus::Loaded) {
    switch (spec.missing) {
      case MissingDefinition::Fatal:
        ShowMissingFileError(spec.code, "data06.odn", std::string("cannot be read for the ") + spec.reader);
        break;
      case MissingDefinition::Message:
        ReportFailure("data06.odn", std::string("cannot be read for the ") + spec.reader);
        ShowMissingFileMessage(spec.code);
        break;
      case MissingDefinition::Silent:
        break;
    }
    return DefinitionStatus::MissingFile;
  }
  const bool found = RunDefinitionBytes(spec, table, archive.Bytes, archive.Size, block, slot);
  FreeTextArchive(&archive);
  return found ? DefinitionStatus::Read : DefinitionStatus::NoBlock;
}
