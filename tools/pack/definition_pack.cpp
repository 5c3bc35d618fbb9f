// The screen definitions: definitions/NNNN.txt -> data06.odn (block N), in the text
// archive form of the scripts. Without the folder no archive is written.
#include <sys/stat.h>

#include "tools/pack/pack.h"

bool PackDefinitions(PackContext& ctx) {
  struct stat st;
  const std::string dir = ctx.src + "/definitions";
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  return PackTextArchive(ctx, "definitions", "data06.odn", false);
}
