/*
 * Decides which pieces of a body cut by a surface are kept, by finding on which side of that
 * surface each piece lies. The sorter resolves the split entity to its surface, builds a parameter
 * window once, then classifies edge points of each piece by projecting them. Evidence is ranked:
 * end points clearly off the surface come first, then points along an edge that starts on it, then
 * the centre of the piece's box. Pieces left undecided may be settled by elimination. Kernel codes
 * and lists stay inside small helpers, so the sorter itself sees just tags, places and side
 * values.
 */
#include "programs/kestrow/split_bodies.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double PROJECTION_TOL = 1e-4;
// Square distance (model units) below which a point lies on the split surface.
constexpr double ON_SURFACE_SQ = 1e-7;
constexpr double PLANE_WINDOW = 10000.0;
constexpr double WIDEN = 1e-5;
// Error code of OUCOCU when the end given comes before the start on the curve.
constexpr int END_BEFORE_START = 961;

// PLACE_OUTSIDE also covers a failed projection, so callers treat "no foot found" and "foot beyond
// the window" alike: the point gives no evidence.
enum point_place { PLACE_OUTSIDE = 0, PLACE_ON = 1, PLACE_OFF = 2 };

struct point_side {
  int place = PLACE_OUTSIDE;
  // Squared distance to the foot in scaled units; it stays 0 for PLACE_OUTSIDE, so check place
  // before comparing it.
  double dist_sq = 0.0;
  // Not a distance: the normal is not normalised, so the value grows with the surface's
  // parametrisation and only its sign is meaningful.
  double side = 0.0;
};

// Projects a kernel point (metres) onto the surface and says where it lies.
point_side classify_point(const double kernel_point[3], gco_block* block, int surface_id,
                          const double window[4]) {
  point_side out;
  const double p[3] = {kernel_point[0] * ps_length_scale, kernel_point[1] * ps_length_scale,
                       kernel_point[2] * ps_length_scale};
  double r[9] = {0}, uv[2] = {0, 0};
  if (project_point_to_surface(p, block, surface_id, PROJECTION_TOL, 0, 0, r, uv) != 0) return out;
  // Written as a negated "inside" test so that a NaN parameter also counts as outside.
  if (!(uv[0] > window[0] && uv[0] < window[2] && uv[1] > window[1] && uv[1] < window[3]))
    return out;
  const double d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  // r holds the foot in 0..2, Su in 3..5 and Sv in 6..8; this is Su x Sv, whose direction defines
  // the positive side.
  const double n[3] = {r[4] * r[8] - r[5] * r[7], r[5] * r[6] - r[3] * r[8],
                       r[3] * r[7] - r[4] * r[6]};
  out.dist_sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  out.side = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
  // The limit is on the squared distance: 1e-7 means about 3.2e-4 units, so a point 1e-3 away
  // (square 1e-6) is already off.
  out.place = out.dist_sq < ON_SURFACE_SQ ? PLACE_ON : PLACE_OFF;
  return out;
}

// Components of class cls of entity. [out] tags. The kernel code, 0 on success.
int components(int entity, int cls, std::vector<int>* tags) {
  tags->clear();
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (err) return err;
  if (count > 0) {
    tags->resize(static_cast<size_t>(count));
    const int first = 1;
    GTTGLI(&list, &first, &count, tags->data(), &err);
    if (err) tags->clear();
  }
  // The kernel list is deleted even when empty or unreadable. The separate derr keeps a failed
  // delete from hiding the code in err.
  int derr = 0;
  DELENT(&list, &derr);
  return err;
}

// Kernel coordinates of a vertex. The kernel code, 0 on success.
int vertex_point(int vertex, double p[3]) {
  int point = 0, err = 0;
  IDPOFV(&vertex, &point, &err);
  if (err) return err;
  OUTPOI(&point, p, &err);
  return err;
}

}  // namespace

int split_surface_id(gco_block* block, int gco_id) {
  const int type = gco_slot_type(block, gco_id);
  if (type == GCO_FACE) {
    gco::face* f = gco_record_of<gco::face>(block, gco_id, GCO_FACE);
    return f ? f->surfid : -1;
  }
  if (type == GCO_OSOLID) {
    gco::bsolid* s = static_cast<gco::bsolid*>(block->slots[gco_id].record);
    if (bsolid_face_count(s) < 1) return -1;
    gco::face* f = gco_record_of<gco::face>(block, s->faceid[0], GCO_FACE);
    return f ? f->surfid : -1;
  }
  return gco_id;
}

void split_surface_window(gco_block* block, int surface_id, double window[4]) {
  if (gco_slot_type(block, surface_id) == GCO_PLANE) {
    window[0] = window[1] = -PLANE_WINDOW;
    window[2] = window[3] = PLANE_WINDOW;
    return;
  }
  double box[4] = {0, 0, 0, 0};
  get_surface_param_box(block, surface_id, box);
  // The widening lets a point that projects exactly onto the surface's border pass the strict
  // window test. A range 0..1 becomes -0.00001..1.00001.
  const double du = WIDEN * (box[2] - box[0]), dv = WIDEN * (box[3] - box[1]);
  window[0] = box[0] - du;
  window[1] = box[1] - dv;
  window[2] = box[2] + du;
  window[3] = box[3] + dv;
}

int edge_side_of_surface_ps(int edge, gco_block* block, int surface_id, const double window[4],
                            double* side) {
  std::vector<int> vertices;
  int err = components(edge, PSK_CLASS_VERTEX, &vertices);
  if (err) return err;
  // A closed edge, with fewer than two vertices, has no end to start from and gives no side.
  if (vertices.size() != 2) return -1;
  double ends[2][3];
  bool on[2];
  for (int k = 0; k < 2; ++k) {
    if ((err = vertex_point(vertices[static_cast<size_t>(k)], ends[k])) != 0) return err;
    on[k] = classify_point(ends[k], block, surface_id, window).place == PLACE_ON;
  }
  std::vector<int> curves;
  if ((err = components(edge, PSK_CLASS_CURVE, &curves)) != 0) return err;
  if (curves.empty()) return -1;
  const double tol = 0.001, angle = 0.5, step = 0.001;
  int list = 0, nvalues = 0;
  bool swapped = false;
  OUCOCU(&curves[0], ends[0], ends[1], &tol, &angle, &step, &list, &nvalues, &err);
  // The curve may run against the vertex order, so the call is repeated with the ends exchanged,
  // and swapped records that the polyline now begins at the second vertex.
  if (err == END_BEFORE_START) {
    swapped = true;
    OUCOCU(&curves[0], ends[1], ends[0], &tol, &angle, &step, &list, &nvalues, &err);
  }
  if (err) return err;
  std::vector<double> xyz(static_cast<size_t>(nvalues > 0 ? nvalues : 0));
  if (nvalues > 0) {
    const int first = 1;
    GTRLLI(&list, &first, &nvalues, xyz.data(), &err);
  }
  // Deleted before err is tested, so a failed read does not leave the list behind.
  int derr = 0;
  DELENT(&list, &derr);
  if (err) return err;
  const int npoints = nvalues / 3;
  // Start at the end lying on the surface; a swapped polyline runs from the second vertex.
  const bool first_on = on[0] || !on[1];
  // With the first vertex on the surface and no swap, the walk goes forward; if just one of the
  // two changes it goes backward, and if both change it goes forward again.
  const bool from_start = first_on != swapped;
  // Begins at 1 because point 0 of the walk is the end vertex itself. Walking backward over 5
  // points visits 3, 2, 1, 0.
  for (int i = 1; i < npoints; ++i) {
    const int at = from_start ? i : npoints - 1 - i;
    const point_side ps = classify_point(&xyz[static_cast<size_t>(3 * at)], block, surface_id, window);
    // Points on the surface or outside the window are both passed over; *side is written only when
    // a point off the surface is found.
    if (ps.place == PLACE_OFF) {
      *side = ps.side;
      return 0;
    }
  }
  return -1;
}

int box_side_of_surface_ps(int body, gco_block* block, int surface_id, double* side) {
  double box[6] = {0}, centre[3];
  int err = 0;
  ENBXEN(&body, box, &err);
  if (err) {
    progress_error("Error %d in box calcs for surface split result\n", err);
    return -1;
  }
  // The box holds its minimum corner in 0..2 and its maximum corner in 3..5.
  for (int k = 0; k < 3; ++k) centre[k] = 0.5 * (box[k] + box[k + 3]);
  // The surface's own parameter box, not widened; a plane's is the fixed window.
  double range[4];
  if (gco_slot_type(block, surface_id) == GCO_PLANE) {
    split_surface_window(block, surface_id, range);
  } else {
    get_surface_param_box(block, surface_id, range);
  }
  const double p[3] = {centre[0] * ps_length_scale, centre[1] * ps_length_scale,
                       centre[2] * ps_length_scale};
  double r[9] = {0}, uv[2] = {0, 0};
  if (project_point_to_surface(p, block, surface_id, PROJECTION_TOL, 0, 0, r, uv) != 0) return -1;
  // Limits are inclusive here, unlike the strict test in classify_point, so a centre that projects
  // onto the border still counts.
  if (uv[0] < range[0] || uv[0] > range[2] || uv[1] < range[1] || uv[1] > range[3]) return -1;
  const double d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  const double n[3] = {r[4] * r[8] - r[5] * r[7], r[5] * r[6] - r[3] * r[8],
                       r[3] * r[7] - r[4] * r[6]};
  *side = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
  return 0;
}

int identify_split_bodies_ps(int op, const int* pieces, int count, gco_block* block, int gco_id,
                             std::vector<int>* kept, std::vector<int>* discarded) {
  // Both vectors are emptied before pieces is read, so pieces must not point into either of them.
  // After a failure both stay empty.
  kept->clear();
  discarded->clear();
  const int surface_id = split_surface_id(block, gco_id);
  double window[4];
  split_surface_window(block, surface_id, window);
  // Per piece: 0 unclassified, 1 kept, 2 discarded.
  std::vector<int> fate(static_cast<size_t>(count > 0 ? count : 0), 0);
  for (int i = 0; i < count; ++i) {
    std::vector<int> edges;
    // One piece without edges fails the whole sort, since the later fallbacks are reached only
    // after the edge scan.
    if (components(pieces[i], PSK_CLASS_EDGE, &edges) != 0 || edges.empty()) {
      progress_error("Error in split - body edges not available\n");
      return -1;
    }
    // Starts below any squared distance so that the first usable point is taken; v_side belongs to
    // the point that set best.
    double best = -1.0, v_side = 0.0, u_side = 0.0;
    bool have_u = false;
    for (int edge : edges) {
      std::vector<int> vertices;
      if (components(edge, PSK_CLASS_VERTEX, &vertices) == 0 && vertices.size() == 2) {
        point_side at[2];
        bool ok = true;
        for (int k = 0; k < 2 && ok; ++k) {
          double p[3];
          ok = vertex_point(vertices[static_cast<size_t>(k)], p) == 0;
          if (ok) at[k] = classify_point(p, block, surface_id, window);
        }
        if (!ok) continue;
        const int n_on = (at[0].place == PLACE_ON) + (at[1].place == PLACE_ON);
        const int n_off = (at[0].place == PLACE_OFF) + (at[1].place == PLACE_OFF);
        // An edge leaving the cut: one end on the surface, the other off it. The farthest such end
        // wins, as its sign is least sensitive to rounding: squared distances 4 and 25 leave the
        // side of the second.
        if (n_on == 1 && n_off == 1) {
          const point_side& off = at[0].place == PLACE_OFF ? at[0] : at[1];
          if (off.dist_sq > best) {
            best = off.dist_sq;
            v_side = off.side;
          }
        } else if (n_on >= 1 && n_off == 0 && !have_u) {
          // No end is off the surface, yet the edge may bow away between them, so its polyline is
          // searched. An edge lying in the surface yields nothing and the next one is tried.
          double s = 0.0;
          if (edge_side_of_surface_ps(edge, block, surface_id, window, &s) == 0) {
            u_side = s;
            have_u = true;
          }
        }
        // Edges with two vertices end here, so the curve test below is left to closed edges and
        // those whose vertices could not be listed.
        continue;
      }
      // A closed edge: the first point of its curve's definition.
      std::vector<int> curves;
      if (components(edge, PSK_CLASS_CURVE, &curves) != 0 || curves.size() != 1) continue;
      int type = 0, err = 0;
      double point[3], dir1[3], dir2[3], value1 = 0, value2 = 0;
      OUTCUR(&curves[0], &type, point, dir1, dir2, &value1, &value2, &err);
      if (err || type < PSK_CURVE_LINE || type > PSK_CURVE_INTERSECTION) continue;
      const point_side ps = classify_point(point, block, surface_id, window);
      if (ps.place != PLACE_OUTSIDE && ps.dist_sq > best) {
        best = ps.dist_sq;
        v_side = ps.side;
      }
    }
    double side = 0.0;
    bool classified = true;
    // A best of exactly 0 means the point lay on the surface and tells no side, so the weaker
    // sources are asked instead.
    if (best > 0.0) {
      side = v_side;
    } else if (have_u) {
      side = u_side;
    } else if (box_side_of_surface_ps(pieces[i], block, surface_id, &side) != 0) {
      classified = false;
    }
    if (classified) {
      // A side of exactly 0 satisfies neither operation, so the piece is discarded, as it is for
      // an op other than 4 or 5.
      const bool keep = (op == 4 && side > 0.0) || (op == 5 && side < 0.0);
      fate[static_cast<size_t>(i)] = keep ? 1 : 2;
    }
  }
  int n_kept = 0, n_discarded = 0;
  for (int f : fate) n_kept += f == 1, n_discarded += f == 2;
  const int classified = n_kept + n_discarded;
  // Two pieces of one cut are taken to lie on opposite sides, so one known fate fixes the other:
  // {0, 2} becomes {1, 2}.
  if (classified == 1 && count == 2) {
    for (int& f : fate)
      if (f == 0) f = n_kept ? 2 : 1;
  } else if (n_kept == 0 && n_discarded == count - 1) {
    // Everything else was discarded, so the one undecided piece must be the kept one: {2, 0, 2}
    // becomes {2, 1, 2}. A single undecided piece is kept by the same rule.
    for (int& f : fate)
      if (f == 0) f = 1;
  } else if (classified < count) {
    progress_error("Error in split - required body not identified\n");
    return -1;
  }
  for (int i = 0; i < count; ++i)
    (fate[static_cast<size_t>(i)] == 1 ? kept : discarded)->push_back(pieces[i]);
  return 0;
}
