// Facetted-surface blocks of the GCO file: which entities get block pairs and in what
// order, the detail walks behind dittos, a facetted solid's triangles, and the point-index
// limit of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/ogl_fsurfs.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/file_writer.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/fsol.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "testsupport/test_support.h"

namespace {

const double kNoMove[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Run log to a scratch file while the test runs.
class OglBlocks : public ::testing::Test {
 protected:
  void SetUp() override { progress_log.file = std::tmpfile(); }
  void TearDown() override { reset_progress_log(); }
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string s;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) s += buf;
    return s;
  }
};

int add(gco_block* b, int type, char subordinate, void* record = nullptr) {
  return facefix::add_entity(b, type, subordinate, record);
}

int add_ditto(gco_block* b, int detail, double scale, char subordinate = 'n') {
  return add(b, GCO_DITTO, subordinate, create_ditto(2710, detail, scale, kNoMove));
}

// Surfaces, solids, facetted solids and pipes get pairs in slot order, a solid one per face;
// planes, subordinate and drawing entities, dead slots and other primitives get none.
TEST_F(OglBlocks, NumberingInSlotOrder) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int ps = add(b, GCO_PSURFACE, 'n');
  const int plane = add(b, GCO_PLANE, 'n');
  const int32_t nf[2] = {4, 2};
  const int32_t faces[6] = {0, 0, 0, 0, 0, 0};
  const int solid = add(b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 2, nf, faces));
  const int sub = add(b, GCO_TCYLINDER, 'g');
  const int drawing = add(b, GCO_SREVOLUTION, 'n');
  b->slots[drawing].header->realm = 'd';
  const int dead = add(b, GCO_RSURFACE, 'n');
  b->slots[dead].id = -999;
  const int fsol = add(b, GCO_FSOL, 'n', create_fsol(0));
  const int pipe = add(b, GCO_PSOL, 'n', create_psol(0));
  static_cast<gco::psol*>(b->slots[pipe].record)->kind = 7;
  const int box = add(b, GCO_PSOL, 'n', create_psol(0));
  static_cast<gco::psol*>(b->slots[box].record)->kind = 2;
  const int open = add(b, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, nf, faces));
  for (int i = 0; i < b->count; ++i) b->slots[i].second_id = -1;

  EXPECT_EQ(count_ogl_fsurfs(b), 1 + 6 + 1 + 1 + 4);
  EXPECT_EQ(b->slots[ps].second_id, 0);
  EXPECT_EQ(b->slots[solid].second_id, 1);
  EXPECT_EQ(b->slots[fsol].second_id, 7);
  EXPECT_EQ(b->slots[pipe].second_id, 8);
  EXPECT_EQ(b->slots[open].second_id, 9);
  for (int id : {plane, sub, drawing, dead, box}) EXPECT_EQ(b->slots[id].second_id, -1) << id;
}

// Two dittos of one detail: its members are numbered once, at the first ditto; the detail
// is marked -2; a non-unit scale is reported and the ditto still walked; a nested ditto's
// detail is numbered through its parent; a detail that holds a ditto of itself is reported
// and the walk ends.
TEST_F(OglBlocks, DittosNumberTheirDetailOnce) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int surf = add(b, GCO_PSURFACE, 'g');
  const int inner_surf = add(b, GCO_SREVOLUTION, 'g');
  const int32_t inner_members[1] = {inner_surf};
  const int inner = add(b, GCO_DETAIL, 'g', create_detail(2700, 1, inner_members));
  const int inner_ditto = add_ditto(b, inner, 1.0, 'g');
  const int32_t members[3] = {surf, inner_ditto, 77};
  const int detail = add(b, GCO_DETAIL, 'n', create_detail(2700, 3, members));
  const int d1 = add_ditto(b, detail, 1.0);
  const int d2 = add_ditto(b, detail, 2.0);
  const int after = add(b, GCO_TCYLINDER, 'n');
  for (int i = 0; i < b->count; ++i) b->slots[i].second_id = -1;

  EXPECT_EQ(count_ogl_fsurfs(b), 3);
  EXPECT_EQ(b->slots[surf].second_id, 0);
  EXPECT_EQ(b->slots[inner_surf].second_id, 1);
  EXPECT_EQ(b->slots[after].second_id, 2);
  EXPECT_EQ(b->slots[detail].second_id, -2);
  EXPECT_EQ(b->slots[inner].second_id, -2);
  EXPECT_EQ(b->slots[d1].second_id, -1);
  EXPECT_EQ(b->slots[d2].second_id, -1);
  EXPECT_NE(log().find("Error - member 77 of detail " + std::to_string(detail) +
                       " is not in the block"),
            std::string::npos);

  // A detail whose member is a ditto of itself.
  facefix::fixture_block cyc;
  const int s2 = add(&cyc.b, GCO_PSURFACE, 'g');
  const int self = add(&cyc.b, GCO_DETAIL, 'g', create_detail(2700, 0, nullptr));
  const int self_ditto = add_ditto(&cyc.b, self, 1.0, 'g');
  const int32_t loop[2] = {s2, self_ditto};
  auto* det = static_cast<gco::detail*>(cyc.b.slots[self].record);
  det->num_ents = 2;
  det->ent_ids = new int32_t[2]{loop[0], loop[1]};
  add_ditto(&cyc.b, self, 1.0);
  add_ditto(&cyc.b, self, 1.0);
  for (int i = 0; i < cyc.b.count; ++i) cyc.b.slots[i].second_id = -1;
  EXPECT_EQ(count_ogl_fsurfs(&cyc.b), 1);
  EXPECT_NE(log().find("Error - detail " + std::to_string(self) +
                       " is reached again through its own dittos"),
            std::string::npos);
}

// A facetted solid of a quad and a triangle: the quad is split, every triangle keeps its
// facet's normal, indices follow the record's former points, owner 0, uv 0; the model's
// record keeps its quad; a vertex layout with normals copies only the positions.
TEST_F(OglBlocks, FacetedSolidTrianglesAppended) {
  gco::fsol* f = create_fsol(2851, 5, 2);
  ASSERT_NE(f, nullptr);
  const double pts[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1};
  std::copy(pts, pts + 15, f->points);
  const int32_t quad[5] = {4, 0, 1, 2, 3};
  const int32_t tri[4] = {3, 0, 1, 4};
  f->facets[0].nloops = 1;
  ASSERT_EQ(set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad), 0);
  f->facets[0].normal[2] = 1;
  f->facets[1].nloops = 1;
  ASSERT_EQ(set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, tri), 0);
  f->facets[1].normal[1] = -1;

  face_facet_data d;
  init_facet_data(&d);
  ASSERT_EQ(grow_face_facet_data(&d, 2, 0), 0);
  d.npts = 2;  // two points already there
  ASSERT_EQ(append_fsol_facets(f, 0, &d), 0);
  EXPECT_EQ(d.npts, 7);
  ASSERT_EQ(d.nfacets, 3);
  for (int p = 0; p < 5; ++p)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.points[3 * (2 + p) + c], pts[3 * p + c]);
  for (int p = 2; p < 7; ++p) EXPECT_EQ(d.uv[2 * p] + d.uv[2 * p + 1], 0.0);
  double quad_area = 0.0;
  for (int k = 0; k < 3; ++k) {
    const facet& t = d.facets[k];
    ASSERT_EQ(t.nloops, 1);
    ASSERT_EQ(t.loops.size(), 4u);
    EXPECT_EQ(t.loops[0], 3);
    EXPECT_EQ(t.owner, 0);
    EXPECT_TRUE(t.vertex_normals.empty());
    for (int i = 1; i <= 3; ++i) EXPECT_GE(t.loops[i], 2);
    if (k < 2) {
      EXPECT_EQ(t.normal[2], 1.0);
      const double* a = &d.points[3 * t.loops[1]];
      const double* b2 = &d.points[3 * t.loops[2]];
      const double* c = &d.points[3 * t.loops[3]];
      quad_area += 0.5 * ((b2[0] - a[0]) * (c[1] - a[1]) - (b2[1] - a[1]) * (c[0] - a[0]));
    } else {
      EXPECT_EQ(t.normal[1], -1.0);
      EXPECT_EQ(std::vector<int>(t.loops.begin() + 1, t.loops.end()), (std::vector<int>{2, 3, 6}));
    }
  }
  EXPECT_NEAR(quad_area, 1.0, 1e-12) << "the two triangles cover the quad, counter-clockwise";
  EXPECT_EQ(f->facets[0].loops_len, 5) << "the model's polygon is left alone";

  // Layout 1: positions then normals; only the positions become points.
  face_facet_data e;
  init_facet_data(&e);
  gco::fsol* g = create_fsol(2851, 6, 1);
  for (int k = 0; k < 18; ++k) g->points[k] = k;
  const int32_t t2[4] = {3, 0, 1, 2};
  g->facets[0].nloops = 1;
  ASSERT_EQ(set_facet_loops(&g->facets[0].loops, &g->facets[0].loops_len, 4, t2), 0);
  ASSERT_EQ(append_fsol_facets(g, 1, &e), 0);
  EXPECT_EQ(e.npts, 3);
  // A facet naming a point past the positions is refused, the record untouched.
  g->facets[0].loops[3] = 4;
  EXPECT_EQ(append_fsol_facets(g, 1, &e), -1);
  EXPECT_EQ(e.npts, 3);
  EXPECT_EQ(e.nfacets, 1);
  free_fsol(&g);
  free_fsol(&f);
  free_facet_data(&d);
  free_facet_data(&e);
}

// The file's point-index field holds 32767 at most.
TEST_F(OglBlocks, IndexLimitOfABlock) {
  face_facet_data d;
  init_facet_data(&d);
  ASSERT_EQ(grow_face_facet_data(&d, 32769, 1), 0);
  d.npts = 32769;
  d.nfacets = 1;
  d.facets[0].nloops = 1;
  d.facets[0].loops = {3, 0, 1, 32767};
  EXPECT_EQ(ogl_block_fits(&d), 1);
  d.facets[0].loops = {3, 0, 32768, 1};
  EXPECT_EQ(ogl_block_fits(&d), 0);
  free_facet_data(&d);
}


// A block past the index range is facetted again at twice the tolerance until it fits, a
// warning each time and the tolerance restored; one that never fits is left empty with an
// error, after ten doublings.
TEST_F(OglBlocks, RefacetUntilTheIndicesFit) {
  const double saved = brep_options.surface_facet_tol;
  brep_options.surface_facet_tol = 1e-5;
  int calls = 0;
  auto points_for = [&calls](int n, face_facet_data* d) {
    ++calls;
    ASSERT_EQ(grow_face_facet_data(d, n, 1), 0);
    d->npts = n;
    d->nfacets = 1;
    d->facets[0].nloops = 1;
    d->facets[0].loops = {3, 0, 1, n - 1};
  };
  // Points in inverse proportion to the tolerance: 70000, 35000, 17500.
  auto by_tol = [&](face_facet_data* d) {
    points_for((int)(0.7 / brep_options.surface_facet_tol + 0.5), d);
  };
  face_facet_data d;
  init_facet_data(&d);
  by_tol(&d);
  fit_ogl_block_index_range(&d, 42, by_tol);
  EXPECT_EQ(d.npts, 17500);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(brep_options.surface_facet_tol, 1e-5);
  const std::string text = log();
  EXPECT_NE(text.find("facets of gco id 42 refer to points beyond 32767; facetting again at "
                      "tolerance 2e-05"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("tolerance 4e-05"), std::string::npos);
  EXPECT_EQ(text.find("tolerance 8e-05"), std::string::npos);

  calls = 0;
  auto never = [&](face_facet_data* e) { points_for(40000, e); };
  never(&d);
  fit_ogl_block_index_range(&d, 43, never);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(d.npts + d.nfacets, 0);
  EXPECT_NE(log().find("Error - facets of gco id 43 cannot be kept within 32768 points; block "
                       "left empty"),
            std::string::npos);
  EXPECT_EQ(brep_options.surface_facet_tol, 1e-5);
  free_facet_data(&d);
  brep_options.surface_facet_tol = saved;
}

// ---- The facet section as the file holds it, read back by a parser of its own.

struct parsed_facet {
  double normal[3] = {0, 0, 0};
  int nloops = 0;
  std::vector<int> loops;  // per loop: its count, then the indices
  int owner = 0;
  std::vector<double> vertex_normals;
  bool operator==(const parsed_facet&) const = default;
};
struct parsed_block {
  int one = 0, npts = 0, nfacets = 0;
  std::vector<double> points, uv;
  std::vector<parsed_facet> facets;
  bool operator==(const parsed_block&) const = default;
};
struct parsed_section {
  bool ok = false;       // the marker found and every value read, nothing left over
  bool lines_ok = true;  // text: each point, uv pair and facet begins a line
  int one = 0, count = 0;
  std::vector<parsed_block> blocks;
};

// Binary: big-endian ints and doubles after the last marker in the file. Whether a facet
// carries vertex normals is not in the file; has_normals says so per facet, in order.
parsed_section parse_binary_section(const std::string& file,
                                    const std::vector<bool>& has_normals = {}) {
  parsed_section out;
  const std::string marker = std::string("\0\0\0\x08", 4) + "QVL OGL ";
  const size_t at = file.rfind(marker);
  if (at == std::string::npos) return out;
  size_t pos = at + marker.size();
  bool short_read = false;
  auto u64 = [&](int n) {
    uint64_t v = 0;
    if (pos + (size_t)n > file.size()) {
      short_read = true;
      return v;
    }
    for (int k = 0; k < n; ++k) v = (v << 8) | (unsigned char)file[pos++];
    return v;
  };
  auto i32 = [&] { return (int)(int32_t)(uint32_t)u64(4); };
  auto f64 = [&] {
    const uint64_t b = u64(8);
    double d;
    std::memcpy(&d, &b, 8);
    return d;
  };
  out.one = i32();
  out.count = i32();
  size_t facet_no = 0;
  for (int k = 0; k < out.count && !short_read; ++k) {
    parsed_block b;
    b.one = i32();
    b.npts = i32();
    b.nfacets = i32();
    if (b.npts < 0 || b.nfacets < 0 || b.npts > 1000000 || b.nfacets > 1000000) return out;
    for (int i = 0; i < 3 * b.npts; ++i) b.points.push_back(f64());
    for (int i = 0; i < 2 * b.npts; ++i) b.uv.push_back(f64());
    for (int f = 0; f < b.nfacets && !short_read; ++f) {
      parsed_facet pf;
      for (double& c : pf.normal) c = f64();
      pf.nloops = i32();
      int refs = 0;
      for (int l = 0; l < pf.nloops && !short_read; ++l) {
        const int n = i32();
        if (n < 0 || n > 1000) return out;
        pf.loops.push_back(n);
        for (int i = 0; i < n; ++i) pf.loops.push_back(i32());
        refs += n;
      }
      pf.owner = i32();
      if (facet_no < has_normals.size() && has_normals[facet_no])
        for (int i = 0; i < 3 * refs; ++i) pf.vertex_normals.push_back(f64());
      ++facet_no;
      b.facets.push_back(pf);
    }
    out.blocks.push_back(b);
  }
  out.ok = !short_read && pos == file.size();
  return out;
}

// Text: values separated by ',' after the last "8,QVL OGL ,". A facet's vertex normals are
// what its line holds after the owner, except on a block's last facet, whose line also
// carries the headers of the next blocks: there they are read when the previous facet had
// them (or it is the block's only facet) and the rest of the line is whole headers.
parsed_section parse_text_section(const std::string& file) {
  parsed_section out;
  const std::string marker = "8,QVL OGL ,";
  const size_t at = file.rfind(marker);
  if (at == std::string::npos || (at > 0 && file[at - 1] != '\n')) return out;
  // Tokens with the flag "first on its line".
  std::vector<std::pair<std::string, bool>> tok;
  bool line_start = false;
  std::string cur;
  for (size_t i = at + marker.size(); i <= file.size(); ++i) {
    const char c = i < file.size() ? file[i] : '\n';
    if (c == ',' || c == '\n') {
      if (!cur.empty()) tok.push_back({cur, line_start});
      line_start = c == '\n';
      cur.clear();
    } else {
      if (!cur.empty() || c != ' ') cur += c;
    }
  }
  size_t p = 0;
  bool bad = false;
  auto next = [&](bool must_start_line) -> const std::string& {
    static const std::string none;
    if (p >= tok.size()) {
      bad = true;
      return none;
    }
    if (must_start_line && !tok[p].second) out.lines_ok = false;
    return tok[p++].first;
  };
  auto i32 = [&](bool s = false) { return std::atoi(next(s).c_str()); };
  auto f64 = [&](bool s = false) { return std::strtod(next(s).c_str(), nullptr); };
  out.one = i32();
  out.count = i32();
  for (int k = 0; k < out.count && !bad; ++k) {
    parsed_block b;
    b.one = i32();
    b.npts = i32();
    b.nfacets = i32();
    if (b.npts < 0 || b.nfacets < 0 || b.npts > 1000000 || b.nfacets > 1000000) return out;
    for (int i = 0; i < b.npts; ++i)
      for (int c = 0; c < 3; ++c) b.points.push_back(f64(c == 0));
    for (int i = 0; i < b.npts; ++i)
      for (int c = 0; c < 2; ++c) b.uv.push_back(f64(c == 0));
    for (int f = 0; f < b.nfacets && !bad; ++f) {
      parsed_facet pf;
      for (int c = 0; c < 3; ++c) pf.normal[c] = f64(c == 0);
      pf.nloops = i32();
      for (int l = 0; l < pf.nloops && !bad; ++l) {
        const int n = i32();
        if (n < 0 || n > 1000) return out;
        pf.loops.push_back(n);
        for (int i = 0; i < n; ++i) pf.loops.push_back(i32());
      }
      pf.owner = i32();
      size_t rest = 0;
      while (p + rest < tok.size() && !tok[p + rest].second) ++rest;
      const size_t refs = 3 * (pf.loops.size() - (size_t)pf.nloops);
      bool has = rest > 0;
      if (f + 1 == b.nfacets)
        has = rest >= refs && (rest - refs) % 3 == 0 &&
              (f == 0 || !b.facets.back().vertex_normals.empty());
      if (has && refs > 0)
        for (size_t i = 0; i < refs; ++i) pf.vertex_normals.push_back(f64());
      b.facets.push_back(pf);
    }
    out.blocks.push_back(b);
  }
  out.ok = !bad && p == tok.size();
  return out;
}

std::vector<bool> facets_with_normals(const parsed_section& s) {
  std::vector<bool> out;
  for (const parsed_block& b : s.blocks)
    for (const parsed_facet& f : b.facets) out.push_back(!f.vertex_normals.empty());
  return out;
}

std::string be32(int32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = (char)((uint32_t)v >> (24 - 8 * k));
  return s;
}
std::string bed(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  std::string s(8, '\0');
  for (int k = 0; k < 8; ++k) s[k] = (char)(b >> (56 - 8 * k));
  return s;
}
std::string txt(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", d);
  return buf;
}

// Writes the block to a GCO file in the form with the facet section on (through the
// installed facetting) and returns the file.
std::string write_with_facets(gco_block* b, int form, int* result) {
  testsupport::scratch_dir dir;
  const std::string path = dir.file("facets.gco");
  gco_write_settings.facet_output = 1;
  *result = write_gco_file(path.c_str(), form, b->slots, b->count);
  reset_gco_write_settings();
  return testsupport::read_file(path);
}

class OglFacetSection : public OglBlocks {
 protected:
  void SetUp() override {
    OglBlocks::SetUp();
    install_layer_services();
    saved_tol_ = brep_options.surface_facet_tol;
    saved_uf_ = run_options.units_factor;
    run_options.units_factor = 1.0;
    brep_options.surface_facet_tol = 0.01;
  }
  void TearDown() override {
    brep_options.surface_facet_tol = saved_tol_;
    run_options.units_factor = saved_uf_;
    reset_gco_write_settings();
    OglBlocks::TearDown();
  }
  double saved_tol_ = 0.0, saved_uf_ = 1.0;
};

// A lone plane: the marker, 1 and no blocks.
TEST_F(OglFacetSection, LonePlaneWritesNoBlocks) {
  facefix::fixture_block fb;
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  add(&fb.b, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, 0, o, u, v));
  int result = -1;
  const std::string bin = write_with_facets(&fb.b, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  const std::string tail = be32(8) + "QVL OGL " + be32(1) + be32(0);
  ASSERT_GE(bin.size(), tail.size());
  EXPECT_EQ(bin.substr(bin.size() - tail.size()), tail);
  const parsed_section pb = parse_binary_section(bin);
  EXPECT_TRUE(pb.ok);
  EXPECT_EQ(pb.count, 0);

  const std::string text = write_with_facets(&fb.b, GCO_FORM_TEXT, &result);
  EXPECT_EQ(result, 0);
  const parsed_section pt = parse_text_section(text);
  EXPECT_TRUE(pt.ok);
  EXPECT_EQ(pt.one, 1);
  EXPECT_EQ(pt.count, 0);
  EXPECT_NE(text.find("\n8,QVL OGL ,1,0"), std::string::npos);
}

// A facetted tetrahedron: its four triangles in the fine block, the coarse block empty; the
// bytes and the text exactly as the layout gives them.
TEST_F(OglFacetSection, FacetedSolidBlocksExactly) {
  facefix::fixture_block fb;
  gco::fsol* f = create_fsol(2851, 4, 4);
  const double pts[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(pts, pts + 12, f->points);
  const int32_t tris[4][4] = {{3, 0, 2, 1}, {3, 0, 1, 3}, {3, 0, 3, 2}, {3, 1, 2, 3}};
  const double r = 1.0 / std::sqrt(3.0);
  const double normals[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {r, r, r}};
  for (int k = 0; k < 4; ++k) {
    f->facets[k].nloops = 1;
    ASSERT_EQ(set_facet_loops(&f->facets[k].loops, &f->facets[k].loops_len, 4, tris[k]), 0);
    std::copy(normals[k], normals[k] + 3, f->facets[k].normal);
  }
  add(&fb.b, GCO_FSOL, 'n', f);

  std::string want = be32(8) + "QVL OGL " + be32(1) + be32(2) + be32(1) + be32(4) + be32(4);
  std::string want_text = "\n8,QVL OGL ,1,2,1,4,4";
  for (int p = 0; p < 4; ++p) {
    want_text += "\n";
    for (int c = 0; c < 3; ++c) {
      want += bed(pts[3 * p + c]);
      want_text += (c ? "," : "") + txt(pts[3 * p + c]);
    }
  }
  for (int p = 0; p < 4; ++p) {
    want += bed(0) + bed(0);
    want_text += "\n0,0";
  }
  for (int k = 0; k < 4; ++k) {
    want_text += "\n";
    for (int c = 0; c < 3; ++c) {
      want += bed(normals[k][c]);
      want_text += (c ? "," : "") + txt(normals[k][c]);
    }
    want += be32(1);
    want_text += ",1";
    for (int i = 0; i < 4; ++i) {
      want += be32(tris[k][i]);
      want_text += "," + std::to_string(tris[k][i]);
    }
    want += be32(0);
    want_text += ",0";
  }
  want += be32(1) + be32(0) + be32(0);
  want_text += ",1,0,0";

  int result = -1;
  const std::string bin = write_with_facets(&fb.b, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  ASSERT_GE(bin.size(), want.size());
  EXPECT_EQ(bin.substr(bin.size() - want.size()), want);
  const parsed_section pb = parse_binary_section(bin);
  ASSERT_TRUE(pb.ok);
  ASSERT_EQ(pb.count, 2);
  EXPECT_EQ(pb.blocks[0].nfacets, 4);
  EXPECT_EQ(pb.blocks[1].npts + pb.blocks[1].nfacets, 0);
  EXPECT_EQ(fb.b.slots[0].second_id, 0) << "the numbering stays after the write";

  const std::string text = write_with_facets(&fb.b, GCO_FORM_TEXT, &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(text.find(want_text), std::string::npos) << text.substr(text.rfind("\n8,QVL"));
  const parsed_section pt = parse_text_section(text);
  ASSERT_TRUE(pt.ok);
  EXPECT_TRUE(pt.lines_ok);
  ASSERT_EQ(pt.blocks.size(), 2u);
  EXPECT_EQ(pt.blocks[0], pb.blocks[0]);
}

// A facetted solid whose facets name points past 32767 cannot be facetted again: its block
// is written empty with an error, and the file is still good.
TEST_F(OglFacetSection, BlockBeyondTheIndexRangeIsLeftEmpty) {
  facefix::fixture_block fb;
  const int n = 32770;
  gco::fsol* f = create_fsol(2851, n, 1);
  for (int p = 0; p < n; ++p) f->points[3 * p] = p;
  f->points[3 * (n - 1) + 1] = 1.0;
  const int32_t tri[4] = {3, 0, 1, n - 1};
  f->facets[0].nloops = 1;
  ASSERT_EQ(set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, tri), 0);
  f->facets[0].normal[2] = 1;
  const int id = add(&fb.b, GCO_FSOL, 'n', f);
  int result = -1;
  const std::string bin = write_with_facets(&fb.b, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  const parsed_section pb = parse_binary_section(bin);
  ASSERT_TRUE(pb.ok);
  ASSERT_EQ(pb.count, 2);
  EXPECT_EQ(pb.blocks[0].npts + pb.blocks[0].nfacets, 0);
  EXPECT_NE(log().find("Error - facets of gco id " + std::to_string(id) +
                       " cannot be kept within 32768 points; block left empty"),
            std::string::npos);
}

// A cube of six plane faces: twelve blocks, a pair per face in shell order, each coarse
// block the same as its fine one (a plane's grid is 2 x 2); the facets carry the face's id,
// lie on its plane inside its square and cover it; binary and text read back alike.
TEST_F(OglFacetSection, CubeWritesAPairPerFace) {
  facefix::fixture_block fb;
  const double a = 2.0;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, a);
  ASSERT_GE(cube.solid, 0);
  const auto* bs = static_cast<const gco::bsolid*>(fb.b.slots[cube.solid].record);
  ASSERT_EQ(bs->nfaces[0], 6);

  int result = -1;
  const std::string text = write_with_facets(&fb.b, GCO_FORM_TEXT, &result);
  EXPECT_EQ(result, 0);
  const parsed_section pt = parse_text_section(text);
  ASSERT_TRUE(pt.ok);
  EXPECT_TRUE(pt.lines_ok);
  const std::string bin = write_with_facets(&fb.b, GCO_FORM_BINARY, &result);
  EXPECT_EQ(result, 0);
  const parsed_section pb = parse_binary_section(bin, facets_with_normals(pt));
  ASSERT_TRUE(pb.ok);
  ASSERT_EQ(pb.one, 1);
  ASSERT_EQ(pb.count, 12);
  ASSERT_EQ(pt.count, 12);
  EXPECT_EQ(fb.b.slots[cube.solid].second_id, 0);

  for (int j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    const int face = bs->faceid[j];
    const parsed_block& fine = pb.blocks[2 * j];
    EXPECT_EQ(fine, pb.blocks[2 * j + 1]) << "coarse = fine";
    ASSERT_GT(fine.nfacets, 0);
    EXPECT_EQ(fine.one, 1);
    const auto* fr = static_cast<const gco::face*>(fb.b.slots[face].record);
    const auto* pl = static_cast<const gco::plane*>(fb.b.slots[fr->surfid].record);
    const double pn = std::sqrt(pl->a * pl->a + pl->b * pl->b + pl->c * pl->c);
    double area = 0.0;
    for (const parsed_facet& f : fine.facets) {
      EXPECT_EQ(f.owner, face);
      ASSERT_EQ(f.nloops, 1);
      ASSERT_EQ(f.loops.size(), 4u);
      ASSERT_EQ(f.loops[0], 3);
      const double* p[3];
      for (int i = 0; i < 3; ++i) {
        ASSERT_GE(f.loops[1 + i], 0);
        ASSERT_LT(f.loops[1 + i], fine.npts);
        p[i] = &fine.points[3 * f.loops[1 + i]];
      }
      double n[3], e1[3], e2[3];
      for (int c = 0; c < 3; ++c) e1[c] = p[1][c] - p[0][c], e2[c] = p[2][c] - p[0][c];
      n[0] = e1[1] * e2[2] - e1[2] * e2[1];
      n[1] = e1[2] * e2[0] - e1[0] * e2[2];
      n[2] = e1[0] * e2[1] - e1[1] * e2[0];
      const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      area += 0.5 * len;
      if (len > 1e-12) {
        const double dot = (n[0] * f.normal[0] + n[1] * f.normal[1] + n[2] * f.normal[2]) / len;
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << "the normal is the triangle's";
        EXPECT_NEAR(std::fabs(f.normal[0] * pl->a + f.normal[1] * pl->b + f.normal[2] * pl->c),
                    pn, 1e-9 * pn);
      }
    }
    EXPECT_NEAR(area, a * a, 1e-9);
    for (int i = 0; i < fine.npts; ++i) {
      const double* q = &fine.points[3 * i];
      EXPECT_NEAR((pl->a * q[0] + pl->b * q[1] + pl->c * q[2] + pl->d) / pn, 0.0, 1e-9);
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(q[c], -1e-9);
        EXPECT_LE(q[c], a + 1e-9);
      }
    }
    // The text form carries the same values (%.16g keeps 16 digits).
    const parsed_block& tb = pt.blocks[2 * j];
    ASSERT_EQ(tb.npts, fine.npts);
    ASSERT_EQ(tb.nfacets, fine.nfacets);
    for (size_t k = 0; k < tb.points.size(); ++k)
      EXPECT_NEAR(tb.points[k], fine.points[k], 1e-14);
    for (int k = 0; k < tb.nfacets; ++k) EXPECT_EQ(tb.facets[k].loops, fine.facets[k].loops);
  }
}


// A pipe primitive along a straight centre line: a fine block on its wall and caps and a
// coarse one at ten times the tolerance; a pipe without radius fails its conversion, which
// fails the write status and leaves both blocks empty.
TEST_F(OglFacetSection, PipePrimitiveBlocks) {
  reset_run_state();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double line[6] = {0, 0, 0, 0, 0, 10};
  const int32_t path[1] = {add(b, GCO_STRING, 'g', create_string({{302, 2, line}}))};
  auto add_pipe = [&](double radius) {
    gco::feature_info* fi = create_feature_info(0);
    gco::psol* p = create_psol(2600, 7);
    p->prim = create_ppipe(2600, fi, 1, path, radius, "ro", 0.0, "ri", 0.1);
    free_feature_info(&fi);
    return add(b, GCO_PSOL, 'n', p);
  };
  const int good = add_pipe(1.0);
  const int bad = add_pipe(0.0);
  brep_options.surface_facet_tol = 0.01;
  std::vector<face_facet_data> blocks;
  int n = -1;
  ASSERT_EQ(build_ogl_fsurf_array(b, &blocks, &n), 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(b->slots[good].second_id, 0);
  EXPECT_EQ(b->slots[bad].second_id, 1);
  EXPECT_DOUBLE_EQ(brep_options.surface_facet_tol, 0.01) << "restored after the coarse pass";
  ASSERT_GT(blocks[0].nfacets, 0);
  ASSERT_GT(blocks[1].nfacets, 0);
  EXPECT_LT(blocks[1].nfacets, blocks[0].nfacets);
  for (int k = 0; k < 2; ++k) {
    const face_facet_data& d = blocks[(size_t)k];
    for (int i = 0; i < d.npts; ++i) {
      const double* q = &d.points[3 * (size_t)i];
      const double r = std::hypot(q[0], q[1]);
      const bool on_cap = std::fabs(q[2]) < 1e-9 || std::fabs(q[2] - 10) < 1e-9;
      if (on_cap) {
        EXPECT_LE(r, 1 + 1e-9);
      } else {
        EXPECT_NEAR(r, 1.0, 1e-9) << "a wall point off the pipe";
      }
    }
  }
  EXPECT_EQ(blocks[2].npts + blocks[2].nfacets + blocks[3].npts + blocks[3].nfacets, 0);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log().find("Error in conversion of pipe primitive gco id " + std::to_string(bad)),
            std::string::npos);
  for (face_facet_data& d : blocks) free_facet_data(&d);
  reset_run_state();
}

}  // namespace
