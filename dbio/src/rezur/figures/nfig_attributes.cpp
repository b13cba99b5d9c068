/*
 * Reads an NFIG report into a table of nodes with names, numbers, attribute pairs and members, and
 * separately labels connected lines. Constructing an Nfig_File does the whole read: each line is
 * cleaned and cut into words, and a node line goes through make_nfig_node_name and collectAttribs.
 * The results lie in vectors kept in step by node, from which the getters take their slices. Names
 * depend on the assembly globals and read_options, so these must be set before construction.
 */
#include "dbio/src/rezur/figures/nfig_attributes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"

// Name parts are cut out of this root by position. assembly_route_kind picks the scheme: 3
// electrical, 4 layout, 5 structure, and others the plain fallback.
std::string assembly_root_name;
int assembly_route_kind = 0;
int assembly_solid_library = 0;

int nfig_grouping_style() {
  // A data_style of 1 to 3 wins over routed_grouping. Other values fall through: 7 gives 3 with
  // grouping on and 0 with it off.
  if (read_options.data_style >= 1 && read_options.data_style <= 3) return read_options.data_style;
  return read_options.routed_grouping ? 3 : 0;
}

// ---- text routines --------------------------------------------------------------------

std::string copy_printable(const std::string& line) {
  // Drops the line feed that fgets leaves and the other control characters below the space, except
  // the tab. The cast keeps bytes above 127, which as signed char would compare below the space.
  std::string out;
  for (char c : line)
    if (static_cast<unsigned char>(c) >= ' ' || c == '\t') out.push_back(c);
  return out;
}

int strip_comment(std::string& text) {
  // The first # cuts the text, also between quotes. A line of blanks still returns 1 and then
  // yields no words.
  const size_t hash = text.find('#');
  if (hash != std::string::npos) text.erase(hash);
  return text.empty() ? 0 : 1;
}

void split_nfig_words(const std::string& text, std::vector<std::string>& words) {
  // Words are added to what the vector already holds. Quotes stay in the word until unquoted takes
  // them off: NAME "A 1" gives two words, the second with its quotes.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      // Blanks inside quotes do not end the word; an unclosed quote runs to the end of the text.
      if (text[i] == '"') quoted = !quoted;
      word.push_back(text[i++]);
    }
    words.push_back(std::move(word));
  }
}

std::string unquoted(std::string text) {
  util_strip_quotes(text);
  return text;
}

// ---- node names -----------------------------------------------------------------------

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Up to n characters of s from pos; fewer, or none, when s ends sooner.
std::string part_of(const std::string& s, size_t pos, size_t n) { return pos < s.size() ? s.substr(pos, n) : ""; }

// Values of every word equal to key: the following word, quotes off.
std::vector<std::string> values_of(const std::vector<std::string>& t, const char* key) {
  // Looks at each position, not just at keyword places, and stops one short of the end, since the
  // last word has no follower.
  std::vector<std::string> v;
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == key) v.push_back(unquoted(t[i + 1]));
  return v;
}

// Position of the first "da" of the root name, else of "DA"; npos when neither.
size_t da_marker(const std::string& root) {
  size_t m = root.find("da");
  return m != std::string::npos ? m : root.find("DA");
}

size_t first_letter(const std::string& root, char lower) {
  // A lower-case match anywhere beats an earlier capital: 'u' in U12u3 gives 3, not 0.
  size_t m = root.find(lower);
  return m != std::string::npos ? m : root.find(static_cast<char>(std::toupper(static_cast<unsigned char>(lower))));
}

void fallback_parts(const std::vector<std::string>& t, std::vector<std::string>& parts) {
  // NFIG MIPTR 12 NAME "PUMP" gives the parts 12 and PUMP. With route kind 4 and a root name
  // starting with 30, the root name takes the place of the 12.
  if (assembly_route_kind == 4 && assembly_root_name.compare(0, 2, "30") == 0)
    parts.push_back(assembly_root_name);
  else if (t.size() >= 3)
    parts.push_back(t[2]);
  if (t.size() >= 5 && t[3] == "NAME") parts.push_back(unquoted(t[4]));
}

void append_all(std::vector<std::string>& parts, const std::vector<std::string>& values) {
  parts.insert(parts.end(), values.begin(), values.end());
}

void electrical_parts(Nfig_File& table, const std::vector<std::string>& t, std::vector<std::string>& parts) {
  const std::string& root = assembly_root_name;
  parts.push_back("ELECTRICAL");
  const size_t m = da_marker(root);
  // Fixed offsets from the mark: root p1da07hyd gives DA07 and HYD. A root that ends too soon
  // gives shorter or empty parts, as part_of does not throw.
  parts.push_back(m == std::string::npos ? "DAXX" : "DA" + part_of(root, m + 2, 2));
  parts.push_back(m == std::string::npos ? "SYSXXX" : upper(part_of(root, m + 4, 3)));
  const std::vector<std::string> items = values_of(t, "ITEMNUMB");
  append_all(parts, items);
  // The running number follows exactly one ITEMNUMB; with none or several the counter stays as it
  // is.
  if (items.size() == 1) parts.push_back(std::to_string(table.package_counter++));
}

void layout_parts(Nfig_File& table, const std::vector<std::string>& t, std::vector<std::string>& parts) {
  const std::string& root = assembly_root_name;
  parts.push_back("LAYOUT");
  const size_t m = da_marker(root);
  parts.push_back(m == std::string::npos ? "DAXX" : "DA" + part_of(root, m + 2, 2));
  // Three characters follow the two after the mark, then four: da12abcpipe gives DA12, abc and
  // PIPE, the abc without a change of case.
  parts.push_back(m == std::string::npos ? "COMPXXX" : part_of(root, m + 4, 3));
  parts.push_back(m == std::string::npos ? "FAMXXXX" : upper(part_of(root, m + 7, 4)));
  const std::vector<std::string> items = values_of(t, "ITEMNUMB");
  append_all(parts, items);
  // Here the number stands in for a missing ITEMNUMB, whereas electrical_parts adds it after one.
  if (items.empty() || t.size() < 2) parts.push_back("P" + std::to_string(table.package_counter++));
}

void structure_parts(Nfig_File& table, const std::vector<std::string>& t, std::vector<std::string>& parts) {
  const std::string& root = assembly_root_name;
  parts.push_back("ST");
  // The defaults follow the number of parts so far, not whether their key was present.
  if (nfig_grouping_style() == 1) {
    // Root u123a45 gives U123 here and A45 below.
    const size_t u = first_letter(root, 'u');
    parts.push_back(u == std::string::npos ? "UXXX" : "U" + part_of(root, u + 1, 3));
    const size_t a = first_letter(root, 'a');
    parts.push_back(a == std::string::npos ? "AXX" : "A" + part_of(root, a + 1, 2));
    append_all(parts, values_of(t, "WPACKAGE"));
    if (parts.size() == 3) parts.push_back("WP" + std::to_string(table.package_counter++));
    append_all(parts, values_of(t, "PIECENO"));
    if (parts.size() == 4) parts.push_back("P" + std::to_string(table.piece_counter++));
    // Drops the first four characters, so ABCDBEAM gives BEAM. A value of four or fewer adds an
    // empty part, which still counts in the size tests.
    for (const std::string& v : values_of(t, "AECTYPE")) parts.push_back(part_of(v, 4, std::string::npos));
    if (parts.size() == 5) parts.push_back("AECX");
    append_all(parts, values_of(t, "SECTNAME"));
    if (parts.size() == 6) parts.push_back("S" + std::to_string(table.section_counter++));
    return;
  }
  append_all(parts, values_of(t, "WPACKAGE"));
  if (parts.size() == 1) parts.push_back("WP" + std::to_string(table.package_counter++));
  append_all(parts, values_of(t, "PIECENO"));
  if (parts.size() == 2) parts.push_back("P" + std::to_string(table.piece_counter++));
  append_all(parts, values_of(t, "AECTYPE"));
  // One WPACKAGE and two PIECENO already make four parts, so a missing AECTYPE then adds no AECX.
  if (parts.size() == 3) parts.push_back("AECX");
  append_all(parts, values_of(t, "SECTNAME"));
  if (parts.size() == 4) parts.push_back("S" + std::to_string(table.section_counter++));
  append_all(parts, values_of(t, "BDELNAME"));
  if (parts.size() == 5) parts.push_back("BDEL" + std::to_string(table.breakdown_counter++));
  append_all(parts, values_of(t, "UID"));
  if (parts.size() == 6) parts.push_back("UIDXX");
}

}  // namespace

std::string make_nfig_node_name(Nfig_File& table, const std::vector<std::string>& t) {
  std::vector<std::string> parts;
  const int style = nfig_grouping_style();
  // The solid library case has to precede the style test, since both apply to route kind 4 and the
  // first match is taken.
  if (assembly_route_kind == 3) {
    electrical_parts(table, t, parts);
  } else if (assembly_route_kind == 4 && assembly_solid_library) {
    parts.push_back(assembly_root_name);
    if (t.size() >= 5 && t[3] == "NAME")
      parts.push_back(unquoted(t[4]));
    else
      fallback_parts(t, parts);
  } else if (assembly_route_kind == 4 && style != 0) {
    layout_parts(table, t, parts);
  } else if (assembly_route_kind == 4) {
    // NAME goes to the front and MIPTR to the back, whatever their order in the line: NFIG MIPTR
    // 12 NAME V1 gives V1-12.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] == "NAME") parts.insert(parts.begin(), unquoted(t[i + 1]));
      if (t[i] == "MIPTR") parts.push_back(unquoted(t[i + 1]));
    }
    if (parts.empty()) fallback_parts(t, parts);
  } else if (assembly_route_kind == 5) {
    structure_parts(table, t, parts);
  } else {
    fallback_parts(t, parts);
  }
  std::string name;
  for (size_t k = 0; k < parts.size(); ++k) name += (k ? "-" : "") + parts[k];
  // ProcessNfigFile stores the name after this call, so it cannot clash with itself here. A second
  // V1, on node 12, becomes V1-MIPTR12.
  if (std::find(table.node_names.begin(), table.node_names.end(), name) != table.node_names.end()) {
    progress_warn("**** WARNING NON UNIQUE NAME !!! [%s]\n", name.c_str());
    name += "-MIPTR" + (t.size() >= 3 ? t[2] : std::string());
    progress_warn("**** Renamed [%s]\n", name.c_str());
  }
  progress_debug("NFIG NODE NAME [%s]\n", name.c_str());
  return name;
}

// ---- the table ------------------------------------------------------------------------

Nfig_File::Nfig_File(const char* p) {
  if (!p) return;
  file = std::fopen(p, "r");
  if (!file) {
    progress_error("Unable to open file [%s]", p);
    return;
  }
  path = p;
  ProcessNfigFile();
  std::fclose(file);
  // The handle is cleared after closing, so a later ProcessNfigFile call returns 0 instead of
  // reading a closed file.
  file = nullptr;
}

void Nfig_File::collectAttribs(const std::vector<std::string>& t) {
  // Start and count are pushed even for a node without pairs, or later nodes would get the wrong
  // slice. With 4 strings stored and 3 pairs added, the start is 4 and the entries are 4 to 9.
  attr_starts.push_back(static_cast<int>(attrs.size()));
  progress_debug("%s\n", std::string(63, '-').c_str());
  progress_debug("collectAttribs startIdx %d\n", static_cast<int>(attrs.size()));
  progress_debug("collectAttribs noTokens %d\n", static_cast<int>(t.size()));
  size_t at = t.size();
  // Keywords stand at 3, 5, 7 and so on, after NFIG, MIPTR and the number; the step of two keeps a
  // value spelled PROPERTY_PAIRS from being taken for the keyword.
  for (size_t i = 3; i < t.size(); i += 2)
    if (t[i] == "PROPERTY_PAIRS") {
      at = i;
      break;
    }
  int count = 0;
  for (size_t i = at + 1; at < t.size() && i + 1 < t.size(); i += 2) {
    progress_debug("collectAttribs attr Name  %s\n", t[i].c_str());
    progress_debug("collectAttribs attr Value %s\n", t[i + 1].c_str());
    if (t[i] == "BDELNAME") continue;
    attrs.push_back(t[i]);
    attrs.push_back(unquoted(t[i + 1]));
    ++count;
  }
  attr_counts.push_back(count);
  progress_debug("collectAttribs count %d\n", count);
}

int Nfig_File::ProcessNfigFile() {
  if (!file) return 0;
  char buf[1023];
  bool skipping = false, have_node = false;
  int count = 0;
  while (std::fgets(buf, sizeof buf, file)) {
    std::string line = copy_printable(buf);
    if (!strip_comment(line)) continue;
    std::vector<std::string> t;
    split_nfig_words(line, t);
    // Tested before the node line, because such a line may begin with NFIG MIPTR too. It opens no
    // node, and the member lines after it are dropped until the next node line.
    if (t.size() > 5 && t[5] == "MAPS") {
      progress_debug("ProcessNfigFile - EXTERNAL NFIG (LIBRARY PART) - skip\n");
      skipping = true;
      continue;
    }
    if (t.size() >= 3 && t[0] == "NFIG" && t[1] == "MIPTR") {
      skipping = false;
      const std::string name = make_nfig_node_name(*this, t);
      progress_debug("%s\n", std::string(64, '-').c_str());
      progress_debug("ProcessNfigFile - NFIG NODE NAME [%s]\n", name.c_str());
      node_names.push_back(name);
      node_miptrs.push_back(std::atoi(t[2].c_str()));
      collectAttribs(t);
      // A node's member count is known when the next node begins, so this stores the previous
      // node's count; the last one is stored after the loop.
      if (have_node) member_counts.push_back(count);
      have_node = true;
      count = 0;
      continue;
    }
    // Two-word lines ahead of the first node have no owner and are dropped.
    if (t.size() == 2 && have_node && !skipping) {
      member_miptrs.push_back(std::atoi(t[1].c_str()));
      ++count;
    }
  }
  if (have_node) member_counts.push_back(count);
  return 1;
}

const char* Nfig_File::getNodeName(int k) const {
  // The pointer belongs to the table and holds until node_names changes.
  return k >= 0 && k < getNodeCount() ? node_names[static_cast<size_t>(k)].c_str() : nullptr;
}

int Nfig_File::getNodeMiptr(int k) const {
  return k >= 0 && k < static_cast<int>(node_miptrs.size()) ? node_miptrs[static_cast<size_t>(k)] : -1;
}

void Nfig_File::getNodeAttribs(int k, std::vector<std::string>& pairs) const {
  if (k < 0 || k >= static_cast<int>(attr_starts.size()) || k >= static_cast<int>(attr_counts.size())) return;
  const size_t start = static_cast<size_t>(attr_starts[static_cast<size_t>(k)]);
  for (int p = 0; p < attr_counts[static_cast<size_t>(k)]; ++p) {
    const size_t i = start + 2 * static_cast<size_t>(p);
    if (i + 1 >= attrs.size()) break;
    progress_debug("LOOKUP NFIG NODE ATTR [%s] = [%s] (index %d) \n", attrs[i].c_str(), attrs[i + 1].c_str(),
                   static_cast<int>(i));
    pairs.push_back(attrs[i]);
    pairs.push_back(attrs[i + 1]);
  }
}

int Nfig_File::getNodeMembers(int k, std::vector<int>& members) const {
  if (k < 0 || k >= static_cast<int>(member_counts.size())) return 0;
  size_t start = 0;
  // Members of successive nodes lie end to end, so the start is the sum of the earlier counts:
  // counts 3, 2, 4 put node 2 at entries 5 to 8.
  for (int j = 0; j < k; ++j) start += static_cast<size_t>(member_counts[static_cast<size_t>(j)]);
  const int n = member_counts[static_cast<size_t>(k)];
  for (int j = 0; j < n && start + static_cast<size_t>(j) < member_miptrs.size(); ++j)
    members.push_back(member_miptrs[start + static_cast<size_t>(j)]);
  return n;
}

// ---- connected lines ------------------------------------------------------------------

int label_connected_lines(int label, int line, int node, int count, int* labels, const int* first_nodes,
                          const int* second_nodes) {
  if (!labels || !first_nodes || !second_nodes || line < 0 || line >= count) return -1;
  // Each entry is (line, node through which the lines joined to it are labelled).
  std::vector<std::pair<int, int>> stack{{line, node}};
  // label must not be -1, the mark of a line not yet labelled, or joined lines would be pushed
  // without end.
  labels[line] = label;
  while (!stack.empty()) {
    const auto [l, n] = stack.back();
    stack.pop_back();
    for (int j = 0; j < count; ++j) {
      if (j == l || labels[j] != -1 || (first_nodes[j] != n && second_nodes[j] != n)) continue;
      labels[j] = label;
      stack.push_back({j, second_nodes[j]});
      stack.push_back({j, first_nodes[j]});
    }
  }
  return 0;
}
