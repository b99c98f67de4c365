/*
 * Turns JSON descriptions of sounds and music loops into audio clips and synthesises their
 * samples. Reader checks the texts and fills plain descriptions; once all the files of a load have
 * passed, Synthesise registers a clip of known length and queues a render job for each. A job may
 * be rendered by a worker or by the thread that needs it, and its samples move into the clip in a
 * separate install step. Installing the last job joins the workers and clears the queue.
 * Installing and loading change the job list without a lock, so they have to stay on one thread.
 */
#include "engine/audio/AudioContent.h"

#include "engine/core/ContentText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicDescription.h"
#include "engine/audio/MusicSynth.h"
#include "engine/audio/NoteName.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Assets.h"
#include "engine/core/Workers.h"

namespace velmora {

using json = nlohmann::json;

namespace {

// Limits on the finished length. They are checked again after a description has been read, because
// layers or a long sequence can add up to too much although each value is in range.
constexpr float kMaxSoundSeconds = 10;
constexpr float kMaxMusicSeconds = 120;

// Gives a name the same seed on each load. The bytes are taken as unsigned char because a signed
// char above 127 would be sign-extended and change the hash between platforms; the multiplication
// is meant to wrap at 32 bits.
uint32_t NameSeed(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// The first error of a load, with its file and JSON path.
struct Reader {
  std::string file;
  // Refers to the caller's string, so one message is shared by the readers of all the files in a
  // load.
  std::string& error;

  // Returns false in all cases, so a check can report and give up in a single return. A message
  // already present is kept, since the first error is the one to fix and later ones may just
  // follow from it. An empty path, the root, is shown as "/".
  bool Fail(const std::string& path, const std::string& message) {
    if (error.empty()) error = "content error: " + file + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
  }

  // Serves as the type check too: after it passes, callers may look up members by name. An unknown
  // key is an error, so a misspelled setting is reported instead of quietly leaving its default in
  // place.
  bool Keys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) return Fail(path + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    }
    return true;
  }

  bool Number(const json& j, const std::string& path, float& out, float lo, float hi) {
    if (!j.is_number()) return Fail(path, "expected a number");
    double v = j.get<double>();
    // The bounds are floats; a tolerance keeps "0.0005" inside a bound of 0.0005f.
    double slack = 1e-6 * std::max(1.0, std::fabs(v));
    if (!(v + slack >= lo && v - slack <= hi)) {
      std::ostringstream s;
      s << "expected a number from " << lo << " to " << hi;
      return Fail(path, s.str());
    }
    // The value is stored as written and is not clamped, so it can lie outside a bound by the
    // slack. With an upper bound of 20000, 20000.01 has a slack of about 0.02 and is accepted.
    out = float(v);
    return true;
  }
  // A missing key counts as success and leaves `out` untouched, which is how the defaults of the
  // description structs survive. Set `out` before the call if another default is wanted, as Filter
  // and Band do for "to".
  bool Optional(const json& parent, const char* key, const std::string& path, float& out, float lo, float hi) {
    return !parent.contains(key) || Number(parent[key], path + "/" + key, out, lo, hi);
  }
  bool Int(const json& j, const std::string& path, int& out, int lo, int hi) {
    // A number written with a fraction part, such as 4.0, is not an integer to the JSON library
    // and is refused.
    if (!j.is_number_integer()) return Fail(path, "expected a whole number");
    long long v = j.get<long long>();
    // Compared while still 64 bits wide, so 4294967297 is refused here instead of being narrowed
    // to 1.
    if (v < lo || v > hi)
      return Fail(path, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = int(v);
    return true;
  }
  bool OptionalInt(const json& parent, const char* key, const std::string& path, int& out, int lo, int hi) {
    return !parent.contains(key) || Int(parent[key], path + "/" + key, out, lo, hi);
  }
  bool Name(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string() || j.get<std::string>().empty()) return Fail(path, "expected a name");
    out = j.get<std::string>();
    return true;
  }

  // Hertz, or a note name such as "A4".
  bool Frequency(const json& j, const std::string& path, float& out) {
    // A note name gives its frequency directly; the range of 10 to 20000 applies just to plain
    // numbers.
    if (j.is_string()) {
      if (!ParseNoteName(j.get<std::string>(), out))
        return Fail(path, "\"" + j.get<std::string>() + "\" is not a note name like \"C5\" or \"F#3\"");
      return true;
    }
    return Number(j, path, out, 10, 20000);
  }

  bool Filter(const json& j, const std::string& path, FilterSweep& out) {
    out.active = true;
    // A bare number is short for a cutoff that does not move: 800 sets both `from` and `to` to
    // 800.
    if (j.is_number()) {
      if (!Number(j, path, out.from, 10, 20000)) return false;
      out.to = out.from;
      return true;
    }
    if (!Keys(j, path, {"from", "to", "time", "poles"})) return false;
    if (!j.contains("from")) return Fail(path, "a filter needs \"from\" (its cutoff in Hz)");
    if (!Number(j["from"], path + "/from", out.from, 10, 20000)) return false;
    // Copied before "to" is read, so that a filter without "to" ends where it starts.
    out.to = out.from;
    return Optional(j, "to", path, out.to, 10, 20000) && Optional(j, "time", path, out.time, 0, 30) &&
           OptionalInt(j, "poles", path, out.poles, 1, 4);
  }

  bool Band(const json& j, const std::string& path, BandPass& out) {
    out.active = true;
    // There is no short form as in Filter: a bare number is not an object and fails here.
    if (!Keys(j, path, {"from", "to", "time", "q"})) return false;
    if (!j.contains("from")) return Fail(path, "a band pass needs \"from\" (its centre in Hz)");
    if (!Number(j["from"], path + "/from", out.from, 10, 20000)) return false;
    out.to = out.from;
    return Optional(j, "to", path, out.to, 10, 20000) && Optional(j, "time", path, out.time, 0, 30) &&
           Optional(j, "q", path, out.q, 0.1f, 50);
  }

  // The caller passes the depth limit because the two uses differ: 24 for vibrato, 1 for tremolo.
  // An empty object is accepted and keeps the defaults.
  bool Modulate(const json& j, const std::string& path, Modulation& out, float maxDepth) {
    if (!Keys(j, path, {"rate", "depth", "delay"})) return false;
    return Optional(j, "rate", path, out.rate, 0, 200) && Optional(j, "depth", path, out.depth, 0, maxDepth) &&
           Optional(j, "delay", path, out.delay, 0, 30);
  }

  // A sound's glide goes to frequencies; an instrument's to ratios of the note.
  bool Sweep(const json& j, const std::string& path, std::vector<SweepSegment>& out, bool instrument) {
    // Reads one segment into a local and appends it after all its keys have passed. Without
    // "curve" the segment keeps the default of SweepSegment.
    auto one = [&](const json& s, const std::string& p) {
      if (!Keys(s, p, {"to", "time", "curve"})) return false;
      if (!s.contains("to") || !s.contains("time")) return Fail(p, "a glide needs \"to\" and \"time\"");
      SweepSegment seg;
      if (instrument ? !Number(s["to"], p + "/to", seg.to, 0.01f, 16) : !Frequency(s["to"], p + "/to", seg.to))
        return false;
      if (!Number(s["time"], p + "/time", seg.time, 0, 30)) return false;
      if (s.contains("curve")) {
        const json& c = s["curve"];
        if (c == "exp")
          seg.exponential = true;
        else if (c == "linear")
          seg.exponential = false;
        else
          return Fail(p + "/curve", "expected \"exp\" or \"linear\"");
      }
      out.push_back(seg);
      return true;
    };
    // A single object is short for a list of one. An empty list is accepted and adds no segment.
    if (j.is_array()) {
      for (size_t i = 0; i < j.size(); ++i)
        if (!one(j[i], path + "/" + std::to_string(i))) return false;
      return true;
    }
    return one(j, path);
  }

  bool LayerOf(const json& j, const std::string& path, Layer& L, bool instrument) {
    // The list covers layers of sounds and of instruments together. Keys that fit just one of them
    // are let through here and refused below, where the message can say what to use instead.
    if (!Keys(j, path,
              {"wave", "freq", "ratio", "detune", "duty", "sweep", "start", "length", "envelope", "gain", "drive",
               "vibrato", "tremolo", "fm", "lowpass", "highpass", "bandpass", "scatter", "seed"}))
      return false;
    if (!j.contains("wave")) return Fail(path, "a layer needs \"wave\"");
    static const std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::sine}, {"square", Wave::square}, {"saw", Wave::saw},
        {"triangle", Wave::triangle}, {"noise", Wave::noise}};
    bool known = false;
    // The JSON value is compared with each name directly, so a "wave" that is not a string matches
    // none and gets the same message as an unknown name.
    for (auto& [n, w] : kWaves)
      if (j["wave"] == n) {
        L.wave = w;
        known = true;
      }
    if (!known) return Fail(path + "/wave", "expected \"sine\", \"square\", \"saw\", \"triangle\" or \"noise\"");
    if (instrument) {
      if (j.contains("freq")) return Fail(path + "/freq", "an instrument plays the notes' pitch; use \"ratio\"");
      if (j.contains("length")) return Fail(path + "/length", "an instrument holds each note for its steps");
    } else {
      if (j.contains("freq")) {
        // Noise is the one wave that may leave out "freq"; when it is given, it is still checked
        // and stored.
        if (!Frequency(j["freq"], path + "/freq", L.freq)) return false;
      } else if (L.wave != Wave::noise) {
        return Fail(path, "a layer of this wave needs \"freq\"");
      }
      if (j.contains("ratio")) return Fail(path + "/ratio", "only an instrument's layer has a ratio");
    }
    if (!Optional(j, "ratio", path, L.ratio, 0.01f, 16) || !Optional(j, "detune", path, L.detune, -1200, 1200) ||
        !Optional(j, "duty", path, L.duty, 0.05f, 0.95f) || !Optional(j, "start", path, L.start, 0, 30) ||
        !Optional(j, "length", path, L.length, 0, 30) || !Optional(j, "gain", path, L.gain, 0, 4) ||
        !Optional(j, "drive", path, L.drive, 0, 20))
      return false;
    if (j.contains("sweep") && !Sweep(j["sweep"], path + "/sweep", L.sweep, instrument)) return false;
    if (j.contains("envelope")) {
      const json& e = j["envelope"];
      std::string p = path + "/envelope";
      if (!Keys(e, p, {"attack", "decay", "sustain", "release"})) return false;
      // A floor on attack and release: an instant edge is a click.
      if (!Optional(e, "attack", p, L.envelope.attack, 0.0005f, 30) ||
          !Optional(e, "decay", p, L.envelope.decay, 0.001f, 30) ||
          !Optional(e, "sustain", p, L.envelope.sustain, 0, 1) ||
          !Optional(e, "release", p, L.envelope.release, 0.001f, 30))
        return false;
    }
    if (j.contains("vibrato") && !Modulate(j["vibrato"], path + "/vibrato", L.vibrato, 24)) return false;
    if (j.contains("tremolo") && !Modulate(j["tremolo"], path + "/tremolo", L.tremolo, 1)) return false;
    if (j.contains("fm")) {
      const json& f = j["fm"];
      std::string p = path + "/fm";
      if (!Keys(f, p, {"ratio", "index", "decay"}) || !Optional(f, "ratio", p, L.fm.ratio, 0.01f, 32) ||
          !Optional(f, "index", p, L.fm.index, 0, 50) || !Optional(f, "decay", p, L.fm.decay, 0, 30))
        return false;
    }
    if (j.contains("lowpass") && !Filter(j["lowpass"], path + "/lowpass", L.lowpass)) return false;
    if (j.contains("highpass") && !Filter(j["highpass"], path + "/highpass", L.highpass)) return false;
    if (j.contains("bandpass") && !Band(j["bandpass"], path + "/bandpass", L.bandpass)) return false;
    if (j.contains("scatter")) {
      const json& s = j["scatter"];
      std::string p = path + "/scatter";
      if (!Keys(s, p, {"count", "spread", "pitch", "gain"}) || !OptionalInt(s, "count", p, L.scatter.count, 1, 64) ||
          !Optional(s, "spread", p, L.scatter.spread, 0, 10) || !Optional(s, "pitch", p, L.scatter.pitchSpread, 0, 24) ||
          !Optional(s, "gain", p, L.scatter.gainSpread, 0, 1))
        return false;
      // "count" is required although it was read as optional above, so its absence is reported
      // after the keys that are present have passed their checks.
      if (!s.contains("count")) return Fail(p, "scatter needs \"count\"");
    }
    if (j.contains("seed")) {
      int seed = 0;
      if (!Int(j["seed"], path + "/seed", seed, 0, 1 << 30)) return false;
      // Replaces the seed that Layers derived from the name, so layers given the same number here
      // share a seed whatever they belong to.
      L.seed = uint32_t(seed);
    }
    return true;
  }

  // The finishing keys of a sound or a music loop, which sit beside its own.
  bool FinishOf(const json& j, const std::string& path, Finish& f) {
    // The keys are not checked for unknown names here: Sound and Music have already done so with
    // lists that include these finishing keys, and a new one must be added to those lists too.
    if (j.contains("lowpass") && !Filter(j["lowpass"], path + "/lowpass", f.lowpass)) return false;
    if (j.contains("highpass") && !Filter(j["highpass"], path + "/highpass", f.highpass)) return false;
    if (!Optional(j, "drive", path, f.drive, 0, 20)) return false;
    if (j.contains("echo")) {
      const json& e = j["echo"];
      std::string p = path + "/echo";
      if (!Keys(e, p, {"delay", "feedback", "mix"})) return false;
      if (!e.contains("delay")) return Fail(p, "an echo needs \"delay\"");
      // Feedback is held below 1 so that each repeat is quieter than the one before and the echo
      // dies away.
      if (!Number(e["delay"], p + "/delay", f.echo.delay, 0.001f, 2) ||
          !Optional(e, "feedback", p, f.echo.feedback, 0, 0.95f) || !Optional(e, "mix", p, f.echo.mix, 0, 1))
        return false;
    }
    if (j.contains("peak")) {
      // The presence of "peak" is what switches normalising on; there is no separate key for it.
      f.normalize = true;
      if (!Number(j["peak"], path + "/peak", f.peakDb, -60, -0.1f)) return false;
    }
    return true;
  }

  bool Layers(const json& j, const std::string& path, std::vector<Layer>& out, bool instrument, uint32_t seedBase) {
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
      return Fail(path, "expected \"layers\": a list of at least one layer");
    const json& ls = j["layers"];
    if (ls.size() > 32) return Fail(path + "/layers", "at most 32 layers");
    for (size_t i = 0; i < ls.size(); ++i) {
      Layer L;
      // Spreads the seeds so that the layers of one sound differ: a base of 1000 gives 1000, 1101
      // and 1202. It is set before LayerOf runs so that an explicit "seed" can override it. Since
      // it depends on the index, inserting a layer changes the derived seeds of those after it.
      L.seed = seedBase + uint32_t(i) * 101u;
      if (!LayerOf(ls[i], path + "/layers/" + std::to_string(i), L, instrument)) return false;
      out.push_back(std::move(L));
    }
    return true;
  }

  // Reads either a sound from the list, which carries its own "name", or a drum (`named` false),
  // whose name is its key in the enclosing object. A drum is seeded from `seedName`, made of the
  // loop's and the drum's names, so drums of the same name in two loops get different seeds.
  bool Sound(const json& j, const std::string& path, SoundDescription& s, bool named, const std::string& seedName) {
    if (named) {
      if (!Keys(j, path, {"name", "length", "layers", "lowpass", "highpass", "drive", "echo", "peak"})) return false;
      if (!j.contains("name")) return Fail(path, "a sound needs \"name\"");
      if (!Name(j["name"], path + "/name", s.name)) return false;
    } else if (!Keys(j, path, {"length", "layers", "lowpass", "highpass", "drive", "echo", "peak"})) {
      return false;
    }
    if (!Optional(j, "length", path, s.length, 0.001f, kMaxSoundSeconds)) return false;
    if (!Layers(j, path, s.layers, false, NameSeed(named ? s.name : seedName))) return false;
    if (!FinishOf(j, path, s.finish)) return false;
    // Without a positive length of its own, a sound lasts as long as the synthesiser works out
    // from its layers, and that figure is held to the same limit.
    float length = s.length > 0 ? s.length : SoundSynth::SoundLength(s);
    if (length > kMaxSoundSeconds) {
      std::ostringstream m;
      m << "lasts " << length << " s; a sound may last at most " << kMaxSoundSeconds << " s";
      return Fail(path, m.str());
    }
    return true;
  }

  // One line of a pattern: a step per token. Notes: a note name, a chord
  // of names joined by "+", "-" to hold the step before, "." for a rest.
  // Drums: "X" accented, "x" plain, "o" soft, "." rest. "|" marks bars and
  // is not a step.
  bool Line(const json& j, const std::string& path, bool drum, int expected, const std::string& barsText,
            Track& t) {
    if (!j.is_string()) return Fail(path, "expected a line of steps");
    std::istringstream in(j.get<std::string>());
    std::string token;
    int step = 0;
    // Holds indexes, not pointers, because adding a note may move the vector. In "C4+E4 - . G4"
    // the chord adds two notes of one step, the hold makes both two steps long, the rest empties
    // the list, and G4 starts at step 3, counted from 0.
    std::vector<size_t> sounding;  // notes the previous step struck or held
    while (in >> token) {
      if (token == "|") continue;
      std::string where = "step " + std::to_string(step + 1);
      if (token == ".") {
        sounding.clear();
      } else if (drum) {
        // The -1 marks a token that is no drum hit. This branch comes before the one for "-", so a
        // drum line cannot hold a step.
        float v = token == "X" ? 1.0f : token == "x" ? 0.7f : token == "o" ? 0.35f : -1.0f;
        if (v < 0) return Fail(path, where + ": \"" + token + "\" is not a drum hit (\"X\", \"x\", \"o\" or \".\")");
        t.notes.push_back({step, 1, 0, v});
      } else if (token == "-") {
        // After a rest, or at the start of a line, the list is empty: the hold lengthens nothing
        // but still counts as a step.
        for (size_t k : sounding) ++t.notes[k].steps;
      } else {
        sounding.clear();
        size_t from = 0;
        // Splits a chord at each "+". For "C4+E4+G4" the names start at 0, 3 and 6, and the last
        // one is reached when no further "+" is found. The notes all share the same step.
        while (true) {
          size_t plus = token.find('+', from);
          std::string name = token.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
          float hz = 0;
          if (!ParseNoteName(name, hz))
            return Fail(path, where + ": \"" + name + "\" is not a note (\"C5\", \"F#3\"), a chord (\"C4+E4+G4\"), " +
                                  "\"-\" or \".\"");
          sounding.push_back(t.notes.size());
          t.notes.push_back({step, 1, hz, 1.0f});
          if (plus == std::string::npos) break;
          from = plus + 1;
        }
      }
      ++step;
    }
    // Checked once the line has been read, so the message can give its real count. Lines of equal
    // length keep the tracks of a pattern together.
    if (step != expected)
      return Fail(path, "has " + std::to_string(step) + " steps; " + barsText + " need " + std::to_string(expected));
    return true;
  }

  bool Music(const json& j, const std::string& path, MusicDescription& m) {
    // The order of the sections below matters. The metre is read first because the patterns' step
    // counts come from it, the instruments and drums before the patterns that name them, and the
    // patterns before the sequence that lists them.
    if (!Keys(j, path,
              {"name", "tempo", "beatsPerBar", "stepsPerBeat", "swing", "instruments", "drums", "patterns", "sequence",
               "lowpass", "highpass", "drive", "echo", "peak"}))
      return false;
    if (!j.contains("name")) return Fail(path, "a music loop needs \"name\"");
    if (!Name(j["name"], path + "/name", m.name)) return false;
    if (!Optional(j, "tempo", path, m.tempo, 40, 240) || !OptionalInt(j, "beatsPerBar", path, m.beatsPerBar, 1, 12) ||
        !OptionalInt(j, "stepsPerBeat", path, m.stepsPerBeat, 1, 8) || !Optional(j, "swing", path, m.swing, 0, 0.5f))
      return false;
    std::map<std::string, std::pair<bool, int>> voices;  // name -> (drum, index)
    if (j.contains("instruments")) {
      const json& ins = j["instruments"];
      std::string p = path + "/instruments";
      if (!ins.is_object()) return Fail(p, "expected an object of instruments by name");
      // nlohmann::json keeps the members of an object sorted by key, so instruments, drums and
      // patterns are numbered by name and not by their place in the text.
      for (auto it = ins.begin(); it != ins.end(); ++it) {
        std::string ip = p + "/" + it.key();
        Instrument in;
        in.name = it.key();
        if (!Keys(it.value(), ip, {"gain", "layers"}) || !Optional(it.value(), "gain", ip, in.gain, 0, 4) ||
            !Layers(it.value(), ip, in.layers, true, NameSeed(m.name + "/" + in.name)))
          return false;
        // The size before the push is the index the instrument is about to get. The name has to be
        // used before `in` is moved from.
        voices[in.name] = {false, int(m.instruments.size())};
        m.instruments.push_back(std::move(in));
      }
    }
    if (j.contains("drums")) {
      const json& ds = j["drums"];
      std::string p = path + "/drums";
      if (!ds.is_object()) return Fail(p, "expected an object of drums by name");
      for (auto it = ds.begin(); it != ds.end(); ++it) {
        std::string dp = p + "/" + it.key();
        // Instruments and drums share one set of names because a pattern's track names its voice
        // without saying which kind it is.
        if (voices.count(it.key())) return Fail(dp, "\"" + it.key() + "\" is already an instrument");
        SoundDescription d;
        d.name = it.key();
        if (!Sound(it.value(), dp, d, false, m.name + "/" + d.name)) return false;
        voices[d.name] = {true, int(m.drums.size())};
        m.drums.push_back(std::move(d));
      }
    }
    if (!j.contains("patterns") || !j["patterns"].is_object() || j["patterns"].empty())
      return Fail(path, "expected \"patterns\": an object of patterns by name");
    std::map<std::string, int> patternIndex;
    const json& ps = j["patterns"];
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      std::string pp = path + "/patterns/" + it.key();
      const json& pj = it.value();
      Pattern pat;
      pat.name = it.key();
      if (!Keys(pj, pp, {"bars", "tracks"}) || !OptionalInt(pj, "bars", pp, pat.bars, 1, 32)) return false;
      // Two bars of 4 beats with 4 steps each need 2 * 4 * 4 = 32 steps in each line; the "|"
      // marks are not counted.
      int expected = pat.bars * m.beatsPerBar * m.stepsPerBeat;
      std::string barsText = std::to_string(pat.bars) + (pat.bars == 1 ? " bar" : " bars") + " of " +
                             std::to_string(m.beatsPerBar) + " beats of " + std::to_string(m.stepsPerBeat) + " steps";
      if (!pj.contains("tracks") || !pj["tracks"].is_object()) return Fail(pp, "expected \"tracks\": lines by instrument");
      const json& ts = pj["tracks"];
      for (auto t = ts.begin(); t != ts.end(); ++t) {
        std::string tp = pp + "/tracks/" + t.key();
        auto v = voices.find(t.key());
        if (v == voices.end()) return Fail(tp, "no instrument or drum \"" + t.key() + "\"");
        // Just one of the two indexes is set, chosen by the kind of voice; the other keeps the
        // default of Track.
        Track track;
        (v->second.first ? track.drum : track.instrument) = v->second.second;
        // A list lets one voice play several lines at once. Each line counts from step 0 and adds
        // to the same track, so the notes of a track are not in step order as a whole. A hold in
        // one line does not touch the notes of another.
        if (t.value().is_array()) {
          for (size_t i = 0; i < t.value().size(); ++i)
            if (!Line(t.value()[i], tp + "/" + std::to_string(i), v->second.first, expected, barsText, track))
              return false;
        } else if (!Line(t.value(), tp, v->second.first, expected, barsText, track)) {
          return false;
        }
        pat.tracks.push_back(std::move(track));
      }
      patternIndex[pat.name] = int(m.patterns.size());
      m.patterns.push_back(std::move(pat));
    }
    if (!j.contains("sequence") || !j["sequence"].is_array() || j["sequence"].empty())
      return Fail(path, "expected \"sequence\": the pattern names in playing order");
    // Names become indexes into m.patterns. A pattern may be listed more than once, and one that
    // is not listed is no error.
    for (size_t i = 0; i < j["sequence"].size(); ++i) {
      std::string sp = path + "/sequence/" + std::to_string(i);
      std::string name;
      if (!Name(j["sequence"][i], sp, name)) return false;
      auto p = patternIndex.find(name);
      if (p == patternIndex.end()) return Fail(sp, "no pattern \"" + name + "\"");
      m.sequence.push_back(p->second);
    }
    if (!FinishOf(j, path, m.finish)) return false;
    double seconds = MusicSynth::LoopSeconds(m);
    if (seconds > kMaxMusicSeconds) {
      std::ostringstream s;
      s << "lasts " << seconds << " s; a music loop may last at most " << kMaxMusicSeconds << " s";
      return Fail(path, s.str());
    }
    return true;
  }
};

// Gathers the descriptions of the whole load before any clip is made, so an error in the last file
// leaves no clips from the earlier ones.
struct Parsed {
  std::vector<SoundDescription> sounds;
  std::vector<MusicDescription> music;
};

bool ParseFile(const std::string& label, const std::string& text, Parsed& out,
               std::map<std::string, std::string>& names, std::string& error) {
  Reader r{label, error};
  json j;
  std::string fault;
  if (!ParseContentJson(label, text, j, fault)) {
    if (error.empty()) error = fault;
    return false;
  }
  if (!r.Keys(j, "", {"sounds", "music"})) return false;
  // `names` is shared by the files of a load and by sounds and music alike, so a name can be used
  // once among them. When it is taken, emplace leaves the first entry in place, and its label
  // tells the reader which file has it.
  auto claim = [&](const std::string& name, const std::string& path) {
    auto [it, fresh] = names.emplace(name, label);
    if (!fresh) return r.Fail(path, "\"" + name + "\" is already made by " + it->second);
    return true;
  };
  if (j.contains("sounds")) {
    if (!j["sounds"].is_array()) return r.Fail("/sounds", "expected a list of sounds");
    for (size_t i = 0; i < j["sounds"].size(); ++i) {
      std::string p = "/sounds/" + std::to_string(i);
      SoundDescription s;
      if (!r.Sound(j["sounds"][i], p, s, true, "") || !claim(s.name, p + "/name")) return false;
      out.sounds.push_back(std::move(s));
    }
  }
  if (j.contains("music")) {
    if (!j["music"].is_array()) return r.Fail("/music", "expected a list of music loops");
    for (size_t i = 0; i < j["music"].size(); ++i) {
      std::string p = "/music/" + std::to_string(i);
      MusicDescription m;
      if (!r.Music(j["music"][i], p, m) || !claim(m.name, p + "/name")) return false;
      out.music.push_back(std::move(m));
    }
  }
  return true;
}

// Synthesise fills in the counts when a load starts, and Synth::Finish adds the seconds once the
// last clip is installed.
AudioContent::Stats& LastStats() {
  static AudioContent::Stats s;
  return s;
}

// ---- synthesis: one job per clip, run now, on workers or on first use

struct Job {
  Ref<AudioClip> clip;
  std::function<std::vector<float>()> render;
  // Belongs to the thread that moved `state` to 1, and may be read by others after they have seen
  // 2.
  std::vector<float> result;
  std::atomic<int> state{0};  // 0 waiting, 1 being rendered, 2 done
  bool installed = false;
};

struct Synth {
  AudioContent::Synthesis mode = AudioContent::Synthesis::Now;
  std::vector<std::unique_ptr<Job>> jobs;  // fixed while workers run
  // Hands out the next index to try, which is not yet a claim: EnsureSamples may have taken that
  // job out of turn, so TryRun decides who renders it.
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable done;
  size_t installed = 0;
  std::chrono::steady_clock::time_point started;

  // Runs the job if nobody has it yet; false if someone else does.
  bool TryRun(Job& j) {
    int expected = 0;
    // Moves the state from 0 to 1 in one atomic step, so of several threads that try the same job
    // just one renders it.
    if (!j.state.compare_exchange_strong(expected, 1)) return false;
    j.result = j.render();
    {
      // The state changes under the mutex so that a waiter cannot find the job unfinished, miss
      // the notification and then sleep on. Rendering itself stays outside the lock, so jobs can
      // run side by side.
      std::lock_guard<std::mutex> lock(mutex);
      j.state = 2;
    }
    done.notify_all();
    return true;
  }
  void Work() {
    // `stop` is looked at before each piece, so a worker finishes the one it is on. Indexes past
    // the end simply end the loop.
    for (size_t i; !stop && (i = next.fetch_add(1)) < jobs.size();) TryRun(*jobs[i]);
  }
  void Install(Job& j) {
    if (j.installed) return;
    j.installed = true;
    ++installed;
    // If the clip has been destroyed its samples are dropped, but the job is still counted above;
    // otherwise the count would not reach the size of the list and Finish would not run.
    if (AudioClip* c = j.clip.Get()) {
      c->samples = std::move(j.result);
      c->SetPending(false);
    }
    j.result = {};
    // Finish destroys all the jobs, including `j`, so nothing may use it after this point, here or
    // in the caller.
    if (installed == jobs.size()) Finish();
  }
  void Finish() {
    stop = true;
    // The workers have to be joined before the list is cleared, because one may still be leaving
    // TryRun or reading the list's size. The counters and `stop` are reset afterwards for the next
    // load.
    for (std::thread& t : workers) t.join();
    workers.clear();
    if (!jobs.empty())
      LastStats().seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    jobs.clear();
    installed = 0;
    next = 0;
    stop = false;
  }
  ~Synth() {
    // Quitting while sounds are still being made: the workers stop after
    // the piece each is on.
    stop = true;
    // Destroying a std::thread that is still joinable ends the program, so each has to be joined
    // here.
    for (std::thread& t : workers) t.join();
  }
};

Synth& S() {
  static Synth s;
  return s;
}

// Makes every clip at once with its final length; the samples follow as
// the mode says. Each piece is independent, so the result does not depend
// on the order or the threads.
bool Synthesise(const Parsed& p) {
  Synth& s = S();
  // This also leaves the list empty and the workers joined, so the jobs added below cannot move
  // the list under a running thread.
  AudioContent::FinishAll();  // what an earlier load still has on the way goes in first
  s.started = std::chrono::steady_clock::now();
  const int rate = SoundSynth::kSampleRate;
  AudioContent::Stats stats;
  // Registers the clip with its length before any sample exists and marks it pending until its job
  // is installed. The length comes from the frame count: 22050 frames at a rate of 44100 would
  // give 0.5 seconds.
  auto add = [&](std::string name, size_t frames, std::function<std::vector<float>()> render) {
    auto clip = std::make_unique<AudioClip>(name, float(double(frames) / rate));
    clip->sampleRate = rate;
    clip->SetPending(true);
    stats.audioSeconds += double(frames) / rate;
    auto job = std::make_unique<Job>();
    job->clip = Assets::Add<AudioClip>(name, std::move(clip));
    job->render = std::move(render);
    s.jobs.push_back(std::move(job));
  };
  // The long music loops first, so that workers start on them.
  for (const MusicDescription& m : p.music)
    add(m.name, MusicSynth::FrameCount(m, rate), [m, rate] { return MusicSynth::Render(m, rate); });
  // Each render function holds its own copy of the description, since `p` is gone once the load
  // returns while the job may run much later.
  for (const SoundDescription& d : p.sounds)
    add(d.name, SoundSynth::FrameCount(d, rate), [d, rate] { return SoundSynth::Render(d, rate); });
  stats.sounds = int(p.sounds.size());
  stats.music = int(p.music.size());
  LastStats() = stats;
  if (s.jobs.empty()) return true;
  switch (s.mode) {
    case AudioContent::Synthesis::Now: {
      // The music on threads of their own, the sounds here.
      std::vector<std::thread> music;
      // Relies on the order in which the jobs were added: the first p.music.size() of them are the
      // music loops, and the rest are sounds.
      for (size_t i = 0; i < p.music.size(); ++i) music.emplace_back([&s, i] { s.TryRun(*s.jobs[i]); });
      for (size_t i = p.music.size(); i < s.jobs.size(); ++i) s.TryRun(*s.jobs[i]);
      for (std::thread& t : music) t.join();
      // All jobs have been rendered by now, so this installs them without waiting and clears the
      // list.
      AudioContent::FinishAll();
      break;
    }
    case AudioContent::Synthesis::Background: {
#ifndef __EMSCRIPTEN__
      for (int i = 0, n = StartupWorkerCount(); i < n; ++i)
        s.workers.emplace_back([&s] {
          LowerThisThreadsPriority();
          s.Work();
        });
#endif
      // The browser build has no workers: InstallFinished makes the clips
      // on the main loop, a few milliseconds' worth each frame.
      break;
    }
    // Nothing is started here; a job is rendered when EnsureSamples or FinishAll asks for its
    // clip.
    case AudioContent::Synthesis::OnFirstUse: break;
  }
  return true;
}

}  // namespace

// A load reads the mode when it queues its jobs, so a later change does not start or stop worker
// threads for jobs already queued.
void AudioContent::SetSynthesis(Synthesis mode) { S().mode = mode; }

void AudioContent::InstallFinished() {
  Synth& s = S();
  if (s.jobs.empty()) return;
#ifdef __EMSCRIPTEN__
  if (s.mode == Synthesis::Background) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    // The clock is read between pieces, not during one, so a long piece can run beyond the 4
    // milliseconds.
    for (size_t i; std::chrono::steady_clock::now() < until && (i = s.next.fetch_add(1)) < s.jobs.size();)
      s.TryRun(*s.jobs[i]);
  }
#endif
  // Installs what is ready and waits for nothing. The size is read again on each turn because
  // installing the last job empties the list.
  for (size_t i = 0; i < s.jobs.size() && !s.jobs.empty(); ++i)
    if (s.jobs[i]->state.load() == 2) s.Install(*s.jobs[i]);
}

void AudioContent::EnsureSamples(AudioClip* clip) {
  if (!clip || !clip->pending()) return;
  Synth& s = S();
  for (size_t i = 0; i < s.jobs.size(); ++i) {
    Job& j = *s.jobs[i];
    if (j.clip.Get() != clip) continue;
    // If nobody has begun the job, it is rendered right here on the calling thread. Otherwise
    // another thread has it or has finished it; the wait tests the state first, so a finished job
    // does not block.
    if (!s.TryRun(j)) {
      std::unique_lock<std::mutex> lock(s.mutex);
      s.done.wait(lock, [&] { return j.state.load() == 2; });
    }
    s.Install(j);
    // Leaves at once because Install may have cleared the list, and `j` with it.
    return;
  }
  clip->SetPending(false);  // no job has it: nothing will come
}

void AudioContent::FinishAll() {
  Synth& s = S();
  // Each turn installs the first job that is not installed yet and then looks at the list afresh.
  // The loop ends because installing the last one empties the list.
  while (!s.jobs.empty()) {
    AudioClip* c = nullptr;
    for (auto& j : s.jobs)
      if (!j->installed) {
        c = j->clip.Get();
        if (!c) {
          // The clip is gone: its samples are not wanted, only its place.
          if (!s.TryRun(*j)) {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.done.wait(lock, [&] { return j->state.load() == 2; });
          }
          s.Install(*j);
          // Leaves the range loop straight away, since Install may have cleared the list it is
          // walking over.
          break;
        }
        break;
      }
    if (c) EnsureSamples(c);
  }
}

// `error` should be empty on entry, because messages are written just into an empty string.
// Nothing is registered unless all the files parse.
bool AudioContent::LoadTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
  Parsed parsed;
  std::map<std::string, std::string> names;
  for (const auto& [label, text] : files)
    if (!ParseFile(label, text, parsed, names, error)) return false;
  return Synthesise(parsed);
}

bool AudioContent::LoadDirectory(const std::filesystem::path& dir, std::string& error) {
  std::vector<std::pair<std::string, std::string>> files;
  return ReadContentDirectory(dir, files, error) && LoadTexts(files, error);
}

const AudioContent::Stats& AudioContent::LastLoad() { return LastStats(); }

}  // namespace velmora
