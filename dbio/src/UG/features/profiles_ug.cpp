// Profile curves of primitive features, contour curves and sketches from curves.
#include "dbio/src/UG/features/profiles_ug.h"

#include <cmath>
#include <cstdio>

#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/uf.h"

namespace {

// Shared by all sketches made between two calls of reset_feature_writer_state. It is raised before
// use, so the first name is SKETCH_1.
int sketch_counter = 0;

bool diags() { return write_options.feat_diags != 0; }

template <typename T>
T* prim_record(gco_block* block, int gco_id, int kind) {
  // The tests run in the order of the dereferences: slot, id, header, type, record. Only a slot
  // with a GCO_PSOL header may have its record cast to psol. prim can still be null and is
  // returned so, which gives the callers a single null test for every reason.
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_PSOL || !s->record) return nullptr;
  auto* p = static_cast<gco::psol*>(s->record);
  return p->kind == kind ? static_cast<T*>(p->prim) : nullptr;
}

// Returns -1 so that a profile function can report and leave in one statement.
int no_record(int gco_id, const char* what) {
  progress_error("ERROR : gco id %d holds no %s primitive\n", gco_id, what);
  return -1;
}

void trace_point(const char* label, const double p[3]) {
  if (diags()) progress_debug("%s = %f %f %f\n", label, p[0], p[1], p[2]);
}

void trace_points(const double a[3], const double b[3], const double c[3]) {
  trace_point("pt1", a);
  trace_point("pt2", b);
  trace_point("pt3", c);
}

// p + s d.
void along(const double p[3], double s, const double d[3], double out[3]) {
  // Each component is read before it is written, so out may be the same array as p or d.
  for (int k = 0; k < 3; ++k) out[k] = p[k] + s * d[k];
}

// u, v perpendicular to the unit axis d: reference world X when |d.x| < 0.1, else world Z.
void frame_about_axis(const double d[3], double u[3], double v[3]) {
  // The choice keeps the reference away from the axis, where the cross product would vanish. For d
  // = (0, 0, 1) world X is taken, giving u = (0, 1, 0) and v = (-1, 0, 0). When |d.x| is 0.1 or
  // more, the product with Z has at least length 0.1, so normalising it is well defined.
  const double x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  vec_cross(d, std::fabs(d[0]) < 0.1 ? x : z, u);
  vec_normalize(u);
  vec_cross(d, u, v);
  vec_normalize(v);
}

// The frame of the plane through p1, p2, p3: its origin, first and second direction.
int profile_plane(const double p1[3], const double p2[3], const double p3[3], double frame[9]) {
  gco::plane* pl = nullptr;
  // A call that reports success without a plane is a failure as well. The plane is owned here, so
  // it is freed once its values are copied.
  if (plane_from_3_points(p1, p2, p3, &pl) != 0 || !pl) return -1;
  // The layout every user of a frame relies on: origin in 0 to 2, first direction in 3 to 5,
  // second in 6 to 8. The second runs from p1 to p3, so the order in which a caller passes its
  // points matters.
  for (int k = 0; k < 3; ++k) {
    frame[k] = pl->org[k];
    frame[3 + k] = pl->uvec[k];
    frame[6 + k] = p3[k] - p1[k];  // not normalised: every user makes a matrix of it
  }
  free_plane(&pl);
  return 0;
}

// A full circle of radius r about c on the plane of the frame's directions.
int full_circle(const double frame[9], const double c[3], double r, tag_t* tag) {
  *tag = 0;
  double m[9];
  if (report_uf_error("UF_MTX3_initialize", UF_MTX3_initialize(frame + 3, frame + 6, m)) != 0)
    return -1;
  tag_t matrix = 0;
  int s = UF_CSYS_create_matrix(m, &matrix);
  // A status of 0 without a tag is turned into a failure, so no arc is built on a missing matrix.
  if (s == 0 && matrix == 0) s = -1;
  if (report_uf_error("UF_CSYS_create_matrix", s) != 0) return -1;
  nx_curve_arc arc;
  arc.matrix_tag = matrix;
  arc.start_angle = 0.0;
  // Eight times atan(1) is two pi, a full turn in radians.
  arc.end_angle = 8.0 * std::atan(1.0);
  // NX expects the arc centre in the coordinates of the arc's matrix, not in absolute ones. With
  // rows X = (0, 1, 0), Y = (-1, 0, 0), Z = (0, 0, 1), the centre (2, 3, 4) becomes (3, -2, 4).
  mat3_mult_vec(m, c, arc.arc_center);
  arc.radius = r;
  if (report_uf_error("UF_CURVE_create_arc", UF_CURVE_create_arc(&arc, tag)) != 0) {
    *tag = 0;
    return -1;
  }
  return 0;
}

int line(const double a[3], const double b[3], std::vector<tag_t>* curves) {
  nx_curve_line l;
  for (int k = 0; k < 3; ++k) l.start_point[k] = a[k], l.end_point[k] = b[k];
  tag_t t = 0;
  if (report_uf_error("UF_CURVE_create_line", UF_CURVE_create_line(&l, &t)) != 0) return -1;
  // Tags are appended in the order of the calls, so the callers set the order of the contour by
  // the order of their lines.
  curves->push_back(t);
  return 0;
}

std::string number_text(double v) {
  char b[64];
  // %g keeps six significant digits and drops trailing zeros: 12.50 becomes 12.5, and 0.33333333
  // becomes 0.333333.
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

void extrusion_texts(double length, ug_primitive_profile* pr) {
  // The sweep starts in the profile's own plane and ends at length, without offsets or taper.
  // length must therefore be measured along the unit direction stored in the profile.
  pr->offsets[0] = pr->offsets[1] = "0.0";
  pr->limits[0] = "0.0";
  pr->limits[1] = number_text(length);
  pr->taper = "0.0";
  if (diags())
    progress_debug("limits[0] = %s, limits[1] = %s\n", pr->limits[0].c_str(), pr->limits[1].c_str());
}

// The frame's matrix as NX gives it (rows X, Y, Z) and the temporary coordinate system at
// the frame's origin with those axes.
int frame_csys(const double frame[9], double m[9], tag_t* csys) {
  *csys = 0;
  if (UF_MTX3_initialize(frame + 3, frame + 6, m) != 0) return -1;
  // A transposition: m holds X, Y and Z as rows, whereas create_csys_ug is given them as columns,
  // so the first three entries are the x components of the three axes.
  const double columns[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  return create_csys_ug(frame, columns, csys);
}

std::string fail_text(int s) {
  char b[NXK_TEXT_BUFSIZE];
  const char* t = uf_fail_text(s, b);
  // The text may lie in the local buffer b, so it is returned as a string, which copies it before
  // b goes away. A null or empty text gets the fixed message.
  return t && *t ? t : "Unable to obtain UF error message";
}

}  // namespace

// Numbering starts again at SKETCH_1, so a reset while earlier sketches are still in the same part
// would produce names already in use there.
void reset_feature_writer_state() { sketch_counter = 0; }

int cylinder_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* pr) {
  const auto* p = prim_record<gco::prot>(block, gco_id, 3);
  if (!p) return no_record(gco_id, "cylinder");
  double d[3];
  vec_sub(p->top_point, p->base_point, d);
  const double d2 = vec_dot(d, d);
  // The limit applies to the squared height, so it stands for a height of about 3.2e-5. Written as
  // a negated comparison, the test also refuses NaN.
  if (!(d2 >= 1e-9)) {
    progress_error("ERROR : in cylinder definition - zero height\n");
    return -1;
  }
  const double h = std::sqrt(d2);
  // frame_about_axis needs a unit axis, and the stored direction is unit too; the length lives on
  // in h for the limits.
  for (double& x : d) x /= h;
  double u[3], v[3], p2[3], p3[3];
  frame_about_axis(d, u, v);
  // The 5.0 only spreads the three points so that they define a plane. It has no bearing on the
  // circle, whose radius comes from the record.
  along(p->base_point, 5.0, u, p2);
  along(p->base_point, 5.0, v, p3);
  trace_points(p->base_point, p2, p3);
  double frame[9];
  if (profile_plane(p->base_point, p2, p3, frame) != 0) {
    progress_error("Error creating plane for extrusion profile\n");
    return -1;
  }
  tag_t circle = 0;
  if (full_circle(frame, p->base_point, p->radius2, &circle) != 0) return -1;
  // pr is filled only from here on, after the last step that can fail, so a failed call leaves it
  // as it was.
  pr->curves.assign(1, circle);
  for (int k = 0; k < 9; ++k) pr->frame[k] = frame[k];
  for (int k = 0; k < 3; ++k) pr->direction[k] = d[k];
  extrusion_texts(h, pr);
  return 0;
}

int ppiped_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* pr) {
  const auto* p = prim_record<gco::ppipd>(block, gco_id, 2);
  if (!p) return no_record(gco_id, "parallelepiped");
  // The extrusion runs along unit(W): the record's W is unit already, so dividing it by the
  // W length would shorten it.
  double w[3] = {p->z_axis[0], p->z_axis[1], p->z_axis[2]};
  if (!(p->sizes[2] >= 1e-9) || vec_normalize(w) != 0) {
    progress_error("ERROR : in parallelepiped definition - zero dist\n");
    return -1;
  }
  // With sizes 4 and 3 along x_axis and y_axis, the corners relative to the origin are p1 (4, 0),
  // p2 (0, 3) and p3 (4, 3).
  double p1[3], p2[3], p3[3];
  along(p->origin, p->sizes[0], p->x_axis, p1);
  along(p->origin, p->sizes[1], p->y_axis, p2);
  along(p1, p->sizes[1], p->y_axis, p3);
  trace_points(p->origin, p1, p2);
  double frame[9];
  if (profile_plane(p->origin, p1, p2, frame) != 0) {
    progress_error("Error creating plane for extrusion profile\n");
    return -1;
  }
  std::vector<tag_t> curves;
  // The lines run origin, p1, p3, p2 and back, each starting where the last one ended, so they
  // form a closed loop. Going from p1 to p2 directly would cut across the diagonal. The first
  // failure stops the rest.
  if (line(p->origin, p1, &curves) != 0 || line(p1, p3, &curves) != 0 ||
      line(p3, p2, &curves) != 0 || line(p2, p->origin, &curves) != 0)
    return -1;
  pr->curves = curves;
  for (int k = 0; k < 9; ++k) pr->frame[k] = frame[k];
  for (int k = 0; k < 3; ++k) pr->direction[k] = w[k];
  extrusion_texts(p->sizes[2], pr);
  return 0;
}

int cone_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* pr) {
  const auto* p = prim_record<gco::prot>(block, gco_id, 4);
  if (!p) return no_record(gco_id, "cone");
  if (!(p->height >= 1e-9)) {
    progress_error("ERROR : in cone definition - zero height\n");
    return -1;
  }
  double d[3];
  vec_sub(p->top_point, p->base_point, d);
  // d becomes a unit vector only if the recorded height equals the distance between the two
  // points.
  for (double& x : d) x /= p->height;
  double u[3], v[3];
  frame_about_axis(d, u, v);
  const double* o = p->base_point;
  double b[3], t[3], c[3];
  // These are the corners of half the cone's section. With radius1 5, radius2 2 and height 10, b
  // lies 5 out from the base centre, c 10 up the axis, and t 2 out from c.
  along(o, p->radius1, u, b);
  along(o, p->height, d, c);
  along(c, p->radius2, u, t);
  trace_point("org", o);
  trace_points(b, t, c);
  double frame[9];
  // c is passed rather than t, so the frame's second direction runs along the axis.
  if (profile_plane(o, b, c, frame) != 0) {
    progress_error("Error creating plane for revolved profile\n");
    return -1;
  }
  // At a pointed top t falls on c and the line between them would have no length, so the side goes
  // from b straight to c. The side on the axis is not drawn in either case: the contour stays open
  // there and is closed by the revolution.
  const int n = p->radius2 < 1e-9 ? 2 : 3;
  if (diags()) progress_debug("INFO : No of curves in contour = %d\n", n);
  std::vector<tag_t> curves;
  if (line(o, b, &curves) != 0) return -1;
  if (n == 3 ? (line(b, t, &curves) != 0 || line(t, c, &curves) != 0) : line(b, c, &curves) != 0)
    return -1;
  pr->curves = curves;
  for (int k = 0; k < 9; ++k) pr->frame[k] = frame[k];
  for (int k = 0; k < 3; ++k) pr->axis_point[k] = o[k], pr->direction[k] = d[k];
  return 0;
}

int sphere_profile_ug(gco_block* block, int gco_id, ug_primitive_profile* pr) {
  const auto* p = prim_record<gco::prot>(block, gco_id, 1);
  if (!p) return no_record(gco_id, "sphere");
  // A sphere looks the same from every side, so the world X and Y directions can set the plane of
  // its circle.
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  double p2[3], p3[3];
  along(p->base_point, 5.0, x, p2);
  along(p->base_point, 5.0, y, p3);
  trace_points(p->base_point, p2, p3);
  double frame[9];
  if (profile_plane(p->base_point, p2, p3, frame) != 0) {
    progress_error("Error creating plane for extrusion profile\n");
    return -1;
  }
  tag_t circle = 0;
  if (full_circle(frame, p->base_point, p->radius2, &circle) != 0) return -1;
  pr->curves.assign(1, circle);
  for (int k = 0; k < 9; ++k) pr->frame[k] = frame[k];
  // The axis must lie in the circle's plane and pass through its centre. World X does, because the
  // plane was spanned by X and Y.
  for (int k = 0; k < 3; ++k) pr->axis_point[k] = p->base_point[k], pr->direction[k] = x[k];
  return 0;
}

int wr_contour_curves_ug(int n, const int32_t* ids, gco_block* block, const double frame[9],
                         int* created, tag_t* tags) {
  *created = 0;
  double m[9];
  tag_t csys = 0;
  if (frame_csys(frame, m, &csys) != 0) return -1;
  int result = 0;
  tag_t wcs = 0;
  // Becomes true only once the WCS has really changed, so that the clean-up does not restore a tag
  // that was never obtained.
  bool switched = false;
  if (const int s = UF_CSYS_ask_wcs(&wcs)) {
    progress_error("Error %d asking WCS - %s \n", s, fail_text(s).c_str());
    run_status.write_status = 1;
    result = -1;
  } else if (const int s2 = UF_CSYS_set_wcs(csys)) {
    progress_error("Error %d setting WCS - %s \n", s2, fail_text(s2).c_str());
    run_status.write_status = 1;
    result = -1;
  } else {
    switched = true;
  }
  // The test on result skips the loop altogether when the WCS could not be set, and ends it at the
  // first curve that fails.
  for (int i = 0; result == 0 && i < n; ++i) {
    gco_slot* slot = ids ? gco_slot_at(block, ids[i]) : nullptr;
    int s = -1;
    tag_t t = 0;
    if (slot && slot->id >= 0) {
      // The writer works on a copy of the slot, and only the record pointer is taken back, so
      // other changes it makes to the slot's own fields are dropped.
      gco_slot copy = *slot;
      s = wr_edge_curve_ug(&copy, &t);
      slot->record = copy.record;  // a pcurve trimmed in place may have been replaced
    }
    if (s == 0) {
      // Tags are packed without gaps: if the second of three curves is degenerate, tags[0] and
      // tags[1] are filled and *created is 2. The array needs room for n tags.
      tags[(*created)++] = t;
    } else if (s == NXK_CURVE_DEGENERATE) {
      progress_error("Warning Contour curve %d being ignored\n", i);
    } else {
      progress_error("Error in creation of curve id %d for contour\n", ids ? ids[i] : 0);
      result = -1;
    }
  }
  // The old WCS must return first, because csys is the current one until then and is deleted next.
  if (switched) {
    if (const int s = UF_CSYS_set_wcs(wcs)) {
      progress_error("Error %d setting WCS - %s \n", s, fail_text(s).c_str());
      run_status.write_status = 1;
      result = -1;
    }
  }
  if (const int s = UF_OBJ_delete_object(csys)) {
    progress_error("Error %d deleting coordinate system UG tag %d \n", s, static_cast<int>(csys));
    run_status.write_status = 1;
    result = -1;
  }
  return result;
}

int sketch_from_curves_ug(const tag_t* curves, int count, const double frame[9], tag_t* sketch) {
  *sketch = 0;
  double m[9];
  tag_t csys = 0;
  if (frame_csys(frame, m, &csys) != 0) return -1;
  tag_t wcs = 0, made = 0;
  bool switched = false, active = false;
  // Assumes failure, so each break below needs no assignment; only the end of the pass sets 0.
  int result = -1;
  // One pass that stops at the first failure; the clean-up below runs on every path.
  do {
    int s = UF_CSYS_ask_wcs(&wcs);
    if (report_uf_error("UF_CSYS_ask_wcs", s) != 0) {
      run_status.write_status = 1;
      break;
    }
    s = UF_CSYS_set_wcs(csys);
    if (report_uf_error("UF_CSYS_set_wcs", s) != 0) {
      run_status.write_status = 1;
      break;
    }
    switched = true;
    char name[32];
    // The number is used up even if a later step fails, so a name is not tried twice, though the
    // sequence can have gaps.
    std::snprintf(name, sizeof name, "SKETCH_%d", ++sketch_counter);
    s = UF_SKET_initialize_sketch(name, &made);
    if (report_uf_error("calling UF_SKET_initialize_sket", s) != 0) break;
    // From here the sketch is open in NX and has to be terminated on every path.
    active = true;
    // Nine numbers in three rows: the X axis, the Y axis and the origin. The axes come from the
    // matrix NX made, not from the frame, whose second direction is not normalised.
    const double values[9] = {m[0], m[1], m[2], m[3], m[4], m[5], frame[0], frame[1], frame[2]};
    if (diags())
      for (int r = 0; r < 3; ++r)
        progress_debug("<FEAT> : Sketch matrix : %f %f %f\n", values[3 * r], values[3 * r + 1],
                       values[3 * r + 2]);
    const tag_t objects[2] = {0, 0};
    const int reference[2] = {0, 0};
    s = UF_SKET_create_sketch(name, 2, values, objects, reference, 1, &made);
    if (report_uf_error("calling UF_SKET_create_sketch", s) != 0) {
      run_status.write_status = 1;
      break;
    }
    // The curves go in while the sketch is still open, and through the tag last written by the
    // create call.
    s = UF_SKET_add_objects(made, count, curves);
    if (report_uf_error("calling UF_SKET_add_objects", s) != 0) {
      run_status.write_status = 1;
      break;
    }
    int status = 0, dof = 0;
    s = UF_SKET_ask_sketch_status(made, &status, &dof);
    // The status is asked for the log only, so a failure here is reported but does not spoil a
    // finished sketch.
    report_uf_error("calling UF_SKET_ask_sketch_status", s);
    if (diags()) progress_debug("<FEAT> : sketch_status = %d, dof_needed = %d\n", status, dof);
    result = 0;
  } while (false);
  // The clean-up runs backwards through the set-up: close the sketch, restore the WCS, then delete
  // the coordinate system that both were using.
  if (active) report_uf_error("terminating sketch", UF_SKET_terminate_sketch());
  if (switched && report_uf_error("resetting WCSYS 'UF_CSYS_set_wcs'", UF_CSYS_set_wcs(wcs)) != 0)
    run_status.write_status = 1;
  if (report_uf_error("deleting temporary coordinate system", UF_OBJ_delete_object(csys)) != 0) {
    run_status.write_status = 1;
    result = -1;
  }
  // The tag is handed out only when the clean-up has not turned the result into a failure;
  // otherwise the caller keeps 0.
  if (result == 0) *sketch = made;
  return result;
}
