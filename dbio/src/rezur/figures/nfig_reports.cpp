/*
 * Writes, expands and reads back the text reports that describe a part's figures and relations.
 * open_nfig_reports leaves two open handles in globals; close_nfig_reports has to run before
 * expand_nfig_report, which opens the same files again by name and needs their buffered text on
 * disk. Expansion goes through two temporary copies and gives one report, whose MIPTRs
 * remove_extref_duplicates and cleanup_extended_nfig_geometry match against slot ids. The readers
 * share one scheme: a head line selects a block, and the indented lines after it belong to that
 * block until the next head line.
 */
#include "dbio/src/rezur/figures/nfig_reports.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "dbio/src/rezur/figures/required_structure.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/records/detail.h"

namespace {

// Piece sizes of the readers: longer lines are seen piece by piece.
constexpr int kExpandPiece = 1055;
// Limit for the two passes over the expanded report; the queries and the expansion itself use the
// larger one above.
constexpr int kPassPiece = 255;
constexpr int32_t kNlineCnodeMiptrs = 170209;

// [out] piece: the next piece of at most max characters (its line end kept). False at the
// end of the file.
bool read_piece(std::FILE* f, std::vector<char>& buf, int max, std::string& piece) {
  // One character more than max, because fgets also stores a closing null: max 255 needs 256. The
  // caller keeps buf between calls, so repeated reads with the same max allocate nothing.
  buf.resize(static_cast<size_t>(max) + 1);
  if (!std::fgets(buf.data(), max + 1, f)) return false;
  piece.assign(buf.data());
  return true;
}

// compare clamps the length to what s holds, so a line shorter than the prefix gives false and
// does not throw.
bool starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Integer after `words` blank-separated words, as sscanf would read it.
bool scan_int_after(const std::string& line, int words, int* value) {
  // Leading blanks are not a word: " CHILD MIPTR 7" needs words = 2 and gives 7. A count other
  // than 1 or 2 is taken as 3. When no integer follows, value keeps what it had.
  switch (words) {
    case 1: return std::sscanf(line.c_str(), "%*s %d", value) == 1;
    case 2: return std::sscanf(line.c_str(), "%*s %*s %d", value) == 1;
    default: return std::sscanf(line.c_str(), "%*s %*s %*s %d", value) == 1;
  }
}

// Quotes have no meaning here, so a quoted name with a blank in it falls into several words.
std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    // The line end leaves i equal to j on the last turn; the test keeps an empty word out of the
    // list.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Each end is handled on its own, because split_blanks can leave a name with its opening quote
// only: "PUMP A" arrives as "PUMP and becomes PUMP.
std::string strip_quotes(std::string s) {
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

// The set answers the repeat test while the vector keeps first-seen order, so results follow the
// order of the report.
void add_distinct(std::vector<int>& values, std::unordered_set<int>& seen, int v) {
  if (seen.insert(v).second) values.push_back(v);
}

// Distinct members of the block headed by `head` lines (words before the integer) whose
// integer is miptr; members are `member` lines.
int collect_block(std::FILE* file, const char* head, int head_words, const char* member, int member_words,
                  int miptr, std::vector<int>& values) {
  values.clear();
  if (!file) return 0;
  std::rewind(file);
  std::unordered_set<int> seen;
  std::vector<char> buf;
  std::string line;
  bool active = false;
  while (read_piece(file, buf, kExpandPiece, line)) {
    int v = 0;
    if (starts(line, head) && scan_int_after(line, head_words, &v)) {
      // Each readable head line sets the state anew, which ends the block before it. Two blocks
      // with the same miptr therefore add to one list.
      active = v == miptr;
    } else if (active && starts(line, member) && scan_int_after(line, member_words, &v)) {
      add_distinct(values, seen, v);
    }
  }
  return static_cast<int>(values.size());
}

// The result of remove is dropped, so a caller need not know whether the report exists.
void remove_report(const std::string& base, const char* extension) {
  std::remove(nfig_report_path(base, extension).c_str());
}

// Takes the address of the handle so that it can be cleared: a second call then does nothing, and
// a null test shows the file as closed.
void close_file(std::FILE** f) {
  if (*f) std::fclose(*f);
  *f = nullptr;
}

}  // namespace

std::FILE* nfig_report_file = nullptr;
std::FILE* relation_report_file = nullptr;

std::string nfig_part_base_name(const std::string& part_path) {
  std::string p = part_path;
  // Four characters go, the separator included: "jobs/pump/_pd" becomes "jobs/pump" and then
  // "pump". If the separator stayed, the text after the last one would be empty.
  if (p.size() >= 3 && p.compare(p.size() - 3, 3, "_pd") == 0) p.erase(p.size() >= 4 ? p.size() - 4 : 0);
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string nfig_report_path(const std::string& base, const char* extension) {
  return get_temp_dir_path() + base + (extension ? extension : "");
}

int is_plain_report_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return 0;
  return name.find_first_of("/\\") == std::string::npos ? 1 : 0;
}

int open_nfig_reports(const char* part_path) {
  // Cleared ahead of the early return, so a part read without figures or without a route kind
  // leaves both handles null.
  nfig_report_file = nullptr;
  relation_report_file = nullptr;
  if (read_options.fig_read == 0 || read_options.plant_design_kind <= 0) return 0;
  const std::string path = part_path ? part_path : "";
  const std::string base = nfig_part_base_name(path);
  // "w+" empties a report left under the same base name and also allows reading through this
  // handle, which the rewinding queries need.
  nfig_report_file = std::fopen(nfig_report_path(base, ".figReport").c_str(), "w+");
  if (nfig_report_file) std::fprintf(nfig_report_file, "# Extended NFIG report file for REZUR part %s\n", path.c_str());
  relation_report_file = std::fopen(nfig_report_path(base, ".relReport").c_str(), "w+");
  if (relation_report_file)
    std::fprintf(relation_report_file, "# Relation report file for REZUR part %s\n", path.c_str());
  return 0;
}

int close_nfig_reports() {
  // The route kind need not be tested as on opening, because close_file passes over null handles.
  if (read_options.fig_read == 0) return 0;
  close_file(&nfig_report_file);
  close_file(&relation_report_file);
  return 0;
}

// The member prefix begins with a blank and MIPTR, so " NESTED CHILD MIPTR " lines do not match
// and nested figures are not followed.
int collect_nfig_members(std::FILE* file, int miptr, std::vector<int>& values) {
  return collect_block(file, "NFIG MIPTR ", 2, " MIPTR ", 1, miptr, values);
}

int collect_relation_children(std::FILE* file, int miptr, std::vector<int>& values) {
  return collect_block(file, "RELATION", 2, " CHILD MIPTR ", 2, miptr, values);
}

int find_nfig_name(std::FILE* file, int miptr, std::string& name) {
  if (!file) return -1;
  std::rewind(file);
  std::vector<char> buf;
  std::string line;
  while (read_piece(file, buf, kExpandPiece, line)) {
    if (!starts(line, "NFIG MIPTR ")) continue;
    const std::vector<std::string> w = split_blanks(line);
    // Counted from 0, the MIPTR is word 2 and the name word 4; a shorter head line cannot supply a
    // name. The first block that matches wins.
    if (w.size() < 5) continue;
    int v = 0;
    if (std::sscanf(w[2].c_str(), "%d", &v) != 1 || v != miptr) continue;
    name = strip_quotes(w[4]);
    return 0;
  }
  return -1;
}

int is_relation_miptr(std::FILE* file, int miptr, std::vector<int>& list) {
  if (list.empty()) {
    if (file) {
      std::rewind(file);
      std::vector<char> buf;
      std::string line;
      while (read_piece(file, buf, kExpandPiece, line)) {
        int v = 0;
        if (starts(line, "RELATION") && scan_int_after(line, 2, &v)) list.push_back(v);
      }
    }
    // The closing -1 makes the list non-empty even without relations, so the file is scanned once
    // and not on each call. A list belongs to one file: for another file the caller has to pass an
    // empty one.
    list.push_back(-1);
  }
  // Stops one short of the end, so the closing -1 is not compared and a miptr of -1 finds no match
  // in it.
  for (size_t k = 0; k + 1 < list.size(); ++k)
    if (list[k] == miptr) return 1;
  return 0;
}

int expand_nfig_report(const char* part_path, const char* report_path) {
  const std::string base = nfig_part_base_name(part_path ? part_path : "");
  const std::string fig = nfig_report_path(base, ".figReport");
  const std::string rel = nfig_report_path(base, ".relReport");
  const std::string tmp1 = nfig_report_path(base, ".tmpReport1");
  const std::string tmp2 = nfig_report_path(base, ".tmpReport2");
  const char* out_path = report_path ? report_path : "";

  std::FILE* in = std::fopen(fig.c_str(), "r");
  if (!in) {
    std::FILE* out = std::fopen(out_path, "w");
    if (!out) return -1;
    std::fputs("# NO NFIGS FOUND\n", out);
    std::fclose(out);
    return 0;
  }
  std::FILE* relf = std::fopen(rel.c_str(), "r");
  // Two identical copies are written because the second pass reads one in order while its lookups
  // rewind the other; a single handle would lose its place at the first lookup.
  std::FILE* t1 = std::fopen(tmp1.c_str(), "w");
  std::FILE* t2 = std::fopen(tmp2.c_str(), "w");
  int rc = 0;
  std::vector<char> buf;
  std::string line;
  if (t1 && t2) {
    std::vector<int> relations, children;
    while (read_piece(in, buf, kExpandPiece, line)) {
      int v = 0;
      if (!starts(line, " MIPTR ")) {
        std::fputs(line.c_str(), t1);
        std::fputs(line.c_str(), t2);
        continue;
      }
      // A member line without a readable integer is left out of both copies.
      if (!scan_int_after(line, 1, &v)) continue;
      if (relf && is_relation_miptr(relf, v, relations) == 1) {
        collect_relation_children(relf, v, children);
        // If 40 is a relation with children 41 and 42, its line becomes two lines, for 41 and 42.
        // Children are not looked up again as relations, and a relation without children leaves no
        // line.
        for (int c : children) {
          std::fprintf(t1, " MIPTR %d\n", c);
          std::fprintf(t2, " MIPTR %d\n", c);
        }
      } else {
        std::fputs(line.c_str(), t1);
        std::fputs(line.c_str(), t2);
      }
    }
  } else {
    rc = -1;
  }
  // Closing flushes the copies, which the second pass opens by name and has to find complete.
  close_file(&in);
  close_file(&relf);
  close_file(&t1);
  close_file(&t2);

  if (rc == 0) {
    t1 = std::fopen(tmp1.c_str(), "r");
    t2 = std::fopen(tmp2.c_str(), "r");
    std::FILE* out = std::fopen(out_path, "w");
    if (t1 && t2 && out) {
      std::vector<int> nested, members;
      std::unordered_set<int> nested_set;
      bool skip = false;
      while (read_piece(t1, buf, kExpandPiece, line)) {
        int v = 0;
        if (starts(line, "NFIG MIPTR ") && scan_int_after(line, 2, &v)) {
          // Depends on the order of the report: a block is left out when an earlier kept block
          // named its figure as nested. A figure whose block comes before that keeps its own block
          // as well.
          skip = nested_set.count(v) != 0;
          std::string name;
          // Figure parts read for this part wrote reports under their own names; only a
          // plain file name is trusted, since the name comes from the part.
          if (find_nfig_name(t2, v, name) == 0 && is_plain_report_name(name)) {
            remove_report(name, ".figReport");
            remove_report(name, ".relReport");
          }
        }
        // Comes after the head line is handled, so the reports of a skipped figure are deleted
        // too. The head line and all that follows it are dropped up to the next head line.
        if (skip) continue;
        if (starts(line, " NESTED CHILD MIPTR ") && scan_int_after(line, 3, &v)) {
          if (nested_set.insert(v).second) nested.push_back(v);
          // The second copy already has relations inlined, so these members need no further
          // lookup. If figure 50 has members 51 and 52, its nested line is replaced by lines for
          // 51 and 52. One level is inlined: figures nested inside 50 are not followed.
          collect_nfig_members(t2, v, members);
          for (int m : members) std::fprintf(out, " MIPTR %d\n", m);
          continue;
        }
        std::fputs(line.c_str(), out);
      }
    } else {
      rc = -1;
    }
    close_file(&t1);
    close_file(&t2);
    close_file(&out);
  }
  // Reached after a failure too, so the temporary copies do not outlive the call.
  std::remove(tmp1.c_str());
  std::remove(tmp2.c_str());
  if (!progress_log.debug) {
    std::remove(fig.c_str());
    std::remove(rel.c_str());
  }
  return rc;
}

int remove_extref_duplicates(gco_block* block, const char* report_path) {
  std::vector<int> mapped_members;
  std::unordered_set<int> seen;
  if (std::FILE* f = report_path ? std::fopen(report_path, "r") : nullptr) {
    std::vector<char> buf;
    std::string line;
    bool mapped = false;
    while (read_piece(f, buf, kPassPiece, line)) {
      int v = 0;
      if (starts(line, "NFIG MIPTR")) {
        // Holds for the member lines that follow, until the next head line decides again.
        mapped = line.find("MAPS TO") != std::string::npos;
      } else if (mapped && starts(line, " MIPTR") && scan_int_after(line, 1, &v)) {
        add_distinct(mapped_members, seen, v);
      }
    }
    std::fclose(f);
  }
  if (block && block->count > 0 && !mapped_members.empty()) {
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (!seen.count(s.id)) continue;
      // The standalone scans accept only 'n', so 'g' keeps these entities out of the groups. This
      // has to happen before add_required_assembly_structure is called below.
      if (s.header) s.header->subordinate = 'g';
      // The work is in the condition: attribute 0 is deleted until the call stops returning 0, so
      // no count is kept.
      while (delete_attribute(block, i, 0) == 0) {
      }
    }
    progress_info("External referenced geometry duplicates have been removed\n");
    screen_message("External referenced geometry duplicates have been removed\n");
    list_gco_entities(block);
  }
  if (read_options.plant_design_kind == 2) {
    bool nline = false;
    // Ends at the first string that carries the attribute. A null block runs no turn and so leads
    // to the warning.
    for (int i = 0; block && i < block->count && !nline; ++i) {
      const gco_slot& s = block->slots[i];
      nline = s.id > 0 && s.header && s.header->type == GCO_STRING && has_attr_code(block, i, kNlineCnodeMiptrs) != 0;
    }
    if (!nline) progress_warn("Warning - No REZUR NLINES exist in this part, so no HVAC routes will be traced\n");
  }
  if (read_options.plant_design_kind > 0 && !read_options.routed_grouping)
    add_required_assembly_structure(block, report_path, read_options.plant_design_kind, read_options.solid_library);
  return 0;
}

namespace {

// What is gathered for one report block until its next head line. A miptr of -1 means the head
// line gave none, and cleanup_block then does nothing. members and seen hold the same values, seen
// for quick lookup.
struct nfig_block {
  int miptr = -1;
  bool mapped = false;
  std::string name;
  std::vector<int> members;
  std::unordered_set<int> seen;
};

void cleanup_block(gco_block* block, const nfig_block& b) {
  if (b.miptr <= 0 || b.mapped || b.members.empty()) return;
  int group = -1;
  for (int i = 0; i < block->count && group < 0; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id == b.miptr && s.header && s.header->type == GCO_GROUP) group = i;
  }
  // Nothing is freed until the group is found and has entities, because it replaces the loose
  // copies; removing them without it would lose the geometry.
  if (group < 0) {
    progress_info("a GROUP representing NFIG %s  MIPTR %d was not found\n", b.name.c_str(), b.miptr);
    return;
  }
  const auto* g = static_cast<const gco::detail*>(block->slots[group].record);
  if (!g || g->num_ents <= 0) {
    progress_info("an empty GROUP representing NFIG %s  MIPTR %d was found\n", b.name.c_str(), b.miptr);
    return;
  }
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!b.seen.count(s.id) || !s.header || s.header->subordinate != 'n') continue;
    progress_info("removing extended NFIG entity MIPTR %d gcoid %d - replaced by imported NFIG %s\n", s.id, i,
                  b.name.c_str());
    // The record is freed by its type, so the type is cleared after it.
    free_gco_data(block->slots, i);
    s.record = nullptr;
    // The slot stays in place and is marked unused. Dittos refer to details by slot index, so
    // closing the gap would break such links.
    s.id = GCO_SLOT_UNUSED;
    s.header->type = 0;
    free_entity_header(&s.header);
  }
}

}  // namespace

int cleanup_extended_nfig_geometry(gco_block* block, const char* report_path) {
  progress_info("Start cleanup of extended NFIG geometry\n");
  std::FILE* f = report_path ? std::fopen(report_path, "r") : nullptr;
  if (f && block) {
    std::vector<char> buf;
    std::string line;
    nfig_block current;
    bool open = false;
    while (read_piece(f, buf, kPassPiece, line)) {
      int v = 0;
      if (starts(line, "NFIG MIPTR")) {
        // A block is complete only when the next head line arrives, so each head line cleans up
        // the block before it and the call after the loop handles the last one.
        if (open) cleanup_block(block, current);
        current = nfig_block();
        open = true;
        const std::vector<std::string> w = split_blanks(line);
        if (w.size() >= 5 && std::sscanf(w[2].c_str(), "%d", &v) == 1) {
          current.miptr = v;
          current.name = strip_quotes(w[4]);
        }
        current.mapped = line.find("MAPS TO") != std::string::npos;
      } else if (open && starts(line, " MIPTR") && scan_int_after(line, 1, &v)) {
        if (current.seen.insert(v).second) current.members.push_back(v);
      }
    }
    if (open) cleanup_block(block, current);
  }
  if (f) std::fclose(f);
  progress_info("End cleanup of extended NFIG geometry\n");
  return 0;
}
