/*
 * Runs text helpers on literal inputs and compares each outcome with a written-out expectation.
 * Where many inputs go through the same checks, a local Case table holds them and a loop streams
 * the input into the failure text. In-place edits go through a private copy, and split results are
 * turned into a vector so that whole lists can be compared. Helpers that may have nothing to
 * return are checked through an optional, where no value differs from an empty string. The
 * environment tests change process-wide variables, so a fixture sets and removes them around each
 * test.
 */
#include "framework/string_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/generic_lists.h"
#include "testsupport/test_support.h"

namespace {

// Copies the list into a vector, so one EXPECT_EQ checks count, order and texts together and
// prints both sides on failure.
std::vector<std::string> items_of(const Generic_Str_List& list) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < list.getCount(); ++i) items.push_back(list.getItem(static_cast<int>(i)));
  return items;
}

// Edits a copy and returns it through c_str(), which cuts at the first terminator. The copy itself
// keeps its old size: after "banana" becomes "bnn" it still counts 6 characters, so comparing it
// directly would fail.
std::string edited(void (*edit)(char*), const std::string& text) {
  std::string copy = text;
  edit(copy.data());
  return copy.c_str();
}

TEST(StringEdits, InPlaceEditsOfCharTexts) {
  struct Case {
    void (*edit)(char*);
    std::string in, out;
  };
  // Bytes above 0x7F pass through the case changes, and the control filter drops 0x01 but keeps
  // 0x7F. The literal is split after \x01 because a hex escape would otherwise swallow the
  // following b as another digit.
  const Case cases[] = {
      {util_str_tolower, "AbC-9\xC9", "abc-9\xC9"},
      {str_to_lower, "XY", "xy"},
      {util_str_toupper, "aBc\xE9", "ABC\xE9"},
      {util_upper_case, "xy", "XY"},
      {[](char* t) { util_replace_char(t, '\\', '/'); }, "a\\b\\c", "a/b/c"},
      {[](char* t) { util_remove_char(t, 'a'); }, "banana", "bnn"},
      {util_remove_control_chars, "a\x01" "b\xC3\xA9" "c\x7F", "abc\x7F"},
      {util_strip_trailing_blanks, "ab  ", "ab"},
      {util_strip_trailing_blanks, "   ", ""},
      {util_strip_trailing_blanks, "", ""},
      {util_strip_leading_blanks, "  ab ", "ab "},
      {util_strip_quotes, "\"x y\"", "x y"},
      {util_strip_quotes, "\"", "\""},
      {util_strip_quotes, "\"x", "\"x"},
      {[](char* t) { util_strip_extension(t); }, "a.b.c", "a.b"},
      {[](char* t) { util_strip_extension(t); }, "abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(edited(c.edit, c.in), c.out) << c.in;
  util_str_tolower(nullptr);  // null texts are left alone
  // The cast names the char* form, as the same function name also accepts a std::string.
  util_strip_trailing_blanks(static_cast<char*>(nullptr));
}

// Unlike the buffer edits above, these must also shrink the string: EXPECT_EQ compares the size,
// so characters left behind the end would show.
TEST(StringEdits, StringOverloadsFixTheLength) {
  // Both the tab and the byte 0x80 have to go.
  std::string s = "a\tb\x80";
  util_remove_control_chars(s);
  EXPECT_EQ(s, "ab");
  s = "  x  ";
  util_strip_leading_blanks(s);
  util_strip_trailing_blanks(s);
  EXPECT_EQ(s, "x");
  s = "\"q\"";
  util_strip_quotes(s);
  EXPECT_EQ(s, "q");
  s = "part.prt";
  util_strip_extension(s);
  EXPECT_EQ(s, "part");
  util_remove_char(s, 'r');
  EXPECT_EQ(s, "pat");
}

// The texts are writable arrays because the split shortens them in place.
TEST(StringEdits, SplitLastAppendAndReplaceExtension) {
  char path[] = "a/b/c";
  std::string tail;
  EXPECT_EQ(util_split_last(path, &tail, '/'), 1);
  EXPECT_EQ(tail, "c");
  EXPECT_STREQ(path, "a/b");
  char word[] = "abc";
  // Without a separator the whole word moves to the tail and the text becomes empty, still with
  // result 1.
  EXPECT_EQ(util_split_last(word, &tail, '/'), 1);
  EXPECT_EQ(tail, "abc");
  EXPECT_STREQ(word, "");
  char other[] = "x.y";
  // A null tail gives 0, yet the text is cut all the same.
  EXPECT_EQ(util_split_last(other, nullptr, '.'), 0);
  EXPECT_STREQ(other, "x");

  std::string owned = "ab";
  EXPECT_EQ(util_append_text(owned, "cd"), 1);
  EXPECT_EQ(owned, "abcd");
  EXPECT_EQ(util_append_text(owned, ""), 0);
  std::string empty;
  // An empty target refuses the addition and stays empty, so this helper cannot start a text.
  EXPECT_EQ(util_append_text(empty, "x"), 0);
  EXPECT_EQ(empty, "");

  // Only the ending after the last dot changes; the dot in the directory name stays. A name
  // without an extension gains one, and an empty extension returns 0 and changes nothing.
  std::string name = "dir.v/part.x_t";
  EXPECT_EQ(util_replace_extension(name, "prt"), 1);
  EXPECT_EQ(name, "dir.v/part.prt");
  name = "part";
  EXPECT_EQ(util_replace_extension(name, "prt"), 1);
  EXPECT_EQ(name, "part.prt");
  EXPECT_EQ(util_replace_extension(name, ""), 0);
  EXPECT_EQ(name, "part.prt");
}

TEST(StringSearch, FindMeetsMatchesAtTheStartAndOverlaps) {
  struct Case {
    const char* text;
    const char* pattern;
    int find, contains;
  };
  // In "aaab" the pattern "aab" fails at index 0 on its third character and matches at index 1, so
  // the search must step back after a partial match. An empty pattern is contained but has no
  // position, which is why find and contains are separate columns.
  const Case cases[] = {
      {"abcd", "bc", 1, 1},  {"abcd", "ab", 0, 1},  {"aab", "ab", 1, 1},   {"aaab", "aab", 1, 1},
      {"abc", "x", -1, 0},   {"ab", "abc", -1, 0},  {"abc", "abc", 0, 1},  {nullptr, "a", -1, 0},
      {"abc", nullptr, -1, 0}, {"abc", "", -1, 1},
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, so the message substitutes a word.
    EXPECT_EQ(util_str_find(c.text, c.pattern), c.find) << (c.text ? c.text : "null") << " / " << (c.pattern ? c.pattern : "null");
    EXPECT_EQ(util_str_contains(c.text, c.pattern), c.contains) << (c.text ? c.text : "null");
  }
}

// The last argument is 1 for an exact comparison and 0 to ignore case. A prefix as long as the
// text does not count, just like the suffix, and two null texts are not equal.
TEST(StringSearch, PrefixSuffixAndCaseTests) {
  EXPECT_EQ(util_str_ends_with("abc", "abc", 1), 0);  // the suffix must be shorter
  EXPECT_EQ(util_str_ends_with("abc", "bc", 1), 1);
  EXPECT_EQ(util_str_ends_with("ABC", "bc", 1), 0);
  EXPECT_EQ(util_str_ends_with("ABC", "bc", 0), 1);
  EXPECT_EQ(util_str_ends_with(nullptr, "bc", 0), 0);
  EXPECT_EQ(util_str_starts_with("abc", "AB", 0), 1);
  EXPECT_EQ(util_str_starts_with("abc", "AB", 1), 0);
  EXPECT_EQ(util_str_starts_with("abc", "abc", 1), 0);
  EXPECT_EQ(util_str_equal_ci("Part_1", "pART_1"), 1);
  EXPECT_EQ(util_str_equal_ci("ab", "abc"), 0);
  EXPECT_EQ(util_str_equal_ci(nullptr, nullptr), 0);
}

// An empty text counts as all digits while null does not. In the letter-or-punctuation test a dot
// counts but a minus does not.
TEST(StringSearch, ClassTestsAndNumberScanners) {
  EXPECT_EQ(util_is_all_digits("0123"), 1);
  EXPECT_EQ(util_is_all_digits(""), 1);
  EXPECT_EQ(util_is_all_digits("12a"), 0);
  EXPECT_EQ(util_is_all_digits(nullptr), 0);
  EXPECT_EQ(util_has_alpha_or_punct("12-3"), 0);
  EXPECT_EQ(util_has_alpha_or_punct("1.2"), 1);
  EXPECT_EQ(util_has_alpha_or_punct("1x"), 1);
  EXPECT_EQ(util_is_blank(" \t\r\n"), 1);
  EXPECT_EQ(util_is_blank(" x"), 0);

  // n counts digit runs from 0: "ab12cd345" gives 12, then 345, then -1 for a run that does not
  // exist.
  struct Case {
    const char* text;
    int n, value;
  };
  // Seventy nines exceed int and are held at INT_MAX. Asking for run 1 must still give 5, so the
  // scanner has to consume the whole long run. The string must outlive the table, which stores
  // only its pointer.
  const std::string huge = "a" + std::string(70, '9') + "b5";
  const Case cases[] = {
      {"ab12cd345", 0, 12}, {"ab12cd345", 1, 345}, {"ab12cd345", 2, -1}, {"", 0, -1},
      {nullptr, 0, -1},     {"007", 0, 7},         {huge.c_str(), 0, INT_MAX}, {huge.c_str(), 1, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(util_nth_number(c.text, c.n), c.value) << (c.text ? c.text : "null");

  // Leading blanks, a sign and trailing text are accepted, and both overflow directions stop at
  // the int limits. A result of 0 can also mean that no number was found.
  EXPECT_EQ(util_atoi(" -12x"), -12);
  EXPECT_EQ(util_atoi("99999999999"), INT_MAX);
  EXPECT_EQ(util_atoi("-99999999999"), INT_MIN);
  EXPECT_EQ(util_atoi("x"), 0);
}

// EXPECT_FALSE here means no value was returned, so a caller must keep its original text when
// nothing matched. In the escape case the slash becomes one backslash, the single backslash
// becomes two and the pair becomes three.
TEST(StringMake, ReplacementsAndEscapes) {
  EXPECT_EQ(util_replace_all("xaby", "ab", "X"), "xXy");
  EXPECT_EQ(util_replace_all("aab", "ab", "X"), "aX");
  EXPECT_EQ(util_replace_all("abab", "ab", "long"), "longlong");
  EXPECT_EQ(util_replace_all("aaa", "aa", "b"), "ba");  // left to right, no overlap
  EXPECT_EQ(util_replace_all("a-b-", "-", ""), "ab");
  EXPECT_FALSE(util_replace_all("abc", "x", "y"));
  EXPECT_FALSE(util_replace_all("ab", "ab", "X"));  // the pattern must be shorter
  EXPECT_FALSE(util_replace_all("abc", "", "y"));
  EXPECT_FALSE(util_replace_all(nullptr, "a", "y"));

  EXPECT_EQ(util_replace_suffix("a.c", ".c", ".cpp"), "a.cpp");
  EXPECT_FALSE(util_replace_suffix("a.c", ".h", ".cpp"));
  EXPECT_FALSE(util_replace_suffix("a.c", ".c", nullptr));

  // A backslash followed by another is copied once; the last of a run is doubled.
  EXPECT_EQ(util_escape_backslashes("a/b\\c\\\\d"), "a\\b\\\\c\\\\\\d");
  EXPECT_FALSE(util_escape_backslashes(nullptr));
  EXPECT_EQ(util_wrap_text("x", "[", nullptr), "[x");
  EXPECT_EQ(util_wrap_text("x", "[", "]"), "[x]");
  EXPECT_FALSE(util_wrap_text(nullptr, "[", "]"));
  EXPECT_EQ(util_dup_with_room("ab", 10), "ab");
  // Two characters plus the requested room of 10 make 12.
  EXPECT_GE(util_dup_with_room("ab", 10)->capacity(), 12u);

  // Positions start at 0 and the last one is included, so 1 to 3 of "hello" is "ell"; an end past
  // the text is cut back. The default is returned without a newline, and a null default becomes an
  // empty text.
  EXPECT_EQ(util_substring_line("hello", 1, 3, "d"), "ell\n");
  EXPECT_EQ(util_substring_line("hello", 2, 99, "d"), "llo\n");
  EXPECT_EQ(util_substring_line("hello", 4, 3, "d"), "d");
  EXPECT_EQ(util_substring_line("hello", 0, 0, nullptr), "");
  EXPECT_EQ(util_substring_line(nullptr, 0, 3, "d"), "d");
}

TEST(StringMake, PathPieces) {
  EXPECT_EQ(util_dirname("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(util_dirname("dir\\file"), "dir");
  EXPECT_EQ(util_dirname("plain"), "plain");
  EXPECT_FALSE(util_dirname(nullptr));
  const char* path = "/a/b/c.txt";
  // The result points into the argument, at index 5 where "c.txt" starts, so it is valid only as
  // long as that text. EXPECT_EQ compares the addresses here.
  EXPECT_EQ(util_basename(path), path + 5);
  EXPECT_STREQ(util_basename("dir\\file"), "file");
  // No separator, or nothing after the last one, gives null, whereas util_dirname hands a plain
  // name back.
  EXPECT_EQ(util_basename("plain"), nullptr);
  EXPECT_EQ(util_basename("a/"), nullptr);
}

class StringEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    setenv("CADTEST_V", "val", 1);
    setenv("CADTEST_W", "other", 1);
    unsetenv("CADTEST_UNSET");
    // With the bare name unset, a lookup of the name in percent signs can succeed only through the
    // variable whose name contains them.
    unsetenv("CADTEST_ODD");
    setenv("%CADTEST_ODD%", "literal", 1);
  }
  void TearDown() override {
    unsetenv("CADTEST_V");
    unsetenv("CADTEST_W");
    unsetenv("%CADTEST_ODD%");
  }
};

TEST_F(StringEnvironment, GetenvStripsPercentSigns) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  // Text behind the closing sign is ignored, and a missing closing sign is accepted.
  const Case cases[] = {
      {"CADTEST_V", "val"},          {"%CADTEST_V%", "val"},     {"%CADTEST_V%a", "val"},
      {"%CADTEST_V%ab", "val"},      {"%CADTEST_V", "val"},      {"%CADTEST_UNSET%", std::nullopt},
      {"%CADTEST_ODD%", "literal"},  {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(util_getenv(c.name), c.value) << (c.name ? c.name : "null");

  // Two results are independent texts.
  std::optional<std::string> a = util_getenv("CADTEST_V"), b = util_getenv("CADTEST_W");
  // If both results shared one buffer, the second lookup would overwrite the first.
  EXPECT_EQ(*a + "/" + *b, "val/other");
}

TEST_F(StringEnvironment, ExpandEnvReplacesReferences) {
  struct Case {
    const char* text;
    std::optional<std::string> out;
  };
  // Unknown references and unpaired percent signs stay as written; empty and null texts give no
  // value.
  const Case cases[] = {
      {"a %CADTEST_V% b", "a val b"},
      {"%CADTEST_V%%CADTEST_W%", "valother"},
      {"%CADTEST_UNSET% z", "%CADTEST_UNSET% z"},
      {"50% off", "50% off"},
      {"tail %open", "tail %open"},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(util_expand_env(c.text), c.out) << (c.text ? c.text : "null");
}

TEST(StringSplit, SplittersTable) {
  using splitter = std::function<int(const char*, Generic_Str_List&)>;
  struct Case {
    const char* name;
    splitter split;
    const char* text;
    std::vector<std::string> items;
  };
  // These wrappers fix the comma, so splitters with and without a separator argument fit one
  // signature.
  auto to_list = [](const char* t, Generic_Str_List& l) { return util_split_to_list(t, l, ','); };
  auto keep_empty = [](const char* t, Generic_Str_List& l) { return util_split_keep_empty(t, l, ','); };
  auto append = [](const char* t, Generic_Str_List& l) { return util_append_fields(t, l, ','); };
  auto append_raw = [](const char* t, Generic_Str_List& l) { return util_append_fields_raw(t, l, ','); };
  // For a trailing comma, to_list drops all empty fields, keep_empty drops just the last one, and
  // append keeps even that. An empty text therefore still appends one empty field.
  const Case cases[] = {
      {"to_list", to_list, "a,,b", {"a", "b"}},
      {"to_list", to_list, ",a,", {"a"}},
      {"to_list", to_list, "ab\tcd,\r\ne\r\n", {"ab\tcd", "e"}},  // no byte of a field is lost
      {"to_list", to_list, "M\xC3\xBCller,x", {"M\xC3\xBCller", "x"}},
      {"to_list", to_list, "", {}},
      {"keep_empty", keep_empty, "a,,b", {"a", "", "b"}},
      {"keep_empty", keep_empty, ",a,", {"", "a"}},
      {"keep_empty", keep_empty, ",", {""}},
      {"append", append, "a,", {"a", ""}},
      {"append", append, "", {""}},
      {"append", append, "a,,b\r", {"a", "", "b"}},
      {"append_raw", append_raw, "a\t,b\r", {"a\t", "b\r"}},
      {"lines", util_split_lines, "l1\n\nl2\r\n", {"l1", "l2\r"}},
      {"quoted", util_split_quoted, "\"two words\"  plain", {"\"two words\"", "plain"}},
      {"quoted", util_split_quoted, " a\tb \"c", {"a\tb", "\"c"}},
  };
  for (const Case& c : cases) {
    Generic_Str_List list;
    // The stale entry must vanish, which proves that these splitters clear the list first.
    list.addTo("stale");
    if (std::string(c.name).rfind("append", 0) == 0) list.clear();  // the appenders keep the list
    EXPECT_EQ(c.split(c.text, list), static_cast<int>(c.items.size())) << c.name << " [" << c.text << "]";
    EXPECT_EQ(items_of(list), c.items) << c.name << " [" << c.text << "]";
  }

  Generic_Str_List kept;
  kept.addTo("x");
  util_append_fields("y", kept, ';');
  util_append_fields(nullptr, kept, ';');
  EXPECT_EQ(items_of(kept), (std::vector<std::string>{"x", "y"}));
}

TEST(StringEncode, Utf16ToUtf8) {
  std::string out = "junk";
  // The zero ends the text, as no length is passed. One, two and three bytes add up to the
  // expected 6.
  const char16_t three[] = {0x41, 0xE9, 0x20AC, 0};
  EXPECT_EQ(unicode_to_gco_chars(three, out), 6);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC");
  const char16_t pair[] = {0xD83D, 0xDE00, 0x7A, 0};  // U+1F600 then 'z'
  EXPECT_EQ(unicode_to_gco_chars(pair, out), 5);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80z");
  // A lone surrogate is encoded as three bytes like any other unit, and null input empties the
  // output.
  const char16_t lone[] = {0xDC00, 0};
  EXPECT_EQ(unicode_to_gco_chars(lone, out), 3);
  EXPECT_EQ(out, "\xED\xB0\x80");
  EXPECT_EQ(unicode_to_gco_chars(nullptr, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(util_wide_to_multibyte(three), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(util_wide_to_multibyte(nullptr), "");
}

TEST(StringServices, FileSizeAndAllocationCheck) {
  testsupport::scratch_dir dir;
  testsupport::write_file(dir.file("f"), std::string(1234, 'x'));
  EXPECT_EQ(util_file_size(dir.file("f").c_str()), 1234);
  // A missing file and a null name both report 0, the same as an empty file.
  EXPECT_EQ(util_file_size(dir.file("missing").c_str()), 0);
  EXPECT_EQ(util_file_size(nullptr), 0);

  int value = 0;
  EXPECT_EQ(util_check_alloc(&value, "routine"), 0);
  testing::internal::CaptureStdout();
  int result = util_check_alloc(nullptr, "read_part");
  // Pushes buffered output out before the capture is read.
  std::fflush(stdout);
  std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  EXPECT_NE(screen.find("* FATAL ERROR - Out of Memory in MALLOC *\n"), std::string::npos);
}

}  // namespace
