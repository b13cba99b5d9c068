#pragma once
// What a drawing part made from a master part gets of the master besides its drawing: the
// drafting objects outside views, the groups, the colour table, view display settings,
// blanking of marked objects and the migrated title patterns.

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

struct colour_entry {
  int index = 0;
  int model = 0;
  std::string name;
  double rgb[3] = {0.0, 0.0, 0.0};
};

// A group of the master: its members in NX's order, the distinct names of its member
// patterns and the names of its other members.
struct group_record {
  tag_t tag = 0;
  std::string name;
  std::vector<tag_t> members;
  std::vector<std::string> pattern_names;
  std::vector<std::string> member_names;
};

// [out] groups: the part's groups that have members, in cycling order; a group whose last
// member's type or pattern data cannot be asked gives none. A group whose members cannot
// be asked ends the listing (the records so far kept). The last NX status.
int list_groups(tag_t part, std::vector<group_record>* groups, int* count);
// Re-creates the groups in `part` (the work part) from the part's objects: a pattern joins
// each group that had a pattern of its name, any other object each group that had a member
// of its name, up to the master group's size; in kwq mode a "MANU_TEXT" pattern that joins
// is blanked. Groups keep their names. 0, -1 when memory runs out, else the last NX status.
int regroup_objects(tag_t part, const std::vector<group_record>& groups, int count);

// [out] tags: the drafting entities (25), then the dimensions (26), of the part that belong
// to no view; empty when there are none. 0.
int list_model_drafting_objects(tag_t part, std::vector<tag_t>* tags, int* count);
// [out] table: the colours of the work part from index 0 (or 1 when the palette has no
// colour 0), ending before the first colour that cannot be asked. 0; 1 when the count cannot be asked or the table not allocated.
int read_master_colour_table(std::vector<colour_entry>* table, int* count);
// Sets the colours into the display part in index order. The last NX status.
int set_colour_table(const std::vector<colour_entry>& table, int count);
// Adjusts and sets the view's display record: hidden lines switched on (hidden != 0) or
// kept, out-of-range widths unset, no colour or font 0. 0 or the failing NX status; nothing
// changes when the record cannot be asked.
int set_view_display_ug(tag_t view, const char* view_name, int hidden);
// Blanks the points, lines, arcs, planes and coordinate systems of the part carrying the
// null attribute "QV_BLANKED". The last NX status.
int blank_marked_objects(tag_t part);
// Places the pattern parts of the map file's "migrated" entry ("migrated_3d" when the
// model holds surfaces) on `drawing`, made current, on the QVL_PATTERN_LAYER layer when set.
// 0, or -1 at the first pattern part missing or not placed (those before it stay).
int migrate_patterns(const char* map_file, tag_t drawing);
// [out] objects: the view-dependent objects of the named view of `drawing` (opened, in
// drawing display), and their count; the visible objects are counted into the log. The
// display state goes back to modelling when it was. The last NX status.
int list_view_objects(tag_t drawing, const char* view_name, int* count, std::vector<tag_t>* objects);
