/*
 * Turns one NX drafting aid into a dimension2 record held in a block slot. RD_drafting_aid2_UG
 * checks slot and tag, fills the record from the aid's data, retypes leader lines and merges the
 * texts of a frame the note names. It then stores the record and runs the PMI builders and the
 * associativity pass on it. The named frame is read by the same function into the same slot, so
 * the outer record stays out of the slot until the merge is over. A tag stack shared by nested
 * reads stops endless recursion.
 */
#include "dbio/src/UG/RD_UG/drafting/drafting_aid_read.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/drafting/dim2_symbols.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"

namespace {

// Applied to x and y separately: points 0.00009 apart on both axes still match, though their
// distance is about 0.00013.
constexpr double kSame = 1e-4;

// The aids being read, outermost first: a frame that names one of them is not read again.
std::vector<tag_t>& reading() {
  // Nested reads share this one stack and nothing locks it, so reads have to stay on one thread.
  static std::vector<tag_t> stack;
  return stack;
}

// Keeps the stack balanced on every return path of the reader. It cannot be copied, because a copy
// would pop a second entry that was never pushed.
struct reading_guard {
  explicit reading_guard(tag_t t) { reading().push_back(t); }
  ~reading_guard() { reading().pop_back(); }
  reading_guard(const reading_guard&) = delete;
  reading_guard& operator=(const reading_guard&) = delete;
};

bool being_read(tag_t t) {
  const std::vector<tag_t>& r = reading();
  return std::find(r.begin(), r.end(), t) != r.end();
}

void trace_end(int status) {
  if (ug_read_state.trace) progress_debug("DEBG : End RD_drafting_aid2_UG [%d]\n", status);
}

// Label leaders: the objects the first leader is attached to become point datums (End 1).
void label_references(tag_t tag, gco::dimension2* d) {
  tag_t ask = tag;
  // For an occurrence the label data is asked of its prototype, provided a reference set is in use
  // and the selection mode is not 1. Otherwise the tag itself is asked.
  if (read_options.selection_mode != 1 && nx_read_options.ref_set && UF_ASSEM_is_occurrence(tag)) {
    ask = UF_ASSEM_ask_prototype_of_occ(tag);
    if (ug_read_state.debug)
      progress_debug("INFO : draft tag is an occurrence tag %d, proto tag %d\n", static_cast<int>(tag),
                     static_cast<int>(ask));
  }
  if (pmi_release_flag == 0) {
    static const char kOld[] =
        "INFO : NX9 label leader info retrieval unsupported for this version of NX9 (9.0.1 or later is reqd)\n";
    progress_info(kOld);
    screen_message(kOld);
    return;
  }
  nx_drf_label_info* info = nullptr;
  const int st = UF_DRF_ask_label_info(ask, &info);
  if (st != 0 || !info) {
    report_uf_error("calling UF_DRF_ask_label_info", st);
    UF_DRF_free_label(&info);
    return;
  }
  // Just the first leader is looked at. A label without leaders enters neither branch below and
  // keeps the associative and ndatum values it was created with.
  if (info->num_leaders > 0 && info->leaders) {
    const nx_drf_leader& l = info->leaders[0];
    if (l.attach_type == 1 && l.num_objects > 0 && l.objects) {
      // The array and its elements are new allocations handed over to d. Tags are all that is
      // copied out of the NX structure, so it can be freed afterwards.
      auto** datums = new gco::dim_datum*[l.num_objects];
      for (int i = 0; i < l.num_objects; ++i) {
        datums[i] = new gco::dim_datum;
        datums[i]->he_id = l.objects[i].object_tag;
        datums[i]->picture = l.objects[i].object_view_tag;
        datums[i]->type = 2;
        datums[i]->dim_point = 1;
      }
      d->datum = datums;
      d->ndatum = l.num_objects;
      d->associative = 'y';
    } else {
      d->associative = 'n';
      d->ndatum = 0;
    }
  }
  UF_DRF_free_label(&info);
}

bool has_gdt_characteristic(const gco::dimension2* d) {
  for (int i = 0; i < d->ntext && d->text; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int j = 0; t && t->stxt && j < t->nstxt; ++j) {
      const gco::stxt* s = t->stxt[j];
      // The first code of a run decides. Runs with font id -2 hold UTF-8 bytes in gco_chars (see
      // run_text), so element 0 would not be one character code there.
      if (!s || !s->string || s->string->nchars < 1 || !s->string->gco_chars || s->params.font_id == -2) continue;
      const int c = s->string->gco_chars[0];
      if (c >= 151 && c <= 164) return true;
    }
  }
  return false;
}

bool same(gco::drafting_xy a, gco::drafting_xy b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame;
}

// A null graphic gives false, so array elements can be passed unchecked before their line data is
// read.
bool is_line(const gco::graphics* g, int type) { return g && g->type == type && g->sub_type == 0; }

const gco::dim2_frame* frame_of(const gco::Gco_char_block2* t) {
  // A frame on the text block itself wins over one on its first run.
  if (t->frame) return t->frame;
  return t->nstxt > 0 && t->stxt && t->stxt[0] ? t->stxt[0]->frame : nullptr;
}

// The slot holds a dimension2: a header of that type for the builders and the dispatch.
void store(gco_slot& s, gco::dimension2* d, tag_t tag) {
  s.record = d;
  s.id = static_cast<int>(tag);
  // The reader calls this before and after the builders. A header made by the first call is kept
  // by the second, which merely sets its type again.
  if (!s.header) s.header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  else s.header->type = GCO_DIMENSION2;
}

// A run's characters: the low bytes of its codes, or the bytes of a UTF-8 run.
std::string run_text(const gco::stxt* run) {
  std::string text;
  if (!run || !run->string || !run->string->gco_chars || run->string->nchars < 1) return text;
  const int n = run->string->nchars;
  if (run->params.font_id == -2) {
    const char* bytes = reinterpret_cast<const char*>(run->string->gco_chars);
    // Stops at the first zero byte and at 4 * nchars bytes at the latest, so a run of 3 characters
    // yields at most 12 bytes.
    text.assign(bytes, strnlen(bytes, 4 * static_cast<size_t>(n)));
  } else {
    for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(run->string->gco_chars[i] & 0xFF));
  }
  return text;
}

// Moves the texts of frame record f into note record n (texts T_N, T_F as their first):
// T_F at T_N's place and orientation, lowered for the frame's extra lines, T_N's later runs
// after T_F's. 0, or -1 when the run list cannot grow (both records as they then are).
int merge_frame_texts(gco::dimension2* n, gco::dimension2* f) {
  // Both records must have a first text; merge_named_frame checks this before calling.
  gco::Gco_char_block2* tn = n->text[0];
  gco::Gco_char_block2* tf = f->text[0];
  std::memcpy(tf->orient, tn->orient, sizeof tf->orient);
  const gco::stxt* first = tf->nstxt > 0 && tf->stxt ? tf->stxt[0] : nullptr;
  const double h = first ? first->params.height : 0.0;
  double shift = 0.0;
  // With height 3, spacing 1.2, one note line and three frame lines, gap is 0.6 and shift is 2 *
  // (0.6 + 3) = 7.2. A frame of type 20 doubles the gap, giving 8.4. A spacing of 1 or less would
  // leave no gap, so 1.5 replaces it.
  if (tn->nlines < tf->nlines) {
    const int extra = tf->nlines - tn->nlines;
    double s = first ? first->params.line_spacing : 0.0;
    if (s <= 1.0) s = 1.5;
    const double gap = h * s - h;
    const gco::dim2_frame* fr = frame_of(tf);
    const double gaps = fr && fr->type == 20 ? 2.0 * gap : gap;
    shift = extra * (gaps + h);
    progress_debug("INFO : adjusting y-coord by -%f for %d extra lines\n", shift, extra);
  }
  tf->origin[0] = tn->origin[0];
  // A sixth of the text height is added back: a note at y 100 with height 3 and shift 7.2 puts the
  // frame text at 93.3.
  tf->origin[1] = tn->origin[1] - shift + h / 6.0;
  tf->origin[2] = tn->origin[2];
  // Run 0, which holds the reference to the frame, stays behind and is freed with the note's text.
  // The count drops only after a successful append, so a run that could not be moved still belongs
  // to the note.
  while (tn->nstxt > 1) {
    gco::stxt* run = tn->stxt[1];
    if (append_dim2_stxt(tf, run) != 0) return -1;
    for (int i = 2; i < tn->nstxt; ++i) tn->stxt[i - 1] = tn->stxt[i];
    --tn->nstxt;
  }
  free_dim2_texts(&n->text[0]);
  delete[] n->text;
  n->text = f->text;
  n->ntext = f->ntext;
  // Detached from f so that freeing f in merge_named_frame does not take the texts now owned by n.
  f->text = nullptr;
  f->ntext = 0;
  if (f->ngraphics) progress_warn("FCF sub entity read - missing %d graphics\n", f->ngraphics);
  if (f->nsymbols) progress_warn("FCF sub entity read - missing %d symbols\n", f->nsymbols);
  return 0;
}

// A note that names a feature control frame takes the frame's texts. 0, or -1 (the frame's
// record freed, the slot empty) when the runs cannot be moved.
int merge_named_frame(gco::dimension2* d, int subtype, gco_block* block, int id) {
  if (d->ntext != 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 || !d->text[0]->stxt) return 0;
  const std::string text = run_text(d->text[0]->stxt[0]);
  if (text.size() <= 10 || text[0] != '<') return 0;
  gco_slot& slot = block->slots[id];
  // Emptied so that a null record after the nested read means that nothing was stored.
  slot.record = nullptr;
  const tag_t frame = fcf_reference_of(d->text[0]->stxt[0]);
  if (frame <= 0) return 0;
  int type = 0, sub = 0;
  if (UF_OBJ_ask_type_and_subtype(frame, &type, &sub) != 0 || type != UF_drafting_entity_type) return 0;
  // The note's own tag is already on the stack, so a frame naming itself, or two aids naming each
  // other, ends here instead of recursing without end.
  if (being_read(frame)) {
    progress_error("ERROR : feature control frame %d named by drafting aid %d is being read; the note keeps its text\n",
                   static_cast<int>(frame), static_cast<int>(reading().back()));
    return 0;
  }
  // The nested read gets its own copy of the index, so the caller's cannot be changed through it.
  int at = id;
  const int st = RD_drafting_aid2_UG(frame, subtype, block, &at);
  auto* f = static_cast<gco::dimension2*>(slot.record);
  // A frame that cannot be read is no failure of the note, which then keeps its own text.
  if (st != 0 || !f) return 0;
  int status = 0;
  if (f->ntext > 0 && f->text && f->text[0]) status = merge_frame_texts(d, f);
  free_dimension2(&f);
  slot.record = nullptr;
  return status;
}

}  // namespace

// The defaults are written before the search, so a subtype without a row, such as 30, ends with 9
// and -1, the same pair as subtype 2.
void drafting_aid_kind(int subtype, int* dim_type, int* sub_type) {
  struct row {
    int subtype, dim_type, sub_type;
  };
  static const row kRows[] = {{2, 9, -1},   {3, 13, -1},  {4, 11, -1},  {5, 18, 0},   {6, 17, 0},   {7, 16, -1},
                              {8, 20, 1},   {9, 20, 2},   {10, 14, -1}, {11, 17, 1},  {12, 17, 2},  {13, 18, 1},
                              {14, 18, 2},  {15, 18, 3},  {16, 19, 0},  {17, 19, 1},  {18, 20, 3},  {19, 18, 4},
                              {20, 18, 5},  {37, 20, 4}};
  *dim_type = 9;
  *sub_type = -1;
  for (const row& r : kRows)
    if (r.subtype == subtype) {
      *dim_type = r.dim_type;
      *sub_type = r.sub_type;
      return;
    }
}

tag_t fcf_reference_of(const gco::stxt* run) {
  std::string text = run_text(run);
  if (text.size() <= 10 || text[0] != '<') return 0;
  // Leaves at most 14 characters after the six of the key. "<!FCF=12345>" has 12 characters and
  // gives 12345, as strtol stops at '>'. "<!FCF=123>" has 10 and was already turned down by the
  // length test.
  text.resize(std::min<size_t>(text.size(), 20));
  static const char kKey[] = "<!FCF=";
  if (text.compare(0, sizeof kKey - 1, kKey) != 0) return 0;
  const char* digits = text.c_str() + (sizeof kKey - 1);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(digits, &end, 10);
  // ERANGE catches overflow where long has 32 bits, and the INT_MAX test does so where it has 64.
  if (end == digits || errno == ERANGE || v <= 0 || v > INT_MAX) return 0;
  return static_cast<tag_t>(v);
}

void retype_drafting_aid_leaders(gco::dimension2* d) {
  if (!d) return;
  if (d->nsymbols == 1 && d->term_symbols && d->term_symbols[0] && d->term_symbols[0]->type == 5 && d->ntext == 1 &&
      d->text && d->text[0] && d->text[0]->nstxt == 1 && d->text[0]->stxt && d->text[0]->stxt[0] &&
      d->text[0]->stxt[0]->frame) {
    for (int i = 0; i < d->ngraphics; ++i)
      if (d->graphics[i] && d->graphics[i]->type == 0) d->graphics[i]->type = 2;
  }
  // Graphic 0 must still be of type 0 here. If the rule above has already made it type 2, this
  // second rule does nothing.
  if (d->dim_type != 10 || d->nsymbols != 1 || !d->term_symbols || !d->term_symbols[0] || d->ngraphics != 2 ||
      !is_line(d->graphics[0], 0) || !is_line(d->graphics[1], 2))
    return;
  const gco::graphics_line& a = d->graphics[0]->dim_graphics.dim_line;
  const gco::graphics_line& b = d->graphics[1]->dim_graphics.dim_line;
  gco::drafting_xy free_a, free_b;
  // Finds the shared end and keeps the opposite ones. Lines (0,0)-(10,0) and (10,0)-(15,5) share
  // (10,0), so the free ends are (0,0) and (15,5), and a terminator at either one retypes graphic
  // 0.
  if (same(a.start, b.start)) free_a = a.end, free_b = b.end;
  else if (same(a.start, b.end)) free_a = a.end, free_b = b.start;
  else if (same(a.end, b.end)) free_a = a.start, free_b = b.start;
  else if (same(a.end, b.start)) free_a = a.start, free_b = b.end;
  else return;
  const gco::drafting_xy at = d->term_symbols[0]->position;
  if (same(at, free_a) || same(at, free_b)) d->graphics[0]->type = 2;
}

void mark_rendered_assorted_parts(gco::dimension2* d) {
  if (!d || d->dim_type != 16 || d->ngraphics < 1 || d->nsymbols != 0 || d->ntext != 1 || !d->text[0]) return;
  d->sub_type = 99;
  const gco::Gco_char_block2* t = d->text[0];
  // Code 32 is the space character.
  if (t->nstxt == 1 && t->stxt && t->stxt[0] && t->stxt[0]->string && t->stxt[0]->string->nchars == 1 &&
      t->stxt[0]->string->gco_chars && t->stxt[0]->string->gco_chars[0] == 32)
    d->dim_type = 23;
}

int get_draft_aid_instance_data(tag_t tag, int subtype, int gco_id, gco_block* block, int* slot_index) {
  switch (subtype) {
    case 2: return get_pmi_label_data(tag, gco_id, block, slot_index);
    case 3: return get_pmi_symbol_data(tag, gco_id, block, slot_index);
    case 4: {
      // The kind is read from the record in the slot, so the record must be stored before this
      // call.
      const gco_slot* s = gco_slot_at(block, gco_id);
      const auto* d = s && s->header && s->header->type == GCO_DIMENSION2
                          ? static_cast<const gco::dimension2*>(s->record)
                          : nullptr;
      if (!d) return 0;
      if (d->dim_type == 10) return get_pmi_fcf_data(tag, gco_id, block, slot_index);
      if (d->dim_type == 11) return get_pmi_datum_data(tag, gco_id, block, slot_index);
      return 0;
    }
    case 10: return get_pmi_user_defined_data(tag, gco_id, block, slot_index);
    default:
      progress_debug("INFO : draft aid subtype %d, not supported in get_draft_aid_instance_data\n", subtype);
      return -1;
  }
}

int get_draft_aid_instance_data(tag_t tag, int subtype, int gco_id, gco_slot* slots, int* slot_index) {
  if (!slots || gco_id < 0) return -1;
  // The view ends at gco_id: for gco_id 4 it has five slots and no room beyond them.
  gco_block view = fixed_block_view(slots, gco_id + 1, gco_id + 1);
  return get_draft_aid_instance_data(tag, subtype, gco_id, &view, slot_index);
}

int RD_drafting_aid2_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index) {
  if (!slots || !slot_index || *slot_index < 0) {
    progress_error("ERROR : RD_drafting_aid2_UG - no slot to read drafting aid %d into\n", static_cast<int>(tag));
    return DRAFT_AID_NOT_DRAFTING;
  }
  gco_block view = fixed_block_view(slots, *slot_index + 1, *slot_index + 1);
  return RD_drafting_aid2_UG(tag, subtype, &view, slot_index);
}

int RD_drafting_aid2_UG(tag_t tag, int subtype, gco_block* block, int* slot_index) {
  if (ug_read_state.trace) progress_debug("DEBG : Begin RD_drafting_aid2_UG\n");
  // Copied because slot_index is later handed to the builders, while this function must keep
  // working on the same slot.
  const int id = slot_index ? *slot_index : -1;
  int type = 0, nx_subtype = 0;
  // Tested against capacity, not count, because the slot may lie past the slots in use; count is
  // raised below.
  if (!block || !block->slots || id < 0 || id >= block->capacity) {
    progress_error("ERROR : RD_drafting_aid2_UG - no slot to read drafting aid %d into\n", static_cast<int>(tag));
    trace_end(DRAFT_AID_NOT_DRAFTING);
    return DRAFT_AID_NOT_DRAFTING;
  }
  if (UF_OBJ_ask_type_and_subtype(tag, &type, &nx_subtype) != 0 || type != UF_drafting_entity_type) {
    progress_error("ERROR : RD_drafting_aid2_UG - tag %d is not a drafting aid\n", static_cast<int>(tag));
    trace_end(DRAFT_AID_NOT_DRAFTING);
    return DRAFT_AID_NOT_DRAFTING;
  }
  const int count0 = block->count, id0 = block->slots[id].id;
  if (block->count <= id) block->count = id + 1;  // the builders see the slot
  reading_guard guard(tag);

  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // A failure is reported but does not end the read, which goes on with the arrays as they stand.
  report_uf_error("calling UF_DRF_ask_object_preferences", UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia));

  gco::dimension2* d = create_dimension2(0);
  if (!d) {
    trace_end(-1);
    return -1;
  }
  drafting_aid_kind(subtype, &d->dim_type, &d->sub_type);
  if (subtype == 2) label_references(tag, d);

  // Two passes: the graphics are put in order before the fourth kind is read. The retyping needs
  // both, since it looks at graphics by position and at terminators.
  static const int kShapes[4] = {1, 1, 1, 0}, kArrows[4] = {0, 0, 0, 1};
  double value = 0.0;
  dr_ug_dim2_ann_data(tag, 2, d, kShapes, mpi, mpr, &value);
  if (d->ntext == 0) dr_ug_dim2_origin_params(tag, d);
  // Has to be settled before the leader retyping and the builder dispatch, as both test for
  // dim_type 10.
  if (subtype == 4 && has_gdt_characteristic(d)) d->dim_type = 10;
  dr_ug_dim2_order_graphics(d);
  dr_ug_dim2_ann_data(tag, 2, d, kArrows, mpi, mpr, &value);
  retype_drafting_aid_leaders(d);
  dr_ug_dim2_graphic_prefs(d, mpi, nullptr, nullptr);
  dr_ug_dim2_symbol_prefs(d, mpi);
  if (subtype == 3) dr_ug_dim2_id_symbol(d, mpi, mpr, tag);
  else if (subtype == 10) dr_ug_dim2_ud_symbol(d, mpi, mpr, tag);

  if (merge_named_frame(d, subtype, block, id) != 0) {
    free_dimension2(&d);
    // Puts back the count and id saved before the read, so a failed merge does not leave the block
    // longer than it was.
    block->count = count0;
    block->slots[id].id = id0;
    trace_end(-1);
    return -1;
  }

  store(block->slots[id], d, tag);
  // The result is not used: subtypes without a builder give -1 here, and that must not fail the
  // read.
  get_draft_aid_instance_data(tag, subtype, id, block, slot_index);
  // Fetched again because the builders work on the slot rather than on d.
  d = static_cast<gco::dimension2*>(block->slots[id].record);
  if (!d) {
    trace_end(0);
    return 0;
  }

  progress_debug("INFO : Calling dr_ug_dim2_associativity for draft aid tag %d\n", static_cast<int>(tag));
  dr_ug_dim2_associativity(tag, d);
  progress_debug("INFO : After   dr_ug_dim2_associativity for draft aid tag %d\n", static_cast<int>(tag));
  // For the log only; a datum whose type cannot be asked is reported and stays in the record.
  for (int i = 0; i < d->ndatum && d->datum; ++i) {
    if (!d->datum[i]) continue;
    int dt = 0, ds = 0;
    const int st = UF_OBJ_ask_type_and_subtype(d->datum[i]->he_id, &dt, &ds);
    if (st != 0) report_uf_error("UF_OBJ_ask_type_and_subtype", st);
    progress_debug("INFO : datum id %d is type, subtype (%d %d)\n", static_cast<int>(d->datum[i]->he_id), dt, ds);
  }
  mark_rendered_assorted_parts(d);
  store(block->slots[id], d, tag);
  trace_end(0);
  return 0;
}

// The write leg's read-back of a drafting aid it has just made goes through this seam, which
// tests replace.
rd_drafting_aid2_fn rd_drafting_aid2_seam = [](tag_t object, int subtype, gco_block* block) {
  // Reads into the block's first slot, so the block needs a capacity of at least one.
  int at = 0;
  return RD_drafting_aid2_UG(object, subtype, block, &at);
};
