// The runner the player steers. It stays at z = 0 and moves only across the
// lanes and up and down; the track moves towards it.
//
// The motion is a set of independent flags rather than one state: a lane
// change (mesStartMove, doneMoveLeftRight; frozen by stopMoveLeftRight), a
// rise (mesStartJump, doneJumpHero), a fall (checkFalling), a roll (isDown)
// and a bounce-back (mesStartBack, doneBackHero). A lane change and a rise
// can run together; a roll cancels a rise; a jump or a lane change ends a
// roll.
//
// The implementation is split by idea: HeroController.cpp (lifecycle and
// reflection), HeroMovement.cpp (lanes, jumps, rolls, falls, the guide),
// HeroCollisions.cpp (contacts, stumbles, bounce-backs, crashes),
// HeroPowerUps.cpp (collected items and power-ups), HeroFlights.cpp (the
// balloon and the bonus road) and HeroAnimation.cpp (which clip plays).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/StatusHero.h"
#include "game/Scripts/MainGame/TypeAniRun.h"
#include "game/Scripts/MainGame/TypeCollider.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

class Collider;
class Rigidbody;
class Sprite;
class CameraController;

using ClipRef = Ref<AnimationClip>;
using ClipList = std::vector<Ref<AnimationClip>>;

class HeroController : public Component {
 public:
  // The names of the models the hero wears for power-ups and the board.
  static constexpr const char* kWornModels[] = {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Parasol", "Cable"};

  // ---- catalogue
  std::string idHero = "001";
  // Picks the attachment bones of the worn power-up models.
  std::string codeBody = "N01";
  float costHero = 10000;
  int noteHero = 0;
  Ref<Sprite> iconSale;
  std::vector<Ref<GameObject>> listObjectHide;
  Ref<GameObject> modelIdelStun, modelIdelWin, modelIdelLose;
  Ref<Animation> aniHero;

  // ---- clips (which state plays which is in HeroAnimation.cpp)
  ClipRef aniRunNormal, aniRunMagnet, aniRunSkis, aniRunSkisMagnet, aniRunRocket, aniRunRocketMagnet, aniRunJumper,
      aniRunCable, aniRunCableMagnet, aniRunBonus;
  ClipList aniJumpPower, aniJumpMagnetPower, aniJumpSkisPower, aniJumpSkisMagnetPower, aniJumpNormal, aniJumpMagnet,
      aniJumpSkis, aniJumpSkisMagnet, aniDownNormal, aniDownMagnet, aniDownSkis, aniDownSkisMagnet;
  ClipRef aniLeftNormal, aniRightNormal, aniLeftMagnet, aniRightMagnet, aniLeftRocket, aniRightRocket,
      aniLeftRocketMagnet, aniRightRocketMagnet;
  ClipList aniLeftCable, aniRightCable, aniLeftCableMagnet, aniRightCableMagnet;
  ClipRef aniLeftSkis, aniRightSkis, aniLeftSkisMagnet, aniRightSkisMagnet, aniLeftSkisWall, aniRightSkisWall,
      aniLeftSkisWallMagnet, aniRightSkisWallMagnet, aniFallNormal, aniFallMagnet, aniFallSkis, aniFallSkisMagnet,
      aniFallRocket, aniFallJumper, aniFallCable, aniDieFront, aniDieBack, aniDieBackScene, aniDieCatch, aniMoveUp,
      aniMoveDown, aniDriver, aniIdleMenu, aniActionMenu, aniOhNoMenu, aniSideLeft, aniSideRight, aniCallSkis;

  // ---- tuning and state
  float numSpeedAni = 3;
  // Multiplies every movement speed and the push-down force.
  float numSpeedAct = 2;
  TypeAniRun mesAniRunNow = TypeAniRun::runNormal;
  TypeAniRun typeAniRun = TypeAniRun::runNormal;
  Ref<GameObject> pointCheckRay;
  Ref<GameObject> pointShowHero;
  float moveLeftRight = 5;
  float speedMoveLeftRight = 1;
  float speedMoveBack = 1;
  float jumpNormalHeight = 5, speedJumpNormal = 1;
  float jumpPowerHeight = 7, speedJumpPower = 1;
  float jumpRocketHeight = 20, speedJumpRocket = 1;
  float jumpJumperHeight = 20, speedJumpJumper = 1;
  float jumpCableHeight = 20, speedJumpCable = 1;
  float jumpBonusHeight = 10, speedJumpBonus = 1;
  float balloonHeight = 100, speedBalloonFly = 1;
  Ref<GameObject> mySkis;
  Ref<GameObject> myCollider;
  float originScaleY = 1, originScaleX = 1, originPointY = 0.5f;
  StatusHero statusHero = StatusHero::run;
  int onlyShowMenu = 0;
  // Buffered move: 0 none, 1 left, 2 right, 3 up, 4 down.
  int addMoreMove = 0;
  bool isDown = false;
  bool mesStartMove = false;
  float speedMove = 1;
  bool doneMoveLeftRight = true;
  bool stopMoveLeftRight = false;
  int sightCheckMove = 1;
  bool mesStartJump = false;
  float speedJump = 1;
  bool doneJumpHero = true;
  bool checkFalling = false;
  float timeLerpJump = 100;
  float maxHeightJump = 100;
  float timeBeginJump = 0;
  float timeFallJumper = 2, countTimeFallJumper = 0;
  float timeFallPower = 0.3f, countTimeFallPower = 0;
  float timeFallNormal = 0.2f, countTimeFallNormal = 0;
  bool hideMeshBonus = false;
  bool overBonusRoad = false;
  bool mesStartBack = false;
  float speedBack = 1;
  bool doneBackHero = true;
  int sightCheckBack = 1;
  // Hoverboard wall ride: 0 none, 1 on the left wall, 2 on the right wall.
  int handleJumpSkisWall = 0;
  Vector3 oldPointBefore{0, 0, 0};
  int numberLaneOld = 0, numberLaneNew = 0;
  TypeCollider typeCollider = TypeCollider::top;
  // Instance id of the ground object the hero stands on.
  uint64_t checkEnterExitCol = 0;
  std::vector<Ref<Collider>> listCollCheck;
  std::string valueChallenge;
  int indexChallenge = -1;
  Ref<GameObject> itemCamera;
  Ref<GameObject> skisHide;
  Ref<GameObject> skisNow;
  Ref<GameObject> myHotAirBalloon;
  float speedFlying = 1, timeFlying = 0, runTimeFlying = 0;
  bool isFlying = false, mesFlyBalloon = false;

  static void Reflect(TypeBuilder<HeroController>& t);

  // ---- lifecycle and physics callbacks
  void Start() override;
  // Makes the state and binding of every clip the fields name, so that a run
  // plays them without making any.
  void PrepareClipStates();
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  void OnTriggerEnter(Collider* other) override;

  // ---- movement (HeroMovement.cpp)
  void SetupShowMenu(int indexValue);
  void ReStart();
  void ResetStatus();
  void MoveLeft(bool checkMoreMove);
  void MoveRight(bool checkMoreMove);
  void MoveUp(bool checkMoreMove);
  void MoveDown(bool checkMoreMove);
  void MoveHero(bool moveLeft);
  void RunMoveHero();
  void RunJumpHero();
  void SetDoneMoveLeftRight();
  void JumpHero();
  void SetFallJumpHero();
  bool ResetDown(bool addFore, bool checkDown);
  bool SetFallingAfterAction(bool addFore, bool checkDown);
  void HandleOnTerrain();
  bool CheckNearGround(float heightCheck) const;
  // Height of the terrain surface under the centre lane: casts down from the
  // ray point, passing through barriers and pick-ups, up to six times.
  float GetGroundNear() const;
  void AddForceHero(float value);
  void RemoveForceHero(bool sleep);
  void SetRigibodyNormal();
  void AutoControlLast();
  void CheckCeintBlock();
  Vector3 GetOldPoint() const { return oldPointBefore; }
  void RemoveGuide();
  void UpdateFarEnemy();

  // ---- collisions and crashes (HeroCollisions.cpp)
  void ColliderObjectSlowSpeed();
  void RemoveSpeedSlow();
  void BackHero(float timeMore);
  void HandleBackHero(float timeMore);
  void RunBackHero();
  void SetDoneBackHero();
  void GetCollWhenBack();
  void ColliderWithBarrier(TypeFalling typeDie);
  void RebornSkis();
  void ShowBoxSaveMe();
  void ShowPanelCrack();
  void SetBackObjectFollow();
  void SetStopGame();

  // ---- power-ups (HeroPowerUps.cpp)
  void RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy);
  void UseSkis();
  void RemoveSkisItem(bool setAni);
  void RemovePowerItem();
  void RemoveMagnetItem(bool setAni);
  void RemoveXPointItem();
  void RemoveRocketItem(bool setAni);
  void RemoveJumperItem(bool setAni);
  void RemoveCableItem(bool setAni);
  void RemoveProgress(TypeItems codeItem);
  void ResetItemUse();
  void UpdateXPoint();
  void CreateEffectItemFly(float speedMore);
  void RemoveEffectItemFly();
  void SetLaneFollowItem(float pointItems);
  void AudoHideChallenge();
  void SetAniAddRocket();
  void SetAniAddCable();
  void SetAniAddJumper();
  void SetAniAddMagnet();
  void SetAniRemoveSkis();
  void SetAniRemoveMagnet();

  // ---- balloon and bonus road (HeroFlights.cpp)
  void RunFlyBalloon();
  void FlyBalloon();
  void SetFallBalloon();
  void DestroyBalloon();
  void SetAniAddBalloon();
  void SetAniAddBonus();
  void SetDownBonusRoad(int typeAni);
  void CheckEffectBonusDone();

  // ---- animation selection (HeroAnimation.cpp)
  void CallAniNew(AnimationClip* aniClip, TypeAniRun typeAni, bool loopAni, float speedMore, float speedAdd,
                  float maxSpeed);
  bool CheckAniRunBasic() const;
  bool CheckAniAllowReturnRun() const;
  bool CheckAniAllowJump() const;
  bool CheckAniAllowDown() const;
  bool CheckAniAllowSkis() const;
  void ReturnRunBasic();
  void SetReturnRunBasic(bool autoReturn);
  void SetAniFalling();
  void SetAniRemoveJumperRocketCable();
  void SetAniAfterFall();
  float CallAniMenu(AnimationClip* aniClip, float speedAni, bool loopAni);

 private:
  // Movement helpers.
  void MoveStep(Vector3 target, float speed);
  void AdvanceGuide(int fromStep);
  void SetGuideText(const std::vector<std::string>& phrases);
  void SetGuideArrow(bool shown, Vector3 euler);
  void EndGuide();
  Rigidbody* Body() const;
  void SetBodyMode(bool kinematic, bool gravity, bool interpolate);
  void ResetCamera();
  void LowerCameraPitch();
  // Collision helpers.
  TypeCollider ClassifyContact(const Collision& collision) const;
  void ReactToContact(const Collision& collision, const BarrierInformation* barrier);
  void StartWallRide(bool left);
  // Power-up helpers.
  void Collect(GameObject* itemObject);
  GameObject* Attach(GameObject* templateObject, const std::string& name);
  void RemoveModel(const std::string& name);
  void HideSkis();
  void EnterBonusRoadIfReady();
  void CountMissionItem();
  void CountChallengeLetter();
  // Animation helpers.
  void PlayRunClip(bool once);
  void PlaySideClip(bool left);
  void PlayJumpClip();
  void PlayRollClip();
  AnimationClip* RunClipOf(TypeAniRun style) const;
  static AnimationClip* Pick(const ClipList& list);
  AnimationState* StateOf(AnimationClip* clip);
};

// Whether a flight (trampoline, jetpack, hoverbike) is on.
bool FlightOn();

// One line of the run's trace for a step of the hero (lane change, jump,
// crash, power-up ...); nothing when no trace is open.
void TraceHero(std::string_view action, std::string_view detail = {});
// Plays or stops every particle system under g, switched off ones too.
void PlayParticleSystems(GameObject* g, bool play);

}  // namespace velmora
