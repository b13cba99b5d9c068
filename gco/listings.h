#pragma once
// Block-wide listings and additions around the entity report: the attribute listing
// file, the bill of materials, the visibility-state view, and small services (style
// sheet, file owner, view-to-drawing point mapping).

#include <string>
#include <vector>

#include "gco/block.h"

// Writes the attribute listing file named by the attributes_file keyword (nothing when
// none is set or it cannot be created): the design's attributes, then each ditto's and,
// once per detail, the detail's. Known attributes are listed; the omit-known switch is
// restored afterwards.
void list_gco_attributes(gco_block* block);
// [out] keys, values: the listable attributes of one entity as parallel texts (appended).
void collect_entity_attributes(gco_block* block, int gco_id, std::vector<std::string>& keys,
                               std::vector<std::string>& values);
// [out] out: the value of attribute index of the entity as text. 1 when something was
// written, 0 otherwise (out empty).
int format_attribute_value(gco_block* block, int gco_id, int index, std::string& out);
// [out] names: the lines of the file (line ends removed), appended. 0, or -1 when the
// file cannot be read.
int read_attribute_filter(const char* file_name, std::vector<std::string>& names);
// The attribute include list in use (empty: every attribute is listed).
std::vector<std::string>& attribute_include_list();

// Adds the BOM_PROPERTY attributes (code 20200114) to slot 0: one per detail that an
// occurrence ends in, then the input line. Result of the last addition; -1 when nothing
// could be added. A detail that instances itself is reported and not descended into.
int list_bom_and_occurrences(gco_block* block);
// Dittos nested below the ditto (each counted with its own nested ones); cycles are
// reported once and cut.
int count_nested_dittos(gco_block* block, int ditto_id);
// One occurrence: the dittos from the top-level one down to the one it ends in.
struct occurrence_path {
  std::vector<int> dittos;
};
// [out] paths: a path per ditto reached from ditto_id, the nested ones before their
// parent. depth is the path down to (not including) ditto_id.
void collect_occurrence_paths(gco_block* block, int ditto_id, std::vector<int>& depth,
                              std::vector<occurrence_path>& paths);
// 1 when the detail has a ditto among its members, else 0.
int detail_is_assembly(gco_block* block, int detail_id);

// Makes the visibility-state view in slot *count (which must exist: *count below the
// capacity) unless a standalone 3D view already has the requested name; *count grows by
// one when the view was made. Nothing when no view is asked for.
void create_visibility_state_view(gco_block* block, int* count);
// As above, first growing a full block by one slot; the block's count follows.
void add_visibility_state_view(gco_block* block);

// The style sheet named by QV_HTML_DATA_CSS_STYLE (one pair of enclosing quotes removed),
// or "" when unset, missing or empty.
std::string read_css_style();
// text without one pair of enclosing double quotes (only when longer than one character).
std::string strip_enclosing_quotes(const std::string& text);
// [out] text: the whole file. 0, or -1 for a missing or empty file.
int read_text_file(const char* file_name, std::string& text);
// [out] owner: the account name of the file's owner. 1, or 0 on any failure.
int get_file_owner(const char* file_name, std::string& owner);

// How a point of a view lands on its drawing: scaled by (xscale, yscale), rotated by
// minus angle (radians), moved by origin.
struct text_move_settings {
  double xscale = 1.0;
  double yscale = 1.0;
  double angle = 0.0;
  double origin[2] = {0.0, 0.0};
};
// [out] result: the drawing point (x, y) of point (x, y).
void map_view_point_to_drawing(const text_move_settings& settings, const double point[2],
                               double result[2]);
