/*
 * Makes the faces of revolved solids: faces of revolution over one profile curve, planar end faces
 * bounded by a closed or open profile, and discs and sectors bounded by the circle of a single
 * point. The makers build a surface and the uv curves of its boundary, then pass the curves to
 * make_face_with_loops, which takes them over whether it succeeds or not. Surface and face are
 * handed back together once both exist. Solid, surface and edge numbers are used as given, so the
 * caller has to place the records to match.
 */
#include "brep/shapes/revolved_faces.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/shapes/block_faces.h"
#include "brep/shapes/sweep_numerics.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// 0 stands for a missing slot, header or record, which sends callers into their unsupported branch
// before a null record is read.
int header_type(const gco_slot* s) { return s && s->header && s->record ? s->header->type : 0; }

// The plane a x + b y + c z + d = 0 through org with normal n and the axes u, v.
gco::plane* plane_through(const double n[3], const double org[3], const double u[3],
                          const double v[3]) {
  return create_plane(2500, n[0], n[1], n[2], -vec_dot(n, org), org, u, v);
}

// The uv curve of one profile curve in the frame (O, X, Y): a new pcurve, or -1 (nothing
// made) for a curve that cannot be expressed there.
int profile_uv_curve(const gco_slot* s, const double O[3], const double X[3], const double Y[3],
                     gco::pcurve** out) {
  const int type = header_type(s);
  if (type == GCO_STRING)
    return string_to_plane_uv_pcurve(static_cast<const gco::string*>(s->record), O, X, Y, out);
  if (type == GCO_PCURVE)
    return pcurve_to_plane_uv_pcurve(static_cast<const gco::pcurve*>(s->record), O, X, Y, out);
  if (type == GCO_CONIC) {
    gco::pcurve* tmp = nullptr;
    // A conic takes a detour through a temporary NURBS curve, which is freed whatever the
    // conversion to uv returns.
    if (conic_to_nurbs_pcurve(static_cast<const gco::conic*>(s->record), &tmp) != 0 || !tmp)
      return -1;
    const int rc = pcurve_to_plane_uv_pcurve(tmp, O, X, Y, out);
    free_pcurve(&tmp);
    return rc;
  }
  progress_error("Unsupported curve type %d\n", type);
  return -1;
}

// The plane of an end face: the profile frame moved by M.
gco::plane* moved_profile_plane(const gco::cont_def* profile, const gco_transform& M) {
  double org[3] = {profile->frame[0], profile->frame[1], profile->frame[2]};
  double u[3] = {profile->frame[3], profile->frame[4], profile->frame[5]};
  double v[3] = {profile->frame[6], profile->frame[7], profile->frame[8]};
  double n[3];
  // The normal is formed before the axes are moved and then turned along with them as a vector,
  // while org moves as a point.
  vec_cross(u, v, n);
  apply_transform_point(M, org);
  apply_transform_vector(M, u);
  apply_transform_vector(M, v);
  apply_transform_vector(M, n);
  return plane_through(n, org, u, v);
}

// Centre of the circle P sweeps about the vase's axis.
void centre_on_axis(const gco::prswp* vase, const double P[3], double C[3]) {
  const double* A = vase->axis_point;
  const double* V = vase->axis_dir;
  double rel[3];
  vec_sub(P, A, rel);
  // s is the height of P along the axis, which needs axis_dir to have unit length. With A at the
  // origin, V = (0, 0, 1) and P = (3, 4, 5), s is 5 and the centre is (0, 0, 5).
  const double s = vec_dot(rel, V);
  for (int i = 0; i < 3; ++i) C[i] = A[i] + s * V[i];
}

}  // namespace

void free_uv_curve_list(std::vector<gco::pcurve*>& curves) {
  for (gco::pcurve*& c : curves)
    if (c) free_pcurve(&c);
}

// Takes over the curves in either case: on success they move into the face and their entries
// become null, on failure they are freed. Loops lie one after another in uses, dirs and curves, so
// the loop sizes must add up to the common length of these lists.
int make_face_with_loops(int solid, int surface, int dirn, const std::vector<int>& loop_sizes,
                         const std::vector<int>& uses, const std::vector<int>& dirs,
                         std::vector<gco::pcurve*>& curves, gco::face** out) {
  const int n = static_cast<int>(uses.size());
  bool ok = out && dirs.size() == uses.size() && curves.size() == uses.size() && !loop_sizes.empty();
  // One null curve fails the whole face. Callers rely on this when they fill the list without
  // testing the result of each conversion.
  for (const gco::pcurve* c : curves) ok = ok && c != nullptr;
  gco::face* f = ok ? create_face(2100, solid, surface, static_cast<int>(loop_sizes.size()), n, dirn)
                    : nullptr;
  if (!f || !f->nedges || !f->edgeptr || !f->direction || !f->edgecurve) {
    if (f) free_face(&f);
    free_uv_curve_list(curves);
    return -1;
  }
  for (size_t l = 0; l < loop_sizes.size(); ++l) f->nedges[l] = loop_sizes[l];
  for (int i = 0; i < n; ++i) {
    f->edgeptr[i] = uses[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = curves[i];
    curves[i] = nullptr;
  }
  *out = f;
  return 0;
}

int straight_uv_pcurve(double u0, double v0, double u1, double v1, gco::pcurve** out) {
  if (!out) return -1;
  const double pts[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  gco::pcurve* pc = create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

// Walks the rectangle from (u0, v0) along u first, counter-clockwise when u0 < u1 and v0 < v1. The
// uv curves follow the loop, whereas dirs tells whether an edge runs with it (1) or against it
// (-1).
int uv_rectangle_face(double u0, double u1, double v0, double v1, int solid, int surface,
                      const int edges[4], const int dirs[4], int dirn, gco::face** out) {
  std::vector<gco::pcurve*> curves(4, nullptr);
  straight_uv_pcurve(u0, v0, u1, v0, &curves[0]);
  straight_uv_pcurve(u1, v0, u1, v1, &curves[1]);
  straight_uv_pcurve(u1, v1, u0, v1, &curves[2]);
  straight_uv_pcurve(u0, v1, u0, v0, &curves[3]);
  return make_face_with_loops(solid, surface, dirn, {4}, {edges[0], edges[1], edges[2], edges[3]},
                              {dirs[0], dirs[1], dirs[2], dirs[3]}, curves, out);
}

// Sets *flag to 1 for a single two-point segment whose ends lie at the same height along V within
// 0.001, otherwise to 0. A height difference is compared, not an angle: d = (10, 0, 0.0005) and V
// = (0, 0, 1) give 0.0005, hence 1.
void profile_segment_square_to_axis(const double V[3], const gco_slot* curve, int* flag) {
  if (!flag) return;
  *flag = 0;
  if (!V || header_type(curve) != GCO_STRING) return;
  const auto* s = static_cast<const gco::string*>(curve->record);
  if (s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 || !s->sections[0].points)
    return;
  const double* p = s->sections[0].points;
  double d[3];
  vec_sub(p + 3, p, d);
  *flag = std::fabs(vec_dot(d, V)) < 0.001 ? 1 : 0;
}

// u is the profile curve's own parameter and v the turn angle, so the face's boundary is a plain
// rectangle in uv. Both outputs are written at the very end; a failure leaves them untouched.
int create_srev_profile_face(const gco::prswp* vase, const gco_slot* curve, double start,
                             double end, int solid, int surface, const int edges[4], int dirn,
                             gco::srevolution** surface_out, gco::face** face_out) {
  if (!vase || !edges || !surface_out || !face_out) return -1;
  const int type = header_type(curve);
  const double factor = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  // A units factor of 1000 makes this 1e-6; without a positive factor it stays 0.001.
  const double tol = 0.001 / factor;
  gco::conic* arc = nullptr;  // owned when made here
  void* gen_curve = nullptr;
  int gen_type = 0;
  double u0 = 0.0, u1 = 1.0;
  // Conics of another type than 'a' fall through to the unsupported branch. For an arc, u runs
  // over its angles instead of 0 to 1.
  if (type == GCO_CONIC && static_cast<const gco::conic*>(curve->record)->type == 'a') {
    const auto* c = static_cast<const gco::conic*>(curve->record);
    gen_type = GCO_CONIC;
    gen_curve = curve->record;
    u0 = c->start_angle;
    u1 = c->end_angle;
  } else if (type == GCO_STRING) {
    gen_type = GCO_STRING;
    gen_curve = curve->record;
  } else if (type == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(curve->record);
    // A pcurve that is an arc within tol is replaced by that conic, and u then has to run over the
    // arc's angles; otherwise the pcurve's own extents serve.
    if (pcurve_to_arc(pc, tol, &arc) == 0 && arc) {
      gen_type = GCO_CONIC;
      gen_curve = arc;
      u0 = arc->start_angle;
      u1 = arc->end_angle;
    } else {
      gen_type = GCO_PCURVE;
      gen_curve = pc;
      get_pcurve_extents(pc, &u0, &u1);
    }
  } else {
    // A surface without a generator would be undefined: nothing is made.
    progress_error("Unsupported srev generator type %d\n", type);
    return -1;
  }
  const double* A = vase->axis_point;
  const double* V = vase->axis_dir;
  const double axis_pts[6] = {A[0], A[1], A[2], A[0] + V[0], A[1] + V[1], A[2] + V[2]};
  gco::string* axis = create_string({{302, 2, axis_pts}});
  gco::generator* gen = create_generator(1200, gen_type, &gen_curve);
  gco::srevolution* sr = nullptr;
  if (axis && gen && gen->curve) sr = create_srevolution(1300, start, end, &axis, &gen);
  if (axis) free_string(&axis);
  if (gen) free_generator(&gen);
  if (arc) free_conic(&arc);
  if (!sr) return -1;
  // Goes with the order of edges: copy at start, arc at u1, copy at end, arc at u0. Copies run
  // towards growing u and arcs towards growing v, so the last two oppose the loop.
  const int dirs[4] = {1, 1, -1, -1};
  gco::face* f = nullptr;
  if (uv_rectangle_face(u0, u1, start, end, solid, surface, edges, dirs, dirn, &f) != 0) {
    free_srevolution(&sr);
    return -1;
  }
  *surface_out = sr;
  *face_out = f;
  return 0;
}

namespace {

// End face of a closed profile (open false: the loop is the profile alone) or of an open one.
int end_face(const gco::prswp* vase, gco_block* block, const int* curve_ids, int count, int dirn,
             bool open, int close_first, int close_last, const gco::string* leading,
             const gco::string* trailing, const gco::string* final_segment, int solid,
             int surface, const int* edges, const gco_transform& M, gco::plane** plane_out,
             gco::face** face_out) {
  if (!vase || !vase->profile || !block || !edges || !plane_out || !face_out || count < 1 ||
      !curve_ids)
    return -1;
  // An open profile needs final_segment whatever the flags say; leading and trailing are required
  // when their flag is 1.
  if (open && (!final_segment || (close_first == 1 && !leading) || (close_last == 1 && !trailing)))
    return -1;
  // The uv curves are made in the unmoved profile frame although the plane is moved by M. A
  // rotation carries frame and curves together, so the uv coordinates stay the same and the
  // profile need not be turned first.
  const double* O = vase->profile->frame;
  const double* X = vase->profile->frame + 3;
  const double* Y = vase->profile->frame + 6;
  try {
    std::vector<gco::pcurve*> curves;
    std::vector<int> dirs;
    auto add_segment = [&](const gco::string* s, int dir) {
      gco::pcurve* pc = nullptr;
      const int rc = string_to_plane_uv_pcurve(s, O, X, Y, &pc);
      // Pushed even when null, which keeps curves and dirs equally long and lets the failure path
      // free the list as it stands.
      curves.push_back(pc);
      dirs.push_back(dir);
      return rc;
    };
    int rc = 0;
    if (open && close_first == 1) rc |= add_segment(leading, 1);
    // Leading segment, profile, trailing segment, final segment is the loop's order, and edges
    // must be given in the same order. A failed step stops those after it.
    for (int i = 0; i < count && rc == 0; ++i) {
      gco::pcurve* pc = nullptr;
      rc |= profile_uv_curve(gco_slot_at(block, curve_ids[i]), O, X, Y, &pc);
      curves.push_back(pc);
      dirs.push_back(1);
    }
    if (rc == 0 && open && close_last == 1) rc |= add_segment(trailing, -1);
    if (rc == 0 && open) rc |= add_segment(final_segment, 1);
    if (rc != 0) {
      free_uv_curve_list(curves);
      return -1;
    }
    const int nuses = static_cast<int>(curves.size());
    // edges must hold one entry per curve made: an open profile of three curves with both flags
    // set takes 3 + 1 + 1 + 1 = 6.
    std::vector<int> uses(edges, edges + nuses);
    gco::plane* pl = moved_profile_plane(vase->profile, M);
    if (!pl) {
      free_uv_curve_list(curves);
      return -1;
    }
    gco::face* f = nullptr;
    if (make_face_with_loops(solid, surface, dirn, {nuses}, uses, dirs, curves, &f) != 0) {
      // The curves were already freed by the failed call, so the plane is what remains to free.
      free_plane(&pl);
      return -1;
    }
    *plane_out = pl;
    *face_out = f;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

int create_profile_end_face(const gco::prswp* vase, gco_block* block, const int* curve_ids,
                            int count, int dirn, int solid, int surface, const int* edges,
                            const gco_transform& M, gco::plane** plane_out,
                            gco::face** face_out) {
  return end_face(vase, block, curve_ids, count, dirn, false, 0, 0, nullptr, nullptr, nullptr,
                  solid, surface, edges, M, plane_out, face_out);
}

int create_open_profile_end_face(const gco::prswp* vase, gco_block* block, const int* curve_ids,
                                 int count, int dirn, int close_first, int close_last,
                                 const gco::string* leading, const gco::string* trailing,
                                 const gco::string* final_segment, int solid, int surface,
                                 const int* edges, const gco_transform& M,
                                 gco::plane** plane_out, gco::face** face_out) {
  return end_face(vase, block, curve_ids, count, dirn, true, close_first, close_last, leading,
                  trailing, final_segment, solid, surface, edges, M, plane_out, face_out);
}

// P is a point on the rim and X a unit direction square to the axis; the plane's frame is the
// centre, X and V x X. The rim is two edges, so the loop is two half circles, starting at X.
int create_revolved_end_disc(const gco::prswp* vase, int solid, int surface, const int edges[2],
                             int dirn, const double P[3], const double X[3],
                             gco::plane** plane_out, gco::face** face_out) {
  if (!vase || !edges || !P || !X || !plane_out || !face_out) return -1;
  const double* V = vase->axis_dir;
  double C[3], rel[3], Yv[3];
  centre_on_axis(vase, P, C);
  vec_sub(P, vase->axis_point, rel);
  // As X is square to the axis, the height of P drops out: for an axis along z through the origin,
  // X = (1, 0, 0) and P = (3, 0, 5) give r = 3.
  const double r = vec_dot(rel, X);
  vec_cross(V, X, Yv);
  std::vector<gco::pcurve*> curves(2, nullptr);
  uv_arc_pcurve(0.0, kPi, r, &curves[0]);
  uv_arc_pcurve(kPi, 2.0 * kPi, r, &curves[1]);
  gco::plane* pl = plane_through(V, C, X, Yv);
  if (!pl) {
    free_uv_curve_list(curves);
    return -1;
  }
  gco::face* f = nullptr;
  if (make_face_with_loops(solid, surface, dirn, {2}, {edges[0], edges[1]}, {1, 1}, curves, &f) != 0) {
    free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}

// Pie slice with its tip on the axis, between the angles a and b measured from X towards V x X.
int create_revolved_end_sector(const gco::prswp* vase, int solid, int surface,
                               const int edges[3], int dirn, double a, double b,
                               const double P[3], const double X[3], gco::plane** plane_out,
                               gco::face** face_out) {
  if (!vase || !edges || !P || !X || !plane_out || !face_out) return -1;
  const double* V = vase->axis_dir;
  double C[3], rel[3], Yv[3];
  centre_on_axis(vase, P, C);
  vec_sub(P, C, rel);
  // A distance from the centre, so it does not depend on where around the axis P lies.
  const double R = vec_norm(rel);
  vec_cross(V, X, Yv);
  std::vector<gco::pcurve*> curves(3, nullptr);
  // With R = 2, a = 0 and b = pi/2 the loop goes from (0, 0) to (2, 0), round to (0, 2) and back
  // to (0, 0).
  straight_uv_pcurve(0.0, 0.0, R * std::cos(a), R * std::sin(a), &curves[0]);
  uv_arc_pcurve(a, b, R, &curves[1]);
  straight_uv_pcurve(R * std::cos(b), R * std::sin(b), 0.0, 0.0, &curves[2]);
  gco::plane* pl = plane_through(V, C, X, Yv);
  if (!pl) {
    free_uv_curve_list(curves);
    return -1;
  }
  gco::face* f = nullptr;
  // The third edge is used backwards, since its uv curve returns from the rim to the centre.
  if (make_face_with_loops(solid, surface, dirn, {3}, {edges[0], edges[1], edges[2]}, {1, 1, -1},
                           curves, &f) != 0) {
    free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}
