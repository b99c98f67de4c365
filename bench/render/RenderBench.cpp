// Frame cost of a busy run: a long three-lane track of over three thousand
// boxes and rails with buildings, barriers and coins, fog, the world bend,
// a turning sky, particles and a ground shadow, drawn in a real window with
// the track moving towards the camera as in a run.
//
//   bench_render [frames] [--shot DIR] [--size WxH]
//
// Prints JSON lines: median and 95th-percentile frame time, processor time
// per frame (all threads, and split into the calling thread and the
// others), draw calls and objects drawn, culled and past the fog per frame
// at 540 x 900 and 1080 x 1920, and the time from launch to the first
// frame. Needs a display; without DISPLAY it starts its own Xvfb.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/render/TestDisplay.h"
#include "../common/BenchReport.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShadowBlob.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"
#include "engine/window/Window.h"

using namespace velmora;
using namespace velmora::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Set while the program's static objects are initialised, before main runs, so the launch figure
// also covers finding or starting a display, registering types, opening the window and building
// the first scene.
const auto launch = Clock::now();

// Marks the mesh changed once its whole shape is in, then hands ownership to Assets. The pointer
// returned is borrowed and must not be used after Run clears Assets at its end. build is a plain
// function pointer, so the lambdas passed here cannot capture anything.
Mesh* MakeMesh(const std::string& name, void (*build)(Mesh&)) {
  auto m = std::make_unique<Mesh>(name);
  build(*m);
  m->MarkChanged();
  return Assets::Add<Mesh>(name, std::move(m));
}

// Ownership goes to Assets as in MakeMesh. Many parts share one material, so setting a property on
// it later would change them all.
Material* MakeMaterial(const std::string& name, Color c, bool transparent = false) {
  auto m = std::make_unique<Material>(name);
  m->color = c;
  m->transparent = transparent;
  return Assets::Add<Material>(name, std::move(m));
}

// Parts hang below their piece and are placed relative to it, so MoveTrack shifts one transform
// per piece and the parts follow. The mesh and material are shared between parts, not owned by
// them.
GameObject* Place(Transform* parent, Mesh* mesh, Material* mat, Vector3 pos, Vector3 scale = {1, 1, 1}) {
  GameObject* g = GameObject::Create("Part");
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->material = mat;
  g->transform()->SetParent(parent, false);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalScale(scale);
  return g;
}

// The pointers are borrowed from the engine's objects and are good until Run shuts the engine
// down. pieceLength has to agree with the literal 20s in BuildScene (rail length, ground depth,
// sleepers and fence posts per piece), or gaps or overlaps appear between pieces.
struct Track {
  std::vector<Transform*> pieces;
  float pieceLength = 20;
};

// A run's world: pieces of track, each with its ground, rails, sleepers,
// buildings, barriers and coins.
Track BuildScene() {
  // One box of unit size, stretched by the scale given to Place, serves as ground, sleepers,
  // walls, windows and fences.
  Mesh* box = MakeMesh("Box", [](Mesh& m) { MeshGenerator::AppendBox(m, {}, {1, 1, 1}); });
  Mesh* rail = MakeMesh("Rail", [](Mesh& m) { MeshGenerator::AppendRail(m, {}, {0.3f, 0.3f, 20}); });
  Mesh* coin = MakeMesh("Coin", [](Mesh& m) {
    PartPlacement p;
    // The quarter turn about x lays the cylinder's axis along z, so the coin's round face looks
    // along the track.
    p.rotation = Quaternion::Euler(90, 0, 0);
    p.color = {1, 0.85f, 0.1f, 1};
    MeshGenerator::AppendCylinder(m, p, 0.5f, 0.12f, 16);
  });
  Mesh* ramp = MakeMesh("Ramp", [](Mesh& m) { MeshGenerator::AppendRamp(m, {}, {3.5f, 3, 8}); });
  Mesh* barrier = MakeMesh("Barrier", [](Mesh& m) {
    PartPlacement post;
    post.color = {0.9f, 0.9f, 0.9f, 1};
    post.position = {-1.4f, 0.6f, 0};
    MeshGenerator::AppendBox(m, post, {0.2f, 1.2f, 0.2f});
    post.position = {1.4f, 0.6f, 0};
    MeshGenerator::AppendBox(m, post, {0.2f, 1.2f, 0.2f});
    PartPlacement board;
    board.color = {0.9f, 0.15f, 0.1f, 1};
    board.position = {0, 1.1f, 0};
    MeshGenerator::AppendBox(m, board, {3.2f, 0.5f, 0.15f});
  });
  Mesh* lamp = MakeMesh("Lamp", [](Mesh& m) {
    PartPlacement p;
    p.color = {0.3f, 0.3f, 0.32f, 1};
    // A post 6 high centred at y 3 stands on the ground, and the lamp's head is centred on its top
    // at y 6.
    p.position = {0, 3, 0};
    MeshGenerator::AppendCylinder(m, p, 0.1f, 6, 8);
    p.color = {1, 1, 0.8f, 1};
    p.position = {0, 6, 0};
    MeshGenerator::AppendSphere(m, p, 0.3f, 10, 6);
  });

  Material* white = MakeMaterial("Painted", Color::white());
  Material* ground = MakeMaterial("Gravel", {0.45f, 0.42f, 0.4f, 1});
  Material* steel = MakeMaterial("Steel", {0.6f, 0.62f, 0.66f, 1});
  Material* wood = MakeMaterial("Sleeper", {0.4f, 0.26f, 0.15f, 1});
  Material* walls[] = {MakeMaterial("WallA", {0.85f, 0.6f, 0.45f, 1}), MakeMaterial("WallB", {0.55f, 0.7f, 0.85f, 1}),
                       MakeMaterial("WallC", {0.8f, 0.8f, 0.7f, 1}), MakeMaterial("WallD", {0.6f, 0.8f, 0.55f, 1})};
  Material* window = MakeMaterial("Window", {0.2f, 0.3f, 0.45f, 1});
  Material* backdrop = MakeMaterial("FakeCity", {0.55f, 0.6f, 0.75f, 0.6f}, true);

  Track track;
  // Twenty pieces of length 20 lie end to end, so the track starts out covering z 0 to 400.
  for (int i = 0; i < 20; ++i) {
    GameObject* piece = GameObject::Create("Piece");
    Transform* t = piece->transform();
    t->SetPosition({0, 0, float(i) * track.pieceLength});
    track.pieces.push_back(t);
    // Centred at y -0.5 and 1 high, the ground has its top at y 0, the level the other parts are
    // placed from.
    Place(t, box, ground, {0, -0.5f, 10}, {18, 1, 20});
    for (int lane = -1; lane <= 1; ++lane) {
      // Lane centres are at x -5, 0 and 5, with a rail 0.8 to either side: lane 1 has rails at 4.2
      // and 5.8. Each lane also gets 20 sleepers, every one an object of its own, which is where
      // much of the object count comes from.
      Place(t, rail, steel, {lane * 5.0f - 0.8f, 0, 10});
      Place(t, rail, steel, {lane * 5.0f + 0.8f, 0, 10});
      for (int s = 0; s < 20; ++s) Place(t, box, wood, {lane * 5.0f, 0.05f, float(s) + 0.5f}, {2.4f, 0.1f, 0.3f});
    }
    for (int side = -1; side <= 1; side += 2)
      for (int b = 0; b < 4; ++b) {
        // Heights run from 6 to 22 in steps of 2, picked from the indices so that the scene is the
        // same on every run: piece 1, building 2 gives (7 + 6) % 9 = 4, so 14. Half the height as
        // the centre puts the foot at y 0.
        float h = 6 + float((i * 7 + b * 3) % 9) * 2;
        Vector3 pos{side * 14.0f, h * 0.5f, float(b) * 5 + 2.5f};
        Place(t, box, walls[(i + b) % 4], pos, {8, h, 4.5f});
        // Windows sit 3 apart, starting at y 3. A height of 14 gives int(14 / 3) = 4, so three
        // windows at 3, 6 and 9; the lowest building, 6 high, gets one. The wall's face is at x
        // 10, and a pane 0.1 thick centred at 9.95 just touches it from outside.
        for (int f = 1; f < int(h / 3); ++f)
          Place(t, box, window, {side * 9.95f, float(f) * 3, float(b) * 5 + 2.5f}, {0.1f, 1.2f, 2.5f});
        Place(t, lamp, white, {side * 8.5f, 0, float(b) * 5});
      }
    // Fences between the track and the pavements: a post every metre and a top bar.
    for (int side = -1; side <= 1; side += 2) {
      for (int k = 0; k < 20; ++k) Place(t, box, steel, {side * 7.8f, 0.5f, float(k) + 0.5f}, {0.1f, 1, 0.1f});
      Place(t, box, steel, {side * 7.8f, 1.0f, 10}, {0.12f, 0.12f, 20});
    }
    // The barrier's lane cycles with the piece, and the coins take the next lane round, so the two
    // never share one. Piece 2 has its barrier at x 5, its ramp at x -5 and its coins at x -5.
    int lane = i % 3 - 1;
    Place(t, barrier, white, {lane * 5.0f, 0, 6});
    if (i % 4 == 2) Place(t, ramp, walls[1], {float(-lane) * 5, 0, 12});
    for (int c = 0; c < 8; ++c) Place(t, coin, white, {float((i + 1) % 3 - 1) * 5, 1, 2.0f + float(c) * 2});
  }
  // The city backdrop far behind the track, see-through as it fades.
  GameObject* city = GameObject::Create("FakeCity");
  // The backdrop belongs to no piece, so it stays put while the track moves. From the camera at z
  // -6 it is 246 away, past the fog's end at 130 but inside the far plane at 300.
  city->transform()->SetPosition({0, 20, 240});
  auto* cr = city->AddComponent<MeshRenderer>();
  cr->mesh = box;
  cr->material = backdrop;
  city->transform()->SetLocalScale({200, 40, 1});

  // The hero, his shadow, and effects.
  Mesh* capsule = MakeMesh("Hero", [](Mesh& m) {
    PartPlacement p;
    p.color = {0.2f, 0.4f, 0.9f, 1};
    p.position = {0, 0.9f, 0};
    MeshGenerator::AppendCapsule(m, p, 0.45f, 1.8f, 16);
  });
  GameObject* hero = GameObject::Create("Hero");
  hero->transform()->SetPosition({0, 0, 3});
  auto* hr = hero->AddComponent<MeshRenderer>();
  hr->mesh = capsule;
  hr->material = white;
  GameObject* shadow = GameObject::Create("Shadow");
  shadow->transform()->SetPosition({0, 0.02f, 3});
  shadow->AddComponent<ShadowBlob>()->size = {1.6f, 1.6f};
  for (int k = 0; k < 3; ++k) {
    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->SetPosition({float(k - 1) * 5, 0.3f, 8.0f + float(k) * 6});
    fx->transform()->SetEulerAngles({-70, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->emissionRate = 150;
    ps->maxParticles = 400;
    ps->startLifetime = {0.8f, 1.6f};
    ps->startSpeed = {3, 6};
    ps->startSize = {0.15f, 0.35f};
    ps->startColor = {1, 0.8f, 0.3f, 1};
    ps->endColor = {1, 0.2f, 0.1f, 0};
    ps->gravityModifier = 0.6f;
    // Each emitter has a fixed seed of its own, so the three differ from one another but start
    // from the same seeds in each run.
    ps->randomSeed = 7 + k;
  }

  GameObject* cam = GameObject::Create("Main Camera");
  cam->transform()->SetPosition({0, 6.5f, -6});
  cam->transform()->SetEulerAngles({18, 0, 0});
  auto* c = cam->AddComponent<Camera>();
  c->farClipPlane = 300;
  c->fieldOfView = 60;
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->color = {1, 0.97f, 0.9f, 1};

  auto sky = std::make_unique<Material>("Sky");
  sky->SetColor("_TopColor", {0.25f, 0.5f, 0.9f, 1});
  sky->SetColor("_HorizonColor", {0.8f, 0.88f, 0.95f, 1});
  sky->SetColor("_BottomColor", {0.6f, 0.65f, 0.7f, 1});
  RenderSettings::skybox = Assets::Add<Material>("Sky", std::move(sky));
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.8f, 0.88f, 0.95f, 1};
  // The track is far longer than the fog's reach, so the scene holds parts before, within and
  // wholly past the fog, which the fogged count needs.
  RenderSettings::fogStartDistance = 70;
  RenderSettings::fogEndDistance = 130;
  RenderSettings::curvedWorld = true;
  RenderSettings::bend = {1.2f, 0.8f, 10, 10};
  return track;
}

// Shifts the pieces towards the camera and wraps those that have gone by. Adding the whole span
// keeps the spacing: at 0.5 a frame, piece 0 reaches -20.5 on the 41st call and goes to 379.5,
// exactly 20 beyond piece 19 at 359.5. A step must stay below the span, since a piece is wrapped
// at most once per call.
void MoveTrack(Track& track, float dz) {
  float span = track.pieceLength * float(track.pieces.size());
  for (Transform* t : track.pieces) {
    Vector3 p = t->position();
    p.z -= dz;
    if (p.z < -track.pieceLength) p.z += span;  // recycled to the far end, as the pool does
    t->SetPosition(p);
  }
}

// A few interface quads, as a run's HUD would draw.
void DrawHud(int w, int h) {
  SpriteBatch& ui = RenderSystem::Ui();
  UiQuad q;
  q.color = {0, 0, 0, 0.45f};
  q.cornerRadius = 12 * float(w) / 540;
  for (int i = 0; i < 3; ++i) {
    // Sizes are fractions of the window, so the HUD covers the same share of it at each size. The
    // three panels start at 0.03, 0.36 and 0.69 of the width and the last ends at 0.97, leaving
    // equal margins.
    q.rect = {float(w) * (0.03f + 0.33f * float(i)), float(h) * 0.92f, float(w) * 0.28f, float(h) * 0.05f};
    ui.DrawQuad(q);
  }
  UiQuad timer;
  // Both sides are taken from the width, which keeps the radial timer square: 54 by 54 at a width
  // of 540.
  timer.rect = {float(w) * 0.85f, float(h) * 0.75f, float(w) * 0.1f, float(w) * 0.1f};
  timer.color = {1, 0.8f, 0.2f, 0.9f};
  timer.filled = true;
  timer.fillMethod = UiFillMethod::Radial360;
  timer.fillAmount = 0.7f;
  timer.fillOrigin = 2;
  ui.DrawQuad(timer);
}

// Times are in milliseconds. drawCalls is a mean over the measured frames, while objects, culled
// and fogged are those of the last frame. cpu covers the whole process and cpuCaller the thread
// that runs the frame loop.
struct Result {
  double median = 0, p95 = 0, drawCalls = 0, objects = 0, culled = 0, fogged = 0, cpu = 0, cpuCaller = 0;
};

// Brings up the engine, window and renderer, draws ten warm-up frames and then the measured ones,
// and takes everything down again, so each size gets a fresh window and scene. If the window or
// renderer fails to start, the whole process ends with status 1. frames must be above zero, which
// main ensures, because the figures divide by it and index into the samples.
Result Run(int width, int height, int frames, const std::string& shotDir, bool reportLaunch) {
  Engine::Init();
  Assets::Clear();
  RenderSettings::ResetForTests();
  Window window;
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.framesPerSecond = 0;  // measure, do not pace
  o.resizable = false;
  std::string error;
  if (!window.Open(o, error) || !RenderSystem::Init(error)) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    std::exit(1);
  }
  Track track = BuildScene();
  std::vector<double> times;
  std::vector<int> calls;
  double cpuStart = 0, callerStart = 0;
  for (int f = 0; f < frames + 10; ++f) {
    auto t0 = Clock::now();
    window.PollEvents();
    MoveTrack(track, 0.5f);
    Engine::Tick(1.0f / 60);
    if (RenderSettings::skybox) RenderSettings::skybox->SetFloat("_Rotation", float(f) * 0.2f);
    PixelSize s = window.DrawableSize();
    DrawHud(s.width, s.height);
    auto tr = Clock::now();
    RenderSystem::RenderFrame(s.width, s.height);
    auto ts = Clock::now();
    // Setting BENCH_SPLIT to anything prints where the time of every 50th frame goes. The render
    // figure stops before the buffer swap, so it is less than the full frame time.
    if (std::getenv("BENCH_SPLIT") && f % 50 == 0)
      std::fprintf(stderr, "update %.2f ms, render calls %.2f ms, %d triangles\n",
                   std::chrono::duration<double, std::milli>(tr - t0).count(),
                   std::chrono::duration<double, std::milli>(ts - tr).count(), RenderSystem::Stats().triangles);
    // Frame 30 comes round only with at least 21 measured frames. Saving happens inside the timed
    // part, so with --shot that one sample and the processor time include it. A failed save is
    // reported and the run goes on.
    if (f == 30 && !shotDir.empty()) {
      std::string path = shotDir + "/bench-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
      if (!RenderSystem::SaveScreenshot(path, error)) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    }
    window.SwapBuffers();
    auto t1 = Clock::now();
    // Asked for with the first size alone: launch is fixed at program start, so a later size would
    // count the earlier runs too.
    if (f == 0 && reportLaunch)
      Json("render_launch_to_first_frame", std::chrono::duration<double, std::milli>(t1 - launch).count(), "ms");
    // Read at the end of the last warm-up frame, so the difference taken after the loop spans
    // exactly the measured frames that it is divided by.
    if (f == 9) {
      cpuStart = CpuMs();
      callerStart = CpuMs(RUSAGE_THREAD);
    }
    if (f >= 10) {  // the first frames upload meshes and warm the driver
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      calls.push_back(RenderSystem::Stats().drawCalls);
    }
  }
  Result r;
  // Both readings come straight after the loop, before the sorting and the shutdown below can add
  // to them.
  r.cpu = (CpuMs() - cpuStart) / double(frames);
  r.cpuCaller = (CpuMs(RUSAGE_THREAD) - callerStart) / double(frames);
  r.objects = RenderSystem::Stats().objects;
  r.culled = RenderSystem::Stats().culled;
  r.fogged = RenderSystem::Stats().fogged;
  std::sort(times.begin(), times.end());
  // With 300 samples the median is index 150 and the 95th percentile index 285 of the sorted
  // times.
  r.median = times[times.size() / 2];
  r.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
  double sum = 0;
  for (int c : calls) sum += c;
  r.drawCalls = sum / double(calls.size());
  // Taken down in the reverse of the order it was brought up, the renderer going while its window
  // is still open. The track's pointers are dead after this.
  RenderSystem::Shutdown();
  window.Close();
  Engine::Shutdown();
  Assets::Clear();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::string shotDir;
  std::vector<std::pair<int, int>> sizes = {{540, 900}, {1080, 1920}};
  // --size replaces both default sizes with the one given. An argument that is no option is the
  // number of measured frames, held to at least 10, so "500 --size 720x1280" measures 500 frames
  // at that size.
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
      shotDir = argv[++i];
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 &&
             w > 0 && h > 0)
      sizes = {{w, h}};
    else
      frames = std::max(10, std::atoi(argv[i]));
  }
  SetLogQuiet(true);
  std::string why;
  if (!test::EnsureDisplay(why)) {
    std::fprintf(stderr, "bench_render: %s\n", why.c_str());
    return 1;
  }
  TypeRegistry::Register<Transform>("Transform");
  TypeRegistry::Register<Camera>("Camera");
  TypeRegistry::Register<Light>("Light");
  TypeRegistry::Register<MeshRenderer>("MeshRenderer");
  TypeRegistry::Register<ParticleSystem>("ParticleSystem");
  TypeRegistry::Register<ShadowBlob>("ShadowBlob");
  // Seeded once for the process, not once per size, so a second size carries on from where the
  // first left the generator.
  Random::InitState(1);
  bool first = true;
  for (auto [w, h] : sizes) {
    Result r = Run(w, h, frames, shotDir, first);
    first = false;
    std::string tag = std::to_string(w) + "x" + std::to_string(h);
    Json("render_frame_median_" + tag, r.median, "ms");
    Json("render_frame_p95_" + tag, r.p95, "ms");
    Json("render_draw_calls_" + tag, r.drawCalls, "calls/frame");
    // All threads together: less disturbed than the frame time when other
    // work shares the machine, and what a frame costs in processor time.
    Json("render_frame_cpu_" + tag, r.cpu, "ms");
    // Of which this thread (the scene, the driver's vertex stage and
    // triangle sorting) and the rest (mostly the driver's raster threads).
    Json("render_frame_cpu_calling_thread_" + tag, r.cpuCaller, "ms");
    Json("render_frame_cpu_other_threads_" + tag, r.cpu - r.cpuCaller, "ms");
    Json("render_objects_drawn_" + tag, r.objects, "objects/frame");
    Json("render_objects_culled_" + tag, r.culled, "objects/frame");
    // Of those drawn, the ones wholly past the fog's end, drawn from their shape alone.
    Json("render_objects_fogged_" + tag, r.fogged, "objects/frame");
  }
  return 0;
}
