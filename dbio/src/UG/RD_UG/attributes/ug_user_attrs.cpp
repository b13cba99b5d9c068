#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"

#include <cstring>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_array_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"

namespace {

int attr_count(gco_block* block, int gco_id) {
  const gco_slot* slot = gco_slot_at(block, gco_id);
  return slot && slot->attrs ? slot->attrs->count : 0;
}

// Makes the slot's list when it has none; the count before the reading.
int prepare_list(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot && !slot->attrs) slot->attrs = create_attributes(0);
  return attr_count(block, gco_id);
}

// Reads up to n values of `object` through `it` into gco_id, the info's strings released
// after each; arrays go to the array reader, which leaves the next value in hand.
void read_values(gco_block* block, int gco_id, tag_t object, nx_attr_iterator* it, int n) {
  nx_attr_info info;
  int found = 0;
  report_uf_error("UF_ATTR_get_next_user_attribute",
                  UF_ATTR_get_next_user_attribute(it, &info, &found));
  for (int i = 0; i < n && found; ++i) {
    bool in_hand = false;
    if (info.title && info.is_array) {
      // A type it does not take leaves that element in hand: passed over like a single one.
      if (add_ug_array_attribute(block, gco_id, &info, it, object) == 0) {
        in_hand = true;
        found = info.title != nullptr;
      }
    } else if (info.title) {
      add_ug_attribute_value(block, gco_id, info);
    }
    if (in_hand) continue;
    UF_ATTR_free_user_attribute_info_strings(&info);
    // A failed get ends nothing: the next one is asked.
    report_uf_error("UF_ATTR_get_next_user_attribute",
                    UF_ATTR_get_next_user_attribute(it, &info, &found));
  }
  UF_ATTR_free_user_attribute_info_strings(&info);
}

}  // namespace

int add_ug_attribute_value(gco_block* block, int gco_id, const nx_attr_info& info) {
  const char* title = info.title ? info.title : "";
  progress_debug("INFO :    Attr title = '%s'\n", title);
  attribute a;
  a.flag = ATTR_UNKNOWN;
  a.code = 0;
  std::strncpy(a.name, title, sizeof a.name - 1);
  a.name[sizeof a.name - 1] = '\0';
  attribute_value v;
  v.d = 0;
  int type = info.type;
  // A text kind without its text has no value.
  const bool text_kind =
      type == UF_ATTR_time || type == UF_ATTR_string || type == UF_ATTR_reference;
  if (text_kind && !info.string) type = UF_ATTR_null;
  switch (type) {
    case UF_ATTR_integer:
      progress_debug("INFO :    Integer value = %d\n", info.integer);
      a.kind = 'i';
      v.i = info.integer;
      break;
    case UF_ATTR_real:
      progress_debug("INFO :    Double value = %f\n", info.real);
      a.kind = 'd';
      v.d = info.real;
      break;
    case UF_ATTR_time:
      progress_debug("INFO :    Date/Time value = %s\n", info.string);
      a.kind = 't';
      v.t = info.string;
      break;
    case UF_ATTR_null:
      progress_debug("INFO :    NULL value\n");
      a.kind = 'n';
      break;
    case UF_ATTR_string:
      progress_debug("INFO :    String value = '%s'\n", info.string);
      a.kind = 't';
      v.t = info.string;
      break;
    case UF_ATTR_reference:
      progress_debug("INFO :    Reference value = '%s'\n", info.string);
      a.kind = 't';
      v.t = info.string;
      break;
    default:
      progress_debug("INFO :    No attribute\n");
      return -1;
  }
  if (a.kind != 'n') {
    a.count = 1;
    a.values = &v;  // copied by the append; NX's strings stay the caller's
  }
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot) return -1;
  return append_attribute(&slot->attrs, &a) == 0 ? 0 : -1;
}

int is_feature_attribute_type(int nx_type) {
  switch (nx_type) {
    case UF_line_type: case UF_circle_type: case UF_conic_type: case UF_spline_type:
    case UF_sketch_type: case UF_datum_axis_type: case UF_datum_plane_type:
      return 1;
    default:
      return 0;
  }
}

int add_ug_user_attributes(gco_block* block, int gco_id, tag_t tag, int* added) {
  *added = 0;
  nx_attr_iterator it;
  if (report_uf_error("UF_ATTR_init_user_attribute_iterator",
                      UF_ATTR_init_user_attribute_iterator(tag, UF_ATTR_any, &it)) != 0)
    return 0;
  it.include_null = nx_read_options.read_null_value_attrs ? 1 : 0;
  int n = 0;
  if (report_uf_error("UF_ATTR_count_user_attributes",
                      UF_ATTR_count_user_attributes(tag, UF_ATTR_any, &n)) != 0) {
    UF_ATTR_free_user_attribute_iterator_strings(&it);
    return -1;
  }
  tag_t object = tag;
  int result = 0;
  if (n < 1) {
    UF_ATTR_free_user_attribute_iterator_strings(&it);
    int type = 0, subtype = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &type, &subtype));
    const gco_slot* slot = gco_slot_at(block, gco_id);
    const bool companion = slot && slot->header && slot->header->subordinate != 'n';
    if (!is_feature_attribute_type(type) || companion) return 0;
    tag_t feature = NULL_TAG;
    if (report_uf_error("UF_MODL_ask_object_feat", UF_MODL_ask_object_feat(tag, &feature)) != 0 ||
        feature == NULL_TAG)
      return 0;
    if (report_uf_error("UF_ATTR_init_user_attribute_iterator",
                        UF_ATTR_init_user_attribute_iterator(feature, UF_ATTR_any, &it)) != 0)
      return 0;
    it.include_null = nx_read_options.read_null_value_attrs ? 1 : 0;
    if (report_uf_error("UF_ATTR_count_user_attributes",
                        UF_ATTR_count_user_attributes(feature, UF_ATTR_any, &n)) != 0) {
      result = -1;
      n = 0;
    } else if (n > 0) {
      progress_debug("INFO : UG ent (feat tag) %d UF_ATTR_count_user_attributes return %d attrs\n",
                     static_cast<int>(feature), n);
    }
    object = feature;
  }
  if (n > 0) {
    const int before = prepare_list(block, gco_id);
    read_values(block, gco_id, object, &it, n);
    *added = attr_count(block, gco_id) - before;
  }
  report_uf_error("UF_ATTR_free_user_attribute_iterator_strings",
                  UF_ATTR_free_user_attribute_iterator_strings(&it));
  return result;
}

int add_source_user_attributes(gco_block* block, int gco_id, tag_t source, int* added) {
  *added = 0;
  nx_attr_iterator it;
  const int init = report_uf_error("UF_ATTR_init_user_attribute_iterator",
                                   UF_ATTR_init_user_attribute_iterator(source, UF_ATTR_any, &it));
  if (init != 0) return init;
  it.include_null = 1;
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(source, name) != 0) name[0] = '\0';
  int n = 0;
  const int cst = report_uf_error("UF_ATTR_count_user_attributes",
                                  UF_ATTR_count_user_attributes(source, UF_ATTR_any, &n));
  progress_debug("<FEAT> - body tag = %d name = %s\n", static_cast<int>(source), name);
  int result = 0;
  if (cst != 0) {
    result = -1;
  } else if (n > 0) {
    const int before = prepare_list(block, gco_id);
    // Every value, array elements one by one: a source's attributes are copied whole.
    nx_attr_info info;
    int found = 0;
    report_uf_error("UF_ATTR_get_next_user_attribute",
                    UF_ATTR_get_next_user_attribute(&it, &info, &found));
    for (int i = 0; i < n && found; ++i) {
      if (info.title) add_ug_attribute_value(block, gco_id, info);
      UF_ATTR_free_user_attribute_info_strings(&info);
      report_uf_error("UF_ATTR_get_next_user_attribute",
                      UF_ATTR_get_next_user_attribute(&it, &info, &found));
    }
    UF_ATTR_free_user_attribute_info_strings(&info);
    *added = attr_count(block, gco_id) - before;
  }
  report_uf_error("UF_ATTR_free_user_attribute_iterator_strings",
                  UF_ATTR_free_user_attribute_iterator_strings(&it));
  return result;
}

int add_linked_body_attributes(gco_block* block, int gco_id, tag_t body, int* added) {
  *added = 0;
  nx_list_p feats = nullptr;
  if (report_uf_error("Failure to ask body feature count", UF_MODL_ask_body_feats(body, &feats)) != 0 ||
      !feats)
    return 0;
  int count = 0;
  report_uf_error("Failure to ask body feature count", UF_MODL_ask_list_count(feats, &count));
  std::vector<tag_t> linked;
  const int n = count > 0 ? get_body_type_features(feats, linked, "LINKED_BODY") : 0;
  UF_MODL_delete_list(&feats);
  if (n < 1) return 0;
  if (n > 1) {
    progress_debug("<FEAT> - Error - Body %d is linked to more than one source body. Cannot copy "
                   "attributes from more than one source body to linked body\n",
                   static_cast<int>(body));
    return 0;
  }
  tag_t source = NULL_TAG;
  if (report_uf_error("UF_WAVE_ask_link_source", UF_WAVE_ask_link_source(linked[0], 1, &source)) != 0)
    return 0;
  int broken = 0;
  UF_WAVE_is_link_broken(linked[0], &broken);
  if (broken)
    progress_debug("<FEAT> - Warning BROKEN - - - LINK from source body tag %d to LINKED_BODY tag %d\n",
                   static_cast<int>(source), static_cast<int>(linked[0]));
  progress_debug("<FEAT> - link body src tag = %d for LINKED_BODY tag %d\n",
                 static_cast<int>(source), static_cast<int>(linked[0]));
  if (source != NULL_TAG) add_source_user_attributes(block, gco_id, source, added);
  return 0;
}
