/*
 * Builds face, edge, vertex and solid records from two sources: the native sub-records of the open
 * entity record, and the Data Exchange heap with its entity table. The native half runs on the
 * shared cursor, so its calls must follow the order in which the sub-records are stored. The Data
 * Exchange half has no cursor: it finds arrays by id and reads them at fixed byte offsets. Both
 * halves collect into local vectors, pass entity numbers through map_number, call a create routine
 * and set *out last, so that a failure leaves the caller's pointer alone.
 */
#include "dbio/src/rezur/read/rezur_topology.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/dex/dex_geometry.h"
#include "geometry/curves/curve_edit.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr int kSubFaceHeader = 1280;
constexpr int kSubEdgeFlags = 3136;
constexpr int kSubEdgeHeader = 1312;
constexpr int kSubSolidHeader = 1248;
constexpr int kSubPoints = 1056;

// Raw data words (signed 16-bit) of the next sub-record of the type, and its bytes.
int next_raw(int type, std::vector<int>& words, std::vector<unsigned char>& bytes) {
  int found = 0, length = 0, status = 0;
  if (rd_find_record_4x(type, &found, &length, &status) != 0 || length <= 0) return -1;
  // The length is in 16-bit words, so the buffer needs two bytes for each.
  bytes.assign(2 * static_cast<size_t>(length), 0);
  int count = 0;
  if (read_subrecord(0, type, &count, bytes.data(), length) != 0 || count <= 0) return -1;
  // The read may deliver fewer words than were announced; cutting both vectors to the count keeps
  // word i at bytes 2i and 2i + 1.
  bytes.resize(2 * static_cast<size_t>(count));
  words.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) words[i] = rezur_be16(bytes.data() + 2 * i);
  return 0;
}

// For callers that need whole words only. The solid header goes to next_raw instead, because a
// real is embedded in its data and has to be decoded from the bytes.
int next_words(int type, std::vector<int>& words) {
  std::vector<unsigned char> bytes;
  return next_raw(type, words, bytes);
}

struct entity_list {
  int code = 0;
  std::vector<int> list;
};

// The next 2304 list, or -1 at the end of the record.
int next_list(entity_list& l) {
  int second = 0;
  return read_entity_list_subrecord(1, &l.code, &second, l.list);
}

// With the switch off the number passes through unchanged, even a -1. With it on and a map of {-1,
// 0, 5}, number 2 gives 5 and number 3 gives -1.
int map_number(const std::vector<int>* map, int mapping, int n) {
  return mapping ? rezur_map_entry(map, n) : n;
}

// An empty vector passes, so callers also compare the count.
bool finite_all(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// Data start of the next sub-record of the type from the cursor, or -1; the cursor is
// left as it was.
long long peek_next(int type) {
  // The search moves the global cursor, so a copy is put back afterwards. This lets a caller
  // compare the positions of two sub-record types before it decides which one to read.
  const rezur_record_cursor saved = rezur_cursor;
  int found = 0, length = 0, status = 0;
  const long long at = rd_find_record_4x(type, &found, &length, &status) == 0 ? rezur_cursor.sub_start : -1;
  rezur_cursor = saved;
  return at;
}

}  // namespace

int rezur_map_entry(const std::vector<int>* map, int n) {
  if (!map || n < 0 || n >= static_cast<int>(map->size())) return -1;
  return (*map)[n];
}

int rd_face_header_rec_4x(int w[7]) {
  std::vector<int> words;
  if (!w || next_words(kSubFaceHeader, words) != 0 || words.size() < 6) return -1;
  for (int i = 0; i < 6; ++i) w[i] = words[i];
  w[6] = words.size() >= 7 ? words[6] : -1;
  return 0;
}

// The swap happens only after a good read, so flags keeps its old content on failure.
int rd_edge_flags_rec_4x(std::vector<int>& flags) {
  std::vector<int> words;
  if (next_words(kSubEdgeFlags, words) != 0) return -1;
  flags.swap(words);
  return 0;
}

int rd_edge_header_rec_4x(int w[3]) {
  std::vector<int> words;
  if (!w || next_words(kSubEdgeHeader, words) != 0 || words.size() < 3) return -1;
  for (int i = 0; i < 3; ++i) w[i] = words[i];
  return 0;
}

int rd_solid_header_rec_4x(int w[5], double* real, std::vector<int>& shells) {
  std::vector<int> words;
  std::vector<unsigned char> bytes;
  if (!w || !real || next_raw(kSubSolidHeader, words, bytes) != 0) return -1;
  // A real takes 2 words at precision 1 and 4 at precision 2, which shifts everything stored
  // behind it. The fixed part is therefore 8 or 10 words long, with the shell count as its last
  // word.
  const int rw = 2 * rezur_precision;  // words of one real
  const size_t head = static_cast<size_t>(3 + rw + 3);
  if (words.size() < head) return -1;
  const int n = words[head - 1];
  // This test also guarantees that the real and the words behind it are present. Two shells at
  // precision 2 need 10 + 6 = 16 words.
  if (n < 0 || words.size() < head + 3 * static_cast<size_t>(n)) return -1;
  // Three words of two bytes precede the real, hence byte 6.
  const double r = decode_rezur_real(bytes.data() + 6, rezur_precision);
  w[0] = words[0];
  w[1] = words[1];
  w[2] = words[2];
  w[3] = words[3 + rw];
  w[4] = words[4 + rw];
  *real = r;
  shells.assign(words.begin() + static_cast<long>(head), words.begin() + static_cast<long>(head + 3 * n));
  return 0;
}

// Consumes 1344, perhaps 3040, then 3104 and 1408, leaving the cursor ready for the next edge use
// of the loop. A caller must therefore read one curve per edge, in edge order.
int rd_edge_use_curve_pd_4x(gco::pcurve** out) {
  if (!out) return -1;
  int head[8];
  if (read_fixed_words_subrecord(1, 1344, head) != 0) return -1;
  const int p = head[0], n = head[1], rational = head[2] == 1 ? 1 : 0;
  // A curve of degree p needs at least p + 1 points.
  if (p < 1 || n < p + 1 || n > 32767) return -1;
  // The range is optional: it counts only when it comes before this use's knots.
  const long long knots_at = peek_next(3104);
  if (knots_at < 0) return -1;
  int trim = 0;
  double range[2] = {0.0, 0.0};
  const long long range_at = peek_next(3040);
  // Searches run forward through the whole record, so a range found behind the knots belongs to a
  // later use. With knots at 500 and a range at 900, this curve has none, and reading it would
  // carry the cursor past the knots.
  if (range_at >= 0 && range_at < knots_at) {
    std::vector<double> r;
    int count = 0;
    if (read_real_list_subrecord(1, 3040, 0, &count, r) != 0) return -1;
    // A range with another count or with a value that is not finite is dropped, and the curve is
    // still made untrimmed.
    if (count == 2 && finite_all(r)) {
      range[0] = r[0];
      range[1] = r[1];
      trim = 1;
    }
  }
  std::vector<double> knots, pts;
  int nk = 0, np = 0;
  // The stored vector is two knots shorter than the usual n + p + 1: a cubic with 4 points has 6
  // knots here.
  if (read_real_list_subrecord(1, 3104, 0, &nk, knots) != 0 || nk != n + p - 1 || !finite_all(knots)) return -1;
  const int per = 2 + rational;
  if (read_real_list_subrecord(1, 1408, 0, &np, pts) != 0 || np != n * per || !finite_all(pts)) return -1;
  // Control points are widened to four values each. In a rational curve point 2 comes from pts[6]
  // to pts[8] and goes to cp[8], cp[9] and cp[11], with 0 in cp[10].
  std::vector<double> cp(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    cp[4 * i] = pts[per * i];
    cp[4 * i + 1] = pts[per * i + 1];
    cp[4 * i + 2] = 0.0;
    cp[4 * i + 3] = rational ? pts[per * i + 2] : 1.0;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  gco::pcurve* c = create_pcurve(702, p, n, cp.data(), knots.data(), origin, trim, range, 0, rational, 0, 126, 1);
  if (!c) return -1;
  *out = c;
  return 0;
}

// Reads the header, the solid and surface lists, then the loops one after another. Mapping waits
// until all loops are read, so the messages inside the loop name the solid by its number in the
// part.
int rd_face_pd_4x(const std::vector<int>* map, int mapping, gco::face** out) {
  if (!out) return -1;
  int h[7];
  if (rd_face_header_rec_4x(h) != 0) return -1;
  // The header stores one less than the number of loops, so 0 stands for a single loop.
  const int header_edges = h[2], loops = h[3] + 1, dirn = h[4];
  if (loops < 1 || loops > 32767) return -1;
  entity_list l;
  if (next_list(l) != 0) return -1;
  int solid = -1;
  // The solid list is optional but can only come first; when it is there, the surface list has to
  // be the next one.
  if (l.code == kListSolid) {
    solid = l.list.empty() ? -1 : l.list[0];
    if (next_list(l) != 0) return -1;
  }
  if (l.code != kListSurface || l.list.empty()) return -1;
  int surface = l.list[0];

  std::vector<int> nedges, edges, flags;
  std::vector<gco::pcurve*> curves;
  // Until create_face succeeds the curves belong to this function, so every exit after this point
  // goes through drop, which frees them and supplies the -1.
  auto drop = [&curves]() {
    for (gco::pcurve*& c : curves) free_pcurve(&c);
    return -1;
  };
  for (int d = 0; d < loops; ++d) {
    entity_list e;
    std::vector<int> f;
    if (next_list(e) != 0 || e.code != kListFaceEdges || rd_edge_flags_rec_4x(f) != 0) return drop();
    const int ne = static_cast<int>(e.list.size()), nf = static_cast<int>(f.size());
    // Too few flags are fatal because the loop below reads f[k] for every edge. Surplus flags do
    // no harm, since only the first ne are used.
    if (nf != ne) {
      const bool fatal = nf < ne;
      int (*print)(const char*, ...) = fatal ? progress_error : progress_warn;
      print("Error - Inconsistent face data for Solid miptr %d, domain %d\n", solid, d + 1);
      print("   Edge list subrecord defines %d edges\n", ne);
      print("   Edge direction flag subrecord defines %d edges\n", nf);
      if (fatal) {
        run_status.read_status = 1;
        return drop();
      }
      run_status.read_warning = 1;
      print("   Continuing.....\n");
    }
    nedges.push_back(ne);
    for (int k = 0; k < ne; ++k) {
      gco::pcurve* c = nullptr;
      if (rd_edge_use_curve_pd_4x(&c) != 0) return drop();
      curves.push_back(c);
      edges.push_back(e.list[k]);
      flags.push_back(f[k]);
    }
  }
  const int total = static_cast<int>(edges.size());
  // The mismatch is only reported. With 5 edges in the header and 4 in the data, the face is made
  // with 4.
  if (total != header_edges) {
    progress_error("Error in face data - header defines %d edges\n", header_edges);
    progress_error("  but only %d edges are present in the data\n", total);
    progress_error("  Conversion continues with value reset\n");
  }
  if (mapping) {
    for (int& e : edges) {
      // After this an unread edge looks the same as an excluded one: both are 0.
      e = rezur_map_entry(map, e);
      if (e == -1) e = 0;
    }
    if (solid >= 0) solid = rezur_map_entry(map, solid);
    // The number is kept because the message needs it after surface has been overwritten.
    const int number = surface;
    surface = rezur_map_entry(map, surface);
    if (surface < 0) {
      progress_error("Error - face base surface not processed - miptr %d\n", number);
      return drop();
    }
  }
  gco::face* f = create_face(2100, solid, surface, loops, total, dirn);
  if (!f) return drop();
  std::copy(nedges.begin(), nedges.end(), f->nedges);
  // The face takes over the curves here, so drop must not be called any more.
  for (int k = 0; k < total; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = flags[k];
    f->edgecurve[k] = curves[k];
  }
  *out = f;
  return 0;
}

// After the header the lists may come in any order. The first list of each code counts, and later
// ones of the same code are passed over.
int rd_edge_pd_4x(const std::vector<int>* map, int mapping, gco::edge** out) {
  if (!out) return -1;
  int h[3];
  if (rd_edge_header_rec_4x(h) != 0) return -1;
  std::vector<int> faces;
  int verts[2] = {0, 0}, curve = 0;
  bool have_faces = false, have_verts = false, have_curve = false;
  entity_list l;
  while (next_list(l) == 0) {
    if (l.code == kListFaces && !have_faces) {
      faces = l.list;
      have_faces = true;
    } else if (l.code == kListVertices && !have_verts) {
      // At most two vertices are taken; an end that the list does not name stays 0.
      for (size_t k = 0; k < 2 && k < l.list.size(); ++k) verts[k] = l.list[k];
      have_verts = true;
    } else if (l.code == kListCurve && !have_curve) {
      if (!l.list.empty()) curve = l.list[0];
      have_curve = true;
    }
  }
  // An edge with one face may be stored as a pair, so {7, 0} becomes {7}.
  if (faces.size() == 2 && faces[1] <= 0) faces.resize(1);
  if (faces.size() > 2) return -1;
  int32_t fid[2] = {-1, -1}, vid[2];
  for (size_t k = 0; k < faces.size(); ++k) fid[k] = map_number(map, mapping, faces[k]);
  for (int k = 0; k < 2; ++k) vid[k] = map_number(map, mapping, verts[k]);
  // Without a curve list the 0 is left as it is, not looked up as entity number 0.
  if (have_curve) curve = map_number(map, mapping, curve);
  gco::edge* e = create_edge(2200, curve, static_cast<int>(faces.size()), fid, vid);
  if (!e) return -1;
  *out = e;
  return 0;
}

// The separate -2 lets RD_vertex_4x print its message about a coordinate that is not finite; other
// faults return -1 without a message here.
int rd_vertex_pd_4x(const std::vector<int>* map, int mapping, gco::vertex** out) {
  if (!out) return -1;
  std::vector<double> p;
  int count = 0;
  if (read_points_subrecord(1, kSubPoints, 1, &count, p) != 0 || count < 1 || p.size() < 3) return -1;
  if (!finite_all(p)) return -2;
  int solid = 0;
  std::vector<int> edges;
  bool have_solid = false, have_edges = false;
  entity_list l;
  while (next_list(l) == 0) {
    if (l.code == kListSolid && !have_solid) {
      if (!l.list.empty()) solid = map_number(map, mapping, l.list[0]);
      have_solid = true;
    } else if (l.code == kListFaceEdges && !have_edges) {
      edges = l.list;
      have_edges = true;
    }
  }
  for (int& e : edges) e = map_number(map, mapping, e);
  std::vector<int32_t> ids(edges.begin(), edges.end());
  gco::vertex* v = create_vertex(2300, p.data(), solid, static_cast<int>(ids.size()), ids.empty() ? nullptr : ids.data());
  if (!v) return -1;
  *out = v;
  return 0;
}

// The one native reader here that writes to the map. It does so before the solid is created, so
// the exclusions stand even if creation fails.
int rd_solid_pd_4x(std::vector<int>* map, int mapping, gco::bsolid** out) {
  if (!out) return -1;
  int w[5];
  double real = 0.0;
  std::vector<int> shells;
  if (rd_solid_header_rec_4x(w, &real, shells) != 0) return -1;
  const int n = static_cast<int>(shells.size() / 3);
  std::vector<int32_t> nfaces, faces;
  for (int s = 0; s < n; ++s) {
    entity_list l;
    // The shell lists follow in header order, and each must have the length given in the first of
    // the shell's three words.
    if (next_list(l) != 0 || l.code != kListFaces || static_cast<int>(l.list.size()) != shells[3 * s]) return -1;
    nfaces.push_back(shells[3 * s]);
    // Faces of all shells go into one flat list that nfaces divides again: with {2, 3} the first
    // two belong to shell 0 and the next three to shell 1.
    for (int f : l.list) faces.push_back(map_number(map, mapping, f));
  }
  const int kind = w[1];
  int complet = w[3];
  if (kind == 20 && n > 1 && complet == 0) complet = 2;
  if (read_options.kwq && !read_options.wireframe_edges) {
    entity_list l;
    // The limb lists come after the shell lists, so the cursor is already in place; lists with
    // other codes are skipped.
    while (next_list(l) == 0) {
      if (l.code != kListLimbs && l.code != kListLimbs2) continue;
      for (int e : l.list) {
        const bool named = rezur_precision == 2 ? e > 0 : e != 0;
        if (named && map && e < static_cast<int>(map->size())) (*map)[e] = 0;
      }
    }
  } else {
    progress_debug("INFO : reading solid limbS\n");
  }
  gco::bsolid* b = create_bsolid(2400, complet, n, nfaces.empty() ? nullptr : nfaces.data(),
                                 faces.empty() ? nullptr : faces.data());
  if (!b) return -1;
  *out = b;
  return 0;
}

// The descending order moves 0 and -1 behind the positive numbers, where one cut removes them: {5,
// 0, 9, -1} becomes 9, 5 with count 2. Duplicates stay, and the cut entries remain in the array
// behind the new count.
int sort_entity_list(int* list, int* count) {
  if (!list || !count || *count <= 0) return 0;
  std::sort(list, list + *count, std::greater<int>());
  int n = 0;
  while (n < *count && list[n] != 0 && list[n] != -1) ++n;
  *count = n;
  return n;
}

// ---- Data Exchange records ---------------------------------------------------------------


namespace {

// Stored addresses start 248 bytes before the heap, so address 300 is heap byte 52.
constexpr long long kFdHeader = 248;

// The record readers compare the entity's file with this pointer, because the entity's data offset
// has a meaning only in the heap it was found in.
const fd_file* dex_fd() {
  const dex_data* d = current_dex_data();
  return d ? &d->fd : nullptr;
}

// Heap byte of the data of entity-table record index, or -1.
long long record_data(const fd_file& fd, int index) {
  const long long at = static_cast<long long>(fd_entity_word(fd, index, 15)) - kFdHeader;
  return at >= 0 && at < static_cast<long long>(fd.heap.size()) ? at : -1;
}

// ok is only ever lowered, so several reads can share one flag that is tested once at the end.
int32_t heap_int(const fd_file& fd, long long at, bool* ok) {
  int32_t v = 0;
  if (fd_heap_int32(fd, at, &v) != 0) *ok = false;
  return v;
}

// The array of data ID id by its last data-ID entry: [out] first element and count. 0 or -1.
int last_array(const fd_file& fd, int32_t id, int element_bytes, long long* at, int* count) {
  long long address = -1;
  // The entries are pairs of id and address. The scan runs to the end without a break so that the
  // last entry for an id wins over earlier ones.
  for (size_t k = 0; k + 1 < fd.data_ids.size(); k += 2)
    if (fd.data_ids[k] == id) address = fd.data_ids[k + 1];
  if (address < 0) return -1;
  // An array starts with 16 bytes, with the element count at byte 4, and its elements follow.
  const long long base = address - kFdHeader;
  int32_t n = 0;
  if (fd_heap_int32(fd, base + 4, &n) != 0 || n < 0) return -1;
  // Computed in 64 bits so that a large count cannot overflow. Three elements of 56 bytes end at
  // base + 184. Because the whole array is checked here, callers may step through its elements by
  // offset.
  const long long end = base + 16 + static_cast<long long>(element_bytes) * n;
  if (base < 0 || end > static_cast<long long>(fd.heap.size())) return -1;
  *at = base + 16;
  *count = n;
  return 0;
}

// A table record has 16 words. Those used here are 0 (its id), 1 (its type), 4 (the parent's id),
// 7 (the curve id of an edge) and 15 (the address of its data).
int records(const fd_file& fd) { return static_cast<int>(fd.entities.size() / 16); }

// The faces of shell record `shell` as entity numbers. -1 after the message named.
int shell_faces(const fd_file& fd, int shell, std::vector<int32_t>& out) {
  const int32_t sid = fd_entity_word(fd, shell, 0);
  // Faces are appended to out, so the solid reader can collect several shells in one list; the
  // return value is the count of this shell alone. After -1, out may already hold some of them.
  std::vector<int32_t> found;
  for (int r = 0; r < records(fd); ++r)
    if (fd_entity_word(fd, r, 1) == 35 && fd_entity_word(fd, r, 4) == sid) found.push_back(fd_entity_word(fd, r, 0));
  for (size_t k = 0; k < found.size(); ++k) {
    // One face without an entity number refuses the whole shell.
    const int n = dex_entity_number(found[k]);
    if (n < 0) {
      progress_error("Error processing face for shell miptr %d, face[%d] = %d\n", sid, static_cast<int>(k), found[k]);
      return -1;
    }
    out.push_back(n);
  }
  return static_cast<int>(found.size());
}

}  // namespace

// The table holds pairs that start with an id, and the entity number is the position of the pair:
// in {50, x, 60, y} id 60 gives 1. The first match wins, which rd_face_fd_4x relies on when it
// asks for id -1.
int dex_entity_number(int id) {
  const dex_data* d = current_dex_data();
  if (!d) return -1;
  const std::vector<int32_t>& ids = d->section.entity_ids;
  for (size_t n = 0; 2 * n + 1 < ids.size(); ++n)
    if (ids[2 * n] == id) return static_cast<int>(n);
  return -1;
}

int rd_edge_use_curve_fd_4x(long long element, gco::pcurve** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out) return -1;
  bool ok = true;
  const int32_t uv_id = heap_int(*fd, element + 36, &ok);
  const int32_t parm_id = heap_int(*fd, element + 40, &ok);
  const int32_t sense = heap_int(*fd, element + 48, &ok);
  if (!ok) return -1;
  if (uv_id < 1) {
    progress_error("Error, no vedge uv data found\n");
    return -1;
  }
  long long at = 0;
  int m = 0;
  // The line through the points needs at least two of them; each is a pair of 8-byte reals.
  if (last_array(*fd, uv_id, 16, &at, &m) != 0 || m < 2) return -1;
  std::vector<double> pts(4 * static_cast<size_t>(m)), knots(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    if (fd_heap_real(*fd, at + 16LL * i, &pts[4 * i]) != 0 || fd_heap_real(*fd, at + 16LL * i + 8, &pts[4 * i + 1]) != 0 ||
        !std::isfinite(pts[4 * i]) || !std::isfinite(pts[4 * i + 1]))
      return -1;
    pts[4 * i + 2] = 0.0;
    pts[4 * i + 3] = 1.0;
    // Knots count the points, so 4 points get 0, 1, 2, 3. That is n + p - 1 knots for degree 1,
    // the same rule as for native curves.
    knots[i] = i;
  }
  double range[2] = {0.0, 1.0};
  if (parm_id > 0) {
    long long pat = 0;
    int pn = 0;
    if (last_array(*fd, parm_id, 8, &pat, &pn) != 0) return -1;
    if (pn != 2) {
      progress_error("Error , vedge parm %d , (!= 2 ) not expected.\n", pn);
      return -1;
    }
    if (fd_heap_real(*fd, pat, &range[0]) != 0 || fd_heap_real(*fd, pat + 8, &range[1]) != 0 ||
        !std::isfinite(range[0]) || !std::isfinite(range[1]))
      return -1;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  gco::pcurve* c = create_pcurve(702, 1, m, pts.data(), knots.data(), origin, 0, range, 0, 0, 0, 126, 1);
  if (!c) return -1;
  // The curve is created with trimming off, so the range is entered in the extents here, including
  // the default 0 to 1.
  c->extents[0] = range[0];
  c->extents[1] = range[1];
  // Reversal comes last, when both points and extents are in place.
  if (sense == -1) reverse_pcurve_with_cache(&c);
  *out = c;
  return 0;
}

// Works in two passes: the first notes where each edge use lies, because create_face needs the
// total, and the second fills the face and builds the curves.
int rd_face_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                  gco::face** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out || e.file != fd) return -1;
  bool ok = true;
  const int32_t loops_id = heap_int(*fd, e.data + 32, &ok);
  int dirn = 1;
  if (fd_heap_int16(*fd, e.data + 38, &dirn) != 0) ok = false;
  long long lat = 0;
  int loops = 0;
  if (!ok || last_array(*fd, loops_id, 40, &lat, &loops) != 0 || loops < 1 || loops > 32767) {
    progress_error("Error finding face loop list\n");
    return -1;
  }
  std::vector<long long> use_at;
  std::vector<int> nedges;
  for (int l = 0; l < loops; ++l) {
    // Loop elements are 40 bytes long, with the id of the loop's edge-use array at byte 32.
    const int32_t uses_id = heap_int(*fd, lat + 40LL * l + 32, &ok);
    long long uat = 0;
    int n = 0;
    if (!ok || last_array(*fd, uses_id, 56, &uat, &n) != 0) {
      progress_error("Error finding face loop list\n");
      return -1;
    }
    nedges.push_back(n);
    for (int k = 0; k < n; ++k) use_at.push_back(uat + 56LL * k);
  }
  const int32_t fid = fd_entity_word(*fd, table_index, 0);
  int solid = dex_entity_number(fd_entity_word(*fd, table_index, 4));
  // A parent without an entity number falls back to the first table entry with id -1.
  if (solid < 0) solid = dex_entity_number(-1);
  int surface = -1;
  // The search goes on past a child record that has no entity number, until one gives 0 or more.
  for (int r = 0; r < records(*fd) && surface < 0; ++r)
    if (r != table_index && fd_entity_word(*fd, r, 4) == fid) surface = dex_entity_number(fd_entity_word(*fd, r, 0));
  solid = map_number(map, mapping, solid);
  if (surface > 0) surface = map_number(map, mapping, surface);
  const int total = static_cast<int>(use_at.size());
  std::vector<int> edges(static_cast<size_t>(total)), flags(static_cast<size_t>(total));
  for (int k = 0; k < total; ++k) {
    const int32_t flag = heap_int(*fd, use_at[k] + 48, &ok);
    const int32_t eid = heap_int(*fd, use_at[k] + 32, &ok);
    if (!ok) return -1;
    flags[k] = flag;
    // Edge id 0 means no edge and must not be looked up, as that would give -1.
    edges[k] = eid == 0 ? 0 : map_number(map, mapping, dex_entity_number(eid));
  }
  gco::face* f = create_face(2100, solid, surface, loops, total, dirn);
  if (!f) return -1;
  std::copy(nedges.begin(), nedges.end(), f->nedges);
  for (int k = 0; k < total; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = flags[k];
    // Curves are stored straight into the face, so free_face below also releases those made for
    // earlier uses.
    if (rd_edge_use_curve_fd_4x(use_at[k], &f->edgecurve[k]) != 0) {
      progress_error("Error creating face edge uv curve\n");
      free_face(&f);
      return -1;
    }
  }
  *out = f;
  return 0;
}

int rd_edge_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                  gco::edge** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out || e.file != fd) return -1;
  const int curve = dex_entity_number(fd_entity_word(*fd, table_index, 7));
  // A curve is required here, while the native reader accepts an edge without one.
  if (curve < 0) {
    progress_error("Error in edge definition - curve missing\n");
    return -1;
  }
  bool ok = true;
  int32_t fids[2], vids[2];
  for (int k = 0; k < 2; ++k) {
    fids[k] = heap_int(*fd, e.data + 4 * k, &ok);
    vids[k] = heap_int(*fd, e.data + 8 + 4 * k, &ok);
  }
  if (!ok) return -1;
  int32_t faces[2] = {-1, -1}, verts[2] = {0, 0};
  int nface = 0;
  for (int k = 0; k < 2; ++k) {
    // Faces are packed to the front and vertices keep their end. Face ids {0, 42} give one face in
    // faces[0], but vertex ids {0, 17} leave verts[0] at 0 and fill verts[1].
    if (fids[k] >= 1) faces[nface++] = map_number(map, mapping, dex_entity_number(fids[k]));
    if (vids[k] >= 1) verts[k] = map_number(map, mapping, dex_entity_number(vids[k]));
  }
  gco::edge* ed = create_edge(2200, map_number(map, mapping, curve), nface, faces, verts);
  if (!ed) return -1;
  *out = ed;
  return 0;
}

int rd_vertex_fd_4x(const parametric_entity& e, int table_index, const std::vector<int>* map, int mapping,
                    gco::vertex** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out || e.file != fd) return -1;
  gco::point* p = nullptr;
  if (rd_point_fd_4x(e, &p) != 0 || !p) return -1;
  // The coordinates are copied and the point is freed at once, so the later exits have nothing to
  // release.
  const double org[3] = {p->x, p->y, p->z};
  free_point(&p);
  const int32_t vid = fd_entity_word(*fd, table_index, 0);
  const int32_t parent = fd_entity_word(*fd, table_index, 4);
  const int solid = map_number(map, mapping, dex_entity_number(parent));
  std::vector<int32_t> edges;
  for (int r = 0; r < records(*fd); ++r) {
    if (fd_entity_word(*fd, r, 1) != 31 || fd_entity_word(*fd, r, 4) != parent) continue;
    const long long at = record_data(*fd, r);
    // The flag is fresh for each record: an edge whose data cannot be read is skipped and the
    // vertex is still made.
    bool ok = at >= 0;
    const int32_t v0 = ok ? heap_int(*fd, at + 8, &ok) : 0;
    const int32_t v1 = ok ? heap_int(*fd, at + 12, &ok) : 0;
    // One test covers both ends, so a closed edge that starts and ends at this vertex is listed
    // once.
    if (ok && (v0 == vid || v1 == vid))
      edges.push_back(map_number(map, mapping, dex_entity_number(fd_entity_word(*fd, r, 0))));
  }
  gco::vertex* v = create_vertex(2300, org, solid, static_cast<int>(edges.size()), edges.empty() ? nullptr : edges.data());
  if (!v) return -1;
  *out = v;
  return 0;
}

int copy_fdsolid_brep(int table_index, const std::vector<int>* map, int mapping, gco::bsolid** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out || table_index < 0 || table_index >= records(*fd)) return -1;
  const int32_t sid = fd_entity_word(*fd, table_index, 0);
  std::vector<int32_t> nfaces, faces;
  for (int r = 0; r < records(*fd); ++r) {
    if (fd_entity_word(*fd, r, 1) != 36 || fd_entity_word(*fd, r, 4) != sid) continue;
    const int n = shell_faces(*fd, r, faces);
    if (n < 0) return -1;
    nfaces.push_back(n);
  }
  // A single shell without faces is accepted with count 0; only a solid with no faces at all is
  // refused.
  if (nfaces.empty() || faces.empty()) {
    progress_error("Error locating faces in solid fd dbid %d\n", sid);
    return -1;
  }
  // shell_faces delivers entity numbers, so the mapping is applied once over the whole list.
  for (int32_t& f : faces) f = map_number(map, mapping, f);
  gco::bsolid* b = create_bsolid(2400, 0, static_cast<int>(nfaces.size()), nfaces.data(), faces.data());
  if (!b) {
    screen_message("Error in copy_fdsolid_brep allocating memory for %d face ids\n", static_cast<int>(faces.size()));
    return -1;
  }
  *out = b;
  return 0;
}

int copy_fdshell_brep(int table_index, const std::vector<int>* map, int mapping, gco::bsolid** out) {
  const fd_file* fd = dex_fd();
  if (!fd || !out || table_index < 0 || table_index >= records(*fd)) return -1;
  const int32_t sid = fd_entity_word(*fd, table_index, 0);
  std::vector<int32_t> faces;
  const int n = shell_faces(*fd, table_index, faces);
  // shell_faces has already printed its message; only the empty shell below needs one of its own.
  if (n < 0) return -1;
  if (n == 0) {
    progress_error("Error locating faces in shell fd dbid %d\n", sid);
    return -1;
  }
  const long long at = record_data(*fd, table_index);
  int closed = 0;
  // A flag that cannot be read counts as not closed.
  if (at < 0 || fd_heap_int16(*fd, at + 34, &closed) != 0) closed = 0;
  for (int32_t& f : faces) f = map_number(map, mapping, f);
  const int32_t count = n;
  gco::bsolid* b = create_bsolid(2400, closed != 0 ? 3 : 1, 1, &count, faces.data());
  if (!b) {
    screen_message("Error in copy_fdshell_brep allocating memory for %d face ids\n", n);
    return -1;
  }
  *out = b;
  return 0;
}
