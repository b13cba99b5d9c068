/*
 * Turns kernel shells into slots: faces bound into a B-rep solid, a single face as an open solid
 * of its own, wire edges as free-standing curves, a lone vertex as a point. RD_shell_group drives
 * the B-rep path: RD_shell reads the faces, the solid record is built over them, and only then are
 * faces split, defined, validated or removed, because removal works on the solid. New entities go
 * in at *top, which is advanced past them, so helpers that append through a block view need their
 * count copied back.
 */
#include "parasolid/reader/shells_rd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/prep/read_solid_validation.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/curve_edit.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/edges_rd.h"
#include "parasolid/reader/face_definition_rd.h"
#include "parasolid/reader/faces_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"


namespace {

constexpr int CLS_FACE = 5004, CLS_LOOP = 5003, CLS_EDGE = 5002, CLS_VERTEX = 5001,
              CLS_POINT = 2001;
constexpr int ERR_NO_SURFACE = 96;
constexpr int CLASS_CONE = 4003, CLASS_SPHERE = 4004, CLASS_TORUS = 4005;

// 0 stands for an id below 0, a slot without a header or a slot without a record, so a caller that
// gets the type it expects can cast the record without further tests. The id must lie inside the
// array; that is not checked.
int slot_type(const gco_slot* slots, int id) {
  return id >= 0 && slots[id].header && slots[id].record ? slots[id].header->type : 0;
}

// Entities of one class of an entity: the count (and the tags when wanted). 0 or the
// kernel's error word.
int kernel_list(int entity, int cls, int* count, std::vector<int>* tags) {
  int list = 0, err = 0;
  *count = 0;
  IDCOEN(&entity, &cls, &list, count, &err);
  if (err) return err;
  if (tags) {
    tags->assign(static_cast<size_t>(std::max(*count, 0)), 0);
    // The items are asked for from number 1 on; an empty list skips the call and leaves the vector
    // empty.
    if (*count > 0) {
      const int one = 1;
      GTTGLI(&list, &one, count, tags->data(), &err);
    }
  }
  // The list is deleted before err is returned, so a failed GTTGLI does not leave it behind in the
  // kernel.
  ps_read_delete_list(list);
  return err;
}

// Gives both vertices of each edge of the face's real uses the solid, flags their curves
// and the face's surface 'g'; other uses become 0 when clear_other is set, lone vertices
// get the solid otherwise.
void link_face(gco_slot* slots, int face_id, int solid_id, bool clear_other) {
  if (slot_type(slots, face_id) != GCO_FACE) return;
  auto* f = static_cast<gco::face*>(slots[face_id].record);
  f->solid = solid_id;
  // A face whose slot id is negative gets its solid but its uses are not followed.
  if (slots[face_id].id < 0) return;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    // A use above 0 is an edge slot, one below 0 a lone vertex at the negated slot (-12 is the
    // vertex in slot 12), and 0 is empty. With clear_other set the middle branch takes whatever is
    // not an edge, so the vertex branch runs only without it.
    const int e = f->edgeptr[i];
    if (e > 0 && slot_type(slots, e) == GCO_EDGE) {
      auto* ed = static_cast<gco::edge*>(slots[e].record);
      for (int k = 0; k < 2; ++k)
        if (slot_type(slots, ed->vertid[k]) == GCO_VERTEX)
          static_cast<gco::vertex*>(slots[ed->vertid[k]].record)->solid = solid_id;
      if (slot_type(slots, ed->curvid) != 0) slots[ed->curvid].header->subordinate = 'g';
    } else if (clear_other) {
      f->edgeptr[i] = 0;
    } else if (e < 0 && slot_type(slots, -e) == GCO_VERTEX) {
      static_cast<gco::vertex*>(slots[-e].record)->solid = solid_id;
    }
  }
  if (slot_type(slots, f->surfid) != 0) slots[f->surfid].header->subordinate = 'g';
}

int face_loop_count(const gco_slot* slots, int face_id) {
  // A slot that holds no face counts as 0 loops, so the callers' test for at most one loop also
  // passes over faces that have gone.
  return slot_type(slots, face_id) == GCO_FACE ? static_cast<const gco::face*>(slots[face_id].record)->ndom : 0;
}

// Kernel class that the GCO surface type of a face stands for.
int class_of_gco_type(int type) {
  // Cone, sphere and torus are the classes the later steps here single out; another type passes
  // through as it is.
  switch (type) {
    case GCO_CONE: return CLASS_CONE;
    case GCO_SPHERE: return CLASS_SPHERE;
    case GCO_TORUS: return CLASS_TORUS;
    default: return type;
  }
}

}  // namespace

// On entry *face_count is the room in face_ids and classes (0 or less: no limit), on return the
// number of faces kept; the two arrays are filled in parallel. Returns the sum of the nonzero
// rd_face results, or the value of the error report when the kernel cannot list the faces.
int RD_shell(int shell, gco_slot* slots, int capacity, int* top, int* face_count, int* face_ids,
             int* classes) {
  const int sid = ps_read_identifier(shell);
  if (ps_read_tracing()) progress_read("   RD_shell id %d\n", sid);
  // Handed to each rd_face as the start of its search range, so faces of this shell can share
  // edges and vertices with one another but not with slots from before the call.
  const int start = *top;
  const int room = *face_count;
  *face_count = 0;
  int n = 0;
  std::vector<int> faces;
  int list = 0, err = 0;
  const int cls = CLS_FACE;
  IDCOEN(&shell, &cls, &list, &n, &err);
  if (err) return report_ps_error2("Error %d in identifying face list for shell id %d\n", err, sid);
  faces.assign(static_cast<size_t>(std::max(n, 0)), 0);
  if (n > 0) {
    const int one = 1;
    GTTGLI(&list, &one, &n, faces.data(), &err);
  }
  ps_read_delete_list(list);
  if (err) return report_ps_error2("Error %d in identifying faces for shell id %d\n", err, sid);
  int result = 0, kept = 0;
  std::vector<int> retry;
  for (int face : faces) {
    int fid = 0, type = 0;
    const int r = rd_face(face, slots, capacity, top, start, &fid, &type);
    if (r != 0) {
      result += r;
      retry.push_back(face);
      continue;
    }
    // Once the room is used up a face is still read into slots but no longer listed.
    if (room <= 0 || kept < room) {
      face_ids[kept] = fid;
      classes[kept] = type;
      ++kept;
    }
    if (type == CLASS_SPHERE) tilt_sphere_face_pole(fid, slots);
  }
  *face_count = kept;
  // The failed faces are tried again after the loop, each as an open solid of its own with its own
  // search start. They are not added to face_ids, and the outcome of the retry does not change the
  // result.
  for (int face : retry) RD_single_face(face, slots, capacity, top);
  return result;
}

// Reads one face into an open solid: the face record, the split at the poles for a sphere, the
// definition, the uv edges, then the solid slot over the face and the faces made from it. Returns
// 0, or -1 after giving back the slots from entry up to *top.
int RD_single_face(int face, gco_slot* slots, int capacity, int* top) {
  const int id = ps_read_identifier(face);
  const int entry = *top;
  int fid = 0, cls = 0;
  auto fail = [&]() {
    free_read_slots(slots, entry, top);
    return -1;
  };
  if (rd_face(face, slots, capacity, top, entry, &fid, &cls) != 0) {
    report_ps_error2("Error in creating single face - face_id %d (tag %d)\n", id, face);
    return fail();
  }
  if (cls == CLASS_SPHERE) {
    // The view carries its own count. Slots the split appends show up in blk.count and must be
    // copied to *top, or the next entity would be written over them.
    gco_block blk = fixed_block_view(slots, *top, capacity);
    if (split_edges_at_degenerate(fid, &blk) != 0) return fail();
    *top = blk.count;
  }
  if (rd_face_definition(slots, capacity, top, fid, cls) != 0) {
    report_ps_error("Error in processing single face edges - face id %d\n", id);
    return fail();
  }
  // The face-id list grows with the split (room for 3n + 40 at the start).
  const int n = face_edge_use_count(static_cast<gco::face*>(slots[fid].record));
  std::vector<int> new_faces;
  new_faces.reserve(static_cast<size_t>(3 * std::max(n, 0) + 40));
  {
    gco_block blk = fixed_block_view(slots, *top, capacity);
    int lowest = entry, made = 0;
    const int r = create_face_uv_edges(&blk, fid, &lowest, top, &made, &new_faces);
    if (r != 0) {
      report_ps_error("Error in processing single face - face id %d\n", id);
      return fail();
    }
    *top = std::max(*top, blk.count);
    // The smaller of made and the list's length counts, and never less than 0: made 5 with 3
    // entries in the list keeps 3.
    new_faces.resize(static_cast<size_t>(std::max(0, std::min<int>(made, static_cast<int>(new_faces.size())))));
  }
  // The solid itself still needs a slot at *top.
  if (*top + 1 > capacity) {
    report_slot_overflow(capacity, *top + 1);
    return fail();
  }
  // The face read comes first and is skipped when the list of new faces names it again, so the
  // solid does not hold it twice.
  std::vector<int32_t> ids{fid};
  for (int x : new_faces)
    if (x != fid) ids.push_back(x);
  const int32_t nf = static_cast<int32_t>(ids.size());
  gco::bsolid* b = create_bsolid(2400, 1, 1, &nf, ids.data());
  const int me = *top;
  if (!b || put_read_slot(slots, me, GCO_OSOLID, 'n', id, b)) {
    // The slot owns the record only once put_read_slot has succeeded; on failure it is still ours
    // to free.
    free_bsolid(&b);
    return fail();
  }
  ++*top;
  // With clear_other set, uses that are not edges become 0 in each face of the solid.
  for (int x : ids) link_face(slots, x, me, true);
  return 0;
}

// Reads each face that has a surface as a separate open solid through RD_single_face, so the faces
// share no edges. A shell without faces gives -2. A face that fails sets the run's read status and
// the loop goes on with the next one.
int RD_shell_faces(int shell, gco_slot* slots, int capacity, int* top) {
  const int sid = ps_read_identifier(shell);
  if (ps_read_tracing()) progress_read("   RD_shell_faces id %d\n", sid);
  int n = 0, list = 0, err = 0;
  const int cls = CLS_FACE;
  IDCOEN(&shell, &cls, &list, &n, &err);
  if (err) {
    ps_read_delete_list(list);
    return report_ps_error2("Error %d in identifying face list for shell id %d\n", err, sid);
  }
  if (n <= 0) {
    ps_read_delete_list(list);
    progress_info("Shell has no faces \n");
    return -2;
  }
  std::vector<int> faces(static_cast<size_t>(n));
  const int one = 1;
  GTTGLI(&list, &one, &n, faces.data(), &err);
  ps_read_delete_list(list);
  if (err) return report_ps_error2("Error %d in identifying faces for shell id %d\n", err, sid);
  int status = 0;
  for (int face : faces) {
    int surf = 0, sense = 0, e = 0;
    // Asked only for its error word: a face without a surface is passed over here, before
    // RD_single_face would count it as a failure.
    IDSOFF(&face, &surf, &sense, &e);
    if (e == ERR_NO_SURFACE) {
      if (ps_read_tracing()) {
        const int fid = ps_read_identifier(face);
        progress_read("      rd_face id %d (tag %d)\n", fid, face);
        progress_read("      face id %d (tag %d) has no geometry - rubber face\n \n", fid, face);
      }
      status = 0;
      continue;
    }
    if (RD_single_face(face, slots, capacity, top) == 0) {
      status = 0;
    } else {
      run_status.read_status = 1;
      status = e;
    }
  }
  return status;
}

namespace {

// Steps 5 and 6 of the wire readers over the edge tags. kind_line: the closing line names
// the kind of a single slot.
int read_wire_edges(int body, int shell, const std::vector<int>& edges, gco_slot* slots,
                    int capacity, int* top, bool kind_line) {
  // Serves as the search start for the edge curves, as the point to roll back to when the status
  // is not 0, and as the first slot named in the closing message.
  const int entry = *top;
  int status = 0;
  for (int edge : edges) {
    int curve = 0, err = 0;
    IDCOFE(&edge, &curve, &err);
    if (err) return report_ps_error2("Error %d in identifying curve for wire body edge id %d\n", err,
                                     ps_read_identifier(edge));
    const int me = *top;
    status = rd_edge_curve_ps(edge, slots, top, entry);
    // When *top has not moved, no slot was appended and slots[me] holds nothing to relabel.
    if (status != 0 || *top <= me) continue;
    // The flag and id the curve was read with are replaced: it stands free of any B-rep, and its
    // slot id becomes the tag of the kernel curve.
    slots[me].header->subordinate = 'n';
    slots[me].id = curve;
    const int colour = rd_face_colour_ps(edge);
    if (colour > 0) {
      gco_block blk = fixed_block_view(slots, *top, capacity);
      add_colour_attr(&blk, me, 100, colour);
    }
    if (slots[me].header->type == GCO_PCURVE) {
      int type = 0, e2 = 0;
      double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
      OUTCUR(&curve, &type, p, d1, d2, &v1, &v2, &e2);
      auto* pc = static_cast<gco::pcurve*>(slots[me].record);
      // A pcurve is exchanged for a simpler record when the kernel curve is of type 3002 (tried as
      // an arc) or 3001 (tried as a line) and fits within 1e-7; otherwise it stays a pcurve. The
      // old record is freed only once the new one exists, and record and header type change
      // together because readers of a slot cast the record by that type.
      if (!e2 && type == 3002) {
        gco::conic* arc = nullptr;
        if (pcurve_to_arc(pc, 1e-7, &arc) == 0 && arc) {
          free_pcurve(&pc);
          slots[me].record = arc;
          slots[me].header->type = GCO_CONIC;
        }
      } else if (!e2 && type == 3001) {
        gco::string* line = nullptr;
        if (pcurve_to_line(pc, 1e-7, &line) == 0 && line) {
          free_pcurve(&pc);
          slots[me].record = line;
          slots[me].header->type = GCO_STRING;
        }
      }
    }
  }
  if (status != 0) {
    free_read_slots(slots, entry, top);
    return report_ps_error("Error in reading data for wire body shell id %d\n", ps_read_identifier(shell));
  }
  // With entry 5 and *top 6 the message names object 5; with *top 9 it names 5 to 8. When nothing
  // was appended there is no message and the result is still 0.
  if (*top - entry == 1) {
    if (kind_line) {
      const int t = slots[entry].header->type;
      progress_read("INFO : PS body tag %d Stored as GCO object %d type %s\n", body, entry,
                    t == GCO_CONIC ? "conic arc" : t == GCO_STRING ? "line" : "pcurve");
    } else {
      progress_read("INFO : PS body tag %d Stored as GCO object %d \n", body, entry);
    }
  } else if (*top > entry) {
    if (kind_line)
      progress_read("INFO : PS body tag %d Stored as GCO objects %d to %d type wireframe\n", body, entry, *top - 1);
    else
      progress_read("INFO : PS body tag %d Stored as GCO objects %d to %d\n", body, entry, *top - 1);
  }
  return 0;
}

// A list such as {41, 41} becomes {41}; left alone, the edge would be read into two slots. Lists
// of another length are not touched.
void drop_doubled(std::vector<int>* edges) {
  if (edges->size() == 2 && (*edges)[0] == (*edges)[1]) edges->pop_back();
}

}  // namespace

// A wire shell with one face takes its edges from that face's loops; without a face it goes on to
// RD_wire_shell_edges. More than one face gives -1 without a message.
int RD_wire_shell(int body, int shell, gco_slot* slots, int capacity, int* top) {
  const int sid = ps_read_identifier(shell);
  int nf = 0;
  int err = kernel_list(shell, CLS_FACE, &nf, nullptr);
  if (err) return report_ps_error2("Error %d in identifying face list for shell %d\n", err, sid);
  if (nf == 0) return RD_wire_shell_edges(body, shell, slots, capacity, top);
  if (nf > 1) return -1;
  if (ps_read_tracing()) progress_read("   RD_wire_shell id %d\n", sid);
  std::vector<int> face;
  err = kernel_list(shell, CLS_FACE, &nf, &face);
  if (err) return report_ps_error2("Error %d in identifying face for wire shell id %d\n", err, sid);
  if (nf != 1) return -1;
  const int fid = ps_read_identifier(face[0]);
  if (ps_read_tracing()) progress_read("      rd_wire_face id %d (tag %d)\n", fid, face[0]);
  int nl = 0, ne = 0;
  std::vector<int> loops;
  if (kernel_list(face[0], CLS_LOOP, &nl, &loops)) return report_ps_error("Error in domain count for face id %d\n", fid);
  if (kernel_list(face[0], CLS_EDGE, &ne, nullptr)) return report_ps_error("Error in edge count for face %id d\n", fid);
  // Counts one slot for each edge and keeps one spare: with *top 10 and 5 edges, a capacity of 15
  // is refused and 16 accepted.
  if (*top + ne >= capacity) return report_slot_overflow(capacity, *top + ne);
  std::vector<int> all;
  // The edges of all loops are gathered first, so that one call reads them and its closing message
  // covers the whole face. Doubled edges are dropped loop by loop, since an edge may rightly
  // belong to more than one loop's list.
  for (int loop : loops) {
    int n = 0;
    std::vector<int> edges;
    if (kernel_list(loop, CLS_EDGE, &n, &edges)) return report_ps_error("Error in edge processing for face id %d\n", fid);
    drop_doubled(&edges);
    all.insert(all.end(), edges.begin(), edges.end());
  }
  return read_wire_edges(body, shell, all, slots, capacity, top, false);
}

// Takes the edges straight from the shell, with the same capacity rule as RD_wire_shell. The
// closing message also names the kind of object. A shell without edges gives 0 and writes no slot.
int RD_wire_shell_edges(int body, int shell, gco_slot* slots, int capacity, int* top) {
  const int sid = ps_read_identifier(shell);
  if (ps_read_tracing()) progress_read("   RD_wire_shell id %d\n", sid);
  int ne = 0;
  if (kernel_list(shell, CLS_EDGE, &ne, nullptr)) return report_ps_error("Error in edge count for face %id d\n", sid);
  if (*top + ne >= capacity) return report_slot_overflow(capacity, *top + ne);
  std::vector<int> edges;
  if (kernel_list(shell, CLS_EDGE, &ne, &edges)) return report_ps_error("Error in edge processing for shell id %d\n", sid);
  drop_doubled(&edges);
  if (edges.empty()) return 0;
  return read_wire_edges(body, shell, edges, slots, capacity, top, true);
}

// Accepts just one vertex carrying just one point. Each count is taken before the tags are
// fetched, so vertices[0] and points[0] are read only after the count was found to be 1.
int RD_minimal_shell(int body, int shell, gco_slot* slots, int capacity, int* top) {
  const int sid = ps_read_identifier(shell);
  if (ps_read_tracing()) progress_read("   RD_minimal_shell id %d\n", sid);
  int nv = 0;
  std::vector<int> vertices;
  int err = kernel_list(shell, CLS_VERTEX, &nv, nullptr);
  if (err) return report_ps_error2("Error %d in identifying vertex list for shell %d\n", err, sid);
  if (nv != 1) {
    progress_error("Error - %d vertices found for minimal body\n", nv);
    return -1;
  }
  err = kernel_list(shell, CLS_VERTEX, &nv, &vertices);
  if (err) return report_ps_error2("Error %d in identifying vertex for minimal shell id %d\n", err, sid);
  const int vid = ps_read_identifier(vertices[0]);
  if (ps_read_tracing()) progress_read("      rd_minimal_vertex id %d (tag %d)\n", vid, vertices[0]);
  if (*top + 1 >= capacity) return report_slot_overflow(capacity, *top + 1);
  int np = 0;
  err = kernel_list(vertices[0], CLS_POINT, &np, nullptr);
  if (err) return report_ps_error2("Error %d in identifying point list for vertex %d\n", err, vid);
  if (np != 1) {
    progress_error("Error - %d points found for minimal body vertex\n", np);
    return -1;
  }
  std::vector<int> points;
  err = kernel_list(vertices[0], CLS_POINT, &np, &points);
  if (err) return report_ps_error2("Error %d in identifying point for vertex id %d\n", err, vid);
  const int me = *top;
  const int r = rd_point(points[0], slots, top);
  if (r == 0) {
    // The colour is asked of the vertex but attached to the point's slot. rd_point has advanced
    // *top by now, so the view covers slot me.
    const int colour = rd_face_colour_ps(vertices[0]);
    if (colour > 0) {
      gco_block blk = fixed_block_view(slots, *top, capacity);
      add_colour_attr(&blk, me, 100, colour);
    }
    progress_read("INFO : PS body tag %d Stored as GCO object %d type point\n", body, me);
  }
  return r;
}

// Writes at *top without knowing the capacity, so the caller must have made sure that the slot is
// free.
int rd_point(int point, gco_slot* slots, int* top) {
  const int id = ps_read_identifier(point);
  if (ps_read_tracing()) progress_read("      rd_point id %d\n", id);
  double c[3];
  int err = 0;
  OUTPOI(&point, c, &err);
  if (err) return report_ps_error2("  Error %d in read of PS point id %d\n", err, id);
  // Kernel coordinates are multiplied by the length scale: with a scale of 1000, 0.025 becomes 25.
  const double p[3] = {c[0] * ps_length_scale, c[1] * ps_length_scale, c[2] * ps_length_scale};
  gco::point* rec = create_point(101, p);
  if (!rec || put_read_slot(slots, *top, GCO_POINT, 'n', id, rec)) {
    free_point(&rec);
    return -1;
  }
  if (ps_read_tracing()) progress_read("      rd_point end\n");
  log_ps_entity(*top, "point", point);
  ++*top;
  return 0;
}

// Looks up the density attribute of the body and takes the first real number it holds. *density is
// written only when the result is 0.
int rd_density_attr_ps(int body, double* density) {
  static const char name[] = "SDL/ZUDO_DENSITY";
  const int len = static_cast<int>(sizeof(name) - 1);
  int def = 0, err = 0;
  ENDFNM(name, &len, &def, &err);
  if (err || def <= 0) {
    progress_error("Error %d in finding the density attribute definition\n", err);
    return -1;
  }
  int att = 0;
  IDATEN(&body, &def, &att, &err);
  // A body without the attribute gives -1 without a message; no lists have been made yet, so there
  // is nothing to delete.
  if (err || att <= 0) return -1;
  int ilist = 0, rlist = 0, slist = 0;
  const int maxc = 256;
  OUTATT(&att, &maxc, &ilist, &rlist, &slist, &err);
  // From here on each return goes through done, which deletes the three lists; ps_read_delete_list
  // passes over those still 0.
  auto done = [&](int r) {
    ps_read_delete_list(ilist);
    ps_read_delete_list(rlist);
    ps_read_delete_list(slist);
    return r;
  };
  if (err) {
    progress_error("Error %d outputting attribute\n", err);
    return done(-1);
  }
  int n = 0;
  COLIST(&rlist, &n, &err);
  if (err) {
    progress_error("Error %d counting items in list\n", err);
    return done(-1);
  }
  double v = 0.0;
  const int one = 1;
  GTRLLI(&rlist, &one, &one, &v, &err);
  if (err || n < 1) {
    progress_error("Error %d getting real item from list\n", err);
    return done(-1);
  }
  const double s = ps_length_scale;
  // The scale is a divisor below. Written this way the test also refuses a NaN, which s <= 0 would
  // let through.
  if (!(s > 0)) return done(-1);
  const double uf = run_options.units_factor;
  *density = std::fabs(uf - 25.4) <= 0.001 ? v / (s * s * s / 2.205) : v / (s * s);
  return done(0);
}

// Reads the faces of all shells into one solid and then finishes them. Returns -2 when the shells
// have no faces at all. A face that fails later is taken out and the solid becomes open, while the
// read goes on.
int RD_shell_group(int body, int nshells, const int* shells, int body_type, gco_slot* slots,
                   int capacity, int* top, double area, double volume, const double cog[3]) {
  const int group_start = *top;
  std::vector<int> counts(static_cast<size_t>(std::max(nshells, 0)));
  int total = 0;
  for (int i = 0; i < nshells; ++i) {
    const int sid = ps_read_identifier(shells[i]);
    const int err = kernel_list(shells[i], CLS_FACE, &counts[static_cast<size_t>(i)], nullptr);
    if (err) return report_ps_error2("Error %d in identifying face list for shell %d\n", err, sid);
    total += counts[static_cast<size_t>(i)];
  }
  if (total == 0) {
    progress_info(nshells == 1 ? "Shell has no faces \n" : "Body has no faces \n");
    return -2;
  }
  int type = body_type;
  bool removed = false;
  std::vector<int32_t> nfaces, ids;
  std::vector<int> classes;
  for (int i = 0; i < nshells; ++i) {
    int room = counts[static_cast<size_t>(i)];
    // The extra element gives data() real storage even for a shell with 0 faces.
    std::vector<int> fids(static_cast<size_t>(room) + 1), cls(static_cast<size_t>(room) + 1);
    int kept = room;
    RD_shell(shells[i], slots, capacity, top, &kept, fids.data(), cls.data());
    // If the kernel counts 6 faces and 5 were kept, the solid cannot be closed, so it is created
    // as a sheet from the start.
    if (kept < counts[static_cast<size_t>(i)]) {
      type = PS_BODY_SHEET;
      removed = true;  // a face of the body is not in the solid
    }
    nfaces.push_back(kept);
    // ids and classes grow by the same number, so classes[i] belongs to ids[i]; the passes below
    // rely on that pairing.
    ids.insert(ids.end(), fids.begin(), fids.begin() + kept);
    classes.insert(classes.end(), cls.begin(), cls.begin() + kept);
  }
  if (*top + 1 > capacity) return report_slot_overflow(capacity, *top + 1);
  const bool closed = type == PS_BODY_SOLID;
  gco::bsolid* b = create_bsolid(2400, closed ? 0 : 1, nshells, nfaces.data(), ids.data());
  const int me = *top;
  if (!b || put_read_slot(slots, me, closed ? GCO_BSOLID : GCO_OSOLID, 'n', body, b)) {
    free_bsolid(&b);
    return -1;
  }
  ++*top;
  {
    gco_block blk = fixed_block_view(slots, *top, capacity);
    if (ps_bridge_options.mprops_code != 0 && std::isfinite(volume) && std::isfinite(area)) {
      // Stored as volume, area, then the three coordinates of cog, which must point to three
      // values whenever mass properties are switched on.
      const double mp[5] = {volume, area, cog[0], cog[1], cog[2]};
      add_double_attribute_u(&blk, me, 80001, "MPROPS", 5, mp);
    }
    double dens = 0.0;
    if (ps_bridge_options.density && rd_density_attr_ps(body, &dens) == 0)
      attach_double_attr(&blk, me, 80002, "DENSITY", dens);
  }
  // Lone-vertex uses are kept for now and their vertices get the solid. The linking at the end
  // clears them unless the mode is 0.
  for (int32_t f : ids) link_face(slots, f, me, false);

  auto open_solid = [&]() {
    // If a face was already lost in RD_shell, the solid was created open and there is nothing to
    // change; otherwise the change is made once, on the first removal.
    if (removed) return;
    removed = true;
    // An open solid keeps the B-rep solid record (type 26); its header and the incomplete
    // flag say it is open, as in a GCO file.
    slots[me].header->type = GCO_OSOLID;
    static_cast<gco::bsolid*>(slots[me].record)->complet = 1;
  };
  // detailed serves as a switch, its text is not printed: null leaves a successful removal
  // unreported and shortens the error. The solid is opened even when the deletion fails, since the
  // face is unusable either way.
  auto remove_face = [&](int face, const char* detailed) {
    gco_block blk = fixed_block_view(slots, *top, capacity);
    if (delete_face_from_solid(&blk, face) == 0) {
      if (detailed) progress_error("INFO : removing failed face (%d) from brep %d\n", face, me);
    } else if (detailed) {
      progress_error("Error - removing failed face (%d) from brep %d\n", face, me);
    } else {
      progress_error("Error - removing failed face (%d) from brep\n", face);
    }
    open_solid();
  };
  // A failed face leaves the solid; its split or definition fails that face only.
  auto define = [&](int face, int cls, bool trim, const char* detailed) {
    if (rd_face_definition(slots, capacity, top, face, cls) != 0) {
      remove_face(face, detailed);
      return;
    }
    // Reached only after a successful definition, so the trimming never works on a face that was
    // just removed.
    if (trim && cls == CLASS_TORUS) trim_torus_psurface_face(slots, capacity, top, face, cls);
  };
  // Only cones and spheres are split; other classes give 0. *top follows the view's count even
  // when the split fails, so that slots it appended are not written over.
  auto split = [&](int face, int cls) {
    if (cls != CLASS_CONE && cls != CLASS_SPHERE) return 0;
    gco_block blk = fixed_block_view(slots, *top, capacity);
    const int r = split_edges_at_degenerate(face, &blk);
    *top = std::max(*top, blk.count);
    return r;
  };
  int status = 0;
  const int mode = nx_read_options.prepsol_mode;
  const bool nurbs = ps_reader_options.read_nurbs_mode != 0;
  // Modes 1 and 2 validate the solid. With NURBS reading on, faces are split and defined before
  // the validation; with it off, afterwards.
  if (mode == 1 || mode == 2) {
    if (nurbs) {
      std::vector<int> bad(ids.size(), 0);
      // Every split runs before the first definition. A failure is only noted here and the face
      // removed in the next loop, so no face leaves the solid while others are still being split.
      for (size_t i = 0; i < ids.size(); ++i)
        if (split(ids[i], classes[i]) != 0) bad[i] = 1;
      for (size_t i = 0; i < ids.size(); ++i) {
        if (ps_read_tracing()) progress_read("Process edges for face %d id %d\n", static_cast<int>(i), ids[i]);
        if (bad[i]) {
          remove_face(ids[i], "detailed");
          continue;
        }
        define(ids[i], classes[i], true, "detailed");
      }
    }
    status = validate_read_solid(slots, capacity, me, group_start, top);
    if (!nurbs) {
      // Second pass, over the solid's faces as they are now, keyed by their surface types.
      const auto* bs = static_cast<const gco::bsolid*>(slots[me].record);
      // The ids are copied because remove_face can change the solid's own list while the loop
      // runs.
      std::vector<int> faces(bs->faceid, bs->faceid + std::max(0, bsolid_face_count(bs)));
      for (int face : faces) {
        if (face_loop_count(slots, face) <= 1) continue;
        const int surf = static_cast<gco::face*>(slots[face].record)->surfid;
        const int cls = class_of_gco_type(slot_type(slots, surf));
        if (split(face, cls) != 0) {
          remove_face(face, nullptr);
          continue;
        }
        define(face, cls, true, nullptr);
      }
    }
  } else {
    const auto* bs = static_cast<const gco::bsolid*>(slots[me].record);
    std::vector<int> faces(bs->faceid, bs->faceid + std::max(0, bsolid_face_count(bs)));
    for (size_t i = 0; i < faces.size(); ++i) {
      const int face = faces[i];
      if (face_loop_count(slots, face) <= 1) continue;
      const auto it = std::find(ids.begin(), ids.end(), face);
      // A face that is not among those read has no known class and gets 0, which makes split do
      // nothing and rules out the torus trimming.
      const int cls = it == ids.end() ? 0 : classes[static_cast<size_t>(it - ids.begin())];
      // With NURBS reading on, this branch neither splits nor trims and just defines the face.
      if (!nurbs && split(face, cls) != 0) {
        remove_face(face, nullptr);
        continue;
      }
      define(face, cls, !nurbs, nullptr);
    }
  }
  {
    // The face list is read again from the record, because faces may have left the solid since ids
    // was filled.
    const auto* bs = static_cast<const gco::bsolid*>(slots[me].record);
    const int nf = bsolid_face_count(bs);
    for (int i = 0; i < nf; ++i) link_face(slots, bs->faceid[i], me, mode != 0);
  }
  // A validation status is returned only now, so the remaining faces are linked to the solid even
  // then; the closing message is left out.
  if (status != 0) return status;
  // The header type decides, since open_solid changes it. Only a solid body that lost a face is an
  // error; a sheet body that lost one is reported like any other open solid.
  if (slots[me].header->type == GCO_BSOLID) {
    progress_read("INFO : PS body tag %d Stored as GCO object %d type brep solid\n", body, me);
  } else if (removed && body_type == PS_BODY_SOLID) {
    progress_error("ERROR: PS Solid body tag %d Stored as GCO object %d type open solid\n", body, me);
    // The face that failed is a read error; the solid read that the output holds open is
    // a dropped entity as well.
    run_status.read_status = 1;
    run_status.dropped = 1;
  } else {
    progress_read("INFO : PS body tag %d Stored as GCO object %d type open solid\n", body, me);
  }
  return 0;
}
