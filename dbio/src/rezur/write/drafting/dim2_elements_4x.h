#pragma once
// The lists into which a dimension2's graphics and texts are sorted before the dimension
// writers write it, and the dispatcher of the dimension writers by dim_type.

#include <vector>

struct gco_block;
namespace gco {
struct dimension2;
}

namespace rezur_write {

// Indices into the dimension's graphics and texts, in record order.
struct dim2_element_lists {
  std::vector<int> dimension_lines;   // type 0, line or arc
  std::vector<int> extension_lines;   // type 1, line or arc
  std::vector<int> leader_graphics;   // type 2, leader after leader
  std::vector<int> leader_sizes;      // graphics of each leader
  std::vector<int> text_graphics;     // types 7 to 10
  std::vector<int> simple_texts;      // text types 0, 6, 8, 9
  std::vector<int> value_texts;       // 1, 11
  std::vector<int> prefix_texts;      // 4
  std::vector<int> suffix_texts;      // 5
  std::vector<int> after_texts;       // 7, 10
  std::vector<int> upper_tol_texts;   // 2
  std::vector<int> lower_tol_texts;   // 3
  std::vector<int> dual_value_texts;  // 12, 21
  std::vector<int> dual_upper_tol_texts;  // 13
  std::vector<int> dual_lower_tol_texts;  // 14
  std::vector<int> upper_limit_texts;       // 22
  std::vector<int> lower_limit_texts;       // 23
  std::vector<int> dual_upper_limit_texts;  // 24
  std::vector<int> dual_lower_limit_texts;  // 25
};

// Sorts the graphics and texts of the record (null entries are passed over). Always 0.
int classify_dim2_record(const gco::dimension2* d, dim2_element_lists* lists);
// The same for the dimension2 of a slot (empty lists for any other slot). Always 0.
int classify_dim2_elements(int gco_id, gco_block* block, dim2_element_lists* lists);
void free_dim2_element_lists(dim2_element_lists* lists);

// The writers the dispatcher chooses from.
enum class dim2_writer_4x { none, linear, radial, angular, label, text, gdt_note, pattern };
// The writer of a dimension2 by dim_type (9 and 10 by whether it has graphics).
dim2_writer_4x choose_dim2_writer_4x(const gco::dimension2* d);
// Dispatches the dimension2 of the slot. An unrecognised dim_type gives a warning, raises
// the run's write-warning count and writes nothing (0). -1 when the chosen writer failed.
int dw_dim2_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
