// Thickened sheets.
#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/ug_solid_bodies.h"
#include "dbio/src/UG/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

bool no_room(int next, int capacity) {
  if (next < capacity) return false;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return true;
}

int slot_of_tag(tag_t tag, const gco_slot* slots, int n) {
  for (int i = 0; i < n; ++i)
    if (slots[i].header && slots[i].id == static_cast<int>(tag)) return i;
  return -1;
}

}  // namespace

int get_thicken_sheet_info(tag_t tag, int layer, int index, feat_struc* feat, int, gco_slot* slots, int* next_gco_id,
                           int capacity) {
  feature_refs refs;
  {
    tag_t feature = tag;
    tag_t* tags = nullptr;
    char** names = nullptr;
    int n = 0;
    const int st = report_uf_error("Failure to ask references_of_features",
                                   UF_MODL_ask_references_of_features(&feature, 1, &tags, &names, &n));
    for (int i = 0; !st && i < n; ++i) {
      refs.tags.push_back(tags[i]);
      refs.names.push_back(names && names[i] ? names[i] : "");
    }
    UF_free(tags);
    UF_free_string_array(st ? 0 : n, names);
  }
  if (refs.tags.empty()) {
    progress_debug("<FEAT> - Error getting parent sheet body tag for THICKEN_SHEET\n");
    return -1;
  }
  {
    const std::vector<const char*> names = refs.name_ptrs();
    int occurrence = 0, n_found = 0;
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      if (classify_parent_string(names[i]) != PARENT_FACE_REF) continue;
      int id = -1, found = 0;
      read_ref_face_of_kind(slots, next_gco_id, capacity, static_cast<int>(refs.tags.size()), names.data(),
                            refs.tags.data(), PARENT_FACE_REF, ++occurrence, &n_found, &id, &found);
    }
  }
  tag_t sheet = 0;
  char *t1 = nullptr, *t2 = nullptr;
  if (report_uf_error("UF_MODL_ask_thicken_sheet_parms", UF_MODL_ask_thicken_sheet_parms(tag, 1, &sheet, &t1, &t2))) {
    progress_debug("<FEAT> - Error obtaining THICKEN_SHEET parameters for entity %d\n", static_cast<int>(tag));
    UF_free(t1);
    UF_free(t2);
    return 0;
  }
  const double off[2] = {evaluate_parameter_expression(t1), evaluate_parameter_expression(t2)};
  std::string text[2] = {text_or_zero(t1), text_or_zero(t2)};
  UF_free(t1);
  UF_free(t2);
  {
    int n = 0;
    tag_t* exps = nullptr;
    UF_MODL_ask_exps_of_feature(tag, &n, &exps);
    // Only the expressions the feature has; an offset without one keeps NX's text.
    for (int e = 0; e < 2 && exps && e < n; ++e) {
      const std::string prefix = std::string("Failure to ask expression ") + (e ? "1" : "0");
      char* s = nullptr;
      if (report_uf_error((prefix + " string").c_str(), UF_MODL_ask_exp_tag_string(exps[e], &s)) == 0 && s) text[e] = s;
      UF_free(s);
      double v = 0;
      if (report_uf_error((prefix + " value").c_str(), UF_MODL_ask_exp_tag_value(exps[e], &v))) continue;
      if (std::fabs(v - off[e]) > 1e-5)
        progress_error("<ERROR> -     exp[%d] (Offset %d) string = %s value = %f != %f \n", e, e + 1, text[e].c_str(),
                       v, off[e]);
      else if (feature_trace_on())
        progress_debug("<FEAT> -     exp[%d] (Offset %d) string = %s value = %f\n", e, e + 1, text[e].c_str(), v);
    }
    UF_free(exps);
  }
  if (feature_trace_on()) {
    progress_debug("<FEAT> -   Thicken sheet_tag = %d\n", static_cast<int>(sheet));
    progress_debug("<FEAT> -    Offset1 = %s Value %f Offset2 = %s Value %f\n", text[0].c_str(), off[0],
                   text[1].c_str(), off[1]);
  }
  if (!single_feature_mode) {
    read_suppression sup;
    suppress_for_read(feat, index, &sup);
    restore_after_read(feat, index, &sup);
  }
  if (slot_of_tag(sheet, slots, *next_gco_id) < 0) {
    progress_debug("<FEAT> -     processing sheet body_id (%d) into gco\n", static_cast<int>(sheet));
    int out_word = 0;
    RD_ps_solid_UG(sheet, layer, slots, capacity, next_gco_id, &out_word, 0);
    progress_debug("<FEAT> -     Finished processing sheet body_id (%d)\n", static_cast<int>(sheet));
  }
  int body = -1, surface = -1;
  for (int i = 0; i < *next_gco_id && surface < 0; ++i) {
    if (!slots[i].header || slots[i].id != static_cast<int>(sheet)) continue;
    if (slots[i].header->type != GCO_OSOLID) {
      progress_debug("<FEAT> - ERROR - invalid type (%d) for sheet tag %d\n", slots[i].header->type,
                     static_cast<int>(sheet));
      return -1;
    }
    const auto* b = static_cast<const gco::bsolid*>(slots[i].record);
    if (!b || b->nshells < 1 || !b->nfaces || b->nfaces[0] < 1 || !b->faceid) continue;
    const int f = b->faceid[0];
    if (f < 0 || f >= *next_gco_id || !slots[f].header || slots[f].header->type != GCO_FACE || !slots[f].record)
      continue;
    body = i;
    surface = static_cast<const gco::face*>(slots[f].record)->surfid;
    if (feature_trace_on()) {
      progress_debug("<FEAT> - %d faces in sheet body (tag %d)\n", b->nfaces[0], static_cast<int>(sheet));
      progress_debug("<FEAT> - faceid %d, surf %d\n", f, surface);
    }
  }
  if (surface < 0) {
    progress_debug("<FEAT> - ERROR - unable to find surface for sheet tag %d\n", static_cast<int>(sheet));
    return -1;
  }
  if (no_room(*next_gco_id, capacity)) return -1;
  gco::feature_info* info = create_feature_info(-1);
  gco::pofst* p = create_pofst(2600, info, body, off[0], text[0].c_str(), off[1], text[1].c_str());
  free_feature_info(&info);
  append_feature_prim("offset", tag, layer, index, feat, 12, p, slots, next_gco_id);
  slots[body].header->subordinate = 'g';
  return 0;
}
