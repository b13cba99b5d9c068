/*
 * Turns NX geometry into GCO records and, for tracelines and datum planes, into whole entities of
 * the block. The builders expect values already in run units and set their output only on success;
 * the plane and B-surface readers scale NX's values themselves and set slot->record last. The two
 * entity readers take the slot at block->count, fill its record, id and header, and only then
 * advance the count, so an entity that fails midway is never counted. Attributes are added after
 * that, by the entity's index.
 */
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records_pending.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_range.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_legacy.h"

int make_gco_point(const double point[3], gco::point** out) {
  auto* p = new (std::nothrow) gco::point;
  if (!p) return -1;
  p->rec_type = GCO_POINT;
  p->x = point[0];
  p->y = point[1];
  p->z = point[2];
  *out = p;
  return 0;
}

namespace {

// orient[j][i] = matrix[3i + j]: the NX rows become the columns.
void transpose_into(const double matrix[9], double orient[3][3]) {
  // For example matrix[3], the X component of the NX Y axis, goes to orient[0][1].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orient[j][i] = matrix[3 * i + j];
}

}  // namespace

// Nothing is scaled here: the centre and radius must already be in run units, and the angles are
// stored as given. The new record belongs to the caller through out.
int make_gco_arc(double start_angle, double end_angle, const double centre[3], double radius,
                 const double matrix[9], gco::conic** out) {
  auto* c = new (std::nothrow) gco::conic;
  if (!c) return -1;
  c->type = 'a';
  std::memcpy(c->vertex, centre, sizeof c->vertex);
  c->theta = 0.0;
  c->hmajor = radius;
  c->hminor = 0.0;
  c->start_angle = start_angle;
  c->end_angle = end_angle;
  transpose_into(matrix, c->orient);
  *out = c;
  return 0;
}

int make_gco_conic(const nx_curve_conic& data, int subtype, const double matrix[9],
                   gco::conic** out) {
  char kind = 0;
  // The kind is settled before anything is allocated, so an unsupported subtype returns with
  // nothing to free.
  switch (subtype) {
    case UF_conic_ellipse_subtype: kind = 'e'; break;
    case UF_conic_parabola_subtype: kind = 'p'; break;
    case UF_conic_hyperbola_subtype: kind = 'h'; break;
    default: return -1;
  }
  auto* c = new (std::nothrow) gco::conic;
  if (!c) return -1;
  c->type = kind;
  std::memcpy(c->vertex, data.center, sizeof c->vertex);
  c->theta = data.rotation_angle;
  c->hmajor = data.k1;
  c->hminor = kind == 'p' ? 0.0 : data.k2;
  c->start_angle = data.start_param;
  c->end_angle = data.end_param;
  transpose_into(matrix, c->orient);
  *out = c;
  return 0;
}

// Works in three steps: divide the poles by their weights and shift them to a local origin, create
// the pcurve over the full knot range, then trim it if start and end ask for less. The poles must
// already be in run units.
int spline_to_pcurve(int n, int k, double start, double end, const double* knots,
                     const double* poles, gco::pcurve** out) {
  if (n < 1 || k < 1 || !knots || !poles) return -2;
  std::vector<double> work;
  try {
    work.resize(static_cast<size_t>(n) * 4);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The origin is not divided by w0, which does no harm because the same values are subtracted
  // from each pole below. For a first pole (4, 0, 0, 2) the origin is 4 and the local x is 4 / 2 -
  // 4 = -2, which add up to the true x of 2.
  const double origin[3] = {poles[0], poles[1], poles[2]};
  const double w0 = poles[3];
  int rational = 0;
  for (int i = 0; i < n; ++i) {
    const double* p = poles + 4 * i;
    const double w = p[3];
    for (int c = 0; c < 3; ++c) work[4 * i + c] = p[c] / w - origin[c];
    // The first weight becomes 1 and the others follow in proportion: with w0 = 2 a weight of 3 is
    // stored as 1.5. A common factor on all the weights does not change the curve.
    work[4 * i + 3] = w / w0;
    if (!(w == w0)) rational = 1;  // NaN counts as different
  }
  // The pcurve gets the knots from knots[1] on, so the range is compared with knots[1] and knots[n
  // + k - 2], leaving out NX's first and last. With 4 poles of order 4 there are 8 knots, and the
  // ends tested are knots[1] and knots[6]. The comparison is exact: the smallest difference leads
  // to a trim.
  const int trim = (start == knots[1] && end == knots[n + k - 2]) ? 0 : 1;
  const double extents[2] = {start, end};
  gco::pcurve* pc = create_pcurve(702, k - 1, n, work.data(), knots + 1, origin, trim, extents,
                                  0, rational, 0, 0, 0);
  if (!pc) return -2;
  // The trim takes the pointer's address, so pc must be read again afterwards; out is set only
  // once the trim has succeeded.
  if (trim && trim_pcurve_to_extents(&pc) != 0) {
    free_pcurve(&pc);
    return -3;
  }
  *out = pc;
  return 0;
}

int read_plane_ug(tag_t tag, gco_slot* slot) {
  double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  // This call gives no status, so the one test of the result is whether a plane can be built from
  // the values. The normal is a direction and is not scaled.
  uf5375(&tag, origin, normal);
  const double f = ug_part_to_run_factor();
  for (double& v : origin) v *= f;
  gco::plane* pl = nullptr;
  if (!slot || plane_from_point_normal(origin, normal, &pl) != 0 || !pl) return -1;
  slot->record = pl;
  return 0;
}

// Asks NX twice: first for the pole counts and orders, to size the arrays, then for the data that
// fills them. Counts and orders below 1 are refused before any array is sized.
int read_bsurface_ug(tag_t tag, gco_slot* slot) {
  int nu = 0, nv = 0, ku = 0, kv = 0;
  uf5464(&tag, &nu, &nv, &ku, &kv);
  if (!slot || nu < 1 || nv < 1 || ku < 1 || kv < 1) return -1;
  std::vector<double> knots_u, knots_v, poles;
  try {
    // Each direction has poles plus order knots, and each pole has four doubles. A surface of 4 by
    // 3 poles with orders 4 and 3 needs 8 and 6 knots and 48 pole values.
    knots_u.resize(static_cast<size_t>(nu + ku));
    knots_v.resize(static_cast<size_t>(nv + kv));
    poles.resize(static_cast<size_t>(nu) * nv * 4);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  int closed_u = 0, closed_v = 0;
  double others[4] = {0, 0, 0, 0};
  uf5441(&tag, &nu, &nv, &ku, &kv, &closed_u, &closed_v, others, knots_u.data(),
         knots_v.data(), poles.data());
  if (closed_u < 0) return -1;  // NX filled nothing
  const double f = ug_part_to_run_factor();
  // Steps over whole poles and scales three of the four values; the weight must keep its value.
  for (size_t i = 0; i < poles.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) poles[i + c] *= f;
  gco::psurface* ps = nullptr;
  if (bsurface_to_psurface(nu, nv, ku, kv, closed_u, closed_v, others, knots_u.data(),
                           knots_v.data(), poles.data(), &ps) != 0 ||
      !ps)
    return -1;
  slot->record = ps;
  return 0;
}

namespace {

// Room for one more slot at the count; null when the block cannot grow.
gco_slot* next_slot(gco_block* block) {
  // Only makes room and does not advance the count. The caller does that once the record is in
  // place, so a failed read leaves the slot free for the next entity.
  if (block->count >= block->capacity && grow_gco_block(block, block->count + 1) != 0)
    return nullptr;
  // Checked again after growing, so a slot beyond the capacity is never handed out.
  if (block->count >= block->capacity) return nullptr;
  return &block->slots[block->count];
}

bool trace_on() { return ug_read_state.trace != 0; }

void display_of(tag_t tag, int* layer, int* colour) {
  int type = 0, subtype = 0, shown = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, layer, &shown, colour, &font, &width);
}

}  // namespace

// The traceline is only a wrapper here: its shape curve gives the geometry, read by RD_spline_UG,
// while the id, layer, colour and blanking come from the traceline's own tag.
int get_traceline_data(tag_t tag, gco_block* block) {
  if (trace_on()) progress_debug("DEBG : Begin get_traceline_data\n");
  int status = 0;
  try {
    auto* line = dynamic_cast<NXOpen::Traceline*>(NXOpen::NXObjectManager::Get(tag));
    if (!line) {
      // Only tracelines are read; anything else under this type is passed over.
      progress_debug("INFO : Traceline is type %d - unsupported\n", -1);
      status = -1;
    } else {
      const char visible = line->IsBlanked() ? 'n' : 'y';
      NXOpen::Curve* shape = line->AskShape();
      const tag_t curve = shape ? shape->Tag() : NULL_TAG;
      int type = 0, subtype = 0;
      UF_OBJ_ask_type_and_subtype(curve, &type, &subtype);
      gco_slot* slot = next_slot(block);
      if (!slot) {
        status = -1;
      } else if (type == UF_spline_type) {
        status = RD_spline_UG(curve, slot);
      } else {
        progress_debug("INFO : Traceline is type %d - unsupported\n", type);
        status = -1;
      }
      if (status == 0) {
        int layer = 0, colour = 0;
        display_of(tag, &layer, &colour);
        // The index is kept before the count moves on, because the attribute calls below address
        // the entity by it.
        const int id = block->count;
        slot->id = static_cast<int>(tag);
        slot->header = create_entity_header(600, GCO_PCURVE, layer, 'm', 'y', visible, 'n');
        block->count++;
        const int rgb = get_ug_colour_rgb(colour);
        // A negative value means the colour has no RGB, and the entity then goes without a colour
        // attribute.
        if (rgb >= 0) add_colour_attr(block, id, 100, rgb);
        char text[64];
        std::snprintf(text, sizeof text, "TRACE_LINE_%d", static_cast<int>(tag));
        add_tag_attr(block, id, text);
      }
    }
    progress_debug("\n");
  } catch (const NXOpen::NXException& x) {
    std::cout << "ERROR : Exception thown in 'get_traceline_data' for tag " << tag
              << " Message : " << x.Message() << " Code : " << x.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thown for TraceLine Tag " << tag;
  }
  if (trace_on()) progress_debug("DEBG : End get_traceline_data [%d]\n", status);
  return status;
}

namespace {

int end_datum(int result) {
  if (trace_on()) progress_debug("DEBG : End get_datum_plane_data [%d]\n", result);
  return result;
}

}  // namespace

// Runs in three stages: use the owning feature to decide whether the plane is wanted, add the
// plane entity, then add its border if the options ask for it. If no feature can be found, the
// first stage is skipped and the plane is read anyway.
int get_datum_plane_data(tag_t tag, gco_block* block) {
  if (trace_on()) progress_debug("DEBG : Begin get_datum_plane_data\n");
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_OBJ_ask_name(tag, name) != 0) name[0] = 0;
  tag_t feature = NULL_TAG;
  const int fst = UF_MODL_ask_object_feat(tag, &feature);
  report_uf_error("UF_MODL_ask_object_feat", fst);
  if (fst == 0 && feature != NULL_TAG) {
    char* type = nullptr;
    char* fname = nullptr;
    report_uf_error("UF_MODL_ask_feat_type", UF_MODL_ask_feat_type(feature, &type));
    report_uf_error("UF_MODL_ask_feat_name", UF_MODL_ask_feat_name(feature, &fname));
    // Copied into a string because the type is still searched after NX's buffer is freed.
    const std::string type_text = type ? type : "";
    progress_debug("INFO : Datum Plane (Type %s) Tag %d has name '%s' and feature tag %d '%s'\n",
                   type_text.c_str(), static_cast<int>(tag), name, static_cast<int>(feature),
                   fname ? fname : "");
    UF_free(type);
    UF_free(fname);
    // A plane of a datum coordinate system (or one whose type NX did not give) is the
    // coordinate system's, not a plane of its own.
    if (type_text.find("DATUM_PLANE") == std::string::npos &&
        !nx_read_options.create_datum_plane_border) {
      progress_debug("INFO : Datum plane is subordinate to other axis system\n");
      return end_datum(0);
    }
  }
  try {
    auto* plane = dynamic_cast<NXOpen::DatumPlane*>(NXOpen::NXObjectManager::Get(tag));
    // Sends an object of another class through the handler below, so it is reported like NX's own
    // exceptions.
    if (!plane) throw NXOpen::NXException(NXK_ERR_WRONG_TYPE);
    int layer = 0, colour = 0;
    display_of(tag, &layer, &colour);
    const NXOpen::Point3d n = plane->Normal();
    const NXOpen::Point3d o = plane->Origin();
    const char visible = plane->IsBlanked() ? 'n' : 'y';
    const double f = ug_part_to_run_factor();
    const double origin[3] = {o.X * f, o.Y * f, o.Z * f};
    const double normal[3] = {n.X, n.Y, n.Z};
    gco_slot* slot = next_slot(block);
    gco::plane* pl = nullptr;
    if (!slot || plane_from_point_normal(origin, normal, &pl) != 0 || !pl) {
      progress_error("Error : reading datum plane (tag %d)\n", static_cast<int>(tag));
      return end_datum(-1);
    }
    slot->record = pl;
    slot->id = static_cast<int>(tag);
    slot->header = create_entity_header(600, GCO_PLANE, layer, 'm', 'y', visible, 'n');
    block->count++;
    // The plane is already counted here, so leaving early still keeps it.
    if (!(nx_read_options.read_pmi == 1 && nx_read_options.create_datum_plane_border))
      return end_datum(0);
    NXOpen::Point3d c[4];
    plane->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]);
    const int rgb = get_ug_colour_rgb(colour);
    std::string colour_name;
    // Joins each corner to the next, and the modulo closes the square: the edges are 0-1, 1-2, 2-3
    // and 3-0.
    for (int k = 0; k < 4; ++k) {
      const NXOpen::Point3d& a = c[k];
      const NXOpen::Point3d& b = c[(k + 1) % 4];
      const double p1[3] = {a.X * f, a.Y * f, a.Z * f};
      const double p2[3] = {b.X * f, b.Y * f, b.Z * f};
      // Asked for anew on each pass, since growing the block may replace the slot array and leave
      // an earlier pointer stale.
      gco_slot* ls = next_slot(block);
      gco::string* s = nullptr;
      if (!ls || create_line_string(p1, p2, &s) != 0 || !s) {
        progress_error("Error creating line %d for datum plane cornerpoints\n", k + 1);
        // The plane and the edges made so far stay in the block, so this still counts as a read.
        return end_datum(0);
      }
      const int id = block->count;
      ls->record = s;
      // The edges carry the same id as the plane; the TAG text with its number 1 to 4 tells them
      // apart.
      ls->id = static_cast<int>(tag);
      ls->header = create_entity_header(600, GCO_STRING, layer, 'm', 'y', visible, 'n');
      block->count++;
      if (rgb >= 0) {
        // The four edges share one colour, so its name is looked up on the first pass and reused.
        if (k == 0) colour_name = get_ug_colour_name(colour);
        set_colour_attribute(block, id, 100, rgb, 'k');
        if (!colour_name.empty()) set_material_name_attr(block, id, colour_name.c_str(), 0);
      }
      char text[64];
      std::snprintf(text, sizeof text, "LINE_DATUM%d_%d", static_cast<int>(tag), k + 1);
      add_tag_attr(block, id, text);
    }
    progress_debug("\n");
  } catch (const NXOpen::NXException& x) {
    std::cout << "ERROR : Exception thrown in 'get_datum_plane_data' for tag " << tag
              << " Message : " << x.Message() << " Code : " << x.ErrorCode() << "\n";
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for Datum Plane Tag " << tag;
  }
  return end_datum(0);
}
