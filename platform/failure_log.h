// One line on standard error for every refusal and failure: the file and the reason.
#pragma once
#include <cstdio>
#include <string>

// Writes "vnrt: FILE: REASON" (UTF-8) and keeps it as the last failure.
void ReportFailure(const std::string& file, const std::string& reason);
// The same for an open file, named by its path (relative to the working folder when
// inside it).
void ReportFailure(std::FILE* file, const std::string& reason);
// The last line reported ("" when none), without "vnrt: ", for a caller that says why it stopped.
std::string LastFailure();
void ClearLastFailure();
