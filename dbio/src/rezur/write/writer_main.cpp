/*
 * Writes one GCO block as a REZUR part, staged beside the target folder and committed only once it
 * is closed. wr_part_4x settles options and limits, opens the stage, sizes the per-slot tables and
 * then calls run_pass once, or twice with drafting. run_pass picks a writer for each slot through
 * row_for, undoes failed records where needed and keeps the tallies in c4x_run. Those tallies,
 * together with run_status, decide whether the stage replaces an earlier part and what is
 * reported. The state is global, so one call must finish before the next begins.
 */
#include "dbio/src/rezur/write/writer_main.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/cross_hatch_4x.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/texts_4x.h"
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "dbio/src/rezur/write/entities/csg_operands_4x.h"
#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/entities/fsol_solids_4x.h"
#include "dbio/src/rezur/write/entities/lines_conics.h"
#include "dbio/src/rezur/write/entities/primitive_solids_4x.h"
#include "dbio/src/rezur/write/entities/surfaces_4x.h"
#include "dbio/src/rezur/write/entities/swept_surfaces_4x.h"
#include "dbio/src/rezur/write/gcf_setup.h"
#include "dbio/src/rezur/write/layer_exec.h"
#include "dbio/src/rezur/write/model_extents.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/file_encoding.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

c4x_write_options_rec& c4x_write_options = ::rezur_write_options;
c4x_writer_run c4x_run;
FILE* c4x_cops_file = nullptr;

namespace {

// The tally runs across both passes, so when pass 1 reaches this number, pass 2 writes nothing.
constexpr int kMaxEntityErrors = 100;
constexpr int kTypeDimension2 = 37;
constexpr int kTypeXhatch = 38;
constexpr int kTypeFace = 25;
constexpr int kTypeOldDimension = 11;

void both_error(const char* text) {
  screen_message("%s", text);
  progress_error("%s", text);
}

// Writer of a type in a pass; null label: passed over. What the loop does around the call:
// mark the entity as (part of) a solid, log every record of its parts, and put the write
// position back when the writer fails.
struct loop_row {
  const char* label = nullptr;
  int (*writer)(int, gco_block*, int, int*) = nullptr;
  bool solid = false;
  bool log_parts = false;
  bool roll_back = false;
};

// An axis system goes into the part's own name and matrix arrays instead of becoming an entity.
// The id therefore stays 0, and run_pass neither counts the slot as converted nor records an id
// for it.
int write_cpl(int gco_id, gco_block* block, int, int* c4x_id) {
  *c4x_id = 0;
  c4x_part* part = c4x_current_part;
  const gco_slot& s = block->slots[gco_id];
  if (!part || !s.record) return -1;
  return add_cpl_4x(static_cast<const gco::espace*>(s.record), &part->axis_system_count,
                    &part->axis_system_matrices, &part->axis_system_names);
}

int write_nothing(int, gco_block*, int, int* c4x_id) {
  *c4x_id = 0;
  return 0;
}

// The flags after the writer are solid, log_parts and roll_back, in that order. A type without a
// row gets a null label and is passed over silently, while an empty label still runs its writer. A
// new entity type needs a row in the pass that is to write it.
loop_row row_for(int pass, int type) {
  if (pass == 1) {
    switch (type) {
      case GCO_POINT: return {"point", WR_point_4x};
      case GCO_CONIC: return {"conic", WR_conic_4x};
      case GCO_STRING: return {"string", WR_string_4x};
      case GCO_TEXT: return {"text", WR_text_4x};
      case GCO_PCURVE: return {"curve", WR_curve_4x};
      case GCO_PSURFACE: return {"surface", WR_surface_4x};
      case GCO_TCYLINDER: return {"tcyl", WR_tcyl_4x};
      case GCO_SREVOLUTION: return {"srev", WR_srev_4x};
      case GCO_ESPACE: return {"cpl", write_cpl};
      case GCO_PLANE: return {"plane", WR_plane_4x};
      case kTypeFace: return {"", write_nothing};
      case GCO_BSOLID: return {"brep", WR_bsolid_entry_4x, true, true, true};
      case GCO_OSOLID: return {"osolid", WR_bsolid_entry_4x, true, true, true};
      case GCO_FSOL: return {"fsolid", WR_fsolid_entry_4x, true, false, true};
      case GCO_PSOL: return {"primitive", WR_prim_solid_4x, true, false, true};
      case GCO_CSOL: return {"csgsol", WR_csg_solid_4x, true, false, true};
      default: return {};
    }
  }
  switch (type) {
    case kTypeOldDimension: return {"", write_nothing};
    case kTypeDimension2: return {"dimension", dw_dim2_4x};
    case GCO_XHATCH: return {"xhatch", WR_xhatch_4x};
    default: return {};
  }
}

void reset_run_state(int count) {
  c4x_run = c4x_writer_run();
  const char* m = std::getenv("QVC_C4X_MIPTRS");
  // Only the exact text ON switches the logging on; an unset variable or "on" leaves it off.
  c4x_run.miptr_log = m && std::strcmp(m, "ON") == 0 ? 1 : 0;
  wrc4x_sol = 0;
  wrc4x_dim = 0;
  datum_target.clear();
  next_target_rel_addr.clear();
  datum_target_end.clear();
  (void)count;
}

void free_run_state() {
  // Swapping with an empty temporary gives the memory back at once, whereas clear() would keep the
  // capacity of a large block until the next run.
  std::vector<int>().swap(c4x_run.gco_miptrs);
  std::vector<char>().swap(c4x_run.unstorable);
  std::vector<int>().swap(datum_target);
  std::vector<int>().swap(next_target_rel_addr);
  std::vector<int>().swap(datum_target_end);
  c4x_free_gcf_data();
}

void close_cops_file() {
  if (!c4x_cops_file) return;
  // The -1 line ends the COPS data. It is written only here, so the paths that close the file
  // directly leave it out.
  std::fputs("-1\n", c4x_cops_file);
  std::fclose(c4x_cops_file);
  c4x_cops_file = nullptr;
}

// One pass of the entity loop. false when the part is full (the loop ends).
bool run_pass(int pass, gco_block* block, int count) {
  for (int k = 0; k < count && c4x_run.entity_errors < kMaxEntityErrors; ++k) {
    // Both flags describe the current slot only and are cleared first, or a solid would still mark
    // the plain curve after it.
    wrc4x_sol = 0;
    wrc4x_dim = 0;
    const gco_slot& s = block->slots[k];
    if (s.id < 0 || !s.header || s.header->subordinate == 'g') continue;
    // datum_target is filled before the passes when drafting is on. A positive entry marks this
    // slot as dimension geometry even though its own type may be a point or a line.
    if (static_cast<size_t>(k) < datum_target.size() && datum_target[static_cast<size_t>(k)] > 0) wrc4x_dim = 1;
    const loop_row row = row_for(pass, s.header->type);
    if (!row.label) continue;
    if (s.header->type == kTypeFace || row.solid) wrc4x_sol = 1;
    if (pass == 2 && s.header->type == kTypeDimension2 && s.record &&
        static_cast<const gco::dimension2*>(s.record)->associative == 'y')
      wrc4x_dim = 1;
    const int log_before = c4x_run.miptr_log;
    if (row.log_parts) c4x_run.miptr_log = 1;
    int index_count = 0, record_words = 0, matrix_count = 0;
    // Taken before the writer runs, because a solid may add many records before it fails and all
    // of them have to go.
    save_write_position_4x(&index_count, &record_words, &matrix_count);
    const long long unstorable_before = c4x_unstorable_reals;
    int c4x_id = 0;
    int code = row.writer(k, block, count, &c4x_id);
    // Put back before any of the exits below, or the detailed logging of one brep would carry over
    // to every later slot.
    c4x_run.miptr_log = log_before;
    // A NaN or infinite real would make the record unreadable: none of the entity's
    // records stay, and it counts as failed.
    const bool unstorable = c4x_unstorable_reals != unstorable_before;
    // The comparison with the earlier counter catches a bad real even when the writer itself
    // returned 0. The code then becomes -1, while an error code of the writer's own is kept for
    // the log.
    if (unstorable) {
      progress_error("Error - gco id %d holds a non-finite real - entity not written\n", k);
      if (code == 0) code = -1;
      // The table is sized only at the first such slot, so in a normal run it stays empty.
      // calc_model_extents_4x receives it after the loop.
      if (c4x_run.unstorable.size() < static_cast<size_t>(count)) c4x_run.unstorable.resize(static_cast<size_t>(count), 0);
      c4x_run.unstorable[static_cast<size_t>(k)] = 1;
    }
    if (code != 0 && (row.roll_back || unstorable)) restore_write_position_4x(index_count, record_words, matrix_count);
    if (code != 0) {
      ++c4x_run.entity_errors;
      progress_error("Error %d gco id %d", code, k);
      progress_blank("    ent type %s\n", row.label);
      continue;
    }
    if (s.header->type == GCO_CSOL) {
      // The solid itself has no REZUR entity: its operands and history were written.
      ++c4x_run.converted;
      progress_write("gco id %d csg solid processed\n", k);
      continue;
    }
    // A writer may succeed without producing an entity, as write_cpl does. The slot then keeps its
    // -1 in gco_miptrs.
    if (c4x_id <= 0) continue;
    ++c4x_run.converted;
    c4x_run.last_c4x_id = c4x_id;
    c4x_run.gco_miptrs[static_cast<size_t>(k)] = c4x_id;
    char tag[64] = {};
    // The tag is logged only when it has 1 to 6 characters; a longer one is left out of the line,
    // not cut.
    if (copy_tag_attr(block, k, tag, sizeof tag) == 0 && std::strlen(tag) >= 1 && std::strlen(tag) <= 6)
      progress_write("gco id %d C4X id %d tag %s", k, c4x_id, tag);
    else
      progress_write("gco id %d C4X id %d ", k, c4x_id);
    progress_blank("    ent type %s\n", row.label);
    // The entity that reaches the limit is already written and counted. With a limit of 65530, id
    // 65529 ends the loop, and the false result also keeps pass 2 from starting.
    if (c4x_id >= c4x_index_limit - 1) {
      progress_error("Conversion ending due to model size\n");
      screen_message("  Conversion ending due to model size\n");
      if (c4x_run.entity_errors == 0) both_error("  Not all of part has been converted\n");
      run_status.dropped = 1;  // the entities after this one are not written
      return false;
    }
  }
  return true;
}

}  // namespace

void c4x_report_result(const std::string& folder, int close_result, int error_total) {
  const int status = close_result != 0 ? 3 : error_total == 0 ? 1 : 0;
  print_output_file_result("REZUR", "", c4x_shown_path(folder).c_str(), 1, status);
}

int wr_part_4x(const std::string& folder, gco_block* block, int count) {
  if (!block || count < 0) return -1;
  if (count > block->count) count = block->count;
  reset_run_state(count);

  c4x_cops_file = nullptr;
  if (brep_options.cops_data_file_set && !brep_options.cops_data_file.empty()) {
    if (open_text_file_for_write(brep_options.cops_data_file.c_str(), &c4x_cops_file) != 0) {
      // Not fatal: the part is written without COPS data, but the write status of 1 enters the
      // error total and shows in the result.
      progress_error("Error opening COPS data file %s\n", brep_options.cops_data_file.c_str());
      c4x_cops_file = nullptr;
      run_status.write_status = 1;
    }
  }
  // Ends the call before any entity is written. Once the stage is open, drop_part has to run
  // first, since this frees only the COPS file and the run state.
  auto give_up = [&]() {
    if (c4x_cops_file) std::fclose(c4x_cops_file);
    c4x_cops_file = nullptr;
    free_run_state();
    return -1;
  };

  // Repeats the draft mode choice for callers that do not come through put_4x_gco_block. It looks
  // for dimensions and cross hatches and stops at the first one.
  if (read_options.draft_mode <= 0)
    for (int i = 0; i < count; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.id >= 0 && s.header && (s.header->type == kTypeDimension2 || s.header->type == kTypeXhatch) &&
          s.header->subordinate != 'g') {
        read_options.draft_mode = 1;
        break;
      }
    }

  c4x_part_counter = 0;
  // Anything but 1 or 2 falls back to 2, and a REZUR 5 part takes 2 whatever was asked for. The
  // index limit must be set before run_pass, which stops against it.
  if (c4x_precision != 1 && c4x_precision != 2) c4x_precision = 2;
  if (c4x_rezur5 == kRezur5) c4x_precision = 2;
  c4x_index_limit = c4x_rezur5 == kRezur5 ? 262140 : 65530;
  // A factor of 0, as an unset option may hold, becomes 1.0; 1e-5 and 1e6 themselves are still
  // accepted.
  if (run_options.units_factor < 1e-5 || run_options.units_factor > 1e6) run_options.units_factor = 1.0;

  // The part is written beside the folder and replaces what it holds once complete.
  c4x_stage stage;
  c4x_part* part = nullptr;
  if (c4x_begin_stage(folder, &stage) != 0 || c4x_open_staged_part(stage, &part) != 0) {
    screen_message("  Error opening temporary files for REZUR write\n");
    c4x_discard_stage(&stage);
    return give_up();
  }
  // A failure before the part is closed leaves the folder as it was.
  auto drop_part = [&]() {
    // The files are closed before the part that holds them is freed, and the stage folder goes
    // last, when nothing in it is open.
    c4x_close_csg_history_file();
    c4x_close_list_files(part);
    c4x_free_part(&part);
    c4x_discard_stage(&stage);
  };
  if (setup_gcf_data_4x(block, count) != 0) {
    progress_error("  Error setting up REZUR GCF data\n");
    drop_part();
    return give_up();
  }
  const bool drafting = read_options.draft_mode > 0;
  if (drafting) write_layer_exec_4x(stage.folder, block, count);

  c4x_max_coord = 16.0;
  try {
    // run_pass stores into gco_miptrs by slot without a bounds check, so the table needs count
    // entries before the first pass. -1 stands for no entity written.
    c4x_run.gco_miptrs.assign(static_cast<size_t>(count), -1);
    datum_target.assign(static_cast<size_t>(count), 0);
    next_target_rel_addr.assign(static_cast<size_t>(count), 0);
    datum_target_end.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    progress_error("Error 3092 in memory allocation insufficient memory \n");
    progress_error("%d ", count);
    // The tables are filled in order, so one that failed is named together with those after it. If
    // datum_target fails, next_target_rel_addr is still empty and is named too.
    if (c4x_run.gco_miptrs.size() != static_cast<size_t>(count)) progress_error("no gco_miptrs");
    if (datum_target.size() != static_cast<size_t>(count)) progress_error("no datum_target");
    if (next_target_rel_addr.size() != static_cast<size_t>(count)) progress_error("no next_target_rel_addr");
    drop_part();
    return give_up();
  }
  if (drafting) count_datum_targets(block, count);
  const int passes = drafting ? 2 : 1;
  for (int pass = 1; pass <= passes; ++pass)
    if (!run_pass(pass, block, count)) break;

  calc_model_extents_4x(block, count, &c4x_run.unstorable);
  // calc_model_extents_4x leaves its results in globals. They are copied into the part before it
  // is closed.
  for (int i = 0; i < 3; ++i) part->model_centre[i] = model_centre[i];
  part->view_size = view_size;
  // Read now because a successful close leaves the part pointer unusable, while the commit below
  // still needs the number.
  const int list_number = part->list_number;
  int close_result = c4x_close_part(&part, block, count);
  if (close_result == 0) {
    part = nullptr;
    // A part without it is not complete either.
    if (c4x_write_attr_file(c4x_part_path(stage.folder, "_pd.attr")) != 0) {
      progress_error("Error creating _pd.attr file\n");
      close_result = -1;
    }
  } else {
    c4x_close_csg_history_file();
    c4x_close_list_files(part);
  }

  // Counts trouble outside the loop as well: no failed entity but a write status of 1 gives a
  // total of 1, and the run is reported with errors.
  const int error_total = c4x_run.entity_errors + run_status.write_status;
  // An entity that failed is missing from the part: the run does not confirm 0.
  if (c4x_run.entity_errors > 0) run_status.dropped = 1;
  // A part none of whose entities could be written does not replace an earlier one.
  const bool keep_old = c4x_run.converted == 0 && error_total > 0 && stage.replaces_part;
  // Reached with the stage complete. If the close or _pd.attr failed, or the old part is kept,
  // nothing is moved and the discard that follows removes the stage.
  if (close_result == 0 && !keep_old && c4x_commit_stage(stage, list_number) != 0) close_result = -1;
  c4x_discard_stage(&stage);
  if (close_result == 0 && keep_old) {
    screen_message("  Existing part '%s' left unchanged\n", c4x_shown_path(folder).c_str());
    progress_info("  Existing part '%s' left unchanged\n", c4x_shown_path(folder).c_str());
  }
  if (error_total > 0) {
    if (c4x_run.converted == 0) {
      both_error("  Failure to write any entities to REZUR part\n");
      // The COPS file is closed and the state freed here as well, and the failure reaches
      // the completion code.
      if (c4x_cops_file) std::fclose(c4x_cops_file);
      c4x_cops_file = nullptr;
      free_run_state();
      run_status.write_status = 1;
      return 0;
    }
    both_error("  REZUR write errors during part conversion\n");
    if (error_total >= kMaxEntityErrors) {
      both_error("  Too many errors encountered\n");
      both_error("  Not all of part has been converted\n");
    }
  }
  if (run_status.write_warning > 0) {
    screen_message("  REZUR write warnings during part conversion\n");
    progress_warn("  REZUR write warnings during part conversion\n");
  }
  close_cops_file();
  // Errors from reading the input are added here, so a clean write of a badly read model is not
  // shown as free of errors.
  c4x_report_result(folder, close_result, error_total + run_status.read_status);
  free_run_state();
  // Still set only when the close failed; after a successful close it was nulled above.
  if (part) c4x_free_part(&part);
  return close_result;
}

}  // namespace rezur_write
