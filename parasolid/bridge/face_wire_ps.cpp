/*
 * Keeps the geometry of a face as separate bodies under one assembly: a sheet for the surface and
 * a wire for each edge use. The entry routine changes two interface parameters, makes the
 * assembly, runs the surface and edge helpers and puts the parameters back. For a wire, the curve
 * and points come first, then the topology, and then the two are joined, checked and added to the
 * assembly. A failure in a helper is reported and marks the write status, and the work goes on
 * with the next loop.
 */
#include "parasolid/bridge/face_wire_ps.h"

#include <vector>

#include "brep/check/surface_reversal.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_eval.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

void failed() { run_status.write_status = 1; }

// Reports a body check: one fault by its token, more by their count.
void check_body(int body, const char* many, const char* one) {
  if (ps_bridge_options.nocheck) return;
  const int zero = 0;
  int count = 0, states = 0, ents = 0, posns = 0, ifail = 0;
  CHCKEN(&body, &zero, &zero, &count, &states, &ents, &posns, &ifail);
  if (ifail != 0 || count <= 0) return;
  if (count > 1) {
    progress_error(many, count);
  } else {
    int token = 0;
    // List positions start at 1. The token is read only for a single fault, where the first entry
    // is the whole answer.
    const int first = 1, n = 1;
    GTINLI(&states, &first, &n, &token, &ifail);
    progress_error(one, token);
  }
  failed();
}

bool add_instance(int assembly, int body, const char* message) {
  const int none = 0, type = 5071;
  int instance = 0, ifail = 0;
  CREINS(&assembly, &body, &none, &type, &instance, &ifail);
  if (ifail != 0) {
    progress_error("%s", message);
    failed();
    return false;
  }
  return true;
}

void add_surface_sheet(gco_block* block, const gco::face* f, int face_id, int assembly) {
  gco_slot* ss = gco_slot_at(block, f->surfid);
  if (ss && ss->header && ss->header->type == GCO_PLANE) return;
  bool reversed = false;
  // A face that runs against its surface (dirn 0 or less) needs the surface turned round. This
  // changes the record in the block, and reversed notes whether it worked, so that only a real
  // reversal is undone.
  if (ss && f->dirn <= 0) reversed = reverse_surface(ss) == 0;
  const char* kind = " ";
  int stag = 0;
  int made = -1;
  if (ss) {
    // The creator works on a copy of the slot, so changes to the slot's own fields do not reach
    // the block.
    gco_slot copy = *ss;
    made = create_surface_ps(&copy, &kind, &stag);
  }
  // Must stay ahead of the test of made, whose early return would otherwise leave the block's
  // surface reversed.
  if (reversed) reverse_surface(ss);
  if (made != 0) {
    progress_error("Error in creation of surface id %d for face %d\n", f->surfid, face_id);
    failed();
    return;
  }
  // made is 0 only when ss was found, so ss needs no further test here.
  write_gco_tag_map_line(f->surfid, ss->id, stag, 0, kind);
  const int zero = 0;
  int body = 0, ifail = 0;
  CRBYGE(&stag, &zero, &zero, &zero, &body, &ifail);
  if (ifail != 0) {
    progress_error("Error %d in creating body from surface\n", ifail);
    failed();
    return;
  }
  check_body(body, "Sheet body face creation - CHCKEN gives %d errors \n",
             "Sheet body face creation - CHCKEN error %d\n");
  add_instance(assembly, body, "  Error adding Sheet Body instance\n");
}

// One edge use as a wire body of one edge and two vertices. false after its message.
bool add_edge_wire(gco_block* block, int edge_id, int use_dir, int face_id, int assembly) {
  const gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  gco_slot* cs = e ? gco_slot_at(block, e->curvid) : nullptr;
  const int curve_id = e ? e->curvid : -1;
  const char* kind = " ";
  int ctag = 0;
  gco_slot copy = cs ? *cs : gco_slot{};
  if (!cs || create_curve_ps(&copy, use_dir, &kind, &ctag) != 0) {
    progress_error("Error in creation of curve id %d for face %d\n", curve_id, face_id);
    return false;
  }
  // The ends are evaluated in the order of use, 1 before 0 for a reversed edge, so points[0] is
  // where the wire starts and points[1] where it ends.
  const double params[2] = {use_dir < 0 ? 1.0 : 0.0, use_dir < 0 ? 0.0 : 1.0};
  double ends[6] = {0, 0, 0, 0, 0, 0};
  if (eval_gco_curve(block, curve_id, 2, params, 1, ends) != 0) {
    progress_error("Error in evaluation of vertex for curve id %d for face %d\n", curve_id, face_id);
    return false;
  }
  int points[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    if (create_point_ps(ends[3 * k], ends[3 * k + 1], ends[3 * k + 2], &points[k]) != 0) {
      progress_error("Error in creation of vertex for curve id %d for face %d\n", curve_id, face_id);
      return false;
    }
  }
  // Body, shell, face, loop (the edge both ways), edge, two vertices.
  const int classes[7] = {5006, 5005, 5004, 5003, 5002, 5001, 5001};
  const int ids[7] = {1, 2, 3, 4, 5, 6, 7};
  // Entry k lists the children of item ids[k], and a negative id uses the child backwards. Loop 4
  // goes along edge 5 and back, which closes it round a single edge. The vertices have no children
  // and keep 0 as their list.
  const std::vector<std::vector<int>> kids = {{2}, {3}, {4}, {5, -5}, {6, 7}, {}, {}};
  int lclasses = 0, lids = 0, lkids = 0;
  std::vector<int> kid_lists(7, 0);
  for (int k = 0; k < 7; ++k)
    if (!kids[k].empty() &&
        create_int_list_ps(kids[k].data(), static_cast<int>(kids[k].size()), &kid_lists[k]) != 0)
      return false;
  if (create_int_list_ps(classes, 7, &lclasses) != 0 || create_int_list_ps(ids, 7, &lids) != 0 ||
      create_tag_list_ps(kid_lists.data(), 7, &lkids) != 0)
    return false;
  const int option = 15203;
  int result = 0, state = 0, bad = 0, ifail = 0;
  CRTOBY(&option, &lclasses, &lids, &lkids, &result, &state, &bad, &ifail);
  // CRTOBY answers through both ifail and state, and both must be good before result is read.
  if (ifail != 0 || state != PSK_CRTOBY_OK) {
    progress_error("CRTOBY error %d ret code %d\n", ifail, state);
    return false;
  }
  int tags[7] = {0};
  const int first = 1, seven = 7;
  // The tags are taken in the order of ids: tags[0] is the body, tags[4] the edge, tags[5] and
  // tags[6] its vertices. The attachments below depend on this, so a change to the tables above
  // must be carried over to these indices.
  GTTGLI(&result, &first, &seven, tags, &ifail);
  if (ifail != 0) {
    progress_error("Error %d in reading list of topology tags\n", ifail);
    return false;
  }
  const int sense = 1;
  ATTGEO(&tags[4], &ctag, &sense, &ifail);
  if (ifail != 0) {
    progress_error("Error %d in attaching curve to edge\n", ifail);
    return false;
  }
  for (int k = 0; k < 2; ++k) {
    ATTGEO(&tags[5 + k], &points[k], &sense, &ifail);
    if (ifail != 0) {
      progress_error("Error %d in attaching point to vertex\n", ifail);
      return false;
    }
  }
  check_body(tags[0], "Wire body face creation - CHCKEN gives %d errors \n",
             "Wire body face creation - CHCKEN error %d\n");
  add_instance(assembly, tags[0], "  Error adding wire body instance\n");
  return true;
}

}  // namespace

int create_face_wire_assembly_ps(gco_block* block, int face_id, int* assembly) {
  *assembly = -1;
  const int p12 = 12, p10 = 10;
  int old12 = 0, old10 = 0, ifail12 = 0, ifail10 = 0;
  double r12 = 0.0, r10 = 0.0;
  OUINTP(&p12, &old12, &r12, &ifail12);
  OUINTP(&p10, &old10, &r10, &ifail10);
  // The parameters are changed only when both old values could be read, since otherwise there
  // would be nothing to go back to.
  const bool set = ifail12 == 0 && ifail10 == 0;
  if (set) {
    const int one = 1, zero = 0;
    int e12 = 0, e10 = 0;
    SEINTP(&p12, &one, &r12, &e12);
    SEINTP(&p10, &zero, &r10, &e10);
    if (e12 != 0 || e10 != 0)
      progress_error("Errors in applying nocheck requirements for ATTGEO %d %d\n", e12, e10);
  }
  // Each return from here on has to call this first, or the changed parameters would stay in force
  // for the rest of the session. It does nothing when they were not changed.
  auto restore = [&] {
    if (!set) return;
    int e12 = 0, e10 = 0;
    SEINTP(&p12, &old12, &r12, &e12);
    SEINTP(&p10, &old10, &r10, &e10);
    if (e12 != 0 || e10 != 0)
      progress_error("Errors in resetting nocheck requirements for ATTGEO %d %d\n", e12, e10);
  };

  const int type = 5051;
  int assy = 0, ifail = 0;
  CREASS(&type, &assy, &ifail);
  // A missing face takes the same exit as a refused assembly, with *assembly still -1.
  const gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (ifail != 0 || !f) {
    screen_message("  Error creating assembly when processing face %d as wire body\n", face_id);
    progress_error("  Error creating assembly when processing face %d as wire body\n", face_id);
    failed();
    restore();
    return -1;
  }
  *assembly = assy;
  add_surface_sheet(block, f, face_id, assy);
  // Edges and directions of all loops lie in one run, and at is where the current loop begins:
  // with 4 and 3 edges the second loop starts at 4.
  int at = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int n = f->nedges[l];
    for (int k = 0; k < n; ++k) {
      const int eid = f->edgeptr[at + k];
      if (eid <= 0) continue;
      // A failed edge ends its loop, not the face. at moves on by the full n afterwards, so the
      // next loop still starts in the right place.
      if (!add_edge_wire(block, eid, f->direction[at + k], face_id, assy)) {
        failed();
        break;
      }
    }
    at += n;
  }
  restore();
  return 0;
}
