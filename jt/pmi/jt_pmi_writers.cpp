/*
 * Writes PMI and reference geometry into a JT part from GCO entities and notes the resulting ids
 * in the slots and run tables. writePMIEntity is the main route: it resolves the link from a
 * stroked annotation to its semantic one, writes the strokes, then lets the dimension type choose
 * the writer for the meaning. The running PMI id in jt_run, compared before and after, tells
 * whether the strokes produced an entity. The remaining functions turn points, planes and open
 * solids into reference geometry. Several of them overwrite a slot's id with the part's node id,
 * so the former id has to be used or saved first.
 */
#include "jt/pmi/jt_pmi_writers.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "jt/pmi/pmi_associations.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "jt/pmi/reference_geometry.h"
#include "jt/pmi/selection_sets.h"
#include "jt/pmi/stroked_pmi.h"
#include "platform/jt/jtk.h"

namespace {

// Integer attribute on a stroked dimension2 that holds the id of the entity with its semantic
// data.
constexpr int kSemanticPmiAttr = 30311;

bool stroked(const gco::dimension2* d) { return d->dim_type == 23 || d->dim_type == 24 || d->sub_type == 99; }

// The entity's TAG text, empty without one.
std::string tag_of(gco_block* block, int gco_id) {
  std::string tag;
  if (get_tag_attr(block, gco_id, tag) != 0) tag.clear();
  return tag;
}
// The pointer refers into s, so the string must outlive the call it is passed to; callers keep it
// in a local for that reason.
const char* name_or_null(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// The kind writer of a dimension2 routed by its dim_type. [out] called: a writer ran;
// routed: the dim_type has a writer. Its result (the running PMI id, or -1 when it failed).
int route_dimension(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, const gco::dimension2* d,
                    bool* called, bool* routed) {
  // A known type without the texts or values its writer needs returns 0 with called false and
  // routed true. The caller then keeps the id of the strokes and reports no error.
  attributes* attrs = slot_attributes(block, gco_id);
  const bool texts = d->ntext > 0;
  const bool values = d->nvals > 0;
  *called = false;
  *routed = true;
  switch (d->dim_type) {
    case 9:
    case 27: {
      if (!texts) return 0;
      *called = true;
      // A note that matches an entry of the attribute map becomes user attributes instead of a PMI
      // note.
      const int entry = findPMIAttrMapEntry(attrs);
      if (entry < 0) return putPMINote(part, block, gco_id, link, attrs);
      // The texts come from the linked semantic entity when the link names another dimension2,
      // otherwise from the note itself.
      const auto* linked = link > 0 && link != gco_id ? gco_record_of<gco::dimension2>(block, link, GCO_DIMENSION2) : d;
      return writeNoteAsUserAttributes(part, linked ? linked : d, entry) < 0 ? -1 : jt_run.running_pmi_id;
    }
    case 11:
      if (!texts) return 0;
      *called = true;
      return putPMIDatumFeatureSymbol(part, block, gco_id, link, attrs);
    case 12:
      if (!texts) return 0;
      *called = true;
      return putPMIDatumTarget(part, block, gco_id, link, attrs);
    case 10:
      if (!texts) return 0;
      *called = true;
      return putPMIFeatureControlFrame(part, block, gco_id, link, attrs);
    case 0:
    case 1:
    case 2:
    case 3:
      if (!texts) return 0;
      *called = true;
      return putPMIDimension(part, block, gco_id, link, attrs);
    case 14:
      if (!texts) return 0;
      *called = true;
      return putPMISurfaceFinish(part, block, gco_id, link, attrs);
    case 15:
    case 26:
      // Welds, and splices below, are described by values, so these are tested in place of texts.
      if (!values) return 0;
      *called = true;
      return writeWeldPMI(part, block, gco_id);
    case 25:
      if (!values) return 0;
      *called = true;
      return writeSplicePMI(part, block, d, attrs);
    default:
      *routed = false;
      return 0;
  }
}

}  // namespace

// Has three outcomes: 0 for an entity that is no stroked dimension2, -1 for a stroked one without
// a usable link, otherwise the linked id.
int findLinkedSemanticPMI(gco_block* block, int gco_id) {
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d || !stroked(d)) return 0;
  progress_debug("DIM2 [%d] - has stroked data\n", gco_id);
  int index = 0;
  if (find_attr_by_code(block, gco_id, kSemanticPmiAttr, &index) != 0) return -1;
  const attribute& a = slot_attributes(block, gco_id)->items[index];
  if (a.kind != 'i' || a.count < 1 || !a.values) return -1;
  const int link = a.values[0].i;
  progress_debug("DIM2 [%d] - has linked semantic data id =%d\n", gco_id, link);
  // A negative stored link counts as no link.
  return link > -1 ? link : -1;
}

int writeSemanticOnlyPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id, int associate) {
  int link = findLinkedSemanticPMI(block, gco_id);
  // Without a link the annotation serves as its own semantic source. A result of 0 is passed on as
  // it is.
  if (link == -1) link = gco_id;
  int result = 0;
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  // Just the two note types with texts are written here; for others the result stays 0 and at most
  // the associations are added.
  if (d && (d->dim_type == 9 || d->dim_type == 27) && d->ntext > 0 &&
      putPMINote(part, block, gco_id, link, slot_attributes(block, gco_id)) < 0)
    result = -1;
  if (associate == 1)
    addPMIGeometryAssociations(part, block, gco_id);
  else
    progress_debug("PMI %d no graphics - so no PMI-GEOM assocations needed !\n", gco_id);
  return result;
}

// Returns 0 when the entity was written or deliberately skipped and -1 on failure. The returns
// before the end also leave out the geometry associations.
int writePMIEntity(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  if (jt_options.semantic_pmi) return writeSemanticOnlyPMI(part, block, gco_id, 1);
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !part) {
    progress_error("Dimension %d does not have correct type\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  const int node = part->getId();
  const int link = findLinkedSemanticPMI(block, gco_id);
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  int result = 0;
  // The -1 can come only from a stroked dimension2, so d is not null in this branch.
  if (link == -1) {
    if (s->id < 0) {
      progress_info("skip PMI ID %d - neg he_id\n", gco_id);
      return 0;
    }
    if (d->ngraphics < 1) {
      progress_info("skip PMI ID %d - no Graphic\n", gco_id);
      return 0;
    }
    // The id is compared after the strokes are written, because a result that is not negative does
    // not by itself mean an entity was made.
    const int before = jt_run.running_pmi_id;
    const int b = writeStrokedPMI(part, block, gco_id);
    if (b < 0) return -1;
    // An annotation without texts gets no entity: nothing to tie it to.
    if (jt_run.running_pmi_id == before) return 0;
    // From here on the slot holds the part's node id and the PMI id instead of its former ids.
    s->id = node;
    s->second_id = b;
    addToSelectionSets(s->attrs, b, SEL_PMI, node);
  } else if (d) {
    // Without graphics there is nothing to stroke, so just the semantic part is written, without
    // associations.
    if (d->ngraphics < 1) {
      progress_info("Semantic PMI ID %d - no Graphic\n", gco_id);
      return writeSemanticOnlyPMI(part, block, gco_id, 0);
    }
    // The map is loaded on first need and then kept for later entities.
    if (!pmiAttrMapLoaded() && jt_options.pmi_attr_map) loadPMIAttrMap();
    const int before = jt_run.running_pmi_id;
    int b = writeStrokedPMI(part, block, gco_id);
    if (b < 0) return -1;
    if (jt_run.running_pmi_id == before) return 0;
    bool called = false, routed = true;
    const int w = route_dimension(part, block, gco_id, link, d, &called, &routed);
    // The kind writer's result replaces that of the strokes, so its failure makes the entity count
    // as failed even though the strokes were written.
    if (called) b = w;
    if (!routed) {
      run_status.write_status = 1;
      progress_warn("Unhandled Dimension Type for GCO_ID = %d\n", gco_id);
      progress_debug("Unhandled Dimension Type = %d, SubType = %d, GCO_ID = %d\n", d->dim_type, d->sub_type, gco_id);
      result = -1;
    }
    if (b >= 0) {
      s->id = node;
      s->second_id = b;
    } else {
      // The kind writer could not complete the entity.
      result = -1;
    }
    // An unhandled dimension type still has its ids stored above, but is kept out of the selection
    // sets.
    if (result == 0) addToSelectionSets(s->attrs, jt_run.running_pmi_id, SEL_PMI, node);
  } else {
    // Reached with link 0 and no dimension2: axis systems and points are handled here, other types
    // are errors.
    progress_info("ESPACE - no semantic PMI to read ...\n");
    if (!pmiAttrMapLoaded() && jt_options.pmi_attr_map) loadPMIAttrMap();
    if (s->header->type == GCO_ESPACE) {
      const int c = writeAxisSystemPMI(part, gco_record_of<gco::espace>(block, gco_id, GCO_ESPACE));
      if (c >= 0) {
        s->id = node;
        s->second_id = c;
      } else {
        result = -1;
      }
    } else if (s->header->type == GCO_POINT) {
      // Maps the point's own id to the node; the slot's ids are left unchanged on this path.
      jt_run.part_mapping->addTo(s->id, node);
      const std::string tag = tag_of(block, gco_id);
      if (writeRefPoint(part, gco_record_of<gco::point>(block, gco_id, GCO_POINT), s->id, name_or_null(tag)) != 0)
        result = -1;
    } else {
      run_status.write_status = 1;
      progress_error("Dimension %d does not have correct type\n", gco_id);
      result = -1;
    }
  }
  // Also runs after a failure recorded in result, as that does not end the function.
  addPMIGeometryAssociations(part, block, gco_id);
  return result;
}

int writeRefPointPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  auto* p = gco_record_of<gco::point>(block, gco_id, GCO_POINT);
  if (!p || !part) return 0;
  gco_slot& s = block->slots[gco_id];
  // Saved before the slot id is overwritten, since the mapping and the point writer both need the
  // former id.
  const int he_id = s.id;
  const int node = part->getId();
  s.id = node;
  s.second_id = jt_run.running_pmi_id;
  jt_run.part_mapping->addTo(he_id, node);
  progress_info("PMI Ref Point Added At x y y [%g %g %g]\n", p->x, p->y, p->z);
  const std::string tag = tag_of(block, gco_id);
  // Returns 1 for a written point and 0 otherwise, unlike the 0 and -1 of the neighbouring
  // writers.
  return writeRefPoint(part, p, he_id, name_or_null(tag)) == 0 ? 1 : 0;
}

int writePlaneAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  auto* plane = gco_record_of<gco::plane>(block, gco_id, GCO_PLANE);
  if (!plane) {
    progress_error("Error - gco id %d is no plane\n", gco_id);
    return -1;
  }
  const std::string name = slot_attributes(block, gco_id) ? tag_of(block, gco_id) : std::string();
  // A plane is unbounded, so its drawn size comes from the diagonal of the block's extents. A box
  // of 10 by 20 by 20 gives the root of 900, which is 30.
  double box[6] = {0, 0, 0, 0, 0, 0};
  get_block_extents(block->slots, block->count, 'm', 0, box);
  double size = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                          (box[5] - box[2]) * (box[5] - box[2]));
  progress_info("PLANE as PMI Ref BBox Calc %g\n", size);
  // Written as a negated comparison so that a NaN also ends up as 3.
  if (!(size >= 3)) size = 3;
  double c[12];
  // org + U + V, org + U - V, org - U - V, org - U + V.
  const double signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  // The corners go round the rectangle in order. The size is applied to both sides of the origin,
  // so with unit vectors and size 30 the plane is 60 across.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j)
      c[3 * k + j] = plane->org[j] + signs[k][0] * size * plane->uvec[j] + signs[k][1] * size * plane->vvec[j];
  progress_info("PLANE as PMI Ref Plane size [%g %g %g] - [%g %g %g]\n", c[0], c[1], c[2], c[3], c[4], c[5]);
  progress_info("                            [%g %g %g] - [%g %g %g]\n", c[6], c[7], c[8], c[9], c[10], c[11]);
  return writeRefPlane(part, c, name_or_null(name)) >= 0 ? 1 : -1;
}

// Returns 0 both when the plane was written and when the face is not four-sided, and -1 on errors.
int writeOpenSolidAsRefPlane(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  auto* solid = gco_record_of<gco::bsolid>(block, gco_id, GCO_OSOLID);
  if (!solid || bsolid_face_count(solid) < 1) {
    progress_error("Error - open solid %d has no face for a reference plane\n", gco_id);
    return -1;
  }
  const std::string name = tag_of(block, gco_id);
  auto* face = gco_record_of<gco::face>(block, solid->faceid[0], GCO_FACE);
  if (!face || face->ndom < 1 || !face->nedges || !face->edgeptr || !face->direction) {
    progress_error("Error - open solid %d has no face for a reference plane\n", gco_id);
    return -1;
  }
  // Only the first boundary of the first face is looked at; with another edge count it gives no
  // quadrilateral.
  if (face->nedges[0] != 4) return 0;
  double corners[12];
  for (int k = 0; k < 4; ++k) {
    // Takes the start vertex of an edge use: the first vertex of an edge walked forwards, the
    // second of one walked backwards. An edge stored from 3 to 2 but walked from 2 gives 2, so the
    // four uses of a closed boundary give four successive corners.
    auto* edge = face->edgeptr[k] > 0 ? gco_record_of<gco::edge>(block, face->edgeptr[k], GCO_EDGE) : nullptr;
    auto* vertex =
        edge ? gco_record_of<gco::vertex>(block, face->direction[k] > 0 ? edge->vertid[0] : edge->vertid[1], GCO_VERTEX)
             : nullptr;
    if (!vertex) {
      progress_error("Error - open solid %d: edge use %d has no start vertex\n", gco_id, k);
      return -1;
    }
    for (int j = 0; j < 3; ++j) corners[3 * k + j] = vertex->org[j];
  }
  const int p = writeRefPlane(part, corners, name_or_null(name));
  if (p < 0) return -1;
  // The two lists are parallel and are extended together, after the plane has been written.
  jt_run.ref_plane_he_ids.push_back(block->slots[gco_id].id);
  jt_run.ref_plane_pmi_ids.push_back(p);
  return 0;
}

int writePointsAsRefPoints(JtkUnitHierarchy* part, JtkPointSet* points, gco_block* block) {
  if (!points) return 0;
  std::vector<int> ids;
  // Gathers the ids recorded for this point set in their order; the bound follows the shorter of
  // the two tables.
  for (size_t k = 0; k < jt_run.ref_point_sets.size() && k < jt_run.ref_point_ids.size(); ++k)
    if (jt_run.ref_point_sets[k] == points) ids.push_back(jt_run.ref_point_ids[k]);
  const int n = points->numPrimitives();
  int looked = 0;
  for (int k = 0; k < n; ++k) {
    const float* v = nullptr;
    int count = 0;
    if (points->getVertices(k, v, count) != 1 || count < 1 || !v) continue;
    ++looked;
    // The k-th primitive takes the k-th recorded id. Beyond those, the first coordinate of its
    // first vertex is read as the id, so 42.0 means GCO id 42.
    const int id = k < static_cast<int>(ids.size()) ? ids[k] : static_cast<int>(v[0]);
    if (id != -1) writeRefPointPMI(part, block, id);
  }
  // Counts the primitives with usable vertices, including those whose id was -1 or whose point was
  // not written.
  return looked;
}
