// The boolean builder on body collectors: closed-form volumes of each operation, validation,
// a boolean taken back by an undo mark, leftover builders in the session report; the master
// cut builder's view and targets.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/standin.h"
#include "support/nx_fixture.h"

namespace {

using NXOpen::Features::Feature;

// Makes blocks in a new metric part, runs boolean or master cut builders on them, and checks the
// outcome by volume, by feature name and by comparing text dumps. A boolean goes from block() to
// builder(), then through Validate, Commit and Destroy in that order; a builder not destroyed
// stays in the session report's count. SetUp has to run first, because builder() works through the
// Part pointer it fetches. Refused and undone operations are checked by a dump equal to the one
// taken before them.
struct booleans : nx_fixture {
  tag_t part = 0;
  NXOpen::Part* p = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
  }
  // Takes the corner and the edge lengths as expression strings, and returns the block's body, not
  // its feature. The checks are EXPECT because the ASSERT macros need a function returning void.
  NXOpen::Body* block(std::array<double, 3> c, const char* a, const char* b, const char* h) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>(b), const_cast<char*>(h)};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return dynamic_cast<NXOpen::Body*>(NXOpen::NXObjectManager::Get(body));
  }
  // The volume is read from mp[1] in cubic metres and scaled to cubic millimetres, so a 10 cube
  // comes back as 1e-6 and is returned as 1000.
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  // Saves first so that the file text shows the current state of the part, then appends the
  // kernel's own dump. Equal dumps therefore mean that neither the part records nor the kernel
  // bodies changed.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("p.prt")) + "\n--\n" + psk_dump();
  }
  // A builder of `op` with target t and tool u (as the section reader makes it).
  NXOpen::Features::BooleanBuilder* builder(Feature::BooleanType op, NXOpen::Body* t, NXOpen::Body* u) {
    // A null feature asks for a new boolean; passing an existing one is refused, as the validation
    // test shows.
    NXOpen::Features::BooleanBuilder* b = p->Features()->CreateBooleanBuilderUsingCollector(nullptr);
    b->SetTolerance(0.01);
    b->SetOperation(op);
    // A null target or tool is left out on purpose, so the same helper can make the incomplete
    // builders. The target is given both to the target list and to the region selection.
    if (t) {
      b->Targets()->Add(t);
      b->BooleanRegionSelect()->AssignTargets({t});
    }
    if (u) {
      // The tool reaches the builder through a collector whose one rule names the body itself, so
      // GetObjects later gives back just that body.
      NXOpen::ScCollector* tools = p->ScCollectors()->CreateCollector();
      std::vector<NXOpen::SelectionIntentRule*> rules = {p->ScRuleFactory()->CreateRuleBodyDumb({u})};
      tools->ReplaceRules(rules, false);
      b->SetToolBodyCollector(tools);
    }
    return b;
  }
};

TEST_F(booleans, each_operation_gives_its_closed_form_volume) {
  struct row {
    Feature::BooleanType op;
    double volume;
    const char* type;
  } rows[] = {
      // Two 10-cubes overlapping by 5 along X: union 1500, difference 500, common 500.
      {Feature::BooleanTypeUnite, 1500, "UNITE"},
      {Feature::BooleanTypeSubtract, 500, "SUBTRACT"},
      {Feature::BooleanTypeIntersect, 500, "INTERSECT"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    // New blocks for each row, since a commit changes the target in place and a second operation
    // on it would no longer have the closed-form volume.
    NXOpen::Body* t = block({0, 0, 0}, "10", "10", "10");
    NXOpen::Body* u = block({5, 0, 0}, "10", "10", "10");
    NXOpen::Features::BooleanBuilder* b = builder(r.op, t, u);
    ASSERT_TRUE(b->Validate());
    EXPECT_EQ(b->ToolBodyCollector()->GetObjects(), std::vector<NXOpen::Body*>{u});
    b->Commit();
    const std::vector<NXOpen::NXObject*> made = b->GetCommittedObjects();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(dynamic_cast<Feature*>(made[0]), nullptr);
    // Booleans are "META" features named by their operation.
    char* type = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_type(made[0]->Tag(), &type), 0);
    EXPECT_STREQ(type, "META");
    UF_free(type);
    char* name = nullptr;
    ASSERT_EQ(UF_MODL_ask_feat_name(made[0]->Tag(), &name), 0);
    // rfind with position 0 matches only at the start, so this checks that the name begins with,
    // for example, "UNITE(" whatever follows the bracket.
    EXPECT_EQ(std::string(name).rfind(std::string(r.type) + "(", 0), 0u) << name;
    UF_free(name);
    tag_t body = 0;
    ASSERT_EQ(UF_MODL_ask_feat_body(made[0]->Tag(), &body), 0);
    // The result keeps the target's tag, so callers may go on using the target after the commit.
    EXPECT_EQ(body, t->Tag());
    EXPECT_NEAR(volume(body), r.volume, 1e-6 * r.volume);
    b->Destroy();
  }
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(booleans, a_builder_without_its_parts_does_not_validate) {
  NXOpen::Body* t = block({0, 0, 0}, "10", "10", "10");
  NXOpen::Body* u = block({5, 0, 0}, "10", "10", "10");
  struct row {
    const char* name;
    Feature::BooleanType op;
    NXOpen::Body* target;
    NXOpen::Body* tool;
  } rows[] = {
      {"no tool", Feature::BooleanTypeIntersect, t, nullptr},
      {"no target", Feature::BooleanTypeIntersect, nullptr, u},
      {"no operation", Feature::BooleanTypeCreate, t, u},
  };
  // Taken after the blocks exist and before the first builder, so a difference at the end can come
  // only from the refused builders.
  const std::string before = dump();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    NXOpen::Features::BooleanBuilder* b = builder(r.op, r.target, r.tool);
    EXPECT_FALSE(b->Validate());
    // Commit has to refuse an incomplete builder by itself, even when a caller ignores what
    // Validate said.
    try {
      b->Commit();
      ADD_FAILURE() << "committed";
    } catch (const NXOpen::NXException& e) {
      EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
    }
    b->Destroy();
  }
  EXPECT_EQ(dump(), before);
  // Tools apart from the target: the kernel's refusal, nothing changed.
  NXOpen::Body* far = block({50, 0, 0}, "1", "1", "1");
  // The far block changes the part, so the earlier dump no longer serves as a baseline.
  const std::string with_far = dump();
  NXOpen::Features::BooleanBuilder* b = builder(Feature::BooleanTypeIntersect, t, far);
  // Validate passes because target, tool and operation are all present; that the bodies do not
  // meet (X 0 to 10 against 50 to 51) comes out only in Commit.
  ASSERT_TRUE(b->Validate());
  EXPECT_THROW(b->Commit(), NXOpen::NXException);
  b->Destroy();
  EXPECT_EQ(dump(), with_far);
  // Editing a boolean is not served.
  NXOpen::Features::BooleanFeature existing(t->Tag());
  EXPECT_THROW(p->Features()->CreateBooleanBuilderUsingCollector(&existing), NXOpen::NXException);
}

TEST_F(booleans, an_undo_mark_takes_the_boolean_back_and_leftovers_are_reported) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  NXOpen::Body* t = block({0, 0, 0}, "10", "10", "10");
  // Shifted by 5 along X and Y, so the common part is 5 x 5 x 10 = 250.
  NXOpen::Body* u = block({5, 5, 0}, "10", "10", "10");
  const std::string before = dump();
  // The visible mark is set before the builder is made and the invisible one after it. Undoing one
  // visible mark must therefore pass over "Intersect" and go back to "Start", which leaves no mark
  // in the report.
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  NXOpen::Features::BooleanBuilder* b = builder(Feature::BooleanTypeIntersect, t, u);
  s->SetUndoMark(NXOpen::Session::MarkVisibilityInvisible, "Intersect");
  ASSERT_TRUE(b->Validate());
  b->Commit();
  EXPECT_NEAR(volume(t->Tag()), 250, 1e-6);
  // A commit does not end the builder; it counts as open until Destroy. The newline in the
  // searched text keeps a count such as 10 from matching.
  EXPECT_NE(nxk_session_report().find("builders 1\n"), std::string::npos);
  b->Destroy();
  s->UndoLastNVisibleMarks(1);
  EXPECT_EQ(dump(), before);
  EXPECT_NEAR(volume(t->Tag()), 1000, 1e-6);
  EXPECT_NEAR(volume(u->Tag()), 1000, 1e-6);  // the tool is back
  const std::string report = nxk_session_report();
  EXPECT_NE(report.find("builders 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("undo marks 0\n"), std::string::npos) << report;
}

TEST_F(booleans, a_master_cut_builder_gives_its_view_and_targets) {
  NXOpen::Body* a = block({0, 0, 0}, "10", "10", "10");
  NXOpen::Body* b = block({20, 0, 0}, "10", "10", "10");
  tag_t view = 0, cut = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &view), 0);
  // Given in the reverse of creation order, so the checks below fail if the targets are sorted
  // instead of kept as given.
  const tag_t targets[2] = {b->Tag(), a->Tag()};
  ASSERT_EQ(nxk_make_master_cut(part, view, targets, 2, &cut), 0);
  char* name = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_name(cut, &name), 0);
  auto* mc = dynamic_cast<NXOpen::Features::MasterCut*>(p->Features()->FindObject(name));
  UF_free(name);
  ASSERT_NE(mc, nullptr);
  // Opens a builder on an existing master cut and compares view and targets by tag, order
  // included, then destroys it without a commit.
  auto check = [&](NXOpen::Features::MasterCut* f, tag_t want_view, std::vector<tag_t> want) {
    NXOpen::Features::MasterCutBuilder* mb = p->Features()->CreateMasterCutBuilder(f);
    ASSERT_NE(mb->CutView(), nullptr);
    EXPECT_EQ(mb->CutView()->Tag(), want_view);
    std::vector<tag_t> got;
    for (NXOpen::DisplayableObject* o : mb->TargetComponents()->GetArray()) got.push_back(o->Tag());
    EXPECT_EQ(got, want);
    EXPECT_EQ(mb->TargetComponents()->Size(), static_cast<int>(want.size()));
    mb->Destroy();
  };
  check(mc, view, {b->Tag(), a->Tag()});
  // Saved and opened: the same record, the same answers.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("p.prt"));
  // Closing ends the use of a, b, mc and p, so the part, view, feature and bodies are looked up
  // again below before the second check.
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), first);
  p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  tag_t f = 0;
  std::vector<tag_t> bodies;
  // The cycle starts from a null tag and ends when it gives null again. The last feature found is
  // the master cut, as it was made after both blocks.
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t) && t;) f = t;
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &t) && t;) bodies.push_back(t);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &view), 0);
  ASSERT_EQ(bodies.size(), 2u);
  // Bodies cycle in creation order, so the second and then the first is the order in which the
  // targets were given.
  check(dynamic_cast<NXOpen::Features::MasterCut*>(NXOpen::NXObjectManager::Get(f)), view, {bodies[1], bodies[0]});
  // A master cut without targets or with a view for a target is refused; so is a record
  // without inputs.
  EXPECT_EQ(nxk_make_master_cut(part, view, nullptr, 0, &cut), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_master_cut(part, view, &view, 1, &cut), NXK_ERR_WRONG_TYPE);
  // The 3 counts the inputs, one view and two targets, so the key finds the record made above.
  const std::string key = "FEATURE 2 " + std::to_string(NXK_FEATURE_MASTER_CUT) + " 0 3 ";
  const size_t at = first.find(key);
  ASSERT_NE(at, std::string::npos);
  const size_t end = first.find('\n', at);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  // Only this record is replaced; the text from its line end onwards stays, so the fault must come
  // from the missing inputs.
  const std::string bad = first.substr(0, at) + "FEATURE 2 " + std::to_string(NXK_FEATURE_MASTER_CUT) + " 0 0 0" +
                          first.substr(end);
  EXPECT_EQ(nxk_read_part_text(bad, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("MASTER_CUT"), std::string::npos) << fault;
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace
