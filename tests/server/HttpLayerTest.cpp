// The HTTP layer on its own, with short deadlines and small caps: slow and
// idle clients are closed on time while others are served, the caps refuse
// at once, and a stop lets requests under way finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/http/HttpServer.h"
#include "tests/server/RawClient.h"

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot upset the limits measured below.
double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Does not ask for the connection to be closed, so HTTP/1.1 keeps it open after the reply; readers
// wait for the "ok" and not for the end of the stream.
const char kGetFast[] = "GET /fast HTTP/1.1\r\nHost: x\r\n\r\n";

// Holds a server with limits short enough to run out within a test. Start hands the configuration
// over, so a test that needs other limits must set them before it calls Start.
class HttpLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    config.headSeconds = 0.5;
    config.bodySeconds = 0.5;
    config.idleSeconds = 0.5;
    // Longer than the 400 ms that /slow takes, so a stop has time to let that request finish.
    config.stopGraceSeconds = 2;
    config.threads = 4;
    config.ioThreads = 2;
    // Counts replies with status 400 and above. The counter is atomic, so the test can read it
    // whichever thread the server calls this on.
    config.finished = [this](const HttpRequest&, const HttpResponse& res, double) {
      if (res.status >= 400) ++refusals;
    };
  }

  void Start() {
    HttpRoutes routes;
    routes.Add("GET", "/fast", [](const HttpRequest&, HttpResponse& r) { r.body = "ok"; });
    // Sleeps long enough for a test to call Stop while the handler is still running.
    routes.Add("POST", "/slow", [](const HttpRequest&, HttpResponse& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      r.body = "done";
    });
    // The fields as read: "k=v|k=v" or the reason they could not be.
    routes.Add("POST", "/echo", [](const HttpRequest& q, HttpResponse& r) {
      // A form that could not be read still reaches the handler, which has to look at the reason
      // before it uses the fields.
      if (!q.formError.empty()) {
        r.body = "error: " + q.formError;
        return;
      }
      for (const auto& [k, v] : q.params) r.body += (r.body.empty() ? "" : "|") + k + "=" + v;
    });
    std::string error;
    ASSERT_TRUE(server.Start(config, std::move(routes), error)) << error;
    port = server.Port();
  }

  // A fresh connection's GET /fast: the status line and how long it took.
  std::pair<std::string, double> TimedGet() {
    // The clock starts before connecting, so time spent waiting to be accepted counts too. The
    // client has an address that no other client here is given, which keeps it apart from their
    // connections.
    Clock::time_point t = Clock::now();
    RawClient c(port, "127.0.0.9");
    c.Send(kGetFast);
    std::string reply = c.ReadUntil("\r\n\r\nok", 5);
    return {reply.substr(0, reply.find("\r\n")), SecondsSince(t)};
  }

  // Reads until the server closes or three seconds pass. Requests made by Post ask for the close,
  // so they do not have to wait for the idle limit.
  std::string Exchange(const std::string& request) {
    RawClient c(port);
    c.Send(request);
    return c.ReadAll(3);
  }

  static std::string Post(const std::string& path, const std::string& body,
                          const std::string& type = "application/x-www-form-urlencoded") {
    // The length is taken from the body itself, so a test can pass any bytes and the head still
    // matches them.
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  HttpServerConfig config;
  HttpServer server;
  int port = 0;
  std::atomic<int> refusals{0};
};

// Bytes arrive every 50 ms, so a limit on silence would never run out; only a deadline on the
// whole head, 0.5 s here, can close these connections.
TEST_F(HttpLayer, AHeadSentAByteAtATimeIsClosedAtItsDeadlineWhileOthersAreServed) {
  Start();
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 40; ++i) slow.push_back(std::make_unique<RawClient>(port));
  // Has no blank line at the end, so the head stays incomplete even if all of it is sent.
  const std::string head = "POST /echo HTTP/1.1\r\nHost: x\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaa\r\n";
  Clock::time_point start = Clock::now();
  std::size_t sent = 0;
  // Each drips one byte every 50 ms, far below any idle limit, for 1.5 s.
  while (SecondsSince(start) < 1.5 && sent < head.size()) {
    for (auto& c : slow) c->Send(std::string(1, head[sent]));
    ++sent;
    // After three bytes about 100 ms have passed, so all 40 clients are still within their
    // deadline. That is ten times the four worker threads, and the quick request must still be
    // answered.
    if (sent == 3) {
      auto [status, seconds] = TimedGet();
      EXPECT_EQ(status, "HTTP/1.1 200 OK");
      EXPECT_LT(seconds, 0.25);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto& c : slow) {
    c->ReadAll(1);
    EXPECT_TRUE(c->Closed()) << "a dripping head outlived its deadline";
  }
  EXPECT_GE(server.Stats().timedOutTotal, 40u);
  EXPECT_EQ(server.Stats().openConnections, 0);
}

TEST_F(HttpLayer, IdleConnectionsAreClosedAfterTheIdleLimitAndCostNoWorker) {
  // With a single worker, one silent connection that held it would be enough to block the request
  // below.
  config.threads = 1;
  Start();
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawClient>(port));
  auto [status, seconds] = TimedGet();
  EXPECT_EQ(status, "HTTP/1.1 200 OK");
  EXPECT_LT(seconds, 0.25);
  // A kept-alive connection that goes quiet after a request is closed too.
  RawClient kept(port);
  kept.Send(kGetFast);
  EXPECT_NE(kept.ReadUntil("ok", 2).find("200 OK"), std::string::npos);
  // Timing starts once the reply has been read, so this measures the quiet time after a request;
  // the bound of 1.5 s leaves room over the limit of 0.5 s.
  Clock::time_point t = Clock::now();
  kept.ReadAll(3);
  EXPECT_TRUE(kept.Closed());
  EXPECT_LT(SecondsSince(t), 1.5);
  for (auto& c : idle) {
    c->ReadAll(2);
    EXPECT_TRUE(c->Closed());
  }
}

TEST_F(HttpLayer, ConnectionsPastACapAreRefusedAtOnceAndFreedPlacesAreReused) {
  config.maxConnectionsPerAddress = 3;
  config.maxConnections = 5;
  // Keeps the idle limit from closing the held connections, which would free places and spoil the
  // counts.
  config.idleSeconds = 10;
  Start();
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(port, "127.0.0.2"));
  // Gives the server time to accept the three connections, so that the next one is really the
  // fourth.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    RawClient fourth(port, "127.0.0.2");
    Clock::time_point t = Clock::now();
    // The client has sent nothing, so the refusal comes on connecting and does not wait for a
    // request.
    EXPECT_EQ(fourth.ReadAll(2).substr(0, 12), "HTTP/1.1 503");
    EXPECT_TRUE(fourth.Closed());
    EXPECT_LT(SecondsSince(t), 0.5);
  }
  // Another address still gets in, up to the total.
  for (int i = 0; i < 2; ++i) held.push_back(std::make_unique<RawClient>(port, "127.0.0.3"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    // This address has no other connection, so only the total of 5, made of 3 and 2, can refuse
    // it.
    RawClient overTotal(port, "127.0.0.4");
    EXPECT_EQ(overTotal.ReadAll(2).substr(0, 12), "HTTP/1.1 503");
  }
  EXPECT_EQ(server.Stats().refusedTotal, 2u);
  // The two refused connections are not counted as open.
  EXPECT_EQ(server.Stats().openConnections, 5);
  held.erase(held.begin());  // one place of 127.0.0.2 frees
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawClient again(port, "127.0.0.2");
  again.Send(kGetFast);
  EXPECT_NE(again.ReadUntil("ok", 2).find("HTTP/1.1 200 OK"), std::string::npos);
}

TEST_F(HttpLayer, StopFinishesRequestsUnderWayAndClosesTheWaitingAtOnce) {
  Start();
  std::vector<std::unique_ptr<RawClient>> dripping;
  for (int i = 0; i < 50; ++i) {
    dripping.push_back(std::make_unique<RawClient>(port));
    // Two letters of a method leave the server waiting for the rest of the head, with no request
    // to finish.
    dripping.back()->Send("PO");
  }
  RawClient busy(port);
  busy.Send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
  // Lets /slow enter its handler, with about 300 ms left to run, yet stays below the 0.5 s
  // deadline that would close the dripping clients without any stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Clock::time_point t = Clock::now();
  // Stop runs on its own thread, so the test can read the reply while the stop is still under way.
  std::thread stopper([this] { server.Stop(); });
  std::string reply = busy.ReadAll(3);
  stopper.join();
  // Below the grace of 2 s, so the stop ended when the work was done and did not wait the grace
  // out.
  EXPECT_LT(SecondsSince(t), 1.5);
  EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
  // The request did not ask for a close, so this header comes from the stop.
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  EXPECT_EQ(reply.substr(reply.size() - 4), "done");
  for (auto& c : dripping) {
    c->ReadAll(0.5);
    EXPECT_TRUE(c->Closed());
  }
  RawClient late(port);
  EXPECT_FALSE(late.Connected());
}

TEST_F(HttpLayer, FormsAreReadExactlyAndOtherBodiesAreToldApart) {
  Start();
  struct Case {
    std::string request;
    std::string body;  // the reply body expected
  };
  // In the first case + becomes a space and %3B a ';', the empty piece between the two & is
  // dropped, and "c" without = gets an empty value. Fields keep the order they came in, with those
  // of the query before those of the body. The content type is matched whatever its case or
  // parameters, and an escaped path is decoded before the route is looked up.
  const std::vector<Case> cases = {
      {Post("/echo", "a=1&b=x+y%3B&&c"), "a=1|b=x y;|c="},
      // Identical repeats are kept, so that a service can refuse them.
      {Post("/echo", "a=1&a=1"), "a=1|a=1"},
      {Post("/echo?q=%2F", "a=1"), "q=/|a=1"},
      {Post("/echo", "a=%zz"), "error: the form is not url-encoded (a % is not followed by two hex digits)"},
      {Post("/echo", "a=%4"), "error: the form is not url-encoded (a % is not followed by two hex digits)"},
      {Post("/echo", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--b--\r\n",
            "multipart/form-data; boundary=b"),
       "error: multipart forms are not read: post application/x-www-form-urlencoded"},
      {Post("/echo", "{\"a\":1}", "application/json"),
       "error: the body must be an application/x-www-form-urlencoded form"},
      {Post("/echo", "a=1", "Application/X-WWW-Form-Urlencoded; charset=utf-8"), "a=1"},
      {Post("/%65cho", "a=1"), "a=1"},
  };
  for (const Case& c : cases) {
    std::string reply = Exchange(c.request);
    // Even unreadable forms get 200 here, because the layer only passes the reason on and the
    // handler decides on the reply.
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << c.request;
    std::size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << c.request;
    EXPECT_EQ(reply.substr(end + 4), c.body) << c.request;
  }
}

TEST_F(HttpLayer, MalformedOrOversizedRequestsGetAnEmptyRefusal) {
  config.maxBody = 64;
  config.maxHead = 256;
  Start();
  // Both bodies are one byte over the limit of 64; the chunk size 41 is hexadecimal for 65. A
  // broken escape in the path is refused with 400 by the layer itself, unlike one in a form. The
  // last case uses a known path with a method it has no route for.
  const std::pair<std::string, std::string> cases[] = {
      {Post("/echo", std::string(65, 'a')), "HTTP/1.1 413"},
      {"POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" +
           std::string(65, 'a') + "\r\n0\r\n\r\n",
       "HTTP/1.1 413"},
      {"GET /fast HTTP/1.1\r\nX-Pad: " + std::string(300, 'p') + "\r\n\r\n", "HTTP/1.1 431"},
      {"GET /fast HTTP/9.9\r\n\r\n", "HTTP/1.1 400"},
      {"G\x01T /fast HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
      {"GET /f%zzst HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404"},
      {"POST /fast HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405"},
  };
  for (const auto& [request, status] : cases) {
    std::string reply = Exchange(request);
    EXPECT_EQ(reply.substr(0, 12), status) << request.substr(0, 40);
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), "") << request.substr(0, 40);
  }
  // All eight cases reach the finished hook, also those refused before a handler was chosen.
  EXPECT_EQ(refusals.load(), 8);
}

TEST_F(HttpLayer, PipelinedAndContinuedRequestsAreAnswered) {
  Start();
  RawClient c(port);
  c.Send(std::string(kGetFast) + kGetFast);
  // The text waited for never comes, so this collects all that arrives within the second, both
  // replies included.
  std::string two = c.ReadUntil("ok\x01", 1);
  std::size_t first = two.find("200 OK");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(two.find("200 OK", first + 1), std::string::npos) << two;

  RawClient expect(port);
  expect.Send("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Type: "
              "application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n");
  // The body is held back until this interim reply arrives, and the exact match shows that no
  // final reply was sent ahead of it.
  EXPECT_EQ(expect.ReadUntil("\r\n\r\n", 2), "HTTP/1.1 100 Continue\r\n\r\n");
  expect.Send("a=1");
  EXPECT_NE(expect.ReadUntil("a=1", 2).find("200 OK"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
