/*
 * Turns one PMI region into entities of a block, appended at the block's count. RD_pmi_region_UG
 * passes subtype 0 to get_pmi_region_data, which sets an undo mark, opens the region to learn its
 * type and hands over to a reader that opens it again for itself. The readers list the boundary
 * and hatch curves, then either append an entity per curve or build a dimension2 that adopt_dim2
 * puts in a slot. The read options pmi_pcurves and read_pmi steer the form and the sub type. Ids
 * are slot positions, so in the pcurves form the members must be in place before the dimension2
 * that names them.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_regions.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_dim2_curves.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_undo_guard.h"
#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

using NXOpen::Annotations::Region;
using NXOpen::Annotations::RegionBuilder;

// Relies on a nonzero units_factor: a factor of 1 gives 0.01, a factor of 10 gives 0.001.
double region_tol() { return 0.01 / run_options.units_factor; }

// Shared by the three places that make a dimension2, so a region gets the same sub type whichever
// form it takes.
int region_sub_type() {
  return nx_read_options.read_pmi == 1 || nx_read_options.read_pmi == 3 ? 99 : 0;
}

// `first` is the block's count before a member is added, so the name carries the id of the first
// member: kind ARBITRARY at count 120 gives ARBITRARY_REGION_120. Text beyond 63 characters is cut
// off.
std::string region_name(const char* kind, int first) {
  char text[64];
  std::snprintf(text, sizeof text, "%s_REGION_%d", kind, first);
  return text;
}

// The region, its builder (destroyed with the context) and its type.
struct region_ctx {
  // Stays null when the tag resolves to an object that is not a Region; the readers turn that into
  // -1.
  Region* region = nullptr;
  // Plain pointer to the builder that the guard below holds, so it must not be deleted here or
  // used after the context is gone.
  RegionBuilder* rb = nullptr;
  pmi_builder_guard builder;
  // -1 stands for a type that has not been read from a builder.
  int type = -1;
};

// Resolves the tag, makes a builder on the display part and reads the region's type from it. It
// returns nothing, so callers judge the outcome by the fields of the context.
void open_region(tag_t tag, region_ctx* c) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  NXOpen::Part* part = s->Parts()->Display();
  c->region = dynamic_cast<Region*>(NXOpen::NXObjectManager::Get(tag));
  if (!c->region || !part) return;
  RegionBuilder* b = part->PmiManager()->PmiRegions()->CreateRegionBuilder(c->region);
  // The guard takes the builder before Type is asked, so a throw from that call still releases it.
  c->builder.reset(b);
  c->rb = b;
  c->type = static_cast<int>(b->Type());
}

// Serves the log alone: the objects, types and subtypes found here do not reach the block or the
// caller.
void list_associated(Region* region) {
  std::vector<NXOpen::NXObject*> objects = region->GetAssociatedObject()->GetObjects();
  progress_debug("INFO : there are %d associated objects \n", static_cast<int>(objects.size()));
  for (NXOpen::NXObject* o : objects) {
    const tag_t t = o ? o->Tag() : NULL_TAG;
    progress_debug("INFO : assoc obj Tag %d \n", static_cast<int>(t));
    if (t == NULL_TAG) continue;
    int type = 0, subtype = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype ", UF_OBJ_ask_type_and_subtype(t, &type, &subtype));
  }
}

// The type pair is kept beside the tag because the planar reader passes all three to
// add_ug_curve_to_dim2.
struct region_curve {
  tag_t tag = NULL_TAG;
  int type = 0, subtype = 0;
};

// The boundary curves, then the hatch curves, each logged with its type. When `counts_first`
// both counts are logged before any curve is asked.
std::vector<region_curve> region_curves(Region* region, bool counts_first) {
  const std::vector<NXOpen::Curve*> boundary = region->GetBoundaryCurves();
  const std::vector<NXOpen::Curve*> hatch = region->GetHatchCurves();
  if (counts_first) {
    progress_debug("INFO : there are %d boundary curves\n", static_cast<int>(boundary.size()));
    progress_debug("INFO : there are %d hatch curves\n", static_cast<int>(hatch.size()));
  }
  std::vector<region_curve> out;
  // `lists` and `words` share the index l. The order counts: members take their ids in the order
  // of the result, so boundary curves get lower ids than hatch curves.
  const std::vector<NXOpen::Curve*>* lists[2] = {&boundary, &hatch};
  const char* words[2] = {"Boundary", "Hatch"};
  for (int l = 0; l < 2; ++l) {
    if (!counts_first)
      progress_debug(l == 0 ? "INFO : there are %d boundary curves\n" : "INFO : there are %d hatch curves\n",
                     static_cast<int>(lists[l]->size()));
    for (size_t i = 0; i < lists[l]->size(); ++i) {
      region_curve c;
      // A null curve is kept with NULL_TAG instead of being dropped, so the size of the result
      // equals the two logged counts together.
      c.tag = (*lists[l])[i] ? (*lists[l])[i]->Tag() : NULL_TAG;
      report_uf_error("UF_OBJ_ask_type_and_subtype ",
                      UF_OBJ_ask_type_and_subtype(c.tag, &c.type, &c.subtype));
      progress_debug("INFO : %s curve %d Tag %d (type %d, stype %d)\n", words[l], static_cast<int>(i),
                     static_cast<int>(c.tag), c.type, c.subtype);
      out.push_back(c);
    }
  }
  return out;
}

// The range is half open: first 40 and end 43 mark the entities 40, 41 and 42. The shared value is
// what ties the members of one region together.
void add_set_attribute(gco_block* block, int first, int end, const std::string& name) {
  for (int id = first; id < end; ++id)
    add_text_attribute_u(block, id, UG_REGION_SET_CODE, "SET", name.c_str());
}

// The slot of a region dimension2 at the block's count: id the region, header type 37 on the
// region's layer (else the layer of the slot before). The count covers it.
int adopt_dim2(tag_t tag, gco_block* block, gco::dimension2* d) {
  const int at = block->count;
  // Growth is by a single slot and only when the block is full. The capacity is tested again
  // afterwards, so the write below cannot go past the array even if the growth gave no room.
  if (at >= block->capacity && grow_gco_block(block, 1) != 0) return -1;
  if (at >= block->capacity) return -1;
  int layer = 0;
  nx_obj_disp_props props;
  const int st = UF_OBJ_ask_display_properties(tag, &props);
  report_uf_error("UF_OBJ_ask_display_properties", st);
  if (st == 0) {
    layer = props.layer;
  } else if (at > 0 && block->slots[at - 1].header) {
    layer = block->slots[at - 1].header->layer;
  }
  // Taken after the growth, since a reference from before it could point into a replaced array.
  gco_slot& s = block->slots[at];
  s.id = static_cast<int>(tag);
  s.second_id = -1;
  s.header = create_entity_header(600, GCO_DIMENSION2, layer, 'm', 'y', 'y', 'n');
  // From here the slot holds d and the caller must not free it. After a -1 from above, d still
  // belongs to the caller.
  s.record = d;
  // The count moves last, so the failure exits leave it as it was.
  block->count = at + 1;
  return at;
}

// The pcurves form: one text of a blank, one pcurve graphic per member [first, end).
gco::dimension2* pcurves_dim2(int first, int end, int colour) {
  gco::dimension2* d = create_dimension2(1);
  if (!d) return nullptr;
  d->dim_type = 17;
  d->sub_type = region_sub_type();
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* s = create_dim2_text(0);
  auto** list = new (std::nothrow) gco::stxt*[1];
  auto* codes = new (std::nothrow) int32_t[1];
  // The parts are not linked to each other yet, so each is released on its own. Deleting a null
  // pointer does nothing, which lets one exit serve whichever allocation failed.
  if (!t || !s || !list || !codes || !s->string) {
    delete[] list;
    delete[] codes;
    free_dim2_texts(&t);
    delete s;
    free_dimension2(&d);
    return nullptr;
  }
  // Code 32 is a space, the blank of this text. The string's former array is deleted before its
  // pointer is overwritten, as nothing else here keeps it, and nchars must match the one-element
  // array.
  codes[0] = 32;
  delete[] s->string->gco_chars;
  s->string->gco_chars = codes;
  s->string->nchars = 1;
  s->nline = 1;
  s->origin_in_use = 0;
  s->params.height = s->params.slant = s->params.width = 1.0;
  s->params.line_spacing = 1.5;
  s->params.inter_char_spacing = 1.333;
  s->params.colour = colour;
  s->params.font_id = 1;
  s->params.font_name[0] = '\0';
  s->params.text_density = 1;
  list[0] = s;
  t->stxt = list;
  t->nstxt = 1;
  t->params = {'l', 'b', 'l', 'n', 'n', 'l', 0.0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[i][j] = i == j ? 1.0 : 0.0;
  t->orientation_relative_to = 2;
  t->text_orientation = 1;
  t->text_to_dim_line_dist = 0.0;
  append_dim2_text(d, t);
  // A graphic holds just the id of its member; the geometry stays in the member's own slot.
  // Members 40 to 42 therefore give three graphics with dim_pcurve 40, 41 and 42.
  for (int id = first; id < end; ++id) {
    auto* g = new (std::nothrow) gco::graphics;
    // A graphic that cannot be allocated is left out and the rest are still added.
    if (!g) continue;
    g->type = -1;
    g->sub_type = 3;
    g->dim_graphics.dim_pcurve = id;
    g->visible = 'y';
    g->colour = colour;
    g->line_font = 1;
    g->line_density = 1;
    g->line_width = -1.0;
    dr_ug_dim2_append_graphic(d, g);
  }
  return d;
}

// Flags the members in their headers, since the dimension2 placed after them refers to them by id.
// Ids without a slot or header are passed over.
void mark_generators(gco_block* block, int first, int end) {
  for (int id = first; id < end; ++id)
    if (gco_slot* s = gco_slot_at(block, id); s && s->header) s->header->subordinate = 'g';
}

void exception_text(const char* text, tag_t tag, const NXOpen::NXException& e) {
  std::cout << text << tag << " Message : " << e.Message() << " Code : " << e.ErrorCode() << "\n";
  e.AssertErrorCode(e.ErrorCode());
}

// kPcurvesIfOption follows nx_read_options.pmi_pcurves and suits the cylindrical reader, which
// serves both settings. kPcurvesAlways ignores the option and suits the pcurve readers, which the
// dispatcher picks after testing it.
enum member_form { kLinesOnly, kPcurvesIfOption, kPcurvesAlways };

// The members of a cylindrical or pcurves region: each curve an entity at the count, the
// SET attribute on each and, in the pcurves form, the dimension2 after them.
int read_members(tag_t tag, gco_block* block, const char* kind, const char* done_text,
                 member_form form, const std::vector<region_curve>& curves) {
  // Fixed before the loop because it is both the number in the region's name and the start of the
  // member range.
  const int first = block->count;
  const std::string name = region_name(kind, first);
  const bool pcurves =
      form == kPcurvesAlways || (form == kPcurvesIfOption && nx_read_options.pmi_pcurves);
  int colour = -1;
  for (const region_curve& c : curves) {
    // add_nx_curve_to_block moves the count itself, so an unchanged count means the curve gave no
    // entity. Such a curve leaves no gap, and the members stay consecutive from `first` to `end` -
    // 1.
    const int before = block->count;
    add_nx_curve_to_block(c.tag, block, &block->count);
    if (block->count == before || !pcurves) continue;
    int32_t system = 0, rgb = 0;
    // The first member with a colour supplies it for the dimension2. -1 means none found yet, and
    // it is passed on as it is when no member has one.
    if (colour == -1 && get_colour_attr(block, before, &system, &rgb) == 0) colour = rgb;
    // Converts the entity in its own slot, so the id at `before` stays valid for the graphic made
    // later.
    convert_curve_to_pcurve(block, before);
  }
  const int end = block->count;
  // Without a member there is nothing to name or tag, and this counts as success.
  if (end == first) return 0;
  add_set_attribute(block, first, end, name);
  if (!pcurves) {
    progress_info("INFO : PMI Cylindrical Region UG id %d processed as graphic lines - gco id (%d - %d)\n",
                  static_cast<int>(tag), first, end - 1);
    return 0;
  }
  gco::dimension2* d = pcurves_dim2(first, end, colour);
  // The members stay in the block with their SET attribute when the dimension2 cannot be made.
  if (!d) return -1;
  mark_generators(block, first, end);
  const int at = adopt_dim2(tag, block, d);
  if (at < 0) {
    // adopt_dim2 did not take d, so it is still owned here.
    free_dimension2(&d);
    return -1;
  }
  // `done_text` is used as a format and must hold exactly two %d: the region's tag, then the id of
  // the dimension2.
  progress_info(done_text, static_cast<int>(tag), at);
  if (nx_read_options.rddim_diags) dump_gco_dimension2(d);
  return 0;
}

// 1 straight or circular within the region tolerance, 0 free-form.
int spline_is_simple(gco::pcurve* pc) {
  // The line is tried at the tolerance, then at ten times that if the first try failed without a
  // record: 0.01 and then 0.1 for a units_factor of 1. Whether a line record came back decides,
  // not the status. Trial records are freed at once because only the answer is needed.
  const double t = region_tol();
  gco::string* line = nullptr;
  if (pcurve_to_line(pc, t, &line) != 0 && !line) pcurve_to_line(pc, 10 * t, &line);
  if (line) {
    free_string(&line);
    return 1;
  }
  gco::conic* arc = nullptr;
  // Unlike the line, the arc gets one try and needs both a zero status and a record.
  if (pcurve_to_arc(pc, t, &arc) == 0 && arc) {
    free_conic(&arc);
    return 1;
  }
  return 0;
}

// Samples curve i at its start, middle and end. `out` holds three xyz triples, so the middle point
// starts at out[3].
bool eval_points(gco_block* curves, int i, double out[9]) {
  const double params[3] = {0.0, 0.5, 1.0};
  return eval_gco_curve(curves, i, 3, params, 1, out) == 0;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int get_pmi_region_data(tag_t tag, gco_block* block) {
  if (!block) return -1;
  int result = 0;
  try {
    NXOpen::Session* s = NXOpen::Session::GetSession();
    // Constructed before the region context, so it is destroyed after it: the builder is gone by
    // the time the model is rolled back to the mark.
    pmi_undo_guard mark(s, "Start", "get_pmi_region_data", pmi_undo_guard::kToMark);
    region_ctx c;
    open_region(tag, &c);
    if (!c.region) return -1;
    const bool pcurves = nx_read_options.pmi_pcurves != 0;
    switch (c.type) {
      // This type has one reader, which looks at pmi_pcurves itself; for the others the option
      // picks between two readers.
      case RegionBuilder::TypesCylindrical: result = get_cylindrical_region_data(tag, block); break;
      case RegionBuilder::TypesArbitrary:
        result = pcurves ? get_arbitrary_region_data_pcurves(tag, block)
                         : get_arbitrary_region_data(tag, block);
        break;
      default:
        result = pcurves ? get_rectangular_region_data_pcurves(tag, block)
                         : get_planar_region_data(tag, block);
    }
  } catch (const NXOpen::NXException& e) {
    progress_info("INFO : 'Error' Exception thrown in 'get_pmi_region_data' for tag %d Message : %s Code : %d\n",
                  static_cast<int>(tag), e.Message(), e.ErrorCode());
    e.AssertErrorCode(e.ErrorCode());
    result = 0;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for PMI Region Tag " << tag << "\n";
    result = 0;
  }
  return result;
}

int get_cylindrical_region_data(tag_t tag, gco_block* block) {
  if (!block) return -1;
  int status = 0;
  try {
    region_ctx c;
    open_region(tag, &c);
    if (!c.region) return -1;
    // The reader can be called without the dispatcher, so it tests the type itself before touching
    // the block.
    if (c.type != RegionBuilder::TypesCylindrical) {
      progress_error("ERROR: Non cyclindrical region\n");
      return -1;
    }
    list_associated(c.region);
    status = read_members(tag, block, "CYLINDRICAL",
                          "INFO : PMI Cylindrical Region UG id %d processed as dim2 with pcurves- gco id %d\n",
                          kPcurvesIfOption, region_curves(c.region, false));
  } catch (const NXOpen::NXException& e) {
    exception_text("ERROR : Exception thown in 'get_cylindrical_region_data' for tag ", tag, e);
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thown for Cylindrical Region Data PMI Tag " << tag;
  }
  return status;
}

namespace {

// Common body of the two pcurve readers: `arbitrary` selects the accepted types, the name of the
// set and the log texts, and the steps are otherwise the same. The wrappers have already turned
// away a null block.
int read_pcurves_region(tag_t tag, gco_block* block, bool arbitrary) {
  const char* reader = arbitrary ? "get_arbitrary_region_data_pcurves" : "get_rectangular_region_data_pcurves";
  int status = 0;
  try {
    region_ctx c;
    open_region(tag, &c);
    if (!c.region) return -1;
    // The lower bound 0 matters: it turns away the -1 of a context whose type was never read.
    const bool accepted = arbitrary ? c.type == RegionBuilder::TypesArbitrary
                                    : c.type >= 0 && c.type <= RegionBuilder::TypesAnnular;
    if (!accepted) {
      progress_error(arbitrary ? "ERROR: Non Arbitrary region\n" : "ERROR: Non Rectangular region\n");
      return -1;
    }
    list_associated(c.region);
    const std::vector<region_curve> curves = region_curves(c.region, false);
    // Tested here because read_members returns 0 for an empty list, while these readers answer -1.
    if (curves.empty()) return -1;
    status = read_members(tag, block, arbitrary ? "ARBITRARY" : "RECTANGULAR",
                          arbitrary ? "INFO : PMI Arbitrary Region UG id %d processed as dim2 with pcurves- gco id %d\n"
                                    : "INFO : PMI Rectangular Region NX id %d processed as dim2 with pcurves- gco id %d\n",
                          kPcurvesAlways, curves);
  } catch (const NXOpen::NXException& e) {
    const std::string text = std::string("ERROR : ") + (arbitrary ? "Exception thown" : "Exception thrown") +
                             " in '" + reader + "' for tag ";
    exception_text(text.c_str(), tag, e);
  } catch (...) {
    std::cout << (arbitrary ? "ERROR : Unknown Exception thown for Arbitrary Region PMI Tag "
                            : "ERROR : Unknown Exception thrown for (pcurve) Rectangular Region PMI Tag ")
              << tag;
  }
  return status;
}

}  // namespace

int get_arbitrary_region_data_pcurves(tag_t tag, gco_block* block) {
  return block ? read_pcurves_region(tag, block, true) : -1;
}

int get_rectangular_region_data_pcurves(tag_t tag, gco_block* block) {
  return block ? read_pcurves_region(tag, block, false) : -1;
}

int get_planar_region_data(tag_t tag, gco_block* block) {
  if (!block) return -1;
  int status = 0;
  // Owned here until adopt_dim2 takes it. It is declared outside the try so that the free at the
  // end also covers an exception halfway.
  gco::dimension2* d = nullptr;
  try {
    d = create_dimension2(1);
    if (!d) return -1;
    d->dim_type = 17;
    d->sub_type = region_sub_type();
    status = dr_ug_dim2_origin_params(tag, d);
    region_ctx c;
    open_region(tag, &c);
    if (!c.region || c.type == RegionBuilder::TypesCylindrical || c.type == RegionBuilder::TypesArbitrary) {
      if (c.region) progress_error("ERROR: Non planar region\n");
      // This return bypasses the free at the end, so d is released here.
      free_dimension2(&d);
      return -1;
    }
    const NXOpen::Point3d o = c.rb->OriginPoint();
    list_associated(c.region);
    const NXOpen::Matrix3x3 m = c.region->AnnotationPlane()->Orientation();
    // The rows of the orientation matrix are the axes of the annotation plane.
    const double x[3] = {m.Xx, m.Xy, m.Xz}, y[3] = {m.Yx, m.Yy, m.Yz}, z[3] = {m.Zx, m.Zy, m.Zz};
    const double origin[3] = {o.X, o.Y, o.Z};
    if (d->ntext > 0 && d->text && d->text[0]) {
      gco::Gco_char_block2* t = d->text[0];
      const double* axes[3] = {x, y, z};
      for (int i = 0; i < 3; ++i) {
        // The axes become the columns of orient, and the origin is expressed along them by dot
        // products. With x = (0,1,0), y = (0,0,1), z = (1,0,0), the point (5,2,3) becomes (2,3,5).
        for (int j = 0; j < 3; ++j) t->orient[j][i] = axes[i][j];
        t->origin[i] = dot(axes[i], origin);
      }
    }
    // The curves go into d as graphics and take no slots of their own, so a planar region adds at
    // most one entity.
    for (const region_curve& rc : region_curves(c.region, false))
      status = add_ug_curve_to_dim2(d, rc.tag, rc.type, rc.subtype);
    if (nx_read_options.rddim_diags) dump_gco_dimension2(d);
    // With no graphic the dimension2 is not adopted; the free at the end disposes of it and the
    // block keeps its count.
    if (d->ngraphics > 0) {
      const int at = adopt_dim2(tag, block, d);
      if (at >= 0) {
        // The slot holds it now; without this the free below would destroy a record the block
        // still uses.
        d = nullptr;
        progress_info("INFO : PMI Planar Region NX id %d processed - gco id %d\n", static_cast<int>(tag), at);
      }
    }
  } catch (const NXOpen::NXException& e) {
    exception_text("ERROR : Exception thrown in 'get_planar_region_data' for tag ", tag, e);
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Planar Region PMI Tag " << tag << "\n";
  }
  free_dimension2(&d);
  return status;
}

// Converts the curves into a scratch block first, so the form can be chosen before the real block
// changes. Simple curves in one plane become a single dimension2; otherwise the converted curves
// are copied out as separate members.
int get_arbitrary_region_data(tag_t tag, gco_block* block) {
  if (!block) return -1;
  int status = 0;
  gco_block scratch;
  try {
    region_ctx c;
    open_region(tag, &c);
    if (!c.region) return -1;
    if (c.type != RegionBuilder::TypesArbitrary) {
      progress_error("ERROR: Non Arbitrary region\n");
      return -1;
    }
    const int first = block->count;
    const std::string name = region_name("ARBITRARY", first);
    list_associated(c.region);
    const std::vector<region_curve> curves = region_curves(c.region, true);
    const int n = static_cast<int>(curves.size());
    if (n > 0 && grow_gco_block(&scratch, n) != 0) return -1;
    int free_form = 0;
    for (const region_curve& rc : curves) {
      const int at = scratch.count;
      // A curve that cannot be converted is passed over, but `n` still counts it: n == 0 below
      // means the region listed no curves, not that none could be converted.
      if (add_nx_curve_to_block(rc.tag, &scratch, &scratch.count) != 0) continue;
      const gco_slot& s = scratch.slots[at];
      // A pcurve that is neither straight nor circular rules out the dimension2; one is enough.
      // Entities of other types need no such test.
      if (s.header && s.header->type == GCO_PCURVE && !spline_is_simple(static_cast<gco::pcurve*>(s.record)))
        ++free_form;
    }
    gco::dimension2* d = nullptr;
    // The order of the tests matters: the plane search, which also adds to the block, runs only
    // when there is a converted curve and none is free-form.
    const bool coplanar = scratch.count > 0 && free_form == 0 &&
                          create_coplanar_curves_dim2(tag, &scratch, scratch.count, &d, block) == 0;
    // When the dimension2 was made it sits at `first`, the block's count from before. A region
    // without curves takes this branch too and adds nothing.
    if (coplanar || n == 0) {
      progress_info("INFO : PMI Arbitrary Region UG id %d processed - gco id %d\n", static_cast<int>(tag), first);
    } else {
      for (int i = 0; i < scratch.count; ++i) {
        const int at = block->count;
        if (at >= block->capacity && grow_gco_block(block, 1) != 0) break;
        // The count moves only after a successful copy, so the position of a failed one is reused
        // and the members stay consecutive.
        if (copy_gco_data(scratch.slots, i, block->slots, at) == 0) block->count = at + 1;
      }
      add_set_attribute(block, first, block->count, name);
      progress_info("INFO : PMI Planar Region UG id %d processed as graphic lines - gco id (%d - %d)\n",
                    static_cast<int>(tag), first, block->count - 1);
    }
  } catch (const NXOpen::NXException& e) {
    exception_text("ERROR : Exception thown in 'get_arbitrary_region_data' for tag ", tag, e);
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thown for Arbitrary Region PMI Tag " << tag;
  }
  release_scratch_block(&scratch);
  return status;
}

int create_coplanar_curves_dim2(tag_t tag, gco_block* curves, int n, gco::dimension2** out,
                                gco_block* block) {
  if (!curves || !out || !block || n <= 0 || n > curves->count) return -1;
  const double t = region_tol();
  gco::plane* plane = nullptr;
  double p0[3] = {0, 0, 0};
  // p0, the start of the first curve, anchors each trial plane. Until a plane exists, p0 and the
  // midpoints of curves i and i + 1 are tried. Afterwards the midpoints of curves i and i - 1 with
  // p0 give a second plane to compare. With four curves where 0 and 1 give the plane, curve 2 is
  // tested with 1, then 3 with 2.
  for (int i = 0; i < n;) {
    double pts[9];
    if (!eval_points(curves, i, pts)) {
      if (plane) free_plane(&plane);
      return -1;
    }
    if (i == 0)
      for (int k = 0; k < 3; ++k) p0[k] = pts[k];
    const double* mid = pts + 3;
    if (!plane && i + 1 < n) {
      double next[9];
      if (eval_points(curves, i + 1, next) && plane_from_3_points(p0, mid, next + 3, &plane) == 0) {
        // Curves i and i + 1 have just defined the plane, so neither needs testing against it.
        i += 2;
        continue;
      }
    } else if (plane) {
      double prev[9];
      gco::plane* q = nullptr;
      // If the three points are in line there is no second plane to compare. Where p0 and the
      // previous midpoint differ, the new midpoint then lies on a line already in the plane.
      if (eval_points(curves, i - 1, prev) && plane_from_3_points(p0, mid, prev + 3, &q) == 0) {
        const int same = planes_coincide(q, plane, t);
        // Freed before the verdict, so both outcomes leave nothing of q behind.
        free_plane(&q);
        if (same == 0) {
          free_plane(&plane);
          return -1;
        }
      }
    }
    ++i;
  }
  // Reached without a plane for a single curve, which has no neighbour to pair with, or when no
  // pair of midpoints gave one with p0.
  if (!plane) return -1;
  gco::dimension2* d = create_dimension2(1);
  if (!d) {
    free_plane(&plane);
    return -1;
  }
  d->dim_type = 17;
  d->sub_type = region_sub_type();
  double z[3];
  vec_cross_fwd(plane->uvec, plane->vvec, z);
  dr_ug_dim2_origin_params(tag, d);
  // The orientation and origin are written into the first text below, so a dimension2 without one
  // cannot be used.
  if (d->ntext <= 0 || !d->text || !d->text[0]) {
    free_plane(&plane);
    free_dimension2(&d);
    return -1;
  }
  double m[9];
  // m is stored row by row with the plane's two vectors and their cross product as columns. It is
  // orthonormalised next because the origin below treats its transpose as its inverse.
  for (int r = 0; r < 3; ++r) m[3 * r] = plane->uvec[r], m[3 * r + 1] = plane->vvec[r], m[3 * r + 2] = z[r];
  orthonormalise_matrix3(m);
  gco::Gco_char_block2* text = d->text[0];
  progress_debug("INFO : Orient\n");
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) text->orient[r][k] = m[3 * r + k];
    progress_debug("%f %f %f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
  }
  const double* org = plane->org;
  progress_debug("INFO : Abs Org (%f %f %f)\n", org[0], org[1], org[2]);
  // Multiplies by the transpose of m, which gives the origin along the plane's axes, as the planar
  // reader does with dot products. With columns (0,1,0), (-1,0,0), (0,0,1) the point (4,7,2)
  // becomes (7,-4,2).
  for (int k = 0; k < 3; ++k) text->origin[k] = m[k] * org[0] + m[3 + k] * org[1] + m[6 + k] * org[2];
  progress_debug("INFO : Org  inv_orient(%f %f %f)\n", text->origin[0], text->origin[1], text->origin[2]);
  // The product with m itself goes to the log and nowhere else.
  double mo[3];
  mat3_mult_vec(m, org, mo);
  progress_debug("INFO :  Org orient(%f %f %f)\n", mo[0], mo[1], mo[2]);
  // `org` points into the plane, so the plane can be freed only after its last use above.
  free_plane(&plane);
  // The graphics are made from the NX curves, found by the tags kept as slot ids, and not from the
  // converted records. A slot without a positive id has no curve to ask for and is skipped.
  for (int i = 0; i < n; ++i) {
    const tag_t curve = static_cast<tag_t>(curves->slots[i].id);
    if (curves->slots[i].id <= 0) continue;
    int type = 0, subtype = 0;
    report_uf_error("UF_OBJ_ask_type_and_subtype ", UF_OBJ_ask_type_and_subtype(curve, &type, &subtype));
    progress_debug("INFO :  curve %d Tag %d (type %d, stype %d)\n", i, static_cast<int>(curve), type, subtype);
    add_ug_curve_to_dim2(d, curve, type, subtype);
  }
  // Adoption comes last, so the failures above leave the block alone, and *out is set only once
  // the slot holds d.
  if (adopt_dim2(tag, block, d) < 0) {
    free_dimension2(&d);
    return -1;
  }
  *out = d;
  return 0;
}

int RD_pmi_region_UG(tag_t tag, int subtype, gco_block* block) {
  if (subtype != 0) {
    progress_error(
        "INFO : UF_drafting_region_subtype supported only (this type = %d) - contact Corvane\n",
        subtype);
    return -1;
  }
  if (!block) return 0;
  // Clears the record of the slot about to be filled, so a leftover pointer there is not taken for
  // a record of this region.
  if (block->slots && block->count < block->capacity) block->slots[block->count].record = nullptr;
  const int before = block->count;
  const int r = get_pmi_region_data(tag, block);
  // Looks at the first entity added. In the pcurves form that is a member curve, so nothing is
  // dumped here; read_members dumps that dimension2 itself.
  if (r == 0 && block->count > before && block->slots[before].header &&
      block->slots[before].header->type == GCO_DIMENSION2 && nx_read_options.rddim_diags)
    dump_gco_dimension2(static_cast<const gco::dimension2*>(block->slots[before].record));
  return 0;
}
