#pragma once
// The NFIG file (the expanded NFIG report) as a table of nodes: one per figure instance
// not mapped to an external part, with a generated name, the instance's MIPTR, its
// property pairs and its member MIPTRs; and the connected-line labelling of route tracing.
//
// Node names follow the route kind of the running assembly-structure pass
// (assembly_route_kind), the grouping style and the assembly root name.

#include <cstdio>
#include <string>
#include <vector>

// Set by add_required_assembly_structure before a table is built: the root name and the
// route kind (1 piping, 2 HVAC, 3 electrical, 4 equipment, 5 structure; 0 none).
extern std::string assembly_root_name;
extern int assembly_route_kind;
extern int assembly_solid_library;

// Grouping style: the style keyword's 1-3, else 3 with routed grouping, else 0.
int nfig_grouping_style();

struct Nfig_File {
  // Reads the file at path into the table; a file that cannot be opened gives
  // "Unable to open file [%s]" (error) and an empty table.
  explicit Nfig_File(const char* path);

  // Reads the open file into the table. 0 when no file is open, else 1.
  int ProcessNfigFile();
  // Records the property pairs of the node being added from its NFIG line's words.
  void collectAttribs(const std::vector<std::string>& tokens);

  int getNodeCount() const { return static_cast<int>(node_names.size()); }
  // Name of node k; null when k is out of range.
  const char* getNodeName(int k) const;
  // MIPTR of node k; -1 when k is out of range.
  int getNodeMiptr(int k) const;
  // [out] pairs: node k's (name, value) pairs appended; nothing when k is out of range.
  void getNodeAttribs(int k, std::vector<std::string>& pairs) const;
  // [out] members: node k's member MIPTRs appended. Returns their number (0 out of range).
  int getNodeMembers(int k, std::vector<int>& members) const;

  std::string path;
  std::FILE* file = nullptr;  // open only while loading
  int package_counter = 0, piece_counter = 0, section_counter = 0, breakdown_counter = 0;
  std::vector<std::string> node_names;
  std::vector<int> node_miptrs;
  std::vector<int> member_miptrs;  // all nodes' members, node after node
  std::vector<int> member_counts;
  std::vector<int> attr_starts;    // in entries of attrs
  std::vector<int> attr_counts;    // in pairs
  std::vector<std::string> attrs;  // name, value, name, value, ...
};

// Name of the node whose NFIG line has the given words (quotes kept), unique within the
// table (a repeat gets "-MIPTR" and the third word, with two warnings). Advances the
// table's counters as the rules use them.
std::string make_nfig_node_name(Nfig_File& table, const std::vector<std::string>& tokens);

// The characters of line from the blank upwards, and tabs.
std::string copy_printable(const std::string& line);
// [in/out] text cut at its first '#'. 1 when something is left, else 0.
int strip_comment(std::string& text);
// [out] words: the blank- or tab-separated words of text appended; a double-quoted stretch
// is one word, quotes kept. (The framework's util_split_quoted empties its list and splits
// at blanks only.)
void split_nfig_words(const std::string& text, std::vector<std::string>& words);
// text without a leading and a trailing double quote when it has both (two or more
// characters), by util_strip_quotes; else text as it is.
std::string unquoted(std::string text);

// Gives label to line and to every line joined to it through node, and on through both
// ends of each line reached. [in/out] labels (-1 unlabelled), count entries; first and
// second: the end nodes of each line. Iterative, so long chains need no deep stack.
// 0, or -1 for null arrays or line outside 0..count-1 (labels untouched).
int label_connected_lines(int label, int line, int node, int count, int* labels, const int* first_nodes,
                          const int* second_nodes);
