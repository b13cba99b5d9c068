/*
 * Decodes the bytes of a written `_pd` with big-endian readers of its own and compares what it
 * finds with what the part reader reports. The header and segment directory come first, because
 * the offsets and lengths read_segments takes from them locate the index entries, and those in
 * turn locate the records. Findings are gathered as text lines, so one run can report several
 * problems. The name, graphics record and entry count queries reread the file on each call and
 * share no state, while the layout check also makes its part the reader's current one for a while.
 * The round trip goes through the writer main and part reader instead and compares nothing itself;
 * the table of kinds states which type should come back.
 */
#include "layout_check.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/block.h"

namespace write_fixture {

namespace {

using bytes = std::vector<unsigned char>;

bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads an unsigned 16-bit word, 0 to 65535, so -1 can only mean that the two bytes do not lie
// wholly inside the file. Callers lean on this: a bad offset shows up as a mismatched value
// instead of a read past the buffer.
int be16(const bytes& b, long long at) {
  if (at < 0 || at + 2 > static_cast<long long>(b.size())) return -1;
  return b[at] << 8 | b[at + 1];
}
// Signed, unlike be16: four bytes of 255 also give -1, the value returned for an offset outside
// the file. Callers that use the result as a position test for negative values.
long long be32(const bytes& b, long long at) {
  if (at < 0 || at + 4 > static_cast<long long>(b.size())) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

// Both arrays are indexed by segment number 1 to 5, with element 0 unused. Offsets are bytes from
// the start of the file, lengths are counts of 16-bit words, hence the factor 2 wherever a length
// or record position is added to an offset.
struct segments {
  int precision = 1;
  long long offset[6] = {};
  long long words[6] = {};
};

// One link of the root record: the first word of a 2304 sub-record, the first pointer in it, and
// the text of the sub-record that follows.
struct root_link {
  int kind;
  int pointer;
  std::string text;
};

// Sub-records of the record at byte `at`: false when a frame passes the record's end.
bool walk_record(const bytes& b, long long at, int p, long long* length, int* number,
                 std::vector<std::pair<int, std::pair<long long, int>>>* subs) {
  *length = p == 2 ? be32(b, at) : be16(b, at);
  *number = static_cast<int>(p == 2 ? be32(b, at + 4) : be16(b, at + 2));
  // The length counts 16-bit words and includes the record's own header, which takes 2 words in
  // single precision and 4 in double. A shorter length cannot be a record. Both outputs are
  // already set here, so a caller can still compare the number after a failure.
  if (*length < 2 * p || at + 2 * *length > static_cast<long long>(b.size())) return false;
  long long w = 2 * p;
  while (w < *length) {
    const int head = be16(b, at + 2 * w);
    if (head < 0) return false;
    int code = 0;
    long long n = 0;
    // A set top bit marks the long frame: the code is in the remaining bits and the word count in
    // the next word. Otherwise the low five bits are the count and the rest the code, so 2306 is
    // code 2304 with 2 data words. The long frame is needed from 32 words on.
    if (head & 0x8000) {
      code = head - 32768;
      n = be16(b, at + 2 * w + 2);
      if (n < 0) return false;
      w += 2;
    } else {
      code = head & ~31;
      n = head & 31;
      w += 1;
    }
    // Stored before the frame is checked against the record's end, so after a false return the
    // list may hold a sub-record that runs too far. Callers must drop the list in that case.
    if (subs) subs->push_back({code, {at + 2 * w, static_cast<int>(n)}});
    w += n;
  }
  // The frames have to fill the record exactly. A last count that is too large leaves w beyond the
  // length and fails here.
  return w == *length;
}

// The first word is the character count. Double precision keeps one character per word; single
// precision packs two, high byte first, each raised by 128, so the bytes 193 and 194 give "AB".
std::string decode_text(const bytes& b, long long at, int n, int p) {
  const int count = be16(b, at);
  std::string s;
  for (int i = 0; i < count; ++i) {
    int c = 0;
    if (p == 2) {
      c = be16(b, at + 2 + 2 * i);
    } else {
      const int w = be16(b, at + 2 + 2 * (i / 2));
      c = i % 2 ? w & 0xFF : w >> 8;
      // A zero byte is stored without the 128 and must stay zero, since callers split a view's
      // text at its NUL.
      if (c) c -= 128;
    }
    s += static_cast<char>(c);
  }
  (void)n;
  return s;
}

// Picks precision and header form from the first word alone; the expectation is only compared,
// never used to decode. Mismatches go to `why` and the walk carries on, so offsets and lengths are
// filled in even for a part that fails the checks.
bool read_segments(const bytes& b, segments* s, std::ostringstream& why, const layout_expect& e) {
  const int first = be16(b, 0);
  const bool r5 = first == 32768;
  const int p = first == 16900 ? 1 : 2;
  s->precision = p;
  if (p != e.precision) why << "precision " << p << " not " << e.precision << "\n";
  if (r5 != (e.rezur5 != 0)) why << "REZUR 5 header " << r5 << "\n";
  struct marker {
    int at, word;
  };
  const std::vector<marker> markers =
      r5 ? std::vector<marker>{{0, 32768}, {2, 0}, {6, 1280}, {10, 3}, {38, 16900}, {42, 1}, {46, 7}, {48, 65535},
                               {50, 65535}, {52, 65535}, {54, 65535}, {1030, 1}}
      : p == 2 ? std::vector<marker>{{0, 65535}, {2, 1}, {6, 256}, {10, 1}, {62, 7}}
               : std::vector<marker>{{0, 16900}, {2, 256}, {4, 1}, {30, 7}};
  for (const marker& m : markers)
    if (be16(b, m.at) != m.word) why << "header word at byte " << m.at << " is " << be16(b, m.at) << "\n";
  const int header_blocks = r5 ? 10 : p;
  const long long dir = p == 2 ? 64 : 32;
  const int types[7] = {1, 2, 3, 4, 5, 7, 12};
  const int codes[7] = {145, 167, 168, 170, 188, 189, 191};
  long long expect_block = header_blocks;
  long long after5 = 0;
  // A directory entry is 16 bytes in single precision and 32 in double. Entry 2 of a
  // double-precision part starts at 64 + 32 = 96, with its type read at 98, block at 100, length
  // at 108 and code at 118.
  for (int k = 0; k < 7; ++k) {
    const long long d = dir + 16LL * p * k;
    const int type = be16(b, d + (p == 2 ? 2 : 0));
    const long long block = be32(b, d + (p == 2 ? 4 : 2));
    const long long length = be32(b, d + (p == 2 ? 12 : 6));
    const int code = be16(b, d + (p == 2 ? 22 : 10));
    if (type != types[k] || code != codes[k]) why << "directory entry " << k + 1 << " type " << type << " code " << code << "\n";
    if (k < 5) {
      if (block != expect_block) why << "segment " << k + 1 << " at block " << block << " not " << expect_block << "\n";
      s->offset[k + 1] = block * 512;
      s->words[k + 1] = length;
      // The first segment is followed by one more 8-word entry that its length leaves out. With
      // 256 words the data fills 512 bytes, but 528 bytes are stored, so the next segment starts 2
      // blocks on, not 1.
      const long long copied = k == 0 ? length + 8 : length;
      // Rounds up to whole 512-byte blocks. It continues from the block actually read, not the
      // expected one, so a single misplaced segment is not reported again for each one after it.
      expect_block = block + (2 * copied + 511) / 512;
      after5 = expect_block;
    } else {
      // The last two entries hold no data: both must point at the block just after segment 5, with
      // length zero.
      if (block != after5 || length != 0) why << "directory entry " << k + 1 << " block " << block << "\n";
    }
  }
  if (static_cast<long long>(b.size()) != after5 * 512) why << "file of " << b.size() << " bytes, blocks end at " << after5 * 512 << "\n";
  for (int i = 0; i < 16; ++i)
    if (be16(b, s->offset[1] + 2 * s->words[1] + i) > 0 && i % 2 == 0) {
      why << "no zero entry after the index\n";
      break;
    }
  const long long params = p == 2 ? 576 : 288;
  if (be16(b, params + (p == 2 ? 2 : 0)) != 22) why << "part parameters do not start with 22\n";
  return true;
}

// Walks the 16-byte entries of an index segment; the segment after it holds their records. Bytes 4
// to 7 of an entry give the record's position in words from the start of that segment. Entries
// count from 1, and the record must carry the same number as its entry.
void check_realm(const bytes& b, const segments& s, int index_seg, const char* realm, std::ostringstream& why) {
  const int p = s.precision;
  const long long entries = s.words[index_seg] / 8;
  for (long long k = 1; k <= entries; ++k) {
    const long long e = s.offset[index_seg] + 16 * (k - 1);
    if (e < 0 || e + 16 > static_cast<long long>(b.size())) {
      why << realm << " entry " << k << " outside the file\n";
      return;
    }
    bool empty = true;
    for (int i = 0; i < 16; ++i) empty = empty && b[e + i] == 0;
    // An entry of sixteen zero bytes is an unused number, not an error.
    if (empty) continue;
    const long long pos = be32(b, e + 4);
    if (pos < 0 || pos >= s.words[index_seg + 1]) {
      why << realm << " entry " << k << " record at " << pos << " outside its segment\n";
      continue;
    }
    long long length = 0;
    int number = 0;
    if (!walk_record(b, s.offset[index_seg + 1] + 2 * pos, p, &length, &number, nullptr))
      why << realm << " entry " << k << ": sub-records do not end at the record end\n";
    if (number != k) why << realm << " entry " << k << " record carries number " << number << "\n";
    // walk_record limits a record only by the end of the file, so one that spills into the
    // following segment is caught here.
    if (pos + length > s.words[index_seg + 1]) why << realm << " entry " << k << " record passes its segment\n";
  }
}

// The root is the record of graphics entry 1. Only a 2304 sub-record directly followed by one of
// code 32 counts as a link; the order of the record is kept, which both callers depend on. A
// record that cannot be walked gives an empty list.
std::vector<root_link> root_links(const bytes& b, const segments& s) {
  std::vector<root_link> out;
  if (s.offset[4] + 8 > static_cast<long long>(b.size())) return out;
  const long long pos = be32(b, s.offset[4] + 4);
  long long length = 0;
  int number = 0;
  std::vector<std::pair<int, std::pair<long long, int>>> subs;
  if (pos < 0 || !walk_record(b, s.offset[5] + 2 * pos, s.precision, &length, &number, &subs)) return out;
  for (size_t i = 0; i + 1 < subs.size(); ++i) {
    if (subs[i].first != 2304 || subs[i + 1].first != 32) continue;
    const long long at = subs[i].second.first;
    const int kind = be16(b, at);
    const int pointer = static_cast<int>(s.precision == 2 ? be32(b, at + 4) : be16(b, at + 4));
    out.push_back({kind, pointer, decode_text(b, subs[i + 1].second.first, subs[i + 1].second.second, s.precision)});
  }
  return out;
}

}  // namespace

// Links of kind 104 are views and come before the kind 102 drawing they belong to, so views pile
// up until a drawing takes them: 104, 104, 102 gives one drawing with two views. Views after the
// last drawing are dropped. A missing file reads as -1 throughout, which makes the root position
// negative and the result empty.
std::vector<std::pair<std::string, std::vector<std::string>>> root_names(const std::string& folder) {
  const bytes b = read_all(folder + "/_pd");
  std::ostringstream ignore;
  segments s;
  layout_expect any;
  any.precision = be16(b, 0) == 16900 ? 1 : 2;
  any.rezur5 = be16(b, 0) == 32768;
  read_segments(b, &s, ignore, any);
  std::vector<std::pair<std::string, std::vector<std::string>>> names;
  std::vector<std::string> views;
  for (const root_link& l : root_links(b, s)) {
    if (l.kind == 104) {
      const size_t nul = l.text.find('\0');
      views.push_back(nul == std::string::npos ? l.text : l.text.substr(nul + 1));
    } else if (l.kind == 102) {
      names.push_back({l.text, views});
      views.clear();
    }
  }
  return names;
}

std::string check_part_layout(const std::string& folder, const layout_expect& e) {
  std::ostringstream why;
  const bytes b = read_all(folder + "/_pd");
  if (b.size() < 512) return "no _pd\n";
  segments s;
  read_segments(b, &s, why, e);
  check_realm(b, s, 1, "model", why);
  check_realm(b, s, 4, "graphics", why);
  if (s.offset[1] + 1 >= static_cast<long long>(b.size()) || b[s.offset[1] + 1] != 250) why << "entry 1 is no part header\n";

  rezur_part* part = nullptr;
  if (open_rezur_part(folder.c_str(), &part) != 0) {
    why << "open_rezur_part refuses the part\n";
    return why.str();
  }
  // The tolerance is relative to the expected factor, so small and large units are held to the
  // same number of digits.
  if (std::fabs(part->unit_factor - e.units_factor) > 1e-6 * e.units_factor)
    why << "unit factor " << part->unit_factor << " not " << e.units_factor << "\n";
  // The lookups below take no part argument, so the part has to be made current before them. It is
  // cleared again before the part is freed, so that no freed part stays current.
  set_current_rezur_part(part);
  const int first = first_drawing_number();
  int f = -1;
  std::vector<root_link> pending;
  for (const root_link& l : root_links(b, s)) {
    if (l.kind == 104) {
      pending.push_back(l);
      continue;
    }
    if (l.kind != 102) continue;
    f = l.pointer;
    std::string name;
    if (find_drawing_name(first + f, name) != 0 || name != l.text) why << "drawing " << f << " name '" << name << "'\n";
    // A view is looked up by its own number and its drawing's, so the views wait in `pending`
    // until the drawing's link is reached. Link pointers are offsets from the first drawing
    // number.
    for (const root_link& v : pending) {
      std::string vn;
      const size_t nul = v.text.find('\0');
      // The name to expect is what follows the NUL, cut to 29 characters; root_names returns the
      // same text uncut.
      const std::string want = nul == std::string::npos ? v.text : v.text.substr(nul + 1, 29);
      if (find_view_name(first + v.pointer, first + f, vn) != 0 || vn != want)
        why << "view " << v.pointer << " name '" << vn << "' not '" << want << "'\n";
    }
    pending.clear();
  }
  if (f < 0) why << "root names no drawing\n";
  set_current_rezur_part(nullptr);
  if (part->fd >= 0) ::close(part->fd);
  free_rezur_part(&part);
  if (!e.names.empty() && root_names(folder) != e.names) why << "root names differ\n";
  return why.str();
}

// Both output pointers may be null. They are filled before the record is walked, so an entry whose
// record has broken frames still gives its kind and bytes while the returned list is empty.
std::vector<record_sub> graphics_record(const std::string& folder, int number, int* kind,
                                        std::vector<unsigned char>* entry) {
  std::vector<record_sub> out;
  const bytes b = read_all(folder + "/_pd");
  if (b.size() < 512) return out;
  std::ostringstream ignore;
  segments s;
  layout_expect any;
  any.precision = be16(b, 0) == 16900 ? 1 : 2;
  any.rezur5 = be16(b, 0) == 32768;
  read_segments(b, &s, ignore, any);
  if (number < 1 || number > s.words[4] / 8) return out;
  const long long e = s.offset[4] + 16LL * (number - 1);
  if (e + 16 > static_cast<long long>(b.size())) return out;
  if (kind) *kind = b[e + 1];
  if (entry) entry->assign(b.begin() + e, b.begin() + e + 16);
  long long length = 0;
  int n = 0;
  std::vector<std::pair<int, std::pair<long long, int>>> subs;
  if (!walk_record(b, s.offset[5] + 2 * be32(b, e + 4), s.precision, &length, &n, &subs)) return out;
  for (const auto& x : subs)
    out.push_back({x.first, bytes(b.begin() + x.second.first, b.begin() + x.second.first + 2 * x.second.second)});
  return out;
}

int graphics_entry_count(const std::string& folder) {
  const bytes b = read_all(folder + "/_pd");
  if (b.size() < 512) return 0;
  std::ostringstream ignore;
  segments s;
  layout_expect any;
  any.precision = be16(b, 0) == 16900 ? 1 : 2;
  any.rezur5 = be16(b, 0) == 32768;
  read_segments(b, &s, ignore, any);
  return static_cast<int>(s.words[4] / 8);
}

// A failed write returns before the reader runs, so `out` is then untouched. `why` may be null and
// is set only on failure.
int round_trip(const std::string& folder, gco_block* block, gco_block* out, std::string* why) {
  if (rezur_write::wr_part_4x(folder, block, block->count) != 0) {
    if (why) *why = "wr_part_4x failed";
    return -1;
  }
  if (read_rezur_part(folder.c_str(), out) != 0) {
    if (why) *why = "read_rezur_part failed";
    return -1;
  }
  return 0;
}

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid. A read type of -1 means the written entity has no single counterpart of a fixed type to
// look for.
const std::vector<kind_expect>& round_trip_kinds() {
  static const std::vector<kind_expect> kinds = {
      {GCO_POINT, GCO_POINT, "none: position, layer, tag and colour come back"},
      {GCO_ESPACE, -1, "axis systems become coordinate planes, which the reader does not read back"},
      {GCO_STRING, GCO_STRING, "none: lines (one section of two points) and strings"},
      {GCO_CONIC, GCO_CONIC, "none: arcs and conics in their orientation's matrix record"},
      {GCO_PCURVE, GCO_PCURVE,
       "B-splines and Beziers come back with the origin in their points; an nspline's IGES word is 0; "
       "asd and drawing NURBS curves come back as Bezier chains and strings"},
      {GCO_PSURFACE, GCO_PSURFACE, "B-spline and Bezier surfaces come back with the origin in their points"},
      {GCO_PLANE, GCO_PLANE, "none"},
      {GCO_SREVOLUTION, GCO_SREVOLUTION, "a string generator keeps its first section only"},
      {GCO_TCYLINDER, GCO_TCYLINDER,
       "the directrix comes back as the sweep line times the bounds; a string generator keeps its first section"},
      {GCO_RSURFACE, -1,
       "ruled surfaces have no writer: passed over (the write leg's preparation first makes them B-spline "
       "surfaces, which come back as psurfaces)"},
      {GCO_BSOLID, GCO_BSOLID, "one solid of the same faces, edges and vertices, surfaces as written"},
      {GCO_OSOLID, GCO_OSOLID, "one open solid of the same faces, edges and vertices"},
      {GCO_FSOL, GCO_BSOLID, "a solid of planar faces with the facets' volume and the fsol's TAG; no mass properties"},
      {GCO_PSOL, GCO_BSOLID, "each primitive one B-rep solid of its volume"},
      {GCO_CSOL, -1, "no CSG entity: each operand comes back as a B-rep solid of its own, the operations in _bcd/csghist"},
      {GCO_TEXT, GCO_DIMENSION2, "a text dimension (dim_type 9) with its characters, origin, height and REZUR font"},
      {GCO_DIMENSION2, GCO_DIMENSION2,
       "kind, sub-type, value, texts and datum entities (drawing mask on); a hatch pattern (dim_type 17) comes back "
       "as a cross hatch"},
      {GCO_XHATCH, GCO_XHATCH, "lines come back; spacing and angle only from a double-precision part"},
  };
  return kinds;
}

}  // namespace write_fixture
