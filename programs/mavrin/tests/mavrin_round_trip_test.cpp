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
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "support/solid_fixtures.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "support/bolt_placed_twice.h"
#include "support/fixtures.h"
#include "support/gco_field_compare.h"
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
using testsupport::read_lines;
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
void read_part(const std::string& part, gco_block* block, bool assembly = false, bool ecol = false) {
  install_layer_services();
  reset_options();
  reset_run_state();
  reset_rezur_reader();
  read_options.ecol = ecol ? 1 : 0;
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

// A block whose faces carry three colours, a pair of opposite faces each (colours of both
// palettes), written by lumbra and read by orvell with `ecol`: through NX and mavrin every
// face comes back with its own colour, found by the plane it lies on.
TEST(MavrinRoundTrip, FaceColoursOfABlock) {
  scratch_dir tmp;
  const int32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const double size[3] = {10, 20, 30};
  gco_block in;
  const solidfix::solid_fixture fx = solidfix::add_block_solid(&in, size[0], size[1], size[2]);
  ASSERT_GE(fx.solid, 0);
  // The axis of the plane face `fid` lies on: the one its corners all share a coordinate of.
  auto axis_of = [](gco_block* b, int fid) {
    const auto* f = static_cast<const gco::face*>(b->slots[fid].record);
    for (int a = 0; a < 3; ++a) {
      bool same = true;
      double first = 0;
      for (int k = 0; k < face_edge_use_count(f) && same; ++k) {
        const auto* e = static_cast<const gco::edge*>(b->slots[f->edgeptr[k]].record);
        for (int v : {e->vertid[0], e->vertid[1]}) {
          const double c = static_cast<const gco::vertex*>(b->slots[v].record)->org[a];
          if (k == 0 && v == e->vertid[0]) first = c;
          same = same && std::fabs(c - first) < 1e-6;
        }
      }
      if (same) return a;
    }
    return -1;
  };
  for (int fid : fx.faces) {
    const int a = axis_of(&in, fid);
    ASSERT_GE(a, 0);
    ASSERT_EQ(add_colour_attr(&in, fid, 100, colours[a]), 0);
  }
  ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), GCO_FORM_BINARY, in.slots, in.count), 0);
  free_gco_block(&in);
  const program_log l = run(tmp, "lumbra", {tmp.file("in.gco"), tmp.file("rz")}, "lumbra.log");
  ASSERT_EQ(l.run.exit_code, 0) << l.log;
  const program_log o = run(tmp, "orvell", {tmp.file("rz"), tmp.file("part.prt"), "ecol", "confirm", "1"}, "orvell.log");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << o.log;
  const program_log m = run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back"), "confirm", "2"}, "mavrin.log");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0"}) << m.log;
  gco_block b;
  read_part(tmp.file("back"), &b, false, true);
  const std::vector<int> solids = slots_of(b, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 1u);
  const auto* s = static_cast<const gco::bsolid*>(b.slots[solids[0]].record);
  ASSERT_EQ(bsolid_face_count(s), 6);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    const int fid = s->faceid[i];
    const int a = axis_of(&b, fid);
    ASSERT_GE(a, 0) << "face " << fid;
    ++seen[a];
    int32_t system = 0, number = -1;
    ASSERT_EQ(get_colour_attr(&b, fid, &system, &number), 0) << "face " << fid;
    EXPECT_EQ(number, colours[a]) << "face " << fid << " across axis " << a;
  }
  EXPECT_EQ(seen[0] * seen[1] * seen[2], 8);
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

namespace {

// A GCO assembly: the part "bolt" (a line on layer 3, a point on layer 7) placed twice, and
// beside the placements a two-line text (height 5, line spacing 1.5) of the assembly itself.
void bolts_and_a_text(gco_block* b) {
  fixtures::add_bolt_placed_twice(b);
  gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "blockfont");
  const int32_t first[2] = {79, 75}, second[3] = {72, 105, 33};
  add_text_line(t, 2, first);
  add_text_line(t, 3, second);
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
  fixtures::add_entity(b, GCO_TEXT, 'n', t, 611);
}

}  // namespace


// A GCO assembly of a part placed twice and nothing of its own, through dresk and mavrin in
// each PMI mode: the assembly's part holds only the 3D views the read gives (the views quillon
// reads from the same part), which REZUR has no form for: they are counted in the run log and
// make no part "geom-<assembly>"; the run confirms 0 and the assembly comes back as the
// part's detail and its two dittos.
TEST(MavrinRoundTrip, TheThreeDViewsOfAnAssemblyAreCountedAndMakeNoPart) {
  for (const char* mode : {"read_pmi", "read_pmi_2"}) {
    SCOPED_TRACE(mode);
    scratch_dir tmp;
    gco_block in;
    fixtures::add_bolt_placed_twice(&in);
    ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), GCO_FORM_BINARY, in.slots, in.count), 0);
    free_gco_block(&in);
    const program_log w = run(tmp, "dresk", {tmp.file("in.gco"), tmp.file("assy"), "confirm", "1"}, "dresk.log");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("assy")}) << w.log;
    const program_log q = run(tmp, "quillon", {tmp.file("assy.prt"), tmp.file("q.gco"), mode}, "quillon.log");
    gco_block nx;
    ASSERT_GT(read_gco_file(tmp.file("q.gco").c_str(), &nx), 0) << q.log;
    const size_t views = slots_of(nx, GCO_VIEW_3D).size();
    free_gco_block(&nx);
    ASSERT_GE(views, 10u);
    ASSERT_EQ(::mkdir(tmp.file("out").c_str(), 0755), 0);
    const program_log m = run(tmp, "mavrin", {tmp.file("assy.prt"), tmp.file("out/assy"), "confirm", "3", mode}, "mavrin.log");
    EXPECT_EQ(m.run.exit_code, 0) << m.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0"}) << m.log;
    EXPECT_TRUE(has(m.log, "WARNING : " + std::to_string(views) + " 3D views not written (a REZUR part holds no 3D views)\n"))
        << m.log;
    EXPECT_FALSE(has(m.log, "Root Node Geometry Present")) << m.log;
    EXPECT_FALSE(has(read_file(tmp.file("out/assy/_ps")), "geom-"));
    struct stat st;
    EXPECT_NE(::stat(tmp.file("out/assy/geom-assy").c_str(), &st), 0);
    gco_block back;
    setenv("QV_REZUR_SEARCH_PATH", tmp.file("out").c_str(), 1);
    read_part(tmp.file("out/assy"), &back, true);
    unsetenv("QV_REZUR_SEARCH_PATH");
    EXPECT_EQ(slots_of(back, GCO_DETAIL).size(), 1u);
    EXPECT_EQ(slots_of(back, GCO_DITTO).size(), 2u);
    free_gco_block(&back);
  }
}

// A GCO assembly of a part placed twice and a two-line text of its own, through dresk and
// mavrin in each PMI mode and both GCO forms, read back with the assembly reader: the part's
// members come back field for field and its placements as they were; the assembly's own
// entities come back as the members of one more detail, "geom-<assembly>", placed at the
// identity. With `read_pmi_2` the text is the note quillon reads from the same NX part,
// field for field but for the REZUR writer's and reader's conversions (docs/round-trips.md);
// with `read_pmi` the note of strokes has no text for REZUR: mavrin names it and confirms 2.
TEST(MavrinRoundTrip, AnAssemblyWithATextInEachPmiMode) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    for (const char* mode : {"read_pmi", "read_pmi_2"}) {
      SCOPED_TRACE(std::string(mode) + (form == GCO_FORM_TEXT ? ", text form" : ", binary form"));
      const bool semantic = std::string(mode) == "read_pmi_2";
      scratch_dir tmp;
      gco_block in;
      bolts_and_a_text(&in);
      const std::string gco = tmp.file(form == GCO_FORM_TEXT ? "in.vwr" : "in.gco");
      ASSERT_EQ(write_gco_file(gco.c_str(), form, in.slots, in.count), 0);
      const program_log w = run(tmp, "dresk", {gco, tmp.file("assy"), "confirm", "1"}, "dresk.log");
      EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + tmp.file("assy")}) << w.log;
      const program_log q = run(tmp, "quillon", {tmp.file("assy.prt"), tmp.file("q.gco"), "confirm", "2", mode}, "quillon.log");
      EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"0," + tmp.file("q.gco")}) << q.log;
      ASSERT_EQ(::mkdir(tmp.file("out").c_str(), 0755), 0);
      const program_log m =
          run(tmp, "mavrin", {tmp.file("assy.prt"), tmp.file("out/assy"), "confirm", "3", mode}, "mavrin.log");
      EXPECT_EQ(m.run.exit_code, semantic ? 0 : 1) << m.log;
      EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{semantic ? "0" : "2"}) << m.log;
      EXPECT_EQ(has(m.log, "Warning: Label gco id"), !semantic) << m.log;

      gco_block nx, back;
      ASSERT_GT(read_gco_file(tmp.file("q.gco").c_str(), &nx), 0);
      setenv("QV_REZUR_SEARCH_PATH", tmp.file("out").c_str(), 1);
      read_part(tmp.file("out/assy"), &back, true);
      unsetenv("QV_REZUR_SEARCH_PATH");
      const std::vector<int> details = slots_of(back, GCO_DETAIL), dittos = slots_of(back, GCO_DITTO);
      ASSERT_EQ(details.size(), 2u) << m.log;
      ASSERT_EQ(dittos.size(), 3u) << m.log;
      // Each detail's members by type, and each ditto's detail.
      std::map<int, std::map<int, std::vector<int>>> members;
      for (int d : details) {
        const auto* det = static_cast<const gco::detail*>(back.slots[d].record);
        for (int k = 0; k < det->num_ents; ++k) members[d][type_of(back, det->ent_ids[k])].push_back(det->ent_ids[k]);
      }
      const int bolt = members[details[0]].count(GCO_POINT) ? details[0] : details[1];
      const int geom = bolt == details[0] ? details[1] : details[0];
      EXPECT_EQ(text_attr(&back, bolt, ATTR_CODE_TAG), "bolt");
      // The part's line and point, field for field.
      for (int type : {GCO_STRING, GCO_POINT}) {
        ASSERT_EQ(members[bolt][type].size(), 1u) << type;
        const int want = slots_of(in, type)[0], got = members[bolt][type][0];
        gcoread::expect_same_fields(gcoread::fields_of(type, in.slots[want].record),
                                    gcoread::fields_of(type, back.slots[got].record), 1e-12, "member " + std::to_string(type));
        EXPECT_EQ(back.slots[got].header->layer, in.slots[want].header->layer) << type;
      }
      // The placements: the two of the part as given, the assembly's own part at the identity.
      const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      std::vector<const double*> want_bolt;
      for (int d : slots_of(in, GCO_DITTO)) want_bolt.push_back(static_cast<const gco::ditto*>(in.slots[d].record)->transform);
      int placed_bolts = 0;
      for (int d : dittos) {
        const auto* got = static_cast<const gco::ditto*>(back.slots[d].record);
        EXPECT_EQ(got->scale, 1.0);
        const double* want = got->detail_id == geom ? identity : want_bolt[static_cast<size_t>(placed_bolts++)];
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(got->transform[j], want[j], 1e-9) << "ditto " << d << " " << j;
      }
      EXPECT_EQ(placed_bolts, 2);
      // The assembly's own part: its design entity and, read semantically, the note.
      EXPECT_EQ(members[geom][GCO_DESIGN].size(), 1u);
      ASSERT_EQ(members[geom][GCO_DIMENSION2].size(), semantic ? 1u : 0u) << m.log;
      if (semantic) {
        const std::vector<int> notes = slots_of(nx, GCO_DIMENSION2);
        ASSERT_EQ(notes.size(), 1u);
        const auto* read = static_cast<const gco::dimension2*>(nx.slots[notes[0]].record);
        gcoread::fields want = gcoread::fields_of(GCO_DIMENSION2, read);
        // The REZUR writer places each line's sub-text absolutely where it starts, the reader
        // spaces characters by 1.2, colours sub-texts white, names fonts from the font names
        // file (none here) and reads the orientation as relative to the view, by angle.
        const gco::Gco_char_block2* tb = read->text[0];
        // The text's spacings and place: its block origin on the last line.
        ASSERT_EQ(tb->nstxt, 2);
        EXPECT_NEAR(tb->origin[1], 2 - 5 * 1.5, 1e-9);
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(tb->stxt[k]->params.line_spacing, 1.5, 1e-9);
        for (int k = 0; k < tb->nstxt; ++k) {
          const std::string st = "text0.stxt" + std::to_string(k) + ".";
          const gco::stxt* sub = tb->stxt[k];
          const double down = (tb->nlines - sub->nline) * sub->params.height * sub->params.line_spacing;
          gcoread::field_named(want, st + "origin_in_use").i = 1;
          gcoread::field_named(want, st + "v", 0).d = tb->origin[0] - down * std::sin(tb->params.base_angle);
          gcoread::field_named(want, st + "v", 1).d = tb->origin[1] + down * std::cos(tb->params.base_angle);
          gcoread::field_named(want, st + "v", 7).d = 1.2;
          gcoread::field_named(want, st + "v", 9).i = 0xFFFFFF;
          gcoread::field_named(want, st + "font_name").s.clear();
        }
        gcoread::field_named(want, "text0.orientation_relative_to").i = 1;
        gcoread::field_named(want, "text0.text_orientation").i = 3;
        gcoread::expect_same_fields(want, gcoread::fields_of(GCO_DIMENSION2, back.slots[members[geom][GCO_DIMENSION2][0]].record),
                                    1e-9, "note");
      }
      free_gco_block(&in);
      free_gco_block(&nx);
      free_gco_block(&back);
    }
  }
}


// A REZUR part of a two-line text (made by lumbra from a GCO text: one note of a sub-text
// per line, each absolute where its line starts) through orvell and mavrin in each PMI mode.
// NX's note writer makes each absolute sub-text a note of its own, so the semantic read
// gives two notes, each the sub-text of its line at its place, field for field; the REZUR
// font 2 is NX's "full_leroy", which reads as proportional. The rendered read gives notes of
// strokes without text, which mavrin names and does not write: it completes with 1 and
// confirms 2.
TEST(MavrinRoundTrip, AMultiLineRezurTextThroughNxInEachPmiMode) {
  for (const char* mode : {"read_pmi", "read_pmi_2"}) {
    SCOPED_TRACE(mode);
    const bool semantic = std::string(mode) == "read_pmi_2";
    scratch_dir tmp;
    gco_block in;
    gco::text* t = create_text(500, 0, 1, 2, 3, 'l', 'b', 0, 'n', 5, 0, 0, 2, 0, 1.5, 1, 2, "");
    const int32_t first[2] = {79, 75}, second[3] = {72, 105, 33};
    add_text_line(t, 2, first);
    add_text_line(t, 3, second);
    for (int r = 0; r < 3; ++r) t->orient[r][r] = 1;
    fixtures::add_entity(&in, GCO_TEXT, 'n', t, 611);
    const double line[6] = {0, 0, 0, 4, 0, 0};
    fixtures::add_entity(&in, GCO_STRING, 'n', create_string({{302, 2, line}, {304, 0, nullptr}}), 601);
    ASSERT_EQ(write_gco_file(tmp.file("in.gco").c_str(), GCO_FORM_BINARY, in.slots, in.count), 0);
    free_gco_block(&in);
    const program_log l = run(tmp, "lumbra", {tmp.file("in.gco"), tmp.file("rz")}, "lumbra.log");
    ASSERT_EQ(l.run.exit_code, 0) << l.log;
    const program_log o = run(tmp, "orvell", {tmp.file("rz"), tmp.file("part.prt"), "confirm", "1"}, "orvell.log");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"}) << o.log;
    const program_log m = run(tmp, "mavrin", {tmp.file("part.prt"), tmp.file("back"), "confirm", "2", mode}, "mavrin.log");
    EXPECT_EQ(m.run.exit_code, semantic ? 0 : 1) << m.log;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{semantic ? "0" : "2"}) << m.log;
    EXPECT_EQ(has(m.log, "Warning: Label gco id"), !semantic) << m.log;
    gco_block a, b;
    read_part(tmp.file("rz"), &a);
    read_part(tmp.file("back"), &b);
    const std::vector<int> sent = slots_of(a, GCO_DIMENSION2), back = slots_of(b, GCO_DIMENSION2);
    ASSERT_EQ(sent.size(), 1u);
    const auto* note = static_cast<const gco::dimension2*>(a.slots[sent[0]].record);
    ASSERT_EQ(note->ntext, 1);
    ASSERT_EQ(note->text[0]->nstxt, 2);
    ASSERT_EQ(back.size(), semantic ? 2u : 0u) << m.log;
    for (size_t k = 0; k < back.size(); ++k) {
      SCOPED_TRACE("line " + std::to_string(k + 1));
      // The note of one line: that line's sub-text alone, the block at its origin.
      const gco::stxt* sub = note->text[0]->stxt[k];
      const gcoread::fields whole = gcoread::fields_of(GCO_DIMENSION2, note);
      const std::string own = "text0.stxt" + std::to_string(k) + ".";
      gcoread::fields want;
      for (gcoread::field f : whole.list) {
        if (f.name.rfind("text0.stxt", 0) == 0 && f.name.rfind(own, 0) != 0) continue;
        if (f.name.rfind(own, 0) == 0) f.name = "text0.stxt0." + f.name.substr(own.size());
        want.list.push_back(f);
      }
      gcoread::field_named(want, "text0.nlines").i = 1;
      gcoread::field_named(want, "text0.nstxt").i = 1;
      gcoread::field_named(want, "text0.stxt0.nline").i = 1;
      gcoread::field_named(want, "text0.origin[0]").d = sub->origin.x;
      gcoread::field_named(want, "text0.origin[1]").d = sub->origin.y;
      gcoread::field_named(want, "text0.c", 3).i = 'y';
      gcoread::expect_same_fields(want, gcoread::fields_of(GCO_DIMENSION2, b.slots[back[k]].record), 1e-9, "note");
    }
    free_gco_block(&a);
    free_gco_block(&b);
  }
}
