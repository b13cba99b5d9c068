/*
 * Builds rectangular-section elbows, of constant section or changing size along the bend, and
 * appends them as solids. Both public shapes go through create_rcel_half, which takes the bend
 * from the rad and ang keywords or from a centreline arc, checks it, and then picks
 * revolve_rectangle or build_rcel_transition_solid. They share one frame convention: X is the
 * direction of travel at the start, Y points from the origin to the bend centre C, and Z is the
 * bend axis. On success the origin moves to the end of the bend while the frame stays that of the
 * start.
 */
#include "dbio/src/rezur/shapes/elbows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brep/shapes/revolved_profile.h"
#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "dbio/src/rezur/shapes/swept_control_points.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/cont_def.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// p turned by a about the axis through c along unit z (right-handed).
void turn_about(const double* p, const double* c, const double* z, double a, double* out) {
  double v[3], zv[3];
  for (int i = 0; i < 3; ++i) v[i] = p[i] - c[i];
  vec_cross(z, v, zv);
  // Rodrigues' formula: the part of v along z is kept and the rest turns, which holds only for a
  // unit z. With z = (0,0,1), v = (1,0,0) and a = pi / 2 the result is c + (0,1,0).
  const double zd = z[0] * v[0] + z[1] * v[1] + z[2] * v[2];
  for (int i = 0; i < 3; ++i)
    out[i] = c[i] + std::cos(a) * v[i] + std::sin(a) * zv[i] + (1 - std::cos(a)) * zd * z[i];
}

int distinct_knots(const gco::pcurve* c) {
  int count = 0;
  double* v = nullptr;
  int* m = nullptr;
  merge_close_knots(c->knots, pcurve_knot_count(c->degree, c->npoints), 1e-8, &count, &v, &m);
  delete[] v;
  delete[] m;
  return count;
}

// The constant-section elbow: the rectangle revolved about the bend axis, into out.
int revolve_rectangle(double w, double h, const double O[3], const double C[3], double phi,
                      const double frame[9], gco_block* out) {
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  // Corners in loop order: outer top, outer bottom, inner bottom, inner top, where outer means the
  // -Y side, away from the bend axis.
  double Q[4][3];
  for (int i = 0; i < 3; ++i) {
    Q[0][i] = O[i] - w / 2 * Y[i] + h / 2 * Z[i];
    Q[1][i] = O[i] - w / 2 * Y[i] - h / 2 * Z[i];
    Q[2][i] = O[i] + w / 2 * Y[i] - h / 2 * Z[i];
    Q[3][i] = O[i] + w / 2 * Y[i] + h / 2 * Z[i];
  }
  gco_block work;
  int32_t ids[4];
  for (int k = 0; k < 4; ++k) {
    ids[k] = put_line_string(&work, Q[k], Q[(k + 1) % 4]);
    if (ids[k] < 0) {
      free_gco_block(&work);
      progress_error("Error - Unable to create profile for RCEL\n");
      return -1;
    }
  }
  const double values[4] = {0, 0, 0, 0};
  const char* texts[4] = {"0.0", "0.0", "0.0", "0.0"};
  // Each link of this chain is made only if the one before it exists, so the single test of ps
  // further down catches a failure at any step.
  gco::cont_dom* dom = create_cont_dom(2600, 4, ids, values, texts);
  gco::cont_sol* sol = dom ? create_cont_sol(2600, 1, &dom, 1) : nullptr;
  // Sketch axes: away from the bend axis, then along it (as the revolution reads them).
  const double sketch[9] = {O[0], O[1], O[2], -Y[0], -Y[1], -Y[2], Z[0], Z[1], Z[2]};
  gco::cont_def* def = sol ? create_cont_def(2600, 1, &sol, sketch) : nullptr;
  gco::feature_info* fi = create_feature_info(-1);
  char text[64];
  std::snprintf(text, sizeof text, "%f", phi);
  gco::prswp* sweep = def && fi ? create_prswp(2600, fi, def, C, Z, 0.0, "0.0", phi, text, 0.0,
                                               "0.0", 0.0, "0.0")
                                : nullptr;
  if (dom) free_cont_dom(&dom);
  if (sol) free_cont_dom_list(&sol);
  if (def) free_cont_def(&def);
  if (fi) free_feature_info(&fi);
  gco::psol* ps = sweep ? create_psol(2600, 6) : nullptr;
  if (!ps) {
    if (sweep) free_prswp(&sweep);
    free_gco_block(&work);
    progress_error("Memory allocation error\n");
    return -1;
  }
  ps->prim = sweep;
  const int at = put_shape_slot(&work, work.count, GCO_PSOL, 'n', ps);
  int rc = at < 0 ? -1 : revolve_to_brep(&work.slots[at], &work, out);
  if (at < 0) progress_error("Memory allocation error\n");
  else if (rc != 0) progress_error("Error: Unable to create brep from gco id %d\n", at);
  free_gco_block(&work);
  return rc == 0 ? 0 : -1;
}

}  // namespace

// Works in a local block b, so the caller's block gains nothing until the solid is sewn. Corner
// edges come first, then ruled side surfaces and end planes, then faces, then sewing; each step
// relies on the slots recorded earlier. phi must be above 0, as it divides both the rise and the
// radius change, and frame must be right-handed with unit rows.
int build_rcel_transition_solid(gco_block* block, double w, double h, double w2, double h2,
                                double origin[3], const double C[3], double R, double phi,
                                const double frame[9], double unit_factor, int id, int layer) {
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  gco_block b;
  auto fail = [&](const char* message) {
    if (message) progress_error("%s", message);
    free_gco_block(&b);
    return -1;
  };
  // Four spiral edges, all turning the same way about Z, the radius linear in the angle; the
  // rise moves an edge along the axis by half the height change over the bend. All four are
  // made on the break angles of the outer top edge, so the ruled faces pair like points.
  const double rise = std::fabs(h - h2) * kPi / phi;
  std::vector<double> t;
  if (spiral_knot_angles(R + w / 2, R + w2 / 2, rise, rise, phi, 0.0001, &t) != 0)
    return fail(nullptr);
  curve_owner edge[4];
  for (int k = 0; k < 4; ++k) {
    // k runs round the section: outer top, inner top, inner bottom, outer bottom. Neighbours in k
    // therefore bound one side face.
    const bool top = k < 2, outer = k == 0 || k == 3;
    const bool up = top ? (h <= h2) : !(h <= h2);
    const double a = outer ? R + w / 2 : R - w / 2, e = outer ? R + w2 / 2 : R - w2 / 2;
    edge[k].pc = hermite_pcurve_on_angles(
        [&](double ang, double* p, double* d) {
          const double rho = a + (e - a) * ang / phi, drho = (e - a) / phi;
          const double z = ang * rise / (2 * kPi), dz = rise / (2 * kPi);
          const double sz = up ? 1.0 : -1.0, cz = top ? h / 2 : -h / 2;
          for (int i = 0; i < 3; ++i) {
            // u is the unit direction from C to the edge, seen along Z: at angle 0 it is -Y, back
            // towards the origin, and at pi / 2 it is X. d is the derivative of p by the angle, so
            // the changes of rho and of u both contribute.
            const double u = -std::cos(ang) * Y[i] + std::sin(ang) * X[i];
            const double du = std::sin(ang) * Y[i] + std::cos(ang) * X[i];
            p[i] = C[i] + cz * Z[i] + rho * u + sz * z * Z[i];
            d[i] = drho * u + rho * du + sz * dz * Z[i];
          }
        },
        t);
    if (!edge[k].pc) return fail("Memory allocation error\n");
  }
  // The ruled nets pair points of neighbouring edges by index, so the counts have to agree.
  const int segments = distinct_knots(edge[0].pc);
  for (int k = 1; k < 4; ++k)
    if (distinct_knots(edge[k].pc) != segments || edge[k].pc->npoints != edge[0].pc->npoints)
      return fail("Error: RCEL curved edges have different number of segments\n");
  // Ruled surfaces: top (edges 1-2), inner (2-3), bottom (3-4), outer (4-1).
  const gco::pcurve* e0 = edge[0].pc;
  const int n = e0->npoints;
  // All four surfaces use one origin, the start of edge 0. Curve points are stored relative to
  // their own curve's origin, so each is moved to model space and then to this one.
  const double origin_s[3] = {e0->points[0] + e0->origin[0], e0->points[1] + e0->origin[1],
                              e0->points[2] + e0->origin[2]};
  int surfaces[6];
  for (int j = 0; j < 4; ++j) {
    const gco::pcurve* a = edge[j].pc;
    const gco::pcurve* c = edge[(j + 1) % 4].pc;
    std::vector<double> net((size_t)8 * n);
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < 2; ++col) {
        const gco::pcurve* src = col ? c : a;
        for (int k = 0; k < 3; ++k)
          net[4 * (2 * r + col) + k] = src->points[4 * r + k] + src->origin[k] - origin_s[k];
        net[4 * (2 * r + col) + 3] = src->points[4 * r + 3];
      }
    const double uknots[2] = {0.0, 1.0};
    gco::psurface* s = create_psurface(802, 1, 3, 2, n, net.data(), 0.0, uknots, a->knots,
                                       origin_s, 0, 0, 0, 0, 0, 128, 0);
    surfaces[j] = s ? put_shape_slot(&b, b.count, GCO_PSURFACE, 'g', s) : -1;
    if (surfaces[j] < 0) {
      progress_error("Memory allocation error\n");
      return fail("Error: Unable to create transitional surfaces for RCEL\n");
    }
  }
  // End planes facing out.
  double E[3], r[3], nrm[3], mX[3], mY[3], mZ[3], v2[3];
  turn_about(origin, C, Z, phi, E);
  for (int i = 0; i < 3; ++i) {
    r[i] = E[i] - C[i];
    mX[i] = -X[i];
    mY[i] = -Y[i];
    mZ[i] = -Z[i];
  }
  unit3(r);
  // Z x r is the direction of travel at the end, hence the outward normal; v2 is chosen so that -Z
  // x v2 gives the same normal.
  vec_cross(Z, r, nrm);
  vec_cross(nrm, mZ, v2);
  int next = b.count;
  surfaces[4] = next;
  if (put_shape_plane(&b, &next, mX, origin, mY, Z) != 0) return fail("Memory allocation error\n");
  surfaces[5] = next;
  if (put_shape_plane(&b, &next, nrm, E, mZ, v2) != 0) return fail("Memory allocation error\n");
  b.count = next;
  // Faces on the ruled surfaces, turned to face out.
  for (int j = 0; j < 4; ++j) {
    int face = -1;
    if (sheet_face_of(&b, surfaces[j], &face) != 0) {
      progress_error("Unable to create RCEL Faces\n");
      return fail("Error: Unable to copy a brep for Nfig\n");
    }
    // On the top face u runs towards the bend axis (+Y at the start) and v along +X; Y x X = -Z
    // points into the solid, and the other three sides behave alike.
    static_cast<gco::face*>(b.slots[face].record)->dirn = -1;
  }
  // End faces bounded by the corner lines: the edges' starts 1..4 and ends 1, 4, 3, 2.
  double cs[4][3], ce[4][3];
  // Taking the end corners in reverse makes each loop run the same way about its own outward
  // normal, as the two end planes face opposite ways along the bend.
  const int end_order[4] = {0, 3, 2, 1};
  for (int k = 0; k < 4; ++k) {
    const gco::pcurve* s = edge[k].pc;
    const gco::pcurve* e = edge[end_order[k]].pc;
    for (int i = 0; i < 3; ++i) {
      cs[k][i] = s->points[i] + s->origin[i];
      ce[k][i] = e->points[4 * (e->npoints - 1) + i] + e->origin[i];
    }
  }
  // Entries 0 to 3 bound the start plane and 4 to 7 the end plane, matching the order of
  // surfaces[4] and surfaces[5].
  int lines[8];
  for (int k = 0; k < 4; ++k) {
    lines[k] = put_line_string(&b, cs[k], cs[(k + 1) % 4]);
    if (lines[k] < 0) {
      progress_error("Error - Unable to create profile for RCEL start Face\n");
      return fail("Error: Unable to copy a brep for Nfig\n");
    }
  }
  for (int k = 0; k < 4; ++k) {
    lines[4 + k] = put_line_string(&b, ce[k], ce[(k + 1) % 4]);
    if (lines[4 + k] < 0) return fail("Error: Unable to copy a brep for Nfig\n");
  }
  const int counts[2] = {4, 4}, senses[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  next = b.count;
  std::vector<int> made;
  if (rebuild_face_edges(&b, &next, surfaces + 4, 2, lines, senses, counts, &made) != 0) {
    progress_error("Unable to create planar Faces for RCEL\n");
    return fail("Error: Unable to copy a brep for Nfig\n");
  }
  b.count = next;
  int sid = -1;
  if (sew_faces_into_solid(&b, 6, unit_factor, &sid) != 0) return fail("Unable to create RCEL.\n");
  if (append_shape_entities(&b, block, id, layer, true) != 0) return fail(nullptr);
  free_gco_block(&b);
  for (int i = 0; i < 3; ++i) origin[i] = E[i];
  return 0;
}

// Makes one bend and serves both shapes. With rad the bend comes from keywords, ang defaulting to
// 90 degrees; without it the centreline at nline_index supplies radius, angle, origin and frame,
// replacing whatever ang and the placement keywords set. The caller's origin and frame can be
// changed even when the bend is then refused.
int create_rcel_half(gco_block* block, char* keywords, double unit_size, double origin[3],
                     double frame[9], int nline_count, int nline_index, double figure_units) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes ax = shape_axes_from_frame(frame);
  double w = 0, h = 0, w2 = 0, h2 = 0, R = 0, ang = 90;
  bool has_rad = false;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "w") {
      w = v * scale;
    } else if (name == "h") {
      h = v * scale;
    } else if (name == "w2") {
      w2 = v * scale;
    } else if (name == "h2") {
      h2 = v * scale;
    } else if (name == "rad") {
      R = v * scale;
      has_rad = true;
    } else if (name == "ang") {
      ang = v;
    } else if (!take_placement_keyword(name, v, scale, ax, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", name.c_str());
    }
  }
  settle_shape_placement(ax, frame, origin);
  // An end size of 0 or less counts as not given, so w = 100, h = 50, h2 = 30 tapers in height
  // only.
  const bool transition = (w2 > 0 && w2 != w) || (h2 > 0 && h2 != h);
  // One end size given: the other end keeps the start size.
  if (w2 <= 0) w2 = w;
  if (h2 <= 0) h2 = h;
  double phi = ang * kPi / 180.0;
  int id = 0, layer = 0;
  if (!has_rad) {
    std::vector<double> p;
    int got = -1;
    // got stays -1 for an index out of range, so that case is reported like a missing centreline.
    if (nline_count > nline_index && nline_index >= 0)
      got = nline_section_at(block, nline_index, p, &id, &layer);
    if (got != 0) {
      report_missing_nline("RCEL");
      return -1;
    }
    gco::conic* arc = nline_arc(p, nline_index);
    if (!arc) return -1;
    phi = arc->end_angle - arc->start_angle;
    R = arc->hmajor;
    // The conic holds its centre in its own axes; orient turns it into model space, and its third
    // column is the arc's axis.
    double Cn[3], N[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]}, rs[3], Xn[3],
                  Yn[3];
    for (int i = 0; i < 3; ++i) {
      Cn[i] = 0;
      for (int k = 0; k < 3; ++k) Cn[i] += arc->orient[i][k] * arc->vertex[k];
      rs[i] = p[i] - Cn[i];
    }
    free_conic(&arc);
    // N x rs is the direction of travel, and N x X points from the start to the centre, so C =
    // origin + R Y further down lands on the arc's centre. With N = (0,0,1) and rs = (R,0,0), X =
    // (0,1,0) and Y = (-1,0,0).
    vec_cross(N, rs, Xn);
    unit3(Xn);
    vec_cross(N, Xn, Yn);
    for (int i = 0; i < 3; ++i) {
      frame[i] = Xn[i];
      frame[3 + i] = Yn[i];
      frame[6 + i] = N[i];
      origin[i] = p[i];
    }
  }
  // The bend axis must stay clear of the wider end: w = 100 and w2 = 140 need R above 70, or the
  // inner side would reach the axis.
  const double half = std::fmax(w, w2) / 2;
  if (!(w > 0 && h > 0 && w2 > 0 && h2 > 0 && R > half && phi > 0 && phi <= 2 * kPi + 1e-12)) {
    progress_error("Error - RCEL values are not valid: W = %f, H = %f, RAD = %f, ANG = %f\n", w,
                   h, R, phi * 180.0 / kPi);
    return -1;
  }
  const double* Z = frame + 6;
  double C[3], end[3];
  for (int i = 0; i < 3; ++i) C[i] = origin[i] + R * frame[3 + i];
  turn_about(origin, C, Z, phi, end);
  if (transition) {
    const double uf = has_rad ? run_options.units_factor : figure_units;
    if (build_rcel_transition_solid(block, w, h, w2, h2, origin, C, R, phi, frame, uf, id,
                                    layer) != 0) {
      progress_error("Error: Unable to create RCEL transitioning solid\n");
      return -1;
    }
  } else {
    gco_block scratch;
    if (revolve_rectangle(w, h, origin, C, phi, frame, &scratch) != 0) {
      free_gco_block(&scratch);
      return -1;
    }
    const int rc = append_shape_entities(&scratch, block, id, layer, true);
    free_gco_block(&scratch);
    if (rc != 0) return -1;
    for (int i = 0; i < 3; ++i) origin[i] = end[i];
  }
  if (!has_rad) progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}

int create_rcel_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units) {
  return create_rcel_half(block, keywords, unit_size, origin, frame, nline_count, 0,
                          figure_units);
}

int create_wydr_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units) {
  if (!block || !origin || !frame) return -1;
  if (nline_count < 2) {
    progress_error("Error - Require 2 centrelines for WYDR\n");
    return -1;
  }
  double o[3], f[9];
  std::memcpy(o, origin, sizeof o);
  std::memcpy(f, frame, sizeof f);
  std::string copy = keywords ? keywords : "";
  // The first half parses a private copy, so whatever parsing does to the writable text, the
  // second half still starts from the caller's full keywords.
  std::vector<char> text(copy.begin(), copy.end());
  text.push_back('\0');
  if (create_rcel_half(block, text.data(), unit_size, origin, frame, nline_count, 0,
                       figure_units) != 0) {
    progress_error("Error - Unable to create 1st half of WYDR\n");
    return -1;
  }
  // Both halves start from the same placement, so the first one's origin move is undone. If the
  // second half fails, the first half's solid stays in the block.
  std::memcpy(origin, o, sizeof o);
  std::memcpy(frame, f, sizeof f);
  if (create_rcel_half(block, keywords, unit_size, origin, frame, nline_count, 1,
                       figure_units) != 0) {
    progress_error("Error - Unable to create 2nd half of WYDR\n");
    return -1;
  }
  return 0;
}
