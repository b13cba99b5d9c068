// The figure pass with procedural solids: figure parts read from disk as the members of
// their details, stock-number and 47010 renames, procedure files along the search path,
// layer parameter files, route lines in figure coordinates, the HVAC "parent" figure,
// figures that cannot be found, and piping library parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/shapes/procedural_figures.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

using rezur_fixture::entity;

constexpr double kMm = 0.1;    // unit real of a millimetre part (cm per unit)
constexpr double kInch = 2.54;

class ProceduralFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_masks();
    reset_rezur_record_layer();
    reset_plant_design_state();
    reset_rezur_reader();
    read_options.procedural_sols = 1;
    // The plant design look-up of every part read has nothing to find here.
    plant_design_files.directories_file = "set";
    plant_design_files.layer_parameter_files.assign(256, std::string());
    plant_design_files.layers_cleared = true;
    run_options.units_factor = 1.0;
    setenv("QV_REZUR_SEARCH_PATH", dir_.path.c_str(), 1);
    setenv("QVC_TEMP_DIR", dir_.path.c_str(), 1);
    progress_log.name = dir_.file("progress.log");
    progress_log.debug = 1;
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    free_gco_block(&block_);
    reset_plant_design_state();
    reset_progress_log();
    reset_options();
    reset_rezur_record_layer();
    reset_rezur_reader();
    unsetenv("QV_REZUR_SEARCH_PATH");
    unsetenv("QVC_TEMP_DIR");
  }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("progress.log"));
  }
  bool logged(const std::string& line) { return log().find(line) != std::string::npos; }
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = dir_.file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    testsupport::write_file(p, text);
    return p;
  }
  // A figure part folder under the search folder holding points (on layer 3).
  void write_figure(const std::string& name, double unit_real, const std::vector<std::array<double, 3>>& points) {
    rezur_fixture::part p;
    p.precision = 2;
    p.unit_real = unit_real;
    p.model.push_back(rezur_fixture::part_header());
    for (const auto& xyz : points) {
      entity e;
      e.type = 2;
      e.layer = 3;
      e.subs = {rezur_fixture::reals_sub(1056, {xyz[0], xyz[1], xyz[2]}, 2)};
      p.model.push_back(e);
    }
    std::filesystem::create_directories(dir_.file(name));
    ASSERT_EQ(rezur_fixture::write_part_folder(dir_.file(name), rezur_fixture::build_pd(p)), 0);
  }
  int add(int id, int type, int layer, void* record, char sub = 'n') {
    if (block_.count >= block_.capacity) {
      EXPECT_EQ(grow_gco_block(&block_, 16), 0);
    }
    gco_slot& s = block_.slots[block_.count];
    s.id = id;
    s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', sub);
    s.record = record;
    return block_.count++;
  }
  // The placing part: its design entity (mm) first.
  void start_part() { add(1, GCO_DESIGN, 0, create_design(900, dir_.file("top/_pd").c_str(), 4, 0, 0, 1.0)); }
  int add_figure(int miptr, const char* tag, int layer) {
    const int d = add(miptr, GCO_DETAIL, layer, create_detail(0));
    add_tag_attr(&block_, d, tag);
    return d;
  }
  // An instance p -> p M + t (M by rows).
  int add_instance(int miptr, int detail, const std::array<double, 12>& m) {
    return add(miptr, GCO_DITTO, 0, create_ditto(2710, detail, 1.0, m.data()));
  }
  const gco::detail* detail(int index) { return static_cast<const gco::detail*>(block_.slots[index].record); }
  std::vector<int> members_of_type(int index, int type) {
    std::vector<int> out;
    const gco::detail* d = detail(index);
    for (int k = 0; d && k < d->num_ents; ++k) {
      const gco_slot& s = block_.slots[d->ent_ids[k]];
      if (s.header && s.header->type == type) out.push_back(d->ent_ids[k]);
    }
    return out;
  }
  // Extent of the vertices that carry the figure's MIPTR: lo, hi.
  std::array<double, 6> vertex_extent(int miptr) {
    std::array<double, 6> e = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (int k = 0; k < block_.count; ++k) {
      const gco_slot& s = block_.slots[k];
      if (s.id != miptr || !s.header || s.header->type != GCO_VERTEX || !s.record) continue;
      const double* o = static_cast<const gco::vertex*>(s.record)->org;
      for (int c = 0; c < 3; ++c) {
        e[c] = std::min(e[c], o[c]);
        e[3 + c] = std::max(e[3 + c], o[c]);
      }
    }
    return e;
  }
  bool removed(int index) {
    const gco_slot& s = block_.slots[index];
    return s.id < 0 && (!s.header || s.header->type == 0) && !s.record;
  }

  testsupport::scratch_dir dir_;
  gco_block block_;
};

constexpr std::array<double, 12> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// An inch figure part placed twice in a mm part: its points become the detail's members,
// scaled to millimetres, with the detail's MIPTR, layer and attributes; the instances stay
// and the figure's design entity does not come along.
TEST_F(ProceduralFigures, FigurePartBecomesTheDetailMembers) {
  write_figure("pump", kInch, {{1, 2, 3}, {0, 0, 1}});
  start_part();
  const int d = add_figure(7, "PUMP", 12);
  const int i1 = add_instance(8, d, {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0});
  const int i2 = add_instance(9, d, kIdentity);
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  const std::vector<int> points = members_of_type(d, GCO_POINT);
  ASSERT_EQ(points.size(), 2u) << log();
  ASSERT_EQ(detail(d)->num_ents, 2) << "no design entity among the members";
  const auto* p = static_cast<const gco::point*>(block_.slots[points[0]].record);
  EXPECT_NEAR(p->x, 25.4, 1e-9);
  EXPECT_NEAR(p->y, 50.8, 1e-9);
  EXPECT_NEAR(p->z, 76.2, 1e-9);
  for (int m : points) {
    EXPECT_EQ(block_.slots[m].id, 7);
    EXPECT_EQ(block_.slots[m].header->layer, 12);
    std::string tag;
    EXPECT_EQ(get_tag_attr(&block_, m, tag), 0);
    EXPECT_EQ(tag, "PUMP");
  }
  for (int k : {i1, i2}) EXPECT_EQ(block_.slots[k].header->type, GCO_DITTO);
  EXPECT_DOUBLE_EQ(run_options.units_factor, 1.0) << "the part's units come back";
  EXPECT_EQ(rezur_reading_figure_part, 0);
  EXPECT_TRUE(logged("NFIG DETAIL was generated\n"));
  EXPECT_EQ(run_status.read_status, 0);
}

// STOCKNO V-100 with 47010 VALVE-A: the part is searched under the TAG's name, the box of
// the stock number's procedure file and parameter row joins the members, the TAG ends as
// VALVE-A. A STOCKNO of dots and blanks renames nothing.
TEST_F(ProceduralFigures, StockNumberRenamesAndProcedureShapes) {
  write_figure("valve", kMm, {{0, 0, 0}});
  write("_bcd/v-100", "UNITS = MM\nshape=box,l=t1,w=t2,h=t3\n");
  plant_design_files.parameter_file = write("params", "UNITS = MM\nV-100 10,4,2\n");
  start_part();
  const int d = add_figure(20, "VALVE", 4);
  add_text_attribute_u(&block_, d, ATTR_CODE_STOCKNO, "STOCKNO", "V-100");
  add_text_attribute_u(&block_, d, ATTR_CODE_STOCKNO_TAG, "", "VALVE-B");
  add_text_attribute_u(&block_, d, ATTR_CODE_STOCKNO_TAG, "", "VALVE-A");
  add_instance(21, d, kIdentity);
  const int plain = add_figure(30, "VALVE", 4);
  add_text_attribute_u(&block_, plain, ATTR_CODE_STOCKNO, "STOCKNO", " . ");
  add_instance(31, plain, kIdentity);
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);

  std::string tag;
  ASSERT_EQ(get_tag_attr(&block_, d, tag), 0);
  EXPECT_EQ(tag, "VALVE-A");
  EXPECT_TRUE(logged("Figure name VALVE changed by STOCKNO property to V-100\n"));
  ASSERT_EQ(members_of_type(d, GCO_BSOLID).size(), 1u);
  EXPECT_EQ(members_of_type(d, GCO_POINT).size(), 1u);
  // The box: 10 along X from the origin, 4 by 2 centred on it.
  const std::array<double, 6> e = vertex_extent(20);
  const std::array<double, 6> want = {0, -2, -1, 10, 2, 1};
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(e[c], want[c], 1e-9) << c;
  for (int m : members_of_type(d, GCO_BSOLID)) EXPECT_EQ(block_.slots[m].header->layer, 4);

  ASSERT_EQ(get_tag_attr(&block_, plain, tag), 0);
  EXPECT_EQ(tag, "VALVE");
  EXPECT_TRUE(members_of_type(plain, GCO_BSOLID).empty()) << "no procedure file for valve";
  EXPECT_EQ(members_of_type(plain, GCO_POINT).size(), 1u);
  EXPECT_TRUE(logged("DEBUG process_procedural_solids - find procedure file valve\n"));
}

// A layer parameter file serves the figure on its layer only; the next figure, and the
// run afterwards, see the run's parameter file.
TEST_F(ProceduralFigures, LayerParameterFileForOneFigure) {
  write_figure("blk", kMm, {{0, 0, 0}});
  write("_bcd/blk", "UNITS = MM\nshape=box,l=t1,w=t1,h=t1\n");
  const std::string run_file = write("params", "UNITS = MM\nBLK 20\n");
  const std::string layer_file = write("params5", "UNITS = MM\nBLK 6\n");
  plant_design_files.parameter_file = run_file;
  plant_design_files.layer_parameter_files[5] = layer_file;
  start_part();
  const int a = add_figure(40, "BLK", 5);
  add_instance(41, a, kIdentity);
  const int b = add_figure(50, "BLK", 6);
  add_instance(51, b, kIdentity);
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  EXPECT_NEAR(vertex_extent(40)[3], 6.0, 1e-9);
  EXPECT_NEAR(vertex_extent(40)[4], 3.0, 1e-9);
  EXPECT_NEAR(vertex_extent(50)[3], 20.0, 1e-9);
  EXPECT_NEAR(vertex_extent(50)[4], 10.0, 1e-9);
  EXPECT_EQ(plant_design_files.parameter_file, run_file);
  const std::string text = log();
  EXPECT_NE(text.find("DEBUG process_procedural_solids - setting parameter_file to " + layer_file + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("DEBUG process_procedural_solids - resetting parameter_file to " + run_file + "\n"),
            std::string::npos);
  EXPECT_EQ(text.find("- setting parameter_file to " + run_file + "\n"), std::string::npos);
}

// Route lines ending at the figure's CNODEs are copied into the figure's coordinates
// (the first instance undone) and join the members; other strings do not.
TEST_F(ProceduralFigures, RouteLinesInFigureCoordinates) {
  write_figure("tee", kMm, {{0, 0, 0}});
  start_part();
  const int d = add_figure(60, "TEE", 2);
  // First instance: 90 degrees about Z, then (100, 0, 0).
  add_instance(61, d, {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0});
  add_instance(62, d, kIdentity);
  const int cnode = add(70, GCO_POINT, 1, create_point(100, 100, 5, 0));
  const int32_t parent = 60;
  add_int_arr_attribute_u(&block_, cnode, ATTR_CODE_PARENT_NFIG_MIPTR, "PARENT_NFIG_MIPTR", 1, &parent);
  auto line = [&](int id, bool route, int32_t node) {
    const double pts[6] = {100, 5, 0, 100, 25, 0};
    gco::string_item items[2] = {{302, 2, pts}, {304, 0, nullptr}};
    const int s = add(id, GCO_STRING, 1, create_string(items, 2));
    if (route) {
      attribute_group g;
      g.code = ATTR_CODE_ROUTE_LINE;
      g.name = "";
      g.kind = 'n';
      attributes* l = create_attributes(1902, 1, &g);
      attach_attributes(&block_, s, l);
      free_attributes(&l);
    }
    add_int_arr_attribute_u(&block_, s, ATTR_CODE_NLINE_CNODE_MIPTRS, "NLINE_CNODE_MIPTRS", 1, &node);
    return s;
  };
  const int route = line(71, true, 70);
  line(72, false, 70);  // no 47106: not a route line
  line(73, true, 99);   // another CNODE
  int count = -1;
  std::vector<int> lines;
  ASSERT_EQ(collect_nfig_route_lines(&block_, d, &count, lines), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(lines[0], route);
  EXPECT_EQ(collect_nfig_route_lines(&block_, cnode, &count, lines), -1);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  const std::vector<int> strings = members_of_type(d, GCO_STRING);
  ASSERT_EQ(strings.size(), 1u);
  const auto* s = static_cast<const gco::string*>(block_.slots[strings[0]].record);
  ASSERT_EQ(s->nsections, 1);
  // (100, 5, 0) less (100, 0, 0) is (0, 5, 0); back through the rotation: (5, 0, 0).
  const double want[6] = {5, 0, 0, 25, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(s->sections[0].points[k], want[k], 1e-9) << k;
  EXPECT_EQ(block_.slots[route].header->type, GCO_STRING) << "the part's own line stays";
}

// HVAC: a figure named PARENT that the search finds goes, with its instances, unread.
// A figure that cannot be found goes too, as an error; CVAEC. names take the values.
TEST_F(ProceduralFigures, ParentNotFoundAndCvaecNames) {
  write_figure("parent", kMm, {{0, 0, 0}});
  write_figure("cvaec/valve", kMm, {{1, 1, 1}});
  read_options.plant_design_kind = 2;
  start_part();
  const int par = add_figure(80, "PARENT", 1);
  const int pi = add_instance(81, par, kIdentity);
  const int lost = add_figure(82, "GONE", 1);
  const int li = add_instance(83, lost, kIdentity);
  write_figure("", kMm, {{0, 0, 0}});  // the search folder is a part itself
  const int unnamed = add(86, GCO_DETAIL, 1, create_detail(0));
  const int ui = add_instance(87, unnamed, kIdentity);
  const int cv = add_figure(84, "CVAEC.VALVE", 1);
  add_instance(85, cv, kIdentity);
  const double plist[2] = {50, 2.5};
  add_double_attribute_u(&block_, cv, ATTR_CODE_PLIST, "PLIST", 2, plist);
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  for (int k : {par, pi, lost, li, unnamed, ui}) EXPECT_TRUE(removed(k)) << k;
  const std::string text = log();
  EXPECT_EQ(text.find("Read cadds figure " + dir_.file("parent")), std::string::npos);
  EXPECT_NE(text.find("Error in figure processing - figure gone (miptr 82) not found\n"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
  std::string tag;
  ASSERT_EQ(get_tag_attr(&block_, cv, tag), 0);
  EXPECT_EQ(tag, "CVAEC.VALVE-50-2.5");
  EXPECT_NE(text.find("Renaming DETAIL MIPTR 84 to CVAEC.VALVE-50-2.5\n"), std::string::npos);
  EXPECT_EQ(members_of_type(cv, GCO_POINT).size(), 1u);
}

// With routed grouping a figure that cannot be found takes the part's own entities that
// the NFIG report lists for it: the last block of the report, not a mapped one.
TEST_F(ProceduralFigures, RoutedGroupingTakesReportMembers) {
  read_options.routed_grouping = 1;
  start_part();
  const int d = add_figure(90, "NOWHERE", 1);
  add_instance(91, d, kIdentity);
  const int a = add(92, GCO_POINT, 1, create_point(100, 1, 0, 0));
  const int b = add(93, GCO_POINT, 1, create_point(100, 2, 0, 0));
  const int c = add(94, GCO_POINT, 1, create_point(100, 3, 0, 0));
  write("top.figReport",
        "NFIG MIPTR 90  NAME \"NOWHERE\" MAPS TO X\n MIPTR 94\n"
        "NFIG MIPTR 5  NAME \"OTHER\"\n MIPTR 92\n"
        "NFIG MIPTR 90  NAME \"NOWHERE\"\n MIPTR 93\n MIPTR 92\n MIPTR 93\n");
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  ASSERT_EQ(detail(d)->num_ents, 2);
  EXPECT_EQ(detail(d)->ent_ids[0], b);
  EXPECT_EQ(detail(d)->ent_ids[1], a);
  EXPECT_EQ(block_.slots[a].header->subordinate, 'g');
  EXPECT_EQ(block_.slots[c].header->subordinate, 'n');
  EXPECT_EQ(has_attr_code(&block_, d, ATTR_CODE_EXTENDED_NFIG), -2);
  EXPECT_TRUE(logged("DETAIL gcoid 1 NFIG MIPTR 90 extended geometry was added\n"));
  EXPECT_EQ(run_status.read_status, 0);
}

// Figures left without members: one naming the part being read (not read again), one
// whose part does not read; a failing procedure file keeps its shapes and route lines out
// but the figure part's entities in.
TEST_F(ProceduralFigures, FiguresLeftWithoutMembers) {
  write_figure("top", kMm, {{0, 0, 0}});
  std::filesystem::create_directories(dir_.file("broken"));
  write("broken/_pd", "not a part");
  write_figure("bad", kMm, {{0, 0, 0}});
  write("_bcd/bad", "UNITS = MM\nshape=box,l=1,w=1,h=1\nshape=box\n");
  start_part();
  const int own = add_figure(95, "TOP", 1);
  add_instance(96, own, kIdentity);
  const int broken = add_figure(97, "BROKEN", 1);
  add_instance(98, broken, kIdentity);
  const int bad = add_figure(99, "BAD", 1);
  add_instance(100, bad, kIdentity);
  ASSERT_EQ(process_procedural_solids(&block_, dir_.file("top").c_str(), nullptr), 0);
  EXPECT_EQ(detail(own)->num_ents, 0);
  EXPECT_TRUE(logged("recursive refernced figure top (miptr 95) not included\n"));
  EXPECT_EQ(block_.slots[broken].header->type, GCO_DETAIL);
  EXPECT_EQ(detail(broken)->num_ents, 0);
  EXPECT_EQ(members_of_type(bad, GCO_POINT).size(), 1u);
  EXPECT_TRUE(members_of_type(bad, GCO_BSOLID).empty());
}

// pd_piping_lib: the part read from disk is generated from the procedure file of its
// name in the search folder's _bcd; without one nothing is made and nothing fails; a
// path without a name is an error.
TEST_F(ProceduralFigures, PipingLibraryPart) {
  read_options.plant_library_kind = 1;
  read_options.plant_stock_number = "P100";
  read_options.plant_stock_number_set = true;
  write_figure("flange", kMm, {});
  write("_bcd/flange", "UNITS = MM\nshape=box,l=t1,w=t1,h=t1\n");
  plant_design_files.parameter_file = write("params", "UNITS = MM\nP100 8\n");
  testing::internal::CaptureStdout();
  ASSERT_EQ(read_rezur_part(dir_.file("flange").c_str(), &block_), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("PROCEDURAL SOLIDS WERE CREATED\n"), std::string::npos);
  int solids = 0, details = 0;
  for (int k = 0; k < block_.count; ++k) {
    const gco_slot& s = block_.slots[k];
    if (!s.header || s.id < 0) continue;
    solids += s.header->type == GCO_BSOLID;
    if (s.header->type == GCO_DETAIL) {
      ++details;
      std::string tag;
      EXPECT_EQ(get_tag_attr(&block_, k, tag), 0);
      EXPECT_EQ(tag, "P100");
    }
  }
  EXPECT_EQ(solids, 1);
  EXPECT_EQ(details, 1);
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k < block_.count; ++k)
    if (block_.slots[k].header && block_.slots[k].header->type == GCO_VERTEX && block_.slots[k].record) {
      lo = std::min(lo, static_cast<const gco::vertex*>(block_.slots[k].record)->org[1]);
      hi = std::max(hi, static_cast<const gco::vertex*>(block_.slots[k].record)->org[1]);
    }
  EXPECT_NEAR(hi - lo, 8.0, 1e-9);

  free_gco_block(&block_);
  write_figure("blind", kMm, {});
  ASSERT_EQ(read_rezur_part(dir_.file("blind").c_str(), &block_), 0) << "no procedure file";
  for (int k = 0; k < block_.count; ++k)
    if (block_.slots[k].header) {
      EXPECT_NE(block_.slots[k].header->type, GCO_BSOLID);
    }
  EXPECT_EQ(process_procedural_solids(&block_, "x", nullptr), -1);
  EXPECT_TRUE(logged("Error - Cannot obtain Procedure File name from Nfig name\n"));
}

}  // namespace
