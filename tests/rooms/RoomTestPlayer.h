// A room client for tests that writes every callback down, so a test waits
// for and checks what a player's game would have been told.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/RoomClient.h"

namespace velmora {

// Turns what a RoomClient reports into lists a test can search: text events for lobby and room
// changes, and separate lists for remote calls, copies and stream data. ServiceUntil drives it:
// each pass services every client, whose callbacks append to the lists, and then tests the
// condition. Nothing here clears the lists, so a search covers everything since construction and
// the earliest match wins.
struct RoomTestPlayer {
  RoomClient client;
  std::vector<std::string> events;
  struct Call {
    std::string method;
    RoomArg arg;
    RoomPlayer sender;
  };
  std::vector<Call> calls;
  std::vector<std::string> streams;
  std::vector<int> copies;  // view ids of the others' copies

  // The callbacks capture `this`, so the object must stay at one address. ServiceUntil takes
  // players by unique_ptr, so a growing vector moves only the pointers.
  explicit RoomTestPlayer(const std::string& name) {
    client.SetPlayerName(name);
    RoomCallbacks& c = client.callbacks;
    c.connected = [this] { events.push_back("connected"); };
    c.joinedLobby = [this] { events.push_back("joinedLobby"); };
    c.roomListUpdated = [this] { events.push_back("list"); };
    c.createdRoom = [this] { events.push_back("created"); };
    c.joinedRoom = [this] { events.push_back("joined"); };
    c.leftRoom = [this] { events.push_back("left"); };
    c.otherPlayerJoined = [this](const RoomPlayer& p) { events.push_back("otherJoined " + p.name); };
    c.otherPlayerLeft = [this](const RoomPlayer& p) { events.push_back("otherLeft " + p.name); };
    c.masterChanged = [this] { events.push_back("masterChanged"); };
    c.connectionLost = [this](const std::string& r) { events.push_back("lost " + r); };
    c.randomJoinFailed = [this](const std::string& r) { events.push_back("randomJoinFailed " + r); };
    c.createFailed = [this](const std::string& r) { events.push_back("createFailed " + r); };
    c.joinFailed = [this](const std::string& r) { events.push_back("joinFailed " + r); };
    c.notice = [this](const std::string& r) { events.push_back("notice " + r); };
    c.remoteCall = [this](int, const std::string& m, const RoomArg& a, const RoomPlayer& s) {
      calls.push_back({m, a, s});
    };
    c.copyCreated = [this](int id, const std::string& t, const RoomPlayer& o) {
      // An id stays in `copies` after its copy is destroyed; copyDestroyed only adds an event.
      copies.push_back(id);
      events.push_back("copy " + std::to_string(id) + " " + t + " " + o.name);
    };
    c.copyDestroyed = [this](int id) { events.push_back("copyGone " + std::to_string(id)); };
    c.streamReceived = [this](int, const std::string& b, const RoomPlayer&) { streams.push_back(b); };
  }

  // Matches the start of an event, so a short prefix can match more than one kind: "joined" also
  // finds "joinedLobby".
  bool Saw(const std::string& prefix) const {
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
  // The first call of `method` received, or none.
  const Call* CallOf(const std::string& method) const {
    // The pointer returned leads into `calls`, and a later remote call may reallocate that vector,
    // so use it before servicing the client again.
    for (const Call& c : calls)
      if (c.method == method) return &c;
    return nullptr;
  }
  std::string Find(const std::string& prefix) const {
    for (const std::string& e : events)
      if (e.rfind(prefix, 0) == 0) return e;
    return "";
  }
};

// Services every player's client, as each game's frame loop would, until
// `done`, for at most `seconds`.
inline bool ServiceUntil(std::vector<std::unique_ptr<RoomTestPlayer>>& players, const std::function<bool()>& done,
                         double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested only after a service pass, so with zero `seconds` the result is false
  // even if `done` already holds.
  while (std::chrono::steady_clock::now() < end) {
    for (auto& p : players) p->client.Service();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace velmora
