#pragma once
// The 3D PDF panel's options file as the loaded-part export reads it: its lines 5 to 7, and
// the argument lists made from its items (the run header's list and the write leg's
// argument vector). Every argument is one item of a vector, so none is put in quotes.

#include <string>
#include <vector>

// Lines 5 to 7 of the panel options file. Lines are read in pieces of at most 511
// characters (a longer line counts as more than one), the line end cut.
struct pdf_panel_lines {
  bool has_progress_file = false;
  std::string progress_file;  // line 5, one double quote at each end removed
  bool has_config = false;
  std::string config;         // line 6: the publishing configuration name
  bool has_value = false;
  std::string value_line;     // line 7 as written
  int value = 0;              // its leading decimal integer (0 when it has none)
};

// [out] lines: what lines 5 to 7 of the file at `path` hold. 0, or -1 when it cannot be
// opened (lines then as constructed).
int read_pdf_panel_lines(const char* path, pdf_panel_lines& lines);

// 1 when the configuration name asks for a configuration: not empty, not "default" in any
// case.
int names_pdf_config(const std::string& config);

// From item 1 on, an item longer than two characters that begins and ends with a double
// quote loses both.
void unquote_pdf_arguments(std::vector<std::string>& args);

// The run header's list: "Translator", then args from item 1, the item after each
// "progress_file" replaced by `child_progress`.
std::vector<std::string> make_pdf_header_list(const std::vector<std::string>& args,
                                              const std::string& child_progress);

// What the write leg's vector is made with besides the arguments.
struct pdf_write_leg_settings {
  std::string run_script;
  std::string write_leg_name;
  std::string gco_file;
  std::string child_progress;
  int debug_switch = 0;       // on: no "quiet"
  int xml = 0;                // "progress_xml", else "noprogress_xml"
  int hide_child_nodes = 2;   // 0 nothing added, 1 "off", 2 "auto"
  int sub_assy_colours = 0;   // on: no "no_sub_assy_colours"
};

// The write leg's argument vector from args (item 0 the program slot, 1 the NX part, 2 the
// output, then keywords): run script, write-leg name, "-i", the GCO file, "-o", the output,
// items 3 on (the item after a "progress_file" that is not the last becomes the child
// progress file), "quiet" unless the debug switch, "progress_xml"/"noprogress_xml",
// "views_geom_filter" "15" unless a digits-only value follows an item holding
// "views_geom_filter", the child-node mode and "no_sub_assy_colours". Empty when args has
// fewer than three items.
std::vector<std::string> make_pdf_write_vector(const std::vector<std::string>& args,
                                               const pdf_write_leg_settings& settings);
