// Shared set-up of the animation tests: an engine with the players
// registered, and a component that records the methods clips call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimatedFields.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace velmora::animtest {

// Stands in for a game component: clip events call the methods listed in Reflect, and tracks may
// animate alpha, which SetUp adds to AnimatedFields. The counters are not added there, so a track
// naming "sum" is refused.
class Receiver : public Component {
 public:
  int pings = 0;
  int sum = 0;
  int hides = 0;
  float alpha = 1;
  std::vector<float> pingTimes;  // unscaled time of each Ping
  Animation* switchTo = nullptr;

  static void Reflect(TypeBuilder<Receiver>& t) {
    t.Field<&Receiver::alpha>("alpha");
    t.Method<&Receiver::Ping>("Ping");
    t.Method<&Receiver::Add>("Add");
    t.Method<&Receiver::Hide>("Hide");
    t.Method<&Receiver::Switch>("Switch");
  }
  void Ping() {
    ++pings;
    // Records a time only while reserved room is left, so Ping itself never allocates. A test that
    // wants times must reserve first: with room for two, a third Ping still counts but leaves no
    // time.
    if (pingTimes.capacity() > pingTimes.size()) pingTimes.push_back(Time::unscaledTime());
  }
  void Add(int v) { sum += v; }
  void Hide() {
    ++hides;
    // Switches the object off from inside the event call, while its player may still be working
    // through the frame.
    gameObject()->SetActive(false);
  }
  void Switch() {
    if (switchTo) switchTo->Play("Other");
  }
};

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    // Types are registered before a test adds clips, because the library looks up a track's
    // component and field by name while reading the text.
    TypeRegistry::Register<Animation>("Animation");
    TypeRegistry::Register<Animator>("Animator");
    TypeRegistry::Register<Receiver>("Receiver");
    AnimatedFields::Add<&Receiver::alpha>("alpha");
    Engine::Init();
    ContentLoader::Clear();
    Assets::Clear();
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
    Assets::Clear();
  }

  static void Clip(const std::string& json) {
    std::string error;
    // A fatal failure here leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(AnimationLibrary::AddClipFromText("test-clip.json", json, error)) << error;
  }
  static void Controller(const std::string& json) {
    std::string error;
    ASSERT_TRUE(AnimationLibrary::AddControllerFromText("test-controller.json", json, error)) << error;
  }
  // With the default step, Ticks(30) plays 0.6 seconds.
  static void Ticks(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Engine::Tick(dt);
  }
  // A live object with a Receiver and a child "Hips" with a grandchild "Spine".
  static GameObject* Rig(const char* name = "Hero") {
    // In track paths this object is "", its child "Hips" and the grandchild "Hips/Spine".
    GameObject* g = GameObject::Create(name);
    g->AddComponent<Receiver>();
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetParent(g->transform(), false);
    GameObject* spine = GameObject::Create("Spine");
    spine->transform()->SetParent(hips->transform(), false);
    return g;
  }
};

// A one-second clip that moves the object itself along x from 0 to 1.
inline std::string SlideClip(const std::string& name, const std::string& wrap, const std::string& events = "[]",
                             float length = 1) {
  // The same text serves as the clip's length and its last key's time, so the key cannot fall past
  // the end. A length of 2 gives "2.000000", and the slide then takes two seconds.
  std::string l = std::to_string(length);
  return R"({"name": ")" + name + R"(", "length": )" + l + R"(, "wrapMode": ")" + wrap +
         R"(", "tracks": [{"path": "", "position": [{"t": 0, "v": [0, 0, 0]}, {"t": )" + l +
         R"(, "v": [1, 0, 0]}]}], "events": )" + events + "}";
}

}  // namespace velmora::animtest
