// The first vertex-fix stage: over-determined vertices placed on three surfaces, the other
// psurfaces moved or turned to pass through them.

#include "brep/fixer/vertex_fix_multi.h"

#include <algorithm>
#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/faces/face_boundary.h"
#include "brep/fixer/tcyl_classify.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/fixer/vertex_fix_support.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/psurface_eval.h"

namespace {

double dist2(const double* a, const double* b) {
  double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

gco::psurface* psurface_of(gco_block* block, int surf) {
  return gco_record_of<gco::psurface>(block, surf, GCO_PSURFACE);
}

// Leads from an entry of the face table to its surface through the face record; -1 when there is
// no such record.
int face_surface(gco_block* block, const face_data& f) {
  gco::face* fr = gco_record_of<gco::face>(block, f.face, GCO_FACE);
  return fr ? fr->surfid : -1;
}

// The first face of face_data on surface surf, or -1.
int face_of_surface(gco_block* block, const std::vector<face_data>& faces, int nfaces, int surf) {
  // Several faces may lie on one surface; the first in table order stands for it wherever a plan
  // needs a face.
  for (int i = 0; i < nfaces && i < (int)faces.size(); ++i)
    if (face_surface(block, faces[i]) == surf) return i;
  return -1;
}

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns 1 as soon as one gap is strictly above fix_tol; a gap equal to it does not count.
int out_state(const vertex_data& v, double fix_tol) {
  for (int k = 0; k < v.nsurf && k < (int)v.gaps.size(); ++k)
    if (read_work_gap(v.gaps[k]) > fix_tol) return 1;
  return 0;
}

// Appends vertex vi to the face's list; false when the list is full (the face's edge count).
bool append_to_face(multi_face_plan* fp, const face_data& f, int vi) {
  // room 0 means not set yet, and the first append takes it from the face's nreal. Vertices to
  // turn through and the extra vertices added later share this room: with nreal 4 a fifth entry is
  // refused.
  if (fp->room == 0) fp->room = f.nreal;
  if ((int)fp->list.size() >= fp->room) {
    if (fix_debug) progress_debug("Multiple fixed vertex situation - solution not available\n");
    return false;
  }
  fp->list.push_back(vi);
  return true;
}

// Surfaces of the vertex that are not adjustable, in surfaces order.
std::vector<int> fixed_surfaces(const vertex_data& v, const multi_vertex_plan& plan) {
  std::vector<int> out;
  // The surfaces not adjustable are those that must meet in the vertex; planning goes on until
  // fewer than four of them are left.
  for (int k = 0; k < v.nsurf && k < (int)v.surfaces.size(); ++k)
    if (!contains(plan.adjustable, v.surfaces[k])) out.push_back(v.surfaces[k]);
  return out;
}

void place_vertex(gco_block* block, const vertex_data& v, const multi_vertex_plan& plan) {
  if (plan.defining.size() < 3) return;
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (vx) {
    double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
    // P starts at the current org, which picks the solution when the surfaces meet in more than
    // one point. The org is written only when the intersection succeeds.
    if (intersect_three_surfaces_strict(block, plan.defining[0], plan.defining[1],
                                        plan.defining[2], P) == 0) {
      vx->org[0] = P[0];
      vx->org[1] = P[1];
      vx->org[2] = P[2];
    }
  }
  if (fix_debug)
    progress_debug("Vertex %d fixed thro surfaces %d, %d, %d\n", v.vertex, plan.defining[0],
                   plan.defining[1], plan.defining[2]);
}

}  // namespace

void offset_point(const double p[3], const double offset[3], double out[3]) {
  out[0] = p[0] + offset[0];
  out[1] = p[1] + offset[1];
  out[2] = p[2] + offset[2];
}

void copy_point3(const double from[3], double to[3]) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Collects the psurfaces of a vertex that may be turned as a whole. Corner codes 1 to 4 are left
// out, since those surfaces are adjusted by moving the corner instead. A non-crossing edge at this
// vertex also rules a surface out; empty slots do not count against it.
int find_rotatable_surfaces(gco_block* block, int index, const std::vector<vertex_data>& vertices,
                            const std::vector<edge_data>& edges, std::vector<int>* out) {
  out->clear();
  if (index < 0 || index >= (int)vertices.size()) return 0;
  const vertex_data& v = vertices[index];
  for (int k = 0; k < v.nsurf && k < (int)v.surfaces.size(); ++k) {
    int s = v.surfaces[k];
    int code = k < (int)v.codes.size() ? v.codes[k] : 0;
    if (!fix_is_psurface(block, s) || !(code == 0 || (code >= 5 && code <= 8))) continue;
    bool all_crossing = true;
    for (int j = 0; j < v.nsurf; ++j) {
      const edge_data* e = vertex_slot_edge(v, j, edges);
      if (e && (e->surf1 == s || e->surf2 == s) && e->type != 2) all_crossing = false;
    }
    if (all_crossing) out->push_back(s);
  }
  return (int)out->size();
}

// Counts the other vertices on the face's edges that lie on more than three surfaces. The count
// ranks the candidates for turning, because turning a face shifts it at those vertices too.
int count_face_multi_vertices(int index, int face, const std::vector<vertex_data>& vertices,
                              const std::vector<edge_data>& edges,
                              const std::vector<face_data>& faces, std::vector<int>* scratch) {
  scratch->clear();
  if (face < 0 || face >= (int)faces.size()) return 0;
  const face_data& f = faces[face];
  for (int k = 0; k < f.nreal && k < (int)f.list.size(); ++k) {
    int ei = f.list[k];
    if (ei < 0 || ei >= (int)edges.size()) continue;
    for (int w : {edges[ei].start, edges[ei].end}) {
      if (w < 0 || w >= (int)vertices.size() || w == index) continue;
      // A vertex is usually the end of two of the face's edges, so it is looked up first to count
      // it once.
      if (vertices[w].nsurf > 3 && !contains(*scratch, w)) scratch->push_back(w);
    }
  }
  return (int)scratch->size();
}

// Splits the vertex's surfaces into three defining ones, whose intersection fixes the point, and
// adjustable ones that are then fitted to it. Corner psurfaces are taken first, and if too many
// surfaces remain, psurfaces to turn follow. Only the plan is written here, not geometry.
int plan_multi_surface_vertex(gco_block* block, int index, int nfaces,
                              const std::vector<vertex_data>& vertices,
                              const std::vector<edge_data>& edges,
                              const std::vector<face_data>& faces, multi_vertex_work* work) {
  if (index < 0 || index >= (int)vertices.size() || index >= (int)work->vertices.size()) return 0;
  const vertex_data& v = vertices[index];
  multi_vertex_plan& plan = work->vertices[index];
  int ns = v.nsurf < (int)v.surfaces.size() ? v.nsurf : (int)v.surfaces.size();
  plan.defining.clear();
  plan.adjustable.clear();
  // Psurfaces with the vertex on a corner of their box.
  for (int k = 0; k < ns; ++k) {
    int s = v.surfaces[k];
    bool ps = fix_is_psurface(block, s) != 0;
    int code = k < (int)v.codes.size() ? v.codes[k] : 0;
    if (ps && code >= 1 && code <= 4)
      plan.adjustable.push_back(s);
    else
      plan.defining.push_back(s);
    // Stops as soon as three surfaces are left. With five surfaces A to E and corner codes on A
    // and C, C brings the rest down to 5 - 2 = 3, so D and E join B as defining and ndef becomes
    // 3.
    if (ps && v.nsurf - (int)plan.adjustable.size() < 4) {
      for (int j = k + 1; j < ns; ++j) plan.defining.push_back(v.surfaces[j]);
      break;
    }
  }
  if (v.nsurf - (int)plan.adjustable.size() <= 3) {
    plan.ndef = (int)plan.defining.size();
    return 0;
  }
  // Psurfaces to turn through the vertex, fewest other multi-surface vertices first.
  std::vector<int> cand, scratch;
  find_rotatable_surfaces(block, index, vertices, edges, &cand);
  std::vector<std::pair<int, int>> keyed;  // key, surface
  for (int s : cand) {
    int f = face_of_surface(block, faces, nfaces, s);
    if (f < 0) continue;
    keyed.push_back({count_face_multi_vertices(index, f, vertices, edges, faces, &scratch), s});
  }
  // The stable sort keeps the vertex's surface order among candidates with equal counts, so the
  // plan does not depend on the sort's inner workings.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                     return a.first < b.first;
                   });
  // The first pass left too many defining surfaces. The list is filled again below only if turning
  // brings the rest under four; the corner surfaces already found stay adjustable.
  plan.defining.clear();
  for (const auto& ks : keyed) {
    int T = ks.second;
    std::vector<int> fixed = fixed_surfaces(v, plan);
    // With four surfaces left, taking T away settles the defining three. Their intersection is
    // tried first, and if it fails T stays fixed and the next candidate gets its turn. The point
    // itself is dropped, as the vertex is placed later.
    if (fixed.size() == 4) {
      std::vector<int> rest;
      for (int s : fixed)
        if (s != T) rest.push_back(s);
      if (rest.size() == 3) {
        gco::vertex* vx = fix_vertex_record(block, v.vertex);
        if (!vx) continue;
        double P[3] = {vx->org[0], vx->org[1], vx->org[2]};
        if (intersect_three_surfaces_strict(block, rest[0], rest[1], rest[2], P) != 0) continue;
      }
    }
    plan.adjustable.push_back(T);
    int f = face_of_surface(block, faces, nfaces, T);
    if (f >= 0 && f < (int)work->faces.size()) {
      multi_face_plan& fp = work->faces[f];
      bool listed = false;
      // The first nrot entries of a face's list are the vertices to turn it through. The same
      // vertex is entered once, even if planned again.
      for (int r = 0; r < fp.nrot && r < (int)fp.list.size(); ++r)
        if (fp.list[r] == index) listed = true;
      if (!listed && append_to_face(&fp, faces[f], index)) ++fp.nrot;
    }
    fixed = fixed_surfaces(v, plan);
    if (fixed.size() < 4) {
      plan.defining = fixed;
      plan.ndef = (int)fixed.size();
      return 0;
    }
  }
  return 0;
}

// Turns a face's surface rigidly about an axis through a centre C so that it passes through vertex
// list[k - 1]. Depth picks the centre. With two vertices and depth 0, the first turn takes list[1]
// about the farthest corner; the second has k = 1 and depth 1 and takes list[0] about the vertex
// of list[1], so the first fit is kept.
void rotate_surface_through_vertices(gco_block* block, const std::vector<face_data>& faces,
                                     int face, int k, int depth, const std::vector<int>& list,
                                     const std::vector<vertex_data>& vertices) {
  // Each further turn is one level deeper; the depth test ends the chain at two turns.
  for (;; --k, ++depth) {
    if (face < 0 || face >= (int)faces.size() || k < 1 || k > (int)list.size()) return;
    int surf = face_surface(block, faces[face]);
    gco::psurface* S = psurface_of(block, surf);
    if (!S || !S->rows || S->nrows < 1 || S->ncols < 1) return;
    gco::face* fr = gco_record_of<gco::face>(block, faces[face].face, GCO_FACE);
    double corners[12], box[4];
    bool have = false;
    if (fr && get_face_uv_box(fr, box) == 0) {
      // The corners of the face's own uv box come first; the corner points of the whole surface
      // serve when the face has no box or the evaluation fails.
      double uv[8] = {box[0], box[1], box[2], box[1], box[0], box[3], box[2], box[3]};
      have = eval_psurface_points(S, 4, uv, corners) == 0;
    }
    if (!have && get_psurface_corner_points(S, corners) != 0) return;
    int ti = list[k - 1];
    if (ti < 0 || ti >= (int)vertices.size()) return;
    gco::vertex* tv = fix_vertex_record(block, vertices[ti].vertex);
    if (!tv) return;
    double P[3] = {tv->org[0], tv->org[1], tv->org[2]};
    double r9[9], uv[2];
    if (fix_project(block, surf, P, 1e-9, 1, r9, uv) != 0) return;
    double D = std::sqrt(dist2(P, r9));
    // The vertex already lies on the surface, and the division by D below needs a gap to give a
    // direction.
    if (D < 1e-9) return;
    double n[3] = {(r9[0] - P[0]) / D, (r9[1] - P[1]) / D, (r9[2] - P[2]) / D};
    double C[3];
    if (depth == 0) {
      // The farthest corner gives the longest arm and so the smallest turn for a given gap: a gap
      // of 0.01 on an arm of 10 needs about 0.001 radians.
      int best = 0;
      for (int c = 1; c < 4; ++c)
        if (dist2(corners + 3 * c, P) > dist2(corners + 3 * best, P)) best = c;
      copy_point3(corners + 3 * best, C);
    } else if (depth == 1) {
      if (k >= (int)list.size()) return;
      // list[k] is the entry just after the target: the vertex handled by the previous turn, or,
      // when the chain starts at depth 1, the extra vertex appended behind the rotation entries.
      // It stays in place because the axis passes through it.
      int pi = list[k];
      gco::vertex* pv = (pi >= 0 && pi < (int)vertices.size())
                            ? fix_vertex_record(block, vertices[pi].vertex)
                            : nullptr;
      if (!pv) return;
      copy_point3(pv->org, C);
    } else {
      if (fix_debug) progress_debug("Multiple fixed vertex situation - solution not available\n");
      return;
    }
    double a = std::sqrt(dist2(C, P));
    if (a < 1e-9) return;
    double e1[3] = {(P[0] - C[0]) / a, (P[1] - C[1]) / a, (P[2] - C[2]) / a}, e2[3], e3[3];
    // e1 points from C to the vertex, e3 is the turning axis, and e2 completes the right-handed
    // frame so that the gap lies in the plane of e1 and e2. If the gap runs along e1 there is no
    // such plane and the surface is left alone.
    if (vec_unit_cross(e1, n, e3, 1e-9) != 0) return;
    if (vec_unit_cross(e3, e1, e2, 1e-9) != 0) return;
    // The point of S in the plane of e1, e2 through C at distance a from C.
    double F[3] = {r9[0], r9[1], r9[2]}, Q[3] = {P[0], P[1], P[2]};
    for (int it = 0; it < 5; ++it) {
      double rel[3] = {F[0] - C[0], F[1] - C[1], F[2] - C[2]};
      double x = vec_dot(e1, rel), y = vec_dot(e2, rel);
      double c = std::sqrt(x * x + y * y);
      if (c < 1e-9) return;
      double H = vec_dot(e3, rel);
      // Scales the foot's offset to length a and takes out its height H over the plane. With a =
      // 10, c = 8 and H = 0.1 the height becomes 0.125 - 0.1 = 0.025, and the next projection and
      // pass work off the rest.
      for (int j = 0; j < 3; ++j) Q[j] = C[j] + rel[j] * (a / c) - H * e3[j];
      if (std::fabs(a - c) < 1e-9 && std::fabs(H) < 1e-9) break;
      // The last pass keeps Q as it stands, since another projection would have no pass left to
      // use it.
      if (it == 4) break;
      if (fix_project(block, surf, Q, 1e-9, 0, r9, uv) != 0) return;
      copy_point3(r9, F);
    }
    double q[3] = {Q[0] - C[0], Q[1] - C[1], Q[2] - C[2]};
    // P lies at angle 0 and at distance a from C, as Q nearly does, so turning the surface by
    // -theta carries Q onto P.
    double theta = std::atan2(vec_dot(e2, q), vec_dot(e1, q));
    for (int row = 0; row < S->nrows; ++row)
      for (int col = 0; col < S->ncols; ++col) {
        double* cp = S->rows[row] + 4 * col;
        // Control points are stored relative to the surface's origin. It is added before turning
        // about C and taken off again when writing; the fourth value of each point is not touched.
        double rel[3] = {cp[0] + S->origin[0] - C[0], cp[1] + S->origin[1] - C[1],
                         cp[2] + S->origin[2] - C[2]};
        double x = vec_dot(e1, rel), y = vec_dot(e2, rel), z = vec_dot(e3, rel);
        double r = std::sqrt(x * x + y * y);
        // On the axis the angle has no meaning, and with r next to zero its value does not matter.
        double phi = r > 1e-11 ? std::atan2(y, x) - theta : 0.0;
        for (int j = 0; j < 3; ++j)
          cp[j] = C[j] + r * std::cos(phi) * e1[j] + r * std::sin(phi) * e2[j] + z * e3[j] -
                  S->origin[j];
      }
    // The control points have changed, so iso data cached from the old ones must not be used
    // again.
    free_psurface_iso_cache(&S->cache);
    if (k <= 1) return;
  }
}

// Pulls one corner of a psurface onto a point and lets the shift fade out over the neighbouring
// control points, which avoids a sharp kink at the corner.
void move_surface_corner_to_vertex(gco_block* block, int surf, const double point[3], int corner) {
  gco::psurface* S = psurface_of(block, surf);
  if (!S || !S->rows || S->nrows < 1 || S->ncols < 1 || corner < 1 || corner > 4) return;
  double K[12];
  if (get_psurface_corner_points(S, K) != 0) return;
  int k = corner - 1;
  // If another corner is strictly nearer to the point, the code does not fit this vertex and
  // nothing is moved.
  for (int c = 0; c < 4; ++c)
    if (c != k && dist2(K + 3 * c, point) < dist2(K + 3 * k, point)) return;
  // A difference of two points, so it can be added to the stored control points without regard to
  // the surface's origin.
  double D[3] = {point[0] - K[3 * k], point[1] - K[3 * k + 1], point[2] - K[3 * k + 2]};
  int nr = S->nrows, nc = S->ncols;
  // Corner 1 is the first row and column, 2 the first row and last column, 3 the last row and
  // first column, 4 the last of both. rs and cs step from there into the net.
  int row = (corner <= 2) ? 0 : nr - 1, col = (corner == 1 || corner == 3) ? 0 : nc - 1;
  int rs = row == 0 ? 1 : -1, cs = col == 0 ? 1 : -1;
  auto move = [&](int r, int c, double f) {
    if (r < 0 || r >= nr || c < 0 || c >= nc) return;
    double* cp = S->rows[r] + 4 * c;
    for (int j = 0; j < 3; ++j) cp[j] += f * D[j];
  };
  move(row, col, 1.0);
  // The thresholds keep the shift away from the far side. With four columns, columns 0 and 1 move
  // and 2 and 3 stay; with five, column 2 moves by a quarter as well. For D = 0.08 the shares are
  // 0.08, 0.04 and 0.02.
  if (nc >= 4) move(row, col + cs, 0.5);
  if (nr >= 4) move(row + rs, col, 0.5);
  if (nc >= 4 && nr >= 4) move(row + rs, col + cs, 0.5);
  if (nc >= 5) move(row, col + 2 * cs, 0.25);
  if (nr >= 5) move(row + 2 * rs, col, 0.25);
  free_psurface_iso_cache(&S->cache);
  S->closure_cache = 0;
}

// Carries out the plans in two passes: first whole surfaces are turned, then corners are moved.
// All plans must be complete before this, because the rotation entries have to stand in front of
// the extra ones in each face's list.
int apply_multi_surface_plan(gco_block* block, int nverts, const std::vector<vertex_data>& vertices,
                             int nfaces, const std::vector<face_data>& faces,
                             multi_vertex_work* work) {
  int nv = std::min({nverts, (int)vertices.size(), (int)work->vertices.size()});
  int nf = std::min({nfaces, (int)faces.size(), (int)work->faces.size()});
  for (auto& fp : work->faces) fp.nextra = 0;
  // Rotations, face by face.
  for (int f = 0; f < nf; ++f) {
    multi_face_plan& fp = work->faces[f];
    if (fp.nrot <= 0) continue;
    for (int r = 0; r < fp.nrot && r < (int)fp.list.size(); ++r) {
      int ui = fp.list[r];
      // Without exactly three defining surfaces there is no planned point, so such a vertex is not
      // placed here.
      if (ui < 0 || ui >= nv || work->vertices[ui].ndef != 3) continue;
      const multi_vertex_plan& up = work->vertices[ui];
      // The vertex must be placed before the turn, which reads its target from the entity's org.
      place_vertex(block, vertices[ui], up);
      for (int d = 0; d < 3; ++d) {
        // The vertex now depends on its three defining surfaces, so it is noted as an extra on
        // their faces. If such a face is turned later in this loop, it turns about the vertex
        // instead of leaving it. The face being turned is not among them, since its own surface is
        // adjustable for this vertex.
        int g = face_of_surface(block, faces, nf, up.defining[d]);
        if (g < 0) continue;
        multi_face_plan& gp = work->faces[g];
        if (append_to_face(&gp, faces[g], ui)) ++gp.nextra;
      }
    }
    // The number of extras is the starting depth: 0 turns about the farthest corner, 1 about the
    // single extra vertex, and with 2 or more no turn is made, as one axis cannot be chosen to
    // suit them.
    rotate_surface_through_vertices(block, faces, f, fp.nrot, fp.nextra, fp.list, vertices);
    if (fix_debug && !fp.list.empty()) {
      int surf = face_surface(block, faces[f]);
      int first = fp.list[0];
      progress_debug("Surface %d rotate through vertex %d", surf,
                     first >= 0 && first < (int)vertices.size() ? vertices[first].vertex : -1);
      for (int r = 1; r < fp.nrot && r < (int)fp.list.size(); ++r)
        progress_debug(", %d", fp.list[r] >= 0 && fp.list[r] < (int)vertices.size()
                                   ? vertices[fp.list[r]].vertex
                                   : -1);
      progress_debug(" \n");
    }
  }
  // Corners, vertex by vertex.
  for (int i = 0; i < nv; ++i) {
    const multi_vertex_plan& plan = work->vertices[i];
    if (plan.ndef <= 0) continue;
    const vertex_data& v = vertices[i];
    // Placed again, because a turn in the first pass may have moved one of the defining surfaces.
    place_vertex(block, v, plan);
    gco::vertex* vx = fix_vertex_record(block, v.vertex);
    if (!vx) continue;
    for (int s : plan.adjustable) {
      int place = -1;
      for (int k = 0; k < v.nsurf && k < (int)v.surfaces.size() && place < 0; ++k)
        if (v.surfaces[k] == s) place = k;
      int code = place >= 0 && place < (int)v.codes.size() ? v.codes[place] : 0;
      // Adjustable surfaces chosen for turning have code 0 or 5 to 8 and drop out here; only
      // corner surfaces go on.
      if (code < 1 || code > 4) continue;
      move_surface_corner_to_vertex(block, s, vx->org, code);
      if (fix_debug) progress_debug("Surface %d corner fixed to vertex %d\n", s, v.vertex);
    }
  }
  return 0;
}

int fix_multi_surface_vertices(gco_block* block, double fix_tol, double heal_tol, int nverts,
                               int nfaces, std::vector<vertex_data>* vertices,
                               std::vector<edge_data>* edges, std::vector<face_data>* faces) {
  (void)heal_tol;
  if (!vertices || !edges || !faces) return 0;
  int nv = std::min(nverts, (int)vertices->size());
  int nf = std::min(nfaces, (int)faces->size());
  // Negative counts must become 0 before the conversion to size_t below, where -1 would turn into
  // a huge size.
  if (nv < 0) nv = 0;
  if (nf < 0) nf = 0;
  multi_vertex_work work;
  // The plans run parallel to the vertex and face tables, so one index serves both.
  work.vertices.resize((size_t)nv);
  work.faces.resize((size_t)nf);
  for (int i = 0; i < nv; ++i) {
    const vertex_data& v = (*vertices)[i];
    int ninter = 0, nmixed = 0;
    count_vertex_edge_kinds(v, *edges, &ninter, &nmixed);
    // A vertex is planned when it is out, lies on more than three surfaces and has more than three
    // crossing edges; five surfaces with three crossing edges are passed over. A vertex passed
    // over keeps its untouched plan entry.
    if (!out_state(v, fix_tol) || v.nsurf <= 3 || ninter <= 3) continue;
    plan_multi_surface_vertex(block, i, nf, *vertices, *edges, *faces, &work);
    if (fix_debug)
      progress_info("Vertex %d fix for ninter %d in %d surfs case processed\n", v.vertex, ninter,
                    v.nsurf);
  }
  // Applied after the loop, so every plan is made on the geometry as it stood at the start and the
  // face lists are complete before the first turn.
  apply_multi_surface_plan(block, nv, *vertices, nf, *faces, &work);
  return 0;
}
