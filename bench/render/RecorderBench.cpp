// What recording costs the game's main thread: the renderer's scaled
// read-back, taking the picture a frame later and handing it to the
// encoder's queue (RecordingFeed::AfterRender), in a real window paced at
// 60 frames a second, while the encoder runs on its own thread.
//
//   bench_recorder [frames]
//
// Prints JSON lines per window size (540 x 900, recorded as it is, and
// 1080 x 1920, recorded scaled to 720 x 1280): the main thread's time in
// the feed per game frame while not recording and while recording (mean
// and 95th percentile, and per frame that started or took a capture), the frame time with and without recording, and the frames the
// encoder had to drop. Needs a display; without DISPLAY it starts its own Xvfb.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/render/TestDisplay.h"
#include "../common/BenchReport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/RecorderService.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Window.h"
#include "game/App/RecordingFeed.h"

using namespace velmora;
using namespace velmora::bench;
using Clock = std::chrono::steady_clock;

namespace {

// A few hundred coloured boxes, moving, so every frame differs.
void Scene() {
  GameObject* cam = GameObject::Create("Camera");
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = {0.45f, 0.65f, 0.9f, 1};
  c->farClipPlane = 200;
  cam->transform()->SetPosition({0, 4, -8});
  cam->transform()->SetEulerAngles({15, 0, 0});
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({50, 30, 0});
  auto mesh = std::make_unique<Mesh>("Box");
  MeshGenerator::AppendBox(*mesh, {}, {1, 1, 1});
  mesh->MarkChanged();
  Mesh* box = Assets::Add<Mesh>("Box", std::move(mesh));
  for (int i = 0; i < 300; ++i) {
    std::string name = "M" + std::to_string(i);
    auto m = std::make_unique<Material>(name);
    m->color = {float(i % 7) / 7, float(i % 5) / 5, float(i % 3) / 3, 1};
    GameObject* g = GameObject::Create("Box");
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = box;
    r->material = Assets::Add<Material>(name, std::move(m));
    g->transform()->SetPosition({float(i % 3 - 1) * 5, 0.5f, float(i / 3) * 2});
  }
}

struct Run {
  std::vector<double> feed, frame;  // milliseconds, per game frame
};

Run Frames(Window& window, int n, bool record) {
  Run run;
  if (record) RecorderService::Start();
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    Engine::Tick(1.0f / 60);
    for (GameObject* root : Engine::Roots())
      if (root->name() == "Box") root->transform()->Translate({0, 0, -0.2f});
    AudioSystem::Update();
    PixelSize s = window.DrawableSize();
    RenderSystem::RenderFrame(s.width, s.height);
    auto t1 = Clock::now();
    RecordingFeed::AfterRender(s.width, s.height);
    auto t2 = Clock::now();
    window.SwapBuffers();
    run.frame.push_back(Ms(Clock::now() - t0));
    run.feed.push_back(Ms(t2 - t1));
  }
  if (record) RecorderService::Stop();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
  std::string why;
  if (!test::EnsureDisplay(why)) {
    std::fprintf(stderr, "bench_recorder: %s\n", why.c_str());
    return 1;
  }
  SetLogQuiet(true);
  TypeRegistry::Register<Transform>("Transform");
  TypeRegistry::Register<Camera>("Camera");
  TypeRegistry::Register<Light>("Light");
  TypeRegistry::Register<MeshRenderer>("MeshRenderer");
  auto dir = std::filesystem::temp_directory_path() / ("velmora-bench-recorder-" + std::to_string(::getpid()));
  DataPaths::SetDataDirectoryOverride(dir);
  for (auto [w, h] : {std::pair{540, 900}, std::pair{1080, 1920}}) {
    Engine::Init();
    Window window;
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.framesPerSecond = 60;
    std::string error;
    if (!window.Open(o, error) || !RenderSystem::Init(error)) {
      std::fprintf(stderr, "bench_recorder: %s\n", error.c_str());
      return 1;
    }
    PixelSize size = window.DrawableSize();
    Screen::width = size.width;  // the window tells Screen only when polled
    Screen::height = size.height;
    if (!RecordingFeed::Install("", size.width, size.height, error) || !RecorderService::ready()) {
      std::fprintf(stderr, "bench_recorder: no recorder: %s\n", error.c_str());
      return 1;
    }
    Scene();
    Frames(window, 60, false);  // warm up
    Run plain = Frames(window, frames, false);
    Run rec = Frames(window, frames, true);
    RecordingFeed::Shutdown();  // finishes the clip
    auto [cw, ch] = RecorderService::CaptureSize(size.width, size.height);
    std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height) + "_to_" + std::to_string(cw) +
                      "x" + std::to_string(ch);
    // Frames that started or took a capture (the others only ask whether one is due).
    std::vector<double> busy;
    for (double v : rec.feed)
      if (v > 0.05) busy.push_back(v);
    Json("recorder_main_thread_mean_per_frame_idle_" + tag, Mean(plain.feed), "ms");
    Json("recorder_main_thread_mean_per_frame_" + tag, Mean(rec.feed), "ms");
    Json("recorder_main_thread_p95_per_frame_" + tag, Percentile(rec.feed, 0.95), "ms");
    Json("recorder_main_thread_mean_per_busy_frame_" + tag, Mean(busy), "ms");
    Json("frame_time_median_not_recording_" + tag, Percentile(plain.frame, 0.5), "ms");
    Json("frame_time_median_recording_" + tag, Percentile(rec.frame, 0.5), "ms");
    Json("recorder_frames_encoded_" + tag, double(RecorderService::framesEncoded()), "frames");
    Json("recorder_frames_dropped_" + tag, double(RecorderService::framesDropped()), "frames");
    RecorderService::ResetForTests();
    RenderSystem::Shutdown();
    window.Close();
    Engine::Shutdown();
    Assets::Clear();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
