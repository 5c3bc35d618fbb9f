// Pieces between screen-size pictures (rows bottom-up, 3 bytes a pixel), in top-down
// coordinates, clipped to both pictures at any width.
#pragma once
#include <cstdint>

// A w x h piece of `src` at (sx, sy) blended onto `dst` at (dx, dy): through `mask` when
// it is not null, at `alpha` 0..255.
void DrawScreenPiece(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int64_t dx, int64_t dy, int64_t sx,
                     int64_t sy, int64_t w, int64_t h, int alpha);
// The same with the destination a picture of its own size (rows bottom-up).
void DrawPieceInto(uint8_t* dst, int dst_w, int dst_h, const uint8_t* src, const uint8_t* mask, int src_w,
                   int src_h, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int alpha);

// Copies a whole screen buffer a row at a time: small copies leave the frame in the cache
// for the pieces drawn over it, where one large copy may bypass it.
void CopyScreenByRows(uint8_t* dst, const uint8_t* src);
