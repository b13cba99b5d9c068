// The entity transform dispatcher: one table by entity type.

#include "geometry/transforms/transform_dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/csol.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/transforms/transform_curves_surfaces.h"
#include "geometry/transforms/transform_drafting.h"
#include "geometry/transforms/transform_psol_csg.h"
#include "geometry/transforms/transform_solids.h"

namespace {

// Composite curves, primitive references and groups may nest; a file can make them
// cyclic. Deeper than this is reported as a cycle.
constexpr int kMaxNesting = 64;
// Shared by transform_gco_entity_full and mark_group_members, so the limit bounds the recursion of
// both walks. Both test it before they raise it.
int g_depth = 0;  // back to 0 after every outermost call

// Both members stay null until set_face_transform_hooks runs, so each use tests the member it
// needs first.
face_transform_hooks g_hooks;

// What one step needs, built anew for each dispatcher call. M and R are references to the caller's
// matrices, so a step must not keep the arguments beyond its own return.
struct step_args {
  gco_block* block;
  int id;
  gco_slot* slot;
  const gco_transform& M;
  const gco_transform& R;
  double s;
  double d;
};

// Gives the address of the slot's own record pointer, the form the per-type routines take. The
// cast is unchecked: only the table row that pairs an entity type with its step makes Rec the
// right type.
template <typename Rec>
Rec** rec(const step_args& a) {
  return reinterpret_cast<Rec**>(&a.slot->record);
}

// Bits rather than plain values, so that a row can ask for more than one action. The dispatcher
// tests them after the step has run.
enum follow_up : unsigned {
  kNone = 0,
  kFacetPoints = 1u << 0,
  kSolidMprops = 1u << 1,
  kFsolScale = 1u << 2,
};

// A default-built row has a null step, which is how a type that is left out of the table gets
// refused.
struct transform_row {
  int (*step)(const step_args&) = nullptr;  // null: the type has no transform
  unsigned follow = kNone;
};

// Only the presence of the variable counts, so a value of 0 switches the option on as well. It is
// looked up at each call and not remembered.
bool env_present(const char* name) { return std::getenv(name) != nullptr; }

// Mass properties of a solid or an assembly entity follow the transform; an entity without
// them is left alone and adds nothing.
int carry_mprops(const step_args& a, bool assembly) {
  double mp[5];
  const int got = assembly ? get_assembly_mprops(a.block, a.id, mp) : get_solid_mprops(a.block, a.id, mp);
  // A failed lookup means there is nothing to carry, so it returns 0 and leaves the step's sum as
  // it was.
  if (got != 0) return 0;
  transform_mprops(mp, a.M, a.s);
  return store_mprops_attr(a.block, a.id, mp, 5);
}

// The routines are template arguments, so each analytic surface gets its own step function that
// fits the plain function pointer of a table row. The results are summed, so one failing routine
// does not hide another.
template <typename Rec, int (*Rotate)(const gco_transform&, Rec**), int (*Scale)(double, Rec**),
          int (*Translate)(const double*, Rec**)>
int analytic_step(const step_args& a) {
  // R has a zero translation row, so the first step only turns.
  return Rotate(a.R, rec<Rec>(a)) + Scale(a.s, rec<Rec>(a)) + Translate(a.M.t, rec<Rec>(a));
}

int step_point(const step_args& a) { return transform_point_entity(a.M, rec<gco::point>(a)); }
int step_conic(const step_args& a) { return transform_conic(rec<gco::conic>(a), a.M, a.R, a.s, a.d); }
int step_string(const step_args& a) { return transform_string(a.M, rec<gco::string>(a)); }
int step_text(const step_args& a) { return transform_text(a.M, rec<gco::text>(a)); }
int step_pcurve(const step_args& a) { return transform_pcurve(a.M, rec<gco::pcurve>(a)); }
int step_psurface(const step_args& a) { return transform_psurface(a.M, rec<gco::psurface>(a)); }
int step_tcylinder(const step_args& a) {
  return transform_tcylinder(rec<gco::tcylinder>(a), a.M, a.R, a.s, a.d);
}
int step_srevolution(const step_args& a) {
  return transform_srevolution(rec<gco::srevolution>(a), a.M, a.R, a.s, a.d);
}
int step_rsurface(const step_args& a) {
  return transform_rsurface(rec<gco::rsurface>(a), a.M, a.R, a.s, a.d);
}
int step_dimension(const step_args& a) { return transform_dimension(a.M, a.block, a.id); }

// With a factor of 25.4 and s = 2 the new factor is 12.7. The division is defined because the
// dispatcher has already refused scales below the minimum.
int step_design(const step_args& a) {
  auto* des = static_cast<gco::design*>(a.slot->record);
  if (!des) return -1;
  // Millimetres per model unit: model units s times longer hold s times fewer millimetres.
  des->unit_factor /= a.s;
  return carry_mprops(a, true);
}

int step_espace(const step_args& a) {
  return transform_axis_system(rec<gco::espace>(a), a.M, a.R, a.s, a.d);
}
int step_plane(const step_args& a) { return transform_plane(rec<gco::plane>(a), a.M, a.R, a.s, a.d); }
int step_vertex(const step_args& a) { return transform_vertex(a.M, rec<gco::vertex>(a)); }
// Reports success without touching anything. Edges use it because their shape lies in the curve
// and vertices they refer to, which transform_bsolid moves as entities of their own.
int step_nothing(const step_args&) { return 0; }

// The work is done by an installed hook. Without one each face is reported and counts as -1 in the
// caller's sum.
int step_face(const step_args& a) {
  if (!g_hooks.transform_face) {
    progress_error("transform_face - face transform not available in this build\n");
    return -1;
  }
  return g_hooks.transform_face(a.block, a.id, a.M, a.R, a.s, a.d);
}

// The sub-entities move through transform_bsolid, but the mass properties are an attribute of the
// solid itself and have to be carried here.
int step_bsolid(const step_args& a) {
  return transform_bsolid(a.block, a.id, a.M, a.R, a.s, a.d) + carry_mprops(a, false);
}

int step_fsol(const step_args& a) {
  // The layout tells the point and facet routines how the vertex data is arranged, so the same
  // value must go to all of them.
  const int layout = get_fsol_vertex_layout(a.slot);
  int result = transform_fsol(layout, a.M, rec<gco::fsol>(a));
  if (result == 0 && env_present("QV_SCALE_FSOL"))
    result = scale_fsol_points(a.s, rec<gco::fsol>(a), layout);
  // Every layout's winding is reversed; its normals were mirrored with the points.
  if (a.d < 0.0) reverse_fsol_facets(*rec<gco::fsol>(a), layout);
  return result + carry_mprops(a, false);
}

// Same course as step_fsol, but this record's routines take no layout.
int step_fsol2(const step_args& a) {
  int result = transform_fsol2(a.M, rec<gco::fsol2>(a));
  if (result == 0 && env_present("QV_SCALE_FSOL")) result = scale_fsol2_points(a.s, rec<gco::fsol2>(a));
  if (a.d < 0.0) reverse_fsol2_facets(*rec<gco::fsol2>(a));
  return result + carry_mprops(a, false);
}

// Goes back through the dispatcher, so a referenced entity gets the same id, type and depth
// checks, and a primitive that refers to itself ends at the nesting limit.
int nested(const step_args& a, int id) {
  return transform_gco_entity_full(a.block, id, a.M, a.R, a.s, a.d);
}

int step_psol(const step_args& a) {
  const int result = transform_psol(a.M, a.R, a.s, rec<gco::psol>(a));
  gco::psol* ps = *rec<gco::psol>(a);
  // Without a primitive there are no references to follow, and the casts below would have nothing
  // to point at.
  if (!ps || !ps->prim) return result;
  // The entities the primitive refers to follow; their results are not added.
  switch (ps->kind) {
    case 7: {
      auto* r = static_cast<gco::ppipe*>(ps->prim);
      for (int i = 0; r->path_ids && i < r->n_path; ++i) nested(a, r->path_ids[i]);
      break;
    }
    case 9: {
      auto* r = static_cast<gco::pprmd*>(ps->prim);
      for (int i = 0; r->curve_ids && i < r->n_curves; ++i) nested(a, r->curve_ids[i]);
      break;
    }
    case 11: nested(a, static_cast<gco::pclos*>(ps->prim)->close_ref); break;
    case 12: nested(a, static_cast<gco::pofst*>(ps->prim)->sheet_id); break;
    case 13: nested(a, static_cast<gco::pproj*>(ps->prim)->proj_ref); break;
    default: break;
  }
  return result;
}

int step_csol(const step_args& a) {
  const int result = transform_csol(a.M, a.R, a.s, rec<gco::csol>(a), a.block);
  gco::csol* cs = *rec<gco::csol>(a);
  // The record is read again after transform_csol, and the operations are touched only when there
  // is a list.
  if (a.d < 0.0 && cs && cs->opers) {
    // A mirror exchanges the two sides of every split.
    for (int i = 0; i < cs->n_opers; ++i) {
      // Operations are stored as triples with the code first, so operation 2 has its code at index
      // 6. The reference lets the swap write straight into the list.
      int& code = cs->opers[3 * i];
      // The else matters: with two separate tests a 4 would become 5 and then at once 4 again.
      if (code == 4) code = 5;
      else if (code == 5) code = 4;
    }
  }
  return result + carry_mprops(a, false);
}

int step_ditto(const step_args& a) { return transform_ditto(rec<gco::ditto>(a), a.M, a.R, a.s); }
int step_dimension2(const step_args& a) { return transform_dimension2(a.M, a.block, a.id); }
int step_xhatch(const step_args& a) { return transform_xhatch(a.M, a.block, a.id); }
int step_cst(const step_args& a) { return transform_cst(a.M, rec<gco::cst>(a)); }
int step_constraint(const step_args& a) { return transform_constraint(a.M, rec<gco::constraint>(a)); }
int step_sketch(const step_args& a) { return transform_sketch(a.M, rec<gco::sketch>(a)); }
int step_comp_crv(const step_args& a) { return transform_comp_crv(a.block, a.id, a.M, a.R, a.s, a.d); }
int step_view_3d(const step_args& a) { return transform_view_3d(a.M, a.R, a.s, a.block, a.id); }

// Indexed directly by entity type, with one row for each value from 0 to GCO_MAX_TYPE. To support
// a new type, add a row whose step casts to that type's record.
struct transform_table {
  transform_row rows[GCO_MAX_TYPE + 1];
  transform_table() {
    rows[GCO_POINT] = {step_point};
    rows[GCO_CONIC] = {step_conic};
    rows[GCO_STRING] = {step_string};
    rows[GCO_TEXT] = {step_text};
    rows[GCO_PCURVE] = {step_pcurve};
    // The flag marks surfaces, planes and faces, whose facet check points must follow the geometry
    // when the surface check is on.
    rows[GCO_PSURFACE] = {step_psurface, kFacetPoints};
    rows[GCO_TCYLINDER] = {step_tcylinder, kFacetPoints};
    rows[GCO_SREVOLUTION] = {step_srevolution, kFacetPoints};
    rows[GCO_RSURFACE] = {step_rsurface, kFacetPoints};
    rows[GCO_DIMENSION] = {step_dimension};
    rows[GCO_DESIGN] = {step_design};
    rows[GCO_ESPACE] = {step_espace};
    rows[GCO_PLANE] = {step_plane, kFacetPoints};
    rows[GCO_VERTEX] = {step_vertex};
    rows[GCO_EDGE] = {step_nothing};
    rows[GCO_FACE] = {step_face, kFacetPoints};
    rows[GCO_BSOLID] = {step_bsolid};
    // Open solids share the record and the step of B-rep solids; is_bsolid_slot accepts both types
    // for the same reason.
    rows[GCO_OSOLID] = {step_bsolid};
    rows[GCO_FSOL] = {step_fsol};
    rows[GCO_PSOL] = {step_psol};
    rows[GCO_CSOL] = {step_csol};
    rows[GCO_CYLINDER] = {analytic_step<gco::cylinder, rotate_cylinder, scale_cylinder, translate_cylinder>, kFacetPoints};
    rows[GCO_CONE] = {analytic_step<gco::cone, rotate_cone, scale_cone, translate_cone>, kFacetPoints};
    rows[GCO_SPHERE] = {analytic_step<gco::sphere, rotate_sphere, scale_sphere, translate_sphere>, kFacetPoints};
    rows[GCO_TORUS] = {analytic_step<gco::torus, rotate_torus, scale_torus, translate_torus>, kFacetPoints};
    rows[GCO_DITTO] = {step_ditto};
    rows[GCO_DIMENSION2] = {step_dimension2};
    rows[GCO_XHATCH] = {step_xhatch};
    rows[GCO_CST] = {step_cst};
    rows[GCO_CONSTRAINT] = {step_constraint};
    rows[GCO_SKETCH] = {step_sketch};
    rows[GCO_EXPRESSION] = {step_nothing};
    rows[GCO_COMP_CRV] = {step_comp_crv};
    rows[GCO_VIEW_3D] = {step_view_3d};
    rows[GCO_FSOL2] = {step_fsol2};
  }
};

// Built at the first call and constant afterwards, so it does not depend on the order in which
// static objects of other sources are initialised.
const transform_table& table() {
  static const transform_table t;
  return t;
}

// Restores the counter on every way out of the scope. It cannot be copied, since a copy would
// lower the counter twice for one raise.
struct depth_guard {
  depth_guard() { ++g_depth; }
  ~depth_guard() { --g_depth; }
  depth_guard(const depth_guard&) = delete;
  depth_guard& operator=(const depth_guard&) = delete;
};

}  // namespace

// Replaces both hooks at once: a caller that sets only one member clears the other.
void set_face_transform_hooks(const face_transform_hooks& hooks) { g_hooks = hooks; }

int transform_gco_entity_full(gco_block* block, int gco_id, const gco_transform& M,
                              const gco_transform& R, double s, double d) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header) return -1;
  // Written as a negated comparison so that a NaN scale is refused too; s < minimum would let it
  // through.
  if (!(s >= GCO_TRANSFORM_MIN_SCALE)) {
    progress_error("transform_gco_entity_full - scale %g of entity %d refused\n", s, gco_id);
    return -1;
  }
  const int type = slot->header->type;
  // The range test must come before the lookup, because the type is read from the entity header
  // and indexes the table.
  if (type < 0 || type > GCO_MAX_TYPE || !table().rows[type].step) return -1;
  // The outermost call sees depth 0, so depths 0 to 63 run and the 65th nested level is refused.
  // The test comes before the guard, so a refused call leaves the counter alone.
  if (g_depth >= kMaxNesting) {
    progress_error("transform_gco_entity_full - entity %d nested too deep (a cycle?)\n", gco_id);
    return -1;
  }
  depth_guard guard;
  const transform_row& row = table().rows[type];
  const step_args args{block, gco_id, slot, M, R, s, d};
  // Every step checks its own record, so a slot without one fails in its step.
  const int result = slot->record || row.step == step_nothing ? row.step(args) : -1;
  // The check points are model-space positions, so they take the whole of M, translation included.
  if ((row.follow & kFacetPoints) && brep_options.surf_check) transform_point_attrs(block, gco_id, M);
  return result;
}

int mark_group_members(gco_block* block, int gco_id, char mark) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_GROUP) return -1;
  if (mark != 'n' && mark != 'g') return -1;
  if (g_depth >= kMaxNesting) {
    progress_error("mark_group_members - group %d nested too deep (a cycle?)\n", gco_id);
    return -1;
  }
  // Nested groups raise the same counter, so a group that contains itself stops at the limit
  // instead of recursing for ever.
  depth_guard guard;
  const bool solids_off = env_present("QV_TGROUP_OFF");
  auto* group = static_cast<gco::detail*>(slot->record);
  // Only nested groups add to the sum. Marking a plain member cannot fail, and members without a
  // slot or header are passed over silently.
  int sum = 0;
  for (int i = 0; group->ent_ids && i < group->num_ents; ++i) {
    const int member = group->ent_ids[i];
    gco_slot* ms = gco_slot_at(block, member);
    if (!ms || !ms->header) continue;
    const int type = ms->header->type;
    if (type == GCO_GROUP) {
      sum += mark_group_members(block, member, mark);
      continue;
    }
    // Faces, edges and vertices move with their solid, so a mark on them would have no place here.
    if (type == GCO_FACE || type == GCO_EDGE || type == GCO_VERTEX) continue;
    if (solids_off && (type == GCO_BSOLID || type == GCO_OSOLID)) continue;
    ms->header->subordinate = mark;
  }
  return sum;
}

// The return value is not an error code: -1 means the id was new and has been appended. The search
// is linear, so a long list costs time quadratic in its length.
int add_unique_id(int* ids, int* count, int id) {
  for (int i = 0; i < *count; ++i)
    if (ids[i] == id) return 1;
  ids[(*count)++] = id;
  return -1;
}

namespace {

// Includes the record test, so callers may cast slot->record to a solid straight away.
bool is_bsolid_slot(gco_slot* slot) {
  return slot && slot->header && slot->record &&
         (slot->header->type == GCO_BSOLID || slot->header->type == GCO_OSOLID);
}

// Checks the type before the cast, since a face id is only a number in the solid's list. Callers
// skip a null result, so one bad id does not stop the whole solid.
gco::face* face_at(gco_block* block, int id) {
  gco_slot* fs = gco_slot_at(block, id);
  if (!fs || !fs->header || fs->header->type != GCO_FACE || !fs->record) return nullptr;
  return static_cast<gco::face*>(fs->record);
}

// Adds id unless it is already there; false when there is no room left for it.
bool add_checked(int* ids, int room, int* count, int id) {
  // The search comes before the room test, so an id that is already listed succeeds even when the
  // list is full.
  for (int i = 0; i < *count; ++i)
    if (ids[i] == id) return true;
  if (*count >= room) return false;
  add_unique_id(ids, count, id);
  return true;
}

}  // namespace

int collect_bsolid_sub_ids(gco_block* block, int gco_id, int* ids, int room, int* count) {
  *count = 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!is_bsolid_slot(slot)) return -1;
  auto* solid = static_cast<gco::bsolid*>(slot->record);
  const int nfaces = bsolid_face_count(solid);
  for (int f = 0; f < nfaces; ++f) {
    gco::face* face = face_at(block, solid->faceid[f]);
    if (!face) continue;
    // The surface goes in before the face's edges, which fixes the order in which transform_bsolid
    // later moves things.
    if (!add_checked(ids, room, count, face->surfid)) return -1;
    const int uses = face_edge_use_count(face);
    for (int u = 0; face->edgeptr && u < uses; ++u) {
      const int e = face->edgeptr[u];
      // The sign tells the entries apart: a positive one is an edge id, a negative one encodes a
      // lone vertex that lone_vertex_id turns back into an id, and zero is skipped.
      if (e > 0) {
        gco_slot* es = gco_slot_at(block, e);
        if (!es || !es->header || es->header->type != GCO_EDGE || !es->record) continue;
        auto* edge = static_cast<gco::edge*>(es->record);
        // An edge gives its curve and both end vertices. The neighbouring face names the same edge
        // again, and a closed edge may name one vertex twice; add_checked keeps a single copy.
        if (!add_checked(ids, room, count, edge->curvid) ||
            !add_checked(ids, room, count, edge->vertid[0]) ||
            !add_checked(ids, room, count, edge->vertid[1]))
          return -1;
      } else if (e < 0) {
        if (!add_checked(ids, room, count, lone_vertex_id(e))) return -1;
      }
    }
  }
  return 0;
}

int transform_bsolid(gco_block* block, int gco_id, const gco_transform& M,
                     const gco_transform& R, double s, double d) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!is_bsolid_slot(slot)) return -1;
  auto* solid = static_cast<gco::bsolid*>(slot->record);
  const int nfaces = bsolid_face_count(solid);
  if (nfaces < 0) return -1;
  // Counted in 64 bits so that the product below cannot overflow before it is compared with the
  // int range.
  long long uses = 0;
  for (int f = 0; f < nfaces; ++f)
    if (gco::face* face = face_at(block, solid->faceid[f])) uses += std::max(0, face_edge_use_count(face));
  // An upper bound: each face needs one place for its surface and one for itself, and each edge
  // use at most three. A cube with 6 faces and 24 uses gets 12 + 72 = 84 places, though sharing
  // leaves far fewer ids.
  const long long room = 2LL * nfaces + 3 * uses;
  if (room <= 0 || room > 0x7fffffff) return -1;
  std::vector<int> ids(static_cast<size_t>(room));
  int count = 0;
  // Must finish before anything moves, so a failure here leaves the solid as it was.
  if (collect_bsolid_sub_ids(block, gco_id, ids.data(), static_cast<int>(room), &count) != 0) return -1;
  // Surfaces, curves and vertices first, each once however many faces share it; faces last.
  for (int f = 0; f < nfaces; ++f) ids[count++] = solid->faceid[f];
  int sum = 0;
  // Uniqueness matters because every call moves its entity in place: a vertex listed twice would
  // be transformed twice. A failure adds to the sum but does not stop the rest.
  for (int i = 0; i < count; ++i) sum += transform_gco_entity_full(block, ids[i], M, R, s, d);
  // Done only after every sub-entity has moved, so the edge data is generated from the mirrored
  // geometry.
  if (d < 0.0) {
    const double uf = run_options.units_factor;
    // Converts 1e-4 by the units factor: a factor of 25.4 gives about 3.9e-6. A factor of 1e-4 or
    // less is not divided by, which also covers zero.
    const double tol = uf > 1e-4 ? 1e-4 / uf : 1e-4;
    for (int f = 0; f < nfaces; ++f) {
      gco::face* face = face_at(block, solid->faceid[f]);
      if (!face) continue;
      gco_slot* ss = gco_slot_at(block, face->surfid);
      if (!ss || !ss->header) continue;
      const int st = ss->header->type;
      // Relies on the type codes from cylinder to torus being consecutive; a type numbered between
      // them would be included too.
      if (st < GCO_CYLINDER || st > GCO_TORUS) continue;
      if (!g_hooks.generate_face_edge_data) {
        progress_error("generate_face_edge_data - face edge data not available in this build\n");
        sum += -1;
        continue;
      }
      sum += g_hooks.generate_face_edge_data(block, solid->faceid[f], tol, 1);
    }
  }
  return sum;
}

// The array holds volume, area, then the centre. With s = 2 a volume of 3 becomes 24 and an area
// of 5 becomes 20. s is positive under a mirror too, so the volume keeps its sign.
void transform_mprops(double* mprops, const gco_transform& M, double s) {
  mprops[0] *= s * s * s;
  mprops[1] *= s * s;
  apply_transform_point(M, mprops + 2);
}

int transform_comp_crv(gco_block* block, int gco_id, const gco_transform& M,
                       const gco_transform& R, double s, double d) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->record) return -1;
  auto* cc = static_cast<gco::comp_crv*>(slot->record);
  // A negative tolerance means unset and stays so.
  if (cc->tolerance > 0.0) cc->tolerance *= s;
  int sum = 0;
  // Members go through the dispatcher, which stops a curve that contains itself at the nesting
  // limit. A failing member does not keep the later ones from moving.
  for (int i = 0; cc->curve_ids && i < cc->ncurves; ++i)
    sum += transform_gco_entity_full(block, cc->curve_ids[i], M, R, s, d);
  return sum;
}

// Goes through the whole list without stopping at the first match, since an entity may carry
// several check points.
void transform_point_attrs(gco_block* block, int gco_id, const gco_transform& M) {
  attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && list->items && i < list->count; ++i) {
    attribute& a = list->items[i];
    // The kind is tested before the values are read as doubles, and fewer than three values cannot
    // form a point. Values after the third stay as they are.
    if (a.code != 241103 || a.kind != 'd' || a.count < 3 || !a.values) continue;
    double p[3] = {a.values[0].d, a.values[1].d, a.values[2].d};
    apply_transform_point(M, p);
    for (int k = 0; k < 3; ++k) a.values[k].d = p[k];
  }
}
