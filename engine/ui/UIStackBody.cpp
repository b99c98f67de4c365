/*
 * Moves stacking bodies in one shared pass per fixed step. Enabled bodies register in a
 * process-wide list, and the one enabled longest drives the pass from its FixedUpdate while the
 * others do nothing there. StepAll first brings positions and rects up to date, then sorts the
 * bodies by the bottom of their boxes, then moves the dynamic ones. Move reads live positions
 * through BoxFor, so a body sees where those before it in the order have just gone.
 */
#include "engine/ui/UIStackBody.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

namespace {

struct World {
  std::vector<UIStackBody*> bodies;
  uint64_t nextSerial = 1;
  // The body whose FixedUpdate runs the pass: the longest enabled one.
  UIStackBody* driver = nullptr;
  // The pass's order: each body with the bottom of its box, found once.
  std::vector<std::pair<float, UIStackBody*>> order;
};

World& W() {
  static World w;
  return w;
}

constexpr float kTouch = 1e-3f;  // edges this close count as touching

// Horizontal overlap of more than the tolerance: boxes spanning 0..100 and 100..200 only share an
// edge and are separate columns.
bool SameColumn(const UIRect& a, const UIRect& b) { return a.x < b.xMax() - kTouch && b.x < a.xMax() - kTouch; }

}  // namespace

void UIStackBody::Reflect(TypeBuilder<UIStackBody>& t) {
  t.Field<&UIStackBody::bodyType>("bodyType");
  t.Field<&UIStackBody::mass>("mass");
  t.Field<&UIStackBody::gravityScale>("gravityScale");
  t.Field<&UIStackBody::linearDrag>("linearDrag");
  t.Field<&UIStackBody::size>("size");
  t.Field<&UIStackBody::offset>("offset");
}

RectTransform* UIStackBody::rect() const { return GetComponent<RectTransform>(); }

UIRect UIStackBody::Box() const {
  const RectTransform* rt = rect();
  return BoxFor(rt ? rt->rect() : UIRect{});
}

// A set size gives a box centred on offset: size (100, 40), offset (0, 10) and local position (0,
// 200) give x -50, y 190. Only the position is applied, not rotation or scale.
UIRect UIStackBody::BoxFor(const UIRect& own) const {
  Vector3 lp = transform()->localPosition();
  UIRect r = own;
  if (size.x > 0 && size.y > 0) r = {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, size.x, size.y};
  return {lp.x + r.x, lp.y + r.y, r.width, r.height};
}

void UIStackBody::AddForce(Vector2 force) { pendingForce_ += force; }

void UIStackBody::OnEnable() {
  serial_ = W().nextSerial++;
  W().bodies.push_back(this);
  if (!W().driver) W().driver = this;
}

void UIStackBody::OnDisable() {
  World& w = W();
  w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), this), w.bodies.end());
  velocity_ = pendingForce_ = {};
  if (w.driver == this) {
    w.driver = nullptr;
    // The list is in the last pass's order, not enable order, so the lowest serial has to be
    // searched for.
    for (UIStackBody* b : w.bodies)
      if (!w.driver || b->serial_ < w.driver->serial_) w.driver = b;
  }
}

void UIStackBody::FixedUpdate() {
  if (W().driver == this) StepAll(Time::fixedDeltaTime());
}

void UIStackBody::StepAll(float dt) {
  auto& bodies = W().bodies;
  for (UIStackBody* b : bodies) {
    b->passRect_ = {};
    if (RectTransform* rt = b->rect()) {
      UIRect parentRect = rt->ParentRect();
      rt->SyncPosition(parentRect);
      b->passRect_ = rt->RectIn(parentRect);
    }
  }
  // Lowest first within each parent, so a body lands on where the one
  // below it is now, not where it was.
  auto& order = W().order;
  order.clear();
  for (UIStackBody* b : bodies) order.emplace_back(b->BoxFor(b->passRect_).y, b);
  // Bodies of different parents are mixed here, but Move only compares siblings, so only the order
  // within a parent matters.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->serial_ < b.second->serial_;
  });
  for (size_t i = 0; i < order.size(); ++i) bodies[i] = order[i].second;
  for (UIStackBody* b : bodies)
    if (b->bodyType == UIBodyType::Dynamic && !b->gameObject()->IsDestroyRequested()) b->Move(dt);
}

void UIStackBody::Move(float dt) {
  float m = mass > 0 ? mass : 1;
  velocity_.y += (pendingForce_.y / m + kGravity * gravityScale) * dt;
  pendingForce_ = {};
  // Dividing by 1 + drag × dt slows the body without ever reversing it, however large the drag.
  if (linearDrag > 0) velocity_.y *= 1 / (1 + linearDrag * dt);
  float dy = velocity_.y * dt;
  if (dy == 0) return;

  RectTransform* rt = rect();
  Transform* parent = transform()->parent();
  UIRect me = BoxFor(passRect_);
  float limit = dy;
  const UIStackBody* blocker = nullptr;
  for (UIStackBody* o : W().bodies) {
    if (o == this || !o->isActiveAndEnabled() || o->transform()->parent() != parent ||
        o->gameObject()->IsDestroyRequested())
      continue;
    UIRect other = o->BoxFor(o->passRect_);
    if (!SameColumn(me, other)) continue;
    if (dy < 0 && other.yMax() <= me.y + kTouch) {
      float gap = other.yMax() - me.y;  // ≤ 0 below us
      // With dy -5, our bottom at 100 and a top at 97, the gap of -3 is nearer than -5, so the
      // body moves only 3 down. The clamp to 0 keeps an overlap within kTouch from pushing it back
      // up.
      if (gap > limit) {
        limit = std::min(0.0f, gap);
        blocker = o;
      }
    } else if (dy > 0 && other.y >= me.yMax() - kTouch) {
      float gap = other.y - me.yMax();
      if (gap < limit) {
        limit = std::max(0.0f, gap);
        blocker = o;
      }
    }
  }
  // Landing stops the body dead, unless what it lands on is itself moving
  // the same way (a stack falling together): then it keeps that pace.
  if (blocker) {
    // Falling at -50 onto a body moving at -20 leaves -20; onto a static one, 0.
    float carried = blocker->bodyType == UIBodyType::Dynamic ? blocker->velocity_.y : 0;
    velocity_.y =
        dy < 0 ? std::min(0.0f, std::max(velocity_.y, carried)) : std::max(0.0f, std::min(velocity_.y, carried));
  }
  if (limit == 0) return;
  Vector3 lp = transform()->localPosition();
  lp.y += limit;
  if (rt)
    rt->SetLocalPosition(lp);
  else
    transform()->SetLocalPosition(lp);
}

}  // namespace velmora
