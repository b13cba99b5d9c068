// Routed parts read end to end: piping, HVAC and electrical networks written by the fixture
// writer and read with the system options turn their centrelines into pipe, duct and cable
// solids that carry the NLINE's MIPTR and attributes; each solid is checked against its
// closed form through the topology check and Open CASCADE.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/rezur/routed_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

constexpr double kPi = 3.14159265358979323846;

using member_list = std::vector<std::pair<int, int>>;

using inside_fn = std::function<bool(const double*)>;

class RoutedPart : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    reset_plant_design_state();
    // The plant design look-up has nothing to find here.
    plant_design_files.directories_file = "set";
    plant_design_files.layer_parameter_files.assign(256, std::string());
    plant_design_files.layers_cleared = true;
    testsupport::write_file(dir.file("props"), routed_property_definitions());
    testsupport::write_file(dir.file("figure_map"), "");
    setenv("QVCDATAPROP", dir.file("props").c_str(), 1);
    setenv("QV_PATTERN_MAP_FILE", dir.file("figure_map").c_str(), 1);
    setenv("QV_REZUR_SEARCH_PATH", dir.path.c_str(), 1);
    setenv("QVC_TEMP_DIR", dir.path.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QVCDATAPROP");
    unsetenv("QV_PATTERN_MAP_FILE");
    unsetenv("QV_REZUR_SEARCH_PATH");
    unsetenv("QVC_TEMP_DIR");
    reset_plant_design_state();
    rezur_read_test::TearDown();
  }
  // Writes the part, parses the command line words and reads the part into a fresh block.
  // [out] the log written by this read.
  int read(const part& p, const std::vector<std::string>& words, std::string& read_log,
           const std::string& name = "routed") {
    free_gco_block(&block);
    reset_rezur_reader();
    const std::string folder = dir.file(name);
    EXPECT_EQ(write_part_folder(folder, build_pd(p)), 0);
    std::vector<std::string> args = {"orvell", folder, "out.prt"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string mask;
    EXPECT_EQ(parse_options(static_cast<int>(args.size()), argv.data(), mask), 0);
    const size_t before = run_log().size();
    const int r = read_rezur_part(folder.c_str(), &block);
    read_log = run_log().substr(before);
    return r;
  }
  int slot_of(int miptr, int type) const {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id == miptr && block.slots[i].header && block.slots[i].header->type == type) return i;
    return -1;
  }
  std::vector<int> solids_of(int miptr) const {
    std::vector<int> v;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id == miptr && block.slots[i].header && block.slots[i].header->type == GCO_BSOLID)
        v.push_back(i);
    return v;
  }
  // The entity of the type whose TAG is name; -1 when none.
  int named(const std::string& name, int type) {
    for (int i = 0; i < block.count; ++i) {
      std::string t;
      if (block.slots[i].header && block.slots[i].header->type == type && get_tag_attr(&block, i, t) == 0 &&
          t == name)
        return i;
    }
    return -1;
  }
  // The MIPTRs and types of a detail's members.
  std::vector<std::pair<int, int>> held(int detail) const {
    std::vector<std::pair<int, int>> v;
    const auto* d = static_cast<const gco::detail*>(block.slots[detail].record);
    for (int k = 0; k < d->num_ents; ++k)
      v.emplace_back(block.slots[d->ent_ids[k]].id, block.slots[d->ent_ids[k]].header->type);
    return v;
  }
  std::vector<int32_t> ints(int slot, int code) {
    int index = -1;
    std::vector<int32_t> v(16, 0);
    int n = 16;
    if (find_attr_by_code(&block, slot, code, &index) != 0 || get_attr_ints(&block, slot, index, &n, v.data()) != 0)
      return {};
    v.resize(static_cast<size_t>(n));
    return v;
  }
  bool has(int slot, int code) {
    int index = -1;
    return find_attr_by_code(&block, slot, code, &index) == 0;
  }
  // The one solid of `miptr` (or its k-th) is sound, of the volume, with its MIPTR, the
  // generated mark and the success line in the log; size_code > 0: it carries that
  // property and the node pointers its NLINE was read with. caps_in_bore: caps the checker
  // samples inside a thin bore.
  void expect_solid(int miptr, size_t k, double volume, double size, const inside_fn& inside,
                    const std::string& read_log, int size_code, int caps_in_bore = 0) {
    SCOPED_TRACE("miptr " + std::to_string(miptr) + " solid " + std::to_string(k));
    const std::vector<int> s = solids_of(miptr);
    ASSERT_GT(s.size(), k) << read_log;
    const int id = s[k];
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block, id, size, inside, true);
    EXPECT_EQ(r.topology, 0) << read_log;
    EXPECT_EQ(r.inward_faces, caps_in_bore);
    EXPECT_TRUE(r.valid) << r.why;
    EXPECT_NEAR(r.volume, volume, 1e-5 * volume);
    EXPECT_EQ(ints(id, 121213), std::vector<int32_t>{0});
    const int nline = slot_of(miptr, GCO_STRING);
    ASSERT_GE(nline, 0) << "the centreline is kept";
    if (size_code > 0) {
      EXPECT_TRUE(has(id, size_code));
      EXPECT_EQ(ints(id, 170209), ints(nline, 170209));
      EXPECT_EQ(ints(id, 170209).size(), 2u);
    } else {
      EXPECT_FALSE(has(id, 170209));
    }
    EXPECT_NE(read_log.find("REZUR miptr " + std::to_string(miptr) + " written to GCO Brep " + std::to_string(id) + "\n"),
              std::string::npos);
  }
};

// Along the axis a + t d (d a unit vector) for 0 < t < L: between the radii.
inside_fn tube(const std::vector<double>& a, const std::vector<double>& d, double L, double outer, double inner) {
  return [=](const double* q) {
    const double w[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
    const double t = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
    const double rho = std::hypot(w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]);
    return t > 0 && t < L && rho < outer && rho > inner - 1e-6;
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RoutedPart, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RoutedPart, PipingRunsBecomePipesRodsBendsAndOneMitredRun) {
  ASSERT_EQ(write_part_folder(dir.file("flange"), build_pd(routed_fitting_part(prec()))), 0);
  struct row {
    std::vector<std::string> words;
    double inner;  // bore of the pipes
  };
  const row rows[] = {{{"piping"}, 40}, {{"piping", "routed_no_in"}, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.words.back());
    std::string l;
    ASSERT_EQ(read(routed_piping_part(prec()), r.words, l), 0) << l;
    const double ring = 50 * 50 - r.inner * r.inner;
    expect_solid(3, 0, kPi * ring * 300, 300, tube({0, 0, 0}, {1, 0, 0}, 300, 50, r.inner), l,
                 routed_property::outside_diameter);
    // The bend: a quarter ring of radius 100 about (300, 100, 0).
    const auto bend = [&](const double* q) {
      const double rho = std::hypot(q[0] - 300, q[1] - 100), d = std::hypot(rho - 100, q[2]);
      return q[0] > 300 && q[1] < 100 && d < 50 && d > r.inner - 1e-6;
    };
    expect_solid(5, 0, kPi * ring * (kPi / 2 * 100), 100, bend, l, routed_property::bend);
    for (int i = 0; i < block.count; ++i) {
      const entity_header* h = block.slots[i].header;
      if (h && h->type == GCO_CONIC && block.slots[i].id == 5) {
        EXPECT_EQ(h->subordinate, 'g') << "only the solid's edge curves, no arc " << i;
      }
    }
    // PLIST 30 over the diameter: a rod, whatever the bore option says.
    expect_solid(7, 0, kPi * 15 * 15 * 300, 300, tube({400, 100, 0}, {0, 1, 0}, 300, 15, 0), l, routed_property::plist);
    // Three points: one solid of radius 20, mitred at (400, 600, 0) on the plane x + y = 1000.
    const auto run = [](const double* q) {
      const double side = q[0] + q[1] - 1000;
      const bool leg1 = side < 0 && q[1] > 400 && std::hypot(q[0] - 400, q[2]) < 20;
      const bool leg2 = side > 0 && q[0] < 600 && std::hypot(q[1] - 600, q[2]) < 20;
      return leg1 || leg2;
    };
    SCOPED_TRACE("single route");
    const std::vector<int> s9 = solids_of(9);
    ASSERT_EQ(s9.size(), 1u) << l;
    expect_solid(9, 0, kPi * 400 * 400, 200, run, l, routed_property::outside_diameter);
    EXPECT_EQ(ints(s9[0], 170209), (std::vector<int32_t>{8, 10}));
    for (int m : {3, 5, 7}) EXPECT_EQ(solids_of(m).size(), 1u) << m;
    EXPECT_TRUE(solids_of(2).empty());
    EXPECT_EQ(l.find("Warning: failed to create pipe as single route.\n"), std::string::npos);
    // The network as read: node links, the fitting, the terminator and the label.
    const int b = slot_of(4, GCO_POINT);
    ASSERT_GE(b, 0);
    EXPECT_EQ(ints(b, 7032009), (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(ints(b, 160309), std::vector<int32_t>{11});
    EXPECT_TRUE(has(slot_of(6, GCO_POINT), routed_property::terminator));
    EXPECT_EQ(ints(slot_of(3, GCO_STRING), 120309), std::vector<int32_t>{12});
    EXPECT_GE(slot_of(11, GCO_DITTO), 0) << l;
    EXPECT_GE(slot_of(12, GCO_DIMENSION2), 0) << l;
    // The fitting's detail holds the figure part's point.
    const int fitting = slot_of(11, GCO_DETAIL);
    ASSERT_GE(fitting, 0) << l;
    const auto* d = static_cast<const gco::detail*>(block.slots[fitting].record);
    ASSERT_EQ(d->num_ents, 1);
    EXPECT_EQ(block.slots[d->ent_ids[0]].header->type, GCO_POINT);
  }
}

TEST_P(RoutedPart, HvacSizeTextsBecomeDucts) {
  std::string l;
  ASSERT_EQ(read(routed_hvac_part(prec()), {"hvac"}, l), 0) << l;
  const int size = routed_property::hvac_size;
  // 200 x 100 with a 1 mm wall along x; the checker's cap samples fall in the bore.
  expect_solid(3, 0, (200.0 * 100 - 198.0 * 98) * 400, 400, nullptr, l, size, 2);
  // Round ducts have a 1 mm wall too: their caps are sampled in the bore as well.
  expect_solid(5, 0, kPi * (75 * 75 - 74 * 74) * 300, 300, tube({400, 0, 0}, {0, 1, 0}, 300, 75, 74), l, size, 2);
  expect_solid(7, 0, kPi * (76.2 * 76.2 - 75.2 * 75.2) * 500, 500, tube({400, 300, 0}, {0, 0, 1}, 500, 76.2, 75.2),
               l, size, 2);
  // "12.5MM": 12, then no unit word, so part units.
  expect_solid(9, 0, kPi * (36 - 25) * 300, 300, tube({400, 300, 500}, {1, 0, 0}, 300, 6, 5), l, size, 2);
  for (int m : {3, 5, 7, 9}) EXPECT_EQ(solids_of(m).size(), 1u) << m;
  // One route without a label: one spool piece of the four ducts, named after the part.
  const int piece = named("HVAC-routed-SPOOL0PIECE0", GCO_DETAIL);
  ASSERT_GE(piece, 0) << l;
  EXPECT_EQ(held(piece), (member_list{{3, GCO_BSOLID}, {5, GCO_BSOLID}, {7, GCO_BSOLID}, {9, GCO_BSOLID}}));
  const int top = named("HVAC-routed-SPOOL0", GCO_DITTO);
  ASSERT_GE(top, 0);
  EXPECT_EQ(block.slots[top].header->subordinate, 'n');
}

// Style 1 also names the model by pipelines, the part's name giving the area DA12 and the
// system XYZ; the one route's NLINEs share their nodes, so its trays form one spool piece.
TEST_P(RoutedPart, ElectricalStyle1ShapesBecomeTrays) {
  std::string l;
  ASSERT_EQ(read(routed_electrical_part(prec()), {"elec", "style1"}, l, "abc-da12xyz-1"), 0) << l;
  const double section = 40.0 * 20 - 38.0 * 18;
  // Four points: the segments of 100 get a tray each, the one of 5 none; the NLINE's
  // attributes go to the last one.
  ASSERT_EQ(solids_of(3).size(), 2u) << l;
  const int shape = routed_property::elec_shape;
  expect_solid(3, 0, section * 100, 100, nullptr, l, 0, 2);
  expect_solid(3, 1, section * 100, 100, nullptr, l, shape, 2);
  EXPECT_NE(l.find("Number of segment locations = 4\n"), std::string::npos);
  expect_solid(5, 0, section * 200, 200, nullptr, l, shape, 2);
  EXPECT_NE(l.find("Duct MIPTR 5 gcoid " + std::to_string(slot_of(5, GCO_STRING)) + " size deduction ignored\n"),
            std::string::npos);
  EXPECT_TRUE(solids_of(7).empty());
  EXPECT_NE(l.find("Duct MIPTR 7 gcoid " + std::to_string(slot_of(7, GCO_STRING)) + " MITR size undefined - ignored\n"),
            std::string::npos);
  const int piece = named("ELECTRICAL-DA12-XYZ-MIPTR3", GCO_DETAIL);
  ASSERT_GE(piece, 0) << l;
  EXPECT_EQ(held(piece), (member_list{{3, GCO_BSOLID}, {3, GCO_BSOLID}, {5, GCO_BSOLID}}));
  // The piece is the pipeline's only member: no pipeline detail, the piece stays free.
  const int piece_ditto = named("ELECTRICAL-DA12-XYZ-MIPTR3", GCO_DITTO);
  ASSERT_GE(piece_ditto, 0);
  EXPECT_EQ(block.slots[piece_ditto].header->subordinate, 'n');
  EXPECT_EQ(named("ELECTRICAL-DA12-XYZ-0", GCO_DETAIL), -1);
}

// Pipeline naming of an electrical system follows the data style, not the solid library:
// without style 1 no route is traced and nothing is named.
TEST_P(RoutedPart, ElectricalSolidLibraryWithoutStyle1NamesNoPipelines) {
  std::string l;
  ASSERT_EQ(read(routed_electrical_part(prec()), {"elec", "solid_library"}, l, "abc-da12xyz-1"), 0) << l;
  ASSERT_GE(slot_of(3, GCO_STRING), 0) << l;
  EXPECT_EQ(l.find("Next CNODE check MIPTR"), std::string::npos) << l;
  for (int i = 0; i < block.count; ++i) {
    std::string t;
    if (block.slots[i].header && get_tag_attr(&block, i, t) == 0) {
      EXPECT_NE(t.rfind("ELECTRICAL-", 0), 0u) << t;
    }
  }
}

TEST_P(RoutedPart, ElectricalStyle2CablesGroupIntoRouteTrees) {
  std::string l;
  ASSERT_EQ(read(routed_electrical_part(prec()), {"elec", "style2"}, l), 0) << l;
  const double disc = kPi * 7.5 * 7.5;
  const int route = routed_property::route_name;
  ASSERT_EQ(solids_of(3).size(), 2u) << l;
  expect_solid(3, 0, disc * 100, 100, tube({0, 0, 0}, {1, 0, 0}, 100, 7.5, 0), l, route);
  expect_solid(3, 1, disc * 100, 100, tube({105, 0, 0}, {0, 1, 0}, 100, 7.5, 0), l, route);
  expect_solid(5, 0, disc * 200, 200, tube({105, 100, 0}, {0, 1, 0}, 200, 7.5, 0), l, route);
  expect_solid(7, 0, disc * 300, 300, tube({105, 300, 0}, {1, 0, 0}, 300, 7.5, 0), l, route);
  int32_t system = 0, colour = 0;
  EXPECT_EQ(get_colour_attr(&block, solids_of(7)[0], &system, &colour), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(colour, 16711680);
  const int lines = named("R1_NLINE", GCO_DETAIL), solids = named("R1_ROUTE", GCO_DETAIL);
  ASSERT_GE(lines, 0) << l;
  ASSERT_GE(solids, 0);
  const auto* dl = static_cast<const gco::detail*>(block.slots[lines].record);
  ASSERT_EQ(dl->num_ents, 2);
  EXPECT_EQ(dl->ent_ids[0], slot_of(3, GCO_STRING));
  EXPECT_EQ(dl->ent_ids[1], slot_of(5, GCO_STRING));
  EXPECT_EQ(static_cast<const gco::detail*>(block.slots[solids].record)->num_ents, 3);
  const int top = named("R1", GCO_DITTO);
  ASSERT_GE(top, 0);
  EXPECT_EQ(block.slots[top].header->subordinate, 'n');
  EXPECT_GE(named("R2", GCO_DITTO), 0);
}

// With routed grouping each route of the network is a TUBE group: the terminator node
// splits the run into two routes and stays, with the far end node, in no route; the
// fitting's point is grouped with its figure only, and the run's label with its route.
TEST_P(RoutedPart, RoutedGroupingPutsEachRouteIntoATubeGroup) {
  ASSERT_EQ(write_part_folder(dir.file("flange"), build_pd(routed_fitting_part(prec()))), 0);
  std::string l;
  ASSERT_EQ(read(routed_piping_part(prec()), {"piping", "routed_grouping"}, l), 0) << l;
  EXPECT_EQ(l.find("Error whilst grouping routed data into sets\n"), std::string::npos) << l;
  expect_solid(3, 0, kPi * 900 * 300, 300, tube({0, 0, 0}, {1, 0, 0}, 300, 50, 40), l,
               routed_property::outside_diameter);
  auto tag = [&](int slot) {
    std::string t;
    get_tag_attr(&block, slot, t);
    return t;
  };
  auto group = [&](const std::string& name) {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_GROUP && tag(i) == name) return i;
    return -1;
  };
  auto members = [&](int g) {
    const auto* d = static_cast<const gco::detail*>(block.slots[g].record);
    return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
  };
  // The MIPTRs of the members of sub-group `name` of the route group.
  auto sub_ids = [&](int route, const std::string& name) {
    std::vector<int> ids;
    for (int g : members(route))
      if (tag(g) == name)
        for (int m : members(g)) ids.push_back(block.slots[m].id);
    return ids;
  };
  const int tube0 = group("TUBE0"), tube1 = group("TUBE1");
  ASSERT_GE(tube0, 0) << l;
  ASSERT_GE(tube1, 0) << l;
  EXPECT_EQ(group("TUBE2"), -1);
  EXPECT_EQ(block.slots[tube0].header->subordinate, 'n');
  // The centrelines are among the route's lines (the solids' edge lines share their MIPTR).
  auto lines_of = [&](int route) {
    std::vector<int> ids;
    for (int g : members(route))
      if (tag(g) == "NLINES")
        for (int m : members(g))
          if (block.slots[m].header->type == GCO_STRING && slot_of(block.slots[m].id, GCO_STRING) == m)
            ids.push_back(block.slots[m].id);
    return ids;
  };
  EXPECT_EQ(lines_of(tube0), (std::vector<int>{3, 5}));
  EXPECT_EQ(sub_ids(tube0, "POINTS"), (std::vector<int>{2, 4}));
  EXPECT_EQ(sub_ids(tube0, "NFIGS"), std::vector<int>{11});
  // The run's label (a text, MIPTR 12) and its label point, which takes its MIPTR and its text.
  EXPECT_EQ(sub_ids(tube0, "LABEL"), (std::vector<int>{12, 12}));
  for (int g : members(tube0)) {
    if (tag(g) != "LABEL") continue;
    const std::vector<int> pair = members(g);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], slot_of(12, GCO_DIMENSION2));
    ASSERT_EQ(block.slots[pair[1]].header->type, GCO_POINT);
    EXPECT_EQ(tag(pair[1]), "A1/100-P-1001-CS");
    const auto* p = static_cast<const gco::point*>(block.slots[pair[1]].record);
    EXPECT_NEAR(p->x, 150, 1e-9);
    EXPECT_NEAR(p->y, 60, 1e-9);
    EXPECT_NEAR(p->z, 0, 1e-9);
    for (int m : pair) EXPECT_EQ(block.slots[m].header->subordinate, 'g');
  }
  EXPECT_TRUE(sub_ids(tube1, "LABEL").empty());
  EXPECT_EQ(group("UNROUTED_LABELS"), -1);
  EXPECT_EQ(lines_of(tube1), (std::vector<int>{7, 9}));
  EXPECT_EQ(sub_ids(tube1, "POINTS"), std::vector<int>{8});
  const int unrouted = group("UNROUTED_POINTS");
  ASSERT_GE(unrouted, 0);
  std::vector<int> ids;
  for (int m : members(unrouted)) ids.push_back(block.slots[m].id);
  EXPECT_EQ(ids, (std::vector<int>{6, 10}));
  for (int m : {3, 5, 7, 9}) {
    ASSERT_EQ(solids_of(m).size(), 1u) << m;
    EXPECT_EQ(tag(solids_of(m)[0]).rfind(m < 7 ? "TUBE0-body" : "TUBE1-body", 0), 0u) << m;
  }
}

// Piping without routed grouping names the model by pipelines: the labelled route is split
// at the label's "/" and its "-", the route past the terminator takes the part's name; each
// route's solids form one spool piece, as its NLINEs share a node.
TEST_P(RoutedPart, PipingPartIsNamedByPipelinesAndSpoolPieces) {
  ASSERT_EQ(write_part_folder(dir.file("flange"), build_pd(routed_fitting_part(prec()))), 0);
  std::string l;
  ASSERT_EQ(read(routed_piping_part(prec()), {"piping"}, l), 0) << l;
  EXPECT_NE(l.find("Next route - CNODE MIPTR 6 has TERMNAM, tracing NLINE[0] MIPTR 7\n"), std::string::npos) << l;
  // Label A1/100-P-1001-CS: area A1, fields 100, P, 1001, CS.
  EXPECT_EQ(named("PIPE-A1-1001-CS-P-FLANGE", GCO_DETAIL), slot_of(11, GCO_DETAIL)) << l;
  EXPECT_EQ(named("PIPE-A1-1001-CS-P-", GCO_DITTO), slot_of(11, GCO_DITTO)) << "an untagged ditto";
  const int piece0 = named("PIPE-A1-1001-CS-P-MIPTR3", GCO_DETAIL);
  ASSERT_GE(piece0, 0) << l;
  EXPECT_EQ(held(piece0), (member_list{{3, GCO_BSOLID}, {5, GCO_BSOLID}}));
  const int line0 = named("PIPE-A1-1001-CS", GCO_DETAIL);
  ASSERT_GE(line0, 0);
  EXPECT_EQ(held(line0), (member_list{{12, GCO_DIMENSION2}, {11, GCO_DITTO}, {0, GCO_DITTO}}));
  const int top0 = named("PIPE-A1-1001-CS", GCO_DITTO);
  ASSERT_GE(top0, 0);
  EXPECT_EQ(block.slots[top0].header->subordinate, 'n');
  const int piece1 = named("PIPE-routed-SPOOL1PIECE0", GCO_DETAIL);
  ASSERT_GE(piece1, 0);
  EXPECT_EQ(held(piece1), (member_list{{7, GCO_BSOLID}, {9, GCO_BSOLID}}));
  const int top1 = named("PIPE-routed-SPOOL1", GCO_DITTO);
  ASSERT_GE(top1, 0);
  EXPECT_EQ(block.slots[top1].header->subordinate, 'n');
  for (int m : {3, 5, 7, 9}) {
    ASSERT_EQ(solids_of(m).size(), 1u) << m;
    EXPECT_EQ(block.slots[solids_of(m)[0]].header->subordinate, 'g') << m;
  }
}

// The part fuzz target's routed seeds are the piping fixture part.
TEST(RoutedPartSeeds, FuzzSeedsAreTheRoutedFixtureParts) {
  const std::string dir = std::string(CAD_TESTDATA_DIR) + "/fuzz/rezur_part/";
  for (int precision : {1, 2}) {
    const std::string name = precision == 1 ? "routed_piping_single" : "routed_piping_double";
    const std::vector<unsigned char> built = build_pd(routed_piping_part(precision));
    std::vector<unsigned char> file;
    ASSERT_EQ(read_committed_bytes(dir + name, built, &file), 0) << name;
    EXPECT_EQ(file, built) << name << ": regenerate with REZUR_WRITE_SAMPLE=1";
  }
}
