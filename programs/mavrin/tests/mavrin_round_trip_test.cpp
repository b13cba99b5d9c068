// REZUR parts through the whole chain: the built orvell writes an NX part of a REZUR part,
// the built mavrin writes that part back as a REZUR part, and the REZUR reader reads both the
// original and the copy: the curves field by field, the box's topology and volume, and an
// assembly's detail and dittos.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "support/gco_read_fields.h"
#include "support/occt_brep.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/rezur/sample_part.h"
#include "testsupport/run_log_capture.h"
#include "gco/typed_attributes.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct program_log {
  testsupport::program_run run;
  std::string log;
};

program_log run(const scratch_dir& tmp, const char* program, const std::vector<std::string>& args,
                const std::string& log_name, const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env = extra_env;
  env.push_back("P_SCHEMA=" + tmp.path);
  std::vector<std::string> all = args;
  all.insert(all.end(), {"progress_file", tmp.file(log_name)});
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/" + program, all,
                                   testsupport::scratch_environment(tmp.path, env),
                                   tmp.path);
  r.log = read_file(tmp.file(log_name));
  return r;
}

// orvell on the REZUR part `in` into <tmp>/part.prt, mavrin on that into the REZUR part
// <tmp>/back; each run's code, closing line and "created" banner checked.
void run_chain(const scratch_dir& tmp, const std::string& in) {
  const program_log o = run(tmp, "orvell", {in, tmp.file("part.prt")}, "orvell.log");
  EXPECT_EQ(o.run.exit_code, 0) << o.log;
  EXPECT_TRUE(has(o.log, "REZUR->NX returning completion code 0\n")) << o.log;
  EXPECT_TRUE(has(o.log, "* Siemens NX(2506) file successfully created *")) << o.log;
  EXPECT_FALSE(has(o.log, "ERROR : Error in NX write")) << o.log;
  const program_log m = run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back")}, "mavrin.log");
  EXPECT_EQ(m.run.exit_code, 0) << m.log;
  EXPECT_TRUE(has(m.log, "UG->REZUR returning completion code 0\n")) << m.log;
  EXPECT_FALSE(has(m.log, "ERROR")) << m.log;
}

// A REZUR part, or with `assembly` a text assembly, read into `block` as orvell reads one.
void read_part(const std::string& part, gco_block* block, bool assembly = false) {
  install_layer_services();
  reset_options();
  reset_run_state();
  reset_rezur_reader();
  std::optional<testsupport::run_log_capture> log(std::in_place);
  set_current_char_table("STANDARD");
  read_options.assembly_kind = 0;
  read_mask_file("");
  if (assembly) {
    ASSERT_EQ(read_rezur_assembly(part.c_str(), block, 1), 0) << part;
  } else {
    ASSERT_EQ(read_rezur_part(part.c_str(), block), 0) << part;
  }
  log.reset();
  reset_options();
  reset_run_state();
}

int type_of(const gco_block& b, int id) {
  return id >= 0 && id < b.count && b.slots[id].header ? b.slots[id].header->type : -1;
}

// The records of one type, in slot order.
std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> ids;
  for (int i = 0; i < b.count; ++i)
    if (type_of(b, i) == type && b.slots[i].record) ids.push_back(i);
  return ids;
}

// The fields of a curve record; bit for bit or within 1e-12 relative (1e-12 absolute below 1).
void expect_fields(const gcoread::fields& want, const gcoread::fields& got, bool exact) {
  ASSERT_EQ(want.list.size(), got.list.size());
  for (size_t k = 0; k < want.list.size(); ++k) {
    const gcoread::field& w = want.list[k];
    const gcoread::field& g = got.list[k];
    ASSERT_EQ(w.name, g.name);
    if (w.kind != 'd') {
      EXPECT_EQ(w.i, g.i) << w.name;
    } else if (exact) {
      EXPECT_EQ(w.d, g.d) << w.name;
    } else {
      EXPECT_NEAR(g.d, w.d, 1e-12 * std::max(1.0, std::fabs(w.d))) << w.name;
    }
  }
}

}  // namespace

// The sample part's points, lines and arcs come back, each in its order, with every field.
TEST(MavrinRoundTrip, PointsLinesAndArcsFieldByField) {
  scratch_dir tmp;
  const std::string in = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  run_chain(tmp, in);
  gco_block a, b;
  read_part(in, &a);
  read_part(tmp.file("back"), &b);

  const std::vector<int> pa = slots_of(a, GCO_POINT), pb = slots_of(b, GCO_POINT);
  ASSERT_EQ(pa.size(), pb.size());
  ASSERT_FALSE(pa.empty());
  for (size_t k = 0; k < pa.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    gcoread::fields w, g;
    gcoread::point_fields(*static_cast<const gco::point*>(a.slots[pa[k]].record), w);
    gcoread::point_fields(*static_cast<const gco::point*>(b.slots[pb[k]].record), g);
    expect_fields(w, g, true);
  }
  // Lines: the strings of one section of two points.
  auto lines_of = [](const gco_block& blk) {
    std::vector<int> ids;
    for (int id : slots_of(blk, GCO_STRING)) {
      const auto* s = static_cast<const gco::string*>(blk.slots[id].record);
      if (s->nsections == 1 && s->sections[0].npoints == 2) ids.push_back(id);
    }
    return ids;
  };
  // The part's one line comes back bit for bit, once, among the copy's lines (the copy has
  // more: the boundary lines of the sheets NX made of the ruled surfaces).
  const std::vector<int> la = lines_of(a), lb = lines_of(b);
  ASSERT_EQ(la.size(), 1u);
  const auto* line = static_cast<const gco::string*>(a.slots[la[0]].record);
  int same = 0;
  for (int id : lb) {
    const auto* s = static_cast<const gco::string*>(b.slots[id].record);
    same += std::equal(line->sections[0].points, line->sections[0].points + 6, s->sections[0].points);
  }
  EXPECT_EQ(same, 1);
  auto arcs_of = [](const gco_block& blk) {
    std::vector<int> ids;
    for (int id : slots_of(blk, GCO_CONIC))
      if (static_cast<const gco::conic*>(blk.slots[id].record)->type == 'a') ids.push_back(id);
    return ids;
  };
  const std::vector<int> aa = arcs_of(a), ab = arcs_of(b);
  ASSERT_EQ(aa.size(), ab.size());
  ASSERT_FALSE(aa.empty());
  for (size_t k = 0; k < aa.size(); ++k) {
    SCOPED_TRACE("arc " + std::to_string(k));
    gcoread::fields w, g;
    gcoread::conic_fields(*static_cast<const gco::conic*>(a.slots[aa[k]].record), w);
    gcoread::conic_fields(*static_cast<const gco::conic*>(b.slots[ab[k]].record), g);
    expect_fields(w, g, false);
  }
  free_gco_block(&a);
  free_gco_block(&b);
}

// The box part: one solid of 6 faces, 12 edges, 8 vertices, 6 planes and 12 lines back, of
// the box's volume by Open CASCADE.
TEST(MavrinRoundTrip, BoxSolidCountsAndVolume) {
  scratch_dir tmp;
  const std::string in = std::string(CAD_TESTDATA_DIR) + "/sample/box";
  run_chain(tmp, in);
  gco_block b;
  read_part(tmp.file("back"), &b);
  const struct {
    int type;
    size_t count;
  } counts[] = {{GCO_BSOLID, 1}, {GCO_FACE, 6}, {GCO_EDGE, 12}, {GCO_VERTEX, 8}, {GCO_PLANE, 6}, {GCO_STRING, 12}};
  for (const auto& c : counts) EXPECT_EQ(slots_of(b, c.type).size(), c.count) << c.type;
  const std::vector<int> solids = slots_of(b, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&b, solids[0], 1e-7, &shape, &why), 0) << why;
  const rezur_fixture::box_geometry g;
  EXPECT_NEAR(occtbrep::occt_volume(shape), g.size[0] * g.size[1] * g.size[2], 1e-9);
  free_gco_block(&b);
}

// The structure file of an assembly that uses the part "bolt" twice, each use turned and
// moved its own way.
const char* const kTwoBolts =
    "1 COMPONENT-NAME assy_1\n1 CLASS-NAME assy\n1 INSTANCE 1\n1 PARENT-NAME NULL\n"
    "1 ITEM-NAME ASSY\n1 TYPE T PS Y\n1 COMPONENT-ORDER 1\n"
    "1 ORIENTATION 0.00000000 0.00000000 0.00000000 0.0000000000 0.0000000000 0.0000000000\n"
    "2 COMPONENT-NAME bolt_1\n2 CLASS-NAME bolt\n2 INSTANCE 1\n2 PARENT-NAME assy_1\n"
    "2 ITEM-NAME ASSY.BOLT\n2 TYPE P REZUR N\n2 COMPONENT-ORDER 1\n"
    "2 ORIENTATION 1.00000000 2.00000000 3.00000000 0.0000000000 0.0000000000 0.5000000000\n"
    "3 COMPONENT-NAME bolt_2\n3 CLASS-NAME bolt\n3 INSTANCE 2\n3 PARENT-NAME assy_1\n"
    "3 ITEM-NAME ASSY.BOLT\n3 TYPE P REZUR N\n3 COMPONENT-ORDER 1\n"
    "3 ORIENTATION -4.00000000 0.50000000 0.00000000 0.3000000000 0.0000000000 0.0000000000\n";

std::string text_attr(gco_block* b, int id, int code) {
  std::string t;
  return get_text_attribute(b, id, code, t) == 0 ? t : "<none>";
}

// One part used twice: orvell makes the part and its two components, mavrin writes them back
// as a structure file and one part, and the assembly reader finds one detail and two dittos
// with the original's transforms, TAG and MPARTNAME.
TEST(MavrinRoundTrip, AssemblyOfOnePartUsedTwice) {
  scratch_dir tmp;
  ASSERT_EQ(::mkdir(tmp.file("assy").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(tmp.file("assy/bolt").c_str(), 0755), 0);
  testsupport::write_file(tmp.file("assy/bolt/_pd"),
                          read_file(std::string(CAD_TESTDATA_DIR) + "/sample/bracket/_pd"));
  testsupport::write_file(tmp.file("assy/_ps"), kTwoBolts);
  const std::vector<std::string> env = {"QV_REZUR_SEARCH_PATH=" + tmp.path};
  const program_log o = run(tmp, "orvell", {tmp.file("assy"), tmp.file("part.prt"), "textassy"}, "orvell.log", env);
  EXPECT_EQ(o.run.exit_code, 0) << o.log;
  EXPECT_TRUE(has(o.log, "REZUR->NX returning completion code 0\n")) << o.log;
  EXPECT_TRUE(has(o.log, "ent type ditto\n")) << o.log;
  EXPECT_FALSE(has(o.log, "Cannot find REZUR Part")) << o.log;
  // The copy goes to a folder of the same name elsewhere: its parts' names start with it.
  ASSERT_EQ(::mkdir(tmp.file("out").c_str(), 0755), 0);
  const program_log m = run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("out/assy")}, "mavrin.log", env);
  EXPECT_EQ(m.run.exit_code, 0) << m.log;
  EXPECT_TRUE(has(m.log, "UG->REZUR returning completion code 0\n")) << m.log;
  EXPECT_TRUE(has(m.log, "* REZUR _ps Assembly File file successfully created *")) << m.log;
  EXPECT_TRUE(testsupport::file_exists(tmp.file("out/assy/bolt/_pd")));

  gco_block a, b;
  setenv("QV_REZUR_SEARCH_PATH", tmp.path.c_str(), 1);
  read_part(tmp.file("assy"), &a, true);
  setenv("QV_REZUR_SEARCH_PATH", tmp.file("out").c_str(), 1);
  read_part(tmp.file("out/assy"), &b, true);
  unsetenv("QV_REZUR_SEARCH_PATH");
  for (gco_block* blk : {&a, &b}) {
    SCOPED_TRACE(blk == &a ? "original" : "copy");
    ASSERT_EQ(slots_of(*blk, GCO_DETAIL).size(), 1u);
    ASSERT_EQ(slots_of(*blk, GCO_DITTO).size(), 2u);
  }
  const int da = slots_of(a, GCO_DETAIL)[0], db = slots_of(b, GCO_DETAIL)[0];
  EXPECT_EQ(text_attr(&a, da, ATTR_CODE_TAG), "bolt");
  EXPECT_EQ(text_attr(&a, da, ATTR_CODE_MPARTNAME), "assy/bolt");
  EXPECT_EQ(text_attr(&b, db, ATTR_CODE_TAG), text_attr(&a, da, ATTR_CODE_TAG));
  EXPECT_EQ(text_attr(&b, db, ATTR_CODE_MPARTNAME), text_attr(&a, da, ATTR_CODE_MPARTNAME));
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("ditto " + std::to_string(k));
    const int ia = slots_of(a, GCO_DITTO)[k], ib = slots_of(b, GCO_DITTO)[k];
    const auto* wa = static_cast<const gco::ditto*>(a.slots[ia].record);
    const auto* wb = static_cast<const gco::ditto*>(b.slots[ib].record);
    EXPECT_EQ(wa->detail_id, da);
    EXPECT_EQ(wb->detail_id, db);
    EXPECT_EQ(wb->scale, wa->scale);
    // The structure file's moves, in centimetres: (1, 2, 3) and (-4, 0.5, 0).
    const double move[2][3] = {{10, 20, 30}, {-40, 5, 0}};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(wa->transform[9 + j], move[k][j], 1e-12) << j;
    for (int j = 0; j < 12; ++j)
      EXPECT_NEAR(wb->transform[j], wa->transform[j], 1e-12 * std::max(1.0, std::fabs(wa->transform[j]))) << j;
    EXPECT_EQ(text_attr(&a, ia, ATTR_CODE_TAG), "bolt_" + std::to_string(k + 1));
    EXPECT_EQ(text_attr(&b, ib, ATTR_CODE_TAG), text_attr(&a, ia, ATTR_CODE_TAG));
    EXPECT_EQ(text_attr(&b, ib, ATTR_CODE_MPARTNAME), text_attr(&a, ia, ATTR_CODE_MPARTNAME));
  }
  free_gco_block(&a);
  free_gco_block(&b);
}
