/*
 * Takes points on a read face and on its edges, asks the kernel for the nearest point of the
 * matching kernel face or edge, and stores the results as attributes in the slot array.
 * check_face_points_ps drives it: the facet tolerance is settled first, the face is facetted, its
 * points go through move_face_points_to_ps, and then each edge that has no points yet goes through
 * move_edge_points_to_ps. The slot's id serves as the kernel tag, so the kernel body must still be
 * loaded. Lengths are converted to kernel units before each query and back afterwards, by the
 * units factor for faces and by ps_length_scale for edges.
 */
#include "parasolid/reader/surface_check_rd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/face_definition_rd.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"

namespace {

// A block header laid over the caller's slots. Its capacity equals its count, so it offers no
// spare slot; attributes are hung on slots that already exist.
gco_block view(gco_slot* slots, int count) {
  gco_block b;
  b.slots = slots;
  b.count = count;
  b.capacity = count;
  b.fixed = 1;
  return b;
}

// 0 stands for an id out of range or a slot without header or record, so comparing the result with
// a type must come before the record is cast.
int type_of(const gco_slot* slots, int top, int id) {
  if (id < 0 || id >= top || !slots[id].header || !slots[id].record) return 0;
  return slots[id].header->type;
}

double unit_factor() {
  return run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
}

// The mere presence of the variable counts: an empty value or "0" switches the messages on too.
bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// A positive tolerance is kept, so the first check settles the value for later ones. The fallback
// shrinks with the units factor (factor 10 gives 0.001), while a value from the environment is
// taken as it stands.
void set_facet_tolerance() {
  if (brep_options.surface_facet_tol > 0.0) return;
  const double fallback = 0.01 / unit_factor();
  double tol = fallback;
  if (const char* env = std::getenv("QVL_SURF_FACET_TOL")) {
    tol = std::atof(env);
    // atof gives 0 for text that is no number, so such a setting ends here as well and is replaced
    // by the fallback.
    if (tol < 1e-5) {
      progress_error(
          "<INFO> - Error - facet tol supplied %f too small, using default '0.01/units' = %f\n",
          tol, fallback);
      tol = fallback;
    }
  }
  brep_options.surface_facet_tol = tol;
  progress_debug("<SURF_CHCK> - Facetting tol set to '%f'\n", tol);
  progress_debug("<SURF_CHCK>    - can be set with command-line arg 'facet_tol'\n");
  progress_debug("<SURF_CHCK>    -  or, env variable 'QVL_SURF_FACET_TOL'\n");
}

// Spans of the box in one direction agree within 5 per cent, and so do the ends.
bool spans_agree(double ga, double gb, double ka, double kb) {
  // Example: 0..1 against 0.02..1.01 gives a ratio of 1.0101 and ends 0.02 and 0.01 apart, so they
  // agree; 0..1 against 0..6.28 does not. A falling or empty span g is refused, because the end
  // tests compare with 0.05 * g.
  const double g = gb - ga, k = kb - ka;
  if (k == 0.0) return false;
  const double ratio = g / k;
  return ratio >= 0.95 && ratio <= 1.05 && std::fabs(ga - ka) <= 0.05 * g &&
         std::fabs(gb - kb) <= 0.05 * g;
}

// Halves the parameter range until the chord is good enough and appends the interior points only;
// the two ends are the caller's. A failed evaluation ends its own branch and sets *failed, while
// the other branches go on.
void subdivide(gco_block* block, int curve, double t0, const double* p0, double t1,
               const double* p1, double tol, double max_step, int depth,
               std::vector<double>* out, int* failed) {
  const double tm = 0.5 * (t0 + t1);
  double pm[3];
  if (eval_gco_curve(block, curve, 1, &tm, 1, pm) != 0) {
    *failed = 1;
    return;
  }
  double chord = 0.0, dev = 0.0;
  for (int c = 0; c < 3; ++c) {
    chord += (p1[c] - p0[c]) * (p1[c] - p0[c]);
    const double mid = 0.5 * (p0[c] + p1[c]);
    dev += (pm[c] - mid) * (pm[c] - mid);
  }
  // The deviation is measured at the middle alone, where an S-shaped curve can touch its chord, so
  // the first two levels split regardless and give at least three interior points. Depth 14 bounds
  // the work to 16384 spans.
  if (depth < 14 && (std::sqrt(dev) > tol || std::sqrt(chord) > max_step || depth < 2)) {
    // First half, middle, second half: this order keeps the points sorted along the curve.
    subdivide(block, curve, t0, p0, tm, pm, tol, max_step, depth + 1, out, failed);
    out->insert(out->end(), pm, pm + 3);
    subdivide(block, curve, tm, pm, t1, p1, tol, max_step, depth + 1, out, failed);
  }
}

}  // namespace

int facet_curve_points(gco_block* block, int curve_id, double tol, double, double max_step,
                       std::vector<double>* xyz) {
  // The curve is sampled over its whole range 0..1, both ends included, so a straight curve yields
  // at least five points. After -1 the vector may hold part of the points.
  xyz->clear();
  const double ends[2] = {0.0, 1.0};
  double p[6];
  if (eval_gco_curve(block, curve_id, 2, ends, 1, p) != 0) return -1;
  int failed = 0;
  xyz->insert(xyz->end(), p, p + 3);
  subdivide(block, curve_id, 0.0, p, 1.0, p + 3, tol, max_step, 0, xyz, &failed);
  xyz->insert(xyz->end(), p + 3, p + 6);
  return failed ? -1 : 0;
}

int min_distance_to_ps_face(int face, const double point[3], double* distance, double closest[3],
                            double uv[2]) {
  // Model lengths times f are kernel lengths: with a units factor of 1, 250 becomes 0.25. The
  // answers are divided by f on the way back.
  const double f = unit_factor() / 1000.0;
  const double p[3] = {point[0] * f, point[1] * f, point[2] * f};
  int list = 0, err = 0;
  const int type = 10003, one = 1;
  CRLIST(&type, &list, &err);
  if (err) {
    progress_debug("<INFO> - Error creating list for mindist faces calc\n");
    return -1;
  }
  // CLPTEN takes its faces as a list, so the single face is wrapped in one. The list is a kernel
  // entity and has to be deleted on every way out from here.
  PTTGLI(&list, &one, &one, &face, &err);
  if (err) {
    progress_debug("<INFO> - Error writing tag_list for faces\n");
    int e2 = 0;
    DELENT(&list, &e2);
    return -1;
  }
  const int option = 0;
  double d = 0.0, c[3] = {0, 0, 0}, params[2] = {0, 0};
  int nearest = 0;
  CLPTEN(p, &list, &option, &d, c, params, &nearest, &err);
  // A separate error variable keeps CLPTEN's own code for the test below.
  int e2 = 0;
  DELENT(&list, &e2);
  if (err == 0) {
    *distance = d / f;
    for (int k = 0; k < 3; ++k) closest[k] = c[k] / f;
    if (debug_on())
      progress_debug("<INFO> - Face (PS tag %d), Min Pt (%f %f %f) - min dist = %f\n", face,
                     closest[0], closest[1], closest[2], *distance);
    return 0;
  }
  progress_debug("<INFO> - Error %d getting min dist from PS face %d\n", err, face);
  int surf = 0, sense = 0;
  // After a failed search the point is projected on the face's underlying surface, which ignores
  // the face's edges. This fills uv only; distance and closest stay as they were and the result is
  // still -1.
  IDSOFF(&face, &surf, &sense, &err);
  if (err) {
    progress_debug("<INFO> - Error %d getting surf tag for face \n", err);
    return -1;
  }
  ENPAPS(&surf, p, uv, &err);
  if (err == 0) {
    progress_debug("<INFO> - Surface point located\n");
    progress_debug("<INFO> -  Pt (%f %f %f) surf_tag = %d, face tag = %d\n", point[0], point[1],
                   point[2], surf, face);
  }
  return -1;
}

int move_face_points_to_ps(gco_slot* slots, int top, int face_id, int count,
                           const double* points, const double* uvs) {
  if (type_of(slots, top, face_id) != GCO_FACE) return -1;
  gco_block blk = view(slots, top);
  const auto* f = static_cast<const gco::face*>(slots[face_id].record);
  const int tag = slots[face_id].id;
  const bool plane = type_of(slots, top, f->surfid) == GCO_PLANE;
  const bool trace = ps_read_tracing();
  double g[4] = {0, 0, 0, 0};
  const bool have_g = get_face_uv_box(f, g) == 0;
  if (trace) {
    if (have_g)
      progress_read("UV extents from gco = %f %f %f %f\n", g[0], g[2], g[1], g[3]);
    else
      progress_error("UV extents calculation failure\n");
  }
  PK_UVBOX_t kb;
  const int kerr = PK_FACE_find_uvbox(tag, &kb);
  const double* k = kb.param;
  if (kerr) progress_error("Error %d finding face %d UV box\n", kerr, tag);
  // Kernel limits may be applied to GCO parameters only when both boxes describe nearly the same
  // ranges; otherwise the clamp would shift points. Boxes are ordered u low, v low, u high, v
  // high. Planes are left out, as rd_plane_ps gives them axes of its own.
  const bool clamp = have_g && kerr == 0 && !plane && spans_agree(g[0], g[2], k[0], k[2]) &&
                     spans_agree(g[1], g[3], k[1], k[3]);

  int n = count;
  if (const char* env = std::getenv("QVL_MAX_FACETS")) {
    const int cap = std::atoi(env);
    // A cap of 0, or text that is no number, leaves no points, and the function then returns the
    // box enquiry's code.
    n = std::min(n, cap);
  }
  if (trace) progress_read("<SURF_CHCK> - No. of points = %d\n", n);
  if (n <= 0) return kerr;
  int status = 0;
  for (int l = 0; l < n; ++l) {
    // Spreads the capped choice over all points: 10 points with a cap of 4 give indices 0, 2, 5
    // and 7. The product is formed in 64 bits so that large counts cannot overflow.
    const int idx = static_cast<int>(static_cast<long long>(l) * count / n);
    double p[3] = {points[3 * idx], points[3 * idx + 1], points[3 * idx + 2]};
    double uv[2] = {uvs[2 * idx], uvs[2 * idx + 1]};
    if (trace) progress_read("<SURF_CHCK> - Point id[%d] = %f %f %f\n", l, p[0], p[1], p[2]);
    if (clamp) {
      // spans_agree passes rising spans only, so the lower limit lies below the upper one, as
      // std::clamp requires. A moved parameter pair needs its point evaluated anew.
      const double cu = std::clamp(uv[0], k[0], k[2]), cv = std::clamp(uv[1], k[1], k[3]);
      if (cu != uv[0] || cv != uv[1]) {
        uv[0] = cu;
        uv[1] = cv;
        double q[3];
        if (eval_surface_points(&blk, f->surfid, 1, uv, q) == 0) std::copy(q, q + 3, p);
      }
    }
    double dist = 0.0, closest[3] = {p[0], p[1], p[2]}, kuv[2] = {uv[0], uv[1]};
    bool kernel = false;
    // Without a kernel box or a positive tag, or when the search fails, the GCO point itself is
    // stored. A failed search still turns the final status to -1.
    if (kerr == 0 && tag > 0) {
      if (min_distance_to_ps_face(tag, p, &dist, closest, kuv) == 0)
        kernel = true;
      else
        status = -1;
    }
    if (!kernel) {
      if (trace) progress_read("<SURF_CHCK> - Using gco to calc surface point\n");
      dist = 0.0;
    } else if (trace) {
      progress_read("<SURF_CHCK> - Dist from PS = %f\n", dist);
      progress_read("<SURF_CHCK> - Pt on surf from PS = %f %f %f\n", closest[0], closest[1],
                    closest[2]);
    }
    // Shifts up to 1e-6 are ignored, so the GCO position is kept where the two models already
    // meet.
    if (dist > 1e-6) std::copy(closest, closest + 3, p);
    const double values[5] = {p[0], p[1], p[2], uv[0], uv[1]};
    if (add_double_arr_attribute_k_u(&blk, face_id, FACET_POINT_CODE, "FACET_POINT", 5, values,
                                     'k') != 0) {
      progress_error("Error: in malloc/realloc for facet attr points\n");
      return -1;
    }
  }
  return status;
}

int move_edge_points_to_ps(gco_slot* slots, int top, int edge_id) {
  if (type_of(slots, top, edge_id) != GCO_EDGE) return -1;
  gco_block blk = view(slots, top);
  const auto* e = static_cast<const gco::edge*>(slots[edge_id].record);
  const int tag = slots[edge_id].id;
  std::vector<double> pts;
  const double uf = unit_factor();
  const double tol = brep_options.surface_facet_tol > 0.0 ? brep_options.surface_facet_tol
                                                          : 0.01 / uf;
  if (facet_curve_points(&blk, e->curvid, tol, 0.51, 10.0 / uf, &pts) != 0) return -1;
  const double s = ps_length_scale > 0.0 ? ps_length_scale : 1.0;
  std::vector<double> kept;
  int code = 0;
  for (size_t i = 0; i + 2 < pts.size(); i += 3) {
    double* p = &pts[i];
    PK_POINT_sf sf;
    for (int c = 0; c < 3; ++c) sf.position[c] = p[c] / s;
    int point = 0, body = 0;
    // PK_TOPOL_range measures between topological entities, so each sample is made into a
    // temporary minimum body. That body owns the point, and deleting it removes both; a point that
    // got no body is deleted by itself.
    code = PK_POINT_create(&sf, &point);
    if (code) continue;
    code = PK_POINT_make_minimum_body(point, &body);
    if (code) {
      PK_ENTITY_delete(1, &point);
      continue;
    }
    PK_TOPOL_range_results res;
    code = PK_TOPOL_range(body, tag, nullptr, &res);
    PK_ENTITY_delete(1, &body);
    if (code) continue;
    double q[3];
    // ends[1] belongs to the second argument of the range call, which is the edge.
    for (int c = 0; c < 3; ++c) q[c] = res.ends[1].position[c] * s;
    progress_debug("<INFO> - Edge (PS tag %d), GCO Min Pt (%f %f %f)\n", tag, p[0], p[1], p[2]);
    progress_debug("<INFO> - Edge (PS tag %d), PS Min Pt (%f %f %f) Minimum Distance %f\n", tag,
                   q[0], q[1], q[2], res.distance * s);
    double angle = 0.0;
    // 0.01745 radians is about one degree: where two faces meet that smoothly the point is left
    // out. It is kept when the angle cannot be found or the edge has another number of faces.
    if (e->nface == 2 && edge_face_normal_angle(slots, edge_id, q, &angle) == 0 &&
        angle < 0.01745)
      continue;
    kept.insert(kept.end(), q, q + 3);
  }
  // An edge left without points gets no attribute, so check_face_points_ps tries it again from the
  // next face that uses it.
  if (!kept.empty())
    add_double_attribute_u(&blk, edge_id, FACET_POINT_CODE, "FACET_POINT",
                           static_cast<int>(kept.size()), kept.data());
  return code;
}

int check_face_points_ps(gco_slot* slots, int top, int face_id) {
  if (type_of(slots, top, face_id) != GCO_FACE) return -1;
  // Comes before any edge is sampled, because move_edge_points_to_ps reads the same option.
  set_facet_tolerance();
  gco_block blk = view(slots, top);
  const auto* f = static_cast<const gco::face*>(slots[face_id].record);
  if (debug_on())
    progress_debug("<SURF_CHCK> - solid %d face gco_id %d he_id %d\n", f->solid, face_id,
                   slots[face_id].id);
  face_facet_data fd;
  // A facetting failure is only logged; the face's edges are still handled below.
  if (facet_brep_face(&blk, face_id, &fd) != 0)
    progress_error("<SURF_CHCK> - Error in processing face %d of solid %d\n", face_id, f->solid);
  int result = 0;
  if (fd.npts > 0) {
    if (debug_on())
      progress_debug("<SURF_CHCK> - face %d fsol points total %d\n", face_id, fd.npts);
    result = move_face_points_to_ps(slots, top, face_id, fd.npts, fd.points.data(), fd.uv.data());
  }
  free_facet_data(&fd);
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    const int edge = f->edgeptr[i];
    if (edge <= 0 || type_of(slots, top, edge) != GCO_EDGE) continue;
    int index = 0;
    // An edge shared by two faces is sampled once, since its attribute is found the second time.
    // The outcome for edges does not enter the result.
    if (find_attr_by_code(&blk, edge, FACET_POINT_CODE, &index) == -1)
      move_edge_points_to_ps(slots, top, edge);
  }
  return result;
}
