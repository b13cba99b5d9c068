#pragma once
// Free functions that edit, test, split and convert NUL-terminated byte texts, plus the
// file-size, allocation-check and white-space services that sit with them. Character
// classes are ASCII unless stated. Functions that edit in place change the argument and
// leave a null text alone. Functions that make a text return it as a std::string (an
// empty optional where the result can be "none"), so two results can be used together.

#include <optional>
#include <string>

class Generic_Str_List;

// ---- in-place edits --------------------------------------------------------------

// A-Z become a-z (two names, one behaviour).
void util_str_tolower(char* text);
void str_to_lower(char* text);
// a-z become A-Z (two names, one behaviour).
void util_str_toupper(char* text);
void util_upper_case(char* text);
// Every byte equal to `from` becomes `to`.
void util_replace_char(char* text, char from, char to);
// Removes every occurrence of `byte`, closing the gaps.
void util_remove_char(char* text, char byte);
void util_remove_char(std::string& text, char byte);
// Removes every byte below 32 and every byte from 128 to 255.
void util_remove_control_chars(char* text);
void util_remove_control_chars(std::string& text);
// Removes the blanks at the end (a text of blanks becomes empty).
void util_strip_trailing_blanks(char* text);
void util_strip_trailing_blanks(std::string& text);
// Removes the blanks at the start, moving the rest to the front.
void util_strip_leading_blanks(char* text);
void util_strip_leading_blanks(std::string& text);
// Removes a double quote at each end when the text has >= 2 bytes and both ends are quotes.
void util_strip_quotes(char* text);
void util_strip_quotes(std::string& text);
// Cuts the text at its last '.'. Returns 0.
int util_strip_extension(char* text);
int util_strip_extension(std::string& text);
// When `byte` occurs: [out] the part after its last occurrence, and the text is cut at
// that occurrence. Otherwise [out] the whole text and the text becomes empty.
// Returns 1 when `out` was given, else 0 (the text is edited either way; null: no change).
int util_split_last(char* text, std::string* out, char byte);
// [in/out] owned = owned followed by text, when both are non-empty: 1; else 0, untouched.
int util_append_text(std::string& owned, const char* text);
// [in/out] owned cut at its last '.' (if any), then "." and the extension: 1.
// 0 (untouched) when owned is empty or extension is null or empty.
int util_replace_extension(std::string& owned, const char* extension);

// ---- tests and searches ----------------------------------------------------------

// 1 when equal ignoring A-Z/a-z case; 0 when not or either is null.
int util_str_equal_ci(const char* a, const char* b);
// 1 when `suffix` is strictly shorter than `text` and ends it (byte for byte when
// `exact` != 0, else ignoring case); 0 otherwise or for null texts.
int util_str_ends_with(const char* text, const char* suffix, int exact);
// The same for the start of the text.
int util_str_starts_with(const char* text, const char* prefix, int exact);
// 1 when `pattern` occurs in `text`; 0 when not, either is null or text is shorter.
int util_str_contains(const char* text, const char* pattern);
// Start position of the first occurrence of `pattern` in `text` (a match at 0 and
// overlapping starts are found, as std::string::find); -1 when absent, when either is
// null or the pattern is empty.
int util_str_find(const char* text, const char* pattern);
// 1 when every byte is a decimal digit (also for ""); 0 otherwise or for null.
int util_is_all_digits(const char* text);
// 1 when some byte is a letter or a punctuation character other than '-'; else 0.
int util_has_alpha_or_punct(const char* text);
// 1 when the text is empty or only white space (isspace); a null text counts as blank.
int util_is_blank(const char* text);
// Value of the n-th run of decimal digits (from 0); -1 for null or "" or fewer runs.
// Runs too large for an int give INT_MAX.
int util_nth_number(const char* text, int n);
// atoi without undefined behaviour: leading blanks, a sign and digits; the value is
// clamped to the int range; 0 for null or no digits.
int util_atoi(const char* text);

// ---- made texts ------------------------------------------------------------------

// A copy of the text with room reserved for `extra` more bytes; none for null.
std::optional<std::string> util_dup_with_room(const char* text, int extra);
// '/' becomes one backslash; a backslash not followed by another is doubled. None for null.
std::optional<std::string> util_escape_backslashes(const char* text);
// prefix + text + suffix (a null prefix or suffix is left out); none for a null text.
std::optional<std::string> util_wrap_text(const char* text, const char* prefix, const char* suffix);
// text without `old_suffix` followed by `new_suffix`, when new_suffix is given and the
// text ends with old_suffix exactly (util_str_ends_with, exact); none otherwise.
std::optional<std::string> util_replace_suffix(const char* text, const char* old_suffix,
                                               const char* new_suffix);
// The text with every non-overlapping occurrence of `pattern` (found left to right, as
// util_str_find) replaced by `replacement`; none when nothing was found, an argument is
// null, or the pattern is empty or not shorter than the text.
std::optional<std::string> util_replace_all(const char* text, const char* pattern, const char* replacement);
// When text is set, n > 0 and start + 1 < length: at most n bytes from `start` and a
// line end; otherwise a copy of `default_text` ("" for null).
std::string util_substring_line(const char* text, int start, int n, const char* default_text);
// The path cut at its last separator ('/' or '\\'); the whole path without one; none
// for null.
std::optional<std::string> util_dirname(const char* path);
// Pointer into `path` just after its last separator ('/' or '\\'); null when there is
// none or it is the last byte.
const char* util_basename(const char* path);
// UTF-8 form of a NUL-terminated UTF-16 text, as unicode_to_gco_chars; "" for null.
std::string util_wide_to_multibyte(const char16_t* text);
// Value of an environment variable; none when unset or name is null. A name longer than
// two bytes that starts with '%' is first looked up without it, cut at a '%' found at
// its last, second-to-last or third-to-last byte; when that is unset, the full name.
std::optional<std::string> util_getenv(const char* name);
// The text with %NAME% references replaced by their values (unset ones copied as they
// stand; a blank ends a reference; an open reference at the end is copied). None for a
// null text or an empty result.
std::optional<std::string> util_expand_env(const char* text);

// ---- splitting into a Generic_Str_List -------------------------------------------
// Bytes outside 32-126 are skipped where stated: they never start or end a field, but
// one inside a field stays in it, so no byte of a field is lost. Each returns the
// list's count afterwards.

// Empties the list, then adds every non-empty field between separators.
int util_split_to_list(const char* text, Generic_Str_List& list, char separator);
// As util_split_to_list, but an empty field before a separator adds an empty text
// (a separator at the end adds nothing).
int util_split_keep_empty(const char* text, Generic_Str_List& list, char separator);
// Empties the list, then adds every non-empty line between line feeds (no skipping).
int util_split_lines(const char* text, Generic_Str_List& list);
// Empties the list, then adds every run of non-blank bytes; a double quote switches a
// quoted stretch on and off in which blanks belong to the field; quotes are kept.
int util_split_quoted(const char* text, Generic_Str_List& list);
// Keeps the list; adds every field, empty ones included (so a trailing separator or an
// empty text adds a final empty text); a null text adds nothing.
int util_append_fields(const char* text, Generic_Str_List& list, char separator);
// As util_append_fields without skipping any byte.
int util_append_fields_raw(const char* text, Generic_Str_List& list, char separator);

// ---- encodings and other services -------------------------------------------------

// [out] the UTF-8 form of the UTF-16 text: one byte below 0x80, two below 0x800, three
// for the rest of the BMP, four for a surrogate pair; a lone surrogate half is encoded
// as its own three bytes. Returns the byte count. A null text empties `out` and gives 0.
int unicode_to_gco_chars(const char16_t* text, std::string& out);
// File size in bytes from stat; 0 for null or when stat fails.
long long util_file_size(const char* name);
// 0 when `pointer` is set; else writes the out-of-memory banner to the screen and the
// error lines (naming `routine`) to the run log, and returns -1.
int util_check_alloc(const void* pointer, const char* routine);
