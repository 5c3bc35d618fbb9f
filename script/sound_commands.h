// The script's sound commands: music, effects, voices and the background sounds. Each
// takes the statement's integer (a0 ...) and text (s0) arguments and returns its
// CommandResult value.
#pragma once
#include <cstdint>
#include <string>

int SetBGM(int32_t music);
int StopBGM(int32_t mode);
int SetSE(int32_t effect, int32_t repeat);
int StopSE();
// numbers: a2 ... a9 of the statement (at most 8 are used).
int SetRandSE(int32_t count, int32_t interval, const int32_t numbers[8]);
int LoadBGSE(int32_t entry, int32_t slot);
int SetBGSE(int32_t slot);
int StopBGSE(int32_t slot);
int StopBGSEAll();
int LoadBGCV(int32_t entry, int32_t slot, const std::string& file_sjis);
int SetBGCV(int32_t slot);
int StopBGCV(int32_t slot);
int StopBGCVAll();
int DebugBGSound();
int SetCV(int32_t number, int32_t channel, int32_t argument);
int SetCVEx(int32_t number, int32_t character, int32_t argument);
int SetCVRandam(int32_t filter, int32_t first, int32_t offset, int32_t count, int32_t character);
int StopCV();
int SetSystemSE(int32_t a, int32_t b, int32_t c);

// The random voice pick of SetCVRandam: -1 when no candidate is valid.
int32_t PickRandomVoice(int32_t filter, int32_t offset, int32_t count, int rand15);
