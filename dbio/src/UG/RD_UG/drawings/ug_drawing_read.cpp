/*
 * Reads one drawing into consecutive slots of a block, using a shared running count that every
 * step moves on. The drawing is opened and its info and view list are fetched first; then each
 * member view is stored, followed by the objects that depend on it. The drawing's own record comes
 * after them, and the objects of the sheet come last. A failing step ends the read with its
 * status, and slots filled before that stay filled.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_drawing_read.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "platform/nxopen/uf.h"

namespace {
// Both tables are indexed by size code minus 1 and give the shorter edge first, here in
// millimetres and below in inches.
const double k_metric[5][2] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}};
const double k_inch[8][2] = {{8.5, 11}, {11, 17}, {17, 22}, {22, 34}, {34, 44}, {28, 40}, {28, 44}, {34, 56}};
}  // namespace

void ug_sheet_size(int size_state, int size_code, double custom_first, double custom_second,
                   char text[16], double* first, double* second) {
  *first = *second = 0.0;
  // This text stands unless a branch below replaces it, so custom sizes and unknown inch codes
  // keep it.
  std::snprintf(text, 16, "User");
  if (size_state == UF_DRAW_METRIC_SIZE) {
    // The name and the size have different limits: code 6 still gets the text "A5", but its size
    // stays 0 x 0.
    if (size_code >= 1) std::snprintf(text, 16, "A%d", size_code - 1);
    if (size_code >= 1 && size_code <= 5) *first = k_metric[size_code - 1][0], *second = k_metric[size_code - 1][1];
  } else if (size_state == UF_DRAW_ENGLISH_SIZE) {
    if (size_code >= 1 && size_code <= 8) {
      // The offset skips the letters G and I: code 6 gives 70, 'F', code 7 gives 72, 'H', and code
      // 8 gives 74, 'J'.
      const int letter = size_code + (size_code <= 6 ? 64 : size_code == 7 ? 65 : 66);
      std::snprintf(text, 16, "%c", static_cast<char>(letter));
      *first = k_inch[size_code - 1][0], *second = k_inch[size_code - 1][1];
    }
  } else {
    *first = custom_first, *second = custom_second;
  }
}

int RD_drawing_UG(tag_t drawing, const char* name, int /*pass_through*/, gco_block* block, int* count) {
  if (!block || !count || *count < 0) return -1;
  const std::string drawing_name = name ? name : "";
  int st = UF_DRAW_open_drawing(drawing);
  if (st != 0) return report_uf_error("UF_DRAW_open_drawing", st);
  nx_drawing_info info;
  st = UF_DRAW_ask_drawing_info(drawing, &info);
  if (st != 0) {
    report_uf_error("UF_DRAW_ask_drawing_info", st);
    progress_error("Error %d trying to obtain size of drawing %s\n", st, drawing_name.c_str());
    return st;
  }
  int n_views = 0;
  tag_t* views = nullptr;
  st = UF_DRAW_ask_views(drawing, &n_views, &views);
  if (st != 0) {
    report_uf_error("UF_DRAW_ask_views", st);
    progress_error("Error %d trying to obtain number of views in drawing %s\n", st, drawing_name.c_str());
    if (views) UF_free(views);
    return st;
  }
  // The tags are copied so that NX's list can be freed at once; the view loop below has several
  // early returns that would otherwise each have to free it.
  std::vector<tag_t> view_tags(views, views + (views ? n_views : 0));
  if (views) UF_free(views);
  progress_read("Drawing %d name is %s number of views %d\n", static_cast<int>(drawing), drawing_name.c_str(),
                static_cast<int>(view_tags.size()));

  // A standard sheet size settles the units by itself; info.units is consulted only when the size
  // state is neither metric nor English.
  const bool metric = info.size_state == UF_DRAW_METRIC_SIZE ||
                      (info.size_state != UF_DRAW_ENGLISH_SIZE && info.units == 1);
  const char* unit_text = metric ? "Millimetres" : "Inches";
  const double units = metric ? 1.0 : 25.4;
  const int unit_code = metric ? 2 : 1;
  char size_text[16];
  double first = 0, second = 0;
  // The height goes in as the first value, in line with the tables. The record below takes the
  // second value before the first, so an A0 sheet is stored as 1189 by 841.
  ug_sheet_size(info.size_state, info.size_code, info.height, info.width, size_text, &first, &second);
  progress_read("Drawing is in %s, size code %s, size %.6g X %.6g\n", unit_text, size_text, first, second);

  for (size_t i = 0; i < view_tags.size(); ++i) {
    const int index = static_cast<int>(i);
    char view_name[NXK_TEXT_BUFSIZE] = "";
    st = UF_OBJ_ask_name(view_tags[i], view_name);
    if (st != 0) {
      progress_error("Error %d trying to obtain name of view %d\n", st, index);
      return st;
    }
    st = RD_drawing_view_UG(drawing_name.c_str(), drawing, unit_code, view_name, view_tags[i], block, count);
    if (st != 0) {
      progress_error("Error %d processing view %d (%s)\n", st, index, view_name);
      return st;
    }
    st = RD_view_dependent_objects_UG(count, block, view_tags[i], view_name, drawing, unit_code);
    if (st != 0) {
      progress_error("Error %d processing view dependent entities in view %d (%s)\n", st, index, view_name);
      return st;
    }
  }

  // The slot is picked only now because the views and their objects have moved *count on.
  const int at = *count;
  if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) {
    progress_error("Error - No more GCO space for drawing %s\n", drawing_name.c_str());
    return -1;
  }
  // Every member view is listed in NX's order, including one that the view reader passed over
  // without making a record.
  std::vector<int32_t> ids(view_tags.begin(), view_tags.end());
  const std::vector<uint16_t> all(16, 0xffff);
  gco::drawing* rec = create_drawing(1000, drawing_name.c_str(), static_cast<int>(drawing), units, 0, 0, second, first,
                                     info.scale, static_cast<int>(ids.size()), ids.empty() ? nullptr : ids.data(),
                                     16, all.data(), 16, all.data(), 0, 0);
  entity_header* h = rec ? create_entity_header(600, GCO_DRAWING, 0, 'm', 'y', 'y', 'n') : nullptr;
  gco_slot& s = block->slots[at];
  // The slot must be empty. Otherwise the new record and header are freed and *count stays where
  // it was.
  if (!h || s.header || s.record) {
    if (rec) free_drawing(&rec);
    if (h) free_entity_header(&h);
    progress_error("Error - unable to store drawing %s\n", drawing_name.c_str());
    return -1;
  }
  s.id = static_cast<int>(drawing);
  s.second_id = 0;
  s.header = h;
  s.record = rec;
  *count = at + 1;
  if (block->count < *count) block->count = *count;

  // This fallback name is used when NX cannot give the sheet's view or its name. Either failure is
  // only reported, and the sheet's objects are still read.
  std::string sheet_name = drawing_name + "@0";
  tag_t sheet = NULL_TAG;
  st = UF_DRAW_ask_view_of_drawing(drawing, &sheet);
  if (st != 0) {
    report_uf_error("UF_DRAW_ask_view_of_drawing", st);
  } else {
    char n[NXK_TEXT_BUFSIZE] = "";
    st = UF_OBJ_ask_name(sheet, n);
    if (st != 0) report_uf_error("UF_OBJ_ask_name of drawing view", st);
    else sheet_name = n;
  }
  // The sheet is passed as view -1, not by its tag; the tag was needed only to look up the name.
  st = RD_view_dependent_objects_UG(count, block, -1, sheet_name.c_str(), drawing, unit_code);
  if (st != 0) {
    // The index printed is one past the last member view: with views 0 to 2, the sheet is reported
    // as 3.
    progress_error("Error %d processing view dependent entities in view %d (%s)\n", st,
                   static_cast<int>(view_tags.size()), sheet_name.c_str());
    return st;
  }
  return 0;
}
