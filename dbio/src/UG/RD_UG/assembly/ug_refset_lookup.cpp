/*
 * Looks up a reference set object by name and prints the table of details and dittos. The lookup
 * first compares the names of all reference set objects itself, then lets NX cycle through objects
 * of that name and filters them by type. The table only reads ug_read_state.part_struc.
 */
#include "dbio/src/UG/RD_UG/assembly/ug_refset_lookup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

tag_t find_reference_set_by_name(const char* name) {
  const char* wanted = name ? name : "";
  tag_t object = 0;
  // object is both cursor and result: 0 starts the cycle, the last object handed back continues
  // it, and 0 coming out ends it. Changing it inside the loop would restart or derail the search.
  for (;;) {
    const int s = UF_MODL_ask_object(UF_reference_set_type, 0, &object);
    if (s != 0) {
      report_uf_error("Asking object of type reference set", s);
      // An error ends only this pass; the search by name below still gets its chance.
      break;
    }
    if (object == 0) break;
    char found[NXK_TEXT_BUFSIZE] = "";
    int length = 0;
    get_ug_object_name(object, found, &length);
    if (std::strcmp(found, wanted) == 0) return object;
  }
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  // The cursor must return to 0, as a first pass ended by an error may have left an object in it.
  object = 0;
  for (;;) {
    int s = UF_OBJ_cycle_by_name(wanted, &object);
    if (s != 0) {
      report_uf_error("UF_OBJ_cycle_by_name on refset", s);
      break;
    }
    if (object == 0) break;
    int type = 0, subtype = 0;
    s = UF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (s != 0) {
      report_uf_error("UF_OBJ_ask_type_and_subtype on refset", s);
      break;
    }
    // Objects of other types can carry the same name, so the cycle goes on until the type fits.
    if (type == UF_reference_set_type) return object;
    if (debug)
      progress_debug("INFO : object '%d', (name '%s') is type %d\n", static_cast<int>(object),
                     wanted, type);
  }
  progress_error("Error getting ref set info\n");
  return 0;
}

void print_part_processing_summary_rd() {
  if (ug_read_state.part_struc.empty()) return;
  const std::string rule = "|" + std::string(94, '-') + "|\n";
  std::string title = "|     Part Processing Summary";
  // 95 characters plus the closing bar make 96, the width of the rule line.
  title.resize(95, ' ');
  progress_info("\n");
  progress_info("%s", rule.c_str());
  progress_info("%s|\n", title.c_str());
  progress_info("%s", rule.c_str());
  progress_info("| Ditto id | Detail id | UG Part File Name                   | Reference Set Name              |\n");
  progress_info("%s", rule.c_str());
  for (const ug_part_struc& p : ug_read_state.part_struc) {
    // Both separators count, so a path ending in "\parts/a.prt" gives "a.prt"; a name without a
    // separator is printed whole.
    const size_t cut = p.part_name.find_last_of("/\\");
    const std::string file = cut == std::string::npos ? p.part_name : p.part_name.substr(cut + 1);
    if (p.ditto_ids.empty()) {
      progress_info("| NO DITTO |%7d    | %-36s| %-32s|\n", p.gco_detail_id, file.c_str(),
                    p.refset_name.c_str());
    } else {
      progress_info("|%7d   |%7d    | %-36s| %-32s|\n", p.ditto_ids[0], p.gco_detail_id,
                    file.c_str(), p.refset_name.c_str());
      for (size_t i = 1; i < p.ditto_ids.size(); ++i)
        progress_info("|%7d   |           |                                     |                                 |\n",
                      p.ditto_ids[i]);
    }
    progress_info("%s", rule.c_str());
  }
  progress_info("\n");
}
