/*
 * Drives small visual behaviours from engine callbacks: timed animator triggers, steady turning,
 * label sizing, a ground shadow and a debug text. Each component keeps its own state between
 * calls, and scene references are tested before use, so an unset one skips that work. The page
 * objects in Modules decide when the random trigger fires and when the shadow is updated. Methods
 * that run by timer are named by string, and the same strings are registered in Reflect, so a
 * rename has to change both.
 */
#include "game/Scripts/Generals/Effects/PresentationEffects.h"

#include <algorithm>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Physics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void AutoDisableMe::Reflect(TypeBuilder<AutoDisableMe>& t) { t.Field<&AutoDisableMe::imageCheck>("imageCheck"); }

void AutoDisableMe::FixedUpdate() {
  if (Image* i = imageCheck.Get(); i && i->sprite) gameObject()->SetActive(false);
}

void CallAniRandom::Reflect(TypeBuilder<CallAniRandom>& t) {
  t.Field<&CallAniRandom::myAnimator>("myAnimator");
  t.Field<&CallAniRandom::nameTrigger>("nameTrigger");
  t.Field<&CallAniRandom::timeRandom>("timeRandom");
  t.Method<&CallAniRandom::PlayTrigger>("PlayTrigger");
}

void CallAniRandom::Start() { Invoke("PlayTrigger", Random::Range(timeRandom.x, timeRandom.y)); }

void CallAniRandom::PlayTrigger() {
  GameObject* self = gameObject();
  GameObject* parent = self->parentObject();
  GameObject* main = Modules::containMainGame.Get();
  // A missing parent counts as shown, but a missing main page counts as hidden.
  bool shown = self->activeInHierarchy() && (!parent || parent->activeSelf()) && main && main->activeInHierarchy();
  if (shown)
    if (Animator* a = myAnimator.Get()) a->SetTrigger(nameTrigger);
  // Queued again whether or not the trigger fired, so the animation resumes once the menu is back.
  // Each call queues just one successor, with a fresh random delay.
  Invoke("PlayTrigger", Random::Range(timeRandom.x, timeRandom.y));
}

// Scaling by the fixed step makes speedRotate a rate per second: 100 with a step of 0.02 s turns 2
// per step.
void RotateQuads::FixedUpdate() { transform()->Rotate({0, 0, speedRotate * Time::fixedDeltaTime()}); }

float RotateParticleSpeed::AngleFor(float numChange, int width, int height) {
  // Integer division on purpose of the formula below: a portrait screen gives 0, 1920 x 1080 gives
  // 1, and a height of 0 also gives 0.
  int quotient = height > 0 ? width / height : 0;
  // With numChange 15, quotient 0 gives -135 and quotient 1 gives -110; quotient 2 would give -85,
  // which the clamp brings back to -110.
  float a = -120.0f - numChange + numChange * 1.6666666f * float(quotient);
  return Mathf::Clamp(a, -135.0f, -110.0f);
}

void RotateParticleSpeed::Update() {
  transform()->SetEulerAngles({0, AngleFor(numChange, Screen::width, Screen::height), 0});
}

void AutoScaleUILabel::Reflect(TypeBuilder<AutoScaleUILabel>& t) {
  t.Field<&AutoScaleUILabel::widthStart>("widthStart");
  t.Field<&AutoScaleUILabel::widthPerUnit>("widthPerUnit");
  t.Field<&AutoScaleUILabel::background>("background");
  t.Field<&AutoScaleUILabel::myText>("myText");
}

void AutoScaleUILabel::Start() {
  RectTransform* bg = background.Get();
  RectTransform* text = myText ? myText->GetComponent<RectTransform>() : nullptr;
  // The margin between background and text as laid out in the scene; Update keeps it at every
  // width. It stays 0 when either rect is missing.
  if (bg && text) deltaWidth = bg->rect().width - text->rect().width;
}

// Characters, not bytes: a UTF-8 continuation byte does not start one.
static size_t CharacterCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void AutoScaleUILabel::Update() {
  RectTransform* bg = background.Get();
  Text* t = myText.Get();
  if (!bg || !t) return;
  // With the defaults, ten characters give 100 + 7 * 10 = 170; a margin of 20 then leaves the text
  // 150.
  float width = widthStart + widthPerUnit * float(CharacterCount(t->text));
  bg->SetSizeWithCurrentAnchors(0, width);
  if (auto* tr = t->GetComponent<RectTransform>()) tr->SetSizeWithCurrentAnchors(0, width - deltaWidth);
}

void FitLabelWidth::Reflect(TypeBuilder<FitLabelWidth>& t) { t.Field<&FitLabelWidth::minSize>("minSize"); }

void FitLabelWidth::Start() {
  // The size set in the scene is the upper limit. Without a Text it stays 0, and LateUpdate then
  // does nothing.
  if (Text* t = GetComponent<Text>()) maxSize_ = t->fontSize;
}

void FitLabelWidth::LateUpdate() {
  Text* t = GetComponent<Text>();
  auto* rect = GetComponent<RectTransform>();
  if (!t || !rect || maxSize_ <= 0) return;
  float width = rect->rect().width;
  // Measuring is repeated only when one of these three differs from the last fit; a change to
  // minSize alone is not noticed.
  if (t->text == text_ && t->font == font_ && width == width_) return;
  text_ = t->text;
  font_ = t->font;
  width_ = width;
  // Starts again from the full size, so a shorter phrase can grow back. The loop ends at minSize
  // even if the text is still too wide.
  t->fontSize = maxSize_;
  while (t->fontSize > minSize && t->PreferredWidth() > width) --t->fontSize;
}

void ShadowFixed::Reflect(TypeBuilder<ShadowFixed>& t) {
  t.Field<&ShadowFixed::fakeShadow>("fakeShadow");
  t.Field<&ShadowFixed::pointRaycast>("pointRaycast");
  t.Field<&ShadowFixed::colliderAllow>("colliderAllow");
  t.Method<&ShadowFixed::RemoveShadow>("RemoveShadow");
  t.Method<&ShadowFixed::SetActiveShadow>("SetActiveShadow");
}

void ShadowFixed::Update() {
  GameObject* main = Modules::containMainGame.Get();
  GameObject* high = Modules::containHighScore.Get();
  bool pageShown = (main && main->activeInHierarchy()) || (high && high->activeInHierarchy());
  // With neither page shown the shadow is left as it was, not hidden.
  if (!pageShown) return;
  GameObject* point = pointRaycast.Get();
  RaycastHitInfo hit;
  // The bonus effect skips the ray and so counts as finding no ground. The default mask of -1
  // converts to all bits set, which admits every layer.
  bool found = Modules::statusGame != StatusGame::bonusEffect && point &&
               Physics::Raycast(point->transform()->position(), Vector3::down(), hit, 50, uint32_t(colliderAllow));
  if (!found) {
    SetActiveShadow(false);
    return;
  }
  // The copy is made at the first hit and then reused. Its parent is chosen only here, so a later
  // change of page does not move it.
  if (!shadowShow && fakeShadow) {
    GameObject* parent = high && high->activeInHierarchy() ? high : main;
    shadowShow = Instantiate(fakeShadow.Get(), parent ? parent->transform() : nullptr);
  }
  if (GameObject* s = shadowShow.Get()) {
    s->SetActive(true);
    // Raised slightly so that the shadow does not lie in the same plane as the ground.
    s->transform()->SetPosition(hit.point + Vector3(0, 0.1f, 0));
  }
}

void ShadowFixed::RemoveShadow() {
  if (GameObject* s = shadowShow.Get()) Destroy(s);
  // Emptying the reference lets Update make a new copy at the next hit.
  shadowShow = nullptr;
}

void ShadowFixed::SetActiveShadow(bool show) {
  if (GameObject* s = shadowShow.Get()) s->SetActive(show);
}

void DebugController::Reflect(TypeBuilder<DebugController>& t) {
  t.Field<&DebugController::textDebug>("textDebug");
  t.Field<&DebugController::checkFPS>("checkFPS");
  t.Method<&DebugController::ShowFPS>("ShowFPS");
  t.Method<&DebugController::TrimLines>("TrimLines");
}

void DebugController::Awake() { Modules::textDebug = textDebug; }

void DebugController::Start() {
  if (checkFPS) InvokeRepeating("ShowFPS", 1, 1);
  InvokeRepeating("TrimLines", 3, 3);
}

void DebugController::Update() {
  float dt = Time::unscaledDeltaTime();
  // A moving average that goes a tenth of the way to each new frame time: from 1/60 s, one frame
  // of 0.1 s gives 0.025 s, read out as 40 FPS.
  if (dt > 0) smoothed_ += (dt - smoothed_) * 0.1f;
}

void DebugController::ShowFPS() {
  Text* t = textDebug.Get();
  if (!t) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", smoothed_ > 0 ? 1.0f / smoothed_ : 0.0f);
  t->text += "\nFPS:" + std::string(buf);
}

void DebugController::TrimLines() {
  Text* t = textDebug.Get();
  if (!t) return;
  size_t lines = size_t(std::count(t->text.begin(), t->text.end(), '\n')) + 1;
  if (lines <= 30) return;
  size_t drop = lines - 30, pos = 0;
  // Steps past one line break per dropped line. There are lines - 1 breaks and drop is smaller
  // than that, so find always succeeds; 33 lines drop the first 3.
  for (size_t i = 0; i < drop; ++i) pos = t->text.find('\n', pos) + 1;
  t->text.erase(0, pos);
}

}  // namespace velmora
