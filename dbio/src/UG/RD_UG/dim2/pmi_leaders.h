#pragma once
// One NX Open leader of a PMI annotation turned into the inputs of the leader builder
// (add_pmi_leader_graphics): the arrow point, the leader's start beside the text, the stub,
// the jogs, the leader type and the arrowhead as a terminator symbol.

#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// What NX Open gives of one leader (LeaderData): positions in model coordinates.
struct pmi_leader_fields {
  double arrow[3] = {0, 0, 0};  // the point the arrow touches
  tag_t attached = 0;           // the object it is attached to, 0 none
  double stub_size = 0.0;
  int arrowhead = 0;            // NX's ArrowheadType (0-21)
  int stub_side = 0;            // 0 left, 1 right
  int terminator_type = 0;      // 0 plain, 1 all around
  int jog_size = 0;             // the jog list's Size
  std::vector<double> jog_points;  // its object array: three doubles per element
};

// The builder's inputs for one leader.
struct pmi_leader_call {
  double arrow[3] = {0, 0, 0};  // model coordinates
  double start[3] = {0, 0, 0};  // x and y in the plane of the first text, z
  std::vector<double> jogs;     // three doubles per jog, model coordinates
  int leader_type = 0;          // 0 plain, 1 all around
  double stub_size = 0.0;
  int stub_side = 0;
  int symbol_type = 0;
  int symbol_sub_type = 0;
  double arrow_size = -1.0;     // -1: NX gave none
};

// The terminator symbol type and sub_type of NX arrowhead `value` and its name ("?" and an
// open arrow, 1 1, for a value outside 0-21).
const char* pmi_arrowhead(int value, int* type, int* sub_type);

// [out] call: the inputs for leader `f` of annotation `tag` (record `d` of slot `index`,
// origin point in model coordinates): the start at the box's left middle (a roughness
// symbol: its first text's origin; a weld, or no box: the origin), moved by the stub beyond
// 0.0001 to the stub's side; jogs only when the list's size and array agree. Always 0.
int pmi_leader_call_of(const pmi_leader_fields& f, const gco::dimension2* d, tag_t tag, const double origin[3],
                       gco_block* block, int index, pmi_leader_call* call);
// The leader of `f` added through the leader builder (count: the running slot index it may
// advance). Always 0.
int add_pmi_leader_fields_to_dim2(const pmi_leader_fields& f, gco::dimension2* d, tag_t tag,
                                  const double origin[3], gco_block* block, int index, int* count);

// A weld annotation's completion once NX Open has given its origin point, its lettering
// (colour components 0-1 and size) and its leaders: the lettering on every sub-text
// (apply_weld_lettering), then each leader in order through the leader builder, with the
// slot index as it was on entry. Always 0.
int add_weld_fields_to_dim2(gco::dimension2* d, tag_t tag, const double origin[3], const double rgb[3],
                            double size, const std::vector<pmi_leader_fields>& leaders, gco_block* block,
                            int* slot_index);
