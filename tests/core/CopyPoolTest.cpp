/*
 * Checks that a recycled copy of a template cannot be told from a new one. Copies are taken from
 * CopyPool, changed, given back and taken again, while a component that logs its callbacks shows
 * when each wakes, starts and is switched off. The tests also cover what the pool refuses to reuse
 * and how a copy of one template turns into a copy of another with the same shape. The log is
 * shared by all components, so each check drains it before the next step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentLoader.h"
#include "engine/core/CopyPool.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

using namespace velmora;

namespace {

std::vector<std::string> log;

// Logs its callbacks under its tag. Its registered fields are expected to return to the template's
// values on reuse, while `runtime` is unknown to the type registry and is restored only by
// ResetForReuse.
class Keeper : public Component {
 public:
  std::string tag = "k";
  int counter = 0;
  Ref<GameObject> model;
  int runtime = 0;  // not a registered field

  static void Reflect(TypeBuilder<Keeper>& t) {
    t.Field<&Keeper::tag>("tag");
    t.Field<&Keeper::counter>("counter");
    t.Field<&Keeper::model>("model");
    // Registered by name so that Invoke can find it.
    t.Method<&Keeper::Ping>("Ping");
  }
  void Ping() { log.push_back(tag + ".Ping"); }
  void Awake() override { log.push_back(tag + ".Awake"); }
  void OnEnable() override { log.push_back(tag + ".OnEnable"); }
  void Start() override { log.push_back(tag + ".Start"); }
  void OnDisable() override { log.push_back(tag + ".OnDisable"); }
  void ResetForReuse() override { runtime = 0; }
};

// What the game adds to a copy after taking it.
class Added : public Component {
 public:
  int value = 0;
  // The template has no such component, hence no value to restore from; ResetForReuse is what
  // brings it back to 0.
  static void Reflect(TypeBuilder<Added>& t) { t.Field<&Added::value>("value"); }
  void ResetForReuse() override { value = 0; }
};

class CopyPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    TypeRegistry::Register<Keeper>("Keeper");
    TypeRegistry::Register<Added>("Added");
    Engine::Init();
    ContentLoader::Clear();
    SceneManager::ResetForTests();
    std::string err;
    // The model reference points inside the template itself, so a correct copy must point at its
    // own child instead.
    ASSERT_TRUE(ContentLoader::AddTemplateFromText("Panel.json", R"({
      "name": "Panel", "components": [{"type": "Keeper", "tag": "p", "counter": 3, "model": {"ref": "Panel/Model"}}],
      "children": [{"name": "Model", "active": false, "position": [1, 2, 3]}]
    })", err)) << err;
    tpl = ContentLoader::FindTemplate("Panel");
    ASSERT_NE(tpl, nullptr);
    parent = GameObject::Create("Parent");
    log.clear();
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
  }
  // Returns the log so far and empties it, so each comparison covers only what happened since the
  // last call.
  static std::vector<std::string> Take() {
    auto e = log;
    log.clear();
    return e;
  }
  GameObject* tpl = nullptr;
  GameObject* parent = nullptr;
};

TEST_F(CopyPoolTest, AGivenCopyComesBackAsANewCopyWouldBe) {
  GameObject* a = CopyPool::Take(tpl, parent->transform());
  Engine::Tick(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start"}));
  auto* k = a->GetComponent<Keeper>();
  GameObject* model = a->childObject(0);
  // Play changes the copy every way it can.
  a->SetName("Used");
  k->tag = "q";
  k->counter = 9;
  k->runtime = 5;
  k->model = nullptr;
  model->SetActive(true);
  model->SetName("Moved");
  model->transform()->SetLocalPosition({7, 7, 7});
  a->AddComponent<Added>()->value = 4;
  // Due in one second, which is after the copy has been given back. It is a trap for calls that
  // survive reuse.
  k->Invoke("Ping", 1);
  Ref<GameObject> oldObject = a;
  Ref<Keeper> oldKeeper = k;
  Take();

  CopyPool::Give(a);
  // The tag is still the changed "q" here, so OnDisable runs before the fields are restored.
  EXPECT_EQ(Take(), (std::vector<std::string>{"q.OnDisable"})) << "switched off at once";
  EXPECT_FALSE(oldObject) << "references to a given copy read as none";
  EXPECT_FALSE(oldKeeper);
  EXPECT_EQ(parent->childCount(), 0);
  EXPECT_EQ(CopyPool::KeptCount(tpl), 1);

  GameObject* b = CopyPool::Take(tpl, parent->transform());
  // The object is the very same one, yet the references taken before Give read as none. Reuse has
  // to invalidate old references even though the address does not change.
  EXPECT_EQ(b, a) << "the kept copy is taken again";
  EXPECT_EQ(CopyPool::KeptCount(tpl), 0);
  EXPECT_EQ(b->name(), "Panel(Clone)");
  EXPECT_EQ(b->parentObject(), parent);
  k = b->GetComponent<Keeper>();
  EXPECT_EQ(k->tag, "p");
  EXPECT_EQ(k->counter, 3);
  EXPECT_EQ(k->runtime, 0);
  EXPECT_EQ(k->model.Get(), b->childObject(0)) << "references inside the copy point at the copy";
  EXPECT_EQ(b->childObject(0)->name(), "Model");
  EXPECT_FALSE(b->childObject(0)->activeSelf());
  EXPECT_EQ(b->childObject(0)->transform()->localPosition(), (Vector3{1, 2, 3}));
  ASSERT_NE(b->GetComponent<Added>(), nullptr) << "what the game added stays";
  EXPECT_EQ(b->GetComponent<Added>()->value, 0) << "made new again";
  // A reused copy wakes again like a new one, and Start waits for the next tick.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  // 1.5 s is longer than the delay of 1 s, so a surviving call would show up as "p.Ping".
  Engine::Tick(1.5f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Start"})) << "the delayed call made before it was given is gone";
}

TEST_F(CopyPoolTest, KeptCopiesWaitSwitchedOffAndOnlyTheirOwnAreKept) {
  CopyPool::Keep(tpl, 2);
  // The count is a target, not an addition: asking for 2 twice leaves 2, not 4.
  CopyPool::Keep(tpl, 2);
  EXPECT_EQ(CopyPool::KeptCount(tpl), 2) << "Keep tops up to the count";
  Engine::Tick(0.001f);
  EXPECT_TRUE(Take().empty()) << "kept copies do not wake";

  GameObject* a = CopyPool::Take(tpl, nullptr);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->parentObject(), nullptr);
  EXPECT_EQ(a->sceneHandle(), Engine::CurrentSceneHandle()) << "a root of the current scene, as Instantiate makes";
  GameObject* b = CopyPool::Take(tpl, Vector3{4, 5, 6}, Quaternion::identity());
  EXPECT_EQ(b->transform()->position(), (Vector3{4, 5, 6}));
  // The two kept copies went to a and b, so this one is made on the spot. It wakes in the same
  // way, giving three equal pairs in the log.
  GameObject* c = CopyPool::Take(tpl, parent->transform());
  EXPECT_TRUE(c != a && c != b) << "a new copy once none is kept";
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Awake", "p.OnEnable", "p.Awake",
                                               "p.OnEnable"}));

  // Anything that is not a taken copy is destroyed, as Destroy would.
  GameObject* other = Instantiate(tpl);
  Ref<GameObject> otherRef = other;
  CopyPool::Give(other);
  EXPECT_TRUE(otherRef) << "at the end of the frame";
  Engine::Tick(0.001f);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(CopyPool::KeptCount(tpl), 0);

  // A copy whose tree changed shape is not taken again.
  c->childObject(0)->transform()->SetParent(nullptr, false);
  CopyPool::Give(c);
  EXPECT_EQ(CopyPool::KeptCount(tpl), 1);
  GameObject* d = CopyPool::Take(tpl, parent->transform());
  EXPECT_EQ(d->childCount(), 1);
  EXPECT_EQ(d->GetComponent<Keeper>()->model.Get(), d->childObject(0));
}

TEST_F(CopyPoolTest, ACopyOfOneTemplateBecomesACopyOfAnotherOfTheSameShape) {
  std::string err;
  // Same shape as Panel, with one Keeper and one child, but every value differs. Part is active
  // where Model is not, so the active flag has to be rewritten too.
  ASSERT_TRUE(ContentLoader::AddTemplateFromText("Badge.json", R"({
    "name": "Badge", "components": [{"type": "Keeper", "tag": "b", "counter": 8, "model": {"ref": "Badge/Part"}}],
    "children": [{"name": "Part", "position": [0, 5, 0]}]
  })", err)) << err;
  ASSERT_TRUE(ContentLoader::AddTemplateFromText("Bare.json", R"({"name": "Bare"})", err)) << err;
  GameObject* badge = ContentLoader::FindTemplate("Badge");
  GameObject* bare = ContentLoader::FindTemplate("Bare");

  GameObject* a = CopyPool::Take(tpl, parent->transform());
  Ref<Keeper> before = a->GetComponent<Keeper>();
  Take();
  ASSERT_TRUE(CopyPool::Remake(badge, a)) << "in place";
  EXPECT_FALSE(before);
  EXPECT_EQ(a->parentObject(), parent);
  EXPECT_EQ(a->name(), "Badge(Clone)");
  auto* k = a->GetComponent<Keeper>();
  EXPECT_EQ(k->tag, "b");
  EXPECT_EQ(k->model.Get(), a->childObject(0));
  EXPECT_EQ(a->childObject(0)->name(), "Part");
  EXPECT_TRUE(a->childObject(0)->activeSelf());
  // The old identity is switched off under its old tag before the new one wakes.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable", "b.Awake", "b.OnEnable"}));
  // A refused Remake must leave the copy as it was, here still a Badge.
  EXPECT_FALSE(CopyPool::Remake(bare, a)) << "another shape";
  EXPECT_EQ(a->name(), "Badge(Clone)");

  // Given back, it is kept as a copy of what it is now, and serves a take of
  // a template of the same shape when that has none kept.
  CopyPool::Give(a);
  EXPECT_EQ(CopyPool::KeptCount(badge), 1);
  EXPECT_EQ(CopyPool::Take(bare, nullptr) == a, false) << "not of the same shape";
  // Panel has no kept copy of its own, so the one kept for Badge is remade to serve it.
  GameObject* b = CopyPool::Take(tpl, parent->transform());
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->GetComponent<Keeper>()->tag, "p");
  EXPECT_FALSE(b->childObject(0)->activeSelf());
}

}  // namespace
