// Stroking a drafting aid: set-up, the reading of its preferences, texts, leaders and
// terminators, its class, and the graphics its annotation data gives.
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke_state.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_arrows.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_nx_leaders.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/record_utils.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_intersect.h"
#include "platform/nxopen/uf.h"

namespace {

// The aids being stroked, innermost last: a frame a note names is stroked inside the note's
// call, and a chain of such names back to one of these would never end.
std::vector<tag_t> aids_in_progress;

// Keeps the tag on the stack for exactly as long as its stroke_aid call lasts, whichever return is
// taken. Copying is barred because a copy would pop a second entry.
struct in_progress {
  explicit in_progress(tag_t t) { aids_in_progress.push_back(t); }
  ~in_progress() { aids_in_progress.pop_back(); }
  in_progress(const in_progress&) = delete;
  in_progress& operator=(const in_progress&) = delete;
};

// Sites count from 1, so 5 gives names[4], 'Mid Center'. Site 1 and values outside 1 to 9 both
// give 'Top Left'; the name is only logged.
const char* entity_site_name(int site) {
  static const char* const names[] = {"'Top Left'",    "'Top Center'",  "'Top Right'",
                                      "'Mid Left'",    "'Mid Center'",  "'Mid Right'",
                                      "'Bottom Left'", "'Bottom Center'", "'Bottom Right'"};
  return site >= 2 && site <= 9 ? names[site - 1] : names[0];
}

bool trace_on() { return ug_read_state.trace != 0 || run_options.dev_debug; }

// Belongs before each return of stroke_aid, so that every Begin line in the trace has its End line
// with the result.
void trace_end(int result) {
  if (trace_on()) progress_debug("DEBG : End RD_drafting_aid2_stroke_UG [%d]\n", result);
}

// Texts of the object; n 0 and null on failure.
int ask_texts(tag_t tag, int* n, nx_drf_draft_aid_text_info** info) {
  *n = 0;
  *info = nullptr;
  const int st = UF_DRF_ask_draft_aid_text_info(tag, n, info);
  if (st != 0 || *n < 0 || !*info) {
    // A failing call may still have left an array behind, so it is freed here and callers can rely
    // on the count and pointer being both set or both empty. The NX status is returned unchanged,
    // and can be 0 with no texts.
    if (*info) UF_DRF_free_text(*n > 0 ? *n : 0, info);
    *n = 0;
    *info = nullptr;
  }
  return st;
}

// The pointer belongs to the text records and dies with them. A non-null result also proves that
// texts[0] exists, which first_text_font relies on.
const char* first_line(const aid_stroke& s) {
  if (s.ntexts < 1 || !s.texts || s.texts[0].num_lines < 1 || !s.texts[0].text) return nullptr;
  return s.texts[0].text[0];
}

// NX leaders of a label or frame: the count, and unless basic_leaders their terminators. The
// stand-in's leaders carry their end point and terminator only; their lines come from the
// annotation data.
void take_leaders(aid_stroke& s, int n, const nx_drf_leader* leaders) {
  if (n <= 0 || !leaders) return;
  // One entry per NX leader is made even when basic_leaders stops the reading below, because later
  // steps test whether the list is empty.
  s.leaders.assign(static_cast<size_t>(n), aid_leader{});
  if (nx_read_options.basic_leaders) return;
  for (int i = 0; i < n; ++i) {
    if (leaders[i].terminator <= 0) continue;
    aid_terminator t;
    for (int k = 0; k < 3; ++k) t.position[k] = leaders[i].point[k];
    t.type = leaders[i].terminator;
    s.terminators.push_back(t);
  }
}

// The font name of the first text (from the part's font table), "" when it cannot be had.
std::string first_text_font(const aid_stroke& s) {
  // Requires at least one text. The text carries only a font number, so the name is looked up in
  // the font table of the display part.
  const tag_t part = UF_PART_ask_display_part();
  tag_t table = NULL_TAG;
  UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table);
  int n = 0;
  if (!table || report_uf_error("UF_UGFONT_ask_number_of_fonts", UF_UGFONT_ask_number_of_fonts(table, &n)) != 0)
    return "";
  progress_debug("<INFO> - No of fonts = %d\n", n);
  std::string wanted;
  const int font = s.texts[0].text_font;
  // Font ids run from 1 to n inclusive. The loop goes on after a match so that the whole table is
  // logged, and each name is freed after use.
  for (int i = 1; i <= n; ++i) {
    char* name = nullptr;
    if (UF_UGFONT_ask_font_name(table, i, &name) != 0 || !name) continue;
    progress_debug("INFO : Font id %d '%s'\n", i, name);
    if (i == font) wanted = name;
    UF_free(name);
  }
  return wanted;
}

bool asian_font(const std::string& name) {
  // Matches the start of the name only, and with case: "kanji2" counts, "my_kanji" and "Kanji" do
  // not.
  for (const char* lead : {"kanji", "hirag", "chinese", "ko"})
    if (name.rfind(lead, 0) == 0) return true;
  return false;
}

// The tag a lone "<!FCF=" line names, 0 when it names none.
tag_t named_frame(const aid_stroke& s) {
  if (s.ntexts != 1) return 0;
  const char* line = first_line(s);
  if (!line) return 0;
  const size_t len = std::strlen(line);
  // The length must be 11 to 17 characters, which leaves room for 4 to 10 digits and a closing
  // ">". "<!FCF=12345>" has 12 characters, and the number parser stops at ">" and gives tag 12345.
  if (len <= 10 || len >= 18 || std::strncmp(line, "<!FCF=", 6) != 0) return 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(line + 6, &end, 10);
  // Rejects a line with no digits after the prefix and a number too large for 32 bits, including
  // one that overflowed the parser, which then returns the largest value.
  if (end == line + 6 || v > 0xffffffffULL) return 0;
  return static_cast<tag_t>(v);
}

// Strokes the frame `frame` into this slot and takes its record (sub-frame mode). 1 taken.
int stroke_named_frame(aid_stroke& s, tag_t frame) {
  double at[3] = {0, 0, 0};
  UF_DRF_ask_origin(frame, at);
  progress_debug("FCF new_tag origin %f %f %f\n", at[0], at[1], at[2]);
  progress_debug("draft-aid origin %f %f %f\n", s.origin[0], s.origin[1], s.origin[2]);
  int type = 0, subtype = 0;
  if (UF_OBJ_ask_type_and_subtype(frame, &type, &subtype) != 0 || type != UF_drafting_entity_type) return 0;
  // A frame already on the stack would lead back to itself through its own text, so the chain is
  // cut here and the note goes on without the frame.
  if (std::find(aids_in_progress.begin(), aids_in_progress.end(), frame) != aids_in_progress.end()) {
    progress_error("Error - feature control frame %d named by draft aid %d is already being stroked\n",
                   static_cast<int>(frame), static_cast<int>(s.tag));
    return 0;
  }
  // The block form is used when there is a block, so the nested call keeps the ability to grow it.
  const int stroked = s.block ? RD_drafting_aid2_stroke_UG(frame, subtype, s.block, s.slot_index)
                              : RD_drafting_aid2_stroke_UG(frame, subtype, s.slots, s.slot_index);
  // The frame's call stored its own box on the slot (or emptied it): the note's box holds.
  if (s.extents_valid && !s.turn.on) {
    gco_block view = fixed_block_view(aid_slots(s), *s.slot_index + 1, *s.slot_index + 1);
    set_dim_extents_attr(&view, *s.slot_index, s.dim_extents);
  }
  if (stroked != 0) return 0;
  gco_slot& slot = aid_slot(s);
  auto* d = static_cast<gco::dimension2*>(slot.record);
  if (!d || d->rec_type != GCO_DIMENSION2) return 0;
  // Ownership passes from the slot to s.d; leaving the pointer in both would give the record two
  // owners. The id also has to be set back, because the nested call wrote the frame's tag there.
  slot.record = nullptr;
  slot.id = static_cast<int>(s.tag);
  s.d = d;
  s.sub_frame = 1;
  progress_debug("Original origin %f %f %f\n", at[0], at[1], at[2]);
  if (d->ntext > 0 && d->text && d->text[0]) {
    const auto& o = d->text[0]->orient;
    progress_debug("Original orient  %f %f %f\n", o[0][0], o[0][1], o[0][2]);
    progress_debug("                 %f %f %f\n", o[1][0], o[1][1], o[1][2]);
    progress_debug("                 %f %f %f\n", o[2][0], o[2][1], o[2][2]);
  }
  double turned[3];
  // Must come before the texts are freed, since the turn uses the orientation of the frame's first
  // text. The move brings the frame's origin to zero: with a turned origin of (100, 50), a line
  // starting at (110, 55) now starts at (10, 5). shift_sub_frame_graphics later adds the note's
  // origin.
  sub_frame_point(d, at, turned);
  progress_debug("FCF transformed origin %f %f %f\n", turned[0], turned[1], turned[2]);
  move_sub_frame_graphics(d, -turned[0], -turned[1]);
  // The note's own origin and parameter block follow; the frame's texts are dropped.
  for (int i = 0; i < d->ntext; ++i) free_dim2_texts(&d->text[i]);
  delete[] d->text;
  d->text = nullptr;
  d->ntext = 0;
  return 1;
}

// Reads the texts, leaders and terminators by the NX type. 1 when the aid was handed to the
// non-stroking reader (*result its result).
int read_aid_texts(aid_stroke& s, int* result) {
  progress_debug("INFO : Draft Aid tag %d, subtype %d\n", static_cast<int>(s.tag), s.nx_subtype);
  const bool label_leaders = pmi_release_flag != 0;
  if (s.nx_type == UF_drafting_entity_type && s.nx_subtype == UF_draft_gdt_symbol_subtype) {
    if (report_uf_error("UF_DRF_ask_gdt_symbol_info", UF_DRF_ask_gdt_symbol_info(s.tag, &s.gdt)) != 0 && s.gdt)
      UF_DRF_free_gdtsymbol(&s.gdt);
    if (s.gdt) {
      // These texts are part of the symbol record and are not a separate allocation, which is why
      // release_aid_records frees either the symbol or the texts, never both.
      s.ntexts = s.gdt->num_text > 0 && s.gdt->text ? s.gdt->num_text : 0;
      s.texts = s.ntexts ? s.gdt->text : nullptr;
      if (label_leaders) take_leaders(s, s.gdt->num_leaders, s.gdt->leaders);
      // The frame's leader lines (the line groups after its frame) are its first leader's.
      if (!s.leaders.empty() && !nx_read_options.basic_leaders && s.gdt->line_groups)
        for (int g = 1; g < s.gdt->num_line_groups; ++g) {
          const nx_drf_line_group& lg = s.gdt->line_groups[g];
          if (lg.num_segments < 1 || !lg.segments) continue;
          aid_leader_segment seg;
          // Each segment takes six doubles, and annotation_graphics divides by six again to count
          // the pieces. The values are copied, so they outlive the symbol record.
          seg.pieces.assign(lg.segments, lg.segments + 6 * lg.num_segments);
          s.leaders[0].segments.push_back(std::move(seg));
        }
    }
  } else if (s.nx_type == UF_drafting_entity_type &&
             (s.nx_subtype == UF_draft_note_subtype || s.nx_subtype == UF_draft_label_subtype)) {
    ask_texts(s.tag, &s.ntexts, &s.texts);
    const char* line = first_line(s);
    // A "#" note is read from its own data, in text mode 1 when its font is an Asian one.
    if (line && line[0] == '#') {
      if (asian_font(first_text_font(s))) {
        UF_DRF_free_text(s.ntexts, &s.texts);
        s.ntexts = 0;
        UF_TEXT_set_text_mode(UF_TEXT_UTF8);  // stays for the rest of the run
        ask_texts(s.tag, &s.ntexts, &s.texts);
      }
      // The caller returns straight after the hand-over and skips its own release, so the records
      // have to go here.
      release_aid_records(s);
      // The reader gets a block of one slot that starts at this aid's slot, so its index 0 is this
      // aid and the neighbouring slots stay out of its reach.
      gco_block one = fixed_block_view(aid_slots(s) + *s.slot_index, 1, 1);
      *result = rd_drafting_aid2_seam(s.tag, s.subtype, &one);
      return 1;
    }
  }
  // Notes and labels have already been asked. A GDT symbol comes this way only if it left no
  // symbol record, and then still gets a chance to deliver plain texts.
  if (s.nx_type == UF_drafting_entity_type && s.nx_subtype != UF_draft_note_subtype &&
      s.nx_subtype != UF_draft_label_subtype && s.ntexts == 0 && !s.gdt) {
    const int st = ask_texts(s.tag, &s.ntexts, &s.texts);
    if (st != 0) {
      progress_error("Error - unsupported gtag text type %d, %d\n", s.nx_type, s.nx_subtype);
      report_uf_error("UF_DRF_ask_draft_aid_text_info", st);
    }
  } else if (s.nx_type == UF_dimension_type) {
    int sub = 0;
    double at[3];
    nx_drf_dim_info* info = nullptr;
    report_uf_error("UF_DRF_ask_dim_info", UF_DRF_ask_dim_info(s.tag, &sub, at, &info));
    if (info) UF_DRF_free_dimension(&info);
    // The dimension's text blocks as NX keeps them for rendering.
    ask_texts(s.tag, &s.ntexts, &s.texts);
  }

  const tag_t frame = named_frame(s);
  if (frame) stroke_named_frame(s, frame);
  // Missing texts are no error: classify marks the picture with sub code 99 and the lines and
  // arrows are still drawn.
  if (s.ntexts == 0 && s.subtype != UF_draft_ud_symbol_subtype) {
    progress_info("No text info read from draft aid (tag %d, subtype = %d) for rendering\n", static_cast<int>(s.tag),
                  s.subtype);
    progress_info(" - continuing with graphic data (lines/arrows/etc)\n");
  }
  progress_debug("INFO :   draft tag %d return %d text ents\n", static_cast<int>(s.tag), s.ntexts);
  return 0;
}

void read_label_leaders(aid_stroke& s) {
  tag_t label = s.tag;
  // With reference sets in use, the leader data is asked from the prototype and not from the
  // occurrence in the assembly.
  if (nx_read_options.ref_set && UF_ASSEM_is_occurrence(s.tag)) {
    label = UF_ASSEM_ask_prototype_of_occ(s.tag);
    progress_debug("INFO : draft tag is an occurrence tag %d, proto tag %d\n", static_cast<int>(s.tag),
                   static_cast<int>(label));
  }
  if (pmi_release_flag == 0) {
    const char* msg =
        "INFO : NX9 label leader info retrieval unsupported for this version of NX9 (9.0.1 or later is reqd)\n";
    progress_info("%s", msg);
    screen_message("%s", msg);
    return;
  }
  nx_drf_label_info* info = nullptr;
  if (report_uf_error("UF_DRF_ask_label_info", UF_DRF_ask_label_info(label, &info)) == 0 && info)
    take_leaders(s, info->num_leaders, info->leaders);
  // take_leaders has copied what it needs, so the label record can be freed here, also after a
  // call that failed but left one behind.
  if (info) UF_DRF_free_label(&info);
}

// The class of the aid into its record (classification steps 1-5).
void classify(aid_stroke& s) {
  // In sub-frame mode s.d already holds the frame's record with its moved graphics; a new one
  // would lose them. A null record is left for stroke_aid to report.
  if (!s.sub_frame) s.d = create_dimension2(0);
  if (!s.d) return;
  s.d->rec_type = GCO_DIMENSION2;
  s.d->dim_type = 23;
  s.d->sub_type = -1;
  int frame_code = -1;
  if (s.subtype == 4 && s.ntexts > 0 && s.texts[0].text) {
    // The first line that yields a code above 0 decides. If no line does, frame_code stays -1 and
    // classify_stroked_aid treats the aid as a datum instead of a control frame.
    for (int i = 0; i < s.texts[0].num_lines; ++i) {
      const int c = get_fcf_symbol_code(s.texts[0].text[i]);
      if (c > 0) {
        frame_code = c;
        break;
      }
    }
  }
  if (s.subtype == UF_draft_label_subtype) read_label_leaders(s);
  const stroked_aid_class c = classify_stroked_aid(s.subtype, s.is_weld, s.mpi[29], frame_code);
  int sub_code = c.sub_code;
  // A class without a kind leaves kind_code as it was, which can be the "TXT" that stroke_aid set
  // for the PMI attribute option.
  if (c.kind) s.kind_code = c.kind;
  s.no_basic_leader = c.no_basic_leader;
  if (s.ntexts == 0) sub_code = 99;
  if (s.kind_code == "TXT" && s.ntexts > 0 && s.texts[0].num_lines > 0 && s.texts[0].text) {
    // A note can hold a control frame as plain text. For a first line "<&70><&4>" the sub code
    // becomes 4 and the kind changes from TXT to FCF.
    sub_code = get_fcf_symbol_code(s.texts[0].text[0]);
    if (sub_code >= 0) s.kind_code = "FCF";
  }
  s.d->dim_type = c.dim_type;
  s.d->sub_type = 99;
  // Dimension type times 100 plus the sub code: a control frame with code 3 gets 1003, and a type
  // 9 aid without texts gets 999. A sub-frame keeps the number its own stroke gave it.
  if (!s.sub_frame) s.d->picture_number = c.dim_type * 100 + sub_code;
}

// Graphics from NX's annotation data, the leaders and terminators, and their display.
void annotation_graphics(aid_stroke& s) {
  gco::dimension2* d = s.d;
  dr_ug_dim2_origin_params(s.tag, d);
  if (s.sub_frame) {
    const int nlines = s.ntexts > 0 ? s.texts[0].num_lines : 0;
    gco_slot& slot = aid_slot(s);
    // The shift finds its record through the slot, so the record is lent to the slot for the call
    // and taken back, leaving s.d as the sole owner. By now its text orientation is the note's,
    // read just above.
    slot.record = d;
    shift_sub_frame_graphics(s.tag, aid_slots(s), s.slot_index, nlines);
    slot.record = nullptr;
    if (d->ntext > 0 && d->text[0]) {
      const auto& o = d->text[0]->orient;
      progress_debug("Second origin %f %f %f\n", d->text[0]->origin[0], d->text[0]->origin[1], d->text[0]->origin[2]);
      progress_debug("Second orient  %f %f %f\n", o[0][0], o[0][1], o[0][2]);
      progress_debug("               %f %f %f\n", o[1][0], o[1][1], o[1][2]);
      progress_debug("               %f %f %f\n", o[2][0], o[2][1], o[2][2]);
    }
  }
  const int first_graphic = d->ngraphics;
  const int mask[4] = {1, 1, 0, 0};
  double value = 0;
  dr_ug_dim2_ann_data(s.tag, 2, d, mask, s.mpi, s.mpr, &value);
  // Annotation data that brought graphics is taken to include the leader lines, so the leaders
  // stored in s are not drawn a second time.
  if (!s.leaders.empty() && d->ngraphics > first_graphic) s.leaders_done = 1;
  // Changed between two readers of the same array: the annotation data above is read with 6, while
  // the arrows below and the later steps see 16.
  if (s.subtype == UF_draft_id_symbol_subtype && s.mpi[29] == 6) s.mpi[29] = 16;
  const int before_arrows = d->ngraphics;
  add_ann_arrows_to_dim2(s.tag, d, s.mpi, s.mpr);
  if (!s.terminators.empty() && d->ngraphics > before_arrows) s.terminators_done = 1;
  // Done before any stored leader is added, because each leader turns its own range below and must
  // not be turned twice.
  turn_aid_graphics(s, first_graphic, d->ngraphics);
  const int planar = check_pmi_planar_assoc_objects(s.tag);
  if (!s.leaders.empty() && !s.leaders_done && (!nx_read_options.pmi_pcurves || planar != 0)) {
    for (const aid_leader& l : s.leaders) {
      const int nseg = static_cast<int>(l.segments.size());
      // Skips leaders without lines, such as those of labels, for which take_leaders stores only
      // end points and terminators, as well as types outside 0 to 6 and more than six segments.
      if (l.type < 0 || l.type > 6 || nseg < 1 || nseg > 6) continue;
      const int before_leader = d->ngraphics;
      for (const aid_leader_segment& seg : l.segments)
        for (int k = 0; k < static_cast<int>(seg.pieces.size() / 6); ++k)
          add_leader_segment_to_dim2(d, seg.pieces.data(), k, s.mpi);
      turn_aid_graphics(s, before_leader, d->ngraphics);
    }
    const aid_leader& only = s.leaders[0];
    // The circle is considered only for a lone leader made of two segments of one piece each, and
    // then only if a preference or the object itself says all-around.
    if (s.leaders.size() == 1 && only.segments.size() == 2 && only.segments[0].pieces.size() == 6 &&
        only.segments[1].pieces.size() == 6 && (s.mpi[34] == 1 || is_all_around_leader(s.tag) == 1))
      add_all_around_circle_to_dim2(d);
    // Terminators end the leaders drawn here; without them there is nothing to end.
    if (!s.terminators.empty() && !s.terminators_done) {
      const int symbols = d->nsymbols;
      for (const aid_terminator& t : s.terminators) {
        // Terminator positions are in the coordinates NX gave for the leader ends, so they are
        // brought into the record's plane before the nearest leader graphic is looked for among
        // those from first_graphic on.
        double in_plane[3];
        dim2_plane_point(d, t.position, in_plane);
        // The arrow size is 0 when the preferences could not be read or the arrowhead type is 6 or
        // more; 1.0 then stands in.
        attach_symbol_to_leader(d, first_graphic, in_plane, t.type, 0, t.angle,
                                s.arrow_size > 0 ? s.arrow_size : 1.0);
      }
      if (d->nsymbols > symbols) d->sub_type = -1;
      turn_aid_symbols(s, symbols, d->nsymbols);
    }
  }
  enter_aid_view(s);
  // Type 11 is the datum class. The test needs leaders and box in the same coordinates, so it
  // waits until the graphics are turned and, for a turned aid, the box is the view's.
  if (nx_read_options.check_leaders && s.extents_valid && d->dim_type == 11) drop_leaders_across_frame(d, s.dim_extents);
  if (d->ngraphics > 0) dr_ug_dim2_graphic_prefs(d, s.mpi, nullptr, nullptr);
}

void read_preferences(aid_stroke& s) {
  char rad[NXK_DRF_SYMBOL_BUFSIZE] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE] = {};
  // The session defaults are kept apart from the object's own values, and have_defaults tells
  // later steps whether they may be used.
  s.have_defaults =
      report_uf_error("UF_DRF_ask_preferences", UF_DRF_ask_preferences(s.def_mpi, s.def_mpr, s.def_rad, s.def_dia)) == 0;
  const int st = UF_DRF_ask_object_preferences(s.tag, s.mpi, s.mpr, rad, dia);
  // On failure the derived sizes, side and colours below keep their initial values, and the stroke
  // goes on without them.
  if (st != 0) {
    if (aid_debug()) report_uf_error("calling UF_DRF_ask_object_preferences", st);
    return;
  }
  s.leader_side = s.mpi[1];
  s.stub_size = s.mpr[9];
  s.arrow_size = s.mpi[29] >= 6 ? 0.0 : s.mpr[5];
  // atan(1) is pi/4, so dividing by 45 turns degrees into radians: 90 gives 1.5708. The result is
  // only logged here.
  const double angle = s.mpr[3] * std::atan(1.0) / 45.0;
  s.cfw[0] = s.mpi[87];
  s.cfw[1] = 1;
  s.cfw[2] = s.mpi[89];
  progress_debug("INFO : base_angle = %f, text_height = %f, line_space_fac = %f\n", angle, s.mpr[44], s.mpr[45]);
  progress_debug("INFO : Colour = %d, Font = %d, width = %d\n", s.cfw[0], s.cfw[1], s.cfw[2]);
  progress_debug("INFO : Entity site - alignment position is %s\n", entity_site_name(s.mpi[30]));
}

void read_placement(aid_stroke& s) {
  report_uf_error("UF_DRF_ask_origin", UF_DRF_ask_origin(s.tag, s.origin));
  progress_debug("INFO : Annot origin - (orig) (%f %f %f)\n", s.origin[0], s.origin[1], s.origin[2]);
  tag_t mtx = NULL_TAG;
  if (report_uf_error("UF_CSYS_ask_matrix_of_object", UF_CSYS_ask_matrix_of_object(s.tag, &mtx)) == 0 &&
      report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(mtx, s.matrix)) == 0) {
    progress_debug("INFO : ann (tag %d) matrix :\n", static_cast<int>(s.tag));
    for (int r = 0; r < 3; ++r)
      progress_debug("  %f %f %f\n", s.matrix[3 * r], s.matrix[3 * r + 1], s.matrix[3 * r + 2]);
  } else {
    // Reported through the read status and not as a failure, so the aid is still stroked with the
    // matrix s started with.
    run_status.read_status = 1;  // the strokes are placed without the annotation's plane
  }
  double corner[3] = {0, 0, 0}, length = 0, height = 0;
  const int st = UF_DRF_ask_annotation_text_box(s.tag, corner, &length, &height);
  if (st != 0) {
    if (aid_debug()) report_uf_error("calling UF_DRF_ask_annotation_text_box", st);
    return;
  }
  progress_debug("INFO : Text box corner pt - (orig) (%f %f %f), box length = %f, box_height = %f\n", corner[0],
                 corner[1], corner[2], length, height);
  double p[3];
  mat3_mult_vec(s.matrix, corner, p);
  const double u = p[0], w = p[1];
  // The corner NX gives is the upper left one. With u 10, w 50, length 30 and height 8 the corners
  // are (10, 42), (40, 42), (10, 50) and (40, 50): lower pair first, left before right.
  const double e[8] = {u, w - height, u + length, w - height, u, w, u + length, w};
  std::copy(e, e + 8, s.dim_extents);
  s.extents_valid = 1;
  // With view orientation on, the box may still be replaced by one in view coordinates, so storing
  // it is left to decide_aid_view_turn.
  if (!nx_read_options.orient_pmi_in_view) {
    gco_block view = fixed_block_view(aid_slots(s), *s.slot_index + 1, *s.slot_index + 1);
    set_dim_extents_attr(&view, *s.slot_index, s.dim_extents);
  }
}

}  // namespace

bool aid_debug() { return ug_diagnostics_on() != 0; }

// Looks the array up in the block at each use, so it is right even after a nested stroke has grown
// the block. Do not hold a slot reference across such a call.
gco_slot* aid_slots(aid_stroke& s) { return s.block ? s.block->slots : s.slots; }

gco_slot& aid_slot(aid_stroke& s) { return aid_slots(s)[*s.slot_index]; }

// Resetting the pointers and the count makes a second call a no-op, and keeps later code from
// reading freed texts.
void release_aid_records(aid_stroke& s) {
  if (s.gdt) {
    UF_DRF_free_gdtsymbol(&s.gdt);
  } else if (s.texts) {
    UF_DRF_free_text(s.ntexts, &s.texts);
  }
  s.gdt = nullptr;
  s.texts = nullptr;
  s.ntexts = 0;
}

int get_fcf_symbol_code(const char* line) {
  if (!line) return -1;
  // Only the first "<" of the line is tested, and it must open with <&60 or <&70. A line starting
  // with "<&12>" gives -1 even if a frame code follows.
  const char* lt = std::strchr(line, '<');
  if (!lt || (std::strncmp(lt, "<&60", 4) != 0 && std::strncmp(lt, "<&70", 4) != 0)) return -1;
  // The lowest number present wins, not the leftmost: "<&70><&12><&3>" gives 3. Results are 1 to
  // 15, or -1 for no code.
  for (int n = 1; n <= 15; ++n) {
    char code[8];
    std::snprintf(code, sizeof code, "<&%d>", n);
    if (std::strstr(line, code)) return n;
  }
  return -1;
}

// The four values are dimension type, sub code, kind and the no-basic-leader flag. Subtype 4 with
// frame code 5 gives {10, 5, "FCF", 0}; without a code it gives {11, -1, "DTM", 0}. A null kind
// means that the caller keeps its own.
stroked_aid_class classify_stroked_aid(int subtype, int is_weld, int arrowhead1_type, int frame_code) {
  stroked_aid_class c;
  switch (subtype) {
    case 1: c = {9, 1, "TXT", 0}; break;
    case 2: c = {is_weld ? 15 : 9, 2, "FLG", 0}; break;
    case 3:
      c = arrowhead1_type == 6 ? stroked_aid_class{12, 1, "TGT", 0} : stroked_aid_class{13, -1, nullptr, 0};
      break;
    case 4: c = frame_code >= 0 ? stroked_aid_class{10, frame_code, "FCF", 0} : stroked_aid_class{11, -1, "DTM", 0}; break;
    case 5: c = {18, 0, nullptr, 1}; break;
    case 6: c = {17, 0, nullptr, 1}; break;
    case 7: c = {16, -1, nullptr, 0}; break;
    case 8: c = {20, 1, nullptr, 1}; break;
    case 9: c = {20, 2, nullptr, 1}; break;
    case 10: c = {9, -1, "TXT", 0}; break;
    case 11: c = {17, 1, nullptr, 1}; break;
    case 12: c = {17, 2, nullptr, 1}; break;
    case 13: c = {18, 1, nullptr, 1}; break;
    case 14: c = {18, 2, nullptr, 1}; break;
    case 15: c = {18, 3, nullptr, 1}; break;
    case 16: c = {19, 0, nullptr, 1}; break;
    case 17: c = {19, 1, nullptr, 1}; break;
    case 18: c = {20, 3, nullptr, 1}; break;
    case 19: c = {18, 4, nullptr, 1}; break;
    case 20:
    case 21: c = {18, 5, nullptr, 1}; break;
    case 37: c = {20, 4, nullptr, 1}; break;
    case 45: c = {30, -1, nullptr, 1}; break;
    // A subtype not listed falls back to type 9, like notes, but brings no kind, so text of this
    // class becomes FCF only if the caller had already set TXT.
    default: c = {9, -1, nullptr, 0}; break;
  }
  return c;
}

void sub_frame_point(const gco::dimension2* d, const double origin[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = origin[i];
  if (!d || d->ntext < 1 || !d->text || !d->text[0]) return;
  const auto& o = d->text[0]->orient;
  // Sums the three orientation vectors, each scaled by one origin coordinate. With vectors
  // (0,1,0), (-1,0,0) and (0,0,1), the origin (10, 5, 0) becomes (-5, 10, 0). The arrays must not
  // overlap, and without a text the origin comes back unturned.
  for (int i = 0; i < 3; ++i) out[i] = o[0][i] * origin[0] + o[1][i] * origin[1] + o[2][i] * origin[2];
}

void move_sub_frame_graphics(gco::dimension2* d, double dx, double dy) {
  if (!d || !d->graphics) return;
  for (int i = 0; i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g) continue;
    // Lines move by both ends and arcs by their centre. Other sub types stay in place, yet every
    // graphic present gets the colour below.
    if (g->sub_type == 0) {
      g->dim_graphics.dim_line.start.x += dx;
      g->dim_graphics.dim_line.start.y += dy;
      g->dim_graphics.dim_line.end.x += dx;
      g->dim_graphics.dim_line.end.y += dy;
    } else if (g->sub_type == 1) {
      g->dim_graphics.dim_arc.origin.x += dx;
      g->dim_graphics.dim_arc.origin.y += dy;
    }
    g->colour = 255;
  }
}

int shift_sub_frame_graphics(tag_t tag, gco_slot* slots, const int* slot_index, int nlines) {
  if (!slots || !slot_index || *slot_index < 0) return -1;
  auto* d = static_cast<gco::dimension2*>(slots[*slot_index].record);
  if (!d || d->rec_type != GCO_DIMENSION2) return -1;
  double at[3] = {0, 0, 0};
  report_uf_error("UF_DRF_ask_origin", UF_DRF_ask_origin(tag, at));
  // With more than one line the target drops by the height of the first piece of text before it is
  // turned: y 80 and height 5 give 75.
  if (nlines > 1 && d->ntext > 0 && d->text && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt &&
      d->text[0]->stxt[0])
    at[1] -= d->text[0]->stxt[0]->params.height;
  double turned[3];
  sub_frame_point(d, at, turned);
  progress_debug("Origin shift %f %f %f\n", turned[0], turned[1], turned[2]);
  move_sub_frame_graphics(d, turned[0], turned[1]);
  return 0;
}

// Expects e in the stored corner order and in the same coordinates as the graphics. Returns how
// many leaders were removed.
int drop_leaders_across_frame(gco::dimension2* d, const double e[8]) {
  if (!d || !d->graphics || !e) return 0;
  int dropped = 0;
  for (int i = 0; i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g || g->type != 2 || g->sub_type != 0) continue;
    gco::graphics_line& l = g->dim_graphics.dim_line;
    const bool vertical = std::fabs(l.start.x - l.end.x) < 0.001;
    const bool horizontal = std::fabs(l.start.y - l.end.y) < 0.001;
    // A slanted leader is kept without a test, since the edges below are built only for leaders
    // running along one axis.
    if (!vertical && !horizontal) continue;
    // Box corners: lower-left (e0, e1), lower-right (e2, e3), upper-left (e4, e5), upper-right (e6, e7).
    double edges[2][6];
    if (vertical) {
      // A vertical leader is tested against the bottom and top edges pulled in by 0.01. With the
      // bottom at 40 the test edge lies at 40.01: a leader that just ends on the frame at 40
      // misses it by more than the 0.001 tolerance, while one running up to 45 crosses it.
      const double lo = e[1] + 0.01, hi = e[5] - 0.01;
      const double a[2][6] = {{e[0], lo, 0, e[2], lo, 0}, {e[4], hi, 0, e[6], hi, 0}};
      std::memcpy(edges, a, sizeof edges);
    } else {
      const double left = e[0] + 0.01, right = e[2] - 0.01;
      const double a[2][6] = {{left, e[1], 0, left, e[5], 0}, {right, e[3], 0, right, e[7], 0}};
      std::memcpy(edges, a, sizeof edges);
    }
    const double pts[6] = {l.start.x, l.start.y, 0, l.end.x, l.end.y, 0};
    gco::string* leader = create_string({{302, 2, pts}});
    bool hit = false;
    for (int k = 0; k < 2 && !hit && leader; ++k) {
      gco::string* edge = create_string({{302, 2, edges[k]}});
      if (!edge) break;
      int count = 0;
      double* p1 = nullptr;
      double* p2 = nullptr;
      // A failed intersection counts as no hit, so the leader stays. The point arrays are deleted
      // in either case.
      if (intersect_curves(leader, GCO_STRING, edge, GCO_STRING, 0.001, &count, &p1, &p2) == 0 && count > 0) hit = true;
      delete[] p1;
      delete[] p2;
      free_string(&edge);
    }
    if (leader) free_string(&leader);
    if (hit) {
      // The line is shrunk to a point and not taken out of the array, so the count and the indices
      // of the other graphics hold.
      l.start = l.end;
      ++dropped;
      progress_info("INFO : Overlapping leader with datum frame - deleted\n");
    }
  }
  return dropped;
}

namespace {
int stroke_aid(tag_t tag, int subtype, gco_slot* slots, gco_block* block, int* slot_index);
}  // namespace

// Without a block there is no growth, so the caller must make sure that the array reaches the
// given index.
int RD_drafting_aid2_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index) {
  return stroke_aid(tag, subtype, slots, nullptr, slot_index);
}

int RD_drafting_aid2_stroke_UG(tag_t tag, int subtype, gco_block* block, int* slot_index) {
  const int at = slot_index ? *slot_index : -1;
  // Grows by just enough to hold the index: index 12 with capacity 10 asks for 3 more slots. If
  // that fails, null slots are passed on, so stroke_aid logs the error and returns -2 instead of
  // writing past the end.
  if (block && at >= 0 && at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0)
    return stroke_aid(tag, subtype, nullptr, nullptr, slot_index);
  return stroke_aid(tag, subtype, block ? block->slots : nullptr, block, slot_index);
}

namespace {
// Runs the aid from preferences and placement through the view decision, texts, class and graphics
// to finish_stroked_aid, passing everything along in one aid_stroke. A note naming a frame
// re-enters this function with the same slot. Returns -2 for a missing slot, an unreadable object
// or no record, otherwise the result of the last step.
int stroke_aid(tag_t tag, int subtype, gco_slot* slots, gco_block* block, int* slot_index) {
  if (trace_on()) progress_debug("DEBG : Begin RD_drafting_aid2_stroke_UG\n");
  if (!slots || !slot_index || *slot_index < 0) {
    progress_error("Error - no slot to stroke draft aid %d into\n", static_cast<int>(tag));
    trace_end(-2);
    return -2;
  }
  in_progress guard(tag);
  aid_stroke s;
  s.tag = tag;
  s.subtype = subtype;
  s.slots = slots;
  s.block = block;
  s.slot_index = slot_index;
  // The first aid found with at least one line of text becomes the run's default text tag; later
  // aids leave it unchanged.
  if (default_text_tag == NULL_TAG) {
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    ask_texts(tag, &n, &info);
    if (n >= 1 && info && info[0].num_lines >= 1) default_text_tag = tag;
    if (info) UF_DRF_free_text(n, &info);
  }
  progress_debug("\nINFO : processing tag %d (sub_type %d) in RD_drafting_aid2_stroke_UG\n", static_cast<int>(tag),
                 subtype);
  if (write_options.pmi_attr) {
    s.kind_code = "TXT";
    gco_block view = fixed_block_view(slots, *slot_index + 1, *slot_index + 1);
    std::string unicode;
    if (get_pmi_polyline_unicode_attr(&view, *slot_index, unicode) == 0)
      progress_debug("INFO : Dim has unicode attr '%s'\n", unicode.c_str());
  }
  UF_DRF_is_pmi_display_instance(tag, &s.is_instance);
  progress_debug("INFO : Draft aid tag %d is %sa display instance\n", static_cast<int>(tag),
                 s.is_instance ? "" : "NOT ");
  if (report_uf_error("UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, &s.nx_type, &s.nx_subtype)) != 0) {
    progress_error("Error - draft aid tag %d cannot be read\n", static_cast<int>(tag));
    trace_end(-2);
    return -2;
  }
  progress_debug("INFO : draft aid tag %d, type %d, subtype %d\n", static_cast<int>(tag), s.nx_type, s.nx_subtype);
  aid_slot(s).id = static_cast<int>(tag);
  if (s.nx_type == UF_drafting_entity_type && s.nx_subtype == UF_draft_label_subtype) {
    nx_drf_weld_symbol* weld = nullptr;
    const int st = UF_DRF_ask_weld_symbol(tag, &weld);
    if (st == 0) {
      s.is_weld = 1;
    } else {
      // "Not a weld" is the normal answer for a label and is not reported. After either kind of
      // failure is_weld_symbol has the last word.
      if (st != NXK_ERR_NOT_WELD) report_uf_error("UF_DRF_ask_weld_symbol", st);
      s.is_weld = is_weld_symbol(tag);
    }
    if (weld) UF_free(weld);
  }
  // This order is fixed: the view decision uses the text height and angle from the preferences,
  // the box from the placement, and the weld and instance flags set above.
  read_preferences(s);
  read_placement(s);
  decide_aid_view_turn(s);
  // The annotation's own matrix back on every way out once it holds the view's.
  struct own_matrix_back {
    aid_stroke& s;
    // Declared after s, so it is destroyed first and s is still alive when the matrix goes back.
    // After the logged reset near the end it finds nothing to do, unless that reset failed.
    ~own_matrix_back() { leave_aid_view(s, false); }
  } own_back{s};
  int handed = 0;
  if (read_aid_texts(s, &handed)) {
    trace_end(handed);
    return handed;
  }
  classify(s);
  if (!s.d) {
    release_aid_records(s);
    progress_error("Error - no memory for the record of draft aid %d\n", static_cast<int>(tag));
    trace_end(-2);
    return -2;
  }
  annotation_graphics(s);
  const int result = finish_stroked_aid(s);
  // Called here with logging, and after finish_stroked_aid, so the aid's own matrix does not
  // return before that step is done.
  leave_aid_view(s, true);
  release_aid_records(s);
  trace_end(result);
  return result;
}
}  // namespace
