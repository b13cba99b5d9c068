/*
 * Builds a solid from one face by offsetting its surface twice and joining the two offset faces
 * with ruled side faces. build_offset_face_brep makes the surface pair, swaps the face's loops for
 * ones split at joints, fills a scratch block, then puts the loops back and hands the block over.
 * Slots follow from the number of pieces n, so the builders find one another's records by
 * arithmetic alone. Edges and their curves go in before the faces, because the side faces read
 * those curves back. The builders rely on the piece order that pieces_of gives for the split face.
 */
#include "brep/prep/offset_face_prim.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/prep/offset_surface.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_pcurves.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

// Below this size an offset leaves the plane where it is (absolute).
constexpr double kZeroOffset = 0.001;
// Squared distance under which a segment's two ends count as one surface point (absolute).
constexpr double kShortSegment2 = 9e-6;

// Pieces of the face in loop order: the use each stands on, and its neighbours in its loop.
struct piece_table {
  std::vector<int> use, next, prev;
};

// Uses without an edge get no piece, and neighbours wrap inside their own loop: a loop of pieces
// 0, 1, 2 has next 1, 2, 0 and prev 2, 0, 1. Each builder makes the table anew, and it must come
// out the same, as the piece number fixes the slots.
piece_table pieces_of(const gco::face* f) {
  piece_table t;
  int first = 0;
  for (int d = 0; d < f->ndom; ++d) {
    const int start = static_cast<int>(t.use.size());
    for (int u = first; u < first + f->nedges[d]; ++u)
      if (f->edgeptr[u] > 0) t.use.push_back(u);
    const int end = static_cast<int>(t.use.size());
    for (int k = start; k < end; ++k) {
      t.next.push_back(k + 1 < end ? k + 1 : start);
      t.prev.push_back(k > start ? k - 1 : end - 1);
    }
    first += f->nedges[d];
  }
  return t;
}

// A new record of pc's kind 'n' fields with the given points and knots.
gco::pcurve* rebuilt_pcurve(const gco::pcurve* pc, const std::vector<double>& pts,
                            const std::vector<double>& knots) {
  const int n = static_cast<int>(pts.size() / 4);
  return create_pcurve(702, pc->degree, n, pts.data(), knots.data(), pc->origin, 0, pc->extents,
                       pc->uniform, pc->rational, pc->closed, pc->iges_type, pc->planar);
}

// Drops the segments between two degree-fold knots whose ends meet on the surface (keeping
// at least one segment). [in/out] *pc (replaced when a segment went).
int drop_short_segments(gco::pcurve** pc, gco_block* block, int surface_id) {
  gco::pcurve* c = *pc;
  const int deg = c->degree;
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  // The knot vector holds npoints + degree - 1 values, so a cubic with four points has six knots,
  // and an end knot has multiplicity equal to the degree.
  unique_knots(c->knots, c->npoints + deg - 1, &count, &values, &mults);
  std::vector<double> vals(values, values + (values ? count : 0));
  std::vector<int> mul(mults, mults + (mults ? count : 0));
  delete[] values;
  delete[] mults;
  if (count < 3) return 0;
  std::vector<double> cp(3 * static_cast<size_t>(count)), uv(2 * static_cast<size_t>(count));
  std::vector<double> sp(3 * static_cast<size_t>(count));
  // A failed evaluation is no error here: the curve is left whole and the caller carries on with
  // it.
  if (eval_nurbs_pcurve_points(c, count, vals.data(), 0, cp.data()) != 0) return 0;
  for (int i = 0; i < count; ++i) {
    uv[2 * i] = cp[3 * i];
    uv[2 * i + 1] = cp[3 * i + 1];
  }
  if (eval_surface_points(block, surface_id, count, uv.data(), sp.data()) != 0) return 0;
  std::vector<double> pts(c->points, c->points + 4 * static_cast<size_t>(c->npoints));
  std::vector<double> knots(c->knots, c->knots + c->npoints + deg - 1);
  bool changed = false;
  size_t at = 0;
  // Each drop takes out one distinct knot, and the limit of three leaves at least one segment. The
  // position does not advance after a drop, so the joined stretch is measured again.
  while (at + 1 < vals.size() && vals.size() >= 3) {
    double d2 = 0;
    for (int x = 0; x < 3; ++x) {
      const double d = sp[3 * at + x] - sp[3 * (at + 1) + x];
      d2 += d * d;
    }
    // Both knots need full multiplicity: the curve passes through a control point there, and deg
    // knots can go out together with deg points, which keeps the two counts in step.
    if (mul[at] != deg || mul[at + 1] != deg || d2 >= kShortSegment2) {
      ++at;
      continue;
    }
    // At the start the curve keeps its first point and runs into the next segment; further
    // on the previous segment ends where the dropped one ended.
    const size_t gone = at == 0 ? 1 : at;
    // Take degree 2, knots 0, 0, 1, 1, 2, 2 and points P0 to P4. A short first segment loses the
    // knots 1, 1 and P1, P2, leaving P0, P3, P4. A short second segment loses the same knots but
    // P2, P3, leaving P0, P1, P4.
    size_t pos = 0;
    for (size_t g = 0; g < gone; ++g) pos += static_cast<size_t>(mul[g]);
    const size_t first_point = at == 0 ? 1 : pos;
    if (pos + deg > knots.size() || first_point + deg > pts.size() / 4) break;
    knots.erase(knots.begin() + static_cast<long>(pos), knots.begin() + static_cast<long>(pos + deg));
    pts.erase(pts.begin() + static_cast<long>(4 * first_point),
              pts.begin() + static_cast<long>(4 * (first_point + deg)));
    vals.erase(vals.begin() + static_cast<long>(gone));
    mul.erase(mul.begin() + static_cast<long>(gone));
    sp.erase(sp.begin() + static_cast<long>(3 * gone), sp.begin() + static_cast<long>(3 * gone + 3));
    changed = true;
  }
  if (!changed) return 0;
  // If this fails, *pc still holds the old curve, and split_use_curve frees it.
  gco::pcurve* r = rebuilt_pcurve(c, pts, knots);
  if (!r) return -1;
  free_pcurve(pc);
  *pc = r;
  return 0;
}

// The Bezier pieces of one use's curve. [out] pieces (owned by the caller).
int split_use_curve(gco::pcurve* uvc, gco_block* block, int surface_id,
                    std::vector<gco::pcurve*>* pieces) {
  gco::pcurve* c = pcurve_copy_as_nurbs(uvc);
  if (!c) return -1;
  // A trimmed curve is cut to its range first, so its knots are the range's.
  if ((c->trim_flag == 1 && trim_pcurve_to_extents(&c) != 0) ||
      drop_short_segments(&c, block, surface_id) != 0) {
    free_pcurve(&c);
    return -1;
  }
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(c->knots, c->npoints + c->degree - 1, &count, &values, &mults);
  int status = count >= 2 ? 0 : -1;
  // A single segment is handed over as it stands; clearing c keeps the free at the end from
  // touching it.
  if (status == 0 && count == 2) {
    pieces->push_back(c);
    c = nullptr;
  }
  for (int i = 1, from = 0; status == 0 && c && i < count; ++i) {
    // A piece ends at a degree-fold knot or at the last one, and knots of lower multiplicity stay
    // inside. A cubic with distinct knots 0, 0.5, 1, 2 of multiplicity 3, 1, 3, 3 gives the pieces
    // 0 to 1 and 1 to 2.
    if (mults[i] != c->degree && i != count - 1) continue;
    gco::pcurve* piece = copy_pcurve(&c);
    // Pieces already in the list stay there on failure; the caller owns them and frees them.
    if (!piece) {
      status = -1;
      break;
    }
    piece->trim_flag = 1;
    piece->extents[0] = values[from];
    piece->extents[1] = values[i];
    free_pcurve_data(&piece->cache);
    if (trim_pcurve_to_extents(&piece) != 0) {
      free_pcurve(&piece);
      status = -1;
      break;
    }
    pieces->push_back(piece);
    from = i;
  }
  delete[] values;
  delete[] mults;
  if (c) free_pcurve(&c);
  return status;
}

// Moves curve ends lying almost on the border of the parameter box exactly onto it. box holds the
// low u and v, then the high u and v. The tolerance is 0.0001 of the width: for u from 0 to 10 it
// is 0.001, so an end at 9.9995 becomes 10. The face's own curves are changed, not copies.
void snap_ends(gco::face* f, const double* box) {
  const double tu = 0.0001 * (box[2] - box[0]), tv = 0.0001 * (box[3] - box[1]);
  const int nuses = face_edge_use_count(f);
  for (int u = 0; u < nuses; ++u) {
    gco::pcurve* pc = f->edgecurve[u];
    if (!pc || !pc->points || pc->npoints < 1) continue;
    for (int end = 0; end < 2; ++end) {
      double* P = pc->points + 4 * (end == 0 ? 0 : pc->npoints - 1);
      for (int x = 0; x < 2; ++x) {
        const double lo = box[x], hi = box[x + 2], t = x == 0 ? tu : tv;
        double w = P[x] + pc->origin[x];
        if (std::fabs(w - lo) < t) w = lo;
        if (std::fabs(w - hi) < t) w = hi;
        P[x] = w - pc->origin[x];
      }
    }
    // Anything cached from the points before the move would no longer fit the curve.
    free_pcurve_data(&pc->cache);
  }
}

void free_curves(std::vector<gco::pcurve*>& v) {
  for (gco::pcurve*& c : v)
    if (c) free_pcurve(&c);
  v.clear();
}

gco::pcurve* curve_at(gco_block* b, int slot) {
  return gco_record_of<gco::pcurve>(b, slot, GCO_PCURVE);
}

// Copy of a surface slot's record by its header type.
void* copy_surface(gco_slot* s) {
  if (s->header->type == GCO_PSURFACE) {
    auto* p = static_cast<gco::psurface*>(s->record);
    return copy_psurface(&p);
  }
  auto* p = static_cast<gco::plane*>(s->record);
  return copy_plane(&p);
}

void free_surface(int type, void* rec) {
  if (!rec) return;
  if (type == GCO_PSURFACE) {
    auto* p = static_cast<gco::psurface*>(rec);
    free_psurface(&p);
  } else {
    auto* p = static_cast<gco::plane*>(rec);
    free_plane(&p);
  }
}

}  // namespace

// Replaces the face's loops by ones in which an edge use appears once per curve piece, repeating
// its edge id and direction. The old arrays and curves are not freed, so the caller must have
// saved their pointers beforehand. On failure the face still has its old arrays.
int split_face_curves_at_joints(gco::face* face, gco_block* block) {
  double box[4] = {0, 0, 0, 0};
  get_surface_param_box(block, face->surfid, box);
  snap_ends(face, box);
  const int nuses = face_edge_use_count(face);
  if (nuses < 0) return -1;
  std::vector<int> counts(static_cast<size_t>(face->ndom > 0 ? face->ndom : 1), 0);
  std::vector<int> ids, dirs;
  std::vector<gco::pcurve*> curves;
  int status = 0, first = 0;
  for (int d = 0; d < face->ndom && status == 0; ++d) {
    for (int u = first; u < first + face->nedges[d] && status == 0; ++u) {
      gco::pcurve* pc = face->edgecurve[u];
      std::vector<gco::pcurve*> pieces;
      // A use without an edge still passes through as one entry, with a copied curve or none, so
      // the loop keeps its place for it.
      if (face->edgeptr[u] <= 0) {
        gco::pcurve* c = pc ? copy_pcurve(&pc) : nullptr;
        if (pc && !c) status = -1;
        pieces.push_back(c);
      } else if (!pc) {
        progress_error("Error - offset face %d edge use %d has no parameter curve\n",
                       face->surfid, u);
        status = -1;
      } else if (split_use_curve(pc, block, face->surfid, &pieces) != 0) {
        status = -1;
      }
      // This also runs after a failure, so that pieces already made end up in curves and are freed
      // below.
      for (gco::pcurve* c : pieces) {
        curves.push_back(c);
        ids.push_back(face->edgeptr[u]);
        dirs.push_back(face->direction[u]);
        ++counts[d];
      }
    }
    first += face->nedges[d];
  }
  const size_t n = curves.size();
  // Each allocation is tried only if the one before it succeeded, so testing the last pointer
  // covers all four and the status.
  int32_t* ne = status == 0 ? new (std::nothrow) int32_t[counts.size()] : nullptr;
  int32_t* ep = ne ? new (std::nothrow) int32_t[n > 0 ? n : 1] : nullptr;
  int32_t* dr = ep ? new (std::nothrow) int32_t[n > 0 ? n : 1] : nullptr;
  gco::pcurve** ec = dr ? new (std::nothrow) gco::pcurve*[n > 0 ? n : 1] : nullptr;
  if (!ec) {
    delete[] ne;
    delete[] ep;
    delete[] dr;
    free_curves(curves);
    return -1;
  }
  for (size_t k = 0; k < counts.size(); ++k) ne[k] = counts[k];
  for (size_t k = 0; k < n; ++k) {
    ep[k] = ids[k];
    dr[k] = dirs[k];
    ec[k] = curves[k];
  }
  face->nedges = ne;
  face->edgeptr = ep;
  face->direction = dr;
  face->edgecurve = ec;
  return 0;
}

int offset_plane_pair(gco::plane* plane, double offset1, double offset2, gco::plane** p1,
                      gco::plane** p2) {
  const double off[2] = {offset1, offset2};
  gco::plane* made[2] = {nullptr, nullptr};
  const double len = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
  for (int k = 0; k < 2; ++k) {
    made[k] = copy_plane(&plane);
    if (!made[k]) {
      if (made[0]) free_plane(&made[0]);
      return -1;
    }
    // A tiny offset or a normal of zero length leaves the copy unmoved, so the caller still gets
    // two separate records.
    if (std::fabs(off[k]) <= kZeroOffset || len <= 0) continue;
    // Along the unit normal, so the distance is the offset whatever the coefficients' size.
    gco::plane* p = made[k];
    const double n[3] = {p->a / len, p->b / len, p->c / len};
    // With normal (0, 0, 2), offset 5 and org at zero, org moves to (0, 0, 5). d is then
    // recomputed as -10, so that the plane equation holds at the new point.
    for (int x = 0; x < 3; ++x) p->org[x] += off[k] * n[x];
    p->d = -(p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2]);
  }
  *p1 = made[0];
  *p2 = made[1];
  return 0;
}

// Fills in edges and their curves. Edges of side 0 start at slot 2n + 5, those of side 1 at 3n + 5
// and the joining ones at 4n + 5, each with its curve 3n slots further on; vertices start at 8n +
// 5 and 9n + 5. For n = 4 the edge runs begin at 13, 17 and 21, the curves at 25, 29 and 33, and
// the vertices at 37 and 41.
int build_offset_face_edges(gco_block* surfaces, const gco::face* face, int n,
                            const double* corners, double tol, gco_block* block) {
  const piece_table t = pieces_of(face);
  if (static_cast<int>(t.use.size()) != n || block->count < 10 * n + 5) return -1;
  for (int side = 0; side < 2; ++side) {
    const int eb = (2 + side) * n + 5, vb = (8 + side) * n + 5;
    for (int k = 0; k < n; ++k) {
      gco::pcurve* c = nullptr;
      if (uv_curve_to_3d_pcurve(face->edgecurve[t.use[k]], &surfaces->slots[side], tol, &c) != 0 ||
          !c) {
        progress_error("Error - no offset face edge curve for edge use %d\n", t.use[k]);
        return -1;
      }
      if (c->kind != 'n') {
        gco::pcurve* nc = pcurve_copy_as_nurbs(c);
        free_pcurve(&c);
        if (!nc) return -1;
        c = nc;
      }
      // After trimming, the first and last control points are the ends of the part in use, which
      // the end matching below relies on.
      if (c->trim_flag == 1 && trim_pcurve_to_extents(&c) != 0) {
        free_pcurve(&c);
        return -1;
      }
      if (!scratch::put(block, eb + k + 3 * n, GCO_PCURVE, c)) {
        free_pcurve(&c);
        return -1;
      }
      // Slots 2 and 4 are for the two offset faces and 6 + 2k for the side face of piece k. Those
      // faces and the vertices are put in later by the other builders, so these ids point ahead.
      if (!scratch::put_edge(block, eb + k, eb + k + 3 * n, side == 0 ? 2 : 4, 6 + 2 * k, vb + k,
                             vb + t.next[k]))
        return -1;
    }
    // Each curve ends exactly where the next one of its loop starts.
    for (int k = 0; k < n; ++k) {
      gco::pcurve* a = curve_at(block, eb + k + 3 * n);
      const gco::pcurve* b = curve_at(block, eb + t.next[k] + 3 * n);
      double* last = a->points + 4 * (a->npoints - 1);
      // The target is brought into the coordinates of a: if b starts at 7 with origin 0 and a has
      // origin 2, the last point of a is stored as 5.
      for (int x = 0; x < 3; ++x) last[x] = b->points[x] + b->origin[x] - a->origin[x];
      free_pcurve_data(&a->cache);
    }
  }
  // A joining edge is filed under j, the piece that starts at its corner, and lies between side
  // faces k and j. Each piece follows exactly one other in its loop, or itself when alone, so all
  // n slots are filled.
  for (int k = 0; k < n; ++k) {
    const int j = t.next[k];
    gco::string* line = scratch::line_string(corners + 3 * j, corners + 3 * (n + j));
    if (!scratch::put(block, 7 * n + 5 + j, GCO_STRING, line)) {
      if (line) free_string(&line);
      return -1;
    }
    if (!scratch::put_edge(block, 4 * n + 5 + j, 7 * n + 5 + j, 6 + 2 * k, 6 + 2 * j,
                           8 * n + 5 + j, 9 * n + 5 + j))
      return -1;
  }
  return 0;
}

// Makes the ruled surface between two opposite curves and the four-sided face on it. On success
// the caller owns both; on failure both are freed and the out pointers are not written.
int build_offset_face_side_face(gco::pcurve* curve1, gco::pcurve* curve2, const int* edges,
                                int solid_id, int surface_slot, gco::psurface** out_surface,
                                gco::face** out_face) {
  gco::psurface* s = nullptr;
  const int st = ruled_psurface(curve1, curve2, &s);
  if (st != 0 || !s || !s->uknots) {
    if (st == -2)
      progress_error("Error in offset face solid curves - non-equal degree\n");
    else if (st == -3)
      progress_error("Error in rationalisation of offset face solid curve knot vectors\n");
    else if (st == -4 || st == -5)
      progress_error("Error in rationalisation of offset face solid curve pole points\n");
    else
      progress_error("Error in creation of offset face solid ruled surface definition\n");
    if (s) free_psurface(&s);
    return -1;
  }
  // This is the last u knot. The uv loop runs round the rectangle 0 to umax by 0 to 1, with u
  // along the curves and v from the first curve to the second.
  const double umax = s->uknots[s->ncols + s->degree_u - 2];
  gco::face* f = create_face(2100, solid_id, surface_slot, 1, 4, 1);
  bool ok = f != nullptr;
  if (ok) {
    f->nedges[0] = 4;
    const double c[5][2] = {{0, 0}, {umax, 0}, {umax, 1}, {0, 1}, {0, 0}};
    // The loop goes along the first curve, over the joining edge at its end, back along the second
    // curve and over the joining edge at its start. The last two run against the stored edge
    // direction, hence -1.
    const int dir[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4 && ok; ++k) {
      f->edgeptr[k] = edges[k];
      f->direction[k] = dir[k];
      const double pts[8] = {c[k][0], c[k][1], 0, 1, c[k + 1][0], c[k + 1][1], 0, 1};
      const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
      f->edgecurve[k] = create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
      ok = f->edgecurve[k] != nullptr;
    }
  }
  if (!ok) {
    if (f) free_face(&f);
    free_psurface(&s);
    return -1;
  }
  *out_surface = s;
  *out_face = f;
  return 0;
}

int build_offset_face_faces(gco_block* surfaces, const gco::face* face, int n, int solid_id,
                            gco_block* block) {
  const piece_table t = pieces_of(face);
  if (static_cast<int>(t.use.size()) != n || block->count < 10 * n + 5) return -1;
  const int nuses = face_edge_use_count(face);
  // Turns the table round, from use to piece. The value -1 marks a use without an edge, which gets
  // edge id 0 in the new faces.
  std::vector<int> piece_of(static_cast<size_t>(nuses > 0 ? nuses : 0), -1);
  for (int k = 0; k < n; ++k) piece_of[t.use[k]] = k;
  for (int side = 0; side < 2; ++side) {
    gco_slot* S = &surfaces->slots[side];
    gco::face* f = create_face(2100, solid_id, 1 + 2 * side, face->ndom, nuses, side == 0 ? -1 : 1);
    if (!f) return -1;
    for (int d = 0; d < face->ndom; ++d) f->nedges[d] = face->nedges[d];
    bool ok = true;
    for (int u = 0; u < nuses && ok; ++u) {
      const int k = piece_of[u];
      f->edgeptr[u] = k >= 0 ? (2 + side) * n + 5 + k : 0;
      // The new edges run from their own piece to the next one, so the direction is 1 whatever the
      // source face holds.
      f->direction[u] = 1;
      gco::pcurve* pc = face->edgecurve[u];
      f->edgecurve[u] = pc ? copy_pcurve(&pc) : nullptr;
      ok = !pc || f->edgecurve[u];
    }
    void* surf = ok ? copy_surface(S) : nullptr;
    if (!surf || !scratch::put(block, 1 + 2 * side, S->header->type, surf)) {
      free_surface(S->header->type, surf);
      free_face(&f);
      return -1;
    }
    if (!scratch::put(block, 2 + 2 * side, GCO_FACE, f)) {
      free_face(&f);
      return -1;
    }
  }
  for (int k = 0; k < n; ++k) {
    // The order has to match the uv rectangle in build_offset_face_side_face. For n = 4 and k = 0
    // in a single loop, the edges are 13, 22, 17 and 21.
    const int edges[4] = {2 * n + 5 + k, 4 * n + 5 + t.next[k], 3 * n + 5 + k, 4 * n + 5 + k};
    gco::pcurve* c1 = curve_at(block, 5 * n + 5 + k);
    gco::pcurve* c2 = curve_at(block, 6 * n + 5 + k);
    gco::psurface* s = nullptr;
    gco::face* f = nullptr;
    if (!c1 || !c2 ||
        build_offset_face_side_face(c1, c2, edges, solid_id, 5 + 2 * k, &s, &f) != 0)
      return -1;
    if (!scratch::put(block, 5 + 2 * k, GCO_PSURFACE, s)) {
      free_psurface(&s);
      free_face(&f);
      return -1;
    }
    // The surface belongs to the block once its put has succeeded, so a failure here frees only
    // the face.
    if (!scratch::put(block, 6 + 2 * k, GCO_FACE, f)) {
      free_face(&f);
      return -1;
    }
  }
  return 0;
}

int build_offset_face_vertices(const gco::face* face, int n, const double* corners,
                               int solid_id, gco_block* block) {
  const piece_table t = pieces_of(face);
  if (static_cast<int>(t.use.size()) != n || block->count < 10 * n + 5) return -1;
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < n; ++k) {
      const int eb = (2 + side) * n + 5;
      // Three edges meet at a corner: the one that starts there, the one that ends there and the
      // joining edge. On side 0 with n = 4, corner 0 of a single loop lists 13, 16 and 21.
      const int32_t e[3] = {eb + k, eb + t.prev[k], 4 * n + 5 + k};
      gco::vertex* v = create_vertex(2300, corners + 3 * (side * n + k), solid_id, 3, e);
      if (!scratch::put(block, (8 + side) * n + 5 + k, GCO_VERTEX, v)) {
        if (v) free_vertex(&v);
        return -1;
      }
    }
  return 0;
}

int build_offset_face_brep(gco_block* block, int face_id, double offset1, double offset2,
                           double tol, const entity_header* header, int solid_slot_id,
                           gco_block* out, bool* pair_failed) {
  gco::face* face = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!face || !out || face_edge_use_count(face) < 0) return -1;
  const int stype = gco_slot_type(block, face->surfid);
  // copy_surface and free_surface take anything other than GCO_PSURFACE for a plane, so other
  // types must be turned away here.
  if (stype != GCO_PSURFACE && stype != GCO_PLANE) {
    progress_error("Error - cannot create offset solid from a face on surface type %d\n", stype);
    return -1;
  }
  gco_slot* base_slot = gco_slot_at(block, face->surfid);
  // The two offset surfaces, in slots that carry the base surface's header.
  gco_slot pair[2];
  gco_block surfaces;
  surfaces.slots = pair;
  surfaces.count = surfaces.capacity = 2;
  bool ok = true;
  gco::psurface* work = nullptr;
  for (gco_slot& s : pair) {
    s.header = copy_entity_header(&base_slot->header);
    ok = ok && s.header;
  }
  if (ok && stype == GCO_PSURFACE) {
    // From a copy: the base keeps its opened sides only once the solid exists.
    auto* base = static_cast<gco::psurface*>(base_slot->record);
    work = copy_psurface(&base);
    gco::psurface* S[2] = {nullptr, nullptr};
    ok = work && make_offset_surface_pair(work, offset1, offset2, &S[0], &S[1]) == 0;
    if (work) free_psurface(&work);
    pair[0].record = S[0];
    pair[1].record = S[1];
  } else if (ok) {
    gco::plane* P[2] = {nullptr, nullptr};
    ok = offset_plane_pair(static_cast<gco::plane*>(base_slot->record), offset1, offset2, &P[0],
                           &P[1]) == 0;
    pair[0].record = P[0];
    pair[1].record = P[1];
  }
  // Set for a failure up to this point, which lets the caller tell it from a later one. It is not
  // cleared here, so the caller must start it as false.
  if (!ok && pair_failed) *pair_failed = true;
  // The face's own loops are kept aside and put back on every path.
  const int32_t ndom = face->ndom;
  int32_t* kept_ne = face->nedges;
  int32_t* kept_ep = face->edgeptr;
  int32_t* kept_dr = face->direction;
  gco::pcurve** kept_ec = face->edgecurve;
  // split records that the face now holds the temporary arrays; without it the cleanup below would
  // free the face's own loops.
  const bool split = ok && split_face_curves_at_joints(face, block) == 0;
  ok = split;
  gco_block b;
  if (ok) {
    const piece_table t = pieces_of(face);
    const int n = static_cast<int>(t.use.size());
    // Holds the start of each piece on both offset surfaces, side 0 first. Piece k of a side is at
    // 3 * (side * n + k), so with n = 4, piece 2 on side 1 begins at index 18.
    std::vector<double> corners(6 * static_cast<size_t>(n));
    for (int k = 0; k < n && ok; ++k) {
      const double t0 = 0.0;
      double uvw[3], uv[2];
      ok = eval_pcurve_points(face->edgecurve[t.use[k]], 1, &t0, 1, uvw) == 0;
      uv[0] = uvw[0];
      uv[1] = uvw[1];
      for (int side = 0; side < 2 && ok; ++side)
        ok = eval_surface_points(&surfaces, side, 1, uv, &corners[3 * (side * n + k)]) == 0;
    }
    ok = ok && n > 0 && n < 0x0fffffff &&
         scratch::alloc_slots(header, solid_slot_id, 10 * n + 5, &b);
    if (ok) {
      std::vector<int32_t> faces(static_cast<size_t>(n) + 2);
      // Faces sit in the even slots from 2 on; for n = 4 the list is 2, 4, 6, 8, 10, 12.
      for (int k = 0; k < n + 2; ++k) faces[k] = 2 + 2 * k;
      const int32_t nf = n + 2;
      ok = scratch::put(&b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, faces.data())) &&
           build_offset_face_edges(&surfaces, face, n, corners.data(), tol, &b) == 0 &&
           build_offset_face_faces(&surfaces, face, n, 0, &b) == 0 &&
           build_offset_face_vertices(face, n, corners.data(), 0, &b) == 0;
    }
  }
  if (split) {
    // Counted while the split loops are still in place, since the loop counts put back below
    // belong to the kept arrays.
    const int nuses = face_edge_use_count(face);
    for (int u = 0; u < nuses; ++u)
      if (face->edgecurve[u]) free_pcurve(&face->edgecurve[u]);
    delete[] face->nedges;
    delete[] face->edgeptr;
    delete[] face->direction;
    delete[] face->edgecurve;
  }
  face->ndom = ndom;
  face->nedges = kept_ne;
  face->edgeptr = kept_ep;
  face->direction = kept_dr;
  face->edgecurve = kept_ec;
  for (gco_slot& s : pair) {
    // The scratch block has its own copies of these surfaces, so the pair is freed whether or not
    // the build succeeded.
    free_surface(stype, s.record);
    s.record = nullptr;
    if (s.header) free_entity_header(&s.header);
  }
  if (ok && stype == GCO_PSURFACE) open_degenerate_sides(static_cast<gco::psurface*>(base_slot->record));
  return scratch::hand_over(ok, &b, out);
}
