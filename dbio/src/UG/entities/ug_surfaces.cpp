// GCO surfaces into NX: B-surfaces, revolved and swept sheets of generator curves, planes;
// and the polynomial psurfaces of surfaces of revolution and tabulated cylinders.
#include "dbio/src/UG/entities/ug_surfaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "platform/nxopen/uf.h"

namespace {

// Writes GCO surface records to NX and, separately, turns revolved and swept surfaces into
// polynomial psurfaces without calling NX. The NX writers for revolved and swept surfaces first
// make the generator as a temporary curve, sweep it, and delete it once the sheet exists. The
// polynomial converters instead combine the generator's poles with those of a circle or a
// two-point line. Writers clear the output tag first, so a tag of 0 after a failure means no
// surface. The dispatch versions at the end check the slot's type and pass its record to the
// writer.
void nx_message(int status, char message[NXK_TEXT_BUFSIZE], const char* fallback) {
  if (UF_get_fail_message(status, message) != 0)
    std::snprintf(message, NXK_TEXT_BUFSIZE, "%s", fallback);
}

// NX knots of one direction (n poles, the degree, the stored knots of kind 'n'), mapped
// onto 0..1. False when the range is empty.
bool nx_knots(char kind, int degree, int n, const double* stored, std::vector<double>* out) {
  // GCO stores two knots fewer than NX wants, one at each end, so the stored ones go in from index
  // 1 and the end values are doubled. Degree 3 with 4 poles needs 8 knots: the stored 2,2,2,4,4,4
  // become 2,2,2,2,4,4,4,4 and, once mapped, 0,0,0,0,1,1,1,1.
  const int count = n + degree + 1;
  out->assign(static_cast<size_t>(count), 0.0);
  std::vector<double>& k = *out;
  if (kind == 'n') {
    for (int i = 0; i < count - 2; ++i) k[static_cast<size_t>(i) + 1] = stored[i];
  } else {
    util_uniform_knots(degree, count - 2, k.data() + 1);
  }
  k[0] = k[1];
  k[static_cast<size_t>(count) - 1] = k[static_cast<size_t>(count) - 2];
  const double first = k.front(), last = k.back();
  // The negated test also refuses a NaN range, and it guards the division in the next step.
  if (!(last - first > 0.0)) return false;
  for (double& v : k) v = (v - first) / (last - first);
  return true;
}

// The NX curve of a generator by its type: a conic or a string. -99 for a pcurve, -2 for
// another type, else the writer's status.
int write_generator(gco::generator* g, tag_t* tag) {
  *tag = 0;
  if (!g || !g->curve) return -2;
  switch (g->curve_type) {
    case GCO_CONIC: return wr_conic_ug(static_cast<gco::conic*>(g->curve), tag);
    case GCO_STRING: return wr_string_ug(static_cast<const gco::string*>(g->curve), tag);
    // This is a signal rather than a plain failure: wr_srevolution_ug hands it on to its caller,
    // while wr_tcylinder_ug converts the surface to a psurface. Both detect other writer failures
    // by the missing tag.
    case GCO_PCURVE: return -99;
    default: return -2;
  }
}

// The two points of a generator that is a string of one section of two points; false with
// its section and point counts otherwise.
bool two_point_directrix(const gco::generator* g, const double** d0, const double** d1,
                         int* nsegs, int* nlocs) {
  *nsegs = 0;
  *nlocs = 0;
  // The counts are filled in as far as they can be read, because the callers print them when the
  // directrix is refused. The two points are pointers into the string's packed xyz array, valid as
  // long as the record.
  if (!g || g->curve_type != GCO_STRING || !g->curve) return false;
  const auto* s = static_cast<const gco::string*>(g->curve);
  *nsegs = s->nsections;
  if (s->nsections >= 1 && s->sections) *nlocs = s->sections[0].npoints;
  if (*nsegs != 1 || *nlocs != 2 || !s->sections[0].points) return false;
  *d0 = s->sections[0].points;
  *d1 = s->sections[0].points + 3;
  return true;
}

// The first two points of the first section of an axis string.
bool axis_points(const gco::string* axis, const double** a, const double** b) {
  // Points after the second are ignored; the callers must still check that the two points differ.
  if (!axis || axis->nsections < 1 || !axis->sections || axis->sections[0].npoints < 2 ||
      !axis->sections[0].points)
    return false;
  *a = axis->sections[0].points;
  *b = axis->sections[0].points + 3;
  return true;
}

// The header type is compared before a record is given out, and the static_casts in the dispatch
// writers rely on this.
gco_slot* record_slot(const ug_entity_call& call, int type) {
  gco_slot* s = gco_slot_at(call.block, call.gco_id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return s;
}

}  // namespace

int wr_psurface_ug(const gco::psurface* ps, tag_t* tag) {
  *tag = 0;
  // Stored knots are required just for kind 'n'; for other kinds nx_knots generates uniform ones.
  if (!ps || !ps->rows || ps->ncols < 1 || ps->nrows < 1 || ps->degree_u < 1 ||
      ps->degree_v < 1 || (ps->kind == 'n' && (!ps->uknots || !ps->vknots))) {
    progress_error("Error creating bsurf data - incomplete surface record \n");
    return -1;
  }
  std::vector<double> uk, vk;
  if (!nx_knots(ps->kind, ps->degree_u, ps->ncols, ps->uknots, &uk) ||
      !nx_knots(ps->kind, ps->degree_v, ps->nrows, ps->vknots, &vk)) {
    progress_error("Error creating bsurf data - knot range is empty \n");
    return -1;
  }
  std::vector<double> poles;
  poles.reserve(4 * static_cast<size_t>(ps->ncols) * static_cast<size_t>(ps->nrows));
  // Weights reach NX only where the surface's own evaluation uses them (flagged rational).
  for (int r = 0; r < ps->nrows; ++r) {
    for (int c = 0; c < ps->ncols; ++c) {
      const double* p = ps->rows[r] + 4 * c;
      // NX takes poles with the weight multiplied in. A pole (1,2,3) of weight 0.5 with surface
      // origin (10,0,0) becomes (5.5, 1, 1.5, 0.5). The origin has to be added before the
      // multiplication, or the shift would be scaled wrongly.
      const double w = ps->rational != 0 ? p[3] : 1.0;
      for (int k = 0; k < 3; ++k) poles.push_back((p[k] + ps->origin[k]) * w);
      poles.push_back(w);
    }
  }
  int knot_fixup = 0, pole_fixup = 0;
  // NX wants orders, hence degree + 1. The poles were laid out with the column index running
  // fastest, which matches columns as the u direction.
  const int s = UF_MODL_create_bsurf(ps->ncols, ps->nrows, ps->degree_u + 1, ps->degree_v + 1,
                                     uk.data(), vk.data(), poles.data(), tag, &knot_fixup,
                                     &pole_fixup);
  if (s != 0) {
    char message[NXK_TEXT_BUFSIZE];
    nx_message(s, message, "Unable to obtain UF error message");
    progress_error("Error %d creating bsurf data - %s \n", s, message);
    *tag = 0;
    return -1;
  }
  return 0;
}

int wr_srevolution_ug(gco::srevolution* s, tag_t* tag) {
  *tag = 0;
  if (!s) return -1;
  tag_t curve = 0;
  const int written = write_generator(s->curve, &curve);
  if (written == -99) return -99;
  if (written == -2) {
    progress_error("Srev unsupported generator type %d\n", s->curve ? s->curve->curve_type : 0);
    return -1;
  }
  if (curve <= 0) {
    progress_error("Failure to create srev generator curve\n");
    return -1;
  }
  const double pi = 4.0 * std::atan(1.0);
  const double start = s->start_angle * 180.0 / pi;
  double end = s->end_angle * 180.0 / pi;
  // Rounding in the stored angle can push a full turn slightly past 360 degrees. An end of 6.2832
  // radians is about 360.0008 degrees and is set to 360; an excess of 0.01 or more is left alone.
  if (end - 360.0 > 1e-7 && end - 360.0 < 0.01) end = 360.0;
  char start_text[64], end_text[64];
  // The limits are passed to NX as expression text, so both angles are printed in degrees with six
  // decimals.
  std::snprintf(start_text, sizeof start_text, "%f", start);
  std::snprintf(end_text, sizeof end_text, "%f", end);
  const char* const limits[2] = {start_text, end_text};
  const double *a = nullptr, *b = nullptr;
  if (!axis_points(s->axis, &a, &b)) return -1;
  double point[3] = {a[0], a[1], a[2]};
  double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  // Two axis points closer than 1e-5 give no dependable direction, and this is tested before the
  // vector is normalised.
  if (std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                direction[2] * direction[2]) < 1e-5)
    return -1;
  vec_normalize(direction);

  char message[NXK_TEXT_BUFSIZE];
  nx_list_p list = nullptr;
  if (const int st = UF_MODL_create_list(&list)) {
    nx_message(st, message, "Unable to obtain error message");
    progress_error("Error %d creating object list %d - %s\n", st, curve, message);
    return -1;
  }
  if (const int st = UF_MODL_put_list_item(list, curve)) {
    nx_message(st, message, "Unable to obtain error message");
    progress_error("Error %d putting item %d - %s\n", st, curve, message);
    UF_MODL_delete_list(&list);
    return -1;
  }
  nx_list_p features = nullptr;
  // The result comes back as a list of features. Its first item becomes the output tag, so the
  // caller gets a feature and not a body.
  int st = UF_MODL_create_revolved(list, limits, point, direction, 0, &features);
  tag_t feature = 0;
  if (st == 0) st = UF_MODL_ask_list_item(features, 0, &feature);
  if (features) UF_MODL_delete_list(&features);  // the session's list, not the feature
  if (st != 0 || feature == 0) {
    nx_message(st, message, "Unable to obtain error message");
    progress_error("Error %d creating solid of revolution - %s\n", st, message);
    UF_MODL_delete_list(&list);
    return -1;
  }
  *tag = feature;
  // The generator was an input to the sweep and is removed once the feature exists.
  UF_OBJ_delete_object(curve);
  UF_MODL_delete_list(&list);
  return 0;
}

int wr_tcylinder_ug(gco::tcylinder* t, tag_t* tag) {
  *tag = 0;
  if (!t) return -1;
  tag_t curve = 0;
  const int written = write_generator(t->curve, &curve);
  if (written == -99) {
    // A pcurve generator takes this route: the whole surface becomes a psurface, is written as a
    // B-surface, and the temporary record is freed whatever the writer returned.
    gco::psurface* ps = nullptr;
    if (tcyl_to_psurface(t, &ps) != 0 || !ps) {
      progress_error("Failure to convert tcylinder with pcurve generator to psurface\n");
      return -1;
    }
    progress_write("*** tcylinder with pcurve generator curve converted to psurface\n");
    const int s = wr_psurface_ug(ps, tag);
    free_psurface(&ps);
    if (*tag <= 0) {
      progress_error("Failure to write converted psurface to UG database\n");
      *tag = 0;
      return -1;
    }
    return s;
  }
  if (written == -2) {
    progress_error("Tcyl unsupported generator type %d\n", t->curve ? t->curve->curve_type : 0);
    return -1;
  }
  if (curve <= 0) {
    progress_error("Failure to create tcyl generator curve\n");
    return -1;
  }
  const double *d0 = nullptr, *d1 = nullptr;
  int nsegs = 0, nlocs = 0;
  if (!two_point_directrix(t->directrix, &d0, &d1, &nsegs, &nlocs)) {
    progress_error("Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    return -1;
  }
  double d[3] = {d1[0] - d0[0], d1[1] - d0[1], d1[2] - d0[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The length is checked before the direction is divided by it.
  if (length < 1e-4) {
    progress_error("Tcyl - length of tcyl too small (%f)\n", length);
    return -1;
  }
  for (double& v : d) v /= length;
  // The limits are the directrix ends measured along the unit direction from the model origin.
  // Ends (0,0,5) and (0,0,15) give direction (0,0,1), low 5 and high 15, so high - low equals the
  // length.
  const double low = d[0] * d0[0] + d[1] * d0[1] + d[2] * d0[2];
  const double high = d[0] * d1[0] + d[1] * d1[1] + d[2] * d1[2];
  tag_t sheet = 0;
  uf5340(&curve, &low, &high, d, &sheet);
  if (sheet == 0) return -1;
  *tag = sheet;
  UF_OBJ_delete_object(curve);
  return 0;
}

int wr_plane_ug(const gco::plane* p, tag_t* tag) {
  *tag = 0;
  if (!p) return -1;
  double p2[3], p3[3];
  for (int k = 0; k < 3; ++k) {
    // NX gets the plane as three points, and uvec and vvec are offsets from the origin point. They
    // must not be parallel, or the points fall on one line.
    p2[k] = p->org[k] + p->uvec[k];
    p3[k] = p->org[k] + p->vvec[k];
  }
  uf5374(p->org, p2, p3, tag);
  if (*tag == 0) return -1;
  // Blanking needs both the environment variable and the read option. The attribute is set only if
  // NX did blank the plane, and a failure here is reported without failing the plane.
  if (std::getenv("QV_BLANK_PLANES") && read_options.kwq) {
    if (report_uf_error("UF_OBJ_set_blank_status on plane", UF_OBJ_set_blank_status(*tag, 1)) == 0) {
      if (ug_write_state.diagnostics) progress_info("<INFO> - Plane ent '%d' blanked\n", *tag);
      set_blanked_attr_ug(*tag);
    }
  }
  return 0;
}

// Builds the surface as a product of two curves: the generator's poles give the u direction and
// the poles of a unit circle arc the v direction. Each generator pole is split into its foot on
// the axis and its distance from it, and each circle pole then turns and scales that distance
// about the foot.
int srev_to_polynomial_psurface(const gco::srevolution* s, double tol, gco::psurface** out) {
  *out = nullptr;
  if (!s) return -1;
  const double *a = nullptr, *b = nullptr;
  if (!axis_points(s->axis, &a, &b)) return -1;
  double dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  if (std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]) < 1e-12) return -1;
  vec_normalize(dir);
  gco::pcurve* g = nullptr;
  if (curve_to_polynomial_pcurve(s->curve, tol, &g) != 0 || !g) return -1;
  const int ng = g->npoints;
  std::vector<double> foot(3 * static_cast<size_t>(ng)), radial(3 * static_cast<size_t>(ng));
  std::vector<double> height(static_cast<size_t>(ng));
  double r = 0.0;
  for (int i = 0; i < ng; ++i) {
    double p[3], along = 0.0;
    for (int k = 0; k < 3; ++k) p[k] = g->points[4 * i + k] + g->origin[k];
    for (int k = 0; k < 3; ++k) along += (p[k] - a[k]) * dir[k];
    double h2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      const size_t at = 3 * static_cast<size_t>(i) + static_cast<size_t>(k);
      foot[at] = a[k] + along * dir[k];
      radial[at] = p[k] - foot[at];
      h2 += radial[at] * radial[at];
    }
    height[static_cast<size_t>(i)] = std::sqrt(h2);
    // The largest distance from the axis decides how exact the unit circle must be.
    if (height[static_cast<size_t>(i)] > r) r = height[static_cast<size_t>(i)];
  }
  if (!(r > 0.0)) {  // the generator lies on the axis: no angular tolerance
    free_pcurve(&g);
    return -1;
  }
  const double centre[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // A circle of radius 1 in a plain frame at the origin, so the coordinates of its poles can be
  // used directly as factors for the local directions below.
  gco::conic* arc = create_conic(200, centre, 1.0, s->start_angle, s->end_angle, identity);
  gco::pcurve* c = nullptr;
  // An error on the unit circle grows with the radius, so the tolerance is divided by the largest
  // one: tol 0.01 with r 50 asks for 0.0002. If the arc converter fails, the general conic
  // converter is tried with the same tolerance.
  if (arc && (arc_to_polynomial_pcurve(arc, tol / r, &c) != 0 || !c)) {
    c = nullptr;
    if (conic_to_polynomial_pcurve(arc, tol / r, &c) != 0) c = nullptr;
  }
  if (arc) free_conic(&arc);
  if (!c) {
    free_pcurve(&g);
    return -1;
  }
  const int nc = c->npoints;
  std::vector<double> poles(4 * static_cast<size_t>(ng) * static_cast<size_t>(nc));
  for (int j = 0; j < nc; ++j) {
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = c->points[4 * j + k] + c->origin[k];
    for (int i = 0; i < ng; ++i) {
      double* pole = &poles[4 * (static_cast<size_t>(j) * ng + i)];
      const double* f = &foot[3 * static_cast<size_t>(i)];
      const double h = height[static_cast<size_t>(i)];
      for (int k = 0; k < 3; ++k) pole[k] = f[k];
      // A pole within 1e-4 of the axis is put on its foot point in every row. Its radial direction
      // would be unreliable, and the division by h could fail outright.
      if (h > 1e-4) {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) x[k] = radial[3 * static_cast<size_t>(i) + k] / h;
        // y is the axis direction crossed with x, a quarter turn on from the generator. For the z
        // axis, pole (3,4,7) has foot (0,0,7), h 5, x (0.6,0.8,0) and y (-0.8,0.6,0); the circle
        // pole (0,1,0) then gives (-4,3,7).
        y[0] = dir[1] * x[2] - dir[2] * x[1];
        y[1] = dir[2] * x[0] - dir[0] * x[2];
        y[2] = dir[0] * x[1] - dir[1] * x[0];
        for (int k = 0; k < 3; ++k) pole[k] += h * (q[0] * x[k] + q[1] * y[k] + q[2] * dir[k]);
      }
      pole[3] = 1.0;
    }
  }
  const double origin[3] = {0, 0, 0};
  *out = create_psurface(802, g->degree, c->degree, ng, nc, poles.data(), 0.0, g->knots,
                         c->knots, origin, 0, 0, 0, 0, 0, 0, 0);
  // Both curves are released whether or not the psurface was made.
  free_pcurve(&g);
  free_pcurve(&c);
  return *out ? 0 : -1;
}

// Makes a ruled surface of two rows, the generator shifted by each directrix point. A generator
// pole (1,0,0) with directrix (0,0,5) to (0,0,15) gives (1,0,5) in the first row and (1,0,15) in
// the second.
int tcyl_to_polynomial_psurface(const gco::tcylinder* t, double tol, gco::psurface** out) {
  *out = nullptr;
  if (!t) return -1;
  gco::pcurve* g = nullptr;
  if (curve_to_polynomial_pcurve(t->curve, tol, &g) != 0 || !g) return -1;
  const double *d0 = nullptr, *d1 = nullptr;
  int nsegs = 0, nlocs = 0;
  if (!two_point_directrix(t->directrix, &d0, &d1, &nsegs, &nlocs)) {
    screen_message("Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    free_pcurve(&g);
    return -1;
  }
  const int ng = g->npoints;
  std::vector<double> poles(8 * static_cast<size_t>(ng));
  for (int row = 0; row < 2; ++row) {
    const double* d = row ? d1 : d0;
    for (int i = 0; i < ng; ++i) {
      double* pole = &poles[4 * (static_cast<size_t>(row) * ng + i)];
      for (int k = 0; k < 3; ++k) pole[k] = g->points[4 * i + k] + g->origin[k] + d[k];
      pole[3] = 1.0;
    }
  }
  // Degree 1 with two rows needs just two stored knots, so the record's own bounds become the v
  // range.
  const double vknots[2] = {t->low_bound, t->high_bound};
  const double origin[3] = {0, 0, 0};
  *out = create_psurface(802, g->degree, 1, ng, 2, poles.data(), 0.0, g->knots, vknots, origin,
                         0, 0, 0, 0, 0, 0, 0);
  free_pcurve(&g);
  return *out ? 0 : -1;
}

// Works from a slot and hands the new psurface to the caller. The slot keeps its surface of
// revolution, so putting the result in its place, or freeing it, is up to the caller.
int srev_to_polynomial_psurface(gco_block* block, int gco_id, double tol, void** psurface) {
  *psurface = nullptr;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_SREVOLUTION || !s->record) return -1;
  gco::psurface* ps = nullptr;
  const int r = srev_to_polynomial_psurface(static_cast<const gco::srevolution*>(s->record), tol, &ps);
  *psurface = ps;
  return r;
}

int wr_psurface_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_PSURFACE);
  return s ? wr_psurface_ug(static_cast<const gco::psurface*>(s->record), tag) : -1;
}

// A generator that is a pcurve comes through here as -99, so the caller can tell it from the plain
// failure -1.
int wr_srevolution_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_SREVOLUTION);
  return s ? wr_srevolution_ug(static_cast<gco::srevolution*>(s->record), tag) : -1;
}

int wr_tcylinder_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_TCYLINDER);
  return s ? wr_tcylinder_ug(static_cast<gco::tcylinder*>(s->record), tag) : -1;
}

int wr_plane_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = record_slot(call, GCO_PLANE);
  return s ? wr_plane_ug(static_cast<const gco::plane*>(s->record), tag) : -1;
}
