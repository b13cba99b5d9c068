// Attribute definitions and attributes: system definitions, definition, attach, find, read
// back through KI lists and PK arrays, refusals, roll back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Runs the attribute routines against a bare face and body in a session of its own for each test.
// Helpers build integer lists, look names up and make definitions; the tests then attach values
// with CREATT and read them back through KI lists and PK arrays. Stopping the session frees every
// entity, so lists, definitions and attributes need no clean-up here, while arrays returned by PK
// calls are freed by hand and checked in the session report. Tags are only good within the test
// that made them.
struct attributes : ::testing::Test {
  int face = 0, body = 0;
  void SetUp() override {
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    // Bare owners: the attribute routines look only at the owner's class.
    body = psk_new(PSK_CLASS_BODY);
    face = psk_new(PSK_CLASS_FACE);
    psk_modify(face)->body = body;
  }
  void TearDown() override { psk_stop_session(); }
};

// Answers the tag of a new integer list, or 0 on an error. An empty vector skips PTINLI and gives
// an empty list, which the "no owners" refusal depends on.
int int_list(std::vector<int> v) {
  int type = PSK_LIST_INT, list = 0, err = 0, first = 1, n = static_cast<int>(v.size());
  CRLIST(&type, &list, &err);
  if (n) PTINLI(&list, &first, &n, v.data(), &err);
  return err ? 0 : list;
}

// An absent name comes back as 0 and is no failure, but an error word fails the test. Cases that
// expect an error therefore call ENDFNM directly.
int find(const char* name) {
  int def = -1, err = -1, len = static_cast<int>(std::strlen(name));
  ENDFNM(name, &len, &def, &err);
  EXPECT_EQ(err, 0) << name;
  return def;
}

// keys[i] is answered by lists[i], so the two arrays must stay in the same order. Each call makes
// three new lists and does not delete them, so the session can grow even when CRATDF refuses; do
// not expect equal dumps around it. The error word is left to the caller to check.
int define(const char* name, int cls, std::vector<int> owners, std::vector<int> fields,
           int* err) {
  int len = static_cast<int>(std::strlen(name));
  int keys[3] = {PSK_ATTDEF_OPT_CLASS, PSK_ATTDEF_OPT_OWNERS, PSK_ATTDEF_OPT_FIELDS};
  int lists[3] = {int_list({cls}), int_list(owners), int_list(fields)};
  int n = 3, def = -1;
  CRATDF(name, &len, &n, keys, lists, &def, err);
  return def;
}

TEST_F(attributes, system_definitions_are_found_with_the_readers_field_layouts) {
  struct { const char* name; std::vector<int> fields; } sys[] = {
      {"SDL/ZUDO_COLOUR", {PSK_FIELD_REAL, PSK_FIELD_REAL, PSK_FIELD_REAL}},
      {"SDL/ZUDO_TRANSLUCENCY", {PSK_FIELD_REAL}},
      {"SDL/ZUDO_NAME", {PSK_FIELD_STRING}},
      {"SDL/ZUDO_DENSITY", {PSK_FIELD_REAL}},
  };
  for (const auto& s : sys) {
    int def = find(s.name);
    ASSERT_NE(def, 0) << s.name;
    PK_ATTDEF_ask_results r;
    ASSERT_EQ(PK_ATTDEF_ask(def, &r), 0);
    EXPECT_STREQ(r.name, s.name);
    EXPECT_EQ(std::vector<int>(r.field_types, r.field_types + r.n_field_types), s.fields);
    // One PK_ATTDEF_ask hands out three separate arrays; leaving any of them out would break the
    // "unfreed arrays 0" check at the end of the test.
    PK_MEMORY_free(r.name);
    PK_MEMORY_free(r.owner_types);
    PK_MEMORY_free(r.field_types);
    int pk = 0;
    EXPECT_EQ(PK_ATTDEF_find(s.name, &pk), 0);
    EXPECT_EQ(pk, def);
  }
  // A name is the given number of characters; absent names answer 0 without error.
  int len = 15, def = -1, err = -1;
  // Only the first 15 of the 17 characters count, which spell the colour definition's name.
  ENDFNM("SDL/ZUDO_COLOURED", &len, &def, &err);
  EXPECT_EQ(def, find("SDL/ZUDO_COLOUR"));
  EXPECT_EQ(find("CORVANE_LABEL"), 0);
  len = 0;
  // def still holds the colour definition's tag from the call before, so the 0 expected below
  // shows that the refusal clears the output.
  ENDFNM("X", &len, &def, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  EXPECT_EQ(def, 0);
  EXPECT_NE(psk_session_report().find("unfreed arrays 0"), std::string::npos);
}

TEST_F(attributes, defined_attached_found_and_read_back) {
  int err = -1;
  int id_def = define("QVL/HE_ID", PSK_ATTRIB_CLASS_1,
                      {PSK_CLASS_FACE, PSK_CLASS_EDGE, PSK_CLASS_VERTEX}, {PSK_FIELD_INT}, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(find("QVL/HE_ID"), id_def);
  // The name alone decides: a shorter owner list does not make it a different definition.
  define("QVL/HE_ID", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE}, {PSK_FIELD_INT}, &err);
  EXPECT_EQ(err, PSK_ERR_DUPLICATE_ITEM);

  int guid_def = define("MONIKER/GUID_TABLE_ATTRIB", PSK_ATTRIB_CLASS_6, {PSK_CLASS_BODY},
                        {PSK_FIELD_STRING, PSK_FIELD_STRING, PSK_FIELD_INT}, &err);
  ASSERT_EQ(err, 0);

  // Entity id on the face: one integer.
  int one = 1, zero = 0, he_id = 4711;
  CREATT(&face, &id_def, &one, &he_id, &zero, nullptr, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  // GUID table on the body: two strings in one buffer, then an integer.
  std::string guid = "{0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0}", product = "Corvane Brundell";
  // The strings are joined with no separator; the lengths, 38 and 16, are what tells them apart.
  std::string buffer = guid + product;
  int lengths[2] = {static_cast<int>(guid.size()), static_cast<int>(product.size())};
  int two = 2;
  // Values go in grouped by kind, not in field order: the integer is passed first although it is
  // the third field. `zero` serves both as that integer's value and as the count of reals.
  CREATT(&body, &guid_def, &one, &zero, &zero, nullptr, &two, lengths, buffer.data(), &err);
  ASSERT_EQ(err, 0);
  // Colour on the face: three reals.
  int colour_def = find("SDL/ZUDO_COLOUR"), three = 3;
  double rgb[3] = {1.0, 0.5, 0.25};
  CREATT(&face, &colour_def, &zero, nullptr, &three, rgb, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);

  // KI reading: IDATEN, OUTATT into new lists, COLIST and GT*LI.
  int attrib = 0;
  IDATEN(&face, &colour_def, &attrib, &err);
  ASSERT_EQ(err, 0);
  ASSERT_NE(attrib, 0);
  int il = 0, rl = 0, sl = 0, n = -1, max = 30;
  // A list argument of 0 asks for a new list, and a tag there is refilled instead, so the three
  // must be 0 at this point.
  OUTATT(&attrib, &max, &il, &rl, &sl, &err);
  ASSERT_EQ(err, 0);
  COLIST(&rl, &n, &err);
  EXPECT_EQ(n, 3);
  double back[3] = {};
  // List positions count from 1: `one` is the starting position and `three` the number of reals
  // wanted.
  GTRLLI(&rl, &one, &three, back, &err);
  EXPECT_EQ(std::vector<double>(back, back + 3), std::vector<double>(rgb, rgb + 3));
  COLIST(&il, &n, &err);
  EXPECT_EQ(n, 0);

  // Into lists the caller made: refilled from position 1.
  int given = int_list({9, 9, 9, 9}), given_r = 0, given_s = 0, got = 0;
  IDATEN(&face, &id_def, &attrib, &err);
  OUTATT(&attrib, &max, &given, &given_r, &given_s, &err);
  ASSERT_EQ(err, 0);
  // The list held four 9s. A count of 1 shows that it was emptied first, not just overwritten at
  // position 1.
  COLIST(&given, &n, &err);
  EXPECT_EQ(n, 1);
  GTINLI(&given, &one, &one, &got, &err);
  EXPECT_EQ(got, he_id);

  // Strings come back whole, or not at all when longer than the caller allows.
  IDATEN(&body, &guid_def, &attrib, &err);
  // Without this reset, il and rl would still name the colour attribute's lists and those would be
  // refilled. With max at 30 the 38-character string is too long; 64 lets both through.
  il = rl = sl = 0;
  OUTATT(&attrib, &max, &il, &rl, &sl, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  EXPECT_EQ(sl, 0);
  max = 64;
  OUTATT(&attrib, &max, &il, &rl, &sl, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_get(sl)->strings, (std::vector<std::string>{guid, product}));

  // PK reading: the entity's attributes of a definition, its definition, an integer field.
  int count = 0, *attribs = nullptr;
  ASSERT_EQ(PK_ENTITY_ask_attribs(face, id_def, &count, &attribs), 0);
  ASSERT_EQ(count, 1);
  int def = 0;
  EXPECT_EQ(PK_ATTRIB_ask_attdef(attribs[0], &def), 0);
  EXPECT_EQ(def, id_def);
  int ni = 0, *ints = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_ints(attribs[0], 0, &ni, &ints), 0);
  ASSERT_EQ(ni, 1);
  EXPECT_EQ(ints[0], he_id);
  PK_MEMORY_free(ints);
  PK_MEMORY_free(attribs);
  // Definition 0 asks without naming a definition; the body carries just the GUID table.
  ASSERT_EQ(PK_ENTITY_ask_attribs(body, 0, &count, &attribs), 0);
  ASSERT_EQ(count, 1);
  // PK field numbers count from 0 over all the fields of the definition, so the integer after two
  // strings is field 2, not 0.
  EXPECT_EQ(PK_ATTRIB_ask_ints(attribs[0], 2, &ni, &ints), 0);
  EXPECT_EQ(ints[0], 0);
  PK_MEMORY_free(ints);
  EXPECT_EQ(PK_ATTRIB_ask_ints(attribs[0], 0, &ni, &ints), PSK_ERR_BAD_LIST_INDEX);  // a string
  PK_MEMORY_free(attribs);
  // Also shows that the refused call on the string field left no array behind.
  EXPECT_NE(psk_session_report().find("unfreed arrays 0"), std::string::npos);
}

TEST_F(attributes, refusals_change_nothing) {
  int err = -1;
  int id_def = define("QVL/HE_ID", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE}, {PSK_FIELD_INT}, &err);
  ASSERT_EQ(err, 0);
  std::string before = psk_dump();
  int one = 1, zero = 0, v = 5, list = int_list({1});
  double r = 1.0;
  struct { const char* what; int owner; int ni; int nr; } bad[] = {
      {"owner class not among the definition's", body, 1, 0},
      {"a list as owner", list, 1, 0},
      {"a real for an integer field", face, 0, 1},
      {"two integers for one field", face, 2, 0},
  };
  // Taken after `list` is made, because a new list is itself an entity and shows in the dump.
  before = psk_dump();
  for (auto b : bad) {
    // Two values, so that the row claiming two integers has both to read.
    int vals[2] = {v, v};
    CREATT(&b.owner, &id_def, &b.ni, vals, &b.nr, &r, &zero, nullptr, nullptr, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TOKEN) << b.what;
    EXPECT_EQ(psk_dump(), before) << b.what;
  }
  // A list tag as the definition gives a wrong class, while the same tag as the owner, above,
  // gives a bad token.
  CREATT(&face, &list, &one, &v, &zero, nullptr, &zero, nullptr, nullptr, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);

  // Each row breaks one rule and keeps the rest valid, so a refusal points to that rule.
  struct { const char* what; int cls; std::vector<int> owners, fields; } bad_defs[] = {
      {"class", 5802, {PSK_CLASS_FACE}, {PSK_FIELD_INT}},
      {"field type", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE}, {5904}},
      {"owner type", PSK_ATTRIB_CLASS_1, {PSK_LIST_INT}, {PSK_FIELD_INT}},
      {"no owners", PSK_ATTRIB_CLASS_1, {}, {PSK_FIELD_INT}},
  };
  for (const auto& b : bad_defs) {
    int def = define("NEW", b.cls, b.owners, b.fields, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TOKEN) << b.what;
    EXPECT_EQ(def, 0);
  }
  EXPECT_EQ(find("NEW"), 0);
  int len = 3, n = 1, key = 14204, l = int_list({1}), def = 0;
  // define() sends the same three keys each time, so another key needs a direct call.
  CRATDF("NEW", &len, &n, &key, &l, &def, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(attributes, roll_back_removes_definitions_and_attributes_made_after_the_mark) {
  int err = -1;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  std::string at_mark = psk_dump();
  int def = define("QVL/HE_ID", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE}, {PSK_FIELD_INT}, &err);
  int one = 1, zero = 0, v = 3;
  CREATT(&face, &def, &one, &v, &zero, nullptr, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  int il = 0, rl = 0, sl = 0, max = 0, attrib = 0;
  IDATEN(&face, &def, &attrib, &err);
  // max can be 0 because the definition has no string field. The lists made here are newer than
  // the mark, so roll back has to remove them too.
  OUTATT(&attrib, &max, &il, &rl, &sl, &err);
  ASSERT_EQ(err, 0);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  // The fixture's face and body predate the mark and stay; the equal dump also shows that the face
  // no longer carries the attribute.
  EXPECT_EQ(psk_dump(), at_mark);
  EXPECT_EQ(find("QVL/HE_ID"), 0);
  // Deleting the owner's attribute takes it off the owner.
  def = define("QVL/HE_ID", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE}, {PSK_FIELD_INT}, &err);
  CREATT(&face, &def, &one, &v, &zero, nullptr, &zero, nullptr, nullptr, &err);
  IDATEN(&face, &def, &attrib, &err);
  DELENT(&attrib, &err);
  EXPECT_EQ(err, 0);
  IDATEN(&face, &def, &attrib, &err);
  EXPECT_EQ(attrib, 0);
}

}  // namespace
