/*
 * Builds a draw queue from a small scene and checks which objects are in it, in what order and in
 * which batches. Objects placed by the fixture go through a camera view into RenderQueue, whose
 * batches are ranges of one shared instance list. Further tests cover fog, the bent world, the
 * order of cameras and the same components set up from JSON. Engine, assets and RenderSettings are
 * global state, so the fixture sets them up before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CurvedWorldController.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderSettings.h"

using namespace velmora;

namespace {

class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    // Scene content names components by these strings, so the JSON test below needs them
    // registered first.
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    TypeRegistry::Register<CurvedWorldController>("CurvedWorldController");
    TypeRegistry::Register<SceneRenderSettings>("SceneRenderSettings");
    Engine::Init();
    ContentLoader::Clear();
    RenderSettings::ResetForTests();
    auto m = std::make_unique<Mesh>("Box");
    MeshGenerator::AppendBox(*m, {}, {1, 1, 1});
    m->MarkChanged();
    box_ = Assets::Add<Mesh>("Box", std::move(m));
    red_ = Mat("Red", false);
    blue_ = Mat("Blue", false);
    glass_ = Mat("Glass", true);
    smoke_ = Mat("Smoke", true);
    GameObject* g = GameObject::Create("Camera");
    camera_ = g->AddComponent<Camera>();  // at the origin looking along +z
  }
  void TearDown() override {
    // The scene goes before the assets, because its renderers refer to the mesh and materials
    // stored there.
    Engine::Shutdown();
    ContentLoader::Clear();
    Assets::Clear();
    RenderSettings::ResetForTests();
  }
  // The asset store takes ownership; the pointer returned is valid until Assets::Clear in
  // TearDown.
  static Material* Mat(const std::string& name, bool transparent) {
    auto m = std::make_unique<Material>(name);
    m->transparent = transparent;
    return Assets::Add<Material>(name, std::move(m));
  }
  MeshRenderer* Put(Material* mat, Vector3 pos, int layer = 0) {
    GameObject* g = GameObject::Create("Thing");
    g->SetLayer(layer);
    g->transform()->SetPosition(pos);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = box_;
    r->material = mat;
    return r;
  }
  // Each call refills the same queue, so a reference kept from an earlier call shows the new
  // contents and its old batches are gone.
  RenderQueue& Build() {
    queue_.Build(CameraView::From(*camera_, 1.0f), MeshRenderer::allRenderers());
    return queue_;
  }
  // In a column-major 4x4 matrix elements 12 to 14 hold the translation, so this is the object's
  // z. With the camera at the origin looking along +z it is also its depth.
  static float Z(const Matrix4x4& m) { return m.m[14]; }

  Mesh* box_ = nullptr;
  Material *red_ = nullptr, *blue_ = nullptr, *glass_ = nullptr, *smoke_ = nullptr;
  Camera* camera_ = nullptr;
  RenderQueue queue_;
};

TEST_F(RenderQueueTest, ThousandsOfObjectsOfTwoMaterialsMakeTwoBatchesNearestFirst) {
  // Objects are placed from far to near, z going from 500 down to 500 - 2999 * 0.16 = 20.16, so
  // the order wanted is the reverse of the order of creation.
  for (int i = 0; i < 3000; ++i) Put(i % 2 ? red_ : blue_, {float(i % 3 - 1) * 5, 0, 500.0f - float(i) * 0.16f});
  RenderQueue& q = Build();
  ASSERT_EQ(q.batches.size(), 2u);
  EXPECT_EQ(q.batches[0].instanceCount + q.batches[1].instanceCount, q.instances.size());
  EXPECT_EQ(q.culled + int(q.instances.size()), 3000);
  for (const DrawBatch& b : q.batches) {
    EXPECT_FALSE(b.transparent);
    // Starts at the second instance, since each one is compared with the one before it. Order is
    // required only inside a batch, not across the two.
    for (uint32_t i = b.firstInstance + 1; i < b.firstInstance + b.instanceCount; ++i)
      EXPECT_LE(Z(q.instances[i - 1]), Z(q.instances[i]));
  }
  // The group with the nearest object goes first: the last placed (blue/red by parity).
  const Material* nearest = 2999 % 2 ? red_ : blue_;
  // Nearest means depth along the view, not straight distance. Object 2999 (red) is at x 5, z
  // 20.16 and object 2998 (blue) at x 0, z 20.32: red has the smaller depth, though blue is closer
  // in a straight line.
  EXPECT_EQ(q.batches[0].material, nearest);
}

TEST_F(RenderQueueTest, TransparentObjectsGoFarthestFirstAndMergeOnlyNeighbours) {
  Put(red_, {0, 0, 5});
  Put(glass_, {0, 0, 10});
  Put(smoke_, {0, 0, 20});
  Put(glass_, {0, 0, 30});
  Put(glass_, {0, 0, 40});
  RenderQueue& q = Build();
  ASSERT_EQ(q.batches.size(), 4u);
  EXPECT_FALSE(q.batches[0].transparent);
  // 40 and 30 (glass, merged), 20 (smoke), 10 (glass).
  EXPECT_EQ(q.batches[1].material, glass_);
  // The glass at 10 uses the same material but must stay apart: drawing it with the other two
  // would put it behind the smoke at 20 and blend in the wrong order.
  EXPECT_EQ(q.batches[1].instanceCount, 2u);
  EXPECT_EQ(q.batches[2].material, smoke_);
  EXPECT_EQ(q.batches[3].material, glass_);
  EXPECT_FLOAT_EQ(Z(q.instances[q.batches[1].firstInstance]), 40);
  EXPECT_FLOAT_EQ(Z(q.instances[q.batches[3].firstInstance]), 10);
  // A see-through colour counts as transparent too.
  red_->color.a = 0.5f;
  // The red box was the only opaque one, so now even the first batch is transparent.
  EXPECT_TRUE(Build().batches.front().transparent);
}

TEST_F(RenderQueueTest, OpaqueObjectsWhollyPastTheFogsEndGoIntoFoggedGroups) {
  RenderSettings::fog = true;
  RenderSettings::fogStartDistance = 20;
  RenderSettings::fogEndDistance = 50;
  // The unit box reaches 0.87 from its centre towards the camera.
  struct Case {
    Material* mat;
    float z;
    // The reach is half the diagonal of the unit box, sqrt(3) / 2. At 50.5 the front may be at
    // 49.63, short of the fog's end at 50; at 51 it is at 50.13, wholly past it.
    bool fogged;
  } cases[] = {
      {red_, 10, false},   // near
      {red_, 50.5f, false},  // its front is still short of the fog's end
      {red_, 51, true},    {red_, 90, true},  {blue_, 60, true},
      {glass_, 80, false},  // blended: what is behind must still show through
  };
  for (const Case& c : cases) Put(c.mat, {0, 0, c.z});
  RenderQueue& q = Build();
  ASSERT_EQ(q.instances.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    const DrawBatch* found = nullptr;
    for (const DrawBatch& b : q.batches)
      for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i)
        if (Z(q.instances[i]) == c.z) found = &b;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fogged, c.fogged);
    // The material is checked only outside the fog, because a fogged group mixes red and blue
    // objects and can carry just one of them.
    if (!c.fogged) {
      EXPECT_EQ(found->material, c.mat);
    }
  }
  // Near red, then everything past the fog in one group whatever its
  // material, nearest first, then the glass.
  ASSERT_EQ(q.batches.size(), 3u);
  EXPECT_FALSE(q.batches[0].fogged);
  EXPECT_EQ(q.batches[0].instanceCount, 2u);
  EXPECT_TRUE(q.batches[1].fogged);
  ASSERT_EQ(q.batches[1].instanceCount, 3u);
  const float fogged[] = {51, 60, 90};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Z(q.instances[q.batches[1].firstInstance + k]), fogged[k]);

  RenderSettings::fog = false;
  for (const DrawBatch& b : Build().batches) EXPECT_FALSE(b.fogged);
}

TEST_F(RenderQueueTest, CameraSeesOnlyItsLayersAndWhatIsInsideItsView) {
  struct Case {
    Vector3 pos;
    int layer;
    // At depth 10 a 60 degree view reaches 10 * tan(30) = 5.77 to each side. A box centred at 6.2
    // still has its edge at 5.7 and is seen; one at 12 is far outside.
    bool seen;
  } cases[] = {
      {{0, 0, 10}, 0, true},   {{0, 0, 10}, 8, true},    {{0, 0, 10}, 5, false},       // layer 5 masked out
      {{0, 0, -10}, 0, false}, {{0, 0, 0.1f}, 0, true},  {{0, 0, 1001.2f}, 0, false},  // behind, near, past far
      {{12, 0, 10}, 0, false}, {{6.2f, 0, 10}, 0, true}, {{0, -6.5f, 10}, 0, true},    // sides (60 degrees)
  };
  for (const Case& c : cases) {
    // Restarting the engine removes the previous case's object, so the count can only be 0 or 1.
    // It takes the fixture's camera with it, hence the new one below; the materials and mesh are
    // kept.
    Engine::Shutdown();
    Engine::Init();
    GameObject* g = GameObject::Create("Camera");
    camera_ = g->AddComponent<Camera>();
    camera_->cullingMask = ~(1 << 5);
    Put(red_, c.pos, c.layer);
    EXPECT_EQ(Build().instances.size(), c.seen ? 1u : 0u)
        << c.pos.x << "," << c.pos.y << "," << c.pos.z << " layer " << c.layer;
  }
  EXPECT_TRUE(camera_->SeesLayer(0));
  EXPECT_FALSE(camera_->SeesLayer(5));
  // The mask has bits 0 to 31, so layer 32 must be refused rather than wrap round to layer 0.
  EXPECT_FALSE(camera_->SeesLayer(32));
}

TEST_F(RenderQueueTest, BentWorldBringsFarSideObjectsIntoViewAndStraightensWhenSwitchedOff) {
  // Far to the left: outside the straight view, moved into it by bending right.
  Put(red_, {-60, 0, 100});
  EXPECT_EQ(Build().instances.size(), 0u);
  GameObject* g = GameObject::Create("Curved");
  auto* c = g->AddComponent<CurvedWorldController>();
  EXPECT_TRUE(RenderSettings::curvedWorld);
  c->horizontalBend = 6;
  c->horizontalBias = 10;
  // The bend was set after the component was added, so a tick is needed to carry it into
  // RenderSettings.
  Engine::Tick(0.02f);  // the amounts reach the shaders before drawing
  EXPECT_FLOAT_EQ(RenderSettings::bend.horizontalBend, 6);
  Vector2 o = RenderSettings::bend.OffsetAt(100);
  // The bend starts after the bias: 100 - 10 = 90, and 6 * 90 * 90 * 0.001 = 48.6. That moves the
  // box from x -60, outside the limit of about 57.7 at this depth, to -11.4.
  EXPECT_FLOAT_EQ(o.x, 6 * 90 * 90 * 0.001f);
  EXPECT_EQ(Build().instances.size(), 1u);
  g->SetActive(false);
  EXPECT_FALSE(RenderSettings::curvedWorld);
  EXPECT_EQ(Build().instances.size(), 0u);
}

TEST_F(RenderQueueTest, DisabledDestroyedOrIncompleteRenderersAreNotDrawn) {
  MeshRenderer* a = Put(red_, {0, 0, 10});
  MeshRenderer* b = Put(red_, {0, 0, 11});
  MeshRenderer* c = Put(red_, {0, 0, 12});
  MeshRenderer* d = Put(red_, {0, 0, 13});
  Put(red_, {0, 0, 14});
  a->SetEnabled(false);
  b->gameObject()->SetActive(false);
  c->material = nullptr;
  Destroy(d->gameObject());
  Engine::Tick(0.02f);
  // Four of the five drop out, each for a different reason, and only the untouched one at 14 is
  // left.
  EXPECT_EQ(Build().instances.size(), 1u);
  a->SetEnabled(true);
  EXPECT_EQ(Build().instances.size(), 2u);
}

TEST_F(RenderQueueTest, RenderTargetCamerasDrawFirstThenByDepth) {
  auto* rt = Assets::Add<RenderTexture>("Live", std::make_unique<RenderTexture>(60, 80));
  Camera* ui = GameObject::Create("Ui")->AddComponent<Camera>();
  ui->depth = 5;
  Camera* race = GameObject::Create("Race")->AddComponent<Camera>();
  race->depth = 10;
  race->targetTexture = rt;
  Camera* back = GameObject::Create("Back")->AddComponent<Camera>();
  back->depth = -1;
  std::vector<Camera*> order;
  Camera::DrawOrder(order);
  // The race camera has the highest depth but draws into a texture, so it comes first and the
  // picture is ready for cameras that show it. The rest follow by rising depth, the fixture's
  // camera falling between -1 and 5.
  EXPECT_EQ(order, (std::vector<Camera*>{race, back, camera_, ui}));
}

TEST_F(RenderQueueTest, ContentSetsCamerasRenderersAndTheScenesLook) {
  // The scene refers to this texture by name, so it is added before the scene is built.
  Assets::Add<RenderTexture>("LiveView", std::make_unique<RenderTexture>(60, 80));
  std::string error;
  std::vector<GameObject*> roots;
  ASSERT_TRUE(ContentLoader::BuildSceneFromText("scene.json", R"({"objects": [
      {"name": "RaceCamera", "components": [{"type": "Camera", "clearFlags": "SolidColor", "cullingMask": 256,
        "backgroundColor": "#000000", "targetTexture": {"asset": "LiveView"}, "fieldOfView": 50}]},
      {"name": "Look", "components": [{"type": "SceneRenderSettings", "fog": true, "fogStartDistance": 70,
        "fogEndDistance": 130, "fogColor": "#c0d0e0"}]},
      {"name": "Curved", "active": false, "components": [{"type": "CurvedWorldController", "verticalBend": 2}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": {"asset": "Box"}, "material": {"asset": "Red"}}]}]})",
                                                error, &roots))
      << error;
  Camera* cam = roots[0]->GetComponent<Camera>();
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  // The mask 256 is 1 << 8, so layer 8 is seen and layer 0 is not.
  EXPECT_TRUE(cam->SeesLayer(8));
  EXPECT_FALSE(cam->SeesLayer(0));
  EXPECT_EQ(cam->targetTexture->width, 60);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 70);
  EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 130);
  EXPECT_FALSE(RenderSettings::curvedWorld);  // the setting left its object off
  roots[2]->SetActive(true);
  EXPECT_TRUE(RenderSettings::curvedWorld);
  // No tick is needed here: the amount was set while the object was still off, and switching it on
  // applies it at once.
  EXPECT_FLOAT_EQ(RenderSettings::bend.verticalBend, 2);
  // The name leads to the very mesh the fixture added, not to a copy.
  EXPECT_EQ(roots[3]->GetComponent<MeshRenderer>()->mesh.Get(), box_);

  EXPECT_FALSE(ContentLoader::BuildSceneFromText("scene.json", R"({"objects": [
      {"name": "C", "components": [{"type": "Camera", "clearFlags": "Sky"}]}]})",
                                                 error));
  EXPECT_NE(error.find("/objects/0/components/0/clearFlags: unknown value \"Sky\""), std::string::npos) << error;
}

}  // namespace
