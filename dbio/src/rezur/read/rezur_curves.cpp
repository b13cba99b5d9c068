/*
 * Turns the sub-records of the entity at `rezur_cursor` into gco points, conics, strings, hatches
 * and parametric curves. The cursor is shared state that every find or read moves, so the readers
 * rewind before looking for another kind of sub-record and do not depend on the order in the file.
 * Each reader gathers its values, rejects counts or numbers it cannot use, builds the record and,
 * where the type needs it, applies line width or frame orientation. A reader returns 0 and sets
 * its output only on success; on -1 the output is untouched.
 */
#include "dbio/src/rezur/read/rezur_curves.h"

#include <cmath>
#include <new>
#include <vector>

#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

// The `SUB_` values are sub-record types as the find and read calls take them; the last two
// constants are limits on length and point count.
constexpr int SUB_DEPTH = 992;
constexpr int SUB_POINTS_2D = 1024;
constexpr int SUB_POINTS_3D = 1056;
constexpr int SUB_HOMOGENEOUS = 1120;
constexpr int SUB_HATCH_STYLE = 2720;
constexpr int SUB_HATCH_FLAGS = 4448;
constexpr int SUB_HATCH_SPACING = 4512;
constexpr int SUB_TOOLPATH = 5088;
constexpr int HATCH_LINE_MAX_WORDS = 399;
constexpr int STRING_MAX_POINTS = 32767;

bool all_finite(const double* v, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// Searches continue from where the cursor stands, so without this a sub-record lying before the
// last one read would be missed.
void rewind_record() {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
}

// The first sub-record of the type in the record: 0 and its data length, or -1.
int find_first(int type, int* length) {
  int found = 0, status = 0;
  return rd_find_record_4x(-type, &found, length, &status);
}

// The fixed reals of the first sub-record of the type.
int first_fixed_reals(int type, double* values) {
  rewind_record();
  return read_fixed_reals_subrecord(1, type, values);
}

int first_fixed_words(int type, int* values) {
  rewind_record();
  return read_fixed_words_subrecord(1, type, values);
}

// Line width and side of the record's first 96, or -1 without one (width 0, side 'c').
int first_line_width(double* width, char* side) {
  rewind_record();
  return read_line_width_subrecord(1, width, side);
}

// Raw words of the current sub-record (after a successful find), all of its data.
int current_words(std::vector<unsigned char>& bytes, int* words) {
  // The cursor counts 16-bit words, hence two bytes for each when the buffer is sized.
  const long long left = rezur_cursor.data_end - rezur_cursor.data_start;
  if (rezur_cursor.state != 2 || left <= 0) return -1;
  bytes.assign((size_t)left * 2, 0);
  int count = 0, status = 0;
  if (read_rezur_file_block(1, (int)left, bytes.data(), &count, &status) != 0 || count <= 0)
    return -1;
  *words = count;
  return 0;
}

// The frame number comes from the cursor's entry, so the cursor must still be on the entity being
// built.
int frame_orientation(double m[9]) {
  return rd_frame_matrix_4x(rezur_cursor.entry.frame_number, m);
}

// A section of the points; null for a count outside the record's range or a value that is
// not a number.
gco::string* one_section(const double* points, int npoints) {
  // The count is tested first, so a zero or negative one never reaches the multiplication or the
  // point array.
  if (npoints < 1 || npoints > STRING_MAX_POINTS || !all_finite(points, 3 * (size_t)npoints))
    return nullptr;
  return create_string({gco::string_item{300, npoints, points}});
}

// Moves the cursor back to the start, so it is called once all points are read. Without a width
// sub-record the string stays as it is.
void offset_by_line_width(gco::string** s) {
  double width = 0.0;
  char side = 'c';
  if (first_line_width(&width, &side) == 0) offset_string_width(s, width, side);
}


}  // namespace

// Scans the sub-records in file order. A readable 3D point ends the scan at once; otherwise a 2D
// point and a depth are collected in either order, and the scan stops when both are there. A 2D
// point (3, 4) with depth 2 gives (3, 4, 2), and without a depth (3, 4, 0). The outputs are
// written only when a point was found.
int read_point_data_4x(double* x, double* y, double* z) {
  rewind_record();
  bool have_2d = false, have_depth = false;
  double px = 0.0, py = 0.0, depth = 0.0;
  int rc = -1;
  for (;;) {
    int found = 0, length = 0, status = 0;
    if (rd_find_record_4x(0, &found, &length, &status) != 0) break;
    std::vector<double> reals;
    int count = 0;
    if (found == SUB_POINTS_3D) {
      if (read_points_subrecord(0, SUB_POINTS_3D, 1, &count, reals) == 0 && count >= 1) {
        *x = reals[0];
        *y = reals[1];
        *z = reals[2];
        rc = 0;
        break;
      }
    } else if (found == SUB_POINTS_2D) {
      if (read_points_subrecord(0, SUB_POINTS_2D, 0, &count, reals) == 0 && count >= 1) {
        px = reals[0];
        py = reals[1];
        have_2d = true;
      }
    } else if (found == SUB_DEPTH) {
      if (rd_first_real_992_4x(0, &depth) == 0) have_depth = true;
    }
    if (have_2d && have_depth) break;
  }
  if (rc != 0 && have_2d) {
    *x = px;
    *y = py;
    *z = have_depth ? depth : 0.0;
    rc = 0;
  }
  // Leaves the cursor at the start of the record on success and failure alike.
  rewind_record();
  return rc;
}

int rd_point_pd_4x(gco::point** out) {
  double p[3];
  if (read_point_data_4x(&p[0], &p[1], &p[2]) != 0 || !all_finite(p, 3)) return -1;
  gco::point* pt = create_point(101, p);
  if (!pt) return -1;
  *out = pt;
  return 0;
}

int rd_circle_pd_4x(gco::conic** out) {
  double centre[3], radius = 0.0, angles[2];
  if (read_point_data_4x(&centre[0], &centre[1], &centre[2]) != 0) return -1;
  if (first_fixed_reals(2400, &radius) != 0 || first_fixed_reals(2432, angles) != 0) return -1;
  double m[9];
  frame_orientation(m);
  double width = 0.0;
  char side = 'c';
  // The width moves the radius by half: radius 5 and width 0.4 give 5.2 for side 'l' and 4.8 for
  // 'r'. Any other side leaves it alone.
  if (first_line_width(&width, &side) == 0) {
    if (side == 'l') radius += width / 2.0;
    if (side == 'r') radius -= width / 2.0;
  }
  // A radius that the file or the width makes zero or negative is no circle.
  if (!(radius > 0.0) || !all_finite(angles, 2) || !all_finite(centre, 3)) return -1;
  gco::conic* c = create_conic(200, centre, radius, angles[0], angles[1], m);
  if (!c) return -1;
  *out = c;
  return 0;
}

int rd_conic_pd_4x(gco::conic** out) {
  int kind = 0;
  double angles[2], vertex[3], axes[2], rotation = 0.0;
  if (first_fixed_words(2496, &kind) != 0 || first_fixed_reals(2432, angles) != 0) return -1;
  if (read_point_data_4x(&vertex[0], &vertex[1], &vertex[2]) != 0) return -1;
  if (first_fixed_reals(2528, axes) != 0 || first_fixed_reals(2560, &rotation) != 0) return -1;
  double m[9];
  frame_orientation(m);
  double width = 0.0;
  char side = 'c';
  if (first_line_width(&width, &side) == 0) {
    // Both axes shift by the same half width, so axes 4 and 2 with width 0.2 on side 'l' become
    // 4.1 and 2.1. The positive tests come after this, so they judge the shifted values.
    const double half = side == 'l' ? width / 2.0 : side == 'r' ? -width / 2.0 : 0.0;
    axes[0] += half;
    axes[1] += half;
  }
  if (!all_finite(angles, 2) || !all_finite(vertex, 3) || !std::isfinite(rotation) ||
      !(axes[0] > 0.0))
    return -1;
  gco::conic* c = nullptr;
  // Kinds 2 and 3 need two positive axes and differ only in the form code. Kind 4 uses the first
  // axis alone, so the second may hold any value; other kinds are refused.
  if (kind == 2 || kind == 3) {
    if (!(axes[1] > 0.0)) return -1;
    c = create_conic(kind == 2 ? 204 : 206, vertex, rotation, axes[0], axes[1], angles[0],
                     angles[1], m);
  } else if (kind == 4) {
    c = create_conic(208, vertex, rotation, axes[0], angles[0], angles[1], m);
  } else {
    return -1;
  }
  if (!c) return -1;
  *out = c;
  return 0;
}

int rd_line_pd_4x(gco::string** out) {
  rewind_record();
  std::vector<double> reals;
  int count = 0;
  // At least two points are needed; any beyond the second are ignored.
  if (read_points_subrecord(1, SUB_POINTS_3D, 2, &count, reals) != 0 || count < 2) return -1;
  gco::string* s = one_section(reals.data(), 2);
  if (!s) return -1;
  offset_by_line_width(&s);
  *out = s;
  return 0;
}

int rd_string_pd_4x(gco::string** out) {
  rewind_record();
  int length = 0;
  // When toolpaths are not wanted, an entity carrying such data becomes an empty string marked by
  // its `rec_type`, and its points are not read. The three log messages differ, but the result is
  // the same.
  if (find_first(SUB_TOOLPATH, &length) == 0 && length >= 1 && !read_options.toolpath) {
    int head = 0;
    std::vector<int> list;
    if (read_word_list_subrecord(0, SUB_TOOLPATH, &head, list) != 0)
      progress_info("CVNC 5088 read failed \n");
    else if (head == 6656)
      progress_info("CVNC Confirm 6656 found \n");
    else
      progress_info("CVNC Failed 6656 check \n");
    gco::string* s = create_string({gco::string_item{0, 0, nullptr}});
    if (!s) return -1;
    s->rec_type = REZUR_TOOLPATH_STRING;
    *out = s;
    return 0;
  }
  rewind_record();
  gco::string* s = nullptr;
  for (;;) {
    int found = 0, status = 0;
    // No rewind inside the loop: each find goes on to the next point sub-record, and each one
    // becomes a section of the same string.
    if (rd_find_record_4x(SUB_POINTS_3D, &found, &length, &status) != 0 || length <= 0) break;
    std::vector<double> reals;
    int count = 0;
    bool ok = read_points_subrecord(0, SUB_POINTS_3D, 0, &count, reals) == 0 && count >= 2 &&
              count <= STRING_MAX_POINTS && all_finite(reals.data(), 3 * (size_t)count);
    if (ok && !s) {
      s = one_section(reals.data(), count);
      ok = s != nullptr;
    } else if (ok) {
      // The section count is compared before and after, because a rise by one is how a successful
      // append is recognised here.
      const int before = s->nsections;
      modify_string(&s, 1, count, reals.data());
      ok = s->nsections == before + 1;
    }
    // One bad sub-record discards the whole string, including sections already added.
    if (!ok) {
      if (s) free_string(&s);
      return -1;
    }
  }
  if (!s) return -1;
  offset_by_line_width(&s);
  *out = s;
  return 0;
}

// Builds a closed string by repeating the first vertex at the end, so 4 vertices give a section of
// 5 points. This is why a count equal to `STRING_MAX_POINTS` is already refused: the extra point
// would exceed the limit.
int rd_polygon_pd_4x(gco::string** out) {
  rewind_record();
  int ints[2];
  int count = 0;
  std::vector<double> reals;
  if (read_polygon_subrecord(1, ints, &count, reals) != 0 || count < 1 ||
      count >= STRING_MAX_POINTS)
    return -1;
  // Cut to exactly the counted vertices, so that the closing point lands right after the last one.
  reals.resize(3 * (size_t)count);
  // Copied out first, since growing the vector may move its storage and leave pointers into it
  // dangling.
  const double first[3] = {reals[0], reals[1], reals[2]};
  reals.insert(reals.end(), first, first + 3);
  gco::string* s = one_section(reals.data(), count + 1);
  if (!s) return -1;
  *out = s;
  return 0;
}

// Collects flags, style, spacing, boundary lists and lines in separate passes, each after a
// rewind. The hatch exists from the start, so each failing exit after that must free it.
int rd_xhatch_pd_4x(gco::xhatch** out) {
  gco::xhatch* x = create_xhatch(-1);
  if (!x) return -1;
  std::vector<unsigned char> bytes;
  int words = 0, length = 0;
  const int precision = rezur_precision == 2 ? 2 : 1;

  bool associative = false;
  rewind_record();
  if (find_first(SUB_HATCH_FLAGS, &length) == 0 && current_words(bytes, &words) == 0 &&
      words >= 3)
    associative = (rezur_be16u(bytes.data() + 4) >> 8) & 1;

  int style = 0;
  rewind_record();
  if (find_first(SUB_HATCH_STYLE, &length) == 0 && current_words(bytes, &words) == 0 &&
      words >= 2 && rezur_be16(bytes.data()) == 5)
    style = rezur_be16(bytes.data() + 2);

  // These defaults stay unless the spacing sub-record is long enough, starts with at least 2 and
  // yields two finite numbers; offset and angle are replaced together or not at all.
  x->offset = 6.0;
  x->angle = 0.7853981634;
  rewind_record();
  // Nine words cover the first word plus two reals of four words each. The second real starts at
  // byte 10 in that case, and at byte 6 when `precision` is 1.
  if (find_first(SUB_HATCH_SPACING, &length) == 0 && current_words(bytes, &words) == 0 &&
      words >= 9 && rezur_be16(bytes.data()) >= 2) {
    // The reals follow the first word without alignment.
    const double offset = decode_rezur_real(bytes.data() + 2, precision);
    const double angle = decode_rezur_real(bytes.data() + 2 + 4 * precision, precision);
    if (std::isfinite(offset) && std::isfinite(angle)) {
      x->offset = offset;
      x->angle = angle;
    }
  }

  if (associative) {
    std::vector<int> counts, members;
    rewind_record();
    // Every list read is one boundary. Lists of 3 and 2 members give `nbnd_graphics` {3, 2} and
    // five consecutive ids in `ent_list`, so a boundary's members are found by summing the counts
    // before it.
    for (;;) {
      int code = 0, second = 0;
      std::vector<int> list;
      if (read_entity_list_subrecord(1, &code, &second, list) != 0) break;
      counts.push_back((int)list.size());
      members.insert(members.end(), list.begin(), list.end());
    }
    if (counts.empty()) {
      // Without any list the hatch is treated as not associative, which also affects the style and
      // the handling of bad lines below.
      associative = false;
    } else {
      x->nbnd_graphics = new (std::nothrow) int32_t[counts.size()];
      x->ent_list = members.empty() ? nullptr : new (std::nothrow) int32_t[members.size()];
      if (!x->nbnd_graphics || (!members.empty() && !x->ent_list)) {
        free_xhatch(&x);
        return -1;
      }
      for (size_t k = 0; k < counts.size(); ++k) x->nbnd_graphics[k] = counts[k];
      for (size_t k = 0; k < members.size(); ++k) x->ent_list[k] = members[k];
      x->nbnds = (int32_t)counts.size();
      x->nents = (int32_t)members.size();
    }
  }
  // The style is stored negated, so style 3 gives a tolerance of -3.
  if (associative && style > 0) x->tolerance = -style;

  // Hatch lines, in order, up to the first 1024 outside 1..399 words.
  std::vector<gco::xhatch_line> lines;
  bool lines_ok = true;
  rewind_record();
  for (;;) {
    int found = 0, status = 0;
    if (rd_find_record_4x(SUB_POINTS_2D, &found, &length, &status) != 0) break;
    if (length < 1 || length > HATCH_LINE_MAX_WORDS) break;
    std::vector<double> reals;
    int count = 0;
    // Only the first two points, four reals, make the line; further points are ignored.
    if (read_points_subrecord(0, SUB_POINTS_2D, 0, &count, reals) != 0 || count < 2 ||
        !all_finite(reals.data(), 4)) {
      lines_ok = false;
      break;
    }
    gco::xhatch_line line;
    line.start = {reals[0], reals[1]};
    line.end = {reals[2], reals[3]};
    lines.push_back(line);
  }
  if (!lines_ok) {
    // An associative hatch still has its boundaries, so it survives a bad line but loses all its
    // lines. Any other hatch is given up.
    if (!associative) {
      free_xhatch(&x);
      return -1;
    }
    lines.clear();
  }
  if (!lines.empty()) {
    x->lines = new (std::nothrow) gco::xhatch_line*[lines.size()]();
    if (!x->lines) {
      free_xhatch(&x);
      return -1;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
      x->lines[k] = new (std::nothrow) gco::xhatch_line(lines[k]);
      if (!x->lines[k]) {
        // Set to the number of lines allocated so far, so the count matches the filled entries
        // when the hatch is freed.
        x->nlines = (int32_t)k;
        free_xhatch(&x);
        return -1;
      }
    }
    x->nlines = (int32_t)lines.size();
  }
  *out = x;
  return 0;
}

// Accepts types 8 and 9 only, which differ here in the form code passed on. The header gives the
// degree and the expected number of points.
int rd_spline_pd_4x(int rezur_type, gco::pcurve** out) {
  if (rezur_type != 8 && rezur_type != 9) return -1;
  int header[2];
  if (first_fixed_words(1664, header) != 0) return -1;
  const int degree = header[0], n = header[1];
  if (degree < 1 || n < degree + 1) return -1;
  rewind_record();
  std::vector<double> reals;
  int count = 0;
  if (read_points_subrecord(1, SUB_HOMOGENEOUS, n, &count, reals) != 0) return -1;
  // Fewer points than announced are tolerated while at least degree + 1 remain: degree 3 with 10
  // announced and 7 read gives a curve of 7 points. Extra ones are dropped.
  const int taken = (int)(reals.size() / 4) < n ? (int)(reals.size() / 4) : n;
  if (taken < degree + 1 || !all_finite(reals.data(), 4 * (size_t)taken)) return -1;
  gco::pcurve* pc = create_pcurve(rezur_type == 8 ? 700 : 701, degree, taken, reals.data());
  // A curve built with another point count than asked for is freed and counts as a failure.
  if (!pc || pc->npoints != taken) {
    if (pc) free_pcurve(&pc);
    return -1;
  }
  *out = pc;
  return 0;
}

int rd_nspline_pd_4x(gco::pcurve** out) {
  int h[10];
  if (first_fixed_words(2784, h) != 0) return -1;
  const int degree = h[0], poles = h[1];
  const int uniform = h[3], rational = h[4], closed = h[5], iges = h[6], planar = h[7];
  int trim = h[9];
  if (degree <= 0 || poles <= 1 || h[2] <= 0) return -1;

  // The origin is optional and stays zero when no 3D point can be read.
  double origin[3] = {0.0, 0.0, 0.0};
  std::vector<double> reals;
  int count = 0;
  rewind_record();
  if (read_points_subrecord(1, SUB_POINTS_3D, 1, &count, reals) == 0 && count >= 1)
    for (int k = 0; k < 3; ++k) origin[k] = reals[k];

  rewind_record();
  if (read_points_subrecord(1, SUB_HOMOGENEOUS, 0, &count, reals) != 0) return -1;
  const int read_poles = (int)(reals.size() / 4);
  // Too few poles is fatal, while surplus ones only raise a warning and the read status, and the
  // first `poles` are used.
  if (read_poles < poles) return -1;
  if (read_poles > poles) {
    progress_error("Error in nspline definition - incorrect number of poles - warning only\n");
    run_status.read_status = 1;
  }
  std::vector<double> points(reals.begin(), reals.begin() + 4 * (size_t)poles);
  if (!all_finite(points.data(), points.size())) return -1;
  // Rational poles arrive multiplied by their weight. The pole (2, 4, 6, 2) becomes (1, 2, 3) and
  // keeps weight 2; a zero weight is refused before the division.
  if (rational) {
    for (int k = 0; k < poles; ++k) {
      double* p = &points[4 * (size_t)k];
      if (p[3] == 0.0) return -1;
      p[0] /= p[3];
      p[1] /= p[3];
      p[2] /= p[3];
    }
  }

  // The stored knots leave out the outermost value at each end, so 6 poles of degree 3 need 8
  // knots, not 10. As with the poles, a shortage fails and a surplus only warns.
  const int want = poles + degree - 1;
  std::vector<double> knots;
  rewind_record();
  if (read_real_list_subrecord(1, 3104, want, &count, knots) != 0 ||
      (int)knots.size() < want)
    return -1;
  if (count != want) {
    progress_error("Error in nspline definition - incorrect number of knots - warning only\n");
    run_status.read_status = 1;
  }
  knots.resize((size_t)want);
  if (!all_finite(knots.data(), knots.size())) return -1;

  double range[2] = {0.0, 0.0};
  if (trim == 1) {
    std::vector<double> r;
    rewind_record();
    if (read_real_list_subrecord(1, 3040, 0, &count, r) == 0 && count == 2 &&
        all_finite(r.data(), 2)) {
      range[0] = r[0];
      range[1] = r[1];
    } else {
      // A trimmed curve without exactly two finite range values is kept, but as an untrimmed one.
      trim = 0;
    }
  }
  gco::pcurve* pc = create_pcurve(702, degree, poles, points.data(), knots.data(), origin, trim,
                                  range, uniform, rational, closed, iges, planar);
  if (!pc) return -1;
  // Frame 1 needs no lookup or rotation. If another frame's matrix cannot be read, the curve is
  // still returned, unrotated.
  if (rezur_cursor.entry.frame_number != 1) {
    double m[9];
    if (rd_frame_matrix_4x(rezur_cursor.entry.frame_number, m) == 0) {
      // p F^T in the row convention of the transforms: F p, as a conic's orientation maps.
      gco_transform G;
      // Writes the transpose: `m[1]`, row 0 column 1 of the frame matrix, goes to `G.m[1][0]`.
      for (int k = 0; k < 9; ++k) G.m[k % 3][k / 3] = m[k];
      rotate_pcurve(G, &pc);
    }
  }
  *out = pc;
  return 0;
}
