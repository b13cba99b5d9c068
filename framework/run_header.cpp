#include "framework/run_header.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

constexpr const char* kMakerLine = "Corvane Translators - batch CAD data translation";
constexpr const char* kProductWord = "Translator";

const char* or_empty(const char* s) { return s ? s : ""; }


// A frame is as wide as its longest line; every right-hand asterisk lines up with the
// border's last one.
struct frame {
  int width = 0;
  std::string border() const { return std::string(static_cast<std::size_t>(width) + 4, '*'); }
  int pad(const std::string& text) const { return width - static_cast<int>(text.size()) + 2; }
};

int text_width(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

std::string run_system_name() {
  struct utsname u;
  if (uname(&u) == 0 && u.sysname[0]) return u.sysname;
  return "Linux";
}

void print_run_header(const char* read_name, const char* read_version, const char* write_name,
                      const char* write_version, const char* translator_version, int count,
                      const char* const* labels, const char* const* values) {
  read_name = or_empty(read_name);
  read_version = or_empty(read_version);
  write_name = or_empty(write_name);
  write_version = or_empty(write_version);
  translator_version = or_empty(translator_version);
  const bool viewer = run_options.viewer != 0;

  std::string title;
  bool product_word = false;
  if (viewer) {
    if (std::strcmp(read_name, "GCO") == 0)
      title = util_format("%s%s Write Version %s", write_name, write_version, translator_version);
    else
      title = util_format("%s%s Read Version %s", read_name, read_version, translator_version);
  } else if (std::strncmp(read_name, "Creo", 4) == 0 && std::atoi(translator_version) <= 19) {
    title = util_format("%s%s - %s%s Version %s", read_name, read_version, write_name,
                        write_version, translator_version);
  } else {
    title = util_format("%s%s - %s%s %s Version %s", read_name, read_version, write_name,
                        write_version, kProductWord, translator_version);
    product_word = true;
  }
  const std::string maker = kMakerLine;
  frame f;
  f.width = std::max(text_width(title), text_width(maker));
  const std::string border = f.border();

  screen_message("\n");
  screen_message("  %s\n", border.c_str());
  screen_message("  * %s%*c\n", maker.c_str(), f.pad(maker), '*');
  screen_message("  * %s%*c\n", title.c_str(), f.pad(title), '*');
  screen_message("  %s\n", border.c_str());
  screen_message("\n");

  const std::string time_text = util_asctime_now();
  std::string time_attr = time_text;
  if (!time_attr.empty() && time_attr.back() == '\n') time_attr.pop_back();

  if (progress_log.xml) {
    if (progress_log.file) {
      std::string open = "<qv_header Translator=\"" + xml_safe_text(title.c_str()) + "\" Time=\"" +
                         xml_safe_text(time_attr.c_str()) + "\">\n";
      std::fputs(open.c_str(), progress_log.file);
      std::fflush(progress_log.file);
      progress_log.section = 1;
    }
  } else {
    progress_header("\n");
    progress_header("  %s\n", border.c_str());
    if (product_word) progress_header("  * %s%*c\n", maker.c_str(), f.pad(maker), '*');
    progress_header("  * %s%*c\n", title.c_str(), f.pad(title), '*');
    progress_header("  %s\n", border.c_str());
    progress_header("\n");
    progress_header("  %s", time_text.c_str());
    progress_header(" \n");
  }
  screen_message("  %s", time_text.c_str());
  screen_message(" \n");

  int label_width = 13;
  for (int i = 0; i < count; ++i)
    label_width = std::max(label_width, text_width(or_empty(labels ? labels[i] : nullptr)));

  screen_message("  Input \n");
  progress_header("  Input \n");
  for (int i = 0; i < count; ++i) {
    const char* label = or_empty(labels ? labels[i] : nullptr);
    const char* value = or_empty(values ? values[i] : nullptr);
    if (viewer && std::strstr(label, "GCO")) continue;
    const int pad = label_width - text_width(label) + 2;
    screen_message("    %s%*c %s\n", label, pad, ':', value);
    progress_header("    %s%*c %s\n", label, pad, ':', value);
  }
  if (!viewer) {
    const int pad = std::max(label_width - 12, 1);
    screen_message("    Progress File%*c: %s\n", pad, ' ', progress_log.name.c_str());
    progress_header("    Progress File%*c: %s\n", pad, ' ', progress_log.name.c_str());
  }
  screen_message(" \n");
  progress_header(" \n");
  if (progress_log.xml && progress_log.file) {
    std::fputs("</qv_header>\n", progress_log.file);
    std::fflush(progress_log.file);
    progress_log.section = 0;
  }
  std::fflush(stdout);
}

void print_system_info() {
  const std::string line = "  System Information   : " + run_system_name() + "\n";
  if (progress_log.file) {
    const int saved = progress_log.info;
    progress_log.info = 1;
    progress_info("\n");
    progress_info("%s", line.c_str());
    progress_log.info = saved;
  } else {
    screen_message("\n");
    screen_message("%s", line.c_str());
  }
}

int print_output_file_result(const char* output_type, const char* version_text,
                             const char* file_name, int number_of_files, int result_kind) {
  const char* type = or_empty(output_type);
  const char* version = or_empty(version_text);
  const bool read_errors = run_status.read_status != 0;
  std::string message;
  switch (result_kind) {
    case 0: message = util_format("Incomplete %s%s file created", type, version); break;
    case 2: message = util_format("No data written to %s%s file", type, version); break;
    case 3: message = util_format("Failure to write file data to %s%s", type, version); break;
    case 4:
      message = util_format("Complete %s%s file created but some solids may be open", type, version);
      break;
    case -3: message = util_format("%s%s file output with errors found", type, version); break;
    case -2: message = util_format("Incomplete %s%s file updated", type, version); break;
    case -1:
      message = read_errors
                    ? util_format("%s%s file updated - read errors in translation", type, version)
                    : util_format("%s%s file successfully updated", type, version);
      break;
    default: {
      // A GCO or viewer file is only an intermediate unless the viewer itself reads it.
      const bool keeps_success = (std::strcmp(type, "GCO") == 0 || std::strcmp(type, "VWR") == 0) &&
                                 run_options.viewer == 0;
      message = read_errors && !keeps_success
                    ? util_format("%s%s file created - read errors in translation", type, version)
                    : util_format("%s%s file successfully created", type, version);
      break;
    }
  }
  const bool show_name = file_name && result_kind != 2 && result_kind != 3;
  const std::string name = show_name ? file_name : "";
  const std::string files = number_of_files >= 2 ? util_format("%d Files created", number_of_files) : "";

  frame f;
  f.width = std::max({text_width(message), text_width(name), text_width(files)});
  const std::string border = f.border();

  // Same lines on the screen and, unless XML, in the run log.
  std::vector<std::string> lines;
  lines.push_back(util_format("  %s\n", border.c_str()));
  lines.push_back(util_format("  * %s%*c\n", message.c_str(), f.pad(message), '*'));
  if (show_name) lines.push_back(util_format("  * %s%*c\n", name.c_str(), f.pad(name), '*'));
  if (!files.empty()) lines.push_back(util_format("  * %s%*c\n", files.c_str(), f.pad(files), '*'));
  lines.push_back(util_format("  %s\n", border.c_str()));

  for (const std::string& l : lines) screen_message("%s", l.c_str());
  if (!progress_log.xml) {
    for (const std::string& l : lines) progress_footer("%s", l.c_str());
  } else if (progress_log.footer && progress_log.file) {
    std::string out = "<qv_foot Output_type=\"" + xml_safe_text(type) + "\" Version=\"" +
                      xml_safe_text(version) + "\" ";
    if (number_of_files >= 2) out += util_format("No_of_parts=\"%d\" ", number_of_files);
    out += "\n";
    if (file_name) out += "  Name=\"" + xml_safe_text(file_name) + "\"\n";
    out += "  Message=\"" + xml_safe_text(message.c_str()) + "\"/>\n";
    std::fputs(out.c_str(), progress_log.file);
    std::fflush(progress_log.file);
  }
  std::fflush(stdout);
  return 0;
}
