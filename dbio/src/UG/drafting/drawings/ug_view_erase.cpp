/*
 * Decides whether a model entity is hidden in a GCO view and, if so, erases its NX object from the
 * member view whose name is current. erase_ent_in_view_ug drives this: it asks the view's type
 * mask, then the view's own erase data and the entity's visibility attributes, then the faces of
 * an open solid, and picks the NX call by the kind of object it finds. The entity's slot must
 * already hold its NX tag, and the member view must have been made current first.
 * match_edge_ends_ug stands apart and compares the ends of an NX edge with those of its GCO
 * source.
 */
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"

#include <cmath>
#include <string>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/slot_dump.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Together with UF_component_type this subtype sends an object to erase_component_in_view_ug.
constexpr int kPartOccurrenceSubtype = 1;

// Null for an id outside both limit and the block's capacity, for a slot with a negative id and
// for one without a header, so callers may pass an unchecked reference such as an edge's curve id.
// A null block is accepted too.
gco_slot* live_slot(gco_block* block, int limit, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= limit || gco_id >= block->capacity) return nullptr;
  gco_slot* s = &block->slots[gco_id];
  return s->id >= 0 && s->header ? s : nullptr;
}

// -1 stands for no entity, so a null slot can be compared with a GCO type without a check of its
// own.
int type_of(const gco_slot* s) { return s && s->header ? s->header->type : -1; }

// The entity-type numbers of the view mask that stand for a model entity of this GCO type.
int mask_types(int gco_type, int out[3]) {
  // One GCO type can stand under several mask numbers, and the caller treats the entity as hidden
  // once one of them is erased. Types outside this list yield 0 and are judged by the later tests
  // alone.
  switch (gco_type) {
    case GCO_POINT: out[0] = 2; return 1;
    case GCO_CONIC: out[0] = 5; out[1] = 6; return 2;
    case GCO_STRING: out[0] = 3; out[1] = 70; return 2;
    case GCO_PCURVE: out[0] = 7; out[1] = 8; out[2] = 12; return 3;
    default: return 0;
  }
}

// Whether one entity's ENT_VIS_ATTR hide it whole in the view number.
bool blanked_by_attrs(gco_block* block, int entity_id, int view_number, bool debug) {
  const attributes* list = slot_attributes(block, entity_id);
  const int type = type_of(gco_slot_at(block, entity_id));
  for (int k = 0; list && k < list->count; ++k) {
    const attribute& a = list->items[k];
    // Index 5 is the highest read below, so the count test also keeps those reads inside the
    // array.
    if (a.code != ATTR_CODE_ENT_VIS || a.count < 7 || !a.values) continue;
    // Whole numbers may be stored as doubles (kind 'd'), in which case they are truncated back to
    // int.
    auto as_int = [&](int i) { return a.kind == 'd' ? static_cast<int>(a.values[i].d) : a.values[i].i; };
    const int view = as_int(0), start_seg = as_int(1), end_seg = as_int(3), font = as_int(5);
    const double p0 = a.values[2].d, p1 = a.values[4].d;
    if (debug)
      progress_debug("INFO : gco id %d (type %d), font %d, params (%f %f) in view num %d (%d)\n", entity_id,
                     type, font, p0, p1, view, view_number);
    // The attribute must cover the entity from end to end. For view 3, values 3, 0, 0.0, 0, 1.0, 0
    // hide it; with 0.5 as the last parameter it is blanked in part and stays.
    if (view == view_number && font == 0 && start_seg == 0 && end_seg == 0 && std::fabs(p0) <= 0.0001 &&
        std::fabs(p1 - 1.0) <= 0.0001) {
      if (debug) progress_debug("INFO : gco id %d is totally blanked in view number %d\n", entity_id, view_number);
      return true;
    }
  }
  return false;
}

}  // namespace

int is_ent_blanked_in_view(tag_t, gco_block* block, int slot_count, int entity_id, int view_number) {
  gco_slot* s = live_slot(block, slot_count, entity_id);
  if (!s) return 0;
  const bool debug = ug_diagnostics_on();
  if (blanked_by_attrs(block, entity_id, view_number, debug)) return 1;
  // An edge may carry its blanking on the curve it lies on, so that curve's attributes count as
  // the edge's own. A curve id without a live slot is passed over.
  if (type_of(s) == GCO_EDGE && s->record) {
    const int curve = static_cast<const gco::edge*>(s->record)->curvid;
    if (debug) progress_debug("INFO : checking vis attrs of edge curve %d\n", curve);
    if (live_slot(block, slot_count, curve) && blanked_by_attrs(block, curve, view_number, debug)) return 1;
  }
  return 0;
}

// Looks up the owning body of the edge or face, then searches that body's view-dependent edits for
// one in the named view. erase_ent_in_view_ug uses the answer to leave out a needless erase.
int is_parent_body_erased(gco_block*, int, tag_t nx_tag, const char* view_name) {
  const bool debug = ug_diagnostics_on();
  if (nx_tag == 0 || nx_tag == static_cast<tag_t>(-1)) {
    if (debug)
      progress_debug("Warning - Object tag passed to 'is_parent_body_erased' is invalid (%d)\n",
                     static_cast<int>(nx_tag));
    return -1;
  }
  tag_t view = 0;
  report_uf_error("UF_VIEW_ask_tag_of_view_name", UF_VIEW_ask_tag_of_view_name(view_name, &view));
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(nx_tag, &type, &subtype);
  tag_t body = 0;
  if (subtype == UF_solid_edge_subtype) {
    if (report_uf_error("UF_MODL_ask_edge_body", UF_MODL_ask_edge_body(nx_tag, &body)) != 0) body = 0;
  } else if (subtype == UF_solid_face_subtype) {
    if (report_uf_error("UF_MODL_ask_face_body", UF_MODL_ask_face_body(nx_tag, &body)) != 0) body = 0;
  }
  // Other kinds of object, and an edge or face whose body NX could not give, count as not erased.
  if (body == 0) return 0;
  int count = 0;
  nx_vde_data* edits = nullptr;
  if (UF_VIEW_ask_vde_data(body, &count, &edits) != 0) return 0;
  if (debug) progress_debug("INFO : %d view dep edits of body %d\n", count, static_cast<int>(body));
  int erased = 0;
  // An edit must match both the view and font 0; edits of the same body in other views do not
  // count.
  for (int i = 0; edits && i < count && !erased; ++i)
    if (edits[i].view == view && edits[i].font == 0) erased = 1;
  // NX allocates the edit list, so it is released here once the search is over.
  UF_free(edits);
  if (erased && debug) progress_debug("INFO : Body is erased in view '%s'\n", view_name);
  return erased;
}

// The result is 0 even when uc6400 fails, so such a failure reaches the log but does not raise the
// write status in erase_ent_in_view_ug.
int erase_body_in_view_ug(tag_t body_tag, const char* view_name, int) {
  if (ug_diagnostics_on())
    progress_debug("<INFO> - Body '%d' erased in view '%s'\n", static_cast<int>(body_tag), view_name);
  const int st = uc6400(view_name, body_tag);
  if (st != 0)
    progress_error("Error %d erasing UG body (tag %d) from view %s\n", st, static_cast<int>(body_tag), view_name);
  return 0;
}

int erase_component_in_view_ug(tag_t occurrence_tag, const char* view_name, int) {
  if (occurrence_tag == 0) return 0;
  int result = 0;
  tag_t object = 0;
  // The cycle starts from a null tag and is handed the previous object each time; a null tag
  // coming back ends it. A failing object is noted and the loop goes on, so the rest are still
  // erased.
  while ((object = UF_ASSEM_cycle_ents_in_part_occ(occurrence_tag, object)) != 0) {
    int type = 0, subtype = 0;
    const int st = UF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (st != 0) {
      result = st;
      continue;
    }
    if (type == UF_solid_type && subtype == UF_solid_body_subtype) continue;
    const int es = uc6400(view_name, object);
    if (es != 0) result = es;
  }
  return result;
}

// Works in two stages: first settle whether the entity is hidden, from the cheapest test to the
// dearest, then erase by the NX type of its tag. A missing view, view record or entity returns 0
// with nothing done.
int erase_ent_in_view_ug(gco_block* block, int view_id, int entity_id, int) {
  const int limit = block ? block->capacity : 0;
  gco_slot* vs = live_slot(block, limit, view_id);
  gco_slot* es = live_slot(block, limit, entity_id);
  if (!vs || type_of(vs) != GCO_VIEW || !vs->record || !es) return 0;
  const auto* v = static_cast<const gco::view*>(vs->record);
  const bool debug = ug_diagnostics_on();
  const std::string view_name = ug_current_view_name();
  const int etype = type_of(es);
  const tag_t tag = static_cast<tag_t>(es->second_id);
  bool erased = false;
  int numbers[3] = {0, 0, 0};
  // The type mask is consulted just for a block whose aux is 0; otherwise n is 0 and the loop is
  // passed over.
  const int n = block->aux == 0 ? mask_types(etype, numbers) : 0;
  for (int k = 0; k < n && !erased; ++k) {
    if (is_ent_type_erased_in_view(block, view_id, numbers[k]) != 1) continue;
    erased = true;
    if (debug)
      progress_debug("INFO : gco entity %d (type %d) is erased in view '%s'\n", entity_id, etype, view_name.c_str());
  }
  if (!erased)
    erased = is_ent_erased_in_view(vs->attrs, entity_id) == 1 ||
             is_ent_blanked_in_view(tag, block, limit, entity_id, v->number) == 1;
  // An open solid goes as a whole as soon as one of its faces, or the surface under one, is hidden
  // in the view.
  if (!erased && etype == GCO_OSOLID && es->record) {
    const auto* o = static_cast<const gco::bsolid*>(es->record);
    const int total = bsolid_face_count(o);
    int k = 0;
    for (int sh = 0; !erased && o->nfaces && sh < o->nshells; ++sh) {
      // faceid is one flat list across the shells while nfaces counts per shell, so k runs on
      // where f restarts. With shells of 4 and 2 faces, the second shell reads faceid[4] and
      // faceid[5]. The total bounds k should the shell counts exceed it.
      for (int f = 0; !erased && o->faceid && f < o->nfaces[sh] && k < total; ++f, ++k) {
        const int face = o->faceid[k];
        gco_slot* fs = live_slot(block, limit, face);
        if (!fs) continue;
        // Stays -1 when the slot is not a face with a record, and the surface test is then left
        // out.
        int surface = -1;
        if (type_of(fs) == GCO_FACE && fs->record) surface = static_cast<const gco::face*>(fs->record)->surfid;
        auto hidden = [&](int id) {
          return live_slot(block, limit, id) &&
                 (is_ent_erased_in_view(vs->attrs, id) == 1 ||
                  is_ent_blanked_in_view(0, block, limit, id, v->number) == 1);
        };
        if (hidden(face) || (surface >= 0 && hidden(surface))) {
          erased = true;
          if (debug)
            progress_debug("<DIAGS> - opensol, gco id '%d', has face/surfid (gco %d, tg_id %d) erased in view\n",
                           entity_id, face, fs->second_id);
        }
      }
    }
  }
  const int layer = es->header->layer;
  if (!erased) {
    if (debug) progress_debug("<DIAGS> gco_id (%d layer %d) NOT erased in view\n", entity_id, layer);
    return 0;
  }
  if (debug)
    progress_debug("<DIAGS> gco_id (%d, layer %d, type %d) erased in view %s\n", entity_id, layer, etype,
                   view_name.c_str());
  int type = 0, subtype = 0;
  // The branches below depend on the NX type, so a tag NX does not know ends the erase here with
  // the error flag raised.
  int status = UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  if (status != 0) {
    report_uf_error("UF_OBJ_ask_type_and_subtype", status);
    progress_error("Error %d getting object type for gco entity %d, UG tag %d (status %d)\n", status, entity_id,
                   static_cast<int>(tag), UF_OBJ_ask_status(tag));
    run_status.write_status = 1;
    return status;
  }
  if (type == UF_solid_type && subtype == UF_solid_body_subtype) {
    status = erase_body_in_view_ug(tag, view_name.c_str(), view_id);
  } else if (type == UF_component_type && subtype == kPartOccurrenceSubtype) {
    status = erase_component_in_view_ug(tag, view_name.c_str(), view_id);
  } else if ((etype == GCO_EDGE || etype == GCO_FACE) &&
             is_parent_body_erased(block, entity_id, tag, view_name.c_str()) == 1) {
    // The erased body already takes its edges and faces out of the view, so there is nothing left
    // to erase.
    status = 0;
  } else {
    // Naming an unnamed object serves the log message after the erase and happens in diagnostic
    // runs alone.
    if (debug) {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(tag, name);
      if (!name[0]) {
        set_ent_name_ug(tag);
        UF_OBJ_ask_name(tag, name);
      }
    }
    status = uc6400(view_name.c_str(), tag);
    if (status == 0) {
      if (debug) {
        char name[NXK_TEXT_BUFSIZE] = "";
        UF_OBJ_ask_name(tag, name);
        progress_debug("<DIAGS> gco_id %d (name '%s') successfully erased from  view %s\n", entity_id, name,
                       view_name.c_str());
      }
    } else if (status == NXK_VIEW_BAD_OBJECT && type == UF_feature_type) {
      // uc6400 refuses a feature as such, so the body the feature belongs to is erased instead. If
      // that is no solid body, the refusal stays in status and is reported below.
      tag_t body = 0;
      if (report_uf_error("calling UF_MODL_ask_feat_body", UF_MODL_ask_feat_body(tag, &body)) == 0) {
        int bt = 0, bs = 0;
        UF_OBJ_ask_type_and_subtype(body, &bt, &bs);
        if (debug)
          progress_debug("<DIAGS> body tag %d for feature %d - type %d, stype %d\n", static_cast<int>(body),
                         static_cast<int>(tag), bt, bs);
        if (bt == UF_solid_type && bs == UF_solid_body_subtype)
          status = erase_body_in_view_ug(body, view_name.c_str(), view_id);
      }
    } else {
      progress_error("Error %d calling uc6400 for UG ent %d (type %d, stype %d)\n", status, static_cast<int>(tag),
                     type, subtype);
    }
  }
  if (status != 0) {
    progress_error("Error %d erasing gco entity %d, (type %d, stype %d), UG tag %d from view %d\n", status,
                   entity_id, type, subtype, static_cast<int>(tag), view_id);
    run_status.write_status = 1;
  }
  return status;
}

// Gets the GCO ends from the edge's two vertices or from the curve itself, then evaluates the NX
// edge at its parameter limits and compares the starts. Where no comparison is possible the answer
// is 1, which leaves the direction as it is.
int match_edge_ends_ug(gco_block* block, int entity_id, tag_t nx_edge_tag) {
  const bool debug = ug_diagnostics_on();
  gco_slot* s = live_slot(block, block ? block->count : 0, entity_id);
  const int type = type_of(s);
  double ends[6] = {0, 0, 0, 0, 0, 0};
  bool have = false;
  if (type == GCO_EDGE && s->record) {
    const auto* e = static_cast<const gco::edge*>(s->record);
    const gco_slot* v0 = live_slot(block, block->count, e->vertid[0]);
    const gco_slot* v1 = live_slot(block, block->count, e->vertid[1]);
    if (type_of(v0) == GCO_VERTEX && type_of(v1) == GCO_VERTEX && v0->record && v1->record) {
      for (int k = 0; k < 3; ++k) {
        ends[k] = static_cast<const gco::vertex*>(v0->record)->org[k];
        ends[3 + k] = static_cast<const gco::vertex*>(v1->record)->org[k];
      }
      have = true;
    }
  } else if (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE) {
    have = get_curve_end_points(block, entity_id, ends) == 0;
  } else {
    if (debug) progress_debug("INFO : gco id (%d) is not an edge (type = %d)\n", entity_id, type);
    return 1;
  }
  if (!have) return 1;
  if (debug)
    progress_debug("INFO : gco edge/curve %d (type %d) end points are (%f %f %f) (%f %f %f)\n", entity_id, type,
                   ends[0], ends[1], ends[2], ends[3], ends[4], ends[5]);
  // The units factor scales the tolerance to the part's units: a factor of 1 gives 0.02, one of
  // 25.4 about 0.00079.
  const double tol = 0.02 / ug_units_factor();
  nx_eval_p eval = nullptr;
  int st = UF_EVAL_initialize(nx_edge_tag, &eval);
  if (st != 0) {
    report_uf_error("Failure to ask edge evaluator", st);
    if (debug) {
      int t = 0, sub = 0;
      UF_OBJ_ask_type_and_subtype(nx_edge_tag, &t, &sub);
      progress_debug("INFO : UG (tag %d) type %d, %d\n", static_cast<int>(nx_edge_tag), t, sub);
      if (type == GCO_EDGE) {
        const int curve = static_cast<const gco::edge*>(s->record)->curvid;
        if (gco_slot* c = live_slot(block, block->count, curve)) dump_gco_data(*c);
      }
    }
    return 1;
  }
  double limits[2] = {0, 1};
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  // Kept when the limits or a point cannot be evaluated, so these failures also count as the same
  // direction.
  int result = 1;
  if ((st = UF_EVAL_ask_limits(eval, limits)) != 0) {
    report_uf_error("Failure to ask edge limits", st);
  } else if ((st = UF_EVAL_evaluate(eval, 0, limits[0], start, nullptr)) != 0) {
    report_uf_error("Failure to ask edge start point", st);
  } else if ((st = UF_EVAL_evaluate(eval, 0, limits[1], end, nullptr)) != 0) {
    report_uf_error("Failure to ask edge end point", st);
  } else {
    const double ss = std::hypot(ends[0] - start[0], ends[1] - start[1], ends[2] - start[2]);
    const double se = std::hypot(ends[0] - end[0], ends[1] - end[1], ends[2] - end[2]);
    if (debug) {
      progress_debug("INFO : UG edge start pt (%f %f %f)\n", start[0], start[1], start[2]);
      progress_debug("INFO : UG edge end pt (%f %f %f)\n", end[0], end[1], end[2]);
      progress_debug("INFO : Gco Start/Start dists = %f, Start/End dist =  %f\n", ss, se);
    }
    // The start distance alone decides; se is for the log. For a GCO edge from (0,0,0) to (10,0,0)
    // and an NX edge starting at (10,0,0), ss is 10 and the result is -1.
    result = ss > tol ? -1 : 1;
  }
  // Reached on success and on each evaluation failure above, so the evaluator is freed whenever it
  // was initialised.
  UF_EVAL_free(eval);
  return result;
}
