// Facetted solids as JT shapes, read back from the stand-in's dump: shape blocks and their
// ranges, colour bindings and facet colours, vertex layouts, the fsol2 strips and face
// groups, the facetted B-rep of the tessellated-output mode against the cube's area and
// volume, texture images and the failure lines. Slot ids are 100 + the gco id.

#include "jt/geometry/jt_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/point.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/fsol_relabel.h"
#include "jt/geometry/jt_writers.h"
#include "parasolid/builder/external_gco.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// ---- the dump, read back ----

struct arr {
  // Tells an argument printed as null from an empty array; v has no entries in either case.
  bool null = true;
  std::vector<double> v;
};

struct dumped_shape {
  std::string cls;   // "PolygonSet", "TriStripSet"
  std::string args;  // creation arguments "(2, 2, 0)"
  // One entry per primitive, each a list of its arrays in argument order. Positions come first;
  // the normals are second, or third when vertex flags are present.
  std::vector<std::vector<arr>> prims;
  std::vector<std::string> calls;  // every other recorded call
};

// Picks the bracketed arrays and the nulls out of one call line. Other arguments are skipped:
// ".addPrimitive([9 10 11], 3)" gives the single array 9, 10, 11.
std::vector<arr> arrays_of(const std::string& line) {
  std::vector<arr> out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '[') {
      arr a;
      a.null = false;
      const size_t end = line.find(']', i);
      std::string body = line.substr(i + 1, end - i - 1);
      size_t at = 0;
      while (at < body.size()) {
        size_t used = 0;
        // stod reports how many characters it used, which is how the scan moves to the next
        // number.
        a.v.push_back(std::stod(body.substr(at), &used));
        at += used;
        while (at < body.size() && body[at] == ' ') ++at;
      }
      out.push_back(a);
      i = end;
    } else if (line.compare(i, 4, "null") == 0) {
      out.push_back(arr{});
      // Three here and one from the loop step over the four letters of "null".
      i += 3;
    }
  }
  return out;
}

// Walks the dump line by line. A shape header opens a new entry, and lines starting with a dot are
// credited to the last header seen; before the first header they are dropped.
std::vector<dumped_shape> shapes_in_dump() {
  std::vector<dumped_shape> out;
  const std::string dump = jtk_dump();
  size_t at = 0;
  dumped_shape* cur = nullptr;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(at, end - at);
    at = end + 1;
    // On a line of blanks the search gives npos and the erase empties the line, which the check
    // below then skips.
    line.erase(0, line.find_first_not_of(' '));
    for (const char* cls : {"PolygonSet #", "TriStripSet #"}) {
      if (line.rfind(cls, 0) == 0) {
        out.push_back({});
        // Renewed after each push_back, because growing the vector may move its elements.
        cur = &out.back();
        // Cuts the trailing " #" so that just the class name stays.
        cur->cls = std::string(cls, std::string(cls).size() - 2);
        cur->args = line.substr(line.find('('));
      }
    }
    if (!cur || line.empty() || line[0] != '.') continue;
    if (line.rfind(".addPrimitive(", 0) == 0)
      cur->prims.push_back(arrays_of(line));
    else
      cur->calls.push_back(line);
  }
  return out;
}

using vec3 = std::array<double, 3>;
vec3 at(const std::vector<double>& v, size_t k) { return {v[3 * k], v[3 * k + 1], v[3 * k + 2]}; }
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 cross(vec3 a, vec3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Area and enclosed volume (divergence theorem) of polygon primitives, each a fan over its
// vertices; and whether every normal points away from `centre`.
struct mesh_measure {
  double area = 0, volume = 0;
  bool normals_out = true;
  bool wound_out = true;  // every polygon's winding faces away from the centre
};
// Reads p[1] as normals, so it fits primitives without vertex flags. The outward tests hold for a
// convex solid with `centre` inside.
mesh_measure measure(const std::vector<dumped_shape>& shapes, vec3 centre) {
  mesh_measure m;
  for (const dumped_shape& s : shapes)
    for (const std::vector<arr>& p : s.prims) {
      const std::vector<double>& v = p[0].v;
      const size_t n = v.size() / 3;
      vec3 c{0, 0, 0};
      for (size_t k = 0; k < n; ++k)
        for (int d = 0; d < 3; ++d) c[d] += at(v, k)[d] / n;
      // Triangles (0, k, k + 1): a quad gives two, and fewer than three vertices give none.
      for (size_t k = 1; k + 1 < n; ++k) {
        const vec3 x = cross(sub(at(v, k), at(v, 0)), sub(at(v, k + 1), at(v, 0)));
        m.area += std::sqrt(dot(x, x)) / 2;
        // Signed tetrahedra from the coordinate origin, so the winding counts: an inward mesh
        // gives a negative sum. On the unit cube the three faces through the origin add nothing,
        // and the other three give two triangles of 1/6 each, together 1.
        m.volume += dot(at(v, 0), cross(at(v, k), at(v, k + 1))) / 6;
      }
      // The sum of cross products round the closed polygon is twice its area vector, wherever the
      // origin lies, so its direction is that of the winding.
      vec3 w{0, 0, 0};
      for (size_t k = 0; k < n; ++k) {
        const vec3 x = cross(at(v, k), at(v, (k + 1) % n));
        for (int d = 0; d < 3; ++d) w[d] += x[d];
      }
      // Zero counts as a failure too, so a polygon without area does not pass as outward.
      if (dot(w, sub(c, centre)) <= 0) m.wound_out = false;
      const std::vector<double>& nv = p[1].v;
      for (size_t k = 0; k < nv.size() / 3; ++k)
        if (dot(at(nv, k), sub(c, centre)) <= 0) m.normals_out = false;
    }
  return m;
}

// The session report expected when each toolkit text was deleted, nothing was freed wrongly and no
// entity was left unattached.
const char* const kCleanSession = "texts not deleted 0\nbad frees 0\nloose entities 0\n";

// ---- fixtures ----

// Corner v of the unit cube at (v & 1, v >> 1 & 1, v >> 2 & 1).
std::vector<double> cube_points() {
  std::vector<double> p;
  // Bit 0 is x, bit 1 is y and bit 2 is z: corner 5 is (1, 0, 1).
  for (int v = 0; v < 8; ++v) p.insert(p.end(), {double(v & 1), double(v >> 1 & 1), double(v >> 2 & 1)});
  return p;
}

// The cube's six faces as 12 triangles (quads 0), or as its six quads.
std::vector<std::vector<int>> cube_facets(bool quads) {
  // Facets come out in face order, two per face when triangulated. add_fsol depends on that order
  // to find the face of a facet.
  std::vector<std::vector<int>> out;
  for (const auto& f : fixtures::kCubeFaces) {
    if (quads) {
      out.push_back({f[0], f[1], f[2], f[3]});
    } else {
      out.push_back({f[0], f[1], f[2]});
      out.push_back({f[0], f[2], f[3]});
    }
  }
  return out;
}

// An fsol of npts triples and one loop per facet; normals from the cube face the facet is
// on when `cube` is set, else (0, 0, 1).
int add_fsol(gco_block* b, const std::vector<double>& pts, const std::vector<std::vector<int>>& facets,
             const std::vector<int>& colours = {}, bool cube = true) {
  // The size counts all triples, not just vertices. With normals and texture coordinates stored
  // behind the positions, four vertices make 12 points.
  gco::fsol* f = create_fsol(2851, static_cast<int>(pts.size() / 3), static_cast<int>(facets.size()));
  for (size_t k = 0; k < pts.size(); ++k) f->points[k] = pts[k];
  for (size_t i = 0; i < facets.size(); ++i) {
    // A loop is stored as its length followed by its point indices: triangle 0 1 2 becomes 3 0 1
    // 2.
    std::vector<int32_t> ints{static_cast<int32_t>(facets[i].size())};
    ints.insert(ints.end(), facets[i].begin(), facets[i].end());
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, static_cast<int>(ints.size()), ints.data());
    f->facets[i].nloops = 1;
    // Maps the facet number to its cube face: of 12 triangles number 7 is on face 7 * 6 / 12 = 3,
    // and of 6 quads number i is on face i.
    const int face = cube ? static_cast<int>(i * 6 / facets.size()) : -1;
    for (int d = 0; d < 3; ++d) f->facets[i].normal[d] = face >= 0 ? fixtures::kCubeNormals[face][d] : (d == 2);
    if (!colours.empty()) f->facets[i].facet_attr = colours[i % colours.size()];
  }
  return fixtures::add_entity(b, GCO_FSOL, 'n', f);
}

// Appends a single attribute holding several text values. The texture tests use it for an image
// path, optionally followed by the kind of map.
void add_texts_attr(gco_block* b, int id, int code, const std::vector<const char*>& texts) {
  attribute a;
  a.code = code;
  a.kind = 't';
  a.count = static_cast<int16_t>(texts.size());
  a.values = new attribute_value[texts.size()];
  for (size_t k = 0; k < texts.size(); ++k) {
    a.values[k].t = new char[std::strlen(texts[k]) + 1];
    std::strcpy(a.values[k].t, texts[k]);
  }
  ASSERT_EQ(append_attribute(&b->slots[id].attrs, &a), 0);
  free_attribute(&a);
}

// Splits a colour packed as 0xRRGGBB into values from 0 to 1: 65280 is 0x00FF00 and gives (0, 1,
// 0).
std::vector<double> rgb_of(int packed) {
  return {(packed >> 16 & 255) / 255.0, (packed >> 8 & 255) / 255.0, (packed & 255) / 255.0};
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  // Lengths are checked first, since the loop reads `want` at the indices of `got`. A failure here
  // leaves just this helper, not the calling test.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << what << " value " << k;
}

// Options, the toolkit session, the set of relabelled slots and the GCO path are global, so they
// are restored around each test. The log capture is a member and lasts for the whole test.
struct Shapes : ::testing::Test {
  gco_block block;
  JtkPart* part = nullptr;
  testsupport::run_log_capture log;
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_relabelled_slots();
    progress_log.debug = 1;
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
    // The first slot is no solid, so that gco ids and indices of the solids differ.
    fixtures::add_entity(&block, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_options();
    reset_jt_relabelled_slots();
    set_translated_gco_path("");
  }
};

// ---- fsol blocks and colours ----

TEST_F(Shapes, FacetsAreCutIntoBlocksOfTheShapeSize) {
  struct row {
    int size;
    std::vector<size_t> blocks;
    std::vector<std::string> ranges;
  };
  const std::vector<row> rows = {
      {5, {5, 5, 2}, {"Triangles 0 to 4 ", "Triangles 5 to 9 ", "Triangles 10 to 11 "}},
      {10, {10, 2}, {"Triangles 0 to 9 ", "Triangles 10 to 11 "}},
      {6, {6, 6}, {"Triangles 0 to 5 ", "Triangles 6 to 11 "}},  // no empty block after
      {0, {12}, {"Triangles 0 to 11 "}},                          // 0 keeps 500000
  };
  for (const row& r : rows) {
    // The part belongs to the toolkit session, so a reset calls for a new one. The block is kept
    // and simply gets another solid, with an id of its own.
    jtk_reset();
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
    jt_options.max_shape_size = r.size;
    // A capture per row, so that a line logged for an earlier size cannot satisfy this one.
    testsupport::run_log_capture here;
    const int id = add_fsol(&block, cube_points(), cube_facets(false));
    // The -1 means that no solid colour is given, and the null that there is no material.
    fsol_to_shapes(&block, id, -1, part, nullptr);
    const std::vector<dumped_shape> shapes = shapes_in_dump();
    ASSERT_EQ(shapes.size(), r.blocks.size()) << r.size;
    for (size_t k = 0; k < shapes.size(); ++k) {
      EXPECT_EQ(shapes[k].cls, "PolygonSet");
      // Blocks are filled in order and the last takes the rest: 12 facets at size 5 give 5, 5 and
      // 2.
      EXPECT_EQ(shapes[k].prims.size(), r.blocks[k]) << r.size;
      EXPECT_TRUE(here.has("Processing Type 0 Fsol GCO Id " + std::to_string(id) + " " + r.ranges[k] +
                           "as PolygonSet Shape\n"))
          << here.str();
    }
    EXPECT_EQ(part->numShapes(0), static_cast<int>(r.blocks.size()));
    EXPECT_TRUE(here.has("Completed Fsol GCO Id " + std::to_string(id) + " Calls 12\n")) << here.str();
  }
}

TEST_F(Shapes, FacettedUnitCubeEnclosesItsVolumeWithNormalsOut) {
  const int id = add_fsol(&block, cube_points(), cube_facets(false));
  // Neither 0 nor -1, the two results the tests expect, so a status the writer does not set is
  // noticed.
  int status = -5;
  WR_Fsol_to_JT(&block, id, &status, part);
  EXPECT_EQ(status, 0);
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].args, "(2, 0, 0)");
  ASSERT_EQ(shapes[0].prims.size(), 12u);
  const mesh_measure m = measure(shapes, {0.5, 0.5, 0.5});
  EXPECT_NEAR(m.area, 6.0, 1e-9);
  EXPECT_NEAR(m.volume, 1.0, 1e-9);
  EXPECT_TRUE(m.normals_out);
}

TEST_F(Shapes, QuadsAboveTheShapeSizeAreTriangulatedAndKeepTheirArea) {
  // Six quads exceed the limit of 4, which triggers triangulation; the limit then applies to the
  // 12 triangles.
  jt_options.max_shape_size = 4;
  const int id = add_fsol(&block, cube_points(), cube_facets(true));
  fsol_to_shapes(&block, id, -1, part, nullptr);
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  ASSERT_EQ(shapes.size(), 3u);  // 12 triangles in blocks of 4
  // Nine numbers are three vertices, so no quad got through.
  for (const dumped_shape& s : shapes)
    for (const auto& p : s.prims) EXPECT_EQ(p[0].v.size(), 9u);
  const mesh_measure m = measure(shapes, {0.5, 0.5, 0.5});
  EXPECT_NEAR(m.area, 6.0, 1e-9);
  EXPECT_NEAR(m.volume, 1.0, 1e-9);
}

TEST_F(Shapes, ColourRunsDecideBindingAndFacetColours) {
  constexpr int none = FSOL_NO_FACET_COLOUR;
  struct row {
    const char* name;
    std::vector<int> facets;  // repeated over the 12 facets
    // Solid colour as a packed value, -1 for none. It fills in for facets without a colour of
    // their own: in the row "two runs" those turn out 65280.
    int solid;
    // In these rows a material goes with a single colour throughout; the shape then refers to the
    // material and its facets carry no colours.
    bool material;
    const char* bindings;
    std::vector<int> expected;  // per facet, repeated; empty: no colours
  };
  const std::vector<row> rows = {
      {"solid blue", {none}, 255, false, "(2, 2, 0)", {255}},
      {"solid blue, material", {none}, 255, true, "(2, 0, 0)", {}},
      {"one facet colour", {65280}, -1, false, "(2, 2, 0)", {65280}},
      {"one facet colour, material", {65280}, -1, true, "(2, 0, 0)", {}},
      {"two runs", {none, 0xFF0000, 0, 255}, 65280, false, "(2, 2, 0)", {65280, 0xFF0000, 0, 255}},
      {"nothing known", {none}, -1, false, "(2, 0, 0)", {}},
      // A black facet is a run of its own: the blue run does not become the solid colour.
      {"black breaks a run", {255, 0, none}, 65280, false, "(2, 2, 0)", {255, 0, 65280}},
  };
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
    JtkMaterial* material = r.material ? JtkEntityFactory::createMaterial() : nullptr;
    const int id = add_fsol(&block, cube_points(), cube_facets(false), r.facets);
    fsol_to_shapes(&block, id, r.solid, part, material);
    const std::vector<dumped_shape> shapes = shapes_in_dump();
    ASSERT_EQ(shapes.size(), 1u) << r.name;
    EXPECT_EQ(shapes[0].args, r.bindings) << r.name;
    ASSERT_EQ(shapes[0].prims.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
      // Without vertex flags the arrays are positions, normals, colours and texture coordinates,
      // so index 2 is the colour.
      const arr& c = shapes[0].prims[i][2];
      if (r.expected.empty()) {
        EXPECT_TRUE(c.null) << r.name << " facet " << i;
      } else {
        ASSERT_FALSE(c.null) << r.name << " facet " << i;
        // A short list of expected colours is repeated over the 12 facets, just as add_fsol
        // repeats the input.
        expect_near(c.v, rgb_of(r.expected[i % r.expected.size()]), std::string(r.name) + " facet " + std::to_string(i));
      }
    }
    bool has_material = false;
    for (const std::string& call : shapes[0].calls) has_material |= call.rfind(".setMaterial(", 0) == 0;
    EXPECT_EQ(has_material, r.material) << r.name;
  }
}

// The attribute added to the solid selects the layout: the CGR flag stands for normals behind the
// positions, the UV attribute for texture coordinates behind those as well.
TEST_F(Shapes, LayoutsOneAndTwoWriteStripsWithNormalsAndTextureCoordinates) {
  // Four vertices: positions, then normals, then (u, v, unused); the loop runs 2 0 3 1.
  std::vector<double> pts;
  for (int i = 0; i < 4; ++i) pts.insert(pts.end(), {double(i), 10.0 + i, 20.0 + i});
  for (int i = 0; i < 4; ++i) pts.insert(pts.end(), {0.0, i % 2 ? 1.0 : 0.0, i % 2 ? 0.0 : 1.0});
  struct row {
    int layout;
    int facet_colour;
    bool texture;
    const char* bindings;
    // Positions, normals, colours and texture coordinates make four. A facet colour or a texture
    // brings in vertex flags as a fifth array, placed after the positions.
    size_t arrays;  // 5 with the vertex flags
  };
  const std::vector<row> rows = {
      {1, 255, false, "(1, 1, 1, 0)", 5}, {1, FSOL_NO_FACET_COLOUR, false, "(1, 0, 0)", 4},
      {2, 255, false, "(1, 1, 1, 1)", 5}, {2, FSOL_NO_FACET_COLOUR, false, "(1, 0, 1)", 4},
      {2, 255, true, "(1, 0, 1)", 5},
  };
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart(JtkString("p"), 0);
    std::vector<double> p = pts;
    if (r.layout == 2)
      for (int i = 0; i < 4; ++i) p.insert(p.end(), {0.25 * i, 1.0 - 0.25 * i, 99.0});
    const int id = add_fsol(&block, p, {{2, 0, 3, 1}}, {r.facet_colour}, false);
    if (r.layout == 1)
      add_text_attribute_u(&block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
    else
      add_text_attribute_u(&block, id, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "UV");
    if (r.texture) add_texts_attr(&block, id, FSOL_ATTR_TEXTURE_MAP, {"/nowhere/wood.png"});
    fsol_to_shapes(&block, id, -1, part, nullptr);
    const std::vector<dumped_shape> shapes = shapes_in_dump();
    ASSERT_EQ(shapes.size(), 1u) << r.layout;
    EXPECT_EQ(shapes[0].cls, "TriStripSet");
    EXPECT_EQ(shapes[0].args, r.bindings) << r.layout << " " << r.facet_colour;
    ASSERT_EQ(shapes[0].prims.size(), 1u);
    const std::vector<arr>& a = shapes[0].prims[0];
    ASSERT_EQ(a.size(), r.arrays);
    const size_t n = r.arrays == 5 ? 2 : 1;  // the normals follow the flags
    std::vector<double> v, nrm, uv;
    // The strip has to keep the loop's order, with each normal and texture pair following its own
    // vertex.
    for (int i : {2, 0, 3, 1}) {
      v.insert(v.end(), {double(i), 10.0 + i, 20.0 + i});
      nrm.insert(nrm.end(), {0.0, i % 2 ? 1.0 : 0.0, i % 2 ? 0.0 : 1.0});
      uv.insert(uv.end(), {0.25 * i, 1.0 - 0.25 * i});
    }
    expect_near(a[0].v, v, "positions");
    if (n == 2) expect_near(a[1].v, {0, 0, 0, 0}, "flags");
    expect_near(a[n].v, nrm, "normals");
    // Counted from the normals, colours are one further and texture coordinates two, with or
    // without flags.
    if (r.layout == 2) expect_near(a[n + 2].v, uv, "uv");
    else EXPECT_TRUE(a[n + 2].null);
  }
}

TEST_F(Shapes, FailedStripAddIsReportedAsALossAndTheShapeKept) {
  // Three positions followed by three normals, the arrangement that the CGR flag announces.
  std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const int id = add_fsol(&block, pts, {{0, 1, 2}}, {}, false);
  add_text_attribute_u(&block, id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
  ASSERT_EQ(jtk_fault("JtkTriStripSet::addPrimitive", 1, 0, 0), 1);
  int status = -5;
  WR_Fsol_to_JT(&block, id, &status, part);
  // Losing a primitive makes the status -1, yet the shape made for it still goes to the part, as
  // the count below shows.
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(log.has("ERROR : Adding primitive for Fsol GCO Id " + std::to_string(id) + "\n")) << log.str();
  EXPECT_EQ(part->numShapes(0), 1);
}

TEST_F(Shapes, FacetNamingAPointOutsideTheSolidIsPassedOver) {
  // The cube has points 0 to 7, so 8 and -1 are the nearest wrong indices on either side.
  const int id = add_fsol(&block, cube_points(), {{0, 1, 2}, {0, 1, 8}, {-1, 1, 2}}, {}, false);
  jt_options.max_shape_size = 2;  // above it: untriangulated, the walk checks every index
  // The return value counts the facets that were lost.
  EXPECT_EQ(fsol_to_shapes(&block, id, -1, part, nullptr), 2);  // both are lost
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  size_t prims = 0;
  for (const dumped_shape& s : shapes) prims += s.prims.size();
  EXPECT_EQ(prims, 1u);
  EXPECT_TRUE(log.has("Completed Fsol GCO Id " + std::to_string(id) + " Calls 1\n")) << log.str();
}

// ---- fsol2 ----

// Points 0-4 a fan around 0 (face A); points 5-8 two triangles (face B). Normals (0, 0, i).
int add_fsol2(gco_block* b, int colour) {
  gco::fsol2* f = create_fsol2(2861, 9, 3);
  for (int i = 0; i < 9; ++i) {
    // Points (i, i * i, 0) and normals (0, 0, i) differ for each i, so the output shows exactly
    // which point went where.
    f->points[3 * i] = i;
    f->points[3 * i + 1] = i * i;
    f->normals[3 * i + 2] = i;
  }
  const std::vector<std::vector<int32_t>> loops = {{5, 0, 1, 2, 3, 4}, {3, 5, 6, 7}, {3, 6, 8, 7}};
  for (int k = 0; k < 3; ++k) {
    set_facet_loops(&f->facets[k].loops, &f->facets[k].loops_len, static_cast<int>(loops[k].size()), loops[k].data());
    f->facets[k].nloops = 1;
    // The value 3 goes with the five-point fan, 2 with the two plain triangles.
    f->facets[k].shape = k == 0 ? 3 : 2;
    f->facets[k].colour = colour;
  }
  create_fsol2_groups(f, 2);
  // The second face lists its facets backwards, so output in face order can be told from output in
  // facet order.
  const std::vector<std::vector<int32_t>> groups = {{0}, {2, 1}};
  for (int g = 0; g < 2; ++g) {
    f->groups[g].face_id = 500 + g;
    f->groups[g].n_facets = static_cast<int32_t>(groups[g].size());
    f->groups[g].facet_ids = new int32_t[groups[g].size()];
    for (size_t k = 0; k < groups[g].size(); ++k) f->groups[g].facet_ids[k] = groups[g][k];
  }
  return fixtures::add_entity(b, GCO_FSOL2, 'n', f);
}

TEST_F(Shapes, Fsol2FanBecomesAStripAndFacesBecomeGroups) {
  const int id = add_fsol2(&block, FSOL_NO_FACET_COLOUR);
  // Colour 0 is a real colour here and must not be taken for "no colour".
  add_colour_attr(&block, id, 100, 0);  // solid colour 0: every facet black
  int status = -5;
  WR_Fsol2_to_JT(&block, id, &status, part);
  EXPECT_EQ(status, 0);
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].args, "(1, 1, 1, 0)");
  ASSERT_EQ(shapes[0].prims.size(), 3u);
  // Primitives in face order: the fan, then facet 2, then facet 1.
  const std::vector<std::vector<int>> order = {{0, 1, 0, 2, 0, 3, 0, 4, 0}, {6, 8, 7}, {5, 6, 7}};
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<arr>& a = shapes[0].prims[k];
    ASSERT_EQ(a.size(), 5u);  // with vertex flags
    std::vector<double> v, n;
    for (int i : order[k]) {
      v.insert(v.end(), {double(i), double(i * i), 0.0});
      n.insert(n.end(), {0.0, 0.0, double(i)});
    }
    expect_near(a[0].v, v, "strip " + std::to_string(k));
    expect_near(a[2].v, n, "normals " + std::to_string(k));
    expect_near(a[3].v, {0, 0, 0}, "black");
  }
  const std::string dump = jtk_dump();
  const size_t assoc = dump.find("TessAssociation #");
  ASSERT_NE(assoc, std::string::npos) << dump;
  const std::string groups = dump.substr(assoc);
  // The text before the second group holds the first group's calls. Primitive 0 must be there, and
  // 1 and 2 in the rest, so indices count primitives as written, not facets.
  const size_t second = groups.find("TessGroup #", groups.find("TessGroup #") + 1);
  ASSERT_NE(second, std::string::npos) << groups;
  EXPECT_NE(groups.substr(0, second).find(".addPrimitiveIndex(0)"), std::string::npos) << groups;
  EXPECT_EQ(groups.substr(0, second).find(".addPrimitiveIndex(1)"), std::string::npos) << groups;
  EXPECT_NE(groups.substr(second).find(".addPrimitiveIndex(1)\n"), std::string::npos) << groups;
  EXPECT_NE(groups.substr(second).find(".addPrimitiveIndex(2)\n"), std::string::npos) << groups;
  EXPECT_TRUE(log.has("Processing Fsol2 GCO Id " + std::to_string(id) + " as 2 Faces and 3 Facets \n"));
}

TEST_F(Shapes, Fsol2VertexPoolAddsStripsByIndex) {
  jt_options.vertex_pool = 1;
  jt_options.fsol_faces = 0;
  const int id = add_fsol2(&block, FSOL_NO_FACET_COLOUR);
  fsol2_to_tristrip_set(&block, id, 255, part, nullptr);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find("TriStripSet #"), std::string::npos);
  // Indices run on through the pool: 9 strip vertices take 0 to 8, the triangles 9 to 11 and 12 to
  // 14. Repeated points, such as the fan's centre, are entered again and not shared.
  EXPECT_NE(dump.find(".addPrimitive([0 1 2 3 4 5 6 7 8], 9)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".addPrimitive([9 10 11], 3)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".addPrimitive([12 13 14], 3)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("VertexPool #"), std::string::npos);
  // Each facet's vertices go into the pool with one colour, the solid's.
  int pooled = 0;
  // Each step searches from one character past the last hit, so a call is counted once.
  for (size_t at = dump.find(".addVertices("); at != std::string::npos; at = dump.find(".addVertices(", at + 1)) {
    const std::string line = dump.substr(at, dump.find('\n', at) - at);
    EXPECT_NE(line.find(", [0 0 1], 3)"), std::string::npos) << line;
    ++pooled;
  }
  EXPECT_EQ(pooled, 3);
  EXPECT_EQ(dump.find("TessAssociation"), std::string::npos) << "fsol_faces off";
}

TEST_F(Shapes, Fsol2AssociationThatFailsIsReported) {
  const int id = add_fsol2(&block, 65280);
  ASSERT_EQ(jtk_fault("JtkTessAssociation::applyToPart", 1, 0, 0), 1);
  fsol2_to_tristrip_set(&block, id, -1, part, nullptr);
  EXPECT_TRUE(log.has("ERROR : Applying associations for Fsol2 GCO Id " + std::to_string(id) + "\n")) << log.str();
  // Just the link between faces and primitives is lost: the shape stays in the part, and the
  // session report shows that nothing was left loose.
  EXPECT_EQ(part->numShapes(0), 1);
  EXPECT_EQ(jtk_session_report(), kCleanSession);
}

// ---- B-rep solids of the tessellated-output mode ----

struct BrepShapes : Shapes {
  solidfix::solid_fixture cube;
  void SetUp() override {
    // The base part has to run first: it resets the options and the relabelled set and fills slot
    // 0 with the point. The cube must be in the block before solids are relabelled.
    Shapes::SetUp();
    cube = solidfix::add_cube(&block, 1.0);
    ASSERT_GE(cube.solid, 0);
    ASSERT_EQ(relabel_solids_for_tess(&block, 0), 0);
    tess_options.tess_output = 1;
  }
};

TEST_F(BrepShapes, CubeBecomesOnePolygonSetOfItsSurface) {
  add_colour_attr(&block, cube.faces[0], 100, 255);
  int status = -5;
  WR_Fsol_to_JT(&block, cube.solid, &status, part);
  EXPECT_EQ(status, 0);
  // After the write the slot must carry the B-rep type, in spite of the relabelling in SetUp.
  EXPECT_EQ(block.slots[cube.solid].header->type, GCO_BSOLID);
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].args, "(2, 3, 0)");
  const mesh_measure m = measure(shapes, {0.5, 0.5, 0.5});
  EXPECT_NEAR(m.area, 6.0, 1e-6);
  EXPECT_NEAR(m.volume, 1.0, 1e-6);
  EXPECT_TRUE(m.normals_out);
  // The coloured face's polygons are blue, the rest white.
  int blue = 0;
  for (const auto& p : shapes[0].prims) {
    // Exact comparison works because blue and white consist of zeros and ones.
    if (p[2].v == std::vector<double>{0, 0, 1}) ++blue;
    else EXPECT_EQ(p[2].v, (std::vector<double>{1, 1, 1}));
  }
  // Some polygons but not all are blue, so the face's colour neither gets lost nor spreads to the
  // whole solid.
  EXPECT_GT(blue, 0);
  EXPECT_LT(blue, static_cast<int>(shapes[0].prims.size()));
}

TEST_F(BrepShapes, FaceThatCannotBeFacettedIsLeftOutAndTheOthersAreKept) {
  gco::bsolid* b = gco_record_by_rec_type<gco::bsolid>(&block, cube.solid, GCO_BSOLID);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(bsolid_face_count(b), 6);
  b->faceid[2] = 0;  // the point slot
  int status = 0;
  WR_Fsol_to_JT(&block, cube.solid, &status, part);
  EXPECT_EQ(status, -1);
  // The message names the face id found in the list, 0, and not its position, 2.
  EXPECT_TRUE(log.has("Error in processing face 0 of solid " + std::to_string(cube.solid) + "\n")) << log.str();
  const std::vector<dumped_shape> shapes = shapes_in_dump();
  ASSERT_EQ(shapes.size(), 1u);
  // Five of the cube's six unit faces, each wound to face out.
  const mesh_measure m = measure(shapes, {0.5, 0.5, 0.5});
  // No volume is checked, since with one face missing the mesh is open and the sum would not be an
  // enclosed volume.
  EXPECT_NEAR(m.area, 5.0, 1e-6);
  EXPECT_TRUE(m.normals_out);
  EXPECT_TRUE(m.wound_out);
  // "Created" has to be logged after the error, which shows that the work went on past the failed
  // face.
  EXPECT_NE(log.str().find("Created", log.str().find("Error in processing face")), std::string::npos);
}

TEST_F(BrepShapes, FacettedSolidOfOnePointIsNoBrep) {
  // Its second integer is 1, as a B-rep record's complet; not in the relabelled set.
  const int id = add_fsol(&block, {0, 0, 0}, {}, {}, false);
  // The status pointer may be null.
  WR_Fsol_to_JT(&block, id, nullptr, part);
  EXPECT_EQ(block.slots[id].header->type, GCO_FSOL);
  EXPECT_TRUE(log.has("Completed Fsol GCO Id " + std::to_string(id) + " Calls 0\n")) << log.str();
  EXPECT_EQ(part->numShapes(0), 0);
}

// ---- textures ----

TEST(TextureFiles, MissingImageIsLookedForBesideTheGcoFile) {
  testsupport::scratch_dir dir;
  const std::string job = dir.file("job");
  std::filesystem::create_directories(job + "/model");
  const std::string gco = job + "/model.gco";
  const std::string beside = job + "/wood.bmp", inner = job + "/model/wood.bmp";
  std::string tried;
  // Neither there: every path tried is named.
  EXPECT_EQ(find_texture_file("/img/wood.bmp", gco, &tried), "");
  // The order of the search: the path as given, the GCO file's folder, then the subfolder named
  // after the GCO file.
  EXPECT_EQ(tried, "/img/wood.bmp, " + beside + ", " + inner);
  // The later candidate is created first and the earlier one after it, so the result changing from
  // `inner` to `beside` proves their order.
  testsupport::write_file(inner, "x");
  EXPECT_EQ(find_texture_file("/img/wood.bmp", gco, nullptr), inner);
  // A backslash path must yield its last part as the file name on every platform.
  EXPECT_EQ(find_texture_file("D:\\img\\wood.bmp", gco, nullptr), inner);
  testsupport::write_file(beside, "x");
  EXPECT_EQ(find_texture_file("/img/wood.bmp", gco, nullptr), beside);
  // An existing path wins as given, even though a file of that name now also lies beside the GCO
  // file.
  EXPECT_EQ(find_texture_file(inner, gco, nullptr), inner);
  // A GCO file without a folder: the image's name alone, then the folder of the GCO's stem.
  EXPECT_EQ(find_texture_file("/img/none.bmp", "model.gco", &tried), "");
  EXPECT_EQ(tried, "/img/none.bmp, none.bmp, model/none.bmp");
}

TEST_F(Shapes, TextureKindsGiveImageTypesModesAndChannels) {
  testsupport::scratch_dir dir;
  const std::string image = dir.file("wood.png");
  testsupport::write_file(image, "image");
  set_translated_gco_path(dir.file("model.gco").c_str());
  std::vector<double> pts;
  // Nine triples for three vertices: positions, normals and texture coordinates.
  for (int k = 0; k < 9; ++k) pts.insert(pts.end(), {double(k), 0.0, double(k % 2)});
  const int id = add_fsol(&block, pts, {{0, 1, 2}}, {}, false);
  add_text_attribute_u(&block, id, FSOL_ATTR_TEXTURE_UV, "TEXTURE_UV", "UV");
  // Seven kinds, of which "bump" is not accepted. With the missing image also dropped and the
  // relocated one added, seven images remain.
  for (const char* kind : {"diffuse", "transparency", "normal", "emissive", "bump", "ambient", "specular"})
    add_texts_attr(&block, id, FSOL_ATTR_TEXTURE_MAP, {image.c_str(), kind});
  add_texts_attr(&block, id, FSOL_ATTR_TEXTURE_MAP, {"/gone/missing.bmp"});
  add_texts_attr(&block, id, FSOL_ATTR_TEXTURE_MAP, {"/elsewhere/wood.png"});  // found beside the GCO file
  fsol_to_shapes(&block, id, -1, part, nullptr);
  EXPECT_TRUE(log.has("Text Map of unexpected type - bump\n")) << log.str();
  EXPECT_TRUE(log.has("Texture Image File /gone/missing.bmp not found (tried /gone/missing.bmp, " +
                      dir.file("missing.bmp") + ", " + dir.file("model/missing.bmp") + ")\n"))
      << log.str();
  EXPECT_TRUE(log.has("Adding Texture Image File : " + image + "\n"));
  const std::string dump = jtk_dump();
  // type, mode of each image in channel order; the last a diffuse map by default.
  const std::vector<std::pair<int, int>> want = {{2, 2}, {2, 6}, {4, 6}, {2, 6}, {2, 6}, {13, 5}, {2, 2}};
  size_t at = 0;
  for (size_t ch = 0; ch < want.size(); ++ch) {
    at = dump.find("TexImage #", at);
    ASSERT_NE(at, std::string::npos) << ch << dump;
    const size_t next = dump.find("TexImage #", at + 1);
    // Cut at the next image, so that a value belonging to another image cannot satisfy these
    // checks.
    const std::string one = dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
    EXPECT_NE(one.find("(" + std::to_string(want[ch].first) + ")"), std::string::npos) << ch << one;
    EXPECT_NE(one.find(".setChannel(" + std::to_string(ch) + ")"), std::string::npos) << ch << one;
    EXPECT_NE(one.find(".setTextureMode(" + std::to_string(want[ch].second) + ")"), std::string::npos) << ch << one;
    // Steps past this header, otherwise the next search would find the same image again.
    at += 1;
  }
  EXPECT_EQ(dump.find("TexImage #", at), std::string::npos) << dump;
  EXPECT_EQ(jtk_session_report(), kCleanSession);
}

}  // namespace

namespace {

// At a sphere's poles and a cone's apex the surface has no normal of its own; the vertex
// normals there are the surface's limit from inside each triangle: every vertex normal
// within 90 degrees of its triangle's winding, and on the ball the radial direction.
TEST_F(Shapes, VertexNormalsAtPolesAndApexesTakeTheSurfacesLimit) {
  using solidfix::surface_form;
  struct solid_case {
    const char* name;
    // The builders share one signature, so each solid can be made in every surface form by the
    // same loop.
    solidfix::solid_fixture (*build)(gco_block*, surface_form);
    bool ball;
  };
  const solid_case solids[] = {{"sphere", solidfix::add_sphere_solid, true}, {"cone", solidfix::add_cone_solid, false}};
  for (const solid_case& c : solids)
    for (surface_form form : {surface_form::analytic, surface_form::srevolution, surface_form::psurface}) {
      SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(static_cast<int>(form)));
      // Repeats the fixture's SetUp for each form: the old block is freed before being replaced,
      // and the point goes in first again.
      free_gco_block(&block);
      block = gco_block();
      jtk_reset();
      reset_jt_relabelled_slots();
      part = JtkEntityFactory::createPart(JtkString("p"), 0);
      fixtures::add_entity(&block, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
      const solidfix::solid_fixture solid = c.build(&block, form);
      ASSERT_GE(solid.solid, 0);
      ASSERT_EQ(relabel_solids_for_tess(&block, 0), 0);
      tess_options.tess_output = 1;
      int status = -5;
      WR_Fsol_to_JT(&block, solid.solid, &status, part);
      EXPECT_EQ(status, 0);
      const vec3 centre{0.5, 0.25, -0.5};  // the ball's
      int against = 0, off_radial = 0, normals = 0;
      for (const dumped_shape& s : shapes_in_dump())
        for (const std::vector<arr>& p : s.prims) {
          const std::vector<double>& v = p[0].v;
          const std::vector<double>& nv = p[1].v;
          const size_t n = v.size() / 3;
          // The winding direction as in measure, but taken per polygon, so this test does not need
          // a convex solid or a centre.
          vec3 w{0, 0, 0};
          for (size_t k = 0; k < n; ++k) {
            const vec3 x = cross(at(v, k), at(v, (k + 1) % n));
            for (int d = 0; d < 3; ++d) w[d] += x[d];
          }
          for (size_t k = 0; k < nv.size() / 3; ++k, ++normals) {
            const vec3 nk = at(nv, k);
            // A zero or perpendicular normal counts as wrong too.
            if (dot(nk, w) <= 0) ++against;
            const vec3 r = sub(at(v, k), centre);
            // Off by more than 0.01 radians, about half a degree. Both lengths are multiplied in,
            // so the normals need not be of unit length.
            if (c.ball && dot(nk, r) < std::cos(0.01) * std::sqrt(dot(r, r) * dot(nk, nk))) ++off_radial;
          }
        }
      // Without any normals the two zero counts below would hold for an empty mesh.
      EXPECT_GT(normals, 0);
      EXPECT_EQ(against, 0) << normals;
      EXPECT_EQ(off_radial, 0) << normals;
    }
}

}  // namespace
