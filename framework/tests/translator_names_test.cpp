// The translator's names derived from its identity text.
#include <gtest/gtest.h>

#include <string>

#include "framework/run_state.h"

namespace {

// The tests write to the global translator_identity_record, so the run state is reset after each
// one.
struct TranslatorNames : ::testing::Test {
  void TearDown() override { reset_run_state(); }
};

TEST_F(TranslatorNames, FormatNamesJoinedAndTheVersionCharacters) {
  // Counting from 0, characters 3 and 4 give the version, and 6 and 7 choose the two names. In
  // "CTR4XQ0aGC" those are "4X", then '0' for Rezur and 'a' for GCO. A code without a name, such
  // as '?', gives Undefined.
  const struct {
    const char* identity;
    const char* name;
    const char* version;
  } cases[] = {
      {"CTRGCQa5UG", "GCO_UG", "GC"},
      {"CTR4XQ0aGC", "Rezur_GCO", "4X"},
      {"CTR4XQ05UG", "Rezur_UG", "4X"},
      {"abc12da6gh", "GCO_Parasolid", "12"},
      {"abcdefjiXX", "ProductView_ZododaDazor", "de"},
      {"abcdefmyXX", "ProE_Catia5", "de"},
      {"abcdefY1XX", "Catia6_Catia", "de"},
      {"abcdef2?XX", "IGES_Undefined", "de"},
      {"abcdefZzXX", "Undefined_Undefined", "de"},
      // Only the first ten characters are the identity.
      {"CTR4XQ0aGCmore", "Rezur_GCO", "4X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identity);
    translator_identity_record.identity = c.identity;
    EXPECT_EQ(set_translator_names(), 0);
    EXPECT_EQ(translator_identity_record.translator_name, c.name);
    EXPECT_EQ(translator_identity_record.version_text, c.version);
  }
}

TEST_F(TranslatorNames, ShortIdentityFailsAndLeavesNoNames) {
  // Lengths 0, 7 and 9. The last already holds the version and both codes, yet still fails for
  // want of a tenth character.
  for (const char* identity : {"", "CTR4XQ0", "CTR4XQ0aG"}) {
    SCOPED_TRACE(identity);
    // Sets real names first, so the empty strings below prove that the failing call cleared them.
    translator_identity_record.identity = "CTRGCQa5UG";
    ASSERT_EQ(set_translator_names(), 0);
    translator_identity_record.identity = identity;
    EXPECT_EQ(set_translator_names(), -1);
    EXPECT_EQ(translator_identity_record.translator_name, "");
    EXPECT_EQ(translator_identity_record.version_text, "");
  }
}

TEST_F(TranslatorNames, FormatCodeNameAppends) {
  std::string text = "read ";
  // Adds to the text already there, with no separator.
  format_code_name('a', text);
  format_code_name('\0', text);
  EXPECT_EQ(text, "read GCOUndefined");
}

}  // namespace
