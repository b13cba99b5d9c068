// The NX stand-in's drafting, GD&T, product-definition and tabular-note reads over every
// object of a part text it takes: each read answers without reading past what the file
// held, and frees what it gave (the memory ledger ends empty).

#include <cstdint>
#include <string>

#include "fuzz/nx_fuzz_part.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {


// The session report's memory lines: unfreed blocks and bad frees.
std::string memory() {
  const std::string r = nxk_session_report();
  // Cuts the report from "memory unfreed" up to the next "lists", so changes elsewhere in the
  // report can't upset the comparison of two calls. Without a "lists" after it, the count wraps to
  // a huge number and substr stops at the end of the text. Without the marker the whole report is
  // returned.
  const size_t at = r.find("memory unfreed");
  return at == std::string::npos ? r : r.substr(at, r.find("lists", at) - at);
}

// Runs each read on one tag whatever kind of object it is, so most reads meet objects they weren't
// meant for. A read that answers 0 has handed over its memory, which is freed at once with the
// matching call; any other status means there is nothing to free. Leaks show up only in the
// caller's comparison of the memory lines.
void read_object(tag_t t) {
  double v[3], a = 0, b = 0;
  int n = 0, k = 0, m = 0;
  tag_t u = 0;
  UF_DRF_ask_annotation_text_box(t, v, &a, &b);
  nx_drf_assoc* as = nullptr;
  if (!UF_DRF_ask_associativity_data(t, &n, &as)) UF_free(as);
  UF_DRF_ask_dim_reference_type(t, &n);
  UF_DRF_has_associative_origin(t, &n);
  nx_drf_assoc_origin ao;
  UF_DRF_ask_associative_origin(t, &ao);
  char name[NXK_TEXT_BUFSIZE];
  nx_drf_object* objs = nullptr;
  int q = 0, d = 0, l = 0, f = 0;
  if (!UF_DRF_ask_ordorigin_info(t, &q, &d, name, &l, &f, &n, &objs)) UF_free(objs);
  nx_drf_label_info* li = nullptr;
  if (!UF_DRF_ask_label_info(t, &li)) UF_DRF_free_label(&li);
  nx_drf_gdt_symbol_info* gi = nullptr;
  if (!UF_DRF_ask_gdt_symbol_info(t, &gi)) UF_DRF_free_gdtsymbol(&gi);
  nx_drf_id_symbol_info* ii = nullptr;
  double at[2];
  if (!UF_DRF_ask_id_symbol_info(t, &k, at, &ii)) UF_DRF_free_idsymbol(&ii);
  double *ls = nullptr, *arcs = nullptr;
  // One status covers both arrays, so the comma keeps the two frees under the same test.
  if (!UF_DRF_ask_id_symbol_geometry(t, &n, &ls, &m, &arcs)) UF_free(ls), UF_free(arcs);
  nx_drf_ud_symbol_font_info* fi = nullptr;
  if (!UF_DRF_ask_ud_symbol_font_info(t, &fi)) UF_DRF_free_font(&fi);
  nx_drf_symbol_data sd;
  UF_DRF_ask_symbol_data(t, &sd);
  nx_drf_weld_symbol* w = nullptr;
  if (!UF_DRF_ask_weld_symbol(t, &w)) UF_free(w);
  UF_DRF_is_pmi_display_instance(t, &n);
  UF_DRF_is_inherited_pmi(t, &n);
  UF_DRF_ask_parent_of_inherited_pmi(t, &u);
  // The codes go into a fixed array of NXK_KANJI_CODES ints on the stack, so a read that writes
  // more than that overruns it.
  int codes[NXK_KANJI_CODES];
  double s = 0, an = 0, un = 0, h = 0, wd = 0, g = 0;
  uf5506(t, codes, &n, &s, &an, v, &un, &h, &wd, &g);
  // Every annotation part: arrows, arcs, rows.
  const int mask[4] = {1, 1, 1, 1};
  // The read moves cycle on from 0 and sets it back to 0 when no annotation part is left. The
  // guard stops the walk after 64 parts if cycle never returns to 0.
  int cycle = 0, guard = 0;
  do {
    int data[NXK_ANN_DATA], type = 0, form = 0, count = 0;
    double origin[2], ra = 0;
    tag_t ann = t;
    if (UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &type, &form, &count, origin, &ra)) break;
    if (!cycle) break;
    nx_drf_arrow_data ar;
    // The data block filled above is the input of the arrow, arc and text reads. All three get it
    // without a look at type, so they also meet blocks of other kinds.
    UF_DRF_ask_arrow_data(data, &ar);
    UF_DRF_ask_ann_arc_seg_angles(1, data, &a, &b);
    char* text = nullptr;
    if (!UF_DRF_ask_text_data(1, data, &text, &a, &b)) UF_free(text);
  } while (++guard < 64);
  // GD&T.
  nx_gdt_feature* fp = nullptr;
  // UF_GDT_free is told which structure it gets, so the constant must match the read that made it.
  if (!UF_GDT_ask_feature_parms(t, &fp)) UF_GDT_free(UF_GDT_FEATURE, fp);
  nx_gdt_fcf* fc = nullptr;
  if (!UF_GDT_ask_fcf_parms(t, &fc)) UF_GDT_free(UF_GDT_FCF, fc);
  nx_gdt_size* zp = nullptr;
  if (!UF_GDT_ask_size_tolerance_parms(t, &zp)) UF_GDT_free(UF_GDT_SIZE, zp);
  nx_gdt_directed* dp = nullptr;
  if (!UF_GDT_ask_directed_dimension(t, &dp)) UF_GDT_free(UF_GDT_DIRECTED, dp);
  tag_t *list = nullptr, *list2 = nullptr;
  if (!UF_GDT_ask_tags(t, &n, &list, &m, &list2)) UF_free(list), UF_free(list2);
  // The same list pointer serves the next reads in turn, so each list is freed before the
  // following read overwrites it.
  if (!UF_GDT_ask_tol_feat_instance(t, &n, &list)) UF_free(list);
  if (!UF_GDT_ask_fcf_tags(t, &n, &list)) UF_free(list);
  if (!UF_GDT_ask_targets_of_datum(t, &n, &list)) UF_free(list);
  if (!UF_GDT_ask_datum_multiple_parms(t, &n, &list, &m)) UF_free(list);
  char* label = nullptr;
  if (!UF_GDT_ask_label_of_datum(t, &label)) UF_free(label);
  UF_GDT_ask_size_tolerance_tag(t, &u);
  UF_GDT_ask_num_leaders(t, &n);
  UF_GDT_ask_target_area_xhatch(t, &a, &b);
  nx_gdt_target_point* tp = nullptr;
  if (!UF_GDT_ask_target_point_parms(t, &tp)) UF_GDT_free(UF_GDT_TARGET_POINT, tp);
  nx_gdt_target_line* tl = nullptr;
  if (!UF_GDT_ask_target_line_parms(t, &tl)) UF_GDT_free(UF_GDT_TARGET_LINE, tl);
  nx_gdt_target_area* ta = nullptr;
  if (!UF_GDT_ask_target_dia_parms(t, &ta)) UF_GDT_free(UF_GDT_TARGET_DIA, ta);
  // Shares ta with the diameter read above, but is freed under its own kind.
  if (!UF_GDT_ask_target_rect_parms(t, &ta)) UF_GDT_free(UF_GDT_TARGET_RECT, ta);
  nx_gdt_target_cyl* tc = nullptr;
  if (!UF_GDT_ask_target_cyl_parms(t, &tc)) UF_GDT_free(UF_GDT_TARGET_CYL, tc);
  // Product definitions.
  UF_PD_ask_product_definition_from_instance(t, &u);
  nx_pd_product_definition_data* pd = nullptr;
  if (!UF_PD_ask_product_definition_data(t, &pd)) UF_PD_free_product_definition_data(&pd);
  int* ids = nullptr;
  if (!UF_PD_ask_product_attributes(t, &n, &ids)) {
    // The cap of 64 limits only the reads of attribute data; the ids array is still freed whole
    // after the loop.
    for (int i = 0; i < n && i < 64; ++i) {
      nx_pd_attribute attr;
      if (!UF_PD_ask_product_attribute_data(t, ids[i], &attr)) UF_PD_free_product_attribute(&attr);
    }
    UF_free(ids);
  }
  // Tabular notes: every part of every table.
  int sections = 0, headers = 0, rows = 0, columns = 0;
  // The && chain walks the table only when all four counts were answered with 0.
  if (!UF_TABNOT_ask_nm_sections(t, &sections) && !UF_TABNOT_ask_nm_header_rows(t, &headers) &&
      !UF_TABNOT_ask_nm_rows(t, &rows) && !UF_TABNOT_ask_nm_columns(t, &columns)) {
    // Sections, rows and columns count from 1. The caps of 16, 32 and 32 keep a part that claims
    // huge tables from stalling the run.
    for (int i = 1; i <= sections && i <= 16; ++i) {
      tag_t section = 0;
      nx_tabnot_section_prefs sp;
      if (!UF_TABNOT_ask_nth_section(t, i, &section)) UF_TABNOT_ask_section_prefs(section, &sp);
    }
    for (int r = 1; r <= headers + rows && r <= 32; ++r) {
      tag_t row = 0;
      // Header rows come first, then body rows renumbered from 1: with 2 headers and 3 rows, r = 2
      // is the second header row, r = 3 is body row 1 and r = 5 is body row 3.
      const int st = r <= headers ? UF_TABNOT_ask_nth_header_row(t, r, &row) : UF_TABNOT_ask_nth_row(t, r - headers, &row);
      if (st) continue;
      nx_tabnot_cfw cfw;
      UF_TABNOT_ask_row_head_cfw(row, &cfw);
      UF_TABNOT_ask_row_height(row, &a);
      for (int c = 1; c <= columns && c <= 32; ++c) {
        tag_t column = 0, cell = 0;
        if (UF_TABNOT_ask_nth_column(t, c, &column)) continue;
        UF_TABNOT_ask_column_width(column, &a);
        // A status of 0 with a null cell is skipped too, so the cell reads get only real tags.
        if (UF_TABNOT_ask_cell_at_row_col(row, column, &cell) || !cell) continue;
        char* text = nullptr;
        if (!UF_TABNOT_ask_cell_text(cell, &text)) UF_free(text);
        if (!UF_TABNOT_ask_evaluated_cell_text(cell, &text)) UF_free(text);
        nx_tabnot_cell_prefs cp;
        UF_TABNOT_ask_cell_prefs(cell, &cp);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tag_t part = 0;
  const int opened = open_fuzz_part(data, size, &part);
  if (opened == 0) {
    // Taken after the open, so whatever the loaded part itself holds is in both texts and cancels
    // out.
    const std::string before = memory();
    int guard = 0;
    // The cycle starts from a null tag and ends on a failing status or a null tag; at most 4096
    // objects are read.
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t && guard < 4096; ++guard) read_object(t);
    if (memory() != before) __builtin_trap();
  }
  nxk_reset();
  return 0;
}
