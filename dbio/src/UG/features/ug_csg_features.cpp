/*
 * Replays a CSG solid's operation list in the open NX part and, when an audit file is open,
 * completes the solid's line there. wr_csg_features_ug walks the history in order: create_operand
 * turns a positive operand id into NX objects, a negative one borrows the list an earlier
 * operation left, and process_csg_operation_ug combines the two into the next result. NX lists
 * carry bodies between steps, held in ops and results until release frees them. Tolerances and
 * mprops_code are session state changed for the replay and put back before it returns. A failing
 * status sends the csol's listed B-reps through the solid writer instead.
 */
#include "dbio/src/UG/features/ug_csg_features.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "brep/shapes/csg_tidy.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/features/ug_csg_operations.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/features/ug_primitive_features.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/entities/ug_surfaces.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/plane.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/csg_heal_ps.h"
#include "parasolid/bridge/sheet_ps.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"

csg_clock_fn csg_audit_clock = nullptr;

namespace {

// MERGEN code that create_operand passes over in silence. Other non-zero codes are logged, and the
// sheet is adopted in either case.
constexpr int kNothingToMerge = 48;

long now_seconds() { return csg_audit_clock ? csg_audit_clock() : static_cast<long>(std::time(nullptr)); }

// Yields null unless the slot can be read: the id must be positive and lie under both count and
// the block's capacity, and a negative slot id or a null header or record rules the entry out.
// Callers can then use header and record without null checks, but must still test the type before
// casting the record.
const gco_slot* live_slot(gco_block* block, int count, int id) {
  if (!block || !block->slots || id <= 0 || id >= count || id >= block->capacity) return nullptr;
  const gco_slot* s = &block->slots[id];
  return s->id >= 0 && s->header && s->record ? s : nullptr;
}

// A kernel body of the current partition as an NX object.
int adopt_ps_body(int ps, tag_t* tag) {
  const int st = UF_PS_create_obj_from_ps_tag(ps, tag);
  if (st) report_uf_error("Creating UG object from PS sheet", st);
  return st;
}

// Opens a fresh kernel partition and makes it current. It has to run before the sheet is built,
// because adopt_ps_body takes bodies of the current partition.
int new_partition() {
  tag_t partition = 0;
  int st = UF_PS_create_partition(&partition);
  if (st == 0) st = UF_PS_set_current_partition(partition);
  if (st) report_uf_error("Creating UG object from PS sheet", st);
  return st;
}

// What create_operand hands back. The label is wording for log lines, failure messages included;
// name stays empty where no feature was named; tags may be empty on success, as for operand 1 of a
// transform.
struct operand_out {
  std::string label, name;
  std::vector<tag_t> tags;
};

// The NX objects of operand k (a gco id) of op i. 0, or the failing status.
int create_operand(const char* part_name, gco_block* block, int count, int csol_id,
                   std::vector<csg_op_record>& ops, int i, int k, operand_out* o) {
  // The record is a working copy of the csol's triple, so a code changed below steers
  // process_csg_operation_ug later without touching the history itself.
  csg_op_record* op = &ops[static_cast<size_t>(i)];
  const int id = k == 1 ? op->operand1 : op->operand2;
  const gco_slot* s = live_slot(block, count, id);
  if (!s) {
    o->label = "Operand";
    progress_error("ERROR : CSG operand %d is no entity of the block\n", id);
    return -1;
  }
  const int type = s->header->type;
  tag_t tag = 0;
  int st = 0;
  switch (type) {
    case GCO_PSURFACE: {
      o->label = "Psurface";
      // For splits (codes 4 and 5) the surface's edges are extended first, by 0.02 over the units
      // factor. This must precede create_sheet_ps, which builds the sheet from the same block
      // slots. Other codes take the surface as it stands.
      if (op->code == 4 || op->code == 5) extend_psurface_edges(block, id, 0.02 / ug_units_factor());
      if ((st = new_partition()) != 0) return st;
      int ps = -1;
      st = create_sheet_ps(block->slots, id, &ps);
      if (st == 0 && ps >= 1) {
        int err = 0;
        MERGEN(&ps, &err);
        if (err == 0) progress_write("INFO : Entities merged via MERGEN on tag %d\n", ps);
        else if (err != kNothingToMerge) progress_error("ERROR : %d in MERGEN call for BODY tag %d\n", err, ps);
        st = adopt_ps_body(ps, &tag);
      } else {
        // A zero status without a usable body tag still counts as failure; -1 keeps the caller
        // from taking the missing sheet for a good operand.
        if (st == 0) st = -1;
        report_uf_error("Creating UG object from PS sheet", st);
      }
      break;
    }
    case GCO_PLANE:
      o->label = "Plane";
      st = wr_plane_ug(static_cast<const gco::plane*>(s->record), &tag);
      break;
    case GCO_OSOLID:
      o->label = "Sheet body";
      st = wr_open_solid_ug(block, count, id, &tag);
      break;
    case GCO_PSOL:
      if (op->code == 30) {
        o->label = "Transform";
        // This one call takes both operand ids, so the transform is complete once operand 2 has
        // been handled.
        st = wr_transformed_primitive_ug(part_name, block, count, op->operand1, op->operand2, &o->tags);
      } else if (op->code == 107 && k == 1) {
        o->label = "Instanced Feature";
        int at = 0, pos = 0;
        // Operand 1 of an instance yields no tags; the lookup merely proves that the feature was
        // used before. Passing i as the limit confines the search to operations 0 to i-1, which
        // have already been replayed.
        st = find_instanced_feature(block, csol_id, id, i, &at, &pos);
      } else if (op->code == 107) {
        o->label = "Instance";
        int at = 0, pos = 0;
        // The same lookup now supplies the list to be instanced: at is the earlier operation, pos
        // its operand slot, 0 or 1. That list is null where the operation recorded no feature, and
        // wr_instance_feature_ug refuses it then.
        st = find_instanced_feature(block, csol_id, op->operand1, i, &at, &pos);
        if (st == 0)
          st = wr_instance_feature_ug(block, count, op, ops[static_cast<size_t>(at)].features[pos],
                                      &o->name, &tag);
      } else {
        st = wr_primitive_feature_ug(block, count, op, k, &o->label, &o->name, &o->tags);
      }
      break;
    case GCO_SPHERE:
    case GCO_TORUS: {
      o->label = type == GCO_SPHERE ? "Spherical surface" : "Toroidal surface";
      st = new_partition();
      if (st == 0) {
        int ps = -1;
        st = create_analytic_sheet_ps(block, id, &ps);
        if (st == 0 && ps >= 1) st = adopt_ps_body(ps, &tag);
        else {
          if (st == 0) st = -1;
          report_uf_error("Creating UG object from PS sheet", st);
        }
      }
      // The sheet keeps the other side of a split than the closed surface did.
      if (op->code == 4) op->code = 5;
      else if (op->code == 5) op->code = 4;
      break;
    }
    case GCO_DITTO:
      o->label = "Macroprimitive";
      // For operand 1 of a transform the status stays 0 and the tags stay empty, since the bodies
      // come with operand 2.
      if (!(op->code == 30 && k == 1)) st = link_ditto_bodies_ug(part_name, block, count, id, &o->tags);
      break;
    default:
      progress_error("ERROR : unsupported entity in CSG \n");
      break;
  }
  // Branches that fill o->tags themselves leave tag at 0, so their bodies are not overwritten
  // here.
  if (st == 0 && tag) o->tags.assign(1, tag);
  return st;
}

// A new NX list holding the tags. 0, or the failing status after its report.
int make_list(const std::vector<tag_t>& tags, nx_list_p* list, const char* create_text,
              const char* add_text, bool print) {
  // If an item cannot be added, the list already exists and belongs to the caller, who has to
  // delete it. An empty tags vector still creates a list.
  int st = UF_MODL_create_list(list);
  if (st) return report_uf_error(create_text, st);
  for (tag_t t : tags) {
    st = UF_MODL_put_list_item(*list, t);
    if (st) return report_uf_error(add_text, st);
    if (print) progress_blank(" %d", t);
  }
  return 0;
}

// Frees the NX lists and leaves the objects named in them in the part. Entries of bodies that
// merely point into results must be nulled beforehand, or one list would be deleted twice.
void release(std::vector<csg_op_record>& ops, std::vector<nx_list_p>& results) {
  for (csg_op_record& r : ops)
    for (int k = 0; k < 2; ++k) {
      if (r.bodies[k]) UF_MODL_delete_list(&r.bodies[k]);
      if (r.features[k]) UF_MODL_delete_list(&r.features[k]);
    }
  for (nx_list_p& l : results)
    if (l) UF_MODL_delete_list(&l);
}

// Each listed B-rep solid through the solid writer on its own layer.
void write_brep_fallback(const char* part_name, gco_block* block, int count, const gco::csol* c) {
  progress_debug("<FEAT> : CSG processing has failed...... \n");
  progress_debug("<FEAT> : BREP processing beginning...... \n");
  for (int j = 0; j < c->n_breps; ++j) {
    const int id = c->brep_ids[j];
    if (id <= 0 || id >= block->count || block->slots[id].id < 0 || !block->slots[id].header) {
      progress_error("ERROR : B-rep solid %d of the CSG solid is no entity of the block\n", id);
      continue;
    }
    gco_slot& s = block->slots[id];
    // The solid is marked 'n' while the writer runs and 'g' once it is done. The new tag is not
    // handed back: the caller's out vector and status stay as the replay left them.
    s.header->subordinate = 'n';
    set_work_layer_ug(s.header->layer);
    ug_entity_call call;
    call.output_name = part_name;
    call.block = block;
    call.count = count;
    call.gco_id = id;
    tag_t tag = 0;
    if (ug_writers.solid) ug_writers.solid(call, &tag);
    s.header->subordinate = 'g';
  }
}

}  // namespace

int wr_csg_features_ug(const char* part_name, gco_block* block, int count, int csol_id,
                       std::vector<tag_t>* out) {
  out->clear();
  const gco_slot* cs = live_slot(block, count, csol_id);
  if (!cs || cs->header->type != GCO_CSOL) {
    progress_error("ERROR : gco id %d is no CSG solid\n", csol_id);
    return -1;
  }
  const auto* c = static_cast<const gco::csol*>(cs->record);
  const bool audit = progress_log.audit_file != nullptr;
  const long started = audit ? now_seconds() : 0;
  double old_distance = 0, old_angle = 0;
  set_feature_tolerances_ug(&old_distance, &old_angle);
  const int saved_mprops = ps_bridge_options.mprops_code;
  // Held at 0 while the operations run and restored just before the final comparison. The second
  // restore near the end covers runs that never get that far.
  ps_bridge_options.mprops_code = 0;
  if (ps_bridge_options.csgfix_code) {
    if (write_options.feat_diags) {
      progress_debug("<FEAT> : Begin CSG solid healing : ");
      print_time_stamp();
    }
    // Works on the block, so it has to come before any operand is created from it.
    tidy_csg_primitive_directions(csol_id, block, 0);
  }
  if (write_options.feat_diags) {
    progress_debug("<FEAT> : Begin CSG solid processing : \n");
    print_time_stamp();
  }
  int status = 0, bound = 0, skipped = 0;
  double dev[5] = {-1, -1, -1, -1, -1}, centroid_dev = -1;
  bool compared = false;
  const int n_ops = c->opers ? c->n_opers : 0;
  // An absent or empty history counts as a failure, which leads straight to the B-rep fallback if
  // the csol lists any solids.
  if (n_ops <= 0) {
    status = -1;
  } else {
    std::vector<csg_op_record> ops(static_cast<size_t>(n_ops));
    std::vector<std::vector<tag_t>> result_tags(static_cast<size_t>(n_ops));
    std::vector<nx_list_p> results(static_cast<size_t>(n_ops), nullptr);
    dump_gco_csol(block, csol_id);
    std::string name;
    const bool has_tag = get_tag_attr(block, csol_id, name) == 0;
    if (has_tag) {
      // clean_name_ug edits a zero-terminated char buffer in place, hence the copy out of the
      // string and back.
      std::vector<char> buf(name.begin(), name.end());
      buf.push_back(0);
      clean_name_ug(buf.data());
      name = buf.data();
    }
    csol_results.push_back({});
    // Kept as an index and looked up anew at each use, since a pointer into csol_results could
    // dangle if the container grew during the replay.
    const size_t entry = csol_results.size() - 1;
    csol_results[entry].gco_id = csol_id;
    csol_results[entry].slot_id = cs->id;
    csol_results[entry].name = name;
    if (ps_bridge_options.csg_prep) heal_csg_solid(block, csol_id, ps_bridge_options.csg_prep_tol);
    bound = n_ops;
    bool list_failure = false, operand_failure = false;
    for (int i = 0; i < bound && status == 0; ++i) {
      csg_op_record& op = ops[static_cast<size_t>(i)];
      // The history is a flat array of triples: code, operand 1, operand 2. For example {1, 5, 6,
      // 3, -1, 9} first unites entities 5 and 6, then subtracts entity 9 from that result. A zero
      // operand means there is none.
      op.code = c->opers[3 * i];
      op.operand1 = c->opers[3 * i + 1];
      op.operand2 = c->opers[3 * i + 2];
      for (int k = 1; k <= 2 && !operand_failure && !list_failure; ++k) {
        const int operand = k == 1 ? op.operand1 : op.operand2;
        if (operand == 0) continue;
        if (operand < 0) {
          // Only an earlier operation's results; a later or unknown one is refused below.
          const int n = -operand - 1;
          // Operand -1 means results[0], -2 means results[1]. The pointer is shared, not copied. A
          // reference to this operation or a later one leaves the list null, and
          // process_csg_operation_ug turns it down.
          if (n < i) op.bodies[k - 1] = results[static_cast<size_t>(n)];
          continue;
        }
        operand_out o;
        const int st = create_operand(part_name, block, count, csol_id, ops, i, k, &o);
        if (st) {
          progress_error("ERROR : in %s creation\n", o.label.c_str());
          const gco_slot* os = live_slot(block, count, operand);
          progress_error("ERROR : gco id %d %d - primitive write failure\n", operand, os ? os->id : -1);
          run_status.write_status = 1;
          // The output falls back to the bodies of the operation before; for the first operation
          // it stays empty. With filefail set the status becomes 0, so those bodies stand and no
          // B-rep is written.
          if (i > 0) *out = result_tags[static_cast<size_t>(i - 1)];
          status = ps_bridge_options.filefail ? 0 : st;
          operand_failure = true;
          break;
        }
        progress_write("INFO : Gco id %d Origid %d UG tags", operand, block->slots[operand].id);
        nx_list_p list = nullptr;
        if (make_list(o.tags, &list, "Failure to create body tag list", "Failure to add to body tag list",
                      true)) {
          // The list is not yet stored in op.bodies, so release would not find it.
          if (list) UF_MODL_delete_list(&list);
          list_failure = true;
          break;
        }
        op.bodies[k - 1] = list;
        progress_blank(" %s%s %s\n", o.name.empty() ? "" : " Name ", o.name.c_str(), o.label.c_str());
      }
      if (operand_failure || list_failure) break;
      const int st = process_csg_operation_ug(i, &op, block, count, &csol_results[entry],
                                              &result_tags[static_cast<size_t>(i)]);
      // Built whatever st says: a skipped feature still passes on its unchanged bodies, and later
      // operations reach them through this list.
      if (make_list(result_tags[static_cast<size_t>(i)], &results[static_cast<size_t>(i)],
                    "Failure to create results tag list", "Failure to add to results tag list", false)) {
        list_failure = true;
        break;
      }
      // A lost feature is tolerable in two ways. CSG_FEATURE_SKIPPED lets the replay go on
      // regardless; the other code does so only if the csol lists no B-rep. A failed shell, for
      // instance, aborts the replay when a B-rep can replace the whole solid.
      if (st == CSG_FEATURE_SKIPPED || (st == CSG_FEATURE_SKIPPED_IF_NO_BREP && c->n_breps <= 0)) {
        ++skipped;
      } else if (st != 0) {
        status = st;
        if (ps_bridge_options.filefail) {
          // bound is the number of operations that stand, and the output is the result at bound -
          // 1. If the operation at index 3 fails, filefail sets 4 and keeps that operation's own
          // bodies; otherwise 3 is set and the bodies from index 2 are used.
          bound = i + 1;
          progress_error("ERROR : solids from failed operation  %d will be in output part\n", i + 1);
        } else {
          bound = i;
          progress_error("ERROR : processing aborted at operation %d\n", i);
        }
      }
    }
    if (!operand_failure && !list_failure) {
      if (bound >= 1) *out = result_tags[static_cast<size_t>(bound - 1)];
      if (status == 0) {
        csol_results[entry].success = 1;
        int32_t scheme = 0, value = 0;
        if (get_colour_attr(block, csol_id, &scheme, &value) == 0) {
          int colour = value;
          if (scheme != 5) map_colour_ug(scheme, value, &colour);
          for (tag_t b : *out) UF_OBJ_set_color(b, colour);
        }
        if (has_tag) {
          for (size_t j = 0; j < out->size(); ++j) {
            // The base name is cut to 30 characters before the suffix is added. Three bodies of
            // BRACKET become BRACKET, BRACKET#1 and BRACKET#2. An empty name, or one NX refuses,
            // falls back to set_ent_name_ug.
            std::string n = name.substr(0, 30);
            if (j >= 1) n += "#" + std::to_string(j);
            if (n.empty() || UF_OBJ_set_name((*out)[j], n.c_str()) != 0) set_ent_name_ug((*out)[j]);
          }
        }
        ps_bridge_options.mprops_code = saved_mprops;
        if (saved_mprops && !out->empty()) {
          write_mass_props_ug(block, csol_id, static_cast<int>(out->size()), out->data(), dev,
                              &centroid_dev);
          compared = true;
        }
      }
      if (status != 0 && ps_bridge_options.filefail) {
        // filefail trades the failing status for the global write_status flag, which also keeps
        // the B-rep fallback from running.
        run_status.write_status = 1;
        status = 0;
      }
    }
    // Results lists are owned by `results`; the body lists that point at them are not.
    for (csg_op_record& r : ops)
      for (int k = 0; k < 2; ++k) {
        const int operand = k == 0 ? r.operand1 : r.operand2;
        if (operand < 0) r.bodies[k] = nullptr;
      }
    release(ops, results);
  }
  // Runs before the tolerances are reset, so the fallback solids are written under the same
  // tolerances as the replay.
  if (status != 0 && c->n_breps > 0 && c->brep_ids) write_brep_fallback(part_name, block, count, c);
  reset_feature_tolerances_ug(old_distance, old_angle);
  ps_bridge_options.mprops_code = saved_mprops;
  if (audit) {
    // Five operations with one skipped feature give 4 done and 1 failed. A replay that ended with
    // a failing status counts none as done.
    const int done = status == 0 ? bound - skipped : 0;
    const int failed = status == 0 ? skipped : bound;
    const long elapsed = now_seconds() - started;
    update_body_record(cs->id, static_cast<int>(elapsed), done, failed, compared ? dev[0] : -1,
                       compared ? dev[1] : -1, compared ? centroid_dev : -1);
  }
  return status;
}

int wr_csg_features_ug(const ug_entity_call& call, tag_t* tag) {
  std::vector<tag_t> bodies;
  const int st = wr_csg_features_ug(call.output_name, call.block, call.count, call.gco_id, &bodies);
  *tag = bodies.empty() ? 0 : bodies[0];
  return st;
}

// Rewrites a line such as "#BODY_RECORD,7,12,abc#" plus padding. With elapsed 5, done 3, failed 1
// and no comparison it becomes "7,17,abc,3,1,NA,NA,NA": the marker goes, the seconds are summed,
// the text from the third comma up to the last '#' is kept, and the new fields follow.
int update_body_record(int body_id, int elapsed, int done, int failed, double volume_dev,
                       double area_dev, double centroid_dev) {
  FILE* f = progress_log.audit_file;
  if (!f) return 0;
  std::rewind(f);
  for (;;) {
    const long start = std::ftell(f);
    std::string line;
    int ch = 0;
    while ((ch = std::fgetc(f)) != EOF) {
      line.push_back(static_cast<char>(ch));
      if (ch == '\n') break;
    }
    if (line.empty()) return 0;
    // A completed line has lost its marker and no longer matches, so another call with the same
    // body id moves on to the next pending line.
    if (line.find("#BODY_RECORD") == std::string::npos) continue;
    const size_t c1 = line.find(',');
    if (c1 == std::string::npos) continue;
    const size_t c2 = line.find(',', c1 + 1);
    const size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
    const size_t hash = line.rfind('#');
    // The second comma must lie past the 13 characters of "#BODY_RECORD," or the length passed to
    // substr could wrap around. The closing '#' must follow the third comma; the marker's own '#'
    // does not count.
    if (c3 == std::string::npos || line.size() < 14 || c2 < 13 || hash < c3) continue;
    char* end = nullptr;
    const long id = std::strtol(line.c_str() + c1 + 1, &end, 10);
    if (end == line.c_str() + c1 + 1 || id != body_id) continue;
    // The read leg's seconds, kept within an int so that the sum cannot overflow.
    long long read_seconds = std::strtoll(line.c_str() + c2 + 1, nullptr, 10);
    read_seconds = std::clamp<long long>(read_seconds, INT_MIN, INT_MAX);
    std::string text = line.substr(13, c2 + 1 - 13);
    text += std::to_string(read_seconds + elapsed);
    text += line.substr(c3, hash - c3);
    char tail[160];
    if (volume_dev > -1)
      std::snprintf(tail, sizeof tail, ",%d,%d,%-7.4f,%-7.4f,%-7.4f", done, failed, volume_dev,
                    area_dev, centroid_dev);
    else
      std::snprintf(tail, sizeof tail, ",%d,%d,NA,NA,NA", done, failed);
    text += tail;
    // The new text is cut or padded to the old length without its newline, so the lines after it
    // keep their offsets.
    const size_t room = line.size() - 1;
    if (text.size() > room) text.resize(room);
    text.append(room - text.size(), ' ');
    // A stream open for update needs a positioning call between reading and writing. This one also
    // returns to the start of the line; the one after the flush lets a read follow.
    const int st = std::fseek(f, start, SEEK_SET);
    if (st) return st;
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
    return std::fseek(f, 0, SEEK_CUR);
  }
}
