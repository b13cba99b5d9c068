/*
 * Builds a paged, big-endian database image in memory for tests. Records are collected in a
 * db_file and point to each other by handle, their index in the list, because ids do not exist
 * until the image is laid out. build_assembly fills such a db_file with the records of an
 * assembly; write_db then groups records into pages by set, assigns ids, patches the references
 * and emits the bytes, which write_file stores. Records and references must therefore all be added
 * before write_db runs.
 */
#include "testsupport/rezur/assembly_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace assembly_fixture {

// Stores the high byte first whatever the host's byte order. A buffer that is too short grows with
// zeros, so a write past the end lengthens a record instead of failing.
void put_word(std::vector<uint8_t>& rec, int off, int32_t v) {
  if (rec.size() < static_cast<size_t>(off + 4)) rec.resize(static_cast<size_t>(off + 4));
  uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) rec[off + k] = static_cast<uint8_t>(u >> (24 - 8 * k));
}

void put_real(std::vector<uint8_t>& rec, int off, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  if (rec.size() < static_cast<size_t>(off + 8)) rec.resize(static_cast<size_t>(off + 8));
  for (int k = 0; k < 8; ++k) rec[off + k] = static_cast<uint8_t>(u >> (56 - 8 * k));
}

// The characters start at off + 4, two bytes each with a zero high byte, and the count sits in the
// single byte at off + 1. "ab" at offset 4 puts 2 in byte 5 and the letters in bytes 9 and 11. A
// count of 0 or more replaces the real length, so the two can be made to disagree; only its low
// byte is kept, so 300 is stored as 44.
void put_text(std::vector<uint8_t>& rec, int off, const std::string& text, int count) {
  size_t need = off + 4 + 2 * text.size();
  if (rec.size() < need) rec.resize(need);
  rec[off + 1] = static_cast<uint8_t>(count < 0 ? static_cast<int>(text.size()) : count);
  for (size_t i = 0; i < text.size(); ++i) {
    rec[off + 4 + 2 * i] = 0;
    rec[off + 5 + 2 * i] = static_cast<uint8_t>(text[i]);
  }
}

int add_record(db_file& f, int set, std::vector<uint8_t> bytes) {
  f.records.push_back({set, std::move(bytes)});
  return static_cast<int>(f.records.size()) - 1;
}

// The offset is counted in bytes from the start of the record of handle. The four bytes there are
// overwritten with the target's id when the image is written.
void add_ref(db_file& f, int handle, int offset, int target) {
  f.refs.push_back({handle, offset, target});
}

namespace {

// The same four words go into the first and the last 16 bytes of the block, so content has to stay
// clear of both ends.
void page_header(std::vector<uint8_t>& img, long long start, long long bytes, int a, int b,
                 int c, int d) {
  for (long long at : {start, start + bytes - 16}) {
    put_word(img, static_cast<int>(at), a);
    put_word(img, static_cast<int>(at + 4), b);
    put_word(img, static_cast<int>(at + 8), c);
    put_word(img, static_cast<int>(at + 12), d);
  }
}

}  // namespace

std::vector<uint8_t> write_db(const db_file& f, db_layout* out) {
  const int P = f.page_size;
  const int n = static_cast<int>(f.records.size());
  // Records of each set in handle order, then pages of at most per_page records that fit.
  std::map<int, std::vector<int>> by_set;
  // Sets get their pages in order of first appearance, not of set number.
  std::vector<int> set_order;
  for (int h = 0; h < n; ++h) {
    if (!by_set.count(f.records[h].set)) set_order.push_back(f.records[h].set);
    by_set[f.records[h].set].push_back(h);
  }
  struct page {
    int set;
    std::vector<int> recs;
    int length;
  };
  std::vector<page> pages(1);  // logical page 0 is not used
  for (int s : set_order) {
    const auto& hs = by_set[s];
    // The first record's length serves for the whole set, since slots on a page are evenly spaced;
    // records of one set must have the same size.
    int len = static_cast<int>(f.records[hs[0]].bytes.size());
    // Room is kept for the trailer, the 52 bytes ahead of the slot table and 64 slots of 8 bytes.
    // With P = 4096 and length 188 that is 3516 / 188 = 18 records, or per_page if smaller. The
    // lower bound of 1 keeps the loop below advancing.
    int fit = std::max(1, std::min(f.per_page, (P - 16 - 52 - 8 * 64) / std::max(len, 1)));
    for (size_t k = 0; k < hs.size(); k += fit) {
      page p{s, {}, len};
      for (size_t j = k; j < hs.size() && j < k + fit; ++j) p.recs.push_back(hs[j]);
      pages.push_back(p);
    }
  }
  const int N = static_cast<int>(pages.size());
  db_layout L;
  L.ids.assign(n, 0);
  L.offset.assign(n, 0);
  L.page_of.assign(n, 0);
  L.page_start.assign(N, 0);
  for (int i = 1; i < N; ++i)
    for (size_t k = 0; k < pages[i].recs.size(); ++k) {
      int h = pages[i].recs[k];
      L.page_of[h] = i;
      // In mode 1 the id is itself the location: page 3, slot 2 gives 770. The slot has only the
      // low 8 bits. In other modes ids are plain numbers and the stored table gives the location.
      L.ids[h] = f.id_mode == 1 ? ((i << 8) | static_cast<int>(k)) : 1000 + h;
    }
  // File pages: header, directory (A and B), free-space chunk, descriptor chunks, id table,
  // data pages.
  const int dir_bytes = 3304;
  const int dir_pages = (dir_bytes + P - 1) / P;
  // N counts the unused page 0 too, so 256 entries cover logical pages 0 to 255 and N = 257 needs
  // a second chunk.
  const int desc_chunks = (N + 255) / 256;
  const int desc_pages = (16 + 24 * 256 + 16 + P - 1) / P;
  const int id_pages = f.id_mode == 1 ? 0 : std::max(1, (8 * n + P - 1) / P);
  // File pages are handed out in sequence after the header page; next ends as the total, which
  // sizes the image and is stored in the header.
  int next = 1;
  const int dir_a = next;
  next += dir_pages;
  const int dir_b = next;
  next += dir_pages;
  const int fs_page = next++;
  const int desc_first = next;
  next += desc_chunks * desc_pages;
  const int id_first = next;
  next += id_pages;
  const int data_first = next;
  next += N - 1;
  std::vector<uint8_t> img(static_cast<size_t>(next) * P, 0);

  // Header.
  put_word(img, 0, f.version);
  put_word(img, 4, f.id_mode);
  put_word(img, 8, P);
  put_word(img, 12, f.dir_selector);
  put_word(img, 24, dir_a);
  put_word(img, 28, dir_pages);
  put_word(img, 32, dir_b);
  put_word(img, 36, dir_pages);
  put_word(img, 44, next);
  put_word(img, 48, f.nothing_more);
  int max_id = 0;
  for (int id : L.ids) max_id = std::max(max_id, id);
  put_word(img, 152, max_id);
  put_word(img, 156, f.id_mode == 1 ? 0 : n);
  put_word(img, 160, f.id_mode == 1 ? 0 : id_first);
  put_word(img, 164, id_pages);

  // Heads and chains.
  std::vector<int> heads(45, -1), nextp(N, -1);
  std::map<int, int> last;
  for (int i = 1; i < N; ++i) {
    int s = pages[i].set;
    if (heads[s] == -1) heads[s] = i;
    if (last.count(s)) nextp[last[s]] = i;
    last[s] = i;
  }
  for (int s = 0; s < 45; ++s) L.heads[s] = heads[s];

  // Directories.
  for (int which = 0; which < 2; ++which) {
    long long d = static_cast<long long>(which == 0 ? dir_a : dir_b) * P;
    long long bytes = static_cast<long long>(dir_pages) * P;
    page_header(img, d, bytes, 0, 18, 0, 0);
    long long rest;
    // This version has 19 heads straight after the block header, 16 + 4 * 19 = 92; the other form
    // puts a count before 45 heads, 16 + 4 + 4 * 45 = 200. Pages of sets 19 and up have no head in
    // the short form. What follows is the same in both, relative to rest.
    if (f.version == 112552) {
      for (int s = 0; s < 19; ++s) put_word(img, static_cast<int>(d + 16 + 4 * s), heads[s]);
      rest = d + 92;
    } else {
      put_word(img, static_cast<int>(d + 16), 45);
      for (int s = 0; s < 45; ++s) put_word(img, static_cast<int>(d + 20 + 4 * s), heads[s]);
      rest = d + 200;
    }
    put_word(img, static_cast<int>(rest), 0);
    put_word(img, static_cast<int>(rest + 4), 1);
    put_word(img, static_cast<int>(rest + 8), 1);
    put_word(img, static_cast<int>(rest + 12), fs_page);
    put_word(img, static_cast<int>(rest + 1032), N);
    put_word(img, static_cast<int>(rest + 1036), desc_chunks);
    for (int k = 0; k < desc_chunks; ++k) {
      put_word(img, static_cast<int>(rest + 1040 + 8 * k), desc_pages);
      put_word(img, static_cast<int>(rest + 1044 + 8 * k), desc_first + k * desc_pages);
    }
    if (which == 0) L.directory = d;
  }
  page_header(img, static_cast<long long>(fs_page) * P, P, 0, 18, 1, 1);

  // Descriptors.
  for (int k = 0; k < desc_chunks; ++k) {
    long long c = static_cast<long long>(desc_first + k * desc_pages) * P;
    page_header(img, c, static_cast<long long>(desc_pages) * P, k, 18, 1, 1);
    if (k == 0) L.descriptors = c;
    for (int j = 0; j < 256; ++j) {
      int i = 256 * k + j;
      // Entries for page 0 and past the last page stay zero. Logical page 300 is entry 44 of chunk
      // 1.
      if (i < 1 || i >= N) continue;
      long long e = c + 16 + 24LL * j;
      put_word(img, static_cast<int>(e), 1);
      put_word(img, static_cast<int>(e + 8), pages[i].set);
      // Data pages start at logical page 1, hence the - 1.
      put_word(img, static_cast<int>(e + 12), data_first + i - 1);
      put_word(img, static_cast<int>(e + 20), nextp[i]);
    }
  }

  // Stored id table.
  if (f.id_mode != 1)
    for (int h = 0; h < n; ++h) {
      long long at = static_cast<long long>(id_first) * P + 8LL * h;
      // Same packing as a mode 1 id: page above, slot in the low 8 bits.
      int loc = (L.page_of[h] << 8) | 0;
      const auto& recs = pages[L.page_of[h]].recs;
      loc |= static_cast<int>(std::find(recs.begin(), recs.end(), h) - recs.begin());
      put_word(img, static_cast<int>(at), L.ids[h]);
      put_word(img, static_cast<int>(at + 4), loc);
    }

  // Records with their references patched.
  std::vector<std::vector<uint8_t>> recs(n);
  // References are patched in copies, so f stays as it was and can be written again with other
  // settings.
  for (int h = 0; h < n; ++h) recs[h] = f.records[h].bytes;
  for (const db_ref& r : f.refs) put_word(recs[r.handle], r.offset, L.ids[r.target]);

  // Data pages.
  for (int i = 1; i < N; ++i) {
    long long a = static_cast<long long>(data_first + i - 1) * P;
    L.page_start[i] = a;
    page_header(img, a, P, i, pages[i].set, 1, 1);
    const auto& pr = pages[i].recs;
    put_word(img, static_cast<int>(a + 16), static_cast<int>(pr.size()));
    put_word(img, static_cast<int>(a + 20), pages[i].length);
    put_word(img, static_cast<int>(a + 24), static_cast<int>(pr.size()));
    put_word(img, static_cast<int>(a + 40), -1);
    put_word(img, static_cast<int>(a + 44), -1);
    long long end = a + P - 16;
    int offset = 0;
    for (size_t k = 0; k < pr.size(); ++k) {
      // Records fill the page from its trailer downwards while the slot table grows upwards from
      // byte 52. With P = 4096 and length 188, record 0 starts at 4096 - 16 - 188 = 3892 and
      // record 1 at 3704; their slots hold the distances 188 and 376.
      offset += pages[i].length;
      put_word(img, static_cast<int>(a + 52 + 8 * k), offset);
      put_word(img, static_cast<int>(a + 56 + 8 * k), -1 - static_cast<int>(k));
      long long at = end - offset;
      const auto& b = recs[pr[k]];
      std::copy(b.begin(), b.end(), img.begin() + at);
      L.offset[pr[k]] = at;
    }
    // First byte after the slot table: 76 for three records.
    put_word(img, static_cast<int>(a + 48), static_cast<int>(52 + 8 * pr.size()));
  }
  if (out) *out = L;
  return img;
}

int write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return -1;
  size_t w = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), fp);
  // fclose comes first in the test so that the file is closed even after a short write, and
  // because buffered data may fail only then. Empty input makes an empty file and returns 0.
  return (std::fclose(fp) == 0 && w == bytes.size()) ? 0 : -1;
}

namespace {

// The record keeps its length for names of up to (length - 8) / 2 characters, 90 for 188 bytes; a
// longer name makes it grow. References patched in later overwrite any text that reaches their
// offset.
std::vector<uint8_t> named(int length, const std::string& name) {
  std::vector<uint8_t> r(static_cast<size_t>(length), 0);
  put_text(r, 4, name);
  return r;
}

// Attribute list of one set with one value per definition: list node -> value group ->
// value nodes -> values. Returns the list node's handle.
int attribute_list(db_file& f, int set_def, const std::vector<std::pair<int, int>>& def_value) {
  int node = add_record(f, 3, std::vector<uint8_t>(24, 0));
  int group = add_record(f, 6, std::vector<uint8_t>(16, 0));
  add_ref(f, node, 4, group);
  add_ref(f, node, 16, set_def);
  int prev = -1;
  for (auto [def, value_record] : def_value) {
    int vnode = add_record(f, 16, std::vector<uint8_t>(20, 0));
    int value = add_record(f, 17, std::vector<uint8_t>(24, 0));
    add_ref(f, vnode, 4, value);
    add_ref(f, vnode, 16, def);
    // The kind follows from the set of the record pointed to: 15 for the texts in set 7, 17 for
    // the triples in set 9. The value record must therefore exist before the list is built.
    int kind = f.records[value_record].set == 7 ? 15 : 17;
    put_word(f.records[value].bytes, 12, kind);
    add_ref(f, value, 16, value_record);
    if (prev < 0)
      add_ref(f, group, 4, vnode);
    else
      add_ref(f, prev, 8, vnode);
    // The group points to the first value node only; the others are reached through the word at
    // offset 8 of the node before.
    prev = vnode;
  }
  return node;
}

int three(db_file& f, const double v[3]) {
  std::vector<uint8_t> r(32, 0);
  for (int k = 0; k < 3; ++k) put_real(r, 8 + 8 * k, v[k]);
  return add_record(f, 9, r);
}

}  // namespace

assembly_handles build_assembly(db_file& f, const assembly& a) {
  assembly_handles h;
  // Attribute set definitions and their attribute definitions.
  h.mpart_set = add_record(f, 1, named(188, "#mat_mpart"));
  int mpartname = add_record(f, 0, named(360, "#mat_mpartname"));
  add_ref(f, h.mpart_set, 168, mpartname);
  h.orientation_set = add_record(f, 1, named(188, "#mat_orientation"));
  int rot = add_record(f, 0, named(360, "#mat_rotation"));
  int trans = add_record(f, 0, named(360, "#mat_translation"));
  add_ref(f, h.orientation_set, 168, rot);
  // The set points to its first definition, and the second hangs on the first through offset 184.
  add_ref(f, rot, 184, trans);

  for (const component& c : a.components) {
    int rec = add_record(f, 1, named(188, c.name));
    if (!c.mpart.empty()) {
      int text = add_record(f, 7, named(168, c.mpart));
      add_ref(f, rec, 176, attribute_list(f, h.mpart_set, {{mpartname, text}}));
    }
    h.component.push_back(rec);
  }
  // Makes the holder even without rotation or translation, so a link has a target in either case;
  // the attribute list is then left out and the word at 176 stays zero.
  auto placement = [&](int has_rot, const double* r, int has_t, const double* t) {
    int holder = add_record(f, 1, named(188, "placement"));
    std::vector<std::pair<int, int>> dv;
    if (has_rot) dv.push_back({rot, three(f, r)});
    if (has_t) dv.push_back({trans, three(f, t)});
    if (!dv.empty()) add_ref(f, holder, 176, attribute_list(f, h.orientation_set, dv));
    return holder;
  };
  // All instances are created before any is linked, so a parent may stand later in the list than
  // its child.
  for (const instance& in : a.instances) {
    std::vector<uint8_t> r(216, 0);
    put_text(r, 4, in.name);
    h.instance.push_back(add_record(f, 2, r));
  }
  for (size_t k = 0; k < a.instances.size(); ++k) {
    const instance& in = a.instances[k];
    add_ref(f, h.instance[k], 200, h.component[in.component]);
    if (in.parent < 0) {
      // A root has neither link nor holder; the -1 entries keep both lists in step with
      // a.instances.
      h.link.push_back(-1);
      h.holder.push_back(-1);
      continue;
    }
    int link = add_record(f, 4, std::vector<uint8_t>(192, 0));
    int holder = placement(in.has_rotation, in.rotation, in.has_translation, in.translation);
    add_ref(f, link, 168, h.instance[in.parent]);
    add_ref(f, link, 188, holder);
    // The child points to the link and the link to the parent, so the tree is followed upwards
    // from an instance.
    add_ref(f, h.instance[k], 176, link);
    h.link.push_back(link);
    h.holder.push_back(holder);
  }
  for (const ref_instance& ri : a.refs) {
    std::vector<uint8_t> r(196, 0);
    put_text(r, 4, ri.name);
    int rec = add_record(f, 21, r);
    std::vector<uint8_t> info(748, 0);
    put_text(info, 4, ri.ref_name);
    // The second text begins at 184, which leaves ref_name (184 - 8) / 2 = 88 characters before
    // the two collide.
    put_text(info, 184, ri.assembly);
    int inf = add_record(f, 20, info);
    int link = add_record(f, 4, std::vector<uint8_t>(192, 0));
    int holder = placement(0, nullptr, ri.has_translation, ri.translation);
    // Unlike an instance, a reference has no root case: parent must be a valid index into
    // a.instances.
    add_ref(f, link, 168, h.instance[ri.parent]);
    add_ref(f, link, 188, holder);
    add_ref(f, rec, 172, link);
    add_ref(f, rec, 184, inf);
    h.ref_instance.push_back(rec);
    h.ref_info.push_back(inf);
  }
  return h;
}

// An empty value drops its separating space as well: 3 and "KEY" give "3 KEY" and a newline.
std::string ps_line(int n, const std::string& keyword, const std::string& value) {
  return std::to_string(n) + " " + keyword + (value.empty() ? "" : " " + value) + "\n";
}

}  // namespace assembly_fixture
