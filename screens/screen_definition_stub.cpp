// Stand-in for the menu interpreter until the screens are built: it runs only the frame
// keywords of the animation slots and tracks (SetFrame, SetFile, Anime_SetFrame) of a
// definition block.
#include <cstdio>
#include <cstring>

#include "core/missing_file.h"
#include "scene/anime_slots.h"
#include "scene/characters.h"
#include "scene/window_layout.h"
#include "screens/screen_definition.h"
#include "script/statement_tokenizer.h"
#include "script/text_archive.h"

bool RunScreenDefinition(int block, int slot) {
  TextArchiveBytes archive{nullptr, 0};
  if (LoadTextArchive("data06.odn", &archive) != TextArchiveStatus::Loaded) {
    std::fprintf(stderr, "data06.odn: missing (definition block %d)\n", block);
    ShowMissingFileError(kMissingWindowDefinitionCode);
    return false;
  }
  const TextDirectory dir = ScanTextDirectory(archive.Bytes, archive.Size);
  size_t start = 0;
  if (FindTextEntry(archive.Bytes, archive.Size, dir, block, &start)) {
    const char* p = archive.Bytes + start;
    const char* end = archive.Bytes + archive.Size;
    DefinitionArgs args;
    while (ReadDefinitionStatement(&p, end, &args)) {
      if (std::strcmp(args.name, "SetFrame") == 0)
        SetAnimeFrame(slot, args.a);
      else if (std::strcmp(args.name, "SetFile") == 0)
        SetAnimeFile(slot, args.a);
      else if (std::strcmp(args.name, "Anime_SetFrame") == 0)
        SetCharaAnimeFrame(slot, args.a);
    }
  }
  FreeTextArchive(&archive);
  return true;
}
