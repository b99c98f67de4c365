/*
 * Implements header lookup and route matching as linear scans in which the earliest match wins.
 * Services fill the route table through the Add methods; the HTTP layer then looks up a route and
 * uses its quick and async fields to decide where and how the handler runs. Header names match
 * regardless of case, methods and paths exactly.
 */
#include "server/http/HttpMessage.h"

#include <strings.h>
#include <unistd.h>

namespace velmora {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view FindHeader(const HttpFields& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

}  // namespace

HttpFile::~HttpFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view HttpRequest::Header(std::string_view name) const {
  return FindHeader(headers, name);
}

void HttpResponse::SetHeader(std::string name, std::string value) {
  for (auto& [key, old] : headers) {
    if (SameName(key, name)) {
      // The entry keeps its place and the spelling of its name; only the value changes.
      old = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

std::string_view HttpResponse::Header(std::string_view name) const {
  return FindHeader(headers, name);
}

void HttpRoutes::Add(std::string method, std::string path, HttpHandler handler) {
  routes_.push_back(Route{std::move(method), std::move(path), std::move(handler), false});
}

void HttpRoutes::AddQuick(std::string method, std::string path, HttpHandler handler) {
  routes_.push_back(Route{std::move(method), std::move(path), std::move(handler), true});
}

void HttpRoutes::AddAsync(std::string method, std::string path, HttpAsyncHandler handler) {
  routes_.push_back(Route{std::move(method), std::move(path), nullptr, true, std::move(handler)});
}

const HttpRoutes::Route* HttpRoutes::FindRoute(std::string_view method,
                                               std::string_view path) const {
  for (const Route& r : routes_) {
    // The pointer leads into the vector, so adding another route may invalidate it.
    if (r.method == method && r.path == path) return &r;
  }
  return nullptr;
}

const HttpHandler* HttpRoutes::Find(std::string_view method, std::string_view path) const {
  const Route* r = FindRoute(method, path);
  // An asynchronous route has no plain handler, so it yields null here although FindRoute returns
  // it.
  return r && r->handler ? &r->handler : nullptr;
}

// Ignores the method, which lets the server answer 405 instead of 404 when only the method is
// wrong.
bool HttpRoutes::HasPath(std::string_view path) const {
  for (const Route& r : routes_) {
    if (r.path == path) return true;
  }
  return false;
}

}  // namespace velmora
