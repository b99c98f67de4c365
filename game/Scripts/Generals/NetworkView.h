// A networked view: the game's side of a room-service view id. The room
// manager's own view (id 1) carries the remote calls of a race; the
// networked copies of the live-view templates each get a view of their own,
// owned by the device that made the copy.
//
// On the owning device the view ticks at the room service's send rate and
// asks the component it observes to write its state into a NetworkStream;
// whatever was written travels to the other devices, whose copy of the view
// hands it to the same component to read. Nothing written, nothing sent.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;

// The values of one serialisation tick, in order.
class NetworkStream {
 public:
  explicit NetworkStream(bool writing) : writing_(writing) {}
  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }

  void SendNext(std::string value) { values_.push_back(std::move(value)); }
  // The next value read; empty once none is left.
  std::string ReceiveNext() { return next_ < values_.size() ? std::move(values_[next_++]) : std::string(); }
  std::size_t Count() const { return values_.size(); }

  // The wire form: a count byte, then each value as a 4-byte little-endian
  // length and its bytes.
  std::string Encode() const;
  // False for bytes that are not a stream (the update is then dropped).
  static bool Decode(const std::string& bytes, NetworkStream& out);

 private:
  bool writing_;
  std::vector<std::string> values_;
  std::size_t next_ = 0;
};

// What a networked view observes. The live view on the two live-view
// templates implements it; the room manager points it at the picture slot
// and tells it whether this copy writes (its myImage and isWriting) before
// calling its CallStart by name.
class NetworkObserved {
 public:
  virtual ~NetworkObserved() = default;
  virtual void OnSerializeNetworkView(NetworkStream& stream) = 0;
  virtual void SetSyncTarget(Image* myImage, bool isWriting) {
    (void)myImage;
    (void)isWriting;
  }
};

class NetworkView : public Component {
 public:
  static void Reflect(TypeBuilder<NetworkView>& t);

  // Scene views (the room manager's) have a fixed id; networked copies get
  // theirs from the room service.
  int viewID = 0;
  int instantiationId = 0;
  // The component whose state the view streams; empty: the first component
  // of the object that is NetworkObserved.
  Ref<Component> observed;
  // Runtime: the view is a networked copy's, this device owns it, and the
  // owner's number in the room.
  bool isCopy = false;
  bool isMine = false;
  int ownerActor = 0;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // The view of an id, or none.
  static NetworkView* Find(int viewId);
  // Hands a received stream update to the observed component.
  void Receive(const std::string& bytes);
  NetworkObserved* Observed() const;
  // Takes the view's id (copies get theirs after they are made).
  void SetViewID(int id);

 private:
  void Register();
  void Unregister();
  double untilTick_ = 0;
  int registeredId_ = 0;
};

}  // namespace velmora
