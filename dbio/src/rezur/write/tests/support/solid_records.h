#pragma once
// Test-only: the entity records a scratch part received, decoded into sub-records, and
// the B-rep fixtures of the solid writers' tests (slot ids differ from gco ids).

#include <string>
#include <vector>

#include "support/entity_block.h"
#include "support/write_fixture.h"

namespace write_fixture {

struct decoded_sub {
  int code = 0;
  std::vector<unsigned char> data;
};
struct decoded_record {
  int number = 0;
  int type = 0;  // from the record's index entry
  std::vector<decoded_sub> subs;
  // The sub-records of this code, in order.
  std::vector<const decoded_sub*> all(int code) const;
  const decoded_sub* first(int code) const;
  // The 2304 list of this link code: its pointers (the second word left out); empty
  // when there is none.
  std::vector<int> link(int list_code, int precision, int nth = 0) const;
};

// Every record after the first one of the part's entity data, with its entry's type.
std::vector<decoded_record> decode_records(const scratch_part& p);
// The record of index number n, or null.
const decoded_record* record_number(const std::vector<decoded_record>& r, int n);
// Words and reals of a sub-record's data.
std::vector<int> sub_words(const decoded_sub& s);
std::vector<double> sub_reals(const decoded_sub& s, int precision, int skip_bytes = 0);

// Lines the part would log for "gco id %d C4X id %d     ent type %s".
struct solid_ids {
  int solid = -1;
  std::vector<int> surfaces, faces, curves, edges, vertices;
};

// Three faces round two vertices (a lune solid): planes, two-point strings, uv lines;
// the edges' gco ids out of face-use order. Block ids are set in *ids (gco ids).
solid_ids add_lune_solid(entity_block* b);
// One plane face (z = 0, u along x, v along y) with the square loop 0..side in u and v
// of four one-face edges, and (lone_points above 0) a second loop of one lone vertex whose
// uv curve has lone_points control points; as an open solid (type 27).
solid_ids add_square_sheet(entity_block* b, double side, int lone_points);
// A degree-1 NURBS uv curve from (u0, v0) to (u1, v1), trimmed to 0..1 when trimmed.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1, int npoints = 2);

}  // namespace write_fixture
