#include "dbio/src/rezur/assembly/assembly_db.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/vector_algebra.h"

namespace {

constexpr int kSets = 45;
constexpr int kMaxSlots = 64;
constexpr int kDirRest = 3088;  // free-space counts and pairs, descriptor counts and pairs

struct descriptor {
  int pages = 0;
  int set = 0;
  int first = 0;
  int next = -1;
};

struct loaded_page {
  long long start = 0;  // byte offset of the area in the image
  long long bytes = 0;
  int slots = 0;
  int fixed_length = 0;
};

struct db_state {
  int open = 0;
  int read_phase = 0;
  int nothing_more = 0;  // header word 12 set: every scan ends at once
  std::vector<unsigned char> image;
  long long page_size = 512;
  int heads[kSets] = {};
  int logical_pages = 0;  // N
  int desc_chunks = 0;
  long long desc_pairs[256][2] = {};
  std::vector<descriptor> descs;
  std::vector<char> desc_loaded;  // per chunk
  std::map<int, loaded_page> pages;
  std::unordered_map<int, int> id_to_loc;
  std::vector<std::pair<int, int>> reverse;  // (location, id) sorted
  int cursor_page = -1;
  int cursor_slot = -1;
  int cursor_set = -1;
  std::set<int> cursor_seen;  // logical pages of the current scan
};

db_state db;

int32_t be32(const unsigned char* p) {
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                              (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

// Word at byte off of the image, or fallback when it lies outside.
int32_t image_word(long long off, int32_t fallback = 0) {
  if (off < 0 || off + 4 > static_cast<long long>(db.image.size())) return fallback;
  return be32(db.image.data() + off);
}

// Byte area of count pages from page first, checked against the image. -1 when outside.
int page_area(long long first, long long count, long long* start, long long* bytes) {
  if (first < 0 || count <= 0 || count > (1 << 20)) return -1;
  long long s = first * db.page_size, n = count * db.page_size;
  if (s + n > static_cast<long long>(db.image.size())) return -1;
  *start = s;
  *bytes = n;
  return 0;
}

int load_descriptor(int i, descriptor* out) {
  if (i < 1 || i >= db.logical_pages) return -1;
  int chunk = i / 256;
  if (chunk >= db.desc_chunks) return -1;
  long long start = 0, bytes = 0;
  if (page_area(db.desc_pairs[chunk][1], db.desc_pairs[chunk][0], &start, &bytes) != 0) return -1;
  long long off = start + 16 + 24LL * (i % 256);
  if (off + 24 > start + bytes - 16) return -1;
  descriptor d;
  d.pages = image_word(off);
  d.set = image_word(off + 8);
  d.first = image_word(off + 12);
  d.next = image_word(off + 20);
  db.descs[i] = d;
  db.desc_loaded[i] = 1;
  *out = d;
  return 0;
}

int get_descriptor(int i, descriptor* out) {
  if (i < 1 || i >= db.logical_pages) return -1;
  if (db.desc_loaded[i]) {
    *out = db.descs[i];
    return 0;
  }
  return load_descriptor(i, out);
}

// Loads logical page i: area, slot directory and every live slot checked inside the page.
int load_page(int i, const loaded_page** out) {
  auto it = db.pages.find(i);
  if (it != db.pages.end()) {
    *out = &it->second;
    return 0;
  }
  descriptor d;
  if (get_descriptor(i, &d) != 0) return -1;
  loaded_page p;
  if (page_area(d.first, d.pages, &p.start, &p.bytes) != 0) return -1;
  if (p.bytes < 52 + 16) return -1;
  const unsigned char* a = db.image.data() + p.start;
  p.slots = be32(a + 16);
  p.fixed_length = be32(a + 20);
  if (p.slots < 0 || p.slots > kMaxSlots || p.fixed_length < 0) return -1;
  long long dir_end = 52 + 8LL * p.slots;
  long long body_end = p.bytes - 16;
  if (dir_end > body_end) return -1;
  for (int s = 0; s < p.slots; ++s) {
    int32_t offset = be32(a + 52 + 8 * s), tag = be32(a + 56 + 8 * s);
    if (!(tag < 0 && offset != -1)) continue;
    long long rs = body_end - offset;
    if (offset < 0 || rs < dir_end) return -1;
    long long len = p.fixed_length;
    if (len == 0) {
      // Variable length: a 4-byte length first (read big-endian like every other integer).
      if (rs + 4 > body_end) return -1;
      len = be32(a + rs);
      if (len < 0) return -1;
      rs += 4;
    }
    if (rs + len > body_end) return -1;
  }
  auto res = db.pages.emplace(i, p);
  *out = &res.first->second;
  return 0;
}

int page_error() { return db.read_phase ? DB_BAD_PAGE : DB_BAD_PAGE_OPEN; }

// Record of slot s of page p, or -1 when the slot is not live. [out] start, length.
int slot_record(const loaded_page& p, int s, long long* start, long long* len, int* tag) {
  const unsigned char* a = db.image.data() + p.start;
  int32_t offset = be32(a + 52 + 8 * s), t = be32(a + 56 + 8 * s);
  if (!(t < 0 && offset != -1)) return -1;
  long long rs = p.bytes - 16 - offset, n = p.fixed_length;
  if (n == 0) {
    n = be32(a + rs);
    rs += 4;
  }
  *start = p.start + rs;
  *len = n;
  *tag = -t;
  return 0;
}

void copy_record(long long start, long long len, int length, unsigned char* buffer) {
  long long n = std::min<long long>(len, length);
  if (n > 0) std::memcpy(buffer, db.image.data() + start, static_cast<size_t>(n));
  if (length > n) std::memset(buffer + n, 0, static_cast<size_t>(length - n));
}

int insert_id(int id, int loc) {
  if (id == 0) return 0;  // 0 marks a free entry of the table: not a record id
  if (!db.id_to_loc.emplace(id, loc).second) return -1;
  return 0;
}

void build_reverse() {
  db.reverse.clear();
  db.reverse.reserve(db.id_to_loc.size());
  for (auto& [id, loc] : db.id_to_loc) db.reverse.emplace_back(loc, id);
  std::sort(db.reverse.begin(), db.reverse.end());
}

int location_id(int loc) {
  auto it = std::lower_bound(db.reverse.begin(), db.reverse.end(), std::make_pair(loc, INT32_MIN));
  if (it != db.reverse.end() && it->first == loc) return it->second;
  return 0;
}

// Id table by scanning every set's page chain (mode 1): a record's id is its location.
int scan_id_table() {
  int visited = 0;
  std::vector<char> seen(static_cast<size_t>(std::max(db.logical_pages, 1)), 0);
  for (int s = 0; s < kSets; ++s) {
    if (s == 18) continue;
    int i = db.heads[s];
    while (i != -1 && visited < db.logical_pages) {
      if (i < 1 || i >= db.logical_pages) return -1;
      if (seen[i]) return -1;  // a chain that comes back on itself
      seen[i] = 1;
      ++visited;
      descriptor d;
      if (get_descriptor(i, &d) != 0) return -1;
      if (d.pages != -1) {
        const loaded_page* p = nullptr;
        if (load_page(i, &p) != 0) return -1;
        int live = be32(db.image.data() + p->start + 24);
        int taken = 0;
        for (int k = 0; k < p->slots && taken < live; ++k) {
          long long rs, rl;
          int tag;
          if (slot_record(*p, k, &rs, &rl, &tag) != 0) continue;
          int loc = (i << 8) | k;
          if (insert_id(loc, loc) != 0) return -1;
          ++taken;
        }
      }
      i = d.next;
    }
  }
  build_reverse();
  return 0;
}

int read_stored_id_table() {
  long long count = image_word(156), first = image_word(160), npages = image_word(164);
  if (count < 0) return -1;
  if (count == 0) {
    build_reverse();
    return 0;
  }
  long long start = 0, bytes = 0;
  if (page_area(first, npages, &start, &bytes) != 0 || count * 8 > bytes) return -1;
  for (long long k = 0; k < count; ++k) {
    int id = be32(db.image.data() + start + 8 * k);
    int loc = be32(db.image.data() + start + 8 * k + 4);
    if (insert_id(id, loc) != 0) return -1;  // duplicate ids are refused
  }
  build_reverse();
  return 0;
}

int load_image(const char* path) {
  std::string name = path ? path : "";
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    name += "/_db";
    if (stat(name.c_str(), &st) != 0) {
      std::printf("Error in file status for %s\n", name.c_str());
      return -1;
    }
  }
  if (st.st_size < 0 || st.st_size > (1LL << 31)) {
    std::printf("Error in malloc for file size %d\n", static_cast<int>(st.st_size));
    return -1;
  }
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    std::printf("Error in file open for file %s\n", name.c_str());
    return -1;
  }
  db.image.assign(static_cast<size_t>(st.st_size), 0);
  size_t got = db.image.empty() ? 0 : std::fread(db.image.data(), 1, db.image.size(), f);
  std::fclose(f);
  if (got != db.image.size()) {
    std::printf("Error in read - %d read of length %d - continuing\n", static_cast<int>(got),
                static_cast<int>(st.st_size));
    db.image.resize(got);  // only what was read is the image
  }
  return 0;
}

int open_image() {
  if (db.image.size() < 512) return -1;  // fails the version check
  int version = image_word(0);
  if (version < 112552 || version > 112606) return -1;
  if (version > 112556) {
    progress_warn("Warning - new file version\n");
    progress_warn("          if errors occur reading _db file please notify Corvane\n");
    run_status.read_warning = 1;
  }
  db.open = 1;
  if (image_word(48) != 0) {
    db.nothing_more = 1;
    return 0;
  }
  db.page_size = image_word(8);
  if (db.page_size < 68 || db.page_size > (1 << 24)) return -1;
  int sel = image_word(12);
  long long dstart = 0, dbytes = 0;
  if (page_area(image_word(sel == 0 ? 24 : 32), image_word(sel == 0 ? 28 : 36), &dstart, &dbytes) != 0)
    return -1;
  long long heads_at = 20, nheads = image_word(dstart + 16), rest;
  if (version == 112552) {
    heads_at = 16;
    nheads = 19;
    rest = 92;
  } else {
    if (nheads < 0 || nheads > kSets) return -1;
    rest = 20 + 4 * nheads;
  }
  if (rest + kDirRest > dbytes - 16) return -1;
  for (int s = 0; s < kSets; ++s)
    db.heads[s] = s < nheads ? image_word(dstart + heads_at + 4 * s) : -1;
  long long r = dstart + rest;
  int fs_chunks = image_word(r + 4);
  if (fs_chunks < 0 || fs_chunks > 128) return -1;
  for (int k = 0; k < fs_chunks; ++k) {
    long long s = 0, n = 0;
    if (page_area(image_word(r + 8 + 8 * k + 4), image_word(r + 8 + 8 * k), &s, &n) != 0) return -1;
  }
  db.logical_pages = image_word(r + 1032);
  db.desc_chunks = image_word(r + 1036);
  if (db.desc_chunks < 0 || db.desc_chunks > 256 || db.logical_pages < 0 ||
      db.logical_pages > 256LL * db.desc_chunks)
    return -1;
  for (int k = 0; k < db.desc_chunks; ++k) {
    db.desc_pairs[k][0] = image_word(r + 1040 + 8 * k);
    db.desc_pairs[k][1] = image_word(r + 1044 + 8 * k);
  }
  size_t nd = static_cast<size_t>(256) * std::max(db.desc_chunks, 1);
  db.descs.assign(nd, descriptor{});
  db.desc_loaded.assign(nd, 0);
  return image_word(4) == 1 ? scan_id_table() : read_stored_id_table();
}

}  // namespace

int open_assembly_db(const char* path) {
  close_assembly_db();
  if (load_image(path) != 0 || open_image() != 0) {
    close_assembly_db();
    return -1;
  }
  return 0;
}

void begin_db_read() { db.read_phase = 1; }

void close_assembly_db() { db = db_state{}; }

int32_t db_word(const unsigned char* record, int off) { return be32(record + off); }

double db_real(const unsigned char* record, int off) {
  uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v = (v << 8) | record[off + k];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

void db_string_text(const unsigned char* field, int field_bytes, int maximum, std::string& text) {
  text.clear();
  if (!field || field_bytes < 4) return;
  int count = static_cast<signed char>(field[1]);
  int room = (field_bytes - 4) / 2;
  count = std::min({count, maximum, room});
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(field[5 + 2 * i]));
}

int next_db_record(int set, int length, unsigned char* buffer, int* cursor_id, int* tag) {
  if (!db.open || !buffer || !cursor_id || length < 0) return DB_NO_CURSOR;
  if (set < 0 || set >= kSets) return DB_OUT_OF_RANGE;
  int page, slot;
  if (*cursor_id == -1) {
    if (db.nothing_more || db.heads[set] == -1) return DB_EMPTY_SET;
    page = db.heads[set];
    slot = 0;
    db.cursor_seen.clear();
    db.cursor_set = set;
  } else {
    if (db.cursor_page < 0 || db.cursor_set != set) return DB_NO_CURSOR;
    page = db.cursor_page;
    slot = db.cursor_slot + 1;
  }
  while (page != -1) {
    if (page < 1 || page >= db.logical_pages) return DB_OUT_OF_RANGE;
    if (slot == 0 && !db.cursor_seen.insert(page).second) return DB_CHAIN_CYCLE;
    descriptor d;
    if (get_descriptor(page, &d) != 0) return page_error();
    if (d.pages != -1) {
      const loaded_page* p = nullptr;
      if (load_page(page, &p) != 0) return page_error();
      for (; slot < p->slots; ++slot) {
        long long rs, rl;
        int t;
        if (slot_record(*p, slot, &rs, &rl, &t) != 0) continue;
        copy_record(rs, rl, length, buffer);
        if (tag) *tag = t;
        db.cursor_page = page;
        db.cursor_slot = slot;
        *cursor_id = location_id((page << 8) | slot);
        return 0;
      }
    }
    page = d.next;
    slot = 0;
  }
  return DB_END_OF_SET;
}

int read_db_record(int id, int length, unsigned char* buffer, int* tag) {
  if (!db.open || !buffer || length < 0) return DB_UNKNOWN_ID;
  auto it = db.id_to_loc.find(id);
  if (id == 0 || it == db.id_to_loc.end()) return DB_UNKNOWN_ID;
  int loc = it->second;
  int page = (loc >> 8) & 0x1fffff, slot = loc & 0xff;
  if (loc < 0 || page < 1 || page >= db.logical_pages || slot >= kMaxSlots) return DB_OUT_OF_RANGE;
  const loaded_page* p = nullptr;
  if (load_page(page, &p) != 0) return page_error();
  if (slot >= p->slots) return DB_NO_RECORD;
  if (p->fixed_length > 0) {
    if (length < p->fixed_length) return DB_SHORT_RECORD;
    length = p->fixed_length;
  }
  long long rs, rl;
  int t;
  if (slot_record(*p, slot, &rs, &rl, &t) != 0) return DB_NO_RECORD;
  copy_record(rs, rl, length, buffer);
  if (tag) *tag = t;
  return 0;
}

namespace {

template <size_t N>
int read_fixed(int id, unsigned char (&rec)[N]) {
  return read_db_record(id, static_cast<int>(N), rec, nullptr);
}

}  // namespace

int find_db_attribute(int head, const char* set_name, const char* attr_name, int* value_id,
                      int* kind) {
  if (head <= 0 || !set_name || !attr_name) return -1;
  unsigned char node[24];
  unsigned char def[188];
  std::set<int> seen;
  // The first list node whose attribute set has the name is the only one examined.
  int n = head;
  bool found = false;
  while (n > 0) {
    if (!seen.insert(n).second || read_fixed(n, node) != 0) return -1;
    if (read_fixed(db_word(node, 16), def) != 0) return -1;
    std::string name;
    db_string_text(def + 4, 164, 80, name);
    if (name == set_name) {
      found = true;
      break;
    }
    n = db_word(node, 8);
  }
  if (!found) return -1;
  int attr_def = 0;
  seen.clear();
  for (int a = db_word(def, 168); a > 0;) {
    unsigned char adef[360];
    if (!seen.insert(a).second || read_fixed(a, adef) != 0) return -1;
    std::string name;
    db_string_text(adef + 4, 164, 80, name);
    if (name == attr_name) {
      attr_def = a;
      break;
    }
    a = db_word(adef, 184);
  }
  if (attr_def == 0) return -1;
  std::set<int> groups, nodes;
  for (int g = db_word(node, 4); g > 0;) {
    unsigned char group[16];
    if (!groups.insert(g).second || read_fixed(g, group) != 0) return -1;
    for (int v = db_word(group, 4); v > 0;) {
      unsigned char vnode[20];
      if (!nodes.insert(v).second || read_fixed(v, vnode) != 0) return -1;
      if (db_word(vnode, 16) == attr_def) {
        unsigned char value[24];
        if (read_fixed(db_word(vnode, 4), value) != 0) return -1;
        *kind = db_word(value, 12);
        *value_id = db_word(value, 16);
        return 0;
      }
      v = db_word(vnode, 8);
    }
    g = db_word(group, 8);
  }
  return -1;
}

int read_instance_link(int link_id, db_link* link) {
  if (!link) return DB_UNKNOWN_ID;
  if (link_id <= 0) {
    *link = db_link{};
    return 0;
  }
  unsigned char rec[192];
  int rc = read_fixed(link_id, rec);
  if (rc != 0) return rc;
  link->parent_id = db_word(rec, 168);
  link->placement_id = db_word(rec, 188);
  return 0;
}

namespace {

int three_numbers(int head, const char* attr, double out[3]) {
  int value_id = 0, kind = 0;
  if (find_db_attribute(head, "#mat_orientation", attr, &value_id, &kind) != 0 || kind != 17)
    return -1;
  unsigned char rec[32];
  if (read_fixed(value_id, rec) != 0) return -1;
  for (int k = 0; k < 3; ++k) out[k] = db_real(rec, 8 + 8 * k);
  return 0;
}

}  // namespace

int read_instance_placement(int holder_id, gco_transform* transform) {
  if (!transform) return -1;
  unsigned char holder[188];
  if (read_fixed(holder_id, holder) != 0) return -1;
  int head = db_word(holder, 176);
  gco_transform t = *transform;
  double v[3];
  int found = 0;
  if (three_numbers(head, "#mat_rotation", v) == 0) {
    double m[9];
    euler_angles_to_matrix(v, m);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) t.m[r][c] = m[3 * r + c];
    found = 1;
  }
  if (three_numbers(head, "#mat_translation", v) == 0) {
    for (int k = 0; k < 3; ++k) t.t[k] = v[k] * 10.0;
    found = 1;
  }
  for (auto& row : t.m)
    for (double& x : row)
      if (std::fabs(x) < 1e-10) x = 0;
  for (double& x : t.t)
    if (std::fabs(x) < 1e-10) x = 0;
  *transform = t;
  return found ? 0 : -1;
}

int read_ref_assembly_info(int id, std::string& name, std::string& assembly_name) {
  unsigned char rec[748];
  int rc = read_fixed(id, rec);
  if (rc != 0) return rc;
  db_string_text(rec + 4, 164, 80, name);
  db_string_text(rec + 184, 748 - 184, 300, assembly_name);
  return 0;
}
