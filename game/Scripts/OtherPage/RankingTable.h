// A ranking table built from a ranking reply, as the results page and the
// lobby's ranking panel show one: a copy of a list template whose first
// row is the template's own "Item" and whose other rows are copies of it,
// every second one shaded, each with the player's name, avatar, score and
// rank. A new table replaces the one built before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Scripts/Generals/ScoreProtocol.h"

namespace velmora {

class GameObject;
class Image;
class Sprite;

namespace RankingTable {

struct Slots {
  GameObject* listTemp = nullptr;                  // the list template
  Ref<GameObject>* panelTop = nullptr;             // the built list, replaced
  GameObject* parentList = nullptr;                // where the list goes
  Vector3 point{};                                 // and where in it
  std::vector<Ref<Sprite>>* listAvatar = nullptr;  // one slot per row
};

// Builds the table of `rows` (none: an empty table, the template's row
// hidden). `loadAvatar`, when given, is asked for each row's avatar with
// the link, the row's slot and the row's image. False when there is no
// template to build from.
bool Build(const Slots& slots, const std::vector<ScoreProtocol::Row>& rows,
           const std::function<void(const std::string& url, int slot, Image* avatar)>& loadAvatar);

// Downloads a row's avatar into its image and its slot of `listAvatar`;
// a row gone with a newer table in the meantime is left alone. While the
// picture comes the image is empty, which keeps the row's loading
// indicator (`AutoDisableMe`) showing; a failed or stopped download gives
// the row its template picture back, and a row without a link keeps it
// throughout.
Routine LoadAvatar(std::string url, int index, Ref<Image> avatar, std::vector<Ref<Sprite>>* listAvatar);

// Whether a multiplayer ranking request was answered with no rows: a
// service that has seen no race yet answers "null", which is an empty
// table, not data still to come. A failed request (an empty text, or an
// error) is no answer.
bool AnsweredEmpty(const std::string& error, const std::string& text);

}  // namespace RankingTable

}  // namespace velmora
