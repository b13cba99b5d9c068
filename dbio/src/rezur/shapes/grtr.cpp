/*
 * Builds a closed solid between two parallel circles. create_grtr_shape turns keywords or an NLINE
 * into a length, two diameters, two offsets and a frame, and build_round_transition_solid checks
 * the diameters and calls build_round_transition_surfaces for two end planes and two ruled halves.
 * sew_two_half_solid then makes the faces and joins them. Everything is built in a scratch block
 * and copied to the caller's block afterwards, so a failure before sewing adds nothing there.
 */
#include "dbio/src/rezur/shapes/grtr.h"

#include <cmath>
#include <vector>

#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/face.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

namespace {

// The half circle from three points as a rational pcurve.
gco::pcurve* half_circle(const double a[3], const double b[3], const double c[3]) {
  // a and c are opposite ends of a diameter, so b alone decides the plane of the circle and which
  // half is traced.
  const double pts[9] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
  return arc_pcurve_3points(pts);
}

// The ruled surface between two curves of one knot vector.
gco::psurface* ruled_between(const gco::pcurve* s, const gco::pcurve* e) {
  // Accepting null lets the caller pass both arcs unchecked and test only the surface. Point count
  // and degree must agree because the two curves become the two rows of one net.
  if (!s || !e || s->npoints != e->npoints || s->degree != e->degree) return nullptr;
  const int n = s->npoints;
  std::vector<double> net(8 * static_cast<size_t>(n));
  const double origin[3] = {s->points[0] + s->origin[0], s->points[1] + s->origin[1],
                            s->points[2] + s->origin[2]};
  for (int row = 0; row < 2; ++row) {
    const gco::pcurve* c = row == 0 ? s : e;
    for (int i = 0; i < n; ++i) {
      // Poles are stored relative to the first pole of s, for both rows, so the first entry of the
      // net is zero.
      for (int k = 0; k < 3; ++k)
        net[4 * (row * n + i) + k] = c->points[4 * i + k] + c->origin[k] - origin[k];
      net[4 * (row * n + i) + 3] = c->points[4 * i + 3];
    }
  }
  const double vknots[2] = {0.0, 1.0};
  // The knots of s serve both rows, so e must have the same parametrisation. It does here, since
  // both are half circles made by half_circle.
  return create_psurface(802, s->degree, 1, n, 2, net.data(), 0.0, s->knots, vknots, origin, 0, 0,
                         1, 0, 0, 128, 0);
}

}  // namespace

int build_round_transition_surfaces(gco_block* b, double l, double d1, double d2, double yoff,
                                    double zoff, const double O[3], const double frame[9],
                                    int ids[4]) {
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  double E[3], mX[3], mY[3];
  for (int i = 0; i < 3; ++i) {
    E[i] = O[i] + l * X[i] + yoff * Y[i] + zoff * Z[i];
    mX[i] = -X[i];
    mY[i] = -Y[i];
  }
  int next = b->count;
  ids[0] = next;
  // The axes -Y and Z give the normal -X, out of the solid at the start; the end plane below gets
  // +X from Y and Z.
  if (put_shape_plane(b, &next, mX, O, mY, Z) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  ids[1] = next;
  if (put_shape_plane(b, &next, X, E, Y, Z) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  double S[5][3], T[5][3];
  const double quarter = 2.0 * std::atan(1.0);
  for (int i = 0; i < 3; ++i) {
    // Both circles begin on the frame's +Y side, at their own radius: d1 = 10 puts S[0] 5 from O.
    S[0][i] = O[i] + d1 / 2 * Y[i];
    T[0][i] = E[i] + d2 / 2 * Y[i];
  }
  for (int k = 1; k < 5; ++k) {
    // Equal quarter turns keep S[k] opposite T[k], so the rulings do not twist. Four steps bring
    // S[4] and T[4] back to the start, up to rounding.
    rotate_point_about_frame_axis(S[k - 1], O, frame, quarter, 1, 1, S[k]);
    rotate_point_about_frame_axis(T[k - 1], E, frame, quarter, 1, 1, T[k]);
  }
  for (int half = 0; half < 2; ++half) {
    // The first half takes points 0, 1, 2 and the second 2, 3, 4. They share point 2, and points 0
    // and 4 coincide, so the halves meet along two straight seams.
    const int a = 2 * half;
    gco::pcurve* s = half_circle(S[a], S[a + 1], S[a + 2]);
    gco::pcurve* e = half_circle(T[a], T[a + 1], T[a + 2]);
    gco::psurface* surf = ruled_between(s, e);
    // The arcs are released whether or not the surface was made, as they are not needed after
    // ruled_between returns.
    free_pcurve(&s);
    free_pcurve(&e);
    // A missing surface becomes slot -1, so a failed arc, surface or store all leave by the same
    // exit.
    const int at = surf ? put_shape_slot(b, b->count, GCO_PSURFACE, 'n', surf) : -1;
    if (at < 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    ids[2 + half] = at;
  }
  return 0;
}

int build_round_transition_solid(gco_block* b, double l, double d1, double d2, double yoff,
                                 double zoff, const double O[3], const double frame[9],
                                 double unit_factor, bool* faces_left) {
  // Cleared before any check, so a refused call cannot leave an old true behind.
  if (faces_left) *faces_left = false;
  if (!b || !O || !frame) return -1;
  // An end circle of no size makes degenerate faces: nothing is built for it.
  if (!(d1 > 0 && d2 > 0)) {
    progress_error("Error - Round Transition diameter not above 0\n");
    return -1;
  }
  // Frees all of b, which is why b has to be empty on entry. The checks above return without
  // touching it.
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(b);
    return -1;
  };
  int ids[4];
  if (build_round_transition_surfaces(b, l, d1, d2, yoff, zoff, O, frame, ids) != 0)
    return fail("Unable to create GRTR surfaces\n");
  // The messages are matched by position: faces, edge curves, planar faces, sewing.
  const half_solid_messages say{"Unable to create Round Transition Faces\n",
                                "Unsupported edge curve type for Transition Face\n",
                                "Unable to create planar Faces for Transition\n",
                                "Unable to create round transition. Shape left as Faces.\n"};
  // The half-surfaces sit at ids[2] and ids[3] and go first, then the planes at ids[0] and ids[1].
  return sew_two_half_solid(b, ids + 2, ids, unit_factor, say, faces_left);
}

int create_grtr_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double /*figure_units*/) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes a = shape_axes_from_frame(frame);
  double l = 0, d1 = 0, d2 = 0, yoff = 0, zoff = 0;
  bool has_l = false;
  int offsets = 0;
  for (const auto& [n, v] : shape_keyword_values(keywords)) {
    if (n == "l") {
      l = v * scale;
      has_l = true;
    } else if (n == "d" || n == "d1") {
      d1 = v * scale;
    } else if (n == "d2") {
      d2 = v * scale;
    } else if (n == "yoff") {
      yoff = v * scale;
      offsets += 1;
    } else if (n == "zoff") {
      zoff = v * scale;
      offsets += 2;
    } else if (!take_placement_keyword(n, v, scale, a, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", n.c_str());
    }
  }
  // Must come before the build, because the keyword form passes origin and frame straight on.
  settle_shape_placement(a, frame, origin);
  gco_block scratch;
  bool left = false;
  int id = 0, layer = 0, rc = 0;
  // Decided by which keywords were given, not by their values, so l = 0 still selects this form
  // and the NLINE is not read.
  const bool keyword_form = offsets != 0 || has_l;
  double X[3], Y[3], Z[3], last[3] = {0, 0, 0}, start[3];
  if (keyword_form) {
    rc = build_round_transition_solid(&scratch, l, d1, d2, yoff, zoff, origin, frame,
                                      run_options.units_factor, &left);
  } else {
    std::vector<double> p;
    if (nline_count < 1 || nline_first_section(block, p, &id, &layer) != 0) {
      report_missing_nline("GRTR");
      return -1;
    }
    const size_t n = p.size() / 3;
    // The axes come from the first segment alone. Later points matter only through the last one,
    // which sets the end circle's centre.
    nline_segment_frame(&p[0], &p[3], X, Y, Z);
    double D[3];
    for (int i = 0; i < 3; ++i) {
      start[i] = p[i];
      last[i] = p[3 * (n - 1) + i];
      D[i] = last[i] - start[i];
    }
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double f[9] = {X[0], X[1], X[2], Y[0], Y[1], Y[2], Z[0], Z[1], Z[2]};
    // The chord D is split along the axes: with X = (1,0,0), Y = (0,1,0), Z = (0,0,1) and D =
    // (200,30,-10), the length is 200, yoff 30 and zoff -10.
    rc = build_round_transition_solid(&scratch, dot(X, D), d1, d2, dot(Y, D), dot(Z, D), start, f,
                                      run_options.units_factor, &left);
  }
  if (rc != 0) {
    // Only a sewing failure sets left; the loose faces are then handed over, though the call still
    // returns -1 and leaves the origin at the start.
    if (left) append_shape_entities(&scratch, block, id, layer, true);
    free_gco_block(&scratch);
    progress_error("Error: Unable to create solid for GRTR\n");
    return -1;
  }
  if (keyword_form) {
    // Only l counts here: with l = 100 and yoff = 20 the origin moves 100 along X and does not
    // follow the end circle sideways.
    for (int i = 0; i < 3; ++i) origin[i] += l * frame[i];
  } else {
    // The next shape continues from the NLINE's last point, which is the end circle's centre, but
    // in the direction of the first segment.
    for (int i = 0; i < 3; ++i) {
      frame[i] = X[i];
      frame[3 + i] = Y[i];
      frame[6 + i] = Z[i];
      origin[i] = last[i];
    }
  }
  const int appended = append_shape_entities(&scratch, block, id, layer, true);
  free_gco_block(&scratch);
  if (appended != 0) return -1;
  progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}
