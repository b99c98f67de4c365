/*
 * Turns a Message into packet bytes and back. A packet is one op byte followed by the message's
 * fields in the order its Fields method visits them, with no names or padding. Encode runs Fields
 * with a Writer that appends to the output; Decode first picks the variant alternative from the op
 * byte, then runs Fields with a Reader that fills it. The Reader keeps its first error and stops
 * consuming bytes after it, so Decode needs to test for failure just once, after all fields were
 * visited.
 */
#include "server/rooms/RoomProtocol.h"

#include <type_traits>

namespace velmora::room {

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void operator()(bool v) { out_.push_back(v ? 1 : 0); }
  void operator()(std::uint8_t v) { out_.push_back(char(v)); }
  void operator()(std::uint16_t v) { Fixed(v, 2); }
  void operator()(std::uint32_t v) { Fixed(v, 4); }
  void operator()(Target v) { (*this)(std::uint8_t(v)); }
  void operator()(ArgKind v) { (*this)(std::uint8_t(v)); }
  void operator()(const std::string& s) {
    Length(s.size());
    out_.append(s);
  }
  template <class T>
  void operator()(const std::vector<T>& list) {
    Length(list.size());
    for (const T& item : list) (*this)(item);
  }
  // A nested record (RoomEntry, PlayerEntry, CopyEntry).
  template <class T>
    requires requires(T t, Writer& w) { t.Fields(w); }
  void operator()(const T& record) {
    const_cast<T&>(record).Fields(*this);  // Fields only reads through a Writer
  }

 private:
  // Lowest byte first, whatever the host's byte order: 0x1234 in two bytes goes out as 34 12.
  // Reader::Fixed reverses this.
  void Fixed(std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(char((v >> (8 * i)) & 0xFF));
  }
  // Seven bits per byte, low group first, with the top bit set while more follow: 300 becomes AC
  // 02. The do loop makes a length of 0 still write one byte.
  void Length(std::size_t n) {
    do {
      std::uint8_t byte = n & 0x7F;
      n >>= 7;
      if (n) byte |= 0x80;
      out_.push_back(char(byte));
    } while (n);
  }
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  bool ok() const { return error_.empty(); }
  bool atEnd() const { return pos_ == in_.size(); }
  const std::string& error() const { return error_; }

  void operator()(bool& v) {
    std::uint8_t b = 0;
    (*this)(b);
    // After a failed read `b` is still 0, so this adds no second error and the flag becomes false.
    if (b > 1) Fail("a flag is neither 0 nor 1");
    v = b == 1;
  }
  void operator()(std::uint8_t& v) {
    if (!Need(1)) return;
    v = std::uint8_t(in_[pos_++]);
  }
  void operator()(std::uint16_t& v) { v = std::uint16_t(Fixed(2)); }
  void operator()(std::uint32_t& v) { v = Fixed(4); }
  void operator()(Target& v) {
    std::uint8_t b = 0;
    (*this)(b);
    // An out-of-range value is still stored below, but the recorded error makes Decode return
    // false.
    if (b > std::uint8_t(Target::all)) Fail("unknown call target");
    v = Target(b);
  }
  void operator()(ArgKind& v) {
    std::uint8_t b = 0;
    (*this)(b);
    if (b > std::uint8_t(ArgKind::bytes)) Fail("unknown argument kind");
    v = ArgKind(b);
  }
  void operator()(std::string& s) {
    std::size_t n = Length();
    if (!Need(n)) return;
    s.assign(in_.substr(pos_, n));
    pos_ += n;
  }
  template <class T>
  void operator()(std::vector<T>& list) {
    std::size_t n = Length();
    // Every element takes at least one byte, so a count beyond the bytes
    // left is a lie; refusing it keeps a tiny packet from reserving much.
    if (!ok() || n > in_.size() - pos_) {
      Fail("a list is longer than the message");
      return;
    }
    list.clear();
    list.reserve(n);
    // Stops at the first bad element, so a broken message does not fill the rest of the list with
    // defaults.
    for (std::size_t i = 0; i < n && ok(); ++i) (*this)(list.emplace_back());
  }
  template <class T>
    requires requires(T t, Reader& r) { t.Fields(r); }
  void operator()(T& record) {
    record.Fields(*this);
  }

 private:
  // The first error wins, since later ones are mere consequences of it.
  void Fail(const char* what) {
    if (error_.empty()) error_ = what;
  }
  bool Need(std::size_t n) {
    if (!ok()) return false;
    // Compared by subtraction because `pos_ + n` could wrap; `pos_` never passes the end, so the
    // difference cannot go below zero.
    if (n > in_.size() - pos_) {
      Fail("the message is cut short");
      return false;
    }
    return true;
  }
  std::uint32_t Fixed(int bytes) {
    if (!Need(std::size_t(bytes))) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t(std::uint8_t(in_[pos_++])) << (8 * i);
    return v;
  }
  std::size_t Length() {
    std::size_t n = 0;
    // At most four bytes of seven bits, so the largest length is 2^28 - 1. A fourth byte with its
    // top bit still set falls out of the loop into the failure.
    for (int shift = 0; shift < 28; shift += 7) {
      std::uint8_t b = 0;
      (*this)(b);
      if (!ok()) return 0;
      n |= std::size_t(b & 0x7F) << shift;
      // The last byte has its top bit clear. The pair 80 00 would spell 0 in two bytes and is
      // refused, while a single 00 passes because `shift` is 0.
      if (!(b & 0x80)) {
        // One spelling per length, so that a message has one encoding.
        if (b == 0 && shift > 0) Fail("a length is not in its shortest form");
        return n;
      }
    }
    Fail("a length is too large");
    return 0;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Builds the alternative of `Message` whose op is `op`, by walking the
// variant's types in order.
template <std::size_t I = 0>
bool Make(Op op, Message& out) {
  // Past the last alternative: no type has this op, and `out` is left untouched.
  if constexpr (I == std::variant_size_v<Message>) {
    return false;
  } else {
    using T = std::variant_alternative_t<I, Message>;
    if (T::op == op) {
      // Replaces whatever `out` held with a fresh value, so no field of an earlier message
      // survives into this one.
      out.emplace<I>();
      return true;
    }
    return Make<I + 1>(op, out);
  }
}

}  // namespace

std::string Encode(const Message& message) {
  std::string out;
  std::visit(
      [&out](const auto& m) {
        out.push_back(char(m.op));
        Writer w(out);
        const_cast<std::remove_cvref_t<decltype(m)>&>(m).Fields(w);
      },
      message);
  return out;
}

// On false, `error` holds the reason and `out` must not be used: once the op is recognised it has
// already been replaced and may be partly filled.
bool Decode(std::string_view bytes, Message& out, std::string& error) {
  if (bytes.empty()) {
    error = "an empty message";
    return false;
  }
  // The limit counts the op byte too, and is tested before any field is read.
  if (bytes.size() > kMaxPacketBytes) {
    error = "the message is larger than " + std::to_string(kMaxPacketBytes) + " bytes";
    return false;
  }
  Op op = Op(std::uint8_t(bytes[0]));
  if (!Make(op, out)) {
    error = "unknown operation " + std::to_string(int(std::uint8_t(bytes[0])));
    return false;
  }
  Reader r(bytes.substr(1));
  std::visit([&r](auto& m) { m.Fields(r); }, out);
  if (!r.ok()) {
    error = std::string(OpName(op)) + ": " + r.error();
    return false;
  }
  // Trailing bytes are refused, so a packet holds exactly one message.
  if (!r.atEnd()) {
    error = std::string(OpName(op)) + ": bytes left over after the message";
    return false;
  }
  return true;
}

const char* OpName(Op op) {
  switch (op) {
    case Op::hello: return "hello";
    case Op::resume: return "resume";
    case Op::setName: return "setName";
    case Op::createRoom: return "createRoom";
    case Op::joinRoom: return "joinRoom";
    case Op::joinRandom: return "joinRandom";
    case Op::leaveRoom: return "leaveRoom";
    case Op::setRoomOpen: return "setRoomOpen";
    case Op::rpc: return "rpc";
    case Op::createCopy: return "createCopy";
    case Op::destroyCopy: return "destroyCopy";
    case Op::stream: return "stream";
    case Op::welcome: return "welcome";
    case Op::refused: return "refused";
    case Op::notice: return "notice";
    case Op::roomList: return "roomList";
    case Op::joined: return "joined";
    case Op::createFailed: return "createFailed";
    case Op::joinFailed: return "joinFailed";
    case Op::randomJoinFailed: return "randomJoinFailed";
    case Op::left: return "left";
    case Op::playerJoined: return "playerJoined";
    case Op::playerLeft: return "playerLeft";
    case Op::masterChanged: return "masterChanged";
    case Op::roomOpen: return "roomOpen";
    case Op::rpcFrom: return "rpcFrom";
    case Op::copyCreated: return "copyCreated";
    case Op::copyDestroyed: return "copyDestroyed";
    case Op::streamFrom: return "streamFrom";
    case Op::redirect: return "redirect";
  }
  // Reached for a value outside the enumerators, which a cast from a raw byte can produce.
  return "unknown";
}

}  // namespace velmora::room
