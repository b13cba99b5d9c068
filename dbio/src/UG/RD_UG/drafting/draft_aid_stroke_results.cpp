// Stroking a drafting aid: its text blocks rendered into "render txt" graphics, the
// fallbacks for aids that render nothing, extents, instance data, associativity, the basic
// leader and the decision to keep the record.
#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/drafting/dim2_symbols.h"
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke.h"
#include "dbio/src/UG/RD_UG/drafting/drafting_aid_read.h"
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke_state.h"
#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_custom_symbols.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_nx_leaders.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

// Count and capacity both end at the aid's own slot: index 4 gives a view of 5 slots with room for
// 5. It is built anew at each use, because aid_slots may return another array once the caller's
// block has grown.
gco_block slot_view(aid_stroke& s) { return fixed_block_view(aid_slots(s), *s.slot_index + 1, *s.slot_index + 1); }

// The lines handed to NX for a block: the line when it has characters, else "".
std::vector<std::string> block_lines(const nx_drf_draft_aid_text_info& b) {
  std::vector<std::string> lines;
  // A null text array gives no lines at all, while a null entry inside it gives an empty line, so
  // line k here stays line k of the block.
  for (int k = 0; k < b.num_lines && b.text; ++k) lines.emplace_back(b.text[k] ? b.text[k] : "");
  return lines;
}

// The block's text for the PMI unicode attribute, "" when it cannot be made.
std::string block_unicode(std::vector<std::string>& lines, std::vector<std::string>& kinds, int index, int total) {
  std::vector<char*> texts;
  // The pointer arrays only borrow the strings' buffers, so neither vector may be resized or its
  // strings reassigned before the conversion returns.
  for (std::string& l : lines) texts.push_back(l.data());
  std::vector<char*> keys;
  for (std::string& k : kinds) keys.push_back(k.data());
  char* out = nullptr;
  convert_nx_text_codes(texts.empty() ? nullptr : texts.data(), static_cast<int>(texts.size()), keys.data(), index, total,
                        &out);
  std::string text = out ? out : "";
  // The converter's buffer belongs to this function. It is copied into text first, and a null
  // result is harmless to delete[].
  delete[] out;
  return text;
}

// Works in two passes: the first only logs each block's origin, the second renders. One pen
// gathers the strokes of all blocks and is turned into graphics of s.d once, after the last block.
void render_blocks(aid_stroke& s) {
  const tag_t part = UF_PART_ask_display_part();
  for (int i = 0; i < s.ntexts; ++i) {
    const nx_drf_draft_aid_text_info& b = s.texts[i];
    const double* o = b.origin;
    progress_debug("INFO : (Original) text_info %d (before render), org (%f %f %f), type = %d\n", i, o[0], o[1], o[2],
                   b.text_type);
    double abs[3];
    // The matrix rows are the annotation's axes, so this sums origin[k] times row k. With rows
    // (0,1,0), (-1,0,0), (0,0,1), the origin (2,3,0) becomes (-3,2,0). The result is used for the
    // log only.
    for (int r = 0; r < 3; ++r) abs[r] = s.matrix[r] * o[0] + s.matrix[3 + r] * o[1] + s.matrix[6 + r] * o[2];
    progress_debug("INFO : (Orig) text %d, orgAbs (%f %f %f)\n", i, abs[0], abs[1], abs[2]);
  }
  // Holds one entry per block when pmi_attr is on and stays empty otherwise, so kinds[0] may be
  // read only under that option. Only the first entry carries the kind code.
  std::vector<std::string> kinds;
  if (write_options.pmi_attr)
    for (int i = 0; i < s.ntexts; ++i) kinds.push_back(i == 0 ? s.kind_code : std::string());
  pen_data* pen = make_text_stroke_data();
  gco_block view = slot_view(s);
  for (int i = 0; i < s.ntexts; ++i) {
    const nx_drf_draft_aid_text_info& b = s.texts[i];
    progress_debug("INFO :   Text %d, num_lines of text = %d, org (%f %f %f), type = %d\n", i, b.num_lines, b.origin[0],
                   b.origin[1], b.origin[2], b.text_type);
    std::vector<std::string> lines = block_lines(b);
    for (size_t k = 0; k < lines.size(); ++k)
      progress_debug("INFO :    Line %d, text = '%s' (len=%d)\n", static_cast<int>(k), lines[k].c_str(),
                     static_cast<int>(lines[k].size()));
    if (write_options.pmi_attr) {
      const std::string unicode = block_unicode(lines, kinds, i, s.ntexts);
      // With kind code "K" and blocks "A" and "B" the calls are set "K\w", append "A", append
      // "\w", append "B". Without a kind code the first block starts with an append too.
      if (i == 0 && !kinds[0].empty())
        set_pmi_unicode_attr(&view, *s.slot_index, (kinds[0] + "\\w").c_str());
      else
        append_pmi_unicode_attr(&view, *s.slot_index, "\\w");
      append_pmi_unicode_attr(&view, *s.slot_index, unicode.c_str());
    }
    // Repeated inside the loop so that each block is rendered from the same def_ values, whatever
    // the session's preferences were left at by the block before.
    if (s.have_defaults)
      report_uf_error("UF_DRF_set_preferences", UF_DRF_set_preferences(s.def_mpi, s.def_mpr, s.def_rad, s.def_dia));
    render_text_lines_ug(part, s.tag, &b, lines, pen);
  }
  finish_text_strokes_ug(&pen, s.d, s.cfw);
}

// True means the text shows nothing: no text at all, or exactly one text with one sub-text whose
// string is a single space. Two texts, or a missing string, give false, and finish_stroked_aid
// then keeps the record.
bool lone_space_text(const gco::dimension2* d) {
  if (d->ntext == 0 || !d->text) return true;
  if (d->ntext != 1 || !d->text[0] || d->text[0]->nstxt != 1 || !d->text[0]->stxt || !d->text[0]->stxt[0])
    return false;
  const gco::dim2_string* str = d->text[0]->stxt[0]->string;
  if (!str || str->nchars != 1 || !str->gco_chars) return false;
  // A UTF-8 run holds its bytes in the code buffer.
  if (d->text[0]->stxt[0]->params.font_id == -2) return reinterpret_cast<const char*>(str->gco_chars)[0] == ' ' &&
                                                        reinterpret_cast<const char*>(str->gco_chars)[1] == '\0';
  return str->gco_chars[0] == 32;
}

// The balloon's circle: the last render-text arc, as its square. 1 when there is one.
int balloon_square(const gco::dimension2* d, double e[8]) {
  // Searches from the end, so the arc added last wins when there are several. Without a match e is
  // left untouched, and the caller's earlier extents survive.
  for (int i = d->ngraphics - 1; i >= 0; --i) {
    const gco::graphics* g = d->graphics[i];
    if (!g || g->type != 12 || g->sub_type != 1) continue;
    const double cx = g->dim_graphics.dim_arc.origin.x, cy = g->dim_graphics.dim_arc.origin.y;
    const double r = g->dim_graphics.dim_arc.radius;
    // The corners run lower-left, lower-right, upper-left, upper-right. Centre (10,5) with radius
    // 2 gives (8,3), (12,3), (8,7), (12,7), so e[0] is the left x and e[2] the right x.
    const double sq[8] = {cx - r, cy - r, cx + r, cy - r, cx - r, cy + r, cx + r, cy + r};
    for (int k = 0; k < 8; ++k) e[k] = sq[k];
    return 1;
  }
  return 0;
}

// The basic leader's box when redrawn in the view: the balloon's square, or the text extents
// turned into the view; with the view's X against the annotation's, the side the attachment
// point lies on.
void turned_leader_extents(aid_stroke& s, gco::dimension2* d, gco_slot* scratch, const double point[3]) {
  // Extents that are already valid are not measured again; only a balloon replaces them with its
  // square. Otherwise the text is measured on the scratch copy and each corner is turned.
  if (s.extents_valid) {
    if (d->dim_type == 13) balloon_square(d, s.dim_extents);
  } else {
    gco_block one = fixed_block_view(scratch, 1, 1);
    double e[8];
    if (scratch[0].record && put_dim2_text_extents(s.tag, &one, 0) == 0 && get_dim_extents_attr(scratch[0].attrs, e)) {
      progress_debug("INFO : (old) dim_extents [0], [1] = %f %f\n", e[0], e[1]);
      for (int k = 0; k < 4; ++k) {
        // The extents hold only x and y, so z comes from s.origin to make a full point. It goes
        // through at and then v, and only its x and y are written back.
        const double p[3] = {e[2 * k], e[2 * k + 1], s.origin[2]};
        double abs[3], v[3];
        mat3_mult_vec(s.turn.at, p, abs);
        mat3_mult_vec(s.turn.v, abs, v);
        e[2 * k] = v[0];
        e[2 * k + 1] = v[1];
      }
      set_dim_extents_attr(&one, 0, e);
      progress_debug("INFO : (New) dim_extents [0], [1] = %f %f\n", e[0], e[1]);
      std::copy(e, e + 8, s.dim_extents);
      s.extents_valid = 1;
    }
  }
  // The point is turned into the view first, so that it can be compared with the box there. For a
  // box from x 10 to 30, x 5 gives side 1 and x 42 side 2; x 20 lies between and leaves
  // leader_side as it was.
  if (s.turn.xflip && s.extents_valid) {
    double at[3];
    mat3_mult_vec(s.turn.v, point, at);
    if (at[0] < s.dim_extents[0])
      s.leader_side = 1;
    else if (at[0] > s.dim_extents[2])
      s.leader_side = 2;
  }
}

// Adds a leader to the first associativity point, and only when the record has none yet. The box
// is kept in s.dim_extents even when no_basic_leader stops the drawing.
void basic_leader(aid_stroke& s, gco::dimension2* d) {
  int n = 0;
  nx_drf_assoc* data = nullptr;
  if (report_uf_error("UF_DRF_ask_associativity_data", UF_DRF_ask_associativity_data(s.tag, &n, &data)) != 0 || n < 1 ||
      !data) {
    if (data) UF_free(data);
    return;
  }
  progress_debug("INFO : num leaders = %d\n", n);
  // The point is copied out because the associativity data is freed on the next line, well before
  // the leader is drawn.
  const double point[3] = {data[0].point[0], data[0].point[1], data[0].point[2]};
  UF_free(data);
  int leaders = 0, frames = 0, dim_lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &dim_lines, &others);
  if (leaders > 0) return;
  // The text is measured on a copy in a one-slot scratch block, because the extents are stored as
  // an attribute of the slot they are measured in. The aid's own slot keeps its attributes this
  // way.
  gco_slot scratch[1];
  scratch[0].id = -1;
  scratch[0].second_id = -1;
  scratch[0].header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  gco::dimension2* source = d;
  scratch[0].record = copy_dimension2(&source);
  if (!s.turn.on) {
    gco_block one = fixed_block_view(scratch, 1, 1);
    double found[8];
    if (scratch[0].record && put_dim2_text_extents(s.tag, &one, 0) == 0 && get_dim_extents_attr(scratch[0].attrs, found)) {
      for (int k = 0; k < 8; ++k) s.dim_extents[k] = found[k];
      s.extents_valid = 1;
    }
    // Comes after the text measurement so that the balloon's square overrides the text box.
    if (d->dim_type == 13 && balloon_square(d, s.dim_extents)) s.extents_valid = 1;
  } else {
    turned_leader_extents(s, d, scratch, point);
  }
  if (!s.no_basic_leader) {
    gco_block view = slot_view(s);
    if (s.extents_valid) {
      progress_debug("INFO : Creating basic leader using extents\n");
      add_stroke_text_leader(d, point, s.stub_size, s.arrow_size, s.mpi[48], s.leader_side, s.dim_extents, &view,
                             s.slot_index);
    } else {
      progress_debug("INFO : Creating basic leader\n");
      add_stroke_text_leader2(d, point, s.stub_size, s.arrow_size, s.mpi[48], &view, s.slot_index);
    }
  }
  // No return lies between filling the scratch slot and this line, so the copy is released on each
  // path.
  delete_gco_entity(scratch, 0);
}

}  // namespace

// The order matters: render, try the fallbacks if no graphics came out, store the record in its
// slot, then add extents, instance data and associativity, which work on that slot. The test for
// an empty record comes last, when each source has had its turn.
int finish_stroked_aid(aid_stroke& s) {
  gco::dimension2* d = s.d;
  if (s.ntexts > 0 && s.texts) {
    place_aid_texts(s);
    render_blocks(s);
  }
  int custom_done = 0;
  if (s.subtype == UF_draft_ud_symbol_subtype) dr_ug_dim2_ud_symbol(d, s.mpi, s.mpr, s.tag);
  if (d->ngraphics == 0 && !s.is_weld) {
    if (aid_debug()) progress_debug("Warning 1 - No render info returned for tag %d\n", static_cast<int>(s.tag));
    if (s.subtype == UF_draft_centerline_3d_subtype) {
      d->dim_type = 18;
      d->sub_type = 99;
      // These readers add entities after the aid's slot: they get the caller's block when
      // there is one, else the slot alone (no room for more).
      gco_block view = slot_view(s);
      // The reader gets a copy of the index, so that if it advances it, *s.slot_index still names
      // the aid's slot.
      int at = *s.slot_index;
      get_centerline_data(s.tag, d, s.block ? s.block : &view, &at);
    } else if (s.subtype == UF_draft_ud_symbol_subtype) {
      gco_block view = slot_view(s);
      int at = *s.slot_index;
      get_pmi_custom_data(s.tag, d, s.block ? s.block : &view, &at);
      // Remembers that the symbol's graphics came from this reader, which makes the instance data
      // step below be skipped.
      custom_done = d->ngraphics > 0 ? 1 : 0;
    } else if (s.subtype == 45) {
      gco_block view = slot_view(s);
      int at = *s.slot_index;
      get_cutting_plane_symbol(s.tag, d, s.block ? s.block : &view, &at);
    }
    if (d->ngraphics == 0 && aid_debug())
      progress_debug("Warning 2 - No render info returned for tag %d\n", static_cast<int>(s.tag));
  }
  if (s.is_weld) {
    gco_block view = slot_view(s);
    get_weld_data(s.tag, d, &view, s.slot_index);
    d->sub_type = -1;
  }
  if (nx_read_options.ref_set && UF_ASSEM_is_occurrence(s.tag))
    progress_debug("INFO : draft tag is an occurrence tag %d, proto tag %d\n", static_cast<int>(s.tag),
                   static_cast<int>(UF_ASSEM_ask_prototype_of_occ(s.tag)));
  // Only user-defined symbols are asked for their status. Other aids count as 3, the value that
  // lets associativity and the basic leader go ahead.
  const int status = s.subtype == UF_draft_ud_symbol_subtype ? UF_OBJ_ask_status(s.tag) : 3;
  aid_slot(s).record = d;
  aid_slot(s).id = static_cast<int>(s.tag);
  gco_block view = slot_view(s);
  if (!s.extents_valid && !s.turn.on) {
    if (nx_read_options.pmi_pcurves && d->ngraphics > 0)
      calc_dim_extents_from_graphics(&view, *s.slot_index);
    else
      put_dim2_text_extents(s.tag, &view, *s.slot_index);
  }
  if (!custom_done) {
    get_draft_aid_instance_data(s.tag, s.subtype, *s.slot_index, aid_slots(s), s.slot_index);
    // The instance reader may have put another record in the slot, so d is taken from there again;
    // s.d follows only at the end.
    auto* again = static_cast<gco::dimension2*>(aid_slot(s).record);
    if (again && again->rec_type == GCO_DIMENSION2) d = again;
  }
  if (status == 3 && !s.is_weld) {
    dr_ug_dim2_associativity(s.tag, d);
    if (d->ndatum >= 0 && s.nx_subtype != UF_draft_crosshatch_subtype) basic_leader(s, d);
  }
  // This type is kept even with no graphics and no text, as it never reaches the emptiness test.
  // Its slot is noted in cutting_plane_slots and its first text moves to the aid's origin.
  if (d->dim_type == 30) {
    cutting_plane_slots.push_back(*s.slot_index);
    if (d->ntext > 0 && d->text && d->text[0])
      for (int k = 0; k < 3; ++k) d->text[0]->origin[k] = s.origin[k];
  } else if (d->ngraphics == 0 && lone_space_text(d)) {
    progress_warn("Warning - No valid info returned for PMI tag %d\n", static_cast<int>(s.tag));
    gco_slot& now = aid_slot(s);
    // The record is freed once here, and both the slot and s.d are cleared so that no pointer to
    // it remains. The id of -1 marks the slot as empty.
    free_dimension2(&d);
    now.record = nullptr;
    if (now.attrs) free_attributes(&now.attrs);
    now.id = -1;
    s.d = nullptr;
    return -2;
  }
  aid_slot(s).record = d;
  s.d = d;
  if (nx_read_options.rddim_diags == 271197) dump_gco_dimension2(d);
  return 0;
}
