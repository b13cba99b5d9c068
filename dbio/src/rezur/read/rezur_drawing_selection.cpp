/*
 * Keeps named drawings out of the translation in three stages that share the globals below. The
 * name file fills g_names, select_drawing notes the block slot where a listed name turns up, and
 * select_view turns away views that such a drawing lists. Once the part is read, exclude_drawings
 * takes the flagged drawings and their dependants out of the block and drops the flags, while the
 * names stay for the next part. The flags are slot indexes, so they mean something only for the
 * block and part they were set on.
 */
#include "dbio/src/rezur/read/rezur_drawing_selection.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"

namespace {

// The "%256s" in first_word repeats this number; change both together or the word buffer there no
// longer fits.
constexpr int kLineMax = 256;

std::vector<std::string> g_names;
int g_count = 0;
// Runs parallel to g_names: entry k is the slot flagged for name k, -1 while there is none.
std::vector<int> g_flagged;
// The part whose drawings the flags name.
const rezur_part* g_flag_part = nullptr;
// Kept beside the pointer because a later part may be allocated at the address of an earlier one.
std::string g_flag_path;

// Sizes the flags from g_names, so it has to run after any change to the names.
void clear_flags() {
  g_flagged.assign(g_names.size(), -1);
  g_flag_part = nullptr;
  g_flag_path.clear();
}

// Next line cut to kLineMax characters (the rest dropped). false at the end.
bool next_line(FILE* f, std::string& line) {
  // Two characters more than the limit, so that a line of exactly 256 still fits with its newline
  // and terminator.
  char buf[kLineMax + 2];
  if (!std::fgets(buf, sizeof buf, f)) return false;
  size_t n = std::strlen(buf);
  if (n > 0 && buf[n - 1] == '\n') {
    buf[--n] = '\0';
  } else if (n > kLineMax) {
    // Reached with 257 characters and no newline yet. Of a 300-character line, fgets takes 257,
    // the cut leaves 256 and the loop below swallows the other 43 and the newline, so the next
    // call starts on a fresh line.
    buf[kLineMax] = '\0';
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  line = buf;
  return true;
}

// First blank-separated word of a non-comment line; false for none.
bool first_word(const std::string& line, std::string& word) {
  // Only an asterisk in the first column makes a comment; after a leading blank it is read as part
  // of a word.
  if (!line.empty() && line[0] == '*') return false;
  char w[kLineMax + 1] = {0};
  // A blank line makes sscanf return EOF rather than 0, hence the test against 1.
  if (std::sscanf(line.c_str(), "%256s", w) != 1) return false;
  word = w;
  return true;
}

// Gives null for a slot already removed (id -1) as well as for one of another type, so callers
// need no checks of their own before the cast.
const gco::drawing* drawing_at(gco_block* block, int slot) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_DRAWING || !s->record) return nullptr;
  return static_cast<const gco::drawing*>(s->record);
}

bool same_part() {
  const rezur_part* p = current_rezur_part();
  return p == g_flag_part && (!p || p->path == g_flag_path);
}

}  // namespace

int read_excluded_drawings_file() {
  const char* file = std::getenv("QV_EXCLUDE_DRAFTS_FILE");
  // The old state goes before the first check, so every early return leaves exclusion off instead
  // of keeping the names of a previous call.
  g_names.clear();
  g_count = 0;
  clear_flags();
  if (!file || !*file) return 0;
  if (::access(file, R_OK) != 0) {
    progress_error("ERROR : Excluded drawing names file '%s' does not exist or is not accessible\n", file);
    return 0;
  }
  FILE* f = std::fopen(file, "r");
  if (!f) {
    screen_message("Error opening user specified 'Excluded drawing names' file (%s)\n", file);
    progress_error("Error opening user specified 'Excluded drawing names' file (%s)\n", file);
    return 0;
  }
  std::string line, word;
  std::vector<std::string> names;
  while (next_line(f, line))
    if (first_word(line, word)) names.push_back(word);
  std::fclose(f);
  if (names.empty()) return 0;
  progress_info("INFO : Excluded drawings option selected.\n");
  progress_info("INFO :  Drawings with the following names will NOT be processed :-\n");
  for (std::string& n : names) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    progress_info("        '%s'\n", n.c_str());
  }
  g_names = std::move(names);
  g_count = static_cast<int>(g_names.size());
  // Runs again because the flags must now get one entry per new name.
  clear_flags();
  progress_debug("<INFO> - List of EXCLUDED DRAWING names are :-\n");
  for (const std::string& n : g_names) progress_debug("%s\n", n.c_str());
  return g_count;
}

int excluded_drawing_count() { return g_count; }
const std::vector<std::string>& excluded_drawing_names() { return g_names; }
int flagged_drawing_slot(int k) {
  return k >= 0 && static_cast<size_t>(k) < g_flagged.size() ? g_flagged[k] : -1;
}

// A listed drawing is still read in full: select_view needs its view list, and exclude_drawings
// its number and entity id.
int select_drawing(int, gco_block* block, int slot) {
  if (g_count <= 0 || rezur_reading_figure_part) return 1;
  const gco::drawing* d = drawing_at(block, slot);
  if (!d || !d->name) return 1;
  // The first named drawing of a new part drops the slots of the part before, whether or not its
  // own name is listed.
  if (!same_part()) {
    clear_flags();
    g_flag_part = current_rezur_part();
    if (g_flag_part) g_flag_path = g_flag_part->path;
  }
  for (size_t k = 0; k < g_names.size(); ++k) {
    if (g_names[k] != d->name) continue;
    progress_info("INFO : Flagging drawing '%s' for exclusion from processing\n", d->name);
    // The first slot wins when a part holds the name twice. If the file lists a name twice, the
    // search stops at the first copy and the second stays at -1.
    if (g_flagged[k] == -1) g_flagged[k] = slot;
    break;
  }
  return 1;
}

int select_view(int entity, gco_block* block, int slot) {
  // The masks come first, so they apply even when no names are held.
  if (!entity_mask[MASK_DRAW] || !entity_mask[MASK_VIEW]) return 0;
  if (g_count <= 0 || rezur_reading_figure_part || !same_part()) return 1;
  for (int f : g_flagged) {
    if (f < 0) continue;
    const gco::drawing* d = drawing_at(block, f);
    // A view can only be matched to a drawing that was read before it, so the drawing's slot has
    // to be the lower one.
    if (!d || f >= slot) {
      progress_error("Error - processing excluded drawing views (%d)\n", f);
      continue;
    }
    for (int k = 0; d->view_ids && k < d->view_count; ++k) {
      // Both sides are absolute entity numbers; read_drawing_4x has already added the realm's base
      // to the links.
      if (d->view_ids[k] != entity) continue;
      std::string view_name;
      if (find_view_name(entity, block->slots[f].id, view_name) != 0) view_name.clear();
      progress_info("INFO : deleting view '%s' (in excluded dwg '%s')\n", view_name.c_str(), d->name ? d->name : "");
      return 0;
    }
  }
  return 1;
}

int is_excluded_number(int number, const std::vector<int>& list, int count) {
  for (int k = 0; k < count && static_cast<size_t>(k) < list.size(); ++k)
    if (list[k] == number) return 1;
  return 0;
}

// Works in passes whose order matters: check all flagged slots, remove the drawings while noting
// their keys, mark dependants by those keys, then settle details.
int exclude_drawings(gco_block* block) {
  bool any = false;
  for (int f : g_flagged) any = any || f >= 0;
  if (!any) {
    // Nothing of this part was listed: exclusion stays off for the rest of the run.
    g_count = 0;
    if (read_options.exclude_drafts > 0) read_options.exclude_drafts = 0;
    g_flagged.clear();
    g_flag_part = nullptr;
    g_flag_path.clear();
    return 0;
  }
  const int n = static_cast<int>(g_flagged.size());
  std::vector<int> numbers(n, -1), entities(n, -1);
  // Every flagged slot is checked before anything is removed.
  for (int f : g_flagged) {
    if (f < 0) continue;
    if (!drawing_at(block, f)) {
      progress_error("ERROR - Unable to exclude drawings (id = %d)\n", f);
      clear_flags();
      return -1;
    }
  }
  for (int k = 0; k < n; ++k) {
    const int f = g_flagged[k];
    if (f < 0) continue;
    gco_slot& s = block->slots[f];
    const gco::drawing* d = static_cast<const gco::drawing*>(s.record);
    if (!d) continue;  // a second name flagging the same slot
    // Both keys are saved before the record is freed: entities refer to their drawing by its
    // number, views by its entity id. With drawing number 3 held in entity 1205, the loop below
    // drops entities of realm_id 3 and views of drawing_id 1205.
    numbers[k] = d->number;
    entities[k] = s.id;
    progress_debug("INFO : Drawing '%s' excluded from translation\n", d->name ? d->name : "");
    free_gco_data(block->slots, f);
    // The null pointer is what the duplicate test above relies on when another name has flagged
    // this slot.
    s.record = nullptr;
    s.header->type = 0;
    s.id = -1;
  }
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type == GCO_DRAWING) continue;
    // Subordinate entities are passed over here; of these, details are dealt with under
    // single_draw below.
    if (s.header->realm == 'd' && s.header->subordinate == 'n' &&
        is_excluded_number(s.header->realm_id, numbers, n)) {
      progress_debug("INFO : Excluding draw realm ent %d (draw No. %d), gco type %d, miptr %d\n", i,
                     s.header->realm_id, s.header->type, s.id);
      s.id = -1;
    } else if (s.header->type == GCO_VIEW && s.record &&
               is_excluded_number(static_cast<const gco::view*>(s.record)->drawing_id, entities, n)) {
      const gco::view* v = static_cast<const gco::view*>(s.record);
      progress_debug("INFO : Excluding view %d (%s), miptr %d\n", i, v->name ? v->name : "", s.id);
      s.id = -1;
    }
  }
  // Details are reassigned before any is dropped. Dittos marked -1 above no longer count, so a
  // detail filed under excluded drawing 3 but placed by a ditto on kept drawing 5 takes realm_id 5
  // and survives the second loop. When several dittos place it, the last one in the block decides.
  if (read_options.single_draw) {
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header || s.header->type != GCO_DITTO || s.header->realm != 'd' || !s.record) continue;
      gco_slot* det = gco_slot_at(block, static_cast<const gco::ditto*>(s.record)->detail_id);
      if (!det || !det->header || det->header->realm_id == s.header->realm_id) continue;
      progress_info("INFO : Setting detail (%d) realm id (%d) to ditto (%d) realm id (%d)\n",
                    static_cast<const gco::ditto*>(s.record)->detail_id, det->header->realm_id, i,
                    s.header->realm_id);
      det->header->realm_id = s.header->realm_id;
    }
    for (int i = 0; i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      // Unlike the first pass, this one does not look at the subordinate mark.
      if (s.id < 0 || !s.header || s.header->type != GCO_DETAIL || s.header->realm != 'd') continue;
      if (!is_excluded_number(s.header->realm_id, numbers, n)) continue;
      progress_info("INFO : Excluding draw DETAIL realm ent %d (draw No. %d), miptr %d\n", i, s.header->realm_id,
                    s.id);
      s.id = -1;
    }
  }
  clear_flags();
  return 0;
}

void reset_drawing_selection() {
  g_names.clear();
  g_count = 0;
  g_flagged.clear();
  g_flag_part = nullptr;
  g_flag_path.clear();
}
