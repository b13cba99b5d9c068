// The 3D PDF panel's options file: lines 5 to 7 and the argument lists made from it.

#include "programs/pellow/pdf_panel_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// The panel's reader takes lines in pieces of this many characters at most.
constexpr size_t kLinePiece = 511;

// The next piece of the file: up to kLinePiece characters or through a line end, which is
// cut (with a carriage return before it). False at the end of the file.
bool read_piece(FILE* f, std::string& piece) {
  piece.clear();
  int c = 0;
  // Tells an empty line from the end of the file: a lone line feed returns true with an empty
  // piece, while no character at all returns false.
  bool any = false;
  // The size is tested before the read, so no character is lost at the limit. A line of exactly
  // 511 characters leaves its line feed unread, and the next call returns that as an empty piece,
  // so the line counts as two.
  while (piece.size() < kLinePiece && (c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      return true;
    }
    piece += static_cast<char>(c);
  }
  return any;
}

// A sign or a blank makes the text fail, so "15" passes but "-1" and "15 " do not.
bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

int read_pdf_panel_lines(const char* path, pdf_panel_lines& lines) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  std::string piece;
  // A file with fewer than seven lines is no error: the result is still 0, and the has_ flags tell
  // which lines were reached.
  for (int n = 1; n <= 7 && read_piece(f, piece); ++n) {
    if (n == 5) {
      // Each end is handled by itself, so a quote at one end only is removed as well. The second
      // empty test matters for a line that is a single quote, which the first step has already
      // emptied.
      if (!piece.empty() && piece.front() == '"') piece.erase(0, 1);
      if (!piece.empty() && piece.back() == '"') piece.pop_back();
      lines.progress_file = piece;
      lines.has_progress_file = true;
    } else if (n == 6) {
      lines.config = piece;
      lines.has_config = true;
    } else if (n == 7) {
      lines.value_line = piece;
      // Text after the number is ignored: "12 abc" gives 12. has_value is set even when the line
      // holds no number.
      lines.value = static_cast<int>(std::strtol(piece.c_str(), nullptr, 10));
      lines.has_value = true;
    }
  }
  std::fclose(f);
  return 0;
}

int names_pdf_config(const std::string& config) {
  if (config.empty()) return 0;
  static const char kDefault[] = "default";
  // The array's size includes the terminating zero, so the length compared is 8 - 1 = 7. "Default"
  // passes on to the letter test, while "default " with a blank has 8 characters and names a
  // configuration.
  if (config.size() != sizeof(kDefault) - 1) return 1;
  for (size_t i = 0; i < config.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(config[i])) != kDefault[i]) return 1;
  return 0;
}

void unquote_pdf_arguments(std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    std::string& a = args[i];
    // An item of just two quotes is left alone, so this never produces an empty argument.
    if (a.size() > 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
  }
}

std::vector<std::string> make_pdf_header_list(const std::vector<std::string>& args,
                                              const std::string& child_progress) {
  std::vector<std::string> header{"Translator"};
  for (size_t i = 1; i < args.size(); ++i) {
    // The test on i keeps the program slot, item 0, from being taken as the keyword.
    const bool replaced = i > 1 && args[i - 1] == "progress_file";
    header.push_back(replaced ? child_progress : args[i]);
  }
  return header;
}

std::vector<std::string> make_pdf_write_vector(const std::vector<std::string>& args,
                                               const pdf_write_leg_settings& settings) {
  // Item 2 is needed for "-o". Item 1, the NX part, is not passed on, since the input given with
  // "-i" is the GCO file.
  if (args.size() < 3) return {};
  std::vector<std::string> v{settings.run_script, settings.write_leg_name, "-i",
                             settings.gco_file,   "-o",                    args[2]};
  bool filter_found = false;
  // A replaced value is not looked at as a keyword.
  bool replace_next = args[2] == "progress_file";
  for (size_t i = 3; i < args.size(); ++i) {
    if (replace_next) {
      v.push_back(settings.child_progress);
      replace_next = false;
      continue;
    }
    replace_next = args[i] == "progress_file";
    v.push_back(args[i]);
    // Only a usable value suppresses the default. "views_geom_filter" "3" does; with "abc" as the
    // value, both items are still passed and the pair with "15" is added behind them.
    if (args[i].find("views_geom_filter") != std::string::npos && i + 1 < args.size() &&
        all_digits(args[i + 1]))
      filter_found = true;
  }
  if (!settings.debug_switch) v.emplace_back("quiet");
  v.emplace_back(settings.xml ? "progress_xml" : "noprogress_xml");
  if (!filter_found) {
    v.emplace_back("views_geom_filter");
    v.emplace_back("15");
  }
  // Values other than 1 and 2 add nothing, not just 0.
  if (settings.hide_child_nodes == 1 || settings.hide_child_nodes == 2) {
    v.emplace_back("views_hide_child_nodes");
    v.emplace_back(settings.hide_child_nodes == 1 ? "off" : "auto");
  }
  if (!settings.sub_assy_colours) v.emplace_back("no_sub_assy_colours");
  return v;
}
