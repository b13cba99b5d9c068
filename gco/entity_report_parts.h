#pragma once
// Pieces of the entity report shared by its files: the listings kept by the counting pass,
// the check-point table, and the printers that write a line to the screen and the log.

#include <string>
#include <vector>

#include "gco/block.h"

namespace entity_report {

// A line on the screen and through the entity-list printer.
void both(const char* text);

// (type, GCO id) of the solids the listings walk, and the dittos.
struct listing_lists {
  std::vector<std::pair<int, int>> solids;  // types 26, 27, 28 (counted), 29, 30, 47
  std::vector<int> dittos;
};

// LIST_ENTITIES listings, each printed right after its row.
void list_brep_solids(gco_block* block, const listing_lists& lists, int type, int level);
void list_facetted_solids(gco_block* block, const listing_lists& lists, int type, int level);
void list_primitive_solids(gco_block* block, const listing_lists& lists, int level);
void list_csg_solids(gco_block* block, const listing_lists& lists, int level);
void list_dittos(gco_block* block, const listing_lists& lists, int level);

// Check points of one face.
struct face_points {
  int face_id = 0;       // GCO id
  int face_slot_id = 0;
  std::string label;     // surface-type label
  int npoints = 0;
  double closest[6] = {0, 0, 0, 0, 0, 0};
  double distance = 1000000.0;
};

struct solid_points {
  int solid_id = 0;
  int solid_slot_id = 0;
  std::vector<face_points> faces;
};

// Adds the face's check points (FACET_POINT doubles) to the table; at level 2 and above
// the closest pair is measured.
void collect_face_check_points(gco_block* block, int face_id, int level,
                               std::vector<solid_points>& table);
// The framed <CHCK> summary through progress_info.
void print_check_point_summary(const std::vector<solid_points>& table, int level);

// Forgets that the colour triple was checked (tests).
void reset_colour_state();

}  // namespace entity_report
