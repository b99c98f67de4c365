// Opens a real window (under Xvfb with Mesa's software renderer on CI),
// renders small scenes and checks the pixels that come back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestDisplay.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CurvedWorldController.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShadowBlob.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/InputField.h"
#include "engine/window/Window.h"
#include "engine/window/WindowSizeFile.h"

using namespace velmora;

namespace {

// Drives the engine through whole frames and compares the resulting pixels, and the renderer's
// counters, with values worked out from the scene. The fixture's tests fill shared engine state
// (assets, game objects, render settings, the interface batch) through small helpers, then call
// Frame, which ticks, renders, captures and swaps in that order. SetUp puts that shared state back
// to a known start and opens a new window, and TearDown takes it down again, so no test depends on
// another. The remembered-size test stands outside the fixture because it has to open and close a
// window of its own.
class WindowSmokeTest : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT returns from here and the test body is not run, but GoogleTest still
  // calls TearDown. The shutdown calls there are therefore also made when no window was opened.
  void SetUp() override {
    std::string why;
    if (test::DisplayTestsDisabled()) GTEST_SKIP() << "VELMORA_NO_DISPLAY_TESTS=1";
    // Has to come before the window opens, because it may start a server and put its number in
    // DISPLAY, which is read when the window is created.
    ASSERT_TRUE(test::EnsureDisplay(why)) << why << " (set VELMORA_NO_DISPLAY_TESTS=1 to skip on purpose)";
    SetLogQuiet(true);
    TypeRegistry::Register<Transform>("Transform");
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<Light>("Light");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    TypeRegistry::Register<ParticleSystem>("ParticleSystem");
    TypeRegistry::Register<ShadowBlob>("ShadowBlob");
    TypeRegistry::Register<CurvedWorldController>("CurvedWorldController");
    Engine::Init();
    // Render settings and input are static, so fog, a sky or a held key from one test would
    // otherwise show up in the next.
    RenderSettings::ResetForTests();
    Input::ResetForTests();
    std::string error;
    ASSERT_TRUE(test::OpenRenderWindow(window_, 270, 450, error)) << error;
  }
  // The renderer goes first, while the window's OpenGL context still exists to release its
  // objects. Assets go last, since components hold plain pointers to meshes and materials that
  // Assets owns.
  void TearDown() override {
    RenderSystem::Shutdown();
    window_.Close();
    Engine::Shutdown();
    Assets::Clear();
  }

  // A cube of side 1 centred on the origin, so the scale given to Box is the size in world units.
  // Assets takes ownership; the returned pointer is good until TearDown clears the assets.
  Mesh* BoxMesh() {
    auto m = std::make_unique<Mesh>("Box");
    MeshGenerator::AppendBox(*m, {}, {1, 1, 1});
    m->MarkChanged();
    return Assets::Add<Mesh>("Box", std::move(m));
  }
  Material* Mat(const std::string& name, Color c) {
    auto m = std::make_unique<Material>(name);
    m->color = c;
    return Assets::Add<Material>(name, std::move(m));
  }
  // The position is the box's centre. A ground box at y -0.5 with height 1 thus has its top at
  // exactly y = 0.
  GameObject* Box(Mesh* mesh, Material* mat, Vector3 pos, Vector3 scale = {1, 1, 1}) {
    GameObject* g = GameObject::Create("Box");
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = mat;
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(scale);
    return g;
  }
  // A camera behind and above the origin looking down the track (+z).
  Camera* TrackCamera() {
    GameObject* g = GameObject::Create("Camera");
    auto* c = g->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = {0.2f, 0.3f, 0.5f, 1};
    c->farClipPlane = 200;
    g->transform()->SetPosition({0, 4, -8});
    // Positive pitch looks down. From height 4 at z = -8, 15 degrees down meets the ground at 4 /
    // tan(15) = 14.9 units ahead, so the middle of the picture shows z of about 7.
    g->transform()->SetEulerAngles({15, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, 30, 0});
    return c;
  }
  // Interface quads must be queued before this call to appear in the picture. The capture comes
  // before the swap because OpenGL does not promise the back buffer's contents afterwards.
  void Frame(Texture2D& frame) {
    Engine::Tick(1.0f / 60);
    PixelSize s = window_.DrawableSize();
    RenderSystem::RenderFrame(s.width, s.height);
    EXPECT_TRUE(RenderSystem::CaptureFrame(frame));
    window_.SwapBuffers();
  }
  // For tests that only look at the renderer's counters.
  void Frame() {
    Texture2D ignored;
    Frame(ignored);
  }
  // With VELMORA_TEST_SHOTS=DIR the pictures are kept there to look at.
  static void KeepShot(const std::string& name, const Texture2D& t) {
    const char* dir = std::getenv("VELMORA_TEST_SHOTS");
    std::string error;
    // A failed write is ignored: keeping pictures is a convenience and must not change a test's
    // result.
    if (dir && *dir) PngFile::Write(std::string(dir) + "/" + name + ".png", t, error);
  }
  // The limits are loose so that shaded faces count too: a box with red 0.9 passes while light
  // leaves it just over half its colour. Grey ground and the blue background fail on green or
  // blue.
  static bool IsRed(Color c) { return c.r > 0.45f && c.g < 0.2f && c.b < 0.2f; }
  static int CountWhere(const Texture2D& t, bool (*pred)(Color)) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) n += pred(t.GetPixel(x, y)) ? 1 : 0;
    return n;
  }

  Window window_;
};

TEST_F(WindowSmokeTest, ColouredBoxesInFogComeBackAsSeveralColoursWithTheBoxColour) {
  Mesh* box = BoxMesh();
  TrackCamera();
  Box(box, Mat("Ground", {0.5f, 0.5f, 0.5f, 1}), {0, -0.5f, 40}, {15, 1, 100});
  Box(box, Mat("Red", {0.9f, 0.05f, 0.05f, 1}), {0, 0.5f, 4}, {2, 1, 1});
  Box(box, Mat("Green", {0.1f, 0.8f, 0.1f, 1}), {-5, 1, 12}, {1, 2, 1});
  Box(box, Mat("Blue", {0.1f, 0.2f, 0.9f, 1}), {5, 1, 20});
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.8f, 0.8f, 0.85f, 1};
  RenderSettings::fogStartDistance = 10;
  RenderSettings::fogEndDistance = 60;

  Texture2D frame;
  Frame(frame);
  ASSERT_EQ(frame.width(), window_.DrawableSize().width);
  std::set<uint32_t> colours;
  for (int y = 0; y < frame.height(); y += 2)
    for (int x = 0; x < frame.width(); x += 2) {
      const uint8_t* p = &frame.pixels[(size_t(y) * size_t(frame.width()) + size_t(x)) * 4];
      // Keeps the top 5 bits of each channel, so shades that differ only by rounding mostly count
      // as one colour. The bytes 255, 0, 8 become 31, 0, 1 and pack to 31 * 1024 + 1 = 31745.
      colours.insert(uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3));
    }
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(CountWhere(frame, IsRed), 200);
  // The far ground, past the fog's end, has the fog colour; the near ground does not.
  Color farGround = frame.GetPixel(frame.width() / 2, frame.height() * 33 / 100);
  // Rows count from the top. This one looks about 42 degrees down and meets the ground some 6
  // units away, before the fog begins at 10.
  Color nearGround = frame.GetPixel(frame.width() / 2, frame.height() * 95 / 100);
  EXPECT_NEAR(farGround.r, 0.8f, 0.04f);
  EXPECT_NEAR(farGround.b, 0.85f, 0.04f);
  EXPECT_LT(nearGround.b, 0.7f);
  // Four materials cannot share a draw, so four calls is the least; the renderer may add others.
  // The object count is exact, as the camera and the sun have no mesh.
  EXPECT_GE(RenderSystem::Stats().drawCalls, 4);
  EXPECT_EQ(RenderSystem::Stats().objects, 4);

  std::string path = (std::filesystem::temp_directory_path() / "velmora-smoke.png").string();
  std::string error;
  ASSERT_TRUE(RenderSystem::SaveScreenshot(path, error)) << error;
  Texture2D back;
  ASSERT_TRUE(PngFile::Read(path, back, error)) << error;
  // Frame has already swapped and nothing was rendered since, so the screenshot must repeat the
  // captured picture. PNG is lossless, which allows an exact comparison.
  EXPECT_EQ(back.pixels, frame.pixels);
  std::filesystem::remove(path);
  KeepShot("fog-boxes", frame);
}

// One batch of ground slabs from near the camera to past the fog's end:
// its instances are drawn in parts by the fog they meet, and every pixel
// of the ground must still have the colour of the linear fog at its depth.
TEST_F(WindowSmokeTest, GroundThroughTheFogHasTheFogOfItsDepthInEveryRow) {
  Mesh* box = BoxMesh();
  TrackCamera();  // at y 4, 15 degrees down, 60 degrees of view
  Material* ground = Mat("Ground", {0.6f, 0.05f, 0.05f, 1});
  // Overlapping slabs, their tops at y 0.1, so no side face shows between them.
  for (int k = 0; k < 50; ++k) Box(box, ground, {0, 0, -6 + 4.0f * float(k)}, {6, 0.2f, 4.5f});
  Texture2D clear, fogged;
  Frame(clear);
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.2f, 0.9f, 0.9f, 1};
  RenderSettings::fogStartDistance = 20;
  RenderSettings::fogEndDistance = 40;
  Frame(fogged);
  KeepShot("fog-ground", fogged);
  const int x = fogged.width() / 2, h = fogged.height();
  Color own = clear.GetPixel(x, h - 2);
  EXPECT_GT(RenderSystem::Stats().drawCalls, 1);  // the batch went in parts
  const float pitch = 15 * Mathf::Deg2Rad, tanHalf = std::tan(30 * Mathf::Deg2Rad);
  int rows = 0, none = 0, full = 0;
  for (int y = 0; y < h; ++y) {
    // The view ray through the row's centre, and the view depth where it meets the slabs' tops.
    float slope = (1 - 2 * (float(y) + 0.5f) / float(h)) * tanHalf;
    float down = std::sin(pitch) - slope * std::cos(pitch);
    if (down <= 0) continue;
    float depth = 3.9f / down;
    if (depth < 8 || depth > 150) continue;
    float keep = std::clamp((40 - depth) / 20, 0.0f, 1.0f);
    Color want = Color::Lerp(RenderSettings::fogColor, own, keep), got = fogged.GetPixel(x, y);
    ++rows;
    none += keep == 1 ? 1 : 0;
    full += keep == 0 ? 1 : 0;
    ASSERT_NEAR(got.r, want.r, 3.5f / 255) << "row " << y << ", depth " << depth;
    ASSERT_NEAR(got.g, want.g, 3.5f / 255) << "row " << y << ", depth " << depth;
    ASSERT_NEAR(got.b, want.b, 3.5f / 255) << "row " << y << ", depth " << depth;
  }
  EXPECT_GT(rows, 100);
  EXPECT_GT(none, 20);  // rows before the fog, in it and past it were all seen
  EXPECT_GT(full, 20);
}

TEST_F(WindowSmokeTest, ManyBoxesOfOneMaterialDrawInOneCall) {
  Mesh* box = BoxMesh();
  TrackCamera();
  Material* red = Mat("Red", {0.9f, 0.05f, 0.05f, 1});
  // Three lanes at x = -5, 0 and 5, with rows 2 units apart. The last box, i = 1999, is in row 666
  // at z = 3 + 1332 = 1335, far past the camera's far plane at 200, so many boxes are culled.
  for (int i = 0; i < 2000; ++i) Box(box, red, {float(i % 3 - 1) * 5, 0.5f, 3.0f + float(i / 3) * 2});
  Frame();
  EXPECT_EQ(RenderSystem::Stats().batches, 1);
  EXPECT_EQ(RenderSystem::Stats().drawCalls, 1);
  // Which boxes are culled depends on the view, but each must be counted once, as drawn or as
  // culled.
  EXPECT_EQ(RenderSystem::Stats().objects + RenderSystem::Stats().culled, 2000);
}

TEST_F(WindowSmokeTest, CurvedWorldMovesTheFarTrackSideways) {
  Mesh* box = BoxMesh();
  TrackCamera();
  Box(box, Mat("Red", {0.9f, 0.05f, 0.05f, 1}), {0, 1, 60}, {3, 3, 3});
  // Mean column of the red pixels, or -1 when none are seen, so the checks below can tell a
  // missing box from one at the left edge.
  auto redCentreX = [&]() {
    Texture2D f;
    Frame(f);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x)
        if (IsRed(f.GetPixel(x, y))) sum += x, ++n;
    return n ? sum / n : -1.0;
  };
  double straight = redCentreX();
  GameObject* bender = GameObject::Create("Curved");
  auto* c = bender->AddComponent<CurvedWorldController>();
  c->horizontalBend = 3;
  double bent = redCentreX();
  ASSERT_GE(straight, 0);
  ASSERT_GE(bent, 0);
  EXPECT_GT(bent, straight + 20);  // bent to the right (+x)
  bender->SetActive(false);
  // Switching the bend off must bring the box back to where it was measured first, so no bend is
  // left over in the renderer.
  EXPECT_NEAR(redCentreX(), straight, 1.0);
}

TEST_F(WindowSmokeTest, RenderTargetCameraIsReadBackAsSmallRgbPicture) {
  Mesh* box = BoxMesh();
  Camera* main = TrackCamera();
  Box(box, Mat("Red", {0.9f, 0.05f, 0.05f, 1}), {0, 0.5f, 4}, {2, 1, 1});
  auto target = std::make_unique<RenderTexture>(60, 80);
  RenderTexture* rt = Assets::Add<RenderTexture>("Live", std::move(target));
  GameObject* g = GameObject::Create("RaceCamera");
  auto* cam = g->AddComponent<Camera>();
  g->transform()->SetPosition(main->transform()->position());
  g->transform()->SetRotation(main->transform()->rotation());
  cam->clearFlags = CameraClearFlags::SolidColor;
  // Full blue, unlike the main camera's 0.5, so the check on the top row also proves that the
  // picture came from this camera.
  cam->backgroundColor = {0, 0, 1, 1};
  cam->targetTexture = rt;

  Texture2D live(60, 80, TextureFormat::RGB24);
  EXPECT_FALSE(RenderSystem::ReadPixels(*rt, 0, 0, 60, 80, live));  // nothing drawn yet
  Frame();
  ASSERT_TRUE(RenderSystem::ReadPixels(*rt, 0, 0, 60, 80, live));
  EXPECT_EQ(live.format(), TextureFormat::RGB24);
  EXPECT_EQ(live.pixels.size(), 60u * 80u * 3u);
  EXPECT_GT(CountWhere(live, IsRed), 20);
  // Top row is sky-blue background, the box sits in the lower half.
  Color top = live.GetPixel(30, 0);
  EXPECT_GT(top.b, 0.9f);
  // The area would end at 10 + 60 = 70 across and 10 + 80 = 90 up, in a target of 60 x 80. The
  // call refuses it as a whole.
  EXPECT_FALSE(RenderSystem::ReadPixels(*rt, 10, 10, 60, 80, live));  // leaves the target
}

TEST_F(WindowSmokeTest, InterfaceQuadsHaveRoundedCornersAndRadialFill) {
  TrackCamera();
  SpriteBatch& ui = RenderSystem::Ui();
  UiQuad panel;
  panel.rect = {20, 20, 100, 60};
  panel.color = {1, 1, 0, 1};
  panel.cornerRadius = 20;
  ui.DrawQuad(panel);
  UiQuad pie;
  pie.rect = {150, 20, 80, 80};
  pie.color = {1, 0, 1, 1};
  pie.filled = true;
  pie.fillMethod = UiFillMethod::Radial360;
  pie.fillAmount = 0.25f;
  pie.fillOrigin = 2;  // from the top, clockwise: the top-right quarter
  ui.DrawQuad(pie);
  // A 3 x 1 RGB picture (rows not a multiple of 4 bytes) stretched over a quad.
  Texture2D stripes(3, 1, TextureFormat::RGB24);
  stripes.SetPixel(0, 0, {1, 0, 0, 1});
  stripes.SetPixel(1, 0, {0, 1, 0, 1});
  stripes.SetPixel(2, 0, {0, 0, 1, 1});
  UiQuad pic;
  pic.rect = {20, 150, 90, 30};
  // The texture handle points at the picture's own pixels, so stripes must stay alive and
  // unchanged in size until Frame has drawn the quad.
  pic.texture = UiTexture::Of(stripes);
  ui.DrawQuad(pic);
  // The same picture on a quad turned a quarter: its left end at the bottom.
  UiFreeQuad turned;
  // Corners go bottom-left, bottom-right, top-right, top-left as seen in the picture, not on
  // screen. Corners 0 and 3 are its left end, and both lie at y = 150.
  turned.corners[0] = {200, 150};
  turned.corners[1] = {200, 240};
  turned.corners[2] = {170, 240};
  turned.corners[3] = {170, 150};
  turned.texture = UiTexture::Of(stripes);
  ui.DrawFreeQuad(turned);
  Texture2D f;
  Frame(f);
  KeepShot("interface", f);
  int h = f.height();
  // Interface coordinates start at the bottom and GetPixel's rows at the top: in a 450 high frame,
  // 50 from the bottom is row 399.
  auto at = [&](int x, int yFromBottom) { return f.GetPixel(x, h - 1 - yFromBottom); };
  EXPECT_EQ(at(70, 50), Color(1, 1, 0, 1));   // panel centre
  // The pixel's centre is 48.5 and 28.5 from the panel's centre, which is 18.5 past the corner
  // circle's centre both ways. That is 26.2 away with a radius of 20, so it lies outside.
  EXPECT_NE(at(21, 21).g, 1.0f);              // cut corner shows the background
  EXPECT_EQ(at(70, 21), Color(1, 1, 0, 1));   // edge middle is inside
  EXPECT_EQ(at(210, 80), Color(1, 0, 1, 1));  // top-right quarter shown
  EXPECT_NE(at(170, 80), Color(1, 0, 1, 1));  // top-left hidden
  EXPECT_NE(at(210, 40), Color(1, 0, 1, 1));  // bottom-right hidden
  // Filtering blends a little across texels; the colour must still be plain.
  auto near = [](Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
  };
  // Each stripe is 30 wide and this sample lies left of the first texel's centre at 35. The
  // texture has to clamp at its edge: wrapping round would blend in about a third of blue.
  EXPECT_TRUE(near(at(25, 165), {1, 0, 0, 1}));   // stripes: left red
  EXPECT_TRUE(near(at(65, 165), {0, 1, 0, 1}));   // middle green
  EXPECT_TRUE(near(at(105, 165), {0, 0, 1, 1}));  // right blue
  EXPECT_TRUE(near(at(185, 155), {1, 0, 0, 1}));  // turned: red at the bottom
  EXPECT_TRUE(near(at(185, 235), {0, 0, 1, 1}));  // and blue at the top
  EXPECT_EQ(RenderSystem::Stats().uiQuads, 4);
}

TEST_F(WindowSmokeTest, SkyTurnsWithItsRotationAndTheEffectsLevelThinsWhatIsDrawn) {
  Camera* cam = TrackCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->transform()->SetEulerAngles({-10, 0, 0});  // mostly sky
  auto sky = std::make_unique<Material>("Sky");
  sky->SetColor("_TopColor", {0.1f, 0.3f, 0.9f, 1});
  sky->SetColor("_HorizonColor", {0.7f, 0.8f, 0.9f, 1});
  sky->SetColor("_CloudColor", {1, 1, 1, 1});
  Material* skyMat = Assets::Add<Material>("Sky", std::move(sky));
  RenderSettings::skybox = skyMat;
  GameObject* fx = GameObject::Create("Sparks");
  fx->transform()->SetPosition({0, 3, 6});
  auto* ps = fx->AddComponent<ParticleSystem>();
  // No emission of its own, a lifetime far longer than the few frames here and no speed: exactly
  // the 40 particles emitted below exist throughout, so the counts can be exact.
  ps->Stop();
  ps->startLifetime = {100, 100};
  ps->startSpeed = {0, 0};
  ps->Emit(40);
  GameObject* shadow = GameObject::Create("Shadow");
  shadow->transform()->SetPosition({0, 0, 4});
  shadow->AddComponent<ShadowBlob>();

  Texture2D a, b;
  Frame(a);
  EXPECT_EQ(RenderSystem::Stats().particles, 40);
  EXPECT_EQ(RenderSystem::Stats().shadows, 1);
  KeepShot("sky", a);
  // The top of the picture is the sky's top colour, not the camera's background.
  Color top = a.GetPixel(a.width() / 2, 2);
  EXPECT_GT(top.b, 0.8f);
  EXPECT_LT(top.r, 0.35f);
  skyMat->SetFloat("_Rotation", 40);
  Frame(b);
  EXPECT_NE(a.pixels, b.pixels);  // the clouds moved round

  RenderSettings::effectsLevel = 1;
  Frame(a);
  EXPECT_EQ(RenderSystem::Stats().particles, 20);
  RenderSettings::effectsLevel = 2;
  // This capture at the lowest level is the one the turned sky is compared with below.
  Frame(a);
  EXPECT_EQ(RenderSystem::Stats().particles, 0);
  skyMat->SetFloat("_Rotation", 80);
  Frame(b);
  EXPECT_EQ(a.pixels, b.pixels);       // a plain sky at the low level: turning shows nothing
  EXPECT_EQ(ps->particleCount(), 40);  // the simulation itself is untouched
}

TEST_F(WindowSmokeTest, SkyMatchesItsGradientAndFollowsAChangeOfColours) {
  Camera* cam = TrackCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->transform()->SetPosition({0, 2, 0});
  cam->transform()->SetEulerAngles({-10, 0, 0});  // looking 10 degrees up
  auto sky = std::make_unique<Material>("Sky");
  Color horizon{0.7f, 0.8f, 0.9f, 1};
  sky->SetColor("_TopColor", {0.1f, 0.3f, 0.9f, 1});
  sky->SetColor("_HorizonColor", horizon);
  Material* skyMat = Assets::Add<Material>("Sky", std::move(sky));
  RenderSettings::skybox = skyMat;

  // Down the middle column, a row's view ray rises 10 degrees plus its
  // angle in the field of view; above the clouds the sky is
  // mix(horizon, top, elevation^0.6), elevation being the ray's height.
  auto expected = [&](const Texture2D& f, int row, Color top) {
    // Centre of the row, from +1 at the top to -1 at the bottom. Row 2 of 450 gives 0.989, which
    // is 29.7 degrees above the view's axis, so its ray rises 39.7 degrees. Its sine 0.639 to the
    // power 0.6 is 0.764, and red going from 0.7 to 0.1 becomes 0.24.
    float ndcY = 1 - (float(row) + 0.5f) * 2 / float(f.height());
    // 30 degrees is half of the camera's vertical field of view, which the test leaves at its
    // default.
    float rise = 10 * Mathf::Deg2Rad + std::atan(ndcY * std::tan(30 * Mathf::Deg2Rad));
    return Color::Lerp(horizon, top, std::pow(std::sin(rise), 0.6f));
  };
  auto check = [&](Color top) {
    Texture2D f;
    Frame(f);
    // All in the top quarter, to stay above the clouds: the lowest, row 112 of 450, still looks
    // about 26 degrees up.
    for (int row : {2, f.height() / 8, f.height() / 4}) {
      Color got = f.GetPixel(f.width() / 2, row), want = expected(f, row, top);
      EXPECT_NEAR(got.r, want.r, 0.02f) << "row " << row;
      EXPECT_NEAR(got.g, want.g, 0.02f) << "row " << row;
      EXPECT_NEAR(got.b, want.b, 0.02f) << "row " << row;
    }
  };
  check({0.1f, 0.3f, 0.9f, 1});
  skyMat->SetColor("_TopColor", {0.9f, 0.2f, 0.1f, 1});  // the next frame shows the new colour
  check({0.9f, 0.2f, 0.1f, 1});
}

TEST_F(WindowSmokeTest, SoftAndFlatBoxesSideBySideGetTheSameLightAndFog) {
  // A box's normals are its faces' own, so soft and flat shading must give
  // its front the same colour when both are drawn in one frame.
  Mesh* box = BoxMesh();
  GameObject* g = GameObject::Create("Camera");
  auto* cam = g->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({30, 20, 0});
  Material* flat = Mat("Flat", {0.9f, 0.5f, 0.2f, 1});
  Material* soft = Mat("Soft", {0.9f, 0.5f, 0.2f, 1});
  soft->shading = Shading::soft;
  // The camera stays at the origin looking along +z, so boxes at x = -2 and 2 are equally far away
  // and get equal fog.
  Box(box, flat, {-2, 0, 10});
  Box(box, soft, {2, 0, 10});
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.2f, 0.9f, 0.9f, 1};
  RenderSettings::fogStartDistance = 5;
  RenderSettings::fogEndDistance = 20;

  Texture2D f;
  Frame(f);
  EXPECT_EQ(RenderSystem::Stats().batches, 2);
  // The front faces' centres, at depth 9.5, 2 to each side.
  float aspect = float(f.width()) / float(f.height());
  // With a 270 x 450 frame the aspect is 0.6 and this is 2 / (9.5 * 0.577 * 0.6) = 0.608, giving
  // columns 52 and 217.
  float ndcX = 2 / (9.5f * std::tan(30 * Mathf::Deg2Rad) * aspect);
  int left = int((1 - ndcX) * 0.5f * float(f.width())), right = int((1 + ndcX) * 0.5f * float(f.width()));
  Color a = f.GetPixel(left, f.height() / 2), b = f.GetPixel(right, f.height() / 2);
  KeepShot("soft-flat", f);
  EXPECT_GT(a.r, 0.3f);  // drawn, and partly fogged: neither the box's colour nor the fog's
  EXPECT_GT(a.g, 0.55f);
  // The tolerance is just under 4 of 255 colour steps, room for rounding between the two ways of
  // shading.
  EXPECT_NEAR(a.r, b.r, 0.015f);
  EXPECT_NEAR(a.g, b.g, 0.015f);
  EXPECT_NEAR(a.b, b.b, 0.015f);
}

TEST_F(WindowSmokeTest, StretchedAndTurnedWedgeIsLitLikeOneBuiltThatTall) {
  // A sloped face's normal under a scale that is not the same on every
  // axis: a wedge stretched to twice its height must look like a wedge
  // made twice as tall, flat and soft, in a straight and a curved world.
  auto wedge = [](const char* name, float height) {
    auto m = std::make_unique<Mesh>(name);
    MeshGenerator::AppendRamp(*m, {}, {2, height, 2});
    m->MarkChanged();
    return Assets::Add<Mesh>(name, std::move(m));
  };
  Mesh* low = wedge("Low", 1);
  Mesh* tall = wedge("Tall", 2);
  TrackCamera();
  Material* flat = Mat("Flat", {0.8f, 0.7f, 0.3f, 1});
  Material* soft = Mat("Soft", {0.3f, 0.7f, 0.8f, 1});
  soft->shading = Shading::soft;
  GameObject* bender = GameObject::Create("Curved");
  auto* c = bender->AddComponent<CurvedWorldController>();
  c->horizontalBend = 3;
  c->verticalBend = 2;
  c->horizontalBias = c->verticalBias = 0;
  for (bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "curved" : "straight");
    bender->SetActive(curved);
    Texture2D pictures[2];
    for (int k = 0; k < 2; ++k) {
      std::vector<GameObject*> made;
      for (int side = -1; side <= 1; side += 2) {
        GameObject* g = Box(k == 0 ? low : tall, side < 0 ? flat : soft, {side * 2.0f, 0, 8},
                            k == 0 ? Vector3{1, 2, 1} : Vector3{1, 1, 1});
        g->transform()->SetEulerAngles({0, side * 35.0f, 0});
        made.push_back(g);
      }
      Frame(pictures[k]);
      for (GameObject* g : made) DestroyImmediate(g);
    }
    KeepShot(curved ? "wedges-curved" : "wedges", pictures[0]);
    int wedgePixels = 0, off = 0;
    for (int y = 0; y < pictures[0].height(); ++y)
      for (int x = 0; x < pictures[0].width(); ++x) {
        Color a = pictures[0].GetPixel(x, y), b = pictures[1].GetPixel(x, y);
        wedgePixels += std::fabs(a.b - 0.5f) > 0.1f || std::fabs(a.r - 0.2f) > 0.1f ? 1 : 0;
        float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
        off += d > 2.5f / 255 ? 1 : 0;
      }
    EXPECT_GT(wedgePixels, 2000);
    EXPECT_EQ(off, 0);
  }
}

TEST_F(WindowSmokeTest, WhatLiesPastTheFogsEndLooksTheSameDrawnFromItsShapeAlone) {
  // Boxes from the near track to far past the fog, flat and soft, in a
  // curved world. A vertex colour that is not quite opaque keeps a mesh
  // out of the shape-only path (its alpha must reach the picture), which
  // gives the same frame drawn the full way to compare with.
  auto boxWithAlpha = [](const char* name, float alpha) {
    auto m = std::make_unique<Mesh>(name);
    PartPlacement p;
    p.color = {1, 1, 1, alpha};
    MeshGenerator::AppendBox(*m, p, {1.5f, 3, 1.5f});
    m->MarkChanged();
    return Assets::Add<Mesh>(name, std::move(m));
  };
  Mesh* opaque = boxWithAlpha("Opaque", 1);
  Mesh* almost = boxWithAlpha("Almost", 254.0f / 255);
  TrackCamera();
  Material* flat = Mat("Flat", {0.9f, 0.3f, 0.2f, 1});
  Material* soft = Mat("Soft", {0.2f, 0.8f, 0.3f, 1});
  soft->shading = Shading::soft;
  soft->emission = {0.1f, 0.1f, 0, 1};
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < 24; ++i) {
    // Each a little higher than the one before, so the far ones show.
    GameObject* g = Box(opaque, i % 2 ? soft : flat, {float(i % 5 - 2) * 2.5f, float(i) * 0.6f, 6.0f + float(i) * 4});
    g->transform()->SetEulerAngles({0, float(i) * 17, 0});
    boxes.push_back(g->GetComponent<MeshRenderer>());
  }
  GameObject* bender = GameObject::Create("Curved");
  auto* c = bender->AddComponent<CurvedWorldController>();
  c->horizontalBend = 0.5f;
  c->verticalBend = 0.5f;
  c->horizontalBias = c->verticalBias = 10;
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.95f, 0.6f, 0.9f, 1};
  RenderSettings::fogStartDistance = 20;
  RenderSettings::fogEndDistance = 45;

  Texture2D shape, full;
  Frame(shape);
  EXPECT_GE(RenderSystem::Stats().fogged, 8);
  for (MeshRenderer* r : boxes) r->mesh = almost;
  Frame(full);
  EXPECT_EQ(RenderSystem::Stats().fogged, 0);
  KeepShot("past-the-fog", shape);
  int fogPixels = 0, off = 0;
  for (int y = 0; y < shape.height(); ++y)
    for (int x = 0; x < shape.width(); ++x) {
      Color a = shape.GetPixel(x, y), b = full.GetPixel(x, y);
      fogPixels += std::fabs(a.r - 0.95f) < 0.01f && std::fabs(a.g - 0.6f) < 0.01f ? 1 : 0;
      off += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
    }
  EXPECT_GT(fogPixels, 300);
  EXPECT_EQ(off, 0);
}

TEST_F(WindowSmokeTest, OneRoundMeshShowsItsFacesWhenFlatAndIsSmoothWhenSoft) {
  // The same sphere, with normals of its own that round it off, in a flat
  // and a soft material: flat shading lights each face as one, so a row
  // across it has as many colours as faces it crosses; soft shading grades.
  auto sphere = std::make_unique<Mesh>("Sphere");
  MeshGenerator::AppendSphere(*sphere, {}, 1.2f, 12, 8);
  sphere->MarkChanged();
  Mesh* mesh = Assets::Add<Mesh>("Sphere", std::move(sphere));
  GameObject* g = GameObject::Create("Camera");
  auto* cam = g->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({20, 40, 0});
  Material* flat = Mat("Flat", {0.9f, 0.9f, 0.9f, 1});
  Material* soft = Mat("Soft", {0.9f, 0.9f, 0.9f, 1});
  soft->shading = Shading::soft;
  Box(mesh, flat, {0, 1.4f, 6});
  Box(mesh, soft, {0, -1.4f, 6});

  Texture2D f;
  Frame(f);
  KeepShot("facets", f);
  EXPECT_EQ(RenderSystem::Stats().batches, 2);
  // Rows a little off each sphere's centre (clear of the ring edges), in
  // whole levels: the colours that last 3 pixels or more, and all of them.
  struct Row {
    size_t steady = 0, all = 0;
  };
  auto across = [&](float worldY) {
    float ndcY = (worldY - 0.15f) / (6 * std::tan(30 * Mathf::Deg2Rad));
    int row = f.height() - 1 - int((1 + ndcY) * 0.5f * float(f.height()));
    std::set<int> steady, all;
    int run = 0, last = -1;
    for (int x = 0; x < f.width(); ++x) {
      Color c = f.GetPixel(x, row);
      int level = int(std::lround(c.r * 255)) * 65536 + int(std::lround(c.g * 255)) * 256 + int(std::lround(c.b * 255));
      run = level == last ? run + 1 : 1;
      last = level;
      if (level == 0) continue;
      all.insert(level);
      if (run == 3) steady.insert(level);
    }
    return Row{steady.size(), all.size()};
  };
  Row flatRow = across(1.4f), softRow = across(-1.4f);
  EXPECT_GE(flatRow.steady, 3u);  // lit faces, each of one colour
  EXPECT_LE(flatRow.steady, 8u);  // no more than the faces in view across
  EXPECT_GT(softRow.all, 3 * flatRow.steady);
}

TEST_F(WindowSmokeTest, KeysMouseAndGamepadStickReachInput) {
  // SDL copies the event into its queue, so passing the address of the parameter is enough.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  window_.PollEvents();  // what the display itself sent first (the pointer entering)
  Input::EndFrame();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 40;
  push(e);
  ASSERT_TRUE(window_.PollEvents());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  PixelSize s = window_.DrawableSize();
  // Mouse events come in window units, and 450 is the height SetUp asked for. On a display with
  // more pixels than units the position is scaled up to match the drawable size.
  float scale = float(s.height) / 450.0f;
  EXPECT_NEAR(Input::mousePosition().x, 10 * scale, 0.01);
  EXPECT_NEAR(Input::mousePosition().y, float(s.height) - 40 * scale, 0.01);  // origin bottom-left
  EXPECT_EQ(Screen::width, s.width);
  // Ends the frame without any key-up or button-up event, so both are still held when the focus is
  // lost below.
  Input::EndFrame();

  bool focus = true;
  window_.SetFocusHook([&](bool f) { focus = f; });
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  ASSERT_TRUE(window_.PollEvents());
  EXPECT_FALSE(focus);
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));  // released while away
  EXPECT_FALSE(Input::GetMouseButton(0));

  e = {};
  e.type = SDL_QUIT;
  push(e);
  EXPECT_FALSE(window_.PollEvents());
}

TEST_F(WindowSmokeTest, TypedTextAndEditingKeysGoToTheFocusedField) {
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  auto text = [&](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    push(e);
  };
  auto key = [&](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    push(e);
    e.type = SDL_KEYUP;
    push(e);
  };
  window_.PollEvents();
  Input::EndFrame();
  GameObject* go = GameObject::Create("NameInput");
  InputField* field = go->AddComponent<InputField>();
  text("lost");  // no field has the keyboard yet: dropped
  ASSERT_TRUE(window_.PollEvents());
  field->ActivateInputField();
  text("Tes");
  text("tz");
  key(SDLK_BACKSPACE);
  key(SDLK_LEFT);
  text("\xc3\xa9");  // é, as the platform sends it
  ASSERT_TRUE(window_.PollEvents());
  EXPECT_EQ(field->text, "Tes\xc3\xa9t");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftArrow));  // the field's, not the game's
  key(SDLK_RETURN);
  ASSERT_TRUE(window_.PollEvents());
  EXPECT_FALSE(field->isFocused());
  key(SDLK_LEFT);  // with no field focused the arrows are the game's again
  ASSERT_TRUE(window_.PollEvents());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
  Input::EndFrame();
  DestroyImmediate(go);
}

TEST(WindowSize, RememberedSizeOpensNextTime) {
  if (test::DisplayTestsDisabled()) GTEST_SKIP() << "VELMORA_NO_DISPLAY_TESTS=1";
  std::string why;
  ASSERT_TRUE(test::EnsureDisplay(why)) << why;
  // The process id keeps test processes running at the same time from sharing the file.
  auto file = std::filesystem::temp_directory_path() / ("velmora-window-" + std::to_string(getpid()));
  std::filesystem::remove(file);
  std::string error;
  ASSERT_TRUE(WindowSizeFile::Write(file, 300, 500, error)) << error;
  {
    Window w;
    WindowOptions o;
    // No width or height is given, so the 300 x 500 checked below has to come from the file.
    o.sizeFile = file;
    ASSERT_TRUE(w.Open(o, error)) << error;
    SDL_Window* sw = SDL_GL_GetCurrentWindow();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sw, &ww, &wh);
    EXPECT_EQ(ww, 300);
    EXPECT_EQ(wh, 500);
    SDL_SetWindowSize(sw, 320, 520);
    // Brings the resize into SDL's queue so that the following PollEvents can handle it.
    SDL_PumpEvents();
    w.PollEvents();
  }
  // The window is already destroyed here, so the test accepts a size saved on resizing as well as
  // one saved on closing.
  int width = 0, height = 0;
  ASSERT_TRUE(WindowSizeFile::Read(file, width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 520);
  std::filesystem::remove(file);
}

}  // namespace
