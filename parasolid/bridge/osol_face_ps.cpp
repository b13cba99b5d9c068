/*
 * Makes one GCO face into a kernel sheet body. The surface is created first, each edge use becomes
 * a list of trimmed SP-curves on it, the lists are joined loop by loop, and CRTSFA builds the face
 * at tolerances that are moved until it succeeds or the tries run out. The result is checked with
 * CHCKEN, and the attributes then go to the face and to those kernel edges that can be matched
 * with GCO edges. Roll marks undo failed attempts; which mark calls to use is found once and
 * shared by later calls until it is reset. Failed faces can be dumped for study.
 */
#include "parasolid/bridge/osol_face_ps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/prep/face_dump.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/file_writer.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/surface_dump.h"
#include "gco/records/curve_utils.h"
#include "geometry/curves/curve_eval.h"
#include "parasolid/reader/edges_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "parasolid/bridge/surface_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr int kMade = PSK_CRTSFA_OK;
constexpr int kNoLoop = PSK_CRTSFA_NO_LOOP;
constexpr int kGap = PSK_CRTSFA_GAP;
constexpr int kBadLoops = PSK_CRTSFA_BAD_LOOPS;

// Returns 0 on success like the kernel call itself. pk_goto reads the same flag, so a mark is
// returned to by the same family of calls that set it, as long as the flag does not change in
// between.
int pk_mark(int* mark) {
  if (ps_jt_mark_calls) return PK_MARK_create(mark);
  PK_MARK_create_2_options o;
  return PK_MARK_create_2(&o, mark);
}
int pk_goto(int mark) {
  if (ps_jt_mark_calls) return PK_MARK_goto(mark);
  PK_MARK_goto_2_options o;
  o.token = 26290;
  return PK_MARK_goto_2(mark, &o);
}

// What one call changes and puts back on every return.
struct call_scope {
  gco_block* block;
  int face_id;
  // Set only when the reversal reported success, so that a failed one is not "undone" into a real
  // reversal.
  bool reversed = false;
  bool face_only = false;  // the loops turned, the surface kept (an analytic surface)
  // True only after both old values were read. Without this guard the destructor could write the
  // zeros below into the session's parameters.
  bool params_set = false;
  int old12 = 0, old10 = 0;
  double r12 = 0.0, r10 = 0.0;
  // Must be filled right after construction: the destructor writes it back whether or not the
  // option was touched, and an early return would otherwise leave 0 there.
  int pstrim = 0;
  ~call_scope() {
    if (reversed && face_only) {
      if (gco_slot* fs = gco_slot_at(block, face_id)) {
        auto** f = reinterpret_cast<gco::face**>(&fs->record);
        reverse_face(f);
      }
    } else if (reversed) {
      // Reversing is its own inverse, so the same call that turned the face and its surface turns
      // them back.
      reverse_face_and_surface(block, face_id);
    }
    ps_bridge_options.pstrim = pstrim;
    if (params_set) {
      const int p12 = 12, p10 = 10;
      int e12 = 0, e10 = 0;
      SEINTP(&p12, &old12, &r12, &e12);
      SEINTP(&p10, &old10, &r10, &e10);
      if (e12 != 0 || e10 != 0)
        progress_error("ERROR : in resetting nocheck requirements for single face %d %d\n", e12, e10);
    }
  }
};

// The SP-curve list of one edge use; 0, or -1 after its message.
int use_spcurves(gco_block* block, int face_id, int stag, bool psurf, bool use2d, int index,
                 int edge_id, int dir, const gco::pcurve* uv, double tol1, int* list,
                 int* used2d) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  int n = 0;
  // The native 2D curve is tried first and, when it is accepted, the whole 3D part is skipped.
  // used2d is only ever set here, not cleared, so a single 2D edge marks the whole face as built
  // from 2D curves; the retries in create_osol_face_ps depend on that.
  if (psurf && use2d && uv) {
    if (create_spcurve_from_pcurve(stag, uv, &n, list, 1) == 0) {
      if (debug) progress_debug("DEBUG : Using 2D edge curve data\n");
      *used2d = 1;
      goto trim;
    }
    const gco_slot* es = gco_slot_at(block, edge_id);
    progress_info("INFO : Attempt sp-curve create from 3D edge (he_id = %d)\n", es ? es->id : -1);
  }
  {
    const gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
    gco_slot* cs = e ? gco_slot_at(block, e->curvid) : nullptr;
    if (cs && cs->header && cs->header->type == GCO_STRING && cs->record) {
      // A string is made a pcurve in place, so that the kernel gets a bounded curve.
      auto* str = static_cast<gco::string*>(cs->record);
      gco::pcurve* pc = nullptr;
      // The string is freed only once its replacement exists, and the record and the type change
      // together. The change stays in the block after the call, so another use of the same curve
      // finds a pcurve.
      if (string_to_pcurve(str, &pc) == 0 && pc) {
        free_string(&str);
        cs->record = pc;
        cs->header->type = GCO_PCURVE;
      }
    }
    int kind_of_failure = 0;
    int ctag = 0, bounded = 0;
    const char* kind = " ";
    // A copy of the slot alone: create_curve_ps cannot alter the block's own slot, though header
    // and record are still shared with it.
    gco_slot copy = cs ? *cs : gco_slot{};
    // Needed while the edge curves are created. It is not put back here but by call_scope when
    // create_osol_face_ps returns.
    ps_bridge_options.pstrim = 1;
    if (!cs || create_curve_ps(&copy, dir, &kind, &ctag) != 0) {
      kind_of_failure = 1;
    } else if (trim_spcurve(ctag, &bounded) != 0) {
      kind_of_failure = 2;
    } else {
      int orient = 1, ifail = 0;
      // One edge may give several SP-curves, hence a count and a list. If tol1 is refused, 2e-8 is
      // tried: at the starting tol1 of 1e-5 that is tighter, but after a CHCKEN retry, with tol1
      // at 2e-9 or less, it is looser.
      CRSPTC(&stag, &bounded, &tol1, &orient, &n, list, &ifail);
      if (ifail != 0) {
        const double tol2 = 2e-8;
        orient = 1;
        CRSPTC(&stag, &bounded, &tol2, &orient, &n, list, &ifail);
      }
      if (ifail != 0) kind_of_failure = 3;
    }
    if (kind_of_failure != 0) {
      // The parameter curve is the last resort even when 2D use is off, provided the surface is a
      // parametric one and the use has such a curve.
      if (psurf && uv && create_spcurve_from_pcurve(stag, uv, &n, list, 1) == 0) {
        if (kind_of_failure != 3)
          progress_error("ERROR : Failure in standard curve creation - method 2 ok - continue\n");
      } else {
        // Quiet while the global option is on: for a face that fails on its first attempt,
        // wr_open_solid_ps switches the option off and starts again from its spare copy, and real
        // failures are reported then.
        if (ps_bridge_options.ps_use2d) return -1;
        if (kind_of_failure == 1)
          return report_ps_error2("Error in creation of curve id %d for spface %d\n",
                                  e ? e->curvid : -1, face_id);
        if (kind_of_failure == 2)
          return report_ps_error2("Error in creation of edge curve index %d for face %d\n", index,
                                  face_id);
        return report_ps_error2("Error in creation of sp curve index %d for face %d\n", index,
                                face_id);
      }
    }
  }
trim:
  // Both routes meet here with a list of n curves, which is replaced by a new list of their
  // trimmed counterparts.
  int trimmed = 0;
  if (trim_spcurve_list(n, *list, &trimmed) != 0)
    return report_ps_error2("Error in creation of trimmed sp curve index %d for face %d\n", index,
                            face_id);
  *list = trimmed;
  return 0;
}

// The face's loop lists gathered into one list. 0, or -1 after its message.
int build_loops(gco_block* block, const gco::face* f, int face_id, int stag, bool psurf, bool use2d,
                double tol1, int* loops, int* used2d) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const int nuse = face_edge_use_count(f);
  // Runs parallel to the edge uses. An entry stays 0 for a use without an edge, such as a lone
  // vertex.
  std::vector<int> lists(static_cast<size_t>(nuse > 0 ? nuse : 0), 0);
  bool any = false;
  for (int k = 0; k < nuse; ++k) {
    const int eid = f->edgeptr[k];
    if (eid <= 0) continue;
    if (debug) progress_debug("DEBUG : processing edge %d\n", eid);
    if (use_spcurves(block, face_id, stag, psurf, use2d, k, eid, f->direction[k],
                     f->edgecurve ? f->edgecurve[k] : nullptr, tol1, &lists[static_cast<size_t>(k)],
                     used2d) != 0)
      return -1;
    any = true;
  }
  if (!any) return report_ps_error("Error in creation of sp curve tag list list for face %d\n", face_id);
  std::vector<int> loop_lists;
  int at = 0;
  // The uses of all loops lie one after another in edgeptr, and at is where the current loop
  // begins. With nedges of 4, 1 and 3 the loops take uses 0 to 3, 4, and 5 to 7.
  for (int l = 0; l < f->ndom; ++l) {
    const int n = f->nedges[l];
    int head = 0;
    for (int k = at; k < at + n; ++k) {
      // The first use with an edge supplies the list and later ones are appended to it in order. A
      // loop whose uses all lack an edge keeps head at 0 and adds nothing to loop_lists.
      if (f->edgeptr[k] <= 0) continue;
      if (head == 0) {
        head = lists[static_cast<size_t>(k)];
        continue;
      }
      int ifail = 0;
      CCLIST(&head, &lists[static_cast<size_t>(k)], &ifail);
      if (ifail != 0) return report_ps_error("Error in concatenation of sp curve for face %d\n", face_id);
    }
    if (head != 0) loop_lists.push_back(head);
    at += n;
  }
  if (create_tag_list_ps(loop_lists.data(), static_cast<int>(loop_lists.size()), loops) != 0)
    return report_ps_error("Error in creation of sp curve tag list list for face %d\n", face_id);
  return 0;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

double unit_factor() { return run_options.units_factor > 0.0 ? run_options.units_factor : 1.0; }

// The edges read back from the kernel, six slots per edge.
struct read_back {
  std::vector<gco_slot> slots;
  int top = 0;
  // A view that does not own the slots. It has to be taken afresh after each rd_edge_ps, because
  // it holds the value of top at that moment.
  gco_block view() { return gco_block{slots.data(), top, static_cast<int>(slots.size()), 0, 1}; }
  ~read_back() {
    if (!slots.empty()) free_read_slots(slots.data(), 0, &top);
  }
};

// Nothing here can fail the face: errors are logged, and edges that cannot be read or matched
// simply get no attributes. All edges are matched before the first edge attribute is added.
void attach_attributes(gco_block* block, int face_id, int face_tag, int row) {
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  add_ps_attributes(block, face_id, face_tag, row);
  const int cls = 5002;
  int list = 0, n = 0, ifail = 0;
  IDCOEN(&face_tag, &cls, &list, &n, &ifail);
  if (ifail != 0) {
    progress_error("ERROR : %d in idcoen call for edges\n", ifail);
    return;
  }
  std::vector<int> edges(static_cast<size_t>(n > 0 ? n : 0));
  const int first = 1;
  if (n > 0) GTTGLI(&list, &first, &n, edges.data(), &ifail);
  if (ifail != 0) {
    progress_error("ERROR : %d from GTTGLI\n", ifail);
    return;
  }
  if (debug) progress_debug("INFO : %d edges found for face %d\n", n, face_id);
  // Without matching the edges are left without attributes (which GCO edge they are is
  // not known).
  if (ps_bridge_options.no_match) return;
  read_back rb;
  // Sized once, before reading starts. Growing the vector later would move the slots away from
  // under the views already taken of them.
  rb.slots.resize(static_cast<size_t>(6 * n));
  std::vector<int> gco_edge_ids(edges.size(), -1);
  for (size_t i = 0; i < edges.size(); ++i) {
    const int before = rb.top;
    int eid = -1;
    const int rc = rd_edge_ps(edges[i], rb.slots.data(), &rb.top, 0, &eid);
    if (rc != 0) {
      progress_error("ERROR :%d determining edge curve %d\n", rc, static_cast<int>(i));
      continue;
    }
    gco_block sb = rb.view();
    const gco::edge* e = gco_record_of<gco::edge>(&sb, eid, GCO_EDGE);
    if (!e) continue;
    if (debug) {
      progress_debug("INFO : edge curve (vgco id %d) created, num_ents created = %d\n", e->curvid,
                     rb.top - before);
      progress_debug("INFO :     PS edge tag = %d\n", edges[i]);
      progress_debug("INFO :     edge %d, vgco id %d, curve vgco id = %d\n", static_cast<int>(i), eid,
                     e->curvid);
      progress_debug("INFO :     vert1 = %d, vert2 = %d\n", e->vertid[0], e->vertid[1]);
      const gco::vertex* a = gco_record_of<gco::vertex>(&sb, e->vertid[0], GCO_VERTEX);
      const gco::vertex* b = gco_record_of<gco::vertex>(&sb, e->vertid[1], GCO_VERTEX);
      if (!b) b = a;
      if (a)
        progress_debug("INFO :       curve verts %f %f %f, %f %f %f\n", a->org[0], a->org[1],
                       a->org[2], b->org[0], b->org[1], b->org[2]);
    }
    int matched = -1;
    // The stricter test comes first: both ends and the middle of the curve are compared at 0.00254
    // over the unit factor. Only when it fails are the ends alone compared with the edge's
    // vertices, at ten times that tolerance.
    if (match_edge_by_curve(block, face_id, &sb, e->curvid, &matched) != 0) {
      if (debug) {
        progress_debug("INFO : unable to match edge %d, tag %d\n", static_cast<int>(i), edges[i]);
        dump_curve_entity(sb.slots, e->curvid);
      }
      if (match_edge_by_ends(block, face_id, &sb, eid, &matched) != 0 && debug)
        progress_debug("INFO : unable to match edge ends %d, tag %d\n", static_cast<int>(i), edges[i]);
    }
    // Still -1 when neither test matched, since both functions clear their output first; the loop
    // below skips such edges.
    gco_edge_ids[i] = matched;
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    const int eid = gco_edge_ids[i];
    if (eid < 0) continue;
    const gco_slot* es = gco_slot_at(block, eid);
    if (debug)
      progress_debug("INFO : gco_edge_ids[%d] = %d he_id %d\n", static_cast<int>(i), eid,
                     es ? es->id : -1);
    if (!es || !es->header || es->id < 0) {
      progress_info("INFO : No attributes added - edge_id %d he_id %d \n", eid, es ? es->id : -1);
      continue;
    }
    if (es->header->type != GCO_EDGE)
      progress_info("INFO : Gco id %d is not an edge type (type = %d)\n", eid, es->header->type);
    add_ps_attributes(block, eid, edges[i], row);
  }
}

// The loops of the face as they go to the kernel (QVL_DEBUG); a lone-vertex use dumps the
// face.
void list_face_loops(gco_block* block, const gco::face* f, int face_id) {
  int at = 0;
  for (int l = 0; l < f->ndom; ++l) {
    const int n = f->nedges[l];
    progress_debug("DEBUG : Domain %d, gco face id = %d, nedges = %d\n", l, face_id, n);
    // The second bound keeps k inside edgeptr even if the loop counts add up to more than the
    // face's uses.
    for (int k = at; k < at + n && k < face_edge_use_count(f); ++k) {
      const int eid = f->edgeptr[k];
      const gco::edge* e = eid > 0 ? gco_record_of<gco::edge>(block, eid, GCO_EDGE) : nullptr;
      if (!e) {
        dump_face(f);
        continue;
      }
      progress_debug("DEBUG :     edge %d, gco id %d, curve gco id = %d\n", k, eid, e->curvid);
      progress_debug("DEBUG :     vert1 = %d, vert2 = %d\n", e->vertid[0], e->vertid[1]);
      const gco::vertex* a = gco_record_of<gco::vertex>(block, e->vertid[0], GCO_VERTEX);
      const gco::vertex* b = gco_record_of<gco::vertex>(block, e->vertid[1], GCO_VERTEX);
      if (a && b)
        progress_debug("DEBUG :       curve verts %f %f %f, %f %f %f\n", a->org[0], a->org[1],
                       a->org[2], b->org[0], b->org[1], b->org[2]);
    }
    at += n;
  }
}

// The types of an entity after lead, "  %d" each. 0, or ENENTY's error.
int write_types(const char* lead, int entity, int* trimmed) {
  // Room for 20 types. trimmed may be null, and it is only set to 1, so the caller has to start it
  // at 0.
  int types[20] = {0}, n = 0, ifail = 0;
  const int max = 20;
  ENENTY(&entity, &max, types, &n, &ifail);
  if (ifail != 0) return ifail;
  progress_write("%s", lead);
  for (int i = 0; i < n; ++i) {
    progress_write("  %d", types[i]);
    if (types[i] == PSK_CURVE_TRIMMED && trimmed) *trimmed = 1;
  }
  progress_write(" \n");
  return 0;
}

// A real list's values, or an empty vector when it cannot be read.
std::vector<double> real_list(int list, int count) {
  std::vector<double> v(static_cast<size_t>(count > 0 ? count : 0));
  int ifail = 0;
  const int first = 1;
  if (count > 0) GTRLLI(&list, &first, &count, v.data(), &ifail);
  if (ifail != 0) v.clear();
  int d = 0;
  // The kernel list is deleted whether or not it could be read, so a list can be passed here only
  // once.
  DELENT(&list, &d);
  return v;
}

// A trimmed curve's SP-curve basis and trim. -1 when it cannot be read.
int write_trimmed_curve(int curve) {
  int basis = 0, ifail = 0;
  double ends[6], params[2];
  OUTRCU(&curve, &basis, ends, params, &ifail);
  if (ifail != 0) return -1;
  if (write_types("Basis curve types", basis, nullptr) != 0) return -1;
  int surface = 0, dim = 0, order = 0, n = 0, points = 0, knots = 0;
  // A basis that OUSPCU cannot read is no error: the control points and knots are left out, the
  // trim is still written and the result is 0.
  OUSPCU(&basis, &surface, &dim, &order, &n, &points, &knots, &ifail);
  if (ifail == 0) {
    progress_write("surface %d dim %d order %d nctrl %d per %d\n", surface, dim, order, n, 0);
    const std::vector<double> p = real_list(points, n * dim);
    for (int i = 0; i < n && !p.empty(); ++i) {
      progress_write("point %d", i);
      for (int k = 0; k < dim; ++k) progress_write(" %f", p[static_cast<size_t>(i * dim + k)]);
      progress_write("\n");
    }
  }
  progress_write("trim points  %.8f %.8f %.8f  %.8f %.8f %.8f\n", ends[0], ends[1], ends[2], ends[3],
                 ends[4], ends[5]);
  progress_write("trim parameters %f %f\n", params[0], params[1]);
  if (ifail == 0) {
    // There are as many knots as control points plus the order: 4 points of a cubic (order 4) give
    // 8.
    const std::vector<double> k = real_list(knots, n + order);
    for (size_t i = 0; i < k.size(); ++i) progress_write("knot %d %f\n", static_cast<int>(i), k[i]);
  }
  return 0;
}

// A tag list's items, or the enquiry's error.
int list_items(int list, std::vector<int>* items) {
  int n = 0, ifail = 0;
  COLIST(&list, &n, &ifail);
  if (ifail != 0) return ifail;
  items->assign(static_cast<size_t>(n > 0 ? n : 0), 0);
  const int first = 1;
  if (n > 0) GTTGLI(&list, &first, &n, items->data(), &ifail);
  return ifail;
}

// The name of the failed face's copy beside the progress file: its name up to the last
// point of its own file name (a leading point kept), then "_face<id>.vwr".
std::string face_dump_path(int face_id) {
  // With face 7, "/tmp/run.log" gives "/tmp/run_face7.vwr". The point in "/tmp/.run" is the name's
  // first character and the one in "/a.b/run" belongs to the directory, so both names are kept
  // whole before the tail is added.
  std::string name = progress_log.name;
  const size_t slash = name.find_last_of('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > base) name.resize(dot);
  char tail[32];
  std::snprintf(tail, sizeof tail, "_face%d.vwr", face_id);
  return name + tail;
}

// What a failed face leaves for the person who studies it.
void dump_failed_face(gco_block* block, gco::face* f, int face_id, int loops, int kernel_error,
                      int cur, int prev, double etol, double ftol) {
  // Three switches act separately: QVC_SPFACE_DUMP for the loops, QVL_DEBUG for the tolerances,
  // and the log's own debug flag for the face. The copy of the whole solid needs both the first
  // and the last. This runs before call_scope turns the face back, so the face appears as it went
  // to the kernel.
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const bool spface = std::getenv("QVC_SPFACE_DUMP") != nullptr;
  if (spface && loops != 0) dump_spface_loops(loops);
  if (kernel_error == PSK_ERR_INVALID_SURFACE && !ps_bridge_options.ps_use2d) {
    progress_error("ERROR : creating sheet body using CRTSFA - invalid surface\n");
    dump_surface_entity(block, f->surfid);
  }
  const gco_slot* fs = gco_slot_at(block, face_id);
  if (debug) {
    progress_debug("ERROR: failed face gco id %d, he_id = %d, (retcod=%d (%d), etol=%11.11f, ftol=%11.11f)\n",
                   face_id, fs ? fs->id : -1, cur, prev, etol, ftol);
    const double fet = ps_bridge_options.face_edge_tol;
    if (fet > 0.0)
      progress_debug("ERROR:                                    (retcod=%d, etol=%11.11f, ftol=%11.11f)\n",
                     prev, fet, fet);
  }
  if (!progress_log.debug) return;
  dump_gco_face(block, face_id, f, 2, 0.001);
  if (!spface) return;
  gco_block copy{};
  if (copy_brep_block(block, f->solid, &copy) != 0) return;
  const std::string path = face_dump_path(face_id);
  write_gco_file(path.c_str(), 0, copy.slots, copy.count);
  release_scratch_block(&copy);
}

}  // namespace

// The next create_osol_face_ps call then finds out afresh which kind of roll mark works.
void reset_osol_face_state_ps() { ps_face_mark_env = PS_MARKS_UNKNOWN; }

// Walks three levels: the list of loops, each loop's list of curves, and each curve's basis and
// trim. An unreadable list or type enquiry ends the dump with an error, while an unreadable
// trimmed curve costs one line and the walk goes on.
int dump_spface_loops(int loops) {
  std::vector<int> lists;
  int ifail = 0, n = 0;
  COLIST(&loops, &n, &ifail);
  if (ifail != 0) return report_ps_error("Error in COLIST %d\n", ifail);
  progress_write("%d domain lists\n", n);
  if ((ifail = list_items(loops, &lists)) != 0) return report_ps_error("Error in lists GTTGLI %d\n", ifail);
  for (const int list : lists) {
    int m = 0;
    COLIST(&list, &m, &ifail);
    if (ifail != 0) return report_ps_error("Error in lists COLIST %d\n", ifail);
    std::vector<int> curves;
    if ((ifail = list_items(list, &curves)) != 0) return report_ps_error("Error in edges GTTGLI %d\n", ifail);
    for (const int curve : curves) {
      int trimmed = 0;
      if ((ifail = write_types("Curve types", curve, &trimmed)) != 0)
        return report_ps_error("Error in edges ENENTY %d\n", ifail);
      if (!trimmed) progress_write("TYCUTR not found\n");
      else if (write_trimmed_curve(curve) != 0) progress_write("Error in read of trimmed curve data\n");
    }
  }
  return 0;
}

int create_spcurve_from_pcurve(int surface, const void* pcurve, int* n_spcurves, int* list,
                               int quiet) {
  const gco::pcurve* pc = static_cast<const gco::pcurve*>(pcurve);
  *n_spcurves = 0;
  if (!pc || pc->npoints < 2 || pc->degree < 1 || !pc->points || !pc->knots) return -1;
  const int p = pc->degree, n = pc->npoints;
  const int order = p + 1;
  const int dim = pc->rational > 0 ? 3 : 2;
  std::vector<double> knots;
  // The record stores npoints + degree - 1 knots, without the outermost one at each end, while the
  // kernel takes two more, so the first and last are doubled. For a cubic with 4 points, 0 0 0 1 1
  // 1 becomes 0 0 0 0 1 1 1 1, and n + p - 2 = 5 is the last stored index.
  knots.push_back(pc->knots[0]);
  for (int k = 0; k < n + p - 1; ++k) knots.push_back(pc->knots[k]);
  knots.push_back(pc->knots[n + p - 2]);
  std::vector<double> pts;
  // A stored point takes four doubles, of which the first two are the surface parameters, relative
  // to origin. The fourth goes along as a third coordinate only for a rational curve; the third is
  // not used.
  for (int k = 0; k < n; ++k) {
    pts.push_back(pc->points[4 * k] + pc->origin[0]);
    pts.push_back(pc->points[4 * k + 1] + pc->origin[1]);
    if (dim == 3) pts.push_back(pc->points[4 * k + 3]);
  }
  const int zero = 0, one = 1;
  int curve = 0, ifail = 0;
  CRSPCU(&surface, &dim, &order, &n, pts.data(), knots.data(), &zero, &one, &curve, &ifail);
  if (ifail != 0) {
    if (!quiet && !ps_bridge_options.ps_use2d) progress_error("Error %d in creation of spcurve\n", ifail);
    return -1;
  }
  // Wrapped in a list of one, so that callers handle it just like the list that CRSPTC gives.
  if (create_tag_list_ps(&curve, 1, list) != 0) return -1;
  *n_spcurves = 1;
  return 0;
}

int trim_spcurve(int curve, int* trimmed) {
  double t0 = 0.0, t1 = 0.0;
  int ifail = 0;
  // Trims the curve to its own full parameter range. The shape does not change; the gain is a
  // trimmed curve with explicit ends.
  ENCUPA(&curve, &t0, &t1, &ifail);
  if (ifail != 0) return report_ps_error2("Error %d in retrieval of bounds to trim curve tag %d\n", ifail, curve);
  CRTRCU(&curve, &t0, &t1, trimmed, &ifail);
  if (ifail != 0) return report_ps_error2("Error %d in trimming sp curve tag %d\n", ifail, curve);
  return 0;
}

int trim_spcurve_list(int count, int list, int* trimmed_list) {
  std::vector<int> curves(static_cast<size_t>(count > 0 ? count : 0));
  int ifail = 0;
  const int first = 1;
  if (count > 0) GTTGLI(&list, &first, &count, curves.data(), &ifail);
  if (ifail != 0) return report_ps_error("Error %d in reading list of sp curve tags\n", ifail);
  // All or nothing: one curve that cannot be trimmed fails the whole list, and no new list is
  // created.
  for (int& c : curves) {
    int t = 0;
    if (trim_spcurve(c, &t) != 0) return -1;
    c = t;
  }
  if (create_tag_list_ps(curves.data(), count, trimmed_list) != 0) {
    progress_error("Error in creating list of trimmed curves\n");
    return -1;
  }
  return 0;
}

int report_chcken_faults(const int* tokens, const int* entities, const double* positions,
                         int n_faults) {
  for (int i = 0; i < n_faults; ++i) {
    // Three coordinates per fault, so fault 2 reads positions[6] to positions[8]. They are
    // multiplied by the length scale, and a fault that came without a position prints as 0 0 0
    // when the caller zeroed the array.
    const double* at = positions + 3 * i;
    const double s = ps_length_scale;
    switch (tokens[i]) {
      case 13801: progress_error("Body is inside out - tag %d\n", entities[i]); break;
      case 13804:
      case 13805:
        progress_error("Error - geometry self intersects\n");
        progress_error(" in region of X %.9f Y %.9f Z %.9f\n", at[0] * s, at[1] * s, at[2] * s);
        break;
      case 13822: progress_error("Vertex not on surface\n"); break;
      case 13823: progress_error("Edge not on surface\n"); break;
      case 13825:
        progress_error("Missing vertex at surface singularity\n");
        progress_error(" in region of X %.9f Y %.9f Z %.9f\n", at[0] * s, at[1] * s, at[2] * s);
        break;
      case 13826: progress_error("Loops inconsistent\n"); break;
      default:
        if (entities[i] > 0) progress_error("CHCKEN error %d tag %d\n", tokens[i], entities[i]);
        else progress_error("CHCKEN error %d \n", tokens[i]);
    }
  }
  ps_error_word = 0;
  return 0;
}

namespace {

// The face's uses with an edge, as (use index, edge id, curve id).
struct face_edge_use {
  // use counts through all loops of the face and indexes edgeptr directly; loop is the number of
  // the loop it lies in.
  int use, loop, edge, curve;
};
// Uses without a readable edge are left out, so the use numbers may have gaps. An edge used twice
// by the face, as on a seam, is listed twice.
std::vector<face_edge_use> face_edges(gco_block* block, const gco::face* f) {
  std::vector<face_edge_use> out;
  int at = 0;
  for (int l = 0; l < f->ndom; ++l) {
    for (int k = at; k < at + f->nedges[l] && k < face_edge_use_count(f); ++k) {
      const int eid = f->edgeptr[k];
      const gco::edge* e = eid > 0 ? gco_record_of<gco::edge>(block, eid, GCO_EDGE) : nullptr;
      if (e) out.push_back({k, l, eid, e->curvid});
    }
    at += f->nedges[l];
  }
  return out;
}

}  // namespace

int match_edge_by_curve(gco_block* block, int face_id, gco_block* read, int curve_id,
                        int* edge_id) {
  *edge_id = -1;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const double tol = 0.00254 / unit_factor();
  // Start, middle and end: they land in r[0], r[3] and r[6] onwards.
  const double t[3] = {0.0, 0.5, 1.0};
  double r[9];
  // If the read curve cannot be evaluated there is nothing to compare and the match fails; a curve
  // of the face that cannot be evaluated only drops that one edge.
  if (const int e = eval_gco_curve(read, curve_id, 3, t, 1, r); e != 0) {
    progress_error("Error '%d' from eval_gco_curve for Curve %d (type %d)", e, curve_id,
                   gco_slot_type(read, curve_id));
    dump_curve_entity(read->slots, curve_id);
    return -1;
  }
  if (debug) {
    progress_debug("<DIAGS> - curve %d to match, (type %d)\n", curve_id, gco_slot_type(read, curve_id));
    progress_debug("<DIAGS> - start/End pt %f %f %f  %f %f %f\n", r[0], r[1], r[2], r[6], r[7], r[8]);
    progress_debug("<DIAGS> - Middle pt %f %f %f\n", r[3], r[4], r[5]);
  }
  // An edge that fits at ends and middle is preferred over one that fits at the ends alone. Two
  // half circles share both end points, but their middles lie a diameter apart, so only the middle
  // tells them apart.
  int both = -1, ends_only = -1, both_use = -1, ends_use = -1;
  for (const face_edge_use& u : face_edges(block, f)) {
    const int type = gco_slot_type(block, u.curve);
    if (debug) progress_debug("<DIAGS> - checking edge %d, id %d, curve %d (type %d)\n", u.use, u.edge, u.curve, type);
    double g[9];
    if (const int e = eval_gco_curve(block, u.curve, 3, t, 1, g); e != 0) {
      progress_error("Error '%d' from eval_gco_curve for edge %d, %d curve %d (type %d)", e, u.use,
                     u.edge, u.curve, type);
      continue;
    }
    const double distm = dist(g + 3, r + 3);
    const double dists = dist(g, r), diste = dist(g + 6, r + 6);
    const double distsv = dist(g, r + 6), distev = dist(g + 6, r);
    if (debug) {
      progress_debug("<DIAGS> - distm = %f\n", distm);
      progress_debug("<DIAGS> - dists = %f, diste = %f, distsv = %f, distev = %f\n", dists, diste,
                     distsv, distev);
    }
    // The kernel edge may run against the GCO curve, so the ends are accepted straight or swapped.
    // The middle at 0.5 needs no such second comparison.
    const bool ends = (dists < tol && diste < tol) || (distsv < tol && distev < tol);
    if (!ends) continue;
    if (distm < tol) {
      both = u.edge, both_use = u.use;
    } else if (ends_only < 0) {
      ends_only = u.edge, ends_use = u.use;
    }
  }
  const int found = both >= 0 ? both : ends_only;
  if (found < 0) return -1;
  if (debug) {
    const gco_slot* es = gco_slot_at(block, found);
    if (both >= 0)
      progress_debug("Matching edge (ends + mid) %d, gco id %d, he_id = %d\n", both_use, found, es ? es->id : -1);
    else
      progress_debug(" Matching edge (ends only) %d, gco id %d, he_id = %d\n", ends_use, found, es ? es->id : -1);
  }
  *edge_id = found;
  return 0;
}

int match_edge_by_ends(gco_block* block, int face_id, gco_block* read, int read_edge_id,
                       int* edge_id) {
  *edge_id = -1;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  const gco::edge* re = gco_record_of<gco::edge>(read, read_edge_id, GCO_EDGE);
  if (!f || !re) return -1;
  const gco::vertex* va = gco_record_of<gco::vertex>(read, re->vertid[0], GCO_VERTEX);
  const gco::vertex* vb = gco_record_of<gco::vertex>(read, re->vertid[1], GCO_VERTEX);
  if (!va) va = vb;
  if (!vb) vb = va;  // a ring edge's one vertex
  // A ring edge has had its one vertex copied to both ends by now, so null here means that neither
  // vertex could be read.
  if (!va) return -1;
  const double tol = 0.0254 / unit_factor();
  const double t[2] = {0.0, 1.0};
  int loop = -1;
  for (const face_edge_use& u : face_edges(block, f)) {
    if (debug && u.loop != loop) progress_debug("<DIAGS> - Domain %d, nedges = %d\n", u.loop, f->nedges[u.loop]);
    loop = u.loop;
    const int type = gco_slot_type(block, u.curve);
    if (debug) progress_debug("<DIAGS> - checking edge %d, id %d, curve %d (type %d)\n", u.use, u.edge, u.curve, type);
    double g[6];
    if (const int e = eval_gco_curve(block, u.curve, 2, t, 1, g); e != 0) {
      progress_error("Error '%d' from eval_gco_curve for edge %d, %d curve %d (type %d)", e, u.use,
                     u.edge, u.curve, type);
      if (const gco::pcurve* pc = gco_record_of<gco::pcurve>(block, u.curve, GCO_PCURVE)) {
        progress_error(" pcurve type %d", static_cast<int>(pc->kind));
        dump_gco_pcurve(pc);
      }
      continue;
    }
    // Compares the ends of the face's curve with the vertices of the read edge, not with its
    // curve, so it still works when the read curve cannot be evaluated. The first edge that fits
    // in either direction is taken.
    const double dists = dist(g, va->org), diste = dist(g + 3, vb->org);
    const double distsv = dist(g, vb->org), distev = dist(g + 3, va->org);
    if (debug)
      progress_debug("<DIAGS> - dists = %f, diste = %f, distsv = %f, distev = %f\n", dists, diste,
                     distsv, distev);
    if ((dists < tol && diste < tol) || (distsv < tol && distev < tol)) {
      if (debug) {
        const gco_slot* es = gco_slot_at(block, u.edge);
        progress_debug(" Matching edge %d, gco id %d, he_id = %d\n", u.use, u.edge, es ? es->id : -1);
      }
      *edge_id = u.edge;
      return 0;
    }
  }
  return -1;
}

int create_osol_face_ps(gco_block* block, int face_id, int* body, int* kernel_error, int* state) {
  *body = -1;
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  int ifail = 0;
  // Asked once and remembered. If ROLSMK is refused, later rounds use PK marks. If it works, the
  // mark set by the probe itself is rolled back at once.
  if (ps_face_mark_env == PS_MARKS_UNKNOWN) {
    ROLSMK(&ifail);
    if (ifail != 0) {
      ps_face_mark_env = PS_MARKS_PK;
      if (debug) progress_debug("INFO : Open solid face creation in NX/JT environment (%d)\n", ifail);
    } else {
      ps_face_mark_env = PS_MARKS_INTERFACE;
      ROLBLM(&ifail);
      if (debug) progress_debug("INFO : Open solid face creation in PS environment (%d)\n", ifail);
    }
  }
  const double fet = ps_bridge_options.face_edge_tol;
  const bool have_fet = fet > 0.0;
  // With face_edge_tol set, both tolerances start there and limit is 10; otherwise they start at
  // 1e-7 with limit 1. A kernel error triples limit before the tolerance loop, giving 30 or 3
  // attempts in the first round.
  double etol = have_fet ? fet : 1e-7, ftol = etol;
  double etolincr = have_fet ? (fet - fet / 10) / 10 : 2.5e-5;
  double ftolincr = have_fet ? (fet - fet / 10) / 10 : 1e-5;
  const double ereset = have_fet ? fet / 10 : 2.5e-5, freset = have_fet ? fet / 10 : 1e-5;
  int limit = have_fet ? 10 : 1;
  bool use2d = ps_bridge_options.ps_use2d != 0;
  double tol1 = 1e-5;

  call_scope scope{block, face_id};
  // Saved before the first possible return, because the scope restores it on every way out.
  scope.pstrim = ps_bridge_options.pstrim;
  if (ps_bridge_options.nocheck) {
    const int p12 = 12, p10 = 10;
    int e12 = 0, e10 = 0;
    OUINTP(&p12, &scope.old12, &scope.r12, &e12);
    OUINTP(&p10, &scope.old10, &scope.r10, &e10);
    // Both parameters must be readable before either is changed; otherwise nothing is set and the
    // destructor leaves them alone.
    if (e12 == 0 && e10 == 0) {
      const int one = 1, zero = 0;
      SEINTP(&p12, &one, &scope.r12, &e12);
      SEINTP(&p10, &zero, &scope.r10, &e10);
      scope.params_set = true;
      if (e12 != 0 || e10 != 0)
        progress_error("ERROR : in applying nocheck requirements for single face %d %d\n", e12, e10);
    }
  }
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  const int row = entity_property_mode ? find_entity_property_index(f->solid) : -1;
  gco_slot* ss = gco_slot_at(block, f->surfid);
  if (!ss || !ss->header) return report_ps_error2("Error in creation of surface id %d for face %d\n", f->surfid, face_id);
  const int stype = ss->header->type;
  // Direction 0 counts as reversed, as it does for the faces of closed solids. A cylinder,
  // cone, sphere or torus keeps its surface: its face is turned alone, and goes to the kernel
  // along the kernel's normal (which points away from the axis or centre, against ours).
  const bool analytic_surface = stype >= GCO_CYLINDER && stype <= GCO_TORUS;
  // Taken before the reversal below, so it marks only faces that came in forward. It later selects
  // the orientation passed to CRTSFA.
  const bool analytic = f->dirn > 0 && analytic_surface;
  if (f->dirn <= 0 && analytic_surface) {
    scope.face_only = true;
    scope.reversed = reverse_face(reinterpret_cast<gco::face**>(&gco_slot_at(block, face_id)->record)) == 0;
    // reverse_face is given the address of the record pointer, so the record is looked up again in
    // case it was replaced.
    f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  } else if (f->dirn <= 0) {
    scope.reversed = reverse_face_and_surface(block, face_id) == 0;
  }
  const bool psurf = stype == GCO_PSURFACE;

  // Set before the surface is made, so returning to it removes the surface as well. Each retry
  // that goes back to this point must therefore set a new mark and call make_surface again, in
  // that order.
  int pk_attempt_mark = 0;
  pk_mark(&pk_attempt_mark);
  auto make_surface = [&](int* stag, const char** kind) {
    gco_slot copy = *ss;
    if (create_surface_ps(&copy, kind, stag) != 0)
      return report_ps_error2("Error in creation of surface id %d for face %d\n", f->surfid, face_id);
    return 0;
  };
  const char* kind = " ";
  int stag = 0;
  if (make_surface(&stag, &kind) != 0) return -1;

  // state2d is 0 while no 2D curve was used, 1 once a face was built with one, and 2 after 2D
  // curves were given up. use2d is false from then on, so it cannot return to 1.
  int tries = 0, chcken_retries = 0, state2d = 0;
  bool delent_done = false;
  // The incoming state is read here, so the caller must initialise it, as it must kernel_error,
  // which some early returns leave untouched.
  int prev = *state, cur = *state;
  // Each round builds the loops and calls CRTSFA. A round either returns or prepares a new surface
  // and continues, with other tolerances or with curves made another way.
  for (;;) {
    write_gco_tag_map_line(ss->second_id > 0 ? ss->second_id : f->surfid, ss->id, stag, 0, kind);
    if (debug) list_face_loops(block, f, face_id);
    int used2d = 0;
    int loops = 0;
    if (build_loops(block, f, face_id, stag, psurf, use2d, tol1, &loops, &used2d) != 0) return -1;
    if (used2d) state2d = 1;
    int mark = 0;
    bool marked = false;
    // This mark comes after the surface and loops, so the tolerance loop can undo just the CRTSFA
    // call and reuse both.
    if (ps_face_mark_env == PS_MARKS_INTERFACE) {
      ROLSMK(&ifail);
    } else {
      ifail = pk_mark(&mark);
    }
    marked = ifail == 0;
    // A forward cylinder goes in with 0, because the kernel's normal is opposite to ours. A
    // reversed cylinder had its face turned alone and goes in with 1, as does a plane or other
    // surface, which was turned together with its face if needed.
    int orient = analytic ? 0 : 1;
    const int one = 1, option = PSK_CRTSFA_OPTION;
    int face_tag = 0;
    auto crtsfa = [&] {
      *body = -1;
      CRTSFA(&stag, &orient, &loops, &etol, &ftol, &one, &option, body, &face_tag, &cur, kernel_error);
      *state = cur;
      const gco_slot* fs = gco_slot_at(block, face_id);
      if (cur != kMade)
        progress_warn("WARN : State of face gco id %d, he_id = %d, (retcod=%d)\n", face_id,
                      fs ? fs->id : -1, cur);
    };
    prev = cur;
    crtsfa();
    if (cur == kNoLoop) return -1;
    // Only a kernel error starts the tolerance loop. A bad state without one goes straight to the
    // failure exit below.
    if (*kernel_error != 0) {
      limit *= 3;
      int p = cur;
      while (tries < limit) {
        // Without a mark the failed call cannot be undone, so the tolerances are not moved here
        // and the retry further down takes over.
        if (!marked) {
          if (debug) progress_debug("INFO : No Rollback mark set\n");
          break;
        }
        if (ps_face_mark_env == PS_MARKS_INTERFACE) ROLBLM(&ifail);
        else ifail = pk_goto(mark);
        if (ifail != 0) break;
        // The step becomes a tenth of the current tolerance, so it shrinks or grows in proportion:
        // starting at 0.01 and going down gives 0.009, then 0.0081.
        if (have_fet) {
          if (debug) {
            progress_debug("INFO : etolincr changed from %11.11f to %11.11f\n", etolincr, etol / 10);
            progress_debug("INFO : ftolincr changed from %11.11f to %11.11f\n", ftolincr, ftol / 10);
          }
          etolincr = etol / 10;
          ftolincr = ftol / 10;
        }
        double se = 1.0;
        // Gaps twice running call for a larger tolerance and bad loops for a smaller one; a change
        // between the two means overshooting, so half a step is taken back. Without face_edge_tol,
        // a gap takes etol from 1e-7 to 2.51e-5, and bad loops after that bring it to 1.26e-5.
        if (p == kGap && cur == kGap) se = 1.0;
        else if (p == kGap && cur == kBadLoops) se = -0.5;
        else if (p == kBadLoops && cur == kBadLoops) se = -1.0;
        else if (p == kBadLoops && cur == kGap) se = 0.5;
        else se = have_fet ? -1.0 : 1.0;
        etol += se * etolincr;
        ftol += se * ftolincr;
        // Also catches negative values: at the default 1e-7, bad loops on the first call ask for a
        // whole step of 2.5e-5 down, which ends the loop at once.
        if (etol < 1e-8 || ftol < 1e-8) {
          if (debug) progress_debug("INFO : Tolerance is less than Parasolid Precision ===> iteration terminating\n");
          break;
        }
        p = cur;
        prev = cur;
        crtsfa();
        if (cur == kMade) break;
        if (debug) progress_debug("INFO : (%d) retcod = %d, (etol=%11.11f, ftol=%11.11f)\n", tries, cur, etol, ftol);
        ++tries;
        if (cur == 0 || cur == kNoLoop) {
          if (debug) progress_debug("INFO : ===> iteration terminating\n");
          break;
        }
      }
      // Without a mark there are at most two more rounds of this kind: one at the reset
      // tolerances, then, if 2D curves were used, one with curves made from the 3D edges. After
      // that the face fails.
      if (!marked && (*kernel_error != 0 || cur != kMade)) {
        bool retry = false;
        if (!delent_done) {
          // Without a roll mark the tolerances cannot be iterated: one retry over a deleted body.
          progress_info("INFO : Rollback not available - but retry with DELENT anyway\n");
          ++tries;
          etol = ereset;
          ftol = freset;
          delent_done = true;
          retry = true;
        } else if (state2d == 1 && use2d) {
          progress_info("INFO: 2nd attempt to create face with orig 2D curves failed\n");
          progress_info("INFO:   - re-trying by re-creating 2D curves from 3D edges\n");
          etol = ftol = 1e-7;
          tries = 0;
          use2d = false;
          state2d = 2;
          retry = true;
        }
        if (retry) {
          // With nothing to roll back to, the unwanted body has to be deleted explicitly before
          // the next one is made.
          if (*body > 0) {
            DELENT(body, &ifail);
            if (ifail != 0 && ifail != 22) progress_error("ERROR : %d deleting sheet body before re-try\n", ifail);
          }
          pk_mark(&pk_attempt_mark);
          if (make_surface(&stag, &kind) != 0) return -1;
          continue;
        }
      }
    }
    if (*kernel_error != 0 || cur != kMade) {
      dump_failed_face(block, f, face_id, loops, *kernel_error, cur, prev, etol, ftol);
      return -1;
    }
    // Check the face.
    if (!ps_bridge_options.nocheck) {
      const int zero = 0;
      int count = 0, states = 0, ents = 0, posns = 0;
      CHCKEN(body, &zero, &zero, &count, &states, &ents, &posns, &ifail);
      if (ifail == 0 && count > 0) {
        // A face with faults that was built from 2D curves gets one new build from the 3D edges
        // before any fault is reported. state2d = 2 keeps this branch from being taken again.
        if (state2d == 1) {
          screen_message("INFO: retrying face create with 2D curve re-create from 3D edge\n");
          progress_info("INFO: retrying face create with 2D curve re-create from 3D edge\n");
          etol = ftol = 1e-7;
          tries = 0;
          use2d = false;
          state2d = 2;
        } else {
          if (ps_bridge_options.ps_use2d) return -1;
          std::vector<int> tokens(static_cast<size_t>(count)), ents_v(static_cast<size_t>(count));
          std::vector<double> at(static_cast<size_t>(3 * count), 0.0);
          const int first = 1;
          // The three lists run parallel, one item per fault. An item of the position list is
          // itself a list of three reals, or 0 when the fault has no position.
          GTINLI(&states, &first, &count, tokens.data(), &ifail);
          GTTGLI(&ents, &first, &count, ents_v.data(), &ifail);
          std::vector<int> pl(static_cast<size_t>(count));
          GTTGLI(&posns, &first, &count, pl.data(), &ifail);
          const int three = 3;
          for (int i = 0; i < count; ++i)
            if (pl[static_cast<size_t>(i)] != 0) GTRLLI(&pl[static_cast<size_t>(i)], &first, &three, &at[static_cast<size_t>(3 * i)], &ifail);
          report_chcken_faults(tokens.data(), ents_v.data(), at.data(), count);
          *kernel_error = 0;
          progress_error("ERROR : CHCKEN gives %d errors\n", count);
          // Up to five rounds with tighter SP-curves: tol1 goes 2e-9, 2e-10, 2e-11, 2e-12, 2e-13.
          // A fault after the fifth returns -1 with the tag still in body, so the caller must not
          // take a set tag for success.
          if (chcken_retries >= 5) return -1;
          tol1 = (chcken_retries == 0 ? 2e-8 : tol1) / 10;
          ++chcken_retries;
          // Goes back to the start of the whole attempt, which removes the faulty body together
          // with its curves and surface, as all of them are made again.
          pk_goto(pk_attempt_mark);
          progress_info("INFO : Rolling back PS.  Attempt count =  %d  tol  = %11.11f\n", chcken_retries, tol1);
        }
        pk_mark(&pk_attempt_mark);
        if (make_surface(&stag, &kind) != 0) return -1;
        continue;
      }
    }
    if (debug) progress_debug("INFO : face (%d) has been created by CRTSFA\n", face_tag);
    // Attributes wait until the face is accepted, so no work is spent on a body that is about to
    // be rolled back.
    attach_attributes(block, face_id, face_tag, row);
    return 0;
  }
}
