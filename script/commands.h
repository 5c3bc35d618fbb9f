// The commands of the statement executor, one function per keyword (the name after
// Cmd_, a '+' spelt Plus). Each takes the statement's arguments and returns its
// CommandResult.
#pragma once

#include "script/statement_tokenizer.h"

// Script flow commands.
int Cmd_MoveAllEx(const ScriptArgs& args);
// The table stores these functions as CommandHandler pointers, so the parameter and the int result
// must keep exactly this form.
int Cmd_MoveAllB(const ScriptArgs& args);
int Cmd_SaveFakePoint(const ScriptArgs& args);
int Cmd_ReleaseFakePoint(const ScriptArgs& args);
// MoveAll, MoveAllB and MoveAllEx are three separate keywords. The lookup compares whole names, so
// a short one does not catch the longer ones.
int Cmd_MoveAll(const ScriptArgs& args);
int Cmd_Reset(const ScriptArgs& args);
// Release is also the start of ReleaseScript, ReleaseFakePoint and others, but only the bare word
// reaches this function.
int Cmd_Release(const ScriptArgs& args);
int Cmd_LoadScript(const ScriptArgs& args);
// EndSkip has no function here: it is a marker statement, which RunCommand passes over with 0.
int Cmd_SkipScript(const ScriptArgs& args);
int Cmd_SetScriptPos(const ScriptArgs& args);
int Cmd_CallScript(const ScriptArgs& args);
int Cmd_ReleaseScript(const ScriptArgs& args);
int Cmd_LoadAdvScript(const ScriptArgs& args);
int Cmd_LoadSysScript(const ScriptArgs& args);
int Cmd_ReadScript(const ScriptArgs& args);
int Cmd_SetTitle(const ScriptArgs& args);
// CP_End is a real command with its own table row, whereas CP_Start is a marker and calls nothing.
int Cmd_CP_End(const ScriptArgs& args);
int Cmd_AutoSave(const ScriptArgs& args);
int Cmd_System_Skip(const ScriptArgs& args);
int Cmd_System_Lock(const ScriptArgs& args);
// Matching is case-sensitive, so a script must write System_UnLock with the capital L.
int Cmd_System_UnLock(const ScriptArgs& args);
int Cmd_WriteLogFile(const ScriptArgs& args);
int Cmd_SetFileState(const ScriptArgs& args);
// This is the last row of the table, index 249. A command added after it moves the marker indices
// up by one, together with kCommandCount.
int Cmd_Game_END(const ScriptArgs& args);

// Variable and branch commands.
int Cmd_GetModeFlag(const ScriptArgs& args);
int Cmd_SetFlag(const ScriptArgs& args);
int Cmd_EraseFlag(const ScriptArgs& args);
int Cmd_SetOmake(const ScriptArgs& args);
int Cmd_EraseOmake(const ScriptArgs& args);
int Cmd_SetCount(const ScriptArgs& args);
int Cmd_AddCount(const ScriptArgs& args);
int Cmd_SumCount(const ScriptArgs& args);
int Cmd_RandCount(const ScriptArgs& args);
int Cmd_SubCount(const ScriptArgs& args);
// The LCount functions have rows of their own beside the Count ones, so a script picks between
// SetCount and SetLCount purely by the keyword it writes.
int Cmd_SetLCount(const ScriptArgs& args);
int Cmd_AddLCount(const ScriptArgs& args);
int Cmd_SumLCount(const ScriptArgs& args);
int Cmd_RandLCount(const ScriptArgs& args);
int Cmd_CheckLCount(const ScriptArgs& args);
int Cmd_SubLCount(const ScriptArgs& args);
int Cmd_GetLAverage(const ScriptArgs& args);
// The keyword is "GetLOmake+". The table has no "GetLOmake" without the plus, so that spelling is
// reported as no command.
int Cmd_GetLOmakePlus(const ScriptArgs& args);
// Runs for "SubCount+", while plain "SubCount" goes to Cmd_SubCount. The two agree in their first
// eight bytes; the plus is byte 8, the first byte of the second padded word.
int Cmd_SubCountPlus(const ScriptArgs& args);
int Cmd_GetAverage(const ScriptArgs& args);
// Reached by "GetOmake+"; "GetOmake" without the plus is a keyword too and has its own function.
int Cmd_GetOmakePlus(const ScriptArgs& args);
int Cmd_GetFlag(const ScriptArgs& args);
int Cmd_CheckFlag(const ScriptArgs& args);
int Cmd_GetOmake(const ScriptArgs& args);
int Cmd_GetCount(const ScriptArgs& args);
int Cmd_CheckCount(const ScriptArgs& args);
int Cmd_ComCount(const ScriptArgs& args);
int Cmd_GetMultiFlag(const ScriptArgs& args);

// Mode, menu and system commands.
int Cmd_SetButton(const ScriptArgs& args);
int Cmd_EraseButton(const ScriptArgs& args);
int Cmd_SetMode(const ScriptArgs& args);
int Cmd_SetModeEx(const ScriptArgs& args);
int Cmd_SetCstMenuMode(const ScriptArgs& args);
int Cmd_SetQldDialog(const ScriptArgs& args);
int Cmd_SetMenu(const ScriptArgs& args);
int Cmd_ResetMenu(const ScriptArgs& args);
int Cmd_SetRandMenu(const ScriptArgs& args);
int Cmd_SetOptionSetup(const ScriptArgs& args);
int Cmd_SetSaveSysSetup(const ScriptArgs& args);
int Cmd_CloseSaveMenu(const ScriptArgs& args);
int Cmd_OpenSaveMenu(const ScriptArgs& args);
int Cmd_SetNameSystem(const ScriptArgs& args);
int Cmd_SetPicFont(const ScriptArgs& args);
int Cmd_SetInitialize(const ScriptArgs& args);
int Cmd_OpenFile(const ScriptArgs& args);
int Cmd_SetURL(const ScriptArgs& args);
int Cmd_OpenExplore(const ScriptArgs& args);
int Cmd_SetMenubar(const ScriptArgs& args);
int Cmd_EraseMenubar(const ScriptArgs& args);
int Cmd_SetChartMode(const ScriptArgs& args);
int Cmd_SetOptionSetting(const ScriptArgs& args);
int Cmd_SetCharaMode(const ScriptArgs& args);
int Cmd_SetCharaModeEx(const ScriptArgs& args);
int Cmd_SetFullLogMode(const ScriptArgs& args);
// Setup is written with a small u in the keyword, as in SetOptionSetup and SetSaveSysSetup.
int Cmd_SetupRChart(const ScriptArgs& args);
int Cmd_SelectExcMode(const ScriptArgs& args);
int Cmd_SetChMenu(const ScriptArgs& args);
int Cmd_EraseChMenu(const ScriptArgs& args);

// Movie commands and the movie-script loop.
int Cmd_LoadJpegMovie(const ScriptArgs& args);
int Cmd_CreateJpegData(const ScriptArgs& args);
int Cmd_LoadJpegMovieEx(const ScriptArgs& args);
int Cmd_EndTempMovie(const ScriptArgs& args);
int Cmd_ReleaseJpegData(const ScriptArgs& args);
int Cmd_LoadMovie(const ScriptArgs& args);
int Cmd_StartMovie(const ScriptArgs& args);
int Cmd_LoadMovieEx(const ScriptArgs& args);
int Cmd_LoadMovieMPG(const ScriptArgs& args);
int Cmd_LoadMovieWMV(const ScriptArgs& args);
int Cmd_StartMovieEx(const ScriptArgs& args);
int Cmd_StopMovie(const ScriptArgs& args);
int Cmd_StopMovieEx(const ScriptArgs& args);
int Cmd_AltRock(const ScriptArgs& args);
int Cmd_EndMovie(const ScriptArgs& args);
int Cmd_SetBackGroundFromTempMovie(const ScriptArgs& args);
// Has the longest keyword, 28 characters, and so sets the length above which names are rejected
// unsearched. A new keyword may have up to 31 characters before the build stops.
int Cmd_SetBackGroundFromTempMovieEx(const ScriptArgs& args);
int Cmd_WaitEndFrame(const ScriptArgs& args);
int Cmd_SetBackGroundRandMovie(const ScriptArgs& args);
int Cmd_CheckRandMovie(const ScriptArgs& args);
int Cmd_StopTempMovie(const ScriptArgs& args);
int Cmd_ResumeTempMovie(const ScriptArgs& args);
int Cmd_ReleaseTempMovie(const ScriptArgs& args);
int Cmd_InitializeLine(const ScriptArgs& args);
int Cmd_InitializeLineEnd(const ScriptArgs& args);
int Cmd_SetScriptState(const ScriptArgs& args);
int Cmd_RandScriptState(const ScriptArgs& args);
int Cmd_MovieScript_SetSound(const ScriptArgs& args);
int Cmd_LineStart(const ScriptArgs& args);
int Cmd_MovieScript_StopLine(const ScriptArgs& args);
// MovieScript_StopALL and MovieScript_StopLine share their first 16 bytes, so their hashes differ
// only through the lengths, 19 and 20. The third padded word then settles the match.
int Cmd_MovieScript_StopALL(const ScriptArgs& args);
// The keyword is spelled Randmize, like the function; MovieScript_Randomize would not be found.
int Cmd_MovieScript_Randmize(const ScriptArgs& args);
int Cmd_MovieScript_SetWait(const ScriptArgs& args);
int Cmd_MovieScript_Wait(const ScriptArgs& args);
int Cmd_MovieScript_SelectPlay(const ScriptArgs& args);
// MovieScript_EndPlay looks like a sibling but is a marker without a function. Both names have 19
// characters and first differ at byte 15, L against P.
int Cmd_MovieScript_EndLoop(const ScriptArgs& args);
int Cmd_MovieScript_SetReturnFrame(const ScriptArgs& args);
int Cmd_StartTempMovie(const ScriptArgs& args);

// View-mode commands.
int Cmd_ViewMode(const ScriptArgs& args);
// The three view-mode functions are stubs that return CommandHalt without looking at their
// arguments. They still need their table rows, since a name without one is reported as unknown.
int Cmd_View(const ScriptArgs& args);
// ViewDec is a marker and therefore has no declaration beside this one.
int Cmd_ViewPrc(const ScriptArgs& args);

// Background and screen-effect commands.
int Cmd_SetBackGround(const ScriptArgs& args);
int Cmd_EraseBackGround(const ScriptArgs& args);
int Cmd_ChangeBackGround(const ScriptArgs& args);
int Cmd_EffectBackGround(const ScriptArgs& args);
// Randam is the spelling in the keyword as well, here and in EffectBGRandam and SetCVRandam.
// Changing it in the table would make scripts that use it fail the lookup.
int Cmd_SetBGRandam(const ScriptArgs& args);
int Cmd_EffectBGRandam(const ScriptArgs& args);
int Cmd_ScreenBackGround(const ScriptArgs& args);
int Cmd_ScreenMaskBackGround(const ScriptArgs& args);
int Cmd_ScreenMaskBackGroundEx(const ScriptArgs& args);
int Cmd_ScreenBackGroundRnd(const ScriptArgs& args);
int Cmd_ScreenMaskBackGroundRnd(const ScriptArgs& args);
int Cmd_RenderToBackGround(const ScriptArgs& args);
int Cmd_StopScreen(const ScriptArgs& args);
int Cmd_EraseScreen(const ScriptArgs& args);
int Cmd_WaitScreen(const ScriptArgs& args);
int Cmd_RenderScreen(const ScriptArgs& args);
int Cmd_ScrollBackGround(const ScriptArgs& args);
int Cmd_FadeOUT(const ScriptArgs& args);
// FadeIN and FadeOUT end in capitals, while EffectFadeIn and EffectFadeOut do not. With exact
// matching, "FadeIn" finds nothing.
int Cmd_FadeIN(const ScriptArgs& args);
int Cmd_EffectFadeOut(const ScriptArgs& args);
int Cmd_EffectFadeIn(const ScriptArgs& args);
int Cmd_SetEffect(const ScriptArgs& args);
int Cmd_SetEffectSync(const ScriptArgs& args);
int Cmd_SetNegaEffect(const ScriptArgs& args);
int Cmd_SetWait(const ScriptArgs& args);
int Cmd_SetCnBackGround(const ScriptArgs& args);
int Cmd_ChangeCnBackGround(const ScriptArgs& args);
int Cmd_EffectCnBackGround(const ScriptArgs& args);
int Cmd_EraseCnBackGround(const ScriptArgs& args);

// Character commands.
int Cmd_SetCharactor(const ScriptArgs& args);
int Cmd_EraseCharactor(const ScriptArgs& args);
int Cmd_EraseCharaAll(const ScriptArgs& args);
int Cmd_ChangeCharactor(const ScriptArgs& args);
int Cmd_SetCharactorLst(const ScriptArgs& args);
int Cmd_ChangeCharactorLst(const ScriptArgs& args);
int Cmd_SetCharaEx(const ScriptArgs& args);
int Cmd_LoadBaseChar(const ScriptArgs& args);
int Cmd_LoadFaceChar(const ScriptArgs& args);
int Cmd_ShowCharaEx(const ScriptArgs& args);
int Cmd_ShowCharaAllEx(const ScriptArgs& args);
int Cmd_SetCharEffect(const ScriptArgs& args);
int Cmd_EraseCharEffect(const ScriptArgs& args);
int Cmd_SetCharactorEx(const ScriptArgs& args);
int Cmd_SetCharaPartsEx(const ScriptArgs& args);
int Cmd_ChangeCharactorEx(const ScriptArgs& args);
int Cmd_ChangeCharaPartsEx(const ScriptArgs& args);
int Cmd_ShowCharactor(const ScriptArgs& args);
// The ending is ALL in capitals here and in ShowCharactorChangeALL, but All in EraseCharaAll,
// EraseCharaAllEx and ShowCharaAllEx.
int Cmd_ShowCharactorALL(const ScriptArgs& args);
int Cmd_ShowCharactorChange(const ScriptArgs& args);
int Cmd_ShowCharactorChangeALL(const ScriptArgs& args);
int Cmd_ShowCharactorParts(const ScriptArgs& args);
int Cmd_EraseCharactorEx(const ScriptArgs& args);
int Cmd_EraseCharaAllEx(const ScriptArgs& args);
// The keyword is SetCnCharctor, without the second a that ChangeCnCharactor has. Function name and
// keyword agree in this, so a rename must leave the keyword text alone.
int Cmd_SetCnCharctor(const ScriptArgs& args);
int Cmd_ChangeCnCharactor(const ScriptArgs& args);

// Parts and animation commands.
int Cmd_SetFreeParts(const ScriptArgs& args);
int Cmd_EraseFreeParts(const ScriptArgs& args);
int Cmd_SetObjParts(const ScriptArgs& args);
int Cmd_SetObjPartsLst(const ScriptArgs& args);
int Cmd_EraseObjParts(const ScriptArgs& args);
int Cmd_MoveObjParts(const ScriptArgs& args);
int Cmd_LoadAnimeFile(const ScriptArgs& args);
int Cmd_LoadAnimeBuffer(const ScriptArgs& args);
int Cmd_StartAnime(const ScriptArgs& args);
int Cmd_StopAnime(const ScriptArgs& args);
int Cmd_Anime_Setup(const ScriptArgs& args);
// Scripts reach this function as Anime_Srart; Anime_Start is not in the table.
int Cmd_Anime_Srart(const ScriptArgs& args);
int Cmd_Anime_Wait(const ScriptArgs& args);
// Patrs is the spelling that the keyword uses too.
int Cmd_StartPatrsEffect(const ScriptArgs& args);
int Cmd_StartObjectAnime(const ScriptArgs& args);
int Cmd_EraseRoll(const ScriptArgs& args);
int Cmd_SetSpriteEx(const ScriptArgs& args);
int Cmd_CreateFreeSpace(const ScriptArgs& args);
// The fast-forward forms of the free-part commands: shown or hidden at once.
int FastSetFreeParts(const ScriptArgs& args);
// Neither of the Fast functions has a table row, so no statement name leads to them through
// RunCommand; they have to be called directly from C++ code.
int FastEraseFreeParts(const ScriptArgs& args);

// Message, window and name commands.
int Cmd_SetBuffer(const ScriptArgs& args);
int Cmd_SetNameWindow(const ScriptArgs& args);
int Cmd_EraseNameWindow(const ScriptArgs& args);
int Cmd_LoadNameTemplate(const ScriptArgs& args);
int Cmd_SetWindow(const ScriptArgs& args);
int Cmd_HideMessageWindow(const ScriptArgs& args);
int Cmd_ShowMessageWindow(const ScriptArgs& args);
int Cmd_SetWindowParts(const ScriptArgs& args);
int Cmd_SetWindowColor(const ScriptArgs& args);
int Cmd_SetWindowOption(const ScriptArgs& args);
int Cmd_SetWindowEx(const ScriptArgs& args);
int Cmd_ChangeWindow(const ScriptArgs& args);
int Cmd_EraseWindowOption(const ScriptArgs& args);
int Cmd_EraseWindow(const ScriptArgs& args);
int Cmd_EraseMessageWindow(const ScriptArgs& args);
int Cmd_SetMessage(const ScriptArgs& args);
int Cmd_AddMessage(const ScriptArgs& args);
int Cmd_SetFontPosition(const ScriptArgs& args);
int Cmd_SetNamePosition(const ScriptArgs& args);
int Cmd_EraseMessage(const ScriptArgs& args);
// LogReset and Reset are unrelated entries to the lookup, each with its own function.
int Cmd_LogReset(const ScriptArgs& args);
int Cmd_CustomWindow(const ScriptArgs& args);
int Cmd_SetSysFontColor(const ScriptArgs& args);

// Choice and telop commands.
int Cmd_SetSelect(const ScriptArgs& args);
// The keyword is "SetSelect++", since a plus sign cannot appear in a C++ function name. The table
// row is the one place that links the two spellings.
int Cmd_SetSelectPlusPlus(const ScriptArgs& args);
int Cmd_SetSelectEx(const ScriptArgs& args);
int Cmd_SetSelectExM(const ScriptArgs& args);
int Cmd_SetSelectCst(const ScriptArgs& args);
int Cmd_SetSelectSingle(const ScriptArgs& args);
int Cmd_SetSelectTM(const ScriptArgs& args);
// Reached by "SetSelectEx+". It has the same length as "SetSelectExM" and differs from it only in
// the last byte, which lies in the second padded word and so also enters the hash.
int Cmd_SetSelectExPlus(const ScriptArgs& args);
int Cmd_SetTelopMode(const ScriptArgs& args);
int Cmd_EndTelopMode(const ScriptArgs& args);
int Cmd_SetTelopMessage(const ScriptArgs& args);
int Cmd_EraseTelopMessage(const ScriptArgs& args);

// Sound commands.
int Cmd_SetBGM(const ScriptArgs& args);
int Cmd_StopBGM(const ScriptArgs& args);
int Cmd_SetSE(const ScriptArgs& args);
int Cmd_StopSE(const ScriptArgs& args);
int Cmd_SetRandSE(const ScriptArgs& args);
int Cmd_LoadBGSE(const ScriptArgs& args);
int Cmd_SetBGSE(const ScriptArgs& args);
int Cmd_StopBGSE(const ScriptArgs& args);
int Cmd_StopBGSEAll(const ScriptArgs& args);
int Cmd_LoadBGCV(const ScriptArgs& args);
int Cmd_SetBGCV(const ScriptArgs& args);
int Cmd_StopBGCV(const ScriptArgs& args);
// StopBGCVAll and StopBGSEAll are whole keywords of their own, not StopBGCV or StopBGSE with an
// argument.
int Cmd_StopBGCVAll(const ScriptArgs& args);
int Cmd_DebugBGSound(const ScriptArgs& args);
int Cmd_SetCV(const ScriptArgs& args);
int Cmd_SetCVEx(const ScriptArgs& args);
int Cmd_SetCVRandam(const ScriptArgs& args);
int Cmd_StopCV(const ScriptArgs& args);
// The grouping in this header has no effect on indices: SetSystemSE sits near the end of the
// table, far from the other sound commands, and only the row order there counts.
int Cmd_SetSystemSE(const ScriptArgs& args);
