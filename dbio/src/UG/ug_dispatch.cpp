// process_entity: one GCO entity through its writer and the NX properties it carries.
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/features/ug_csg_features.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "dbio/src/UG/solids/ug_fsol.h"
#include "dbio/src/UG/entities/ug_groups.h"
#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/drafting/dimensions/dim_dispatch.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_xhatch.h"
#include "dbio/src/UG/drafting/notes/gco_text_notes.h"
#include "dbio/src/UG/drafting/ug_patterns.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/entities/ug_surfaces.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "dbio/src/UG/drafting/dimensions/pt_assoc_dims.h"
#include "dbio/src/UG/drafting/notes/kwq_attrs.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "platform/nxopen/uf.h"

// Hands one slot of a GCO block to the writer its type calls for and dresses the resulting NX
// object with colour, name, visibility, width, font and attributes. process_entity is the way in:
// it filters the slot, applies the layer tables, sets NX's creation defaults, calls dispatch and
// restores the defaults. dispatch picks from ug_writers, and for a composite curve comes back into
// process_entity for each member. Writers may grow the block, which moves its slots, so slot
// references are taken anew after a writer has run. Status 0 with tag 0 means no failure and no
// object.
ug_writer_table ug_writers;

namespace {

// A string with a text attribute of this code is a special kind: "Axis" makes it a datum axis, and
// any other text is refused with -1.
constexpr int kStringKindCode = 10161121;
constexpr int kLineFontCode = 11111;
constexpr int kLineWidthCode = 11112;
constexpr int kExtRefPartCode = 21002;
constexpr int kOrigDetNameCode = 21003;
constexpr size_t kNameMax = 30;
// The revolution writer returns this status to ask for the surface to be converted; other failures
// are passed on as they are.
constexpr int kSrevCannotWrite = -99;

// Fits wr_solid_ug, which returns its tag through an int, to the signature that the writer table
// needs.
int solid_writer(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  int out = 0;
  const int s = wr_solid_ug(call.block, call.gco_id, &out);
  *tag = out;
  return s;
}

void trace(const char* text) {
  if (run_options.dev_debug) progress_info("%s", text);
}

const char* width_name(int width) {
  switch (width) {
    case 0: return "Normal";
    case 1: return "Thick";
    case 2: return "Thin";
    default: return "Original";
  }
}

bool has_code(const gco_slot& s, int code) {
  for (int k = 0; s.attrs && k < s.attrs->count; ++k)
    if (s.attrs->items[k].code == code) return true;
  return false;
}

// Passes over attributes of the right code that are not texts or hold no value, so a later usable
// one is still found. *text is left alone when the result is false.
bool first_text(const gco_slot& s, int code, std::string* text) {
  for (int k = 0; s.attrs && k < s.attrs->count; ++k) {
    const attribute& a = s.attrs->items[k];
    if (a.code == code && a.kind == 't' && a.count > 0 && a.values && a.values[0].t) {
      *text = a.values[0].t;
      return true;
    }
  }
  return false;
}

// The value of a numeric attribute as a double; false for texts and empty attributes.
bool number_of(const attribute& a, double* v) {
  if (a.count < 1 || !a.values) return false;
  switch (a.kind) {
    case 'i': *v = a.values[0].i; return true;
    case 's': *v = a.values[0].s; return true;
    case 'f': *v = a.values[0].f; return true;
    case 'd': *v = a.values[0].d; return true;
    default: return false;
  }
}

// NX width of a width in millimetres.
int mm_width(double w) {
  if (w < 0.13) return 10;
  if (w > 2.0) return 13;
  const double limits[] = {0.179, 0.249, 0.349, 0.499, 0.699, 0.999, 1.399, 1.999};
  for (int i = 0; i < 8; ++i)
    if (w < limits[i]) return 5 + i;
  return 13;
}

// NX width of a LINE_WIDTH value: 1 thin, 3 thick, anything else normal.
int int_width(int v) { return v == 1 ? 2 : v == 3 ? 1 : 0; }

// Ids this process_entity call is inside, so that an entity reaching itself is refused.
std::vector<int>& open_ids() {
  static std::vector<int> ids;
  return ids;
}

// Pops the id on whichever path process_entity leaves by. Copying is forbidden because a copy
// would pop a second id, one that belongs to an outer call.
struct open_id_guard {
  explicit open_id_guard(int id) { open_ids().push_back(id); }
  ~open_id_guard() { open_ids().pop_back(); }
  open_id_guard(const open_id_guard&) = delete;
  open_id_guard& operator=(const open_id_guard&) = delete;
};

// The defaults mean "nothing to do": an entity type without a case in dispatch leaves status 0 and
// tag 0, so process_entity neither counts nor dresses an object for it.
struct dispatch_result {
  int status = 0;
  tag_t tag = 0;
  const char* word = "";
  bool properties = false;  // the colour and name step applies
};

// Clears the tag first, so a writer that fails early leaves no old tag behind. An empty table
// entry is a failure, not a crash.
int call_writer(ug_entity_writer w, const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  if (!w) return -1;
  return w(call, tag);
}

// The wrapper: the entity's layer becomes the work layer, then its writer.
int on_work_layer(ug_entity_writer w, const ug_entity_call& call, const gco_slot& s, tag_t* tag) {
  // NX creates objects on the current work layer, so the layer has to be set before the writer
  // runs.
  set_work_layer_ug(s.header->layer);
  return call_writer(w, call, tag);
}

// The axis runs through the first two points of the string's first section, p[0..2] and p[3..5];
// further points are ignored. Fewer than two points give -1.
int datum_axis(const ug_entity_call& call, const gco_slot& s, tag_t* tag) {
  *tag = 0;
  set_work_layer_ug(s.header->layer);
  const auto* str = static_cast<const gco::string*>(s.record);
  if (!str || str->nsections < 1 || !str->sections || str->sections[0].npoints < 2 ||
      !str->sections[0].points)
    return -1;
  const double* p = str->sections[0].points;
  (void)call;
  create_datum_axis(p, p + 3, tag);
  // A fixed datum axis through the same points is the fallback when create_datum_axis leaves no
  // tag.
  if (*tag > 0) return 0;
  const int status = UF_MODL_create_fixed_daxis(p, p + 3, tag);
  if (status != 0) {
    report_uf_error("UF_MODL_create_fixed_daxis", status);
    *tag = 0;
    return -1;
  }
  return 0;
}

// A ditto of an empty detail that refers to an external part is a drafting pattern in draft mode.
bool drawing_pattern(gco_block* block, const gco_slot& s) {
  const auto* d = static_cast<const gco::ditto*>(s.record);
  const gco_slot* det = d ? gco_slot_at(block, d->detail_id) : nullptr;
  const auto* detail = det && det->header && det->header->type == GCO_DETAIL
                           ? static_cast<const gco::detail*>(det->record) : nullptr;
  return detail && detail->num_ents == 0 && read_options.draft_mode > 0 &&
         !has_code(*det, kOrigDetNameCode) && has_code(*det, kExtRefPartCode);
}

}  // namespace

// Gives the word that reports use for the entity. It is empty for a slot without a header, for
// types not listed and for strings of a special kind other than an axis, the same strings that
// dispatch refuses.
const char* entity_type_word_ug(gco_block* block, const gco_slot& s) {
  if (!s.header) return "";
  switch (s.header->type) {
    case GCO_POINT: return "point";
    case GCO_CONIC: return "conic";
    case GCO_STRING: {
      std::string kind;
      if (!first_text(s, kStringKindCode, &kind)) return "string";
      return strcasecmp(kind.c_str(), "Axis") == 0 ? "Datum Axis" : "";
    }
    case GCO_TEXT: return "text";
    case GCO_PCURVE: return "curve";
    case GCO_RSURFACE:
    case GCO_PSURFACE: return "surface";
    case GCO_TCYLINDER: return "tcyl";
    case GCO_SREVOLUTION: return "srev";
    case GCO_DRAWING: return "drawing";
    case GCO_VIEW: return "view";
    case GCO_ESPACE: return "csys";
    case GCO_PLANE: return "plane";
    case GCO_FACE: return "trimmed surface";
    case GCO_BSOLID: return "brep solid";
    case GCO_OSOLID: return "open solid";
    case GCO_FSOL: return write_options.poly_sol ? "polyhedral solid" : "facetted solid data";
    case GCO_PSOL: return "primitive solid";
    case GCO_CSOL: return "csg solid";
    case GCO_DITTO: return drawing_pattern(block, s) ? "drawing pattern" : "ditto";
    case GCO_DIMENSION2: return "dimension2";
    case GCO_XHATCH: return "cross hatch";
    case GCO_GROUP: return "group";
    case GCO_FSOL2: return "polyhedral solid";
    default: return "";
  }
}

namespace {

dispatch_result dispatch(const ug_entity_call& call, gco_slot& s) {
  dispatch_result r;
  // The word is taken before the writer runs, because a writer may change the entity's type or
  // move the slot.
  r.word = entity_type_word_ug(call.block, s);
  const ug_writer_table& w = ug_writers;
  switch (s.header->type) {
    case GCO_POINT:
      r.status = on_work_layer(w.point, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(s.record);
      // One letter in the record chooses the writer: a, e, h or p. A missing record or another
      // letter leaves no writer and gives -1.
      const char kind = c ? c->type : 0;
      ug_entity_writer cw = kind == 'a' ? w.arc : kind == 'e' ? w.ellipse
                            : kind == 'h' ? w.hyperbola : kind == 'p' ? w.parabola : nullptr;
      r.status = cw ? call_writer(cw, call, &r.tag) : -1;
      r.properties = true;
      break;
    }
    case GCO_STRING: {
      std::string kind;
      r.properties = true;
      if (!first_text(s, kStringKindCode, &kind)) {
        r.status = on_work_layer(w.string, call, s, &r.tag);
      } else if (strcasecmp(kind.c_str(), "Axis") == 0) {
        r.status = datum_axis(call, s, &r.tag);
      } else {
        r.status = -1;
      }
      break;
    }
    case GCO_TEXT: r.status = on_work_layer(w.text, call, s, &r.tag); break;
    case GCO_PCURVE:
      r.status = on_work_layer(w.pcurve, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_RSURFACE: {
      gco::psurface* ps = nullptr;
      r.properties = true;
      // The conversion comes before anything in the slot changes, so a failure leaves the rational
      // surface whole.
      if (rsurface_to_psurface(static_cast<const gco::rsurface*>(s.record), &ps) != 0 || !ps) {
        progress_error("ERROR - Error converting RSURF to PSURF (gco id %d)\n", call.gco_id);
        r.status = -1;
        break;
      }
      auto* rs = static_cast<gco::rsurface*>(s.record);
      // The slot owned the old record, so it is freed before the new one takes its place. Unlike
      // the surface of revolution below, this change is lasting: later passes see a psurface.
      free_rsurface(&rs);
      s.record = ps;
      s.header->type = GCO_PSURFACE;
      progress_write("<INFO> - Gco entity %d - RSURF converted to PSURF\n", call.gco_id);
      r.status = on_work_layer(w.psurface, call, s, &r.tag);
      break;
    }
    case GCO_PSURFACE:
      r.status = on_work_layer(w.psurface, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_TCYLINDER: r.status = on_work_layer(w.tcylinder, call, s, &r.tag); break;
    case GCO_SREVOLUTION: {
      r.status = on_work_layer(w.srevolution, call, s, &r.tag);
      if (r.status != kSrevCannotWrite) break;
      void* converted = nullptr;
      // The tolerance is 0.0001 mm expressed in the block's units: with 25.4 mm to the unit it is
      // about 0.0000039 inches.
      const double tol = 0.0001 / run_options.units_factor;
      // If the conversion fails too, r.status still holds -99, so the entity is reported as
      // failed.
      if (srev_to_polynomial_psurface(call.block, call.gco_id, tol, &converted) != 0 || !converted) {
        progress_error("srev conversion error - %s %d\n",
                       translator_identity_record.source_id_label.c_str(), s.id);
        break;
      }
      progress_write("*** srevolution converted to psurface\n");
      // The psurface stands in the slot for its writer; the slot keeps its surface.
      void* srev = s.record;
      s.record = converted;
      s.header->type = GCO_PSURFACE;
      r.status = call_writer(w.psurface, call, &r.tag);
      // A writer may grow the block: the slot is found again.
      gco_slot& after = call.block->slots[call.gco_id];
      after.record = srev;
      after.header->type = GCO_SREVOLUTION;
      auto* ps = static_cast<gco::psurface*>(converted);
      free_psurface(&ps);
      break;
    }
    case GCO_DIMENSION:
      progress_error("Error : DIMENSION entity no longer supported \n");
      run_status.write_status = 1;
      r.status = -1;
      break;
    case GCO_DRAWING: r.status = on_work_layer(w.drawing, call, s, &r.tag); break;
    case GCO_VIEW: r.status = on_work_layer(w.view, call, s, &r.tag); break;
    case GCO_ESPACE:
      r.status = on_work_layer(w.espace, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_PLANE:
      r.status = on_work_layer(w.plane, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_FACE:
      r.status = on_work_layer(w.trimmed_face, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_BSOLID: r.status = on_work_layer(w.solid, call, s, &r.tag); break;
    case GCO_OSOLID:
      // Counted before the writer is called, so open solids that fail are included.
      ++open_solid_counts.solids;
      r.status = on_work_layer(w.open_solid, call, s, &r.tag);
      break;
    case GCO_FSOL:
      if (write_options.poly_sol) {
        r.status = on_work_layer(w.fsol, call, s, &r.tag);
        r.properties = true;
      } else {
        r.status = on_work_layer(w.solid, call, s, &r.tag);
      }
      break;
    case GCO_PSOL: r.status = on_work_layer(w.solid, call, s, &r.tag); break;
    // With the smart option the CSG tree is written as NX features; without it the result is
    // written as one solid. Both carry colour and name.
    case GCO_CSOL:
      r.status = on_work_layer(write_options.smart ? w.csg_features : w.solid, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_DITTO:
      r.status = on_work_layer(drawing_pattern(call.block, s) ? w.drawing_pattern : w.ditto_component, call, s,
                               &r.tag);
      r.properties = true;
      break;
    case GCO_DIMENSION2:
      r.status = on_work_layer(w.dimension, call, s, &r.tag);
      r.properties = true;
      break;
    case GCO_XHATCH:
      r.status = on_work_layer(w.xhatch, call, s, &r.tag);
      r.properties = true;
      break;
    // A composite curve makes no object of its own: its tag stays 0 while the members are written
    // one by one. Their statuses are added up, so two members that each return -1 give -2, and one
    // bad member does not stop the rest.
    case GCO_COMP_CRV: {
      const auto* cc = static_cast<const gco::comp_crv*>(s.record);
      for (int i = 0; cc && cc->curve_ids && i < cc->ncurves; ++i) {
        const int member = cc->curve_ids[i];
        gco_slot* m = member >= 0 && member < call.count ? &call.block->slots[member] : nullptr;
        if (!m || !m->header) {
          progress_error("ERROR : Composite curve %d member %d is not an entity\n", call.gco_id,
                         member);
          r.status += -1;
          continue;
        }
        const char usage = m->header->subordinate;
        // process_entity skips entities marked 'g', so the mark is lifted for the call and put
        // back afterwards. Without this the members would be passed over, or would later be
        // written a second time on their own.
        if (usage == 'g') m->header->subordinate = 'n';
        r.status += process_entity(call.output_name, call.block, call.count, member, call.scale,
                                   call.transform);
        call.block->slots[member].header->subordinate = usage;  // the block may have grown
      }
      break;
    }
    case GCO_GROUP: r.status = on_work_layer(w.group, call, s, &r.tag); break;
    case GCO_FSOL2:
      r.status = on_work_layer(w.fsol2, call, s, &r.tag);
      r.properties = true;
      break;
    default:
      break;
  }
  return r;
}

// Among dimensions only these types take their colour from the GCO attribute; for the others
// colour_and_name leaves the colour as the writer set it.
bool dimension_gets_colour(const gco_slot& s) {
  if (s.header->type != GCO_DIMENSION2) return true;
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  return d && (d->dim_type == 23 || d->dim_type == 24 || d->sub_type == 99);
}

void colour_and_name(const gco_slot& s, gco_block* block, int gco_id, tag_t tag,
                     const std::string& tag_text, bool has_tag) {
  int scheme = 0, value = 0;
  if (get_colour_attr(block, gco_id, &scheme, &value) != 0) {
    // An entity without a colour keeps what NX gave it unless this variable is set. Text that is
    // not a number is read by atoi as 0.
    if (const char* v = std::getenv("QV_DEF_NO_COLOUR")) {
      const int colour = std::atoi(v);
      if (report_uf_error("no colour - UF_OBJ_set_color", UF_OBJ_set_color(tag, colour)) == 0 &&
          ug_write_state.diagnostics)
        progress_info("<INFO> - Entity %d with no colour, has had its colour set to %d\n", tag, colour);
    }
  } else if (dimension_gets_colour(s)) {
    nx_obj_disp_props props;
    const int st = report_uf_error("UF_OBJ_ask_display_properties",
                                   UF_OBJ_ask_display_properties(tag, &props));
    if (st == 0 && value >= 0) {
      // The -1 stays when the map has no answer, and the object then keeps its colour.
      int colour = -1;
      map_colour_ug(scheme, value, &colour);
      if (colour >= 0) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(tag, colour));
    }
  }
  std::string name = tag_text;
  bool named = has_tag;
  if (s.header->type == GCO_ESPACE) {
    const auto* e = static_cast<const gco::espace*>(s.record);
    // An axis system's own name takes precedence over the tag attribute.
    if (e && e->name && *e->name) {
      name = e->name;
      named = true;
    }
  }
  if (!named) {
    set_ent_name_ug(tag);
    return;
  }
  // clean_name_ug works in place and never lengthens the text, so a copy with room for the closing
  // NUL is enough.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  clean_name_ug(buf.data());
  if (buf[0] == '\0') return;  // a name of blanks leaves the object unnamed
  // When NX refuses the name, the object still gets one made from its tag.
  if (UF_OBJ_set_name(tag, buf.data()) != 0) {
    set_ent_name_ug(tag);
    return;
  }
  // An axis system written as a datum csys feature: its csys object carries the name too,
  // since that object is what a reader of the part finds.
  int type = 0, subtype = 0;
  if (s.header->type == GCO_ESPACE && UF_OBJ_ask_type_and_subtype(tag, &type, &subtype) == 0 &&
      type == UF_feature_type) {
    tag_t csys = 0, origin = 0, axes[3] = {0, 0, 0}, planes[3] = {0, 0, 0};
    if (UF_MODL_ask_datum_csys_components(tag, &csys, &origin, axes, planes) == 0 && csys)
      report_uf_error("UF_OBJ_set_name", UF_OBJ_set_name(csys, buf.data()));
  }
}

// Chooses from the three colours in ug_write_state.dim_colours: the first for subtype 15, the
// third for point-associated dimensions, the second for the rest. QV_RETAIN_DIM_COLOUR leaves
// those other dimensions as they are. A result of -1 means no change.
void kwq_dimension_colour(const gco_slot& s, tag_t tag, int chosen) {
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  if (!d) return;
  int type = 0, subtype = 0;
  int colour = -1;
  const int* dc = ug_write_state.dim_colours;
  if (d->dim_type != 9) {
    UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
    if (ug_write_state.diagnostics) progress_info("INFO : Dimension type %d, stype %d\n", type, subtype);
    if (type == UF_dimension_type && subtype == 15)
      colour = dc[0];
    else if (type == UF_dimension_type && !std::getenv("QV_RETAIN_DIM_COLOUR"))
      colour = is_pt_assoc_dim_ug(tag) ? dc[2] : dc[1];
    else if (type == UF_drafting_entity_type && (subtype == 2 || subtype == 6))
      colour = dc[1];
  } else if (std::getenv("QV_SET_LABEL_ASSORTED_GREEN")) {
    UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
    colour = type == UF_dimension_type && subtype == 15 ? dc[0] : chosen;
  }
  if (colour != -1) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(tag, colour));
}

// LINE_WIDTH_MM (millimetres) over LINE_WIDTH on a conic, string or curve.
void width_from_attributes(const gco_slot& s, tag_t tag) {
  bool have_mm = false, have_int = false;
  double mm = 0.0, iv = 0.0;
  for (int k = 0; s.attrs && k < s.attrs->count; ++k) {
    const attribute& a = s.attrs->items[k];
    if (a.code != kLineWidthCode) continue;
    double v = 0.0;
    if (!number_of(a, &v)) continue;
    if (std::strcmp(a.name, "LINE_WIDTH_MM") == 0) {
      mm = v;
      have_mm = true;
    } else if (std::strcmp(a.name, "LINE_WIDTH") == 0) {
      iv = v;
      have_int = true;
    }
  }
  if (have_mm) {
    // The range affects only the message: widths outside it are still set, and mm_width chooses
    // the code.
    if (mm >= 0.13 && mm <= 2.0 && ug_write_state.diagnostics)
      progress_info("INFO : line width = %f (mm)\n", mm);
    report_uf_error("UF_OBJ_set_line_width (mm)", UF_OBJ_set_line_width(tag, mm_width(mm)));
  } else if (have_int && iv >= 0) {
    report_uf_error("UF_OBJ_set_line_width", UF_OBJ_set_line_width(tag, int_width(static_cast<int>(iv))));
  }
}

// The first attribute with the font code decides, even if its value is unusable: the search ends
// there. Only single integers from 0 to 7 are passed to NX.
void font_from_attribute(const gco_slot& s, tag_t tag) {
  for (int k = 0; s.attrs && k < s.attrs->count; ++k) {
    const attribute& a = s.attrs->items[k];
    if (a.code != kLineFontCode) continue;
    if (a.count == 1 && a.values && (a.kind == 'i' || a.kind == 's')) {
      const int f = a.kind == 'i' ? a.values[0].i : a.values[0].s;
      if (f >= 0 && f <= 7) report_uf_error("UF_OBJ_set_font for line", UF_OBJ_set_font(tag, f));
    }
    return;
  }
}

// A loaded table's entry for the layer; -1 when no file was loaded or the layer is outside it.
int table_entry(const ug_layer_table& table, int layer) {
  if (table.file.empty() || layer < 0 || layer >= kUgMapLayers) return -1;
  return table.value[static_cast<size_t>(layer)];
}

}  // namespace

ug_writer_table::ug_writer_table()
    : point(wr_point_ug),
      arc(wr_arc_ug),
      ellipse(wr_ellipse_ug),
      hyperbola(wr_hyperbola_ug),
      parabola(wr_parabola_ug),
      string(wr_string_ug),
      pcurve(wr_pcurve_ug),
      psurface(wr_psurface_ug),
      tcylinder(wr_tcylinder_ug),
      srevolution(wr_srevolution_ug),
      text(wr_text_ug),
      drawing(create_drawing_ug),
      view(define_drawing_view_ug),
      espace(wr_espace_ug),
      plane(wr_plane_ug),
      trimmed_face(wr_trimmed_face_ug),
      solid(solid_writer),
      open_solid(wr_open_solid_ug),
      fsol(wr_fsol_ug),
      fsol2(wr_fsol2_ug),
      csg_features(wr_csg_features_ug),
      ditto_component(write_ditto_component_ug),
      drawing_pattern(write_drawing_pattern),
      dimension(wr_dimension_ug),
      xhatch(wr_xhatch_ug),
      group(wr_group_ug) {}

// Puts the built-in writers back after entries have been replaced.
void reset_ug_writers() { ug_writers = ug_writer_table(); }

// Without a mask file every entity with a header passes, whatever its layer. With one, the class
// flag and the layer flag are multiplied, so both must be set: a point on layer 5 needs the point
// class and layer 5.
int entity_in_mask(const gco_slot* slot) {
  if (!slot || !slot->header) return 0;
  if (!entity_mask[MASK_FILE_GIVEN]) return 1;
  int cls = -1;
  switch (slot->header->type) {
    case GCO_POINT: cls = MASK_POINT; break;
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(slot->record);
      cls = c && c->type == 'a' ? MASK_ARC : MASK_CONIC;
      break;
    }
    case GCO_STRING: cls = MASK_LINE; break;
    case GCO_TEXT: cls = MASK_TEXT; break;
    case GCO_PCURVE: cls = MASK_CURVE; break;
    case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_PLANE:
      cls = MASK_SURFACE; break;
    case GCO_DIMENSION: case GCO_DIMENSION2: case GCO_XHATCH: cls = MASK_DIMENSION; break;
    case GCO_ESPACE: cls = MASK_AXIS; break;
    case GCO_VERTEX: case GCO_EDGE: case GCO_FACE: case GCO_OSOLID: cls = MASK_FACE; break;
    case GCO_BSOLID: cls = MASK_BREP; break;
    case GCO_FSOL: cls = MASK_ISOL; break;
    case GCO_PSOL: case GCO_CSOL: cls = MASK_CSG; break;
    default: break;
  }
  // Types without a class, such as dittos and groups, are judged by their layer alone. A layer
  // outside the mask counts as switched off.
  const int class_flag = cls < 0 ? 1 : entity_mask[static_cast<size_t>(cls)];
  const int layer = slot->header->layer;
  const int layer_flag = layer >= 0 && layer < kMaskLayers ? layer_mask[static_cast<size_t>(layer)] : 0;
  return class_flag * layer_flag;
}

// A layer NX does not have is replaced by the base layer if that is valid, else cycled if asked
// for, else the highest layer. Cycling 300 gives 1 + 299 % 256 = 44, and 512 gives 256.
void set_work_layer_ug(int layer) {
  int l = layer;
  if (l < 1 || l > NXK_MAX_LAYER) {
    const int base = write_options.base_layer;
    if (base >= 1 && base <= NXK_MAX_LAYER)
      l = base;
    else if (write_options.cycle_layer && l >= 1)
      l = 1 + (l - 1) % NXK_MAX_LAYER;  // as the layer step cycles: never layer 0
    else
      l = NXK_MAX_LAYER;
  }
  // A failure is logged and marks the run, but the caller goes on, so the object is still created
  // on the old work layer.
  const int s = UF_LAYER_set_status(l, UF_LAYER_WORK_LAYER);
  if (s != 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error %d setting work layer - %s \n", s, uf_fail_text(s, message));
    progress_error("Objects will appear on incorrect layers\n");
    run_status.write_status = 1;
  }
}

// Trims blanks at both ends, turns characters other than letters, digits and -_.#/ into
// underscores, and cuts the result to 30 characters: "  M6 bolt* " becomes "M6_bolt_". A name of
// blanks becomes empty, which callers must test for.
void clean_name_ug(char* name) {
  if (!name) return;
  std::string s = name;
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    name[0] = '\0';
    return;
  }
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  for (char& c : s) {
    const bool keep = std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.#/", c);
    if (!keep || c == ' ') c = '_';
  }
  if (s.size() > kNameMax) s.resize(kNameMax);
  std::memcpy(name, s.c_str(), s.size() + 1);
}

// The tag makes the name differ from object to object. "ENT" and the longest int take 15 bytes
// with the NUL, well within the buffer.
void set_ent_name_ug(tag_t tag) {
  char name[32];
  std::snprintf(name, sizeof name, "ENT%d", tag);
  UF_OBJ_set_name(tag, name);
}

// Returns the writer's status, -1 for an entity reached from within itself, and 0 when the slot is
// skipped or the id is out of range. A result of 0 therefore does not prove that an object exists;
// second_id in the slot holds the tag when one was made.
int process_entity(const char* output_name, gco_block* block, int count, int gco_id,
                   double scale, const gco_transform* transform) {
  trace("DEBG : Begin process_entity\n");
  int result = 0;
  if (!block || !block->slots || gco_id < 0 || gco_id >= count || count > block->capacity) {
    trace("DEBG : End process_entity [0]\n");
    return 0;
  }
  const std::vector<int>& inside = open_ids();
  // Tested before the guard adds this id, otherwise every entity would find itself. If composite
  // curve 5 lists 5 as a member, the inner call ends here and its -1 goes into the outer sum.
  if (std::find(inside.begin(), inside.end(), gco_id) != inside.end()) {
    progress_error("ERROR : gco id %d is a member of itself - not written\n", gco_id);
    trace("DEBG : End process_entity [-1]\n");
    return -1;
  }
  open_id_guard guard(gco_id);
  gco_slot* sp = &block->slots[gco_id];

  // Passes over unused slots, members of other entities, which their owner writes, and whatever
  // the mask excludes.
  if (sp->id >= 0 && sp->header && sp->header->subordinate != 'g' && entity_in_mask(sp)) {
    const gco_slot& before = *sp;
    entity_header& h = *before.header;
    progress_write("INFO : Processing Gco id %d %s %d type %d realm %c id %d layer %d ", gco_id,
                   translator_identity_record.source_id_label.c_str(), before.id, h.type,
                   h.realm ? h.realm : '-', h.realm_id, h.layer);
    std::string tag_text;
    // Copied into a string of its own, since it is needed again after the writer, when the slot
    // may have moved.
    const bool has_tag = first_text(before, ATTR_CODE_TAG, &tag_text);
    if (has_tag && ug_write_state.diagnostics)
      progress_blank("INFO : TAGname %s (len=%d)", tag_text.c_str(), static_cast<int>(tag_text.size()));
    progress_blank("\n");

    // Entities of a drawing are made in NX's drawing state. The drawing itself is created from the
    // modelling state, although its realm is also 'd'.
    const int state = h.realm == 'd' && h.type != GCO_DRAWING ? UF_DRAW_DRAWING_STATE
                                                               : UF_DRAW_MODELING_STATE;
    if (int st = UF_DRAW_set_display_state(state)) {
      report_uf_error("UF_DRAW_set_display_state", st);
      progress_error("Error in setting drawing/modelling mode- %d\n", st);
      run_status.write_status = 1;
    }

    // The new layer is stored in the header before the width and font tables are read, so those
    // are looked up by the mapped layer: an entity moved from 5 to 20 takes the width of 20.
    const int mapped = table_entry(ug_maps.layer_map, h.layer);
    if (mapped >= 0 && mapped != h.layer) {
      if (ug_write_state.diagnostics) progress_info("INFO : layer %d mapped to %d\n", h.layer, mapped);
      h.layer = mapped;
    }

    bool width_flag = false, font_flag = false;
    int saved_width = 0, saved_font = 0;
    const int layer_width = table_entry(ug_maps.layer_width, h.layer);
    if (layer_width != -1) {
      int c = 0, f = 0, w = 0;
      // The old default is read before the new one is set, and the flag goes up only if both calls
      // succeed. A width that could not be read is thus never restored.
      if (report_uf_error("UF_OBJ_ask_def_cre_settings", UF_OBJ_ask_def_cre_settings(&c, &f, &w)) == 0 &&
          report_uf_error("UF_OBJ_set_def_cre_settings", UF_OBJ_set_def_cre_width(layer_width)) == 0) {
        saved_width = w;
        width_flag = true;
        if (ug_write_state.diagnostics)
          progress_info("INFO : Default create width set to '%s' prior to gco id %d creation\n",
                        width_name(layer_width), gco_id);
      }
      if (h.type == GCO_DIMENSION2) set_dim2_width_ug(layer_width);
    }
    // Default fonts by layer apply only in kwq mode and to independent entities of the model, not
    // to those of views or drawings.
    const int layer_font = read_options.kwq && h.realm == 'm' && h.subordinate == 'n'
                               ? table_entry(ug_maps.layer_font, h.layer) : -1;
    if (layer_font != -1) {
      int c = 0, f = 0, w = 0;
      if (report_uf_error("UF_OBJ_ask_def_cre_settings", UF_OBJ_ask_def_cre_settings(&c, &f, &w)) == 0 &&
          report_uf_error("UF_OBJ_set_def_cre_line_font", UF_OBJ_set_def_cre_line_font(layer_font)) == 0) {
        saved_font = f;
        font_flag = true;
        if (ug_write_state.diagnostics)
          progress_info("INFO : Default create linefont set to '%d' prior to gco id %d creation\n",
                        layer_font, gco_id);
      }
    }

    ug_entity_call call;
    call.output_name = output_name ? output_name : "";
    call.block = block;
    call.count = count;
    call.gco_id = gco_id;
    call.scale = scale;
    call.transform = transform;
    const dispatch_result d = dispatch(call, *sp);
    // A writer may grow the block (the bridge adds slots): the slot is found again.
    gco_slot& s = block->slots[gco_id];
    result = d.status;
    // A tag returned along with a failure is dropped, so nothing below works on a half-made
    // object.
    const tag_t tag = result == 0 ? d.tag : 0;
    const bool made = result == 0 && tag > 0;
    if (made) {
      ++ug_write_state.pass_written_count;
      s.second_id = tag;
      if (d.properties) colour_and_name(s, block, gco_id, tag, tag_text, has_tag);
      // Hiding comes after the colour and name step, and applies also to types for which that step
      // is left out.
      if (s.header->visible == 'n') report_uf_error("UF_OBJ_set_blank_status", UF_OBJ_set_blank_status(tag, 1));
      // This follows colour_and_name so that the kwq colours win over the attribute's. The colour
      // read here is the one that step left.
      if (read_options.kwq && s.header->type == GCO_DIMENSION2) {
        nx_obj_disp_props p;
        UF_OBJ_ask_display_properties(tag, &p);
        kwq_dimension_colour(s, tag, p.color);
      }
    }
    const int type = s.header->type;
    // A width from the layer table rules out the entity's own LINE_WIDTH attributes, which are
    // read only in the other branch.
    if (width_flag) {
      if (made) {
        int nx_type = 0, nx_subtype = 0, displayable = 0;
        report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &nx_type, &nx_subtype));
        // Some results, such as features, may not be displayable and have no width to compare.
        if (UF_OBJ_is_type_displayable(nx_type, &displayable) == 0 && displayable) {
          nx_obj_disp_props p;
          UF_OBJ_ask_display_properties(tag, &p);
          if (ug_write_state.diagnostics)
            progress_info("<INFO> - width of created ent '%d' = %s, colour = %d\n", tag,
                          width_name(p.line_width), p.color);
          // A writer may not have followed the creation default, so the object's width is compared
          // and corrected if needed.
          if (p.line_width != layer_width) {
            if (report_uf_error("UF_OBJ_set_line_width", UF_OBJ_set_line_width(tag, layer_width)) == 0 &&
                ug_write_state.diagnostics)
              progress_info("INFO : line width set to '%s'\n", width_name(layer_width));
          }
        } else if (ug_write_state.diagnostics) {
          progress_info("INFO : Entity %d , type %d is not displayable\n", tag, nx_type);
        }
      }
      // Done even when the writer failed; otherwise this layer's width would pass to every object
      // created later.
      if (report_uf_error("UF_OBJ_set_def_cre_width", UF_OBJ_set_def_cre_width(saved_width)) == 0 &&
          ug_write_state.diagnostics)
        progress_info("INFO : Default create width re-set to '%s' after ent creation\n",
                      width_name(saved_width));
    } else if (made && (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE)) {
      width_from_attributes(s, tag);
    }
    // The font default is restored in the same way, and a font from the layer table takes
    // precedence over the LINE_FONT attribute.
    if (font_flag) {
      if (report_uf_error("UF_OBJ_set_def_cre_line_font", UF_OBJ_set_def_cre_line_font(saved_font)) == 0 &&
          ug_write_state.diagnostics)
        progress_info("INFO : Default create width re-set to '%d' after ent creation\n", saved_font);
    } else if (made && (type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE)) {
      font_from_attribute(s, tag);
    }
    tag_t kept = tag;
    if (made && s.attrs && s.attrs->count > 0) {
      // The kwq step comes first because it may delete the object and set kept to 0. The slot then
      // forgets the tag, and no attributes are written to an object that is gone.
      if (read_options.kwq && ug_write_state.valid_attr_list_loaded) {
        wr_kwq_attrs_ug(block, gco_id, &kept);
        if (kept == 0) s.second_id = 0;  // AUTOANN deleted the object
      }
      if (write_options.write_attrs && kept) wr_entity_attrs_ug(block, gco_id, kept);
    }
    // Uses kept and not tag, so a deleted object is reported without a tag.
    if (!ug_write_state.font_table_run) report_created_object(gco_id, kept, result, d.word);
  }

  // Reached also for skipped entities, so a caller finds the modelling state again after any valid
  // id. Failure marks the run but does not change the result.
  if (int st = UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE)) {
    progress_error("Error in setting modelling mode- %d\n", st);
    run_status.write_status = 1;
  }
  // Saves after each entity, the members of composite curves included. A failed save is reported
  // but leaves the returned status as it was.
  if (write_options.nx_extra_save) {
    if (ug_write_state.diagnostics) progress_info("INFO : Entity processed - saving...\n");
    const int st = report_uf_error("UF_PART_save", UF_PART_save());
    if (st != 0 && ug_write_state.diagnostics) progress_info("Error in UF_PART_save - %d\n", st);
  }
  if (run_options.dev_debug) progress_info("DEBG : End process_entity [%d]\n", result);
  return result;
}
