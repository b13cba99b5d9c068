// Edge and vertex tolerances of a B-rep solid.

#include "brep/check/edge_tolerance.h"
#include "gco/slot_access.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "brep/check/surface_normal.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_classify.h"
#include "brep/faces/edge_uv_curves.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/param_utils.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Closed and open solids share the bsolid record, so one cast serves both types. Any other slot
// type gives nullptr, which collect_solid_topology turns into -1.
gco::bsolid* solid_of(gco_block* block, int id) {
  const int t = gco_slot_type(block, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(gco_slot_at(block, id)->record);
}

// Gives -1 when the id is not a face record. Callers in this file test for a negative surface id
// to tell that a side of an edge has no surface.
int surface_of_face(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  return f ? f->surfid : -1;
}

// The gap threshold: 0.1 mm in model units.
double large_gap() { return 0.1 / run_options.units_factor; }

}  // namespace

// Keeps a gap only in the range from 0 up to, but not including, 0.1 mm in model units; anything
// else becomes 0. With units_factor 1 a gap of 0.05 is returned as it is, while 0.1 and -1 both
// give 0. With units_factor 1000 the limit is 0.0001. A factor of zero or less falls back to a
// limit of 0.1 instead of dividing by it.
double read_work_gap(double gap) {
  const double u = run_options.units_factor;
  const double large = u > 0.0 ? 0.1 / u : 0.1;
  if (gap < 0.0 || gap >= large) return 0.0;
  return gap;
}

// The box is ordered u low, v low, u high, v high. The result is 1 to 4 for corners, 5 and 6 for
// the low and high u sides, 7 and 8 for the low and high v sides, and 0 for the interior.
// build_vertex_edge_table writes the same corner numbers, so the two must stay in step.
int vertex_position_code(const double uv[2], const double box[4]) {
  // The tolerance is relative to the width of the box in each direction: on a u range of 0 to 50,
  // a value within 0.005 of either end counts as on that side.
  const double tu = 1e-4 * std::fabs(box[2] - box[0]);
  const double tv = 1e-4 * std::fabs(box[3] - box[1]);
  int u = 0, v = 0;
  if (std::fabs(uv[0] - box[0]) <= tu) u = 1;
  else if (std::fabs(uv[0] - box[2]) <= tu) u = 2;
  if (std::fabs(uv[1] - box[1]) <= tv) v = 1;
  else if (std::fabs(uv[1] - box[3]) <= tv) v = 2;
  // High u (2) with low v (1) gives 2 + 2 - 2 = 2; high u with high v gives 2 + 4 - 2 = 4.
  if (u && v) return u + 2 * v - 2;
  if (u) return u + 4;
  if (v) return v + 6;
  return 0;
}

// Works in two passes. The first numbers each edge from the face that is first in its record and
// leaves -1 at its other uses; the second fills those in, since a face may use an edge that a
// later face numbers. The three lists are cleared even when the call returns -1, and a solid
// without faces gives 0 with empty lists.
int collect_solid_topology(gco_block* block, int solid, std::vector<face_data>* faces,
                           std::vector<int>* edges, std::vector<int>* vertices) {
  faces->clear();
  edges->clear();
  vertices->clear();
  gco::bsolid* s = solid_of(block, solid);
  if (!s) return -1;
  const int nf = bsolid_face_count(s);
  if (nf <= 0) return 0;
  faces->resize(nf);
  // A vertex is listed by the edge that heads its edge list, so each is taken once.
  auto heads_list = [&](int vid, int eid) {
    gco::vertex* v = gco_record_of<gco::vertex>(block, vid, GCO_VERTEX);
    return v && v->ncurves > 0 && v->edgelist && v->edgelist[0] == eid;
  };
  for (int i = 0; i < nf; ++i) {
    face_data& fd = (*faces)[i];
    fd.face = s->faceid[i];
    fd.nreal = 0;
    gco::face* f = gco_record_of<gco::face>(block, fd.face, GCO_FACE);
    const int n = f ? face_edge_use_count(f) : 0;
    // Sized for all edge uses, although negative and zero entries take no place in it. The valid
    // part is the first nreal entries; the rest stay -1.
    fd.list.assign(std::max(n, 0), -1);
    if (n <= 0) continue;
    int real = 0;
    for (int u = 0; u < n; ++u) {
      const int id = f->edgeptr[u];
      // A negative entry stands for a vertex without an edge, its id encoded in the negative
      // number. It goes straight to the vertex list, because no edge list can head it.
      if (id < 0) {
        vertices->push_back(lone_vertex_id(id));
        continue;
      }
      if (id == 0) continue;
      gco::edge* e = gco_record_of<gco::edge>(block, id, GCO_EDGE);
      if (e && e->nface > 0 && e->faceid[0] == fd.face) {
        // A seam has the same face on both sides and so is met twice within that face. The search
        // through the edges is made for seams alone; other edges reach this point from their first
        // face.
        const bool seam = e->nface > 1 && e->faceid[1] == e->faceid[0];
        const bool listed = seam && std::find(edges->begin(), edges->end(), id) != edges->end();
        if (!(seam && listed)) {
          fd.list[real] = (int)edges->size();
          edges->push_back(id);
          if (heads_list(e->vertid[0], id)) vertices->push_back(e->vertid[0]);
          if (e->vertid[1] != e->vertid[0] && heads_list(e->vertid[1], id))
            vertices->push_back(e->vertid[1]);
        }
      }
      // Counts every positive entry, including an edge not numbered here, so that its place stays
      // -1 for the second pass. The second pass must skip exactly the same entries, or its
      // positions in the list would shift.
      ++real;
    }
    fd.nreal = real;
  }
  // First position of each edge id, found once (a scan per use grows with the square).
  std::unordered_map<int, int> first_edge;
  // emplace ignores an id already present, so the lowest position wins if an edge was listed
  // twice.
  for (size_t j = 0; j < edges->size(); ++j) first_edge.emplace((*edges)[j], (int)j);
  for (face_data& fd : *faces) {
    gco::face* f = gco_record_of<gco::face>(block, fd.face, GCO_FACE);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    int real = 0;
    for (int u = 0; u < n; ++u) {
      if (f->edgeptr[u] <= 0) continue;
      if (fd.list[real] < 0) {
        const auto it = first_edge.find(f->edgeptr[u]);
        if (it != first_edge.end()) fd.list[real] = it->second;
      }
      ++real;
    }
  }
  return 0;
}

// Builds sample parameters span by span between distinct knots, with e steps in each span. The
// samples stay slightly inside both ends of the curve, and the first and last spans get an extra
// sample near the end. A conic, a string or another curve type counts as one span of 10 steps.
// Returns -1 when there is no increasing parameter range.
int edge_gap_sample_params(gco_block* block, int curve, std::vector<double>* params) {
  params->clear();
  std::vector<double> k;
  int e = 10;
  const int type = gco_slot_type(block, curve);
  if (type == GCO_PCURVE) {
    gco::pcurve* pc = static_cast<gco::pcurve*>(gco_slot_at(block, curve)->record);
    if (pc->npoints < 2 || pc->degree < 1) return -1;
    // The cache holds the knots the curve is evaluated on, whatever its kind stores.
    if (!pc->cache || pc->cache->distinct_count < 1) build_pcurve_sample_cache(pc);
    if (pc->cache && pc->cache->distinct_knots) {
      k.assign(pc->cache->distinct_knots, pc->cache->distinct_knots + pc->cache->distinct_count);
    } else if (pc->knots) {
      // Without cached knots, repeated ones are merged here: a knot counts as new when it exceeds
      // the last kept one by 1e-7 of the whole knot span. A span of zero length would otherwise
      // add samples at the same place.
      const int m = pcurve_knot_count(pc->degree, pc->npoints);
      const double span = m >= 2 ? pc->knots[m - 1] - pc->knots[0] : 0.0;
      for (int i = 0; i < m; ++i)
        if (k.empty() || pc->knots[i] > k.back() + 1e-7 * std::fabs(span)) k.push_back(pc->knots[i]);
    }
    e = pc->degree + 1;
    const int f = (int)k.size();
    // For a knot vector with full end multiplicity, this equality means that all interior knots
    // are simple. With more than five distinct knots there are enough spans to use fewer steps in
    // each: a cubic with 12 poles and 10 distinct knots gets 2 steps a span instead of 4.
    if (f + pc->degree == pc->npoints + 1 && f > 5) e = (pc->degree + 2) / 2;
    if (f < 2) {
      // A curve without two distinct knots is sampled over its extents.
      double a = 0, b = 0;
      get_pcurve_extents(pc, &a, &b);
      if (!(b > a)) return -1;
      k = {a, b};
    }
  } else if (type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(gco_slot_at(block, curve)->record);
    k = {c->start_angle, c->end_angle};
  } else if (type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(gco_slot_at(block, curve)->record);
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2) return -1;
    // A string's parameter runs over its point indices, so 5 points in the first section give the
    // range 0 to 4.
    k = {0.0, (double)(s->sections[0].npoints - 1)};
  } else {
    double a = 0, b = 0;
    if (get_curve_extents(block, curve, &a, &b) != 0) return -1;
    k = {a, b};
  }
  const int f = (int)k.size();
  if (f < 2 || !(k[f - 1] > k[0])) return -1;
  std::vector<double>& s = *params;
  // For a conic from 0 to 1 the first sample is 0.0001, the next 0.03343, and then steps of
  // 0.09999 follow up to 0.93334. The third of a step at the start puts a sample close to the end,
  // where a gap at a vertex would show.
  const double s0 = 0.9999 * k[0] + 0.0001 * k[1];
  s.push_back(s0);
  double step = (k[1] - s0) / e;
  double t = s0 + (k[1] - s0) / (3.0 * e);
  s.push_back(t);
  for (int j = 1; j < e; ++j) s.push_back(t + j * step);
  s.push_back(k[1]);
  for (int i = 2; i < f; ++i) {
    step = (k[i] - k[i - 1]) / e;
    for (int j = 1; j < e; ++j) s.push_back(k[i - 1] + j * step);
    s.push_back(k[i]);
  }
  // Replaces the end knot by a point two thirds into the last step, then adds one just short of
  // the end. For the conic from 0 to 1 these are 0.99993 and 0.9999, so the last two are out of
  // order; with several spans they are ascending.
  s.back() = s[s.size() - 2] + 0.666 * step;
  s.push_back(0.9999 * k[f - 1] + 0.0001 * k[f - 2]);
  return 0;
}

// Samples the curve, projects the samples onto one or two surfaces and takes the largest
// distances; the same samples give the edge type and the form on each surface. A negative surf2
// means one surface. Apart from uv_box, the outputs are written just before the successful return,
// so on failure the caller's values stand. Failure codes are -1, 10 when the sample arrays cannot
// be allocated, 1 or 2 when a surface normal cannot be found, or the classifier's own code.
int edge_surface_gap(gco_block* block, int curve, int surf1, int surf2, const double range[2],
                     int* type, int* form1, int* form2, double* iso1, double* iso2,
                     double* face_gap, double* gap1, double* gap2, double uv_box[8]) {
  const int ns = surf2 >= 0 ? 2 : 1;
  const int sid[2] = {surf1, surf2};
  int closed[2][2] = {{0, 0}, {0, 0}};
  double box[2][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}};
  for (int k = 0; k < ns; ++k)
    if (check_surface_closed(block, sid[k], &closed[k][0], &closed[k][1], box[k]) != 0) {
      get_surface_param_box(block, sid[k], box[k]);
      closed[k][0] = closed[k][1] = 0;
    }

  std::vector<double> t;
  if (edge_gap_sample_params(block, curve, &t) != 0) return -1;
  // An empty or reversed range means no clipping. calc_edge_tolerances passes 0 and -1 for this
  // when the edge's range cannot be found.
  if (range && range[1] > range[0]) {
    const double r0 = range[0], r1 = range[1];
    // A closed edge's turn on a full circle or ellipse starts at its vertex and runs on past
    // the curve's end: the samples go round once more, so that the whole turn is measured.
    auto* con = gco_record_of<gco::conic>(block, curve, GCO_CONIC);
    const double span = t.back() - t.front();
    if (con && r1 > t.back() + 1e-9 * span) {
      int closed = 0;
      double cr[2] = {0.0, 0.0};
      check_conic_closed(con, &closed, cr);
      const size_t m = t.size();
      // Starts at the second sample because the first one plus span is the last sample already in
      // the list.
      if (closed)
        for (size_t i = 1; i < m; ++i) t.push_back(t[i] + span);
    }
    // The samples of a one-span curve end slightly out of order, so clip by value.
    if (r0 > t.front()) {
      // Samples at or before the new start are dropped before it is inserted, so it appears once.
      // The end is treated alike below, which makes the edge's own ends measured points.
      t.erase(std::remove_if(t.begin(), t.end(), [&](double x) { return x <= r0; }), t.end());
      t.insert(t.begin(), r0);
    }
    if (r1 < t.back()) {
      t.erase(std::remove_if(t.begin(), t.end(), [&](double x) { return x >= r1; }), t.end());
      t.push_back(r1);
    }
  }
  const int n = (int)t.size();
  if (n < 2) return -1;

  std::vector<double> cd, pts, surf[2], uv[2];
  try {
    cd.resize(6 * n);
    pts.resize(3 * n);
    for (int k = 0; k < ns; ++k) {
      surf[k].resize(9 * n);
      uv[k].resize(2 * n);
    }
  } catch (const std::bad_alloc&) {
    return 10;
  }
  // Each sample yields six numbers, a point and its tangent; the positions alone are copied to
  // pts.
  if (eval_gco_curve_tangents(block, curve, n, t.data(), 0, cd.data()) != 0) return -1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) pts[3 * i + j] = cd[6 * i + j];
  for (int k = 0; k < ns; ++k) {
    if (project_samples_to_surface(pts.data(), n, block, sid[k], 1e-8, surf[k].data(),
                                   uv[k].data()) != 0)
      return -1;
    // Neighbouring samples on either side of a seam can have parameters a whole period apart.
    // Unwrapping makes each uv path continuous, which the form classification and the parameter
    // box below depend on.
    if (gco_slot_type(block, sid[k]) == GCO_SREVOLUTION) unwrap_uv_by_2pi(uv[k].data(), n, 2);
    if (closed[k][0]) unwrap_uv_by_period(uv[k].data(), n, 1, box[k]);
    if (closed[k][1]) unwrap_uv_by_period(uv[k].data(), n, 2, box[k]);
  }

  // Type 5 is an edge with one surface. With two, 0 means tangent along the edge, 1 nearly
  // tangent, 2 crossing and 3 a mixture.
  int ty = ns == 2 ? 2 : 5;
  if (ns == 2) {
    for (int i = 0; i < n; ++i) {
      double nrm[2][3];
      for (int k = 0; k < 2; ++k) {
        const double* sd = &surf[k][9 * i];
        // The normal comes from the two derivatives in the projection result. If these are too
        // close to parallel, it is evaluated from the surface, and last it is derived from the
        // samples around a degenerate point. Each of the three returns 0 on success.
        if (vec_unit_cross(sd + 3, sd + 6, nrm[k], 1e-8) == 0) continue;
        if (eval_surface_normal(block, sid[k], &uv[k][2 * i], nrm[k]) == 0) continue;
        if (normal_near_degenerate_sample(block, sid[k], n, i, surf[k].data(), uv[k].data(),
                                          1e-8, nrm[k]) == 0)
          continue;
        return i == 0 ? 1 : 2;
      }
      // The inner absolute value makes opposed normals count as tangent too. D is one minus the
      // cosine of the angle between them, so 1e-5 is about 0.26 degrees and 1e-4 about 0.81
      // degrees.
      const double D = std::fabs(std::fabs(vec_dot(nrm[0], nrm[1])) - 1.0);
      const bool last = i == n - 1;
      if (i == 0) {
        ty = D < 1e-5 ? 0 : (D < 1e-4 ? 1 : 2);
      } else if (D < 1e-5) {
        // Tangency at the last sample alone does not turn a crossing edge into a mixed one, as
        // surfaces may touch just at a vertex.
        if (!last && ty == 2) ty = 3;
      } else if (D < 1e-4) {
        if (!last) {
          if (ty == 2) ty = 3;
          else if (ty == 0) ty = 1;
        }
      } else if (i == 1) {
        // The second sample overrides the first in the same way: an edge that is tangent at its
        // start but crosses from the next sample on is type 2, not 3.
        ty = 2;
      } else if (ty == 0 || ty == 1) {
        ty = 3;
      }
    }
  }

  // Largest squared distances: d from the curve to the first surface, S from the curve to the
  // second, and R between the two feet of the same sample. A curve running between two parallel
  // sheets, 0.03 from one and 0.02 from the other, gives a face gap of 0.05.
  double d = -1, R = -1, S = -1;
  for (int i = 0; i < n; ++i) {
    const double* p = &pts[3 * i];
    const double* f1 = &surf[0][9 * i];
    double q;
    vec_distance(p, f1, &q);
    d = std::max(d, q * q);
    if (ns == 2) {
      const double* f2 = &surf[1][9 * i];
      vec_distance(f1, f2, &q);
      R = std::max(R, q * q);
      vec_distance(p, f2, &q);
      S = std::max(S, q * q);
    }
  }
  // With one surface there are no second feet, so the face gap equals the curve's distance to that
  // surface.
  if (ns == 1) {
    R = d;
    S = 0;
  }

  // 0.02 mm in model units, the distance within which the classifier works.
  const double ctol = 0.02 / run_options.units_factor;
  int fm[2] = {0, 0};
  double iso[2] = {0, 0};
  for (int k = 0; k < ns; ++k) {
    const int rc = classify_edge_on_surface_domain(block, sid[k], pts.data(), uv[k].data(), n,
                                                   box[k], ctol, &fm[k], &iso[k]);
    if (rc != 0) return rc;
    double* b = uv_box + 4 * k;
    b[0] = b[2] = uv[k][0];
    b[1] = b[3] = uv[k][1];
    for (int i = 1; i < n; ++i) {
      b[0] = std::min(b[0], uv[k][2 * i]);
      b[2] = std::max(b[2], uv[k][2 * i]);
      b[1] = std::min(b[1], uv[k][2 * i + 1]);
      b[3] = std::max(b[3], uv[k][2 * i + 1]);
    }
    // In a closed direction the unwrapped values may run beyond the surface's range, so the box
    // takes the full range there.
    if (closed[k][0]) { b[0] = box[k][0]; b[2] = box[k][2]; }
    if (closed[k][1]) { b[1] = box[k][1]; b[3] = box[k][3]; }
  }

  // Gaps are lengths: a large one is reported and kept, so a grossly open edge still
  // shows its size to whoever reads the tolerance.
  const double fg = std::sqrt(std::max(R, 0.0));
  if (fg >= large_gap()) progress_debug("Found large edge tolerance (%f) for edge %d\n", fg, curve);
  *type = ty;
  *form1 = fm[0];
  *iso1 = iso[0];
  *form2 = ns == 2 ? fm[1] : 0;
  *iso2 = ns == 2 ? iso[1] : 0.0;
  *face_gap = fg;
  *gap1 = std::sqrt(std::max(d, 0.0));
  *gap2 = std::sqrt(std::max(S, 0.0));
  return 0;
}

// Entry i of the table belongs to edge_ids[i], and build_vertex_edge_table relies on these
// positions. A failing edge sets the status to -1 but the remaining edges are still measured.
int calc_edge_tolerances(gco_block* block, const std::vector<int>& edge_ids,
                         std::vector<edge_data>* table) {
  table->assign(edge_ids.size(), edge_data{});
  int status = 0;
  for (size_t i = 0; i < edge_ids.size(); ++i) {
    edge_data& ed = (*table)[i];
    ed.edge = edge_ids[i];
    gco::edge* e = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
    if (!e) {
      status = -1;
      continue;
    }
    ed.surf1 = e->nface > 0 ? surface_of_face(block, e->faceid[0]) : -1;
    ed.surf2 = -1;
    if (e->nface == 2) {
      // A second face id of -1 means there is no second face. The count is lowered in the edge
      // record itself, so this measuring pass can change the model.
      if (e->faceid[1] == -1) e->nface = 1;
      else ed.surf2 = surface_of_face(block, e->faceid[1]);
    }
    ed.type = ed.surf2 >= 0 ? 2 : 5;
    // These stay at -1 when the measurement fails, which tells an unmeasured edge from one with no
    // gap. For an edge with one surface, gap2 is set to 0 further down in either case.
    ed.gap1 = ed.gap2 = ed.face_gap = -1.0;
    double range[2] = {0.0, -1.0};
    if (get_edge_param_range(block, ed.edge, range) != 0) {
      range[0] = 0.0;
      range[1] = -1.0;
    }
    double uv_box[8];
    const int rc = edge_surface_gap(block, e->curvid, ed.surf1, ed.surf2, range, &ed.type,
                                    &ed.form1, &ed.form2, &ed.iso1, &ed.iso2, &ed.face_gap,
                                    &ed.gap1, &ed.gap2, uv_box);
    if (rc != 0) {
      progress_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, ed.surf1,
                     ed.surf2, e->curvid);
      status = -1;
    }
    if (ed.surf2 < 0) {
      ed.form2 = 0;
      ed.iso2 = 0.0;
      ed.gap2 = 0.0;
    }
  }
  return status;
}

// Lists the distinct surfaces around each vertex, with the vertex's distance to each and its
// position code in that surface's parameter box. The edges array is sized here but holds -1 until
// build_vertex_edge_table fills it.
int calc_vertex_tolerances(gco_block* block, const std::vector<int>& vertex_ids,
                           std::vector<vertex_data>* table) {
  table->assign(vertex_ids.size(), vertex_data{});
  int status = 0;
  for (size_t i = 0; i < vertex_ids.size(); ++i) {
    vertex_data& vd = (*table)[i];
    vd.vertex = vertex_ids[i];
    gco::vertex* v = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
    if (!v) continue;
    // The arrays get one place per curve at the vertex, and surfaces and edges share that size. A
    // further distinct surface is reported and dropped, and the status becomes -1.
    const int room = std::max(0, (int)v->ncurves);
    vd.room = room;
    vd.surfaces.assign(room, -1);
    vd.gaps.assign(room, 0.0);
    vd.codes.assign(room, 0);
    vd.edges.assign(room, -1);
    vd.nsurf = 0;
    for (int s = 0; s < room && v->edgelist; ++s) {
      gco::edge* e = gco_record_of<gco::edge>(block, v->edgelist[s], GCO_EDGE);
      if (v->edgelist[s] <= 0 || !e) continue;
      for (int k = 0; k < std::min(2, (int)e->nface); ++k) {
        if (e->faceid[k] == -1) continue;
        const int surf = surface_of_face(block, e->faceid[k]);
        if (surf < 0) continue;
        // Several edges at a vertex share faces, and separate faces may lie on one surface; each
        // surface is entered once.
        if (std::find(vd.surfaces.begin(), vd.surfaces.begin() + vd.nsurf, surf) !=
            vd.surfaces.begin() + vd.nsurf)
          continue;
        if (vd.nsurf >= room) {
          progress_error("Error in vertex %d surface identification\n", vd.vertex);
          status = -1;
          continue;
        }
        double result[9], uv[2] = {0, 0};
        double q = 0.0;
        // When the projection fails, the gap stays 0 and the position code is taken at uv (0, 0).
        if (project_point_to_surface(v->org, block, surf, 1e-8, 0, 1, result, uv) == 0)
          vec_distance(v->org, result, &q);
        else
          uv[0] = uv[1] = 0.0;
        if (q >= large_gap())
          progress_debug("Found large vertex tolerance (%f) for vertex %d\n", q, vd.vertex);
        double pbox[4] = {0, 0, 1, 1};
        get_surface_param_box(block, surf, pbox);
        vd.surfaces[vd.nsurf] = surf;
        vd.gaps[vd.nsurf] = q;
        vd.codes[vd.nsurf] = vertex_position_code(uv, pbox);
        ++vd.nsurf;
      }
      vd.edges[s] = -1;
    }
  }
  return status;
}

// Links the two tables by position: start and end of an edge become indices into vertices, or -1
// when the vertex is not listed, and the edges of a vertex become indices into edges. Run it after
// calc_edge_tolerances and calc_vertex_tolerances, which supply the forms, surfaces and free slots
// it reads.
int build_vertex_edge_table(gco_block* block, std::vector<vertex_data>* vertices,
                            std::vector<edge_data>* edges) {
  // First entry of each vertex id, found once (a scan per edge grows with the square).
  std::unordered_map<int, int> first_entry;
  for (size_t j = 0; j < vertices->size(); ++j) first_entry.emplace((*vertices)[j].vertex, (int)j);
  auto find_vertex = [&](int vid) {
    const auto it = first_entry.find(vid);
    return it == first_entry.end() ? -1 : it->second;
  };
  // First free slot of the entry, or -1 (also when it already holds i).
  auto free_slot = [&](vertex_data& vd, int i) {
    for (int s = 0; s < (int)vd.edges.size(); ++s) {
      // Finding i already present makes a second run over the same tables leave the slots as they
      // are.
      if (vd.edges[s] == i) return -1;
      if (vd.edges[s] == -1) return s;
    }
    return -1;
  };
  for (int i = 0; i < (int)edges->size(); ++i) {
    edge_data& ed = (*edges)[i];
    gco::edge* e = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
    if (!e) continue;
    const int a = find_vertex(e->vertid[0]);
    if (e->vertid[0] == e->vertid[1]) {
      ed.start = ed.end = a;
      if (a < 0) continue;
      vertex_data& vd = (*vertices)[a];
      const int s = free_slot(vd, i);
      if (s < 0) continue;
      vd.edges[s] = i;
      // Both ends of a closed edge meet at this vertex, so it takes a second, adjacent slot if one
      // is free.
      if (s + 1 < (int)vd.edges.size() && vd.edges[s + 1] == -1) vd.edges[s + 1] = i;
    } else {
      const int b = find_vertex(e->vertid[1]);
      ed.start = a;
      ed.end = b;
      for (int x : {a, b}) {
        if (x < 0) continue;
        const int s = free_slot((*vertices)[x], i);
        if (s >= 0) (*vertices)[x].edges[s] = i;
      }
    }
  }
  for (vertex_data& vd : *vertices) {
    for (int k = 0; k < vd.nsurf; ++k) {
      const int surf = vd.surfaces[k];
      int forms[2], nf = 0;
      // Takes the first two edge slots that lie on this surface. A closed edge in two slots counts
      // twice, with the same form both times, and so cannot produce a corner.
      for (int s = 0; s < (int)vd.edges.size() && nf < 2; ++s) {
        const int ei = vd.edges[s];
        if (ei < 0 || ei >= (int)edges->size()) continue;
        const edge_data& ed = (*edges)[ei];
        if (ed.surf1 == surf) forms[nf++] = ed.form1;
        else if (ed.surf2 == surf) forms[nf++] = ed.form2;
      }
      if (nf < 2) continue;
      // Sorting makes the order of the edges irrelevant. Forms 4 and 2 become a = 2 and b = 4,
      // giving corner 4. Pairs such as 1 and 2, or 3 and 3, do not meet in a corner and keep the
      // code found from the vertex position.
      const int a = std::min(forms[0], forms[1]), b = std::max(forms[0], forms[1]);
      if (a < 1 || b > 4) continue;
      if (a == 1 && b == 3) vd.codes[k] = 1;
      else if (a == 2 && b == 3) vd.codes[k] = 2;
      else if (a == 1 && b == 4) vd.codes[k] = 3;
      else if (a == 2 && b == 4) vd.codes[k] = 4;
    }
  }
  return 0;
}

// Measures the vertices again at their current positions and puts the largest distance over all
// their surfaces in gaps[0]. From then on that entry is no longer the gap to the first surface,
// while the later entries keep their earlier values. A surface that cannot be projected onto is
// left out of the maximum.
int recheck_vertex_surface_gaps(gco_block* block, std::vector<vertex_data>* vertices) {
  for (vertex_data& vd : *vertices) {
    if (vd.gaps.empty()) continue;
    gco::vertex* v = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
    vd.gaps[0] = 0.0;
    if (!v) continue;
    for (int k = 0; k < vd.nsurf; ++k) {
      double result[9], uv[2] = {0, 0}, q = 0.0;
      if (project_point_to_surface(v->org, block, vd.surfaces[k], 1e-7, 0, 1, result, uv) != 0)
        continue;
      vec_distance(v->org, result, &q);
      vd.gaps[0] = std::max(vd.gaps[0], q);
    }
  }
  return 0;
}

// Changes the meaning of gaps: entry j becomes the distance from the vertex to the curve of edge
// slot j, replacing the distance to surface j. It needs the slots from build_vertex_edge_table,
// and entries whose slot is empty are not touched.
int calc_vertex_curve_gaps(gco_block* block, std::vector<vertex_data>* vertices,
                           const std::vector<edge_data>& edges) {
  for (int i = 0; i < (int)vertices->size(); ++i) {
    vertex_data& vd = (*vertices)[i];
    gco::vertex* v = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
    for (int j = 0; j < vd.nsurf && j < (int)vd.edges.size(); ++j) {
      const int e = vd.edges[j];
      if (e < 0 || e >= (int)edges.size()) continue;
      vd.gaps[j] = 0.0;
      gco::edge* er = gco_record_of<gco::edge>(block, edges[e].edge, GCO_EDGE);
      if (v && er) {
        double foot[3], t = 0, dist = 0;
        if (project_point_to_curve(block, er->curvid, v->org, foot, &t, &dist) == 0)
          vd.gaps[j] = dist;
      }
      // start and end are positions in the vertex table, so they are compared with i and not with
      // the vertex id. A mismatch means the tables were not linked to each other; it is logged and
      // the loop goes on.
      if (edges[e].start != i && edges[e].end != i) progress_error("error in vertex-edge ids\n");
    }
  }
  return 0;
}

// Measures the part of the curve within the edge's range, not the whole curve. On any failure
// length is left unwritten: -1 for a missing range, a missing edge or another curve type, and the
// length routine's own code for a pcurve.
int get_edge_curve_length(gco_block* block, int edge, double* length) {
  double range[2];
  if (get_edge_param_range(block, edge, range) != 0) return -1;
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  if (!e) return -1;
  gco_slot* s = gco_slot_at(block, e->curvid);
  const int type = gco_slot_type(block, e->curvid);
  double len = 0.0;
  switch (type) {
    case GCO_CONIC:
      get_conic_length_between(static_cast<gco::conic*>(s->record), range, &len);
      break;
    case GCO_STRING:
      get_string_length_between(static_cast<gco::string*>(s->record), range, &len);
      break;
    case GCO_PCURVE: {
      const int rc = get_pcurve_length(static_cast<gco::pcurve*>(s->record), range, &len);
      if (rc != 0) return rc;
      break;
    }
    default:
      return -1;
  }
  *length = len;
  return 0;
}
