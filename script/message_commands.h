// Message, window and name commands.
#pragma once
#include <cstdint>

inline uint8_t NameTemplateLoaded = 0;
// The flag of SetWindowOption.
inline uint8_t WindowOptionFlag = 0;
