/*
 * Turns the directions of several operand sets into one flat list, cleans up a working copy of it
 * and writes the result back through stored pointers. The entry point checks the entity, lists its
 * positive operands and hands them with a callback to prepare_csg_operands; the callback prints a
 * banner and runs the snap. The snap first groups parallel directions under leaders, then squares
 * leaders against each other, then copies each leader to its members. Members keep stale values in
 * the working copy until that last step, so the three stages must stay in this order.
 */
#include "brep/shapes/csg_tidy.h"

#include <cmath>
#include <vector>

#include "brep/shapes/csg_prep.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double kAxisTol = 1e-10;
// Applied to the cosine, so it admits about sqrt(2e-7) = 4.5e-4 rad between two directions, while
// kSquareTol admits about 1e-4 rad off a right angle.
constexpr double kParallelTol = 1e-7;
constexpr double kSquareTol = 1e-4;

int small_components(const double* d) {
  int z = 0;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(d[k]) < kAxisTol) ++z;
  return z;
}

// The exact axis direction of a direction with two components below 1e-10.
void make_axial(double* d) {
  for (int k = 0; k < 3; ++k)
    d[k] = std::fabs(d[k]) < kAxisTol ? 0.0 : (d[k] > 0.0 ? 1.0 : -1.0);
}

void snap_leader(double* r) {
  const int z = small_components(r);
  if (z == 2) {
    make_axial(r);
  } else if (z == 1) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(r[k]) < kAxisTol) r[k] = 0.0;
    vec_normalize(r);
  }
}

// d turned about l onto exactly 90 degrees, on its own side; unchanged when l and d give
// no plane.
void square_to(const double* l, double* d) {
  // With l = (1,0,0) and d = (1e-5,1,0), t is (0,0,1) and t x l gives (0,1,0).
  double t[3], out[3];
  if (vec_unit_cross(l, d, t, kSquareTol) != 0) return;
  if (vec_unit_cross(t, l, out, kSquareTol) != 0) return;
  for (int k = 0; k < 3; ++k) d[k] = out[k];
}

int snap_with_banner(prim_direction_sets& sets) {
  progress_info("**********************************************************\n");
  progress_info("Second print\n");
  progress_info("**********************************************************\n");
  return align_primitive_directions(sets);
}

}  // namespace

int align_primitive_directions(prim_direction_sets& sets) {
  std::vector<double*> entry;  // where each direction lives in the sets
  for (prim_direction_set& s : sets) {
    for (csg_plane_entry& p : s.planes) entry.push_back(p.normal);
    for (csg_axis_entry& a : s.axes) entry.push_back(a.dir);
    for (csg_vector_entry& v : s.vectors) entry.push_back(v.dir);
  }
  const int n = static_cast<int>(entry.size());
  std::vector<double> dir(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) dir[3 * i + k] = entry[i][k];
  // state holds -1 for unassigned, a positive count for a leader and -100 - j for a member of
  // leader j, so even leader 0 (-100) cannot be mistaken for unassigned.
  std::vector<int> state(n, -1), sign(n, 1), done(n, -1);

  for (int j = 0; j < n; ++j) {
    if (state[j] != -1) continue;
    state[j] = 1;
    sign[j] = 1;
    double r[3] = {dir[3 * j], dir[3 * j + 1], dir[3 * j + 2]};
    snap_leader(r);
    for (int pass = 0; pass < 2; ++pass)
      for (int k = j + 1; k < n; ++k) {
        double* d = &dir[3 * k];
        const double c = vec_dot(r, d);
        int h;
        if (std::fabs(c - 1.0) < kParallelTol)
          h = 1;
        else if (std::fabs(c + 1.0) < kParallelTol)
          h = -1;
        else
          continue;
        // Once r is an exact axis it is frozen: later members are only counted. Before that, the
        // first axis direction met replaces the mean outright.
        if (small_components(r) < 2) {
          if (small_components(d) == 2) {
            make_axial(d);
            for (int m = 0; m < 3; ++m) r[m] = h * d[m];
          } else {
            for (int m = 0; m < 3; ++m) r[m] = (state[j] * r[m] + h * d[m]) / (state[j] + 1);
            vec_normalize(r);
          }
        }
        state[j] += 1;
        state[k] = -100 - j;
        sign[k] = h;
      }
    for (double& x : r)
      if (std::fabs(x) < kAxisTol) x = 0.0;
    vec_normalize(r);
    for (int m = 0; m < 3; ++m) dir[3 * j + m] = r[m];
  }

  for (int l = 0; l < n; ++l) {
    if (state[l] <= 0) continue;
    done[l] = 1;
    // Collected before any turning, because square_to may move l itself and would change who
    // qualifies.
    std::vector<int> partners;
    for (int d = l + 1; d < n; ++d)
      if (state[d] > 0 && done[d] == -1 && std::fabs(vec_dot(&dir[3 * l], &dir[3 * d])) < kSquareTol)
        partners.push_back(d);
    for (int d : partners) {
      if (done[d] != -1) continue;
      done[d] = 1;
      if (small_components(&dir[3 * d]) < 2)
        square_to(&dir[3 * l], &dir[3 * d]);
      else if (small_components(&dir[3 * l]) < 2)
        square_to(&dir[3 * d], &dir[3 * l]);
    }
  }

  for (int i = 0; i < n; ++i) {
    // A state of -103 decodes to leader 3.
    const int leader = state[i] > 0 ? i : -100 - state[i];
    const double s = state[i] > 0 ? 1.0 : sign[i];
    for (int k = 0; k < 3; ++k) entry[i][k] = s * dir[3 * leader + k];
  }
  return 0;
}

int tidy_csg_primitive_directions(int csol_id, gco_block* block, int flag) {
  (void)flag;
  gco_slot* hs = gco_slot_at(block, csol_id);
  if (!hs || !hs->header || hs->header->type != GCO_CSOL || !hs->record) {
    progress_error("ERROR : entity %d is not a CSG solid\n", csol_id);
    return -1;
  }
  const auto* h = static_cast<const gco::csol*>(hs->record);
  std::vector<int> operands;
  for (int i = 0; h->opers && i < h->n_opers; ++i)
    for (int m = 1; m <= 2; ++m)
      if (h->opers[3 * i + m] > 0) operands.push_back(h->opers[3 * i + m]);
  return prepare_csg_operands(block, operands, snap_with_banner);
}
