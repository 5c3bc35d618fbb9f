// Message, window and name commands.
#pragma once
#include <cstdint>

inline uint8_t NameTemplateLoaded = 0;
// The flag of SetWindowOption.
inline uint8_t WindowOptionFlag = 0;

#include "scene/transition.h"

// The icon piece of window layout types 3 and 4 (drawn into save thumbnails).
inline TransitionRecord WindowIconRecord{};
// The custom window's picture and its size in pixels (null until allocated).
inline uint8_t* WindowImage = nullptr;
inline uint8_t* WindowMask = nullptr;
inline int32_t WindowImageWidth = 0;
inline int32_t WindowImageHeight = 0;
