// Kernel attributes of written entities, read back from the kernel: the definitions found or
// made, face colour by colour kind, translucency, entity ids (unique per solid in JT mode),
// moniker data by surface or by face, and GUID tables whose UUIDs are random version-4 ones
// (the fixed fallback only when the source fails). The GCO box's slots have ids 100 + gco
// id; its kernel entities come from the topology writer.

#include "parasolid/bridge/attributes_ps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/topology_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// One attribute as the kernel holds it: integers, reals and the dump's strings item.
struct attr_read {
  // Stays false when the lookup fails or the entity has no such attribute; the other members are
  // then empty.
  bool found = false;
  std::vector<int> ints;
  std::vector<double> reals;
  std::string strings;  // e.g. ["","x"]; empty when none
};

// The strings item ("[...]") of the session dump's line for an entity; empty when none.
std::string dump_strings(int tag) {
  // The head holds the text " class " after the tag, so tag 12 does not match the line of tag 123.
  // It is compared only at line starts, since at moves on to the character after each newline.
  const std::string dump = psk_dump(), head = std::to_string(tag) + " class ";
  size_t at = 0;
  while (at < dump.size() && dump.compare(at, head.size(), head) != 0) {
    at = dump.find('\n', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  // On a last line without a newline the find gives npos; the length is then larger than what is
  // left and substr stops at the end of the dump.
  const std::string line = dump.substr(at, dump.find('\n', at) - at);
  const size_t key = line.find(" strings[");
  if (key == std::string::npos) return "";
  // The item ends at the first quote followed by a bracket, so a list without strings gives the
  // empty result. The 8 skips " strings" and keeps the opening bracket. For the item ["","x"] with
  // key at 0 the bracket is at 8 and end is 14, so 14 + 2 - 8 = 8 characters are taken.
  const size_t end = line.find("\"]", key);
  if (end == std::string::npos) return "";
  return line.substr(key + 8, end + 2 - (key + 8));
}

// Goes from entity and definition to the attribute, then to the lists of its integer, real and
// string fields. Integers and reals are read from the lists themselves, strings as text from the
// session dump, so tests compare them with the dump's quotes and brackets.
attr_read read_attr(int entity, int attdef) {
  attr_read r;
  int attrib = 0, ifail = 0;
  IDATEN(&entity, &attdef, &attrib, &ifail);
  // A missing attribute is a normal answer here, not a test failure, because several tests check
  // that nothing was attached.
  if (ifail != 0 || attrib == 0) return r;
  r.found = true;
  int il = 0, rl = 0, sl = 0;
  const int max_chars = 200;
  OUTATT(&attrib, &max_chars, &il, &rl, &sl, &ifail);
  EXPECT_EQ(ifail, 0);
  r.ints = fx_list_items(il);
  // n stays 0 if the count fails, so the vector is empty and the read below is skipped. Kernel
  // lists are numbered from 1, hence first.
  int n = 0;
  COLIST(&rl, &n, &ifail);
  r.reals.resize(static_cast<size_t>(n));
  const int first = 1;
  if (n > 0) GTRLLI(&rl, &first, &n, r.reals.data(), &ifail);
  r.strings = dump_strings(attrib);
  // The lists are kernel entities of their own, so they are deleted once their values have been
  // copied out.
  for (int l : {il, rl, sl}) DELENT(&l, &ifail);
  return r;
}

// Matches the whole strings item as the dump prints it, not a bare UUID: lower-case hex in braces,
// then the fixed second string. The third group must begin with 4 (the version) and the fourth
// with 8, 9, a or b (the variant bits 10).
const std::regex kGuid(
    "\\[\"\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}\","
    "\"Corvane Brundell\"\\]");

// Each test gets a fresh kernel session holding one box, written from GCO records. The bridge
// keeps its definitions, options and property table in globals, so these are reset both before and
// after a test.
struct attributes_ps : ::testing::Test {
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  // Points into fb, so it is valid as long as the fixture is.
  gco_block* b = &fb.b;
  facefix::fixture box;
  // The tags run body, shell, faces, loops, edges, vertices. edge_ids and vertex_ids hold the gco
  // ids in the same order as the edge and vertex parts of tags, so one index k serves both.
  std::vector<int> tags, edge_ids, vertex_ids;
  int nfaces = 0, nloops = 0, nedges = 0, nverts = 0;

  void SetUp() override {
    install_geometry_layer_services();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
    unsetenv("QVL_DEBUG");
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    box = facefix::add_box(b);
    ASSERT_GE(box.solid, 0);
    // Only topology is written here. The attribute definitions are left to each test, because the
    // mode, the debug variable and any fault must be in place before define_ps_attributes runs.
    ASSERT_EQ(create_brep_topology_ps(b, box.solid, &tags, &edge_ids, &vertex_ids, &nfaces,
                                      &nloops, &nedges, &nverts),
              0);
  }
  void TearDown() override {
    // A fault that was armed but never reached is dropped first, so it cannot strike while the
    // session stops.
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
    unsetenv("QVL_DEBUG");
  }
  int body() const { return tags[0]; }
  // Kernel tag of the k-th face of the box (one shell).
  int face_tag(int k) const { return tags[static_cast<size_t>(2 + k)]; }
  // Skips body, shell, faces and loops. With 6 faces and 6 loops, edge 0 is tags[14], and with 12
  // edges vertex 0 is tags[26].
  int edge_tag(int k) const { return tags[static_cast<size_t>(2 + nfaces + nloops + k)]; }
  int vertex_tag(int k) const {
    return tags[static_cast<size_t>(2 + nfaces + nloops + nedges + k)];
  }
  int face_id(int k) const { return box.faces[static_cast<size_t>(k)]; }
  // Read afresh on each call, because some tests change slot ids and the JT mode writes new ones
  // back.
  int slot_id(int gco_id) const { return b->slots[gco_id].id; }
  int surface_of(int face) const {
    return gco_record_of<gco::face>(b, face, GCO_FACE)->surfid;
  }
  // Asks the kernel by name, independently of the ps_attdef globals, so the two can be checked
  // against each other. Gives 0 when the lookup fails.
  static int attdef(const char* name) {
    const int length = static_cast<int>(std::string(name).size());
    int tag = 0, ifail = 0;
    ENDFNM(name, &length, &tag, &ifail);
    return ifail == 0 ? tag : 0;
  }
};

TEST_F(attributes_ps, definitions_are_found_or_made_with_their_classes_owners_and_fields) {
  EXPECT_EQ(define_ps_attributes(), 0);
  const struct {
    const char* name;
    int tag;
    int cls;
    std::vector<int> owners, fields;
  } defs[] = {
      {"QVL/HE_ID", ps_attdef_entity_id, 5801, {5004, 5002, 5001}, {5901}},
      {"MONIKER/BODY_ID_ATTRIB", ps_attdef_body_id, 5807, {5006}, {5901, 5901}},
      {"MONIKER/GUID_TABLE_ATTRIB", ps_attdef_guid_table, 5806, {5006}, {5903, 5903, 5901}},
      {"MONIKER/MONIKER_DATA_ATTRIB", ps_attdef_moniker_data, 5806, {5004, 5002, 5001},
       {5901, 5901, 5903}},
  };
  for (const auto& d : defs) {
    SCOPED_TRACE(d.name);
    ASSERT_NE(d.tag, 0);
    EXPECT_EQ(attdef(d.name), d.tag);
    PK_ATTDEF_ask_results r;
    ASSERT_EQ(PK_ATTDEF_ask(d.tag, &r), 0);
    EXPECT_EQ(r.attrib_class, d.cls);
    // Vectors are compared whole, so the order of owners and fields counts as well as their
    // values.
    EXPECT_EQ(std::vector<int>(r.owner_types, r.owner_types + r.n_owner_types), d.owners);
    EXPECT_EQ(std::vector<int>(r.field_types, r.field_types + r.n_field_types), d.fields);
    // The ask routine returns its name and arrays in kernel memory, which the caller has to free.
    PK_MEMORY_free(r.name);
    PK_MEMORY_free(r.owner_types);
    PK_MEMORY_free(r.field_types);
  }
  // The system's own appearance definitions are only looked up.
  EXPECT_EQ(ps_attdef_colour, attdef("SDL/ZUDO_COLOUR"));
  EXPECT_EQ(ps_attdef_translucency, attdef("SDL/ZUDO_TRANSLUCENCY"));
  // Without this the comparison of colour tags above would also hold if both were 0.
  EXPECT_NE(ps_attdef_colour, 0);
  EXPECT_EQ(ps_attdef_jt_property, 0);
  EXPECT_EQ(attdef("XT_ENTITY_ID"), 0);
  EXPECT_EQ(log.str(), "");

  // A second call finds what the first made.
  const int id_def = ps_attdef_entity_id;
  // Empties the call record so that it shows the second run alone; a CRATDF in it would mean a
  // definition was made twice.
  psk_clear_calls();
  EXPECT_EQ(define_ps_attributes(), 0);
  EXPECT_EQ(ps_attdef_entity_id, id_def);
  for (const psk_call_record& c : psk_calls()) EXPECT_NE(c.routine, "CRATDF");
}

TEST_F(attributes_ps, jt_mode_defines_its_own_entity_id_and_property) {
  // Set before the definitions are made, since the mode decides which entity-id name is used and
  // whether the JT property exists.
  entity_property_mode = 1;
  setenv("QVL_DEBUG", "1", 1);
  EXPECT_EQ(define_ps_attributes(), 0);
  EXPECT_EQ(ps_attdef_entity_id, attdef("XT_ENTITY_ID"));
  EXPECT_EQ(ps_attdef_jt_property, attdef("JT_ENTITY_PROP"));
  EXPECT_NE(ps_attdef_jt_property, 0);
  EXPECT_EQ(attdef("QVL/HE_ID"), 0);
  EXPECT_EQ(log.str(),
            "<ATTR> - NOTE. Body MONIKER/BODY_ID_ATTRIB attributes are being stored\n"
            "<ATTR> - NOTE. Body MONIKER/GUID_TABLE_ATTRIB attributes are being stored\n"
            "<ATTR> - NOTE. Body MONIKER/MONIKER_DATA_ATTRIB attributes are being stored\n");
  // Found the second time: the notes say so.
  const std::string before = log.str();
  EXPECT_EQ(define_ps_attributes(), 0);
  const std::string found =
      "<ATTR> - NOTE. Face/Edge XT_ENTITY_ID attributes are being stored\n"
      "<ATTR> - NOTE. Face/Edge JT_ENTITY_PROP attributes are being stored\n";
  // Only the start of what the second call logged is compared; notes after these two are not
  // checked.
  EXPECT_EQ(log.str().substr(before.size(), found.size()), found);
}

TEST_F(attributes_ps, a_definition_that_cannot_be_made_is_reported_and_left_out) {
  setenv("QVL_DEBUG", "1", 1);
  ASSERT_EQ(psk_fault("CRATDF", 1, 901, 0, 0), 0);  // the entity-id definition
  EXPECT_EQ(define_ps_attributes(), 0);
  EXPECT_EQ(ps_attdef_entity_id, 0);
  // One refused definition does not stop the later ones, and the call as a whole still returns 0.
  EXPECT_NE(ps_attdef_guid_table, 0);
  EXPECT_TRUE(log.has("Error 0 attempting to get QVL/HE_ID attribute tag\n"
                      "Error 901 creating attr type def for QVL/HE_ID \n"
                      "<ATTR> - NOTE. Face/Edge QVL/HE_ID attributes will NOT be stored\n"))
      << log.str();

  // Without the definition, faces get no id but keep their moniker data.
  EXPECT_EQ(add_ps_attributes(b, face_id(0), face_tag(0), -1), 0);
  // The name is unknown to the kernel here, so attdef gives 0 and the read ends as not found.
  EXPECT_FALSE(read_attr(face_tag(0), attdef("QVL/HE_ID")).found);
  EXPECT_TRUE(read_attr(face_tag(0), ps_attdef_moniker_data).found);
}

TEST_F(attributes_ps, face_colour_only_from_packed_rgb_kinds) {
  define_ps_attributes();
  // Kinds 9 and 100 carry the colour in the number itself as 0xRRGGBB. Kinds 5 and 0 are given the
  // same number as kind 9 to show that the kind decides, not the value.
  const struct {
    int kind;
    int number;
    bool coloured;
  } cases[] = {{9, 0x3366cc, true}, {100, 0xff0080, true}, {5, 0x3366cc, false},
               {1, 7, false}, {0, 0x3366cc, false}};
  ASSERT_GE(nfaces, 5);
  // Each case has a face of its own, so a colour attached for one cannot be found when the next is
  // read.
  for (int k = 0; k < 5; ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(add_colour_attr(b, face_id(k), c.kind, c.number), 0);
    EXPECT_EQ(add_ps_attributes(b, face_id(k), face_tag(k), -1), 0);
    const attr_read colour = read_attr(face_tag(k), ps_attdef_colour);
    ASSERT_EQ(colour.found, c.coloured);
    if (c.coloured) {
      ASSERT_EQ(colour.reals.size(), 3u);
      // 0x3366cc splits into 51, 102 and 204, which gives 0.2, 0.4 and 0.8.
      EXPECT_DOUBLE_EQ(colour.reals[0], ((c.number >> 16) & 255) / 255.0);
      EXPECT_DOUBLE_EQ(colour.reals[1], ((c.number >> 8) & 255) / 255.0);
      EXPECT_DOUBLE_EQ(colour.reals[2], (c.number & 255) / 255.0);
    }
    // Id and moniker whatever the colour.
    EXPECT_EQ(read_attr(face_tag(k), ps_attdef_entity_id).ints,
              std::vector<int>{slot_id(face_id(k))});
    EXPECT_TRUE(read_attr(face_tag(k), ps_attdef_moniker_data).found);
  }
}

TEST_F(attributes_ps, translucency_is_one_minus_the_material_opacity) {
  define_ps_attributes();
  ASSERT_EQ(set_material_property_attr(b, face_id(0), 100, 0.25, 6), 1);
  EXPECT_EQ(add_ps_attributes(b, face_id(0), face_tag(0), -1), 0);
  // 1 - 0.25 is exact in binary, so the reals can be compared for equality. Face 1 has no material
  // property and so gets no translucency at all, rather than a value of 0.
  EXPECT_EQ(read_attr(face_tag(0), ps_attdef_translucency).reals, std::vector<double>{0.75});
  EXPECT_EQ(add_ps_attributes(b, face_id(1), face_tag(1), -1), 0);
  EXPECT_FALSE(read_attr(face_tag(1), ps_attdef_translucency).found);
}

TEST_F(attributes_ps, every_topological_entity_carries_its_header_id) {
  define_ps_attributes();
  for (int k = 0; k < nedges; ++k)
    EXPECT_EQ(add_ps_attributes(b, edge_ids[static_cast<size_t>(k)], edge_tag(k), -1), 0);
  for (int k = 0; k < nverts; ++k)
    EXPECT_EQ(add_ps_attributes(b, vertex_ids[static_cast<size_t>(k)], vertex_tag(k), -1), 0);
  // Read back in a second pass, after everything is attached, so an id overwritten by a later call
  // would show.
  for (int k = 0; k < nedges; ++k)
    EXPECT_EQ(read_attr(edge_tag(k), ps_attdef_entity_id).ints,
              std::vector<int>{slot_id(edge_ids[static_cast<size_t>(k)])});
  for (int k = 0; k < nverts; ++k)
    EXPECT_EQ(read_attr(vertex_tag(k), ps_attdef_entity_id).ints,
              std::vector<int>{slot_id(vertex_ids[static_cast<size_t>(k)])});
  // Edges and vertices get no moniker data.
  EXPECT_FALSE(read_attr(edge_tag(0), ps_attdef_moniker_data).found);
  EXPECT_EQ(log.str(), "");
}

TEST_F(attributes_ps, moniker_data_by_surface_or_by_face) {
  define_ps_attributes();
  // A face whose slot id is negative is named by its gco id.
  b->slots[face_id(1)].id = -5;
  b->slots[surface_of(face_id(2))].id = -7;
  // Slot ids are used while they are not negative. The surface of face 2 has -7, so its gco id is
  // expected; face 1 has -5 and falls back in the same way when faces are named. Each case takes
  // another face, so no earlier data is read back.
  const struct {
    int surface_monikers;
    int k;
    int want;
  } cases[] = {
      {1, 0, slot_id(surface_of(face_id(0)))},
      {1, 2, surface_of(face_id(2))},
      {0, 3, slot_id(face_id(3))},
      {0, 1, face_id(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    ps_bridge_options.surface_monikers = c.surface_monikers;
    EXPECT_EQ(add_ps_attributes(b, face_id(c.k), face_tag(c.k), -1), 0);
    const attr_read m = read_attr(face_tag(c.k), ps_attdef_moniker_data);
    EXPECT_EQ(m.ints, (std::vector<int>{0, c.want}));
    EXPECT_EQ(m.strings, "[\"\"]");
  }
}

TEST_F(attributes_ps, guid_tables_hold_a_random_version_4_uuid_per_body) {
  define_ps_attributes();
  // A second solid's body of its own: the same box topology again.
  std::vector<int> tags2, e2, v2;
  int f2 = 0, l2 = 0, n2 = 0, w2 = 0;
  ASSERT_EQ(create_brep_topology_ps(b, box.solid, &tags2, &e2, &v2, &f2, &l2, &n2, &w2), 0);
  EXPECT_EQ(add_ps_attributes(b, box.solid, body(), -1), 0);
  EXPECT_EQ(add_ps_attributes(b, box.solid, tags2[0], -1), 0);
  const attr_read g1 = read_attr(body(), ps_attdef_guid_table);
  const attr_read g2 = read_attr(tags2[0], ps_attdef_guid_table);
  EXPECT_EQ(g1.ints, std::vector<int>{0});
  EXPECT_TRUE(std::regex_match(g1.strings, kGuid)) << g1.strings;
  EXPECT_TRUE(std::regex_match(g2.strings, kGuid)) << g2.strings;
  // Both bodies come from the same GCO solid, so the UUID cannot be derived from the solid's id;
  // each body draws its own.
  EXPECT_NE(g1.strings, g2.strings);
  EXPECT_EQ(g1.strings.find(PS_FALLBACK_UUID), std::string::npos);

  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(new_moniker_uuid());
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(log.str(), "");
}

TEST_F(attributes_ps, a_seeded_source_repeats_its_uuids) {
  seed_moniker_uuid_source(63);
  const std::string a = new_moniker_uuid(), b2 = new_moniker_uuid();
  seed_moniker_uuid_source(63);
  EXPECT_EQ(new_moniker_uuid(), a);
  // The second draw must repeat too: seeding restarts the whole sequence, and a and b2 differ
  // because each draw moves it on.
  EXPECT_EQ(new_moniker_uuid(), b2);
  EXPECT_NE(a, b2);
  seed_moniker_uuid_source(64);
  EXPECT_NE(new_moniker_uuid(), a);
  // new_moniker_uuid gives the bare UUID, so it is wrapped in the dump's form before matching.
  EXPECT_TRUE(std::regex_match("[\"{" + a + "}\",\"Corvane Brundell\"]", kGuid)) << a;
}

// A source that fills nothing and returns a non-zero code; the 5 reappears in the logged message.
int failing_source(unsigned char*) { return 5; }

TEST_F(attributes_ps, the_fallback_uuid_only_when_the_source_fails) {
  define_ps_attributes();
  set_moniker_uuid_source(failing_source);
  // The failure is logged, but the body still gets its table and the call returns 0.
  EXPECT_EQ(add_ps_attributes(b, box.solid, body(), -1), 0);
  EXPECT_EQ(log.str(), "ERROR : 5 generating UUID for monikers\n");
  const attr_read g = read_attr(body(), ps_attdef_guid_table);
  EXPECT_EQ(g.strings,
            "[\"{" + std::string(PS_FALLBACK_UUID) + "}\",\"Corvane Brundell\"]");
  // The fallback itself has the version-4 form, so the pattern cannot tell it from a random UUID;
  // tests have to compare with PS_FALLBACK_UUID as well.
  EXPECT_TRUE(std::regex_match(g.strings, kGuid));
  // A null source brings back a working one.
  set_moniker_uuid_source(nullptr);
  EXPECT_NE(new_moniker_uuid(), PS_FALLBACK_UUID);
}

TEST_F(attributes_ps, a_body_without_gco_faces_gets_moniker_data_per_kernel_face) {
  define_ps_attributes();
  // Made directly in the kernel, so there are no gco or slot ids to use and the moniker integer is
  // the kernel face tag itself.
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  EXPECT_EQ(add_body_moniker_attrs_ps(cube.body), 0);
  for (int f : cube.faces) EXPECT_EQ(read_attr(f, ps_attdef_moniker_data).ints,
                                     (std::vector<int>{0, f}));
  EXPECT_TRUE(std::regex_match(read_attr(cube.body, ps_attdef_guid_table).strings, kGuid));
  EXPECT_NE(psk_session_report().find("unfreed arrays 0\n"), std::string::npos);

  ASSERT_EQ(psk_fault("PK_BODY_ask_shells", 1, 9001, 0, 0), 0);
  EXPECT_EQ(add_body_moniker_attrs_ps(cube.body), -1);
  EXPECT_TRUE(log.has("Failed to retrieve shells for body " + std::to_string(cube.body) + ".\n"));
  // Here the shells are fetched and the faces then fail, so the shell array must be freed on the
  // way out. The unfreed count below checks that.
  ASSERT_EQ(psk_fault("PK_SHELL_ask_oriented_faces", 1, 9001, 0, 0), 0);
  EXPECT_EQ(add_body_moniker_attrs_ps(cube.body), -1);
  EXPECT_TRUE(log.has("Failed to retrieve faces for for shell "));
  EXPECT_NE(psk_session_report().find("unfreed arrays 0\n"), std::string::npos);
}

// ---- JT mode ----

struct attributes_jt : attributes_ps {
  void SetUp() override {
    // The base set-up comes first because it resets the mode and the property state and builds the
    // box that the row describes.
    attributes_ps::SetUp();
    entity_property_mode = 1;
    // The solid's row: faces and edges by gco and header id; the counter starts above
    // every id of the model.
    entity_property_row row;
    row.solid.gco_id = box.solid;
    row.solid.slot_id = slot_id(box.solid);
    int largest = 0;
    for (int i = 0; i < b->count; ++i) largest = std::max(largest, b->slots[i].id);
    for (int k = 0; k < nfaces; ++k)
      row.faces.push_back({face_id(k), slot_id(face_id(k)), 0, {}});
    for (int e : edge_ids) row.edges.push_back({e, slot_id(e), 0, {}});
    entity_property_table.push_back(row);
    unique_he_id_counter = largest;
    model_largest = largest;
    define_ps_attributes();
  }
  // Kept apart from unique_he_id_counter, which moves on with every new id, so tests can name the
  // expected ids as model_largest + 1 and so on.
  int model_largest = 0;
};

TEST_F(attributes_jt, faces_sharing_a_header_id_get_unique_ids) {
  const int row = find_entity_property_index(slot_id(box.solid));
  ASSERT_EQ(row, 0);
  // Faces 1 and 2 came from one source entity: the same header id.
  b->slots[face_id(1)].id = slot_id(face_id(0));
  b->slots[face_id(2)].id = slot_id(face_id(0));
  // The table entry of face 1 takes the shared id as well, while that of face 2 keeps its old one.
  // Both new ids still end up under faces[0], the first entry with that header id.
  entity_property_table[0].faces[1].slot_id = slot_id(face_id(0));
  std::set<int> ids;
  for (int k = 0; k < nfaces; ++k) {
    EXPECT_EQ(add_ps_attributes(b, face_id(k), face_tag(k), row), 0);
    const attr_read id = read_attr(face_tag(k), ps_attdef_entity_id);
    ASSERT_EQ(id.ints.size(), 1u);
    EXPECT_EQ(read_attr(face_tag(k), ps_attdef_jt_property).ints, id.ints);
    EXPECT_EQ(id.ints[0], slot_id(face_id(k)));  // written back to the slot
    ids.insert(id.ints[0]);
  }
  EXPECT_EQ(static_cast<int>(ids.size()), nfaces);
  // The first keeps its id, the later ones get new ids above every id of the model.
  EXPECT_EQ(slot_id(face_id(0)), 100 + face_id(0));
  EXPECT_EQ(slot_id(face_id(1)), model_largest + 1);
  EXPECT_EQ(slot_id(face_id(2)), model_largest + 2);
  EXPECT_EQ(entity_property_table[0].faces[0].new_ids,
            (std::vector<int>{model_largest + 1, model_largest + 2}));
  EXPECT_EQ(log.str(), "");
}

TEST_F(attributes_jt, unique_ids_by_type_and_entry) {
  const int face_he = slot_id(face_id(0)), edge_he = slot_id(edge_ids[0]);
  EXPECT_EQ(unique_he_id(GCO_EDGE, 0, edge_he), edge_he);
  // The first request for an id returns it unchanged; a second for the same edge id draws the next
  // value from the counter.
  EXPECT_EQ(unique_he_id(GCO_EDGE, 0, edge_he), model_largest + 1);
  EXPECT_EQ(unique_he_id(GCO_FACE, 0, face_he), face_he);  // faces and edges apart
  EXPECT_EQ(unique_he_id(GCO_FACE, 0, 99999), 99999);      // not in the row
  EXPECT_EQ(unique_he_id(GCO_FACE, 7, face_he), face_he);  // no such row
  EXPECT_EQ(unique_he_id(GCO_VERTEX, 0, 321), 321);
  EXPECT_EQ(log.str(), "ERROR Incorrect type finding unique he_id for he_id 321\n");
  // Of all the calls above only the repeated edge id used up a number; unknown ids, rows and types
  // come back unchanged.
  EXPECT_EQ(unique_he_id_counter, model_largest + 1);
}

TEST_F(attributes_jt, a_vertex_refusing_its_id_is_not_reported) {
  ASSERT_EQ(psk_fault("CREATT", 1, 357, 0, 0), 0);  // the entity id
  EXPECT_EQ(add_ps_attributes(b, vertex_ids[0], vertex_tag(0), 0), 0);
  // A refused entity id does not keep the vertex from getting its JT property.
  EXPECT_TRUE(read_attr(vertex_tag(0), ps_attdef_jt_property).found);
  // Counted from the moment the fault is armed: the first CREATT attaches the entity id, the
  // second the property. This time the kernel's code is returned, still without a message.
  ASSERT_EQ(psk_fault("CREATT", 2, 357, 0, 0), 0);  // the JT property: ends silently
  EXPECT_EQ(add_ps_attributes(b, vertex_ids[1], vertex_tag(1), 0), 357);
  EXPECT_EQ(log.str(), "");
  // A face's failure is reported under the JT name.
  ASSERT_EQ(psk_fault("CREATT", 1, 357, 0, 0), 0);
  add_ps_attributes(b, face_id(0), face_tag(0), 0);
  EXPECT_EQ(log.str(), "Error 357 attaching XT_ENTITY_ID attribute\n");
}

}  // namespace
