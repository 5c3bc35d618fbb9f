// The sound-settings dialogs and the debug window.
#pragma once

void RefreshFileListWindow();
