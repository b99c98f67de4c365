// Saves the preference store over and over until it is killed. Every Save
// writes one generation: "generation" = g, every "key.N" names g, and "odd"
// exists exactly when g is odd, so a reader can tell a whole store from a
// mixture of two.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/platform/PreferenceStore.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_crash_writer FILE\n");
    return 2;
  }
  velmora::PreferenceStore store;
  store.Open(argv[1]);
  int32_t generation = store.GetInt("generation", 0);
  // Tells the test that start-up is over, so that its random kill moments
  // fall among the saves and not in the loading of the program.
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;
  // Long enough values that a write takes more than one system call's worth
  // of bytes now and then.
  const std::string filler(700, 'x');
  for (;;) {
    ++generation;
    store.SetInt("generation", generation);
    for (int n = 0; n < 24; ++n) {
      store.SetString("key." + std::to_string(n),
                      "generation " + std::to_string(generation) + "\nline = \"two\" " + filler);
    }
    if (generation % 2 != 0) {
      store.SetInt("odd", generation);
    } else {
      store.DeleteKey("odd");
    }
    if (!store.Save()) return 1;
  }
}
