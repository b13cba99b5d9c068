// B-rep topology, wires and NURBS geometry, with their size checks.

#include <algorithm>

#include "platform/jt/core/state.h"

namespace {

// Shared body of the indexed getters below. The static_cast is not checked at run time, so it
// relies on each class filling its own items list with one entity type through its add method: a
// shell's list takes faces, a loop's list takes coedges. Indexes count from 0 in the order of
// adding.
template <class T>
T* item_at(jtk_call& c, const std::vector<JtkEntity*>& items, int index) {
  // Handed to c before fired() is asked, like the arguments of the other methods here, so a call
  // that stops early has still passed on its index.
  c.i(index);
  // With 3 items, indexes 0 to 2 are valid; -1 and 3 both give none.
  if (c.fired() || index < 0 || index >= static_cast<int>(items.size())) return c.none<T>();
  return c.made(static_cast<T*>(items[index]));
}

// Adds child to self's list of items as a parent link.
int add_item(jtk_call& c, JtkEntity* self, JtkEntity* child) {
  c.e(child);
  // armed() supplies the return value when fired() stops the call; nothing has been attached or
  // stored at this point.
  if (c.fired()) return c.done(c.armed());
  // Attaching comes first because it can refuse. The list is then left as it was, so items gains a
  // child only once the parent link exists.
  if (!jtk_attach(self, child, 0)) return c.done(0);
  jtk_access::of(self)->items.push_back(child);
  c.record(self);
  return c.done(1);
}

// Sets *slot to child as a parent link (shared: materials), replacing what it held.
int set_link(jtk_call& c, JtkEntity* self, JtkEntity** slot, JtkEntity* child, int shared) {
  c.e(child);
  if (c.fired()) return c.done(c.armed());
  // Null is refused, so a link that has been set can be replaced through this helper but not
  // cleared.
  if (!child) return c.done(0);
  // Setting the child that is already held skips attach and detach and leaves the link alone, but
  // the call is still recorded and returns 1.
  if (child != *slot) {
    // The new child is attached before the old one is let go. If that is refused, *slot and the
    // old link are still intact.
    if (!jtk_attach(self, child, shared)) return c.done(0);
    // Saved because the slot is overwritten next; the detach runs last, when the slot no longer
    // points at the old child.
    JtkEntity* old = *slot;
    *slot = child;
    jtk_detach(self, old);
  }
  c.record(self);
  return c.done(1);
}

// Counterpart of set_link for the getters. The cast is unchecked and holds because the setter for
// each slot takes just one entity type. An unset link gives none.
template <class T>
T* link_of(jtk_call& c, JtkEntity* link) {
  if (c.fired() || !link) return c.none<T>();
  return c.made(static_cast<T*>(link));
}

// Shared body of the eight topology factories. The type code and T must name the same class, since
// other code picks its behaviour from the stored type. The id is stored as given and is not
// compared with the ids of other entities here.
template <class T>
T* make_topology(const char* method, int type, int id) {
  jtk_call c(method);
  c.i(id);
  if (c.fired()) return c.none<T>();
  // The second argument is the factory's argument list as text, so id 7 gives "(7)".
  T* e = jtk_access::make<T>(type, "(" + std::to_string(id) + ")");
  jtk_access::of(e)->jt_id = id;
  return c.made(e);
}

// count + degree + 1 non-decreasing finite knots.
int knots_fit(const double* knots, int n, int degree, int count) {
  // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots, for example 0 0 0 0 1 1 1 1. The
  // length is tested first, so the loop runs only over an array of the expected size.
  if (!knots || n != count + degree + 1) return 0;
  for (int k = 0; k < n; ++k) {
    // Needs a test of its own: a NaN compares false with <, so the order test below would let it
    // through.
    if (!(knots[k] == knots[k])) return 0;  // NaN
    // Equal neighbours pass, so knots may repeat: 0 0 1 1 is in order, 0 1 0 1 is not. Testing k
    // first keeps the first round from reading knots[-1].
    if (k && knots[k] < knots[k - 1]) return 0;
  }
  return 1;
}

// Checks a flat array of curve control points, where n counts doubles and not points. UV curves
// must use dimension 3; other curves may use 3 or 4. For 4 control points that means 12 values at
// dimension 3, or 16 at dimension 4.
int points_fit(const double* values, int n, int dimension, int count, int uv) {
  if (!values) return 0;
  if (uv ? dimension != 3 : (dimension != 3 && dimension != 4)) return 0;
  // Widened before multiplying, so a large count times the dimension cannot overflow int and match
  // n by accident.
  return static_cast<long long>(count) * dimension == n;
}

}  // namespace

// ---- factories ----

JtkBrep* JtkEntityFactory::createBrep(int id) {
  return make_topology<JtkBrep>("JtkEntityFactory::createBrep", JtkBREP, id);
}
JtkRegion* JtkEntityFactory::createRegion(int id) {
  return make_topology<JtkRegion>("JtkEntityFactory::createRegion", JtkREGION, id);
}
JtkShell* JtkEntityFactory::createShell(int id) {
  return make_topology<JtkShell>("JtkEntityFactory::createShell", JtkSHELL, id);
}
JtkFace* JtkEntityFactory::createFace(int id) {
  return make_topology<JtkFace>("JtkEntityFactory::createFace", JtkFACE, id);
}
JtkLoop* JtkEntityFactory::createLoop(int id) {
  return make_topology<JtkLoop>("JtkEntityFactory::createLoop", JtkLOOP, id);
}
JtkCoedge* JtkEntityFactory::createCoedge(int id) {
  return make_topology<JtkCoedge>("JtkEntityFactory::createCoedge", JtkCOEDGE, id);
}
JtkEdge* JtkEntityFactory::createEdge(int id) {
  return make_topology<JtkEdge>("JtkEntityFactory::createEdge", JtkEDGE, id);
}
JtkWire* JtkEntityFactory::createWire(int id) {
  return make_topology<JtkWire>("JtkEntityFactory::createWire", JtkWIRE, id);
}

namespace {
// Shared body of the two curve factories. Degree and control point count are fixed here, and the
// later knot and control point calls are checked against them, so they have to be right from the
// start.
template <class T>
T* make_curve(const char* method, int type, int degree, int count) {
  jtk_call c(method);
  c.i(degree).i(count);
  // A curve needs at least degree + 1 control points: degree 3 with 4 points is accepted, degree 3
  // with 3 points gives none.
  if (c.fired() || degree < 0 || count < degree + 1) return c.none<T>();
  T* e = jtk_access::make<T>(type, "(" + std::to_string(degree) + ", " + std::to_string(count) + ")");
  jtk_data* d = jtk_access::of(e);
  d->degree[0] = degree;
  d->count[0] = count;
  // A degree above the limit does not stop creation; the entity is made and only marked.
  d->over_limit = degree > JtkMAX_DEGREE;
  return c.made(e);
}
}  // namespace

JtkXYZCurve* JtkEntityFactory::createXYZCurve(int degree, int numControlPoints) {
  return make_curve<JtkXYZCurve>("JtkEntityFactory::createXYZCurve", JtkXYZCURVE, degree,
                                 numControlPoints);
}

JtkUVCurve* JtkEntityFactory::createUVCurve(int degree, int numControlPoints) {
  return make_curve<JtkUVCurve>("JtkEntityFactory::createUVCurve", JtkUVCURVE, degree,
                                numControlPoints);
}

// Applies the curve rule in both directions: degrees 3 and 1 need at least 4 by 2 control points.
// One failing direction rejects the whole surface.
JtkNURBSSurface* JtkEntityFactory::createNURBSSurface(int degreeU, int degreeV, int countU,
                                                      int countV) {
  jtk_call c("JtkEntityFactory::createNURBSSurface");
  c.i(degreeU).i(degreeV).i(countU).i(countV);
  if (c.fired() || degreeU < 0 || degreeV < 0 || countU < degreeU + 1 || countV < degreeV + 1)
    return c.none<JtkNURBSSurface>();
  auto* e = jtk_access::make<JtkNURBSSurface>(
      JtkNURBSSURFACE, "(" + std::to_string(degreeU) + ", " + std::to_string(degreeV) + ", " +
                           std::to_string(countU) + ", " + std::to_string(countV) + ")");
  jtk_data* d = jtk_access::of(e);
  // Slot 0 is U and slot 1 is V. getSize, setKnotVectors and setControlPoints read the arrays in
  // this order.
  d->degree[0] = degreeU;
  d->degree[1] = degreeV;
  d->count[0] = countU;
  d->count[1] = countV;
  // One direction above the limit is enough to mark the surface; it is still created.
  d->over_limit = degreeU > JtkMAX_DEGREE || degreeV > JtkMAX_DEGREE;
  return c.made(e);
}

// ---- topology ----

int JtkTopology::getId() const {
  return jtk_get_int("JtkTopology::getId", this, d_->jt_id);
}

// First step of the containment chain: a brep takes regions, a region shells, a shell faces, a
// face loops and a loop coedges, each through add_item and so under the same attach rule.
int JtkBrep::addRegion(JtkRegion* region) {
  jtk_call c("JtkBrep::addRegion", this);
  return add_item(c, this, region);
}
int JtkBrep::numRegions() const {
  jtk_call c("JtkBrep::numRegions", this);
  // When the call is stopped, the result is the armed value and not a count; the other count
  // methods do the same.
  return c.fired() ? c.done(c.armed()) : c.done(static_cast<int>(d_->items.size()));
}
JtkRegion* JtkBrep::getRegion(int index) const {
  jtk_call c("JtkBrep::getRegion", this);
  return item_at<JtkRegion>(c, d_->items, index);
}

int JtkRegion::addShell(JtkShell* shell) {
  jtk_call c("JtkRegion::addShell", this);
  return add_item(c, this, shell);
}
int JtkRegion::numShells() const {
  jtk_call c("JtkRegion::numShells", this);
  return c.fired() ? c.done(c.armed()) : c.done(static_cast<int>(d_->items.size()));
}
JtkShell* JtkRegion::getShell(int index) const {
  jtk_call c("JtkRegion::getShell", this);
  return item_at<JtkShell>(c, d_->items, index);
}

int JtkShell::addFace(JtkFace* face) {
  jtk_call c("JtkShell::addFace", this);
  return add_item(c, this, face);
}
int JtkShell::numFaces() const {
  jtk_call c("JtkShell::numFaces", this);
  return c.fired() ? c.done(c.armed()) : c.done(static_cast<int>(d_->items.size()));
}
JtkFace* JtkShell::getFace(int index) const {
  jtk_call c("JtkShell::getFace", this);
  return item_at<JtkFace>(c, d_->items, index);
}

// The generic link field holds the surface for a face, the edge for a coedge and the curve for an
// edge or a wire. Each getter casts it back to the type its own setter takes, so the two must be
// changed together.
int JtkFace::setSurface(JtkNURBSSurface* surface) {
  jtk_call c("JtkFace::setSurface", this);
  return set_link(c, this, &d_->link, surface, 0);
}
JtkNURBSSurface* JtkFace::getSurface() const {
  jtk_call c("JtkFace::getSurface", this);
  return link_of<JtkNURBSSurface>(c, d_->link);
}
// Toggles the flag instead of setting it, so two calls cancel out. The surface and the loops are
// not touched.
int JtkFace::reverse() {
  jtk_call c("JtkFace::reverse", this);
  if (c.fired()) return c.done(c.armed());
  d_->reversed = !d_->reversed;
  c.record(this);
  return c.done(1);
}
int JtkFace::isReversed() const {
  return jtk_get_int("JtkFace::isReversed", this, d_->reversed);
}
int JtkFace::addLoop(JtkLoop* loop) {
  jtk_call c("JtkFace::addLoop", this);
  return add_item(c, this, loop);
}
int JtkFace::numLoops() const {
  jtk_call c("JtkFace::numLoops", this);
  return c.fired() ? c.done(c.armed()) : c.done(static_cast<int>(d_->items.size()));
}
JtkLoop* JtkFace::getLoop(int index) const {
  jtk_call c("JtkFace::getLoop", this);
  return item_at<JtkLoop>(c, d_->items, index);
}
// The last argument 1 attaches the material as shared, whereas the surface above is attached with
// 0. It sits in its own slot, so surface and material are replaced independently.
int JtkFace::setMaterial(JtkMaterial* material) {
  jtk_call c("JtkFace::setMaterial", this);
  return set_link(c, this, &d_->material, material, 1);
}
JtkMaterial* JtkFace::getMaterial() const {
  jtk_call c("JtkFace::getMaterial", this);
  return link_of<JtkMaterial>(c, d_->material);
}

int JtkLoop::setType(int type) {
  return jtk_set_int("JtkLoop::setType", this, d_->loop_type, type);
}
int JtkLoop::getType() const {
  return jtk_get_int("JtkLoop::getType", this, d_->loop_type);
}
int JtkLoop::addCoedge(JtkCoedge* coedge) {
  jtk_call c("JtkLoop::addCoedge", this);
  return add_item(c, this, coedge);
}
int JtkLoop::numCoedges() const {
  jtk_call c("JtkLoop::numCoedges", this);
  return c.fired() ? c.done(c.armed()) : c.done(static_cast<int>(d_->items.size()));
}
JtkCoedge* JtkLoop::getCoedge(int index) const {
  jtk_call c("JtkLoop::getCoedge", this);
  return item_at<JtkCoedge>(c, d_->items, index);
}

int JtkCoedge::setEdge(JtkEdge* edge) {
  jtk_call c("JtkCoedge::setEdge", this);
  return set_link(c, this, &d_->link, edge, 0);
}
JtkEdge* JtkCoedge::getEdge() const {
  jtk_call c("JtkCoedge::getEdge", this);
  return link_of<JtkEdge>(c, d_->link);
}
int JtkCoedge::setSense(int sense) {
  return jtk_set_int("JtkCoedge::setSense", this, d_->sense, sense);
}
int JtkCoedge::getSense() const {
  return jtk_get_int("JtkCoedge::getSense", this, d_->sense);
}
// Kept in the uv slot because link already holds the edge; a coedge can have both at once.
int JtkCoedge::setUVCurve(JtkUVCurve* curve) {
  jtk_call c("JtkCoedge::setUVCurve", this);
  return set_link(c, this, &d_->uv, curve, 0);
}
JtkUVCurve* JtkCoedge::getUVCurve() const {
  jtk_call c("JtkCoedge::getUVCurve", this);
  return link_of<JtkUVCurve>(c, d_->uv);
}

int JtkEdge::setCurve(JtkXYZCurve* curve) {
  jtk_call c("JtkEdge::setCurve", this);
  return set_link(c, this, &d_->link, curve, 0);
}
JtkXYZCurve* JtkEdge::getCurve() const {
  jtk_call c("JtkEdge::getCurve", this);
  return link_of<JtkXYZCurve>(c, d_->link);
}

int JtkWire::setCurve(JtkXYZCurve* curve) {
  jtk_call c("JtkWire::setCurve", this);
  return set_link(c, this, &d_->link, curve, 0);
}
JtkXYZCurve* JtkWire::getCurve() const {
  jtk_call c("JtkWire::getCurve", this);
  return link_of<JtkXYZCurve>(c, d_->link);
}
int JtkWire::setMaterial(JtkMaterial* material) {
  jtk_call c("JtkWire::setMaterial", this);
  return set_link(c, this, &d_->material, material, 1);
}
// Hands the three values to c and records the call. No range is checked and no field is written in
// this method.
int JtkWire::setLineStyle(int pattern, int widthClass, float width) {
  jtk_call c("JtkWire::setLineStyle", this);
  c.i(pattern).i(widthClass).f(width);
  if (c.fired()) return c.done(c.armed());
  c.record(this);
  return c.done(1);
}

// ---- geometry ----

int JtkNURBSCurve::getDegree() const {
  // Curves use only slot 0 of the degree and count arrays; slot 1 is for the V direction of
  // surfaces.
  jtk_call c("JtkNURBSCurve::getDegree", this);
  return c.fired() ? c.done(c.armed()) : c.done(d_->degree[0]);
}

int JtkNURBSCurve::numControlPoints() const {
  jtk_call c("JtkNURBSCurve::numControlPoints", this);
  return c.fired() ? c.done(c.armed()) : c.done(d_->count[0]);
}

int JtkNURBSCurve::setKnotVector(const double* knots, int numKnots) {
  // UV and XYZ curves share this body, so the stored type decides which class name the call is
  // made under.
  jtk_call c(d_->type == JtkUVCURVE ? "JtkUVCurve::setKnotVector" : "JtkXYZCurve::setKnotVector",
             this);
  c.dv(knots, numKnots).i(numKnots);
  if (c.fired()) return c.done(c.armed());
  // Checked against the degree and count given at creation. A bad vector returns 0 before anything
  // is recorded.
  if (!knots_fit(knots, numKnots, d_->degree[0], d_->count[0])) return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkNURBSCurve::setControlPoints(const double* values, int numValues, int dimension) {
  // Picks the method name and also the dimension rule in points_fit, which is stricter for UV
  // curves.
  const int uv = d_->type == JtkUVCURVE;
  jtk_call c(uv ? "JtkUVCurve::setControlPoints" : "JtkXYZCurve::setControlPoints", this);
  c.dv(values, numValues).i(numValues).i(dimension);
  if (c.fired()) return c.done(c.armed());
  if (!points_fit(values, numValues, dimension, d_->count[0], uv)) return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkXYZCurve::setCurveKind(int kind) {
  return jtk_set_int("JtkXYZCurve::setCurveKind", this, d_->curve_kind, kind);
}

int JtkXYZCurve::getCurveKind() const {
  return jtk_get_int("JtkXYZCurve::getCurveKind", this, d_->curve_kind);
}

// Returns the sizes through references and 1 for success. The values are those fixed by
// createNURBSSurface.
int JtkNURBSSurface::getSize(int& degreeU, int& degreeV, int& countU, int& countV) const {
  jtk_call c("JtkNURBSSurface::getSize", this);
  // The outputs are zeroed when the call is stopped, so the caller does not go on with
  // uninitialised values.
  if (c.fired()) {
    degreeU = degreeV = countU = countV = 0;
    return c.done(c.armed());
  }
  degreeU = d_->degree[0];
  degreeV = d_->degree[1];
  countU = d_->count[0];
  countV = d_->count[1];
  return c.done(1);
}

int JtkNURBSSurface::setKnotVectors(const double* uKnots, int numU, const double* vKnots,
                                    int numV) {
  jtk_call c("JtkNURBSSurface::setKnotVectors", this);
  c.dv(uKnots, numU).i(numU).dv(vKnots, numV).i(numV);
  if (c.fired()) return c.done(c.armed());
  // Both directions are checked before recording, so one bad vector rejects the pair. Degrees 2
  // and 1 with 3 by 2 points need 3 + 2 + 1 = 6 knots in U and 2 + 1 + 1 = 4 in V.
  if (!knots_fit(uKnots, numU, d_->degree[0], d_->count[0]) ||
      !knots_fit(vKnots, numV, d_->degree[1], d_->count[1]))
    return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkNURBSSurface::setControlPoints(const double* values, int numValues, int dimension) {
  jtk_call c("JtkNURBSSurface::setControlPoints", this);
  c.dv(values, numValues).i(numValues).i(dimension);
  if (c.fired()) return c.done(c.armed());
  // Multiplied as long long because two int counts can exceed int. A 3 by 2 grid has 6 points, so
  // it needs 18 values at dimension 3 or 24 at dimension 4.
  const long long count = static_cast<long long>(d_->count[0]) * d_->count[1];
  if (!values || (dimension != 3 && dimension != 4) || count * dimension != numValues)
    return c.done(0);
  c.record(this);
  return c.done(1);
}
