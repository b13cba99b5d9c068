#pragma once
// Our own stand-in for the JT toolkit, as strake's JT writers call it: the product structure
// (assemblies, parts, instances), B-rep topology and NURBS geometry, wires, tessellated
// shapes, vertex pools, tessellation groups, texture images and materials. Only jt/,
// programs/strake/, tests (with their support and fuzz targets) and the stand-in itself
// include it.
//
// Conventions shared by every class:
// - Entities are made only by the static calls of JtkEntityFactory and are never deleted
//   by their user. A new entity holds one reference for its maker; a parent (the entity it
//   is added to or set on) holds one more. `unref` gives up a reference that is not a
//   parent's: an entity nobody else holds is freed, one that is held stays. jtk_reset (in
//   standin.h), or the end of the program, frees everything.
// - Every call, queries included, goes to the stand-in's call log and can be answered by an
//   armed fault (standin.h).
// - Topology calls take the entity's JT id, -1 for none. Geometry calls take degrees and
//   control-point counts. Binding numbers are kept as given; what they mean is not read.
// - Results are ints: 1 for success, 0 for a call refused (nothing changed). Calls that
//   hand out an entity give null when they cannot.
// - An entity belongs to one parent; a second parent is refused (a face in two shells).
//   Materials and vertex pools are the exception: any number of entities may share one.
// - Knot vectors hold control-point count + degree + 1 non-decreasing values; control
//   points pass as count × dimension values, dimension 3 (x, y, z) or 4 (x·w, y·w, z·w, w);
//   a UV curve's points are (u, v, w), dimension 3. Other sizes are refused.
// - Arrays of vertices, normals and colours pass as floats, three per item, with their
//   value counts (a triangle: 9 vertex values); texture coordinates two per vertex.
// - Texts handed out by the toolkit (JtkString::getString) are freed with
//   JtkEntityFactory::deleteMemory.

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

 protected:
  JtkHierarchy() = default;
  friend struct jtk_access;
};

class JtkAssembly : public JtkHierarchy {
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

class JtkPart : public JtkHierarchy {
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

  // Frees a text handed out by the toolkit. 1, or 0 for anything else (nothing freed).
  static int deleteMemory(void* text);
  // The JT file version code of the output (13-18 JT 9.0-9.5, 19 JT 10.0, higher later).
  static int fileVersion();
};

class JtkXTEntityFactory {
 public:
  // The units of XT bodies (5, as the writers pass). [out] status 1. 1.
  static int setUnits(int units, int& status);
};
