// A fixture for the exploding figure pass: run state, options, reader tables and masks reset,
// figure mapping unset, and figure parts looked up in the scratch folder's lib/ only. Also the
// figure details and instances the pass expands, built slot by slot.

#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "testsupport/test_support.h"

namespace rezur_test {

class figure_pass_test : public ::testing::Test {
 protected:
  // Installs the layer services, resets run state, options and reader tables, reads the masks
  // (with draft_mode when not -1), unsets the figure map variables and points
  // QV_REZUR_SEARCH_PATH at tmp/lib (made here); figures are read, units factor 1.
  void SetUp() override;
  // Frees block, unsets the variables, resets options, masks and run state.
  void TearDown() override;

  // read_options.draft_mode the masks are read with; -1 leaves it as reset. Set it before SetUp.
  int draft_mode = -1;
  testsupport::scratch_dir tmp;
  gco_block block;
};

// [in,out] block gains a standalone figure detail on layer 1, GCO id 100 + its index, of the
// realm and realm id, tagged `tag`. Returns: its index, or -1 when the block cannot grow.
int add_figure_detail(gco_block* block, const char* tag, char realm = 'm', int realm_id = 0);

// [in,out] block gains a standalone instance of the detail at index `detail` on `layer`, GCO id
// 100 + its index, of the realm and realm id: scale, the matrix by rows, then the shift.
// Returns: its index, or -1 when the block cannot grow.
int add_figure_instance(gco_block* block, int detail, double scale, const double rows[9],
                        const std::array<double, 3>& shift, int layer, char realm = 'm', int realm_id = 0);

// The same on layer 1 at scale 1, placed by T (rows of T.m, then T.t).
int add_figure_instance(gco_block* block, int detail, const gco_transform& T, char realm, int realm_id);

// Returns: the indices of the live slots (id >= 0, with header and record) of `type` from
// slot `first` on.
std::vector<int> live_slots(const gco_block& block, int first, int type);

}  // namespace rezur_test
