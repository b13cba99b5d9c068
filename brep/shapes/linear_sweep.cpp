/*
 * Builds one solid for each contour swept along a direction between two limits.
 * sweep_contour_solid cuts the contour into n pieces, derives their start points, the limit planes
 * and the numbering, then writes faces, edges and vertices into a block of 10n + 5 slots.
 * orient_linear_sweep has to run before the faces are built: it may exchange the limits and switch
 * the shared sweep record to planes mode, which decides the surface type of the sides for this
 * contour and the later ones. linear_sweep_to_brep numbers the solids on from one another and
 * hands the blocks to revolve_assemble.
 */
#include "brep/shapes/linear_sweep.h"

#include <cmath>
#include <vector>

#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/primitives_scratch.h"
#include "brep/shapes/revolved_faces.h"
#include "brep/shapes/revolved_profile.h"
#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/psol.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"

int split_sweep_contour(int n, const int32_t* ids, gco_block* block, int* npieces,
                        std::vector<int>* per_curve, std::vector<gco::pcurve*>* pieces) {
  if (n < 1 || !ids || !npieces || !per_curve || !pieces) return -1;
  std::vector<gco::pcurve*> all;
  std::vector<int> counts;
  // Curves are split one at a time so that the number of pieces from each is known; the caller
  // needs it to find where a loop's pieces end.
  for (int i = 0; i < n; ++i) {
    int m = 0;
    std::vector<gco::pcurve*> part;
    if (split_pipe_centre_line(1, ids + i, block, &m, &part) != 0) {
      // Pieces from earlier curves are released here and the outputs stay as they were. After
      // success the caller owns the pieces.
      free_pipe_pieces(&all);
      return -1;
    }
    counts.push_back(m);
    all.insert(all.end(), part.begin(), part.end());
  }
  *npieces = static_cast<int>(all.size());
  *per_curve = counts;
  *pieces = all;
  return 0;
}

int orient_linear_sweep(double* points, int n, gco::plswp* sweep) {
  if (!points || n < 1 || !sweep || !sweep->profile) return 0;
  double N[3];
  vec_cross(sweep->profile->frame + 3, sweep->profile->frame + 6, N);
  const double* bottom = points;
  const double* top = points + 3 * n;
  const double d[3] = {top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]};
  // Only the first point's path from bottom to top is compared with the contour normal; zero
  // counts as well oriented. With normal (0,0,1) and limits 5 and 2 along it, the path is
  // (0,0,-3), so the ends are exchanged.
  if (vec_dot(d, N) >= 0) return 0;
  for (int i = 0; i < 9; ++i) std::swap(sweep->frame1[i], sweep->frame2[i]);
  for (int i = 0; i < 3 * n; ++i) std::swap(points[i], points[3 * n + i]);
  // From here on the limits are the two frames, no longer the distances, which have not been
  // exchanged. Code that reads limit_type after this call sees planes mode.
  sweep->limit_type = 0;
  return 1;
}

int project_pcurve_to_plane_along(const gco::pcurve* piece, const double plane[9],
                                  const double dir[3], gco::pcurve** out) {
  if (!piece || piece->kind != 'n' || piece->npoints < 1 || !piece->points || !piece->knots ||
      !plane || !dir || !out)
    return -1;
  double N[3];
  vec_cross(plane + 3, plane + 6, N);
  const double len = vec_norm(N);
  const double D = vec_dot(dir, N);
  // For a unit direction this rejects a sweep within about 0.06 degrees of lying in the plane,
  // where the division by D would throw points far away. A plane whose axes are parallel fails on
  // len.
  if (!(len > 0) || std::fabs(D / len) < 0.001) return -1;
  std::vector<double> pts(4 * piece->npoints);
  for (int i = 0; i < piece->npoints; ++i) {
    double P[3];
    for (int k = 0; k < 3; ++k) P[k] = piece->points[4 * i + k] + piece->origin[k];
    const double v[3] = {P[0] - plane[0], P[1] - plane[1], P[2] - plane[2]};
    // Solves (P + t*dir - plane origin) . N = 0. For the plane z = 5, dir (0,0,1) and P = (1,2,0),
    // t is 5 and the point lands on (1,2,5). The length of N cancels out, so N need not be a unit
    // vector.
    const double t = -vec_dot(v, N) / D;
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = P[k] + t * dir[k];
    // Projection along one direction is an affine map, so moving the poles and keeping weights and
    // knots gives the projected curve exactly, at the same parameters.
    pts[4 * i + 3] = piece->points[4 * i + 3];
  }
  // The piece's origin was added to the poles above, so the new curve must have a zero one.
  const double origin[3] = {0, 0, 0};
  gco::pcurve* pc = create_pcurve(702, piece->degree, piece->npoints, pts.data(), piece->knots,
                                  origin, piece->trim_flag, piece->extents, piece->uniform,
                                  piece->rational, piece->closed, piece->iges_type, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int build_sweep_cap_face(const std::vector<gco::pcurve*>& pieces,
                         const std::vector<int>& loop_pieces, const double dir[3], int dirn,
                         const double plane[9], int solid, int plane_id, const int* edges,
                         gco::plane** plane_out, gco::face** face_out) {
  double N[3];
  vec_cross(plane + 3, plane + 6, N);
  std::vector<gco::pcurve*> curves;
  for (gco::pcurve* pc : pieces) {
    gco::pcurve* uv = nullptr;
    if (pcurve_to_limit_plane_uv_pcurve(pc, dir, plane, plane + 3, plane + 6, &uv) != 0) {
      // Releases the uv curves made for the earlier pieces.
      free_uv_curve_list(curves);
      return -1;
    }
    curves.push_back(uv);
  }
  const int n = static_cast<int>(pieces.size());
  // The cap's edges run the way the pieces do, so the directions are all 1; which side the face
  // looks to is left to dirn.
  std::vector<int> uses(edges, edges + n), dirs(n, 1);
  gco::face* f = nullptr;
  if (make_face_with_loops(solid, plane_id, dirn, loop_pieces, uses, dirs, curves, &f) != 0)
    return -1;
  // The face refers to its plane by id only, so it can be made first; it then has to be freed if
  // the plane fails.
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(N, plane), plane, plane + 3,
                                plane + 6);
  if (!pl) {
    free_face(&f);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}

int build_sweep_tcyl_face(const gco::pcurve* piece, const double dir[3], double d1, double d2,
                          int solid, int surface_id, int dirn, const int edges[4],
                          gco::tcylinder** surface_out, gco::face** face_out) {
  // The directrix holds offsets from the contour, not positions: dir (0,0,1) with distances 2 and
  // 7 gives (0,0,2) to (0,0,7). The piece itself stays in the contour plane.
  const double ends[6] = {d1 * dir[0], d1 * dir[1], d1 * dir[2], d2 * dir[0], d2 * dir[1], d2 * dir[2]};
  gco::string* directrix = create_string({{302, 2, ends}});
  if (!directrix) return -1;
  void* dv = directrix;
  void* cv = const_cast<gco::pcurve*>(piece);
  gco::tcylinder* tc = create_tcylinder(1100, d1, d2, GCO_STRING, &dv, GCO_PCURVE, &cv);
  free_string(&directrix);
  // A record that came back without its directrix or its curve counts as a failure too.
  if (!tc || !tc->directrix || !tc->curve) {
    if (tc) free_tcylinder(&tc);
    return -1;
  }
  double u0 = 0, u1 = 1;
  get_pcurve_extents(piece, &u0, &u1);
  // Around the rectangle: along the bottom edge, up the next piece's side edge, then back along
  // the top edge and down this piece's own side edge. The last two are therefore used against
  // their direction.
  const int dirs[4] = {1, 1, -1, -1};
  gco::face* f = nullptr;
  if (uv_rectangle_face(u0, u1, d1, d2, solid, surface_id, edges, dirs, dirn, &f) != 0) {
    free_tcylinder(&tc);
    return -1;
  }
  *surface_out = tc;
  *face_out = f;
  return 0;
}

int build_sweep_psurface_face(const gco::pcurve* piece, const double dir[3],
                              const double plane1[9], const double plane2[9], int solid,
                              int surface_id, int dirn, const int edges[4],
                              gco::psurface** surface_out, gco::face** face_out) {
  if (!piece || piece->kind != 'n' || piece->npoints < 2 || !piece->knots) return -1;
  const int m = piece->npoints;
  // The surface is ruled between two copies of the piece, one projected onto each plane. Both keep
  // the piece's weights and knots, so a ruling joins points of equal parameter and follows the
  // sweep direction.
  std::vector<double> rows[2];
  const double* planes[2] = {plane1, plane2};
  for (int r = 0; r < 2; ++r) {
    std::vector<double> P(3 * m);
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < 3; ++k) P[3 * i + k] = piece->points[4 * i + k] + piece->origin[k];
    if (project_points_to_plane(P.data(), m, dir, planes[r], planes[r] + 3, planes[r] + 6) != 0)
      return -1;
    for (int i = 0; i < m; ++i) {
      for (int k = 0; k < 3; ++k) rows[r].push_back(P[3 * i + k]);
      rows[r].push_back(piece->points[4 * i + 3]);
    }
  }
  // The bottom row comes first, which makes v = 0 the bottom and v = 1 the top. A piece of 4 poles
  // gives a net of 8.
  std::vector<double> net = rows[0];
  net.insert(net.end(), rows[1].begin(), rows[1].end());
  const double vknots[2] = {0.0, 1.0}, origin[3] = {0, 0, 0};
  gco::psurface* ps = create_psurface(802, piece->degree, 1, m, 2, net.data(), 0.0, piece->knots,
                                      vknots, origin, 0, 0, piece->rational, 0, 0, 0, 0);
  if (!ps) return -1;
  const int nk = pcurve_knot_count(piece->degree, m);
  const int dirs[4] = {1, 1, -1, -1};
  gco::face* f = nullptr;
  // u covers the full knot range of the piece, from the first knot to the last.
  if (uv_rectangle_face(piece->knots[0], piece->knots[nk - 1], 0.0, 1.0, solid, surface_id, edges,
                        dirs, dirn, &f) != 0) {
    free_psurface(&ps);
    return -1;
  }
  *surface_out = ps;
  *face_out = f;
  return 0;
}

namespace {

// One solid's numbering; piece k's neighbours are taken within its loop.
struct sweep_layout {
  // Slot positions in a block of 10n + 5. For n = 4: solid 0, bottom plane and face 1-2, top 3-4,
  // side surfaces and faces 5-12, bottom, top and side edges 13-24, their curves 25-36, bottom
  // vertices 37-40, top vertices 41-44. Members return positions within the block; id() adds base
  // and gives the number that records use to refer to each other.
  int n, base;
  std::vector<int> next, prev;
  int id(int pos) const { return base + pos; }
  int side_face(int k) const { return 2 * k + 6; }
  int bottom_edge(int k) const { return 2 * n + 5 + k; }
  int top_edge(int k) const { return 3 * n + 5 + k; }
  int side_edge(int k) const { return 4 * n + 5 + k; }
  // Curves are stored in the same order as the three groups of n edges, so a curve sits 3n slots
  // after its edge.
  int curve_of(int e) const { return e + 3 * n; }
  int bottom_vertex(int k) const { return 8 * n + 5 + k; }
  int top_vertex(int k) const { return 9 * n + 5 + k; }
};

// Covers the record types that put_or_free is called with. Passing it another type needs a branch
// here, or a failed put would leave the record allocated.
void free_record(int type, void* rec) {
  if (!rec) return;
  if (type == GCO_TCYLINDER) {
    auto* r = static_cast<gco::tcylinder*>(rec);
    free_tcylinder(&r);
  } else if (type == GCO_PSURFACE) {
    auto* r = static_cast<gco::psurface*>(rec);
    free_psurface(&r);
  } else if (type == GCO_PLANE) {
    auto* r = static_cast<gco::plane*>(rec);
    free_plane(&r);
  } else if (type == GCO_FACE) {
    auto* r = static_cast<gco::face*>(rec);
    free_face(&r);
  } else if (type == GCO_PCURVE) {
    auto* r = static_cast<gco::pcurve*>(rec);
    free_pcurve(&r);
  } else if (type == GCO_STRING) {
    auto* r = static_cast<gco::string*>(rec);
    free_string(&r);
  }
}

// Takes over the record whatever the outcome: after false it has been freed, and the caller must
// not free it again.
bool put_or_free(gco_block* blk, int pos, int type, void* rec) {
  if (scratch::put(blk, pos, type, rec)) return true;
  free_record(type, rec);
  return false;
}

bool build_sweep_faces(const gco::plswp* sw, const std::vector<gco::pcurve*>& pieces,
                       const std::vector<int>& loop_pieces, const double P1[9], const double P2[9],
                       const sweep_layout& L, gco_block* blk) {
  const int n = L.n;
  for (int cap = 0; cap < 2; ++cap) {
    std::vector<int> edges(n);
    for (int k = 0; k < n; ++k) edges[k] = L.id(cap == 0 ? L.bottom_edge(k) : L.top_edge(k));
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    const int pos = cap == 0 ? 1 : 3;
    // The planes face along the sweep's upward side, so the bottom face is reversed with -1 to
    // look out of the solid, while the top keeps 1.
    if (build_sweep_cap_face(pieces, loop_pieces, sw->direction, cap == 0 ? -1 : 1,
                             cap == 0 ? P1 : P2, L.base, L.id(pos), edges.data(), &pl, &f) != 0)
      return false;
    if (!put_or_free(blk, pos, GCO_PLANE, pl)) {
      // The face is not in the block yet, so it has to be freed by hand; the plane is already
      // gone.
      free_face(&f);
      return false;
    }
    if (!put_or_free(blk, pos + 1, GCO_FACE, f)) return false;
  }
  for (int k = 0; k < n; ++k) {
    // Same order as uv_rectangle_face is given directions for: bottom, far side, top, near side.
    // The far side edge is the one that starts at the next piece's start point.
    const int edges[4] = {L.id(L.bottom_edge(k)), L.id(L.side_edge(L.next[k])),
                          L.id(L.top_edge(k)), L.id(L.side_edge(k))};
    const int pos = 2 * k + 5;
    gco::face* f = nullptr;
    void* surf = nullptr;
    int type;
    // Read after orientation, so a sweep given by distances whose ends were exchanged gets ruled
    // surfaces here in place of tabulated cylinders.
    if (sw->limit_type == 1) {
      gco::tcylinder* tc = nullptr;
      if (build_sweep_tcyl_face(pieces[k], sw->direction, sw->limit1, sw->limit2, L.base,
                                L.id(pos), 1, edges, &tc, &f) != 0)
        return false;
      surf = tc;
      type = GCO_TCYLINDER;
    } else {
      gco::psurface* ps = nullptr;
      if (build_sweep_psurface_face(pieces[k], sw->direction, P1, P2, L.base, L.id(pos), 1, edges,
                                    &ps, &f) != 0)
        return false;
      surf = ps;
      type = GCO_PSURFACE;
    }
    if (!put_or_free(blk, pos, type, surf)) {
      free_face(&f);
      return false;
    }
    if (!put_or_free(blk, pos + 1, GCO_FACE, f)) return false;
  }
  return true;
}

bool build_sweep_edges(const gco::plswp* sw, const std::vector<gco::pcurve*>& pieces,
                       const double P1[9], const double P2[9], const double* pts,
                       const sweep_layout& L, gco_block* blk) {
  const int n = L.n;
  for (int k = 0; k < n; ++k) {
    for (int top = 0; top < 2; ++top) {
      gco::pcurve* pc = nullptr;
      if (project_pcurve_to_plane_along(pieces[k], top ? P2 : P1, sw->direction, &pc) != 0) {
        progress_error("Error in linear sweep - edge curve cannot be projected\n");
        return false;
      }
      const int e = top ? L.top_edge(k) : L.bottom_edge(k);
      if (!put_or_free(blk, L.curve_of(e), GCO_PCURVE, pc)) return false;
      // An edge ends at the start vertex of the next piece. In a loop of one closed piece next[k]
      // is k, so both ends are the same vertex.
      const int v0 = top ? L.top_vertex(k) : L.bottom_vertex(k);
      const int v1 = top ? L.top_vertex(L.next[k]) : L.bottom_vertex(L.next[k]);
      if (!scratch::put_edge(blk, e, L.id(L.curve_of(e)), L.id(top ? 4 : 2), L.id(L.side_face(k)),
                             L.id(v0), L.id(v1)))
        return false;
    }
    // pts holds the n bottom points first and the n top points after them, so piece k's pair lies
    // n points apart.
    gco::string* s = scratch::line_string(pts + 3 * k, pts + 3 * (n + k));
    if (!s || !put_or_free(blk, L.curve_of(L.side_edge(k)), GCO_STRING, s)) return false;
    // A side edge lies between the side faces of its own piece and the previous one, and runs from
    // bottom to top, as the directions in the side faces assume.
    if (!scratch::put_edge(blk, L.side_edge(k), L.id(L.curve_of(L.side_edge(k))),
                           L.id(L.side_face(k)), L.id(L.side_face(L.prev[k])),
                           L.id(L.bottom_vertex(k)), L.id(L.top_vertex(k))))
      return false;
  }
  return true;
}

bool build_sweep_vertices(const double* pts, const sweep_layout& L, gco_block* blk) {
  for (int top = 0; top < 2; ++top)
    for (int k = 0; k < L.n; ++k) {
      // Three edges meet at a vertex: the one arriving from the previous piece, the one leaving
      // with this piece, and the side edge.
      const int32_t edges[3] = {L.id(top ? L.top_edge(L.prev[k]) : L.bottom_edge(L.prev[k])),
                                L.id(top ? L.top_edge(k) : L.bottom_edge(k)), L.id(L.side_edge(k))};
      gco::vertex* v = create_vertex(2300, pts + 3 * (top * L.n + k), L.base, 3, edges);
      if (!scratch::put(blk, top ? L.top_vertex(k) : L.bottom_vertex(k), GCO_VERTEX, v)) {
        if (v) free_vertex(&v);
        return false;
      }
    }
  return true;
}

bool sweep_contour_solid(gco_slot* request, gco::plswp* sw, const gco::cont_sol* cs,
                         gco_block* block, int base, gco_block* blk) {
  // The curves of all loops are put into one list so that pieces are numbered through the whole
  // contour; curves_per_loop keeps the loop borders.
  std::vector<int32_t> ids;
  std::vector<int> curves_per_loop;
  for (int d = 0; d < cs->n_doms; ++d) {
    const gco::cont_dom* dom = cs->doms ? cs->doms[d] : nullptr;
    if (!dom || dom->n_curves < 1 || !dom->curve_ids) {
      progress_error("Error in linear sweep - empty contour loop\n");
      return false;
    }
    ids.insert(ids.end(), dom->curve_ids, dom->curve_ids + dom->n_curves);
    curves_per_loop.push_back(dom->n_curves);
  }
  if (ids.empty()) {
    progress_error("Error in linear sweep - empty contour loop\n");
    return false;
  }
  int n = 0;
  std::vector<int> per_curve;
  std::vector<gco::pcurve*> pieces;
  if (split_sweep_contour(static_cast<int>(ids.size()), ids.data(), block, &n, &per_curve,
                          &pieces) != 0)
    return false;
  // Frees the pieces on whichever return is taken. They are needed until the edges are built,
  // since faces and edges are both derived from them.
  struct pieces_owner {
    std::vector<gco::pcurve*>* p;
    ~pieces_owner() { free_pipe_pieces(p); }
  } owner{&pieces};
  sweep_layout L;
  L.n = n;
  L.base = base;
  L.next.resize(n);
  L.prev.resize(n);
  std::vector<int> loop_pieces;
  {
    // c runs over curves and k over pieces. Loops of 2 and 1 curves that split into 1, 3 and 2
    // pieces give loop_pieces {4, 2}; next[3] is then 0 and next[5] is 4, so neighbours never
    // cross from one loop to another.
    int c = 0, k = 0;
    for (int nc : curves_per_loop) {
      int m = 0;
      for (int i = 0; i < nc; ++i) m += per_curve[c++];
      loop_pieces.push_back(m);
      for (int i = 0; i < m; ++i) {
        L.next[k + i] = k + (i + 1) % m;
        L.prev[k + i] = k + (i + m - 1) % m;
      }
      k += m;
    }
  }
  // Start points of the pieces, moved to the bottom and the top.
  std::vector<double> pts(6 * n);
  // Only start points are computed. The end of a piece is taken to be the start of the next one,
  // so a loop's curves must follow each other head to tail and close.
  for (int k = 0; k < n; ++k) {
    const double t0 = 0.0;
    if (eval_pcurve_points(pieces[k], 1, &t0, 1, &pts[3 * k]) != 0) return false;
    for (int i = 0; i < 3; ++i) pts[3 * (n + k) + i] = pts[3 * k + i];
  }
  double P1[9], P2[9];
  const double* dir = sw->direction;
  // Remembers the mode at entry, because orient_linear_sweep may set limit_type to 0 before the
  // later test.
  const bool by_distance = sw->limit_type == 1;
  if (by_distance) {
    // The limits are the contour plane moved by the two distances.
    for (int i = 0; i < 9; ++i) P1[i] = P2[i] = sw->profile->frame[i];
    // Only the origins move, the first three numbers of a frame; the axes stay those of the
    // contour plane, so the two caps are parallel.
    for (int i = 0; i < 3; ++i) {
      P1[i] += sw->limit1 * dir[i];
      P2[i] += sw->limit2 * dir[i];
    }
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < 3; ++i) {
        pts[3 * k + i] += sw->limit1 * dir[i];
        pts[3 * (n + k) + i] += sw->limit2 * dir[i];
      }
  } else {
    for (int i = 0; i < 9; ++i) {
      P1[i] = sw->frame1[i];
      P2[i] = sw->frame2[i];
    }
    // The two halves of pts start out equal and are moved along the sweep direction, one onto each
    // plane.
    if (project_points_to_plane(pts.data(), n, dir, P1, P1 + 3, P1 + 6) != 0 ||
        project_points_to_plane(pts.data() + 3 * n, n, dir, P2, P2 + 3, P2 + 6) != 0)
      return false;
  }
  if (orient_linear_sweep(pts.data(), n, sw) == 1) {
    // P1 and P2 are local copies, so they have to follow the exchange already made in the points
    // and the record; P1 must stay the plane of the bottom points.
    for (int i = 0; i < 9; ++i) std::swap(P1[i], P2[i]);
    // Now in planes mode, the record names the planes it is built between.
    if (by_distance)
      for (int i = 0; i < 9; ++i) {
        // The distances are no longer used once the mode has changed. With limits 5 and 2 along
        // the normal, frame1 now lies at 2 and frame2 at 5, and a later contour of the same sweep
        // starts from these, already in order.
        sw->frame1[i] = P1[i];
        sw->frame2[i] = P2[i];
      }
  }
  if (!scratch::alloc_slots(request->header, 0, 10 * n + 5, blk)) return false;
  blk->slots[0].id = 0;
  // Bottom and top face first, then the sides in piece order: n + 2 faces in one shell, holes
  // included.
  std::vector<int32_t> faceids = {L.id(2), L.id(4)};
  for (int k = 0; k < n; ++k) faceids.push_back(L.id(L.side_face(k)));
  const int32_t nf = n + 2;
  if (!scratch::put(blk, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faceids.data())))
    return false;
  // The three steps fill separate slots and refer to one another by computed id, so a face can
  // name edges that do not exist yet. The first failure stops the chain and leaves blk partly
  // filled for the caller.
  return build_sweep_faces(sw, pieces, loop_pieces, P1, P2, L, blk) &&
         build_sweep_edges(sw, pieces, P1, P2, pts.data(), L, blk) &&
         build_sweep_vertices(pts.data(), L, blk);
}

}  // namespace

int linear_sweep_to_brep(gco_slot* request, gco_block* block, gco_block* out) {
  gco::psol* ps = request && request->record ? static_cast<gco::psol*>(request->record) : nullptr;
  // kind has to be tested before the cast below, as it decides what prim points to.
  if (!ps || ps->rec_type != GCO_PSOL || ps->kind != 8 || !ps->prim || !block || !out) {
    progress_error("Error in linear sweep - no linear sweep record\n");
    return -1;
  }
  auto* sw = static_cast<gco::plswp*>(ps->prim);
  if (!sw->profile || sw->profile->n_sols < 1 || !sw->profile->sols) {
    progress_error("Error in linear sweep - no contour\n");
    return -1;
  }
  std::vector<gco_block> parts;
  int base = 0;
  bool ok = true;
  // sw is shared by the contours and may be changed by one of them, so their order matters.
  for (int s = 0; ok && s < sw->profile->n_sols; ++s) {
    const gco::cont_sol* cs = sw->profile->sols[s];
    if (!cs) {
      progress_error("Error in linear sweep - no contour\n");
      ok = false;
      break;
    }
    // The block is added before it is built, so that a partly filled one is in parts as well when
    // the build fails.
    parts.push_back(gco_block{});
    ok = sweep_contour_solid(request, sw, cs, block, base, &parts.back());
    // The next solid's ids follow on from this one's: after a contour of 4 pieces, with 45 slots,
    // they start at 45.
    base += parts.back().count;
  }
  // Called after a failure too, with ok false, so that the blocks built so far are handed over in
  // either case.
  return revolve_assemble(ok, parts, out);
}
