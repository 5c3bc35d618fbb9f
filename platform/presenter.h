// Presentation of composed frames. The render thread converts a frame into a staging
// buffer (32-bit B, G, R, 255, rows top-down) and submits it; the main thread uploads
// and presents it. A small fixed set of staging buffers; nothing is allocated per frame.
//
// The device is an SDL renderer over the game window. Its back buffer has the size the
// engine asks for and is shown scaled into the window's client area; an exclusive mode
// is emulated by a borderless window covering the desktop that shows the back buffer.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a frame is drawn into the back buffer (back-buffer pixels).
struct PresentLayout {
  int picture_width = 0, picture_height = 0;  // size of the staging frame
  float scale = 1.0f;                         // sprite scale of the picture
  float x = 0.0f, y = 0.0f;                   // sprite translation
  bool smooth = false;                        // linear filtering (letterboxed modes)
  bool apply_render_states = false;           // set the filtering now (after a creation or a change)
  int backbuffer_width = 0, backbuffer_height = 0;  // 0: the window's client size
  bool movie = false;                         // draw the movie texture over the picture
  float movie_scale = 1.0f, movie_x = 0.0f, movie_y = 0.0f;
  bool operator==(const PresentLayout&) const = default;
};

// The geometry really used, published for pointer mapping (any thread).
struct PresentGeometry {
  float scale = 1.0f;
  float offset_x = 0.0f, offset_y = 0.0f;
  bool letterbox = false;
  int window_width = 0, window_height = 0;  // the back buffer, in which pointer events arrive
  int picture_width = 0, picture_height = 0;
};
void PublishPresentGeometry(const PresentGeometry& g);
PresentGeometry ReadPresentGeometry();

constexpr int kMovieTextureWidth = 512;
constexpr int kMovieTextureHeight = 256;

// Main thread. Creates the device for a windowed back buffer of width × height, both
// textures and the staging buffers. False when no renderer can be made (frames are then dropped).
bool InitPresenter(int width, int height);
void ShutdownPresenter();
bool HasPresenter();

// ---- The device, piece by piece (main thread) ----
struct PresentParams {
  int backbuffer_width = 0, backbuffer_height = 0;
  bool windowed = true;  // false: the emulated exclusive mode
  int refresh = 0;       // asked rate (the desktop's rate is what is shown)
};
enum class DeviceResult { Ok, Lost, NotReset, Failed };

// Staging buffers for frames of width × height (kept until ReleaseStagingFrames).
bool CreateStagingFrames(int width, int height);
void ReleaseStagingFrames();
bool CreatePresentDevice(const PresentParams& params);
// New parameters for the existing device; its textures come back empty.
bool ResetPresentDevice(const PresentParams& params);
// Releases the textures and the device.
void ReleasePresentDevice();
bool HasPresentDevice();
// The picture texture (the frame is uploaded into its top-left corner).
bool CreatePictureTexture(int width, int height);
void ReleasePictureTexture();
bool CreateMovieTextureObject(int width, int height);
void ReleaseMovieTextureObject();
// Presents the last picture once more: Lost while the device is lost or missing.
DeviceResult PresentDeviceOnce();
// Ok, Lost (no device), or NotReset (lost but resettable).
DeviceResult TestPresentDevice();
// Clears the back buffer to opaque black and presents it.
void ClearAndPresentDevice();
// The display lists a full-screen mode of this size.
bool HasDisplayMode(int width, int height);
// Any thread: asks the main thread to release the device at its next presenter call.
void RequestPresentDeviceRelease();
// The window system reset the device (render-device or target reset): presents report
// a lost device until it is reset or made anew.
void NotePresentDeviceReset();
// Any thread: true once after a present found the device lost.
bool TakePresentLostReport();
// Any thread: a number that changes whenever the window may stop showing the last frame
// handed over: another hand-over, a device or texture made, reset or released, a clear,
// a movie picture, or NotePresentNeeded (the window exposed, resized or restored).
uint64_t PresentGeneration();
void NotePresentNeeded();

// Render thread: a free staging buffer (width × height × 4 bytes), or nullptr when all are busy.
uint8_t* AcquireStagingFrame();
// Render thread: hands a filled buffer to the main thread. Returns the PresentGeneration
// that this hand-over starts.
uint64_t SubmitStagingFrame(uint8_t* frame, const PresentLayout& layout);
// Render thread: gives back a buffer without presenting it.
void ReleaseStagingFrame(uint8_t* frame);

// Main thread: presents the newest submitted frame, if any. True when one was shown.
bool PresentPendingFrame();
// Main thread: waits until `deadline_ms` on the clock (or a frame arrives when
// `until_frame`), presenting frames as they come.
void WaitAndPresent(uint32_t deadline_ms, bool until_frame);

// Main thread: a strip drawn over the top rows of the back buffer by every present
// (B, G, R, A top-down, width × height pixels of the back buffer); nullptr: none.
void SetPresentStrip(const uint8_t* bgra, int width, int height);
bool HasPresentStrip();

// The movie texture (kMovieTextureWidth × kMovieTextureHeight, B, G, R, A, top-down).
void UpdateMovieTexture(const uint8_t* bgra, int width, int height, int pitch);

// Test double: counts presents instead of drawing when no window exists.
uint64_t PresentedFrameCount();
// Main thread: clears the window to black and shows it.
void ClearWindowBlack();

// ---- Test doubles ----
// Keeps a copy of what each present put into the back buffer (B, G, R, A top-down).
void SetPresentCapture(bool on);
bool TakeCapturedFrame(std::vector<uint8_t>* bgra, int* width, int* height);

// The fake device: no SDL calls; every device call is logged and its results are scripted.
struct FakePresenterControl {
  bool fail_create = false;          // CreatePresentDevice fails
  bool fail_reset = false;           // ResetPresentDevice fails
  bool fail_picture_texture = false;  // every CreatePictureTexture fails
  std::pair<int, int> fail_picture_texture_size{0, 0};  // CreatePictureTexture of this size fails
  std::vector<DeviceResult> present_results;  // results of the next PresentDeviceOnce calls (then Ok)
  DeviceResult test_result = DeviceResult::Ok;
  std::vector<std::pair<int, int>> display_modes;  // what HasDisplayMode finds
  std::vector<std::string> log;      // "create 1024x768 windowed", "reset ...", "release", ...
  PresentLayout last_layout;         // the layout of the last drawn frame
  int strip_width = 0, strip_height = 0;  // the strip drawn with the last frame (0: none)
  uint64_t drawn = 0;
};
void UseFakePresenter(bool on);
FakePresenterControl& FakePresenter();
