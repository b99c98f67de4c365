#include "server/rooms/RoomLobby.h"

#include <algorithm>

#include "server/rooms/RoomNames.h"

namespace velmora {

using namespace room;

RoomLobby::RoomLobby(Send send) : send_(std::move(send)) {}

RoomLobby::~RoomLobby() = default;

void RoomLobby::Enter(std::uint32_t id, const std::string& playerName) {
  Session& s = sessions_[id];
  s.name = playerName;
  ToSession(id, RoomList{Listing()});
}

bool RoomLobby::InRoom(std::uint32_t id) const {
  auto it = sessions_.find(id);
  return it != sessions_.end() && it->second.room;
}

void RoomLobby::Handle(std::uint32_t id, const Message& message) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, SetName>) {
          std::string name, reason;
          if (!CheckName(m.name, "player name", name, reason)) return Refuse(id, reason);
          s.name = name;
        } else if constexpr (std::is_same_v<T, CreateRoom>) {
          Create(id, s, m);
        } else if constexpr (std::is_same_v<T, JoinRoom>) {
          Join(id, s, m.name);
        } else if constexpr (std::is_same_v<T, room::JoinRandom>) {
          JoinRandom(id, s);
        } else if constexpr (std::is_same_v<T, LeaveRoom>) {
          if (s.room) Leave(id, s, true);
        } else if constexpr (std::is_same_v<T, SetRoomOpen>) {
          SetOpen(id, s, m.isOpen);
        } else if constexpr (std::is_same_v<T, Rpc>) {
          RelayRpc(id, s, m);
        } else if constexpr (std::is_same_v<T, room::CreateCopy>) {
          CreateCopy(id, s, m);
        } else if constexpr (std::is_same_v<T, room::DestroyCopy>) {
          DestroyCopy(id, s, m.viewId);
        } else if constexpr (std::is_same_v<T, room::Stream>) {
          RelayStream(id, s, m);
        } else {
          Refuse(id, std::string("a client does not send ") + OpName(T::op));
        }
      },
      message);
}

void RoomLobby::Remove(std::uint32_t id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  if (it->second.room) Leave(id, it->second, false);
  sessions_.erase(it);
}

void RoomLobby::Flush() {
  if (!listDirty_) return;
  listDirty_ = false;
  std::string packet;
  for (const auto& [id, s] : sessions_) {
    if (s.room) continue;
    if (packet.empty()) packet = Encode(RoomList{Listing()});
    send_(id, packet, true);
  }
}

std::vector<RoomEntry> RoomLobby::Listing() const {
  std::vector<const Room*> all;
  all.reserve(rooms_.size());
  for (const auto& [name, r] : rooms_) all.push_back(r.get());
  auto joinable = [](const Room* r) { return r->isOpen && int(r->members.size()) < r->maxPlayers; };
  std::sort(all.begin(), all.end(), [&](const Room* a, const Room* b) {
    if (joinable(a) != joinable(b)) return joinable(a);
    return a->order < b->order;
  });
  std::vector<RoomEntry> list;
  for (const Room* r : all) {
    if (list.size() == kMaxListedRooms) break;
    list.push_back({r->name, std::uint8_t(r->members.size()), std::uint8_t(r->maxPlayers), r->isOpen});
  }
  return list;
}

void RoomLobby::Create(std::uint32_t id, Session& s, const CreateRoom& m) {
  auto fail = [&](const std::string& reason) {
    ++counters_.refused;
    ToSession(id, CreateFailed{reason});
  };
  if (s.room) return fail("already in the room " + s.room->name);
  if (m.maxPlayers > kMaxRoomPlayers)
    return fail("a room holds at most " + std::to_string(kMaxRoomPlayers) + " players");
  std::string name;
  if (m.name.empty()) {
    name = FreshRoomName();
  } else {
    std::string reason;
    if (!CheckName(m.name, "room name", name, reason)) return fail(reason);
    if (rooms_.count(name)) return fail("a room called " + name + " already exists");
  }
  auto r = std::make_unique<Room>();
  r->order = nextOrder_++;
  r->name = name;
  r->maxPlayers = m.maxPlayers == 0 ? kMaxRoomPlayers : m.maxPlayers;
  r->isOpen = m.isOpen;
  Room& room = *r;
  rooms_.emplace(name, std::move(r));
  Admit(id, s, room, true);
}

void RoomLobby::Join(std::uint32_t id, Session& s, const std::string& requested) {
  auto fail = [&](const std::string& reason) {
    ++counters_.refused;
    ToSession(id, JoinFailed{reason});
  };
  if (s.room) return fail("already in the room " + s.room->name);
  std::string name, reason;
  if (!CheckName(requested, "room name", name, reason)) return fail(reason);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return fail("no room is called " + name);
  Room& room = *it->second;
  if (!room.isOpen) return fail("the room " + name + " is closed");
  if (int(room.members.size()) >= room.maxPlayers) return fail("the room " + name + " is full");
  Admit(id, s, room, false);
}

void RoomLobby::JoinRandom(std::uint32_t id, Session& s) {
  if (s.room) {
    ++counters_.refused;
    ToSession(id, RandomJoinFailed{"already in the room " + s.room->name});
    return;
  }
  // The room that has waited longest: quick matches pair players in the
  // order they came.
  Room* best = nullptr;
  for (const auto& [name, r] : rooms_) {
    if (!r->isOpen || int(r->members.size()) >= r->maxPlayers) continue;
    if (!best || r->order < best->order) best = r.get();
  }
  if (!best) {
    ToSession(id, RandomJoinFailed{"no open room to join"});
    return;
  }
  Admit(id, s, *best, false);
}

void RoomLobby::Admit(std::uint32_t id, Session& s, Room& room, bool created) {
  s.room = &room;
  s.actor = room.nextActor++;
  room.members.push_back({id, s.actor});
  if (room.masterActor == 0) room.masterActor = s.actor;
  Joined j;
  j.room = room.name;
  j.maxPlayers = std::uint8_t(room.maxPlayers);
  j.isOpen = room.isOpen;
  j.created = created;
  j.localActor = s.actor;
  j.masterActor = room.masterActor;
  for (const Member& m : room.members) j.players.push_back({m.actor, sessions_[m.session].name});
  j.copies = room.copies;
  ToSession(id, j);
  ToRoom(room, PlayerJoined{{s.actor, s.name}}, id);
  listDirty_ = true;
}

void RoomLobby::Leave(std::uint32_t id, Session& s, bool tellLeaver) {
  Room& room = *s.room;
  std::uint32_t actor = s.actor;
  s.room = nullptr;
  s.actor = 0;
  std::erase_if(room.members, [id](const Member& m) { return m.session == id; });
  listDirty_ = true;
  if (tellLeaver) {
    ToSession(id, Left{});
    ToSession(id, RoomList{Listing()});
  }
  if (room.members.empty()) {
    rooms_.erase(room.name);
    return;
  }
  // The leaver's copies go with him.
  for (const CopyEntry& c : room.copies)
    if (c.owner == actor) ToRoom(room, CopyDestroyed{c.viewId}, 0);
  std::erase_if(room.copies, [actor](const CopyEntry& c) { return c.owner == actor; });
  ToRoom(room, PlayerLeft{actor}, 0);
  if (room.masterActor == actor) {
    room.masterActor = room.members.front().actor;
    ToRoom(room, MasterChanged{room.masterActor}, 0);
  }
}

void RoomLobby::RelayRpc(std::uint32_t id, Session& s, const Rpc& m) {
  if (!s.room) return;  // left a moment ago: the call is late, not wrong
  if (!IsIdentifier(m.method)) return Refuse(id, "a remote call needs a method name");
  RpcFrom relay{s.actor, m.viewId, m.method, m.argKind, m.arg};
  if (m.target == Target::master) {
    std::uint32_t master = SessionOfActor(*s.room, s.room->masterActor);
    if (master) ToSession(master, relay);
  } else {
    // "all" ran on the caller already.
    ToRoom(*s.room, relay, id);
  }
  ++counters_.relayed;
}

void RoomLobby::CreateCopy(std::uint32_t id, Session& s, const room::CreateCopy& m) {
  if (!s.room) return;
  Room& room = *s.room;
  if (m.viewId / kViewsPerActor != s.actor || m.viewId % kViewsPerActor == 0)
    return Refuse(id, "a networked copy's view id belongs to its creator");
  if (!IsIdentifier(m.templateName)) return Refuse(id, "a networked copy needs a template name");
  std::size_t owned = 0;
  for (const CopyEntry& c : room.copies) {
    if (c.viewId == m.viewId) return Refuse(id, "the view id " + std::to_string(m.viewId) + " is taken");
    if (c.owner == s.actor) ++owned;
  }
  if (owned >= kMaxCopiesPerPlayer) return Refuse(id, "too many networked copies");
  CopyEntry copy{m.viewId, m.templateName, s.actor};
  room.copies.push_back(copy);
  ToRoom(room, CopyCreated{copy}, id);
}

void RoomLobby::DestroyCopy(std::uint32_t id, Session& s, std::uint32_t viewId) {
  if (!s.room) return;
  Room& room = *s.room;
  auto it = std::find_if(room.copies.begin(), room.copies.end(),
                         [viewId](const CopyEntry& c) { return c.viewId == viewId; });
  if (it == room.copies.end()) return;  // gone already
  if (it->owner != s.actor) return Refuse(id, "only its owner destroys a networked copy");
  room.copies.erase(it);
  ToRoom(room, CopyDestroyed{viewId}, id);
}

void RoomLobby::RelayStream(std::uint32_t id, Session& s, const room::Stream& m) {
  if (!s.room) return;
  Room& room = *s.room;
  if (m.bytes.size() > kMaxStreamBytes) return Refuse(id, "a stream update is too large");
  bool owned = std::any_of(room.copies.begin(), room.copies.end(),
                           [&](const CopyEntry& c) { return c.viewId == m.viewId && c.owner == s.actor; });
  // Streams are unreliable and may outrun the copy's creation or trail its
  // destruction; only a stream into another player's copy is refused.
  if (!owned) {
    bool othersCopy = std::any_of(room.copies.begin(), room.copies.end(),
                                  [&](const CopyEntry& c) { return c.viewId == m.viewId; });
    if (othersCopy) Refuse(id, "only its owner streams a networked copy");
    return;
  }
  ToRoom(room, StreamFrom{s.actor, m.viewId, m.bytes}, id, false);
  ++counters_.relayed;
}

void RoomLobby::SetOpen(std::uint32_t id, Session& s, bool isOpen) {
  if (!s.room) return;
  Room& room = *s.room;
  if (room.masterActor != s.actor) return Refuse(id, "only the room's master opens or closes it");
  if (room.isOpen == isOpen) return;
  room.isOpen = isOpen;
  ToRoom(room, RoomOpen{isOpen}, 0);
  listDirty_ = true;
}

void RoomLobby::Refuse(std::uint32_t id, const std::string& reason) {
  ++counters_.refused;
  ToSession(id, Notice{reason});
}

void RoomLobby::ToSession(std::uint32_t id, const Message& m, bool reliable) { send_(id, Encode(m), reliable); }

void RoomLobby::ToRoom(const Room& room, const Message& m, std::uint32_t except, bool reliable) {
  std::string packet;
  for (const Member& member : room.members) {
    if (member.session == except) continue;
    if (packet.empty()) packet = Encode(m);
    send_(member.session, packet, reliable);
  }
}

std::string RoomLobby::FreshRoomName() {
  for (;;) {
    std::string name = "Room" + std::to_string(nextAutoName_++);
    if (!rooms_.count(name)) return name;
  }
}

std::uint32_t RoomLobby::SessionOfActor(const Room& room, std::uint32_t actor) const {
  for (const Member& m : room.members)
    if (m.actor == actor) return m.session;
  return 0;
}

}  // namespace velmora
