/*
 * Builds each event as a complete JSON line in memory, then hands it to a buffered C stream in one
 * write. Event and EventRaw share Write and differ only in whether values are quoted and escaped.
 * While no file is open the stream is null and events are dropped.
 */
#include "engine/core/Trace.h"

#include <cstdio>

#include "engine/core/Time.h"

namespace velmora {

namespace {

std::FILE* out = nullptr;

void AppendEscaped(std::string& s, std::string_view v) {
  s += '"';
  // Unsigned, so bytes of 0x80 and above (UTF-8 text) do not turn negative and pass for control
  // characters.
  for (unsigned char c : v) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          s += buf;
        } else {
          s += char(c);
        }
    }
  }
  s += '"';
}

void Write(std::string_view kind, std::initializer_list<std::pair<std::string_view, std::string_view>> fields,
           bool raw) {
  if (!out) return;
  std::string line;
  char head[96];
  std::snprintf(head, sizeof head, "{\"t\":%.4f,\"frame\":%lld,\"event\":", Time::timeAsDouble(),
                static_cast<long long>(Time::frameCount()));
  line += head;
  AppendEscaped(line, kind);
  for (const auto& [k, v] : fields) {
    line += ',';
    AppendEscaped(line, k);
    line += ':';
    if (raw) {
      // Copied as it stands, so the caller must supply valid JSON.
      line += v;
    } else {
      AppendEscaped(line, v);
    }
  }
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), out);
}

}  // namespace

bool Trace::Open(const std::string& file) {
  Close();
  // Replaces an existing file; binary mode keeps line ends the same on every platform.
  out = std::fopen(file.c_str(), "wb");
  enabled_ = out != nullptr;
  return enabled_;
}

void Trace::Close() {
  if (out) std::fclose(out);
  out = nullptr;
  enabled_ = false;
}

void Trace::Event(std::string_view kind, std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  Write(kind, fields, false);
}

void Trace::EventRaw(std::string_view kind,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> jsonFields) {
  Write(kind, jsonFields, true);
}

void Trace::Flush() {
  if (out) std::fflush(out);
}

}  // namespace velmora
