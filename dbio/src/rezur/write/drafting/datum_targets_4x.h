#pragma once
// Datum targets of associative dimensions: how many dimension back-pointers each entity
// reserves (counted before the entity pass), the datum pairs of linear dimensions, the
// tangent point of a curve datum and model points mapped into a view.

#include <vector>

struct gco_block;

namespace rezur_write {

// One datum of a pair: entity (-1 free point, 0 in a non-associative pair), endpoint code
// (-1 single point, 0 tangent or free point, 1 start, -2 end, -3 at a parameter, n + 1
// vertex n of a string), kind (0 free point, 2 point, 3 line or string, 5 conic,
// 12 pcurve, 70 string of a long first segment), drawing position and parameter.
struct datum_end_4x {
  int he_id = 0;
  int endpoint = 0;
  int kind = 0;
  double x = 0.0;
  double y = 0.0;
  int param_flag = 0;
  double param = 0.0;
};

// Two datums a linear dimension measures between, the side code (ones digit: the dimension
// line above 2, below 1, between 0 its datums; tens digit: the text before 1, beyond 2 both
// line ends), the value along and the distance across the dimension direction.
struct datum_pair_4x {
  datum_end_4x start;
  datum_end_4x end;
  int above = 0;
  double value = 0.0;
  double distance = 0.0;
};

// The points (x, y, z each) mapped into the view with that number, z scaled as x and y.
// 0, or -1 (points unchanged) when count is 0 or no view has the number.
int map_points_to_view_4x(gco_block* block, int count, int view_number, int n, double* points);
// The first slot (in slot order) whose id is he_id; -1 when none.
int find_datum_slot_4x(gco_block* block, int count, int he_id);

// The point of a conic or pcurve datum that the dimension touches: the interior sample at
// i/49 nearest the dimension end that its extension lines reach. [out] *param, point.
// 0, or -1 when the dimension or the curve cannot give one.
int find_datum_tan_point_4x(gco_block* block, int count, int dim_slot, int entity_slot,
                            int view_number, double* param, double point[3]);

// Datum pairs of a dimension2. dimension_lines: its dimension-line graphics. [out] pairs
// (at least nvals + 2 entries, those past the pairs zero) and *npairs. 0 or -1.
int extract_datum_pairs2(int dim_slot, gco_block* block, int count,
                         const std::vector<int>& dimension_lines,
                         std::vector<datum_pair_4x>* pairs, int* npairs);
// Datum pairs of an older dimension (type 11): points and string ends only. 0 or -1.
int extract_datum_pairs(int dim_slot, gco_block* block, int count,
                        std::vector<datum_pair_4x>* pairs, int* npairs);

// Fills datum_target with the dimension pairs and hatch boundaries that refer to each slot;
// dimension2 records that cannot stay associative lose their datums. Always 0.
int count_datum_targets(gco_block* block, int count);

}  // namespace rezur_write
