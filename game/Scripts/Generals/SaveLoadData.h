// Access to the preference store, with the scrambled twins that detect
// values edited by hand or copied from another device.
//
// Most values are written twice: in the clear under their key and
// scrambled under the key followed by "mh". A value reads back only when
// both exist and the twin unscrambles to the clear copy. The scrambling is a
// Vigenere shift over a 67-symbol alphabet keyed by the device; it hides
// nothing (the clear copy is stored too), it only ties the values to a
// device and to each other.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velmora {

class PreferenceStore;

class SaveLoadData {
 public:
  // The scrambling key. Starts as the built-in default (read from the
  // setting "save_default_key"); the start-up load replaces it with the
  // first five characters of the device identifier.
  static inline std::string khoaBiMat;
  // The alphabet; its order is fixed for the life of stored data.
  static const std::array<std::string, 67> banKyTu;

  static void SaveData(const std::string& varName, const std::string& data, bool MaHoa);
  static std::string LoadData(const std::string& varName, bool MaHoa);
  static void DeleteVar(const std::string& varName);
  static std::vector<int> ViTriPhanTuKhoa(const std::string& chuoi, const std::string& khoa);
  static std::string MaHoaVigenere(const std::string& banro, const std::string& khoa);
  static std::string GiaiMaVigenere(const std::string& banma, const std::string& khoa);

  // The store all saved data goes to; the application opens it at start.
  static PreferenceStore& Prefs();
  static void SetPrefs(PreferenceStore* store);
  // The built-in key, from the settings (same value as shipped when unset).
  static std::string DefaultKey();
  static constexpr const char* kShippedDefaultKey = "Vm7Kq2";
};

}  // namespace velmora
