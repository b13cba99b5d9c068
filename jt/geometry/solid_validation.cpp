/*
 * Compares the check values that the B-rep analysis keeps as attributes on faces, edges and
 * vertices with a gap and an angle tolerance, and logs what falls outside them. Control runs from
 * validate_solids through validate_one to check_face, which calls one small check per kind of
 * finding. The topology check comes first, and a solid that does not pass it gets no measurements.
 * Findings are counted in a solid_counts, printed by solid_summary and partly added to the
 * part_totals that part_summary prints last. Records are looked up by slot id at each step, so
 * little depends on a pointer staying valid.
 */
#include "jt/geometry/solid_validation.h"

#include <cmath>
#include <vector>

#include "brep/check/analysis_report.h"
#include "brep/check/check_values.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/shell_orientation.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"

namespace {

// The report's own value of pi for degrees.
constexpr double kReportPi = 3.14159;

using topo::edge_at;
using topo::slot_type;
using topo::vertex_at;

gco::face* face_at(gco_block* block, int id) { return topo::face_with_uses(block, id, false); }

// A solid with a negative face count is treated as absent, so callers that loop over faceid get a
// usable bound.
gco::bsolid* solid_at(gco_block* block, int id) {
  gco::bsolid* b = topo::solid_at(block, id);
  return b && bsolid_face_count(b) >= 0 ? b : nullptr;
}

// 1 absent; 0 read (at least `need` doubles); -1 present but unreadable.
int read_doubles(gco_block* block, int id, int code, int need, const attribute** out) {
  // The callers tell the two non-zero results apart: an absent value (1) is passed over in
  // silence, while an unreadable one (-1) is normally logged as an ERROR line.
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0) return 1;
  attributes* list = slot_attributes(block, id);
  if (!list || index < 0 || index >= list->count) return 1;
  const attribute& a = list->items[index];
  // A need of 0 accepts an attribute without a value array, since nothing will be read from it;
  // with a larger need the array must exist and hold at least that many values.
  if (a.kind != 'd' || a.count < need || (need > 0 && !a.values)) return -1;
  *out = &a;
  return 0;
}

// On 1 or -1, *v keeps what the caller put there, so the result must be tested before the value is
// used.
int read_double(gco_block* block, int id, int code, double* v) {
  const attribute* a = nullptr;
  const int r = read_doubles(block, id, code, 1, &a);
  if (r == 0) *v = a->values[0].d;
  return r;
}

// Findings of one solid; validate_one starts each solid with a fresh set of zeros.
struct solid_counts {
  int edge_gaps = 0, vertex_gaps = 0, angles = 0, slivers = 0, self_int = 0, pinched = 0,
      spikes = 0, small_edges = 0, bad_orient = 0, connectivity = 0, double_edges = 0;
  // Gap, orientation and double edge counts are left out because solid_summary reports them in
  // sections of their own.
  int size_sum() const {
    return small_edges + slivers + spikes + connectivity + pinched + self_int + angles;
  }
};

// Sums over the solids visited. Gap and double edge findings have no total here and appear per
// solid only. The reconstructable bodies are a subset of topo_bodies, not an addition to it.
struct part_totals {
  int small_edges = 0, slivers = 0, pinched = 0, self_int = 0, spikes = 0, connectivity = 0,
      angles = 0, bad_orient = 0, topo_bodies = 0, reconstructable = 0;
};

// The format must take exactly three doubles. A negative id, or one that yields no vertex, prints
// nothing.
void print_vertex(const char* fmt, gco_block* block, int vid) {
  if (const gco::vertex* v = vid >= 0 ? vertex_at(block, vid) : nullptr)
    progress_debug(fmt, v->org[0], v->org[1], v->org[2]);
}

// Both ends are resolved before anything is printed, because the two calls together make up one
// log line and a missing end would leave it half written.
void print_edge_verts(gco_block* block, const gco::edge* e) {
  const gco::vertex* a = e->vertid[0] >= 0 ? vertex_at(block, e->vertid[0]) : nullptr;
  const gco::vertex* b = e->vertid[1] >= 0 ? vertex_at(block, e->vertid[1]) : nullptr;
  if (!a || !b) return;
  progress_debug("\t\t\t\t Verts at %.3f,%.3f,%.3f :", a->org[0], a->org[1], a->org[2]);
  progress_debug(" %.3f,%.3f,%.3f\n", b->org[0], b->org[1], b->org[2]);
}

// Edge and vertex gaps of the edges that name face fid first, each edge once.
void check_gaps(gco_block* block, int fid, double gap, solid_counts& sc) {
  gco::face* f = face_at(block, fid);
  const int n = f ? face_edge_use_count(f) : 0;
  std::vector<int> seen;
  for (int i = 0; i < n; ++i) {
    f = face_at(block, fid);
    if (!f) return;
    const int eid = f->edgeptr[i];
    const gco::edge* e = eid > 0 ? edge_at(block, eid) : nullptr;
    // An edge between two faces is handled only under the face in faceid[0]. With faces 7 and 9
    // stored in that order, it is tested while face 7 is checked and skipped for face 9.
    if (!e || e->faceid[0] != fid) continue;
    // A seam edge is used twice by its face: it is still one edge.
    bool again = false;
    for (int x : seen) again = again || x == eid;
    if (again) continue;
    seen.push_back(eid);
    // Remembers that this edge already raised edge_gaps, so that the second tolerance below cannot
    // count it twice.
    bool counted = false;
    double g = 0.0;
    int r = read_double(block, eid, CHECK_EDGE_TOL, &g);
    if (r < 0) progress_debug("FACE_EDGE_GAP : Edge %d edge tol value - ERROR\n", eid);
    if (r == 0 && g > gap) {
      if (e->nface > 1)
        progress_debug("FACE_EDGE_GAP : Edge %d Two faces %d %d edge to surface tol (gap) %f \n",
                       eid, e->faceid[0], e->faceid[1], g);
      else
        progress_debug("FACE_EDGE_GAP : Edge %d Single face %d edge to surface tol (gap) %f \n",
                       eid, e->faceid[0], g);
      print_edge_verts(block, e);
      ++sc.edge_gaps;
      counted = true;
    }
    r = read_double(block, eid, CHECK_FACE_EDGE_TOL, &g);
    if (r < 0) progress_debug("FACE_EDGE_GAP : Edge %d face edge tol value - ERROR\n", eid);
    if (r == 0 && g > gap) {
      progress_debug("FACE_EDGE_GAP : Edge %d face %d to face %d edge tol (gap) %f\n", eid,
                     e->faceid[0], e->faceid[1], g);
      print_edge_verts(block, e);
      // Only an edge with one face that the first test did not count adds to the total here. For
      // an edge with more faces this finding is printed without being counted.
      if (e->nface == 1 && !counted) ++sc.edge_gaps;
    }
    for (int k = 0; k < 2; ++k) {
      const int vid = e->vertid[k];
      const gco::vertex* v = vid >= 0 ? vertex_at(block, vid) : nullptr;
      // A vertex is tested only from the edge that heads its edgelist; the other edges that meet
      // there pass it by and do not repeat the finding.
      if (!v || v->ncurves < 1 || !v->edgelist || v->edgelist[0] != eid) continue;
      double vt = 0.0;
      r = read_double(block, vid, CHECK_VERTEX_TOL, &vt);
      if (r < 0)
        progress_debug("EDGE_VERTEX_GAP Vertex %d edge %d face %d vertex tol value - ERROR\n", vid,
                       eid, fid);
      if (r == 0 && vt > gap) {
        progress_debug("EDGE_VERTEX_GAP Vertex %d tolerance (gap) %f \n", vid, vt);
        progress_debug("\t\t\t\tVertex position %.3f,%.3f,%.3f\n", v->org[0], v->org[1],
                       v->org[2]);
        ++sc.vertex_gaps;
      }
    }
  }
}

// Reports the face corners whose angle is below angle_tol degrees. A face without the angle
// attribute, or without edge uses, is skipped silently.
void check_angles(gco_block* block, int fid, double gap, double angle_tol, solid_counts& sc) {
  gco::face* f = face_at(block, fid);
  int index = -1;
  if (!f || find_attr_by_code(block, fid, CHECK_FACE_EDGE_ANGLES, &index) != 0) return;
  const int n = face_edge_use_count(f);
  attributes* list = slot_attributes(block, fid);
  if (n <= 0 || !list || index >= list->count) return;
  // Angles belong to edge uses by position, so the two counts must agree. If 4 angles are stored
  // for 5 uses, all 5 are computed again and written back to the attribute before it is read.
  if (list->items[index].count != n) {
    std::vector<double> fresh(n);
    recompute_face_edge_angles(block, fid, gap, fresh.data());
    set_attribute_doubles(block, fid, index, n, fresh.data());
  }
  // The attribute is fetched only after the possible refresh above, so the pointer refers to the
  // current values, and asking for n of them covers each index used below.
  const attribute* a = nullptr;
  if (read_doubles(block, fid, CHECK_FACE_EDGE_ANGLES, n, &a) != 0) {
    progress_debug("EDGE_ANGLES    : Face %d edge angle values - ERROR\n", fid);
    return;
  }
  // Copied out so that the loop does not depend on the attribute's storage while it looks up
  // records and prints.
  std::vector<double> values(n);
  for (int i = 0; i < n; ++i) values[i] = a->values[i].d;
  for (int i = 0; i < n; ++i) {
    // Stored angles are in radians: 0.1745 becomes about 9.998 degrees, which is reported for a
    // tolerance of 10.
    const double deg = values[i] * 180.0 / kReportPi;
    // Written as a negated comparison so that a NaN angle is skipped as well.
    if (!(deg < angle_tol)) continue;
    f = face_at(block, fid);
    if (!f) return;
    progress_debug("EDGE_ANGLES    : Face %d edge %d has angle value %f degrees\n", fid,
                   f->edgeptr[i], deg);
    // The position printed is the corner where the edge use begins: vertid[0] for a positive
    // direction, vertid[1] otherwise.
    if (const gco::edge* e = f->edgeptr[i] > 0 ? edge_at(block, f->edgeptr[i]) : nullptr)
      print_vertex("\t\t\t\tat vertex position %.4f, %.4f, %.4f\n", block,
                   f->direction[i] > 0 ? e->vertid[0] : e->vertid[1]);
    ++sc.angles;
  }
}

// Four independent tests, each with its own attribute, so one face can add to several counts or
// more than once to the same one.
void check_widths(gco_block* block, int fid, double gap, solid_counts& sc) {
  double w = 0.0;
  int r = read_double(block, fid, CHECK_FACE_SLIVER_WIDTH, &w);
  if (r < 0) progress_debug("FACE_SLIVER_WIDTH : Face %d sliver width value - ERROR\n", fid);
  // For a gap of 0.01 the width must lie between 1e-10 and 0.01001. The lower bound keeps zero
  // widths out of the sliver count, and the factor 1.001 still takes in a width equal to the gap.
  if (r == 0 && w > gap * 1e-8 && w < gap * 1.001) {
    progress_debug("FACE_SLIVER_WIDTH : Face %d has sliver width value %f\n", fid, w);
    print_face_edge_points(block, fid, 5, gap, "FACE_SLIVER_WIDTH", progress_debug);
    ++sc.slivers;
  }
  const attribute* a = nullptr;
  // Five values are required because the position is read from entries 2 to 4.
  r = read_doubles(block, fid, CHECK_FACE_SELF_INTERSECT, 5, &a);
  if (r < 0) progress_debug("FACE_SELF_INTERSECT : Face %d self intersect values - ERROR\n", fid);
  if (r == 0) {
    progress_debug("FACE_SELF_INTERSECT : Pinched face %d has self intersect at %.4f, %.4f, %.4f\n",
                   fid, a->values[2].d, a->values[3].d, a->values[4].d);
    ++sc.self_int;
  }
  r = read_doubles(block, fid, CHECK_FACE_MIN_WIDTH, 9, &a);
  if (r < 0) progress_debug("FACE_MIN_WIDTH : Face %d minimum width values - ERROR\n", fid);
  if (r == 0) {
    const double mw = a->values[2].d;
    // A width this close to zero means that the boundary touches itself, so it counts as a self
    // intersection and not as a pinch. With a gap of 0.01 the limit is 1e-7: a width of 5e-8 goes
    // to self_int, 0.002 to pinched. There is no upper limit; the presence of the attribute is
    // enough for one of the two.
    if (mw < gap * 1e-5) {
      progress_debug("FACE_MIN_WIDTH : Pinched face %d has self intersect at %.4f, %.4f, %.4f\n",
                     fid, a->values[3].d, a->values[4].d, a->values[5].d);
      ++sc.self_int;
    } else {
      progress_debug("FACE_MIN_WIDTH : Pinched face %d has minimum width %f\n", fid, mw);
      progress_debug("\t\t\t\t at %.4f, %.4f, %.4f\n", a->values[3].d, a->values[4].d,
                     a->values[5].d);
      ++sc.pinched;
    }
  }
  r = read_doubles(block, fid, CHECK_FACE_SPLIT_DOMAINS, 3, &a);
  if (r < 0) progress_debug("FACE_SPLIT_DOMAINS : Face %d split domain values - ERROR\n", fid);
  if (r == 0) {
    const double x = a->values[2].d;
    // Entry 2 is a vertex id held as a double. It is tested for finiteness and range before the
    // cast, since converting a NaN or an out-of-range double to int is undefined behaviour.
    const gco::vertex* v =
        std::isfinite(x) && x >= 0.0 && x < block->count ? vertex_at(block, (int)x) : nullptr;
    if (v) {
      progress_debug("FACE_SPLIT_DOMAINS : face %d pinched (narrow) at %.4f, %.4f, %.4f\n", fid,
                     v->org[0], v->org[1], v->org[2]);
      ++sc.pinched;
    }
  }
}

}  // namespace

// Widths correspond to the face's edge uses by position, so fewer than n of them are reported as
// an error and give 0 spikes.
int count_face_spikes(gco_block* block, int fid, double gap) {
  int spikes = 0;
  gco::face* f = face_at(block, fid);
  if (!f) return 0;
  const int n = face_edge_use_count(f);
  int index = -1;
  if (find_attr_by_code(block, fid, CHECK_FACE_EDGE_EDGE_WIDTH, &index) != 0) return 0;
  const attribute* a = nullptr;
  if (read_doubles(block, fid, CHECK_FACE_EDGE_EDGE_WIDTH, n, &a) != 0) {
    progress_debug("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge-edge width values - ERROR\n", fid);
    return 0;
  }
  std::vector<double> widths(n);
  for (int i = 0; i < n; ++i) widths[i] = a->values[i].d;
  // Ids and directions are copied along with the widths, so the loop needs neither the face record
  // nor the attribute while points are being printed.
  std::vector<int> ids(f->edgeptr, f->edgeptr + n), dirs(f->direction, f->direction + n);
  for (int i = 0; i < n; ++i) {
    double w = widths[i];
    if (ids[i] <= 0 || !(w > gap * 1e-5 && w < gap * 1.01)) continue;
    double len = 0.0;
    // Raising w to ten times the gap pushes it out of the window, and the repeated test below then
    // drops it. With gap 0.01, width 0.004 and length 0.008, w becomes 0.1 and no spike is
    // counted. If the length cannot be read, the width stands and the spike is reported.
    if (read_double(block, ids[i], CHECK_EDGE_CURVE_LENGTH, &len) == 0 && len < gap * 1.01)
      w = gap * 10.0;  // a short edge is no spike
    if (!(w > gap * 1e-5 && w < gap * 1.01)) continue;
    progress_debug("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge %d spike width %f\n", fid, ids[i], w);
    print_edge_points(block, ids[i], dirs[i], 5, gap, "FACE_EDGE_GAP_EDGE_WIDTH", progress_debug);
    ++spikes;
  }
  return spikes;
}

namespace {

// Follows the same rule as check_gaps: an edge is tested under its first face and once per face,
// even if the face uses it twice. The limit is the bare gap, so an edge exactly as long as the gap
// is not small.
void check_small_edges(gco_block* block, int fid, double gap, solid_counts& sc) {
  gco::face* f = face_at(block, fid);
  const int n = f ? face_edge_use_count(f) : 0;
  std::vector<int> seen;
  for (int i = 0; i < n; ++i) {
    f = face_at(block, fid);
    if (!f) return;
    const int eid = f->edgeptr[i];
    const gco::edge* e = eid > 0 ? edge_at(block, eid) : nullptr;
    if (!e || e->faceid[0] != fid) continue;
    bool again = false;
    for (int x : seen) again = again || x == eid;
    if (again) continue;
    seen.push_back(eid);
    double len = 0.0;
    const int r = read_double(block, eid, CHECK_EDGE_CURVE_LENGTH, &len);
    if (r < 0) progress_debug("EDGE_CURVE_LENGTH : Edge %d length value - ERROR\n", eid);
    if (r == 0 && len < gap) {
      progress_debug("EDGE_CURVE_LENGTH : Small edge %d curve %d - length %f\n", eid, e->curvid,
                     len);
      print_vertex("\t\t\t\t Verts % .4f, % .4f, % .4f\n", block, e->vertid[0]);
      print_vertex("\t\t\t\t Verts % .4f, % .4f, % .4f\n", block, e->vertid[1]);
      ++sc.small_edges;
    }
  }
}

// Runs the checks on one face and adds their findings to sc. Each check handles a missing face
// itself, so a face id that does not resolve adds no findings from the checks shown here.
void check_face(gco_block* block, int fid, double gap, double angle_tol, solid_counts& sc) {
  check_gaps(block, fid, gap, sc);
  check_angles(block, fid, gap, angle_tol, sc);
  check_widths(block, fid, gap, sc);
  sc.spikes += count_face_spikes(block, fid, gap);
  check_small_edges(block, fid, gap, sc);
  double area = 0.0;
  // The sign of the loop area in the face's UV space decides: a positive area is reported as wrong
  // orientation, zero or a negative one passes. A failed computation gives no finding.
  if (face_at(block, fid) && face_uv_loop_area(block, fid, &area) == 0 && area > 0.0) {
    progress_debug("FACE_ORIENTATION_ISSUE :  Face %d has incorrect orientation\n", fid);
    ++sc.bad_orient;
  }
  int count = 0;
  // The count is used only when the call returns 0, and it is reset before the next check so that
  // no result carries over.
  if (check_face_vertex_connectivity(block, fid, 4, &count) == 0) sc.connectivity += count;
  count = 0;
  if (check_face_adjacent_double_edges(block, fid, 4, &count) == 0) {
    sc.double_edges += count;
    if (count > 0) progress_debug("FACE_DOUBLE_EDGE : Face % d as double edges\n", fid);
  }
}

// Prints the result of one solid and carries its counts into pt, so it must run exactly once per
// solid or the part totals go wrong.
void solid_summary(gco_block* block, int s, double gap, const solid_counts& sc, part_totals& pt) {
  progress_debug("SUMMARY  *****************************************************************\n");
  // Pinched faces, self intersections and small angles also open this section, but their counts
  // are printed only in the part summary.
  if (sc.size_sum() > 0) {
    progress_debug("\nEntity size exceptions for solid id %d ...\n", s);
    if (sc.small_edges > 0)
      progress_debug("\t%5d Small edges  (length < tolerance %f)\n", sc.small_edges, gap);
    if (sc.slivers > 0) progress_debug("\t%5d Sliver faces(width < tolerance% f)\n", sc.slivers, gap);
    if (sc.spikes > 0)
      progress_debug("\t%5d Face spikes (max gap between adjacent face edges < %f)\n", sc.spikes,
                     gap);
    if (sc.connectivity > 0)
      progress_debug("\t%5d Edge topological connectivity errors\n", sc.connectivity);
    pt.small_edges += sc.small_edges;
    pt.slivers += sc.slivers;
    pt.spikes += sc.spikes;
    pt.connectivity += sc.connectivity;
    pt.pinched += sc.pinched;
    pt.self_int += sc.self_int;
    pt.angles += sc.angles;
  } else {
    progress_debug("\nSolid id %d : No entity size exceptions\n", s);
  }
  if (sc.edge_gaps + sc.vertex_gaps > 0) {
    progress_debug("\nBody tolerance (gap) exceptions for solid id %d (edge & vert gaps) ...\n", s);
    if (sc.edge_gaps > 0)
      progress_debug("\t%5d edge gaps > tolerance (%f) were found\n", sc.edge_gaps, gap);
    if (sc.vertex_gaps > 0)
      progress_debug("\t%5d vertex gaps > tolerance (%f) were found\n", sc.vertex_gaps, gap);
  } else {
    progress_debug("\nSolid id %d : No body tolerance (gap) size exceptions\n", s);
  }
  if (sc.double_edges > 0)
    progress_debug("\nSolid id %d : This solid has %d face double edge conditions\n", s,
                   sc.double_edges);
  if (sc.bad_orient == 1)
    progress_debug("\nSolid id %d : This solid has 1 incorrectly oriented face\n", s);
  else if (sc.bad_orient > 1)
    progress_debug("\nSolid id %d : This solid has %d incorrectly oriented faces\n", s,
                   sc.bad_orient);
  // Added outside the size branch because size_sum does not include orientation; a solid whose
  // only finding is a reversed face must still reach the part total.
  pt.bad_orient += sc.bad_orient;
  const gco::bsolid* b = topo::solid_at(block, s);
  if (b && b->nshells > 1) {
    progress_debug("SHELLS_VOIDS_CHECK : Solid id % d : This solid has multiple shells or voids\n",
                   s);
    // Starts at the second shell, so shell 0 is never put to the vote. The printed number is j +
    // 1: index 1 appears as shell 2. The solid is fetched again on each pass and the loop ends if
    // it is gone.
    for (int j = 1;; ++j) {
      b = topo::solid_at(block, s);
      if (!b || j >= b->nshells) break;
      int vote = 0;
      if (check_shell_outward(block, s, j, &vote) == 0 && vote > 0)
        progress_debug(
            "SHELLS_VOIDS_CHECK : Solid id %d : shell %d MAY point outwards (based on simple "
            "check)\n",
            s, j + 1);
    }
  }
}

// Takes one solid through topology check, measurement, face checks and summary, in that order,
// since the face checks read the values that the measurement leaves behind.
void validate_one(gco_block* block, int s, double gap, double angle_tol, part_totals& pt) {
  solid_counts sc;
  const int topo_result = check_brep_topology(block, s);
  // Any non-zero result ends the work on this solid: the summary is printed with all counts still
  // zero, and the body is entered in the topology totals. A result of -1 also marks it as possibly
  // reconstructable from its faces.
  if (topo_result != 0) {
    ++pt.topo_bodies;
    if (topo_result == -1) ++pt.reconstructable;
    solid_summary(block, s, gap, sc, pt);
    return;
  }
  // The one gap serves as all three tolerances. A failure is logged but does not stop the solid;
  // the face checks pass over values that are absent.
  if (check_viewer_tols(block, s, gap, gap, gap) != 0)
    progress_error("Error in analysis for solid id %d\n", s);
  // Solid and face count are read anew for each face, so the loop stops cleanly if the solid
  // disappears or its face list gets shorter.
  for (int j = 0;; ++j) {
    const gco::bsolid* b = solid_at(block, s);
    if (!b || j >= bsolid_face_count(b)) break;
    check_face(block, b->faceid[j], gap, angle_tol, sc);
  }
  const gco::bsolid* b = topo::solid_at(block, s);
  // Comes before the summary, which works from the counts in sc and looks the solid up again by id
  // instead of using b.
  if (b && bsolid_face_count(b) == 0) clear_gco_entity(block->slots, s);
  solid_summary(block, s, gap, sc, pt);
}

void part_summary(double gap, double angle_tol, const part_totals& t) {
  // The sum has to name each count that has a line below. A count missing from it would print only
  // when some other finding opened the section.
  if (t.small_edges + t.slivers + t.pinched + t.self_int + t.spikes + t.connectivity + t.angles >
      0) {
    progress_debug("\nEntity size exceptions for complete part  ...\n");
    if (t.small_edges > 0) progress_debug("\t%5d Small edges  (length < %f)\n", t.small_edges, gap);
    if (t.slivers > 0) progress_debug("\t%5d Sliver faces (width < %f)\n", t.slivers, gap);
    if (t.pinched > 0)
      progress_debug("\t%5d Pinched faces (gap between unconnected edge points < %f)\n", t.pinched,
                     gap);
    if (t.self_int > 0)
      progress_debug("\t%5d Self intersecting faces (edge intersections not at vertices )\n",
                     t.self_int);
    if (t.spikes > 0)
      progress_debug("\t%5d Face spikes (max gap between adjacent face edges < %f)\n", t.spikes,
                     gap);
    if (t.connectivity > 0)
      progress_debug("\t%5d Edge topological connectivity errors\n", t.connectivity);
    if (t.angles > 0)
      progress_debug("\t%5d Small angles (angle between adjacent edges of face < %f)\n", t.angles,
                     angle_tol);
  }
  if (t.bad_orient == 1)
    progress_debug("\tThere was 1 incorrectly oriented face boundary in the complete part\n");
  else if (t.bad_orient > 1)
    progress_debug("\tThere were %d incorrectly oriented face boundaries in the complete part\n",
                   t.bad_orient);
  if (t.topo_bodies == 1) {
    progress_debug("Body had topology errors\n");
    if (t.reconstructable > 0)
      progress_debug("       The body may be reconstructable from its faces\n");
  } else if (t.topo_bodies > 1) {
    progress_debug("\n%5d Bodies had topology errors\n", t.topo_bodies);
    if (t.reconstructable == 1)
      progress_debug("       Of these 1 body may be reconstructable from its faces\n");
    else if (t.reconstructable > 1)
      progress_debug("       Of these % d bodies may be reconstructable from their faces\n",
                     t.reconstructable);
  }
}

// Looks for pcurves whose control polygon doubles back at the second or the second last pole.
void test_curve_ends(gco_block* block) {
  for (int id = 0; id < block->count; ++id) {
    const gco_slot* s = &block->slots[id];
    // Both the slot header and the record itself must carry the pcurve type before the fields are
    // read.
    if (!s->header || s->header->type != GCO_PCURVE || !s->record) continue;
    const auto* pc = static_cast<const gco::pcurve*>(s->record);
    if (pc->rec_type != GCO_PCURVE || !pc->points) continue;
    const int n = pc->npoints, d = pc->degree;
    // Needs degree 3 or more and more poles than a single Bezier span has: a cubic with 4 poles is
    // skipped, one with 5 is tested at poles 1 and 3.
    if (!(n > 3 && d > 2 && n > d + 1)) continue;
    for (int mid : {1, n - 2}) {
      // Poles are 4 doubles apart, of which the first three are used as coordinates.
      const double* p0 = pc->points + 4 * (mid - 1);
      const double* p1 = pc->points + 4 * mid;
      const double* p2 = pc->points + 4 * (mid + 1);
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += (p1[k] - p0[k]) * (p2[k] - p1[k]);
      // A negative product means that the polygon turns by more than 90 degrees. Poles (0,0,0),
      // (1,0,0), (0.5,0.1,0) give legs (1,0,0) and (-0.5,0.1,0) and a product of -0.5: a hook.
      if (dot < 0.0) {
        progress_debug("PCURVE_CHECK  :  Pcurve %d has hooked end \n", id);
        // Poles are stored relative to the curve's origin, so it is added for the printed
        // position; in the leg differences above it cancels out.
        progress_debug("\t\t\t\t location around %.4f %.4f %.4f\n", pc->origin[0] + p1[0],
                       pc->origin[1] + p1[1], pc->origin[2] + p1[2]);
      }
    }
  }
}

}  // namespace

int validate_solids(gco_block* block, double gap_tol, double angle_tol, int solid_id) {
  const int saved_info = progress_log.info;
  // Changed for the whole call and restored just before the only return; an early return added in
  // between would leave information lines off for the rest of the run.
  progress_log.info = 0;
  progress_debug("Valiadate Solids :  Gap Tol %g\n", gap_tol);
  progress_debug("Valiadate Solids :  Ang Tol %g\n", angle_tol);
  if (block) {
    // A failed preparation is logged and the validation still goes on with what the block holds.
    if (prepare_brep_analysis(block) != 0)
      progress_error("Error in preparation of data for analysis\n");
    const double uf = run_options.units_factor;
    if (std::fabs(uf - 25.4) < 0.001) progress_debug("Valiadate Solids :  Part units are in inches\n");
    else if (std::fabs(uf - 1.0) < 0.001) progress_debug("Valiadate Solids : Part units are in mms\n");
    else progress_debug("Valiadate Solids : Part unit factor is %f\n", uf);
    part_totals pt;
    const int lo = solid_id < 0 ? 0 : solid_id;
    // The upper bound is taken once, so slots appended during a full run are not visited. The
    // second loop test covers a solid_id beyond the block, which then matches nothing.
    const int hi = solid_id < 0 ? block->count : solid_id + 1;
    for (int id = lo; id < hi && id < block->count; ++id) {
      const gco_slot* s = gco_slot_at(block, id);
      if (!s || !s->header || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID))
        continue;
      validate_one(block, id, gap_tol, angle_tol, pt);
    }
    part_summary(gap_tol, angle_tol, pt);
    // Covers all pcurves of the block, even when solid_id selects a single solid.
    test_curve_ends(block);
  }
  progress_log.info = saved_info;
  return 0;
}
