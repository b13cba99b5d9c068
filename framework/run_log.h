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

// Closes open files and resets every field to its default (tests, end of run).
void reset_progress_log();

// Default progress file name from QVC_PROG_FILE, the temporary folder and the identity.
void set_progress_file_name();
// 0 when open, -1 when not (screen messages say why).
int open_progress_file();
// Closes the progress file (after progress_end). 0, or -1 when closing failed.
int close_progress_file();

// Class printers: each returns the value of its switch and flushes after the message.
int progress_info(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_error(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_warn(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_debug(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_read(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_write(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_option(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_header(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_footer(const char* fmt, ...) CAD_PRINTF(1, 2);
int progress_blank(const char* fmt, ...) CAD_PRINTF(1, 2);
// Entity-list printer of the entity report (switch listents).
int progress_list(const char* fmt, ...) CAD_PRINTF(1, 2);
// Standard output, switch screenprint.
int screen_message(const char* fmt, ...) CAD_PRINTF(1, 2);

// XML section markers; they write nothing unless the log is XML.
void progress_begin_read_leg(const char* name, const char* version);
void progress_end_read_leg();
void progress_begin_write_leg(const char* name, const char* version);
void progress_end_write_leg();
void progress_end();

// Writes one XML element <qv_name> text </qv_name>, escaping the text.
void progress_xml_element(const char* name, const char* text);

// Prints to a file, or formats into a string (-1 on a formatting error, else the length).
int progress_vprint(FILE* file, const char* fmt, va_list args);
int util_vformat(std::string& out, const char* fmt, va_list args);

// Writes the text and a newline.
int write_text_line(FILE* file, const char* text);
// Closes a text file; -1 (with a run-log error) when closing failed.
int close_text_file(FILE* file);

// "  <asctime>" through progress_info.
void print_time_stamp();
// Opens QV_FEATURE_AUDIT_FILE when set; 0 or -1.
int open_feature_audit_file();
// Writes the message through progress_error and returns -1.
int report_error_fail(const char* message);

void util_unpack_rgb(int packed, int rgb[3]);
// Latin-1 to UTF-8; empty for a null text.
std::string util_latin1_to_utf8(const char* text);
// 1 when the text is valid UTF-8 by the system's rule (also for a null text), else 0.
int util_is_valid_utf8(const char* text);
