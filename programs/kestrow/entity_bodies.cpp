// Bodies from GCO points, curves, surfaces and faces.

#include "programs/kestrow/entity_bodies.h"

#include <cmath>

#include "brep/check/surface_reversal.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/slot_access.h"
#include "gco/solid_summary.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/face_wire_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sheet_ps.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int CREATE_WIRE_ON = 1505;

// The pointer belongs to the global record's string, so use it at once and do not keep it across a
// change of that label.
const char* prefix_text() { return translator_identity_record.source_id_label.c_str(); }

// Gives 0 when the block has no such slot, so log lines can be written without testing the id
// first.
int slot_id_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : 0;
}

// Tags of 0 or less are skipped, so callers can release a tag that was never made without a test.
// The deletion error is dropped on purpose of cleanup: it never replaces the error that the caller
// is reporting.
void delete_tag(int tag) {
  int err = 0;
  if (tag > 0) DELENT(&tag, &err);
}

// Copies the tags out of a kernel list. The result is empty for a count of 0 or less and when the
// read fails; the list itself stays alive for the caller to delete.
std::vector<int> tag_items(int list, int count) {
  std::vector<int> out(count > 0 ? static_cast<size_t>(count) : 0);
  int first = 1, err = 0;
  if (count > 0) GTTGLI(&list, &first, &count, out.data(), &err);
  if (err) out.clear();
  return out;
}

// Runs CHCKEN on body. [out] *first_code: the first fault's code. The number of faults
// (0 when none or when the check itself failed); the fault lists are released.
int check_body(int body, int* first_code) {
  int count = 0, states = 0, entities = 0, positions = 0, zero = 0, err = 0;
  CHCKEN(&body, &zero, nullptr, &count, &states, &entities, &positions, &err);
  *first_code = 0;
  if (err != 0 || count <= 0) return 0;
  int first = 1, one = 1;
  // Only the first state code is fetched, since the callers print a code just for a single fault
  // and a count for two or more.
  GTINLI(&states, &first, &one, first_code, &err);
  // The positions are points made by the check, so each one is deleted, and they must be read out
  // before their list goes. The entities list names parts of the body itself, so only that list is
  // deleted, not its members.
  for (int p : tag_items(positions, count)) delete_tag(p);
  delete_tag(states);
  delete_tag(entities);
  delete_tag(positions);
  return count;
}

// A one-slot deep copy of a slot of the block, freed with it.
struct slot_copy {
  // An array of one, because the copy and delete calls take a slot array and an index; the copy
  // sits at index 0.
  gco_slot slot[1];
  bool made = false;
  // Sets made only when the slot exists and the copy succeeded. Callers must test it before they
  // use slot.
  slot_copy(gco_block* block, int gco_id) {
    made = gco_slot_at(block, gco_id) && copy_gco_data(block->slots, gco_id, slot, 0) == 0;
  }
  // A copy that was not made is left alone, as there is nothing complete to free.
  ~slot_copy() {
    if (made) delete_gco_entity(slot, 0);
  }
  // Copying is barred because two objects would free the same header and record.
  slot_copy(const slot_copy&) = delete;
  slot_copy& operator=(const slot_copy&) = delete;
};

// One edge use of a face: its curve made in the use's direction, and its start point.
struct use_geometry {
  // Kernel tags; 0 means not made yet.
  int curve = 0;
  int point = 0;
};

// A sheet of one face on `surface`, attached with `sense`, bounded by loops of edge uses
// (loop_counts uses each, in loop order; each with its curve in the use's direction and the
// point where it starts). The face and a rubber face over the same loops make a closed
// shell; the rubber face is pierced away. [out] *body. 0, or -1 after its message.
int sheet_on_loops_ps(int surface, int sense, const std::vector<int>& loop_counts,
                      const std::vector<use_geometry>& geometry, int* body) {
  *body = 0;
  const int loops = static_cast<int>(loop_counts.size());
  // The loop counts must add up to this number: the use at position i here supplies the curve of
  // the i-th edge and the point of the i-th vertex in the topology.
  const int uses = static_cast<int>(geometry.size());
  // The topology: the face and a rubber face over the same loops, as one closed shell.
  std::vector<int> classes;
  std::vector<std::vector<int>> children;
  face_sheet_topology(loop_counts, &classes, &children);
  const int n = static_cast<int>(classes.size());
  // An entry of child_lists stays 0 for an entity without children, which here means the vertices,
  // and is passed to the kernel as 0.
  std::vector<int> ids(static_cast<size_t>(n)), child_lists(static_cast<size_t>(n), 0);
  // Identifiers run from 1 in array order, so entity id sits at index id - 1, both here and in the
  // tags read back below.
  for (int i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i + 1;
  std::vector<int> lists;
  // Lists are pushed whether or not they were made, which works because delete_tag passes over 0.
  auto release_lists = [&]() {
    for (int l : lists) delete_tag(l);
  };
  int class_list = 0, id_list = 0, child_list = 0;
  bool made = create_int_list_ps(classes.data(), n, &class_list) == 0;
  lists.push_back(class_list);
  made = made && create_int_list_ps(ids.data(), n, &id_list) == 0;
  lists.push_back(id_list);
  for (int i = 0; made && i < n; ++i) {
    const std::vector<int>& k = children[static_cast<size_t>(i)];
    if (k.empty()) continue;
    made = create_int_list_ps(k.data(), static_cast<int>(k.size()),
                              &child_lists[static_cast<size_t>(i)]) == 0;
    lists.push_back(child_lists[static_cast<size_t>(i)]);
  }
  // One list of lists: entry i is the child list of entity i + 1.
  made = made && create_tag_list_ps(child_lists.data(), n, &child_list) == 0;
  lists.push_back(child_list);
  if (!made) {
    release_lists();
    return -1;
  }
  const int option = PSK_CRTOBY_CLOSED_BY_EXTRA_FACES;
  int result = 0, state = 0, bad = 0, err = 0;
  CRTOBY(&option, &class_list, &id_list, &child_list, &result, &state, &bad, &err);
  // The input lists are released before the result is judged, so the success and failure paths
  // share this one release.
  release_lists();
  // Two separate answers: err is the failure of the call, state the kernel's verdict on the
  // topology it was given. Both must be good.
  if (err != 0 || state != PSK_CRTOBY_OK) {
    progress_error("CRTOBY error %d ret code %d\n", err, state);
    delete_tag(result);
    return -1;
  }
  std::vector<int> tags(static_cast<size_t>(n));
  const int first = 1;
  // The new entities come back in the order of the identifiers. For one loop of four uses n is 14:
  // tags[0] is the body, tags[2] the face, tags[3] the rubber face, tags[6] to tags[9] the edges
  // and tags[10] to tags[13] the vertices.
  GTTGLI(&result, &first, &n, tags.data(), &err);
  delete_tag(result);
  if (err != 0) {
    progress_error("Error %d in reading list of topology tags\n", err);
    return -1;
  }
  ATTGEO(&tags[2], &surface, &sense, &err);
  if (err != 0) {
    progress_error("Error %d in attaching surface to face\n", err);
    return -1;
  }
  // Index, not identifier, of the first edge: body, shell and two faces take 4 places and the two
  // sets of loops 2 x loops. The vertices follow directly after the edges.
  const int one = 1, first_edge = 2 * loops + 4;
  for (int i = 0; i < uses; ++i) {
    // The sense is always 1, because each curve was already made in the direction of its use.
    ATTGEO(&tags[static_cast<size_t>(first_edge + i)], &geometry[i].curve, &one, &err);
    if (err != 0) {
      progress_error("Error %d in attaching curve to edge\n", err);
      return -1;
    }
  }
  for (int i = 0; i < uses; ++i) {
    ATTGEO(&tags[static_cast<size_t>(first_edge + uses + i)], &geometry[i].point, &one, &err);
    if (err != 0) {
      progress_error("Error %d in attaching point to vertex\n", err);
      return -1;
    }
  }
  // The rubber face never gets a surface; it only closes the shell for CRTOBY. Piercing it leaves
  // the real face as an open sheet, and comes last, when the geometry is all attached.
  PIERCE(&tags[3], &err);
  if (err != 0) {
    progress_error("Error %d in removing rubber face\n", err);
    return -1;
  }
  *body = tags[0];
  return 0;
}

}  // namespace

int create_real_list_ps(const double* values, int count, int* list) {
  *list = 0;
  const int type = PSK_LIST_REAL;
  int err = 0;
  CRLIST(&type, list, &err);
  if (err != 0) {
    *list = 0;
    progress_error("Error %d in opening list entity\n", err);
    return -1;
  }
  const int first = 1;
  // With a count of 0 nothing is written and the caller gets a valid empty list.
  if (count > 0) PTRLLI(list, &first, &count, values, &err);
  if (err != 0) {
    progress_error("Error %d in creating real list entity\n", err);
    return -1;
  }
  return 0;
}

int wr_point_ps(gco_block* block, int gco_id, int* body) {
  *body = -1;
  // A missing slot or a record of another type gives null and ends here, before the kernel makes
  // anything.
  const gco::point* p = gco_record_of<gco::point>(block, gco_id, GCO_POINT);
  if (!p) {
    progress_error("Error %d creating minimum body\n", -1);
    return -1;
  }
  int tag = 0, err = 0;
  CRMINO(&tag, &err);
  if (err != 0) {
    progress_error("Error %d creating minimum body\n", err);
    return -1;
  }
  const double v[3] = {p->x / ps_length_scale, p->y / ps_length_scale, p->z / ps_length_scale};
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // CRETRA wants a unit direction, which a point at or very near the origin cannot give, so such a
  // body stays at the origin. With a scale of 1000, the point (30, 40, 0) becomes (0.03, 0.04, 0):
  // distance 0.05 along (0.6, 0.8, 0).
  if (length > 1e-7) {
    const double unit[3] = {v[0] / length, v[1] / length, v[2] / length};
    int transform = 0;
    CRETRA(unit, &length, &transform, &err);
    if (err != 0) {
      progress_error("Error %d in creating transform for minimum body %d\n", err, tag);
      return -1;
    }
    APPTRA(&tag, &transform, &err);
    if (err != 0) {
      progress_error("Error %d in applying transform to minimum body %d\n", err, tag);
      return -1;
    }
  }
  write_gco_tag_map_line(gco_id, slot_id_of(block, gco_id), tag, 0, "point");
  *body = tag;
  return 0;
}

int wr_wire_body_ps(gco_block* block, int gco_id, int* body) {
  *body = -1;
  const int type = gco_slot_type(block, gco_id);
  int curve = 0;
  const char* kind = " ";
  {
    // The curve is made from a private copy, so whatever the curve maker does to its input does
    // not reach the block. The copy is freed at the end of this scope, once the kernel curve
    // exists.
    slot_copy copy(block, gco_id);
    const int saved = ps_bridge_options.pstrim;
    ps_bridge_options.pstrim = 1;
    const int rc = copy.made ? create_curve_ps(copy.slot, 1, &kind, &curve) : -1;
    // The option is global, so it is put back before the result is tested; otherwise a failed
    // curve would leave trimming on for later entities.
    ps_bridge_options.pstrim = saved;
    if (rc != 0 || curve <= 0) {
      progress_error("Error in creation of curve id %d\n", gco_id);
      run_status.write_status = 1;
      return -1;
    }
  }
  write_gco_tag_map_line(gco_id, slot_id_of(block, gco_id), curve, 0, kind);
  // A string's wire runs over its length, from 0.
  int range = 0;
  if (type == GCO_STRING) {
    double length = 0.0;
    get_string_length(gco_record_of<gco::string>(block, gco_id, GCO_STRING), &length);
    // The range is in kernel units like the curve: a string 250 long at scale 1000 gives 0 to
    // 0.25.
    const double ends[2] = {0.0, length / ps_length_scale};
    // Without a range list the body is still attempted, over the curve's own extent.
    if (create_real_list_ps(ends, 2, &range) != 0) range = 0;
  }
  const int option = PSK_CRBYGE_RANGE;
  const int nopts = range ? 1 : 0;
  int made = 0, err = 0;
  // Option count and pointers must agree: either one option with its range list, or 0 and two
  // nulls.
  CRBYGE(&curve, &nopts, range ? &option : nullptr, range ? &range : nullptr, &made, &err);
  delete_tag(range);
  if (err != 0 || made <= 0) {
    progress_error("Error %d in creating body from curve id %d\n", err, gco_id);
    run_status.write_status = 1;
    return -1;
  }
  *body = made;
  if (ps_bridge_options.nocheck) return 0;
  int code = 0;
  const int faults = check_body(made, &code);
  if (faults == 0) return 0;
  if (faults >= 2)
    progress_error("Wire body creation - CHCKEN gives %d errors \n", faults);
  else
    progress_error("Wire body creation - CHCKEN error %d\n", code);
  run_status.write_status = 1;
  return -1;
}

// Wraps the face in a temporary solid so that wr_open_solid_ps can do the work, then restores the
// block on success and failure alike.
int wr_face_sheet_ps(gco_block* block, int gco_id, std::vector<int>* tags, int* count) {
  tags->clear();
  *count = 0;
  if (gco_slot_type(block, gco_id) != GCO_FACE) return -1;
  // Room for one more slot must exist before the reference below is taken, since growing can move
  // the slot array.
  if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) return -1;
  // A one-face open solid after the block's entities, for this call only.
  const int solid = block->count;
  const int32_t nfaces = 1, face = gco_id;
  gco_slot& s = block->slots[solid];
  s = gco_slot{};
  s.id = 0;
  s.header = create_entity_header(600, GCO_OSOLID, 0, 'm', 'y', 'y', 'n');
  s.record = create_bsolid(2400, 0, 1, &nfaces, &face);
  block->count = solid + 1;
  int rc = -1;
  // If the header or the record could not be made, the writer is skipped and rc stays -1, but the
  // cleanup below still runs.
  if (s.header && s.record) {
    open_solid_count_rec counts;
    rc = wr_open_solid_ps(block, solid, tags, &counts);
  }
  // The slot is indexed afresh here instead of through s, which would dangle if the array had
  // moved during the writer call. Deleting the solid frees its own header and record; the face is
  // named in it only by its id.
  delete_gco_entity(block->slots, solid);
  block->slots[solid] = gco_slot{};
  // The count goes back only when this solid is still the last entry; anything added behind it
  // would otherwise be cut off.
  if (block->count == solid + 1) block->count = solid;
  *count = static_cast<int>(tags->size());
  // A writer that reports success but yields no body counts as a failure.
  return rc == 0 && *count > 0 ? 0 : -1;
}

// Tries the face as a proper sheet first and falls back to the surface-and-wire assembly only when
// that fails and the option allows it. In both cases the main tag is the first in tags.
int wr_face_ps(gco_block* block, int gco_id, std::vector<int>* tags, int* count) {
  *count = 0;
  if (wr_face_sheet_ps(block, gco_id, tags, count) == 0 && !tags->empty()) {
    progress_write("gco id %d PS id %d ent type face body\n", gco_id, (*tags)[0]);
    *count = 1;
    return 0;
  }
  tags->clear();
  *count = 0;
  const int slot_id = slot_id_of(block, gco_id);
  progress_error("Failure to create PS face ");
  progress_blank(" %s %d\n", prefix_text(), slot_id);
  // Set before the fallback is tried, so the run reports a write error even when the wire assembly
  // then succeeds.
  run_status.write_status = 1;
  if (ps_bridge_options.create_wire_code != CREATE_WIRE_ON) return -1;
  progress_info("Attempting to transfer face geometry as surface and wire body\n");
  int assembly = -1;
  if (create_face_wire_assembly_ps(block, gco_id, &assembly) != 0 || assembly <= 0) {
    progress_error("Failure to create wire for face");
    progress_blank(" face %s %d\n", prefix_text(), slot_id);
    return -1;
  }
  tags->assign(1, assembly);
  progress_write("gco %s %d PS id %d ent type wire body\n", prefix_text(), slot_id, assembly);
  *count = 1;
  return 0;
}

int create_tcyl_sheet_ps(gco::tcylinder* t, int surface, int* body) {
  *body = 0;
  // The cast is valid only behind the type test; any other kind of directrix leaves d null and is
  // refused below.
  const gco::string* d = t && t->directrix && t->directrix->curve_type == GCO_STRING
                             ? static_cast<const gco::string*>(t->directrix->curve)
                             : nullptr;
  if (!d || d->nsections < 1 || !d->sections || d->sections[0].npoints < 2 ||
      !d->sections[0].points) {
    progress_error("Error in bounding of tcyl sheet - directrix\n");
    return -1;
  }
  const double* d0 = d->sections[0].points;
  // Points are packed as x, y, z, so the second starts three values on. Only these first two
  // points of the first section are read.
  const double* d1 = d0 + 3;
  // The generator at the directrix's two ends, the far one run backwards so that the loop
  // goes round the face.
  use_geometry near_end, far_end;
  if (create_moved_generator_curve_ps(t->curve, 1, d0, &near_end.curve) != 0 ||
      create_moved_generator_curve_ps(t->curve, -1, d1, &far_end.curve) != 0)
    return -1;
  double t0 = 0.0, t1 = 0.0, s0[3] = {0, 0, 0}, e0[3] = {0, 0, 0};
  int err = 0;
  // The ends of the generator are measured on the kernel curve, so s0 and e0 are already in kernel
  // units and need no scaling. Each call runs only while err is 0, so the first error is the one
  // reported.
  ENCUPA(&near_end.curve, &t0, &t1, &err);
  if (err == 0) ENPOPC(&near_end.curve, &t0, s0, &err);
  if (err == 0) ENPOPC(&near_end.curve, &t1, e0, &err);
  double v[3], s1[3], e1[3], gap = 0.0;
  for (int k = 0; k < 3; ++k) {
    // The directrix comes from the record in model units and must be divided before it is added to
    // kernel points: from (0, 0, 0) to (0, 0, 50) at scale 1000 gives v = (0, 0, 0.05).
    v[k] = (d1[k] - d0[k]) / ps_length_scale;
    s1[k] = s0[k] + v[k];
    e1[k] = e0[k] + v[k];
    gap += (e0[k] - s0[k]) * (e0[k] - s0[k]);
  }
  // Shares err with the calls around it: after a failure it does nothing, so one test before the
  // sheet is built covers them all.
  auto point = [&err](const double* p, int* tag) {
    if (err == 0) CRCAPO(&p[0], &p[1], &p[2], tag, &err);
  };
  point(s0, &near_end.point);
  std::vector<int> loops;
  std::vector<use_geometry> uses;
  // The generator counts as closed when its two ends lie within the kernel's session precision of
  // each other. There is then no ruling to follow and the face has two separate loops.
  if (std::sqrt(gap) <= PSK_SESSION_PRECISION) {
    // A closed generator: a ring at each end.
    point(s1, &far_end.point);
    loops = {1, 1};
    uses = {near_end, far_end};
  } else {
    // Along the generator, up the ruling at its end, back along it, down the first ruling.
    use_geometry up, down;
    const double back[3] = {-v[0], -v[1], -v[2]};
    if (err == 0) CRLICU(e0, v, &up.curve, &err);
    if (err == 0) CRLICU(s1, back, &down.curve, &err);
    point(e0, &up.point);
    // The far generator runs backwards, so its use starts at e1, not s1. In the same way each
    // point here is the start of its use: e0 for up, s1 for down.
    point(e1, &far_end.point);
    point(s1, &down.point);
    loops = {4};
    // The order matters: an edge ends at the start vertex of the use after it, so the uses must
    // run head to tail, s0 to e0 to e1 to s1 and back to s0.
    uses = {near_end, up, far_end, down};
  }
  if (err != 0) {
    progress_error("Error %d in bounding of tcyl sheet\n", err);
    return -1;
  }
  return sheet_on_loops_ps(surface, 1, loops, uses, body);
}

int wr_swept_surface_ps(gco_block* block, int gco_id, int* body) {
  *body = -1;
  const int type = gco_slot_type(block, gco_id);
  if (type == GCO_PSURFACE) return create_sheet_ps(block->slots, gco_id, body);
  if (type != GCO_TCYLINDER && type != GCO_SREVOLUTION) return -1;
  gco_slot& slot = block->slots[gco_id];
  // The kernel's own swept or spun surface first.
  int surface = 0, sheet = 0;
  bool made = false;
  if (type == GCO_TCYLINDER) {
    // The kernel's swept surface runs on without end along the directrix: the sheet on it
    // takes the record's own bounds.
    auto* t = static_cast<gco::tcylinder*>(slot.record);
    // The conditions run in order and stop at the first failure, so the sheet is attempted only on
    // a surface that was made.
    made = create_tcyl_ps(t, &surface) == 0 && surface > 0 &&
           create_tcyl_sheet_ps(t, surface, &sheet) == 0 && sheet > 0;
  } else {
    // The spun surface over the record's own range, made from a copy so that the block keeps
    // the entity as it is.
    auto* r = static_cast<gco::srevolution*>(slot.record);
    gco::srevolution* spun = copy_srevolution(&r);
    made = spun && create_srev_sheet_surface_ps(spun, &surface) == 0 && surface > 0 &&
           create_surface_sheet_ps(surface, &sheet) == 0 && sheet > 0;
    // The kernel surface no longer needs the copy, so it is freed whether or not the sheet was
    // made.
    if (spun) free_srevolution(&spun);
  }
  if (made) {
    *body = sheet;
    return 0;
  }
  // Else the entity becomes a NURBS psurface in the block, and that is written.
  gco::psurface* ps = nullptr;
  int rc = 0;
  if (type == GCO_TCYLINDER) {
    rc = tcyl_to_psurface(static_cast<const gco::tcylinder*>(slot.record), &ps);
  } else {
    rc = srev_to_psurface(static_cast<const gco::srevolution*>(slot.record), &ps);
  }
  // The old record is still in place at this point, so a failed conversion leaves the entity as it
  // was.
  if (rc != 0 || !ps) return rc != 0 ? rc : -1;
  if (type == GCO_TCYLINDER) {
    gco::tcylinder* t = static_cast<gco::tcylinder*>(slot.record);
    free_tcylinder(&t);
  } else {
    gco::srevolution* r = static_cast<gco::srevolution*>(slot.record);
    free_srevolution(&r);
  }
  // Record and header type must change together, since the type decides how the record is read and
  // freed. From here on the rest of the run sees this id as a psurface.
  slot.record = ps;
  slot.header->type = GCO_PSURFACE;
  return create_sheet_ps(block->slots, gco_id, body);
}

void face_sheet_topology(const std::vector<int>& edges_per_loop, std::vector<int>* classes,
                         std::vector<std::vector<int>>* children) {
  const int L = static_cast<int>(edges_per_loop.size());
  int E = 0;
  for (int n : edges_per_loop) E += n;
  // Four fixed entities (body, shell, two faces), each loop twice, and an edge and a vertex per
  // use. Loops of {1, 1} give 12: loops 5 and 6, rubber loops 7 and 8, edges 9 and 10, vertices 11
  // and 12.
  const int n = 2 * L + 2 * E + 4;
  classes->assign(static_cast<size_t>(n), 0);
  children->assign(static_cast<size_t>(n), {});
  // Identifiers count from 1 and the vectors from 0; these two helpers keep that shift in one
  // place.
  auto at = [&](int id) -> std::vector<int>& { return (*children)[static_cast<size_t>(id - 1)]; };
  auto cls = [&](int id, int c) { (*classes)[static_cast<size_t>(id - 1)] = c; };
  const int first_loop = 5, first_rubber_loop = L + 5, first_edge = 2 * L + 5,
            first_vertex = 2 * L + 5 + E;
  cls(1, PSK_CLASS_BODY);
  at(1) = {2};
  cls(2, PSK_CLASS_SHELL);
  at(2) = {3, 4};
  cls(3, PSK_CLASS_FACE);
  cls(4, PSK_CLASS_FACE);
  // Uses consumed by the loops before this one, so edge and vertex numbers run on across loops.
  int use = 0;
  for (int l = 0; l < L; ++l) {
    const int loop = first_loop + l, rubber = first_rubber_loop + l;
    cls(loop, PSK_CLASS_LOOP);
    cls(rubber, PSK_CLASS_LOOP);
    at(3).push_back(loop);
    at(4).push_back(rubber);
    const int k = edges_per_loop[static_cast<size_t>(l)];
    // For a single loop of four, the edges are 7 to 10 and the vertices 11 to 14. Edge 7 gets {11,
    // 12}, and edge 10 wraps round to {14, 11}, which closes the loop.
    for (int j = 0; j < k; ++j) {
      const int edge = first_edge + use + j;
      at(loop).push_back(edge);
      // Putting each negated edge in front reverses the loop: 7, 8, 9, 10 becomes -10, -9, -8, -7.
      // Each edge is thus used once in each direction, as a closed shell needs.
      at(rubber).insert(at(rubber).begin(), -edge);
      cls(edge, PSK_CLASS_EDGE);
      // Its own use's vertex, then the next use's (the loop's first for the last); the edge
      // of a one-use loop closes on its one vertex, named once.
      if (k == 1)
        at(edge) = {first_vertex + use};
      else
        at(edge) = {first_vertex + use + j, first_vertex + use + (j + 1) % k};
      cls(first_vertex + use + j, PSK_CLASS_VERTEX);
    }
    use += k;
  }
}

int create_face_sheet_ps(gco_block* block, int gco_id, int* body) {
  *body = 0;
  const gco::face* f = gco_record_of<gco::face>(block, gco_id, GCO_FACE);
  const int uses = f ? face_edge_use_count(f) : -1;
  // A face without a readable record, with an invalid use count or with a missing surface is
  // refused before any kernel geometry is made.
  if (!f || uses < 0 || !gco_slot_at(block, f->surfid)) {
    progress_error("Error in creation of surface id %d for face %d\n", f ? f->surfid : -1, gco_id);
    return -1;
  }
  // The surface from a copy of its slot; a reversed face turns the copy over, so a surface
  // other faces share stays as it is in the block.
  int surface = 0, sense = 1;
  {
    slot_copy copy(block, f->surfid);
    const char* kind = " ";
    // A reversed face is handled in one of two ways: the copy is turned over and attached with
    // sense 1, or, when it cannot be turned, it is used as it stands and attached with sense 0.
    // Doing both would cancel out.
    if (copy.made && f->dirn < 0 && reverse_surface(copy.slot) != 0) sense = 0;
    if (!copy.made || create_surface_ps(copy.slot, &kind, &surface) != 0 || surface <= 0) {
      progress_error("Error in creation of surface id %d for face %d\n", f->surfid, gco_id);
      return -1;
    }
    write_gco_tag_map_line(f->surfid, slot_id_of(block, f->surfid), surface, 0, kind);
  }
  // A curve in the direction of each use and a point where the use starts.
  std::vector<use_geometry> geometry(static_cast<size_t>(uses));
  for (int i = 0; i < uses; ++i) {
    const gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[i], GCO_EDGE);
    const int curve_id = e ? e->curvid : -1;
    const int forward = f->direction[i] > 0;
    const char* kind = " ";
    {
      slot_copy copy(block, curve_id);
      if (!e || !copy.made ||
          create_curve_ps(copy.slot, forward ? 1 : -1, &kind, &geometry[i].curve) != 0 ||
          geometry[i].curve <= 0) {
        progress_error("Error in creation of curve id %d for face %d\n", curve_id, gco_id);
        return -1;
      }
    }
    // The evaluation uses the curve in the block, which keeps its own direction, over 0 to 1. A
    // use that runs backwards therefore starts at the curve's end, parameter 1.
    const double t = forward ? 0.0 : 1.0;
    double p[3];
    if (eval_gco_curve(block, curve_id, 1, &t, 1, p) != 0) {
      progress_error("Error in evaluation of vertex for curve id %d for face %d\n", curve_id,
                     gco_id);
      return -1;
    }
    // (create_point_ps scales the model coordinates itself.)
    if (create_point_ps(p[0], p[1], p[2], &geometry[i].point) != 0) {
      progress_error("Error in creation of vertex for curve id %d for face %d\n", curve_id, gco_id);
      return -1;
    }
  }
  // One count per loop, for ndom loops. Together they must cover the uses gathered above in the
  // same order, since geometry is matched to edges by position.
  std::vector<int> loop_counts(f->nedges, f->nedges + f->ndom);
  if (sheet_on_loops_ps(surface, sense, loop_counts, geometry, body) != 0) return -1;
  if (ps_bridge_options.nocheck) return 0;
  int code = 0;
  // The check comes last, on the finished sheet. With faults the caller gets 0 for the body, and
  // run_status is not set here.
  const int faults = check_body(*body, &code);
  if (faults == 0) return 0;
  *body = 0;
  if (faults >= 2)
    progress_error("Sheet body face creation - CHCKEN gives %d errors \n", faults);
  else
    progress_error("Sheet body face creation - CHCKEN error %d\n", code);
  return -1;
}
