// Tabular notes read from their part-file records: sections, header and body rows, columns
// and cells, with their texts, sizes and settings.

#include <cstring>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Opens a read of an object of drafting kind `kind`: 0 or a status.
int open(nxk_call& c, tag_t tag, int kind, nxk_object** o, nxk_part** p) {
  // The call is begun before the tag is resolved, so a status from nxk_begin wins over a bad tag.
  // An object that resolves but has another drafting kind gives NXK_ERR_WRONG_TYPE. Callers may
  // use *o and *p after a 0 and must pass any other status to done().
  c.tag(tag);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_drf_object_of(tag, o, p)) return s;
  return (*o)->drf->kind == kind ? 0 : NXK_ERR_WRONG_TYPE;
}

// Turns a stored pid into a tag. A pid that is missing from the part or whose object is dead gives
// NULL_TAG, which members() uses to drop deleted parts of a note.
tag_t tag_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second->tag : NULL_TAG;
}

// The alive members of a note's group (0 sections, 1 header rows, 2 rows, 3 columns), in
// order: a part deleted since is left out.
std::vector<tag_t> members(const nxk_part& p, const nxk_drf& d, int group) {
  // The groups lie back to back in refs, and ints[0] to ints[3] hold their lengths, so a group
  // starts after the sum of the lengths before it. With ints {1, 1, 4, 3}, the rows (group 2)
  // start at 1 + 1 = 2 and take refs[2] to refs[5].
  size_t at = 0;
  for (int g = 0; g < group; ++g) at += static_cast<size_t>(d.ints[static_cast<size_t>(g)]);
  std::vector<tag_t> out;
  // The stored length bounds the walk over refs, while the result may be shorter because dead
  // members are skipped. Callers must use the size of the result, not ints[group], as the count.
  for (int i = 0; i < d.ints[static_cast<size_t>(group)]; ++i)
    if (tag_t t = tag_of(p, d.refs[at + static_cast<size_t>(i)])) out.push_back(t);
  return out;
}

// Shared body of the four note counts. The output is zeroed first so that a failing call leaves 0,
// and a null n is reported after the note has been checked, so a bad tag wins over a null pointer.
int count(const char* routine, tag_t note, int group, int* n) {
  if (n) *n = 0;
  nxk_call c(routine, note);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, note, NXK_TAB_NOTE, &o, &p)) return c.done(s);
  if (!n) return c.done(NXK_ERR_INVALID_ARG);
  *n = static_cast<int>(members(*p, *o->drf, group).size());
  return c.done(0);
}

// The nth (from 1) member of a note's group.
int nth(const char* routine, tag_t note, int group, int k, tag_t* out) {
  // The output is cleared before anything can fail, so an error or an index out of range leaves
  // NULL_TAG.
  if (out) *out = NULL_TAG;
  nxk_call c(routine, note);
  c.num(k);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, note, NXK_TAB_NOTE, &o, &p)) return c.done(s);
  const std::vector<tag_t> all = members(*p, *o->drf, group);
  // The index runs over the alive members and matches what count() returns. If the second of three
  // rows is deleted, k = 2 gives the former third row and k = 3 is refused.
  if (!out || k < 1 || k > static_cast<int>(all.size())) return c.done(NXK_ERR_INVALID_ARG);
  *out = all[static_cast<size_t>(k - 1)];
  return c.done(0);
}

// Shared body of the two text reads. The argument `which` is the index into the cell's rows: 0 for
// UF_TABNOT_ask_cell_text and 1 for the evaluated text. The answer is made with nxk_strdup, so the
// caller doesn't get a pointer into the record.
int cell_text(const char* routine, tag_t cell, size_t which, char** text) {
  if (text) *text = nullptr;
  nxk_call c(routine, cell);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, cell, NXK_TAB_CELL, &o, &p)) return c.done(s);
  if (!text) return c.done(NXK_ERR_INVALID_ARG);
  *text = nxk_strdup(o->drf->rows[which]);
  return c.done(0);
}

}  // namespace

int UF_TABNOT_ask_nm_sections(tag_t tabnote, int* n) {
  return count("UF_TABNOT_ask_nm_sections", tabnote, 0, n);
}
int UF_TABNOT_ask_nm_header_rows(tag_t tabnote, int* n) {
  return count("UF_TABNOT_ask_nm_header_rows", tabnote, 1, n);
}
int UF_TABNOT_ask_nm_rows(tag_t tabnote, int* n) { return count("UF_TABNOT_ask_nm_rows", tabnote, 2, n); }
int UF_TABNOT_ask_nm_columns(tag_t tabnote, int* n) {
  return count("UF_TABNOT_ask_nm_columns", tabnote, 3, n);
}
int UF_TABNOT_ask_nth_section(tag_t tabnote, int k, tag_t* section) {
  return nth("UF_TABNOT_ask_nth_section", tabnote, 0, k, section);
}
int UF_TABNOT_ask_nth_header_row(tag_t tabnote, int k, tag_t* row) {
  return nth("UF_TABNOT_ask_nth_header_row", tabnote, 1, k, row);
}
int UF_TABNOT_ask_nth_row(tag_t tabnote, int k, tag_t* row) {
  return nth("UF_TABNOT_ask_nth_row", tabnote, 2, k, row);
}
int UF_TABNOT_ask_nth_column(tag_t tabnote, int k, tag_t* column) {
  return nth("UF_TABNOT_ask_nth_column", tabnote, 3, k, column);
}

// Section settings start at ints[1] because ints[0] holds the section's row count, which
// UF_TABNOT_ask_nm_rows_in_section reads. The struct is reset first, so a failing call leaves
// default values.
int UF_TABNOT_ask_section_prefs(tag_t section, nx_tabnot_section_prefs* prefs) {
  if (prefs) *prefs = nx_tabnot_section_prefs{};
  nxk_call c("UF_TABNOT_ask_section_prefs", section);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, section, NXK_TAB_SECTION, &o, &p)) return c.done(s);
  if (!prefs) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_drf& d = *o->drf;
  prefs->alignment_position = d.ints[1];
  prefs->cell_alignment = d.ints[2];
  prefs->font = d.ints[3];
  prefs->text_height = d.reals[0];
  prefs->aspect_ratio = d.reals[1];
  prefs->char_space_factor = d.reals[2];
  return c.done(0);
}

// The answer is the number stored in the section record. It isn't counted from the note's row
// references, as UF_TABNOT_ask_nm_rows does.
int UF_TABNOT_ask_nm_rows_in_section(tag_t section, int* n) {
  if (n) *n = 0;
  nxk_call c("UF_TABNOT_ask_nm_rows_in_section", section);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, section, NXK_TAB_SECTION, &o, &p)) return c.done(s);
  if (!n) return c.done(NXK_ERR_INVALID_ARG);
  *n = o->drf->ints[0];
  return c.done(0);
}

// Finds a cell by searching the part, since neither the row nor the column is asked for its cells
// here. Each cell names its row in refs[0] and its column in refs[1]. When no cell matches, the
// status is still 0 and *cell stays NULL_TAG, so callers must test the tag.
int UF_TABNOT_ask_cell_at_row_col(tag_t row, tag_t column, tag_t* cell) {
  if (cell) *cell = NULL_TAG;
  nxk_call c("UF_TABNOT_ask_cell_at_row_col", row);
  c.tag(column);
  nxk_object *r = nullptr, *k = nullptr;
  nxk_part *p = nullptr, *kp = nullptr;
  if (int s = open(c, row, NXK_TAB_ROW, &r, &p)) return c.done(s);
  // The call was already begun by open() for the row, so the column is resolved directly and its
  // kind is checked by hand.
  if (int s = nxk_drf_object_of(column, &k, &kp)) return c.done(s);
  if (k->drf->kind != NXK_TAB_COLUMN) return c.done(NXK_ERR_WRONG_TYPE);
  // Pids are compared below and mean something within one part alone, so a row and a column of
  // different parts must be refused before the search.
  if (kp != p) return c.done(NXK_ERR_BAD_TAG);
  if (!cell) return c.done(NXK_ERR_INVALID_ARG);
  // The walk covers the objects of the whole part and stops at the first match, so its cost grows
  // with the part and not with the note.
  for (const auto& kv : p->objects) {
    const nxk_object& o = *kv.second;
    if (o.alive && o.drf && o.drf->kind == NXK_TAB_CELL && o.drf->refs[0] == r->pid &&
        o.drf->refs[1] == k->pid) {
      *cell = o.tag;
      break;
    }
  }
  return c.done(0);
}

int UF_TABNOT_ask_cell_text(tag_t cell, char** text) {
  return cell_text("UF_TABNOT_ask_cell_text", cell, 0, text);
}
int UF_TABNOT_ask_evaluated_cell_text(tag_t cell, char** text) {
  return cell_text("UF_TABNOT_ask_evaluated_cell_text", cell, 1, text);
}

// A cell keeps its font in ints[0], whereas a section keeps its own in ints[3]. The two records
// can't share index constants.
int UF_TABNOT_ask_cell_prefs(tag_t cell, nx_tabnot_cell_prefs* prefs) {
  if (prefs) *prefs = nx_tabnot_cell_prefs{};
  nxk_call c("UF_TABNOT_ask_cell_prefs", cell);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, cell, NXK_TAB_CELL, &o, &p)) return c.done(s);
  if (!prefs) return c.done(NXK_ERR_INVALID_ARG);
  prefs->font = o->drf->ints[0];
  prefs->text_height = o->drf->reals[0];
  prefs->aspect_ratio = o->drf->reals[1];
  return c.done(0);
}

// The three values come from ints[1] to ints[3] of the row record. ints[0] isn't part of this
// answer.
int UF_TABNOT_ask_row_head_cfw(tag_t row, nx_tabnot_cfw* cfw) {
  if (cfw) *cfw = nx_tabnot_cfw{};
  nxk_call c("UF_TABNOT_ask_row_head_cfw", row);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, row, NXK_TAB_ROW, &o, &p)) return c.done(s);
  if (!cfw) return c.done(NXK_ERR_INVALID_ARG);
  cfw->color = o->drf->ints[1];
  cfw->font = o->drf->ints[2];
  cfw->width = o->drf->ints[3];
  return c.done(0);
}

// Rows and columns both keep their size in reals[0]. The kind check in open() is what stops a
// column's width from being returned as a height.
int UF_TABNOT_ask_row_height(tag_t row, double* height) {
  if (height) *height = 0;
  nxk_call c("UF_TABNOT_ask_row_height", row);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, row, NXK_TAB_ROW, &o, &p)) return c.done(s);
  if (!height) return c.done(NXK_ERR_INVALID_ARG);
  *height = o->drf->reals[0];
  return c.done(0);
}

int UF_TABNOT_ask_column_width(tag_t column, double* width) {
  if (width) *width = 0;
  nxk_call c("UF_TABNOT_ask_column_width", column);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = open(c, column, NXK_TAB_COLUMN, &o, &p)) return c.done(s);
  if (!width) return c.done(NXK_ERR_INVALID_ARG);
  *width = o->drf->reals[0];
  return c.done(0);
}
