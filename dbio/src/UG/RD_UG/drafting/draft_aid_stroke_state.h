#pragma once
// What one stroking of a drafting aid carries from its set-up to its rendering and results
// (draft_aid_stroke.cpp, draft_aid_stroke_results.cpp).

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

struct aid_leader_segment {
  std::vector<double> pieces;  // six per line piece: start x, y, z, end x, y, z
};
struct aid_leader {
  int type = 0;
  std::vector<aid_leader_segment> segments;
};
struct aid_terminator {
  double position[3] = {0, 0, 0};
  int type = 0;
  double angle = 0.0;
};

// An aid that every view showing it sees from behind, redrawn in the first such view.
struct aid_view_turn {
  int on = 0;  // redrawn in the chosen view
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // annotation, rows
  double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vt[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // chosen view, rows
  tag_t own_matrix = NULL_TAG;
  tag_t view_matrix = NULL_TAG;
  int holds_view = 0;  // the annotation has the view's matrix now
  int xflip = 0, yflip = 0;
  int offset = 0;      // stacked on another PMI
  double x_shift = 0, y_shift = 0, area_height = 0;
  double box_vec[3] = {0, 0, 0};
};

struct aid_stroke {
  tag_t tag = NULL_TAG;
  int subtype = 0;     // handed in: the class
  int nx_type = 0;     // asked: the reader
  int nx_subtype = 0;
  gco_slot* slots = nullptr;
  gco_block* block = nullptr;  // the caller's block in the block form (it may grow)
  int* slot_index = nullptr;
  int is_weld = 0;
  int is_instance = 0;
  int def_mpi[NXK_DRF_MPI] = {};
  double def_mpr[NXK_DRF_MPR] = {};
  char def_rad[NXK_DRF_SYMBOL_BUFSIZE] = {};
  char def_dia[NXK_DRF_SYMBOL_BUFSIZE] = {};
  int have_defaults = 0;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  int leader_side = 1;
  double stub_size = 0.0;
  double arrow_size = -1.0;
  int cfw[3] = {1, 1, 1};
  double origin[3] = {0, 0, 0};
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double dim_extents[8] = {};
  int extents_valid = 0;
  // The text blocks, NX's own records; released by release_aid_records.
  int ntexts = 0;
  nx_drf_draft_aid_text_info* texts = nullptr;
  nx_drf_gdt_symbol_info* gdt = nullptr;  // when the texts are the frame's
  std::vector<aid_leader> leaders;
  std::vector<aid_terminator> terminators;
  int leaders_done = 0;
  int terminators_done = 0;
  std::string kind_code;
  int no_basic_leader = 0;
  int sub_frame = 0;
  gco::dimension2* d = nullptr;
  aid_view_turn turn;
};

// Frees NX's text, frame and label records of the stroking (each once).
void release_aid_records(aid_stroke& s);
// The rendering of the text blocks and everything after it: 0 stored, -2 nothing usable
// (slot emptied). Releases the record on -2.
int finish_stroked_aid(aid_stroke& s);
// The slot being filled.
gco_slot& aid_slot(aid_stroke& s);
// The slots as they are now (the caller's block may have grown).
gco_slot* aid_slots(aid_stroke& s);
// 1 when QVL_DEBUG is set.
bool aid_debug();

// Redrawing in the view (orient_pmi_in_view), draft_aid_reorient.cpp. The decision and the
// text area after the set-up; for an aid that is not redrawn the extents are stored as
// without the option.
void decide_aid_view_turn(aid_stroke& s);
// Graphics a..b-1 / symbols a..b-1 of the record into the view (nothing unless redrawn).
void turn_aid_graphics(aid_stroke& s, int a, int b);
void turn_aid_symbols(aid_stroke& s, int a, int b);
// The view's matrix to the annotation, the record's texts and origin again in it.
void enter_aid_view(aid_stroke& s);
// The NX text blocks placed for the view, before any is rendered.
void place_aid_texts(aid_stroke& s);
// The annotation's own matrix back when it holds the view's (log: the end-of-stroke line).
void leave_aid_view(aid_stroke& s, bool log);
