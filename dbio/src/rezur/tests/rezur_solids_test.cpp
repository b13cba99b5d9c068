// What the solid readers take from a native REZUR solid record besides its faces: the
// face list of its shells, the hidden-line limbs it excludes, its mass properties and the
// figure entity of a routed solid; fixture parts of both precisions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_solids.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// The part opened as the current part (no record open).
struct open_part {
  rezur_part* opened = nullptr;
  bool ok = false;
  open_part(const part& p, const std::string& folder) {
    if (write_part_folder(folder, build_pd(p)) != 0) return;
    if (open_rezur_part(folder.c_str(), &opened) != 0) return;
    set_current_rezur_part(opened);
    ok = true;
  }
  ~open_part() {
    free_record_buffers();
    close_entity_record();
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
  }
  open_part(const open_part&) = delete;
  open_part& operator=(const open_part&) = delete;
};

entity with(int type, std::vector<sub_record> subs) {
  entity e;
  e.type = type;
  e.subs = std::move(subs);
  return e;
}

class RezurSolids : public rezur_test::rezur_part_test {
 protected:
  sub_record list(int code, std::vector<int> l) const { return entity_list_sub(code, 0, l, prec()); }
  // A part of the part header and the entities given (numbers 2, 3, ...).
  part parts(std::vector<entity> es) const {
    part p;
    p.precision = prec();
    p.model.push_back(part_header());
    for (auto& e : es) p.model.push_back(std::move(e));
    return p;
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurSolids, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Two shells of 3 and 2 faces give 5 numbers, the first shell's first; a shell list of
// another code leaves no list; under kwq the limb lists exclude what they name.
TEST_P(RezurSolids, FaceListOfTheShells) {
  std::vector<int> map(40, -1);
  {
    open_entity e(one_entity_part(prec(), 91,
                                  {solid_header_sub(0, 0, {3, 2}, prec()), list(kCodeFaces, {10, 11, 12}),
                                   list(kCodeFaces, {20, 21}), list(kCodeLimbs, {30, 31, 900})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    std::vector<int> faces;
    ASSERT_EQ(rd_solid_face_list_4x(faces, map), 0);
    EXPECT_EQ(faces, (std::vector<int>{10, 11, 12, 20, 21}));
    EXPECT_EQ(map[30], -1);  // kwq off: limbs stay
  }
  read_options.kwq = 1;
  {
    open_entity e(one_entity_part(prec(), 91,
                                  {solid_header_sub(0, 0, {1}, prec()), list(kCodeFaces, {10}),
                                   list(kCodeLimbs, {30, 900}), list(0xA02F, {31})}),
                  folder(), 2);
    ASSERT_TRUE(e.ok);
    std::vector<int> faces;
    ASSERT_EQ(rd_solid_face_list_4x(faces, map), 0);
    EXPECT_EQ(map[30], 0);
    EXPECT_EQ(map[31], 0);
    EXPECT_EQ(map[10], -1);
  }
  for (const std::vector<sub_record>& s :
       {std::vector<sub_record>{solid_header_sub(0, 0, {1, 1}, prec()), list(kCodeFaces, {10}), list(kCodeEdges, {11})},
        std::vector<sub_record>{list(kCodeFaces, {10})}}) {
    open_entity e(one_entity_part(prec(), 91, s), folder(), 2);
    ASSERT_TRUE(e.ok);
    std::vector<int> faces = {99};
    EXPECT_EQ(rd_solid_face_list_4x(faces, map), -1);
    EXPECT_TRUE(faces.empty());
  }
}

// A line named as a limb is excluded, a dimension and an unknown type are errors named in
// the message; with wireframe_edges the line is read as an ordinary entity. Numbers past
// the map are ignored, and the solid's record is open again at the end.
TEST_P(RezurSolids, HiddenLineLimbRemoval) {
  for (int wireframe : {0, 1}) {
    reset_run_state();
    read_options.wireframe_edges = wireframe;
    const part p = parts({with(91, {solid_header_sub(0, 0, {1}, prec()), list(kCodeFaces, {9}),
                                    list(kCodeLimbs, {3, 4, 5, 900})}),
                          with(3, {reals_sub(1056, {0, 0, 0, 1, 0, 0}, prec())}), with(33, {words_sub(1312, {0})}),
                          with(50, {words_sub(1312, {0})}), with(3, {reals_sub(1056, {0, 0, 0, 1, 0, 0}, prec())})});
    open_part o(p, folder());
    ASSERT_TRUE(o.ok);
    std::vector<int> map(12, -1);
    EXPECT_EQ(hlr_limb_removal_4x(2, map), 0);
    EXPECT_EQ(map[3], wireframe ? -1 : 0);
    EXPECT_EQ(map[4], -1);
    EXPECT_EQ(map[5], -1);
    EXPECT_EQ(map[6], -1);  // not named
    const std::string text = run_log();
    EXPECT_NE(text.find("Error in hlr limb removal for miptr 4 (Linear Dimension)"), std::string::npos);
    EXPECT_NE(text.find("Error in hlr limb removal for miptr 5 (Unknown type 50)"), std::string::npos);
    EXPECT_EQ(text.find("miptr 3"), std::string::npos);
    EXPECT_EQ(run_status.read_status, 1);
    EXPECT_EQ(rezur_cursor.entity_type, 91);
    EXPECT_EQ(rezur_cursor.entry.number, 2);
  }
}

// The mass-property reference and the five values; a first word of 1 leaves them.
TEST_P(RezurSolids, MassProperties) {
  const part p = parts({with(91, {solid_header_sub(0, 0, {1}, prec()), list(kCodeFaces, {9}), list(0xA502, {3})}),
                        with(75, {words_sub(2912, {3}), reals_sub(2976, {10.5}, prec()), reals_sub(3008, {2.25}, prec()),
                                  reals_sub(1056, {1, -2, 3.5}, prec())}),
                        with(75, {words_sub(2912, {1}), reals_sub(2976, {10.5}, prec())}),
                        with(75, {reals_sub(2976, {10.5}, prec())}), with(3, {words_sub(2912, {3})})});
  open_part o(p, folder());
  ASSERT_TRUE(o.ok);
  int length = 0, status = 0;
  ASSERT_EQ(open_entity_record(2, &length, &status), 0);
  ASSERT_EQ(alloc_record_buffers(2LL * length), 0);
  EXPECT_EQ(find_mass_props_entity_4x(), 3);
  EXPECT_EQ(find_mass_props_entity_4x(), -1);  // none after it
  free_record_buffers();
  double v[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(rd_mass_props_4x(3, v), 0);
  const double want[5] = {10.5, 2.25, 1, -2, 3.5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(v[k], want[k]);
  double u[5] = {-1, -1, -1, -1, -1};
  ASSERT_EQ(rd_mass_props_4x(4, u), 0);
  for (double x : u) EXPECT_EQ(x, -1);
  EXPECT_EQ(rd_mass_props_4x(5, u), -1);  // no 2912
  EXPECT_EQ(rd_mass_props_4x(6, u), -1);  // not type 75
  EXPECT_EQ(rd_mass_props_4x(99, u), -1);
  for (double x : u) EXPECT_EQ(x, -1);
}

// In double precision a reference of the wrong size stops the scan.
TEST(RezurSolidsDouble, MassPropertyReferenceOfTheWrongSize) {
  reset_rezur_record_layer();
  scratch_dir dir;
  open_entity e(one_entity_part(2, 91, {entity_list_sub(0xA500, 0, {3, 4}, 2), entity_list_sub(0xA500, 0, {5}, 2)}),
                dir.file("part"), 2);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(find_mass_props_entity_4x(), -1);
}

// The last positive 0x9FFF value becomes SOLID_NFIG_MIPTR; none adds nothing.
TEST_P(RezurSolids, FigureEntityOfARoutedSolid) {
  const part p = parts({with(91, {list(0x9FFF, {17}), list(0x9FFF, {0}), list(kCodeFaces, {9})}),
                        with(91, {list(kCodeFaces, {9})})});
  open_part o(p, folder());
  ASSERT_TRUE(o.ok);
  gco_block block;
  grow_gco_block(&block, 2);
  block.count = 2;
  for (int i = 0; i < 2; ++i) {
    block.slots[i].id = i + 2;
    block.slots[i].header = create_entity_header(600, GCO_BSOLID, 1, 'm', 'y', 'y', 'n');
  }
  ASSERT_EQ(add_solid_nfig_miptr_attr(2, &block, 0), 0);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&block, 0, 130111, &index), 0);
  int32_t value = 0;
  int n = 1;
  ASSERT_EQ(get_attr_ints(&block, 0, index, &n, &value), 0);
  EXPECT_EQ(value, 17);
  ASSERT_EQ(add_solid_nfig_miptr_attr(3, &block, 1), 0);
  EXPECT_EQ(find_attr_by_code(&block, 1, 130111, &index), -1);
  EXPECT_EQ(add_solid_nfig_miptr_attr(99, &block, 1), -1);
  EXPECT_EQ(add_solid_nfig_miptr_attr(2, &block, 5), -1);
  free_gco_block(&block);
}
