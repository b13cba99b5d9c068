/*
 * Turns the tagged objects of one NX part into entities in a gco block of fixed size. read_ug_gco
 * takes the tags in order, picks a reader by NX type and passes what it left, through one
 * ug_object_read_state, to a common tail that completes, drops or reports the entity. A reader
 * that finishes its own entities sets outcome -2 and report 0, so that the tail leaves them alone.
 * GD+T relations, PMI names and 3D views come after the loop because they work on the slots it
 * filled. The reader tables, ug_gco_read and the option globals are shared state, so two reads
 * must not overlap.
 */
#include "dbio/src/UG/RD_UG/ug_read_gco.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "dbio/src/UG/RD_UG/drafting/dimension_read.h"
#include "dbio/src/UG/RD_UG/drafting/drafting_aid_read.h"
#include "dbio/src/UG/RD_UG/drafting/tabular_note_stroke.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_info_rd.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_tree_names.h"
#include "dbio/src/UG/RD_UG/pmi/smart_model_instance.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_datum_axes.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/views/ug_3d_view_dep_ents.h"
#include "dbio/src/UG/RD_UG/ug_solid_read.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/RD_UG/views/ug_view_pmi.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/int_sort.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_regions.h"

// State of the current call, shared with the body steps and the caller. read_ug_gco restarts the
// tallies and counters itself but leaves time_out_state as it finds it.
ug_gco_read_rec ug_gco_read;

// Puts time_out_state back to its default too, which read_ug_gco does not do between parts.
void reset_ug_gco_read() { ug_gco_read = ug_gco_read_rec{}; }

// Leaves word, kind and created_facet_model as the previous object set them; the last must outlive
// one object because the tail of a solid uses it.
void reset_object_read_state(ug_object_read_state* state) {
  state->first_gco = -1;
  state->extents_mode = -1;
  state->stroked_gco = -1;
  state->semantic_gco = -1;
  state->outcome = 0;
  state->report = 1;
  state->he_id = -1;
}

namespace {

// Both the return value and the run's read_status after a timeout, distinct from the -1 that a
// null block or a failed body preparation gives.
constexpr int kTimedOut = -1001;

// The slot-array readers on the block's count.
int aid_stroke(tag_t t, int s, gco_block* b, int* c) { return RD_drafting_aid2_stroke_UG(t, s, b, c); }
int aid_semantic(tag_t t, int s, gco_block* b, int* c) { return RD_drafting_aid2_UG(t, s, b, c); }
// The dimension and tabular note readers get the bare slot array without its capacity, so their
// callers must make sure that the slot at the count exists.
int dim_semantic(tag_t t, gco_block* b, int* c) { return RD_dimension2_UG(t, b->slots, c); }
int dim_stroke(tag_t t, int s, gco_block* b, int* c) { return RD_dimension2_stroke_UG(t, s, b->slots, c); }
int tabular_stroke(tag_t t, int s, gco_block* b, int* c) {
  return RD_tabular_note_stroke_UG(t, s, b->slots, c);
}

// Filled by position, in the member order of ug_gco_pmi_readers. Several entries share one
// signature, so swapping two of them would still compile and send objects to the wrong reader.
const ug_gco_pmi_readers kRealPmi = {aid_stroke,       aid_semantic,     dim_semantic,
                                     dim_stroke,       tabular_stroke,   RD_pmi_region_UG,
                                     RD_smart_model_instance_UG, RD_GDT_info_UG,
                                     RD_GDT_stroke_info_UG};
// The body steps on the block: each works on its slots and count.
int prepare_bodies(tag_t* tags, int count, gco_block* b) {
  return prepare_feature_bodies(tags, count, b->slots, b->count, b->capacity);
}
// The loop ignores this return value and reads the outcome from st, so a replacement step must set
// st->outcome as well.
int body_step(tag_t tag, int layer, gco_block* b, const char* part_name, ug_object_read_state* st) {
  read_ug_body(tag, layer, b->slots, b->capacity, &b->count, part_name, st);
  return st->outcome;
}
int facet_model_step(tag_t tag, int layer, gco_block* b, ug_object_read_state* st) {
  read_ug_facet_model(tag, layer, b->slots, b->capacity, &b->count, st);
  return st->outcome;
}
int associate_step(tag_t tag, gco_block* b, int fsol_slot, ug_object_read_state* st) {
  associate_ug_facet_model(tag, b->slots, b->capacity, b->count, fsol_slot, st);
  return 0;
}
int created_facet_model_step(gco_block* b, int layer, ug_object_read_state* st) {
  read_created_facet_model(b->slots, b->capacity, &b->count, layer, st);
  return 0;
}
int replace_solids_step(gco_block* b, int first, ug_reader_tallies* tallies) {
  replace_solids_by_fsols(b->slots, first, b->count, *tallies);
  return 0;
}
int release_step() {
  release_feature_bodies();
  return 0;
}

const ug_gco_body_steps kRealBodies = {prepare_bodies,           body_step,          facet_model_step,
                                       associate_step,           created_facet_model_step,
                                       replace_solids_step,      release_step};
// The tables in use. They are copies, so a table handed to a setter need not outlive the call, and
// a null pointer brings the real functions back.
ug_gco_pmi_readers pmi = kRealPmi;
ug_gco_body_steps bodies = kRealBodies;

// LIST_ENTITIES: unset 0; empty 2; all digits the number; anything else 0.
int listing_level() {
  const char* v = std::getenv("LIST_ENTITIES");
  if (!v) return 0;
  if (!*v) return 2;
  // One character that is no digit rejects the whole value: "12" gives 12, while "-1" and "1 "
  // give 0. The cast keeps isdigit defined for bytes above 127.
  for (const char* p = v; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  return std::atoi(v);
}

// The finished text is passed as an argument of "%s", so a percent sign in the lead is never taken
// as a format.
void log_time(const char* lead) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, " (%02d:%02d:%02d)", local.tm_hour, local.tm_min, local.tm_sec);
  progress_info("%s\n", (std::string(lead) + stamp).c_str());
}

// The listing line of an NX type; -1 not tallied (164, or 139 unless read_facet is 1);
// -2 a type without a row.
int tally_line(int type) {
  switch (type) {
    case 2: return UG_TALLY_POINTS;
    case 3: return UG_TALLY_LINES;
    case 5: return UG_TALLY_CIRCLES;
    case 6: return UG_TALLY_CONICS;
    case 9: return UG_TALLY_SPLINES;
    case 43: return UG_TALLY_BSURFACES;
    case 46: case 197: return UG_TALLY_PLANES;
    case 70: return UG_TALLY_SOLIDS;
    // Other nonzero read_facet values, or create_facet, still have the facet model read; it is
    // then missing from the listing and not counted among the others.
    case 139: return nx_read_options.read_facet == 1 ? UG_TALLY_FSOLS : -1;
    case 25: case 151: case 158: return UG_TALLY_DRAFT;
    case 26: return UG_TALLY_DIMENSIONS;
    case 63: return UG_TALLY_COMPONENTS;
    case 45: case 196: return UG_TALLY_CSYS;
    case 251: return UG_TALLY_GDT;
    // Counted, but print_listing stops before this index, so tabular notes get no row.
    case 165: return UG_TALLY_TABULAR;
    case 164: return -1;
    default: return -2;
  }
}

// The format goes to both outputs with one int, so it must hold exactly one integer conversion.
void both(const char* fmt, int value) {
  screen_message(fmt, value);
  progress_read(fmt, value);
}

void print_listing(const char* part_name, const ug_reader_tallies& t) {
  // Indexed by the UG_TALLY_ values: the order of the rows must follow theirs, and a new kind
  // needs its row at the same position.
  static const char* const lines[UG_TALLY_TABULAR] = {
      "  Points       - %d\n", "  Lines        - %d\n", "  Circles      - %d\n",
      "  Conics       - %d\n", "  Splines      - %d\n", "  B-surfaces   - %d\n",
      "  Planes       - %d\n", "  Solids       - %d\n", "  Fsols        - %d\n",
      "  Draft        - %d\n", "  Dimensions   - %d\n", "  Components   - %d\n",
      "  GDT Features   - %d\n", "  Coord Sys    - %d\n", "  Others       - %d\n"};
  screen_message(" \n");
  progress_read(" \n");
  screen_message(" List of entities in NX part (%s):-\n", part_name);
  progress_read(" List of entities in NX part (%s):-\n", part_name);
  screen_message(" +--------------------------+\n");
  progress_read(" +--------------------------+\n");
  for (int i = 0; i < UG_TALLY_TABULAR; ++i)
    if (t.count[i] > 0) both(lines[i], t.count[i]);
  screen_message(" +--------------------------+\n");
  progress_read(" +--------------------------+\n");
  screen_message(" \n");
  progress_read(" \n");
}

// A failed switch is reported and the read goes on with the part that was displayed before.
void make_part_displayed(const char* part_name) {
  const tag_t part = UF_PART_ask_part_tag(part_name);
  if (part == UF_PART_ask_display_part()) return;
  report_uf_error("UF_PART_set_display_part to input part", UF_PART_set_display_part(part));
}

// Tested against the capacity and not the count, because readers fill the free slot at the count
// before the count moves. Callers also use a null result as the sign that there is no room.
gco_slot* slot_at(gco_block* b, int i) {
  return b->slots && i >= 0 && i < b->capacity ? &b->slots[i] : nullptr;
}

// Tells whether a reader really made something; the readers' return codes alone do not decide it.
bool has_record(gco_block* b, int i) {
  const gco_slot* s = slot_at(b, i);
  return s && s->record;
}

// Frees what a reader left in a slot that will not be finished.
void drop_slot(gco_block* b, int i) {
  gco_slot* s = slot_at(b, i);
  if (!s || (!s->record && !s->header && !s->attrs && !s->rels)) return;
  // A reader leaves records without headers: a record leads with its type code.
  if (s->record && !s->header) {
    // The header is built from this code so that the delete below has an entity type to go by. A
    // code outside 1 to GCO_MAX_TYPE gets no header.
    const int code = *static_cast<const int*>(s->record);
    if (code > 0 && code <= GCO_MAX_TYPE) s->header = create_entity_header(601, code);
  }
  delete_gco_entity(b->slots, i);
  // Clears the NX tag from the slot, so that a later search by id cannot match an object that was
  // dropped.
  s->id = GCO_SLOT_UNUSED;
  s->second_id = -1;
}

// The NX name of an object as the TAG of slot gco_id.
void name_as_tag(tag_t tag, gco_block* b, int gco_id) {
  if (!nx_read_options.read_name) return;
  char name[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(tag, name, &length);
  if (length < 1) return;
  if (std::getenv("QVL_DEBUG"))
    progress_debug("Adding NX entity name '%s', (length = %d) as tag attr to gco id %d\n", name,
                   length, gco_id);
  add_tag_attr(b, gco_id, name);
}

// Log, colour, material name and name of the first entity a self-finishing reader added.
void decorate_first(tag_t tag, int layer, int colour, int rgb, const char* word, gco_block* b,
                    int first, int result) {
  // A nonzero result only suppresses the log line: the entity exists, so it still gets its colour
  // and name. An rgb of 0 is a colour; -1 means none.
  if (result == 0) log_processed_ug_entity(tag, layer, word, first, colour);
  if (rgb > -1) {
    set_colour_attribute(b, first, UG_RGB_COLOUR_SCHEME, rgb, 'k');
    const std::string name = get_ug_colour_name(colour);
    if (!name.empty()) set_material_name_attr(b, first, name.c_str(), 0);
  }
  name_as_tag(tag, b, first);
}

// What is known of an object before its reader is chosen. The PMI readers take it as const and put
// their results into the read state.
struct object_ctx {
  tag_t tag = NULL_TAG;
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, rgb = -1;
  bool qualifies = false;  // drafting and PMI read in this part
  bool top_part = false;
};

// A quiet skip: the tail does not report it, but the tag joins the list that
// get_pmi_instance_names receives after the loop.
void skip_pmi(ug_object_read_state* st, std::vector<tag_t>* unread, tag_t tag) {
  st->outcome = -2;
  st->report = 0;
  add_unread_pmi_tag(unread, tag);
}

// Skipped because the run reads no drafting or PMI here: counted for the run log.
void not_read(ug_object_read_state* st, std::vector<tag_t>* unread, tag_t tag) {
  skip_pmi(st, unread, tag);
  ++ug_gco_read.pmi_not_read;
}

// Mode 1 makes the stroked entity, mode 2 the semantic one, mode 3 both. In mode 3 the semantic
// twin takes the lower slot although the stroke is read first. With a count of 10, slot 10 is
// reserved and the stroke goes into slot 11.
void read_drafting_aid(const object_ctx& o, gco_block* b, ug_object_read_state* st,
                       std::vector<tag_t>* unread) {
  const int mode = nx_read_options.read_pmi;
  st->word = "drafting aid2";
  st->kind = GCO_DIMENSION2;
  st->first_gco = b->count;
  if (!o.qualifies || mode <= 0 || mode > 3) return not_read(st, unread, o.tag);
  const int reserved = b->count;
  // A linked aid that is dropped is reported, as a dimension is: the run lost an object.
  auto dropped = [&]() {
    st->outcome = -2;
    add_unread_pmi_tag(unread, o.tag);
  };
  if (mode == 3) {
    // Two free slots are needed: with capacity 12, a count of 10 passes (11 < 12) and a count of
    // 11 is dropped.
    if (b->count + 1 >= b->capacity) return dropped();  // no room for two
    b->count++;  // the semantic twin's slot
  }
  if (mode == 1 || mode == 3) {
    st->first_gco = b->count;
    // Cleared so that the has_record test below sees this reader's work and not a leftover
    // pointer.
    if (slot_at(b, b->count)) b->slots[b->count].record = nullptr;
    st->outcome = pmi.drafting_aid_stroke(o.tag, o.subtype, b, &b->count);
    if (!has_record(b, st->first_gco)) {
      // Mode 1 skips quietly. Mode 3 gives the reserved slot back and leaves report at 1, so the
      // tail logs the loss.
      if (mode == 1) return skip_pmi(st, unread, o.tag);
      b->count = reserved;
      return dropped();
    }
    st->stroked_gco = st->first_gco;
    st->extents_mode = 0;
  }
  if ((mode == 2 || mode == 3) && st->outcome == 0) {
    const int remembered = b->count;
    const int pcurves = nx_read_options.pmi_pcurves;
    // The semantic reader must write into the reserved slot, so the count steps back for it. The
    // pcurves option is a global, switched off for this one call and restored right after it.
    if (mode == 3) {
      b->count = reserved;
      nx_read_options.pmi_pcurves = 0;
    }
    st->outcome = pmi.drafting_aid(o.tag, o.subtype, b, &b->count);
    st->extents_mode = b->count;
    if (mode == 3) {
      nx_read_options.pmi_pcurves = pcurves;
      // If the stroke reader left the count at 11, this gives 10, the reserved slot, which is the
      // next one to be completed.
      b->count = remembered - 1;
    }
  }
  if (mode != 3) return;
  // The semantic entity is completed here and the stroked one by the common tail, which by then
  // has both slot numbers to pass on.
  if (st->outcome == 0 && has_record(b, reserved)) {
    complete_ug_entity(o.tag, b, reserved, GCO_DIMENSION2, st->word, st->extents_mode,
                       st->stroked_gco, st->semantic_gco);
    st->semantic_gco = reserved;
    return;
  }
  // No semantic twin: the rendered entity moves down into the reserved slot, so that no
  // empty slot is left behind it.
  drop_slot(b, reserved);
  // A failure of the semantic reader gives up the stroked entity as well; the nonzero outcome then
  // makes the tail report the object.
  if (st->outcome != 0) {
    drop_slot(b, st->first_gco);
    b->count = reserved;
    return;
  }
  b->slots[reserved] = b->slots[st->first_gco];
  // After the plain copy two slots hold the same pointers. Emptying the source leaves one owner,
  // so that nothing is freed twice.
  b->slots[st->first_gco] = gco_slot{};
  b->count = reserved;
  st->first_gco = reserved;
  st->stroked_gco = reserved;
}

// Here the semantic entity is read and, in mode 3, completed first, and the stroked one follows at
// the new count. No slot has to be reserved as for a drafting aid.
void read_dimension(const object_ctx& o, gco_block* b, ug_object_read_state* st,
                    std::vector<tag_t>* unread) {
  const int mode = nx_read_options.read_pmi;
  st->word = "dimension";
  st->kind = GCO_DIMENSION2;
  if (!o.qualifies || mode <= 0 || mode > 3) return not_read(st, unread, o.tag);
  st->first_gco = b->count;
  // Leaves report at 1, so a dimension without a record is logged as an error, unlike the quiet
  // skip_pmi.
  auto missing = [&]() {
    st->outcome = -2;
    add_unread_pmi_tag(unread, o.tag);
  };
  if (mode == 2 || mode == 3) {
    if (slot_at(b, b->count)) b->slots[b->count].record = nullptr;
    st->outcome = pmi.dimension(o.tag, b, &b->count);
    if (!has_record(b, st->first_gco)) return missing();
    st->extents_mode = b->count;
    if (mode == 3 && st->outcome == 0) {
      complete_ug_entity(o.tag, b, st->first_gco, GCO_DIMENSION2, st->word, st->extents_mode,
                         st->stroked_gco, st->semantic_gco);
      st->semantic_gco = st->first_gco;
    }
  }
  if ((mode == 1 || mode == 3) && st->outcome == 0) {
    // The loop checked for one free slot only, and the semantic entity may have used it.
    if (b->count >= b->capacity) return missing();
    st->first_gco = b->count;
    b->slots[b->count].record = nullptr;
    st->outcome = pmi.dimension_stroke(o.tag, o.subtype, b, &b->count);
    if (!has_record(b, st->first_gco)) return missing();
    st->stroked_gco = st->first_gco;
    st->extents_mode = 0;
  }
}

void read_region(const object_ctx& o, gco_block* b, ug_object_read_state* st,
                 std::vector<tag_t>* unread) {
  st->word = "drafting aid2";
  st->kind = GCO_DIMENSION2;
  if (!o.qualifies || nx_read_options.read_pmi <= 0) return not_read(st, unread, o.tag);
  st->first_gco = b->count;
  b->slots[b->count].record = nullptr;
  st->outcome = pmi.region(o.tag, o.subtype, b);
  // A count that moved means the region reader finished its entities itself, so the tail must not
  // complete them again. A record left at an unmoved count goes to the tail if the outcome is 0.
  if (b->count > st->first_gco) {
    st->outcome = -2;
    st->report = 0;
    if (nx_read_options.read_attrs) {
      int added = 0;
      add_ug_user_attributes(b, st->first_gco, o.tag, &added);
    }
  } else if (!has_record(b, st->first_gco)) {
    skip_pmi(st, unread, o.tag);
  }
}

void read_smart_pmi(const object_ctx& o, gco_block* b, ug_object_read_state* st,
                    std::vector<tag_t>* unread) {
  const int mode = nx_read_options.read_pmi;
  st->word = "smart pmi";
  st->kind = GCO_DIMENSION2;
  // Mode 1 wants strokes only, so without stroke_pmi there is nothing to make of a smart object.
  if (mode == 1 && !write_options.stroke_pmi) return not_read(st, unread, o.tag);
  if (!o.qualifies || mode <= 0) return not_read(st, unread, o.tag);
  st->first_gco = b->count;
  const int r = pmi.smart_instance(o.tag, o.subtype, o.layer, b, &b->count, o.top_part ? 1 : 0);
  if (b->count > st->first_gco) {
    const int first = st->first_gco;
    if (nx_read_options.read_attrs) {
      int added = 0;
      add_ug_user_attributes(b, first, o.tag, &added);
    }
    decorate_first(o.tag, o.layer, o.colour, o.rgb, st->word, b, first, r);
    // The common tail never sees these entities, so a hidden object has to be marked here.
    if (!o.shown && b->slots[first].header) b->slots[first].header->visible = 'n';
  } else {
    add_unread_pmi_tag(unread, o.tag);
  }
  // Set whether or not something was read: success was decorated above, and a failure is only
  // noted in the unread list.
  st->outcome = -2;
  st->report = 0;
}

void read_tabular_note(const object_ctx& o, gco_block* b, ug_object_read_state* st,
                       std::vector<tag_t>* unread) {
  const int mode = nx_read_options.read_pmi;
  st->word = "drafting aid2";
  st->kind = GCO_DIMENSION2;
  st->first_gco = b->count;
  // Strokes are made in mode 1 only; the branch below leaves report at 1 for modes 2 and 3, so the
  // tail logs an error there.
  if (o.subtype == 1 && o.qualifies && mode == 1) {
    b->slots[b->count].record = nullptr;
    st->outcome = pmi.tabular_note_stroke(o.tag, o.subtype, b, &b->count);
    if (!has_record(b, st->first_gco)) return skip_pmi(st, unread, o.tag);
    st->stroked_gco = st->first_gco;
    st->extents_mode = 0;
  } else if (o.subtype == 1 && o.qualifies && (mode == 2 || mode == 3)) {
    st->outcome = -2;  // reported as failed
  } else {
    st->outcome = -2;
    st->report = 0;
    // Subtype 0 is passed over without a trace, and only subtype 1 counts towards the warning
    // about objects not read.
    if (o.subtype != 0) add_unread_pmi_tag(unread, o.tag);
    if (o.subtype == 1) ++ug_gco_read.pmi_not_read;
  }
}

void read_gdt(const object_ctx& o, gco_block* b, ug_object_read_state* st,
              std::vector<tag_t>* unread) {
  const int mode = nx_read_options.read_pmi;
  st->word = "GD+T Information";
  st->kind = GCO_DIMENSION2;
  // Set before any reader runs, because this function does all the finishing itself. The tail then
  // frees whatever lies in the slot at the count, so an entity stays only if its reader moved the
  // count past it.
  st->outcome = -2;
  st->report = 0;
  if (!o.qualifies || mode <= 0 || mode > 3) {
    ++ug_gco_read.pmi_not_read;
    return (void)add_unread_pmi_tag(unread, o.tag);
  }
  // The reader's return value is ignored; the record decides. In mode 3 this runs twice, so a tag
  // can enter the unread list twice.
  auto run = [&](int (*reader)(tag_t, int, gco_block*, int*)) {
    st->first_gco = b->count;
    if (slot_at(b, b->count)) b->slots[b->count].record = nullptr;
    if (b->count < b->capacity) reader(o.tag, o.subtype, b, &b->count);
    if (has_record(b, st->first_gco))
      log_processed_ug_entity(o.tag, o.layer, st->word, st->first_gco, o.colour);
    else
      add_unread_pmi_tag(unread, o.tag);
  };
  if (mode == 2 || mode == 3) run(pmi.gdt_info);
  if (mode == 1 || mode == 3) run(pmi.gdt_stroke);
}

}  // namespace

const ug_gco_pmi_readers& ug_gco_pmi_readers_in_use() { return pmi; }
void set_ug_gco_pmi_readers(const ug_gco_pmi_readers* readers) { pmi = readers ? *readers : kRealPmi; }
void set_ug_gco_body_steps(const ug_gco_body_steps* steps) { bodies = steps ? *steps : kRealBodies; }

int add_unread_pmi_tag(std::vector<tag_t>* list, tag_t tag) {
  if (!list) return -1;
  try {
    // Grows in steps of 100 just before the list is full: an empty list reserves 100, and with
    // capacity 100 the next growth comes at size 99.
    if (list->size() + 1 >= list->capacity()) list->reserve(list->capacity() + 100);
    list->push_back(tag);
  } catch (const std::bad_alloc&) {
    // The callers here ignore this result, so running out of memory costs a tag in the list but
    // does not stop the read.
    return -1;
  }
  return 0;
}

// Replaces the NX tag in each GD+T relation by the index of the slot holding that tag. Resolved
// entries now hold indexes, so a second pass over the same slots would take those for tags;
// `first` keeps the slots of earlier calls out.
int resolve_gdt_relations(gco_block* block, int first) {
  if (!block || !block->slots) return 0;
  int unresolved = 0;
  for (int i = first < 0 ? 0 : first; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_DIMENSION2 || !s.rels) continue;
    for (int k = 0; k < s.rels->count && s.rels->entries; ++k) {
      relation_entry& e = s.rels->entries[k];
      if (e.code != UG_GDT_RELATION_CODES[0] && e.code != UG_GDT_RELATION_CODES[1]) continue;
      int found = -1;
      // Searches the whole block and not just from `first`, as the referenced entity may come from
      // an earlier call. The first match wins: if slot 12 holds the tag, the relation's id becomes
      // 12.
      for (int j = 0; j < block->count && found < 0; ++j)
        if (block->slots[j].id == e.id) found = j;
      if (found >= 0) {
        e.id = found;
        continue;
      }
      // The entry keeps its NX tag, and the run is marked as read with errors.
      run_status.read_status = 1;
      progress_error("Error - Cannot find GD+T Relationship - NX tag %d\n", e.id);
      ++unresolved;
    }
  }
  return unresolved;
}

// Returns the block's new count, -1 for a null block or failed preparation, or kTimedOut. With
// slots missing, the count comes back unchanged.
int read_ug_gco(gco_block* caller, tag_t* tags, int count, const char* part_name) {
  if (!caller || !caller->slots) return caller ? caller->count : -1;
  const char* name = part_name ? part_name : "";
  // Without tags the loop does nothing, but the steps after it, such as reading the 3D views,
  // still run.
  if (!tags) count = 0;
  // The call never grows the block: every slot index stays valid to the end.
  gco_block view = fixed_block_view(caller->slots, caller->count, caller->capacity);
  gco_block* b = &view;
  // Writes the count back on every way out, the early returns included, so the caller's block
  // covers the slots filled so far.
  struct sync_back {
    gco_block* to;
    const gco_block* from;
    ~sync_back() { to->count = from->count; }
  } sync{caller, b};

  ug_gco_read.tallies = ug_reader_tallies{};
  ug_gco_read.first_slot = b->count;
  ug_gco_read.part_cleaned = 0;
  ug_gco_read.pmi_not_read = 0;
  ug_object_read_state st;
  st.created_facet_model = NULL_TAG;
  if (nx_read_options.create_facet) {
    nx_facet_params fp;
    fp.max_facet_edges = 3;
    report_uf_error("UF_FACET_ask_default_parameters", UF_FACET_ask_default_parameters(&fp));
    ug_gco_read.facet_params = fp;
  }
  ug_gco_read.fsol_kind = nx_read_options.fsol2 ? GCO_FSOL2 : GCO_FSOL;
  const bool top_part = ug_read_state.input_part == name;
  if (nx_read_options.read_assy_pmi && !top_part) make_part_displayed(name);
  const int level = listing_level();
  // Runs before the loop because features can already supply planes, which the loop then
  // recognises by their tag and skips.
  if (write_options.smart && bodies.prepare(tags, count, b) == -1) return -1;

  const bool qualifies = top_part || nx_read_options.read_assy_pmi;
  ug_reader_tallies& tally = ug_gco_read.tallies;
  std::vector<tag_t> unread;
  // A full block ends the loop, and the tags after that point are not read.
  for (int pos = 0; pos < count && b->count < b->capacity; ++pos) {
    if (ug_gco_read.time_out_state == -1 && std::getenv("QV_DIAGS")) {
      const std::string lead = "INFO : Reading entity " + std::to_string(pos) + ", current time is ";
      log_time(lead.c_str());
    } else if (ug_gco_read.time_out_state == 1) {
      log_time("INFO : User specified timeout has expired - aborting UG read, current time is ");
      // Leaves at once, without the relation, name, view and release steps below.
      run_status.read_status = kTimedOut;
      return kTimedOut;
    }
    object_ctx o;
    o.tag = tags[pos];
    o.top_part = top_part;
    o.qualifies = qualifies;
    int font = 0, width = 0;
    ask_ug_object_display_info(o.tag, &o.type, &o.subtype, &o.layer, &o.shown, &o.colour, &font,
                               &width);
    const int line = tally_line(o.type);
    if (line >= 0) {
      // Counted before the filter below, so the listing also covers objects that are not read.
      tally.count[line]++;
    } else if (line == -2) {
      progress_debug("Tag %d Unsupported type = %d, %d\n", static_cast<int>(o.tag), o.type,
                     o.subtype);
      tally.count[UG_TALLY_OTHERS]++;
    }
    o.rgb = get_ug_colour_rgb(o.colour);
    st.report = 1;
    if (is_ug_object_required(o.tag, &o.type, o.layer, o.shown) != 1) continue;

    reset_object_read_state(&st);
    const int first = b->count;
    // Stays valid during the whole object, since the slot array cannot move.
    gco_slot* at = &b->slots[first];
    int faces_first = -1;
    // For readers that add their entities to the block themselves. The reader call is written as
    // the argument, so it has already run when the body compares the count with `first`.
    auto self_finished = [&](const char* word, int kind, int result) {
      st.word = word;
      st.kind = kind;
      if (b->count > first) decorate_first(o.tag, o.layer, o.colour, o.rgb, word, b, first, result);
      st.outcome = -2;
      st.report = 0;
    };
    switch (o.type) {
      // These readers get only the free slot and not the block, so the count stays put and the
      // tail completes the slot at the count.
      case 2: st.word = "point"; st.kind = GCO_POINT; st.outcome = RD_point_UG(o.tag, at); break;
      case 3: st.word = "line"; st.kind = GCO_STRING; st.outcome = RD_line_UG(o.tag, at); break;
      case 5: st.word = "circle"; st.kind = GCO_CONIC; st.outcome = RD_arc_UG(o.tag, at); break;
      case 6: st.word = "conic"; st.kind = GCO_CONIC; st.outcome = RD_conic_UG(o.tag, at); break;
      case 9: st.word = "b-curve"; st.kind = GCO_PCURVE; st.outcome = RD_spline_UG(o.tag, at); break;
      case 43:
      case 46: {
        if (o.type == 46 && write_options.smart) {
          bool done = false;
          // The slot id still holds the NX tag here, which is what makes this comparison work.
          for (int i = 0; i < b->count && !done; ++i) done = b->slots[i].id == o.tag;
          if (done) {
            progress_read("plane (%d) already processed via features\n", static_cast<int>(o.tag));
            st.outcome = -2;
            st.report = 0;
            break;
          }
        }
        int kind = 0, nx_type = 0;
        const char* word = "";
        st.outcome = RD_surface_UG(o.tag, at, &kind, &word, &nx_type);
        st.kind = kind;
        st.word = word;
        break;
      }
      case 164: self_finished("traceline", GCO_PCURVE, RD_traceline_UG(o.tag, o.layer, b)); break;
      case 196: self_finished("datum axis", GCO_STRING, RD_datum_axis_UG(o.tag, o.layer, b)); break;
      case 197: self_finished("datum plane", GCO_PLANE, RD_datum_plane_UG(o.tag, o.layer, b)); break;
      case 45: st.word = "csys"; st.kind = GCO_ESPACE; st.outcome = RD_csys_UG(o.tag, at); break;
      case 70:
        st.word = "solid";
        bodies.body(o.tag, o.layer, b, name, &st);
        break;
      case 201: {
        st.word = "solid faces";
        // One object can give several entities; the tail needs to know where they start.
        faces_first = b->count;
        st.outcome = read_ug_solid_faces(o.tag, o.layer, b);
        // An abandoned read (-99) stays quiet; any other nonzero outcome is reported by the tail.
        if (st.outcome == 0 || st.outcome == -99) st.report = 0;
        break;
      }
      case 139:
        if (nx_read_options.read_facet || nx_read_options.create_facet) {
          st.kind = ug_gco_read.fsol_kind;
          st.word = st.kind == GCO_FSOL2 ? "fsol2" : "fsol";
          bodies.facet_model(o.tag, o.layer, b, &st);
        } else {
          st.outcome = -2;
          st.report = 0;
        }
        break;
      case 25: read_drafting_aid(o, b, &st, &unread); break;
      case 26: read_dimension(o, b, &st, &unread); break;
      case 151: read_region(o, b, &st, &unread); break;
      case 158: read_smart_pmi(o, b, &st, &unread); break;
      case 165: read_tabular_note(o, b, &st, &unread); break;
      case 251: read_gdt(o, b, &st, &unread); break;
      default:
        st.outcome = -2;
        st.report = 0;
        break;
    }

    // Common tail.
    if (st.outcome != 0) {
      // What a failed reader left in the free slot at the count is nobody's.
      drop_slot(b, b->count);
      // Quiet skips have set report to 0; an outcome of -2 with report still 1 is logged like a
      // failure.
      if (st.report == 1) {
        report_ug_id_error(o.tag, st.word);
        run_status.read_status = 1;
      }
      continue;
    }
    // A point leaves first_gco at -1, so with a count of 7 slot 7 is taken; a stroked dimension
    // names its own slot.
    int slot = st.first_gco > 0 ? st.first_gco : b->count;
    if (o.type == 70) {
      if (st.he_id > 0) {
        slot = st.he_id;
      } else {
        progress_error("ERROR: solid he_id (%d) not found \n", static_cast<int>(o.tag));
        slot = st.csg_id;  // the feature route's CSG solid
      }
    } else if (o.type == 201) {
      // With no face added, -1 fails the has_record test, and the branch for empty slots passes
      // this type over.
      slot = b->count > faces_first ? faces_first : -1;
    }
    // A reader that left nothing in the slot gives no entity.
    if (has_record(b, slot) && slot <= b->count) {
      // The slot may lie at the count, when its reader did not advance it, or below it.
      complete_ug_entity(o.tag, b, slot, st.kind, st.word, st.extents_mode, st.stroked_gco,
                         st.semantic_gco);
    } else if (o.type != 70 && o.type != 201) {
      drop_slot(b, slot);
      if (o.type == 25 || o.type == 26 || o.type == 165) add_unread_pmi_tag(&unread, o.tag);
      continue;
    }
    // Filling the last slot marks the run as incomplete, even if this was the last object; the
    // loop condition then stops the read.
    if (b->count >= b->capacity) {
      progress_error("Error - limitting number of entity reads for this part reached\n");
      progress_error("        Please contact Corvane\n");
      run_status.read_status = 1;
    }
    // Comes after the solid is completed and takes a further slot, hence the second check for
    // room.
    if (o.type == 70 && nx_read_options.create_facet && st.created_facet_model != NULL_TAG &&
        b->count < b->capacity)
      bodies.created_facet_model(b, o.layer, &st);
    if (o.type == 139) bodies.associate(o.tag, b, slot, &st);
  }

  // Has to wait for the end of the loop, because an annotation can refer to an object read after
  // it.
  resolve_gdt_relations(b, ug_gco_read.first_slot);
  bodies.replace_solids(b, ug_gco_read.first_slot, &tally);
  // Names are looked up only if a drafting object or dimension was met; GD+T features or tabular
  // notes alone do not lead here.
  if (nx_read_options.read_pmi > 0 && nx_read_options.read_name &&
      tally.count[UG_TALLY_DRAFT] + tally.count[UG_TALLY_DIMENSIONS] > 0) {
    if (!unread.empty()) util_sort_ints(unread.data(), static_cast<int>(unread.size()));
    progress_debug("INFO : calling 'get_pmi_instance_names' for part '%s'\n", name);
    if (nx_read_options.read_assy_pmi && !top_part) make_part_displayed(name);
    get_pmi_instance_names(b, b->count, unread.data(), static_cast<int>(unread.size()));
    // Swapping with an empty vector frees the memory before the views are read, which clear()
    // would not do.
    std::vector<tag_t>().swap(unread);
  }
  if (nx_read_options.read_views > 0 && (top_part || nx_read_options.read_assy_pmi)) {
    const tag_t view_part =
        nx_read_options.internal ? UF_PART_ask_display_part() : UF_PART_ask_part_tag(name);
    // Marks where the views begin, so that the steps below touch just those added now. Only parts
    // below the top one have their view-dependent entities processed here.
    const int first_view = b->count;
    read_3d_views(view_part, b, &b->count);
    check_view_dependent_pmi(view_part, b, ug_gco_read.first_slot, &b->count);
    if (b->count > first_view && !top_part) {
      process_3d_view_dep_ents(b, first_view, b->count);
      if (nx_read_options.print_vismask)
        for (int s = first_view; s < b->count; ++s)
          if (b->slots[s].header && b->slots[s].header->type == GCO_VIEW_3D)
            print_view_vis_bitmask(b, s);
    }
  }
  bodies.release();
  if (ug_gco_read.pmi_not_read > 0) {
    // Left out by the run's own keywords: counted, and no loss.
    progress_warn("WARNING : %d drafting and PMI objects of part %s not read (PMI read mode %d%s)\n",
                  ug_gco_read.pmi_not_read, name, nx_read_options.read_pmi,
                  qualifies ? "" : ", not the top part: read_assy_pmi reads them");
  }
  // Printed last, so changes made to the tallies by the replace_solids step show in the listing.
  if (level > 0) print_listing(name, tally);
  return b->count;
}
