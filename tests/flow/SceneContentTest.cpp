// The shipped scenes and templates carry what the game's components need:
// the fields the scene must set, and the components that must stand on the
// camera, the heroes, the barriers and the screens. Read from the content
// files and from the game as it starts on them, so a component that is
// written but never placed is caught here rather than by a player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShadowBlob.h"
#include "engine/scene/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = VELMORA_CONTENT_DIR;

json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Every component written in the scenes and templates, by class, with the
// file it is in.
struct Placed {
  std::string file;
  json component;
};

void Collect(const json& object, const std::string& file, std::map<std::string, std::vector<Placed>>& out) {
  if (!object.is_object()) return;
  if (object.contains("components"))
    for (const json& c : object["components"]) {
      std::string type = c.value("type", c.value("component", ""));
      out[type].push_back({file, c});
    }
  if (object.contains("children"))
    for (const json& child : object["children"]) Collect(child, file, out);
  if (object.contains("objects"))
    for (const json& o : object["objects"]) Collect(o, file, out);
}

std::map<std::string, std::vector<Placed>> AllPlaced() {
  std::map<std::string, std::vector<Placed>> out;
  for (const char* dir : {"scenes", "templates"})
    for (const auto& e : fs::recursive_directory_iterator(kContent / dir))
      if (e.path().extension() == ".json") Collect(ReadJson(e.path()), e.path().string(), out);
  return out;
}

// The fields a scene and its parts set on one component of one root object.
std::set<std::string> FieldsSet(const std::string& scene, const std::string& root, const std::string& type) {
  std::set<std::string> set;
  json s = ReadJson(kContent / "scenes" / scene);
  for (const json& o : s["objects"])
    if (o.value("name", "") == root && o.contains("components"))
      for (const json& c : o["components"])
        if (c.value("type", "") == type)
          for (auto it = c.begin(); it != c.end(); ++it) set.insert(it.key());
  if (s.contains("parts"))
    for (const json& part : s["parts"]) {
      json p = ReadJson((kContent / "scenes" / scene).parent_path() / part["file"].get<std::string>());
      if (p.contains("override"))
        for (const json& ov : p["override"])
          if (ov.value("path", "") == root && ov.value("component", "") == type)
            for (auto it = ov["fields"].begin(); it != ov["fields"].end(); ++it) set.insert(it.key());
    }
  return set;
}

bool IsUnder(GameObject* g, GameObject* root) {
  for (; g; g = g->parentObject())
    if (g == root) return true;
  return false;
}

class SceneContentTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("scene-content");
    Launch(LaunchOptions(5, "scene-content"));
  }
};

TEST_F(SceneContentTest, TheMainPageIsGivenEveryObjectItWorksWith) {
  ASSERT_TRUE(started_) << error_;
  std::set<std::string> set = FieldsSet("MainGame.json", "MainCamera", "PageMainGame");
  // The fields the main page has no default for: pages, layers, panels,
  // particles, boxes, labels and the templates it copies.
  const char* required[] = {
      "containMainGame", "containHeroConstruct", "containAchievement", "containShopItem", "containHighScore",
      "containOpenBox", "containUIMenu", "containUIPlay", "textTotalSkis", "textTotalKeys", "textSkis", "textKey",
      "parentSkis", "parentKey", "textCoinPlay", "textScorePlay", "textXPointPlay", "textHighScore",
      "containMesItems", "containButtonBuy", "containEffectAddPoint", "panelShowEatItemsLeft",
      "panelShowEatItemsRight", "panelEffectAddPoint", "panelHighScoreNow", "panelGameGuide", "panelMissions",
      "panelChallenge", "panelBonus", "panelCrackGlass", "panelFakeCity", "panelBGEffectBonus",
      "panelTextEffectBonus", "panelTextEffectWinLose", "parSpeedFly", "parReborn", "parSkisCollider",
      "itemShoeLeft", "itemShoeRight", "itemMagnet", "itemRocket", "itemCable", "mesSaveMeBox", "mesNotEnoughKey",
      "bonusFirstBox", "panelShowBuyItems", "enemyLeft", "policeCar", "parentCam", "mesPauseGame", "mesCountTime",
      "mesSetting", "getSkisBox", "getKeysBox", "missionsBox", "challengeBox", "listLanguageBox", "rateBox",
      "shareFBBox", "inviteFBBox", "textNeedKeys", "textTotalKeySave", "buttonPause", "textTapToPlay",
      "textButMission", "textButChallenge", "textButTopRun", "textButHero", "textButShop", "textButOnline",
      "textButApply", "textButCancel", "textTitleBonusFirst", "textContentBonusFirst", "textButtonBonusFirst",
      "textNoteGetFree"};
  for (const char* f : required) EXPECT_TRUE(set.count(f)) << "the main scene sets PageMainGame." << f;
}

TEST_F(SceneContentTest, TheCameraCarriesTheBalloonFogAndTheBackdropItFades) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page);
  auto* fog = page->gameObject()->GetComponent<ChangeHeightFog>();
  ASSERT_TRUE(fog) << "the main camera has ChangeHeightFog";
  EXPECT_FALSE(fog->enabled()) << "off until a balloon climbs";
  EXPECT_EQ(fog->fogOrigin, Vector2(70, 130));
  EXPECT_EQ(fog->fogMinValue, Vector2(0, 30));
  EXPECT_FLOAT_EQ(fog->maxHeight, 50);
  ASSERT_TRUE(fog->matBGFakeCity);
  GameObject* city = Modules::panelFakeCity.Get();
  ASSERT_TRUE(city) << "the skyline is registered";
  EXPECT_TRUE(city->activeInHierarchy()) << "the normal scenes show it";
  std::vector<MeshRenderer*> meshes;
  city->GetComponentsInChildren<MeshRenderer>(meshes, true);
  ASSERT_FALSE(meshes.empty());
  for (MeshRenderer* m : meshes) EXPECT_EQ(m->material.Get(), fog->matBGFakeCity.Get()) << "the fog fades this material";
}

TEST_F(SceneContentTest, TheRunsParticlesStandWhereTheyArePlayed) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page);
  GameObject* rig = page->parentCam.Get();
  ASSERT_TRUE(rig) << "parentCam";
  for (GameObject* g : {Modules::parReborn.Get(), Modules::parSkisCollider.Get(), Modules::parSpeedFly.Get()}) {
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->GetComponent<ParticleSystem>()) << g->name() << " has its particles on itself";
  }
  EXPECT_TRUE(IsUnder(Modules::parReborn.Get(), rig)) << "the revive burst rises with the track";
  EXPECT_TRUE(Modules::parSpeedFly.Get()->GetComponent<RotateParticleSpeed>()) << "the streaks tilt with the screen";
}

TEST_F(SceneContentTest, EveryHeroCastsHisShadowOnTheGroundByRay) {
  ASSERT_FALSE(Modules::listHeroUse.empty());
  const uint32_t ground = LayerMask::GetMask({"VAV-Terrain", "VAV-Barrier"});
  const uint32_t hero = LayerMask::GetMask({"VAV-Hero"});
  for (auto& r : Modules::listHeroUse) {
    GameObject* h = r.Get();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->GetComponent<HeroController>() && h->GetComponent<Rigidbody>()) << h->name();
    auto* shadow = h->GetComponent<ShadowFixed>();
    ASSERT_TRUE(shadow) << h->name() << " has ShadowFixed";
    ASSERT_TRUE(shadow->fakeShadow && shadow->fakeShadow->GetComponent<ShadowBlob>()) << h->name();
    ASSERT_TRUE(shadow->pointRaycast) << h->name();
    EXPECT_TRUE(IsUnder(shadow->pointRaycast.Get(), h)) << "the ray starts at the hero";
    EXPECT_EQ(uint32_t(shadow->colliderAllow) & ground, ground) << "ground and roofs catch it";
    EXPECT_EQ(uint32_t(shadow->colliderAllow) & hero, 0u) << "never the hero himself";
    std::vector<ShadowBlob*> glued;
    h->GetComponentsInChildren<ShadowBlob>(glued, true);
    EXPECT_TRUE(glued.empty()) << h->name() << " has no shadow glued to his feet";
  }
  // The menu hero's shadow lies on the track under him.
  GameObject* menuHero = Modules::mainCharacter.Get();
  ASSERT_TRUE(menuHero);
  GameObject* s = menuHero->GetComponent<ShadowFixed>()->shadowShow.Get();
  ASSERT_TRUE(s) << "made on the first frame the main page shows";
  EXPECT_TRUE(s->activeInHierarchy());
  EXPECT_NEAR(s->transform()->position().y, Modules::pointHeroTerrain + 0.1f, 0.05f);
}

TEST_F(SceneContentTest, MovingBarriersSoundTheirHorn) {
  GameObject* pool = Modules::poolTerrains.Get();
  ASSERT_TRUE(pool);
  std::vector<BarrierController*> barriers;
  pool->GetComponentsInChildren<BarrierController>(barriers, true);
  int moving = 0;
  for (BarrierController* b : barriers) {
    if (b->speedMove == 0) continue;
    ++moving;
    EXPECT_TRUE(b->audioHorn) << b->gameObject()->name() << " has a horn";
    EXPECT_TRUE(b->listLights) << b->gameObject()->name() << " has headlights";
  }
  EXPECT_GE(moving, 3) << "every look has a moving barrier";
}

TEST_F(SceneContentTest, TheHeadStartButtonHasItsLock) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page && page->panelShowBuyItems);
  Transform* lock = page->panelShowBuyItems->transform()->Find("IconLock");
  ASSERT_TRUE(lock) << "the run-start button template has IconLock";
  EXPECT_TRUE(lock->GetComponent<Image>());
  EXPECT_GT(lock->gameObject()->childCount(), 0);
}

TEST_F(SceneContentTest, LoadingEndsWithTheTransitionPanel) {
  EXPECT_TRUE(FieldsSet("LoadData.json", "Loader", "LoadController").count("effectPanel"));
  auto placed = AllPlaced();
  int opening = 0;
  for (const Placed& p : placed["RunEffectPanel"]) opening += p.component.value("startOpen", true);
  EXPECT_EQ(opening, 1) << "the main scene opens behind one panel";
  EXPECT_EQ(placed["RunEffectPanel"].size(), 2u) << "one closes the loading scene, one opens the main scene";
}

TEST_F(SceneContentTest, EachEffectComponentIsPlacedAndTheSceneSetsTheirFields) {
  auto placed = AllPlaced();
  for (const char* type : {"CallAniRandom", "RotateQuads", "RotateParticleSpeed", "AutoScaleUILabel", "DisableMe",
                           "DeactiveMessageBox", "PlayAudioOnEnable", "DebugController", "ShadowFixed",
                           "ChangeLightFence", "CurvedController", "RotateSkyBox", "ChangeHeightFog"})
    EXPECT_FALSE(placed[type].empty()) << type << " is placed in the shipped content";
  for (const Placed& p : placed["CurvedController"])
    for (const char* f : {"maxXBend", "minXBend", "maxXBias", "minXBias", "maxYBend", "minYBend", "maxYBias", "minYBias"})
      EXPECT_TRUE(p.component.contains(f)) << p.file << ": CurvedController." << f;
  for (const Placed& p : placed["CameraController"])
    for (const char* f : {"originPoint", "originAngle"})
      EXPECT_TRUE(p.component.contains(f)) << p.file << ": CameraController." << f;
  for (const Placed& p : placed["ButtonStatus"])
    for (const char* f : {"enableColorBackground", "disableColorBackground", "enableColorText", "disableColorText"})
      EXPECT_TRUE(p.component.contains(f)) << p.file << ": ButtonStatus." << f;
  for (const Placed& p : placed["CallAniRandom"]) EXPECT_TRUE(p.component.contains("myAnimator")) << p.file;
  // The debug read-out is there for developers, off in play: never woken,
  // so it registers nothing.
  EXPECT_FALSE(Modules::textDebug) << "the debug read-out is switched off in the scene";
}

}  // namespace
