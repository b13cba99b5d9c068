#pragma once
// Keyword tables of the command-line parser: one row per keyword (or word family), its
// spellings, how a word is compared with it, and the action it takes. Used only by the
// parser's own files.

#include <array>
#include <span>
#include <string>

// How a command-line word is compared with a row's spellings.
enum class kw_match {
  two,          // as written or wholly in upper case
  any,          // any case
  any_onoff,    // any case, also with "_on"; a "no_" keyword also as "<plain>_off"
  lower,        // as written only
  exact,        // exactly the spellings listed, nothing else
  prefix,       // the word begins with a spelling, as written or in upper case
  prefix_exact, // the word begins with one of the listed spellings exactly
  first31,      // the first 31 characters equal those of a spelling
  // Families: a word that passes the gate is compared with the members; when no member
  // matches, the row's action runs (null: the word is ignored). Either way the row has
  // matched, which ends a first-match group.
  family_begins,        // gate: begins with a spelling, as written or in upper case
  family_contains,      // gate: contains a spelling, as written or in upper case
  family_begins_lower,  // gate: begins with a spelling as written
  family_first31,       // gate: first 31 characters equal
};

// The scan position of one cycle: `c` is the word the groups test; a keyword that takes
// a value moves it to its last value word.
struct kw_scan {
  int argc = 0;
  char** argv = nullptr;
  int c = 0;
  std::string* mask_file_name = nullptr;

  const char* word() const { return argv[c]; }
  // The word after the current one, or null at the end of the line.
  const char* next(int k = 1) const { return c + k < argc ? argv[c + k] : nullptr; }
  void consume(int n = 1) { c += n; }
};

using kw_action = void (*)(kw_scan&);

struct kw_row {
  kw_match match = kw_match::two;
  std::array<const char*, 4> names{};  // spellings; unused entries null
  kw_action action = nullptr;
  std::span<const kw_row> members{};   // family members
};

// How the rows of a group are tried, in their order.
enum class kw_group_mode {
  first_match,  // the first row that matches decides and ends the group
  // Every row is its own test, on the word at c when its turn comes: a row that consumes
  // a value has the following rows test that value word (seed seed_assy a.prt sets both).
  each_row,
};

struct kw_group {
  std::span<const kw_row> rows;
  kw_group_mode mode = kw_group_mode::first_match;
};

// The word equals the keyword as written or wholly in upper case.
bool kw_equal_two(const char* word, const char* keyword);
// 1 when the word matches the row's spellings (for a family: passes the gate).
bool kw_matches(const kw_row& row, const char* word);
// Runs the group at s (s.c may move past consumed values). 1 when a row took a word.
bool kw_run_group(const kw_group& group, kw_scan& s);

// The eleven groups in test order.
std::span<const kw_group> keyword_groups();

// Value helpers. Numbers are read as the C library reads them: an integer from the
// leading digits, a real from the leading numeric text, 0 when the word has none.
int kw_int(const char* word);
double kw_real(const char* word);
// 1 when the word begins with a number; [out] value.
bool kw_is_real(const char* word, double* value);

// Required text: consumes the next word into out (and sets *set). False when there is
// no next word (nothing changed).
bool kw_take_text(kw_scan& s, std::string& out, bool* set = nullptr);
// Optional number: consumes the next word when it is a number with lo < x < hi (or
// lo <= x when lo_inclusive); [out] value. False otherwise (nothing consumed).
bool kw_take_optional(kw_scan& s, double lo, double hi, double* value, bool lo_inclusive = false);

// Screen message of the parser (standard output, flushed at once).
void kw_say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Group arrays, defined in the table files.
extern const std::span<const kw_row> kw_group1;
extern const std::span<const kw_row> kw_group2;
extern const std::span<const kw_row> kw_group3;
extern const std::span<const kw_row> kw_group4;
extern const std::span<const kw_row> kw_group5;
extern const std::span<const kw_row> kw_group6;
extern const std::span<const kw_row> kw_group7;
extern const std::span<const kw_row> kw_group8;
extern const std::span<const kw_row> kw_group9;
extern const std::span<const kw_row> kw_group10;
extern const std::span<const kw_row> kw_group11;
// The REZUR writer keywords (c4simplify ... no_ext_strip) of mavrin's rows, which lumbra
// shares.
std::span<const kw_row> rezur_writer_keyword_rows();
// The log switches of group 2 (noprogress ... noprogress_xml), before the REZUR reader's.
std::span<const kw_row> log_switch_keyword_rows();
// mavrin's NX reader rows: those of group 2 after the log switches, group 3, and group 4
// before the REZUR writer's; tolvane shares them.
std::span<const kw_row> nx_reader_keyword_rows2();
std::span<const kw_row> nx_reader_keyword_rows3();
std::span<const kw_row> nx_reader_keyword_rows4();
// Value readers of the common and NX reader rows: each reads the word after the keyword
// into its option (or says it is missing) and consumes nothing; true when there was a
// word. tolvane's rows use them as they are, leaving the value for its later stages.
bool kw_read_surf_check_tol(kw_scan& s);
bool kw_read_xsec_org_adjust(kw_scan& s);
bool kw_read_pmi_assoc_limit(kw_scan& s);
bool kw_read_port_no(kw_scan& s);
// The option reset of the REZUR-writing programs' parsers: every option to its start value
// except the working-folder prefix of assembly node names (`c4x_absolute`), then assemblies
// concatenated and the log section 0.
void reset_options_for_rezur_writer();
