#pragma once
// A running NX session with a new millimetre part, the layer services installed and the
// bridge's state reset, and a 10 mm GCO cube (slot id 100 + gco id) from the brep fixtures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/UG/solids/ug_body_topology.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "support/solid_fixtures.h"
#include "support/ug_fixture.h"

struct ug_bodies_test : ug_fixture {
  gco_block block;
  tag_t part = 0;
  solidfix::solid_fixture cube;

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_surface_check_state();
    install_layer_services();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    cube = solidfix::add_cube(&block, 10.0);
    ASSERT_GE(cube.solid, 0);
    nxk_clear_calls();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_surface_check_state();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    // The geometry services change what later tests compute (drawing extents among them).
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }

  // NX bodies made by UF calls: a 10 x 20 x 30 block at (x, 0, 0), a feature's body, a
  // blend on the body's k-th edge, a MODEL reference set of bodies.
  static tag_t block_feature(double x) {
    const double corner[3] = {x, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  static tag_t blend(tag_t body, int k) {
    nx_list_p edges = nullptr, one = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
    int n = 0;
    UF_MODL_ask_list_count(edges, &n);
    tag_t e = 0;
    UF_MODL_ask_list_item(edges, k % n, &e);
    UF_MODL_delete_list(&edges);
    UF_MODL_create_list(&one);
    UF_MODL_put_list_item(one, e);
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_blend("0.5", one, 0, 0, 0, 0.01, &f), 0);
    UF_MODL_delete_list(&one);
    return f;
  }
  static void refset(const std::vector<tag_t>& bodies) {
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = 0;
    ASSERT_EQ(UF_ASSEM_create_ref_set("MODEL", origin, matrix, bodies.data(), static_cast<int>(bodies.size()), &set), 0);
  }

  gco::bsolid* solid_record() { return static_cast<gco::bsolid*>(block.slots[cube.solid].record); }
  // The cube as an open solid of its first n faces (the record keeps type code 26).
  void make_open(int n) {
    block.slots[cube.solid].header->type = GCO_OSOLID;
    gco::bsolid* s = solid_record();
    s->nfaces[0] = n;
  }
  void add_int(int id, int code, const char* name, std::vector<int32_t> v) {
    ASSERT_EQ(add_int_arr_attribute_k_u(&block, id, code, name, static_cast<int>(v.size()), v.data(), 'k'), 0);
  }
  void add_facet_point(int id, double x, double y, double z) {
    const double v[5] = {x, y, z, 0, 0};
    ASSERT_EQ(add_double_arr_attribute_k_u(&block, id, 241103, "FACET_POINT", 5, v, 'k'), 0);
  }
  std::vector<tag_t> items(nx_list_p list) {
    int n = 0;
    UF_MODL_ask_list_count(list, &n);
    std::vector<tag_t> out(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&list);
    return out;
  }
  std::vector<tag_t> faces_of(tag_t body) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
    return items(l);
  }
  std::string name_of(tag_t object) {
    char name[NXK_TEXT_BUFSIZE];
    return UF_OBJ_ask_name(object, name) == 0 ? std::string(name) : std::string();
  }
  int colour_of(tag_t object) {
    nx_obj_disp_props p;
    EXPECT_EQ(UF_OBJ_ask_display_properties(object, &p), 0);
    return p.color;
  }
  // The point of an NX face at the middle of its parameter box (part units).
  std::vector<double> face_middle(tag_t face) {
    double uv[4], pt[3], d[5][3], n[3], r[2];
    EXPECT_EQ(UF_MODL_ask_face_uv_minmax(face, uv), 0);
    const double parm[2] = {(uv[0] + uv[1]) / 2, (uv[2] + uv[3]) / 2};
    EXPECT_EQ(UF_MODL_ask_face_props(face, parm, pt, d[0], d[1], d[2], d[3], n, r), 0);
    return {pt[0], pt[1], pt[2]};
  }
  int count_in_log(const std::string& text) {
    const std::string l = log();
    int n = 0;
    for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
    return n;
  }
};
