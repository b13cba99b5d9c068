/*
 * Turns the entities of a gco block into Parasolid bodies and files them as one or more part
 * files. put_ps_gco_block prepares the block, starts a kernel session with a root assembly, hands
 * each entity to the builder for its type, instances the resulting bodies and files the assembly.
 * When the model outgrows a limit it files what it has and carries on in a new session, so kernel
 * tags held in caches, tables or globals must be dropped at that point. Builders report through a
 * status and body tags, while ps_error_word carries memory exhaustion and run_status.write_status
 * the run's failure mark. The session helpers, size settings and open-solid paths can also be
 * called on their own.
 */
#include "programs/kestrow/ps_part_writer.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/prepare_parasolid.h"
#include "brep/check/topology_check.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/file_decoding.h"
#include "gco/records/psurface.h"
#include "gco/solid_summary.h"
#include "geometry/surfaces/surface_recognition.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/open_solid_fixed_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/signal_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/builder/fsol_body.h"
#include "parasolid/builder/primitive_bodies.h"
#include "parasolid/builder/sheet_bodies.h"
#include "platform/parasolid/frustrum.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "programs/kestrow/booleans.h"
#include "programs/kestrow/csg_solids.h"
#include "programs/kestrow/details_dittos.h"
#include "programs/kestrow/entity_bodies.h"
#include "programs/kestrow/filing.h"
#include "programs/kestrow/ps_frustrum.h"

namespace {

// The entity loop stops once this many entities have failed; bodies made up to then are still
// instanced and filed.
constexpr int kMaxFailed = 500;

// Per-run working state of the writer.
struct writer_state {
  gco_block* block = nullptr;
  int assembly = 0;
  // Runs on over all part files of the run; a split does not reset it.
  int instances = 0;
  // Refreshed by query_model_size after each instanced body and zeroed when a new session starts.
  double model_size = 0.0;
  // Sum of the sizes wr_detail_ps gives for dittos, which are instanced only just before filing;
  // added to model_size in the limit test.
  double ditto_size = 0.0;
  gco_block scratch;  // NURBS surfaces, made on first use
  // Holds kernel tags, so it is cleared when orphan lists are deleted and when the session is
  // replaced.
  ps_detail_cache details;
  ps_ditto_table dittos;
};

// A NURBS surface through the shared sheet path in the writer's scratch block; a surface
// that cannot be copied is passed over (0).
int nurbs_surface_path(writer_state* w, int id, double simplify_tol, std::vector<int>* tags,
                       int* fatal) {
  const int status = nurbs_surface_sheet_ps(w->block, id, &w->scratch, simplify_tol, true, tags);
  // Without a scratch block no later NURBS surface could be written either, so this ends the whole
  // run, unlike a surface that fails to copy, which yields status 0 with no tags and is not
  // counted as failed.
  if (status == kScratchUnavailable) {
    *fatal = 1;
    return -1;
  }
  return status == kSurfaceNotCopied ? 0 : status;
}

// The B-rep solid path: the record appended, the solid written, or its faces sewn.
int brep_solid_path(gco_block* block, int id, std::vector<int>* tags, int* ps_id,
                    std::string* label) {
  // The row is added before anything is written, so a solid that fails still has one. It is
  // reached by index afterwards, because a reference would dangle if the vector grew.
  bsolid_result rec;
  rec.slot_id = block->slots[id].id;
  rec.gco_id = id;
  bsolid_results.push_back(rec);
  const size_t r = bsolid_results.size() - 1;
  tags->clear();
  // With split_brep set the solid is never tried whole: its faces are written as separate bodies
  // and the face counts go into its row.
  if (ps_bridge_options.split_brep != 0) {
    open_solid_count_rec faces;
    int status = wr_open_solid_ps(block, id, tags, &faces);
    bsolid_results[r].successful_faces += faces.successful_faces;
    bsolid_results[r].failed_faces += faces.failed_faces;
    *label = "solid face";
    return status;
  }
  int body = 0;
  int status = wr_brep_solid_ps(block, id, &body);
  // Success needs both a zero status and a body; a zero status with no body falls through to the
  // sheet retry. ps_id is left alone here, and the caller takes the tag from the list.
  if (status == 0 && body != 0) {
    bsolid_results[r].success = 1;
    tags->push_back(body);
    *label = "solid";
    return 0;
  }
  progress_error("Solid write failure - retry as sheet bodies\n");
  // The retry's faces are the solid's: the summary's row of a failed solid gives them.
  open_solid_count_rec faces;
  // The fixing variant is used only when its option is on and the topology check returns 0;
  // otherwise the faces are written by the plain path.
  if (ps_bridge_options.ps_fix_osol != 0 && check_brep_topology(block, id) == 0)
    status = wr_open_solid_fixed_ps(block, id, tags, &faces);
  else
    status = wr_open_solid_ps(block, id, tags, &faces);
  bsolid_results[r].successful_faces += faces.successful_faces;
  bsolid_results[r].failed_faces += faces.failed_faces;
  *label = "solid face";
  int solids = 0, sheets = 0;
  int first_solid = 0;
  // Sorts what the retry made into solids and the rest; a tag whose type query fails counts with
  // the sheets.
  for (int tag : *tags) {
    int type = 0, ifail = 0;
    ENBYTY(&tag, &type, &ifail);
    if (ifail == 0 && type == 5601) {
      progress_info("INFO : Solid Body successfully created by Sewing");
      progress_info(" (tag %d)\n", tag);
      if (solids == 0) {
        first_solid = tag;
        bsolid_results[r].success = 1;
        *label = "solid";
      }
      ++solids;
    } else {
      ++sheets;
    }
  }
  // Only exactly one solid counts as a full result. Two solids, or sheets alone, mark the run as
  // failed even if the status returned is 0.
  if (tags->empty() || solids != 1) run_status.write_status = 1;
  if (solids >= 2) progress_error("ERROR: %d solids created, 1 expected\n", solids);
  if (solids == 1 && sheets > 0)
    progress_warn(
        "WARN : %d (extraneous) Sheet bodies also created. Check if required or run with "
        "'no_keep_all_bodies'\n",
        sheets);
  // One sewn solid is enough to return 0, whatever the face writer's status was. The sheets stay
  // in tags and are instanced too: one solid and two sheets give three instances.
  if (first_solid != 0) {
    *ps_id = first_solid;
    return 0;
  }
  return status;
}

// Model size is the difference of two running session statistics, so it covers everything the
// session holds and not just the last body.
void query_model_size(writer_state* w) {
  const int taken = 13204, given = 13205;
  double a = 0.0, b = 0.0;
  int ifail = 0;
  OUSTAT(&taken, &a, &ifail);
  OUSTAT(&given, &b, &ifail);
  w->model_size = a - b;
}

// Instances one body in the root assembly.
void instance_body(writer_state* w, int gco_id, int body, std::string* label) {
  probe_ps_status("Pre CREINS");
  int types[3] = {0, 0, 0}, ntypes = 0, ifail = 0;
  const int max_types = 3;
  ENENTY(&body, &max_types, types, &ntypes, &ifail);
  // Only tags with 5006 as their second type are merged and relabelled; for others the caller's
  // label stands.
  if (ifail == 0 && ntypes >= 2 && types[1] == 5006) {
    if (ps_bridge_options.mergen != 0) {
      int mfail = 0;
      MERGEN(&body, &mfail);
      // A failed merge does not stop the instancing, and code 48 passes without a log line.
      if (mfail == 0)
        progress_info("Entities merged via MERGEN on tag %d\n", body);
      else if (mfail != 48)
        progress_error("Error %d in MERGEN call for BODY tag %d\n", mfail, body);
    }
    int type = 0, tfail = 0;
    ENBYTY(&body, &type, &tfail);
    if (type == 5601) *label = "solid body";
    else if (type == 5602) *label = "sheet body";
    else if (type == 5604) *label = "wire body";
  }
  const int none = 0, instance_type = 5071;
  int instance = 0;
  ifail = 0;
  // The body is placed without a transform (0). On failure the run is marked as failed and the
  // loop goes on, except that 901 is copied to ps_error_word, which makes the entity loop stop for
  // lack of memory.
  CREINS(&w->assembly, &body, &none, &instance_type, &instance, &ifail);
  if (ifail != 0) {
    progress_error("  Error adding %s instance\n", label->c_str());
    run_status.write_status = 1;
    if (ifail == 901) ps_error_word = 901;
  } else {
    ++w->instances;
    progress_info("gco id %d PS id %d instance %d", gco_id, body, instance);
    progress_info("    ent type %s\n", label->c_str());
  }
  query_model_size(w);
}

// Returns the kernel's code, 0 for success, and leaves the tag 0 if CREASS sets none.
int create_root_assembly(int* assembly) {
  const int type = 5051;
  int ifail = 0;
  *assembly = 0;
  CREASS(&type, assembly, &ifail);
  return ifail;
}


}  // namespace

// The limit is given in millions: "20" yields 20000000. Unset, "0" or text that is not a number
// yields 0, which the caller takes as no limit; a negative number or one of 500 or more yields
// 500000000.
double ps_max_model_size() {
  const char* v = std::getenv("QVC_PS_MAX_SIZE");
  if (v == nullptr) return 0.0;
  const int m = std::atoi(v);
  if (m >= 0 && m <= 499) return m * 1000000.0;
  return 500000000.0;
}

// Face counts go to the shared open_solid_counts, whereas brep_solid_path keeps a solid's counts
// in its own row. ps_use2d rules out the fixing variant.
int open_solid_path_ps(gco_block* block, int id, std::vector<int>* tags) {
  if (ps_bridge_options.ps_use2d == 0 && ps_bridge_options.ps_fix_osol != 0 &&
      check_brep_topology(block, id) == 0)
    return wr_open_solid_fixed_ps(block, id, tags, &open_solid_counts);
  return wr_open_solid_ps(block, id, tags, &open_solid_counts);
}

// Copies the surface into slot 0 of the scratch block, builds a sheet solid round it there and
// writes that, so the caller's block gains no slots. The scratch array is made on the first call
// and kept for the next; the caller releases it. Returns kScratchUnavailable, kSurfaceNotCopied,
// -1 if no sheet could be built, or the writer's status.
int nurbs_surface_sheet_ps(gco_block* block, int id, gco_block* scratch, double simplify_tol,
                           bool edge_pass, std::vector<int>* tags) {
  if (scratch->slots == nullptr) {
    scratch->slots = new (std::nothrow) gco_slot[kNurbsScratchSlots];
    if (scratch->slots == nullptr) {
      progress_error("Error in surface write - insufficient memory\n");
      run_status.write_status = 1;
      return kScratchUnavailable;
    }
    scratch->capacity = kNurbsScratchSlots;
    scratch->count = 0;
  }
  // Deletes the entities below count, then blanks every slot up to capacity so that no stale id or
  // pointer is left for the next surface.
  auto empty_scratch = [scratch]() {
    for (int k = 0; k < scratch->count; ++k) delete_gco_entity(scratch->slots, k);
    for (int k = 0; k < scratch->capacity; ++k) scratch->slots[k] = gco_slot{};
    scratch->count = 0;
  };
  empty_scratch();
  if (copy_gco_data(block->slots, id, scratch->slots, 0) != 0) {
    progress_error("Error copying surface for write to Parasolid\n");
    return kSurfaceNotCopied;
  }
  scratch->count = 1;
  int solid_id = -1, next_id = 1;
  int status = 0;
  if (create_sheet_from_surface(scratch, 0, &solid_id, &next_id) != 0) {
    progress_error("Error converting surfaces to bodies for Parasolid\n");
    status = -1;
  } else {
    // next_id is one past the last slot the sheet builder used. count must reach it, or
    // simplification would pass over the new entities and empty_scratch would not delete them.
    if (scratch->count < next_id) scratch->count = next_id;
    // A failure to simplify is only logged; the sheet is still written with its status unaffected.
    // The edge check is skipped when the faces could not be simplified.
    if (ps_bridge_options.simplify != 0) {
      if (simplify_faces_in_block(scratch->slots, scratch->count, simplify_tol) != 0) {
        progress_error("Error simplifying solid for Parasolid\n");
      } else if (edge_pass && check_solids_before_ps(block, 1e-7 / run_options.units_factor) != 0) {
        progress_error("Error simplifying edges for Parasolid\n");
      }
    }
    open_solid_counts.solids += 1;
    status = wr_open_solid_ps(scratch, solid_id, tags, &open_solid_counts);
  }
  empty_scratch();
  return status;
}

// The setting is in millions, from 1 to 99: "20" yields 20000000. Unset or out of range, such as
// "0" or "100", yields 10000000.
int ps_rollback_size() {
  const char* v = std::getenv("QVC_PS_ROLL_SIZE");
  const int r = v != nullptr ? std::atoi(v) : 0;
  if (r >= 1 && r <= 99) return r * 1000000;
  return 10000000;
}

// Pads to two digits below 100: for "out", 1 gives "out-01" and 100 gives "out-100". A name that
// does not fit is cut to name_size, terminator included.
void ps_part_file_name(const char* output_name, int n, char* name, int name_size) {
  if (n < 100)
    std::snprintf(name, name_size, "%s-%02d", output_name, n);
  else
    std::snprintf(name, name_size, "%s-%d", output_name, n);
}

void register_ps_frustrum() {
  psk_frustrum table;
  fill_ps_frustrum(&table);
  PK_SESSION_register_frustrum(&table);
}

// The values read are dropped and the text is not used, so no result of the run depends on this
// call.
void probe_ps_status(const char*) {
  const int taken = 13204, given = 13205;
  double value = 0.0;
  int ifail = 0;
  OUSTAT(&taken, &value, &ifail);
  OUSTAT(&given, &value, &ifail);
}

// Returns 0 with a session running, or -1. The callbacks are registered before STAMOD because the
// kernel does its file and memory work through them. Also called after each split, so it must stay
// repeatable.
int start_ps_session(void* work) {
  register_ps_frustrum();
  const char* journal_env = std::getenv("QVC_PS_JOURNAL");
  // Journalling is on only when the variable is set; otherwise the default name is passed with the
  // flag at 0.
  const int journal = journal_env != nullptr ? 1 : 0;
  const std::string name = journal_env != nullptr ? journal_env : "/tmp/qvcpsw";
  const int length = (int)name.size();
  const int zero = 0;
  int version = 0, ifail = 0;
  STAMOD(&journal, &length, name.c_str(), &zero, work, &version, &ifail);
  // Code 932 gets one stop and a second start; a second 932, like any other code, is a failure.
  if (ifail == 932) {
    int sfail = 0;
    STOMOD(&sfail);
    ifail = 0;
    STAMOD(&journal, &length, name.c_str(), &zero, work, &version, &ifail);
  }
  if (ifail != 0) {
    progress_error("Error in open Parasolid function %d\n", ifail);
    if (ifail == 27) progress_error("Error in attempt to open journal file  %s.jnl_txt\n", name.c_str());
    return -1;
  }
  progress_info("Parasolid version %d\n", version);
  const int composite = 11, on = 1;
  const double rzero = 0.0;
  // A setting that is refused is logged and the session carries on without it.
  SEINTP(&composite, &on, &rzero, &ifail);
  if (ifail != 0) progress_error("Error %d in default setting for composite surfaces\n", ifail);
  const int rollback = 5, size = ps_rollback_size();
  ifail = 0;
  SEINTP(&rollback, &size, &rzero, &ifail);
  if (ifail != 0) progress_error("Error %d in default setting for rollback file\n", ifail);
  set_ps_signal_handlers();
  return 0;
}

// The array behind slots must come from new[] and hold at least five times count slots. It may be
// replaced and entities may be added, so the caller must use slots and count as they stand on
// return. Returns the last filing's result, or -1 if the run stops earlier; failed entities show
// in run_status and the report, not in the return value.
int put_ps_gco_block(const char* output_name, gco_slot** slots, int* count) {
  const int n = *count;
  // A units factor of 0 or less counts as 1. With a factor of 1000 and a scale factor of 1, scale
  // is 0.001, so a csg_shift of 0.005 becomes 5; a negative csg_shift selects 1e-6 unscaled.
  const double units = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  const double scale = run_options.scale_factor / units;
  ps_length_scale = scale;
  ps_csg_shift = ps_bridge_options.csg_shift < 0.0 ? 1e-6 : ps_bridge_options.csg_shift / scale;
  // A limit of 0 turns splitting off, so ps_assy_code keeps everything in one file.
  const double limit = ps_bridge_options.ps_assy_code != 0 ? 0.0 : ps_max_model_size();

  writer_state w;
  gco_block block;
  block.slots = *slots;
  block.count = n;
  block.capacity = 5 * n;
  w.block = &block;

  double simplify_tol = 0.0;
  if (ps_bridge_options.simplify != 0) {
    simplify_tol =
        ps_bridge_options.simplify_tol > 0.0 ? ps_bridge_options.simplify_tol : 0.01 / units;
    if (simplify_faces_in_block(block.slots, block.count, simplify_tol) != 0) {
      progress_error("Error simplifying solid for Parasolid\n");
    } else {
      if (check_solids_before_ps(&block, 1e-7 / units) != 0)
        progress_error("Error simplifying edges for Parasolid\n");
      progress_info("Following simplification:-\n");
      screen_message("  Following simplification:-\n");
      list_gco_entities(&block);
    }
  }
  if (ps_bridge_options.pssimp_code != 0 && check_solids_before_ps(&block, 1e-7 / units) != 0)
    progress_error("Error simplifying edges for Parasolid\n");

  // Room for the entities the preparation and the builders add.
  if (block.capacity < block.count + 1000) {
    // Starting from five times n slots, a block of 100 entities has 500 and grows to 1100, while
    // one of 250 already has the 1250 it needs.
    const int capacity = block.count + 1000;
    gco_slot* fresh = new (std::nothrow) gco_slot[(size_t)capacity];
    if (fresh == nullptr) return -1;
    // The slots are copied over with their pointers and only the old array is freed, so the
    // entities now belong to the new one. The caller's pointer is changed at once, because a later
    // early return would otherwise leave it on freed memory.
    for (int k = 0; k < block.capacity; ++k) fresh[k] = block.slots[k];
    delete[] block.slots;
    block.slots = fresh;
    block.capacity = capacity;
    *slots = fresh;
  }
  if (ps_bridge_options.ps_fixup != 0) {
    const int prepared = prepare_block_for_parasolid(&block);
    *slots = block.slots;
    *count = block.count;
    if (prepared != 0) return -1;
  }
  // Taken after the preparation, so entities it added are written, while slots that builders
  // append during the loop are not taken as entities of their own.
  const int entities = block.count;

  int work_area[16] = {0};
  if (start_ps_session(work_area) != 0) {
    screen_message("  Error opening ParaSolids environment\n");
    progress_error("  Error opening ParaSolids environment\n");
    return -1;
  }
  // These tags belong to one session, so they are zeroed after each start; a tag from an earlier
  // session would name nothing, or something else, in the new one.
  ps_attdef_colour = 0;
  ps_attdef_entity_id = 0;
  if (create_root_assembly(&w.assembly) != 0) {
    screen_message("  Error creating assembly\n");
    progress_error("  Error creating assembly\n");
  }

  // Negative ids mean no bound, and last is inclusive. First 3 and last 7 in a block of 5 gives
  // end 8, cut to 5, so ids 3 and 4 are written.
  int first = run_options.first_gco_id >= 0 ? run_options.first_gco_id : 0;
  int end = run_options.last_gco_id >= 0 ? run_options.last_gco_id + 1 : entities;
  if (end > entities) end = entities;
  // An entity asked for alone by its id is written even when it is marked subordinate; without
  // this the 'g' test in the loop would skip it.
  if (run_options.first_gco_id >= 0 && run_options.first_gco_id == run_options.last_gco_id &&
      first < entities && block.slots[first].header != nullptr)
    block.slots[first].header->subordinate = 'n';
  reset_solid_results();

  std::vector<int> tags;
  std::vector<int> csg_bodies;
  int failed = 0;
  int file_count = 0;
  int status = 0;
  bool memory_out = false;
  char part_name[4096];

  for (int i = first; i < end && failed < kMaxFailed; ++i) {
    // An interrupt or a termination ends the run between entities, the earlier output kept.
    ps_end_interrupted_run();
    gco_slot* slot = &block.slots[i];
    if (slot->id < 0 || slot->header == nullptr) continue;
    if (slot->header->subordinate == 'g' || slot->header->realm != 'm') continue;
    int ps_id = -1;
    int body_count = 1;
    status = 0;
    std::string label;
    tags.clear();
    csg_bodies.clear();
    ps_error_word = 0;
    // Set by cases that choose ps_id themselves; for the others the first tag is taken after the
    // switch.
    bool sets_own_id = false;
    bool is_csg = false;
    int fatal = 0;
    const int type = slot->header->type;
    const bool wire = ps_bridge_options.create_wire_code != 0;
    const bool surfaces = entity_mask[MASK_SURFACE] != 0;
    // Why an entity that reaches the dispatch is not sent, for its run-log line.
    const char* left_out = nullptr;
    const char* const wire_off = "create_wire off";
    const char* const surface_off = "mask Surface off";
    switch (type) {
      case GCO_POINT:
        if (!wire) left_out = wire_off;
        if (wire) {
          label = "point";
          int body = 0;
          status = wr_point_ps(&block, i, &body);
          if (body != 0) ps_id = body;
          sets_own_id = true;
        }
        break;
      case GCO_CONIC:
      case GCO_STRING:
      case GCO_PCURVE:
        if (!wire) left_out = wire_off;
        if (wire) {
          label = type == GCO_CONIC ? "conic wire" : type == GCO_STRING ? "string wire" : "curve wire";
          int body = 0;
          status = wr_wire_body_ps(&block, i, &body);
          if (body != 0) ps_id = body;
          sets_own_id = true;
        }
        break;
      case GCO_PSURFACE: {
        if (!surfaces) {
          left_out = surface_off;
          break;
        }
        // A surface without a record goes to the general sheet writer, as do all kinds but 'n'.
        const gco::psurface* ps = static_cast<const gco::psurface*>(slot->record);
        if (ps != nullptr && ps->kind == 'n') {
          label = "open solid surface";
          status = nurbs_surface_path(&w, i, simplify_tol, &tags, &fatal);
        } else {
          label = "surface";
          int body = 0;
          status = wr_surface_sheet_ps(&block, i, &body);
          if (body != 0) tags.push_back(body);
        }
        break;
      }
      case GCO_CYLINDER:
      case GCO_CONE:
      case GCO_SPHERE:
      case GCO_TORUS: {
        static const char* const names[] = {"cylinder", "cone", "sphere", "torus"};
        // Indexing relies on the four type codes being consecutive and in the order of the names.
        label = names[type - GCO_CYLINDER];
        int body = 0;
        status = wr_surface_sheet_ps(&block, i, &body);
        if (body != 0) tags.push_back(body);
        break;
      }
      case GCO_TCYLINDER:
      case GCO_SREVOLUTION:
        if (!surfaces) left_out = surface_off;
        if (surfaces) {
          label = "surface";
          int body = 0;
          status = wr_swept_surface_ps(&block, i, &body);
          if (body != 0) tags.push_back(body);
        }
        break;
      case GCO_FACE: {
        label = "face";
        int made = 0;
        status = wr_face_ps(&block, i, &tags, &made);
        break;
      }
      case GCO_BSOLID:
        status = brep_solid_path(&block, i, &tags, &ps_id, &label);
        break;
      case GCO_OSOLID:
        label = "open solid face";
        open_solid_counts.solids += 1;
        status = open_solid_path_ps(&block, i, &tags);
        break;
      case GCO_FSOL: {
        label = "fsolid";
        // The builder is given a copy, so the block keeps its own record as it was; the copy is
        // deleted whether or not the build succeeds.
        gco_slot copy;
        if (copy_gco_data(block.slots, i, &copy, 0) != 0) {
          status = -1;
          break;
        }
        int made = 0;
        status = isolated_fsol_to_ps(&copy, &made, &tags);
        delete_gco_entity(&copy, 0);
        break;
      }
      case GCO_PSOL: {
        int body = 0;
        status = wr_primitive_solid_ps(&block, i, &body, &label);
        if (body != 0) ps_id = body;
        sets_own_id = true;
        break;
      }
      case GCO_CSOL:
        label = "csgsol";
        is_csg = true;
        {
          const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
          // Details come first, and the solid is tried only if they succeeded.
          status = process_csg_macros_ps(&block, i, 1.0, identity, &w.details, &w.dittos);
        }
        if (status == 0) status = wr_csg_solid_ps(&block, i, &csg_bodies);
        if (!csg_bodies.empty()) ps_id = csg_bodies[0];
        body_count = (int)csg_bodies.size();
        sets_own_id = true;
        break;
      case GCO_DITTO: {
        label = "detail";
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        int list = 0, transform = 0;
        double size = 0.0;
        status = wr_detail_ps(&block, i, 1.0, identity, &list, &transform, &w.details, &size,
                              &w.dittos);
        // Its bodies are instanced with the other dittos at the end of the part file.
        if (status == 0 && list > 0) add_ps_ditto(&w.dittos, list, i, transform, 0);
        // Counted now, although the bodies are instanced later, so that pending dittos can trigger
        // a split.
        w.ditto_size += size;
        ps_id = -1;
        sets_own_id = true;
        break;
      }
      default:
        left_out = "no Parasolid form";
        break;
    }
    if (left_out != nullptr)
      progress_info("gco id %d ent type %s (%d) not written - %s\n", i, gco_type_word(type).c_str(),
                    type, left_out);
    // The session is stopped without filing, so its bodies are lost; part files from earlier
    // splits remain.
    if (fatal != 0) {
      int sfail = 0;
      STOMOD(&sfail);
      release_scratch_block(&w.scratch);
      return -1;
    }
    // With filefail on, the bodies of a failed entity are kept and instanced. An id already
    // chosen, such as a sewn solid's, is not replaced by the first tag.
    if (!sets_own_id && !tags.empty() && (status == 0 || ps_bridge_options.filefail != 0)) {
      if (ps_id < 1) ps_id = tags[0];
    }
    if (!is_csg && !tags.empty()) body_count = (int)tags.size();

    // A zero status with no body, as for a ditto or an entity left out, comes in here without
    // being counted as failed; only the memory test applies to it.
    if ((status != 0 && ps_bridge_options.filefail == 0) || ps_id < 1) {
      if (status != 0) {
        print_time_stamp();
        ++failed;
        progress_error("Error %d gco id %d", status, i);
        progress_error("    ent type %s\n", label.c_str());
        run_status.write_status = 1;
        // From here the failure is carried by failed and write_status; clearing ps_id keeps a
        // partly made result out of the assembly.
        status = 0;
        if (ps_bridge_options.filefail == 0) ps_id = -1;
      }
      if (ps_error_word == 901) {
        progress_error("Error - memory exhausted\n");
        run_status.write_status = 1;
        memory_out = true;
        break;
      }
    }

    if (ps_id >= 1) {
      std::vector<int> bodies;
      if (body_count == 1 && !is_csg) bodies.push_back(ps_id);
      else bodies = is_csg ? csg_bodies : tags;
      for (int body : bodies) instance_body(&w, i, body, &label);
      if (ps_error_word == 901) {
        progress_error("Error - memory exhausted\n");
        run_status.write_status = 1;
        memory_out = true;
        break;
      }
    }
    // Orphan lists and transforms include the recorded dittos' own, which must live until
    // they are instanced: with dittos recorded the orphans stay until the session ends.
    if (is_csg && !w.dittos.list_tag.empty()) csg_bodies.clear();
    if (is_csg && w.dittos.list_tag.empty()) {
      // Every list goes with the orphans, so nothing kept may name one past here.
      csg_bodies.clear();
      clear_ps_detail_cache(&w.details);
      probe_ps_status("Pre DLORPH");
      const int geometry = 1001, lists = 6002;
      int ifail = 0;
      DLORPH(&geometry, &ifail);
      DLORPH(&lists, &ifail);
      probe_ps_status("Post DLORPH");
    }
    // With filefail on, the run ends at the first entity that gives a body. It also makes the
    // split test below false.
    if (ps_id >= 1 && ps_bridge_options.filefail != 0) end = i;

    // The test follows the entity, so a file can exceed the limit by that entity's size: with a
    // limit of 20000000, a model of 15000000 and dittos of 6000000 cause a split. The last entity
    // never does, as the final filing takes it.
    if (limit > 0.0 && limit < w.model_size + w.ditto_size && i < end - 1) {
      progress_info("Maximum file size reached\n");
      progress_info("Last entity processed gco id %d\n", i);
      // Dittos are recorded by list tags of this session, so they must be instanced before the
      // part is filed and the session replaced.
      instance_recorded_dittos_ps(&block, &w.dittos, &w.instances, w.assembly);
      ++file_count;
      ps_part_file_name(output_name, file_count, part_name, sizeof part_name);
      progress_info("Filing part of model as %s\n", part_name);
      if (file_ps_part(part_name, w.assembly) != 0) {
        progress_error("Error while filing data\n");
        // An end of -1 tells report_ps_write_outcome that the loop broke off at a split.
        end = -1;
        break;
      }
      if (start_ps_session(work_area) != 0) {
        screen_message("  Error re-opening ParaSolids environment\n");
        progress_error("  Error re-opening ParaSolids environment\n");
        end = -1;
        break;
      }
      ps_attdef_colour = 0;
      ps_attdef_entity_id = 0;
      if (create_root_assembly(&w.assembly) != 0) {
        screen_message("  Error creating assembly for multiple file\n");
        progress_error("  Error creating assembly for multiple file\n");
        end = -1;
        break;
      }
      // The new session starts empty, and the cached details and recorded dittos name tags of the
      // old one, so all of it is reset together.
      w.model_size = 0.0;
      w.ditto_size = 0.0;
      clear_ps_detail_cache(&w.details);
      clear_ps_ditto_table(&w.dittos);
    }
  }

  // Out of kernel memory nothing more is made, but the block stays with the caller: the
  // summary still reads live records and what the session made is filed.
  if (memory_out) clear_ps_ditto_table(&w.dittos);
  else instance_recorded_dittos_ps(&block, &w.dittos, &w.instances, w.assembly);
  // One more is added for a run marked as failed, so failed is not an exact count: two failed
  // entities give 3, and a run where only an instance failed gives 1.
  if (run_status.write_status != 0) failed += 1;
  progress_info("Close PS environment  ");
  print_time_stamp();
  if (ps_bridge_options.mprops_code != 0) print_assembly_mprops_ps(w.assembly);
  std::string final_name = output_name;
  // Without a split the plain output name is used. After one split, which filed "out-01", the rest
  // goes to "out-02" and file_count becomes 2.
  if (file_count > 0) {
    ps_part_file_name(output_name, file_count + 1, part_name, sizeof part_name);
    final_name = part_name;
    ++file_count;
  }
  ps_end_interrupted_run();
  const int result = file_ps_part(final_name.c_str(), w.assembly);
  resolve_solid_record_ids(&block);
  *slots = block.slots;
  *count = block.count;
  print_time_stamp();
  report_ps_write_outcome(output_name, w.instances, status, result, failed, end, file_count);
  release_scratch_block(&w.scratch);
  return result;
}
