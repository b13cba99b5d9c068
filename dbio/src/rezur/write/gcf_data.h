#pragma once
// Drawings and views of the part being written, numbered in advance: the record the realm
// and visibility writers and the initial records look drawings and views up in.

#include <vector>

namespace rezur_write {

struct c4x_gcf_data {
  int no_drawing = 0;
  int current_realm = 0;
  int drawing_count = 0;
  std::vector<int> views_per_drawing;  // per drawing
  int view_total = 0;
  std::vector<int> drawing_slots;      // per drawing: gco_id
  std::vector<int> drawing_numbers;
  std::vector<int> view_slots;         // per view: gco_id, -1 for none
  std::vector<int> view_numbers;       // per view: view record number, -1 for none
  std::vector<int> drawing_gmi_0;
  std::vector<int> drawing_gmi_1;
  std::vector<int> view_gmi_0;
  std::vector<int> drawing_seq;
  std::vector<int> drawing_gmi_2;
  std::vector<int> drawing_gmi_3;      // three per drawing
  std::vector<int> view_seq;
  std::vector<int> view_gmi_1;
  std::vector<int> view_gmi_2;
  std::vector<int> drawing_gmi_4;
  int view_group_count = 0;
  std::vector<int> view_group_gmi;
};

// The record of the part being written; null when none is set up.
extern c4x_gcf_data* c4x_current_gcf_data;

}  // namespace rezur_write
