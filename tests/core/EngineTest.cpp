/*
 * Exercises the engine core from object lifetimes to content files. Components that log their
 * callbacks are driven by Engine::Tick with chosen frame times, so the order of calls and the
 * number of fixed steps, delayed calls and routine steps can be worked out by hand. Further tests
 * build objects and scenes from JSON text and compare the error messages for broken input. Engine,
 * content and scene state is global: the fixture sets it up and clears it around each test, and
 * the event log is drained between checks.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace velmora;

namespace {

std::vector<std::string> events;

struct Palette final : Object {
  Color color;
};

// Writes each callback to the shared log under its tag, and has a registered field for each kind
// the content tests need: text, number, object reference, list of component references and asset.
class Recorder : public Component {
 public:
  std::string tag = "r";
  int counter = 0;
  Ref<GameObject> other;
  std::vector<Ref<Recorder>> friends;
  Ref<Palette> palette;

  static void Reflect(TypeBuilder<Recorder>& t) {
    t.Field<&Recorder::tag>("tag");
    t.Field<&Recorder::counter>("counter");
    t.Field<&Recorder::other>("other");
    t.Field<&Recorder::friends>("friends");
    t.Field<&Recorder::palette>("palette");
    // Methods registered here can be called by name, through Invoke, SendMessage and CallMethod.
    t.Method<&Recorder::Ping>("Ping");
    t.Method<&Recorder::Add>("Add");
    t.Method<&Recorder::Bump>("Bump");
  }
  void Bump() { ++counter; }
  // The frame number in the entry lets a test tell in which tick a delayed call ran.
  void Ping() { events.push_back(tag + ".Ping@" + std::to_string(Time::frameCount())); }
  void Add(int v) { counter += v; }

  void Awake() override { events.push_back(tag + ".Awake"); }
  void OnEnable() override { events.push_back(tag + ".OnEnable"); }
  void Start() override { events.push_back(tag + ".Start"); }
  void Update() override { events.push_back(tag + ".Update"); }
  void FixedUpdate() override { events.push_back(tag + ".FixedUpdate"); }
  void LateUpdate() override { events.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { events.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { events.push_back(tag + ".OnDestroy"); }
};

// A component that overrides nothing per frame.
class Quiet : public Component {};

class Walker : public Component {
 public:
  int steps = 0;
  // Endless on purpose: it ends only when the engine stops it. The step is counted before the
  // wait, so starting the routine already gives 1.
  Routine Walk() {
    for (;;) {
      ++steps;
      co_await WaitForSeconds{0.5f};
    }
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    TypeRegistry::Register<Recorder>("Recorder");
    TypeRegistry::Register<Quiet>("Quiet");
    TypeRegistry::Register<Walker>("Walker");
    Engine::Init();
    ContentLoader::Clear();
    SceneManager::ResetForTests();
    events.clear();
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
  }
  // The tag is set after AddComponent, so anything logged while the component is being added
  // carries the default "r". Tests that compare those entries switch the object off first.
  static Recorder* Make(const std::string& tag, GameObject** out = nullptr) {
    GameObject* g = GameObject::Create(tag);
    auto* r = g->AddComponent<Recorder>();
    r->tag = tag;
    if (out) *out = g;
    return r;
  }
  // Empties the log as it returns it, so consecutive checks never see the same event twice.
  static std::vector<std::string> Take() {
    auto e = events;
    events.clear();
    return e;
  }
};

TEST_F(EngineTest, LifecycleRunsInTheConventionalOrder) {
  GameObject* g = GameObject::Create("a");
  // Switched off before the component is added, which holds Awake back until the tag has been set.
  g->SetActive(false);
  auto* r = g->AddComponent<Recorder>();
  r->tag = "a";
  EXPECT_TRUE(Take().empty()) << "an inactive object does not wake";
  g->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

  Engine::Tick(0.02f);  // exactly one fixed step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  g->SetActive(false);
  g->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"})) << "Awake and Start only once";

  Destroy(g);
  EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
  // 0.001 s is too short for a fixed step, so FixedUpdate is absent. The object still gets its
  // updates in this frame and goes at the end of it.
  Engine::Tick(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, DestroyedObjectsAndComponentsReadAsNone) {
  GameObject* g = nullptr;
  Recorder* r = Make("x", &g);
  Ref<GameObject> gr = g;
  Ref<Recorder> rr = r;
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(g->transform());
  Ref<GameObject> cr = child;
  Destroy(g, 1.0f);
  // Four ticks make 0.8 s, short of the 1 s delay; the 0.25 s that follows brings it to 1.05 s.
  for (int i = 0; i < 4; ++i) Engine::Tick(0.2f);
  EXPECT_TRUE(gr && rr && cr) << "a delayed destruction has not happened yet";
  Engine::Tick(0.25f);
  EXPECT_FALSE(gr);
  EXPECT_FALSE(rr);
  EXPECT_FALSE(cr) << "children go with their parent";
  EXPECT_TRUE(gr == nullptr);
  // A new object may reuse the slot; the old reference must still read none.
  GameObject* n = GameObject::Create("new");
  EXPECT_FALSE(gr);
  // Get must return none and not the new object, even if that now sits where the old one was.
  EXPECT_NE(gr.Get(), n);
}

TEST_F(EngineTest, FixedStepsFollowScaledTimeAndAreBounded) {
  Make("f");
  // A tick of no length gets Start out of the way without owing any fixed time.
  Engine::Tick(0);
  Take();
  // Counting drains the log too, so each call reports only the steps since the one before.
  auto count = [] {
    int n = 0;
    for (auto& e : Take()) n += e == "f.FixedUpdate";
    return n;
  };
  Engine::Tick(1.0f / 60);
  Engine::Tick(1.0f / 60);
  Engine::Tick(1.0f / 60);
  EXPECT_EQ(count(), 2) << "0.05 s owes two steps of 0.02 s";
  // The frame is cut to 1/3 s: with the 0.01 s left over from before, 0.343 s holds 17 whole steps
  // of 0.02 s. Uncut it would be about 250.
  Engine::Tick(5.0f);
  EXPECT_EQ(count(), 17) << "a stall runs at most the maximum frame time of steps (1/3 s plus the 0.01 s owed)";
  Time::SetTimeScale(0);
  float before = Time::time();
  Engine::Tick(1.0f);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(Time::time(), before);
  // Unscaled time takes the full frames, stalls and stopped clock included: 0.05 + 5 + 1 is 6.05
  // s.
  EXPECT_GT(Time::unscaledTime(), 6.0f);
}

TEST_F(EngineTest, DelayedCallsByNameRunOnGameTimeAndCanBeCancelled) {
  Recorder* r = Make("d");
  r->Invoke("Ping", 0.1f);
  r->InvokeRepeating("Bump", 0.0f, 0.25f);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  Engine::Tick(0.05f);
  Take();
  // Game time reaches 0.11 s in the second frame, just past the delay of 0.1 s, hence the "@2".
  Engine::Tick(0.06f);
  auto e = Take();
  EXPECT_NE(std::find(e.begin(), e.end(), "d.Ping@2"), e.end());
  EXPECT_FALSE(r->IsInvoking("Ping"));

  Time::SetTimeScale(0);
  int before = r->counter;
  for (int i = 0; i < 10; ++i) Engine::Tick(0.5f);
  EXPECT_EQ(r->counter, before) << "a stopped clock stops delayed calls";
  Time::SetTimeScale(1);
  // Game time goes from 0.11 s to 0.36 s, which takes in one more repeat of the 0.25 s interval,
  // not two. The 5 s spent at scale 0 are not made up for.
  Engine::Tick(0.25f);
  EXPECT_EQ(r->counter, before + 1);
  r->CancelInvoke("Bump");
  Engine::Tick(1.0f);
  EXPECT_EQ(r->counter, before + 1);

  r->Invoke("Ping", 0.1f);
  r->Invoke("Add", 0.1f);
  // Without a name, both pending calls are cancelled at once, and IsInvoking without a name asks
  // about any call at all.
  r->CancelInvoke();
  EXPECT_FALSE(r->IsInvoking());
}

TEST_F(EngineTest, RoutinesWaitOnGameTimeAndStopWhenTheirOwnerIsSwitchedOff) {
  GameObject* g = GameObject::Create("w");
  auto* w = g->AddComponent<Walker>();
  w->StartCoroutine(w->Walk());
  EXPECT_EQ(w->steps, 1) << "runs at once up to its first wait";
  // One second of waits of 0.5 s adds two steps to the first.
  for (int i = 0; i < 10; ++i) Engine::Tick(0.1f);
  EXPECT_EQ(w->steps, 3);
  Time::SetTimeScale(0);
  for (int i = 0; i < 10; ++i) Engine::Tick(0.1f);
  EXPECT_EQ(w->steps, 3);
  Time::SetTimeScale(1);
  g->SetActive(false);
  g->SetActive(true);
  // Two seconds would have added four steps had switching the object on again resumed the routine.
  for (int i = 0; i < 20; ++i) Engine::Tick(0.1f);
  EXPECT_EQ(w->steps, 3) << "switching off stopped the routine for good";
}

TEST_F(EngineTest, WaitUntilAndChildRoutines) {
  // Not registered with the type registry: AddComponent needs only the C++ type, and registration
  // matters where a class or member is found by name.
  struct Host : Component {
    bool flag = false;
    std::vector<int> seen;
    Routine Child() {
      seen.push_back(2);
      // The condition captures the component and reads its flag whenever it is asked, so setting
      // the flag from outside is enough to let the routine go on.
      WaitUntil raised{[this] { return flag; }};
      co_await std::move(raised);
      seen.push_back(3);
    }
    Routine Parent() {
      seen.push_back(1);
      // The parent goes on only when the child routine has finished, so 4 can never come before 3.
      co_await Child();
      seen.push_back(4);
    }
  };
  GameObject* g = GameObject::Create("h");
  auto* h = g->AddComponent<Host>();
  h->StartCoroutine(h->Parent());
  Engine::Tick(0.1f);
  EXPECT_EQ(h->seen, (std::vector<int>{1, 2}));
  h->flag = true;
  // Two ticks leave room for the child to see the flag in one and the parent to go on in the next.
  Engine::Tick(0.1f);
  Engine::Tick(0.1f);
  EXPECT_EQ(h->seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EngineTest, HierarchyActiveFlagsAndLookup) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* skis = GameObject::Create("Skis");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(root->transform());
  skis->transform()->SetParent(a->transform());
  EXPECT_EQ(root->transform()->GetChild(0), a->transform());
  EXPECT_EQ(root->transform()->GetChild(1), b->transform());
  // Transform::Find takes a path below the transform, without its own name; GameObject::Find takes
  // a bare name or a path from the root.
  EXPECT_EQ(root->transform()->Find("a/Skis"), skis->transform());
  EXPECT_EQ(GameObject::Find("Skis"), skis);
  EXPECT_EQ(GameObject::Find("root/a/Skis"), skis);
  root->SetActive(false);
  // Switching the root off leaves the children's own flags alone, which is why they come back when
  // the root does.
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_FALSE(skis->activeInHierarchy());
  EXPECT_EQ(GameObject::Find("Skis"), nullptr) << "only active objects are found";
  root->SetActive(true);
  EXPECT_TRUE(skis->activeInHierarchy());
}

TEST_F(EngineTest, WorldAndLocalTransforms) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c");
  p->transform()->SetLocalPosition({10, 0, 0});
  p->transform()->SetLocalEulerAngles({0, 90, 0});
  p->transform()->SetLocalScale({2, 2, 2});
  c->transform()->SetParent(p->transform(), false);
  c->transform()->SetLocalPosition({0, 0, 1});
  // The child's (0, 0, 1) is scaled to 2, turned by 90 degrees about y from +z to +x, and added to
  // the parent's 10, giving x = 12.
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  c->transform()->SetPosition({10, 4, 0});
  // The world height of 4 is halved by the parent's scale of 2.
  EXPECT_NEAR(c->transform()->localPosition().y, 2, 1e-4);
  Vector3 e = p->transform()->eulerAngles();
  EXPECT_NEAR(e.y, 90, 1e-3);
  // Keeping the world pose when re-parenting.
  c->transform()->SetParent(nullptr, true);
  EXPECT_NEAR(c->transform()->position().y, 4, 1e-4);
  // The child takes over its former parent's scale of 2, so its size in the world stays the same.
  EXPECT_NEAR(c->transform()->lossyScale().x, 2, 1e-4);
}

TEST_F(EngineTest, ChangeStampsMoveWithEveryChangeAboveAndOnlyThen) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  GameObject* other = GameObject::Create("other");
  mid->transform()->SetParent(root->transform(), false);
  leaf->transform()->SetParent(mid->transform(), false);
  Transform* t = leaf->transform();
  // Each change is checked with the leaf read since (clean) and not (left
  // dirty from the change before).
  for (bool read : {true, false}) {
    uint64_t before = t->changeStamp();
    if (read) (void)t->position();
    EXPECT_EQ(t->changeStamp(), before) << "reading is no change";
    // Checks that the stamp moved, then remembers it for the next change. In the reading pass it
    // also asks for the world position and checks that this left the stamp alone.
    auto changed = [&](const char* what) {
      uint64_t now = t->changeStamp();
      EXPECT_NE(now, before) << what << (read ? " (read)" : " (dirty)");
      before = now;
      if (read) (void)t->position();
      EXPECT_EQ(t->changeStamp(), now) << what;
    };
    root->transform()->SetLocalPosition({1, 0, 0});
    changed("root moved");
    root->transform()->SetLocalPosition({2, 0, 0});
    changed("root moved again");
    mid->transform()->SetLocalEulerAngles({0, 30, 0});
    changed("parent turned");
    // Re-parenting with the world pose kept still counts as a change, although the leaf does not
    // move in the world.
    mid->transform()->SetParent(other->transform(), true);
    changed("parent re-parented");
    other->transform()->SetLocalScale({2, 2, 2});
    changed("new grandparent scaled");
    t->SetLocalPosition({0, 1, 0});
    changed("moved itself");
    mid->transform()->SetParent(root->transform(), true);
    changed("parent back");
    // Changes elsewhere leave it alone.
    GameObject* sibling = GameObject::Create("sibling");
    sibling->transform()->SetParent(mid->transform(), false);
    // Taken afresh so that adding the sibling itself is not part of the check. By now `other` is
    // no longer above the leaf, so moving it must not count either.
    before = t->changeStamp();
    sibling->transform()->SetLocalPosition({5, 5, 5});
    other->transform()->SetLocalPosition({3, 0, 0});
    EXPECT_EQ(t->changeStamp(), before);
  }
  // A world pose read after changes above is the one the changes make.
  root->transform()->SetLocalPosition({10, 0, 0});
  mid->transform()->SetLocalPosition({0, 0, 0});
  // Re-parenting under the scaled object may have left a scale behind. It is reset so that the
  // leaf's offset of 1 turns into exactly +x, and 10 + 1 gives 11.
  mid->transform()->SetLocalScale({1, 1, 1});
  mid->transform()->SetLocalEulerAngles({0, 90, 0});
  t->SetLocalPosition({0, 0, 1});
  Vector3 w = t->position();
  EXPECT_NEAR(w.x, 11, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
}

TEST_F(EngineTest, RepeatedTurnsAreExactlyTheTurnsAskedFor) {
  // Turns kept from one call to the next must never stand in for others.
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b")->transform();
  Quaternion wantA = a->localRotation(), wantB = b->localRotation();
  // Equal turns come both side by side and apart, and 0 and -0.0f follow each other: they compare
  // equal but have different bits, so a kept turn looked up by plain comparison could be the wrong
  // one.
  const Vector3 turns[] = {{0, 5, 0}, {0, 0, 7}, {0, 5, 0}, {0, -0.0f, 0}, {0, 0, 0}, {3, 5, 0}, {0, 0, 7}, {0, 5, 0}};
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < std::size(turns); ++i) {
      // Successive turns go to different objects, so a turn kept for one is at once tried on the
      // other.
      Transform* t = i % 2 ? b : a;
      Quaternion& want = i % 2 ? wantB : wantA;
      want = want * Quaternion::Euler(turns[i]);
      t->Rotate(turns[i]);
      Quaternion got = t->localRotation();
      // Compared byte by byte, since == would accept a zero of the wrong sign and a tolerance
      // would hide small rounding differences.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0) << "turn " << i << " of round " << round;
    }
}

TEST_F(EngineTest, CopiesAreDeepNamedCloneAndPointInsideThemselves) {
  std::string err;
  ASSERT_TRUE(ContentLoader::AddTemplateFromText("Coin.json", R"({
    "name": "Coin", "components": [{"type": "Recorder", "tag": "coin", "other": {"ref": "Coin/Model"}}],
    "children": [{"name": "Model", "active": false}]
  })", err)) << err;
  GameObject* tpl = ContentLoader::FindTemplate("Coin");
  ASSERT_NE(tpl, nullptr);
  EXPECT_TRUE(tpl->isTemplate());
  EXPECT_TRUE(events.empty()) << "templates never wake";

  GameObject* a = Instantiate(tpl);
  GameObject* b = Instantiate(tpl);
  EXPECT_EQ(a->name(), "Coin(Clone)");
  auto* ra = a->GetComponent<Recorder>();
  auto* rb = b->GetComponent<Recorder>();
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->tag, "coin");
  // The reference written as "Coin/Model" must lead to the copy's own child, not to the
  // template's, and the next check makes sure that two copies do not share one.
  EXPECT_EQ(ra->other.Get(), a->transform()->Find("Model")->gameObject());
  EXPECT_NE(ra->other.Get(), rb->other.Get());
  EXPECT_FALSE(ra->other->activeSelf());
  // The first copy wakes completely before the second is made. The template adds no entries of its
  // own.
  EXPECT_EQ(Take(), (std::vector<std::string>{"coin.Awake", "coin.OnEnable", "coin.Awake", "coin.OnEnable"}));
}

TEST_F(EngineTest, SceneObjectsWakeTogetherAndPersistentOnesSurviveSceneChanges) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("velmora-core-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the loader opens it.
    std::ofstream(dir / name) << text;
  };
  // A refers to B, which comes later in the file, so references can only be resolved once all
  // objects exist. The field wants a Recorder, so naming the object yields its component.
  write("One.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "tag": "A", "friends": [{"ref": "B"}]}]},
      {"name": "B", "components": [{"type": "Recorder", "tag": "B"}]}]})");
  write("Two.json", R"({"objects": [{"name": "C", "components": [{"type": "Recorder", "tag": "C"}]}]})");
  std::string err;
  ASSERT_TRUE(ContentLoader::AddScene("One", dir / "One.json", err)) << err;
  ASSERT_TRUE(ContentLoader::AddScene("Two", dir / "Two.json", err)) << err;
  SceneManager::SetBuildList({"One", "Two"});
  // LoadScene only makes the request; the objects appear when ProcessPendingLoad runs.
  SceneManager::LoadScene(0);
  ASSERT_TRUE(SceneManager::ProcessPendingLoad(err)) << err;
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  GameObject* a = GameObject::Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<Recorder>()->friends.at(0).Get(), GameObject::Find("B")->GetComponent<Recorder>());
  // Marks A to outlive the next scene change, while B has no such mark and must be gone
  // afterwards.
  DontDestroyOnLoad(a);
  SceneManager::LoadScene("Two");
  Engine::Tick(0.01f);
  ASSERT_TRUE(SceneManager::ProcessPendingLoad(err)) << err;
  EXPECT_NE(GameObject::Find("A"), nullptr);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  EXPECT_NE(GameObject::Find("C"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
  fs::remove_all(dir);
}

TEST_F(EngineTest, SceneInPartsBuildsAsOneFileAndFaultsNameTheirPart) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("velmora-parts-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Main");
  auto write = [&](const fs::path& name, const char* text) { std::ofstream(dir / name) << text; };
  // The first part hangs its objects under Canvas; the second names no parent.
  write("Main.json", R"({"objects": [
      {"name": "Page", "components": [{"type": "Recorder", "tag": "page"}]},
      {"name": "Canvas", "children": [{"name": "Menu"}]}],
    "parts": [{"file": "Main/Boxes.json", "parent": "Canvas"}, {"file": "Main/Top.json"}]})");
  // A part refers to the main file's objects and to another part's, and sets
  // a field of a scene object.
  write("Main/Boxes.json", R"({"objects": [
      {"name": "Box", "components": [{"type": "Recorder", "tag": "box", "friends": [{"ref": "Page"}, {"ref": "Top"}]}]}],
    "override": [{"path": "Page", "component": "Recorder", "fields": {"friends": [{"ref": "Canvas/Box"}]}}]})");
  write("Main/Top.json", R"({"objects": [{"name": "Top", "components": [{"type": "Recorder", "tag": "top"}]}]})");
  std::string err;
  ASSERT_TRUE(ContentLoader::AddScene("Main", dir / "Main.json", err)) << err;
  SceneManager::SetBuildList({"Main"});
  SceneManager::LoadScene(0);
  ASSERT_TRUE(SceneManager::ProcessPendingLoad(err)) << err;
  GameObject* box = GameObject::Find("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentObject(), GameObject::Find("Canvas"));
  auto* page = GameObject::Find("Page")->GetComponent<Recorder>();
  ASSERT_EQ(page->friends.size(), 1u);
  // The main file gives Page no friends. This one comes from the part's override, which points
  // back at an object the same part adds.
  EXPECT_EQ(page->friends[0].Get(), box->GetComponent<Recorder>());
  EXPECT_EQ(box->GetComponent<Recorder>()->friends.size(), 2u);
  EXPECT_NE(GameObject::Find("Top"), nullptr);

  // Each text replaces Boxes.json while Main.json stays valid, so the message must name the part,
  // and the place is counted from the top of the part, not of the whole scene.
  const std::pair<const char*, const char*> faults[] = {
      {R"({"objects": [{"name": "Box", "components": [{"type": "Recorder", "friends": [{"ref": "Nowhere"}]}]}]})",
       "Boxes.json: /objects/0/components/0/friends/0: no object \"Nowhere\""},
      {R"({"objects": [], "override": [{"path": "Ghost", "component": "Recorder", "fields": {}}]})",
       "Boxes.json: /override/0/path: no object \"Ghost\""},
      {R"({"objects": [], "extra": 1})", "Boxes.json: /extra: unknown key"},
  };
  for (auto [text, message] : faults) {
    write("Main/Boxes.json", text);
    std::string e;
    EXPECT_FALSE(ContentLoader::AddScene("Broken", dir / "Main.json", e));
    EXPECT_NE(e.find(message), std::string::npos) << e;
  }
  fs::remove(dir / "Main/Top.json");
  std::string e;
  EXPECT_FALSE(ContentLoader::AddScene("Broken", dir / "Main.json", e));
  // Boxes.json still holds the unknown key from the last fault, yet the missing file is what gets
  // reported.
  EXPECT_NE(e.find("Top.json"), std::string::npos) << e;
  fs::remove_all(dir);
}

TEST_F(EngineTest, AClassWithATypeFieldIsNamedWithComponent) {
  // With a registered field called "type", that key can no longer name the class. "component"
  // names it instead, and "type": 3 goes to the field.
  struct Kinded : Component {
    int type = 0;
    static void Reflect(TypeBuilder<Kinded>& t) { t.Field<&Kinded::type>("type"); }
  };
  TypeRegistry::Register<Kinded>("Kinded");
  std::string err;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(ContentLoader::BuildSceneFromText(
      "s.json", R"({"objects": [{"name": "A", "components": [{"component": "Kinded", "type": 3}]}]})", err, &roots))
      << err;
  EXPECT_EQ(roots.at(0)->GetComponent<Kinded>()->type, 3);
}

TEST_F(EngineTest, FieldsNameAssetsOfTheirType) {
  // The asset must exist before the text is built, since the name is looked up during the build
  // and an unknown one makes it fail.
  Palette* red = Assets::Add("Red", std::make_unique<Palette>());
  std::string err;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(ContentLoader::BuildSceneFromText("s.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "palette": {"asset": "Red"}}]}]})", err, &roots)) << err;
  EXPECT_EQ(roots.at(0)->GetComponent<Recorder>()->palette.Get(), red);
  EXPECT_FALSE(ContentLoader::BuildSceneFromText("s.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Recorder", "palette": {"asset": "Blue"}}]}]})", err));
  EXPECT_NE(err.find("/objects/0/components/0/palette: no asset \"Blue\""), std::string::npos) << err;
  // Neither SetUp nor TearDown clears the assets, so the test does it itself.
  Assets::Clear();
}

TEST_F(EngineTest, BrokenContentNamesTheFileAndThePlace) {
  // Each expected text is a part of the message, with a path that counts array entries from 0.
  // Broken JSON has no path and gives line and column from 1: in the second line, {"name": "A",}
  // has its stray closing brace at column 14.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "scene.json: /objects/0/components/0/type: unknown component \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "colour": 1}]}]})",
       "scene.json: /objects/0/components/0/colour: unknown field \"colour\" of Recorder"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": "many"}]}]})",
       "/objects/0/components/0/counter: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": {"ref": "Z"}}]}]})",
       "/objects/0/components/0/other: no object \"Z\" in this file"},
      {R"({"objects": [{"instance": "Missing"}]})", "/objects/0/instance: no template \"Missing\""},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "colour": 2}]}]})",
       "/objects/0/children/0/colour: unknown key \"colour\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": {"ref": "B"}}]},
                       {"name": "B", "components": [{"type": "Quiet"}]}],
           "extra": 1})",
       "/extra: unknown key"},
      {"{\"objects\": [\n{\"name\": \"A\",}\n]}", "scene.json: line 2, column 14: not valid JSON (syntax error"},
      // A number past a double's range is an error of the file, not a crash.
      {"{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e400, 0, 0]}]}",
       "scene.json: line 2, column 30: not valid JSON (number overflow parsing '1e400')"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(ContentLoader::BuildSceneFromText("scene.json", c.text, err));
    EXPECT_NE(err.find(c.expected), std::string::npos) << "got: " << err;
    // Several cases fail only after valid parts of the file, so whatever was built up to then has
    // to be removed again.
    EXPECT_TRUE(Engine::Roots().empty()) << "nothing half-built is left: " << c.text;
  }
  // No component may wake before the whole file is accepted.
  EXPECT_TRUE(events.empty());
}

// Names a message takes from the file (keys, types, references, the place
// built from keys) come back escaped: a control character, a quote or a
// backslash in a key never reaches a log line or the screen as it is.
TEST_F(EngineTest, NamesFromTheFileAreQuotedEscaped) {
  // The bad characters are written as JSON escapes, so they become real control characters only
  // when the text is parsed. The layer 4294967296 is 2^32, which would wrap to 0 in a 32-bit int.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "co\u0001lour": 1}]}]})",
       R"(/objects/0/components/0/co\x01lour: unknown field "co\x01lour" of Recorder)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Re\"cord\\er"}]}]})",
       R"(/objects/0/components/0/type: unknown component "Re\"cord\\er")"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "col\nour": 2}]}]})",
       R"(/objects/0/children/0/col\x0Aour: unknown key "col\x0Aour")"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": {"ref": "Z\u007f"}}]}]})",
       R"(/objects/0/components/0/other: no object "Z\x7F" in this file)"},
      {R"({"objects": [{"instance": "Miss\ting"}]})", R"(/objects/0/instance: no template "Miss\x09ing")"},
      {R"({"objects": [], "ex\u001btra": 1})", R"(/ex\x1Btra: unknown key "ex\x1Btra")"},
      {R"({"objects": [{"name": "A", "layer": "Defa\u007flt"}]})", R"(/objects/0/layer: unknown layer "Defa\x7Flt")"},
      {R"({"objects": [{"name": "A", "layer": ["\u007f"]}]})", R"(/objects/0/layer: unknown layer ["\x7F"])"},
      // A layer number past the int range is no layer, not whatever it wraps to.
      {R"({"objects": [{"name": "A", "layer": 4294967296}]})", R"(/objects/0/layer: unknown layer 4294967296)"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(ContentLoader::BuildSceneFromText("scene.json", c.text, err));
    EXPECT_NE(err.find(std::string("scene.json: ") + c.expected), std::string::npos) << "got: " << err;
    // Read as unsigned char, because a plain char may be signed and would then make bytes from
    // 0x80 up negative, failing the lower bound.
    for (unsigned char b : err) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "a raw control byte in: " << err;
  }
}

TEST_F(EngineTest, MessagesReachEveryComponentWithTheMethod) {
  GameObject* g = nullptr;
  Recorder* r = Make("m", &g);
  g->AddComponent<Quiet>();
  // Quiet sits on the same object without an Add method and is passed over without an error.
  g->SendMessage("Add", 5);
  EXPECT_EQ(r->counter, 5);
  EXPECT_TRUE(r->CallMethod("Add", 2));
  // The result tells the caller whether a method of that name was found; an unknown name is not
  // fatal.
  EXPECT_FALSE(r->CallMethod("Nothing"));
  EXPECT_EQ(r->counter, 7);
}

TEST_F(EngineTest, OnlyComponentsWithUpdatesAreWalked) {
  GameObject* g = GameObject::Create("q");
  g->AddComponent<Quiet>();
  // A component that overrides no per-frame callback costs nothing per frame: it is not in the
  // list at all.
  EXPECT_EQ(Engine::UpdateListSize(), 0u);
  g->AddComponent<Recorder>();
  EXPECT_EQ(Engine::UpdateListSize(), 1u);
}

TEST(RandomTest, SeededRangesAreDeterministicAndBounded) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 3));
  // The same seed again must replay the same 100 draws.
  Random::InitState(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 3), a[size_t(i)]);
  bool saw[3] = {};
  for (int v : a) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the maximum is excluded";
    saw[v] = true;
  }
  EXPECT_TRUE(saw[0] && saw[1] && saw[2]);
  // An empty range gives its lower bound, the one case where the maximum comes back.
  EXPECT_EQ(Random::Range(5, 5), 5);
  // Started at the wrong ends, so the very first draw pulls both into place.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float f = Random::Range(0.0f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_GE(lo, 0.0f);
  // Unlike the int version, the float range may reach its maximum. With 200000 draws the largest
  // should come very close to it, which the next check asks for.
  EXPECT_LE(hi, 1.0f);
  EXPECT_GT(hi, 0.9999f);
}

TEST(MathTest, RoundingGoesHalfToEven) {
  // A half goes to the even neighbour, so 1.5 and 2.5 both give 2, and -0.5 gives 0. The values
  // just beside 2.5 show that only exact halves are treated this way.
  struct {
    float in;
    int out;
  } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
               {2.4999f, 2}, {2.5001f, 3}, {-1500.0f, -1500}, {7.0f, 7}};
  for (auto c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(MathTest, EulerIsTheProductOfItsThreeTurnsToTheLastBit) {
  // The turns about each axis, as a general axis-angle turn makes them.
  for (Vector3 e : {Vector3{0, 0, 0}, Vector3{-0.0f, 0, 0}, Vector3{0, -0.0f, 17}, Vector3{10, 20, 30},
                    Vector3{0, 270, 0}, Vector3{-45, 0, 0}, Vector3{0, 0, -1e-30f}, Vector3{350, -5, 120}}) {
    // The order is part of the rule: applied to a vector, the product turns about z first, then x,
    // then y. Another order gives a different rotation as soon as two angles are not zero.
    Quaternion want = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                      Quaternion::AngleAxis(e.z, Vector3::forward());
    Quaternion got = Quaternion::Euler(e);
    // Bits are compared, not values, so even the sign of a zero component has to match the general
    // product.
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(MathTest, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{350, 5, 120}, Vector3{25, 0, 0}}) {
    Vector3 back = Quaternion::Euler(e).EulerAngles();
    // The angles themselves are not compared, because different triples can describe one rotation.
    // The two rotations are compared instead.
    Quaternion a = Quaternion::Euler(e), b = Quaternion::Euler(back);
    // The sign is dropped because q and -q are the same rotation; a dot product of 1 or -1 means
    // the two agree.
    float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(dot, 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // A quarter turn about y takes forward, +z, to +x, which fixes the direction of turning.
  Vector3 v = Quaternion::Euler(0, 90, 0) * Vector3::forward();
  EXPECT_NEAR(v.x, 1, 1e-5);
}

}  // namespace
