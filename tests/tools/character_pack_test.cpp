// The packer's list files and run-length archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen_buffers.h"
#include "platform/png_io.h"
#include "scene/rle_archive.h"
#include "tests/test_util.h"
#include "tools/pack/pack.h"

namespace {

bool HasWarning(const PackContext& ctx, const std::string& part) {
  for (const std::string& w : ctx.warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}

TEST(CharPack, ListsAndRunLengthArchives) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 640x480\n");
  EnsureFolder(src / "lists");
  std::string lines = "花子\r\n太郎\n花子\n" + std::string(256, 'x') + "\n";
  for (int k = 4; k < 102; ++k) lines += "n" + std::to_string(k) + "\n";
  WriteTextFile(src / "lists/data01.txt", lines);
  EnsureFolder(src / "rle");
  EnsureFolder(src / "rle/face");
  EnsureFolder(src / "rle/face/a.odn");
  // Entry 0: 8 x 2 of a gradient; entry 2: 12 x 1 (warned); entry 1 left out.
  std::vector<uint8_t> rgb(8 * 2 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 11);
  ASSERT_TRUE(WritePngRgb(src / "rle/face/a.odn/0.png", 8, 2, rgb.data()));
  std::vector<uint8_t> wide(12 * 3, 7);
  ASSERT_TRUE(WritePngRgb(src / "rle/face/a.odn/2.png", 12, 1, wide.data()));
  PackContext ctx;
  ctx.src = src.path();
  ctx.out = out.path();
  ASSERT_TRUE(PackGame(ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
  EXPECT_TRUE(HasWarning(ctx, "given twice"));
  EXPECT_TRUE(HasWarning(ctx, "more than 255 bytes"));
  EXPECT_TRUE(HasWarning(ctx, "past the 101 lines"));
  EXPECT_TRUE(HasWarning(ctx, "not a multiple of 8"));
  // Shift-JIS, line feeds only.
  const std::string list = ReadTextFile(out / "data01.lst");
  EXPECT_EQ(list.substr(0, 10), "\x89\xd4\x8e\x71\n\x91\xbe\x98\x59\n");
  // The archive: entry i's offset at 8 + 16 i in lowercase hex, one record more for the end.
  const std::string archive = ReadTextFile(out / "face/a.odn");
  ASSERT_GE(archive.size(), 64u);
  EXPECT_EQ(archive.substr(8, 8), "00000040");
  EXPECT_EQ(archive.substr(24, 8), archive.substr(40, 8));  // entry 1 is empty
  const auto* bytes = reinterpret_cast<const uint8_t*>(archive.data());
  std::vector<uint8_t> colour(16 * 3), alpha(16 * 3);
  EXPECT_EQ(DecodeRleArchiveEntry(bytes, archive.size(), 0, colour.data(), alpha.data(), 16), 16u);
  // Rows stored bottom-up, blue first; a PNG without alpha is opaque.
  EXPECT_EQ(colour[0], rgb[8 * 3 + 2]);
  EXPECT_EQ(colour[2], rgb[8 * 3 + 0]);
  EXPECT_EQ(colour[8 * 3 + 1], rgb[1]);
  EXPECT_EQ(alpha[47], 255);
}

}  // namespace
