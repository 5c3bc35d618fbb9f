// The fast-forward executor.
#pragma once
#include <cstdint>

// Runs one statement with its end state at once; 16 at a stop point and at the end of
// the active set. The statement is read without signs and counted whether known or not.
int ExecuteSkipCommand();

// Bounds of one fast-forward run: statements (those SetCharaEx runs included) and
// pictures decoded.
constexpr int64_t kFastForwardStatements = 100000;
constexpr uint64_t kFastForwardPictures = 64;
// Starts the count of a run.
void BeginFastForwardRun();
// The run has read its statements or decoded its pictures.
bool FastForwardRunSpent();
// Counts one statement of the run; false once the run has read its statements.
bool TakeFastForwardStatement();
