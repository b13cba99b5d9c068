/*
 * Builds a solid between two offset copies of a psurface: one face per Bezier span on either copy,
 * plus ruled side faces along the sides that stay open. The layout struct turns span, row and
 * column numbers into slot numbers, so a record can name the slot of another that is not filled
 * yet. build_offset_psurface_brep makes the pair, closes its seams, collects the corner points and
 * then runs the face, edge and vertex builders on one scratch block. Those builders must be given
 * the same closure case and a block of at least layout::slots() slots, and they share a corner
 * array indexed by vertex number.
 */
#include "brep/prep/offset_prim.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/prep/offset_surface.h"
#include "brep/shapes/primitives_scratch.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"

namespace {

// A closed direction has no side faces at its ends, and its last corner row or column is the first
// one again. Counts and numbering both depend on this.
enum closure_case { CLOSED_V = 0, CLOSED_U = 1, OPEN = 2 };

// Counts and slot arithmetic of one case.
struct layout {
  closure_case kase = OPEN;
  // nu and nv count spans, p and q are degrees, ncols and nrows count control points. size() alone
  // leaves the last four at 0, which is enough for build_vertices because it reads no control
  // points.
  int nu = 0, nv = 0, p = 0, q = 0, ncols = 0, nrows = 0;
  // C and R are the distinct corner columns and rows of one surface; F, E and V cover both
  // surfaces and the sides between them.
  int C = 0, R = 0, F = 0, E = 0, V = 0;

  // Measures one surface of the pair. The other is indexed with the same counts, so both need
  // equal degrees and equal point grids. Spans are later found by stepping p or q control points,
  // hence the refusal when the Bezier span count fails.
  bool set(closure_case k, const gco::psurface* s) {
    int a = 0, b = 0;
    if (!s || psurface_bezier_spans(s, &a, &b) != 0) return false;
    p = s->degree_u;
    q = s->degree_v;
    ncols = s->ncols;
    nrows = s->nrows;
    return size(k, a, b);
  }
  // Counts of the case; false when the slots would not fit an int.
  bool size(closure_case k, int a, int b) {
    // The tested number is slots() of the open case, the largest of the three: 1 by 1 spans give
    // 14 * 3 + 3 = 45. Widening before the multiplication keeps a * b from wrapping in int.
    if (a < 1 || b < 1 || 14LL * (static_cast<long long>(a) * b + a + b) + 3 > 0x3fffffff)
      return false;
    kase = k;
    nu = a;
    nv = b;
    // Three spans closed in u have 3 corner columns, open ones have 4, since the end of the last
    // span is then a corner of its own.
    C = k == CLOSED_U ? nu : nu + 1;
    R = k == CLOSED_V ? nv : nv + 1;
    const int sides = k == CLOSED_V ? 2 * nv : k == CLOSED_U ? 2 * nu : 2 * nu + 2 * nv;
    F = 2 * nu * nv + sides;
    // One span each way gives 6 faces, 12 edges and 8 vertices when open, and 4, 8 and 4 when
    // closed in v.
    E = 4 * nu * nv + 2 * sides;
    V = 2 * C * R;
    return true;
  }
  // Surface and face per F, edge and curve per E, one slot per vertex, and slot 0 for the solid.
  // One span each way closed in v: 8 + 16 + 4 + 1 = 29.
  int slots() const { return 2 * F + 2 * E + V + 1; }
  // Face numbers.
  int patch(int s, int i, int j) const { return s * nu * nv + j * nu + i; }
  // Side faces by their name: 0 v-min, 1 v-max, 2 u-min, 3 u-max.
  int side(int which, int span) const {
    // In a closed case two of the four names have no faces, yet would still yield a number
    // belonging to another side, so callers must skip them.
    const int b = 2 * nu * nv;
    if (kase == CLOSED_V) return b + (which == 2 ? 0 : nv) + span;
    if (kase == CLOSED_U) return b + (which == 0 ? 0 : nu) + span;
    // Open with nu = 2, nv = 3: u-max span 1 is 12 + 7 + 1 = 20, within F = 22.
    const int off[4] = {0, nu, 2 * nu, 2 * nu + nv};
    return b + off[which] + span;
  }
  // The side surfaces run along the border first and from S1 to S2 second. With S2 on the du x dv
  // side of S1, the normal this gives points out of the solid at v-min and u-max but into it at
  // v-max and u-min, so those two are reversed.
  int side_dirn(int which) const { return which == 0 || which == 3 ? 1 : -1; }
  // Edge numbers.
  int per_surface() const { return R * nu + nv * C; }
  // The u edges of a surface come first, row by row, then its v edges; S2's edges follow S1's. r
  // and c must already be wrapped in a closed direction.
  int uedge(int s, int r, int i) const { return s * per_surface() + r * nu + i; }
  int vedge(int s, int j, int c) const { return s * per_surface() + R * nu + j * C + c; }
  // Connecting edge at corner (r, c) of an open side.
  int conn(int r, int c) const {
    // Open sides number the whole v-min row, the whole v-max row, then the inner rows of u-min and
    // of u-max, so no corner is counted twice. With nu = 2, nv = 3: (0, 1) is b + 1, (3, 1) is b +
    // 4, (1, 2) is b + 8, and the last, (2, 2), is b + 9.
    const int b = 2 * per_surface();
    if (kase == CLOSED_V) return b + (c == 0 ? 0 : nv) + r;
    if (kase == CLOSED_U) return b + (r == 0 ? 0 : nu) + c;
    if (r == 0) return b + c;
    if (r == nv) return b + nu + 1 + c;
    return b + 2 * (nu + 1) + (c == 0 ? 0 : nv - 1) + r - 1;
  }
  int vert(int s, int r, int c) const { return s * C * R + r * C + c; }
  // The row after the last span of a v-closed surface is row 0. Without the wrap, the number would
  // run on into slots of other edges or vertices.
  int wrap_row(int r) const { return kase == CLOSED_V && r == nv ? 0 : r; }
  int wrap_col(int c) const { return kase == CLOSED_U && c == nu ? 0 : c; }
  // Slots.
  int face_slot(int f) const { return 2 * f + 2; }
  int surf_slot(int f) const { return 2 * f + 1; }
  int edge_slot(int e) const { return 2 * F + 1 + e; }
  int curve_slot(int e) const { return 2 * F + 1 + E + e; }
  int vert_slot(int v) const { return 2 * F + 2 * E + 1 + v; }
};

// A degree-1 two-point uv line (u, v, 0, weight 1), knots {0, 1}, origin 0.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
  const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

// One loop of four uses over the unit square (u to umax).
gco::face* unit_square_face(int solid_id, int surface_slot, int dirn, const int* edges,
                            double umax) {
  gco::face* f = create_face(2100, solid_id, surface_slot, 1, 4, dirn);
  if (!f) return nullptr;
  f->nedges[0] = 4;
  const double c[5][2] = {{0, 0}, {umax, 0}, {umax, 1}, {0, 1}, {0, 0}};
  // The edges on the far u side and near v side run with the loop. The other two edges run with
  // increasing u or v while the loop goes back, hence -1; their uv lines still follow the loop.
  const int dir[4] = {1, 1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = dir[k];
    f->edgecurve[k] = uv_line(c[k][0], c[k][1], c[k + 1][0], c[k + 1][1]);
    if (!f->edgecurve[k]) {
      free_face(&f);
      return nullptr;
    }
  }
  return f;
}

// Takes over both records, also on failure: what the block did not accept is freed here, and a
// surface already stored stays with the block. Callers must not free either one.
bool store_face(gco_block* b, const layout& L, int f, gco::psurface* s, gco::face* face) {
  const bool ok = scratch::put(b, L.surf_slot(f), GCO_PSURFACE, s);
  if (!ok) free_psurface(&s);
  if (!ok || !scratch::put(b, L.face_slot(f), GCO_FACE, face)) {
    if (face) free_face(&face);
    return false;
  }
  return true;
}

int build_faces(closure_case k, gco::psurface* s1, gco::psurface* s2, int solid_id,
                gco_block* block) {
  layout L;
  // The slot check comes before the first write, since slot numbers are computed and not checked
  // again one by one.
  if (!L.set(k, s1) || block->count < L.slots()) return -1;
  const gco::psurface* S[2] = {s1, s2};
  auto E = [&](int e) { return L.edge_slot(e); };
  for (int s = 0; s < 2; ++s) {
    for (int j = 0; j < L.nv; ++j) {
      for (int i = 0; i < L.nu; ++i) {
        const int f = L.patch(s, i, j);
        // Order matches the loop of unit_square_face: v-min, u-max, v-max, u-min edge. The wraps
        // make the last patch of a closed direction share its far edge with the first patch.
        const int edges[4] = {E(L.uedge(s, j, i)), E(L.vedge(s, j, L.wrap_col(i + 1))),
                              E(L.uedge(s, L.wrap_row(j + 1), i)), E(L.vedge(s, j, i))};
        gco::psurface* surf = nullptr;
        gco::face* face = nullptr;
        // The base-side patches get -1 and the offset-side ones +1, so the two layers face away
        // from each other.
        if (build_offset_patch_face(S[s], i, j, s == 0 ? -1 : 1, solid_id, L.surf_slot(f),
                                    edges, &surf, &face) != 0 ||
            !store_face(block, L, f, surf, face))
          return -1;
      }
    }
  }
  // u sides (u-min, u-max) along v spans, v sides (v-min, v-max) along u spans.
  for (int which = 0; which < 4; ++which) {
    const bool vside = which < 2;
    // The two ends of a closed direction meet, so there is no gap to cover there.
    if ((vside && k == CLOSED_V) || (!vside && k == CLOSED_U)) continue;
    const int spans = vside ? L.nu : L.nv;
    for (int t = 0; t < spans; ++t) {
      const int f = L.side(which, t);
      gco::psurface* surf = nullptr;
      gco::face* face = nullptr;
      int st;
      if (vside) {
        const int row = which == 0 ? 0 : L.nv;
        // start is a flat control point index, row * ncols + column. Neighbouring spans share a
        // point, so span t begins t * p columns in.
        const int start = (which == 0 ? 0 : L.nrows - 1) * L.ncols + t * L.p;
        // Base edge, connecting edge at the span's end, offset edge, connecting edge at its start.
        // The last span of a closed side ends at connecting edge 0, which is what the wrap gives.
        const int edges[4] = {E(L.uedge(0, row, t)), E(L.conn(row, L.wrap_col(t + 1))),
                              E(L.uedge(1, row, t)), E(L.conn(row, t))};
        st = build_offset_side_face_u(s1, s2, start, L.side_dirn(which), solid_id,
                                      L.surf_slot(f), edges, &surf, &face);
      } else {
        const int col = which == 2 ? 0 : L.nu;
        // Here the span runs up a column, so it starts t * q rows in, at the first or last column.
        const int start = t * L.q * L.ncols + (which == 2 ? 0 : L.ncols - 1);
        const int edges[4] = {E(L.vedge(0, t, col)), E(L.conn(L.wrap_row(t + 1), col)),
                              E(L.vedge(1, t, col)), E(L.conn(t, col))};
        st = build_offset_side_face_v(s1, s2, start, L.side_dirn(which), solid_id,
                                      L.surf_slot(f), edges, &surf, &face);
      }
      if (st != 0 || !store_face(block, L, f, surf, face)) return -1;
    }
  }
  return 0;
}

int build_edges(closure_case k, gco::psurface* s1, gco::psurface* s2, const double* corners,
                gco_block* block) {
  layout L;
  if (!L.set(k, s1) || block->count < L.slots()) return -1;
  const gco::psurface* S[2] = {s1, s2};
  auto FS = [&](int f) { return L.face_slot(f); };
  // Stores a curve and the edge that uses it, and owns the curve from the call on. Its type
  // decides which free function applies when the block refuses it.
  auto put = [&](int e, int f0, int f1, int v0, int v1, int type, void* curve) {
    if (!scratch::put(block, L.curve_slot(e), type, curve)) {
      if (curve && type == GCO_PCURVE) {
        auto* pc = static_cast<gco::pcurve*>(curve);
        free_pcurve(&pc);
      } else if (curve) {
        auto* st = static_cast<gco::string*>(curve);
        free_string(&st);
      }
      return false;
    }
    return scratch::put_edge(block, L.edge_slot(e), L.curve_slot(e), FS(f0), FS(f1),
                             L.vert_slot(v0), L.vert_slot(v1));
  };
  for (int s = 0; s < 2; ++s) {
    for (int r = 0; r < L.R; ++r) {
      for (int i = 0; i < L.nu; ++i) {
        // The edge lies between the patches of rows r - 1 and r. At row 0 the neighbour below is
        // the last patch row if v is closed, otherwise the v-min side face.
        const int below = r > 0 ? L.patch(s, i, r - 1)
                                : k == CLOSED_V ? L.patch(s, i, L.nv - 1) : L.side(0, i);
        const int above = k != CLOSED_V && r == L.nv ? L.side(1, i) : L.patch(s, i, r);
        gco::pcurve* pc = nullptr;
        // With 7 columns and degree 3 both ways, row 1 and span 1 start at 1 * 3 * 7 + 3 = 24,
        // which is point row 3, column 3.
        if (make_span_bezier_curve(S[s], r * L.q * L.ncols + i * L.p, 1, L.p, &pc) != 0 ||
            !put(L.uedge(s, r, i), below, above, L.vert(s, r, i), L.vert(s, r, L.wrap_col(i + 1)),
                 GCO_PCURVE, pc))
          return -1;
      }
    }
    for (int j = 0; j < L.nv; ++j) {
      for (int c = 0; c < L.C; ++c) {
        // Same rule across columns: at column 0 the left neighbour is the last patch of the row if
        // u is closed, otherwise the u-min side face.
        const int left = c > 0 ? L.patch(s, c - 1, j)
                               : k == CLOSED_U ? L.patch(s, L.nu - 1, j) : L.side(2, j);
        const int right = k != CLOSED_U && c == L.nu ? L.side(3, j) : L.patch(s, c, j);
        gco::pcurve* pc = nullptr;
        // A stride of ncols walks up one control point column, so the curve has degree q.
        if (make_span_bezier_curve(S[s], j * L.q * L.ncols + c * L.p, L.ncols, L.q, &pc) != 0 ||
            !put(L.vedge(s, j, c), left, right, L.vert(s, j, c), L.vert(s, L.wrap_row(j + 1), c),
                 GCO_PCURVE, pc))
          return -1;
      }
    }
  }
  // Connecting edges at the corners of the open sides.
  auto connect = [&](int r, int c, int f0, int f1) {
    // The vertex number also indexes the corner array, so the line's ends agree with the points
    // build_vertices stores.
    const int v0 = L.vert(0, r, c), v1 = L.vert(1, r, c);
    gco::string* line = scratch::line_string(corners + 3 * v0, corners + 3 * v1);
    return line && put(L.conn(r, c), f0, f1, v0, v1, GCO_STRING, line);
  };
  bool ok = true;
  if (k == CLOSED_V) {
    for (int s = 0; s < 2 && ok; ++s)
      for (int r = 0; r < L.nv && ok; ++r) {
        // In these loops s picks the side, u-min or u-max, and not the surface. The edge at row 0
        // joins span 0 to the last span, which closes the ring of side faces.
        const int which = s == 0 ? 2 : 3;
        ok = connect(r, s == 0 ? 0 : L.nu, L.side(which, r),
                     L.side(which, r > 0 ? r - 1 : L.nv - 1));
      }
  } else if (k == CLOSED_U) {
    for (int s = 0; s < 2 && ok; ++s)
      for (int c = 0; c < L.nu && ok; ++c)
        ok = connect(s == 0 ? 0 : L.nv, c, L.side(s, c), L.side(s, c > 0 ? c - 1 : L.nu - 1));
  } else {
    for (int s = 0; s < 2 && ok; ++s) {
      // The four corners join a v side to a u side, using the first u-side span on the v-min row
      // and the last on the v-max row.
      const int row = s == 0 ? 0 : L.nv, span = s == 0 ? 0 : L.nv - 1;
      for (int c = 0; c <= L.nu && ok; ++c) {
        const int f0 = c == 0 ? L.side(2, span) : L.side(s, c - 1);
        const int f1 = c == L.nu ? L.side(3, span) : L.side(s, c);
        ok = connect(row, c, f0, f1);
      }
    }
    // Rows 0 and nv are done above, so this covers the inner rows; with nv = 1 there are none.
    for (int s = 0; s < 2 && ok; ++s)
      for (int r = 1; r < L.nv && ok; ++r)
        ok = connect(r, s == 0 ? 0 : L.nu, L.side(2 + s, r - 1), L.side(2 + s, r));
  }
  return ok ? 0 : -1;
}

int build_vertices(closure_case k, int nu, int nv, const double* corners, int solid_id,
                   gco_block* block) {
  layout L;
  if (!L.size(k, nu, nv) || block->count < L.slots()) return -1;
  for (int s = 0; s < 2; ++s) {
    for (int r = 0; r < L.R; ++r) {
      for (int c = 0; c < L.C; ++c) {
        // Edges of surface s by row and span, or by span and column. K is the connecting edge,
        // which the vertices of both surfaces at that corner share.
        auto U = [&](int row, int i) { return L.edge_slot(L.uedge(s, row, i)); };
        auto Vv = [&](int j, int col) { return L.edge_slot(L.vedge(s, j, col)); };
        auto K = [&](int row, int col) { return L.edge_slot(L.conn(row, col)); };
        std::vector<int> e;
        const bool umin = c == 0, umax = c == L.C - 1, vmin = r == 0, vmax = r == L.R - 1;
        if (k == CLOSED_V) {
          if (vmin && (umin || umax)) {
            // At the seam the v span before row 0 is nv - 1. With nv = 1 both entries name the
            // same closed edge, which starts and ends at this vertex.
            e = {U(0, umin ? 0 : nu - 1), Vv(0, c), K(0, c), Vv(nv - 1, c)};
          } else if (vmin) {
            e = {Vv(0, c), Vv(nv - 1, c), U(0, c - 1), U(0, c)};
          } else if (umin || umax) {
            e = {K(r, c), U(r, umin ? 0 : nu - 1), Vv(r - 1, c), Vv(r, c)};
          }
        } else if (k == CLOSED_U) {
          // Column nu - 1 needs no case of its own when u is closed: its next u edge is span nu -
          // 1, which leads back to column 0.
          if (umin && (vmin || vmax)) {
            e = {Vv(vmin ? 0 : nv - 1, 0), U(r, 0), K(r, 0), U(r, nu - 1)};
          } else if (vmin || vmax) {
            e = {Vv(vmin ? 0 : nv - 1, c), K(r, c), U(r, c - 1), U(r, c)};
          } else if (umin) {
            e = {U(r, 0), U(r, nu - 1), Vv(r, 0), Vv(r - 1, 0)};
          }
        } else {
          if ((umin || umax) && (vmin || vmax)) {
            // A corner of an open sheet has three edges: one along u, one along v and the
            // connecting edge.
            e = {U(r, umin ? 0 : nu - 1), Vv(vmin ? 0 : nv - 1, c), K(r, c)};
          } else if (vmin || vmax) {
            e = {K(r, c), Vv(vmin ? 0 : nv - 1, c), U(r, c - 1), U(r, c)};
          } else if (umin || umax) {
            e = {K(r, c), U(r, umin ? 0 : nu - 1), Vv(r - 1, c), Vv(r, c)};
          }
        }
        // A vertex off the seams and borders has the four edges around it. The cases above keep c
        // - 1 and r - 1 from going below 0 here.
        if (e.empty()) e = {U(r, c - 1), U(r, c), Vv(r - 1, c), Vv(r, c)};
        const int v = L.vert(s, r, c);
        gco::vertex* vx = create_vertex(2300, corners + 3 * v, solid_id,
                                        static_cast<int>(e.size()), e.data());
        if (!scratch::put(block, L.vert_slot(v), GCO_VERTEX, vx)) {
          if (vx) free_vertex(&vx);
          return -1;
        }
      }
    }
  }
  return 0;
}

// Side surface of degree d by 1 through S1's and S2's span points start, start + stride, ...
int side_face(const gco::psurface* s1, const gco::psurface* s2, int start, int stride, int d,
              int dirn, int solid_id, int surface_slot, const int* edges,
              gco::psurface** out_surface, gco::face** out_face) {
  auto P = [&](const gco::psurface* s, int idx) {
    return s->rows[idx / s->ncols] + 4 * (idx % s->ncols);
  };
  double origin[3];
  // The first S1 point in absolute coordinates becomes the new surface's origin. S1 and S2 may
  // have different origins, so their points are brought into this common frame.
  for (int x = 0; x < 3; ++x) origin[x] = P(s1, start)[x] + s1->origin[x];
  // Knots number points + degree - 1 = 2d, without extra end knots; degree 2 gives 0, 0, 1, 1.
  std::vector<double> pts(8 * static_cast<size_t>(d + 1)), uk(2 * static_cast<size_t>(d));
  const gco::psurface* S[2] = {s1, s2};
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k <= d; ++k) {
      const double* Q = P(S[row], start + k * stride);
      double* o = &pts[4 * (static_cast<size_t>(row) * (d + 1) + k)];
      // The shift treats x, y and z as plain coordinates, not multiplied by the weight, which is
      // copied unchanged.
      for (int x = 0; x < 3; ++x) o[x] = Q[x] + S[row]->origin[x] - origin[x];
      o[3] = Q[3];
    }
  for (int k = 0; k < d; ++k) {
    uk[k] = 0;
    uk[d + k] = 1;
  }
  const double vk[2] = {0, 1};
  gco::psurface* s = create_psurface(802, d, 1, d + 1, 2, pts.data(), 0.0, uk.data(), vk, origin,
                                     s1->uniform_u, s1->uniform_v, s1->rational, 0, 0,
                                     s1->iges_type, s1->planar);
  if (!s || !s->rows) {
    if (s) free_psurface(&s);
    return -1;
  }
  gco::face* f = unit_square_face(solid_id, surface_slot, dirn, edges, 1.0);
  if (!f) {
    free_psurface(&s);
    return -1;
  }
  *out_surface = s;
  *out_face = f;
  return 0;
}

// Both flags set: built as closed in v.
closure_case case_of(const gco::psurface* base) {
  // With both flags set, the u ends still get side faces and separate vertices, although they
  // coincide in space.
  if (base->vclosed) return CLOSED_V;
  if (base->uclosed) return CLOSED_U;
  return OPEN;
}

}  // namespace

int build_offset_patch_face(const gco::psurface* surface, int i, int j, int dirn, int solid_id,
                            int surface_slot, const int* edges, gco::psurface** out_surface,
                            gco::face** out_face) {
  const int p = surface->degree_u, q = surface->degree_v;
  std::vector<double> pts(4 * static_cast<size_t>(p + 1) * (q + 1));
  for (int r = 0; r <= q; ++r)
    for (int c = 0; c <= p; ++c) {
      // Span (i, j) covers columns i * p to i * p + p and rows j * q to j * q + q; for degree 3
      // and i = 1 that is columns 3 to 6. Points stay relative to the surface's origin, which is
      // passed on below.
      const double* Q = surface->rows[j * q + r] + 4 * (i * p + c);
      for (int x = 0; x < 4; ++x) pts[4 * (static_cast<size_t>(r) * (p + 1) + c) + x] = Q[x];
    }
  std::vector<double> uk(2 * static_cast<size_t>(p)), vk(2 * static_cast<size_t>(q));
  // The vectors start at zero, so filling the upper half makes a clamped 0 to 1 knot vector.
  for (int k = 0; k < p; ++k) uk[p + k] = 1;
  for (int k = 0; k < q; ++k) vk[q + k] = 1;
  gco::psurface* s = create_psurface(802, p, q, p + 1, q + 1, pts.data(), 0.0, uk.data(),
                                     vk.data(), surface->origin, surface->uniform_u,
                                     surface->uniform_v, surface->rational, 0, 0,
                                     surface->iges_type, surface->planar);
  // A surface without rows counts as a failure too. The outputs are written at the very end, so
  // they stay untouched on -1.
  if (!s || !s->rows) {
    if (s) free_psurface(&s);
    return -1;
  }
  gco::face* f = unit_square_face(solid_id, surface_slot, dirn, edges, 1.0);
  if (!f) {
    free_psurface(&s);
    return -1;
  }
  *out_surface = s;
  *out_face = f;
  return 0;
}

// The stride of ncols takes degree_v + 1 points up one column; the u variant below uses stride 1
// along a row.
int build_offset_side_face_v(const gco::psurface* s1, const gco::psurface* s2, int start,
                             int dirn, int solid_id, int surface_slot, const int* edges,
                             gco::psurface** out_surface, gco::face** out_face) {
  return side_face(s1, s2, start, s1->ncols, s1->degree_v, dirn, solid_id, surface_slot, edges,
                   out_surface, out_face);
}

int build_offset_side_face_u(const gco::psurface* s1, const gco::psurface* s2, int start,
                             int dirn, int solid_id, int surface_slot, const int* edges,
                             gco::psurface** out_surface, gco::face** out_face) {
  return side_face(s1, s2, start, 1, s1->degree_u, dirn, solid_id, surface_slot, edges,
                   out_surface, out_face);
}

int make_span_bezier_curve(const gco::psurface* surface, int start, int stride, int degree,
                           gco::pcurve** out) {
  auto P = [&](int idx) {
    return surface->rows[idx / surface->ncols] + 4 * (idx % surface->ncols);
  };
  double origin[3];
  // The curve gets its own origin at its first point, so that point is stored as 0, 0, 0 and the
  // others relative to it.
  for (int x = 0; x < 3; ++x) origin[x] = P(start)[x] + surface->origin[x];
  std::vector<double> pts(4 * static_cast<size_t>(degree + 1)), k(2 * static_cast<size_t>(degree));
  for (int i = 0; i <= degree; ++i) {
    const double* Q = P(start + i * stride);
    for (int x = 0; x < 3; ++x) pts[4 * i + x] = Q[x] + surface->origin[x] - origin[x];
    pts[4 * i + 3] = Q[3];
  }
  for (int i = 0; i < degree; ++i) k[degree + i] = 1;
  const double ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, degree, degree + 1, pts.data(), k.data(), origin, 0, ext,
                                  0, surface->rational, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int build_offset_faces_closed_v(gco::psurface* s1, gco::psurface* s2, int solid_id,
                                gco_block* block) {
  return build_faces(CLOSED_V, s1, s2, solid_id, block);
}
int build_offset_faces_closed_u(gco::psurface* s1, gco::psurface* s2, int solid_id,
                                gco_block* block) {
  return build_faces(CLOSED_U, s1, s2, solid_id, block);
}
int build_offset_faces_open(gco::psurface* s1, gco::psurface* s2, int solid_id,
                            gco_block* block) {
  return build_faces(OPEN, s1, s2, solid_id, block);
}
int build_offset_edges_closed_v(gco::psurface* s1, gco::psurface* s2, const double* corners,
                                gco_block* block) {
  return build_edges(CLOSED_V, s1, s2, corners, block);
}
int build_offset_edges_closed_u(gco::psurface* s1, gco::psurface* s2, const double* corners,
                                gco_block* block) {
  return build_edges(CLOSED_U, s1, s2, corners, block);
}
int build_offset_edges_open(gco::psurface* s1, gco::psurface* s2, const double* corners,
                            gco_block* block) {
  return build_edges(OPEN, s1, s2, corners, block);
}
int build_offset_vertices_closed_v(int nu, int nv, const double* corners, int solid_id,
                                   gco_block* block) {
  return build_vertices(CLOSED_V, nu, nv, corners, solid_id, block);
}
int build_offset_vertices_closed_u(int nu, int nv, const double* corners, int solid_id,
                                   gco_block* block) {
  return build_vertices(CLOSED_U, nu, nv, corners, solid_id, block);
}
int build_offset_vertices_open(int nu, int nv, const double* corners, int solid_id,
                               gco_block* block) {
  return build_vertices(OPEN, nu, nv, corners, solid_id, block);
}

int build_offset_psurface_brep(gco::psurface* base, double offset1, double offset2,
                               const entity_header* header, int solid_slot_id, gco_block* out,
                               bool* pair_failed) {
  if (!base || !base->rows || !out) return -1;
  // Read from the base before any offsetting; the same case then drives every builder below.
  const closure_case k = case_of(base);
  // The pair is made from a copy: the base keeps its opened sides only once the solid exists.
  gco::psurface* work = copy_psurface(&base);
  gco::psurface* S[2] = {nullptr, nullptr};
  const int pair = work ? make_offset_surface_pair(work, offset1, offset2, &S[0], &S[1]) : -1;
  if (work) free_psurface(&work);
  if (pair != 0) {
    // Also set when the copy fails. It is not cleared on other paths, so the caller must
    // initialise it.
    if (pair_failed) *pair_failed = true;
    return -1;
  }
  layout L;
  bool ok = L.set(k, S[0]);
  // Seams closed exactly: closed in v both end rows, closed in u both end columns, take
  // their mean.
  for (gco::psurface* s : S) {
    if (!ok) break;
    // The edge builder reads the seam from the first row or column, while the last patch ends on
    // the last one. Averaging makes both equal: 1.0 and 1.002 become 1.001 twice. This must come
    // before the corners are taken. Weights are left alone.
    for (int c = 0; k == CLOSED_V && c < s->ncols; ++c)
      for (int x = 0; x < 3; ++x) {
        double* a = s->rows[0] + 4 * c + x;
        double* b = s->rows[s->nrows - 1] + 4 * c + x;
        *a = *b = 0.5 * (*a + *b);
      }
    for (int r = 0; k == CLOSED_U && r < s->nrows; ++r)
      for (int x = 0; x < 3; ++x) {
        double* a = s->rows[r] + x;
        double* b = s->rows[r] + 4 * (s->ncols - 1) + x;
        *a = *b = 0.5 * (*a + *b);
      }
    // The control points may just have moved, so values cached for the old ones are dropped.
    free_psurface_iso_cache(&s->cache);
    s->closure_cache = 0;
  }
  std::vector<double> corners;
  if (ok) {
    corners.resize(3 * static_cast<size_t>(L.V));
    for (int s = 0; s < 2; ++s)
      for (int r = 0; r < L.R; ++r)
        for (int c = 0; c < L.C; ++c) {
          // A Bezier span passes through its end control points, so the points at multiples of p
          // and q are the true corners.
          const double* P = S[s]->rows[r * L.q] + 4 * (c * L.p);
          for (int x = 0; x < 3; ++x) corners[3 * L.vert(s, r, c) + x] = P[x] + S[s]->origin[x];
        }
  }
  gco_block b;
  ok = ok && scratch::alloc_slots(header, solid_slot_id, L.slots(), &b);
  if (ok) {
    // The solid is stored first and lists face slots that build_faces fills afterwards.
    std::vector<int32_t> faces(L.F);
    for (int f = 0; f < L.F; ++f) faces[f] = L.face_slot(f);
    const int32_t nf = L.F;
    ok = scratch::put(&b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faces.data())) &&
         build_faces(k, S[0], S[1], 0, &b) == 0 &&
         build_edges(k, S[0], S[1], corners.data(), &b) == 0 &&
         build_vertices(k, L.nu, L.nv, corners.data(), 0, &b) == 0;
  }
  // The builders copy points into new records and never store the pair in the block, so it is
  // freed here on success and failure alike.
  free_psurface(&S[0]);
  free_psurface(&S[1]);
  if (ok) open_degenerate_sides(base);
  return scratch::hand_over(ok, &b, out);
}
