/*
 * Frees curve records by type, measures a profile's centre and radius, and flattens strings and
 * pcurves onto a plane. The measuring routine walks regions, loops and curve ids, pools sample
 * points of the curves it can handle in one vector, then makes two passes: one for the mean, one
 * for the largest distance. The projections share one helper that needs a unit normal, so their
 * callers build it first and give up before writing anything if the plane's axes do not span a
 * plane.
 */
#include "geometry/curves/plane_projection.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"

void free_curve_by_type(void** curve, int type) {
  if (!curve || !*curve) return;
  if (type == GCO_CONIC) {
    // The free routine takes the address of a typed pointer, so it gets a local one; the caller's
    // pointer is nulled at the end.
    auto* c = static_cast<gco::conic*>(*curve);
    free_conic(&c);
  } else if (type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(*curve);
    free_string(&s);
  } else if (type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(*curve);
    free_pcurve(&p);
  } else {
    return;
  }
  *curve = nullptr;
}

namespace {
// d is the signed distance from the plane, which holds only if n has unit length. It is computed
// before out is written, so out may be p itself. With org at zero and n = (0, 0, 1), the point (1,
// 2, 5) gives d = 5 and lands on (1, 2, 0).
void project_on_plane(const double* org, const double* n, const double* p, double* out) {
  const double d = (p[0] - org[0]) * n[0] + (p[1] - org[1]) * n[1] + (p[2] - org[2]) * n[2];
  for (int k = 0; k < 3; ++k) out[k] = p[k] - d * n[k];
}

// Points spread along a curve record. false for a type without points here.
bool curve_points(gco_block* block, int id, std::vector<double>* pts) {
  if (!block || id < 0 || id >= block->count || !block->slots[id].record) return false;
  void* rec = block->slots[id].record;
  const int type = *static_cast<const int32_t*>(rec);
  constexpr int n = 16;  // evenly in parameter: a full circle's points average to its centre
  double t[n], out[3 * n];
  // The fractions run from 0 to 15/16. Leaving out 1 keeps the seam of a closed curve from
  // counting twice in the mean.
  for (int i = 0; i < n; ++i) t[i] = double(i) / n;
  if (type == GCO_CONIC) {
    if (eval_conic_points(static_cast<gco::conic*>(rec), n, t, 1, out) != 0) return false;
    pts->insert(pts->end(), out, out + 3 * n);
    return true;
  }
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(rec);
    bool any = false;
    for (int i = 0; i < s->nsections; ++i)
      for (int j = 0; j < s->sections[i].npoints; ++j) {
        pts->insert(pts->end(), s->sections[i].points + 3 * j, s->sections[i].points + 3 * j + 3);
        any = true;
      }
    // A string without points counts as a failure, so the caller reports it like an unsupported
    // type.
    return any;
  }
  if (type == GCO_PCURVE) {
    if (eval_pcurve_points(static_cast<gco::pcurve*>(rec), n, t, 1, out) != 0) return false;
    pts->insert(pts->end(), out, out + 3 * n);
    return true;
  }
  return false;
}
}  // namespace

int profile_centre_on_plane(gco_block* block, const gco::cont_def* profile,
                            const double frame[9], double centre[3], double* radius) {
  double n[3];
  if (vec_unit_cross(frame + 3, frame + 6, n, 1e-5) != 0) return -1;
  int status = 0;
  std::vector<double> pts;
  // A null profile skips the loop and ends at the test for no points.
  for (int g = 0; profile && g < profile->n_sols; ++g) {
    const gco::cont_sol* sol = profile->sols[g];
    for (int l = 0; sol && l < sol->n_doms; ++l) {
      const gco::cont_dom* dom = sol->doms[l];
      for (int c = 0; dom && c < dom->n_curves; ++c) {
        const int id = dom->curve_ids[c];
        // A bad curve does not stop the walk; the message shows type -1 when the id leads to no
        // record.
        if (!curve_points(block, id, &pts)) {
          int type = -1;
          if (block && id >= 0 && id < block->count && block->slots[id].record)
            type = *static_cast<const int32_t*>(block->slots[id].record);
          progress_error("Error in curve point calc for type %d\n", type);
          status = -1;
        }
      }
    }
  }
  const size_t count = pts.size() / 3;
  if (count == 0) return -1;
  double mean[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) mean[k] += pts[3 * i + k];
  for (int k = 0; k < 3; ++k) mean[k] /= double(count);
  double c[3];
  // Only the centre is moved onto the plane. The distances below run to the points where they are,
  // so a point 3 along the plane and 4 off it from the centre gives a radius of 5.
  project_on_plane(frame, n, mean, c);
  double r = 0;
  for (size_t i = 0; i < count; ++i) {
    double d;
    vec_distance(&pts[3 * i], c, &d);
    if (d > r) r = d;
  }
  for (int k = 0; k < 3; ++k) centre[k] = c[k];
  *radius = r;
  return status;
}

int project_string_to_plane(gco::string* s, const gco::plane* pl) {
  double n[3];
  if (!s || !pl || vec_unit_cross(pl->uvec, pl->vvec, n, 1e-7) != 0) return -1;
  for (int i = 0; i < s->nsections; ++i)
    for (int j = 0; j < s->sections[i].npoints; ++j) {
      double* p = s->sections[i].points + 3 * j;
      project_on_plane(pl->org, n, p, p);
    }
  return 0;
}

int project_pcurve_to_plane(gco::pcurve* pc, const gco::plane* pl) {
  double n[3];
  if (!pc || !pl || vec_unit_cross(pl->uvec, pl->vvec, n, 1e-7) != 0) return -1;
  double o[3];
  // The new origin must be known first, because each control point is stored relative to it.
  project_on_plane(pl->org, n, pc->origin, o);
  for (int i = 0; pc->points && i < pc->npoints; ++i) {
    double* q = pc->points + 4 * i;
    // For the plane z = 0, origin (0, 0, 5) and stored point (1, 0, 2), the absolute point (1, 0,
    // 7) projects to (1, 0, 0) and the origin to zero, so (1, 0, 0) is stored. The fourth value,
    // the weight, stays as it is.
    const double abs[3] = {q[0] + pc->origin[0], q[1] + pc->origin[1], q[2] + pc->origin[2]};
    double f[3];
    project_on_plane(pl->org, n, abs, f);
    for (int k = 0; k < 3; ++k) q[k] = f[k] - o[k];
  }
  // The loop still reads the old origin, so it is replaced only now.
  for (int k = 0; k < 3; ++k) pc->origin[k] = o[k];
  // The samples describe the old shape; a null cache makes the next user build them again.
  free_pcurve_data(&pc->cache);
  pc->cache = nullptr;
  return 0;
}
