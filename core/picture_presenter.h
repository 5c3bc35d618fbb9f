// The picture presenter: converts FrameBuffer for the window and presents it, keeps the
// presentation modes (windowed, desktop-size full screen, exclusive and letterboxed) and
// recovers a lost device. The render thread converts and hands the frame over; the main
// thread draws it (platform/presenter.h).
#pragma once
#include <cstdint>
#include "state/display.h"

#include "platform/presenter.h"

// 0 success, 1 no presentation object, 2 no device, 3 no sprite, 4 no picture texture.
int InitDirect3D(int width, int height, int windowed);
void ReleaseDirect3D();
void ReleaseDeviceObjects();
// Makes the movie texture anew (always 512 x 256 here).
void CreateMovieTexture(int width, int height);
// Render thread: converts the frame and hands it to the main thread.
bool PresentFrameDirect3D(int unused, const uint8_t* frame);
// PresentFrameDirect3D in two steps: what the present needs of the records (under the
// scene lock), then the conversion and the hand-over (outside it).
struct FramePresent {
  bool submit = false;  // convert and hand over
  bool result = false;  // the answer when nothing is handed over
  PresentLayout layout;
  PresentGeometry geometry;
};
FramePresent PrepareFramePresent();
// `generation`, when given, receives the PresentGeneration of a frame handed over.
bool SubmitFramePresent(const uint8_t* frame, const FramePresent& present, uint64_t* generation = nullptr);
void ClearAndPresent();
// Main thread, under the scene lock: a device for a mode.
void SetPresentationMode(int width, int height, bool windowed);
void SetWindowMode(bool windowed, bool letterbox, float width, float height);
bool RecreateDevice();
bool RecoverLostDevice();
bool RestoreAfterActivate();
bool MarkDeviceLost();
bool TestDevice();
bool FindWideDisplayMode();
void CheckWideModeSupport();
// Pointer code: false when a letterboxed point lies outside the picture.
bool WindowToPicturePoint(int* x, int* y);

// The conversion of a bottom-up B, G, R frame into top-down B, G, R, 255 rows.
void ConvertFrameForPresent(const uint8_t* frame, uint8_t* out, int width, int height);
// Plain per-byte reference of the conversion (tests and benchmarks).
void ConvertFrameForPresentReference(const uint8_t* frame, uint8_t* out, int width, int height);
// The sprite scales and translations of the current mode (what a present draws now).
PresentLayout ComputePresentLayout();

bool IsMinimizePending();
void SetMinimizePending(int value);
void ClearDeviceLost();
bool IsFullScreenPresent();
void ClearFullScreenPresent();
// StretchedFullScreen := 0, MouseScale := 1.
void ResetScreenScale();
// MovieState := 0, ScriptRuns := 1.
void EndMovieMode();
int32_t GetMovieFlags();
