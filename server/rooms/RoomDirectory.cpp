/*
 * Carries requests from the callers to one thread that talks to the database, and carries the
 * results back as events. Callers queue a request and signal an eventfd; the loop wakes on that,
 * on the listening connection's socket or on a timer, serves the queued requests in order, and
 * leaves events for Take. One connection runs the queries while the other listens for
 * notifications. own_ remembers this node's rooms, so that registering again can insert those that
 * are missing. mutex_ guards the two queues and the counters only; the connections and own_ belong
 * to the loop's thread while it runs.
 */
#include "server/rooms/RoomDirectory.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>

#include "server/common/PgConnection.h"

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

// The trigger function in kSchema spells this name out again, so the two must change together.
constexpr const char* kChannel = "velmora_rooms";
// Held while the tables are made, so that nodes starting at once on a new
// database do not both make them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7415002)";
// Tries at a fresh automatic name before giving up (a player may have
// called his room "Room12" by hand).
constexpr int kAutoNameTries = 8;

// The tables hold only what the running nodes put there: a row lives as long
// as its room, and every node writes its rooms again should its row have been
// taken for dead. Nothing in them outlives the nodes, so they are made as
// they stand rather than stepped through versions.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS room_nodes (
  node TEXT PRIMARY KEY,
  address TEXT NOT NULL,
  heartbeat_at TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE TABLE IF NOT EXISTS room_directory (
  name TEXT PRIMARY KEY,
  node TEXT NOT NULL REFERENCES room_nodes(node) ON DELETE CASCADE,
  address TEXT NOT NULL,
  player_count INTEGER NOT NULL,
  max_players INTEGER NOT NULL,
  is_open BOOLEAN NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY);
CREATE INDEX IF NOT EXISTS room_directory_by_node ON room_directory(node);
CREATE SEQUENCE IF NOT EXISTS room_auto_names;
CREATE OR REPLACE FUNCTION room_directory_notify() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM pg_notify('velmora_rooms', concat_ws(E'\t', 'D', OLD.node, OLD.name, OLD.address));
    RETURN OLD;
  END IF;
  PERFORM pg_notify('velmora_rooms', concat_ws(E'\t', 'U', NEW.node, NEW.name, NEW.address,
      NEW.player_count, NEW.max_players, NEW.is_open::int, NEW.seq));
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER room_directory_notify AFTER INSERT OR UPDATE OR DELETE ON room_directory
  FOR EACH ROW EXECUTE FUNCTION room_directory_notify();
)sql";

// A room of a node that still beats.
constexpr const char* kLiveRooms =
    "SELECT r.name, r.address, r.player_count, r.max_players, r.is_open, r.seq"
    " FROM room_directory r JOIN room_nodes n ON n.node = r.node"
    " WHERE n.heartbeat_at > now() - make_interval(secs => $1)";

// Query parameters are passed as text; 10 becomes "10.000", which make_interval takes as its
// seconds.
std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

// Reads the columns by position, so it depends on the select order in kLiveRooms. A boolean column
// comes back as "t" or "f".
DirectoryRoom FromRow(const std::vector<std::string>& row) {
  DirectoryRoom r;
  r.name = row[0];
  r.address = row[1];
  r.playerCount = std::atoi(row[2].c_str());
  r.maxPlayers = std::atoi(row[3].c_str());
  r.isOpen = row[4] == "t";
  r.seq = std::atoll(row[5].c_str());
  return r;
}

// Two tabs in a row give an empty piece between them, so the later fields keep their positions.
std::vector<std::string> SplitTabs(const std::string& s) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(s);
  while (std::getline(in, piece, '\t')) out.push_back(piece);
  return out;
}

}  // namespace

// Every early return destroys the half-built object, which is why the destructor tests the
// descriptor, the thread and the connection before using them.
std::unique_ptr<RoomDirectory> RoomDirectory::Start(const RoomDirectoryConfig& config, std::string& error) {
  std::unique_ptr<RoomDirectory> d(new RoomDirectory());
  d->config_ = config;
  d->expiry_ = Seconds(config.expirySeconds);
  std::random_device random;
  char node[40];
  // Three numbers of eight hex digits make 24 characters, well within the buffer. A name new to
  // each run lets Register tell this run's row from one left by an earlier run at the same
  // address.
  std::snprintf(node, sizeof node, "%08x%08x%08x", random(), random(), random());
  d->node_ = node;
  d->db_ = PgConnection::Connect(config.conninfo, error);
  // The second connection is tried only after the first succeeded, so error holds the message of
  // the one that failed.
  d->listener_ = d->db_ ? PgConnection::Connect(config.conninfo, error) : nullptr;
  if (!d->listener_) {
    error = "the room directory cannot reach the database: " + error;
    return nullptr;
  }
  std::string failure;
  // The schema lock lasts until its transaction ends, so it has to be taken after BEGIN, and
  // COMMIT lets the next node in. The chain stops at the first failure and keeps its text.
  bool ok = d->db_->Exec("BEGIN", failure) && d->db_->Exec(kSchemaLock, failure) &&
            d->db_->Exec(kSchema, failure) && d->db_->Exec("COMMIT", failure);
  if (!ok) {
    std::string ignored;
    // Reports into a separate string, so that the reason of the first failure is not overwritten.
    d->db_->Exec("ROLLBACK", ignored);
    error = "the room directory cannot make its tables: " + failure;
    return nullptr;
  }
  // Listening before registering: nothing said after our first read is lost.
  if (!d->listener_->Exec(std::string("LISTEN ") + kChannel, failure) || !d->Register(true, failure)) {
    error = "the room directory cannot register this node: " + failure;
    return nullptr;
  }
  // Non-blocking, because the loop reads this descriptor on every pass, signalled or not.
  d->wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d->wakeFd_ < 0) {
    error = "the room directory cannot make its wake-up descriptor";
    return nullptr;
  }
  // The first snapshot is read here, before the thread exists. Once it runs, the connections are
  // used without a lock, so nothing here may touch them after it starts.
  d->Resync();
  d->thread_ = std::thread([p = d.get()] { p->Loop(); });
  return d;
}

RoomDirectory::~RoomDirectory() {
  // Set before the wake-up, so that the loop finds it when the signal ends its wait.
  stopping_ = true;
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
  }
  // The connection is free for the delete below only once the loop has ended.
  if (thread_.joinable()) thread_.join();
  // Our rooms leave every node's list now rather than at the expiry.
  std::string error;
  // The delete cascades to this node's rooms, and the row trigger then tells the other nodes of
  // each one.
  if (db_ && db_->Ok()) db_->Query("DELETE FROM room_nodes WHERE node = $1", {node_}, nullptr, error);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// This node's row, and its rooms again if it had any. At start, a row left
// at the same address belongs to an earlier run of this node, whose rooms
// went with it. (Only at start: two nodes given one address by mistake
// would otherwise delete each other at every heartbeat.)
bool RoomDirectory::Register(bool starting, std::string& error) {
  if ((starting && !db_->Query("DELETE FROM room_nodes WHERE address = $1 AND node <> $2",
                               {config_.nodeAddress, node_}, nullptr, error)) ||
      !db_->Query("INSERT INTO room_nodes (node, address) VALUES ($1, $2) ON CONFLICT (node) DO UPDATE"
                  " SET heartbeat_at = now()",
                  {node_, config_.nodeAddress}, nullptr, error)) {
    return false;
  }
  // The node's row has to be written first, because room_directory.node references it. A name that
  // is already listed is left as it stands.
  for (const auto& [name, own] : own_) {
    if (!db_->Query("INSERT INTO room_directory (name, node, address, player_count, max_players, is_open)"
                    " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (name) DO NOTHING",
                    {name, node_, config_.nodeAddress, std::to_string(own.playerCount),
                     std::to_string(own.maxPlayers), own.isOpen ? "true" : "false"},
                    nullptr, error)) {
      return false;
    }
  }
  return true;
}

void RoomDirectory::Push(Request request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request.kind == Request::Kind::update) {
      // Only the newest state of a room needs writing: one not yet written
      // is replaced, unless its claim or release is still to come after it.
      for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->name != request.name) continue;
        if (it->kind == Request::Kind::update) {
          *it = std::move(request);
          return;
        }
        // The newest entry for this name is a claim or a release, so the update goes behind it.
        // With "update A, release A" queued, replacing the older update would lose the new state
        // to the release; with "update A, update B" queued, a new update of A takes the place of
        // the first.
        break;
      }
    }
    requests_.push_back(std::move(request));
  }
  // An eventfd adds up what is written to it, so several pushes before the loop wakes are cleared
  // by one read.
  std::uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

void RoomDirectory::Claim(std::uint64_t ticket, const std::string& name, int maxPlayers, bool isOpen) {
  // The 1 is the creator, who is the room's first player.
  Push({Request::Kind::claim, ticket, name, 1, maxPlayers, isOpen});
}

void RoomDirectory::Update(const std::string& name, int playerCount, int maxPlayers, bool isOpen) {
  Push({Request::Kind::update, 0, name, playerCount, maxPlayers, isOpen});
}

void RoomDirectory::Release(const std::string& name) { Push({Request::Kind::release, 0, name}); }

void RoomDirectory::Find(std::uint64_t ticket, const std::string& name) {
  Push({Request::Kind::find, ticket, name});
}

void RoomDirectory::FindOpen(std::uint64_t ticket) { Push({Request::Kind::findOpen, ticket}); }

// The swap hands the caller's emptied vector back for the next events, and the lock is held only
// for that exchange.
void RoomDirectory::Take(std::vector<DirectoryEvent>& out) {
  out.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  out.swap(events_);
}

RoomDirectoryCounters RoomDirectory::Counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}

void RoomDirectory::Emit(DirectoryEvent event) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(event));
}

void RoomDirectory::Failed(const std::string& what, const std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.errors;
  }
  // Called with the mutex released, so that a log function may itself ask for Counters.
  if (config_.log) config_.log(what + ": " + error.substr(0, 300));
}

// Restores whichever connection is gone and returns true only when both are there. The query
// connection comes first, because the listener's part ends in a Resync that needs it.
bool RoomDirectory::Reconnect() {
  std::string error;
  if (!db_ || !db_->Ok()) {
    db_ = PgConnection::Connect(config_.conninfo, error);
    // A connection on which the node could not register is dropped again, so that the next try
    // starts with registering.
    if (db_ && !Register(false, error)) db_.reset();
  }
  if (!listener_ || !listener_->Ok()) {
    listener_ = PgConnection::Connect(config_.conninfo, error);
    // LISTEN belongs to a single connection, so a new one has to ask for the channel again.
    if (listener_ && !listener_->Exec(std::string("LISTEN ") + kChannel, error)) listener_.reset();
    // What was said while nobody listened is read whole.
    if (listener_ && db_) Resync();
  }
  if (!db_ || !listener_) Failed("reconnecting", error);
  return db_ && listener_;
}

// Each pass reconnects if needed, sleeps until something is due, takes in notifications, serves
// the requests and then does the timed work. Everything here runs on the one thread, so a slow
// query delays the heartbeat as well.
void RoomDirectory::Loop() {
  auto interval = [](double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
  Clock::time_point nextBeat = Clock::now() + interval(config_.heartbeatSeconds);
  Clock::time_point nextResync = Clock::now() + interval(config_.resyncSeconds);
  // The clock's zero point lies in the past, so the first loss of a connection is answered without
  // delay; later tries are spaced by half a second.
  Clock::time_point nextReconnect{};
  while (!stopping_) {
    Clock::time_point now = Clock::now();
    bool up = db_ && db_->Ok() && listener_ && listener_->Ok();
    if (!up && now >= nextReconnect) {
      up = Reconnect();
      nextReconnect = now + std::chrono::milliseconds(500);
    }
    Clock::time_point until = std::min(nextBeat, nextResync);
    if (!up) until = std::min(until, nextReconnect);
    // With the beat due in 1200 ms, the resync in 4000 ms and a reconnect in 500 ms, the wait is
    // 500 ms. A time already past gives a negative number, which is raised to 0 below because poll
    // takes a negative timeout as waiting forever.
    int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listener_ ? listener_->Socket() : -1, POLLIN, 0}};
    ::poll(fds, listener_ ? 2 : 1, std::max(0, wait));
    // The signal is cleared before the requests are taken. A push in between leaves the descriptor
    // signalled and costs one extra pass; the other way round, its signal could be cleared while
    // its request stayed queued until the next timer.
    std::uint64_t count = 0;
    (void)!::read(wakeFd_, &count, sizeof count);
    if (listener_) {
      std::vector<std::string> payloads;
      std::string error;
      if (listener_->TakeNotifications(payloads, error)) {
        for (const std::string& p : payloads) Notified(p);
      } else {
        Failed("listening", error);
        // With the listener gone the next pass counts as down, and Reconnect then listens again
        // and reads the rooms whole.
        listener_.reset();
      }
    }
    std::deque<Request> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Taking the whole queue at once leaves the mutex free during the database work, so callers
      // are not held up by it.
      batch.swap(requests_);
    }
    for (const Request& r : batch) Serve(r);
    // Read again, since the requests may have taken long. The next time is counted from here, so
    // beats missed in a long pass are not made up in a burst.
    now = Clock::now();
    if (now >= nextBeat) {
      Heartbeat();
      nextBeat = now + interval(config_.heartbeatSeconds);
    }
    if (now >= nextResync) {
      if (db_) Resync();
      nextResync = now + interval(config_.resyncSeconds);
    }
  }
}

void RoomDirectory::Serve(const Request& r) {
  using Kind = Request::Kind;
  std::string error;
  if (r.kind == Kind::claim) return Claim(r);
  if (r.kind == Kind::update || r.kind == Kind::release) {
    // own_ changes before the write is tried, so it holds the wanted state even when the database
    // is out of reach.
    if (r.kind == Kind::update) {
      own_[r.name] = {r.playerCount, r.maxPlayers, r.isOpen};
    } else {
      own_.erase(r.name);
    }
    bool ok = db_ && (r.kind == Kind::update
                          ? db_->Prepared("room_update",
                                          "UPDATE room_directory SET player_count = $3, max_players = $4,"
                                          " is_open = $5 WHERE name = $1 AND node = $2",
                                          {r.name, node_, std::to_string(r.playerCount),
                                           std::to_string(r.maxPlayers), r.isOpen ? "true" : "false"},
                                          nullptr, error)
                          : db_->Prepared("room_release", "DELETE FROM room_directory WHERE name = $1 AND node = $2",
                                          {r.name, node_}, nullptr, error));
    // A write lost to a broken connection is made good when the node
    // registers again (from own_).
    if (!ok) Failed(r.kind == Kind::update ? "updating a room" : "releasing a room", db_ ? error : "no database");
    return;
  }
  // Both lookups emit an event in every case, because the asker waits for its ticket. Not ok with
  // an empty error means that no room matched; not ok with a text means that the database failed.
  DirectoryEvent e;
  e.kind = DirectoryEvent::Kind::found;
  e.ticket = r.ticket;
  PgRows rows;
  // kLiveRooms already uses $1 for the expiry, so the added conditions start at $2. A search by
  // name may return this node's own room, while the search for an open one leaves them out and
  // takes the lowest seq.
  bool ok = db_ && (r.kind == Kind::find
                        ? db_->Prepared("room_find", std::string(kLiveRooms) + " AND r.name = $2",
                                        {expiry_, r.name}, &rows, error)
                        : db_->Prepared("room_find_open",
                                        std::string(kLiveRooms) +
                                            " AND r.node <> $2 AND r.is_open AND r.player_count < r.max_players"
                                            " ORDER BY r.seq LIMIT 1",
                                        {expiry_, node_}, &rows, error));
  if (!ok) {
    e.error = "the room service cannot reach its directory";
    Failed("finding a room", db_ ? error : "no database");
  } else if (!rows.rows.empty()) {
    e.ok = true;
    e.room = FromRow(rows.rows[0]);
  }
  Emit(std::move(e));
}

// The primary key on the name decides who gets it, even between nodes claiming at the same moment.
// An insert that meets a taken name succeeds but returns no row, so ok with no rows means taken,
// not failed.
void RoomDirectory::Claim(const Request& r) {
  DirectoryEvent e;
  e.kind = DirectoryEvent::Kind::claimed;
  e.ticket = r.ticket;
  std::string error;
  const std::string open = r.isOpen ? "true" : "false";
  PgRows rows;
  bool ok = db_ != nullptr;
  bool swept = false;
  for (int attempt = 0; ok && rows.rows.empty() && attempt < kAutoNameTries; ++attempt) {
    if (r.name.empty()) {
      // A sequence moves on even when the insert is skipped, so each try has a new number: if
      // "Room12" is taken, the next try may be "Room13".
      ok = db_->Prepared("room_claim_auto",
                         "INSERT INTO room_directory (name, node, address, player_count, max_players, is_open)"
                         " VALUES ('Room' || nextval('room_auto_names'), $1, $2, $3, $4, $5)"
                         " ON CONFLICT (name) DO NOTHING RETURNING name, seq",
                         {node_, config_.nodeAddress, "1", std::to_string(r.maxPlayers), open}, &rows, error);
      continue;
    }
    ok = db_->Prepared("room_claim",
                       "INSERT INTO room_directory (name, node, address, player_count, max_players, is_open)"
                       " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (name) DO NOTHING RETURNING name, seq",
                       {r.name, node_, config_.nodeAddress, "1", std::to_string(r.maxPlayers), open}, &rows, error);
    // A given name is inserted at most twice: once, then again after the sweep below. swept ends
    // the loop if the second insert finds it taken too.
    if (!ok || !rows.rows.empty() || swept) break;
    // Taken: perhaps by a node that died; those go, and the name is tried
    // once more.
    swept = true;
    ok = db_->Query("DELETE FROM room_nodes WHERE heartbeat_at < now() - make_interval(secs => $1)", {expiry_},
                    nullptr, error);
  }
  if (!ok) {
    e.error = "the room service cannot reach its directory";
    Failed("claiming a room", db_ ? error : "no database");
  } else if (!rows.rows.empty()) {
    e.ok = true;
    e.room.name = rows.rows[0][0];
    e.room.seq = std::atoll(rows.rows[0][1].c_str());
    e.room.address = config_.nodeAddress;
    // Recorded under the name the database returned, since r.name is empty for an automatic one.
    own_[e.room.name] = {1, r.maxPlayers, r.isOpen};
  }
  Emit(std::move(e));
}

// Beats before it sweeps: a node whose own beat is overdue refreshes or rewrites its row first,
// and so does not delete itself.
void RoomDirectory::Heartbeat() {
  if (!db_) return;
  std::string error;
  PgRows rows;
  // RETURNING makes the result show whether the row still existed; no row means that another node
  // has deleted it.
  if (!db_->Prepared("room_beat", "UPDATE room_nodes SET heartbeat_at = now() WHERE node = $1 RETURNING node",
                     {node_}, &rows, error)) {
    Failed("beating", error);
    return;
  }
  // Taken for dead (the database was out of reach longer than the expiry):
  // this node and its rooms are written again.
  if (rows.rows.empty()) {
    if (config_.log) config_.log("this node was taken for dead (silent past the expiry): registering it again");
    if (!Register(false, error)) Failed("registering again", error);
  }
  if (!db_->Prepared("room_sweep",
                     "DELETE FROM room_nodes WHERE heartbeat_at < now() - make_interval(secs => $1) RETURNING node",
                     {expiry_}, &rows, error)) {
    Failed("sweeping silent nodes", error);
    return;
  }
  if (!rows.rows.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The delete returns only the rows this node removed, so nodes sweeping at the same time do
    // not count the same one twice.
    counters_.expiredNodes += rows.rows.size();
  }
}

// The caller must have checked db_. When the read fails no event is sent, so the last known rooms
// stay in place instead of being replaced by an empty list.
void RoomDirectory::Resync() {
  DirectoryEvent e;
  e.kind = DirectoryEvent::Kind::snapshot;
  PgRows rows;
  std::string error;
  if (!db_->Prepared("room_others", std::string(kLiveRooms) + " AND r.node <> $2", {expiry_, node_}, &rows, error)) {
    Failed("reading the rooms", error);
    return;
  }
  for (const auto& row : rows.rows) e.rooms.push_back(FromRow(row));
  Emit(std::move(e));
}

// "U node name address players max open seq" or "D node name address".
void RoomDirectory::Notified(const std::string& payload) {
  std::vector<std::string> f = SplitTabs(payload);
  // The channel reaches every listening node, the sender included; this node's own changes are
  // dropped here.
  if (f.size() < 4 || f[1] == node_) return;
  DirectoryEvent e;
  e.room.name = f[2];
  e.room.address = f[3];
  if (f[0] == "D") {
    e.kind = DirectoryEvent::Kind::removed;
  } else if (f[0] == "U" && f.size() == 8) {
    e.kind = DirectoryEvent::Kind::changed;
    e.room.playerCount = std::atoi(f[4].c_str());
    e.room.maxPlayers = std::atoi(f[5].c_str());
    // The trigger sends is_open::int, so the flag is "1" or "0" here and not the "t" of a query
    // row.
    e.room.isOpen = f[6] == "1";
    e.room.seq = std::atoll(f[7].c_str());
  } else {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.notifications;
  }
  Emit(std::move(e));
}

}  // namespace velmora
