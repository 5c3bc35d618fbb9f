// The flow chart's tables and records.
#pragma once
#include <cstdint>

struct ChartObjectRecord {
  int32_t X, Y, Width, Height;
  int32_t PreviewX, PreviewY, PreviewWidth, PreviewHeight;
  int32_t PreviewPicture;
  int32_t Shown;
};
// Routes, buttons, the highlight, the marker, the preview and the number.
struct ChartPiece {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY;
  int32_t Shown;
  int32_t ObjectIndex;  // the marker: the object it marks
  int32_t Value;        // the number
};

constexpr int kChartObjectCount = 128;
constexpr int kChartObjectsDrawn = 127;
constexpr int kRouteObjectCount = 256;
constexpr int kRoutesDrawn = 200;
inline ChartObjectRecord ChartObject[kChartObjectCount] = {};
inline ChartPiece RouteObject[kRouteObjectCount] = {};
inline ChartPiece ChartExitButton{}, ChartSaveButton{}, ChartLoadButton{}, ChartTitleButton{};
inline ChartPiece ChartHighlight{}, ChartPositionMarker{}, ChartPreview{}, ChartValueDisplay{};
inline int32_t ChartLinkTable[kChartObjectCount] = {};
inline int32_t ChartExitLink = 0;

// What the pointer rests on: -1 nothing, 0..126 an object, or one of these.
constexpr int32_t kChartHoverNone = -1;
constexpr int32_t kChartHoverBarExit = 65;
constexpr int32_t kChartHoverSave = 150;
constexpr int32_t kChartHoverLoad = 151;
constexpr int32_t kChartHoverTitle = 152;
constexpr int32_t kChartHoverExit = 153;
inline int32_t ChartHoverIndex = kChartHoverNone;

// Where the preview piece is shown.
constexpr int32_t kChartPreviewX = 550;
constexpr int32_t kChartPreviewY = 450;
