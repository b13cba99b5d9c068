/*
 * Completes each annotation listed in cutting_plane_slots from the NX section view that owns it.
 * The pass measures the model extents and hands each usable record to process_symbol, which finds
 * owner views by comparing origins and opens the section's builder. complete_symbol then builds a
 * frame in the plane, adds the outline as graphics of the record and the arrows as new block
 * entities, and name_symbol renames the annotation. *top, the next slot to fill, is shared down
 * the whole chain and moves on with each line added.
 */
#include "dbio/src/UG/RD_UG/views/ug_pmi_cutting_planes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/drafting/cutting_plane_text_stroke.h"
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kCuttingPlaneDimType = 30;
constexpr int kTagAttrCode = 1001;
constexpr int kViewType = 60;
constexpr int kLwSectionSubtype = 17;
constexpr int kShaftColour = 2119527;
constexpr int kOutlineColour = 10;

struct vec {
  double x = 0, y = 0, z = 0;
};
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(double k, vec a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(vec a) { return std::sqrt(dot(a, a)); }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
vec of(const NXOpen::Point3d& p) { return {p.X, p.Y, p.Z}; }

// The plane's axes: M = [X Y Z] maps plane to model, U = M^T model to plane.
struct frame {
  // The axes have to be unit length and perpendicular, because to_plane uses the transpose as the
  // inverse. A plane coordinate's z is measured along the normal from the model origin, so points
  // of the plane share one z that need not be 0.
  vec x, y, z;
  vec to_plane(vec p) const { return {dot(x, p), dot(y, p), dot(z, p)}; }
  vec to_model(vec c) const { return c.x * x + c.y * y + c.z * z; }
};

bool factors_reported = false;

// The extension factors: 5 unless the environment sets them; reported once a process.
void extension_factors(double* fx, double* fy) {
  bool& reported = factors_reported;
  *fx = 5.0;
  *fy = 5.0;
  const char* x = std::getenv("QV_PMI_CUTTING_PLANE_X_FAC");
  const char* y = std::getenv("QV_PMI_CUTTING_PLANE_Y_FAC");
  // atof gives 0 for text that does not start with a number; the outline then ends at the model
  // extents in that direction and no message is written for the factor.
  if (x) *fx = std::atof(x);
  if (y) *fy = std::atof(y);
  if ((x || y) && !reported) {
    reported = true;
    if (*fx > 0) progress_info("INFO : PMI CuttingPlane extension X factor = %f (default = 5.0) to %f\n", *fx, *fx);
    if (*fy > 0) progress_info("INFO : PMI CuttingPlane extension Y factor = %f (default = 5.0) to %f\n", *fy, *fy);
  }
}

// process_symbol and complete_symbol dereference d->text[0] without a test, so the check for a
// first text block has to stay here. A slot that fails is passed over silently.
gco::dimension2* symbol_record(gco_block* items, int s, int top) {
  if (s < 0 || s >= top || s >= items->count) return nullptr;
  const gco_slot& slot = items->slots[s];
  if (!slot.header || slot.id < 0 || slot.header->type != GCO_DIMENSION2 || !slot.record) return nullptr;
  auto* d = static_cast<gco::dimension2*>(slot.record);
  if (d->ntext <= 0 || !d->text || !d->text[0] || d->dim_type != kCuttingPlaneDimType) return nullptr;
  return d;
}

// line is read only for sub_type 0 and pcurve only for the others, which is why add_arrow_line may
// pass a null line. Only the old pointer array is deleted; the graphics it named carry over to the
// longer one.
void add_graphic(gco::dimension2* d, int type, int sub_type, int colour, int font, int density, double width,
                 const double line[4], int pcurve) {
  auto* g = new gco::graphics();
  g->type = type;
  g->sub_type = sub_type;
  if (sub_type == 0) {
    g->dim_graphics.dim_line.start = {line[0], line[1]};
    g->dim_graphics.dim_line.end = {line[2], line[3]};
  } else {
    g->dim_graphics.dim_pcurve = pcurve;
  }
  g->visible = 'y';
  g->colour = colour;
  g->line_font = font;
  g->line_density = density;
  g->line_width = width;
  auto** grown = new gco::graphics*[static_cast<size_t>(d->ngraphics) + 1];
  for (int i = 0; i < d->ngraphics; ++i) grown[i] = d->graphics[i];
  grown[d->ngraphics] = g;
  delete[] d->graphics;
  d->graphics = grown;
  ++d->ngraphics;
}

bool slot_free(const gco_block* items, int at) {
  if (at < 0 || at >= items->capacity) return false;
  const gco_slot& s = items->slots[at];
  return !s.header && !s.record;
}

// One arrow line as a pcurve entity in the slot at the top, named by a graphic of d.
void add_arrow_line(gco_block* items, int* top, gco::dimension2* d, int layer, vec a, vec b, int colour,
                    int font, int density, double width) {
  const double s3[3] = {a.x, a.y, a.z}, e3[3] = {b.x, b.y, b.z};
  gco::string* str = nullptr;
  // When no line can be made the slot is untouched and *top stays, so the next line takes the same
  // slot.
  if (create_line_string(s3, e3, &str) != 0 || !str) return;
  const int at = *top;
  gco_slot& slot = items->slots[at];
  slot.id = 0;
  slot.second_id = 0;
  slot.header = create_entity_header(600, GCO_STRING, layer, 'm', 'y', 'y', 'g');
  slot.record = str;
  // The count takes in the slot before the conversion, which gets the entity by index. The graphic
  // stores that index too, so the entity must not move to another slot afterwards.
  if (items->count < at + 1) items->count = at + 1;
  convert_curve_to_pcurve(items, at);
  add_graphic(d, -1, 3, colour, font, density, width, nullptr, at);
  *top = at + 1;
}

// The model's width vector W and the extension factors, for the whole pass.
struct pass_data {
  vec w;
  double fx = 5, fy = 5;
};

struct symbol_style {
  double arrow = 0;  // L
  double text_size = 0;
  int text_font = 1;
  std::string text;
  int colour = 0;
  int layer = 0;
};

void add_arrow(gco_block* items, int* top, int s, gco::dimension2* d, const frame& f, vec q, int direction,
               const symbol_style& st) {
  // Four line entities: an arrow that does not fit is left out.
  for (int k = 0; k < 4; ++k)
    if (!slot_free(items, *top + k)) {
      progress_error("Error - No more GCO space for cutting plane symbol %d\n", s);
      ug_read_state.error_flag = 1;
      return;
    }
  const double l = st.arrow;
  // The tip e_pt lies 3L from the tail along -Z either way; the direction only decides which end
  // touches the corner q. With L = 2 and q at 0 along Z, direction 1 runs from 0 to -6, other
  // values from 6 to 0.
  const vec s_pt = direction == 1 ? q : q + (3 * l) * f.z;
  const vec e_pt = direction == 1 ? q - (3 * l) * f.z : q;
  add_arrow_line(items, top, d, st.layer, s_pt, e_pt, kShaftColour, 7, 2, 10.0);
  const vec shaft = e_pt - s_pt;
  const double shaft_len = len(shaft);
  // An arrow length of 0 leaves the shaft without a direction, so the -Z that both cases share is
  // used instead of dividing by 0.
  const vec dir = shaft_len > 0 ? (1.0 / shaft_len) * shaft : -1.0 * f.z;
  // The text is anchored 2L beyond the tip, on the side away from the shaft. The two helper
  // points, along X and Z from it, give the text its orientation.
  const vec h = e_pt + (2 * l) * dir;
  const vec hx = h + l * f.x, hz = h + l * f.z;
  const double h3[3] = {h.x, h.y, h.z}, hx3[3] = {hx.x, hx.y, hx.z}, hz3[3] = {hz.x, hz.y, hz.z};
  double r[9];
  const int have_r = axis_matrix_from_3_points(h3, hx3, hz3, r);
  // g1 and g2 are the back corners of the head, L behind the tip and L/3 to either side: L = 3
  // gives a triangle 3 long and 2 wide.
  const vec g1 = e_pt + l * f.z + (l / 3) * f.x;
  const vec g2 = e_pt + l * f.z - (l / 3) * f.x;
  add_arrow_line(items, top, d, st.layer, e_pt, g1, st.colour, 1, 1, -1.0);
  add_arrow_line(items, top, d, st.layer, e_pt, g2, st.colour, 1, 1, -1.0);
  add_arrow_line(items, top, d, st.layer, g1, g2, st.colour, 1, 1, -1.0);
  if (have_r == 1 && default_text_tag != NULL_TAG)
    add_pmi_cutting_plane_stroke_text(items, top, s, h3, r, st.text_size, st.text_font, st.text.c_str());
}

// Steps 8-17 for one owner view, with the section's builder. False when the plane gives no
// axes (nothing changed).
bool complete_symbol(gco_block* items, int* top, int s, gco::dimension2* d, NXOpen::LightweightSectionBuilder* b,
                     NXOpen::Annotations::CuttingPlaneSymbolBuilder* cps, const symbol_style& st, const pass_data& pd) {
  const vec w = pd.w;
  NXOpen::DatumPlane* plane = b->CreateDatumPlane();
  const vec normal = of(plane->Normal()), porg = of(plane->Origin());
  progress_debug("INFO : datumPlane Normal = %f %f %f\n", normal.x, normal.y, normal.z);
  progress_debug("INFO : datumPlane Origin = %f %f %f\n", porg.x, porg.y, porg.z);
  NXOpen::Point3d c1, c2, c3, c4;
  plane->GetCornerPoints(&c1, &c2, &c3, &c4);
  vec p[4] = {of(c1), of(c2), of(c3), of(c4)};
  progress_debug("INFO : datum Plane corner points\n");
  for (int i = 0; i < 4; ++i) progress_debug("INFO : Pt%d (%f %f %f)\n", i + 1, p[i].x, p[i].y, p[i].z);
  // Both edges start at the first corner, the second giving X and the fourth Y, so the order of
  // NX's corners fixes the side Z points to. The normal read above goes to the log only.
  vec x = p[1] - p[0], y = p[3] - p[0];
  const double mx = len(x), my = len(y);
  progress_debug("INFO : vecX = (%f %f %f), vMagX = %f\n", x.x, x.y, x.z, mx);
  progress_debug("INFO : vecY = (%f %f %f), vMagY = %f\n", y.x, y.y, y.z, my);
  // The negated test refuses a NaN length as well as a zero one. It comes before the dimension
  // record is changed, so the caller can simply go on to the next view.
  if (!(mx > 0) || !(my > 0)) {
    progress_error("Error - section plane of cutting plane symbol %d has no axes\n", s);
    return false;
  }
  frame f;
  f.x = (1.0 / mx) * x;
  f.y = (1.0 / my) * y;
  f.z = cross(f.x, f.y);
  progress_debug("vecZ (x^y) = %f %f %f\n", f.z.x, f.z.y, f.z.z);
  const vec mw = f.to_model(w);
  progress_debug("INFO : Oriented Ext Vec %f %f %f, Mag = %f\n", mw.x, mw.y, mw.z, len(mw));
  const vec a = f.to_plane({ug_model_extents[0], ug_model_extents[1], ug_model_extents[2]});
  const vec bb = f.to_plane({ug_model_extents[3], ug_model_extents[4], ug_model_extents[5]});
  progress_debug("INFO : 2D Model Extent points\n");
  progress_debug("INFO : (%f %f %f)\n", a.x, a.y, a.z);
  progress_debug("INFO : (%f %f %f)\n", bb.x, bb.y, bb.z);
  const double xlo = std::fmin(a.x, bb.x), xhi = std::fmax(a.x, bb.x);
  const double ylo = std::fmin(a.y, bb.y), yhi = std::fmax(a.y, bb.y);
  vec c[4];
  for (int i = 0; i < 4; ++i) c[i] = f.to_plane(p[i]);
  progress_debug("INFO : 2D datum Plane corner points\n");
  for (int i = 0; i < 4; ++i) progress_debug("INFO : Pt%d (%f %f %f)\n", i + 1, c[i].x, c[i].y, c[i].z);
  // The factor is a percentage of the extent, added at both ends: an X range of 0 to 200 with
  // factor 5 gives ex = 10 and an outline from -10 to 210.
  const double ex = (xhi - xlo) * pd.fx / 100, ey = (yhi - ylo) * pd.fy / 100;
  // The corners run around the rectangle from the low-low one. The closing outline loop and the
  // use of pe[0] and pe[2] as opposite arrow corners rely on this order.
  const double cx[4] = {xlo - ex, xhi + ex, xhi + ex, xlo - ex}, cy[4] = {ylo - ey, ylo - ey, yhi + ey, yhi + ey};
  vec pe[4];
  for (int i = 0; i < 4; ++i) {
    // Only x and y are replaced; z keeps the corner's distance along the normal, so the stretched
    // outline stays in the section plane.
    c[i].x = cx[i];
    c[i].y = cy[i];
    pe[i] = f.to_model(c[i]);
  }
  progress_debug("INFO : datum Plane corner points - EXTENDED\n");
  for (int i = 0; i < 4; ++i) progress_debug("INFO : Pt%d (%f %f %f)\n", i + 1, pe[i].x, pe[i].y, pe[i].z);
  gco::Gco_char_block2* t = d->text[0];
  const vec axes[3] = {f.x, f.y, f.z};
  for (int col = 0; col < 3; ++col) {
    t->orient[0][col] = axes[col].x;
    t->orient[1][col] = axes[col].y;
    t->orient[2][col] = axes[col].z;
  }
  // The outline is stored in plane coordinates, so the text origin is moved into the same system.
  // The arrow lines, by contrast, are built from model points.
  const vec ut = f.to_plane({t->origin[0], t->origin[1], t->origin[2]});
  t->origin[0] = ut.x, t->origin[1] = ut.y, t->origin[2] = ut.z;
  for (int i = 0; i < 4; ++i) {
    const vec pa = f.to_plane(pe[i]), pb = f.to_plane(pe[(i + 1) % 4]);
    const double line[4] = {pa.x, pa.y, pb.x, pb.y};
    add_graphic(d, 11, 0, kOutlineColour, 7, 2, -1.0, line, 0);
  }
  const int direction = static_cast<int>(cps->ArrowDirection());
  add_arrow(items, top, s, d, f, pe[0], direction, st);
  if (cps->UseTwoArrows()) add_arrow(items, top, s, d, f, pe[2], direction, st);
  return true;
}

// The symbol's name: its TAG, or the TAG's bracketed tail after the name text.
void name_symbol(gco_block* items, int s, std::string name) {
  // A TAG of "CPS(12)" and the name "Cutting Plane Symbol A " give "Cutting Plane Symbol A (12)",
  // the name's last blank keeping the two apart. A TAG without a bracket is replaced by the name
  // alone.
  std::string tag;
  if (get_tag_attr(items, s, tag) != 0) {
    add_tag_attr(items, s, name.c_str());
    return;
  }
  const size_t at = tag.find('(');
  if (at != std::string::npos) name += tag.substr(at);
  int index = -1;
  if (find_attr_by_code(items, s, kTagAttrCode, &index) != 0) return;
  const char* values[1] = {name.c_str()};
  modify_text_attr_values(items, s, index, 1, values);
}

// Destroys the builder on every way out.
struct builder_guard {
  // Set only once the builder exists, so a failed creation destroys nothing. An exception from
  // Destroy is swallowed because one that leaves a destructor ends the program.
  NXOpen::Builder* b = nullptr;
  ~builder_guard() {
    if (!b) return;
    try {
      b->Destroy();
    } catch (...) {
      // Already leaving through an exception, or nothing left to do about it.
    }
  }
};

void process_symbol(gco_block* items, int* top, int first_view_slot, int s, gco::dimension2* d,
                    NXOpen::Part* part, const pass_data& pd) {
  const gco::Gco_char_block2* t0 = d->text[0];
  symbol_style st;
  st.colour = t0->nstxt > 0 && t0->stxt && t0->stxt[0] ? t0->stxt[0]->params.colour : 0;
  st.layer = items->slots[s].header->layer;
  // Copied before the loop, because complete_symbol rewrites the text origin in plane coordinates
  // while the views are compared in model coordinates.
  const vec text_origin{t0->origin[0], t0->origin[1], t0->origin[2]};
  for (int j = first_view_slot < 0 ? 0 : first_view_slot; j < *top && j < items->count; ++j) {
    const gco_slot& v = items->slots[j];
    double pt[3];
    if (!v.header || v.header->type != GCO_VIEW_3D || v.id <= 0 || !v.attrs ||
        get_section_plane_origin_attr(items, j, pt) != 1 || len(vec{pt[0], pt[1], pt[2]} - text_origin) > 0.001)
      continue;
    // Read_view_3d_UG stores the view's NX tag as the slot id, so the id leads back to the NX
    // object.
    const tag_t view_tag = static_cast<tag_t>(v.id);
    auto* view = dynamic_cast<NXOpen::View*>(NXOpen::NXObjectManager::Get(view_tag));
    if (!view) continue;
    const std::string nx_name = view->Name().Text();
    progress_debug("INFO : Section View %d (tag %d) '%s' is owner of cuttingPlaneSymbol %d (tag %d)\n", j, view_tag,
                   nx_name.c_str(), s, items->slots[s].id);
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(view_tag, &type, &subtype);
    progress_debug("INFO : View type is %d %d\n", type, subtype);
    if (type != kViewType && subtype != kLwSectionSubtype) continue;
    NXOpen::LightweightSection* section = nullptr;
    try {
      // A missing name arrives as an exception. It is caught here because the caller's handler
      // would end the pass for the remaining symbols too.
      section = part->PmiManager()->PmiLightweightSections()->FindObject(nx_name);
    } catch (const NXOpen::NXException&) {
      section = nullptr;  // no section of that name
    }
    if (!section) continue;
    builder_guard guard;
    auto* b = part->PmiManager()->PmiLightweightSections()->CreateLightweightSectionBuilder(section);
    guard.b = b;
    if (!b->DynamicSection()->ShowClip()) continue;
    NXOpen::Annotations::CuttingPlaneSymbolBuilder* cps = b->CuttingPlaneSymbol();
    if (!cps->DisplayCuttingPlaneSymbol()) continue;
    NXOpen::Annotations::StyleBuilder* style = cps->Style();
    st.arrow = style->LineArrowStyle()->ArrowheadLength();
    st.text_size = style->LetteringStyle()->GeneralTextSize();
    st.text_font = style->LetteringStyle()->GeneralTextFont();
    st.text = cps->CuttingPlaneSymbolText().GetLocaleText();
    progress_debug("INFO :  cuttingPlane Text '%s'\n", st.text.c_str());
    progress_debug("     :  cuttingPlane Text Size = %f, Arrow Length = %f\n", st.text_size, st.arrow);
    add_section_plane_text_attr(items, s, st.text.c_str());
    const std::string name = "Cutting Plane Symbol " + st.text + " ";
    if (!complete_symbol(items, top, s, d, b, cps, st, pd)) continue;
    name_symbol(items, s, name);
    if (ug_read_state.debug) dump_gco_dimension2(d);
  }
}

}  // namespace

void forget_cutting_plane_factor_report() { factors_reported = false; }

int process_pmi_cutting_plane_symbols(gco_block* items, int* top, int first_view_slot) {
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* part = session->Parts()->Display();
    const tag_t part_tag = part ? part->Tag() : NULL_TAG;
    if (ug_read_state.debug && part_tag != NULL_TAG) {
      char name[NXK_PART_NAME_BUFSIZE] = {};
      UF_PART_ask_part_name(part_tag, name);
      progress_debug("INFO :  Current part tag = %d '%s'\n", part_tag, name);
    }
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    if (cutting_plane_slots.empty()) return -1;
    if (!items || !items->slots || !top || !part) return 0;
    // A *top beyond the count would leave counted but empty slots behind once an arrow is added.
    if (*top > items->count) *top = items->count;
    pass_data pd;
    extension_factors(&pd.fx, &pd.fy);
    const vec lo{ug_model_extents[0], ug_model_extents[1], ug_model_extents[2]};
    const vec hi{ug_model_extents[3], ug_model_extents[4], ug_model_extents[5]};
    pd.w = hi - lo;
    progress_debug("INFO : Model Extents dist = %f\n", len(pd.w));
    progress_debug("INFO : Model width extents X Y Z = %f %f %f\n", pd.w.x, pd.w.y, pd.w.z);
    for (const int s : cutting_plane_slots) {
      gco::dimension2* d = symbol_record(items, s, *top);
      if (d) process_symbol(items, top, first_view_slot, s, d, part, pd);
    }
    // The undo takes back what the pass left in the part, such as the datum planes; the block is
    // ordinary memory and keeps its changes.
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'process_pmi_cutting_plane_symbols' : Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
    std::fflush(stdout);
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown processing PMI CuttingPlane Symbols ");
    std::fflush(stdout);
  }
  return 0;
}
