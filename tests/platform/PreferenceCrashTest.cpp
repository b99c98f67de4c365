/*
 * Kills a writer process with SIGKILL at random moments, up to 200 times, and checks after each
 * kill that the preference file opens and holds one whole generation. The writer sends a byte
 * through a pipe once it is running; the test then sleeps for a random time, kills and reaps it,
 * and opens the same file itself. The file is carried from round to round, so each writer goes on
 * from the generation the last one left, and the number may never fall.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/platform/PreferenceStore.h"
#include "tests/platform/TestSupport.h"

extern char** environ;

namespace velmora {
namespace {

using velmora::testing::TempDir;

// Checks that the store holds exactly one generation of the writer; returns
// that generation (0 for a store that was never saved).
int32_t ConsistentGeneration(const PreferenceStore& store) {
  const int32_t generation = store.GetInt("generation", 0);
  // The line feed closes the number, so that text of generation 12 does not pass for generation 1.
  const std::string expected = "generation " + std::to_string(generation) + "\n";
  for (int n = 0; n < 24; ++n) {
    const std::string key = "key." + std::to_string(n);
    if (generation == 0) {
      EXPECT_FALSE(store.HasKey(key));
      continue;
    }
    EXPECT_EQ(store.GetString(key).rfind(expected, 0), 0u) << key << " of generation " << generation;
  }
  EXPECT_EQ(store.HasKey("odd"), generation % 2 != 0) << "generation " << generation;
  return generation;
}

TEST(PreferenceStoreCrash, KilledWriterLeavesOldOrNewStoreNeverATornOne) {
  TempDir dir;
  const std::filesystem::path file = dir / "prefs.txt";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicroseconds(0, 12000);

  int32_t lastGeneration = 0;
  int killsWithLeftovers = 0;
  for (int kill = 0; kill < 200; ++kill) {
    std::string program = PREFS_CRASH_WRITER;
    std::string argument = file.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own copy of the write end: with it open, the read below would
    // wait forever on a writer that died before sending its byte.
    close(ready[1]);
    ASSERT_EQ(spawned, 0);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    ASSERT_TRUE(started) << "the writer did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;

    // Counted before Open, which clears leftovers away. A second name in the directory means the
    // kill came while a save was under way.
    if (dir.Names().size() > 1) ++killsWithLeftovers;
    PreferenceStore store;
    ::testing::internal::CaptureStderr();
    const bool opened = store.Open(file);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << "after kill " << kill << ": " << log;
    const int32_t generation = ConsistentGeneration(store);
    // Equal is allowed: the kill may come before this round's first save is complete.
    ASSERT_GE(generation, lastGeneration) << "a completed save was lost";
    lastGeneration = generation;
    // Opening removed what the killed writer left half-written.
    const auto names = dir.Names();
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"prefs.txt"}) << names.back();
    // The EXPECT checks do not end the loop by themselves; stopping here keeps the files of the
    // first bad round from being written over by the next writer.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(lastGeneration, 0) << "the writer never completed a save";
  RecordProperty("saves", lastGeneration);
  RecordProperty("killsWithLeftovers", killsWithLeftovers);
}

}  // namespace
}  // namespace velmora
