// Seam-line splits of face uses, their edges and their mating uses.

#include "brep/faces/seam_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "brep/faces/iso_crossings.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/nurbs_inversion.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Relies on each record starting with an int32 type tag. A missing slot and an empty one both give
// 0, so callers need no separate null test.
int slot_type(const gco_slot* s) {
  if (!s || !s->record) return 0;
  return *static_cast<const int32_t*>(s->record);
}

// T and type have to name the same record kind: the tag test is all that stands before the cast.
template <typename T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  return s && slot_type(s) == type ? static_cast<T*>(s->record) : nullptr;
}

// A face without uses is accepted even when its arrays are null, but one that counts uses must
// have all three. The split code calls this again after changes instead of keeping its pointer.
gco::face* face_at(gco_block* block, int id) {
  auto* f = record_of<gco::face>(block, id, GCO_FACE);
  if (!f) return nullptr;
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction || !f->edgecurve))) return nullptr;
  return f;
}

// Uses of the domains lie back to back in one list, so a start is the sum of the earlier counts:
// with nedges {4, 3}, domain 1 starts at position 4.
int domain_start(const gco::face* f, int d) {
  if (!f || d < 0 || d >= f->ndom || !f->nedges) return -1;
  int s = 0;
  for (int i = 0; i < d; ++i) s += f->nedges[i];
  return s;
}

// Inverse of domain_start: with nedges {4, 3}, position 5 gives domain 1 and position 7 gives -1.
// Unlike domain_start it does not test f, so the caller must.
int domain_of(const gco::face* f, int pos) {
  int s = 0;
  for (int d = 0; d < f->ndom; ++d) {
    if (pos >= s && pos < s + f->nedges[d]) return d;
    s += f->nedges[d];
  }
  return -1;
}

// uv point and true derivative at t (the Bezier kind's tangent comes divided by the degree).
int uv_point_tangent(gco::pcurve* pc, double t, double sp[6]) {
  if (eval_pcurve_tangents(pc, 1, &t, 0, sp) != 0) return -1;
  if (pc->kind == 'z')
    for (int c = 3; c < 6; ++c) sp[c] *= pc->degree;
  return 0;
}

// Slots changed by a split, saved before their first change so that a failure can put
// them back; slots from `first_new` on were empty and are emptied again.
struct slot_journal {
  gco_block* block;
  // old_count is the block's count at construction; undo cuts the count back to it.
  int first_new, old_count;
  // The copies belong to the journal until commit or undo releases them.
  std::vector<std::pair<int, gco_slot>> saved;

  // One past the highest slot claimed so far; undo empties slots only up to here.
  int claimed_end;

  slot_journal(gco_block* b, int top)
      : block(b), first_new(top), old_count(b->count), claimed_end(top) {}
  // Going out of scope keeps the changes and drops the copies. Putting things back takes an
  // explicit undo before that.
  ~slot_journal() { commit(); }

  // 0 when saved (or already saved, or new); -1 when the copy fails.
  int touch(int id) {
    // Negative ids stand for things a use does not have, such as V1 = -1 without an edge. Ids from
    // first_new on need no copy, because undo empties them.
    if (id < 0 || id >= first_new) return 0;
    // Only the first copy holds the state before the change; a second one taken later would record
    // a half-made split.
    for (const auto& s : saved)
      if (s.first == id) return 0;
    gco_slot tmp[1];
    if (copy_gco_data(block->slots, id, tmp, 0) != 0) return -1;
    saved.emplace_back(id, tmp[0]);
    return 0;
  }

  // Each pointer is tested first, so a slot that is only partly filled can be released too.
  static void release(gco_slot* s) {
    if (s->record) free_gco_data(s, 0);
    s->record = nullptr;
    if (s->header) free_entity_header(&s->header);
    if (s->rels) free_relations(&s->rels);
    if (s->attrs) free_attributes(&s->attrs);
  }

  void commit() {
    for (auto& s : saved) release(&s.second);
    saved.clear();
  }

  // Puts every saved record back (a face keeps its address: callers hold it) and empties
  // the new slots. *top goes back to first_new.
  void undo(int* top) {
    // After the swap the block has the old contents and the journal holds the changed ones. A face
    // swaps contents rather than pointers, which keeps a gco::face* held by a caller valid.
    for (auto& s : saved) {
      gco_slot& live = block->slots[s.first];
      if (slot_type(&live) == GCO_FACE && slot_type(&s.second) == GCO_FACE)
        std::swap(*static_cast<gco::face*>(live.record),
                  *static_cast<gco::face*>(s.second.record));
      else
        std::swap(live.record, s.second.record);
    }
    // Frees the changed records that the swap has just moved into the journal, so it must follow
    // the loop above.
    commit();
    for (int i = first_new; i < claimed_end && i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      release(&s);
      s.id = GCO_SLOT_UNUSED;
      s.second_id = -1;
    }
    if (block->count > old_count) block->count = old_count;
    claimed_end = first_new;
    *top = first_new;
  }

  // Makes slots top .. top + n - 1 part of the block; each must be empty. 0 or -1.
  int claim(int top, int n) {
    // Slots below first_new would not be emptied by undo, so they cannot be claimed.
    if (top < first_new) return -1;
    if (top + n > block->capacity && grow_gco_block(block, top + n - block->capacity) != 0)
      return -1;
    // The capacity is tested again after growing, so a block that did not grow enough is refused
    // before its slots are written.
    if (top + n > block->capacity) return -1;
    for (int i = 0; i < n; ++i)
      if (top + i < block->count && block->slots[top + i].record) return -1;
    // Starts at the old count, not at top, so any gap between the two is also set to empty slots
    // before the count covers it.
    for (int i = block->count; i < top + n; ++i) block->slots[i] = gco_slot{};
    if (block->count < top + n) block->count = top + n;
    claimed_end = std::max(claimed_end, top + n);
    return 0;
  }
};

double coord_of_end(const gco::pcurve* pc, int end, int c) {
  // Control points take four doubles each and are stored relative to the curve's origin, hence the
  // sum for an absolute coordinate.
  const int i = end == 0 ? 0 : pc->npoints - 1;
  return pc->points[4 * i + c] + pc->origin[c];
}

// The split at an end of the 3D or mating curve: the uv curve's nearer end and the
// neighbouring use's end move onto the split point (seam rules).
void move_ends_to_split(gco::face* f, int domain, int k, double t, double sp[6], int d,
                        const double* seam, double C) {
  gco::pcurve* c = f->edgecurve[k];
  double a = 0.0, b = 0.0;
  get_pcurve_extents(c, &a, &b);
  // Only a split within 5 percent of an end moves that end. For a range of 0 to 10, w is 0.5: t =
  // 0.3 moves the start, t = 9.8 the end, and t = 5 changes nothing.
  const double w = 0.05 * (b - a);
  const int first = domain_start(f, domain), n = f->nedges[domain];
  int nb = -1, nb_end = 0;
  if (t < a + w) {
    set_pcurve_end_point(c, 0, sp);
    // Neighbours wrap around inside the domain: in one of four uses starting at position 4, the
    // use before 4 is 7. The neighbour's end meeting this start is its last one.
    nb = k > first ? k - 1 : first + n - 1;
    nb_end = 1;
  } else if (t > b - w) {
    set_pcurve_end_point(c, 1, sp);
    nb = k < first + n - 1 ? k + 1 : first;
    nb_end = 0;
  } else {
    return;
  }
  const int ci = d - 1;
  const double lo = seam[d - 1], hi = seam[d + 3], P = hi - lo;
  // The use may jump by a period here while its neighbour stays, which is why the neighbour's end
  // is compared below with s, s + P and s - P.
  shift_pcurve_into_period(c, lo, hi, C, d);
  gco::pcurve* g = f->edgecurve[nb];
  if (!g || !g->points || g->npoints < 1) return;
  const double x = coord_of_end(g, nb_end, ci), s = sp[ci];
  // The neighbour gets the image of the split point on its own side of the seam. With a period
  // from 0 to 1, s = 1 and x = 0.01, the match is s - P, so its end goes to 0 and is not dragged
  // across the whole period.
  double q[3] = {sp[0], sp[1], sp[2]};
  bool set = true;
  if (std::fabs(x - s) < 0.05 * P) {
  } else if (std::fabs(x - (s + P)) < 0.05 * P) {
    q[ci] = s + P;
  } else if (std::fabs(x - (s - P)) < 0.05 * P) {
    q[ci] = s - P;
  } else {
    // An end farther than 0.05 P from all three images is left where it is; the neighbour is still
    // brought into the period below.
    set = false;
  }
  if (set) set_pcurve_end_point(g, nb_end, q);
  shift_pcurve_into_period(g, lo, hi, C, d);
}

// The iso-line form of the split point: the coordinate in d becomes a, the other one
// following the curve's tangent unless the curve runs nearly across the line.
void put_on_iso_line(double sp[6], int d, double a) {
  const int c = d - 1, o = 2 - d;
  const double dd = sp[3 + c], dother = sp[3 + o];
  // Moves along the tangent: from (0.48, 0.2) with derivative (2, 1) to a = 0.5, the other
  // coordinate grows by 0.02 * 1 / 2 to 0.21. When dd is at most a hundredth of dother the
  // quotient would be huge or undefined, so the other coordinate stays. It needs the old sp[c] and
  // so comes before the assignment.
  if (std::fabs(dd) > 0.01 * std::fabs(dother)) sp[o] += (a - sp[c]) * dother / dd;
  sp[c] = a;
}

// One correction of the split point on a psurface toward the edge's 3D curve along the
// surface derivative across the line. [in/out] sp, tc, pc, dist.
void iso_psurface_correction(gco_block* block, int surf, int curve, int d, double sp[6],
                             double S[3], double* tc, double pc[3], double* dist) {
  const auto* ps = record_of<gco::psurface>(block, surf, GCO_PSURFACE);
  // Other surface kinds, and points already within 1e-9 of the curve, keep their values.
  if (!ps || !(*dist > 1e-9)) return;
  const double uv[2] = {sp[0], sp[1]};
  double pd[9];
  if (eval_psurface_points_derivs(ps, 1, uv, pd) != 0) return;
  double nrm[3];
  // Where the two derivatives give no usable normal, the correction is given up.
  if (vec_unit_cross(pd + 3, pd + 6, nrm, 1e-7) != 0) return;
  const double* D = d == 1 ? pd + 6 : pd + 3;  // across the line
  double r[3], rn = 0.0;
  for (int i = 0; i < 3; ++i) r[i] = pc[i] - pd[i];
  // The part of the gap along the normal cannot be closed by moving in the surface, so it is taken
  // out before projecting onto D.
  for (int i = 0; i < 3; ++i) rn += r[i] * nrm[i];
  double dot = 0.0, D2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    dot += (r[i] - rn * nrm[i]) * D[i];
    D2 += D[i] * D[i];
  }
  // Refuses a derivative too short to divide by and a parameter step above 10, since D2 < 0.1
  // |dot| means |s| > 10.
  if (D2 < 1e-11 || D2 < 0.1 * std::fabs(dot)) return;
  const double s = dot / D2;
  double X[3], foot[3], t2 = 0.0, d2 = 0.0;
  // X lies on the tangent at the old point; the surface is not evaluated again.
  for (int i = 0; i < 3; ++i) X[i] = pd[i] + s * D[i];
  // The step counts only if it brings the point nearer to the curve. Otherwise sp, S, tc, pc and
  // dist all stay as they were, so they keep describing the same point.
  if (project_point_to_curve_tol(block, curve, X, 1e-9, foot, &t2, &d2) != 0 || !(d2 < *dist))
    return;
  // Only the coordinate other than d changes, so the point keeps the iso value set by
  // put_on_iso_line.
  sp[2 - d] += s;
  for (int i = 0; i < 3; ++i) S[i] = X[i], pc[i] = foot[i];
  *tc = t2;
  *dist = d2;
}

// A copy of pc cut to [lo, t] (first) or [t, hi]; null when the cut fails.
gco::pcurve* uv_piece(gco::pcurve* pc, double t, bool first) {
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(pc, &lo, &hi);
  // Cutting a copy leaves the face's own curve whole. The caller owns the piece and has to free
  // it.
  gco::pcurve* q = copy_pcurve(&pc);
  if (!q) return nullptr;
  q->trim_flag = 1;
  q->extents[0] = first ? lo : t;
  q->extents[1] = first ? t : hi;
  if (trim_pcurve_to_extents2(&q) != 0) free_pcurve(&q);
  return q;
}

}  // namespace

int set_pcurve_end_point(gco::pcurve* pc, int end, const double point[3]) {
  if (!pc || !pc->points || pc->npoints < 1) return -1;
  return set_pcurve_end_control_point(pc, point, end);
}

double snap_split_point_to_seam(double sp[6], int d, const double seam[6]) {
  const int c = d - 1;
  const double P = seam[d + 3] - seam[d - 1], e = 1e-5 * P;
  const double vals[3] = {seam[d - 1], seam[d + 1], seam[d + 3]};
  double dist = 0.0;
  // Without a hit the result is the distance to the high value, not to the nearest: for seam
  // values 0, 0.5, 1 and a coordinate of 0.2 it is 0.8. After a hit it is the gap before snapping.
  for (double s : vals) {
    dist = std::fabs(sp[c] - s);
    if (dist < e) {
      sp[c] = s;
      break;
    }
  }
  return dist;
}

void refine_split_point_on_seam(gco::pcurve* pc, double* t, double sp[6], int d,
                                const double seam[6]) {
  const int c = d - 1, o = 2 - d;
  const double P = seam[d + 3] - seam[d - 1], e = 5e-6 * P;
  const double vals[3] = {seam[d - 1], seam[d + 1], seam[d + 3]};
  const double x = sp[c];
  // Close enough already: the coordinate is set and *t stays, since the parameter error is
  // negligible at this gap.
  for (double s : vals)
    if (std::fabs(x - s) < e) {
      sp[c] = s;
      return;
    }
  double L = 0.0;
  bool found = false;
  for (double s : vals)
    if (std::fabs(x - s) < 0.1 * P) {
      L = s;
      found = true;
      break;
    }
  if (!found) return;
  // Where the curve runs almost along the seam line, a Newton step would be very long or divide by
  // zero, so the point is left alone.
  if (std::fabs(sp[3 + o]) > 100.0 * std::fabs(sp[3 + c]) || sp[3 + c] == 0.0) return;
  const double t0 = *t, first_gap = std::fabs(x - L);
  // First Newton step, from the derivative already in sp: with x = 0.48, L = 0.5 and a derivative
  // of 2 the parameter grows by 0.01.
  double tn = t0 + (L - x) / sp[3 + c];
  double q[6] = {0, 0, 0, 0, 0, 0};
  for (int it = 0; it < 5; ++it) {
    if (uv_point_tangent(pc, tn, q) != 0) return;
    const double gap = std::fabs(q[c] - L);
    // Converged: the coordinate is set to L exactly, so both pieces can end on the line itself.
    // The derivative part of sp is still that of the starting parameter.
    if (gap < e) {
      *t = tn;
      sp[0] = q[0], sp[1] = q[1];
      sp[c] = L;
      return;
    }
    // The last evaluation is kept if it is at least nearer than the start, but without setting the
    // coordinate to L.
    if (it == 4) {
      if (!(gap < first_gap)) return;
      *t = tn;
      sp[0] = q[0], sp[1] = q[1];
      return;
    }
    // Newton goes on only while the gap is smaller than at the start and the slope is usable;
    // otherwise the step is halved back toward t0, for example from 3 to 2.5 with t0 = 2.
    if (gap < first_gap && std::fabs(q[3 + c]) > 1e-5)
      tn = tn + (L - q[c]) / q[3 + c];
    else
      tn = 0.5 * (tn + t0);
  }
}

int shift_split_uv_parts_into_box(gco_block* block, int face_id, int i) {
  gco::face* f = face_at(block, face_id);
  const int n = f ? face_edge_use_count(f) : 0;
  if (!f || i < 0 || i >= n) return -1;
  int uc = 0, vc = 0;
  double box[4] = {0, 0, 0, 0};
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) {
    progress_error("Error in check for closed surface for edge split\n");
    return -1;
  }
  if (uc == 0 && vc == 0) return 0;
  // The two pieces of a split stand at i and i + 1; the bound on k covers a split use at the end
  // of the list.
  for (int k = i; k <= i + 1 && k < n; ++k) {
    gco::pcurve* pc = f->edgecurve[k];
    if (!pc || !pc->points || pc->npoints < 1) continue;
    for (int c = 0; c < 2; ++c) {
      if ((c == 0 ? uc : vc) == 0) continue;
      const double lo = box[c], hi = box[c + 2], P = hi - lo, h = 2.5e-6 * P;
      bool inside = false, below = false, above = false;
      for (int j = 0; j < pc->npoints; ++j) {
        const double x = pc->points[4 * j + c] + pc->origin[c];
        // One control point clearly inside the box is enough to keep the curve in place. Points on
        // the border within h count neither as inside nor as outside.
        if (x > lo + h && x < hi - h) inside = true;
        if (x < lo - h) below = true;
        if (x > hi + h) above = true;
      }
      if (inside) continue;
      // In a box from 0 to 1, a curve from 1 to 1.3 is above and moves to 0 to 0.3. One lying on
      // the border line itself gives 0 and stays. The shift is a single period, whatever the
      // distance.
      const double g = below ? P : above ? -P : 0.0;
      if (g == 0.0) continue;
      for (int j = 0; j < pc->npoints; ++j) pc->points[4 * j + c] += g;
      // The cached data was derived from the old control points and would no longer agree with
      // them.
      free_pcurve_data(&pc->cache);
    }
  }
  return 0;
}

// The foot of a point of the edge on its model-space curve. The general inversion starts
// from the curve's sample cache and, on a long curve that winds close past itself (a helix
// of many turns), may settle on the wrong turn; a foot farther than 1e-5 / unit factor is
// then looked for again from the nearest of dense samples, and the nearer foot is kept.
static int project_split_point_to_edge_curve(gco_block* block, int curve_id, const double S[3],
                                             double foot[3], double* t, double* dist) {
  if (project_point_to_curve_tol(block, curve_id, S, 1e-9, foot, t, dist) != 0) return -1;
  // A factor that is not positive is replaced by 1, which also keeps the division below defined.
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  gco_slot* cs = gco_slot_at(block, curve_id);
  // The dense search is for spline curves with a poor first foot; in the other cases the first
  // foot is the result.
  if (!(*dist > 1e-5 / uf) || !cs || !cs->header || cs->header->type != GCO_PCURVE || !cs->record)
    return 0;
  auto* pc = static_cast<gco::pcurve*>(cs->record);
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(pc, &lo, &hi);
  if (!(hi > lo)) return 0;
  // 32 samples per control point, held between 256 and 20000: 5 points give 256, 40 points give
  // 1280.
  const int n = std::min(20000, std::max(256, 32 * pc->npoints));
  std::vector<double> ts(static_cast<std::size_t>(n) + 1), q(3 * (static_cast<std::size_t>(n) + 1));
  for (int i = 0; i <= n; ++i) ts[static_cast<std::size_t>(i)] = lo + (hi - lo) * i / n;
  // From here on a failure still returns 0, because the foot found by the general inversion
  // remains a valid answer.
  if (eval_gco_curve(block, curve_id, n + 1, ts.data(), 0, q.data()) != 0) return 0;
  int best = 0;
  double best2 = 1e300;
  for (int i = 0; i <= n; ++i) {
    const double* x = &q[3 * static_cast<std::size_t>(i)];
    const double d2 = (x[0] - S[0]) * (x[0] - S[0]) + (x[1] - S[1]) * (x[1] - S[1]) +
                      (x[2] - S[2]) * (x[2] - S[2]);
    if (d2 < best2) best2 = d2, best = i;
  }
  // The local inversion is started only when the best sample already beats the first foot.
  if (!(std::sqrt(best2) < *dist)) return 0;
  double f2[3], t2 = ts[static_cast<std::size_t>(best)], d2 = 0.0;
  // Starts from the parameter of the best sample, so it settles on the turn that sample lies on.
  if (pcurve_point_inversion_from(pc, S, 1, 1e-9, f2, &t2, &d2) != 0 || !(d2 < *dist)) return 0;
  for (int c = 0; c < 3; ++c) foot[c] = f2[c];
  *t = t2, *dist = d2;
  return 0;
}

// Shared core for both kinds of split. Each pass takes one parameter: place the split point in uv,
// find its foot on the 3D curve and its parameter on the mating uv curve, test what can refuse,
// save the slots, then cut the uv curve, 3D curve, mating use and edge. Parameters must ascend,
// and *top must be the first free id.
int split_use_at_params(gco_block* block, int face_id, int* top, int* count,
                        const double* params, int domain, int pos, int d,
                        const use_split_rules& rules, int* first_piece) {
  if (!block || !top || !count || *count < 0 || (*count > 0 && !params) || (d != 1 && d != 2))
    return -1;
  const int n = *count;
  // With nothing to split, success is returned before first_piece is written, so the caller has to
  // set it beforehand.
  if (n == 0) return 0;
  gco::face* f = face_at(block, face_id);
  const int first = domain_start(f, domain);
  if (!f || first < 0 || pos < first || pos >= first + f->nedges[domain]) return -1;
  if (!rules.iso && !rules.seam) return -1;
  const bool iso = rules.iso != 0;
  int k = pos;
  const double lo_seam = iso ? 0.0 : rules.seam[d - 1], hi_seam = iso ? 0.0 : rules.seam[d + 3];
  if (first_piece) *first_piece = pos;

  // The iso split is undone as a whole on failure; the seam split one split at a time.
  slot_journal whole(block, *top);
  int made = 0;
  auto fail = [&](const char* msg) {
    if (msg) progress_error("%s", msg);
    // The iso mode reports no splits because all are taken back; the seam mode reports the ones
    // that stay.
    if (iso) {
      whole.undo(top);
      made = 0;
    }
    *count = made;
    return -1;
  };

  // The first piece of a split is trimmed with its knots moved to start at 0: the
  // parameters still to come are taken into its range.
  std::vector<double> ts(params, params + n);
  // Example: a use with range 2 to 6 is cut at 5 and its first piece now runs from 0 to 3. A
  // waiting parameter 3 becomes 0 + (3 - 2) * 3 / 3 = 1. Without this the next pass would cut at
  // the wrong place.
  auto rebase_params = [&](int i, double lo_was, double t_was) {
    const gco::face* g = face_at(block, face_id);
    const gco::pcurve* first = g ? g->edgecurve[k] : nullptr;
    if (!first || !(t_was > lo_was)) return;
    double a = 0.0, b = 0.0;
    get_pcurve_extents(first, &a, &b);
    for (int q = 0; q < i; ++q) ts[q] = a + (ts[q] - lo_was) * (b - a) / (t_was - lo_was);
  };

  // Going from last to first, the piece still to be cut stays at position k and finished pieces
  // lie behind it.
  for (int i = n - 1; i >= 0; --i) {
    f = face_at(block, face_id);
    if (!f) return fail(nullptr);
    // Zero or a negative id means a use without an edge, for which only the uv curve is cut.
    const int E = f->edgeptr[k];
    gco::pcurve* c = f->edgecurve[k];
    double t = ts[i];
    double c_lo = 0.0, c_end = 0.0;
    if (c) get_pcurve_extents(c, &c_lo, &c_end);
    double sp[6];
    if (!c || uv_point_tangent(c, t, sp) != 0)
      return fail("Error in evaluation of edge curve split point\n");
    // The iso split puts the point on the line by its tangent and keeps t. A rational curve may
    // also get a better t; other curves only have a coordinate that is nearly on the seam set to
    // it.
    if (iso)
      put_on_iso_line(sp, d, rules.a);
    else if (c->rational == 1)
      refine_split_point_on_seam(c, &t, sp, d, rules.seam);
    else
      snap_split_point_to_seam(sp, d, rules.seam);

    gco::edge* edge = E > 0 ? record_of<gco::edge>(block, E, GCO_EDGE) : nullptr;
    if (E > 0 && !edge) return fail("Error in evaluation of geometry curve split point\n");
    int C3 = -1, g_id = -1, m = -1;
    double tc = 0.0, pc[3] = {0, 0, 0}, dist = 0.0, tm = 0.0, lo = 0.0, hi = 0.0;
    bool at_end = false;
    gco::face* g = nullptr;
    if (edge) {
      C3 = edge->curvid;
      const double uv[2] = {sp[0], sp[1]};
      double S[3];
      // The point goes from uv to the surface and from there to the 3D curve. The foot pc is the
      // common place used later for the new vertex and the mating use.
      if (eval_surface_points(block, f->surfid, 1, uv, S) != 0)
        return fail("Error in evaluation of edge curve surface point\n");
      if (project_split_point_to_edge_curve(block, C3, S, pc, &tc, &dist) != 0)
        return fail("Error in evaluation of geometry curve split point\n");
      if (iso) iso_psurface_correction(block, f->surfid, C3, d, sp, S, &tc, pc, &dist);
      int closed = 0;
      double range[2] = {0.0, 0.0};
      gco_slot* cs = gco_slot_at(block, C3);
      if (cs && check_curve_closed(cs, &closed, range) == 0) {
        lo = range[0], hi = range[1];
        // On a closed curve a parameter just outside the range is moved by one period: with a
        // range of 0 to 10, 10.4 becomes 0.4. The foot is taken again there, and both stay as they
        // were if that evaluation fails.
        if (closed && hi > lo && (tc < lo || tc > hi)) {
          const double t2 = tc < lo ? tc + (hi - lo) : tc - (hi - lo);
          double q[3];
          if (eval_gco_curve(block, C3, 1, &t2, 0, q) == 0) {
            tc = t2;
            for (int j = 0; j < 3; ++j) pc[j] = q[j];
          }
        }
      } else if (get_curve_extents(block, C3, &lo, &hi) != 0) {
        return fail("Error in evaluation of geometry curve split point\n");
      }
      // Within a millionth of the range counts as the end; cutting there would leave an almost
      // empty piece.
      at_end = tc < lo + 1e-6 * (hi - lo) || tc > hi - 1e-6 * (hi - lo);

      if (edge->nface == 2) {
        // For a seam edge both entries are the same face, so g_id then equals face_id.
        g_id = edge->faceid[0] == face_id ? edge->faceid[1] : edge->faceid[0];
        g = face_at(block, g_id);
        if (g) {
          const int gn = face_edge_use_count(g);
          // In the same face the use being split also names E, so position k itself has to be
          // passed over to find its mate.
          for (int j = 0; j < gn; ++j)
            if (g->edgeptr[j] == E && !(g_id == face_id && j == k)) {
              m = j;
              break;
            }
        }
        if (!g || m < 0)
          return fail("Failure to identify matching edgelist edge in split process\n");
        if (gco::pcurve* gc = g->edgecurve[m]) {
          if (eval_face_edge_points(block, g->surfid, gc, pc, &tm) != 0)
            return fail("Failure in splitting of seam edge next edge\n");
          double a2 = 0.0, b2 = 0.0;
          get_pcurve_extents(gc, &a2, &b2);
          // An end of the mating uv curve counts as well, or the mate would be cut into an almost
          // empty piece.
          if (!iso && (tm < a2 + 1e-6 * (b2 - a2) || tm > b2 - 1e-6 * (b2 - a2))) at_end = true;
        }
      }
    }

    if (iso) {
      // The face is saved before the parameter check, so that anything changed from here on can be
      // taken back.
      if (whole.touch(face_id) != 0) return fail("Failure in splitting of face edge\n");
      const int r =
          check_iso_split_param(block, face_id, domain, k, t, C3, tc, dist, sp);
      if (r < 0) return fail("Failure in edge split parameter check\n");
      // The parameter is dropped without an error and does not count as a split.
      if (r == 0) continue;
    } else if (at_end) {
      // The ends are moved instead of cut: no ids are taken and made does not grow.
      move_ends_to_split(f, domain, k, t, sp, d, rules.seam, rules.C);
      continue;
    }

    // Settle everything that can refuse before anything is cut.
    if (check_face_edge_uv_split(block, face_id, k, t) != 0)
      return fail("Failure in splitting of face edge\n");
    if (g && g->edgecurve[m] && check_face_edge_uv_split(block, g_id, m, tm) != 0)
      return fail("Failure in splitting of seam edge face\n");
    // The values are not used. The closure query is made now because shift_split_uv_parts_into_box
    // needs it after the mate is cut, when a failure would mean undoing the split.
    if (g) {
      int uc = 0, vc = 0;
      double box[4];
      if (check_surface_closed(block, g->surfid, &uc, &vc, box) != 0) {
        progress_error("Error in check for closed surface for edge split\n");
        return fail(nullptr);
      }
    }

    // A piece at an end of the edge that collapses on the surface becomes a use without
    // edge geometry (degenerate-surface splits only).
    int degenerate_piece = -1;  // 0 the first uv piece, 1 the second
    if (iso && edge && degenerate_surface_split_mode == 1 &&
        (tc < lo + 1e-6 * (hi - lo) || tc > hi - 1e-6 * (hi - lo))) {
      // Maps the end of the 3D curve to a uv piece. For a use running with its edge, the start
      // belongs to piece 0; for one running backwards, to piece 1.
      const bool at_start = tc < lo + 1e-6 * (hi - lo);
      const bool backwards = f->direction[k] < 0;
      const int piece = at_start ? (backwards ? 1 : 0) : (backwards ? 0 : 1);
      gco::pcurve* q = uv_piece(c, t, piece == 0);
      // The limit is 0.01 divided by the unit factor, for example 1e-5 for a factor of 1000.
      const double dist_degen =
          run_options.units_factor > 0.0001 ? 0.01 / run_options.units_factor : 0.01;
      const int r = q ? pcurve_is_degenerate_on_surface(block, f->surfid, q, dist_degen) : -1;
      if (q) free_pcurve(&q);
      if (r < 0) return fail("Failure in splitting of face edge\n");
      if (r == 1) degenerate_piece = piece;
    }

    slot_journal step(block, *top);
    // The iso split gathers all its changes in one journal; the seam split has a fresh one per
    // parameter, so a failure takes back just the current split.
    slot_journal& jr = iso ? whole : step;
    const int T = *top;
    // step.undo runs before fail, which then reports the earlier splits. In the iso mode fail
    // itself does the undoing.
    auto undo_step = [&](const char* msg) {
      if (!iso) step.undo(top);
      return fail(msg);
    };
    if (jr.touch(face_id) != 0 || (g_id >= 0 && jr.touch(g_id) != 0))
      return undo_step("Failure in splitting of face edge\n");

    // The edge keeps its full 3D curve, as the collapsed piece covers none of it. No new edge or
    // vertex is made and *top stays.
    if (degenerate_piece >= 0) {
      if (split_face_edge_uv(block, face_id, domain, k, t, E) != 0)
        return undo_step("Failure in splitting of face edge\n");
      f = face_at(block, face_id);
      // With degenerate_piece 0, position k loses its edge and k + 1 names E; with 1 it is the
      // other way round.
      f->edgeptr[k + degenerate_piece] = 0;
      f->edgeptr[k + 1 - degenerate_piece] = E;
      set_pcurve_end_point(f->edgecurve[k], 1, sp);
      set_pcurve_end_point(f->edgecurve[k + 1], 0, sp);
      rebase_params(i, c_lo, t);
      ++made;
      continue;
    }

    // The end vertex is read here, while the edge is still whole, so that it can be saved along
    // with the edge and its curve.
    const int V1 = edge ? edge->vertid[1] : -1;
    if (edge && (jr.touch(E) != 0 || jr.touch(C3) != 0 || jr.touch(V1) != 0 ||
                 jr.claim(T, 3) != 0))
      return undo_step("Failure in splitting of face edge\n");
    // The second piece names the new edge T. A use without an edge passes its own E on, so neither
    // piece gets one.
    if (split_face_edge_uv(block, face_id, domain, k, t, E > 0 ? T : E) != 0)
      return undo_step("Failure in splitting of face edge\n");
    // Needs the range of the first piece after the cut, so it cannot come before
    // split_face_edge_uv.
    rebase_params(i, c_lo, t);
    f = face_at(block, face_id);
    if (iso) {
      // Both pieces get the same corrected point, so they meet exactly on the iso line.
      set_pcurve_end_point(f->edgecurve[k], 1, sp);
      set_pcurve_end_point(f->edgecurve[k + 1], 0, sp);
    } else {
      // The first piece is cut again until i reaches 0, so it is brought into the period only
      // then; the second piece is finished at once.
      if (i == 0) shift_pcurve_into_period(f->edgecurve[k], lo_seam, hi_seam, rules.C, d);
      shift_pcurve_into_period(f->edgecurve[k + 1], lo_seam, hi_seam, rules.C, d);
    }
    if (!edge) {
      ++made;
      continue;
    }
    // C3 keeps the part up to tc and T + 2 receives the rest.
    if (split_curve(block, C3, T + 2, tc) != 0)
      return undo_step("Failure in splitting of edge geometry curve\n");
    if (slot_type(gco_slot_at(block, C3)) == GCO_PCURVE) {
      auto* a = static_cast<gco::pcurve*>(block->slots[C3].record);
      auto* b = static_cast<gco::pcurve*>(block->slots[T + 2].record);
      // A part of a closed curve is open, so neither may keep the closed mark.
      a->closed = 0;
      b->closed = 0;
      if (iso) {
        // The end of the first part and the start of the second are set to the foot, where the new
        // vertex goes.
        set_pcurve_end_control_point(a, pc, 1);
        set_pcurve_end_control_point(b, pc, 0);
      }
    }
    int mm_done = -1;
    if (g) {
      // The use just inserted after k moves the later positions of the same face on by one.
      const int mm = g_id == face_id && m > k ? m + 1 : m;
      // The face is fetched again and the use compared with E, because the cut above may have
      // rearranged the list the mate was found in.
      g = face_at(block, g_id);
      const int gd = g ? domain_of(g, mm) : -1;
      if (!g || gd < 0 || g->edgeptr[mm] != E) {
        progress_error("Failure in splitting of seam edge face\n");
        if (g_id == face_id) progress_error("Shared edge curve sorting problem\n");
        return undo_step(nullptr);
      }
      // The mate gets the same new edge id T as the use, so both faces share the new edge.
      if (split_face_edge_uv(block, g_id, gd, mm, tm, T) != 0)
        return undo_step("Failure in splitting of seam edge face\n");
      if (shift_split_uv_parts_into_box(block, g_id, mm) != 0) return undo_step(nullptr);
      mm_done = mm;
    }
    // Comes last because it ties together what exists by now: the old edge E, the second curve T +
    // 2, the point, and the ids for the new edge and vertex.
    if (create_split_edge(block, E, T + 2, pc, T, T + 1) != 0)
      return undo_step("Failure in splitting of face edge\n");
    *top = T + 3;
    // This split is complete, so later failures no longer reach it. The iso copies stay until the
    // whole call ends.
    if (!iso) step.commit();
    ++made;
    // A mate standing earlier in the same face has pushed the use on by one: with the mate at 1
    // and the use at 4, the first piece is now at 5.
    if (g_id == face_id && mm_done >= 0 && mm_done < k) ++k;
  }
  *count = made;
  if (first_piece) *first_piece = k;
  return 0;
}

int split_edge_use_at_params(gco_block* block, int face_id, int* top, const double seam[6],
                             int* count, const double* params, int domain, int pos, int d,
                             double C) {
  if (!seam) return -1;
  use_split_rules rules;
  rules.seam = seam;
  rules.C = C;
  return split_use_at_params(block, face_id, top, count, params, domain, pos, d, rules, nullptr);
}

int collect_seam_split_params(gco::pcurve** pcp, gco::pcurve* prev, gco::pcurve* next, int d,
                              const double seam[6], std::vector<double>* list) {
  // Cleared before the arguments are tested, so a refusal also leaves an empty list.
  list->clear();
  if (!pcp || !*pcp || !seam || (d != 1 && d != 2)) return -1;
  gco::pcurve* c = *pcp;
  if (!c->points || c->npoints < 1) return -1;
  const int ci = d - 1;
  const double smin = seam[d - 1], smax = seam[d + 3], P = smax - smin, C = 5e-6 * P;
  if (!(P > 0.0)) return -1;
  const double svals[3] = {seam[d - 1], seam[d + 1], seam[d + 3]};
  double ub[4];
  pcurve_uv_box(c, ub);
  double a = ub[ci], b = ub[ci + 2];
  // Picks the periods whose lines may touch the curve: with smin 0, P 1 and a box from 0.2 to 1.3,
  // m runs over 0 and 1. The curve has not been shifted yet, so lines outside the base period
  // matter.
  const int m0 = (int)std::trunc((a - smin - 0.6 * P) / P);
  const int m1 = (int)std::trunc((b - smin + 1.1 * P) / P);
  for (int m = m0; m < m1; ++m)
    for (double s : svals) snap_pcurve_points_to_seam(c, s + m * P, 4 * C, d);
  shift_pcurve_into_period(c, smin, smax, C, d);
  bool reached = false;
  for (double s : svals) {
    int flag = 0;
    pcurve_reaches_value(c, s, d, &flag);
    reached = reached || flag == 1;
  }
  if (!reached) return 0;

  // The box is taken again because snapping and shifting have moved the control points.
  pcurve_uv_box(c, ub);
  a = ub[ci], b = ub[ci + 2];
  const int G = (int)std::trunc((a - smin - 0.5001 * P) / P);
  const int H = (int)std::trunc((b - smin + 1.001 * P) / P);
  std::vector<double> pts, bp;
  int S = 0, p = 0;
  if (pcurve_to_bezier_spans(c, &pts, &bp, &S, &p) != 0 || S < 1 || p < 1) return 0;
  const std::vector<double> ones(p + 1, 1.0);
  // Coordinate d of control point i in a span, three doubles per point: for degree 3, span 2,
  // point 1 and d = 2 the index is 3 * (2 * 4 + 1) + 1 = 28. It is a reference, so the snaps below
  // change the points that the crossing search reads.
  auto Q = [&](int span, int i) -> double& {
    return pts[3 * (static_cast<size_t>(span) * (p + 1) + i) + ci];
  };
  int lines = 0;
  for (int m = G; m <= H - 1; ++m) {
    // The high line of one period is the low line of the next, so it is taken only in the last
    // period and no line is searched twice.
    const int nv = m == H - 1 ? 3 : 2;
    const double lines_R[3] = {seam[d - 1] + m * P, seam[d + 1] + m * P, seam[d + 3] + m * P};
    for (int li = 0; li < nv; ++li) {
      const double R = lines_R[li];
      auto opposite = [&](double x, double y) { return (x - R) * (y - R) < 0.0; };
      std::vector<double> fresh;
      for (int sj = 0; sj < S; ++sj) {
        const double tj = bp[sj], tj1 = bp[sj + 1];
        double* span = &pts[3 * static_cast<size_t>(sj) * (p + 1)];
        const size_t before = fresh.size();
        // A crossing right at a joint shows in the neighbouring control points lying on opposite
        // sides. The same joint can be recorded from both of its spans; the list goes through
        // filter_split_params afterwards.
        if (sj > 0 && std::fabs(Q(sj, 0) - R) < C && opposite(Q(sj - 1, p - 1), Q(sj, 1))) {
          fresh.push_back(tj);
          Q(sj, 0) = R;
        }
        if (sj < S - 1 && std::fabs(Q(sj, p) - R) < C && opposite(Q(sj, p - 1), Q(sj + 1, 1))) {
          fresh.push_back(tj1);
          Q(sj, p) = R;
        }
        std::vector<double> cr;
        find_bezier_crossings(span, ones.data(), p, 1, R, C, d, &cr);
        // The span's ends lie on opposite sides, so it must cross the line, yet nothing was found.
        // The search is repeated with a finer tolerance, a quarter of a small inner polygon leg
        // straddling the line: a leg of 2e-6 gives 5e-7. Degrees below 3 have no such leg.
        if (fresh.size() == before && cr.empty() && opposite(Q(sj, 0), Q(sj, p))) {
          double smallest = C;
          for (int q = 1; q + 1 <= p - 1; ++q) {
            const double x = Q(sj, q), y = Q(sj, q + 1);
            if ((y - R) * (R - x) >= 0.0) {
              const double gap = std::fabs(y - x);
              if (gap > 0.01 * C && gap < smallest) smallest = 0.25 * gap;
            }
          }
          if (smallest < C) find_bezier_crossings(span, ones.data(), p, 1, R, smallest, d, &cr);
        }
        // With both ends on the same side, a single true crossing is impossible: the curve either
        // touches the line or crosses back, so a second root is looked for.
        if (cr.size() == 1 && (Q(sj, 0) - R) * (Q(sj, p) - R) > 0.0)
          find_bezier_double_crossing(span, p, R, C, d, &cr);
        // From the span's own 0 to 1 to the curve's parameter: r = 0.25 in a span from 2 to 4
        // gives 2.5.
        for (double r : cr) fresh.push_back(tj + r * (tj1 - tj));
        if (fresh.size() == before) {
          // The curve comes from off the line and has its joint practically on it, without a
          // change of side. Such a joint becomes a split; the two ends of the whole curve are left
          // out here.
          if (sj < S - 1 && std::fabs(Q(sj, 0) - R) > C && std::fabs(Q(sj, p) - R) < 1e-6 * C)
            fresh.push_back(tj1);
          else if (sj > 0 && std::fabs(Q(sj, p) - R) > C && std::fabs(Q(sj, 0) - R) < 1e-6 * C)
            fresh.push_back(tj);
        }
      }
      if (fresh.empty()) continue;
      // May replace *pcp, so from here on the search reads only the copied spans and breakpoints,
      // not c.
      filter_split_params(&fresh, bp.front(), bp.back(), d, R, pcp, prev, next);
      list->insert(list->end(), fresh.begin(), fresh.end());
      ++lines;
    }
  }
  // Crossings are gathered line by line, so lists from several lines can interleave;
  // split_use_at_params needs them ascending.
  if (!list->empty() && lines > 1) std::sort(list->begin(), list->end());
  return 0;
}

int split_face_seam_edges(gco_block* block, int face_id, int* top, int d, const double box[4]) {
  gco::face* f = face_at(block, face_id);
  if (!f || !top || !box || (d != 1 && d != 2)) return -1;
  const double seam[6] = {box[0], box[1], 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]),
                          box[2], box[3]};
  const double P = seam[d + 3] - seam[d - 1], C = 5e-6 * P;
  if (!(P > 0.0)) return -1;
  // The bounds are read from the face on each pass, as splits add uses while the loops run.
  for (int j = 0; j < f->ndom; ++j) {
    for (int kk = 0; kk < f->nedges[j]; ++kk) {
      f = face_at(block, face_id);
      if (!f) return -1;
      const int first = domain_start(f, j), nd = f->nedges[j], k = first + kk;
      if (!f->edgecurve[k]) continue;
      // Neighbours wrap around inside the domain, since a crossing at the curve's end also moves
      // the end of the use next to it.
      gco::pcurve* prev = f->edgecurve[kk > 0 ? k - 1 : first + nd - 1];
      gco::pcurve* next = f->edgecurve[kk < nd - 1 ? k + 1 : first];
      std::vector<double> list;
      // A use that the search refuses is passed over like one without crossings.
      if (collect_seam_split_params(&f->edgecurve[k], prev, next, d, seam, &list) != 0 ||
          list.empty())
        continue;
      use_split_rules rules;
      rules.seam = seam;
      rules.C = C;
      int cnt = (int)list.size(), at = k;
      if (split_use_at_params(block, face_id, top, &cnt, list.data(), j, k, d, rules, &at) != 0)
        return -1;
      // Continues behind the pieces just made: a use at kk = 2 split twice without its position
      // moving gives kk = 4, its last piece, and the loop goes on to 5.
      f = face_at(block, face_id);
      if (!f) return -1;
      // The mating use of a seam edge may have grown an earlier domain.
      kk = at - domain_start(f, j) + cnt;
    }
  }
  return 0;
}
