/*
 * Prints the analysis log for the solids of a block and adds up totals for the whole part.
 * brep_analysis_report first prepares the block, then calls report_solid for each solid in range,
 * prints the part summary and ends with a scan of the pcurves. report_solid has the topology
 * checked, runs check_viewer_tols to attach measured values as attributes, and lets check_face
 * turn those attributes into log lines and counts. The counts go into a solid_counts per solid and
 * from there into one part_totals. Because some steps can grow or alter the block, faces and
 * solids are looked up again by slot id rather than held by pointer across such steps.
 */
#include "brep/check/analysis_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/check_values.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/shell_orientation.h"
#include "brep/check/thin_face.h"
#include "brep/check/topology_check.h"
#include "brep/check/topology_edit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"

namespace {

// Doubles as the "no angle known" value. Converted to degrees it is about 360, so it stays well
// clear of the 5 degree limit and is not reported.
constexpr double kTwoPi = 6.283185307179586;
// The report's own value of pi for degrees, kept so that its bands read as they always did.
constexpr double kReportPi = 3.14159;

using topo::slot_type;

gco::face* face_at(gco_block* block, int id) {
  return topo::face_with_uses(block, id, false);
}

using topo::edge_at;

gco::vertex* vertex_at(gco_block* block, int id) {
  return topo::vertex_at(block, id);
}

// A solid counts as usable when the slot has a record, its type is one of the two solid types and
// its face count is not negative. Callers treat nullptr as "no such solid", so a bad record ends
// their loops instead of being walked.
gco::bsolid* solid_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  const int t = slot_type(s);
  if (!s || !s->record || (t != GCO_BSOLID && t != GCO_OSOLID)) return nullptr;
  auto* b = static_cast<gco::bsolid*>(s->record);
  return bsolid_face_count(b) < 0 ? nullptr : b;
}

// The first attribute of the code on the entity. 1 missing; 0 read into *out (at least
// `need` values of kind `kind`); -1 present but unreadable.
int read_attr(gco_block* block, int id, int code, char kind, int need, const attribute** out) {
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0) return 1;
  attributes* list = slot_attributes(block, id);
  if (!list || index < 0 || index >= list->count) return 1;
  const attribute& a = list->items[index];
  // A count of zero with null values passes when need is 0. The corner-angle reader relies on
  // this, since it wants to see an attribute of the wrong length and rebuild it rather than have
  // it refused here.
  if (a.kind != kind || a.count < need || (a.count > 0 && !a.values)) return -1;
  *out = &a;
  return 0;
}

// Passes on the result of read_attr. *v is written on 0 alone, so callers must test the result
// before using the value.
int read_double(gco_block* block, int id, int code, double* v) {
  const attribute* a = nullptr;
  const int r = read_attr(block, id, code, 'd', 1, &a);
  if (r == 0) *v = a->values[0].d;
  return r;
}

std::string stars(int n) { return std::string(n, '*'); }

void star_line(const char* prefix, int n) {
  progress_info("%s %s\n", prefix, stars(n).c_str());
}

// Counts of one banded group.
struct bands {
  int b[4] = {0, 0, 0, 0};
  int total() const { return b[0] + b[1] + b[2] + b[3]; }
  // A value equal to a limit goes to the band above it: with tol 1, a length of 0.01 is not below
  // L[1] and lands in b[2]. L[3] is not tested, so anything from L[2] up falls in b[3]; keeping
  // out values that are too large is the caller's job.
  void add(double value, const double L[4]) {
    if (value < L[0]) ++b[0];
    else if (value < L[1]) ++b[1];
    else if (value < L[2]) ++b[2];
    else ++b[3];
  }
};

// The single texts are for a group that lies wholly in one band, where the heading has already
// given the count. The counted texts take an int before the limits. The strings are used as
// printf-style formats, so their conversions must match the argument order in print_bands.
struct band_texts {
  const char* single_first;
  const char* counted_first;
  const char* single_range;
  const char* counted_range;
};

const band_texts kEdgeBands = {
    "#AMSG1                     (length < %f)\n", "#AMSG1        %5d edges  (length < %f)\n",
    "#AMSG1                     (%f < length < %f)\n",
    "#AMSG1        %5d edges  (%f < length < %f)\n"};
const band_texts kSliverBands = {
    "#AMSG1                     ( width < %f)\n", "#AMSG1        %5d faces  ( width < %f)\n",
    "#AMSG1                     (%f < width < %f)\n",
    "#AMSG1        %5d faces  (%f < width < %f)\n"};
const band_texts kAngleBands = {
    "#AMSG1                     ( angle < %f degrees)\n",
    "#AMSG1        %5d angles ( angle < %f degrees)\n",
    "#AMSG1                     (%f < angle < %f degrees)\n",
    "#AMSG1        %5d angles (%f < angle < %f degrees)\n"};

// Call it with a non-empty group: for a total of 0 the first test, b[0] == n, would hold and print
// a line. Example with tol 1: lengths 0.05 and 0.5 give b[2] = 1 and b[3] = 1 of n = 2, so two
// counted lines appear.
void print_bands(const bands& c, const double L[4], const band_texts& t) {
  const int n = c.total();
  if (c.b[0] == n) progress_info(t.single_first, L[0]);
  else if (c.b[0] > 0) progress_info(t.counted_first, c.b[0], L[0]);
  for (int k = 1; k <= 2; ++k) {
    if (c.b[k] == n) progress_info(t.single_range, L[k - 1], L[k]);
    else if (c.b[k] > 0) progress_info(t.counted_range, c.b[k], L[k - 1], L[k]);
  }
  // When the whole group is in the widest band nothing is printed, because the heading already
  // states the count and the upper limit.
  if (c.b[3] > 0 && c.b[3] != n) progress_info(t.counted_range, c.b[3], L[2], L[3]);
}

// Findings of one solid, starting from zero in report_solid and filled by check_face face by face.
struct solid_counts {
  int edge_gaps = 0, vertex_gaps = 0;
  bands angles, slivers, small_edges;
  int pinched = 0, self_int = 0, spikes = 0, connectivity = 0, double_edges = 0,
      bad_orient = 0;
  // Decides whether the entity size summary is printed. Gaps, double edges and orientation are
  // left out because report_solid gives them sections of their own.
  int size_sum() const {
    return small_edges.total() + slivers.total() + pinched + self_int + spikes + connectivity +
           angles.total();
  }
};

// Sums over the solids of one report. Bands are reduced to their totals here, and topo_bodies and
// reconstructable count solids, not findings. Double edges have no total for the part.
struct part_totals {
  int small_edges = 0, angles = 0, self_int = 0, slivers = 0, pinched = 0, spikes = 0,
      connectivity = 0, edge_gaps = 0, vertex_gaps = 0, bad_orient = 0, topo_bodies = 0,
      reconstructable = 0;
};

// The format must take three doubles. An unknown vertex prints nothing, so a finding can appear
// without its position line.
void print_position(const char* fmt, gco_block* block, int vid) {
  const gco::vertex* v = vertex_at(block, vid);
  if (v) progress_info(fmt, v->org[0], v->org[1], v->org[2]);
}

// Decodes the integer edge type into text. Codes 200 to 999 are reported as partially parallel and
// lowered by 100, so that they share the decoding of 100 to 199. Example: 256 becomes 156, giving
// A = 5 and B = 6, which prints isoparametric lines for both faces; 213 becomes 113, giving A = 1
// and B = 3, a boundary curve for both faces.
void print_edge_type_lines(gco_block* block, int edge_id, const gco::edge* e) {
  const attribute* a = nullptr;
  if (read_attr(block, edge_id, CHECK_EDGE_TYPE_AND_FORM, 'i', 1, &a) != 0) return;
  int c = a->values[0].i;
  if (c >= 200 && c <= 999) {
    progress_info("#AMSG02 Edge %d is partially parallel edge for faces\n", edge_id);
    c -= 100;
  } else if (c >= 100 && c <= 999) {
    progress_info("#AMSG02 Edge %d is parallel edge for faces\n", edge_id);
  }
  if (c == 1) {
    progress_info("#AMSG02 Edge %d is intersecting edge for faces\n", edge_id);
  } else if (c == 100) {
    progress_info("#AMSG02 Edge %d is general curve for both faces\n", edge_id);
  } else if (c >= 101 && c <= 999) {
    // The tens part belongs to the first face and the units digit to the second. A can exceed 9:
    // code 300 is lowered to 200, which gives A = 10 and B = 0 and so takes the isoparametric
    // branch for the first face alone.
    const int A = (c - 100) / 10, B = (c - 100) % 10;
    const bool b_bound = B >= 1 && B <= 4;
    if (A <= 4) {
      // A general curve on the first face (A 0) reads as a boundary form too.
      if (b_bound) progress_info("#AMSG02 Edge %d is surface boundary curve for both faces\n", edge_id);
      else
        progress_info("#AMSG02 Edge %d is surface boundary curve for face %d\n", edge_id,
                      e->faceid[0]);
    } else if (b_bound) {
      progress_info("#AMSG02 Edge %d is surface boundary curve for face %d\n", edge_id,
                    e->faceid[1]);
    } else {
      progress_info("#AMSG02 Edge %d is isoparametric curve for face %d\n", edge_id,
                    e->faceid[0]);
      if (B >= 5)
        progress_info("#AMSG02        and isoparametric curve for face %d\n", e->faceid[1]);
    }
  } else if (c == 1000) {
    progress_info("#AMSG02 Edge %d is general curve on a single face\n", edge_id);
  } else if (c >= 1001 && c <= 1004) {
    progress_info("#AMSG02 Edge %d is boundary curve on a single face\n", edge_id);
  } else if (c >= 1005) {
    progress_info("#AMSG02 Edge %d is isoparametric curve on a single face\n", edge_id);
  }
}

// The face checks of face fid.
void check_face(gco_block* block, int fid, double tol, solid_counts& sc,
                std::vector<char>& edge_seen) {
  // Upper band limits for lengths and widths, then for angles in degrees. print_size_summary
  // builds the same two tables to label the bands, so a change here has to be made there as well
  // or the printed ranges will not match the counts.
  const double Llen[4] = {0.001 * tol, 0.01 * tol, 0.1 * tol, tol};
  const double Lang[4] = {0.005, 0.05, 0.5, 5.0};
  gco::face* f = face_at(block, fid);
  const int n = f ? face_edge_use_count(f) : 0;

  // Edges, each once from its first face (a seam edge is used twice there).
  for (int i = 0; f && i < n; ++i) {
    const int eid = f->edgeptr[i];
    gco::edge* e = eid > 0 ? edge_at(block, eid) : nullptr;
    // Two guards against repeats: an edge shared by two faces is handled by the face stored in
    // faceid[0], and edge_seen covers a second use within that face. edge_seen is indexed by slot
    // id, which is why report_solid keeps it as long as the block's slot count.
    if (!e || e->faceid[0] != fid || edge_seen[eid]) continue;
    edge_seen[eid] = 1;
    bool printed = false, counted = false;
    double g = 0.0;
    int r = read_double(block, eid, CHECK_EDGE_TOL, &g);
    if (r < 0) progress_info("#AMSG01 Edge %d edge tol value - ERROR\n", eid);
    if (r == 0 && g > tol) {
      if (e->nface > 1)
        progress_info("#AMSG02 Edge %d faces %d %d edge to surface tol (gap) %f\n", eid,
                      e->faceid[0], e->faceid[1], g);
      else
        progress_info("#AMSG02 Edge %d face %d edge to surface tol (gap) %f\n", eid,
                      e->faceid[0], g);
      ++sc.edge_gaps;
      // counted is set here but not in the face-to-face test below. An edge with both gaps prints
      // two lines and adds 1 to edge_gaps; printed alone controls the type and end point lines.
      printed = counted = true;
    }
    r = read_double(block, eid, CHECK_FACE_EDGE_TOL, &g);
    if (r < 0) progress_info("#AMSG01 Edge %d face edge tol value - ERROR\n", eid);
    if (r == 0 && g > tol) {
      progress_info("#AMSG02 Edge %d face %d to face %d edge tol (gap) %f\n", eid, e->faceid[0],
                    e->faceid[1], g);
      // An edge whose only gap is between its faces is still one edge gap.
      if (!counted) ++sc.edge_gaps;
      printed = true;
    }
    if (printed) {
      print_edge_type_lines(block, eid, e);
      const gco::vertex* v0 = vertex_at(block, e->vertid[0]);
      const gco::vertex* v1 = vertex_at(block, e->vertid[1]);
      if (v0 && v1) {
        progress_info("#AMSG02 Edge %d ends at %.3f,%.3f,%.3f :", eid, v0->org[0], v0->org[1],
                      v0->org[2]);
        progress_info(" %.3f,%.3f,%.3f\n", v1->org[0], v1->org[1], v1->org[2]);
      }
    }
    for (int k = 0; k < 2; ++k) {
      const int vid = e->vertid[k];
      const gco::vertex* v = vid >= 0 ? vertex_at(block, vid) : nullptr;
      // A vertex is reported through the first edge in its own edge list, so the other edges
      // meeting there do not repeat it. ncurves and edgelist are tested first because edgelist[0]
      // is read.
      if (!v || v->ncurves < 1 || !v->edgelist || v->edgelist[0] != eid) continue;
      double vt = 0.0;
      r = read_double(block, vid, CHECK_VERTEX_TOL, &vt);
      if (r < 0)
        progress_info("#AMSG01 Vertex %d edge %d face %d vertex tol value - ERROR\n", vid, eid,
                      fid);
      if (r == 0 && vt > tol) {
        progress_info("#AMSG02 Vertex %d tolerance (gap) %f\n", vid, vt);
        progress_info("#AMSG02 Vertex position %.3f,%.3f,%.3f\n", v->org[0], v->org[1],
                      v->org[2]);
        ++sc.vertex_gaps;
      }
    }
  }

  // Corner angles.
  const attribute* a = nullptr;
  // The required count is 0 so that an attribute whose length no longer matches the face is still
  // returned. Such a stale attribute is measured again below and written back to the face.
  int r = f ? read_attr(block, fid, CHECK_FACE_EDGE_ANGLES, 'd', 0, &a) : 1;
  if (r < 0) progress_info("#AMSG01 Face %d edge angle values - ERROR\n", fid);
  if (r == 0 && n > 0) {
    // From here on the loop reads this copy and not the attribute, because set_attribute_doubles
    // may replace what a points to.
    std::vector<double> ang(n, kTwoPi);
    if (a->count != n) {
      int index = -1;
      recompute_face_edge_angles(block, fid, tol, ang.data());
      if (find_attr_by_code(block, fid, CHECK_FACE_EDGE_ANGLES, &index) == 0)
        set_attribute_doubles(block, fid, index, n, ang.data());
    } else {
      for (int i = 0; i < n; ++i) ang[i] = a->values[i].d;
    }
    for (int i = 0; i < n; ++i) {
      // With this value of pi the 5 degree limit lies at about 0.087266 radians: an angle of
      // 0.0873 gives about 5.002 degrees and is not reported.
      const double deg = ang[i] * 180.0 / kReportPi;
      // Written as a negated comparison so that a NaN angle is skipped too. Uses with an id of
      // zero or less are not edges and have no corner to report.
      if (!(deg < 5.0) || f->edgeptr[i] <= 0) continue;
      progress_info("#AMSG03 Face %d edge %d has angle value %f degrees\n", fid, f->edgeptr[i],
                    deg);
      // The corner is where the use starts: vertid[0] when the edge is run forward, vertid[1] when
      // it is run backward.
      if (const gco::edge* e = edge_at(block, f->edgeptr[i]))
        print_position("#AMSG03     at vertex position %.4f, %.4f, %.4f\n", block,
                       f->direction[i] > 0 ? e->vertid[0] : e->vertid[1]);
      sc.angles.add(deg, Lang);
    }
  }

  // Sliver width.
  double w = 0.0;
  r = read_double(block, fid, CHECK_FACE_SLIVER_WIDTH, &w);
  if (r < 0) progress_info("#AMSG01 Face %d sliver width value - ERROR\n", fid);
  // Widths up to 1e-8 tol are ignored as no real measurement of a sliver, and the upper limit has
  // a margin of 0.1 percent. A width between tol and 1.001 tol is therefore counted, in the widest
  // band.
  if (r == 0 && w > 1e-8 * tol && w < 1.001 * tol) {
    progress_info("#AMSG04 Face %d has sliver width value %f\n", fid, w);
    print_face_edge_points(block, fid, 5, tol, "#AMSG04         ");
    sc.slivers.add(w, Llen);
  }

  // Self-intersection.
  r = read_attr(block, fid, CHECK_FACE_SELF_INTERSECT, 'd', 5, &a);
  if (r < 0) progress_info("#AMSG01 Face %d self intersect values - ERROR\n", fid);
  if (r == 0) {
    progress_info("#AMSG05 Pinched face %d has self intersect at %.4f, %.4f, %.4f\n", fid,
                  a->values[2].d, a->values[3].d, a->values[4].d);
    ++sc.self_int;
  }

  // Minimum width.
  r = read_attr(block, fid, CHECK_FACE_MIN_WIDTH, 'd', 9, &a);
  if (r < 0) progress_info("#AMSG01 Face %d minimum width values - ERROR\n", fid);
  if (r == 0) {
    const double mw = a->values[2].d;
    // A practically zero minimum width means the boundary touches itself, so it is counted as a
    // self-intersection and not as a pinch. With tol 0.01 the change comes at 1e-7.
    if (mw < 1e-5 * tol) {
      progress_info("#AMSG05 Pinched face %d has self intersect at %.4f, %.4f, %.4f\n", fid,
                    a->values[3].d, a->values[4].d, a->values[5].d);
      ++sc.self_int;
    } else {
      progress_info("#AMSG06 Pinched face %d has minimum width %f\n", fid, mw);
      progress_info("#AMSG06                 at %.4f, %.4f, %.4f\n", a->values[3].d,
                    a->values[4].d, a->values[5].d);
      ++sc.pinched;
    }
  }

  // Split domains.
  r = read_attr(block, fid, CHECK_FACE_SPLIT_DOMAINS, 'd', 3, &a);
  if (r < 0) progress_info("#AMSG01 Face %d split domain values - ERROR\n", fid);
  if (r == 0) {
    // The third value is a vertex slot id stored as a double. It is tested for being finite and
    // within the block before the cast, since converting a double that does not fit an int is
    // undefined.
    const double x = a->values[2].d;
    const gco::vertex* v =
        std::isfinite(x) && x >= 0.0 && x < block->count ? vertex_at(block, (int)x) : nullptr;
    if (v) {
      progress_info("#AMSG06 Split domain face %d has self intersect at %.4f, %.4f, %.4f\n", fid,
                    v->org[0], v->org[1], v->org[2]);
      ++sc.pinched;
    }
  }

  // Spikes.
  r = f ? read_attr(block, fid, CHECK_FACE_EDGE_EDGE_WIDTH, 'd', n, &a) : 1;
  if (r < 0) progress_info("#AMSG01 Face %d edge-edge width values - ERROR\n", fid);
  if (r == 0) {
    std::vector<double> widths(n);
    for (int i = 0; i < n; ++i) widths[i] = a->values[i].d;
    for (int i = 0; i < n; ++i) {
      const int eid = f->edgeptr[i];
      double ew = widths[i];
      if (eid <= 0 || !(ew > 1e-5 * tol)) continue;
      double len = 0.0;
      // On a very short edge the distance to its neighbour is small anyway, so the width is lifted
      // out of the reported range. Example with tol 0.01: width 0.004 on an edge of length 0.006
      // becomes 0.1, above the limit of 0.0101, and the edge appears under small edges instead.
      if (ew < 1.01 * tol && read_double(block, eid, CHECK_EDGE_CURVE_LENGTH, &len) == 0 &&
          len < 1.01 * tol)
        ew = 10.0 * tol;  // a short edge is no spike
      if (ew > 1e-5 * tol && ew < 1.01 * tol) {
        progress_info("#AMSG07 Face %d edge %d spike width %f\n", fid, eid, ew);
        print_edge_points(block, eid, f->direction[i], 5, tol, "#AMSG07         ");
        ++sc.spikes;
      }
      // The face is looked up again after the printing and lookups of this pass. If it is gone f
      // stays null, which also stops the short edge loop below.
      f = face_at(block, fid);
      if (!f) break;
    }
  }

  // Short edges, each once from its first face (a seam edge is used twice there).
  std::vector<int> short_seen;
  for (int i = 0; f && i < n; ++i) {
    const int eid = f->edgeptr[i];
    const gco::edge* e = eid > 0 ? edge_at(block, eid) : nullptr;
    if (!e || e->faceid[0] != fid) continue;
    bool again = false;
    for (int x : short_seen) again = again || x == eid;
    if (again) continue;
    short_seen.push_back(eid);
    double len = 0.0;
    r = read_double(block, eid, CHECK_EDGE_CURVE_LENGTH, &len);
    if (r < 0) progress_info("#AMSG01 Edge %d length value - ERROR\n", eid);
    if (r == 0 && len < tol) {
      progress_info("#AMSG08 Small edge %d curve %d - length %f\n", eid, e->curvid, len);
      print_position("#AMSG08         %.4f, %.4f, %.4f\n", block, e->vertid[0]);
      print_position("#AMSG08         %.4f, %.4f, %.4f\n", block, e->vertid[1]);
      sc.small_edges.add(len, Llen);
    }
  }

  // Orientation, connectivity, double edges.
  double area = 0.0;
  // A correctly oriented face gives an area that is not positive. A failed computation is not
  // counted, and neither is an area of exactly zero.
  if (face_at(block, fid) && face_uv_loop_area(block, fid, &area) == 0 && area > 0.0) {
    progress_info("#AMSG3  Face %d has incorrect orientation\n", fid);
    ++sc.bad_orient;
  }
  int count = 0;
  // A nonzero result leaves the tally as it was, so a check that could not run adds no findings.
  if (check_face_vertex_connectivity(block, fid, 1, &count) == 0) sc.connectivity += count;
  count = 0;
  if (check_face_adjacent_double_edges(block, fid, 1, &count) == 0) {
    sc.double_edges += count;
    if (count > 0) progress_info("#AMSG4 Face %d as double edges\n", fid);
  }
}

void print_size_summary(int s, double tol, const solid_counts& sc) {
  const double Llen[4] = {0.001 * tol, 0.01 * tol, 0.1 * tol, tol};
  const double Lang[4] = {0.005, 0.05, 0.5, 5.0};
  progress_info("#AMSG1\n");
  star_line("#AMSG1", 68);
  progress_info("#AMSG1  Entity size exceptions for solid id %d ...\n", s);
  if (sc.small_edges.total() > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Small edges  (length < tolerance %f)\n", sc.small_edges.total(), tol);
    print_bands(sc.small_edges, Llen, kEdgeBands);
  }
  if (sc.slivers.total() > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Sliver faces (width < tolerance %f)\n", sc.slivers.total(), tol);
    print_bands(sc.slivers, Llen, kSliverBands);
  }
  if (sc.pinched > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Pinched faces (gap between unconnected edge points < %f)\n",
                  sc.pinched, tol);
  }
  if (sc.self_int > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Self intersecting faces (edge intersections not at vertices )\n",
                  sc.self_int);
  }
  if (sc.spikes > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Face spikes (max gap between adjacent face edges < %f)\n",
                  sc.spikes, tol);
  }
  if (sc.connectivity > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Edge topological connectivity errors\n", sc.connectivity);
  }
  if (sc.angles.total() > 0) {
    progress_info("#AMSG1\n");
    progress_info("#AMSG1  %5d Small angles ( angle < %f degrees)\n", sc.angles.total(), 5.0);
    print_bands(sc.angles, Lang, kAngleBands);
  }
  progress_info("#AMSG1\n");
  progress_info("#AMSG1 %s", stars(65).c_str());
  progress_info("*****\n#AMSG1\n");
}

// Reports one solid and adds its counts to pt. The sections run in a fixed order: entity sizes,
// gaps, double edges, orientation, shells.
void report_solid(gco_block* block, int s, double tol, part_totals& pt) {
  solid_counts sc;
  const int topo = check_brep_topology(block, s);
  // A topology failure skips the face checks, so sc stays zero and the later sections find nothing
  // to count. The result -1 additionally marks the body as one that may be rebuilt from its faces.
  if (topo != 0) {
    ++pt.topo_bodies;
    if (topo == -1) ++pt.reconstructable;
    progress_info("#AMSG10 Solid id %d : No entity size exceptions\n", s);
  } else {
    // Has to run before check_face, which reads the attributes this call attaches. A failure is
    // logged and the faces are still examined with whatever values are present.
    if (check_viewer_tols(block, s, tol, tol, tol) != 0)
      progress_error("Error in analysis for solid id %d\n", s);
    std::vector<char> edge_seen(block->count > 0 ? block->count : 1, 0);
    // The solid is fetched and its face count read on every pass, and edge_seen is lengthened when
    // the block has gained slots, so the loop does not depend on the state before the previous
    // face.
    for (int j = 0;; ++j) {
      gco::bsolid* b = solid_at(block, s);
      if (!b || j >= bsolid_face_count(b)) break;
      if ((int)edge_seen.size() < block->count) edge_seen.resize(block->count, 0);
      check_face(block, b->faceid[j], tol, sc, edge_seen);
    }
    gco::bsolid* b = solid_at(block, s);
    // Uses the state after the checks: a solid that has lost its faces, or is no longer usable, is
    // removed from its slot. Its counts in sc are kept and still reported below.
    if (!b || bsolid_face_count(b) == 0) clear_gco_entity(block->slots, s);
    if (sc.size_sum() > 0) {
      print_size_summary(s, tol, sc);
      pt.small_edges += sc.small_edges.total();
      pt.slivers += sc.slivers.total();
      pt.pinched += sc.pinched;
      pt.self_int += sc.self_int;
      pt.spikes += sc.spikes;
      pt.connectivity += sc.connectivity;
      pt.angles += sc.angles.total();
    } else {
      progress_info("#AMSG10 Solid id %d : No entity size exceptions\n", s);
    }
  }
  if (sc.edge_gaps + sc.vertex_gaps > 0) {
    progress_info("#AMSG12\n");
    star_line("#AMSG12", 67);
    progress_info("#AMSG12 Body tolerance (gap) exceptions for solid id %d ...\n", s);
    progress_info("#AMSG12\n");
    if (sc.edge_gaps > 0) {
      progress_info("#AMSG12 %5d edge gaps > tolerance (%f) were found\n", sc.edge_gaps, tol);
      progress_info("#AMSG12\n");
    }
    if (sc.vertex_gaps > 0) {
      progress_info("#AMSG12 %5d vertex gaps > tolerance (%f) were found\n", sc.vertex_gaps, tol);
      progress_info("#AMSG12\n");
    }
    progress_info("#AMSG12 %s", stars(64).c_str());
    progress_info("*****\n#AMSG12\n");
    pt.edge_gaps += sc.edge_gaps;
    pt.vertex_gaps += sc.vertex_gaps;
  } else {
    progress_info("#AMSG12 Solid id %d : No body tolerance (gap) size exceptions\n", s);
  }
  if (sc.double_edges > 0) {
    progress_info("#AMSG53\n");
    star_line("#AMSG53", 67);
    progress_info("#AMSG53\n");
    progress_info("#AMSG53  Solid id %d : This solid has %d face double edge conditions\n", s,
                  sc.double_edges);
  }
  if (sc.bad_orient > 0) {
    progress_info("#AMSG13\n");
    star_line("#AMSG13", 67);
    progress_info("#AMSG13\n");
    if (sc.bad_orient == 1)
      progress_info("#AMSG13  Solid id %d : This solid has 1 incorrectly oriented face\n", s);
    else
      progress_info("#AMSG13  Solid id %d : This solid has %d incorrectly oriented faces\n", s,
                    sc.bad_orient);
    progress_info("#AMSG13\n");
    star_line("#AMSG13", 67);
    pt.bad_orient += sc.bad_orient;
  }
  // Looked up again because the slot may have been cleared above, in which case the shell section
  // is skipped.
  gco::bsolid* b = solid_at(block, s);
  if (b && b->nshells > 1) {
    progress_info("#AMSG14\n");
    progress_info("#AMSG14 Solid id %d : This solid has multiple shells or voids\n", s);
    // Starts at 1, so the first shell is not tested; messages number shells from 1. With nshells 3
    // the loop tests indexes 1 and 2 and names them shell 2 and shell 3. A positive vote is what
    // suggests a shell pointing outwards.
    for (int j = 1; j < b->nshells; ++j) {
      int vote = 0;
      if (check_shell_outward(block, s, j, &vote) == 0 && vote > 0)
        progress_info("#AMSG14 Solid id %d : shell %d MAY point outwards (based on simple check)\n",
                      s, j + 1);
      b = solid_at(block, s);
      if (!b) break;
    }
    progress_info("#AMSG14\n");
  }
}

// Prints the part totals, leaving out sections with nothing to tell. printed records whether an
// earlier section has appeared; the first one to appear supplies the opening row of stars and
// later ones omit it.
void print_part_summary(double tol, const part_totals& t) {
  bool printed = false;
  if (t.small_edges + t.slivers + t.pinched + t.self_int + t.spikes + t.connectivity + t.angles >
      0) {
    progress_info("#AMSG2\n");
    progress_info("#AMSG2 %s", stars(58).c_str());
    progress_info("*******\n");
    progress_info("#AMSG2 Entity size exceptions for complete part  ...\n");
    // Passes an int and then a double to the format. The self-intersection and connectivity lines
    // have no limit to show, so they are written out separately instead of going through this
    // helper.
    auto line = [](int count, const char* fmt, double x) {
      if (count <= 0) return;
      progress_info("#AMSG2\n");
      progress_info(fmt, count, x);
    };
    line(t.small_edges, "#AMSG2 %5d Small edges  (length < %f)\n", tol);
    line(t.slivers, "#AMSG2 %5d Sliver faces (width < %f)\n", tol);
    line(t.pinched, "#AMSG2 %5d Pinched faces (gap between unconnected edge points < %f)\n", tol);
    if (t.self_int > 0) {
      progress_info("#AMSG2\n");
      progress_info("#AMSG2 %5d Self intersecting faces (edge intersections not at vertices )\n",
                    t.self_int);
    }
    line(t.spikes, "#AMSG2 %5d Face spikes (max gap between adjacent face edges < %f)\n", tol);
    if (t.connectivity > 0) {
      progress_info("#AMSG2\n");
      progress_info("#AMSG2  %5d Edge topological connectivity errors\n", t.connectivity);
    }
    line(t.angles, "#AMSG2 %5d Small angles (angle between adjacent edges of face < %f)\n", 5.0);
    progress_info("#AMSG2 %s", stars(58).c_str());
    progress_info("*******\n#AMSG2\n");
    printed = true;
  }
  if (t.edge_gaps + t.vertex_gaps > 0) {
    progress_info("#AMSG22\n");
    if (!printed) star_line("#AMSG22", 67);
    progress_info("#AMSG22 Body tolerance (gap) exceptions for complete part...\n");
    progress_info("#AMSG22\n");
    if (t.edge_gaps > 0) {
      progress_info("#AMSG22 %5d edge gaps > tolerance (%f) were found\n", t.edge_gaps, tol);
      progress_info("#AMSG22\n");
    }
    if (t.vertex_gaps > 0) {
      progress_info("#AMSG22 %5d vertex gaps > tolerance (%f) were found\n", t.vertex_gaps, tol);
      progress_info("#AMSG22\n");
    }
    progress_info("#AMSG22 %s", stars(64).c_str());
    progress_info("*****\n#AMSG22\n");
    printed = true;
  }
  if (t.bad_orient > 0) {
    progress_info("#AMSG23\n");
    if (!printed) {
      star_line("#AMSG23", 67);
      progress_info("#AMSG23\n");
    }
    if (t.bad_orient == 1)
      progress_info("#AMSG23 There was 1 incorrectly oriented face boundary in the complete part\n");
    else
      progress_info(
          "#AMSG23 There were %d incorrectly oriented face boundaries in the complete part\n",
          t.bad_orient);
    progress_info("#AMSG23\n");
    star_line("#AMSG23", 67);
    progress_info("#AMSG23\n");
    printed = true;
  }
  if (t.topo_bodies > 0) {
    progress_info("#AMSG24\n");
    if (!printed) {
      star_line("#AMSG24", 67);
      progress_info("#AMSG24\n");
    }
    if (t.topo_bodies == 1) {
      progress_info("#AMSG24     1 Body had topology errors\n");
      if (t.reconstructable > 0)
        progress_info("#AMSG24       The body may be reconstructable from its faces\n");
    } else {
      progress_info("#AMSG24 %5d Bodies had topology errors\n", t.topo_bodies);
      if (t.reconstructable == 1)
        progress_info("#AMSG24       Of these 1 body may be reconstructable from its faces\n");
      else if (t.reconstructable > 1)
        progress_info("#AMSG24       Of these %d bodies may be reconstructable from their faces\n",
                      t.reconstructable);
    }
    progress_info("#AMSG24\n");
    star_line("#AMSG24", 67);
  }
}

// Looks for a control polygon that doubles back at either end. It walks the whole block, so
// pcurves are scanned even when the report was asked for a single solid.
void hook_scan(gco_block* block) {
  for (int id = 0; id < block->count; ++id) {
    gco_slot* s = &block->slots[id];
    if (!s->header || s->header->type != GCO_PCURVE || !s->record) continue;
    const auto* pc = static_cast<const gco::pcurve*>(s->record);
    if (pc->rec_type != GCO_PCURVE || !pc->points) continue;
    const int n = pc->npoints, d = pc->degree;
    // A degree above 2 together with n > d + 1 means at least 5 points, so the first three and the
    // last three are different triples. Curves with just d + 1 points are passed over.
    if (!(n > 3 && d > 2 && n > d + 1)) continue;
    // i is the last point of a triple: 2 gives points 0, 1, 2 and n - 1 gives n - 3, n - 2, n - 1.
    // Points are 4 doubles apart, of which the first 3 are used.
    for (int i : {2, n - 1}) {
      const double* p0 = pc->points + 4 * (i - 2);
      const double* p1 = pc->points + 4 * (i - 1);
      const double* p2 = pc->points + 4 * i;
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += (p1[k] - p0[k]) * (p2[k] - p1[k]);
      // A negative dot product means the polygon turns by more than 90 degrees at p1. Example:
      // (0,0,0), (1,0,0), (0.5,0.1,0) has legs (1,0,0) and (-0.5,0.1,0), dot -0.5, a hook. The
      // origin is added to the printed point because the stored points are relative to it.
      if (dot < 0.0) {
        progress_info("#AMSG09 Pcurve %d has hooked end \n", id);
        progress_info("#AMSG09 location around %.4f %.4f %.4f\n", p1[0] + pc->origin[0],
                      p1[1] + pc->origin[1], p1[2] + pc->origin[2]);
      }
    }
  }
}

}  // namespace

int split_degenerate_face_edges(gco_block* block, int solid_id) {
  gco::bsolid* b = block ? solid_at(block, solid_id) : nullptr;
  if (!b) return -1;
  int sum = 0;
  for (int j = 0;; ++j) {
    b = solid_at(block, solid_id);
    if (!b || j >= bsolid_face_count(b)) break;
    const int fid = b->faceid[j];
    gco_slot* fs = gco_slot_at(block, fid);
    if (!fs || fs->id < 0 || !face_at(block, fid)) continue;
    const int surf = face_at(block, fid)->surfid;
    gco_slot* ss = gco_slot_at(block, surf);
    const int st = slot_type(ss);
    if (st != GCO_SREVOLUTION && st != GCO_SPHERE) continue;
    // Room is made before splitting. With capacity 100, a count of 94 needs no growth and 95 does.
    // Growing may move the slots, so ss is fetched again afterwards, while st and fid are plain
    // values and stay valid. A failed growth abandons the remaining faces.
    if (block->count + 6 > block->capacity && grow_gco_block(block, 6) != 0) return -1;
    ss = gco_slot_at(block, surf);
    bool split = st == GCO_SPHERE;
    if (st == GCO_SREVOLUTION && ss->record) {
      const auto* sr = static_cast<const gco::srevolution*>(ss->record);
      split = sr->curve && sr->curve->curve_type == GCO_CONIC;
    }
    if (split) sum += split_edges_at_degenerate(fid, block);
  }
  return sum;
}

int prepare_brep_analysis(gco_block* block) {
  if (!block) return -1;
  int sum = 0;
  // The count is read on each pass, so slots added by earlier splits are visited too. s is not
  // used after the call, which may move the slot array.
  for (int id = 0; id < block->count; ++id) {
    gco_slot* s = &block->slots[id];
    const int t = slot_type(s);
    if (s->id < 0 || (t != GCO_BSOLID && t != GCO_OSOLID)) continue;
    sum += split_degenerate_face_edges(block, id);
  }
  return sum;
}

int recompute_face_edge_angles(gco_block* block, int face_id, double tol, double* angles) {
  gco::face* f = face_at(block, face_id);
  if (!f || !angles) return -1;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    // Set before any test, so each way out of the pass leaves a defined value. An angle that is
    // zero or negative is treated like a failed one and stays at 2 pi, which keeps it out of the
    // small angle report.
    angles[i] = kTwoPi;
    f = face_at(block, face_id);
    if (!f || f->edgeptr[i] <= 0) continue;
    double a = 0.0;
    int wide = 0;
    if (face_corner_angle(block, face_id, i, tol, &a, &wide) == 0 && a > 0.0) angles[i] = a;
  }
  return 0;
}

void print_curve_points(gco_block* block, int curve_id, double t0, double t1, int n, double tol,
                        const char* prefix, point_printer print) {
  if (n < 1) n = 1;
  if (n > 20) n = 20;
  std::vector<double> t(n), p(3 * n);
  auto sample = [&](int m) {
    // The step divides by m and not m - 1, which leaves out t1: 5 points on 0 to 1 fall at 0, 0.2,
    // 0.4, 0.6 and 0.8. On a face loop the left-out end is the corner where the next edge starts.
    for (int k = 0; k < m; ++k) t[k] = t0 + k * (t1 - t0) / m;
    return eval_gco_curve(block, curve_id, m, t.data(), 0, p.data()) == 0;
  };
  if (!sample(n)) return;
  // Length of the chords between the samples. It does not include the stretch from the last sample
  // to t1, so it is an estimate on the short side.
  double L = 0.0;
  for (int k = 1; k < n; ++k) {
    const double d[3] = {p[3 * k] - p[3 * k - 3], p[3 * k + 1] - p[3 * k - 2],
                         p[3 * k + 2] - p[3 * k - 1]};
    L += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }
  if (L < (n - 1) * tol) {
    // Aims at points roughly tol apart. With tol 0.1, n 5 and L 0.25, below 0.4, this gives 3.499
    // and so 3 points. Taking off 0.001 tol keeps an exact multiple from gaining a point: L 0.2
    // gives 2.999, so 2. The result cannot exceed the old n, so the buffers remain large enough.
    n = L < tol ? 1 : (int)((L - 0.001 * tol) / tol + 1.0);
    if (n < 1) n = 1;
    // A single point needs no new evaluation, because the first sample is at t0 whatever the
    // number of points.
    if (n > 1 && !sample(n)) return;
  }
  for (int k = 0; k < n; ++k)
    print("%s%.4f, %.4f, %.4f\n", prefix, p[3 * k], p[3 * k + 1], p[3 * k + 2]);
}

void print_edge_points(gco_block* block, int edge_id, int direction, int n, double tol,
                       const char* prefix, point_printer print) {
  const gco::edge* e = edge_at(block, edge_id);
  double range[2];
  if (!e || get_edge_param_range(block, edge_id, range) != 0) return;
  // Swapping the ends makes the points follow the use: a range of 2 to 5 run backward with 3
  // points is sampled at 5, 4 and 3.
  if (direction < 0) std::swap(range[0], range[1]);
  print_curve_points(block, e->curvid, range[0], range[1], n, tol, prefix, print);
}

void print_face_edge_points(gco_block* block, int face_id, int n, double tol, const char* prefix,
                            point_printer print) {
  gco::face* f = face_at(block, face_id);
  if (!f) return;
  const int m = face_edge_use_count(f);
  // Ids and directions are copied first, so the printing loop does not depend on the face record.
  std::vector<int> ids(f->edgeptr, f->edgeptr + m), dirs(f->direction, f->direction + m);
  for (int i = 0; i < m; ++i)
    if (ids[i] > 0) print_edge_points(block, ids[i], dirs[i], n, tol, prefix, print);
}

int brep_analysis_report(gco_block* block, double tol, int solid_id) {
  if (!block) return 0;
  // Must come before the range is worked out, since splitting can add slots. A failure is logged
  // and the report goes on with the block as it stands.
  if (prepare_brep_analysis(block) != 0)
    progress_error("Error in preparation of data for analysis\n");
  const double uf = run_options.units_factor;
  if (std::fabs(uf - 25.4) < 0.001) progress_info("#AMSG99 Part units are in inches\n");
  else if (std::fabs(uf - 1.0) < 0.001) progress_info("#AMSG99 Part units are in mms\n");
  else progress_info("#AMSG99 Part unit factor is %f\n", uf);
  part_totals pt;
  // A negative solid_id selects all slots, otherwise the range holds one. The extra test against
  // block->count in the loop makes an id past the end report no solid, though the part summary and
  // the pcurve scan still run.
  const int lo = solid_id < 0 ? 0 : solid_id;
  const int hi = solid_id < 0 ? block->count : solid_id + 1;
  for (int id = lo; id < hi && id < block->count; ++id) {
    gco_slot* s = gco_slot_at(block, id);
    if (!s || !s->header || (s->header->type != GCO_BSOLID && s->header->type != GCO_OSOLID))
      continue;
    report_solid(block, id, tol, pt);
  }
  print_part_summary(tol, pt);
  hook_scan(block);
  return 0;
}
