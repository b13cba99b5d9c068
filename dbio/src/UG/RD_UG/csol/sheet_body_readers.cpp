// Features that only geometry describes: patches sewn on and B-rep bodies of their own.
#include "dbio/src/UG/RD_UG/csol/sheet_body_readers.h"

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psol.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool is_body_slot(const gco_slot& s) {
  return s.header && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// The first B-rep or open solid slot below n whose id is the body's tag; -1.
int body_slot_of(tag_t body, const gco_slot* slots, int n) {
  // A null tag would otherwise match a body slot whose id is 0.
  if (!body) return -1;
  for (int i = 0; i < n; ++i)
    if (is_body_slot(slots[i]) && slots[i].id == static_cast<int>(body)) return i;
  return -1;
}

// The recovery switch of the Parasolid reader, put back on every return.
struct recovery_saved {
  // Taken when the object is made, so it must be declared before the switch is changed.
  int saved = ps_recovery_switch;
  ~recovery_saved() { ps_recovery_switch = saved; }
};

int set_gco_id(feat_struc* feat, int index, int count, int id) {
  // In single feature mode, or without a valid entry in the table, nothing is written.
  if (feat && index >= 0 && index < count && !single_feature_mode) feat[index].gco_id = id;
  return id;
}

// The feature's body, found in the block or read into it, marked 'g' and made the feature's
// gco_id; with its NX type in *type (0 when NX does not say). -1 when it is not in the block.
int feature_body_slot(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                      int* next_gco_id, int capacity, int* state, int colour_index, bool skin, int* type) {
  // Stays 0 when NX gives no body. The search then finds nothing, the read is skipped and the
  // result is -1.
  tag_t body = 0;
  *type = 0;
  UF_MODL_ask_feat_body(tag, &body);
  if (!body || UF_MODL_ask_body_type(body, type) != 0) *type = 0;
  if (feature_trace_on()) {
    if (*type == 5601)
      progress_debug("<FEAT> -     body id (%d) is a SOLID body\n", static_cast<int>(body));
    else if (*type == 5602)
      progress_debug("<FEAT> -     body id (%d) is a SHEET body\n", static_cast<int>(body));
    else
      progress_debug("<FEAT> -     body id (%d) not a SHEET or a SOLID body\n", static_cast<int>(body));
  }
  // The body may have come in with an earlier feature. Just the slots in use are searched, and a
  // body found here keeps the header mark it has.
  int at = body_slot_of(body, slots, *next_gco_id);
  if (at >= 0) {
    progress_debug("<FEAT> -     body_id (%d) already read (gco id = %d)\n", static_cast<int>(body), at);
    set_gco_id(feat, index, count, at);
  }
  if (skin) {
    tag_t feature = tag;
    tag_t* tags = nullptr;
    char** names = nullptr;
    int n = 0;
    // The parents do not affect which slot is returned: when NX refuses them this is logged and
    // the body is still read.
    const int st = report_uf_error("Failure to ask references_of_features",
                                   UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
    if (st || n < 1 || !tags) {
      progress_debug("<FEAT> - Error getting parent sheet body tag for SKIN\n");
    } else {
      if (feature_trace_on()) progress_debug("<FEAT> -   num_ref_parents = %d\n", n);
      for (int i = 0; names && i < n; ++i)
        if (names[i]) classify_parent_string(names[i]);
    }
    UF_free(tags);
    // The count is passed on only after a successful call.
    UF_free_string_array(st ? 0 : n, names);
  }
  if (at < 0) {
    progress_debug("<FEAT> -     processing body_id (%d) into gco\n", static_cast<int>(body));
    // The reader moves next_gco_id on as it fills slots, so the first free one is noted
    // beforehand. Its result is not looked at; the search below decides whether the body arrived.
    const int from = *next_gco_id;
    if (body) RD_ps_solid_UG(body, layer, slots, capacity, next_gco_id, state, colour_index);
    // Only a slot this read made can stand for the body.
    for (int i = from; i < *next_gco_id && at < 0; ++i)
      if (is_body_slot(slots[i]) && slots[i].id == static_cast<int>(body)) at = i;
    if (at >= 0) {
      slots[at].header->subordinate = 'g';
      progress_debug("<FEAT> -     body_id (%d) at gco id = %d\n", static_cast<int>(body), at);
      // The body's own slot for now; for a solid, body_feature replaces it with the primitive's.
      set_gco_id(feat, index, count, at);
    }
    progress_debug("<FEAT> -     Finished processing body_id (%d)\n", static_cast<int>(body));
  }
  return at;
}

// One string list of a sweep, as the debug dump lists it.
void dump_string_list(const char* name, const nx_string_list& l) {
  progress_debug("<FEAT> - %s->num = %d\n", name, l.num);
  // ids holds the strings end to end, so its length is the sum of the counts: strings of 2 and 3
  // give 5 ids but list at most 2 directions.
  int total = 0;
  for (int i = 0; i < l.num && l.counts; ++i) {
    progress_debug("<FEAT> -   %s->string[%d] = %d\n", name, i, l.counts[i]);
    if (l.counts[i] > 0) total += l.counts[i];
  }
  progress_debug("<FEAT> -   num ids = %d\n", total);
  // NX keeps one direction per string, not per id: only those are listed.
  for (int i = 0; i < total && l.ids; ++i) {
    if (l.dirs && i < l.num) progress_debug("<FEAT> -   %s->dir[%d] = %d\n", name, i, l.dirs[i]);
    progress_debug("<FEAT> -   %s->id[%d] = %d\n", name, i, static_cast<int>(l.ids[i]));
  }
}

void dump_sweep_law(const char* name, const char* curve_name, const nx_sweep_method& m) {
  progress_debug("<FEAT> - %s->method = %d\n", name, m.method);
  progress_debug("<FEAT> -    %s->inter = %d\n", name, m.inter);
  progress_debug("<FEAT> -    %s->id = %d\n", name, static_cast<int>(m.id));
  progress_debug("<FEAT> -    %s->value[0],[1],[2] = %f %f %f\n", name, m.values[0], m.values[1], m.values[2]);
  // s_curve is a pointer and may be null, in which case the law has no curve list to show.
  if (m.s_curve) dump_string_list(curve_name, *m.s_curve);
}

// The sweep a skin feature was made by, for the debug log.
void dump_skin_sweep(tag_t tag) {
  nx_string_list guide, section, spine;
  nx_sweep_method orientation, scaling;
  int alignment = 0, inter = 0, body_type = 0;
  double tol[3] = {0, 0, 0};
  // Debug output alone depends on this call, so a refusal ends the dump and not the feature.
  if (report_uf_error("Failure calling UF_MODL_ask_sweep",
                      UF_MODL_ask_sweep(tag, &guide, &section, &spine, &orientation, &scaling, &alignment, &inter,
                                        &body_type, tol)) != 0)
    return;
  dump_string_list("s_guide", guide);
  dump_string_list("s_section", section);
  dump_string_list("s_spine", spine);
  dump_sweep_law("orientation", "orientation.s_curve", orientation);
  dump_sweep_law("scaling", "scaling.s_curve", scaling);
  progress_debug("<FEAT> - alignment = %d\n", alignment);
  progress_debug("<FEAT> - inter = %d\n", inter);
  progress_debug("<FEAT> - body_type = %d\n", body_type);
  progress_debug("<FEAT> - tol[0],[1],[2] = %f %f %f\n", tol[0], tol[1], tol[2]);
  // The lists were filled by NX and are given back once the last value is printed.
  UF_MODL_free_string_list(&guide);
  UF_MODL_free_string_list(&section);
  UF_MODL_free_string_list(&spine);
}

// Common path of the BREP and SKIN readers. A solid ends up with two slots, the body and a
// primitive that refers to it; another kind of body stands for the feature by itself.
int body_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int* next_gco_id,
                 int capacity, int* state, int colour_index, bool skin) {
  int type = 0;
  const int at =
      feature_body_slot(tag, layer, index, feat, count, slots, next_gco_id, capacity, state, colour_index, skin, &type);
  // A body not in the block is skipped: a primitive on the feature's old gco_id would name
  // whatever slot that is.
  if (at < 0) {
    progress_error("<FEAT> - ERROR - body of feature %d not found after its read\n", static_cast<int>(tag));
    return -2;
  }
  // No volume primitive without a solid: the gco_id set by feature_body_slot is then final.
  if (type != 5601) {
    if (skin && std::getenv("QVL_DEBUG")) dump_skin_sweep(tag);
    return 0;
  }
  // Checked here and not earlier, because reading the body uses up slots as well.
  if (*next_gco_id >= capacity) {
    progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
    return -2;
  }
  if (feature_trace_on())
    progress_debug("<FEAT> -    creating volume prim at gco id %d for brep gco %d\n", *next_gco_id, at);
  gco::psol* p = create_psol(2600, 14);
  // The link from the primitive to its body is the body's slot number, so the body must keep its
  // place in the array.
  if (p) p->prim_id = at;
  gco_slot& s = slots[*next_gco_id];
  s.record = p;
  s.header = create_entity_header(600, GCO_PSOL, layer, 'm', 'y', 'y', 'g');
  // The primitive carries the feature's tag while the body slot carries the body's, which lets
  // body_slot_of still find the body for a later feature.
  s.id = static_cast<int>(tag);
  // Overwrites the body's slot number: the feature now leads to the primitive, and prim_id leads
  // on to the body.
  set_gco_id(feat, index, count, *next_gco_id);
  ++*next_gco_id;
  if (skin && std::getenv("QVL_DEBUG")) dump_skin_sweep(tag);
  return 0;
}

}  // namespace

int process_patch_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                          int* next_gco_id, int capacity, int* state, int colour_index, int* op_code) {
  // Made first, so the switch cleared below is restored on each return.
  const recovery_saved recovery;
  tag_t target = 0, tool = 0;
  int reverse = 0;
  const int st = report_uf_error("failure to ask patch body parms",
                                 UF_MODL_ask_patch_body_parms(tag, &target, &tool, &reverse));
  if (st) return st;
  // A tool sheet already in the block is used again, and the reader is not called.
  int at = body_slot_of(tool, slots, *next_gco_id);
  if (at < 0) {
    progress_debug("<FEAT> : Processing sheet body %d) into gco\n", static_cast<int>(tool));
    // Holds for the read of the tool sheet; the previous value returns with the recovery object.
    ps_recovery_switch = 0;
    const int from = *next_gco_id;
    // A null tool counts as a failed read, so it ends in the same error as a refused one.
    const int rd = tool ? RD_ps_solid_UG(tool, layer, slots, capacity, next_gco_id, state, colour_index) : -1;
    for (int i = from; rd == 0 && i < *next_gco_id && at < 0; ++i)
      if (is_body_slot(slots[i]) && slots[i].id == static_cast<int>(tool)) at = i;
    // A read that left no open solid is as unreadable as a refused one: a sew on -1 would
    // name no slot.
    if (rd != 0 || at < 0) {
      progress_error("ERROR : %d reading patch tool sheet %d via PS)\n", rd, static_cast<int>(tool));
      return -2;
    }
  }
  // Reached only with a valid slot, so a patch that fails leaves the feature's gco_id as it was.
  set_gco_id(feat, index, count, at);
  progress_debug("<FEAT> : Patch tool sheet is opensol at gco id %d\n", at);
  // op_code may be null when the caller does not want the operation.
  if (op_code) *op_code = reverse == 0 ? 18 : 19;
  return 0;
}

int process_brep_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                         int* next_gco_id, int capacity, int* state, int colour_index) {
  // The last argument switches off the parent query and the sweep dump; the rest is the same as
  // for a skin.
  return body_feature(tag, layer, index, feat, count, slots, next_gco_id, capacity, state, colour_index, false);
}

int process_skin_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                         int* next_gco_id, int capacity, int* state, int colour_index) {
  // Same path with the parent query on, and with the sweep dumped when QVL_DEBUG is set.
  return body_feature(tag, layer, index, feat, count, slots, next_gco_id, capacity, state, colour_index, true);
}
