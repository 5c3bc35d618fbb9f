// The missing-file error of the data-file readers.
#pragma once
#include <cstdint>
#include <string>

// Shows "ファイルが存在しません。" with the text "エラーコード[0x........]" (code in hex).
void ShowMissingFileMessage(uint32_t code);
// The fatal form: sets QuitRequested, then shows the message; the message loop ends at its next test.
void ShowMissingFileError(uint32_t code);
// The same, first writing "vnrt: FILE: REASON (error code [0x........])" to stderr.
void ShowMissingFileError(uint32_t code, const std::string& file, const std::string& reason);
