#pragma once
// The base of the drafting read-back tests: a started session with the reader's state, its
// colour cache and the run's status reset, an empty dimension2 record to read into, and
// NX dimensions to read.

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

struct ug_dim2_read : ug_fixture {
  gco::dimension2* d = nullptr;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    run_status = run_status_rec{};
    start();
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    run_status = run_status_rec{};
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A horizontal dimension between objects a and b (association assoc), its text at origin.
  static tag_t horizontal_dim(tag_t a, tag_t b, const double origin[3],
                              int assoc = UF_DRF_end_point) {
    nx_drf_object o1, o2;
    UF_DRF_init_object_structure(&o1);
    UF_DRF_init_object_structure(&o2);
    o1.object_tag = a, o1.object_assoc_type = assoc;
    o2.object_tag = b, o2.object_assoc_type = assoc;
    nx_drf_text text;
    tag_t dim = 0;
    EXPECT_EQ(UF_DRF_create_horizontal_dim(&o1, &o2, &text, origin, &dim), 0);
    return dim;
  }
};
