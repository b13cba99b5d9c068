// Transforms of primitive solids and CSG histories.

#include "geometry/transforms/transform_psol_csg.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/cont_def.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/fsol.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/transforms/transform_curves_surfaces.h"
#include "geometry/transforms/transform_dispatch.h"
#include "geometry/transforms/transform_solids.h"

namespace {

// Hands the 3x3 part to helpers that take nine doubles in a row. The translation M.t is not part
// of it and has to be added separately.
const double* mat(const gco_transform& G) { return &G.m[0][0]; }

// The matrix comes first and the translation second. With a matrix that doubles and t = (1, 0, 0),
// the point (3, 0, 0) goes to (7, 0, 0); adding t first would give (8, 0, 0).
void move_point(const gco_transform& M, double* p) {
  vec_mult_mat3(p, mat(M));
  add_vector_to_points(p, 1, M.t);
}

// Directions take R and no translation. The scale is kept out of them because lengths are handled
// separately through s.
void turn(const gco_transform& R, double* v) { vec_mult_mat3(v, mat(R)); }

// A frame of nine doubles: origin moved, both axes turned.
void move_frame(const gco_transform& M, const gco_transform& R, double* frame) {
  move_point(M, frame);
  turn(R, frame + 3);
  turn(R, frame + 6);
}

// The copy, terminator included, is made with new[], to match the delete[] that rescale and
// swap_negate apply to expression strings.
char* dup_text(const std::string& s) {
  char* out = new char[s.size() + 1];
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// value := f value; its expression rewritten for f.
void rescale(double& value, char*& exp, double f) {
  // The new text is built from the old expression and the old value, so it has to exist before exp
  // is freed and before value is multiplied.
  char* fresh = dup_text(scale_expression_string(exp, value, f));
  delete[] exp;
  exp = fresh;
  value *= f;
}

// (a, b) := (-b, -a), each expression rewritten for the factor -1.
void swap_negate(double& a, char*& ea, double& b, char*& eb) {
  // Both texts are made before either old one is freed, since each parameter's new expression
  // comes from the other's old one. The range 10 to 30 becomes -30 to -10, so the lower bound
  // stays first.
  char* new_a = dup_text(scale_expression_string(eb, b, -1.0));
  char* new_b = dup_text(scale_expression_string(ea, a, -1.0));
  const double va = -b, vb = -a;
  delete[] ea;
  delete[] eb;
  ea = new_a;
  eb = new_b;
  a = va;
  b = vb;
}

// Feature information is optional: a null pointer is skipped without an error. The location is a
// point and takes all of M, while the two directions only turn.
void move_feature(const gco_transform& M, const gco_transform& R, gco::feature_info* f) {
  if (!f) return;
  move_point(M, f->location);
  turn(R, f->direction);
  turn(R, f->ref_direction);
}

int unsupported(int kind) {
  progress_error("Unsupported primitive type for transformation\n");
  progress_error(" type %d\n", kind);
  return -1;
}

// Every curve of a profile, moved by the similarity rules of its type (a conic's frame
// must not take the scale).
int move_profile_curves(const gco_transform& M, const gco_transform& R, double s, double d,
                        gco::cont_def* profile, gco_block* block) {
  int sum = 0;
  // A missing profile counts as nothing to move and adds 0 to the caller's sum, so it is not
  // reported as a failure. Gaps in the nested lists below are skipped in the same way.
  if (!profile || !profile->sols) return 0;
  for (int i = 0; i < profile->n_sols; ++i) {
    gco::cont_sol* sol = profile->sols[i];
    if (!sol || !sol->doms) continue;
    for (int j = 0; j < sol->n_doms; ++j) {
      gco::cont_dom* dom = sol->doms[j];
      if (!dom || !dom->curve_ids) continue;
      for (int k = 0; k < dom->n_curves; ++k) sum += transform_curve_similarity(block, dom->curve_ids[k], M, R, s, d);
    }
  }
  return sum;
}

// The surface a closed, offset or projected primitive refers to (a face's surface for a
// face), moved through the dispatcher.
int move_referenced_surface(gco_block* block, int id, const gco_transform& M,
                            const gco_transform& R, double s, double d) {
  gco_slot* slot = gco_slot_at(block, id);
  if (!slot || !slot->header || !slot->record) return -1;
  // A face is only a step towards its surface, so the id is replaced before the dispatcher is
  // called and the face record itself is not handed on.
  if (slot->header->type == GCO_FACE) id = static_cast<gco::face*>(slot->record)->surfid;
  return transform_gco_entity_full(block, id, M, R, s, d);
}

}  // namespace

// Adds v in place to n consecutive triples; the array must hold at least 3n doubles. With n of
// zero or less nothing is touched.
int add_vector_to_points(double* points, int n, const double* v) {
  for (int i = 0; i < n; ++i) vec_add(points + 3 * i, v, points + 3 * i);
  return 0;
}

int transform_psol(const gco_transform& M, const gco_transform& R, double s, gco::psol** p) {
  if (!p || !*p) return -1;
  gco::psol* ps = *p;
  double d = 0.0;
  matrix_determinant3(mat(M), &d);
  // Only the sign matters here. A mirroring transform with scale 2 has determinant -8, and the
  // size 2 already arrives separately as s.
  const bool mirror = d < 0.0;
  // Within 1e-4 of 1 the lengths and their expressions stay exactly as they were. At s = 1.00005 a
  // radius of 5 remains 5 and its text is not rewritten.
  const bool sized = std::fabs(s - 1.0) > 1e-4;
  const int kind = ps->kind;
  // The cast reads the first member of the primitive's record as its feature_info pointer,
  // whatever the kind. Each record type that reaches this line must therefore keep that pointer
  // first.
  if (kind != 10 && kind != 14 && kind != 15 && ps->prim)
    move_feature(M, R, *static_cast<gco::feature_info**>(ps->prim));
  void* prim = ps->prim;
  switch (kind) {
    case 1: case 3: case 4: case 5: {
      if (!prim) return -1;
      auto* r = static_cast<gco::prot*>(prim);
      // A sphere keeps its centre in both points, so both move for every kind.
      move_point(M, r->base_point);
      move_point(M, r->top_point);
      // The two points already carry the scale through M, so only the stored lengths remain.
      // Height is rescaled for kinds 3 and 4 alone; with s = 2 a radius of 5 and a height of 20
      // become 10 and 40.
      if (sized) {
        rescale(r->radius1, r->radius1_exp, s);
        rescale(r->radius2, r->radius2_exp, s);
        if (kind == 3 || kind == 4) rescale(r->height, r->height_exp, s);
      }
      return 0;
    }
    case 2: {
      if (!prim) return -1;
      auto* r = static_cast<gco::ppipd*>(prim);
      move_point(M, r->origin);
      turn(R, r->x_axis);
      turn(R, r->y_axis);
      turn(R, r->z_axis);
      // The three axes only turn, so the size of the block lives in these lengths, and each is
      // rescaled together with its own expression.
      if (sized) {
        for (int i = 0; i < 3; ++i) rescale(r->sizes[i], r->sizes_exp[i], s);
        rescale(r->param4, r->param4_exp, s);
      }
      return 0;
    }
    case 6: {
      if (!prim) return -1;
      auto* r = static_cast<gco::prswp*>(prim);
      // Only the profile's frame moves here. Its curves are separate entities and are left to the
      // caller, unlike in transform_csg_primitive.
      if (r->profile) move_frame(M, R, r->profile->frame);
      move_point(M, r->axis_point);
      turn(R, r->axis_dir);
      if (sized) {
        rescale(r->offset1, r->offset1_exp, s);
        rescale(r->offset2, r->offset2_exp, s);
      }
      // A mirror reverses the sense of the sweep, so both ranges change sign and trade ends.
      // Offsets of 1 and 3 with s = 2 are first rescaled to 2 and 6, then become -6 and -2.
      if (mirror) {
        swap_negate(r->angle1, r->angle1_exp, r->angle2, r->angle2_exp);
        swap_negate(r->offset1, r->offset1_exp, r->offset2, r->offset2_exp);
      }
      return 0;
    }
    case 7: {
      if (!prim) return -1;
      auto* r = static_cast<gco::ppipe*>(prim);
      if (sized) {
        rescale(r->outer_radius, r->outer_radius_exp, s);
        rescale(r->inner_radius, r->inner_radius_exp, s);
        // The tolerance is a length too, but has no expression to rewrite. The path curves are not
        // moved here.
        r->tolerance *= s;
      }
      return 0;
    }
    case 8: {
      if (!prim) return -1;
      auto* r = static_cast<gco::plswp*>(prim);
      if (r->profile) move_frame(M, R, r->profile->frame);
      move_frame(M, R, r->frame1);
      move_frame(M, R, r->frame2);
      turn(R, r->direction);
      if (sized) {
        rescale(r->limit1, r->limit1_exp, s);
        rescale(r->limit2, r->limit2_exp, s);
        rescale(r->offset1, r->offset1_exp, s);
        rescale(r->offset2, r->offset2_exp, s);
      }
      // The direction is reversed and the limits follow: a point at distance 10 along the old
      // direction lies at -10 along the new one, so limits 10 and 30 become -30 and -10. The end
      // frames are exchanged as well, so that each stays with its own limit.
      if (mirror) {
        for (double& v : r->direction) v = -v;
        swap_negate(r->limit1, r->limit1_exp, r->limit2, r->limit2_exp);
        double tmp[9];
        std::memcpy(tmp, r->frame1, sizeof tmp);
        std::memcpy(r->frame1, r->frame2, sizeof tmp);
        std::memcpy(r->frame2, tmp, sizeof tmp);
        swap_negate(r->offset1, r->offset1_exp, r->offset2, r->offset2_exp);
      }
      return 0;
    }
    case 9: {
      if (!prim) return -1;
      auto* r = static_cast<gco::pprmd*>(prim);
      move_frame(M, R, r->frame);
      move_point(M, r->apex);
      // Mirroring two axes turns the sense of their cross product. Negating the first axis
      // restores it, so the third direction implied by the frame is the mirrored one. No length is
      // rescaled for this kind; the apex takes the scale through M.
      if (mirror)
        for (int i = 3; i < 6; ++i) r->frame[i] = -r->frame[i];
      return 0;
    }
    // These kinds have nothing further to move in their own record. Kind 11 has already had its
    // feature information moved above; kinds 14 and 15 were excluded there.
    case 11: case 14: case 15: return 0;
    case 12: {
      if (!prim) return -1;
      auto* r = static_cast<gco::pofst*>(prim);
      if (sized) {
        rescale(r->offset1, r->offset1_exp, s);
        rescale(r->offset2, r->offset2_exp, s);
      }
      if (mirror) swap_negate(r->offset1, r->offset1_exp, r->offset2, r->offset2_exp);
      return 0;
    }
    case 13: {
      if (!prim) return -1;
      auto* r = static_cast<gco::pproj*>(prim);
      turn(R, r->direction);
      move_frame(M, R, r->frame);
      return 0;
    }
    default:
      // The feature information has been moved by now, so these kinds count as handled: the result
      // is 0 and the log carries a warning, not an error.
      if (kind >= 16 && kind <= 30) {
        progress_warn("WARNING : Transformation of Feature Primitives not supported\n");
        progress_warn(" type %d\n", kind);
        return 0;
      }
      return unsupported(kind);
  }
}

int transform_csg_primitive(const gco_transform& M, const gco_transform& R, double s,
                            int gco_id, gco_block* block) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_PSOL) {
    progress_error("transform_csg_primitive - entity %d is not a primitive solid\n", gco_id);
    return -1;
  }
  gco::psol* ps = static_cast<gco::psol*>(slot->record);
  double d = 0.0;
  matrix_determinant3(mat(M), &d);
  void* prim = ps->prim;
  const int kind = ps->kind;
  // After this check the casts below can rely on a record. Kinds 9 and 10 pass without one because
  // the switch refuses them with a logged error, and kinds 14 and 15 do not read prim.
  if (kind != 14 && kind != 15 && kind >= 1 && kind <= 13 && kind != 9 && kind != 10 && !prim)
    return -1;
  switch (kind) {
    case 1: case 3: case 4: case 5: {
      auto* r = static_cast<gco::prot*>(prim);
      move_point(M, r->top_point);
      move_point(M, r->base_point);
      // Lengths are multiplied without the 1e-4 threshold of transform_psol, and the expression
      // strings keep their old text.
      r->radius1 *= s;
      r->radius2 *= s;
      if (kind == 3 || kind == 4) r->height *= s;
      return 0;
    }
    case 2: {
      auto* r = static_cast<gco::ppipd*>(prim);
      move_point(M, r->origin);
      turn(R, r->x_axis);
      turn(R, r->y_axis);
      turn(R, r->z_axis);
      for (double& v : r->sizes) v *= s;
      r->param4 *= s;
      return 0;
    }
    case 6: {
      auto* r = static_cast<gco::prswp*>(prim);
      // The curves the profile refers to are moved as entities of the block, then the profile's
      // own frame. Any nonzero curve results end up in the returned sum.
      int sum = move_profile_curves(M, R, s, d, r->profile, block);
      if (r->profile) move_frame(M, R, r->profile->frame);
      move_point(M, r->axis_point);
      turn(R, r->axis_dir);
      return sum;
    }
    case 7: {
      auto* r = static_cast<gco::ppipe*>(prim);
      int sum = 0;
      for (int i = 0; r->path_ids && i < r->n_path; ++i)
        sum += transform_curve_similarity(block, r->path_ids[i], M, R, s, d);
      r->outer_radius *= s;
      r->inner_radius *= s;
      r->tolerance *= s;
      return sum;
    }
    case 8: {
      auto* r = static_cast<gco::plswp*>(prim);
      int sum = move_profile_curves(M, R, s, d, r->profile, block);
      if (r->profile) move_frame(M, R, r->profile->frame);
      move_frame(M, R, r->frame1);
      move_frame(M, R, r->frame2);
      turn(R, r->direction);
      r->limit1 *= s;
      r->limit2 *= s;
      return sum;
    }
    case 11: return move_referenced_surface(block, static_cast<gco::pclos*>(prim)->close_ref, M, R, s, d);
    case 12: {
      auto* r = static_cast<gco::pofst*>(prim);
      const int sum = move_referenced_surface(block, r->sheet_id, M, R, s, d);
      r->offset1 *= s;
      r->offset2 *= s;
      return sum;
    }
    case 13: {
      auto* r = static_cast<gco::pproj*>(prim);
      const int sum = move_referenced_surface(block, r->proj_ref, M, R, s, d);
      turn(R, r->direction);
      move_frame(M, R, r->frame);
      return sum;
    }
    case 15: {
      gco_slot* ref = gco_slot_at(block, ps->prim_id);
      if (!ref || !ref->header || ref->header->type != GCO_FSOL || !ref->record) return -1;
      // This kind refers to its facetted solid by prim_id and not through prim. Only M is passed
      // on, because transform_fsol derives its own scale and rotation from it.
      return transform_fsol(get_fsol_vertex_layout(ref), M, reinterpret_cast<gco::fsol**>(&ref->record));
    }
    case 14:
      progress_error("Unsupported primitive type for transformation\n");
      progress_error(" type volume\n");
      return -1;
    default: return unsupported(kind);
  }
}

int transform_csol(const gco_transform& M, const gco_transform& R, double s, gco::csol** c,
                   gco_block* block) {
  if (!c || !*c) return -1;
  gco::csol* cs = *c;
  int sum = 0;
  for (int i = 0; cs->opers && i < cs->n_opers; ++i) {
    // Operations are stored as triples: a code and two entity ids. An id of zero or less means no
    // operand and is skipped.
    const int code = cs->opers[3 * i];
    const int first = cs->opers[3 * i + 1];
    const int second = cs->opers[3 * i + 2];
    if (code >= 0 && code <= 3) {
      if (first > 0) sum += transform_csg_primitive(M, R, s, first, block);
      if (second > 0) sum += transform_csg_primitive(M, R, s, second, block);
    } else if (code == 4 || code == 5) {
      // For codes 4 and 5 the first id names the splitting tool and only the second a primitive. A
      // tool that is neither a psurface nor a plane is passed over without changing the sum.
      gco_slot* tool = first > 0 ? gco_slot_at(block, first) : nullptr;
      if (tool && tool->header && tool->record) {
        if (tool->header->type == GCO_PSURFACE) {
          sum += transform_psurface(M, reinterpret_cast<gco::psurface**>(&tool->record));
        } else if (tool->header->type == GCO_PLANE) {
          auto** pl = reinterpret_cast<gco::plane**>(&tool->record);
          sum += transform_plane_rigid(R, pl);
          // The plane has only been turned so far, so scale and translation are applied to its
          // origin here, and d must be recomputed afterwards. With normal (0, 0, 1), a turned
          // origin of (0, 0, 5), s = 2 and t = (0, 0, 1), the origin becomes (0, 0, 11) and d
          // becomes -11.
          for (int k = 0; k < 3; ++k) (*pl)->org[k] = s * (*pl)->org[k] + M.t[k];
          (*pl)->d = -((*pl)->a * (*pl)->org[0] + (*pl)->b * (*pl)->org[1] + (*pl)->c * (*pl)->org[2]);
        }
      }
      if (second > 0) sum += transform_csg_primitive(M, R, s, second, block);
    }
  }
  // Failures add up: two refused operands give -2, so callers should test for nonzero and not for
  // -1.
  return sum;
}
