// The open-solid writer: separation, per-face preparation and creation, sewing, the
// superfluous-body filter and the solid's attributes.

#include "parasolid/bridge/open_solid_ps.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "brep/faces/face_boundary.h"
#include "brep/prep/degenerate_surfaces.h"
#include "brep/prep/edge_curves_on_surface.h"
#include "brep/prep/face_c0_split.h"
#include "brep/prep/face_separation.h"
#include "brep/prep/open_solid_support.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/uv_loop_joints.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/face_wire_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/sew_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/bridge/vertex_fix_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int GROUPED_FACES_CODE = 21117;
constexpr int SIMPLIFY_OPTION = 13681;
constexpr int STATE_OK = 16401;
constexpr int STATE_REDUNDANT = 16402;
constexpr int SOLID_BODY = 5601;
constexpr int FACE_CLASS = 5004;

// The tolerances in this file are divided by this factor, so a zero or negative setting falls back
// to 1. With a factor of 1000 the vertex tolerance 0.05 / u becomes 0.00005.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

gco::bsolid* solid_record(gco_block* block, int id) {
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(block->slots[id].record);
}

// Copies the ids out of the record. For an id that is no solid the count is -1, the loop does not
// run and the list is empty.
std::vector<int> solid_faces(gco_block* block, int id) {
  std::vector<int> out;
  gco::bsolid* s = solid_record(block, id);
  const int n = s ? bsolid_face_count(s) : -1;
  for (int i = 0; i < n; ++i) out.push_back(s->faceid[i]);
  return out;
}


const char* source_label() { return translator_identity_record.source_id_label.c_str(); }

int face_header_id(gco_block* b, int face_id) {
  gco_slot* s = gco_slot_at(b, face_id);
  return s ? s->id : 0;
}

// The entry's faces as one sheet body with its topology, once each face alone has been made
// (and deleted again). 1 with the sheet's tag appended and its faces counted; 0 when the
// faces are to be made one by one.
int try_osol_topology(gco_block* wb, int ws, const std::vector<int>& faces, int debug,
                      std::vector<int>* tags, open_solid_count_rec* counts) {
  // A trial run: the sheet is attempted only when each face can be made alone, and the first
  // refusal ends the trial.
  for (int f : faces) {
    int body = -1, kerr = 0, state = 0;
    const int made = create_osol_face_ps(wb, f, &body, &kerr, &state);
    // Deleted whether or not the face was accepted, because create_osol_face_ps can return -1 with
    // a tag still set, for instance when CHCKEN keeps finding faults.
    if (body > 0) {
      int ifail = 0;
      DELENT(&body, &ifail);
    }
    if (made != 0) {
      progress_error("No osol topology attempt on face %d\n", face_header_id(wb, f));
      if (debug) {
        if (const gco::face* rec = gco_record_of<gco::face>(wb, f, GCO_FACE)) dump_face(rec);
      }
      return 0;
    }
  }
  int sheet = -1;
  if (wr_open_solid_topol_ps(wb, ws, &sheet) != 0 || sheet <= 0) {
    progress_error("INFO : Error creating (separated face) opensolid with topology - trying tol modeling\n");
    return 0;
  }
  int list = 0, count = 0, ifail = 0;
  const int cls = FACE_CLASS;
  IDCOEN(&sheet, &cls, &list, &count, &ifail);
  if (ifail != 0) return 0;
  if (list) DELENT(&list, &ifail);
  progress_debug("INFO : Sheet body tag %d has %d faces\n", sheet, count);
  // One tag stands for the whole entry here: a sheet of 6 faces adds 1 to the tags and 6 to
  // successful_faces.
  tags->push_back(sheet);
  counts->successful_faces += count;
  return 1;
}

}  // namespace

// With the label "X", face 12 of solid 3 is logged as "face X 12 of solid X 3", and with an empty
// label as "face 12 of solid 3". An empty list leaves the write status alone and gives 0.
int report_faces_not_separated(gco_block* block, int solid_id, const std::vector<int>& faces,
                               open_solid_count_rec* counts) {
  // The source label is empty in some programs: no blank is left for it then.
  const std::string label = *source_label() ? std::string(source_label()) + " " : std::string();
  for (int f : faces) {
    progress_error("Error : face %s%d of solid %s%d could not be separated - left out\n",
                   label.c_str(), face_header_id(block, f), label.c_str(),
                   face_header_id(block, solid_id));
    ++counts->failed_faces;
    run_status.write_status = 1;
  }
  return static_cast<int>(faces.size());
}

int has_grouped_faces_attr(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->attrs) return 0;
  for (int i = 0; i < s->attrs->count; ++i)
    if (s->attrs->items[i].code == GROUPED_FACES_CODE) return 1;
  return 0;
}

int report_face_state(int kernel_error, int state) {
  if (kernel_error != 0) {
    progress_info("INFO : A problem (%d) has been encountered when creating a single face\n",
                  kernel_error);
    return 0;
  }
  progress_info("INFO : A fault (%d) has been encountered when creating a single face :-\n",
                state);
  switch (state) {
    case 16401:
      progress_info("INFO : ... Indicates that either all selected checks passed, and any attempted corrections were successful, or no checks were requested.\n");
      break;
    case 16402:
      progress_info("INFO : ... Face is redundant with respect to the supplied tolerances. \n");
      progress_info("INFO : ... This is because all the supplied curves were too short with respect to 'etol' for the production of a valid face.\n");
      break;
    case 16403:
      progress_info("INFO : ... Indicates that no sense could be made of the input loops of curves. \n");
      progress_info("INFO : ... This means that they did not follow round in the loop direction as indicated earlier, \n");
      progress_info("INFO : ... and there may be vertex tolerances computed as a result which exceed 10 times 'etol'.\n");
      break;
    case 16404:
      progress_info("INFO : ... Indicates that the resultant sheet is self-intersecting because edges meet at a place other than a model vertex.\n");
      break;
    case 16405:
      progress_info("INFO : ... Indicates that the loop structure of the resulting sheet is in some way invalid \n");
      progress_info("INFO : ... (e.g. there is no peripheral loop on a planar surface), and attempts to correct the problem failed.\n");
      break;
    case 16406:
      progress_info("INFO : ... Indicates that the edges of the resulting sheet are incorrectly ordered at at least one of its vertices.\n");
      break;
    default:
      progress_info("INFO : ... unexpected state code\n");
  }
  return 0;
}

int wr_open_solid_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                     open_solid_count_rec* counts) {
  tags->clear();
  const int debug = std::getenv("QVL_DEBUG") != nullptr;
  const int grouped = has_grouped_faces_attr(block, solid_id);
  if (ps_attdef_entity_id == 0) define_ps_attributes();
  // Saved because a failed face can switch the option off for the rest of the solid.
  // create_osol_face_ps reads the global while the local use2d steers the preparation here, so the
  // two must change together.
  const int saved_use2d = ps_bridge_options.ps_use2d;
  int use2d = saved_use2d;
  const int brep_solid = gco_slot_type(block, solid_id) == GCO_BSOLID;
  double sew_tol = 0.0;
  if (get_sewing_tolerance_attr(block, solid_id, &sew_tol) == 1)
    progress_debug("INFO : Opensolid %d has a sewing tolerance %f\n", solid_id, sew_tol / 1000.0);
  if (debug)
    progress_info("INFO : Opensolid %d has %d faces\n", solid_id,
                  static_cast<int>(solid_faces(block, solid_id).size()));
  const double u = unit_factor();

  // work is repaired in place as its entries are handled; spare is a second, untouched separation
  // for starting again without the native 2D curves.
  gco_block work{}, spare{};
  int used = 0;
  std::vector<int> left_out;
  // A nonzero result is fatal only when no face was extracted (used is 0). Otherwise the solid
  // goes on with the faces that came out.
  if (separate_brep_faces(block, solid_id, &work, &used, &left_out) != 0) {
    if (used == 0) {
      progress_error("Error in separation of brep solid faces for Parasolid\n");
      release_scratch_block(&work);
      report_faces_not_separated(block, solid_id, left_out, counts);
      return -1;
    }
    progress_error("Error detected in separation of brep solid faces\n");
    progress_error("...continuing with successfully extracted faces\n");
  }
  // Counts the losses of this solid alone, starting with the unseparated faces, for the sewing
  // calls; counts is added to across solids.
  int failed_here = report_faces_not_separated(block, solid_id, left_out, counts);
  // Only the 2D route can start again, so only it needs the second separation. The left-out faces
  // are not asked for, as they are already reported.
  if (use2d) {
    int used2 = 0;
    separate_brep_faces(block, solid_id, &spare, &used2);
  }

// Reached by the jump at most once, since use2d is cleared before it and not set again.
restart:
  for (int entry = 0, n_entries = 0; entry < work.count; ++entry) {
    if (gco_slot_type(&work, entry) != GCO_OSOLID) continue;
    ++n_entries;
    if (debug)
      progress_info("INFO : processing osol %d nct = %d (he_id = %d)\n", n_entries,
                    static_cast<int>(tags->size()), face_header_id(&work, entry + 1));
    if (!use2d && fix_degenerate_vertices(&work, entry, 0.05 / u) != 0)
      progress_error("Error in processing of degenerate surface vertices\n");
    // wb and ws name the block and solid that the rest of the loop reads. They start at the
    // separated entry and move to slot 0 of prepared only when prepare_brep succeeded, so face ids
    // must be read through wb and not carried over from work.
    gco_block prepared{};
    gco_block* wb = &work;
    int ws = entry;
    int forced_nocheck = 0, saved_nocheck = ps_bridge_options.nocheck, prep_errors = 0;
    int want_topology = ps_bridge_options.create_osol_topol != 0;
    if (ps_bridge_options.brep_prep_code == 0 && !use2d) {
      const std::vector<int> faces = solid_faces(wb, ws);
      // Both repairs are for a one-face entry, and the second runs only if the first succeeded. A
      // failure does not stop the entry but rules out the attempt with topology.
      if (faces.size() == 1 && (generate_face_edge_data(wb, faces[0], 1e-4 / u, 1) != 0 ||
                                fix_face_pcurves_at_c0_knots(wb, faces[0], 0.0025 / u) != 0))
        want_topology = 0;
      int changed = 0, count = wb->count, capacity = 0;
      gco_slot* out = nullptr;
      // After a failed preparation the entry is made from the data in work with nocheck on, so
      // create_osol_face_ps leaves out CHCKEN. SPLTEN further down then decides whether the body
      // is listed.
      if (prepare_brep(wb, ws, &changed, &out, &count, &capacity) != 0) {
        progress_error("Error in preparation of open solid for Parasolid\n");
        run_status.write_status = 1;
        forced_nocheck = 1;
        ps_bridge_options.nocheck = 1;
        prep_errors = 1;
      }
      // The output is taken over even after an error, so that it is released at the end of the
      // entry; it is used only when there was none.
      if (changed && out) {
        prepared.slots = out, prepared.count = count, prepared.capacity = capacity;
        if (!prep_errors) {
          progress_debug("prepare_brep successful\n");
          wb = &prepared;
          ws = 0;
        }
      }
    }
    fix_solid_vertices(wb, ws);
    const std::vector<int> faces = solid_faces(wb, ws);
    for (int f : faces) trim_closed_surface_for_continuity(wb, f);

    int restart_now = 0;
    // On success the sheet is already in tags and the face loop is skipped altogether; on 0 the
    // loop makes the faces singly.
    const int by_topology = want_topology && ps_bridge_options.create_osol_topol != 0 &&
                            try_osol_topology(wb, ws, faces, debug, tags, counts);
    for (size_t k = 0; !by_topology && k < faces.size(); ++k) {
      const int f = faces[k];
      int body = -1, kerr = 0, state = 0;
      int ok = create_osol_face_ps(wb, f, &body, &kerr, &state) == 0;
      // One second chance for a lone face, with its edge curves rebuilt on the surface. It is not
      // used on the 2D route, and it is dropped when the rebuild itself fails.
      if (!ok && state != STATE_REDUNDANT && state != STATE_OK && !use2d && faces.size() == 1 &&
          ps_bridge_options.fix_degen && make_edge_curves_on_surface(wb, f, 0.001 / u) == 0) {
        progress_debug("INFO : Re-try of face id %d after face_edge fix\n", f);
        ok = create_osol_face_ps(wb, f, &body, &kerr, &state) == 0;
        if (ok)
          progress_info("INFO : Re-try of face gco id %d, he_id = %d successful\n", f,
                        face_header_id(wb, f));
        else
          progress_info("INFO : Re-try of face gco id %d, he_id = %d failed\n", f,
                        face_header_id(wb, f));
      }
      if (ok) {
        if (prep_errors) {
          int ifail = 0;
          SPLTEN(&body, &ifail);
          if (ifail != 0) {
            progress_error("Error in preparation of open solid for Parasolid\n");
            run_status.write_status = 1;
            ++counts->failed_faces;
            ++failed_here;
            continue;
          }
        }
        progress_write("INFO : gco %d %s %d PS id %d ent type face body created OK\n",
                       static_cast<int>(k), source_label(), face_header_id(wb, f), body);
        if (ps_bridge_options.pssimp_code != 0) {
          const int one = 1, option = SIMPLIFY_OPTION;
          int count = 0, ifail = 0;
          SIMPEN(&body, &one, &option, &count, &ifail);
          if (ifail != 0)
            progress_error("Error %d trying to Simplify Body Tag %d\n", ifail, body);
          else if (count > 0)
            progress_write("%d Geometry Items Simplified in Body tag %d\n", count, body);
        }
        tags->push_back(body);
        ++counts->successful_faces;
        continue;
      }
      if (state == STATE_REDUNDANT) break;
      if (state == STATE_OK) continue;
      // Leaves by break and not by a direct jump, so that nocheck is restored and the prepared
      // block released before the solid starts again.
      if (use2d) {
        use2d = 0;
        ps_bridge_options.ps_use2d = 0;
        progress_info("INFO : face create failed using native 2D curves and no data preparation\n");
        progress_info("INFO : re-trying with full data preparation and refitting 2D curves for this face\n");
        restart_now = 1;
        break;
      }
      report_face_state(kerr, state);
      if (prep_errors) progress_error("Error in preparation of open solid for Parasolid\n");
      progress_info("INFO : Failure to create face for solid face %s %d\n", source_label(),
                    face_header_id(wb, f));
      run_status.write_status = 1;
      ++counts->failed_faces;
      ++failed_here;
      // The assembly goes into tags like a body, but the face stays counted as failed.
      if (ps_bridge_options.create_wire_code != 0) {
        progress_write("Attempting to transfer face geometry as surface and wire body\n");
        int assembly = -1;
        if (create_face_wire_assembly_ps(wb, f, &assembly) == 0 && assembly != -1) {
          tags->push_back(assembly);
          progress_write("gco %s %d PS id %d ent type wire body\n", source_label(),
                         face_header_id(wb, f), assembly);
        } else {
          progress_error("Failure to create wire for face");
          progress_error(" face %s %d\n", source_label(), face_header_id(wb, f));
        }
      }
    }
    if (forced_nocheck) ps_bridge_options.nocheck = saved_nocheck;
    if (prepared.slots) {
      progress_debug("DEBUG : freeing off newgco_data\n");
      release_scratch_block(&prepared);
    }
    if (restart_now) {
      progress_debug("DEBUG : freeing off sepgco_data2\n");
      release_scratch_block(&work);
      // Hands the slots over. spare must be emptied at once, or the release after the loop would
      // free the same slots a second time.
      work = spare;
      spare = gco_block{};
      tags->clear();
      goto restart;
    }
  }
  ps_bridge_options.ps_use2d = saved_use2d;
  if (spare.slots) {
    progress_debug("DEBUG : freeing off sepgco_data2 at end\n");
    release_scratch_block(&spare);
  }
  progress_debug("DEBUG : freeing off sepgco_data at end\n");
  release_scratch_block(&work);

  // The number before sewing, wire assemblies included. It resets n for the second sewing attempt
  // and later shows whether sewing changed the count.
  const int face_bodies = static_cast<int>(tags->size());
  int n = face_bodies;
  if (grouped) {
    progress_info("PS write - Auto Skipping Sew - grouped faces\n");
  } else if (n > 0) {
    int mode = PS_SEW_ONE_PASS;
    sew_face_bodies_ps(brep_solid, failed_here, tags->data(), &n, &mode);
    // n = 0 means the single pass gave nothing, so the count is put back and the tags still in the
    // array are sewn in batches. mode is read back as well: only when it reports many batches does
    // a final pass follow over their results.
    if (n == 0) {
      n = face_bodies;
      mode = PS_SEW_BATCHES;
      sew_face_bodies_ps(brep_solid, failed_here, tags->data(), &n, &mode);
      if (n > 0 && mode == PS_SEW_MANY_BATCHES) {
        mode = PS_SEW_FINAL_PASS;
        sew_face_bodies_ps(brep_solid, failed_here, tags->data(), &n, &mode);
      }
    }
    // Sewing leaves its results in the first n places: 10 sheets sewn into 2 bodies give n = 2,
    // and the 8 places behind them are cut off. n = 0 empties the list and leads to a return of
    // -1.
    tags->resize(static_cast<size_t>(n));
  }

  // Filters only after a sewing that changed the count and left several bodies. Of 10 face bodies,
  // a result of 3 is filtered; a result of 10 (also the grouped case) or of 1 is not.
  if (ps_bridge_options.pssew_code != 0 && !ps_bridge_options.split_brep &&
      !ps_bridge_options.keep_bodies && n > 1 && n != face_bodies) {
    ps_body_keep_rec* rec = nullptr;
    if (flag_superfluous_bodies_ps(n, tags->data(), &rec) == 0 && rec) {
      std::vector<int> kept;
      for (int i = 0; i < n; ++i) {
        if (rec[i].keep == 0) {
          if (rec[i].body_type == SOLID_BODY)
            progress_info("INFO : Deleted (tiny + superfluous) solid body (tag %d)\n", rec[i].tag);
          else
            progress_info("INFO : Deleted (tiny + superfluous) sheet body (tag %d)\n", rec[i].tag);
        } else {
          kept.push_back((*tags)[static_cast<size_t>(i)]);
        }
      }
      *tags = kept;
    }
    // Stands outside the test so that records handed back with a nonzero result are freed too;
    // deleting null does nothing.
    delete[] rec;
  }
  // Done last, when the surviving tags are known, and from the caller's solid, as the scratch
  // blocks are released by now.
  for (int t : *tags) add_ps_attributes(block, solid_id, t, -1);
  return tags->empty() ? -1 : 0;
}
