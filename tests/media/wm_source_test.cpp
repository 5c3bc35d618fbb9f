// The Windows Media source's rules: its outputs, the end once a run, segments, the stop
// position and the seeking answers of its pins.
#include <gtest/gtest.h>

#include "media/wm_source.h"

namespace {
// Times count in units of 100 ns, so 10'000'000 is one second. The stop positions and sample times
// below use the same unit.
constexpr int64_t kDuration = 50'000'000;  // 5 s

TEST(WmSource, OneOutputPerStreamUsedAndNoneIsUnexpected) {
  CCustomWMFilter f;
  EXPECT_EQ(f.Open(true, false, kDuration), S_OK);
  EXPECT_EQ(f.GetPinCount(), 1);
  EXPECT_TRUE(f.GetPin(0)->Video());
  // An index outside 0 to count - 1 gives null, below the range as well as past it.
  EXPECT_EQ(f.GetPin(1), nullptr);
  EXPECT_EQ(f.GetPin(-1), nullptr);
  EXPECT_EQ(f.Open(true, true, kDuration), S_OK);
  EXPECT_EQ(f.GetPinCount(), 2);
  EXPECT_EQ(f.Open(false, false, kDuration), E_UNEXPECTED);
  EXPECT_EQ(f.StartPosition(), 0);
  // -1 stands for no stop position; a pin asked for its stop then answers with the duration, as
  // the last test shows.
  EXPECT_EQ(f.StopPosition(), -1);
  EXPECT_EQ(f.Rate(), 1.0);
}

TEST(WmSource, TheEndComesOnceARunAndAtTheStopPosition) {
  CCustomWMFilter f;
  ASSERT_EQ(f.Open(true, true, kDuration), S_OK);
  f.Pause();
  f.Run();
  f.OnEndOfFile();
  // The repeated report must add nothing. One completion event covers the whole run, even though
  // both pins are marked as ended.
  f.OnEndOfFile();
  auto events = f.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kEventComplete);
  EXPECT_TRUE(f.GetPin(0)->EndOfStream() && f.GetPin(1)->EndOfStream());
  // Once the run has ended, a time report answers S_FALSE instead of S_OK, and stays so until a
  // seek starts another run.
  EXPECT_EQ(f.OnTime(kDuration), S_FALSE);
  // A seek starts a new run whose stop position ends it exactly there.
  int64_t at = 0, stop = 20'000'000;
  ASSERT_EQ(f.GetPin(0)->SetPositions(&at, kSeekAbsolutePositioning, &stop, kSeekAbsolutePositioning), S_OK);
  EXPECT_TRUE(f.TakeRestart());
  // One unit before the stop nothing happens; the report that equals the stop ends the run and
  // still answers S_OK.
  EXPECT_EQ(f.OnTime(19'999'999), S_OK);
  EXPECT_TRUE(f.TakeEvents().empty());
  EXPECT_EQ(f.OnTime(20'000'000), S_OK);
  events = f.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kEventComplete);
}

TEST(WmSource, ASegmentSeekEndsWithItsEventAndTheTimesGoOn) {
  CCustomWMFilter f;
  ASSERT_EQ(f.Open(true, false, kDuration), S_OK);
  f.Run();
  int64_t at = 0, stop = 10'000'000;
  ASSERT_EQ(f.GetPin(0)->SetPositions(&at, kSeekAbsolutePositioning, &stop, kSeekAbsolutePositioning | kSeekSegment),
            S_OK);
  f.OnTime(10'000'000);
  auto events = f.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kEventSegmentEnded);
  EXPECT_EQ(events[0].param, 1);
  // A segment's end leaves the stream open, because another segment may follow without a break.
  EXPECT_FALSE(f.GetPin(0)->EndOfStream());
  // The next segment's samples follow the first.
  ASSERT_EQ(f.GetPin(0)->SetPositions(&at, kSeekAbsolutePositioning, &stop, kSeekAbsolutePositioning | kSeekSegment),
            S_OK);
  // The first segment ran from 0 to 10'000'000, so that length is added to the new segment's
  // times: 5'000'000 comes out as 15'000'000. Without the offset the times would jump back at the
  // join.
  EXPECT_EQ(f.SampleStart(0), 10'000'000);
  EXPECT_EQ(f.SampleStart(5'000'000), 15'000'000);
  // A plain seek forgets the segments.
  ASSERT_EQ(f.GetPin(0)->SetPositions(&at, kSeekAbsolutePositioning, nullptr, kSeekNoPositioning), S_OK);
  EXPECT_EQ(f.SampleStart(0), 0);
  EXPECT_EQ(f.SegmentCount(), 0);
}

TEST(WmSource, ThePinsSeekingAnswers) {
  CCustomWMFilter f;
  ASSERT_EQ(f.Open(true, false, kDuration), S_OK);
  CCustomWMOutputPin& p = *f.GetPin(0);
  uint32_t caps = 0;
  EXPECT_EQ(p.GetCapabilities(&caps), S_OK);
  // 0xBF lacks bit 0x40, which the cases below rely on: 0x3 and 0xBF are fully covered, 0x41 only
  // in part, and 0x140 not at all.
  EXPECT_EQ(caps, 0xBFu);
  struct CapCase {
    uint32_t asked;
    HRESULT result;
  };
  for (const CapCase& c : {CapCase{0x3, S_OK}, {0xBF, S_OK}, {0x41, S_FALSE}, {0x140, E_FAIL}}) {
    uint32_t asked = c.asked;
    EXPECT_EQ(p.CheckCapabilities(&asked), c.result) << c.asked;
    // The asked mask comes back as it was passed, even when only some of its bits are supported.
    EXPECT_EQ(asked, c.asked);
  }
  const TimeFormat media = TimeFormat::MediaTime, frame = TimeFormat::Frame;
  EXPECT_EQ(p.IsFormatSupported(&media), S_OK);
  EXPECT_EQ(p.IsFormatSupported(&frame), S_FALSE);
  EXPECT_EQ(p.IsUsingTimeFormat(&frame), S_FALSE);
  // Setting the frame format is accepted but has no effect: the format read back is still media
  // time.
  EXPECT_EQ(p.SetTimeFormat(&frame), S_OK);
  TimeFormat got = TimeFormat::None;
  EXPECT_EQ(p.GetTimeFormat(&got), S_OK);
  EXPECT_EQ(got, TimeFormat::MediaTime);
  EXPECT_EQ(p.SetTimeFormat(nullptr), E_POINTER);
  int64_t v = 0, w = 0;
  EXPECT_EQ(p.GetStopPosition(&v), S_OK);
  EXPECT_EQ(v, kDuration);
  EXPECT_EQ(p.GetDuration(&v), S_OK);
  EXPECT_EQ(v, kDuration);
  // A non-zero start value shows that the position is cleared even though the call answers
  // E_NOTIMPL.
  v = 7;
  EXPECT_EQ(p.GetCurrentPosition(&v), E_NOTIMPL);
  EXPECT_EQ(v, 0);
  // A null target format is accepted, and the value passes through unchanged.
  EXPECT_EQ(p.ConvertTimeFormat(&v, nullptr, 1234, &media), S_OK);
  EXPECT_EQ(v, 1234);
  EXPECT_EQ(p.ConvertTimeFormat(&v, &frame, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(p.GetPositions(&v, &w), S_OK);
  EXPECT_EQ(w, kDuration);
  EXPECT_EQ(p.GetAvailable(&v, &w), S_OK);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(w, kDuration);
  // A rate of 2.0 is accepted but not applied, since the rate read back stays 1.0. Zero is refused
  // outright.
  EXPECT_EQ(p.SetRate(2.0), S_OK);
  double rate = 0;
  EXPECT_EQ(p.GetRate(&rate), S_OK);
  EXPECT_EQ(rate, 1.0);
  EXPECT_EQ(p.SetRate(0.0), E_INVALIDARG);
  EXPECT_EQ(p.GetPreroll(&v), S_OK);
  EXPECT_EQ(p.GetDuration(nullptr), E_POINTER);
  EXPECT_EQ(p.GetPositions(&v, nullptr), E_POINTER);
  EXPECT_EQ(p.SetPositions(nullptr, 0, nullptr, 0), E_POINTER);
  // Relative, incremental and returned positions.
  int64_t cur = 1'000'000, stop = 2'000'000;
  // An incremental stop counts from the new start: 1'000'000 + 2'000'000 = 3'000'000.
  ASSERT_EQ(p.SetPositions(&cur, kSeekAbsolutePositioning, &stop, kSeekIncrementalPositioning), S_OK);
  EXPECT_EQ(f.StartPosition(), 1'000'000);
  EXPECT_EQ(f.StopPosition(), 3'000'000);
  cur = 500'000;
  stop = -1'000'000;
  // Relative values each add to their own earlier position, so the start becomes 1'000'000 +
  // 500'000 and the stop 3'000'000 - 1'000'000.
  ASSERT_EQ(p.SetPositions(&cur, kSeekRelativePositioning, &stop, kSeekRelativePositioning), S_OK);
  EXPECT_EQ(f.StartPosition(), 1'500'000);
  EXPECT_EQ(f.StopPosition(), 2'000'000);
  cur = 0;
  stop = 0;
  // With the return flag alone nothing moves; the zeros passed in are overwritten with the current
  // positions.
  ASSERT_EQ(p.SetPositions(&cur, kSeekReturnTime, &stop, kSeekReturnTime), S_OK);
  EXPECT_EQ(cur, 1'500'000);
  EXPECT_EQ(stop, 2'000'000);
}
}  // namespace
