// End to end: a two-level GCO assembly with a mirrored use of a detail goes through the
// built lumbra into a REZUR assembly folder, which the assembly reader and the built
// fennick read back. The tree comes back (the mirrored use under its psmirror- name),
// every point lands where the dittos placed it, and each component part read back alone is
// what the writer's round-trip table says of the detail it was written from. A failed
// component part fails the run; an assembly without geometry is its structure file alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brep/shapes/primitives_brep.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"
#include "support/occt_brep.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using lumbra_fixture::has;
using lumbra_fixture::run_lumbra;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

const std::string kSeedDir = std::string(CAD_TESTDATA_DIR) + "/fuzz/text_assembly/";

// Slots with ids that are not their indices.
struct assembly_block {
  gco_block b;
  assembly_block() { grow_gco_block(&b, 32); }
  ~assembly_block() { free_gco_block(&b); }
  int add(int type, void* record, char subordinate) {
    if (b.count == b.capacity) grow_gco_block(&b, 16);
    const int i = b.count++;
    b.slots[i].id = 500 + 11 * i;
    b.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', subordinate);
    b.slots[i].record = record;
    return i;
  }
  int detail(const char* tag, const std::vector<int32_t>& members) {
    const int d = add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), 'g');
    add_tag_attr(&b, d, tag);
    return d;
  }
  // A 3 x 4 x 5 B-rep box at the corner, its pieces after it; the gco id of its solid.
  int box(const double corner[3]) {
    gco_block box;
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, sizes[3] = {3, 4, 5};
    entity_header* h = create_entity_header(600, GCO_BSOLID, 1, 'm', 'y', 'y', 'g');
    const int solid = b.count;
    const int built = build_box_brep(h, 0, corner, x, y, z, sizes, &box) == 0 ? copy_gco_block(&box, &b) : -1;
    free_entity_header(&h);
    free_gco_block(&box);
    if (built != 0) return -1;
    for (int i = solid; i < b.count; ++i) b.slots[i].id = 500 + 11 * i;
    b.slots[solid].header->subordinate = 'g';
    return solid;
  }
  int ditto(int detail_id, const double m[9], const double t[3], char subordinate) {
    double v[12];
    std::copy(m, m + 9, v);
    std::copy(t, t + 3, v + 9);
    return add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, v), subordinate);
  }
};

// A point placed in the world, with the path of detail tags that placed it.
struct placed_point {
  std::string path;
  double p[3];
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string tag_of(gco_block* b, int id) {
  std::string t;
  return get_tag_attr(b, id, t) == 0 ? t : "?";
}

// p M + T for the ditto's matrix by rows.
void place(const double* v, const double in[3], double out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * v[c] + in[1] * v[3 + c] + in[2] * v[6 + c] + v[9 + c];
}

// The distinct vertices of a B-rep solid, through its faces' edge uses.
std::vector<std::array<double, 3>> solid_vertices(gco_block* b, int solid) {
  std::vector<std::array<double, 3>> out;
  std::set<int> seen;
  gco_slot* s = gco_slot_at(b, solid);
  if (!s || !s->record || s->header->type != GCO_BSOLID) return out;
  const auto* bs = static_cast<const gco::bsolid*>(s->record);
  auto put = [&](int v) {
    gco_slot* vs = gco_slot_at(b, v);
    if (!vs || !vs->record || !vs->header || vs->header->type != GCO_VERTEX || !seen.insert(v).second) return;
    const double* o = static_cast<const gco::vertex*>(vs->record)->org;
    out.push_back({o[0], o[1], o[2]});
  };
  for (int i = 0; i < bsolid_face_count(bs); ++i) {
    gco_slot* fs = gco_slot_at(b, bs->faceid[i]);
    if (!fs || !fs->record || !fs->header || fs->header->type != GCO_FACE) continue;
    const auto* f = static_cast<const gco::face*>(fs->record);
    for (int u = 0; f->edgeptr && u < face_edge_use_count(f); ++u) {
      const int e = f->edgeptr[u];
      gco_slot* es = e > 0 ? gco_slot_at(b, e) : nullptr;
      if (e < 0) put(-e);
      if (!es || !es->record || !es->header || es->header->type != GCO_EDGE) continue;
      for (int v : static_cast<const gco::edge*>(es->record)->vertid) put(v);
    }
  }
  return out;
}

// Walks standalone points and dittos, nested dittos through their details (depth-limited),
// composing the placements. The detail tag path names each point's branch: component
// names with their instance suffix and the mirror prefix dropped.
void collect(gco_block* b, int id, const std::string& path, std::vector<const double*> chain, int depth,
             std::vector<placed_point>& out) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || s->id < 0 || !s->header || !s->record || depth > 8) return;
  auto put = [&](const double* xyz) {
    placed_point pp;
    pp.path = path;
    double q[3] = {xyz[0], xyz[1], xyz[2]};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      double r[3];
      place(*it, q, r);
      std::copy(r, r + 3, q);
    }
    std::copy(q, q + 3, pp.p);
    out.push_back(pp);
  };
  if (s->header->type == GCO_POINT) {
    const auto* pt = static_cast<const gco::point*>(s->record);
    const double xyz[3] = {pt->x, pt->y, pt->z};
    put(xyz);
  } else if (s->header->type == GCO_STRING) {
    // A line: its points and its midpoint.
    const auto* st = static_cast<const gco::string*>(s->record);
    for (int k = 0; k < st->nsections; ++k) {
      const gco::string_section& sec = st->sections[k];
      for (int j = 0; j < sec.npoints; ++j) put(sec.points + 3 * j);
      for (int j = 0; j + 1 < sec.npoints; ++j) {
        double mid[3];
        for (int c = 0; c < 3; ++c) mid[c] = 0.5 * (sec.points[3 * j + c] + sec.points[3 * j + 3 + c]);
        put(mid);
      }
    }
  } else if (s->header->type == GCO_CONIC) {
    // An arc: its ends and its middle.
    const double t[3] = {0, 0.5, 1};
    double xyz[9];
    if (eval_gco_curve(b, id, 3, t, 1, xyz) == 0)
      for (int k = 0; k < 3; ++k) put(xyz + 3 * k);
  } else if (s->header->type == GCO_BSOLID) {
    for (const auto& v : solid_vertices(b, id)) put(v.data());
  } else if (s->header->type == GCO_DITTO) {
    const auto* d = static_cast<const gco::ditto*>(s->record);
    gco_slot* ds = gco_slot_at(b, d->detail_id);
    if (!ds || !ds->record || !ds->header || ds->header->type != GCO_DETAIL) return;
    std::string name = lower(tag_of(b, d->detail_id));
    if (name.rfind("psmirror-", 0) == 0) name = name.substr(9);
    chain.push_back(d->transform);
    const auto* det = static_cast<const gco::detail*>(ds->record);
    for (int k = 0; k < det->num_ents; ++k) collect(b, det->ent_ids[k], path + "/" + name, chain, depth + 1, out);
  }
}

std::vector<placed_point> placed_points(gco_block* b) {
  std::vector<placed_point> out;
  for (int i = 0; i < b->count; ++i)
    if (b->slots[i].header && b->slots[i].header->subordinate == 'n') collect(b, i, "", {}, 0, out);
  std::sort(out.begin(), out.end(), [](const placed_point& a, const placed_point& c) {
    if (a.path != c.path) return a.path < c.path;
    for (int k = 0; k < 3; ++k)
      if (a.p[k] != c.p[k]) return a.p[k] < c.p[k];
    return false;
  });
  return out;
}

// Same branches, same points within tol.
std::string compare(const std::vector<placed_point>& want, const std::vector<placed_point>& got, double tol) {
  if (want.size() != got.size())
    return "point count " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i].path != got[i].path) return "branch " + got[i].path + " instead of " + want[i].path;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(want[i].p[k] - got[i].p[k]) > tol)
        return want[i].path + " point " + std::to_string(i) + " coordinate " + std::to_string(k) + ": " +
               std::to_string(got[i].p[k]) + " instead of " + std::to_string(want[i].p[k]);
  }
  return "";
}

// The BOLT's arc: centre, radius and angles in its tilted frame (rows; columns are axes).
const double kArcCentre[3] = {2, -1, 0.5};
const double kArcRadius = 1.5, kArcFrom = 0.25, kArcTo = 2.0;
const double kArcFrame[9] = {0.6, 0, -0.8, 0, 1, 0, 0.8, 0, 0.6};
// The corner of the BOLT's 3 x 4 x 5 box.
const double kBoxCorner[3] = {4, 1, -2};

// root -> SUB (a point, a line and a rotated BOLT) at a turned, moved place, and root ->
// BOLT (points, a line, an arc and a B-rep box); one of the two top uses (BOLT, or SUB
// with the BOLT inside it) mirrored.
void build_two_level(assembly_block& a, bool mirror_sub) {
  a.add(GCO_DESIGN, create_design(0), 'n');
  std::vector<int32_t> bolt_members;
  const double pts[3][3] = {{1.25, 0, 0}, {0, 2.5, 0.125}, {-3, 1, 4}};
  for (const auto& p : pts) bolt_members.push_back(a.add(GCO_POINT, create_point(100, p[0], p[1], p[2]), 'g'));
  const double shank[6] = {0, 0, 0, 0, 0, 12.75};
  bolt_members.push_back(a.add(GCO_STRING, create_string({{302, 2, shank}, {304, 0, nullptr}}), 'g'));
  bolt_members.push_back(
      a.add(GCO_CONIC, create_conic(200, kArcCentre, kArcRadius, kArcFrom, kArcTo, kArcFrame), 'g'));
  bolt_members.push_back(a.box(kBoxCorner));
  const int bolt = a.detail("BOLT", bolt_members);
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double about_x[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  const double inner_t[3] = {0.5, -1.75, 2};
  const int inner = a.ditto(bolt, about_x, inner_t, 'g');
  const int sub_point = a.add(GCO_POINT, create_point(100, 7, 7, 7), 'g');
  const double edge[6] = {-1, -2, 0, 30, 1, 0.5};
  const int sub_line = a.add(GCO_STRING, create_string({{302, 2, edge}, {304, 0, nullptr}}), 'g');
  const int sub = a.detail("SUB", {sub_point, sub_line, inner});
  const double about_z[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  const double mirror_turn[9] = {-c, -s, 0, -s, c, 0, 0, 0, 1};  // about_z after a mirror in x
  const double sub_t[3] = {100.123456789, -20.5, 3.3};
  a.ditto(sub, mirror_sub ? mirror_turn : about_z, sub_t, 'n');
  const double bolt_t[3] = {-50, 10.000000049, 0};
  a.ditto(bolt, mirror_sub ? about_z : mirror_turn, bolt_t, 'n');
}

// A block the test owns.
struct owned_block {
  gco_block b;
  ~owned_block() { free_gco_block(&b); }
};

// The point mirrored in x when mirrored.
std::array<double, 3> mirror_x(const double* p, bool mirrored) { return {mirrored ? -p[0] : p[0], p[1], p[2]}; }

double gap(const std::array<double, 3>& p, const double* q) {
  return std::max({std::fabs(p[0] - q[0]), std::fabs(p[1] - q[1]), std::fabs(p[2] - q[2])});
}

// The arc's point at angle t by its closed form: orient (v + r (cos t, sin t, 0)).
std::array<double, 3> arc_point(const gco::conic& c, double t) {
  const double local[3] = {c.vertex[0] + c.hmajor * std::cos(t), c.vertex[1] + c.hmajor * std::sin(t), c.vertex[2]};
  std::array<double, 3> p{};
  for (int i = 0; i < 3; ++i) p[i] = c.orient[i][0] * local[0] + c.orient[i][1] * local[1] + c.orient[i][2] * local[2];
  return p;
}

// Largest gap between the written entity (the source's, mirrored in x when mirrored) and the
// entity read back, sampled: points, a line's points, an arc at 11 angles (a mirror keeps
// its sense: point t goes to the mirror of point t), a B-rep solid's vertices. A huge value
// when they do not match up.
double entity_gap(gco_block* src, int g, gco_block* back, int k, bool mirrored) {
  const int type = src->slots[g].header->type;
  const void* a = src->slots[g].record;
  const void* b = back->slots[k].record;
  double worst = 0;
  if (type == GCO_POINT) {
    const auto* p = static_cast<const gco::point*>(a);
    const double xyz[3] = {p->x, p->y, p->z};
    const auto* q = static_cast<const gco::point*>(b);
    const double got[3] = {q->x, q->y, q->z};
    return gap(mirror_x(xyz, mirrored), got);
  }
  if (type == GCO_STRING) {
    const auto* p = static_cast<const gco::string*>(a);
    const auto* q = static_cast<const gco::string*>(b);
    if (p->nsections < 1 || q->nsections < 1 || p->sections[0].npoints != q->sections[0].npoints) return 1e300;
    for (int j = 0; j < p->sections[0].npoints; ++j)
      worst = std::max(worst, gap(mirror_x(p->sections[0].points + 3 * j, mirrored), q->sections[0].points + 3 * j));
    return worst;
  }
  if (type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(a);
    constexpr int n = 11;
    double t[n], got[3 * n];
    for (int i = 0; i < n; ++i) t[i] = i / (n - 1.0);
    if (eval_gco_curve(back, k, n, t, 1, got) != 0) return 1e300;
    for (int i = 0; i < n; ++i) {
      const double angle = c->start_angle + t[i] * (c->end_angle - c->start_angle);
      const std::array<double, 3> p = arc_point(*c, angle);
      worst = std::max(worst, gap(mirror_x(p.data(), mirrored), got + 3 * i));
    }
    return worst;
  }
  if (type == GCO_BSOLID) {
    const auto want = solid_vertices(src, g);
    const auto got = solid_vertices(back, k);
    if (want.size() != got.size() || want.empty()) return 1e300;
    for (const auto& w : want) {
      double nearest = 1e300;
      for (const auto& v : got) nearest = std::min(nearest, gap(mirror_x(w.data(), mirrored), v.data()));
      worst = std::max(worst, nearest);
    }
    return worst;
  }
  return 1e300;
}

struct LumbraAssembly : ::testing::Test {
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_masks();
    reset_rezur_reader();
  }
  void TearDown() override {
    reset_progress_log();
    reset_rezur_reader();
    unsetenv("QV_REZUR_SEARCH_PATH");
  }
  int write_gco(const std::string& path, assembly_block& a) {
    const int quiet = run_options.quiet;
    run_options.quiet = 1;
    const int r = write_gco_file(path.c_str(), 0, a.b.slots, a.b.count);
    run_options.quiet = quiet;
    return r;
  }
  // The component part in folder read back alone: a sound layout, and every member of the
  // detail (mirrored in x for a mirrored use) back as the writer's round-trip table says,
  // one read entity per written one in the writer's order, on the same geometry.
  void check_part(const std::string& folder, gco_block* src, int detail, bool mirrored) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(write_fixture::check_part_layout(folder, write_fixture::layout_expect{}), "");
    reset_rezur_reader();
    owned_block part;
    ASSERT_EQ(read_rezur_part(folder.c_str(), &part.b), 0);
    const auto& kinds = write_fixture::round_trip_kinds();
    std::map<int, std::vector<int>> want, got;
    const auto* det = static_cast<const gco::detail*>(src->slots[detail].record);
    for (int m = 0; m < det->num_ents; ++m) {
      const int g = det->ent_ids[m];
      const int type = src->slots[g].header->type;
      // A member ditto is placed by the structure file, not written into the part.
      if (type == GCO_DITTO) continue;
      const auto row = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.written_type == type; });
      ASSERT_NE(row, kinds.end()) << "no row for type " << type;
      if (row->read_type >= 0) want[row->read_type].push_back(g);
    }
    for (int i = 0; i < part.b.count; ++i) {
      const gco_slot& s = part.b.slots[i];
      // The part's own design record is no written entity.
      if (s.header && s.record && s.header->subordinate == 'n' && s.header->type != GCO_DESIGN)
        got[s.header->type].push_back(i);
    }
    std::string types;
    for (const auto& [type, read] : got) types += " " + std::to_string(type) + " x" + std::to_string(read.size());
    ASSERT_EQ(got.size(), want.size()) << "read back:" << types;
    for (const auto& [type, written] : want) {
      SCOPED_TRACE("read type " + std::to_string(type));
      const std::vector<int>& read = got[type];
      ASSERT_EQ(read.size(), written.size());
      for (size_t n = 0; n < written.size(); ++n) {
        const int g = written[n], k = read[n];
        EXPECT_LE(entity_gap(src, g, &part.b, k, mirrored), 1e-9 * 20) << "gco id " << g;
        if (type != GCO_BSOLID) continue;
        // The box keeps its faces, and is a sound solid of its volume, not turned inside out.
        EXPECT_EQ(bsolid_face_count(static_cast<const gco::bsolid*>(part.b.slots[k].record)),
                  bsolid_face_count(static_cast<const gco::bsolid*>(src->slots[g].record)));
        TopoDS_Shape shape;
        std::string why;
        ASSERT_EQ(occtbrep::to_occt_shape(&part.b, k, 1e-7, &shape, &why), 0) << why;
        EXPECT_TRUE(occtbrep::occt_valid(shape));
        EXPECT_NEAR(occtbrep::occt_volume(shape), 3.0 * 4.0 * 5.0, 1e-6 * 60);
      }
    }
  }
  // One two-level assembly through lumbra, the assembly reader and fennick.
  void two_level(const scratch_dir& tmp, bool mirror_sub, const char* seed_name, const std::vector<std::string>& parts,
                 const char* nested_bolt) {
    assembly_block a;
    SetUp();
    build_two_level(a, mirror_sub);
    const std::vector<placed_point> want = placed_points(&a.b);
    ASSERT_EQ(want.size(), 38u);
    const std::string gco = tmp.file("two_level.gco");
    ASSERT_EQ(write_gco(gco, a), 0);

    const std::string out = tmp.file("assy");
    lumbra_fixture::lumbra_run r = run_lumbra(tmp, {gco, out, "confirm", "3"});
    ASSERT_EQ(r.run.exit_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"0"}) << r.log;
    EXPECT_TRUE(has(r.log, "REZUR _ps Assembly File file successfully created")) << r.log;
    EXPECT_TRUE(has(r.log, "Root node output as assy_1\n")) << r.log;
    EXPECT_TRUE(has(r.log, nested_bolt)) << r.log;
    // Every part's geometry written, none refused.
    EXPECT_FALSE(has(r.log, "Error")) << r.log;
    EXPECT_FALSE(has(r.log, "Warning")) << r.log;
    for (const std::string& part : parts) EXPECT_TRUE(file_exists(out + "/" + part + "/_pd")) << part;
    EXPECT_FALSE(file_exists(out + "/_pd"));
    // The design alone holds no geometry of the root.
    EXPECT_FALSE(file_exists(out + "/geom-assy"));

    // The written structure file is a seed of the text assembly fuzz target.
    const std::string ps = read_file(out + "/_ps");
    std::vector<unsigned char> seed;
    ASSERT_EQ(rezur_fixture::read_committed_bytes(kSeedDir + seed_name,
                                                  std::vector<unsigned char>(ps.begin(), ps.end()), &seed),
              0);
    EXPECT_EQ(std::string(seed.begin(), seed.end()), ps);

    // Each component part alone, against the detail it was written from.
    for (const std::string& name : parts) {
      const bool mirrored = name.rfind("psm-", 0) == 0;
      const std::string tag = mirrored ? name.substr(4) : name;
      int detail = -1;
      for (int i = 0; i < a.b.count; ++i)
        if (a.b.slots[i].header->type == GCO_DETAIL && lower(tag_of(&a.b, i)) == tag) detail = i;
      ASSERT_GE(detail, 0) << name;
      check_part(out + "/" + name, &a.b, detail, mirrored);
    }

    // The assembly reader: the same tree and the same placed points.
    setenv("QV_REZUR_SEARCH_PATH", tmp.path.c_str(), 1);
    gco_block back;
    ASSERT_EQ(read_rezur_assembly(out.c_str(), &back, 1), 0);
    EXPECT_EQ(compare(want, placed_points(&back), 5e-8), "");
    free_gco_block(&back);

    // fennick's GCO file of the assembly.
    const std::string fgco = tmp.file("back.gco");
    const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, {"QV_REZUR_SEARCH_PATH=" + tmp.path});
    testsupport::program_run f = testsupport::run_program(std::string(CAD_BIN_DIR) + "/fennick",
                                                          {out, fgco, "confirm", "5"}, env);
    ASSERT_EQ(f.exit_code, 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"0"});
    gco_block fb;
    ASSERT_GT(read_gco_file(fgco.c_str(), &fb), 0);
    EXPECT_EQ(compare(want, placed_points(&fb), 5e-8), "");
    free_gco_block(&fb);
  }
  scratch_dir tmp;
};

// The mirrored use of the sub-assembly passes its mirror to the BOLT inside it, which
// becomes a mirrored use itself; written as the members' own placements below the
// unmirrored parent, that BOLT would be placed without the mirror. Each part folder
// (sub or psm-sub, bolt, psm-bolt) is also read back alone against its detail.
TEST_F(LumbraAssembly, TwoLevelAssemblyComesBackThroughTheReaderAndFennick) {
  struct two_level_case {
    bool mirror_sub;
    const char* seed;
    std::vector<std::string> parts;
    const char* nested_bolt;  // the log line of the BOLT inside SUB
  } cases[] = {
      {false, "lumbra_two_level", {"sub", "bolt", "psm-bolt"}, "      GCO ditto id 52 output as node bolt_1\n"},
      {true, "lumbra_mirrored_subassembly", {"psm-sub", "bolt", "psm-bolt"},
       "      GCO ditto id 52 output as node psmirror-bolt_1\n"},
  };
  for (const two_level_case& c : cases) {
    SCOPED_TRACE(c.seed);
    scratch_dir tmp;
    two_level(tmp, c.mirror_sub, c.seed, c.parts, c.nested_bolt);
  }
}

// One of three parts fails (its name would leave the folder): lumbra's write status ends
// at -999, confirm code 11, and the other two parts are written. Over an earlier assembly
// the same run leaves that one as it was.
TEST_F(LumbraAssembly, AFailedComponentPartIsAFailedRun) {
  assembly_block a;
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double t[3] = {0, 0, 0};
  std::vector<int> details;
  for (const char* tag : {"ALPHA", "..", "GAMMA"}) {
    const int p = a.add(GCO_POINT, create_point(100, 1, 2, 3), 'g');
    details.push_back(a.detail(tag, {p}));
  }
  for (int d : details) a.ditto(d, id, t, 'n');
  const std::string gco = tmp.file("three.gco");
  ASSERT_EQ(write_gco(gco, a), 0);
  const std::string out = tmp.file("assy");
  lumbra_fixture::lumbra_run r = run_lumbra(tmp, {gco, out, "confirm", "2"});
  ASSERT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"11"}) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR _ps Assembly File file successfully created")) << r.log;
  EXPECT_TRUE(file_exists(out + "/alpha/_pd"));
  EXPECT_TRUE(file_exists(out + "/gamma/_pd"));

  const auto earlier = testsupport::folder_snapshot(out);
  r = run_lumbra(tmp, {gco, out, "overwrite", "confirm", "3"});
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"11"}) << r.log;
  EXPECT_TRUE(has(r.log, "Existing assembly '" + out + "' left unchanged")) << r.log;
  EXPECT_EQ(testsupport::folder_snapshot(out), earlier);
}

// Uses of a detail without geometry, and no root geometry: the structure file is written
// and no part. The assembly writer's result for that (-2) leaves the write status as it
// is: the run succeeds with confirm code 0.
TEST_F(LumbraAssembly, AssemblyWithoutGeometryWritesOnlyItsStructure) {
  assembly_block a;
  a.add(GCO_DESIGN, create_design(0), 'n');
  const int empty = a.detail("EMPTY", {});
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double t1[3] = {10, 0, 0}, t2[3] = {0, 20, 0};
  a.ditto(empty, id, t1, 'n');
  a.ditto(empty, id, t2, 'n');
  const std::string gco = tmp.file("empty.gco");
  ASSERT_EQ(write_gco(gco, a), 0);
  const std::string out = tmp.file("assy");
  lumbra_fixture::lumbra_run r = run_lumbra(tmp, {gco, out, "confirm", "4"});
  ASSERT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"0"}) << r.log;
  EXPECT_TRUE(has(r.log, "REZUR _ps Assembly File file successfully created")) << r.log;
  EXPECT_FALSE(has(r.log, "Error")) << r.log;
  EXPECT_FALSE(has(r.log, "REZUR file successfully created")) << r.log;
  // Both uses are nodes without a part.
  const std::string ps = read_file(out + "/_ps");
  EXPECT_TRUE(has(ps, "COMPONENT-NAME empty_1\n")) << ps;
  EXPECT_TRUE(has(ps, "COMPONENT-NAME empty_2\n")) << ps;
  EXPECT_TRUE(has(ps, "TYPE C NONE N\n")) << ps;
  EXPECT_FALSE(has(ps, "TYPE P REZUR N")) << ps;
  for (const std::string& folder : {out, out + "/empty", tmp.file("empty")})
    EXPECT_FALSE(file_exists(folder + "/_pd")) << folder;
}

}  // namespace
