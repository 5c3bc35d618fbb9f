/*
 * Reports a missing data file: the fullest form writes the failure out first, then goes through
 * the fatal form, which requests the quit before the message box opens.
 */
#include "core/missing_file.h"

#include <cstdio>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "platform/failure_log.h"
#include "platform/system.h"
#include "platform/text.h"

void ShowMissingFileMessage(uint32_t code) {
  char text[32];
  // The code is padded to eight digits: 0x2A becomes [0x0000002A], 12 characters, well inside the
  // buffer.
  std::snprintf(text, sizeof text, "[0x%08X]", unsigned(code));
  // Frames go on while the box is open.
  SceneLockRelease free_scene;
  ShowMessageBox(Sjis("エラーコード") + text, Sjis("ファイルが存在しません。"));
}

void ShowMissingFileError(uint32_t code) {
  RequestQuit();
  ShowMissingFileMessage(code);
}

namespace {
void ReportMissing(uint32_t code, const std::string& file, const std::string& reason) {
  char text[40];
  std::snprintf(text, sizeof text, " (error code [0x%08X])", unsigned(code));
  ReportFailure(file, reason + text);
}
}  // namespace

void ShowMissingFileError(uint32_t code, const std::string& file, const std::string& reason) {
  ReportMissing(code, file, reason);
  ShowMissingFileError(code);
}
