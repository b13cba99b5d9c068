// Drafting preferences of a part and of its objects, creation widths, the text mode and the
// common steps of every drafting creator.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_objects.h"

namespace {

// Keeps drafting preferences at two levels: one set on the part, filled with defaults on first
// use, and a copy on each drafting object taken when nxk_drf_add makes it. Later changes to the
// part's set therefore do not reach existing objects. The ask and set calls at both levels share
// the same copying and checking helpers, but only the part's set is held to the closed lists of
// integer values. nxk_drf_add also applies creation widths, the work plane's matrix and the
// displayed sheet, while other helpers resolve tags and dimension attachments for the callers.
// Slot numbers count from 1 and array indexes from 0 throughout.
void copy_out(const nxk_drf_prefs& s, int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR],
              char* radius, char* diameter) {
  if (mpi) std::memcpy(mpi, s.mpi, sizeof s.mpi);
  if (mpr) std::memcpy(mpr, s.mpr, sizeof s.mpr);
  if (radius) std::snprintf(radius, NXK_DRF_SYMBOL_BUFSIZE, "%s", s.radius.c_str());
  if (diameter) std::snprintf(diameter, NXK_DRF_SYMBOL_BUFSIZE, "%s", s.diameter.c_str());
}

// Runs ahead of the session and argument checks in the asks, so every failure leaves cleared
// outputs; each pointer may be null.
void zero_out(int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR], char* radius, char* diameter) {
  if (mpi) std::memset(mpi, 0, sizeof(int) * NXK_DRF_MPI);
  if (mpr)
    for (int i = 0; i < NXK_DRF_MPR; ++i) mpr[i] = 0.0;
  if (radius) radius[0] = 0;
  if (diameter) diameter[0] = 0;
}

// Starts from the old set so that a null symbol text keeps its present value. mpi and mpr are read
// without a test, so nxk_drf_prefs_check must have passed first. Returning a new value lets a
// caller assign the result over the very set it passed as old.
nxk_drf_prefs from(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR],
                   const char* radius, const char* diameter, const nxk_drf_prefs& old) {
  nxk_drf_prefs s = old;
  std::memcpy(s.mpi, mpi, sizeof s.mpi);
  std::memcpy(s.mpr, mpr, sizeof s.mpr);
  if (radius) s.radius = radius;
  if (diameter) s.diameter = diameter;
  return s;
}

}  // namespace

nxk_drf_prefs nxk_drf_default_prefs(int units) {
  nxk_drf_prefs s;
  const bool inch = units == UF_PART_english;
  // Integer preferences by slot (from 1), as types.md lists them.
  static const int k_mpi[][2] = {
      {1, 1},  {2, 1},  {3, 1},  {4, 2},  {5, 2},  {6, 2},  {7, 1},  {8, 1},  {9, 2},
      {10, 1}, {11, 2}, {12, 4}, {13, 2}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 2},
      {20, 5}, {21, 1}, {22, 1}, {23, 2}, {24, 2}, {25, 2}, {26, 1}, {29, 1}, {30, 1},
      {31, 5}, {32, 1}, {33, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 2}, {95, 0}};
  // The table holds slot numbers, so the pair {31, 5} is stored in mpi[30].
  for (const auto& kv : k_mpi) s.mpi[kv[0] - 1] = kv[1];
  // Slot 14 is left out of the table above because its default depends on the part's units.
  s.mpi[13] = inch ? 3 : 1;  // MPI 14 linear units
  // Colour, font and density slots of the line, symbol and text groups (MPI 42-90).
  for (int slot = 42; slot <= 90; ++slot) s.mpi[slot - 1] = 1;
  // Lengths are written in millimetres and scaled for inch parts: the 3.0 arrow size becomes about
  // 0.118. Angles, ratios and scale factors must not be multiplied by u.
  const double u = inch ? 1.0 / 25.4 : 1.0;
  s.mpr[5] = 3.0 * u;    // MPR 6 arrow size
  s.mpr[6] = 1.5 * u;    // MPR 7 text to dimension line
  s.mpr[7] = 1.5 * u;    // MPR 8 position to extension line 1
  s.mpr[8] = 3.0 * u;    // MPR 9 line past arrow
  s.mpr[9] = 6.0 * u;    // MPR 10 stub
  s.mpr[10] = 7.0 * u;   // MPR 11 ID symbol size
  s.mpr[11] = 45.0;      // MPR 12 crosshatch angle
  s.mpr[12] = 3.0 * u;   // MPR 13 crosshatch distance
  s.mpr[13] = 0.01 * u;  // MPR 14 crosshatch tolerance
  s.mpr[14] = 5.0 * u;   // MPR 15 GD&T frame size
  s.mpr[16] = 1.5 * u;   // MPR 17 position to extension line 2
  s.mpr[26] = 3.0 * u;   // MPR 27 filled arrowhead distance
  s.mpr[27] = 30.0;      // MPR 28 arrowhead included angle
  s.mpr[28] = 1.0 * u;   // MPR 29 dot diameter
  // Here g is an array index, so 32, 36, 40 and 44 start the four groups. In each group only the
  // first value is a length; the other three are left unscaled.
  for (int g = 32; g <= 44; g += 4) {  // MPR 33, 37, 41, 45: text groups
    s.mpr[g] = 3.5 * u;
    s.mpr[g + 1] = 0.6;
    s.mpr[g + 2] = 0.5;
    s.mpr[g + 3] = 1.0;
  }
  s.mpr[48] = 1.0 * u;  // MPR 49 text to symbol
  s.mpr[50] = 1.0;      // MPR 51 area fill scale
  s.radius = "R";
  s.diameter = "DIA";
  return s;
}

// Gives a reference into the part, so writes through it change the part's preferences directly.
// Reaching them through this function and not through the field makes sure the defaults are in
// place.
nxk_drf_prefs& nxk_drf_part_prefs(nxk_part* p) {
  if (!p->drf_prefs_set) {
    p->drf_prefs = nxk_drf_default_prefs(p->units);
    // Being nonzero, the flag stops the defaults from being built again, and the part is not
    // marked modified, so merely asking leaves it unchanged to the user.
    p->drf_prefs_set = 2;  // defaults in place, not written to the file
  }
  return p->drf_prefs;
}

// The values NX takes in the integer slots whose values are a closed list (slots from 1),
// with the site 6 that the dimension writers set; the colour slots. Slots that NX has grown
// new values for (tolerance types, arrowheads, dual methods, widths in the density slots,
// fonts of the texts, the filled-arrowhead flags) take any value. Only the part's defaults
// are held to them: an object's own preferences are taken as given.
bool nxk_drf_mpi_in_range(const int mpi[NXK_DRF_MPI]) {
  // Each entry is slot, lowest and highest value, both ends included: {31, 1, 9} accepts 9 in
  // mpi[30] and refuses 10.
  static const int k_ranges[][3] = {
      {1, 1, 3},  {2, 1, 2},  {3, 1, 4},  {9, 1, 6},  {10, 1, 5}, {11, 1, 3}, {13, 1, 3},
      {14, 1, 5}, {17, 1, 2}, {21, 1, 5}, {26, 1, 2}, {31, 1, 9}, {33, 1, 4}, {34, 0, 1},
      {35, 0, 1}, {36, 0, 1}, {37, 0, 1}, {41, 1, 3}, {91, 0, 1},
      {92, 0, 1}, {95, 0, 1}};
  for (const auto& r : k_ranges)
    if (mpi[r[0] - 1] < r[1] || mpi[r[0] - 1] > r[2]) return false;
  static const int k_colours[] = {42, 45, 48, 51, 54, 57, 60, 63, 66, 68, 70, 73, 76, 79, 82, 85, 88};
  // Both 0 and NXK_COLOUR_COUNT itself are accepted as colours.
  for (int slot : k_colours)
    if (mpi[slot - 1] < 0 || mpi[slot - 1] > NXK_COLOUR_COUNT) return false;
  return true;
}

// Checks what holds for parts and objects alike: arrays present, reals finite, symbol texts short
// and printable. A null symbol text passes, since it means no change.
int nxk_drf_prefs_check(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR],
                        const char* radius, const char* diameter) {
  if (!mpi || !mpr) return NXK_ERR_INVALID_ARG;
  for (int i = 0; i < NXK_DRF_MPR; ++i)
    if (!std::isfinite(mpr[i])) return NXK_ERR_INVALID_ARG;
  // A text of exactly the buffer size is refused, as it would leave no room for the terminator;
  // what is stored can thus be returned whole by the asks.
  if ((radius && std::strlen(radius) >= NXK_DRF_SYMBOL_BUFSIZE) ||
      (diameter && std::strlen(diameter) >= NXK_DRF_SYMBOL_BUFSIZE))
    return NXK_ERR_INVALID_ARG;
  for (const char* t : {radius, diameter})
    if (t)
      for (const char* c = t; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20) return NXK_ERR_INVALID_ARG;
  return 0;
}

// The mapping does not run backwards: labels and weld symbols share one type and subtype, so code
// that must tell them apart has to look at the object's kind. An unknown kind gives 0 and 0.
void nxk_drf_type_of(int kind, int* type, int* subtype) {
  static const int k_map[][3] = {
      {NXK_DRF_HORIZONTAL, UF_dimension_type, UF_dim_horizontal_subtype},
      {NXK_DRF_VERTICAL, UF_dimension_type, UF_dim_vertical_subtype},
      {NXK_DRF_PARALLEL, UF_dimension_type, UF_dim_parallel_subtype},
      {NXK_DRF_PERPENDICULAR, UF_dimension_type, UF_dim_perpendicular_subtype},
      {NXK_DRF_CYLINDRICAL, UF_dimension_type, UF_dim_cylindrical_subtype},
      {NXK_DRF_CONCIR, UF_dimension_type, UF_dim_conc_circle_subtype},
      {NXK_DRF_RADIUS, UF_dimension_type, UF_dim_radius_subtype},
      {NXK_DRF_DIAMETER, UF_dimension_type, UF_dim_diameter_subtype},
      {NXK_DRF_HOLE, UF_dimension_type, UF_dim_hole_subtype},
      {NXK_DRF_ARCLENGTH, UF_dimension_type, UF_dim_arc_length_subtype},
      {NXK_DRF_ANGULAR, UF_dimension_type, UF_dim_angular_minor_subtype},
      {NXK_DRF_ORDORIGIN, UF_dimension_type, UF_dim_ordinate_origin_subtype},
      {NXK_DRF_ORDMARGIN, UF_dimension_type, UF_dim_ordinate_margin_subtype},
      {NXK_DRF_ORDDIMENSION, UF_dimension_type, UF_dim_ordinate_subtype},
      {NXK_DRF_ASSORTPART_DIM, UF_dimension_type, UF_dim_assorted_parts_subtype},
      {NXK_DRF_ASSORTPART_AID, UF_drafting_entity_type, UF_draft_assorted_parts_subtype},
      {NXK_DRF_NOTE, UF_drafting_entity_type, UF_draft_note_subtype},
      {NXK_DRF_LABEL, UF_drafting_entity_type, UF_draft_label_subtype},
      {NXK_DRF_GDT_SYMBOL, UF_drafting_entity_type, UF_draft_gdt_symbol_subtype},
      {NXK_DRF_ID_SYMBOL, UF_drafting_entity_type, UF_draft_id_symbol_subtype},
      {NXK_DRF_CROSSHATCH, UF_drafting_entity_type, UF_draft_crosshatch_subtype},
      {NXK_GDT_FEATURE, UF_gdt_type, UF_gdt_feature_subtype},
      {NXK_GDT_FCF, UF_gdt_type, UF_gdt_fcf_subtype},
      {NXK_GDT_SIZE, UF_gdt_type, UF_gdt_size_subtype},
      {NXK_GDT_TARGET, UF_gdt_type, UF_gdt_target_subtype},
      {NXK_GDT_DIRECTED, UF_gdt_type, UF_gdt_directed_subtype},
      {NXK_GDT_INSTANCE, UF_gdt_display_type, 0},
      {NXK_DRF_UD_SYMBOL, UF_drafting_entity_type, UF_draft_ud_symbol_subtype},
      {NXK_DRF_WELD, UF_drafting_entity_type, UF_draft_label_subtype},
      {NXK_PMI_SMART, UF_smart_pmi_type, 0},
      {NXK_PMI_PD, UF_product_definition_type, 0},
      {NXK_TAB_NOTE, UF_tabular_note_type, UF_tabular_note_subtype},
      {NXK_TAB_SECTION, UF_tabular_note_type, UF_tabular_note_section_subtype},
      {NXK_TAB_ROW, UF_tabnot_row_type, 0},
      {NXK_TAB_COLUMN, UF_tabnot_column_type, 0},
      {NXK_TAB_CELL, UF_tabnot_cell_type, 0},
      {NXK_DRF_CENTERLINE, UF_drafting_entity_type, UF_draft_centerline_3d_subtype},
      {NXK_PMI_REGION, UF_pmi_region_type, 0}};
  *type = *subtype = 0;
  for (const auto& r : k_map)
    if (r[0] == kind) *type = r[1], *subtype = r[2];
}

// The shared first step of drafting creators. The object is already in the part on return, so
// callers check their input before calling and then fill in the kind's own data.
nxk_object* nxk_drf_add(nxk_part* p, int kind) {
  int type = 0, subtype = 0;
  nxk_drf_type_of(kind, &type, &subtype);
  nxk_object* o = nxk_add_object(p, type, subtype);
  // An exact type and subtype entry wins over the type-wide one stored under subtype -1. With
  // widths set for both {type, -1} and the note subtype, a note takes its own and a label takes
  // the type-wide one; with neither, the width is left as the object was made.
  auto w = p->cre_widths.find({type, subtype});
  if (w == p->cre_widths.end()) w = p->cre_widths.find({type, -1});
  if (w != p->cre_widths.end()) o->width = w->second;
  o->drf = std::make_unique<nxk_drf>();
  o->drf->kind = kind;
  // A copy, so edits to this object's preferences never reach the part's.
  o->drf->prefs = nxk_drf_part_prefs(p);
  // NX lays a new annotation in the work plane: its matrix is the WCS's orientation then.
  if (type == UF_drafting_entity_type || type == UF_dimension_type) {
    // The identity stands in when the part has no live WCS or its matrix cannot be found, so an
    // annotation is always given some orientation.
    double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto wcs = p->objects.find(p->wcs);
    if (p->wcs && wcs != p->objects.end() && wcs->second->alive && !wcs->second->geom.refs.empty())
      if (const double* m = nxk_matrix_of(*p, wcs->second->geom.refs[0])) std::copy(m, m + 9, rows);
    p->r6.matrices[o->pid] = nxk_add_matrix(p, rows)->pid;
  }
  // Made while a drawing is displayed: it belongs to that drawing's sheet.
  nxk_place_on_displayed_sheet(p, o->pid);
  return o;
}

// Any object without drafting data, or with kind 0, is refused here, so callers may use (*o)->drf
// freely after a 0 return.
int nxk_drf_object_of(tag_t tag, nxk_object** o, nxk_part** p) {
  if (int s = nxk_object_of(tag, o, p)) return s;
  return (*o)->drf && (*o)->drf->kind ? 0 : NXK_ERR_WRONG_TYPE;
}

int nxk_drf_datum_of(const nxk_part& p, const nx_drf_object& in, nxk_drf_datum* out) {
  *out = nxk_drf_datum{};
  auto pid_of = [&](tag_t t, int* pid) {
    *pid = 0;
    // A null tag is not an error at this point: it resolves to id 0, meaning none. Whether an
    // object is required depends on the association type, tested below.
    if (!t) return 0;
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    // Ids only have meaning within their own part, so an object of another part is refused and its
    // id is never stored.
    if (op != &p) return NXK_ERR_BAD_TAG;
    *pid = o->pid;
    return 0;
  };
  if (int s = pid_of(in.object_tag, &out->object)) return s;
  if (int s = pid_of(in.object2_tag, &out->object2)) return s;
  if (int s = pid_of(in.object_view_tag, &out->view)) return s;
  // The lookup cannot miss, because the id was just resolved from an object of this same part.
  if (out->view && p.objects.at(out->view)->type != UF_view_type) return NXK_ERR_WRONG_TYPE;
  const int a = in.object_assoc_type;
  if (a != UF_DRF_end_point && a != UF_DRF_arc_center && a != UF_DRF_tangency && a != UF_DRF_dwg_pos)
    return NXK_ERR_INVALID_ARG;
  // Only a plain drawing position may stand without an object; end points, arc centres and
  // tangencies need one to refer to.
  if (a != UF_DRF_dwg_pos && !out->object) return NXK_ERR_INVALID_ARG;
  // The position is checked for every association type, because it is stored for every one.
  if (!std::isfinite(in.assoc_dwg_pos[0]) || !std::isfinite(in.assoc_dwg_pos[1]))
    return NXK_ERR_INVALID_ARG;
  out->assoc = a;
  out->modifier = in.object_assoc_modifier;
  out->pos[0] = in.assoc_dwg_pos[0];
  out->pos[1] = in.assoc_dwg_pos[1];
  return 0;
}

int UF_DRF_ask_preferences(int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR], char* radius_val,
                           char* diameter_val) {
  zero_out(mpi, mpr, radius_val, diameter_val);
  nxk_call c("UF_DRF_ask_preferences");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!mpi || !mpr) return c.done(NXK_ERR_INVALID_ARG);
  // May fill in the part's defaults on the way, without marking the part modified.
  copy_out(nxk_drf_part_prefs(p), mpi, mpr, radius_val, diameter_val);
  return c.done(0);
}

int UF_DRF_set_preferences(const int mpi[NXK_DRF_MPI], const double mpr[NXK_DRF_MPR],
                           const char* radius_val, const char* diameter_val) {
  nxk_call c("UF_DRF_set_preferences");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (int s = nxk_drf_prefs_check(mpi, mpr, radius_val, diameter_val)) return c.done(s);
  if (!nxk_drf_mpi_in_range(mpi)) return c.done(NXK_ERR_INVALID_ARG);
  // All checks come before this line, so a refused call leaves the part's set as it was.
  p->drf_prefs = from(mpi, mpr, radius_val, diameter_val, nxk_drf_part_prefs(p));
  p->drf_prefs_set = 1;
  p->modified = 1;
  return c.done(0);
}

int UF_DRF_ask_object_preferences(tag_t object, int mpi[NXK_DRF_MPI], double mpr[NXK_DRF_MPR],
                                  char* radius_val, char* diameter_val) {
  zero_out(mpi, mpr, radius_val, diameter_val);
  nxk_call c("UF_DRF_ask_object_preferences", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (!mpi || !mpr) return c.done(NXK_ERR_INVALID_ARG);
  // Reads the object's own copy, which can differ from the part's current preferences.
  copy_out(o->drf->prefs, mpi, mpr, radius_val, diameter_val);
  return c.done(0);
}

int UF_DRF_set_object_preferences(tag_t object, const int mpi[NXK_DRF_MPI],
                                  const double mpr[NXK_DRF_MPR], const char* radius_val,
                                  const char* diameter_val) {
  nxk_call c("UF_DRF_set_object_preferences", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(object, &o, &p)) return c.done(s);
  if (int s = nxk_drf_prefs_check(mpi, mpr, radius_val, diameter_val)) return c.done(s);
  // No closed-list range test is made here, unlike for the part, so integers outside those lists
  // are stored as given.
  o->drf->prefs = from(mpi, mpr, radius_val, diameter_val, o->drf->prefs);
  // This is the part that owns the object, which need not be the work part.
  p->modified = 1;
  return c.done(0);
}

int UF_DRF_set_text_above_leader(int option) {
  nxk_call c("UF_DRF_set_text_above_leader");
  c.num(option);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (option < 0 || option > 99) return c.done(NXK_ERR_INVALID_ARG);
  p->text_above_leader = option;
  return c.done(0);
}

int UF_DRF_set_dim_inspection_type(tag_t dimension, int type) {
  nxk_call c("UF_DRF_set_dim_inspection_type", dimension);
  c.tag(dimension).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(dimension, &o, &p)) return c.done(s);
  // nxk_drf_object_of lets any drafting kind through, so notes, labels and the like are turned
  // away here.
  if (o->type != UF_dimension_type) return c.done(NXK_ERR_WRONG_TYPE);
  if (type != 0 && type != 1) return c.done(NXK_ERR_INVALID_ARG);
  // The inspection flag rides on the snapshot's unnamed slot MPI 100.
  o->drf->prefs.mpi[99] = type;
  p->modified = 1;
  return c.done(0);
}

int UF_OBJ_set_cre_width(int type, int subtype, int unused, int width) {
  nxk_call c("UF_OBJ_set_cre_width");
  c.num(type).num(subtype).num(unused).num(width);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  // Subtype -1 sets the width for the whole type, used by nxk_drf_add when no exact entry exists.
  // Objects already made keep their width.
  if ((type != UF_dimension_type && type != UF_drafting_entity_type) || subtype < -1 ||
      subtype > 99 || unused != 0 || !nxk_width_valid(width))
    return c.done(NXK_ERR_INVALID_ARG);
  p->cre_widths[{type, subtype}] = width;
  p->modified = 1;
  return c.done(0);
}

int UF_TEXT_set_text_mode(int mode) {
  nxk_call c("UF_TEXT_set_text_mode");
  c.num(mode);
  if (int s = nxk_begin(c)) return c.done(s);
  if (mode != UF_TEXT_LOCALE && mode != UF_TEXT_UTF8) return c.done(NXK_ERR_INVALID_ARG);
  // The mode belongs to the session, not to a part, and applies to what is created afterwards:
  // uc5540 stores the current mode in each note it makes.
  nxk_state().text_mode = mode;
  return c.done(0);
}

int nxk_text_mode() { return nxk_state().text_mode; }
