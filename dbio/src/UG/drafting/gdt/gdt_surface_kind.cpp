/*
 * Classifies a face by recognising the shape of its surface. A plane is tried first, then a
 * surface of revolution, which is reduced to an analytic form whose type gives the answer. The
 * recognised records serve only for the test and are freed here.
 */
#include "dbio/src/UG/drafting/gdt/gdt_surface_kind.h"

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_recognition.h"

namespace {
constexpr double kTol = 0.0001;

// Frees an analytic record of srev_to_analytic by its type.
void free_analytic(void* rec, int type) {
  // The record arrives as a bare pointer, so its type must pick the matching free function.
  if (!rec) return;
  if (type == GCO_CYLINDER) {
    auto* c = static_cast<gco::cylinder*>(rec);
    free_cylinder(&c);
  } else if (type == GCO_SPHERE) {
    auto* s = static_cast<gco::sphere*>(rec);
    free_sphere(&s);
  } else if (type == GCO_TORUS) {
    auto* t = static_cast<gco::torus*>(rec);
    free_torus(&t);
  } else if (type == GCO_CONE) {
    auto* c = static_cast<gco::cone*>(rec);
    free_cone(&c);
  }
}
}  // namespace

int get_gdt_feature_type_from_surface(gco_block* block, int face_id, int* kind, int* code) {
  const auto* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  gco::srevolution* srev = gco_record_of<gco::srevolution>(block, f->surfid, GCO_SREVOLUTION);
  // Set only when the revolution is derived here; one found in the block belongs to the block and
  // must not be freed.
  gco::srevolution* made = nullptr;
  if (!srev) {
    auto* ps = gco_record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE);
    if (!ps) return -1;
    gco::plane* pl = nullptr;
    if (psurface_to_plane(ps, &pl, kTol) == 0) {
      free_plane(&pl);
      *kind = 0;
      *code = 8;
      return 0;
    }
    if (psurface_to_srev(ps, &made, kTol) != 0 || !made) return -1;
    srev = made;
  }
  void* rec = nullptr;
  int type = 0, sense = 0;
  const int r = srev_to_analytic(srev, kTol, &rec, &type, &sense);
  // Both are freed before the result is tested, so the failure path leaks nothing. srev may point
  // at the freed record and must not be used after this.
  if (made) free_srevolution(&made);
  free_analytic(rec, type);
  if (r != 0) return -1;
  // A sense of 1 with dirn -1 gives -1, so a cylinder gets code 4; with dirn 1 it gets 3.
  const bool outward = sense * f->dirn < 0;
  if (type == GCO_CYLINDER) {
    *kind = 1;
    *code = outward ? 4 : 3;
  } else if (type == GCO_SPHERE) {
    *kind = 2;
    *code = outward ? 6 : 5;
  } else if (type == GCO_TORUS) {
    *kind = 1;
    *code = 18;
  } else {
    // A cone ends here too: it is recognised and freed, but has no feature code.
    return -1;
  }
  return 0;
}
