// The Windows Media source of the archive movies, kept as plain classes: the outputs of
// an opened file (first video, first audio), its duration, the start and stop positions,
// the end handled once a run, segments, and the seeking answers of its output pins.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/texture_renderer.h"

// Seeking capabilities.
constexpr uint32_t kSeekCanSeekAbsolute = 0x1;
constexpr uint32_t kSeekCanSeekForwards = 0x2;
constexpr uint32_t kSeekCanSeekBackwards = 0x4;
constexpr uint32_t kSeekCanGetCurrentPos = 0x8;
constexpr uint32_t kSeekCanGetStopPos = 0x10;
constexpr uint32_t kSeekCanGetDuration = 0x20;
constexpr uint32_t kSeekCanPlayBackwards = 0x40;
constexpr uint32_t kSeekCanDoSegments = 0x80;
constexpr uint32_t kSeekSource = 0x100;
// Positioning flags.
constexpr uint32_t kSeekNoPositioning = 0;
constexpr uint32_t kSeekAbsolutePositioning = 1;
constexpr uint32_t kSeekRelativePositioning = 2;
constexpr uint32_t kSeekIncrementalPositioning = 3;
constexpr uint32_t kSeekPositioningMask = 3;
constexpr uint32_t kSeekReturnTime = 0x8;
constexpr uint32_t kSeekSegment = 0x10;
constexpr uint32_t kSeekNoFlush = 0x20;
// Graph events.
constexpr int32_t kEventComplete = 1;
constexpr int32_t kEventSegmentEnded = 0x8001;
// No more items (a success code).
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;

enum class TimeFormat { None, MediaTime, Frame, Byte };

struct GraphEvent {
  int32_t code;
  int64_t param;
};

class CCustomWMOutputPin;

class CCustomWMFilter {
 public:
  CCustomWMFilter();
  ~CCustomWMFilter();
  // One output for the first video and one for the first audio stream; none: E_UNEXPECTED.
  // The duration in 100-ns units (0 when unknown).
  HRESULT Open(bool video, bool audio, int64_t duration);
  int GetPinCount() const { return int(pins_.size()); }
  CCustomWMOutputPin* GetPin(int n) const;

  // The graph's state changes: Pause from stopped starts the reader at the start position.
  void Pause();
  void Run();
  void Stop();
  bool Active() const { return active_; }

  // The reader reached the end of its data.
  void OnEndOfFile();
  // The reader's clock: at the stop position the run ends. S_FALSE after the end.
  HRESULT OnTime(int64_t time);
  // A sample's start on the graph's time line.
  int64_t SampleStart(int64_t sample_time) const;
  HRESULT Seek(int64_t start, int64_t stop, uint32_t flags);

  // Events for the graph, oldest first.
  std::vector<GraphEvent> TakeEvents();
  // True once the reader was started again (by a seek or a pause) since the last call.
  bool TakeRestart();

  int64_t Duration() const { return duration_; }
  int64_t StartPosition() const { return start_; }
  int64_t StopPosition() const { return stop_; }
  double Rate() const { return rate_; }
  int SegmentCount() const { return segments_; }

 private:
  friend class CCustomWMOutputPin;
  void EndOfRun();  // with the state lock held

  mutable std::recursive_mutex state_lock_;
  std::vector<std::unique_ptr<CCustomWMOutputPin>> pins_;
  int64_t duration_ = 0;
  int64_t start_ = 0;
  int64_t stop_ = -1;
  double rate_ = 1.0;
  int64_t time_offset_ = 0;
  int segments_ = 0;
  bool segment_mode_ = false;
  bool no_flush_ = false;
  bool ended_ = false;
  bool active_ = false;
  bool restart_ = false;
  std::vector<GraphEvent> events_;
};

class CCustomWMOutputPin {
 public:
  CCustomWMOutputPin(CCustomWMFilter* filter, std::string name, bool video);
  const std::string& Name() const { return name_; }
  bool Video() const { return video_; }
  bool EndOfStream() const { return end_of_stream_; }

  HRESULT GetCapabilities(uint32_t* caps) const;
  HRESULT CheckCapabilities(uint32_t* caps) const;
  HRESULT IsFormatSupported(const TimeFormat* format) const;
  HRESULT QueryPreferredFormat(TimeFormat* format) const;
  HRESULT GetTimeFormat(TimeFormat* format) const;
  HRESULT IsUsingTimeFormat(const TimeFormat* format) const;
  HRESULT SetTimeFormat(const TimeFormat* format);
  HRESULT GetDuration(int64_t* duration) const;
  HRESULT GetStopPosition(int64_t* stop) const;
  HRESULT GetCurrentPosition(int64_t* current) const;
  HRESULT ConvertTimeFormat(int64_t* target, const TimeFormat* target_format, int64_t source,
                            const TimeFormat* source_format) const;
  HRESULT SetPositions(int64_t* current, uint32_t current_flags, int64_t* stop, uint32_t stop_flags);
  HRESULT GetPositions(int64_t* current, int64_t* stop) const;
  HRESULT GetAvailable(int64_t* earliest, int64_t* latest) const;
  HRESULT SetRate(double rate);
  HRESULT GetRate(double* rate) const;
  HRESULT GetPreroll(int64_t* preroll) const;

 private:
  friend class CCustomWMFilter;
  CCustomWMFilter* filter_;
  std::string name_;
  bool video_;
  bool end_of_stream_ = false;
};
