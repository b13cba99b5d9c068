// Face connectivity, adjacent double edges and the shell outward vote: findings, hints and
// attributes on hand-made loops; a cube whose faces are flipped is found inward and,
// flipped back, outward again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/shell_orientation.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"

namespace {

class ShellOrientation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }
gco::edge* edge_rec(gco_block* b, int id) { return static_cast<gco::edge*>(b->slots[id].record); }

std::string fmt(const char* f, int a = 0, int b = 0, int c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// The values of every attribute with the code on the entity.
std::vector<int> int_attrs(gco_block* b, int id, int code) {
  std::vector<int> out;
  attributes* list = slot_attributes(b, id);
  for (int i = 0; list && i < list->count; ++i)
    if (list->items[i].code == code) out.push_back(list->items[i].values[0].i);
  return out;
}

// The first face of the cube with four edge uses; its loop is walked as the tests change it.
struct cube_face {
  facefix::fixture_block fb;
  solidfix::solid_fixture s;
  int face = -1;
  cube_face() {
    s = solidfix::add_cube(&fb.b, 1.0);
    face = s.faces.at(0);
  }
  gco::face* f() { return face_rec(&fb.b, face); }
};

TEST_F(ShellOrientation, SoundCubeHasNoFindings) {
  cube_face c;
  ASSERT_GE(c.s.solid, 0);
  for (int fid : c.s.faces) {
    int n = -1;
    ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, fid, 3, &n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(check_face_adjacent_double_edges(&c.fb.b, fid, 3, &n), 0);
    EXPECT_EQ(n, 0);
  }
  int n = 7;
  EXPECT_EQ(check_face_vertex_connectivity(&c.fb.b, c.s.solid, 1, &n), -1);
  EXPECT_EQ(n, 7);
}

// The third edge stored the wrong way round: findings at the third and the fourth use, each
// with the hint to reverse the third edge; mode 2 attaches the pairs' ids to both edges.
TEST_F(ShellOrientation, EdgeStoredBackwardsIsFoundAndItsReversalMends) {
  cube_face c;
  gco::face* f = c.f();
  ASSERT_EQ(f->nedges[0], 4);
  const int e2 = f->edgeptr[1], e3 = f->edgeptr[2], e4 = f->edgeptr[3];
  gco::edge* e = edge_rec(&c.fb.b, e3);
  std::swap(e->vertid[0], e->vertid[1]);
  {
    testlog::captured_log log;
    int n = 0;
    ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, c.face, 1, &n), 0);
    EXPECT_EQ(n, 2);
    const std::string hint = fmt("#AMSG4     Reverse edge %d to achieve vertex connectivity\n", e3);
    EXPECT_EQ(log.text(), fmt("#AMSG4  Face %d edge %d to %d vertex connectivity error\n",
                              c.face, e2, e3) +
                              hint +
                              fmt("#AMSG4  Face %d edge %d to %d vertex connectivity error\n",
                                  c.face, e3, e4) +
                              hint)
        << log.text();
  }
  int n = 0;
  ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, c.face, 2, &n), 0);
  EXPECT_EQ(int_attrs(&c.fb.b, e3, CHECK_EDGE_CONNECTIVITY_ERROR), (std::vector<int>{e2, e4}));
  EXPECT_EQ(int_attrs(&c.fb.b, e2, CHECK_EDGE_CONNECTIVITY_ERROR), (std::vector<int>{e3}));
  EXPECT_EQ(int_attrs(&c.fb.b, e4, CHECK_EDGE_CONNECTIVITY_ERROR), (std::vector<int>{e3}));
  // The hint followed: the use runs the other way and the loop connects again.
  f->direction[2] = -f->direction[2];
  ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, c.face, 0, &n), 0);
  EXPECT_EQ(n, 0);
}

// Uses turned against their edges: each pair is told which edge (or both) to reverse.
TEST_F(ShellOrientation, HintsNameTheEdgeOrBothEdges) {
  cube_face c;
  gco::face* f = c.f();
  const int e0 = f->edgeptr[0], e1 = f->edgeptr[1], e2 = f->edgeptr[2], e3 = f->edgeptr[3];
  f->direction[1] = -f->direction[1];
  f->direction[2] = -f->direction[2];
  testlog::captured_log log;
  int n = 0;
  ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, c.face, 1, &n), 0);
  EXPECT_EQ(n, 3);
  const char* err = "#AMSG4  Face %d edge %d to %d vertex connectivity error\n";
  const char* one = "#AMSG4     Reverse edge %d to achieve vertex connectivity\n";
  EXPECT_EQ(log.text(),
            fmt(err, c.face, e0, e1) + fmt(one, e1) + fmt(err, c.face, e1, e2) +
                fmt("#AMSG4     Reverse edges %d and %d to achieve vertex connectivity\n", e1,
                    e2) +
                fmt(err, c.face, e2, e3) + fmt(one, e2));
}

TEST_F(ShellOrientation, AdjacentDoubleEdges) {
  cube_face c;
  gco::face* f = c.f();
  const int e0 = f->edgeptr[0];
  {
    // One use alone: its previous edge use is itself, no finding.
    f->nedges[0] = 1;
    int n = -1;
    ASSERT_EQ(check_face_adjacent_double_edges(&c.fb.b, c.face, 0, &n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(check_face_vertex_connectivity(&c.fb.b, c.face, 0, &n), 0);
    EXPECT_EQ(n, 0);
  }
  // Two uses of one edge: a finding at each (the loop wraps round).
  f->nedges[0] = 2;
  f->edgeptr[1] = e0;
  f->direction[1] = -f->direction[0];
  testlog::captured_log log;
  int n = 0;
  ASSERT_EQ(check_face_adjacent_double_edges(&c.fb.b, c.face, 3, &n), 0);
  EXPECT_EQ(n, 2);
  const std::string line =
      fmt("#AMSG4  Face %d edge %d used twice in adjacent positions\n", c.face, e0);
  EXPECT_EQ(log.text(), line + line);
  EXPECT_EQ(int_attrs(&c.fb.b, e0, CHECK_EDGE_ADJACENCY), (std::vector<int>{e0, e0, e0, e0}));
  // In a longer loop only the second use of the pair counts.
  f->nedges[0] = 4;
  ASSERT_EQ(check_face_adjacent_double_edges(&c.fb.b, c.face, 0, &n), 0);
  EXPECT_EQ(n, 1);
}

TEST_F(ShellOrientation, CubeVotesOutwardFlippedInwardAndBack) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 2.0);
  ASSERT_GE(s.solid, 0);
  int out = 0;
  ASSERT_EQ(check_shell_outward(&fb.b, s.solid, 0, &out), 0);
  EXPECT_EQ(out, 1);
  // Every face turned against its surface: the shell faces inward.
  for (int fid : s.faces) face_rec(&fb.b, fid)->dirn *= -1;
  ASSERT_EQ(check_shell_outward(&fb.b, s.solid, 0, &out), 0);
  EXPECT_EQ(out, -1);
  // Put right again.
  for (int fid : s.faces) face_rec(&fb.b, fid)->dirn *= -1;
  ASSERT_EQ(check_shell_outward(&fb.b, s.solid, 0, &out), 0);
  EXPECT_EQ(out, 1);

  auto* sol = static_cast<gco::bsolid*>(fb.b.slots[s.solid].record);
  out = 5;
  EXPECT_EQ(check_shell_outward(&fb.b, s.solid, 1, &out), -1);
  EXPECT_EQ(out, 5);
  sol->complet = 1;
  EXPECT_EQ(check_shell_outward(&fb.b, s.solid, 0, &out), -1);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(check_shell_outward(&fb.b, s.faces[0], 0, &out), -1);
}

}  // namespace
