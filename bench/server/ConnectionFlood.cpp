// Holds hostile connections open against a server for the load run:
// slow clients that send a request head one byte every few seconds, and
// idle clients that connect and send nothing. Each one the server closes is
// opened again at once, so the load stays as large as asked. The clients are
// spread over loopback source addresses 127.0.1.1 and up, as many clients
// behind many addresses would come.
//
//   velmora_conn_flood PORT SLOW IDLE SECONDS [POSTERS]
//
// With POSTERS > 0, that many threads also post scores with the ids
// "flood-<thread>-<n>" one after another until the server goes away, and
// the ids answered "Done" are printed one a line on stdout (the load run
// stops the server under this load and checks that each of them was kept).
// A summary goes to stderr as JSON.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAddresses = 64;
constexpr double kDripSeconds = 3;
const char kHead[] =
    "POST /GetScoreCountryVelmora.php HTTP/1.1\r\nHost: bench\r\nContent-Type: "
    "application/x-www-form-urlencoded\r\nContent-Length: 36\r\n\r\n";

int Connect(int port, int index) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl((127u << 24) | (1u << 8) | static_cast<unsigned>(1 + index % kAddresses));
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct Client {
  int fd = -1;
  bool slow = false;
  std::size_t sent = 0;
  Clock::time_point nextDrip;
};

// One score post after another on a kept-alive connection; the ids answered
// "Done" are collected.
void Post(int port, int thread, std::vector<std::string>& done, std::atomic<bool>& stop) {
  int fd = -1;
  std::string buffer;
  for (long n = 0; !stop; ++n) {
    if (fd < 0) {
      fd = Connect(port, 1000 + thread);
      if (fd < 0) return;  // the server has stopped listening
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      buffer.clear();
    }
    std::string id = "flood-" + std::to_string(thread) + "-" + std::to_string(n);
    std::string body = "table=useVelmora&idUser=" + id + "&name=Flood&avatar=Null&score=" +
                       std::to_string(1000 + n) + "&country=FR&win=0&lose=0&fail=0";
    std::string req = "POST /PostScoreVelmora.php HTTP/1.1\r\nHost: bench\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body;
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
      ::close(fd);
      fd = -1;
      continue;
    }
    // Reads one reply: the head, then Content-Length bytes.
    bool ok = false;
    bool closeAfter = false;
    for (;;) {
      std::size_t end = buffer.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t cl = buffer.find("Content-Length: ");
        std::size_t length = cl < end ? std::strtoul(buffer.c_str() + cl + 16, nullptr, 10) : 0;
        if (buffer.size() >= end + 4 + length) {
          std::string head = buffer.substr(0, end);
          std::string replyBody = buffer.substr(end + 4, length);
          buffer.erase(0, end + 4 + length);
          ok = replyBody == "Done";
          closeAfter = head.find("Connection: close") != std::string::npos;
          break;
        }
      }
      char chunk[4096];
      ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) {
        closeAfter = true;
        break;
      }
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    if (ok) done.push_back(id);
    if (closeAfter) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s PORT SLOW IDLE SECONDS [POSTERS]\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int slowCount = std::atoi(argv[2]);
  const int idleCount = std::atoi(argv[3]);
  const double seconds = std::atof(argv[4]);
  const int posters = argc > 5 ? std::atoi(argv[5]) : 0;

  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::atomic<bool> stop{false};
  std::vector<std::vector<std::string>> done(static_cast<std::size_t>(posters));
  std::vector<std::thread> postThreads;
  for (int t = 0; t < posters; ++t) {
    postThreads.emplace_back(
        [&, t] { Post(port, t, done[static_cast<std::size_t>(t)], stop); });
  }

  int epoll = ::epoll_create1(0);
  std::vector<Client> clients(static_cast<std::size_t>(slowCount + idleCount));
  Clock::time_point start = Clock::now();
  long reconnects = 0;
  long failedConnects = 0;
  auto open = [&](std::size_t i) {
    Client& c = clients[i];
    c.fd = Connect(port, static_cast<int>(i));
    c.sent = 0;
    // Drips are spread over the interval so they do not all arrive at once.
    c.nextDrip = Clock::now() + std::chrono::milliseconds(static_cast<int>(
                                    (i * 7919 % 1000) * kDripSeconds));
    if (c.fd < 0) {
      ++failedConnects;
      return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = i;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &ev);
  };
  for (std::size_t i = 0; i < clients.size(); ++i) {
    clients[i].slow = static_cast<int>(i) < slowCount;
    open(i);
  }
  std::size_t held = 0;
  for (const Client& c : clients) held += c.fd >= 0;
  std::fprintf(stderr, "{\"event\":\"flood-open\",\"held\":%zu}\n", held);

  std::vector<epoll_event> events(1024);
  double elapsed = 0;
  long samples = 0;
  double heldSum = 0;
  while ((elapsed = std::chrono::duration<double>(Clock::now() - start).count()) < seconds) {
    int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
    for (int k = 0; k < n; ++k) {
      std::size_t i = events[static_cast<std::size_t>(k)].data.u64;
      Client& c = clients[i];
      char buf[512];
      ssize_t got = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (got > 0) continue;  // a refusal's bytes; the close follows
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
      ::close(c.fd);
      c.fd = -1;
      ++reconnects;
      open(i);
    }
    Clock::time_point now = Clock::now();
    std::size_t openNow = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      if (c.fd < 0) {
        open(i);
        continue;
      }
      ++openNow;
      if (!c.slow || now < c.nextDrip) continue;
      if (c.sent < sizeof kHead - 1) {
        ::send(c.fd, kHead + c.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ++c.sent;
      }
      c.nextDrip = now + std::chrono::milliseconds(static_cast<int>(kDripSeconds * 1000));
    }
    heldSum += static_cast<double>(openNow);
    ++samples;
  }
  stop = true;
  for (std::thread& t : postThreads) t.join();
  std::size_t answered = 0;
  for (const auto& ids : done) {
    for (const std::string& id : ids) std::printf("%s\n", id.c_str());
    answered += ids.size();
  }
  std::fprintf(stderr,
               "{\"event\":\"flood-done\",\"seconds\":%.1f,\"mean_held\":%.0f,\"reconnects\":%ld,"
               "\"failed_connects\":%ld,\"posts_done\":%zu}\n",
               elapsed, samples ? heldSum / static_cast<double>(samples) : 0.0, reconnects,
               failedConnects, answered);
  return 0;
}
