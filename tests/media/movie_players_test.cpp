// The movie archive, the archive stream, the texture renderer and the decoder over movies
// made by the packer's encoder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include "core/format_keys.h"
#include "core/picture_presenter.h"
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "media/movie_archive.h"
#include "media/stream_input.h"
#include "media/texture_renderer.h"
#include "platform/files.h"
#include "platform/movie_decoder.h"
#include "state/atomic.h"
#include "state/game_state.h"
#include "state/movie.h"
#include "state/system_info.h"
#include "state/transitions.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"
#include "tools/pack/movie_encode.h"
#include "tools/pack/movie_file_pack.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Copies exactly eight characters, so a terminator never reaches the archive.
void Field(Bytes* out, const char* text) { out->insert(out->end(), text, text + 8); }
// Stores a number as the archive does: XORed with the mask, then printed as eight hex digits. The
// ninth char holds the terminator that snprintf writes.
void MaskedField(Bytes* out, uint32_t v) {
  char t[9];
  std::snprintf(t, sizeof t, "%08X", unsigned(v ^ kMovieArchiveMask));
  Field(out, t);
}
// Byte i is base + 7 * i modulo 256. As 7 is odd, the values repeat only after 256 bytes, so data
// read from a slightly wrong offset does not match.
Bytes Pattern(size_t n, uint8_t base) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(base + i * 7);
  return b;
}

// Three entries of 150, 40 and 120 bytes, written by hand (upper-case digits).
Bytes HandMadeArchive() {
  Bytes a;
  MaskedField(&a, 3);
  MaskedField(&a, 150);
  MaskedField(&a, 40);
  MaskedField(&a, 120);
  for (auto [size, base] : {std::pair{150, 1}, {40, 90}, {120, 200}}) {
    Bytes e = Pattern(size_t(size), uint8_t(base));
    // Scrambling covers at most the first 100 bytes, so the 40-byte entry is scrambled over its
    // whole length and the others in part.
    const int n = std::min(size, 100);
    uint8_t key = kMovieScrambleSeed;
    // The key doubles for each byte and is cut to 8 bits. After eight doublings it is 0, so from
    // byte 8 onward the XOR changes nothing, which is what MovieScrambleKey(8) == 0 checks below.
    for (int j = 0; j < n; ++j, key = uint8_t(key * 2)) e[size_t(j)] ^= key;
    a.insert(a.end(), e.begin(), e.end());
  }
  return a;
}

TEST(MovieArchive, EntriesOfAHandMadeArchiveAreFoundAndUnscrambled) {
  const Bytes a = HandMadeArchive();
  EXPECT_EQ(MovieScrambleKey(0), kMovieScrambleSeed);
  EXPECT_EQ(MovieScrambleKey(1), uint8_t(kMovieScrambleSeed * 2));
  EXPECT_EQ(MovieScrambleKey(8), 0);
  for (auto [entry, size, base] : {std::tuple{0, 150, 1}, {1, 40, 90}, {2, 120, 200}}) {
    Bytes out;
    ASSERT_TRUE(ReadMovieArchiveEntry(a.data(), a.size(), entry, &out)) << entry;
    EXPECT_EQ(out, Pattern(size_t(size), uint8_t(base))) << entry;
  }
  // Byte 100 onward is read as stored: entry 0 starts at 8 + 8n.
  Bytes out;
  ASSERT_TRUE(ReadMovieArchiveEntry(a.data(), a.size(), 0, &out));
  // With three entries the header takes 8 + 3 * 8 = 32 bytes, so byte 100 of entry 0 sits at 132
  // in the archive.
  EXPECT_EQ(out[100], a[32 + 100]);
}

TEST(MovieArchive, BadArchivesAreRefused) {
  struct Case {
    const char* name;
    // Damages a fresh copy of the good archive, so one case cannot affect the next.
    std::function<void(Bytes*)> spoil;
    int entry;
  };
  // The last number is the entry asked for, chosen so that the damage matters to it. Size fields
  // start at byte 8, eight bytes apart, so cutting the archive to 20 bytes leaves the count and
  // one and a half sizes.
  const Case cases[] = {
      {"entry past the count", [](Bytes*) {}, 3},
      {"negative entry", [](Bytes*) {}, -1},
      {"count of 65", [](Bytes* a) {
         Bytes f;
         MaskedField(&f, 65);
         std::copy(f.begin(), f.end(), a->begin());
       }, 0},
      {"negative count", [](Bytes* a) {
         Bytes f;
         // As a signed 32-bit number this is -16.
         MaskedField(&f, 0xfffffff0u);
         std::copy(f.begin(), f.end(), a->begin());
       }, 0},
      {"garbage count", [](Bytes* a) { std::memcpy(a->data(), "zzzzzzzz", 8); }, 0},
      {"negative size", [](Bytes* a) {
         Bytes f;
         MaskedField(&f, 0x80000001u);
         // This spoils the size of entry 0 while entry 1 is requested: an entry starts after the
         // sizes of those before it, so a bad earlier size has to be caught too.
         std::copy(f.begin(), f.end(), a->begin() + 8);
       }, 1},
      {"size past the end", [](Bytes* a) {
         Bytes f;
         // Entry 2 is the last one and has 120 bytes, so 121 reaches just one byte past the end of
         // the archive.
         MaskedField(&f, 121);
         std::copy(f.begin(), f.end(), a->begin() + 24);
       }, 2},
      {"truncated table", [](Bytes* a) { a->resize(20); }, 0},
      {"truncated entry", [](Bytes* a) { a->resize(a->size() - 1); }, 2},
  };
  for (const Case& c : cases) {
    Bytes a = HandMadeArchive();
    c.spoil(&a);
    Bytes out;
    EXPECT_FALSE(ReadMovieArchiveEntry(a.data(), a.size(), c.entry, &out)) << c.name;
  }
  // Text above 7fffffff reads as 7fffffff: a size that large is past the end.
  Bytes a = HandMadeArchive();
  std::memcpy(a.data() + 8, "ffffffff", 8);
  Bytes out;
  EXPECT_FALSE(ReadMovieArchiveEntry(a.data(), a.size(), 1, &out));
  // The limit applies to the text before the mask is removed, so the result is 7fffffff XOR the
  // mask and not 7fffffff itself.
  EXPECT_EQ(ParseMovieArchiveField(reinterpret_cast<const uint8_t*>("ffffffff")),
            int32_t(0x7fffffffu ^ kMovieArchiveMask));
}

TEST(MovieArchive, ThePackersArchiveReadsBack) {
  // The sizes fall on both sides of the 100-byte scrambled stretch, and the empty entry must not
  // shift the start of the one after it.
  const std::vector<Bytes> entries = {Pattern(300, 3), Pattern(99, 4), Pattern(0, 5), Pattern(1000, 6)};
  const Bytes a = BuildMovieArchive(entries);
  for (size_t k = 0; k < entries.size(); ++k) {
    Bytes out;
    ASSERT_TRUE(ReadMovieArchiveEntry(a.data(), a.size(), int(k), &out)) << k;
    EXPECT_EQ(out, entries[k]) << k;
  }
}

TEST(StreamInput, ReadsSeeksStatsAndClones) {
  TempDir dir;
  const std::vector<Bytes> entries = {Pattern(200, 1), Pattern(6000, 9)};
  const Bytes a = BuildMovieArchive(entries);
  const std::string kept = GetWorkingFolder();
  ASSERT_TRUE(SetWorkingFolder(dir.path()));
  // Changes the folder back even when an ASSERT leaves the test early. It is declared after dir,
  // so it is destroyed first and the process has left the temporary folder before dir goes.
  struct Restore {
    std::string folder;
    ~Restore() { SetWorkingFolder(folder); }
  } restore{kept};
  const std::string path = "movie.odn";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(a.data(), 1, a.size(), f);
  std::fclose(f);
  // The last argument picks the entry: 1 is the 6000-byte one. Index 2 is past the two entries and
  // fails at the end of the test.
  CStreamInput s(path, 0, 1);
  ASSERT_TRUE(s.Ok());
  StreamStat st;
  EXPECT_EQ(s.Stat(&st), S_OK);
  EXPECT_EQ(st.type, kStreamTypeStream);
  EXPECT_EQ(st.size, 6000u);
  EXPECT_EQ(s.Stat(nullptr), STG_E_INVALIDPOINTER);
  uint64_t at = 0;
  EXPECT_EQ(s.Seek(5000, kStreamSeekSet, &at), S_OK);
  EXPECT_EQ(at, 5000u);
  std::unique_ptr<CStreamInput> clone;
  EXPECT_EQ(s.Clone(&clone), S_OK);
  uint8_t b = 0;
  uint32_t got = 0;
  // The clone reads without a seek of its own, so getting byte 5000 shows that it took over the
  // position of the stream it was made from.
  EXPECT_EQ(clone->Read(&b, 1, &got), S_OK);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(b, entries[1][5000]);
  // 6000 - 10 = 5990, so the next read of 64 bytes can deliver just 10. A short read still returns
  // S_OK, and callers have to look at the count.
  EXPECT_EQ(s.Seek(-10, kStreamSeekEnd, &at), S_OK);
  EXPECT_EQ(at, 5990u);
  uint8_t buf[64];
  EXPECT_EQ(s.Read(buf, 64, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(s.Read(buf, 64, &got), S_OK);  // past the end
  EXPECT_EQ(got, 0u);
  // A seek to before the start is accepted; the position shows its effect at the read, which
  // succeeds with 0 bytes.
  EXPECT_EQ(s.Seek(-100, kStreamSeekSet, nullptr), S_OK);
  EXPECT_EQ(s.Read(buf, 64, &got), S_OK);  // before the start
  EXPECT_EQ(got, 0u);
  // 7 is no seek origin, and this is refused, unlike an out-of-range position.
  EXPECT_EQ(s.Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_FALSE(CStreamInput(path, 0, 2).Ok());
  EXPECT_FALSE(CStreamInput("none.odn", 0, 0).Ok());
}

class TextureRenderer : public ::testing::Test {
 protected:
  // The tests change global state such as MovieState, so the engine is reset on both sides of each
  // one.
  void SetUp() override { ResetEngineForTest(); }
  void TearDown() override { ResetEngineForTest(); }
};

TEST_F(TextureRenderer, TakesOnly24BitVideo) {
  CTextureRenderer r;
  MovieMediaType t;
  EXPECT_EQ(r.CheckMediaType(t), S_OK);
  t.rgb24 = false;
  EXPECT_EQ(r.CheckMediaType(t), E_FAIL);
  t.rgb24 = true;
  t.video = false;
  EXPECT_EQ(r.CheckMediaType(t), E_FAIL);
  t.video_info = false;
  // The type is still not video here, yet the answer is E_INVALIDARG and not E_FAIL: missing video
  // info takes precedence over the wrong kind of media.
  EXPECT_EQ(r.CheckMediaType(t), E_INVALIDARG);
  t = MovieMediaType{};
  t.width = 321;
  t.height = -240;
  // The same type and format are refused with true and accepted with false, so the last argument
  // alone decides here.
  EXPECT_EQ(r.SetMediaType(t, 22, true), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(r.SetMediaType(t, 22, false), S_OK);
  EXPECT_EQ(r.Height(), 240);
  // A row of 321 pixels needs 963 bytes and is padded to a multiple of 4, giving 964. The negative
  // height above counts by its absolute value.
  EXPECT_EQ(r.Stride(), 964);
}

TEST_F(TextureRenderer, ConvertsAndPlacesThePictureTopDown) {
  for (int format : {kTextureFormatA8R8G8B8, kTextureFormatA1R5G5B5}) {
    CTextureRenderer r;
    MovieMediaType t;
    t.width = 320;
    t.height = 240;
    ASSERT_EQ(r.SetMediaType(t, format, true), S_OK);
    Bytes sample(size_t(r.Stride()) * 240, 0);
    // The bottom row (first in the sample) is the colour; the top row white.
    for (int x = 0; x < 320; ++x) {
      // The sample stores blue, green, red: 0x18, 0x40, 0xF8.
      sample[size_t(3 * x)] = 0x18, sample[size_t(3 * x + 1)] = 0x40, sample[size_t(3 * x + 2)] = 0xF8;
      std::memset(&sample[size_t(r.Stride()) * 239 + size_t(3 * x)], 0xff, 3);
    }
    AtomicStore(MovieState, int32_t(0));
    // With MovieState 0 the sample is accepted with S_OK but the surface stays as it was. The same
    // call after the state becomes 1 draws.
    EXPECT_EQ(r.DoRenderSample(sample.data(), sample.size()), S_OK);
    const MovieTextureSurface& s = r.Surface();
    EXPECT_EQ(s.bytes[size_t(s.pitch) * 239], 0) << "nothing drawn without a movie";
    AtomicStore(MovieState, int32_t(1));
    EXPECT_EQ(r.DoRenderSample(sample.data(), sample.size()), S_OK);
    // Sample row 0 lands in surface row 239, and 319 is the last pixel of that row, at 4 or 2
    // bytes a pixel.
    const uint8_t* bottom = &s.bytes[size_t(s.pitch) * 239 + 319 * (format == kTextureFormatA8R8G8B8 ? 4 : 2)];
    const uint8_t* top = &s.bytes[0];
    if (format == kTextureFormatA8R8G8B8) {
      EXPECT_EQ(Bytes(bottom, bottom + 4), (Bytes{0x18, 0x40, 0xF8, 0xFF}));
      EXPECT_EQ(Bytes(top, top + 4), (Bytes{0xff, 0xff, 0xff, 0xff}));
    } else {
      // Five bits are kept per colour: red 0xF8 >> 3 = 31, green 0x40 >> 3 = 8, blue 0x18 >> 3 =
      // 3. With the alpha bit this gives 0x8000 + 0x7C00 + 0x100 + 3 = 0xFD03.
      EXPECT_EQ(bottom[0] | bottom[1] << 8, 0xFD03);
      EXPECT_EQ(top[0] | top[1] << 8, 0xFFFF);
    }
    // Nothing past the movie's area.
    EXPECT_EQ(s.bytes[size_t(s.pitch) * 240], 0);
    // Column 320 is the first one right of the picture; the surface is wider and taller than the
    // movie, and the rest has to stay 0.
    EXPECT_EQ(s.bytes[320 * (format == kTextureFormatA8R8G8B8 ? 4 : 2)], 0);
    // A short sample is dropped.
    EXPECT_EQ(r.DoRenderSample(sample.data(), sample.size() - 1), E_FAIL);
  }
}

TEST(TextureRendererRows, TheFastRowMatchesThePlainOne) {
  // Widths just below, at and above 8, 16 and 512, with 0 and odd ones, would expose a fast row
  // that mishandles the pixels left over from a block.
  for (int w : {0, 1, 5, 6, 7, 8, 9, 15, 16, 17, 21, 22, 32, 320, 321, 511, 512}) {
    Bytes src(size_t(w) * 3 + 1);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 73 + 11);
    // Four bytes of 0x55 follow the row in both buffers and are compared too, so a fast row that
    // writes further than the plain one fails.
    Bytes fast(size_t(w) * 4 + 4, 0x55), plain(size_t(w) * 4 + 4, 0x55);
    ConvertMovieRowToA8R8G8B8(src.data(), fast.data(), w);
    ConvertMovieRowToA8R8G8B8Reference(src.data(), plain.data(), w);
    EXPECT_EQ(fast, plain) << w;
  }
}

// Four flat frames (red, green, blue, white) at 25 a second with a tone.
MovieSources FlatFrames(int w, int h) {
  MovieSources m;
  m.width = w;
  m.height = h;
  m.rate = 25;
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (const auto& c : colours) {
    Bytes f(size_t(w) * h * 4);
    for (size_t i = 0; i < f.size(); i += 4) f[i] = c[0], f[i + 1] = c[1], f[i + 2] = c[2], f[i + 3] = 255;
    m.rgba.push_back(f);
  }
  // 44100 / 25 = 1764 sample pairs per picture, times 4 pictures, times 2 channels: the sound
  // lasts 0.16 s, as long as the video.
  m.stereo.assign(size_t(44100 / 25 * 4) * 2, 0);
  // i / 2 is the same for left and right, so both channels carry one square wave with a period of
  // 100 samples, which is 441 Hz.
  for (size_t i = 0; i < m.stereo.size(); ++i) m.stereo[i] = int16_t((i / 2) % 100 < 50 ? 8000 : -8000);
  return m;
}

TEST(MovieDecoderTest, EncodedMoviesDecodeTheirFramesInOrder) {
  const uint8_t want[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};  // B, G, R
  for (const char* container : {"mpeg", "asf"}) {
    std::string why;
    auto bytes = std::make_shared<Bytes>(EncodeMovie(FlatFrames(64, 48), container, &why));
    ASSERT_FALSE(bytes->empty()) << container << ": " << why;
    auto d = MovieDecoder::Open(MemoryMovieSource(bytes), container);
    ASSERT_TRUE(d) << container;
    EXPECT_EQ(d->Width(), 64);
    EXPECT_EQ(d->Height(), 48);
    // Four frames of 40 ms make 160 ms; the tolerance is a little more than one frame.
    EXPECT_NEAR(double(d->DurationMs()), 160.0, 45.0) << container;
    EXPECT_GT(d->Audio().size(), size_t(44100 / 10)) << container;
    d->SetOutputSize(32, 24);
    // The second pass checks that Rewind brings back the same pictures and starts the frame times
    // from 0 again.
    for (int pass = 0; pass < 2; ++pass) {
      int n = 0;
      while (d->NextFrame()) {
        // Stops the test before an extra frame could index past the four expected colours.
        ASSERT_LT(n, 4) << container;
        // Row 12, column 16 is the middle of the 32 x 24 output. The wide colour tolerance below
        // allows for lossy compression.
        const uint8_t* p = d->Frame() + size_t(d->OutputStride()) * 12 + 16 * 3;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[n][c], 40) << container << " frame " << n;
        EXPECT_NEAR(double(d->FrameTimeMs()), n * 40.0, 2.0);
        ++n;
      }
      EXPECT_EQ(n, 4) << container;
      ASSERT_TRUE(d->Rewind());
    }
  }
}

TEST(MovieDecoderTest, DamagedMoviesAreRefused) {
  std::string why;
  const Bytes good = EncodeMovie(FlatFrames(32, 32), "mpeg", &why);
  ASSERT_FALSE(good.empty());
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"garbage", Pattern(5000, 17)},
      {"header only", Bytes(good.begin(), good.begin() + 40)},
  };
  for (const auto& [name, bytes] : cases) {
    auto d = MovieDecoder::Open(MemoryMovieSource(std::make_shared<Bytes>(bytes)), "mpeg");
    // Refusal may come at any stage: no decoder, no video stream, or no first picture.
    EXPECT_FALSE(d && d->HasVideo() && d->NextFrame()) << name;
  }
  // A truncated movie plays what it has and ends.
  auto half = std::make_shared<Bytes>(good.begin(), good.begin() + good.size() / 2);
  if (auto d = MovieDecoder::Open(MemoryMovieSource(half), "mpeg")) {
    int n = 0;
    while (d->NextFrame() && n < 100) ++n;
    // The movie was made from four frames, so reaching 100 would mean that decoding does not end.
    // Failing to open the half file is also accepted.
    EXPECT_LT(n, 100);
  }
}

class MemoryMovie : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineForTest(); }
  void TearDown() override { ResetEngineForTest(); }
};

TEST_F(MemoryMovie, AFailedLoadEndsTheMovieAtTheFirstPoll) {
  TempDir dir;
  WriteTextFile(dir.path() + "/bad.odn", "00000001");
  for (const std::string& archive : {dir.path() + "/none.odn", dir.path() + "/bad.odn"}) {
    AtomicStore(MovieState, int32_t(kMovieStatePictures));
    // Cleared for each archive, so that the 1 expected below comes from this movie's end.
    ScriptRuns = 0;
    SetMovieCopyMode(1);
    // Neither this call nor RunMemoryMovie reports the failure here; it shows when PumpMovies sets
    // MovieState to 0 and ScriptRuns to 1.
    StartArchiveMpegMovie(archive.c_str(), 0, false);
    RunMemoryMovie();
    // The logic turn's poll ends the movie mode.
    PumpMovies();
    EXPECT_EQ(AtomicLoad(MovieState), 0) << archive;
    EXPECT_EQ(AtomicLoad(ScriptRuns), 1) << archive;
    StopMovieWatch();
  }
  // Looping or not, a call on no player does nothing.
  EXPECT_EQ(PollWindowMovie(7), 7);
  StopFileMovie();
  ReleaseWindowMovie();
  TearDownMemoryMovie();
}
}  // namespace

namespace {
TEST(MovieDecoderTest, TwoFramesAtFiveASecond) {
  MovieSources m = FlatFrames(32, 32);
  m.rgba.resize(2);
  m.rate = 5;
  // Without sound the two pictures alone set the length: 2 * 200 ms = 400 ms, compared exactly.
  m.stereo.clear();
  std::string why;
  auto bytes = std::make_shared<Bytes>(EncodeMovie(m, "mpeg", &why));
  ASSERT_FALSE(bytes->empty()) << why;
  auto d = MovieDecoder::Open(MemoryMovieSource(bytes), "mpeg");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->DurationMs(), 400);
  std::vector<int64_t> times;
  while (d->NextFrame()) times.push_back(d->FrameTimeMs());
  EXPECT_EQ(times, (std::vector<int64_t>{0, 200}));
}
}  // namespace

namespace {
TEST_F(MemoryMovie, TheWindowPlayerIsDrawnWhereItsWindowWouldBe) {
  TempDir dir;
  std::string why;
  const Bytes movie = EncodeMovie(FlatFrames(32, 32), "mpeg", &why);
  ASSERT_FALSE(movie.empty()) << why;
  const std::string kept = GetWorkingFolder();
  ASSERT_TRUE(SetWorkingFolder(dir.path()));
  struct Restore {
    std::string folder;
    ~Restore() { SetWorkingFolder(folder); }
  } restore{kept};
  ASSERT_TRUE(WriteFileAtomic("w.mpg", movie.data(), movie.size()));
  ScreenWidth = 640;
  // With the state at 0, a movie in the layout must come from the window player and not from an
  // archive movie.
  AtomicStore(MovieState, int32_t(0));
  CreateWindowMovie();
  ASSERT_TRUE(OpenWindowMovie("w.mpg"));
  EXPECT_TRUE(HasWindowMovie());
  EXPECT_FALSE(ComputePresentLayout().movie) << "not before it runs";
  RunWindowMovie();
  const PresentLayout window = ComputePresentLayout();
  ReleaseWindowMovie();
  EXPECT_FALSE(ComputePresentLayout().movie);
  AtomicStore(MovieState, int32_t(1));
  Rec(kRecMovie).X = 5;
  Rec(kRecMovie).Y = 5;
  // Placing an ordinary movie at (5, 5) lets the layout code work out the expected position
  // itself, so the test holds no scaled coordinates.
  const PresentLayout file = ComputePresentLayout();
  EXPECT_TRUE(window.movie);
  EXPECT_FLOAT_EQ(window.movie_x, file.movie_x);
  EXPECT_FLOAT_EQ(window.movie_y, file.movie_y);
  EXPECT_FALSE(OpenWindowMovie("none.mpg"));
  EXPECT_EQ(PollWindowMovie(3), 3);
}
}  // namespace
