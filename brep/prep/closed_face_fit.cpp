#include "brep/prep/closed_face_fit.h"

#include <algorithm>
#include <cmath>

#include "brep/check/edge_merge.h"
#include "brep/check/face_uv_area.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/surface_trim_map.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// The (u, v) of a uv curve's start (end 0) or end (end 1).
void uv_end(const gco::pcurve* pc, int end, double uv[2]) {
  const double* p = pc->points + (end == 0 ? 0 : 4 * (pc->npoints - 1));
  uv[0] = pc->origin[0] + p[0];
  uv[1] = pc->origin[1] + p[1];
}

bool usable(const gco::pcurve* pc) { return pc && pc->points && pc->npoints > 0; }

// First use of each loop and the loop's use count, over the flat use arrays.
int loop_start(const gco::face* f, int loop) {
  int at = 0;
  for (int d = 0; d < loop; ++d) at += f->nedges[d];
  return at;
}

void move_curve(gco::pcurve* pc, int dir, double d) {
  if (pc) pc->origin[dir] += d;
}

// The last uv curve of the loop, or null.
gco::pcurve* last_curve(const gco::face* f, int at, int n) {
  for (int i = n - 1; i >= 0; --i)
    if (usable(f->edgecurve[at + i])) return f->edgecurve[at + i];
  return nullptr;
}
gco::pcurve* first_curve(const gco::face* f, int at, int n) {
  for (int i = 0; i < n; ++i)
    if (usable(f->edgecurve[at + i])) return f->edgecurve[at + i];
  return nullptr;
}

// The u (dir 0) or v (dir 1) pass of the alignment; verdict carried between passes.
void period_pass(gco::face* f, int dir, double lo, double hi, int* verdict) {
  const double P = hi - lo, m = 0.001 * P;
  for (int loop = 0; loop < f->ndom && *verdict != 2; ++loop) {
    const int at = loop_start(f, loop), n = f->nedges[loop];
    *verdict = 0;
    for (int i = 0; i < n && *verdict != 2; ++i) {
      const gco::pcurve* pc = f->edgecurve[at + i];
      if (f->edgeptr[at + i] <= 0 || !usable(pc)) continue;
      double a[2], b[2];
      uv_end(pc, 0, a);
      uv_end(pc, 1, b);
      const double s = a[dir], e = b[dir], c = 0.5 * (s + e);
      auto inside = [&](double x) { return x > lo + m && x < hi - m; };
      if (inside(s) || inside(e) || inside(c)) {
        *verdict = 2;
      } else if (s > hi + m) {
        *verdict = 3;
      } else if (s < lo - m) {
        *verdict = 1;
      } else if (e > hi + m) {
        *verdict = 3;
      } else if (e < lo - m) {
        *verdict = 1;
      } else if (c > hi + m) {
        *verdict = 3;
      } else if (c < lo - m) {
        *verdict = 1;
      }
    }
    if (*verdict == 1 || *verdict == 3) {
      const double d = *verdict == 1 ? P : -P;
      for (int i = 0; i < n; ++i)
        if (f->edgeptr[at + i] > 0) move_curve(f->edgecurve[at + i], dir, d);
    }
  }
}

// Trim range of a closed direction the face does not fill: ends within a of the period's
// ends stay there, others move out by b; a range that would cover the period nearly whole
// keeps to it.
void trim_range(double lo_s, double hi_s, double lo_f, double hi_f, double first_margin,
                double* low, double* high) {
  const double P = hi_s - lo_s, a = 0.05 * P, b = first_margin * P, b2 = 0.001 * P;
  *low = (lo_f - lo_s > a || lo_s > lo_f) ? lo_f - b : lo_s;
  *high = (hi_s - hi_f > a || hi_f > hi_s) ? hi_f + b : hi_s;
  if (*high - *low > 0.999 * P) {
    *low = std::max(lo_f - b2, lo_s);
    *high = std::min(hi_f + b2, hi_s);
  }
}

// Takes the seam edges (an edge used twice in one loop) out of the face's loops, at most
// three passes of one removal each. A seam that is the face's only edge (a ball's meridian
// from pole to pole) stays: without it the face would keep only points at its surface's
// poles, which the kernel's sphere, whose axis is its own, does not share.
int remove_seam_edges(gco_block* block, int face_id) {
  for (int pass = 0; pass < 3; ++pass) {
    const gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
    if (!f) return -1;
    int seam = 0;
    for (int loop = 0; loop < f->ndom && !seam; ++loop) {
      const int at = loop_start(f, loop), n = f->nedges[loop];
      for (int i = 0; i < n && !seam; ++i)
        for (int j = i + 1; j < n && !seam; ++j)
          if (f->edgeptr[at + i] > 0 && f->edgeptr[at + i] == f->edgeptr[at + j])
            seam = f->edgeptr[at + i];
    }
    if (!seam) return 0;
    bool other = false;
    for (int i = 0, n = face_edge_use_count(f); i < n && !other; ++i)
      other = f->edgeptr[i] > 0 && f->edgeptr[i] != seam;
    if (!other) return 0;
    if (split_loop_at_double_edge(block, seam) != 0) {
      progress_error("Error in removal of seam edge\n");
      return -1;
    }
  }
  return 0;
}

int fit_closed(gco_block* block, int face_id, bool psurface_face) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  if (f->ndom < 1 || face_edge_use_count(f) < 1) return 0;
  if (!psurface_face && gco_slot_type(block, f->surfid) == GCO_PSURFACE) return 0;
  const int surface = f->surfid;
  int uc = 0, vc = 0;
  double box[4] = {0, 0, 0, 0};
  if (check_surface_closed(block, surface, &uc, &vc, box) != 0 || (!uc && !vc)) return 0;
  const int nuses = face_edge_use_count(f);
  bool need_uv = !f->edgecurve[0];
  if (psurface_face)
    for (int i = 0; i < nuses; ++i) need_uv = need_uv || !f->edgecurve[i];
  if (need_uv && regen_face_uv_data(block, face_id) != 0) {
    progress_error("Error in processing closed face surface %d edges\n", surface);
    return -1;
  }
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  align_face_uv_loops_to_period(f, uc, vc, box);
  double fb[4];
  if (get_face_uv_box(f, fb) != 0) return -1;
  if (uc) {
    if (0.99 * (box[2] - box[0]) > fb[2] - fb[0]) {
      double low, high;
      trim_range(box[0], box[2], fb[0], fb[2], 0.001, &low, &high);
      if (trim_surface_u_raw(block, surface, low, high) != 0) return -1;
    } else if (remove_seam_edges(block, face_id) != 0) {
      return -1;
    }
  }
  if (vc) {
    if (0.99 * (box[3] - box[1]) > fb[3] - fb[1]) {
      double low, high;
      trim_range(box[1], box[3], fb[1], fb[3], 0.01, &low, &high);
      if (trim_surface_v_raw(block, surface, low, high) != 0) return -1;
    } else if (remove_seam_edges(block, face_id) != 0) {
      return -1;
    }
  }
  f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (f) free_face_uv_curves(f);
  return 0;
}

}  // namespace

int fit_closed_face_surface(gco_block* block, int face_id) { return fit_closed(block, face_id, false); }

int fit_closed_psurface_face(gco_block* block, int face_id) { return fit_closed(block, face_id, true); }

int align_face_uv_loops_to_period(gco::face* f, int uclosed, int vclosed, const double box[4]) {
  if (!f || f->ndom < 1 || !f->nedges || !f->edgecurve) return 0;
  const double Pu = box[2] - box[0], Pv = box[3] - box[1];
  for (int loop = 0; loop < f->ndom; ++loop) {
    const int at = loop_start(f, loop), n = f->nedges[loop];
    if (n < 2) continue;
    const gco::pcurve* last = last_curve(f, at, n);
    if (!last) continue;
    double prev[2];
    uv_end(last, 1, prev);
    for (int i = 0; i < n; ++i) {
      gco::pcurve* pc = f->edgecurve[at + i];
      if (!usable(pc)) continue;
      double s[2];
      uv_end(pc, 0, s);
      const double du = prev[0] - s[0], dv = prev[1] - s[1];
      if (uclosed && std::fabs(std::fabs(du) - Pu) < 1e-5) move_curve(pc, 0, du);
      if (vclosed && std::fabs(std::fabs(dv) - Pv) < 1e-5) move_curve(pc, 1, dv);
      uv_end(pc, 1, prev);
    }
  }
  int verdict = 0;
  if (uclosed) period_pass(f, 0, box[0], box[2], &verdict);
  if (vclosed) period_pass(f, 1, box[1], box[3], &verdict);
  if (!uclosed || !vclosed) return 0;
  // A forward and a backward wrapping loop: the kept pair is brought to the same period.
  int fwd = -1, bwd = -1, kind = 0;
  double fA[2] = {0, 0}, bA[2] = {0, 0};
  for (int loop = 0; loop < f->ndom; ++loop) {
    const int at = loop_start(f, loop), n = f->nedges[loop];
    const gco::pcurve* lc = last_curve(f, at, n);
    const gco::pcurve* fc = first_curve(f, at, n);
    if (!lc || !fc) continue;
    double A[2], F[2];
    uv_end(lc, 1, A);
    uv_end(fc, 0, F);
    if (std::fabs(std::fabs(A[0] - F[0]) - Pu) < 1e-5) {
      kind = 1;
      if (A[0] > F[0]) {
        if (fwd < 0 || A[1] < fA[1]) fwd = loop, fA[0] = A[0], fA[1] = A[1];
      } else if (bwd < 0 || A[1] > bA[1]) {
        bwd = loop, bA[0] = A[0], bA[1] = A[1];
      }
    } else if (std::fabs(std::fabs(A[1] - F[1]) - Pv) < 1e-5) {
      kind = 2;
      if (A[1] > F[1]) {
        if (fwd < 0 || A[0] > fA[0]) fwd = loop, fA[0] = A[0], fA[1] = A[1];
      } else if (bwd < 0 || A[0] < bA[0]) {
        bwd = loop, bA[0] = A[0], bA[1] = A[1];
      }
    }
  }
  if (fwd < 0 || bwd < 0) return 0;
  auto move_loop = [&](int loop, int dir, double d) {
    const int at = loop_start(f, loop);
    for (int i = 0; i < f->nedges[loop]; ++i) move_curve(f->edgecurve[at + i], dir, d);
  };
  if (kind == 1 && bA[1] < fA[1]) move_loop(bwd, 1, Pv);
  if (kind == 2 && bA[0] > fA[0]) move_loop(fwd, 0, Pu);
  return 0;
}
