// Record readers of the curve types: point, conic, string, pcurve and composite curve.
#include <climits>
#include <cstring>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"

namespace {

int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

}  // namespace

// All or nothing: the point is made after both reads succeed, and a failed read prints the same
// message as a failed creation.
int read_point_record(gco_file_reader* r, void** place) {
  int format = 0;
  double xyz[3];
  if (read_gco_int(r, &format) != 0 || read_gco_double3(r, xyz) != 0)
    return creation_failed("Error in creation of point object\n");
  gco::point* p = create_point(101, xyz);
  if (!p) return creation_failed("Error in creation of point object\n");
  *place = p;
  return 0;
}

// The same run of values is read for every kind, also those a kind does not use, so that the read
// position stays right. The kind travels as an int holding a character code, so 97 is 'a'.
int read_conic_record(gco_file_reader* r, void** place) {
  int format = 0;
  int kind = 0;
  double vertex[3];
  double theta = 0, hmajor = 0, hminor = 0, start = 0, end = 0;
  double orient[9];
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &kind);
  if (rc == 0) rc = read_gco_double3(r, vertex);
  if (rc == 0) rc = read_gco_double(r, &theta);
  if (rc == 0) rc = read_gco_double(r, &hmajor);
  if (rc == 0) rc = read_gco_double(r, &hminor);
  if (rc == 0) rc = read_gco_double(r, &start);
  if (rc == 0) rc = read_gco_double(r, &end);
  if (rc == 0) rc = read_gco_double9(r, orient);
  if (rc != 0) return rc;
  gco::conic* c = nullptr;
  // The kinds differ in what they pass on: 'a' drops theta and hminor, 'p' drops hminor, while 'e'
  // and 'h' take both. An unknown kind leaves c null and fails below.
  switch (kind) {
    case 'a': c = create_conic(200, vertex, hmajor, start, end, orient); break;
    case 'e': c = create_conic(204, vertex, theta, hmajor, hminor, start, end, orient); break;
    case 'h': c = create_conic(206, vertex, theta, hmajor, hminor, start, end, orient); break;
    case 'p': c = create_conic(208, vertex, theta, hmajor, start, end, orient); break;
    default: break;
  }
  if (!c) return creation_failed("Error in creation of conic object\n");
  // The frame stands as written: making it orthonormal again would move its last bits.
  for (int i = 0; i < 9; ++i) c->orient[i / 3][i % 3] = orient[i];
  *place = c;
  return 0;
}

// A string of any number of sections, each read whole: the writer makes strings of
// several sections, and refusing them would lose them.
int read_string_record(gco_file_reader* r, void** place) {
  int format = 0;
  int nsections = 0;
  if (read_gco_int(r, &format) != 0 ||
      read_gco_count(r, &nsections, 0, INT16_MAX, 4, "string section") != 0)
    return creation_failed("Error in creation of string object\n");
  // Sized once and never grown, because items keeps pointers into these vectors until
  // create_string has run.
  std::vector<std::vector<double>> points((size_t)nsections);
  std::vector<gco::string_item> items((size_t)nsections);
  for (int k = 0; k < nsections; ++k) {
    int n = 0;
    // One point is three doubles, 24 bytes. The INT16_MAX limit also keeps 3 * n small: at most
    // 98301.
    if (read_gco_count(r, &n, 0, INT16_MAX, 24, "string point") != 0 ||
        read_gco_doubles(r, 3 * n, &points[(size_t)k]) != 0)
      return creation_failed("Error in creation of string object\n");
    items[(size_t)k] = {301, n, points[(size_t)k].data()};
  }
  gco::string* s = create_string(items.data(), nsections);
  // A string made with fewer sections than the file holds counts as a failure and is freed here,
  // since it has not reached *place.
  if (!s || s->nsections != nsections) {
    if (s) free_string(&s);
    return creation_failed("Error in creation of string object\n");
  }
  *place = s;
  return 0;
}

// Also called by the face reader, once per edge use. *place is set at the very end, so a failed
// pcurve leaves the caller's pointer as it was.
int read_pcurve_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of pcurve object\n";
  int format = 0, kind = 0, degree = 0, npoints = 0;
  // The degree is not a number of items in the file, so its byte size is 0 and its range alone is
  // limited. The point count may pass this check when negative; the test below refuses it before 4
  // * npoints is used.
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &kind) != 0 ||
      read_gco_count(r, &degree, 0, INT16_MAX, 0, "pcurve degree") != 0 ||
      read_gco_count(r, &npoints, INT_MIN, INT16_MAX, 32, "pcurve point") != 0)
    return creation_failed(message);
  if (npoints <= 0 || (kind != 's' && kind != 'z' && kind != 'n')) return creation_failed(message);
  std::vector<double> points;
  if (read_gco_doubles(r, 4 * npoints, &points) != 0) return creation_failed(message);
  gco::pcurve* pc = nullptr;
  if (kind != 'n') {
    pc = create_pcurve(kind == 's' ? 700 : 701, degree, npoints, points.data());
  } else {
    // The file holds no knot count. It follows from the degree and the number of points, so
    // pcurve_knot_count must agree with the writer or the reads after the knots go astray.
    int nknots = pcurve_knot_count(degree, npoints);
    std::vector<double> knots;
    double origin[3];
    int trim = 0;
    double extents[2];
    int16_t flags[5];
    int rc = read_gco_doubles(r, nknots, &knots);
    if (rc == 0) rc = read_gco_double3(r, origin);
    if (rc == 0) rc = read_gco_int(r, &trim);
    if (rc == 0) rc = read_gco_double(r, &extents[0]);
    if (rc == 0) rc = read_gco_double(r, &extents[1]);
    for (int k = 0; k < 5 && rc == 0; ++k) rc = read_gco_short(r, &flags[k]);
    if (rc != 0) return creation_failed(message);
    // The flag travels as a full int but has to fit 16 bits. A value such as 40000 is refused
    // rather than cut down to another number.
    if (trim < INT16_MIN || trim > INT16_MAX) {
      report_gco_read_fault(r, "a pcurve trim flag out of range");
      return creation_failed(message);
    }
    // data() of an empty knot vector may be null, so the address of one 0 is passed in that case.
    double no_knot = 0.0;
    pc = create_pcurve(702, degree, npoints, points.data(), knots.empty() ? &no_knot : knots.data(),
                       origin, trim, extents, flags[0], flags[1], flags[2], flags[3], flags[4]);
    // The range stands as written, trimmed or not.
    if (pc) {
      // Set again after creation, so that the values from the file win over whatever create_pcurve
      // made of them.
      pc->extents[0] = extents[0];
      pc->extents[1] = extents[1];
    }
  }
  if (!pc) return creation_failed(message);
  *place = pc;
  return 0;
}

// The member lists travel one after the other, not member by member: for three members, three ids,
// then three directions, then three continuity values, 36 bytes in total. That is where the 12
// bytes per member come from.
int read_comp_crv_record(gco_file_reader* r, void** place) {
  int format = 0;
  int ncurves = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &ncurves);
  if (rc != 0) return rc;
  if (ncurves <= 0) return -1;
  if (check_gco_count(r, ncurves, 1, INT_MAX / 3, 12, "composite curve member") != 0) return -1;
  std::vector<int32_t> ids, directions, continuity;
  try {
    ids.assign((size_t)ncurves, 0);
    directions.assign((size_t)ncurves, 0);
    continuity.assign((size_t)ncurves, 0);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  int closed = 0;
  double tolerance = 0.0;
  for (int k = 0; k < ncurves && rc == 0; ++k) rc = read_gco_int(r, &ids[(size_t)k]);
  for (int k = 0; k < ncurves && rc == 0; ++k) rc = read_gco_int(r, &directions[(size_t)k]);
  for (int k = 0; k < ncurves && rc == 0; ++k) rc = read_gco_int(r, &continuity[(size_t)k]);
  // Once a read has failed, the remaining loops and reads are skipped through rc. The curve is
  // still made and placed, and rc tells the caller that the record is incomplete.
  if (rc == 0) rc = read_gco_int(r, &closed);
  if (rc == 0) rc = read_gco_double(r, &tolerance);
  // Made also from a part read: the values not reached stay 0.
  gco::comp_crv* cc = create_comp_crv(3700, ncurves, ids.data(), directions.data(),
                                      continuity.data(), closed, tolerance);
  if (!cc) {
    progress_error("Error in creation of comp_crv object\n");
    return -1;
  }
  *place = cc;
  return rc;
}
