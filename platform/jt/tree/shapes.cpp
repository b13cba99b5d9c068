// Tessellated shapes, vertex pools, tessellation groups and associations, texture images
// and materials.

#include <sys/stat.h>
#include <unistd.h>

#include "platform/jt/core/state.h"

namespace {

// Builds the argument text of a factory call: 1, 0, 2 becomes "(1, 0, 2)", and an empty list
// becomes "()".
std::string ints_head(std::initializer_list<int> v) {
  std::string s = "(";
  for (int x : v) {
    // The string holds more than the opening bracket only after the first number, so no comma
    // precedes that one.
    if (s.size() > 1) s += ", ";
    s += std::to_string(x);
  }
  return s + ")";
}

// Shared body of the shape factories that take bindings. The bindings are stored in argument order
// and later read by position, so a position's meaning depends on the class: a point set starts
// with the normal binding, a cylinder set with the colour binding.
template <class T>
T* make_shape(const char* method, int type, std::initializer_list<int> bindings) {
  jtk_call c(method);
  for (int b : bindings) c.i(b);
  if (c.fired()) return c.none<T>();
  T* e = jtk_access::make<T>(type, ints_head(bindings));
  jtk_access::of(e)->bindings.assign(bindings.begin(), bindings.end());
  return c.made(e);
}

// A value array with its count: null with 0, or count values in items of `step`.
int array_fits(const float* v, int n, int step) {
  // A count of 0 passes without looking at the pointer, which makes the array optional. Otherwise
  // only whole items fit: with step 3, 6 values pass and 7 do not.
  if (n == 0) return 1;
  return v && n > 0 && n % step == 0;
}

// Gives a shape its material, attached as shared. Null is refused, and setting the material
// already held changes no link but is still recorded.
int set_shared(jtk_call& c, JtkEntity* self, JtkEntity* material) {
  c.e(material);
  if (c.fired()) return c.done(c.armed());
  jtk_data* d = jtk_access::of(self);
  if (!material) return c.done(0);
  if (material != d->material) {
    // Attached before the old material is released, so a refusal leaves the shape with the one it
    // had.
    if (!jtk_attach(self, material, 1)) return c.done(0);
    JtkEntity* old = d->material;
    d->material = material;
    jtk_detach(self, old);
  }
  c.record(self);
  return c.done(1);
}

}  // namespace

// ---- factories ----

JtkPolygonSet* JtkEntityFactory::createPolygonSet(int normalBinding, int colourBinding,
                                                  int textureBinding) {
  return make_shape<JtkPolygonSet>("JtkEntityFactory::createPolygonSet", JtkPOLYGONSET,
                                   {normalBinding, colourBinding, textureBinding});
}

JtkTriStripSet* JtkEntityFactory::createTriStripSet(int normalBinding, int colourBinding,
                                                    int textureBinding) {
  return make_shape<JtkTriStripSet>("JtkEntityFactory::createTriStripSet", JtkTRISTRIPSET,
                                    {normalBinding, colourBinding, textureBinding});
}

// Same shape type as the overload above, but with a fourth binding for flags, so its bindings list
// has four entries instead of three.
JtkTriStripSet* JtkEntityFactory::createTriStripSet(int normalBinding, int colourBinding,
                                                    int textureBinding, int flagBinding) {
  return make_shape<JtkTriStripSet>("JtkEntityFactory::createTriStripSet", JtkTRISTRIPSET,
                                    {normalBinding, colourBinding, textureBinding, flagBinding});
}

// Makes a strip set whose vertices come from a pool. It stores the pool in link and no bindings.
// That link decides which addPrimitive works later: strips given by index need it, and strips
// given as vertex arrays are refused because of it.
JtkTriStripSet* JtkEntityFactory::createTriStripSet(JtkVertexPool* pool) {
  jtk_call c("JtkEntityFactory::createTriStripSet");
  c.e(pool);
  if (c.fired() || !pool) return c.none<JtkTriStripSet>();
  auto* e = jtk_access::make<JtkTriStripSet>(JtkTRISTRIPSET, "(" + jtk_ref(pool) + ")");
  // Pools may be shared by several shapes, each holding it.
  jtk_attach(e, pool, 1);
  jtk_access::of(e)->link = pool;
  return c.made(e);
}

JtkLineStripSet* JtkEntityFactory::createLineStripSet(int normalBinding, int colourBinding,
                                                      int textureBinding) {
  return make_shape<JtkLineStripSet>("JtkEntityFactory::createLineStripSet", JtkLINESTRIPSET,
                                     {normalBinding, colourBinding, textureBinding});
}

JtkPointSet* JtkEntityFactory::createPointSet(int normalBinding, int colourBinding) {
  return make_shape<JtkPointSet>("JtkEntityFactory::createPointSet", JtkPOINTSET,
                                 {normalBinding, colourBinding});
}

JtkCylinderSet* JtkEntityFactory::createCylinderSet(int colourBinding, int textureBinding) {
  return make_shape<JtkCylinderSet>("JtkEntityFactory::createCylinderSet", JtkCYLINDERSET,
                                    {colourBinding, textureBinding});
}

// Takes exactly 8 texture bindings, as the array is read to that length; a null array gives none.
JtkVertexPool* JtkEntityFactory::createVertexPool(int normalBinding, int colourBinding,
                                                  const int textureBindings[8]) {
  jtk_call c("JtkEntityFactory::createVertexPool");
  c.i(normalBinding).i(colourBinding).iv(textureBindings, 8);
  if (c.fired() || !textureBindings) return c.none<JtkVertexPool>();
  std::string head = "(" + std::to_string(normalBinding) + ", " + std::to_string(colourBinding) + ", [";
  // The eight numbers are separated by spaces inside square brackets, unlike the comma-separated
  // arguments before them.
  for (int k = 0; k < 8; ++k) head += (k ? " " : "") + std::to_string(textureBindings[k]);
  auto* e = jtk_access::make<JtkVertexPool>(JtkVERTEXPOOL, head + "])");
  jtk_data* d = jtk_access::of(e);
  // The list ends up with 10 entries: normal, colour, then the 8 texture bindings from position 2
  // on.
  d->bindings = {normalBinding, colourBinding};
  d->bindings.insert(d->bindings.end(), textureBindings, textureBindings + 8);
  return c.made(e);
}

JtkTessAssociation* JtkEntityFactory::createTessAssociation() {
  jtk_call c("JtkEntityFactory::createTessAssociation");
  if (c.fired()) return c.none<JtkTessAssociation>();
  return c.made(jtk_access::make<JtkTessAssociation>(JtkTESSASSOCIATION, "()"));
}

JtkTessGroup* JtkEntityFactory::createTessGroup() {
  jtk_call c("JtkEntityFactory::createTessGroup");
  if (c.fired()) return c.none<JtkTessGroup>();
  return c.made(jtk_access::make<JtkTessGroup>(JtkTESSGROUP, "()"));
}

JtkTexImage* JtkEntityFactory::createTexImage(int textureType) {
  jtk_call c("JtkEntityFactory::createTexImage");
  c.i(textureType);
  if (c.fired()) return c.none<JtkTexImage>();
  return c.made(jtk_access::make<JtkTexImage>(JtkTEXIMAGE, ints_head({textureType})));
}

JtkTexImageDescription* JtkEntityFactory::createTexImageDescription(const JtkString& path) {
  jtk_call c("JtkEntityFactory::createTexImageDescription");
  c.s(path.bytes());
  if (c.fired()) return c.none<JtkTexImageDescription>();
  // The image is read when the file is written; here it must be a readable regular file.
  struct stat st {};
  const std::string& p = path.bytes();
  // The order matters. c_str() ends at the first NUL for stat and access, so a path with an
  // embedded NUL would be tested as a shorter one; it is refused before either call. stat follows
  // symbolic links, so a link to a regular file passes, while a directory does not.
  if (p.empty() || p.find('\0') != std::string::npos || ::stat(p.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode) || ::access(p.c_str(), R_OK) != 0)
    return c.none<JtkTexImageDescription>();
  auto* e = jtk_access::make<JtkTexImageDescription>(JtkTEXIMAGEDESCRIPTION,
                                                     "(" + jtk_quote(p) + ")");
  jtk_access::of(e)->path = p;
  return c.made(e);
}

// Makes a description without a path, so no file is looked at here.
JtkTexImageDescription* JtkEntityFactory::createTexImageDescription() {
  jtk_call c("JtkEntityFactory::createTexImageDescription");
  if (c.fired()) return c.none<JtkTexImageDescription>();
  return c.made(jtk_access::make<JtkTexImageDescription>(JtkTEXIMAGEDESCRIPTION, "()"));
}

JtkMaterial* JtkEntityFactory::createMaterial() {
  jtk_call c("JtkEntityFactory::createMaterial");
  if (c.fired()) return c.none<JtkMaterial>();
  return c.made(jtk_access::make<JtkMaterial>(JtkMATERIAL, "()"));
}

// ---- shapes ----

int JtkShape::setMaterial(JtkMaterial* material) {
  // The name is built from the stored type, so the call is made under the concrete shape class and
  // not under JtkShape.
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::setMaterial").c_str(), this);
  return set_shared(c, this, material);
}

// Images go into the shape's items list, attached with 0 and not as shared like the material.
// Several can be added, and they keep their order.
int JtkShape::addTexImage(JtkTexImage* image) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::addTexImage").c_str(), this);
  c.e(image);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_attach(this, image, 0)) return c.done(0);
  d_->items.push_back(image);
  c.record(this);
  return c.done(1);
}

int JtkShape::numPrimitives() const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::numPrimitives").c_str(), this);
  if (c.fired()) return c.done(c.armed());
  // One entry exists per successful addPrimitive call, so a strip of many triangles counts as 1.
  return c.done(static_cast<int>(d_->primitives.size()));
}

namespace {
// Shared body of both vertex array overloads. Counts are numbers of floats, not of vertices or
// normals. Everything is checked before the primitive is stored, so a refused call leaves the
// shape unchanged.
int add_vertex_primitive(JtkEntity* self, const char* what, const float* vertices,
                         int numVertices, const int* flags, int with_flags,
                         const float* normals, int numNormals, const float* colours,
                         int numColours, const float* texCoords, int numTexCoords) {
  jtk_data* d = jtk_access::of(self);
  jtk_call c(("Jtk" + jtk_class_name(d->type) + "::" + what).c_str(), self);
  // The flags array comes without a count, so its length is derived here: 12 floats are 4 vertices
  // and 4 flags. A count that is not a positive multiple of 3 gives 0, which the check below
  // refuses.
  const int nv = numVertices > 0 && numVertices % 3 == 0 ? numVertices / 3 : 0;
  c.fv(vertices, numVertices).i(numVertices);
  if (with_flags) c.iv(flags, nv);
  c.fv(normals, numNormals).i(numNormals).fv(colours, numColours).i(numColours);
  c.fv(texCoords, numTexCoords).i(numTexCoords);
  if (c.fired()) return c.done(c.armed());
  // Vertices are required; normals and colours are optional in threes and texture coordinates in
  // twos. Flags must be present only for the overload that takes them.
  if (!vertices || nv == 0 || (with_flags && !flags) || !array_fits(normals, numNormals, 3) ||
      !array_fits(colours, numColours, 3) || !array_fits(texCoords, numTexCoords, 2) ||
      (d->link && d->type == JtkTRISTRIPSET))  // a pool's strips go by index
    return c.done(0);
  // Only the coordinates are copied into the shape, which is what getVertices returns later. The
  // other arrays are checked and passed to c.
  d->primitives.emplace_back(vertices, vertices + numVertices);
  c.record(self);
  return c.done(1);
}
}  // namespace

int JtkVertexShape::addPrimitive(const float* vertices, int numVertices, const float* normals,
                                 int numNormals, const float* colours, int numColours,
                                 const float* texCoords, int numTexCoords) {
  return add_vertex_primitive(this, "addPrimitive", vertices, numVertices, nullptr, 0, normals,
                              numNormals, colours, numColours, texCoords, numTexCoords);
}

// Passing 1 after the flags makes them mandatory: a null vertexFlags is refused here, while the
// overload above passes null and 0.
int JtkVertexShape::addPrimitive(const float* vertices, int numVertices, const int* vertexFlags,
                                 const float* normals, int numNormals, const float* colours,
                                 int numColours, const float* texCoords, int numTexCoords) {
  return add_vertex_primitive(this, "addPrimitive", vertices, numVertices, vertexFlags, 1,
                              normals, numNormals, colours, numColours, texCoords, numTexCoords);
}

// Hands out a pointer into the shape's own storage and not a copy, so the caller must not free it
// or use it after the shape is gone. numVertices is again a count of floats: 12 for 4 vertices.
int JtkVertexShape::getVertices(int index, const float*& vertices, int& numVertices) const {
  jtk_call c(("Jtk" + jtk_class_name(d_->type) + "::getVertices").c_str(), this);
  c.i(index);
  // Cleared before any exit, so a stopped call or a bad index leaves null and 0.
  vertices = nullptr;
  numVertices = 0;
  if (c.fired()) return c.done(c.armed());
  if (index < 0 || index >= static_cast<int>(d_->primitives.size())) return c.done(0);
  vertices = d_->primitives[index].data();
  numVertices = static_cast<int>(d_->primitives[index].size());
  return c.done(1);
}

// Adds a strip by looking up pool vertices and copying their coordinates at once. The vertices
// must therefore be in the pool before this call. Works only on a set created from a pool.
int JtkTriStripSet::addPrimitive(const int* indices, int numIndices) {
  jtk_call c("JtkTriStripSet::addPrimitive", this);
  c.iv(indices, numIndices).i(numIndices);
  if (c.fired()) return c.done(c.armed());
  const jtk_data* pool = jtk_access::of(d_->link);
  if (!pool || !indices || numIndices <= 0) return c.done(0);
  // The pool is a flat array with three floats per vertex, so 12 floats give a size of 4 and valid
  // indexes 0 to 3.
  const int size = static_cast<int>(pool->pool_vertices.size() / 3);
  std::vector<float> vertices;
  for (int k = 0; k < numIndices; ++k) {
    // One bad index ends the call while the coordinates are still in the local vector, so no
    // partial strip is stored.
    if (indices[k] < 0 || indices[k] >= size) return c.done(0);
    // Index 2 starts at float 6 and covers floats 6 to 8.
    const float* v = pool->pool_vertices.data() + 3 * indices[k];
    vertices.insert(vertices.end(), v, v + 3);
  }
  // Stored in the same form as primitives from vertex arrays, so counting and reading need not
  // know where a strip came from.
  d_->primitives.push_back(std::move(vertices));
  c.record(this);
  return c.done(1);
}

int JtkLineStripSet::setLineStyle(int pattern, float width) {
  jtk_call c("JtkLineStripSet::setLineStyle", this);
  c.i(pattern).f(width);
  if (c.fired()) return c.done(c.armed());
  c.record(this);
  return c.done(1);
}

int JtkPointSet::getBindings(int& normalBinding, int& colourBinding, int& textureBinding) const {
  jtk_call c("JtkPointSet::getBindings", this);
  // All three are zeroed first. A point set is created with two bindings only, so textureBinding
  // stays 0 even on success.
  normalBinding = colourBinding = textureBinding = 0;
  if (c.fired()) return c.done(c.armed());
  normalBinding = d_->bindings[0];
  colourBinding = d_->bindings[1];
  return c.done(1);
}

int JtkCylinderSet::addPrimitive(const float* start, int numStart, const float* params,
                                 int numParams, const float* colour, int numColour) {
  jtk_call c("JtkCylinderSet::addPrimitive", this);
  c.fv(start, numStart).i(numStart).fv(params, numParams).i(numParams);
  c.fv(colour, numColour).i(numColour);
  if (c.fired()) return c.done(c.armed());
  // Needs exactly 3 start values and 5 parameters for one cylinder. The colour is either left out
  // with count 0 or given as 3 values.
  if (!start || numStart != 3 || !params || numParams != 5 ||
      !(numColour == 0 || (colour && numColour == 3)))
    return c.done(0);
  // The start point alone is stored; this one entry is what makes numPrimitives count the
  // cylinder.
  d_->primitives.emplace_back(start, start + 3);
  c.record(this);
  return c.done(1);
}

// ---- pools, groups, associations ----

int JtkVertexPool::addVertices(const float* vertices, int numVertices, const float* normals,
                               int numNormals, const float* colours, int numColours,
                               int& first) {
  jtk_call c("JtkVertexPool::addVertices", this);
  c.fv(vertices, numVertices).i(numVertices).fv(normals, numNormals).i(numNormals);
  c.fv(colours, numColours).i(numColours);
  // Set before any exit, so each failure leaves -1, which is not a valid pool index.
  first = -1;
  if (c.fired()) return c.done(c.armed());
  if (!vertices || numVertices <= 0 || numVertices % 3 != 0 ||
      !array_fits(normals, numNormals, 3) || !array_fits(colours, numColours, 3))
    return c.done(0);
  // Taken before the insert, when the size still shows the old end: a pool of 12 floats gives 4,
  // and the new vertices are numbered from 4 on.
  first = static_cast<int>(d_->pool_vertices.size() / 3);
  d_->pool_vertices.insert(d_->pool_vertices.end(), vertices, vertices + numVertices);
  c.record(this);
  return c.done(1);
}

int JtkVertexPool::numVertices() const {
  jtk_call c("JtkVertexPool::numVertices", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->pool_vertices.size() / 3));
}

// The group refers to its shape through jtk_refer and does not attach it, since the shape belongs
// to a part through addShape.
int JtkTessGroup::setShape(JtkShape* shape) {
  jtk_call c("JtkTessGroup::setShape", this);
  c.e(shape);
  if (c.fired()) return c.done(c.armed());
  if (!shape) return c.done(0);
  if (shape != d_->link) {
    JtkEntity* old = d_->link;
    d_->link = shape;
    // The new reference is taken before the old one is dropped.
    jtk_refer(this, shape);
    jtk_unrefer(this, old);
  }
  c.record(this);
  return c.done(1);
}

int JtkTessGroup::addPrimitiveIndex(int index) {
  jtk_call c("JtkTessGroup::addPrimitiveIndex", this);
  c.i(index);
  if (c.fired()) return c.done(c.armed());
  // Only negative indexes are refused here, because the shape may be set later or still gain
  // primitives. The upper bound is checked in applyToPart.
  if (index < 0) return c.done(0);
  d_->indices.push_back(index);
  c.record(this);
  return c.done(1);
}

int JtkTessAssociation::addGroup(JtkTessGroup* group) {
  jtk_call c("JtkTessAssociation::addGroup", this);
  c.e(group);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_attach(this, group, 0)) return c.done(0);
  d_->items.push_back(group);
  c.record(this);
  return c.done(1);
}

// Ties the association to a part once its groups are complete. Order of calls: add the shapes to
// the part, give each group its shape and indexes, add the groups, then apply. All checks come
// before the attach, so a refusal changes nothing.
int JtkTessAssociation::applyToPart(JtkPart* part) {
  jtk_call c("JtkTessAssociation::applyToPart", this);
  c.e(part);
  if (c.fired()) return c.done(c.armed());
  // An association that already has a holder is refused, so it can be applied once and not to a
  // second part.
  if (!part || !d_->holders.empty()) return c.done(0);
  const jtk_data* pd = jtk_access::of(part);
  for (JtkEntity* g : d_->items) {
    const jtk_data* gd = jtk_access::of(g);
    const jtk_data* sd = jtk_access::of(gd->link);
    // A group whose shape was never set makes the whole call fail.
    if (!sd) return c.done(0);
    bool in_part = false;
    // Compares shapes by pointer and ignores the level, so the shape may sit in any level of this
    // part.
    for (const auto& s : pd->shapes) in_part = in_part || s.second == gd->link;
    if (!in_part) return c.done(0);
    // With 3 primitives in the shape, indexes 0 to 2 pass and 3 fails. Negative ones were already
    // refused when they were added.
    for (int k : gd->indices)
      if (k >= static_cast<int>(sd->primitives.size())) return c.done(0);
  }
  // The part becomes the holder and the association the child, the reverse of the object the
  // method is called on.
  if (!jtk_attach(part, this, 0)) return c.done(0);
  c.record(this);
  return c.done(1);
}

// ---- textures, materials ----

int JtkTexImageDescription::getPath(JtkString& path) const {
  jtk_call c("JtkTexImageDescription::getPath", this);
  if (c.fired()) return c.done(c.armed());
  path = JtkString(d_->path.data(), static_cast<int>(d_->path.size()));
  return c.done(1);
}

// The channel goes to c and the call is recorded; this method writes no field and checks no range.
int JtkTexImage::setChannel(int channel) {
  jtk_call c("JtkTexImage::setChannel", this);
  c.i(channel);
  if (c.fired()) return c.done(c.armed());
  c.record(this);
  return c.done(1);
}

// An image keeps one description in link. Null is refused, and setting the same one again leaves
// the link alone but is recorded.
int JtkTexImage::setImageDescription(JtkTexImageDescription* description) {
  jtk_call c("JtkTexImage::setImageDescription", this);
  c.e(description);
  if (c.fired()) return c.done(c.armed());
  if (!description) return c.done(0);
  if (description != d_->link) {
    // Attached with 0, not as shared. The old description is detached only after this succeeds, so
    // a refusal keeps it.
    if (!jtk_attach(this, description, 0)) return c.done(0);
    JtkEntity* old = d_->link;
    d_->link = description;
    jtk_detach(this, old);
  }
  c.record(this);
  return c.done(1);
}

int JtkTexImage::setTextureMode(int mode) {
  jtk_call c("JtkTexImage::setTextureMode", this);
  c.i(mode);
  if (c.fired()) return c.done(c.armed());
  c.record(this);
  return c.done(1);
}

namespace {
// Common body of the four colour setters, which differ only in the method name they pass. It
// expects four floats and refuses null; the values are not limited to a range.
int set_colour(JtkEntity* self, const char* method, const float* rgba) {
  jtk_call c(method, self);
  c.fv(rgba, 4);
  if (c.fired()) return c.done(c.armed());
  if (!rgba) return c.done(0);
  c.record(self);
  return c.done(1);
}
}  // namespace

int JtkMaterial::setAmbientColour(const float rgba[4]) {
  return set_colour(this, "JtkMaterial::setAmbientColour", rgba);
}
int JtkMaterial::setDiffuseColour(const float rgba[4]) {
  return set_colour(this, "JtkMaterial::setDiffuseColour", rgba);
}
int JtkMaterial::setSpecularColour(const float rgba[4]) {
  return set_colour(this, "JtkMaterial::setSpecularColour", rgba);
}
int JtkMaterial::setEmissionColour(const float rgba[4]) {
  return set_colour(this, "JtkMaterial::setEmissionColour", rgba);
}
// Takes a single float by value, so there is no pointer to check and the call is recorded unless
// fired() stops it.
int JtkMaterial::setShininess(float shininess) {
  jtk_call c("JtkMaterial::setShininess", this);
  c.f(shininess);
  if (c.fired()) return c.done(c.armed());
  c.record(this);
  return c.done(1);
}
