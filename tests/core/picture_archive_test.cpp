// The picture archives: hand-made byte fixtures, the run-length decoder against its
// reference, and the packer's writers read back by the readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/group_rle.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/system.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"
#include "tools/pack/picture_pack.h"

namespace {
using Bytes = std::vector<uint8_t>;

std::string Record(const char* offset_digits) { return std::string("entry   ") + offset_digits; }

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void WriteFile(const std::string& path, const Bytes& b) {
  WriteTextFile(path, std::string(b.begin(), b.end()));
}

// One group: flag, then the given runs of (pixel bytes, count or -1 for none).
struct Run {
  std::vector<uint8_t> pixel;
  int count;  // -1: the flag bit is clear
};
Bytes Group(const std::vector<Run>& runs) {
  Bytes out{0};
  for (size_t k = 0; k < runs.size(); ++k) {
    out.insert(out.end(), runs[k].pixel.begin(), runs[k].pixel.end());
    if (runs[k].count >= 0) {
      out[0] |= uint8_t(1u << k);
      out.push_back(uint8_t(runs[k].count >> 8));
      out.push_back(uint8_t(runs[k].count & 0xff));
    }
  }
  return out;
}

// Screen size, the archive buffers and the quit flag for one test.
class PicScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_w_ = ScreenWidth;
    saved_h_ = ScreenHeight;
    saved_read_ = ArchiveReadBuffer;
    saved_layer_ = LayerImage1;
    UseScreen(16, 4);
    ResetEngineForTest();
  }
  void TearDown() override {
    FreeImageScratch();
    ScreenWidth = saved_w_;
    ScreenHeight = saved_h_;
    ArchiveReadBuffer = saved_read_;
    LayerImage1 = saved_layer_;
    ResetEngineForTest();
  }
  void UseScreen(int w, int h) {
    ScreenWidth = w;
    ScreenHeight = h;
    read_buffer_.assign(ArchiveReadBufferSize(), 0);
    ArchiveReadBuffer = read_buffer_.data();
  }
  // The missing-file error was shown once with this code, and the program asked to quit.
  void ExpectMissingFile(const char* code) {
    auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ファイルが存在しません。");
    EXPECT_EQ(boxes[0].text, std::string("エラーコード[") + code + "]");
    EXPECT_EQ(AtomicLoad(QuitRequested), 1);
    AtomicStore(QuitRequested, int32_t(0));
  }
  TempDir dir_;
  Bytes read_buffer_;

 private:
  int saved_w_ = 0, saved_h_ = 0;
  uint8_t* saved_read_ = nullptr;
  uint8_t* saved_layer_ = nullptr;
};

// Two 16 x 4 pictures by hand: picture 0 is one run of 64 pixels (1, 2, 3); picture 1 is
// pixel (9, 9, 9) once, then (4, 5, 6) 63 times, then a run the reader must not reach.
Bytes TwoPictureArchive(const char* second_offset = "0000000a") {
  Bytes p0 = Group({{{1, 2, 3}, 63}});                                   // 6 bytes
  Bytes p1 = Group({{{9, 9, 9}, -1}, {{4, 5, 6}, 62}, {{7, 7, 7}, 5}});  // 14 bytes
  std::string dir = Record("00000000") + Record(second_offset) + Record("00000014") + Record("ffffffff");
  Bytes out = ToBytes(dir);
  out.insert(out.end(), p0.begin(), p0.end());
  out.insert(out.end(), 4, 0xee);  // padding inside entry 0's span
  out.insert(out.end(), p1.begin(), p1.end());
  return out;
}
}  // namespace

TEST(PicHexDirectory, DigitsConvertByCharacterCode) {
  const struct {
    const char* digits;
    uint32_t value;
    bool end;
  } cases[] = {
      {"00000000", 0, false},
      {"0000001a", 26, false},
      {"deadbeef", 0xdeadbeef, false},
      // "A" is 65: 65 - 48 = 17, so a capital digit gives a wrong offset without an error.
      {"0000001A", 1 * 16 + 17, false},
      {"ffffffff", 0xffffffff, true},
      {"fffffffe", 0xfffffffe, false},
  };
  for (const auto& c : cases) {
    const auto* d = reinterpret_cast<const uint8_t*>(c.digits);
    EXPECT_EQ(HexDirectoryOffset(d), c.value) << c.digits;
    EXPECT_EQ(IsHexDirectoryEnd(d), c.end) << c.digits;
  }
}

TEST(PicGroupRle, CountsAndEndsInsideAGroup) {
  // A count of 0 with its bit set writes the pixel once; 65535 writes it 65,536 times.
  Bytes src = Group({{{1, 1, 1}, 0}, {{2, 2, 2}, 65535}, {{3, 3, 3}, -1}, {{4, 4, 4}, -1}});
  const size_t pixels = 1 + 65536 + 1;  // the picture ends after the third run
  Bytes out(pixels * 3 + 6, 0xcc);
  EXPECT_EQ(DecodeGroupRle3(src.data(), src.size(), out.data(), pixels), pixels);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3], 2);
  EXPECT_EQ(out[3 * 65536], 2);
  EXPECT_EQ(out[3 * 65537], 3);
  // The fourth run is not read: nothing after the picture is written.
  for (size_t i = pixels * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0xcc) << i;

  // 4-byte pixels: the alpha goes three times into the mask.
  Bytes src4 = Group({{{10, 20, 30, 40}, 1}, {{50, 60, 70, 80}, -1}});
  Bytes colour(9, 0), mask(9, 0);
  EXPECT_EQ(DecodeGroupRle4(src4.data(), src4.size(), colour.data(), mask.data(), 3), 3u);
  EXPECT_EQ(colour, (Bytes{10, 20, 30, 10, 20, 30, 50, 60, 70}));
  EXPECT_EQ(mask, (Bytes{40, 40, 40, 40, 40, 40, 80, 80, 80}));

  // Data that ends early stops at the last whole run; a count cut in half writes nothing.
  Bytes cut = Group({{{5, 5, 5}, -1}, {{6, 6, 6}, 3}});
  cut.pop_back();
  Bytes out2(30, 0xcc);
  EXPECT_EQ(DecodeGroupRle3(cut.data(), cut.size(), out2.data(), 10), 1u);
  EXPECT_EQ(out2[3], 0xcc);
}

TEST(PicGroupRle, FastDecodersMatchTheReference) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const int pb = round % 2 ? 4 : 3;
    // Random groups: mostly single pixels, some short and some long runs.
    Bytes src;
    const int groups = 1 + int(rng() % 60);
    for (int g = 0; g < groups; ++g) {
      const uint8_t flag = (rng() % 3 == 0) ? 0 : uint8_t(rng());
      src.push_back(flag);
      for (int k = 0; k < 8; ++k) {
        for (int b = 0; b < pb; ++b) src.push_back(uint8_t(rng()));
        if (flag >> k & 1) {
          const uint32_t n = rng() % 5 == 0 ? rng() % 300 : rng() % 12;
          src.push_back(uint8_t(n >> 8));
          src.push_back(uint8_t(n));
        }
      }
    }
    src.resize(src.size() - rng() % std::min<size_t>(src.size(), 60));  // often cut mid-group
    const size_t pixels = 1 + rng() % 3000;
    Bytes fast(pixels * 3 + 16, 0xcc), ref(pixels * 3 + 16, 0xcc);
    Bytes fast_mask(pixels * 3 + 16, 0xcc), ref_mask(pixels * 3 + 16, 0xcc);
    size_t a, b;
    if (pb == 3) {
      // Both 3-byte decoders: the one this processor takes and the plain one.
      a = (round / 2 % 2 ? DecodeGroupRle3Plain : DecodeGroupRle3)(src.data(), src.size(), fast.data(), pixels);
    } else {
      a = DecodeGroupRle4(src.data(), src.size(), fast.data(), fast_mask.data(), pixels);
    }
    b = DecodeGroupRleReference(src.data(), src.size(), pb, ref.data(), ref_mask.data(), pixels);
    ASSERT_EQ(a, b) << "round " << round;
    // The decoded pixels agree; past them the fast decoder may have left bytes of the
    // picture's own runs, but never beyond the picture.
    ASSERT_EQ(0, std::memcmp(fast.data(), ref.data(), a * 3)) << "round " << round;
    ASSERT_EQ(0, std::memcmp(fast_mask.data(), ref_mask.data(), a * 3)) << "round " << round;
    for (size_t i = pixels * 3; i < fast.size(); ++i) {
      ASSERT_EQ(fast[i], 0xcc) << "round " << round;
    }
    if (a == pixels) {
      ASSERT_EQ(fast, ref) << "round " << round;
    }
  }
}

// Pictures of each kind through the encoder, decoded whole, cut anywhere and into
// pictures shorter or longer than their code: flat, runs of fixed lengths, mixed short
// runs, noise, groups that repeat their flag and counts, and runs either side of 8 and 21
// pixels, with both pixel sizes.
TEST(PicGroupRle, FastDecodersMatchTheReferenceOnEveryKindOfPicture) {
  std::mt19937 rng(11);
  for (int round = 0; round < 900; ++round) {
    const int pb = round % 2 ? 4 : 3;
    const int kind = round / 2 % 9;
    const size_t length = 1 + rng() % (kind == 0 ? 200000 : 5000);
    Bytes pic(length * size_t(pb));
    uint8_t px[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    const size_t run = kind == 1 ? 2 : kind == 2 ? 4 : kind == 3 ? 16 + rng() % 60 : 1;
    size_t next_change = 0, runs_made = 0;
    // Kind 7: eight run lengths of 1 to 8 (or 1 and 2) over and over, so that groups repeat
    // their flag and counts, now and then a new eight.
    size_t pattern[8];
    const auto new_pattern = [&] {
      const size_t longest = rng() % 2 ? 2 : 8;
      for (auto& n : pattern) n = 1 + rng() % longest;
    };
    new_pattern();
    for (size_t i = 0; i < length; ++i) {
      const bool change = kind == 0 ? false
                          : kind <= 3 ? i % run == 0
                          : kind == 4 ? rng() % 3 == 0  // runs of 1 to about 8
                          : kind == 5 ? true            // noise
                                      : i == next_change;
      if (kind == 6 && i == next_change) next_change = i + 1 + rng() % 24;  // runs of 1 to 24
      if (kind == 7 && i == next_change) {
        if (rng() % 40 == 0) new_pattern();
        next_change = i + pattern[runs_made++ % 8];
      }
      if (kind == 8 && i == next_change) next_change = i + (rng() % 8 ? 9 + rng() % 16 : 1);  // 9 to 24
      if (change) {
        for (auto& b : px) b = uint8_t(kind == 5 ? rng() : px[0] + 1 + rng() % 3);
      }
      std::memcpy(&pic[i * size_t(pb)], px, size_t(pb));
    }
    Bytes src = EncodeGroupRle(pic.data(), length, pb);
    if (rng() % 2) src.resize(src.size() - rng() % std::min<size_t>(src.size(), kind == 7 ? 400 : 80));
    const size_t pixels = rng() % 3 ? length : 1 + rng() % (length + 100);
    Bytes fast(pixels * 3 + 64, 0xcc), ref(pixels * 3 + 64, 0xcc);
    Bytes fast_mask(pixels * 3 + 64, 0xcc), ref_mask(pixels * 3 + 64, 0xcc);
    size_t a;
    if (pb == 3) {
      a = (round / 18 % 2 ? DecodeGroupRle3Plain : DecodeGroupRle3)(src.data(), src.size(), fast.data(), pixels);
    } else {
      a = DecodeGroupRle4(src.data(), src.size(), fast.data(), fast_mask.data(), pixels);
    }
    const size_t b = DecodeGroupRleReference(src.data(), src.size(), pb, ref.data(), ref_mask.data(), pixels);
    ASSERT_EQ(a, b) << "round " << round;
    ASSERT_EQ(0, std::memcmp(fast.data(), ref.data(), a * 3)) << "round " << round;
    ASSERT_EQ(0, std::memcmp(fast_mask.data(), ref_mask.data(), a * 3)) << "round " << round;
    for (size_t i = pixels * 3; i < fast.size(); ++i) {
      ASSERT_EQ(fast[i], 0xcc) << "round " << round;
      ASSERT_EQ(fast_mask[i], 0xcc) << "round " << round;
    }
    if (a == pixels) {
      ASSERT_EQ(fast, ref) << "round " << round;
      ASSERT_EQ(fast_mask, ref_mask) << "round " << round;
    }
  }
}

TEST(PicGroupRle, EncoderRoundTripsAndSplitsLongRuns) {
  std::mt19937 rng(3);
  for (int pb : {3, 4}) {
    const size_t pixels = 70000 + 1000;
    Bytes pic(pixels * size_t(pb));
    // 70,000 equal pixels (two runs), then noise and short runs.
    for (size_t i = 70000; i < pixels; ++i)
      for (int b = 0; b < pb; ++b) pic[i * pb + b] = uint8_t(rng() % 3);
    Bytes code = EncodeGroupRle(pic.data(), pixels, pb);
    EXPECT_EQ(code[0] & 3, 3) << "the first two runs carry counts";
    EXPECT_EQ(code[1 + pb], 0xff);
    EXPECT_EQ(code[2 + pb], 0xff);
    Bytes colour(pixels * 3), mask(pixels * 3);
    ASSERT_EQ(DecodeGroupRleReference(code.data(), code.size(), pb, colour.data(), mask.data(), pixels), pixels);
    for (size_t i = 0; i < pixels; ++i) {
      ASSERT_EQ(0, std::memcmp(&colour[i * 3], &pic[i * pb], 3)) << i;
      if (pb == 4) {
        ASSERT_EQ(mask[i * 3 + 1], pic[i * pb + 3]) << i;
      }
    }
  }
}

TEST_F(PicScreen, ImageArchiveReadsTwoHandMadePictures) {
  WriteFile(dir_ / "Data00.odn", TwoPictureArchive());
  WriteFile(dir_ / "data07.ODN", TwoPictureArchive());
  ScopedWorkingFolder cwd(dir_.path());
  Bytes dst(16 * 4 * 3 + 8, 0);
  ASSERT_TRUE(LoadRgbImage(dst.data(), 0, 0));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dst[3 * i + 2], 3) << i;
  ASSERT_TRUE(LoadRgbImage(dst.data(), 7, 1));  // any selector but 0 is Data07.odn
  EXPECT_EQ(dst[0], 9);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(dst[3 * i], 4) << i;
  EXPECT_EQ(dst[192], 0) << "spare bytes untouched";
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(PicScreen, BadImageArchivesNeverReadOrWriteOutsideTheirBuffers) {
  const Bytes good = TwoPictureArchive();
  const struct {
    const char* name;
    Bytes file;
    int entry;
    bool changed;  // the destination gets anything
  } cases[] = {
      // "A" reads as 17: entry 1 starts 7 bytes late, inside its own data; no error.
      {"capital digit", TwoPictureArchive("0000000A"), 1, false},
      {"past the directory", good, 9, false},
      {"negative entry", good, -1, false},
      {"end record as entry", good, 2, false},
      {"absurd offset", TwoPictureArchive("fff00000"), 1, false},
      {"next before this", TwoPictureArchive("00000000") /* entry 0 then has length 0 */, 0, false},
      {"truncated body", Bytes(good.begin(), good.end() - 6), 1, true},
      {"truncated directory", Bytes(good.begin(), good.begin() + 40), 0, false},
      {"no terminator", ToBytes(Record("00000000") + Record("00000006")), 0, false},
      {"empty file", Bytes{}, 0, false},
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / "Data00.odn", c.file);
    ScopedWorkingFolder cwd(dir_.path());
    Bytes dst(16 * 4 * 3 + 8, 0xaa);
    EXPECT_TRUE(LoadRgbImage(dst.data(), 0, c.entry)) << c.name;
    const bool changed = dst != Bytes(dst.size(), 0xaa);
    EXPECT_EQ(changed, c.changed) << c.name;
    for (size_t i = 192; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xaa) << c.name;
  }
  // A screen-size picture bigger than its destination leaves it alone.
  WriteFile(dir_ / "Data00.odn", good);
  ScopedWorkingFolder cwd(dir_.path());
  Bytes glyphs(GlyphBufferSize(), 0xaa);
  uint8_t* saved = GlyphBuffer;
  GlyphBuffer = glyphs.data();
  UseScreen(1024, 768);
  EXPECT_TRUE(LoadRgbImage(GlyphBuffer, 0, 0));
  GlyphBuffer = saved;
  EXPECT_EQ(glyphs, Bytes(glyphs.size(), 0xaa));
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(PicScreen, MissingArchivesGiveTheirMessages) {
  ScopedWorkingFolder cwd(dir_.path());
  Bytes dst(200, 0), mask(200, 0);
  EXPECT_FALSE(LoadRgbImage(dst.data(), 0, 0));
  ExpectMissingFile("0x18568700");
  EXPECT_FALSE(LoadRgbImage(dst.data(), 1, 0));
  ExpectMissingFile("0x18568700");
  EXPECT_EQ(LoadRgbaImage(0, dst.data(), mask.data(), 2, 2), 0);
  ExpectMissingFile("0x18569501");
  EXPECT_EQ(LoadRgbaImage(1502, dst.data(), mask.data(), 2, 2), 0);
  ExpectMissingFile("0x18569501");
  EXPECT_EQ(LoadPartsImage(0, dst.data(), mask.data(), 2, 2), 0);
  ExpectMissingFile("0x18569501");
  EXPECT_FALSE(LoadRawFrame(0, dst.data()));
  ExpectMissingFile("0x18947805");
  EXPECT_FALSE(SlideshowLoaderThread(0));
  ExpectMissingFile("0x18568700");
}

TEST_F(PicScreen, RgbaArchivesSplitAt1502AndKeepAlphaInTheMask) {
  // data01.odn: 1502 entries, only the last holds a picture; data05.odn: one entry.
  const Bytes pic = Group({{{1, 2, 3, 200}, 2}, {{7, 8, 9, 0}, -1}});
  Bytes d01;
  const uint32_t body = (1502 + 1) * 16;
  for (int n = 0; n <= 1502; ++n) {
    char rec[17];
    std::snprintf(rec, sizeof rec, "%08x%08x", n, body + (n == 1502 ? uint32_t(pic.size()) : 0));
    d01.insert(d01.end(), rec, rec + 16);
  }
  d01.insert(d01.end(), pic.begin(), pic.end());
  const Bytes pic5 = Group({{{4, 4, 4, 9}, 3}});
  Bytes d05 = ToBytes(Record("00000020") + Record("00000027"));
  d05.insert(d05.end(), pic5.begin(), pic5.end());
  WriteFile(dir_ / "data01.odn", d01);
  WriteFile(dir_ / "DATA05.odn", d05);
  WriteFile(dir_ / "data08.odn", d05);
  ScopedWorkingFolder cwd(dir_.path());

  Bytes colour(12, 0), mask(12, 0);
  EXPECT_EQ(LoadRgbaImage(1501, colour.data(), mask.data(), 2, 2), 0);
  EXPECT_EQ(colour, (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 7, 8, 9}));
  EXPECT_EQ(mask, (Bytes{200, 200, 200, 200, 200, 200, 200, 200, 200, 0, 0, 0}));
  EXPECT_EQ(LoadRgbaImage(1502, colour.data(), mask.data(), 2, 2), 0);
  EXPECT_EQ(colour, Bytes(12, 4));
  EXPECT_EQ(mask, Bytes(12, 9));
  std::fill(colour.begin(), colour.end(), 0);
  EXPECT_EQ(LoadPartsImage(0, colour.data(), mask.data(), 2, 1), 0);
  EXPECT_EQ(colour, (Bytes{4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0}));
  // Entries past the directory, empty entries and bad sizes change nothing.
  const Bytes before = colour;
  for (int bad : {0, 5, 1503, -1}) LoadRgbaImage(bad, colour.data(), mask.data(), 2, 2);
  LoadPartsImage(0, colour.data(), mask.data(), 0, 5);
  LoadPartsImage(0, colour.data(), mask.data(), -2, 5);
  EXPECT_EQ(colour, before);
  // Larger than a known destination: refused.
  Bytes glyphs(GlyphBufferSize(), 0xaa);
  uint8_t* saved = GlyphMask;
  GlyphMask = glyphs.data();
  LoadPartsImage(0, colour.data(), GlyphMask, 1024, 768);
  GlyphMask = saved;
  EXPECT_EQ(glyphs, Bytes(glyphs.size(), 0xaa));
  EXPECT_EQ(colour, before);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(PicScreen, RawFramesStartAtOffsetZeroAndStopAtTheFileEnd) {
  // Three frames of 16 x 4 x 3 = 192 bytes, the last one cut short.
  Bytes file;
  for (int f = 0; f < 3; ++f) file.insert(file.end(), 192, uint8_t(f + 1));
  file.resize(file.size() - 100);
  WriteFile(dir_ / "data05.odn", file);
  ScopedWorkingFolder cwd(dir_.path());
  Bytes dst(200, 0);
  ASSERT_TRUE(LoadRawFrame(0, dst.data()));
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[191], 1);
  EXPECT_EQ(dst[192], 0);
  ASSERT_TRUE(LoadRawFrame(2, dst.data()));
  EXPECT_EQ(dst[91], 3);
  EXPECT_EQ(dst[92], 1) << "the missing tail keeps the old bytes";
  Bytes untouched = dst;
  EXPECT_TRUE(LoadRawFrame(3, dst.data()));
  EXPECT_TRUE(LoadRawFrame(-1, dst.data()));
  EXPECT_TRUE(LoadRawFrame(1 << 30, dst.data()));
  EXPECT_EQ(dst, untouched);
}

TEST_F(PicScreen, SlideshowLoaderCopiesIntoLayerImage1) {
  WriteFile(dir_ / "Data00.odn", TwoPictureArchive());
  ScopedWorkingFolder cwd(dir_.path());
  Bytes layer(PictureBufferSize(), 0);
  LayerImage1 = layer.data();
  StartSlideshowLoader(1);
  StartSlideshowLoader(0);  // joins the first
  JoinSlideshowLoader();
  for (int i = 0; i < 64; ++i) ASSERT_EQ(layer[3 * i], 1) << i;
  StartSlideshowLoader(1);
  JoinSlideshowLoader();
  EXPECT_EQ(layer[0], 9);
  EXPECT_EQ(layer[3], 4);
  // A bad entry leaves the layer as it was.
  const Bytes before = layer;
  EXPECT_TRUE(SlideshowLoaderThread(40));
  EXPECT_EQ(layer, before);
}

TEST_F(PicScreen, PackerArchivesReadBack) {
  std::mt19937 rng(11);
  std::vector<Bytes> rgb(3), rgba(2);
  std::vector<Bytes> rgb_code, rgba_code;
  for (auto& p : rgb) {
    p.resize(64 * 3);
    for (auto& b : p) b = uint8_t(rng() % 4);
    rgb_code.push_back(EncodeGroupRle(p.data(), 64, 3));
  }
  for (auto& p : rgba) {
    p.resize(6 * 4);
    for (auto& b : p) b = uint8_t(rng() % 2 * 100);
    rgba_code.push_back(EncodeGroupRle(p.data(), 6, 4));
  }
  rgb_code[1].clear();  // an empty entry (a gap in the source numbers)
  WriteFile(dir_ / "Data00.odn", BuildImageArchive(rgb_code));
  WriteFile(dir_ / "data08.odn", BuildRgbaArchive(rgba_code));
  ScopedWorkingFolder cwd(dir_.path());
  Bytes dst(200, 0x55);
  ASSERT_TRUE(LoadRgbImage(dst.data(), 0, 2));
  EXPECT_EQ(0, std::memcmp(dst.data(), rgb[2].data(), 192));
  ASSERT_TRUE(LoadRgbImage(dst.data(), 0, 0));
  EXPECT_EQ(0, std::memcmp(dst.data(), rgb[0].data(), 192));
  const Bytes before = dst;
  ASSERT_TRUE(LoadRgbImage(dst.data(), 0, 1));
  EXPECT_EQ(dst, before);
  Bytes colour(18), mask(18);
  LoadPartsImage(1, colour.data(), mask.data(), 3, 2);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(0, std::memcmp(&colour[3 * i], &rgba[1][4 * i], 3)) << i;
    EXPECT_EQ(mask[3 * i + 2], rgba[1][4 * i + 3]) << i;
  }
}
