// Picture archives and their decoders. Data00.odn and Data07.odn hold screen-size
// pictures with 3-byte pixels; data01.odn, data05.odn and data08.odn pictures with alpha
// of any size; data05.odn can also be read as raw screen-size frames.
#pragma once
#include <cstddef>
#include <cstdint>

// A directory record's eight offset digits: each is its code minus 48, and 39 more from
// "a" on. Only 0-9 and a-f are meant; other characters give wrong values, not errors.
uint32_t HexDirectoryOffset(const uint8_t digits[8]);
// The record ends the directory (all eight digits "f").
bool IsHexDirectoryEnd(const uint8_t digits[8]);

// Codes of the missing-file message of each reading.
constexpr uint32_t kMissingImageArchiveCode = 0x18568700;  // Data00.odn, Data07.odn
constexpr uint32_t kMissingRgbaArchiveCode = 0x18569501;   // data01.odn, data05.odn, data08.odn
constexpr uint32_t kMissingRawFrameCode = 0x18947805;      // data05.odn as frames
// Entries of LoadRgbaImage from this number on are those of data05.odn.
constexpr int kFirstObjectPicture = 1502;

// Entry `entry` of Data00.odn (archive 0) or Data07.odn (any other value) into a screen
// buffer, under the scene lock. False only when the file is missing (the fatal
// missing-file error). A bad entry leaves the destination unchanged or partly written.
bool LoadRgbImage(uint8_t* destination, int archive, int entry);
// A picture with alpha of width x height: colour bytes to `colour`, the alpha three
// times a pixel to `mask`, under the scene lock. Entries from 1502 on come from
// data05.odn (as entry - 1502), the others from data01.odn. Always 0.
int LoadRgbaImage(int entry, uint8_t* colour, uint8_t* mask, int width, int height);
// The same from data08.odn. Always 0.
int LoadPartsImage(int entry, uint8_t* colour, uint8_t* mask, int width, int height);
// Pictures the three readers above have been asked to decode since start-up.
uint64_t PictureDecodeCount();

// Raw screen-size frame `frame` of data05.odn into `destination` (no lock: the caller
// runs on the logic turn). False only when the file is missing.
bool LoadRawFrame(int frame, uint8_t* destination);

// The slideshow loader: decodes entry `entry` of Data00.odn into a buffer of its own,
// then under the scene lock copies it into LayerImage1 and redraws the stored parts.
// False when the file is missing.
bool SlideshowLoaderThread(int entry);
// Runs the loader on a thread of its own; the previous loader is joined first.
void StartSlideshowLoader(int entry);
// True while a loader is decoding.
bool SlideshowLoaderBusy();
// Waits for the running loader, if any (before teardown releases the buffers).
void JoinSlideshowLoader();

// Frees the readers' own buffers (teardown); joins the slideshow loader first.
void FreeImageScratch();

// Bytes of the readers' buffers: the 3-byte reader's scratch (W x H x 4) and
// ArchiveReadBuffer. An entry longer than its buffer is read only up to the buffer's end.
size_t RgbImageScratchSize();
size_t ArchiveReadBufferSize();
