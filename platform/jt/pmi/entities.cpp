// PMI entities: the factory calls, the base classes (ids, names, properties, glyph sets,
// visual data) and polygon glyphs.

#include <algorithm>
#include <vector>

#include "platform/jt/pmi/pmi_common.h"

namespace {

int is_unit_node(const jtk_data* d) { return d && (d->type == JtkASSEMBLY || d->type == JtkPART); }

JtkPMIEntity* make_pmi(int type, const std::string& head) {
  switch (type) {
    case JtkPMI_DIMENSION:
    case JtkPMI_ORDINATE_DIMENSION: return jtk_access::make<JtkPMIDimension>(type, head);
    case JtkPMI_SURFACE_FINISH: return jtk_access::make<JtkPMISurfaceFinish>(type, head);
    case JtkPMI_FEATURE_CONTROL_FRAME:
      return jtk_access::make<JtkPMIFeatureControlFrame>(type, head);
    case JtkPMI_DATUM_FEATURE_SYMBOL:
      return jtk_access::make<JtkPMIDatumFeatureSymbol>(type, head);
    case JtkPMI_DATUM_TARGET: return jtk_access::make<JtkPMIDatumTarget>(type, head);
    case JtkPMI_SPOT_WELD: return jtk_access::make<JtkPMISpotWeld>(type, head);
    case JtkPMI_LINE_WELD: return jtk_access::make<JtkPMILineWeld>(type, head);
    case JtkPMI_NOTE: return jtk_access::make<JtkPMINote>(type, head);
    case JtkPMI_MODEL_VIEW: return jtk_access::make<JtkPMIModelView>(type, head);
    case JtkPMI_DESIGN_GROUP: return jtk_access::make<JtkPMIDesignGroup>(type, head);
    case JtkPMI_VIEW_SET: return jtk_access::make<JtkPMIViewSet>(type, head);
    case JtkPMI_REFERENCE_POINT: return jtk_access::make<JtkPMIReferencePoint>(type, head);
    case JtkPMI_REFERENCE_PLANE: return jtk_access::make<JtkPMIReferencePlane>(type, head);
    case JtkPMI_COORDINATE_FRAME: return jtk_access::make<JtkPMIReferenceGeometry>(type, head);
    case JtkPMI_RESTRICTED_AREA: return jtk_access::make<JtkPMIAnnotation>(type, head);
    case JtkPMI_SECTION: return jtk_access::make<JtkPMISection>(type, head);
  }
  return nullptr;
}

// An optional array of `per` values for each of `items` items.
void optional_floats(jtk_call& c, const float* v, int items, int per) {
  c.fv(v, v ? items * per : 0);
}

}  // namespace

int jtk_is_pmi(int type) {
  switch (type) {
    case JtkPMI_DIMENSION:
    case JtkPMI_SURFACE_FINISH:
    case JtkPMI_FEATURE_CONTROL_FRAME:
    case JtkPMI_DATUM_FEATURE_SYMBOL:
    case JtkPMI_DATUM_TARGET:
    case JtkPMI_SPOT_WELD:
    case JtkPMI_LINE_WELD:
    case JtkPMI_NOTE:
    case JtkPMI_ORDINATE_DIMENSION:
    case JtkPMI_MODEL_VIEW:
    case JtkPMI_DESIGN_GROUP:
    case JtkPMI_VIEW_SET:
    case JtkPMI_REFERENCE_POINT:
    case JtkPMI_REFERENCE_PLANE:
    case JtkPMI_COORDINATE_FRAME:
    case JtkPMI_RESTRICTED_AREA:
    case JtkPMI_SECTION: return 1;
  }
  return 0;
}

int jtk_reference_type_ok(int type) {
  switch (type) {
    case 28:  // reference plane
    case 29:  // reference point
    case 31:  // design group
    case 48:  // edge
    case 49:  // face
    case 50:  // body or point
    case 52:  // wire
    case 55:  // node
    case 98:  // model view
      return 1;
  }
  return jtk_is_pmi(type);
}

// ---- factories ----

JtkPMIEntity* JtkEntityFactory::createPMI(int type, JtkUnitHierarchy* node) {
  jtk_call c("JtkEntityFactory::createPMI");
  c.i(type).e(node);
  jtk_data* nd = jtk_access::of(node);
  if (c.fired() || !jtk_is_pmi(type) || !is_unit_node(nd)) return c.none<JtkPMIEntity>();
  JtkPMIEntity* e = make_pmi(type, "(" + std::to_string(type) + ", " + jtk_ref(node) + ")");
  jtk_attach(node, e, 0);
  nd->pmi.push_back(e);
  return c.made(e);
}

JtkPMIPolygonGlyph* JtkEntityFactory::createGlyph(int type, int dimension) {
  jtk_call c("JtkEntityFactory::createGlyph");
  c.i(type).i(dimension);
  if (c.fired() || type != JtkPMI_GLYPH || (dimension != 2 && dimension != 3))
    return c.none<JtkPMIPolygonGlyph>();
  auto* g = jtk_access::make<JtkPMIPolygonGlyph>(
      JtkPMI_GLYPH, "(" + std::to_string(type) + ", " + std::to_string(dimension) + ")");
  jtk_access::of(g)->degree[0] = dimension;
  return c.made(g);
}

JtkPMIText* JtkEntityFactory::createPMIText() {
  jtk_call c("JtkEntityFactory::createPMIText");
  if (c.fired()) return c.none<JtkPMIText>();
  return c.made(jtk_access::make<JtkPMIText>(JtkPMITEXT, "()"));
}

JtkReference* JtkEntityFactory::createReference() {
  jtk_call c("JtkEntityFactory::createReference");
  if (c.fired()) return c.none<JtkReference>();
  return c.made(jtk_access::make<JtkReference>(JtkREFERENCE, "()"));
}

JtkPMIReference* JtkEntityFactory::createPMIReference() {
  jtk_call c("JtkEntityFactory::createPMIReference");
  if (c.fired()) return c.none<JtkPMIReference>();
  return c.made(jtk_access::make<JtkPMIReference>(JtkPMIREFERENCE, "()"));
}

// ---- every PMI entity ----

int JtkPMIEntity::setId(int id) {
  return jtk_set_int("JtkPMIEntity::setId", this, d_->pmi_id, id);
}

int JtkPMIEntity::getId() const {
  return jtk_get_int("JtkPMIEntity::getId", this, d_->pmi_id);
}

int JtkPMIEntity::setName(const JtkString& name) {
  jtk_call c("JtkPMIEntity::setName", this);
  c.s(name.bytes());
  if (c.fired()) return c.done(c.armed());
  d_->name = name.bytes();
  c.record(this);
  return c.done(1);
}

int JtkPMIEntity::getName(JtkString& name) const {
  jtk_call c("JtkPMIEntity::getName", this);
  if (c.fired()) return c.done(c.armed());
  name = JtkString(d_->name.data(), static_cast<int>(d_->name.size()));
  return c.done(1);
}

int JtkPMIEntity::validate() const {
  jtk_call c("JtkPMIEntity::validate", this);
  if (c.fired()) return c.done(c.armed());
  // An entity is whole when a part or an assembly holds it and it carries what its kind
  // shows: a note its text, a dimension its dimension text.
  if (d_->holders.empty()) return c.done(0);
  if (d_->type == JtkPMI_NOTE && d_->items.empty()) return c.done(0);
  if ((d_->type == JtkPMI_DIMENSION || d_->type == 137) && d_->slots.empty()) return c.done(0);
  return c.done(1);
}

int JtkPMIEntity::getCadType() const {
  return jtk_get_int("JtkPMIEntity::getCadType", this, d_->type);
}

// ---- properties ----

int JtkPMIGenericEntity::addAttrProperty(const JtkString& key, const JtkString& value,
                                         int visibility) {
  jtk_call c("JtkPMIGenericEntity::addAttrProperty", this);
  c.s(key.bytes()).s(value.bytes());
  const int r = jtk_visible_set(c, this, visibility);
  if (r == 1 && !c.fired()) d_->props.emplace_back(key.bytes(), value.bytes());
  return r;
}

int JtkPMIGenericEntity::numProperties() const {
  jtk_call c("JtkPMIGenericEntity::numProperties", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->props.size()));
}

int JtkPMIGenericEntity::getAttrProperty(int index, JtkString& key, JtkString& value) const {
  jtk_call c("JtkPMIGenericEntity::getAttrProperty", this);
  c.i(index);
  if (c.fired()) return c.done(c.armed());
  if (index < 0 || index >= static_cast<int>(d_->props.size())) return c.done(0);
  const auto& p = d_->props[index];
  key = JtkString(p.first.data(), static_cast<int>(p.first.size()));
  value = JtkString(p.second.data(), static_cast<int>(p.second.size()));
  return c.done(1);
}

int JtkPMIGenericEntity::setVisualValidity(int valid) {
  jtk_call c("JtkPMIGenericEntity::setVisualValidity", this);
  c.i(valid);
  return jtk_plain_set(c, this);
}

// ---- glyph sets ----

int JtkPMIGlyphSetTable::addGlyphSet(const JtkString& name, int count, const char* characters,
                                     JtkPMIPolygonGlyph** glyphs, int& setIndex, int flag) {
  jtk_call c("JtkPMIGlyphSetTable::addGlyphSet", this);
  const int n = count > 0 && count <= 26 ? count : 0;
  auto log_args = [&](int index) {
    c.s(name.bytes()).i(count);
    if (characters)
      c.s(std::string(characters, n));
    else
      c.s("");
    std::vector<const JtkRefCounted*> held;
    for (int k = 0; glyphs && k < n; ++k) held.push_back(glyphs[k]);
    c.ev(glyphs ? held.data() : nullptr, static_cast<int>(held.size())).i(index).i(flag);
  };
  if (c.fired() || n == 0 || !characters || !glyphs) {
    setIndex = -1;
    log_args(-1);
    return c.done(c.fired() ? c.armed() : 0);
  }
  // Every glyph made and not yet held, each once.
  for (int k = 0; k < n; ++k) {
    const jtk_data* gd = jtk_access::of(glyphs[k]);
    int twice = 0;
    for (int j = 0; j < k; ++j) twice = twice || glyphs[j] == glyphs[k];
    if (!gd || gd->type != JtkPMI_GLYPH || !gd->holders.empty() || twice) {
      setIndex = -1;
      log_args(-1);
      return c.done(0);
    }
  }
  for (int k = 0; k < n; ++k) jtk_attach(this, glyphs[k], 0);
  setIndex = d_->glyph_sets++;
  log_args(setIndex);
  c.record(this);
  return c.done(1);
}

int JtkPMIGlyphSetTable::numGlyphSets() const {
  return jtk_get_int("JtkPMIGlyphSetTable::numGlyphSets", this, d_->glyph_sets);
}

// ---- visual data ----

int JtkPMIVisualEntity::setVisualFrame(const double origin[3], const double xPoint[3],
                                       const double yPoint[3]) {
  jtk_call c("JtkPMIVisualEntity::setVisualFrame", this);
  c.dv(origin, 3).dv(xPoint, 3).dv(yPoint, 3);
  if (c.fired()) return c.done(c.armed());
  if (!origin || !xPoint || !yPoint) return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkPMIVisualEntity::setVisualTextHeight(double height) {
  jtk_call c("JtkPMIVisualEntity::setVisualTextHeight", this);
  c.d(height);
  return jtk_plain_set(c, this);
}

int JtkPMIVisualEntity::setVisualPolylines(int dimension, int numIndices, int numRangeValues,
                                           const int* indices, const int* ranges,
                                           const double* points, const float* colours,
                                           const int* colourIndices, int colourDimension,
                                           const float* normals, const int* normalIndices) {
  jtk_call c("JtkPMIVisualEntity::setVisualPolylines", this);
  // Starts from 0, non-decreasing, the last one the point count.
  int starts_ok = indices && numIndices >= 2 && indices[0] == 0;
  for (int k = 1; starts_ok && k < numIndices; ++k) starts_ok = indices[k] >= indices[k - 1];
  // Range ends non-decreasing, the last one the index count.
  int ranges_ok = ranges && numRangeValues >= 2 && numRangeValues % 2 == 0;
  for (int k = 0; ranges_ok && k < numRangeValues; k += 2)
    ranges_ok = ranges[k] >= 1 && ranges[k] <= numIndices && (k == 0 || ranges[k] >= ranges[k - 2]);
  ranges_ok = ranges_ok && ranges[numRangeValues - 2] == numIndices;
  const int pts = starts_ok ? indices[numIndices - 1] : 0;
  const int dim_ok = dimension == 2 || dimension == 3;
  const int cdim = colourDimension == 3 || colourDimension == 4 ? colourDimension : 0;
  c.i(dimension).i(numIndices).i(numRangeValues).iv(indices, indices ? std::max(numIndices, 0) : 0);
  c.iv(ranges, ranges ? std::max(numRangeValues, 0) : 0);
  c.dv(points, points && dim_ok ? pts * dimension : 0);
  optional_floats(c, colours, pts, cdim);
  c.iv(colourIndices, colourIndices ? pts : 0).i(colourDimension);
  optional_floats(c, normals, pts, 3);
  c.iv(normalIndices, normalIndices ? pts : 0);
  if (c.fired()) return c.done(c.armed());
  if (!dim_ok || !starts_ok || !ranges_ok || pts < 1 || !points || (colours && !cdim))
    return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkPMIVisualEntity::setVisualPolygonData(int dimension, int numStarts, int numTypeValues,
                                             int numVertices, const int* primitiveTypes,
                                             const int* starts, const int* indices, bool flagA,
                                             bool flagB, bool flagC, const float* vertices,
                                             const float* normals, const float* colours,
                                             const float* texCoords, const int* extra) {
  jtk_call c("JtkPMIVisualEntity::setVisualPolygonData", this);
  int starts_ok = starts && numStarts >= 2 && starts[0] == 0;
  for (int k = 1; starts_ok && k < numStarts; ++k) starts_ok = starts[k] >= starts[k - 1];
  const int nidx = starts_ok ? starts[numStarts - 1] : 0;
  const int dim_ok = dimension == 2 || dimension == 3;
  const int nv = numVertices > 0 ? numVertices : 0;
  int indices_ok = indices && nidx > 0;
  for (int k = 0; indices_ok && k < nidx; ++k) indices_ok = indices[k] >= 0 && indices[k] < nv;
  c.i(dimension).i(numStarts).i(numTypeValues).i(numVertices);
  c.iv(primitiveTypes, primitiveTypes ? std::max(numTypeValues, 0) : 0);
  c.iv(starts, starts ? std::max(numStarts, 0) : 0).iv(indices, indices ? nidx : 0);
  c.i(flagA ? 1 : 0).i(flagB ? 1 : 0).i(flagC ? 1 : 0);
  c.fv(vertices, vertices && dim_ok ? nv * dimension : 0);
  optional_floats(c, normals, nv, 3);
  optional_floats(c, colours, nv, 3);
  optional_floats(c, texCoords, nv, 2);
  c.iv(extra, extra ? nv : 0);
  if (c.fired()) return c.done(c.armed());
  if (!dim_ok || !starts_ok || !indices_ok || nv == 0 || !vertices ||
      numTypeValues < 0 || (numTypeValues > 0 && !primitiveTypes))
    return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkPMIVisualEntity::addVisualTextData(int setIndex, const JtkString& text,
                                          const double box[6], int numValues,
                                          const float* values, int flagA, int flagB) {
  jtk_call c("JtkPMIVisualEntity::addVisualTextData", this);
  c.i(setIndex).s(text.bytes()).dv(box, 6).i(numValues);
  c.fv(values, values && numValues > 0 ? numValues : 0).i(flagA).i(flagB);
  if (c.fired()) return c.done(c.armed());
  if (!box || numValues < 0 || (numValues > 0 && !values)) return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkPMIVisualEntity::setShowFlatToScreenOnly(int flag) {
  jtk_call c("JtkPMIVisualEntity::setShowFlatToScreenOnly", this);
  c.i(flag);
  return jtk_plain_set(c, this);
}

// ---- polygon glyphs ----

int JtkPMIPolygonGlyph::addPrimitive(int primitiveType, int numVertices, const float* values) {
  jtk_call c("JtkPMIPolygonGlyph::addPrimitive", this);
  const int dim = d_->degree[0];
  c.i(primitiveType).i(numVertices).fv(values, values && numVertices > 0 ? numVertices * dim : 0);
  if (c.fired()) return c.done(c.armed());
  if (numVertices < 1 || !values) return c.done(0);
  d_->glyph_counts.push_back(numVertices);
  d_->pool_vertices.insert(d_->pool_vertices.end(), values, values + numVertices * dim);
  c.record(this);
  return c.done(1);
}

int JtkPMIPolygonGlyph::getInternals(int& dimension, int& numPrimIndices, int& numPrimTypes,
                                     int& numVertices) const {
  jtk_call c("JtkPMIPolygonGlyph::getInternals", this);
  if (c.fired()) return c.done(c.armed());
  const int n = static_cast<int>(d_->glyph_counts.size());
  dimension = d_->degree[0];
  numPrimIndices = n ? n + 1 : 0;
  numPrimTypes = n;
  numVertices = 0;
  for (int k : d_->glyph_counts) numVertices += k;
  return c.done(1);
}
