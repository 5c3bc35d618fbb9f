// Helpers of the tests that run vnrt-run: its output and the frames it writes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_util.h"

// A colour as red, green, blue.
struct RgbColour {
  int r, g, b;
};
// A PNG of w x h pixels of one colour, its folders made; fails the test when it cannot.
void WriteFlatPicture(const std::string& path, int w, int h, RgbColour c);
// Whether a pixel (red, green, blue first) is within `tolerance` of c in every channel.
bool NearColour(const uint8_t* p, RgbColour c, int tolerance = 24);

// vnrt-run on `game` with `input` written into `input_file` and the extra arguments.
ProgramResult RunGameWithInput(const std::string& game, const std::string& input_file, const std::string& input,
                               const std::vector<std::string>& extra);
// Input lines of vnrt-run: a move to `at` ("x y") at a turn; a click there, with its move
// the turn before (a click acts where the pointer was) and the pointer taken away after.
std::string MoveLine(int turn, const char* at);
std::string ClickLines(int turn, const char* at);

// The last line of a program's output, without its line end.
std::string LastLine(const std::string& out);

// The file vnrt-run writes in `dir` for the frame of a turn (1-based).
std::string FramePath(const std::string& dir, int turn);

// A frame as red, green, blue, alpha bytes, rows top-down.
struct FramePicture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
  // The pixels of [x0, x1) x [y0, y1) that match.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& match) const;
};
// Reads a frame PNG; fails the test (and gives an empty picture) if it cannot.
FramePicture ReadFramePng(const std::string& path);
// The frame of a turn written in `dir`.
FramePicture ReadTurnFrame(const std::string& dir, int turn);

// A captured WAV: interleaved 16-bit samples.
struct WavSound {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
  std::vector<int16_t> samples;
};
// Reads a WAV file (empty when it does not open).
WavSound ReadWavFile(const std::string& path);
// RMS of one side (0 left, 1 right) of a stereo sound between two times in seconds.
double WindowRms(const WavSound& s, int side, double from, double to);

// Its red, green, blue bytes, rows top-down; empty unless the frame is w x h.
std::vector<uint8_t> ReadTurnFrameRgb(const std::string& dir, int turn, int w, int h);

// The largest difference of a channel between two frames; -1 when their sizes differ.
int MaxFrameDifference(const FramePicture& a, const FramePicture& b);
// The smallest difference between `want` and the frames of turns [from, to] in `dir`.
int ClosestTurnFrame(const std::string& dir, int from, int to, const FramePicture& want);

// The packed demo with its own system script 0 (straight into the story, after
// `system_lines`, no title menu) and its story without the background changes and screen
// effects before the message window: the first page stands complete from about turn 180
// on, at a turn that the rest of the demo does not move. `definitions` (block number,
// text) replace or join the demo's.
void CopyDemoAtItsFirstPage(const std::string& to, const std::string& system_lines = "",
                  const std::vector<std::pair<int, std::string>>& definitions = {});

// Unlock entry e of bank 0 in the bytes of a data/Flag.odn (eight entries a byte, masked
// by the byte two places on); false when the file is too short.
bool UnlockedInFlagFile(const std::vector<uint8_t>& flags, int e);
