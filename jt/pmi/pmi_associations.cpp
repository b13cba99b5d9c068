/*
 * Ties the PMI entity just written to the faces, edges, points or nodes its annotation refers to,
 * by adding associations to the part. The targets come from the AT-TYPE text when there is one,
 * else from the datum list. Both routes gather ditto steps into a chain, look each target up in
 * the written geometry and pass the ids found to addPMIAssociation, which builds the two
 * references. The running PMI id in jt_run names the source throughout, so it must still be that
 * of the entity when these functions run.
 */
#include "jt/pmi/pmi_associations.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/mapped_geometry.h"
#include "jt/pmi/reference_paths.h"
#include "platform/jt/jtk.h"

namespace {

// Datum entry types of a dimension2.
enum { DATUM_POINT = 2, DATUM_EDGE = 8, DATUM_FACE = 9, DATUM_DITTO = 10 };

// A decimal number cut to an int; 0 for no number, the int range's ends beyond it.
int id_of(const char* text, size_t length) {
  const std::string field(text, length);
  errno = 0;
  const double v = std::strtod(field.c_str(), nullptr);
  // Text too large even for a double reads as infinity and gives 0, while 3000000000 is finite and
  // gives INT_MAX. The range tests stand before the cast because converting an out-of-range double
  // to int is undefined.
  if (!std::isfinite(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Leaders are counted on annotations only; other PMI entities have none.
JtkPMIAnnotation* annotation_of(JtkPMIEntity* e) {
  if (!e) return nullptr;
  // The downcast is made for the listed types only. An entity of another type counts as having no
  // leaders and never gets a leader reference.
  switch (e->typeID()) {
    case JtkPMI_DIMENSION:
    case JtkPMI_SURFACE_FINISH:
    case JtkPMI_FEATURE_CONTROL_FRAME:
    case JtkPMI_DATUM_FEATURE_SYMBOL:
    case JtkPMI_DATUM_TARGET:
    case JtkPMI_SPOT_WELD:
    case JtkPMI_LINE_WELD:
    case JtkPMI_NOTE:
    case JtkPMI_ORDINATE_DIMENSION:
    case JtkPMI_RESTRICTED_AREA:
      return static_cast<JtkPMIAnnotation*>(e);
    default:
      return nullptr;
  }
}

int leaders_of(JtkPMIEntity* e) {
  JtkPMIAnnotation* a = annotation_of(e);
  return a ? a->numLeaders() : 0;
}

// The he_id of a GCO id, or -1 outside the block.
int he_id_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

// The first text value of an attribute, or empty.
std::string first_text(const attribute& a) {
  if (a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) return std::string();
  return a.values[0].t;
}

// What stays the same for all targets of one annotation. The pointers are borrowed: nothing is
// released through them.
struct assoc_context {
  JtkUnitHierarchy* part;
  JtkPMIEntity* entity;
  gco_block* block;
  int source_type;
};

// What a target's lookup found: the result of findMappedGeometry, its ids and the
// destination type they take.
struct target_found {
  int result = 0;
  std::vector<int> ids;
  int dest_type = 0;
};

// A result of 0 means not found and callers skip the target; a negative one still has ids to
// associate, but as a wire whatever type was looked up.
target_found look_up(gco_block* block, int lookup_type, int he_id) {
  target_found t;
  int count = 0;
  t.result = findMappedGeometry(block, lookup_type, he_id, &count, t.ids);
  // With both point options set the reference point wins over the sphere, whose points are
  // associated as faces.
  if (lookup_type == GCO_VERTEX)
    t.dest_type = jt_options.create_point_as_ref_point ? ASSOC_REF_POINT
                  : jt_options.create_point_sphere     ? ASSOC_FACE
                                                       : ASSOC_BODY_OR_POINT;
  else if (lookup_type == GCO_EDGE)
    t.dest_type = ASSOC_EDGE;
  else
    t.dest_type = ASSOC_FACE;
  // An edge of no written solid is named by its curve, as a wire.
  if (t.result < 0) t.dest_type = ASSOC_WIRE;
  if (t.result == 0) progress_debug("PMI Assocation he_id %d does NOT exist in geometry\n", he_id);
  return t;
}

// The target's associations: one for each id the lookup gave (for a found face or edge its
// own he_id first, for an edge named by its curve only the curve).
void associate(const assoc_context& c, const std::vector<int>& chain, const target_found& t, int leader) {
  for (int id : t.ids)
    addPMIAssociation(c.source_type, c.entity, c.block, static_cast<int>(chain.size()), chain.data(), c.part,
                      t.dest_type, id, leader);
}

// The match is exact, so "Face" is no target. 0 stands for no target, which relies on the GCO
// types returned here not being 0.
int lookup_type_of(const std::string& kind) {
  if (kind == "VERTEX") return GCO_VERTEX;
  if (kind == "EDGE") return GCO_EDGE;
  if (kind == "FACE") return GCO_FACE;
  return 0;
}

// The text forms: DITTO and GROUP steps make the chain, FACE, EDGE and VERTEX are targets.
// strict: a pair of any other KIND is logged and empties the chain (else passed over).
void associate_pairs(const assoc_context& c, const std::vector<at_type_pair>& pairs, bool strict) {
  // count takes in every pair, DITTO and GROUP steps too, whereas n below numbers only the targets
  // found. For "DITTO,5,FACE,12" count is 2 and n is 0 at the face.
  const int leaders = leaders_of(c.entity);
  const int count = static_cast<int>(pairs.size());
  std::vector<int> chain;
  int n = 0;
  for (const at_type_pair& p : pairs) {
    if (p.kind == "DITTO" || p.kind == "GROUP") {
      chain.push_back(p.id);
      continue;
    }
    const int lookup = lookup_type_of(p.kind);
    if (!lookup) {
      if (strict) {
        progress_debug("PMI Assocation DIM2 - etc ignore \n");
        chain.clear();
      }
      continue;
    }
    const target_found t = look_up(c.block, lookup, p.id);
    // A target that is not found uses up no leader number and leaves the chain standing for the
    // next pair.
    if (t.result == 0) continue;
    // The association without a leader is made for every target found; those for leaders come on
    // top of it.
    associate(c, chain, t, -1);
    // Leaders are shared out by number. As many leaders as pairs: target n takes leader n. More
    // leaders than pairs: each target takes them all, so a lone "FACE,12" with 3 leaders is
    // associated with -1, 0, 1 and 2. Fewer: the first targets take one each and later ones stay
    // without.
    if (leaders == count) {
      associate(c, chain, t, n);
    } else if (leaders > count) {
      for (int l = 0; l < leaders; ++l) associate(c, chain, t, l);
    } else if (n < leaders) {
      associate(c, chain, t, n);
    }
    chain.clear();
    ++n;
  }
}

// The fields of a text split at every comma (empty fields kept).
std::vector<std::string> comma_fields(const char* text) {
  // An empty text gives one empty field, so the result always has one field more than the text has
  // commas.
  std::vector<std::string> fields;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      fields.emplace_back(start, static_cast<size_t>(p - start));
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return fields;
}

}  // namespace

std::vector<at_type_pair> split_at_type_pairs(const char* text) {
  std::vector<at_type_pair> pairs;
  if (!text) return pairs;
  std::vector<size_t> commas;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i)
    if (text[i] == ',') commas.push_back(i);
  // Rounding down drops the field without a partner and keeps commas[2 * k] in range.
  // "FACE,12,EDGE" has 2 commas, so count is 1 and only FACE with 12 is kept; "FACE,12,EDGE,7" has
  // 3 and gives two pairs.
  const size_t count = (commas.size() + 1) / 2;
  for (size_t k = 0; k < count; ++k) {
    const size_t begin = k == 0 ? 0 : commas[2 * k - 1] + 1;
    const size_t middle = commas[2 * k];
    const size_t end = 2 * k + 1 < commas.size() ? commas[2 * k + 1] : length;
    at_type_pair p;
    p.kind.assign(text + begin, middle - begin);
    p.id = id_of(text + middle + 1, end - middle - 1);
    pairs.push_back(std::move(p));
  }
  return pairs;
}

// Call it after the entity has been written and before the running PMI id moves on, since the
// entity is found by that id. A 0 does not promise that an association was made: targets that are
// not found are passed over.
int addPMIGeometryAssociations(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  if (!part || !block || !gco_slot_at(block, gco_id)) return -1;
  const int index = findPMIEntityIndex(part, jt_run.running_pmi_id);
  if (index < 0) return -1;
  JtkPMIEntity* entity = part->getPMIEntity(JtkPMI_ENTITY, index);
  if (!entity) return -1;
  const int source_type = entity->getCadType();
  if (has_attr_code(block, gco_id, AT_TYPE_ATTR_CODE))
    return addPMIAssocFromAtType(part, entity, block, gco_id, source_type);
  auto* dim = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (dim && dim->ndatum > 0) return addPMIAssocFromDatums(part, entity, block, gco_id, source_type);
  return -1;
}

int addPMIAssocFromAtType(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                          int source_type) {
  progress_debug("PMI ASSOC %d >>>>\n", gco_id);
  attributes* list = slot_attributes(block, gco_id);
  std::string text;
  // Only the first attribute with the code counts here. If it holds no text, text stays empty even
  // when a later one has some.
  for (int i = 0; list && list->items && i < list->count; ++i)
    if (list->items[i].code == AT_TYPE_ATTR_CODE) {
      text = first_text(list->items[i]);
      break;
    }
  // The instance association is made in addition to the geometry ones below, not in their place.
  if (jt_options.pmi_assoc_inst) addPMIInstanceAssociation(part, entity, block, gco_id, source_type, text.c_str());
  // With occur_tree every AT-TYPE text is read, not just the first, but those without "DITTO" in
  // capitals are passed over.
  if (jt_options.occur_tree) {
    for (int i = 0; list && list->items && i < list->count; ++i) {
      const attribute& a = list->items[i];
      if (a.code != AT_TYPE_ATTR_CODE || a.kind != 't') continue;
      const std::string ditto_text = first_text(a);
      if (ditto_text.find("DITTO") != std::string::npos)
        addPMIAssocFromDittoAttribute(part, entity, block, gco_id, source_type, ditto_text.c_str());
    }
  } else if (!text.empty()) {
    associate_pairs(assoc_context{part, entity, block, source_type}, split_at_type_pairs(text.c_str()), true);
  }
  progress_debug("PMI ASSOC %d <<<<\n", gco_id);
  return 0;
}

int addPMIAssocFromDittoAttribute(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int,
                                  int source_type, const char* text) {
  if (text && text[0])
    associate_pairs(assoc_context{part, entity, block, source_type}, split_at_type_pairs(text), false);
  return 0;
}

int addPMIAssocFromDatums(JtkUnitHierarchy* part, JtkPMIEntity* entity, gco_block* block, int gco_id,
                          int source_type) {
  auto* dim = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!dim) return -1;
  const assoc_context c{part, entity, block, source_type};
  const int leaders = leaders_of(entity);
  std::vector<int> chain;
  int j = 0;
  for (int k = 0; k < dim->ndatum && dim->datum; ++k) {
    const gco::dim_datum* d = dim->datum[k];
    if (!d) continue;
    // The datum's he_id field holds a GCO id; the he_id the lookup and the chain need is the one
    // stored in that slot.
    const int he_id = he_id_of(block, d->he_id);
    int lookup = 0;
    switch (d->type) {
      case DATUM_DITTO:
        // This continue, like the one in the default case, goes on to the next datum. A ditto
        // entry that names no slot is left out of the chain.
        if (he_id >= 0) chain.push_back(he_id);
        continue;
      case DATUM_POINT:
        lookup = GCO_VERTEX;
        break;
      case DATUM_EDGE:
        lookup = GCO_EDGE;
        break;
      case DATUM_FACE:
        lookup = GCO_FACE;
        break;
      default:
        continue;
    }
    // A datum naming no slot of the block is no geometry.
    if (he_id < 0) {
      progress_debug("PMI Assocation he_id %d does NOT exist in geometry\n", d->he_id);
      continue;
    }
    const target_found t = look_up(block, lookup, he_id);
    if (t.result == 0) continue;
    // Unlike the text forms, a target is associated either with its leader or without one, not
    // both. With 1 leader and two faces found, the first gets leader 0 and the second -1. j moves
    // on only for targets found.
    associate(c, chain, t, j <= leaders - 1 ? j : -1);
    chain.clear();
    ++j;
  }
  return 0;
}

// The path is set to null first, so a caller can test it after a failure and unref only what was
// made.
int makeInstancePath(JtkUnitHierarchy*, gco_block*, int node_id, JtkEntityList** path) {
  *path = nullptr;
  if (!getRootPathToNode(node_id, path) || !*path) {
    progress_info("failed to make JT path for instance\n");
    return 0;
  }
  return (*path)->size();
}

int addPMIInstanceAssociation(JtkUnitHierarchy* part, JtkPMIEntity*, gco_block* block, int gco_id, int source_type,
                              const char* text) {
  if (!text || !part) return 0;
  const std::vector<std::string> f = comma_fields(text);
  const size_t b = f.size();
  const std::string* ditto = nullptr;
  // The fields are matched from the end, so only the last step of a longer chain counts:
  // "DITTO,5,DITTO,7" gives 7. In "DITTO,7,VERTEX,9" the id is the field before VERTEX, again 7.
  // An odd number of fields never matches.
  if (b % 2 == 0 && b >= 2 && strcasecmp(f[b - 2].c_str(), "DITTO") == 0)
    ditto = &f[b - 1];
  else if (b % 2 == 0 && b >= 4 && strcasecmp(f[b - 4].c_str(), "DITTO") == 0 &&
           strcasecmp(f[b - 2].c_str(), "VERTEX") == 0)
    ditto = &f[b - 3];
  if (!ditto) return 0;
  errno = 0;
  const long v = std::strtol(ditto->c_str(), nullptr, 10);
  // An id beyond the int range becomes 0 here instead of being clamped as in id_of, and 0 is then
  // looked up like any other node id.
  const int ditto_id = errno == ERANGE || v > INT_MAX || v < INT_MIN ? 0 : static_cast<int>(v);
  progress_info("PMI-INST (INST PATH) found for PMI Id %d Inst Ditto Id %d\n", gco_id, ditto_id);
  JtkEntityList* path = nullptr;
  // A list may exist yet be empty, so it is released on this way out as well.
  if (makeInstancePath(part, block, ditto_id, &path) <= 0) {
    if (path) path->unref();
    progress_info("No NG ID path found for ditto %d\n", ditto_id);
    return 0;
  }
  std::string chain;
  getNgidChainToNode(ditto_id, chain);
  progress_info("PMI-INST (INST PATH) NG PATH %s to PMI %d\n", chain.empty() ? "NULL" : chain.c_str(),
                jt_run.running_pmi_id);
  JtkPMIReference* source = JtkEntityFactory::createPMIReference();
  JtkPMIReference* dest = JtkEntityFactory::createPMIReference();
  int result = 0;
  // The node is named by its path and type alone; no entity id is set on the destination.
  if (source && dest) {
    source->setEntityId(jt_run.running_pmi_id);
    source->setEntityType(source_type);
    dest->setPath(path);
    dest->setEntityType(ASSOC_NODE);
    result = part->addPMIAssociation(10, source, dest);
  }
  if (source) source->unref();
  if (dest) dest->unref();
  path->unref();
  return result;
}

int addPMIAssociation(int source_type, JtkPMIEntity* entity, gco_block* block, int chain_length, const int* chain,
                      JtkUnitHierarchy* part, int dest_type, int target_id, int leader) {
  if (!part) return 0;
  JtkPMIReference* source = JtkEntityFactory::createPMIReference();
  JtkPMIReference* dest = JtkEntityFactory::createPMIReference();
  if (!source || !dest) {
    if (source) source->unref();
    if (dest) dest->unref();
    return 0;
  }
  source->setEntityId(jt_run.running_pmi_id);
  source->setEntityType(source_type);
  progress_info("Source Id %d Type %d\n", jt_run.running_pmi_id, source_type);

  // A chain describes the path from the part down to the target. Without one, or with paths
  // ignored, the node comes from the part mapping; if that has no entry for the target, no path is
  // set here.
  if (chain_length > 0 && chain && !jt_options.ignore_pmi_geom_paths) {
    addDittoPathLinks(block, chain_length, chain, part, dest);
  } else {
    int node = 0;
    if (jt_run.part_mapping && jt_run.part_mapping->getBForA(target_id, node)) setReferenceToNode(node, dest);
  }
  JtkString path;
  dest->getPath(path);
  if (!path.bytes().empty())
    progress_debug("DIM2-ASSOC he-id %d JTREFP: %s\n", target_id, path.bytes().c_str());

  // This must follow the node lookup above, which needs the he_id, because target_id is replaced
  // by a PMI id here. The two lists run in parallel and the first match wins: with he_ids 40, 41
  // and PMI ids 7, 8, face 41 becomes reference plane 8.
  if (jt_options.wr_ref_planes && dest_type == ASSOC_FACE) {
    for (size_t k = 0; k < jt_run.ref_plane_he_ids.size() && k < jt_run.ref_plane_pmi_ids.size(); ++k)
      if (jt_run.ref_plane_he_ids[k] == target_id) {
        target_id = jt_run.ref_plane_pmi_ids[k];
        dest_type = ASSOC_REF_PLANE;
        break;
      }
  }
  dest->setEntityId(target_id);
  dest->setEntityType(dest_type);
  // The leader is tested first, so a reference point made for leader 0 gets 11, and 99 only when
  // leader is -1.
  const int reason = leader >= 0 ? 11 : dest_type == ASSOC_REF_POINT ? 99 : 10;
  progress_info("Dest Id %d Type %d - Reason %d \n", target_id, dest_type, reason);
  part->addPMIAssociation(reason, source, dest);
  // The leader shares the destination reference built above, so it is set before this function
  // gives up its own hold on it.
  if (leader >= 0)
    if (JtkPMIAnnotation* a = annotation_of(entity)) a->setLeaderReference(leader, dest, 1);
  source->unref();
  dest->unref();
  return 0;
}
