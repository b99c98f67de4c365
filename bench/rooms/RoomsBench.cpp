// Benchmarks of the room service. Prints one JSON object per line:
// {"metric": ..., "value": ..., "unit": ...}.
//
// 1. The remote-call round trip: a call from one player to the other and
//    his answer back, through the service with the game's own client,
//    against the same four hops through a bare ENet relay written the way
//    the service's loop is (so the difference is what the service adds).
// 2. Many races at once: pairs of players in rooms, each streaming a
//    live-view-sized picture at 10 per second, the service in a process of
//    its own so its CPU time and memory are its own: CPU per race,
//    bandwidth, relay latency percentiles and the service's memory.
// 3. Two nodes on one PostgreSQL: how long a room made on one node takes to
//    be listed on the other, and joins per second of players on one node
//    into rooms of the other (each sent there by a redirect), each against
//    the same on one node. --db names the database; without it a throwaway
//    cluster is made in /tmp as the tests make theirs.
//
//   bench_rooms                       # 1,000 races for 60 s
//   bench_rooms --races 100 --seconds 5 --pairs 200
#include <enet/enet.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/RoomClient.h"
#include "server/rooms/RoomProtocol.h"
#include "server/rooms/RoomService.h"
#include "tests/server/PgCluster.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// Flushed line by line, so results already printed survive if a later benchmark hangs or dies.
// Name and unit go in unescaped and must hold no quotes or backslashes. Values keep six
// significant digits.
void Metric(const char* name, double value, const char* unit) {
  std::printf("{\"metric\":\"%s\",\"value\":%.6g,\"unit\":\"%s\"}\n", name, value, unit);
  std::fflush(stdout);
}

// Takes a copy because it sorts. The rank is rounded to the nearest sample, not interpolated: 50
// samples at 0.99 give 48.51 + 0.5, so index 49, the largest. No samples give 0, so a 0 in the
// output can mean that nothing was measured.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The process's resident memory as Linux reports it. The label is six characters long; atol skips
// the blanks after it and stops at the unit. Gives 0 if the line is not found.
long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

RoomServiceConfig BenchConfig() {
  RoomServiceConfig c;
  // Port 0 lets the system choose a free port, so several services can run at once; callers learn
  // the number from Port() after Start.
  c.listen = "127.0.0.1:0";
  c.logEvents = false;
  // 4095 is the most peers an ENet host can hold. At two players a race, the default 1,000 races
  // need 2,000.
  c.maxPeers = 4095;
  c.peerTimeoutMillis = 20000;
  // Flood control guards against abusive clients; a benchmark that sends as
  // fast as it can would measure the limit instead of the relay.
  c.floodRate = 1e9;
  c.floodBurst = 1e9;
  return c;
}

// ---------------------------------------------------------------- round trip

std::vector<double> ServiceRoundTrips(int port, int count, int payload) {
  // Both clients run on this one thread. The first makes a room as soon as it is in the lobby, the
  // second joins it by name, and from then on each Ping is answered from the second's callback
  // with a Pong carrying the same argument. Returns microseconds per round trip, or nothing if the
  // two do not meet in time.
  RoomClient a, b;
  bool aIn = false, bIn = false, answered = false;
  a.callbacks.joinedRoom = [&] { aIn = true; };
  b.callbacks.joinedRoom = [&] { bIn = true; };
  a.callbacks.joinedLobby = [&] { a.CreateRoom("RoundTrip", 2, true); };
  b.callbacks.joinedLobby = [&] {};
  b.callbacks.remoteCall = [&](int view, const std::string&, const RoomArg& arg, const RoomPlayer&) {
    b.Rpc(view, "Pong", RoomTarget::others, arg);
  };
  a.callbacks.remoteCall = [&](int, const std::string&, const RoomArg&, const RoomPlayer&) { answered = true; };
  std::string address = "127.0.0.1:" + std::to_string(port);
  a.Connect(address, "v1.0");
  b.Connect(address, "v1.0");
  // Polls without sleeping, since a sleep would be added to the round trip being timed. Ten
  // seconds bound the wait, and the last call of done lets a condition met right at the deadline
  // count.
  auto spin = [&](auto done) {
    auto end = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < end) {
      a.Service();
      b.Service();
    }
    return done();
  };
  if (!spin([&] { return aIn && b.InLobby(); })) return {};
  b.JoinRoom("RoundTrip");
  // Waits for the first client's own view of the room to show two players, so that its calls to
  // the others have someone to reach.
  if (!spin([&] { return bIn && a.CurrentRoom().playerCount == 2; })) return {};
  std::vector<double> out;
  RoomArg arg = RoomArg::Bytes(std::string(size_t(payload), 'x'));
  for (int i = 0; i < count; ++i) {
    answered = false;
    auto t0 = Clock::now();
    a.Rpc(1, "Ping", RoomTarget::others, arg);
    // An answer that does not come within the limit ends the series; the samples gathered so far
    // are still returned.
    if (!spin([&] { return answered; })) break;
    out.push_back(Micros(Clock::now() - t0));
  }
  a.Disconnect();
  b.Disconnect();
  return out;
}

// A bare relay: every packet from one peer goes to the other one, on the
// same kind of loop as the service's.
struct RawRelay {
  // Once Start has launched the thread, that thread alone uses the host until the destructor has
  // joined it. ENet hosts have no locking of their own, so nothing else may touch it in between.
  ENetHost* host = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
  int port = 0;

  bool Start() {
    ENetAddress addr{};
    enet_address_set_host_ip(&addr, "127.0.0.1");
    addr.port = 0;
    host = enet_host_create(&addr, 8, room::kChannels, 0, 0);
    if (!host) return false;
    ENetAddress bound{};
    // The port was left to the system, so the real one is read back from the bound socket for the
    // clients to use.
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    thread = std::thread([this] {
      std::vector<ENetPeer*> peers;
      while (!stop) {
        ENetEvent e;
        // Waits up to 2 ms for a first event, waking early when a packet comes, then the inner
        // loop takes what is already queued without waiting again. The 2 ms also bound how long a
        // stop request goes unnoticed.
        int r = enet_host_service(host, &e, 2);
        while (r > 0) {
          if (e.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(e.peer);
          if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            for (ENetPeer* p : peers) {
              if (p == e.peer && peers.size() > 1) continue;  // alone: an echo
              // enet_packet_create copies the bytes, so each receiver gets a packet of its own and
              // the incoming one can be destroyed after the loop.
              enet_peer_send(p, e.channelID,
                             enet_packet_create(e.packet->data, e.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
            }
            enet_packet_destroy(e.packet);
          }
          r = enet_host_check_events(host, &e);
        }
        // Sends what was just queued now; otherwise it would sit until the next enet_host_service
        // call.
        enet_host_flush(host);
      }
    });
    return true;
  }
  // The thread must be joined before the host is destroyed, as it may still be inside a service
  // call. Both checks cover a Start that failed early.
  ~RawRelay() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (host) enet_host_destroy(host);
  }
};

// A single-connection ENet client that makes progress only while Service is called: up turns true
// there once the connection stands. With bounce set it returns each packet as it came, playing the
// part of the second client's Pong.
struct RawClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool up = false;
  int received = 0;
  bool bounce = false;
  RawClient(int port) {
    host = enet_host_create(nullptr, 1, room::kChannels, 0, 0);
    ENetAddress addr{};
    enet_address_set_host_ip(&addr, "127.0.0.1");
    addr.port = enet_uint16(port);
    peer = enet_host_connect(host, &addr, room::kChannels, 0);
  }
  ~RawClient() {
    // Drops the connection at once without telling the relay, so no time goes into a polite
    // goodbye.
    enet_peer_reset(peer);
    enet_host_destroy(host);
  }
  void Send(const void* data, size_t n) {
    enet_peer_send(peer, 0, enet_packet_create(data, n, ENET_PACKET_FLAG_RELIABLE));
  }
  void Service() {
    ENetEvent e;
    // A timeout of 0 never waits, so one thread can poll two clients in turn. The flush below lets
    // a bounced packet leave in the same call.
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        ++received;
        if (bounce) Send(e.packet->data, e.packet->dataLength);
        enet_packet_destroy(e.packet);
      }
    }
    enet_host_flush(host);
  }
};

// hops 4: to the other client and back through the relay; hops 2: an echo.
std::vector<double> RawRoundTrips(int count, int payload, bool viaOther) {
  RawRelay relay;
  if (!relay.Start()) return {};
  // Declared after the relay, so the clients are destroyed first and the relay's thread outlives
  // their connections. Without viaOther, b stays null and the relay, knowing one peer, sends each
  // packet back to its sender.
  RawClient a(relay.port);
  std::unique_ptr<RawClient> b;
  auto spinAll = [&](auto done) {
    auto end = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < end) {
      a.Service();
      if (b) b->Service();
    }
    return done();
  };
  if (!spinAll([&] { return a.up; })) return {};
  if (viaOther) {
    b = std::make_unique<RawClient>(relay.port);
    b->bounce = true;
    if (!spinAll([&] { return b->up; })) return {};
    // Let the relay see both before timing.
    auto settle = Clock::now() + std::chrono::milliseconds(50);
    // A client can see its connection up before the relay has handled its side of it. A packet
    // sent in that gap would find one peer in the relay's list and be echoed, giving a two-hop
    // time among the four-hop ones.
    spinAll([&] { return Clock::now() > settle; });
  }
  std::string data(size_t(payload), 'x');
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    // A count instead of a flag: the trip is over when the count passes its value from before the
    // send.
    int before = a.received;
    auto t0 = Clock::now();
    a.Send(data.data(), data.size());
    if (!spinAll([&] { return a.received > before; })) break;
    out.push_back(Micros(Clock::now() - t0));
  }
  return out;
}

// ---------------------------------------------------------------- many races

// The service in a process of its own: started, it writes its port; on each
// byte from the parent it writes its figures as one line.
struct ServiceProcess {
  // Closing toChild is what tells the child to finish. A descriptor of -1 was never opened, and
  // the destructor passes over it.
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;
  int port = 0;

  bool Start() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      // The child must not keep its copy of the writing end. With it open, the read below would
      // never see end of file when the parent closes its side, and the child would never leave its
      // loop.
      close(down[1]);
      close(up[0]);
      RoomService service;
      std::string error;
      RoomServiceConfig config = BenchConfig();
      // _exit leaves without running exit handlers or flushing stdio buffers inherited from the
      // parent. The pipe closes with the process, so the parent reads an empty line, gets port 0
      // and has Start return false.
      if (!service.Start(config, error)) _exit(2);
      std::string hello = std::to_string(service.Port()) + "\n";
      if (write(up[1], hello.data(), hello.size()) < 0) _exit(3);
      char c;
      // Blocks here between questions and so takes next to no processor time, leaving the figures
      // to the service's own work. The loop ends when the parent closes the pipe.
      while (read(down[0], &c, 1) == 1) {
        RoomServiceStats s = service.Stats();
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        // User and system time together, in seconds: 3.25 s of user time and 1.5 s of system time
        // give 4.75.
        double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
        char line[256];
        // The order and types of these six fields must match the sscanf in Ask.
        int n = std::snprintf(line, sizeof line, "%.6f %llu %llu %llu %llu %ld\n", cpu,
                              (unsigned long long)s.bytesIn, (unsigned long long)s.bytesOut,
                              (unsigned long long)s.relayed, (unsigned long long)s.players, RssKiB());
        if (write(up[1], line, size_t(n)) < 0) break;
      }
      service.Stop();
      _exit(0);
    }
    // The parent gives up the child's ends, so that ReadLine sees end of file if the child dies
    // instead of blocking for ever.
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
    std::string line = ReadLine();
    port = std::atoi(line.c_str());
    return port > 0;
  }
  // Reads a byte at a time so that nothing past the newline is taken from the pipe. Blocks until a
  // line is complete or the child's end is closed, when it returns what it has.
  std::string ReadLine() {
    std::string out;
    char c;
    while (read(fromChild, &c, 1) == 1 && c != '\n') out.push_back(c);
    return out;
  }
  // cpu and the traffic counts are running totals, so ManyRaces takes the difference of two
  // readings; rssKiB is the memory at the moment of asking.
  struct Figures {
    double cpu = 0;
    unsigned long long bytesIn = 0, bytesOut = 0, relayed = 0, players = 0;
    long rssKiB = 0;
  };
  // One question, one line back, so calls must not overlap. If the question cannot be written, all
  // figures are 0.
  Figures Ask() {
    Figures f;
    if (write(toChild, "x", 1) != 1) return f;
    std::string line = ReadLine();
    std::sscanf(line.c_str(), "%lf %llu %llu %llu %llu %ld", &f.cpu, &f.bytesIn, &f.bytesOut, &f.relayed,
                &f.players, &f.rssKiB);
    return f;
  }
  // The order matters: closing toChild ends the child's loop, and waiting for the child before
  // that would never return.
  ~ServiceProcess() {
    if (toChild >= 0) close(toChild);
    if (fromChild >= 0) close(fromChild);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

// One simulated racer on a shared client host.
struct Racer {
  // The peer's data pointer leads back to this object, so a racer must stay at its address once it
  // has connected.
  ENetPeer* peer = nullptr;
  int index = 0;  // even: makes the room; odd: joins it
  // Set in this order: welcomed on the service's answer to Hello, inRoom on Joined, paired once
  // the room has both players. Pictures are streamed only after the last.
  bool welcomed = false, inRoom = false, paired = false;
  std::uint32_t actor = 0, view = 0;
  Clock::time_point nextFrame, nextJoin;
};

// Up to 50 racers share one ENet host. A host and its racers are serviced by one worker, so the
// workers need no lock between them; the latencies are collected after the workers have ended.
struct RacerHost {
  ENetHost* host = nullptr;
  std::vector<Racer> racers;
  std::vector<double> latencies;  // microseconds
  std::uint64_t framesSent = 0;
};

// Requests go reliably on one channel and pictures unreliably on another, so a lost picture is not
// sent again and holds up nothing. The fragment flag matters for size: ENet would otherwise switch
// to reliable sending for a packet larger than its MTU, which the default 2,600-byte picture is.
void SendTo(ENetPeer* peer, const room::Message& m, bool reliable) {
  std::string p = room::Encode(m);
  enet_peer_send(peer, reliable ? room::kReliableChannel : room::kStreamChannel,
                 enet_packet_create(p.data(), p.size(),
                                    reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT));
}

// Neighbours share a room: indices 6 and 7 both give "Race 3".
std::string RoomName(int index) { return "Race " + std::to_string(index / 2); }

// One round for a host: takes in all waiting events, moving each racer along from connecting to
// paired, then sends the joins and pictures that are due. The same worker must make all calls for
// a given host. frame is shared by the workers and is only read here.
void ServiceRacers(RacerHost& h, const std::string& frame, std::atomic<bool>& streaming, bool record) {
  ENetEvent e;
  while (enet_host_service(h.host, &e, 0) > 0) {
    Racer* r = static_cast<Racer*>(e.peer->data);
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      SendTo(e.peer, room::Hello{room::kProtocolVersion, "v1.0", "Bot" + std::to_string(r->index)}, true);
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      room::Message m;
      std::string error;
      std::string_view bytes(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
      if (room::Decode(bytes, m, error)) {
        if (std::holds_alternative<room::Welcome>(m)) {
          r->welcomed = true;
          // An even racer makes the room at once. An odd one is given 200 ms before his first
          // attempt, so that the room is likely to exist by then.
          if (r->index % 2 == 0) SendTo(e.peer, room::CreateRoom{RoomName(r->index), 2, true}, true);
          else r->nextJoin = Clock::now() + std::chrono::milliseconds(200);
        } else if (auto* j = std::get_if<room::Joined>(&m)) {
          r->inRoom = true;
          r->actor = j->localActor;
          // View numbers are handed out in blocks of kViewsPerActor, so those of the two players
          // differ. The copy is announced reliably here, ahead of the pictures sent in its name.
          r->view = r->actor * room::kViewsPerActor + 1;
          SendTo(e.peer, room::CreateCopy{r->view, "PreSyncServer"}, true);
          // The second to arrive finds both players in his Joined message; the first finds only
          // himself and is paired later by PlayerJoined.
          if (j->players.size() == 2) r->paired = true;
        } else if (std::holds_alternative<room::PlayerJoined>(m)) {
          r->paired = true;
        } else if (std::holds_alternative<room::JoinFailed>(m)) {
          r->nextJoin = Clock::now() + std::chrono::milliseconds(100);
        } else if (auto* s = std::get_if<room::StreamFrom>(&m)) {
          if (record && s->bytes.size() >= 8) {
            std::int64_t sent;
            // Copied out because the bytes need not be aligned for a 64-bit read. Sender and
            // receiver are in this one process, so their steady clocks compare directly. The
            // latency includes the wait until a worker next polls the receiving host.
            std::memcpy(&sent, s->bytes.data(), 8);
            std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   Clock::now().time_since_epoch())
                                   .count();
            h.latencies.push_back(double(now - sent) / 1000.0);
          }
        }
      }
      enet_packet_destroy(e.packet);
    }
  }
  Clock::time_point now = Clock::now();
  for (Racer& r : h.racers) {
    if (r.welcomed && !r.inRoom && r.index % 2 == 1 && now >= r.nextJoin) {
      SendTo(r.peer, room::JoinRoom{RoomName(r.index)}, true);
      // Waits two seconds for an answer before asking again; a JoinFailed shortens that to 100 ms.
      r.nextJoin = now + std::chrono::seconds(2);
    }
    if (streaming && r.paired && now >= r.nextFrame) {
      std::string bytes = frame;
      std::int64_t stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
      // The stamp overwrites the first 8 bytes of this racer's copy of the picture, which is why a
      // picture may not be shorter than that.
      std::memcpy(bytes.data(), &stamp, 8);
      SendTo(r.peer, room::Stream{r.view, bytes}, false);
      ++h.framesSent;
      // Counted from the time the picture was due, not from now, so late polling does not lower
      // the rate: due at 1000 ms and sent at 1003, the next is due at 1100. A racer over a full
      // period behind skips what he missed instead of sending a burst: due at 1000 and sent at
      // 1250, the next is due at 1350.
      r.nextFrame += std::chrono::milliseconds(100);
      if (r.nextFrame < now) r.nextFrame = now + std::chrono::milliseconds(100);
    }
  }
  enet_host_flush(h.host);
}

// Starts the service in a child, connects all players and waits for them to pair up, then compares
// two readings of the service's figures taken around the measuring time. The child is forked
// before the worker threads below exist.
void ManyRaces(int races, double seconds, int frameBytes) {
  ServiceProcess service;
  if (!service.Start()) {
    std::fprintf(stderr, "bench_rooms: the room service did not start\n");
    return;
  }
  ServiceProcess::Figures idle = service.Ask();
  int players = races * 2;
  // At most half the cores and no more than 8 go to the simulated players, leaving the rest to the
  // service: 12 cores give 6 threads. A core count reported as 0 still gives one.
  int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8);
  int perHost = 50;
  // Rounded up, so 2,000 players need 40 hosts and 60 need two. perHost should stay even, which
  // keeps both players of a race on one host.
  int hostsCount = (players + perHost - 1) / perHost;
  std::vector<RacerHost> hosts(static_cast<size_t>(hostsCount));
  ENetAddress addr{};
  enet_address_set_host_ip(&addr, "127.0.0.1");
  addr.port = enet_uint16(service.port);
  std::mt19937 rng(7);
  Clock::time_point start = Clock::now();
  for (int h = 0; h < hostsCount; ++h) {
    int n = std::min(perHost, players - h * perHost);
    hosts[size_t(h)].host = enet_host_create(nullptr, size_t(n), room::kChannels, 0, 0);
    // Fifty players receive through this one socket, so it asks for a large buffer to hold what
    // arrives between two polls.
    enet_socket_set_option(hosts[size_t(h)].host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    // Sized in full before any peer is given a pointer to its racer; growing the vector later
    // would leave those pointers dangling.
    hosts[size_t(h)].racers.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      Racer& r = hosts[size_t(h)].racers[size_t(i)];
      r.index = h * perHost + i;
      r.nextFrame = start + std::chrono::microseconds(rng() % 100000);
      r.peer = enet_host_connect(hosts[size_t(h)].host, &addr, room::kChannels, 0);
      // Keeps a silent connection for 20 seconds, as BenchConfig does on the service's side, so a
      // slow start with thousands of players does not drop them. The 0 leaves ENet's default retry
      // limit.
      enet_peer_timeout(r.peer, 0, 20000, 20000);
      r.peer->data = &r;
    }
  }
  std::string frame(size_t(frameBytes), '\0');
  // Starts after the 8 bytes kept for the time stamp.
  for (size_t i = 8; i < frame.size(); ++i) frame[i] = char(rng());
  std::atomic<bool> streaming{false}, record{false}, stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      while (!stop) {
        // Each worker takes every threads-th host: with 6 threads, worker 1 has hosts 1, 7, 13 and
        // so on. No host falls to two workers, which ENet could not bear.
        for (int h = t; h < hostsCount; h += threads) ServiceRacers(hosts[size_t(h)], frame, streaming, record);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  }
  // Everyone paired, then a second of warm-up before measuring.
  auto allPaired = [&] {
    for (RacerHost& h : hosts)
      for (Racer& r : h.racers)
        if (!r.paired) return false;
    return true;
  };
  // After a minute the run goes on with those who have paired, and the figures per race divide by
  // their number, not by the number asked for.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!allPaired() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int pairedPlayers = 0;
  for (RacerHost& h : hosts)
    for (Racer& r : h.racers) pairedPlayers += r.paired;
  Metric("rooms_pairing_seconds", std::chrono::duration<double>(Clock::now() - start).count(), "s");
  streaming = true;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ServiceProcess::Figures before = service.Ask();
  std::uint64_t sentBefore = 0;
  for (RacerHost& h : hosts) sentBefore += h.framesSent;
  record = true;
  Clock::time_point t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  record = false;
  double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  ServiceProcess::Figures after = service.Ask();
  stop = true;
  // The latencies may be read only after this, when no worker can still be adding to them.
  for (std::thread& w : workers) w.join();
  std::vector<double> latencies;
  std::uint64_t sent = 0;
  for (RacerHost& h : hosts) {
    latencies.insert(latencies.end(), h.latencies.begin(), h.latencies.end());
    sent += h.framesSent;
  }
  sent -= sentBefore;
  int racing = pairedPlayers / 2;
  Metric("rooms_races", racing, "races");
  Metric("rooms_frame_bytes", frameBytes, "B");
  Metric("rooms_frames_per_second_in", double(sent) / elapsed, "1/s");
  Metric("rooms_relayed_per_second", double(after.relayed - before.relayed) / elapsed, "1/s");
  Metric("rooms_delivered_ratio", sent ? double(latencies.size()) / double(sent) : 0, "ratio");
  double cpu = after.cpu - before.cpu;
  Metric("rooms_service_cpu_cores", cpu / elapsed, "cores");
  // Milliseconds of processor time per second for one race: 2 cores kept busy by 1,000 races come
  // to 2 ms/s.
  Metric("rooms_cpu_per_race", racing ? cpu / elapsed / racing * 1000.0 : 0, "ms/s");
  Metric("rooms_bandwidth_in", double(after.bytesIn - before.bytesIn) / elapsed / 1e6, "MB/s");
  Metric("rooms_bandwidth_out", double(after.bytesOut - before.bytesOut) / elapsed / 1e6, "MB/s");
  Metric("rooms_bandwidth_per_race", racing ? double(after.bytesIn - before.bytesIn + after.bytesOut - before.bytesOut) / elapsed / racing / 1e3 : 0,
         "kB/s");
  Metric("rooms_relay_latency_p50", Percentile(latencies, 0.50) / 1000.0, "ms");
  Metric("rooms_relay_latency_p99", Percentile(latencies, 0.99) / 1000.0, "ms");
  Metric("rooms_service_rss_idle", double(idle.rssKiB) / 1024.0, "MiB");
  Metric("rooms_service_rss_racing", double(after.rssKiB) / 1024.0, "MiB");
  // The growth since before any player connected, spread over the races, so it counts the
  // connections as well as the rooms.
  Metric("rooms_service_memory_per_race", racing ? double(after.rssKiB - idle.rssKiB) / racing : 0, "KiB");
  for (RacerHost& h : hosts) {
    for (Racer& r : h.racers) enet_peer_reset(r.peer);
    enet_host_destroy(h.host);
  }
}


// ---------------------------------------------------------------- two nodes

// Services clients until `done`, for at most `seconds`.
template <class Done>
bool Spin(std::vector<std::unique_ptr<RoomClient>>& clients, Done done, double seconds = 30) {
  // The pause between rounds keeps the polling from using up a core and limits how finely callers
  // can time things to some 200 microseconds. The result tells whether done was met, not whether
  // time was left.
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && Clock::now() < end) {
    for (auto& c : clients) c->Service();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

std::string AddressOf(const RoomService& node) { return "127.0.0.1:" + std::to_string(node.Port()); }

std::vector<std::unique_ptr<RoomClient>> Connected(const RoomService& node, int count, const std::string& prefix) {
  std::vector<std::unique_ptr<RoomClient>> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(std::make_unique<RoomClient>());
    out.back()->SetPlayerName(prefix + std::to_string(i));
    out.back()->Connect(AddressOf(node), "v1.0");
  }
  // Wants every client in the lobby before returning. If the time runs out, the clients are
  // returned in whatever state they have reached.
  Spin(out, [&] { return std::all_of(out.begin(), out.end(), [](auto& c) { return c->InLobby(); }); });
  return out;
}

// Milliseconds from a room's creation on `host` until a player in the lobby
// of `seen` has it in his list.
std::vector<double> SeenTimes(const RoomService& host, const RoomService& seen, int samples, const std::string& tag) {
  // The maker and the watcher are put in one list so that a single Spin services both while either
  // waits.
  std::vector<std::unique_ptr<RoomClient>> clients = Connected(host, 1, tag + "Host");
  std::vector<std::unique_ptr<RoomClient>> watcher = Connected(seen, 1, tag + "Watch");
  clients.push_back(std::move(watcher[0]));
  RoomClient& maker = *clients[0];
  RoomClient& watch = *clients[1];
  std::vector<double> out;
  for (int i = 0; i < samples; ++i) {
    // A new name for each sample, so a listing left over from an earlier room cannot be taken for
    // this one.
    std::string name = tag + " " + std::to_string(i);
    auto t0 = Clock::now();
    maker.CreateRoom(name, 2, true);
    bool listed = Spin(clients, [&] {
      return std::any_of(watch.RoomList().begin(), watch.RoomList().end(),
                         [&](const RoomInfo& r) { return r.name == name; });
    }, 5);
    // A room not listed within 5 seconds adds no sample, so the percentiles describe the rooms
    // that were seen.
    if (listed) out.push_back(Micros(Clock::now() - t0) / 1000.0);
    maker.LeaveRoom();
    // The maker has to be out of his room before he can make the next one.
    Spin(clients, [&] { return !maker.InRoom(); }, 5);
  }
  return out;
}

// joinMillis counts from the moment all joiners were let go, so it includes waiting behind the
// others. joined is the number that got in, which may be less than the pairs asked for.
struct JoinFigures {
  double createsPerSecond = 0;
  double joinsPerSecond = 0;
  std::vector<double> joinMillis;
  int joined = 0;
};

// `pairs` players make named rooms on `host`; as many on `join` then join
// them all at once, by name.
JoinFigures Joins(const RoomService& host, const RoomService& join, int pairs, const std::string& tag) {
  JoinFigures f;
  std::vector<std::unique_ptr<RoomClient>> makers = Connected(host, pairs, tag + "M");
  std::vector<std::unique_ptr<RoomClient>> joiners = Connected(join, pairs, tag + "J");
  auto t0 = Clock::now();
  for (int i = 0; i < pairs; ++i) makers[size_t(i)]->CreateRoom(tag + std::to_string(i), 2, true);
  Spin(makers, [&] { return std::all_of(makers.begin(), makers.end(), [](auto& c) { return c->InRoom(); }); });
  f.createsPerSecond = pairs / std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<std::unique_ptr<RoomClient>> all;
  // Makers first, then joiners, so pair i is at i and pairs + i.
  for (auto& c : makers) all.push_back(std::move(c));
  for (auto& c : joiners) all.push_back(std::move(c));
  // A default time point marks a player who has not joined. The vector is never resized and each
  // callback writes its own element, so the threads need no lock.
  std::vector<Clock::time_point> done(static_cast<size_t>(pairs));
  for (int i = 0; i < pairs; ++i) {
    RoomClient& c = *all[size_t(pairs + i)];
    c.callbacks.joinedRoom = [&done, i] { done[size_t(i)] = Clock::now(); };
  }
  // The clients are split over threads, as over many phones: one thread
  // servicing a thousand clients would measure itself.
  int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8);
  std::vector<std::vector<std::unique_ptr<RoomClient>>> slices(static_cast<size_t>(threads));
  std::vector<std::vector<int>> joinersOf(static_cast<size_t>(threads));
  // A pair stays together, maker at an even place and joiner at the next odd one, because the
  // maker's client needs servicing too. With 4 threads, pair 5 goes to slice 1 at places 2 and 3,
  // and joinersOf[1] holds 1 and 5, so entry k belongs to slice[2 * k + 1].
  for (int i = 0; i < pairs; ++i) {
    auto& slice = slices[size_t(i % threads)];
    slice.push_back(std::move(all[size_t(i)]));
    slice.push_back(std::move(all[size_t(pairs + i)]));
    joinersOf[size_t(i % threads)].push_back(i);
  }
  t0 = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      auto& slice = slices[size_t(t)];
      for (size_t k = 0; k < joinersOf[size_t(t)].size(); ++k)
        slice[2 * k + 1]->JoinRoom(tag + std::to_string(joinersOf[size_t(t)][k]));
      Spin(slice, [&] {
        for (size_t k = 1; k < slice.size(); k += 2)
          if (!slice[k]->InRoom()) return false;
        return true;
      });
    });
  }
  for (std::thread& w : workers) w.join();
  // The rate runs up to the last join that succeeded, so a player who never got in does not
  // stretch it. With no joins at all the time is 0 and so is the rate.
  Clock::time_point last = t0;
  for (int i = 0; i < pairs; ++i) {
    if (done[size_t(i)] == Clock::time_point{}) continue;
    ++f.joined;
    f.joinMillis.push_back(Micros(done[size_t(i)] - t0) / 1000.0);
    last = std::max(last, done[size_t(i)]);
  }
  double seconds = std::chrono::duration<double>(last - t0).count();
  f.joinsPerSecond = seconds > 0 ? f.joined / seconds : 0;
  for (auto& slice : slices)
    for (auto& c : slice) c->Disconnect();
  return f;
}

void TwoNodes(std::string db, int pairs) {
  std::string cluster;
  std::string error;
  if (db.empty()) {
    // The process number in the path keeps two runs on one machine from using the same cluster.
    cluster = "/tmp/velmora-bench-rooms-pg-" + std::to_string(getpid());
    if (!test::PgCluster::Start(cluster, error)) {
      std::fprintf(stderr, "bench_rooms: no PostgreSQL for the two-node run (%s)\n", error.c_str());
      return;
    }
    db = test::PgCluster::ConnInfo(cluster, "postgres");
  }
  {
    // The inner block ends the lives of both services before the database cluster is stopped
    // below.
    RoomServiceConfig config = BenchConfig();
    config.directory = db;
    // The list is pushed to the lobby at most this often; at the default
    // (1 s) the push interval, not the directory, would be measured.
    config.listPushMillis = 5;
    RoomService a, b;
    // One configuration does for both nodes: they share the directory, and listening on port 0
    // gives each a port of its own.
    if (!a.Start(config, error) || !b.Start(config, error)) {
      std::fprintf(stderr, "bench_rooms: %s\n", error.c_str());
    } else {
      // The remote case makes rooms on b and watches from a; the local one does both on a, so the
      // difference is what crossing the nodes costs.
      std::vector<double> remote = SeenTimes(b, a, 50, "Seen");
      std::vector<double> local = SeenTimes(a, a, 50, "Here");
      Metric("rooms_two_node_room_seen_p50", Percentile(remote, 0.5), "ms");
      Metric("rooms_two_node_room_seen_p99", Percentile(remote, 0.99), "ms");
      Metric("rooms_one_node_room_seen_p50", Percentile(local, 0.5), "ms");
      // The tags differ because both runs name their rooms in the same directory.
      JoinFigures across = Joins(b, a, pairs, "X");
      JoinFigures here = Joins(a, a, pairs, "L");
      Metric("rooms_two_node_pairs", across.joined, "joins");
      Metric("rooms_two_node_creates_per_second", across.createsPerSecond, "1/s");
      Metric("rooms_two_node_joins_per_second", across.joinsPerSecond, "1/s");
      Metric("rooms_two_node_join_p50", Percentile(across.joinMillis, 0.5), "ms");
      Metric("rooms_two_node_join_p99", Percentile(across.joinMillis, 0.99), "ms");
      Metric("rooms_one_node_creates_per_second", here.createsPerSecond, "1/s");
      Metric("rooms_one_node_joins_per_second", here.joinsPerSecond, "1/s");
      Metric("rooms_one_node_join_p50", Percentile(here.joinMillis, 0.5), "ms");
      // Read from a, the node the joiners connect to in both runs.
      Metric("rooms_two_node_redirects", double(a.Stats().redirected), "redirects");
    }
  }
  if (!cluster.empty()) test::PgCluster::Stop(cluster);
}
}  // namespace

int main(int argc, char** argv) {
  int races = 1000;
  double seconds = 60;
  int rounds = 2000;
  int frameBytes = 2600;
  int pairs = 500;
  std::string db;
  // Arguments come as a flag and its value. A value of 0 for --pairs or --races leaves that
  // benchmark out, and pictures are held to at least 16 bytes so that the 8-byte time stamp fits.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--races") races = std::atoi(argv[i + 1]);
    else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (flag == "--rounds") rounds = std::atoi(argv[i + 1]);
    else if (flag == "--frame-bytes") frameBytes = std::max(16, std::atoi(argv[i + 1]));
    else if (flag == "--pairs") pairs = std::atoi(argv[i + 1]);
    else if (flag == "--db") db = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: bench_rooms [--races N] [--seconds S] [--rounds N] [--frame-bytes B] [--pairs N]"
                   " [--db postgres://...]\n");
      return 2;
    }
  }
  // Needed once in the process before any ENet host is made; the forked child inherits it.
  if (enet_initialize() != 0) return 1;

  RoomService service;
  std::string error;
  if (!service.Start(BenchConfig(), error)) {
    std::fprintf(stderr, "bench_rooms: %s\n", error.c_str());
    return 1;
  }
  // A name-sized argument, as most of the race's calls carry.
  std::vector<double> viaService = ServiceRoundTrips(service.Port(), rounds, 16);
  // Stopped before the bare relay is timed, so the service's threads take no time from it.
  service.Stop();
  std::vector<double> viaRelay = RawRoundTrips(rounds, 16 + 24, true);  // the call's own header, roughly
  // The same 40 bytes as the relay's packets, but two hops instead of four.
  std::vector<double> echo = RawRoundTrips(rounds, 40, false);
  double s50 = Percentile(viaService, 0.5), r50 = Percentile(viaRelay, 0.5);
  Metric("rpc_round_trip_p50", s50, "us");
  Metric("rpc_round_trip_p99", Percentile(viaService, 0.99), "us");
  Metric("raw_enet_relay_round_trip_p50", r50, "us");
  Metric("raw_enet_relay_round_trip_p99", Percentile(viaRelay, 0.99), "us");
  Metric("raw_enet_echo_round_trip_p50", Percentile(echo, 0.5), "us");
  // Compares medians: 150 us through the service against 100 us through the relay would give 1.5.
  // With no relay samples the ratio is given as 0.
  Metric("rpc_round_trip_vs_raw_relay", r50 > 0 ? s50 / r50 : 0, "ratio");

  // Two nodes on one database (every thread of theirs ends with them).
  if (pairs > 0) TwoNodes(db, pairs);

  // Then the races, the service in a child process (every thread of the
  // round trips has ended by now, so the fork copies none).
  if (races > 0) ManyRaces(races, seconds, frameBytes);
  return 0;
}
