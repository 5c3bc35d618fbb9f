/*
 * Keeps the playback state of an opened movie: its outputs, the range to play and whether the
 * current run has ended. Seeking calls on an output pin end in CCustomWMFilter::Seek, while
 * progress comes in through OnTime and OnEndOfFile, which meet in EndOfRun. Results are polled:
 * TakeEvents hands over queued graph events, and TakeRestart tells that reading has to begin
 * again. Open comes first because it creates the pins. The state lock is recursive, so a method
 * that holds it may call another that takes it.
 */
#include "media/wm_source.h"

CCustomWMFilter::CCustomWMFilter() = default;
CCustomWMFilter::~CCustomWMFilter() = default;

// Destroys the pins of an earlier Open, so pointers got from GetPin before this call dangle. Video
// goes in first: with both streams it is pin 0 and audio pin 1, with audio alone audio is pin 0.
HRESULT CCustomWMFilter::Open(bool video, bool audio, int64_t duration) {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  pins_.clear();
  duration_ = duration > 0 ? duration : 0;
  if (video) pins_.push_back(std::make_unique<CCustomWMOutputPin>(this, "Video", true));
  if (audio) pins_.push_back(std::make_unique<CCustomWMOutputPin>(this, "Audio", false));
  return pins_.empty() ? E_UNEXPECTED : S_OK;
}

// The filter keeps ownership; the pointer is good until the next Open or the filter's end.
CCustomWMOutputPin* CCustomWMFilter::GetPin(int n) const {
  return n >= 0 && n < int(pins_.size()) ? pins_[size_t(n)].get() : nullptr;
}

void CCustomWMFilter::Pause() {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  ended_ = false;
  // Only a start from stopped asks for a restart. Run after Pause finds active_ set and leaves the
  // reader where it is.
  if (!active_) {
    for (auto& p : pins_) p->end_of_stream_ = false;
    restart_ = true;
  }
  active_ = true;
}

void CCustomWMFilter::Run() { Pause(); }

void CCustomWMFilter::Stop() {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  active_ = false;
  ended_ = false;
}

void CCustomWMFilter::EndOfRun() {
  // The stop position and the end of the file can both be reported in one run; the second report
  // must not queue another event.
  if (ended_) return;
  ended_ = true;
  if (segment_mode_) {
    // Adds this segment's length, so the next segment continues the time line. With start_ 100 and
    // stop_ 300 the offset grows by 200, and a following segment's sample at 100 maps to 100 + 200
    // - 100 = 200, just where this one ended. A negative stop_ means play to the duration.
    time_offset_ += (stop_ >= 0 ? stop_ : duration_) - start_;
    segments_ += 1;
    events_.push_back({kEventSegmentEnded, segments_});
    return;
  }
  for (auto& p : pins_) p->end_of_stream_ = true;
  // Every connected output's end of stream reaches the renderer: the graph completes.
  events_.push_back({kEventComplete, 0});
}

void CCustomWMFilter::OnEndOfFile() {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  EndOfRun();
}

HRESULT CCustomWMFilter::OnTime(int64_t time) {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  if (ended_) return S_FALSE;
  // Reaching the stop position exactly already ends the run. The call that ends it still returns
  // S_OK; later ones get S_FALSE.
  if (stop_ >= 0 && time >= stop_) {
    EndOfRun();
    return S_OK;
  }
  return S_OK;
}

// Makes the start position time zero: with start_ 50 and no offset, a sample at 70 starts at 20.
int64_t CCustomWMFilter::SampleStart(int64_t sample_time) const {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  return sample_time + time_offset_ - start_;
}

HRESULT CCustomWMFilter::Seek(int64_t start, int64_t stop, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  // A segment seek keeps the count and the offset, so that segments play on end to end. An
  // ordinary seek clears both and the time line begins at zero again.
  if (flags & kSeekSegment) {
    segment_mode_ = true;
    no_flush_ = (flags & kSeekNoFlush) != 0;
  } else {
    segment_mode_ = false;
    no_flush_ = false;
    segments_ = 0;
    time_offset_ = 0;
  }
  const bool was_active = active_;
  // Seeking while active begins a new run, so the end marks are cleared and a restart is asked
  // for. While stopped only the positions change, and the next Pause raises the restart.
  if (was_active) {
    ended_ = false;
    for (auto& p : pins_) p->end_of_stream_ = false;
  }
  rate_ = 1.0;
  start_ = start;
  stop_ = stop;
  if (was_active) restart_ = true;
  return S_OK;
}

std::vector<GraphEvent> CCustomWMFilter::TakeEvents() {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  std::vector<GraphEvent> out;
  out.swap(events_);
  return out;
}

bool CCustomWMFilter::TakeRestart() {
  std::lock_guard<std::recursive_mutex> guard(state_lock_);
  // Read and cleared under one lock: several restarts between two calls are reported as one.
  const bool r = restart_;
  restart_ = false;
  return r;
}

CCustomWMOutputPin::CCustomWMOutputPin(CCustomWMFilter* filter, std::string name, bool video)
    : filter_(filter), name_(std::move(name)), video_(video) {}

namespace {
constexpr uint32_t kPinCaps = kSeekCanSeekAbsolute | kSeekCanSeekForwards | kSeekCanSeekBackwards |
                              kSeekCanGetCurrentPos | kSeekCanGetStopPos | kSeekCanGetDuration | kSeekCanDoSegments;
}

HRESULT CCustomWMOutputPin::GetCapabilities(uint32_t* caps) const {
  if (!caps) return E_POINTER;
  *caps = kPinCaps;
  return S_OK;
}

HRESULT CCustomWMOutputPin::CheckCapabilities(uint32_t* caps) const {
  if (!caps) return E_POINTER;
  // All asked bits offered gives S_OK, some S_FALSE, none E_FAIL. Asking 0x41 leaves 0x1 and gives
  // S_FALSE; asking 0x40 alone leaves 0 and fails.
  const uint32_t offered = *caps & kPinCaps;
  if (offered == *caps) return S_OK;
  return offered ? S_FALSE : E_FAIL;
}

HRESULT CCustomWMOutputPin::IsFormatSupported(const TimeFormat* format) const {
  if (!format) return E_POINTER;
  return *format == TimeFormat::MediaTime ? S_OK : S_FALSE;
}

HRESULT CCustomWMOutputPin::QueryPreferredFormat(TimeFormat* format) const {
  if (!format) return E_POINTER;
  *format = TimeFormat::MediaTime;
  return S_OK;
}

HRESULT CCustomWMOutputPin::GetTimeFormat(TimeFormat* format) const { return QueryPreferredFormat(format); }

HRESULT CCustomWMOutputPin::IsUsingTimeFormat(const TimeFormat* format) const {
  if (!format) return E_POINTER;
  return *format == TimeFormat::MediaTime ? S_OK : S_FALSE;
}

HRESULT CCustomWMOutputPin::SetTimeFormat(const TimeFormat* format) { return format ? S_OK : E_POINTER; }

HRESULT CCustomWMOutputPin::GetDuration(int64_t* duration) const {
  if (!duration) return E_POINTER;
  *duration = filter_->Duration();
  return S_OK;
}

HRESULT CCustomWMOutputPin::GetStopPosition(int64_t* stop) const {
  if (!stop) return E_POINTER;
  const int64_t s = filter_->StopPosition();
  *stop = s >= 0 ? s : filter_->Duration();
  return S_OK;
}

HRESULT CCustomWMOutputPin::GetCurrentPosition(int64_t* current) const {
  if (!current) return E_POINTER;
  *current = 0;
  return E_NOTIMPL;
}

HRESULT CCustomWMOutputPin::ConvertTimeFormat(int64_t* target, const TimeFormat* target_format, int64_t source,
                                              const TimeFormat* source_format) const {
  if (!target) return E_POINTER;
  // A null format counts as media time, so a conversion that is accepted is a plain copy.
  const bool t = !target_format || *target_format == TimeFormat::MediaTime;
  const bool s = !source_format || *source_format == TimeFormat::MediaTime;
  if (!t || !s) return E_INVALIDARG;
  *target = source;
  return S_OK;
}

HRESULT CCustomWMOutputPin::SetPositions(int64_t* current, uint32_t current_flags, int64_t* stop,
                                         uint32_t stop_flags) {
  if (!current && !stop) return E_POINTER;
  // Both ends are worked out in locals and handed over in one Seek, so a position that isn't given
  // keeps its old value.
  int64_t start = filter_->StartPosition();
  int64_t end = filter_->StopPosition();
  if (current) {
    switch (current_flags & kSeekPositioningMask) {
      case kSeekAbsolutePositioning: start = *current; break;
      case kSeekRelativePositioning: start += *current; break;
      default:
        if (current_flags & kSeekReturnTime) *current = start;
    }
  }
  if (stop) {
    switch (stop_flags & kSeekPositioningMask) {
      case kSeekAbsolutePositioning: end = *stop; break;
      // Counts from the new start, which is why current is handled before stop: start 100 moved by
      // 50 and an increment of 30 give 150 to 180.
      case kSeekIncrementalPositioning: end = start + *stop; break;
      // Without a stop position the duration is the base: duration 1000 and -200 give 800.
      case kSeekRelativePositioning: end = (end >= 0 ? end : filter_->Duration()) + *stop; break;
      default:
        if (stop_flags & kSeekReturnTime) *stop = end;
    }
  }
  // The segment and no-flush bits are read from stop_flags alone. The seek happens even when
  // neither position changed.
  return filter_->Seek(start, end, stop_flags);
}

HRESULT CCustomWMOutputPin::GetPositions(int64_t* current, int64_t* stop) const {
  if (!current || !stop) return E_POINTER;
  *current = 0;
  *stop = filter_->Duration();
  return S_OK;
}

HRESULT CCustomWMOutputPin::GetAvailable(int64_t* earliest, int64_t* latest) const {
  if (!earliest || !latest) return E_POINTER;
  *earliest = 0;
  *latest = filter_->Duration();
  return S_OK;
}

HRESULT CCustomWMOutputPin::SetRate(double rate) { return rate == 0.0 ? E_INVALIDARG : S_OK; }

HRESULT CCustomWMOutputPin::GetRate(double* rate) const {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}

HRESULT CCustomWMOutputPin::GetPreroll(int64_t* preroll) const {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  return S_OK;
}
