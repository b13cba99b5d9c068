// Face preparation for facetting.

#include "brep/facet/face_prep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "brep/check/edge_merge.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/validate_faces.h"
#include "brep/check/vertex_refit.h"
#include "brep/faces/analytic_srev.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_loops.h"
#include "brep/facet/facet_points.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

// Written into a face's slot id when one of its uv curves could not be made. Being negative, it
// also makes live() false, so the last pass of prepare_faces_for_facetting skips such a face.
constexpr int kUvFailed = -9999;

// The type is read from the record's own first word, not from the slot header, and a mismatch
// gives null. The slot id is not looked at, so the record of a dead slot is still returned;
// callers that care test live() as well.
template <typename T>
T* rec(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return (s && s->header) ? s->header->type : 0;
}

bool live(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s != nullptr && s->id >= 0;
}

// Room for `more` slots past the count; the growth message and -1 when memory runs out.
int make_room(gco_block* block, int more) {
  if (block->count + more <= block->capacity) return 0;
  if (grow_gco_block(block, more) == 0) return 0;
  progress_error("Error in gco_block increase for %d entities\n", more);
  return -1;
}

// The slot takes over record and keeps its id and header, so faces that name surface_id find the
// new surface. The old record is freed here, so whatever is needed from it must be read before the
// call. The header type changes with the record because slot_type, and with it the choice of
// conversion, goes by the header.
void replace_surface(gco_block* block, int surface_id, void* record, int type) {
  free_gco_data(block->slots, surface_id);
  block->slots[surface_id].record = record;
  block->slots[surface_id].header->type = (int8_t)type;
}

// A loop with one use and a negative edge id is a lone vertex; on a cone it is taken as the apex.
bool has_vertex_loop(const gco::face* f) {
  int first = 0;
  for (int l = 0; l < f->ndom; ++l) {
    if (f->nedges[l] == 1 && f->edgeptr[first] < 0) return true;
    first += f->nedges[l];
  }
  return false;
}

// Twice the signed uv area of the edge uses of one loop.
double loop_edge_area(const gco::face* f, int loop) {
  // Uses are stored loop after loop, so a loop starts at the sum of the counts before it: with
  // counts 4 and 3, loop 1 starts at index 4.
  int first = 0;
  for (int l = 0; l < loop; ++l) first += f->nedges[l];
  double sum = 0.0;
  for (int j = 0; j < f->nedges[loop]; ++j) {
    const int i = first + j;
    double a = 0.0;
    if (f->edgeptr[i] > 0 && f->edgecurve && f->edgecurve[i] &&
        curve_2d_signed_area(f->edgecurve[i], &a) == 0)
      sum += a;
  }
  return sum;
}

// The conversions cast the slot's record by its type, so this must hold first: the face exists,
// still lies on this surface, and the slot has a record of the expected type.
bool surface_slot_ok(gco_block* block, int face_id, int surface_id, int type) {
  auto* f = rec<gco::face>(block, face_id, GCO_FACE);
  return f && f->surfid == surface_id && slot_type(block, surface_id) == type &&
         block->slots[surface_id].record != nullptr;
}

// Cylinder and cone: the straight generator cut to the face's u range, uv u onto 0..1.
int straight_face_to_srev(gco_block* block, int face_id, int surface_id, bool cone) {
  if (!surface_slot_ok(block, face_id, surface_id, cone ? GCO_CONE : GCO_CYLINDER)) return -1;
  auto* f = rec<gco::face>(block, face_id, GCO_FACE);
  gco::srevolution* sr = nullptr;
  void* old = block->slots[surface_id].record;
  const int rc = cone ? cone_to_srev(static_cast<gco::cone*>(old), &sr)
                      : cylinder_to_srev(static_cast<const gco::cylinder*>(old), &sr);
  if (rc != 0 || sr == nullptr) return -1;
  double box[4];
  const bool have = get_face_uv_box(f, box) == 0;
  // With no uv box there is nothing to cut the cone to, so the whole surface goes in and the apex
  // step is left out.
  if (cone && !have) {
    replace_surface(block, surface_id, sr, GCO_SREVOLUTION);
    return 0;
  }
  const bool apex = cone && has_vertex_loop(f);
  // A face without u extent keeps its uv as it is (no rescale by a zero range).
  if (have && box[2] - box[0] > 1e-5) {
    gco::string* g = (sr->curve && sr->curve->curve_type == GCO_STRING)
                         ? static_cast<gco::string*>(sr->curve->curve)
                         : nullptr;
    // The cut below works on one straight section of two points. Until replace_surface takes sr
    // over, a failing return has to free it, and the old surface stays in the slot.
    if (g == nullptr || g->nsections < 1 || g->sections[0].npoints != 2) {
      free_srevolution(&sr);
      return -1;
    }
    // Here u is a length along the generator from its first point. With a generator from z 0 to z
    // 10 (h 10) and a face box of u 2 to 5, the end points move to z 2 and z 5.
    double* P = g->sections[0].points;
    double d[3] = {P[3] - P[0], P[4] - P[1], P[5] - P[2]};
    const double h = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (h < 1e-6) {
      free_srevolution(&sr);
      return -1;
    }
    // The start point is copied because the loop overwrites P[0..2] while the second end is still
    // to be worked out from it.
    const double A[3] = {P[0], P[1], P[2]};
    for (int i = 0; i < 3; ++i) {
      P[i] = A[i] + d[i] * box[0] / h;
      P[3 + i] = A[i] + d[i] * box[2] / h;
    }
    const double w = box[2] - box[0];
    const int n = face_edge_use_count(f);
    for (int i = 0; i < n; ++i) {
      gco::pcurve* pc = f->edgecurve ? f->edgecurve[i] : nullptr;
      if (f->edgeptr[i] < 0 || pc == nullptr || pc->npoints < 1) continue;
      // Curve points are offsets from origin, so u is made absolute, mapped, and made relative
      // again. With u 2 to 5, origin 2 and offsets 0, 1.5, 3 become origin 0 and offsets 0, 0.5,
      // 1. u0 must be taken before the loop changes points[0], and origin may change only after
      // it.
      const double u0 = (pc->points[0] + pc->origin[0] - box[0]) / w;
      for (int k = 0; k < pc->npoints; ++k)
        pc->points[4 * k] = (pc->origin[0] + pc->points[4 * k] - box[0]) / w - u0;
      pc->origin[0] = u0;
      // The cached data belongs to the old points and must go once they have moved.
      free_pcurve_data(&pc->cache);
    }
  }
  if (apex) snap_cone_generator_to_apex(sr);
  // A v span of 6.0 or more counts as a full turn (about 6.283) and keeps the angles the
  // conversion gave.
  if (have && box[3] - box[1] < 6.0) {
    sr->start_angle = box[1];
    sr->end_angle = box[3];
  }
  replace_surface(block, surface_id, sr, GCO_SREVOLUTION);
  // The rescale above passes over lone-vertex uses, so a face with an apex has its edge data
  // generated on the new surface. This needs the surface already in its slot; a failure here is
  // returned although the surface has been replaced.
  return apex ? generate_face_edge_data_unit(block, face_id) : 0;
}

// Does nothing unless the generator is a conic. The revolution's cache is dropped because it would
// still describe the old angles.
void set_generator_angles(gco::srevolution* sr, double a, double b) {
  if (sr->curve && sr->curve->curve_type == GCO_CONIC && sr->curve->curve) {
    auto* c = static_cast<gco::conic*>(sr->curve->curve);
    c->start_angle = a;
    c->end_angle = b;
    free_srevolution_cache(&sr->cache);
  }
}

}  // namespace

int cone_face_to_srev(gco_block* block, int face_id, int surface_id) {
  return straight_face_to_srev(block, face_id, surface_id, true);
}

int cylinder_face_to_srev(gco_block* block, int face_id, int surface_id) {
  return straight_face_to_srev(block, face_id, surface_id, false);
}

int sphere_face_to_srev(gco_block* block, int face_id, int surface_id) {
  if (!surface_slot_ok(block, face_id, surface_id, GCO_SPHERE)) return -1;
  auto* f = rec<gco::face>(block, face_id, GCO_FACE);
  gco::srevolution* sr = nullptr;
  if (sphere_to_srev(static_cast<gco::sphere*>(block->slots[surface_id].record), &sr) != 0 ||
      sr == nullptr)
    return -1;
  double box[4];
  if (get_face_uv_box(f, box) == 0 && f->ndom > 0) {
    // Only a negative or empty outer loop narrows the sphere to the face's box. With a clearly
    // positive sum the sphere keeps the full angles from the conversion.
    const double sum = loop_edge_area(f, 0);
    // A loop of no area (a slit along one meridian) encloses nothing: its sum is rounding
    // whose sign is chance, and read as clockwise its face became the rest of the sphere.
    const double span = (box[2] - box[0]) + (box[3] - box[1]);
    // The limit grows with the size of the box: for a box 1 by 2, span is 3 and a sum up to 9e-9
    // counts as empty.
    const bool empty = std::fabs(sum) <= 1e-9 * span * span;
    if (box[3] - box[1] < 6.0 && (sum < 0.0 || empty)) {
      sr->start_angle = box[1];
      sr->end_angle = box[3];
      // The generator runs from pole to pole, about 3.14, so a u span of 3.0 or more is left
      // whole.
      if (box[2] - box[0] < 3.0) set_generator_angles(sr, box[0], box[2]);
    }
  }
  replace_surface(block, surface_id, sr, GCO_SREVOLUTION);
  return 0;
}

int torus_face_to_srev(gco_block* block, int face_id, int surface_id) {
  if (!surface_slot_ok(block, face_id, surface_id, GCO_TORUS)) return -1;
  auto* f = rec<gco::face>(block, face_id, GCO_FACE);
  auto* t = static_cast<gco::torus*>(block->slots[surface_id].record);
  double tbox[4];
  torus_param_box(t, tbox);
  gco::srevolution* sr = nullptr;
  if (torus_to_srev(t, &sr) != 0 || sr == nullptr) return -1;
  double box[4];
  if (get_face_uv_box(f, box) == 0 && f->ndom > 0) {
    double sum = loop_edge_area(f, 0);
    // A loop that winds round the torus does not bound an area by itself; it takes another one to
    // close off a band. So when loop 0 winds, the areas of the other winding loops are added
    // before the sign is read.
    if (face_loop_winding(f, 0, 1, 1, 0, 0, tbox) > 0)
      for (int l = 1; l < f->ndom; ++l)
        if (face_loop_winding(f, l, 1, 1, 0, 0, tbox) > 0) sum += loop_edge_area(f, l);
    if (box[3] - box[1] < 6.0 && sum < 0.0) {
      sr->start_angle = box[1];
      sr->end_angle = box[3];
      // The generator of a torus is a full circle, hence the limit of 6.0 here against 3.0 for the
      // sphere.
      if (box[2] - box[0] < 6.0) set_generator_angles(sr, box[0], box[2]);
    }
  }
  replace_surface(block, surface_id, sr, GCO_SREVOLUTION);
  return 0;
}

// Point offsets are only scaled, while origins are shifted and scaled. From u 2..6 to 0..1 the
// factor is 0.25: origin 4 becomes 0.5 and offset 2 becomes 0.5, so the absolute u of 6 lands on
// 1. A source box without extent in a direction is shifted there but not scaled.
void rescale_face_uv_to_box(gco::face* f, const double from[4], const double to[4]) {
  const int n = f ? face_edge_use_count(f) : -1;
  if (n <= 0 || f->edgecurve == nullptr) return;
  const double ou = from[2] - from[0], ov = from[3] - from[1];
  const double A = ou > 0.0 ? (to[2] - to[0]) / ou : 1.0;
  const double B = ov > 0.0 ? (to[3] - to[1]) / ov : 1.0;
  for (int i = 0; i < n; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (pc == nullptr) continue;
    for (int k = 0; k < pc->npoints; ++k) {
      pc->points[4 * k] *= A;
      pc->points[4 * k + 1] *= B;
    }
    pc->origin[0] = (pc->origin[0] - from[0]) * A + to[0];
    pc->origin[1] = (pc->origin[1] - from[1]) * B + to[1];
    free_pcurve_data(&pc->cache);
  }
}

int rsurface_face_to_psurface(gco_block* block, int face_id, int surface_id) {
  if (!surface_slot_ok(block, face_id, surface_id, GCO_RSURFACE)) return -1;
  auto* f = rec<gco::face>(block, face_id, GCO_FACE);
  // The old parameter box must be read now, since replace_surface frees the rsurface it comes
  // from.
  double O[4];
  get_surface_param_box(block, surface_id, O);
  gco::psurface* ps = nullptr;
  if (rsurface_to_psurface(static_cast<const gco::rsurface*>(block->slots[surface_id].record),
                           &ps) != 0 ||
      ps == nullptr)
    return -1;
  replace_surface(block, surface_id, ps, GCO_PSURFACE);
  double fb[4];
  if (get_face_uv_box(f, fb) != 0) return 0;
  double N[4];
  psurface_param_box(ps, N);
  rescale_face_uv_to_box(f, O, N);
  return 0;
}

// Fills in only the uses that have no uv curve and leaves existing curves alone. A failing use is
// reported and marked in the slot id, the remaining uses are still tried, and -1 comes at the end.
int complete_face_uv_data(gco_block* block, int face_id) {
  gco::face* f = rec<gco::face>(block, face_id, GCO_FACE);
  if (f == nullptr) return -1;
  gco_slot& fs = block->slots[face_id];
  // A mark from an earlier run is changed to another negative value, so that the test at the end
  // sees only failures of this run.
  if (fs.id == kUvFailed) fs.id = -9998;
  int n = face_edge_use_count(f);
  if (n < 0) return -1;
  if (f->edgecurve == nullptr && n > 0) {
    f->edgecurve = new (std::nothrow) gco::pcurve*[n]();
    if (f->edgecurve == nullptr) return -1;
  }
  for (int i = 0; i < n; ++i) {
    if (f->edgecurve[i] != nullptr) continue;
    const int id = f->edgeptr[i];
    if (id < 0) {
      if (create_vertex_loop_uv(block, f->surfid, lone_vertex_id(id), &f->edgecurve[i]) != 0) {
        progress_error("Error in generation of face %d vertex loop data\n", face_id);
        block->slots[face_id].id = kUvFailed;
      }
    } else if (id > 0) {
      auto* e = rec<gco::edge>(block, id, GCO_EDGE);
      double ends[6];
      gco::pcurve* pc = nullptr;
      if (e == nullptr ||
          project_edge_curve_uv(block, f->surfid, e->curvid, f->direction[i] >= 1 ? 1 : -1,
                                ends, &pc) != 0) {
        progress_error("Error in generation of face %d simple edge data\n", face_id);
        block->slots[face_id].id = kUvFailed;
      } else {
        f->edgecurve[i] = pc;
      }
    }
  }
  // Degenerate uses last: their lines join the neighbours' ends. A use whose neighbours
  // already meet leaves its loop, so the same place is looked at again.
  for (int l = 0, index = 0; l < f->ndom; ++l) {
    for (int pos = 0; pos < f->nedges[l];) {
      const int i = index + pos;
      if (f->edgeptr[i] != 0 || f->edgecurve[i] != nullptr) {
        ++pos;
        continue;
      }
      const int before = f->nedges[l];
      if (create_degenerate_edge_uv(block, face_id, l, pos, i) != 0) {
        progress_error("Error in generation of face %d degenerate edge data\n", face_id);
        block->slots[face_id].id = kUvFailed;
        ++pos;
      } else if (f->nedges[l] == before) {
        ++pos;
      }
    }
    // The count is read after the loop may have shrunk: if a loop of 4 lost one use, the next one
    // starts 3 further on.
    index += f->nedges[l];
  }
  if (block->slots[face_id].id == kUvFailed) return -1;
  align_face_uv_loops(f, block);
  return 0;
}

// With a surface facet tolerance of 0.01 the start value is 0.001; a closed surface at units
// factor 1 lowers it to 1e-4, and a cap of 2e-5 to 2e-5. The floor of 5e-5 applies only to the
// first step, so seam and cap can go below it.
double prepared_uv_tolerance(gco_block* block, int face_id, double cap) {
  const gco::face* f = rec<gco::face>(block, face_id, GCO_FACE);
  int uc = 0, vc = 0;
  double box[4];
  // Closure, not the degenerate-end codes, decides the seam tolerance.
  if (!f || check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) uc = vc = 0;
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  double tol = std::max(5e-5, 0.1 * brep_options.surface_facet_tol);
  if (uc || vc) tol = std::min(tol, 1e-4 / uf);
  if (cap > 0.0) tol = std::min(tol, cap);
  return tol;
}

namespace {

// Returns a copy of the ids, so callers can loop over it while their steps change the solid's
// records. Empty when the solid is not found.
std::vector<int> solid_faces(gco_block* block, int solid_id) {
  std::vector<int> out;
  auto* s = rec<gco::bsolid>(block, solid_id, GCO_BSOLID);
  const int n = s ? bsolid_face_count(s) : -1;
  for (int i = 0; i < n; ++i) out.push_back(s->faceid[i]);
  return out;
}

// uv data of one face; 0 or -1. cap > 0: the uv curves are made within it at most.
int face_uv_step(gco_block* block, int face_id, double cap, const kept_uv_curves& kept,
                 int uses_before) {
  gco::face* f = rec<gco::face>(block, face_id, GCO_FACE);
  const int n = face_edge_use_count(f);
  // The first curve stands for the set: if it is missing, everything is generated anew, and if
  // only later ones are missing, just those are completed.
  const bool has = n > 0 && f->edgecurve != nullptr && f->edgecurve[0] != nullptr;
  bool missing = false;
  for (int i = 1; has && i < n; ++i) missing |= f->edgecurve[i] == nullptr;
  if (has && missing) return complete_face_uv_data(block, face_id);
  const double tol = prepared_uv_tolerance(block, face_id, cap);
  // A whole set made within this tolerance on the same uses would only be made again looser.
  if (has && face_id == kept.face_id && kept.tol > 0.0 && kept.tol <= tol && n == uses_before &&
      block->slots[face_id].id != kUvFailed)
    return 0;
  // When the generator fails and the simplified curves succeed, the id from before is put back, so
  // the face stays live and the step counts as a success with a warning.
  const int saved = block->slots[face_id].id;
  if (generate_face_edge_data(block, face_id, tol, 0) == 0) return 0;
  if (regen_face_uv_data(block, face_id) != 0) return -1;
  block->slots[face_id].id = saved;
  progress_warn("Warning - Using Simplified Edge Curves");
  progress_warn(" For Face id - %d\n", face_id);
  return 0;
}

// The face must exist, as it is used here without a test. Surface types not listed are left as
// they are.
int convert_face_surface(gco_block* block, int face_id) {
  gco::face* f = rec<gco::face>(block, face_id, GCO_FACE);
  const int sid = f->surfid;
  switch (slot_type(block, sid)) {
    case GCO_RSURFACE:
      if (rsurface_face_to_psurface(block, face_id, sid) == 0) return 0;
      progress_error("Error in conversion of rsurface to psurf\n");
      return -1;
    case GCO_CYLINDER:
      if (cylinder_face_to_srev(block, face_id, sid) == 0) return 0;
      progress_error("Error in conversion of cylinder to srev\n");
      return -1;
    case GCO_CONE:
      if (cone_face_to_srev(block, face_id, sid) == 0) return 0;
      progress_error("Error in conversion of cone to srev\n");
      return -1;
    case GCO_SPHERE:
      if (sphere_face_to_srev(block, face_id, sid) == 0) return 0;
      progress_error("Error in conversion of sphere to srev\n");
      return -1;
    case GCO_TORUS:
      if (torus_face_to_srev(block, face_id, sid) == 0) return 0;
      progress_error("Error in conversion of torus to srev\n");
      return -1;
    default:
      return 0;
  }
}

// Looks for an edge used twice in the face, splits there, and fetches the face again because its
// uses may have changed. With uses 7, 3, 7, if place 0 then holds another id, place 0 is examined
// again; otherwise the scan moves on. The guard bounds these repeats, so the loop ends.
void split_double_edges(gco_block* block, int face_id) {
  int h = 0, guard = 0;
  for (;;) {
    gco::face* f = rec<gco::face>(block, face_id, GCO_FACE);
    if (f == nullptr) return;
    const int n = face_edge_use_count(f);
    if (h >= n) return;
    const int id = f->edgeptr[h];
    bool again = false;
    for (int t = h + 1; id > 0 && t < n; ++t) {
      if (f->edgeptr[t] != id) continue;
      if (split_loop_at_double_edge(block, id) != 0) {
        progress_error("Error in removal of double edge for OGL processing\n");
      } else {
        f = rec<gco::face>(block, face_id, GCO_FACE);
        again = f != nullptr && (h >= face_edge_use_count(f) || f->edgeptr[h] != id);
      }
      break;
    }
    if (!again || ++guard > 100000) ++h;
  }
}

}  // namespace

// Failures of single faces in uv data or surface conversion are remembered in the result while the
// other faces go on. Lack of memory, a failed split at a degenerate place and a failed validation
// end the work at once.
int prepare_faces_for_facetting(gco_block* block, int solid_id, double uv_tol_cap,
                                const kept_uv_curves& kept) {
  if (block == nullptr || rec<gco::bsolid>(block, solid_id, GCO_BSOLID) == nullptr) return -1;
  // Growth is granted to every block (the kind word is not what allows it).
  if (block->capacity < 5 * block->count) {
    // With 200 slots used and a capacity of 600, room for 400 more is asked for.
    const int more = 5 * block->count - block->capacity;
    if (grow_gco_block(block, more) != 0) {
      progress_error("Error in gco_block increase for %d entities\n", more);
      return -1;
    }
  }
  for (int i = 0; i < block->count; ++i) {
    auto* v = rec<gco::vertex>(block, i, GCO_VERTEX);
    if (v && live(block, i) && v->solid == solid_id) refit_vertex_edges(block, i, 1e-4);
  }

  int result = 0;
  for (int fid : solid_faces(block, solid_id)) {
    if (!live(block, fid) || rec<gco::face>(block, fid, GCO_FACE) == nullptr) continue;
    if (make_room(block, 6) != 0) return -1;
    // Counted before the split, so that face_uv_step can tell whether the split changed the uses
    // and kept curves no longer fit them.
    const int uses_before = face_edge_use_count(rec<gco::face>(block, fid, GCO_FACE));
    if (split_edges_at_degenerate(fid, block) != 0) {
      progress_error("Error processing degenerate face\n");
      return -1;
    }
    if (face_uv_step(block, fid, uv_tol_cap, kept, uses_before) != 0) result = -1;
    // Conversion comes after the uv step because it reads the face's uv box and rescales its
    // curves.
    if (rec<gco::face>(block, fid, GCO_FACE) != nullptr && convert_face_surface(block, fid) != 0)
      result = -1;
  }

  const int st = slot_type(block, solid_id);
  if (live(block, solid_id) && (st == GCO_BSOLID || st == GCO_OSOLID) &&
      validate_solid_faces_block(block, solid_id) != 0) {
    block->slots[solid_id].id = -1;
    progress_error("Error - solid %d is not acceptably defined\n", solid_id);
    return -1;
  }

  // The ids are gathered afresh, and faces marked as failed above are no longer live and are
  // skipped. Failed splits in this pass are reported but do not change the result.
  for (int fid : solid_faces(block, solid_id)) {
    if (!live(block, fid) || rec<gco::face>(block, fid, GCO_FACE) == nullptr) continue;
    split_double_edges(block, fid);
    gco::face* f = rec<gco::face>(block, fid, GCO_FACE);
    bool single = false;
    for (int l = 0; f && l < f->ndom && !single; ++l) single = f->nedges[l] == 1;
    if (!single) continue;
    if (make_room(block, 3 * f->ndom) != 0) return -1;
    int top = block->count;
    if (split_single_edge_domain(block, fid, &top) != 0)
      progress_error("Error in OGL processing for single bound\n");
  }
  return result;
}
