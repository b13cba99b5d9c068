#include "framework/run_log.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "framework/run_log_xml.h"
#include "framework/run_state.h"

progress_log_rec progress_log;

namespace {

// What to do in the classified form when nothing follows the lead-in.
enum class empty_rule { unchanged, skip, prefixed };

struct message_class {
  int progress_log_rec::*sw;
  const char* prefix;          // classified form; null: no prefix
  const char* element;         // XML element word
  const char* const* lead_ins; // dropped lead-ins, null-terminated; null: none
  empty_rule empty;
  bool section_only;           // XML: only inside a section
  bool classify_first;         // header and option rows prefer the classified form
};

const char* const kInfoLeads[] = {"INFO : ", "INFO - ", "INFO: ", "INFO- ", "INFO  : ", "Info  - ",
                                  "<INFO> - ", "<INFO> : ", "<DIM_INFO> - ", "<DIM_INFO> : ",
                                  nullptr};
const char* const kErrorLeads[] = {"ERROR: ", "ERROR : ", "Error - ", "<INFO> - Error - ",
                                   "<INFO> - ", "<DIM_INFO> - Error - ", "<ERROR> - ", nullptr};
const char* const kWarnLeads[] = {"WARN : ", "WARN - ", "WARN: ", "WARN- ", "WARNING : ",
                                  "Warning - ", "WARNING: ", "WARNING- ", "<WARNING> - ",
                                  "<WARNING> : ", "WARNING FAIL", "INFO : Warning - ",
                                  "INFO [WARNING] ", "<ATTR> - ", "<INFO> - Warning - ", nullptr};
const char* const kDebugLeads[] = {"DEBUG: ", "INFO : ", "DEBUG ", "<CHCK>", "<DIM> - ",
                                   "<DIAGS> : ", "<INFO> - ", "<FEAT> : ", "<FEAT> - ",
                                   "<FONT> - ", "<ATTR> - ", "SKETCH : ", "<DIM_INFO> - ",
                                   "<DIM_INFO> : ", "<FONT_INFO> - ", "<SURF_CHCK> : ",
                                   "<DATUM INFO> - ", "<PATTERN_INFO> - ", nullptr};
const char* const kReadLeads[] = {"INFO : ", "<FEAT> - ", nullptr};
const char* const kWriteLeads[] = {"INFO : ", nullptr};

using L = progress_log_rec;
const message_class kInfo{&L::info, "INFO : ", "info", kInfoLeads, empty_rule::unchanged, true, false};
const message_class kError{&L::errors, "ERROR: ", "error", kErrorLeads, empty_rule::skip, false, false};
const message_class kWarn{&L::warnings, "WARN : ", "warn", kWarnLeads, empty_rule::skip, false, false};
const message_class kDebug{&L::debug, "DEBUG: ", "debug", kDebugLeads, empty_rule::skip, false, false};
const message_class kRead{&L::readents, "READ : ", "read", kReadLeads, empty_rule::skip, false, false};
const message_class kWrite{&L::writeents, "WRITE: ", "write", kWriteLeads, empty_rule::skip, false, false};
const message_class kOption{&L::options, "OPTS : ", "info", nullptr, empty_rule::unchanged, true, true};
const message_class kHeader{&L::header, "HDR : ", "info", nullptr, empty_rule::unchanged, false, true};
const message_class kFooter{&L::footer, "FTR  : ", "footer", nullptr, empty_rule::prefixed, false, false};
const message_class kList{&L::listents, "LIST : ", "list", nullptr, empty_rule::unchanged, false, false};
const message_class kBlank{&L::last_switch, nullptr, "blank", nullptr, empty_rule::unchanged, false, false};

// Length of the first lead-in (any case) that starts `text`, else 0.
std::size_t lead_in_length(const message_class& mc, const char* text) {
  if (!mc.lead_ins) return 0;
  for (const char* const* l = mc.lead_ins; *l; ++l) {
    std::size_t n = std::strlen(*l);
    if (strncasecmp(text, *l, n) == 0) return n;
  }
  return 0;
}

void put_text(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), progress_log.file);
}

void write_unchanged(const char* fmt, va_list args) { std::vfprintf(progress_log.file, fmt, args); }

void write_xml(const message_class& mc, const char* fmt, va_list args) {
  if (mc.section_only && progress_log.section == 0) return;
  if (&mc == &kOption) {
    write_option_element(fmt, args);
    return;
  }
  std::string text;
  if (util_vformat(text, fmt, args) < 0) return;
  cut_to_xml_buffer(text);
  if (&mc == &kList) {
    write_list_element(text);
    return;
  }
  const char* t = text.c_str();
  if (&mc == &kInfo && std::strlen(fmt) > 1 && *t == '\n') ++t;
  t += lead_in_length(mc, t);
  const char* element = mc.element;
  if (&mc == &kHeader && progress_log.section == 1) element = "head";
  progress_xml_element(element, t);
}

void write_classified(const message_class& mc, const char* fmt, va_list args) {
  if (!mc.prefix) {
    write_unchanged(fmt, args);
    return;
  }
  const char* rest = fmt + lead_in_length(mc, fmt);
  if (!*rest) {
    if (mc.empty == empty_rule::skip) return;
    if (mc.empty == empty_rule::unchanged) {
      write_unchanged(fmt, args);
      return;
    }
  }
  va_list copy;
  va_copy(copy, args);
  std::string line;
  int n = util_vformat(line, rest, copy);
  va_end(copy);
  if (n < 0) {
    write_unchanged(fmt, args);
    return;
  }
  line.insert(0, mc.prefix);
  // Header and option rows take this form even in an XML log; keep that document sound.
  put_text(progress_log.xml ? xml_safe_text(line.c_str()) : line);
}

int print_message(const message_class& mc, const char* fmt, va_list args) {
  const int on = progress_log.*mc.sw;
  progress_log.last_switch = on;
  if (!on || !progress_log.file || !fmt) return on;
  if (!progress_log.xml && !progress_log.classify) {
    write_unchanged(fmt, args);
  } else if (progress_log.classify && (mc.classify_first || !progress_log.xml)) {
    write_classified(mc, fmt, args);
  } else {
    write_xml(mc, fmt, args);
  }
  if (progress_log.file) std::fflush(progress_log.file);
  return on;
}

void progress_bar_marker(int read_state, int alt_state, const char* marker) {
  int& state = progress_log.progress_bar;
  if (state == read_state || state == alt_state) {
    std::fprintf(stderr, "%s\n", marker);
    std::fflush(stderr);
    ++state;
  }
}

void write_marker(const std::string& line, int section) {
  if (!progress_log.xml || !progress_log.file) return;
  put_text(line);
  std::fflush(progress_log.file);
  progress_log.section = section;
}

bool env_length_between(const char* name, std::size_t lo, std::size_t hi, std::string& out) {
  const char* v = std::getenv(name);
  if (!v) return false;
  std::size_t n = std::strlen(v);
  if (n < lo || n > hi) return false;
  out = v;
  return true;
}

bool fits_file_name(char c) {
  static const char kAllowed[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_{}[]#()%;.+-^~!=,' ";
  return c != '\0' && std::strchr(kAllowed, c) != nullptr;
}

}  // namespace

#define CLASS_PRINTER(fn, cls)             \
  int fn(const char* fmt, ...) {           \
    va_list ap;                            \
    va_start(ap, fmt);                     \
    int on = print_message(cls, fmt, ap);  \
    va_end(ap);                            \
    return on;                             \
  }

CLASS_PRINTER(progress_info, kInfo)
CLASS_PRINTER(progress_error, kError)
CLASS_PRINTER(progress_warn, kWarn)
CLASS_PRINTER(progress_debug, kDebug)
CLASS_PRINTER(progress_option, kOption)
CLASS_PRINTER(progress_header, kHeader)
CLASS_PRINTER(progress_footer, kFooter)
CLASS_PRINTER(progress_list, kList)
CLASS_PRINTER(progress_blank, kBlank)

int progress_read(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int on = print_message(kRead, fmt, ap);
  va_end(ap);
  progress_bar_marker(1, 11, "QV_Translation_Read");
  return on;
}

int progress_write(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int on = print_message(kWrite, fmt, ap);
  va_end(ap);
  progress_bar_marker(2, 21, "QV_Translation_Write");
  return on;
}

int screen_message(const char* fmt, ...) {
  const int on = progress_log.screenprint;
  progress_log.last_switch = on;
  if (!on || !fmt) return on;
  std::fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  int n = std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
  if (n <= 0) {
    std::printf("ERROR: using vprintf, return val %d\n", n);
    std::fflush(stdout);
  }
  return on;
}

void reset_progress_log() {
  if (progress_log.file) std::fclose(progress_log.file);
  if (progress_log.audit_file) std::fclose(progress_log.audit_file);
  progress_log = progress_log_rec{};
}

void set_progress_file_name() {
  std::string name;
  if (env_length_between("QVC_PROG_FILE", 2, 32767, name)) {
    progress_log.name = name;
    return;
  }
  std::string folder;
  if (!env_length_between("QVC_TEMP_DIR", 2, 32752, folder) &&
      !env_length_between("TEMP", 2, 32752, folder) &&
      !env_length_between("TMP", 2, 32752, folder))
    folder = "/tmp";
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  const char r = identity_read_format(), w = identity_write_format();
  char file[64];
  if (fits_file_name(r) && fits_file_name(w))
    std::snprintf(file, sizeof file, "qvcprogress%c%c.log", r, w);
  else
    std::snprintf(file, sizeof file, "qvcprogress_%d.log", static_cast<int>(getpid()));
  progress_log.name = folder + file;
}

int open_progress_file() {
  if (progress_log.file) close_progress_file();
  const char* name = progress_log.name.c_str();
  struct stat st;
  const bool exists = ::stat(name, &st) == 0;
  if (progress_log.append) {
    if (!exists) {
      screen_message("Failed To Append Progress File [%s] (dosnt exists)\n", name);
      return -1;
    }
    progress_log.file = std::fopen(name, "a");
    if (!progress_log.file) {
      screen_message("Failed To Append Progress File [%s] (permissions ?)\n", name);
      return -1;
    }
    return 0;
  }
  progress_log.file = std::fopen(name, "w");
  if (!progress_log.file) {
    screen_message("Failed To Open %s Progress File\n", exists ? "Existing" : "New");
    screen_message("Check permissions on file [%s]\n", name);
    return -1;
  }
  if (progress_log.xml) {
    std::fputs("<?xml version=\"1.0\" ?>\n<qv_progress>\n", progress_log.file);
    std::fflush(progress_log.file);
  }
  return 0;
}

int close_progress_file() {
  if (!progress_log.file) return 0;
  FILE* f = progress_log.file;
  progress_log.file = nullptr;
  return std::fclose(f) == 0 ? 0 : -1;
}

void progress_begin_read_leg(const char* name, const char* version) {
  write_marker("<qv_read_leg Name=\"" + xml_safe_text(name) + "\" Version=\"" +
                   xml_safe_text(version) + "\">\n",
               4);
}
void progress_end_read_leg() { write_marker("</qv_read_leg>\n", 0); }
void progress_begin_write_leg(const char* name, const char* version) {
  write_marker("<qv_write_leg Name=\"" + xml_safe_text(name) + "\" Version=\"" +
                   xml_safe_text(version) + "\">\n",
               6);
}
void progress_end_write_leg() { write_marker("</qv_write_leg>\n", 0); }
void progress_end() { write_marker("</qv_progress>\n", 0); }

int progress_vprint(FILE* file, const char* fmt, va_list args) {
  if (!file || !fmt) return -1;
  return std::vfprintf(file, fmt, args);
}

int util_vformat(std::string& out, const char* fmt, va_list args) {
  out.clear();
  if (!fmt) return -1;
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return -1;
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
    return n;
  }
  out.resize(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  return n;
}

std::string util_format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out;
  util_vformat(out, fmt, args);
  va_end(args);
  return out;
}

int write_text_line(FILE* file, const char* text) {
  if (!file || !text) return -1;
  return std::fprintf(file, "%s\n", text) < 0 ? -1 : 0;
}

int close_text_file(FILE* file) {
  if (file && file == progress_log.file) progress_log.file = nullptr;
  if (file && file == progress_log.audit_file) progress_log.audit_file = nullptr;
  if (!file || std::fclose(file) != 0) {
    progress_error("Error in close of text file\n");
    return -1;
  }
  return 0;
}

std::string util_asctime_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char buf[64];
  if (!localtime_r(&now, &local) || !asctime_r(&local, buf)) return "\n";
  return buf;
}

void print_time_stamp() { progress_info("  %s", util_asctime_now().c_str()); }

int open_feature_audit_file() {
  const char* name = std::getenv("QV_FEATURE_AUDIT_FILE");
  if (!name) return 0;
  if (progress_log.audit_file) {
    std::fclose(progress_log.audit_file);
    progress_log.audit_file = nullptr;
  }
  // Appending, also to an existing file, so earlier runs' records are kept.
  progress_log.audit_file = std::fopen(name, "a");
  if (!progress_log.audit_file) {
    progress_error("ERROR : No feature audit file available\n");
    progress_error("ERROR : Check permissions on file %s\n", name);
    return -1;
  }
  return 0;
}

int report_error_fail(const char* message) {
  progress_error("%s", message ? message : "");
  return -1;
}

void util_unpack_rgb(int packed, int rgb[3]) {
  rgb[0] = (packed >> 16) & 255;
  rgb[1] = (packed >> 8) & 255;
  rgb[2] = packed & 255;
}
