/*
 * Stores strings in the preference store, on request with a scrambled twin, and gives a checked
 * value back only when both copies agree. SaveData and LoadData share khoaBiMat, so the key in
 * force when a value is checked has to be the one it was saved under. Both cipher directions take
 * their shifts from ViTriPhanTuKhoa, which is what makes them inverses.
 */
#include "game/Scripts/Generals/SaveLoadData.h"

#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Settings.h"

namespace velmora {

// Digits, lower case, upper case and five marks, interleaved in a fixed
// order. Changing it makes every scrambled value read as absent.
const std::array<std::string, 67> SaveLoadData::banKyTu = {
    "q", "7", "W", "e", ";", "R", "t", "2", "Y", "u", "I", "o", "9", "P", "a", "S", "d", "-", "F",
    "g", "4", "H", "j", "K", "l", "0", "Z", "x", "C", ".", "v", "B", "n", "5", "M", "m", "N", "b",
    "V", "1", "c", "X", ",", "z", "L", "k", "8", "J", "h", "G", "f", "D", "/", "s", "3", "A", "p",
    "O", "i", "6", "U", "y", "T", "r", "E", "w", "Q"};

namespace {

PreferenceStore* store = nullptr;

// Index of the one-character text c in the alphabet, or -1.
int IndexOf(char c) {
  for (size_t i = 0; i < SaveLoadData::banKyTu.size(); ++i)
    if (SaveLoadData::banKyTu[i][0] == c) return int(i);
  return -1;
}

}  // namespace

PreferenceStore& SaveLoadData::Prefs() {
  if (!store) {
    // No store opened: keep values in memory for this process only.
    static PreferenceStore memoryOnly;
    store = &memoryOnly;
  }
  return *store;
}

// The pointer is kept, not owned, so the store must outlive its use here. Null brings back the
// in-memory store.
void SaveLoadData::SetPrefs(PreferenceStore* s) { store = s; }

std::string SaveLoadData::DefaultKey() {
  std::string k = Settings::Get("save_default_key", kShippedDefaultKey);
  return k.empty() ? std::string(kShippedDefaultKey) : k;
}

// Turns the key into one shift per character of chuoi. For length 5 and a key of 2, the key is
// repeated twice and its first character added.
std::vector<int> SaveLoadData::ViTriPhanTuKhoa(const std::string& chuoi, const std::string& khoa) {
  size_t L = chuoi.size();
  size_t K = khoa.size();
  std::vector<int> pos(L, 0);
  if (K == 0) return pos;  // no key: every shift is 0
  std::string stretched;
  stretched.reserve(L);
  if (L < K) {
    stretched = khoa.substr(0, L);
  } else {
    for (size_t i = 0; i < L / K; ++i) stretched += khoa;
    stretched += khoa.substr(0, L % K);
  }
  size_t f = 0;
  for (size_t p = 0; p < L; ++p) {
    int j = IndexOf(stretched[p]);
    // Key characters outside the alphabet are skipped and later shifts close up; the unfilled tail
    // stays 0.
    if (j >= 0) pos[f++] = j;
  }
  return pos;
}

// With key "7W" (shifts 1 and 2), "q7" (0 and 1) becomes indices 1 and 3, "7e". Characters outside
// the alphabet are left out, so checked data must consist of alphabet characters to read back.
std::string SaveLoadData::MaHoaVigenere(const std::string& banro, const std::string& khoa) {
  constexpr int N = 67;
  std::vector<int> pos = ViTriPhanTuKhoa(banro, khoa);
  std::string out;
  for (size_t i = 0; i < banro.size(); ++i) {
    int c = IndexOf(banro[i]);
    if (c >= 0) out += banKyTu[size_t((pos[i] + c) % N)];
  }
  return out;
}

std::string SaveLoadData::GiaiMaVigenere(const std::string& banma, const std::string& khoa) {
  constexpr int N = 67;
  std::vector<int> pos = ViTriPhanTuKhoa(banma, khoa);
  std::string out;
  for (size_t i = 0; i < banma.size(); ++i) {
    int c = IndexOf(banma[i]);
    if (c < 0) continue;
    int d = c - pos[i];
    // Undoes the wrap: index 66 shifted by 2 was stored as 1, and 1 - 2 + 67 is 66 again.
    if (d < 0) d += N;
    out += banKyTu[size_t(d)];
  }
  return out;
}

void SaveLoadData::SaveData(const std::string& varName, const std::string& data, bool MaHoa) {
  PreferenceStore& p = Prefs();
  p.SetString(varName, data);
  if (MaHoa) p.SetString(varName + "mh", MaHoaVigenere(data, khoaBiMat));
  p.Save();
}

std::string SaveLoadData::LoadData(const std::string& varName, bool MaHoa) {
  PreferenceStore& p = Prefs();
  std::string clear = p.GetString(varName, "");
  if (!MaHoa) return clear;
  std::string twin = p.GetString(varName + "mh", "");
  // A stored empty value and a missing one look the same to the caller.
  if (clear.empty() || twin.empty()) return "";
  return GiaiMaVigenere(twin, khoaBiMat) == clear ? clear : "";
}

void SaveLoadData::DeleteVar(const std::string& varName) {
  PreferenceStore& p = Prefs();
  p.DeleteKey(varName);
  p.DeleteKey(varName + "mh");
  p.Save();
}

}  // namespace velmora
