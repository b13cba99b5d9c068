// put_UG_gco_block: the write leg's stages, in their fixed order, to the outcome banner.
#include "dbio/src/UG/ug_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/prepare_parasolid.h"
#include "brep/shapes/csg_until.h"
#include "dbio/src/UG/assembly/ug_assembly_walks.h"
#include "dbio/src/UG/session/ug_attributes.h"
#include "dbio/src/UG/entities/ug_block_rewrites.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/drafting/ug_gdt_setup.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_expressions.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/drafting/ug_master_model.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_session.h"
#include "dbio/src/UG/features/ug_sketches.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/solids/ug_tess_output.h"
#include "dbio/src/UG/drafting/ug_view_annotations.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/char_codes.h"
#include "gco/check_point_scale.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_scale_mm.h"
#include "geometry/drafting/drawing_adjust.h"
#include "geometry/surfaces/surface_recognition.h"
#include "parasolid/bridge/signal_ps.h"
#include "platform/nxopen/uf.h"

namespace {

// Attribute of slot 0 with the layer states, applied near the end of the write when it holds
// exactly 256 values.
constexpr int kLayerStatesCode = 20150422;

void trace(const char* text) {
  if (run_options.dev_debug) progress_info("%s", text);
}

// Hands its argument back, so that an exit can log and return in one statement.
int trace_end(int result) {
  if (run_options.dev_debug) progress_info("DEBG : End put_UG_gco_block [%d]\n", result);
  return result;
}

const char* env(const char* name) { return std::getenv(name); }

// A negative id or a missing header marks an empty slot. The dittos fill_empty_details adds carry
// id -1 and are passed over through this test.
bool live(const gco_slot& s) { return s.id >= 0 && s.header != nullptr; }

int type_of(const gco_slot& s) { return s.header ? s.header->type : 0; }

// One pass over [first, end) under the pass rules: it stops when the error count reaches
// max_nerr; the previous slot's failure counts one error; empty slots are passed over. The
// last slot's failure counts once the pass ends: an entity lost there is lost as well.
template <class F>
void run_pass(gco_block* block, int first, int end, F step) {
  auto& ws = ug_write_state;
  // The bound is the capacity, not the count, because the later passes run on into the view copies
  // that lie past the count.
  if (end > block->capacity) end = block->capacity;
  int previous = 0;
  for (int i = first; i < end; ++i) {
    // The limit is tested before the previous failure is added, so one more slot is tried after
    // the failure that reaches it. With max_nerr 1 and a failure in slot 3, slot 4 is still
    // written and the pass stops at slot 5.
    if (ws.write_error_count >= run_options.max_nerr || ws.font_table_run) break;
    if (previous != 0) {
      ++ws.write_error_count;
      // Cleared so that a failure followed by empty slots is counted once, not again at each of
      // them.
      previous = 0;
    }
    // Looked up through the block on each turn, so that the pass keeps no reference into the slot
    // array across a step.
    const gco_slot& s = block->slots[i];
    if (!live(s)) continue;
    previous = step(i);
  }
  if (previous != 0) ++ws.write_error_count;
}

// Only prints, and only with diagnostics on. Stopping at the limit is left to run_pass, so the
// stages that do not use it are not held back by this call.
void max_errors_check(const char* marker) {
  if (ug_write_state.diagnostics && ug_write_state.write_error_count >= run_options.max_nerr)
    progress_error("<ERROR-%s> - Max number of errors (%d) encountered - aborting\n", marker,
                   run_options.max_nerr);
}

// Turns the variable into the setting's own codes: unset gives 1, "1" gives 2, "3" gives 1 and
// anything else, such as text that atoi reads as 0, gives 0.
int projection_angle_setting() {
  const char* v = env("QV_DEF_PROJ_ANGLE");
  if (!v) return 1;
  const int n = std::atoi(v);
  return n == 1 ? 2 : n == 3 ? 1 : 0;
}

// An all-digit value is a character code, otherwise the first character is taken: "65" gives 'A',
// "#" gives '#', and "7" gives code 7 rather than the digit.
char default_character(const char* v) {
  bool digits = true;
  for (const char* p = v; *p; ++p) digits = digits && std::isdigit(static_cast<unsigned char>(*p));
  if (digits) return static_cast<char>(std::atoi(v));  // an empty value gives code 0
  return v[0];
}

void dump_drawings_and_views(gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || !s.record) continue;
    if (type_of(s) == GCO_DRAWING) dump_gco_drawing(static_cast<const gco::drawing*>(s.record));
    if (type_of(s) == GCO_VIEW) dump_gco_view(static_cast<const gco::view*>(s.record));
  }
}

// Sets the origin of the drawings from QV_SET_DRAW_ORIGIN, or to (0, 0) without it, and optionally
// moves their upper extents. The drawings are dumped before and after when diagnostics are on.
void kwq_drawing_origin(gco_block* block) {
  if (ug_write_state.diagnostics) dump_drawings_and_views(block);
  double x = 0.0, y = 0.0;
  const char* v = env("QV_SET_DRAW_ORIGIN");
  if (v) {
    const int n = std::sscanf(v, "%lf %lf", &x, &y);
    // Both numbers are needed: "10 20" gives (10, 20), while "10" alone falls back to (0, 0).
    // sscanf gives a negative count for an empty value, which the log shows as 0.
    if (n != 2) x = y = 0.0;
    if (ug_write_state.diagnostics)
      progress_info("<INFO> - %d draw origin set (%f, %f)\n", n < 0 ? 0 : n, x, y);
  }
  ug_write_state.draw_origin[0] = x;
  ug_write_state.draw_origin[1] = y;
  reset_drawing_origins(block, x, y);
  const char* adjust = env("QV_ADJUST_DRAW_FRAME");
  // The extents move only when an origin was given and both its coordinates exceed 0.01 in size.
  // With a factor of 2 and an origin of (10, 20), max_extent grows by 20 in x and 40 in y.
  if (adjust && v && std::fabs(x) > 0.01 && std::fabs(y) > 0.01) {
    const double f = std::atof(adjust);
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (!live(s) || type_of(s) != GCO_DRAWING || !s.record) continue;
      auto* d = static_cast<gco::drawing*>(s.record);
      d->extents.max_extent.x += f * x;
      d->extents.max_extent.y += f * y;
    }
  }
  if (ug_write_state.diagnostics) dump_drawings_and_views(block);
}

// The kwq dimension colours from their variables, through the closest NX colours.
void kwq_dimension_colours() {
  // The order of the rows matters: the row number is the index into dim_colours, and the messages
  // below are chosen by it as well.
  struct row {
    const char* variable;
    double rgb[3];
    int fallback;
    const char* what;
  } rows[] = {
      {"QVL_DIM_ASSORT_RGBCOL", {0, 1, 0}, 2, "(Assorted Part dims will be coloured green)"},
      {"QVL_DIM_ASSOC_RGBCOL", {1, 1, 0}, 6, "(Assoc dims will be coloured yellow)"},
      {"QVL_DIM_PT_ASSOC_RGBCOL", {1, 0.752941, 0.796078}, 9, "(Assoc dims will be coloured pink)"},
  };
  for (int i = 0; i < 3; ++i) {
    row& r = rows[i];
    if (const char* v = env(r.variable)) {
      double c[3] = {0, 0, 0};
      const int n = std::sscanf(v, "%lf %lf %lf", &c[0], &c[1], &c[2]);
      if (n == 3) {
        // The variables are given on a 0 to 255 scale and the colour search gets 0 to 1, so 51
        // becomes 0.2. A value without three numbers is reported and the row keeps its own colour.
        for (int k = 0; k < 3; ++k) r.rgb[k] = c[k] / 255.0;
      } else {
        progress_error("<ERROR> - env '%s' requires 3 integers (0-255)\n", r.variable);
        progress_error("<ERROR> -  only %d supplied %s\n", n < 0 ? 0 : n, r.what);
      }
    }
    int colour = 0;
    const char* found = nullptr;
    if (closest_colour_ug(r.rgb, &colour, &found) != 0) {
      // Without a closest colour the fixed NX colour number of the row is stored, so each entry of
      // dim_colours is set whichever way the loop goes.
      ug_write_state.dim_colours[i] = r.fallback;
      continue;
    }
    ug_write_state.dim_colours[i] = colour;
    // QV_RETAIN_DIM_COLOUR silences the messages for the second and third colours; the colours
    // themselves have been stored by then.
    if (i == 0)
      progress_info("<INFO> - Assorted Part dims will be coloured '%s'\n", found ? found : "");
    else if (!env("QV_RETAIN_DIM_COLOUR"))
      progress_info(i == 1 ? "<INFO> - Associative dim colour is '%s', id %d\n"
                           : "<INFO> - Pt Associative dim colour is '%s', id %d\n",
                    found ? found : "", colour);
  }
}

// create_empty_part: an empty detail gets a point at the origin as its one member and a
// ditto of itself. The point takes slot id 0 (second id 5); the ditto keeps an empty slot's
// ids, so no later stage writes it.
int fill_empty_details(gco_block* block) {
  // The count is fixed before the loop because the loop appends slots, and those are not to be
  // visited.
  const int count = block->count;
  for (int i = 0; i < count; ++i) {
    gco_slot& s = block->slots[i];
    if (!live(s) || type_of(s) != GCO_DETAIL || s.header->subordinate != 'g' || !s.record) continue;
    if (static_cast<const gco::detail*>(s.record)->num_ents != 0) continue;
    // Room for both slots is secured before either is filled. Growing may move the slot array, so
    // the code below takes its slots from the block again and no longer uses s. On failure the
    // details filled earlier stay filled.
    if (block->count + 2 > block->capacity && grow_gco_block(block, 2) != 0) return -1;
    const int point_id = block->count, ditto_id = block->count + 1;
    gco_slot& p = block->slots[point_id];
    p.id = 0;
    p.second_id = 5;
    p.header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', 'n');
    p.record = create_point(0);
    gco_slot& d = block->slots[ditto_id];
    d.id = -1;
    d.second_id = -1;
    d.header = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', 'y', 'n');
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    d.record = create_ditto(2710, i, 1.0, identity);
    gco_slot& det = block->slots[i];
    // The new record is in place before the old one is freed, so the slot does not point at freed
    // memory at any time.
    auto* old = static_cast<gco::detail*>(det.record);
    const int32_t member = point_id;
    det.record = create_detail(2700, 1, &member);
    free_detail(&old);
    // The main pass leaves out entities marked 'g'. With 'n' the detail is no longer left out for
    // that reason, nor would it be filled a second time.
    det.header->subordinate = 'n';
    // The count moves by two, but the range end the caller worked out earlier does not, so the new
    // slots lie outside that range until a later stage moves its end.
    block->count += 2;
  }
  return 0;
}

// Dittos of [first, end) held back for the occurrence steps: slot id above 0, an NX tag.
std::vector<int> placed_dittos(gco_block* block, int first, int end, bool (*keep)(gco_block*, int)) {
  std::vector<int> out;
  for (int i = first; i < end && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (live(s) && type_of(s) == GCO_DITTO && s.id > 0 && s.second_id > 0 && keep(block, i))
      out.push_back(i);
  }
  return out;
}

bool any_ditto(gco_block*, int) { return true; }
// Attribute 1002 marks a ditto that carries its own instance colour.
bool coloured_ditto(gco_block* block, int id) { return has_attr_code(block, id, 1002) != 0; }
bool hidden_ditto(gco_block* block, int id) { return block->slots[id].header->visible == 'n'; }

void log_dittos(gco_block* block, const std::vector<int>& ids, const char* format) {
  for (int id : ids) {
    std::string tag;
    get_tag_attr(block, id, tag);
    progress_info(format, id, tag.c_str());
  }
}

}  // namespace

// Scales the text of the dimension2 entities in place and returns 0. A null block, missing text
// lists and null entries are passed over. Nothing records that it ran, so a second call scales
// again: a height of 4 with factor 1.5 becomes 6, then 9.
int scale_dim_text(gco_block* block, double factor) {
  for (int i = 0; block && block->slots && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || type_of(s) != GCO_DIMENSION2 || !s.record) continue;
    const auto* d = static_cast<const gco::dimension2*>(s.record);
    for (int t = 0; d->text && t < d->ntext; ++t) {
      const gco::Gco_char_block2* text = d->text[t];
      for (int k = 0; text && text->stxt && k < text->nstxt; ++k) {
        gco::stxt* st = text->stxt[k];
        if (!st) continue;
        st->params.height *= factor;
        st->params.width *= factor;
      }
    }
  }
  return 0;
}

// The entity writer the view-annotation preparation is lent for copies that are not
// annotations.
int write_view_copy(const char* output_name, gco_block* block, int count, int gco_id, double scale,
                    const gco_transform& T) {
  // The annotation pass calls its writer with a transform by reference and process_entity takes a
  // pointer, so this only adapts the call.
  return process_entity(output_name, block, count, gco_id, scale, &T);
}

// Runs the whole write: checks and settings, preparation of the block, sub-parts, the top-level
// part with its geometry, drawings and annotations, then the assembly touches and saves. The value
// returned after the NX stages is the status of closing the parts, so a caller has to read
// run_status.write_status to learn whether the write succeeded. Stops before the NX session return
// directly; most later ones go through finish().
int put_UG_gco_block(const char* part_name, gco_block* block) {
  auto& ws = ug_write_state;
  const char* output = part_name ? part_name : "";
  trace("DEBG : Begin put_UG_gco_block\n");
  // Start values.
  if (brep_options.surf_check) write_options.assoc_code = 0;
  run_status.write_status = 0;
  // This state lives outside the call, so failures, part lists and flags left by an earlier write
  // would otherwise count in this one.
  ws.sub_part_write_failed = 0;
  ws.dummy_view_created = 0;
  ws.font_table_run = 0;
  clear_sub_part_list();
  ws.made_part_files.clear();
  ws.block_source = block ? block->aux : 0;
  reset_text_font_map();  // each write reads its own mapping file once
  // No NX session is open yet, so these exits set the write status and return without the clean-up
  // in finish().
  if (!block || !block->slots || block->count <= 0) {
    progress_error("ERROR : No GCO data to write to NX\n");
    run_status.write_status = 1;
    return trace_end(-1);
  }
  if (!*output) {
    progress_error("ERROR : No NX part name given\n");
    run_status.write_status = 1;
    return trace_end(-1);
  }

  // Tessellated output instead of an NX part.
  if (tess_options.tess_output) return trace_end(write_tess_output(output, block));

  // Settings and the block's preparation before NX.
  open_feature_audit_file();
  // Set before the steps below because kwq_drawing_origin and later helpers read it to decide what
  // to log.
  ws.diagnostics = ug_diagnostics_on();
  ws.proj_angle_setting = projection_angle_setting();
  ws.seed_proj_angle = 0;
  const int kwq = read_options.kwq;
  // Done before the scaling to millimetres, so the origin is taken in the units the block was read
  // in.
  if (kwq) kwq_drawing_origin(block);
  if (const char* v = env("QV_SCALE_DIM_TEXT")) scale_dim_text(block, std::atof(v));
  if (map_layers_into_range(block, block->count, 1, NXK_MAX_LAYER) != 0)
    progress_error("<INFO> - Error - attempting to map out-of-range layers\n");
  load_layer_mapping_files_ug(kwq);
  ws.default_char = '$';
  if (const char* v = env("QV_DEFAULT_CHAR")) {
    ws.default_char = default_character(v);
    if (ws.diagnostics)
      progress_info("<INFO> - Any invalid char is mapped to '%c' '%d'\n", ws.default_char,
                    static_cast<int>(static_cast<unsigned char>(ws.default_char)));
  }
  ug_substitute_char = ws.default_char;  // for the drafting text codes
  const bool no_alloc = env("QVL_NOALLOC") != nullptr;
  int leaf_loops = 1;
  if (write_options.leaf_geom) {
    if (const char* v = env("QVL_LEAF_GEOM_MAXLOOP")) leaf_loops = std::atoi(v);
    progress_info("Max loops for leaf geom processing set to %d\n", leaf_loops);
  }
  // The attribute tables and font maps: emptied, then (kwq) read and the maps applied.
  load_font_char_maps_ug(block, kwq);
  if (kwq && ws.diagnostics) {
    if (const char* v = env("QV_ATTR_LINE_FONT"))
      progress_debug("<ATTR> - Entities with '%s' attribute will be created with this font\n", v);
  }
  load_attr_tables_ug(kwq);
  // Derived from the table just loaded, so it has to follow load_attr_tables_ug.
  ws.valid_attr_list_loaded = ug_maps.valid_attr_list.empty() ? 0 : 1;
  // Bilinear psurfaces as planes.
  if (write_options.plane_create == 1) ws.write_error_count += psurfaces_to_planes(block);
  // Millimetres (an inch block stays in inches).
  const double uf = run_options.units_factor;
  // Factors of 25.4 (inches) and 1 (millimetres) are left alone, within a small tolerance. A block
  // in centimetres, with a factor of 10, is scaled by 10 and continues as millimetres.
  if (std::fabs(uf - 25.4) > 0.001 && std::fabs(uf - 1.0) > 0.0001) {
    progress_info("INFO : Scaling GCO data to millimetres\n");
    const int n = scale_gco_block_to_mm(block, uf);
    if (n != 0) {
      progress_error("ERROR : %d Errors scaling GCO data to millimetres\n", n);
      progress_error("ERROR : The resultant part may have inconsistencies\n");
    }
    if (brep_options.surf_check) scale_surface_check_points(block, uf);
    // The factor must follow the data: the part units, the tolerances and units_per_metre below
    // are all derived from it.
    run_options.units_factor = 1.0;
  }
  // CSG transforms and Untils.
  if (write_options.smart) {
    csg_transforms_to_dittos(block);
    if (write_options.convert_untils) convert_csg_untils(block, write_options.feat_diags);
  }

  int failure = 0;
  tag_t part = 0;
  // A negative first or last id means no limit on that side. The range is half open and clipped to
  // the count: ids 10 to 19 give [10, 20), and a first id past the end gives an empty range.
  int first = run_options.first_gco_id >= 0 ? run_options.first_gco_id : 0;
  int end = run_options.last_gco_id >= 0 ? run_options.last_gco_id + 1 : block->count;
  if (end > block->count) end = block->count;
  if (first > end) first = end;
  const gco_transform identity;
  // Number of view copies held in the slots from block->count on. The exit lambdas capture it by
  // reference, so they see the value that prepare_view_annotations sets later.
  int extra = 0;

  // Every stop from here on goes to the common exit.
  auto finish = [&]() {
    // An interrupt the kernel's handler let the work go on after ends the run before any
    // part is saved.
    ps_end_interrupted_run();
    // The view copies beyond the slot count become slots, freed with the block.
    adopt_view_annotation_copies(block, extra);
    if (!shared_solid_file_name.empty()) clear_shared_solid_file();
    // The write status and the sub-part failures are added in before completeness is judged, so
    // one failure flag from any earlier stage is enough to make the write incomplete.
    ws.write_error_count += run_status.write_status + ws.sub_part_write_failed;
    // A part that holds none of the block's entities is no translation of it, nor is one
    // that lacks an entity that failed (here or in a sub-part).
    const bool complete = ws.pass_written_count > 0 && ws.write_error_count <= 0;
    // Earlier part files are replaced only by a run whose statuses say success (an
    // incomplete read counts as a failure: its part lacks what was not read). The parts are
    // saved under their targets while still loaded, so parents name their children's targets.
    const bool succeeded = complete && run_status.write_status == 0 && run_status.read_status == 0;
    const int unsaved = save_part_files_ug(succeeded);
    const int close = UF_PART_close_all();
    release_mapping_tables_ug();
    resolve_solid_record_ids(block);
    report_write_outcome(output, ws.pass_written_count, failure, close, ws.write_error_count);
    // Set only after succeeded has been worked out from the earlier statuses, and it covers a run
    // that wrote nothing but met no error.
    if (!complete) run_status.write_status = 1;
    if (end_part_files_ug(succeeded) + unsaved != 0) run_status.write_status = 1;
    print_time_stamp();
    // Closed and cleared together, so that a later test of the pointer does not find a closed
    // file.
    if (progress_log.audit_file) {
      std::fclose(progress_log.audit_file);
      progress_log.audit_file = nullptr;
    }
    // This is the closing status; a failed write with a normal close still returns 0 here and is
    // told by write_status.
    return trace_end(close);
  };
  // A stop writes no part worth the name: the write status says so, so that the run's
  // completion code does not report success.
  auto stop = [&](int status) {
    // The status goes to the outcome report. Setting write_status before finish() makes the sum
    // there positive, so the parts are not saved as a successful result.
    failure = status;
    run_status.write_status = 1;
    return finish();
  };
  // The font width table mode ended the run at its first dimension2: nothing more is
  // written and no part is saved; the status is the table's.
  auto end_font_table_run = [&]() {
    adopt_view_annotation_copies(block, extra);
    if (!shared_solid_file_name.empty()) clear_shared_solid_file();
    const int close = UF_PART_close_all();
    // A font_table_run of 1 is the successful outcome; any other value reaching this exit is
    // reported as a failure.
    run_status.write_status = ws.font_table_run == 1 ? 0 : 1;
    progress_info("INFO : Font width table mode - run ended, no NX part saved\n");
    // Passing false ends the part files as those of an unsuccessful run, since this mode delivers
    // no part.
    if (end_part_files_ug(false) != 0) run_status.write_status = 1;
    release_mapping_tables_ug();
    print_time_stamp();
    if (progress_log.audit_file) {
      std::fclose(progress_log.audit_file);
      progress_log.audit_file = nullptr;
    }
    return trace_end(close);
  };

  // NX.
  int nx_status = 0;
  if (init_nx_session_ug(&nx_status) != 0) {
    screen_message("  Error in logon to the Unigraphics system\n");
    progress_error("ERROR : Error in logon to the Unigraphics system\n");
    return stop(-1);
  }
  // The load options have to be in force before the first part is opened.
  if (write_options.assy_close) set_load_options_ug();

  // Part name, units, range, details, simplification.
  ws.top_part_name = output;
  // A trailing ".prt" is cut, so "a/b.prt" is kept as "a/b"; output itself keeps the name as
  // given.
  if (ws.top_part_name.size() >= 4 &&
      ws.top_part_name.compare(ws.top_part_name.size() - 4, 4, ".prt") == 0)
    ws.top_part_name.resize(ws.top_part_name.size() - 4);
  // Part units in a metre: 1000 / 1 = 1000 for millimetres and 1000 / 25.4, about 39.37, for
  // inches.
  ws.units_per_metre = 1000.0 / run_options.units_factor;
  make_detail_names_unique(block);
  reset_solid_results();
  if (ps_bridge_options.simplify) {
    // Without a tolerance of its own the run uses 0.01 mm expressed in block units, which is about
    // 0.00039 in an inch block.
    const double tol = ps_bridge_options.simplify_tol > 0 ? ps_bridge_options.simplify_tol
                                                          : 0.01 / run_options.units_factor;
    if (simplify_faces_in_block(block->slots, block->count, tol) != 0) {
      progress_error("ERROR : Error simplifying solid for Unigraphics\n");
    } else {
      // Runs only after a successful simplification. Its tolerance is again a length in
      // millimetres divided by the units factor, and a failure is logged without ending the write.
      if (check_solids_before_ps(block, 1e-7 / run_options.units_factor) != 0)
        progress_error("Error simplifying edges for Parasolid\n");
      progress_info("INFO : Following simplification:-\n");
      screen_message("  Following simplification:-\n");
      list_gco_entities(block);
    }
  }
  // Parasolid preparation: a failure ends the write at once, with the write status set
  // so that the run does not report success.
  if (ps_bridge_options.ps_fixup && prepare_block_for_parasolid(block) != 0) {
    run_status.write_status = 1;
    return trace_end(-1);
  }
  // Dittos and their room.
  if (ws.diagnostics) {
    progress_info("Processing DITTOs found in GCO data\n");
    progress_info("n_alloc = %d\n", block->capacity);
    progress_info("num_ents = %d\n", block->count);
    print_time_stamp();
  }
  if (write_options.create_empty_part && fill_empty_details(block) != 0) {
    progress_error("Fatal Error - Failure to allocate memory\n");
    run_status.write_status = 1;
    return trace_end(-1);
  }
  int dittos = 0;
  // Counts one possible extra slot for each ditto in the range, as an estimate of the room leaf
  // geometry processing may need.
  for (int i = first; i < end; ++i) dittos += live(block->slots[i]) && type_of(block->slots[i]) == GCO_DITTO;
  if (write_options.leaf_geom) {
    if (block->capacity < block->count + dittos) {
      progress_warn("<WARNING> - additional memory may need to be allocated\n");
      progress_warn("            to cater for 'leaf_geom' option processing\n");
      progress_warn("   No of allocated entities = %d\n", block->capacity);
      progress_warn("   No of actual    entities = %d\n", block->count);
      progress_warn("   No of dittos = %d\n", dittos);
      if (!no_alloc) {
        progress_info("Attempting to allocate potential memory reqmts up front\n");
        // Asks only for the shortfall: with 100 entities, 30 dittos and a capacity of 110, it
        // grows the block by 20 slots.
        if (grow_gco_block(block, block->count + dittos - block->capacity) != 0) {
          progress_error("Fatal Error - Failure to allocate memory\n");
          progress_error("Try 'setenv QVL_NOALLOC 1' and re-run\n");
          progress_error("- this will only attempt to allocate memory\n");
          progress_error("  if required\n");
          run_status.write_status = 1;
          return trace_end(-1);
        }
        progress_info("Success - potential memory reqmts to support 'leaf_geom'\n");
        progress_info("          acquired up front\n");
      } else {
        progress_warn("<WARNING> - QVL_NOALLOC set - no upfront memory allocated\n");
      }
    } else if (ws.diagnostics) {
      progress_info("<DIAGS> - memory allocated should be sufficient to\n");
      progress_info("          cater for 'leaf_geom' option processing\n");
    }
    // Leaf geometry.
    max_errors_check("LEAF_GEOM");
    ws.pass_written_count = 0;
    // Each pass may move dittos that the next pass must see.
    geometry_nodes_modified = 1;
    // The flag is set beforehand so that the first loop runs. It is cleared at the start of each
    // loop, and the work ends when a loop changes nothing or leaf_loops is reached; a limit of 0
    // runs none.
    for (int loop = 0; geometry_nodes_modified && loop < leaf_loops; ++loop) {
      geometry_nodes_modified = 0;
      for (int i = first; i < end; ++i) {
        const gco_slot& s = block->slots[i];
        if (!live(s) || type_of(s) != GCO_DITTO) continue;
        if (ws.diagnostics) {
          const auto* d = static_cast<const gco::ditto*>(s.record);
          progress_info("DittO found GCO id %d , detail %d , scale %g\n", i, d ? d->detail_id : -1,
                        d ? d->scale : 0.0);
        }
        if (process_geometry_nodes(-1, i, block) != 0) {
          progress_error("Error calling process_geometry_nodes \n");
          return stop(-1);
        }
        // Slots added by the call join this same loop and the later stages that work up to end.
        end = block->count;
      }
      if (ws.diagnostics) {
        progress_info("    <DIAGS> - modified_geom_nodes =  %d\n", geometry_nodes_modified);
        screen_message("    <DIAGS> - loop %d - modified_geom_nodes =  %d\n", loop + 1,
                       geometry_nodes_modified);
      }
    }
  }
  // CSG operand dittos, then dittos, as sub-parts.
  max_errors_check("CSG");
  ws.pass_written_count = 0;
  // The last argument selects CSG operand dittos (1) or the remaining ones (0). The end goes by
  // address, so the stages below work with the range as these calls leave it.
  if (write_detail_sub_parts_ug(output, block, first, &end, 1) != 0) {
    progress_error("ERROR : Error Creating Scaled Macro Primitive \n");
    return stop(-1);
  }
  max_errors_check("DITTO");
  ws.pass_written_count = 0;
  if (write_detail_sub_parts_ug(output, block, first, &end, 0) != 0) {
    progress_error("ERROR : Error creating scaled detail \n");
    return stop(-1);
  }
  if (ws.diagnostics) progress_info("Any DITTOs found in GCO data are now processed\n");
  print_part_processing_summary();
  // Unplaced details do not stop the write, but the status set here makes finish() treat it as
  // incomplete.
  if (report_unplaced_details_ug(block, first, end) != 0) run_status.write_status = 1;

  // The top-level part.
  progress_info("INFO : Opening a top level part\n");
  progress_info("INFO : %s", util_asctime_now().c_str());
  const double f = run_options.units_factor;
  // After the scaling above the factor is normally 25.4 or 1, giving an inch or a millimetre part;
  // a factor near neither gives 0.
  const int units = std::fabs(f - 25.4) <= 0.01 ? UF_PART_english
                    : std::fabs(f - 1.0) <= 0.01 ? UF_PART_metric : 0;
  bool has_ditto = false;
  for (int i = first; i < end; ++i) {
    const gco_slot& s = block->slots[i];
    // Only dittos that are not subordinate count, as those are placed in the top-level part
    // itself.
    has_ditto = has_ditto || (live(s) && type_of(s) == GCO_DITTO && s.header->subordinate == 'n');
  }
  // Written beside its target while the run lasts.
  if (open_target_part_ug(output, kwq, units, has_ditto, &part, true) != 0) {
    screen_message("  Error in opening the top level part in Unigraphics system\n");
    progress_error("ERROR : Error in opening the top level part in Unigraphics system\n");
    return stop(-1);
  }
  // Dimension colours, expressions, part attributes.
  if (kwq) kwq_dimension_colours();
  {
    std::vector<int> expressions;
    for (int i = first; i < end; ++i) {
      const gco_slot& s = block->slots[i];
      if (live(s) && type_of(s) == GCO_EXPRESSION && s.header->subordinate == 'n') expressions.push_back(i);
    }
    // Without smart the expressions are counted in a warning only, and the write status is left
    // alone.
    if (write_options.smart)
      create_expressions_ug(block, expressions);
    else if (!expressions.empty())  // left out by the run's keywords: counted, no loss
      progress_warn("WARNING : %d expressions not written (expressions are written with smart)\n",
                    static_cast<int>(expressions.size()));
  }
  if (write_options.write_attrs) {
    // The part's own attributes are taken from slot 0.
    int written = 0;
    wr_part_attrs_ug(block, 0, part, &written);
  }
  // Sketches.
  ws.pass_written_count = 0;
  // Sketches get a pass of their own before the main pass, and subordinate ones are left out.
  run_pass(block, first, end, [&](int i) {
    const gco_slot& s = block->slots[i];
    return type_of(s) == GCO_SKETCH && s.header->subordinate == 'n' ? wr_sketch_ug(block, block->count, i) : 0;
  });
  // The main pass.
  ws.write_error_count = 0;
  // finish() needs a positive count to call the write complete, so what is written from here on
  // decides that, not the sub-parts or the sketches.
  ws.pass_written_count = 0;
  run_pass(block, first, end, [&](int i) {
    gco_slot& s = block->slots[i];
    const int t = type_of(s);
    // Drawings, views and annotations have later passes of their own, and expressions were dealt
    // with above. Returning 0 passes them over without an error.
    if (t == GCO_TEXT || t == GCO_DIMENSION || t == GCO_DRAWING || t == GCO_VIEW ||
        t == GCO_DIMENSION2 || t == GCO_XHATCH || t == GCO_EXPRESSION)
      return 0;
    int view = -1;
    // An entity of realm 'v' names its view by number, not by slot. With realm_id 3 the search
    // finds the first live view in the range whose number is 3, and view stays -1 when there is
    // none.
    if (s.header->realm == 'v') {
      for (int v = first; v < end && view < 0; ++v) {
        const gco_slot& vs = block->slots[v];
        if (live(vs) && type_of(vs) == GCO_VIEW && vs.record &&
            static_cast<const gco::view*>(vs.record)->number == s.header->realm_id)
          view = v;
      }
    }
    // Entities of the model, or of a view just found, go on. Members marked 'g' and entities the
    // mask leaves out are skipped and do not count as errors.
    if ((s.header->realm != 'm' && view < 0) || s.header->subordinate == 'g' || !entity_in_mask(&s))
      return 0;
    const int status = process_entity(output, block, block->count, i, 1.0, &identity);
    // The slot is looked up again because the writer may have changed it. A positive second_id is
    // the NX tag of the object made, which the visibility edits need.
    gco_slot& after = block->slots[i];
    if (after.header && after.header->realm == 'm' && after.second_id > 0)
      wr_visattr_ug(after.second_id, block, block->count, i, view);
    return status;
  });
  // Palette and view annotations.
  adapt_colour_palette_ug(block);
  max_errors_check("EXTRA");
  // The preparation gets a pointer to this run's error count together with the limit, so its
  // failures and those of the passes add up in one total.
  const view_annotation_pass annotation_pass{&ws.write_error_count, run_options.max_nerr, write_view_copy};
  const int prepared =
      prepare_view_annotations(output, first, end, 1.0, identity, &extra, block, annotation_pass);
  // Tested before the preparation's status, because the font table mode ends the run in its own
  // way and is not an ordinary failure.
  if (ws.font_table_run) return end_font_table_run();
  // A failed preparation ends the write only when nothing has been written so far; otherwise the
  // remaining stages still run.
  if (prepared != 0 && ws.pass_written_count == 0) {
    return stop(prepared);
  }
  // The work view and GD&T.
  if (set_default_view_ug(block) != 0) {
    progress_error("ERROR : Error in defining the view in Unigraphics system\n");
    // The write goes on without the default view, but the status keeps it from being reported as
    // complete.
    run_status.write_status = 1;
  }
  wr_true_GDT_UG(block, part);
  read_drafting_prefs_ug();
  // The passes below also cover the view copies: with 200 entities and 5 copies they run to slot
  // 204. Passes up to block->count alone would miss the copies.
  const int all = block->count + extra;
  // Drawings and their views.
  max_errors_check("DWGS");
  // The drawings are made before their views are placed and before their entities are written,
  // since both of those need the drawing.
  run_pass(block, first, end, [&](int i) {
    return type_of(block->slots[i]) == GCO_DRAWING ? process_entity(output, block, all, i, 1.0, &identity) : 0;
  });
  wr_drawing_views_ug(block, first, end, extra);
  // Entities of drawings.
  max_errors_check("DRAW");
  run_pass(block, 0, all, [&](int i) {
    gco_slot& s = block->slots[i];
    const int t = type_of(s);
    // Only drawing-realm geometry is written here. Annotations follow in the next pass, and
    // drawings and views are done.
    if (t == GCO_TEXT || t == GCO_DIMENSION || t == GCO_DRAWING || t == GCO_VIEW ||
        t == GCO_DIMENSION2 || t == GCO_XHATCH || s.header->realm != 'd' || t == GCO_DETAIL)
      return 0;
    int drawing = -1;
    // An entity whose drawing cannot be found or opened is skipped; only kwq mode does not
    // count it. A drawing found but not opened names only itself, so the entity is named.
    if (open_entity_drawing_ug(block, i, &drawing) == -1) {
      if (kwq) return 0;
      if (drawing >= 0) report_created_object(i, 0, -1, entity_type_word_ug(block, s));
      return -1;
    }
    const int status = process_entity(output, block, all, i, 1.0, &identity);
    if (block->slots[i].second_id > 0) wr_visattr_ug(block->slots[i].second_id, block, all, i, drawing);
    return status;
  });
  // Annotations.
  max_errors_check("DIMS");
  run_pass(block, 0, all, [&](int i) {
    const gco_slot& s = block->slots[i];
    const int t = type_of(s);
    const bool no_relations = !s.rels || s.rels->count == 0;
    // Texts and cross hatches are written in any case, dimensions only when they have no
    // relations. A dimension with relations is passed over here without counting as an error.
    if (t == GCO_TEXT || t == GCO_XHATCH || ((t == GCO_DIMENSION || t == GCO_DIMENSION2) && no_relations))
      return process_entity(output, block, all, i, 1.0, &identity);
    return 0;
  });
  // The pass above stops as soon as the flag is set, and the run is ended here before any view
  // work or save.
  if (ws.font_table_run) return end_font_table_run();
  // Views, occurrences, visibility, groups, the saved tolerance.
  if (ws.write_error_count >= run_options.max_nerr)
    progress_error("<ERROR-DITTO> - Max number of errors (%d) encountered - aborting\n", run_options.max_nerr);
  wr_view_annotation_visibility_ug(block, first, end + extra);
  // This value reaches only the outcome report. It does not touch write_status, and later steps
  // may overwrite it.
  failure = wr_3d_views_ug(block);
  const std::vector<int> placed = placed_dittos(block, first, end, any_ditto);
  // Skipped for an empty list, as are the colour and blanking steps below, so a part without
  // placed dittos gets no walk of its occurrences.
  if (!placed.empty()) reset_assembly_occ_tg_ids(part, block, placed);
  process_ent_visibility_in_3d_views(block);
  // Deleted only after the 3D views have been made and their visibility processed.
  if (ws.dummy_view_created) {
    const int st = delete_dummy_view_ug();
    if (st != 0) progress_error("Error %d deleting Dummy view used in 3D view creation\n", st);
  }
  if (write_options.smart) blank_datums_and_sketches_ug(block);
  wr_set_groups_ug(block);
  // A positive value is the tolerance to put back, and this happens before the saves so that the
  // part is stored with it.
  if (ws.saved_distance_tolerance > 0) {
    const int st = UF_MODL_set_distance_tolerance(ws.saved_distance_tolerance);
    if (st != 0) {
      progress_error("ERROR : Error %d in setting distance tolerance in Unigraphics system\n", st);
      char message[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(st, message) == 0) progress_error("ERROR : %s\n", message);
      run_status.write_status = 1;
    }
  }
  // Assembly occurrences and layer states.
  if (write_options.set_instance_colours) {
    if (ws.diagnostics) progress_info("INFO : Setting instance colours\n");
    const std::vector<int> coloured = placed_dittos(block, first, end, coloured_ditto);
    log_dittos(block, coloured, "INFO : ditto [%d] '%s' has instance colour set\n");
    if (!coloured.empty()) cycle_and_colour_assembly_occs(UF_PART_ask_display_part(), block, coloured);
  }
  // Hidden dittos are blanked whatever the colour option says; the two steps use separate lists,
  // and one ditto may be in both.
  const std::vector<int> hidden = placed_dittos(block, first, end, hidden_ditto);
  log_dittos(block, hidden, "INFO : ditto [%d] '%s' is  hidden in the assembly\n");
  if (!hidden.empty()) cycle_and_blank_assembly_occs(UF_PART_ask_display_part(), block, hidden);
  {
    int index = -1;
    std::vector<int32_t> states(256);
    int n = 256;
    // n goes in as the room in the array and must come back as exactly 256. A list of, say, 200
    // states is ignored as a whole, not applied to some of the layers.
    if (find_attr_by_code(block, 0, kLayerStatesCode, &index) == 0 &&
        get_attr_ints(block, 0, index, &n, states.data()) == 0 && n == 256)
      failure = set_layer_status_from_list(std::vector<int>(states.begin(), states.end()));
  }
  // Saves and the part's last touches.
  auto save_top = [&]() {
    // A failed save does not end the write. It is logged and marked in write_status, which
    // finish() adds to the errors.
    const int st = UF_PART_save();
    if (st == 0) return;
    progress_error("ERROR : Error %d in saving top level part in Unigraphics system\n", st);
    char message[NXK_TEXT_BUFSIZE];
    if (UF_get_fail_message(st, message) == 0)
      progress_error("ERROR : %s\n", message);
    else
      progress_error("ERROR : Unable to obtain UF error message\n");
    run_status.write_status = 1;
  };
  save_top();
  if (ws.diagnostics) progress_info("INFO : checking refsets of solids in top level part after save\n");
  check_solid_ref_sets(part);
  // The part is saved again so that whatever the reference set check changed is stored too.
  save_top();
  if (write_options.write_attrs) failure = list_component_data(part);
  // Being set is enough, whatever the value. In this mode the drawing update and the model view
  // layout below are left to the other branch and do not run.
  if (env("QV_MASTER_MODEL")) {
    int processed = 0;
    const int st = process_master_model(&processed);
    if (ws.diagnostics) progress_info("Return code from process_master_model = %d\n", st);
    // A failed pass leaves the drawings in the master: the write did not finish.
    if (st != 0) run_status.write_status = 1;
  } else {
    // Drawings are updated first because set_model_view_layout then leaves the drawing display and
    // sets the model view, which is how the part should be when it is saved.
    update_out_of_date_drawings(part);
    std::string view_name;
    int view_id = -1;
    bool laid_out = false;
    if (find_default_view(block, 0, &view_name, &view_id) == 1) {
      // The name attribute wins; the id is tried only when the name is empty. The start value -1
      // fails the range test, so an id that was absent or unreadable is not used as a slot.
      if (view_name.empty() && view_id >= 0 && view_id < block->count) {
        const gco_slot& v = block->slots[view_id];
        const auto* v3 = static_cast<const gco::view_3d*>(v.record);
        // The type is tested before v3 is read, because the cast above was made without knowing
        // what the record is.
        if (live(v) && type_of(v) == GCO_VIEW_3D && v.header->subordinate == 'n' && v3 && v3->name)
          view_name = v3->name;
      }
      // A view that cannot be laid out counts as none: the code then tries QV_DEF_MODEL_VIEW, or
      // "TFR-ISO" when that is not set.
      laid_out = !view_name.empty() && set_model_view_layout(view_name.c_str()) == 0;
    }
    if (!laid_out) {
      const char* def = env("QV_DEF_MODEL_VIEW");
      set_model_view_layout(def ? def : "TFR-ISO");
    }
    // The layout steps come after save_top, so their changes need this save; an unmodified part is
    // not written again.
    if (UF_PART_is_modified(part)) report_uf_error("UF_PART_save", UF_PART_save());
  }
  // Works on the open part, so it has to come before finish() closes the parts, and it applies
  // only when slot 0 is a design.
  if (ps_bridge_options.mprops_code == 11295 && type_of(block->slots[0]) == GCO_DESIGN)
    apply_detail_valprops(part, block, 0, block->count);
  return finish();
}
