#include "server/http/StaticFiles.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace velmora {

namespace {

struct TypeByExtension {
  const char* extension;
  const char* type;
};

// What the web build and a hand-made page hold. application/wasm matters:
// browsers compile a module while it downloads only when it is served so.
constexpr std::array<TypeByExtension, 24> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "application/javascript; charset=utf-8"},
    {"mjs", "application/javascript; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"data", "application/octet-stream"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"woff2", "font/woff2"},
    {"ogg", "audio/ogg"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
}};

// Precompressed twins in the order they are preferred.
struct Twin {
  const char* coding;
  const char* suffix;
};
constexpr std::array<Twin, 2> kTwins{{{"br", ".br"}, {"gzip", ".gz"}}};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Calls `each` with every element of a comma-separated header list, trimmed.
template <typename F>
void ForEachListItem(std::string_view list, F each) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = Trim(list.substr(0, comma));
    if (!item.empty()) each(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

// True when Accept-Encoding names `coding` (or "*") without "q=0".
bool Accepts(std::string_view acceptEncoding, std::string_view coding) {
  bool named = false, star = false, refused = false, starRefused = false;
  ForEachListItem(acceptEncoding, [&](std::string_view item) {
    std::size_t semi = item.find(';');
    std::string_view name = Trim(item.substr(0, semi));
    bool zero = false;
    if (semi != std::string_view::npos) {
      std::string_view param = Trim(item.substr(semi + 1));
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        std::string_view q = param.substr(2);
        zero = !q.empty() && q.find_first_not_of("0.") == std::string_view::npos;
      }
    }
    if (SameText(name, coding)) (zero ? refused : named) = true;
    if (name == "*") (zero ? starRefused : star) = true;
  });
  if (refused) return false;
  return named || (star && !starRefused);
}

// Any entity tag of If-None-Match equal to `etag` (weakly: "W/" ignored), or "*".
bool MatchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
  bool match = false;
  ForEachListItem(ifNoneMatch, [&](std::string_view tag) {
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (tag == "*" || tag == etag) match = true;
  });
  return match;
}

std::string HttpDate(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

// IMF-fixdate only ("Sun, 06 Nov 1994 08:49:37 GMT"); any other form counts
// as absent, which only costs a full reply.
bool ParseHttpDate(std::string_view text, std::time_t& out) {
  std::string s(Trim(text));
  std::tm tm{};
  const char* end = ::strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end != '\0') return false;
  out = ::timegm(&tm);
  return out != static_cast<std::time_t>(-1);
}

// A segment of a decoded path, escaped again for a Location header.
void AppendEscaped(std::string& out, std::string_view segment) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : segment) {
    if (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) !=
                               std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

void Refuse(HttpResponse& res, int status, std::string text) {
  res.status = status;
  res.SetContent(std::move(text), "text/plain; charset=utf-8");
  res.SetHeader("X-Content-Type-Options", "nosniff");
}

void NotFound(const HttpRequest& req, HttpResponse& res) {
  Refuse(res, 404, "Not found: " + req.path + "\n");
}

}  // namespace

bool StaticFiles::Open(const std::string& root, std::string& error) {
  char resolved[PATH_MAX];
  struct stat st {};
  if (root.empty() || !::realpath(root.c_str(), resolved) || ::stat(resolved, &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    error = "web root " + root + " is not a directory";
    return false;
  }
  root_ = resolved;
  if (root_ == "/") root_.clear();  // so that root_ + "/" + name stays one slash
  return true;
}

std::string_view StaticFiles::ContentType(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    for (const auto& t : kTypes) {
      if (SameText(ext, t.extension)) return t.type;
    }
  }
  return "application/octet-stream";
}

void StaticFiles::Serve(const HttpRequest& req, HttpResponse& res) const {
  // The path as segments; "." and ".." are refused rather than resolved, so
  // no spelling of them (raw or percent-encoded) can climb out of the root.
  const std::string& path = req.path;
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return Refuse(res, 400, "Bad path\n");
  }
  std::vector<std::string_view> segments;
  std::string_view rest = path;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg == "." || seg == "..") return Refuse(res, 400, "Bad path: no \".\" or \"..\" segments\n");
    if (!seg.empty()) segments.push_back(seg);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string relative;
  for (std::string_view seg : segments) {
    relative += '/';
    relative += seg;
  }

  // Where the path really leads, links followed; outside the root is treated
  // as absent, not as forbidden, so the reply tells nothing of what is there.
  auto resolve = [this](const std::string& candidate, std::string& out, struct stat& st) {
    char buf[PATH_MAX];
    if (!::realpath(candidate.c_str(), buf)) return false;
    out = buf;
    bool inside = out == (root_.empty() ? "/" : root_) ||
                  (out.size() > root_.size() && out.compare(0, root_.size(), root_) == 0 &&
                   out[root_.size()] == '/');
    return inside && ::stat(out.c_str(), &st) == 0;
  };
  std::string file;
  struct stat st {};
  if (!resolve(root_ + relative, file, st)) return NotFound(req, res);
  if (S_ISDIR(st.st_mode)) {
    if (!relative.empty() && path.back() != '/') {
      // "/dir" to "/dir/", so that the page's relative links resolve in it.
      std::string location;
      for (std::string_view seg : segments) {
        location += '/';
        AppendEscaped(location, seg);
      }
      location += '/';
      Refuse(res, 301, "Moved to " + location + "\n");
      res.SetHeader("Location", location);
      return;
    }
    if (!resolve(file + "/index.html", file, st)) return NotFound(req, res);
  }
  if (!S_ISREG(st.st_mode)) return NotFound(req, res);

  // A precompressed twin, when the client takes it.
  std::string sent = file;
  const char* coding = nullptr;
  bool hasTwin = false;
  std::string_view acceptEncoding = req.Header("accept-encoding");
  for (const Twin& twin : kTwins) {
    std::string twinFile;
    struct stat twinSt {};
    if (!resolve(file + twin.suffix, twinFile, twinSt) || !S_ISREG(twinSt.st_mode)) continue;
    hasTwin = true;
    if (!coding && Accepts(acceptEncoding, twin.coding)) {
      coding = twin.coding;
      sent = twinFile;
    }
  }

  int fd = ::open(sent.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return NotFound(req, res);
  struct stat open {};
  if (::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode)) {
    ::close(fd);
    return NotFound(req, res);
  }
  auto size = static_cast<std::uint64_t>(open.st_size);
  auto body = std::make_shared<HttpFile>(fd, size);

  // The tag changes with the file's size or modification time, and differs
  // between a file and its compressed twin.
  char etag[96];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(open.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(open.st_mtim.tv_nsec),
                coding ? "-" : "", coding ? coding : "");
  res.SetHeader("ETag", etag);
  res.SetHeader("Last-Modified", HttpDate(open.st_mtim.tv_sec));
  res.SetHeader("Cache-Control", "no-cache");
  if (hasTwin) res.SetHeader("Vary", "Accept-Encoding");

  std::string_view ifNoneMatch = req.Header("if-none-match");
  std::time_t since = 0;
  bool unchanged = !ifNoneMatch.empty()
                       ? MatchesEtag(ifNoneMatch, etag)
                       : ParseHttpDate(req.Header("if-modified-since"), since) &&
                             open.st_mtim.tv_sec <= since;
  if (unchanged) {
    res.status = 304;
    res.body.clear();
    res.contentType.clear();
    return;
  }
  res.status = 200;
  res.body.clear();
  res.contentType = std::string(ContentType(file));
  res.SetHeader("X-Content-Type-Options", "nosniff");
  if (coding) res.SetHeader("Content-Encoding", coding);
  res.file = std::move(body);
}

}  // namespace velmora
