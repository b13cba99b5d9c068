// Assemblies: a two-level tree with composed placements, reference sets, the occurrence walk,
// the part file's C records (save-open-save identical, children opened) and their refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct assem : nx_fixture {
  std::string leaf, sub, top;
  tag_t body = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    leaf = path("leaf.prt"), sub = path("sub.prt"), top = path("top.prt");
    tag_t p = 0, f = 0, e = 0;
    ASSERT_EQ(UF_PART_new(leaf.c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=2", &e), 0);
    const double corner[3] = {1, 2, 3};
    char* lens[3] = {const_cast<char*>("4"), const_cast<char*>("5"), const_cast<char*>("6")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t rs = 0;
    ASSERT_EQ(UF_ASSEM_create_ref_set("BODY", o, m, &body, 1, &rs), 0);
    ASSERT_EQ(UF_PART_save(), 0);
  }
  // The root-to-part transform applied to a point.
  static void apply(const double t[4][4], const double p[3], double q[3]) {
    for (int i = 0; i < 3; ++i) q[i] = t[i][0] * p[0] + t[i][1] * p[1] + t[i][2] * p[2] + t[i][3];
  }
};

// Walks the occurrence tree: "<instance name>@<depth>" per occurrence, depth first.
void walk(tag_t occ, int depth, std::vector<std::string>* out) {
  tag_t* kids = nullptr;
  const int n = UF_ASSEM_ask_part_occ_children(occ, &kids);
  for (int i = 0; i < n; ++i) {
    char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
    double o[3], m[9], t[4][4];
    EXPECT_EQ(UF_ASSEM_ask_component_data(kids[i], part, rs, name, o, m, t), 0);
    out->push_back(std::string(name) + "@" + std::to_string(depth) + ":" + rs);
    walk(kids[i], depth + 1, out);
  }
  UF_free(kids);
}

TEST_F(assem, two_levels_compose_placements_and_round_trip) {
  tag_t sp = 0, tp = 0, i1 = 0, i2 = 0, it = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  const double o1[3] = {10, 0, 0}, o2[3] = {0, 0, 50}, ident[6] = {1, 0, 0, 0, 1, 0};
  const double turned[6] = {0, 1, 0, -1, 0, 0};  // X along Y: 90 degrees about Z
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "BODY", "L1", o1, ident, 0, &i1, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L2", o2, turned, 3, &i2, &st), 0);
  EXPECT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "NONE", "L3", o2, ident, 0, &it, &st),
            NXK_ERR_INVALID_ARG);
  // -1 keeps the original layers (ours: the work layer); below it no layer.
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L4", o2, ident, -1, &it, &st), 0);
  ASSERT_EQ(UF_OBJ_delete_object(it), 0);
  EXPECT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L5", o2, ident, -2, &it, &st),
            NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_ASSEM_add_part_to_assembly(sp, path("nowhere.prt").c_str(), "", "X", o2, ident, 0,
                                          &it, &st), NXK_ERR_NO_FILE);
  EXPECT_EQ(st.failed, 1);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  const double o3[3] = {100, 0, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S", o3, turned, 0, &it, &st), 0);
  // No part holds itself, at any depth.
  EXPECT_EQ(UF_ASSEM_add_part_to_assembly(sp, top.c_str(), "", "T", o3, ident, 0, &i1, &st),
            NXK_ERR_INVALID_ARG);
  EXPECT_EQ(i1, 0);  // zeroed by the refusal
  const tag_t first = UF_ASSEM_cycle_inst_of_part(sp, 0);
  EXPECT_NE(first, 0);
  EXPECT_EQ(UF_ASSEM_cycle_inst_of_part(sp, UF_ASSEM_cycle_inst_of_part(sp, first)), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  auto check_tree = [&](tag_t root_part) {
    const tag_t root = UF_ASSEM_ask_root_part_occ(root_part);
    ASSERT_NE(root, 0);
    EXPECT_EQ(UF_ASSEM_is_occurrence(root), 1);
    EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(root), root_part);
    EXPECT_EQ(UF_ASSEM_ask_inst_of_part_occ(root), 0);
    std::vector<std::string> names;
    walk(root, 0, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"S@0:Entire Part", "L1@1:BODY", "L2@1:Entire Part"}));
    tag_t* s_occ = nullptr;
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &s_occ), 1);
    const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(s_occ[0]);
    EXPECT_EQ(UF_ASSEM_ask_part_occ_of_inst(root, inst), s_occ[0]);
    EXPECT_EQ(UF_ASSEM_is_occurrence(inst), 0);
    tag_t* l_occ = nullptr;
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(s_occ[0], &l_occ), 2);
    // The leaf's corner (1, 2, 3): L1 puts it at (11, 2, 3) in sub, S turns that about Z
    // and moves it by 100 in X: (98, 11, 3). L2: (-2, 1, 53) in sub, then (99, -2, 53).
    struct row {
      tag_t occ;
      double want[3];
    } rows[] = {{l_occ[0], {98, 11, 3}}, {l_occ[1], {99, -2, 53}}};
    for (const row& r : rows) {
      char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
      double o[3], m[9], t[4][4], q[3];
      ASSERT_EQ(UF_ASSEM_ask_component_data(r.occ, part, rs, name, o, m, t), 0);
      EXPECT_EQ(std::string(part), leaf);
      const double corner[3] = {1, 2, 3};
      apply(t, corner, q);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], r.want[i], 1e-12) << name << i;
      EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(r.occ), UF_PART_ask_part_tag(leaf.c_str()));
    }
    // An instance answers its own placement: L1 puts the corner at (11, 2, 3) in sub.
    {
      char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
      double o[3], m[9], t[4][4], q[3];
      const double corner[3] = {1, 2, 3}, want[3] = {11, 2, 3};
      ASSERT_EQ(UF_ASSEM_ask_component_data(UF_ASSEM_ask_inst_of_part_occ(l_occ[0]), part, rs,
                                            name, o, m, t), 0);
      EXPECT_EQ(std::string(part) + ":" + rs + ":" + name, leaf + ":BODY:L1");
      apply(t, corner, q);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], want[i], 1e-12) << i;
    }
    UF_free(l_occ);
    UF_free(s_occ);
  };
  check_tree(tp);
  // The leaf's reference set read back.
  tag_t rs = 0;
  const tag_t lp = UF_PART_ask_part_tag(leaf.c_str());
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(lp, UF_reference_set_type, &rs), 0);
  char name[NXK_TEXT_BUFSIZE];
  double o[3], m[9];
  int n = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_ref_set_data(rs, name, o, m, &n, &members), 0);
  EXPECT_STREQ(name, "BODY");
  ASSERT_EQ(n, 1);
  EXPECT_EQ(members[0], body);
  UF_free(members);
  // Closed and reopened from the top alone: the children open with it, the walk is the same
  // and the file saves to the same bytes.
  const std::string text = read(top);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  ASSERT_EQ(UF_PART_open(top.c_str(), &again, &st), 0);
  EXPECT_EQ(UF_PART_is_loaded(sub.c_str()), 1);
  EXPECT_EQ(UF_PART_is_loaded(leaf.c_str()), 1);
  check_tree(again);
  // The C++ tree is the same walk, component by component.
  std::vector<std::string> cpp;
  std::function<void(NXOpen::Assemblies::Component*, int)> down =
      [&](NXOpen::Assemblies::Component* comp, int depth) {
        for (NXOpen::Assemblies::Component* k : comp->GetChildren()) {
          cpp.push_back(k->DisplayName().Text() + "@" + std::to_string(depth) + "#" +
                        std::to_string(k->Tag()));
          down(k, depth + 1);
        }
      };
  NXOpen::Part* tp_cpp = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(again));
  ASSERT_NE(tp_cpp, nullptr);
  NXOpen::Assemblies::Component* root = tp_cpp->ComponentAssembly()->RootComponent();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Tag(), UF_ASSEM_ask_root_part_occ(again));
  EXPECT_EQ(root->DisplayName().Text(), "top");
  down(root, 0);
  std::vector<std::string> uf;
  std::function<void(tag_t, int)> ufdown = [&](tag_t occ, int depth) {
    tag_t* kids = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(occ, &kids);
    for (int i = 0; i < n; ++i) {
      char part[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], nm[NXK_TEXT_BUFSIZE];
      double oo[3], mm[9], t[4][4];
      UF_ASSEM_ask_component_data(kids[i], part, rs, nm, oo, mm, t);
      uf.push_back(std::string(nm) + "@" + std::to_string(depth) + "#" + std::to_string(kids[i]));
      ufdown(kids[i], depth + 1);
    }
    UF_free(kids);
  };
  ufdown(UF_ASSEM_ask_root_part_occ(again), 0);
  EXPECT_EQ(cpp, uf);
  EXPECT_EQ(cpp.size(), 3u);
  NXOpen::Part* leaf_cpp =
      dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(UF_PART_ask_part_tag(leaf.c_str())));
  EXPECT_EQ(leaf_cpp->ComponentAssembly()->RootComponent(), nullptr);
  ASSERT_EQ(UF_PART_save_as(path("top2.prt").c_str()), 0);
  EXPECT_EQ(read(path("top2.prt")), text);
}

// A child saved under another name is placed under it by every loaded parent, which is then
// modified: its saved C lines and a reopen give the new file; a part not placing it is left alone.
TEST_F(assem, a_child_saved_as_another_name_is_placed_under_it) {
  tag_t sp = 0, tp = 0, lone = 0, it = 0;
  nx_load_status st;
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L1", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "L2", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("lone.prt").c_str(), UF_PART_metric, &lone), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string moved = path("moved.prt");
  ASSERT_EQ(UF_PART_set_display_part(UF_PART_ask_part_tag(leaf.c_str())), 0);
  ASSERT_EQ(UF_PART_save_as(moved.c_str()), 0);
  EXPECT_EQ(UF_PART_is_modified(sp) & 0xff, 1);
  EXPECT_EQ(UF_PART_is_modified(tp) & 0xff, 1);
  EXPECT_EQ(UF_PART_is_modified(lone) & 0xff, 0);
  for (tag_t p : {sp, tp}) {
    ASSERT_EQ(UF_PART_set_display_part(p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
  }
  EXPECT_EQ(read(sub).find(leaf), std::string::npos) << read(sub);
  EXPECT_NE(read(sub).find(moved), std::string::npos) << read(sub);
  EXPECT_EQ(read(top).find(leaf), std::string::npos) << read(top);
  ASSERT_EQ(UF_PART_close_all(), 0);
  std::remove(leaf.c_str());
  tag_t back = 0;
  ASSERT_EQ(UF_PART_open(top.c_str(), &back, &st), 0);
  EXPECT_EQ(st.n_components, 0);
  std::vector<std::string> names;
  walk(UF_ASSEM_ask_root_part_occ(back), 0, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"L2@0:Entire Part", "S@0:Entire Part", "L1@1:Entire Part"}));
  EXPECT_NE(UF_PART_ask_part_tag(moved.c_str()), 0u);
}

// A component keeps the layer option it was added with through save and open: the work
// layer (0) or the layer given, or its own part's layers (-1); its occurrence stands on the
// component's layer. A C line without the option (an older file) reads as its own layers.
TEST_F(assem, the_component_layer_option_is_saved) {
  tag_t tp = 0, it = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_LAYER_set_status(6, UF_LAYER_WORK_LAYER), 0);
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "W", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "G", o, ident, 9, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "O", o, ident, -1, &it, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(top);
  EXPECT_NE(text.find(" lo=6\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" lo=9\n"), std::string::npos) << text;
  // The option and layer of each occurrence, by instance name, after the part is opened again.
  auto options = [&](tag_t part) {
    std::map<std::string, std::pair<int, int>> out;
    tag_t* kids = nullptr;
    const int n = UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(part), &kids);
    for (int i = 0; i < n; ++i) {
      char name[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], inst[NXK_TEXT_BUFSIZE];
      double org[3], m[9], t[4][4];
      EXPECT_EQ(UF_ASSEM_ask_component_data(kids[i], name, rs, inst, org, m, t), 0);
      auto* c = dynamic_cast<NXOpen::Assemblies::Component*>(NXOpen::NXObjectManager::Get(kids[i]));
      nx_obj_disp_props props;
      EXPECT_EQ(UF_OBJ_ask_display_properties(kids[i], &props), 0);
      out[inst] = {c ? c->GetLayerOption() : -2, props.layer};
    }
    UF_free(kids);
    return out;
  };
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t back = 0;
  ASSERT_EQ(UF_PART_open(top.c_str(), &back, &st), 0);
  const std::map<std::string, std::pair<int, int>> want = {{"W", {6, 6}}, {"G", {9, 9}}, {"O", {-1, 6}}};
  EXPECT_EQ(options(back), want);
  ASSERT_EQ(UF_PART_close_all(), 0);
  std::string old = text;
  for (size_t at; (at = old.find(" lo=")) != std::string::npos;) old.erase(at, old.find('\n', at) - at);
  {
    std::ofstream f(top, std::ios::binary | std::ios::trunc);
    f << old;
  }
  ASSERT_EQ(UF_PART_open(top.c_str(), &back, &st), 0);
  for (const auto& kv : options(back)) EXPECT_EQ(kv.second.first, -1) << kv.first;
}

TEST_F(assem, broken_instance_and_reference_set_records_are_refused) {
  tag_t tp = 0, it = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "A", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string good = read(top), lgood = read(leaf);
  auto replaced = [](std::string t, const std::string& from, const std::string& to) {
    const size_t at = t.find(from);
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  const size_t c_at = good.find("\nC ") + 1;
  const std::string c_line = good.substr(c_at, good.find('\n', c_at) - c_at);
  struct row {
    std::string text;
    const char* fault;
  } rows[] = {
      {replaced(good, c_line + "\n", ""), "instance 1 has no payload"},
      {replaced(good, " 1 0 0 0 1 0 0 0 1 lo=1\n", " 1 0 0 0 2 0 0 0 1 lo=1\n"), "not orthonormal"},
      {replaced(good, " lo=1\n", " lo=0\n"), "lo is out of range"},
      {replaced(good, " lo=1\n", " lo=1 7\n"), "extra fields after C"},
      {replaced(good, "O 1 301", "O 1 300"), "an instance record on an object that is no instance"},
      {replaced(lgood, "G 7 REFSET 0 1 5", "G 7 REFSET 0 1 7"), "a payload refers to its own object"},
      {replaced(lgood, "G 7 REFSET 0 1 5 12 0 0 0 1", "G 7 REFSET 0 1 5 12 0 0 0 2"),
       "a REFSET holds an origin and a matrix"},
      {replaced(lgood, "G 7 REFSET", "G 7 GROUP"), "unknown payload kind GROUP for type 64"},
  };
  for (const row& r : rows) {
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(r.text, &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.fault;
    EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
  }
}

// Part files that place each other (itself, a pair, a chain past the depth bound, a lattice
// whose occurrences multiply past their bound) are refused whole at once, with the reason
// in the code's text; nothing stays loaded.
TEST_F(assem, structures_no_occurrence_tree_holds_are_refused_at_open) {
  auto part_placing = [&](const std::string& name, const std::vector<std::string>& children) {
    std::string t = "NXKPRT 1\nPART 1 0.0254 0.5 " + std::to_string(children.size() + 2) +
                    "\nLAYERS 1 0\nDEFAULTS 1 0 0\nDISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n";
    for (size_t k = 0; k < children.size(); ++k) {
      const std::string pid = std::to_string(k + 1), file = path(children[k]);
      t += "O " + pid + " 301 0 lay=1 col=1 font=0 wid=0 blank=0 name=1\"I\"\n";
      t += "C " + pid + " " + std::to_string(file.size()) + "\"" + file + "\" 11\"Entire Part\" 0 0 0 1 0 0 0 1 0 0 0 1\n";
    }
    std::ofstream(path(name), std::ios::binary) << t << "END\n";
  };
  part_placing("self.prt", {"self.prt"});
  part_placing("pa.prt", {"leaf.prt", "pb.prt"});
  part_placing("pb.prt", {"pa.prt"});
  for (int k = 0; k <= NXK_MAX_ASSEMBLY_DEPTH; ++k)
    part_placing("chain" + std::to_string(k) + ".prt", {"chain" + std::to_string(k + 1) + ".prt"});
  // Twelve levels of ten instances each: 10^12 occurrences from 13 small files.
  for (int k = 0; k < 12; ++k)
    part_placing("lattice" + std::to_string(k) + ".prt",
                 std::vector<std::string>(10, "lattice" + std::to_string(k + 1) + ".prt"));
  const struct {
    const char* file;
    std::string reason;
  } rows[] = {
      {"self.prt", "instance 1 of self.prt places " + path("self.prt") + ", which holds it"},
      {"pa.prt", "instance 1 of pb.prt places " + path("pa.prt") + ", which holds it"},
      {"chain0.prt", "the assembly is deeper than 64 levels"},
      {"lattice0.prt", "the assembly holds more than 100000 component occurrences"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    tag_t part = 7;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(path(r.file).c_str(), &part, &st), NXK_ERR_BAD_PART_FILE);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(st.failed, 1);
    char text[NXK_TEXT_BUFSIZE];
    ASSERT_EQ(UF_get_fail_message(NXK_ERR_BAD_PART_FILE, text), 0);
    EXPECT_EQ(std::string(text), ("Part file is not valid - " + r.reason).substr(0, NXK_MAX_TEXT));
    for (const char* f : {"self.prt", "pa.prt", "pb.prt", "chain1.prt", "lattice1.prt"})
      EXPECT_EQ(UF_PART_is_loaded(path(f).c_str()), 0) << f;
  }
  // A chain within the bound opens, with every level loaded.
  tag_t part = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("chain2.prt").c_str(), &part, &st), 0);
  EXPECT_EQ(UF_PART_is_loaded(path("chain64.prt").c_str()), 1);
}

}  // namespace

// Object occurrences: a part occurrence holds what its reference set holds, each body
// occurrence keeps its tag, measures as its prototype placed in the root, and is no part
// occurrence.
TEST_F(assem, part_occurrences_hold_their_reference_sets_objects_placed_in_the_root) {
  tag_t sp = 0, tp = 0, it = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  const double o1[3] = {10, 0, 0}, o2[3] = {0, 0, 50}, ident[6] = {1, 0, 0, 0, 1, 0};
  const double turned[6] = {0, 1, 0, -1, 0, 0};  // 90 degrees about Z: (x, y, z) -> (-y, x, z)
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "BODY", "L1", o1, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L2", o2, turned, 0, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "Empty", "L3", o2, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  const double o3[3] = {100, 0, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S", o3, turned, 0, &it, &st), 0);
  tag_t top_body = 0, f = 0;
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &top_body), 0);

  const tag_t root = UF_ASSEM_ask_root_part_occ(tp);
  // The root occurrence holds the root part's own objects.
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(root, 0), top_body);
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(root, top_body), 0);
  tag_t* s_occ = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &s_occ), 1);
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(s_occ[0], 0), 0);  // sub holds no objects
  tag_t* l_occ = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(s_occ[0], &l_occ), 3);
  // The leaf's block (1, 2, 3) + (4, 5, 6) has its centre at (3, 4.5, 6): L1 puts it at
  // (13, 4.5, 6) in sub, S at (95.5, 13, 6); L2 at (-4.5, 3, 56), then (97, -4.5, 56).
  struct row {
    int k;
    double want[3];
  } rows[] = {{0, {95.5, 13, 6}}, {1, {97, -4.5, 56}}};
  std::vector<tag_t> seen;
  for (const row& r : rows) {
    const tag_t e = UF_ASSEM_cycle_ents_in_part_occ(l_occ[r.k], 0);
    ASSERT_NE(e, 0) << r.k;
    EXPECT_NE(e, body);
    EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(l_occ[r.k], 0), e);  // the same tag again
    EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(l_occ[r.k], e), 0);  // the block only
    EXPECT_EQ(UF_ASSEM_is_occurrence(e), 1);
    EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(e), body);
    int type = 0, subtype = 0, body_type = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(e, &type, &subtype), 0);
    EXPECT_EQ(type, UF_solid_type);
    EXPECT_EQ(subtype, UF_solid_body_subtype);
    ASSERT_EQ(UF_MODL_ask_body_type(e, &body_type), 0);
    EXPECT_EQ(body_type, 5601);
    // Not a part occurrence.
    tag_t* none = nullptr;
    EXPECT_EQ(UF_ASSEM_ask_part_occ_children(e, &none), -1);
    EXPECT_EQ(UF_ASSEM_ask_inst_of_part_occ(e), 0);
    EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(e, 0), 0);
    double props[47], stats[13];
    const double acc = 0.99;
    ASSERT_EQ(UF_MODL_ask_mass_props_3d(&e, 1, 1, 4, 0.0, 1, &acc, props, stats), 0);
    EXPECT_NEAR(props[1], 120e-9, 1e-15);  // 4 x 5 x 6 mm^3 in m^3
    EXPECT_NEAR(props[0], 148e-6, 1e-12);  // 2 (20 + 24 + 30) mm^2 in m^2
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(props[3 + i], r.want[i] / 1000, 1e-12) << r.k << i;
    seen.push_back(e);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(l_occ[2], 0), 0);  // "Empty"
  // Two occurrences together: volume-weighted centre.
  double props[47], stats[13];
  const double acc = 0.99;
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(seen.data(), 2, 1, 4, 0.0, 1, &acc, props, stats), 0);
  EXPECT_NEAR(props[1], 240e-9, 1e-15);
  EXPECT_NEAR(props[3], (95.5 + 97) / 2000, 1e-12);
  EXPECT_EQ(UF_ASSEM_cycle_ents_in_part_occ(body, 0), 0);  // no occurrence
  // The part's cycle: its own objects, then the occurrences of its tree, depth first.
  auto cycle = [&](int type) {
    std::vector<tag_t> out;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(tp, type, &t) == 0 && t;) out.push_back(t);
    return out;
  };
  EXPECT_EQ(cycle(UF_solid_type), (std::vector<tag_t>{top_body, seen[0], seen[1]}));
  EXPECT_EQ(cycle(UF_component_type), (std::vector<tag_t>{s_occ[0], l_occ[0], l_occ[1], l_occ[2]}));
  UF_free(l_occ);
  UF_free(s_occ);
}

// The display and assembly members the writer's walks use: blanking components, hiding
// them in the work view, the general-properties builder; refusals change nothing.
TEST_F(assem, components_are_blanked_hidden_and_given_specific_colour) {
  tag_t tp = 0, other = 0, it = 0;
  nx_load_status st;
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(other, leaf.c_str(), "", "X", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "A", o, ident, 0, &it, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "", "B", o, ident, 0, &it, &st), 0);
  using NXOpen::Assemblies::Component;
  NXOpen::Session* session = NXOpen::Session::GetSession();
  NXOpen::Part* part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(tp));
  ASSERT_NE(part, nullptr);
  const std::vector<Component*> kids = part->ComponentAssembly()->RootComponent()->GetChildren();
  ASSERT_EQ(kids.size(), 2u);
  NXOpen::Part* other_part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(other));
  Component* foreign = other_part->ComponentAssembly()->RootComponent()->GetChildren().at(0);

  // Blanking: all or nothing.
  EXPECT_FALSE(kids[0]->IsBlanked());
  try {
    session->DisplayManager()->BlankObjects({kids[0], nullptr});
    ADD_FAILURE() << "a null object was blanked";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_BAD_TAG);
  }
  EXPECT_FALSE(kids[0]->IsBlanked());
  session->DisplayManager()->BlankObjects({kids[0]});
  EXPECT_TRUE(kids[0]->IsBlanked());
  EXPECT_FALSE(kids[1]->IsBlanked());
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(kids[0]->Tag(), &props), 0);
  EXPECT_EQ(props.blank_status, 1);
  ASSERT_EQ(nxk_fault("DisplayManager::BlankObjects", 1, 990123, 0), 0);
  try {
    session->DisplayManager()->BlankObjects({kids[1]});
    ADD_FAILURE() << "the armed fault did not throw";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), 990123);
  }
  EXPECT_FALSE(kids[1]->IsBlanked());

  // Hiding in the work view: only components of the builder's part.
  NXOpen::Assemblies::HideComponentBuilder* hide =
      part->AssemblyManager()->CreateHideComponentBuilder();
  EXPECT_TRUE(hide->Components()->Add(kids[1]));
  EXPECT_FALSE(hide->Components()->Add(kids[1]));
  EXPECT_TRUE(hide->Components()->Add(foreign));
  try {
    hide->Commit();
    ADD_FAILURE() << "a foreign component was hidden";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_WRONG_TYPE);
  }
  EXPECT_EQ(nxk_component_hidden(kids[1]->Tag()), 0);
  hide->Destroy();
  hide = part->AssemblyManager()->CreateHideComponentBuilder();
  hide->Components()->Add(kids[1]);
  EXPECT_EQ(hide->Commit(), nullptr);
  hide->Destroy();
  EXPECT_EQ(nxk_component_hidden(kids[1]->Tag()), 1);
  EXPECT_EQ(nxk_component_hidden(kids[0]->Tag()), 0);
  EXPECT_EQ(nxk_component_hidden(body), -1);
  // Hidden in the view that was the work view: another work view shows it, going back hides it.
  NXOpen::ModelingView* trimetric = part->ModelingViews()->WorkView();
  NXOpen::ModelingView* top = part->ModelingViews()->FindObject("Top");
  part->Layouts()->Current()->ReplaceView(trimetric, top, false);
  EXPECT_EQ(nxk_component_hidden(kids[1]->Tag()), 0);
  part->Layouts()->Current()->ReplaceView(top, trimetric, false);
  EXPECT_EQ(nxk_component_hidden(kids[1]->Tag()), 1);

  // The general-properties builder: components only; specific colour as set.
  NXOpen::Assemblies::AssembliesGeneralPropertiesBuilder* gp =
      part->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({kids[0]});
  EXPECT_FALSE(gp->SpecificColor());
  gp->SetSpecificColor(true);
  EXPECT_TRUE(gp->SpecificColor());
  EXPECT_EQ(gp->Commit(), nullptr);
  gp->Destroy();
  gp = part->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder(
      {dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body))});
  EXPECT_THROW(gp->Commit(), NXOpen::NXException);
  gp->Destroy();
  EXPECT_THROW(part->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({nullptr}),
               NXOpen::NXException);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  std::string said;
  for (const nxk_call_record& r : nxk_calls())
    if (r.routine == "AssembliesGeneralPropertiesBuilder::SetSpecificColor") said += r.args + ";";
  EXPECT_EQ(said, "1;");
}
