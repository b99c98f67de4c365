/*
 * Turns a content file's font entries into chains of opened faces and picks a face for a
 * character. LoadText checks the JSON and replaces the entries; a chain is resolved the first time
 * its entry and style are used, through fontconfig or, in the browser, the packed font catalogue.
 * FaceFor tries that chain, then asks the system for a face that covers the character. Faces are
 * shared by id, an index into a list that grows until the library closes, so ids outlive a reload.
 */
#include "engine/text/FontLibrary.h"

#ifdef __EMSCRIPTEN__
#include "engine/text/web/WebFontCatalogue.h"
#else
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "engine/core/ContentText.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8Sequence.h"
#include "engine/text/FontFace.h"

namespace velmora {

namespace {

using json = nlohmann::json;

// True for characters that belong to the one before them. The two joiners, U+200C and U+200D, are
// named because Unicode classes them as format characters, which the category test would miss.
bool IsMarkOrJoiner(uint32_t c) {
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
  }
}

}  // namespace

// Holds the loaded list and the faces opened for it. Chains, faceByKey and systemFallback refer to
// faces by index, so a face must not be removed or reordered while the library lives.
struct FontLibrary::Impl {
  struct Entry {
    FontListEntry def;
    std::vector<int> chains[4];  // by style: regular, bold, italic, bold italic
    // Kept apart from the chain, since an empty chain may also be a finished search that found
    // nothing.
    bool resolved[4] = {false, false, false, false};
  };
  FT_Library ft = nullptr;
  bool fcReady = false;
  std::vector<Entry> entries;
  // std::less<> lets Find look up a string_view without building a string.
  std::map<std::string, int, std::less<>> byName;
  std::vector<std::string> fallback;
  int defaultEntry = 0;
  std::vector<std::string> listA, listB;
  std::vector<std::unique_ptr<FontFace>> faces;
  // A file that failed to open is kept as -1, so it is tried and warned about once.
  std::map<std::string, int> faceByKey;  // file, index and faked style
  // Filled as chains are resolved. Being a set, it lists a family once however many entries name
  // it.
  std::set<std::string> missing;
  // Code point and style to the installed face that covers it (-1: none).
  std::unordered_map<uint64_t, int> systemFallback;

  // fontconfig is one per process; the last library to close finishes it,
  // which frees what its configuration holds (a leak checker would report
  // it otherwise).
  static int& LiveLibraries() {
    static int n = 0;
    return n;
  }
#ifdef __EMSCRIPTEN__
  // Where the page's fonts are packed.
  static constexpr const char* kWebFontDirectory = "/fonts";
  std::unique_ptr<WebFontCatalogue> web;
  Impl() {
    FT_Init_FreeType(&ft);
    web = std::make_unique<WebFontCatalogue>(ft, kWebFontDirectory);
    // In this build the flag means that the catalogue holds at least one font.
    fcReady = !web->empty();
  }
  ~Impl() {
    // The faces were opened from ft and FT_Done_FreeType frees the faces it still owns, so ours
    // must go first.
    faces.clear();
    web.reset();
    if (ft) FT_Done_FreeType(ft);
  }
  // Family lookups pass 0 as the character, and character lookups pass a null family. Returns a
  // face id, or -1 when nothing matches or the file does not open.
  int MatchWeb(const char* family, int weight, bool italic, uint32_t c) {
    WebFontMatch m;
    if (!web->Match(family, weight, italic, c, m)) return -1;
    return OpenFace(m.file, m.index, m.fakeBold, m.fakeItalic);
  }
#else
  Impl() {
    FT_Init_FreeType(&ft);
    fcReady = FcInit() == FcTrue;
    ++LiveLibraries();
  }
  ~Impl() {
    faces.clear();
    if (ft) FT_Done_FreeType(ft);
    // The decrement comes first in the condition so that the count falls even when fontconfig did
    // not start.
    if (--LiveLibraries() == 0 && fcReady) FcFini();
  }
#endif

  // Gives 0 to 3 in the order of Entry::chains. FaceFor relies on the result fitting in two bits.
  static int StyleIndex(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }
  // Bold is 300 above the entry's own weight, capped at 900: 400 becomes 700, and 700 becomes 900
  // rather than 1000.
  static int WeightFor(const FontListEntry& e, bool bold) { return bold ? std::min(900, e.weight + 300) : e.weight; }

  // The faked style is part of the key, because a face fakes on its own outlines: "x.ttf|0|" and
  // "x.ttf|0|b" are two faces from one file. Asking again for the same key returns the same id.
  int OpenFace(const std::string& file, int index, bool fakeBold, bool fakeItalic) {
    std::string key = file + "|" + std::to_string(index) + (fakeBold ? "|b" : "|") + (fakeItalic ? "i" : "");
    auto it = faceByKey.find(key);
    if (it != faceByKey.end()) return it->second;
    std::string error;
    std::unique_ptr<FontFace> f = FontFace::Open(ft, file, index, fakeBold, fakeItalic, error);
    int id = -1;
    if (f) {
      id = int(faces.size());
      faces.push_back(std::move(f));
    } else {
      LogWarning("fonts: " + error);
    }
    faceByKey[key] = id;
    return id;
  }

#ifndef __EMSCRIPTEN__
  // Opens the face fontconfig picks for the pattern; with `family` set, only
  // when the pick really is of that family (fontconfig always picks
  // something, usually a default face, for a family that is not installed).
  int Match(FcPattern* p, const char* family, int weight, bool italic) {
    // The pattern is changed here but stays the caller's to destroy. The weight goes through
    // FcWeightFromOpenType because fontconfig has its own scale, where regular is 80 and not 400.
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made: the first applies the
    // configuration's rules, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    if (!m) return -1;
    int id = -1;
    bool familyOk = family == nullptr;
    FcChar8* s = nullptr;
    // A font may carry several family names, for instance in different languages, so each is
    // compared until one fits. A null family accepts the pick as it is.
    for (int i = 0; !familyOk && FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i)
      familyOk = FcStrCmpIgnoreCase(s, reinterpret_cast<const FcChar8*>(family)) == 0;
    FcChar8* file = nullptr;
    int index = 0, matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (familyOk && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &matchedWeight);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      // fontconfig's own synthesis rules mark a face they would embolden or
      // slant (FC_EMBOLDEN, a shearing FC_MATRIX); the face itself is
      // upright and regular then, and the faking is ours to do.
      FcBool embolden = FcFalse;
      FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
      FcMatrix* matrix = nullptr;
      bool sheared = FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0;
      // Asked for 700, a face of weight 400 is below 550 and is emboldened, while one of 600 is
      // used as it is. Requests below 600 are faked only when fontconfig itself asks for it.
      bool fakeBold = embolden == FcTrue || (weight >= 600 && FcWeightToOpenType(matchedWeight) < weight - 150);
      // A face that is already italic or oblique is not slanted again unless a shearing matrix
      // came with it.
      bool fakeItalic = italic && (slant == FC_SLANT_ROMAN || sheared);
      id = OpenFace(reinterpret_cast<const char*>(file), index, fakeBold, fakeItalic);
    }
    // The file and family strings belong to this pattern, so it is destroyed only after OpenFace
    // has used them.
    FcPatternDestroy(m);
    return id;
  }

#endif

  // Gives -1 both for a family that is not installed and for a file that does not open; Chain
  // counts either as missing.
  int ResolveFamily(const std::string& family, int weight, bool italic) {
    if (!fcReady) return -1;
#ifdef __EMSCRIPTEN__
    return MatchWeb(family.c_str(), weight, italic, 0);
#else
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    int id = Match(p, family.c_str(), weight, italic);
    FcPatternDestroy(p);
    return id;
#endif
  }

  int ResolveCharacter(uint32_t c, int weight, bool italic) {
    if (!fcReady) return -1;
#ifdef __EMSCRIPTEN__
    return MatchWeb(nullptr, weight, italic, c);
#else
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, c);
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    // The pattern holds its own reference to the set, so ours can be dropped at once.
    FcCharSetDestroy(cs);
    int id = Match(p, nullptr, weight, italic);
    FcPatternDestroy(p);
    // fontconfig returns its closest pick even when no font has the character, so the face itself
    // is asked.
    return id >= 0 && faces[size_t(id)]->HasCharacter(c) ? id : -1;
#endif
  }

  // Resolves one style of an entry on first use and returns the kept list afterwards. The
  // reference points into entries, so it holds until the next successful load.
  const std::vector<int>& Chain(int e, bool bold, bool italic) {
    Entry& en = entries[size_t(e)];
    int s = StyleIndex(bold, italic);
    if (en.resolved[s]) return en.chains[s];
    en.resolved[s] = true;
    std::vector<int>& chain = en.chains[s];
    int weight = WeightFor(en.def, bold);
    auto add = [&](const std::string& family) {
      int id = ResolveFamily(family, weight, italic);
      if (id < 0) {
        missing.insert(family);
        return;
      }
      // Two names can lead to one face, for example a family listed both in the entry and in the
      // fallback. The first place in the order is kept.
      if (std::find(chain.begin(), chain.end(), id) == chain.end()) chain.push_back(id);
    };
    // The entry's own families come before the shared fallback, so FaceFor prefers them.
    for (const std::string& f : en.def.families) add(f);
    for (const std::string& f : fallback) add(f);
    if (chain.empty() && fcReady) {
      // None of the named families is installed: whatever sans-serif face
      // the system has, rather than no text at all.
#ifdef __EMSCRIPTEN__
      int id = MatchWeb(nullptr, weight, italic, 'a');
#else
      FcPattern* p = FcPatternCreate();
      FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      int id = Match(p, nullptr, weight, italic);
      FcPatternDestroy(p);
#endif
      if (id >= 0) chain.push_back(id);
    }
    return chain;
  }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
  // Until a file is loaded one entry stands for every name.
  Impl::Entry e;
  e.def.name = "Default";
  e.def.families = {"Noto Sans"};
  impl_->entries.push_back(std::move(e));
  impl_->byName["Default"] = 0;
}

FontLibrary::~FontLibrary() = default;

bool FontLibrary::LoadFile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadContentFile(path, text, error)) return false;
  return LoadText(text, path, error);
}

// Everything is read into local variables and moved into the library at the end, so a file with an
// error leaves the loaded list as it was. An unknown key is an error, which catches misspelt
// names.
bool FontLibrary::LoadText(std::string_view text, const std::string& where, std::string& error) {
  json doc;
  if (!ParseContentJson(where, std::string(text), doc, error)) return false;
  // Paths are built from the file's keys and names come from it: both are
  // escaped, as every content error gives them.
  auto fail = [&](const std::string& path, const std::string& message) {
    error = "content error: " + ContentLabel(where) + ": " + EscapeForMessage(path) + ": " + message;
    return false;
  };
  if (!doc.is_object()) return fail("/", "expected an object");
  static const std::set<std::string> topKeys = {"fonts", "fallback", "default", "listFontLangA", "listFontLangB"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!topKeys.count(it.key())) return fail("/" + it.key(), "unknown key");

  // Accepts an empty list, which suits the fallback; families are checked for that separately
  // below. It appends to out, so out should start empty.
  auto strings = [&](const json& v, const std::string& path, std::vector<std::string>& out) {
    if (!v.is_array()) return fail(path, "expected a list of names");
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_string() || v[i].get<std::string>().empty())
        return fail(path + "/" + std::to_string(i), "expected a name");
      out.push_back(v[i].get<std::string>());
    }
    return true;
  };

  std::vector<Impl::Entry> entries;
  std::map<std::string, int, std::less<>> byName;
  if (!doc.contains("fonts") || !doc["fonts"].is_array() || doc["fonts"].empty())
    return fail("/fonts", "expected a list of font entries");
  static const std::set<std::string> entryKeys = {"name", "families", "weight", "language", "lineHeight", "ascent"};
  const json& fonts = doc["fonts"];
  for (size_t i = 0; i < fonts.size(); ++i) {
    const json& f = fonts[i];
    std::string path = "/fonts/" + std::to_string(i);
    if (!f.is_object()) return fail(path, "expected an object");
    for (auto it = f.begin(); it != f.end(); ++it)
      if (!entryKeys.count(it.key())) return fail(path + "/" + it.key(), "unknown key");
    Impl::Entry e;
    if (!f.contains("name") || !f["name"].is_string() || f["name"].get<std::string>().empty())
      return fail(path + "/name", "expected a name");
    e.def.name = f["name"].get<std::string>();
    if (byName.count(e.def.name)) return fail(path + "/name", ContentQuoted(e.def.name) + " is named twice");
    if (!f.contains("families")) return fail(path + "/families", "missing");
    if (!strings(f["families"], path + "/families", e.def.families)) return false;
    if (e.def.families.empty()) return fail(path + "/families", "names no family");
    if (f.contains("weight")) {
      const json& w = f["weight"];
      if (!w.is_number_integer() || w.get<int>() < 100 || w.get<int>() > 900)
        return fail(path + "/weight", "expected a whole number from 100 to 900");
      e.def.weight = w.get<int>();
    }
    if (f.contains("language")) {
      if (!f["language"].is_string()) return fail(path + "/language", "expected a language tag");
      e.def.language = f["language"].get<std::string>();
    }
    for (const char* key : {"lineHeight", "ascent"}) {
      if (!f.contains(key)) continue;
      const json& v = f[key];
      // Zero is refused because Metrics takes 0 to mean that the entry gives no value of its own.
      if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 4)
        return fail(path + "/" + key, "expected a size in em above 0 and at most 4");
      (std::string(key) == "lineHeight" ? e.def.lineHeight : e.def.ascent) = v.get<float>();
    }
    // The size before the push is the index the entry is about to get.
    byName[e.def.name] = int(entries.size());
    entries.push_back(std::move(e));
  }

  std::vector<std::string> fallback;
  if (doc.contains("fallback") && !strings(doc["fallback"], "/fallback", fallback)) return false;
  // Without a "default" key the first entry serves, and the check on "fonts" ensures there is one.
  int defaultEntry = 0;
  if (doc.contains("default")) {
    if (!doc["default"].is_string()) return fail("/default", "expected an entry name");
    auto it = byName.find(doc["default"].get<std::string>());
    if (it == byName.end()) return fail("/default", "no entry " + ContentQuoted(doc["default"].get<std::string>()));
    defaultEntry = it->second;
  }
  std::vector<std::string> lists[2];
  const char* listKeys[2] = {"listFontLangA", "listFontLangB"};
  for (int k = 0; k < 2; ++k) {
    if (!doc.contains(listKeys[k])) continue;
    std::string path = std::string("/") + listKeys[k];
    if (!strings(doc[listKeys[k]], path, lists[k])) return false;
    // A misspelt name is reported here; Find would quietly turn it into the default entry.
    for (size_t i = 0; i < lists[k].size(); ++i)
      if (!byName.count(lists[k][i])) return fail(path + "/" + std::to_string(i), "no entry " + ContentQuoted(lists[k][i]));
  }

  // Nothing below can fail the load. The new entries have no chain resolved, so families are
  // looked up again on first use, while faces already open are found through faceByKey.
  impl_->entries = std::move(entries);
  impl_->byName = std::move(byName);
  impl_->fallback = std::move(fallback);
  impl_->defaultEntry = defaultEntry;
  impl_->listA = std::move(lists[0]);
  impl_->listB = std::move(lists[1]);
  impl_->missing.clear();
  return true;
}

int FontLibrary::entryCount() const { return int(impl_->entries.size()); }
const FontListEntry& FontLibrary::entry(int index) const { return impl_->entries[size_t(index)].def; }

// An unknown name gives the default entry and not -1, so the result can be used as an index
// directly.
int FontLibrary::Find(std::string_view name) const {
  auto it = impl_->byName.find(name);
  return it == impl_->byName.end() ? impl_->defaultEntry : it->second;
}

int FontLibrary::defaultEntry() const { return impl_->defaultEntry; }
const std::vector<std::string>& FontLibrary::listFontLangA() const { return impl_->listA; }
const std::vector<std::string>& FontLibrary::listFontLangB() const { return impl_->listB; }

// Not const, as it may open the default entry's fonts on the first call.
bool FontLibrary::HasFaces() { return !impl_->Chain(impl_->defaultEntry, false, false).empty(); }

// Lists what the chains resolved so far could not find; a family in a chain nobody has used yet is
// not reported.
std::vector<std::string> FontLibrary::missingFamilies() const {
  return std::vector<std::string>(impl_->missing.begin(), impl_->missing.end());
}

const std::vector<int>& FontLibrary::Chain(int entry, bool bold, bool italic) {
  return impl_->Chain(entry, bold, italic);
}

// Tries the previous face for marks, then the chain in order, then the system, and last the
// chain's first face. The result is -1 only when the chain is empty. Pass -1 as previousFace at
// the start of a text.
int FontLibrary::FaceFor(int entry, bool bold, bool italic, uint32_t c, int previousFace) {
  Impl& m = *impl_;
  const std::vector<int>& chain = m.Chain(entry, bold, italic);
  if (chain.empty()) return -1;
  // Shaping works within one face, so a mark stays with its base character where that face has it,
  // even if an earlier face in the chain has it too.
  if (previousFace >= 0 && IsMarkOrJoiner(c) && m.faces[size_t(previousFace)]->HasCharacter(c)) return previousFace;
  for (int id : chain)
    if (m.faces[size_t(id)]->HasCharacter(c)) return id;
  // Control characters have no glyph worth searching the system for, so they go to the first face.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return chain[0];
  // The code point takes the low 32 bits, the style the next two and the entry the rest. Entry 2
  // in bold italic with U+4E00 gives 0xB00004E00. The entry counts because its weight steers the
  // search.
  uint64_t key = uint64_t(c) | (uint64_t(Impl::StyleIndex(bold, italic)) << 32) | (uint64_t(entry) << 34);
  auto it = m.systemFallback.find(key);
  if (it == m.systemFallback.end())
    it = m.systemFallback
             .emplace(key, m.ResolveCharacter(c, Impl::WeightFor(m.entries[size_t(entry)].def, bold), italic))
             .first;
  // A failed search is remembered as -1, so it is not repeated for that key. The search may add to
  // faces, but chain lies in the entry and stays valid.
  return it->second >= 0 ? it->second : chain[0];
}

// Measures by the first face of the regular chain, so bold and italic text of an entry keeps the
// same line spacing. With no face, the defaults of FontListMetrics stand unless the entry
// overrides them.
FontListMetrics FontLibrary::Metrics(int entry) {
  const FontListEntry& e = impl_->entries[size_t(entry)].def;
  const std::vector<int>& chain = impl_->Chain(entry, false, false);
  FontListMetrics r;
  if (!chain.empty()) {
    const FaceMetrics& fm = impl_->faces[size_t(chain[0])]->metrics();
    // Half of the gap goes above the text and half below. Ascender 0.95, descender -0.25 and gap
    // 0.1 give an ascent of 1.0 and a line height of 1.3.
    r.ascent = fm.ascender + fm.lineGap * 0.5f;
    r.lineHeight = fm.ascender - fm.descender + fm.lineGap;
  }
  // The entry's values win one by one, so a file may set the line height and leave the ascent to
  // the face.
  if (e.lineHeight > 0) r.lineHeight = e.lineHeight;
  if (e.ascent > 0) r.ascent = e.ascent;
  return r;
}

int FontLibrary::faceCount() const { return int(impl_->faces.size()); }
// Each face sits behind its own pointer, so this reference stays good when more faces are opened.
// The id must be a valid one, not the -1 that FaceFor can return.
FontFace& FontLibrary::face(int id) { return *impl_->faces[size_t(id)]; }

bool FontLibrary::Rasterize(int faceId, uint32_t glyph, float pixelSize, float penOffset, GlyphBitmap& out) {
  // Unlike face(), this accepts the -1 of a failed lookup and simply draws nothing.
  if (faceId < 0 || faceId >= faceCount()) return false;
  return impl_->faces[size_t(faceId)]->Rasterize(glyph, pixelSize, penOffset, out);
}

}  // namespace velmora
