#pragma once
// Test-only blocks for the data preparation: slots appended with headers of mode 600 and slot
// ids that are not their indices (900 + 7 * gco id), so a routine that takes one for the other
// fails; and the run state the preparation reads, reset around each test.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "testsupport/run_log_capture.h"

namespace prep_fixture {

struct prep_block {
  gco_block b;
  prep_block();
  ~prep_block();
  prep_block(const prep_block&) = delete;
  prep_block& operator=(const prep_block&) = delete;
  // Appends a slot (growing the block by one slot when it is full); returns its gco id.
  int add(int type, void* record, int layer = 1, char subordinate = 'n');
  int point(double x, double y, double z, int layer = 1);
  static int slot_id(int gco_id) { return 900 + 7 * gco_id; }
  // NURBS psurface: ncols x nrows points (x, y, z) row after row, stored knots (outermost
  // left out), weights (empty: all 1, non-rational).
  int psurface(int degree_u, int degree_v, int ncols, int nrows, const std::vector<double>& xyz,
               const std::vector<double>& uknots, const std::vector<double>& vknots,
               const std::vector<double>& weights = {});
  int pcurve(int degree, const std::vector<double>& xyz, const std::vector<double>& knots,
             const std::vector<double>& weights = {});
  int vertex(double x, double y, double z);
  // An edge of the curve between two vertices, on face `face` (set later by face()).
  int edge(int curve, int v0, int v1);
  // A face of one loop: uses (edge id, or -vertex, or 0) with directions and uv curves (owned
  // by the face; null for none). The edges' first face becomes this face when unset.
  int face(int solid, int surface, const std::vector<int>& uses, const std::vector<int>& directions,
           const std::vector<gco::pcurve*>& uv);
  // A B-rep solid (type 26, or 27 when open) of one shell; the faces' solid is set to it.
  int solid(const std::vector<int>& faces, bool open = false);
};

// A NURBS pcurve record (not in a block): points (x, y, z), stored knots, weights.
gco::pcurve* make_pcurve(int degree, const std::vector<double>& xyz, const std::vector<double>& knots,
                         const std::vector<double>& weights = {});
// A two-point uv segment from (u0, v0) to (u1, v1).
gco::pcurve* uv_segment(double u0, double v0, double u1, double v1);

// Resets the writer options, run options and run status the preparation reads, and routes
// the run log (info and error switches on) into memory for the life of the object.
struct prep_run {
  prep_run();
  ~prep_run();
  prep_run(const prep_run&) = delete;
  prep_run& operator=(const prep_run&) = delete;
  std::string log() { return capture.str(); }
  // Occurrences of text in the log so far.
  int lines_with(const std::string& text);
  testsupport::run_log_capture capture;
};

}  // namespace prep_fixture
