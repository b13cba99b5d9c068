// Renumbering of the ids inside records when entities change blocks.
#include "gco/block_renumber.h"

#include <cstdint>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/expression.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sketch.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"

namespace {

// In each of these attributes the first int value is a gco id. The first code is looked up on
// dimension2 entities alone, the second also on 3D views, the third on every type.
constexpr int32_t kAttrSemanticPmi = 30311;
constexpr int32_t kAttrViewVisiblePmi = 30301;
constexpr int32_t kAttrEntityRef = 60010;

// Gives the typed copy functions one void* form so that the switch in copy_record_for_block can
// return any of them. They take a pointer to a pointer; handing them the local r keeps the
// caller's own pointer out of their reach.
template <class T, T* (*Copy)(T**)>
void* copy_as(void* record) {
  T* r = static_cast<T*>(record);
  return Copy(&r);
}

// Which transfers mark the entity a renumbered id names as subordinate ('g') in the
// destination: never, only the detail copy, or every copy, move and detail copy (the
// profile curves and guides that a swept primitive uses are its pieces wherever it goes).
enum class mark_rule { none, detail, always };

// Takes the new id, so it must run after the id has been mapped. The destination header has to be
// in the slot already, which is why the block transfer fills all headers before it renumbers the
// first record.
void mark_g(renumber_context& c, int new_id, mark_rule rule = mark_rule::detail) {
  if (rule == mark_rule::none || (rule == mark_rule::detail && c.mode != renumber_mode::detail)) return;
  // The bound is the context's dst_count, not the block's count: the transfer raises that count
  // only at its end, while new ids already point past it. An id that became -1 drops out here too.
  if (!c.dst || new_id < 0 || new_id >= c.dst_count) return;
  if (c.dst[new_id].header) c.dst[new_id].header->subordinate = 'g';
}

// Id 0 is mapped like any other id here, and a negative one is reported and becomes -1. Fields
// where 0 or a negative value means something else need renumber_positive or a test of their own.
void renumber_field(renumber_context& c, int32_t& x, mark_rule mark = mark_rule::none) {
  x = renumber_id(c, x);
  mark_g(c, x, mark);
}

// Zero and negative values stay as they are and cause no report.
void renumber_positive(renumber_context& c, int32_t& x, mark_rule mark = mark_rule::none) {
  if (x > 0) renumber_field(c, x, mark);
}

// Entries keep their places and the list keeps its length: with the map {4, -1, 5} and lo 0, the
// list {0, 1, 2} becomes {4, -1, 5}. A null list or a count of 0 does nothing.
void renumber_list(renumber_context& c, int n, int32_t* ids, mark_rule mark = mark_rule::none) {
  for (int i = 0; ids && i < n; ++i) renumber_field(c, ids[i], mark);
}

// Goes down from the profile through its sols and their doms to the curve ids; a null pointer at
// any level skips just that branch.
void renumber_profile(renumber_context& c, gco::cont_def* p, mark_rule mark) {
  if (!p) return;
  for (int s = 0; p->sols && s < p->n_sols; ++s) {
    gco::cont_sol* sol = p->sols[s];
    for (int d = 0; sol && sol->doms && d < sol->n_doms; ++d)
      if (sol->doms[d]) renumber_list(c, sol->doms[d]->n_curves, sol->doms[d]->curve_ids, mark);
  }
}

// Kinds 14 and 15 hold a single id in prim_id and no sub-record is read for them. The other kinds
// keep their ids behind prim, whose real type depends on kind, so each cast below must match its
// case.
void renumber_psol(renumber_context& c, gco::psol* p) {
  const mark_rule detail = mark_rule::detail;
  if (p->kind == 14 || p->kind == 15) {
    renumber_field(c, p->prim_id, detail);
    return;
  }
  // Kind 10 has to leave before the next read, because its sub-record does not begin with a
  // feature record pointer.
  if (p->kind == 10 || !p->prim) return;
  // Every sub-record but the plane's begins with its feature record.
  gco::feature_info* f = *static_cast<gco::feature_info**>(p->prim);
  if (f) {
    renumber_list(c, f->n_edges, f->edge_ids, detail);
    renumber_list(c, f->n_faces, f->face_ids, detail);
    renumber_list(c, f->n_extra, f->extra_ids, detail);
    renumber_list(c, f->n_base_faces, f->base_face_ids, detail);
  }
  // Only the ids specific to a kind are handled from here on; those of the shared feature record
  // are done. A kind without a case has no further ids renumbered.
  switch (p->kind) {
    case 6:
      renumber_profile(c, static_cast<gco::prswp*>(p->prim)->profile, mark_rule::always);
      break;
    case 8:
      renumber_profile(c, static_cast<gco::plswp*>(p->prim)->profile, mark_rule::always);
      break;
    case 7: {
      auto* r = static_cast<gco::ppipe*>(p->prim);
      renumber_list(c, r->n_path, r->path_ids, detail);
      break;
    }
    case 9: {
      auto* r = static_cast<gco::pprmd*>(p->prim);
      renumber_list(c, r->n_curves, r->curve_ids, detail);
      break;
    }
    case 11:
      renumber_field(c, static_cast<gco::pclos*>(p->prim)->close_ref, detail);
      break;
    case 12:
      renumber_field(c, static_cast<gco::pofst*>(p->prim)->sheet_id, detail);
      break;
    case 13:
      renumber_field(c, static_cast<gco::pproj*>(p->prim)->proj_ref, detail);
      break;
    case 27: {
      auto* r = static_cast<gco::pswgd*>(p->prim);
      renumber_profile(c, r->profile, mark_rule::always);
      renumber_list(c, r->n_guides, r->guide_ids, mark_rule::always);
      // The two guide references may be zero or negative, and such values are kept without a
      // report, unlike the entries of the guide list.
      renumber_positive(c, r->guide_ref1, mark_rule::always);
      renumber_positive(c, r->guide_ref2, mark_rule::always);
      break;
    }
    default:
      break;
  }
}

// First int value of the first attribute of the code, or null.
attribute* first_attr(attributes* l, int32_t code) {
  for (int i = 0; l && l->items && i < l->count; ++i)
    if (l->items[i].code == code) return &l->items[i];
  return nullptr;
}

// Accepts null, so the result of first_attr can be passed straight in. That search matches on the
// code alone, hence the kind, count and value pointer must be checked before values[0].i is read.
bool has_int_value(const attribute* a) {
  return a && a->kind == 'i' && a->count >= 1 && a->values;
}

// Stricter than renumber_in_range: the id must have a map entry and the entity must also have been
// taken.
bool selected(const renumber_context& c, int v) {
  return renumber_in_range(c, v) && c.map[(size_t)(v - c.lo)] >= 0;
}

// [out] out: the use u of face face_id in the destination (0 stays 0, an edge e becomes
// new(e), a lone vertex -v becomes -new(v)). -1 (reported; out untouched) when u names an
// entity outside the source, one not taken, or one whose new id is 0, which a use cannot
// name (0 is a use without geometry).
int new_face_use(const renumber_context& c, int face_id, int32_t u, int32_t* out) {
  // Zero must be caught before the lookup, since the map may well have an entry for entity 0.
  if (u == 0) {
    *out = 0;
    return 0;
  }
  // Widened before the sign is dropped, because the negation of INT32_MIN does not fit in 32 bits.
  // That value gives 2147483648, which the INT32_MAX test below then rejects.
  const long long named = u > 0 ? (long long)u : -(long long)u;
  const char* what = u > 0 ? "edge" : "lone vertex";
  const bool in_range = named <= INT32_MAX && renumber_in_range(c, (int)named);
  const int fresh = in_range ? c.map[(size_t)(named - c.lo)] : -1;
  // The sign of the use is carried over to the new id. With lo 0 and the map {-1, 5, 0}, use 1
  // becomes 5 and use -1 becomes -5, while use 2 is refused because its new id is 0.
  if (fresh > 0) {
    *out = u > 0 ? fresh : -fresh;
    return 0;
  }
  // The order of the tests separates the three reports: fresh is also -1 for an id out of range,
  // so that case has to be ruled out before "not taken" is concluded.
  if (!in_range)
    progress_error("Error in %s - gco id %lld out of range in entity %d\n", c.routine, named, face_id);
  else if (fresh < 0)
    progress_error("Error in %s - face %d uses %s %lld, which is not taken\n", c.routine, face_id, what, named);
  else
    progress_error("Error in %s - face %d uses %s %lld, whose new gco id 0 a face cannot name\n", c.routine,
                   face_id, what, named);
  return -1;
}

}  // namespace

// With lo 10 and three map entries, ids 10 to 12 are in range. The subtraction is done in 64 bits
// so that a negative lo cannot overflow it.
bool renumber_in_range(const renumber_context& c, int x) {
  return x >= c.lo && (long long)x - c.lo < (long long)c.map.size();
}

// A result of -1 has two causes. An id without a map entry is reported and counted, but one whose
// entity was simply not taken gives its -1 silently, so errors does not count lost links of that
// sort.
int renumber_id(renumber_context& c, int x) {
  if (renumber_in_range(c, x)) return c.map[(size_t)(x - c.lo)];
  progress_error("Error in %s - gco id %d out of range in entity %d\n", c.routine, x, c.entity);
  ++c.errors;
  return -1;
}

// Goes on after a bad use so that every one is reported in a single pass. The mapped value is
// thrown away and neither the face nor the context changes, which lets the transfer refuse before
// it has handed anything over.
int check_face_uses(const renumber_context& c, int face_id, const gco::face* f) {
  const int uses = face_edge_use_count(f);
  int bad = 0;
  int32_t fresh = 0;
  for (int i = 0; f && f->edgeptr && i < uses; ++i)
    if (new_face_use(c, face_id, f->edgeptr[i], &fresh) != 0) ++bad;
  return bad;
}

bool block_copy_supports(int type) {
  if (type < 1 || type > GCO_MAX_TYPE) return false;
  if (type == 5 || type == 11 || type == 12 || type == 43) return false;
  return !(type >= 17 && type <= 21);
}

// Run this once per record: the ids are overwritten in place, and a second pass would look up new
// ids as if they were source ids. Set c.entity first, since the reports name it.
int renumber_record(renumber_context& c, int type, void* record) {
  if (!block_copy_supports(type)) return -1;
  if (!record) return 0;
  // B-rep, composite-curve and other pieces get 'g' in the detail copy only.
  const mark_rule detail = mark_rule::detail;
  switch (type) {
    case GCO_VERTEX: {
      auto* v = static_cast<gco::vertex*>(record);
      // A negative solid is settled before the lookup, because renumber_id would report it as out
      // of range.
      v->solid = v->solid >= 0 ? renumber_id(c, v->solid) : -1;
      renumber_list(c, v->ncurves, v->edgelist);
      break;
    }
    case GCO_EDGE: {
      auto* e = static_cast<gco::edge*>(record);
      renumber_field(c, e->curvid);
      // The curve is marked apart from its renumbering so that a new id of 0 is stored but its
      // entity is not marked.
      if (e->curvid > 0) mark_g(c, e->curvid, detail);
      // At most two face ids are touched, even if nface is larger.
      for (int i = 0; i < e->nface && i < 2; ++i) renumber_field(c, e->faceid[i]);
      renumber_field(c, e->vertid[0]);
      renumber_field(c, e->vertid[1]);
      break;
    }
    case GCO_FACE: {
      auto* f = static_cast<gco::face*>(record);
      renumber_field(c, f->solid);
      renumber_field(c, f->surfid, detail);
      const int uses = face_edge_use_count(f);
      for (int i = 0; f->edgeptr && i < uses; ++i) {
        int32_t& u = f->edgeptr[i];
        int32_t fresh = 0;
        // A block transfer has already refused such uses through check_face_uses, so this branch
        // serves callers that go ahead without that check.
        if (new_face_use(c, c.entity, u, &fresh) != 0) {
          // -1 would name lone vertex 1: the use keeps no geometry instead.
          ++c.errors;
          fresh = 0;
        }
        u = fresh;
      }
      break;
    }
    case GCO_BSOLID:
    case GCO_OSOLID: {
      auto* s = static_cast<gco::bsolid*>(record);
      renumber_list(c, bsolid_face_count(s), s->faceid, detail);
      break;
    }
    case GCO_PSOL:
      renumber_psol(c, static_cast<gco::psol*>(record));
      break;
    case GCO_CSOL: {
      auto* s = static_cast<gco::csol*>(record);
      // The operations are stored as triples: entries 1 and 2 of each are renumbered when positive
      // and entry 0 is left alone. For i = 2 these are opers[7] and opers[8].
      for (int i = 0; s->opers && i < s->n_opers; ++i) {
        renumber_positive(c, s->opers[3 * i + 1], detail);
        renumber_positive(c, s->opers[3 * i + 2], detail);
      }
      renumber_list(c, s->n_breps, s->brep_ids, detail);
      break;
    }
    case GCO_DETAIL:
    case GCO_GROUP: {
      auto* d = static_cast<gco::detail*>(record);
      // A member that was not taken stays in the list as -1. After a move
      // copy_move_block_gco_block strips such entries from details; the group's list is not
      // touched by it.
      renumber_list(c, d->num_ents, d->ent_ids, type == GCO_GROUP ? detail : mark_rule::none);
      break;
    }
    case GCO_DITTO:
      renumber_field(c, static_cast<gco::ditto*>(record)->detail_id);
      break;
    case GCO_DIMENSION2: {
      auto* d = static_cast<gco::dimension2*>(record);
      for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
        gco::graphics* g = d->graphics[i];
        // dim_conic is treated as an id for sub types 2 to 5 only; for the others it is left
        // untouched.
        if (g && g->sub_type >= 2 && g->sub_type <= 5)
          renumber_field(c, g->dim_graphics.dim_conic, detail);
      }
      break;
    }
    case GCO_CONSTRAINT: {
      auto* k = static_cast<gco::constraint*>(record);
      for (int i = 0; k->con_geoms && i < k->no_of_geoms; ++i)
        if (k->con_geoms[i]) renumber_field(c, k->con_geoms[i]->geom_id);
      break;
    }
    case GCO_SKETCH: {
      auto* s = static_cast<gco::sketch*>(record);
      renumber_list(c, s->no_of_prims, s->prim_ids);
      renumber_list(c, s->no_of_geoms, s->geom_ids);
      renumber_list(c, s->no_of_dim2s, s->dim2_ids);
      // exp_ids has no count of its own and runs parallel to dim2_ids, so both use no_of_dim2s.
      renumber_list(c, s->no_of_dim2s, s->exp_ids);
      renumber_list(c, s->no_of_cons, s->con_ids);
      // Must follow the renumbering above, as the list is to hold new ids. Entries of -1 can get
      // in; renumber_dim2_datums skips them.
      for (int i = 0; s->dim2_ids && i < s->no_of_dim2s; ++i) c.dim2_list.push_back(s->dim2_ids[i]);
      break;
    }
    case GCO_COMP_CRV: {
      auto* k = static_cast<gco::comp_crv*>(record);
      renumber_list(c, k->ncurves, k->curve_ids, detail);
      break;
    }
    default:
      break;  // the ids inside the other records keep their source values
  }
  return 0;
}

// Unlike ids inside records, a reference without a map entry keeps its old value, with no report
// and no count in errors.
void renumber_attribute_refs(renumber_context& c, int type, gco_slot* slot) {
  if (!slot || !slot->attrs) return;
  attributes* l = slot->attrs;
  const int n = c.src ? c.src->count : 0;
  if (type == GCO_DIMENSION2) {
    attribute* a = first_attr(l, kAttrSemanticPmi);
    // An entity in range but not taken turns the reference into -1, and mark_g then ignores it.
    if (has_int_value(a) && renumber_in_range(c, a->values[0].i)) {
      a->values[0].i = c.map[(size_t)(a->values[0].i - c.lo)];
      mark_g(c, a->values[0].i);
    }
  }
  if (type == GCO_DIMENSION2 || type == GCO_VIEW_3D) {
    // All attributes of this code are visited, whereas the other two codes are handled in their
    // first occurrence only.
    for (int i = 0; l->items && i < l->count; ++i) {
      attribute& a = l->items[i];
      if (a.code != kAttrViewVisiblePmi || !has_int_value(&a)) continue;
      const int v = a.values[0].i;
      // A move also writes the -1 of an entity left behind, while the other modes then keep the
      // source value. With lo 0 and the map {4, -1}, value 1 becomes -1 in a move and stays 1 in a
      // copy; value 0 becomes 4 in both.
      if (c.mode == renumber_mode::move ? renumber_in_range(c, v) : selected(c, v))
        a.values[0].i = c.map[(size_t)(v - c.lo)];
    }
  }
  (void)n;
  attribute* a = first_attr(l, kAttrEntityRef);
  if (has_int_value(a) && renumber_in_range(c, a->values[0].i))
    a->values[0].i = c.map[(size_t)(a->values[0].i - c.lo)];
}

// Call it after all records are in place and renumbered: a sketch can come before the dimensions
// it lists, whose destination slots have no record yet at that moment. Dimensions that no sketch
// lists keep their he_id values.
void renumber_dim2_datums(renumber_context& c) {
  for (int id : c.dim2_list) {
    if (id < 0 || id >= c.dst_count || !c.dst) continue;
    gco_slot& s = c.dst[id];
    if (!s.header || s.header->type != GCO_DIMENSION2 || !s.record) continue;
    auto* d = static_cast<gco::dimension2*>(s.record);
    for (int i = 0; d->datum && i < d->ndatum; ++i)
      if (d->datum[i]) d->datum[i]->he_id = renumber_id(c, d->datum[i]->he_id);
  }
}

// The new record still carries source ids; the caller renumbers it if it needs to, as the block
// copy does and the entity list copy does not. The context is read only for the size of the source
// block, in the vertex case.
void* copy_record_for_block(renumber_context& c, int type, void* src, bool clean_vertex) {
  if (!src || !block_copy_supports(type)) return nullptr;
  switch (type) {
    case GCO_POINT: return copy_as<gco::point, qv_copy_point>(src);
    case GCO_CONIC: return copy_as<gco::conic, copy_conic>(src);
    case GCO_STRING: return copy_as<gco::string, copy_string>(src);
    case GCO_TEXT: return copy_as<gco::text, copy_text>(src);
    case GCO_PCURVE: return copy_as<gco::pcurve, copy_pcurve>(src);
    case GCO_PSURFACE: return copy_as<gco::psurface, copy_psurface>(src);
    case GCO_TCYLINDER: return copy_as<gco::tcylinder, copy_tcylinder>(src);
    case GCO_SREVOLUTION: return copy_as<gco::srevolution, copy_srevolution>(src);
    case GCO_RSURFACE: return copy_as<gco::rsurface, copy_rsurface>(src);
    case GCO_DESIGN: return copy_as<gco::design, copy_design>(src);
    case GCO_DRAWING: return copy_as<gco::drawing, copy_drawing>(src);
    case GCO_VIEW: return copy_as<gco::view, copy_view>(src);
    case GCO_ESPACE: return copy_as<gco::espace, copy_espace>(src);
    case GCO_PLANE: return copy_as<gco::plane, copy_plane>(src);
    case GCO_FSOL: return copy_as<gco::fsol, copy_fsol>(src);
    case GCO_CYLINDER: return copy_as<gco::cylinder, copy_cylinder>(src);
    case GCO_CONE: return copy_as<gco::cone, copy_cone>(src);
    case GCO_SPHERE: return copy_as<gco::sphere, copy_sphere>(src);
    case GCO_TORUS: return copy_as<gco::torus, copy_torus>(src);
    case GCO_XHATCH: return copy_as<gco::xhatch, copy_xhatch>(src);
    case GCO_CST: return copy_as<gco::cst, copy_cst>(src);
    case GCO_EXPRESSION: return copy_as<gco::expression, copy_expression>(src);
    case GCO_FSOL2: return copy_as<gco::fsol2, copy_fsol2>(src);
    case GCO_MATERIAL: return copy_as<gco::material, copy_material>(src);
    case GCO_FACE: return copy_as<gco::face, copy_face>(src);
    case GCO_PSOL: return copy_as<gco::psol, copy_psol>(src);
    case GCO_CSOL: return copy_as<gco::csol, copy_csol>(src);
    case GCO_DIMENSION2: return copy_as<gco::dimension2, copy_dimension2>(src);
    case GCO_CONSTRAINT: return copy_as<gco::constraint, copy_constraint>(src);
    case GCO_SKETCH: return copy_as<gco::sketch, copy_sketch>(src);
    case GCO_VIEW_3D: return copy_as<gco::view_3d, copy_view_3d>(src);
    case GCO_VERTEX: {
      const auto* v = static_cast<const gco::vertex*>(src);
      std::vector<int32_t> edges;
      const int n = c.src ? c.src->count : 0;
      for (int i = 0; v->edgelist && i < v->ncurves; ++i) {
        const int e = v->edgelist[i];
        // Drops edge ids that could not be in the source block, so the later renumbering has
        // nothing to report for them. With 10 slots, the list {3, -1, 12} becomes {3}. Without
        // clean_vertex the list is copied whole.
        if (clean_vertex && (e < 0 || e >= n)) continue;
        edges.push_back(e);
      }
      // The count comes from the filtered list, not from ncurves, and an empty list is passed as
      // null.
      return create_vertex(2300, v->org, v->solid, (int)edges.size(),
                           edges.empty() ? nullptr : edges.data());
    }
    case GCO_EDGE: {
      const auto* e = static_cast<const gco::edge*>(src);
      return create_edge(2200, e->curvid, e->nface, e->faceid, e->vertid);
    }
    case GCO_BSOLID:
    case GCO_OSOLID: {
      const auto* s = static_cast<const gco::bsolid*>(src);
      return create_bsolid(2400, s->complet, s->nshells, s->nfaces, s->faceid);
    }
    case GCO_DETAIL:
    case GCO_GROUP: {
      const auto* d = static_cast<const gco::detail*>(src);
      return create_detail(type == GCO_DETAIL ? 2700 : 2701, d->num_ents, d->ent_ids);
    }
    case GCO_DITTO: {
      const auto* d = static_cast<const gco::ditto*>(src);
      return create_ditto(2710, d->detail_id, d->scale, d->transform);
    }
    case GCO_COMP_CRV: {
      const auto* k = static_cast<const gco::comp_crv*>(src);
      return create_comp_crv(3700, k->ncurves, k->curve_ids, k->directions, k->continuity,
                             k->closed, k->tolerance);
    }
    default:
      return nullptr;
  }
}
