// The one file lookup of the engine: backslashes are separators, each path component
// is matched without regard to case, and a Shift-JIS name not found as it stands is
// tried converted to UTF-8. Paths start at the working folder (the game folder) and stay
// inside it: an absolute path, a drive name or a '..' that would leave it is refused
// (a line on stderr; the file is then missing).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The real path of an existing file or folder, or "" when none matches.
std::string FindPath(const std::string& path);
// The path to create a file at: existing folders and an existing file are matched as
// FindPath does; a missing last component keeps its own spelling. "" when the folder is missing.
std::string PathForWriting(const std::string& path);

// fopen through the lookup. Modes starting with 'r' need an existing file.
FILE* OpenFile(const std::string& path, const char* mode);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Size in bytes, or -1.
int64_t FileSize(const std::string& path);
bool MakeDirectory(const std::string& path);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);
// Written whole to a new temporary file in the same folder (opened exclusively, never
// through a link), flushed and renamed over the old one; the folder is flushed after.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

bool SetWorkingFolder(const std::string& folder);
std::string GetWorkingFolder();
// The folder that holds the running program (from /proc/self/exe).
std::string ProgramFolder();
