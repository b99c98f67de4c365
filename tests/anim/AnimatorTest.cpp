/*
 * Runs Animator state machines frame by frame and checks which state they are in, what the clips
 * did to the transform and which events arrived. SetUp registers three clips and the message box
 * controller that several tests share; the other tests add their own before calling Box. Box puts
 * an animator with the named controller on a new object, and the parameters a test sets then take
 * effect when the next frame runs. Events land in the Receiver on the same object, whose counters
 * show how often a start, cue or end was passed.
 */
#include "tests/anim/AnimTestSupport.h"

namespace velmora::animtest {
namespace {

// A message box: hidden, opens on "TriOpen" into an idle loop, closes on
// "TriClose" and hides itself at the end of the closing clip.
const char* kBoxController = R"({"name": "Box",
  "parameters": [{"name": "TriOpen", "type": "Trigger"}, {"name": "TriClose", "type": "Trigger"},
                 {"name": "TriDone", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "Hide",
    "states": [{"name": "Hide"}, {"name": "Open", "clip": "BoxOpen"}, {"name": "Idle", "clip": "BoxIdle"},
               {"name": "Close", "clip": "BoxClose"}, {"name": "Done"}],
    "transitions": [
      {"from": "Any State", "to": "Open", "conditions": ["TriOpen"]},
      {"from": "Any State", "to": "Close", "conditions": ["TriClose"], "canTransitionToSelf": false},
      {"from": "Open", "to": "Idle", "exitTime": 1},
      {"from": "Idle", "to": "Done", "conditions": ["TriDone"]}]}]})";

class AnimatorTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    Clip(R"({"name": "BoxOpen", "length": 0.5, "tracks": [{"path": "", "scale": [{"t": 0, "v": [0, 0, 0]},
         {"t": 0.5, "v": [1, 1, 1]}]}], "events": [{"time": 0, "function": "Ping"}]})");
    Clip(R"({"name": "BoxIdle", "length": 1, "wrapMode": "Loop",
         "tracks": [{"path": "", "scale": [{"t": 0, "v": [1, 1, 1]}]}]})");
    // The Hide event sits at the very end of the clip, so the box is switched off only once the
    // closing has been played in full.
    Clip(R"({"name": "BoxClose", "length": 0.5, "tracks": [{"path": "", "scale": [{"t": 0, "v": [1, 1, 1]},
         {"t": 0.5, "v": [0, 0, 0]}]}], "events": [{"time": 0.5, "function": "Hide"}]})");
    Controller(kBoxController);
  }
  // The controller is looked up by name here, so it must be registered already. Tests that look at
  // the transform, the Receiver or the active flag get the object through out.
  Animator* Box(GameObject** out = nullptr, const char* controller = "Box") {
    GameObject* g = Rig("Box");
    auto* a = g->AddComponent<Animator>();
    a->controller = Assets::Find<AnimatorController>(controller);
    if (out) *out = g;
    return a;
  }
  // Copies the name into a std::string, so that EXPECT_EQ compares text with the expected literal.
  static std::string State(Animator* a, int layer = 0) {
    return std::string(a->GetCurrentAnimatorStateInfo(layer).name);
  }
};

TEST_F(AnimatorTest, TriggersTakeTransitionsAndExitTimeMovesOn) {
  GameObject* g = nullptr;
  Animator* a = Box(&g);
  Ticks(3);
  EXPECT_EQ(State(a), "Hide");
  a->SetTrigger("TriOpen");
  // One frame both takes the transition and plays the new state: 0.02 s of a 0.5 s clip is a
  // normalized time of 0.04, and the scale, growing from 0 to 1, is 0.04 as well.
  Engine::Tick(0.02f);
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Open"));
  // A state answers to its plain name and to the name with its layer in front.
  EXPECT_TRUE(info.IsName("Base Layer.Open"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_NEAR(info.normalizedTime, 0.04f, 1e-5);
  EXPECT_FALSE(a->GetBool("TriOpen")) << "a trigger is used up by its transition";
  EXPECT_EQ(g->GetComponent<Receiver>()->pings, 1) << "the event at the start of the clip";
  EXPECT_NEAR(g->transform()->localScale().x, 0.04f, 1e-5);
  // 30 frames add 0.6 s. Open passes exit time 1, the end of its 0.5 s clip, and moves to Idle
  // with no trigger needed.
  Ticks(30);
  EXPECT_EQ(State(a), "Idle");
  EXPECT_EQ(g->GetComponent<Receiver>()->pings, 1);

  // Opening an open box again restarts the opening (any state may go to itself).
  a->SetTrigger("TriOpen");
  Engine::Tick(0.02f);
  EXPECT_EQ(State(a), "Open");
  EXPECT_EQ(g->GetComponent<Receiver>()->pings, 2);
}

TEST_F(AnimatorTest, ATriggerWaitsForATransitionThatUsesItUntilReset) {
  Animator* a = Box();
  a->SetTrigger("TriDone");  // only the idle state has a transition on it
  a->SetTrigger("TriOpen");
  Ticks(5);
  EXPECT_EQ(State(a), "Open");
  EXPECT_TRUE(a->GetBool("TriDone")) << "still set: nothing has used it";
  // With the 5 frames before, this makes 0.6 s. Open ends at 0.5 s and leads to Idle, where the
  // waiting TriDone applies, so the box passes through Idle to Done within these frames.
  Ticks(25);
  EXPECT_EQ(State(a), "Done") << "taken as soon as a state could use it";

  a->SetTrigger("TriOpen");
  // Any state opens on TriOpen, Done included, so staying in Done shows that the reset took the
  // trigger back before a frame used it.
  a->ResetTrigger("TriOpen");
  a->SetTrigger("TriNotThere");  // unknown names are ignored
  Ticks(5);
  EXPECT_EQ(State(a), "Done");
}

TEST_F(AnimatorTest, TheEndOfTheClosingClipHidesTheBoxOnceAndItOpensAfresh) {
  GameObject* g = nullptr;
  Animator* a = Box(&g);
  auto* r = g->GetComponent<Receiver>();
  a->SetTrigger("TriOpen");
  Ticks(30);
  a->SetTrigger("TriClose");
  // Now 0.2 s into the 0.5 s closing. The 20 frames after the second trigger bring it to 0.6 s,
  // past the Hide event; a restarted clip would stand at 0.4 s and the box would still be shown.
  Ticks(10);
  a->SetTrigger("TriClose");  // a second close while closing does not restart it
  Ticks(20);
  EXPECT_EQ(r->hides, 1);
  EXPECT_FALSE(g->activeSelf());
  // The last pose of the closing stays on the transform after the box is switched off.
  EXPECT_EQ(g->transform()->localScale(), Vector3::zero());

  // The state is read with no frame in between, so the reset belongs to switching the object off
  // and on, not to the next update.
  g->SetActive(true);
  EXPECT_EQ(State(a), "Hide") << "switched on again, the animator starts at its default state";
  a->SetTrigger("TriOpen");
  Ticks(30);
  // Idle also shows that the second TriClose no longer acts: a leftover one would have pulled the
  // box from its opening into Close.
  EXPECT_EQ(State(a), "Idle");
  EXPECT_EQ(r->hides, 1);
}

TEST_F(AnimatorTest, RunStartCueCallsOnceAndTheStateNameTellsWhenTheMoveIsDone) {
  Clip(R"({"name": "CameraMenu", "length": 1, "wrapMode": "Loop",
       "tracks": [{"path": "", "position": [{"t": 0, "v": [0, 5, -8]}]}]})");
  Clip(R"({"name": "CameraToRun", "length": 1, "tracks": [{"path": "", "position": [{"t": 0, "v": [0, 5, -8]},
       {"t": 1, "v": [0, 3, -4]}]}], "events": [{"time": 0.6, "function": "Add", "int": 1}]})");
  // No default state is named here, so the layer starts in its first state, CameraMenu, the one
  // TriPlay leads on from.
  Controller(R"({"name": "Camera", "parameters": [{"name": "TriPlay", "type": "Trigger"},
      {"name": "TriReset", "type": "Trigger"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "CameraMenu", "clip": "CameraMenu"},
        {"name": "CameraToRun", "clip": "CameraToRun"}, {"name": "CameraMenuRun"}],
      "transitions": [{"from": "CameraMenu", "to": "CameraToRun", "conditions": ["TriPlay"]},
        {"from": "CameraToRun", "to": "CameraMenuRun", "exitTime": 1},
        {"from": "Any State", "to": "CameraMenu", "conditions": ["TriReset"]}]}]})");
  GameObject* g = nullptr;
  Animator* a = Box(&g, "Camera");
  auto* r = g->GetComponent<Receiver>();
  Ticks(2);
  a->SetTrigger("TriPlay");
  // 40 frames are 0.8 s, past the cue at 0.6 s but short of the exit at 1 s. The next 20 make 1.2
  // s and reach CameraMenuRun, which has no clip and so leaves the transform at the last key of
  // the move.
  Ticks(40);
  EXPECT_EQ(r->sum, 1) << "the cue fires once";
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName("CameraMenuRun"));
  Ticks(20);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("CameraMenuRun"));
  EXPECT_EQ(g->transform()->localPosition(), Vector3(0, 3, -4));

  // The follow camera takes over: a disabled animator holds still.
  a->SetEnabled(false);
  g->transform()->SetLocalPosition({1, 2, 3});
  // A disabled animator keeps both its state and the trigger, and takes the transition in the
  // first frame after it is enabled. Switching the whole object off is different: after that the
  // animator begins at its default state.
  a->SetTrigger("TriReset");
  Ticks(20);
  EXPECT_EQ(g->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("CameraMenuRun"));
  a->SetEnabled(true);
  Ticks(1);
  EXPECT_EQ(State(a), "CameraMenu");
  EXPECT_EQ(g->transform()->localPosition(), Vector3(0, 5, -8));
  EXPECT_EQ(r->sum, 1);
}

TEST_F(AnimatorTest, UnscaledAnimatorMovesDuringThePauseWhileANormalOneHoldsStill) {
  // A count-down number: one loop per second, an event on each.
  Clip(R"({"name": "CountNumber", "length": 1, "wrapMode": "Loop", "tracks": [{"path": "",
       "scale": [{"t": 0, "v": [2, 2, 2]}, {"t": 1, "v": [1, 1, 1]}]}], "events": [{"time": 0.9, "function": "Ping"}]})");
  Controller(R"({"name": "Count", "layers": [{"name": "Base Layer", "states": [{"name": "Count", "clip": "CountNumber"}]}]})");
  GameObject* countObj = nullptr;
  Animator* count = Box(&countObj, "Count");
  count->updateMode = AnimatorUpdateMode::UnscaledTime;
  GameObject* boxObj = nullptr;
  Animator* box = Box(&boxObj);
  // One normal frame puts the count at 0.02 s. The 150 paused frames take it to 3.02 s, past the
  // events at 0.9, 1.9 and 2.9, hence three pings.
  Ticks(1);

  Time::SetTimeScale(0);
  box->SetTrigger("TriOpen");
  Ticks(150);  // 3 s of real time
  EXPECT_EQ(countObj->GetComponent<Receiver>()->pings, 3);
  EXPECT_EQ(State(box), "Hide") << "the trigger waits for game time";
  EXPECT_EQ(boxObj->GetComponent<Receiver>()->pings, 0);

  Time::SetTimeScale(1);
  Ticks(1);
  EXPECT_EQ(State(box), "Open");
}

TEST_F(AnimatorTest, ConditionsOnBoolsIntsAndFloats) {
  // Only Rest has transitions leading out, so one frame settles each case. All conditions of a
  // transition must hold together: Fast needs Speed above 0.5 and Shown off.
  Controller(R"({"name": "Gate", "parameters": [
      {"name": "Shown", "type": "Bool"}, {"name": "Level", "type": "Int", "default": 1},
      {"name": "Speed", "type": "Float"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "Rest"}, {"name": "Shown"}, {"name": "Hidden"},
        {"name": "High"}, {"name": "Two"}, {"name": "Fast"}],
      "transitions": [
        {"from": "Rest", "to": "Shown", "conditions": [{"parameter": "Shown", "mode": "If"}]},
        {"from": "Rest", "to": "High", "conditions": [{"parameter": "Level", "mode": "Greater", "threshold": 5}]},
        {"from": "Rest", "to": "Two", "conditions": [{"parameter": "Level", "mode": "Equals", "threshold": 2}]},
        {"from": "Rest", "to": "Fast", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5},
                                                     {"parameter": "Shown", "mode": "IfNot"}]}]}]})");
  struct Case {
    bool shown;
    int level;
    float speed;
    const char* expect;
  };
  // Greater is strict: level 5 stays in Rest and 6 goes to High. The last case is quick enough for
  // Fast, but Shown is on, which blocks Fast and leads to Shown.
  for (Case c : {Case{false, 1, 0, "Rest"}, Case{true, 1, 0, "Shown"}, Case{false, 6, 0, "High"},
                 Case{false, 5, 0, "Rest"}, Case{false, 2, 0, "Two"}, Case{false, 1, 0.75f, "Fast"},
                 Case{true, 1, 0.75f, "Shown"}}) {
    // Each case gets a new box that starts in Rest with parameters of its own, so the boxes of
    // earlier cases do not matter.
    Animator* a = Box(nullptr, "Gate");
    a->SetBool("Shown", c.shown);
    a->SetInteger("Level", c.level);
    a->SetFloat("Speed", c.speed);
    Ticks(1);
    EXPECT_EQ(State(a), c.expect) << c.shown << " " << c.level << " " << c.speed;
  }
}

}  // namespace
}  // namespace velmora::animtest
