// The shipped scenes and templates carry what the game's components need:
// the fields the scene must set, and the components that must stand on the
// camera, the heroes, the barriers and the screens. Read from the content
// files and from the game as it starts on them, so a component that is
// written but never placed is caught here rather than by a player.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/picture/Picture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShadowBlob.h"
#include "engine/scene/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/AddChangeMesh.h"
#include "game/Scripts/OtherPage/ChangeMeshHoverboard.h"
#include "game/Scripts/OtherPage/CheckUseSkis.h"
#include "game/Scripts/OtherPage/PageAchievement.h"
#include "game/Scripts/OtherPage/RankingTable.h"
#include "game/Scripts/OtherPage/SkisController.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = VELMORA_CONTENT_DIR;

// A missing file leaves the stream empty, and parse throws on that as it does on malformed text,
// so the calling test fails instead of going on with an empty document.
json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// Every component written in the scenes and templates, by class, with the
// file it is in.
struct Placed {
  // Kept for the failure message, which has to say which content file to open.
  std::string file;
  // A copy of the JSON entry, so it outlives the parsed document it came from.
  json component;
};

// Walks one parsed file depth first. A node may hold "components", "children" or a top-level
// "objects" list, so scenes and single-object templates go through the same function. "override"
// lists are not looked into: a field set only by an override is absent from what this gathers.
void Collect(const json& object, const std::string& file, std::map<std::string, std::vector<Placed>>& out) {
  if (!object.is_object()) return;
  if (object.contains("components"))
    for (const json& c : object["components"]) {
      // The class name is read from "type", or from "component" when there is no "type". An entry
      // with neither is filed under the empty name.
      std::string type = c.value("type", c.value("component", ""));
      out[type].push_back({file, c});
    }
  if (object.contains("children"))
    for (const json& child : object["children"]) Collect(child, file, out);
  if (object.contains("objects"))
    for (const json& o : object["objects"]) Collect(o, file, out);
}

// Counts entries as written in the files, not objects in the running game: a template that is
// copied many times still adds its components once.
std::map<std::string, std::vector<Placed>> AllPlaced() {
  std::map<std::string, std::vector<Placed>> out;
  for (const char* dir : {"scenes", "templates"})
    for (const auto& e : fs::recursive_directory_iterator(kContent / dir))
      if (e.path().extension() == ".json") Collect(ReadJson(e.path()), e.path().string(), out);
  return out;
}

// The fields a scene and its parts set on one component of one root object.
std::set<std::string> FieldsSet(const std::string& scene, const std::string& root, const std::string& type) {
  // Gathers key names only, so a field counts as set whatever its value, and "type" itself is
  // among them. The component's own entry and the overrides in the scene's parts are merged,
  // because a field may be set in either place.
  std::set<std::string> set;
  json s = ReadJson(kContent / "scenes" / scene);
  for (const json& o : s["objects"])
    if (o.value("name", "") == root && o.contains("components"))
      for (const json& c : o["components"])
        if (c.value("type", "") == type)
          for (auto it = c.begin(); it != c.end(); ++it) set.insert(it.key());
  if (s.contains("parts"))
    for (const json& part : s["parts"]) {
      // A part's file name is relative to the folder of the scene that lists it, not to the
      // content root.
      json p = ReadJson((kContent / "scenes" / scene).parent_path() / part["file"].get<std::string>());
      if (p.contains("override"))
        for (const json& ov : p["override"])
          if (ov.value("path", "") == root && ov.value("component", "") == type)
            for (auto it = ov["fields"].begin(); it != ov["fields"].end(); ++it) set.insert(it.key());
    }
  return set;
}

// Climbs the parent chain from g. An object counts as under itself, and a null g gives false.
bool IsUnder(GameObject* g, GameObject* root) {
  for (; g; g = g->parentObject())
    if (g == root) return true;
  return false;
}

class SceneContentTest : public GameFixture {
 protected:
  // Runs once before the first test of the suite, with the data folder prepared before the game is
  // launched under the same name. The tests then share one running game, so a test that changes
  // Modules values or moves objects must put them back for those after it.
  static void SetUpTestSuite() {
    FreshDataDir("scene-content");
    Launch(LaunchOptions(5, "scene-content"));
  }
};

// Checks the files, not the live page. EXPECT inside the loop lets one run list all the missing
// fields instead of stopping at the first.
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
  // Without this, a skyline with no meshes would pass the loop below without checking anything.
  ASSERT_FALSE(meshes.empty());
  // Identity is compared, not appearance: a mesh with its own equal copy of the material would not
  // follow a change made to matBGFakeCity.
  for (MeshRenderer* m : meshes) EXPECT_EQ(m->material.Get(), fog->matBGFakeCity.Get()) << "the fog fades this material";
}

TEST_F(SceneContentTest, TheRunsParticlesStandWhereTheyArePlayed) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page);
  GameObject* rig = page->parentCam.Get();
  ASSERT_TRUE(rig) << "parentCam";
  // GetComponent is asked of the registered object itself, so particles that sit only on a child
  // do not satisfy the check.
  for (GameObject* g : {Modules::parReborn.Get(), Modules::parSkisCollider.Get(), Modules::parSpeedFly.Get()}) {
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->GetComponent<ParticleSystem>()) << g->name() << " has its particles on itself";
  }
  // parentCam is the rig meant here. Only the revive burst has to hang under it; the other two
  // particle objects are not tested for their parent.
  EXPECT_TRUE(IsUnder(Modules::parReborn.Get(), rig)) << "the revive burst rises with the track";
  EXPECT_TRUE(Modules::parSpeedFly.Get()->GetComponent<RotateParticleSpeed>()) << "the streaks tilt with the screen";
}

TEST_F(SceneContentTest, EveryHeroCastsHisShadowOnTheGroundByRay) {
  ASSERT_FALSE(Modules::listHeroUse.empty());
  // Two masks with opposite demands: the shadow's ray must accept both ground layers and must
  // reject the hero layer, or it would stop on the body it starts from.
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
    // Comparing with the whole mask demands both layers. If the two layers were bits 0110 and the
    // ray allowed only 0100, the AND would give 0100, which is not zero but still fails.
    EXPECT_EQ(uint32_t(shadow->colliderAllow) & ground, ground) << "ground and roofs catch it";
    EXPECT_EQ(uint32_t(shadow->colliderAllow) & hero, 0u) << "never the hero himself";
    std::vector<ShadowBlob*> glued;
    // fakeShadow must itself have a ShadowBlob, as asserted above, so this also fails if that
    // object is placed anywhere inside the hero.
    h->GetComponentsInChildren<ShadowBlob>(glued, true);
    EXPECT_TRUE(glued.empty()) << h->name() << " has no shadow glued to his feet";
  }
  // The menu hero's shadow lies on the track under him.
  GameObject* menuHero = Modules::mainCharacter.Get();
  ASSERT_TRUE(menuHero);
  GameObject* s = menuHero->GetComponent<ShadowFixed>()->shadowShow.Get();
  ASSERT_TRUE(s) << "made on the first frame the main page shows";
  EXPECT_TRUE(s->activeInHierarchy());
  // The shadow lies 0.1 above the height of the terrain under the hero. The tolerance accepts 0.05
  // to 0.15, so a shadow level with the ground fails.
  EXPECT_NEAR(s->transform()->position().y, Modules::pointHeroTerrain + 0.1f, 0.05f);
}

TEST_F(SceneContentTest, MovingBarriersSoundTheirHorn) {
  GameObject* pool = Modules::poolTerrains.Get();
  ASSERT_TRUE(pool);
  std::vector<BarrierController*> barriers;
  pool->GetComponentsInChildren<BarrierController>(barriers, true);
  int moving = 0;
  for (BarrierController* b : barriers) {
    // A speed of exactly zero marks a standing barrier, which needs neither horn nor headlights.
    if (b->speedMove == 0) continue;
    ++moving;
    EXPECT_TRUE(b->audioHorn) << b->gameObject()->name() << " has a horn";
    EXPECT_TRUE(b->listLights) << b->gameObject()->name() << " has headlights";
  }
  // Also keeps the loop honest: with no moving barrier in the pool, the checks above would not run
  // at all.
  EXPECT_GE(moving, 3) << "every look has a moving barrier";
}

TEST_F(SceneContentTest, TheHeadStartButtonHasItsLock) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page && page->panelShowBuyItems);
  // Looked up by name on the template's own transform, so renaming the child in the content breaks
  // this.
  Transform* lock = page->panelShowBuyItems->transform()->Find("IconLock");
  ASSERT_TRUE(lock) << "the run-start button template has IconLock";
  EXPECT_TRUE(lock->GetComponent<Image>());
  EXPECT_GT(lock->gameObject()->childCount(), 0);
}

TEST_F(SceneContentTest, LoadingEndsWithTheTransitionPanel) {
  EXPECT_TRUE(FieldsSet("LoadData.json", "Loader", "LoadController").count("effectPanel"));
  auto placed = AllPlaced();
  int opening = 0;
  // An absent startOpen counts as true, and each true adds one. With one entry set to false and
  // one that omits the field, the sum is 0 + 1 = 1.
  for (const Placed& p : placed["RunEffectPanel"]) opening += p.component.value("startOpen", true);
  EXPECT_EQ(opening, 1) << "the main scene opens behind one panel";
  // Together with the sum above this fixes the pair: of exactly two panels, one has startOpen
  // false and the other starts open.
  EXPECT_EQ(placed["RunEffectPanel"].size(), 2u) << "one closes the loading scene, one opens the main scene";
}

TEST_F(SceneContentTest, TheMenuCountersShowAGainButNoLoss) {
  PageMainGame* page = PageMainGame::Instance();
  ASSERT_TRUE(page && page->parentSkis && page->parentKey);
  ASSERT_EQ(Modules::statusGame, StatusGame::menu);
  // A pop-up is detected as a new child of its anchor, so the counts must be taken before
  // EffectAddSkisKeys is called.
  auto effects = [](GameObject* anchor) { return anchor->childCount(); };
  const int skisBefore = effects(page->parentSkis.Get()), keysBefore = effects(page->parentKey.Get());
  // A hoverboard spent and keys paid: the counts went down.
  page->oldValueSkis = Modules::totalSkis + 1;
  page->oldValueKeys = Modules::totalKey + 2;
  page->EffectAddSkisKeys();
  EXPECT_EQ(effects(page->parentSkis.Get()), skisBefore) << "no \"+-1\"";
  EXPECT_EQ(effects(page->parentKey.Get()), keysBefore);
  // If a loss were not remembered, a later gain would be measured from the old, higher count and
  // come out too small.
  EXPECT_EQ(page->oldValueSkis, Modules::totalSkis) << "the new count is remembered all the same";
  // Time is let pass before the label is read, so the test does not demand that the number be
  // right at once.
  Seconds(0.5f);
  EXPECT_EQ(page->textSkis->text, std::to_string(Modules::totalSkis));
  // A gain pops up its "+N".
  page->oldValueSkis = Modules::totalSkis - 2;
  page->EffectAddSkisKeys();
  ASSERT_EQ(effects(page->parentSkis.Get()), skisBefore + 1);
  // The new pop-up is taken to be the last child, after whatever already stood under the anchor.
  GameObject* pop = page->parentSkis->childObject(page->parentSkis->childCount() - 1);
  GameObject* label = Modules::GetChildObject(pop, "TextXPoint");
  ASSERT_TRUE(label && label->GetComponent<Text>());
  EXPECT_EQ(label->GetComponent<Text>()->text, "+2");
  Seconds(0.5f);
}

TEST_F(SceneContentTest, EachEffectComponentIsPlacedAndTheSceneSetsTheirFields) {
  auto placed = AllPlaced();
  // Indexing the map with a class that was not found creates an empty list, so a component that is
  // not placed fails the expectation instead of throwing.
  for (const char* type : {"CallAniRandom", "RotateQuads", "RotateParticleSpeed", "AutoScaleUILabel", "DisableMe",
                           "DeactiveMessageBox", "PlayAudioOnEnable", "DebugController", "ShadowFixed",
                           "ChangeLightFence", "CurvedController", "RotateSkyBox", "ChangeHeightFog", "AutoDisableMe",
                           "DestroyParticle", "AddChangeMesh", "ChangeMeshHoverboard", "CheckUseSkis", "CooldownKey",
                           "CooldownSkis"})
    EXPECT_FALSE(placed[type].empty()) << type << " is placed in the shipped content";
  // The fields these components have no use without.
  const std::map<std::string, std::vector<const char*>> needs = {
      {"AutoDisableMe", {"imageCheck"}},
      {"DestroyParticle", {"timeMore"}},
      {"AddChangeMesh", {"objectCheck"}},
      {"ChangeMeshHoverboard", {"listHoverboard"}},
      {"CheckUseSkis", {"boneControllSkis", "meshShowSkis"}},
      {"CooldownKey", {"runProgress", "textNumMenu", "messageBox", "textTitle", "textInfo", "textStatus"}},
      {"CooldownSkis", {"runProgress", "textNumMenu", "messageBox", "textTitle", "textInfo", "textStatus"}}};
  // Goes through each written entry of these classes, not just the first. The field must stand in
  // the entry itself, since overrides are not part of what AllPlaced gathers. The classes in this
  // table are also in the list above, so none of them passes by having no entries.
  for (const auto& [type, fields] : needs)
    for (const Placed& p : placed[type])
      for (const char* f : fields) EXPECT_TRUE(p.component.contains(f)) << p.file << ": " << type << "." << f;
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

// The board a hero carries on his back while he owns one and is not
// riding, in the look of the board the player has chosen.
TEST_F(SceneContentTest, EveryHeroCarriesTheChosenBoardOnHisBackWhileNotRidingIt) {
  // With an empty board list the inner loop would check nothing and each hero would pass.
  ASSERT_FALSE(Modules::listSkisUse.empty());
  for (auto& r : Modules::listHeroUse) {
    GameObject* h = r.Get();
    ASSERT_TRUE(h);
    auto* check = h->GetComponent<CheckUseSkis>();
    ASSERT_TRUE(check) << h->name() << " has CheckUseSkis";
    ASSERT_TRUE(check->boneControllSkis && check->meshShowSkis) << h->name();
    EXPECT_EQ(check->boneControllSkis->name(), "Board") << "the bone the boards are ridden on";
    EXPECT_TRUE(IsUnder(check->meshShowSkis.Get(), h));
    // The copy on the back has to be a separate object from whatever hangs on the "Board" bone,
    // because it is shown just when nothing is there.
    EXPECT_FALSE(IsUnder(check->meshShowSkis.Get(), check->boneControllSkis.Get())) << "not the ridden board";
    auto* add = check->meshShowSkis->GetComponent<AddChangeMesh>();
    ASSERT_TRUE(add && add->objectCheck) << h->name();
    auto* look = add->objectCheck->GetComponent<ChangeMeshHoverboard>();
    ASSERT_TRUE(look) << "the copy picks the board's look";
    for (auto& b : Modules::listSkisUse) {
      auto* skis = b->GetComponent<SkisController>();
      ASSERT_TRUE(skis);
      // The id and the mesh must match in the same entry. An entry with the right id but another
      // board's mesh would show the wrong look, and does not count.
      bool listed = false;
      for (const SetupMeshHoverboard& m : look->listHoverboard)
        listed = listed || (m.id == skis->idSkis && m.mesh == b->GetComponent<MeshRenderer>()->mesh);
      EXPECT_TRUE(listed) << "board " << skis->idSkis << " has its look on the back";
    }
  }

  // The menu hero stands on his board: none on his back.
  GameObject* hero = Modules::mainCharacter.Get();
  ASSERT_TRUE(hero);
  auto* check = hero->GetComponent<CheckUseSkis>();
  GameObject* back = check->meshShowSkis.Get();
  Transform* bone = check->boneControllSkis->transform();
  // The single child is the board the menu hero stands on. The steps below detach child 0 and put
  // it back, which is only right while there is nothing else on the bone.
  ASSERT_EQ(bone->childCount(), 1);
  // The components get two frames to react to the state before it is checked; the same wait
  // follows each change below.
  Frames(2);
  EXPECT_FALSE(back->activeSelf()) << "the board he stands on is not also on his back";
  // Off the board (as in a run): on his back while he owns one.
  Transform* standing = bone->GetChild(0);
  // Emptying the bone is what makes the hero count as not riding. The pointer is kept because the
  // board must go back on the bone at the end.
  standing->SetParent(nullptr, false);
  // The count and the chosen code are shared by the whole suite, so they are saved here and
  // written back last.
  const int skis = Modules::totalSkis;
  const std::string code = Modules::codeSkisUse;
  Frames(2);
  // Relies on the launched profile owning at least one board, as the count has not been changed
  // yet.
  EXPECT_TRUE(back->activeSelf()) << skis << " boards owned";
  Modules::totalSkis = 0;
  Frames(2);
  EXPECT_FALSE(back->activeSelf()) << "no board owned, none carried";
  // The choice changes while the copy is hidden, so the mesh check below proves that the look is
  // picked anew when the copy is shown, not kept from the earlier showing.
  Modules::totalSkis = 2;
  Modules::codeSkisUse = "002";
  Frames(2);
  EXPECT_TRUE(back->activeSelf());
  GameObject* board002 = nullptr;
  for (auto& b : Modules::listSkisUse)
    if (b->GetComponent<SkisController>()->idSkis == "002") board002 = b.Get();
  ASSERT_TRUE(board002);
  EXPECT_EQ(back->GetComponent<MeshRenderer>()->mesh, board002->GetComponent<MeshRenderer>()->mesh)
      << "shown again, it takes the look of the board now chosen";
  // With two boards still owned, the copy must hide just because the bone is occupied again.
  standing->SetParent(bone, false);
  Frames(2);
  EXPECT_FALSE(back->activeSelf());
  Modules::totalSkis = skis;
  Modules::codeSkisUse = code;
}

// A ranking row covers its avatar with a loading indicator while the
// picture comes; a row without a link, or whose picture fails, keeps its
// template picture and loses the indicator.
TEST_F(SceneContentTest, RankingRowsShowTheirLoadingIndicatorUntilTheAvatarArrives) {
  PageMainGame* main = PageMainGame::Instance();
  ASSERT_TRUE(main && Modules::containAchievement);
  // The achievement page has its own object named "MainCamera", so it is searched for inside that
  // page's container and not in the whole scene.
  GameObject* cam = Modules::GetChildObject(Modules::containAchievement.Get(), "MainCamera");
  auto* results = cam ? cam->GetComponent<PageAchievement>() : nullptr;
  ASSERT_TRUE(results && results->listTempCountry);

  Picture blue;
  blue.width = blue.height = 48;
  // Four bytes per pixel, so 48 * 48 * 4 = 9216 bytes, all set to 255. The width of 48 is what the
  // arrived avatar is recognised by later.
  blue.rgba.assign(48 * 48 * 4, 255);
  std::vector<uint8_t> jpeg;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(blue, 90, jpeg, error)) << error;
  // Serves one picture when released, and none for another link.
  struct Pictures {
    // Atomic because the test sets it while a server thread is polling it.
    std::atomic<bool> release{false};
    std::string jpeg;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    Pictures() {
      server.Get("/slow.jpg", [this](const httplib::Request&, httplib::Response& res) {
        // Holds the reply until release is set, for at most 1000 waits of 10 ms, about ten
        // seconds. The limit keeps a request from hanging forever if the test does not get as far
        // as releasing it.
        for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content(jpeg, "image/jpeg");
      });
      server.Get("/missing.jpg", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
      // Bound before the thread starts, so the port number is known as soon as the constructor
      // returns. Any free port is taken, so runs side by side do not clash.
      port = server.bind_to_any_port("127.0.0.1");
      serving = std::thread([this] { server.listen_after_bind(); });
    }
    ~Pictures() {
      // Released first so that a handler still waiting can finish. The thread must be joined
      // before its member is destroyed, as destroying a running std::thread ends the program.
      release = true;
      server.stop();
      serving.join();
    }
  } side;
  // Filled before the first request is made, so the server thread does not read the string while
  // it is being written.
  side.jpeg.assign(jpeg.begin(), jpeg.end());
  const std::string base = "http://127.0.0.1:" + std::to_string(side.port);
  // Frames at a wall-clock pace, so that a reply has time to come.
  auto framesUntil = [](const std::function<bool()>& done) {
    // At most 500 rounds of a frame and a 10 ms sleep, so at least five seconds before giving up.
    // The condition is asked once more at the end, which makes the result the state after the last
    // frame.
    for (int i = 0; i < 500 && !done(); ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };

  Ref<GameObject> built;
  // The avatar loads are handed a pointer to this list, so it has to stay alive until both
  // pictures have arrived or failed.
  std::vector<Ref<Sprite>> avatars;
  // One row per case: "Null" as the link means there is no picture to fetch, the second link stays
  // pending until released, and the third is answered with 404.
  const std::vector<ScoreProtocol::Row> rows = {
      {"ANN", "Null", "300"}, {"BO", base + "/slow.jpg", "200"}, {"CY", base + "/missing.jpg", "100"}};
  ASSERT_TRUE(RankingTable::Build(
      {results->listTempCountry.Get(), &built, Modules::containMainGame.Get(), {}, &avatars}, rows,
      [main, &avatars](const std::string& url, int slot, Image* avatar) {
        // The page runs the load as a coroutine, which is why frames must be run below before a
        // reply can show.
        main->StartCoroutine(RankingTable::LoadAvatar(url, slot, avatar, &avatars));
      }));
  // Names repeat from row to row, so the row is picked by its index under "Content" first and the
  // name is searched only inside it.
  auto part = [&](int row, const char* name) {
    GameObject* content = Modules::GetChildObject(built.Get(), "Content");
    return Modules::GetChildObject(content->childObject(row), name);
  };
  auto loading = [&](int row) { return part(row, "AvatarLoading")->activeSelf(); };
  auto picture = [&](int row) { return part(row, "Avatar")->GetComponent<Image>()->sprite; };
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(part(row, "AvatarLoading")) << "row " << row;
    auto* indicator = part(row, "AvatarLoading")->GetComponent<AutoDisableMe>();
    ASSERT_TRUE(indicator);
    // The rows come from one template, so this catches an indicator that watches the avatar of the
    // template or of another row.
    EXPECT_EQ(indicator->imageCheck.Get(), part(row, "Avatar")->GetComponent<Image>()) << "its own row's avatar";
  }
  Frames(3);
  EXPECT_FALSE(loading(0)) << "no link: the template picture at once";
  EXPECT_TRUE(picture(0));
  EXPECT_TRUE(loading(1)) << "the picture is on its way";
  // While a picture is on its way the avatar has no sprite at all; the indicator covers that gap.
  EXPECT_FALSE(picture(1));
  EXPECT_TRUE(framesUntil([&] { return !loading(2); })) << "a failed picture gives the template's back";
  // Row 0 kept the template's sprite, so it serves as the reference for what a failed row must
  // return to.
  EXPECT_EQ(picture(2), picture(0));
  // The failure in row 2 must not end the wait in row 1, whose reply is still held back by the
  // server.
  EXPECT_TRUE(loading(1)) << "still coming";
  side.release = true;
  EXPECT_TRUE(framesUntil([&] { return !loading(1); })) << "the picture arrived and the indicator went";
  ASSERT_TRUE(picture(1));
  EXPECT_EQ(picture(1)->rect.width, 48);
  // The list has one slot for each row, including those without a picture, so a slot number
  // matches its row.
  ASSERT_EQ(avatars.size(), 3u);
  EXPECT_EQ(avatars[1], picture(1));

  // The table was built inside the shared main page. It is detached and destroyed here so that the
  // following tests do not find it there.
  built->transform()->SetParent(nullptr, false);
  Destroy(built.Get());
  Frames(1);
}

// A child's rect in its parent's space (origin at the parent's bottom-left
// corner), from its anchors, as the layout places it.
UIRect InParent(const RectTransform& r, const UIRect& parent) {
  // For one axis, in a parent 200 long: anchors 0 to 1, delta -40, position 0 and pivot 0.5 give
  // size 160, pivot point 100 and start 20, so 20 to 180. Anchors 1 to 1, delta 30, position -10
  // and pivot 1 give size 30, pivot point 190 and start 160, so 160 to 190. The two share 20.
  // Scale and rotation are not considered.
  auto axis = [](float aMin, float aMax, float pos, float delta, float pivot, float length, float& lo, float& size) {
    size = (aMax - aMin) * length + delta;
    const float at = (aMin + (aMax - aMin) * pivot) * length + pos;
    lo = at - pivot * size;
  };
  float x, w, y, h;
  axis(r.anchorMin.x, r.anchorMax.x, r.anchoredPosition.x, r.sizeDelta.x, r.pivot.x, parent.width, x, w);
  axis(r.anchorMin.y, r.anchorMax.y, r.anchoredPosition.y, r.sizeDelta.y, r.pivot.y, parent.height, y, h);
  return {x, y, w, h};
}

// Two children of one object, each the first with one of its names and a
// component of its kind, and the part of the parent they both cover.
struct ChildPair {
  // Either stays null when no child fits; both is only worked out when the two are found, so
  // callers check the pointers before they trust the overlap.
  RectTransform *a = nullptr, *b = nullptr;
  UIRect both;
};
// A is the component wanted on the first child and B on the second. Only direct children are
// searched, and one with the right name but without the component is passed over for a later one.
template <class A, class B>
ChildPair FindPair(GameObject* g, std::initializer_list<std::string_view> aNames,
                   std::initializer_list<std::string_view> bNames) {
  ChildPair p;
  auto named = [](GameObject* c, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (c->name() == n) return true;
    return false;
  };
  for (int i = 0; i < g->childCount(); ++i) {
    GameObject* c = g->childObject(i);
    if (!p.a && named(c, aNames) && c->GetComponent<A>()) p.a = c->GetComponent<RectTransform>();
    if (!p.b && named(c, bNames) && c->GetComponent<B>()) p.b = c->GetComponent<RectTransform>();
  }
  if (p.a && p.b) {
    // Only the width and height are used, so both child rects share an origin at the parent's
    // corner and can be intersected directly.
    const UIRect bounds = g->GetComponent<RectTransform>()->rect();
    p.both = InParent(*p.a, bounds).Intersect(InParent(*p.b, bounds));
  }
  return p;
}
// More than one unit must be shared in both directions, so edges that touch or differ by rounding
// pass. A shared strip 20 wide and 0.5 high is no overlap.
bool Overlap(const ChildPair& p) { return p.both.width > 1 && p.both.height > 1; }

// A button's label never runs into its icon: the label's rect, which the
// phrase is fitted into in every language, keeps clear of the icon's.
TEST_F(SceneContentTest, ButtonLabelsKeepClearOfTheirIcons) {
  GameObject* canvas = GameObject::Find("Canvas");
  ASSERT_TRUE(canvas);
  std::vector<Button*> buttons;
  canvas->GetComponentsInChildren<Button>(buttons, true);
  int checked = 0;
  for (Button* b : buttons) {
    GameObject* g = b->gameObject();
    ChildPair p = FindPair<Image, Text>(g, {"Icon"}, {"Label"});
    // Buttons without such a pair are skipped, as are those whose icon is switched off, since a
    // hidden icon cannot be covered.
    if (!p.a || !p.b || !p.a->gameObject()->activeSelf()) continue;
    ++checked;
    EXPECT_FALSE(Overlap(p)) << g->name() << " under " << g->parentObject()->name()
                             << ": the label overlaps the icon by " << p.both.width;
  }
  // Guards against the children being renamed: no pair would then be found and the loop would pass
  // without comparing anything.
  EXPECT_GT(checked, 5);
}

// A box's title is fitted into the room its close button leaves: a long
// title ("HERAUSFORDERUNG", "OBTENIR UN HOVERBOARD") never runs under it.
TEST_F(SceneContentTest, BoxTitlesKeepClearOfTheCloseButton) {
  GameObject* canvas = GameObject::Find("Canvas");
  ASSERT_TRUE(canvas);
  // Boxes are recognised by the name "Panel" alone, so the search goes through the rects, a
  // component that does not depend on what else the panel carries.
  std::vector<RectTransform*> rects;
  canvas->GetComponentsInChildren<RectTransform>(rects, true);
  int checked = 0;
  for (RectTransform* panel : rects) {
    if (panel->gameObject()->name() != "Panel") continue;
    // The close button goes by either of two names in the content, and a panel lacking a title or
    // a close button is skipped.
    ChildPair p = FindPair<Text, Button>(panel->gameObject(), {"Title"}, {"ButtonClose", "Close"});
    if (!p.a || !p.b) continue;
    ++checked;
    const std::string box = panel->gameObject()->parentObject()->name();
    EXPECT_FALSE(Overlap(p)) << box << ": the title runs under the close button";
    // Clear rects are not enough by themselves: a long title could still spill out of its own rect
    // unless it is fitted to the width.
    EXPECT_TRUE(p.a->GetComponent<FitLabelWidth>()) << box << ": the title is fitted to its width";
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
