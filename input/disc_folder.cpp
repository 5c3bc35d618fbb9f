/*
 * Finds the first fixed or CD-ROM volume carrying the disc's label and hands the folder on it to
 * the desktop, leaving full screen first. When none matches, the folder is remembered and the
 * retry question raised.
 */
#include "input/disc_folder.h"

#include <algorithm>

#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "state/game_state.h"
#include "state/save_state.h"
#include "state/settings.h"

bool OpenDiscFolder(const std::string& folder_sjis) {
  std::string folder = Cp932ToUtf8(folder_sjis);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  for (const VolumeInfo& v : ListVolumes()) {
    if (!v.fixed_or_cdrom || v.label != "BRIMWELL") continue;
    if (FullScreen == 1) {
      SceneLockGuard lock;
      MinimizeGameWindow();
    }
    std::string root = v.root;
    if (root.empty() || root.back() != '/') root += '/';
    OpenWithDesktop(root + folder + "/");
    return true;
  }
  // While the box is already up, its question and the remembered folder stay unchanged.
  if (GameMode != kModeConfirm) {
    RememberExploreFolder(folder_sjis.c_str());
    OpenConfirmBox(6, 0);
  }
  return false;
}

std::string PendingDiscFolder() { return ConfirmBox.ExploreFolder; }
