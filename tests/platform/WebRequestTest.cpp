/*
 * Runs WebRequest against real HTTP servers on the loopback address, so that the tests need no
 * outside network. Each test starts requests, lets replies land through Pump or WaitAll, and then
 * reads the result from the request handle. The tests cover form escaping, errors, the
 * deterministic mode's waiting rules and shutting down with a request still in flight.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/platform/WebRequest.h"

using namespace velmora;

namespace {

class WebRequestTest : public ::testing::Test {
 protected:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> hanging{0};

  void SetUp() override {
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("name") + "|" + req.get_param_value("table"), "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("gone", "text/plain");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("late", "text/plain");
    });
    // Binding before the thread starts makes the free port known to Url(), and the loop below
    // holds the test back until the server is running.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void TearDown() override {
    // Requests end before the server does. stop() then makes listen_after_bind return, without
    // which join() would block for good.
    WebRequest::Shutdown();
    server.stop();
    thread.join();
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

TEST_F(WebRequestTest, FormsArriveEscapedAndRepliesLandOnlyAtThePump) {
  // The name holds a space, the form separators & and =, and an é as two UTF-8 bytes. Unescaped,
  // the & would cut the field short. /echo answers name first and table second, the reverse of the
  // order sent.
  auto r = WebRequest::PostForm(Url("/echo"), {{"table", "useVelmora"}, {"name", "Ana & Bo;=\xC3\xA9"}});
  // Long enough for the local reply to arrive, so a request that still isn't done shows that
  // arrival alone doesn't change it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(r->isDone()) << "nothing changes behind the main thread's back";
  WebRequest::WaitAll(5);
  ASSERT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), "Ana & Bo;=\xC3\xA9|useVelmora");
  EXPECT_EQ(r->responseCode(), 200);
}

TEST_F(WebRequestTest, ErrorsAreReportedWithTheReplyKept) {
  auto missing = WebRequest::Get(Url("/missing"));
  // Nothing is expected to listen on port 1, so this fails without any HTTP reply: an error and no
  // text. The 404 above does get a reply, and so has both an error and a body.
  auto refused = WebRequest::Get("http://127.0.0.1:1/nothing");
  auto scheme = WebRequest::Get("file:///etc/passwd");
  WebRequest::WaitAll(10);
  ASSERT_TRUE(missing->isDone() && refused->isDone() && scheme->isDone());
  EXPECT_EQ(missing->error(), "HTTP 404");
  EXPECT_EQ(missing->text(), "gone");
  EXPECT_NE(refused->error(), "");
  EXPECT_EQ(refused->text(), "");
  EXPECT_NE(scheme->error(), "") << "only http and https are fetched";
}

TEST_F(WebRequestTest, SeveralInFlightAndDeterministicPumping) {
  WebRequest::SetDeterministic(true, Url("/"));
  auto a = WebRequest::Get(Url("/slow"));
  auto b = WebRequest::PostForm(Url("/echo"), {{"name", "x"}});
  // /slow takes 300 ms, so this single Pump has to block at least that long for both requests to
  // be done.
  WebRequest::Pump();
  EXPECT_TRUE(a->isDone() && b->isDone()) << "a deterministic pump waits for what was started";
  EXPECT_EQ(a->text(), "late");
  // The mode belongs to the class, not to a request, so it is switched off before another test
  // runs.
  WebRequest::SetDeterministic(false);
}

// A server elsewhere that accepts and answers late (or never) holds up a
// deterministic pump for its bounded wait only; requests under the local
// base are waited for until they are answered.
TEST_F(WebRequestTest, ADeterministicPumpNeverWaitsForAnotherServer) {
  httplib::Server late;
  late.Get("/late", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content("at last", "text/plain");
  });
  int latePort = late.bind_to_any_port("127.0.0.1");
  std::thread lateThread([&] { late.listen_after_bind(); });
  while (!late.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  // The base covers this fixture's server only. The late one has another port, so it falls under
  // the 0.2 second wait.
  WebRequest::SetDeterministic(true, Url("/"), 0.2);
  auto elsewhere = WebRequest::Get("http://127.0.0.1:" + std::to_string(latePort) + "/late");
  auto local = WebRequest::Get(Url("/slow"));
  auto t0 = std::chrono::steady_clock::now();
  WebRequest::Pump();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(local->isDone()) << "the request under the base is waited for";
  EXPECT_FALSE(elsewhere->isDone()) << "the other server's reply lands when it lands";
  EXPECT_GT(took, 0.19) << "the other server is waited for a while";
  // Below the 1.5 seconds the late server takes, so a pump that waited for its answer would fail
  // here.
  EXPECT_LT(took, 1.2);
  // /echo is registered for POST only, so this GET gets a quick 404; being done is all that is
  // checked. The limit of 0.15 lies under the 0.2 second wait, so granting the late request a
  // second wait would show.
  auto second = WebRequest::Get(Url("/echo"));
  t0 = std::chrono::steady_clock::now();
  WebRequest::Pump();
  EXPECT_TRUE(second->isDone());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.15)
      << "a request whose wait is used up is not waited for again";
  WebRequest::WaitAll(5);
  EXPECT_TRUE(elsewhere->isDone());
  EXPECT_EQ(elsewhere->text(), "at last");
  WebRequest::SetDeterministic(false);
  // The late server and its thread are locals: the thread has to be joined before they go out of
  // scope, as destroying a joinable std::thread ends the program.
  late.stop();
  lateThread.join();
}

TEST_F(WebRequestTest, QuittingNeverWaitsForTheNetwork) {
  auto r = WebRequest::Get(Url("/slow"));
  auto t0 = std::chrono::steady_clock::now();
  // TearDown calls Shutdown again after this test, so a second call has to be harmless. The handle
  // also stays readable afterwards, and reports not done because its reply was never delivered.
  WebRequest::Shutdown();
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(std::chrono::duration<double>(took).count(), 1.0);
  EXPECT_FALSE(r->isDone());
}

}  // namespace
