// The reading of a reverse-geocoding reply, apart from the component so
// that it links, and is fuzzed, on its own.
#include <pugixml.hpp>

#include "game/Scripts/Generals/GetCountryPlayer.h"

namespace velmora {

bool GetCountryPlayer::CountryFromGeocode(const std::string& reply, std::string& code) {
  pugi::xml_document doc;
  if (!doc.load_buffer(reply.data(), reply.size())) return false;
  auto named = [](const char* name) {
    return [name](pugi::xml_node n) { return n.type() == pugi::node_element && std::string(n.name()) == name; };
  };
  pugi::xml_node status = doc.find_node(named("status"));
  if (!status || std::string(status.child_value()) != "OK") return false;
  pugi::xml_node result = doc.find_node(named("result"));
  if (!result) return false;
  // The short name carries over from one component to the next; only the
  // country mark starts afresh for each.
  std::string shortName;
  bool haveShortName = false;
  bool marked = false;
  for (pugi::xml_node component : result.children("address_component")) {
    marked = false;
    for (pugi::xml_node field : component.children()) {
      std::string name = field.name();
      if (name == "short_name") {
        shortName = field.child_value();
        haveShortName = true;
      } else if (name == "type" && std::string(field.child_value()) == "country") {
        marked = true;
      }
    }
    if (marked) break;
  }
  if (!marked || !haveShortName) return false;
  code = shortName;
  return true;
}

}  // namespace velmora
