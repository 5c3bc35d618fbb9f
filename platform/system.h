// Message boxes, the single-instance guard, the install-disc probe, volumes and the shell.
#pragma once
#include <string>
#include <vector>

// ---- Message boxes ----
// Texts are Shift-JIS; they are converted to UTF-8 here.
enum class MessageBoxMode { Window, Stderr, Record };
void SetMessageBoxMode(MessageBoxMode mode);
void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis);
struct RecordedMessageBox {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes();

// ---- Single instance ----
// A per-title lock: false when another process holds it.
void SetInstanceLockFolder(const std::string& folder);
bool AcquireInstanceLock(const std::string& title_sjis);
void ReleaseInstanceLock();

// ---- Install disc ----
// True when the folder lies on an ISO 9660 or UDF filesystem.
bool IsFolderOnCdRom(const std::string& folder);
// Test double: -1 asks the filesystem, 0 or 1 forces the answer.
void SetCdRomOverride(int value);

// ---- Volumes ----
struct VolumeInfo {
  std::string root;   // mount point
  std::string label;  // volume label, "" when unknown
  bool fixed_or_cdrom;
};
std::vector<VolumeInfo> ListVolumes();
// Test double: when set, ListVolumes returns this list.
void SetVolumesOverride(const std::vector<VolumeInfo>* volumes);

// ---- Shell ----
// Runs the desktop's opener with an argument vector; never a shell.
bool OpenWithDesktop(const std::string& target_utf8);
// Test double: records targets instead of opening them.
void RecordShellOpens(bool on);
std::vector<std::string> TakeRecordedShellOpens();
