/*
 * Turns a curve given in a surface's (u, v) parameters into a 3D curve, exactly where the surface
 * allows it and through a fitting hook otherwise. A plane maps the control points directly. On
 * other surfaces the curve is first classed as a line of constant u or v; the matching iso curve
 * is then extracted, cut to the line's range and reversed if the line runs downwards. A line on a
 * collapsed edge gives 1 instead of a curve, and the top-level routine sends that, like any
 * failure, to the fit.
 */
#include "geometry/surfaces/surface_pcurves.h"

#include <algorithm>
#include <cmath>

#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/face_service_hooks.h"

namespace {

// The constant lies on a collapsed box edge of its direction.
bool on_pole(int cls, double value, int ucode, int vcode, const double* box) {
  // Bit 1 of the code marks the low edge as collapsed and bit 2 the high one, so 3 means both. The
  // box runs u low, v low, u high, v high.
  const int code = cls == 1 ? ucode : vcode;
  const double lo = cls == 1 ? box[0] : box[1], hi = cls == 1 ? box[2] : box[3];
  return ((code & 1) && std::fabs(value - lo) < 1e-4) || ((code & 2) && std::fabs(value - hi) < 1e-4);
}

void free_curve(int type, void** c) {
  if (!*c) return;
  if (type == 2) free_conic(reinterpret_cast<gco::conic**>(c));
  else if (type == 3) free_string(reinterpret_cast<gco::string**>(c));
  else if (type == 6) free_pcurve(reinterpret_cast<gco::pcurve**>(c));
  *c = nullptr;
}

}  // namespace

// Control points are four doubles apart and relative to the origin, which is added only to the
// results. Each point is compared with the first one, so slow drift along the curve counts too.
// Class 1 is constant u, class 2 constant v, and 0 means neither.
void uv_pcurve_iso_line(const gco::pcurve* uv, int* cls, double* value, double* start,
                        double* end) {
  *cls = 0;
  *value = *start = *end = 0.0;
  if (!uv || !uv->points || uv->npoints < 1) return;
  const int n = uv->npoints;
  const double uf = uv->points[0], vf = uv->points[1];
  const double ul = uv->points[4 * (n - 1)], vl = uv->points[4 * (n - 1) + 1];
  bool ucon = true, vcon = true;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(uv->points[4 * i] - uf) > 1e-5) ucon = false;
    if (std::fabs(uv->points[4 * i + 1] - vf) > 1e-5) vcon = false;
  }
  // A very short curve passes both tests, so the end points decide, and one direction must move
  // over 100 times more than the other. With du = 8e-6 and dv = 0 the result is class 2; with dv =
  // 1e-6 it is class 0, as for a single point.
  if (ucon && vcon) {
    const double du = std::fabs(ul - uf), dv = std::fabs(vl - vf);
    if (du > 100.0 * dv) {
      ucon = false;
    } else {
      vcon = false;
      if (!(dv > 100.0 * du)) ucon = false;
    }
  }
  if (ucon) {
    *cls = 1;
    *value = uf + uv->origin[0];
    *start = vf + uv->origin[1];
    *end = vl + uv->origin[1];
  } else if (vcon) {
    *cls = 2;
    *value = vf + uv->origin[1];
    *start = uf + uv->origin[0];
    *end = ul + uv->origin[0];
  }
}

void plane_pcurve_to_3d(gco::pcurve* uv, const gco::plane* p, gco::pcurve** out) {
  *out = nullptr;
  if (!uv || !p) return;
  gco::pcurve* c = copy_pcurve(&uv);
  if (!c || !c->points || c->npoints < 1) {
    if (c) free_pcurve(&c);
    return;
  }
  double first[3] = {0.0, 0.0, 0.0};
  // The plane map is affine, so moving the control points moves the whole curve, and the fourth
  // value of each point stays as copied. Points are stored relative to the first mapped one, which
  // becomes the new origin.
  for (int i = 0; i < c->npoints; ++i) {
    const double u = c->points[4 * i] + uv->origin[0], v = c->points[4 * i + 1] + uv->origin[1];
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = p->org[k] + u * p->uvec[k] + v * p->vvec[k];
    if (i == 0)
      for (int k = 0; k < 3; ++k) first[k] = q[k];
    for (int k = 0; k < 3; ++k) c->points[4 * i + k] = q[k] - first[k];
  }
  for (int k = 0; k < 3; ++k) c->origin[k] = first[k];
  // The copied cache belongs to the (u, v) points and would no longer match the new ones.
  if (c->cache) free_pcurve_data(&c->cache);
  *out = c;
}

int psurface_iso_uv_curve_to_3d(gco::pcurve* uv, const gco::psurface* s, gco::pcurve** out) {
  if (!uv || !s || !out) return -1;
  int cls;
  double value, start, end;
  uv_pcurve_iso_line(uv, &cls, &value, &start, &end);
  if (cls == 0) return -1;
  gco::psurface* src = const_cast<gco::psurface*>(s);
  // Trimming changes the surface it is given, so it works on a copy and the caller's record stays
  // as it was.
  gco::psurface* cp = copy_psurface(&src);
  if (!cp) return -1;
  int ucode, vcode;
  double box[4];
  psurface_degenerate_ends(cp, &ucode, &vcode, box);
  int rc = 0;
  if (on_pole(cls, value, ucode, vcode, box)) rc = 1;
  const double lo = std::min(start, end), hi = std::max(start, end);
  if (rc == 0) {
    const int t = cls == 1 ? trim_psurface_v(cp, lo, hi) : trim_psurface_u(cp, lo, hi);
    if (t != 0) rc = -1;
  }
  gco::pcurve* iso = nullptr;
  if (rc == 0 && (psurface_iso_pcurve(cp, cls, value, 0, &iso) != 0 || !iso)) rc = -1;
  // The trimmed iso curve runs with rising parameter; a line from 5 down to 2 was trimmed as 2 to
  // 5 and is turned round here.
  if (rc == 0 && start > end) reverse_pcurve_with_cache(&iso);
  free_psurface(&cp);
  if (rc != 0) {
    if (iso) free_pcurve(&iso);
    return rc;
  }
  *out = iso;
  return 0;
}

int iso_uv_curve_to_3d(gco_block* block, int gco_id, gco::pcurve* uv, void** curve, int* type) {
  if (!block || !uv || !curve || !type || gco_id < 0 || gco_id >= block->count) return -1;
  int cls;
  double value, start, end;
  uv_pcurve_iso_line(uv, &cls, &value, &start, &end);
  if (cls == 0) return -1;
  const int sign = start > end ? -1 : 1;
  int ucode = 0, vcode = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range_tol(block, gco_id, 0.001, &ucode, &vcode, box);
  if (on_pole(cls, value, ucode, vcode, box)) return 1;
  int ctype = 0;
  void* c = nullptr;
  if (get_surface_iso_curve(block, gco_id, cls, value, 0, &ctype, &c) != 0 || !c) return -1;
  double lo = std::min(start, end), hi = std::max(start, end);
  gco_slot& sl = block->slots[gco_id];
  // The v of a tabulated cylinder runs between its bounds, while the straight iso curve is
  // evaluated on 0 to 1. With bounds 2 and 6, a range of 3 to 5 becomes 0.25 to 0.75.
  if (cls == 1 && sl.header && sl.header->type == GCO_TCYLINDER && sl.record) {
    auto* t = static_cast<const gco::tcylinder*>(sl.record);
    const double r = t->high_bound - t->low_bound;
    if (r == 0.0) {
      free_curve(ctype, &c);
      return -1;
    }
    lo = (lo - t->low_bound) / r;
    hi = (hi - t->low_bound) / r;
  }
  int rc = 0;
  if (ctype == 2) {
    auto* cn = static_cast<gco::conic*>(c);
    cn->start_angle = lo;
    cn->end_angle = hi;
    if (sign == -1) reverse_conic(&cn);
    c = cn;
  } else if (ctype == 3) {
    auto* st = static_cast<gco::string*>(c);
    const double params[2] = {lo, hi};
    double pts[6];
    if (eval_string_params(st, 2, params, 0, pts) != 0) {
      rc = -1;
    } else {
      // The two evaluated end points replace the extracted string, which is freed only after they
      // have been computed.
      gco::string* ns = create_string({{303, 2, pts}, {304, 0, nullptr}});
      free_string(&st);
      c = ns;
      if (!ns) rc = -1;
      else if (sign == -1) reverse_string(&ns);
    }
  } else if (ctype == 6) {
    auto* pc = static_cast<gco::pcurve*>(c);
    pc->extents[0] = lo;
    pc->extents[1] = hi;
    pc->trim_flag = 1;
    rc = trim_pcurve_to_extents(&pc);
    if (rc == 0 && sign == -1) reverse_pcurve_with_cache(&pc);
    // Trimming and reversing take the pointer's address, so c is set again before the cleanup
    // below may free it.
    c = pc;
  } else {
    rc = -1;
  }
  if (rc != 0) {
    free_curve(ctype, &c);
    return -1;
  }
  *curve = c;
  *type = ctype;
  return 0;
}

int uv_curve_to_3d_pcurve(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out) {
  if (!uv || !surface || !surface->header || !surface->record || !out) return -1;
  const int stype = surface->header->type;
  int rc = -1;
  // A plane accepts a curve of any shape, so it needs no iso test, and its failure is returned
  // without trying the fit.
  if (stype == GCO_PLANE) {
    plane_pcurve_to_3d(uv, static_cast<const gco::plane*>(surface->record), out);
    return *out ? 0 : -1;
  }
  if (stype == GCO_PSURFACE) {
    rc = psurface_iso_uv_curve_to_3d(uv, static_cast<const gco::psurface*>(surface->record), out);
  } else {
    // The slot as a block of one.
    gco_slot one = *surface;
    one.id = 0;
    gco_block b;
    b.slots = &one;
    b.count = b.capacity = 1;
    void* c = nullptr;
    int ctype = 0;
    rc = iso_uv_curve_to_3d(&b, 0, uv, &c, &ctype);
    if (rc == 0) {
      gco::pcurve* pc = nullptr;
      if (ctype == 3)
        rc = string_to_pcurve(static_cast<gco::string*>(c), &pc);
      else if (ctype == 2)
        rc = conic_to_nurbs_pcurve(static_cast<gco::conic*>(c), &pc);
      else
        pc = static_cast<gco::pcurve*>(c), c = nullptr;
      // A conic or string is freed once converted, even if the conversion failed. A pcurve was
      // handed over and c cleared, so it is not freed here.
      if (c) free_curve(ctype, &c);
      if (rc == 0 && pc) *out = pc;
      else rc = -1;
    }
  }
  if (rc == 0) return 0;
  // Reached with 1 for a collapsed edge as well as with -1; only this route uses the tolerance.
  return call_uv_pcurve_to_3d_fit(uv, surface, tol, out);
}
