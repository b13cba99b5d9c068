#pragma once
// Test-only: a GCO block whose slot ids differ from their gco ids, with builders for the
// curve and surface records the entity writers take, and the sampling that compares an
// entity written with the one read back.

#include <map>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace write_fixture {

struct entity_block {
  gco_block block;
  entity_block();
  ~entity_block();
  entity_block(const entity_block&) = delete;
  entity_block& operator=(const entity_block&) = delete;
  // A slot of the type holding record (the block owns it); its gco id, or -1.
  int add(int type, void* record, char realm = 'm', char usage = 'n');
  int string(const std::vector<std::vector<double>>& sections, char realm = 'm');
  int arc(const double centre[3], double radius, double a, double b, const double orient[9]);
  // kind 'e', 'h' or 'p'.
  int conic(char kind, const double vertex[3], double theta, double hmajor, double hminor,
            double a, double b, const double orient[9]);
  int pcurve(gco::pcurve* pc, char realm = 'm') { return add(GCO_PCURVE, pc, realm); }
  int psurface(gco::psurface* s) { return add(GCO_PSURFACE, s); }
};

// A NURBS pcurve ('n') of the points (x, y, z, w each) and stored knots; origin, rational.
gco::pcurve* nurbs_curve(int degree, const std::vector<double>& points,
                         const std::vector<double>& knots, const double origin[3], int rational);
// A NURBS psurface of ncols x nrows points (x, y, z, w each, row after row).
gco::psurface* nurbs_surface(int du, int dv, int ncols, int nrows, const std::vector<double>& points,
                             const std::vector<double>& uknots, const std::vector<double>& vknots,
                             const double origin[3], int rational);

// gco id -> C4X id from the run log's "gco id %d C4X id %d" lines.
std::map<int, int> logged_c4x_ids(const std::string& log);
// The slot of the read block that holds entity c4x (its id); -1 when none.
int read_slot_of(const gco_block& read, int c4x);

// Largest distance between the two curves at n normalised parameters 0..1 (a huge value
// when either cannot be evaluated).
// a_shift: added to a's points (null: nothing).
double curve_gap(gco_block* a, int ia, gco_block* b, int ib, const double* a_shift = nullptr, int n = 21);
// Largest distance between the two surfaces on an n x n grid over a's parameter box.
double surface_gap(gco_block* a, int ia, gco_block* b, int ib, int n = 7);

}  // namespace write_fixture
