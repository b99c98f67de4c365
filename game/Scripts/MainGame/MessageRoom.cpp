/*
 * Keeps a two-player room's box in step with the network and passes the player's kick, start and
 * leave choices to the network manager as messages. CallStart sets the labels and the waiting
 * state; from then on Update polls the name list and the master role each frame and calls
 * UpdateStatus when either differs from what was last drawn. shownNames_ and shownMaster_ hold
 * that last drawn state, so each redraw has to record them.
 */
#include "game/Scripts/MainGame/MessageRoom.h"

#include "engine/core/GameObject.h"
#include "engine/platform/RoomClient.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

// clang-format off
void MessageRoom::Reflect(TypeBuilder<MessageRoom>& t) {
#define F(x) t.Field<&MessageRoom::x>(#x);
  F(textTitleMessage) F(nameCompetitor) F(butKick) F(butStart) F(textButKick) F(textButStart) F(textButLeave)
  F(textWaiting) F(networkBox)
#undef F
#define M(x) t.Method<&MessageRoom::x>(#x);
  M(CallStart) M(ResetDefault) M(UpdateStatus) M(ButtonKick) M(ButtonStart) M(ButtonClose)
#undef M
}
// clang-format on

void MessageRoom::OnEnable() { TraceBox(gameObject(), true); }
void MessageRoom::OnDisable() { TraceBox(gameObject(), false); }

void MessageRoom::Update() {
  RoomClient& rooms = RoomClient::Instance();
  // Tested before the room itself, so a started race hides the lobby box as well; the exit below
  // closes this box alone.
  if (Modules::startViewOnline) {
    // The race is on: the boxes give way to the run.
    gameObject()->SetActive(false);
    Show(networkBox, false);
    return;
  }
  if (!rooms.InRoom()) {
    CloseMenuBox(gameObject());
    return;
  }
  if (Modules::listNamePlayer.size() != shownNames_ || rooms.IsMasterClient() != shownMaster_) UpdateStatus();
  if (TakeBackKey()) ButtonClose();
}

// ResetDefault has to come before UpdateStatus: it turns the buttons off, and the guest's branch
// of UpdateStatus leaves them as they are.
void MessageRoom::CallStart() {
  SetPhrase(textButKick.Get(), AllLanguages::menuRoomKick);
  SetPhrase(textButStart.Get(), AllLanguages::menuRoomStart);
  SetPhrase(textButLeave.Get(), AllLanguages::menuRoomLeave);
  avatarsSent_ = false;
  ResetDefault();
  UpdateStatus();
}

// The buttons are switched by message to their components; the objects themselves are not
// deactivated here.
void MessageRoom::SetButtons(bool on) {
  for (GameObject* b : {butKick.Get(), butStart.Get()})
    if (b) b->SendMessage(on ? "Enable" : "Disable");
}

// Draws the state with no competitor, for example "Blue (1/2)" for a room named Blue. Clearing
// avatarsSent_ lets the next competitor get the avatars too, and recording the shown state keeps
// Update from redrawing every frame while the player waits.
void MessageRoom::ResetDefault() {
  SetPhrase(textTitleMessage.Get(), RoomClient::Instance().CurrentRoom().name + " (1/2)");
  SetPhrase(nameCompetitor.Get(), AllLanguages::menuFindCompetitor);
  SetPhrase(textWaiting.Get(), AllLanguages::menuFindWaiting, true);
  Show(textWaiting.Get(), true);
  SetButtons(false);
  avatarsSent_ = false;
  shownNames_ = Modules::listNamePlayer.size();
  shownMaster_ = RoomClient::Instance().IsMasterClient();
}

void MessageRoom::UpdateStatus() {
  const std::vector<std::string>& names = Modules::listNamePlayer;
  RoomClient& rooms = RoomClient::Instance();
  if (names.size() < 2) {
    ResetDefault();
    return;
  }
  shownNames_ = names.size();
  shownMaster_ = rooms.IsMasterClient();
  // Both players are in: the avatars go across, as in a quick match.
  if (!avatarsSent_) {
    // Set once per pairing: a change of master with both players still present redraws the box but
    // does not send the avatars again.
    avatarsSent_ = true;
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("SyncAvatar");
  }
  SetPhrase(textTitleMessage.Get(), rooms.CurrentRoom().name + " (2/2)");
  Show(textWaiting.Get(), false);
  // The list is read as master first, guest second, so each side shows the other's entry: the
  // master takes names[1], the guest names[0].
  if (shownMaster_) {
    SetPhrase(nameCompetitor.Get(), names[1]);
    SetButtons(true);
  } else {
    SetPhrase(nameCompetitor.Get(), names[0]);
  }
}

// Nothing is redrawn here. Once the name count drops, Update notices the difference and
// UpdateStatus returns the box to its waiting state.
void MessageRoom::ButtonKick() {
  if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("KickPlayer");
  PlayMenuButtonSound();
}

void MessageRoom::ButtonStart() {
  // Only the room's master starts, and only with a competitor to race.
  if (!RoomClient::Instance().IsMasterClient() || Modules::listNamePlayer.size() < 2) return;
  PlayMenuButtonSound();
  if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("StartGame");
}

void MessageRoom::ButtonClose() {
  if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("CancelRoom");
  PlayMenuButtonSound();
  CloseMenuBox(gameObject());
}

}  // namespace velmora
