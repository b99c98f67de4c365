// The room client of the browser build. The room service speaks UDP, which
// a page cannot send, so every connection attempt ends the way an
// unreachable service ends one on the desktop: connectionLost on the next
// Service(), with the same reason. Until then, and after, the client is in
// no lobby and no room, and room operations do nothing.
#include "engine/platform/RoomClient.h"

namespace velmora {

struct RoomClient::Impl {
  std::string serviceAddress;
  std::string playerName;
  std::vector<RoomInfo> noRooms;
  int sendRate = 10;
  bool connectPending = false;
};

RoomClient& RoomClient::Instance() {
  static RoomClient client;
  return client;
}

RoomClient::RoomClient() : impl_(new Impl) {}
RoomClient::~RoomClient() { delete impl_; }

void RoomClient::Connect(const std::string&, const std::string&) { impl_->connectPending = true; }
void RoomClient::SetServiceAddress(const std::string& address) { impl_->serviceAddress = address; }
const std::string& RoomClient::ServiceAddress() const { return impl_->serviceAddress; }
void RoomClient::Disconnect() { impl_->connectPending = false; }
bool RoomClient::IsConnected() const { return false; }
bool RoomClient::InLobby() const { return false; }
bool RoomClient::InRoom() const { return false; }
void RoomClient::CreateRoom(const std::string&, int, bool) {}
void RoomClient::JoinRoom(const std::string&) {}
void RoomClient::JoinRandomRoom() {}
void RoomClient::LeaveRoom() {}
void RoomClient::SetPlayerName(const std::string& name) { impl_->playerName = name; }
const std::vector<RoomInfo>& RoomClient::RoomList() const { return impl_->noRooms; }
RoomInfo RoomClient::CurrentRoom() const { return {}; }
void RoomClient::SetRoomOpen(bool) {}
std::vector<RoomPlayer> RoomClient::Players() const { return {}; }
bool RoomClient::IsMasterClient() const { return false; }
int RoomClient::LocalActor() const { return 0; }
int RoomClient::PingMillis() const { return 0; }
void RoomClient::Rpc(int, const std::string&, RoomTarget, const RoomArg&) {}
int RoomClient::CreateCopy(const std::string&) { return 0; }
void RoomClient::DestroyCopy(int) {}
void RoomClient::SendStream(int, const std::string&) {}
void RoomClient::SetSendRate(int perSecond) { impl_->sendRate = perSecond > 0 ? perSecond : impl_->sendRate; }
int RoomClient::SendRate() const { return impl_->sendRate; }
void RoomClient::DropConnection(bool) { impl_->connectPending = false; }

void RoomClient::Service() {
  if (!impl_->connectPending) return;
  impl_->connectPending = false;
  if (callbacks.connectionLost) callbacks.connectionLost("the room service cannot be reached");
}

}  // namespace velmora
