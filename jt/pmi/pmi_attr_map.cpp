/*
 * Turns notes whose TAG is listed in a mapping file into user attributes of a JT part.
 * loadPMIAttrMap picks the file, hands its lines to parsePMIAttrMapLine and reports the outcome.
 * findPMIAttrMapEntry then matches a note's attributes to a position in the list, and
 * writeNoteAsUserAttributes writes the note's text under the name at that position. The list and
 * the QV_INST path sit in one file-wide state, so a load has to come before the searches, and
 * resetPMIAttrMap empties the state for a new run.
 */
#include "jt/pmi/pmi_attr_map.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "framework/generic_lists.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "framework/string_utils.h"
#include "gco/attributes.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "jt/pmi/utf8_code_points.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kTagAttrCode = 1001;
const char* const kDashes = "---------------------------------------------------------------------\n";

struct attr_map_state {
  // Set by every load, even one that finds no file, so it means "a load was tried" and not "there
  // are entries".
  bool made = false;
  std::vector<pmi_attr_map_entry> entries;
  std::string path;  // the QV_INST path, once built
};
attr_map_state attr_map;

// The plain printer forced on while the object lives; each line is written with it on.
struct plain_printer {
  // Taken at construction and put back by the destructor, so early returns restore the switch too.
  // Objects may nest: the one in parsePMIAttrMapLine restores what the one in loadPMIAttrMap had
  // set.
  int saved = progress_log.last_switch;
  ~plain_printer() { progress_log.last_switch = saved; }
  void line(const std::string& text) const {
    progress_log.last_switch = 1;
    // The text goes through "%s" because tags and paths from outside may hold percent signs.
    progress_blank("%s", text.c_str());
  }
};

const char* tag_text(const attributes* attrs) {
  for (int i = 0; attrs && attrs->items && i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    // The first matching attribute wins. The pointer returned belongs to attrs and can be null,
    // which findPMIAttrMapEntry checks.
    if (a.code == kTagAttrCode && a.kind == 't' && a.count > 0 && a.values) return a.values[0].t;
  }
  return nullptr;
}

std::string utf8_bytes(const gco::stxt* s) {
  const char* buffer = reinterpret_cast<const char*>(s->string->gco_chars);
  // A UTF-8 character takes at most four bytes, so the scan for the closing NUL stops after 4 *
  // nchars bytes: 40 for an nchars of 10.
  return std::string(buffer, strnlen(buffer, 4 * static_cast<size_t>(s->string->nchars)));
}

// The note's lines joined: line feeds where the line number moves on (UTF-8 sub-texts),
// GCO codes through the stroke font table. [out] width: the longest sub-text.
std::string note_text(const gco::dimension2* d, int* width) {
  std::string out;
  int last = 1;
  *width = 0;
  for (int t = 0; d->text && t < d->ntext; ++t) {
    const gco::Gco_char_block2* block = d->text[t];
    for (int k = 0; block && block->stxt && k < block->nstxt; ++k) {
      const gco::stxt* s = block->stxt[k];
      if (!s || !s->string || s->string->nchars <= 0 || !s->string->gco_chars) continue;
      if (s->params.font_id == -2) {
        for (; last < s->nline; ++last) out += '\n';
        const std::string bytes = utf8_bytes(s);
        // Filled with the unchanged bytes first, because fixComparisonSigns leaves its target
        // alone when there is no sign to replace.
        JtkString fixed(bytes.c_str(), static_cast<int>(bytes.size()));
        fixComparisonSigns(bytes.c_str(), fixed);
        out += fixed.bytes();
        // Here the width counts bytes before the signs are replaced; in the GCO branch it counts
        // character codes.
        if (static_cast<int>(bytes.size()) > *width) *width = static_cast<int>(bytes.size());
        last = s->nline;
        continue;
      }
      if (s->string->nchars > *width) *width = s->string->nchars;
      for (int c = 0; c < s->string->nchars; ++c) {
        char text[16] = {0};
        const int code = s->string->gco_chars[c];
        // A code for which the font table reports failure is left out of the text.
        if (gco_char_to_font_escape(code, text) != 0) continue;
        // The table may answer '!' for code 124, the vertical bar; the bar itself is put back.
        out += code == 124 && text[0] == '!' ? std::string("|") : std::string(text);
      }
    }
  }
  return out;
}

// The text in columns of width W: the first W characters of every line, then the next W.
std::string split_text(const std::string& text, int width, int W) {
  // A width of 2500 with W at 1024 gives 3 parts, starting at characters 0, 1024 and 2048. W must
  // be at least 1, which the caller ensures.
  const int parts = width / W + 1;
  progress_info("PMI Attr width exceeds %d (width %d) - split into %d\n", W, width, parts);
  Generic_Str_List lines;
  util_split_lines(text.c_str(), lines);
  std::string out;
  for (int m = 0; m < parts; ++m) {
    for (int n = 0; lines.getItem(n); ++n) {
      const std::string piece = util_substring_line(lines.getItem(n), m * W, W, "");
      // A piece of at most one character counts as blank: it becomes a line with one space when
      // pmi_attr_blank is set and is dropped otherwise.
      if (piece.size() > 1)
        out += piece;
      else if (jt_options.pmi_attr_blank)
        out += " \n";
    }
  }
  return out;
}

}  // namespace

// The pointer leads into the vector, so it is good only until the next append, load or reset.
const pmi_attr_map_entry* pmiAttrMapEntry(int position) {
  if (position < 0 || position >= static_cast<int>(attr_map.entries.size())) return nullptr;
  return &attr_map.entries[position];
}
int pmiAttrMapCount() { return static_cast<int>(attr_map.entries.size()); }
int pmiAttrMapLoaded() { return attr_map.made ? 1 : 0; }
void resetPMIAttrMap() { attr_map = attr_map_state(); }

int parsePMIAttrMapLine(const char* line, int n) {
  const plain_printer plain;
  if (!line) {
    plain.line(util_format("(line %d) : WARNING : NULL String\n", n));
    return 0;
  }
  std::string text = line;
  // Measured with the line feed still on, so "A;B" as a last line without one passes, and so does
  // "A;" with one, which the check for text after the separator then refuses.
  if (text.size() < 3) {
    plain.line(util_format("(line %d) : WARNING : not enough text !\n", n));
    return 0;
  }
  if (text.back() == '\n') text.pop_back();
  // Only the first semicolon separates: "A;B;C" gives the tag "A" and the name "B;C". A line that
  // starts with the semicolon is recorded with an empty tag, which no search can match.
  const size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) {
    plain.line(util_format("(line %d) Invalid : WARNING : Missing seperator [%c]\n", n, ';'));
    return 0;
  }
  if (semicolon + 1 >= text.size()) {
    plain.line(util_format("(line %d) Invalid : WARNING : No text after seperator [%c]\n", n, ';'));
    return 0;
  }
  pmi_attr_map_entry entry{text.substr(0, semicolon), text.substr(semicolon + 1)};
  // The list is bounded: an entry beyond it is refused like one that finds no memory.
  if (static_cast<int>(attr_map.entries.size()) >= kPMIAttrMapMaxEntries) {
    plain.line(util_format("(line %d) : ERROR : memory allocation issue\n", n));
    return 0;
  }
  // Logged before the append, since the move leaves the entry's strings unspecified.
  plain.line(util_format("\t(line %d) Valid   : [%s] -> [%s] recorded\n", n, entry.tag.c_str(), entry.name.c_str()));
  attr_map.entries.push_back(std::move(entry));
  return 1;
}

void reportPMIAttrMapStatus(int status, const char* path, int lines_read, int valid_lines) {
  const char* p = path ? path : "";
  std::string text;
  switch (status) {
    case 1:
    case 4:
      text = util_format("PMI Attribute Filter : WARNING : File [%s] not found\n", p);
      break;
    case 2:
      text = "PMI Attribute Filter : WARNING : QV_INST is unset\n";
      break;
    case 5:
      text = util_format("PMI Attribute Filter : WARNING : File [%s] failed to open for read\n", p);
      break;
    case 6:
      text = util_format("PMI Attribute Filter : File [%s] loaded\n", p);
      break;
    case 7:
      text = util_format("PMI Attribute Filter : WARNING : File [%s] has [%d] invalid lines\n", p,
                         lines_read - valid_lines);
      break;
    case 8:
      text = util_format("PMI Attribute Filter : WARNING : File [%s] has NO valid lines\n", p);
      break;
    default:
      text = "PMI Attribute Filter : WARNING : Unexpected status condition !\n";
      break;
  }
  const plain_printer plain;
  // plain_printer does not cover the screen setting, so it is saved here and restored by hand
  // below.
  const int screen = progress_log.screenprint;
  progress_log.screenprint = 1;
  plain.line(kDashes);
  plain.line(text);
  plain.line(kDashes);
  screen_message("%s%s", text.c_str(), status == 2 ? "" : "\n");
  progress_log.screenprint = screen;
  if (status != 6) ++run_status.write_warning;
}

int loadPMIAttrMap() {
  std::string path;
  int status = 0;
  // The path given as an option has priority and is not kept in attr_map.path. The QV_INST path is
  // kept, so a later change of that variable has no effect until resetPMIAttrMap.
  if (jt_options.pmi_attr_map_file_set) {
    path = jt_options.pmi_attr_map_file;
    status = util_stat_file(path.c_str()) == 0 ? 0 : 1;
  } else if (!attr_map.path.empty()) {
    path = attr_map.path;
    status = util_stat_file(path.c_str()) == 0 ? 3 : 4;
  } else if (const auto inst = util_getenv("QV_INST")) {
    attr_map.path = *inst + "/data/jt/pmi_attr_map.txt";
    path = attr_map.path;
    status = util_stat_file(path.c_str()) == 0 ? 3 : 4;
  } else {
    status = 2;
  }
  const plain_printer plain;
  plain.line(kDashes);
  plain.line(util_format("PMI Attribute Filter : Process mapping file [%s] :\n", path.c_str()));
  plain.line(kDashes);
  // Entries already in the list stay: a second load without a reset appends to them.
  attr_map.made = true;

  int lines = 0, valid = 0;
  if (status == 0 || status == 3) {
    FILE* file = std::fopen(path.c_str(), "r");
    struct stat st;
    // A folder opens on POSIX but reads nothing: it is no map file.
    if (file && (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) {
      std::fclose(file);
      file = nullptr;
    }
    if (!file) {
      status = 5;
    } else {
      char buffer[kPMIAttrMapReadSize + 1];
      while (std::fgets(buffer, sizeof buffer, file)) {
        // A line holding just a line feed does not count as empty here; it goes to the parser,
        // which refuses it as too short.
        if (buffer[0] == '#')
          plain.line(util_format("\t(line %d) Ignored : Comment line\n", lines));
        else if (buffer[0] == '\0')
          plain.line(util_format("\t(line %d) Ignored : Empty line\n", lines));
        else
          valid += parsePMIAttrMapLine(buffer, lines);
        ++lines;
      }
      std::fclose(file);
    }
  }
  // Comment and empty lines count among the invalid ones in the report.
  const int invalid = lines - valid;
  // Ten lines with two comments and eight entries give status 7 with 2 invalid lines; status 6
  // needs every line to be an entry. With no valid line, statuses 1, 2, 4 and 5 pass through
  // unchanged.
  if (valid > 0)
    status = invalid > 0 ? 7 : 6;
  else if (status == 0 || status == 3)
    status = 8;
  reportPMIAttrMapStatus(status, path.c_str(), lines, valid);
  return 0;
}

int findPMIAttrMapEntry(const attributes* attrs) {
  if (attr_map.entries.empty() || !attrs) return -1;
  const char* tag = tag_text(attrs);
  if (!tag || !*tag) return -1;
  const bool debug = util_getenv("QV_DEBUG_USER_ATTR").has_value();
  if (debug) screen_message("Searching for attribute filter for '%s'\n", tag);
  int found = -1;
  for (size_t i = 0; i < attr_map.entries.size(); ++i) {
    // The search runs on after a match, so when a tag is listed twice the later entry wins. The
    // comparison is exact, including case.
    if (attr_map.entries[i].tag != tag) continue;
    found = static_cast<int>(i);
    if (debug) screen_message(" ... Found Match\n");
  }
  return found;
}

int writeNoteAsUserAttributes(JtkUnitHierarchy* part, const gco::dimension2* record, int entry) {
  // The -1 that findPMIAttrMapEntry returns for "no match" may be passed straight in: it yields a
  // null entry and -1 again.
  const pmi_attr_map_entry* e = pmiAttrMapEntry(entry);
  if (!e || !record || !part) return -1;
  int width = 0;
  const std::string text = note_text(record, &width);
  // A width outside 1 to 1024 becomes 1024, which also keeps the division in split_text away from
  // zero.
  const int W = jt_options.pmi_attr_width >= 1 && jt_options.pmi_attr_width <= 1024 ? jt_options.pmi_attr_width : 1024;
  const std::string value = jt_options.pmi_attr_split && width > W ? split_text(text, width, W) : text;
  progress_debug("User Attribute : Name %s Text %s....\n", e->name.c_str(), text.substr(0, 19).c_str());
  part->addUserAttribute(JtkString(e->name.c_str(), static_cast<int>(e->name.size())),
                         JtkString(value.c_str(), static_cast<int>(value.size())));
  return 0;
}

int fixComparisonSigns(const char* utf8, JtkString& text) {
  std::vector<int> points;
  int count = 0;
  if (!utf8 || decodeUtf8(utf8, &count, points) != 0) return 0;
  bool replaced = false;
  std::vector<int> out;
  for (int c : points) {
    progress_debug("%x ", c);
    if (c == 8805 || c == 8804) {
      out.push_back(c == 8805 ? '>' : '<');
      out.push_back('=');
      replaced = true;
    } else {
      out.push_back(c);
    }
  }
  progress_debug("\n");
  // Without a sign the caller's text is not touched, so ordinary text is spared the trip through
  // code points and back.
  if (!replaced) return 0;
  std::string rebuilt;
  for (int c : out) {
    const char16_t one[2] = {static_cast<char16_t>(c), 0};
    std::string bytes;
    unicode_to_gco_chars(one, bytes);
    rebuilt += bytes.substr(0, 254);
  }
  text = JtkString(rebuilt.c_str(), static_cast<int>(rebuilt.size()));
  return 0;
}
