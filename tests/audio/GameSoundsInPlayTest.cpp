// The game's own sound rules heard through the mixer: the coin's rising
// pitch and the music switch.
#include <gtest/gtest.h>

#include <vector>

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
#include "game/Scripts/Generals/Modules.h"

namespace velmora {
namespace {

class GameSoundsInPlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(AudioContent::LoadDirectory(std::string(VELMORA_CONTENT_DIR) + "/audio", error)) << error;
  }
  static void TearDownTestSuite() { Assets::Clear(); }
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    AudioSystem::ResetForTests();
    Modules::ResetToDefaults();
    GameObject* pool = GameObject::Create("ListResources");
    for (int i = 0; i < 4; ++i) Modules::audioSource.emplace_back(pool->AddComponent<AudioSource>());
  }
  void TearDown() override {
    Modules::ResetToDefaults();
    Engine::Shutdown();
    AudioSystem::ResetForTests();
  }
  static std::vector<float> Hear(int frames) {
    AudioSystem::Update();
    std::vector<float> out(size_t(2 * frames));
    AudioSystem::Render(out.data(), frames);
    return out;
  }
  static void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.01) Engine::Tick(0.01f);
  }
};

TEST_F(GameSoundsInPlayTest, QuickCoinsRiseInPitch) {
  AudioClip* coin = Assets::Find<AudioClip>("EatCoin");
  ASSERT_NE(coin, nullptr);
  const double b5 = 987.77, rate = AudioSystem::outputRate();
  const int frames = int(0.045 * rate);  // inside the first of the ping's two tones
  Run(0.2);
  Modules::PlayAudioClipFree(coin, true);
  auto first = Hear(frames);
  Run(0.2);
  Modules::PlayAudioClipFree(coin, true);
  auto second = Hear(frames);
  // Each ping is heard at its own pitch: 0.75, then 0.79 of the clip's B5.
  EXPECT_GT(ToneEnergy(first.data(), size_t(frames), 2, b5 * 0.75, rate),
            4 * ToneEnergy(first.data(), size_t(frames), 2, b5, rate));
  // The second mix holds the new ping and the tail of the first; its own
  // tone must stand out over the old pitch.
  EXPECT_GT(ToneEnergy(second.data(), size_t(frames), 2, b5 * 0.79, rate),
            ToneEnergy(second.data(), size_t(frames), 2, b5 * 0.75, rate));
}

TEST_F(GameSoundsInPlayTest, MusicSwitchSilencesAtOnceAndRestartsFromTheTop) {
  GameObject* camera = GameObject::Create("MainCamera");
  AudioClip* music = Assets::Find<AudioClip>("audioBackgrond");
  ASSERT_NE(music, nullptr);
  Modules::PlayAudioClipLoop(music, camera->transform());
  Hear(4800);
  Run(3.0);
  AudioSource* player = camera->GetComponent<AudioSource>();
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(player->time(), 3.0f, 0.02f);

  Modules::volumeBackground = 0;
  Modules::PlayAudioClipLoop(music, camera->transform());
  Hear(int(0.006 * AudioSystem::outputRate()));  // the 5 ms ramp
  for (float s : Hear(4800)) ASSERT_EQ(s, 0.0f);

  Modules::volumeBackground = 1;
  Modules::PlayAudioClipLoop(music, camera->transform());
  EXPECT_NEAR(player->time(), 0.0f, 1e-4f);
  auto again = Hear(4800);
  EXPECT_GT(MeasureLevels(again, AudioSystem::outputRate()).rmsDb, -40.0) << "heard again";
}

}  // namespace
}  // namespace velmora
