// The Ogg memory decoder and the sound archive readers.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "media/ogg_decoder.h"
#include "media/sound_archive.h"
#include "tests/media/sound_fixture.h"

namespace {
// Callers pass ogg.size() to the decoder, not the size of this vector, so that the zeros behind
// the stream are room to spare and not data.
std::vector<uint8_t> WithSpare(const std::string& ogg) {
  std::vector<uint8_t> v(ogg.begin(), ogg.end());
  v.resize(ogg.size() + kOggSpareBytes, 0);
  return v;
}

struct MemoryFile {
  const std::string* data;
  size_t at = 0;
};
// Follows the fread contract that libvorbisfile expects: it returns whole items read, and 0 at the
// end of the data. The byte count is cut to what is left, so it cannot read past the string.
size_t MemRead(void* dst, size_t size, size_t n, void* src) {
  auto* m = static_cast<MemoryFile*>(src);
  size_t bytes = std::min(size * n, m->data->size() - m->at);
  std::memcpy(dst, m->data->data() + m->at, bytes);
  m->at += bytes;
  return size ? bytes / size : 0;
}

// libvorbisfile's decoding of the same stream, converted as our decoder converts.
std::vector<uint8_t> ReferenceDecode(const std::string& ogg, int* channels) {
  MemoryFile m{&ogg};
  OggVorbis_File vf;
  // With no seek callback the library treats the data as a plain forward stream. With no close
  // callback, ov_clear leaves the MemoryFile to this function.
  ov_callbacks cb{MemRead, nullptr, nullptr, nullptr};
  EXPECT_EQ(ov_open_callbacks(&m, &vf, nullptr, 0, cb), 0);
  *channels = ov_info(&vf, -1)->channels;
  std::vector<uint8_t> out;
  float** pcm;
  int section;
  long n;
  // Zero means the end of the stream and a negative value an error; both end the loop.
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    for (long j = 0; j < n; ++j)
      for (int c = 0; c < *channels; ++c) {
        float x = pcm[c][j] * 32767.f;
        // The clamp must come before the integer conversion, which then cuts towards zero. A value
        // of 0.5 becomes 16383.5, then 16383, stored low byte first as FF 3F.
        x = x > 32767.f ? 32767.f : (x < -32768.f ? -32768.f : x);
        int16_t v = int16_t(int32_t(x));
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(uint16_t(v) >> 8));
      }
  }
  ov_clear(&vf);
  return out;
}

// The destination is filled with 0xAB so that a caller can tell bytes the decoder wrote from bytes
// it left alone. Step returns true at once on a decoder whose Init failed, so the loop ends for
// bad streams too.
std::vector<uint8_t> DecodeAll(const std::string& ogg, uint32_t dst_length, int* init_result = nullptr,
                               uint32_t* written = nullptr) {
  auto src = WithSpare(ogg);
  std::vector<uint8_t> dst(dst_length, 0xAB);
  OggMemoryDecoder d;
  int r = d.Init(src.data(), uint32_t(ogg.size()), dst_length);
  if (init_result) *init_result = r;
  int steps = 0;
  while (!d.Step(dst.data())) ++steps;
  if (written) *written = d.written();
  d.Clear();
  EXPECT_FALSE(d.active());
  return dst;
}
}  // namespace

TEST(SndOgg, DecodesLikeVorbisfileMonoAndStereo) {
  for (int channels : {1, 2}) {
    const std::string& ogg = EncodedTone(1.5, 440, 0.5, channels);
    int ch = 0;
    std::vector<uint8_t> ref = ReferenceDecode(ogg, &ch);
    ASSERT_EQ(ch, channels);
    // 1.5 s is 66150 frames of 2 bytes per channel. Checking the reference first keeps a short
    // reference decode from passing as a match.
    ASSERT_EQ(ref.size(), size_t(66150) * channels * 2);
    uint32_t written = 0;
    int init = 0;
    std::vector<uint8_t> ours = DecodeAll(ogg, uint32_t(ref.size()), &init, &written);
    EXPECT_EQ(init, 1);
    EXPECT_EQ(written, ref.size());
    EXPECT_TRUE(ours == ref) << "channels " << channels;
  }
}

TEST(SndOgg, ReadLimitAndDestinationLimit) {
  // One read gives at most 4096 mono samples or 2048 stereo frames.
  for (int channels : {1, 2}) {
    const std::string& ogg = EncodedTone(0.5, 440, 0.5, channels);
    auto src = WithSpare(ogg);
    OggMemoryDecoder d;
    ASSERT_EQ(d.Init(src.data(), uint32_t(ogg.size()), 1 << 20), 1);
    EXPECT_EQ(d.feed().samples_per_read, 4096 / channels);
    d.Clear();
  }
  // Longer decoded PCM than the destination: filled exactly, nothing written past it.
  const std::string& ogg = EncodedTone(1.0, 440, 0.5);
  uint32_t written = 0;
  // The tone decodes to 88200 bytes, far more than the 1000 offered, so decoding has to stop in
  // the middle of the stream.
  std::vector<uint8_t> dst = DecodeAll(ogg, 1000, nullptr, &written);
  EXPECT_EQ(written, 1000u);
  EXPECT_EQ(dst.size(), 1000u);
  // Shorter: the rest of the destination stays as it was.
  std::vector<uint8_t> big = DecodeAll(ogg, 88200 + 64, nullptr, &written);
  EXPECT_EQ(written, 88200u);
  for (size_t i = 88200; i < big.size(); ++i) ASSERT_EQ(big[i], 0xAB);
}

// Feeding goes in blocks of 4096 bytes. The small headers fit in one block, so two are fed, 8192
// bytes; the padded ones need two, so three are fed, 12288 bytes.
TEST(SndOgg, HeaderPhaseFeedsOneBlockMoreThanTheHeadersNeed) {
  PcmSound tone = MakeTone(0.5, 440, 0.5);
  std::string small, padded;
  ASSERT_TRUE(EncodeOggVorbis(tone, 0.1f, &small));
  ASSERT_TRUE(EncodeOggVorbis(tone, 0.1f, &padded, 1500));
  struct Case {
    const std::string* ogg;
    uint32_t fed;
  } cases[] = {{&small, 8192}, {&padded, 12288}};
  for (const auto& c : cases) {
    auto src = WithSpare(*c.ogg);
    OggMemoryDecoder d;
    ASSERT_EQ(d.Init(src.data(), uint32_t(c.ogg->size()), 44100), 1);
    EXPECT_EQ(d.header_bytes_fed(), c.fed);
    std::vector<uint8_t> dst(44100);
    while (!d.Step(dst.data())) {
    }
    // The full 0.5 s, 22050 samples of 2 bytes, must still come out, so sound data that arrived
    // with the extra block is not lost.
    EXPECT_EQ(d.written(), 44100u);
  }
}

TEST(SndOgg, BadStreamsLeaveTheDecoderInactive) {
  const std::string& ogg = EncodedTone(1.0, 440, 0.5);
  std::string garbage(6000, 'g');
  // Cut inside the second header page: the headers are incomplete.
  const size_t p2 = ogg.find("OggS", 4), p3 = ogg.find("OggS", p2 + 4);
  // The search for the second page starts at 4 to skip the mark at the very beginning. Keeping
  // half of that page leaves a stream that opens well but never completes its headers.
  std::string headers_cut = ogg.substr(0, p2 + (p3 - p2) / 2);
  std::string empty;
  std::string bad_first = ogg;
  bad_first[0] = 'X';  // no page at the start
  for (const std::string* s : {&garbage, &headers_cut, &empty, &bad_first}) {
    auto src = WithSpare(*s);
    OggMemoryDecoder d;
    EXPECT_EQ(d.Init(src.data(), uint32_t(s->size()), 1000), -1);
    EXPECT_FALSE(d.active());
    std::vector<uint8_t> dst(1000, 7);
    // Stepping an inactive decoder reports that it is finished and leaves the destination
    // untouched, so a caller's loop ends without a check of its own.
    EXPECT_TRUE(d.Step(dst.data()));
    EXPECT_EQ(dst[0], 7);
  }
  // A stream cut in its last page decodes the pages before and ends.
  const std::string& longer = EncodedTone(3.0, 440, 0.5);
  // Just 10 bytes of the last page remain, less than a page header, so that page is never
  // complete. The whole tone would be 3 * 44100 * 2 = 264600 bytes.
  std::string cut = longer.substr(0, longer.rfind("OggS") + 10);
  uint32_t written = 0;
  int init = 0;
  DecodeAll(cut, 264600, &init, &written);
  EXPECT_EQ(init, 1);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 264600u);
}

// Init tells its outcomes apart: 1 for a started decoder, 0 for a slot that does not exist and, as
// tested above, -1 for a stream it cannot open. Steps on a missing slot report that they are
// finished.
TEST(SndOgg, FamiliesAndTheSharedBackgroundVoiceFlag) {
  const std::string& ogg = EncodedTone(0.3, 440, 0.5);
  auto src = WithSpare(ogg);
  std::vector<uint8_t> dst(26460 + 16);
  EXPECT_EQ(InitSeDecoder(5, src.data(), uint32_t(ogg.size()), 100), 0);  // no such slot
  EXPECT_TRUE(DecodeSeStep(-1, dst.data()));
  ASSERT_EQ(InitSeDecoder(2, src.data(), uint32_t(ogg.size()), uint32_t(dst.size())), 1);
  while (!DecodeSeStep(2, dst.data())) {
  }
  ClearSeDecoder(2);
  ASSERT_EQ(InitBgcvDecoder(0, src.data(), uint32_t(ogg.size()), uint32_t(dst.size())), 1);
  ASSERT_EQ(InitBgcvDecoder(1, src.data(), uint32_t(ogg.size()), uint32_t(dst.size())), 1);
  // Clearing one slot switches the shared flag off for all five.
  ClearBgcvDecoder(1);
  // Slot 0 was started and never stepped, yet it now reports that it is finished. Clearing one
  // background voice therefore ends decoding in the others.
  EXPECT_TRUE(DecodeBgcvStep(0, dst.data()));
  ClearBgcvDecoder(0);
}

TEST(SndOgg, HexDigitsAreLowercase) {
  EXPECT_EQ(ParseSoundHex("0000001f"), 0x1fu);
  EXPECT_EQ(ParseSoundHex("00abcdef"), 0xabcdefu);
  EXPECT_NE(ParseSoundHex("0000001F"), 0x1fu);  // capitals read wrong
  // Letters are read as their code less 87, and characters below them as their code less 48. A
  // capital F thus counts 22 instead of 15, and the field gives 16 + 22 = 38 instead of 31.
  EXPECT_EQ(ParseSoundHex("0000001F"), 0x1fu + ('F' - 48) - ('f' - 87));
  EXPECT_EQ(ParsePcmHex("00abcdef"), 0xabcdefu);
  EXPECT_NE(ParsePcmHex("0000001F"), 0x1fu);
}

TEST(SndOgg, ReadsHandMadeArchives) {
  TempDir dir;
  // Two Ogg-archive entries (their bytes are not decoded here) and the end record.
  std::string sound = "XXXXXXXX";
  sound += "00000050" "00001000" "zzzzzzzz";  // entry 0 at 0x50, PCM 0x1000 bytes
  sound += "00000053" "000000a0" "zzzzzzzz";  // entry 1 at 0x53
  sound += "00000055" "00000000" "zzzzzzzz";  // end
  // The header and three records already take 8 + 3 * 24 = 80 bytes, or 0x50, so the data begins
  // exactly where entry 0 points.
  sound.resize(0x50, ' ');
  sound += "ABCDE";
  WriteArchiveFile(dir / "s.odn", sound);
  FILE* f = std::fopen((dir / "s.odn").c_str(), "rb");
  ASSERT_TRUE(f);
  SoundArchiveEntry e;
  ASSERT_TRUE(ReadSoundArchiveEntry(f, 1, &e));
  EXPECT_EQ(e.offset, 0x53u);
  EXPECT_EQ(e.pcm_size, 0xa0u);
  // The length is not stored but taken from the next record's offset: 0x55 - 0x53 = 2.
  EXPECT_EQ(e.length, 2u);
  EXPECT_EQ(e.block.size(), 2u + kOggSpareBytes);
  EXPECT_EQ(std::string(e.block.begin(), e.block.begin() + 2), "DE");
  EXPECT_EQ(e.block[2], 0);
  ASSERT_TRUE(ReadSoundArchiveEntry(f, 0, &e));
  EXPECT_EQ(e.pcm_size, 0x1000u);
  EXPECT_EQ(e.length, 3u);
  // Entry 2 has no next record; negative and far entries are missing.
  EXPECT_FALSE(ReadSoundArchiveEntry(f, 2, &e));
  EXPECT_FALSE(ReadSoundArchiveEntry(f, -1, &e));
  // This entry's record would lie 24 * 2^30 bytes in. In 32-bit arithmetic that product wraps to
  // 0, which would land on entry 0 and wrongly succeed.
  EXPECT_FALSE(ReadSoundArchiveEntry(f, 1 << 30, &e));
  std::fclose(f);

  // An index that points past the file, and one whose next offset is smaller.
  std::string past = "XXXXXXXX" "00000038" "00000010" "zzzzzzzz" "00100000" "00000000" "zzzzzzzz";
  std::string back = "XXXXXXXX" "00000038" "00000010" "zzzzzzzz" "00000030" "00000000" "zzzzzzzz";
  // Both files are 56 bytes long. The first gives an end at 0x100000, far outside the file, and
  // the second an end at 0x30, 8 bytes before its own start at 0x38.
  for (const std::string* s : {&past, &back}) {
    WriteArchiveFile(dir / "b.odn", *s);
    f = std::fopen((dir / "b.odn").c_str(), "rb");
    EXPECT_FALSE(ReadSoundArchiveEntry(f, 0, &e));
    std::fclose(f);
  }

  // A PCM size above what the entry's bytes can give is refused: 0x0FFFFFE0 bytes from a
  // 3-byte stream, and the first size past the limit; the limit itself is read.
  struct SizeCase {
    uint32_t pcm_size;
    bool read;
  };
  const SizeCase sizes[] = {{0x0FFFFFE0u, false}, {uint32_t(MaxPcmSizeOf(3)) + 1, false},
                            {uint32_t(MaxPcmSizeOf(3)), true}};
  for (const SizeCase& c : sizes) {
    char field[9];
    // The digits must be lowercase, since the archive reader misreads capitals.
    std::snprintf(field, sizeof field, "%08x", unsigned(c.pcm_size));
    std::string big = "XXXXXXXX" "00000038";
    big += field;
    big += "zzzzzzzz" "0000003b" "00000000" "zzzzzzzz" "ABC";
    WriteArchiveFile(dir / "big.odn", big);
    f = std::fopen((dir / "big.odn").c_str(), "rb");
    EXPECT_EQ(ReadSoundArchiveEntry(f, 0, &e), c.read) << field;
    std::fclose(f);
  }

  // A raw PCM archive: 16-byte records.
  std::string pcm = "YYYYYYYY" "00000028" "qqqqqqqq" "0000002c" "qqqqqqqq";
  pcm += "\x01\x02\x03\x04";
  WriteArchiveFile(dir / "p.odn", pcm);
  f = std::fopen((dir / "p.odn").c_str(), "rb");
  PcmArchiveEntry p;
  // The third argument is the number of copies: 4 bytes repeated three times make 12, followed by
  // 24 spare bytes. Byte 4 is the first of the second copy, and byte 11 the last of the third.
  ASSERT_TRUE(ReadPcmArchiveEntry(f, 0, 3, 1 << 20, &p));
  EXPECT_EQ(p.length, 4u);
  ASSERT_EQ(p.block.size(), 12u + 24u);
  EXPECT_EQ(p.block[4], 1);
  EXPECT_EQ(p.block[11], 4);
  // The limit applies to the repeated length, so 12 bytes are refused at 11 although the entry
  // itself has just 4.
  EXPECT_FALSE(ReadPcmArchiveEntry(f, 0, 3, 11, &p));  // over the size limit
  EXPECT_FALSE(ReadPcmArchiveEntry(f, 1, 1, 1 << 20, &p));
  std::fclose(f);
}

TEST(SndOgg, PackerArchivesRoundTrip) {
  TempDir dir;
  SoundArchiveSource a{EncodedTone(0.3, 440, 0.5), 26460};
  SoundArchiveSource empty;
  WriteArchiveFile(dir / "r.odn", BuildSoundArchive({a, empty, a}));
  FILE* f = std::fopen((dir / "r.odn").c_str(), "rb");
  SoundArchiveEntry e;
  ASSERT_TRUE(ReadSoundArchiveEntry(f, 2, &e));
  EXPECT_EQ(e.pcm_size, 26460u);
  ASSERT_EQ(e.length, a.ogg.size());
  EXPECT_EQ(std::memcmp(e.block.data(), a.ogg.data(), a.ogg.size()), 0);
  // An empty entry still has its record and reads successfully with length 0, so the entries
  // behind it keep their numbers.
  ASSERT_TRUE(ReadSoundArchiveEntry(f, 1, &e));
  EXPECT_EQ(e.length, 0u);
  std::fclose(f);
  WriteArchiveFile(dir / "p.odn", BuildPcmArchive({"ab", "", "cdef"}));
  f = std::fopen((dir / "p.odn").c_str(), "rb");
  PcmArchiveEntry p;
  ASSERT_TRUE(ReadPcmArchiveEntry(f, 2, 1, 100, &p));
  EXPECT_EQ(std::string(p.block.begin(), p.block.begin() + 4), "cdef");
  std::fclose(f);
}
