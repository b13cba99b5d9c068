// Explosions read from a fixture (positions recorded and assembled), components hidden in a
// view, the parent of a part occurrence; the R6E record's round trip and refusals.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Exercises assembly explosions from file text to position queries. SetUp saves a leaf part with
// one block and builds a top part that holds it twice, A at (100, 0, 0) and B at (0, 50, 0). An
// explosion comes in by one of two ways: with_explosion splices an R6E record into the saved text
// of the top part, or nxk_make_explosion builds it in the session. open_text then writes text over
// the top file and opens it again, which renews top, view, i1 and i2, so tags taken before that
// call must not be used after it.
struct explosions : nx_fixture {
  tag_t top = 0, i1 = 0, i2 = 0, view = 0;
  std::string top_file;
  void SetUp() override {
    nx_fixture::SetUp();
    tag_t leaf = 0, f = 0, e = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    const double corner[3] = {0, 0, 0};
    // The routine takes char*, while string literals are const, hence the casts.
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    top_file = path("top.prt");
    ASSERT_EQ(UF_PART_new(top_file.c_str(), UF_PART_metric, &top), 0);
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
    // The six numbers of ident are the X axis and then the Y axis of the placement, so both
    // instances are only shifted, not turned.
    const double o1[3] = {100, 0, 0}, o2[3] = {0, 50, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "A", o1, ident, 0, &i1, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "B", o2, ident, 0, &i2, &st), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &view), 0);
    ASSERT_NE(view, 0);
  }
  // The pid is what follows the last colon of the handle. Without a colon rfind gives npos, npos +
  // 1 wraps to 0 and the whole string is parsed; a null handle leaves an empty string, on which
  // stoi throws.
  static int pid_of(tag_t t) {
    char* h = UF_TAG_ask_handle_of_tag(t);
    const std::string s = h ? h : "";
    UF_free(h);
    return std::stoi(s.substr(s.rfind(':') + 1));
  }
  // The top part saved, with an explosion object (pid next_pid) shown in `view` moving
  // instance A up by 10 (last element w), and the record words `tail` after the views.
  std::string with_explosion(const std::string& record) {
    // EXPECT, because ASSERT can't be used in a function that returns a value. The save only
    // refreshes the file on disk; the spliced text is returned and not written, so the function
    // can be called again and starts from an unspliced file.
    EXPECT_EQ(UF_PART_save(), 0);
    std::string text = read(top_file);
    const size_t part_at = text.find("\nPART ") + 1;
    const size_t part_end = text.find('\n', part_at);
    std::vector<std::string> w;
    std::string line = text.substr(part_at, part_end - part_at);
    for (size_t i = 0, j; i <= line.size(); i = j + 1) {
      j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      w.push_back(line.substr(i, j - i));
    }
    // Word 4, counting PART as word 0, is the next free pid. The explosion takes it and the header
    // goes up by one, so a header of 9 gives object 9 and a new header of 10.
    const int pid = std::stoi(w[4]);
    w[4] = std::to_string(pid + 1);
    std::string part_line;
    for (const std::string& x : w) part_line += (part_line.empty() ? "" : " ") + x;
    text.replace(part_at, part_end - part_at, part_line);
    // The new object goes after the last object, before the views (W) or the end.
    size_t at = text.find("\nW ");
    // Without W lines the object goes before the PSK line, and without that before END. Each
    // search string begins with the newline that ends the line before, which is why the insertion
    // below is at + 1.
    if (at == std::string::npos) at = text.find("\nPSK ");
    if (at == std::string::npos) at = text.find("\nEND\n");
    std::string lines = "O " + std::to_string(pid) + " 351 0 lay=1 col=1 font=0 wid=0 blank=0 name=4\"EXPL\"\n";
    std::string r = record;
    // $E stands for the pid of the new object, which callers can't know beforehand. The loop ends
    // because the digits put in never contain $E.
    for (size_t k; (k = r.find("$E")) != std::string::npos;) r.replace(k, 2, std::to_string(pid));
    lines += r + "\n";
    text.insert(at + 1, lines);
    return text;
  }
  // After the explosion's pid come the count of views with their pids, then the count of
  // components. Each component here is a 1, the instance's pid and sixteen numbers row by row, so
  // the shift stands at the end of each row: x = 100 at index 3 and z = 10 at index 11.
  std::string moved_a() {
    return "R6E $E 1 " + std::to_string(pid_of(view)) + " 1 1 " + std::to_string(pid_of(i1)) +
           " 1 0 0 100 0 1 0 0 0 0 1 10 0 0 0 1";
  }
  void open_text(const std::string& text) {
    // Everything is closed first, so that the open below reads the new text and doesn't meet the
    // part still loaded. A failed ASSERT in this helper ends only the helper, and the calling test
    // goes on.
    ASSERT_EQ(UF_PART_close_all(), 0);
    FILE* f = std::fopen(top_file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(top_file.c_str(), &top, &st), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &view), 0);
    // Cycling starts from 0 and goes on from the last tag. The tests rely on getting A before B,
    // the order in which SetUp added them.
    i1 = UF_ASSEM_cycle_inst_of_part(top, 0);
    i2 = UF_ASSEM_cycle_inst_of_part(top, i1);
  }
  // Gives the first occurrence of an instance, or 0 if there is none. Position and parent queries
  // take occurrences and refuse instances.
  tag_t occ_of(tag_t inst) {
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(inst, &occs);
    const tag_t out = n > 0 ? occs[0] : 0;
    UF_free(occs);
    return out;
  }
};

TEST_F(explosions, a_view_shows_its_explosion_and_components_take_their_positions) {
  const std::string text = with_explosion(moved_a());
  open_text(text);
  tag_t e = 0, none = 0, front = 0;
  ASSERT_EQ(UF_ASSEM_ask_view_explosion(view, &e), 0);
  ASSERT_NE(e, 0);
  int type = 0, sub = 0;
  UF_OBJ_ask_type_and_subtype(e, &type, &sub);
  EXPECT_EQ(type, UF_explosion_type);
  // The record names only the Top view, so Front must answer with success and tag 0.
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
  ASSERT_EQ(UF_ASSEM_ask_view_explosion(front, &none), 0);
  EXPECT_EQ(none, 0);
  // A: as recorded (moved up by 10); B: where the assembly places it.
  double pos[16];
  ASSERT_EQ(UF_ASSEM_ask_comp_position(e, occ_of(i1), pos), 0);
  const double want_a[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 10, 0, 0, 0, 1};
  // A's numbers stand in the record and must come back exactly. B isn't in the record, so its
  // position comes from its placement in the assembly and is compared with a tolerance.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pos[i], want_a[i]) << i;
  ASSERT_EQ(UF_ASSEM_ask_comp_position(e, occ_of(i2), pos), 0);
  const double want_b[16] = {1, 0, 0, 0, 0, 1, 0, 50, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pos[i], want_b[i], 1e-12) << i;
  // Refusals: a view for an explosion, an instance for an occurrence, a view for a view.
  EXPECT_EQ(UF_ASSEM_ask_comp_position(view, occ_of(i1), pos), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_ASSEM_ask_comp_position(e, i1, pos), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_ASSEM_ask_view_explosion(e, &none), NXK_ERR_WRONG_TYPE);
  // No shadows here.
  tag_t shadow = 7;
  // The tag starts at 7, so the 0 checked next must have been written by the call.
  EXPECT_EQ(UF_ASSEM_ask_exploded_object(occ_of(i1), &shadow), 0);
  EXPECT_EQ(shadow, 0);
  // Saved as read.
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  // Equal bytes also mean that the spliced header, object line and record are laid out just as the
  // writer lays them out.
  EXPECT_EQ(read(path("again.prt")), text);
}

TEST_F(explosions, bad_explosion_records_are_refused) {
  const std::string V = std::to_string(pid_of(view)), A = std::to_string(pid_of(i1));
  const std::string pos = " 1 0 0 100 0 1 0 0 0 0 1 10 0 0 0 1";
  struct row {
    const char* name;
    std::string record;
    const char* why;
  };
  // Each row breaks one rule, and why is a piece of the expected fault text, so a refusal for some
  // other reason fails the test.
  const row rows[] = {
      {"a view that is none", "R6E $E 1 " + A + " 0", "no view"},
      {"an instance that is none", "R6E $E 1 " + V + " 1 1 " + V + pos, "no instance"},
      {"a last row that is not 0 0 0 w", "R6E $E 0 1 1 " + A + " 1 0 0 100 0 1 0 0 0 0 1 10 0 0 1 1", "last row"},
      {"a component twice", "R6E $E 0 2 1 " + A + pos + " 1 " + A + pos, "repeated"},
      {"a count too many", "R6E $E 0 2 1 " + A + pos, "missing"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // The text goes straight to the reader and no part is opened, so the session and the pids in V
    // and A stay valid for the next row.
    EXPECT_EQ(nxk_read_part_text(with_explosion(r.record), &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find(r.why), std::string::npos) << fault;
  }
  // An explosion record on an object of another type.
  std::string text = with_explosion(moved_a());
  // Both strings are seven characters long, so only the type number changes and the record after
  // the object stays well formed.
  const size_t at = text.find(" 351 0 ");
  text.replace(at, 7, " 158 0 ");
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(text, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("no explosion"), std::string::npos) << fault;
}

TEST_F(explosions, hidden_components_and_parents_of_occurrences) {
  NXOpen::Part* part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(top));
  ASSERT_NE(part, nullptr);
  // The hide builder is given no view. After its commit B is found hidden in Top, the view named
  // here, and not in Front.
  ASSERT_EQ(uc6449("Top"), 0);
  const tag_t b = occ_of(i2);
  int type = 0, sub = 0;
  UF_OBJ_ask_type_and_subtype(b, &type, &sub);
  EXPECT_EQ(type, UF_component_type);
  EXPECT_EQ(sub, UF_part_occurrence_subtype);
  NXOpen::Assemblies::HideComponentBuilder* hide = part->AssemblyManager()->CreateHideComponentBuilder();
  hide->Components()->Add(NXOpen::NXObjectManager::Get(b));
  hide->Commit();
  hide->Destroy();
  int n = 0;
  tag_t* comps = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_hidden_comps(view, &n, &comps), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(comps[0], b);
  UF_free(comps);
  tag_t front = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
  ASSERT_EQ(UF_ASSEM_ask_hidden_comps(front, &n, &comps), 0);
  EXPECT_EQ(n, 0);
  // comps still holds the pointer freed above, so a null here shows that the call writes its
  // output even when the count is 0.
  EXPECT_EQ(comps, nullptr);
  EXPECT_EQ(UF_ASSEM_ask_hidden_comps(b, &n, &comps), NXK_ERR_WRONG_TYPE);
  // The parent of a component of the root is the root occurrence; the root has none.
  tag_t parent = 0;
  ASSERT_EQ(UF_ASSEM_ask_parent_component(b, &parent), 0);
  EXPECT_EQ(parent, UF_ASSEM_ask_root_part_occ(top));
  // The same variable is input and output. The tag goes in by value, so the answer can overwrite
  // it.
  ASSERT_EQ(UF_ASSEM_ask_parent_component(parent, &parent), 0);
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(UF_ASSEM_ask_parent_component(i2, &parent), NXK_ERR_WRONG_TYPE);
}

TEST_F(explosions, the_parent_of_a_nested_component_is_its_holder) {
  // mid holds leaf; top2 holds mid twice.
  tag_t mid = 0, top2 = 0, inst = 0;
  nx_load_status st;
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(path("mid.prt").c_str(), UF_PART_metric, &mid), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(mid, path("leaf.prt").c_str(), "", "L", o, ident, 0, &inst, &st), 0);
  // The part is saved because top2 adds it by its file path.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("top2.prt").c_str(), UF_PART_metric, &top2), 0);
  tag_t m1 = 0, m2 = 0;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top2, path("mid.prt").c_str(), "", "M1", o, ident, 0, &m1, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top2, path("mid.prt").c_str(), "", "M2", o, ident, 0, &m2, &st), 0);
  const tag_t root = UF_ASSEM_ask_root_part_occ(top2);
  tag_t* mids = nullptr;
  // This routine returns the number of children, not a status, so the 2 is a count.
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &mids), 2);
  for (int k = 0; k < 2; ++k) {
    tag_t* leaves = nullptr;
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(mids[k], &leaves), 1);
    tag_t parent = 0;
    // One leaf instance in mid has two occurrences in top2, one below M1 and one below M2. The
    // parent has to be the very occurrence the leaf was reached through, not just some occurrence
    // of mid.
    ASSERT_EQ(UF_ASSEM_ask_parent_component(leaves[0], &parent), 0);
    EXPECT_EQ(parent, mids[k]) << k;
    UF_free(leaves);
  }
  UF_free(mids);
}

}  // namespace

namespace {

TEST_F(explosions, a_fixture_explosion_saves_and_reads_back) {
  nxk_explosion_fixture_comp a;
  a.path = {i1};
  const double pa[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 10, 0, 0, 0, 1};
  std::copy(pa, pa + 16, a.position);
  tag_t e = 0;
  // The second argument lists views, so an instance in it is refused by type.
  EXPECT_EQ(nxk_make_explosion(top, {i1}, {a}, &e), NXK_ERR_WRONG_TYPE);
  nxk_explosion_fixture_comp bad = a;
  // Index 14 is 3 * 4 + 2, the third number of the last row, which must be 0.
  bad.position[14] = 1;
  EXPECT_EQ(nxk_make_explosion(top, {view}, {bad}, &e), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_explosion(top, {view}, {a, a}, &e), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(nxk_make_explosion(top, {view}, {a}, &e), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string saved = read(top_file);
  // Reopening the saved text makes the position below come from the file and not from the
  // explosion built in the session.
  open_text(saved);
  tag_t shown = 0;
  ASSERT_EQ(UF_ASSEM_ask_view_explosion(view, &shown), 0);
  double pos[16];
  ASSERT_EQ(UF_ASSEM_ask_comp_position(shown, occ_of(i1), pos), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pos[i], pa[i]) << i;
  // An armed answer replaces the next position.
  std::vector<double> w0(pa, pa + 16);
  // The recorded position ends in 1, so a 0 in the last place can only come from the armed answer.
  w0[15] = 0;
  ASSERT_EQ(nxk_answer("UF_ASSEM_ask_comp_position", w0), 0);
  ASSERT_EQ(UF_ASSEM_ask_comp_position(shown, occ_of(i1), pos), 0);
  EXPECT_EQ(pos[15], 0.0);
}

}  // namespace
