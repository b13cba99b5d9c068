// Sketches with dimensions and geometric constraints.
#include "dbio/src/UG/features/sketch_constraints_ug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/features/feature_refs_ug.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/features/ug_sketches.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/expression.h"
#include "gco/records/feature_info.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/sketch.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "platform/nxopen/uf.h"

namespace {

bool diags() { return write_options.feat_diags != 0; }

// Gate for every id taken from a record: ids run from 1 to count - 1, and a slot passes when its
// id is not negative and it has both a header and a record. Callers may therefore pass a null
// block or id 0, and may dereference header and record of what comes back.
gco_slot* live_slot(gco_block* block, int count, int id) {
  if (!block || id < 1 || id >= count) return nullptr;
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header && s->record ? s : nullptr;
}

// The header's type is the sole evidence for the cast, and T itself is not checked against it. The
// caller must pair them, as in gco::sketch with GCO_SKETCH.
template <typename T>
T* record_of(gco_block* block, int count, int id, int type) {
  gco_slot* s = live_slot(block, count, id);
  return s && s->header->type == type ? static_cast<T*>(s->record) : nullptr;
}

// Gives -1 for an id with no live slot, so callers can compare the result without a null test
// first.
int type_of(gco_block* block, int count, int id) {
  gco_slot* s = live_slot(block, count, id);
  return s ? s->header->type : -1;
}

// Indexes the slot array directly, so the id must already have been resolved through record_of, as
// both callers do.
void processing_line(gco_block* block, int id) {
  const gco_slot& s = block->slots[id];
  progress_write("INFO : Processing Gco id %d %s %d type %d realm %c id %d layer %d \n", id,
                 translator_identity_record.source_id_label.c_str(), s.id, s.header->type,
                 s.header->realm ? s.header->realm : '-', s.header->realm_id, s.header->layer);
}

// The NX object of entity e named by a dimension (or constraint) owner: an edge looked up
// on the bodies, anything else written when it has none. 0 when there is none.
tag_t associated_object(gco_block* block, int count, int e, int owner, bool constraint,
                        int n_bodies, const tag_t* bodies) {
  const char* what = constraint ? "Constraint" : "Dimension";
  if (e < 1) {
    progress_error("ERROR : %s %d datum has GCO entity unset\n", what, owner);
    return 0;
  }
  // An edge is looked up afresh on each call because the answer depends on the bodies handed in. A
  // miss leaves second_id at 0, and the edge then takes the same path below as an entity that has
  // not been written.
  gco_slot* s = live_slot(block, count, e);
  if (s && s->header->type == GCO_EDGE) {
    tag_t edge = 0;
    find_edge_tag_ug(block, count, e, owner, n_bodies, bodies, &edge);
    s->second_id = static_cast<int>(edge);
  }
  if (s && s->second_id <= 0) {
    // Written for the sketch; the entity pass must not write it again.
    s->header->subordinate = 'n';
    // The result comes back through second_id, not through a return value, which is why the slot
    // is fetched again and tested below.
    process_entity("", block, count, e, 1.0, nullptr);
    s = live_slot(block, count, e);  // the writer may have replaced the slot's record
    if (s) s->header->subordinate = 'g';
  }
  if (!s || s->second_id <= 0) {
    progress_error("ERROR : GCO entity %d has no target id - cannot be used by sketch %s \n", e,
                   constraint ? "constraint" : "dimension");
    return 0;
  }
  return static_cast<tag_t>(s->second_id);
}

// Geometry a sketch constraint names belongs to the sketch: a curve or point not in it yet
// is added (edges of bodies stay outside).
void add_to_sketch(gco_block* block, int count, int e, tag_t sketch, tag_t obj) {
  if (type_of(block, count, e) == GCO_EDGE) return;
  // A failure is reported but does not stop the caller, which goes on to use the object in its
  // constraint.
  report_uf_error("Failure to add objects to sketch", UF_SKET_add_objects(sketch, 1, &obj));
}

// The end point of a conic, string or pcurve (end 0 start, 1 end).
bool end_point(gco_block* block, int count, int e, int end, double p[3]) {
  const int t = type_of(block, count, e);
  if (t != GCO_CONIC && t != GCO_STRING && t != GCO_PCURVE) return false;
  // Start point in ends[0..2], end point in ends[3..5], so end 1 reads from index 3. p is left
  // untouched when false is returned.
  double ends[6];
  if (curve_end_points_by_id(block, e, ends) != 0) return false;
  for (int k = 0; k < 3; ++k) p[k] = ends[3 * end + k];
  return true;
}

// Indexed by the record's own constraint type, not the NX number it is mapped to, so the order of
// the table matters: 11 is Coincident, the type wr_sketch_constraints_ug leaves to NX. Used for
// diagnostics.
const char* constraint_label(int type) {
  static const char* const labels[] = {
      "None", "Fixed", "Horizontal", "Vertical", "Parallel", "Perpendicular", "Collinear",
      "Equal_length", "Equal_radius", "Constant_length", "Constant_angle", "Coincident",
      "Concentric", "Mirror", "Point_on_curve", "Midpoint", "Tangent", "Point_on_string",
      "Slope", "Uniform_scaled", "Non_uniform_scaled", "Assoc_trim", "Assoc_offset"};
  return type >= 0 && type <= 22 ? labels[type] : "Unsupported";
}

const char* sketch_status_text(int status) {
  switch (status) {
    case 1: return "Not evaluated";
    case 2: return "Under constrained";
    case 3: return "Well constrained";
    case 4: return "Over constrained";
    case 5: return "Inconsistently constrained";
    default: return "Unknown";
  }
}

// NX dimension type of a GCO dimension, 0 (after the warning) when unsupported.
int nx_dimension_type(const gco::dimension2& d) {
  // Linear sub-types 2 and 4 share the parallel dimension, while 3 falls to the warning. Angular
  // and perimeter dimensions ignore the sub-type. The caller skips the dimension on 0.
  switch (d.dim_type) {
    case 0:
      switch (d.sub_type) {
        case 0: return UF_SKET_horizontal_dim;
        case 1: return UF_SKET_vertical_dim;
        case 2:
        case 4: return UF_SKET_parallel_dim;
        case 5: return UF_SKET_perpendicular_dim;
        default: progress_error("WARNING : unsupported linear dim sub-type %d \n", d.sub_type); return 0;
      }
    case 1:
      switch (d.sub_type) {
        case 0:
        case 2: return UF_SKET_radius_dim;
        case 1:
        case 3: return UF_SKET_diameter_dim;
        default: progress_error("WARNING : unsupported rad-dia dim sub-type %d \n", d.sub_type); return 0;
      }
    case 2: return UF_SKET_angular_dim;
    case 3: return UF_SKET_perimeter_dim;
    default: progress_error("WARNING : unsupported dimension type %d \n", d.dim_type); return 0;
  }
}

}  // namespace

int sketch_drafting_text_ug(const gco::Gco_char_block2* text) {
  return change_drafting_text2_ug(text, 79, 33, 0);
}
namespace {
// The part's whole preference arrays and symbol texts, as NX keeps them.
struct part_drafting_prefs {
  // UF_DRF_ask_preferences is given no lengths, so these buffers need the full NXK sizes. The 95
  // and 52 slots that the functions below exchange are just the front of them.
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  char diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
};
int ask_part_prefs(part_drafting_prefs* p) {
  return report_uf_error("Failure to ask drafting preferences",
                         UF_DRF_ask_preferences(p->mpi, p->mpr, p->radius, p->diameter));
}
}  // namespace

// On failure mpi and mpr keep what the caller had in them; the status is that of NX, already
// reported.
int sketch_ask_drafting_prefs_ug(int mpi[95], double mpr[52]) {
  part_drafting_prefs p;
  if (const int s = ask_part_prefs(&p)) return s;
  std::copy(p.mpi, p.mpi + 95, mpi);
  std::copy(p.mpr, p.mpr + 52, mpr);
  return 0;
}
int sketch_set_drafting_prefs_ug(const int mpi[95], const double mpr[52]) {
  // The slots past the ones handed over, and the symbol texts, stay as the part has them.
  part_drafting_prefs p;
  // A failed read has to end the call: p would still hold its initial zeros, and setting it would
  // overwrite the slots past 95 and 52 and both symbol texts with them.
  if (const int s = ask_part_prefs(&p)) return s;
  std::copy(mpi, mpi + 95, p.mpi);
  std::copy(mpr, mpr + 52, p.mpr);
  return report_uf_error("Failure to set drafting preferences",
                         UF_DRF_set_preferences(p.mpi, p.mpr, p.radius, p.diameter));
}

// Works on the arrays alone and does not touch the part, so the caller must ask the preferences
// before and set them after. Slots not assigned here keep the part's values.
void sketch_dim_pref_changes(const gco::dimension2* dim, double char_size, int mpi[95],
                             double mpr[52]) {
  mpi[0] = 1;
  mpi[1] = 1;
  mpi[2] = 1;
  // The first text alone steers the orientation and the character size. A dimension without text
  // gives null here and still gets the fixed slots below.
  const gco::Gco_char_block2* t = dim->ntext >= 1 && dim->text ? dim->text[0] : nullptr;
  if (t) {
    switch (t->text_orientation) {
      case 1:
      case 2:
        text_line_orientation_slots(t, mpi, mpr);
        break;
      case 3: {
        // 45 / atan(1) is 180 / pi, so this turns radians into degrees. One full turn is added to
        // a negative angle: -pi/2 gives -90 and is stored as 270.
        double a = t->params.base_angle * 45.0 / std::atan(1.0);
        if (a < 0) a += 360.0;
        mpi[9] = 4;
        mpr[3] = a;
        break;
      }
      default: break;
    }
  }
  mpi[28] = 1;
  mpi[29] = 2;
  mpi[32] = 1;
  mpi[37] = 2;
  mpi[38] = 2;
  mpi[39] = 2;
  // The caller's size is a fallback for a dimension whose text has no first sub-text. Otherwise
  // the slot keeps the value read from the part after sketch_drafting_text_ug was run on that
  // text.
  if (!t || t->nstxt < 1 || !t->stxt || !t->stxt[0]) mpr[32] = char_size;
}

int set_sketch_dim_prefs_ug(gco_block* block, int dim_id, double char_size) {
  const auto* dim = record_of<gco::dimension2>(block, block ? block->count : 0, dim_id, GCO_DIMENSION2);
  if (!dim) return -1;
  const gco::Gco_char_block2* t = dim->ntext >= 1 && dim->text ? dim->text[0] : nullptr;
  // Must come before the preferences are asked. Whatever this call changes in the part is then in
  // the arrays read next; run after the read, its changes would be overwritten when the arrays are
  // set again.
  if (t && t->nstxt >= 1 && t->stxt && t->stxt[0]) sketch_drafting_text_ug(t);
  int mpi[95] = {};
  double mpr[52] = {};
  if (sketch_ask_drafting_prefs_ug(mpi, mpr) != 0) {
    progress_error("Error in getting drafting parameters for dimension %d\n", dim_id);
    run_status.write_status = 1;
    return -1;
  }
  sketch_dim_pref_changes(dim, char_size, mpi, mpr);
  // Failures of asking or setting raise the run's write status. A wrong record above returns -1
  // without doing so.
  if (sketch_set_drafting_prefs_ug(mpi, mpr) != 0) {
    progress_error("Error in setting drafting parameters for dimension %d\n", dim_id);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

// Borrows the owner's slot for the search: find_feature_edges_ug is given a slot id, so a
// temporary psol whose feature info names this one edge is put under the owner's id, then the real
// record is put back. The return value is 0 even when no edge is found, so callers must test
// *edge.
int find_edge_tag_ug(gco_block* block, int count, int edge_id, int owner_id, int n_bodies,
                     const tag_t* bodies, tag_t* edge) {
  *edge = 0;
  gco_slot* owner = live_slot(block, count, owner_id);
  if (!owner) {
    progress_error("WARNING : failed to find edge tag for edge %d \n", edge_id);
    return 0;
  }
  // The record is neither freed nor changed while it is swapped out, so pointers the caller holds
  // into it, such as the dimension being written, remain valid.
  void* saved_record = owner->record;
  const int8_t saved_type = owner->header->type;
  gco::feature_info* f = create_feature_info(0);
  f->n_edges = 1;
  f->edge_ids = new int32_t[1]{edge_id};
  gco::psol* p = create_psol(2600, 23);
  p->prim = create_pfill(2600, f, 1.0, "1.0");
  free_feature_info(&f);
  owner->record = p;
  owner->header->type = GCO_PSOL;
  // Bodies are tried in order until one yields exactly one edge. A body giving two or more matches
  // is passed over as ambiguous, and its list is still deleted before the next turn.
  for (int b = 0; b < n_bodies && p->prim && *edge == 0; ++b) {
    int ribbon = 0, found = 0;
    nx_list_p list = nullptr;
    std::vector<int> orient;
    const int s = find_feature_edges_ug(block, count, owner_id, bodies[b], b, 0, &ribbon, &found,
                                        &list, &orient);
    if (s == 0 && found == 1 && list) {
      tag_t t = 0;
      if (report_uf_error("Failure to ask edge list item", UF_MODL_ask_list_item(list, 0, &t)) == 0)
        *edge = t;
    }
    if (list) report_uf_error("Failure to delete edge list", UF_MODL_delete_list(&list));
  }
  // Nothing between the swap and this point returns early. An exit added there would leave the
  // owner slot typed as a psol, with its own record lost to the block.
  free_psol(&p);
  owner->record = saved_record;
  owner->header->type = saved_type;
  if (*edge == 0) progress_error("WARNING : failed to find edge tag for edge %d \n", edge_id);
  return 0;
}

// Moves the sketch's feature to the end of the feature order. It walks from that feature to the
// last one, gives up quietly if other features depend on it, and otherwise reorders it against the
// last. Returning 0 therefore does not mean that a move took place.
int reorder_sketch_feature_ug(tag_t sketch) {
  tag_t feature = 0;
  int s = UF_MODL_ask_object_feat(sketch, &feature);
  if (s != 0) return report_uf_error("Failure to ask sketch feature tag", s);
  if (feature == 0) return 0;  // no feature holds the sketch: nothing to move
  tag_t last = feature;
  for (;;) {
    tag_t next = 0;
    s = UF_MODL_ask_next_feature(last, &next);
    if (s != 0) return report_uf_error("Failure to ask next feature", s);
    // Both forms of the end are accepted, a zero tag or the same feature again; without the second
    // test a feature that names itself as next would loop for ever.
    if (next == 0 || next == last) break;
    last = next;
  }
  if (last == feature) return 0;
  int n_parents = 0, n_children = 0;
  tag_t *parents = nullptr, *children = nullptr;
  s = UF_MODL_ask_feat_relatives(feature, &n_parents, &parents, &n_children, &children);
  if (s != 0) return report_uf_error("Failure to ask children of feature", s);
  // A feature cannot be placed after its own children, so a sketch with dependants stays where it
  // is. That counts as success, and the sketch is still filled.
  const bool has_children = n_children > 0;
  if (has_children && diags()) {
    progress_debug("<FEAT> : Warning - cannot reorder feature\n");
    std::string line = "<FEAT> : Child tags : " + std::to_string(children[0]);
    for (int i = 1; i < n_children; ++i) line += ", " + std::to_string(children[i]);
    progress_debug("%s\n", line.c_str());
  }
  // NX allocated both arrays, so they are released before the early return below, and after the
  // diagnostics have read the child tags.
  UF_free(parents);
  UF_free(children);
  if (has_children) return 0;
  nx_list_p list = nullptr;
  s = UF_MODL_create_list(&list);
  if (s != 0) return report_uf_error("Failure to create feature list", s);
  s = UF_MODL_put_list_item(list, feature);
  if (s == 0) {
    s = UF_MODL_reorder_feature(last, list, 2);
    report_uf_error("Failure to reorder sketch feature", s);
  } else {
    report_uf_error("Failure to add to feature list", s);
  }
  UF_MODL_delete_list(&list);
  return s;
}

// NX gives each new dimension an expression of its own; this ties it to the one in the record. If
// the dimension came with p7=50 and the record says width=25*2, width is deleted, p7 is renamed to
// width and then edited to width=25*2. If width cannot be deleted, p7=width is set instead.
// *dimension is filled by the first NX call, so it can be valid even when a later step fails.
int link_dimension_expression_ug(gco_block* block, int sketch_id, tag_t sketch, int position,
                                 tag_t constraint, tag_t* dimension) {
  *dimension = 0;
  int type = 0, n = 0;
  nx_sket_dim_object* objects = nullptr;
  tag_t exp = 0;
  int s = UF_SKET_read_dimensional_constraint(sketch, constraint, &type, &n, &objects, dimension,
                                              &exp);
  // The object list is not needed here, but NX allocates it along with the other outputs, so it is
  // released before the status is looked at.
  UF_free(objects);
  if (s != 0) return report_uf_error("Failure to read dimensional constraint", s);
  char* text = nullptr;
  char *l1 = nullptr, *f1 = nullptr;
  tag_t t1 = 0;
  s = UF_MODL_ask_exp_tag_string(exp, &text);
  if (s == 0) s = UF_MODL_dissect_exp_string(text, &l1, &f1, &t1);
  UF_free(text);
  if (s != 0) {
    UF_free(l1);
    UF_free(f1);
    return report_uf_error("Failure to dissect expression", s);
  }
  if (diags())
    progress_debug("<FEAT> : Created dimension expression tag %d string '%s=%s'\n",
                   static_cast<int>(exp), l1, f1);
  // Copied because the NX strings are freed at once, while the name is needed again for the rename
  // or the equation further down.
  const std::string name1 = l1 ? l1 : "";
  UF_free(l1);
  UF_free(f1);
  const auto* sk = record_of<gco::sketch>(block, block->count, sketch_id, GCO_SKETCH);
  // exp_ids runs parallel to dim2_ids, so the dimension's position in the sketch also finds its
  // expression. A position out of range gives id 0, which live_slot refuses.
  const int exp_id = sk && sk->exp_ids && position >= 0 && position < sk->no_of_dim2s
                         ? sk->exp_ids[position] : 0;
  const gco_slot* es = live_slot(block, block->count, exp_id);
  const auto* ge = es && es->header->type == GCO_EXPRESSION
                       ? static_cast<const gco::expression*>(es->record) : nullptr;
  char *l2 = nullptr, *f2 = nullptr;
  tag_t t2 = 0;
  // An absent expression record or text is turned into an error code, so it leaves through the
  // same report as a string NX cannot dissect. Past that check es and ge are both non-null.
  s = ge && ge->expression ? UF_MODL_dissect_exp_string(ge->expression, &l2, &f2, &t2)
                           : NXK_ERR_INVALID_ARG;
  if (s != 0) {
    UF_free(l2);
    UF_free(f2);
    return report_uf_error("Failure to dissect expression", s);
  }
  if (diags())
    progress_debug("<FEAT> : Replacement dimension expression tag %d string '%s=%s'\n",
                   static_cast<int>(t2), l2, f2);
  if (static_cast<int>(t2) != es->second_id)
    progress_error("WARNING : dimension expression tag %d tg_id %d mis-match \n",
                   static_cast<int>(t2), es->second_id);
  const std::string name2 = l2 ? l2 : "";
  UF_free(l2);
  UF_free(f2);
  // The delete doubles as the test for use: NX refuses to delete an expression that others refer
  // to, and the refusal selects the other branch.
  if (UF_MODL_delete_exp(name2.c_str()) == 0) {
    // Rename comes before edit because the record's text has name2 on its left side, and after the
    // delete that name exists again only once the dimension's expression has taken it.
    s = UF_MODL_rename_exp(name1.c_str(), name2.c_str());
    report_uf_error("Failure to rename expression", s);
    s = UF_MODL_edit_exp(ge->expression);
    report_uf_error("Failure to edit expression", s);
  } else {
    // In use: the dimension's expression is made equal to the existing one.
    const std::string same = name1 + "=" + name2;
    s = UF_MODL_edit_exp(same.c_str());
    report_uf_error("Failure to edit expression", s);
    if (diags()) progress_debug("<FEAT> : Alternative dimension expression string '%s'\n", same.c_str());
  }
  // The edits take effect in the model with this update, and its status is what the function
  // returns; trouble with the rename or edit shows in the log.
  s = UF_MODL_update();
  report_uf_error("Failure to update model after expression edit", s);
  return s;
}

// Writes the dimensions one by one. A dimension that fails is logged and skipped, except that a
// failure to ask an object's type ends the whole call. The status returned belongs to the last NX
// step reached, so the count in the closing line tells more about the outcome. -1 means that
// sketch_id is not a sketch.
int wr_sketch_dimensions_ug(gco_block* block, int count, int sketch_id, tag_t sketch,
                            int n_bodies, const tag_t* bodies, double char_size) {
  const auto* sk = record_of<gco::sketch>(block, count, sketch_id, GCO_SKETCH);
  if (!sk) return -1;
  int status = 0, created = 0;
  for (int i = 0; i < sk->no_of_dim2s && sk->dim2_ids; ++i) {
    const int id = sk->dim2_ids[i];
    auto* dim = record_of<gco::dimension2>(block, count, id, GCO_DIMENSION2);
    if (!dim) {
      progress_error("ERROR : Dimension %d of sketch %d is no dimension\n", id, sketch_id);
      continue;
    }
    processing_line(block, id);
    ug_write_state.block_origin_code = 5;
    // NX applies the part's drafting preferences to objects created afterwards, so they are set
    // before the dimension is made. If this fails the dimension is still attempted with the
    // preferences as they stand.
    set_sketch_dim_prefs_ug(block, id, char_size);
    const int nx_type = nx_dimension_type(*dim);
    if (nx_type == 0) continue;
    // A perpendicular dimension is passed with the point second: datums (point, line) become
    // (line, point). The swap is made in the record itself, and with a line now in front a later
    // pass leaves it alone.
    if (dim->sub_type == 5 && dim->dim_type == 0 && dim->ndatum == 2 && dim->datum &&
        dim->datum[0] && dim->datum[1] &&
        type_of(block, count, dim->datum[0]->he_id) == GCO_POINT) {
      gco::dim_datum* first = dim->datum[0];
      dim->datum[0] = dim->datum[1];
      dim->datum[1] = first;
    }
    // With a text the origin is read from it, so no datum points are computed and with_point stays
    // 0 throughout.
    const bool has_text = dim->ntext >= 1 && dim->text && dim->text[0];
    const int n = dim->ndatum > 0 && dim->datum ? dim->ndatum : 0;
    std::vector<nx_sket_dim_object> objects(static_cast<size_t>(n));
    std::vector<int> with_point(static_cast<size_t>(n), 0);
    std::vector<std::array<double, 3>> points(static_cast<size_t>(n), {0, 0, 0});
    bool all = n > 0;
    for (int k = 0; k < n && all; ++k) {
      const gco::dim_datum* d = dim->datum[k];
      const tag_t obj = d ? associated_object(block, count, d->he_id, id, false, n_bodies, bodies) : 0;
      if (obj == 0) {
        all = false;
        break;
      }
      const int e = d->he_id;
      add_to_sketch(block, count, e, sketch, obj);
      int nx_obj_type = 0;
      if (type_of(block, count, e) == GCO_EDGE) {
        int edge_type = 0;
        report_uf_error("Failure to ask edge type", UF_MODL_ask_edge_type(obj, &edge_type));
        // The edge type is reduced to the two cases the association below distinguishes: 3002
        // counts as a circle, any other edge as a line.
        nx_obj_type = edge_type == 3002 ? UF_circle_type : UF_line_type;
      } else {
        int subtype = 0;
        status = UF_OBJ_ask_type_and_subtype(obj, &nx_obj_type, &subtype);
        if (status != 0) {
          report_uf_error("Failure to ask object type", status);
          progress_info("INFO : %d Dimensions out of %d successfully created\n", created,
                        sk->no_of_dim2s);
          return status;
        }
      }
      nx_sket_dim_object& o = objects[static_cast<size_t>(k)];
      o.object = obj;
      double* p = points[static_cast<size_t>(k)].data();
      int& got = with_point[static_cast<size_t>(k)];
      if (nx_obj_type == UF_point_type) {
        o.assoc_type = UF_SKET_end_point;
        o.assoc_modifier = 0;
        const auto* pt = record_of<gco::point>(block, count, e, GCO_POINT);
        if (!has_text && pt) {
          p[0] = pt->x;
          p[1] = pt->y;
          p[2] = pt->z;
          got = 1;
        }
      } else if (nx_obj_type == UF_circle_type && d->type == 1) {
        // Tested before the centre case, so type 1 decides whatever dim_point holds. dim_point is
        // a percentage along the curve: 25 goes to NX unchanged as the modifier and is evaluated
        // at parameter 0.25.
        o.assoc_type = UF_SKET_tangency;
        o.assoc_modifier = d->dim_point;
        const double param = d->dim_point / 100.0;
        if (!has_text) got = eval_gco_curve(block, e, 1, &param, 1, p) == 0;
      } else if (nx_obj_type == UF_circle_type && d->dim_point == -1) {
        o.assoc_type = UF_SKET_arc_center;
        o.assoc_modifier = 0;
        // A circular edge of a body has no conic record, so its centre is still associated but
        // contributes no point to the origin.
        const auto* c = record_of<gco::conic>(block, count, e, GCO_CONIC);
        if (!has_text && c) {
          mat3_mult_vec(&c->orient[0][0], c->vertex, p);  // the centre in world axes
          got = 1;
        }
      } else {
        // Everything else is tied by an end: dim_point 1 means the first, any other value the
        // last.
        o.assoc_type = UF_SKET_end_point;
        o.assoc_modifier = d->dim_point == 1 ? UF_SKET_first_end_point : UF_SKET_last_end_point;
        if (!has_text) got = end_point(block, count, e, o.assoc_modifier, p);
      }
    }
    // A dimension with no datums also ends here, because all starts out false when n is 0.
    if (!all) {
      progress_error("ERROR : Dimension not created - failure to get association\n");
      continue;
    }
    double origin[3] = {0, 0, 0};
    if (has_text) {
      for (int k = 0; k < 3; ++k) origin[k] = dim->text[0]->origin[k];
    } else {
      int with = 0, last = -1;
      for (int k = 0; k < n; ++k)
        if (with_point[static_cast<size_t>(k)]) ++with, last = k;
      // Two datums with points put the origin halfway: (0,0,0) and (10,4,0) give (5,2,0). If just
      // one datum yielded a point, that point is used, whichever datum it was. In the remaining
      // cases the origin stays at zero.
      if (n == 2 && with == 2) {
        for (int k = 0; k < 3; ++k) origin[k] = (points[0][static_cast<size_t>(k)] + points[1][static_cast<size_t>(k)]) / 2;
        progress_error("WARNING : Origin calculated from dimension points\n");
      } else if (with == 1) {
        for (int k = 0; k < 3; ++k) origin[k] = points[static_cast<size_t>(last)][static_cast<size_t>(k)];
        progress_error("WARNING : Origin calculated from dimension point\n");
      } else {
        progress_error("WARNING : No origin stored for dimension \n");
      }
    }
    tag_t con = 0;
    status = UF_SKET_create_dimensional_constraint(sketch, nx_type, n, objects.data(), origin, &con);
    if (status != 0) {
      report_uf_error("Failure to create dimensional constraint", status);
      continue;
    }
    tag_t dimension = 0;
    // Needs the constraint made above, since its expression is read back from it. i is passed as
    // the position because it also indexes the sketch's expression list.
    status = link_dimension_expression_ug(block, sketch_id, sketch, i, con, &dimension);
    // The constraint's tag stands in when the link step failed before NX returned the dimension.
    // The dimension exists either way and is counted.
    report_created_object(id, dimension ? dimension : con, status, "Sketch Dimension");
    ++created;
  }
  progress_info("INFO : %d Dimensions out of %d successfully created\n", created, sk->no_of_dim2s);
  return status;
}

// Same course as for the dimensions: translate the type, associate each geometry, add it to the
// sketch, create. A constraint that fails is skipped and the loop goes on; the status returned is
// that of the last creation attempted.
int wr_sketch_constraints_ug(gco_block* block, int count, int sketch_id, tag_t sketch,
                             int n_bodies, const tag_t* bodies) {
  const auto* sk = record_of<gco::sketch>(block, count, sketch_id, GCO_SKETCH);
  if (!sk) return -1;
  int status = 0, created = 0;
  for (int i = 0; i < sk->no_of_cons && sk->con_ids; ++i) {
    const int id = sk->con_ids[i];
    const auto* con = record_of<gco::constraint>(block, count, id, GCO_CONSTRAINT);
    if (!con) {
      progress_error("ERROR : Constraint %d of sketch %d is no constraint\n", id, sketch_id);
      continue;
    }
    processing_line(block, id);
    int nx_type = 0;
    // Types 1 to 10 and 12 to 16 have the same number in NX. Types 17 to 22 are shifted by 13, so
    // 17 becomes 30 and 22 becomes 35.
    if ((con->type >= 1 && con->type <= 10) || (con->type >= 12 && con->type <= 16)) {
      nx_type = con->type;
    } else if (con->type >= 17 && con->type <= 22) {
      nx_type = con->type + 13;
    } else if (con->type == 11) {
      progress_error("WARNING : constraint type COINCIDENT is inferred by UG - not created \n");
      // Counted as created although no call is made, so that the closing total does not come out
      // short for constraints NX infers itself.
      ++created;
      continue;
    } else {
      // Type 0, None, is passed over without a warning and is not counted.
      if (con->type != 0) progress_error("WARNING : unsupported constraint type %d \n", con->type);
      continue;
    }
    const int n = con->no_of_geoms > 0 && con->con_geoms ? con->no_of_geoms : 0;
    std::vector<nx_sket_con_geom> geoms(static_cast<size_t>(n));
    bool all = n > 0;
    for (int k = 0; k < n && all; ++k) {
      const gco::Constraint_geometry* g = con->con_geoms[k];
      const tag_t obj = g ? associated_object(block, count, g->geom_id, id, true, n_bodies, bodies) : 0;
      if (obj == 0) {
        all = false;
        break;
      }
      add_to_sketch(block, count, g->geom_id, sketch, obj);
      nx_sket_con_geom& r = geoms[static_cast<size_t>(k)];
      r.geom = obj;
      r.vertex_type = g->vertex_type;
      // A vertex type outside 0 to 5 is replaced by 0 and the constraint is still created;
      // use_help outside 0 to 2 is treated likewise.
      if (g->vertex_type < 0 || g->vertex_type > 5) {
        progress_error("WARNING : unsupported constraint vertex type %d \n", g->vertex_type);
        r.vertex_type = 0;
      }
      r.vertex_index = g->vertex_index;
      r.use_help = g->use_help;
      if (g->use_help < 0 || g->use_help > 2) {
        progress_error("WARNING : unsupported constraint use_help type %d \n", g->use_help);
        r.use_help = 0;
      }
      // Tests the corrected r.use_help, not the record's. Mode 1 passes the help point, mode 2 the
      // parameter, and whatever does not apply goes to NX as zero.
      for (int c = 0; c < 3; ++c) r.help_point[c] = r.use_help == 1 ? g->help_point[c] : 0.0;
      r.help_param = r.use_help == 2 ? g->help_parm : 0.0;
    }
    if (!all) continue;
    if (diags()) progress_debug("<FEAT> : Creating constraint type %s \n", constraint_label(con->type));
    tag_t made = 0;
    status = UF_SKET_create_geometric_constraint(sketch, nx_type, n, geoms.data(), &made);
    if (status != 0) {
      report_uf_error("Failure to create geometric constraint", status);
      continue;
    }
    report_created_object(id, made, status, "Sketch Constraint");
    ++created;
  }
  progress_info("INFO : %d Sketch Constraints out of %d successfully created \n", created,
                sk->no_of_cons);
  return status;
}

// Opens or creates the sketch in NX, fills it with dimensions and then constraints, updates and
// closes it. Failures of single dimensions or constraints do not fail the sketch: the status comes
// from opening, creating, updating or terminating it.
int wr_sketch_constrained_ug(gco_block* block, int count, int sketch_id, int n_bodies,
                             const tag_t* bodies, tag_t* sketch) {
  *sketch = 0;
  gco_slot* slot = live_slot(block, count, sketch_id);
  auto* sk = slot && slot->header->type == GCO_SKETCH ? static_cast<gco::sketch*>(slot->record)
                                                      : nullptr;
  if (!sk) return -1;
  tag_t wcs = 0;
  int status = UF_CSYS_ask_wcs(&wcs);
  // Remembered so that the restore at the end is not tried with a zero tag when the work
  // coordinate system could not be asked.
  const bool wcs_saved = status == 0;
  report_uf_error("Failure to ask current CSYS", status);
  std::string name;
  std::string tag_text;
  if (get_tag_attr(block, sketch_id, tag_text) == 0 && !tag_text.empty()) {
    // clean_name_ug edits a C string in place, so it gets a writable copy with its own terminating
    // zero.
    std::vector<char> buf(tag_text.begin(), tag_text.end());
    buf.push_back(0);
    clean_name_ug(buf.data());
    name = buf.data();
  }
  // Also catches a name that cleaning has emptied. Sketch 42 then becomes SKETCH_42, which stays
  // distinct within the block because it is built from the entity id.
  if (name.empty()) name = "SKETCH_" + std::to_string(sketch_id);
  tag_t made = 0;
  bool initialised = false;
  status = UF_SKET_initialize_sketch(name.c_str(), &made);
  report_uf_error("Failure to initialise sketch", status);
  if (status == 0 && made == 0) {
    // A new sketch: NX makes it only when asked to, on the record's plane.
    double m[9];
    const tag_t objects[2] = {0, 0};
    const int reference[2] = {0, 0};
    // cpln holds the origin in 0 to 2, the X direction in 3 to 5 and the Y direction in 6 to 8.
    // The matrix makes the directions orthonormal, and its first two rows, X and Y, go to NX
    // followed by the origin.
    status = UF_MTX3_initialize(sk->cpln + 3, sk->cpln + 6, m);
    const double values[9] = {m[0], m[1], m[2], m[3], m[4], m[5], sk->cpln[0], sk->cpln[1], sk->cpln[2]};
    if (status == 0) status = UF_SKET_create_sketch(name.c_str(), 2, values, objects, reference, 1, &made);
    if (report_uf_error("Failure to create sketch", status) != 0) {
      // Initialising opened the sketch, so it has to be closed here: the non-zero status skips the
      // block below with its own terminate call.
      UF_SKET_terminate_sketch();
      made = 0;
    }
  }
  if (status == 0) {
    initialised = true;
    // Moved while the sketch has no dimensions or constraints yet, so the objects they name are
    // attached with the feature already in its final place.
    reorder_sketch_feature_ug(made);
    const double size = sketch_char_size(block, sketch_id);
    wr_sketch_dimensions_ug(block, count, sketch_id, made, n_bodies, bodies, size);
    wr_sketch_constraints_ug(block, count, sketch_id, made, n_bodies, bodies);
    status = UF_SKET_update_sketch(made);
    if (report_uf_error("Failure to update sketch", status) == 0) {
      int st = 0, dof = 0;
      const int s = UF_SKET_ask_sketch_status(made, &st, &dof);
      report_uf_error("Failure to ask sketch status", s);
      progress_info("SKETCH %s STATUS (2) : %s - %d constraints required\n", name.c_str(),
                    sketch_status_text(st), dof);
      report_created_object(sketch_id, made, s, "Sketch");
    }
    const int t = UF_SKET_terminate_sketch();
    report_uf_error("Failure to terminate sketch", t);
    // A terminate error takes precedence; otherwise the update's status is kept. The sketch must
    // be closed even when the update failed.
    status = t != 0 ? t : status;
  }
  if (wcs_saved) report_uf_error("Failure to reset CSYS", UF_CSYS_set_wcs(wcs));
  if (!initialised) made = 0;
  // Marks the slot as written, which keeps wr_primitive_sketches_ug from writing it twice. On
  // failure it is 0 and a later call may try again. A sketch whose update failed still keeps its
  // tag.
  slot->second_id = static_cast<int>(made);
  *sketch = made;
  return status;
}

// Scans the block for sketches that list prim_id among their primitives. A sketch shared by
// several primitives is written for the first one processed, since its second_id is positive from
// then on.
int wr_primitive_sketches_ug(gco_block* block, int count, int prim_id, int n_bodies,
                             const tag_t* bodies) {
  for (int i = 1; block && i < count && i < block->count; ++i) {
    gco_slot* s = live_slot(block, count, i);
    if (!s || s->header->type != GCO_SKETCH || s->second_id > 0) continue;
    const auto* sk = static_cast<const gco::sketch*>(s->record);
    for (int k = 0; k < sk->no_of_prims && sk->prim_ids; ++k) {
      if (sk->prim_ids[k] != prim_id) continue;
      tag_t t = 0;
      wr_sketch_constrained_ug(block, count, i, n_bodies, bodies, &t);
      // One match is enough, and stopping here also means sk is not read again after the writer
      // has run on that slot.
      break;
    }
  }
  // Failures do not reach the caller through this value; they appear in the log and as a zero
  // second_id on the sketch.
  return 0;
}
