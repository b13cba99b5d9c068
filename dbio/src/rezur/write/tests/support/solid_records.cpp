/*
 * Decodes the records a writer left in a scratch part, and builds two small solids to feed such a
 * writer. Decoding turns the record bytes into numbered records with their sub-records, which the
 * lookup helpers then search by code, link list or number. The solids are assembled bottom up, and
 * the references that point upward or across, such as an edge's faces, are patched in once the ids
 * exist. Lookups return pointers into the decoded records, so these must outlive the pointers.
 */
#include "support/solid_records.h"

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"

namespace write_fixture {

namespace {
using bytes = std::vector<unsigned char>;
int be16(const bytes& b, size_t at) { return at + 2 <= b.size() ? (b[at] << 8 | b[at + 1]) : -1; }
long long be32(const bytes& b, size_t at) {
  if (at + 4 > b.size()) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}
// The face keeps its uses in one flat run across the loops, and `at` walks it. Loops of 4 and 1
// uses give five entries, the last belonging to the second loop. `curves` follows the same flat
// order and must hold a curve for each use.
int add_face(entity_block* b, int surf, const std::vector<std::vector<int>>& loops,
             const std::vector<std::vector<int>>& dirs, std::vector<gco::pcurve*> curves) {
  int nuses = 0;
  for (const auto& l : loops) nuses += static_cast<int>(l.size());
  gco::face* f = create_face(2100, 0, surf, static_cast<int>(loops.size()), nuses, 1);
  int at = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = static_cast<int>(loops[l].size());
    for (size_t k = 0; k < loops[l].size(); ++k, ++at) {
      f->edgeptr[at] = loops[l][k];
      f->direction[at] = dirs[l][k];
      f->edgecurve[at] = curves[static_cast<size_t>(at)];
    }
  }
  return b->add(GCO_FACE, f, 'm', 'g');
}
// The plane equation is 0x + 0y + 1z - z0 = 0, hence the negated height as its fourth coefficient.
gco::plane* plane_z(double z) {
  const double org[3] = {0, 0, z}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  return create_plane(2500, 0, 0, 1, -z, org, u, v);
}
}  // namespace

std::vector<const decoded_sub*> decoded_record::all(int code) const {
  std::vector<const decoded_sub*> out;
  for (const auto& s : subs)
    if (s.code == code) out.push_back(&s);
  return out;
}
const decoded_sub* decoded_record::first(int code) const {
  for (const auto& s : subs)
    if (s.code == code) return &s;
  return nullptr;
}
// Takes the nth list with this code, counting from 0 and passing over links with other codes.
// Pointers begin at byte 4, two bytes each in single precision and four in double, so 12 data
// bytes hold four or two of them. An empty result can mean no such list or one without pointers.
std::vector<int> decoded_record::link(int list_code, int precision, int nth) const {
  for (const decoded_sub* s : all(2304)) {
    if (be16(s->data, 0) != list_code) continue;
    if (nth-- > 0) continue;
    std::vector<int> out;
    for (size_t at = 4; at + 2 * precision <= s->data.size(); at += 2 * precision)
      out.push_back(precision == 2 ? static_cast<int>(be32(s->data, at)) : be16(s->data, at));
    return out;
  }
  return {};
}

// Records lie back to back, and each length, in 16-bit words with the header included, leads to
// the next. A length shorter than the header or past the end stops the walk, and the records
// decoded so far are returned.
std::vector<decoded_record> decode_records(const scratch_part& p) {
  const bytes b = p.records();
  const bytes lf1 = p.list_file(rezur_write::kLfIndex);
  const int pr = p.precision;
  std::vector<decoded_record> out;
  size_t at = 0;
  while (at + 4 * pr <= b.size()) {
    const long long len = pr == 2 ? be32(b, at) : be16(b, at);
    const long long num = pr == 2 ? be32(b, at + 4) : be16(b, at + 2);
    if (len < 2 * pr || at + 2 * len > b.size()) break;
    decoded_record r;
    r.number = static_cast<int>(num);
    // The type is not in the record itself but in byte 1 of its 16-byte index entry; record 3 has
    // its type at byte 33. When the index is too short for the number, the type is left as it was
    // initialised.
    if (lf1.size() >= 16u * r.number) r.type = lf1[16 * (r.number - 1) + 1];
    long long w = 2 * pr;
    while (w < len) {
      const int head = be16(b, at + 2 * w);
      int code = 0;
      long long n = 0;
      if (head & 0x8000) {
        code = head - 32768;
        n = be16(b, at + 2 * w + 2);
        w += 2;
      } else {
        code = head & ~31;
        n = head & 31;
        w += 1;
      }
      decoded_sub s;
      s.code = code;
      s.data.assign(b.begin() + static_cast<long>(at + 2 * w), b.begin() + static_cast<long>(at + 2 * (w + n)));
      r.subs.push_back(s);
      w += n;
    }
    out.push_back(r);
    at += static_cast<size_t>(2 * len);
  }
  return out;
}

// Returns the first match, or null when no record has the number. The pointer refers into the
// caller's vector and is lost if that vector changes.
const decoded_record* record_number(const std::vector<decoded_record>& r, int n) {
  for (const auto& x : r)
    if (x.number == n) return &x;
  return nullptr;
}

std::vector<int> sub_words(const decoded_sub& s) {
  std::vector<int> out;
  for (size_t at = 0; at + 2 <= s.data.size(); at += 2) {
    const int w = be16(s.data, at);
    // be16 gives 0 to 65535, so the upper half is folded back to negative values: 65534 becomes
    // -2.
    out.push_back(w >= 32768 ? w - 65536 : w);
  }
  return out;
}

// `skip_bytes` passes over whatever precedes the reals in the data. A tail shorter than one real
// is ignored.
std::vector<double> sub_reals(const decoded_sub& s, int precision, int skip_bytes) {
  std::vector<double> out;
  const size_t step = precision == 2 ? 8 : 4;
  for (size_t at = static_cast<size_t>(skip_bytes); at + step <= s.data.size(); at += step)
    out.push_back(precision == 2 ? rezur_write::get_real_double(&s.data[at]) : rezur_write::get_real_single(&s.data[at]));
  return out;
}

// Points are spaced evenly and the knots equal their parameters, so 3 points give 0, 0.5 and 1. A
// single point takes parameter 0, which avoids dividing zero by zero.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1, int npoints) {
  std::vector<double> pts;
  for (int i = 0; i < npoints; ++i) {
    const double t = npoints > 1 ? static_cast<double>(i) / (npoints - 1) : 0.0;
    pts.insert(pts.end(), {u0 + t * (u1 - u0), v0 + t * (v1 - v0), 0.0, 1.0});
  }
  std::vector<double> knots;
  for (int i = 0; i < npoints; ++i) knots.push_back(npoints > 1 ? static_cast<double>(i) / (npoints - 1) : 0.0);
  const double origin[3] = {0, 0, 0};
  return nurbs_curve(1, pts, knots, origin, 0);
}

// Three two-sided faces share two vertices and three edges. Face i runs along edge i and back
// along edge i + 1, so each edge is used once in each direction and the shell closes.
solid_ids add_lune_solid(entity_block* b) {
  solid_ids ids;
  for (int i = 0; i < 3; ++i) ids.surfaces.push_back(b->add(GCO_PLANE, plane_z(i), 'm', 'g'));
  const double south[3] = {0, 0, -1}, north[3] = {0, 0, 1};
  const int vs = b->add(GCO_VERTEX, create_vertex(2300, south, 0, 0, nullptr), 'm', 'g');
  const int vn = b->add(GCO_VERTEX, create_vertex(2300, north, 0, 0, nullptr), 'm', 'g');
  ids.vertices = {vs, vn};
  // Edges e2, e0, e1 in ascending gco id; the faces use e0 first.
  int curve[3], edge[3];
  for (int k : {2, 0, 1}) {
    curve[k] = b->string({{0, 0, 1, 0.1 * k, 0, -1}});
    // The block's string call takes no subordinate flag, so it is set on the header afterwards,
    // matching the 'g' given to the other parts of the solid.
    b->block.slots[curve[k]].header->subordinate = 'g';
    ids.curves.push_back(curve[k]);
    const int32_t verts[2] = {vn, vs};
    const int32_t faces[2] = {0, 0};
    edge[k] = b->add(GCO_EDGE, create_edge(2200, curve[k], 2, faces, verts), 'm', 'g');
    // Filled in creation order, so ids.edges holds e2, e0, e1 and ids.edges[0] is not edge[0]. The
    // same goes for ids.curves.
    ids.edges.push_back(edge[k]);
  }
  for (int i = 0; i < 3; ++i) {
    const int a = edge[i], c = edge[(i + 1) % 3];
    ids.faces.push_back(add_face(b, ids.surfaces[static_cast<size_t>(i)], {{a, c}}, {{1, -1}},
                                 {uv_line(0, 1, 0, -1), uv_line(1, -1, 1, 1)}));
  }
  for (int k = 0; k < 3; ++k) {
    auto* e = static_cast<gco::edge*>(b->block.slots[edge[k]].record);
    e->faceid[0] = ids.faces[static_cast<size_t>(k)];
    // Edge k is the second edge of the face before it, which is face (k + 2) % 3: edge 0 lies on
    // faces 0 and 2. This waits until the faces exist, as the edges were created with placeholder
    // face ids.
    e->faceid[1] = ids.faces[static_cast<size_t>((k + 2) % 3)];
  }
  const int32_t ve[3] = {edge[0], edge[1], edge[2]};
  for (int v : ids.vertices) {
    auto* vx = static_cast<gco::vertex*>(b->block.slots[v].record);
    vx->ncurves = 3;
    // Each vertex gets an array of its own, so the two records never share one.
    vx->edgelist = new int32_t[3]{ve[0], ve[1], ve[2]};
  }
  const int32_t nf[1] = {3};
  const int32_t fl[3] = {ids.faces[0], ids.faces[1], ids.faces[2]};
  ids.solid = b->add(GCO_BSOLID, create_bsolid(2400, 0, 1, nf, fl), 'm', 'n');
  return ids;
}

// Edge k runs from corner k to corner k + 1, closing the square at corner 0. With `lone_points`
// above zero, a vertex at the centre forms a second loop of one use, written as the negated vertex
// id, and its uv curve repeats the centre that many times.
solid_ids add_square_sheet(entity_block* b, double side, int lone_points) {
  solid_ids ids;
  ids.surfaces.push_back(b->add(GCO_PLANE, plane_z(0), 'm', 'g'));
  const double c[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (const auto& p : c) {
    const double xyz[3] = {p[0], p[1], 0};
    ids.vertices.push_back(b->add(GCO_VERTEX, create_vertex(2300, xyz, 0, 0, nullptr), 'm', 'g'));
  }
  const double lone[3] = {side / 2, side / 2, 0};
  const int lv = lone_points > 0 ? b->add(GCO_VERTEX, create_vertex(2300, lone, 0, 0, nullptr), 'm', 'g') : -1;
  if (lv >= 0) ids.vertices.push_back(lv);
  std::vector<gco::pcurve*> curves;
  std::vector<int> uses;
  for (int k = 0; k < 4; ++k) {
    const int a = k, d = (k + 1) % 4;
    const int cu = b->string({{c[a][0], c[a][1], 0, c[d][0], c[d][1], 0}});
    b->block.slots[cu].header->subordinate = 'g';
    const int32_t verts[2] = {ids.vertices[static_cast<size_t>(a)], ids.vertices[static_cast<size_t>(d)]};
    const int32_t faces[1] = {0};
    ids.curves.push_back(cu);
    ids.edges.push_back(b->add(GCO_EDGE, create_edge(2200, cu, 1, faces, verts), 'm', 'g'));
    uses.push_back(ids.edges.back());
    curves.push_back(uv_line(c[a][0], c[a][1], c[d][0], c[d][1]));
  }
  int f = -1;
  if (lv >= 0) {
    curves.push_back(uv_line(side / 2, side / 2, side / 2, side / 2, lone_points));
    f = add_face(b, ids.surfaces[0], {uses, {-lv}}, {{1, 1, 1, 1}, {1}}, curves);
  } else {
    f = add_face(b, ids.surfaces[0], {uses}, {{1, 1, 1, 1}}, curves);
  }
  ids.faces.push_back(f);
  for (int e : ids.edges) static_cast<gco::edge*>(b->block.slots[e].record)->faceid[0] = f;
  for (int k = 0; k < 4; ++k) {
    auto* vx = static_cast<gco::vertex*>(b->block.slots[ids.vertices[static_cast<size_t>(k)]].record);
    vx->ncurves = 2;
    // Corner k ends edge k + 3 and starts edge k, modulo 4, so corner 0 lists edges 3 and 0. The
    // centre vertex is outside this loop and keeps an empty list.
    vx->edgelist = new int32_t[2]{ids.edges[static_cast<size_t>((k + 3) % 4)], ids.edges[static_cast<size_t>(k)]};
  }
  const int32_t nf[1] = {1};
  const int32_t fl[1] = {f};
  ids.solid = b->add(GCO_OSOLID, create_bsolid(2400, 1, 1, nf, fl), 'm', 'n');
  return ids;
}

}  // namespace write_fixture
