// External GCO file references: details filled from the GCO files their EXT_GCO_FILE
// attribute names, with the referenced design's attributes, across nested files and units.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/builder/external_gco.h"
#include "support/face_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

void fresh_run() {
  reset_run_state();
  reset_options();
  set_translated_gco_path("");
}

int add_point(gco_block* b, double x, double y, double z, char mark = 'n') {
  return facefix::add_entity(b, GCO_POINT, mark, create_point(100, x, y, z));
}

// A detail without members referring to `ref` (under the attribute name `name`).
int add_reference(gco_block* b, const std::string& ref, const char* name = "EXT_GCO_FILE",
                  char mark = 'n') {
  const int d = facefix::add_entity(b, GCO_DETAIL, mark, create_detail(2700, 0, nullptr));
  add_text_attribute_u(b, d, 21003, name, ref.c_str());
  return d;
}

// A part file: a design with COLOUR 100/0x00FF00 and MATERIAL "steel", then two top-level
// points (1, 2, 3), (4, 5, 6) and an owned one; more entities from `more`.
template <class F>
void write_part(const std::string& path, double units, F more) {
  facefix::fixture_block fb;
  const int design =
      facefix::add_entity(&fb.b, GCO_DESIGN, 'n', create_design(900, "part", 5, 0, 0, units));
  add_colour_attr(&fb.b, design, 100, 0x00FF00);
  add_text_attribute_u(&fb.b, design, 7001, "MATERIAL", "steel");
  add_point(&fb.b, 1, 2, 3);
  add_point(&fb.b, 4, 5, 6);
  add_point(&fb.b, 7, 8, 9, 'g');
  more(&fb.b);
  const double run_units = run_options.units_factor;
  run_options.units_factor = units;
  ASSERT_EQ(write_gco_file(path.c_str(), 0, fb.b.slots, fb.b.count), 0);
  run_options.units_factor = run_units;
}
void write_part(const std::string& path, double units = 1.0) {
  write_part(path, units, [](gco_block*) {});
}

std::vector<int> members(gco_block* b, int d) {
  const auto* r = static_cast<gco::detail*>(b->slots[d].record);
  return std::vector<int>(r->ent_ids, r->ent_ids + r->num_ents);
}

const gco::point* point_at(gco_block* b, int id) {
  return gco_record_of<gco::point>(b, id, GCO_POINT);
}

}  // namespace

// A reference that does not exist as given is found by its name beside the GCO file being
// translated, whatever folder (or Windows folder) it names; one without extension or found
// nowhere places nothing.
TEST(ExternalGco, ReferencesLocated) {
  testsupport::scratch_dir dir;
  write_part(dir.file("part.vwr"));
  const struct {
    std::string ref;
    bool found;
    const char* message;
  } rows[] = {
      {dir.file("part.vwr"), true, ""},
      {"part.vwr", true, ""},
      {"/elsewhere/sub/part.vwr", true, ""},
      {"C:\\cad\\parts\\part.vwr", true, ""},
      {"part", false, ""},
      {"missing.vwr", false, "Unable to locate referenced external file missing.vwr\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ref);
    fresh_run();
    set_translated_gco_path(dir.file("assembly.vwr").c_str());
    facefix::fixture_block fb;
    add_point(&fb.b, 0, 0, 0);
    const int d = add_reference(&fb.b, r.ref);
    testsupport::run_log_capture log;
    const int placed = resolve_external_references(&fb.b);
    if (!r.found) {
      EXPECT_EQ(placed, 0);
      EXPECT_EQ(fb.b.count, 2);
      EXPECT_EQ(log.has("Unable to locate"), *r.message != 0);
      if (*r.message) {
        EXPECT_TRUE(log.has(r.message));
      }
      continue;
    }
    ASSERT_EQ(placed, 2);
    const std::vector<int> m = members(&fb.b, d);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(point_at(&fb.b, m[0])->x, 1.0);
    EXPECT_EQ(point_at(&fb.b, m[1])->z, 6.0);
    for (int id : m) EXPECT_EQ(fb.b.slots[id].header->subordinate, 'g');
    EXPECT_TRUE(log.has("Found reference to VWR file : "));
    EXPECT_FALSE(log.has("different units"));
  }
}

// The design's attributes go to the detail: its COLOUR replaces the detail's, its others are
// added; the design itself is not placed. A file whose only top-level entity is its design
// places nothing but still gives its attributes.
TEST(ExternalGco, DesignAttributesReplaceTheDetails) {
  testsupport::scratch_dir dir;
  write_part(dir.file("part.vwr"));
  {
    facefix::fixture_block only;
    const int design =
        facefix::add_entity(&only.b, GCO_DESIGN, 'n', create_design(900, "bare", 5, 0, 0, 1.0));
    add_colour_attr(&only.b, design, 100, 0x00FF00);
    ASSERT_EQ(write_gco_file(dir.file("bare.vwr").c_str(), 0, only.b.slots, only.b.count), 0);
  }
  for (const char* file : {"part.vwr", "bare.vwr"}) {
    SCOPED_TRACE(file);
    fresh_run();
    facefix::fixture_block fb;
    add_point(&fb.b, 0, 0, 0);
    const int d = add_reference(&fb.b, dir.file(file));
    add_colour_attr(&fb.b, d, 100, 0xFF0000);
    add_tag_attr(&fb.b, d, "bolt");
    const int c0 = fb.b.count;
    const bool part = std::string(file) == "part.vwr";
    EXPECT_EQ(resolve_external_references(&fb.b), part ? 2 : 0);
    int32_t kind = 0, rgb = 0;
    ASSERT_EQ(get_colour_attr(&fb.b, d, &kind, &rgb), 0);
    EXPECT_EQ(rgb, 0x00FF00);
    int colours = 0;
    const attributes* list = slot_attributes(&fb.b, d);
    for (int i = 0; i < list->count; ++i) colours += list->items[i].code == 1002;
    EXPECT_EQ(colours, 1);
    std::string tag, material;
    EXPECT_EQ(get_tag_attr(&fb.b, d, tag), 0);
    EXPECT_EQ(tag, "bolt");
    EXPECT_EQ(get_text_attribute(&fb.b, d, 7001, material), part ? 0 : -1);
    if (part) {
      EXPECT_EQ(material, "steel");
    }
    // The design came in first: its slot is removed and its attributes gone.
    EXPECT_LT(fb.b.slots[c0].id, 0);
    EXPECT_EQ(slot_attributes(&fb.b, c0) ? slot_attributes(&fb.b, c0)->count : 0, 0);
    EXPECT_EQ(members(&fb.b, d).size(), part ? 2u : 0u);
  }
}

// Details that a referenced file brings are resolved in turn; a reference back to a file on
// the way there is refused. The resolved block is written and read back whole.
TEST(ExternalGco, NestedReferencesAndCycles) {
  fresh_run();
  testsupport::scratch_dir dir;
  write_part(dir.file("C.vwr"));
  write_part(dir.file("B.vwr"), 1.0, [](gco_block* b) {
    add_reference(b, "C.vwr");
    add_reference(b, "A.vwr");
  });
  facefix::fixture_block fb;
  add_point(&fb.b, 0, 0, 0);
  const int d = add_reference(&fb.b, "B.vwr");
  ASSERT_EQ(write_gco_file(dir.file("A.vwr").c_str(), 0, fb.b.slots, fb.b.count), 0);
  set_translated_gco_path(dir.file("A.vwr").c_str());
  testsupport::run_log_capture log;
  EXPECT_EQ(resolve_external_references(&fb.b), 4 + 2);
  const std::vector<int> m = members(&fb.b, d);
  ASSERT_EQ(m.size(), 4u);  // two points, the detail of C, the detail of A
  EXPECT_EQ(gco_slot_type(&fb.b, m[2]), GCO_DETAIL);
  EXPECT_EQ(members(&fb.b, m[2]).size(), 2u);
  EXPECT_EQ(members(&fb.b, m[3]).size(), 0u);
  EXPECT_TRUE(log.has("ERROR: Reference to external file "));
  EXPECT_TRUE(log.has("A.vwr refused: it leads back to itself\n"));

  const std::string out = dir.file("resolved.gco");
  ASSERT_EQ(write_gco_file(out.c_str(), 1, fb.b.slots, fb.b.count), 0);
  facefix::fixture_block rb;
  ASSERT_EQ(read_gco_file(out.c_str(), &rb.b), fb.b.count);
  EXPECT_EQ(members(&rb.b, d), m);
  EXPECT_EQ(members(&rb.b, m[2]), members(&fb.b, m[2]));
  EXPECT_EQ(point_at(&rb.b, members(&rb.b, m[2])[1])->y, 5.0);
}

// A file in inches placed in a millimetre run lands at its true size, and the run keeps its
// unit factor; the warning stays.
TEST(ExternalGco, OtherUnitsScaledToTheRuns) {
  fresh_run();
  testsupport::scratch_dir dir;
  write_part(dir.file("inch.vwr"), 25.4);
  ASSERT_EQ(run_options.units_factor, 1.0);
  facefix::fixture_block fb;
  add_point(&fb.b, 0, 0, 0);
  const int d = add_reference(&fb.b, dir.file("inch.vwr"));
  testsupport::run_log_capture log;
  ASSERT_EQ(resolve_external_references(&fb.b), 2);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_TRUE(log.has("Warning - External VWR file with different units !\n"));
  const std::vector<int> m = members(&fb.b, d);
  const gco::point* p = point_at(&fb.b, m[0]);
  EXPECT_NEAR(p->x, 25.4, 1e-12);
  EXPECT_NEAR(p->y, 50.8, 1e-12);
  EXPECT_NEAR(p->z, 76.2, 1e-12);
}

// The same code under the REZUR reader's name is no reference: no file is opened.
TEST(ExternalGco, OrigDetNameIgnored) {
  fresh_run();
  testsupport::scratch_dir dir;
  write_part(dir.file("part.vwr"));
  facefix::fixture_block fb;
  add_point(&fb.b, 0, 0, 0);
  const int d = add_reference(&fb.b, dir.file("part.vwr"), "ORIGDETNAME");
  testsupport::run_log_capture log;
  EXPECT_EQ(resolve_external_references(&fb.b), 0);
  EXPECT_EQ(fb.b.count, 2);
  EXPECT_TRUE(members(&fb.b, d).empty());
  EXPECT_FALSE(log.has("Found reference"));
}

// The replacing merge: same code and name replaced in place, the rest appended in order; a
// missing target is GCO error 1.
TEST(ExternalGco, MergeAttributesReplace) {
  facefix::fixture_block fb;
  const int a = add_point(&fb.b, 0, 0, 0), b = add_point(&fb.b, 1, 1, 1);
  add_int_attribute_u(&fb.b, a, 10, "ONE", 1);
  add_int_attribute_u(&fb.b, a, 20, "TWO", 2);
  add_int_attribute_u(&fb.b, b, 20, "TWO", 22);
  add_int_attribute_u(&fb.b, b, 20, "OTHER", 33);
  add_int_attribute_u(&fb.b, b, 10, "ONE", 11);
  ASSERT_EQ(merge_attributes_replace(&fb.b.slots[a].attrs, &fb.b.slots[b].attrs), 0);
  const attributes* l = fb.b.slots[a].attrs;
  ASSERT_EQ(l->count, 3);
  const struct {
    int code;
    const char* name;
    int value;
  } want[] = {{10, "ONE", 11}, {20, "TWO", 22}, {20, "OTHER", 33}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l->items[i].code, want[i].code);
    EXPECT_STREQ(l->items[i].name, want[i].name);
    EXPECT_EQ(l->items[i].values[0].i, want[i].value);
  }
  attributes* none = nullptr;
  EXPECT_EQ(merge_attributes_replace(&none, &fb.b.slots[b].attrs), -1);
  EXPECT_EQ(merge_attributes_replace(&fb.b.slots[a].attrs, &none), 0);
}
