/*
 * Keeps a table of views by id and moves the state of observed components between devices as byte
 * strings. On the owning device Update lets the observed component fill a stream, encodes it and
 * hands it to the room client; elsewhere Receive decodes the bytes and lets the component there
 * read them. Both ends must agree on the order of the values, since the stream carries no names or
 * types. A view has to be registered under a positive id before Find can return it or Update will
 * send for it.
 */
#include "game/Scripts/Generals/NetworkView.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/RoomClient.h"

namespace velmora {

namespace {

std::unordered_map<int, Ref<NetworkView>>& Views() {
  static std::unordered_map<int, Ref<NetworkView>> views;
  return views;
}

// A stream holds at most this many values; the live view sends one.
constexpr std::size_t kMaxValues = 16;

}  // namespace

std::string NetworkStream::Encode() const {
  std::string out;
  // One byte holds the count, and Decode refuses more than kMaxValues, so a writer has to stay
  // within 16 values.
  out.push_back(char(values_.size()));
  for (const std::string& v : values_) {
    std::uint32_t n = std::uint32_t(v.size());
    // Lowest byte first: a length of 300 (0x12C) goes out as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(char((n >> (8 * i)) & 0xFF));
    out += v;
  }
  return out;
}

// On failure out may already hold the values read before the bad one, so callers must look at the
// result first.
bool NetworkStream::Decode(const std::string& bytes, NetworkStream& out) {
  out = NetworkStream(false);
  if (bytes.empty()) return false;
  std::size_t count = std::uint8_t(bytes[0]);
  if (count > kMaxValues) return false;
  std::size_t pos = 1;
  for (std::size_t k = 0; k < count; ++k) {
    // pos never passes bytes.size(), so this unsigned subtraction cannot wrap; the length check
    // below keeps that true for the next round.
    if (bytes.size() - pos < 4) return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(bytes[pos + std::size_t(i)])) << (8 * i);
    pos += 4;
    if (n > bytes.size() - pos) return false;
    out.values_.push_back(bytes.substr(pos, n));
    pos += n;
  }
  // Bytes left over after the last value also make the whole update invalid.
  return pos == bytes.size();
}

void NetworkView::Reflect(TypeBuilder<NetworkView>& t) {
  t.Field<&NetworkView::viewID>("viewID");
  t.Field<&NetworkView::instantiationId>("instantiationId");
  t.Field<&NetworkView::observed>("observed");
}

void NetworkView::Awake() { Register(); }

// With no wait left, an owned view in a room sends on its first Update after being enabled.
void NetworkView::OnEnable() { untilTick_ = 0; }

void NetworkView::SetViewID(int id) {
  Unregister();
  viewID = id;
  Register();
}

// An id of 0 or less stays out of the table. Registering an id already in use replaces the earlier
// view.
void NetworkView::Register() {
  if (viewID <= 0) return;
  registeredId_ = viewID;
  Views()[viewID] = this;
}

void NetworkView::Unregister() {
  if (registeredId_ == 0) return;
  auto it = Views().find(registeredId_);
  // Erase only our own entry: another view may have taken the id since.
  if (it != Views().end() && it->second.Get() == this) Views().erase(it);
  registeredId_ = 0;
}

NetworkView* NetworkView::Find(int viewId) {
  auto it = Views().find(viewId);
  if (it == Views().end()) return nullptr;
  NetworkView* v = it->second.Get();
  if (!v) Views().erase(it);
  return v;
}

NetworkObserved* NetworkView::Observed() const {
  // An empty reference, or one to a component that is not NetworkObserved, falls through to the
  // search.
  if (auto* o = dynamic_cast<NetworkObserved*>(observed.Get())) return o;
  std::vector<Component*> all;
  gameObject()->GetComponents<Component>(all);
  for (Component* c : all)
    if (auto* o = dynamic_cast<NetworkObserved*>(c)) return o;
  return nullptr;
}

void NetworkView::Update() {
  if (!isMine || registeredId_ == 0) return;
  RoomClient& rooms = RoomClient::Instance();
  if (!rooms.InRoom()) return;
  // Real time: the send rate is the service's, whatever the game's speed.
  untilTick_ -= Time::unscaledDeltaTime();
  if (untilTick_ > 0) return;
  // Adding the period keeps the overshoot, so the rate holds on average: at 10 sends a second,
  // -0.004 becomes 0.096.
  untilTick_ += 1.0 / rooms.SendRate();
  // After a long frame the missed sends are dropped: -0.25 + 0.1 is still negative, so the wait
  // becomes 0 and the next frame sends once.
  if (untilTick_ < 0) untilTick_ = 0;
  NetworkObserved* o = Observed();
  if (!o) return;
  NetworkStream stream(true);
  o->OnSerializeNetworkView(stream);
  if (stream.Count() > 0) rooms.SendStream(viewID, stream.Encode());
}

void NetworkView::Receive(const std::string& bytes) {
  if (isMine) return;
  NetworkObserved* o = Observed();
  NetworkStream stream(false);
  if (!o || !NetworkStream::Decode(bytes, stream)) return;
  o->OnSerializeNetworkView(stream);
}

void NetworkView::OnDestroy() {
  // A copy this device made goes for the others too.
  if (isCopy && isMine) RoomClient::Instance().DestroyCopy(viewID);
  Unregister();
}

}  // namespace velmora
