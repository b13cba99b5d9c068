#pragma once
// The run log (progress file): one printer per message class, each with its own switch,
// writing plain, classified or XML lines. Printers take a literal printf format; outside
// text goes in only as a %s argument. Messages before the log exists go to standard output.

#include <cstdarg>
#include <cstdio>
#include <string>

#define CAD_PRINTF(f, a) __attribute__((format(printf, f, a)))

struct progress_log_rec {
  FILE* file = nullptr;
  std::string name;     // progress file name
  int append = 0;       // append_progress_file
  int xml = 0;          // progress_xml
  int classify = 0;     // classify
  int section = 0;      // XML section: 0 none, 1 header, 3 options, 4 read leg, 6 write leg
  // class switches
  int header = 1, footer = 1, listents = 1, readents = 1, writeents = 1;
  int errors = 1, warnings = 1, info = 1, debug = 0, options = 1, screenprint = 1;
  int last_switch = 0;  // switch of the last printer called; progress_blank follows it
  int progress_bar = 0; // 1, 11, 21 as set by the keywords; advanced by the markers
  FILE* audit_file = nullptr;  // feature audit file
};
extern progress_log_rec progress_log;

// Closes the progress and audit files and resets every field to its default (tests, end
// of run).
void reset_progress_log();

// Sets progress_log.name to the default: QVC_PROG_FILE when 2..32767 characters long, else
// <temp folder>/qvcprogress<r><w>.log from the identity's format characters (or
// qvcprogress_<pid>.log when they are unfit for a file name). The temp folder is the first
// of QVC_TEMP_DIR, TEMP, TMP that is 2..32752 characters long, else "/tmp".
void set_progress_file_name();
// Opens progress_log.name: appends when progress_log.append is set (the file must exist),
// else creates or empties it (an XML log then starts with its declaration and root tag).
// Returns 0 when open, -1 when not (screen messages say why; progress_log.file stays null).
int open_progress_file();
// Closes the progress file (after progress_end). 0 (also when none was open), or -1 when
// closing failed. progress_log.file is null afterwards either way.
int close_progress_file();

// Class printers: each returns the value of its switch and flushes after the message.
// With the switch off, no open file or a null format they write nothing. Every printer
// records its switch in progress_log.last_switch.
int progress_info(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_error(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_warn(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_debug(const char* fmt, ...) CAD_PRINTF(1, 2);
// Read- and write-leg entity messages; they also drive the progress-bar markers on stderr.
int progress_read(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_write(const char* fmt, ...) CAD_PRINTF(1, 2);
// Option table row "| name | value | description |\n". In the XML form only the value cell
// is formatted with the arguments, so conversions belong in the value cell only.
int progress_option(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_header(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_footer(const char* fmt, ...) CAD_PRINTF(1, 2);
// Writes only when the last printer called had its switch on; returns that switch.
int progress_blank(const char* fmt, ...) CAD_PRINTF(1, 2);
// Entity-list printer of the entity report (switch listents). In the XML form a row of the
// entity table becomes one qv_list element cut at the table's fixed columns.
int progress_list(const char* fmt, ...) CAD_PRINTF(1, 2);
// Standard output, switch screenprint.
int screen_message(const char* fmt, ...) CAD_PRINTF(1, 2);

// XML section markers; they write nothing unless the log is XML and open.
void progress_begin_read_leg(const char* name, const char* version);
void progress_end_read_leg();
void progress_begin_write_leg(const char* name, const char* version);
void progress_end_write_leg();
void progress_end();

// Writes one XML element "<qv_name> text </qv_name>" to the progress file, escaping the
// text; one trailing newline is dropped, control characters become spaces (reported on
// standard output) and a text that is not valid UTF-8 is taken as Latin-1. `name` is a
// literal element word. Nothing is written for a null or empty text or without a file.
void progress_xml_element(const char* name, const char* text);

// The text made safe for XML content or a double-quoted attribute: & < > ' " as entities,
// control characters other than tab, newline and carriage return as spaces, and a text
// that is not valid UTF-8 converted from Latin-1. "" for a null text.
std::string xml_safe_text(const char* text);

// Prints to a file (result of vfprintf; -1 for a null file or format), or formats into a
// string (-1 on a formatting error with `out` emptied, else the length).
int progress_vprint(FILE* file, const char* fmt, va_list args);
int util_vformat(std::string& out, const char* fmt, va_list args);
// util_vformat into a returned string ("" on a formatting error).
std::string util_format(const char* fmt, ...) CAD_PRINTF(1, 2);

// Writes the text and a newline. 0, or -1 (null file or text, or a write error).
int write_text_line(FILE* file, const char* text);
// Closes a text file; -1 (with a run-log error) when closing failed or the file is null.
// Closing the progress file itself through here also clears progress_log.file.
int close_text_file(FILE* file);

// The local date and time in the C library's asctime form, ending with a newline.
std::string util_asctime_now();
// "  <asctime>" through progress_info.
void print_time_stamp();
// Opens QV_FEATURE_AUDIT_FILE for appending (created when missing) into
// progress_log.audit_file when the variable is set; 0 (also when unset), or -1 with two
// run-log errors. Existing records are kept.
int open_feature_audit_file();
// Writes the message through progress_error and returns -1.
int report_error_fail(const char* message);

// [out] rgb: red bits 16-23, green 8-15, blue 0-7 of the packed colour.
void util_unpack_rgb(int packed, int rgb[3]);
// Latin-1 to UTF-8 (bytes from 128 become two bytes); empty for a null text.
std::string util_latin1_to_utf8(const char* text);
// 1 when every lead byte of 0xC0 and above is followed by its 1, 2 or 3 bytes of
// 0x80-0xBF and no such byte stands alone (also for a null text), else 0.
int util_is_valid_utf8(const char* text);
