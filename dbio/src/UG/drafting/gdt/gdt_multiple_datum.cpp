/*
 * Combines up to three datum features of a group into one NX multiple datum. Each member's own
 * datum is obtained first, because the combined one refers to their tags, and the name is gathered
 * in the same pass. The result is stored on the group's slot, so later calls reuse it.
 */
#include "dbio/src/UG/drafting/gdt/gdt_multiple_datum.h"

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "framework/run_log.h"
#include "gco/records/detail.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"

int create_gdt_multiple_datum_ug(gco_block* block, int group_id) {
  gco_slot* slot = gco_slot_at(block, group_id);
  const auto* group = gco_record_of<gco::detail>(block, group_id, GCO_GROUP);
  if (!slot || !group) return -1;
  const bool debug = ug_diagnostics_on() != 0;
  if (slot->second_id > 0) {
    if (debug) progress_debug("DEBUG - Already got it\n");
    return slot->second_id;
  }
  const int n = group->num_ents < 3 ? group->num_ents : 3;
  if (n < 1 || !group->ent_ids) return -1;
  std::vector<tag_t> datums;
  std::string name;
  for (int i = 0; i < n; ++i) {
    const int member = group->ent_ids[i];
    // One failing member ends the call before the multiple datum is made.
    const int tag = create_gdt_datum_identifier_ug(block, member);
    if (tag <= 0) return -1;
    datums.push_back(static_cast<tag_t>(tag));
    char text[256] = {};
    copy_tag_attr(block, member, text, sizeof text);
    // The separator goes before every member but the first, so texts A, B and C give "A-B-C".
    if (i > 0) name += "-";
    name += text;
  }
  nx_gdt_multiple multiple;
  UF_GDT_init(UF_GDT_MULTIPLE, &multiple);
  multiple.num = n;
  multiple.datums = datums.data();
  multiple.flag = 0;
  std::vector<char> name_text(name.begin(), name.end());
  name_text.push_back('\0');
  char blank[2] = " ";
  nx_gdt_feature feature;
  UF_GDT_init(UF_GDT_FEATURE, &feature);
  // The feature has no faces of its own; its content is the list of member datums in `multiple`.
  feature.num_faces = 0;
  feature.faces = nullptr;
  UF_GDT_init(UF_GDT_NAME, &feature.name);
  feature.name.name = name_text.data();
  feature.name.second = blank;
  feature.feature_type = 8;
  UF_GDT_init(UF_GDT_MODIFIER, &feature.modifiers);
  if (debug) {
    progress_debug("DEBUG - Ready to add Multiple Datum\n");
    progress_debug("DEBUG - Datum Identifier is %s\n", name_text.data());
  }
  tag_t tag = NULL_TAG;
  const int s = UF_GDT_create_datum_multiple(&feature, &multiple, &tag);
  // Success needs both a zero status and a real tag. Nothing is stored on the slot before this
  // test, so a later call can try again.
  if (s != 0 || tag == NULL_TAG) {
    report_uf_error("calling UF_GDT_create_datum_multiple", s);
    return -1;
  }
  slot->second_id = static_cast<int>(tag);
  return static_cast<int>(tag);
}
