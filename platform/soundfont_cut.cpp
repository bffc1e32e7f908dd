// The soundfont cut down to a piece: the whole font's chunks read (its sample data left where
// it lies), the presets, zones and samples the piece needs picked out, and a font of its own
// laid out from them, readable as a file.
#include "platform/soundfont_cut.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace v6 {

struct CutSoundFont {
  std::string font_path;  // the whole font, where the sample data is read from
  // The cut font is `head` (everything up to the sample data), the samples' stretches of the
  // whole font's file one after the other, then `tail` (the tables).
  std::vector<uint8_t> head, tail;
  struct Stretch {
    int64_t at;      // where it starts in the cut font
    int64_t source;  // where it lies in the whole font's file
    int64_t size;
  };
  std::vector<Stretch> stretches;
  int64_t samples_end = 0;  // where `tail` starts
  int64_t size = 0;
};

bool PlayedNotes::AnyIn(int lo, int hi, int vlo, int vhi) const {
  lo = std::max(lo, 0), hi = std::min(hi, 127);
  vlo = std::max(vlo, 1), vhi = std::min(vhi, 127);
  for (int k = lo; k <= hi; ++k) {
    for (int v = vlo; v <= vhi; ++v) {
      if (on_.test(k * 128 + v)) return true;
    }
  }
  return false;
}

namespace {

// The generators the cut looks at.
constexpr uint16_t kKeyRange = 43, kVelRange = 44, kInstrument = 41, kSampleId = 53;
// Sample types beyond mono/right/left/linked and their ROM flag: compressed data.
constexpr uint16_t kCompressed = 0x10;
// The points after each sample that the format keeps for interpolation.
constexpr int64_t kGuardPoints = 46;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }
void Set16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Set32(uint8_t* p, uint32_t v) { Set16(p, v & 0xFFFF), Set16(p + 2, v >> 16); }

struct File {
  int fd = -1;
  int64_t size = 0;
  explicit File(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd >= 0) size = lseek(fd, 0, SEEK_END);
  }
  ~File() {
    if (fd >= 0) close(fd);
  }
  bool Read(int64_t at, void* buf, int64_t n) const {
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
      const ssize_t got = pread(fd, p, size_t(n), at);
      if (got <= 0) return false;
      p += got, at += got, n -= got;
    }
    return true;
  }
};

// A table of fixed-size records.
struct Table {
  std::vector<uint8_t> bytes;
  size_t record = 1;
  size_t count() const { return bytes.size() / record; }
  const uint8_t* at(size_t i) const { return bytes.data() + i * record; }
};

// One level of the font (presets over their instruments, or instruments over their samples):
// headers, bags, modulators and generators.
struct Level {
  Table headers, bags, mods, gens;
  size_t bag_field;  // where a header keeps its first bag
  uint16_t target;   // the generator that ends a zone: instrument or sample
};

// A zone's generators as the synthesizer reads them: the key range counts only first, the
// velocity range only before any other generator; the target generator ends the zone.
struct ZoneView {
  int lo = 0, hi = 127, vlo = 0, vhi = 127;
  int target = -1;  // the target's index, or -1 for a zone without one
};
ZoneView ViewZone(const Level& l, size_t bag) {
  ZoneView z;
  const size_t first = U16(l.bags.at(bag)), last = U16(l.bags.at(bag + 1));
  int level = 0;
  for (size_t g = first; g < last && g < l.gens.count(); ++g) {
    const uint8_t* gen = l.gens.at(g);
    const uint16_t op = U16(gen);
    if (op == kKeyRange) {
      if (level == 0) z.lo = gen[2], z.hi = gen[3], level = 1;  // out of place: passed over
    } else if (op == kVelRange) {
      if (level <= 1) z.vlo = gen[2], z.vhi = gen[3], level = 2;
    } else if (op == l.target) {
      z.target = U16(gen + 2);
      break;
    } else {
      level = 2;
    }
  }
  return z;
}

// The zones of header h kept for the notes: the global zone (the first, when it has no target)
// and every zone with a target whose ranges hold a played note. A zone without a target past
// the first is passed over by the synthesizer, and left out here.
std::vector<size_t> KeptZones(const Level& l, size_t h, const PlayedNotes& notes) {
  std::vector<size_t> kept;
  const size_t first = U16(l.headers.at(h) + l.bag_field);
  const size_t last = U16(l.headers.at(h + 1) + l.bag_field);
  for (size_t b = first; b < last; ++b) {
    const ZoneView z = ViewZone(l, b);
    if (z.target < 0) {
      if (b == first) kept.push_back(b);
      continue;
    }
    if (notes.AnyIn(z.lo, z.hi, z.vlo, z.vhi)) kept.push_back(b);
  }
  return kept;
}

// Writes the kept headers of a level with their zones, the target generators renumbered;
// `header_size` records, a terminal header named `end_name` last.
void WriteLevel(const Level& l, const std::vector<std::pair<size_t, std::vector<size_t>>>& kept,
                const std::map<int, int>& renumber, const char* end_name, Table& headers,
                Table& bags, Table& mods, Table& gens) {
  const size_t hs = l.headers.record;
  for (const auto& [h, zones] : kept) {
    const size_t at = headers.bytes.size();
    headers.bytes.insert(headers.bytes.end(), l.headers.at(h), l.headers.at(h) + hs);
    Set16(headers.bytes.data() + at + l.bag_field, uint32_t(bags.count()));
    for (size_t b : zones) {
      Put16(bags.bytes, uint32_t(gens.count()));
      Put16(bags.bytes, uint32_t(mods.count()));
      const size_t g0 = U16(l.bags.at(b)), g1 = U16(l.bags.at(b + 1));
      for (size_t g = g0; g < g1; ++g) {
        const size_t at_gen = gens.bytes.size();
        gens.bytes.insert(gens.bytes.end(), l.gens.at(g), l.gens.at(g) + 4);
        if (U16(l.gens.at(g)) == l.target) {
          Set16(gens.bytes.data() + at_gen + 2, uint32_t(renumber.at(U16(l.gens.at(g) + 2))));
        }
      }
      const size_t m0 = U16(l.bags.at(b) + 2), m1 = U16(l.bags.at(b + 1) + 2);
      for (size_t m = m0; m < m1; ++m)
        mods.bytes.insert(mods.bytes.end(), l.mods.at(m), l.mods.at(m) + 10);
    }
  }
  // The terminal header, bag, modulator and generator.
  const size_t at = headers.bytes.size();
  headers.bytes.resize(at + hs, 0);
  std::memcpy(headers.bytes.data() + at, end_name, std::strlen(end_name));
  Set16(headers.bytes.data() + at + l.bag_field, uint32_t(bags.count()));
  Put16(bags.bytes, uint32_t(gens.count()));
  Put16(bags.bytes, uint32_t(mods.count()));
  mods.bytes.resize(mods.bytes.size() + 10, 0);
  gens.bytes.resize(gens.bytes.size() + 4, 0);
}

void PutChunk(std::vector<uint8_t>& out, const char* id, const Table& t) {
  PutId(out, id);
  Put32(out, uint32_t(t.bytes.size()));
  out.insert(out.end(), t.bytes.begin(), t.bytes.end());
}

}  // namespace

std::shared_ptr<const CutSoundFont> CutSoundFontFor(const std::string& font_path,
                                                    const std::vector<std::pair<int, int>>& presets,
                                                    const PlayedNotes& notes) {
  const File f(font_path);
  if (f.fd < 0) return nullptr;
  uint8_t riff[12];
  if (!f.Read(0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "sfbk", 4) != 0) {
    return nullptr;
  }
  const int64_t riff_end = std::min<int64_t>(8 + int64_t(U32(riff + 4)), f.size);
  std::vector<uint8_t> info;
  int64_t smpl_at = -1, smpl_size = 0;
  std::vector<uint8_t> pdta;
  for (int64_t at = 12; at + 12 <= riff_end;) {
    uint8_t head[12];
    if (!f.Read(at, head, 12)) return nullptr;
    const int64_t size = U32(head + 4);
    if (at + 8 + size > riff_end) return nullptr;
    if (std::memcmp(head, "LIST", 4) == 0 && size >= 4) {
      if (std::memcmp(head + 8, "INFO", 4) == 0) {
        info.resize(size_t(size - 4));
        if (!f.Read(at + 12, info.data(), size - 4)) return nullptr;
      } else if (std::memcmp(head + 8, "sdta", 4) == 0) {
        for (int64_t c = at + 12; c + 8 <= at + 8 + size;) {
          uint8_t sub[8];
          if (!f.Read(c, sub, 8)) return nullptr;
          const int64_t n = U32(sub + 4);
          if (c + 8 + n > at + 8 + size) return nullptr;  // past its list
          if (std::memcmp(sub, "smpl", 4) == 0) {
            smpl_at = c + 8, smpl_size = n;
          } else if (std::memcmp(sub, "sm24", 4) == 0 && n > 0) {
            return nullptr;  // 24-bit samples: not cut
          }
          c += 8 + n + (n & 1);
        }
      } else if (std::memcmp(head + 8, "pdta", 4) == 0) {
        pdta.resize(size_t(size - 4));
        if (!f.Read(at + 12, pdta.data(), size - 4)) return nullptr;
      }
    }
    at += 8 + size + (size & 1);
  }
  if (info.empty() || smpl_at < 0 || pdta.empty()) return nullptr;

  // The nine tables, in their order.
  static constexpr struct {
    const char* id;
    size_t record;
  } kTables[9] = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                  {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};
  Table tables[9];
  size_t c = 0;
  for (int i = 0; i < 9; ++i) {
    if (c + 8 > pdta.size() || std::memcmp(pdta.data() + c, kTables[i].id, 4) != 0) return nullptr;
    const size_t n = U32(pdta.data() + c + 4);
    if (n > pdta.size() - c - 8 || n % kTables[i].record != 0 || n < kTables[i].record) {
      return nullptr;
    }
    tables[i].record = kTables[i].record;
    tables[i].bytes.assign(pdta.begin() + ptrdiff_t(c + 8), pdta.begin() + ptrdiff_t(c + 8 + n));
    c += 8 + n;
  }
  pdta.clear();
  pdta.shrink_to_fit();
  const Level presets_level{tables[0], tables[1], tables[2], tables[3], 24, kInstrument};
  const Level inst_level{tables[4], tables[5], tables[6], tables[7], 20, kSampleId};
  const Table& shdr = tables[8];
  // Every index the tables hold must lie inside them.
  auto bags_fit = [](const Level& l) {
    const size_t headers = l.headers.count();
    for (size_t h = 0; h < headers; ++h) {
      if (U16(l.headers.at(h) + l.bag_field) >= l.bags.count()) return false;
      if (h + 1 < headers &&
          U16(l.headers.at(h + 1) + l.bag_field) < U16(l.headers.at(h) + l.bag_field))
        return false;
    }
    for (size_t b = 0; b < l.bags.count(); ++b) {
      if (U16(l.bags.at(b)) > l.gens.count() || U16(l.bags.at(b) + 2) > l.mods.count())
        return false;
      if (b + 1 < l.bags.count() && (U16(l.bags.at(b + 1)) < U16(l.bags.at(b)) ||
                                     U16(l.bags.at(b + 1) + 2) < U16(l.bags.at(b) + 2))) {
        return false;
      }
    }
    return true;
  };
  if (!bags_fit(presets_level) || !bags_fit(inst_level)) return nullptr;

  // The presets, each found once (a font holding one twice is left whole).
  std::vector<std::pair<size_t, std::vector<size_t>>> kept_presets;
  const size_t n_presets = presets_level.headers.count() - 1;
  for (const auto& [bank, program] : presets) {
    int found = -1;
    for (size_t h = 0; h < n_presets; ++h) {
      const uint8_t* p = presets_level.headers.at(h);
      if (U16(p + 20) == program && U16(p + 22) == bank) {
        if (found >= 0) return nullptr;
        found = int(h);
      }
    }
    if (found < 0) return nullptr;
    kept_presets.emplace_back(size_t(found), KeptZones(presets_level, size_t(found), notes));
  }
  std::sort(kept_presets.begin(), kept_presets.end());
  // Their instruments, then the instruments' samples, in the font's order.
  std::map<int, int> new_inst, new_sample;
  const size_t n_insts = inst_level.headers.count() - 1;
  for (const auto& [h, zones] : kept_presets) {
    for (size_t b : zones) {
      const int i = ViewZone(presets_level, b).target;
      if (i >= 0 && size_t(i) >= n_insts) return nullptr;
      if (i >= 0) new_inst[i] = 0;
    }
  }
  std::vector<std::pair<size_t, std::vector<size_t>>> kept_insts;
  const size_t n_samples = shdr.count() - 1;
  for (auto& [i, index] : new_inst) {
    index = int(kept_insts.size());
    kept_insts.emplace_back(size_t(i), KeptZones(inst_level, size_t(i), notes));
    for (size_t b : kept_insts.back().second) {
      const int s = ViewZone(inst_level, b).target;
      if (s >= 0 && size_t(s) >= n_samples) return nullptr;
      if (s >= 0) new_sample[s] = 0;
    }
  }

  auto cut = std::make_shared<CutSoundFont>();
  cut->font_path = font_path;
  // The samples: each with the points after it, at the same distance from its start.
  Table new_shdr{{}, 46};
  const int64_t smpl_points = smpl_size / 2;
  int64_t points = 0;
  for (auto& [s, index] : new_sample) {
    index = int(new_shdr.count());
    const uint8_t* h = shdr.at(size_t(s));
    if (U16(h + 44) & kCompressed) return nullptr;
    const int64_t start = U32(h + 20), end = U32(h + 24);
    if (end <= start || end >= smpl_points) return nullptr;
    const int64_t take = std::min(end + kGuardPoints, smpl_points) - start;
    const int64_t shift = points - start;
    const size_t at = new_shdr.bytes.size();
    new_shdr.bytes.insert(new_shdr.bytes.end(), h, h + 46);
    uint8_t* n = new_shdr.bytes.data() + at;
    for (int field = 20; field <= 32; field += 4)
      Set32(n + field, uint32_t(int64_t(U32(h + field)) + shift));
    cut->stretches.push_back({points * 2, smpl_at + start * 2, take * 2});
    points += take;
    // A short sample gets its guard points as silence.
    if (take < end - start + kGuardPoints) {
      cut->stretches.push_back({points * 2, -1, (end - start + kGuardPoints - take) * 2});
      points += end - start + kGuardPoints - take;
    }
  }
  // Links to samples left out point nowhere; the synthesizer does not follow them.
  for (size_t i = 0; i < new_shdr.count(); ++i) {
    uint8_t* n = new_shdr.bytes.data() + i * 46;
    const auto link = new_sample.find(U16(n + 42));
    Set16(n + 42, link != new_sample.end() ? uint32_t(link->second) : 0);
  }
  new_shdr.bytes.resize(new_shdr.bytes.size() + 46, 0);
  std::memcpy(new_shdr.bytes.data() + new_shdr.bytes.size() - 46, "EOS", 3);

  Table out[9];
  for (int i = 0; i < 9; ++i) out[i].record = kTables[i].record;
  WriteLevel(presets_level, kept_presets, new_inst, "EOP", out[0], out[1], out[2], out[3]);
  WriteLevel(inst_level, kept_insts, new_sample, "EOI", out[4], out[5], out[6], out[7]);
  out[8] = std::move(new_shdr);

  // RIFF sfbk: LIST INFO as it was, LIST sdta with the samples, LIST pdta with the tables.
  const int64_t smpl_bytes = points * 2;
  std::vector<uint8_t> pdta_out;
  PutId(pdta_out, "pdta");
  for (int i = 0; i < 9; ++i) PutChunk(pdta_out, kTables[i].id, out[i]);
  std::vector<uint8_t>& head = cut->head;
  PutId(head, "RIFF");
  Put32(head, uint32_t(4 + 8 + 4 + info.size() + 8 + 4 + 8 + smpl_bytes + 8 + pdta_out.size()));
  PutId(head, "sfbk");
  PutId(head, "LIST");
  Put32(head, uint32_t(4 + info.size()));
  PutId(head, "INFO");
  head.insert(head.end(), info.begin(), info.end());
  PutId(head, "LIST");
  Put32(head, uint32_t(4 + 8 + smpl_bytes));
  PutId(head, "sdta");
  PutId(head, "smpl");
  Put32(head, uint32_t(smpl_bytes));
  const int64_t base = int64_t(head.size());
  for (auto& s : cut->stretches) s.at += base;
  cut->samples_end = base + smpl_bytes;
  PutId(cut->tail, "LIST");
  Put32(cut->tail, uint32_t(pdta_out.size()));
  cut->tail.insert(cut->tail.end(), pdta_out.begin(), pdta_out.end());
  cut->size = cut->samples_end + int64_t(cut->tail.size());
  if (info.size() % 2 || cut->size > INT32_MAX) return nullptr;
  return cut;
}

int64_t CutSoundFontSize(const CutSoundFont& font) { return font.size; }
int64_t CutSoundFontSampleBytes(const CutSoundFont& font) {
  return font.samples_end - int64_t(font.head.size());
}

std::vector<uint8_t> CutSoundFontBytes(const CutSoundFont& font) {
  std::vector<uint8_t> bytes(size_t(font.size));
  CutSoundFontReader reader(std::shared_ptr<const CutSoundFont>(&font, [](const CutSoundFont*) {}));
  if (!reader.Read(bytes.data(), font.size)) bytes.clear();
  return bytes;
}

CutSoundFontReader::CutSoundFontReader(std::shared_ptr<const CutSoundFont> font)
    : font_(std::move(font)), fd_(open(font_->font_path.c_str(), O_RDONLY | O_CLOEXEC)) {}

CutSoundFontReader::~CutSoundFontReader() {
  if (fd_ >= 0) close(fd_);
}

bool CutSoundFontReader::Seek(int64_t offset, int origin) {
  const int64_t from = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? pos_ : font_->size;
  const int64_t to = from + offset;
  if (to < 0 || to > font_->size) return false;
  pos_ = to;
  return true;
}

bool CutSoundFontReader::Read(void* buf, int64_t count) {
  const CutSoundFont& f = *font_;
  if (count < 0 || count > f.size - pos_) return false;
  auto* out = static_cast<uint8_t*>(buf);
  const int64_t head = int64_t(f.head.size());
  while (count > 0) {
    int64_t n = 0;
    if (pos_ < head) {
      n = std::min(count, head - pos_);
      std::memcpy(out, f.head.data() + pos_, size_t(n));
    } else if (pos_ >= f.samples_end) {
      n = count;
      std::memcpy(out, f.tail.data() + (pos_ - f.samples_end), size_t(n));
    } else {
      // The stretch holding pos_: the last one starting at or before it.
      auto it =
          std::upper_bound(f.stretches.begin(), f.stretches.end(), pos_,
                           [](int64_t p, const CutSoundFont::Stretch& s) { return p < s.at; });
      const CutSoundFont::Stretch& s = *(it - 1);
      const int64_t in = pos_ - s.at;
      n = std::min(count, s.size - in);
      if (s.source < 0) {
        std::memset(out, 0, size_t(n));
      } else {
        for (int64_t done = 0; done < n;) {
          const ssize_t got = pread(fd_, out + done, size_t(n - done), s.source + in + done);
          if (got <= 0) return false;
          done += got;
        }
      }
    }
    out += n, pos_ += n, count -= n;
  }
  return true;
}

}  // namespace v6
