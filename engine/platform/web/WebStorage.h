// Saved data in the browser: the data directory is a folder of the page's
// IndexedDB (emscripten's IDBFS), loaded before the game starts (see the
// page's pre-run script). Files are written to memory first; Flush copies
// them to IndexedDB in the background, so a tab closed right after a save
// keeps it.
#pragma once

namespace velmora::WebStorage {

// Where the data directory is mounted.
inline constexpr const char* kDataDirectory = "/velmora-data";

// Starts copying the data directory to IndexedDB; a flush asked for while
// one runs starts again when it ends, so the last save always lands.
void Flush();

}  // namespace velmora::WebStorage
