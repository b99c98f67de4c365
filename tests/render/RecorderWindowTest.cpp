// The recorder in a real window (Xvfb and Mesa's software renderer on CI):
// the renderer's read-back and the mixer's tap through the window's feed,
// three seconds with a pause in the middle, read back with libavformat.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestDisplay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/RecorderService.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/window/Window.h"
#include "game/App/RecordingFeed.h"
#include "tests/platform/VideoProbe.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

class RecorderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::DisplayTestsDisabled()) GTEST_SKIP() << "VELMORA_NO_DISPLAY_TESTS=1";
    std::string why;
    ASSERT_TRUE(test::EnsureDisplay(why)) << why << " (set VELMORA_NO_DISPLAY_TESTS=1 to skip on purpose)";
    SetLogQuiet(true);
    TypeRegistry::Register<Transform>("Transform");
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    Engine::Init();
    RenderSettings::ResetForTests();
    dir_ = fs::temp_directory_path() / ("velmora-recorder-window-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    DataPaths::SetDataDirectoryOverride(dir_);
    std::string error;
    ASSERT_TRUE(test::OpenRenderWindow(window_, 270, 450, error)) << error;
  }
  void TearDown() override {
    RecordingFeed::Shutdown();
    RecorderService::ResetForTests();
    AudioSystem::ResetForTests();
    RenderSystem::Shutdown();
    window_.Close();
    Engine::Shutdown();
    Assets::Clear();
    DataPaths::ResetForTests();
    fs::remove_all(dir_);
  }

  // Blue sky, a red wall over the upper half of the picture.
  void Scene() {
    GameObject* g = GameObject::Create("Camera");
    auto* c = g->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = {0.1f, 0.2f, 0.9f, 1};
    auto mesh = std::make_unique<Mesh>("Wall");
    MeshGenerator::AppendBox(*mesh, {}, {1, 1, 1});
    mesh->MarkChanged();
    auto mat = std::make_unique<Material>("Red");
    mat->color = {0.95f, 0.05f, 0.05f, 1};
    GameObject* wall = GameObject::Create("Wall");
    auto* r = wall->AddComponent<MeshRenderer>();
    r->mesh = Assets::Add<Mesh>("Wall", std::move(mesh));
    r->material = Assets::Add<Material>("Red", std::move(mat));
    wall->transform()->SetPosition({0, 4, 10});
    wall->transform()->SetLocalScale({30, 8, 1});
  }

  // At the game's pace: faster than real time, the encoder would fall
  // behind and drop pictures, as it is meant to.
  void Frames(int n) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      Engine::Tick(1.0f / 60);
      AudioSystem::Update();
      PixelSize s = window_.DrawableSize();
      RenderSystem::RenderFrame(s.width, s.height);
      RecordingFeed::AfterRender(s.width, s.height);
      window_.SwapBuffers();
    }
  }

  Window window_;
  fs::path dir_;
};

TEST_F(RecorderWindowTest, ThreeSecondsWithAPauseGiveAPlayableClipWithSoundAndAThumbnail) {
  Scene();
  // Recorded time follows the engine's clock, as the sound does without a device.
  RecorderService::SetClockForTests([] { return Time::unscaledTimeAsDouble(); });
  std::string error;
  PixelSize size = window_.DrawableSize();
  ASSERT_TRUE(RecordingFeed::Install("", size.width, size.height, error)) << error;
  ASSERT_TRUE(RecorderService::ready());
  ASSERT_TRUE(RecorderService::Start());
  Frames(90);
  ASSERT_TRUE(RecorderService::Pause());
  Frames(60);
  ASSERT_TRUE(RecorderService::Resume());
  Frames(90);
  ASSERT_TRUE(RecorderService::Stop());
  Frames(1);  // the last capture arrives a frame late
  fs::path clip = RecorderService::lastClip();
  fs::path thumbnail = RecorderService::lastThumbnail();
  RecordingFeed::Shutdown();  // waits for the file to be finished

  test::VideoProbe p = test::ProbeVideo(clip.string());
  ASSERT_TRUE(p.opened) << p.error;
  EXPECT_EQ(p.videoCodec, "h264");
  EXPECT_EQ(p.audioCodec, "aac");
  EXPECT_EQ(p.width, 270);
  EXPECT_EQ(p.height, 450);
  // A machine too busy to encode in time drops pictures (counted); the
  // clip still runs three seconds, give or take the pictures dropped.
  int64_t dropped = RecorderService::framesDropped();
  EXPECT_EQ(p.videoPackets + dropped, 90);
  EXPECT_LE(dropped, 9);
  EXPECT_NEAR(p.videoSeconds, 3.0, double(1 + dropped) / 30 + 1e-6);
  EXPECT_NEAR(p.frameRate, 30, dropped == 0 ? 0.01 : 3.5);
  EXPECT_NEAR(p.audioSeconds, 3.0, 0.05);

  // The picture the right way up: the wall above, the sky below.
  Texture2D shot;
  ASSERT_TRUE(PngFile::Read(thumbnail.string(), shot, error)) << error;
  Color top = shot.GetPixel(135, 40), bottom = shot.GetPixel(135, 420);
  EXPECT_GT(top.r, 2 * top.b) << "red wall at the top";
  EXPECT_GT(bottom.b, 2 * bottom.r) << "blue sky at the bottom";
}

}  // namespace
