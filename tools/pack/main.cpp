// vnrt-pack SRC_DIR OUT_DIR: builds a game folder from plain sources.
#include <cstdio>

#include "tools/pack/pack.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vnrt-pack SRC_DIR OUT_DIR\n");
    return 2;
  }
  PackContext ctx;
  ctx.src = argv[1];
  ctx.out = argv[2];
  bool ok = PackGame(ctx);
  for (auto& w : ctx.warnings) std::fprintf(stderr, "vnrt-pack: warning: %s\n", w.c_str());
  for (auto& e : ctx.errors) std::fprintf(stderr, "vnrt-pack: error: %s\n", e.c_str());
  return ok ? 0 : 1;
}
