/*
 * Checks the Animation player against clips written inline as JSON: sampled poses, wrap modes,
 * speed, switching, events, pauses and copies. The usual path is to register clips, build an
 * object with Rig, name the clips to Player, call Play and then run engine frames with Ticks or
 * Engine::Tick. Results are read back from transforms and from the Receiver on the object, which
 * counts the events it gets. Clips must be registered before Player runs, because it looks them up
 * by name at that moment. Expected values follow from the number of frames times their length,
 * 0.02 s where none is given.
 */
#include <cmath>

#include "tests/anim/AnimTestSupport.h"

namespace velmora::animtest {
namespace {

class AnimationTest : public AnimTest {
 protected:
  // An object playing nothing yet, with the named clips as states.
  Animation* Player(GameObject* g, std::initializer_list<const char*> clipNames) {
    auto* a = g->AddComponent<Animation>();
    for (const char* n : clipNames) a->clips.push_back(Assets::Find<AnimationClip>(n));
    return a;
  }
  // SlideClip's clips move the object along x from 0 to 1 over their length, so with a one-second
  // clip this reads directly as the clip's local time.
  static float X(GameObject* g) { return g->transform()->localPosition().x; }
};

TEST_F(AnimationTest, SamplesKeysLinearlyOrEasedOnNamedBones) {
  // The key at 1 s carries the ease, so only the stretch from 1 to 2 s is bent and the one before
  // it stays linear. Scale has a single key, whose value must hold on both sides of it: the cases
  // at 0 and 0.5 s lie ahead of that key and still expect 2.
  Clip(R"({"name": "Pose", "length": 2, "tracks": [
    {"path": "Hips", "position": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [10, 0, 0], "ease": true},
                                  {"t": 2, "v": [20, 0, 0]}]},
    {"path": "Hips/Spine", "rotation": [{"t": 0, "v": [0, 0, 0]}, {"t": 2, "v": [0, 90, 0]}],
                           "scale": [{"t": 1, "v": [2, 2, 2]}]}]})");
  GameObject* g = Rig();
  Animation* a = Player(g, {"Pose"});
  Transform* hips = g->transform()->Find("Hips");
  Transform* spine = g->transform()->Find("Hips/Spine");
  ASSERT_TRUE(a->Play("Pose"));
  struct Case {
    float time, hipsX, spineYaw, spineScale;
  };
  // 1.25 lies in the eased segment: smoothstep(0.25) = 0.15625.
  for (Case c : {Case{0, 0, 0, 2}, Case{0.5f, 5, 22.5f, 2}, Case{1, 10, 45, 2}, Case{1.25f, 11.5625f, 56.25f, 2},
                 Case{2, 20, 90, 2}}) {
    (*a)["Pose"]->time = c.time;
    // Sample applies the pose for the time just set without a frame passing, so the cases can jump
    // to any time. At 1.25 s Hips gets 10 + 0.15625 * 10 = 11.5625, while the spine turns evenly
    // to 1.25 / 2 * 90 = 56.25 degrees.
    a->Sample();
    EXPECT_NEAR(hips->localPosition().x, c.hipsX, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(spine->localEulerAngles().y, c.spineYaw, 1e-3) << "t=" << c.time;
    EXPECT_NEAR(spine->localScale().x, c.spineScale, 1e-6) << "t=" << c.time;
  }
  EXPECT_EQ(g->transform()->localPosition(), Vector3::zero()) << "the object itself has no track";
}

TEST_F(AnimationTest, WrapModesDecideTheLocalTimeAndWhetherTheClipStillPlays) {
  // Loop keeps the remainder, 1.25 - 1 = 0.25. PingPong is on its way back, at 2 - 1.25 = 0.75.
  // Once and ClampForever both show the last key and differ only in whether the player still
  // counts as playing.
  struct Case {
    const char* wrap;
    float expectX;
    bool stillPlaying;
  };
  // 1.25 s of a one-second clip.
  for (Case c : {Case{"Once", 1, false}, Case{"Loop", 0.25f, true}, Case{"PingPong", 0.75f, true},
                 Case{"ClampForever", 1, true}}) {
    // The cases register different clips under one name, so each starts from a fresh engine and an
    // empty asset list.
    Engine::Init();
    Assets::Clear();
    Clip(SlideClip("Slide", c.wrap));
    GameObject* g = Rig();
    Animation* a = Player(g, {"Slide"});
    a->Play("Slide");
    Ticks(5, 0.25f);
    EXPECT_NEAR(X(g), c.expectX, 1e-4) << c.wrap;
    EXPECT_EQ(a->isPlaying(), c.stillPlaying) << c.wrap;
    EXPECT_EQ(a->IsPlaying("Slide"), c.stillPlaying) << c.wrap;
  }
}

TEST_F(AnimationTest, SpeedScalesPlaybackAndAOnceClipEndsOnTime) {
  Clip(SlideClip("Jump", "Once"));
  // The hero's playback speeds: running, side step, jump, sneaker jump, other one-shot clips.
  for (float speed : {1.75f, 2.25f, 5.25f, 6.0f, 3.0f}) {
    GameObject* g = Rig();
    Animation* a = Player(g, {"Jump"});
    // The state exists as soon as the clip is in the player's list, so it can be set up before the
    // first Play, which must keep these settings.
    AnimationState* s = a->GetState("Jump");
    ASSERT_NE(s, nullptr);
    s->speed = speed;
    s->time = 0;
    s->wrapMode = WrapMode::Once;
    a->Play("Jump");
    // One long frame checks the rate. Even the highest speed, 6, covers only 0.6 of the clip here,
    // so none of the cases ends in this frame.
    Engine::Tick(0.1f);
    EXPECT_NEAR(X(g), 0.1f * speed, 1e-4) << speed;
    float t = 0.1f;
    // Short frames then find the end to within one step. At speed 3 the clip takes 1 / 3 = 0.333
    // s, so t must stop at 0.34, as 0.33 is still too early. The 1e-4 below absorbs the rounding
    // from adding 0.01 many times. The limit of 2 s ends the loop if the clip never stops, and the
    // first check below then fails.
    while (a->isPlaying() && t < 2) {
      Engine::Tick(0.01f);
      t += 0.01f;
    }
    EXPECT_LT(t - 0.01f - 1e-4f, 1 / speed) << "still playing one frame before the end, speed " << speed;
    EXPECT_GE(t + 1e-4f, 1 / speed) << "ended only once its length was played, speed " << speed;
    EXPECT_FLOAT_EQ(X(g), 1) << "the last pose stays";
    EXPECT_EQ(s->time, 0) << "an ended clip rewinds";
    Destroy(g);
    Engine::Tick(0);
  }
}

TEST_F(AnimationTest, PlayReplacesTheCurrentClipAndGoesOnWithOneAlreadyPlaying) {
  Clip(SlideClip("Run", "Loop"));
  Clip(SlideClip("Side", "Once", R"([{"time": 0, "function": "Ping"}])"));
  GameObject* g = Rig();
  Animation* a = Player(g, {"Run", "Side"});
  auto* r = g->GetComponent<Receiver>();
  a->Play("Run");
  Ticks(10);  // 0.2 s
  // The switch is complete when Play returns: the checks on the old clip run with no frame in
  // between.
  ASSERT_TRUE(a->Play("Side"));
  EXPECT_FALSE(a->IsPlaying("Run"));
  EXPECT_EQ(a->GetState("Run")->time, 0) << "the replaced clip rewinds";
  Ticks(5);
  EXPECT_NEAR(X(g), 0.1f, 1e-4) << "the new clip starts from its beginning";

  ASSERT_TRUE(a->Play("Side"));  // playing it again does not rewind
  Ticks(5);
  EXPECT_NEAR(X(g), 0.2f, 1e-4);
  // The event at time 0 counts how often the start is passed. It stays at one because the second
  // Play carried on from 0.1 s to 0.2 s.
  EXPECT_EQ(r->pings, 1);

  a->GetState("Side")->time = 0;  // as the hero does to restart a clip
  a->Play("Side");
  Ticks(5);
  EXPECT_NEAR(X(g), 0.1f, 1e-4);
  EXPECT_EQ(r->pings, 2) << "a restart passes the start again";

  a->Stop();
  EXPECT_FALSE(a->isPlaying());
  Ticks(5);
  EXPECT_NEAR(X(g), 0.1f, 1e-4) << "a stopped player holds the pose";
}

TEST_F(AnimationTest, MissingClipsAndBonesAreSkipped) {
  Clip(R"({"name": "Partial", "length": 1, "wrapMode": "Loop", "tracks": [
    {"path": "Hips/Nope", "position": [{"t": 0, "v": [5, 5, 5]}]},
    {"path": "Hips", "position": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [1, 0, 0]}]}]})");
  GameObject* g = Rig();
  Animation* a = Player(g, {"Partial"});
  a->clips.push_back(nullptr);  // an unset entry in the scene's list
  EXPECT_FALSE(a->Play("Nope"));
  EXPECT_EQ(a->GetState("Nope"), nullptr);
  EXPECT_FALSE(a->isPlaying());

  ASSERT_TRUE(a->Play("Partial"));
  // 25 frames are 0.5 s, half way along the Hips track. The track of the missing bone comes first
  // in the clip, so this also shows that it does not cut the sampling short.
  Ticks(25);
  Transform* hips = g->transform()->Find("Hips");
  EXPECT_NEAR(hips->localPosition().x, 0.5f, 1e-4) << "the bone that exists still moves";
  EXPECT_FALSE(a->Play("Nope")) << "a failed Play leaves the current clip alone";
  EXPECT_TRUE(a->IsPlaying("Partial"));

  // The bone goes away while the playing clip is still bound to it; playback must carry on without
  // it.
  DestroyImmediate(hips->gameObject());
  Ticks(5);  // the bound bone is gone
  EXPECT_TRUE(a->isPlaying());

  // The clip asset itself is replaced: the old state has nothing left to play.
  Assets::Add<AnimationClip>("Partial", std::make_unique<AnimationClip>("Partial", 1.0f));
  Ticks(2);
  EXPECT_FALSE(a->isPlaying());

  GameObject* bare = GameObject::Create("Bare");
  Animation* none = bare->AddComponent<Animation>();  // playAutomatically with no default clip
  Ticks(2);
  EXPECT_FALSE(none->isPlaying());
}

TEST_F(AnimationTest, EventsFireOncePerPassEvenWhenAFrameStepsOverThem) {
  struct Case {
    const char* what;
    const char* wrap;
    float length;
    const char* events;
    float dt;
    int frames;
    int pings;
  };
  // 145 frames of 0.02 s are 2.9 s: a loop passes its middle at 0.5, 1.5 and 2.5, its start at 0,
  // 1 and 2, and its end at 1 and 2. 125 frames are 2.5 s: ping-pong meets 0.25 at 0.25, 1.75 and
  // 2.25, the far end at 1, and the start at 0 and 2. Three frames of 0.3 s cover 0.9 s of the
  // 0.25 s loop, with its event at 0.1, 0.35, 0.6 and 0.85.
  const Case cases[] = {
      {"once, mid-clip", "Once", 1, R"([{"time": 0.5, "function": "Ping"}])", 0.02f, 60, 1},
      {"once, at the start", "Once", 1, R"([{"time": 0, "function": "Ping"}])", 0.02f, 60, 1},
      {"once, at the end", "Once", 1, R"([{"time": 1, "function": "Ping"}])", 0.02f, 60, 1},
      {"once, stepped over", "Once", 1, R"([{"time": 0.5, "function": "Ping"}])", 0.3f, 4, 1},
      {"clamp forever, at the end", "ClampForever", 1, R"([{"time": 1, "function": "Ping"}])", 0.02f, 100, 1},
      {"loop, mid-clip", "Loop", 1, R"([{"time": 0.5, "function": "Ping"}])", 0.02f, 145, 3},
      {"loop, at the start", "Loop", 1, R"([{"time": 0, "function": "Ping"}])", 0.02f, 145, 3},
      {"loop, at the end", "Loop", 1, R"([{"time": 1, "function": "Ping"}])", 0.02f, 145, 2},
      {"loop, whole loops in one frame", "Loop", 0.25f, R"([{"time": 0.1, "function": "Ping"}])", 0.3f, 3, 4},
      {"ping-pong, both ways", "PingPong", 1, R"([{"time": 0.25, "function": "Ping"}])", 0.02f, 125, 3},
      {"ping-pong, turning at the end", "PingPong", 1, R"([{"time": 1, "function": "Ping"}])", 0.02f, 125, 1},
      {"ping-pong, turning at the start", "PingPong", 1, R"([{"time": 0, "function": "Ping"}])", 0.02f, 125, 2},
  };
  for (const Case& c : cases) {
    Engine::Init();
    Assets::Clear();
    Clip(SlideClip("Clip", c.wrap, c.events, c.length));
    GameObject* g = Rig();
    Animation* a = Player(g, {"Clip"});
    a->Play("Clip");
    Ticks(c.frames, c.dt);
    EXPECT_EQ(g->GetComponent<Receiver>()->pings, c.pings) << c.what;
  }
}

TEST_F(AnimationTest, EventsCarryTheirArgumentAndStopWhenAHandlerChangesTheClip) {
  Clip(SlideClip("Clip", "Once", R"([{"time": 0.2, "function": "Add", "int": 5},
      {"time": 0.5, "function": "Switch"}, {"time": 0.6, "function": "Ping"}])"));
  Clip(SlideClip("Other", "Loop"));
  GameObject* g = Rig();
  Animation* a = Player(g, {"Clip", "Other"});
  auto* r = g->GetComponent<Receiver>();
  r->switchTo = a;
  a->Play("Clip");
  // Stops at 0.3 s, after Add at 0.2 and before the switch at 0.5, so the argument is checked by
  // itself.
  Engine::Tick(0.3f);
  EXPECT_EQ(r->sum, 5);
  Engine::Tick(0.32f);  // covers 0.5 and 0.6; the switch at 0.5 ends the old clip's step
  EXPECT_EQ(r->pings, 0);
  EXPECT_TRUE(a->IsPlaying("Other"));
}

TEST_F(AnimationTest, APausedGameHoldsThePose) {
  Clip(SlideClip("Run", "Loop", R"([{"time": 0.5, "function": "Ping"}])"));
  GameObject* g = Rig();
  Animation* a = Player(g, {"Run"});
  a->Play("Run");
  Ticks(10);
  const float x = X(g);
  Time::SetTimeScale(0);
  // At normal speed 50 frames would be a full second and would pass the event. The position is
  // compared exactly, since not even a tiny step may be taken.
  Ticks(50);
  EXPECT_EQ(X(g), x);
  EXPECT_EQ(g->GetComponent<Receiver>()->pings, 0);
  Time::SetTimeScale(1);
  // Goes from the held 0.2 s to 0.7 s, over the event at 0.5.
  Ticks(25);
  EXPECT_EQ(g->GetComponent<Receiver>()->pings, 1);
}

TEST_F(AnimationTest, FieldAndShowHideTracksDriveComponentsAndChildren) {
  // An empty path means the object that carries the player, so the first track writes to the
  // Receiver there.
  Clip(R"({"name": "Fade", "length": 1, "tracks": [
    {"path": "", "component": "Receiver", "field": "alpha", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]},
    {"path": "Hips", "active": [{"t": 0, "v": false}, {"t": 0.5, "v": true}]}]})");
  GameObject* g = Rig();
  Animation* a = Player(g, {"Fade"});
  a->Play("Fade");
  // At 0.2 s alpha is interpolated between its keys, but the active track holds false until its
  // next key at 0.5 s and then flips in one step. The 20 frames further down reach 0.6 s.
  Ticks(10);
  EXPECT_NEAR(g->GetComponent<Receiver>()->alpha, 0.2f, 1e-4);
  // Find has to reach Hips while it is switched off, too.
  EXPECT_FALSE(g->transform()->Find("Hips")->gameObject()->activeSelf());
  Ticks(20);
  EXPECT_TRUE(g->transform()->Find("Hips")->gameObject()->activeSelf());
}

TEST_F(AnimationTest, ContentPlacesPlayersAndCopiesPlayOnTheirOwn) {
  Clip(SlideClip("Idle", "Loop"));
  Controller(R"({"name": "Box", "parameters": [{"name": "TriOpen", "type": "Trigger"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "Hide"}, {"name": "Open", "clip": "Idle"}],
                "transitions": [{"from": "Any State", "to": "Open", "conditions": ["TriOpen"]}]}]})");
  std::string error;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(ContentLoader::BuildSceneFromText("scene.json", R"({"name": "S", "objects": [
    {"name": "Hero", "components": [{"type": "Animation", "clip": {"asset": "Idle"}, "clips": [{"asset": "Idle"}]}]},
    {"name": "Box", "components": [{"type": "Animator", "controller": {"asset": "Box"}, "updateMode": "UnscaledTime"}]}
  ]})", error, &roots)) << error;
  // An ASSERT, because roots is indexed below; the entries follow the order of the objects in the
  // scene text.
  ASSERT_EQ(roots.size(), 2u);
  Ticks(25);
  EXPECT_NEAR(roots[0]->transform()->localPosition().x, 0.5f, 1e-4) << "played automatically";
  Animator* box = roots[1]->GetComponent<Animator>();
  EXPECT_EQ(box->updateMode, AnimatorUpdateMode::UnscaledTime);

  // The original stands at 0.5 when it is copied. Ten frames later it is at 0.7 but the copy is at
  // 0.2, so the copy's clip began again from zero.
  GameObject* copy = Instantiate(roots[0]);
  Ticks(10);
  EXPECT_NEAR(roots[0]->transform()->localPosition().x, 0.7f, 1e-4);
  EXPECT_NEAR(copy->transform()->localPosition().x, 0.2f, 1e-4) << "the copy has its own clock";
}

}  // namespace
}  // namespace velmora::animtest
