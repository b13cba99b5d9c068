/*
 * Turns a pipe into a B-rep: the centre line gives m pieces, and over them one or two tube layers
 * (outer wall, bore) are built, each piece carrying two half-turn side faces per layer. convert
 * first fills the layers with surfaces, curves, planes and vertex points, then wraps them in
 * faces, edges and vertices. All slot numbers come from layout, so records can name each other
 * before they exist. A record put in the scratch block is nulled in its layer, so the final layer
 * cleanup frees just what was not handed over. A chain of arcs that closes on itself has its ends
 * merged last.
 */
#include "brep/shapes/pipe_brep.h"

#include <cmath>
#include <vector>

#include "brep/shapes/pcurve_origin.h"
#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_faces.h"
#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/surface_range.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Slot numbers of the layout.
struct layout {
  // m counts the centre line pieces, s the layers; below, i is a layer, k a piece and h a half of
  // the section. With m = 2, s = 1 the side surface and face pairs fill 3 to 10, the end plane and
  // face 11 and 12, edges 13 to 22, their curves 23 to 32, vertices 33 to 38, so count() is 39.
  int m, s;
  // Per layer, station j (0 to m) has the half arcs 4j and 4j + 1, and piece k the seams 4k + 2
  // and 4k + 3: 2(m + 1) + 2m edges.
  int E() const { return 4 * m + 2; }
  int V() const { return 2 * m + 2; }
  int d() const { return 4 * m * s + 5; }
  int surface(int i, int k, int h) const { return 3 + 4 * (m * i + k) + 2 * h; }
  int face(int i, int k, int h) const { return surface(i, k, h) + 1; }
  int end_plane() const { return 4 * m * s + 3; }
  int edge(int i, int e) const { return d() + E() * i + e; }
  int curve(int i, int e) const { return d() + E() * s + E() * i + e; }
  int vertex(int i, int v) const { return d() + 2 * E() * s + V() * i + v; }
  int count() const { return 14 * m * s + 6 * s + 5; }
};

// Null unless header and record both say psol, the kind is 7 and the path is not empty; the kind
// must be tested before prim is cast.
const gco::ppipe* pipe_of(const gco_slot* slot) {
  if (!slot || !slot->record || !slot->header || slot->header->type != GCO_PSOL) return nullptr;
  const auto* p = static_cast<const gco::psol*>(slot->record);
  if (p->rec_type != GCO_PSOL || p->kind != 7 || !p->prim) return nullptr;
  const auto* pp = static_cast<const gco::ppipe*>(p->prim);
  if (pp->n_path < 1 || !pp->path_ids) return nullptr;
  return pp;
}

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s->header->type : 0;
}

// Layer count and radii; false (reported) for a radius that is not positive.
bool layer_radii(const gco::ppipe* p, int* s, double radii[2]) {
  // The negated comparison refuses a NaN radius too.
  if (!(p->outer_radius > 0.0)) {
    progress_error("Error: pipe radius %g is not positive\n", p->outer_radius);
    return false;
  }
  radii[0] = p->outer_radius;
  // A second layer needs an inner radius between 0 and the outer one: 5 with 3 gives two layers, 5
  // with 0 or 5 gives one.
  radii[1] = p->inner_radius;
  *s = p->inner_radius > 0.0 && p->outer_radius - p->inner_radius > 0.0 ? 2 : 1;
  return true;
}

gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0}, origin[3] = {0.0, 0.0, 0.0}, ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

// Edge ids (layer-local) of the side face of piece k, half h.
void side_edges(int k, int h, bool bend, int out[4]) {
  // The ids follow the box sides of build_pipe_side_face: low v, high u, high v, low u. On a bend
  // u runs around the section and v along the piece, elsewhere the reverse. Half 1 starts at the
  // pi seam, hence the exchanged seams. For k = 0, h = 1 a bend gives 1, 2, 5, 3 and any other
  // piece 3, 5, 2, 1.
  const int seam0 = 4 * k + 2, seam_pi = 4 * k + 3, start = 4 * k + h, end = 4 * k + 4 + h;
  const int seam_lo = h == 0 ? seam0 : seam_pi, seam_hi = h == 0 ? seam_pi : seam0;
  if (bend) {
    const int e[4] = {start, seam_hi, end, seam_lo};
    for (int q = 0; q < 4; ++q) out[q] = e[q];
  } else {
    const int e[4] = {seam_lo, end, seam_hi, start};
    for (int q = 0; q < 4; ++q) out[q] = e[q];
  }
}

bool put_solid_and_caps(const layout& L, pipe_layer* layers, const double* radii, gco_block* b) {
  std::vector<int32_t> faces;
  // Faces sit at the even slots 2 to 4ms + 4, both caps included.
  for (int f = 2; f <= 4 * L.m * L.s + 4; f += 2) faces.push_back(f);
  const int32_t nf = static_cast<int32_t>(faces.size());
  if (!scratch::put(b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faces.data()))) return false;
  for (int end = 0; end < 2; ++end) {
    std::vector<int> edges;
    // One cap takes the arcs of every layer, outer ones first, so a hollow pipe ends in a ring.
    for (int i = 0; i < L.s; ++i) {
      edges.push_back(L.edge(i, end == 0 ? 0 : 4 * L.m));
      edges.push_back(L.edge(i, end == 0 ? 1 : 4 * L.m + 1));
    }
    const int ps = end == 0 ? 1 : L.end_plane();
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    if (build_pipe_cap_face(layers[0].planes[end], end == 0 ? -1 : 1, radii, L.s, 0, ps,
                            edges.data(), &pl, &f) != 0)
      return false;
    // A failed put leaves the record with the caller, so both are freed here; once the plane is in
    // the block, only the face is left to free.
    if (!scratch::put(b, ps, GCO_PLANE, pl)) {
      free_plane(&pl);
      free_face(&f);
      return false;
    }
    if (!scratch::put(b, ps + 1, GCO_FACE, f)) {
      free_face(&f);
      return false;
    }
  }
  return true;
}

int side_faces(int m, int s, pipe_layer* layers, gco_block* b, bool analytic) {
  const layout L{m, s};
  for (int i = 0; i < s; ++i)
    for (int k = 0; k < m; ++k)
      for (int h = 0; h < 2; ++h) {
        // A reference, so that nulling rec after its put clears the layer's own pointer and
        // free_pipe_layer does not free a surface the block now owns.
        void*& rec = layers[i].surfaces[2 * k + h];
        double box[4];
        bool bend = false;
        if (analytic) {
          auto* sr = static_cast<gco::srevolution*>(rec);
          srev_param_box(sr, box);
          // A revolved conic is a bend; a surface with another profile curve has its parameters
          // the other way round, as the spline surfaces do.
          bend = sr->curve && sr->curve->curve_type == GCO_CONIC;
        } else {
          psurface_param_box(static_cast<gco::psurface*>(rec), box);
        }
        int local[4], edges[4];
        side_edges(k, h, bend, local);
        for (int q = 0; q < 4; ++q) edges[q] = L.edge(i, local[q]);
        // Exchanging u and v flips the surface normal, so bends and other pieces take opposite
        // signs. The inner layer flips once more, because there the material lies outside the
        // tube.
        const int dirn = (bend ? 1 : -1) * (i == 0 ? 1 : -1);
        gco::face* f = nullptr;
        if (build_pipe_side_face(box, 0, L.surface(i, k, h), edges, dirn, &f) != 0) return -1;
        if (!scratch::put(b, L.face(i, k, h), GCO_FACE, f)) {
          free_face(&f);
          return -1;
        }
        if (!scratch::put(b, L.surface(i, k, h), layers[i].surface_type, rec)) return -1;
        rec = nullptr;
      }
  return 0;
}

int edges_of(int m, int s, pipe_layer* layers, gco_block* b, bool rebase) {
  const layout L{m, s};
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j <= m; ++j)
      for (int h = 0; h < 2; ++h) {
        const int e = 4 * j + h;
        int f0, f1;
        // An arc lies between the pieces before and after its station; at the two ends a cap face
        // takes the place of the absent neighbour.
        if (j == 0) {
          f0 = 2;
          f1 = L.face(i, 0, h);
        } else if (j == m) {
          f0 = L.end_plane() + 1;
          f1 = L.face(i, m - 1, h);
        } else {
          f0 = L.face(i, j - 1, h);
          f1 = L.face(i, j, h);
        }
        // Half 0 runs from vertex 2j to 2j + 1 and half 1 back again, closing the circle. The
        // directions 1, 1, -1, -1 of the side faces depend on this and on seams running from
        // station k to k + 1.
        const int v0 = L.vertex(i, 2 * j + h), v1 = L.vertex(i, 2 * j + 1 - h);
        if (!scratch::put_edge(b, L.edge(i, e), L.curve(i, e), f0, f1, v0, v1)) return -1;
      }
    for (int k = 0; k < m; ++k)
      for (int a = 0; a < 2; ++a) {
        const int e = 4 * k + 2 + a;
        if (!scratch::put_edge(b, L.edge(i, e), L.curve(i, e), L.face(i, k, 0), L.face(i, k, 1),
                               L.vertex(i, 2 * k + a), L.vertex(i, 2 * k + 2 + a)))
          return -1;
      }
    for (int e = 0; e < L.E(); ++e) {
      void*& rec = layers[i].curves[e];
      const int type = layers[i].curve_types[e];
      // Must come before the put, while the layer still holds the curve; the analytic way passes
      // its curves on unchanged.
      if (rebase && type == GCO_PCURVE) pcurve_origin_to_first_point(static_cast<gco::pcurve*>(rec));
      if (!scratch::put(b, L.curve(i, e), type, rec)) return -1;
      rec = nullptr;
    }
  }
  return 0;
}

bool ends_close_turn(gco_block* block, const gco::ppipe* p) {
  const int n = p->n_path;
  if (n < 2) return false;
  for (int k = 0; k < n; ++k)
    if (slot_type(block, p->path_ids[k]) != GCO_CONIC) return false;
  const auto* first = static_cast<const gco::conic*>(gco_slot_at(block, p->path_ids[0])->record);
  const auto* last = static_cast<const gco::conic*>(gco_slot_at(block, p->path_ids[n - 1])->record);
  // Compares the last arc's end with the first arc's start: four quarter arcs from 0 to 2 pi leave
  // a remainder of 0 and pass, three leave pi / 2 and fail.
  if (!(2.0 * kPi - std::fabs(last->end_angle - first->start_angle) < 0.001)) return false;
  // The sweep test alone takes any two arcs of one frame; the ends must meet as well.
  double a[6], z[6];
  if (curve_end_points_by_id(block, p->path_ids[0], a) != 0 ||
      curve_end_points_by_id(block, p->path_ids[n - 1], z) != 0)
    return false;
  // Distance from the start of the first arc to the end of the last; the tolerance grows with the
  // pipe, 0.01 for an outer radius of 10.
  const double gap = std::hypot(std::hypot(a[0] - z[3], a[1] - z[4]), a[2] - z[5]);
  return gap < 0.001 * p->outer_radius;
}

int convert(const gco_slot* pipe_slot, gco_block* block, gco_block* out, bool analytic) {
  const gco::ppipe* p = pipe_of(pipe_slot);
  if (!p || !block || !out) return -1;
  int s = 1;
  double radii[2];
  if (!layer_radii(p, &s, radii)) return -1;
  pipe_layer layers[2];
  std::vector<gco::pcurve*> pieces;
  int m = 0;
  // The analytic way makes one piece per path entry, while the spline way learns m only from
  // splitting the curves, so layout has to wait for both.
  if (analytic) {
    m = p->n_path;
    for (int i = 0; i < s; ++i)
      if (build_pipe_analytic_surfaces(p, radii[i], m, p->path_ids, block, &layers[i]) != 0) {
        free_pipe_layer(&layers[0]);
        return -1;
      }
  } else {
    if (split_pipe_centre_line(p->n_path, p->path_ids, block, &m, &pieces) != 0) return -1;
    for (int i = 0; i < s; ++i)
      if (build_pipe_spline_surfaces(p, radii[i], pieces, &layers[i]) != 0) {
        free_pipe_layer(&layers[0]);
        free_pipe_pieces(&pieces);
        return -1;
      }
    // The pieces are needed only while the surfaces are built.
    free_pipe_pieces(&pieces);
  }
  const layout L{m, s};
  gco_block b;
  bool ok = scratch::alloc_slots(pipe_slot->header, pipe_slot->id, L.count(), &b) &&
            put_solid_and_caps(L, layers, radii, &b);
  if (ok)
    ok = (analytic ? build_pipe_analytic_faces(m, s, layers, &b)
                   : build_pipe_spline_faces(m, s, layers, &b)) == 0 &&
         (analytic ? build_pipe_analytic_edges(m, s, layers, &b)
                   : build_pipe_spline_edges(m, s, layers, &b)) == 0 &&
         build_pipe_vertices(m, s, layers, &b) == 0;
  // Last, because it rewires faces, edges and vertices that must already be in their slots.
  if (ok && analytic && ends_close_turn(block, p)) ok = close_pipe_ring(m, s, &b) == 0;
  for (pipe_layer& l : layers) free_pipe_layer(&l);
  return scratch::hand_over(ok, &b, out);
}

}  // namespace

// Returns 1 for the analytic way, 0 for the spline way. The 0 result can change block: strings of
// the path become pcurves in their own slots, so the path ids stay valid.
int classify_pipe_centre_line(int n, const int32_t* ids, gco_block* block) {
  if (n < 1 || !ids || !block) return 0;
  if (n == 1) {
    const int t = slot_type(block, ids[0]);
    if (t == GCO_CONIC) return 1;
    if (t != GCO_STRING) return 0;
    // A string of one section of more than two points bends at its inner points: it goes
    // the spline way, one piece per segment. Any other string stays, and the analytic way
    // takes only a single straight segment.
    const auto* str = static_cast<const gco::string*>(gco_slot_at(block, ids[0])->record);
    if (str->nsections != 1 || !str->sections || str->sections[0].npoints <= 2) return 1;
  } else {
    bool all_conics = true;
    for (int k = 0; k < n; ++k)
      if (slot_type(block, ids[k]) != GCO_CONIC) all_conics = false;
    if (all_conics) return 1;
  }
  for (int k = 0; k < n; ++k) {
    // The type is read afresh each time, so an id listed twice is converted once. For string,
    // conic, string the two strings change and the conic stays.
    if (slot_type(block, ids[k]) != GCO_STRING) continue;
    gco_slot* slot = gco_slot_at(block, ids[k]);
    auto* str = static_cast<gco::string*>(slot->record);
    gco::pcurve* pc = nullptr;
    // A string that cannot be converted keeps its record and type; otherwise record and header
    // type change together, since later code casts by the header type.
    if (string_to_pcurve(str, &pc) != 0 || !pc) continue;
    free_string(&str);
    slot->record = pc;
    slot->header->type = GCO_PCURVE;
  }
  return 0;
}

int convert_pipe_to_brep(const gco_slot* pipe_slot, gco_block* block, gco_block* out) {
  const gco::ppipe* p = pipe_of(pipe_slot);
  if (!p || !block || !out) return -1;
  // Has to run before convert, which reads the path curves in the form left here.
  const bool analytic = classify_pipe_centre_line(p->n_path, p->path_ids, block) == 1;
  return convert(pipe_slot, block, out, analytic);
}

int convert_analytic_pipe_to_brep(const gco_slot* pipe_slot, gco_block* block, gco_block* out) {
  // Skips the classification, so the path strings are not turned into pcurves.
  return convert(pipe_slot, block, out, true);
}

int build_pipe_cap_face(const gco::plane* plane, int dirn, const double* radii, int s, int solid,
                        int plane_slot, const int* edges, gco::plane** plane_out,
                        gco::face** face_out) {
  if (!plane || !radii || !edges || !plane_out || !face_out || s < 1) return -1;
  // Entries start null, so a failure partway leaves the list with built curves and nulls for the
  // cleanup.
  std::vector<gco::pcurve*> curves(2 * s, nullptr);
  std::vector<int> loops, uses, dirs;
  bool ok = true;
  for (int i = 0; i < s && ok; ++i) {
    for (int h = 0; h < 2 && ok; ++h) {
      gco::pcurve*& c = curves[2 * i + h];
      ok = uv_arc_pcurve(h * kPi, (h + 1) * kPi, radii[i], &c) == 0;
      if (!ok) break;
      c->iges_type = 1;
      // The inner loop runs the other way round, as a hole: its arcs go pi to 0, then 2 pi to pi,
      // still end to end, and its edges are used with direction -1.
      if (i > 0) reverse_pcurve_with_cache(&c);
      uses.push_back(edges[2 * i + h]);
      dirs.push_back(i == 0 ? 1 : -1);
    }
    loops.push_back(2);
  }
  gco::plane* pl = ok ? create_plane(2500, plane->a, plane->b, plane->c, plane->d, plane->org,
                                     plane->uvec, plane->vvec)
                      : nullptr;
  gco::face* f = nullptr;
  // The curves belong to the face once it is made; on failure they, and the plane if there is one,
  // are freed here.
  if (!pl || make_face_with_loops(solid, plane_slot, dirn, loops, uses, dirs, curves, &f) != 0) {
    free_uv_curve_list(curves);
    if (pl) free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}

int build_pipe_side_face(const double box[4], int solid, int surface_slot, const int edges[4],
                         int dirn, gco::face** out) {
  if (!box || !edges || !out) return -1;
  const double u0 = box[0], v0 = box[1], u1 = box[2], v1 = box[3];
  // The four lines go once around the box, each starting where the previous one ends. The last two
  // run towards lower parameters, against their edges, hence direction -1.
  std::vector<gco::pcurve*> curves = {uv_line(u0, v0, u1, v0), uv_line(u1, v0, u1, v1),
                                      uv_line(u1, v1, u0, v1), uv_line(u0, v1, u0, v0)};
  const std::vector<int> loops = {4}, uses(edges, edges + 4), dirs = {1, 1, -1, -1};
  gco::face* f = nullptr;
  if (make_face_with_loops(solid, surface_slot, dirn, loops, uses, dirs, curves, &f) != 0) {
    free_uv_curve_list(curves);
    return -1;
  }
  *out = f;
  return 0;
}

int build_pipe_spline_faces(int m, int s, pipe_layer* layers, gco_block* b) {
  return side_faces(m, s, layers, b, false);
}
int build_pipe_analytic_faces(int m, int s, pipe_layer* layers, gco_block* b) {
  return side_faces(m, s, layers, b, true);
}
int build_pipe_spline_edges(int m, int s, pipe_layer* layers, gco_block* b) {
  return edges_of(m, s, layers, b, true);
}
int build_pipe_analytic_edges(int m, int s, pipe_layer* layers, gco_block* b) {
  return edges_of(m, s, layers, b, false);
}

int build_pipe_vertices(int m, int s, const pipe_layer* layers, gco_block* b) {
  const layout L{m, s};
  for (int i = 0; i < s; ++i)
    for (int j = 0; j <= m; ++j)
      for (int a = 0; a < 2; ++a) {
        // Each vertex touches both arcs of its station, the seam leaving it (if j < m) and the one
        // arriving (if j > 0): three edges at the pipe's ends, four between. With j = 1, a = 0
        // these are 4, 5, 6 and 2.
        std::vector<int> e = {L.edge(i, 4 * j), L.edge(i, 4 * j + 1)};
        if (j < m) e.push_back(L.edge(i, 4 * j + 2 + a));
        if (j > 0) e.push_back(L.edge(i, 4 * j - 2 + a));
        const double* p = &layers[i].vertices[3 * (2 * j + a)];
        if (!scratch::put_vertex(b, L.vertex(i, 2 * j + a), p, e.data(), static_cast<int>(e.size())))
          return -1;
      }
  return 0;
}

// Merges station m into station 0 and takes the caps out of the solid. Works in place, so after -1
// the block may be half changed and is only fit to be released.
int close_pipe_ring(int m, int s, gco_block* b) {
  const layout L{m, s};
  if (!b || m < 1 || b->count < L.count()) return -1;
  auto rec = [&](int id) { return b->slots[id].record; };
  // Without caps nothing joins the layers, so each becomes a shell of its own: m = 4, s = 2 gives
  // two shells of 8 faces.
  std::vector<int32_t> nfaces(s, 2 * m), faces;
  for (int i = 0; i < s; ++i)
    for (int k = 0; k < m; ++k)
      for (int h = 0; h < 2; ++h) faces.push_back(L.face(i, k, h));
  gco::bsolid* solid = create_bsolid(2400, 0, s, nfaces.data(), faces.data());
  if (!solid) return -1;
  auto* old = static_cast<gco::bsolid*>(rec(0));
  free_bsolid(&old);
  b->slots[0].record = solid;
  b->slots[2].id = -1;
  b->slots[L.end_plane() + 1].id = -1;
  for (int i = 0; i < s; ++i) {
    for (int h = 0; h < 2; ++h) {
      auto* f = static_cast<gco::face*>(rec(L.face(i, m - 1, h)));
      // The arc is searched for because its position in the loop depends on the kind of piece, see
      // side_edges.
      for (int q = 0; q < 4; ++q)
        if (f->edgeptr[q] == L.edge(i, 4 * m + h)) f->edgeptr[q] = L.edge(i, h);
      // faceid[0] held the start cap; the last piece now takes its place beside the first.
      static_cast<gco::edge*>(rec(L.edge(i, h)))->faceid[0] = L.face(i, m - 1, h);
    }
    for (int a = 0; a < 2; ++a) {
      const int seam = L.edge(i, 4 * (m - 1) + 2 + a);
      static_cast<gco::edge*>(rec(seam))->vertid[1] = L.vertex(i, a);
      auto* v = static_cast<gco::vertex*>(rec(L.vertex(i, a)));
      // The first station's vertex had no arriving seam; the last piece's seam now ends there and
      // becomes its fourth edge. The old vertex is freed only after its point and solid have been
      // copied.
      std::vector<int32_t> e(v->edgelist, v->edgelist + v->ncurves);
      e.push_back(seam);
      gco::vertex* nv = create_vertex(2300, v->org, v->solid, static_cast<int>(e.size()), e.data());
      if (!nv) return -1;
      free_vertex(&v);
      b->slots[L.vertex(i, a)].record = nv;
    }
  }
  // The old block is released only after the copy has succeeded, and b then takes over the copy's
  // slots.
  gco_block nb;
  if (copy_brep_block(b, 0, &nb) != 0) return -1;
  scratch::release(b);
  *b = nb;
  return 0;
}
