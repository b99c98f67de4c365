/*
 * Drives sound players through the engine's clock and the mixer and checks what comes out, by
 * position in the clip and by measured tone. Most tests open no device, so the test itself asks
 * for a mix: Engine::Tick moves the players' positions, AudioSystem::Update passes their state on,
 * and Render fills a stereo buffer. The two device tests use SDL's disk driver instead, where the
 * output is pulled without the caller. The audio system's state is static, so the fixture resets
 * it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ClipAnalysis.h"
#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameTypes.h"

namespace velmora {
namespace {

constexpr int kRate = 44100;

std::vector<float> Sine(double hertz, double seconds, float amplitude = 0.5f) {
  std::vector<float> x(size_t(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * float(std::sin(2 * M_PI * hertz * double(i) / kRate));
  return x;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    AudioSystem::ResetForTests();
  }
  // Runs after the test body has returned, so clips that were locals of the test are already
  // destroyed while their players still exist until Engine::Shutdown.
  void TearDown() override {
    Engine::Shutdown();
    AudioSystem::ResetForTests();
  }
  static void Run(double seconds) {
    // The small slack keeps rounding in the summed steps from adding a tick: 0.5 gives 50 ticks of
    // 0.01 s.
    for (double t = 0; t < seconds - 1e-9; t += 0.01) Engine::Tick(0.01f);
  }
  static AudioSource* Player(const char* name = "player") {
    return GameObject::Create(name)->AddComponent<AudioSource>();
  }
  // SDL's disk driver: a real device whose output lands in a file, named
  // after `tag` and this process. The caller removes the file.
  static std::filesystem::path UseDiskDevice(const std::string& tag) {
    auto file = std::filesystem::temp_directory_path() /
                ("velmora-audio" + tag + "-" + std::to_string(::getpid()) + ".raw");
    // Has to happen before AudioSystem::Init, because SDL chooses its driver when its audio
    // starts. The variables belong to the process and stay set after the test.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    return file;
  }
  // What the mixer makes of the players now, as a device would hear it.
  static std::vector<float> Hear(int frames) {
    // Update must come first, or Render would mix the players as they stood at the previous
    // Update. The buffer holds two interleaved floats per frame. This works only while no device
    // is open, since Render then returns true.
    AudioSystem::Update();
    std::vector<float> out(size_t(2 * frames));
    EXPECT_TRUE(AudioSystem::Render(out.data(), frames));
    return out;
  }
};

TEST_F(AudioSourceTest, SoundRunsOnItsOwnClock) {
  AudioClip clip("one second", Sine(440, 1.0), kRate);
  AudioSource* a = Player();
  a->clip = &clip;
  a->Play();
  EXPECT_TRUE(a->isPlaying());

  // The pause box stops game time; a click in it must still sound.
  Time::SetTimeScale(0);
  Run(0.5);
  // The tolerance is one tick of 0.01 s plus a little for rounding.
  EXPECT_NEAR(a->time(), 0.5f, 0.011f);
  EXPECT_TRUE(a->isPlaying());

  // The window in the background holds every sound.
  AudioSystem::SetPaused(true);
  Run(2.0);
  EXPECT_NEAR(a->time(), 0.5f, 0.011f);
  AudioSystem::SetPaused(false);
  Run(0.3);
  EXPECT_NEAR(a->time(), 0.8f, 0.011f);
  // 0.8 s plus 0.3 s passes the end of the one-second clip, so the player stops by itself and its
  // time returns to 0. The play count still holds the one Play.
  Run(0.3);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(a->time(), 0.0f);
  EXPECT_EQ(a->playCount(), 1);
}

TEST_F(AudioSourceTest, PitchLoopAndPause) {
  AudioClip clip("half second", Sine(440, 0.5), kRate);
  AudioSource* a = Player();
  a->clip = &clip;
  a->pitch = 2;
  a->Play();
  Run(0.2);
  // 0.2 s at pitch 2 covers 0.4 s of the clip. A tick now moves 0.02 s of clip, so the tolerance
  // doubles as well.
  EXPECT_NEAR(a->time(), 0.4f, 0.021f);
  a->pitch = 1;  // from here at normal speed
  // The new pitch may count only from here: 0.4 + 0.05 gives 0.45, whereas applying pitch 1 to the
  // whole 0.25 s played would give 0.25.
  AudioSystem::Update();
  Run(0.05);
  EXPECT_NEAR(a->time(), 0.45f, 0.021f);
  Run(0.1);
  EXPECT_FALSE(a->isPlaying());

  a->loop = true;
  a->Play();
  // 0.7 s into a looping clip of 0.5 s is one full pass plus 0.2 s.
  Run(0.7);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(a->time(), 0.2f, 0.011f) << "a loop's time wraps";
  a->Pause();
  EXPECT_FALSE(a->isPlaying());
  Run(1.0);
  a->UnPause();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(a->time(), 0.2f, 0.011f) << "a pause holds the place";
  a->Stop();
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(AudioSourceTest, SwitchingOffStopsAndPlayOnAwakeStartsAgain) {
  AudioClip clip("music", Sine(220, 2.0), kRate);
  AudioSource* a = Player();
  a->clip = &clip;
  a->loop = true;
  a->playOnAwake = true;
  a->Play();
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  // Play on an inactive object is ignored rather than remembered, so the count stays at 1. The
  // second play comes from playOnAwake when the object is switched on again.
  a->Play();
  EXPECT_FALSE(a->isPlaying()) << "a switched-off player cannot play";
  EXPECT_EQ(a->playCount(), 1);
  a->gameObject()->SetActive(true);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(a->playCount(), 2);
}

TEST_F(AudioSourceTest, WithoutADevicePlayersMixOnDemand) {
  // Nothing has called AudioSystem::Init in this test, which is what leaves mixing to the caller.
  EXPECT_FALSE(AudioSystem::deviceOpen());
  AudioClip clip("tone", Sine(1000, 0.2), kRate);
  AudioSource* a = Player();
  a->clip = &clip;
  a->Play();
  auto out = Hear(4800);
  EXPECT_EQ(AudioSystem::voiceCount(), 1);
  // A stride of 2 picks the left channel out of the interleaved pairs. The tone's amplitude of 0.5
  // should measure 0.25.
  EXPECT_NEAR(ToneEnergy(out.data(), 4800, 2, 1000, AudioSystem::outputRate()), 0.25, 0.02);

  // Music switched off is volume 0; a muted player is silent too; both
  // keep their place.
  for (auto silence : {+[](AudioSource* s) { s->volume = 0; }, +[](AudioSource* s) { s->mute = true; }}) {
    // The first pass leaves the volume at 0, so both settings are put back before the second pass
    // tries mute alone.
    a->volume = 1;
    a->mute = false;
    a->loop = true;
    a->Play();
    Hear(480);
    silence(a);
    // Silence is reached through a short fade, so this block may still hold sound. Only the block
    // after it can be compared with exactly 0.
    Hear(480);  // the ramp down
    auto quiet = Hear(480);
    for (float s : quiet) ASSERT_EQ(s, 0.0f);
    EXPECT_TRUE(a->isPlaying());
  }

  a->volume = 1;
  a->mute = false;
  a->loop = false;
  a->Play();
  // 0.3 s outlasts the 0.2 s clip, and with looping off the player ends.
  Run(0.3);
  auto after = Hear(480);
  for (float s : after) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(AudioSystem::trackedCount(), 0) << "finished players are forgotten";
  EXPECT_EQ(AudioSystem::voiceCount(), 0);
}

TEST_F(AudioSourceTest, BeyondTheLimitMusicAndTheNewestSoundsAreHeard) {
  // Each one-shot holds a different constant, so the mean of the mix tells
  // which of them are heard; the music is a sine, whose mean is 0.
  const int kSounds = AudioSystem::kMaxVoices + 8;
  std::vector<std::unique_ptr<AudioClip>> clips;
  AudioClip music("music", Sine(1000, 1.0, 0.1f), kRate);
  AudioSource* m = Player("music");
  m->clip = &music;
  m->loop = true;
  m->Play();
  std::vector<AudioSource*> players;
  for (int i = 0; i < kSounds; ++i) {
    // Sound i holds the constant 0.0005 * (i + 1) for one second, so each one adds its own known
    // amount to the mean.
    clips.push_back(std::make_unique<AudioClip>("c", std::vector<float>(kRate, 0.0005f * float(i + 1)), kRate));
    players.push_back(Player());
    players.back()->clip = clips.back().get();
    players.back()->Play();
  }
  auto out = Hear(4800);
  EXPECT_EQ(AudioSystem::voiceCount(), AudioSystem::kMaxVoices);
  EXPECT_EQ(AudioSystem::droppedCount(), kSounds + 1 - AudioSystem::kMaxVoices);
  double mean = 0;
  for (int i = 0; i < 4800; ++i) mean += out[size_t(2 * i)];
  mean /= 4800;
  double expected = 0;
  // Music takes one voice, leaving kMaxVoices - 1 for the sounds started last. The loop therefore
  // begins at i = 9, and the nine oldest, 0 to 8, are missing from the sum.
  for (int i = kSounds - (AudioSystem::kMaxVoices - 1); i < kSounds; ++i) expected += 0.0005 * (i + 1);
  EXPECT_NEAR(mean, expected, 1e-4);
  EXPECT_NEAR(ToneEnergy(out.data(), 4800, 2, 1000, AudioSystem::outputRate()), 0.05, 0.005) << "music heard";
  for (AudioSource* p : players) EXPECT_TRUE(p->isPlaying()) << "left out is not stopped";
}

TEST_F(AudioSourceTest, ClipsMadeOnFirstUseWaitForSomethingToMix) {
  const std::string text = R"({"sounds": [{"name": "lazy tone", "peak": -6, "layers": [{"wave": "sine",
      "freq": 1000, "length": 0.5, "envelope": {"attack": 0.001, "decay": 0.01, "sustain": 1, "release": 0.01}}]}]})";
  std::string error;
  AudioContent::SetSynthesis(AudioContent::Synthesis::Now);
  ASSERT_TRUE(AudioContent::LoadTexts({{"lazy.json", text}}, error)) << error;
  // Copied rather than referenced, so the samples made at once are still there to compare after
  // the same text is loaded a second time.
  const std::vector<float> made = Assets::Find<AudioClip>("lazy tone")->samples;
  ASSERT_FALSE(made.empty());
  AudioContent::SetSynthesis(AudioContent::Synthesis::OnFirstUse);
  ASSERT_TRUE(AudioContent::LoadTexts({{"lazy.json", text}}, error)) << error;
  // Looked up again after the second load, since this is the clip whose samples are still to be
  // made.
  AudioClip* clip = Assets::Find<AudioClip>("lazy tone");
  AudioSource* a = Player();
  a->clip = clip;
  a->loop = true;
  a->Play();
  // Nothing mixes: the clip stays unmade, its voice counts all the same.
  for (int i = 0; i < 3; ++i) {
    Run(0.05);
    AudioSystem::Update();
    EXPECT_TRUE(clip->pending());
    EXPECT_EQ(AudioSystem::voiceCount(), 1);
    EXPECT_TRUE(a->isPlaying());
  }
  // The first mix asked for makes it and hears it where the player is.
  std::vector<float> out(2 * 4800);
  // Render is called directly because the loop above has just run Update. Asking for this mix is
  // what makes the samples, and they must equal those made at load time.
  EXPECT_TRUE(AudioSystem::Render(out.data(), 4800));
  EXPECT_FALSE(clip->pending());
  EXPECT_EQ(clip->samples, made);
  EXPECT_NEAR(ToneEnergy(out.data(), 4800, 2, 1000, AudioSystem::outputRate()),
              ToneEnergy(Hear(4800).data(), 4800, 2, 1000, AudioSystem::outputRate()), 0.01);
  EXPECT_GT(ToneEnergy(out.data(), 4800, 2, 1000, AudioSystem::outputRate()), 0.01);
  // The synthesis mode is static and would otherwise carry over into later tests. The player is
  // stopped before Clear drops the clip it uses.
  AudioContent::SetSynthesis(AudioContent::Synthesis::Now);
  a->Stop();
  Assets::Clear();
}

TEST_F(AudioSourceTest, DestroyedPlayersAndClipsLeaveNoVoice) {
  auto clip = std::make_unique<AudioClip>("tone", Sine(500, 1.0), kRate);
  AudioSource* a = Player("a");
  AudioSource* b = Player("b");
  a->clip = clip.get();
  b->clip = clip.get();
  a->loop = b->loop = true;
  a->Play();
  b->Play();
  Hear(480);
  EXPECT_EQ(AudioSystem::voiceCount(), 2);
  DestroyImmediate(a->gameObject());
  Hear(480);
  EXPECT_EQ(AudioSystem::voiceCount(), 1);
  EXPECT_EQ(AudioSystem::trackedCount(), 1);

  clip.reset();  // the mixer must not read the freed samples
  std::vector<float> out(960);
  // There is deliberately no Update between freeing the clip and this mix: destroying the clip
  // must itself silence the voice. The later Update only has to forget the player.
  EXPECT_TRUE(AudioSystem::Render(out.data(), 480));
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_FALSE(b->isPlaying());
  AudioSystem::Update();
  EXPECT_EQ(AudioSystem::trackedCount(), 0);
}

TEST_F(AudioSourceTest, ADeviceOpenedOnAThreadIsTakenOverByInitOrClosedByShutdown) {
  auto file = UseDiskDevice("-opened-ahead");
  std::string error;
  // A first open and close finds out whether this SDL build has the disk driver at all; if not,
  // the test is skipped instead of failing.
  if (!AudioSystem::Init(error)) GTEST_SKIP() << "no disk sound driver: " << error;
  AudioSystem::Shutdown();
  // In the second pass Init is never called, so Shutdown alone has to deal with the device being
  // opened in the background.
  for (bool takenOver : {true, false}) {
    AudioSystem::OpenDeviceInBackground();
    EXPECT_FALSE(AudioSystem::deviceOpen()) << "nothing is the game's before Init";
    if (takenOver) {
      ASSERT_TRUE(AudioSystem::Init(error)) << error;
      EXPECT_TRUE(AudioSystem::deviceOpen());
      EXPECT_GT(AudioSystem::outputRate(), 0);
      EXPECT_GT(AudioSystem::lastOpenMs(), 0);
    }
    AudioSystem::Shutdown();
    EXPECT_FALSE(AudioSystem::deviceOpen());
  }
  // Shutdown closed what Init never took: the device opens again.
  ASSERT_TRUE(AudioSystem::Init(error)) << error;
  AudioSystem::Shutdown();
  std::filesystem::remove(file);
}

TEST_F(AudioSourceTest, ADevicePullsTheMixFromItsOwnThread) {
  auto file = UseDiskDevice("");
  std::string error;
  if (!AudioSystem::Init(error)) GTEST_SKIP() << "no disk sound driver: " << error;
  ASSERT_TRUE(AudioSystem::deviceOpen());
  const int rate = AudioSystem::outputRate();
  AudioClip clip("tone", Sine(1000, 1.0), kRate);
  AudioSource* a = Player();
  a->clip = &clip;
  a->loop = true;
  a->Play();
  // Tick advances the player's own clock, while the sleep gives the device real time to pull
  // sound: 30 rounds make about 0.3 s.
  for (int i = 0; i < 30; ++i) {
    Engine::Tick(0.01f);
    AudioSystem::Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<float> scratch(64);
  EXPECT_FALSE(AudioSystem::Render(scratch.data(), 32)) << "the device mixes, not the caller";
  // Closing the device first ends the writing, so the file is complete when it is read below.
  AudioSystem::Shutdown();

  std::vector<char> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(file);
  std::vector<float> stereo(bytes.size() / sizeof(float));
  // Copying the bytes into a float vector avoids reading floats through a char buffer. A partial
  // float at the end is dropped by the division above.
  std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
  ASSERT_GT(stereo.size(), size_t(2 * rate / 10)) << "the device pulled at least 0.1 s";
  size_t frames = stereo.size() / 2;
  // Only the last 0.1 s is measured, because the file may begin with silence pulled before the
  // player reached the mixer.
  size_t tail = std::min<size_t>(frames, size_t(rate / 10));
  const float* last = stereo.data() + 2 * (frames - tail);
  EXPECT_NEAR(ToneEnergy(last, tail, 2, 1000, rate), 0.25, 0.03);
}

}  // namespace
}  // namespace velmora
