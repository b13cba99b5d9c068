// NX smart model instances into dimension2 entities: the product definition found, the
// record's kind and texts from the product's attributes, its face and edge references,
// then the placement and the leader.

#include "dbio/src/UG/RD_UG/pmi/smart_model_instance.h"

#include <string>

#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_note_readers.h"
#include "dbio/src/UG/RD_UG/pmi/smart_instance_placement.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_smart.h"

namespace {

// Turns a null NX string into an empty one, since a null pointer must not reach a %s format.
const char* str(const char* s) { return s ? s : ""; }

// One call's working state.
struct smi_read {
  // The fields below are filled in stages by the path functions, the placement and the final steps
  // of RD_smart_model_instance_UG. Nothing in this struct frees itself, so the block in `last` has
  // to be released by hand.
  tag_t tag = 0;
  int gco_id = 0;
  gco_block* block = nullptr;
  int top_part = 0;
  // Mirrors the record pointer of slot gco_id while the texts are built. Change both together
  // through set_record, or one of them is left pointing at freed memory.
  gco::dimension2* d = nullptr;
  tag_t pd = 0;
  int pd_type = 0;
  // Tells a product whose attributes were empty from one that had no attributes; first_path drops
  // only the former when no text came out.
  int empty_attributes = 0;  // attributes without values, passed over
  // Owns its NX memory while have_last is 1. It outlives the attribute loops because
  // get_pmi_note_data needs it after the placement.
  nx_pd_attribute last;  // the last attribute block read
  int have_last = 0;
  // Keeps the final cleanup from freeing the slot's attributes when the notice is among them.
  int notice_on_self = 0;  // the notice went on this very slot (the block's first)
  smart_instance_placement place;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
};

// Moves ownership of the NX block from `a` to r.last by a shallow copy, releasing the block held
// before. Resetting `a` leaves one owner for the pointers, so the caller must neither use nor free
// it afterwards. After a loop over three readable attributes, only the third is still held.
void keep_attribute(smi_read& r, nx_pd_attribute& a) {
  if (r.have_last) UF_PD_free_product_attribute(&r.last);
  r.last = a;
  r.have_last = 1;
  a = nx_pd_attribute{};
}

// The slot's record becomes `d`, freeing the one it replaces.
void set_record(smi_read& r, gco::dimension2* d) {
  // The old record is cast without a look at its type. That holds because clear_slot emptied the
  // slot before any path ran, so what is found here was put in by an earlier set_record. A null
  // `d` still frees the old record and leaves the slot empty.
  gco_slot& s = r.block->slots[r.gco_id];
  auto* old = static_cast<gco::dimension2*>(s.record);
  if (old && old != d) free_dimension2(&old);
  s.record = d;
  r.d = d;
}

// Writes the instance's smart parents and children to the log and changes no state of the read.
// NXK_SO_NOT_SMART is an expected answer for an object without such relations, so it is logged but
// not reported as an error.
void trace_relations(tag_t tag) {
  const int t = static_cast<int>(tag);
  int n = 0;
  tag_t* list = nullptr;
  int st = UF_SO_ask_parents(tag, UF_SO_ASK_ALL_PARENTS, &n, &list);
  if (st != 0 || n <= 0) {
    progress_debug("INFO : Smart type 158 object %d has no parents, irc %d\n", t, st);
    if (st != 0 && st != NXK_SO_NOT_SMART) report_uf_error("calling UF_SO_ask_parents", st);
  } else {
    progress_debug("INFO : Smart type 158 object %d has %d parents\n", t, n);
    for (int i = 0; i < n; ++i) {
      int type = 0, sub = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
      ask_ug_object_display_info(list[i], &type, &sub, &layer, &shown, &colour, &font, &width);
      progress_debug("158 object %d parent %d, type %d,%d show %d\n", t, static_cast<int>(list[i]), type, sub, shown);
    }
  }
  UF_free(list);
  // The parent list has just been freed. Without this reset, a children call that fails before
  // writing its output would leave the old pointer to be freed a second time.
  list = nullptr;
  n = 0;
  st = UF_SO_ask_children(tag, UF_SO_ASK_ALL_CHILDREN, &n, &list);
  if (st != 0 || n <= 0) {
    progress_debug("IFO : Smart type 158 object %d has no children, irc %d\n", t, st);
    if (st != 0 && st != NXK_SO_NOT_SMART) report_uf_error("calling UF_SO_ask_children", st);
  } else {
    progress_debug("INFO : Smart type 158 object %d has %d children\n", t, n);
    for (int i = 0; i < n; ++i) {
      int type = 0, sub = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
      ask_ug_object_display_info(list[i], &type, &sub, &layer, &shown, &colour, &font, &width);
      progress_debug("IFO : Smart type 158 object %d child %d, type %d,%d show %d\n", t, static_cast<int>(list[i]),
                     type, sub, shown);
      // A negative type means the display query gave no usable type for the child, so the object
      // itself is asked.
      if (type < 0) {
        const int s2 = UF_OBJ_ask_type_and_subtype(list[i], &type, &sub);
        if (s2 != 0) report_uf_error("calling UF_OBJ_ask_type_and_subtype", s2);
        progress_info("UF_OBJ_ask_type_and_subtype gives ptype %d, stype %d\n", type, sub);
      }
    }
  }
  UF_free(list);
}

// Takes the sizes from the annotation's own preferences and falls back to the general drafting
// preferences when those cannot be had. `st` is overwritten by the second call, so the test below
// accepts whichever of the two succeeded.
void read_preferences(smi_read& r) {
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  int st = UF_DRF_ask_object_preferences(r.tag, r.mpi, r.mpr, rad, dia);
  if (st != 0) {
    report_uf_error("calling UF_DRF_ask_object_preferences", st);
    st = UF_DRF_ask_preferences(r.mpi, r.mpr, rad, dia);
    if (st != 0) report_uf_error("calling UF_DRF_ask_preferences", st);
  }
  if (st == 0) {
    r.place.stubb_size = r.mpr[9];
    // Keeps two special sizes apart: 0.0 when mpi[29] is 6 or more, and -1.0 below when no
    // preferences were read. With mpi[29] at 5 the size is mpr[5].
    r.place.arrow_size = r.mpi[29] >= 6 ? 0.0 : r.mpr[5];
    r.place.arrow_line_font = r.mpi[48];
  } else {
    r.place.stubb_size = 0.0;
    r.place.arrow_size = -1.0;
  }
  // Left unread on purpose of order: the placement runs with -1, and log_only_asks fills in the
  // real value before the leader is drawn.
  r.place.leader_orientation = -1;
}

void log_attribute(int id, const nx_pd_attribute& a) {
  progress_debug("INFO : Attr %d, Attr type %d, type name = '%s'\n", id, a.type, str(a.type_name));
  progress_debug("INFO :      Attr name = '%s'\n", str(a.name));
  // The null test on the array covers an attribute that reports a count but carries no values.
  for (int k = 0; k < a.num_values && a.values; ++k) {
    const nx_pd_value& v = a.values[k];
    progress_debug("INFO :      Attr %d title = '%s', type = %d\n", k, str(v.title), v.type);
    switch (v.type) {
      case 0: progress_debug("INFO :      int value = %d\n", v.integer); break;
      case 1: progress_debug("INFO :      num value = %f\n", v.number); break;
      case 2:
      case 4: progress_debug("INFO :      value = '%s'\n", str(v.string)); break;
      default: progress_debug("INFO :      unrecognised attr value type %d\n", v.type); break;
    }
  }
}

// The text of one attribute of the first path; false when it gave none.
bool attribute_text(smi_read& r, const nx_pd_attribute& a, int standard) {
  const int pd = static_cast<int>(r.pd);
  // Value data takes precedence over plain values: an attribute that has both goes through the
  // kind-specific writers, and its plain values are not added here.
  if (a.num_value_datas > 0) {
    progress_debug("INFO :    Num attr value_dats = %d\n", a.num_value_datas);
    if (r.d->dim_type == 14) {
      if (standard == 1) add_jis_surface_finish_text_to_dim2(r.d, &a);
      else if (standard == 2) add_ansi_surface_finish_text_to_dim2(r.d, &a);
      else add_surface_finish_text_to_dim2(r.d, &a);
    } else if (r.d->dim_type == 27) {
      add_locator_designator_text_to_dim2(r.d, &a);
    } else {
      std::string notice;
      add_product_def_text_to_dim2(r.d, &a, r.pd_type, &notice);
      // The order of these tests matters. The notice goes to slot 0 from whichever instance of the
      // top part carries it, and the slot number is compared only afterwards to note that slot 0
      // is the one being read. Testing gco_id first would lose notices met by later instances.
      if (!notice.empty() && r.top_part && set_notice_text_attr(r.block, 0, notice) == 0 && r.gco_id == 0)
        r.notice_on_self = 1;
    }
  } else if (a.num_values > 0) {
    add_pd_attribute_values_to_dim2(r.d, &a);
  } else {
    // An attribute without values (an empty note) has no text to give; the instance keeps
    // the texts of its other attributes rather than being lost for it.
    progress_info("INFO : product definition tag %d (attr type %d): attribute '%s' has no values\n", pd,
                  r.pd_type, str(a.name));
    // Returning here skips the text count below. An empty attribute that comes first would
    // otherwise fail the instance before a later attribute could supply its text.
    ++r.empty_attributes;
    return true;
  }
  // The count covers the whole record, not just this attribute. If the first attribute gave one
  // text and the second adds none, ntext is still 1 and the second passes; the test fails only
  // while the record has no text so far.
  if (r.d->ntext <= 0) {
    progress_error("ERROR: processing product definition tag %d (attr type %d)\n", pd, r.pd_type);
    run_status.dropped = 1;  // the instance read gives no entity
    return false;
  }
  return true;
}

// Appends one datum to the record for each referenced solid face or edge and marks the record
// associative once one is stored. References of other types, or whose type cannot be asked, are
// passed over, so ndatum can end up smaller than the number of references.
void add_reference_datums(smi_read& r, const nx_pd_product_definition_data& data) {
  progress_debug("INFO : No of geometry references = %d\n", data.num_geometry_references);
  for (int i = 0; i < data.num_geometry_references; ++i) {
    const tag_t ref = data.geometry_references[i];
    int type = 0, sub = 0;
    const int st = UF_OBJ_ask_type_and_subtype(ref, &type, &sub);
    if (st != 0) report_uf_error("calling UF_OBJ_ask_type_and_subtype", st);
    progress_debug("     : ref %d (tag %d) is type (%d, %d)\n", i, static_cast<int>(ref), type, sub);
    if (st != 0 || type != UF_solid_type || (sub != UF_solid_face_subtype && sub != UF_solid_edge_subtype)) continue;
    auto* e = new (std::nothrow) gco::dim_datum;
    // The pointer array grows by one per reference: with ndatum 2, three places are allocated, two
    // are copied and the new datum goes to index 2. Both allocations are checked before the record
    // is touched, so running out of memory leaves the earlier datums and their count intact.
    auto** list = new (std::nothrow) gco::dim_datum*[static_cast<size_t>(r.d->ndatum) + 1];
    if (!e || !list) {
      delete e;
      delete[] list;
      progress_error("ERROR : no memory for the datums of smart PMI %d\n", static_cast<int>(r.tag));
      return;
    }
    e->he_id = static_cast<int32_t>(ref);
    e->picture = r.d->picture_number;
    // The datum type tells a face (9) from an edge (8); the filter above lets no other subtype
    // reach this line.
    e->type = sub == UF_solid_face_subtype ? 9 : 8;
    e->dim_point = 0;
    for (int k = 0; k < r.d->ndatum; ++k) list[k] = r.d->datum[k];
    list[r.d->ndatum] = e;
    // Frees only the old pointer array; the datums it pointed to now belong to the new one.
    delete[] r.d->datum;
    r.d->datum = list;
    ++r.d->ndatum;
    r.d->associative = 'y';
  }
}

// Builds the record when the product definition has attribute information: the kind comes from its
// type, the texts from the product attributes, the datums from its geometry references.
// place.success tells the caller whether the record is worth keeping. A failed attribute clears it
// but the loop goes on, and nothing later in this function sets it again.
void first_path(smi_read& r, const nx_pd_product_definition_data& data) {
  const nx_pd_attribute_info& info = *data.attribute_info;
  r.pd_type = info.type;
  progress_info("INFO : Attr Type = %d\n", info.type);
  progress_info("     : Attr Group = '%s'\n", str(info.group));
  progress_info("     : Attr Name = '%s'\n", str(info.name));
  progress_info("     : Attr SymbolDisp = '%s'\n", str(info.symbol_display));
  // A roughness of -1 stands for no surface finish code and a standard of -1 for one not yet
  // known. Only type 9 changes them, so attribute_text sees -1 for the other types.
  int dim_type = 0, sub_type = 0, roughness = -1, standard = -1;
  if (info.type == 9) {
    roughness = parse_surface_finish_symbol(str(info.symbol_display), &standard);
    // The annotation is asked for its standard only when the symbol string did not settle it.
    if (standard == -1) get_pmi_surface_finish_standard(r.tag, &standard);
  }
  if (smart_model_instance_kind(info.type, roughness, &dim_type, &sub_type) != 0) {
    progress_info("INFO : Product definition type %d not currently supported\n", info.type);
  } else {
    r.place.success = 1;
    // set_record stores the new record in the slot as well, so the attribute writers working on
    // the block find it there. A failed allocation leaves both pointers null and success is
    // withdrawn.
    set_record(r, create_dimension2(1));
    if (!r.d) {
      r.place.success = 0;
      return;
    }
    r.d->dim_type = dim_type;
    r.d->sub_type = sub_type;
    if (roughness >= 0) progress_info("INFO : Dim roughness type = %d\n", roughness);
    r.place.text_index = r.d->ntext;

    int n = 0;
    int* ids = nullptr;
    const int st = UF_PD_ask_product_attributes(r.pd, &n, &ids);
    if (st != 0) report_uf_error("calling UF_PD_ask_product_attributes", st);
    if (st == 0 && n > 0 && ids) {
      progress_debug("INFO : Product has %d attributes\n", n);
      for (int i = 0; i < n; ++i) {
        nx_pd_attribute a;
        const int s2 = UF_PD_ask_product_attribue_data(r.pd, ids[i], &a);
        if (s2 != 0) {
          report_uf_error("calling UF_PD_ask_product_attribue_data", s2);
          continue;
        }
        log_attribute(ids[i], a);
        if (!attribute_text(r, a, standard)) r.place.success = 0;
        // Done even when the attribute gave no text, because this is also what passes its NX
        // memory on to be freed.
        keep_attribute(r, a);
      }
    }
    UF_free(ids);
    // Catches the case attribute_text lets through: two empty attributes leave ntext at 0 and the
    // instance is dropped, while one empty and one with text keep it. Without any attribute,
    // empty_attributes is 0 and this test does not apply.
    if (r.place.success && r.empty_attributes > 0 && r.d->ntext <= 0) {
      progress_error("ERROR: processing product definition tag %d (attr type %d) NO values\n",
                     static_cast<int>(r.pd), r.pd_type);
      r.place.success = 0;
      run_status.dropped = 1;  // the instance read gives no entity
    }
    // Runs after the texts so that no datums are built for a record already given up. The
    // pmi_assoc_body_prefer option turns the face and edge references off.
    if (r.place.success && data.num_geometry_references > 0 && data.geometry_references &&
        !nx_read_options.pmi_assoc_body_prefer)
      add_reference_datums(r, data);
  }
  // These texts go to the log only, and do so for unsupported types too; the record's texts come
  // from the product attributes above.
  for (int i = 0; i < info.num_texts && info.texts; ++i) {
    const nx_pd_text& t = info.texts[i];
    progress_debug("INFO : PD Text Title = '%s'\n", str(t.title));
    for (int k = 0; k < t.num_strings && t.strings; ++k) progress_debug("PD Text String : '%s'\n", str(t.strings[k]));
  }
}

// Used when the definition data cannot be read or has no attribute information. There is no
// product type to choose a kind from, so the record is a plain text one (9, -1).
void second_path(smi_read& r) {
  int n = 0;
  int* ids = nullptr;
  const int st = UF_PD_ask_product_attribues(r.pd, &n, &ids);
  if (st != 0) report_uf_error("calling UF_PD_ask_product_attribues", st);
  for (int i = 0; st == 0 && ids && i < n; ++i) {
    nx_pd_attribute a;
    const int s2 = UF_PD_ask_product_attribue_data(r.pd, ids[i], &a);
    if (s2 != 0) {
      report_uf_error("calling UF_PD_ask_product_attribue_data", s2);
      continue;
    }
    log_attribute(ids[i], a);
    // Each readable attribute starts a new record and set_record frees the one before, so with
    // three such attributes the record of the third is what remains in the slot.
    set_record(r, create_dimension2(1));
    if (!r.d) {
      // `a` has not yet been handed to keep_attribute, so it has to be freed here before leaving
      // the loop.
      UF_PD_free_product_attribute(&a);
      r.place.success = 0;
      break;
    }
    r.d->dim_type = 9;
    r.d->sub_type = -1;
    r.place.success = 1;
    r.place.text_index = 0;
    if (a.num_values > 0) {
      // No product type or notice to hand on here: the typed values as a text.
      add_pd_attribute_values_to_dim2(r.d, &a);
    } else if (a.type == 0) {
      // An attribute of type 0 without values still gets one text block with a single new line in
      // it, so the record does not stay without texts.
      gco::Gco_char_block2* t = create_dim2_char_block(0);
      gco::stxt* s = create_dim2_text(0);
      if (t && s) {
        t->text_type = 11;
        t->nlines = 1;
        append_dim2_stxt(t, s);
        // Each pointer is cleared once its object has a new owner: the line belongs to the block,
        // and the block to the record if the append returned 0. The two frees below then release
        // only what was never attached.
        s = nullptr;
        if (append_dim2_text(r.d, t) == 0) t = nullptr;
      }
      free_dim2_stxt(&s);
      free_dim2_texts(&t);
    }
    keep_attribute(r, a);
  }
  UF_free(ids);
}

// Despite its name this does more than log: it overwrites the leader orientation, stub size and
// arrow line font in r.place. It runs after the placement and before add_smart_instance_leader, so
// the placement works with the values of read_preferences and the leader with these. Moving the
// call would change which values each of them sees.
void log_only_asks(smi_read& r) {
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  if (UF_DRF_ask_object_preferences(r.tag, mpi, mpr, rad, dia) == 0) {
    // Replaces the -1 set by read_preferences, and with it decides whether
    // add_smart_instance_leader has a side to choose. If the ask fails, the -1 stays.
    r.place.leader_orientation = mpi[1];
    r.place.stubb_size = mpr[9];
    r.place.arrow_line_font = mpi[48];
  }
  if (r.pd) {
    const int st = UF_DRF_ask_object_preferences(r.pd, mpi, mpr, rad, dia);
    if (st != 0 && ug_read_state.debug) report_uf_error("calling UF_DRF_ask_object_preferences:pd", st);
    // The product definition's own font wins over the instance's when both can be read.
    if (st == 0) r.place.arrow_line_font = mpi[48];
  }
  nx_drf_lettering_preferences lettering;
  int st = UF_DRF_ask_lettering_preferences(&lettering);
  if (st != 0 && ug_read_state.debug) report_uf_error("calling UF_DRF_ask_lettering_preferences:smi", st);
  int n = 0;
  st = UF_GDT_ask_num_leaders(r.tag, &n);
  if (st != 0) report_uf_error("calling UF_GDT_ask_num_leaders", st);
  else progress_debug("INFO : UF_GDT_ask_num_leaders (smi) = %d\n", n);
  if (r.pd) {
    n = 0;
    st = UF_GDT_ask_num_leaders(r.pd, &n);
    if (st != 0) report_uf_error("calling UF_GDT_ask_num_leaders", st);
    else progress_debug("INFO : UF_GDT_ask_num_leaders (pd) = %d\n", n);
  }
  int flag = 0;
  st = UF_DRF_is_pmi_display_instance(r.tag, &flag);
  if (st != 0) report_uf_error("calling UF_DRF_is_pmi_display_instance", st);
  st = UF_DRF_is_inherited_pmi(r.tag, &flag);
  if (st != 0) report_uf_error("calling UF_DRF_is_inherited_pmi", st);
  tag_t parent = 0;
  st = UF_DRF_ask_parent_of_inherited_pmi(r.tag, &parent);
  if (st != 0) report_uf_error("calling UF_DRF_ask_parent_of_inherited_pmi", st);
}

// A dimension2 an earlier call left in the slot (its annotation data could not be read)
// would be lost when the pointer is cleared.
void clear_slot(gco_slot& s) {
  // The record's leading 32-bit value is compared with the type code before the cast, so a record
  // of another kind is not passed to free_dimension2. A missing header marks the leftover of a
  // read that was not completed.
  if (s.record && !s.header && *static_cast<const int32_t*>(s.record) == GCO_DIMENSION2) {
    auto* old = static_cast<gco::dimension2*>(s.record);
    free_dimension2(&old);
  }
  s.record = nullptr;
}

}  // namespace

// Examples: type 9 with roughness 3 gives 14 and 3, type 9 with -1 gives 14 and 21, and type 5
// gives 9 and -1. Types 0 and 18 return -1, which first_path takes as unsupported and builds no
// record for.
int smart_model_instance_kind(int type, int roughness, int* dim_type, int* sub_type) {
  if (type < 1 || type > 17 || !dim_type || !sub_type) return -1;
  switch (type) {
    case 9: *dim_type = 14, *sub_type = roughness < 0 ? 21 : roughness; break;
    case 12: *dim_type = 13, *sub_type = -1; break;
    case 13: *dim_type = 28, *sub_type = -2; break;
    default: *dim_type = 9, *sub_type = -1; break;
  }
  return 0;
}

// The order of steps carries the read: slot cleared, preferences read, product definition found,
// record built by one of the two paths, placement, detail reader, leader, and last the annotation
// data, which decides whether the entity counts. The return value tells the caller nothing;
// success shows in *count having moved on.
int RD_smart_model_instance_UG(tag_t tag, int /*subtype*/, int layer, gco_block* block, int* count, int top_part) {
  if (ug_read_state.trace) progress_debug("DEBG : Begin RD_smart_model_instance_UG\n");
  // The capacity test comes before the slots test because growing may be what provides the slots.
  if (!block || !count || *count < 0 || (*count >= block->capacity && grow_gco_block(block, *count + 1) != 0) ||
      !block->slots) {
    progress_error("ERROR : RD_smart_model_instance_UG - no slot to read smart PMI %d into\n", static_cast<int>(tag));
    if (ug_read_state.trace) progress_debug("DEBG : End RD_smart_model_instance_UG [0]\n");
    return 0;
  }
  smi_read r;
  r.tag = tag;
  r.gco_id = *count;
  r.block = block;
  r.top_part = top_part;
  r.place.tag = tag;
  clear_slot(block->slots[r.gco_id]);
  const int block_count = block->count;
  // Raised for the time of the read only. With *count and the block count both at 4, the count
  // becomes 5 here; it stays so if the slot gets its header and goes back to 4 at the end if not.
  if (block->count <= r.gco_id) block->count = r.gco_id + 1;  // the attribute writers see the slot

  trace_relations(tag);
  double scale = 0.0;
  int st = UF_SO_ask_scale_of_xform(tag, &scale);
  if (st != 0 && ug_read_state.debug) report_uf_error("calling UF_SO_ask_scale_of_xform", st);
  if (st == 0) progress_info("UF_SO_ask_scale_of_xform gives scale = %f\n", scale);
  read_preferences(r);
  int type = 0, sub = 0;
  st = UF_OBJ_ask_type_and_subtype(tag, &type, &sub);
  if (st != 0) report_uf_error("calling UF_OBJ_ask_type_and_subtype", st);
  progress_info("INFO : Tag (smi_tag) %d is ptype %d, stype %d\n", static_cast<int>(tag), type, sub);

  // The product definition may only be had with the instance's own part displayed.
  const tag_t display = UF_PART_ask_display_part();
  bool changed = false;
  st = UF_PD_ask_product_definition_from_instance(tag, &r.pd);
  if (st != 0 || !r.pd) {
    tag_t owner = 0;
    // The part is switched only when the owner is known and is not already displayed. `changed`
    // records a switch that succeeded, so the original display part is put back at the end.
    if (UF_OBJ_ask_owning_part(tag, &owner) == 0 && owner && owner != display) {
      const int s2 = UF_PART_set_display_part(owner);
      report_uf_error("calling UF_PART_set_display_part", s2);
      if (s2 == 0) {
        changed = true;
        r.pd = 0;
        st = UF_PD_ask_product_definition_from_instance(tag, &r.pd);
      }
    }
  }
  nx_pd_product_definition_data* data = nullptr;
  if (st != 0 || !r.pd) {
    report_uf_error("calling UF_PD_ask_product_definition_from_instance", st);
    progress_info("Error %d for pd from instance %d\n", st, static_cast<int>(tag));
    // A zero tag keeps log_only_asks from querying the definition. No path has run in this case,
    // so success is 0 and the record pointer null when the placement is called.
    r.pd = 0;
  } else {
    progress_debug("INFO : PD tag %d from instance %d\n", static_cast<int>(r.pd), static_cast<int>(tag));
    st = UF_OBJ_ask_type_and_subtype(r.pd, &type, &sub);
    if (st != 0) report_uf_error("calling UF_OBJ_ask_type_and_subtype", st);
    progress_debug("INFO : Tag (pd) %d is ptype %d, stype %d\n", static_cast<int>(r.pd), type, sub);
    st = UF_PD_ask_product_definition_data(r.pd, &data);
    progress_debug("irc for ask product def data %d\n", st);
    report_uf_error("calling UF_PD_ask_product_definition_data", st);
    // The presence of attribute information, not the return code alone, selects the path, since
    // first_path dereferences it without a test.
    if (st == 0 && data && data->attribute_info) first_path(r, *data);
    else second_path(r);
  }

  place_smart_model_instance(&r.place, r.d, block, r.gco_id);
  log_only_asks(r);
  if (r.place.success && r.d) {
    gco_slot& s = block->slots[r.gco_id];
    s.id = static_cast<int>(tag);
    // The detail readers complete only a slot that says it holds a dimension2; the header is
    // taken off again below when the annotation data cannot be read.
    if (!s.header) s.header = create_entity_header(600, GCO_DIMENSION2, layer, 'm', 'y', 'y', 'n');
    if (r.have_last) {
      // The detail reader gets a copy of the slot number as its running count, so whatever it does
      // with it does not move the caller's *count.
      int running = r.gco_id;
      get_pmi_note_data(tag, &r.last, r.gco_id, block, &running);
    }
    // Taken from the slot again because the detail reader works on the block and may have replaced
    // the record there. The leader must go on the record now in the slot.
    r.d = static_cast<gco::dimension2*>(block->slots[r.gco_id].record);
    add_smart_instance_leader(&r.place, r.d, block, r.gco_id);
  }
  if (data) UF_PD_free_product_definition_data(&data);
  // Only now may the last attribute go, as the detail reader above was its final user.
  if (r.have_last) UF_PD_free_product_attribute(&r.last);

  tag_t ann = tag;
  const int mask[4] = {1, 1, 1, 1};
  int cycle = 0, ann_data[NXK_ANN_DATA] = {}, ann_type = 0, form = 0, n = 0;
  double origin[2] = {0, 0}, radius_angle = 0.0;
  // One ask with the cycle at its starting value is enough: only the status matters below, and the
  // returned cycle is just logged.
  const int ann_st = UF_DRF_ask_ann_data(&ann, mask, &cycle, ann_data, &ann_type, &form, &n, origin, &radius_angle);
  if (ann_st == 0) progress_debug("UF_DRF_ask_ann_data returns 0 : cycle %d\n", cycle);
  else report_uf_error("calling UF_DRF_ask_ann_data", ann_st);

  gco_slot& slot = block->slots[r.gco_id];
  r.d = static_cast<gco::dimension2*>(slot.record);
  if (r.place.success && r.d) {
    if (ann_st == 0) {
      // The provisional header, and whatever the detail reader did to it, is exchanged for a fresh
      // one.
      if (slot.header) free_entity_header(&slot.header);
      slot.header = create_entity_header(600, GCO_DIMENSION2, layer, 'm', 'y', 'y', 'n');
      if (slot.rels) free_relations(&slot.rels);
      // Attributes are dropped as a whole, so they are kept whenever the slot holds one that this
      // read needs: the extents attribute of the placement or the notice placed on slot 0.
      if (!r.place.extents_computed && !r.notice_on_self && slot.attrs) free_attributes(&slot.attrs);
      slot.id = static_cast<int>(tag);
      if (write_options.pmi_attr) {
        append_pmi_unicode_attr(block, r.gco_id, "Smart Dim - Test only");
        set_pmi_polyline_attrs(block, r.gco_id);
      }
      if (nx_read_options.rddim_diags) dump_gco_dimension2(r.d);
    } else if (slot.header) {
      // Without annotation data the record stays in the slot but loses its header, so it is not
      // counted. The next read into the same slot frees it through clear_slot.
      free_entity_header(&slot.header);
    }
    if (slot.header) ++*count;
  } else {
    free_dimension2(&r.d);
    // The slot still holds the pointer that was just freed, so it has to be cleared too.
    slot.record = nullptr;
    if (slot.header) free_entity_header(&slot.header);
  }
  // The header is the mark of a finished entity; without one, the block count returns to its value
  // before the read and the slot can be used again.
  if (!slot.header) block->count = block_count;

  if (changed) report_uf_error("calling UF_PART_set_display_part (back to current)", UF_PART_set_display_part(display));
  if (ug_read_state.trace) progress_debug("DEBG : End RD_smart_model_instance_UG [0]\n");
  return 0;
}
