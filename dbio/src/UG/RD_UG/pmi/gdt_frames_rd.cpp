/*
 * Holds the frame-level steps that the GD&T feature reader combines: storing one row of a feature
 * control frame, reading the frame's NX texts into its dimension2, and moving graphics between
 * records. A row's datums must already have gco_ids, because they are stored as relations on the
 * frame's slot. The functions that enlarge an array build the new one completely before releasing
 * the old, so running out of memory leaves the record as it was.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"

#include <algorithm>
#include <new>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_render_instance.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

constexpr int kRelDatumRef = 1023;
constexpr int kRelComposite = 1024;

void add_relation(gco_slot& slot, char flag, int code, int id) {
  // The relation list is made on first use. If that fails the relation is dropped without a
  // message, and the row's value stays stored.
  if (!slot.rels) slot.rels = create_relations(0);
  if (!slot.rels) return;
  relation_entry e;
  e.flag = flag;
  e.code = code;
  e.id = id;
  modify_relations(&slot.rels, 1001, &e);
}

// A copy of n entries of old (null: none) in a zeroed array of size entries; null when
// memory runs out.
double* grown(const double* old, int n, int size) {
  double* a = new (std::nothrow) double[size]();
  if (a && old) std::copy(old, old + n, a);
  return a;
}

}  // namespace

int gdt_characteristic_to_tolerance_type(int characteristic) {
  static const int kTypes[14] = {5012, 5006, 5003, 5005, 5010, 5011, 5001,
                                 5008, 5007, 5009, 5004, 5013, 5002, 5014};
  // The characteristic is the index into the table: 0 gives 5012, 13 gives 5014, and 14 or -1
  // gives -1.
  return characteristic >= 0 && characteristic < 14 ? kTypes[characteristic] : -1;
}

int add_fcf_frame_row_to_dim2(gco_block* block, int gco_id, int row, double value, const int datums[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  gco::dimension2* d = slot && slot->header && slot->header->type == GCO_DIMENSION2 && slot->record
                           ? static_cast<gco::dimension2*>(slot->record)
                           : nullptr;
  if (!d || d->rec_type != GCO_DIMENSION2 || d->dim_type != 10) {
    progress_error("Error - GCO id %d is not a Feature Control Frame\n", gco_id);
    return -1;
  }
  if (row < 1) {
    progress_error("Error - Row %d of Feature Control Frame %d is out of range\n", row, gco_id);
    return -1;
  }
  // Every value array keeps nvals entries, also when the frame's maker sized it short.
  const int n = std::max(d->nvals + 1, row);
  // Limits are handled in pairs: when one of the two arrays exists both are built, and the missing
  // one starts as zeros. A frame with neither keeps null pointers.
  const bool tol = d->lower_tol_value || d->upper_tol_value;
  const bool dual = d->dual_lower_tol_value || d->dual_upper_tol_value;
  double* v = grown(d->value, d->nvals, n);
  double* lo = tol ? grown(d->lower_tol_value, d->nvals, n) : nullptr;
  double* up = tol ? grown(d->upper_tol_value, d->nvals, n) : nullptr;
  double* dlo = dual ? grown(d->dual_lower_tol_value, d->nvals, n) : nullptr;
  double* dup = dual ? grown(d->dual_upper_tol_value, d->nvals, n) : nullptr;
  // No array of the record has been touched up to here, so a failure can drop the new copies and
  // leave the frame unchanged.
  if (!v || (tol && (!lo || !up)) || (dual && (!dlo || !dup))) {
    delete[] v;
    delete[] lo;
    delete[] up;
    delete[] dlo;
    delete[] dup;
    progress_error("Error - No memory for row %d of Feature Control Frame %d\n", row, gco_id);
    return -1;
  }
  delete[] d->value;
  d->value = v;
  if (tol) {
    delete[] d->lower_tol_value;
    delete[] d->upper_tol_value;
    d->lower_tol_value = lo;
    d->upper_tol_value = up;
  }
  if (dual) {
    delete[] d->dual_lower_tol_value;
    delete[] d->dual_upper_tol_value;
    d->dual_lower_tol_value = dlo;
    d->dual_upper_tol_value = dup;
  }
  // Rows may come out of order. With no values yet, storing row 3 makes three entries, of which
  // the first two stay 0 until their rows are stored.
  d->value[row - 1] = value;
  d->nvals = n;
  if (row > 1) add_relation(*slot, 'u', kRelComposite, 1);
  // A null datums array means a row without references, and -1 marks an unused place. Relations
  // are added in order of precedence.
  for (int k = 0; datums && k < 3; ++k)
    if (datums[k] >= 0) add_relation(*slot, 'k', kRelDatumRef, datums[k]);
  return 0;
}

void append_dim2_graphics(gco::dimension2* to, gco::dimension2* from) {
  if (!to || !from || from == to || from->ngraphics <= 0 || !from->graphics) return;
  const int n = to->ngraphics + from->ngraphics;
  gco::graphics** list = new (std::nothrow) gco::graphics*[n];
  if (!list) return;
  int k = 0;
  // The graphics themselves change owner and are not copied. `from` must end empty, or freeing it
  // later would release graphics that `to` now holds.
  for (int i = 0; i < to->ngraphics; ++i) list[k++] = to->graphics[i];
  for (int i = 0; i < from->ngraphics; ++i) list[k++] = from->graphics[i];
  delete[] to->graphics;
  delete[] from->graphics;
  to->graphics = list;
  to->ngraphics = n;
  from->graphics = nullptr;
  from->ngraphics = 0;
}

void ask_gdt_instance_tags(tag_t instance, const char* routine, int* ncurves, tag_t** curves, int* ntexts,
                           tag_t** texts) {
  *ncurves = *ntexts = 0;
  *curves = *texts = nullptr;
  report_uf_error("UF_GDT_ask_tags", UF_GDT_ask_tags(instance, ncurves, curves, ntexts, texts));
  progress_debug("UF_GDT_ask_tags (%s) for tag %d returns %d curves, %d texts\n", routine,
                 static_cast<int>(instance), *ncurves, *ntexts);
  if (*ntexts > 1) {
    // Feeds the debug log alone; a failed origin query ends this listing but leaves the tags valid
    // for the caller.
    for (int i = 0; i < *ntexts; ++i) {
      double org[3];
      if (get_3d_drafting_object_origin((*texts)[i], org) != 0) break;
      progress_debug("INFO : text %d tag %d has org (%f, %f %f)\n", i, static_cast<int>((*texts)[i]), org[0],
                     org[1], org[2]);
    }
  }
}

// Unlike util_gdt_display_instance, this asks dr_ug_dim2_ann_data for all four kinds in one pass
// and builds no text block itself. A null d still runs the query and frees its arrays.
void util_gdt_fcf_display_instance(tag_t fcf, gco::dimension2* d) {
  int ncurves = 0, ntexts = 0;
  tag_t* curves = nullptr;
  tag_t* texts = nullptr;
  ask_gdt_instance_tags(fcf, "util_gdt_fcf_display_instance", &ncurves, &curves, &ntexts, &texts);
  for (int i = 0; d && i < ntexts; ++i) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(texts[i], &type, &subtype);
    progress_debug("INFO : text %d tag %d is type, subtype (%d, %d)\n", i, static_cast<int>(texts[i]), type, subtype);
    int mpi[NXK_DRF_MPI] = {};
    double mpr[NXK_DRF_MPR] = {};
    char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
    UF_DRF_ask_object_preferences(texts[i], mpi, mpr, rad, dia);
    const int mask[4] = {1, 1, 1, 1};
    double value = 0.0;
    dr_ug_dim2_ann_data(texts[i], 2, d, mask, mpi, mpr, &value);
    double upper_left[3] = {0, 0, 0}, length = 0.0, height = 0.0;
    report_uf_error("UF_DRF_ask_annotation_text_box",
                    UF_DRF_ask_annotation_text_box(texts[i], upper_left, &length, &height));
    progress_debug("INFO : Text box upper left pt (%f %f %f), len=%f,ht=%f\n", upper_left[0], upper_left[1],
                   upper_left[2], length, height);
    int nassoc = 0;
    nx_drf_assoc* assoc = nullptr;
    if (UF_DRF_ask_associativity_data(fcf, &nassoc, &assoc) == 0) {
      progress_debug("INFO : number of associative items %d\n", nassoc);
      for (int k = 0; assoc && k < nassoc; ++k)
        progress_debug("INFO : associative items %d\n", static_cast<int>(assoc[k].object1));
    }
    UF_free(assoc);
  }
  UF_free(curves);
  UF_free(texts);
}
