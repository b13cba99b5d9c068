// Object dumps of the dimension2 record and its texts, with the names of their codes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "gco/records/dimension2.h"

namespace {
// The cap on listed graphics used by dump_gco_dimension2. The notice printed there spells out "1st
// 10" as literal text, so a new value here needs that string changed with it.
constexpr int kGraphicsShown = 10;

// N is deduced from the table argument, so names can be appended to a table without touching a
// separate count. The result points at a string literal or at "unknown", so callers may keep it
// and must not release it.
template <int N>
const char* pick(const char* const (&names)[N], int index) {
  // Both ends are tested because the code is taken from the record unchecked. With the five names
  // of kDualPosition, code 4 gives "Before", while 5 and -1 give "unknown".
  return index >= 0 && index < N ? names[index] : "unknown";
}
// For tables whose first name is that of code -1; codes come from files, so the shift is
// taken in a wider type.
template <int N>
const char* pick_from_minus_one(const char* const (&names)[N], int code) {
  // Code -1 lands on index 0. For 2147483647 the sum is 2147483648, which fits here and fails the
  // upper bound; in int the addition would overflow.
  const long long index = static_cast<long long>(code) + 1;
  return index >= 0 && index < N ? names[index] : "unknown";
}

// Read through pick_from_minus_one, so a name's position is its dim_type plus one: code 0 is
// "linear", code 15 is "weld" at index 16, and the last code is 33. Inserting a name in the middle
// would shift each later type and break the match with the cases of dim2_sub_type_name.
const char* const kDimTypes[] = {
    "undefined",  "linear",        "radius / diameter", "angular",         "arc length",
    "folded",     "slope",         "chamfer",           "thickness",       "ordinate",
    "text",       "gdt",           "datum feature",     "datum target",    "balloon",
    "roughness",  "weld",          "assorted parts",    "pattern",         "centre line",
    "bolt circle", "point",        "arrow",             "section line",    "rendered text/sym",
    "rendered dim", "splice",      "weld line",         "noa",             "locator_designator",
    "symbol",     "CuttingPlaneSymbol", "restricted area", "Edge Of Undefined Shape (V5 specific)",
    "datum reference frame"};

// Indexed directly from 0 to 26. The dual names follow no fixed offset from the plain ones:
// "Suffix" is 5 and "Dual Suffix" 15, but "Prefix" is 4 and "Dual Prefix" 26, so one cannot be
// computed from the other.
const char* const kTextTypes[] = {
    "Simple",        "Dimension value",      "Upper tolerance",      "Lower tolerance",
    "Prefix",        "Suffix",               "Before",               "After",
    "Insert",        "Above",                "Below",                "Fake",
    "Dual Dimension value", "Dual Upper tolerance", "Dual Lower tolerance", "Dual Suffix",
    "Dual Before",   "Dual After",           "Dual Insert",          "Dual Above",
    "Dual Below",    "Dual Fake",            "Upper Limit",          "Lower Limit",
    "Dual Upper Limit", "Dual Lower Limit",  "Dual Prefix"};

const char* const kStandards[] = {"ISO  (International Standard)", "JIS  (Japanese Standard)",
                                  "ANSI (American Standard)",      "     (Structural Standard)",
                                  "DIN",                           "ASME"};
const char* const kDualDisplay[] = {"Do not display", "Display dual dimensions",
                                    "Bracket secondary", "Primary / secondary"};
const char* const kDualPosition[] = {"Do not display", "Below", "Above", "After", "Before"};
const char* const kPresentation[] = {"single value", "chained", "stacked", "cumulative"};
const char* const kFolded[] = {"none", "Parallel", "Converging"};
const char* const kTextPos[] = {"AB", "CD"};
const char* const kFirstShow[] = {"unset", "Decimal", "2/3 fraction", "3/4 fraction", "fraction"};
// Same codes as kFirstShow in other words; dump_value_block chooses between the two tables by its
// first flag. The leading blanks are part of the output, so code 1 prints two spaces before
// "Decimal".
const char* const kDualShow[] = {"unset", " Decimal", " Displayed 2/3 size",
                                 " Displayed 3/4 size", " Displayed full size"};
// Position is the tolerance_type code, 0 to 16; for example 5 is "(+-TOL)" and 9 is "Basic". The
// near-identical entries differ in the order of the limits or in the separator, so keep their
// order when editing.
const char* const kTolTypes[] = {
    "Unknown",       "(-LIM +LIM)",    "(+LIM -LIM)",   "(+LIM / -LIM)",  "(-LIM / +LIM)",
    "(+-TOL)",       "(+TOL / -TOL)",  "(+TOL / -.000)", "(+.000 / -TOL)", "Basic",
    "Ref",           "+TOL / Blank",   "Blank / -Tol",  "+TOL +LIM / blank -LIM",
    "Blank + LIM / -TOL -LIM", "+TOL + LIM / -TOL -LIM", "+LIM / Blank"};
const char* const kTolSites[] = {"none", "Below", "After", "Above"};
const char* const kOriginInUse[] = {"relative", "absolute", "upper", "lower"};
const char* const kRelativeTo[] = {"unset", "View", "Screen", "Dim line"};
const char* const kTextOrientation[] = {"unset", "Horizontal / Aligned",
                                        "Vertical / Perpendicular", "By angle"};
// Shifted by one like kDimTypes: type -1 is "Use graphics", 0 is "Rectangular" and 7 is "Circle".
// A lookup with plain pick would name the neighbouring shape.
const char* const kFrameTypes[] = {
    "Use graphics",  "Rectangular",   "Pointed front", "Pointed both",  "Pointed back",
    "Round front",   "Round both",    "Round back",    "Circle",        "Triangle up",
    "Triangle down", "Triangle left", "Triangle right", "Square",       "Rhombus",
    "Hexagon",       "Split Circle",  "Split Square",  "Split Hexagon", "Qtr circle",
    "Qtr square",    "Rectangular Composite"};
// Shifted by one so that -1, the default type of a dim2_score, reads "Undefined", 0 "Under" and 1
// "Through".
const char* const kScoreTypes[] = {"Undefined", "Under", "Through"};
// Terminator types outside weld dimensions, shifted by one: -1 is "Undefined", 0 "None", 1
// "Arrow". The sub-type table that goes with it starts at 0 instead.
const char* const kSymbolTypes[] = {"Undefined", "None", "Arrow", "Cross", "Dot",
                                    "Circle",    "Triangle", "X", "/"};
const char* const kSymbolSubTypes[] = {"None", "Open", "Closed / Empty", "Filled", "Clipped",
                                       "Cross in circle"};
// Replaces kSymbolTypes when the dimension is a weld, and starts at 0 with no shift. Type 2 is
// therefore "Groove - Bevel" here but "Cross" for an ordinary terminator.
const char* const kWeldTypes[] = {
    "None", "Groove - V", "Groove - Bevel", "Groove - U", "Groove - J",
    "Groove - Flare V (Edge)", "Groove - Flare Bevel (Corner)", "Groove - V (Broad Root Face)",
    "Groove - Bevel (Broad Root Face)", "Groove - Square", "Other  - Fillet",
    "Other  - Plug or Slot", "Other  - Spot", "Other  - Seam", "Other  - Backing (Sealing)",
    "Other  - Melt-Through", "Other  - Flange (Edge)", "Other  - Flange (Corner)",
    "Other  - Surfacing", "On Line - Spot", "On Line - Seam ", "On Line - Stud",
    "Other  - Scarf", "Other  - Stud", "Combination - V + Fillet",
    "Combination - Bevel + Fillet", "Combination - V (Broad Root Face) + Fillet",
    "Combination - Bevel (Broad Root Face) + Fillet", "Combination - Flare Bevel + Fillet",
    "V (Steep-flanked)         (DIN only)", "Bevel (Steep-flanked)     (DIN only)",
    "Edge                      (DIN only)", "Joint - Surface           (DIN only)",
    "Joint - Inclined          (DIN only)", "Joint - Folded            (DIN only)",
    "Contour - Flat", "Contour - Convex", "Contour - Concave"};
const char* const kWeldSubTypes[] = {"none", "above", "below"};
const char* const kLocations[] = {"Undefined", "Start", "End"};
const char* const kSymbolIn[] = {"in", "out"};
// The empty names at 0 and 4 hold those places, so these codes print a blank instead of "unknown"
// and the names after them keep their index, such as 5 for "arc".
const char* const kDatumTypes[] = {"", "tangent point", "point", "line", "", "arc",
                                   "conic", "spline", "edge", "face"};

const char* const kLinearSub[] = {"horizontal", "vertical", "pnt to pnt", "variable axis",
                                  "parallel / length (1 datum)",
                                  "perpendicular / distance (2 datums)"};
// The closing "None" is an ordinary entry with code 15, not an end marker; the table's length
// comes from the array type.
const char* const kRadialSub[] = {
    "Radial outer", "Diameter outer", "Radial inner", "Diameter inner", "Diameter Hole",
    "Diameter Concentric circles", "Diameter Cylinder", "Diameter Tangential", "Diameter Cone",
    "Diameter Edge", "Radius Hole", "Radius Concentric circles", "Radius Cylinder",
    "Radius Tangential", "Radius Edge", "None"};
const char* const kSlopeSub[] = {"slope", "conical"};
const char* const kChamferSub[] = {"C1 type (distance)", "2 X 4 type (distance / distance)",
                                   "2 X 45* type (distance / angle)",
                                   "45* X 2 type (angle / distance)"};
const char* const kOrdinateSub[] = {"horizontal", "vertical", "origin"};
const char* const kDatumFeatureSub[] = {"iso", "ansi"};
const char* const kPatternSub[] = {"cross hatching", "area fill", "solid fill"};
const char* const kCentreSub[] = {"centre line", "linear", "full circle", "part circle",
                                  "cylinder", "symmetrical"};
const char* const kBoltSub[] = {"full circle", "part circle"};
// Index 0 is a placeholder that keeps "intersection point" at code 1; dim2_sub_type_name handles
// sub-type 0 before it looks here.
const char* const kPointSub[] = {"", "intersection point", "target point",
                                 "offset centre point", "draft point"};

// An unlisted character, including the unset 0, gives "Unknown" for the first value and an empty
// word for the dual value.
const char* angular_word(char c, bool first) {
  switch (c) {
    case 'd': return "decimal";
    case 'l': return "linear";
    case 'm': return "minutes";
    case 's': return "seconds";
    default: return first ? "Unknown" : "";
  }
}

// A character field from outside may lack its NUL.
template <int N>
const char* bounded(const char (&f)[N], char (&buf)[N + 1]) {
  // All N bytes are copied and the terminator goes into the extra last place, so a completely
  // filled field still prints whole. A field with an earlier NUL simply ends there when printed
  // with %s. The result is the caller's buffer and lives only as long as it does.
  std::memcpy(buf, f, N);
  buf[N] = 0;
  return buf;
}

// The name argument becomes part of the printed member path, and first selects the wording for
// value_show and angular_precision. An absent block is reported as "= 0" so that the reader can
// tell it from a block of zeros.
void dump_value_block(const gco::dim2_value_block* v, const char* name, bool first) {
  if (!v) {
    progress_info("<int>\t\t rd->appearance->%s = 0\n", name);
    return;
  }
  // One byte more than the eight of the units field; bounded accepts no other size, so resizing
  // the field stops the build until this follows.
  char units[9];
  progress_info("<int>\t\t rd->appearance->%s->value_show = %d %s\n", name, v->value_show,
                first ? pick(kFirstShow, v->value_show) : pick(kDualShow, v->value_show));
  progress_info("<int>\t\t rd->appearance->%s->linear_precision = %d\n", name, v->linear_precision);
  progress_info("<int>\t\t rd->appearance->%s->toler_precision = %d\n", name, v->toler_precision);
  progress_info("<int>\t\t rd->appearance->%s->fraction_denominator = %d\n", name,
                v->fraction_denominator);
  progress_info("<char>\t\t rd->appearance->%s->angular_precision = '%c' %s\n", name,
                v->angular_precision, angular_word(v->angular_precision, first));
  progress_info("<char>\t\t rd->appearance->%s->decimal_separator = '%c'\n", name,
                v->decimal_separator);
  // Only 'n' counts as not suppressing. Any other character, including the default 0, is described
  // as "suppressed".
  progress_info("<char>\t\t rd->appearance->%s->suppress_trailing_zeros = '%c' %s\n", name,
                v->suppress_trailing_zeros,
                v->suppress_trailing_zeros == 'n' ? "don't suppress" : "suppressed");
  // Tested the same way: an unset 0 reads as "show", since only 'n' turns the tolerance off.
  progress_info("<char>\t\t rd->appearance->%s->tolerance_show = '%c' %s\n", name,
                v->tolerance_show, v->tolerance_show == 'n' ? "don't show" : "show");
  progress_info("<int>\t\t rd->appearance->%s->tolerance_type = %d %s\n", name, v->tolerance_type,
                pick(kTolTypes, v->tolerance_type));
  progress_info("<int>\t\t rd->appearance->%s->tolerance_site = %d %s\n", name, v->tolerance_site,
                pick(kTolSites, v->tolerance_site));
  progress_info("<char*>\t rd->appearance->%s->units = %s\n", name, bounded(v->units, units));
}

// Shared by texts and sub-texts. The owner string is inserted in front of the member name: ""
// gives "rd->frame->type", and "stxt[2]->" gives "rd->stxt[2]->frame->type". An absent frame
// prints no line at all, unlike an absent value block.
void dump_frame(const gco::dim2_frame* f, const char* owner) {
  if (!f) return;
  progress_info("<int>\t\t rd->%sframe->type = %d %s\n", owner, f->type, pick_from_minus_one(kFrameTypes, f->type));
  progress_info("<double>\t rd->%sframe->length = %f\n", owner, f->length);
  progress_info("<double>\t rd->%sframe->height = %f\n", owner, f->height);
  progress_info("<double>\t rd->%sframe->end_size = %f\n", owner, f->end_size);
  progress_info("<int>\t\t rd->%sframe->colour = %d\n", owner, f->colour);
  progress_info("<int>\t\t rd->%sframe->int_colour = %d\n", owner, f->int_colour);
  progress_info("<int>\t\t rd->%sframe->line_font = %d %s\n", owner, f->line_font,
                line_font_name(f->line_font));
  progress_info("<int>\t\t rd->%sframe->line_density = %d %s\n", owner, f->line_density,
                line_density_name(f->line_density));
  progress_info("<double>\t rd->%sframe->line_width = %f\n", owner, f->line_width);
  progress_info("<int>\t\t rd->%sframe->ngraphics = %d\n", owner, f->ngraphics);
  // The array is tested in the loop condition because the count has been printed by then; a null
  // array with a nonzero count lists nothing, and a zero or negative count ends the loop at once.
  for (int i = 0; f->graphics && i < f->ngraphics; ++i)
    progress_info("<int>\t\t rd->%sframe->graphics[%d] = %d\n", owner, i, f->graphics[i]);
}

// Takes the same owner prefix as dump_frame and is equally silent for a null pointer. A score
// holds one graphic reference, not a list, so no loop is needed.
void dump_score(const gco::dim2_score* s, const char* owner) {
  if (!s) return;
  progress_info("<int>\t\t rd->%sscore->type = %d %s\n", owner, s->type, pick_from_minus_one(kScoreTypes, s->type));
  progress_info("<int>\t\t rd->%sscore->colour = %d\n", owner, s->colour);
  progress_info("<double>\t rd->%sscore->dist = %f\n", owner, s->dist);
  progress_info("<int>\t\t rd->%sscore->line_font = %d %s\n", owner, s->line_font,
                line_font_name(s->line_font));
  progress_info("<int>\t\t rd->%sscore->line_density = %d %s\n", owner, s->line_density,
                line_density_name(s->line_density));
  progress_info("<double>\t rd->%sscore->line_width = %f\n", owner, s->line_width);
  progress_info("<int>\t\t rd->%sscore->graphics = %d\n", owner, s->graphics);
}

// The index serves only to label the lines. A null entry prints nothing, so the numbering of the
// later sub-texts still matches their place in the array.
void dump_stxt(const gco::stxt* s, int i) {
  if (!s) return;
  const gco::stxt_params& p = s->params;
  progress_info("<int>\t\t rd->stxt[%d]->nline = %d\n", i, s->nline);
  const gco::dim2_string* str = s->string;
  // A missing string and a string without codes both show a count of 0 here.
  progress_info("<int>\t\t rd->stxt[%d]->string->nchars = %d\n", i, str ? str->nchars : 0);
  if (str && str->gco_chars && str->nchars > 0) {
    // font_id decides how the same buffer is read: -2 means packed UTF-8 bytes, anything else one
    // character code per int32_t. Printing packed bytes as codes would show four characters merged
    // into one number.
    if (p.font_id == -2) {
      // The UTF-8 text lies in the code buffer; never read past it.
      const char* bytes = reinterpret_cast<const char*>(str->gco_chars);
      // The cast comes before the use of the factor, so the product is formed in size_t; 536870912
      // codes would already exceed a 32-bit int when multiplied by 4.
      const size_t size = 4 * (size_t)str->nchars;
      // The length stops at the NUL, or at the buffer's end when there is none. "ABC" with its NUL
      // fills 4 bytes, so nchars is 1, size is 4 and len is 3. The int type is what the precision
      // of %.*s requires.
      const int len = (int)strnlen(bytes, size);
      progress_info("<utf8>   rd->stxt[%d]->string->chars = %.*s\n", i, len, bytes);
    } else {
      // Each code gets a line of its own, so a code of 0 does not end the listing as it would in a
      // string; nchars alone sets the length.
      for (int j = 0; j < str->nchars; ++j) {
        const int32_t c = str->gco_chars[j];
        // Only printable ASCII is echoed as a character: 65 prints as 65 'A', while 10 prints as
        // the bare number. This keeps line breaks and other control codes out of the dump and
        // avoids narrowing larger codes to char.
        if (c >= 32 && c <= 126)
          progress_info("<int>         rd->stxt[%d]->string->gco_chars[%d] = %d '%c'\n", i, j, c,
                        (char)c);
        else
          progress_info("<int>         rd->stxt[%d]->string->gco_chars[%d] = %d\n", i, j, c);
      }
    }
  }
  progress_info("<int>\t\t rd->stxt[%d]->origin_in_use = %d %s\n", i, s->origin_in_use,
                pick(kOriginInUse, s->origin_in_use));
  progress_info("<double>\t rd->stxt[%d]->origin.x = %f\n", i, s->origin.x);
  progress_info("<double>\t rd->stxt[%d]->origin.y = %f\n", i, s->origin.y);
  progress_info("<double>\t rd->stxt[%d]->radius = %f\n", i, s->radius);
  progress_info("<double>\t rd->stxt[%d]->params.height = %f\n", i, p.height);
  progress_info("<double>\t rd->stxt[%d]->params.slant = %f\n", i, p.slant);
  progress_info("<double>\t rd->stxt[%d]->params.width = %f\n", i, p.width);
  progress_info("<double>\t rd->stxt[%d]->params.line_spacing = %f\n", i, p.line_spacing);
  progress_info("<double>\t rd->stxt[%d]->params.inter_char_spacing = %f\n", i, p.inter_char_spacing);
  progress_info("<int>\t\t rd->stxt[%d]->params.colour = %d\n", i, p.colour);
  progress_info("<int>\t\t rd->stxt[%d]->params.font_id = %d\n", i, p.font_id);
  // The 16 bytes of font_name plus one for the terminator that bounded adds.
  char font[17];
  progress_info("<char*>\t rd->stxt[%d]->params.font_name = %s\n", i, bounded(p.font_name, font));
  progress_info("<int>\t\t rd->stxt[%d]->params.text_density = %d %s\n", i, p.text_density,
                line_density_name(p.text_density));
  progress_info("<double>\t rd->stxt[%d]->params.text_width = %f\n", i, p.text_width);
  // The prefix is kept in a named string because the pointers from c_str passed below must stay
  // valid through both calls. For index 2 it is "stxt[2]->".
  std::string owner = "stxt[" + std::to_string(i) + "]->";
  dump_frame(s->frame, owner.c_str());
  dump_score(s->score, owner.c_str());
}

// The weld flag comes from the caller, since the symbol itself does not say to which kind of
// dimension it belongs and its codes have different meanings in the two cases.
void dump_symbol(const gco::dim2_symbol* s, int i, bool weld) {
  if (!s) return;
  // The two branches differ in base as well as in table: weld types start at 0, ordinary
  // terminator types at -1. Type 0 reads "None" either way, at index 0 in one table and index 1 in
  // the other.
  progress_info("<int>\t\t rd->term_symbols[%d]->type = %d %s\n", i, s->type,
                weld ? pick(kWeldTypes, s->type)
                     : pick_from_minus_one(kSymbolTypes, s->type));
  // Neither sub-type table is shifted, so plain pick serves both. Sub-type 1 is "above" for a weld
  // and "Open" for another terminator.
  progress_info("<int>\t\t rd->term_symbols[%d]->sub_type = %d %s\n", i, s->sub_type,
                weld ? pick(kWeldSubTypes, s->sub_type) : pick(kSymbolSubTypes, s->sub_type));
  progress_info("<int>\t\t rd->term_symbols[%d]->assoc_graphics = %d\n", i, s->assoc_graphics);
  progress_info("<int>\t\t rd->term_symbols[%d]->location = %d %s\n", i, s->location,
                pick(kLocations, s->location));
  progress_info("<char>\t\t rd->term_symbols[%d]->visible = '%c'\n", i, s->visible);
  progress_info("<double>\t rd->term_symbols[%d]->length = %f\n", i, s->length);
  progress_info("<double>\t rd->term_symbols[%d]->diam = %f\n", i, s->diam);
  progress_info("<double>\t rd->term_symbols[%d]->angle = %f\n", i, s->angle);
  progress_info("<int>\t\t rd->term_symbols[%d]->symbol_in = %d %s\n", i, s->symbol_in,
                pick(kSymbolIn, s->symbol_in));
  progress_info("<int>\t\t rd->term_symbols[%d]->colour = %d\n", i, s->colour);
  progress_info("<int>\t\t rd->term_symbols[%d]->int_colour = %d\n", i, s->int_colour);
  progress_info("<int>\t\t rd->term_symbols[%d]->line_font = %d %s\n", i, s->line_font,
                line_font_name(s->line_font));
  progress_info("<int>\t\t rd->term_symbols[%d]->line_density = %d %s\n", i, s->line_density,
                line_density_name(s->line_density));
  progress_info("<double>\t rd->term_symbols[%d]->line_width = %f\n", i, s->line_width);
  progress_info("<double>\t rd->term_symbols[%d]->position.x = %f\n", i, s->position.x);
  progress_info("<double>\t rd->term_symbols[%d]->position.y = %f\n", i, s->position.y);
  progress_info("<int>\t\t rd->term_symbols[%d]->ngraphics = %d\n", i, s->ngraphics);
  for (int k = 0; s->graphics && k < s->ngraphics; ++k)
    progress_info("<int>\t\t rd->term_symbols[%d]->graphics[%d] = %d\n", i, k, s->graphics[k]);
}

// The datum's type is tested first because it changes what dim_point means. With type 1 the number
// is a position along the curve, so a dim_point of 1 must not be called "End 1"; with type -1 the
// number is not interpreted.
const char* dim_point_word(int type, int dim_point) {
  if (type == 1) return "(tangency parameter (0-100))";
  if (type == -1) return "(Origin)";
  switch (dim_point) {
    case 0: return "All vertices";
    case 1: return "End 1";
    case 2: return "End 2";
    // Every remaining value, negative ones included, is described as a vertex number.
    default: return "(= vertex id)";
  }
}
}  // namespace

// Names exist for codes -1 to 33; -1, the default of a new record, gives "undefined".
const char* dim2_type_name(int dim_type) { return pick_from_minus_one(kDimTypes, dim_type); }

const char* dim2_text_type_name(int text_type) { return pick(kTextTypes, text_type); }

// A sub-type has a meaning only together with its dimension type: sub-type 1 is "vertical" for
// type 0 and "conical" for type 5. The result is a literal and may be an empty string, but is
// never null.
const char* dim2_sub_type_name(int dim_type, int sub_type) {
  // This and the 99 below hold for every dimension type, so they are settled before the switch.
  // Left to the tables they would come out as "unknown", because no table reaches that far.
  if (sub_type == -1) return "undefined";
  if (sub_type == 99) return "Rendered";
  // The cases are dim_type codes, one less than the index in kDimTypes: slope is index 6 there and
  // case 5 here. A new sub-type table needs its own case.
  switch (dim_type) {
    case 0: return pick(kLinearSub, sub_type);
    case 1: return pick(kRadialSub, sub_type);
    case 5: return pick(kSlopeSub, sub_type);
    case 6: return pick(kChamferSub, sub_type);
    case 8: return pick(kOrdinateSub, sub_type);
    case 11: return pick(kDatumFeatureSub, sub_type);
    case 17: return pick(kPatternSub, sub_type);
    case 18: return pick(kCentreSub, sub_type);
    case 19: return pick(kBoltSub, sub_type);
    // Sub-type 0 is caught here because the table's blank placeholder lies in range and pick would
    // return it as a name.
    case 20: return sub_type == 0 ? "unknown" : pick(kPointSub, sub_type);
    // Types without a sub-type table yield an empty word, so the dump shows just the number; type
    // 2 with sub-type 0 is an example.
    default: return "";
  }
}

// Can be called for a single text and is also used for each text of a whole record. Its lines
// start with "rd->" in both uses, so inside a record dump the header and END lines are what
// separate the text's members from the record's.
void dump_gco_dim2_text(const gco::Gco_char_block2* t) {
  if (!t) return;
  const gco::char_block2_params& p = t->params;
  progress_info("----------- GCO DIMENSION2 TEXT OBJECT STRUCTURE -----------\n");
  progress_info("<int>\t\t rd->text_type = %d %s\n", t->text_type, dim2_text_type_name(t->text_type));
  progress_info("<int>\t\t rd->nlines = %d\n", t->nlines);
  progress_info("<int>\t\t rd->nstxt = %d\n", t->nstxt);
  // The pointer test covers a count without an array; null entries within the array are left to
  // dump_stxt.
  for (int i = 0; t->stxt && i < t->nstxt; ++i) dump_stxt(t->stxt[i], i);
  progress_info("<double>\t rd->origin.x = %f\n", t->origin[0]);
  progress_info("<double>\t rd->origin.y = %f\n", t->origin[1]);
  progress_info("<double>\t rd->origin.z = %f\n", t->origin[2]);
  progress_info("<char>\t\t rd->params.justification = '%c'\n", p.justification);
  progress_info("<char>\t\t rd->params.vjustification = '%c'\n", p.vjustification);
  progress_info("<char>\t\t rd->params.horiz_just = '%c'\n", p.horiz_just);
  progress_info("<char>\t\t rd->params.proportional = '%c'\n", p.proportional);
  progress_info("<char>\t\t rd->params.mirror = '%c'\n", p.mirror);
  progress_info("<char>\t\t rd->params.direction = '%c'\n", p.direction);
  progress_info("<double>\t rd->params.base_angle = %f\n", p.base_angle);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      progress_info("<double>\t rd->orient[%d][%d] = %f\n", i, j, t->orient[i][j]);
  progress_info("<int>\t\t rd->orientation_relative_to = %d %s\n", t->orientation_relative_to,
                pick(kRelativeTo, t->orientation_relative_to));
  progress_info("<int>\t\t rd->text_orientation = %d %s\n", t->text_orientation,
                pick(kTextOrientation, t->text_orientation));
  progress_info("<double>\t rd->text_to_dim_line_dist = %f\n", t->text_to_dim_line_dist);
  // The empty owner makes these the frame and score of the text itself, as opposed to those
  // printed with each sub-text above.
  dump_frame(t->frame, "");
  dump_score(t->score, "");
  progress_info("---------------------- END ---------------------------\n");
}

// Prints the members in the order they are declared, apart from the value arrays, which are
// interleaved by index. The structure is only read, and a null record produces no output, not even
// the header.
void dump_gco_dimension2(const gco::dimension2* d) {
  if (!d) return;
  progress_info("----------- GCO DIMENSION2 OBJECT STRUCTURE ----------\n");
  progress_info("<int>\t\t rd->dim_type = %d %s\n", d->dim_type, dim2_type_name(d->dim_type));
  progress_info("<int>\t\t rd->sub_type = %d %s\n", d->sub_type,
                dim2_sub_type_name(d->dim_type, d->sub_type));
  // Kept outside the branch because the dual tolerance test further down needs it again.
  const gco::dim2_appearance* a = d->appearance;
  if (!a) {
    progress_info("<int>\t\t rd->appearance = 0\n");
  } else {
    progress_info("<int>\t\t rd->appearance->standard = %d %s\n", a->standard,
                  pick(kStandards, a->standard));
    progress_info("<int>\t\t rd->appearance->dual_mode_display = %d %s\n", a->dual_mode_display,
                  pick(kDualDisplay, a->dual_mode_display));
    progress_info("<int>\t\t rd->appearance->dual_mode_position = %d %s\n", a->dual_mode_position,
                  pick(kDualPosition, a->dual_mode_position));
    // The flag tells the helper which wording to use; the name only labels the lines, so the two
    // arguments must be changed together.
    dump_value_block(a->first_value, "first_value", true);
    dump_value_block(a->dual_value, "dual_value", false);
    progress_info("<int>\t\t rd->appearance->presentation_type = %d %s\n", a->presentation_type,
                  pick(kPresentation, a->presentation_type));
    progress_info("<int>\t\t rd->appearance->folded = %d %s\n", a->folded, pick(kFolded, a->folded));
    progress_info("<int>\t\t rd->appearance->text_pos = %d %s\n", a->text_pos, pick(kTextPos, a->text_pos));
    progress_info("<double>\t rd->appearance->break_pos = %f\n", a->break_pos);
  }
  progress_info("<int>\t\t rd->picture_number = %d\n", d->picture_number);
  progress_info("<int>\t\t rd->nvals = %d\n", d->nvals);
  progress_info("<double>\t rd->value_factor = %f\n", d->value_factor);
  // The dual tolerances are shown as pairs: they need an appearance with a dual value and both
  // arrays. If one of these is absent, neither limit is printed.
  const bool dual = a && a->dual_value && d->dual_lower_tol_value && d->dual_upper_tol_value;
  // Values and limits are grouped by index, so with nvals 2 everything for index 0 comes before
  // index 1. The arrays share the one count but are tested separately, as any of them may be null.
  for (int i = 0; i < d->nvals; ++i) {
    if (d->value) progress_info("<double>\t rd->value[%d] = %f\n", i, d->value[i]);
    if (d->lower_tol_value)
      progress_info("<double>\t rd->lower_tol_value[%d] = %f\n", i, d->lower_tol_value[i]);
    if (d->upper_tol_value)
      progress_info("<double>\t rd->upper_tol_value[%d] = %f\n", i, d->upper_tol_value[i]);
    if (dual) {
      progress_info("<double>\t rd->dual_lower_tol_value[%d] = %f\n", i, d->dual_lower_tol_value[i]);
      progress_info("<double>\t rd->dual_upper_tol_value[%d] = %f\n", i, d->dual_upper_tol_value[i]);
    }
  }
  progress_info("<int>\t\t rd->ntext = %d\n", d->ntext);
  for (int i = 0; d->text && i < d->ntext; ++i) {
    // Printed before the text is examined, so a null entry still shows its index, followed by
    // nothing.
    progress_info("<Gco_char_block2>  rd->text[%d] ====> \n", i);
    dump_gco_dim2_text(d->text[i]);
  }
  progress_info("<double>\t rd->dim_angle = %f\n", d->dim_angle);
  progress_info("<double>\t rd->proj_angle = %f\n", d->proj_angle);
  progress_info("<char>\t\t rd->associative = '%c'\n", d->associative);
  progress_info("<int>\t\t rd->ngraphics = %d\n", d->ngraphics);
  // Only the presence of the variable matters: setting it to 0 or to nothing also lists
  // everything. It is read at each call, so a change within the process affects the next dump.
  const bool all = std::getenv("QV_DIM2_ALL_GRAPHICS") != nullptr;
  // The condition groups as (all || few enough), with the choice of count after it. For 25
  // graphics the result is 10, or 25 when the variable is set; for exactly 10 it is 10 and no
  // notice follows.
  const int shown = all || d->ngraphics <= kGraphicsShown ? d->ngraphics : kGraphicsShown;
  for (int i = 0; d->graphics && i < shown; ++i) dump_dim2_graphic(d->graphics[i], "graphics", i, true);
  // True only when the cap was applied, so the reader is told that the list is incomplete.
  if (shown < d->ngraphics) {
    progress_info("\n    :      :       :       :  \n");
    progress_info("\n    :      :       :       :  \n");
    progress_info(" Graphics dump restricted to 1st 10 graphics\n");
    progress_info("\n    :      :       :       :  \n");
  }
  progress_info("<int>\t\t rd->nsymbols = %d\n", d->nsymbols);
  // Type 15 is the weld dimension, which switches dump_symbol to the weld tables for type and
  // sub-type.
  for (int i = 0; d->term_symbols && i < d->nsymbols; ++i)
    dump_symbol(d->term_symbols[i], i, d->dim_type == 15);
  progress_info("<int>\t\t rd->ndatum = %d\n", d->ndatum);
  for (int i = 0; d->datum && i < d->ndatum; ++i) {
    const gco::dim_datum* e = d->datum[i];
    // The members are read directly here rather than in a helper that tests for null, so an empty
    // entry must be skipped first. The following entries keep their own index in the output.
    if (!e) continue;
    progress_info("<int>\t\t rd->datum[%d]->he_id = %d\n", i, e->he_id);
    progress_info("<int>\t\t rd->datum[%d]->picture = %d\n", i, e->picture);
    // Type -1 lies outside the name table and prints "unknown"; the dim_point line below then
    // identifies it as "(Origin)".
    progress_info("<int>\t\t rd->datum[%d]->type = %d %s\n", i, e->type, pick(kDatumTypes, e->type));
    progress_info("<int>\t\t rd->datum[%d]->dim_point = %d %s\n", i, e->dim_point,
                  dim_point_word(e->type, e->dim_point));
  }
  progress_info("---------------------- END ---------------------------\n");
}
