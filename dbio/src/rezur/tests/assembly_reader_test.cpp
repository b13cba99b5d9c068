// The assembly reader end to end: `_db` and `_ps` folders written by the fixture writers,
// parts written as `_pd` folders along QV_REZUR_SEARCH_PATH.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbio/src/rezur/assembly/assembly_reader.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/attribute_codes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/assembly_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace af = assembly_fixture;
namespace rf = rezur_fixture;

// A part holding one point, its model unit given in cm (0.1: mm, 2.54: inch).
void write_point_part(const std::string& folder, double x, double unit_cm) {
  rf::part p;
  p.unit_real = unit_cm;
  p.model.push_back(rf::part_header());
  rf::entity e;
  e.type = 2;
  // The coordinate is stored in the part's own unit, so the x a test expects depends on the unit
  // the assembly ends up in: x = 1 with 2.54 cm stays 1 in an inch assembly and becomes 25.4 in a
  // mm one.
  e.subs = {rf::reals_sub(1056, {x, 0, 0}, 1)};
  p.model.push_back(e);
  ASSERT_EQ(rf::write_part_folder(folder, rf::build_pd(p)), 0);
}

// TOP (root "top") -> c1 (P1, part Lib.P1, translation (1.5, 0, -2)), c2 (P1 again, (0, 3, 0)),
// and under c1: c3 (P2, part p2, (0, 0, 1)).
af::assembly sample() {
  af::assembly a;
  a.components = {{"TOP", ""}, {"P1", "Lib.P1"}, {"P2", "p2"}};
  // comp and parent are indexes into a.components and a.instances; a parent of -1 makes the root,
  // which gets no translation.
  auto inst = [](const char* name, int comp, int parent, double x, double y, double z) {
    af::instance i;
    i.name = name;
    i.component = comp;
    i.parent = parent;
    i.has_translation = parent >= 0;
    i.translation[0] = x;
    i.translation[1] = y;
    i.translation[2] = z;
    return i;
  };
  // The order matters because parents are given by position: c3 names entry 1, c1, as its parent.
  // c2 shares component P1 with c1, so c3 is found below both of them.
  a.instances = {inst("top", 0, -1, 0, 0, 0), inst("c1", 1, 0, 1.5, 0, -2), inst("c2", 1, 0, 0, 3, 0),
                 inst("c3", 2, 1, 0, 0, 1)};
  return a;
}

// Gives each test an empty block, a log of its own and a search path with two mm parts: lib/p1
// with its point at x = 1 and p2 with its point at x = 2. The helpers look entities up by type and
// tag, so that tests need not know slot numbers.
class AssemblyReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Options, run state, log and reader layers are shared by the whole process, so what an
    // earlier test left in them has to go before this one sets its own.
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_masks();
    reset_rezur_record_layer();
    reset_rezur_reader();
    log = dir.file("run.log");
    // The name has to be in place before the open, and must be the path kept in log, because
    // run_log() reads the messages back from there.
    progress_log.name = log;
    open_progress_file();
    parts = dir.file("parts");
    mkdir(parts.c_str(), 0755);
    setenv("QV_REZUR_SEARCH_PATH", parts.c_str(), 1);
    // The sample names this part "Lib.P1", while the reader looks for it, and reports it, as
    // lib/p1; the folder has to carry that form.
    mkdir((parts + "/lib").c_str(), 0755);
    write_point_part(parts + "/lib/p1", 1, 0.1);
    write_point_part(parts + "/p2", 2, 0.1);
  }
  void TearDown() override {
    // Frees only what the last read left; a test that reads several times frees the earlier blocks
    // itself.
    free_gco_block(&block);
    reset_progress_log();
    reset_rezur_record_layer();
    reset_rezur_reader();
    unsetenv("QV_REZUR_SEARCH_PATH");
  }
  std::string run_log() {
    // The log is still open for writing, so its last messages may sit in the stream's buffer;
    // without the flush a search could miss them.
    fflush(progress_log.file);
    return testsupport::read_file(log);
  }
  // Writes an assembly database folder.
  std::string write_assembly(const std::string& folder, const af::assembly& a, int version = 112556,
                             int mode = 1) {
    mkdir(folder.c_str(), 0755);
    af::db_file f;
    f.version = version;
    f.id_mode = mode;
    af::build_assembly(f, a);
    EXPECT_EQ(af::write_file(folder + "/_db", af::write_db(f)), 0);
    return folder;
  }
  std::string tag(int i) {
    std::string t;
    return get_tag_attr(&block, i, t) == 0 ? t : "";
  }
  std::string text(int i, int code) {
    std::string t;
    return get_text_attribute(&block, i, code, t) == 0 ? t : "<none>";
  }
  // A slot counts only with an id of 0 or more and a header; the header is tested before its type
  // is read. The index must lie within the block.
  bool live(int i, int type) {
    return block.slots[i].id >= 0 && block.slots[i].header && block.slots[i].header->type == type;
  }
  // Returns the first match in slot order, so a hit does not show that the name is unique; -1
  // means that there is none.
  int find(int type, const std::string& name) {
    for (int i = 0; i < block.count; ++i)
      if (live(i, type) && tag(i) == name) return i;
    return -1;
  }
  int count(int type) {
    int n = 0;
    for (int i = 0; i < block.count; ++i) n += live(i, type);
    return n;
  }
  // The cast is unchecked: the slot must be known to hold a ditto, usually through find().
  gco::ditto* ditto(int i) { return static_cast<gco::ditto*>(block.slots[i].record); }
  gco::detail* detail(int i) { return static_cast<gco::detail*>(block.slots[i].record); }
  // x of the points among a detail's members.
  std::vector<double> member_points(int d) {
    // Goes one level deep. P1 also holds the ditto c3, but the point of P2 behind it is not
    // collected, so P1 gives {1} and not {1, 2}.
    std::vector<double> xs;
    for (int k = 0; k < detail(d)->num_ents; ++k) {
      int m = detail(d)->ent_ids[k];
      if (live(m, GCO_POINT)) xs.push_back(static_cast<gco::point*>(block.slots[m].record)->x);
    }
    return xs;
  }
  // The structure as text: one line per live design, detail and ditto.
  std::string summary() {
    // Lines come in slot order, so a comparison with this text also fixes the order in which the
    // reader creates designs, details and dittos.
    std::string s;
    for (int i = 0; i < block.count; ++i) {
      if (live(i, GCO_DESIGN) || live(i, GCO_DETAIL)) {
        s += std::to_string(block.slots[i].header->type) + " " + tag(i) + " " +
             text(i, ATTR_CODE_MPARTNAME) + " [";
        // Members are listed for details only. The brackets of a design stay empty even when
        // dittos such as c1 and c2 stand directly in it.
        if (live(i, GCO_DETAIL))
          for (int k = 0; k < detail(i)->num_ents; ++k)
            if (live(detail(i)->ent_ids[k], GCO_DITTO)) s += tag(detail(i)->ent_ids[k]) + " ";
        s += "]\n";
      } else if (live(i, GCO_DITTO)) {
        char b[160];
        // Elements 9 to 11 of the transform are the translation, and the last character is the
        // subordinate flag: 'n' for c1 and c2 in the design, 'g' for c3 inside detail P1.
        std::snprintf(b, sizeof b, "36 %s -> %s at %g %g %g %c\n", tag(i).c_str(),
                      tag(ditto(i)->detail_id).c_str(), ditto(i)->transform[9],
                      ditto(i)->transform[10], ditto(i)->transform[11],
                      block.slots[i].header->subordinate);
        s += b;
      }
    }
    return s;
  }

  testsupport::scratch_dir dir;
  std::string log, parts;
  gco_block block;
};

}  // namespace

TEST_F(AssemblyReader, DatabaseFormsGiveTheSameStructure) {
  // Translations come out ten times the stored values: c1's (1.5, 0, -2) reads 15 0 -20. That of
  // c3 stays relative to P1, 0 0 10, without c1's share. P1 is placed twice but appears as one
  // detail.
  const std::string want =
      "13 TOP top []\n"
      "35 P1 lib/p1 [c3 ]\n"
      "36 c1 -> P1 at 15 0 -20 n\n"
      "36 c2 -> P1 at 0 30 0 n\n"
      "35 P2 p2 []\n"
      "36 c3 -> P2 at 0 0 10 g\n";
  struct variant {
    int version, mode;
  } variants[] = {{112556, 1}, {112556, 2}, {112552, 1}};
  for (const variant& v : variants) {
    SCOPED_TRACE(testing::Message() << v.version << " mode " << v.mode);
    // The block is freed and then replaced by a fresh one, so that slot numbers start again at 0
    // and nothing from the previous variant gets into the summary.
    free_gco_block(&block);
    block = gco_block{};
    read_options.struct_read = 1;
    // Version and mode are part of the folder name, which gives each variant its own database.
    std::string a = write_assembly(dir.file("a" + std::to_string(v.version) + std::to_string(v.mode)),
                                   sample(), v.version, v.mode);
    // The last argument goes with the form of the folder: 2 for a _db database, 1 for the _ps text
    // used in MissingPartAndTextAssembly.
    ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
    EXPECT_EQ(summary(), want);
    EXPECT_EQ(block.slots[0].header->layer, 1);
    EXPECT_EQ(block.slots[0].header->visible, 'n');
  }
  // With the parts: each detail holds its part's point once.
  free_gco_block(&block);
  block = gco_block{};
  read_options.struct_read = 0;
  ASSERT_EQ(read_rezur_assembly_folder(write_assembly(dir.file("full"), sample()).c_str(), &block, 2), 0);
  int p1 = find(GCO_DETAIL, "P1"), p2 = find(GCO_DETAIL, "P2");
  ASSERT_GE(p1, 0);
  EXPECT_EQ(member_points(p1), std::vector<double>{1});
  EXPECT_EQ(member_points(p2), std::vector<double>{2});
  // Only the presence of the time is checked, since its value changes with each run that writes
  // the part.
  EXPECT_NE(text(p1, ATTR_CODE_MTIME), "<none>");
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(AssemblyReader, SelectionModes) {
  std::string a = write_assembly(dir.file("asm"), sample());
  {  // 1: the named component's geometry only.
    read_options.selection_mode = 1;
    read_options.selection_name = "P2";
    ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
    EXPECT_EQ(count(GCO_DITTO), 0);
    // The single point is P2's; neither P1's point nor any placement comes along.
    EXPECT_EQ(count(GCO_POINT), 1);
    free_gco_block(&block);
    block = gco_block{};
    read_options.selection_name = "NOSUCH";
    EXPECT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), -1);
    EXPECT_NE(run_log().find("\nDetail name NOSUCH not found in assembly\n\n"), std::string::npos);
    free_gco_block(&block);
    block = gco_block{};
  }
  {  // 2 with "root_node": everything exploded: points at every placement.
    read_options.selection_mode = 2;
    // No instance or component of the sample has this name; the reader itself takes it to mean the
    // whole assembly.
    read_options.selection_name = "root_node";
    ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
    EXPECT_EQ(count(GCO_DITTO), 0);
    // A multiset ignores the order in which the points are made but still notices one that is made
    // twice.
    std::multiset<std::string> pts;
    // Points with another subordinate flag are skipped, so one still belonging to a detail would
    // not be counted beside its placed copies.
    for (int i = 0; i < block.count; ++i)
      if (live(i, GCO_POINT) && block.slots[i].header->subordinate == 'n') {
        auto* p = static_cast<gco::point*>(block.slots[i].record);
        char b[64];
        std::snprintf(b, sizeof b, "%g %g %g", p->x, p->y, p->z);
        pts.insert(b);
      }
    // P1 point (1,0,0) at c1 (15,0,-20) and c2 (0,30,0); P2 point (2,0,0) via c3 (0,0,10) in each.
    EXPECT_EQ(pts, (std::multiset<std::string>{"16 0 -20", "1 30 0", "17 0 -10", "2 30 10"}));
    free_gco_block(&block);
    block = gco_block{};
  }
  {  // 3: the sub-assembly of P1 with its geometry.
    read_options.selection_mode = 3;
    read_options.selection_name = "P1";
    ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
    EXPECT_EQ(find(GCO_DESIGN, "TOP"), -1);
    EXPECT_GE(find(GCO_DETAIL, "P2"), 0);
    EXPECT_GE(find(GCO_DITTO, "c3"), 0);
    // c2 places P1 in TOP, above the chosen sub-assembly, so it goes with TOP; c3 lies inside P1
    // and stays.
    EXPECT_EQ(find(GCO_DITTO, "c2"), -1);
  }
}

TEST_F(AssemblyReader, ReferenceAssembliesMergedAndRenamed) {
  // The sub-assembly brings P1 with the same part but no members (renamed, ALTMPARTNAME),
  // P2 with the same part and member count (merged), and a reference back to the main
  // assembly (not read).
  af::assembly sub;
  sub.components = {{"STOP", ""}, {"P1", "Lib.P1"}, {"P2", "p2"}};
  // r keeps its default component and parent, which make it the root, of component STOP.
  af::instance r, k1, k2;
  r.name = "stop";
  k1.name = "k1";
  k1.component = 1;
  k1.parent = 0;
  k2.name = "k2";
  k2.component = 2;
  k2.parent = 0;
  sub.instances = {r, k1, k2};
  af::ref_instance back;
  back.name = "back";
  back.parent = 0;
  back.ref_name = "MAIN";
  back.assembly = "main";
  sub.refs = {back};
  write_assembly(parts + "/subasm", sub);

  af::assembly main = sample();
  af::ref_instance ri, self;
  // In the result, name becomes the tag of the ditto and ref_name the tag of the detail it places;
  // assembly is the folder to look for.
  ri.name = "r1";
  ri.parent = 0;
  ri.ref_name = "SUB";
  ri.assembly = "subasm";
  ri.has_translation = 1;
  ri.translation[0] = 7;
  self.name = "me";
  self.parent = 0;
  self.ref_name = "ME";
  self.assembly = "main";
  main.refs = {ri, self};
  // Written below the search path so that the name "main" in back and self leads to the very
  // folder being read.
  std::string a = write_assembly(parts + "/main", main);
  // Without part geometry the member counts come from the structure alone: P1 holds c3 here but
  // nothing in the sub-assembly, 1 against 0, while P2 has 0 in both.
  read_options.struct_read = 1;
  ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
  int subd = find(GCO_DETAIL, "SUB");
  ASSERT_GE(subd, 0);
  EXPECT_EQ(text(subd, ATTR_CODE_REFASSYNAME), "subasm");
  // 0 marks a reference that has been read; one left unread keeps a value above 0, as the noref
  // case below shows.
  EXPECT_EQ(block.slots[subd].second_id, 0);
  // A reference of the assembly to itself leaves neither a detail nor a ditto.
  EXPECT_EQ(find(GCO_DETAIL, "ME"), -1);
  EXPECT_EQ(find(GCO_DITTO, "me"), -1);
  EXPECT_DOUBLE_EQ(ditto(find(GCO_DITTO, "r1"))->transform[9], 70.0);
  int renamed = find(GCO_DETAIL, "a1-P1");
  ASSERT_GE(renamed, 0);
  EXPECT_EQ(text(renamed, ATTR_CODE_ORIGDETNAME), "P1");
  EXPECT_EQ(text(renamed, ATTR_CODE_ALTMPARTNAME), "a1-lib/p1");
  // k1 has to follow the rename; if it still led to P1, it would place the main assembly's detail,
  // with c3 in it.
  EXPECT_EQ(ditto(find(GCO_DITTO, "k1"))->detail_id, renamed);
  // The second term takes off one if a detail MAIN exists, so this count does not depend on the
  // check for MAIN below. As find() stops at the first P2, it is the total of 4 that rules out a
  // second one.
  EXPECT_EQ(count(GCO_DETAIL) - (find(GCO_DETAIL, "MAIN") >= 0), 4);  // P1, P2, SUB, a1-P1
  int p2 = find(GCO_DETAIL, "P2");
  EXPECT_EQ(ditto(find(GCO_DITTO, "k2"))->detail_id, p2);
  EXPECT_EQ(find(GCO_DETAIL, "MAIN"), -1);  // the reference back is not read
  std::string l = run_log();
  EXPECT_NE(l.find("Warning - Name clash detected, renaming P1 to a1-P1\n"), std::string::npos);
  EXPECT_NE(l.find("        ref assy SUB processing complete\n\n"), std::string::npos);
  EXPECT_EQ(run_status.read_warning, 1);

  // noref: the reference stays unread.
  free_gco_block(&block);
  block = gco_block{};
  read_options.noref = 1;
  ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
  EXPECT_EQ(find(GCO_DETAIL, "a1-P1"), -1);
  EXPECT_GT(block.slots[find(GCO_DETAIL, "SUB")].second_id, 0);
}

TEST_F(AssemblyReader, UnitsOfTheAssembly) {
  // The first part read (P1) is in inches: translations become inches, the mm part P2
  // scaled by 1/25.4.
  write_point_part(parts + "/lib/p1", 1, 2.54);
  std::string a = write_assembly(dir.file("asm"), sample());
  ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
  // The factor is the length of the assembly unit in mm: 2.54 cm gives 25.4.
  EXPECT_DOUBLE_EQ(run_options.units_factor, 25.4);
  // The stored 1.5 is first 15 mm and then 15 / 25.4, about 0.59 inch.
  EXPECT_NEAR(ditto(find(GCO_DITTO, "c1"))->transform[9], 15 / 25.4, 1e-12);
  EXPECT_NEAR(ditto(find(GCO_DITTO, "c3"))->transform[11], 10 / 25.4, 1e-12);
  EXPECT_EQ(member_points(find(GCO_DETAIL, "P1")), std::vector<double>{1});
  ASSERT_EQ(member_points(find(GCO_DETAIL, "P2")).size(), 1u);
  EXPECT_NEAR(member_points(find(GCO_DETAIL, "P2"))[0], 2 / 25.4, 1e-12);

  // assy_units mm: the assembly stays in mm, the inch part is scaled by 25.4.
  free_gco_block(&block);
  block = gco_block{};
  reset_options();
  read_options.assy_units = 1;
  ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
  EXPECT_DOUBLE_EQ(run_options.units_factor, 1.0);
  EXPECT_DOUBLE_EQ(ditto(find(GCO_DITTO, "c1"))->transform[9], 15);
  EXPECT_NEAR(member_points(find(GCO_DETAIL, "P1"))[0], 25.4, 1e-12);
  EXPECT_NEAR(member_points(find(GCO_DETAIL, "P2"))[0], 2, 1e-12);

  // Dummy part in inches with assy_units mm: every detail gets it at the same scale.
  free_gco_block(&block);
  block = gco_block{};
  reset_options();
  read_options.assy_units = 1;
  // The name goes together with the flag, which stays set for the missing dummy part further down.
  read_options.dummy_part_name_set = true;
  read_options.dummy_part_name = "lib/p1";
  ASSERT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), 0);
  EXPECT_NEAR(member_points(find(GCO_DETAIL, "P1"))[0], 25.4, 1e-12);
  // P2's own point would give 2 here; 25.4 shows that the dummy part took its place.
  EXPECT_NEAR(member_points(find(GCO_DETAIL, "P2"))[0], 25.4, 1e-12);
  read_options.dummy_part_name = "nosuch";
  free_gco_block(&block);
  block = gco_block{};
  // A missing dummy part fails the whole read, whereas a missing referenced part only sets
  // read_status and the read still returns 0.
  EXPECT_EQ(read_rezur_assembly_folder(a.c_str(), &block, 2), -1);
}

TEST_F(AssemblyReader, MissingPartAndTextAssembly) {
  af::assembly a = sample();
  a.components[2].mpart = "gone";
  std::string f = write_assembly(dir.file("asm"), a);
  ASSERT_EQ(read_rezur_assembly_folder(f.c_str(), &block, 2), 0);
  EXPECT_EQ(run_status.read_status, 1);
  // The detail is kept without geometry, so its dittos still have something to place.
  EXPECT_TRUE(member_points(find(GCO_DETAIL, "P2")).empty());
  EXPECT_NE(run_log().find("Possible Error - Referenced Rezur Part GONE not found\n"), std::string::npos);

  // The same structure as _ps: parts read into the details the same way.
  free_gco_block(&block);
  block = gco_block{};
  reset_run_state();
  std::string ps = dir.file("tasm");
  mkdir(ps.c_str(), 0755);
  using af::ps_line;
  // The number ties the lines of one node together, 1 for the root and 2 for c1; the parent name
  // NULL marks the root. ORIENTATION starts with the translation, which is also scaled by ten: 1.5
  // 0 -2 gives 15 0 -20.
  testsupport::write_file(ps + "/_ps", ps_line(1, "CLASS-NAME", "TOP") + ps_line(1, "PARENT-NAME", "NULL") +
                                           ps_line(2, "COMPONENT-NAME", "c1") + ps_line(2, "CLASS-NAME", "P1") +
                                           ps_line(2, "PARENT-NAME", "TOP_") + ps_line(2, "ITEM-NAME", "lib/p1") +
                                           ps_line(2, "ORIENTATION", "1.5 0 -2 0 0 0") +
                                           ps_line(2, "TYPE", "x REZUR"));
  ASSERT_EQ(read_rezur_assembly_folder(ps.c_str(), &block, 1), 0);
  int c1 = find(GCO_DITTO, "c1");
  ASSERT_GE(c1, 0);
  EXPECT_DOUBLE_EQ(ditto(c1)->transform[9], 15);
  EXPECT_DOUBLE_EQ(ditto(c1)->transform[11], -20);
  EXPECT_EQ(member_points(find(GCO_DETAIL, "P1")), std::vector<double>{1});
  EXPECT_NE(run_log().find("Reading REZUR Text Assembly (_ps)\n"), std::string::npos);
}

TEST_F(AssemblyReader, DetailContainsFollowsDittosOnce) {
  read_options.struct_read = 1;
  ASSERT_EQ(read_rezur_assembly_folder(write_assembly(dir.file("asm"), sample()).c_str(), &block, 2), 0);
  int p1 = find(GCO_DETAIL, "P1"), p2 = find(GCO_DETAIL, "P2"), c1 = find(GCO_DITTO, "c1");
  // -1 means contained, here through c3, but also that an argument is not a detail; 0 means that
  // both are details and the second is not below the first.
  EXPECT_EQ(detail_contains(&block, p1, p2), -1);
  EXPECT_EQ(detail_contains(&block, p2, p1), 0);
  EXPECT_EQ(detail_contains(&block, p1, c1), -1);  // not a detail
  EXPECT_EQ(detail_contains(&block, 0, p1), -1);   // the design is not a detail
  // A cycle through the dittos (P2 holding a ditto of P1) still ends.
  int32_t back = c1;
  gco::detail* d = static_cast<gco::detail*>(block.slots[p2].record);
  gco::detail* replaced = create_detail(2700, 1, &back);
  free_detail(&d);
  // The old record is already freed, so the slot must take the new one, which TearDown then frees
  // with the block. The loop now runs P1, c3, P2, c1 and back to P1.
  block.slots[p2].record = replaced;
  EXPECT_EQ(detail_contains(&block, p1, p2), -1);
  EXPECT_EQ(detail_contains(&block, p2, p2), -1);  // through P1 and back
}
