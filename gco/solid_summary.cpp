/*
 * Prints the closing summary of a write run from three process-wide stores, one record per B solid
 * and per CSG solid plus bare totals for open solids. resolve_solid_record_ids rewrites the
 * records' gco ids as slot indices of a block, so it has to run before print_solid_summary if the
 * printed ids are to match that block. print_solid_summary picks the form by progress_log.xml:
 * tables through progress_info, or elements written straight to progress_log.file. Both forms
 * share csg_tables, and printing leaves the stores as they were.
 */
#include "gco/solid_summary.h"

#include <cstdio>
#include <unordered_map>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"

std::vector<bsolid_result> bsolid_results;
std::vector<csol_result> csol_results;
open_solid_count_rec open_solid_counts;

// Printing does not empty the stores, so without this call a second run in the same process would
// be summed up together with the first.
void reset_solid_results() {
  bsolid_results.clear();
  csol_results.clear();
  open_solid_counts = open_solid_count_rec{};
}

// The gco id set here is the slot's index in the block, not its slot id. With slots 0, 1, 2 all B
// solids with ids 7, 9, 7, a record of slot id 7 gets gco id 0 and one of slot id 9 gets gco id 1.
void resolve_solid_record_ids(gco_block* block) {
  if (!block || !block->slots) return;
  std::unordered_map<int, int> first_bsolid, first_csol;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // The header test has to come before the type is read below; a slot without a header or with a
    // negative id can't be matched.
    if (s.id < 0 || !s.header) continue;
    // emplace keeps an existing key, so among slots with the same id the lowest index wins.
    // Separate maps keep a B solid and a CSG solid with the same slot id apart.
    if (s.header->type == GCO_BSOLID) first_bsolid.emplace(s.id, i);
    if (s.header->type == GCO_CSOL) first_csol.emplace(s.id, i);
  }
  for (bsolid_result& r : bsolid_results) {
    const auto it = first_bsolid.find(r.slot_id);
    if (it != first_bsolid.end()) r.gco_id = it->second;
  }
  for (csol_result& r : csol_results) {
    const auto it = first_csol.find(r.slot_id);
    if (it != first_csol.end()) r.gco_id = it->second;
  }
}

namespace {

constexpr const char* kRule = "--------------------------------------------------\n";

// A name of 9 characters or more shows its first 8 and "."; an empty one "-".
std::string shown_name(const std::string& name) {
  if (name.empty()) return "-";
  // The result has at most 9 characters, which fills the name column exactly: "CYLINDER" stays
  // whole, "CYLINDER1" becomes "CYLINDER.".
  if (name.size() >= 9) return name.substr(0, 8) + ".";
  return name;
}

// A success value other than 0 or 1 reads "No", in step with the CSG counts, which also test for
// exactly 1.
const char* yes_no(int success) { return success == 1 ? "Yes" : "No"; }

void csg_tables() {
  int ok = 0;
  for (const csol_result& c : csol_results) ok += c.success == 1;
  progress_info("%s", kRule);
  progress_info("| CSG solids  | Successful       | Failed        |\n");
  progress_info("%s", kRule);
  // size() is a size_t while %7d reads an int from the variable arguments, hence the casts.
  progress_info("|%7d      |%7d           |%7d        |\n", (int)csol_results.size(), ok,
                (int)csol_results.size() - ok);
  progress_info("%s", kRule);
  progress_info(
      "|        CSG Solid Summary        |     Fillet Processing Summary      |    Chamfer "
      "Processing Summary      |\n");
  progress_info(
      "| gco id    | Name      | Success | Success  | Failed   | Problem?  | Success  | Failed "
      "  | Problem?  |\n");
  for (const csol_result& c : csol_results)
    progress_info("|%7d    | %-9s | %3s     |%7d    |%7d    |%7d     |%7d    |%7d    |%7d     |\n",
                  c.gco_id, shown_name(c.name).c_str(), yes_no(c.success), c.fillet_success,
                  c.fillet_failed, c.fillet_problems, c.chamfer_success, c.chamfer_failed,
                  c.chamfer_problems);
}

// The heading is printed whatever the stores hold; the early return in print_solid_summary keeps
// it from standing alone.
void plain_summary() {
  progress_info("%s", kRule);
  progress_info("|            Solid Processing Summary            |\n");
  progress_info("%s", kRule);
  if (!bsolid_results.empty()) {
    int ok = 0;
    for (const bsolid_result& b : bsolid_results) ok += b.success != 0;
    const int failed = (int)bsolid_results.size() - ok;
    progress_info("| B solids    | Successful       | Failed        |\n");
    progress_info("%s", kRule);
    progress_info("|%7d      |%7d           |%7d        |\n", (int)bsolid_results.size(), ok,
                  failed);
    progress_info("%s", kRule);
    // The rows below are the records with success 0, as many as the failed count: 5 solids with 2
    // failures give ok 3, failed 2 and two rows.
    if (failed > 0) {
      progress_info("| Bsol gco id | Successful Faces | Failed Faces  |\n");
      progress_info("%s", kRule);
      for (const bsolid_result& b : bsolid_results)
        if (b.success == 0)
          progress_info("|%7d      |%7d           |%7d        |\n", b.gco_id, b.successful_faces,
                        b.failed_faces);
      progress_info("%s", kRule);
    }
  }
  if (!csol_results.empty()) csg_tables();
  if (open_solid_counts.solids > 0) {
    progress_info("| Open Solids | Successful Faces | Failed Faces  |\n");
    progress_info("%s", kRule);
    progress_info("|%7d      |%7d           |%7d        |\n", open_solid_counts.solids,
                  open_solid_counts.successful_faces, open_solid_counts.failed_faces);
    progress_info("%s", kRule);
  }
}

// Writes to progress_log.file without testing it, so the caller must have checked that it is open.
void xml_summary() {
  FILE* f = progress_log.file;
  std::fputs("<Solid_Processing_Summary>\n", f);
  if (!bsolid_results.empty()) {
    int ok = 0;
    for (const bsolid_result& b : bsolid_results) ok += b.success != 0;
    const int failed = (int)bsolid_results.size() - ok;
    std::fprintf(f, "<B_Solid Description=\"Number of B Solids processed\"> %d </B_Solid>\n",
                 (int)bsolid_results.size());
    std::fprintf(f, "<B_Solid Description=\"Number of B Solids successful\"> %d </B_Solid>\n", ok);
    std::fprintf(f, "<B_Solid Description=\"Number of B Solids failed\"> %d </B_Solid>\n", failed);
    if (failed > 0) {
      std::fputs("<Solid_Processing_Failure>\n", f);
      for (const bsolid_result& b : bsolid_results) {
        std::fprintf(f,
                     "  <B_Solid_Failure Description=\"B Solid GCO ID\"> %d </B_Solid_Failure>\n",
                     b.gco_id);
        std::fprintf(f,
                     "  <B_Solid_Failure Description=\"Successful Faces\"> %d </B_Solid_Failure>\n",
                     b.successful_faces);
        std::fprintf(f, "  <B_Solid_Failure Description=\"Failed Faces\"> %d </B_Solid_Failure>\n",
                     b.failed_faces);
      }
      std::fputs("</Solid_Processing_Failure>\n", f);
    }
  }
  if (!csol_results.empty()) {
    int ok = 0;
    for (const csol_result& c : csol_results) ok += c.success == 1;
    std::fprintf(f, "<SPS> CSG solids= \" %7d \" Successful= \" %7d \" Failed= \" %7d \" </SPS>\n",
                 (int)csol_results.size(), ok, (int)csol_results.size() - ok);
    std::fputs("<CSG_Solid_Summary>\n", f);
    for (const csol_result& c : csol_results) {
      char name[32];
      // The padding to 9 is done before the escaping, so it counts the characters of the name and
      // not those of an escape. The buffer is large enough because shown_name gives at most 9.
      std::snprintf(name, sizeof name, "%-9s", shown_name(c.name).c_str());
      std::fprintf(f, "<CSG_SS>CSG gcoid: \" %7d \" Name: \" %s \" Success: \" %3s \" </CSG_SS>\n",
                   c.gco_id, xml_safe_text(name).c_str(), yes_no(c.success));
    }
    std::fputs("</CSG_Solid_Summary>\n<Fillet_Processing_Summary>\n", f);
    // These elements carry no gco id. The loops over csol_results keep the same order, so the
    // third FPS or CPS element belongs to the third CSG_SS element.
    for (const csol_result& c : csol_results)
      std::fprintf(f, "<FPS> Success: \" %7d \" Failed: \" %7d \" Problem?: \" %7d \" </FPS>\n",
                   c.fillet_success, c.fillet_failed, c.fillet_problems);
    std::fputs("</Fillet_Processing_Summary>\n<Chamfer_Processing_Summary>\n", f);
    for (const csol_result& c : csol_results)
      std::fprintf(f, "<CPS> Success: \" %7d \" Failed: \" %7d \" Problem?: \" %7d \" </CPS>\n",
                   c.chamfer_success, c.chamfer_failed, c.chamfer_problems);
    std::fputs("</Chamfer_Processing_Summary>\n", f);
  }
  std::fputs("</Solid_Processing_Summary>\n", f);
  if (open_solid_counts.solids > 0) {
    std::fputs("<Open_Solid_Process_Status>\n", f);
    std::fprintf(f,
                 "<Open_Solid Description=\"Number of Open Solids processed\"> %d </Open_Solid>\n",
                 open_solid_counts.solids);
    std::fprintf(f, "<Open_Solid Description=\"Number of Successful Faces\"> %d </Open_Solid>\n",
                 open_solid_counts.successful_faces);
    std::fprintf(f, "<Open_Solid Description=\"Number of Failed Faces\"> %d </Open_Solid>\n",
                 open_solid_counts.failed_faces);
    std::fputs("</Open_Solid_Process_Status>\n", f);
  }
  // Pushes the elements out of the stdio buffer before the information printer takes over.
  std::fflush(f);
  // The CSG tables also go through the information printer, which keeps them only
  // inside a section of the XML log.
  if (!csol_results.empty()) csg_tables();
}

}  // namespace

void print_solid_summary() {
  // Open solids are judged by their solid count alone; face counts without a solid print nothing.
  if (bsolid_results.empty() && csol_results.empty() && open_solid_counts.solids <= 0) return;
  if (progress_log.xml) {
    // In the XML form a missing file means no summary at all; there is no fallback to the plain
    // tables.
    if (progress_log.file) xml_summary();
    return;
  }
  plain_summary();
}
