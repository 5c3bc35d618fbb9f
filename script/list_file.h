// The list files (data00.lst, data01.lst, data05.lst): one picture name a line, each
// ended by a line feed; line k names picture base + k.
#pragma once
#include <cstdint>
#include <string>

// Bytes of a line that are kept and compared; the rest of a longer line is skipped.
constexpr int kListLineBytes = 255;
// base + the number of the first line equal to `name`; -1 when the name is not within the
// searched lines (202 of data00.lst, 101 of data01.lst and data05.lst, all of any other
// file), or the file cannot be opened.
int32_t FindListIndex(const std::string& name, const std::string& file, int32_t base);
