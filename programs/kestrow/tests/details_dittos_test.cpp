// Details and dittos as kernel bodies: details built once per detail and signed scale,
// mirrored and rotated dittos placing their copies where p M + T puts them, nested dittos
// applied inner first, a detail holding itself refused, the kernel transform of a placement,
// and named detail assemblies shared by the dittos of one detail. The GCO model is in
// millimetres (kernel metres); slot ids differ from gco ids.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/details_dittos.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

using vec3 = std::array<double, 3>;
using placement = std::array<double, 12>;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

placement place(const std::array<double, 9>& m, const vec3& t) {
  placement p{};
  for (int i = 0; i < 9; ++i) p[static_cast<size_t>(i)] = m[static_cast<size_t>(i)];
  for (int i = 0; i < 3; ++i) p[static_cast<size_t>(9 + i)] = t[static_cast<size_t>(i)];
  return p;
}
const std::array<double, 9> I3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::array<double, 9> MIRROR_Z = {1, 0, 0, 0, 1, 0, 0, 0, -1};
const std::array<double, 9> TURN_Z = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // (x, y, z) M = (-y, x, z)

// s p M + T, the closed form of a ditto placing point p.
vec3 placed(const vec3& p, double s, const placement& m) {
  vec3 out{};
  for (int j = 0; j < 3; ++j) {
    double v = 0;
    for (int i = 0; i < 3; ++i) v += p[static_cast<size_t>(i)] * m[static_cast<size_t>(3 * i + j)];
    out[static_cast<size_t>(j)] = s * v + m[static_cast<size_t>(9 + j)];
  }
  return out;
}

std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (err) return {};
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

// The point of a minimum body, in millimetres.
vec3 body_point_mm(int body) {
  std::vector<int> vs = of_class(body, PSK_CLASS_VERTEX);
  EXPECT_EQ(vs.size(), 1u);
  if (vs.empty()) return {};
  int pt = 0, err = 0;
  double p[3];
  IDPOFV(&vs[0], &pt, &err);
  OUTPOI(&pt, p, &err);
  return {p[0] * 1000, p[1] * 1000, p[2] * 1000};
}

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

struct details_dittos : ::testing::Test {
  fresh_state fresh;
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  ps_detail_cache cache;
  ps_ditto_table table;
  void SetUp() override {
    install_geometry_layer_services();
    reset_ps_interface_state();
    ps_length_scale = 1000.0;
    ps_bridge_options.create_wire_code = 1505;
    progress_log.errors = progress_log.info = 1;
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));  // filler
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_bridge_options = ps_bridge_options_rec{};
  }
  int point(const vec3& p) {
    return facefix::add_entity(b, GCO_POINT, 'n', create_point(100, p[0], p[1], p[2]));
  }
  int detail(const std::vector<int>& members) {
    return facefix::add_entity(b, GCO_DETAIL, 'n',
                               create_detail(2700, static_cast<int>(members.size()), members.data()));
  }
  int ditto(int of, double scale, const placement& m) {
    return facefix::add_entity(b, GCO_DITTO, 'n', create_ditto(2710, of, scale, m.data()));
  }
  // wr_detail_ps at the top level; the ditto recorded as the writer records it.
  int write(int d, int* ps_id, int* tf) {
    double size = 0;
    const int r = wr_detail_ps(b, d, 1.0, kIdentity, ps_id, tf, &cache, &size, &table);
    if (r == 0 && *ps_id > 0) add_ps_ditto(&table, *ps_id, d, *tf, 0);
    return r;
  }
  // The bodies of the root assembly after copying the recorded dittos.
  std::vector<int> instance_all() {
    int assembly = 0, err = 0;
    const int type = PSK_ASSEMBLY_TYPE;
    CREASS(&type, &assembly, &err);
    EXPECT_EQ(err, 0);
    int instances = 0;
    EXPECT_EQ(copy_ditto_instances_ps(&table, &instances, assembly), 0);
    return of_class(assembly, PSK_CLASS_BODY);
  }
};

}  // namespace

TEST_F(details_dittos, dittos_share_a_built_detail_only_at_the_same_signed_scale) {
  struct row {
    double s1;
    std::array<double, 9> m1;
    double s2;
    std::array<double, 9> m2;
    size_t builds;
  } rows[] = {
      {2.0, I3, 2.0000000001, I3, 1},
      {2.0, I3, 2.0, MIRROR_Z, 2},  // -2: mirrored
      {2.0, I3, 3.0, I3, 2},
      {1.0, TURN_Z, 1.0, I3, 1},    // a rotation alone does not change the bodies
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.s1 << " / " << r.s2);
    clear_ps_detail_cache(&cache);
    clear_ps_ditto_table(&table);
    const int det = detail({point({10, 20, 30})});
    const int d1 = ditto(det, r.s1, place(r.m1, {0, 0, 0}));
    const int d2 = ditto(det, r.s2, place(r.m2, {0, 0, 0}));
    int id1 = 0, id2 = 0, tf1 = 0, tf2 = 0;
    ASSERT_EQ(write(d1, &id1, &tf1), 0) << log.str();
    ASSERT_EQ(write(d2, &id2, &tf2), 0) << log.str();
    EXPECT_EQ(cache.detail_id.size(), r.builds);
    EXPECT_GT(id1, 0);
    EXPECT_GT(id2, 0);
    EXPECT_NE(id1, id2);  // a reused detail is a copy of its list
    EXPECT_NE(tf1, tf2);
    if (r.builds == 1) {
      EXPECT_EQ(fx_list_items(id1), fx_list_items(id2));
      EXPECT_TRUE(log.has("Existing detail gco id " + std::to_string(det) + " ps list tag " +
                          std::to_string(id2)));
    }
  }
}

TEST_F(details_dittos, copies_land_where_the_ditto_places_the_detail) {
  const vec3 p = {10, 20, 30};
  struct row {
    double scale;
    std::array<double, 9> m;
    vec3 t;
  } rows[] = {
      {1.0, MIRROR_Z, {100, 0, 0}},  // mirrored: reflected, then the proper rotation -M
      {2.0, TURN_Z, {0, 0, 5}},
      {0.5, I3, {-7, 8, 9}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "scale " << r.scale);
    clear_ps_detail_cache(&cache);
    clear_ps_ditto_table(&table);
    const placement m = place(r.m, r.t);
    const int d = ditto(detail({point(p)}), r.scale, m);
    int id = 0, tf = 0;
    ASSERT_EQ(write(d, &id, &tf), 0) << log.str();
    const std::vector<int> bodies = instance_all();
    ASSERT_EQ(bodies.size(), 1u) << log.str();
    const vec3 got = body_point_mm(bodies[0]), want = placed(p, r.scale, m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)], 1e-9);
  }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(details_dittos, a_nested_ditto_applies_the_inner_placement_first) {
  const vec3 p = {10, 20, 30};
  const placement inner = place(TURN_Z, {1, 2, 3}), outer = place(MIRROR_Z, {100, 0, 0});
  const int d1 = ditto(detail({point(p)}), 2.0, inner);
  const int d2 = ditto(detail({d1}), 3.0, outer);
  int id = 0, tf = 0;
  ASSERT_EQ(write(d2, &id, &tf), 0) << log.str();
  ASSERT_EQ(table.list_tag.size(), 2u);  // the nested one, done through its parent
  EXPECT_EQ(table.done[0], 1);
  EXPECT_TRUE(log.has("ditto defined\n"));
  const std::vector<int> bodies = instance_all();
  ASSERT_EQ(bodies.size(), 1u) << log.str();
  const vec3 got = body_point_mm(bodies[0]), want = placed(placed(p, 2.0, inner), 3.0, outer);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)], 1e-9);
}

TEST_F(details_dittos, a_detail_holding_itself_is_refused_and_deep_nesting_stops) {
  // Detail D holds a ditto of D.
  const int det = detail({});
  const int self = ditto(det, 1.0, place(I3, {0, 0, 0}));
  auto* rec = static_cast<gco::detail*>(b->slots[det].record);
  delete[] rec->ent_ids;
  rec->ent_ids = new int32_t[1]{self};
  rec->num_ents = 1;
  int id = 0, tf = 0;
  write(self, &id, &tf);
  EXPECT_TRUE(log.has("Error in nested ditto processing\n")) << log.str();
  EXPECT_LT(id, 1);
  // A chain of 25 details, each holding a ditto of the one before.
  int inner = ditto(detail({point({1, 1, 1})}), 1.0, place(I3, {1, 0, 0}));
  for (int k = 0; k < 25; ++k) inner = ditto(detail({inner}), 1.0, place(I3, {1, 0, 0}));
  testsupport::run_log_capture deep;
  write(inner, &id, &tf);
  EXPECT_TRUE(deep.has("Error in nested ditto processing\n"));
}

TEST_F(details_dittos, kernel_transforms_of_placements) {
  struct row {
    placement m;
    int result;
  } rows[] = {
      {place(TURN_Z, {1000, 0, -500}), 0},
      {place({1, 0.1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}), -1},  // not orthogonal
      {place({1, 1e-8, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}), 0},  // rows made orthonormal
  };
  for (const row& r : rows) {
    int tf = 0;
    testsupport::run_log_capture here;
    EXPECT_EQ(create_ps_transform(r.m.data(), &tf), r.result);
    if (r.result != 0) {
      EXPECT_TRUE(here.has("Error in transformation - not-orthogonal\n"));
      continue;
    }
    // The transform moves a kernel point as the placement moves the model point.
    const vec3 p = {10, 20, 30};
    int pt = 0, err = 0;
    const double x = p[0] / 1000, y = p[1] / 1000, z = p[2] / 1000;
    CRCAPO(&x, &y, &z, &pt, &err);
    APPTRA(&pt, &tf, &err);
    ASSERT_EQ(err, 0);
    double q[3];
    OUTPOI(&pt, q, &err);
    const vec3 want = placed(p, 1.0, r.m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k] * 1000, want[static_cast<size_t>(k)], 1e-6);
  }
}

TEST_F(details_dittos, detail_assemblies_are_shared_and_a_lone_body_is_instanced_itself) {
  ps_bridge_options.ps_assy_code = 100397;
  const int two = detail({point({1, 0, 0}), point({0, 1, 0})});
  add_tag_attr(b, two, "BRACKET");
  const int one = detail({point({0, 0, 1})});
  add_tag_attr(b, one, "PIN");
  const int d1 = ditto(two, 1.0, place(I3, {10, 0, 0}));
  const int d2 = ditto(two, 1.0, place(I3, {20, 0, 0}));
  const int d3 = ditto(one, 1.0, place(I3, {30, 0, 0}));
  int id = 0, tf = 0;
  for (int d : {d1, d2, d3}) ASSERT_EQ(write(d, &id, &tf), 0) << log.str();
  EXPECT_EQ(table.list_tag[0], table.list_tag[1]);  // ps_assy reuses the cached list itself
  EXPECT_EQ(detail_name_ps(b, d1), "BRACKET");
  int root = 0, err = 0;
  const int type = PSK_ASSEMBLY_TYPE;
  CREASS(&type, &root, &err);
  psk_clear_calls();
  int instances = 0;
  ASSERT_EQ(wr_ditto_assemblies_ps(b, &table, &instances, root), 0) << log.str();
  EXPECT_EQ(instances, 2);  // one sub-assembly built, one lone body
  // The root's instances: the shared sub-assembly twice, the pin's body once.
  std::vector<std::string> into_root;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "CREINS" && c.args.find("assembly " + std::to_string(root)) != std::string::npos)
      into_root.push_back(c.args);
  EXPECT_EQ(into_root.size(), 3u) << psk_call_log_text();
  EXPECT_EQ(calls_of("CREASS"), 2);  // the two-body detail's, and the pin's, given up for its body
  const std::vector<int> bodies = of_class(root, PSK_CLASS_BODY);
  EXPECT_EQ(bodies.size(), 3u);
  EXPECT_TRUE(log.has("ent type detail body created\n")) << log.str();
  // Names: the two sub-assemblies made, then the pin's body in place of its own.
  EXPECT_EQ(calls_of("CREATT"), 3) << psk_call_log_text();
}

TEST_F(details_dittos, instancing_stops_when_the_kernel_runs_out_of_memory) {
  const int det = detail({point({1, 2, 3})});
  int id = 0, tf = 0;
  for (double x : {10.0, 20.0, 30.0}) {
    ASSERT_EQ(write(ditto(det, 1.0, place(I3, {x, 0, 0})), &id, &tf), 0) << log.str();
  }
  const std::vector<int> lists = table.list_tag;
  ASSERT_EQ(psk_fault("COPYEN", 2, 901, 0, 0), 0);
  int assembly = 0, err = 0;
  const int type = PSK_ASSEMBLY_TYPE;
  CREASS(&type, &assembly, &err);
  int instances = 0;
  psk_clear_calls();
  EXPECT_EQ(copy_ditto_instances_ps(&table, &instances, assembly), 0);
  EXPECT_EQ(instances, 1);  // the first ditto only; the third is never tried
  EXPECT_EQ(calls_of("COPYEN"), 2);
  EXPECT_TRUE(log.has("Error 901 in copy of entity tag"));
  EXPECT_TRUE(log.has("Error - memory exhausted\n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(of_class(assembly, PSK_CLASS_BODY).size(), 1u);
  for (int list : lists) {  // every recorded list is gone
    int n = 0;
    COLIST(&list, &n, &err);
    EXPECT_NE(err, 0);
  }
  // The block is the caller's and still whole.
  EXPECT_EQ(b->slots[det].header->type, GCO_DETAIL);
}

TEST_F(details_dittos, a_refused_instance_sets_the_error_flag) {
  int id = 0, tf = 0;
  ASSERT_EQ(write(ditto(detail({point({1, 2, 3})}), 1.0, place(I3, {0, 0, 0})), &id, &tf), 0);
  ASSERT_EQ(psk_fault("CREINS", 1, 9003, 0, 0), 0);
  const std::vector<int> bodies = instance_all();
  EXPECT_TRUE(bodies.empty());
  EXPECT_TRUE(log.has(" Error 9003 adding ditto instance\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}
