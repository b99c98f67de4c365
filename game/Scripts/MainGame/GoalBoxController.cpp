#include "game/Scripts/MainGame/GoalBoxController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void GoalBoxController::OnEnable() {
  TraceBox(gameObject(), true);
  if (Describe().dataUse->empty()) StartFetch();
}

void GoalBoxController::OnDisable() {
  // The engine has stopped the fetch with the box; its reply is never read.
  loading_ = false;
  TraceBox(gameObject(), false);
}

void GoalBoxController::StartFetch() {
  if (loading_ || !gameObject()->activeInHierarchy()) return;
  StartCoroutine(GetValue());
}

void GoalBoxController::SetButton(bool cancel) {
  SetPhrase(textApplyCancel.Get(), cancel ? AllLanguages::menuCancel : AllLanguages::menuApply, false);
  if (Image* image = imageButApplyCancel.Get()) image->color = cancel ? colorCancel : colorApply;
}

void GoalBoxController::ShowGoal(const std::string& dataString) {
  Show(textNoContent.Get(), false);
  Show(parentContent, true);
  SetValueContent(dataString);
}

void GoalBoxController::HandleFailLoad() {
  SetButton(false);
  Show(textNoContent.Get(), true);
  Show(parentContent, false);
}

void GoalBoxController::StartShowMessage(bool updateLanguages) {
  if (updateLanguages) UpdateLanguage();
  HandleFailLoad();
  Goal g = Describe();
  if (g.dataUse->empty()) return;
  *g.autoGet = false;
  ShowGoal(*g.dataUse);
  SetButton(true);
  g.reset();
}

void GoalBoxController::UpdateLanguage() {
  Goal g = Describe();
  SetPhrase(textTitle.Get(), *g.title, false);
  SetPhrase(textInfo.Get(), *g.info, true);
  SetPhrase(textNote.Get(), *g.note, true);
  SetPhrase(textNoContent.Get(), *g.noContent, false);
  SetPhrase(textApplyCancel.Get(), g.dataUse->empty() ? AllLanguages::menuApply : AllLanguages::menuCancel, false);
}

void GoalBoxController::ButtonApplyCancelClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  Goal g = Describe();
  const Text* label = textApplyCancel.Get();
  const auto& cancel = AllLanguages::menuCancel;
  if (label && std::find(cancel.begin(), cancel.end(), label->text) != cancel.end()) {
    // The player gives the goal up. The abandoned goal leaves the box with
    // it, so that the apply button cannot take it (or nothing) back before
    // the new fetch has answered.
    HandleFailLoad();
    g.dataUse->clear();
    g.save();
    Trace::Event("goal", {{"box", gameObject()->name()}, {"action", "abandon"}});
    StartFetch();
  } else if (const Text* none = textNoContent.Get(); none && none->gameObject()->activeSelf()) {
    ButtonCloseClick();
  } else {
    GetNewGoal();
  }
}

void GoalBoxController::GetNewGoal() {
  Goal g = Describe();
  SetButton(true);
  *g.dataUse = *g.dataNew;
  g.save();
  g.reset();
  *g.autoGet = false;
  Trace::Event("goal", {{"box", gameObject()->name()}, {"action", "accept"}, {"goal", *g.dataUse}});
}

void GoalBoxController::ButtonCloseClick() {
  Describe().save();
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  if (GameObject* box = messageBox.Get()) {
    auto* a = box->GetComponent<Animator>();
    // Without a close animation the box still closes.
    if (a && a->controller && a->enabled())
      a->SetTrigger("TriClose");
    else
      box->SetActive(false);
  }
}

Routine GoalBoxController::GetValue() {
  loading_ = true;
  Goal g = Describe();
  auto request = WebRequest::PostForm(*g.link, g.form);
  co_await ScoreProtocol::Wait(request, requestTime, maxTime);
  loading_ = false;
  const std::string reply = request->text();
  std::vector<std::string> fields;
  // The goal completed last is offered again only on the first launch of a
  // new day, until it has been completed once more.
  if (ScoreProtocol::ParseGoal(reply, g.fieldCount, fields) && (*g.newDay || reply != *g.dataOld)) {
    *g.dataNew = reply;
    ShowGoal(reply);
    SetButton(false);
    Trace::Event("goal", {{"box", gameObject()->name()}, {"action", "offer"}, {"goal", reply}});
    if (*g.autoGet) GetNewGoal();
  } else {
    HandleFailLoad();
  }
}

}  // namespace velmora
