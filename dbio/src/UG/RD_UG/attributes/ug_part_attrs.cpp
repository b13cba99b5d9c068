#include "dbio/src/UG/RD_UG/attributes/ug_part_attrs.h"

#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

int attr_count(gco_block* block, int gco_id) {
  const attributes* list = slot_attributes(block, gco_id);
  return list ? list->count : 0;
}

}  // namespace

int add_attr_version_attr(gco_block* block, int gco_id, const char* version) {
  if (has_attr_code(block, gco_id, ATTR_VERSION_CODE) == -2) return -2;
  add_text_attribute_k_u(block, gco_id, ATTR_VERSION_CODE, "QV_ATTR_VERSION",
                         version ? version : "", 'k');
  return 0;
}

int add_default_view_attrs(const char* name, int tag, gco_block* block, int gco_id) {
  if (!name) return -1;
  if (has_attr_code(block, gco_id, DEF_VIEW_NAME_CODE) == -2 ||
      has_attr_code(block, gco_id, DEF_VIEW_HEID_CODE) == -2)
    return 0;
  add_text_attribute_k_u(block, gco_id, DEF_VIEW_NAME_CODE, "DEF_VIEW_NAME", name, 'k');
  add_int_attribute_k_u(block, gco_id, DEF_VIEW_HEID_CODE, "DEF_VIEW_HEID", tag, 'k');
  return 1;
}

int read_part_user_attributes(gco_block* block, int gco_id, tag_t object, int* count) {
  *count = 0;
  nx_attr_iterator it;
  const int init = report_uf_error("UF_ATTR_init_user_attribute_iterator",
                                   UF_ATTR_init_user_attribute_iterator(object, 0, &it));
  it.include_null = 1;
  int n = 0;
  if (UF_ATTR_count_user_attributes(object, 0, &n) != 0) {
    if (init == 0) UF_ATTR_free_user_attribute_iterator_strings(&it);
    return -1;
  }
  if (init != 0 || n < 1) {
    if (init == 0) UF_ATTR_free_user_attribute_iterator_strings(&it);
    return 0;
  }
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot && !slot->attrs) slot->attrs = create_attributes(0);
  const int before = attr_count(block, gco_id);
  for (;;) {
    nx_attr_info info;
    int found = 0;
    const int s = report_uf_error("UF_ATTR_get_next_user_attribute",
                                  UF_ATTR_get_next_user_attribute(&it, &info, &found));
    if (s != 0 || !found) break;
    add_ug_attribute_value(block, gco_id, info);
    report_uf_error("UF_ATTR_free_user_attribute_info_strings",
                    UF_ATTR_free_user_attribute_info_strings(&info));
  }
  report_uf_error("UF_ATTR_free_user_attribute_iterator_strings",
                  UF_ATTR_free_user_attribute_iterator_strings(&it));
  *count = attr_count(block, gco_id) - before;
  return 0;
}
