// The picture presenter: converts FrameBuffer for the window and presents it.
#pragma once
#include <cstdint>

struct PresenterStateRecord {
  uint8_t Letterbox;        // exclusive-style full screen, picture scaled to the height and centred
  uint8_t DeviceLost;
  uint8_t MinimizePending;  // asks the logic turn to minimise the window
  uint8_t FullScreenPresent;
  uint8_t RenderStatesSet;
  float XOffset, YOffset;   // window position of the picture's top-left corner
  float Scale;
  float PictureWidth, PictureHeight;
};
inline PresenterStateRecord PresenterState{0, 0, 0, 0, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// 0 success, 2 no device, 4 no picture texture.
int InitDirect3D(int width, int height, int windowed);
void ReleaseDirect3D();
// Render thread: converts the frame and hands it to the main thread.
bool PresentFrameDirect3D(int unused, const uint8_t* frame);
// The conversion of a bottom-up B, G, R frame into top-down B, G, R, 255 rows.
void ConvertFrameForPresent(const uint8_t* frame, uint8_t* out, int width, int height);
bool IsMinimizePending();
void SetMinimizePending(int value);
void ClearDeviceLost();
