/*
 * Serves curve records through untyped pointers, choosing the typed copy or dump routine from a
 * type code. It also rotates a point about an axis of a given frame and exchanges two pointers.
 */
#include "gco/records/curve_utils.h"

#include <cmath>
#include <cstdio>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"

// The caller must pass the type that matches the record, since the casts below rely on it without
// looking at the record itself.
void copy_curve(void** src, int type, void** out) {
  if (!out) return;
  *out = nullptr;
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_curve");
    return;
  }
  switch (type) {
    case GCO_CONIC:
      *out = copy_conic(reinterpret_cast<gco::conic**>(src));
      break;
    case GCO_STRING:
      *out = copy_string(reinterpret_cast<gco::string**>(src));
      break;
    case GCO_PCURVE:
      *out = copy_pcurve(reinterpret_cast<gco::pcurve**>(src));
      break;
    case GCO_COMP_CRV:
      *out = copy_comp_crv(reinterpret_cast<gco::comp_crv**>(src));
      break;
    default:
      print_gco_error(GCO_ERR_BAD_TYPE, "copy_curve");
      break;
  }
}

// The array comes without a length, so gco_id must lie below its slot count. An empty slot prints
// nothing but still reaches the flush.
void dump_curve_entity(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return;
  const gco_slot& s = slots[gco_id];
  if (s.header && s.record) {
    switch (s.header->type) {
      case GCO_CONIC:
        dump_gco_conic(static_cast<const gco::conic*>(s.record));
        break;
      case GCO_STRING:
        dump_gco_string(static_cast<const gco::string*>(s.record));
        break;
      case GCO_PCURVE:
        dump_gco_pcurve(static_cast<const gco::pcurve*>(s.record));
        break;
      default:
        break;
    }
  }
  if (progress_log.file) std::fflush(progress_log.file);
}

int rotate_point_about_frame_axis(const double* point, const double* centre, const double* frame,
                                  double angle, int axis, int sense, double* out) {
  if (axis < 1 || axis > 3) return -1;
  double mp[3], mc[3], v[3];
  // Point and centre both go into frame coordinates, where the chosen axis is a coordinate axis
  // and the turn changes just two components.
  mat3_mult_vec(frame, point, mp);
  mat3_mult_vec(frame, centre, mc);
  vec_sub(mp, mc, v);
  double a = sense != 0 ? angle : -angle;
  double c = std::cos(a), s = std::sin(a);
  // Right-handed rotation about frame axis i, by its two other axes j and k.
  int i = axis - 1, j = (i + 1) % 3, k = (i + 2) % 3;
  // With axis 3, i = 2, j = 0 and k = 1: a quarter turn takes v = (1, 0, 0) to (0, 1, 0), or to
  // (0, -1, 0) when sense is 0.
  double r[3];
  r[i] = v[i];
  r[j] = c * v[j] - s * v[k];
  r[k] = s * v[j] + c * v[k];
  vec_add(r, mc, r);
  // M is orthonormal, so its transpose takes frame coordinates back to model space.
  double mt[9] = {frame[0], frame[3], frame[6], frame[1], frame[4], frame[7],
                  frame[2], frame[5], frame[8]};
  mat3_mult_vec(mt, r, out);
  return 0;
}

void swap_ptrs(void** a, void** b) {
  if (!a || !b) return;
  void* t = *a;
  *a = *b;
  *b = t;
}
