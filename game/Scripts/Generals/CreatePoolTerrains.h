// The terrain pool: makes, once per launch, every terrain piece instance
// the runs will use (one per entry of every scene's code sequence), one
// instance per fixed step while the loading bar fills. The chain then only
// switches instances on and off.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

// A scene's sequence of piece codes, in running order.
struct ListCodeTerrain {
  std::vector<std::string> listTerrain;
  ListCodeTerrain() = default;
  explicit ListCodeTerrain(std::vector<std::string> l) : listTerrain(std::move(l)) {}
};
template <>
struct RecordFields<ListCodeTerrain> {
  static constexpr auto fields = std::make_tuple(RecordField{"listTerrain", &ListCodeTerrain::listTerrain});
};

// The instances of one scene, one per code, in the same order.
struct ListUseTerrain {
  std::vector<Ref<GameObject>> listTerrain;
  ListUseTerrain() = default;
  explicit ListUseTerrain(std::vector<Ref<GameObject>> l) : listTerrain(std::move(l)) {}
};

class CreatePoolTerrains : public Component {
 public:
  std::vector<Ref<GameObject>> listTypeTerrain;
  std::vector<ListCodeTerrain> listSceneTerrain;
  std::vector<ListUseTerrain> listUseTerrain;
  int totalObject = 0;
  int runTime = 0;
  bool mesStart = false;
  int indexI = 0;
  int indexJ = 0;
  std::vector<Ref<GameObject>> listTerrainNow;

  static void Reflect(TypeBuilder<CreatePoolTerrains>& t);

  void Awake() override;
  void CallStart();
  void FixedUpdate() override;
  float GetPercent() const { return totalObject > 0 ? float(runTime) / float(totalObject) : 0.0f; }

  // The template of a code, or none.
  GameObject* FindTemplate(const std::string& code) const;
  // A content problem that would keep the pool from ever completing: a
  // code no template carries, or no codes at all. Empty when all is well.
  std::string CheckCatalogue() const;
};

}  // namespace velmora
