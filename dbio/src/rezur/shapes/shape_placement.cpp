/*
 * Works out where a procedural shape stands and joins its loose faces into one solid.
 * orient_shape_frame picks a rule from the bit counts of the given components, derives the missing
 * axes by cross products and writes the rows back. sew_faces_into_solid does its work on a scratch
 * copy: it adds a solid over the live faces, points faces and vertices at it, sews, and lets
 * report_sewing judge the outcome. The caller's block is replaced only at the very end, so an
 * earlier failure leaves it as it was.
 */
#include "dbio/src/rezur/shapes/shape_placement.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_prep.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block_copy.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"

namespace {

void set3(double v[3], double x, double y, double z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Zeroes the components whose bit is missing, so nothing of the old frame mixes into a partly
// given vector: count 5 (1 + 4) keeps x and z and clears y.
void keep_given(double v[3], int count) {
  for (int i = 0; i < 3; ++i)
    if (!(count & (1 << i))) v[i] = 0.0;
}

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// a and b complete the frame of the given axis g (unit): b = unit(c0 x g) when g is not
// along c0, else through the fallback axis f; then the third by one more cross product.
// Written for the first axis (g = X, a = Y, b = Z).
void complete_from_first(double X[3], double Y[3], double Z[3]) {
  const double z0[3] = {0.0, 0.0, 1.0}, y0[3] = {0.0, 1.0, 0.0};
  vec_cross(z0, X, Y);
  // X is unit, so this length is the sine of its angle to the z axis. For X = (0, 0, 1) it is 0,
  // and the fallback gives Z = X x (0, 1, 0) = (-1, 0, 0) and then Y = Z x X = (0, 1, 0).
  if (length3(Y) < 1e-5) {
    vec_cross(X, y0, Z);
    unitise_vector(Z);
    vec_cross(Z, X, Y);
  } else {
    unitise_vector(Y);
    vec_cross(X, Y, Z);
  }
}

void complete_from_second(double X[3], double Y[3], double Z[3]) {
  const double z0[3] = {0.0, 0.0, 1.0}, x0[3] = {1.0, 0.0, 0.0};
  vec_cross(Y, z0, X);
  // The same test for a given Y: Y = (0, 0, 1) takes the fallback, with Z = (1, 0, 0) x Y = (0,
  // -1, 0) and X = Y x Z = (1, 0, 0).
  if (length3(X) < 1e-5) {
    vec_cross(x0, Y, Z);
    unitise_vector(Z);
    vec_cross(Y, Z, X);
  } else {
    unitise_vector(X);
    vec_cross(X, Y, Z);
  }
}

}  // namespace

void orient_shape_frame(int first_count, int second_count, int origin_count, double X[3],
                        double Y[3], double Z[3], double frame[9], double origin[3]) {
  double t[3];
  if (first_count >= 1 && first_count <= 6) keep_given(X, first_count);
  if (second_count >= 1 && second_count <= 6) keep_given(Y, second_count);
  if (first_count > 0) {
    if (second_count > 0) {
      // Both axes are only scaled to unit length, not turned, so the frame is orthogonal only when
      // the definition gives perpendicular axes.
      unitise_vector(X);
      unitise_vector(Y);
      vec_cross(X, Y, Z);
    } else {
      set3(Y, 0.0, 1.0, 0.0);
      set3(Z, 0.0, 0.0, 1.0);
      unitise_vector(X);
      // Without dz the axis lies in the xy plane, so Z stays (0, 0, 1) and Y is X turned a
      // quarter: X = (0.6, 0.8, 0) gives Y = (-0.8, 0.6, 0).
      if (first_count >= 1 && first_count <= 3) {
        vec_cross(Z, X, t);
        set3(Y, t[0], t[1], t[2]);
      } else if (first_count >= 4 && first_count <= 6) {
        vec_cross(X, Y, Z);
        // With dy and dz given, X is in general not perpendicular to the fixed Y = (0, 1, 0), so Y
        // is taken again from Z and X. For counts 4 and 5 X has no y part and Y can stay.
        if (first_count == 6) {
          vec_cross(Z, X, t);
          set3(Y, t[0], t[1], t[2]);
        }
      } else if (first_count == 7) {
        complete_from_first(X, Y, Z);
      }
    }
  } else if (second_count > 0) {
    set3(X, 1.0, 0.0, 0.0);
    set3(Z, 0.0, 0.0, 1.0);
    unitise_vector(Y);
    if (second_count >= 1 && second_count <= 3) {
      vec_cross(Y, Z, t);
      set3(X, t[0], t[1], t[2]);
    } else if (second_count >= 4 && second_count <= 6) {
      vec_cross(X, Y, Z);
      // Only edx with edz can tilt Y towards the fixed X = (1, 0, 0), so X is derived again here;
      // counts 4 and 6 leave Y without an x part.
      if (second_count == 5) {
        vec_cross(Y, Z, t);
        set3(X, t[0], t[1], t[2]);
      }
    } else if (second_count == 7) {
      complete_from_second(X, Y, Z);
    }
  }
  if (origin_count > 0) {
    // A given origin starts from zero, not from the section's origin: x=5 alone gives (5, 0, 0),
    // and with no axis keyword the frame becomes the world axes as well. Axis keywords without an
    // origin put it at (0, 0, 0).
    if (origin_count <= 6) keep_given(origin, origin_count);
    if (first_count <= 0 && second_count <= 0) {
      set3(X, 1.0, 0.0, 0.0);
      set3(Y, 0.0, 1.0, 0.0);
      set3(Z, 0.0, 0.0, 1.0);
    }
  } else if (first_count > 0 || second_count > 0) {
    set3(origin, 0.0, 0.0, 0.0);
  }
  for (int i = 0; i < 3; ++i) {
    frame[i] = X[i];
    frame[3 + i] = Y[i];
    frame[6 + i] = Z[i];
  }
}

namespace {

// The messages of the sewing outcomes; true when the outcome counts as sewn.
bool report_sewing(int rc, int shells, int id) {
  if (rc == 0 && shells == 1) return true;
  // A single face has nothing to be sewn to, so this outcome passes with a warning and the unsewn
  // solid is used.
  if (rc == 1002) {
    progress_warn("Warning: Solid #%d not sewn\n", id);
    progress_warn("  - only one face\n");
    run_status.read_warning = 1;
    return true;
  }
  progress_error("Error whilst sewing Solid #%d\n", id);
  switch (rc) {
    case 0:
      if (shells > 1) progress_error("  - sew resulted in >1 shell\n");
      break;
    case 1001: progress_error("  - invalid entity id\n"); break;
    case 1003: progress_error("  - memory allocation failure\n"); break;
    case 1008: progress_error("  - edge matching failure\n"); break;
    case 1009: progress_error("  - possible isolated Face in Solid\n"); break;
    case -1: break;
    default: progress_error("  - unknown error %d\n", rc); break;
  }
  return false;
}

struct block_owner {
  gco_block b;
  ~block_owner() { free_gco_block(&b); }
};

}  // namespace

int sew_faces_into_solid(gco_block* block, int face_bound, double unit_factor, int* solid_id) {
  if (!block) return -1;
  block_owner scratch;
  if (copy_gco_block(block, &scratch.b) != 0) {
    progress_error("Error whilst preparing for sewing process\n");
    run_status.read_status = 1;
    return -1;
  }
  std::vector<int32_t> faces;
  faces.reserve(face_bound > 0 ? static_cast<size_t>(face_bound) : 0);
  for (int i = 0; i < scratch.b.count; ++i) {
    const gco_slot& s = scratch.b.slots[i];
    if (s.id >= 0 && s.header && s.record && s.header->type == GCO_FACE) faces.push_back(i);
  }
  if (scratch.b.capacity - scratch.b.count < 1 && grow_gco_block(&scratch.b, 1) != 0) {
    progress_error("Memory allocation error\n");
    run_status.read_status = 1;
    return -1;
  }
  const int sid = scratch.b.count;
  if (solid_id) *solid_id = sid;
  gco_slot& ss = scratch.b.slots[sid];
  const int32_t nfaces = static_cast<int32_t>(faces.size());
  ss.header = create_entity_header(600, GCO_BSOLID, 0, 'm', 'y', 'y', 'n');
  ss.record = create_bsolid(2400, 0, 1, &nfaces, faces.empty() ? nullptr : faces.data());
  if (!ss.header || !ss.record) {
    free_entity_header(&ss.header);
    auto* b = static_cast<gco::bsolid*>(ss.record);
    free_bsolid(&b);
    ss.record = nullptr;
    progress_error("Memory allocation error\n");
    run_status.read_status = 1;
    return -1;
  }
  // The slot becomes live and counted only once header and record both exist.
  ss.id = 0;
  scratch.b.count = sid + 1;
  // The faces point back to the new solid, and so do the vertices reached through their edges. A
  // vertex shared by several edges is written more than once with the same value.
  for (int32_t f : faces) {
    auto* face = static_cast<gco::face*>(scratch.b.slots[f].record);
    face->solid = sid;
    const int uses = face_edge_use_count(face);
    for (int u = 0; u < uses; ++u) {
      gco_slot* es = gco_slot_at(&scratch.b, face->edgeptr[u]);
      if (face->edgeptr[u] <= 0 || !es || !es->header || es->header->type != GCO_EDGE || !es->record)
        continue;
      const auto* e = static_cast<const gco::edge*>(es->record);
      for (int32_t v : e->vertid) {
        gco_slot* vs = gco_slot_at(&scratch.b, v);
        if (vs && vs->header && vs->header->type == GCO_VERTEX && vs->record)
          static_cast<gco::vertex*>(vs->record)->solid = sid;
      }
    }
  }

  int bodies[1] = {sid};
  int count = 1;
  const double uf = unit_factor > 0.0 ? unit_factor : 1.0;
  // The tolerance is turned into model units: a unit_factor of 25.4 gives 0.1 / 25.4, about
  // 0.0039.
  const int rc = prepare_solids_for_sewing(&scratch.b, bodies, &count, 0.1 / uf);
  int shells = 0;
  int sewn_id = sid;
  if (rc == 0 && count == 1) {
    sewn_id = bodies[0];
    gco_slot* s = gco_slot_at(&scratch.b, sewn_id);
    if (s && s->record && s->header &&
        (s->header->type == GCO_BSOLID || s->header->type == GCO_OSOLID))
      shells = static_cast<gco::bsolid*>(s->record)->nshells;
  } else if (rc == 0) {
    // More than one resulting body is reported like several shells; 2 only stands for "more than
    // one", and 0 bodies also fail in report_sewing.
    shells = count > 1 ? 2 : 0;
  }
  if (!report_sewing(rc, shells, sid)) {
    run_status.read_status = 1;
    return -1;
  }
  // The block changes only once the sewn solid has been copied out whole.
  gco_block sewn;
  if (copy_brep_block(&scratch.b, sewn_id, &sewn) != 0) {
    progress_error("Error whilst copying sewn Solid\n");
    run_status.read_status = 1;
    return -1;
  }
  // The old contents are freed first, then the struct copy hands over the storage of sewn, which
  // must therefore not be freed here.
  free_gco_block(block);
  *block = sewn;
  if (solid_id) *solid_id = 0;
  return 0;
}
