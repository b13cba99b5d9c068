#include "dbio/src/UG/RD_UG/attributes/ug_part_data_attrs.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

int attr_count(gco_block* block, int gco_id) {
  const attributes* list = slot_attributes(block, gco_id);
  return list ? list->count : 0;
}

// Whether one of the entity's first n attributes has code 0 and this name.
bool has_expression(gco_block* block, int gco_id, int n, const std::string& name) {
  const attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && i < n && i < list->count; ++i)
    if (list->items[i].code == 0 && name == list->items[i].name) return true;
  return false;
}

// The expression's equation "name=formula" (the stand-in's expressions give it through UF).
std::string equation_of(NXOpen::Expression* e) {
  char* text = nullptr;
  if (int s = UF_MODL_ask_exp_tag_string(e->Tag(), &text)) throw NXOpen::NXException(s);
  std::string out = text ? text : "";
  UF_free(text);
  return out;
}

int read_expressions(gco_block* block, int gco_id, int* count) {
  NXOpen::Session* session = NXOpen::Session::GetSession();
  session->Preferences()->Modeling()->SetUpdatePending(false);
  NXOpen::Part* work = session->Parts()->Work();
  if (!work) return 0;
  for (NXOpen::ExpressionGroup* group : work->ExpressionGroups()->GetAllExpressionGroupsInPart()) {
    const std::vector<NXOpen::Expression*> exps = group->GetExpressions();
    if (exps.empty()) return 0;
    gco_slot* slot = gco_slot_at(block, gco_id);
    if (slot && !slot->attrs) slot->attrs = create_attributes(0);
    const int c = attr_count(block, gco_id);
    for (NXOpen::Expression* e : exps) {
      const std::string text = equation_of(e);
      const size_t eq = text.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = text.substr(0, std::min<size_t>(eq, 79));
      const std::string value = text.substr(eq + 1);
      if (has_expression(block, gco_id, c, name)) continue;
      progress_debug("INFO : EXPRESSION : string = '%s' exp_name = '%s', exp_val_str = '%s'\n",
                     text.c_str(), name.c_str(), value.c_str());
      add_text_attribute_k_u(block, gco_id, 0, name.c_str(), value.c_str(), 'u');
      *count = attr_count(block, gco_id) - c;
    }
  }
  return 0;
}

}  // namespace

int get_nx_part_expressions(gco_block* block, int gco_id, tag_t part, int* count) {
  *count = 0;
  try {
    return read_expressions(block, gco_id, count);
  } catch (const NXOpen::NXException& ex) {
    std::cout << "ERROR : Exception thrown in 'get_nx_part_expressions' for tag " << part
              << " Message : " << ex.Message() << " Code : " << ex.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for get_nx_part_expressions, Tag " << part
              << "\n";
  }
  std::cout.flush();
  return -1;
}

int read_layer_categories(gco_block* block, int gco_id, tag_t part, int* count) {
  *count = 0;
  int counted = 0;
  for (tag_t t = 0;;) {
    if (report_uf_error("UF_OBJ_cycle_objs_in_part - first layer cat count",
                        UF_OBJ_cycle_objs_in_part(part, UF_layer_category_type, &t)) != 0 ||
        t == 0)
      break;
    ++counted;
  }
  if (counted == 0) return 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  try {
    if (!slot) throw std::bad_alloc();
    if (!slot->attrs) slot->attrs = create_attributes(0);
    if (!slot->attrs || slot->attrs->count + counted > 32767) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    progress_error("Error: in malloc/realloc for UG_LAYER_CAT attrs\n");
    return -1;
  }
  const int before = attr_count(block, gco_id);
  int handled = 0;
  for (tag_t t = 0;;) {
    if (report_uf_error("UF_OBJ_cycle_objs_in_part",
                        UF_OBJ_cycle_objs_in_part(part, UF_layer_category_type, &t)) != 0 ||
        t == 0)
      break;
    nx_category_info info;
    if (report_uf_error("UF_LAYER_ask_category_info", UF_LAYER_ask_category_info(t, &info)) != 0)
      break;
    progress_info("INFO : Layer category name = '%s'\n", info.name);
    progress_info("INFO : Layer category desc = '%s'\n", info.description);
    int32_t values[NXK_MAX_LAYER];
    int listed = 0;
    for (int i = 0; i < NXK_MAX_LAYER; ++i) {
      values[i] = info.layer_mask[i] ? 1 : 0;
      if (values[i]) {
        ++listed;
        progress_info("%d%c", i + 1, listed % 10 == 0 ? '\n' : ' ');
      }
    }
    if (listed % 10 != 0) progress_info("\n");
    progress_info("INFO :    Attr %d, title = '%s'\n", attr_count(block, gco_id), info.name);
    add_int_arr_attribute_k_u(block, gco_id, LAYER_CATEGORY_CODE, info.name, NXK_MAX_LAYER,
                              values, 'k');
    ++handled;
  }
  if (handled != counted)
    progress_error("INFO : Attr mis-match (icount = %d, nlaycat = %d)\n", handled, counted);
  *count = attr_count(block, gco_id) - before;
  return 0;
}

int add_gdt_standard_attr(tag_t part, gco_block* block, int gco_id) {
  int standard = 0;
  if (report_uf_error("UF_GDT_ask_tolerancing_standard",
                      UF_GDT_ask_tolerancing_standard(part, &standard)) != 0)
    return -1;
  int code = 0;
  if (standard == 1) code = 5303;
  else if (standard == 2) code = 5301;
  else if (standard == 3) code = 5302;
  if (code != 0) add_int_attr_if_absent(block, gco_id, GDT_STANDARD_CODE, "GDT_STANDARD", code);
  return 0;
}

int add_layer_status_attr(gco_block* block, int gco_id, tag_t part) {
  char name[NXK_PART_NAME_BUFSIZE] = "";
  report_uf_error("UF_PART_ask_part_name", UF_PART_ask_part_name(part, name));
  progress_info("INFO : Layer status for part %d '%s'\n", static_cast<int>(part), name);
  int values[NXK_MAX_LAYER];
  for (int i = 0; i < NXK_MAX_LAYER; ++i) {
    int status = 0;
    if (report_uf_error("UF_LAYER_ask_status", UF_LAYER_ask_status(i + 1, &status)) != 0)
      status = 0;
    values[i] = status >= 1 && status <= 3 ? 1 : 0;
    const bool line_end = (i + 1) % 10 == 0 || i + 1 == NXK_MAX_LAYER;
    progress_info("%d(%d)%c", i, status, line_end ? '\n' : ' ');
  }
  return add_part_laymask_attr(block, gco_id, NXK_MAX_LAYER, values);
}
