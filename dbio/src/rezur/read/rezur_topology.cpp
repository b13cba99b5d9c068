#include "dbio/src/rezur/read/rezur_topology.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr int kSubFaceHeader = 1280;
constexpr int kSubEdgeFlags = 3136;
constexpr int kSubEdgeHeader = 1312;
constexpr int kSubSolidHeader = 1248;
constexpr int kSubEntityList = 2304;
constexpr int kSubPoints = 1056;

// Raw data words (signed 16-bit) of the next sub-record of the type, and its bytes.
int next_raw(int type, std::vector<int>& words, std::vector<unsigned char>& bytes) {
  int found = 0, length = 0, status = 0;
  if (rd_find_record_4x(type, &found, &length, &status) != 0 || length <= 0) return -1;
  bytes.assign(2 * static_cast<size_t>(length), 0);
  int count = 0;
  if (read_subrecord(0, type, &count, bytes.data(), length) != 0 || count <= 0) return -1;
  bytes.resize(2 * static_cast<size_t>(count));
  words.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) words[i] = rezur_be16(bytes.data() + 2 * i);
  return 0;
}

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

int map_number(const std::vector<int>* map, int mapping, int n) {
  return mapping ? rezur_map_entry(map, n) : n;
}

bool finite_all(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// Data start of the next sub-record of the type from the cursor, or -1; the cursor is
// left as it was.
long long peek_next(int type) {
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
  const int rw = 2 * rezur_precision;  // words of one real
  const size_t head = static_cast<size_t>(3 + rw + 3);
  if (words.size() < head) return -1;
  const int n = words[head - 1];
  if (n < 0 || words.size() < head + 3 * static_cast<size_t>(n)) return -1;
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

int rd_edge_use_curve_pd_4x(gco::pcurve** out) {
  if (!out) return -1;
  int head[8];
  if (read_fixed_words_subrecord(1, 1344, head) != 0) return -1;
  const int p = head[0], n = head[1], rational = head[2] == 1 ? 1 : 0;
  if (p < 1 || n < p + 1 || n > 32767) return -1;
  // The range is optional: it counts only when it comes before this use's knots.
  const long long knots_at = peek_next(3104);
  if (knots_at < 0) return -1;
  int trim = 0;
  double range[2] = {0.0, 0.0};
  const long long range_at = peek_next(3040);
  if (range_at >= 0 && range_at < knots_at) {
    std::vector<double> r;
    int count = 0;
    if (read_real_list_subrecord(1, 3040, 0, &count, r) != 0) return -1;
    if (count == 2 && finite_all(r)) {
      range[0] = r[0];
      range[1] = r[1];
      trim = 1;
    }
  }
  std::vector<double> knots, pts;
  int nk = 0, np = 0;
  if (read_real_list_subrecord(1, 3104, 0, &nk, knots) != 0 || nk != n + p - 1 || !finite_all(knots)) return -1;
  const int per = 2 + rational;
  if (read_real_list_subrecord(1, 1408, 0, &np, pts) != 0 || np != n * per || !finite_all(pts)) return -1;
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

int rd_face_pd_4x(const std::vector<int>* map, int mapping, gco::face** out) {
  if (!out) return -1;
  int h[7];
  if (rd_face_header_rec_4x(h) != 0) return -1;
  const int header_edges = h[2], loops = h[3] + 1, dirn = h[4];
  if (loops < 1 || loops > 32767) return -1;
  entity_list l;
  if (next_list(l) != 0) return -1;
  int solid = -1;
  if (l.code == kListSolid) {
    solid = l.list.empty() ? -1 : l.list[0];
    if (next_list(l) != 0) return -1;
  }
  if (l.code != kListSurface || l.list.empty()) return -1;
  int surface = l.list[0];

  std::vector<int> nedges, edges, flags;
  std::vector<gco::pcurve*> curves;
  auto drop = [&curves]() {
    for (gco::pcurve*& c : curves) free_pcurve(&c);
    return -1;
  };
  for (int d = 0; d < loops; ++d) {
    entity_list e;
    std::vector<int> f;
    if (next_list(e) != 0 || e.code != kListFaceEdges || rd_edge_flags_rec_4x(f) != 0) return drop();
    const int ne = static_cast<int>(e.list.size()), nf = static_cast<int>(f.size());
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
  if (total != header_edges) {
    progress_error("Error in face data - header defines %d edges\n", header_edges);
    progress_error("  but only %d edges are present in the data\n", total);
    progress_error("  Conversion continues with value reset\n");
  }
  if (mapping) {
    for (int& e : edges) {
      e = rezur_map_entry(map, e);
      if (e == -1) e = 0;
    }
    if (solid >= 0) solid = rezur_map_entry(map, solid);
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
  for (int k = 0; k < total; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = flags[k];
    f->edgecurve[k] = curves[k];
  }
  *out = f;
  return 0;
}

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
      for (size_t k = 0; k < 2 && k < l.list.size(); ++k) verts[k] = l.list[k];
      have_verts = true;
    } else if (l.code == kListCurve && !have_curve) {
      if (!l.list.empty()) curve = l.list[0];
      have_curve = true;
    }
  }
  if (faces.size() == 2 && faces[1] <= 0) faces.resize(1);
  if (faces.size() > 2) return -1;
  int32_t fid[2] = {-1, -1}, vid[2];
  for (size_t k = 0; k < faces.size(); ++k) fid[k] = map_number(map, mapping, faces[k]);
  for (int k = 0; k < 2; ++k) vid[k] = map_number(map, mapping, verts[k]);
  if (have_curve) curve = map_number(map, mapping, curve);
  gco::edge* e = create_edge(2200, curve, static_cast<int>(faces.size()), fid, vid);
  if (!e) return -1;
  *out = e;
  return 0;
}

int rd_vertex_pd_4x(const std::vector<int>* map, int mapping, gco::vertex** out) {
  if (!out) return -1;
  std::vector<double> p;
  int count = 0;
  if (read_points_subrecord(1, kSubPoints, 1, &count, p) != 0 || count < 1 || p.size() < 3 || !finite_all(p))
    return -1;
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
    if (next_list(l) != 0 || l.code != kListFaces || static_cast<int>(l.list.size()) != shells[3 * s]) return -1;
    nfaces.push_back(shells[3 * s]);
    for (int f : l.list) faces.push_back(map_number(map, mapping, f));
  }
  const int kind = w[1];
  int complet = w[3];
  if (kind == 20 && n > 1 && complet == 0) complet = 2;
  if (read_options.kwq && !read_options.wireframe_edges) {
    entity_list l;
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

int sort_entity_list(int* list, int* count) {
  if (!list || !count || *count <= 0) return 0;
  std::sort(list, list + *count, std::greater<int>());
  int n = 0;
  while (n < *count && list[n] != 0 && list[n] != -1) ++n;
  *count = n;
  return n;
}
