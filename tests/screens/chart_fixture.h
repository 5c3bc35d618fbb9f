// The scene fixture with the buffers the chart and the system menu use besides its own.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

class MenuScreenScene : public SceneFixture {
 public:
  explicit MenuScreenScene(int width = 1024, int height = 768) : SceneFixture(width, height) {
    const size_t s = ScreenBufferSize(), p = PictureBufferSize();
    parts_image_.assign(p, 0);
    parts_mask_.assign(s, 0);
    rule_.assign(s, 0);
    PartsImage = parts_image_.data();
    PartsMask = parts_mask_.data();
    RuleMaskBuffer = rule_.data();
  }
  ~MenuScreenScene() { PartsImage = PartsMask = RuleMaskBuffer = nullptr; }

  // Fills a screen picture with one colour (and its mask with one value).
  static void Fill(uint8_t* color, uint8_t* mask, uint8_t b, uint8_t g, uint8_t r, uint8_t m = 255) {
    for (size_t i = 0; i < FrameBytes(); i += 3) {
      color[i] = b, color[i + 1] = g, color[i + 2] = r;
      if (mask) mask[i] = mask[i + 1] = mask[i + 2] = m;
    }
  }
  // Whether the frame's pixel is near the colour (the masked blend at 255 loses a step).
  static bool Near(int x, int y, int b, int g, int r) {
    const uint8_t* p = &FrameBuffer[PixelOffset(x, y)];
    return std::abs(p[0] - b) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - r) <= 3;
  }

 private:
  std::vector<uint8_t> parts_image_, parts_mask_, rule_;
};

// Runs `text` as block 1 of a hand-made archive (block 0 holds another screen).
inline std::string BlockArchive(const std::string& text) {
  return UnmaskedTextArchive({"%SetChartExit(1,1,8,8,0,0);%CreateSaveMenu(1,1,8,8,0,0,0,0);$", text});
}
