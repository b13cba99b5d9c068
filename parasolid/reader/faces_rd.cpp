/*
 * Reads one kernel face into the slot table as a gco face record, with its surface, edges and lone
 * vertices in the slots before it. rd_face drives the work: it counts loops and edges, reads the
 * surface, fills the use arrays loop by loop through rd_loop_edges_ps or rd_loop_vertex_ps, then
 * stores the face and attaches colour and transparency. Slots fill upwards from *top, so a failure
 * after the surface is undone by dropping what lies at or above the face's first slot. Edges learn
 * of the face only in the last loop, once no step can fail any more.
 */
#include "parasolid/reader/faces_rd.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/material.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/edges_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "parasolid/reader/surfaces_rd.h"
#include "platform/parasolid/ki.h"

namespace {

// Kernel class codes handed to IDCOEN to choose which components of an entity are listed.
constexpr int kClassVertex = 5001, kClassEdge = 5002, kClassLoop = 5003, kClassFin = 5010;
constexpr int kPlane = 4001, kCone = 4003, kSphere = 4004, kTorus = 4005;
constexpr int kErrNoSurface = 96;

// Copies a kernel list into *out, sized beforehand because GTTGLI writes straight into its
// storage. Kernel list positions start at 1. A count of zero or less gives an empty vector without
// a kernel call and counts as success.
int list_tags(int list, int count, std::vector<int>* out) {
  out->assign(static_cast<size_t>(count > 0 ? count : 0), 0);
  if (count <= 0) return 0;
  int e = 0;
  const int first = 1;
  GTTGLI(&list, &first, &count, out->data(), &e);
  return e;
}

// Components of a class: list tag and count (the caller deletes the list). 0 or the error.
int components(int entity, int cls, int* list, int* count) {
  int e = 0;
  *list = 0, *count = 0;
  // Both outputs are zeroed first, so a caller that deletes the list after an error passes 0 and
  // not an undefined tag.
  IDCOEN(&entity, &cls, list, count, &e);
  return e;
}

// Fetches the component list, copies its tags and deletes it on success and failure alike, so the
// caller has no kernel list to release.
int component_tags(int entity, int cls, std::vector<int>* tags) {
  int list = 0, n = 0;
  int e = components(entity, cls, &list, &n);
  if (!e) e = list_tags(list, n, tags);
  ps_read_delete_list(list);
  return e;
}

// Grows the face's three use arrays to `room` entries (new ones: edge 0, direction 1).
int grow_uses(gco::face* f, int used, int room) {
  // All three arrays are allocated before the face is touched, so running out of memory returns -1
  // with its old arrays intact.
  int32_t* e = new (std::nothrow) int32_t[static_cast<size_t>(room)];
  int32_t* d = new (std::nothrow) int32_t[static_cast<size_t>(room)];
  gco::pcurve** c = new (std::nothrow) gco::pcurve*[static_cast<size_t>(room)];
  if (!e || !d || !c) {
    delete[] e, delete[] d, delete[] c;
    return -1;
  }
  // Only the first `used` entries are copied; whatever the old arrays held beyond them is not
  // carried over.
  for (int i = 0; i < room; ++i) {
    e[i] = i < used ? f->edgeptr[i] : 0;
    d[i] = i < used ? f->direction[i] : 1;
    c[i] = i < used ? f->edgecurve[i] : nullptr;
  }
  delete[] f->edgeptr, delete[] f->direction, delete[] f->edgecurve;
  f->edgeptr = e, f->direction = d, f->edgecurve = c;
  return 0;
}

// Gives up everything a failed face wrote from slot `from` on, and takes the edges among
// them out of the lists of vertices read before.
int drop_face(gco_slot* slots, int start, int from, int* top, gco::face** f) {
  free_face(f);
  // Vertices in slots start to from - 1 survive the face, but reading its edges may have added
  // those edges to their lists. Entries at or above `from` are squeezed out and the tail set to
  // -1: with from 50, {12, 53, 30} becomes {12, 30, -1} and ncurves 2. This comes before the slots
  // are freed, so no kept vertex refers to a freed edge.
  for (int i = start; i < from; ++i) {
    gco_slot& s = slots[i];
    if (!s.header || s.header->type != GCO_VERTEX || !s.record) continue;
    auto* v = static_cast<gco::vertex*>(s.record);
    int n = 0;
    for (int k = 0; k < v->ncurves; ++k)
      if (v->edgelist[k] < from) v->edgelist[n++] = v->edgelist[k];
    for (int k = n; k < v->ncurves; ++k) v->edgelist[k] = -1;
    v->ncurves = n;
  }
  free_read_slots(slots, from, top);
  return -1;
}

// The real values of an attribute of the named definition on the face: 0 with the values,
// -1 when there is none (no message) or it cannot be read (reported).
int face_reals(int face, const char* name, const char* type_msg, std::vector<double>* out) {
  // Cleared first, so that after an early return the caller finds no values left from before.
  out->clear();
  const int len = static_cast<int>(std::strlen(name));
  int def = 0, e = 0;
  ENDFNM(name, &len, &def, &e);
  if (e) return report_ps_error(type_msg, e);
  if (!def) return -1;
  int att = 0;
  IDATEN(&face, &def, &att, &e);
  // A failed lookup is treated like a missing attribute, without a message.
  if (e || !att) return -1;
  const int max_chars = 30;
  int il = 0, rl = 0, sl = 0;
  OUTATT(&att, &max_chars, &il, &rl, &sl, &e);
  int r = 0;
  if (e) {
    r = report_ps_error("Error %d outputting attribute\n", e);
  } else {
    // An empty list leaves r at 0 with no values, so callers have to check the size as well as the
    // return value.
    int n = 0;
    COLIST(&rl, &n, &e);
    if (e) {
      r = report_ps_error("Error %d counting items in list\n", e);
    } else if (n > 0) {
      out->assign(static_cast<size_t>(n), 0.0);
      const int first = 1;
      GTRLLI(&rl, &first, &n, out->data(), &e);
      if (e) r = report_ps_error("Error %d getting real item from list\n", e);
    }
  }
  ps_read_delete_list(il), ps_read_delete_list(rl), ps_read_delete_list(sl);
  return r;
}

// The integer attributes logged with the JT read diagnostics.
void log_face_int_attributes(int face) {
  static const char* const names[] = {"MONIKER/MONIKER_DATA_ATTRIB", "JT_ENTITY_PROP", "JT_INDEX",
                                      "XT_ENTITY_ID"};
  // Each name is handled on its own: an error or a missing definition moves on to the next name,
  // and nothing is returned to the caller.
  for (int k = 0; k < 4; ++k) {
    const char* name = names[k];
    const int len = static_cast<int>(std::strlen(name));
    int def = 0, att = 0, e = 0;
    ENDFNM(name, &len, &def, &e);
    if (e) {
      progress_error("Error %d attempting to get %s attribute type tag\n", e, name);
      continue;
    }
    if (!def) continue;
    IDATEN(&face, &def, &att, &e);
    if (e) {
      progress_error("Error %d attempting to get %s attribute tag\n", e, name);
      continue;
    }
    if (!att) continue;
    const int max_chars = 30;
    int il = 0, rl = 0, sl = 0;
    OUTATT(&att, &max_chars, &il, &rl, &sl, &e);
    if (e) {
      progress_error("Error %d outputting attribute %s \n", e, name);
    } else {
      int n = 0;
      COLIST(&il, &n, &e);
      if (e) {
        progress_error("Error %d counting items in %s list\n", e, name);
      } else if (n > 0) {
        progress_info("%d items in %s list\n", n, name);
        // Only the first item is fetched, however many the list holds.
        int v = 0, one = 1;
        GTINLI(&il, &one, &one, &v, &e);
        if (e && k < 2)
          progress_error("Error %d getting item from %s list\n", e, name);
        else if (e)
          progress_error("Error %d getting item from list\n", e);
        else
          progress_info("%s value is %d\n", name, v);
      }
    }
    ps_read_delete_list(il), ps_read_delete_list(rl), ps_read_delete_list(sl);
  }
}

}  // namespace

// Asks the kernel for the face's surface and writes its class code to *surface_type. A face
// without a surface has its own message, told apart by the kernel's error number. Position,
// direction and radii are fetched only because OUTSUR returns them together with the class.
int ask_face_surface_type_ps(int face, int* surface_type) {
  const int fid = ps_read_identifier(face);
  int surf = 0, sense = 0, e = 0;
  IDSOFF(&face, &surf, &sense, &e);
  if (e == kErrNoSurface)
    return report_ps_error("Error - missing surface (rubber face) - accessing surface of face id %d\n",
                           fid);
  if (e) return report_ps_error2("Error %d in accessing surface of face id %d\n", e, fid);
  double p[3], d[3], v1 = 0, v2 = 0;
  int ssense = 0;
  OUTSUR(&surf, surface_type, p, d, &v1, &v2, &ssense, &e);
  if (e) return report_ps_error2("Error %d in reading surface data for face id %d\n", e, fid);
  return 0;
}

// Fills uses first_use onwards with edge slots, directions and null uv curves. *count comes in as
// the kernel's edge count and goes out reduced by the cancelled pairs, so the caller must advance
// by the value left there. On failure the slots already written stay, and rd_face drops them.
int rd_loop_edges_ps(int face, int loop, int* count, int edge_list, int first_use,
                     gco_slot* slots, int* top, int start, gco::face* f) {
  const int fid = ps_read_identifier(face);
  std::vector<int> edges;
  if (list_tags(edge_list, *count, &edges))
    return report_ps_error("Error in edge processing for face id %d\n", fid);
  std::vector<int> fins;
  // Fins are matched to edges by position, so they are usable only when both lists have the same
  // length. A mismatch is no error yet, since fins are needed only for edges lying in a single
  // loop.
  bool have_fins = component_tags(loop, kClassFin, &fins) == 0 && fins.size() == edges.size();
  if (!have_fins) fins.clear();
  // Adjacent duplicates: an edge used there and straight back adds nothing to the loop.
  for (size_t i = 1; i < edges.size();) {
    // Removing a pair can bring another pair together, so the index steps back by one. For {a, b,
    // b, c}, the match at i = 2 leaves {a, c} and i = 1 compares those two; for {a, b, b, a} the
    // second pass empties the list. Fins are erased in step to keep the positions matched.
    if (edges[i] == edges[i - 1]) {
      edges.erase(edges.begin() + static_cast<long>(i) - 1, edges.begin() + static_cast<long>(i) + 1);
      if (have_fins)
        fins.erase(fins.begin() + static_cast<long>(i) - 1, fins.begin() + static_cast<long>(i) + 1);
      *count -= 2;
      if (i > 1) --i;
    } else {
      ++i;
    }
  }
  for (size_t k = 0; k < edges.size(); ++k) {
    const int u = first_use + static_cast<int>(k);
    const int edge = edges[k];
    int id = -1;
    if (rd_edge_ps(edge, slots, top, start, &id)) return -1;
    f->edgeptr[u] = id;
    std::vector<int> loops;
    int list = 0, n = 0;
    if (components(edge, kClassLoop, &list, &n)) {
      ps_read_delete_list(list);
      return report_ps_error("Error in edge direction processing for face id %d\n", fid);
    }
    const int le = list_tags(list, n, &loops);
    ps_read_delete_list(list);
    if (le) return report_ps_error("Error in edge list processing for face id %d\n", fid);
    if (loops.size() > 2)
      return report_ps_error("Error - edge in more than two loops for face id %d\n", fid);
    // With a single loop, the loop cannot tell the two sides of the edge apart, so the fin
    // decides: the edge's first fin gives 1, its second -1. A seam with fins {F7, F9} is used
    // twice in its loop, once with F7 as 1 and once with F9 as -1.
    if (loops.size() == 1 || (loops.size() == 2 && loops[0] == loops[1])) {
      if (!have_fins) return report_ps_error("Error in loop - fin processing for face id %d\n", fid);
      std::vector<int> efins;
      if (component_tags(edge, kClassFin, &efins))
        return report_ps_error("Error in fin list processing for face id %d\n", fid);
      if (efins.size() > 2)
        return report_ps_error("Error - edge of more than two fins for face id %d\n", fid);
      if (!efins.empty() && efins[0] == fins[k]) {
        f->direction[u] = 1;
      } else if (efins.size() == 2 && efins[1] == fins[k]) {
        f->direction[u] = -1;
      } else {
        return report_ps_error("Error in edge direction processing for face id %d\n", fid);
      }
    } else if (loops.size() == 2) {
      // With two different loops, the one listed first for the edge takes it forwards and the
      // other backwards, which gives the two sides opposite directions.
      f->direction[u] = loops[0] == loop ? 1 : -1;
    } else {
      return report_ps_error("Error in edge direction processing for face id %d\n", fid);
    }
    f->edgecurve[u] = nullptr;
  }
  return 0;
}

// Turns a loop without edges into one use that refers to a new vertex record. Besides 0 and errors
// it returns -2 for a psurface without a degenerate end and -3 for a plane or cylinder; rd_face
// decides whether the loop can then be ignored.
int rd_loop_vertex_ps(int face, int loop, int use, gco_slot* slots, int* top, gco::face* f) {
  const int fid = ps_read_identifier(face);
  int list = 0, n = 0;
  if (components(loop, kClassVertex, &list, &n)) {
    ps_read_delete_list(list);
    return report_ps_error("Error in loop vertex processing for face id %d\n", fid);
  }
  std::vector<int> verts;
  const int le = n == 1 ? list_tags(list, 1, &verts) : 0;
  ps_read_delete_list(list);
  if (n != 1) return report_ps_error2("Error in null edge loop with %d vertices for face id %d\n", n, fid);
  if (le) return report_ps_error("Error in loop vertex read processing for face id %d\n", fid);
  gco_slot& ss = slots[f->surfid];
  const int st = ss.header ? ss.header->type : 0;
  if (st == GCO_PLANE || st == GCO_CYLINDER) return -3;
  // A psurface is accepted if it is collapsed at an end in u or v. The check does not compare the
  // vertex position with that end.
  if (st == GCO_PSURFACE) {
    int uc = 0, vc = 0;
    double box[4];
    psurface_degenerate_ends(static_cast<gco::psurface*>(ss.record), &uc, &vc, box);
    if (!uc && !vc) return -2;
  } else if (st < GCO_CONE || st > GCO_TORUS) {
    return report_ps_error("Error in surface type for vertex loop processing for face id %d\n", fid);
  }
  int vertex = verts[0], pt = 0, e = 0;
  IDPOFV(&vertex, &pt, &e);
  if (e) return report_ps_error2("Error %d retrieving point id for loop vertex for face id %d\n", e, fid);
  double c[3];
  OUTPOI(&pt, c, &e);
  if (e) return report_ps_error2("Error %d retrieving point data for loop vertex for face id %d\n", e, fid);
  for (double& x : c) x *= ps_length_scale;
  gco::vertex* v = create_vertex(2300, c, -1, 0, nullptr);
  // If the slot is refused, the vertex is still owned here and has to be freed.
  if (!v || put_read_slot(slots, *top, GCO_VERTEX, 'g', ps_read_identifier(vertex), v)) {
    free_vertex(&v);
    return report_ps_error("Error in creation of loop vertex for face id %d\n", fid);
  }
  log_ps_entity(*top, "vertex", vertex);
  // A negative slot number marks a vertex use: a vertex in slot 41 is stored as -41. The edge
  // passes in rd_face skip ids of zero or less for this reason.
  f->edgeptr[use] = -*top;
  f->direction[use] = 1;
  ++*top;
  return 0;
}

int rd_face_colour_ps(int face) {
  std::vector<double> rgb;
  if (face_reals(face, "SDL/ZUDO_COLOUR", "Error %d attempting to get COLOUR attribute type tag\n",
                 &rgb))
    return -1;
  if (rgb.size() < 3) return -1;
  const int colour = (static_cast<int>(rgb[0] * 255) << 16) + (static_cast<int>(rgb[1] * 255) << 8) +
                     static_cast<int>(rgb[2] * 255);
  if (ps_reader_options.jt_read_diagnostics) log_face_int_attributes(face);
  return colour;
}

// Returns the first value unchanged, or -1.0 when there is none, which rd_face's test for t > 0
// filters out.
double rd_face_translucency_ps(int face) {
  std::vector<double> t;
  if (face_reals(face, "SDL/ZUDO_TRANSLUCENCY",
                 "Error %d attempting to get TRANSLUCENCY attribute type tag\n", &t) ||
      t.empty())
    return -1.0;
  return t[0];
}

int ps_recovery_switch = 1;

// Returns 0 with *face_id set to the face's slot and *top one past it. The face goes in last,
// after its surface, edges and vertices, so its slot number is known only at the end.
int rd_face(int face, gco_slot* slots, int capacity, int* top, int start, int* face_id,
            int* surface_type) {
  const int fid = ps_read_identifier(face);
  if (ps_read_tracing()) progress_read("      rd_face id %d (tag %d)\n", fid, face);
  int loop_list = 0, nloops = 0, edge_list = 0, nedges = 0;
  if (components(face, kClassLoop, &loop_list, &nloops)) {
    ps_read_delete_list(loop_list);
    return report_ps_error("Error in domain count for face id %d\n", fid);
  }
  std::vector<int> loops;
  const int lr = list_tags(loop_list, nloops, &loops);
  ps_read_delete_list(loop_list);
  const int er = components(face, kClassEdge, &edge_list, &nedges);
  ps_read_delete_list(edge_list);
  if (er) return report_ps_error("Error in edge count for face %id d\n", fid);
  // Reserves three slots per edge plus two before anything is written: with *top at 100 and 4
  // edges, needed is 114 and capacity must be larger. Lone vertices are not included and are
  // checked when met.
  const long needed = static_cast<long>(*top) + 3L * nedges + 2;
  if (needed >= capacity) return report_slot_overflow(capacity, static_cast<int>(needed));
  if (ask_face_surface_type_ps(face, surface_type)) return -1;
  // Planes, cylinders and cones are unbounded and need a loop to limit the face. Closed surfaces
  // such as a sphere or torus can be a whole face without one.
  if (nloops == 0 && *surface_type >= kPlane && *surface_type <= kCone)
    return report_ps_error("Error in domain count for face id %d\n", fid);

  // Marks the first slot of this face. Failures once the surface is read go through drop_face with
  // this value; earlier ones return directly.
  const int from = *top;
  int dirn = 1;
  if (rd_face_surface(face, *surface_type, slots, top, &dirn)) return -1;
  // The surface is taken from the last slot filled by rd_face_surface, so this must be read before
  // any edge moves *top.
  const int surfid = *top - 1;
  slots[surfid].header->subordinate = 'g';

  gco::face* f = nullptr;
  if (nloops > 0 || nedges > 0) {
    f = create_face(2100, 0, surfid, nloops, nedges + nloops, dirn);
    if (f && lr) {
      report_ps_error("Error in domain processing for face id %d\n", fid);
      return drop_face(slots, start, from, top, &f);
    }
  } else {
    // A face without loops or edges is created with room for one of each, then its counts are set
    // to zero.
    f = create_face(2100, 0, surfid, 1, 1, dirn);
    if (f) f->ndom = 0, f->nedges[0] = 0;
  }
  if (!f) {
    report_ps_error("Error in creation of face id %d\n", fid);
    return drop_face(slots, start, from, top, &f);
  }
  int room = nedges + nloops, used = 0;
  for (int l = 0; l < nloops; ++l) {
    const int loop = loops[static_cast<size_t>(l)];
    int list = 0, n = 0;
    if (components(loop, kClassEdge, &list, &n)) {
      ps_read_delete_list(list);
      report_ps_error("Error in edge processing for face id %d\n", fid);
      return drop_face(slots, start, from, top, &f);
    }
    f->nedges[l] = n;
    if (n > 0) {
      // nedges counts an edge once, while a loop may use it twice. A torus cut open by two seams
      // has 2 edges and 1 loop, giving room for 3, but 4 uses; the arrays then grow to 1 + 0 + 4 =
      // 5.
      if (used + n > room) {
        if (grow_uses(f, used, nloops + used + n)) {
          ps_read_delete_list(list);
          report_ps_error("Error in edge processing for face id %d\n", fid);
          return drop_face(slots, start, from, top, &f);
        }
        room = nloops + used + n;
      }
      const int r = rd_loop_edges_ps(face, loop, &f->nedges[l], list, used, slots, top, start, f);
      ps_read_delete_list(list);
      if (r) return drop_face(slots, start, from, top, &f);
    } else {
      ps_read_delete_list(list);
      // A lone vertex needs a slot of its own besides the face's.
      if (*top + 2 >= capacity || used + 1 > room) {
        report_slot_overflow(capacity, *top + 2);
        return drop_face(slots, start, from, top, &f);
      }
      const int r = rd_loop_vertex_ps(face, loop, used, slots, top, f);
      if (r == 0) {
        f->nedges[l] = 1;
      } else if (r == -1) {
        return drop_face(slots, start, from, top, &f);
      } else if (r == -2) {
        // The loop can be dropped if the face has other loops, or if its surface is a sphere or
        // torus, which needs no boundary. Otherwise the face would lose its only loop, so reading
        // fails.
        if (*surface_type == kSphere || *surface_type == kTorus || nloops >= 2) {
          progress_warn("Warning - Vertex loop not at degenerate point - ignored\n");
          f->nedges[l] = 0;
        } else {
          report_ps_error("Error in processing for vertex loop - unable to continue for face id %d\n",
                          fid);
          return drop_face(slots, start, from, top, &f);
        }
      } else {
        progress_warn("Warning - Vertex loop on plane surface - ignored\n");
        f->nedges[l] = 0;
      }
    }
    // Uses the count left after cancelled pairs and ignored vertices, so the next loop's uses
    // follow without a gap.
    used += f->nedges[l];
  }
  // Loops left without uses go.
  int kept = 0;
  // Counts of {4, 0, 3} become {4, 3} with ndom 2. Dropped loops occupied no uses, so the use
  // arrays need no shifting.
  for (int l = 0; l < f->ndom; ++l)
    if (f->nedges[l] != 0) f->nedges[kept++] = f->nedges[l];
  for (int l = kept; l < f->ndom; ++l) f->nedges[l] = 0;
  f->ndom = kept;
  // A reversed surface sense means each loop must run the other way: directions are negated and
  // the order within the loop is turned round. Uses (5, 1), (6, 1), (7, -1) become (7, 1), (6,
  // -1), (5, -1). The uv curves are not swapped because those of edge uses are still null.
  if (dirn < 0) {
    int at = 0;
    for (int l = 0; l < f->ndom; ++l) {
      const int n = f->nedges[l];
      for (int i = 0; i < n; ++i) f->direction[at + i] = -f->direction[at + i];
      for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(f->edgeptr[at + i], f->edgeptr[at + j]);
        std::swap(f->direction[at + i], f->direction[at + j]);
      }
      at += n;
    }
  }
  // Every edge must have room for this face before any records it.
  const int uses = face_edge_use_count(f);
  // An edge holds at most two face entries, and a seam needs both for this face: nface 0 with two
  // uses passes, nface 1 with two uses fails. This pass only reads, so a failure leaves no edge
  // naming a face that is then dropped.
  for (int i = 0; i < uses; ++i) {
    const int id = f->edgeptr[i];
    if (id <= 0) continue;
    const auto* e = static_cast<const gco::edge*>(slots[id].record);
    int mine = 0;
    for (int j = 0; j < uses; ++j) mine += f->edgeptr[j] == id;
    if (e->nface + mine > 2) {
      report_ps_error("Error in number of faces for gco edge id %d\n", id);
      return drop_face(slots, start, from, top, &f);
    }
  }
  const int me = *top;
  if (put_read_slot(slots, me, GCO_FACE, 'g', face, f)) {
    report_ps_error("Error in creation of face id %d\n", fid);
    return drop_face(slots, start, from, top, &f);
  }
  {
    // A temporary view of the slots whose count already includes the new face, since *top has not
    // moved yet and the attribute calls address the face by its slot.
    gco_block b;
    b.slots = slots;
    b.count = me + 1;
    b.capacity = capacity;
    const int colour = rd_face_colour_ps(face);
    if (colour > 0) set_colour_attribute(&b, me, 100, colour, 'k');
    const double t = rd_face_translucency_ps(face);
    // The material gets the complement of translucency: 0.25 is passed on as 0.75. Zero or a
    // missing value adds no material.
    if (t > 0) add_material_attr(&b, me, 100, 1.0 - t, 6, 'k');
  }
  *face_id = me;
  log_ps_entity(me, "face", face);
  // One entry is written per use, so a seam edge lists this face twice. The check above guarantees
  // room for both.
  for (int i = 0; i < uses; ++i) {
    const int id = f->edgeptr[i];
    if (id <= 0) continue;
    auto* e = static_cast<gco::edge*>(slots[id].record);
    e->faceid[e->nface++] = me;
  }
  ++*top;
  return 0;
}
