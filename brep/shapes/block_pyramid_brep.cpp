#include "brep/shapes/block_pyramid_brep.h"

#include <climits>
#include <vector>

#include "brep/shapes/block_faces.h"
#include "brep/shapes/pcurve_origin.h"
#include "brep/shapes/primitives_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"

namespace {

const void* primitive_of(const gco_slot* s, int kind) {
  if (!s || !s->record) return nullptr;
  const auto* p = static_cast<const gco::psol*>(s->record);
  return p->rec_type == GCO_PSOL && p->kind == kind ? p->prim : nullptr;
}

// A deep copy of a contour curve for the base edge: strings as they are, pcurves re-based
// on their first control point.
void* copy_contour_curve(gco_slot* s) {
  if (s->header->type == GCO_STRING) {
    auto* rec = static_cast<gco::string*>(s->record);
    return copy_string(&rec);
  }
  auto* rec = static_cast<gco::pcurve*>(s->record);
  gco::pcurve* pc = copy_pcurve(&rec);
  if (pc && pcurve_origin_to_first_point(pc) != 0) free_pcurve(&pc);
  return pc;
}

// Signed area of the contour in the frame's (U, V) coordinates, from eight points of each
// curve; 0 when a curve cannot be evaluated.
double contour_area(gco_block* block, const gco::pprmd* pyr) {
  const double* B = pyr->frame;
  const double* U = pyr->frame + 3;
  const double* V = pyr->frame + 6;
  std::vector<double> uv;
  for (int i = 0; i < pyr->n_curves; ++i) {
    double t[8], p[24];
    for (int k = 0; k < 8; ++k) t[k] = k / 8.0;
    if (eval_gco_curve(block, pyr->curve_ids[i], 8, t, 1, p) != 0) return 0.0;
    for (int k = 0; k < 8; ++k) {
      double rel[3];
      vec_sub(p + 3 * k, B, rel);
      uv.push_back(vec_dot(rel, U));
      uv.push_back(vec_dot(rel, V));
    }
  }
  double area = 0.0;
  const size_t m = uv.size() / 2;
  for (size_t k = 0; k < m; ++k) {
    const size_t l = (k + 1) % m;
    area += uv[2 * k] * uv[2 * l + 1] - uv[2 * l] * uv[2 * k + 1];
  }
  return 0.5 * area;
}

}  // namespace

int block_to_brep(const gco_slot* primitive, gco_block* out) {
  const auto* p = static_cast<const gco::ppipd*>(primitive_of(primitive, 2));
  if (!p || !out) {
    progress_error("block_to_brep - the primitive is not a block\n");
    return -1;
  }
  return build_box_brep(primitive->header, 0, p->origin, p->x_axis, p->y_axis, p->z_axis,
                        p->sizes, out);
}

int pyramid_to_brep(const gco_slot* primitive, gco_block* block, gco_block* out) {
  const auto* pyr = static_cast<const gco::pprmd*>(primitive_of(primitive, 9));
  if (!pyr || !out || !block) {
    progress_error("pyramid_to_brep - the primitive is not a pyramid\n");
    return -1;
  }
  const int n = pyr->n_curves;
  if (n < 1 || !pyr->curve_ids || n > (INT_MAX - 4) / 7) {
    progress_error("pyramid_to_brep - the pyramid has no contour\n");
    return -1;
  }
  // The contour is checked whole before anything is made.
  std::vector<gco_slot*> curves(n);
  std::vector<double> base(3 * n);
  for (int i = 0; i < n; ++i) {
    gco_slot* s = gco_slot_at(block, pyr->curve_ids[i]);
    const int type = s && s->header && s->record ? s->header->type : 0;
    if (type != GCO_STRING && type != GCO_PCURVE) {
      progress_error("Unsupported curve type %d for pyramid\n", type);
      return -1;
    }
    const double t0 = 0.0;
    if (eval_gco_curve(block, pyr->curve_ids[i], 1, &t0, 1, &base[3 * i]) != 0) {
      progress_error("pyramid_to_brep - contour curve %d cannot be evaluated\n", pyr->curve_ids[i]);
      return -1;
    }
    curves[i] = s;
  }
  const double* A = pyr->apex;
  // The faces point out only for a contour running counter-clockwise about U x V; a
  // clockwise one is built in the frame (U, -V), about which it runs the other way. The
  // record is read only: the copy shares its arrays.
  gco::pprmd framed = *pyr;
  if (contour_area(block, pyr) < 0.0)
    for (int k = 6; k < 9; ++k) framed.frame[k] = -framed.frame[k];
  pyr = &framed;
  gco_block b;
  if (!scratch::alloc_slots(primitive->header, 0, 7 * n + 4, &b)) return -1;

  std::vector<int32_t> face_ids(n + 1);
  for (int i = 0; i <= n; ++i) face_ids[i] = 2 * i + 2;
  const int32_t nf = n + 1;
  bool ok = scratch::put(&b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, face_ids.data()));

  // Faces: the base, then a side per contour curve.
  std::vector<int> base_edges(n);
  for (int i = 0; i < n; ++i) base_edges[i] = 2 * n + 3 + i;
  int sigma = 1;
  if (ok) {
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    ok = create_pyramid_base_face(pyr, block, 0, 1, base_edges.data(), &sigma, &pl, &f) == 0 &&
         scratch::put(&b, 1, GCO_PLANE, pl) && scratch::put(&b, 2, GCO_FACE, f);
  }
  for (int i = 0; ok && i < n; ++i) {
    const int inext = (i + 1) % n;
    const int uses[4] = {2 * n + 3 + i, 3 * n + 3 + inext, 0, 3 * n + 3 + i};
    gco::psurface* ps = nullptr;
    gco::face* f = nullptr;
    ok = create_pyramid_side_face(pyr, curves[i], 0, 2 * i + 3, uses, sigma, &ps, &f) == 0 &&
         scratch::put(&b, 2 * i + 3, GCO_PSURFACE, ps) && scratch::put(&b, 2 * i + 4, GCO_FACE, f);
  }
  // Edges: base edges on copies of the contour, side edges on lines to the apex.
  for (int i = 0; ok && i < n; ++i) {
    const int inext = (i + 1) % n;
    const int curve_pos = 4 * n + 3 + i, line_pos = 5 * n + 3 + i;
    ok = scratch::put(&b, curve_pos, curves[i]->header->type, copy_contour_curve(curves[i])) &&
         scratch::put_edge(&b, 2 * n + 3 + i, curve_pos, 2, 2 * i + 4, 6 * n + 4 + i,
                           6 * n + 4 + inext) &&
         scratch::put(&b, line_pos, GCO_STRING, scratch::line_string(&base[3 * i], A)) &&
         scratch::put_edge(&b, 3 * n + 3 + i, line_pos, i == 0 ? 2 * n + 2 : 2 * i + 2,
                           2 * i + 4, 6 * n + 4 + i, 6 * n + 3);
  }
  // Vertices: the apex with every side edge, then the base points.
  if (ok) {
    std::vector<int> side(n);
    for (int i = 0; i < n; ++i) side[i] = 3 * n + 3 + i;
    ok = scratch::put_vertex(&b, 6 * n + 3, A, side.data(), n);
  }
  for (int i = 0; ok && i < n; ++i) {
    const int prev_base = i == 0 ? 3 * n + 2 : 2 * n + 2 + i;
    const int edges[3] = {2 * n + 3 + i, 3 * n + 3 + i, prev_base};
    ok = scratch::put_vertex(&b, 6 * n + 4 + i, &base[3 * i], edges, 3);
  }
  return scratch::hand_over(ok, &b, out);
}
