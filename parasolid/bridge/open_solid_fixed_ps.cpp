// The fixed open-solid writer: tries per face entry, sewing passes and void subtraction.

#include "parasolid/bridge/open_solid_fixed_ps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brep/check/check_values.h"
#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/degenerate_surfaces.h"
#include "brep/prep/edge_curves_on_surface.h"
#include "brep/prep/face_separation.h"
#include "brep/prep/open_solid_support.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/progress_divert.h"
#include "brep/prep/small_features.h"
#include "brep/prep/uv_loop_joints.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_recognition.h"
#include "parasolid/bridge/face_wire_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/vertex_fix_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int SIMPLIFY_OPTION = 13681;
constexpr int MASS_SELECTOR = 14002;
constexpr int MPROPS_SELECTOR = 14003;
constexpr int ERR_NON_MANIFOLD = 547;

double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// Returns the face ids as a separate vector, so a caller can change the solid while it walks the
// list. Both closed and open solids are read through the gco::bsolid record; a slot of another
// type gives an empty list, and the type is tested before the slot is indexed.
std::vector<int> solid_faces(gco_block* block, int id) {
  std::vector<int> out;
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return out;
  gco::bsolid* s = static_cast<gco::bsolid*>(block->slots[id].record);
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) out.push_back(s->faceid[i]);
  return out;
}

const char* source_label() { return translator_identity_record.source_id_label.c_str(); }

// The id stored in the slot's header, which can differ from the slot index used to reach it; 0
// when there is no such slot.
int header_id(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s ? s->id : 0;
}

// One diversion of the run log into a scratch file; `on` while it holds the stream.
struct diversion {
  // The stream that was current before this diversion. With nested diversions it is the scratch
  // file of the enclosing one, which is why they must be closed innermost first.
  FILE* kept = nullptr;
  std::string path;
  bool on = false;
};

// When the diversion cannot be set up, `on` stays false: lines then go straight to the enclosing
// log, and keep, drop and empty do nothing for this object.
void divert(diversion* d) { d->on = divert_progress_log(&d->kept, &d->path) == 0; }
// Closes the diversion and passes its lines on to the stream it replaced. Clearing `on` makes a
// second call, or a call on a diversion that was never opened, harmless.
void keep(diversion* d) {
  if (d->on) restore_progress_log_keep(d->kept, &d->path);
  d->on = false;
}
// Closes the diversion like keep, but throws its lines away.
void drop(diversion* d) {
  if (d->on) restore_progress_log_discard(d->kept, &d->path);
  d->on = false;
}
// Forgets what d, the current diversion, holds so far.
void empty(diversion* d) {
  // Truncates through progress_log.file, so d has to be the innermost open diversion; otherwise
  // the stream of another one would be reopened on d's path.
  if (d->on) reopen_file_truncate(&progress_log.file, d->path.c_str());
}
// Forgets what outer held before inner began, then keeps inner into it.
void empty_then_keep(diversion* outer, diversion* inner) {
  // While inner is open, outer's scratch file is reachable only as inner->kept. It is truncated
  // there first, and keep then writes inner's lines into the emptied file. If either diversion is
  // off, nothing is truncated and inner is just kept.
  if (outer->on && inner->on) reopen_file_truncate(&inner->kept, outer->path.c_str());
  keep(inner);
}

// The source face and its surface for each one-face entry of the separated copy, when the
// entries stand in the solid's face order.
struct face_map {
  int valid = 0;
  std::vector<int> faces, surfaces;
};

// Pairs the k-th one-face entry with the k-th source face and accepts the pairing only if the
// header ids agree throughout. With 3 source faces and 2 separated entries the sizes differ and
// the map stays invalid; one mismatching id also discards all pairs. Callers then name faces by
// source label and header id instead.
face_map build_face_map(gco_block* block, int solid_id, gco_block* work) {
  const std::vector<int> source = solid_faces(block, solid_id);
  std::vector<int> entries;
  for (int i = 0; i < work->count; ++i)
    if (gco_slot_type(work, i) == GCO_OSOLID && solid_faces(work, i).size() == 1) entries.push_back(i);
  face_map m;
  if (entries.size() != source.size()) return m;
  for (size_t k = 0; k < entries.size(); ++k) {
    const int wf = solid_faces(work, entries[k])[0];
    const gco_slot* a = gco_slot_at(work, wf);
    const gco_slot* b = gco_slot_at(block, source[k]);
    const gco::face* f = gco_record_of<gco::face>(block, source[k], GCO_FACE);
    if (!a || !b || !f || a->id != b->id) return face_map{};
    m.faces.push_back(source[k]);
    m.surfaces.push_back(f->surfid);
  }
  m.valid = 1;
  return m;
}

// The try tolerances in millimetres: five growing ones with csgfix, else one.
std::vector<double> try_tolerances() {
  // Without csgfix there is a single try, which is therefore also the last one, so make_item never
  // rolls back for another tolerance.
  if (ps_bridge_options.csgfix_code == 0) return {1e-4};
  return {0.0025, 0.0125, 0.025, 0.125, 0.25};
}

// Answers 0 when the kernel refuses the tag, so callers can compare with the PSK_BODY_ values
// without handling an error.
int body_type(int body) {
  int type = 0, e = 0;
  ENBYTY(&body, &type, &e);
  return e == 0 ? type : 0;
}

// Only the number of faces is wanted; the kernel list that comes with it is deleted at once so
// that lists do not pile up in the session.
int face_count(int body) {
  int list = 0, count = 0, e = 0;
  const int cls = PSK_CLASS_FACE;
  IDCOEN(&body, &cls, &list, &count, &e);
  if (e == 0) DELENT(&list, &e);
  return count;
}

// Looks at the second entry of the type list the kernel gives for the tag, hence the demand for
// more than one entry before types[1] is read.
int is_assembly(int tag) {
  int types[20] = {0}, n = 0, e = 0;
  const int max = 20;
  ENENTY(&tag, &max, types, &n, &e);
  return e == 0 && n > 1 && types[1] == PSK_CLASS_ASSEMBLY;
}

// Needed because a roll back can remove entities whose tags are still held in our vectors.
int exists(int tag) {
  int types[20] = {0}, n = 0, e = 0;
  const int max = 20;
  ENENTY(&tag, &max, types, &n, &e);
  return e == 0 && n > 0;
}

// Mass properties of one body: area, volume and centre, in kernel units. The kernel's
// error word (also a failed read of a list: its own word in *access).
struct mass_rec {
  double area = 0.0, volume = 0.0, centre[3] = {0.0, 0.0, 0.0};
  int area_error = 0, volume_error = 0, centre_error = 0;
};

// The return value covers only the calculation itself. Reading area, volume and centre can fail
// separately, so a caller has to check the matching error field in *m as well before using a
// value.
int mass_props(int body, int selector, mass_rec* m) {
  const int one = 1, three = 3, first = 1;
  const double accuracy = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, e = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &e);
  if (e != 0) return e;
  GTRLLI(&l[0], &first, &one, &m->area, &m->area_error);
  GTRLLI(&l[1], &first, &one, &m->volume, &m->volume_error);
  GTRLLI(&l[3], &first, &three, m->centre, &m->centre_error);
  // The two lists that are not read are deleted too; a tag of 0 means the kernel gave no list.
  for (int list : l) {
    int d = 0;
    if (list != 0) DELENT(&list, &d);
  }
  return 0;
}

// "<lead><volume><unit word>" in model units; with_unit adds the length of one unit when it
// is none of the known ones.
void log_volume(const char* lead, double v, int with_unit) {
  // The kernel works in metres: v * 1e9 is cubic millimetres, and dividing by the cube of the unit
  // factor gives model units. For 0.000016387064 cubic metres and u = 25.4 this is 16387.064 /
  // 16387.064 = 1 cubic inch.
  const double u = unit_factor();
  const double x = v * 1e9 / (u * u * u);
  // The format follows the size so that small volumes do not print as zero: 0.00002 gets eight
  // decimals, 0.0000005 the exponent form. Zero and negative volumes also end up in the exponent
  // form.
  if (x > 0.001)
    progress_info("%s%.5f", lead, x);
  else if (x > 1e-6)
    progress_info("%s%.8f", lead, x);
  else
    progress_info("%s%e", lead, x);
  if (std::fabs(u - 1.0) < 1e-7) {
    progress_info(" cubic mms\n");
  } else if (std::fabs(u - 25.4) < 1e-7) {
    progress_info(" cubic ins\n");
  } else if (std::fabs(u - 1000.0) < 1e-7) {
    progress_info(" cubic metres\n");
  } else {
    progress_info(" cubic units\n");
    if (with_unit) progress_info("INFO : 1 unit = %f mms\n", u);
  }
}

// What the faces of one call share.
struct writer_ctx {
  // Lives for one call of wr_open_solid_fixed_ps and is handed down to write_entry and make_item.
  // tags and counts point at the caller's objects, while errors owns its slots and is released at
  // the end of the call.
  gco_block* block = nullptr;
  int solid_id = -1;
  face_map map;
  std::vector<int>* tags = nullptr;
  open_solid_count_rec* counts = nullptr;
  // Faces lost in either separation as well as faces the kernel refused. sew_and_subtract uses it
  // to tell a complete solid from an incomplete one.
  int failed_faces = 0;
  gco_block errors{};  // copies of the surfaces and curves of failed faces
  int error_number = 0;
};

// Besides counting, raises the write status, from which write_entry learns that the entry failed
// and its full log must be kept.
void fail_face(writer_ctx* c) {
  run_status.write_status = 1;
  ++c->counts->failed_faces;
  ++c->failed_faces;
}

// The faces of one item, tried at growing tolerances. *relaxed: the entry's checking is off;
// *made: faces made in the entry so far.
void make_item(writer_ctx* c, gco_block* items, int item, int map_index, int several,
               int* relaxed, int* made) {
  // Each tolerance gets its own copy of the item, its own kernel mark and its own log. A try in
  // which a face fails is undone and repeated at the next tolerance; the last try is kept with
  // whatever faces it made, and its refused faces are counted as failed.
  const double u = unit_factor();
  diversion per_item;
  divert(&per_item);
  if (ps_bridge_options.csgfix_code != 0)
    for (int f : solid_faces(items, item))
      if (make_edge_curves_on_surface(items, f, 0.001 / u) != 0) progress_error("Refix edges error\n");
  // Done once on the item itself, so that all tries start from the same vertices. The fixes that
  // depend on the tolerance follow on the copies.
  fix_solid_vertices(items, item);
  const std::vector<double> tries = try_tolerances();
  for (size_t ti = 0; ti < tries.size(); ++ti) {
    const double t = tries[ti] / u;
    const int last = ti + 1 == tries.size();
    gco_block copy{};
    // A fresh copy per try keeps the changes made at 0.0025 mm from carrying over into the try at
    // 0.0125 mm. The copied solid stands in slot 0.
    if (copy_brep_block(items, item, &copy) != 0) continue;
    diversion per_try;
    divert(&per_try);
    // Non-zero means that no mark was set for this try; the roll backs below are then skipped,
    // since there is no state of this try to return to.
    int mark_error = 0;
    ROLSMK(&mark_error);
    // The steps form a chain: a later one runs only if those before it succeeded. A failure is
    // only logged, and the faces are tried with the copy as it stands.
    if (check_viewer_tols(&copy, 0, t, t, t) != 0) {
      progress_error("Error in analysis for solid\n");
    } else if (ps_bridge_options.ps_fix_small && fix_solid_small_features(&copy, t, 0) != 0) {
      progress_error("Error in fix analysis for solid\n");
    } else if (split_multi_edge_vertices(&copy, 0) != 0) {
      progress_error("Error in vertex splitting\n");
    } else {
      fix_solid_vertices(&copy, 0);
    }
    // State to return to if this try is rolled back: the length of the tag list and both face
    // counts.
    const size_t listed = c->tags->size();
    const int ok_before = c->counts->successful_faces, made_before = *made;
    std::vector<int> bodies;  // face bodies listed in this try
    int face_failed = 0;
    const std::vector<int> faces = solid_faces(&copy, 0);
    const int named = several || faces.size() > 1;
    for (const int f : faces) {
      // Gives the copied surface the id of its source surface, or 0 without a valid map. This has
      // to happen before the face is created from the copy.
      if (const gco::face* fr = gco_record_of<gco::face>(&copy, f, GCO_FACE))
        if (gco_slot* ss = gco_slot_at(&copy, fr->surfid))
          ss->second_id = c->map.valid ? c->map.surfaces[static_cast<size_t>(map_index)] : 0;
      diversion per_face;
      divert(&per_face);
      int body = -1, kerr = 0, state = 0;
      int ok = create_osol_face_ps(&copy, f, &body, &kerr, &state) == 0;
      // A refused face gets a second chance with the kernel checks off. The mark belongs to the
      // whole try, not to this face, so the roll back can also take bodies that earlier faces of
      // the try made; their tags are filtered out with exists at the end.
      if (!ok && !ps_bridge_options.nocheck) {
        int e = 0;
        if (mark_error == 0) ROLBLM(&e);
        // After a successful retry the option stays on for the remaining faces of the entry, and
        // write_entry puts the old value back. After a failed retry it is switched off again, so
        // the next face or try starts with checks.
        ps_bridge_options.nocheck = 1;
        *relaxed = 1;
        diversion relaxed_retry;
        divert(&relaxed_retry);
        ok = create_osol_face_ps(&copy, f, &body, &kerr, &state) == 0;
        // Only the attempt that counts is logged: success replaces the lines of the checked
        // attempt, failure leaves those lines and drops the retry's.
        if (ok) {
          empty_then_keep(&per_face, &relaxed_retry);
        } else {
          ps_bridge_options.nocheck = 0;
          *relaxed = 0;
          drop(&relaxed_retry);
        }
      }
      keep(&per_face);
      if (ok) {
        // A body made without checks has to pass SPLTEN before it is listed. If that fails, the
        // face counts as failed and its tag is not handed out.
        if (*relaxed) {
          int e = 0;
          SPLTEN(&body, &e);
          if (e != 0) {
            progress_error("Error in preparation of open solid for Parasolid\n");
            fail_face(c);
            continue;
          }
        }
        // With a valid map the line names the source face. If the entry fell into several pieces
        // they are numbered from 0 across its items: source face 12 in two pieces gives "gco 12
        // patch 0" and "gco 12 patch 1".
        if (!c->map.valid)
          progress_info("gco %s %d PS id %d ent type face body\n", source_label(),
                         header_id(&copy, f), body);
        else if (named)
          progress_info("gco %d patch %d PS id %d ent type face body\n",
                         c->map.faces[static_cast<size_t>(map_index)], *made, body);
        else
          progress_info("gco %d PS id %d ent type face body\n",
                         c->map.faces[static_cast<size_t>(map_index)], body);
        // Simplification is optional: an error is logged and the body is listed all the same.
        if (ps_bridge_options.pssimp_code != 0) {
          const int one = 1, option = SIMPLIFY_OPTION;
          int count = 0, e = 0;
          SIMPEN(&body, &one, &option, &count, &e);
          if (e != 0) progress_info("Error %d trying to Simplify Body Tag %d\n", e, body);
          else if (count > 0) progress_info("%d Geometry Items Simplified in Body tag %d\n", count, body);
        }
        c->tags->push_back(body);
        bodies.push_back(body);
        ++c->counts->successful_faces;
        ++*made;
        continue;
      }
      face_failed = 1;
      // Before the last try one refused face is enough to stop, because all bodies of this try are
      // about to be rolled back anyway.
      if (!last) break;
      if (*relaxed) progress_error("Error in preparation of open solid for Parasolid\n");
      progress_error("Failure to create face for solid face %s %d\n", source_label(),
                     header_id(&copy, f));
      // For an item with a single face this is left out; write_entry saves the geometry of the
      // entry's face once the write status shows the failure.
      if (faces.size() > 1) add_face_debug_geometry(&c->errors, &c->error_number, &copy, f);
      fail_face(c);
      // The wire assembly is an extra for the caller: it joins the tag list, but the face remains
      // counted as failed.
      if (ps_bridge_options.create_wire_code != 0) {
        progress_info("Attempting to transfer face geometry as surface and wire body\n");
        int assembly = -1;
        if (create_face_wire_assembly_ps(&copy, f, &assembly) == 0 && assembly != -1) {
          c->tags->push_back(assembly);
          progress_info("gco %s %d PS id %d ent type wire body\n", source_label(),
                        header_id(&copy, f), assembly);
        } else {
          progress_info("Failure to create wire for face  face %s %d\n", source_label(),
                        header_id(&copy, f));
        }
      }
    }
    // Undoes the try on both sides, the kernel through its mark and our list and counts through
    // the saved values, and then moves on to the next tolerance. The log of the try goes as well,
    // including the roll back message.
    if (face_failed && !last) {
      int e = mark_error;
      if (mark_error == 0) ROLBLM(&e);
      progress_info(e == 0 ? "Roll back for next try successful\n"
                           : "Roll back for next try not successful\n");
      // The bodies of this try are gone with the roll back, or stay unlisted.
      c->tags->resize(listed);
      c->counts->successful_faces = ok_before;
      *made = made_before;
      release_scratch_block(&copy);
      drop(&per_try);
      continue;
    }
    // No roll back after the last try: it would take the bodies and wire assemblies that
    // this try made and listed with it.
    if (!face_failed && ti > 0)
      progress_info("Face creation successful for try %d with tolerance %f\n",
                    static_cast<int>(ti), t);
    // An item without faces has nothing to report, so what its preparation logged is forgotten.
    if (faces.empty()) empty(&per_try);
    release_scratch_block(&copy);
    keep(&per_try);
    break;
  }
  keep(&per_item);
}

// Planar psurfaces become planes; other psurfaces lose their partly degenerate spans.
void simplify_entry_surfaces(gco_block* work, int entry) {
  const double tol = 1e-5 / unit_factor();
  // The face list is taken before the loop, so a split that changes the entry does not disturb the
  // walk.
  for (const int f : solid_faces(work, entry)) {
    const gco::face* fr = gco_record_of<gco::face>(work, f, GCO_FACE);
    if (!fr || gco_slot_type(work, fr->surfid) != GCO_PSURFACE) continue;
    // A reference into the slot array. Splitting a face can append slots and move the array, so ss
    // must not be used after the call of split_partially_degenerate_face.
    gco_slot& ss = work->slots[fr->surfid];
    auto* ps = static_cast<gco::psurface*>(ss.record);
    gco::plane* plane = nullptr;
    if (psurface_to_plane(ps, &plane, tol) == 0 && plane) {
      // The slot owned the old psurface and now takes over the plane. Record and header type have
      // to change together, or later code would read the plane through the psurface layout.
      free_psurface(&ps);
      ss.record = plane;
      ss.header->type = GCO_PLANE;
    } else if (split_partially_degenerate_face(work, f, tol) != 0) {
      progress_error("Error in processing of partially degenerate surface\n");
    }
  }
}

// One one-face entry of the separated copy: repaired, prepared, separated into items and
// made. Only the lines of the attempts that matter reach the run log.
void write_entry(writer_ctx* c, gco_block* work, int entry, int map_index) {
  // The entry is repaired in place, optionally prepared into a block of its own, and separated
  // once more, since preparation can leave several faces. Each resulting item goes to make_item.
  const double u = unit_factor();
  diversion per_entry;
  divert(&per_entry);
  // The status is cleared so that a failure of this entry can be told from an earlier one. On
  // success the old value returns: a 1 left by entry 3 survives a clean entry 4. On failure the 1
  // stays.
  const int saved_status = run_status.write_status;
  run_status.write_status = 0;
  trim_bow_tie_surfaces(work, entry);
  if (fix_degenerate_vertices(work, entry, 0.05 / u) != 0)
    progress_error("Error in processing of degenerate surface vertices\n");
  simplify_entry_surfaces(work, entry);
  if (ps_bridge_options.validate_solid) validate_solid_faces_block(work, entry);
  fix_solid_vertices(work, entry);

  gco_block prepared{};
  // wb and ws name the solid to go on with: the entry itself, or slot 0 of the prepared block if
  // preparation produced a new one.
  gco_block* wb = work;
  int ws = entry, relaxed = 0;
  // Preparation and make_item can both switch the checks off; the caller's setting is put back
  // once the items are done.
  const int saved_nocheck = ps_bridge_options.nocheck;
  if (ps_bridge_options.brep_prep_code == 0) {
    const std::vector<int> faces = solid_faces(wb, ws);
    // The pcurves are fixed only if the edge data for the face could be generated first.
    if (faces.size() == 1 && generate_face_edge_data(wb, faces[0], 1e-4 / u, 1) == 0)
      fix_face_pcurves_at_c0_knots(wb, faces[0], 0.0025 / u);
    int changed = 0, count = wb->count, capacity = 0;
    gco_slot* out = nullptr;
    if (prepare_brep(wb, ws, &changed, &out, &count, &capacity) != 0) {
      // A failed preparation does not stop the entry. Its faces are made with the checks off from
      // the start, and relaxed makes make_item send each body through SPLTEN.
      ps_bridge_options.nocheck = 1;
      relaxed = 1;
    }
    if (changed && out) {
      // prepared takes over the slots handed back by prepare_brep and is released below, after the
      // items have been made from it.
      prepared.slots = out, prepared.count = count, prepared.capacity = capacity;
      wb = &prepared, ws = 0;
    }
  }

  gco_block items{};
  int used = 0;
  diversion per_prepared;
  std::vector<int> left_out;
  separate_brep_faces(wb, ws, &items, &used, &left_out);
  c->failed_faces += report_faces_not_separated(wb, ws, left_out, c->counts);
  // The number of separated faces decides, not the return code, so a partly failed separation
  // still yields the faces it could extract.
  const int separated = used > 0;
  if (separated) {
    divert(&per_prepared);
    std::vector<int> item_ids;
    for (int i = 0; i < items.count; ++i)
      if (gco_slot_type(&items, i) == GCO_OSOLID) item_ids.push_back(i);
    const int several = item_ids.size() > 1;
    int made = 0;
    // relaxed and made are shared by all items of the entry: once checks are off they stay off for
    // later items, and patch numbers go on from item to item.
    for (const int item : item_ids) make_item(c, &items, item, map_index, several, &relaxed, &made);
  }

  ps_bridge_options.nocheck = saved_nocheck;
  release_scratch_block(&items);
  if (prepared.slots) release_scratch_block(&prepared);
  // A successful entry reports only what was logged while making its items; the preparation lines
  // are forgotten. If nothing was separated, the preparation lines are all there is and are kept.
  // A failed entry keeps both parts.
  if (run_status.write_status == 0) {
    if (separated) empty_then_keep(&per_entry, &per_prepared);
    keep(&per_entry);
    run_status.write_status = saved_status;
  } else {
    // The inner diversion is closed first, because it restores the stream that the outer one is
    // writing to.
    keep(&per_prepared);
    keep(&per_entry);
    const std::vector<int> faces = solid_faces(work, entry);
    if (!faces.empty()) add_face_debug_geometry(&c->errors, &c->error_number, work, faces[0]);
  }
}

struct sew_outcome {
  int error = 0;
  int problems = 0;
  std::vector<int> sewn, unsewn;
};

// Copies the kernel's arrays into vectors and frees them here, so callers have no kernel memory to
// care for. On an error the vectors stay empty and only the code is of use.
sew_outcome sew_once(const std::vector<int>& bodies, double tol) {
  sew_outcome o;
  PK_BODY_sew_bodies_options opts;
  int n_sewn = 0, n_unsewn = 0, n_problems = 0;
  int *sewn = nullptr, *unsewn = nullptr;
  PK_BODY_problem_group* problems = nullptr;
  o.error = PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), tol, &opts,
                               &n_sewn, &sewn, &n_unsewn, &unsewn, &n_problems, &problems);
  if (o.error == 0) {
    o.sewn.assign(sewn, sewn + n_sewn);
    o.unsewn.assign(unsewn, unsewn + n_unsewn);
    o.problems = n_problems;
  }
  int e = 0;
  if (sewn && (e = PK_MEMORY_free(sewn)) != 0) progress_info("ERROR : %d Freeing sewn body array \n", e);
  if (unsewn && (e = PK_MEMORY_free(unsewn)) != 0) progress_info("ERROR : %d Freeing unsewn body array \n", e);
  if (problems && (e = PK_MEMORY_free(problems)) != 0) progress_info("ERROR : %d Freeing problem groups array \n", e);
  return o;
}

// Volume, area and centre of each listed body (mprops).
void log_mass_properties(const std::vector<int>& tags) {
  const double u = unit_factor();
  for (const int b : tags) {
    const int type = body_type(b);
    // Wire bodies and assemblies have neither a volume nor an area to report here.
    if (type != PSK_BODY_SOLID && type != PSK_BODY_SHEET) continue;
    mass_rec m;
    const int e = mass_props(b, MPROPS_SELECTOR, &m);
    if (e != 0) {
      progress_info("INFO : Body mass properties calculation failed %d\n", e);
      continue;
    }
    const int solid = type == PSK_BODY_SOLID;
    if (solid) {
      // Volume scales with the cube of the unit factor, area with its square and, below, the
      // centre with the factor itself. At u = 1000, an area of 2 square metres prints as 2 * 1e6 /
      // 1e6 = 2.
      if (m.volume_error == 0) progress_info("Solid body volume %f ", m.volume * 1e9 / (u * u * u));
      else progress_info("Solid body volume access failed\n");
      if (m.area_error == 0) progress_info(" body area %f\n", m.area * 1e6 / (u * u));
      else progress_info("\nSolid body area access failed\n");
    } else {
      if (m.area_error == 0) progress_info("Sheet body area %f\n", m.area * 1e6 / (u * u));
      else progress_info("Sheet body area access failed\n");
    }
    if (m.centre_error != 0) {
      progress_info("C.O.G. access failed\n");
    } else {
      const double s = 1000.0 / u;
      if (solid)
        progress_info("Centre of gravity %f, %f, %f\n", m.centre[0] * s, m.centre[1] * s, m.centre[2] * s);
      else
        progress_info("Centre of area %f, %f, %f\n", m.centre[0] * s, m.centre[1] * s, m.centre[2] * s);
    }
  }
}

// inner's box inside outer's (both boxes found).
int box_inside(int inner, int outer) {
  // The kernel gives a box as three minima followed by three maxima. Touching counts as inside: 1
  // to 2 lies in 0 to 2. If a box cannot be found the answer is 0, and the body is then not
  // treated as a void.
  double a[6], b[6];
  int e1 = 0, e2 = 0;
  ENBXEN(&inner, a, &e1);
  ENBXEN(&outer, b, &e2);
  if (e1 || e2) return 0;
  for (int k = 0; k < 3; ++k)
    if (a[k] < b[k] || a[k + 3] > b[k + 3]) return 0;
  return 1;
}

// Subtracts the voids from target, all at once, else one at a time. [in/out] *target, *voids
// (those left). 1 when a subtraction succeeded.
int subtract_voids(int* target, std::vector<int>* voids) {
  // After the joint attempt fails, a roll back restores the target and the tools before they are
  // subtracted singly; every single subtraction then has its own mark.
  const int type = 10003, first = 1;
  int mark_error = 0, e = 0;
  ROLSMK(&mark_error);
  int list = 0, count = 0, bodies = 0;
  CRLIST(&type, &list, &e);
  const int n = static_cast<int>(voids->size());
  // Each call runs only if those before it succeeded, so e holds the first error of the chain.
  if (e == 0) PTTGLI(&list, &first, &n, voids->data(), &e);
  if (e == 0) SUBBYS(target, &list, &bodies, &count, &e);
  // Exactly one resulting body is required. A subtraction that leaves none or several pieces is
  // treated as a failure even without an error code.
  if (e == 0 && count == 1) {
    GTTGLI(&bodies, &first, &first, target, &e);
    int d = 0;
    DELENT(&bodies, &d);
    progress_info("INFO : Single body created from %d sewn bodies\n", n + 1);
    voids->clear();
    return 1;
  }
  progress_info("Failure to subtract all void bodies\n");
  progress_info("Attempt to subtract one at a time\n");
  int r = 0;
  if (mark_error == 0) ROLBLM(&r);
  std::vector<int> left;
  int any = 0;
  for (int tool : *voids) {
    int m = 0;
    // A new mark per tool, so that a failed subtraction is undone without losing the successful
    // ones before it.
    ROLSMK(&m);
    int l1 = 0, c1 = 0, b1 = 0, e1 = 0;
    CRLIST(&type, &l1, &e1);
    if (e1 == 0) PTTGLI(&l1, &first, &first, &tool, &e1);
    if (e1 == 0) SUBBYS(target, &l1, &b1, &c1, &e1);
    if (e1 == 0 && c1 == 1) {
      int nb = 0;
      GTTGLI(&b1, &first, &first, &nb, &e1);
      // The message needs the old target tag, so *target is replaced only afterwards.
      progress_info("Subtract of %d from %d successful\n", tool, *target);
      progress_info("INFO : Single body %d created from 2 sewn bodies, %d and %d\n", nb, *target, tool);
      int d = 0;
      DELENT(&b1, &d);
      *target = nb;
      any = 1;
    } else {
      if (m == 0) ROLBLM(&r);
      if (e1 == ERR_NON_MANIFOLD) progress_info("Subtraction failure due to non-manifold condition\n");
      else progress_info("Subtraction failure due to error %d\n", e1 != 0 ? e1 : 9003);
      left.push_back(tool);
    }
  }
  *voids = left;
  return any;
}

// Sewing passes, void subtraction; the list becomes the result.
void sew_and_subtract(int brep_solid, int failed_faces, std::vector<int>* tags) {
  // Wire assemblies cannot be sewn. They are set apart here and put back at the end of the result.
  std::vector<int> candidates, assemblies;
  for (int t : *tags) (is_assembly(t) ? assemblies : candidates).push_back(t);
  // Leaves before the error handler is touched, so nothing has to be restored on this path.
  if (candidates.size() < 2) return;
  // 1 is a closed solid with all faces made, 2 one with failed faces, 3 an open solid. Only kind 1
  // is expected to close, so only it repeats the sewing and looks for voids.
  const int kind = brep_solid ? (failed_faces == 0 ? 1 : 2) : 3;
  PK_ERROR_callbacks saved;
  int removed = 0;
  int e = PK_ERROR_ask_callbacks(&saved);
  if (e != 0) {
    progress_info("ERROR : %d Asking Parasolid Error handling \n", e);
  } else if (saved.handler != nullptr) {
    PK_ERROR_callbacks none;
    e = PK_ERROR_register_callbacks(&none);
    if (e != 0) progress_info("ERROR : %d Registering Null Parasolid Error handling \n", e);
    else removed = 1;
  }
  const char* fix = ps_bridge_options.csgfix_code != 0 ? "" : "Failed ";
  if (kind == 1)
    progress_info("INFO : %sBrep Solid with ALL faces successfully translated separately\n", fix);
  else if (kind == 2)
    progress_info("INFO : %sBrep Solid with NOT ALL faces successfully translated separately\n", fix);
  else
    progress_info("INFO : Open Solid with more than one face successfully translated separately\n");
  // The option is in millimetres, the kernel wants metres: 0.1 becomes 0.0001, which is also the
  // default.
  const double base = ps_bridge_options.pssew_tol > 0.0 ? ps_bridge_options.pssew_tol / 1000.0 : 1e-4;
  progress_info("INFO : Invoking Parasolid Sewing - tolerance = %g metres\n", base);

  double tol = base;
  const std::vector<int> start = candidates;
  std::vector<int> set_aside;
  sew_outcome last;
  // Passes 0 to 2 look for a result made of solids only; pass 3 is the fallback with all bodies at
  // the base tolerance. From 0.0001 the passes use 0.0001, 0.0002, 0.0004 and again 0.0001. A pass
  // that set bodies aside is repeated without raising the tolerance.
  for (int pass = 0; pass < 4; ++pass) {
    diversion per_pass;
    divert(&per_pass);
    int mark_error = 0;
    ROLSMK(&mark_error);
    // Brings back the bodies set aside by the earlier passes.
    if (pass == 3) candidates = start;
    last = sew_once(candidates, tol);
    if (last.error != 0) {
      keep(&per_pass);
      break;
    }
    int all_solid = 1, aside_now = 0;
    for (int b : last.sewn) {
      const int type = body_type(b);
      const int nf = face_count(b);
      if (type == PSK_BODY_SOLID) {
        progress_info("INFO : Solid body with %d faces\n", nf);
        continue;
      }
      all_solid = 0;
      // A sewn body that is still a single-face sheet found no partner. It is taken out of the
      // next pass, by moving the last candidate into its place, and remembered for the result. The
      // last pass leaves such sheets where they are.
      if (nf == 1 && pass != 3) {
        const auto at = std::find(candidates.begin(), candidates.end(), b);
        if (at != candidates.end()) {
          *at = candidates.back();
          candidates.pop_back();
        }
        set_aside.push_back(b);
        aside_now = 1;
      } else {
        progress_info("INFO : Sheet body with %d faces\n", nf);
      }
    }
    // Ends the loop with this pass as the result. Without a mark the pass cannot be undone, so
    // another sewing on top of it is ruled out too.
    if (all_solid || kind != 1 || pass == 3 || mark_error != 0) {
      keep(&per_pass);
      break;
    }
    int r = 0;
    ROLBLM(&r);
    // If the roll back failed, the state before the pass is not available and its result has to
    // stand.
    if (r != 0) {
      keep(&per_pass);
      break;
    }
    drop(&per_pass);
    if (pass == 2) tol = base;
    else if (!aside_now) tol *= 2.0;
  }

  std::vector<int> result;
  if (last.error != 0) {
    run_status.write_status = 1;
    progress_error("Error %d in attempting to sew bodies\n", last.error);
    // Sewing failed, so the separate bodies from before the first pass are handed back.
    result = start;
  } else {
    // Bodies set aside are left out here and added once at the end of the result.
    std::vector<int> sewn;
    for (int b : last.sewn)
      if (std::find(set_aside.begin(), set_aside.end(), b) == set_aside.end()) sewn.push_back(b);
    int n_solid = 0;
    for (int b : sewn) n_solid += body_type(b) == PSK_BODY_SOLID;
    int largest = -1;
    // Several solids from a complete brep suggest an outer shell with voids. The solid with the
    // largest volume is taken as the outer one; otherwise largest stays -1 and nothing is
    // subtracted.
    if (kind == 1 && n_solid > 1 && last.sewn.size() > 1) {
      double vmax = -1.0;
      int first = 1;
      for (int b : sewn) {
        mass_rec m;
        // A body whose volume cannot be found cannot become the largest, but it stays in the list.
        if (mass_props(b, MASS_SELECTOR, &m) != 0 || m.volume_error != 0) continue;
        log_volume("INFO : Shell with volume ", m.volume, first);
        // The length of a unit is printed with the first volume only.
        first = 0;
        if (body_type(b) == PSK_BODY_SOLID && m.volume > vmax) vmax = m.volume, largest = b;
      }
    }
    progress_info("INFO : SEWING :");
    progress_info(" After: %d Sewn ;", static_cast<int>(last.sewn.size()));
    progress_info(" %d Unsewn ;", static_cast<int>(last.unsewn.size()));
    progress_info(" %d Problems\n", last.problems);
    // Logged only if the loop ended at a raised tolerance; a return to base in pass 3 gives a
    // difference of 0.
    if (tol - base > 1e-7) progress_info("INFO : SEWING : tolerance increased to %g metres\n", tol);
    // Only sewn solids lying inside the largest are voids; the others stay bodies of their own.
    std::vector<int> voids, rest;
    for (int b : sewn) {
      if (b == largest) continue;
      if (largest != -1 && body_type(b) == PSK_BODY_SOLID && box_inside(b, largest))
        voids.push_back(b);
      else
        rest.push_back(b);
    }
    // voids is filled only when there is a largest solid, so the subtraction always has a valid
    // target. The voids it could not subtract remain in the vector and are listed as bodies.
    int target = largest, subtracted = 0;
    if (!voids.empty()) subtracted = subtract_voids(&target, &voids);
    if (target != -1) result.push_back(target);
    result.insert(result.end(), voids.begin(), voids.end());
    result.insert(result.end(), rest.begin(), rest.end());
    result.insert(result.end(), last.unsewn.begin(), last.unsewn.end());
    // After a subtraction the target is result[0], since it was pushed first.
    if (subtracted && last.sewn.size() > 1 && body_type(result[0]) == PSK_BODY_SOLID) {
      mass_rec m;
      const int me = mass_props(result[0], MASS_SELECTOR, &m);
      if (me != 0) progress_info("INFO : Body mass properties calculation failed %d\n", me);
      else log_volume("INFO : Final body with volume ", m.volume, 0);
    }
    result.insert(result.end(), set_aside.begin(), set_aside.end());
  }
  result.insert(result.end(), assemblies.begin(), assemblies.end());
  // Each body once, and only bodies that still exist after the roll backs.
  std::vector<int> listed;
  // Duplicates arise when a body set aside is also in the result, and tags can be dead after a
  // roll back or after being merged into another body. The first occurrence keeps its place.
  for (int b : result)
    if (std::find(listed.begin(), listed.end(), b) == listed.end() && exists(b)) listed.push_back(b);
  *tags = listed;
  if (ps_bridge_options.mprops_code != 0) log_mass_properties(*tags);
  // Runs after the mass properties, so those kernel calls are also made without the handler.
  if (removed) {
    e = PK_ERROR_register_callbacks(&saved);
    if (e != 0) progress_info("ERROR : %d Registering UG Parasolid Error handling \n", e);
  }
}

}  // namespace

// Merges coplanar faces in the caller's block, separates the faces into a working copy, writes
// them entry by entry and then sews the bodies if asked. *tags is emptied first and receives
// bodies and wire assemblies. Returns 0 if at least one entity is listed, even when faces failed,
// and -1 if none is.
int wr_open_solid_fixed_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                           open_solid_count_rec* counts) {
  tags->clear();
  const int grouped = has_grouped_faces_attr(block, solid_id);
  const int brep_solid = gco_slot_type(block, solid_id) == GCO_BSOLID;
  const int debug = progress_log.debug;
  if (debug) {
    progress_debug("INFO : Eval brep topology (before adjacent face merge)\n");
    check_brep_topology(block, solid_id);
  }
  merge_coplanar_faces(block, solid_id);
  if (debug) {
    progress_debug("INFO : Eval brep topology (after adjacent face merge)\n");
    check_brep_topology(block, solid_id);
  }
  gco_block work{};
  int used = 0;
  std::vector<int> left_out;
  if (separate_brep_faces(block, solid_id, &work, &used, &left_out) != 0) {
    // Only a separation without any usable face ends the call. With some faces extracted, the rest
    // are reported as left out and the work goes on.
    if (used == 0) {
      progress_error("Error in separation of brep solid faces for Parasolid\n");
      release_scratch_block(&work);
      report_faces_not_separated(block, solid_id, left_out, counts);
      return -1;
    }
    progress_error("Error detected in separation of brep solid faces\n");
    progress_error("...continuing with successfully extracted faces\n");
  }
  writer_ctx c;
  c.failed_faces = report_faces_not_separated(block, solid_id, left_out, counts);
  c.block = block;
  c.solid_id = solid_id;
  // Has to be built before the entries are written, because writing repairs and splits the faces
  // in the copy.
  c.map = build_face_map(block, solid_id, &work);
  c.tags = tags;
  c.counts = counts;
  // The entries are walked by index: a face split appends slots to the copy.
  int map_index = 0;
  for (int entry = 0; entry < work.count; ++entry) {
    // The map index advances only for one-face entries, the same rule by which build_face_map
    // collected them; a different test here would shift the names of all later faces.
    if (gco_slot_type(&work, entry) != GCO_OSOLID || solid_faces(&work, entry).size() != 1) continue;
    write_entry(&c, &work, entry, map_index++);
  }
  release_scratch_block(&work);
  // A roll back after a refused face can take a body listed before it.
  tags->erase(std::remove_if(tags->begin(), tags->end(), [](int t) { return !exists(t); }),
              tags->end());

  // Wire assemblies are counted apart, because two bodies are the minimum for sewing and
  // assemblies do not count towards it.
  int n_bodies = 0, n_assemblies = 0;
  for (int t : *tags) (is_assembly(t) ? n_assemblies : n_bodies)++;
  if (!tags->empty()) {
    progress_info("INFO : Entities Created");
    if (n_bodies == 1) progress_info(" : 1 Body");
    else progress_info(" : %d Bodies", n_bodies);
    if (n_assemblies == 1) progress_info(" : 1 Wire Assembly");
    else progress_info(" : %d Wire Assemblies", n_assemblies);
    progress_info("\n");
  }
  if (grouped)
    progress_info("PS write - Auto Skipping Sew - grouped faces\n");
  else if (ps_bridge_options.pssew_code != 0 && n_bodies >= 2 && !ps_bridge_options.split_brep)
    sew_and_subtract(brep_solid, c.failed_faces, tags);
  // An offset of the first listed entity, driven by the environment. Values outside 0.001 to 10000
  // become 5: "abc" reads as 0 and so gives 5, while "2.5" is used as it is. The outcome is only
  // logged.
  if (const char* env = std::getenv("QV_OFFSET_BODY"); env && !tags->empty()) {
    double offset = std::atof(env);
    if (offset < 0.001 || offset > 10000.0) offset = 5.0;
    const int one = 1, zero = 0, max = 20;
    const double tol = 0.1;
    int state = 0, ifail = 0;
    OFFABY(&(*tags)[0], &offset, &one, &zero, &zero, &zero, &tol, &max, &state, &ifail);
    progress_info("OFFABY returns ifail = %d, state = %d\n", ifail, state);
  }
  if (c.errors.count > 0 && std::getenv("DEBUG_FIX_SOLID")) {
    // The temporary folder (/tmp unless QVC_TEMP_DIR, TEMP or TMP name another).
    const std::string path = get_temp_dir_path() + util_format("gco_errs%d.vwr", solid_id);
    // The file is written from the slots of c.errors, so this has to come before their release.
    write_gco_file(path.c_str(), 1, c.errors.slots, c.errors.count);
    progress_error("Error data created in %s\n", path.c_str());
  }
  release_scratch_block(&c.errors);
  return tags->empty() ? -1 : 0;
}
