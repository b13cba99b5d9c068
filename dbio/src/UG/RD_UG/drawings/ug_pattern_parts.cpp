/*
 * Runs the drafting side of a read: it walks the display part's drawings and hands the wanted ones
 * to RD_drawing_UG, and it opens the part of each noted pattern and adds that part's objects. Both
 * steps fill the block through a running slot index, *used, so the order of calls is the order of
 * slots. What a pattern adds is in its part's own coordinates until the matrix from
 * pattern_transform has been applied to the new slots.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/drawings/ug_drawing_read.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "geometry/blocks/block_transform.h"
#include "platform/nxopen/uf.h"

int read_drawings(gco_block* block, int* used) {
  const tag_t display = UF_PART_ask_display_part();
  tag_t drawing = NULL_TAG;
  int status = UF_OBJ_cycle_objs_in_part(display, UF_drawing_type, &drawing);
  if (status != 0) {
    progress_error("Error trying to obtain tag of first drawing\n");
    return status;
  }
  // Opening a drawing displays it; the 3D-view pass after this needs the model displayed
  // again, since no model view can become the work view while a sheet is on display.
  int state = 0;
  // Asked before the first drawing is opened, as afterwards the answer could be the sheet. If the
  // query fails this is false and the display is left as the drawings leave it.
  const bool was_modelling = UF_DRAW_ask_display_state(&state) == 0 && state == UF_DRAW_MODELING_STATE;
  // The destructor does the work, so the display is put back however the function is left from
  // here on. It asks the state again and changes nothing when modelling is already showing.
  struct restore_display {
    bool on;
    ~restore_display() {
      int now = 0;
      if (on && UF_DRAW_ask_display_state(&now) == 0 && now != UF_DRAW_MODELING_STATE)
        report_uf_error("UF_DRAW_set_display_state", UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE));
    }
  } restore{was_modelling};
  int last = 0, passed_over = 0;
  while (drawing != NULL_TAG) {
    // Cleared for each drawing, so that after a failed name query an earlier drawing's name cannot
    // match draft_name; with mode 2 the drawing is read all the same.
    char name[NXK_TEXT_BUFSIZE] = "";
    const int named = UF_OBJ_ask_name(drawing, name);
    if (named != 0) progress_error("Error %d trying to obtain drawing name\n", named);
    const int mode = read_options.draft_mode;
    if (mode == 2 || (mode == 1 && read_options.draft_name == name)) {
      last = RD_drawing_UG(drawing, name, 0, block, used);
      if (last != 0) progress_error("Error trying to retrieve drawing \n");
    } else {
      ++passed_over;
    }
    // The cycle goes on from the tag in `drawing` and sets it to NULL_TAG after the last one; a
    // failing call ends the walk without changing the returned status.
    if (UF_OBJ_cycle_objs_in_part(display, UF_drawing_type, &drawing) != 0) break;
  }
  if (passed_over > 0)
    progress_warn("WARNING : %d drawings not read (only drawing %s asked for)\n", passed_over,
                  read_options.draft_name.c_str());
  return last;
}

// Only counts and opens no drawing, so the display state is untouched. A failing cycle call ends
// the count with what was found so far.
int count_drawings_not_read() {
  const tag_t display = UF_PART_ask_display_part();
  int n = 0;
  tag_t drawing = NULL_TAG;
  while (UF_OBJ_cycle_objs_in_part(display, UF_drawing_type, &drawing) == 0 && drawing != NULL_TAG) ++n;
  if (n > 0) progress_warn("WARNING : %d drawings not read (drawings are read with draft)\n", n);
  return n;
}

gco_transform pattern_transform(const pattern_record& pattern) {
  gco_transform m;
  // The nine values run row by row: orientation[5] goes to m[1][2], and with scale 0.5 a value of
  // 1 there becomes 0.5.
  for (int i = 0; i < 9; ++i) m.m[i / 3][i % 3] = pattern.orientation[i] * pattern.scale;
  for (int i = 0; i < 3; ++i) m.t[i] = pattern.origin[i];
  return m;
}

namespace {

bool readable(const std::string& file) { return access(file.c_str(), R_OK) == 0; }

// The record holds the file as it was placed; the pattern's name is that without ".prt".
std::string pattern_name(const pattern_record& p) {
  std::string name = p.part_name;
  // The length test keeps size() - 4 from wrapping on short names. Cutting the ending lets
  // pattern_file add it exactly once, whether the record held "bolt" or "bolt.prt".
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".prt") == 0) name.resize(name.size() - 4);
  return name;
}

std::string base_name(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The file of a pattern part, or "" when neither place has it.
std::string pattern_file(const std::string& name) {
  // For "/lib/sym/bolt" this tries /lib/sym/bolt.prt and then bolt.prt in the pattern folder, the
  // placed directory being dropped for the second try. An unset or empty variable skips that try.
  const std::string here = name + ".prt";
  if (readable(here)) return here;
  const char* folder = std::getenv("UGII_PATDIR");
  if (!folder || !*folder) return "";
  const std::string there = std::string(folder) + "/" + base_name(name) + ".prt";
  return readable(there) ? there : "";
}

void release(nx_load_status* status) {
  if (status->n_parts > 0 || status->n_components > 0 || status->component_files)
    UF_PART_free_load_status(status);
}

}  // namespace

int read_pattern_parts(gco_block* block, int* used, const std::vector<pattern_record>& patterns) {
  const bool diags = nx_read_options.rddim_diags != 0;
  // Two records of the same part open and read it twice, as each placement has its own transform.
  for (const pattern_record& p : patterns) {
    const std::string name = pattern_name(p);
    progress_read("Retrieving entities from pattern part %s\n", name.c_str());
    // A zero status is reported and flagged but does not stop the attempt; the file search below
    // decides whether the part can be opened.
    if (p.status == 0) {
      progress_error("Error - Pattern Part %s not available\n", name.c_str());
      ug_read_state.error_flag = 1;
    }
    const std::string file = pattern_file(name);
    if (file.empty()) {
      progress_error("Error - pattern part %s is not found or no read access\n", name.c_str());
      screen_message("  Error - pattern part %s is not found or no read access\n", name.c_str());
      return 0;
    }
    nx_load_status load;
    tag_t part = NULL_TAG;
    const int opened = UF_PART_open(file.c_str(), &part, &load);
    if (opened != 0) {
      char text[NXK_TEXT_BUFSIZE] = "";
      UF_get_fail_message(opened, text);
      screen_message("  %s\n", text);
      progress_error("%s\n", text);
      screen_message("  Error %d in opening UG pattern part - %s\n", opened, name.c_str());
      progress_error("Error %d in opening UG pattern part - %s\n", opened, name.c_str());
      release(&load);
      return 0;
    }
    release(&load);
    if (diags) progress_debug(" reading pattern part, ngco = %d\n", *used);
    const gco_transform m = pattern_transform(p);
    std::vector<tag_t> segments;
    int objects = 0;
    tag_t object = NULL_TAG;
    while (UF_OBJ_cycle_all(part, &object) == 0 && object != NULL_TAG) {
      if (*used >= block->capacity) {
        progress_error("Error No more GCO space for pattern part %s\n", name.c_str());
        ug_read_state.error_flag = 1;
        return -1;
      }
      // Comparing with this index after the call tells whether the object stored anything. One
      // that was passed over leaves no slots to move, and slots of earlier objects must not be
      // transformed twice.
      const int before = *used;
      rd_view_dependent_entity_seam(object, used, block, p.view, p.view_name, p.drawing, p.units_code,
                                    &segments);
      if (*used <= before) continue;
      // A pattern is rigid: every slot the object added moves with it.
      for (int id = before; id < *used; ++id) {
        if (transform_gco_entity(block, id, m) != 0) {
          progress_error("Error transforming pattern part gco entity %d\n", id);
          ug_read_state.error_flag = 1;
        }
      }
      ++objects;
    }
    if (diags) {
      progress_debug("Total number of objects in pattern %s = %d\n", name.c_str(), objects);
      progress_debug(" finished reading pattern part, ngco = %d\n", *used);
    }
    const int closed = UF_PART_close(part, 1, 1);
    if (closed != 0) {
      progress_error("Error %d in closing a pattern part in Unigraphics system\n", closed);
      char text[NXK_TEXT_BUFSIZE] = "";
      if (UF_get_fail_message(closed, text) == 0) progress_error("%s\n", text);
      ug_read_state.error_flag = 1;
    }
  }
  return 0;
}
