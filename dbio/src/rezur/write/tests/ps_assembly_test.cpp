// Assembly blocks written as a REZUR assembly folder: the `_ps` text as a whole, the
// validation-properties list, reference assemblies, and the component parts read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/write/assembly/ps_assembly_4x.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "support/prep_fixture.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using prep_fixture::prep_block;
using prep_fixture::prep_run;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::scratch_dir;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A block of details and dittos with the writer's start-up settings.
struct PsAssembly : ::testing::Test {
  prep_run run;
  prep_block pb;
  scratch_dir tmp;
  int saved_concat = write_options.concat_assy;
  PsAssembly() { write_options.concat_assy = 1; }
  ~PsAssembly() override { write_options.concat_assy = saved_concat; }

  // A detail of points (members 'g') with the tag; returns its gco id.
  int detail(const char* tag, const std::vector<std::vector<double>>& points) {
    std::vector<int32_t> ids;
    for (const auto& p : points) ids.push_back(pb.add(GCO_POINT, create_point(100, p[0], p[1], p[2]), 1, 'g'));
    const int d = pb.add(GCO_DETAIL, create_detail(2700, static_cast<int>(ids.size()), ids.data()), 1, 'g');
    if (tag) add_tag_attr(&pb.b, d, tag);
    return d;
  }
  int ditto(int detail_id, const double* m, double tx, double ty, double tz, char sub = 'n') {
    double t[12];
    for (int k = 0; k < 9; ++k) t[k] = m[k];
    t[9] = tx;
    t[10] = ty;
    t[11] = tz;
    return pb.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, t), 1, sub);
  }
  // Makes the ditto a member of the detail.
  void hold(int detail_id, int member) {
    auto* d = static_cast<gco::detail*>(pb.b.slots[detail_id].record);
    std::vector<int32_t> ids(d->ent_ids, d->ent_ids + d->num_ents);
    ids.push_back(member);
    free_detail(&d);
    pb.b.slots[detail_id].record = create_detail(2700, static_cast<int>(ids.size()), ids.data());
    pb.b.slots[member].header->subordinate = 'g';
  }
  std::string name = "assy";
  std::string out() const { return tmp.file(name); }
  std::string ps() const { return read_file(out() + "/_ps"); }
  int write() { return rezur_write::write_ps_assembly_4x(out().c_str(), &pb.b); }
};

// The written text is a seed of the text assembly fuzz target, kept as committed.
void expect_seed(const std::string& name, const std::string& text) {
  const std::string path = std::string(CAD_TESTDATA_DIR) + "/fuzz/text_assembly/" + name;
  std::vector<unsigned char> seed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(path, std::vector<unsigned char>(text.begin(), text.end()), &seed), 0)
      << path;
  EXPECT_EQ(std::string(seed.begin(), seed.end()), text) << path;
}

// The eight lines of a node.
std::string node(int n, const std::string& component, int instance, const std::string& parent, const char* item,
                 const char* type, const char* orientation = "0.00000000 0.00000000 0.00000000 0.0000000000 "
                                                             "0.0000000000 0.0000000000") {
  const std::string k = std::to_string(n) + " ";
  std::string s = k + "COMPONENT-NAME " + component + "_" + std::to_string(instance) + "\n";
  s += k + "CLASS-NAME " + component + "\n";
  s += k + "INSTANCE " + std::to_string(instance) + "\n";
  s += k + "PARENT-NAME " + parent + "\n";
  if (item) s += k + "ITEM-NAME " + item + "\n";
  s += k + "TYPE " + type + "\n";
  s += k + "COMPONENT-ORDER 1\n";
  s += k + "ORIENTATION " + orientation + "\n";
  return s;
}

const std::string kRoot = node(1, "assy", 1, "NULL", "ASSY", "T PS Y");

// The points of the part written in folder, in slot order.
std::vector<std::vector<double>> part_points(const std::string& folder, std::string* why) {
  gco_block block;
  reset_masks();
  reset_rezur_reader();
  std::vector<std::vector<double>> pts;
  if (read_rezur_part(folder.c_str(), &block) != 0) *why = "part " + folder + " not read";
  for (int i = 0; i < block.count; ++i) {
    if (block.slots[i].header && block.slots[i].header->type == GCO_POINT && block.slots[i].record) {
      const auto* p = static_cast<const gco::point*>(block.slots[i].record);
      pts.push_back({p->x, p->y, p->z});
    }
  }
  free_gco_block(&block);
  return pts;
}

TEST_F(PsAssembly, DesignWithoutDetailsIsAnOrdinaryPartUnlessAttributesAreWritten) {
  const int design = pb.add(GCO_DESIGN, create_design(0));
  add_text_attribute_u(&pb.b, design, 20001, "OWNER", "smith");
  pb.point(1, 2, 3);
  EXPECT_EQ(write(), 1);
  EXPECT_FALSE(file_exists(out()));

  rezur_write_options.c4x_ps_attr = 1;
  EXPECT_EQ(write(), 0) << run.log();
  EXPECT_EQ(ps(), kRoot + "1 ATTRIBUTE assy_1:OWNER:CLASS:smith::0:1:1\n" +
                      node(2, "geom-assy", 1, "assy_1", "ASSY.GEOM-ASSY", "P REZUR N"));
}

// Two uses of BOLT, the second mirrored: two entries, two parts, the mirrored one
// mirrored in x; placed, both give the points the dittos place.
TEST_F(PsAssembly, MirroredUseIsAComponentAndAPartOfItsOwn) {
  const int bolt = detail("BOLT  ", {{1, 2, 3}, {4, 0, -1}});
  // A quarter turn about z (rows (0, 1, 0), (-1, 0, 0), (0, 0, 1)) after a mirror in x.
  const double mirrored[9] = {0, -1, 0, -1, 0, 0, 0, 0, 1};
  const int d1 = ditto(bolt, kIdentity, 10, 20, 30);
  const int d2 = ditto(bolt, mirrored, -5, 0, 2.5);
  ASSERT_EQ(write(), 0) << run.log();

  EXPECT_EQ(ps(), kRoot +
                      node(2, "bolt", 1, "assy_1", "ASSY.BOLT", "P REZUR N",
                           "1.00000000 2.00000000 3.00000000 0.0000000000 0.0000000000 0.0000000000") +
                      node(3, "psmirror-bolt", 1, "assy_1", "ASSY.PSM-BOLT", "P REZUR N",
                           "-0.50000000 0.00000000 0.25000000 0.0000000000 0.0000000000 1.5707963268"));
  EXPECT_EQ(run.lines_with("GCO ditto id " + std::to_string(d1) + " output as node bolt_1\n"), 1) << run.log();
  EXPECT_EQ(run.lines_with("GCO ditto id " + std::to_string(d2) + " output as node psmirror-bolt_1\n"), 1);

  std::string why;
  const auto plain = part_points(out() + "/bolt", &why);
  const auto flipped = part_points(out() + "/psm-bolt", &why);
  ASSERT_EQ(why, "");
  const std::vector<std::vector<double>> want = {{1, 2, 3}, {4, 0, -1}};
  ASSERT_EQ(plain.size(), 2u) << run.log();
  ASSERT_EQ(flipped.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(plain[i][k], want[i][k], 1e-9);
      EXPECT_NEAR(flipped[i][k], k == 0 ? -want[i][k] : want[i][k], 1e-9);
    }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(PsAssembly, ThreeDittosOfOneDetailAreInstancesOfOnePart) {
  const int nut = detail("NUT", {{0, 0, 0}});
  for (int i = 0; i < 3; ++i) ditto(nut, kIdentity, 10.0 * i, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  std::string want = kRoot;
  for (int i = 0; i < 3; ++i)
    want += node(2 + i, "nut", i + 1, "assy_1", "ASSY.NUT", "P REZUR N",
                 (std::to_string(i) + ".00000000 0.00000000 0.00000000 0.0000000000 0.0000000000 0.0000000000").c_str());
  EXPECT_EQ(ps(), want);
  EXPECT_TRUE(file_exists(out() + "/nut/_pd"));
  struct stat st;
  int parts = 0;
  for (const char* name : {"nut", "nut_2", "nut-2"}) parts += stat((out() + "/" + name).c_str(), &st) == 0;
  EXPECT_EQ(parts, 1);
}

// A 25-character name is cut to 20; the cut that equals another entry's name becomes
// det<gco id>; a name of exactly 20 characters stays.
TEST_F(PsAssembly, LongItemNamesAreCutAndClashesRenamed) {
  const int exact = detail("ABCDEFGHIJKLMNOPQRST", {{0, 0, 0}});
  const int longer = detail("ABCDEFGHIJKLMNOPQRSTUVWXY", {{1, 0, 0}});
  const int other = detail("ZYXWVUTSRQPONMLKJIHGFEDCB", {{2, 0, 0}});
  for (int d : {exact, longer, other}) ditto(d, kIdentity, 0, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  const std::string det = "det" + std::to_string(longer);
  const std::string want = kRoot + node(2, "abcdefghijklmnopqrst", 1, "assy_1", "ASSY.ABCDEFGHIJKLMNOPQRST", "P REZUR N") +
                           node(3, "abcdefghijklmnopqrstuvwxy", 1, "assy_1", ("ASSY.DET" + std::to_string(longer)).c_str(),
                                "P REZUR N") +
                           node(4, "zyxwvutsrqponmlkjihgfedcb", 1, "assy_1", "ASSY.ZYXWVUTSRQPONMLKJIHG", "P REZUR N");
  EXPECT_EQ(ps(), want);
  EXPECT_EQ(run.lines_with("Warning.. Detail name too long for REZUR, truncating...\n"), 2);
  EXPECT_EQ(run.lines_with("Warning.. Truncated Name clashes with another Detail, renaming...\n"), 1);
  EXPECT_EQ(run.lines_with("Original name abcdefghijklmnopqrstuvwxy will be output to REZUR part " + det + "\n"), 1);
  for (const std::string& part : {std::string("abcdefghijklmnopqrst"), det, std::string("zyxwvutsrqponmlkjihg")})
    EXPECT_TRUE(file_exists(out() + "/" + part + "/_pd")) << part;
}

// Standalone geometry beside the dittos becomes the node geom-<root> and a part of the
// whole block under that name.
TEST_F(PsAssembly, RootGeometryIsANodeAndAPart) {
  const int pin = detail("PIN", {{0, 0, 1}});
  pb.point(7, 8, 9);
  ditto(pin, kIdentity, 0, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_EQ(ps(), kRoot + node(2, "geom-assy", 1, "assy_1", "ASSY.GEOM-ASSY", "P REZUR N") +
                      node(3, "pin", 1, "assy_1", "ASSY.PIN", "P REZUR N"));
  EXPECT_EQ(run.lines_with("Root Node Geometry Present... Added Node geom-assy_1 to contain it\n"), 1);
  std::string why;
  const auto pts = part_points(out() + "/geom-assy", &why);
  ASSERT_EQ(why, "");
  bool found = false;
  for (const auto& p : pts) found |= p[0] == 7 && p[1] == 8 && p[2] == 9;
  EXPECT_TRUE(found);
}

// ATTRIBUTE lines: ascending codes above 10000 less the part name; too long a text gives
// no line but takes its number; the counter runs through the whole file; a detail's
// attributes are CLASS ones, INSTANCE under c4x_instance_attrs.
TEST_F(PsAssembly, AttributeLinesAndTheirCounter) {
  rezur_write_options.c4x_ps_attr = 1;
  const int design = pb.add(GCO_DESIGN, create_design(0));
  add_text_attribute_u(&pb.b, design, 30000, "PROJECT", "p7");
  const int gear = detail("GEAR", {{0, 0, 0}});
  // Name, component and text: 215 characters give no line, 214 one.
  add_text_attribute_u(&pb.b, gear, 20005, "NOTE", std::string(207, 'n').c_str());
  add_text_attribute_u(&pb.b, gear, 20006, "NOTF", std::string(206, 'f').c_str());
  add_int_attribute_u(&pb.b, gear, 20001, "COUNT", 12);
  attach_double_attr(&pb.b, gear, 20009, "WEIGHT", 2.5);
  add_text_attribute_u(&pb.b, gear, 9000, "LOW", "below");
  add_text_attribute_u(&pb.b, gear, 21001, "MPARTNAME", "gear");
  add_text_attribute_u(&pb.b, gear, 20007, "SHORT", "ok");
  ditto(gear, kIdentity, 0, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  const std::string want = kRoot + "1 ATTRIBUTE assy_1:PROJECT:CLASS:p7::0:1:1\n" +
                           node(2, "gear", 1, "assy_1", "ASSY.GEAR", "P REZUR N") +
                           "2 ATTRIBUTE gear_1:COUNT:CLASS:12::0:1:1\n"
                           "4 ATTRIBUTE gear_1:NOTF:CLASS:" + std::string(206, 'f') + "::0:1:1\n"
                           "5 ATTRIBUTE gear_1:SHORT:CLASS:ok::0:1:1\n"
                           "6 ATTRIBUTE gear_1:WEIGHT:CLASS:2.500000::0:1:1\n";
  EXPECT_EQ(ps(), want);
  expect_seed("writer_attributes", ps());

  rezur_write_options.c4x_instance_attrs = 1;
  name = "again";
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_NE(ps().find("2 ATTRIBUTE gear_1:COUNT:INSTANCE:12::0:1:1\n"), std::string::npos) << ps();
}

// The validation-properties list: NODE per first instance of a part, BPROPS for the root
// and a nested detail (m2, m1, m3, m4, m5), BRANCH below a first instance, with the
// ditto's own m3-m5 when it has properties.
TEST_F(PsAssembly, ValidationPropertiesList) {
  rezur_write_options.c4x_vprop = 1;
  const int design = pb.add(GCO_DESIGN, create_design(0));
  const double root_mp[5] = {100, 60, 1, 2, 3};
  store_mprops_attr(&pb.b, design, root_mp, 5);
  const int bolt = detail("BOLT", {{0, 0, 0}});
  const int sub = detail("SUB", {});
  const double sub_mp[5] = {50, 30, 4, 5, 6};
  store_mprops_attr(&pb.b, sub, sub_mp, 5);
  const int inner = ditto(bolt, kIdentity, 1, 2, 3);
  const double inner_mp[5] = {9, 9, 7, 8, 9};
  store_mprops_attr(&pb.b, inner, inner_mp, 5);
  hold(sub, inner);
  ditto(sub, kIdentity, 10, 0, 0);
  ditto(sub, kIdentity, 20, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_EQ(read_file(out() + "/_mprops-file-list"),
            "BPROPS assy 60.000000, 100.000000, 1.000000, 2.000000, 3.000000\n"
            "BPROPS sub 30.000000, 50.000000, 4.000000, 5.000000, 6.000000\n"
            "BRANCH assy/sub 0.000000000, 0.000000000, 0.000000000, 10.000000, 0.000000, 0.000000\n"
            "NODE bolt ASSY.BOLT\n"
            "BRANCH sub/bolt 0.000000000, 0.000000000, 0.000000000, 1.000000, 2.000000, 3.000000, 7.000000, "
            "8.000000, 9.000000\n"
            "BRANCH assy/sub 0.000000000, 0.000000000, 0.000000000, 20.000000, 0.000000, 0.000000\n");
  // The sub-assembly holds no geometry: a node without a part, and its second instance
  // places a second bolt below it.
  EXPECT_NE(ps().find("2 TYPE C NONE N\n"), std::string::npos) << ps();
  EXPECT_NE(ps().find("5 PARENT-NAME sub_2\n"), std::string::npos) << ps();
  EXPECT_NE(ps().find("5 COMPONENT-NAME bolt_2\n"), std::string::npos) << ps();
  expect_seed("writer_nested_instances", ps());
}

// A reference assembly gets a `_ps` of its own in its folder, with its member dittos
// below its own root; the main `_ps` holds it as a CAMU node.
TEST_F(PsAssembly, ReferenceAssemblyHasItsOwnStructureFile) {
  rezur_write_options.c4x_ref_assy_write = 1;
  const int washer = detail("WASHER", {{0, 0, 0}});
  const int ref = detail("HUB", {});
  add_text_attribute_u(&pb.b, ref, 21101, "REFASSYNAME", "/lib/assemblies/hub_set.asm");
  hold(ref, ditto(washer, kIdentity, 0, 0, 5));
  ditto(ref, kIdentity, 1, 0, 0);
  ditto(ref, kIdentity, 2, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_EQ(ps(), kRoot +
                      node(2, "hub", 1, "assy_1", "ASSY.HUB&SET", "A CAMU Y",
                           "0.10000000 0.00000000 0.00000000 0.0000000000 0.0000000000 0.0000000000") +
                      node(3, "hub", 2, "assy_1", "ASSY.HUB&SET", "A CAMU Y",
                           "0.20000000 0.00000000 0.00000000 0.0000000000 0.0000000000 0.0000000000"));
  EXPECT_EQ(read_file(out() + "/hub_set/_ps"),
            node(1, "hub", 1, "NULL", "HUB&SET", "T PS Y") +
                node(2, "washer", 1, "hub_1", "ASSY.WASHER", "P REZUR N",
                     "0.00000000 0.00000000 0.50000000 0.0000000000 0.0000000000 0.0000000000"));
  EXPECT_TRUE(file_exists(out() + "/washer/_pd"));
  expect_seed("writer_reference_assembly", ps());
  expect_seed("writer_reference_assembly_own", read_file(out() + "/hub_set/_ps"));
}

// Where the item name comes from: the tag, MPARTNAME's base name (its extension dropped
// unless no_ext_strip), the tag in REZUR form for a '#' part name, a reference assembly's
// name only with ref_assy_write; the part folder is the item in file form.
TEST_F(PsAssembly, ItemNamesFromTagPartNameAndReferenceAssembly) {
  struct item_case {
    const char* tag;
    int code;            // 0: no attribute
    const char* text;
    int strip_ext, ref_assy_write;
    const char* item;    // ITEM-NAME
    const char* folder;  // part folder
    const char* type;
  } cases[] = {
      {"Plain_Tag", 0, nullptr, 1, 0, "ASSY.PLAIN&TAG", "plain_tag", "P REZUR N"},
      {"T", 21001, "/parts/dir\\Motor.Housing.prt", 1, 0, "ASSY.MOTOR@HOUSING", "motor.housing", "P REZUR N"},
      {"T", 21001, "/parts/Motor.prt", 0, 0, "ASSY.MOTOR@PRT", "motor.prt", "P REZUR N"},
      {"A_B", 21001, "#anything", 1, 0, "ASSY.A&B", "a_b", "P REZUR N"},
      {"R", 21101, "/lib/hub.asm", 1, 0, "ASSY.R", "r", "P REZUR N"},
  };
  int n = 0;
  for (const item_case& c : cases) {
    SCOPED_TRACE(n);
    // A block and a folder of its own per case.
    prep_block fresh;
    std::swap(pb.b, fresh.b);
    name = "assy" + std::to_string(n);
    rezur_write_options.c4x_strip_ext = c.strip_ext;
    rezur_write_options.c4x_ref_assy_write = c.ref_assy_write;
    const int d = detail(c.tag, {{0, 0, 0}});
    if (c.code) add_text_attribute_u(&pb.b, d, c.code, c.code == 21001 ? "MPARTNAME" : "REFASSYNAME", c.text);
    ditto(d, kIdentity, 0, 0, 0);
    ASSERT_EQ(write(), 0) << run.log();
    const std::string item = "ASSY" + std::to_string(n) + std::string(c.item).substr(4);
    EXPECT_NE(ps().find("2 ITEM-NAME " + item + "\n2 TYPE " + c.type + "\n"), std::string::npos) << ps();
    EXPECT_TRUE(file_exists(out() + "/" + c.folder + "/_pd")) << c.folder;
    ++n;
  }
}

// Without concat_assy the parts go beside the assembly folder and item names carry no
// root; under absolute the NODE lines name the working folder.
TEST_F(PsAssembly, PartsBesideTheFolderAndAbsoluteNodeNames) {
  write_options.concat_assy = 0;
  rezur_write_options.c4x_vprop = 1;
  rezur_write_options.c4x_absolute = 1;
  ditto(detail("CLIP", {{0, 0, 0}}), kIdentity, 0, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_EQ(ps(), kRoot + node(2, "clip", 1, "assy_1", "CLIP", "P REZUR N"));
  EXPECT_TRUE(file_exists(tmp.file("clip/_pd")));
  EXPECT_FALSE(file_exists(out() + "/clip"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string here;
  rezur_name_convert(std::string(cwd).substr(0, 120).c_str(), here, 1);
  EXPECT_EQ(read_file(out() + "/_mprops-file-list"),
            "NODE clip " + here + ".CLIP\n"
            "BRANCH assy/clip 0.000000000, 0.000000000, 0.000000000, 0.000000, 0.000000, 0.000000\n");
}

TEST_F(PsAssembly, BinaryStructureSettingLeavesAnEmptyStructureFile) {
  rezur_write_options.c4x_text_struct = 0;
  ditto(detail("CAP", {{0, 0, 0}}), kIdentity, 0, 0, 0);
  ASSERT_EQ(write(), 0) << run.log();
  EXPECT_TRUE(file_exists(out() + "/_ps"));
  EXPECT_EQ(ps(), "");
  EXPECT_TRUE(file_exists(out() + "/cap/_pd"));
}

// Item names that would leave the parts folder are refused with an error line and the
// part is not written; the other part is, and the failure is reported.
struct RefusedItemName : PsAssembly, ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedItemName, PartIsNotWritten) {
  const int bad = detail(GetParam(), {{0, 0, 0}});
  const int good = detail("GOOD", {{1, 1, 1}});
  ditto(bad, kIdentity, 0, 0, 0);
  ditto(good, kIdentity, 0, 0, 0);
  EXPECT_EQ(write(), -1) << run.log();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(file_exists(out() + "/good/_pd"));
  EXPECT_FALSE(file_exists(tmp.file("_pd")));
  EXPECT_FALSE(file_exists(out() + "/_pd"));
  EXPECT_FALSE(file_exists("/etc/_pd"));
  EXPECT_EQ(run.lines_with(std::string("of detail ") + GetParam() + " would leave the assembly folder - part not written\n"),
            1)
      << run.log();
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedItemName, ::testing::Values("..", "@@", ".", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;  // ".." dot_dot, "@@" at_at
                           for (const char* c = info.param; *c; ++c) {
                             if (!name.empty()) name += '_';
                             name += *c == '.' ? "dot" : "at";
                           }
                           return name.empty() ? std::string("empty") : name;
                         });

// A '#' part name takes the tag in REZUR form, where a leading '/' is '=': its file form
// starts with a separator, and the part is refused like the names above.
TEST_F(PsAssembly, ItemNameStartingWithASeparatorIsRefused) {
  const int bad = detail("/etc", {{0, 0, 0}});
  add_text_attribute_u(&pb.b, bad, 21001, "MPARTNAME", "#x");
  ditto(bad, kIdentity, 0, 0, 0);
  ditto(detail("GOOD", {{1, 1, 1}}), kIdentity, 0, 0, 0);
  EXPECT_EQ(write(), -1) << run.log();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(run.lines_with("REZUR part name '/etc' of detail /etc would leave the assembly folder - part not written\n"),
            1)
      << run.log();
  EXPECT_TRUE(file_exists(out() + "/good/_pd"));
  EXPECT_FALSE(file_exists(out() + "/etc"));
}

// A detail that holds a ditto of itself: an error line, the structure output ends with -1
// and no part is written.
TEST_F(PsAssembly, DetailHoldingItselfIsRefused) {
  const int loop = detail("LOOP", {{0, 0, 0}});
  hold(loop, ditto(loop, kIdentity, 1, 0, 0));
  ditto(loop, kIdentity, 0, 0, 0);
  EXPECT_EQ(write(), -1) << run.log();
  EXPECT_EQ(run.lines_with("Error - detail " + std::to_string(loop) + " holds itself through its dittos"), 1)
      << run.log();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_FALSE(file_exists(out() + "/loop"));
}

// An earlier assembly folder is replaced whole or left byte for byte as it was: with
// overwrite the new folder takes its place (a component part the earlier assembly had and
// this one has not goes with it); without overwrite, with a part that fails, or when the
// folder holds what no assembly write made, nothing in it changes. No staging folder stays.
TEST_F(PsAssembly, AnEarlierFolderIsReplacedWholeOrLeftAsItWas) {
  struct earlier_case {
    const char* name;
    int overwrite;
    const char* extra_tag;    // a second detail of the new block ("" none)
    const char* user_file;    // a file of the user's in the earlier folder ("" none)
    int result;
    const char* line;         // in the run log
  } cases[] = {
      {"replaced", 1, "", "", 0, "Part '%s/old' of the earlier assembly is not in this one - removed\n"},
      {"no_overwrite", 0, "", "", -1, "Specified part '%s/alpha' already exists\n"},
      {"failed_part", 1, "..", "", -1, "Existing assembly '%s' left unchanged\n"},
      {"user_file", 1, "", "notes.txt", -1, "Error - %s/notes.txt is not part of a REZUR assembly"},
  };
  const int saved = write_options.delete_parts;
  for (const earlier_case& c : cases) {
    SCOPED_TRACE(c.name);
    name = std::string("assy_") + c.name;
    // The earlier assembly: parts alpha and old.
    prep_block earlier;
    std::swap(pb.b, earlier.b);
    ditto(detail("ALPHA", {{9, 9, 9}}), kIdentity, 0, 0, 0);
    ditto(detail("OLD", {{8, 8, 8}}), kIdentity, 0, 0, 0);
    write_options.delete_parts = 0;
    ASSERT_EQ(write(), 0) << run.log();
    if (*c.user_file) testsupport::write_file(out() + "/" + c.user_file, "the user's");
    const auto before = testsupport::folder_snapshot(out());
    // The new assembly: alpha moved, and the extra detail.
    prep_block fresh;
    std::swap(pb.b, fresh.b);
    ditto(detail("ALPHA", {{1, 2, 3}}), kIdentity, 0, 0, 0);
    if (*c.extra_tag) ditto(detail(c.extra_tag, {{0, 0, 0}}), kIdentity, 0, 0, 0);
    write_options.delete_parts = c.overwrite;
    run_status.write_status = 0;
    EXPECT_EQ(write(), c.result) << run.log();
    char line[512];
    std::snprintf(line, sizeof line, c.line, out().c_str());
    EXPECT_EQ(run.lines_with(line), 1) << run.log();
    if (c.result == 0) {
      EXPECT_EQ(testsupport::folder_names(out()), (std::vector<std::string>{"_ps", "alpha"}));
      std::string why;
      EXPECT_EQ(part_points(out() + "/alpha", &why), (std::vector<std::vector<double>>{{1, 2, 3}})) << why;
      EXPECT_EQ(ps(), node(1, out().substr(out().rfind('/') + 1), 1, "NULL", "ASSY&REPLACED", "T PS Y") +
                          node(2, "alpha", 1, "assy_replaced_1", "ASSY&REPLACED.ALPHA", "P REZUR N"));
    } else {
      EXPECT_EQ(run_status.write_status, 1);
      EXPECT_EQ(testsupport::folder_snapshot(out()), before);
    }
  }
  write_options.delete_parts = saved;
  std::vector<std::string> names;
  for (const earlier_case& c : cases) names.push_back(std::string("assy_") + c.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(testsupport::folder_names(tmp.path), names);
}

// A detail without a TAG, or a `_ps` that cannot be opened (a file where the folder goes),
// ends the assembly output with -1 and the write status 1 before any part.
TEST_F(PsAssembly, StructureFileFailures) {
  const int untagged = detail(nullptr, {{0, 0, 0}});
  ditto(untagged, kIdentity, 0, 0, 0);
  EXPECT_EQ(write(), -1);
  EXPECT_EQ(run.lines_with("Error in accessing tag for detail id " + std::to_string(untagged) + "\n"), 1) << run.log();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_FALSE(file_exists(out()));

  prep_block fresh;
  std::swap(pb.b, fresh.b);
  run_status.write_status = 0;
  ditto(detail("NUT", {{0, 0, 0}}), kIdentity, 0, 0, 0);
  name = "taken";
  testsupport::write_file(out(), "a file where the folder goes");
  EXPECT_EQ(write(), -1);
  EXPECT_EQ(run.lines_with("Error - failure to open _ps file for write access\n"), 1) << run.log();
  EXPECT_EQ(run.lines_with("File name " + out() + "/_ps\n"), 1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(read_file(out()), "a file where the folder goes");

}

// A placement whose matrix gives no angles (a singular one) ends the structure output with
// 1: the caller writes the block as one part.
TEST_F(PsAssembly, PlacementWithoutAnglesFallsBackToOnePart) {
  const double singular[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
  const int d = detail("BIG", {{0, 0, 0}});
  ditto(d, singular, 0, 0, 0);
  EXPECT_EQ(write(), 1);
  EXPECT_EQ(run.lines_with("Error in angles calculation for detail " + std::to_string(d) + "\n"), 1) << run.log();
  EXPECT_FALSE(file_exists(out() + "/big"));
}

}  // namespace
