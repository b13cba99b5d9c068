/*
 * Measures the box around a part's entities and derives the model centre, the largest coordinate
 * and the default view size from it. calc_model_extents_4x gives each slot a box of its own,
 * filled by add_slot according to the entity type, and merges it only if its values can be stored.
 * Primitive solids are measured through their profiles, curves, base entities or axis points, and
 * CSG histories through their operand solids. The results are left in globals for the code that
 * closes the part.
 */
#include "dbio/src/rezur/write/model_extents.h"

#include <algorithm>
#include <cmath>

#include "dbio/src/rezur/write/c4x_part.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/extents.h"

namespace rezur_write {

double model_centre[3] = {0.0, 0.0, 0.0};
double view_size = 0.0;

namespace {

const gco_slot* slot_of(gco_block* block, int gco_id, int type) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[gco_id];
  if (!s->header || !s->record || s->header->type != type) return nullptr;
  return s;
}

// Returns -1 for an id outside the block or a slot without header or record, so the switches below
// drop bad references through their default case.
int type_of(gco_block* block, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count) return -1;
  const gco_slot* s = &block->slots[gco_id];
  return s->header && s->record ? s->header->type : -1;
}

// A conic, string or pcurve of a profile or curve list; other types add nothing.
void add_curve(gco_block* block, int gco_id, double box[6]) {
  switch (type_of(block, gco_id)) {
    case GCO_CONIC: extent_conic(&block->slots[gco_id], box); break;
    case GCO_STRING: extent_string(&block->slots[gco_id], box); break;
    case GCO_PCURVE: extent_pcurve(&block->slots[gco_id], box); break;
    default: break;
  }
}

void add_curves(gco_block* block, int n, const int32_t* ids, double box[6]) {
  if (!ids) return;
  for (int i = 0; i < n; ++i) add_curve(block, ids[i], box);
}

// Walks the curves of every domain in every contour of the profile. Null entries are skipped, so
// an incomplete profile still contributes the curves it has.
void add_profile(gco_block* block, const gco::cont_def* profile, double box[6]) {
  if (!profile || !profile->sols) return;
  for (int i = 0; i < profile->n_sols; ++i) {
    const gco::cont_sol* sol = profile->sols[i];
    if (!sol || !sol->doms) continue;
    for (int j = 0; j < sol->n_doms; ++j)
      if (sol->doms[j]) add_curves(block, sol->doms[j]->n_curves, sol->doms[j]->curve_ids, box);
  }
}

// Base entity of a close, offset or project primitive.
void add_base(gco_block* block, int gco_id, double box[6]) {
  switch (type_of(block, gco_id)) {
    case GCO_PSURFACE: extent_psurface(&block->slots[gco_id], box); break;
    case GCO_FACE: extent_face(block, gco_id, box); break;
    default: break;
  }
}

// Both axis points grown by the largest radius the record holds (a torus: R + r), which
// encloses the sphere, cylinder, cone and torus alike.
void add_rotational(const gco::prot* p, int kind, double box[6]) {
  const double r1 = std::fabs(p->radius1), r2 = std::fabs(p->radius2);
  // For a torus with radii 10 and 2 this gives 12; for the other kinds the larger radius is
  // enough. The box may be larger than the solid, because the radius is applied in all three
  // directions whatever the axis.
  const double r = kind == 5 ? r1 + r2 : std::max(r1, r2);
  for (const double* c : {p->base_point, p->top_point}) {
    extents_add_point(c[0] - r, c[1] - r, c[2] - r, box);
    extents_add_point(c[0] + r, c[1] + r, c[2] + r, box);
  }
}

// Reads the header without testing it, so the caller must have made sure that the slot exists and
// has one.
void add_slot(gco_block* block, int gco_id, double box[6]) {
  gco_slot* s = &block->slots[gco_id];
  switch (s->header->type) {
    case GCO_POINT: extent_point(s, box); break;
    case GCO_CONIC: extent_conic(s, box); break;
    case GCO_STRING: extent_string(s, box); break;
    case GCO_PCURVE: extent_pcurve(s, box); break;
    case GCO_PSURFACE: extent_psurface(s, box); break;
    case GCO_PLANE: extent_plane(s, box); break;
    case GCO_FACE: extent_face(block, gco_id, box); break;
    case GCO_BSOLID:
    case GCO_OSOLID: get_bsolid_extents(block, gco_id, box); break;
    case GCO_FSOL: extent_fsol(s, box); break;
    case GCO_PSOL: extent_psol(block, gco_id, box); break;
    case GCO_CSOL: extent_csol(block, gco_id, box); break;
    default: break;
  }
}

}  // namespace

void extent_psol(gco_block* block, int gco_id, double box[6]) {
  const gco_slot* s = slot_of(block, gco_id, GCO_PSOL);
  if (!s) return;
  const auto* ps = static_cast<const gco::psol*>(s->record);
  const void* prim = ps->prim;
  // The kind decides which structure prim points to, so each cast is valid only under its own
  // case. Kinds 14 and 15 do not use prim but name another slot through prim_id.
  switch (ps->kind) {
    case 1:
    case 3:
    case 4:
    case 5:
      if (prim) add_rotational(static_cast<const gco::prot*>(prim), ps->kind, box);
      break;
    case 2:
      if (prim) {
        // The block may be turned in space, so all eight corners are added; i, j and k switch each
        // edge on or off. With sizes 2, 3 and 4 along the main axes and the origin at zero, the
        // corners run from (0, 0, 0) to (2, 3, 4).
        const auto* b = static_cast<const gco::ppipd*>(prim);
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
              double p[3];
              for (int c = 0; c < 3; ++c)
                p[c] = b->origin[c] + i * b->sizes[0] * b->x_axis[c] +
                       j * b->sizes[1] * b->y_axis[c] + k * b->sizes[2] * b->z_axis[c];
              extents_add_point_v(p, box);
            }
      }
      break;
    case 6:
      if (prim) add_profile(block, static_cast<const gco::prswp*>(prim)->profile, box);
      break;
    case 8:
      if (prim) add_profile(block, static_cast<const gco::plswp*>(prim)->profile, box);
      break;
    case 7:
      if (prim) {
        const auto* p = static_cast<const gco::ppipe*>(prim);
        add_curves(block, p->n_path, p->path_ids, box);
      }
      break;
    case 9:
      if (prim) {
        const auto* p = static_cast<const gco::pprmd*>(prim);
        add_curves(block, p->n_curves, p->curve_ids, box);
      }
      break;
    case 11:
      if (prim) add_base(block, static_cast<const gco::pclos*>(prim)->close_ref, box);
      break;
    case 12:
      if (prim) add_base(block, static_cast<const gco::pofst*>(prim)->sheet_id, box);
      break;
    case 13:
      if (prim) add_base(block, static_cast<const gco::pproj*>(prim)->proj_ref, box);
      break;
    case 14: {
      // The type of the referenced slot is checked first, so a bad or foreign prim_id adds
      // nothing.
      const int t = type_of(block, ps->prim_id);
      if (t == GCO_BSOLID || t == GCO_OSOLID) get_bsolid_extents(block, ps->prim_id, box);
      break;
    }
    case 15:
      if (type_of(block, ps->prim_id) == GCO_FSOL) extent_fsol(&block->slots[ps->prim_id], box);
      break;
    default: break;
  }
}

void extent_csol(gco_block* block, int gco_id, double box[6]) {
  const gco_slot* s = slot_of(block, gco_id, GCO_CSOL);
  if (!s) return;
  const auto* c = static_cast<const gco::csol*>(s->record);
  if (!c->opers) return;
  for (int i = 0; i < c->n_opers; ++i)
    for (int k = 1; k <= 2; ++k) {
      // opers holds triples, of which the second and third numbers are operands: two operations
      // read entries 1, 2, 4 and 5. Values of zero or below are skipped, and extent_psol ignores
      // an operand that is not a primitive solid.
      const int operand = c->opers[3 * i + k];
      if (operand > 0) extent_psol(block, operand, box);
    }
}

void calc_model_extents_4x(gco_block* block, int count, const std::vector<char>* refused) {
  // The box starts inside out, with minima above maxima, so that the first entity merged sets both
  // sides.
  double box[6] = {100000, 100000, 100000, -100000, -100000, -100000};
  if (block && block->slots) {
    const int n = std::min(count, block->count);
    for (int i = 0; i < n; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header || s.header->subordinate == 'g') continue;
      // An entity refused for its reals, or whose box cannot be stored, leaves the part's
      // extents and default view as they are (a NaN passes every comparison unseen).
      if (refused && static_cast<size_t>(i) < refused->size() && (*refused)[static_cast<size_t>(i)]) continue;
      // A box per entity lets one that cannot be stored be dropped whole, without having spoilt
      // the common box. An entity that adds no geometry leaves its own box inside out, and merging
      // that changes nothing.
      double own[6] = {100000, 100000, 100000, -100000, -100000, -100000};
      add_slot(block, i, own);
      bool storable = true;
      for (double b : own) storable = storable && c4x_real_storable(b, c4x_precision);
      if (!storable) continue;
      for (int k = 0; k < 3; ++k) {
        box[k] = std::min(box[k], own[k]);
        box[k + 3] = std::max(box[k + 3], own[k + 3]);
      }
    }
  }
  // Testing x is enough to recognise a box that nothing was merged into, since it still has 100000
  // above -100000.
  if (box[0] > box[3])
    for (int k = 0; k < 3; ++k) {
      box[k] = -1000;
      box[k + 3] = 1000;
    }
  // The largest absolute value counts, so a box from -70 to 50 gives 70. c4x_model_scales later
  // raises this to a power of two.
  double largest = 0;
  for (double b : box) largest = std::max(largest, std::fabs(b));
  c4x_max_coord = largest;
  const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
  const double u = 0.4 * dx + 0.4 * dy + 0.8 * dz;
  const double v = 0.7 * (dx + dy);
  // The result is a quarter of the larger of 1.414 * u and v. The empty-model box of 2000 each way
  // gives u = 3200 and v = 2800, hence about 1131. A flat 100 by 100 model gives u = 80 and v =
  // 140, hence 35.
  view_size = 1.414 * u > v ? 0.3535 * u : 0.25 * v;
  for (int k = 0; k < 3; ++k) model_centre[k] = 0.5 * (box[k] + box[k + 3]);
}

}  // namespace rezur_write
