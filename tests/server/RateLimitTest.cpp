/*
 * Checks request limiting at two levels: the limiter alone, driven by times passed in by hand, and
 * the running service, limited by address and by device. The service tests set their limits in
 * config before StartService, spend the burst, then check the refusal and what still gets through.
 */
#include <gtest/gtest.h>

#include "server/common/RateLimiter.h"
#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

TEST(RateLimiter, SpendsTheBurstThenRefillsAtTheRate) {
  RateLimiter limiter(1.0, 2.0);  // 1 per second, 2 at once
  struct Step {
    const char* key;
    double at;
    bool allowed;
  } steps[] = {{"a", 0.0, true},  {"a", 0.0, true},  {"a", 0.0, false}, {"b", 0.0, true},
               {"a", 0.5, false}, {"a", 1.0, true},  {"a", 1.1, false}, {"a", 10.0, true},
               {"a", 10.0, true}, {"a", 10.0, false}};  // a long pause refills only to the burst
  // After the burst, "a" has regained half a request at 0.5, which is refused but not lost, so 1.0
  // makes a whole one. At 1.1 only a tenth is back.
  for (const Step& s : steps) EXPECT_EQ(limiter.Allow(s.key, s.at), s.allowed) << s.key << s.at;

  // A rate of zero lifts the limit instead of blocking everything, even with a burst of 1.
  RateLimiter lifted(0.0, 1.0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(lifted.Allow("a", 0.0));
}

class RateLimits : public ServiceFixture {};

TEST_F(RateLimits, AnAddressOverItsBurstIsRefusedButHealthAndMetricsAnswer) {
  // At 0.001 per second one request takes 1000 seconds to come back, so nothing refills during the
  // test.
  config.score.addressRate = 0.001;
  config.score.addressBurst = 3;
  StartService();
  EXPECT_EQ(PostScore("d1", "D", 1).body, "Done");
  EXPECT_EQ(World().status, 200);
  EXPECT_EQ(Post("/GetMissions.php", {{"table", "MissionsPellor"}}).status, 200);

  Reply post = PostScore("d2", "E", 2);
  EXPECT_EQ(post.status, 429);
  EXPECT_EQ(post.body, "Error: too many requests");
  Reply ranking = Country("US");
  EXPECT_EQ(ranking.status, 429);
  EXPECT_EQ(ranking.body, "");
  EXPECT_EQ(Get("/healthz").status, 200);
  Reply metrics = Get("/metrics");
  // The two are the refused post and the refused ranking.
  EXPECT_NE(metrics.body.find("velmora_rate_limited_total{scope=\"address\"} 2"),
            std::string::npos);
}

TEST_F(RateLimits, ADeviceOverItsBurstIsRefusedWhileOthersPost) {
  config.score.deviceRate = 0.001;
  config.score.deviceBurst = 2;
  StartService();
  EXPECT_EQ(PostScore("busy", "B", 1).body, "Done");
  EXPECT_EQ(PostScore("busy", "B", 2).body, "Done");
  Reply refused = PostScore("busy", "B", 3);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, "Error: too many posts from this device");
  EXPECT_EQ(PostScore("calm", "C", 1).body, "Done");
  // B stays at 2, so the refused post stored nothing.
  EXPECT_EQ(World().body, "B;Null;2\nC;Null;1");
}

}  // namespace
}  // namespace velmora::test
