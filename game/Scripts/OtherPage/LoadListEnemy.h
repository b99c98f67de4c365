// The rivals of the next run: on every game reset it posts the player's
// score, and once the post is answered it reads the country ranking into
// the state record's rival lists (fbNameEnemy, fbHighScore, fbAvatarEnemy),
// best first, keeping only the players at or above the player's best. The
// run consumes the lists from their end (TerrainController's rival step).
// Lives on the loading scene's resource object, which is kept for the
// whole game.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class LoadListEnemy : public Component {
 public:
  bool statusPost = false;

  static void Reflect(TypeBuilder<LoadListEnemy>& t);
  void Awake() override;

  void CallStart();
  void PostScoreWorld();
  Routine PostScore();
  Routine GetScoreCountry();
  // Hooks of the friends source of rivals; it has none, so the list stays empty.
  void PostScoreFBNew() {}
  void GetScoreFBNew() {}

  // Appends the rivals of a country-ranking reply to the state record's
  // lists: rows at or above `best`, in order, up to the first row whose score
  // is not a decimal 32-bit integer.
  static void ReadRivals(const std::string& reply, float best);
};

}  // namespace velmora
