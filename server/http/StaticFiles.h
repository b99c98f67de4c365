// The files of one directory served over HTTP: the built web game (its page,
// script, wasm and packed content) beside the services' routes, so that one
// server hands a browser both the game and the API it talks to.
//
// Only regular files under the root are ever served: a path with a "." or
// ".." segment or a NUL is refused, and a path that resolves (through
// symbolic links) to anything outside the root is not found. Directories are
// never listed; "/" and "DIR/" serve their index.html. Replies carry an ETag
// and Last-Modified and are revalidated on every use (the build's file names
// do not change between builds), a conditional GET that matches gets 304,
// and a precompressed twin ("FILE.br", "FILE.gz") is sent instead when the
// client accepts it. Bodies go out as open files (HttpResponse::file), so the
// layer streams them.
#pragma once

#include <string>
#include <string_view>

#include "server/http/HttpMessage.h"

namespace velmora {

class StaticFiles {
 public:
  // `root` must name a directory; false (with the reason) otherwise.
  bool Open(const std::string& root, std::string& error);
  const std::string& Root() const { return root_; }

  // Answers a GET or HEAD of req.path (already percent-decoded). Touches the
  // file system, so it belongs on a thread that may wait.
  void Serve(const HttpRequest& req, HttpResponse& res) const;

  // The Content-Type of a file by its extension; application/octet-stream
  // when unknown.
  static std::string_view ContentType(std::string_view path);

 private:
  std::string root_;  // absolute, symbolic links resolved, no trailing "/"
};

}  // namespace velmora
