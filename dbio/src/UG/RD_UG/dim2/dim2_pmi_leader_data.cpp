/*
 * Turns one NX Open leader into leader graphics on the annotation's dimension2. fields_of copies
 * the leader into plain fields before the record is touched, and leader_data does the work for
 * both ordinary leaders and datum targets, told apart by a target pointer that is null for the
 * former. It finds a text box, projects the arrow point into the text plane, settles the side,
 * moves the stub origin to a box edge, picks the terminator symbol and calls
 * add_pmi_leader_graphics. The order matters, as each step uses what the one before it settled.
 * The public functions that take an NX Open leader stop exceptions, so one failed leader does not
 * end the caller's loop.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_datum_line.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

struct arrowhead_row {
  const char* name;
  int type, sub_type;
};
// Indexed directly by the NX Arrowhead value, so the order of rows is the mapping: value 3 gives
// FilledArrow (1, 3) and value 8 gives NoArrow (0, 0). A row put in the middle would shift those
// after it.
const arrowhead_row k_arrowheads[] = {
    {"ClosedArrow", 1, 2},       {"ClosedSolidArrow", 1, 2},   {"OpenArrow", 1, 1},
    {"FilledArrow", 1, 3},       {"ClosedDoubleArrow", 13, 2}, {"ClosedDoubleSolidArrow", 13, 2},
    {"OpenDoubleArrow", 13, 1},  {"FilledDoubleArrow", 13, 3}, {"NoArrow", 0, 0},
    {"OriginSymbolArrow", 1, 1}, {"CrossArrow", 2, 0},         {"IntegralArrow", 14, 1},
    {"DotArrow", 1, 1},          {"FilledDot", 3, 3},          {"Square", 9, 1},
    {"FilledSquare", 9, 3},      {"UnfilledDatumArrow", 5, 1}, {"FilledDatumArrow", 5, 3},
    {"TopOpenArrow", 11, 1},     {"BottomOpenArrow", 12, 1},   {"TopFilledArrow", 11, 3},
    {"BottomFilledArrow", 12, 3},
};

}  // namespace

// The kind is not simply the value: 4 becomes kind 5, because kind 4 is the plain leader without
// stub that value 2 gives for dim_type 12.
const char* pmi_leader_kind(int value, int dim_type, int* kind) {
  switch (value) {
    case 0: *kind = 0; return "Plain";
    case 1: *kind = 1; return "AllAround";
    case 2:
      *kind = dim_type == 12 ? 4 : 0;
      return dim_type == 12 ? "PlainNoStub" : "Plain";
    case 3: *kind = 3; return "FlagType";
    case 4: *kind = 5; return "DatumType";
    default: *kind = 0; return "?";
  }
}

const char* pmi_leader_arrowhead(int value, int* type, int* sub_type) {
  // The limit comes from the table's size, so a row added at the end is accepted without a change
  // here.
  if (value < 0 || value >= static_cast<int>(sizeof k_arrowheads / sizeof k_arrowheads[0])) {
    *type = 1, *sub_type = 1;
    return "?";
  }
  *type = k_arrowheads[value].type, *sub_type = k_arrowheads[value].sub_type;
  return k_arrowheads[value].name;
}

namespace {

// What a datum target's leader reads differently; null for every other annotation.
struct target_leader {
  // Takes effect only with arrowhead value 8; any other arrowhead is drawn from the table.
  bool draw_x;
  double id_symbol_size;
};

// A datum target's or balloon's box: the bounding square of the last render-text circle
// larger than the text height. True when found.
bool symbol_circle_box(const gco::dimension2* d, double b[8]) {
  if (d->dim_type != 12 && d->dim_type != 13) return false;
  // Without a first sub-text the limit is 0, and a circle of any positive radius will do.
  const double h = d->text[0]->nstxt > 0 && d->text[0]->stxt && d->text[0]->stxt[0] ? d->text[0]->stxt[0]->params.height : 0.0;
  // Runs from the end, so the circle added last wins when several are large enough.
  for (int i = d->ngraphics - 1; i >= 0; --i) {
    const gco::graphics* g = d->graphics ? d->graphics[i] : nullptr;
    if (!g || g->type != 12 || g->sub_type != 1 || !(g->dim_graphics.dim_arc.radius > h)) continue;
    const double cx = g->dim_graphics.dim_arc.origin.x, cy = g->dim_graphics.dim_arc.origin.y;
    const double r = g->dim_graphics.dim_arc.radius;
    // Corners in the order lower-left, lower-right, upper-left, upper-right: centre (10, 5) with
    // radius 4 gives (6, 1), (14, 1), (6, 9), (14, 9).
    const double box[8] = {cx - r, cy - r, cx + r, cy - r, cx - r, cy + r, cx + r, cy + r};
    for (int k = 0; k < 8; ++k) b[k] = box[k];
    return true;
  }
  return false;
}

int leader_data(const pmi_leader_fields& f, gco_block* block, int gco_id, int* slot_index,
                const target_leader* target) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) return 0;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  // The first text supplies the plane and the fallback stub origin, and symbol_circle_box reads it
  // unchecked, so nothing can go on without it.
  if (d->ntext < 1 || !d->text || !d->text[0]) return 0;
  const gco::Gco_char_block2* t = d->text[0];
  // A slot without a positive id has no tag; preferences are then not asked for and both sizes
  // stay at -1.0.
  const tag_t tag = slot->id > 0 ? static_cast<tag_t>(slot->id) : 0;

  double arrow_size = -1.0, draft_aid_text_size = -1.0;
  if (tag) {
    int mpi[NXK_DRF_MPI] = {};
    double mpr[NXK_DRF_MPR] = {};
    char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
    if (UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia) == 0) arrow_size = mpr[5], draft_aid_text_size = mpr[44];
  }
  double b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool box = target && symbol_circle_box(d, b);
  if (!box) {
    // Has to run before the attribute is read below, so that the read can find the extents it
    // works out. It is skipped when the symbol circle has already given a box.
    if (nx_read_options.calc_dim_extents) calc_dim_extents_from_graphics(block, gco_id);
    box = get_dim_extents_attr(slot->attrs, b) == 1;
  }
  const double centre_x = box ? (b[0] + b[2]) / 2 : 0.0;
  // The text origin is the stub origin whenever no box is found, and its third coordinate is kept
  // in every case.
  double stub[3] = {t->origin[0], t->origin[1], t->origin[2]};
  // Starts at the middle of the left edge: a level box from (0, 0) to (40, 10) gives (0, 5).
  // Record kind 14 stays at the text origin.
  if (box && d->dim_type != 14) stub[0] = b[0], stub[1] = (b[1] + b[7]) / 2;

  progress_debug("INFO : Arrow location %f %f %f\n", f.arrow[0], f.arrow[1], f.arrow[2]);
  double a[3];
  // Dot products of the arrow point with the columns of orient, with no origin subtracted. If the
  // text's x axis is model y, the point (3, 7, 0) gets a[0] = 7. The result serves only the
  // comparisons with the box.
  for (int c = 0; c < 3; ++c) a[c] = f.arrow[0] * t->orient[0][c] + f.arrow[1] * t->orient[1][c] + f.arrow[2] * t->orient[2][c];
  int side = f.stub_side;
  // Overrides NX's side, 0 for left and 1 for right, and logs only when that reverses it.
  auto decide = [&side](bool right) {
    if (right) {
      if (side == 0) progress_debug("INFO : StubSide is LEFT but arrow pt to the right of origin - switch to RIGHT\n");
      side = 1;
    } else {
      if (side == 1) progress_debug("INFO : StubSide is RIGHT but arrow pt to the left of origin - switch to LEFT\n");
      side = 0;
    }
  };
  if (target) {
    progress_debug("INFO : Stub size = %f %s\n", f.stub_size, side == 1 ? " from RIGHT" : " from LEFT");
    // Without a box there is no edge to compare with: NX's side stands.
    if (box) decide(a[0] > b[0]);
  } else {
    // Ordinary leaders compare with the middle of the box, datum targets with its left edge. For a
    // box from x = 10 to 30 and an arrow at 15, a datum target goes right, while an ordinary
    // leader goes left since 15 is below 20.
    if (nx_read_options.check_stub && box) decide(a[0] > centre_x);
    progress_debug("INFO : Stub size = %f %s\n", f.stub_size, side == 1 ? " from RIGHT" : " from LEFT");
  }
  // Only now is the side final; a right-hand leader trades the left edge set earlier for the
  // middle of the right one, (40, 5) in a box from (0, 0) to (40, 10).
  if (side == 1 && box && d->dim_type != 14) stub[0] = b[2], stub[1] = (b[3] + b[5]) / 2;

  int kind = 0;
  // For a datum target value 4 leaves kind at 0, so the datum branch below is not taken.
  const char* kind_name = target && f.terminator_type == 4 ? "?" : pmi_leader_kind(f.terminator_type, d->dim_type, &kind);
  progress_debug("INFO : Leader Type = %d (%s)\n", f.terminator_type, kind_name);
  // Without a box a flag or datum leader keeps its stub origin: there is nothing to compare.
  if (kind == 3) {
    // An arrow in line with an edge pulls just that one coordinate of the stub onto the edge.
    // Left, right, bottom and top are tried in this order and the first match wins: in a box 40
    // wide from x = 0, an arrow at x = 40.005 sets stub[0] to 40.
    const double tol = 0.01;
    if (box && std::fabs(a[0] - b[0]) <= tol) stub[0] = b[0];
    else if (box && std::fabs(a[0] - b[2]) <= tol) stub[0] = b[2];
    else if (box && std::fabs(a[1] - b[1]) <= tol) stub[1] = b[1];
    else if (box && std::fabs(a[1] - b[5]) <= tol) stub[1] = b[5];
    else progress_debug("INFO : Leader flag type but unable to determine orientation\n");
  } else if (kind == 5) {
    // The stub goes to the middle of the edge facing the arrow, with left and right tried first.
    // In a box from (0, 0) to (40, 10), an arrow at (50, -20) gives (40, 5) and one at (20, -20)
    // gives (20, 0). An arrow inside the box leaves the stub where it was.
    if (box && a[0] < b[0]) stub[0] = b[0], stub[1] = (b[1] + b[5]) / 2;
    else if (box && a[0] > b[2]) stub[0] = b[2], stub[1] = (b[3] + b[7]) / 2;
    else if (box && a[1] < b[1]) stub[0] = (b[0] + b[2]) / 2, stub[1] = b[1];
    else if (box && a[1] > b[5]) stub[0] = (b[4] + b[6]) / 2, stub[1] = b[5];
    else progress_debug("INFO : Leader datum type but unable to determine orientation\n");
  }
  double stub_size = f.stub_size;
  if (target && kind != 4) {
    // A stub of 5 with an ID symbol of size 8 becomes 5 + 8 / 4 = 7.
    stub_size += target->id_symbol_size / 4;
    progress_debug("INFO : Stub size (adj) = %f \n", stub_size);
  }
  int type = 0, sub_type = 0;
  const char* arrow_name = nullptr;
  // Value 8 is the table's NoArrow row, replaced here by the same type and sub-type as CrossArrow.
  if (target && target->draw_x && f.arrowhead == 8) {
    arrow_name = "X-Arrow", type = 2, sub_type = 0;
    arrow_size = draft_aid_text_size;  // -1.0 without preferences: sized from the text
  } else {
    arrow_name = pmi_leader_arrowhead(f.arrowhead, &type, &sub_type);
  }
  progress_debug("INFO : Arrow Type = %d (%s)\n", f.arrowhead, arrow_name);

  std::vector<double> jogs;
  if (f.jog_size != 0) {
    // Three coordinates make one jog. If the count differs from the size NX gave, the error is
    // logged and the leader is still drawn, but without any jogs.
    const int got = static_cast<int>(f.jog_points.size() / 3);
    if (got != f.jog_size) {
      progress_error("ERROR: leader jog count error (%d %d)\n", f.jog_size, got);
    } else {
      for (int j = 0; j < got; ++j) {
        const double* p = f.jog_points.data() + 3 * j;
        progress_debug("INFO : jog pt (%f %f %f)\n", p[0], p[1], p[2]);
        jogs.insert(jogs.end(), p, p + 3);
      }
    }
  }
  // The arrow and jog points are passed as NX gave them, not projected into the text plane.
  add_pmi_leader_graphics(d, f.arrow, stub, static_cast<int>(jogs.size() / 3), jogs.data(), kind, stub_size, side,
                          type, sub_type, arrow_size, block, gco_id, slot_index);
  // Comes after the leader graphics are added, and is left out for datum targets.
  if (!target) add_datum_feature_line(tag, gco_id, block->slots);
  return 0;
}

// The fields of an NX Open leader.
pmi_leader_fields fields_of(NXOpen::Annotations::LeaderData* leader) {
  // An exception from any NX call here reaches the caller's handler before leader_data has
  // started, so the record is still unchanged.
  pmi_leader_fields f;
  NXOpen::DisplayableObject* object = nullptr;
  NXOpen::View* view = nullptr;
  NXOpen::Point3d at;
  leader->Leader()->GetValue(&object, &view, &at);
  f.arrow[0] = at.X, f.arrow[1] = at.Y, f.arrow[2] = at.Z;
  // Tag 0 means that the leader's end is not attached to an object.
  f.attached = object ? object->Tag() : 0;
  f.stub_size = leader->StubSize();
  f.arrowhead = static_cast<int>(leader->Arrowhead());
  f.stub_side = static_cast<int>(leader->StubSide());
  f.terminator_type = static_cast<int>(leader->TerminatorType());
  NXOpen::SelectObjectList* list = leader->Jogs();
  // A missing list counts as no jogs, which also keeps the loop below from using a null pointer.
  f.jog_size = list ? list->Size() : 0;
  if (f.jog_size != 0) {
    for (NXOpen::SelectObject* s : list->GetSelectObjectArray()) {
      NXOpen::TaggedObject* o = nullptr;
      NXOpen::Point3d p;
      // Only the point is kept; the object and view are fetched because the call returns all
      // three.
      s->GetValue(&o, &view, &p);
      f.jog_points.insert(f.jog_points.end(), {p.X, p.Y, p.Z});
    }
  }
  return f;
}

long long address_of(const void* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

int pmi_leader_data_from_fields(const pmi_leader_fields& f, gco_block* block, int gco_id, int* slot_index) {
  return leader_data(f, block, gco_id, slot_index, nullptr);
}

int pmi_datum_target_leader_data_from_fields(const pmi_leader_fields& f, gco_block* block, int gco_id,
                                             int* slot_index, bool draw_x, double id_symbol_size) {
  // A local is enough, since leader_data uses the pointer only during the call.
  const target_leader target{draw_x, id_symbol_size};
  return leader_data(f, block, gco_id, slot_index, &target);
}

int get_pmi_datum_target_leader_data(NXOpen::Annotations::LeaderData* leader, gco_block* block, int gco_id,
                                     int* slot_index, bool draw_x, double id_symbol_size) {
  progress_debug("DEBG : Begin get_pmi_leader_data3\n");
  progress_debug("INFO : in get_pmi_datum_target_leader_data()\n");
  // A null leader is no error: only the begin and end messages are logged.
  if (leader) {
    try {
      pmi_datum_target_leader_data_from_fields(fields_of(leader), block, gco_id, slot_index, draw_x, id_symbol_size);
    } catch (const NXOpen::NXException& e) {
      pmi_report_nx_exception("ERROR : Exception thrown in 'get_pmi_leader_data3' for tag ", address_of(leader), e);
    } catch (...) {
      pmi_report_unknown_exception("ERROR : Unknown Exception thrown for PMI Leader3 ", address_of(leader));
    }
  }
  progress_debug("DEBG : End get_pmi_leader_data3 [0]\n");
  return 0;
}

int get_pmi_leader_data(NXOpen::Annotations::LeaderData* leader, gco_block* block, int gco_id, int* slot_index) {
  progress_debug("DEBG : Begin get_pmi_leader_data\n");
  if (leader) {
    try {
      // fields_of is evaluated first, so the record is changed only once the whole leader has been
      // read.
      pmi_leader_data_from_fields(fields_of(leader), block, gco_id, slot_index);
    } catch (const NXOpen::NXException& e) {
      // The leader object's address stands for the tag, as the message always gave it.
      pmi_report_nx_exception("ERROR : Exception thown in 'get_pmi_leader_data' for tag ", address_of(leader), e);
    } catch (...) {
      pmi_report_unknown_exception("ERROR : Unknown Exception thown for PMI leader ", address_of(leader));
    }
  }
  progress_debug("DEBG : End get_pmi_leader_data [0]\n");
  return 0;
}
