// The fast-forward forms of the commands whose end state differs from the normal
// command's: each puts the scene where the command ends, at once, and returns the
// fast-forward's result (16 stops the run). Defined beside the normal commands.
#pragma once

#include "script/statement_tokenizer.h"

// Flow.
int Skip_MoveAll(const ScriptArgs& args);
int Skip_LoadAdvScript(const ScriptArgs& args);
// Mode.
int Skip_SetMode(const ScriptArgs& args);
// Sound.
int Skip_StopBGM(const ScriptArgs& args);
int Skip_SetSE(const ScriptArgs& args);
int Skip_SetCV(const ScriptArgs& args);
// Backgrounds and screen effects.
int Skip_SetBackGround(const ScriptArgs& args);
int Skip_ScrollBackGround(const ScriptArgs& args);
int Skip_EraseBackGround(const ScriptArgs& args);
int Skip_SetBGRandam(const ScriptArgs& args);
int Skip_EffectBGRandam(const ScriptArgs& args);
int Skip_StopScreen(const ScriptArgs& args);
int Skip_FadeOUT(const ScriptArgs& args);
int Skip_FadeIN(const ScriptArgs& args);
int Skip_EffectFadeOut(const ScriptArgs& args);
int Skip_EffectFadeIn(const ScriptArgs& args);
int Skip_SetNegaEffect(const ScriptArgs& args);
int Skip_SetCnBackGround(const ScriptArgs& args);
int Skip_EraseCnBackGround(const ScriptArgs& args);
// Characters.
int Skip_SetCharactor(const ScriptArgs& args);
int Skip_EraseCharactor(const ScriptArgs& args);
int Skip_EraseCharaAll(const ScriptArgs& args);
int Skip_SetCharEffect(const ScriptArgs& args);
int Skip_EraseCharEffect(const ScriptArgs& args);
int Skip_SetCharaEx(const ScriptArgs& args);
int Skip_ShowCharactor(const ScriptArgs& args);
int Skip_ShowCharactorALL(const ScriptArgs& args);
int Skip_ShowCharactorChange(const ScriptArgs& args);
int Skip_ShowCharactorParts(const ScriptArgs& args);
int Skip_ShowCharaEx(const ScriptArgs& args);
int Skip_ShowCharaAllEx(const ScriptArgs& args);
int Skip_EraseCharactorEx(const ScriptArgs& args);
// Message, window and name.
int Skip_SetMessage(const ScriptArgs& args);
int Skip_AddMessage(const ScriptArgs& args);
int Skip_SetBuffer(const ScriptArgs& args);
int Skip_SetNameWindow(const ScriptArgs& args);
int Skip_SetWindow(const ScriptArgs& args);
int Skip_EraseWindow(const ScriptArgs& args);
int Skip_EraseMessageWindow(const ScriptArgs& args);
// Choices and telop.
int Skip_SetSelectEx(const ScriptArgs& args);
int Skip_SetTelopMode(const ScriptArgs& args);
int Skip_SetTelopMessage(const ScriptArgs& args);

#include <cstdint>

#include "state/game_state.h"

// Keeps the script's wait (ScriptRuns, CurrentTransition and TransitionStartTime) as it
// was while a normal command sets up its end state.
class KeepWaitState {
 public:
  KeepWaitState() : runs_(ScriptRuns), transition_(CurrentTransition), start_(TransitionStartTime) {}
  ~KeepWaitState() {
    ScriptRuns = runs_;
    CurrentTransition = transition_;
    TransitionStartTime = start_;
  }
  KeepWaitState(const KeepWaitState&) = delete;
  KeepWaitState& operator=(const KeepWaitState&) = delete;

 private:
  uint8_t runs_;
  int32_t transition_;
  uint32_t start_;
};
