#pragma once
// The feature reader tests: a metric part holding a block solid, a GCO block of 300 slots
// whose first 7 are taken (so slot indices differ from gco ids the code might confuse them
// with), and the faces of the block by their outward normals.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

struct feature_reader_fixture : ug_fixture {
  gco_block block;
  int next = 7;
  tag_t part = 0, block_feature = 0, body = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    clear_parameter_expressions();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 300), 0);
    block.count = block.capacity;
    const double corner[3] = {0, 0, 0};
    char* len[3] = {const_cast<char*>("bx=10"), const_cast<char*>("by=20"), const_cast<char*>("bz=30")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &block_feature), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(block_feature, &body), 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    clear_parameter_expressions();
    ug_fixture::TearDown();
  }
  gco_slot* slots() { return block.slots; }
  // The block's face whose outward normal is n.
  tag_t face(double nx, double ny, double nz) {
    nx_list_p faces = nullptr;
    UF_MODL_ask_body_faces(body, &faces);
    int n = 0;
    UF_MODL_ask_list_count(faces, &n);
    tag_t found = 0;
    for (int i = 0; i < n && !found; ++i) {
      tag_t f = 0;
      UF_MODL_ask_list_item(faces, i, &f);
      int type = 0, norm = 0;
      double p[3], d[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, p, d, box, &r, &rd, &norm);
      if (std::fabs(d[0] * norm - nx) + std::fabs(d[1] * norm - ny) + std::fabs(d[2] * norm - nz) < 1e-9) found = f;
    }
    UF_MODL_delete_list(&faces);
    return found;
  }
  static nx_list_p list_of(std::vector<tag_t> items) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    for (tag_t t : items) UF_MODL_put_list_item(l, t);
    return l;
  }
  int header_type(int i) { return block.slots[i].header ? block.slots[i].header->type : -1; }
};
