// GCO character codes as NX drafting text, and the control-group count of such text.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/options.h"
#include "gco/char_codes.h"
#include "testsupport/run_log_capture.h"

namespace {

// A status of -1 doesn't mean that the text is missing: code 128 gives "C" with -1, and a code
// without any NX form gives the substitute character with -1.
struct ug_char_case {
  std::string text;
  int status;
};

// The NX form of every code from -1 to 300 as the character table gives it, built here
// from the table's own rows and ranges.
std::map<int, ug_char_case> expected_ug_text(bool kwq, char sub) {
  const std::string s(1, sub);
  std::map<int, ug_char_case> e;
  // Codes 128 to 148, 150, 164 to 176 and 200 match no branch and get their entries from the
  // symbols below. In the numbered range 151 becomes "<&1>" and 163 becomes "<&13>".
  for (int c = -1; c <= 300; ++c) {
    if (c < 32 || c == 149 || c >= 255)
      e[c] = {s, -1};
    else if (c <= 127 || (c >= 177 && c <= 199))
      e[c] = {std::string(1, static_cast<char>(c)), 0};
    else if (c >= 151 && c <= 163)
      e[c] = {"<&" + std::to_string(c - 150) + ">", 0};
    else if (c >= 201 && c <= 254)
      e[c] = kwq ? ug_char_case{std::string(1, static_cast<char>(c)), 0} : ug_char_case{s, -1};
  }
  // These three lie in the plain range, so they must be set after the loop to replace its single
  // characters with the escaped pairs.
  e[36] = {"$$", 0};
  e[60] = {"$<", 0};
  e[62] = {"$>", 0};
  const std::map<int, ug_char_case> symbols = {
      {128, {"C", -1}},        {129, {"$", -1}},      {130, {"<$s>", 0}},    {131, {"<O>", 0}},
      {132, {"<$t>", 0}},      {133, {"<#c>", 0}},    {134, {"<=", -1}},     {135, {"<%CLINE>", 0}},
      {136, {"u", -1}},        {137, {"<#b>", 0}},    {138, {"=>", -1}},     {139, {"<#d>", 0}},
      {140, {"O", -1}},        {141, {".", -1}},      {142, {"~", -1}},      {143, {"<#e>", 0}},
      {144, {"<#g>", 0}},      {145, {"<#h>", 0}},    {146, {"<J>", 0}},     {147, {"<(>", 0}},
      {148, {"<)>", 0}},       {150, {"<#f>", 0}},    {164, {"<&15>", 0}},   {165, {"<&14>", 0}},
      {166, {"X", -1}},        {167, {"<M>", 0}},     {168, {"<S>", 0}},     {169, {"<E>", 0}},
      {170, {"<P>", 0}},       {171, {"<%PLUS>", 0}}, {172, {"<%MINUS>", 0}}, {173, {"<&S>", 0}},
      {174, {"<&T>", 0}},      {175, {"<&F>", 0}},    {176, {"<&E>", 0}},    {200, {"<+>", 0}},
  };
  for (const auto& kv : symbols) e[kv.first] = kv.second;
  return e;
}

// Saves the two globals when constructed and restores them when the test ends, so it must be
// declared before a test changes either one.
struct ug_text_mode {
  int kwq = read_options.kwq;
  char sub = ug_substitute_char;
  ~ug_text_mode() {
    read_options.kwq = kwq;
    ug_substitute_char = sub;
  }
};

TEST(UgTextCodes, EveryCodeInBothModes) {
  ug_text_mode keep;
  for (const bool kwq : {false, true}) {
    // Two substitutes tell a substituted '$' from a real one: code 129 gives "$" in both runs,
    // while code 31 follows the setting.
    for (const char sub : {'$', '#'}) {
      read_options.kwq = kwq ? 1 : 0;
      ug_substitute_char = sub;
      for (const auto& kv : expected_ug_text(kwq, sub)) {
        // The filler text makes a call that writes nothing fail the comparison.
        char out[16] = "unwritten";
        EXPECT_EQ(gco_char_to_ug_text(kv.first, out), kv.second.status)
            << kv.first << " kwq " << kwq;
        EXPECT_EQ(std::string(out), kv.second.text) << kv.first << " kwq " << kwq;
        EXPECT_LE(std::string(out).size(), 8u);
      }
    }
  }
}

TEST(UgTextCodes, NamedCodes) {
  ug_text_mode keep;
  read_options.kwq = 0;
  ug_substitute_char = '$';
  struct row {
    int code;
    const char* text;
  };
  for (const row& r : {row{36, "$$"}, row{60, "$<"}, row{62, "$>"}, row{124, "|"}, row{164, "<&15>"},
                       row{165, "<&14>"}, row{200, "<+>"}, row{31, "$"}, row{255, "$"}, row{230, "$"}}) {
    char out[16];
    gco_char_to_ug_text(r.code, out);
    EXPECT_STREQ(out, r.text) << r.code;
  }
  read_options.kwq = 1;
  char out[16];
  EXPECT_EQ(gco_char_to_ug_text(230, out), 0);
  // The cast is needed because plain char may be signed, and 230 would then compare as -26.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 230);
  EXPECT_EQ(out[1], '\0');
}

TEST(UgTextCodes, ControlCharacterCount) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  struct row {
    const char* text;
    int count;
  };
  // The count includes the brackets. An unclosed group runs to the end of the text, so "a<b"
  // counts 2, and a lone '>' counts nothing but logs the warning. The fourth text adds up to 5 + 3
  // + 3 + 5 = 16, leaving out "ab".
  for (const row& r : {row{"<%CLINE>", 8}, row{"a<b", 2}, row{"a>b", 0}, row{"<&70><+>ab<+><&90>", 16},
                       row{"<C2.000>x", 8}})
    EXPECT_EQ(count_control_chars(r.text), r.count) << r.text;
  EXPECT_TRUE(log.has("<DIM> - Warning - Nested control chars in text string 'a>b'\n"));
}

}  // namespace
