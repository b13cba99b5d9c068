/*
 * Flattens GCO slots and records into ordered lists of named integer, double and text values, then
 * compares two such lists and reports the differences as gtest failures. slot_fields writes the
 * ids, header, relations and attributes, then hands the record to record_fields, which picks a
 * routine by entity type. Nested structures go through helpers that lengthen the shared name
 * prefix while they run. The slot and record comparisons walk both lists by position, which is why
 * a count is written ahead of the elements it governs. Only what a routine adds to the list is
 * compared.
 */
#pragma once
// Field-by-field comparison of GCO blocks for the reader's tests: every slot's ids,
// header, relations in order, attributes with their values by kind, and every record
// field that the file carries, taken straight from the record structures (not through the
// reader or the writer). Doubles compare bit for bit in the binary form; in the text form
// the expected value is the one "%.16g" keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/cont_def.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/expression.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/fillet.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/generator.h"
#include "gco/records/graphics.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_fields.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sketch.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"

namespace gcoread {

// One flattened value. kind says which of i, d and s holds it; a text also uses i to tell null
// from present. Names may repeat: several routines put a run of values under one name such as
// "flag" or "v", and then only the position in the run tells them apart.
struct field {
  std::string name;
  char kind;  // 'i' integer, 'd' double, 's' text
  long long i = 0;
  double d = 0.0;
  std::string s;
};

// The order of the calls is part of the result, because values pair up by position, or by name and
// rank among equal names. Moving a call, or adding one under a name already in use, shifts what
// later values are compared with. Names count too: field_named and take_fields find values by name
// or by the start of a name.
struct fields {
  std::vector<field> list;
  // Put in front of a name at the moment a value is added, so a change affects later values only.
  // With "record." here and a nested scope "feature", info_code is stored as
  // "record.feature.info_code".
  std::string prefix;
  void i(const std::string& n, long long v) { list.push_back({prefix + n, 'i', v, 0.0, {}}); }
  void d(const std::string& n, double v) { list.push_back({prefix + n, 'd', 0, v, {}}); }
  // A null text is stored as "" with i 0, a present one with i 1. The comparisons look at s alone
  // for texts, so null and "" count as equal. The characters are copied, so v need only live for
  // the call.
  void s(const std::string& n, const char* v) {
    list.push_back({prefix + n, 's', v ? 1 : 0, 0.0, v ? v : ""});
  }
  // The count goes in first, so lists of different lengths differ at a named count before their
  // elements drift apart. Edges {11, 12} under "edge_ids" give edge_ids.count 2, edge_ids[0] 11
  // and edge_ids[1] 12. A null array is not read: each element becomes -7777. A count of zero or
  // less adds no elements.
  void ints(const std::string& n, const int32_t* a, long long count) {
    i(n + ".count", count);
    for (long long k = 0; k < count; ++k) i(n + "[" + std::to_string(k) + "]", a ? a[k] : -7777);
  }
  // For a null array the marks are integers where doubles would stand, so the slot comparison sees
  // a different kind and names the field whatever the numbers are.
  void doubles(const std::string& n, const double* a, long long count) {
    i(n + ".count", count);
    for (long long k = 0; k < count; ++k)
      if (a)
        d(n + "[" + std::to_string(k) + "]", a[k]);
      else
        i(n + "[" + std::to_string(k) + "]", -7777);
  }
  // Nine values, row by row, under names such as "orient[0][2]". The size is fixed, so no count is
  // written.
  void matrix(const std::string& n, const double m[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) d(n + "[" + std::to_string(r) + "][" + std::to_string(c) + "]", m[r][c]);
  }
  void point(const std::string& n, const double p[3]) { doubles(n, p, 3); }
};

inline void point_fields(const gco::point& p, fields& f) {
  f.d("x", p.x);
  f.d("y", p.y);
  f.d("z", p.z);
}

// Arcs carry no theta and no minor axis, parabolas no minor axis: the reader makes them
// from the values their kind uses.
inline void conic_fields(const gco::conic& c, fields& f) {
  f.i("type", c.type);
  f.point("vertex", c.vertex);
  if (c.type != 'a') f.d("theta", c.theta);
  f.d("hmajor", c.hmajor);
  if (c.type != 'a' && c.type != 'p') f.d("hminor", c.hminor);
  f.d("start_angle", c.start_angle);
  f.d("end_angle", c.end_angle);
  f.matrix("orient", c.orient);
}

inline void string_fields(const gco::string& s, fields& f) {
  f.i("nsections", s.nsections);
  // Points are packed as three doubles each: a section of 4 points gives section0.count 12 and
  // twelve values. With sections null only nsections is left in the list.
  for (int k = 0; k < s.nsections && s.sections; ++k)
    f.doubles("section" + std::to_string(k), s.sections[k].points, 3LL * s.sections[k].npoints);
}

// A B-spline or Bezier curve travels as its points only.
inline void pcurve_fields(const gco::pcurve& c, fields& f) {
  f.i("kind", c.kind);
  f.i("degree", c.degree);
  // Four doubles per point, so 3 points give points.count 12.
  f.doubles("points", c.points, 4LL * c.npoints);
  // kind is already in the list at this point, so two curves of different kinds are reported there
  // even though one list ends here and the other goes on.
  if (c.kind != 'n') return;
  // The number of knots is worked out from the degree and the point count, so the array must be at
  // least as long as those two imply.
  f.doubles("knots", c.knots, pcurve_knot_count(c.degree, c.npoints));
  f.point("origin", c.origin);
  f.i("trim_flag", c.trim_flag);
  f.d("extents0", c.extents[0]);
  f.d("extents1", c.extents[1]);
  f.i("uniform", c.uniform);
  f.i("rational", c.rational);
  f.i("closed", c.closed);
  f.i("iges_type", c.iges_type);
  f.i("planar", c.planar);
}

// The three arrays run in parallel with one entry per curve, and ncurves sizes all of them.
inline void comp_crv_fields(const gco::comp_crv& c, fields& f) {
  f.ints("curve_ids", c.curve_ids, c.ncurves);
  f.ints("directions", c.directions, c.ncurves);
  f.ints("continuity", c.continuity, c.ncurves);
  f.i("closed", c.closed);
  f.d("tolerance", c.tolerance);
}

// Returns false with nothing added when the type is not one of these five, which lets
// record_fields try it first and then go on to its own switch. rec is cast on the strength of type
// alone, so the two must agree.
inline bool curve_record_fields(int type, const void* rec, fields& f) {
  switch (type) {
    case GCO_POINT: point_fields(*static_cast<const gco::point*>(rec), f); return true;
    case GCO_CONIC: conic_fields(*static_cast<const gco::conic*>(rec), f); return true;
    case GCO_STRING: string_fields(*static_cast<const gco::string*>(rec), f); return true;
    case GCO_PCURVE: pcurve_fields(*static_cast<const gco::pcurve*>(rec), f); return true;
    case GCO_COMP_CRV: comp_crv_fields(*static_cast<const gco::comp_crv*>(rec), f); return true;
    default: return false;
  }
}

// Fields of one nested record or block under a name.
struct scope {
  // Held by reference: the list must outlive the scope.
  fields& f;
  std::string saved;
  scope(fields& fl, const std::string& name) : f(fl), saved(fl.prefix) { f.prefix += name + "."; }
  // Puts back the prefix saved at construction, so scopes have to end in the reverse order of
  // their creation, as locals in nested blocks do. A statement like return f.i("present", 0) still
  // gets the longer name, because the call runs before this destructor.
  ~scope() { f.prefix = saved; }
};

// ncols goes with degree_u and nrows with degree_v. A surface of 3 columns and 2 rows gives row0
// and row1 of 12 doubles each, four per point. A null row is marked element by element, while null
// rows leave out the row fields altogether.
inline void psurface_fields(const gco::psurface& p, fields& f) {
  f.i("kind", p.kind);
  f.i("degree_u", p.degree_u);
  f.i("degree_v", p.degree_v);
  f.i("ncols", p.ncols);
  f.i("nrows", p.nrows);
  f.d("spare_value", p.spare_value);
  for (int r = 0; r < p.nrows && p.rows; ++r) f.doubles("row" + std::to_string(r), p.rows[r], 4LL * p.ncols);
  // Only kind 'n' goes on to the knots, origin and flags; for other kinds a difference in those
  // members is not reported.
  if (p.kind != 'n') return;
  f.doubles("uknots", p.uknots, pcurve_knot_count(p.degree_u, p.ncols));
  f.doubles("vknots", p.vknots, pcurve_knot_count(p.degree_v, p.nrows));
  f.point("origin", p.origin);
  // All seven share the name "flag", so their order in this list is what identifies them: the
  // third "flag" is rational.
  for (int16_t v : {p.uniform_u, p.uniform_v, p.rational, p.uclosed, p.vclosed, p.iges_type, p.planar}) f.i("flag", v);
}

// A missing generator is the single field present = 0, while a set one starts with curve_type.
// Null against non-null therefore shows up as a differing field name at once.
inline void generator_fields(const gco::generator* g, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!g) return f.i("present", 0);
  f.i("curve_type", g->curve_type);
  // The curve pointer is cast by curve_type, so a generator must carry the type of the record it
  // points to. A type without a case adds nothing beyond curve_type itself.
  switch (g->curve_type) {
    case GCO_POINT: point_fields(*static_cast<const gco::point*>(g->curve), f); break;
    case GCO_CONIC: conic_fields(*static_cast<const gco::conic*>(g->curve), f); break;
    case GCO_STRING: string_fields(*static_cast<const gco::string*>(g->curve), f); break;
    case GCO_PCURVE: pcurve_fields(*static_cast<const gco::pcurve*>(g->curve), f); break;
    case GCO_PSURFACE: psurface_fields(*static_cast<const gco::psurface*>(g->curve), f); break;
    default: break;
  }
}

inline void text_fields(const gco::text* t, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!t) return f.i("present", 0);
  f.i("nlines", t->nlines);
  // Characters are compared as integer codes, line by line, so a difference is reported with its
  // line and index, as in "line0[3]".
  for (int k = 0; k < t->nlines && t->string; ++k) f.ints("line" + std::to_string(k), t->string[k].gco_chars, t->string[k].nchars);
  f.point("origin", t->origin);
  const gco::text_params& p = t->params;
  for (char c : {p.justification, p.vjustification, p.proportional, p.mirror}) f.i("flag", c);
  for (double d : {p.height, p.thickness, p.slant, p.width, p.base_angle, p.line_spacing, p.inter_char_spacing})
    f.d("param", d);
  f.matrix("orient", t->orient);
  f.i("font_id", t->font_id);
  // font_name is an array of fixed size that may be filled to its last byte with no terminator.
  // strnlen stops at the end of the array, and the temporary string supplies the closing zero that
  // s() relies on.
  f.s("font_name", std::string(t->font_name, strnlen(t->font_name, sizeof t->font_name)).c_str());
}

// appearance and the line, arc and datum entries are dereferenced without a null test, so a
// dimension passed in must have them. The texts may be missing, and null value arrays are marked
// by doubles().
inline void dimension_fields(const gco::dimension& d, fields& f) {
  f.i("dim_type", d.dim_type);
  f.i("sub_type", d.sub_type);
  const gco::dimension_appearance& a = *d.appearance;
  // The casts give the braced list one element type; without that the range-for could not deduce
  // the type of the list.
  for (long long v : {(long long)a.standard, (long long)a.value_show, (long long)a.prefix_show,
                      (long long)a.suffix_show, (long long)a.text_show, (long long)a.linear_precision,
                      (long long)a.toler_precision, (long long)a.angular_precision, (long long)a.decimal_separator,
                      (long long)a.tolerance_show, (long long)a.dual_mode, (long long)a.arrow_type,
                      (long long)a.arrows_in})
    f.i("appearance", v);
  f.s("tolerance_type", a.tolerance_type);
  f.s("first_mode", a.first_mode);
  f.s("second_mode", a.second_mode);
  f.d("arrow_diam", a.arrow_diam);
  f.d("arrow_length", a.arrow_length);
  f.i("picture_number", d.picture_number);
  f.d("value_factor", d.value_factor);
  f.doubles("value", d.value, d.nvals);
  f.doubles("lower", d.lower_tol_value, d.nvals);
  f.doubles("upper", d.upper_tol_value, d.nvals);
  // The position here becomes the first number in the field name: "text0_1" is the second entry of
  // value_text and "text5_0" the first entry of text. Reordering the array renames the fields.
  gco::text* const* lists[6] = {d.value_text, d.upper_tol_text, d.lower_tol_text, d.prefix, d.suffix, d.text};
  for (int g = 0; g < 6; ++g) {
    // The first five lists are sized from the number of values; the last one has a fixed length.
    const int n = g < 5 ? dimension_text_list_size(d.nvals) : DIMENSION_FREE_TEXTS;
    // A list that is null gives the same fields as a list whose entries are all null, so those two
    // states compare as equal.
    for (int k = 0; k < n; ++k) text_fields(lists[g] ? lists[g][k] : nullptr, f, "text" + std::to_string(g) + "_" + std::to_string(k));
  }
  f.d("dim_angle", d.dim_angle);
  f.d("proj_angle", d.proj_angle);
  f.i("associative", d.associative);
  // Shared by the dimension lines and the extension lines, which have the same layout; the name
  // passed in keeps their counts and coordinates apart.
  auto lines = [&f](const char* name, int n, gco::dimension_line* const* l) {
    f.i(std::string(name) + ".count", n);
    for (int k = 0; k < n; ++k) {
      // Packs three small values into one integer: visible 1, start_arrow 2 and end_arrow 3 give
      // 65536 + 512 + 3 = 66051. Different combinations stay distinct while both arrow values lie
      // in 0 to 255.
      f.i("flags", l[k]->visible * 65536 + l[k]->start_arrow * 256 + l[k]->end_arrow);
      for (double v : {l[k]->start.x, l[k]->start.y, l[k]->end.x, l[k]->end.y}) f.d(name, v);
    }
  };
  lines("dimline", d.ndimline, d.dimline);
  lines("extline", d.nextline, d.extline);
  f.i("ndimarc", d.ndimarc);
  for (int k = 0; k < d.ndimarc; ++k) {
    const gco::dimension_arc& a2 = *d.dimarc[k];
    f.i("flags", a2.visible * 65536 + a2.start_arrow * 256 + a2.end_arrow);
    for (double v : {a2.origin.x, a2.origin.y, a2.radius, a2.start_angle, a2.end_angle}) f.d("arc", v);
  }
  f.i("ndatum", d.ndatum);
  for (int k = 0; k < d.ndatum; ++k)
    for (int32_t v : {d.datum[k]->he_id, d.datum[k]->picture, d.datum[k]->type, d.datum[k]->dim_point}) f.i("datum", v);
}

// count is the number kept in the record, while words is how many 16-bit words the caller says to
// read. A null mask gives -1 for each word, a value that no uint16_t can have.
inline void mask_fields(fields& f, const char* name, int count, const uint16_t* mask, long long words) {
  f.i(std::string(name) + "_count", count);
  for (long long k = 0; k < words; ++k) f.i(name, mask ? mask[k] : -1);
}

inline void graphic_fields(const gco::graphics* g, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!g) return f.i("present", 0);
  f.i("type", g->type);
  f.i("sub_type", g->sub_type);
  const gco::graphics_geometry& d = g->dim_graphics;
  // sub_type decides which part of dim_graphics is read: 0 the line, 1 the arc, 2 to 5 a single
  // id. Other values add no geometry. As sub_type is already in the list, two graphics of
  // different shape differ there first.
  if (g->sub_type == 0)
    for (double v : {d.dim_line.start.x, d.dim_line.start.y, d.dim_line.end.x, d.dim_line.end.y}) f.d("line", v);
  if (g->sub_type == 1)
    for (double v : {d.dim_arc.origin.x, d.dim_arc.origin.y, d.dim_arc.radius, d.dim_arc.start_angle, d.dim_arc.end_angle})
      f.d("arc", v);
  if (g->sub_type >= 2 && g->sub_type <= 5) f.i("id", d.dim_conic);
  f.i("visible", g->visible);
  f.i("colour", g->colour);
  f.i("line_font", g->line_font);
  f.i("line_density", g->line_density);
  f.d("line_width", g->line_width);
  f.ints("term_symbols", g->term_symbols, g->nsymbols);
}

// Serves both a whole text block and a single piece within it; the enclosing scopes keep them
// apart, as "text0.frame.type" and "text0.stxt0.frame.type".
inline void frame_fields(const gco::dim2_frame* fr, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!fr) return f.i("present", 0);
  f.i("type", fr->type);
  for (double v : {fr->length, fr->height, fr->end_size, fr->line_width}) f.d("size", v);
  for (int32_t v : {fr->colour, fr->int_colour, fr->line_font, fr->line_density}) f.i("style", v);
  f.ints("graphics", fr->graphics, fr->ngraphics);
}

inline void score_fields(const gco::dim2_score* sc0, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!sc0) return f.i("present", 0);
  for (int32_t v : {sc0->type, sc0->colour, sc0->line_font, sc0->line_density, sc0->graphics}) f.i("v", v);
  f.d("dist", sc0->dist);
  f.d("line_width", sc0->line_width);
}

// Called once for the first value and once for the dual value, with the caller's name as the only
// distinction. A missing block is one present = 0.
inline void value_block_fields(const gco::dim2_value_block* v, fields& f, const std::string& name) {
  scope sc(f, name);
  if (!v) return f.i("present", 0);
  for (long long x : {(long long)v->value_show, (long long)v->linear_precision, (long long)v->toler_precision,
                      (long long)v->fraction_denominator, (long long)v->angular_precision,
                      (long long)v->decimal_separator, (long long)v->suppress_trailing_zeros,
                      (long long)v->tolerance_show, (long long)v->tolerance_type, (long long)v->tolerance_site})
    f.i("v", x);
  f.s("units", v->units);
}

inline void dimension2_fields(const gco::dimension2& d, fields& f) {
  f.i("dim_type", d.dim_type);
  f.i("sub_type", d.sub_type);
  // The scope ends with this block, so picture_number and what follows carry no "appearance." in
  // their names. Without an appearance a single plain field "appearance" = 0 takes the place of
  // the group.
  if (const gco::dim2_appearance* a = d.appearance) {
    scope sc(f, "appearance");
    for (int32_t v : {a->standard, a->dual_mode_display, a->dual_mode_position, a->presentation_type, a->folded, a->text_pos})
      f.i("v", v);
    f.d("break_pos", a->break_pos);
    value_block_fields(a->first_value, f, "first");
    value_block_fields(a->dual_value, f, "dual");
  } else {
    f.i("appearance", 0);
  }
  f.i("picture_number", d.picture_number);
  f.d("value_factor", d.value_factor);
  f.doubles("value", d.value, d.nvals);
  f.doubles("lower", d.lower_tol_value, d.nvals);
  f.doubles("upper", d.upper_tol_value, d.nvals);
  // The dual tolerances count only when the appearance has a dual value block. Without one these
  // arrays are not looked at, whatever they hold.
  if (d.appearance && d.appearance->dual_value) {
    f.doubles("dual_lower", d.dual_lower_tol_value, d.nvals);
    f.doubles("dual_upper", d.dual_upper_tol_value, d.nvals);
  }
  f.i("ntext", d.ntext);
  for (int k = 0; k < d.ntext; ++k) {
    scope sc(f, "text" + std::to_string(k));
    const gco::Gco_char_block2& t = *d.text[k];
    f.i("text_type", t.text_type);
    f.i("nlines", t.nlines);
    f.i("nstxt", t.nstxt);
    for (int j = 0; j < t.nstxt; ++j) {
      // Scopes stack, so the second piece of the first text stores its line number as
      // "text0.stxt1.nline".
      scope sc2(f, "stxt" + std::to_string(j));
      const gco::stxt& st = *t.stxt[j];
      f.i("nline", st.nline);
      // A null string and an empty one stay distinct: the first gives "string" = 0, the second
      // codes.count = 0.
      if (st.string)
        f.ints("codes", st.string->gco_chars, st.string->nchars);
      else
        f.i("string", 0);
      f.i("origin_in_use", st.origin_in_use);
      // origin and radius go in whatever origin_in_use says, so a difference in them is reported
      // even when that flag is 0.
      for (double v : {st.origin.x, st.origin.y, st.radius, st.params.height, st.params.slant, st.params.width,
                       st.params.line_spacing, st.params.inter_char_spacing, st.params.text_width})
        f.d("v", v);
      for (int32_t v : {st.params.colour, st.params.font_id, st.params.text_density}) f.i("v", v);
      f.s("font_name", st.params.font_name);
      frame_fields(st.frame, f, "frame");
      score_fields(st.score, f, "score");
    }
    f.point("origin", t.origin);
    const gco::char_block2_params& p = t.params;
    for (char c : {p.justification, p.vjustification, p.horiz_just, p.proportional, p.mirror, p.direction}) f.i("c", c);
    f.d("base_angle", p.base_angle);
    f.matrix("orient", t.orient);
    f.i("orientation_relative_to", t.orientation_relative_to);
    f.i("text_orientation", t.text_orientation);
    f.d("text_to_dim_line_dist", t.text_to_dim_line_dist);
    frame_fields(t.frame, f, "frame");
    score_fields(t.score, f, "score");
  }
  f.d("dim_angle", d.dim_angle);
  f.d("proj_angle", d.proj_angle);
  f.i("associative", d.associative);
  f.i("ngraphics", d.ngraphics);
  for (int k = 0; k < d.ngraphics; ++k) graphic_fields(d.graphics[k], f, "graphic" + std::to_string(k));
  f.i("nsymbols", d.nsymbols);
  for (int k = 0; k < d.nsymbols; ++k) {
    const gco::dim2_symbol& s = *d.term_symbols[k];
    // The integers and the doubles of a symbol share one name; the integers come first, and kind
    // separates them from the doubles that follow.
    for (int32_t v : {s.type, s.sub_type, s.assoc_graphics, s.location, (int32_t)s.visible, s.symbol_in, s.colour,
                      s.int_colour, s.line_font, s.line_density})
      f.i("symbol", v);
    for (double v : {s.length, s.diam, s.angle, s.line_width, s.position.x, s.position.y}) f.d("symbol", v);
    f.ints("symbol_graphics", s.graphics, s.ngraphics);
  }
  f.i("ndatum", d.ndatum);
  for (int k = 0; k < d.ndatum; ++k)
    for (int32_t v : {d.datum[k]->he_id, d.datum[k]->picture, d.datum[k]->type, d.datum[k]->dim_point}) f.i("datum", v);
}

inline void xhatch_fields(const gco::xhatch& x, fields& f) {
  f.i("hatch_type", x.hatch_type);
  f.ints("nbnd_graphics", x.nbnd_graphics, x.nbnds);
  f.i("ngraphics", x.ngraphics);
  for (int k = 0; k < x.ngraphics; ++k) graphic_fields(x.graphics[k], f, "graphic" + std::to_string(k));
  f.ints("ent_list", x.ent_list, x.nents);
  for (double v : {x.angle, x.offset, x.tolerance}) f.d("v", v);
  f.i("nlines", x.nlines);
  // Each line adds four values under the same name, so the fifth "line" value is start.x of the
  // second line.
  for (int k = 0; k < x.nlines; ++k)
    for (double v : {x.lines[k]->start.x, x.lines[k]->start.y, x.lines[k]->end.x, x.lines[k]->end.y}) f.d("line", v);
}

// face_ids and face_flags are parallel and both sized by n_faces: faces {21, 22} with flags {1, 0}
// give two counts of 2, and face_flags[0] belongs to face 21.
inline void feature_fields(const gco::feature_info* fi, fields& f) {
  scope sc(f, "feature");
  if (!fi) return f.i("present", 0);
  f.i("info_code", fi->info_code);
  f.ints("edge_ids", fi->edge_ids, fi->n_edges);
  f.ints("face_ids", fi->face_ids, fi->n_faces);
  f.ints("face_flags", fi->face_flags, fi->n_faces);
  f.point("location", fi->location);
  f.point("direction", fi->direction);
  f.point("ref_direction", fi->ref_direction);
  f.ints("extra_ids", fi->extra_ids, fi->n_extra);
  f.ints("base_face_ids", fi->base_face_ids, fi->n_base_faces);
}

// Walks regions, then loops, then curves. The names carry no region or loop number, so order alone
// separates them: one region with loops {5, 6} and {7} gives n_sols 1, n_doms 2, then
// curve_ids.count 2 with 5 and 6, and later curve_ids.count 1 with 7. cont_flag follows the loops
// of its region.
inline void cont_def_fields(const gco::cont_def* d, fields& f) {
  scope sc(f, "profile");
  if (!d) return f.i("present", 0);
  f.i("n_sols", d->n_sols);
  for (int i = 0; i < d->n_sols; ++i) {
    const gco::cont_sol* s = d->sols[i];
    f.i("n_doms", s->n_doms);
    for (int k = 0; k < s->n_doms; ++k) {
      const gco::cont_dom* m = s->doms[k];
      f.ints("curve_ids", m->curve_ids, m->n_curves);
      f.doubles("curve_values", m->curve_values, m->n_curves);
      for (int c = 0; c < m->n_curves; ++c) f.s("exp", m->curve_exps[c]);
    }
    f.i("cont_flag", s->cont_flag);
  }
  f.doubles("frame", d->frame, 9);
}

// Driven by a table: the descriptor names each member with its kind and its byte offsets, and rec
// is read at those offsets. The descriptor must therefore belong to the actual structure behind
// rec, since nothing here can check it.
inline void sub_record_fields(const psol_sub_desc& d, const void* rec, fields& f) {
  scope sc(f, d.name);
  if (!rec) return f.i("present", 0);
  const gco::feature_info* fi = psol_sub_feature(rec);
  feature_fields(fi, f);
  // Sizes the thick_values arrays below. With no feature, or a face count below zero, it is 0 and
  // those arrays are not read.
  const int n_faces = fi && fi->n_faces > 0 ? fi->n_faces : 0;
  for (int i = 0; i < d.nfields; ++i) {
    const psol_field& fl = d.fields[i];
    const std::string n = fl.name;
    // A kind without a case adds nothing to the list, so its values would go uncompared; a new
    // psol_field_kind needs a case here.
    switch (fl.kind) {
      case psol_field_kind::i32: f.i(n, *psol_field_at<int32_t>(rec, fl.off)); break;
      case psol_field_kind::f64: f.d(n, *psol_field_at<double>(rec, fl.off)); break;
      // The number sits at off and its text at off2. A member "radius" would give the double
      // "radius" and the text "radius_exp".
      case psol_field_kind::pair:
        f.d(n, *psol_field_at<double>(rec, fl.off));
        f.s(n + "_exp", *psol_field_at<char*>(rec, fl.off2));
        break;
      case psol_field_kind::ipair:
        f.i(n, *psol_field_at<int32_t>(rec, fl.off));
        f.s(n + "_exp", *psol_field_at<char*>(rec, fl.off2));
        break;
      case psol_field_kind::vec3:
      case psol_field_kind::unit_vec3:
      case psol_field_kind::f64x3: f.doubles(n, psol_field_at<double>(rec, fl.off), 3); break;
      case psol_field_kind::frame9: f.doubles(n, psol_field_at<double>(rec, fl.off), 9); break;
      case psol_field_kind::matrix12: f.doubles(n, psol_field_at<double>(rec, fl.off), 12); break;
      // Three text pointers stored side by side in the record itself, not a pointer to an array.
      // All three get the same name.
      case psol_field_kind::text3:
        for (int k = 0; k < 3; ++k) f.s(n, psol_field_at<char*>(rec, fl.off)[k]);
        break;
      case psol_field_kind::i32x5: f.ints(n, psol_field_at<int32_t>(rec, fl.off), 5); break;
      // off leads to the count and off2 to the array pointer, as for thick_groups and
      // fillet_edges. In thick_values both offsets lead to array pointers instead.
      case psol_field_kind::id_list:
        f.ints(n, *psol_field_at<int32_t*>(rec, fl.off2), *psol_field_at<int32_t>(rec, fl.off));
        break;
      case psol_field_kind::profile: cont_def_fields(*psol_field_at<gco::cont_def*>(rec, fl.off), f); break;
      case psol_field_kind::thick_groups: {
        const int cnt = *psol_field_at<int32_t>(rec, fl.off);
        gco::pthck* const* g = *psol_field_at<gco::pthck**>(rec, fl.off2);
        f.i(n + ".count", cnt);
        // Each group is a sub-record with a descriptor of its own, so the function calls itself.
        // The face count is then worked out afresh from the group's feature, not taken from the
        // enclosing record.
        for (int k = 0; k < cnt; ++k) sub_record_fields(pthck_desc(), g[k], f);
        break;
      }
      case psol_field_kind::fillet_edges: {
        const int cnt = *psol_field_at<int32_t>(rec, fl.off);
        gco::fillet_edge* const* e = *psol_field_at<gco::fillet_edge**>(rec, fl.off2);
        f.i(n + ".count", cnt);
        for (int k = 0; k < cnt; ++k) {
          // Edges are not numbered in the names, so the order in the list ties values to their
          // edge. Each number and its text share a name, as with "a", and differ by kind.
          for (int32_t v : {e[k]->edge_form, e[k]->edge_id, e[k]->cliff_edge_id}) f.i("edge", v);
          f.d("a", e[k]->value_a);
          f.s("a", e[k]->text_a);
          f.d("b", e[k]->value_b);
          f.s("b", e[k]->text_b);
          f.i("npoints", e[k]->npoints);
          // npoints has just been written, so edges with different numbers of points differ at
          // that count before the point values shift.
          for (int j = 0; j < e[k]->npoints; ++j) {
            const gco::fillet_point* p = e[k]->points[j];
            f.d("radius", p->radius);
            f.s("radius_text", p->radius_text);
            f.d("parameter", p->parameter);
            f.i("spare_int", p->spare_int);
            f.d("spare_double", p->spare_double);
          }
        }
        break;
      }
      case psol_field_kind::thick_values: {
        // These arrays have no length of their own and hold one entry per face of the feature: two
        // faces give two doubles and two texts.
        f.doubles(n, *psol_field_at<double*>(rec, fl.off), n_faces);
        char* const* t = *psol_field_at<char**>(rec, fl.off2);
        for (int k = 0; k < n_faces; ++k) f.s(n + "_exp", t ? t[k] : "<none>");
        break;
      }
    }
  }
}

inline void plane_fields(const gco::plane& p, fields& f) {
  for (double v : {p.a, p.b, p.c, p.d}) f.d("abcd", v);
  f.point("org", p.org);
  f.point("uvec", p.uvec);
  f.point("vvec", p.vvec);
}

inline void psol_fields(const gco::psol& p, fields& f) {
  f.i("kind", p.kind);
  // These kinds only refer to another solid, and prim is not looked at: kind 14 referring to solid
  // 77 gives kind 14 and prim_id 77.
  if (p.kind == 14 || p.kind == 15) return f.i("prim_id", p.prim_id);
  // For kind 10 prim is a plane record, not a sub-record with a descriptor. A null prim leaves
  // kind as the only field.
  if (p.kind == 10) {
    if (p.prim) plane_fields(*static_cast<const gco::plane*>(p.prim), f);
    return;
  }
  // A kind for which no descriptor is found also ends with kind as its only field.
  const psol_sub_desc* d = psol_sub_desc_of(p.kind);
  if (d) sub_record_fields(*d, p.prim, f);
}

// radii points at n doubles. Cylinder and sphere pass the address of their single radius with n 1;
// cone and torus first gather two members into a local array, so nothing depends on how those lie
// in the record.
inline void analytic_fields(const double* radii, int n, const double* point, const double* ref, const double* axis,
                            fields& f) {
  f.doubles("radii", radii, n);
  f.point("point", point);
  f.point("ref_axis", ref);
  f.point("axis", axis);
}

inline void material_param_fields(const gco::material_parameter* p, fields& f) {
  if (!p) return f.i("property", 0);
  f.i("flag", p->flag);
  f.i("code", p->code);
  f.s("name", p->name);
  f.i("kind", p->kind);
  f.i("count", p->count);
  for (int k = 0; k < p->count; ++k) {
    // kind picks the member of the value that is read; a kind without a case adds no value, though
    // kind and count are still compared.
    const attribute_value& v = p->values[k];
    switch (p->kind) {
      case 'c': f.i("v", v.c); break;
      case 's': f.i("v", v.s); break;
      case 'i': f.i("v", v.i); break;
      case 'f': {
        uint32_t bits;
        // The float is compared by its bit pattern, as an integer. No tolerance or decimal
        // rounding applies to it, 0.0f and -0.0f differ, and a NaN equals itself.
        std::memcpy(&bits, &v.f, 4);
        f.i("float_bits", bits);
        break;
      }
      case 'd': f.d("v", v.d); break;
      case 't': f.s("v", v.t); break;
      default: break;
    }
  }
}

// The record fields of a type this comparison knows; false for a type it does not. What
// the file does not carry (caches, reserved words, the knots of B-spline curves) is left
// out, and so is what the reader documents as dropped (an arc's theta and minor axis).
inline bool record_fields(int type, const void* rec, fields& f) {
  // The five curve types are tried first, because other routines share that code; the switch below
  // sees only what it declined.
  if (curve_record_fields(type, rec, f)) return true;
  switch (type) {
    case GCO_TEXT: text_fields(static_cast<const gco::text*>(rec), f, "text"); return true;
    case GCO_PSURFACE: psurface_fields(*static_cast<const gco::psurface*>(rec), f); return true;
    case GCO_TCYLINDER: {
      auto* t = static_cast<const gco::tcylinder*>(rec);
      f.d("low", t->low_bound);
      f.d("high", t->high_bound);
      generator_fields(t->directrix, f, "directrix");
      generator_fields(t->curve, f, "curve");
      return true;
    }
    case GCO_SREVOLUTION: {
      auto* s = static_cast<const gco::srevolution*>(rec);
      // The axis is a string record of its own and is dereferenced without a null test, so the
      // record must have one. The same holds for the corners of an rsurface.
      string_fields(*s->axis, f);
      f.d("start", s->start_angle);
      f.d("end", s->end_angle);
      generator_fields(s->curve, f, "curve");
      return true;
    }
    case GCO_RSURFACE: {
      auto* s = static_cast<const gco::rsurface*>(rec);
      f.i("jdir", s->jdir);
      f.i("pform", s->pform);
      f.d("vstart", s->vstart);
      f.d("vend", s->vend);
      string_fields(*s->corners, f);
      generator_fields(s->generators[0], f, "g1");
      generator_fields(s->generators[1], f, "g2");
      return true;
    }
    case GCO_DIMENSION: dimension_fields(*static_cast<const gco::dimension*>(rec), f); return true;
    case GCO_DESIGN: {
      auto* d = static_cast<const gco::design*>(rec);
      f.s("name", d->name);
      f.i("source_code", d->source_code);
      f.i("created", d->creation_date);
      f.i("modified", d->last_modification_date);
      f.d("unit_factor", d->unit_factor);
      return true;
    }
    case GCO_DRAWING: {
      auto* d = static_cast<const gco::drawing*>(rec);
      f.s("name", d->name);
      f.i("number", d->number);
      for (double v : {d->units, d->extents.min_extent.x, d->extents.min_extent.y, d->extents.max_extent.x,
                       d->extents.max_extent.y, d->scale})
        f.d("v", v);
      f.ints("view_ids", d->view_ids, d->view_count);
      mask_fields(f, "layer_mask", d->layer_mask_count, d->layer_mask, drawing_mask_words(d->layer_mask_count));
      mask_fields(f, "entity_mask", d->entity_mask_count, d->entity_mask, drawing_mask_words(d->entity_mask_count));
      f.i("created", d->creation_date);
      f.i("modified", d->last_modification_date);
      return true;
    }
    case GCO_VIEW: {
      auto* v = static_cast<const gco::view*>(rec);
      f.s("name", v->name);
      f.i("number", v->number);
      f.i("drawing_id", v->drawing_id);
      for (double x : {v->extents.min_extent.x, v->extents.min_extent.y, v->extents.max_extent.x,
                       v->extents.max_extent.y, v->zmin, v->zmax, v->scale.x, v->scale.y, v->model_origin.x,
                       v->model_origin.y})
        f.d("v", x);
      f.matrix("model_to_draw", v->model_to_draw);
      // The layer mask of a view has its own rule for the number of words, while its entity mask
      // uses the same rule as a drawing. Swapping the two would read the wrong number of words.
      mask_fields(f, "layer_mask", v->layer_mask_count, v->layer_mask, view_layer_mask_words(v->layer_mask_count));
      mask_fields(f, "entity_mask", v->entity_mask_count, v->entity_mask, drawing_mask_words(v->entity_mask_count));
      f.i("draw_data", v->draw_data);
      f.d("draw_angle", v->draw_angle);
      f.d("draw_tr0", v->draw_tr[0]);
      f.d("draw_tr1", v->draw_tr[1]);
      // A view without parameters travels as the unset block.
      const gco::view_parms unset;
      const gco::view_parms& p = v->parms ? *v->parms : unset;
      for (int32_t x : {p.hidden_line, p.hidden_line_colour, p.hidden_line_font, p.hidden_line_density,
                        p.smooth_edges, p.smooth_edge_colour, p.smooth_edge_font, p.smooth_edge_density,
                        p.silhouettes, p.section_background, p.section_xhatch})
        f.i("parm", x);
      f.d("hidden_line_width", p.hidden_line_width);
      f.d("smooth_edge_width", p.smooth_edge_width);
      f.i("view_type", v->view_type);
      f.i("parent_view", v->parent_view);
      f.i("section_line", v->section_line);
      return true;
    }
    case GCO_ESPACE: {
      auto* e = static_cast<const gco::espace*>(rec);
      f.s("name", e->name);
      f.point("origin", e->origin);
      f.point("scale", e->scale);
      f.matrix("matrix", e->matrix);
      return true;
    }
    case GCO_PLANE: plane_fields(*static_cast<const gco::plane*>(rec), f); return true;
    case GCO_VERTEX: {
      auto* v = static_cast<const gco::vertex*>(rec);
      f.point("org", v->org);
      f.i("solid", v->solid);
      f.ints("edgelist", v->edgelist, v->ncurves);
      return true;
    }
    case GCO_EDGE: {
      auto* e = static_cast<const gco::edge*>(rec);
      for (int32_t v : {e->curvid, e->nface, e->faceid[0], e->faceid[1], e->vertid[0], e->vertid[1]}) f.i("v", v);
      return true;
    }
    case GCO_FACE: {
      auto* fc = static_cast<const gco::face*>(rec);
      f.i("solid", fc->solid);
      f.i("surfid", fc->surfid);
      f.ints("nedges", fc->nedges, fc->ndom);
      // nedges has one entry per loop, while edgeptr and direction have one per edge use over all
      // the loops, so those two need this total and not ndom.
      const int n = face_edge_use_count(fc);
      f.ints("edgeptr", fc->edgeptr, n);
      f.ints("direction", fc->direction, n);
      // The curves count only as a complete set. A face with 4 edge uses and 3 curves gives curves
      // = 0 and lists none of them, the same as a face with no curves at all.
      bool all = n > 0 && fc->edgecurve;
      for (int k = 0; all && k < n; ++k) all = fc->edgecurve[k] != nullptr;
      f.i("curves", all ? 1 : 0);
      for (int k = 0; all && k < n; ++k) {
        scope sc(f, "curve" + std::to_string(k));
        pcurve_fields(*fc->edgecurve[k], f);
      }
      f.i("dirn", fc->dirn);
      return true;
    }
    case GCO_BSOLID:
    case GCO_OSOLID: {
      auto* b = static_cast<const gco::bsolid*>(rec);
      f.i("complet", b->complet);
      f.ints("nfaces", b->nfaces, b->nshells);
      // One flat list over all the shells; the nfaces written just before tells how many entries
      // belong to each shell.
      f.ints("faceid", b->faceid, bsolid_face_count(b));
      return true;
    }
    case GCO_FSOL: {
      auto* s = static_cast<const gco::fsol*>(rec);
      f.doubles("points", s->points, 3LL * s->npts);
      f.i("nfac", s->nfac);
      for (int k = 0; k < s->nfac; ++k) {
        const gco::fsol_facet& t = s->facets[k];
        f.point("normal", t.normal);
        f.i("nloops", t.nloops);
        // The length of the array is loops_len; nloops is a separate value and does not size it.
        f.ints("loops", t.loops, t.loops_len);
        f.i("facet_attr", t.facet_attr);
      }
      return true;
    }
    case GCO_FSOL2: {
      auto* s = static_cast<const gco::fsol2*>(rec);
      f.doubles("points", s->points, 3LL * s->npts);
      // Normals are stored per point, not per facet, so npts sizes both arrays.
      f.doubles("normals", s->normals, 3LL * s->npts);
      f.i("nfac", s->nfac);
      for (int k = 0; k < s->nfac; ++k) {
        const gco::fsol2_facet& t = s->facets[k];
        for (int32_t v : {t.shape, t.nloops, t.face_id, t.facet_ref, t.colour}) f.i("facet", v);
        f.ints("loops", t.loops, t.loops_len);
      }
      f.i("n_groups", s->n_groups);
      for (int k = 0; k < s->n_groups; ++k) {
        f.i("face_id", s->groups[k].face_id);
        f.ints("facet_ids", s->groups[k].facet_ids, s->groups[k].n_facets);
      }
      return true;
    }
    case GCO_PSOL: psol_fields(*static_cast<const gco::psol*>(rec), f); return true;
    case GCO_CSOL: {
      auto* c = static_cast<const gco::csol*>(rec);
      // Each operation takes three integers, so 2 operations give opers.count 6 but oper_ids.count
      // 2.
      f.ints("opers", c->opers, 3LL * c->n_opers);
      f.ints("oper_ids", c->oper_ids, c->n_opers);
      f.ints("brep_ids", c->brep_ids, c->n_breps);
      return true;
    }
    case GCO_CYLINDER: {
      auto* c = static_cast<const gco::cylinder*>(rec);
      analytic_fields(&c->radius, 1, c->point, c->ref_axis, c->axis, f);
      return true;
    }
    case GCO_CONE: {
      auto* c = static_cast<const gco::cone*>(rec);
      const double r2[2] = {c->radius, c->angle};
      analytic_fields(r2, 2, c->point, c->ref_axis, c->axis, f);
      return true;
    }
    case GCO_SPHERE: {
      auto* c = static_cast<const gco::sphere*>(rec);
      analytic_fields(&c->radius, 1, c->point, c->ref_axis, c->axis, f);
      return true;
    }
    case GCO_TORUS: {
      auto* c = static_cast<const gco::torus*>(rec);
      const double r2[2] = {c->major_radius, c->minor_radius};
      analytic_fields(r2, 2, c->point, c->ref_axis, c->axis, f);
      return true;
    }
    case GCO_DETAIL:
    case GCO_GROUP: {
      auto* d = static_cast<const gco::detail*>(rec);
      f.ints("ent_ids", d->ent_ids, d->num_ents);
      return true;
    }
    case GCO_DITTO: {
      auto* d = static_cast<const gco::ditto*>(rec);
      f.i("detail_id", d->detail_id);
      f.d("scale", d->scale);
      f.doubles("transform", d->transform, 12);
      return true;
    }
    case GCO_DIMENSION2: dimension2_fields(*static_cast<const gco::dimension2*>(rec), f); return true;
    case GCO_XHATCH: xhatch_fields(*static_cast<const gco::xhatch*>(rec), f); return true;
    case GCO_CST: {
      auto* c = static_cast<const gco::cst*>(rec);
      f.i("num_points", c->num_points);
      f.i("inv_dir", c->inv_dir);
      for (int k = 0; k < c->num_points; ++k) {
        const gco::cst_point_block& b = c->cst_pt_blk[k];
        f.point("cst_pt", b.cst_pt);
        f.i("pt_lock_con", b.pt_lock_con);
        f.i("constraints", b.constraints);
        // The constraints value decides how many vectors and curve values a point carries. It is
        // written first, so a difference in it is seen before the lengths differ. Two vectors
        // would make cst_vec.count 6.
        f.doubles("cst_vec", b.cst_vec, 3LL * cst_vector_count(b.constraints));
        f.doubles("cst_crv", b.cst_crv, cst_curve_count(b.constraints));
      }
      return true;
    }
    case GCO_CONSTRAINT: {
      auto* c = static_cast<const gco::constraint*>(rec);
      f.i("type", c->type);
      f.i("no_of_geoms", c->no_of_geoms);
      for (int k = 0; k < c->no_of_geoms; ++k) {
        const gco::Constraint_geometry& g = *c->con_geoms[k];
        for (int32_t v : {g.geom_id, g.vertex_type, g.vertex_index, g.use_help}) f.i("geom", v);
        f.point("help_point", g.help_point);
        f.d("help_parm", g.help_parm);
      }
      return true;
    }
    case GCO_SKETCH: {
      auto* s = static_cast<const gco::sketch*>(rec);
      f.doubles("cpln", s->cpln, 9);
      f.ints("prim_ids", s->prim_ids, s->no_of_prims);
      f.ints("geom_ids", s->geom_ids, s->no_of_geoms);
      f.ints("dim2_ids", s->dim2_ids, s->no_of_dim2s);
      // Expressions pair with dimensions one to one, so both lists use no_of_dim2s.
      f.ints("exp_ids", s->exp_ids, s->no_of_dim2s);
      f.ints("con_ids", s->con_ids, s->no_of_cons);
      return true;
    }
    case GCO_EXPRESSION: {
      auto* e = static_cast<const gco::expression*>(rec);
      f.i("type", e->type);
      f.s("expression", e->expression);
      for (double v : {e->value, e->lower_limit, e->upper_limit}) f.d("v", v);
      return true;
    }
    case GCO_VIEW_3D: {
      auto* v = static_cast<const gco::view_3d*>(rec);
      f.s("name", v->name);
      f.point("origin", v->origin);
      f.point("xvec", v->xvec);
      f.point("yvec", v->yvec);
      for (int32_t x : {v->autofit, v->zclip, v->perspective}) f.i("flag", x);
      for (double x : {v->scale, v->zmin, v->zmax, v->pdist, v->xmin, v->xmax, v->ymin, v->ymax}) f.d("v", x);
      return true;
    }
    case GCO_MATERIAL: {
      auto* m = static_cast<const gco::material*>(rec);
      f.s("name", m->name);
      f.s("description", m->description);
      f.i("material_code", m->material_code);
      f.i("nproperties", m->nproperties);
      for (int k = 0; k < m->nproperties; ++k) material_param_fields(m->properties[k], f);
      f.i("nproperties2", m->nproperties2);
      for (int k = 0; k < m->nproperties2; ++k) material_param_fields(m->properties2[k], f);
      return true;
    }
    // The callers in this header turn false into a test failure, so an entity type that has no
    // case here cannot pass uncompared.
    default: return false;
  }
}

inline void attribute_fields(const attribute& a, fields& f) {
  f.i("flag", a.flag);
  f.i("code", a.code);
  f.s("name", a.name);
  f.i("kind", a.kind);
  f.i("count", a.count);
  // count is already in the list, so an attribute that claims values but has none still shows its
  // count.
  if (!a.values) return;
  // This layout and the next mix member types within one attribute, so both are handled ahead of
  // the general loop, which reads every value by the single kind of the attribute.
  if (a.code == ATTR_CODE_BITMASK && a.count == 2) {
    f.i("nbits", a.values[0].i);
    // The first value holds the number of bits and the second points to the bytes. Whole bytes are
    // compared, including any bits past nbits in the last one.
    const int n = bitmask_bytes(a.values[0].i);
    for (int k = 0; k < n; ++k) f.i("bits[" + std::to_string(k) + "]", a.values[1].bits[k]);
    return;
  }
  // Values 2 and 4 are doubles and the other six integers, whatever kind says.
  if (a.code == 2 && a.count == 8) {
    for (int k = 0; k < 8; ++k)
      if (k == 2 || k == 4)
        f.d("v" + std::to_string(k), a.values[k].d);
      else
        f.i("v" + std::to_string(k), a.values[k].i);
    return;
  }
  for (int k = 0; k < a.count; ++k) {
    std::string n = "v" + std::to_string(k);
    const attribute_value& v = a.values[k];
    switch (a.kind) {
      // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF show as
      // -1 everywhere.
      case 'c': f.i(n, (signed char)v.c); break;
      case 's': f.i(n, v.s); break;
      case 'i': f.i(n, v.i); break;
      case 'f': {
        uint32_t bits;
        std::memcpy(&bits, &v.f, 4);
        f.i(n + ".float_bits", bits);
        break;
      }
      case 'd': f.d(n, v.d); break;
      case 't': f.s(n, v.t ? v.t : ""); break;  // a cell never filled is written as ""
      default: break;
    }
  }
}

// The list for one slot always begins with the two ids. The relation and attribute counts have no
// prefix, while their contents are numbered, as in "rel0.code" or "attr1.name".
inline fields slot_fields(const gco_slot& s) {
  fields f;
  f.i("id", s.id);
  f.i("second_id", s.second_id);
  // The header gives the type by which the record is read, so without one the list ends here with
  // header = 0.
  if (!s.header) {
    f.i("header", 0);
    return f;
  }
  const entity_header& h = *s.header;
  f.i("type", h.type);
  f.i("layer", h.layer);
  f.i("realm", h.realm);
  f.i("realm_id", h.realm_id);
  f.i("status_flag", h.status_flag);
  f.i("visible", h.visible);
  f.i("subordinate", h.subordinate);
  // A missing relation list, one without entries and one with count 0 all give 0, so they compare
  // as equal. Attributes are treated the same way.
  const int nrels = s.rels && s.rels->entries ? s.rels->count : 0;
  f.i("relations", nrels);
  for (int k = 0; k < nrels; ++k) {
    // The prefix is set outright here, not lengthened, which works because f is local and starts
    // with none. It has to be cleared before the next field that belongs to the slot itself.
    f.prefix = "rel" + std::to_string(k) + ".";
    f.i("flag", s.rels->entries[k].flag);
    f.i("code", s.rels->entries[k].code);
    f.i("id", s.rels->entries[k].id);
  }
  f.prefix.clear();
  const int nattrs = s.attrs && s.attrs->items ? s.attrs->count : 0;
  f.i("attributes", nattrs);
  for (int k = 0; k < nattrs; ++k) {
    f.prefix = "attr" + std::to_string(k) + ".";
    attribute_fields(s.attrs->items[k], f);
  }
  f.prefix = "record.";
  if (!s.record) {
    f.i("present", 0);
  } else {
    f.i("present", 1);
    // Reads the first four bytes of the record as an integer, which relies on each record
    // structure starting with an int32_t.
    f.i("rec_type", *static_cast<const int32_t*>(s.record));
    // The routine is chosen by the type in the header, not by the integer just read from the
    // record; that integer is only compared.
    if (!record_fields(h.type, s.record, f)) ADD_FAILURE() << "no field list for type " << (int)h.type;
  }
  f.prefix.clear();
  return f;
}

// The value "%.16g" keeps of x.
inline double text_kept(double x) {
  char buf[40];
  // Sixteen significant digits do not keep every double: 0.1 + 0.2 prints as "0.3" and reads back
  // as the double nearest 0.3, one step below the sum.
  std::snprintf(buf, sizeof buf, "%.16g", x);
  return std::strtod(buf, nullptr);
}

// Stricter than ==: 0.0 and -0.0 differ. It is also more lenient in one case, as a NaN matches a
// NaN with the same bits.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every difference of one slot, as test failures naming the field.
inline void expect_same_slot(const gco_slot& want, const gco_slot& got, int form,
                             const std::string& where) {
  fields a = slot_fields(want);
  fields b = slot_fields(got);
  // Only the common part is walked, so neither list is read past its end; the size check at the
  // bottom reports the rest.
  size_t n = a.list.size() < b.list.size() ? a.list.size() : b.list.size();
  for (size_t k = 0; k < n; ++k) {
    const field& x = a.list[k];
    const field& y = b.list[k];
    // Once a name or kind differs the lists are out of step, and each later pair would compare
    // unrelated values. One failure is reported and the slot is given up.
    if (x.name != y.name || x.kind != y.kind) {
      ADD_FAILURE() << where << ": field " << x.name << " read as " << y.name;
      return;
    }
    if (x.kind == 'd') {
      // Only the expected value goes through the decimal form. The value read must already equal
      // that result bit for bit.
      double expect = form == GCO_FORM_TEXT ? text_kept(x.d) : x.d;
      EXPECT_TRUE(same_bits(expect, y.d)) << where << ": " << x.name << " " << x.d << " read as " << y.d;
    } else if (x.kind == 's') {
      EXPECT_EQ(x.s, y.s) << where << ": " << x.name;
    } else {
      EXPECT_EQ(x.i, y.i) << where << ": " << x.name;
    }
  }
  // Catches the case where one list is the beginning of the other and every shared field agrees.
  EXPECT_EQ(a.list.size(), b.list.size()) << where << ": field count";
}

inline void expect_same_block(const gco_block& want, const gco_block& got, int form) {
  // A fatal check, because the loop indexes got.slots by want.count. It leaves only this function;
  // the calling test goes on.
  ASSERT_EQ(want.count, got.count);
  for (int i = 0; i < want.count; ++i)
    expect_same_slot(want.slots[i], got.slots[i], form,
                     std::string(form == GCO_FORM_TEXT ? "text" : "binary") + " slot " + std::to_string(i));
}

// Every record field of got against want, as the field lists give them: integers and texts
// exactly, doubles within tol.
inline void expect_same_record(int type, const void* want, const void* got, double tol, const std::string& where) {
  // Uses the record lists alone, without ids, header or attributes, and takes records that are not
  // part of a block. Both records must be of the given type.
  fields a, b;
  ASSERT_TRUE(record_fields(type, want, a)) << where;
  ASSERT_TRUE(record_fields(type, got, b)) << where;
  // Lists of different lengths stop the comparison before a single value is looked at, so the
  // message gives the two sizes and not the field that caused them.
  ASSERT_EQ(a.list.size(), b.list.size()) << where;
  for (size_t k = 0; k < a.list.size(); ++k) {
    const field& x = a.list[k];
    const field& y = b.list[k];
    // Fatal for the same reason as in the slot comparison: after a differing name the remaining
    // pairs no longer belong together.
    ASSERT_EQ(x.name, y.name) << where;
    // The tolerance is absolute, so one tol covers large coordinates and small angles alike. The
    // messages for numbers add the index k because names such as "v" or "flag" repeat within a
    // record.
    if (x.kind == 'd')
      EXPECT_NEAR(x.d, y.d, tol) << where << ": " << x.name << " (field " << k << ")";
    else if (x.kind == 's')
      EXPECT_EQ(x.s, y.s) << where << ": " << x.name;
    else
      EXPECT_EQ(x.i, y.i) << where << ": " << x.name << " (field " << k << ")";
  }
}

}  // namespace gcoread
