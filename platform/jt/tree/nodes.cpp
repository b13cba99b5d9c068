// The product structure: assemblies, parts and instances, and what a part holds.

#include <algorithm>

#include "platform/jt/core/state.h"

namespace {

// Unchecked cast as well: an assembly's items are its child nodes and a part's are its wires, and
// each list is read back as the type its add method took. The unnamed namespace keeps this
// template local to the file, so the same name elsewhere does not clash.
template <class T>
T* item_at(jtk_call& c, const std::vector<JtkEntity*>& items, int index) {
  c.i(index);
  // An index equal to the size is already out of range, so an empty list gives none for any index.
  if (c.fired() || index < 0 || index >= static_cast<int>(items.size())) return c.none<T>();
  return c.made(static_cast<T*>(items[index]));
}

// Common end of the three node factories. Callers have to finish their checks first, because a
// node index is drawn here for each node made; a refused creation therefore uses none up.
template <class T>
T* make_node(jtk_call& c, int type, const std::string& name, const std::string& head) {
  T* n = jtk_access::make<T>(type, head);
  jtk_data* d = jtk_access::of(n);
  d->name = name;
  d->node_index = jtk_next_node_index();
  return c.made(n);
}

// Accepts a null data pointer as "not a node", so callers need no null test of their own on the
// data. The decision rests on the stored type, not on the static type of the pointer.
int is_node(const jtk_data* d) {
  return d && (d->type == JtkASSEMBLY || d->type == JtkPART || d->type == JtkINSTANCE);
}

}  // namespace

JtkAssembly* JtkEntityFactory::createAssembly(const JtkString& name) {
  jtk_call c("JtkEntityFactory::createAssembly");
  c.s(name.bytes());
  if (c.fired()) return c.none<JtkAssembly>();
  // The name goes in twice: raw as the node's name, and quoted as the argument text of the
  // creation call.
  return make_node<JtkAssembly>(c, JtkASSEMBLY, name.bytes(), "(" + jtk_quote(name.bytes()) + ")");
}

JtkPart* JtkEntityFactory::createPart(const JtkString& name, int flag) {
  jtk_call c("JtkEntityFactory::createPart");
  c.s(name.bytes()).i(flag);
  if (c.fired()) return c.none<JtkPart>();
  JtkPart* p = make_node<JtkPart>(
      c, JtkPART, name.bytes(), "(" + jtk_quote(name.bytes()) + ", " + std::to_string(flag) + ")");
  jtk_access::of(p)->flag = flag;
  return p;
}

JtkInstance* JtkEntityFactory::createInstance(const JtkString& name, JtkHierarchy* node) {
  jtk_call c("JtkEntityFactory::createInstance");
  c.s(name.bytes()).e(node);
  // The target has to be an existing assembly, part or instance, so an instance may point to
  // another instance. The check comes before make_node, and a refused call creates nothing.
  if (c.fired() || !is_node(jtk_access::of(node))) return c.none<JtkInstance>();
  JtkInstance* in = make_node<JtkInstance>(
      c, JtkINSTANCE, name.bytes(), "(" + jtk_quote(name.bytes()) + ", " + jtk_ref(node) + ")");
  // The target is linked through jtk_refer and not through jtk_attach, which addChild uses to
  // place a node under its parent.
  jtk_access::of(in)->link = node;
  jtk_refer(in, node);
  return in;
}

// ---- every node ----

int JtkHierarchy::getName(JtkString& name) const {
  jtk_call c("JtkHierarchy::getName", this);
  if (c.fired()) return c.done(c.armed());
  // The length is passed along with the data, so the end of the name does not depend on a
  // terminator. On a stopped call the caller's string stays as it was.
  name = JtkString(d_->name.data(), static_cast<int>(d_->name.size()));
  return c.done(1);
}

int JtkHierarchy::getId() const {
  return jtk_get_int("JtkHierarchy::getId", this, d_->node_id);
}

int JtkHierarchy::setId(int id) {
  return jtk_set_int("JtkHierarchy::setId", this, d_->node_id, id);
}

// The parent is the first holder, the same entry that addChild follows upwards. The cast is
// unchecked and relies on that holder being an assembly. A node without holders gives none.
JtkAssembly* JtkHierarchy::getParent() const {
  jtk_call c("JtkHierarchy::getParent", this);
  if (c.fired() || d_->holders.empty()) return c.none<JtkAssembly>();
  return c.made(static_cast<JtkAssembly*>(d_->holders.front()));
}

int JtkHierarchy::getFileName(JtkString& name) const {
  jtk_call c("JtkHierarchy::getFileName", this);
  if (c.fired()) return c.done(c.armed());
  name = JtkString(d_->file_name.data(), static_cast<int>(d_->file_name.size()));
  return c.done(1);
}

int JtkHierarchy::setFileName(const JtkString& name) {
  jtk_call c("JtkHierarchy::setFileName", this);
  c.s(name.bytes());
  if (c.fired()) return c.done(c.armed());
  d_->file_name = name.bytes();
  c.record(this);
  return c.done(1);
}

int JtkHierarchy::addProperty(const JtkString& key, const JtkString& value) {
  jtk_call c("JtkHierarchy::addProperty", this);
  c.s(key.bytes()).s(value.bytes());
  if (c.fired()) return c.done(c.armed());
  // Only an empty key is refused; an empty value is accepted.
  if (key.bytes().empty()) return c.done(0);
  // Appended without looking for the key, so adding the same key twice keeps both pairs, in the
  // order of adding.
  d_->node_properties.emplace_back(key.bytes(), value.bytes());
  c.record(this);
  return c.done(1);
}

int JtkHierarchy::numProperties() const {
  jtk_call c("JtkHierarchy::numProperties", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->node_properties.size()));
}

int JtkHierarchy::getProperty(int index, JtkString& key, JtkString& value) const {
  jtk_call c("JtkHierarchy::getProperty", this);
  c.i(index);
  if (c.fired()) return c.done(c.armed());
  // Out of range returns 0 and leaves key and value untouched, so callers must look at the result
  // before using them.
  if (index < 0 || index >= static_cast<int>(d_->node_properties.size())) return c.done(0);
  key = JtkString(d_->node_properties[index].first.c_str(), static_cast<int>(d_->node_properties[index].first.size()));
  value = JtkString(d_->node_properties[index].second.c_str(), static_cast<int>(d_->node_properties[index].second.size()));
  return c.done(1);
}

// Returns the number that make_node drew when the node was created; unlike the id, it has no
// setter here.
int JtkHierarchy::getNodeIndex() const {
  return jtk_get_int("JtkHierarchy::getNodeIndex", this, d_->node_index);
}

int JtkHierarchy::setTransform(const double matrix[16]) {
  jtk_call c("JtkHierarchy::setTransform", this);
  c.dv(matrix, 16);
  if (c.fired()) return c.done(c.armed());
  if (!matrix) return c.done(0);
  // Copies the 16 values in the order given, so the caller's array need not outlive the call. The
  // numbers themselves are not checked.
  std::copy(matrix, matrix + 16, d_->placement);
  c.record(this);
  return c.done(1);
}

int JtkHierarchy::getTransform(double matrix[16]) const {
  jtk_call c("JtkHierarchy::getTransform", this);
  if (c.fired()) return c.done(c.armed());
  // The caller supplies room for 16 doubles; null is refused before the copy.
  if (!matrix) return c.done(0);
  std::copy(d_->placement, d_->placement + 16, matrix);
  return c.done(1);
}

// ---- assemblies, instances ----

int JtkAssembly::addChild(JtkHierarchy* child) {
  jtk_call c("JtkAssembly::addChild", this);
  c.e(child);
  if (c.fired()) return c.done(c.armed());
  if (!is_node(jtk_access::of(child))) return c.done(0);
  // Never the assembly itself or a node above it.
  for (const JtkRefCounted* up = this; up;) {
    // Keeps the tree free of loops. With A holding B and B holding C, calling addChild(A) on C
    // visits C, B and then A, finds the match and returns 0.
    if (up == child) return c.done(0);
    const jtk_data* ud = jtk_access::of(up);
    // Climbs by the first holder only; an empty list means the top is reached and ends the loop.
    up = ud->holders.empty() ? nullptr : ud->holders.front();
  }
  // Runs after the walk, so a refused child has not been attached. The list below grows only if
  // the attach succeeds.
  if (!jtk_attach(this, child, 0)) return c.done(0);
  d_->items.push_back(child);
  c.record(this);
  return c.done(1);
}

// Counts direct children only, not the nodes below them.
int JtkAssembly::numChildren() const {
  jtk_call c("JtkAssembly::numChildren", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->items.size()));
}

JtkHierarchy* JtkAssembly::getChild(int index) const {
  jtk_call c("JtkAssembly::getChild", this);
  return item_at<JtkHierarchy>(c, d_->items, index);
}

JtkHierarchy* JtkInstance::getInstancedNode() const {
  jtk_call c("JtkInstance::getInstancedNode", this);
  if (c.fired() || !d_->link) return c.none<JtkHierarchy>();
  return c.made(static_cast<JtkHierarchy*>(d_->link));
}

// ---- parts ----

int JtkPart::setUnits(int code) {
  return jtk_set_int("JtkPart::setUnits", this, d_->units, code);
}

int JtkPart::getUnits() const {
  return jtk_get_int("JtkPart::getUnits", this, d_->units);
}

// A part keeps one brep in link, while its wires go to items and its shapes to their own list. A
// null brep is refused, so this call can replace a brep but not remove it.
int JtkPart::setBrep(JtkBrep* brep) {
  jtk_call c("JtkPart::setBrep", this);
  c.e(brep);
  if (c.fired()) return c.done(c.armed());
  if (!brep) return c.done(0);
  if (brep != d_->link) {
    // Attach the new brep before detaching the old one: if this is refused, the part still holds
    // what it had.
    if (!jtk_attach(this, brep, 0)) return c.done(0);
    JtkEntity* old = d_->link;
    d_->link = brep;
    jtk_detach(this, old);
  }
  c.record(this);
  return c.done(1);
}

JtkBrep* JtkPart::getBrep() const {
  jtk_call c("JtkPart::getBrep", this);
  if (c.fired() || !d_->link) return c.none<JtkBrep>();
  return c.made(static_cast<JtkBrep*>(d_->link));
}

int JtkPart::addWire(JtkWire* wire) {
  jtk_call c("JtkPart::addWire", this);
  c.e(wire);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_attach(this, wire, 0)) return c.done(0);
  d_->items.push_back(wire);
  c.record(this);
  return c.done(1);
}

int JtkPart::numWires() const {
  jtk_call c("JtkPart::numWires", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->items.size()));
}

JtkWire* JtkPart::getWire(int index) const {
  jtk_call c("JtkPart::getWire", this);
  return item_at<JtkWire>(c, d_->items, index);
}

int JtkPart::addShape(JtkShape* shape, int lod) {
  jtk_call c("JtkPart::addShape", this);
  c.e(shape).i(lod);
  if (c.fired()) return c.done(c.armed());
  // The level is tested first, so a negative one returns before the shape is attached. Levels need
  // not be consecutive or arrive in order.
  if (lod < 0 || !jtk_attach(this, shape, 0)) return c.done(0);
  d_->shapes.emplace_back(lod, shape);
  c.record(this);
  return c.done(1);
}

int JtkPart::numShapes(int lod) const {
  jtk_call c("JtkPart::numShapes", this);
  c.i(lod);
  if (c.fired()) return c.done(c.armed());
  // Levels share one list of (level, shape) pairs, so the count is a scan. An unused level gives
  // 0.
  return c.done(static_cast<int>(std::count_if(d_->shapes.begin(), d_->shapes.end(),
                                               [&](const auto& s) { return s.first == lod; })));
}

// The index counts within one level, not over the whole list.
JtkShape* JtkPart::getShape(int lod, int index) const {
  jtk_call c("JtkPart::getShape", this);
  c.i(lod).i(index);
  if (c.fired()) return c.none<JtkShape>();
  // k advances only on shapes of the wanted level, because && skips k++ for the others. With
  // levels 0, 1, 1, the call (1, 1) passes over the first, moves k from 0 to 1 on the second and
  // returns the third. A negative index matches nothing.
  int k = 0;
  for (const auto& s : d_->shapes)
    if (s.first == lod && k++ == index) return c.made(static_cast<JtkShape*>(s.second));
  return c.none<JtkShape>();
}

int JtkPart::setXTBody(int tag) {
  jtk_call c("JtkPart::setXTBody", this);
  c.i(tag);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_xt_body_ok(tag)) return c.done(0);
  // Sets the first body only. With tags 5 and 6 stored, setting 9 gives 9 and 6; an empty list
  // becomes just 9.
  if (d_->xt_bodies.empty())
    d_->xt_bodies.push_back(tag);
  else
    d_->xt_bodies[0] = tag;
  c.record(this);
  return c.done(1);
}

int JtkPart::addXTBody(int tag) {
  jtk_call c("JtkPart::addXTBody", this);
  c.i(tag);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_xt_body_ok(tag)) return c.done(0);
  // Appends after the tag check without comparing with the tags already stored, so a repeated tag
  // is listed again.
  d_->xt_bodies.push_back(tag);
  c.record(this);
  return c.done(1);
}

int JtkPart::numXTBodies() const {
  jtk_call c("JtkPart::numXTBodies", this);
  if (c.fired()) return c.done(c.armed());
  return c.done(static_cast<int>(d_->xt_bodies.size()));
}

int JtkPart::getXTBody(int index, int& tag) const {
  jtk_call c("JtkPart::getXTBody", this);
  c.i(index);
  // Both failure exits set tag to 0, so the caller's variable has a defined value whatever the
  // result.
  if (c.fired()) {
    tag = 0;
    return c.done(c.armed());
  }
  if (index < 0 || index >= static_cast<int>(d_->xt_bodies.size())) {
    tag = 0;
    return c.done(0);
  }
  tag = d_->xt_bodies[index];
  return c.done(1);
}
