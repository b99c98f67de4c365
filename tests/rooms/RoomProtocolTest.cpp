// The room service's wire format: every message survives a round trip, and
// the decoder refuses what is not exactly one well-formed message.
#include <gtest/gtest.h>

#include <random>

#include "server/rooms/RoomNames.h"
#include "server/rooms/RoomProtocol.h"

namespace velmora::room {
namespace {

// Builds message values, encodes them and checks what the decoder makes of the bytes, first with
// well-formed messages, then with hand-broken ones, then with thousands of randomly edited ones.
// The rule behind the three is that a message has one encoding: decoded bytes must encode back to
// themselves, and whatever breaks that must be refused with an error. The last test leaves the
// packets and checks the rules for player-visible names and for identifiers.
TEST(RoomProtocol, EveryMessageSurvivesARoundTrip) {
  Joined joined;
  joined.room = "Räume ;1";
  joined.maxPlayers = 2;
  joined.isOpen = false;
  joined.created = true;
  joined.localActor = 2;
  joined.masterActor = 1;
  joined.players = {{1, "Anna"}, {2, "李"}};
  joined.copies = {{1001, "PreSyncServer", 1}};
  // 20000 bytes need a length that does not fit in one byte, and 0xff is never valid UTF-8, so a
  // decoder that treated byte arguments as text would fail on it.
  std::string avatar(20000, '\xff');
  std::vector<Message> all = {
      Hello{kProtocolVersion, "v1.0", "Play12"},
      Resume{kProtocolVersion, "abc", 7},
      SetName{"x"},
      CreateRoom{"", 2, true},
      JoinRoom{"Room1"},
      JoinRandom{},
      LeaveRoom{},
      SetRoomOpen{false},
      Rpc{1, Target::master, "AskJoinRoom", ArgKind::string, "Play12"},
      Rpc{1, Target::others, "SendSyncAvatar", ArgKind::bytes, avatar},
      CreateCopy{2001, "PreSyncClient"},
      DestroyCopy{2001},
      Stream{2001, std::string("\0\1\2", 3)},
      Welcome{"t", 5000, true, 3},
      Refused{"old version"},
      Notice{"too large"},
      RoomList{{{"A", 1, 2, true}, {"B", 2, 2, false}}},
      joined,
      CreateFailed{"taken"},
      JoinFailed{"full"},
      RandomJoinFailed{"none"},
      Left{},
      PlayerJoined{{3, "C"}},
      PlayerLeft{3},
      MasterChanged{2},
      RoomOpen{true},
      RpcFrom{2, 1, "SendStartGame", ArgKind::none, ""},
      CopyCreated{{1001, "PreSyncServer", 1}},
      CopyDestroyed{1001},
      StreamFrom{1, 1001, "jpeg"},
      Redirect{"10.0.0.2:8080", "Track 7", true},
  };
  // A new kind added to the variant without a sample above makes the counts differ and stops the
  // test here. The extra one is Rpc, listed once with text and once with bytes.
  ASSERT_EQ(all.size(), std::variant_size_v<Message> + 1);  // every kind, the call twice
  for (const Message& m : all) {
    std::string bytes = Encode(m);
    Message back;
    std::string error;
    ASSERT_TRUE(Decode(bytes, back, error)) << error;
    EXPECT_EQ(back.index(), m.index());
    // Comparing encodings covers each kind without needing equality on the message types. The
    // first byte of a packet is its operation, which names the kind in a failure.
    EXPECT_EQ(Encode(back), bytes) << OpName(Op(std::uint8_t(bytes[0])));
  }
  Message back;
  std::string error;
  // A field that the encoder forgot would be missing from both encodings and still compare equal,
  // so the fields of the richest message are also compared by value.
  ASSERT_TRUE(Decode(Encode(joined), back, error));
  const Joined& j = std::get<Joined>(back);
  EXPECT_EQ(j.room, joined.room);
  EXPECT_EQ(j.players, joined.players);
  EXPECT_EQ(j.copies, joined.copies);
  EXPECT_TRUE(j.created);
  EXPECT_FALSE(j.isOpen);
}

TEST(RoomProtocol, DecoderRefusesMalformedMessages) {
  // The two valid packets that the cases below damage one way at a time, so that each refusal has
  // one cause.
  std::string rpc = Encode(Rpc{1, Target::all, "SendStartGame", ArgKind::none, ""});
  std::string list = Encode(RoomList{{{"A", 1, 2, true}}});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"unknown operation", std::string(1, '\x3f')},
      {"cut short", rpc.substr(0, rpc.size() - 3)},
      {"bytes left over", rpc + "x"},
      {"target out of range", [&] {
         std::string b = rpc;
         b[5] = 7;  // op, 4 bytes of view id, then the target
         return b;
       }()},
      {"flag not 0 or 1", [] {
         std::string b = Encode(SetRoomOpen{true});
         // The flag follows the operation byte. A decoder that took 2 as true would encode it back
         // as 1, which are not the bytes it was given.
         b[1] = 2;
         return b;
       }()},
      {"string longer than the message", std::string("\x03\x7f", 2) + "ab"},
      {"list count beyond the message", [&] {
         std::string b = list;
         // The count says 127 rooms while the bytes of one follow; the decoder has to run out of
         // message and refuse, not trust the count.
         b[1] = 0x7f;
         return b;
       }()},
      {"endless length", std::string("\x03\xff\xff\xff\xff\xff\xff", 7)},
      {"larger than the cap", std::string(1, char(Op::stream)) + std::string(kMaxPacketBytes, 'a')},
  };
  for (const Case& c : cases) {
    Message m;
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, m, error)) << c.what;
    // A refusal has to come with a reason as well as the false result.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(RoomProtocol, MangledMessagesDecodeToTheirOwnBytesOrNotAtAll) {
  // Whatever a packet holds, the decoder either refuses it or reads a
  // message that encodes back to exactly those bytes.
  Joined joined;
  joined.room = "R";
  joined.players = {{1, "A"}, {2, "B"}};
  joined.copies = {{1001, "PreSyncServer", 1}};
  std::vector<std::string> seeds = {Encode(joined), Encode(Rpc{1, Target::all, "SendStartGame", ArgKind::bytes, "xyz"}),
                                    Encode(RoomList{{{"A", 1, 2, true}}}), Encode(Hello{1, "v1.0", "P"})};
  // The fixed seed makes a failure come back on the next run.
  std::mt19937 rng(12);
  int decoded = 0;
  for (int i = 0; i < 20000; ++i) {
    // The four seeds take turns, so each is mangled 5000 times, with one to three edits a time.
    std::string b = seeds[size_t(i) % seeds.size()];
    int edits = 1 + int(rng() % 3);
    for (int k = 0; k < edits; ++k) {
      switch (rng() % 3) {
        case 0: b[rng() % b.size()] = char(rng()); break;
        case 1: b.erase(rng() % b.size(), 1); break;
        // The position may equal the size, so bytes are also appended after the end, not just put
        // between others.
        default: b.insert(b.begin() + long(rng() % (b.size() + 1)), char(rng())); break;
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (b.empty()) b = "x";
    }
    Message m;
    std::string error;
    // A refusal is a fine outcome here. An edit can also give another valid message, for example a
    // changed letter in a name, and then the bytes must match.
    if (Decode(b, m, error)) {
      ++decoded;
      EXPECT_EQ(Encode(m), b);
    }
  }
  EXPECT_GT(decoded, 0);  // the mangling does not only make garbage
}

TEST(RoomNames, AcceptsTrimmedPrintableNamesOfTheLengthLimit) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"  Anna  ", true, "Anna"},
      {"Łódź 7", true, "Łódź 7"},
      {"日本語の部屋", true, "日本語の部屋"},
      {std::string(24, 'a'), true, std::string(24, 'a')},
      {std::string(25, 'a'), false, ""},
      {"    ", false, ""},
      {"", false, ""},
      {"tab\there", false, ""},
      {"bad\xc3", false, ""},
      {"\xc0\xaf", false, ""},  // an overlong '/'
      {"\xed\xa0\x80", false, ""},  // a surrogate
  };
  for (const Case& c : cases) {
    std::string out, reason;
    // The second argument says what is being named, and a refusal has to repeat it in its reason.
    // The length limit is checked from both sides: 24 letters pass, 25 do not.
    EXPECT_EQ(CheckName(c.in, "room name", out, reason), c.ok) << c.in;
    if (c.ok) EXPECT_EQ(out, c.out);
    else EXPECT_NE(reason.find("room name"), std::string::npos) << reason;
  }
  // Identifiers follow another rule than names: the space that is fine in "Łódź 7" is refused
  // here, while the parentheses of a cloned object's name pass.
  EXPECT_TRUE(IsIdentifier("PreSyncServer(Clone)"));
  EXPECT_FALSE(IsIdentifier(""));
  EXPECT_FALSE(IsIdentifier("Send Start"));
  EXPECT_FALSE(IsIdentifier(std::string(65, 'a')));
}

}  // namespace
}  // namespace velmora::room
