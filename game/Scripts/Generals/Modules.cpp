/*
 * Carries out small shared operations on the static game state: sound playback, digit parsing,
 * object-tree helpers and the score-server addresses. Effect sounds share one pool of players, and
 * coin sounds also carry their timing and pitch from call to call in static fields. The two tree
 * helpers recurse through child objects and accept a null root. SetScoreServerBase must run before
 * the six script addresses are used, since they start out empty.
 */
#include "game/Scripts/Generals/Modules.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace velmora {

const char* StatusGameName(StatusGame s) {
  switch (s) {
    case StatusGame::menu: return "menu";
    case StatusGame::start: return "start";
    case StatusGame::play: return "play";
    case StatusGame::pause: return "pause";
    case StatusGame::flyScene: return "flyScene";
    case StatusGame::over: return "over";
    case StatusGame::bonusEffect: return "bonusEffect";
    case StatusGame::stop: return "stop";
  }
  return "unknown";
}

void Modules::PlayAudioClipFree(AudioClip* audio, bool typeCoin) {
  if (!audio || volumeAction <= 0) return;
  float now = Time::time();
  if (typeCoin) {
    // A coin less than 0.1 s after the last coin sound is dropped before oldTime changes, so it
    // neither sounds nor raises the pitch.
    if (now - oldTimePlayCoin < 0.1f) return;
    if (oldTime == 0) {
      oldTime = now;
      pitchCoin = minPitchCoin;
    } else {
      float previous = oldTime;
      oldTime = now;
      // Gaps under 0.5 s climb one step: with the defaults 0.75, 0.79, 0.83 and on to the 0.95
      // cap. A longer gap starts again at 0.75.
      if (now - previous < 0.5f) {
        pitchCoin = std::min(pitchCoin + numChangePith, maxPitchCoin);
      } else {
        pitchCoin = minPitchCoin;
      }
    }
  }
  AudioSource* player = nullptr;
  for (auto& r : audioSource) {
    AudioSource* a = r.Get();
    if (a && !a->isPlaying()) {
      player = a;
      break;
    }
  }
  if (!player) {
    // All busy: the first player's sound is cut.
    for (auto& r : audioSource)
      if ((player = r.Get())) break;
  }
  if (!player) return;
  player->clip = audio;
  if (typeCoin) {
    player->pitch = pitchCoin;
    oldTimePlayCoin = now;
  } else {
    // Pool players are shared, so a pitch left behind by a coin has to be undone.
    player->pitch = 1;
  }
  player->Play();
}

void Modules::PlayAudioClipLoop(AudioClip* audio, Transform* tran) {
  if (!tran) return;
  GameObject* g = tran->gameObject();
  AudioSource* player = g->GetComponent<AudioSource>();
  if (!player) player = g->AddComponent<AudioSource>();
  player->clip = audio;
  player->volume = float(volumeBackground);
  player->loop = true;
  player->Play();
}

int Modules::IntParseFast(const std::string& value) {
  // Wraps on overflow like the 32-bit arithmetic it mirrors.
  uint32_t result = 0;
  // Each digit shifts the earlier ones up: "42" gives 4, then 4 * 10 + 2 = 42. An empty string
  // gives 0.
  for (char c : value) result = result * 10u + uint32_t(int(c) - int('0'));
  return int32_t(result);
}

GameObject* Modules::GetChildObject(GameObject* obj, const std::string& name) {
  if (!obj) return nullptr;
  for (int i = 0; i < obj->childCount(); ++i) {
    GameObject* child = obj->childObject(i);
    if (child->name() == name) return child;
    if (child->childCount() > 0)
      if (GameObject* found = GetChildObject(child, name)) return found;
  }
  return nullptr;
}

void Modules::SetLayer(GameObject* parent, const std::string& layerName, bool includeChildren) {
  if (!parent) return;
  int layer = LayerMask::NameToLayer(layerName);
  if (layer < 0) return;  // an unknown name leaves the layer as it is
  parent->SetLayer(layer);
  if (!includeChildren) return;
  for (int i = 0; i < parent->childCount(); ++i) SetLayer(parent->childObject(i), layerName, true);
}

void Modules::CheckShowAds() {
  // With timeShowInterstitial at 2 the counter goes 0, 1, 0, wrapping on every second call.
  if (runTimeShowInterstitial < timeShowInterstitial - 1) {
    ++runTimeShowInterstitial;
  } else {
    runTimeShowInterstitial = 0;
  }
}

void Modules::SetScoreServerBase(const std::string& baseAddress) {
  std::string b = baseAddress;
  if (!b.empty() && b.back() != '/') b += '/';
  linkPost = b + "PostScoreVelmora.php";
  linkGet = b + "GetScoreVelmora.php";
  linkGetCountry = b + "GetScoreCountryVelmora.php";
  linkGetDataMultiplayer = b + "GetDataMultiplayerVelmora.php";
  linkGetMissions = b + "GetMissions.php";
  linkGetChallenge = b + "GetChallenge.php";
}

}  // namespace velmora
