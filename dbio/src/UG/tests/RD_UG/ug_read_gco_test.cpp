// The per-object read of an NX part on stand-in parts: dispatch per NX type, the part
// listing, the listing level, the block's capacity, the time-out, GD&T relations, drafting
// and PMI objects by mode through fake readers, and the finishing of bodies through fake
// body steps.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/ug_read_gco.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/fsol.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// What the fake readers and body steps saw.
struct fake_log {
  std::vector<std::string> calls;  // "<reader> <slot>"
  std::vector<int> pcurves;        // pmi_pcurves during each semantic aid read
  int aid_semantic_result = 0;     // what the semantic aid reader returns
  bool aid_semantic_leaves_record = true;
  bool aid_stroke_leaves_record = true;
  bool dim_stroke_leaves_record = true;
  int dim_result = 0;
  bool region_adds = true;
  std::vector<relation_value> gdt_relations;
  // Body steps.
  std::vector<tag_t> bodies, facet_models;
  std::string body_part;
  int body_makes = 0;  // 0 nothing; 1 a CSG solid only (feature route, outcome 0); 2 a B-rep
  std::vector<int> associated;  // fsol slots
  tag_t created_model = 0;      // the body step's created facet model
  int created_reads = 0;
} fakes;

void dim2_at(gco_block* b, int slot) { b->slots[slot].record = create_dimension2(0); }

int fake_aid_stroke(tag_t, int, gco_block* b, int* count) {
  fakes.calls.push_back("aid_stroke " + std::to_string(*count));
  if (fakes.aid_stroke_leaves_record) dim2_at(b, *count);
  return 0;
}
int fake_aid(tag_t, int, gco_block* b, int* count) {
  fakes.calls.push_back("aid " + std::to_string(*count));
  fakes.pcurves.push_back(nx_read_options.pmi_pcurves);
  if (fakes.aid_semantic_leaves_record) dim2_at(b, *count);
  return fakes.aid_semantic_result;
}
int fake_dim(tag_t, gco_block* b, int* count) {
  fakes.calls.push_back("dim " + std::to_string(*count));
  dim2_at(b, *count);
  return fakes.dim_result;
}
int fake_dim_stroke(tag_t, int, gco_block* b, int* count) {
  fakes.calls.push_back("dim_stroke " + std::to_string(*count));
  if (fakes.dim_stroke_leaves_record) dim2_at(b, *count);
  return 0;
}
int fake_tabular(tag_t, int, gco_block* b, int* count) {
  fakes.calls.push_back("tabular " + std::to_string(*count));
  dim2_at(b, *count);
  return 0;
}
// A region reader that adds one finished entity when fakes.region_adds, else nothing.
int fake_region(tag_t tag, int, gco_block* b) {
  fakes.calls.push_back("region " + std::to_string(b->count));
  if (!fakes.region_adds) return 0;
  gco_slot& s = b->slots[b->count];
  s.record = create_dimension2(0);
  s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  s.id = tag;
  b->count++;
  return 0;
}
// A smart model instance reader that adds one finished entity.
int fake_smart(tag_t tag, int, int, gco_block* b, int* count, int top_part) {
  fakes.calls.push_back("smart " + std::to_string(*count) + " top " + std::to_string(top_part));
  gco_slot& s = b->slots[*count];
  s.record = create_dimension2(0);
  s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  s.id = tag;
  ++*count;
  return 0;
}
// A GD&T reader that adds one finished dimension2 with the relations asked for.
int fake_gdt(tag_t tag, int, gco_block* b, int* count) {
  fakes.calls.push_back("gdt " + std::to_string(*count));
  gco_slot& s = b->slots[*count];
  s.record = create_dimension2(0);
  s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  s.id = tag;
  std::vector<relation_entry> e;
  for (const relation_value& v : fakes.gdt_relations) e.push_back({v.flag, v.code, v.id});
  s.rels = create_relations(1701, static_cast<int>(e.size()), e.data());
  ++*count;
  return 0;
}

const ug_gco_pmi_readers kFakePmi = {fake_aid_stroke, fake_aid,   fake_dim,  fake_dim_stroke,
                                     fake_tabular,    fake_region, fake_smart, fake_gdt,
                                     fake_gdt};

int fake_prepare(tag_t*, int, gco_block*) { return 0; }
// Makes what fakes.body_makes says at the count, as the body read would.
int fake_body(tag_t tag, int, gco_block* b, const char* part_name, ug_object_read_state* st) {
  fakes.bodies.push_back(tag);
  fakes.body_part = part_name;
  st->word = "solid";
  st->kind = fakes.body_makes == 1 ? GCO_CSOL : GCO_BSOLID;
  st->outcome = fakes.body_makes == 0 ? -2 : 0;
  st->report = 0;
  if (fakes.body_makes == 0) return st->outcome;
  const int at = b->count;
  gco_slot& s = b->slots[at];
  // Any record will do (a point, headed as one so that the block frees it as one): the
  // tail only finishes it.
  s.record = create_point(0);
  s.header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  s.id = tag;
  b->count++;
  if (fakes.body_makes == 1) st->csg_id = at;
  if (fakes.body_makes == 2) st->he_id = at;
  st->created_facet_model = fakes.created_model;
  return 0;
}
int fake_facet_model(tag_t tag, int, gco_block* b, ug_object_read_state* st) {
  fakes.facet_models.push_back(tag);
  b->slots[b->count].record = create_fsol(0);
  st->outcome = 0;
  return 0;
}
int fake_associate(tag_t, gco_block*, int slot, ug_object_read_state*) {
  fakes.associated.push_back(slot);
  return 0;
}
int fake_created(gco_block*, int, ug_object_read_state* st) {
  fakes.created_reads++;
  st->created_facet_model = NULL_TAG;
  return 0;
}
int fake_replace(gco_block*, int, ug_reader_tallies*) { return 0; }
int fake_release() { return 0; }
const ug_gco_body_steps kFakeBodies = {fake_prepare,  fake_body,    fake_facet_model,
                                       fake_associate, fake_created, fake_replace,
                                       fake_release};

struct ug_read_gco : ug_fixture {
  gco_block block;
  tag_t part = 0;
  std::string name;
  static constexpr int kFirst = 2;  // slots in use before the call

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    reset_ug_gco_read();
    fakes = fake_log{};
    env("LIST_ENTITIES", nullptr);
    env("QV_DIAGS", nullptr);
    start();
    name = path("g.prt");
    ASSERT_EQ(UF_PART_new(name.c_str(), UF_PART_metric, &part), 0);
    ug_read_state.input_part = name;
    set_ug_gco_body_steps(&kFakeBodies);
    ASSERT_EQ(grow_gco_block(&block, 64), 0);
    // Slots in use before, with ids unlike their indices.
    for (int i = 0; i < kFirst; ++i) {
      block.slots[i].id = 800 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      block.slots[i].record = create_point(0);
    }
    block.count = kFirst;
  }
  void TearDown() override {
    free_gco_block(&block);
    set_ug_gco_pmi_readers(nullptr);
    set_ug_gco_body_steps(nullptr);
    reset_ug_gco_read();
    reset_ug_read_state();
    reset_masks();
    ug_fixture::TearDown();
  }
  int read(std::vector<tag_t> tags) {
    return read_ug_gco(&block, tags.data(), static_cast<int>(tags.size()), name.c_str());
  }
  tag_t point(double x) {
    const double p[3] = {x, 2, 3};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    return t;
  }
  tag_t line() {
    nx_curve_line l;
    l.end_point[0] = 4;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  tag_t make(int type, int subtype) {
    tag_t t = 0;
    EXPECT_EQ(nxk_make_object(part, type, subtype, &t), 0) << type;
    return t;
  }
  // The slot whose id is tag, -1 when none.
  int slot_of(tag_t tag) {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id == tag) return i;
    return -1;
  }
  int type_at(int i) { return block.slots[i].header ? block.slots[i].header->type : -1; }
  int int_attr(int id, int code) {
    int i = 0;
    if (find_attr_by_code(&block, id, code, &i) != 0) return -1;
    return block.slots[id].attrs->items[i].values[0].i;
  }
  // The first listing the read printer got after log offset `from`, first line to last.
  std::string listing(size_t from = 0) {
    const std::string l = log();
    const size_t a = l.find(" List of entities in NX part", from);
    if (a == std::string::npos) return "";
    const std::string rule = " +--------------------------+\n";
    const size_t b = l.find(rule, l.find(rule, a) + rule.size());
    return l.substr(a, b + rule.size() - a);
  }
};

TEST_F(ug_read_gco, dispatches_each_type_and_lists_the_part) {
  entity_mask[MASK_AXIS] = 1;
  nx_read_options.read_datum_axis = 1;
  env("LIST_ENTITIES", "");
  const tag_t pt = point(1);
  const tag_t ln = line();
  const tag_t blanked = line();
  ASSERT_EQ(UF_OBJ_set_blank_status(blanked, 1), 0);
  tag_t mx = 0;
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(UF_CSYS_create_matrix(m, &mx), 0);
  nx_curve_arc a;
  a.matrix_tag = mx;
  a.end_angle = 3.14159;
  a.radius = 5;
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  nx_curve_conic c;
  c.matrix_tag = mx;
  c.end_param = 1;
  c.k1 = 3;
  c.k2 = 2;
  tag_t conic = 0;
  ASSERT_EQ(UF_CURVE_create_conic(&c, &conic), 0);
  const double knots[4] = {0, 0, 1, 1};
  const double poles[8] = {0, 0, 0, 1, 1, 1, 0, 1};
  tag_t spline = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_spline(2, 2, knots, poles, &spline, &kf, &pf), 0);
  const double sp[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  tag_t bsurf = 0;
  ASSERT_EQ(UF_MODL_create_bsurf(2, 2, 2, 2, knots, knots, sp, &bsurf, &kf, &pf), 0);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {10, 0, 0};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, z, &plane), 0);
  tag_t csys = 0;
  ASSERT_EQ(UF_CSYS_create_csys(o, mx, &csys), 0);
  tag_t daxis_f = 0, dplane_f = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(o, x, &daxis_f), 0);
  ASSERT_EQ(UF_MODL_create_fixed_dplane(o, z, &dplane_f), 0);
  auto object_of = [](tag_t f) {
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
    const tag_t t = n > 0 ? objs[0] : 0;
    UF_free(objs);
    return t;
  };
  const tag_t daxis = object_of(daxis_f);
  const tag_t dplane = object_of(dplane_f);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t bf = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &bf), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(bf, &body), 0);
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_create_model(part, &model), 0);
  const tag_t comp = make(63, 0);

  const std::vector<tag_t> tags = {pt,   ln,     blanked, arc,    conic, spline, bsurf, plane,
                                   csys, daxis, daxis,   dplane, body,  model,  comp};
  const int top = read(tags);
  EXPECT_EQ(top, block.count);
  EXPECT_EQ(run_status.read_status, 0) << log();

  // Each object read once into the kind of its reader, under its own tag.
  struct row {
    tag_t tag;
    int gco_type;
  };
  const row rows[] = {{pt, GCO_POINT},   {ln, GCO_STRING},      {arc, GCO_CONIC},
                      {conic, GCO_CONIC}, {spline, GCO_PCURVE}, {plane, GCO_PLANE},
                      {csys, GCO_ESPACE}, {daxis, GCO_STRING},  {dplane, GCO_PLANE},
                      {model, GCO_FSOL},  {bsurf, GCO_PSURFACE}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.gco_type);
    const int s = slot_of(r.tag);
    ASSERT_GE(s, kFirst);
    EXPECT_EQ(type_at(s), r.gco_type);
  }
  EXPECT_EQ(top, kFirst + 11);
  // Geometry comes through: the point and the line's far end.
  const auto* p = static_cast<const gco::point*>(block.slots[slot_of(pt)].record);
  EXPECT_DOUBLE_EQ(p->x, 1);
  EXPECT_DOUBLE_EQ(p->z, 3);
  // Filtered out or not read: the blanked line and the component; the body and facet model
  // went to their steps.
  EXPECT_EQ(slot_of(blanked), -1);
  EXPECT_EQ(slot_of(comp), -1);
  EXPECT_EQ(fakes.bodies, std::vector<tag_t>{body});
  EXPECT_EQ(fakes.body_part, name);
  EXPECT_EQ(fakes.facet_models, std::vector<tag_t>{model});
  EXPECT_EQ(fakes.associated, std::vector<int>{slot_of(model)});
  // The datum axis came twice: one entity, no error, its log line once.
  EXPECT_TRUE(logged("datum axis NX id " + std::to_string(daxis)));

  EXPECT_EQ(listing(), " List of entities in NX part (" + name + "):-\n"
                       " +--------------------------+\n"
                       "  Points       - 1\n"
                       "  Lines        - 2\n"
                       "  Circles      - 1\n"
                       "  Conics       - 1\n"
                       "  Splines      - 1\n"
                       "  B-surfaces   - 1\n"
                       "  Planes       - 2\n"
                       "  Solids       - 1\n"
                       "  Fsols        - 1\n"
                       "  Components   - 1\n"
                       "  Coord Sys    - 3\n"
                       " +--------------------------+\n");
}

TEST_F(ug_read_gco, listing_level_comes_from_list_entities) {
  struct row {
    const char* value;  // null: unset
    bool listed;
  };
  const row rows[] = {{nullptr, false}, {"", true}, {"0", false}, {"1x", false}, {"3", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.value ? r.value : "unset");
    env("LIST_ENTITIES", r.value);
    const tag_t t = point(1);
    const int before = block.count;
    const size_t at = log().size();
    EXPECT_EQ(read({t}), before + 1);
    EXPECT_EQ(listing(at).empty(), !r.listed);
    if (r.listed) {
      EXPECT_NE(listing(at).find("  Points       - 1\n"), std::string::npos);
    }
  }
}

TEST_F(ug_read_gco, facet_models_are_tallied_only_when_read_facet_is_one) {
  env("LIST_ENTITIES", "1");
  for (int read_facet : {1, 2}) {
    SCOPED_TRACE(read_facet);
    nx_read_options.read_facet = read_facet;
    const size_t at = log().size();
    tag_t model = 0;
    ASSERT_EQ(UF_FACET_create_model(part, &model), 0);
    read({model});
    EXPECT_EQ(log().find("  Fsols        - 1\n", at) != std::string::npos, read_facet == 1);
  }
}

TEST_F(ug_read_gco, unsupported_types_are_tallied_as_others_and_not_read) {
  env("LIST_ENTITIES", "1");
  const tag_t odd = make(20, 0);
  const int before = block.count;
  EXPECT_EQ(read({odd}), before);
  EXPECT_TRUE(logged("Tag " + std::to_string(odd) + " Unsupported type = 20, 0\n"));
  EXPECT_NE(listing().find("  Others       - 1\n"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, an_empty_list_returns_the_top_it_was_given) {
  env("LIST_ENTITIES", "");
  EXPECT_EQ(read({}), kFirst);
  EXPECT_NE(listing().find(" List of entities"), std::string::npos);
  // A fresh block gives 0, which the root reports as a failed read.
  gco_block fresh;
  ASSERT_EQ(grow_gco_block(&fresh, 4), 0);
  EXPECT_EQ(read_ug_gco(&fresh, nullptr, 0, name.c_str()), 0);
  free_gco_block(&fresh);
}

TEST_F(ug_read_gco, capacity_ends_the_loop_after_a_finished_entity) {
  env("LIST_ENTITIES", "1");
  const std::string message = "Error - limitting number of entity reads for this part reached\n";
  // Full on entry: nothing read, no message.
  block.capacity = kFirst;
  EXPECT_EQ(read({point(1)}), kFirst);
  EXPECT_FALSE(logged(message));
  EXPECT_EQ(run_status.read_status, 0);

  // Room for two of three points: the message once, status 1, the passes still run.
  block.capacity = kFirst + 2;
  const std::vector<tag_t> pts = {point(1), point(2), point(3)};
  const size_t at = log().size();
  EXPECT_EQ(read(pts), kFirst + 2);
  EXPECT_TRUE(logged(message));
  EXPECT_TRUE(logged("        Please contact Corvane\n"));
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(slot_of(pts[2]), -1);
  EXPECT_NE(listing(at).find("  Points       - 2\n"), std::string::npos);
  EXPECT_LT(log().find(message), log().find(" List of entities", at));
}

TEST_F(ug_read_gco, a_self_finishing_reader_that_fills_the_block_ends_it_quietly) {
  entity_mask[MASK_AXIS] = 1;
  nx_read_options.read_datum_axis = 1;
  const double o[3] = {0, 0, 0}, x[3] = {10, 0, 0};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(o, x, &f), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  const tag_t axis = objs[0];
  UF_free(objs);
  ASSERT_EQ(UF_OBJ_set_color(axis, 6), 0);
  block.capacity = kFirst + 1;
  EXPECT_EQ(read({axis, point(1)}), kFirst + 1);
  EXPECT_FALSE(logged("limitting number"));
  EXPECT_EQ(run_status.read_status, 0);
  // The first entity decorated by the dispatch: colour and its log line.
  int32_t system = 0, rgb = 0;
  ASSERT_EQ(get_colour_attr(&block, kFirst, &system, &rgb), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(block.slots[kFirst].id, axis);
}

TEST_F(ug_read_gco, the_time_out_ends_the_read) {
  const tag_t a = point(1);
  ug_gco_read.time_out_state = -1;
  env("QV_DIAGS", "1");
  EXPECT_EQ(read({a}), kFirst + 1);
  EXPECT_TRUE(logged("INFO : Reading entity 0, current time is  ("));
  ug_gco_read.time_out_state = 1;
  EXPECT_EQ(read({point(2)}), -1001);
  EXPECT_EQ(run_status.read_status, -1001);
  EXPECT_TRUE(logged("INFO : User specified timeout has expired - aborting UG read, current time is  ("));
  EXPECT_EQ(block.count, kFirst + 1);  // what was read stays
}

TEST_F(ug_read_gco, gdt_relations_are_resolved_to_gco_ids) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 2;
  const tag_t pt = point(1);
  const tag_t ln = line();
  const tag_t gdt = make(251, 0);
  const int unknown = 1234567;
  fakes.gdt_relations = {{1022, 'k', pt}, {1026, 'k', ln}, {1022, 'k', unknown}, {7, 'k', pt}};
  read({pt, ln, gdt});
  const int g = slot_of(gdt);
  ASSERT_GE(g, 0);
  const relations* r = block.slots[g].rels;
  ASSERT_EQ(r->count, 4);
  EXPECT_EQ(r->entries[0].id, slot_of(pt));
  EXPECT_EQ(r->entries[1].id, slot_of(ln));
  EXPECT_EQ(r->entries[2].id, unknown);
  EXPECT_EQ(r->entries[3].id, pt);  // another code is left alone
  EXPECT_TRUE(logged("Error - Cannot find GD+T Relationship - NX tag 1234567\n"));
  EXPECT_EQ(run_status.read_status, 1);
}

TEST_F(ug_read_gco, linked_pmi_puts_the_semantic_entity_first_and_links_it) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  nx_read_options.pmi_pcurves = 1;
  const tag_t aid = make(25, 1);
  const tag_t dim = make(26, 1);
  EXPECT_EQ(read({aid, dim}), kFirst + 4) << log();
  const int a = kFirst, d = kFirst + 2;
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{
                             "aid_stroke " + std::to_string(a + 1), "aid " + std::to_string(a),
                             "dim " + std::to_string(d), "dim_stroke " + std::to_string(d + 1)}));
  EXPECT_EQ(fakes.pcurves, std::vector<int>{0});  // off around the semantic read only
  EXPECT_EQ(nx_read_options.pmi_pcurves, 1);
  for (int semantic : {a, d}) {
    SCOPED_TRACE(semantic);
    EXPECT_EQ(type_at(semantic), GCO_DIMENSION2);
    EXPECT_EQ(type_at(semantic + 1), GCO_DIMENSION2);
    EXPECT_EQ(int_attr(semantic + 1, UG_SEMANTIC_PMI_CODE), semantic);
    EXPECT_EQ(block.slots[semantic].header->subordinate, 'g');
    EXPECT_EQ(int_attr(semantic, UG_SEMANTIC_PMI_CODE), -1);
  }
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, pmi_modes_choose_the_readers) {
  set_ug_gco_pmi_readers(&kFakePmi);
  struct row {
    int mode;
    int entities;  // of one aid and one dimension
    std::vector<std::string> readers;
  };
  const row rows[] = {{0, 0, {}},
                      {1, 2, {"aid_stroke", "dim_stroke"}},
                      {2, 2, {"aid", "dim"}},
                      {3, 4, {"aid_stroke", "aid", "dim", "dim_stroke"}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode);
    nx_read_options.read_pmi = r.mode;
    fakes.calls.clear();
    const int before = block.count;
    EXPECT_EQ(read({make(25, 1), make(26, 1)}), before + r.entities);
    std::vector<std::string> readers;
    for (const std::string& c : fakes.calls) readers.push_back(c.substr(0, c.find(' ')));
    EXPECT_EQ(readers, r.readers);
    for (int i = before; i < block.count; ++i) EXPECT_EQ(type_at(i), GCO_DIMENSION2);
  }
  EXPECT_EQ(run_status.read_status, 0);
  // Below the top part, without read_assy_pmi: nothing.
  ug_read_state.input_part = "other.prt";
  fakes.calls.clear();
  const int before = block.count;
  EXPECT_EQ(read({make(25, 1), make(26, 1)}), before);
  EXPECT_TRUE(fakes.calls.empty());
}

TEST_F(ug_read_gco, pmi_instance_names_are_read_after_drafting_with_names_on) {
  set_ug_gco_pmi_readers(&kFakePmi);
  const std::string line = "INFO : calling 'get_pmi_instance_names' for part '";
  struct row {
    int mode, read_name;
    bool drafting;
    bool called;
  };
  const row rows[] = {{1, 1, true, true}, {0, 1, true, false}, {1, 0, true, false},
                      {1, 1, false, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.read_name);
    nx_read_options.read_pmi = r.mode;
    nx_read_options.read_name = r.read_name;
    const size_t at = log().size();
    read({r.drafting ? make(25, 1) : point(1)});
    EXPECT_EQ(log().find(line + name + "'\n", at) != std::string::npos, r.called);
  }
}

TEST_F(ug_read_gco, a_pmi_region_reader_finishes_its_own_entity) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 1;
  const tag_t region = make(151, 0);
  EXPECT_EQ(read({region}), kFirst + 1);
  EXPECT_EQ(slot_of(region), kFirst);
  fakes.region_adds = false;
  EXPECT_EQ(read({make(151, 0)}), kFirst + 1);
  EXPECT_EQ(fakes.calls.size(), 2u);
  EXPECT_EQ(block.slots[kFirst + 1].header, nullptr);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, a_tabular_note_is_read_only_in_rendered_mode) {
  set_ug_gco_pmi_readers(&kFakePmi);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    nx_read_options.read_pmi = mode;
    run_status.read_status = 0;
    const tag_t note = make(165, 1);
    const int before = block.count;
    const size_t at = log().size();
    read({note});
    if (mode == 1) {
      EXPECT_EQ(block.count, before + 1);
      EXPECT_EQ(type_at(before), GCO_DIMENSION2);
      EXPECT_EQ(block.slots[before].id, -1);  // a tabular note's slot keeps its own id
      EXPECT_EQ(run_status.read_status, 0);
    } else {
      EXPECT_EQ(block.count, before);
      EXPECT_NE(log().find("Error for UG id " + std::to_string(note) + " type drafting aid2\n", at),
                std::string::npos);
      EXPECT_EQ(run_status.read_status, 1);
    }
  }
}

// The semantic read of a linked drafting aid leaves no hole: the rendered entity takes the
// reserved slot when the semantic reader gives nothing, and both go when it fails.
TEST_F(ug_read_gco, a_linked_aid_without_semantic_twin_leaves_no_empty_slot) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  fakes.aid_semantic_leaves_record = false;
  const tag_t aid = make(25, 1);
  const tag_t pt = point(1);
  EXPECT_EQ(read({aid, pt}), kFirst + 2);
  EXPECT_EQ(type_at(kFirst), GCO_DIMENSION2);
  EXPECT_EQ(block.slots[kFirst].id, aid);
  EXPECT_EQ(int_attr(kFirst, UG_SEMANTIC_PMI_CODE), -1);
  EXPECT_EQ(slot_of(pt), kFirst + 1);

  fakes.aid_semantic_leaves_record = true;
  fakes.aid_semantic_result = -1;
  const tag_t failing = make(25, 1);
  const tag_t pt2 = point(2);
  EXPECT_EQ(read({failing, pt2}), kFirst + 3);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(failing) + " type drafting aid2\n"));
  EXPECT_EQ(slot_of(pt2), kFirst + 2);
  EXPECT_EQ(slot_of(failing), -1);
}

// A linked aid needs two slots: with one left it is passed over, nothing written past the
// block's capacity, and the dropped object is reported.
TEST_F(ug_read_gco, a_linked_aid_is_passed_over_without_room_for_both) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  block.capacity = kFirst + 1;
  const tag_t aid = make(25, 1);
  EXPECT_EQ(read({aid}), kFirst);
  EXPECT_TRUE(fakes.calls.empty());
  EXPECT_EQ(block.slots[kFirst + 1].record, nullptr);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(aid) + " type drafting aid2\n")) << log();
  EXPECT_EQ(run_status.read_status, 1);
}

// A linked aid whose rendered reader says it read but leaves nothing is dropped: reported,
// as a dimension in that case is, and its slots left free for the next object.
TEST_F(ug_read_gco, a_linked_aid_the_stroker_leaves_empty_is_reported) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  fakes.aid_stroke_leaves_record = false;
  const tag_t aid = make(25, 1);
  const tag_t pt = point(1);
  EXPECT_EQ(read({aid, pt}), kFirst + 1);
  EXPECT_EQ(slot_of(pt), kFirst);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(aid) + " type drafting aid2\n")) << log();
  EXPECT_EQ(run_status.read_status, 1);
}

// A linked dimension whose semantic entity takes the last slot gets no rendered entity
// past the capacity: reported as missing.
TEST_F(ug_read_gco, a_linked_dimension_is_not_stroked_past_the_capacity) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  block.capacity = kFirst + 1;
  const tag_t dim = make(26, 1);
  EXPECT_EQ(read({dim}), kFirst + 1);
  EXPECT_EQ(fakes.calls, std::vector<std::string>{"dim " + std::to_string(kFirst)});
  EXPECT_EQ(block.slots[kFirst + 1].record, nullptr);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(dim) + " type dimension\n"));
}

// A reader that says it read but leaves no record gives no entity (no header over nothing).
TEST_F(ug_read_gco, a_reader_that_leaves_no_record_gives_no_entity) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 2;
  fakes.aid_semantic_leaves_record = false;
  const tag_t aid = make(25, 1);
  EXPECT_EQ(read({aid}), kFirst);
  EXPECT_EQ(block.slots[kFirst].header, nullptr);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, a_missing_rendered_dimension_is_reported) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 3;
  fakes.dim_stroke_leaves_record = false;
  const tag_t dim = make(26, 1);
  EXPECT_EQ(read({dim}), kFirst + 1);  // the semantic entity stays
  EXPECT_EQ(type_at(kFirst), GCO_DIMENSION2);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(dim) + " type dimension\n"));
  EXPECT_EQ(run_status.read_status, 1);
}

// A reader that fails after storing its record: the record is freed with the failure, and
// the next object takes the slot (the sanitizer build shows a leak otherwise).
TEST_F(ug_read_gco, a_failed_readers_record_is_freed) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_pmi = 2;
  fakes.dim_result = -1;
  const tag_t dim = make(26, 1);
  const tag_t pt = point(1);
  EXPECT_EQ(read({dim, pt}), kFirst + 1);
  EXPECT_TRUE(logged("Error for UG id " + std::to_string(dim) + " type dimension\n"));
  EXPECT_EQ(slot_of(pt), kFirst);
  EXPECT_EQ(type_at(kFirst), GCO_POINT);
}

TEST_F(ug_read_gco, bodies_are_finished_at_their_solid_never_on_an_empty_slot) {
  const char* const error = "ERROR: solid he_id (";
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  auto box = [&]() {
    tag_t f = 0, b = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &b), 0);
    return b;
  };
  // A B-rep at he_id: finished there.
  fakes.body_makes = 2;
  const tag_t b1 = box();
  EXPECT_EQ(read({b1}), kFirst + 1);
  EXPECT_FALSE(logged(error));
  EXPECT_TRUE(logged("solid NX id " + std::to_string(b1)));
  // The feature route at outcome 0 without a B-rep: the error line, then its CSG solid.
  fakes.body_makes = 1;
  const tag_t b2 = box();
  EXPECT_EQ(read({b2}), kFirst + 2);
  EXPECT_TRUE(logged(error + std::to_string(b2) + ") not found \n"));
  EXPECT_TRUE(logged("solid NX id " + std::to_string(b2) + " layer 1 colour"));
  EXPECT_EQ(block.slots[kFirst + 2].header, nullptr);
  EXPECT_EQ(run_status.read_status, 0);
}

// A facet model made for a body is read after the body's finishing, only while the block
// has a slot for it.
TEST_F(ug_read_gco, a_created_facet_model_is_read_only_with_room_for_it) {
  nx_read_options.create_facet = 1;
  fakes.body_makes = 2;
  fakes.created_model = 4242;
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  block.capacity = kFirst + 2;
  read({body});
  EXPECT_EQ(fakes.created_reads, 1);
  block.capacity = block.count + 1;
  read({body});
  EXPECT_EQ(fakes.created_reads, 1);  // the body filled the block
  EXPECT_TRUE(logged("limitting number of entity reads"));
}

// With the face class read instead of the solid class, the faces read one by one and the
// tail finishes the first of them.
TEST_F(ug_read_gco, a_body_read_by_its_faces_finishes_its_first_face) {
  entity_mask[MASK_SOLID] = 0;
  entity_mask[MASK_FACE] = 1;
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_body_type", body, 990008), 0);
  const int top = read({body});
  ASSERT_GT(top, kFirst) << log();
  EXPECT_TRUE(logged("solid faces NX id " + std::to_string(body))) << log();
  EXPECT_TRUE(logged("processed - gco id " + std::to_string(kFirst) + "\n"));
  EXPECT_EQ(block.slots[top].header, nullptr);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, smart_pmi_is_decorated_by_the_dispatch) {
  set_ug_gco_pmi_readers(&kFakePmi);
  nx_read_options.read_blank = 1;
  nx_read_options.read_pmi = 1;
  const tag_t smart = make(158, 0);
  ASSERT_EQ(UF_OBJ_set_color(smart, 6), 0);
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_status", smart, 990008), 0);  // not alive: not shown
  // Rendered mode reads it only with stroke_pmi.
  EXPECT_EQ(read({smart}), kFirst);
  EXPECT_TRUE(fakes.calls.empty());
  write_options.stroke_pmi = 1;
  EXPECT_EQ(read({smart}), kFirst + 1);
  EXPECT_EQ(fakes.calls, std::vector<std::string>{"smart " + std::to_string(kFirst) + " top 1"});
  int32_t system = 0, rgb = 0;
  ASSERT_EQ(get_colour_attr(&block, kFirst, &system, &rgb), 0);
  EXPECT_EQ(rgb, get_ug_colour_rgb(6));
  EXPECT_EQ(block.slots[kFirst].header->visible, 'n');
  EXPECT_TRUE(logged("smart pmi NX id " + std::to_string(smart)));
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, a_plane_the_feature_route_made_is_not_read_again) {
  write_options.smart = 1;
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, z, &plane), 0);
  block.slots[1].id = plane;
  EXPECT_EQ(read({plane}), kFirst);
  EXPECT_TRUE(logged("plane (" + std::to_string(plane) + ") already processed via features\n"));
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ug_read_gco, a_part_below_the_top_is_displayed_with_assembly_pmi) {
  tag_t sub = 0;
  ASSERT_EQ(UF_PART_new(path("sub.prt").c_str(), UF_PART_metric, &sub), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  nx_read_options.read_assy_pmi = 1;
  std::vector<tag_t> none;
  EXPECT_EQ(read_ug_gco(&block, none.data(), 0, path("sub.prt").c_str()), kFirst);
  EXPECT_EQ(UF_PART_ask_display_part(), sub);
}

}  // namespace
