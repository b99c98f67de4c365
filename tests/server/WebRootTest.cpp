// The backend serving a web root beside its services on one port: the right
// types and bytes, HEAD, revalidation, precompressed twins, large files
// streamed, nothing outside the root whatever the spelling, and the services'
// replies as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "server/http/StaticFiles.h"
#include "tests/server/RawClient.h"
#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// One reply split into its parts. The tests read headers with operator[], which gives an empty
// string for a name that did not come and also inserts it, so a test that a header is absent has
// to use count().
struct RawReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool cut = false;  // the connection closed before the whole head came
};

// Splits at the first blank line and takes everything after it as the body, without looking at
// Content-Length. When two replies came on one connection, the body of the first therefore also
// holds the whole second reply, which the large file test cuts off and parses again.
RawReply Parse(const std::string& bytes) {
  RawReply r;
  std::size_t end = bytes.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 bytes, with the code at offset 9. Anything shorter, or a head without its
  // blank line, is reported as cut with status 0, so a test fails on a comparison and not on an
  // exception from substr or stoi.
  if (bytes.size() < 12 || end == std::string::npos) {
    r.cut = true;
    return r;
  }
  r.status = std::stoi(bytes.substr(9, 3));
  std::size_t line = bytes.find("\r\n") + 2;
  // The last header ends where the blank line begins: there next equals end, line becomes end + 2
  // and the loop stops. Every find in the loop thus has a line break to hit.
  while (line < end) {
    std::size_t next = bytes.find("\r\n", line);
    std::string h = bytes.substr(line, next - line);
    std::size_t colon = h.find(':');
    std::string name = h.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header with nothing but spaces after its colon is kept with an empty value; substr(npos)
    // would throw. A name that comes twice keeps its last value.
    std::size_t v = h.find_first_not_of(' ', colon + 1);
    r.headers[name] = v == std::string::npos ? "" : h.substr(v);
    line = next + 2;
  }
  r.body = bytes.substr(end + 4);
  return r;
}

// Creates missing parent directories and replaces a file already there. The stream is a temporary
// that closes at the end of the statement, so the bytes are written out before the caller sends
// its next request.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the service over a small web root made afresh for the test. The root is a subdirectory of
// the fixture's directory, so there are real files just outside it for the escape cases to reach
// for.
class WebRoot : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    web = dir / "web";
    Write(web / "index.html", "<!doctype html><title>game</title>");
    Write(web / "index.js", "console.log('hi');");
    // The length is given because the bytes begin with a zero: built from the bare literal, the
    // string would be empty.
    Write(web / "index.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(web / "index.data", "packed");
    Write(web / "notes.xyz", "what");
    Write(web / "sub" / "index.html", "sub page");
    fs::create_directories(web / "empty");
    // Sits one level above the root, exactly where "/../secret.txt" points. A request that got
    // through would bring back SECRET, not fail for want of a file.
    Write(dir / "secret.txt", "SECRET");
    // Two links lead out of the root and must answer 404; the third stays inside it and must be
    // served as the script it points to.
    fs::create_symlink(dir / "secret.txt", web / "out.txt");
    fs::create_symlink(dir, web / "outdir");
    fs::create_symlink(web / "index.js", web / "alias.js");
    config.webRoot = web.string();
    StartService();
  }

  // Sends the target exactly as written, so dot segments and percent escapes reach the server
  // unchanged. The extra headers must each end in CRLF, because the closing blank line is appended
  // right after them. "Connection: close" makes the server end the connection, which marks the end
  // of the reply for ReadAll.
  RawReply Fetch(const std::string& target, const std::string& headers = "",
                 const std::string& method = "GET") {
    RawClient c(port);
    c.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers +
           "\r\n");
    return Parse(c.ReadAll(10));
  }

  fs::path web;
};

TEST_F(WebRoot, ServesEachFileWithItsTypeForGetAndHead) {
  struct Case {
    const char* target;
    const char* type;
    const char* body;
  };
  // The rows cover a directory answered by its index.html, an unknown extension sent as plain
  // bytes, a link that stays inside the root, a query that does not change the file, and an escape
  // in the name: %69 is "i", so "/%69ndex.js" is "/index.js".
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
      {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
      {"/index.js", "application/javascript; charset=utf-8", "console.log('hi');"},
      {"/index.data", "application/octet-stream", "packed"},
      {"/notes.xyz", "application/octet-stream", "what"},
      {"/sub/", "text/html; charset=utf-8", "sub page"},
      {"/alias.js", "application/javascript; charset=utf-8", "console.log('hi');"},
      {"/index.html?v=3", "text/html; charset=utf-8", "<!doctype html><title>game</title>"},
      {"/%69ndex.js", "application/javascript; charset=utf-8", "console.log('hi');"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RawReply get = Fetch(c.target);
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.headers["content-type"], c.type);
    EXPECT_EQ(get.body, c.body);
    EXPECT_EQ(get.headers["content-length"], std::to_string(std::string(c.body).size()));
    EXPECT_EQ(get.headers["x-content-type-options"], "nosniff");
    RawReply head = Fetch(c.target, "", "HEAD");
    EXPECT_EQ(head.status, 200);
    // HEAD has to announce the length and tag of the file that GET would send, although its own
    // body is empty.
    EXPECT_EQ(head.headers["content-length"], get.headers["content-length"]);
    EXPECT_EQ(head.headers["etag"], get.headers["etag"]);
    EXPECT_EQ(head.body, "");
  }
  RawReply wasm = Fetch("/index.wasm");
  EXPECT_EQ(wasm.headers["content-type"], "application/wasm");
  EXPECT_EQ(wasm.body, std::string("\0asm\1\0\0\0", 8));
}

TEST_F(WebRoot, NothingOutsideTheRootIsEverServed) {
  struct Case {
    const char* target;
    int status;
  };
  // Targets that are malformed or hold dot segments get 400, even "/./index.html", which would
  // name a file inside the root. Well-formed targets that lead to nothing servable get 404: links
  // out of the root, a directory without an index.html, a missing file. %2e is a dot, %2f a slash,
  // %00 a zero byte, and %zz no escape at all.
  const Case cases[] = {
      {"/../secret.txt", 400},
      {"/sub/../../secret.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/%2E%2E%2Fsecret.txt", 400},
      {"/sub%2f%2e%2e%2f%2e%2e%2fsecret.txt", 400},
      {"/./index.html", 400},
      {"/index.html%00.png", 400},
      {"/out.txt", 404},
      {"/outdir/secret.txt", 404},
      {"/outdir/", 404},
      {"/empty/", 404},
      {"/missing.js", 404},
      {"/%zz", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    RawReply r = Fetch(c.target);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
  }
  RawReply missing = Fetch("/missing.js");
  EXPECT_EQ(missing.headers["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(missing.body, "Not found: /missing.js\n");
  // A directory named without its slash is sent to it, so that relative
  // links of its page resolve inside it.
  RawReply sub = Fetch("/sub");
  EXPECT_EQ(sub.status, 301);
  EXPECT_EQ(sub.headers["location"], "/sub/");
}

TEST_F(WebRoot, RevalidationAnswersUnchangedFilesWith304) {
  RawReply first = Fetch("/index.js");
  std::string etag = first.headers["etag"];
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(first.headers["cache-control"], "no-cache");
  ASSERT_FALSE(first.headers["last-modified"].empty());

  // The header may list several tags, and a match at any place in the list is enough.
  RawReply same = Fetch("/index.js", "If-None-Match: \"other\", " + etag + "\r\n");
  EXPECT_EQ(same.status, 304);
  EXPECT_EQ(same.body, "");
  EXPECT_EQ(same.headers["etag"], etag);
  // count() is used because operator[] would add the header and could not tell absent from empty.
  EXPECT_EQ(same.headers.count("content-length"), 0u);
  // The W/ prefix marks a weak tag; for this header the comparison ignores it, so the same tag
  // with the prefix still matches.
  EXPECT_EQ(Fetch("/index.js", "If-None-Match: W/" + etag + "\r\n").status, 304);
  EXPECT_EQ(Fetch("/index.js", "If-Modified-Since: " + first.headers["last-modified"] + "\r\n").status,
            304);
  // The file was written moments ago, so it is newer than 1998 and is sent whole. A date that
  // cannot be parsed is ignored in the same way, as the next line checks.
  EXPECT_EQ(Fetch("/index.js", "If-Modified-Since: Thu, 01 Jan 1998 00:00:00 GMT\r\n").status, 200);
  EXPECT_EQ(Fetch("/index.js", "If-Modified-Since: yesterday\r\n").status, 200);
  // A tag that does not match wins over a date that would.
  EXPECT_EQ(Fetch("/index.js", "If-None-Match: \"old\"\r\nIf-Modified-Since: " +
                                   first.headers["last-modified"] + "\r\n")
                .status,
            200);

  // Replaced while the service runs: 27 bytes instead of 18. The old tag must stop matching
  // without a restart.
  Write(web / "index.js", "console.log('a new build');");
  RawReply changed = Fetch("/index.js", "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "console.log('a new build');");
  EXPECT_NE(changed.headers["etag"], etag);
}

TEST_F(WebRoot, APrecompressedTwinGoesToClientsThatTakeIt) {
  // The twins hold plain words, not compressed data, so the body shows which file was picked and
  // that the server passes it on as it is.
  Write(web / "index.data.gz", "GZIPPED");
  Write(web / "index.data.br", "BROTLI");
  struct Case {
    const char* accept;
    const char* body;
    const char* encoding;
  };
  // When both are acceptable br wins over gzip, whatever their order in the header. A weight of
  // zero rules a coding out, and a coding named with zero is not brought back by "*": "*,
  // br;q=0.0" therefore gives gzip.
  const Case cases[] = {
      {"", "packed", ""},
      {"Accept-Encoding: gzip\r\n", "GZIPPED", "gzip"},
      {"Accept-Encoding: gzip, deflate, br\r\n", "BROTLI", "br"},
      {"Accept-Encoding: br;q=0, gzip;q=0.8\r\n", "GZIPPED", "gzip"},
      {"Accept-Encoding: gzip;q=0\r\n", "packed", ""},
      {"Accept-Encoding: *\r\n", "BROTLI", "br"},
      {"Accept-Encoding: *, br;q=0.0\r\n", "GZIPPED", "gzip"},
      {"Accept-Encoding: identity\r\n", "packed", ""},
  };
  std::string plainTag;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    RawReply r = Fetch("/index.data", c.accept);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.headers["content-encoding"], c.encoding);
    EXPECT_EQ(r.headers["content-type"], "application/octet-stream");
    // Expected on the plain reply too, since a cache that stored it without Vary could hand it to
    // a client asking for another coding. A file without twins carries no Vary, as the last line
    // of the test checks.
    EXPECT_EQ(r.headers["vary"], "Accept-Encoding");
    if (std::string(c.encoding).empty()) {
      // The first row is a plain reply, so the tag is known before a compressed row is compared
      // with it. The tags must differ, or a client's compressed copy would pass as current for the
      // plain file.
      if (plainTag.empty()) plainTag = r.headers["etag"];
      EXPECT_EQ(r.headers["etag"], plainTag);
    } else {
      EXPECT_NE(r.headers["etag"], plainTag);
    }
  }
  EXPECT_EQ(Fetch("/index.js", "Accept-Encoding: gzip\r\n").headers.count("vary"), 0u);
}

TEST_F(WebRoot, LargeFilesStreamWholeAndTheConnectionGoesOn) {
  // 9437307 bytes, deliberately not a round number. The seed is fixed, so the content is the same
  // on each run, and random bytes show up a lost, repeated or swapped piece that a file of zeros
  // would hide.
  std::string big(9 * 1024 * 1024 + 123, '\0');
  std::mt19937 rng(7);
  for (char& c : big) c = static_cast<char>(rng());
  Write(web / "big.data", big);

  // Two requests on one connection: the file, then a small one after it.
  RawClient c(port);
  // Both requests go out together, and the close is asked for in the second, so ReadAll ends after
  // both replies.
  c.Send("GET /big.data HTTP/1.1\r\nHost: x\r\n\r\nGET /index.js HTTP/1.1\r\nHost: x\r\n"
         "Connection: close\r\n\r\n");
  std::string bytes = c.ReadAll(20);
  RawReply first = Parse(bytes);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.headers["content-length"], std::to_string(big.size()));
  // Asserted, because the substr below throws if the body is shorter than the file.
  ASSERT_GE(first.body.size(), big.size());
  // Compared inside EXPECT_TRUE so that a failure does not print nine megabytes.
  EXPECT_TRUE(first.body.compare(0, big.size(), big) == 0);
  // One byte too many or too few in the file would shift this start, and the second reply would
  // not parse.
  RawReply second = Parse(first.body.substr(big.size()));
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, "console.log('hi');");
}

TEST_F(WebRoot, TheServicesAnswerAsBeforeOnTheSamePort) {
  // A score post and its ranking, then the page, all from one origin.
  EXPECT_EQ(PostScore("device-1", "Ann", 420).body, "Done");
  EXPECT_EQ(World().body, "Ann;Null;420");
  EXPECT_EQ(Get("/healthz").body, "ok\n");
  EXPECT_EQ(Fetch("/").status, 200);
  // A service path asked with the wrong method is still refused as before,
  // even with a file of that name in the root.
  Write(web / "GetScoreVelmora.php", "not served");
  // The service's path wins over the file just written under the same name: the answer is its 405,
  // not the file's text.
  RawReply wrongMethod = Fetch("/GetScoreVelmora.php");
  EXPECT_EQ(wrongMethod.status, 405);
  EXPECT_EQ(wrongMethod.body, "");
  // Files are only read, never posted to.
  EXPECT_EQ(Fetch("/index.html", "Content-Length: 0\r\n", "POST").status, 404);
  // The request log counts a file's bytes.
  std::lock_guard<std::mutex> lock(logMutex);
  bool logged = false;
  for (const std::string& line : logLines) {
    // The index page is 15 + 7 + 4 + 8 = 34 bytes long: doctype, opening tag, "game" and closing
    // tag.
    logged = logged || (line.find("\"path\":\"/\"") != std::string::npos &&
                        line.find("\"bytes\":34") != std::string::npos);
  }
  EXPECT_TRUE(logged);
}

// Uses StaticFiles directly, without a service: Open reports failure by its result and names the
// path in the error text. A regular file is refused like a missing path, and an accepted root is
// kept in canonical form, so the trailing slash of "/tmp/" is gone.
TEST(WebRootSetting, AMissingRootStopsTheStartWithTheReason) {
  StaticFiles files;
  std::string error;
  EXPECT_FALSE(files.Open("/nonexistent/velmora-web", error));
  EXPECT_NE(error.find("/nonexistent/velmora-web"), std::string::npos);
  EXPECT_FALSE(files.Open("/etc/hostname", error));
  EXPECT_TRUE(files.Open("/tmp/", error));
  EXPECT_EQ(files.Root(), fs::canonical("/tmp").string());
}

}  // namespace
}  // namespace velmora::test
