/*
 * Starts the resume count-down by placing a copy of the number template in this box and handing it
 * the box and the first number. From then on the copy's UpdateCountTime does the counting.
 */
#include "game/Scripts/MainGame/MessageTimeCount.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/UpdateCountTime.h"

namespace velmora {

void MessageTimeCount::Reflect(TypeBuilder<MessageTimeCount>& t) {
  t.Field<&MessageTimeCount::effectTimeShow>("effectTimeShow");
  t.Field<&MessageTimeCount::pointShow>("pointShow");
  t.Field<&MessageTimeCount::numberBegin>("numberBegin");
  t.Field<&MessageTimeCount::textStartIn>("textStartIn");
  t.Method<&MessageTimeCount::StartCount>("StartCount");
}

void MessageTimeCount::OnEnable() { TraceBox(gameObject(), true); }
void MessageTimeCount::OnDisable() { TraceBox(gameObject(), false); }

void MessageTimeCount::StartCount() {
  SetPhrase(textStartIn.Get(), AllLanguages::playStartIn);
  GameObject* tpl = effectTimeShow.Get();
  // The template is checked before anything is copied, which is why the copy's own counter can be
  // used without a test further down.
  auto* counter = tpl ? tpl->GetComponent<UpdateCountTime>() : nullptr;
  if (!counter) {
    // Nothing would end the pause: resume at once rather than never.
    Time::SetTimeScale(1);
    gameObject()->SetActive(false);
    return;
  }
  GameObject* number = Instantiate(tpl, transform());
  // A UI number is placed through its RectTransform and a plain object through its Transform, both
  // in the box's local space.
  if (auto* rect = number->GetComponent<RectTransform>()) {
    rect->SetLocalPosition(pointShow);
  } else {
    number->transform()->SetLocalPosition(pointShow);
  }
  auto* count = number->GetComponent<UpdateCountTime>();
  // The copy needs its box and starting number from here, since the template knows neither.
  count->parentMe = gameObject();
  count->timeBegin = numberBegin;
}

}  // namespace velmora
