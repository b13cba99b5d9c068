/*
 * Turns the operation triples of a CSG solid into separately written entities and text lines in
 * the history file. WR_csg_solid_4x walks the triples in order and passes operands to
 * write_operand, which picks a writer by entity type and hands back the new id. That id replaces
 * the GCO id before csg_oper_line formats the line. Failed operands set the run's write status and
 * do not stop the walk.
 */
#include "dbio/src/rezur/write/entities/csg_operands_4x.h"

#include <cstdio>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "dbio/src/rezur/write/entities/primitive_solids_4x.h"
#include "dbio/src/rezur/write/entities/surfaces_4x.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"

namespace rezur_write {

namespace {

// Six fields of ten characters, each cut to nine.
constexpr char kOperationNames[] = "UNION     INTERSECT SUBTRACT  SPLIT +   SPLIT -   ASSEMBLE  ";
constexpr int kOperationCodes = 6;
// Operations from this code on (fillets, drafts, added features) write no operands.
constexpr int kFirstFeatureCode = 7;

const gco_slot* operand_slot(gco_block* block, int count, int id) {
  if (id <= 0 || id >= count || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  return s->id >= 0 && s->header && s->record ? s : nullptr;
}

// Writes one operand; the C4X id it got, 0 for none.
int write_operand(gco_block* block, int count, int v, int* c4x_id) {
  // Zero and negative operands pass through unchanged into the history line, and *c4x_id keeps the
  // id of the operand before.
  if (v <= 0) return v;
  const gco_slot* s = operand_slot(block, count, v);
  // An unusable slot gets type -1 and so ends in the branch with the three error lines, where s
  // may be null.
  const int type = s ? s->header->type : -1;
  int id = 0;
  // A writer that fails part way leaves records naming records never written: they are
  // taken back, and the history names no entity for the operand.
  int index_count = 0, record_words = 0, matrix_count = 0;
  save_write_position_4x(&index_count, &record_words, &matrix_count);
  if (type == GCO_PSURFACE || type == GCO_PLANE || type == GCO_OSOLID) {
    int rc = 0;
    if (type == GCO_OSOLID) {
      rc = WR_brep_4x(v, block, count, &id);
    } else {
      // The flag is down just for the surface or plane writer and is set to 1 before rc is tested,
      // so a failure leaves it at 1 too.
      wrc4x_sol = 0;
      rc = type == GCO_PSURFACE ? WR_surface_4x(v, block, count, &id) : WR_plane_4x(v, block, count, &id);
      wrc4x_sol = 1;
    }
    if (rc != 0) {
      restore_write_position_4x(index_count, record_words, matrix_count);
      run_status.write_status = 1;
      id = 0;
    }
  } else if (type != GCO_PSOL || WR_prim_solid_4x(v, block, count, &id) != 0) {
    restore_write_position_4x(index_count, record_words, matrix_count);
    progress_error("Error in primitive creation ");
    progress_error("- CSG history entry miptr set to zero\n");
    progress_error("gco id %d CATIA id %d - primitive write failure\n", v, s ? s->id : -1);
    run_status.write_status = 1;
    id = 0;
  } else {
    progress_write("gco id %d CATIA id %d C4X id %d     primitive solid\n", v, s->id, id);
  }
  *c4x_id = id;
  return id;
}

}  // namespace

std::string csg_operation_name(int code) {
  if (code < 1 || code > kOperationCodes) return "UNKNOWN  ";
  // Code 3 starts at offset 20 and gives "SUBTRACT " with its trailing blank.
  return std::string(kOperationNames + 10 * (code - 1), 9);
}

std::string csg_oper_line(int code, int operand1, int operand2) {
  // Three ints of at most 11 characters make a line of 60 characters at most, so 96 holds it.
  char line[96];
  std::snprintf(line, sizeof line, "OPER %5d %5d %5d          %s\n", code, operand1, operand2,
                csg_operation_name(code).c_str());
  return line;
}

int WR_csg_solid_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  *c4x_id = 0;
  if (!block || gco_id < 0 || gco_id >= count || gco_id >= block->count) return 0;
  const gco_slot& s = block->slots[gco_id];
  if (!s.header || s.header->type != GCO_CSOL || !s.record) return 0;
  const auto* cs = static_cast<const gco::csol*>(s.record);
  if (cs->n_opers <= 0 || !cs->opers) return 0;
  const int first_code = cs->opers[0];
  // Evaluated afresh at each use, because the state changes once "SOLID" is written and the
  // operand lines depend on the new value.
  auto history = [&]() { return csg_history_state > 0 && first_code > 0 && csg_history_file; };
  if (csg_history_state >= -10 && first_code > 0 && csg_history_file) {
    std::fputs("SOLID\n", csg_history_file);
    csg_history_state = kCsgWritten;
  }
  for (int i = 0; i < cs->n_opers; ++i) {
    // Each operation takes three ints: for i = 2 the code is opers[6] and the operands are
    // opers[7] and opers[8].
    const int code = cs->opers[3 * i];
    int ops[2] = {cs->opers[3 * i + 1], cs->opers[3 * i + 2]};
    if (code < kFirstFeatureCode) {
      // v is a reference, so the C4X id overwrites the GCO id in ops. Codes below 1 come this way
      // too and are named UNKNOWN.
      for (int& v : ops) v = write_operand(block, count, v, c4x_id);
    } else {
      // Nothing is written for a feature operation: its entity operands name no C4X id.
      for (int& v : ops)
        if (v > 0) v = 0;
    }
    if (history()) std::fputs(csg_oper_line(code, ops[0], ops[1]).c_str(), csg_history_file);
  }
  if (history()) {
    std::fputs("END SOLID\n", csg_history_file);
    std::fflush(csg_history_file);
  }
  return 0;
}

}  // namespace rezur_write
