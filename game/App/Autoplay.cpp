#include "game/App/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/scene/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIInput.h"
#include "engine/platform/Device.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/GoalBoxController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/TerrainInformation.h"

namespace velmora {

namespace {

constexpr float kLaneWidth = 5;
// Beyond every swipe threshold the sensitivity setting allows (60
// reference units at sensitivity 0), so each swipe is recognised.
constexpr float kSwipeLength = 100;
// Successive presses alternate between two start points further apart
// than the double-tap radius (10 reference units), so quick swipes are
// never read as a double tap.
constexpr float kPressOffset = 40;
// The share of barriers that even a player at full skill overlooks once
// the run has gone on for kLapseAfter seconds; fewer before, as attention
// is freshest at the start.
constexpr double kLapse = 0.05;
constexpr double kLapseAfter = 60;

std::string Fixed(double v, int decimals = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The object that takes a click or press for a hit on `hit`: the nearest
// one at or above it with a button or a trigger that has calls.
const GameObject* ClickTaker(const GameObject* hit) {
  for (const GameObject* g = hit; g; g = g->parentObject()) {
    if (g->GetComponent<Button>()) return g;
    if (auto* t = g->GetComponent<EventTrigger>())
      if (!t->onPointerClick.empty() || !t->onPointerDown.empty()) return g;
  }
  return nullptr;
}

// Whether a bonus-road platform that is not dropping covers the lane from
// z0 to z1, level with the ground the hero runs on.
bool BonusGround(const std::vector<BonusRoadDown*>& platforms, int lane, float z0, float z1, float groundY) {
  float x = 5.0f * float(lane);
  for (float z = z0; z <= z1; z += 1.0f) {
    bool covered = false;
    for (BonusRoadDown* p : platforms) {
      if (p->GetStatusTrap() || !p->isActiveAndEnabled()) continue;
      auto* box = p->gameObject()->GetComponent<BoxCollider>();
      if (!box) continue;
      Vector3 c, h;
      box->WorldBox(c, h);
      if (std::fabs(c.x - x) < h.x && z >= c.z - h.z && z <= c.z + h.z && c.y + h.y > groundY - 1.5f) {
        covered = true;
        break;
      }
    }
    if (!covered) return false;
  }
  return true;
}

}  // namespace

Autoplay::Autoplay(const AutoplayOptions& options) : options_(options) {
  options_.skill = std::clamp(options_.skill, 0.0f, 1.0f);
  rng_ = options_.seed * 0x9E3779B97F4A7C15ULL + 0xD1B54A32D192ED03ULL;
  steps_.reserve(8);
  targets_.reserve(32);
  obstacles_.reserve(64);
  pickups_.reserve(128);
  why_.reserve(128);
}

const std::string& Autoplay::Why(std::initializer_list<std::string_view> parts) {
  why_.clear();
  for (std::string_view p : parts) why_ += p;
  return why_;
}

double Autoplay::Rand() {
  // splitmix64
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return double(z >> 11) * (1.0 / 9007199254740992.0);
}

// ---------------------------------------------------------------- gestures

void Autoplay::FeedSteps() {
  while (!steps_.empty() && steps_.front().frame <= frame_) {
    const Step s = steps_.front();
    steps_.erase(steps_.begin());
    switch (s.kind) {
      case Step::Kind::Down: Input::PointerDown(s.position); break;
      case Step::Kind::Move: Input::PointerMove(s.position); break;
      case Step::Kind::Up: Input::PointerUp(s.position); break;
      case Step::Kind::Key:
        Input::KeyDown(s.key);
        Input::KeyUp(s.key);
        break;
    }
    // One pointer event per frame: the event system reads the pointer once
    // a frame, as a finger's events arrive on a phone.
    if (s.kind != Step::Kind::Key) break;
  }
}

void Autoplay::Tap(Vector2 p) {
  steps_.push_back({frame_, Step::Kind::Down, p});
  steps_.push_back({frame_ + 1, Step::Kind::Up, p});
  ++stats_.taps;
}

bool Autoplay::TouchPoint(Vector2& out) {
  // The run's touch surface: the tap area whose press starts a swipe.
  const std::vector<EventTrigger*>& triggers = triggers_.Get();
  float sx = float(Screen::width) / 480.0f, sy = float(Screen::height) / 800.0f;
  for (EventTrigger* t : triggers) {
    bool surface = false;
    for (const UICall& c : t->onPointerDown) surface |= c.method == "InputButtonDown";
    if (!surface || !t->gameObject()->activeInHierarchy()) continue;
    auto* rt = t->gameObject()->GetComponent<RectTransform>();
    if (!rt) continue;
    UIRect r = rt->ScreenRect();
    // Swipes start a little below the middle and alternate sides.
    float side = (swipeParity_++ % 2 == 0) ? -1.0f : 1.0f;
    Vector2 p{r.center().x + side * kPressOffset * sx, r.y + r.height * 0.45f + side * kPressOffset * sy};
    GameObject* hit = EventSystem::RaycastAt(p);
    if (hit && ClickTaker(hit) == t->gameObject()) {
      out = p;
      return true;
    }
    if (HitPoint(t->gameObject(), r, out)) return true;
  }
  return false;
}

bool Autoplay::Swipe(int dx, int dy, const char* action, const std::string& why) {
  Vector2 p;
  if (!TouchPoint(p)) {
    // No touch surface showing: the arrow keys are the other way a player steers.
    KeyCode k = dx < 0   ? KeyCode::LeftArrow
                : dx > 0 ? KeyCode::RightArrow
                : dy > 0 ? KeyCode::UpArrow
                         : KeyCode::DownArrow;
    Step s{frame_, Step::Kind::Key};
    s.key = k;
    steps_.push_back(s);
  } else {
    float sx = float(Screen::width) / 480.0f, sy = float(Screen::height) / 800.0f;
    Vector2 q{p.x + float(dx) * kSwipeLength * sx, p.y + float(dy) * kSwipeLength * sy};
    q.x = std::clamp(q.x, 1.0f, float(Screen::width) - 1);
    q.y = std::clamp(q.y, 1.0f, float(Screen::height) - 1);
    steps_.push_back({frame_, Step::Kind::Down, p});
    steps_.push_back({frame_ + 1, Step::Kind::Move, q});
    steps_.push_back({frame_ + 2, Step::Kind::Up, q});
  }
  ++stats_.swipes;
  Trace::Event("bot", {{"action", action}, {"why", why}});
  return true;
}

bool Autoplay::DoubleTap(const std::string& why) {
  Vector2 p;
  if (!TouchPoint(p)) {
    Step s{frame_, Step::Kind::Key};
    s.key = KeyCode::Space;
    steps_.push_back(s);
  } else {
    // Two presses on one spot within the double-tap time.
    for (int i = 0; i < 4; ++i) steps_.push_back({frame_ + i, i % 2 == 0 ? Step::Kind::Down : Step::Kind::Up, p});
  }
  ++stats_.boards;
  Trace::Event("bot", {{"action", "board"}, {"why", why}});
  return true;
}

// ---------------------------------------------------------------- the interface

int Autoplay::Priority(const UICall& call) const {
  const std::string& m = call.method;
  if (options_.race) {
    // Racing: the menu's online button rather than a run alone, and the
    // find-opponent box is left open (its close and lobby buttons alone)
    // until a rival comes.
    if (m == "ButtonOnlineClick") return 65;
    if (call.component == "MessageFindOpponent") return 0;
  }
  // What a button does is read from the method it calls. Higher first:
  // finish what is open before starting something new.
  static const struct {
    const char* method;
    int priority;
  } table[] = {
      {"StartButton", 90},        // the intro's start panel
      {"LoginWithGuest", 90},     // the account screen: play as a guest
      {"ButtonOfflineClick", 91}, // ... offline, once the backend could not be reached
      {"SubmitNameButton", 88},   // the name window of a new player
      {"ButtonSaveMeClick", 80},  // the save-me offer: revive ...
      {"PanelOutsideClick", 80},  // ... or decline, by the rule in HandleInterface
      {"ButtonCancel", 78},       // not enough keys: give up the revive
      {"ButtonCloseBox", 76},     // the first-game-over bonus and other notices
      {"ButtonCloseClick", 74},   // paused: resume
      {"TapToContinue", 70},      // the new-high-score page
      {"TapScene", 70},           // the mystery box page
      {"ButtonOkayClick", 70},    // a race's result: back to the menu
      {"ButtonPlayClick", 60},    // the menu's tap to play, the results page's next run
      {"ButtonGoHomeClick", 20},  // a page with no way on: back to the menu
  };
  for (const auto& e : table)
    if (m == e.method) return e.priority;
  return 0;
}

int Autoplay::GoalPriority(GameObject* button, const std::string& m) const {
  // Daily goals, as a player takes them: look into a goal's box while none
  // of its kind is accepted, take the goal it offers, then close it.
  if (m == "ButtonMissionsClick") return Modules::dataMissionsUse.empty() && now_ >= nextGoalLook_[0] ? 66 : 0;
  if (m == "ButtonChallengeClick") return Modules::dataChallengeUse.empty() && now_ >= nextGoalLook_[1] ? 65 : 0;
  if (m != "ButtonApplyCancelClick" && m != "ButtonCloseClick") return -1;
  auto* box = button->GetComponentInParent<GoalBoxController>();
  if (!box) return -1;
  // The box is still asking for its goal: a player waits a few seconds for
  // the answer, then closes it (a server that never answers holds nothing).
  double opened = std::max(nextGoalLook_[0], nextGoalLook_[1]) - 90;
  if (box->loading()) return m == "ButtonCloseClick" && now_ - opened > 3 ? 74 : 0;
  if (m == "ButtonCloseClick") return 74;
  // "Apply" under a goal shown takes it; "Cancel" would give it up.
  const Text* label = box->textApplyCancel.Get();
  const auto& apply = AllLanguages::menuApply;
  bool offer = label && std::find(apply.begin(), apply.end(), label->text) != apply.end() && box->parentContent &&
               box->parentContent->activeInHierarchy();
  return offer ? 77 : 0;
}

bool Autoplay::HitPoint(GameObject* target, const UIRect& r, Vector2& out) const {
  // The centre first, then a grid over the rect: the first point where the
  // tap would reach this object and not something drawn over it.
  static const float fractions[] = {0.5f, 0.25f, 0.75f, 0.1f, 0.9f};
  for (float fy : fractions)
    for (float fx : fractions) {
      Vector2 p{r.x + r.width * fx, r.y + r.height * fy};
      if (p.x < 0 || p.y < 0 || p.x > float(Screen::width) || p.y > float(Screen::height)) continue;
      GameObject* hit = EventSystem::RaycastAt(p);
      if (hit && ClickTaker(hit) == target) {
        out = p;
        return true;
      }
    }
  return false;
}

void Autoplay::CollectTargets(bool inRun) {
  targets_.clear();
  auto consider = [&](GameObject* g, const std::vector<UICall>& calls) {
    for (const UICall& c : calls) {
      int goal = inRun ? -1 : GoalPriority(g, c.method);
      int prio = inRun ? (c.method == "ClickButton" ? 50 : 0) : goal >= 0 ? goal : Priority(c);
      if (prio <= 0) continue;
      auto it = ignoredUntil_.find(g->InstanceId());
      if (it != ignoredUntil_.end() && it->second > now_) continue;
      auto* rt = g->GetComponent<RectTransform>();
      if (!rt) continue;
      Target t;
      t.object = g;
      t.id = g->InstanceId();
      t.method = c.method;
      t.priority = prio;
      t.rect = rt->ScreenRect();
      if (t.rect.width < 2 || t.rect.height < 2) continue;
      if (!HitPoint(g, t.rect, t.point)) continue;
      targets_.push_back(t);
      return;
    }
  };
  for (Button* b : buttons_.Get())
    if (b->IsInteractable() && b->gameObject()->activeInHierarchy()) consider(b->gameObject(), b->onClick);
  for (EventTrigger* t : triggers_.Get())
    if (t->isActiveAndEnabled()) {
      consider(t->gameObject(), t->onPointerClick);
      consider(t->gameObject(), t->onPointerDown);
    }
}

bool Autoplay::HandleInterface() {
  bool inRun = Modules::statusGame == StatusGame::play && Time::timeScale() > 0;
  if (inRun) return false;  // the run's buttons are used by PlayRun
  CollectTargets(false);
  // The save-me offer: pay while the keys cover the price and the price is
  // still small, else decline.
  bool hasSaveMe = false;
  for (const Target& t : targets_) hasSaveMe |= t.method == "ButtonSaveMeClick";
  int price = 1 << std::clamp(Modules::timeSaveMe, 0, 20);
  bool pay = Modules::totalKey >= price && price <= options_.maxRevivePrice;
  const Target* best = nullptr;
  for (const Target& t : targets_) {
    if (hasSaveMe && t.method == (pay ? "PanelOutsideClick" : "ButtonSaveMeClick")) continue;
    if (!best || t.priority > best->priority) best = &t;
  }
  if (!best) {
    pendingId_ = 0;
    // A page the bot cannot read after a run: the back key, as a player would.
    if (Modules::statusGame == StatusGame::over && now_ - idleSince_ > 12 && !GestureBusy()) {
      Step s{frame_, Step::Kind::Key};
      s.key = KeyCode::Escape;
      steps_.push_back(s);
      Trace::Event("bot", {{"action", "back"}, {"why", "nothing to tap"}});
      idleSince_ = now_;
    }
    return false;
  }
  idleSince_ = now_;
  auto moved = [](const UIRect& a, const UIRect& b) {
    return std::fabs(a.x - b.x) > 2 || std::fabs(a.y - b.y) > 2 || std::fabs(a.width - b.width) > 2 ||
           std::fabs(a.height - b.height) > 2;
  };
  if (best->id != pendingId_ || best->method != pendingMethod_ || moved(best->rect, pendingRect_)) {
    // Something new or still moving (a box opening): look again before tapping.
    pendingId_ = best->id;
    pendingMethod_ = best->method;
    pendingRect_ = best->rect;
    pendingSince_ = now_;
    return true;
  }
  double react = 0.35 + (1 - options_.skill) * 0.4;
  if (best->priority == 80) react += 0.4;  // reading the offer
  // On the results page a player looks at the rankings before the next run.
  GameObject* results = Modules::containAchievement.Get();
  if (best->method == "ButtonPlayClick" && results && results->activeInHierarchy()) react += 2.5;
  if (now_ - pendingSince_ < react || now_ < nextTapTime_ || GestureBusy()) return true;
  if (best->id == lastTapId_) {
    if (++sameTaps_ >= 6) {
      // Tapped again and again with no effect: leave it for a while.
      ignoredUntil_[best->id] = now_ + 5;
      sameTaps_ = 0;
    }
  } else {
    lastTapId_ = best->id;
    sameTaps_ = 1;
  }
  if (best->method == "SubmitNameButton" && TypeName()) return true;
  Tap(best->point);
  std::string why = best->method;
  if (best->priority == 80)
    why += pay ? " (keys " + std::to_string(Modules::totalKey) + ", price " + std::to_string(price) + ")"
               : " (price " + std::to_string(price) + ")";
  Trace::Event("bot", {{"action", "tap"}, {"method", best->method}, {"object", best->object->name()}, {"why", why}});
  nextTapTime_ = now_ + 0.3;
  if (best->method == "ButtonMissionsClick") nextGoalLook_[0] = now_ + 90;
  if (best->method == "ButtonChallengeClick") nextGoalLook_[1] = now_ + 90;
  pendingId_ = 0;
  return true;
}

// The name window: tap its empty field, then type a name of this device,
// as a player does before pressing OK. True while that is under way.
bool Autoplay::TypeName() {
  if (InputField* f = UIInput::focused()) {
    if (!f->text.empty()) return false;
    std::string name = "Runner " + Device::DeviceUniqueIdentifier().substr(0, 6);
    UIInput::TextInput(name);
    Trace::Event("bot", {{"action", "type"}, {"object", f->gameObject()->name()}, {"why", "a name for the name window"}});
    nextTapTime_ = now_ + 0.3;
    return true;
  }
  for (InputField* f : fields_.Get()) {
    if (!f->isActiveAndEnabled() || !f->text.empty()) continue;
    auto* rt = f->GetComponent<RectTransform>();
    if (!rt) continue;
    // A field takes presses itself (it is no button): the centre must reach it.
    UIRect r = rt->ScreenRect();
    Vector2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    GameObject* hit = EventSystem::RaycastAt(p);
    while (hit && hit != f->gameObject()) hit = hit->transform()->parent() ? hit->transform()->parent()->gameObject() : nullptr;
    if (!hit) continue;
    Tap(p);
    Trace::Event("bot", {{"action", "tap"}, {"object", f->gameObject()->name()}, {"why", "the name field"}});
    nextTapTime_ = now_ + 0.3;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the track

void Autoplay::MeasureTrack() {
  // The track's speed, as a player judges it: how fast the ground moves.
  float dt = Time::deltaTime();
  if (dt <= 0 || Time::timeScale() <= 0) return;
  const std::vector<TerrainInformation*>& pieces = pieces_.Get();
  TerrainInformation* tracked = nullptr;
  for (TerrainInformation* p : pieces)
    if (p->InstanceId() == trackPieceId_ && p->gameObject()->activeInHierarchy()) tracked = p;
  if (tracked) {
    float z = tracked->transform()->position().z;
    float moved = trackPieceZ_ - z;
    if (moved >= 0 && moved < 20) {
      trackSpeed_ = moved / dt;
      if (Modules::statusGame == StatusGame::play) stats_.distance += moved;
      trackPieceZ_ = z;
      return;
    }
  }
  // Follow another piece: the nearest one that is still ahead.
  trackPieceId_ = 0;
  float bestZ = 1e9f;
  for (TerrainInformation* p : pieces) {
    if (!p->gameObject()->activeInHierarchy()) continue;
    float z = p->transform()->position().z;
    if (z > 0 && z < bestZ) {
      bestZ = z;
      trackPieceId_ = p->InstanceId();
    }
  }
  trackPieceZ_ = bestZ;
}

void Autoplay::LookAtTrack(HeroController* hero) {
  obstacles_.clear();
  pickups_.clear();
  Vector3 hc = hero->transform()->position(), hh{0.5f, 0.9f, 0.5f};
  if (GameObject* col = hero->myCollider.Get())
    if (auto* box = col->GetComponent<BoxCollider>()) box->WorldBox(hc, hh);
  bool airborne = !hero->doneJumpHero || hero->checkFalling;
  if (!airborne) {
    groundY_ = hc.y - hh.y;
    if (!hero->isDown) standHeight_ = 2 * hh.y;
  }
  // High in the air (jetpack, hoverbike, trampoline) nothing on the ground
  // is in the way, and the coins to take are those up there.
  bool flyingHigh = hc.y - hh.y - groundY_ > 6;
  float heroFront = hc.z + hh.z, heroBack = hc.z - hh.z;
  float halfWidth = std::max(hh.x, 0.3f);
  float skill = options_.skill;
  // A good player sees further ahead.
  float horizon = 0.7f + 1.8f * skill;
  for (BarrierInformation* b : barriers_.Get()) {
    if (!b->isActiveAndEnabled() || b->neverDestroy) continue;  // ramps and roofs are ground
    auto* box = b->gameObject()->GetComponent<BoxCollider>();
    if (!box) continue;
    Vector3 c, h;
    box->WorldBox(c, h);
    float nearZ = c.z - h.z, farZ = c.z + h.z;
    if (farZ < heroBack - 0.5f || nearZ > 160) continue;
    uint64_t id = b->InstanceId();
    auto [it, fresh] = seen_.try_emplace(id);
    Seen& s = it->second;
    int64_t lastFrame = s.frame;
    float dt = Time::deltaTime();
    if (fresh) {
      s.speed = trackSpeed_;
      // An unskilled player overlooks many barriers altogether; even a good
      // one misses one now and then, so that long runs end as players' do.
      double lapse = kLapse * std::min(1.0, (now_ - runStart_) / kLapseAfter);
      double missed = 0.9 * std::pow(1.0 - skill, 3);
      s.noticed = Rand() < (1 - missed) * (1 - lapse);
      // ... and times the rest less well.
      s.jitter = float(Rand() - 0.5) * 0.3f * (1 - skill);
    } else if (lastFrame == frame_ - 1 && dt > 0 && Time::timeScale() > 0) {
      float v = (s.z - c.z) / dt;
      if (v >= 0 && v < 400) s.speed = 0.5f * s.speed + 0.5f * v;
    }
    s.z = c.z;
    s.frame = frame_;
    if (!s.noticed || flyingHigh) continue;
    float v = std::max(s.speed, trackSpeed_);
    if (v < 0.5f) continue;  // the track stands still
    Obstacle o;
    o.id = id;
    o.tta = (nearZ - heroFront) / v;
    o.ttEnd = (farZ - heroBack) / v;
    if (o.ttEnd < 0 || o.tta > horizon) continue;
    for (int lane = -1; lane <= 1; ++lane) {
      float x = kLaneWidth * float(lane);
      if (c.x - h.x < x + halfWidth && c.x + h.x > x - halfWidth) o.laneMask |= 1 << (lane + 1);
    }
    if (!o.laneMask) continue;
    float bottom = c.y - h.y - groundY_, top = c.y + h.y - groundY_;
    if (top < 0.25f) continue;                   // flat: runs over it
    if (bottom > standHeight_ + 0.1f) continue;  // overhead: runs under it
    if (b->typeBarrier == TypeBarrier::slowSpeed || top <= 1.6f) {
      o.kind = Obstacle::Kind::Jump;
    } else if (bottom > standHeight_ * 0.5f + 0.15f) {
      o.kind = Obstacle::Kind::Roll;
    } else if (top <= 2.6f && !b->isWallLeft && !b->isWallRight) {
      o.kind = Obstacle::Kind::HighJump;  // better passed in another lane, jumped if it must
    } else {
      o.kind = Obstacle::Kind::Avoid;
    }
    obstacles_.push_back(o);
  }
  // Forget what has gone.
  stale_.clear();
  for (auto& [id, s] : seen_)
    if (s.frame != frame_) stale_.push_back(id);
  for (uint64_t id : stale_) seen_.erase(id);

  for (ItemInformation* item : items_.Get()) {
    if (!item->startNow || !item->isActiveAndEnabled()) continue;
    float value = 0;
    switch (item->typeItem) {
      case TypeItems::coin: {
        // Coins count once they show.
        GameObject* g = item->gameObject();
        if (g->childCount() == 0 || !g->childObject(0)->activeSelf()) continue;
        value = 1;
        break;
      }
      // The rides are worth a detour, as they are to a player.
      case TypeItems::balloon:
      case TypeItems::roadBonus: value = 8; break;
      case TypeItems::nextGate:
      case TypeItems::startTunner:
      case TypeItems::endTunner: continue;
      default: value = 4; break;
    }
    Vector3 p = item->transform()->position();
    if (std::fabs(p.y - (flyingHigh ? hc.y : groundY_ + 1)) > 4) continue;  // out of reach
    float v = std::max(trackSpeed_, 0.5f);
    float tta = (p.z - heroFront) / v;
    if (tta < 0 || tta > horizon) continue;
    int lane = int(std::lround(p.x / kLaneWidth));
    if (lane < -1 || lane > 1) continue;
    pickups_.push_back({lane, tta, value});
  }
}

float Autoplay::LaneClear(int lane) const {
  // Seconds until this lane is blocked by something that cannot be jumped
  // or rolled under; 0 when it is blocked beside the hero now.
  float clear = 1e9f;
  for (const Obstacle& o : obstacles_)
    if ((o.laneMask & (1 << (lane + 1))) && (o.kind == Obstacle::Kind::Avoid || o.kind == Obstacle::Kind::HighJump)) {
      float t = std::max(o.tta, 0.0f);
      // A barrier ahead that can be jumped is less bad than a wall.
      if (o.kind == Obstacle::Kind::HighJump && o.tta > 0) t += 0.35f;
      clear = std::min(clear, t);
    }
  return clear;
}

bool Autoplay::BesideHero(int lane) const {
  // Something in that lane level with the hero: moving into it is a side
  // hit, unless the hero is above it.
  for (const Obstacle& o : obstacles_)
    if ((o.laneMask & (1 << (lane + 1))) && o.tta < 0.1f && o.ttEnd > 0 &&
        !(airborne_ && o.kind == Obstacle::Kind::Jump))
      return true;
  return false;
}

float Autoplay::CoinsIn(int lane, float horizon) const {
  float sum = 0;
  for (const Pickup& p : pickups_)
    if (p.lane == lane && p.tta <= horizon) sum += p.value;
  return sum;
}

bool Autoplay::TryLaneChange(int lane, float urgency) {
  // The best lane within two swipes; the one beside must be passable on
  // the way (nothing beside the hero there).
  float here = LaneClear(lane);
  int bestLane = lane;
  float bestValue = here + 0.02f * CoinsIn(lane, 1.5f);
  for (int target = -1; target <= 1; ++target) {
    if (target == lane) continue;
    int step = target > lane ? 1 : -1;
    bool passable = true;
    for (int l = lane + step, k = 1; l != target + step; l += step, ++k)
      if (LaneClear(l) < 0.18f * float(k) + 0.05f || (k == 1 && BesideHero(l))) passable = false;
    if (!passable) continue;
    float value = LaneClear(target) - 0.1f * float(std::abs(target - lane)) + 0.02f * CoinsIn(target, 1.5f);
    if (value > bestValue + urgency) {
      bestValue = value;
      bestLane = target;
    }
  }
  if (bestLane == lane) return false;
  int dx = bestLane > lane ? 1 : -1;
  const std::string& why = Why({"lane ", std::to_string(lane), " clear ", Fixed(std::min(here, 99.0f)), "s, lane ",
                                std::to_string(bestLane), " better"});
  Swipe(dx, 0, dx < 0 ? "left" : "right", why);
  lastMove_ = now_;
  return true;
}

// ---------------------------------------------------------------- the run

void Autoplay::PlayGuide(HeroController* hero) {
  // The first-run guide: do what the panel asks, one step at a time, and
  // try again if the hero did not take it.
  if (now_ - lastGuideAction_ < 0.9 || GestureBusy()) return;
  if (!hero->doneMoveLeftRight || !hero->doneJumpHero || hero->checkFalling) return;
  std::string why = "guide step " + std::to_string(Modules::stepGuide);
  switch (Modules::stepGuide) {
    case 0: Swipe(-1, 0, "left", why); break;
    case 1: Swipe(1, 0, "right", why); break;
    case 2: Swipe(0, 1, "jump", why); break;
    case 3: Swipe(0, -1, "roll", why); break;
    case 4: DoubleTap(why); break;
    case 5: {
      // The head start: of the run-start buttons only it works now, so
      // try each in turn until the step moves on.
      CollectTargets(true);
      if (targets_.empty()) return;
      const Target& t = targets_[size_t(guideTries_++) % targets_.size()];
      Tap(t.point);
      Trace::Event("bot", {{"action", "tap"}, {"method", "ClickButton"}, {"object", t.object->name()}, {"why", why}});
      break;
    }
    default: return;
  }
  lastGuideAction_ = now_;
}

void Autoplay::PlayRun(HeroController* hero) {
  if (Modules::gameGuide == "YES") {
    PlayGuide(hero);
    return;
  }
  LookAtTrack(hero);
  if (GestureBusy()) return;
  float skill = options_.skill;
  bool moving = !hero->doneMoveLeftRight;
  bool airborne = !hero->doneJumpHero || hero->checkFalling;
  airborne_ = airborne;
  int lane = std::clamp(hero->numberLaneNew, -1, 1);
  double sinceStart = now_ - runStart_;

  // The run-start items, now and then.
  if (!itemsTapped_ && sinceStart > 1.0) {
    itemsTapped_ = true;
    if (Rand() < 0.35) {
      CollectTargets(true);
      if (!targets_.empty()) {
        Tap(targets_.front().point);
        Trace::Event("bot", {{"action", "tap"},
                             {"method", "ClickButton"},
                             {"object", targets_.front().object->name()},
                             {"why", "run-start item"}});
        return;
      }
    }
  }

  // Blunders: an unskilled player swipes at the wrong moment.
  if (now_ >= nextBlunder_) {
    bool blunder = nextBlunder_ > 0;
    nextBlunder_ = now_ + 0.8 + Rand() * 2.0;
    if (blunder && Rand() < (1 - skill) * 0.8) {
      static const struct {
        int dx, dy;
        const char* action;
      } moves[] = {{-1, 0, "left"}, {1, 0, "right"}, {0, 1, "jump"}, {0, -1, "roll"}};
      const auto& m = moves[std::min(int(Rand() * 4), 3)];
      // Not off the edge of the track, which would end the run with no
      // crash to revive from.
      if (lane + m.dx < -1 || lane + m.dx > 1) return;
      Swipe(m.dx, m.dy, m.action, "blunder");
      return;
    }
  }

  // 0. The track stands still: a slowing hit holds it for 0.4 s; should it
  // stand for longer, move, as a player would to get going again.
  if (trackSpeed_ < 0.5f) {
    if (stillSince_ < 0) stillSince_ = now_;
    if (now_ - stillSince_ > 0.6 && now_ - lastMove_ > 0.6) {
      lastMove_ = now_;
      Swipe(0, 1, "jump", "the track stands still");
      return;
    }
  } else {
    stillSince_ = -1;
  }

  // 0b. On the bonus road: a hole or a dropping platform ahead in this lane
  // is left for a lane that goes on, or jumped.
  if (Modules::useBonus && !moving && !airborne) {
    float v = std::max(trackSpeed_, 0.5f), z = hero->transform()->position().z + 0.4f;
    if (!BonusGround(platforms_.Get(), lane, z + v * 0.15f, z + v * 0.4f, groundY_)) {
      for (int l : {lane - 1, lane + 1})
        if (l >= -1 && l <= 1 && BonusGround(platforms_.Get(), l, z - 0.5f, z + v * 0.6f, groundY_)) {
          Swipe(l < lane ? -1 : 1, 0, l < lane ? "left" : "right", "bonus road ends in lane " + std::to_string(lane));
          lastMove_ = now_;
          return;
        }
      Swipe(0, 1, "jump", "bonus road hole ahead");
      lastMove_ = now_;
      return;
    }
  }

  // 1. The lane ahead is blocked: change lanes in time.
  float danger = 0.45f + 0.75f * skill;
  float here = LaneClear(lane);
  if (here < danger && !(moving && now_ - lastMove_ < 0.12)) {
    if (TryLaneChange(lane, 0.15f)) return;
  }

  // 2. Barriers to jump or roll under in the lane the hero is in or heading to.
  const Obstacle* next = nullptr;
  for (const Obstacle& o : obstacles_)
    if ((o.laneMask & (1 << (lane + 1))) && o.tta > -0.05f && !seen_[o.id].handled && (!next || o.tta < next->tta))
      next = &o;
  if (next) {
    Seen& s = seen_[next->id];
    float lead = 0.0f;
    switch (next->kind) {
      case Obstacle::Kind::Jump: lead = 0.24f; break;
      case Obstacle::Kind::HighJump: lead = 0.30f; break;
      case Obstacle::Kind::Roll: lead = 0.32f; break;
      case Obstacle::Kind::Avoid: lead = 0.5f; break;
    }
    if (next->tta <= lead + s.jitter) {
      s.handled = true;
      std::string when = Fixed(next->tta) + "s";
      if (next->kind == Obstacle::Kind::Roll) {
        if (!hero->isDown) Swipe(0, -1, "roll", Why({"barrier above ", when}));
        return;
      }
      if (next->kind == Obstacle::Kind::Avoid) {
        // A wall ahead and no better lane: any lane that is open, else the
        // hoverboard takes the crash, else a jump for luck.
        if (TryLaneChange(lane, -0.5f)) return;
        if (!Modules::useSkis && Modules::totalSkis > 0 && skill >= 0.5f) {
          DoubleTap(Why({"no way round ", when}));
          return;
        }
      }
      if (!airborne || hero->checkFalling) Swipe(0, 1, "jump", Why({"barrier ahead ", when}));
      return;
    }
  }

  // 3. Nothing pressing: go where the coins are, if that lane is safe (not
  // in a roll: a sideways swipe ends it, under whatever it was passing).
  // On the bonus road the platforms dip under the runner: a neighbour that
  // has not dipped stands higher, so the lane stays unless it ends.
  if (!moving && !airborne && !hero->isDown && !Modules::useBonus && now_ - lastMove_ > 0.6 && skill > 0.3f) {
    float best = CoinsIn(lane, 1.2f);
    int bestLane = lane;
    for (int l = lane - 1; l <= lane + 1; l += 2) {
      if (l < -1 || l > 1) continue;
      float c = CoinsIn(l, 1.2f);
      if (c > best + 2 && LaneClear(l) > 1.6f && LaneClear(lane) > 0.4f && !BesideHero(l)) {
        best = c;
        bestLane = l;
      }
    }
    if (bestLane != lane) {
      Swipe(bestLane < lane ? -1 : 1, 0, bestLane < lane ? "left" : "right", "coins " + Fixed(best, 0));
      lastMove_ = now_;
      return;
    }
  }

  // 4. The hoverboard, sometimes, just for the ride.
  if (boardAt_ > 0 && now_ >= boardAt_) {
    boardAt_ = -1;
    if (!Modules::useSkis && Modules::totalSkis > 0) DoubleTap("for the ride");
  }
}

// ---------------------------------------------------------------- every frame

void Autoplay::FeedFrame(float frameSeconds) {
  ++frame_;
  now_ += frameSeconds;
  FeedSteps();
  MeasureTrack();

  int status = int(Modules::statusGame);
  if (status != lastStatus_) {
    // What was seen before the crash or in the last run is looked at afresh:
    // the track of a new run starts where the last one ended.
    if (status == int(StatusGame::play)) seen_.clear();
    stillSince_ = -1;
    if (status == int(StatusGame::play) && lastStatus_ == int(StatusGame::start)) {
      // A new run (not a revive, nor the way back from a balloon flight or
      // the bonus road).
      ++stats_.runs;
      stats_.distance = 0;
      runStart_ = now_;
      itemsTapped_ = false;
      crashedThisRun_ = false;
      boardAt_ = Rand() < 0.25 ? now_ + 3 + Rand() * 20 : -1;
    }
    if (status == int(StatusGame::over) && lastStatus_ == int(StatusGame::play)) {
      ++stats_.crashes;
      if (!crashedThisRun_) {
        stats_.crashDistances.push_back(stats_.distance);
        stats_.crashScores.push_back(Modules::scorePlayer);
      }
      Trace::Event("bot", {{"action", "crashed"},
                           {"run", std::to_string(stats_.runs)},
                           {"distance", Fixed(stats_.distance, 1)},
                           {"score", Fixed(Modules::scorePlayer, 0)},
                           {"first", crashedThisRun_ ? "no" : "yes"}});
      crashedThisRun_ = true;
    }
    lastStatus_ = status;
    idleSince_ = now_;
  }

  if (GestureBusy()) return;
  if (HandleInterface()) return;
  if (Modules::statusGame != StatusGame::play || Time::timeScale() <= 0) return;
  GameObject* g = Modules::mainCharacter.Get();
  HeroController* hero = g ? g->GetComponent<HeroController>() : nullptr;
  if (hero && g->activeInHierarchy()) PlayRun(hero);
}

}  // namespace velmora
