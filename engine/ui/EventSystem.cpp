/*
 * Drives UI widgets from the pointer. Update reads Input and feeds PointerDown, PointerMove,
 * PointerStay and PointerUp, which share one PointerEventData that is also handed to the handlers.
 * A press stores its targets there, moves may turn it into a drag, and the release decides on the
 * click and clears them. Targets are found by a raycast after a layout pass, then by climbing the
 * parents to the nearest object with a component that asks for the event.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIRaycaster.h"

namespace velmora {

namespace {

std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> s;
  return s;
}

PointerHandler* HandlerOf(Component* c, uint32_t bit) {
  if (!c || !c->isActiveAndEnabled()) return nullptr;
  auto* h = dynamic_cast<PointerHandler*>(c);
  return h && (h->PointerEvents() & bit) ? h : nullptr;
}

bool Takes(const GameObject* g, uint32_t bit) {
  for (Component* c : g->components())
    if (HandlerOf(c, bit)) return true;
  return false;
}

// The nearest object at or above g with a component taking the event.
GameObject* FindHandler(GameObject* g, uint32_t bit) {
  for (; g; g = g->parentObject())
    if (g->activeInHierarchy() && Takes(g, bit)) return g;
  return nullptr;
}

void Call(PointerHandler* h, uint32_t bit, PointerEventData& e) {
  switch (bit) {
    case kPointerEnter: h->OnPointerEnter(e); break;
    case kPointerExit: h->OnPointerExit(e); break;
    case kPointerDown: h->OnPointerDown(e); break;
    case kPointerUp: h->OnPointerUp(e); break;
    case kPointerClick: h->OnPointerClick(e); break;
    case kPointerStay: h->OnPointerStay(e); break;
    case kInitializePotentialDrag: h->OnInitializePotentialDrag(e); break;
    case kBeginDrag: h->OnBeginDrag(e); break;
    case kDrag: h->OnDrag(e); break;
    case kEndDrag: h->OnEndDrag(e); break;
    default: break;
  }
}

// Sends the event to every taker on g. Handlers may add components or
// switch objects off, so the list is read by index and rechecked.
bool Execute(GameObject* g, uint32_t bit, PointerEventData& e) {
  if (!g) return false;
  Ref<GameObject> keep = g;
  bool any = false;
  for (size_t i = 0; keep && i < g->components().size(); ++i)
    if (PointerHandler* h = HandlerOf(g->components()[i], bit)) {
      Call(h, bit, e);
      any = true;
    }
  return any;
}

GameObject* ExecuteHierarchy(GameObject* hit, uint32_t bit, PointerEventData& e) {
  GameObject* h = FindHandler(hit, bit);
  if (h) Execute(h, bit, e);
  return h;
}

bool IsSelfOrChildOf(const GameObject* g, const GameObject* ancestor) {
  for (; g; g = g->parentObject())
    if (g == ancestor) return true;
  return false;
}

}  // namespace

// Searches from the back, so when the newest system is disabled the one enabled before it takes
// over.
EventSystem* EventSystem::current() {
  auto& s = Systems();
  for (size_t i = s.size(); i-- > 0;)
    if (EventSystem* e = s[i].Get()) return e;
  return nullptr;
}

void EventSystem::OnEnable() { Systems().push_back(this); }

void EventSystem::OnDisable() {
  auto& s = Systems();
  s.erase(std::remove_if(s.begin(), s.end(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; }),
          s.end());
  // A press in progress ends without a click.
  if (data_.pressed) {
    data_.eligibleForClick = false;
    Execute(data_.pointerPress.Get(), kPointerUp, data_);
    if (data_.dragging) Execute(data_.pointerDrag.Get(), kEndDrag, data_);
  }
  data_ = PointerEventData{};
  rawPress_ = nullptr;
}

GameObject* EventSystem::RaycastAt(Vector2 p) {
  Canvas::UpdateAllLayouts();
  return UIRaycaster::Raycast(p);
}

bool EventSystem::IsPointerOverUI() {
  Vector3 m = Input::mousePosition();
  return RaycastAt({m.x, m.y}) != nullptr;
}

// The threshold in screen pixels: at 1080 x 1920 the scale is min(2.25, 2.4) = 2.25, so the
// default 10 becomes 22.5.
float EventSystem::ThresholdPixels() const {
  return dragThreshold * Canvas::ScaleFor({480, 800}, ScreenMatchMode::Expand, 0, Screen::width, Screen::height);
}

// Moving from one button to its sibling sends exit to the first and enter to the second, while
// their shared parent gets neither; a null hit sends exit all the way up to the root.
void EventSystem::UpdateHover(GameObject* hit) {
  GameObject* old = data_.hovered.Get();
  if (old == hit) return;
  // Leave the old chain up to the first object both chains share, enter
  // the new one up to it.
  GameObject* common = nullptr;
  for (GameObject* a = old; a && !common; a = a->parentObject())
    if (IsSelfOrChildOf(hit, a)) common = a;
  data_.hovered = hit;
  for (GameObject* a = old; a && a != common; a = a->parentObject()) Execute(a, kPointerExit, data_);
  for (GameObject* b = hit; b && b != common; b = b->parentObject()) Execute(b, kPointerEnter, data_);
}

void EventSystem::PointerDown(Vector2 p) {
  // A second press without a release first ends the earlier one where it last was.
  if (data_.pressed) PointerUp(data_.position);
  data_.position = data_.pressPosition = p;
  data_.delta = {};
  data_.pressed = true;
  data_.dragging = false;
  data_.eligibleForClick = true;
  // Reset before kInitializePotentialDrag goes out, so a handler can clear it and have the drag
  // start on the first move.
  data_.useDragThreshold = true;
  GameObject* hit = RaycastAt(p);
  UpdateHover(hit);
  if (InputField* f = UIInput::focused(); f && !IsSelfOrChildOf(hit, f->gameObject())) f->DeactivateInputField();
  rawPress_ = hit;
  GameObject* press = ExecuteHierarchy(hit, kPointerDown, data_);
  // With no taker for the press, the click's taker is remembered so that the release can still
  // click.
  if (!press) press = FindHandler(hit, kPointerClick);
  data_.pointerPress = press;
  GameObject* drag = FindHandler(hit, kDrag);
  data_.pointerDrag = drag;
  if (drag) Execute(drag, kInitializePotentialDrag, data_);
}

void EventSystem::PointerMove(Vector2 p) {
  data_.delta = p - data_.position;
  data_.position = p;
  UpdateHover(RaycastAt(p));
  if (!data_.pressed) return;
  GameObject* drag = data_.pointerDrag.Get();
  if (!drag) return;
  if (!data_.dragging) {
    Vector2 moved = p - data_.pressPosition;
    if (data_.useDragThreshold && Vector2::Dot(moved, moved) < ThresholdPixels() * ThresholdPixels()) return;
    Execute(drag, kBeginDrag, data_);
    data_.dragging = true;
  }
  // The takeover happens once per press, as pointerPress is null afterwards. A widget that owns
  // both press and drag skips it and can still be clicked.
  GameObject* press = data_.pointerPress.Get();
  if (press && press != drag) {
    // The drag takes the press over: the pressed widget lets go, no click.
    Execute(press, kPointerUp, data_);
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
  }
  Execute(drag, kDrag, data_);
}

// Starts from the object first hit, not from pointerPress, so it continues after a drag has taken
// the press over.
void EventSystem::PointerStay() {
  if (data_.pressed) ExecuteHierarchy(rawPress_.Get(), kPointerStay, data_);
}

void EventSystem::PointerUp(Vector2 p) {
  if (!data_.pressed) return;
  // A release at a new point counts as a move first, which may begin a drag and cancel the press,
  // so pointerPress is read afterwards.
  if (!(p == data_.position)) PointerMove(p);
  GameObject* press = data_.pointerPress.Get();
  Execute(press, kPointerUp, data_);
  GameObject* hit = RaycastAt(p);
  GameObject* clickHandler = FindHandler(hit, kPointerClick);
  bool click = press && press == clickHandler && data_.eligibleForClick;
  GameObject* drag = data_.pointerDrag.Get();
  bool wasDragging = data_.dragging;
  // The press is closed before the click and end-drag handlers run, so if one of them disables
  // this system, OnDisable does not send its own release events as well.
  data_.pressed = false;
  data_.dragging = false;
  data_.pointerPress = nullptr;
  data_.pointerDrag = nullptr;
  rawPress_ = nullptr;
  if (click) Execute(press, kPointerClick, data_);
  if (wasDragging) Execute(drag, kEndDrag, data_);
  data_.eligibleForClick = false;
  // A finger that lifts leaves what it was on.
  UpdateHover(nullptr);
}

void EventSystem::Update() {
  if (current() != this) return;
  Vector3 m = Input::mousePosition();
  Vector2 p{m.x, m.y};
  bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  // A press needs no separate move, since PointerDown updates the hover itself. When press and
  // release fall in the same frame, both are sent and the stay is left out.
  if (down) {
    PointerDown(p);
  } else if (!(p == lastInput_)) {
    PointerMove(p);
  }
  lastInput_ = p;
  if (data_.pressed && !up) PointerStay();
  if (up) PointerUp(p);
}

}  // namespace velmora
