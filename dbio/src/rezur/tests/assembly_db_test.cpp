// The assembly database layer against files that the fixture writer makes byte by byte.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/assembly/assembly_db.h"
#include "framework/run_state.h"
#include "testsupport/rezur/assembly_fixture.h"
#include "testsupport/test_support.h"

namespace {

namespace af = assembly_fixture;

// Root "top" (component TOP) with child "c1" (component P1, part "Lib.P1") placed at
// rotation (0, 0, pi/2) and translation (1.5, 0, -2).
af::assembly sample_assembly() {
  af::assembly a;
  a.components = {{"TOP", ""}, {"P1", "Lib.P1"}};
  af::instance root;
  root.name = "top";
  af::instance c1;
  c1.name = "c1";
  c1.component = 1;
  c1.parent = 0;
  c1.has_rotation = c1.has_translation = 1;
  c1.rotation[2] = M_PI / 2;
  c1.translation[0] = 1.5;
  c1.translation[2] = -2;
  a.instances = {root, c1};
  return a;
}

struct opened {
  testsupport::scratch_dir dir;
  af::db_layout layout;
  af::assembly_handles handles;
  int rc = -1;
};

// Writes f (after build) to a scratch folder's _db and opens the folder.
void open_file(opened& o, const af::db_file& f) {
  std::vector<uint8_t> img = af::write_db(f, &o.layout);
  ASSERT_EQ(af::write_file(o.dir.file("_db"), img), 0);
  o.rc = open_assembly_db(o.dir.path.c_str());
  begin_db_read();
}

struct scanned {
  std::vector<std::string> names;
  std::vector<int> ids, components;
  std::vector<gco_transform> placements;
  std::vector<std::string> parts;  // component's "#mat_mpartname" text, "" when none
};

scanned scan_instances() {
  scanned s;
  unsigned char rec[216];
  int id = -1, tag = 0;
  while (next_db_record(DB_SET_COMPONENT_INSTANCE, 216, rec, &id, &tag) == 0) {
    std::string name;
    db_string_text(rec + 4, 164, 100, name);
    s.names.push_back(name);
    s.ids.push_back(id);
    s.components.push_back(db_word(rec, 200));
    db_link link;
    EXPECT_EQ(read_instance_link(db_word(rec, 176), &link), 0);
    gco_transform t;
    if (link.placement_id > 0) {
      EXPECT_EQ(read_instance_placement(link.placement_id, &t), 0);
    }
    s.placements.push_back(t);
    unsigned char comp[188];
    std::string part;
    if (read_db_record(db_word(rec, 200), 188, comp, nullptr) == 0) {
      int value = 0, kind = 0;
      if (find_db_attribute(db_word(comp, 176), "#mat_mpart", "#mat_mpartname", &value, &kind) ==
          0) {
        EXPECT_EQ(kind, 15);
        unsigned char text[168];
        EXPECT_EQ(read_db_record(value, 168, text, nullptr), 0);
        db_string_text(text + 4, 164, 300, part);
      }
    }
    s.parts.push_back(part);
  }
  return s;
}

}  // namespace

TEST(AssemblyDb, SameStructureInEveryIdModeAndVersion) {
  struct variant {
    int version, mode, selector;
  } variants[] = {{112556, 1, 0}, {112556, 2, 0}, {112552, 1, 0}, {112552, 2, 1}, {112556, 1, 1}};
  for (const variant& v : variants) {
    SCOPED_TRACE(testing::Message() << v.version << " mode " << v.mode << " dir " << v.selector);
    af::db_file f;
    f.version = v.version;
    f.id_mode = v.mode;
    f.dir_selector = v.selector;
    opened o;
    o.handles = af::build_assembly(f, sample_assembly());
    open_file(o, f);
    ASSERT_EQ(o.rc, 0);
    scanned s = scan_instances();
    ASSERT_EQ(s.names, (std::vector<std::string>{"top", "c1"}));
    EXPECT_EQ(s.ids[0], o.layout.ids[o.handles.instance[0]]);
    EXPECT_EQ(s.ids[1], o.layout.ids[o.handles.instance[1]]);
    EXPECT_EQ(s.components[1], o.layout.ids[o.handles.component[1]]);
    EXPECT_EQ(s.parts, (std::vector<std::string>{"", "Lib.P1"}));
    // Rotation of pi/2 about z (row convention: x axis goes to y); cos(pi/2) ~ 6e-17 is 0.
    const gco_transform& t = s.placements[1];
    EXPECT_EQ(t.m[0][0], 0.0);
    EXPECT_NEAR(t.m[0][1], 1.0, 1e-15);
    EXPECT_NEAR(t.m[1][0], -1.0, 1e-15);
    EXPECT_EQ(t.m[2][2], 1.0);
    EXPECT_DOUBLE_EQ(t.t[0], 15.0);
    EXPECT_EQ(t.t[1], 0.0);
    EXPECT_DOUBLE_EQ(t.t[2], -20.0);
    // Record sets the old directory form does not have are empty.
    unsigned char buf[196];
    int id = -1, tag = 0;
    EXPECT_EQ(next_db_record(30, 196, buf, &id, &tag), DB_EMPTY_SET);
    close_assembly_db();
  }
}

TEST(AssemblyDb, HeaderAndScanStates) {
  {  // Version range and the newer-version warning.
    for (int version : {112551, 112607}) {
      af::db_file f;
      f.version = version;
      af::build_assembly(f, sample_assembly());
      opened o;
      open_file(o, f);
      EXPECT_EQ(o.rc, -1) << version;
    }
    run_status.read_warning = 0;
    af::db_file f;
    f.version = 112560;
    af::build_assembly(f, sample_assembly());
    opened o;
    open_file(o, f);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(run_status.read_warning, 1);
    run_status.read_warning = 0;
  }
  {  // Word 12: the open succeeds and every scan ends at once.
    af::db_file f;
    f.nothing_more = 1;
    af::build_assembly(f, sample_assembly());
    opened o;
    open_file(o, f);
    ASSERT_EQ(o.rc, 0);
    unsigned char rec[216];
    int id = -1, tag = 0;
    EXPECT_EQ(next_db_record(2, 216, rec, &id, &tag), DB_EMPTY_SET);
  }
  {  // Cursor, id and length errors.
    af::db_file f;
    opened o;
    o.handles = af::build_assembly(f, sample_assembly());
    open_file(o, f);
    ASSERT_EQ(o.rc, 0);
    unsigned char rec[360];
    int id = 5, tag = 0;
    EXPECT_EQ(next_db_record(2, 216, rec, &id, &tag), DB_NO_CURSOR);
    id = -1;
    EXPECT_EQ(next_db_record(44, 216, rec, &id, &tag), DB_EMPTY_SET);
    EXPECT_EQ(next_db_record(45, 216, rec, &id, &tag), DB_OUT_OF_RANGE);
    ASSERT_EQ(next_db_record(2, 216, rec, &id, &tag), 0);
    EXPECT_EQ(tag, 1);
    ASSERT_EQ(next_db_record(2, 216, rec, &id, &tag), 0);
    EXPECT_EQ(next_db_record(2, 216, rec, &id, &tag), DB_END_OF_SET);
    int comp = o.layout.ids[o.handles.component[0]];
    EXPECT_EQ(read_db_record(comp, 100, rec, nullptr), DB_SHORT_RECORD);
    EXPECT_EQ(read_db_record(comp, 360, rec, nullptr), 0);  // cut to 188
    EXPECT_EQ(read_db_record(0x7fff00, 188, rec, nullptr), DB_UNKNOWN_ID);
    EXPECT_EQ(read_db_record(comp + 1000, 188, rec, nullptr), DB_UNKNOWN_ID);
    // A holder without orientation attributes leaves the placement alone.
    gco_transform t;
    t.t[0] = 7;
    EXPECT_EQ(read_instance_placement(comp, &t), -1);
    EXPECT_EQ(t.t[0], 7);
    db_link link{3, 4};
    EXPECT_EQ(read_instance_link(0, &link), 0);
    EXPECT_EQ(link.parent_id, 0);
    close_assembly_db();
    EXPECT_EQ(next_db_record(2, 216, rec, &id, &tag), DB_NO_CURSOR);
  }
}

TEST(AssemblyDb, TextFields) {
  struct tcase {
    std::string stored;
    int count, maximum, field;
    std::string want;
  } cases[] = {
      {"ABC", 0, 80, 164, ""},           // count 0
      {"ABCDEF", -1, 4, 164, "ABCD"},    // cut to the caller's maximum
      {"ABCDEF", 200, 80, 164, ""},      // 200 reads as a negative byte: none
      {"ABCDEF", 6, 80, 10, "ABC"},      // never beyond the field
      {"x", 120, 300, 164, "x"},         // a count past the field stops at its end
  };
  for (const tcase& c : cases) {
    std::vector<uint8_t> rec(168, 0);
    af::put_text(rec, 4, c.stored, c.count);
    std::string got;
    db_string_text(rec.data() + 4, c.field, c.maximum, got);
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.stored << " " << c.count;
    EXPECT_LE(static_cast<int>(got.size()), std::min(c.maximum, (c.field - 4) / 2));
    if (c.count == 0 || c.count == 200) {
      EXPECT_EQ(got, "");
    }
  }
}

TEST(AssemblyDb, SmallValuesStoredAsZero) {
  af::assembly a = sample_assembly();
  a.instances[1].rotation[2] = 1e-12;
  a.instances[1].translation[1] = 1e-12;
  af::db_file f;
  opened o;
  o.handles = af::build_assembly(f, a);
  open_file(o, f);
  ASSERT_EQ(o.rc, 0);
  gco_transform t;
  ASSERT_EQ(read_instance_placement(o.layout.ids[o.handles.holder[1]], &t), 0);
  EXPECT_EQ(t.m[0][1], 0.0);  // sin(1e-12)
  EXPECT_EQ(t.m[0][0], 1.0);
  EXPECT_EQ(t.t[1], 0.0);     // 1e-11 after x10
  close_assembly_db();
}

// Damaged files: each must fail cleanly (or end its walk) instead of reading outside the
// image or looping.
TEST(AssemblyDb, DamagedFilesRefused) {
  auto build = [](af::db_file& f, af::assembly_handles& h, af::db_layout& L) {
    h = af::build_assembly(f, sample_assembly());
    return af::write_db(f, &L);
  };
  auto try_open = [](const std::vector<uint8_t>& img) {
    testsupport::scratch_dir d;
    EXPECT_EQ(af::write_file(d.file("_db"), img), 0);
    int rc = open_assembly_db(d.file("_db").c_str());
    begin_db_read();
    return rc;
  };
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    af::db_file f;
    f.id_mode = mode;
    af::assembly_handles h;
    af::db_layout L;
    std::vector<uint8_t> good = build(f, h, L);
    int page2 = L.page_of[h.instance[0]];
    long long desc = L.descriptors + 16 + 24LL * page2;
    long long slot0 = L.page_start[page2] + 52;

    {  // Page chain that comes back on itself.
      auto img = good;
      af::put_word(img, static_cast<int>(desc + 20), page2);
      int rc = try_open(img);
      if (mode == 1) {
        EXPECT_EQ(rc, -1);
      } else {
        ASSERT_EQ(rc, 0);
        unsigned char rec[216];
        int id = -1, tag = 0, n = 0, got = 0;
        while ((got = next_db_record(2, 216, rec, &id, &tag)) == 0 && n < 10) ++n;
        EXPECT_EQ(got, DB_CHAIN_CYCLE);
        EXPECT_EQ(n, 2);
      }
      close_assembly_db();
    }
    {  // Slot offsets out of the page, before the slot directory, slot count too large.
      for (int32_t bad : {5000, 4096 - 16 - 40, -5}) {
        auto img = good;
        af::put_word(img, static_cast<int>(slot0), bad);
        int rc = try_open(img);
        if (mode == 1) {
          EXPECT_EQ(rc, -1) << bad;
        } else {
          ASSERT_EQ(rc, 0);
          unsigned char rec[216];
          int id = -1, tag = 0;
          EXPECT_EQ(next_db_record(2, 216, rec, &id, &tag), DB_BAD_PAGE) << bad;
        }
        close_assembly_db();
      }
      auto img = good;
      af::put_word(img, static_cast<int>(L.page_start[page2] + 16), 1000);
      EXPECT_EQ(mode == 1 ? -1 : 0, try_open(img));
      close_assembly_db();
    }
    {  // Directory and descriptor areas outside the image, oversized counts.
      struct patch {
        long long at;
        int32_t value;
      } patches[] = {
          {24, 100000},                    // directory copy A beyond the end
          {28, 0},                         // directory of no pages
          {8, 16},                         // page size too small for anything
          {L.directory + 200 + 4, 129},    // free-space chunk count
          {L.directory + 200 + 1036, 257}, // descriptor chunk count
          {L.directory + 200 + 1032, 300}, // more logical pages than the chunks hold
          {L.directory + 16, 46},          // head count
          {L.directory + 200 + 1044, 99999},  // descriptor chunk beyond the end
          {desc + 12, 99999},              // data page beyond the end
      };
      for (const patch& p : patches) {
        auto img = good;
        af::put_word(img, static_cast<int>(p.at), p.value);
        int rc = try_open(img);
        if (rc == 0) {  // stored-id files meet a bad page only when scanning
          unsigned char rec[216];
          int id = -1, tag = 0;
          int got = next_db_record(2, 216, rec, &id, &tag);
          EXPECT_NE(got, 0) << p.at;
        }
        close_assembly_db();
      }
    }
    {  // Truncated files: no crash; the checked image decides.
      for (size_t len : {size_t(100), size_t(600), good.size() - 4096, good.size() - 1}) {
        std::vector<uint8_t> img(good.begin(), good.begin() + static_cast<long>(len));
        int rc = try_open(img);
        if (rc == 0) {
          unsigned char rec[216];
          int id = -1, tag = 0;
          for (int n = 0; n < 5 && next_db_record(2, 216, rec, &id, &tag) == 0; ++n) {
          }
        }
        close_assembly_db();
      }
    }
  }
  {  // Duplicate stored ids.
    af::db_file f;
    f.id_mode = 2;
    af::assembly_handles h;
    af::db_layout L;
    std::vector<uint8_t> img = build(f, h, L);
    int32_t first_id = L.ids[0];
    long long table = static_cast<long long>(
                          (static_cast<uint32_t>(img[160]) << 24) | (img[161] << 16) |
                          (img[162] << 8) | img[163]) * 4096;
    af::put_word(img, static_cast<int>(table + 8), first_id);
    EXPECT_EQ(try_open(img), -1);
    close_assembly_db();
  }
  EXPECT_EQ(open_assembly_db("/nonexistent/folder"), -1);
}

TEST(AssemblyDb, CyclicAttributeChains) {
  af::db_file f;
  af::assembly_handles h = af::build_assembly(f, sample_assembly());
  af::db_layout L;
  std::vector<uint8_t> good = af::write_db(f, &L);
  // Handles made for component 1's attribute list follow its record: list node, group,
  // value node, value (set_def handles come first).
  int comp = h.component[1];
  int text = comp + 1, node = comp + 2, group = comp + 3, vnode = comp + 4;
  ASSERT_EQ(f.records[text].set, 7);
  ASSERT_EQ(f.records[node].set, 3);
  ASSERT_EQ(f.records[vnode].set, 16);
  int mpart_def = h.mpart_set + 1;
  struct patch {
    int handle, offset, target;
    const char* what;
  } patches[] = {
      {node, 8, node, "list node to itself"},
      {group, 8, group, "value group to itself"},
      {vnode, 8, vnode, "value node to itself"},
      {mpart_def, 184, mpart_def, "attribute definition to itself"},
  };
  for (const patch& p : patches) {
    SCOPED_TRACE(p.what);
    auto img = good;
    af::put_word(img, static_cast<int>(L.offset[p.handle] + p.offset), L.ids[p.target]);
    // Make the walk miss so that it has to follow the cycle: ask for another name or
    // break the matching node.
    testsupport::scratch_dir d;
    ASSERT_EQ(af::write_file(d.file("_db"), img), 0);
    ASSERT_EQ(open_assembly_db(d.path.c_str()), 0);
    int value = 0, kind = 0;
    EXPECT_EQ(find_db_attribute(L.ids[node], "#mat_other", "#mat_mpartname", &value, &kind), -1);
    EXPECT_EQ(find_db_attribute(L.ids[node], "#mat_mpart", "#mat_other", &value, &kind), -1);
    close_assembly_db();
  }
  {  // A value node chain that cycles before reaching the definition.
    auto img = good;
    af::put_word(img, static_cast<int>(L.offset[vnode] + 16), 12345);
    af::put_word(img, static_cast<int>(L.offset[vnode] + 8), L.ids[vnode]);
    testsupport::scratch_dir d;
    ASSERT_EQ(af::write_file(d.file("_db"), img), 0);
    ASSERT_EQ(open_assembly_db(d.path.c_str()), 0);
    int value = 0, kind = 0;
    EXPECT_EQ(find_db_attribute(L.ids[node], "#mat_mpart", "#mat_mpartname", &value, &kind), -1);
    close_assembly_db();
  }
}
