// The built kestrow371 on a GCO cube, then its Parasolid file imported into an NX part: one
// solid of six faces and twelve edges, the two tag maps agreeing, and each face's and edge's
// QVL/HE_ID value read back through the kernel routines on NX's session.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "support/nx_fixture.h"
#include "support/solid_fixtures.h"
#include "testsupport/test_support.h"

namespace {

// Nothing is added to nx_fixture; the test needs its own suite name and the scratch directory
// behind path() and dir().
struct kestrow_import : nx_fixture {};

// The first integer of entity's attribute of definition `attdef` (-1 when it has none).
int first_int_attribute(int entity, int attdef) {
  int attrib = 0, err = 0;
  IDATEN(&entity, &attdef, &attrib, &err);
  // No list has been created yet, so this early return leaves nothing to delete.
  if (err || !attrib) return -1;
  int lists[3] = {0, 0, 0};
  const int types[3] = {PSK_LIST_INT, PSK_LIST_STRING, PSK_LIST_REAL};
  for (int i = 0; i < 3; ++i) CRLIST(&types[i], &lists[i], &err);
  const int max_chars = 256;
  // The lists were created in the order integer, string, real, but OUTATT takes them as integer,
  // real, string. That is why the indices run 0, 2, 1.
  OUTATT(&attrib, &max_chars, &lists[0], &lists[2], &lists[1], &err);
  int n = 0, v = -1;
  if (!err) COLIST(&lists[0], &n, &err);
  const int first = 1, one = 1;
  // Positions in a kernel list count from 1, unlike the NX lists read by items(), which count from
  // 0.
  if (!err && n > 0) GTINLI(&lists[0], &first, &one, &v, &err);
  // The lists are kernel entities and stay in the session until deleted, so they go on the failure
  // paths too.
  for (int& l : lists) DELENT(&l, &err);
  // n is still 0 when the attribute could not be read, which turns a failure into -1 as well.
  return n > 0 ? v : -1;
}

std::vector<tag_t> items(nx_list_p list) {
  int n = 0;
  EXPECT_EQ(UF_MODL_ask_list_count(list, &n), 0);
  std::vector<tag_t> out(static_cast<size_t>(n));
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  for (int i = 0; i < n; ++i) EXPECT_EQ(UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]), 0);
  return out;
}

TEST_F(kestrow_import, a_gco_cube_comes_back_as_one_solid_tied_to_its_gco_faces_and_edges) {
  install_geometry_layer_services();
  gco_block b;
  const solidfix::solid_fixture cube = solidfix::add_cube(&b, 10.0);
  ASSERT_GE(cube.solid, 0);
  // The ids are copied out here because the block is freed before the imported part is compared
  // with them.
  std::set<int> face_ids, edge_ids;
  for (int i = 0; i < b.count; ++i) {
    if (!b.slots[i].header) continue;
    if (b.slots[i].header->type == GCO_FACE) face_ids.insert(b.slots[i].id);
    if (b.slots[i].header->type == GCO_EDGE) edge_ids.insert(b.slots[i].id);
  }
  ASSERT_EQ(face_ids.size(), 6u);
  ASSERT_EQ(edge_ids.size(), 12u);
  const std::string gco = path("cube.gco"), base = path("cube");
  ASSERT_EQ(write_gco_file(gco.c_str(), 1, b.slots, b.count), 0);
  free_gco_block(&b);
  // The converter runs as a separate process, so the cube reaches it only through the file written
  // above. Its log and its .xmt_txt output are then picked up from the same scratch directory.
  const testsupport::program_run run = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/kestrow371", {gco, base},
      testsupport::scratch_environment(dir()));
  const std::vector<std::string> log = testsupport::read_lines(path("qvcprogressa6.log"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(testsupport::any_line_contains(log, "gco id " + std::to_string(cube.solid) + " PS id"))
      << run.out;

  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("cube.prt").c_str(), UF_PART_metric, &part), 0);
  nx_list_p bodies = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&bodies), 0);
  ASSERT_EQ(UF_PS_import_data((base + ".xmt_txt").c_str(), bodies), 0);
  const std::vector<tag_t> imported = items(bodies);
  ASSERT_EQ(imported.size(), 1u);
  const tag_t body = imported[0];
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(body, &type), 0);
  EXPECT_EQ(type, 5601);
  // 10 mm cube: 1000 mm^3 as 1e-6 m^3.
  double mp[47], st[13], acc[11] = {0.99};
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
  // The side is 0.01 m, and 0.01 cubed is 1e-6. The tolerance of 1e-12 is one millionth of that
  // volume.
  EXPECT_NEAR(mp[1], 1e-6, 1e-12);

  int attdef = 0, err = 0;
  const std::string name = "QVL/HE_ID";
  const int length = static_cast<int>(name.size());
  // The name is passed with its length, 9 characters here. The error code and the tag are both
  // checked, as a definition of 0 would make the attribute lookups below meaningless.
  ENDFNM(name.c_str(), &length, &attdef, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(attdef, 0);
  struct pass {
    // The two ask routines have the same signature, so one loop can check faces and edges alike.
    int (*ask)(tag_t, nx_list_p*);
    size_t count;
    const std::set<int>* ids;
    int subtype;
  } passes[] = {{UF_MODL_ask_body_faces, 6, &face_ids, UF_solid_face_subtype},
                {UF_MODL_ask_body_edges, 12, &edge_ids, UF_solid_edge_subtype}};
  for (const pass& ps : passes) {
    nx_list_p list = nullptr;
    ASSERT_EQ(ps.ask(body, &list), 0);
    const std::vector<tag_t> ents = items(list);
    ASSERT_EQ(ents.size(), ps.count);
    std::set<int> seen;
    for (tag_t t : ents) {
      int obj_type = 0, sub = 0;
      ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &obj_type, &sub), 0);
      EXPECT_EQ(obj_type, UF_solid_type);
      EXPECT_EQ(sub, ps.subtype);
      int ps_tag = 0;
      // The kernel tag found here serves twice: it must map back to the same NX object, and it is
      // the entity whose attribute is read.
      ASSERT_EQ(UF_PS_ask_ps_tag_of_object(t, &ps_tag), 0);
      tag_t back = 0;
      ASSERT_EQ(UF_PS_ask_object_of_ps_tag(ps_tag, &back), 0);
      EXPECT_EQ(back, t);
      const int he_id = first_int_attribute(ps_tag, attdef);
      EXPECT_TRUE(ps.ids->count(he_id)) << he_id;
      seen.insert(he_id);
    }
    // Equal sets rule out duplicates: with six faces and six ids, a repeated id would leave
    // another one missing. The same holds for the twelve edges.
    EXPECT_EQ(seen, *ps.ids);
    // Each pass gets a new list from the ask routine and has to delete it, separately from the
    // bodies list.
    ASSERT_EQ(UF_MODL_delete_list(&list), 0);
  }
  ASSERT_EQ(UF_MODL_delete_list(&bodies), 0);
}

}  // namespace
