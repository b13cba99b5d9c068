/*
 * Turns the keyword text of a reducer or GTRN into a closed solid of six plane faces. The entry
 * points read sizes and placement, fix the start centre and the end centre E, and have
 * build_reducer_solid make planes, boundary lines and faces in a scratch block. finish_reducer
 * then copies the result into the caller's block, frees the scratch block and moves the origin to
 * E, so that the next shape can start where this one ended. Placement has to be settled before E
 * is worked out, because E is measured along the settled frame.
 */
#include "dbio/src/rezur/shapes/reducers.h"

#include <cmath>
#include <vector>

#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"

namespace {


// out may be the same array as c, as in the calls that shift E in place: each component is read
// before it is written. It must not overlap A or B.
void combo(const double c[3], double a, const double A[3], double b, const double B[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = c[i] + a * A[i] + b * B[i];
}

// The slot number advances only after the line is stored, so a failed call leaves *next on the
// slot it tried.
int put_line(gco_block* b, int* next, const double p[3], const double q[3]) {
  const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  if (put_shape_slot(b, *next, GCO_STRING, 'g',
                     create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}})) < 0)
    return -1;
  ++*next;
  return 0;
}

// Sizes already scaled; one that was not given stays 0 and is refused later by
// build_reducer_solid. has_l and offsets record that a keyword was present, whatever its value, so
// "l" of 0 still selects GTRN's keyword form. offsets is only compared with 0.
struct reducer_sizes {
  double l = 0, w = 0, h = 0, w2 = 0, h2 = 0, yoff = 0, zoff = 0;
  bool has_l = false;
  int offsets = 0;
};

// The first three values index the words table in create_reducer, so their order must match it;
// kGtrn has no entry there and must not be passed to that function.
enum reducer_kind { kPedf, kPecd, kPcdf, kGtrn };

// Lengths are scaled here once, so everything after works in scaled units. For kinds other than
// kGtrn, yoff and zoff fall through to the placement keywords. An unknown keyword is reported but
// does not stop the shape.
void read_reducer_keywords(reducer_kind kind, char* keywords, double unit_size, shape_axes& a,
                           double origin[3], reducer_sizes& s) {
  const double scale = shape_length_scale(unit_size);
  for (const auto& [n, v] : shape_keyword_values(keywords)) {
    if (n == "l") {
      s.l = v * scale;
      s.has_l = true;
    } else if (n == "w") {
      s.w = v * scale;
    } else if (n == "h") {
      s.h = v * scale;
    } else if (n == "w2") {
      s.w2 = v * scale;
    } else if (n == "h2") {
      s.h2 = v * scale;
    } else if (n == "yoff" && kind == kGtrn) {
      s.yoff = v * scale;
      s.offsets += 1;
    } else if (n == "zoff" && kind == kGtrn) {
      s.zoff = v * scale;
      s.offsets += 2;
    } else if (!take_placement_keyword(n, v, scale, a, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", n.c_str());
    }
  }
}

// The parser's end: the solid (or the faces left) appended, the origin at E.
int finish_reducer(const char* word, gco_block* block, gco_block* scratch, int rc, bool faces_left,
                   double origin[3], const double E[3], int id, int layer, bool set_layer) {
  // On failure the origin is not moved to E and the result is -1 even when the loose faces were
  // appended. The scratch block is freed on both paths, so callers must not use it afterwards.
  if (rc != 0) {
    if (faces_left) append_shape_entities(scratch, block, id, layer, set_layer);
    free_gco_block(scratch);
    progress_error("Error: Unable to create brep %s\n", word);
    return -1;
  }
  for (int i = 0; i < 3; ++i) origin[i] = E[i];
  const int appended = append_shape_entities(scratch, block, id, layer, set_layer);
  free_gco_block(scratch);
  return appended;
}

int create_reducer(reducer_kind kind, gco_block* block, char* keywords, double origin[3],
                   double frame[9], double unit_size) {
  static const char* const words[3] = {"PEDF", "PECD", "PCDF"};
  if (!block || !origin || !frame) return -1;
  shape_axes a = shape_axes_from_frame(frame);
  reducer_sizes s;
  read_reducer_keywords(kind, keywords, unit_size, a, origin, s);
  settle_shape_placement(a, frame, origin);
  if (block->capacity - block->count < 100 && grow_gco_block(block, 100) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  double E[3];
  combo(origin, s.l, a.X, 0.0, a.Y, E);
  // Half the size difference lines up the negative sides. With w 400 and w2 300 the centre moves
  // by -50 along Y, so the end's -Y side lies at -50 - 150 = -200, the same as the start's. PCDF
  // gets no shift and stays concentric.
  if (kind == kPedf) combo(E, -(s.w - s.w2) / 2, a.Y, -(s.h - s.h2) / 2, a.Z, E);
  if (kind == kPecd) combo(E, -(s.w - s.w2) / 2, a.Y, 0.0, a.Z, E);
  gco_block scratch;
  bool left = false;
  const int rc = build_reducer_solid(&scratch, s.w, s.h, s.w2, s.h2, origin, E, frame,
                                     run_options.units_factor, &left);
  return finish_reducer(words[kind], block, &scratch, rc, left, origin, E, 0, 0, false);
}

}  // namespace

int build_reducer_solid(gco_block* out, double w, double h, double w2, double h2,
                        const double O[3], const double E[3], const double frame[9],
                        double unit_factor, bool* faces_left) {
  if (faces_left) *faces_left = false;
  if (!out || !O || !E || !frame) return -1;
  // A section of no extent makes degenerate faces: nothing is built for it.
  if (!(w > 0 && h > 0 && w2 > 0 && h2 > 0)) {
    progress_error("Error - Reducer section size not above 0\n");
    return -1;
  }
  // The six planes and 24 boundary lines alone take 30 slots; the faces come on top of them.
  if (grow_gco_block(out, 50) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  double s[4][3], e[4][3];
  const double sy[4] = {-1, 1, 1, -1}, sz[4] = {1, 1, -1, -1};
  // Corners run (-Y,+Z), (+Y,+Z), (+Y,-Z), (-Y,-Z) at both ends, so s[k] and e[k] are joined by
  // one slanted edge. With w 200 and h 100, s[0] is O - 100 Y + 50 Z. The side directions and
  // loops below depend on this order.
  for (int k = 0; k < 4; ++k) {
    combo(O, sy[k] * w / 2, Y, sz[k] * h / 2, Z, s[k]);
    combo(E, sy[k] * w2 / 2, Y, sz[k] * h2 / 2, Z, e[k]);
  }
  int next = 0;
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(out);
    return -1;
  };
  // Planes: start, sides +Z, +Y, -Z, -Y, end.
  double mX[3], mY[3], mZ[3];
  for (int i = 0; i < 3; ++i) {
    mX[i] = -X[i];
    mY[i] = -Y[i];
    mZ[i] = -Z[i];
  }
  // side_dir[k] is the direction from corner k to corner k + 1. Start and end edges are both
  // parallel to it, which keeps each side flat even when the two sections differ in size.
  const double* side_dir[4] = {Y, mZ, mY, Z};
  int plane_ids[6];
  plane_ids[0] = next;
  if (put_shape_plane(out, &next, mX, O, mY, Z) != 0) return fail("Memory allocation error\n");
  for (int k = 0; k < 4; ++k) {
    const int k1 = (k + 1) % 4;
    double along[3], n[3], u[3], v[3];
    for (int i = 0; i < 3; ++i) {
      along[i] = e[k][i] - s[k][i];
      u[i] = s[k][i] - s[k1][i];
    }
    unitise_vector(along);
    // Slanted edge times side direction gives the outward normal: for k = 0, about X x Y = Z, the
    // +Z side. Swapping the factors would turn the side normals inwards.
    vec_cross(along, side_dir[k], n);
    unitise_vector(n);
    unitise_vector(u);
    vec_cross(n, u, v);
    plane_ids[1 + k] = next;
    if (put_shape_plane(out, &next, n, s[k], u, v) != 0) return fail("Memory allocation error\n");
  }
  plane_ids[5] = next;
  if (put_shape_plane(out, &next, X, E, Y, Z) != 0) return fail("Memory allocation error\n");

  // Boundary strings, four per face, all used forwards.
  const double* loops[6][4] = {{s[0], s[1], s[2], s[3]}, {s[0], e[0], e[1], s[1]},
                               {s[1], e[1], e[2], s[2]}, {s[2], e[2], e[3], s[3]},
                               {s[3], e[3], e[0], s[0]}, {e[0], e[3], e[2], e[1]}};
  // The loops follow the order of plane_ids, and each runs counter-clockwise about its plane's
  // outward normal. Every one of the 12 edges is therefore drawn twice, in opposite directions:
  // s[0] to s[1] for the start face, s[1] to s[0] for the +Z side.
  std::vector<int> curves, senses(24, 1), counts(6, 4);
  for (auto& loop : loops)
    for (int j = 0; j < 4; ++j) {
      curves.push_back(next);
      if (put_line(out, &next, loop[j], loop[(j + 1) % 4]) != 0)
        return fail("Error - Unable to create profile for Reducer Face\n");
    }
  std::vector<int> faces;
  if (rebuild_face_edges(out, &next, plane_ids, 6, curves.data(), senses.data(), counts.data(),
                         &faces) != 0)
    return fail("Unable to create planar Faces for Reducer\n");
  // The count has to cover the planes, lines and faces before the sewing works on the block.
  out->count = next;
  int id = -1;
  // Unlike the failures above, this one does not empty the block: the faces stay in it so that the
  // caller can still append them.
  if (sew_faces_into_solid(out, 6, unit_factor, &id) != 0) {
    progress_error("Unable to create Solid for Reducer. Shape left as Faces.\n");
    if (faces_left) *faces_left = true;
    return -1;
  }
  return 0;
}

int create_pedf_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size) {
  return create_reducer(kPedf, block, keywords, origin, frame, unit_size);
}
int create_pecd_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size) {
  return create_reducer(kPecd, block, keywords, origin, frame, unit_size);
}
int create_pcdf_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size) {
  return create_reducer(kPcdf, block, keywords, origin, frame, unit_size);
}

int create_gtrn_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double /*figure_units*/) {
  if (!block || !origin || !frame) return -1;
  shape_axes a = shape_axes_from_frame(frame);
  reducer_sizes s;
  read_reducer_keywords(kGtrn, keywords, unit_size, a, origin, s);
  settle_shape_placement(a, frame, origin);
  double E[3];
  int id = 0, layer = 0;
  // Any of l, yoff or zoff selects the keyword form. Otherwise the path comes from the NLINE,
  // whose points replace the origin and frame settled above; w, h, w2 and h2 still come from the
  // keywords.
  if (s.offsets != 0 || s.has_l) {
    if (block->capacity - block->count < 100 && grow_gco_block(block, 100) != 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    combo(origin, s.l, a.X, s.yoff, a.Y, E);
    combo(E, s.zoff, a.Z, 0.0, a.Y, E);
  } else {
    std::vector<double> p;
    if (nline_count < 1 || nline_first_section(block, p, &id, &layer) != 0) {
      report_missing_nline(nullptr);
      return -1;
    }
    // p holds x, y, z triples, so 15 values are 5 points.
    const int n = static_cast<int>(p.size() / 3);
    double X[3], Y[3], Z[3];
    nline_segment_frame(&p[0], &p[3], X, Y, Z);
    const double up[3] = {0, 0, 1};
    double t[3];
    vec_cross(up, X, t);
    // up x X has the sine of the angle between them as its length, so this is true when the first
    // segment runs straight up or down.
    const bool vertical = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) < 1e-6;
    if (vertical && n == 5) {
      bool moved = false;
      for (int i = 0; i < 3; ++i) moved = moved || std::fabs(p[6 + i] - p[3 + i]) > 1e-6;
      // A vertical first segment gives no sideways direction of its own, so a five-point path
      // takes it from its later points. With (0,0,0), (0,0,100), (50,0,100), X is (0,0,1), Y
      // becomes (1,0,0) and Z = X x Y = (0,1,0).
      if (moved) {
        for (int i = 0; i < 3; ++i) Y[i] = p[6 + i] - p[3 + i];
        unitise_vector(Y);
        vec_cross(X, Y, Z);
      } else {
        // The second and third points coincide, so the step from the third to the fourth supplies
        // Z instead, and Y follows from Z x X.
        for (int i = 0; i < 3; ++i) Z[i] = p[9 + i] - p[6 + i];
        unitise_vector(Z);
        vec_cross(Z, X, Y);
      }
    }
    // Origin and frame are written before the solid is built, so if the build fails they stay at
    // the path's first point.
    for (int i = 0; i < 3; ++i) {
      origin[i] = p[i];
      frame[i] = X[i];
      frame[3 + i] = Y[i];
      frame[6 + i] = Z[i];
      E[i] = p[3 * (n - 1) + i];
    }
  }
  gco_block scratch;
  bool left = false;
  const int rc = build_reducer_solid(&scratch, s.w, s.h, s.w2, s.h2, origin, E, frame,
                                     run_options.units_factor, &left);
  // A GTRN's entities carry the NLINE's id and layer, 0 and 0 in the keyword form.
  if (finish_reducer("GTRN", block, &scratch, rc, left, origin, E, id, layer, true) != 0)
    return -1;
  progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}
