/*
 * Reads an NX annotation piece by piece and stores the pieces in a dimension2. dr_ug_dim2_ann_data
 * drives the work: dr_ug_dim2_place settles the origin, then a cycle of inquiries hands lines and
 * arcs to the helpers here, text to dr_ug_dim2_text and arrows to dr_ug_dim2_arrow. An arrow is
 * matched against the graphics already in the record, so the order in which NX delivers the
 * segments decides what it can attach to. dr_ug_dim2_origin_params is the other way in: it places
 * the object and adds one blank text block that carries the lettering settings.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_text.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Slots count from 1, so slot 48 is mpi[47]; a null array reads as 0.
int slot(const int* mpi, int n) { return mpi ? mpi[n - 1] : 0; }

void identity(double m[9]) {
  // Below 9 the multiples of 4 are 0, 4 and 8, the diagonal of a 3 by 3 matrix stored by rows.
  for (int i = 0; i < 9; ++i) m[i] = i % 4 == 0 ? 1.0 : 0.0;
}

// The plane matrix by rows; false (m the identity) after the warnings when unreadable.
bool plane_matrix(tag_t tag, double m[9], bool warn) {
  // m holds the identity from the start and is overwritten after both inquiries have succeeded, so
  // a caller can go on with it whatever the result.
  identity(m);
  tag_t mtx = NULL_TAG;
  char msg[NXK_TEXT_BUFSIZE] = {};
  int st = UF_CSYS_ask_matrix_of_object(tag, &mtx);
  if (st != 0 || mtx == NULL_TAG) {
    if (warn) {
      UF_get_fail_message(st, msg);
      progress_warn("Warning - Failure to obtain 3D drafting object matrix tag for tag %d\n%s\n",
                       static_cast<int>(tag), msg);
    }
    return false;
  }
  double v[9];
  st = UF_CSYS_ask_matrix_values(mtx, v);
  if (st != 0) {
    if (warn) {
      UF_get_fail_message(st, msg);
      progress_warn("Warning - Failure to obtain 3D drafting object matrix for tag %d\n%s\n",
                       static_cast<int>(tag), msg);
    }
    return false;
  }
  std::memcpy(m, v, sizeof v);
  return true;
}

// Steps of a 3D placement: origin (or the occurrence's transform and its prototype's first
// text origin), plane matrix, origin into the plane frame.
void place_3d(tag_t tag, double origin[3], double m[9]) {
  const bool debug = ug_read_state.debug != 0;
  int st = UF_DRF_ask_origin(tag, origin);
  if (st == 0 && debug)
    progress_debug("INFO : UF_DRF_ask_origin gives = (%f %f %f)\n", origin[0], origin[1],
                   origin[2]);
  tag_t proto = NULL_TAG;
  // st keeps the failure of the origin inquiry for the tests further down. Together with a
  // prototype it selects the occurrence route; without one it ends in the warning.
  if (st != 0) {
    if (UF_ASSEM_is_occurrence(tag)) {
      proto = UF_ASSEM_ask_prototype_of_occ(tag);
      if (debug)
        progress_debug("INFO : occurrence tag %d, proto tag %d\n", static_cast<int>(tag),
                       static_cast<int>(proto));
    } else {
      report_uf_error("UF_DRF_ask_origin", st);
    }
  }
  double text_origin[3] = {0, 0, 0};
  bool have_text = false;
  if (st != 0 && proto != NULL_TAG) {
    int type = 0, subtype = 0;
    const int ts = UF_OBJ_ask_type_and_subtype(proto, &type, &subtype);
    if (ts != 0) report_uf_error("UF_OBJ_ask_type_and_subtype", ts);
    else if (debug) progress_debug("dim tag %d is type %d, subtype %d\n", static_cast<int>(proto), type, subtype);
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    const int is = UF_DRF_ask_draft_aid_text_info(proto, &n, &info);
    if (is != 0) {
      report_uf_error("UF_DRF_ask_draft_aid_text_info", is);
    } else {
      // The text info is NX's allocation, so the first entry's origin is copied out before
      // UF_DRF_free_text runs.
      if (n > 0 && info) {
        std::memcpy(text_origin, info[0].origin, sizeof text_origin);
        have_text = true;
        if (debug)
          progress_debug("INFO : draft aid origin = (%f %f %f)\n", text_origin[0],
                         text_origin[1], text_origin[2]);
      }
      UF_DRF_free_text(n, &info);
    }
    double xf[4][4];
    const int xs = UF_ASSEM_ask_transform_of_occ(tag, xf);
    if (xs != 0) {
      report_uf_error("UF_ASSEM_ask_transform_of_occ", xs);
    } else {
      if (debug) {
        progress_debug(" UF_ASSEM_ask_transform_of_occ gives :-\n");
        for (auto& row : xf) progress_debug("%f %f %f %f\n", row[0], row[1], row[2], row[3]);
      }
      // Column 3 of the 4 by 4 transform is its translation. The rotation part is not used, since
      // the orientation comes from plane_matrix.
      for (int i = 0; i < 3; ++i) origin[i] = xf[i][3];
    }
  } else if (st != 0) {
    progress_warn("Warning - Failure to obtain 3D drafting object origin for tag %d\n",
                     static_cast<int>(tag));
  }
  plane_matrix(tag, m, true);
  if (debug) {
    progress_debug("rot_matrix for dim tag is\n");
    for (int i = 0; i < 3; ++i) progress_debug("%f %f %f\n", m[3 * i], m[3 * i + 1], m[3 * i + 2]);
  }
  // The rows of m act as the axes of the plane frame. With rows (0 1 0), (0 0 1) and (1 0 0) the
  // origin (5, 2, 3) becomes (2, 3, 5). The results go to p because the old origin is still read
  // for the later components.
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = m[3 * i] * origin[0] + m[3 * i + 1] * origin[1] + m[3 * i + 2] * origin[2];
  // The prototype's text origin is added after the matrix product, so it counts as already lying
  // in the plane frame; added earlier it would be turned as well.
  for (int i = 0; i < 3; ++i) origin[i] = p[i] + (have_text ? text_origin[i] : 0.0);
  if (debug) {
    progress_debug("origin_drft for dim tag is\n");
    progress_debug("%f %f %f\n", origin[0], origin[1], origin[2]);
  }
}

// Values other than 2 and 3, including the 0 of an unset slot, give left.
char horiz_just(int v) { return v == 2 ? 'c' : v == 3 ? 'r' : 'l'; }

}  // namespace

// Mode 1 treats a dimension as flat when its origin cannot be read or lies within 1e-5 of z = 0:
// the matrix stays the identity and the origin comes from the dimension info. A z of 2.0 leads to
// place_3d, as do the other modes. After a result of 0 dr_ug_dim2_ann_data puts the texts at z 0.
int dr_ug_dim2_place(tag_t tag, int mode, double origin[3], double m[9]) {
  origin[0] = origin[1] = origin[2] = 0.0;
  identity(m);
  if (mode == 1) {
    const int st = UF_DRF_ask_origin(tag, origin);
    if (st != 0 || std::fabs(origin[2]) <= 1e-5) {
      int state = 0;
      UF_DRAW_ask_display_state(&state);
      if (ug_read_state.debug) progress_debug("<INFO> ; display state = '%d'\n", state);
      // origin may already hold what the first inquiry wrote, although 0 is returned here.
      if (state != 1) return 0;
      int subtype = 0;
      nx_drf_dim_info* info = nullptr;
      // The call is made for the origin it fills; the info block is freed at once.
      if (UF_DRF_ask_dim_info(tag, &subtype, origin, &info) != 0) return 0;
      UF_DRF_free_dimension(&info);
      return 1;
    }
  }
  place_3d(tag, origin, m);
  return 1;
}

// The form fixes the graphic type for the whole part, and the type fixes the colour slot. Form 4
// depends on the record, so dim_type has to be set before the segments are read. An unlisted form
// leaves type -1; its lines are still passed on, with the colour of slot 48.
void dr_ug_dim2_line_segs(gco::dimension2* d, const int seg[NXK_ANN_DATA], int form, int count,
                          const int* mpi) {
  if (!d || !seg) return;
  int type = -1;
  switch (form) {
    case 3: type = 1; break;
    case 4: type = d->dim_type == 9 || d->dim_type == 11 ? 2 : 0; break;
    case 5: type = 2; break;
    case 6: type = 7; break;
    case 7: type = 8; break;
    case 8: type = 9; break;
    case 9: type = 10; break;
    default: break;
  }
  const int colour_slot = type == 7 ? 79 : type == 8 ? 82 : 48;
  const int colour = get_ug_colour_rgb(slot(mpi, colour_slot));
  for (int i = 1; i <= count; ++i) {
    double s[2], e[2];
    // A segment that cannot be read is left out and the loop goes on, so count is an upper limit
    // for the lines added.
    if (UF_DRF_ask_ann_line_seg_ends(i, seg, s, e) != 0) continue;
    // The test adds the two axis differences: (0, 0) to (0.000004, 0.000004) gives 0.000008 and is
    // dropped.
    if (std::fabs(e[0] - s[0]) + std::fabs(e[1] - s[1]) <= 1e-5) continue;
    dr_ug_dim2_add_line(d, type, s[0], s[1], e[0], e[1], colour, 1, 1, -1.0);
  }
}

// Centre and radius hold for the whole part, and the segments differ in their two angles, which
// are passed on as NX gives them. Type 0 puts the arcs in the group that dr_ug_dim2_order_graphics
// places first.
void dr_ug_dim2_arc_segs(gco::dimension2* d, const int seg[NXK_ANN_DATA], int count,
                         const double centre[2], double radius, const int* mpi) {
  if (!d || !seg || !centre) return;
  const int colour = get_ug_colour_rgb(slot(mpi, 48));
  for (int i = 1; i <= count; ++i) {
    double a0 = 0, a1 = 0;
    if (UF_DRF_ask_ann_arc_seg_angles(i, seg, &a0, &a1) != 0) continue;
    dr_ug_dim2_add_arc(d, 0, centre[0], centre[1], radius, a0, a1, colour, 1, 1, -1.0);
  }
}

// The look comes from the object's own preferences, else from the current ones, else from fixed
// defaults. Ownership moves in two steps: after append_dim2_stxt the block holds the run, after
// append_dim2_text the record holds the block. A failure frees what has not been handed over.
int dr_ug_dim2_params_text(gco::dimension2* d, const double origin[3], tag_t tag) {
  if (!d || !origin) return -1;
  // Tested before anything is allocated, so a refused record is unchanged.
  if (d->ntext > 0) {
    progress_error("Expecting  ntext==0 => this is a params only routine\n");
    return 1;
  }
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  const bool dim = type == UF_dimension_type;
  // ci and ri are slot numbers counted from 1. For a dimension mpi[78], mpi[79] and mpi[80] are
  // colour, font and density, and mpr[32] to mpr[35] are size, aspect ratio, gap factor and line
  // spacing.
  const int ci = dim ? 79 : 88;  // colour, font, density
  const int ri = dim ? 33 : 45;  // size, aspect ratio, gap factor, line spacing
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // A zero in the first slot counts as no preferences even when the call succeeds.
  bool have = UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia) == 0 && mpi[0] != 0;
  if (!have) have = UF_DRF_ask_preferences(mpi, mpr, rad, dia) == 0;
  if (!have) {
    // Both slot groups are filled, so the defaults hold whichever ci and ri were chosen: height 1,
    // width 1, line spacing 1.5, font 1, density 1 and no base angle.
    mpi[9] = mpi[10] = 1;
    for (int k = 0; k < 3; ++k) mpi[79 - 1 + k] = mpi[88 - 1 + k] = 1;
    mpr[3] = 0.0;
    mpr[6] = 0.5;
    for (int k = 0; k < 4; ++k) mpr[33 - 1 + k] = mpr[45 - 1 + k] = 1.0;
  }
  int li[NXK_DRF_LETTERING_INTS] = {};
  double lr[NXK_DRF_LETTERING_REALS] = {};
  // lr[0] is in degrees and is converted to radians below; a failed inquiry gives upright text.
  const double slant = uf5523(li, lr) == 0 ? lr[0] : 0.0;

  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* s = create_dim2_text(0);
  const int32_t space = 32;
  if (!t || !s || append_dim2_stxt(t, s) != 0) {
    free_dim2_stxt(&s);
    free_dim2_texts(&t);
    return -1;
  }
  t->text_type = 11;
  t->nlines = 1;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = horiz_just(mpi[10]);
  t->params.proportional = 'n';
  t->params.mirror = 'n';
  t->params.direction = 'l';
  t->params.base_angle = mpr[3] * kPi / 180.0;
  s->nline = 1;
  s->origin_in_use = 0;
  const double size = mpr[ri - 1];
  s->params.height = size;
  s->params.width = size * mpr[ri];
  s->params.line_spacing = mpr[ri + 2] * 1.5;
  // The presence of the variable switches the formula, its value is not read. A gap factor of 1
  // gives 1.333 without it and 1.1 with it.
  s->params.inter_char_spacing =
      std::getenv("QV_UG_STEP_GAP_FIX") ? 1.0 + mpr[ri + 1] * 0.1 : mpr[ri + 1] * 1.333;
  s->params.colour = get_ug_colour_rgb(mpi[ci - 1]);
  s->params.font_id = mpi[ci];
  const int density = mpi[ci + 1];
  s->params.text_density = density >= 1 && density <= 3 ? density : 1;
  s->params.slant = slant * kPi / 180.0;
  tag_t table = NULL_TAG;
  char* name = nullptr;
  // When one of these steps fails the run keeps its font number, and the name stays as
  // create_dim2_text left it.
  if (UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &table) == 0 &&
      table != NULL_TAG && UF_UGFONT_ask_font_name(table, s->params.font_id, &name) == 0 && name) {
    // At most 47 characters are read, 15 kept.
    const size_t n = std::min<size_t>(std::min<size_t>(std::strlen(name), 47), 15);
    std::memcpy(s->params.font_name, name, n);
    s->params.font_name[n] = '\0';
    UF_free(name);
  }
  set_stxt_codes(s, 1, &space);
  // One line: the block origin is the object's origin.
  for (int i = 0; i < 3; ++i) t->origin[i] = origin[i];
  double m[9];
  // No warnings here: on the way through dr_ug_dim2_origin_params, place_3d has already asked for
  // the same matrix and reported a failure.
  plane_matrix(tag, m, false);
  // Rows of m become columns of orient: m[1], in row 0 and column 1, lands in orient[1][0].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[i][j] = m[3 * j + i];
  // dr_ug_dim2_text maps this slot in the same way, so the two switches have to change together.
  switch (mpi[9]) {
    case 2: t->orientation_relative_to = 3, t->text_orientation = 1; break;
    case 3:
      t->orientation_relative_to = 3, t->text_orientation = 1;
      t->text_to_dim_line_dist = mpr[6];
      break;
    case 4: t->orientation_relative_to = 2, t->text_orientation = 3; break;
    case 5: t->orientation_relative_to = 3, t->text_orientation = 2; break;
    default: t->orientation_relative_to = 2, t->text_orientation = 1; break;
  }
  if (append_dim2_text(d, t) != 0) {
    free_dim2_texts(&t);
    return -1;
  }
  return 0;
}

int dr_ug_dim2_origin_params(tag_t tag, gco::dimension2* d) {
  double origin[3], m[9];
  dr_ug_dim2_place(tag, 2, origin, m);
  return dr_ug_dim2_params_text(d, origin, tag);
}

int dr_ug_dim2_ann_data(tag_t tag, int mode, gco::dimension2* d, const int mask[4],
                        const int* mpi, const double* mpr, double* value) {
  if (!d || !mask) return -1;
  double origin[3], m[9];
  const int placed = dr_ug_dim2_place(tag, mode, origin, m);
  double dummy = 0.0;
  // A null value is pointed at a local, so the code below can write the result without a test.
  if (!value) value = &dummy;
  *value = 0.0;
  int cycle = 0, text_no = 0, status = 0;
  tag_t ann = tag;
  do {
    int seg[NXK_ANN_DATA] = {};
    int type = 0, form = 0, count = 0;
    double at[2] = {0, 0}, ra = 0.0;
    status = UF_DRF_ask_ann_data(&ann, mask, &cycle, seg, &type, &form, &count, at, &ra);
    // A failed text or arrow does not stop the cycle: the next inquiry overwrites its status, so
    // the function returns how the cycle itself ended.
    if (status != 0 || cycle == 0) break;
    switch (type) {
      case 1: dr_ug_dim2_line_segs(d, seg, form, count, mpi); break;
      case 2: dr_ug_dim2_arc_segs(d, seg, count, at, ra, mpi); break;
      case 3: {
        // x and y come from the segment, the depth from the placement.
        double text_origin[3] = {at[0], at[1], placed ? origin[2] : 0.0};
        char** lines = nullptr;
        // text_no counts the text segments met so far and picks the matching component. When that
        // gives no strings, dr_ug_dim2_text gets a null array and the segment's own count, and
        // reads the characters from seg.
        const int n = get_annotation_text_component_data(tag, text_no++, &lines);
        status = dr_ug_dim2_text(mode, tag, d, seg, n > 0 ? lines : nullptr, n > 0 ? n : count,
                                 form, text_origin, value);
        // The strings and their array belong to this function after the call and are released
        // here, once the text has been read.
        for (int i = 0; i < n && lines; ++i) delete[] lines[i];
        delete[] lines;
        break;
      }
      case 4: {
        if (ug_read_state.debug) {
          nx_drf_arrow_data a;
          if (UF_DRF_ask_arrow_data(seg, &a) == 0) {
            progress_debug("<INFO> - Arrow inst %d - type = %d, filled = %d\n", cycle, a.type,
                           a.filled);
            progress_debug("<INFO> - origin = (%f %f), angle %f, include_angle = %f\n",
                           a.origin[0], a.origin[1], a.angle, a.included_angle);
            progress_debug("<INFO> - height %f, length = %f\n", a.height, a.length);
          }
        }
        status = dr_ug_dim2_arrow(d, form, at, ra, mpi, mpr);
        break;
      }
      default: break;
    }
  } while (cycle != 0);
  return status;
}
