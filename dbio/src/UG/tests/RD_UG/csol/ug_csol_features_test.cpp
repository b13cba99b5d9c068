// The body feature list, the suppression steps around a body's rebuild and the feature
// summary, on parts made through the stand-in's feature creators.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_smart.h"
#include "support/ug_fixture.h"
#include "testsupport/run_log_capture.h"

namespace {

struct csol_features : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    // The count is a global that outlives a test, so it is cleared here and again in TearDown; a
    // test that sets it to 1 would otherwise change how the next one's suppression steps behave.
    ug_extract_body_count = 0;
    start();
    ASSERT_EQ(UF_PART_new(path("f.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    ug_extract_body_count = 0;
    ug_fixture::TearDown();
  }
  // A cube of side 10 from {x, 0, 0}, with a body of its own by default. block(0) and block(5)
  // overlap between x = 5 and x = 10, which lets them be united.
  tag_t block(double x, int sign = UF_NULLSIGN) {
    const double corner[3] = {x, 0, 0};
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(sign, corner, lens, &f), 0);
    return f;
  }
  // The axis always points up z. Starting at z = 8 with height "5" gives a span of 8 to 13, which
  // crosses the top of block(0) at z = 10, so a positive sign has a body to join.
  tag_t cylinder(const double at[3], const char* height, const char* diameter, int sign) {
    const double z[3] = {0, 0, 1};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_cyl1(sign, at, height, diameter, z, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t f) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &b), 0);
    return b;
  }
  // Suppresses through a list of one, but NX carries the suppression on to features that depend on
  // f, so more than f may end up suppressed.
  static void suppress(tag_t f) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, f);
    ASSERT_EQ(UF_MODL_suppress_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  static int suppressed(tag_t f) {
    // Starts at -1 so that a query which sets nothing cannot pass for either state, 0 or 1.
    int s = -1;
    EXPECT_EQ(UF_MODL_ask_suppress_feature(f, &s), 0);
    return s;
  }
  // Counts calls in the recorded log, which also holds the calls made while a test sets up its
  // part. Tests therefore take a count beforehand and compare the difference.
  static int count_of(const std::string& routine) {
    const std::vector<std::string> r = routines();
    return static_cast<int>(std::count(r.begin(), r.end(), routine));
  }
  // Records for the features of a body, as the rebuild fills them before reading.
  static std::vector<feat_struc> records(const std::vector<tag_t>& features) {
    std::vector<feat_struc> feat(features.size());
    // The defaults come first, since init would wipe the tags and texts filled in below. The class
    // ftype_id is not filled here; a test that needs it sets it on the record.
    init_feat_struc(feat.data(), static_cast<int>(feat.size()));
    for (size_t i = 0; i < features.size(); ++i) {
      feat[i].ug_tag = features[i];
      char* n = nullptr;
      UF_MODL_ask_feat_name(features[i], &n);
      // The text is copied into the record's own buffer because the string NX returned is freed on
      // the next line.
      copy_feat_text(feat[i].fname, FEAT_NAME_BUFSIZE, n);
      UF_free(n);
      char* t = nullptr;
      UF_MODL_ask_feat_type(features[i], &t);
      copy_feat_text(feat[i].ftype, FEAT_TYPE_BUFSIZE, t);
      UF_free(t);
    }
    return feat;
  }
  static std::string file_text(const std::string& file) {
    // Binary mode keeps the bytes as they are, so two texts compare equal only if the file is
    // unchanged.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(csol_features, texts_longer_than_their_buffers_are_cut_to_fit) {
  feat_struc f;
  const std::string long_type(500, 'T'), long_name(900, 'N');
  copy_feat_text(f.ftype, FEAT_TYPE_BUFSIZE, long_type.c_str());
  copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, long_name.c_str());
  // One place of the buffer is kept for the terminator, so the text that survives is
  // FEAT_TYPE_BUFSIZE - 1 long.
  EXPECT_EQ(std::string(f.ftype), std::string(FEAT_TYPE_BUFSIZE - 1, 'T'));
  EXPECT_EQ(std::string(f.fname), std::string(FEAT_NAME_BUFSIZE - 1, 'N'));
  copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, nullptr);
  EXPECT_STREQ(f.fname, "");
  // init keeps only the class.
  f.ftype_id = FEAT_OPER;
  // These fields are given values unlike their defaults so that the reset can be seen. The
  // defaults are not all 0: ug_boolean goes to -2, and work_id and target_ref go to -1.
  f.gco_id = 9;
  f.ug_boolean = 6;
  f.parent_tags = {3};
  init_feat_struc(&f, 1);
  EXPECT_EQ(f.ftype_id, FEAT_OPER);
  EXPECT_EQ(f.gco_id, 0);
  EXPECT_EQ(f.ug_boolean, -2);
  EXPECT_EQ(f.work_id, -1);
  EXPECT_EQ(f.target_ref, -1);
  EXPECT_TRUE(f.parent_tags.empty());
}

TEST_F(csol_features, the_dump_names_each_relative) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  std::vector<feat_struc> feat = records({b, c1});
  feat[1].parent_tags = {b};
  feat[1].num_parents = 1;
  // 77 is just a number put into the record. The dump prints it bare, while the parent, a real
  // feature, is printed with its name as well.
  feat[1].target_ref_feats = {77};
  env("QVL_DEBUG", "1");
  testsupport::run_log_capture capture;
  dump_feat_struc(feat.data(), 2);
  const std::string out = capture.str();
  EXPECT_NE(out.find("<FEAT> - feat[1].ftype = CYLINDER\n"), std::string::npos) << out;
  // The search text stops after "BLOCK(" so that it does not depend on the number NX puts in the
  // feature's name.
  EXPECT_NE(out.find("<FEAT> - feat[1].parent_tags[0] = " + std::to_string(b) + ", Name = 'BLOCK("),
            std::string::npos) << out;
  EXPECT_NE(out.find("<FEAT> - feat[1].target_ref_feats[0] = 77\n"), std::string::npos) << out;
  // A late line of feat[0] has to come before an early line of feat[1], so the records are dumped
  // one after the other.
  EXPECT_LT(out.find("feat[0].suppressed"), out.find("feat[1].ftype"));
}

TEST_F(csol_features, read_time_suppressed_features_are_deleted_in_one_call_and_the_file_kept) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  const double at2[3] = {2, 2, 8};
  const tag_t c2 = cylinder(at2, "5", "2", UF_POSITIVE);
  ASSERT_EQ(UF_PART_save(), 0);
  // Taken after the save and before the suppression, so any later save by the code under test
  // would change the file and fail the comparison.
  const std::string before = file_text(path("f.prt"));
  suppress(c2);
  Feature_process_list entry;
  entry.body_tag = static_cast<int>(body_of(b));
  const int calls_before = count_of("UF_MODL_delete_feature");
  RD_preprocess_features_UG(&entry);
  EXPECT_EQ(count_of("UF_MODL_delete_feature") - calls_before, 1);
  EXPECT_EQ(entry.num_feat, 2);
  EXPECT_EQ(entry.num_suppressed, 0);
  EXPECT_EQ(entry.feat_tags, (std::vector<tag_t>{b, c1}));
  // Each remaining feature falls into exactly one of the four classes, so their counts add up to
  // num_feat.
  EXPECT_EQ(entry.num_prim + entry.num_bool + entry.num_oper + entry.num_unsupported, 2);
  EXPECT_EQ(file_text(path("f.prt")), before);  // reads never save the part

  // Only suppressed features: nothing is left to rebuild.
  suppress(b);
  // Suppressing b takes c1 with it, as c1 was united to b's body. With c2 already deleted, no
  // active feature is left and the list comes back empty.
  Feature_process_list all;
  all.body_tag = static_cast<int>(body_of(b));
  RD_preprocess_features_UG(&all);
  EXPECT_EQ(all.num_feat, 0);
  EXPECT_TRUE(all.feat_tags.empty());
  EXPECT_EQ(file_text(path("f.prt")), before);
}

TEST_F(csol_features, a_body_with_no_feature_list_that_is_no_occurrence_fails) {
  Feature_process_list entry;
  // A tag that belongs to nothing in the part: it has neither features nor a prototype to fall
  // back on. The count must still be 0 after the failure, and a null entry gives the same -1.
  entry.body_tag = 987654;
  EXPECT_EQ(RD_preprocess_features_UG(&entry), -1);
  EXPECT_EQ(entry.num_feat, 0);
  EXPECT_TRUE(logged("ERROR : Failure to get body feature list"));
  EXPECT_EQ(RD_preprocess_features_UG(nullptr), -1);
}

TEST_F(csol_features, an_occurrence_body_takes_its_prototypes_features) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  const tag_t proto = body_of(b);
  // The part has to be on disk, since the assembly below adds it by its path.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t assembly = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &assembly), 0);
  const double origin[3] = {0, 0, 0}, rows[6] = {1, 0, 0, 0, 1, 0};
  tag_t instance = 0;
  nx_load_status st{};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(assembly, path("f.prt").c_str(), nullptr, "F", origin,
                                          rows, 0, &instance, &st), 0);
  tag_t* children = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(assembly), &children), 1);
  tag_t occ_body = 0;
  // Goes through the entities of the only child occurrence and picks the one whose prototype is
  // the block's body. The children array is read on each pass, so it is freed only after the loop.
  for (tag_t e = 0; (e = UF_ASSEM_cycle_ents_in_part_occ(children[0], e)) != 0;)
    if (UF_ASSEM_ask_prototype_of_occ(e) == proto) occ_body = e;
  UF_free(children);
  ASSERT_NE(occ_body, 0u);
  // NX keeps no feature list for an occurrence body (the stand-in gives an empty one).
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_body_feats", occ_body, NXK_ERR_WRONG_TYPE), 0);
  Feature_process_list entry;
  entry.body_tag = static_cast<int>(occ_body);
  EXPECT_EQ(RD_preprocess_features_UG(&entry), 0);
  EXPECT_EQ(entry.feat_tags, (std::vector<tag_t>{b, c1}));
  // Only the features come from the prototype; the entry goes on naming the occurrence body
  // itself.
  EXPECT_EQ(entry.body_tag, static_cast<int>(occ_body));
  EXPECT_FALSE(called("UF_PART_open_quiet"));
  // A part NX holds partly loaded is opened quietly before its features are asked.
  ASSERT_EQ(nxk_answer("UF_PART_is_loaded", {2}), 0);
  Feature_process_list partly;
  partly.body_tag = static_cast<int>(occ_body);
  EXPECT_EQ(RD_preprocess_features_UG(&partly), 0);
  EXPECT_EQ(partly.feat_tags, (std::vector<tag_t>{b, c1}));
  EXPECT_EQ(args_of("UF_PART_open_quiet").size(), 1u);
  const std::vector<std::string> r = routines();
  // The log already holds feature queries from the first run. Searching onwards from the quiet
  // open proves that a query came after it, not merely that one was made.
  const auto quiet = std::find(r.begin(), r.end(), "UF_PART_open_quiet");
  EXPECT_NE(std::find(quiet, r.end(), "UF_MODL_ask_body_feats"), r.end());
}

TEST_F(csol_features, a_body_holding_a_linked_body_is_negated_unless_extract_bodies_are_off) {
  const tag_t b = block(0);
  tag_t linked = 0;
  ASSERT_EQ(UF_WAVE_create_linked_body(body_of(b), 0, body_of(b), 0, &linked), 0);
  const int copy = static_cast<int>(body_of(linked));
  Feature_process_list entry;
  entry.body_tag = copy;
  EXPECT_EQ(RD_preprocess_features_UG(&entry), 0);
  // The sign is the mark: a body that holds a linked body keeps its tag value but negated, so code
  // that uses body_tag as a tag must allow for a negative one.
  EXPECT_EQ(entry.body_tag, -copy);
  EXPECT_EQ(entry.feat_tags, (std::vector<tag_t>{linked}));
  // With this variable set the same body keeps its positive tag, which shows that the sign depends
  // on the setting as well as on the body.
  env("QVL_OFF_EXTRACT_BODY", "1");
  Feature_process_list off;
  off.body_tag = copy;
  RD_preprocess_features_UG(&off);
  EXPECT_EQ(off.body_tag, copy);
}

TEST_F(csol_features, read_time_suppression_is_lifted_for_the_booleans_and_put_back) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  const double at2[3] = {2, 2, 8};
  const tag_t c2 = cylinder(at2, "5", "2", UF_POSITIVE);
  suppress(c2);
  std::vector<feat_struc> feat = records({b, c1, c2});
  // The record says suppressed although c1 is active in NX; the call has to bring the flag back to
  // 0.
  feat[1].suppressed = 1;
  const int un = count_of("UF_MODL_unsuppress_feature"), sup = count_of("UF_MODL_suppress_feature");
  // c2 is unsuppressed so that its boolean can be asked, then suppressed again: one call each way.
  // That is why feat[2] reads UF_UNITE while c2 ends up suppressed as before.
  EXPECT_EQ(unsuppress_read_time_features(feat.data(), 3, nullptr), 0);
  EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 1);
  EXPECT_EQ(count_of("UF_MODL_suppress_feature") - sup, 1);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_EQ(feat[0].ug_boolean, UF_NO_BOOLEAN);
  EXPECT_EQ(feat[1].ug_boolean, UF_UNITE);
  EXPECT_EQ(feat[2].ug_boolean, UF_UNITE);  // asked while it was active
  EXPECT_EQ(suppressed(c2), 1);

  // With EXTRACT_BODY bodies in the part the feature stays unsuppressed.
  ug_extract_body_count = 1;
  // c2 is still suppressed from the first run, so a state of 0 afterwards means it was
  // unsuppressed and the step that puts it back was left out.
  EXPECT_EQ(unsuppress_read_time_features(feat.data(), 3, nullptr), 0);
  EXPECT_EQ(suppressed(c2), 0);
}

TEST_F(csol_features, a_refused_read_time_unsuppress_is_reported_with_the_feature_count) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  suppress(c1);
  std::vector<feat_struc> feat = records({b, c1});
  // Set after suppress(c1), so the refused call is the one made by the function under test.
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, NXK_ERR_INVALID_ARG, 0), 0);
  unsuppress_read_time_features(feat.data(), 2, nullptr);
  EXPECT_TRUE(logged("ERROR : Failure to unsuppress feature list"));
  // The 2 is the number of records passed in, not the index of the feature that failed, which is
  // 1.
  EXPECT_TRUE(logged("<FEAT> - ERROR - unsuppressing features To feat 2"));
  EXPECT_EQ(suppressed(c1), 1);
}

TEST_F(csol_features, earlier_features_are_unsuppressed_in_one_call_before_a_feature_is_read) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  const double at2[3] = {2, 2, 8};
  const tag_t c2 = cylinder(at2, "5", "2", UF_POSITIVE);
  std::vector<feat_struc> feat = records({b, c1, c2});
  suppress(c1);  // reaches c2 as well
  ASSERT_EQ(suppressed(c2), 1);
  nx_list_p own = nullptr;
  UF_MODL_create_list(&own);
  UF_MODL_put_list_item(own, c2);
  const int un = count_of("UF_MODL_unsuppress_feature");
  // The 2 is the index of the feature about to be read, so records 0 and 1 count as the earlier
  // ones. c2 is brought back through its own list, after c1, on which it depends.
  unsuppress_previous_features(feat.data(), 2, own);
  EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 2);  // the earlier ones, then its own
  EXPECT_EQ(suppressed(c1), 0);
  EXPECT_EQ(suppressed(c2), 0);
  EXPECT_EQ(feat[2].suppressed, 0);
}

TEST_F(csol_features, a_feature_nx_refuses_to_unsuppress_keeps_suppressed_and_names_its_index) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  std::vector<feat_struc> feat = records({b, c1});
  suppress(c1);
  nx_list_p own = nullptr;
  UF_MODL_create_list(&own);
  UF_MODL_put_list_item(own, c1);
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, NXK_ERR_INVALID_ARG, 0), 0);
  // b, the only earlier feature, is active and needs no call, so the refusal falls on the
  // feature's own list. The message then carries its index, 1, and the record is marked suppressed
  // to match NX.
  unsuppress_previous_features(feat.data(), 1, own);
  EXPECT_EQ(feat[1].suppressed, 1);
  EXPECT_TRUE(logged("ERROR : Failure to unsuppress feat"));
  EXPECT_TRUE(logged("<FEAT> - ERROR - unsuppressing feature 1"));
}

TEST_F(csol_features, children_are_suppressed_and_everything_reset_in_single_calls) {
  const tag_t b = block(0);
  const double at[3] = {5, 5, 8};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  const double at2[3] = {2, 2, 8};
  const tag_t c2 = cylinder(at2, "5", "2", UF_POSITIVE);
  std::vector<feat_struc> feat = records({b, c1, c2});
  const int sup = count_of("UF_MODL_suppress_feature");
  // The result is the number of children suppressed. The argument is the index of the feature
  // being read, which itself stays active.
  EXPECT_EQ(suppress_unsuppressed_children(feat.data(), 1), 1);  // c2, c1's child
  EXPECT_EQ(count_of("UF_MODL_suppress_feature") - sup, 1);
  EXPECT_EQ(suppressed(c2), 1);
  EXPECT_EQ(suppressed(c1), 0);
  EXPECT_EQ(suppress_unsuppressed_children(feat.data(), 1), 0);  // none left active

  // The flag is set by hand to match NX, where c2 has just been suppressed. The reset has to clear
  // both the NX state and this flag.
  feat[2].suppressed = 1;
  const int un = count_of("UF_MODL_unsuppress_feature");
  EXPECT_EQ(reset_feature_suppression(feat.data(), 3), 0);
  EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 1);
  EXPECT_EQ(suppressed(c2), 0);
  EXPECT_EQ(feat[2].suppressed, 0);

  suppress(c2);
  // records leaves child_tags empty, so the link from c1 to c2 is put in by hand for the call that
  // follows. It returns how many children it unsuppressed: 1, then 0 once c2 is active.
  feat[1].child_tags = {c2};
  EXPECT_EQ(unsuppress_suppressed_children(feat.data(), 3), 1);
  EXPECT_EQ(suppressed(c2), 0);
  EXPECT_EQ(unsuppress_suppressed_children(feat.data(), 3), 0);
}

TEST_F(csol_features, boolean_codes_come_from_meta_names_or_from_the_nx_boolean) {
  // In a META row the name decides and the NX value is ignored: "SUBTRACT(7)" with 6 gives 3,
  // though 6 gives 1 for a block. In the other rows the NX value decides: 6 gives 1, 7 gives 3, 8
  // gives 2, while 4 and -2 give 0.
  struct row {
    const char* type;
    const char* name;
    int ug_boolean;
    int code;
  } rows[] = {
      {"META", "SUBTRACT(7)", 6, 3}, {"META", "UNITE(2)", 4, 1},  {"META", "INTERSECT(3)", 7, 2},
      {"META", "BLEND(4)", 6, 0},    {"BLOCK", "UNITE(1)", 6, 1}, {"BLOCK", "BLOCK(1)", 4, 0},
      {"CYLINDER", "CYLINDER(2)", 7, 3}, {"CONE", "CONE(2)", 8, 2}, {"SPHERE", "SPHERE(5)", -2, 0},
  };
  for (const row& r : rows) {
    // -9 is none of the expected codes, so a row whose code is left unset fails.
    int code = -9;
    EXPECT_EQ(get_feature_boolean_type(r.type, r.name, r.ug_boolean, &code), 0);
    EXPECT_EQ(code, r.code) << r.type << " " << r.name << " " << r.ug_boolean;
  }
}

TEST_F(csol_features, the_summary_reads_frame_relatives_and_references) {
  const tag_t b = block(0);
  const double at[3] = {1, 2, 3};
  const tag_t c = cylinder(at, "30", "20", UF_POSITIVE);
  // The sphere of diameter 8 spans x = 36 to 44, clear of the block and the cylinder, so it shares
  // no body with them.
  const double centre[3] = {40, 0, 0};
  tag_t s = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, centre, "8", &s), 0);
  std::vector<feat_struc> feat = records({b, c});
  // Fills ug_boolean in the records first; the summary's boolean code of 1 for the cylinder rests
  // on that UF_UNITE.
  unsuppress_read_time_features(feat.data(), 2, nullptr);
  feat[1].ftype_id = FEAT_PRIM;
  // Filled with 9 so that a vector the summary leaves unwritten cannot pass for a result.
  double dx[3] = {9, 9, 9}, dy[3] = {9, 9, 9}, loc[3] = {9, 9, 9};
  int code = -1;
  tag_t tag = c;
  // Reads record 1 and gives it the gco id 17. The index also comes back as hist_proc_no, 1.
  EXPECT_EQ(get_feature_info(&tag, 1, feat.data(), 17, dx, dy, loc, &code), 0);
  EXPECT_EQ(tag, c);
  EXPECT_EQ(feat[1].ug_tag, c);
  EXPECT_EQ(feat[1].gco_id, 17);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::vector<double>(dx, dx + 3), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(std::vector<double>(loc, loc + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(feat[1].parent_tags, (std::vector<tag_t>{b}));
  EXPECT_EQ(feat[1].num_parents, 1);
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_EQ(feat[1].hist_proc_no, 1);
  // The united cylinder's target is the block's body; it has no tool.
  EXPECT_EQ(feat[1].target_ref, static_cast<int>(body_of(b)));
  // Despite its name the list holds the tag of the target body here, not tags of features.
  EXPECT_EQ(feat[1].target_ref_feats, (std::vector<tag_t>{body_of(b)}));
  EXPECT_EQ(feat[1].tool_ref, 0);
  EXPECT_EQ(feat[1].num_tool_ref_feats, 0);

  // No references: -1 becomes 0, another value stays; a sphere keeps no direction and that
  // is not reported.
  std::vector<feat_struc> one = records({s});
  one[0].ftype_id = FEAT_PRIM;
  // Set beforehand to something other than -1, so that the two reference fields show both
  // outcomes: target_ref goes from -1 to 0 and tool_ref keeps its 5.
  one[0].tool_ref = 5;
  tag = s;
  double d2[3] = {9, 9, 9};
  EXPECT_EQ(get_feature_info(&tag, 0, one.data(), 3, d2, dy, loc, &code), 0);
  EXPECT_EQ(one[0].target_ref, 0);
  EXPECT_EQ(one[0].tool_ref, 5);
  EXPECT_EQ(one[0].num_target_ref_feats, 0);
  EXPECT_EQ(std::vector<double>(loc, loc + 3), (std::vector<double>{40, 0, 0}));
  EXPECT_FALSE(logged("calling UF_MODL_ask_feat_direction"));
  EXPECT_FALSE(logged("calling UF_MODL_ask_feat_location"));
}

TEST_F(csol_features, a_block_with_a_unite_has_a_meta_child) {
  const tag_t a = block(0);
  const tag_t b = block(5);
  ASSERT_EQ(UF_MODL_unite_bodies(body_of(a), body_of(b)), 0);
  // Starts non-zero so that the later check for 0 shows the function clearing it when nothing is
  // found.
  tag_t child = 7;
  // The boolean is the child of its tool, not of the target it changes.
  EXPECT_EQ(find_meta_child_feature(a, &child), 0);
  // Here 1 means a child was found and 0 that there is none. get_first_instance_tag further down
  // works the other way round, with 0 for success.
  EXPECT_EQ(find_meta_child_feature(b, &child), 1);
  char* t = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(child, &t), 0);
  EXPECT_STREQ(t, "META");
  UF_free(t);
  const double centre[3] = {40, 0, 0};
  tag_t s = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, centre, "8", &s), 0);
  EXPECT_EQ(find_meta_child_feature(s, &child), 0);
  EXPECT_EQ(child, 0);
  EXPECT_EQ(get_first_instance_tag(s, &child), 1);  // no instance
  EXPECT_TRUE(logged("ERROR : Error calling UF_MODL_ask_instance_iset"));
}

}  // namespace

namespace {

TEST_F(csol_features, the_first_instance_of_a_set_is_its_first_listed_instance) {
  const tag_t b = block(0);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body_of(b), &faces), 0);
  tag_t top = 0;
  int n = 0;
  UF_MODL_ask_list_count(faces, &n);
  for (int i = 0; i < n; ++i) {
    tag_t f = 0;
    UF_MODL_ask_list_item(faces, i, &f);
    int type = 0, norm_dir = 0;
    double pt[3], dir[3], box[6], r = 0, rd = 0;
    UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir);
    // norm_dir gives dir its sense, so a face with dir {0, 0, -1} and norm_dir -1 also counts as
    // facing up. The 0.999 leaves room for rounding.
    if (type == 22 && norm_dir * dir[2] > 0.999) top = f;
  }
  UF_MODL_delete_list(&faces);
  ASSERT_NE(top, 0u);
  // The hole sits 3 away from the axis through {5, 5}. Three instances 90 degrees apart fall at
  // {8, 5}, {5, 8} and {2, 5}, all within the block's top.
  const double at[3] = {8, 5, 10}, down[3] = {0, 0, -1};
  tag_t hole = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(at, down, "2", "3", "118", top, 0, &hole), 0);
  nx_list_p listed = nullptr;
  UF_MODL_create_list(&listed);
  UF_MODL_put_list_item(listed, hole);
  const double axis_at[3] = {5, 5, 0}, z[3] = {0, 0, 1};
  tag_t set = 0;
  ASSERT_EQ(UF_MODL_create_circular_iset(0, axis_at, z, "3", "90", listed, &set), 0);
  UF_MODL_delete_list(&listed);
  nx_list_p inst = nullptr;
  ASSERT_EQ(UF_MODL_ask_instance(set, &inst), 0);
  tag_t first = 0, third = 0;
  UF_MODL_ask_list_item(inst, 0, &first);
  UF_MODL_ask_list_item(inst, 2, &third);
  UF_MODL_delete_list(&inst);
  tag_t got = 0;
  // Asked from the third instance on purpose: starting from the first, a function that merely
  // returned its argument would pass too.
  EXPECT_EQ(get_first_instance_tag(third, &got), 0);
  EXPECT_EQ(got, first);
  EXPECT_NE(got, third);
}

}  // namespace

namespace {

TEST_F(csol_features, an_unsupported_feature_with_a_child_is_counted_as_referenced) {
  const tag_t b = block(0);
  // The plane cuts the block at half its height, z = 5. The cylinder made later spans z = 3 to 8
  // and crosses that plane, so it meets the trimmed body whichever half is kept.
  const double p[3] = {0, 0, 5}, up[3] = {0, 0, 1};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_fixed_dplane(p, up, &plane), 0);
  tag_t trim = 0;
  ASSERT_EQ(UF_MODL_trim_body(body_of(b), plane, 0, &trim), 0);
  const double at[3] = {5, 5, 3};
  const tag_t c1 = cylinder(at, "5", "4", UF_POSITIVE);
  Feature_process_list entry;
  entry.body_tag = static_cast<int>(body_of(b));
  RD_preprocess_features_UG(&entry);
  ASSERT_EQ(entry.feat_tags, (std::vector<tag_t>{b, trim, c1}));
  EXPECT_EQ(entry.num_unsupported, 1);  // TRIM_BODY
  // The cylinder was united to the trimmed body and is therefore a child of the trim, which makes
  // the one unsupported feature a referenced one.
  EXPECT_EQ(entry.num_referenced_unsupported, 1);
  EXPECT_EQ(entry.num_prim, 2);
}

}  // namespace

namespace {

// A first instance is classified as its master, a later one as an instance.
struct instance_classes : csol_features {
  // The instances of a circular set of three made of feature.
  std::vector<tag_t> instances_of(tag_t feature) {
    nx_list_p listed = nullptr;
    UF_MODL_create_list(&listed);
    UF_MODL_put_list_item(listed, feature);
    // The axis runs through the middle of block(0). A feature 3 away from it is still within the
    // block after turns of 90 and 180 degrees.
    const double axis_at[3] = {5, 5, 0}, z[3] = {0, 0, 1};
    tag_t set = 0;
    EXPECT_EQ(UF_MODL_create_circular_iset(0, axis_at, z, "3", "90", listed, &set), 0);
    UF_MODL_delete_list(&listed);
    nx_list_p inst = nullptr;
    EXPECT_EQ(UF_MODL_ask_instance(set, &inst), 0);
    int n = 0;
    UF_MODL_ask_list_count(inst, &n);
    std::vector<tag_t> out(static_cast<size_t>(n));
    // Keeps NX's list order, which the tests rely on: index 0 is the first instance and index 2 a
    // later one.
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(inst, i, &out[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&inst);
    return out;
  }
  static int classify(tag_t f) {
    char* t = nullptr;
    char* n = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_type(f, &t), 0);
    EXPECT_EQ(UF_MODL_ask_feat_name(f, &n), 0);
    // The type and name passed in are the instance's own. They are freed only after this call,
    // which reads them.
    const int c = classify_feature_type(f, t, n);
    UF_free(t);
    UF_free(n);
    return c;
  }
  tag_t top_face(tag_t b) {
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body_of(b), &faces), 0);
    tag_t top = 0;
    int n = 0;
    UF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; ++i) {
      tag_t f = 0;
      UF_MODL_ask_list_item(faces, i, &f);
      int type = 0, norm_dir = 0;
      double pt[3], dir[3], box[6], r = 0, rd = 0;
      UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir);
      // The last matching face wins if several face up, and 0 comes back if none does, so callers
      // check for 0.
      if (type == 22 && norm_dir * dir[2] > 0.999) top = f;
    }
    UF_MODL_delete_list(&faces);
    return top;
  }
};

TEST_F(instance_classes, a_first_instance_takes_its_masters_class) {
  const tag_t b = block(0);
  const double at[3] = {8, 5, 8};
  const tag_t c = cylinder(at, "5", "2", UF_POSITIVE);
  const std::vector<tag_t> cyl = instances_of(c);
  ASSERT_EQ(cyl.size(), 3u);
  EXPECT_EQ(classify(cyl[0]), FEAT_PRIM);
  EXPECT_EQ(classify(cyl[2]), FEAT_OPER);
  const tag_t top = top_face(b);
  ASSERT_NE(top, 0u);
  // Its offset from the first cylinder's axis at {8, 5} is 1 and 2, a distance of about 2.24. That
  // is more than the two radii of 1 together, so the hole misses the cylinder.
  const double hat[3] = {7, 3, 10}, down[3] = {0, 0, -1};
  tag_t hole = 0;
  ASSERT_EQ(UF_MODL_create_simple_hole(hat, down, "2", "3", "118", top, 0, &hole), 0);
  const std::vector<tag_t> holes = instances_of(hole);
  ASSERT_EQ(holes.size(), 3u);
  // Needed for the log line checked below. A hole is FEAT_OPER just as a later instance is, so the
  // class alone would not show that the master was used; the logged type 'SIMPLE HOLE' does.
  env("QVL_DEBUG", "1");
  EXPECT_EQ(classify(holes[0]), FEAT_OPER);
  EXPECT_TRUE(logged("feat_type = 'SIMPLE HOLE'"));
}

TEST_F(instance_classes, a_failed_master_query_leaves_the_instance_its_own_class) {
  block(0);
  const double at[3] = {8, 5, 8};
  const std::vector<tag_t> cyl = instances_of(cylinder(at, "5", "2", UF_POSITIVE));
  ASSERT_EQ(cyl.size(), 3u);
  // The fault is tied to the first instance's tag. The same kind of instance gives FEAT_PRIM when
  // the query works, so FEAT_OPER here can only come from falling back to its own type.
  ASSERT_EQ(nxk_fault_tag("UF_MODL_ask_master", cyl[0], NXK_ERR_WRONG_TYPE), 0);
  EXPECT_EQ(classify(cyl[0]), FEAT_OPER);
  EXPECT_TRUE(logged("ERROR : Error calling UF_MODL_ask_master"));
}

}  // namespace
