/*
 * Writes a dimension2 record as an NX assorted-parts object in model space, lying in the plane of
 * its first text block. The writer first changes the record (fsol graphics become lines, the
 * character width may be adjusted) and sets preferences and colours, then makes the text plane the
 * WCS for as long as the object is being built. Arrows, graphics and texts are gathered in that
 * order into a local ap_lists, which becomes a dimension or, without an appearance, an aid.
 * Attributes and optional inspection points follow, and the exits after the WCS is set go through
 * restore.
 */
#include "dbio/src/UG/drafting/dimensions/assorted_dims_3d.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assorted_dims.h"
#include "dbio/src/UG/drafting/dimensions/assorted_lists.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"
#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "dbio/src/UG/drafting/notes/note_common.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr int kAdjustedCode = 5430101;
constexpr int kRenderTxt = 12;
constexpr int kRender = 11;
constexpr int kBasicTol = 8;
constexpr int kLeader = 2;

// Set by the first notice and kept for later dimensions, so the message appears once until
// reset_filled_polyline_notice clears it.
bool filled_polyline_noticed = false;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The text plane: axes (columns of the first block's orient) and origin; world XY without
// texts.
struct text_plane {
  double x[3] = {1, 0, 0};
  double y[3] = {0, 1, 0};
  double z[3] = {0, 0, 1};
  double origin[3] = {0, 0, 0};
  // The same three axes as x, y and z, in the layout create_csys_ug is given: m[0], m[3], m[6] are
  // x.
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows, columns the axes
};

text_plane plane_of(const gco::dimension2* d) {
  text_plane p;
  if (d->ntext <= 0 || !d->text || !d->text[0]) return p;
  const gco::Gco_char_block2* t = d->text[0];
  for (int r = 0; r < 3; ++r) {
    p.x[r] = t->orient[r][0];
    p.y[r] = t->orient[r][1];
    p.z[r] = t->orient[r][2];
    for (int c = 0; c < 3; ++c) p.m[3 * r + c] = t->orient[r][c];
  }
  // The text origin is in the block's own axes, so only its z moves the plane, along the plane's
  // normal. Origin (5, 3, 10) with normal (0, 1, 0) gives plane origin (0, 10, 0); the 5 and 3
  // stay in the row origins. Heights up to 1e-6 count as zero.
  const double z = t->origin[2];
  if (std::fabs(z) > 1e-6)
    for (int k = 0; k < 3; ++k) p.origin[k] = z * p.z[k];
  return p;
}

void wcs_error(const char* what, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error("Error %d %s WCS - %s \n", status, what, uf_fail_text(status, buf));
  run_status.write_status = 1;
}

void filled_polyline_notice() {
  if (filled_polyline_noticed) return;
  filled_polyline_noticed = true;
  progress_info("INFO : Filled Polyline PMI via Fsol NOT supported\n");
}

// Null unless the slot's header has the wanted type, so the cast is reached only on a match. T and
// type are not tied by the compiler: callers must pass a pair that belongs together.
template <class T>
const T* record_of(gco_block* block, int id, int type) {
  const gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<const T*>(s->record);
}

void collect_arrows(const gco::dimension2* d, int gco_id, ap_lists* l, std::vector<char>* consumed) {
  for (int i = 0; i < d->nsymbols; ++i) {
    const gco::dim2_symbol* s = d->term_symbols ? d->term_symbols[i] : nullptr;
    if (!s || s->visible != 'y') continue;
    const int type = model_arrow_type(s->type, s->sub_type);
    // The symbol's graphics stay unmarked, so the graphics pass draws them.
    if (type == 0) {
      progress_warn("Warning - Dimension %d Symbol %d - processed as graphics\n", gco_id, i);
      continue;
    }
    nx_drf_ap_arrow a;
    a.type = type;
    a.origin[0] = s->position.x;
    a.origin[1] = s->position.y;
    a.angle = s->angle * kRad;
    // Symbol type 5 is turned by half a circle and its origin moved by its length along the old
    // direction. Angle 30 degrees and length 2 give 210 degrees and a shift of (+1.73, +1), since
    // the new cosine and sine are negative. The branch keeps an angle of 0 to 2 pi within that
    // range.
    if (s->type == 5) {
      a.angle = a.angle < kPi ? a.angle + kPi : a.angle - kPi;
      a.origin[0] -= s->length * std::cos(a.angle);
      a.origin[1] -= s->length * std::sin(a.angle);
    }
    l->arrows.push_back(a);
    for (int k = 0; k < s->ngraphics && s->graphics; ++k) {
      const int g = s->graphics[k];
      if (g >= 0 && g < static_cast<int>(consumed->size())) (*consumed)[g] = 1;
    }
  }
}

void add_arc(ap_lists* l, double cx, double cy, double r, double a0, double a1) {
  nx_drf_ap_arc a;
  a.center[0] = cx;
  a.center[1] = cy;
  a.radius = r;
  a.start_angle = a0;
  a.end_angle = a1;
  l->arcs.push_back(a);
}

void collect_graphics(gco_block* block, const gco::dimension2* d, int gco_id, const text_plane& p,
                      const std::vector<char>& consumed, ap_lists* l) {
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics ? d->graphics[i] : nullptr;
    // consumed comes from collect_arrows and must have been sized after fsol_graphics_to_lines
    // changed the list.
    if (!g || g->visible == 'n' || consumed[i]) continue;
    switch (g->sub_type) {
      case 0: {
        const gco::graphics_line& ln = g->dim_graphics.dim_line;
        // Lines and arcs already hold text-plane x and y and go in unchanged; conics and pcurves
        // are in model space and are projected on the plane's axes.
        l->segments.push_back({ln.start.x, ln.start.y, ln.end.x, ln.end.y});
        break;
      }
      case 1: {
        const gco::graphics_arc& a = g->dim_graphics.dim_arc;
        add_arc(l, a.origin.x, a.origin.y, a.radius, a.start_angle,
                normalised_end_angle(a.start_angle, a.end_angle));
        break;
      }
      case 2: {
        const gco::conic* c = record_of<gco::conic>(block, g->dim_graphics.dim_conic, GCO_CONIC);
        // Only a conic of type 'a' is written as an arc. Another type or a missing record gives
        // the one-time notice and no write error.
        if (!c || c->type != 'a') {
          filled_polyline_notice();
          break;
        }
        double centre[3];
        // The vertex is held in the conic's own axes; its orient carries it to model space before
        // the centre is projected on the text plane.
        mat3_mult_vec(&c->orient[0][0], c->vertex, centre);
        const double c0[3] = {c->orient[0][0], c->orient[1][0], c->orient[2][0]};
        const double c1[3] = {c->orient[0][1], c->orient[1][1], c->orient[2][1]};
        const double turn = std::atan2(dot(c1, p.x), dot(c0, p.x));
        add_arc(l, dot(centre, p.x), dot(centre, p.y), c->hmajor, c->start_angle + turn,
                c->end_angle + turn);
        break;
      }
      case 3: {
        const gco::pcurve* c = record_of<gco::pcurve>(block, g->dim_graphics.dim_pcurve, GCO_PCURVE);
        // A reference without a pcurve record is passed over silently, whereas a degree above 1 is
        // reported and flagged, because only straight pieces can be written as segments.
        if (!c) break;
        if (c->degree > 1) {
          progress_error("Error - Graphics pcurve deg > 1 not supported, dimension %d\n", gco_id);
          run_status.write_status = 1;
          break;
        }
        if (c->npoints < 2 || !c->points) break;
        std::vector<double> xy;
        for (int k = 0; k < c->npoints; ++k) {
          double q[3];
          // Points are stored 4 numbers apart, of which the first three are used. The curve's own
          // origin is added and the plane's taken off, leaving a vector whose dot products with x
          // and y are the plane coordinates.
          for (int j = 0; j < 3; ++j) q[j] = c->points[4 * k + j] + c->origin[j] - p.origin[j];
          xy.push_back(dot(q, p.x));
          xy.push_back(dot(q, p.y));
        }
        std::vector<double> segs;
        // Each inner point ends one segment and starts the next: 3 points give 2 segments, 8
        // numbers, in a single line entry.
        for (int k = 0; k + 1 < c->npoints; ++k)
          segs.insert(segs.end(), {xy[2 * k], xy[2 * k + 1], xy[2 * k + 2], xy[2 * k + 3]});
        l->segments.push_back(segs);
        break;
      }
      case 4:
        filled_polyline_notice();
        break;
      default:
        progress_error("Error - Invalid DIM2 Graphics subtype %d dimension %d\n", g->sub_type, gco_id);
        run_status.write_status = 1;
    }
  }
}

// A basic value's frames are drawn by its basic-tol graphic.
void drop_basic_frames(gco::dimension2* d) {
  // Applies to a first value of tolerance type 9 only; the frames of other dimensions are left for
  // the text layout.
  if (!d->appearance || !d->appearance->first_value ||
      d->appearance->first_value->tolerance_type != 9)
    return;
  gco::Gco_char_block2* value = nullptr;
  // The first block of text type 1 that has sub-texts is the value; later ones keep their frames.
  for (int i = 0; i < d->ntext && !value; ++i)
    if (d->text[i] && d->text[i]->nstxt > 0 && d->text[i]->text_type == 1) value = d->text[i];
  if (!value) return;
  bool basic = false;
  // Without such a graphic nothing else would draw the frame, so it must stay.
  for (int i = 0; i < d->ngraphics; ++i) basic = basic || (d->graphics[i] && d->graphics[i]->type == kBasicTol);
  if (!basic) return;
  for (int j = 0; j < value->nstxt; ++j) {
    gco::stxt* s = value->stxt[j];
    if (!s || !s->frame) continue;
    // The sub-text owns its frame and the frame's graphics array, so both are released here and
    // the pointer cleared. The record loses the frames for good.
    delete[] s->frame->graphics;
    delete s->frame;
    s->frame = nullptr;
  }
}

void collect_texts(gco::dimension2* d, ap_lists* l) {
  int lines = 0, subs = 0;
  for (int i = 0; i < d->ntext; ++i)
    if (d->text[i]) lines += d->text[i]->nlines, subs += d->text[i]->nstxt;
  // Only reported: the loop below still lays out whatever blocks there are.
  if (subs == 0 || lines == 0)
    progress_error("ERR  : Inconsistent dim2 subtext (%d) and lines (%d) setting - contact Corvane\n",
                   subs, lines);
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    if (!t) continue;
    dim_text_rows rows;
    std::vector<double> origins;
    int norigins = 0, nrows = 0;
    layout_text_block_ug(t, 0.0, 0.0, &origins, &norigins, &nrows, &rows);
    // Two origin numbers belong to a row; the shorter list limits the loop.
    const size_t n = std::min(rows.size(), origins.size() / 2);
    for (size_t r = 0; r < n; ++r) {
      if (!rows[r] && ug_diagnostics_on())
        progress_debug("<DEBUG> - NULL stxt at pos %d in text[%d]\n", static_cast<int>(r), i);
      // An empty string stands for a null row, which keeps strings and origin pairs in step.
      l->strings.push_back(rows[r] ? *rows[r] : std::string());
      l->origins.push_back(origins[2 * r]);
      l->origins.push_back(origins[2 * r + 1]);
    }
  }
}

void assign_string(tag_t tag, const char* title, const std::string& text) {
  nx_attr_value v;
  v.type = UF_ATTR_string;
  // The attribute value takes a writable pointer, hence the copy, which has to live until the
  // assign call has returned.
  std::string copy = text;
  v.string = copy.data();
  UF_ATTR_assign(tag, title, v);
}

const char* entity_type_word(int type) {
  switch (type) {
    case 9:
      return "FACE";
    case 8:
      return "EDGE";
    case 3:
    case 5:
    case 7:
      return "CURVE";
    case 2:
      return "POINT";
    default:
      return "UNKNOWN";
  }
}

// The datums with an entity, named "#<he_id>" (numbered from 1 by datum position when
// there are two or more datums); with types, the entity type of each.
void name_datums(const gco::dimension2* d, tag_t tag, bool types) {
  for (int i = 0; i < d->ndatum; ++i) {
    const gco::dim_datum* dt = d->datum ? d->datum[i] : nullptr;
    if (!dt || dt->he_id <= 0) continue;
    // The number is the datum's position, not a running count: of three datums where the second
    // has no entity, the titles end in _1 and _3.
    const std::string title = d->ndatum == 1 ? "Associated_step_entity_name"
                                             : "Associated_step_entity_name_" + std::to_string(i + 1);
    assign_string(tag, title.c_str(), "#" + std::to_string(dt->he_id));
    if (types) assign_string(tag, "Associated_entity_type", entity_type_word(dt->type));
  }
}

// True only when the attribute exists and has at least one text; otherwise out keeps its old
// content.
bool first_text(gco_block* block, int gco_id, int code, std::string* out) {
  int index = 0;
  if (find_attr_by_code(block, gco_id, code, &index) != 0) return false;
  std::vector<std::string> texts;
  int n = 16;
  get_attr_texts(block, gco_id, index, &n, texts);
  if (texts.empty()) return false;
  *out = texts[0];
  return true;
}

// The three codes are looked up independently. 30102 and 30201 both name the datums, but only the
// latter adds their entity types, so a dimension with both has the names assigned twice with the
// same values.
void naming_attributes(gco_block* block, int gco_id, const gco::dimension2* d, tag_t tag) {
  std::string text;
  if (first_text(block, gco_id, 30101, &text)) {
    assign_string(tag, "annotation_name", text);
    progress_info("     : Added annotation name %s\n", text.c_str());
  }
  if (first_text(block, gco_id, 30102, &text)) {
    assign_string(tag, "annotation_user_name", text);
    name_datums(d, tag, false);
  }
  int index = 0;
  if (find_attr_by_code(block, gco_id, 30201, &index) == 0) name_datums(d, tag, true);
}

void pmi_attributes(gco_block* block, int gco_id, tag_t tag) {
  double length = 0.0, cog[3] = {0, 0, 0};
  int dummy = 0;
  // Either attribute is enough to read and check both values; the second lookup is skipped when
  // the first succeeds.
  const bool have_len = find_attr_by_code(block, gco_id, ATTR_CODE_PMI_POLYLINE_LEN, &dummy) == 0 ||
                        find_attr_by_code(block, gco_id, ATTR_CODE_PMI_POLYLINE_COG, &dummy) == 0;
  if (have_len) {
    get_pmi_polyline_len_cog(block, gco_id, &length, cog);
    progress_debug("INFO : Original PMI graphics len = %f, C of G = (%f %f %f)\n", length, cog[0],
                   cog[1], cog[2]);
    if (std::getenv("QV_PLOT_DIM_COG_PT")) {
      tag_t pt = 0;
      if (UF_CURVE_create_point(cog, &pt) == 0) {
        set_ent_name_ug(pt);
        progress_debug("     :   ENT%d\n", pt);
      }
    }
    // Hands the length and centre read from the record to the check of the object just made, so
    // the tag must already exist.
    validate_pmi_graphics_ug(tag, length, cog);
  }
  std::string unicode;
  const bool have_unicode = get_pmi_polyline_unicode_attr(block, gco_id, unicode) == 0;
  if (have_unicode) progress_debug("INFO : PMI unicode str = '%s'\n", unicode.c_str());
  else progress_info("INFO : No PMI unicode attr for dim %d\n", gco_id);
  // Copied when at least one of the length, centre or unicode attributes is there; a dimension
  // with none of them gets nothing.
  if (have_len || have_unicode) copy_pmi_polyline_attrs_ug(block, gco_id, &tag);
}

// A named NX point at text-plane (x, y) and the block's z, carried by its orient.
void plot_point(const gco::Gco_char_block2* t, double x, double y) {
  // x and y are text-plane coordinates; the block's z puts the point at the height of the text,
  // and orient turns the three into model space.
  const double v[3] = {x, y, t->origin[2]};
  double p[3];
  mat3_mult_vec(&t->orient[0][0], v, p);
  tag_t pt = 0;
  if (UF_CURVE_create_point(p, &pt) != 0) return;
  set_ent_name_ug(pt);
  progress_debug("     :   ENT%d\n", pt);
}

// Inspection points at the corners of the text and frame extents.
void plot_extent_points(gco_block* block, int gco_id, const gco::dimension2* d) {
  // Drawn only on request through the environment, and only with a first text block, whose axes
  // and height place the points.
  if (!std::getenv("QV_PLOT_DIM_EXTENT_PTS") || d->ntext <= 0 || !d->text[0]) return;
  const gco::Gco_char_block2* t = d->text[0];
  const gco_slot* slot = gco_slot_at(block, gco_id);
  double v[8];
  if (slot && get_dim_extents_attr(slot->attrs, v) == 1) {
    progress_debug("INFO : Dim extent points\n");
    // v holds four x, y pairs, one for each corner; the frame extents below give just two opposite
    // corners.
    for (int k = 0; k < 4; ++k) plot_point(t, v[2 * k], v[2 * k + 1]);
  }
  double lo[3], hi[3];
  if (get_frame_extents_attr(block, gco_id, lo, hi) == 1) {
    progress_debug("INFO : Frame extent points \n");
    plot_point(t, lo[0], lo[1]);
    plot_point(t, hi[0], hi[1]);
  }
}

}  // namespace

void reset_filled_polyline_notice() { filled_polyline_noticed = false; }

int model_arrow_type(int symbol_type, int symbol_sub_type) {
  switch (symbol_type) {
    case 0:
      return 6;
    case 1:
    case 5:
      // Type 5 shares the arrowheads of type 1 because collect_arrows has already turned and
      // shifted it; the drawing table gives it a type of its own.
      return symbol_sub_type == 1 ? 2 : 1;
    case 2:
    case 6:
    case 7:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    default:
      return 0;
  }
}

int create_3d_non_associative_dimension2_ug(gco_block* block, int count, int gco_id,
                                            int drawing_index, tag_t* tag) {
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  progress_debug("DEBG : Begin create_3d_non_associative_dimension2_ug\n");
  // Only logs and yields -1. It does not touch the WCS, so once the WCS is set restore has to be
  // called before it.
  auto fail = [&]() {
    progress_debug("DEBG : End create_3d_non_associative_dimension2_ug [-1]\n");
    return -1;
  };
  ap_lists l;
  init_assortpart_lists(&l);
  gco::dimension2* d = assorted_dimension_of(block, count, gco_id);
  if (!d) return fail();
  const int before = d->ngraphics;
  // Must run before consumed is sized and the arrows are gathered: it rebuilds the graphics list
  // and renumbers the symbols' references to it.
  fsol_graphics_to_lines(block, count, gco_id);
  if (d->ngraphics > before && write_options.dim_diags) {
    progress_info("INFO : Dim %d (after Fsol graphic lines added\n", gco_id);
    dump_gco_dimension2(d);
  }
  int marker = 0;
  // The marker attribute is added after the adjustment, so a dimension written a second time does
  // not have its widths adjusted again.
  if (std::getenv("QV_ADJUST_STEP_CHAR_WIDTH") &&
      find_attr_by_code(block, gco_id, kAdjustedCode, &marker) != 0) {
    adjust_step_char_width(d);
    add_int_attribute_u(block, gco_id, kAdjustedCode, "adjusted", kAdjustedCode);
  }
  d->associative = 'n';
  change_drafting_dimension2_ug(block, gco_id, 0, 0, 0, nullptr);
  if (d->ntext > 0 && d->text && d->text[0]) note_alignment_ug(d->text[0]->params.horiz_just);
  // Follows the general preferences so that the colours found here are set on top of them. It also
  // reads frame colours, so it has to come before drop_basic_frames deletes those frames.
  set_assorted_dim_colours_ug(block, gco_id);

  const text_plane plane = plane_of(d);
  tag_t csys = 0, saved_wcs = 0;
  // Without texts there is no text plane: csys stays 0, the WCS is left alone and restore does
  // nothing.
  if (d->ntext > 0) {
    if (create_csys_ug(plane.origin, plane.m, &csys) != 0 || !csys) return fail();
    if (int s = UF_CSYS_ask_wcs(&saved_wcs)) {
      wcs_error("asking", s);
      // The WCS has not been changed yet at this point, so deleting the new csys is enough; the
      // same holds when setting it fails.
      UF_OBJ_delete_object(csys);
      return fail();
    }
    if (int s = UF_CSYS_set_wcs(csys)) {
      wcs_error("setting", s);
      UF_OBJ_delete_object(csys);
      return fail();
    }
  }
  // Every exit from here gives the WCS back and removes the temporary csys.
  auto restore = [&]() {
    if (!csys) return;
    // The old WCS is put back first, so the temporary csys is no longer in use when it is deleted.
    // A failure of either step is flagged but does not change the caller's result.
    if (int s = UF_CSYS_set_wcs(saved_wcs)) {
      wcs_error("resetting", s);
    }
    if (int s = UF_OBJ_delete_object(csys)) {
      progress_error("Error %d deleting coordinate system UG tag %d \n", s, csys);
      run_status.write_status = 1;
    }
    // Marks the work as done, so a second call has no effect.
    csys = 0;
  };

  std::vector<char> consumed(d->ngraphics > 0 ? d->ngraphics : 0, 0);
  collect_arrows(d, gco_id, &l, &consumed);
  collect_graphics(block, d, gco_id, plane, consumed, &l);
  // After the graphics and before the texts, so the layout no longer sees frames that the
  // basic-tol graphic draws.
  drop_basic_frames(d);
  const bool aid = d->appearance == nullptr;
  // Sub-type 99 is written from its graphics and arrows alone, even when the record has texts.
  if (d->sub_type != 99 && d->ntext > 0) collect_texts(d, &l);

  fill_assortpart_lists(&l);
  tag_t t = 0;
  // Same four lists either way; a record without an appearance becomes an aid instead of a
  // dimension.
  const int s = aid ? UF_DRF_create_assortpart_aid(&l.nx_arcs, &l.nx_arrows, &l.nx_lines, &l.nx_texts, &t)
                    : UF_DRF_create_assortpart_dim(&l.nx_arcs, &l.nx_arrows, &l.nx_lines, &l.nx_texts, &t);
  if (s != 0) {
    progress_error("Error %d from UF_DRF_create_assortpart_dim\n", s);
    t = 0;
  }
  if (t) naming_attributes(block, gco_id, d, t);
  if (t && drawing_index < 0) {
    // A negative drawing index means model space, where the object should not depend on a view. If
    // this fails the object already exists, so its tag is handed out together with -1; the other
    // failures leave the tag 0.
    if (int v = uc6401("", t)) {
      progress_error("Error %d removing view dependency from UG entity %d \n", v, gco_id);
      run_status.write_status = 1;
      restore();
      *tag = t;
      return fail();
    }
  }
  if (!t) {
    progress_error("Error creating non-associative UG dimension \n");
    run_status.write_status = 1;
    restore();
    return fail();
  }
  *tag = t;
  if (write_options.pmi_attr) pmi_attributes(block, gco_id, t);
  plot_extent_points(block, gco_id, d);
  restore();
  progress_debug("DEBG : End create_3d_non_associative_dimension2_ug [0]\n");
  return 0;
}

// Replaces each visible fsol graphic by the edges of its facets, in place in the record. Returns
// -1 without a dimension or without texts, else 0, also when there was nothing to replace and the
// list is untouched.
int fsol_graphics_to_lines(gco_block* block, int count, int gco_id) {
  gco::dimension2* d = assorted_dimension_of(block, count, gco_id);
  if (!d || d->ntext <= 0) return -1;
  auto is_fsol = [](const gco::graphics* g) { return g && g->visible == 'y' && g->sub_type == 4; };
  const gco::graphics* style = nullptr;
  bool any = false;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (is_fsol(g)) any = true;
    else if (g && !style) style = g;
  }
  if (!any) return 0;
  std::vector<gco::graphics*> out;
  // Old index to new index; -1 stays for graphics that are dropped or replaced.
  std::vector<int> new_index(d->ngraphics, -1);
  auto edge = [&](int type, const double* a, const double* b) {
    auto* e = new gco::graphics;
    e->type = type;
    e->sub_type = 0;
    // Only x and y are kept; the z of an fsol point is not used.
    e->dim_graphics.dim_line = {{a[0], a[1]}, {b[0], b[1]}};
    e->visible = 'y';
    if (style) {
      e->colour = style->colour;
      e->line_font = style->line_font;
      e->line_density = style->line_density;
      e->line_width = style->line_width;
    }
    out.push_back(e);
  };
  for (int i = 0; i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    // Hidden graphics are not carried over, so a rebuild also removes them from the record.
    if (!g || g->visible == 'n') continue;
    if (!is_fsol(g)) {
      new_index[i] = static_cast<int>(out.size());
      out.push_back(g);
      // Ownership moves to out. Clearing the old entry keeps the release loop below from freeing a
      // graphic that is still in use.
      d->graphics[i] = nullptr;
      continue;
    }
    const gco::fsol* f = record_of<gco::fsol>(block, g->dim_graphics.dim_fsol, GCO_FSOL);
    // An fsol without usable data is dropped and leaves no edges behind.
    if (!f || !f->points || !f->facets) continue;
    const gco_slot* fs = gco_slot_at(block, g->dim_graphics.dim_fsol);
    const int npos = fsol_position_count(get_fsol_vertex_layout(fs), f->npts);
    for (int k = 0; k < f->nfac; ++k) {
      const gco::fsol_facet& fc = f->facets[k];
      int at = 0;
      // loops is a run of counts, each followed by that many point indices. {3, 0, 1, 2} gives
      // edges 0-1 and 1-2 of type 12, then the closing edge between 0 and 2 of type 11.
      while (fc.loops && at < fc.loops_len) {
        const int n = fc.loops[at++];
        // A count below 2 or one that runs past the end gives up the rest of this facet; edges
        // already made are kept.
        if (n < 2 || at + n > fc.loops_len) break;
        const int32_t* v = fc.loops + at;
        at += n;
        bool ok = true;
        for (int j = 0; j < n; ++j) ok = ok && v[j] >= 0 && v[j] < npos;
        // One index outside the points skips the whole loop, but at has already moved on, so the
        // next loop is still read.
        if (!ok) continue;
        for (int j = 0; j + 1 < n; ++j) edge(kRenderTxt, f->points + 3 * v[j], f->points + 3 * v[j + 1]);
        edge(kRender, f->points + 3 * v[0], f->points + 3 * v[n - 1]);
        // With a negative nloops only the first loop that passes the index check is used.
        if (fc.nloops < 0) break;
      }
    }
  }
  // What is left in the old list are the replaced fsol graphics and the hidden ones.
  for (int i = 0; i < d->ngraphics; ++i) free_dim2_graphic(&d->graphics[i]);
  delete[] d->graphics;
  d->ngraphics = static_cast<int>(out.size());
  // Room for at least one pointer, so the array exists even when no graphic is left.
  d->graphics = new gco::graphics*[out.empty() ? 1 : out.size()];
  for (size_t i = 0; i < out.size(); ++i) d->graphics[i] = out[i];
  progress_debug("INFO : Dim->ngraphics set to %d\n", d->ngraphics);
  // References of the symbols follow the rebuilt list.
  for (int i = 0; i < d->nsymbols; ++i) {
    gco::dim2_symbol* s = d->term_symbols ? d->term_symbols[i] : nullptr;
    for (int k = 0; s && s->graphics && k < s->ngraphics; ++k) {
      const int g = s->graphics[k];
      // For a line, an fsol giving 3 edges and another line, new_index is {0, -1, 4}: a reference
      // to 2 becomes 4 and one to 1 becomes -1, which collect_arrows ignores.
      s->graphics[k] = g >= 0 && g < static_cast<int>(new_index.size()) ? new_index[g] : -1;
    }
  }
  return 0;
}

void set_assorted_dim_colours_ug(gco_block* block, int gco_id) {
  const gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->record) return;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  if (d->rec_type != GCO_DIMENSION2) return;
  const bool rendered = d->dim_type == 23 || d->dim_type == 24 || d->sub_type == 99;
  if (rendered) {
    int32_t sys = 0, num = 0;
    if (get_colour_attr(block, gco_id, &sys, &num) == 0) return;
    // These kinds take the colour of their first graphic as an attribute and leave the session
    // preferences alone. Without a first graphic they go on to the preferences like other
    // dimensions.
    if (d->ngraphics > 0 && d->graphics[0]) {
      if (d->graphics[0]->colour >= 0) set_colour_attribute(block, gco_id, 100, d->graphics[0]->colour, 'k');
      return;
    }
  }
  // The current values are read first and written back whole, so that only the two colour entries
  // change.
  ug_drf_pref_arrays prefs;
  if (ask_drf_preferences_seam(0, &prefs) != 0) {
    progress_error("Error in getting drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return;
  }
  // -1 stands for not found yet.
  int text = -1, line = -1;
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    if (!t || t->nstxt <= 0 || !t->stxt) continue;
    int framed = -1;
    for (int j = 0; j < t->nstxt && framed < 0; ++j)
      if (t->stxt[j] && t->stxt[j]->frame) framed = t->stxt[j]->frame->colour;
    // A block of text type 1 overrides what earlier blocks gave; other blocks only fill gaps.
    // Colour 3 from a plain block followed by 5 from a type 1 block ends as 5, and in the reverse
    // order it is 5 as well.
    if (t->text_type == 1) {
      if (t->stxt[0]) text = t->stxt[0]->params.colour;
      if (framed >= 0) line = framed;
    } else {
      if (text < 0 && t->stxt[0]) text = t->stxt[0]->params.colour;
      if (line < 0 && framed >= 0) line = framed;
    }
  }
  // Without a framed text the line colour comes from the first leader graphic that has one, then
  // from the first graphic of the list.
  for (int i = 0; i < d->ngraphics && line < 0; ++i)
    if (d->graphics[i] && d->graphics[i]->type == kLeader) line = d->graphics[i]->colour;
  if (line < 0 && d->ngraphics > 0 && d->graphics[0]) line = d->graphics[0]->colour;
  if (text < 0 && line > 0) text = line;
  if (line < 0 && text > 0) line = text;
  if (text < 0) return;
  // Entry 79 takes the line colour and entry 88 the text colour.
  map_colour_ug(100, line, &prefs.mpi[79]);
  map_colour_ug(100, text, &prefs.mpi[88]);
  set_drf_preferences_seam(0, prefs);
}
