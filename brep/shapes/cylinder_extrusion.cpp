/*
 * Builds a swept circle to replace a cylinder, in two phases: everything that can fail is created
 * or reserved first, then the block is changed by steps that cannot be refused. The axis yields a
 * profile plane, the plane places the circle, and the circle's future slot number goes into the
 * profile that the sweep is made from. Until the commit, the new records belong to a local holder
 * whose destructor frees them on any return.
 */
#include "brep/shapes/cylinder_extrusion.h"

#include <cmath>
#include <cstdio>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr int kCylinder = 3;
constexpr int kPrism = 8;

// The records made before anything is committed; released unless handed over.
struct pending {
  // Ownership is handed over by storing the pointer elsewhere and then nulling the field. plane,
  // profile and empty_feature are never handed over and are freed on success too.
  gco::plane* plane = nullptr;
  gco::conic* circle = nullptr;
  entity_header* header = nullptr;
  gco::cont_def* profile = nullptr;
  gco::feature_info* empty_feature = nullptr;
  gco::plswp* sweep = nullptr;
  ~pending() {
    if (plane) free_plane(&plane);
    if (circle) free_conic(&circle);
    if (header) free_entity_header(&header);
    if (profile) free_cont_def(&profile);
    if (empty_feature) free_feature_info(&empty_feature);
    if (sweep) free_plswp(&sweep);
  }
};

}  // namespace

int convert_cylinder_to_extrusion(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  gco::psol* ps = slot && slot->header && slot->header->type == GCO_PSOL
                      ? static_cast<gco::psol*>(slot->record) : nullptr;
  if (!ps || ps->kind != kCylinder || !ps->prim) {
    progress_error("ERROR : entity %d is not a cylinder primitive\n", gco_id);
    return -1;
  }
  auto* cyl = static_cast<gco::prot*>(ps->prim);
  const double* P1 = cyl->base_point;
  double D[3];
  vec_sub(cyl->top_point, P1, D);
  // The squared length is tested, so any height below about 3.2e-5 counts as zero.
  if (vec_dot(D, D) < 1e-9) {
    progress_error("ERROR : in cylinder definition - zero height\n");
    return -1;
  }
  const double H = vec_norm(D);
  const double d[3] = {D[0] / H, D[1] / H, D[2] / H};
  // Picks a helper axis that cannot be nearly parallel to d, so the cross product is well defined:
  // x when d has little x in it, otherwise z. For d = (0,0,1), E is (1,0,0), A becomes (0,1,0) and
  // B (-1,0,0), with A x B = d.
  const double E[3] = {std::fabs(d[0]) < 0.1 ? 1.0 : 0.0, 0.0, std::fabs(d[0]) < 0.1 ? 0.0 : 1.0};
  double A[3], B[3];
  vec_cross(d, E, A);
  vec_normalize(A);
  vec_cross(d, A, B);
  vec_normalize(B);

  pending p;
  double p1[3], p2[3];
  for (int k = 0; k < 3; ++k) p1[k] = P1[k] + 5.0 * A[k], p2[k] = P1[k] + 5.0 * B[k];
  if (plane_from_3_points(P1, p1, p2, &p.plane) != 0 || !p.plane) {
    progress_error("Error creating plane for extrusion profile\n");
    return -1;
  }
  const double* X = p.plane->uvec;
  const double* Y = p.plane->vvec;
  double Z[3];
  vec_cross(X, Y, Z);
  // The centre is expressed in the frame X, Y, Z, not in model coordinates; orient holds the same
  // three vectors as its columns.
  const double centre[3] = {vec_dot(X, P1), vec_dot(Y, P1), vec_dot(Z, P1)};
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  p.circle = create_conic(200, centre, cyl->radius2, 0.0, 8.0 * std::atan(1.0), orient);
  p.header = create_entity_header(600, GCO_CONIC, slot->header->layer, 'm', 'y', 'y', 'g');

  double start_frame[9], end_frame[9];
  for (int k = 0; k < 3; ++k) {
    start_frame[k] = p.plane->org[k];
    start_frame[3 + k] = end_frame[3 + k] = X[k];
    start_frame[6 + k] = end_frame[6 + k] = Y[k];
    end_frame[k] = p.plane->org[k] + H * d[k];
  }
  // This is the slot the circle will occupy. The profile refers to it before it is filled, so
  // nothing else may be appended to the block until the commit.
  const int circle_id = block->count;
  const int loop_count = 1;
  p.profile = build_cont_def(1, &loop_count, &circle_id, 1, start_frame);

  const gco::feature_info* feature = cyl->feature;
  // A cylinder without a feature record gets an empty one for the create_plswp call.
  if (!feature) feature = p.empty_feature = create_feature_info(0);
  char end_text[64];
  std::snprintf(end_text, sizeof end_text, "%g", H);
  // One test covers failure of any earlier record: the sweep then stays null and the function
  // returns below.
  if (p.circle && p.header && p.profile && feature)
    p.sweep = create_plswp(2600, feature, p.profile, d, 1, 0.0, "0.0", H, end_text, start_frame,
                           end_frame, 0.0, "0.0", 0.0, "0.0", 0.0, "0.0", 0);
  if (!p.sweep) return -1;
  // Last step that can fail. The slot reference is taken only afterwards, because growing may move
  // the slots.
  if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) return -1;

  // Commit: the circle's slot, then the primitive's new kind and sub-record.
  gco_slot& cs = block->slots[circle_id];
  cs = gco_slot{};
  cs.id = 0;
  cs.header = p.header;
  cs.record = p.circle;
  p.header = nullptr;
  p.circle = nullptr;
  block->count += 1;
  gco::prot* old = cyl;
  // Freed this late because P1 points into it and the sweep was built from its radius and feature.
  free_prot(&old);
  ps->kind = kPrism;
  ps->prim = p.sweep;
  p.sweep = nullptr;
  return 0;
}
