/*
 * Holds the players connected to this node and the rooms they are in, and turns each client
 * message into a change of that state and packets to those concerned. Without a directory every
 * message is settled at once. With one, creating a room, or joining one that is not known here,
 * becomes a request with a ticket; the session's later messages are held until Poll brings the
 * answer, which Answered completes before Drain replays them. Admit and Leave are where membership
 * changes, and both mark the list for the next Flush. No lock is taken, so calls must not overlap.
 */
#include "server/rooms/RoomLobby.h"

#include <algorithm>

#include "server/rooms/RoomNames.h"

namespace velmora {

using namespace room;

RoomLobby::RoomLobby(Send send, RoomDirectory* directory) : send_(std::move(send)), directory_(directory) {}

RoomLobby::~RoomLobby() = default;

// Has to come before Handle, which ignores ids it does not know. The id must not be 0, because
// ToRoom and SessionOfActor use 0 for nobody.
void RoomLobby::Enter(std::uint32_t id, const std::string& playerName) {
  Session& s = sessions_[id];
  s.name = playerName;
  ToSession(id, RoomList{Listing()}, Delivery::lobby);
}

bool RoomLobby::InRoom(std::uint32_t id) const {
  auto it = sessions_.find(id);
  return it != sessions_.end() && it->second.room;
}

void RoomLobby::Handle(std::uint32_t id, const Message& message) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  // Keeps the client's order. A remote call sent right after a create would otherwise be handled
  // before the session has a room, and be dropped.
  if (s.waiting) {
    s.held.push_back(message);
    return;
  }
  HandleNow(id, s, message);
}

// The branch is chosen at compile time for each message type, and types without a branch of their
// own end in the refusal. Types such as room::JoinRandom and room::CreateCopy need the prefix,
// because inside the class the bare name finds the method.
void RoomLobby::HandleNow(std::uint32_t id, Session& s, const Message& message) {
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
  // Leaves before the session is erased, because Leave works on the session and takes its id out
  // of the room. Nothing is sent to the leaver. A request still pending stays behind, and Answered
  // deals with it when it finds no session.
  if (it->second.room) Leave(id, it->second, false);
  sessions_.erase(it);
}

// Gathers all changes since the last call into one list. It is encoded at the first session
// outside a room, so nothing is built when everyone is playing.
void RoomLobby::Flush() {
  if (!listDirty_) return;
  listDirty_ = false;
  std::string packet;
  for (const auto& [id, s] : sessions_) {
    if (s.room) continue;
    if (packet.empty()) packet = Encode(RoomList{Listing()});
    send_(id, packet, Delivery::lobby);
  }
}

// Rooms that can be joined come first, then the older before the newer: an open room of order 5
// precedes a full one of order 2. The cut is made after sorting, so a list that is too long loses
// full and closed rooms first.
std::vector<RoomEntry> RoomLobby::Listing() const {
  struct Row {
    bool joinable;
    std::uint64_t order;
    RoomEntry entry;
  };
  std::vector<Row> all;
  all.reserve(rooms_.size() + remote_.size());
  for (const auto& [name, r] : rooms_) {
    all.push_back({r->isOpen && int(r->members.size()) < r->maxPlayers, r->order,
                   {r->name, std::uint8_t(r->members.size()), std::uint8_t(r->maxPlayers), r->isOpen}});
  }
  for (const auto& [name, r] : remote_) {
    // Here seq can be compared with the order of the local rooms, since with a directory those
    // take their order from the same seq.
    all.push_back({r.isOpen && r.playerCount < r.maxPlayers, std::uint64_t(r.seq),
                   {r.name, std::uint8_t(r.playerCount), std::uint8_t(r.maxPlayers), r.isOpen}});
  }
  std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
    if (a.joinable != b.joinable) return a.joinable;
    return a.order < b.order;
  });
  std::vector<RoomEntry> list;
  for (const Row& r : all) {
    if (list.size() == kMaxListedRooms) break;
    list.push_back(r.entry);
  }
  return list;
}

// Has to be called regularly when there is a directory: a session that waits for an answer has its
// messages held until this delivers it.
void RoomLobby::Poll() {
  if (!directory_) return;
  directory_->Take(events_);
  for (const DirectoryEvent& e : events_) {
    switch (e.kind) {
      case DirectoryEvent::Kind::claimed:
      case DirectoryEvent::Kind::found:
        Answered(e);
        break;
      case DirectoryEvent::Kind::changed:
        remote_[e.room.name] = e.room;
        listDirty_ = true;
        break;
      case DirectoryEvent::Kind::removed:
        // Only the room of that node: the name may have gone to another since.
        if (auto it = remote_.find(e.room.name); it != remote_.end() && it->second.address == e.room.address) {
          remote_.erase(it);
          listDirty_ = true;
        }
        break;
      case DirectoryEvent::Kind::snapshot:
        // Replaces the map instead of merging into it, so that rooms whose removal was never heard
        // of drop out.
        remote_.clear();
        for (const DirectoryRoom& r : e.rooms) remote_[r.name] = r;
        listDirty_ = true;
        break;
    }
  }
}

// Only for use with a directory. A waiting value of 0 means not waiting, so no ticket may be 0.
void RoomLobby::Ask(std::uint32_t id, Session& s, Pending pending) {
  std::uint64_t ticket = nextTicket_++;
  s.waiting = ticket;
  switch (pending.kind) {
    case Pending::Kind::create: directory_->Claim(ticket, pending.name, pending.maxPlayers, pending.isOpen); break;
    case Pending::Kind::join: directory_->Find(ticket, pending.name); break;
    case Pending::Kind::random: directory_->FindOpen(ticket); break;
  }
  pending.session = id;
  // Stored after the request has gone out, which loses nothing: answers are handled only in Poll,
  // never while this runs.
  pending_.emplace(ticket, std::move(pending));
}

void RoomLobby::Answered(const DirectoryEvent& e) {
  // Taking the entry out means a ticket is answered once, and node keeps p alive until the
  // function returns.
  auto node = pending_.extract(e.ticket);
  if (node.empty()) return;
  const Pending& p = node.mapped();
  auto it = sessions_.find(p.session);
  if (it == sessions_.end()) {
    // The player went while the directory answered: his room was never made.
    if (p.kind == Pending::Kind::create && e.ok) directory_->Release(e.room.name);
    return;
  }
  Session& s = it->second;
  // Cleared before Drain at the end, which stops at once while a ticket is set.
  s.waiting = 0;
  const std::uint32_t id = p.session;
  switch (p.kind) {
    case Pending::Kind::create:
      if (e.ok) {
        // The room is made only now, under the name the directory gave. Its size and open flag
        // come from the pending request, because the answer does not carry them.
        Admit(id, s, MakeRoom(e.room.name, p.maxPlayers, p.isOpen, std::uint64_t(e.room.seq)), true);
      } else {
        ++counters_.refused;
        // An empty error means that the database did answer: the given name is taken, or the tries
        // at an automatic one ran out.
        std::string reason = !e.error.empty() ? e.error
                             : p.name.empty() ? std::string("the room service found no free room name")
                                              : "a room called " + p.name + " already exists";
        ToSession(id, CreateFailed{reason});
      }
      break;
    case Pending::Kind::join:
      // Also reached when the directory failed, so a room made on this node during the wait can
      // still be joined by name.
      if (!e.ok || e.room.address == directory_->Address()) {
        // Made here meanwhile, or nowhere.
        if (rooms_.count(p.name)) {
          // Goes through all of Join's checks again, as the room may have filled or closed during
          // the wait.
          Join(id, s, p.name);
        } else {
          ++counters_.refused;
          ToSession(id, JoinFailed{!e.error.empty() ? e.error : "no room is called " + p.name});
        }
      } else {
        JoinElsewhere(id, e.room);
      }
      break;
    case Pending::Kind::random:
      if (e.ok) {
        Redirect(id, e.room, true);
      } else if (Room* here = OldestOpenRoom()) {
        // FindOpen leaves out this node's own rooms, so one that opened here during the wait is
        // looked for separately.
        Admit(id, s, *here, false);
      } else {
        ToSession(id, RandomJoinFailed{!e.error.empty() ? e.error : "no open room to join"});
      }
      break;
  }
  Drain(id);
}

// Looks at the session afresh on every turn, because a replayed message may start a new wait. With
// a join and a remote call held, a join that asks the directory ends the loop, and the call stays
// held until that answer comes.
void RoomLobby::Drain(std::uint32_t id) {
  for (;;) {
    auto it = sessions_.find(id);
    if (it == sessions_.end() || it->second.waiting || it->second.held.empty()) return;
    Message m = std::move(it->second.held.front());
    it->second.held.pop_front();
    HandleNow(id, it->second, m);
  }
}

// Refuses by the last known state, which spares the player a move to a node that would turn him
// away.
void RoomLobby::JoinElsewhere(std::uint32_t id, const DirectoryRoom& room) {
  if (room.isOpen && room.playerCount < room.maxPlayers) return Redirect(id, room, false);
  ++counters_.refused;
  ToSession(id, JoinFailed{"the room " + room.name + (room.isOpen ? " is full" : " is closed")});
}

// Only tells the client where to go: no place is reserved there, and the session stays in the
// lobby here.
void RoomLobby::Redirect(std::uint32_t id, const DirectoryRoom& room, bool random) {
  ++counters_.redirected;
  ToSession(id, room::Redirect{room.address, room.name, random});
}

// The name must not be in rooms_ yet, since emplace keeps an existing entry. The map holds
// pointers, so the returned reference and every Session::room stay valid while other rooms come
// and go. Admit has to follow, because a room is erased only when its last member leaves.
RoomLobby::Room& RoomLobby::MakeRoom(const std::string& name, int maxPlayers, bool isOpen, std::uint64_t order) {
  auto r = std::make_unique<Room>();
  r->order = order;
  r->name = name;
  r->maxPlayers = maxPlayers;
  r->isOpen = isOpen;
  Room& room = *r;
  rooms_.emplace(name, std::move(r));
  return room;
}

// An empty room gives its name back. Leave calls this before erasing the room, while its name can
// still be read.
void RoomLobby::Publish(const Room& room) {
  if (!directory_) return;
  if (room.members.empty()) {
    directory_->Release(room.name);
  } else {
    directory_->Update(room.name, int(room.members.size()), room.maxPlayers, room.isOpen);
  }
}

RoomLobby::Room* RoomLobby::OldestOpenRoom() const {
  Room* best = nullptr;
  for (const auto& [name, r] : rooms_) {
    if (!r->isOpen || int(r->members.size()) >= r->maxPlayers) continue;
    if (!best || r->order < best->order) best = r.get();
  }
  return best;
}

void RoomLobby::Create(std::uint32_t id, Session& s, const CreateRoom& m) {
  auto fail = [&](const std::string& reason) {
    ++counters_.refused;
    ToSession(id, CreateFailed{reason});
  };
  if (s.room) return fail("already in the room " + s.room->name);
  if (m.maxPlayers > kMaxRoomPlayers)
    return fail("a room holds at most " + std::to_string(kMaxRoomPlayers) + " players");
  // Zero asks for the largest size allowed.
  const int maxPlayers = m.maxPlayers == 0 ? kMaxRoomPlayers : m.maxPlayers;
  std::string name;
  if (!m.name.empty()) {
    std::string reason;
    if (!CheckName(m.name, "room name", name, reason)) return fail(reason);
    // Settles a clash on this node at once; a clash with another node's room is found by the
    // directory's claim.
    if (rooms_.count(name)) return fail("a room called " + name + " already exists");
  }
  // Across nodes the directory hands out the name (an empty one a fresh
  // name unique in the deployment).
  if (directory_) return Ask(id, s, {Pending::Kind::create, id, name, maxPlayers, m.isOpen});
  // Without a directory, both the name and the order come from this lobby's own counters.
  if (name.empty()) name = FreshRoomName();
  Admit(id, s, MakeRoom(name, maxPlayers, m.isOpen, nextOrder_++), true);
}

void RoomLobby::Join(std::uint32_t id, Session& s, const std::string& requested) {
  auto fail = [&](const std::string& reason) {
    ++counters_.refused;
    ToSession(id, JoinFailed{reason});
  };
  if (s.room) return fail("already in the room " + s.room->name);
  std::string name, reason;
  if (!CheckName(requested, "room name", name, reason)) return fail(reason);
  // Looks from near to far: this node's rooms, then the known rooms of other nodes, then the
  // directory itself. The checked name is used throughout, not the one requested.
  auto it = rooms_.find(name);
  if (it == rooms_.end()) {
    // Another node's, as this node knows them: the player is sent there
    // (and that node has the last word on a place). One not known here
    // may be a moment old: the directory says where it is.
    if (auto r = remote_.find(name); r != remote_.end()) return JoinElsewhere(id, r->second);
    if (directory_) return Ask(id, s, {Pending::Kind::join, id, name});
    return fail("no room is called " + name);
  }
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
  // The room that has waited longest, on whichever node: quick matches
  // pair players in the order they came.
  Room* best = OldestOpenRoom();
  const DirectoryRoom* elsewhere = nullptr;
  for (const auto& [name, r] : remote_) {
    if (!r.isOpen || r.playerCount >= r.maxPlayers) continue;
    if (!elsewhere || r.seq < elsewhere->seq) elsewhere = &r;
  }
  // A room here of order 7 loses to one elsewhere with seq 4, and the player is sent there.
  // remote_ is filled only by a directory, so whenever elsewhere is set both numbers come from the
  // same sequence.
  if (elsewhere && (!best || std::uint64_t(elsewhere->seq) < best->order)) return Redirect(id, *elsewhere, true);
  if (best) return Admit(id, s, *best, false);
  // None known here: the directory has the last word (a room made on
  // another node a moment ago may not have reached this node yet).
  if (directory_) return Ask(id, s, {Pending::Kind::random, id});
  ToSession(id, RandomJoinFailed{"no open room to join"});
}

// The session must not be in a room. Actor numbers only go up and are not given out again within a
// room, so a newcomer cannot take over the view ids of a player who left.
void RoomLobby::Admit(std::uint32_t id, Session& s, Room& room, bool created) {
  s.room = &room;
  s.actor = room.nextActor++;
  room.members.push_back({id, s.actor});
  // Zero stands for no master, so the first player in becomes it.
  if (room.masterActor == 0) room.masterActor = s.actor;
  Joined j;
  j.room = room.name;
  j.maxPlayers = std::uint8_t(room.maxPlayers);
  j.isOpen = room.isOpen;
  j.created = created;
  j.localActor = s.actor;
  j.masterActor = room.masterActor;
  // The new member is already in the list, so the players he receives include himself. The copies
  // sent along show him what was made before he came.
  for (const Member& m : room.members) j.players.push_back({m.actor, sessions_[m.session].name});
  j.copies = room.copies;
  ToSession(id, j);
  ToRoom(room, PlayerJoined{{s.actor, s.name}}, id);
  listDirty_ = true;
  if (!created) Publish(room);  // a claim writes the new room whole
}

void RoomLobby::Leave(std::uint32_t id, Session& s, bool tellLeaver) {
  Room& room = *s.room;
  // Kept aside, because the session's own number is reset before the others are told who left.
  std::uint32_t actor = s.actor;
  s.room = nullptr;
  s.actor = 0;
  // Taken out before the messages below, which leave nobody out and would otherwise reach the
  // leaver too.
  std::erase_if(room.members, [id](const Member& m) { return m.session == id; });
  listDirty_ = true;
  if (tellLeaver) {
    ToSession(id, Left{});
    ToSession(id, RoomList{Listing()}, Delivery::lobby);
  }
  Publish(room);
  if (room.members.empty()) {
    // This destroys room, so nothing after it may use the reference.
    rooms_.erase(room.name);
    return;
  }
  // The leaver's copies go with him.
  for (const CopyEntry& c : room.copies)
    if (c.owner == actor) ToRoom(room, CopyDestroyed{c.viewId}, 0);
  std::erase_if(room.copies, [actor](const CopyEntry& c) { return c.owner == actor; });
  ToRoom(room, PlayerLeft{actor}, 0);
  if (room.masterActor == actor) {
    // Members stand in order of joining, so the longest present takes over: when actor 1 leaves 2
    // and 3 behind, they hear of the lost copies, then that 1 left, then that 2 is master.
    room.masterActor = room.members.front().actor;
    ToRoom(room, MasterChanged{room.masterActor}, 0);
  }
}

void RoomLobby::RelayRpc(std::uint32_t id, Session& s, const Rpc& m) {
  if (!s.room) return;  // left a moment ago: the call is late, not wrong
  if (!IsIdentifier(m.method)) return Refuse(id, "a remote call needs a method name");
  // The sender's number comes from the session, not from the message, so a client cannot speak for
  // another player.
  RpcFrom relay{s.actor, m.viewId, m.method, m.argKind, m.arg};
  if (m.target == Target::master) {
    // The master may be the caller himself, in which case the call comes back to him.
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
  // Dividing a view id gives its actor. If kViewsPerActor were 1000, actor 3 could use 3001 to
  // 3999, while 3000 is refused because its remainder is 0.
  if (m.viewId / kViewsPerActor != s.actor || m.viewId % kViewsPerActor == 0)
    return Refuse(id, "a networked copy's view id belongs to its creator");
  if (!IsIdentifier(m.templateName)) return Refuse(id, "a networked copy needs a template name");
  // One pass both looks for a duplicate id and counts the player's copies.
  std::size_t owned = 0;
  for (const CopyEntry& c : room.copies) {
    if (c.viewId == m.viewId) return Refuse(id, "the view id " + std::to_string(m.viewId) + " is taken");
    if (c.owner == s.actor) ++owned;
  }
  if (owned >= kMaxCopiesPerPlayer) return Refuse(id, "too many networked copies");
  CopyEntry copy{m.viewId, m.templateName, s.actor};
  // Kept in the room as well as announced, so that players who join later receive it in Joined.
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
  // Removed from the room too, so later arrivals are not told of it and its owner may use the view
  // id again.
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
  // Passed on without being stored, so a player who joins later sees nothing of a copy's stream
  // until its next update.
  ToRoom(room, StreamFrom{s.actor, m.viewId, m.bytes}, id, Delivery::stream);
  ++counters_.relayed;
}

void RoomLobby::SetOpen(std::uint32_t id, Session& s, bool isOpen) {
  if (!s.room) return;
  Room& room = *s.room;
  if (room.masterActor != s.actor) return Refuse(id, "only the room's master opens or closes it");
  // A request that changes nothing sends nothing and does not touch the directory.
  if (room.isOpen == isOpen) return;
  room.isOpen = isOpen;
  // The 0 leaves nobody out, so the master gets the confirmation too. Closing only keeps new
  // players from joining; those inside stay.
  ToRoom(room, RoomOpen{isOpen}, 0);
  listDirty_ = true;
  Publish(room);
}

// Answers requests that have no failure message of their own. The session and its room stay as
// they were.
void RoomLobby::Refuse(std::uint32_t id, const std::string& reason) {
  ++counters_.refused;
  ToSession(id, Notice{reason});
}

void RoomLobby::ToSession(std::uint32_t id, const Message& m, Delivery how) { send_(id, Encode(m), how); }

// Encodes at the first receiver and sends the same bytes to the rest, so a player alone in a room
// costs no encoding.
void RoomLobby::ToRoom(const Room& room, const Message& m, std::uint32_t except, Delivery how) {
  std::string packet;
  for (const Member& member : room.members) {
    if (member.session == except) continue;
    if (packet.empty()) packet = Encode(m);
    send_(member.session, packet, how);
  }
}

// The counter only moves forward, so the search ends: if a player already named a room "Room1",
// "Room2" is tried next.
std::string RoomLobby::FreshRoomName() {
  for (;;) {
    std::string name = "Room" + std::to_string(nextAutoName_++);
    if (!rooms_.count(name)) return name;
  }
}

std::uint32_t RoomLobby::SessionOfActor(const Room& room, std::uint32_t actor) const {
  for (const Member& m : room.members)
    if (m.actor == actor) return m.session;
  // Tells RelayRpc that the actor has no session in this room, and the call is then not sent.
  return 0;
}

}  // namespace velmora
