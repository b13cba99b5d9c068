/*
 * Turns the leader fields read from NX Open into the inputs of the leader builder, then hands them
 * over. Data runs one way: the fields and the annotation's extents fill a pmi_leader_call, which
 * add_pmi_leader_graphics draws into the record. For a weld, the lettering is applied before its
 * leaders are added. Failed queries are not passed up: a fallback value takes their place and the
 * functions still return 0.
 */
#include "dbio/src/UG/RD_UG/dim2/pmi_leaders.h"

#include <cmath>

#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_welds.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"

namespace {

struct arrowhead_row {
  const char* name;
  int type, sub_type;
};
// The row position is the NX arrowhead value, so rows must keep their order: value 4 is
// ClosedDoubleArrow, giving type 13, sub-type 2.
const arrowhead_row k_arrowheads[] = {
    {"ClosedArrow", 1, 2},         {"ClosedSolidArrow", 1, 2},       {"OpenArrow", 1, 1},
    {"FilledArrow", 1, 3},         {"ClosedDoubleArrow", 13, 2},     {"ClosedDoubleSolidArrow", 13, 2},
    {"OpenDoubleArrow", 13, 1},    {"FilledDoubleArrow", 13, 3},     {"NoArrow", 0, 0},
    {"OriginSymbolArrow", 1, 1},   {"CrossArrow", 7, 0},             {"IntegralArrow", 14, 1},
    {"DotArrow", 1, 1},            {"FilledDot", 3, 3},              {"Square", 9, 1},
    {"FilledSquare", 9, 3},        {"UnfilledDatumArrow", 5, 1},     {"FilledDatumArrow", 5, 3},
    {"TopOpenArrow", 11, 1},       {"BottomOpenArrow", 12, 1},       {"TopFilledArrow", 11, 3},
    {"BottomFilledArrow", 12, 3},
};

}  // namespace

const char* pmi_arrowhead(int value, int* type, int* sub_type) {
  // The row count comes from the table itself, so the accepted range follows when a row is added
  // at the end.
  if (value < 0 || value >= static_cast<int>(sizeof k_arrowheads / sizeof k_arrowheads[0])) {
    *type = 1, *sub_type = 1;
    return "?";
  }
  const arrowhead_row& r = k_arrowheads[value];
  *type = r.type, *sub_type = r.sub_type;
  return r.name;
}

int pmi_leader_call_of(const pmi_leader_fields& f, const gco::dimension2* d, tag_t tag, const double origin[3],
                       gco_block* block, int index, pmi_leader_call* call) {
  progress_debug("INFO : in get_pmi_leader_data2()\n");
  *call = pmi_leader_call{};
  double o[3];
  // From here the start is worked out in the plane of the text, while the arrow and jogs stay in
  // model coordinates.
  dim2_plane_point(d, origin, o);
  double box[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int status;
  // Two sources for the box: computed from the record's own graphics and read back from the slot's
  // attribute, or asked of NX. A missing slot or attribute counts as failure, so the start falls
  // back to the origin.
  if (nx_read_options.calc_dim_extents) {
    status = calc_dim_extents_from_graphics(block, index);
    gco_slot* s = gco_slot_at(block, index);
    if (status == 0 && !(s && get_dim_extents_attr(s->attrs, box) == 1)) status = -1;
  } else {
    status = get_annotation_extenst(tag, d, box);
  }
  const bool text = d && d->ntext > 0 && d->text && d->text[0];
  double* l = call->start;
  if (status != 0 || !text || d->dim_type == 15) {
    l[0] = o[0], l[1] = o[1], l[2] = o[2];
  } else if (d->dim_type == 14) {
    for (int i = 0; i < 3; ++i) l[i] = d->text[0]->origin[i];
  } else {
    // Corners 0 and 3 supply the left edge's two y values. With box[0] = 10, box[1] = 2 and box[7]
    // = 6 the start is (10, 4).
    l[0] = box[0];
    l[1] = (box[1] + box[7]) / 2;
    l[2] = d->text[0]->origin[2];
  }
  for (int i = 0; i < 3; ++i) call->arrow[i] = f.arrow[i];
  progress_debug("INFO : Arrow location %f %f %f\n", f.arrow[0], f.arrow[1], f.arrow[2]);
  int type = 0, subtype = 0;
  // The object's type is queried for the log only; nothing in the call depends on it.
  if (f.attached && UF_OBJ_ask_type_and_subtype(f.attached, &type, &subtype) == 0)
    progress_debug("INFO : Leader is attached to object tag %d (type %d, stype %d)\n", static_cast<int>(f.attached),
                   type, subtype);
  call->stub_size = f.stub_size;
  call->stub_side = f.stub_side;
  progress_debug("INFO : Stub size = %f ", f.stub_size);
  // The stub shifts the start away from the text along x: size 3 on side 0 moves x from 10 to 7. A
  // side other than 0 or 1 leaves it unmoved, though the size and side are still passed on.
  if (f.stub_size > 0.0001) {
    if (f.stub_side == 0) {
      progress_blank(" from LEFT");
      l[0] -= f.stub_size;
    } else if (f.stub_side == 1) {
      progress_blank(" from RIGHT");
      l[0] += f.stub_size;
    }
  }
  progress_blank("\n");
  const char* kind = f.terminator_type == 0 ? "Plain" : f.terminator_type == 1 ? "Around" : "?";
  call->leader_type = f.terminator_type == 1 ? 1 : 0;
  progress_debug("INFO : Leader Type = %d (%s)\n", f.terminator_type, kind);
  const char* name = pmi_arrowhead(f.arrowhead, &call->symbol_type, &call->symbol_sub_type);
  progress_debug("INFO : Arrow Type = %d (%s)\n", f.arrowhead, name);
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
  // When the preferences cannot be read, -1 makes the builder derive the arrow size from the text
  // height.
  call->arrow_size = UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia) == 0 ? mpr[5] : -1.0;
  if (f.jog_size != 0) {
    // Whole triples are counted. On a mismatch with NX's size the error is logged and the leader
    // goes on without jogs, as a straight one.
    const int got = static_cast<int>(f.jog_points.size() / 3);
    if (got != f.jog_size) {
      progress_error("ERROR: leader jog count error (%d %d)\n", f.jog_size, got);
    } else {
      for (int j = 0; j < got; ++j) {
        const double* p = f.jog_points.data() + 3 * j;
        progress_debug("INFO : jog pt (%f %f %f)\n", p[0], p[1], p[2]);
        call->jogs.insert(call->jogs.end(), p, p + 3);
      }
    }
  }
  return 0;
}

int add_pmi_leader_fields_to_dim2(const pmi_leader_fields& f, gco::dimension2* d, tag_t tag,
                                  const double origin[3], gco_block* block, int index, int* count) {
  pmi_leader_call c;
  pmi_leader_call_of(f, d, tag, origin, block, index, &c);
  add_pmi_leader_graphics(d, c.arrow, c.start, static_cast<int>(c.jogs.size() / 3), c.jogs.data(), c.leader_type,
                          c.stub_size, c.stub_side, c.symbol_type, c.symbol_sub_type, c.arrow_size, block, index,
                          count);
  return 0;
}

int add_weld_fields_to_dim2(gco::dimension2* d, tag_t tag, const double origin[3], const double rgb[3],
                            double size, const std::vector<pmi_leader_fields>& leaders, gco_block* block,
                            int* slot_index) {
  // Must precede the leaders: a leader without an arrow size takes it from the text height, which
  // this call may change.
  apply_weld_lettering(d, size, rgb);
  // Read once, because the builder may advance *slot_index past pcurve entities it adds. Each
  // leader still has to go to the annotation's own slot.
  const int index = slot_index ? *slot_index : -1;
  for (const pmi_leader_fields& f : leaders) add_pmi_leader_fields_to_dim2(f, d, tag, origin, block, index, slot_index);
  return 0;
}
