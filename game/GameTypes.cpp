/*
 * Ties component classes to the strings that content uses for them, by one run of registry calls
 * in a single function. The engine's components come first, then the UI types through their own
 * function, then the game's components. Two families have a base class, and each base is
 * registered ahead of the classes derived from it. Between the groups, one image field is also
 * offered to animation by name. Nothing registers itself through a static object here, so the
 * order is the written one and does not hang on static initialisation across source files.
 */
#include "game/GameTypes.h"

#include "engine/anim/AnimatedFields.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/render/CurvedWorldController.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/ShadowBlob.h"
#include "engine/scene/BoxCollider.h"
#include "engine/ui/UITypes.h"
#include "engine/scene/Rigidbody.h"
#include "game/Scripts/Generals/CheckActiveMain.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/Effects/SmallEffects.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/NetworkMagnager.h"
#include "game/Scripts/Generals/NetworkView.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/ButtonItemBuy.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/ChangeLightFence.h"
#include "game/Scripts/MainGame/CurvedController.h"
#include "game/Scripts/MainGame/DestroyParticle.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/MagnetController.h"
#include "game/Scripts/MainGame/MessageBonusFirst.h"
#include "game/Scripts/MainGame/MessageBuyKeys.h"
#include "game/Scripts/MainGame/MissionsController.h"
#include "game/Scripts/MainGame/ChallengeController.h"
#include "game/Scripts/MainGame/ShowWithObjects.h"
#include "game/Scripts/MainGame/MessagePauseGame.h"
#include "game/Scripts/MainGame/MessageSaveMe.h"
#include "game/Scripts/MainGame/MessageTimeCount.h"
#include "game/Scripts/MainGame/MessageSetting.h"
#include "game/Scripts/MainGame/MessageListLanguage.h"
#include "game/Scripts/MainGame/MessageRate.h"
#include "game/Scripts/MainGame/MessageShareFB.h"
#include "game/Scripts/MainGame/MenuNote.h"
#include "game/Scripts/Generals/CallNotifications.h"
#include "game/Scripts/Generals/Recorder.h"
#include "game/Scripts/MainGame/MessageInviteFB.h"
#include "game/Scripts/OtherPage/ButtonLanguage.h"
#include "game/Scripts/MainGame/MoveToMagnet.h"
#include "game/Scripts/MainGame/PlaySparksSkis.h"
#include "game/Scripts/OtherPage/SkisController.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemAddHero.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/PanelShowUseItem.h"
#include "game/Scripts/MainGame/PlayParticle.h"
#include "game/Scripts/MainGame/RotateSkyBox.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/MainGame/TerrainInformation.h"
#include "game/Scripts/MainGame/UpdateCountTime.h"
#include "game/Scripts/MainGame/WorldPreview.h"
#include "game/Scripts/Generals/LoadController.h"
#include "game/Scripts/OtherPage/ListCharacterUse.h"
#include "game/Scripts/OtherPage/ListResourcesGame.h"
#include "game/Scripts/OtherPage/LoadListEnemy.h"
#include "game/Scripts/Generals/GetCountryPlayer.h"
#include "game/Scripts/OtherPage/LoadDataGame.h"
#include "game/Scripts/OtherPage/LoadNextScene.h"
#include "game/Scripts/OtherPage/ItemBonusInformation.h"
#include "game/Scripts/OtherPage/AddChangeMesh.h"
#include "game/Scripts/OtherPage/ChangeImageClick.h"
#include "game/Scripts/OtherPage/ChangeMeshHoverboard.h"
#include "game/Scripts/OtherPage/CheckUseSkis.h"
#include "game/Scripts/OtherPage/PageAchievement.h"
#include "game/Scripts/OtherPage/PageConstructHero.h"
#include "game/Scripts/OtherPage/RotateZModels.h"
#include "game/Scripts/OtherPage/PageHighScore.h"
#include "game/Scripts/OtherPage/PageOpenMysteryBox.h"
#include "game/Scripts/OtherPage/PageShopItems.h"
#include "game/Scripts/OtherPage/BuyItemController.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"
#include "game/Scripts/OtherPage/UpgradesController.h"
#include "game/Scripts/OtherPage/ButtonUpgradesItem.h"
#include "game/Scripts/OtherPage/ButtonDownItem.h"
#include "game/Scripts/OtherPage/CooldownKey.h"
#include "game/Scripts/OtherPage/CooldownSkis.h"
#include "game/_Scripts/LoadingScreenManager.h"
#include "game/Scripts/MainGame/MessageFindOpponent.h"
#include "game/Scripts/MainGame/MessageNetwork.h"
#include "game/Scripts/MainGame/MessageRoom.h"
#include "game/Scripts/MainGame/MessageResultOnline.h"
#include "game/Scripts/OtherPage/ButtonRoom.h"
#include "game/Scripts/Generals/SendViewEnemyNew.h"
#include "game/Scripts/Generals/SendViewEnemy.h"
#include "game/Scripts/Generals/RunEffectViewEnemy.h"
#include "game/Scripts/Generals/ColorBGWinLose.h"
#include "game/_Scripts/PlayerNameManager.h"
#include "game/_Scripts/PlayerNameSound.h"
#include "game/Accounts/DisplayPlayerName.h"
#include "game/Accounts/PlayfabManager.h"

namespace velmora {

// Has to run before any content that names these classes is read. A new component needs its header
// among the includes and one line in the list; without the line the class still compiles, but its
// name is not registered here. The function returns nothing and holds no guard, so a second call
// would issue every registration again. The entry that Register hands back is used just once, to
// clear the create hook of Transform; the other entries keep the hook they were given.
void RegisterGameTypes() {
  // Engine components.
  // Every object has its transform; content cannot add another.
  TypeRegistry::Register<Transform>("Transform").create = nullptr;
  // The string is the name content has to use, and the compiler does not compare it with the class
  // in the angle brackets. In this list the two are spelled alike on every line, so a renamed
  // class needs its string looked at too: changing the string also changes what content must say,
  // while changing the class alone does not.
  TypeRegistry::Register<AudioSource>("AudioSource");
  TypeRegistry::Register<Collider>("Collider");
  // The second template argument names the base class, here Collider, which has its own entry just
  // above. The classes with a single argument are registered without a base, so if one of them
  // gains a registered parent later, that parent has to be added to its line by hand.
  TypeRegistry::Register<BoxCollider, Collider>("BoxCollider");
  TypeRegistry::Register<Rigidbody>("Rigidbody");
  TypeRegistry::Register<Animation>("Animation");
  TypeRegistry::Register<Animator>("Animator");
  TypeRegistry::Register<Camera>("Camera");
  TypeRegistry::Register<Light>("Light");
  TypeRegistry::Register<MeshRenderer>("MeshRenderer");
  TypeRegistry::Register<ParticleSystem>("ParticleSystem");
  TypeRegistry::Register<CurvedWorldController>("CurvedWorldController");
  TypeRegistry::Register<ShadowBlob>("ShadowBlob");
  TypeRegistry::Register<SceneRenderSettings>("SceneRenderSettings");
  // The UI classes are registered by a function of their own, which is why Image has no line in
  // this list although its header is included for the field below. That field is passed as a
  // member pointer in the template argument, so renaming it in Image stops the build here, while
  // the quoted "fillAmount" would stay as it is and keep existing animation data valid.
  RegisterUITypes();
  // The transition panel wipes in and out by its fill.
  AnimatedFields::Add<&Image::fillAmount>("fillAmount");
  // Game components.
  TypeRegistry::Register<LoadDataGame>("LoadDataGame");
  TypeRegistry::Register<ListResourcesGame>("ListResourcesGame");
  TypeRegistry::Register<LoadListEnemy>("LoadListEnemy");
  TypeRegistry::Register<GetCountryPlayer>("GetCountryPlayer");
  TypeRegistry::Register<ListCharacterUse>("ListCharacterUse");
  TypeRegistry::Register<LoadController>("LoadController");
  // Neither RunEffectPanel nor TextLoading has an include above that carries its name; they are
  // declared in a header named after something else. Removing an include because its name is not
  // in this list can therefore break lines such as these two.
  TypeRegistry::Register<RunEffectPanel>("RunEffectPanel");
  TypeRegistry::Register<TextLoading>("TextLoading");
  TypeRegistry::Register<LoadNextScene>("LoadNextScene");
  TypeRegistry::Register<LoadingScreenManager>("LoadingScreenManager");
  TypeRegistry::Register<PlayerNameManager>("PlayerNameManager");
  TypeRegistry::Register<PlayerNameSound>("PlayerNameSound");
  TypeRegistry::Register<PlayfabManager>("PlayfabManager");
  TypeRegistry::Register<DisplayPlayerName>("DisplayPlayerName");
  TypeRegistry::Register<CreatePoolTerrains>("CreatePoolTerrains");
  TypeRegistry::Register<CheckActiveMain>("CheckActiveMain");
  TypeRegistry::Register<TerrainInformation>("TerrainInformation");
  TypeRegistry::Register<TerrainController>("TerrainController");
  TypeRegistry::Register<BarrierController>("BarrierController");
  TypeRegistry::Register<BarrierInformation>("BarrierInformation");
  TypeRegistry::Register<BonusRoadDown>("BonusRoadDown");
  TypeRegistry::Register<ItemInformation>("ItemInformation");
  TypeRegistry::Register<HighItemsController>("HighItemsController");
  TypeRegistry::Register<ItemAddHero>("ItemAddHero");
  TypeRegistry::Register<PlayParticle>("PlayParticle");
  TypeRegistry::Register<DestroyParticle>("DestroyParticle");
  TypeRegistry::Register<HeroController>("HeroController");
  TypeRegistry::Register<EnemyController>("EnemyController");
  TypeRegistry::Register<CameraController>("CameraController");
  TypeRegistry::Register<MagnetController>("MagnetController");
  TypeRegistry::Register<MoveToMagnet>("MoveToMagnet");
  TypeRegistry::Register<PlaySparksSkis>("PlaySparksSkis");
  TypeRegistry::Register<SkisController>("SkisController");
  TypeRegistry::Register<PageMainGame>("PageMainGame");
  TypeRegistry::Register<PageAchievement>("PageAchievement");
  TypeRegistry::Register<PageConstructHero>("PageConstructHero");
  TypeRegistry::Register<ChangeImageClick>("ChangeImageClick");
  TypeRegistry::Register<RotateZModels>("RotateZModels");
  TypeRegistry::Register<ChangeMeshHoverboard>("ChangeMeshHoverboard");
  TypeRegistry::Register<AddChangeMesh>("AddChangeMesh");
  TypeRegistry::Register<CheckUseSkis>("CheckUseSkis");
  TypeRegistry::Register<PageHighScore>("PageHighScore");
  TypeRegistry::Register<PageOpenMysteryBox>("PageOpenMysteryBox");
  TypeRegistry::Register<PageShopItems>("PageShopItems");
  TypeRegistry::Register<BuyItemController>("BuyItemController");
  // Not the same class as ButtonItemBuy further down, despite the same words in another order.
  // This one has its header under OtherPage, the other under MainGame, and content that swaps the
  // two names gets the wrong component without any complaint from the compiler.
  TypeRegistry::Register<ButtonBuyItem>("ButtonBuyItem");
  TypeRegistry::Register<UpgradesController>("UpgradesController");
  TypeRegistry::Register<ButtonUpgradesItem>("ButtonUpgradesItem");
  TypeRegistry::Register<ButtonDownItem>("ButtonDownItem");
  // The shared base of the two lines that follow, registered under its own name as well and ahead
  // of both, as Collider is ahead of BoxCollider. Keep this order when another class derived from
  // CooldownReward is added, and name the base as its second argument.
  TypeRegistry::Register<CooldownReward>("CooldownReward");
  TypeRegistry::Register<CooldownKey, CooldownReward>("CooldownKey");
  TypeRegistry::Register<CooldownSkis, CooldownReward>("CooldownSkis");
  TypeRegistry::Register<ItemBonusInformation>("ItemBonusInformation");
  TypeRegistry::Register<PanelShowUseItem>("PanelShowUseItem");
  TypeRegistry::Register<ButtonItemBuy>("ButtonItemBuy");
  TypeRegistry::Register<WorldPreview>("WorldPreview");
  // From here down to DebugController the classes have no header of their own name; they come from
  // headers that hold several small components or are named after another class. Look for the
  // class itself, not for a matching file name, when one of them has to be changed.
  TypeRegistry::Register<DisableMe>("DisableMe");
  TypeRegistry::Register<DeactiveMessageBox>("DeactiveMessageBox");
  TypeRegistry::Register<PlayAudioOnEnable>("PlayAudioOnEnable");
  TypeRegistry::Register<AutoDisableMe>("AutoDisableMe");
  TypeRegistry::Register<CallAniRandom>("CallAniRandom");
  TypeRegistry::Register<RotateQuads>("RotateQuads");
  TypeRegistry::Register<RotateParticleSpeed>("RotateParticleSpeed");
  TypeRegistry::Register<AutoScaleUILabel>("AutoScaleUILabel");
  TypeRegistry::Register<ShadowFixed>("ShadowFixed");
  TypeRegistry::Register<FitLabelWidth>("FitLabelWidth");
  TypeRegistry::Register<DebugController>("DebugController");
  // A game component, separate from the engine's CurvedWorldController registered near the top.
  // Both names are valid in content and each leads to its own class.
  TypeRegistry::Register<CurvedController>("CurvedController");
  TypeRegistry::Register<ChangeLightFence>("ChangeLightFence");
  TypeRegistry::Register<ChangeHeightFog>("ChangeHeightFog");
  TypeRegistry::Register<RotateSkyBox>("RotateSkyBox");
  TypeRegistry::Register<EffectUpScore>("EffectUpScore");
  TypeRegistry::Register<MessageSaveMe>("MessageSaveMe");
  TypeRegistry::Register<MessageBuyKeys>("MessageBuyKeys");
  TypeRegistry::Register<MissionsController>("MissionsController");
  TypeRegistry::Register<ChallengeController>("ChallengeController");
  TypeRegistry::Register<ShowWithObjects>("ShowWithObjects");
  TypeRegistry::Register<MessageBonusFirst>("MessageBonusFirst");
  TypeRegistry::Register<MessagePauseGame>("MessagePauseGame");
  TypeRegistry::Register<MessageTimeCount>("MessageTimeCount");
  TypeRegistry::Register<MessageSetting>("MessageSetting");
  TypeRegistry::Register<MessageListLanguage>("MessageListLanguage");
  TypeRegistry::Register<ButtonLanguage>("ButtonLanguage");
  TypeRegistry::Register<MessageRate>("MessageRate");
  TypeRegistry::Register<MessageShareFB>("MessageShareFB");
  TypeRegistry::Register<MenuNote>("MenuNote");
  // This is the component from Scripts/Generals. RecorderService and RecordingFeed, which deal
  // with video capture, are called through static functions and have no entry in this list.
  TypeRegistry::Register<Recorder>("Recorder");
  TypeRegistry::Register<CallNotifications>("CallNotifications");
  TypeRegistry::Register<MessageInviteFB>("MessageInviteFB");
  TypeRegistry::Register<UpdateCountTime>("UpdateCountTime");
  TypeRegistry::Register<NetworkView>("NetworkView");
  // The class, its header and the string share this exact spelling. Content has to match the
  // string letter for letter, so a tidier spelling here would need the same change in the content
  // that names it.
  TypeRegistry::Register<NetworkMagnager>("NetworkMagnager");
  // The race: lobby boxes, live view and result.
  TypeRegistry::Register<MessageFindOpponent>("MessageFindOpponent");
  TypeRegistry::Register<MessageNetwork>("MessageNetwork");
  TypeRegistry::Register<MessageRoom>("MessageRoom");
  TypeRegistry::Register<ButtonRoom>("ButtonRoom");
  TypeRegistry::Register<MessageResultOnline>("MessageResultOnline");
  TypeRegistry::Register<RunEffectViewEnemy>("RunEffectViewEnemy");
  TypeRegistry::Register<ColorBGWinLose>("ColorBGWinLose");
  // Both this class and SendViewEnemy below are registered, each from its own header. The longer
  // name does not replace the shorter one: content that says "SendViewEnemy" still gets that
  // class.
  TypeRegistry::Register<SendViewEnemyNew>("SendViewEnemyNew");
  TypeRegistry::Register<SendViewEnemy>("SendViewEnemy");
}

}  // namespace velmora
