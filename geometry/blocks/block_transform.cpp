// Block, detail and group transforms; drawing-units scaling; tag lookups; attribute spreading.
#include "geometry/blocks/block_transform.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/drafting/drawing_scale.h"
#include "geometry/transforms/transform_dispatch.h"
#include "geometry/transforms/transform_drafting.h"

namespace {

// Moves entities by a transform, singly or through blocks, details and groups, by deriving
// rotation, scale and d from the matrix and passing them to the full dispatcher. What keeps an
// entity from moving twice is its header's subordinate flag: the block transform borrows 'n' and
// restores the saved flags, while the group transform leaves 't' marks that must be cleared before
// the next transform. Drawing scaling, attribute spreading, tag lookup and small matrix helpers
// work beside this on the same slots.
constexpr int kMaxNesting = 64;
// Shared by the nested calls of transform_group; a return added between its increment and
// decrement would leave it too high for later calls.
int group_depth = 0;

gco_slot* live_slot(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s : nullptr;
}

// True for types the single-entity transform must not touch; besides the listed cases it refuses
// anything outside 1 to 47 and the run 17 to 21, so 16 and 22 pass while 17 does not.
bool refused_single(int type) {
  switch (type) {
    case 5: case 12: case 13: case 14: case 15: case 24: case 26: case 27: case 35:
    case 36: case 43: case 45: case 46: case 48:
      return true;
    default:
      return type < 1 || type > 47 || (type >= 17 && type <= 21);
  }
}

// Compares the whole tag exactly and stops at the lowest matching slot. A null index is allowed
// when the caller needs just the yes or no.
int find_by_tag(gco_block* block, int type, const char* text, int* index) {
  if (!block || !text) return -1;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != type) continue;
    std::string tag;
    if (get_tag_attr(block, i, tag) == 0 && tag == text) {
      if (index) *index = i;
      return 0;
    }
  }
  return -1;
}

// The source's list goes to the target: a copy when the target has none, else merged.
void give_attributes(gco_block* block, int from, int to) {
  // Equal slots are left alone, as when a detail lists itself, since a list must not be merged
  // into itself.
  gco_slot* s = gco_slot_at(block, from);
  gco_slot* t = gco_slot_at(block, to);
  if (!s || !t || !s->attrs || s == t) return;
  if (!t->attrs)
    t->attrs = copy_attributes(&s->attrs);
  else
    merge_attributes(&t->attrs, &s->attrs);
}

}  // namespace

// Types with a rule of their own are handled here and return early; the others go to the full
// dispatcher. The type is checked before the matrix, so a refused entity is left untouched
// whatever M holds.
int transform_gco_entity(gco_block* block, int gco_id, const gco_transform& M) {
  gco_slot* s = live_slot(block, gco_id);
  if (!s) return -1;
  const int type = s->header->type;
  if (refused_single(type)) return -1;
  gco_transform R;
  double sc = 0, d = 0;
  if (derive_transform_values(M, &R, &sc, &d) != 0) return -1;
  switch (type) {
    case GCO_FACE:
      // A negative d means M mirrors, which turns the face over; rotation and scale leave its
      // direction as it is.
      if (d < 0) static_cast<gco::face*>(s->record)->dirn *= -1;
      return 0;
    case GCO_CSOL: {
      if (d >= 0) return 0;
      auto* c = static_cast<gco::csol*>(s->record);
      for (int i = 0; c->opers && i < c->n_opers; ++i) {
        // Operations sit in triples with the code first, so two of them are read at indices 0 and
        // 3. Under a mirror 4 and 5 trade places and other codes stay.
        int32_t& op = c->opers[3 * i];
        op = op == 4 ? 5 : (op == 5 ? 4 : op);
      }
      return 0;
    }
    case GCO_COMP_CRV:
      static_cast<gco::comp_crv*>(s->record)->tolerance *= sc;
      return 0;
    case GCO_EXPRESSION:
      return 0;
    default:
      // The dispatcher's positive results are folded into 0, so callers see just 0 or -1.
      return transform_gco_entity_full(block, gco_id, M, R, sc, d) < 0 ? -1 : 0;
  }
}

int transform_entity_scaled(gco_block* block, int gco_id, const gco_transform& M) {
  gco_transform R;
  double s = 0, d = 0;
  if (derive_transform_values(M, &R, &s, &d) != 0) return -1;
  return transform_gco_entity_full(block, gco_id, M, R, s, d);
}

int transform_gco_block(gco_block* block, const gco_transform& M) {
  if (!block) return -1;
  gco_transform R;
  double s = 0, d = 0;
  if (derive_transform_values(M, &R, &s, &d) != 0) return -1;
  const int n = block->count;
  // Each entity's own flag comes back afterwards, whatever the group marking did to it.
  std::vector<char> flags((size_t)n, 0);
  for (int i = 0; i < n; ++i)
    if (block->slots[i].header) flags[(size_t)i] = block->slots[i].header->subordinate;
  auto standalone_group = [&](int i) {
    const gco_slot& g = block->slots[i];
    return g.header && g.header->type == GCO_GROUP && g.header->subordinate == 'n' && g.id >= 0 &&
           g.record;
  };
  // The groups are collected before any marking, because marking sets members to 'n' and a nested
  // group would then pass the standalone test.
  std::vector<int> groups;
  for (int i = 0; i < n; ++i)
    if (standalone_group(i)) groups.push_back(i);
  for (int g : groups) mark_group_members(block, g, 'n');
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const gco_slot& e = block->slots[i];
    // Groups are skipped because their marked members are visited in their own slots. Walking
    // slots instead of member lists means an entity shared by two groups is still moved once.
    if (!e.header || e.id < 0 || !e.record || e.header->subordinate != 'n' ||
        e.header->type == GCO_GROUP)
      continue;
    sum += transform_gco_entity_full(block, i, M, R, s, d);
  }
  for (int i = 0; i < n; ++i)
    if (block->slots[i].header) block->slots[i].header->subordinate = flags[(size_t)i];
  for (int i = 0; i < n; ++i) {
    const gco_slot& e = block->slots[i];
    if (!e.header || e.id < 0 || !e.record || !e.attrs ||
        (e.header->type != GCO_DESIGN && e.header->type != GCO_DITTO))
      continue;
    for (int k = 0; e.attrs->items && k < e.attrs->count; ++k) {
      attribute& a = e.attrs->items[k];
      if (a.code != 44445 || a.kind != 'd' || a.count != 13 || !a.values) continue;
      gco_transform inner;
      for (int r = 0; r < 3; ++r) {
        // The matrix lies row by row in values 1 to 9 and the translation in 10 to 12, so row 1,
        // column 2 is value 6. Value 0 is not touched.
        for (int c = 0; c < 3; ++c) inner.m[r][c] = a.values[1 + 3 * r + c].d;
        inner.t[r] = a.values[10 + r].d;
      }
      // The old placement applies first and M after it; swapping the two would move the placement
      // in its own frame.
      compose_transforms(M, inner, &inner);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a.values[1 + 3 * r + c].d = inner.m[r][c];
        a.values[10 + r].d = inner.t[r];
      }
    }
  }
  return sum;
}

// The 't' marks stay behind on return, so that a second group sharing a member skips it. The
// caller has to run clear_group_marks before another transform, or the marked members will not
// move.
int transform_group(gco_block* block, int group_id, const gco_transform& M) {
  gco_slot* g = live_slot(block, group_id);
  if (!g || g->header->type != GCO_GROUP) return -1;
  // Depths 0 to 63 are entered and the next level is refused, which bounds the recursion.
  if (group_depth >= kMaxNesting) {
    progress_error("Error - group %d nested too deep (a cycle?)\n", group_id);
    return -1;
  }
  gco_transform R;
  double s = 0, d = 0;
  if (derive_transform_values(M, &R, &s, &d) != 0) return -1;
  ++group_depth;
  // A group's record is read through the detail type, whose member list it shares.
  auto* grp = static_cast<gco::detail*>(g->record);
  int sum = 0;
  for (int i = 0; grp->ent_ids && i < grp->num_ents; ++i) {
    const int m = grp->ent_ids[i];
    gco_slot* ms = gco_slot_at(block, m);
    if (!ms || !ms->header || ms->header->subordinate == 't') continue;
    // Marked before the descent, so a group that holds itself is not entered again.
    const int type = ms->header->type;
    ms->header->subordinate = 't';
    sum += type == GCO_GROUP ? transform_group(block, m, M)
                             : transform_gco_entity_full(block, m, M, R, s, d);
  }
  --group_depth;
  return sum;
}

// Follows the same path as transform_group but descends just where it finds a 't'. The flag from
// before the marking is not remembered: a marked member ends up as 'g' whatever it was.
int clear_group_marks(gco_block* block, int group_id) {
  gco_slot* g = live_slot(block, group_id);
  if (!g || g->header->type != GCO_GROUP) return -1;
  auto* grp = static_cast<gco::detail*>(g->record);
  for (int i = 0; grp->ent_ids && i < grp->num_ents; ++i) {
    gco_slot* ms = gco_slot_at(block, grp->ent_ids[i]);
    if (!ms || !ms->header || ms->header->subordinate != 't') continue;
    ms->header->subordinate = 'g';  // before the descent: a cycle stops here
    if (ms->header->type == GCO_GROUP) clear_group_marks(block, grp->ent_ids[i]);
  }
  return 0;
}

int transform_detail(gco_block* block, int detail_id, const gco_transform& M) {
  gco_slot* det = live_slot(block, detail_id);
  if (!det || det->header->type != GCO_DETAIL) return -1;
  gco_transform R;
  double s = 0, d = 0;
  if (derive_transform_values(M, &R, &s, &d) != 0) return -1;
  auto* list = static_cast<gco::detail*>(det->record);
  int sum = 0;
  // Marks are cleared after the whole member loop, not after each group, so an entity held by two
  // groups of this detail moves once.
  std::vector<int> groups;
  for (int i = 0; list->ent_ids && i < list->num_ents; ++i) {
    const int m = list->ent_ids[i];
    gco_slot* ms = gco_slot_at(block, m);
    if (!ms || !ms->header) {
      progress_error("Error - detail %d member %d has no entity\n", detail_id, m);
      // A missing member lowers the sum by 1 but does not stop the others from being transformed.
      sum += -1;
      continue;
    }
    if (ms->header->type == GCO_GROUP) {
      groups.push_back(m);
      sum += transform_group(block, m, M);
    } else {
      sum += transform_gco_entity_full(block, m, M, R, s, d);
    }
  }
  for (int g : groups) clear_group_marks(block, g);
  return sum;
}

int scale_gco_block(int direction, gco_block* block, int count) {
  if (!block || count <= 0 || read_options.draft_mode <= 0 || run_options.units_factor <= 0)
    return 0;
  const double uf = run_options.units_factor;
  // The smaller of the two counts bounds both loops, so a count beyond the block's end is
  // harmless.
  const int n = count < block->count ? count : block->count;
  for (int dw = 0; dw < n; ++dw) {
    gco_slot* ds = live_slot(block, dw);
    if (!ds || ds->header->type != GCO_DRAWING) continue;
    const auto* drawing = static_cast<const gco::drawing*>(ds->record);
    // Units within 1e-5 of the run's factor need no scaling, and zero is skipped because the
    // inverse direction divides by it.
    if (std::fabs(drawing->units - uf) <= 1e-5 || drawing->units == 0.0) continue;
    // With drawing units 25.4 and a run factor of 1, direction 0 gives 25.4 and any other
    // direction about 0.0394.
    const double f = direction == 0 ? drawing->units / uf : uf / drawing->units;
    gco_transform S;
    for (int r = 0; r < 3; ++r) S.m[r][r] = f;
    for (int i = 0; i < n; ++i) {
      gco_slot& e = block->slots[i];
      // An entity belongs to this drawing when its realm is 'd' and its realm_id equals the
      // drawing's number, which is a field of the record and not the slot index.
      if (!e.header || e.header->realm != 'd' || e.header->realm_id != drawing->number || e.id < 0)
        continue;
      switch (e.header->type) {
        case GCO_POINT:
          if (scale_point(f, f, f, static_cast<gco::point*>(e.record)))
            progress_error("Error scaling Point gco id %d\n", i);
          break;
        case GCO_CONIC:
          if (scale_conic(f, f, f, static_cast<gco::conic*>(e.record)))
            progress_error("Error scaling Conic gco id %d\n", i);
          break;
        case GCO_STRING:
          if (scale_string(f, f, f, static_cast<gco::string*>(e.record)))
            progress_error("Error scaling String gco id %d\n", i);
          break;
        case GCO_TEXT:
          if (scale_text(f, f, f, static_cast<gco::text*>(e.record)))
            progress_error("Error scaling Text gco id %d\n", i);
          break;
        case GCO_PCURVE:
          if (scale_pcurve(f, f, f, static_cast<gco::pcurve*>(e.record)))
            progress_error("Error scaling Pcurve gco id %d\n", i);
          break;
        case GCO_DIMENSION:
          if (transform_dimension(S, block, i)) progress_error("Error scaling Dimension gco id %d\n", i);
          break;
        case GCO_DIMENSION2:
          if (transform_dimension2(S, block, i)) progress_error("Error scaling Dimension gco id %d\n", i);
          break;
        case GCO_XHATCH:
          if (transform_xhatch(S, block, i)) progress_error("Error scaling Xhatch gco id %d\n", i);
          break;
        case GCO_COMP_CRV:
          // The tolerance is a length, so it grows with the same factor.
          if (e.record) static_cast<gco::comp_crv*>(e.record)->tolerance *= f;
          break;
        default:
          break;
      }
    }
  }
  return 0;
}

int find_detail_by_tag(gco_block* block, const char* text, int* index) {
  return find_by_tag(block, GCO_DETAIL, text, index);
}

int find_ditto_by_tag(gco_block* block, const char* text, int* index) {
  return find_by_tag(block, GCO_DITTO, text, index);
}

int propagate_entity_attributes(gco_block* block) {
  if (!block) return 0;
  for (int i = 0; i < block->count; ++i) {
    gco_slot* s = live_slot(block, i);
    if (!s || s->header->type != GCO_DITTO || s->header->subordinate != 'n') continue;
    const int det = static_cast<gco::ditto*>(s->record)->detail_id;
    gco_slot* ds = live_slot(block, det);
    if (!ds || ds->header->type != GCO_DETAIL) continue;
    // The detail receives the ditto's list before its members are served, so they get both. A
    // detail placed by several dittos gathers the lists of them all.
    give_attributes(block, i, det);
    auto* list = static_cast<gco::detail*>(ds->record);
    for (int k = 0; list->ent_ids && k < list->num_ents; ++k) give_attributes(block, det, list->ent_ids[k]);
  }
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || !s.attrs || s.id <= 0) continue;
    int index = -1;
    // This runs after the ditto spreading, so copies handed to members are dropped as well, and
    // before the edge pass, so curves are given the reduced lists.
    if (find_attr_by_code(block, i, 11001, &index) == 0) delete_attribute(block, i, index);
  }
  for (int i = 0; i < block->count; ++i) {
    gco_slot* s = live_slot(block, i);
    if (!s || s->header->type != GCO_EDGE || !s->attrs) continue;
    give_attributes(block, i, static_cast<gco::edge*>(s->record)->curvid);
  }
  return 0;
}

// The arrays must come from new[]. Passing the same pointer variable twice is fine, since the
// second round finds it null.
void free_int_arrays(int** a, int** b) {
  for (int** p : {a, b}) {
    if (p && *p) {
      delete[] *p;
      *p = nullptr;
    }
  }
}

int compose_transforms(const gco_transform& A, const gco_transform& B, gco_transform* result) {
  // Built in a local because result may be one of the inputs, and writing in place would spoil
  // values still to be read.
  gco_transform r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = 0;
      for (int k = 0; k < 3; ++k) r.m[i][j] += B.m[i][k] * A.m[k][j];
    }
    // Points are row vectors, so the inner translation passes through the outer matrix before the
    // outer one is added: an inner shift of 3 under an outer scale of 2 and shift of 1 gives 3 * 2
    // + 1 = 7.
    r.t[i] = A.t[i];
    for (int k = 0; k < 3; ++k) r.t[i] += B.t[k] * A.m[k][i];
  }
  *result = r;
  return 0;
}

int axis_rotation_matrix(double t, const double axis[3], double m[9]) {
  const double x = axis[0], y = axis[1], z = axis[2];
  // The axis is checked, not normalised, and m is left untouched on refusal.
  if (std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0) > 1e-12) return -1;
  const double c = std::cos(t), s = std::sin(t), k = 1 - c;
  // A quarter turn about z gives the rows (0,-1,0), (1,0,0), (0,0,1). Applied to column vectors
  // this takes x to y; read with the row vectors of compose_transforms it takes x to -y.
  const double r[9] = {c + x * x * k,     x * y * k - z * s, x * z * k + y * s,
                       y * x * k + z * s, c + y * y * k,     y * z * k - x * s,
                       z * x * k - y * s, z * y * k + x * s, c + z * z * k};
  for (int i = 0; i < 9; ++i) m[i] = r[i];
  return 0;
}
