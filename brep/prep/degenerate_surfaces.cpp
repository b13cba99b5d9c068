/*
 * Repairs solids whose surfaces shrink to a point, along three separate paths. The bow-tie path
 * finds the knot where a surface pinches and cuts off the surface beyond it. The vertex path runs
 * in rounds: it collects poles, maps vertices to the faces they start a use of, snaps vertices,
 * refits curve ends and deletes short edges. The split path cuts a face at knot lines, recurses
 * into the pieces and finally enters the new ids in the shell. The block is the shared state and
 * ids are the lasting handles, so pointers are looked up again by id after steps that may change
 * it.
 */
#include "brep/prep/degenerate_surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brep/check/face_split_points.h"
#include "brep/check/short_edge.h"
#include "brep/check/topo_records.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block_copy.h"
#include "gco/check_services.h"
#include "gco/records/face.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Divisor for the 1e-5 tolerances: a factor of 1000 gives 1e-8. Zero or a negative factor falls
// back to 1, which keeps the division defined.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

// Writes a plain line into the progress file, without a message class.
template <class... A>
void plain(const char* fmt, A... args) {
  // With no log file open the message is dropped. The flush below puts each line into the file at
  // once.
  if (!progress_log.file) return;
  std::fprintf(progress_log.file, fmt, args...);
  std::fflush(progress_log.file);
}
// Overload resolution prefers this non-template form for a call with text alone, so a percent sign
// in such a text is not read as a format.
void plain(const char* text) {
  if (!progress_log.file) return;
  std::fputs(text, progress_log.file);
  std::fflush(progress_log.file);
}

// Parallel lists with count entries each. A count of 0 also stands for knots that could not be
// had, and then the callers' loops over spans and interior knots do not run.
struct distinct_knots {
  int count = 0;
  std::vector<double> values;
  std::vector<int> mults;
};

// Direction 1 pairs the u degree with the columns, direction 2 the v degree with the rows. The
// knot array holds n + p - 1 values: a cubic with 4 points has 6, for instance 0 0 0 1 1 1, which
// gives values 0, 1 and multiplicities 3, 3.
distinct_knots knots_of(const gco::psurface* s, int dir) {
  distinct_knots d;
  const int p = dir == 1 ? s->degree_u : s->degree_v;
  const int n = dir == 1 ? s->ncols : s->nrows;
  double* values = nullptr;
  int* mults = nullptr;
  if (s->kind == 'n') {
    const double* k = dir == 1 ? s->uknots : s->vknots;
    if (!k) return d;
    unique_knots(k, n + p - 1, &d.count, &values, &mults);
  } else {
    util_uniform_knot_mults(p, n, &d.count, &values, &mults);
  }
  // If either array is missing, count goes back to 0, so that no loop indexes into empty lists.
  if (values && mults) {
    d.values.assign(values, values + d.count);
    d.mults.assign(mults, mults + d.count);
  } else {
    d.count = 0;
  }
  // The arrays belong to this function once they are filled and have been copied above. Deleting a
  // null pointer does nothing, so the failure case needs no branch.
  delete[] values;
  delete[] mults;
  return d;
}

// The control column (row) index at distinct knot i: the multiplicities before it.
int index_at_knot(const distinct_knots& d, int i) {
  // Multiplicities 3, 1, 3 give index 0, 3 and 4 for knots 0, 1 and 2.
  int sum = 0;
  for (int j = 0; j < i; ++j) sum += d.mults[j];
  return sum;
}

// A test per coordinate, not a distance: points off by exactly tol in x, y and z still match,
// though they lie about 1.73 tol apart. The weight in the fourth slot is not compared.
bool close_each(const double* a, const double* b, double tol) {
  return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol &&
         std::fabs(a[2] - b[2]) <= tol;
}

// Points are compared with row 0 and not with their neighbours, so small steps cannot add up to a
// long drift. An index out of range counts as not collapsed; a single row collapses trivially.
bool column_collapses(const gco::psurface* s, int col, double tol) {
  if (col < 0 || col >= s->ncols) return false;
  for (int r = 1; r < s->nrows; ++r)
    if (!close_each(s->rows[r] + 4 * col, s->rows[0] + 4 * col, tol)) return false;
  return true;
}

// The same test along one row, where a point takes four doubles, hence the step of 4 * c.
bool row_collapses(const gco::psurface* s, int row, double tol) {
  if (row < 0 || row >= s->nrows) return false;
  for (int c = 1; c < s->ncols; ++c)
    if (!close_each(s->rows[row] + 4 * c, s->rows[row], tol)) return false;
  return true;
}

// Null for a face on another surface type or without control rows, so callers can test one
// pointer. The result points into the block's own record and must not be freed.
gco::psurface* face_psurface(gco_block* block, const gco::face* f) {
  gco_slot* s = gco_slot_at(block, f->surfid);
  if (!s || topo::slot_type(s) != GCO_PSURFACE || !s->record) return nullptr;
  auto* ps = static_cast<gco::psurface*>(s->record);
  return ps->rows ? ps : nullptr;
}

// A copy of the flat id list with the shells one after another; one_pass cuts it into shells again
// by their face counts.
std::vector<int> solid_faces(gco::bsolid* s) {
  std::vector<int> out;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i) out.push_back(s->faceid[i]);
  return out;
}

// Points are filled from the front, so a surface with a pole only at its high end (code 2) holds
// it in points[0]. The codes pack two digits to base 4: u 1 and v 3 give 7, read back as 7 / 4 = 1
// and 7 % 4 = 3.
struct face_poles {
  int face_id = -1;
  int npoints = 0;
  double points[2][3];
  int codes = 0;  // v code + 4 u code
};

void set_boundary(gco::psurface* s, int which, const double mean[3]) {
  // which: 0 first point of every row, 1 last point of every row, 2 first row, 3 last row.
  double rel[3];
  // Control points are stored relative to the surface origin, so the mean is shifted before it is
  // written. Weights keep their values.
  for (int k = 0; k < 3; ++k) rel[k] = mean[k] - s->origin[k];
  if (which < 2) {
    const int c = which == 0 ? 0 : s->ncols - 1;
    for (int r = 0; r < s->nrows; ++r)
      for (int k = 0; k < 3; ++k) s->rows[r][4 * c + k] = rel[k];
  } else {
    const int r = which == 2 ? 0 : s->nrows - 1;
    for (int c = 0; c < s->ncols; ++c)
      for (int k = 0; k < 3; ++k) s->rows[r][4 * c + k] = rel[k];
  }
  // The control points have changed, so the iso cache is dropped rather than left out of step with
  // them.
  free_psurface_iso_cache(&s->cache);
}

// Whether the point a vertex would be snapped to (the pole, or the poles' mean) lies on
// the analytic surface of every other face at the vertex. A vertex a little way from a
// sphere's pole on a plane's circle stays: the snap would take it off the plane and bend
// the circle through it.
bool pole_on_other_faces(gco_block* block, const std::vector<size_t>& faces,
                         const std::vector<face_poles>& poles,
                         const std::vector<degenerate_point_ref>& near) {
  // Callers must pass at least one pole. The target is the same mean that the snap will use, so
  // the test judges the place where the vertex would really end up.
  double target[3] = {0, 0, 0};
  for (const auto& p : near)
    for (int k = 0; k < 3; ++k) target[k] += p.point[k] / (double)near.size();
  const double tol = 1e-5 / unit_factor();
  for (size_t fi : faces) {
    const int face_id = poles[fi].face_id;
    bool has_pole = false;
    for (const auto& p : near) has_pole = has_pole || p.face_id == face_id;
    // A face that supplied one of the poles has no say here, since its pole is what the vertex is
    // being moved to.
    if (has_pole) continue;
    gco::face* f = topo::face_at(block, face_id);
    gco_slot* s = f ? gco_slot_at(block, f->surfid) : nullptr;
    const int type = s ? topo::slot_type(s) : -1;
    // Only these five analytic types can veto the snap. Other surfaces, and projections that fail
    // below, are passed over.
    if (!s || !s->record ||
        (type != GCO_PLANE && type != GCO_CYLINDER && type != GCO_CONE && type != GCO_SPHERE && type != GCO_TORUS))
      continue;
    double result[9], uv[2];
    if (project_points_closed_form(target, 1, type, s->record, result, uv) != 0) continue;
    if (topo::dist3(result, target) > tol) return false;
  }
  return true;
}

// Adds up results and only ever sets *deleted_any to true, so the caller has to clear it before
// each round.
int one_pass(gco_block* block, int solid_id, double x, bool* deleted_any) {
  gco::bsolid* solid = topo::solid_at(block, solid_id);
  if (!solid) return 0;
  int result = 0;
  // 1. The poles of every face.
  std::vector<int> all = solid_faces(solid);
  // Runs parallel to the list of all faces. The lists in vertex_faces hold positions in these two
  // arrays, not face ids.
  std::vector<face_poles> poles(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    face_poles& fp = poles[i];
    fp.face_id = all[i];
    gco::face* f = topo::face_at(block, all[i]);
    if (!f) continue;
    int uc = 0, vc = 0;
    double box[4] = {0, 0, 0, 0};
    get_surface_range_tol(block, f->surfid, x, &uc, &vc, box);
    fp.codes = vc + 4 * uc;
    // The u code wins when both directions have one, and snap_vertex_to_degenerate_point tests u
    // first to match.
    const int code = uc > 0 ? uc : vc;
    // The box is ordered u low, v low, u high, v high. A collapsed side is one point along its
    // whole length, so evaluating one corner of it is enough to get the pole.
    const double corners[2][2] = {{box[0], box[1]}, {box[2], box[3]}};
    if (code == 1 || code == 3)
      if (eval_surface_points(block, f->surfid, 1, corners[0], fp.points[fp.npoints]) == 0)
        ++fp.npoints;
    if (code == 2 || code == 3)
      if (eval_surface_points(block, f->surfid, 1, corners[1], fp.points[fp.npoints]) == 0)
        ++fp.npoints;
  }
  // Must stay ahead of the shell loop, which is where vertices and curves start to change.
  const int max_id = get_solid_max_id(block, solid_id);
  if (max_id < 0) return -1;
  std::vector<int> short_edges;
  size_t first = 0;
  for (int sh = 0; sh < solid->nshells; ++sh) {
    // first and end mark out one shell in the flat list: counts 6 and 4 give 0..6 and 6..10. A
    // negative count is taken as zero, and the end is clamped to the list.
    const int nf = std::max(0, solid->nfaces[sh]);
    const size_t end = std::min(all.size(), first + (size_t)nf);
    std::vector<int> marks;
    int ne = 0, nv = 0;
    mark_shell_vertices(block, max_id, all.data() + first, (int)(end - first), &marks, &ne, &nv);
    // 2. The faces each vertex starts a use of.
    std::vector<std::vector<size_t>> vertex_faces(marks.size());
    std::vector<char> lone_seen(marks.size(), 0);
    for (size_t i = first; i < end; ++i) {
      gco::face* f = topo::face_with_uses(block, all[i], false);
      if (!f) continue;
      const int nuses = face_edge_use_count(f);
      for (int k = 0; k < nuses; ++k) {
        const int use = f->edgeptr[k];
        int vid = -1;
        // A negative use stands for a lone vertex instead of an edge.
        if (use < 0) {
          vid = lone_vertex_id(use);
          if (vid >= (int)marks.size() || !topo::vertex_at(block, vid)) continue;
          if (lone_seen[vid]) {
            plain("Error in vertex topology check for degenerate surface\n");
            return -1;
          }
          lone_seen[vid] = 1;
        } else {
          gco::edge* e = topo::edge_at(block, use);
          if (!e) continue;
          // The start vertex in the sense of the use: a reversed use begins at the edge's second
          // vertex. Taking starts only keeps a vertex from being listed twice for one pass of a
          // loop.
          vid = f->direction[k] <= 0 ? e->vertid[1] : e->vertid[0];
        }
        gco::vertex* v = topo::vertex_at(block, vid);
        if (!v || vid >= (int)marks.size()) continue;
        // The limit is tested before the face is added: with 3 edges, a fourth start is refused. A
        // lone use is allowed one more, since such a vertex may have no edges at all.
        if ((int)vertex_faces[vid].size() >= v->ncurves + (use < 0 ? 1 : 0)) {
          plain("Error in vertex gco_id %d x,y,z %g, %g, %g topology check for degenerate "
                "surfaces\n",
                vid, v->org[0], v->org[1], v->org[2]);
          return -1;
        }
        vertex_faces[vid].push_back(i);
      }
    }
    // 3 and 4. Vertices near poles, and their edges.
    for (size_t vid = 0; vid < marks.size(); ++vid) {
      // Only ids marked as vertices of this shell go on; edges carry -1 and untouched ids -10.
      if (marks[vid] != -2) continue;
      gco::vertex* v = topo::vertex_at(block, (int)vid);
      if (!v) continue;
      std::vector<degenerate_point_ref> near;
      bool off = false;
      for (size_t fi : vertex_faces[vid]) {
        const face_poles& fp = poles[fi];
        for (int p = 0; p < fp.npoints; ++p) {
          const double d = topo::dist3(fp.points[p], v->org);
          // Written as a negated less-than so that a distance that is not a number is rejected
          // too.
          if (!(d < x)) continue;
          degenerate_point_ref ref;
          ref.face_id = fp.face_id;
          ref.index = p;
          topo::copy3(fp.points[p], ref.point);
          ref.codes = fp.codes;
          near.push_back(ref);
          // A vertex already on its pole to within 1e-10 is not moved, but its edges are still
          // checked below.
          if (d > 1e-10) off = true;
        }
      }
      // The veto comes before the snap because the snap writes to the vertex and perhaps to
      // surfaces. A vetoed vertex keeps its edges as they are too.
      if (off && !pole_on_other_faces(block, vertex_faces[vid], poles, near)) continue;
      if (off && snap_vertex_to_degenerate_point(block, (int)vid, near) != 0) {
        plain("Error in processing degenerate surface data\n");
        run_status.write_status = 1;
      }
      if (near.empty()) continue;
      v = topo::vertex_with_edges(block, (int)vid);
      if (!v) continue;
      for (int j = 0; j < v->ncurves; ++j) {
        const int eid = v->edgelist[j];
        gco::edge* e = topo::edge_at(block, eid);
        if (!e) continue;
        gco::vertex* v0 = topo::vertex_at(block, e->vertid[0]);
        gco::vertex* v1 = topo::vertex_at(block, e->vertid[1]);
        if (!v0 || !v1) continue;
        // Candidates are only collected here, because deleting while edge lists are being walked
        // could pull them away underfoot. A closed edge has distance 0 between its ends and lands
        // here as well; is_short_edge decides later.
        if (!(topo::dist3(v0->org, v1->org) > x)) {
          short_edges.push_back(eid);
          continue;
        }
        double foot[3], t = 0.0, dist = 0.0, s = 0.0, en = 0.0;
        if (project_point_to_curve(block, e->curvid, v->org, foot, &t, &dist) != 0) {
          result = -1;
          continue;
        }
        if (get_curve_extents(block, e->curvid, &s, &en) != 0) return -1;
        const bool at_start = e->vertid[0] == (int)vid;
        const double span = en - s;
        // The shift is a fraction of the curve's range, so the limit does not depend on
        // parametrisation. With range 0 to 10 and a foot at t = 0.001, the start is off by 1e-4,
        // above 1e-5, and the curve is trimmed to 0.001..10.
        const double shift = span > 0.0 ? std::fabs((at_start ? s : en) - t) / span : 0.0;
        if (dist > 1e-10 || shift > 1e-5) {
          // Trim first, then set the end point: the trim brings the end to the foot of the
          // projection, and the second call puts it on the vertex itself. A failed trim skips the
          // second call.
          const int rc = at_start ? set_curve_trim(block, e->curvid, t, en)
                                  : set_curve_trim(block, e->curvid, s, t);
          if (rc != 0 || set_curve_end_point(block, e->curvid, v->org, at_start ? 0 : 1) != 0)
            result = -1;
        }
      }
    }
    first = end;
    // Looked up again after the edits, since the loop condition reads the solid on the next turn.
    solid = topo::solid_at(block, solid_id);
    if (!solid) break;
  }
  // 5. Short edges.
  std::sort(short_edges.begin(), short_edges.end());
  // An edge with a pole vertex at both ends was collected twice: 7, 3, 7 becomes 3, 7.
  short_edges.erase(std::unique(short_edges.begin(), short_edges.end()), short_edges.end());
  for (int eid : short_edges) {
    // An earlier deletion in this loop may have taken this edge along.
    if (!topo::edge_at(block, eid)) continue;
    if (is_short_edge(block, eid, 2.5 * x) != 1) continue;
    const int rc = delete_short_edge(block, eid, 2.5 * x);
    result += rc;
    // Only a successful deletion asks for another round; a refused one adds its code to the
    // result.
    if (rc == 0) *deleted_any = true;
  }
  return result;
}

// Points are compared with the first one of the span. A span that would run past the last row or
// column counts as not collapsed.
bool collapsed_span(const gco::psurface* s, int dir, int first, int count, int side, double t) {
  // dir 2: rows first .. first + count - 1 at column 0 (side 0) or the last column;
  // dir 1: columns at row 0 or the last row.
  const double* ref = nullptr;
  for (int i = first; i < first + count; ++i) {
    const double* p;
    if (dir == 2) {
      if (i >= s->nrows) return false;
      p = s->rows[i] + (side == 0 ? 0 : 4 * (s->ncols - 1));
    } else {
      if (i >= s->ncols) return false;
      p = s->rows[side == 0 ? 0 : s->nrows - 1] + 4 * i;
    }
    if (!ref) ref = p;
    else if (!close_each(p, ref, t)) return false;
  }
  return true;
}

int split_spans(gco_block* block, int face_id, double t, std::vector<int>* new_faces, int dir);

}  // namespace

void find_bow_tie_knot(const gco::psurface* s, double tol, int* u_found, int* v_found,
                       double* knot) {
  *u_found = 0;
  *v_found = 0;
  // *knot is left unwritten unless a flag is set, so callers must test the flags first.
  if (!s || !s->rows || s->ncols < 1 || s->nrows < 1) return;
  const distinct_knots U = knots_of(s, 1);
  // The first and last knots are left out: a collapse there is a pole at the surface's end, not a
  // pinch inside it. U is searched first, and a hit there ends the search.
  for (int i = 1; i + 1 < U.count; ++i) {
    if (!column_collapses(s, index_at_knot(U, i), tol)) continue;
    for (int j = i + 1; j + 1 < U.count; ++j)
      if (!column_collapses(s, index_at_knot(U, j), tol)) {
        *u_found = 1;
        *knot = U.values[i];
        return;
      }
  }
  const distinct_knots V = knots_of(s, 2);
  for (int i = 1; i + 1 < V.count; ++i) {
    if (!row_collapses(s, index_at_knot(V, i), tol)) continue;
    bool all = true;
    for (int j = i + 1; j + 1 < V.count && all; ++j)
      all = row_collapses(s, index_at_knot(V, j), tol);
    if (all) {
      *v_found = 1;
      *knot = V.values[i];
      return;
    }
  }
}

int trim_bow_tie_surfaces(gco_block* block, int solid_id) {
  gco::bsolid* solid = topo::solid_at(block, solid_id);
  if (!solid) return 0;
  const double tol = 1e-5 / unit_factor();
  for (int face_id : solid_faces(solid)) {
    gco::face* f = topo::face_at(block, face_id);
    if (!f) continue;
    gco::psurface* s = face_psurface(block, f);
    if (!s) continue;
    int uf = 0, vf = 0;
    double k = 0.0, box[4];
    find_bow_tie_knot(s, tol, &uf, &vf, &k);
    if (!uf && !vf) continue;
    if (get_face_uv_box(f, box) != 0) continue;
    // Picks the low and high bound of the chosen direction from a box ordered u low, v low, u
    // high, v high.
    const int lo = uf ? 0 : 1, hi = uf ? 2 : 3;
    int rc = 0;
    bool tried = false;
    // A knot strictly inside the box matches neither branch, because the face then uses surface on
    // both sides of it. With k = 2 and a face from 3 to 5, the surface is cut to 2..5.
    if (k <= box[lo]) {
      rc = uf ? psurface_trim_u(s, k, box[hi]) : psurface_trim_v(s, k, box[hi]);
      tried = true;
    } else if (k >= box[hi]) {
      rc = uf ? psurface_trim_u(s, box[lo], k) : psurface_trim_v(s, box[lo], k);
      tried = true;
    }
    if (tried && rc != 0)
      plain("Error in trim for bow tie degenerate surface %d face %d\n", f->surfid, face_id);
  }
  return 0;
}

void mark_shell_vertices(gco_block* block, int max_id, const int* face_ids, int face_count,
                         std::vector<int>* marks, int* edge_count, int* vertex_count) {
  // Wipes earlier marks; a max_id of -1 gives an empty list, and the range test below then rejects
  // each id.
  marks->assign((size_t)std::max(0, max_id + 1), -10);
  *edge_count = 0;
  *vertex_count = 0;
  // Counts an id only when its mark changes, so shared edges and vertices count once: a plain box
  // has 24 edge uses but yields 12 edges and 8 vertices.
  auto mark = [&](int id, int value) {
    if (id < 0 || id >= (int)marks->size() || (*marks)[id] == value) return;
    (*marks)[id] = value;
    ++*(value == -1 ? edge_count : vertex_count);
  };
  for (int i = 0; i < face_count; ++i) {
    gco::face* f = topo::face_with_uses(block, face_ids[i], false);
    if (!f) continue;
    const int nuses = face_edge_use_count(f);
    for (int k = 0; k < nuses; ++k) {
      const int use = f->edgeptr[k];
      if (use < 0) {
        if (topo::vertex_at(block, lone_vertex_id(use))) mark(lone_vertex_id(use), -2);
        continue;
      }
      gco::edge* e = topo::edge_at(block, use);
      if (!e) continue;
      mark(use, -1);
      for (int j = 0; j < 2; ++j)
        if (topo::vertex_at(block, e->vertid[j])) mark(e->vertid[j], -2);
    }
  }
}

int snap_vertex_to_degenerate_point(gco_block* block, int vertex_id,
                                    const std::vector<degenerate_point_ref>& points) {
  gco::vertex* v = topo::vertex_at(block, vertex_id);
  if (!v || points.empty()) return -1;
  // The high digit is the u code and the low digit the v code, so 12 means both u ends and 3 both
  // v ends.
  auto has3 = [](int codes) { return codes / 4 == 3 || codes % 4 == 3; };
  if (points.size() == 1) {
    if (points[0].index == 1 && !has3(points[0].codes)) return -1;
    // With a single pole the vertex alone moves and the surface stays as it is.
    topo::copy3(points[0].point, v->org);
    return 0;
  }
  double mean[3] = {0, 0, 0};
  for (const auto& p : points)
    for (int k = 0; k < 3; ++k) mean[k] += p.point[k] / (double)points.size();
  // The vertex moves before the surfaces are touched, so a break in the loop below still leaves it
  // on the mean and the result at 0.
  topo::copy3(mean, v->org);
  for (const auto& p : points) {
    if (p.index == 1 && !has3(p.codes)) break;
    gco::face* f = topo::face_at(block, p.face_id);
    gco::psurface* s = f ? face_psurface(block, f) : nullptr;
    if (!s) break;
    // Chooses the side to rewrite: codes 3 with index 1 means the last row, codes 8 the last
    // column whatever the index.
    const int U = p.codes / 4, V = p.codes % 4;
    if (U == 1 || (U == 3 && p.index == 0)) set_boundary(s, 0, mean);
    else if (U == 2 || (U == 3 && p.index == 1)) set_boundary(s, 1, mean);
    else if (V == 1 || (V == 3 && p.index == 0)) set_boundary(s, 2, mean);
    else if (V == 2 || (V == 3 && p.index == 1)) set_boundary(s, 3, mean);
  }
  return 0;
}

int fix_degenerate_vertices(gco_block* block, int solid_id, double x) {
  int result = 0;
  // Each round deletes at least one edge, so the rounds end; the bound guards a broken block.
  for (int round = 0; round < 1000; ++round) {
    // Cleared for each round, as one_pass does not reset it. Results add up over rounds, so a
    // curve that fails in two rounds contributes -2.
    bool deleted = false;
    result += one_pass(block, solid_id, x, &deleted);
    if (!deleted || !topo::solid_at(block, solid_id)) break;
  }
  return result;
}

int estimate_split_slots(gco_block* block, int face_id, int dir, double value) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f || face_edge_use_count(f) < 1 || !f->edgecurve[0] || !f->edgecurve[0]->points) return -1;
  const gco::pcurve* c = f->edgecurve[0];
  const int k = dir == 1 ? 0 : 1;
  // Curve points are relative to the curve's origin, so the line's value is shifted instead of
  // each point.
  const double x = value - c->origin[k];
  int m = 0;
  double lo = c->points[k], hi = c->points[k];
  for (int i = 0; i + 1 < c->npoints; ++i) {
    const double a = c->points[4 * i + k], b = c->points[4 * (i + 1) + k];
    // Touching counts as crossing, so a control point exactly on the line counts for both its
    // segments. Heights 0, 2, 4, 2, 0 against 3 give two crossings, one more for lying in range,
    // and so 15 slots.
    if ((a - x) * (b - x) <= 0.0) ++m;
    lo = std::min(lo, b);
    hi = std::max(hi, b);
  }
  if (x >= lo - 1e-5 && x <= hi + 1e-5) ++m;
  return 5 * m;
}

namespace {

int split_spans(gco_block* block, int face_id, double t, std::vector<int>* new_faces, int dir) {
  gco::face* f = topo::face_at(block, face_id);
  gco::psurface* s = f ? face_psurface(block, f) : nullptr;
  if (!s) return -1;
  const int p = dir == 2 ? s->degree_v : s->degree_u;
  const int n = dir == 2 ? s->nrows : s->ncols;
  // With no more than degree + 1 points there is a single span and no inner knot line to cut
  // along.
  if (n <= p + 1) return 0;
  int uc = 0, vc = 0;
  double box[4];
  psurface_degenerate_ends_tol(s, t, &uc, &vc, box);
  // Both directions skip a side by the u code.
  const int c = uc;
  const distinct_knots K = knots_of(s, dir);
  int result = 0;
  for (int i = 0; i + 1 < K.count; ++i) {
    // An earlier turn may have grown the block or run a split, so face and surface are fetched
    // anew by id.
    f = topo::face_at(block, face_id);
    s = f ? face_psurface(block, f) : nullptr;
    if (!s) return -1;
    int first = 0;
    // First control row or column of span i. For degree 3 and multiplicities 3, 1, 3, span 0
    // covers points 0 to 3 and span 1 points 1 to 4.
    for (int j = 1; j <= i; ++j) first += K.mults[j];
    const double value = K.values[i + 1];
    bool collapses = false;
    if (c != 1 && c != 3) collapses = collapsed_span(s, dir, first, p + 1, 0, t);
    if (!collapses && c != 2 && c != 3) collapses = collapsed_span(s, dir, first, p + 1, 1, t);
    if (!collapses) continue;
    const int need = estimate_split_slots(block, face_id, dir, value);
    // Room is made before the split, and only when short: capacity 100, count 95 and need 15 make
    // the block grow by 15.
    if (need > 0 && block->capacity < block->count + need &&
        grow_gco_block(block, need) != 0)
      return -1;
    int top = block->count, made = 0;
    int* ids = nullptr;
    const int rc = split_face(block, face_id, dir, value, &top, &made, &ids);
    // The split reports its new top through top; taking the maximum keeps the count from
    // shrinking.
    block->count = std::max(block->count, top);
    // The ids are copied so that the array can be freed at once; a null array gives an empty list.
    std::vector<int> fresh(ids, ids + (ids ? made : 0));
    delete[] ids;
    if (rc != 0 && dir == 1) return rc;
    result = rc;
    new_faces->insert(new_faces->end(), fresh.begin(), fresh.end());
    // Once pieces exist, the knots in K no longer describe this face, so the loop is given up.
    // Recursion goes on with the face and its new pieces until a call returns nonzero.
    if (made > 0) {
      int r = split_degenerate_v_spans(block, face_id, t, new_faces);
      for (size_t j = 0; r == 0 && j < fresh.size(); ++j)
        r = split_degenerate_v_spans(block, fresh[j], t, new_faces);
      return r;
    }
  }
  return result;
}

}  // namespace

int split_degenerate_v_spans(gco_block* block, int face_id, double tol, std::vector<int>* new_faces) {
  return split_spans(block, face_id, tol, new_faces, 2);
}

int split_degenerate_u_spans(gco_block* block, int face_id, double tol, std::vector<int>* new_faces) {
  return split_spans(block, face_id, tol, new_faces, 1);
}

int split_partially_degenerate_face(gco_block* block, int face_id, double tol) {
  gco::face* f = topo::face_at(block, face_id);
  if (!f) return -1;
  // The split faces come back without a solid: the face's own is kept here.
  const int solid_id = f->solid;
  // The split mode is global state. The guard puts the old value back on each return below, early
  // ones included.
  const int saved_mode = degenerate_surface_split_mode;
  degenerate_surface_split_mode = 1;
  struct mode_guard {
    int saved;
    ~mode_guard() { degenerate_surface_split_mode = saved; }
  } guard{saved_mode};
  gco_block scratch;
  struct scratch_guard {
    gco_block* b;
    // Frees the scratch block on each way out, even when nothing was copied into it.
    ~scratch_guard() { free_gco_block(b); }
  } sg{&scratch};
  bool have_copy = false;
  if (brep_options.surf_check && update_check_point_uv(block, face_id) == 0) {
    // The surface is copied while still whole, because the check points are shared out after the
    // splits have changed it. A failed copy returns before anything is split.
    const int sid = f->surfid;
    if (copy_entity_list(block, &sid, 1, &scratch) != 0 || scratch.count < 1) return -1;
    have_copy = true;
  }
  std::vector<int> made;
  int r = split_degenerate_v_spans(block, face_id, tol, &made);
  if (r == 0) {
    // A copy, since the u splits append to made while the loop runs. If the v splits made 40 and
    // 41, the u splits run on the face, 40 and 41, but not on pieces they add themselves.
    const std::vector<int> from_v = made;
    r = split_degenerate_u_spans(block, face_id, tol, &made);
    for (size_t i = 0; r == 0 && i < from_v.size(); ++i)
      r = split_degenerate_u_spans(block, from_v[i], tol, &made);
  }
  // Done even when a split has failed, so that pieces already made still join the shell.
  if (!made.empty()) {
    std::vector<int> ids;
    ids.push_back(face_id);
    ids.insert(ids.end(), made.begin(), made.end());
    if (have_copy) apportion_check_points(block, ids.data(), (int)ids.size(), &scratch, 0);
    gco::bsolid* solid = topo::solid_at(block, solid_id);
    if (solid) {
      const int total = bsolid_face_count(solid);
      int sh = -1, pos = 0, at = 0;
      for (int i = 0; i < solid->nshells && sh < 0; ++i) {
        for (int j = 0; j < solid->nfaces[i]; ++j)
          if (solid->faceid[at + j] == face_id) sh = i;
        // at moves to the end of shell i before it is read, so pos is the slot just behind the
        // shell's last face.
        at += solid->nfaces[i];
        if (sh >= 0) pos = at;
      }
      if (sh >= 0) {
        // The new list is complete before the old one is deleted, so a failed allocation leaves
        // the solid's list intact. With shells of 3 and 2 faces and 2 pieces from the first, the
        // order is 3 old, 2 new, 2 old.
        int32_t* list = new (std::nothrow) int32_t[(size_t)total + made.size()];
        if (!list) {
          progress_error("Memory allocation error in degenerate surface split process for face %d\n",
                         face_id);
          return -1;
        }
        std::copy(solid->faceid, solid->faceid + pos, list);
        std::copy(made.begin(), made.end(), list + pos);
        std::copy(solid->faceid + pos, solid->faceid + total, list + pos + made.size());
        delete[] solid->faceid;
        solid->faceid = list;
        // Must grow together with the list: shells are found by adding up these counts, so a stale
        // count would shift the later shells.
        solid->nfaces[sh] += (int)made.size();
        for (int id : ids)
          if (gco::face* nf = topo::face_at(block, id)) nf->solid = solid_id;
      }
    }
  }
  return r;
}
