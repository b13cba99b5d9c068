// NX Open C++: parts' collections, points, directions, coordinate systems, rules, sections
// and the datum axis, composite curve and datum csys builders.

#include <cmath>

#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/nxopen_booleans.h"
#include "platform/nxopen/nxopen_features.h"
#include "platform/nxopen/uf_views.h"

namespace NXOpen {

// Turns kernel objects into the NX Open C++ objects a caller holds, and turns calls on collections
// and builders back into new kernel objects in a part. A collection member opens an nxk_member
// under the routine's name, logs arguments, checks the part and operands, and only then adds
// anything; m.fail leaves by a throw. Builder setters just store values, and Build checks them
// together, returns an error code instead of throwing and appends the new feature's tag to the
// caller's list. Directions and rules have no object in the part, so nxk_state().values keeps them
// alive behind the raw pointers returned.
std::shared_ptr<TaggedObject> nxk_make_wrapper(const nxk_object& o) {
  switch (o.type) {
    case UF_point_type: return std::make_shared<Point>(o.tag);
    case UF_line_type:
    case UF_circle_type:
    case UF_conic_type:
    case UF_spline_type: return std::make_shared<Curve>(o.tag);
    case UF_coordinate_system_type: return std::make_shared<CartesianCoordinateSystem>(o.tag);
    case UF_feature_type:
      // The first int of a feature is its kind. The empty test keeps a feature without ints from
      // being indexed, and a kind with no class of its own falls through to the plain Feature
      // below.
      if (!o.geom.ints.empty() && o.geom.ints[0] == NXK_FEATURE_SET)
        return std::make_shared<Features::FeatureGroup>(o.tag);
      if (!o.geom.ints.empty() && o.geom.ints[0] == NXK_FEATURE_MASTER_CUT)
        return std::make_shared<Features::MasterCut>(o.tag);
      if (!o.geom.ints.empty() && o.geom.ints[0] == NXK_FEATURE_HOLE_PACKAGE)
        return std::make_shared<Features::HolePackage>(o.tag);
      return std::make_shared<Features::Feature>(o.tag);
    case UF_solid_type:
      // Other solid subtypes get a plain NXObject, so a dynamic_cast of their wrapper to Body
      // gives null.
      if (o.subtype == UF_solid_body_subtype) return std::make_shared<Body>(o.tag);
      return std::make_shared<NXObject>(o.tag);
    case UF_component_type: return std::make_shared<Assemblies::Component>(o.tag);
    case UF_view_type:
    case UF_camera_type: return nxk_make_view_wrapper(o);
    case UF_expression_type: return std::make_shared<Expression>(o.tag);
    case UF_datum_plane_type: return std::make_shared<DatumPlane>(o.tag);
    case UF_traceline_type: return std::make_shared<AutomaticTraceline>(o.tag);
    case UF_drafting_entity_type:
    case UF_dimension_type:
    case 158:  // smart PMI
    case 165:  // tabular notes and their sections
    case 248:  // GD&T display instances
    case 151: return nxk_make_annotation_wrapper(o);  // PMI regions
    default: return std::make_shared<NXObject>(o.tag);
  }
}

namespace {

using member = nxk_member;

// The alive part of a collection, or a throw.
nxk_part* part_or_throw(member& m, tag_t part) {
  nxk_part* p = nxk_part_of_tag(part);
  // The part is looked up by tag on each call instead of being kept as a pointer, so a collection
  // that outlives its part reports a bad tag.
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  return p;
}

// The alive object of a wrapper in part p, of `type`, or a throw.
nxk_object* object_or_throw(member& m, const TaggedObject* w, nxk_part* p, int type) {
  if (!w) m.fail(NXK_ERR_INVALID_ARG);
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(w->Tag(), &o, &op)) m.fail(s);
  // A type of 0 accepts any object type. An object of another part is refused with the same code,
  // because features refer to objects by pid, which has a meaning only within one part.
  if (op != p || (type && o->type != type)) m.fail(NXK_ERR_WRONG_TYPE);
  return o;
}

template <class T>
T* wrap(tag_t tag) {
  // The cast gives null when the wrapper is of another class, so T has to agree with the class
  // nxk_make_wrapper picks for the object's type.
  return dynamic_cast<T*>(nxk_wrapper_of(tag));
}

}  // namespace

// ---- parts ----

struct Part::collections {
  // The five collections sit inside one block and get the same part tag, so the addresses the
  // accessors hand out stay the same for the life of the Part wrapper.
  explicit collections(tag_t t) : features(t), points(t), directions(t), csys(t), rules(t) {}
  Features::FeatureCollection features;
  PointCollection points;
  DirectionCollection directions;
  CoordinateSystemCollection csys;
  // Qualified because within Part the plain name means the accessor method, not the class.
  NXOpen::ScRuleFactory rules;
};

// The Part owns c_ and deletes it, so pointers from Features(), Points() and the other accessors
// dangle once the wrapper is destroyed.
Part::Part(tag_t tag) : NXObject(tag), c_(new collections(tag)) {}
Part::~Part() { delete c_; }

// Logs the call and returns an address inside c_. Whether the part is still alive is left to the
// members of the collection, such as CreateDatumAxisBuilder.
Features::FeatureCollection* Part::Features() {
  member m("Part::Features");
  m.c.done(0);
  return &c_->features;
}
PointCollection* Part::Points() {
  member m("Part::Points");
  m.c.done(0);
  return &c_->points;
}
DirectionCollection* Part::Directions() {
  member m("Part::Directions");
  m.c.done(0);
  return &c_->directions;
}
CoordinateSystemCollection* Part::CoordinateSystems() {
  member m("Part::CoordinateSystems");
  m.c.done(0);
  return &c_->csys;
}
NXOpen::ScRuleFactory* Part::ScRuleFactory() {
  member m("Part::ScRuleFactory");
  m.c.done(0);
  return &c_->rules;
}

// ---- points, directions, coordinate systems ----

Point3d Point::Coordinates() const {
  nxk_object* o = nullptr;
  // A gone object, or one without exactly three reals, gives a default Point3d and no error.
  // Callers that need a true position check the object first, as CreateDirection and
  // DatumAxisBuilder::Build do.
  if (nxk_object_of(Tag(), &o, nullptr) || o->geom.reals.size() != 3) return Point3d();
  return Point3d(o->geom.reals[0], o->geom.reals[1], o->geom.reals[2]);
}

// The vector is kept as given, with its length; whoever needs a unit vector divides by the length,
// as DatumAxisBuilder::Build does.
Direction::Direction(tag_t tag, const Point3d& origin, const Point3d& vector)
    : SmartObject(tag), origin_(origin), vector_(vector) {}

Point* PointCollection::CreatePoint(const Point3d& p) {
  member m("PointCollection::CreatePoint");
  m.c.num(p.X).num(p.Y).num(p.Z);
  nxk_part* part = part_or_throw(m, part_);
  // Tested before nxk_add_object, so a NaN or infinite coordinate leaves the part unchanged.
  if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) m.fail(NXK_ERR_INVALID_ARG);
  nxk_object* o = nxk_add_object(part, UF_point_type, 0);
  o->geom = nxk_geom{"POINT", {}, {}, {p.X, p.Y, p.Z}};
  o->blank = 1;  // a smart point: NX does not display it, so a part read passes it by
  m.c.tag(o->tag).done(0);
  return wrap<Point>(o->tag);
}

// Takes the vector from origin to destination: (0,0,0) and (0,3,4) give (0,3,4), of length 5. Both
// points must be alive in this collection's part, and their coordinates are read once, here.
Direction* DirectionCollection::CreateDirection(Point* origin, Point* destination,
                                                SmartObject::UpdateOption update) {
  member m("DirectionCollection::CreateDirection");
  m.c.num(update);
  nxk_part* part = part_or_throw(m, part_);
  object_or_throw(m, origin, part, UF_point_type);
  object_or_throw(m, destination, part, UF_point_type);
  const Point3d a = origin->Coordinates(), b = destination->Coordinates();
  const Point3d v(b.X - a.X, b.Y - a.Y, b.Z - a.Z);
  // Written as a negated comparison so that a NaN length is refused along with two coincident
  // points.
  if (!(std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z) > 0) || update < 0 || update > 3)
    m.fail(NXK_ERR_INVALID_ARG);
  auto d = std::make_shared<Direction>(nxk_new_tag(), a, v);
  // The shared list holds the owning reference; the caller gets a plain pointer and must not
  // delete it.
  nxk_state().values.push_back(d);
  m.c.done(0);
  return d.get();
}

CartesianCoordinateSystem* CoordinateSystemCollection::CreateCoordinateSystem(
    const Point3d& origin, const Matrix3x3& a, bool temporary) {
  member m("CoordinateSystemCollection::CreateCoordinateSystem");
  m.c.num(origin.X).num(origin.Y).num(origin.Z);
  nxk_part* part = part_or_throw(m, part_);
  const double o[3] = {origin.X, origin.Y, origin.Z};
  if (temporary || !std::isfinite(o[0]) || !std::isfinite(o[1]) || !std::isfinite(o[2]))
    m.fail(NXK_ERR_INVALID_ARG);
  // The axes made orthonormal from X and Y (axes read from files are rarely exact); Z must
  // lie on X x Y's side.
  const double x[3] = {a.Xx, a.Xy, a.Xz}, y[3] = {a.Yx, a.Yy, a.Yz}, z[3] = {a.Zx, a.Zy, a.Zz};
  // Three rows of three: X in 0 to 2, Y in 3 to 5, Z in 6 to 8. DatumCsysBuilder::Build reads the
  // stored matrix by the same layout.
  double rows[9];
  if (nxk_orthonormal_rows(x, y, rows)) m.fail(NXK_ERR_INVALID_ARG);
  // The dot product of the given Z and the computed one. With X (1,0,0) and Y (0,1,0) the computed
  // Z is (0,0,1), so a given Z of (0,0,-1) yields -1 and is refused, not flipped. A zero or NaN Z
  // is refused too.
  if (!(z[0] * rows[6] + z[1] * rows[7] + z[2] * rows[8] > 0)) m.fail(NXK_ERR_INVALID_ARG);
  // The matrix goes in first because the coordinate system refers to it by pid.
  nxk_object* matrix = nxk_add_matrix(part, rows);
  nxk_object* cs = nxk_add_csys(part, o, matrix->pid, 0);
  m.c.tag(cs->tag).done(0);
  return wrap<CartesianCoordinateSystem>(cs->tag);
}

// ---- rules and sections ----

CurveDumbRule* ScRuleFactory::CreateRuleBaseCurveDumb(const std::vector<IBaseCurve*>& curves) {
  // Resolves the curves to tags in the order given and keeps duplicates. The first null, dead,
  // foreign or non-curve entry throws before a rule exists. An empty list makes an empty rule; it
  // is CompositeCurveBuilder::Build that refuses a section without curves.
  member m("ScRuleFactory::CreateRuleBaseCurveDumb");
  nxk_part* part = part_or_throw(m, part_);
  std::vector<tag_t> tags;
  for (IBaseCurve* c : curves) {
    if (!c) m.fail(NXK_ERR_INVALID_ARG);
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(c->CurveTag(), &o, &op)) m.fail(s);
    if (op != part || !nxk_is_curve(*o)) m.fail(NXK_ERR_WRONG_TYPE);
    m.c.tag(o->tag);
    tags.push_back(o->tag);
  }
  // The rule holds tags, not pointers, so a curve deleted afterwards is noticed when Build looks
  // its tag up again.
  auto rule = std::make_shared<CurveDumbRule>(tags);
  nxk_state().values.push_back(rule);
  m.c.done(0);
  return rule.get();
}

// The flag is only stored here; CompositeCurveBuilder::Build writes it into the feature, apart
// from the builder's own flag of the same name.
void Section::SetAllowSelfIntersection(bool allow) {
  member m("Section::SetAllowSelfIntersection");
  self_intersection_ = allow;
  m.c.done(0);
}

void Section::SetAllowDegenerateCurves(bool allow) {
  member m("Section::SetAllowDegenerateCurves");
  degenerate_ = allow;
  m.c.done(0);
}

void Section::AddToSection(const std::vector<SelectionIntentRule*>& rules, NXObject* seed,
                           NXObject* start_connector, NXObject* end_connector,
                           const Point3d& help_point, Mode mode, bool chain_within_feature) {
  member m("Section::AddToSection");
  m.c.num(static_cast<double>(rules.size())).num(help_point.X).num(help_point.Y).num(help_point.Z);
  m.c.num(mode).num(chain_within_feature ? 1 : 0);
  // Just the plain case is supported: no seed, no connectors, ModeCreate and no chaining. Other
  // requests throw before the section changes.
  if (seed || start_connector || end_connector || mode != ModeCreate || chain_within_feature)
    m.fail(NXK_ERR_NOT_AVAILABLE);
  // Gathered aside first, so a null rule in the middle of the list throws with curves_ untouched.
  std::vector<tag_t> add;
  for (SelectionIntentRule* r : rules) {
    if (!r) m.fail(NXK_ERR_INVALID_ARG);
    add.insert(add.end(), r->Curves().begin(), r->Curves().end());
  }
  // Calls add up: one with rules of 2 and 3 curves, then one with a single curve, leave 6 entries,
  // duplicates included.
  curves_.insert(curves_.end(), add.begin(), add.end());
  m.c.done(0);
}

namespace GeometricUtilities {
void CurveFitData::SetTolerance(double tolerance) {
  member m("CurveFitData::SetTolerance");
  m.c.num(tolerance);
  // NaN compares false and so is refused as well; the earlier tolerance then stays in force.
  if (!(tolerance > 0)) m.fail(NXK_ERR_INVALID_ARG);
  tolerance_ = tolerance;
  m.c.done(0);
}
void CurveFitData::SetAngleTolerance(double tolerance) {
  member m("CurveFitData::SetAngleTolerance");
  m.c.num(tolerance);
  if (!(tolerance > 0)) m.fail(NXK_ERR_INVALID_ARG);
  angle_tolerance_ = tolerance;
  m.c.done(0);
}
}  // namespace GeometricUtilities

// ---- builders ----

namespace Features {

namespace {
template <class B>
B* make_builder(const char* routine, tag_t part, Feature* existing) {
  member m(routine);
  // Builders here only create features, so passing one to edit is reported as not available.
  if (existing) m.fail(NXK_ERR_NOT_AVAILABLE);
  if (!nxk_part_of_tag(part)) m.fail(NXK_ERR_BAD_TAG);
  m.c.done(0);
  // Nothing here keeps the new builder, unlike the directions and rules held in
  // nxk_state().values.
  return new B(part);
}

// A setter's call.
void setter(const char* routine, double value) {
  member m(routine);
  m.c.num(value).done(0);
}
}  // namespace

DatumAxisBuilder* FeatureCollection::CreateDatumAxisBuilder(Feature* existing) {
  return make_builder<DatumAxisBuilder>("FeatureCollection::CreateDatumAxisBuilder", part_, existing);
}
CompositeCurveBuilder* FeatureCollection::CreateCompositeCurveBuilder(Feature* existing) {
  return make_builder<CompositeCurveBuilder>("FeatureCollection::CreateCompositeCurveBuilder", part_,
                                             existing);
}
DatumCsysBuilder* FeatureCollection::CreateDatumCsysBuilder(Feature* existing) {
  return make_builder<DatumCsysBuilder>("FeatureCollection::CreateDatumCsysBuilder", part_, existing);
}

void DatumAxisBuilder::SetType(Types type) {
  setter("DatumAxisBuilder::SetType", type);
  type_ = type;
}
// Null is accepted and logged as tag 0. The builder borrows the point without owning it, and Build
// does the checking.
void DatumAxisBuilder::SetPoint(Point* point) {
  setter("DatumAxisBuilder::SetPoint", point ? point->Tag() : 0);
  point_ = point;
}
void DatumAxisBuilder::SetVector(Direction* direction) {
  setter("DatumAxisBuilder::SetVector", 0);
  direction_ = direction;
}
void DatumAxisBuilder::SetResizedEndDistance(double distance) {
  setter("DatumAxisBuilder::SetResizedEndDistance", distance);
  length_ = distance;
}

// Needs a point, a direction and a positive finite length. All checks precede the first
// nxk_add_object, so a refused build leaves the part as it was. The list receives the feature's
// tag, not the axis's.
int DatumAxisBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  if (type_ != TypesPointAndDir || !point_ || !direction_ || !(length_ > 0) || !std::isfinite(length_))
    return NXK_ERR_INVALID_ARG;
  nxk_object* pt = nullptr;
  nxk_part* pp = nullptr;
  if (int s = nxk_object_of(point_->Tag(), &pt, &pp)) return s;
  if (pp != p || pt->type != UF_point_type) return NXK_ERR_WRONG_TYPE;
  const Point3d o = point_->Coordinates(), v = direction_->Vector();
  // The divisions below need a non-zero length, which CreateDirection ensures for the directions
  // it makes.
  const double n = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  nxk_object* axis = nxk_add_object(p, UF_datum_axis_type, 0);
  // Reals are origin, unit direction and length. A vector of (0,3,4) has n = 5 and is stored as
  // (0, 0.6, 0.8).
  axis->geom = nxk_geom{"DAXIS", {}, {}, {o.X, o.Y, o.Z, v.X / n, v.Y / n, v.Z / n, length_}};
  // The axis is passed as an object of the feature and the point as its input, both by pid.
  made->push_back(nxk_add_feature(p, NXK_FEATURE_DATUM_AXIS, {axis->pid}, {pt->pid}, {})->tag);
  return 0;
}

void CompositeCurveBuilder::SetAllowSelfIntersection(bool allow) {
  setter("CompositeCurveBuilder::SetAllowSelfIntersection", allow);
  self_intersection_ = allow;
}
void CompositeCurveBuilder::SetParentPart(PartType type) {
  setter("CompositeCurveBuilder::SetParentPart", type);
  parent_ = type;
}
void CompositeCurveBuilder::SetAssociative(bool associative) {
  setter("CompositeCurveBuilder::SetAssociative", associative);
  associative_ = associative;
}

// Records a feature with its input curves and settings; the list of objects it makes is left
// empty.
int CompositeCurveBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  if (parent_ != PartTypeWorkPart) return NXK_ERR_NOT_AVAILABLE;
  std::vector<int> inputs;
  // The tags were collected when the rule was made, so each is looked up afresh: a curve may have
  // gone since, or the section may name one of another part.
  for (tag_t t : section_.Curves()) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(t, &o, &op)) return s;
    if (op != p) return NXK_ERR_WRONG_TYPE;
    inputs.push_back(o->pid);
  }
  if (inputs.empty()) return NXK_ERR_INVALID_ARG;
  // The order of the reals is part of the feature's layout: two tolerances, the builder's
  // self-intersection flag, associativity, then the section's self-intersection and degenerate
  // flags, each flag as 1 or 0.
  made->push_back(nxk_add_feature(p, NXK_FEATURE_COMPOSITE_CURVE, {}, inputs,
                                  {fit_.Tolerance(), fit_.AngleTolerance(),
                                   self_intersection_ ? 1.0 : 0.0, associative_ ? 1.0 : 0.0,
                                   section_.AllowSelfIntersection() ? 1.0 : 0.0,
                                   section_.AllowDegenerateCurves() ? 1.0 : 0.0})
                      ->tag);
  return 0;
}

void DatumCsysBuilder::SetCsys(CoordinateSystem* csys) {
  setter("DatumCsysBuilder::SetCsys", csys ? csys->Tag() : 0);
  csys_ = csys;
}
void DatumCsysBuilder::SetDisplayScaleFactor(double factor) {
  setter("DatumCsysBuilder::SetDisplayScaleFactor", factor);
  scale_ = factor;
}

// Surrounds an existing coordinate system with an origin point, three axes and three planes, and
// groups the eight objects in one feature, in the order origin, csys, axes X Y Z, planes XY YZ ZX.
int DatumCsysBuilder::Build(std::vector<tag_t>* made) {
  nxk_part* p = nxk_part_of_tag(part_);
  if (!p) return NXK_ERR_BAD_TAG;
  if (!csys_ || !(scale_ > 0) || !std::isfinite(scale_)) return NXK_ERR_INVALID_ARG;
  nxk_object* cs = nullptr;
  nxk_part* cp = nullptr;
  if (int s = nxk_object_of(csys_->Tag(), &cs, &cp)) return s;
  if (cp != p || cs->type != UF_coordinate_system_type) return NXK_ERR_WRONG_TYPE;
  // The csys carries no axes itself, only the pid of its matrix. One whose matrix is not found is
  // refused before anything is added to the part.
  const double* m = nxk_matrix_of(*p, cs->geom.refs[0]);
  if (!m) return NXK_ERR_WRONG_TYPE;
  const std::vector<double>& o = cs->geom.reals;
  std::vector<int> objects;
  nxk_object* origin = nxk_add_object(p, UF_point_type, 0);
  origin->geom = nxk_geom{"POINT", {}, {}, o};
  origin->blank = 1;  // shown as part of the datum csys, not as a point: a part read passes it by
  objects.push_back(origin->pid);
  objects.push_back(cs->pid);
  for (int i = 0; i < 3; ++i) {
    nxk_object* axis = nxk_add_object(p, UF_datum_axis_type, 0);
    // Row i of the matrix is axis i, so i = 1 reads m[3] to m[5], the Y axis. The scale factor
    // takes the place of the axis length.
    axis->geom = nxk_geom{"DAXIS", {}, {}, {o[0], o[1], o[2], m[3 * i], m[3 * i + 1], m[3 * i + 2], scale_}};
    objects.push_back(axis->pid);
  }
  // XY, YZ and ZX planes: normals Z, X, Y.
  for (int i : {2, 0, 1}) {
    nxk_object* plane = nxk_add_object(p, UF_datum_plane_type, 0);
    // The first pass has i = 2 and reads m[6] to m[8], the Z axis, as the normal of XY. A plane
    // has no length, hence six reals where an axis has seven.
    plane->geom = nxk_geom{"DPLANE", {}, {}, {o[0], o[1], o[2], m[3 * i], m[3 * i + 1], m[3 * i + 2]}};
    objects.push_back(plane->pid);
  }
  made->push_back(nxk_add_feature(p, NXK_FEATURE_DATUM_CSYS, objects, {}, {scale_})->tag);
  return 0;
}

}  // namespace Features
}  // namespace NXOpen
