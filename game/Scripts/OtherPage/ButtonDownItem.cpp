/*
 * Animates a row's height through its LayoutElement, one equal step per fixed update. A press only
 * records a run: StartRun sets the direction, zeroes the step count and raises mesRun, and
 * FixedUpdate then moves the row until timeRun steps are made. statusOpen changes only when a run
 * ends, so during a run it still holds the last finished state. Opening also reaches into the
 * buttons of the other rows, so they shrink while this one grows.
 */
#include "game/Scripts/OtherPage/ButtonDownItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void ButtonDownItem::Reflect(TypeBuilder<ButtonDownItem>& t) {
#define F(x) t.Field<&ButtonDownItem::x>(#x);
  F(listItems)
  F(minHeightItem) F(maxHeightItem) F(timeRun) F(statusOpen) F(objParent) F(myScrollrect) F(pointWorld) F(originElas)
      F(originDeceler) F(layoutEdit) F(stepRun) F(mesRun) F(runTime) F(typeRun) F(pullUp)
#undef F
          t.Method<&ButtonDownItem::ButtonClick>("ButtonClick");
  t.Method<&ButtonDownItem::ButtonDown>("ButtonDown");
  t.Method<&ButtonDownItem::ButtonUp>("ButtonUp");
}

void ButtonDownItem::Start() {
  // Read before an opening zeroes both values; FixedUpdate puts these back once the row is fully
  // open.
  if (ScrollRect* scroll = myScrollrect.Get()) {
    originElas = scroll->elasticity;
    originDeceler = scroll->decelerationRate;
  }
  if (!layoutEdit) {
    Transform* up = transform()->parent() ? transform()->parent()->parent() : nullptr;
    if (up) layoutEdit = up->gameObject()->GetComponent<LayoutElement>();
  }
  // With the defaults, (160 - 80) / 10 gives 8 units a step. A timeRun of 0 gives no step, and the
  // first fixed update jumps to the end height.
  stepRun = timeRun > 0 ? (maxHeightItem - minHeightItem) / float(timeRun) : 0;
  SetHeight(statusOpen ? maxHeightItem : minHeightItem);
  ShowArrow();
}

void ButtonDownItem::ButtonClick() {
  // A click while the row is still opening also lands here, and ButtonDown ignores it because
  // mesRun is set.
  if (!statusOpen)
    ButtonDown();
  else if (!mesRun)
    StartRun(-1);
}

void ButtonDownItem::ButtonDown() {
  if (mesRun) return;
  StartRun(1);
  if (ScrollRect* scroll = myScrollrect.Get()) {
    scroll->elasticity = 0;
    scroll->decelerationRate = 0;
  }
  // Scales the pointer from screen pixels to the reference height, the unit of pointWorld.
  float pressY = Screen::height > 0 ? Input::mousePosition().y * Modules::KTCScenes.y / float(Screen::height) : 0;
  pullUp = pressY < pointWorld;
  GameObject* list = listItems.Get();
  if (!list) return;
  for (int i = 0; i < list->transform()->childCount(); ++i) {
    GameObject* row = list->transform()->GetChild(i)->gameObject();
    // Rows without this child path, or without the component on it, are skipped.
    GameObject* elements = Modules::GetChildObject(row, "AllElements");
    GameObject* button = elements ? Modules::GetChildObject(elements, "ButDown") : nullptr;
    auto* other = button ? button->GetComponent<ButtonDownItem>() : nullptr;
    if (other && other != this) other->CloseForAnother();
  }
}

void ButtonDownItem::CloseForAnother() {
  if (mesRun && typeRun == 1) {
    // Still opening: it goes back the way it came, over the steps it made.
    typeRun = -1;
    // After 3 of 10 opening steps runTime becomes 7, so 3 closing steps remain: 104 goes back to
    // 80.
    runTime = timeRun - runTime;
    pullUp = false;
  } else if (statusOpen && !mesRun) {
    StartRun(-1);
  }
}

void ButtonDownItem::ButtonUp() {
  if (!mesRun) StartRun(-1);
}

void ButtonDownItem::StartRun(int type) {
  typeRun = type;
  runTime = 0;
  mesRun = true;
}

void ButtonDownItem::FixedUpdate() {
  if (!mesRun) return;
  LayoutElement* layout = layoutEdit.Get();
  float step = stepRun * float(typeRun);
  if (layout) SetHeight(layout->preferredHeight + step);
  // Moves the content by the same step the row grows; closing does not move it back.
  if (typeRun == 1 && pullUp) {
    if (auto* content = objParent ? objParent->GetComponent<RectTransform>() : nullptr)
      content->SetAnchoredPosition({0, content->anchoredPosition.y + step});
  }
  if (++runTime < timeRun) return;
  if (typeRun == 1) {
    // Sets the exact end height, so rounding in the added steps cannot build up over many runs.
    SetHeight(maxHeightItem);
    statusOpen = true;
    if (ScrollRect* scroll = myScrollrect.Get()) {
      scroll->elasticity = originElas;
      scroll->decelerationRate = originDeceler;
    }
  } else {
    SetHeight(minHeightItem);
    statusOpen = false;
  }
  mesRun = false;
  pullUp = false;
  ShowArrow();
}

void ButtonDownItem::SetHeight(float height) {
  if (LayoutElement* layout = layoutEdit.Get()) layout->preferredHeight = height;
}

// The button's arrow, when it has one, points the way the row will move.
void ButtonDownItem::ShowArrow() {
  if (GameObject* arrow = Modules::GetChildObject(gameObject(), "Arrow"))
    arrow->transform()->SetLocalEulerAngles({0, 0, statusOpen ? 0.0f : 180.0f});
}

}  // namespace velmora
