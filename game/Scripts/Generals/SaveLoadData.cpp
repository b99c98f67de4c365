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

namespace {

// The shifts of the key stretched (repeated and cut) over a text of a given
// length, one per place of the text: the i-th is the alphabet index of the
// i-th symbol of the stretched key that is in the alphabet, and 0 once
// there are no more. Worked out as they are asked for, without a copy.
class KeyShifts {
 public:
  KeyShifts(const std::string& key, size_t length) : key_(key), length_(length) {}
  int Next() {
    while (!key_.empty() && place_ < length_) {
      int j = IndexOf(key_[place_++ % key_.size()]);
      if (j >= 0) return j;
    }
    return 0;
  }

 private:
  const std::string& key_;
  size_t length_;
  size_t place_ = 0;
};

constexpr int kSymbols = 67;

void Scramble(const std::string& banro, const std::string& khoa, std::string& out) {
  out.clear();
  KeyShifts shifts(khoa, banro.size());
  for (char ch : banro) {
    int shift = shifts.Next();
    int c = IndexOf(ch);
    if (c >= 0) out += SaveLoadData::banKyTu[size_t((shift + c) % kSymbols)];
  }
}

}  // namespace

std::vector<int> SaveLoadData::ViTriPhanTuKhoa(const std::string& chuoi, const std::string& khoa) {
  std::vector<int> pos(chuoi.size(), 0);
  KeyShifts shifts(khoa, chuoi.size());
  for (int& p : pos) p = shifts.Next();
  return pos;
}

std::string SaveLoadData::MaHoaVigenere(const std::string& banro, const std::string& khoa) {
  std::string out;
  Scramble(banro, khoa, out);
  return out;
}

std::string SaveLoadData::GiaiMaVigenere(const std::string& banma, const std::string& khoa) {
  std::string out;
  KeyShifts shifts(khoa, banma.size());
  for (char ch : banma) {
    int shift = shifts.Next();
    int c = IndexOf(ch);
    if (c < 0) continue;
    int d = c - shift;
    if (d < 0) d += kSymbols;
    out += banKyTu[size_t(d)];
  }
  return out;
}

void SaveLoadData::SaveData(const std::string& varName, const std::string& data, bool MaHoa) {
  PreferenceStore& p = Prefs();
  p.SetString(varName, data);
  if (MaHoa) {
    // Kept from one save to the next: the game saves during a run.
    static std::string twinKey, twinValue;
    twinKey.assign(varName).append("mh");
    Scramble(data, khoaBiMat, twinValue);
    p.SetString(twinKey, twinValue);
  }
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
