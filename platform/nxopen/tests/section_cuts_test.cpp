// Section cuts: the CUT feature of a view, directly followed by the copy of the cut body, and
// the master cut, found by the number their names share; saved, opened and undone whole.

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

// Makes section cuts through nxk_make_section_cut and checks them from four sides: the feature
// names, the master cut builder, the saved part text with the kernel's dump, and undo. SetUp
// leaves a new metric part with the tags of its Front and Top views. The tests add blocks, cut
// them, and look the results up again by the number in the names. The helpers read the part
// through p, so p must be fetched again once the part has been closed and opened.
struct section_cuts : nx_fixture {
  tag_t part = 0, front = 0, top = 0;
  NXOpen::Part* p = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
  }
  // Makes a block at corner c, with length a along the first axis and 10 along the other two, and
  // returns the tag of its body, not of the feature, because cuts take bodies as targets. The
  // lengths are expression texts, and the call takes them as plain char*, hence the casts.
  tag_t block(std::array<double, 3> c, const char* a) {
    char* lens[3] = {const_cast<char*>(a), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c.data(), lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  // Units 4 means kilograms and metres, and mp[1] is the volume, so the factor 1e9 turns cubic
  // metres into cubic millimetres: a block of 20 x 10 x 10 gives 2e-6, returned as 2000.
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  // Joins the saved file's text and the kernel's dump, so that two equal results mean neither the
  // part nor its bodies changed. It saves the part as a side effect, which is why the file on disk
  // is current when a test reads it afterwards.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("p.prt")) + "\n--\n" + psk_dump();
  }
  // The master-cut name the section reader finds for `view` by walking the features: a CUT
  // naming the view, then directly a body copy whose number closes with ")".
  std::string master_cut_for(const std::string& view) {
    bool armed = false;
    for (NXOpen::Features::Feature* f : p->Features()->GetFeatures()) {
      const std::string name = f->GetFeatureName().Text();
      // The flag lasts for one feature: it is dropped whether or not that feature is the copy, so
      // a CUT followed by something else gives no pair. The same feature is still tested as a CUT
      // below and can set the flag again.
      if (armed) {
        armed = false;
        // 14 is the length of "COPY_BODY_CUT(", so the search starts at the number. For
        // "COPY_BODY_CUT(12)" close is 16 and the two characters from 14 give "MASTER_CUT(12)".
        // Requiring close > 14 turns away empty brackets, and a shorter name simply finds nothing.
        const size_t close = name.find(')', 14);
        if (name.rfind("COPY_BODY_CUT(", 0) == 0 && close != std::string::npos && close > 14)
          return "MASTER_CUT(" + name.substr(14, close - 14) + ")";
      }
      if (f->FeatureType().Text() == "CUT" && name.find(view) != std::string::npos) armed = true;
    }
    return "";
  }
  tag_t copy_body(const std::string& number) {
    auto* f = p->Features()->FindObject("COPY_BODY_CUT(" + number + ")");
    tag_t body = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(f->Tag(), &body), 0);
    return body;
  }
  // Opens an existing master cut in a builder and compares its view and targets with those given.
  // The targets are compared in order, so {a, b} would not pass for {b, a}. The builder has to be
  // destroyed, since the naming test ends by expecting the session report to count no builders.
  void expect_master_cut(const std::string& name, tag_t view, const std::vector<tag_t>& targets) {
    auto* mc = dynamic_cast<NXOpen::Features::MasterCut*>(p->Features()->FindObject(name));
    ASSERT_NE(mc, nullptr) << name;
    NXOpen::Features::MasterCutBuilder* mb = p->Features()->CreateMasterCutBuilder(mc);
    ASSERT_NE(mb->CutView(), nullptr);
    EXPECT_EQ(mb->CutView()->Tag(), view);
    std::vector<tag_t> got;
    for (NXOpen::DisplayableObject* o : mb->TargetComponents()->GetArray()) got.push_back(o->Tag());
    EXPECT_EQ(got, targets);
    mb->Destroy();
  }
};

TEST_F(section_cuts, the_names_pair_the_cut_the_copy_and_the_master_cut) {
  const tag_t a = block({0, 0, 0}, "10"), b = block({30, 0, 0}, "20");
  // A plain master cut and another view's section cut come first: neither pairs with Front.
  tag_t plain = 0, other = 0, mc = 0;
  ASSERT_EQ(nxk_make_master_cut(part, front, &a, 1, &plain), 0);
  ASSERT_EQ(nxk_make_section_cut(part, top, &a, 1, 7, &other), 0);
  // The longer block goes first although it was made second. The copy's volume then tells the
  // first target (2000) from the other one (1000).
  const tag_t targets[2] = {b, a};
  ASSERT_EQ(nxk_make_section_cut(part, front, targets, 2, 12, &mc), 0);
  EXPECT_EQ(master_cut_for("Front"), "MASTER_CUT(12)");
  EXPECT_EQ(master_cut_for("Top"), "MASTER_CUT(7)");
  EXPECT_EQ(master_cut_for("Right"), "");
  char* name = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_name(mc, &name), 0);
  EXPECT_STREQ(name, "MASTER_CUT(12)");
  UF_free(name);
  expect_master_cut("MASTER_CUT(12)", front, {b, a});
  expect_master_cut("MASTER_CUT(7)", top, {a});
  // The copy is a body of its own with the first target's volume (20 x 10 x 10).
  const tag_t copy = copy_body("12");
  EXPECT_NE(copy, b);
  EXPECT_NEAR(volume(copy), 2000.0, 1e-6);
  EXPECT_NEAR(volume(copy_body("7")), 1000.0, 1e-6);

  // Saved and opened: the same file, the same pairs.
  const std::string first = dump();
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), read(path("p.prt")));
  // The old pointer belonged to the part that was closed; the tag in part was renewed by the open
  // call, and the lookup starts from it.
  p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  EXPECT_EQ(master_cut_for("Front"), "MASTER_CUT(12)");
  EXPECT_NEAR(volume(copy_body("12")), 2000.0, 1e-6);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(section_cuts, a_bad_cut_is_refused_and_makes_nothing) {
  const tag_t a = block({0, 0, 0}, "10");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 12, &mc), 0);
  const std::string before = dump();
  struct row {
    tag_t view;
    const tag_t* targets;
    int n, number, status;
  } rows[] = {
      {front, &a, 1, 0, NXK_ERR_INVALID_ARG},
      {front, &a, 1, 1000000000, NXK_ERR_INVALID_ARG},
      {front, &a, 1, -3, NXK_ERR_INVALID_ARG},
      {top, &a, 1, 12, NXK_ERR_NAME_IN_USE},  // the number names a cut already
      {front, nullptr, 0, 5, NXK_ERR_INVALID_ARG},
      {front, &front, 1, 5, NXK_ERR_WRONG_TYPE},
      {a, &a, 1, 5, NXK_ERR_WRONG_TYPE},
      {front, &part, 1, 5, NXK_ERR_BAD_TAG},  // a part is no object of a part
  };
  for (const row& r : rows) {
    EXPECT_EQ(nxk_make_section_cut(part, r.view, r.targets, r.n, r.number, &mc), r.status) << r.number;
    // mc was filled by the good cut above, so a zero here shows that a refused call clears its
    // output.
    EXPECT_EQ(mc, 0u);
  }
  EXPECT_EQ(dump(), before);
  // The largest number allowed, one below the 1000000000 refused in the table. It comes after the
  // comparison of dumps because this call may add features.
  EXPECT_NE(nxk_make_section_cut(part, front, &a, 1, 999999999, &mc), NXK_ERR_INVALID_ARG);
}

TEST_F(section_cuts, records_with_a_bad_number_or_body_are_refused) {
  const tag_t a = block({0, 0, 0}, "10");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 12, &mc), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string good = read(path("p.prt"));
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_text(good, &recs, &fault), 0) << fault;
  // Each kind's record with its number (the line's last field) made 0 or 1.5, or its
  // object count changed.
  struct row {
    int kind;
    const char* word;
  } rows[] = {{NXK_FEATURE_SECTION_CUT, "CUT"},
              {NXK_FEATURE_COPY_BODY_CUT, "COPY_BODY_CUT"},
              {NXK_FEATURE_MASTER_CUT, "MASTER_CUT"}};
  for (const row& r : rows) {
    // The kind number picks the record, as all three features of the cut are written with the same
    // leading words.
    const std::string key = "FEATURE 2 " + std::to_string(r.kind) + " ";
    const size_t at = good.find(key);
    ASSERT_NE(at, std::string::npos) << r.word;
    const size_t end = good.find('\n', at);
    // Searching backwards from the line's end finds the space before the last field, so last + 1
    // up to end is the number alone. The check that it reads "12" guards against editing some
    // other field.
    const size_t last = good.rfind(' ', end);
    ASSERT_EQ(good.substr(last + 1, end - last - 1), "12") << good.substr(at, end - at);
    for (const char* bad_number : {"0", "1.5"}) {
      const std::string bad = good.substr(0, last + 1) + bad_number + good.substr(end);
      // Emptied before each read, so the word looked for below can only come from this read's
      // message.
      fault.clear();
      EXPECT_EQ(nxk_read_part_text(bad, &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.word;
      EXPECT_NE(fault.find(r.word), std::string::npos) << fault;
    }
    // The object count comes straight after the key. Changing its first digit, 0 to 1 or anything
    // else to 0, makes it disagree with the objects that follow.
    const size_t count = at + key.size();
    const char flipped = good[count] == '0' ? '1' : '0';
    const std::string bad = good.substr(0, count) + flipped + good.substr(count + 1);
    EXPECT_EQ(nxk_read_part_text(bad, &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.word;
  }
}

TEST_F(section_cuts, an_undo_mark_takes_a_section_cut_back) {
  const tag_t a = block({0, 0, 0}, "10");
  // Taken before the mark is set, so that the save inside dump lies outside what is undone.
  const std::string before = dump();
  NXOpen::Session* s = NXOpen::Session::GetSession();
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_section_cut(part, front, &a, 1, 12, &mc), 0);
  EXPECT_EQ(master_cut_for("Front"), "MASTER_CUT(12)");
  s->UndoLastNVisibleMarks(1);
  EXPECT_EQ(master_cut_for("Front"), "");
  EXPECT_EQ(dump(), before);
  // Status 3 is UF_OBJ_ALIVE: the tag handed out before the undo must no longer stand for a living
  // object.
  EXPECT_NE(UF_OBJ_ask_status(mc), 3);
}

}  // namespace
