// The autoplay bot: a player made of code. It looks at the screen as a
// player would (the buttons that are showing, the hero's lane, the barriers
// and pick-ups coming down the track, the guide's step) and answers only
// with a player's input: pointer presses, drags and releases fed through
// engine/core Input, the same path the input script uses. It never calls
// the game's own methods and never writes the game state record, so a run
// it plays is a run a player could have played.
//
// Decisions are deterministic: they depend on what the scene shows and on
// the bot's own generator, seeded from the run's seed (the game's generator
// is left alone so the bot does not change the game's own sequence).
// `skill` 1 plays well; lower values react later, overlook barriers and
// make wrong moves, down to 0, which crashes soon (for tests of crashes and
// revives).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/LiveComponents.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace velmora {

class InputField;

class BarrierInformation;
class BonusRoadDown;
class Button;
class EventTrigger;
class GameObject;
class HeroController;
class ItemInformation;
class TerrainInformation;
struct UICall;

struct AutoplayOptions {
  uint64_t seed = 0;
  float skill = 1;  // 0..1
  // The revive is paid while the keys cover the price and the price is at
  // most this many keys; otherwise the offer is declined.
  int maxRevivePrice = 4;
  // Races instead of running alone: from the menu it opens the online box
  // and takes a quick match, waits there for a rival, races, confirms the
  // result and goes again.
  bool race = false;
};

// What the bot has seen and done so far; for the trace, tests and figures.
struct AutoplayStats {
  int runs = 0;     // runs started (status play reached from the menu)
  int crashes = 0;  // crashes seen (status play -> over)
  int taps = 0, swipes = 0, boards = 0;
  // Track distance and score of each run before its first crash.
  std::vector<float> crashDistances, crashScores;
  float distance = 0;  // track distance of the current run so far
};

class Autoplay {
 public:
  explicit Autoplay(const AutoplayOptions& options);

  // Looks at the scene as the last frame left it and feeds the input of the
  // coming frame. Call once per frame, before the engine's tick.
  void FeedFrame(float frameSeconds);

  const AutoplayStats& stats() const { return stats_; }

 private:
  // ---- gestures: pointer events spread over consecutive frames
  struct Step {
    int64_t frame = 0;
    enum class Kind { Down, Move, Up, Key } kind = Kind::Down;
    Vector2 position{};
    KeyCode key = KeyCode::None;
  };
  bool GestureBusy() const { return !steps_.empty(); }
  void FeedSteps();
  void Tap(Vector2 point);
  bool Swipe(int dx, int dy, const char* action, const std::string& why);
  bool DoubleTap(const std::string& why);
  bool TouchPoint(Vector2& out);

  // ---- the interface: buttons and tap areas that are showing
  struct Target {
    GameObject* object = nullptr;
    uint64_t id = 0;
    std::string method;
    int priority = 0;
    Vector2 point{};
    UIRect rect{};
  };
  void CollectTargets(bool inRun);
  bool HitPoint(GameObject* target, const UIRect& rect, Vector2& out) const;
  int Priority(const UICall& call) const;
  // The daily-goal buttons: -1 for a button that is not one of them.
  int GoalPriority(GameObject* button, const std::string& method) const;
  bool HandleInterface();
  bool TypeName();

  // ---- the run
  struct Obstacle {
    uint64_t id = 0;
    int laneMask = 0;  // bit 0 left, 1 centre, 2 right
    float tta = 0;     // seconds until its near end reaches the hero
    float ttEnd = 0;   // seconds until its far end has passed
    enum class Kind { Jump, Roll, Avoid, HighJump } kind = Kind::Avoid;
  };
  struct Seen {
    float z = 0;
    float speed = 0;
    int64_t frame = 0;
    bool noticed = true;
    bool handled = false;
    float jitter = 0;  // seconds early (-) or late (+) this barrier is answered
  };
  void PlayRun(HeroController* hero);
  void PlayGuide(HeroController* hero);
  void LookAtTrack(HeroController* hero);
  void MeasureTrack();
  float LaneClear(int lane) const;
  bool BesideHero(int lane) const;
  float CoinsIn(int lane, float horizon) const;
  bool TryLaneChange(int lane, float urgency);

  double Rand();  // the bot's own generator, [0, 1)
  // The reason given in the trace, put together in storage kept from one
  // decision to the next.
  const std::string& Why(std::initializer_list<std::string_view> parts);
  std::string why_;

  AutoplayOptions options_;
  AutoplayStats stats_;
  uint64_t rng_;
  int64_t frame_ = 0;
  double now_ = 0;  // bot time: unscaled seconds fed so far
  std::vector<Step> steps_;
  int swipeParity_ = 0;

  std::vector<Target> targets_;
  uint64_t pendingId_ = 0;
  std::string pendingMethod_;
  double pendingSince_ = 0;
  UIRect pendingRect_{};
  double nextTapTime_ = 0;
  // When the mission (0) and challenge (1) boxes are looked into again while
  // no goal of their kind is accepted.
  double nextGoalLook_[2] = {0, 0};
  uint64_t lastTapId_ = 0;
  int sameTaps_ = 0;
  std::unordered_map<uint64_t, double> ignoredUntil_;
  double idleSince_ = 0;

  int lastStatus_ = -1;
  double runStart_ = 0;
  double lastMove_ = 0;
  double stillSince_ = -1;
  double lastGuideAction_ = 0;
  int guideTries_ = 0;
  double nextBlunder_ = 0;
  double boardAt_ = -1;
  bool itemsTapped_ = false;
  bool crashedThisRun_ = false;

  std::vector<Obstacle> obstacles_;
  // The barriers in view, by id: a few dozen at most, kept in one block so
  // that a barrier coming into view allocates nothing.
  class SeenTable {
   public:
    using Entry = std::pair<uint64_t, Seen>;
    SeenTable() { entries_.reserve(256); }
    std::pair<Entry*, bool> try_emplace(uint64_t id) {
      for (Entry& e : entries_)
        if (e.first == id) return {&e, false};
      entries_.emplace_back(id, Seen{});
      return {&entries_.back(), true};
    }
    Seen& operator[](uint64_t id) { return try_emplace(id).first->second; }
    void erase(uint64_t id) {
      for (Entry& e : entries_)
        if (e.first == id) {
          e = entries_.back();
          entries_.pop_back();
          return;
        }
    }
    void clear() { entries_.clear(); }
    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }

   private:
    std::vector<Entry> entries_;
  };
  SeenTable seen_;
  std::vector<uint64_t> stale_;
  struct Pickup {
    int lane = 0;
    float tta = 0;
    float value = 0;
  };
  std::vector<Pickup> pickups_;
  float groundY_ = 0;
  bool airborne_ = false;
  float standHeight_ = 1.8f;
  float trackSpeed_ = 0;
  uint64_t trackPieceId_ = 0;
  float trackPieceZ_ = 0;

  // What the scene holds, kept until the tree of objects changes shape
  // rather than looked for again each frame; each use checks what shows.
  LiveComponents<BarrierInformation> barriers_;
  // Pick-ups are only summed (whole numbers), so their order is free; only
  // the few switched on out of the thousands laid ready are looked at.
  LiveComponents<ItemInformation, ListOrder::Enabled> items_;
  LiveComponents<TerrainInformation> pieces_;
  LiveComponents<Button> buttons_;
  LiveComponents<EventTrigger> triggers_;
  LiveComponents<InputField> fields_;
  // The bonus road's platforms, looked at only while the hero rides it.
  LiveComponents<BonusRoadDown, ListOrder::Any> platforms_;
};

}  // namespace velmora
