// The script position.
#pragma once
#include <cstdint>

inline int32_t ScriptNumber = 0;
inline int32_t StatementCount = 0;
inline int32_t MessageIndex = 0;
