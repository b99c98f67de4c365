// Component lookup by registered type and the lists kept of live
// components: each must give what a fresh runtime check or a fresh walk of
// the tree gives, whatever happened in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LiveComponents.h"
#include "engine/core/Log.h"

using namespace velmora;

namespace {

// Holds component lookup and LiveComponents against two plain references: dynamic_cast for a
// single component and Walk() for the whole tree. The small types cover a registered chain, a
// class with a second base, an unrelated class and one left unregistered. The fixture registers
// types and starts the engine before each test and shuts it down after, so each test builds its
// own objects. The later tests change the tree step by step and ask again after the changes. The
// list tests also compare rebuilds(), which tells a needed refresh from a wasted one.
class Shape : public Component {};
class Box : public Shape {};
// A second base, so the component's address as Pointable differs from its
// address as a Component.
struct Pointable {
  virtual ~Pointable() = default;
  // A non-zero value to read back: a pointer with the wrong offset inside Button2 would be
  // unlikely to find 7 here.
  int pad = 7;
};
class Button2 : public Component, public Pointable {};
// Has no Shape among its bases, so every lookup for Shape must pass over it.
class Marker : public Component {};
// Never registered: looked up by the runtime check alone.
class LocalBox : public Box {};

class LookupTest : public ::testing::Test {
 protected:
  // Runs before each test, so in one process the same types are registered again under the same
  // names, and Register must accept that. Box names Shape as its parent, while Button2 is
  // registered without any mention of Pointable.
  void SetUp() override {
    SetLogQuiet(true);
    TypeRegistry::Register<Shape>("LookupShape");
    TypeRegistry::Register<Box, Shape>("LookupBox");
    TypeRegistry::Register<Button2>("LookupButton");
    TypeRegistry::Register<Marker>("LookupMarker");
    Engine::Init();
  }
  void TearDown() override { Engine::Shutdown(); }
};

// The reference answer for the lists: walks every root afresh and keeps nothing between calls. All
// roots share one vector, so this relies on GetComponentsInChildren adding to it. The true
// argument takes in inactive objects as well.
template <class T>
std::vector<T*> Walk() {
  std::vector<T*> out;
  for (GameObject* root : Engine::Roots()) root->GetComponentsInChildren<T>(out, true);
  return out;
}

TEST_F(LookupTest, LookupsMatchTheRuntimeCheckEveryTime) {
  GameObject* g = GameObject::Create("g");
  // The order of adding matters below: parts[1] is the first Shape on the object, and parts[3] is
  // the second, through Box.
  Component* parts[] = {g->AddComponent<Marker>(), g->AddComponent<Box>(), g->AddComponent<Button2>(),
                        g->AddComponent<LocalBox>()};
  for (int round = 0; round < 3; ++round) {  // the first fills the cache, the others read it
    for (Component* c : parts) {
      EXPECT_EQ(ComponentCast<Shape>(c), dynamic_cast<Shape*>(c));
      EXPECT_EQ(ComponentCast<Box>(c), dynamic_cast<Box*>(c));
      EXPECT_EQ(ComponentCast<Pointable>(c), dynamic_cast<Pointable*>(c));
      EXPECT_EQ(ComponentCast<Marker>(c), dynamic_cast<Marker*>(c));
      EXPECT_EQ(ComponentCast<LocalBox>(c), dynamic_cast<LocalBox*>(c));
    }
    EXPECT_EQ(g->GetComponent<Shape>(), parts[1]);
    Pointable* p = g->GetComponent<Pointable>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pad, 7);
    // Compared as void* so that the raw addresses count. The cast goes down to Button2 first,
    // because only from there does the compiler know the offset of the Pointable part.
    EXPECT_EQ(static_cast<void*>(p), static_cast<void*>(static_cast<Pointable*>(static_cast<Button2*>(parts[2]))));
    std::vector<Shape*> shapes;
    g->GetComponents<Shape>(shapes);
    // Both shapes must come back in the order they were added, the unregistered LocalBox included.
    EXPECT_EQ(shapes, (std::vector<Shape*>{static_cast<Shape*>(parts[1]), dynamic_cast<Shape*>(parts[3])}));
    EXPECT_EQ(g->GetComponent<Transform>(), g->transform());
  }
}

TEST_F(LookupTest, RememberedAnswersFollowComponentsComingAndGoing) {
  GameObject* g = GameObject::Create("g");
  g->AddComponent<Marker>();
  // Asked first while there is none, then after each change.
  EXPECT_EQ(g->GetComponent<Shape>(), nullptr);
  // Asking while there is none matters: a remembered "none" must not outlive the AddComponent
  // calls that follow.
  EXPECT_EQ(g->GetComponent<Pointable>(), nullptr);
  Box* box = g->AddComponent<Box>();
  EXPECT_EQ(g->GetComponent<Shape>(), box);
  EXPECT_EQ(g->GetComponent<Box>(), box);
  EXPECT_EQ(g->GetComponent<Pointable>(), nullptr);
  Button2* button = g->AddComponent<Button2>();
  EXPECT_EQ(g->GetComponent<Pointable>(), static_cast<Pointable*>(button));
  // The tick lets the destruction take effect before the lookups are asked again. Answers that
  // were just found must then turn back into null.
  Destroy(box);
  Engine::Tick(0.02f);
  EXPECT_EQ(g->GetComponent<Shape>(), nullptr);
  EXPECT_EQ(g->GetComponent<Box>(), nullptr);
  std::vector<Shape*> shapes;
  g->GetComponents<Shape>(shapes);
  EXPECT_TRUE(shapes.empty());
  LocalBox* local = g->AddComponent<LocalBox>();  // known only to the runtime check
  g->GetComponents<Shape>(shapes);
  EXPECT_EQ(shapes, (std::vector<Shape*>{local}));
  // A copy answers for its own components.
  GameObject* copy = Instantiate(g);
  EXPECT_NE(copy->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Box>(), nullptr);
  // Removing the copy's Marker must leave the original's answer alone, which the last check
  // confirms.
  Destroy(copy->GetComponent<Marker>());
  Engine::Tick(0.02f);
  EXPECT_EQ(copy->GetComponent<Marker>(), nullptr);
  EXPECT_NE(g->GetComponent<Marker>(), nullptr);
}

TEST_F(LookupTest, KeptListsFollowEveryChangeOfShapeAndOnlyThose) {
  LiveComponents<Shape> shapes;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* a1 = GameObject::Create("a1");
  a1->transform()->SetParent(a->transform(), false);
  GameObject* effect = GameObject::Create("effect");  // holds no shape
  effect->AddComponent<Marker>();
  // Shapes are added in the order b, a1, a, while the objects were made in the order a, b, a1. The
  // comparison is by position, so the list has to match the walk's order and not just its
  // contents.
  b->AddComponent<Box>();
  a1->AddComponent<Shape>();
  a->AddComponent<Box>();
  EXPECT_EQ(shapes.Get(), Walk<Shape>());

  // Moving and switching things leaves the list as it is.
  uint64_t built = shapes.rebuilds();
  a->SetActive(false);
  a->transform()->SetPosition({1, 2, 3});
  // An object without a shape passes under two that have one, then changes its place among
  // siblings. None of this alters which shapes a walk meets or in what order.
  effect->transform()->SetParent(a1->transform(), false);
  effect->transform()->SetParent(b->transform(), false);
  effect->transform()->SetAsFirstSibling();
  GameObject* extra = GameObject::Create("extra");
  extra->transform()->SetParent(a->transform(), false);
  EXPECT_EQ(shapes.Get(), Walk<Shape>());
  EXPECT_EQ(shapes.rebuilds(), built);

  // Each change of a shape's place shows at once.
  auto expectFresh = [&](const char* what) { EXPECT_EQ(shapes.Get(), Walk<Shape>()) << what; };
  // From here b takes effect along, as its child since the moves above.
  b->transform()->SetParent(a->transform(), false);
  expectFresh("re-parented");
  b->transform()->SetAsFirstSibling();
  expectFresh("re-ordered");
  b->transform()->SetParent(nullptr, false);
  expectFresh("made a root");
  GameObject* copy = Instantiate(a);
  expectFresh("copied");
  // LocalBox is unregistered, so the list has to notice a Shape that only the runtime check can
  // recognise.
  effect->AddComponent<LocalBox>();
  expectFresh("added");
  Destroy(a1->GetComponent<Shape>());
  Engine::Tick(0.02f);
  expectFresh("component destroyed");
  Destroy(copy);
  Engine::Tick(0.02f);
  expectFresh("object destroyed");
  // Shows that the counter does move, which gives the earlier check for equality its meaning.
  EXPECT_GT(shapes.rebuilds(), built);
}

TEST_F(LookupTest, ListsOfAnyOrderFollowOnlyComponentsComingAndGoing) {
  GameObject* early = GameObject::Create("early");
  early->AddComponent<Box>();  // made before the list: found all the same
  LiveComponents<Shape, ListOrder::Any> shapes;
  GameObject* a = GameObject::Create("a");
  Shape* s1 = a->AddComponent<Shape>();
  GameObject* t = GameObject::CreateTemplate("t");
  Box* inTemplate = t->AddComponent<Box>();
  // This list promises no order, so both sides are sorted by address before they are compared. The
  // vector is taken by value, which leaves the list's own contents untouched.
  auto sorted = [](std::vector<Shape*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<Shape*> expected{early->GetComponent<Shape>(), s1, inTemplate};
  EXPECT_EQ(sorted(shapes.Get()), sorted(expected));
  EXPECT_FALSE(inTemplate->isActiveAndEnabled());  // what callers check leaves templates out

  uint64_t built = shapes.rebuilds();
  a->transform()->SetParent(early->transform(), false);
  a->transform()->SetParent(nullptr, false);
  a->SetActive(false);
  // Asks once more so that a rebuild put off until the next Get() would show in the counter.
  shapes.Get();
  EXPECT_EQ(shapes.rebuilds(), built);

  GameObject* copy = Instantiate(a);
  Destroy(s1);
  Engine::Tick(0.02f);
  // s1 is gone but the copy made before its destruction keeps a Shape of its own, so the count
  // stays at three.
  expected = {early->GetComponent<Shape>(), inTemplate, copy->GetComponent<Shape>()};
  EXPECT_EQ(sorted(shapes.Get()), sorted(expected));
  Destroy(early);
  Engine::Tick(0.02f);
  expected = {inTemplate, copy->GetComponent<Shape>()};
  EXPECT_EQ(sorted(shapes.Get()), sorted(expected));
}

TEST_F(LookupTest, ListsOfEnabledOnesHoldExactlyWhatIsSwitchedOn) {
  GameObject* early = GameObject::Create("early");
  early->AddComponent<Box>();  // on before the list: found all the same
  LiveComponents<Shape, ListOrder::Enabled> shapes;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform(), false);
  Shape* inChild = child->AddComponent<Shape>();
  Box* inParent = parent->AddComponent<Box>();
  GameObject* t = GameObject::CreateTemplate("t");
  t->AddComponent<Box>();
  child->AddComponent<Marker>();
  // The list must be what a walk of everything that is on finds, as a set.
  auto check = [&](const char* what) {
    // Builds the expected set from the walk, filtered by isActiveAndEnabled(), then sorts both
    // sides since the order is left open.
    std::vector<Shape*> on;
    for (Shape* s : Walk<Shape>())
      if (s->isActiveAndEnabled()) on.push_back(s);
    std::vector<Shape*> got = shapes.Get();
    std::sort(on.begin(), on.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, on) << what;
  };
  check("made");
  parent->SetActive(false);
  check("parent off");
  // The child is switched off while its parent is already off. Turning the parent on must bring
  // back the parent's Box but not the child's Shape.
  child->SetActive(false);
  parent->SetActive(true);
  check("parent on, child off");
  child->SetActive(true);
  inParent->SetEnabled(false);
  check("component off");
  GameObject* copy = Instantiate(parent);
  check("copied");
  uint64_t built = shapes.rebuilds();
  copy->transform()->SetPosition({1, 2, 3});
  // early is active too, so the new parent switches nothing on or off.
  copy->transform()->SetParent(early->transform(), true);
  shapes.Get();
  EXPECT_EQ(shapes.rebuilds(), built) << "moving things about is no change";
  Destroy(inChild);
  Engine::Tick(0.02f);
  check("component destroyed");
  // No tick follows here: the list must be right straight after an immediate destruction.
  DestroyImmediate(copy);
  check("copy destroyed");
  inParent->SetEnabled(true);
  check("component on again");
  // The two left are early's Box and the parent's Box: the child's Shape and the copy are
  // destroyed, and the template's Box never counts as on.
  EXPECT_EQ(shapes.Get().size(), 2u);
}

}  // namespace
