// One section of the three-lane track: its code and length, its alternates,
// and the dressing (barriers, pick-ups) that stands on it. Each restart puts
// the dressing back in place and lets every barrier and pick-up roll again,
// so one instance shows a new arrangement each time it comes back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class TerrainInformation : public Component {
 public:
  std::string codeTerrain = "A00";
  float lengthTerrain = 5;
  std::vector<std::string> listTerrainRan;
  int percentRan = 0;
  bool supportMenu = true;
  Ref<GameObject> objectTwoSide;
  Ref<GameObject> containDisplays;
  Ref<GameObject> containInsteads;
  Ref<GameObject> coinDisplays;
  Ref<GameObject> coinInsteads;
  std::vector<Ref<GameObject>> listObjectChilds;
  std::vector<Ref<GameObject>> listDisplays;
  std::vector<Ref<GameObject>> listInsteads;
  std::vector<Vector3> listOriginPointDisplays;
  std::vector<Vector3> listOriginPointInsteads;
  int runReset = 0;
  int typeReset = 0;
  bool startReset = false;
  int handelPerTime = 10;

  static void Reflect(TypeBuilder<TerrainInformation>& t);

  void GetStart();
  void Restart(bool handleSafe);
  void Update() override;
  void SortListDisplays() { SortList(listDisplays); }
  void SortListInsteads() { SortList(listInsteads); }
  static bool CheckMoveObject(GameObject* obj);
  static float GetPointObject(GameObject* obj);

 private:
  void StartDisplay(size_t index);
  void HideInstead(size_t index);
  static void SortList(std::vector<Ref<GameObject>>& list);
};

}  // namespace velmora
