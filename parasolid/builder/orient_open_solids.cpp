/*
 * Makes the faces of solids point outwards by testing each solid reached from a top-level slot and
 * reversing all its faces when the test says they point inwards. The pass first stores the block
 * centre, then walks details and dittos down to solids. A solid is judged by a vote of its face
 * normals against that shared centre, and a near tie goes on to the ray test, which needs no
 * centre. The centre must therefore be set before any walk, and the shared stack g_walk must be
 * empty when a pass begins.
 */
#include "parasolid/builder/orient_open_solids.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "brep/faces/face_boundary.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double g_centre[3] = {0.0, 0.0, 0.0};
// Details being walked, outermost first: a detail met again among them is a cycle.
std::vector<int> g_walk;

gco::bsolid* solid_at(gco_block* b, int id) {
  const int t = gco_slot_type(b, id);
  return t == GCO_BSOLID || t == GCO_OSOLID ? static_cast<gco::bsolid*>(b->slots[id].record)
                                            : nullptr;
}

// The surface point P at the centre of the face's uv box and the unit normal N there; false
// when any step fails.
bool face_centre_normal(gco_block* b, int fid, double P[3], double N[3]) {
  gco::face* f = gco_record_of<gco::face>(b, fid, GCO_FACE);
  if (!f) return false;
  generate_face_edge_data_unit(b, fid);
  double box[4];
  if (get_face_uv_box(f, box) != 0) return false;
  // The box holds u min, v min, u max, v max, so 0, 2, 4, 6 gives the parameter point 2, 4. It
  // also serves as the starting uv of the projection below.
  double uv[2] = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
  double pt[3], res[9];
  if (eval_surface_points(b, f->surfid, 1, uv, pt) != 0) return false;
  // Projecting the point back onto its own surface is the way to get the derivatives: res then
  // holds the point, du and dv, three doubles each. Parallel or vanishing derivatives make the
  // cross product fail, and the face is left out.
  if (project_point_to_surface(pt, b, f->surfid, 1e-5, 1, 0, res, uv) != 0) return false;
  if (vec_unit_cross(res + 3, res + 6, N, 1e-6) != 0) return false;
  for (int k = 0; k < 3; ++k) P[k] = res[k];
  return true;
}

// The nearest hit of the ray from P along d on the sides so far, carried in *nearest (0
// while unset).
void ray_hit(const double P[3], const double d[3], const double q[3], const double n[3],
             double* nearest) {
  // The side is treated as an endless plane through q. For a point inside the box that is enough,
  // since the nearest plane ahead is met within the side itself.
  double hit[3];
  if (intersect_line_plane(P, d, q, n, hit) != 0) return;
  // Ahead of P on some axis (the sign of d_i / (hit_i - P_i), without the division).
  bool ahead = false;
  for (int i = 0; i < 3; ++i) ahead = ahead || d[i] * (hit[i] - P[i]) > 0;
  if (!ahead) return;
  // A hit that counts as ahead differs from P on some axis, so its distance is above zero and 0
  // stays free to mean that nothing was hit yet.
  const double dist = point_distance(hit, P);
  if (*nearest == 0.0 || *nearest > dist) *nearest = dist;
}

}  // namespace

const double* block_centre() { return g_centre; }

void set_block_centre(gco_block* block) {
  double box[6] = {0, 0, 0, 0, 0, 0};
  // Without a block or extents the box is zeroed as a whole, so a partly filled box cannot shift
  // the centre.
  if (!block || compute_block_extents_sampled(block->slots, block->count, 'm', 0, box) != 0)
    for (double& x : box) x = 0.0;
  for (int k = 0; k < 3; ++k) g_centre[k] = (box[k] + box[3 + k]) / 2;
}

double point_distance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

int quad_normal(const box_side& q, double normal[3]) {
  double a[3], c[3];
  for (int k = 0; k < 3; ++k) a[k] = q.c[3][k] - q.c[0][k], c[k] = q.c[2][k] - q.c[3][k];
  return vec_unit_cross(a, c, normal, 1e-6);
}

void make_box_sides(const double box[6], std::vector<box_side>& sides) {
  const double x0 = box[0] - 10, y0 = box[1] - 10, z0 = box[2] - 10;
  const double x1 = box[3] + 10, y1 = box[4] + 10, z1 = box[5] + 10;
  // The corners do not run the same way round on all sides: the first side's normal comes out as
  // +x, into the box, the third's as -y, out of it. The ray test may use them because the point
  // where a line meets a plane does not depend on the sign of the normal.
  const box_side six[6] = {
      {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}},
      {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
      {{{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}}},
      {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}},
      {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}},
      {{{x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}}},
  };
  sides.insert(sides.end(), six, six + 6);
}

int reverse_solid_faces(gco_block* block, int solid) {
  const gco::bsolid* s = solid_at(block, solid);
  if (!s) return 0;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) {
    gco_slot* fs = gco_slot_at(block, s->faceid[i]);
    // reverse_face gets the address of the slot's own record pointer, not a copy of it. Members
    // that are not faces, or have no record, are passed over.
    if (fs && fs->header && fs->header->type == GCO_FACE && fs->record)
      reverse_face(reinterpret_cast<gco::face**>(&fs->record));
  }
  return 2;
}

int orient_solid_by_rays(gco_block* block, int solid) {
  const gco::bsolid* s = solid_at(block, solid);
  if (!s) return 0;
  double box[6] = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  get_bsolid_extents(block, solid, box);
  std::vector<box_side> sides;
  make_box_sides(box, sides);
  double normals[6][3];
  for (int k = 0; k < 6; ++k)
    if (quad_normal(sides[(size_t)k], normals[k]) != 0) return 0;
  double forward = 0.0, backward = 0.0;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) {
    double P[3], N[3];
    if (!face_centre_normal(block, s->faceid[i], P, N)) continue;
    const double back[3] = {-N[0], -N[1], -N[2]};
    // These hold the nearest hit so far and are added six times per face. If the first side is hit
    // at 20 and the third at 5, the face adds 20 + 20 + 5 + 5 + 5 + 5 = 60.
    double near_fwd = 0.0, near_back = 0.0;
    for (int k = 0; k < 6; ++k) {
      ray_hit(P, N, sides[(size_t)k].c[0], normals[k], &near_fwd);
      ray_hit(P, back, sides[(size_t)k].c[0], normals[k], &near_back);
      // Added after every side, as the totals have always been made.
      forward += near_fwd;
      backward += near_back;
    }
  }
  // A normal pointing out of the solid has the shorter way to the box. For a cube from 0 to 100
  // the top face sees 10 ahead and 110 behind, so a larger forward total means inward normals.
  // Equal totals change nothing.
  if (forward > backward) {
    reverse_solid_faces(block, solid);
    return 1;
  }
  return 0;
}

int orient_solid_faces(gco_block* block, int solid, const double centre[3]) {
  const gco::bsolid* s = solid_at(block, solid);
  if (!s || (gco_slot_type(block, solid) == GCO_BSOLID && s->complet == 0)) return 0;
  int out = 0, in = 0;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) {
    double P[3], N[3];
    if (!face_centre_normal(block, s->faceid[i], P, N)) continue;
    const double d[3] = {P[0] - centre[0], P[1] - centre[1], P[2] - centre[2]};
    (vec_dot(d, N) >= 0 ? out : in) += 1;
  }
  // With 21 of 40 faces outward the share is 0.525 and the rays decide; with 4 of 10 it is 0.4 and
  // the faces are reversed. When no face could be judged, 0.5 also leads to the rays.
  const double share = out + in > 0 ? (double)out / (out + in) : 0.5;
  if (std::fabs(share - 0.5) <= 0.05)
    orient_solid_by_rays(block, solid);
  else if (out < in)
    reverse_solid_faces(block, solid);
  return 2;
}

void orient_detail_members(gco_block* block, int detail) {
  const int t = gco_slot_type(block, detail);
  if (t != GCO_DETAIL && t != GCO_GROUP) return;
  if (std::find(g_walk.begin(), g_walk.end(), detail) != g_walk.end()) {
    progress_error("Error - detail %d is reached from its own members\n", detail);
    return;
  }
  // Pushed only after the check above, and popped after the loop, so the stack holds just the
  // chain of open details. A detail placed twice side by side is therefore no cycle.
  g_walk.push_back(detail);
  const auto* d = static_cast<const gco::detail*>(block->slots[detail].record);
  for (int i = 0; d->ent_ids && i < d->num_ents; ++i) {
    const int m = d->ent_ids[i];
    switch (gco_slot_type(block, m)) {
      case GCO_BSOLID: case GCO_OSOLID: orient_solid_faces(block, m, g_centre); break;
      case GCO_DETAIL: case GCO_GROUP: orient_detail_members(block, m); break;
      case GCO_DITTO: orient_ditto(block, m); break;
      default: break;
    }
  }
  g_walk.pop_back();
}

void orient_ditto(gco_block* block, int ditto) {
  const auto* d = gco_record_of<gco::ditto>(block, ditto, GCO_DITTO);
  if (d) orient_detail_members(block, d->detail_id);
}

void orient_entity(gco_block* block, int slot) {
  switch (gco_slot_type(block, slot)) {
    case GCO_DETAIL: orient_detail_members(block, slot); break;
    case GCO_DITTO: orient_ditto(block, slot); break;
    case GCO_BSOLID: case GCO_OSOLID: orient_solid_faces(block, slot, g_centre); break;
    default: break;
  }
}

int orient_open_solids_pass(gco_block* block) {
  if (!block) return 0;
  g_walk.clear();
  try {
    set_block_centre(block);
    for (int i = 0; i < block->count; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.header && s.header->subordinate == 'n') orient_entity(block, i);
    }
  } catch (const std::exception& e) {
    // An exception skips the pop_back calls of the open walks, so their entries are dropped here.
    g_walk.clear();
    progress_error("%s\n", e.what());
    return -1;
  }
  return 0;
}
