// Small scenes for the hero tests, built in code: a hero rigged as the
// content rigs it (body, collider child, ray point, clip player with a clip
// in every clip field), ground and barrier boxes, the follow camera and the
// HUD's timer-panel container.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/ItemAddHero.h"
#include "game/Scripts/MainGame/ItemInformation.h"

namespace velmora::hero_test {

// Length of one simulated frame in seconds. It is the default step of Tick, and StartRun uses it
// for a single frame.
inline constexpr float kFrame = 1.0f / 60;

// Member pointers let MakeHero fill the clip fields in one loop through `h->*f`. A field missing
// from this list gets no clip from the rig, so a clip field added to HeroController has to be
// added here as well.
inline const std::vector<ClipRef HeroController::*>& ClipFields() {
  using H = HeroController;
  static const std::vector<ClipRef H::*> fields = {
      &H::aniRunNormal, &H::aniRunMagnet, &H::aniRunSkis, &H::aniRunSkisMagnet, &H::aniRunRocket,
      &H::aniRunRocketMagnet, &H::aniRunJumper, &H::aniRunCable, &H::aniRunCableMagnet, &H::aniRunBonus,
      &H::aniLeftNormal, &H::aniRightNormal, &H::aniLeftMagnet, &H::aniRightMagnet, &H::aniLeftRocket,
      &H::aniRightRocket, &H::aniLeftRocketMagnet, &H::aniRightRocketMagnet, &H::aniLeftSkis, &H::aniRightSkis,
      &H::aniLeftSkisMagnet, &H::aniRightSkisMagnet, &H::aniLeftSkisWall, &H::aniRightSkisWall,
      &H::aniLeftSkisWallMagnet, &H::aniRightSkisWallMagnet, &H::aniFallNormal, &H::aniFallMagnet, &H::aniFallSkis,
      &H::aniFallSkisMagnet, &H::aniFallRocket, &H::aniFallJumper, &H::aniFallCable, &H::aniDieFront, &H::aniDieBack,
      &H::aniDieBackScene, &H::aniDieCatch, &H::aniMoveUp, &H::aniMoveDown, &H::aniDriver, &H::aniIdleMenu,
      &H::aniActionMenu, &H::aniOhNoMenu, &H::aniSideLeft, &H::aniSideRight, &H::aniCallSkis};
  return fields;
}

// The same idea for the fields that hold several clips. They need their own list because a member
// pointer carries the field's type, and ClipList is not ClipRef.
inline const std::vector<ClipList HeroController::*>& ClipListFields() {
  using H = HeroController;
  static const std::vector<ClipList H::*> fields = {
      &H::aniJumpPower, &H::aniJumpMagnetPower, &H::aniJumpSkisPower, &H::aniJumpSkisMagnetPower,
      &H::aniJumpNormal, &H::aniJumpMagnet, &H::aniJumpSkis, &H::aniJumpSkisMagnet, &H::aniDownNormal,
      &H::aniDownMagnet, &H::aniDownSkis, &H::aniDownSkisMagnet, &H::aniLeftCable, &H::aniRightCable,
      &H::aniLeftCableMagnet, &H::aniRightCableMagnet};
  return fields;
}

// Returns the registered clip of that name if its length is exactly the one asked for, and
// registers a new one otherwise. Building a second hero therefore reuses the clips of the first.
// Ownership goes to Assets; the caller gets a plain pointer and must not delete it.
inline AnimationClip* MakeClip(const std::string& name, float length) {
  if (AnimationClip* c = Assets::Find<AnimationClip>(name); c && c->length() == length) return c;
  return Assets::Add<AnimationClip>(name, std::make_unique<AnimationClip>(name, length));
}

// Plain pointers into the scene that MakeHero built; the rig owns none of them, so copying it is
// cheap and frees nothing. A default-made rig holds only nulls, and pos() needs `root` to be set.
struct HeroRig {
  GameObject* root = nullptr;
  HeroController* hero = nullptr;
  Rigidbody* body = nullptr;
  GameObject* collider = nullptr;
  GameObject* bone = nullptr;  // where every worn model of body "T01" goes
  Animation* anim = nullptr;

  Vector3 pos() const { return root->transform()->position(); }
};

// Starts the engine for each test and shuts it down afterwards. The helpers are static because
// they work on the engine's and Modules' global state, so they need SetUp to have run. A derived
// fixture that overrides SetUp has to call this one first.
class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    // Tracing is opt-in: without the environment variable no trace is opened.
    if (const char* trace = std::getenv("HERO_TEST_TRACE")) Trace::Open(trace);
    RegisterGameTypes();
    Engine::Init();
    Physics::Init();
    // The empty strings hold places, so that VAV-Terrain, VAV-Barrier and VAV-Hero sit at
    // positions 8, 9 and 10 of the list. The helpers below look layers up by these names, so
    // renaming one here means renaming it there too.
    LayerMask::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "VAV-Terrain",
                         "VAV-Barrier", "VAV-Hero"});
    // Modules is static state that outlives a test, so it is reset before each one. Values a test
    // wants, such as the guide setting on the next line, have to be set after the reset.
    Modules::ResetToDefaults();
    Modules::gameGuide = "NO";
    // A fixed seed makes random choices repeat from run to run, whichever tests ran before.
    Random::InitState(7);
  }
  void TearDown() override { Engine::Shutdown(); }

  // Runs the nearest whole number of frames. Adding 0.5 before the cut to int keeps a quotient
  // like 8.9999 from losing a frame: 0.15 s gives 9 frames, 0.1 s gives 6. Less than half a frame
  // runs nothing, and `frame` must not be zero; for a zero-length step call Engine::Tick directly,
  // as StartRun does.
  static void Tick(float seconds, float frame = kFrame) {
    int n = int(seconds / frame + 0.5f);
    for (int i = 0; i < n; ++i) Engine::Tick(frame);
  }

  static int Layer(const char* name) { return LayerMask::NameToLayer(name); }

  // A free box: `center` and `size` in world units.
  static GameObject* Box(const std::string& name, Vector3 center, Vector3 size, const char* layer = "Default") {
    GameObject* g = GameObject::Create(name);
    g->SetLayer(Layer(layer));
    g->transform()->SetPosition(center);
    // The size is carried by the scale alone, as the collider keeps its default extents. Anything
    // parented to the box with local values is scaled along with it.
    g->transform()->SetLocalScale(size);
    g->AddComponent<BoxCollider>();
    return g;
  }
  // Ground whose top is at `top`, long along z.
  static GameObject* Ground(float top = 0, float x = 0, float width = 16, float length = 400) {
    // The slab is 1 thick, so its centre lies half a unit under the top: with `top` 0 it fills y
    // from -1 to 0. It is centred on z = 0, so the default length reaches from -200 to 200.
    return Box("Ground", {x, top - 0.5f, 0}, {width, 1, length}, "VAV-Terrain");
  }
  static BarrierInformation* Barrier(const std::string& name, Vector3 center, Vector3 size,
                                     TypeBarrier kind = TypeBarrier::normal) {
    GameObject* g = Box(name, center, size, "VAV-Barrier");
    auto* info = g->AddComponent<BarrierInformation>();
    info->typeBarrier = kind;
    return info;
  }
  static ItemInformation* Item(const std::string& name, TypeItems kind, Vector3 at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(at);
    auto* box = g->AddComponent<BoxCollider>();
    // A trigger reports contact without blocking, so the hero can run through the item.
    box->SetTrigger(true);
    auto* info = g->AddComponent<ItemInformation>();
    info->typeItem = kind;
    // The visible part is a child of its own, and the first one: MagnetTest hides a coin's model
    // through childObject(0), so keep it ahead of any other child.
    GameObject* model = GameObject::Create("Model");
    model->transform()->SetParent(g->transform(), false);
    return info;
  }

  // A worn-model template that goes on bone "Spine" of body "T01".
  static GameObject* WornTemplate(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    // "T01" and "Spine" have to match the codeBody and the bone name that MakeHero gives the hero.
    t->AddComponent<ItemAddHero>()->setupItem.push_back(
        SetupItemBody("T01", "Spine", {0, 0.1f, -0.2f}, {0, 90, 0}, {2, 2, 2}));
    return t;
  }

  // The hero at the feet position `at`, tuned like the content's heroes so
  // that moves take a fraction of a second.
  static HeroRig MakeHero(Vector3 at = {0, 0, 0}) {
    HeroRig r;
    r.root = GameObject::Create("Hero");
    r.root->SetLayer(Layer("VAV-Hero"));
    r.root->transform()->SetPosition(at);
    r.body = r.root->AddComponent<Rigidbody>();
    r.body->interpolation = RigidbodyInterpolation::Interpolate;
    r.anim = r.root->AddComponent<Animation>();
    // No clip starts by itself, so what plays is what the code under test asked for.
    r.anim->playAutomatically = false;
    r.collider = GameObject::Create("myCollider");
    r.collider->SetLayer(Layer("VAV-Hero"));
    r.collider->transform()->SetParent(r.root->transform(), false);
    // Half of the 1.6 height, so the box spans y from 0 to 1.6 above the root and the root's
    // position is the hero's feet.
    r.collider->transform()->SetLocalPosition({0, 0.8f, 0});
    r.collider->transform()->SetLocalScale({0.8f, 1.6f, 0.8f});
    r.collider->AddComponent<BoxCollider>();
    GameObject* ray = GameObject::Create("PointCheckRay");
    ray->transform()->SetParent(r.root->transform(), false);
    ray->transform()->SetLocalPosition({0, 0.4f, 0});
    r.bone = GameObject::Create("Spine");
    r.bone->transform()->SetParent(r.root->transform(), false);
    r.bone->transform()->SetLocalPosition({0, 1, 0});
    // Added after the body, the animation and the children, so that they already exist when the
    // controller is created. Its fields are filled below, before any frame runs.
    r.hero = r.root->AddComponent<HeroController>();
    HeroController* h = r.hero;
    h->codeBody = "T01";
    h->aniHero = r.anim;
    h->myCollider = r.collider;
    h->pointCheckRay = ray;
    h->speedMoveLeftRight = 16;
    h->speedMoveBack = 8;
    h->speedJumpNormal = 5.5f;
    h->jumpNormalHeight = 3;
    h->speedJumpPower = 6;
    h->speedJumpRocket = h->speedJumpJumper = h->speedJumpCable = 10;
    h->speedJumpBonus = 6;
    h->speedBalloonFly = 10;
    h->timeFallNormal = 0.1f;
    for (auto f : ClipFields()) {
      // The name is the field's byte offset inside HeroController, for example "Clip64" for a
      // field at offset 64. It is unique per field and the same for each hero, which lets MakeClip
      // reuse the clip. Offsets shift when fields are added or moved, so a test should compare
      // clips through the fields and not by a literal name.
      std::string name = "Clip" + std::to_string(reinterpret_cast<uintptr_t>(&(h->*f)) - reinterpret_cast<uintptr_t>(h));
      h->*f = MakeClip(name, 1);
    }
    // Numbers the clips by position in ClipListFields, so aniJumpPower gets "ClipList0". Each list
    // ends up with exactly one clip, which leaves a choice from the list only one possible result.
    int i = 0;
    for (auto f : ClipListFields()) {
      (h->*f).clear();
      (h->*f).emplace_back(MakeClip("ClipList" + std::to_string(i++), 1));
    }
    // Game code finds the hero through this global. A later MakeHero takes it over from the
    // earlier one.
    Modules::mainCharacter = r.root;
    return r;
  }

  // Without an argument the camera has no object to follow.
  static CameraController* MakeCamera(GameObject* follow = nullptr) {
    GameObject* g = GameObject::Create("MainCamera");
    auto* cam = g->AddComponent<CameraController>();
    cam->originPoint = {0, 5, -8};
    cam->originAngle = {15, 0, 0};
    cam->objectFollow = follow;
    return cam;
  }

  static GameObject* MakeHud() {
    GameObject* contain = GameObject::Create("ContainMesItems");
    Modules::containMesItems = contain;
    return contain;
  }

  // Play state, with the hero restarted on the centre lane.
  static void StartRun(HeroRig& r) {
    // Expects ground under the hero to be built already. The zero-length tick lets components
    // start without time passing, and the run state is switched on only after the hero has
    // settled. The last frame lets the restart take effect before the test looks at the hero.
    Engine::Tick(0);  // Start
    Tick(0.1f);       // settles on the ground before the run
    Modules::statusGame = StatusGame::play;
    r.hero->ReStart();
    Engine::Tick(kFrame);
  }
};

}  // namespace velmora::hero_test
