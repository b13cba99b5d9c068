#pragma once
// Our own stand-in for the JT toolkit, as strake's JT writers call it: the product structure
// (assemblies, parts, instances), B-rep topology and NURBS geometry, wires, tessellated
// shapes, vertex pools, tessellation groups, texture images and materials, and the PMI of
// parts (annotations, texts, glyphs, references, associations, model views, view sets,
// design groups, sections, reference geometry, user attributes). Only jt/,
// programs/strake/, tests (with their support and fuzz targets) and the stand-in itself
// include it.
//
// Conventions shared by every class:
// - Entities are made only by the static calls of JtkEntityFactory (and the sub-entities
//   of PMI by the calls that hand them out, below) and are never deleted by their user. A
//   new entity holds one reference for its maker (none for a handed-out sub-entity); a
//   parent (the entity it is added to or set on) holds one more. `unref` gives up a
//   reference that is not a parent's: an entity nobody else holds is freed, one that is
//   held stays. jtk_reset (in standin.h), or the end of the program, frees everything.
// - Every call, queries included, goes to the stand-in's call log and can be answered by an
//   armed fault (standin.h).
// - Topology calls take the entity's JT id, -1 for none. Geometry calls take degrees and
//   control-point counts. Binding numbers are kept as given; what they mean is not read.
// - Results are ints: 1 for success, 0 for a call refused (nothing changed). Calls that
//   hand out an entity give null when they cannot.
// - An entity belongs to one parent; a second parent is refused (a face in two shells).
//   Materials, vertex pools, references and path lists are the exception: any number of
//   entities may share one.
// - Knot vectors hold control-point count + degree + 1 non-decreasing values; control
//   points pass as count × dimension values, dimension 3 (x, y, z) or 4 (x·w, y·w, z·w, w);
//   a UV curve's points are (u, v, w), dimension 3. Other sizes are refused.
// - Arrays of vertices, normals and colours pass as floats, three per item, with their
//   value counts (a triangle: 9 vertex values); texture coordinates two per vertex.
// - Texts handed out by the toolkit (JtkString::getString) are freed with
//   JtkEntityFactory::deleteMemory.
// - PMI setters whose last argument is `visibility` (the property-visibility flag) take 0 or
//   1 there; any other value is refused.
// - Calls that hand out a sub-entity through a pointer reference (`JtkPMIText*& text`) make
//   a new one when the pointer is null and keep the one handed in otherwise; either way the
//   pointer holds it after a call that answers 1. The entity it was added to holds it.

#include <string>

struct jtk_data;  // the stand-in's record of an entity (internal)
struct jtk_access;

// Type codes (JtkEntity::typeID, isOfType). 35-37 are the toolkit's node kinds; the others
// are the stand-in's own.
enum {
  JtkASSEMBLY = 35,
  JtkPART = 36,
  JtkINSTANCE = 37,
  JtkBREP = 201,
  JtkREGION = 202,
  JtkSHELL = 203,
  JtkFACE = 204,
  JtkLOOP = 205,
  JtkCOEDGE = 206,
  JtkEDGE = 207,
  JtkWIRE = 208,
  JtkXYZCURVE = 210,
  JtkUVCURVE = 211,
  JtkNURBSSURFACE = 212,
  JtkSHAPE = 220,  // any tessellated shape
  JtkPOLYGONSET = 221,
  JtkTRISTRIPSET = 222,
  JtkLINESTRIPSET = 223,
  JtkPOINTSET = 224,
  JtkCYLINDERSET = 225,
  JtkVERTEXPOOL = 230,
  JtkTESSGROUP = 231,
  JtkTESSASSOCIATION = 232,
  JtkTEXIMAGE = 233,
  JtkTEXIMAGEDESCRIPTION = 234,
  JtkMATERIAL = 235,
  JtkENTITYLIST = 240,
  // The stand-in's own codes of the PMI helper classes.
  JtkPMITEXT = 250,
  JtkPMITEXTITEM = 251,
  JtkPMIANNOTATIONOUTLINE = 252,
  JtkPMITOLERANCECOMPARTMENT = 253,
  JtkPMIDATUMGROUP = 254,
  JtkPMIDATUMREFERENCE = 255,
  JtkREFERENCE = 256,
  JtkPMIREFERENCE = 257,  // also of type JtkREFERENCE
  JtkREFERENCELINK = 258,
};

// PMI type ids (JtkEntityFactory::createPMI, JtkEntity::typeID, JtkPMIEntity::getCadType and
// the PMI queries of a part). JtkPMI_ENTITY stands for any PMI entity in the queries and
// isOfType.
enum {
  JtkPMI_ENTITY = 112,
  JtkPMI_GLYPH = 118,
  JtkPMI_DIMENSION = 119,
  JtkPMI_SURFACE_FINISH = 121,
  JtkPMI_FEATURE_CONTROL_FRAME = 122,
  JtkPMI_DATUM_FEATURE_SYMBOL = 123,
  JtkPMI_DATUM_TARGET = 124,
  JtkPMI_SPOT_WELD = 125,
  JtkPMI_LINE_WELD = 126,
  JtkPMI_NOTE = 131,
  JtkPMI_ORDINATE_DIMENSION = 137,
  JtkPMI_MODEL_VIEW = 143,
  JtkPMI_DESIGN_GROUP = 146,
  JtkPMI_VIEW_SET = 147,
  JtkPMI_REFERENCE_POINT = 149,
  JtkPMI_REFERENCE_PLANE = 151,
  JtkPMI_COORDINATE_FRAME = 152,
  JtkPMI_RESTRICTED_AREA = 153,
  JtkPMI_SECTION = 154,
};

// The degree JT NURBS geometry takes at most; a higher degree is stored and flagged.
constexpr int JtkMAX_DEGREE = 15;

// A text (bytes, normally UTF-8).
class JtkString {
 public:
  JtkString() = default;
  JtkString(const char* text) : text_(text ? text : "") {}  // NOLINT: texts pass as literals
  // The first `length` bytes of text (NUL bytes included).
  JtkString(const char* text, int length) : text_(text && length > 0 ? std::string(text, length) : "") {}
  // A copy of the text, NUL-terminated, for the caller to free with deleteMemory.
  char* getString() const;
  // 1 when the bytes are well-formed UTF-8 (an empty text is), else 0.
  int isUTF8Encoded() const;
  // The bytes (the stand-in's own accessor, for tests and its dump).
  const std::string& bytes() const { return text_; }

 private:
  std::string text_;
};

class JtkRefCounted {
 public:
  // Takes one more reference. 1.
  int ref();
  // Gives up a reference (the maker's, or one taken with ref); frees the entity when none
  // is left. 1, or 0 when every reference left belongs to a parent or to an entity that
  // refers to it (an instance, a list, a group; nothing changes).
  int unref();

 protected:
  JtkRefCounted() = default;
  virtual ~JtkRefCounted() = default;
  JtkRefCounted(const JtkRefCounted&) = delete;
  JtkRefCounted& operator=(const JtkRefCounted&) = delete;
  jtk_data* d_ = nullptr;
  friend struct jtk_access;
};

class JtkEntity : public JtkRefCounted {
 public:
  int typeID() const;
  // 1 when the entity is of `type` (its own code, or JtkSHAPE for any shape), else 0.
  int isOfType(int type) const;

 protected:
  JtkEntity() = default;
  friend struct jtk_access;
};

// A list of entities (paths of nodes). It keeps a reference to each entry, no parent link.
class JtkEntityList : public JtkEntity {
 public:
  // Appends e (not null). 1, or 0.
  int append(JtkEntity* e);
  int size() const;
  // The entry at `index`, or null out of range.
  JtkEntity* operator[](int index) const;

 protected:
  JtkEntityList() = default;
  friend struct jtk_access;
};

// ---- product structure ----

class JtkHierarchy : public JtkEntity {
 public:
  // [out] the node's name. 1.
  int getName(JtkString& name) const;
  int getId() const;  // the node id (0 until set)
  int setId(int id);
  // The assembly this node is a child of, or null (a top node).
  class JtkAssembly* getParent() const;
  // [out] the file name (empty until set). 1.
  int getFileName(JtkString& name) const;
  int setFileName(const JtkString& name);
  // The per-node integer: the node's creation ordinal among nodes since the last reset,
  // from 1 (the stand-in's choice).
  int getNodeIndex() const;
  // The node's placement, 16 values by rows (identity until set).
  int setTransform(const double matrix[16]);
  int getTransform(double matrix[16]) const;
  // A text property of the node (key and value as given; a key may come again). 1, or 0
  // for an empty key.
  int addProperty(const JtkString& key, const JtkString& value);
  int numProperties() const;
  // [out] the index-th property in the order added. 1, or 0 out of range.
  int getProperty(int index, JtkString& key, JtkString& value) const;

 protected:
  JtkHierarchy() = default;
  friend struct jtk_access;
};

class JtkPMIEntity;
class JtkPMIReference;

// A part or an assembly: the node that holds PMI. Its PMI list keeps the entities made on it
// in creation order.
class JtkUnitHierarchy : public JtkHierarchy {
 public:
  // The number of PMI entities of `type` (JtkPMI_ENTITY: all).
  int numPMIEntities(int type) const;
  // The index-th PMI entity of `type` (JtkPMI_ENTITY: of all) in creation order, or null.
  JtkPMIEntity* getPMIEntity(int type, int index) const;
  // Associates source with destination for `reason` (10 geometry, 11 leader, 14 selection-set
  // member, 99 reference point or part instance, 100 whole part). Both references need an
  // entity type that a reference may carry (JtkReference::setEntityType); the node keeps
  // them. 1, or 0 (refused).
  int addPMIAssociation(int reason, JtkPMIReference* source, JtkPMIReference* destination);
  int numPMIAssociations() const;
  // A user attribute: name and value as given. 1.
  int addUserAttribute(const JtkString& name, const JtkString& value);
  // The default model view: the node keeps the reference (a later one replaces it).
  int setDefaultModelView(JtkPMIReference* view);
  // [out] copies the default view's entity id, type and path into `view`. 1, or 0 when none
  // is set.
  int getDefaultModelView(JtkPMIReference* view) const;

 protected:
  JtkUnitHierarchy() = default;
  friend struct jtk_access;
};

class JtkAssembly : public JtkUnitHierarchy {
 public:
  // Adds a node without a parent as the last child (never the assembly or one above it).
  int addChild(JtkHierarchy* child);
  int numChildren() const;
  JtkHierarchy* getChild(int index) const;  // null out of range

 protected:
  JtkAssembly() = default;
  friend struct jtk_access;
};

class JtkInstance : public JtkHierarchy {
 public:
  JtkHierarchy* getInstancedNode() const;

 protected:
  JtkInstance() = default;
  friend struct jtk_access;
};

class JtkBrep;
class JtkWire;
class JtkShape;
class JtkTessAssociation;

class JtkPart : public JtkUnitHierarchy {
 public:
  int setUnits(int code);  // the JT unit code (2 mm, 7 in, ...; kept as given)
  int getUnits() const;    // 0 until set
  int setBrep(JtkBrep* brep);
  JtkBrep* getBrep() const;
  int addWire(JtkWire* wire);
  int numWires() const;
  JtkWire* getWire(int index) const;
  // Adds a shape at level of detail lod (0 or more).
  int addShape(JtkShape* shape, int lod);
  int numShapes(int lod) const;
  JtkShape* getShape(int lod, int index) const;
  // XT bodies by Parasolid body tag: set the first (replacing it when there is one), add
  // one after the others, count, ask by position ([out] tag; 0 out of range).
  int setXTBody(int tag);
  int addXTBody(int tag);
  int numXTBodies() const;
  int getXTBody(int index, int& tag) const;

 protected:
  JtkPart() = default;
  friend struct jtk_access;
};

// ---- B-rep topology ----

class JtkTopology : public JtkEntity {
 public:
  int getId() const;  // the JT id given at creation (-1 none)

 protected:
  JtkTopology() = default;
  friend struct jtk_access;
};

class JtkRegion;
class JtkShell;
class JtkFace;
class JtkLoop;
class JtkCoedge;
class JtkEdge;
class JtkXYZCurve;
class JtkUVCurve;
class JtkNURBSSurface;
class JtkMaterial;

class JtkBrep : public JtkTopology {
 public:
  int addRegion(JtkRegion* region);
  int numRegions() const;
  JtkRegion* getRegion(int index) const;

 protected:
  JtkBrep() = default;
  friend struct jtk_access;
};

class JtkRegion : public JtkTopology {
 public:
  int addShell(JtkShell* shell);
  int numShells() const;
  JtkShell* getShell(int index) const;

 protected:
  JtkRegion() = default;
  friend struct jtk_access;
};

class JtkShell : public JtkTopology {
 public:
  int addFace(JtkFace* face);
  int numFaces() const;
  JtkFace* getFace(int index) const;

 protected:
  JtkShell() = default;
  friend struct jtk_access;
};

class JtkFace : public JtkTopology {
 public:
  int setSurface(JtkNURBSSurface* surface);
  JtkNURBSSurface* getSurface() const;
  // Turns the face against its surface (again: back along it).
  int reverse();
  int isReversed() const;
  int addLoop(JtkLoop* loop);
  int numLoops() const;
  JtkLoop* getLoop(int index) const;
  int setMaterial(JtkMaterial* material);
  JtkMaterial* getMaterial() const;

 protected:
  JtkFace() = default;
  friend struct jtk_access;
};

class JtkLoop : public JtkTopology {
 public:
  int setType(int type);  // 1 outer, 2 inner (kept as given)
  int getType() const;    // 0 until set
  int addCoedge(JtkCoedge* coedge);
  int numCoedges() const;
  JtkCoedge* getCoedge(int index) const;

 protected:
  JtkLoop() = default;
  friend struct jtk_access;
};

class JtkCoedge : public JtkTopology {
 public:
  int setEdge(JtkEdge* edge);
  JtkEdge* getEdge() const;
  int setSense(int sense);  // kept as given
  int getSense() const;     // 0 until set
  int setUVCurve(JtkUVCurve* curve);
  JtkUVCurve* getUVCurve() const;

 protected:
  JtkCoedge() = default;
  friend struct jtk_access;
};

class JtkEdge : public JtkTopology {
 public:
  int setCurve(JtkXYZCurve* curve);
  JtkXYZCurve* getCurve() const;

 protected:
  JtkEdge() = default;
  friend struct jtk_access;
};

class JtkWire : public JtkTopology {
 public:
  int setCurve(JtkXYZCurve* curve);
  JtkXYZCurve* getCurve() const;
  int setMaterial(JtkMaterial* material);
  int setLineStyle(int pattern, int widthClass, float width);

 protected:
  JtkWire() = default;
  friend struct jtk_access;
};

// ---- NURBS geometry ----

class JtkNURBSCurve : public JtkEntity {
 public:
  int getDegree() const;
  int numControlPoints() const;
  // count + degree + 1 non-decreasing knots.
  int setKnotVector(const double* knots, int numKnots);
  // numValues = count × dimension.
  int setControlPoints(const double* values, int numValues, int dimension);

 protected:
  JtkNURBSCurve() = default;
  friend struct jtk_access;
};

class JtkXYZCurve : public JtkNURBSCurve {
 public:
  int setCurveKind(int kind);  // kept as given (8 a degenerate edge)
  int getCurveKind() const;    // -1 until set

 protected:
  JtkXYZCurve() = default;
  friend struct jtk_access;
};

class JtkUVCurve : public JtkNURBSCurve {
 protected:
  JtkUVCurve() = default;
  friend struct jtk_access;
};

class JtkNURBSSurface : public JtkEntity {
 public:
  // [out] degrees and control-point counts in u and v. 1.
  int getSize(int& degreeU, int& degreeV, int& countU, int& countV) const;
  // countU + degreeU + 1 and countV + degreeV + 1 non-decreasing knots.
  int setKnotVectors(const double* uKnots, int numU, const double* vKnots, int numV);
  // Row by row: numValues = countU × countV × dimension.
  int setControlPoints(const double* values, int numValues, int dimension);

 protected:
  JtkNURBSSurface() = default;
  friend struct jtk_access;
};

// ---- materials, textures ----

class JtkMaterial : public JtkEntity {
 public:
  int setAmbientColour(const float rgba[4]);
  int setDiffuseColour(const float rgba[4]);
  int setSpecularColour(const float rgba[4]);
  int setEmissionColour(const float rgba[4]);
  int setShininess(float shininess);

 protected:
  JtkMaterial() = default;
  friend struct jtk_access;
};

class JtkTexImageDescription : public JtkEntity {
 public:
  // [out] the image file's path (empty for a default description). 1.
  int getPath(JtkString& path) const;

 protected:
  JtkTexImageDescription() = default;
  friend struct jtk_access;
};

class JtkTexImage : public JtkEntity {
 public:
  int setChannel(int channel);
  int setImageDescription(JtkTexImageDescription* description);
  int setTextureMode(int mode);

 protected:
  JtkTexImage() = default;
  friend struct jtk_access;
};

// ---- tessellated shapes ----

class JtkShape : public JtkEntity {
 public:
  int setMaterial(JtkMaterial* material);
  int addTexImage(JtkTexImage* image);
  int numPrimitives() const;

 protected:
  JtkShape() = default;
  friend struct jtk_access;
};

// Shapes of vertex primitives: polygon, tri-strip, line-strip and point sets.
class JtkVertexShape : public JtkShape {
 public:
  // One primitive: vertices (count > 0), normals, colours, texture coordinates, each with
  // its value count (0 and null for none).
  int addPrimitive(const float* vertices, int numVertices, const float* normals,
                   int numNormals, const float* colours, int numColours,
                   const float* texCoords = nullptr, int numTexCoords = 0);
  // The same with one flag per vertex after the vertices.
  int addPrimitive(const float* vertices, int numVertices, const int* vertexFlags,
                   const float* normals, int numNormals, const float* colours, int numColours,
                   const float* texCoords, int numTexCoords);
  // [out] the vertex values of primitive `index` and their count (owned by the shape;
  // valid until it changes). 1, or 0 out of range.
  int getVertices(int index, const float*& vertices, int& numVertices) const;

 protected:
  JtkVertexShape() = default;
  friend struct jtk_access;
};

class JtkPolygonSet : public JtkVertexShape {
 protected:
  JtkPolygonSet() = default;
  friend struct jtk_access;
};

class JtkTriStripSet : public JtkVertexShape {
 public:
  using JtkVertexShape::addPrimitive;
  // A strip of the set's vertex pool by pool indices (only on a set made on a pool).
  int addPrimitive(const int* indices, int numIndices);

 protected:
  JtkTriStripSet() = default;
  friend struct jtk_access;
};

class JtkLineStripSet : public JtkVertexShape {
 public:
  int setLineStyle(int pattern, float width);

 protected:
  JtkLineStripSet() = default;
  friend struct jtk_access;
};

class JtkPointSet : public JtkVertexShape {
 public:
  // [out] the normal and colour bindings it was made with, and 0 for texture. 1.
  int getBindings(int& normalBinding, int& colourBinding, int& textureBinding) const;

 protected:
  JtkPointSet() = default;
  friend struct jtk_access;
};

class JtkCylinderSet : public JtkShape {
 public:
  // A cylinder: start point (3 values), parameters (5: axis, two radii), colour (3 or none).
  int addPrimitive(const float* start, int numStart, const float* params, int numParams,
                   const float* colour, int numColour);

 protected:
  JtkCylinderSet() = default;
  friend struct jtk_access;
};

class JtkVertexPool : public JtkEntity {
 public:
  // Appends vertices with their normals and colours (value counts as for a primitive).
  // [out] first: the pool index of the first vertex. 1, or 0.
  int addVertices(const float* vertices, int numVertices, const float* normals,
                  int numNormals, const float* colours, int numColours, int& first);
  int numVertices() const;

 protected:
  JtkVertexPool() = default;
  friend struct jtk_access;
};

class JtkTessGroup : public JtkEntity {
 public:
  int setShape(JtkShape* shape);  // a reference, not a parent link
  int addPrimitiveIndex(int index);

 protected:
  JtkTessGroup() = default;
  friend struct jtk_access;
};

class JtkTessAssociation : public JtkEntity {
 public:
  int addGroup(JtkTessGroup* group);
  // Applies the groups to a part: 1 when every group has a shape of the part and indices
  // within its primitives (the association then belongs to the part), else 0.
  int applyToPart(JtkPart* part);

 protected:
  JtkTessAssociation() = default;
  friend struct jtk_access;
};

// ---- PMI ----

class JtkPMIText;
class JtkPMITextItem;
class JtkPMIAnnotationOutline;
class JtkPMIPolygonGlyph;
class JtkReferenceLink;

// A reference to an entity: its entity id and type, and the path of product-structure nodes
// down to the node that holds it, as text or as links.
class JtkReference : public JtkEntity {
 public:
  int setEntityId(int id);
  int getEntityId() const;  // 0 until set
  // A reference entity type (28 reference plane, 29 reference point, 31 design group, 48
  // edge, 49 face, 50 body or point, 52 wire, 55 node, 98 model view) or a PMI type id
  // (what JtkPMIEntity::getCadType answers). Any other is refused.
  int setEntityType(int type);
  int getEntityType() const;  // 0 until set
  // The path as text (an NGID chain), or as the nodes of a path list (which the reference
  // holds; a list may serve several references).
  int setPath(const JtkString& path);
  int setPath(JtkEntityList* path);
  // [out] the path: the text when the latest setPath gave one, else the names of the path
  // list's nodes and then of the links' nodes, joined by '/' (the stand-in's form). 1.
  int getPath(JtkString& path) const;
  // Appends a link (made when `link` is null).
  int addLink(JtkReferenceLink*& link);
  int numLinks() const;

 protected:
  JtkReference() = default;
  friend struct jtk_access;
};

class JtkPMIReference : public JtkReference {
 protected:
  JtkPMIReference() = default;
  friend struct jtk_access;
};

class JtkReferenceLink : public JtkEntity {
 public:
  // The node this step of the path names (kept by reference).
  int setNode(JtkHierarchy* node);
  JtkHierarchy* getNode() const;

 protected:
  JtkReferenceLink() = default;
  friend struct jtk_access;
};

// The base of every PMI entity. An entity made by createPMI belongs to its part.
class JtkPMIEntity : public JtkEntity {
 public:
  int setId(int id);
  int getId() const;  // 0 until set
  int setName(const JtkString& name);
  // [out] the name (empty until set). 1.
  int getName(JtkString& name) const;
  // 1 (the stand-in checks nothing here).
  int validate() const;
  // The PMI type id the entity was made with.
  int getCadType() const;

 protected:
  JtkPMIEntity() = default;
  friend struct jtk_access;
};

class JtkPMIGenericEntity : public JtkPMIEntity {
 public:
  // A text property, key and value as given.
  int addAttrProperty(const JtkString& key, const JtkString& value, int visibility);
  int numProperties() const;
  // [out] the index-th property in the order added. 1, or 0 out of range.
  int getAttrProperty(int index, JtkString& key, JtkString& value) const;
  int setVisualValidity(int valid);

 protected:
  JtkPMIGenericEntity() = default;
  friend struct jtk_access;
};

class JtkPMIGlyphSetTable : public JtkPMIGenericEntity {
 public:
  // A set of `count` glyphs (1 to 26 distinct, not null), glyph k standing for the character
  // characters[k]. The entity holds the glyphs: their makers may unref them after. [out]
  // setIndex: the set's index on the entity, from 0. 1, or 0.
  int addGlyphSet(const JtkString& name, int count, const char* characters,
                  JtkPMIPolygonGlyph** glyphs, int& setIndex, int flag);
  int numGlyphSets() const;

 protected:
  JtkPMIGlyphSetTable() = default;
  friend struct jtk_access;
};

class JtkPMIVisualEntity : public JtkPMIGlyphSetTable {
 public:
  // The frame of the visual data: its origin and the ends of its x and y directions.
  int setVisualFrame(const double origin[3], const double xPoint[3], const double yPoint[3]);
  int setVisualTextHeight(double height);
  // Polylines of `dimension` (2 or 3) values a point: numIndices polyline starts closed by the
  // point count (non-decreasing, from 0), the ranges as numRangeValues ints in pairs (end
  // position in the index list, non-decreasing, the last numIndices; group code), then the
  // points. Optional (null for none) and kept as given: colours (colourDimension 3 or 4
  // values a point), colour indices (one a point), normals (three a point), normal indices.
  int setVisualPolylines(int dimension, int numIndices, int numRangeValues, const int* indices,
                         const int* ranges, const double* points, const float* colours,
                         const int* colourIndices, int colourDimension, const float* normals,
                         const int* normalIndices);
  // Polygons of `dimension` (2 or 3) values a vertex: numStarts primitive starts into the
  // vertex indices (from 0, non-decreasing, the last the index count), numTypeValues
  // primitive-type values, numVertices vertices, indices below numVertices. The flags and
  // the optional arrays (normals and colours three values a vertex, texture coordinates two,
  // extra one int) are kept as given.
  int setVisualPolygonData(int dimension, int numStarts, int numTypeValues, int numVertices,
                           const int* primitiveTypes, const int* starts, const int* indices,
                           bool flagA, bool flagB, bool flagC, const float* vertices,
                           const float* normals, const float* colours, const float* texCoords,
                           const int* extra);
  // Text placed with a glyph set (or a font) index, a box of six values, and values with
  // their count (0 and null for none); the last two kept as given.
  int addVisualTextData(int setIndex, const JtkString& text, const double box[6], int numValues,
                        const float* values, int flagA, int flagB);
  int setShowFlatToScreenOnly(int flag);

 protected:
  JtkPMIVisualEntity() = default;
  friend struct jtk_access;
};

// A polygon glyph (made by createGlyph) of dimension 2 or 3.
class JtkPMIPolygonGlyph : public JtkEntity {
 public:
  // A primitive of numVertices vertices, dimension values each.
  int addPrimitive(int primitiveType, int numVertices, const float* values);
  // [out] the dimension, the number of primitive index values (the starts closed by the
  // vertex count), of primitive types and of vertices. 1.
  int getInternals(int& dimension, int& numPrimIndices, int& numPrimTypes,
                   int& numVertices) const;

 protected:
  JtkPMIPolygonGlyph() = default;
  friend struct jtk_access;
};

class JtkPMIAnnotationOutline : public JtkEntity {
 public:
  int setType(int type, int visibility);
  int setStyle(int style, int visibility);
  int setThickness(double thickness, int visibility);
  int setColour(const JtkString& colour, int visibility);
  int setVisible(int visible, int visibility);
  int setWidth(int index, double width, int visibility);

 protected:
  JtkPMIAnnotationOutline() = default;
  friend struct jtk_access;
};

class JtkPMITextItem : public JtkEntity {
 public:
  int setString(const JtkString& text, int visibility);
  // [out] the text (empty until set). 1.
  int getString(JtkString& text) const;
  int setFormat(int format, int visibility);
  int setTextHeight(double height, int visibility);
  int setFont(const JtkString& font, int visibility);
  int setBold(int bold, int visibility);
  int setSpaceFactor(double factor, int visibility);
  int setLineFactor(double factor, int visibility);
  int setItalic(int italic, int visibility);
  int setItalicAngle(double angle, int visibility);
  int setTextColour(const JtkString& colour, int visibility);
  int setTextAspect(double aspect, int visibility);
  int setSymbol(int symbol, int visibility);
  int setLanguage(const JtkString& language, int visibility);
  int setTextThickness(int thickness, int visibility);
  int setUnderline(int underline, int visibility);
  int setTextOrigin(double x, double y, double z, int visibility);
  int setTextDirection(double x, double y, double z, int visibility);
  // Adds the item's outline (made when `outline` is null).
  int addOutline(JtkPMIAnnotationOutline*& outline);

 protected:
  JtkPMITextItem() = default;
  friend struct jtk_access;
};

class JtkPMIText : public JtkEntity {
 public:
  // Appends an item with `text` (made when `item` is null).
  int addItem(JtkPMITextItem*& item, const JtkString& text, int visibility);
  int numItems() const;
  JtkPMITextItem* getItem(int index) const;  // null out of range
  int setName(const JtkString& name, int visibility);
  int setTextHeight(double height, int visibility);
  double getTextHeight() const;  // 0 until set

 protected:
  JtkPMIText() = default;
  friend struct jtk_access;
};

// An annotation: presentation, outlines and leaders. Leader setters take the leader's index
// (below numLeaders) first.
class JtkPMIAnnotation : public JtkPMIVisualEntity {
 public:
  int setAccountabilityId(int id, int visibility);
  int setAttachmentType(int type, int visibility);
  int setBlanked(int blanked, int visibility);
  int setBold(int bold, int visibility);
  int setItalic(int italic, int visibility);
  int setFont(const JtkString& font, int visibility);
  int setUnits(int units, int visibility);
  int setCommaAsDecimal(int comma, int visibility);
  int setTextAspect(double aspect, int visibility);
  int setTextHeight(double height, int visibility);
  int setLineFactor(double factor, int visibility);
  int setSpaceFactor(double factor, int visibility);
  int setTextColour(const JtkString& colour, int visibility);
  int setTextThickness(int thickness, int visibility);
  int setJustification(int justification, int visibility);
  int setTextOrigin(double x, double y, double z, int visibility);
  int setTextDirection(double x, double y, double z, int visibility);
  // Adds an outline (made when `outline` is null).
  int addOutline(JtkPMIAnnotationOutline*& outline);
  int numOutlines() const;

  // Adds leader numLeaders().
  int addLeader();
  int numLeaders() const;
  // The leader's reference to the geometry it points at (kept by the annotation).
  int setLeaderReference(int leader, JtkPMIReference* reference, int visibility);
  int setLeaderTerminator(int leader, double x, double y, double z, int visibility);
  int setLeaderColour(int leader, const JtkString& colour, int visibility);
  int setLeaderArrowAngle(int leader, double angle, int visibility);
  int setLeaderArrowColour(int leader, const JtkString& colour, int visibility);
  int setLeaderArrowLength(int leader, double length, int visibility);
  int setLeaderArrowLineThickness(int leader, int thickness, int visibility);
  int setLeaderArrowLineType(int leader, int type, int visibility);
  int setLeaderArrowPlacement(int leader, int placement, int visibility);
  int setLeaderArrowType(int leader, int type, int visibility);
  int setLeaderDotDiameter(int leader, double diameter, int visibility);
  int setLeaderExtensionLineColour(int leader, const JtkString& colour, int visibility);
  int setLeaderExtensionLineExtension(int leader, double extension, int visibility);
  int setLeaderExtensionLineGap(int leader, double gap, int visibility);
  int setLeaderExtensionLineThickness(int leader, int thickness, int visibility);
  int setLeaderExtensionLineType(int leader, int type, int visibility);
  int setLeaderLineTextGap(int leader, double gap, int visibility);
  int setLeaderLineThickness(int leader, int thickness, int visibility);
  int setLeaderLineType(int leader, int type, int visibility);
  int setLeaderRadiusToCentre(int leader, double radius, int visibility);
  int setLeaderStubDirection(int leader, int direction, int visibility);
  int setLeaderStubLength(int leader, double length, int visibility);

 protected:
  JtkPMIAnnotation() = default;
  friend struct jtk_access;
};

// Dimensions (119) and ordinate dimensions (137). Dimension texts and dual dimension texts
// are slots: an add makes the next slot, the ...TextText call puts a text in slot `index`.
class JtkPMIDimension : public JtkPMIAnnotation {
 public:
  int setBasic(int basic, int visibility);
  int setProjected(int projected, int visibility);
  int setDocumentation(int documentation, int visibility);
  int setIsReference(int reference, int visibility);
  int setType(int type, int visibility);
  int setStandard(int standard, int visibility);
  int setAngleFormat(int format, int visibility);
  int setDimensionTrailingZero(int zero, int visibility);
  int setPrecision(int precision, int visibility);
  int setTolerancePrecision(int precision, int visibility);
  int setLowerDelta(double delta, int visibility);
  int setUpperDelta(double delta, int visibility);
  int setValue(double value, int visibility);
  int setDualPlacement(int placement, int visibility);
  int setDualType(int type, int visibility);
  int setDualPrecision(int precision, int visibility);
  int setDualTolerancePrecision(int precision, int visibility);
  int setDualUnit(const JtkString& unit, int visibility);
  int setToleranceDisplay(int display, int visibility);
  int setZeroToleranceDisplay(int display, int visibility);
  int setToleranceLeadingZero(int zero, int visibility);
  int setDimensionLeadingZero(int zero, int visibility);
  int addDimensionText();
  int addDimensionTextText(int index, JtkPMIText*& text);
  int numDimensionTexts() const;
  int addDualDimensionText();
  int addDualDimensionTextText(int index, JtkPMIText*& text);
  int numDualDimensionTexts() const;

 protected:
  JtkPMIDimension() = default;
  friend struct jtk_access;
};

class JtkPMIFeatureControlFrameDatumReference : public JtkEntity {
 public:
  int setModifier(int modifier, int visibility);
  int addFreeState(int visibility);
  int setLabel(const JtkString& label, int visibility);

 protected:
  JtkPMIFeatureControlFrameDatumReference() = default;
  friend struct jtk_access;
};

class JtkPMIFeatureControlFrameDatumGroup : public JtkEntity {
 public:
  // Appends a datum reference (made when `datum` is null).
  int addDatum(JtkPMIFeatureControlFrameDatumReference*& datum);

 protected:
  JtkPMIFeatureControlFrameDatumGroup() = default;
  friend struct jtk_access;
};

class JtkPMIFeatureControlFrameToleranceCompartment : public JtkEntity {
 public:
  // The primary, secondary and tertiary datum groups (made when `group` is null).
  int addPrimary(JtkPMIFeatureControlFrameDatumGroup*& group);
  int addSecondary(JtkPMIFeatureControlFrameDatumGroup*& group);
  int addTertiary(JtkPMIFeatureControlFrameDatumGroup*& group);
  int setValue(const JtkString& value, int visibility);
  int setPrecision(int precision, int visibility);
  int setProjected(int projected, int visibility);
  int setTangentPlane(int tangent, int visibility);
  int setZoneShape(int shape, int visibility);
  int setModifier(int modifier, int visibility);
  int addStatistical(int visibility);
  int addFreeState(int visibility);
  int setUnequal(int unequal, int visibility);
  int setProjectedValue(const JtkString& value, int visibility);
  int setUnequalValue(const JtkString& value, int visibility);

 protected:
  JtkPMIFeatureControlFrameToleranceCompartment() = default;
  friend struct jtk_access;
};

class JtkPMIFeatureControlFrame : public JtkPMIAnnotation {
 public:
  int setAllAround(int allAround, int visibility);
  int setMaxBonus(int bonus, int visibility);
  int setProfileType(int type, int visibility);
  int setProfileValue(double value, int visibility);
  int setCharacteristic(int characteristic, int visibility);
  // Appends a compartment (made when `compartment` is null).
  int addToleranceCompartment(JtkPMIFeatureControlFrameToleranceCompartment*& compartment);
  // Extra texts: slots as for dimension texts.
  int addFCFText();
  int addFCFTextText(int index, JtkPMIText*& text);
  int setFCFTextPosition(int index, int position, int visibility);

 protected:
  JtkPMIFeatureControlFrame() = default;
  friend struct jtk_access;
};

class JtkPMINote : public JtkPMIAnnotation {
 public:
  int setIdentifier(const JtkString& identifier, int visibility);
  int setRevision(const JtkString& revision, int visibility);
  // Adds a text (made when `text` is null); a text the note holds already is not added
  // again (the call is recorded and answers 1).
  int addText(JtkPMIText*& text);
  int numTexts() const;

 protected:
  JtkPMINote() = default;
  friend struct jtk_access;
};

class JtkPMIDatumFeatureSymbol : public JtkPMIAnnotation {
 public:
  int setIndividuallyApplied(int applied, int visibility);
  int setLabel(const JtkString& label, int visibility);

 protected:
  JtkPMIDatumFeatureSymbol() = default;
  friend struct jtk_access;
};

class JtkPMIDatumTarget : public JtkPMIAnnotation {
 public:
  int setMovable(int movable, int visibility);
  int setLabel(const JtkString& label, int visibility);
  int setIndex(long index, int visibility);
  int setInnerDiameter(double diameter, int visibility);
  int setType(int type, int visibility);
  int setDiameter(double diameter, int visibility);
  int setLength(double length, int visibility);
  int setWidth(double width, int visibility);

 protected:
  JtkPMIDatumTarget() = default;
  friend struct jtk_access;
};

class JtkPMISurfaceFinish : public JtkPMIAnnotation {
 public:
  int setStandard(int standard, int visibility);
  int setPrecision(int precision, int visibility);
  int setZeroToleranceDisplay(int display, int visibility);
  int setToleranceLeadingZero(int zero, int visibility);
  int setToleranceTrailingZero(int zero, int visibility);
  int setLowerDelta(double delta, int visibility);
  int setUpperDelta(double delta, int visibility);
  int setBottomExtensionLine(int line, int visibility);
  int setInvertText(int invert, int visibility);
  int setType(int type, int visibility);
  int setModifier(int modifier, int visibility);
  int setAllAround(int allAround, int visibility);
  int setMaxRoughness(const JtkString& value, int visibility);
  int setMinRoughness(const JtkString& value, int visibility);
  int setMachiningAllowance(const JtkString& value, int visibility);
  int setWavinessHeight(const JtkString& value, int visibility);
  int setRoughnessCutoff(const JtkString& value, int visibility);
  int setRoughnessSpacing(const JtkString& value, int visibility);
  int setLay(int lay, int visibility);

 protected:
  JtkPMISurfaceFinish() = default;
  friend struct jtk_access;
};

// Spot and line welds: the process text.
class JtkPMIWeld : public JtkPMIAnnotation {
 public:
  // Sets the process text (made when `text` is null), replacing an earlier one.
  int addProcessText(JtkPMIText*& text);
  JtkPMIText* getProcessText() const;  // null until added

 protected:
  JtkPMIWeld() = default;
  friend struct jtk_access;
};

class JtkPMISpotWeld : public JtkPMIWeld {
 public:
  int setType(int type, int visibility);
  int setPosition(double x, double y, double z, int visibility);
  int setNormalDirection(double x, double y, double z, int visibility);
  int setApproachDirection(double x, double y, double z, int visibility);
  int setClampingDirection(double x, double y, double z, int visibility);
  int setDiameter(double diameter, int visibility);

 protected:
  JtkPMISpotWeld() = default;
  friend struct jtk_access;
};

class JtkPMILineWeld : public JtkPMIWeld {
 protected:
  JtkPMILineWeld() = default;
  friend struct jtk_access;
};

// Model views, view sets, design groups and sections keep the references added to them.
class JtkPMIModelView : public JtkPMIVisualEntity {
 public:
  // A member (a PMI entity or a section) by reference; `flag` kept as given.
  int addMember(JtkPMIReference* member, int flag);
  int numMembers() const;
  // The view direction and the rotation about it (degrees).
  int setEyeDirection(double x, double y, double z, double angle);
  int setEyePosition(double x, double y, double z);
  int setTargetPoint(double x, double y, double z);
  // [out] as set (zeros until set). 1.
  int getEyeDirection(double& x, double& y, double& z, double& angle) const;
  int getEyePosition(double& x, double& y, double& z) const;
  int getTargetPoint(double& x, double& y, double& z) const;
  int setBClip(int clip);
  int setClipThickness(double thickness);
  int setBActive(int active);

 protected:
  JtkPMIModelView() = default;
  friend struct jtk_access;
};

class JtkPMIViewSet : public JtkPMIVisualEntity {
 public:
  // A model view by reference; `index` kept as given (-1: at the end).
  int addModelView(JtkPMIReference* view, int index);
  int numModelViews() const;

 protected:
  JtkPMIViewSet() = default;
  friend struct jtk_access;
};

class JtkPMIDesignGroup : public JtkPMIVisualEntity {
 public:
  // An entity by reference; `reason` kept as given (14 a member).
  int addEntity(JtkReference* entity, int reason);
  int numEntities() const;

 protected:
  JtkPMIDesignGroup() = default;
  friend struct jtk_access;
};

class JtkPMISection : public JtkPMIVisualEntity {
 public:
  int setPosition(double x, double y, double z, int visibility);
  int setNormal(double x, double y, double z, int visibility);

 protected:
  JtkPMISection() = default;
  friend struct jtk_access;
};

// Coordinate frames (152); reference points and planes below.
class JtkPMIReferenceGeometry : public JtkPMIVisualEntity {
 public:
  int setCoordinateFrame(const double origin[3], const double xAxis[3], const double yAxis[3]);

 protected:
  JtkPMIReferenceGeometry() = default;
  friend struct jtk_access;
};

class JtkPMIReferencePoint : public JtkPMIReferenceGeometry {
 public:
  int setPoint(double x, double y, double z);

 protected:
  JtkPMIReferencePoint() = default;
  friend struct jtk_access;
};

class JtkPMIReferencePlane : public JtkPMIReferenceGeometry {
 public:
  // Four corner points, twelve values.
  int setPlane(const double corners[12]);

 protected:
  JtkPMIReferencePlane() = default;
  friend struct jtk_access;
};

// ---- factories ----

class JtkEntityFactory {
 public:
  static JtkAssembly* createAssembly(const JtkString& name);
  // `flag` is kept as given (the writers pass 0).
  static JtkPart* createPart(const JtkString& name, int flag);
  static JtkInstance* createInstance(const JtkString& name, JtkHierarchy* node);

  static JtkBrep* createBrep(int id);
  static JtkRegion* createRegion(int id);
  static JtkShell* createShell(int id);
  static JtkFace* createFace(int id);
  static JtkLoop* createLoop(int id);
  static JtkCoedge* createCoedge(int id);
  static JtkEdge* createEdge(int id);
  static JtkWire* createWire(int id);

  // Degree at least 0 (above JtkMAX_DEGREE is kept and flagged), count at least degree + 1.
  static JtkXYZCurve* createXYZCurve(int degree, int numControlPoints);
  static JtkUVCurve* createUVCurve(int degree, int numControlPoints);
  static JtkNURBSSurface* createNURBSSurface(int degreeU, int degreeV, int countU, int countV);

  static JtkPolygonSet* createPolygonSet(int normalBinding, int colourBinding,
                                         int textureBinding);
  static JtkTriStripSet* createTriStripSet(int normalBinding, int colourBinding,
                                           int textureBinding);
  static JtkTriStripSet* createTriStripSet(int normalBinding, int colourBinding,
                                           int textureBinding, int flagBinding);
  static JtkTriStripSet* createTriStripSet(JtkVertexPool* pool);
  static JtkLineStripSet* createLineStripSet(int normalBinding, int colourBinding,
                                             int textureBinding);
  static JtkPointSet* createPointSet(int normalBinding, int colourBinding);
  static JtkCylinderSet* createCylinderSet(int colourBinding, int textureBinding);
  static JtkVertexPool* createVertexPool(int normalBinding, int colourBinding,
                                         const int textureBindings[8]);
  static JtkTessAssociation* createTessAssociation();
  static JtkTessGroup* createTessGroup();
  static JtkTexImage* createTexImage(int textureType);
  // A description of an image file: null when no readable file is at the path.
  static JtkTexImageDescription* createTexImageDescription(const JtkString& path);
  static JtkTexImageDescription* createTexImageDescription();
  static JtkMaterial* createMaterial();
  static JtkEntityList* createEntityList(int size);

  // A PMI entity of `type` on a part or an assembly, last in its PMI list (the node holds
  // it): 119 and 137 JtkPMIDimension, 121 JtkPMISurfaceFinish, 122
  // JtkPMIFeatureControlFrame, 123 JtkPMIDatumFeatureSymbol, 124 JtkPMIDatumTarget, 125
  // JtkPMISpotWeld, 126 JtkPMILineWeld, 131 JtkPMINote, 143 JtkPMIModelView, 146
  // JtkPMIDesignGroup, 147 JtkPMIViewSet, 149 JtkPMIReferencePoint, 151
  // JtkPMIReferencePlane, 152 JtkPMIReferenceGeometry, 153 JtkPMIAnnotation, 154
  // JtkPMISection. Null for any other type or no node.
  static JtkPMIEntity* createPMI(int type, JtkUnitHierarchy* node);
  // A polygon glyph: type 118, dimension 2 or 3; null otherwise.
  static JtkPMIPolygonGlyph* createGlyph(int type, int dimension);
  static JtkPMIText* createPMIText();
  static JtkReference* createReference();
  static JtkPMIReference* createPMIReference();

  // Frees a text handed out by the toolkit. 1, or 0 for anything else (nothing freed).
  static int deleteMemory(void* text);
  // The JT file version code of the output (13-18 JT 9.0-9.5, 19 JT 10.0, higher later).
  static int fileVersion();
};

// The output of a product. The stand-in writes, in place of the JT file, the session as its
// dump (standin.h) to "<name>.jtdump", under a temporary name renamed over the file when
// whole.
class JtkCADExporter {
 public:
  // root: the product's top node. 1, or 0 for no root or a file that could not be written
  // (an earlier file of that name is left as it was).
  static int exportProduct(JtkHierarchy* root, const JtkString& name);
};

class JtkXTEntityFactory {
 public:
  // The units of XT bodies (5, as the writers pass). [out] status 1. 1.
  static int setUnits(int units, int& status);
};
