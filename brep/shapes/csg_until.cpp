/*
 * Rewrites the operation list of a CSG solid so that limited cylinders and prisms no longer need
 * their Until step. For each Until, the walk finds the primitive, its limiting planes and the
 * first later operation that uses the result. A cylinder is either merged with its Subtract into a
 * hole or converted to a prism, and a converted one goes straight on to the prism branch in the
 * same step. Operands refer to results by position, so each removal renumbers the rest at once.
 * The shrinking count lives in a local variable and reaches n_opers only when the walk ends.
 */
#include "brep/shapes/csg_until.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "brep/shapes/cylinder_extrusion.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"

namespace {

constexpr int kSubtract = 3;
constexpr int kUntil = 20;
constexpr int kAddHole = 100;
constexpr int kCylinder = 3;
constexpr int kPrism = 8;
constexpr int kHole = 16;

void stamp(int diag) {
  if (diag) progress_debug("  %s", util_asctime_now().c_str());
}

gco::psol* primitive_at(gco_block* block, int id) {
  // Operands can be passed in raw: results of operations (negative) and absent operands (0) give
  // null, just as entities of another type do.
  gco_slot* s = id > 0 ? gco_slot_at(block, id) : nullptr;
  if (!s || !s->header || s->header->type != GCO_PSOL || !s->record) return nullptr;
  return static_cast<gco::psol*>(s->record);
}

// The feature record of the two kinds rewritten here.
gco::feature_info* limits_of(gco::psol* p) {
  // kind decides which record prim points to, so it must be tested before the cast. Null here
  // means the walk finds no limits to work with.
  if (!p || !p->prim) return nullptr;
  if (p->kind == kCylinder) return static_cast<gco::prot*>(p->prim)->feature;
  if (p->kind == kPrism) return static_cast<gco::plswp*>(p->prim)->feature;
  return nullptr;
}

// is_face is set as soon as one entry is a face, even if its surface is not a plane. A planar
// face, a cylindrical face and a bare plane give is_face true and two planes.
struct resolved_limits {
  bool is_face = false;
  std::vector<const gco::plane*> planes;  // the plane entries, in list order
};

resolved_limits resolve_limits(gco_block* block, const gco::feature_info* fi) {
  resolved_limits r;
  if (!fi || fi->n_faces < 1 || !fi->face_ids) return r;
  for (int q = 0; q < fi->n_faces; ++q) {
    gco_slot* s = gco_slot_at(block, fi->face_ids[q]);
    if (s && s->header && s->header->type == GCO_FACE && s->record) {
      r.is_face = true;
      // The face is replaced by its surface, so the plane test below serves both faces and planes
      // listed directly.
      s = gco_slot_at(block, static_cast<gco::face*>(s->record)->surfid);
    }
    if (s && s->header && s->header->type == GCO_PLANE && s->record)
      r.planes.push_back(static_cast<const gco::plane*>(s->record));
  }
  return r;
}

// 0 when the plane is not square to the axis a; else 2 when p2 lies nearer to it than p1,
// otherwise 1.
int rate_plane(const gco::plane* pl, const double a[3], const double p1[3], const double p2[3]) {
  double n[3];
  vec_cross(pl->uvec, pl->vvec, n);
  if (vec_normalize(n) != 0) return 0;
  const double c = vec_dot(n, a);
  // Both senses of the normal count. The limit of 1e-6 on the cosine allows a tilt of about 1.4e-3
  // rad.
  if (!((c > 0.999999 && c < 1.000001) || (c > -1.000001 && c < -0.999999))) return 0;
  double r1[3], r2[3];
  vec_sub(p1, pl->org, r1);
  vec_sub(p2, pl->org, r2);
  // With p1 at height 0, p2 at height 10 and the plane at height 9, the distances are 9 and 1 and
  // the result is 2. A tie gives 1.
  return std::fabs(vec_dot(r2, n)) < std::fabs(vec_dot(r1, n)) ? 2 : 1;
}

// Removes operation r (0-based): the later ones move down; references to later results
// follow, references to result r + 1 become `replacement`.
void remove_operation(gco::csol* h, int* n, int r, int replacement) {
  int32_t* ops = h->opers;
  // The triples are shifted first and still carry the old numbering, which is why the comparisons
  // below use r + 1 as it was before the removal.
  for (int k = r; k + 1 < *n; ++k) {
    for (int m = 0; m < 3; ++m) ops[3 * k + m] = ops[3 * (k + 1) + m];
    if (h->oper_ids) h->oper_ids[k] = h->oper_ids[k + 1];
  }
  *n -= 1;
  for (int k = 0; k < *n; ++k)
    for (int m = 1; m <= 2; ++m) {
      int32_t& x = ops[3 * k + m];
      // Entity ids and absent operands are not positions and stay as they are. Removing operation
      // 2 with replacement -1 turns -2 into -1 and -3 into -2.
      if (x >= 0) continue;
      if (-x == r + 1)
        x = replacement;
      else if (-x > r + 1)
        x += 1;
    }
}

// True when result `res` (a negative operand) is used by no operation from `from` on,
// except operand `skip_operand` of operation `skip_op`.
bool unused_elsewhere(const gco::csol* h, int n, int res, int from, int skip_op, int skip_operand) {
  for (int k = from; k < n; ++k)
    for (int m = 1; m <= 2; ++m)
      if (h->opers[3 * k + m] == res && !(k == skip_op && m == skip_operand)) return false;
  return true;
}

// The cylinder becomes a hole from the end nearer the first plane towards the other.
// Returns 0; -1 with the cylinder unchanged when the hole cannot be made.
int cylinder_to_hole(gco::psol* p, const int end[2], int w, int diag) {
  auto* cyl = static_cast<gco::prot*>(p->prim);
  gco::feature_info* fi = cyl->feature;
  const double* from = end[0] == 1 ? cyl->base_point : cyl->top_point;
  const double* to = end[0] == 1 ? cyl->top_point : cyl->base_point;
  double dir[3];
  vec_sub(to, from, dir);
  // Coinciding end points are refused before anything has been modified.
  if (vec_normalize(dir) != 0) return -1;
  // create_phole gets its placement through the cylinder's own feature record, so that record is
  // overwritten first. The old values are kept because after a failure the caller goes on to make
  // an extrusion from the same cylinder.
  const double keep[9] = {fi->location[0],      fi->location[1],      fi->location[2],
                          fi->direction[0],     fi->direction[1],     fi->direction[2],
                          fi->ref_direction[0], fi->ref_direction[1], fi->ref_direction[2]};
  for (int k = 0; k < 3; ++k) {
    fi->location[k] = from[k];
    fi->direction[k] = dir[k];
    fi->ref_direction[k] = 0.0;
  }
  const double diameter = 2.0 * cyl->radius2;
  char dtext[64], htext[64];
  std::snprintf(dtext, sizeof dtext, "%g", diameter);
  std::snprintf(htext, sizeof htext, "%g", cyl->height);
  gco::phole* hole = create_phole(2600, fi, 1, diameter, dtext, cyl->height, htext, 0.0, "0",
                                  end[1] > 0 ? 1 : 0, 0.0, "0", 0.0, "0", 0.0, "0", 0.0, "0");
  if (!hole) {
    for (int k = 0; k < 3; ++k) {
      fi->location[k] = keep[k];
      fi->direction[k] = keep[3 + k];
      fi->ref_direction[k] = keep[6 + k];
    }
    progress_error("ERROR : unable to create hole for UNTIL cylinder %d\n", w);
    return -1;
  }
  // The prot supplies the radius, height and feature of the hole, so it is freed only once the
  // hole exists.
  free_prot(&cyl);
  p->kind = kHole;
  p->prim = hole;
  if (diag) progress_debug("<FEAT> : Until changed - new HOLE %d \n", w);
  return 0;
}

}  // namespace

int convert_until_operations(gco_block* block, int csol_id, int diag) {
  gco_slot* hs = gco_slot_at(block, csol_id);
  if (!hs || !hs->header || hs->header->type != GCO_CSOL || !hs->record) {
    progress_error("ERROR : entity %d is not a CSG solid\n", csol_id);
    return -1;
  }
  auto* h = static_cast<gco::csol*>(hs->record);
  if (diag) progress_debug("<FEAT> : Begin CSG search for UNTILs\n");
  stamp(diag);
  int n = h->n_opers;
  if (n < 1 || !h->opers) return 0;
  // A conversion appends one circle entity and each operation is converted at most once, so room
  // for 2n slots covers the whole walk.
  if (block->capacity < block->count + 2 * n && grow_gco_block(block, 2 * n) != 0) {
    progress_error("ERROR : unable to extend storage - no memory\n");
    return -1;
  }
  const int n_start = n;
  int status = 0;
  int i = 0;
  // i is advanced by hand: when the operation at i is removed, its successor moves into place i
  // and must be looked at next.
  while (i < n) {
    int32_t* op = h->opers + 3 * i;
    const int w = op[1];
    // An Until in last position is passed over, since no later operation could use its result.
    gco::psol* p = op[0] == kUntil && i < n - 1 ? primitive_at(block, w) : nullptr;
    if (!p) {
      ++i;
      continue;
    }
    const int res = -(i + 1);
    int j = -1, which = 0;
    // Takes the first later operation that uses the result; if both its operands name it, operand
    // 2 wins.
    for (int k = i + 1; k < n && j < 0; ++k) {
      if (h->opers[3 * k + 2] == res)
        j = k, which = 2;
      else if (h->opers[3 * k + 1] == res)
        j = k, which = 1;
    }
    // Leaves the loop rather than the function, so removals made so far still reach n_opers.
    if (j < 0 || h->opers[3 * j] == -1) break;
    const int consumer = h->opers[3 * j];
    gco::feature_info* fi = limits_of(p);
    // Resolved while the cylinder's own record still exists; after a conversion only is_face is
    // read from it.
    resolved_limits lim = resolve_limits(block, fi);

    if (p->kind == kCylinder && fi && fi->n_faces >= 1) {
      if (diag) progress_debug("<FEAT> : Until Cylinder found\n");
      const auto* cyl = static_cast<const gco::prot*>(p->prim);
      int end[2] = {0, 0};
      const int k = static_cast<int>(lim.planes.size());
      if ((k == 1 || k == 2) && lim.is_face) {
        double a[3];
        vec_sub(cyl->top_point, cyl->base_point, a);
        if (vec_normalize(a) == 0)
          for (int q = 0; q < k; ++q) end[q] = rate_plane(lim.planes[q], a, cyl->base_point, cyl->top_point);
        // The hole has to start at a square plane, so when only the second one is square the two
        // limits trade places. For example end = {0, 2} becomes {2, 0}, and the face list is
        // swapped to match.
        if (k == 2 && end[1] > 0 && end[0] == 0 && fi->n_faces >= 2) {
          std::swap(fi->face_ids[0], fi->face_ids[1]);
          if (fi->face_flags) std::swap(fi->face_flags[0], fi->face_flags[1]);
          end[0] = end[1];
          end[1] = 0;
        }
      }
      // Only the Subtract right after the Until, taking its result as the tool and the one
      // use of it, can merge into an Add Hole; anything else keeps its operands.
      const bool hole = end[0] > 0 && consumer == kSubtract && j == i + 1 && which == 2 &&
                        unused_elsewhere(h, n, res, i + 1, j, 2);
      // If the hole cannot be made, control falls through to the extrusion below with the cylinder
      // unchanged.
      if (hole && cylinder_to_hole(p, end, w, diag) == 0) {
        // Read before the Subtract is removed. With i = 0, (20, w, 0) and (3, body, -1) become the
        // single triple (100, body, w), and references to -2 become -1.
        const int body = h->opers[3 * (i + 1) + 1];
        op[0] = kAddHole;
        op[1] = body;
        op[2] = w;
        remove_operation(h, &n, i + 1, res);
        ++i;
        continue;
      }
      if (diag) progress_debug("<FEAT> : Changing CYLINDER to EXTRUDE to allow trimming\n");
      // On failure the Until stays in the list and the walk moves past it; on success the
      // primitive is now a Prism and continues into the next branch.
      status = convert_cylinder_to_extrusion(block, w);
      if (status != 0) {
        ++i;
        continue;
      }
      p = primitive_at(block, w);  // the block may have grown
      if (!p) {
        ++i;
        continue;
      }
    }
    // A Prism limited only by bare planes or other surfaces, with no face among them, keeps its
    // Until.
    if (p->kind == kPrism && lim.is_face) {
      h->opers[3 * j + which] = w;
      if (diag) {
        progress_debug("<FEAT> : Until Prism found - changing \n");
        progress_debug("<FEAT> : Until changed - operation %d removed\n", i + 1);
        progress_debug("<FEAT> : Operation %d changed to boolean %d and %d\n", j + 1,
                       h->opers[3 * j + (which == 2 ? 1 : 2)], w);
      }
      // Any further use of the Until's result is redirected to w as well. The messages above print
      // the numbering from before this removal.
      remove_operation(h, &n, i, w);
      continue;
    }
    ++i;
  }
  if (n != n_start && diag) progress_debug("<FEAT> : CSG change completed\n");
  h->n_opers = n;
  return status;
}

int convert_csg_untils(gco_block* block, int diag) {
  int status = 0;
  if (!block) return 0;
  // count is read anew on each turn because a conversion can append circle entities; these are
  // visited too and skipped by type. The slot reference must not be used after the call, since
  // growing the block may move the slots.
  for (int id = 0; id < block->count; ++id) {
    const gco_slot& s = block->slots[id];
    if (s.id < 0 || !s.header || s.header->type != GCO_CSOL || !s.record) continue;
    if (diag) progress_debug("<FEAT> : CSG found - checking for untils\n");
    status = convert_until_operations(block, id, diag);
  }
  if (diag) progress_debug("<FEAT> : After CSG search for UNTILS\n");
  stamp(diag);
  return status;
}
