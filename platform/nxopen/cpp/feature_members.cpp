// NX Open C++ members of features, datum planes and tracelines the readers use.

#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/nxopen_features.h"

namespace NXOpen {

namespace {

using member = nxk_member;

// The alive object of tag t of `type`, or a throw.
nxk_object* object_of(member& m, tag_t t, int type, nxk_part** part = nullptr) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(t, &o, &p)) m.fail(s);
  if (o->type != type) m.fail(NXK_ERR_WRONG_TYPE);
  if (part) *part = p;
  return o;
}

nxk_object* feature_of(member& m, tag_t t, nxk_part** p) {
  nxk_object* f = object_of(m, t, UF_feature_type, p);
  if (f->geom.kind != "FEATURE" || f->geom.ints.size() < 2) m.fail(NXK_ERR_WRONG_TYPE);
  return f;
}

std::string word_of(const nxk_object& f, bool type = false) {
  const char* w = type ? nxk_feature_type_word(f.geom.ints[0]) : nxk_feature_word(f.geom.ints[0]);
  return w ? w : "FEATURE";
}

// A datum plane's origin and unit normal, or a throw.
void plane_of(member& m, tag_t t, double origin[3], double normal[3]) {
  const nxk_object* o = object_of(m, t, UF_datum_plane_type);
  const std::vector<double>& r = o->geom.reals;
  if (o->geom.kind != "DPLANE" || r.size() < 6) m.fail(NXK_ERR_WRONG_TYPE);
  const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  if (!(len > 0)) m.fail(NXK_ERR_BAD_PART_FILE);
  for (int i = 0; i < 3; ++i) {
    origin[i] = r[static_cast<size_t>(i)];
    normal[i] = r[static_cast<size_t>(3 + i)] / len;
  }
}

}  // namespace

namespace Features {

NXString Feature::GetFeatureName() {
  member m("Feature::GetFeatureName", Tag());
  nxk_part* p = nullptr;
  const nxk_object* f = feature_of(m, Tag(), &p);
  m.ok();
  return NXString(nxk_feature_name(*p, *f));
}

NXString Feature::FeatureType() {
  member m("Feature::FeatureType", Tag());
  nxk_part* p = nullptr;
  const nxk_object* f = feature_of(m, Tag(), &p);
  m.ok();
  return NXString(word_of(*f, true));
}

bool Feature::ContainerFeature() {
  member m("Feature::ContainerFeature", Tag());
  nxk_part* p = nullptr;
  const nxk_object* f = feature_of(m, Tag(), &p);
  m.ok();
  return f->geom.ints[0] == NXK_FEATURE_SET;
}

std::vector<NXObject*> Feature::GetEntities() {
  member m("Feature::GetEntities", Tag());
  nxk_part* p = nullptr;
  const nxk_object* f = feature_of(m, Tag(), &p);
  std::vector<NXObject*> out;
  for (int i = 0; i < f->geom.ints[1] && i < static_cast<int>(f->geom.refs.size()); ++i) {
    auto it = p->objects.find(f->geom.refs[static_cast<size_t>(i)]);
    if (it != p->objects.end() && it->second->alive)
      out.push_back(dynamic_cast<NXObject*>(nxk_wrapper_of(it->second->tag)));
  }
  m.ok();
  return out;
}

std::vector<Feature*> FeatureCollection::GetFeatures() {
  member m("FeatureCollection::GetFeatures", part_);
  const nxk_part* p = nxk_part_of_tag(part_);
  if (!p) m.fail(NXK_ERR_BAD_TAG);
  std::vector<Feature*> out;
  for (const nxk_object* f : nxk_feature_order(*p))
    out.push_back(dynamic_cast<Feature*>(nxk_wrapper_of(f->tag)));
  m.ok();
  return out;
}

}  // namespace Features

Point3d DatumPlane::Normal() {
  member m("DatumPlane::Normal", Tag());
  double o[3], n[3];
  plane_of(m, Tag(), o, n);
  m.ok();
  return {n[0], n[1], n[2]};
}

Point3d DatumPlane::Origin() {
  member m("DatumPlane::Origin", Tag());
  double o[3], n[3];
  plane_of(m, Tag(), o, n);
  m.ok();
  return {o[0], o[1], o[2]};
}

void DatumPlane::GetCornerPoints(Point3d* p1, Point3d* p2, Point3d* p3, Point3d* p4) {
  member m("DatumPlane::GetCornerPoints", Tag());
  double o[3], n[3];
  plane_of(m, Tag(), o, n);
  // U: the world axis least along the normal (X, Y, Z on ties) laid into the plane.
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(n[i]) < std::fabs(n[axis])) axis = i;
  double u[3] = {0, 0, 0};
  u[axis] = 1;
  const double d = n[axis];
  for (int i = 0; i < 3; ++i) u[i] -= d * n[i];
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& x : u) x /= lu;
  const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                       n[0] * u[1] - n[1] * u[0]};
  const double half = 50;
  auto corner = [&](double a, double b) {
    return Point3d(o[0] + half * (a * u[0] + b * v[0]), o[1] + half * (a * u[1] + b * v[1]),
                   o[2] + half * (a * u[2] + b * v[2]));
  };
  *p1 = corner(-1, -1);
  *p2 = corner(1, -1);
  *p3 = corner(1, 1);
  *p4 = corner(-1, 1);
  m.ok();
}

Curve* Traceline::AskShape() {
  member m("Traceline::AskShape", Tag());
  nxk_part* p = nullptr;
  const nxk_object* t = object_of(m, Tag(), UF_traceline_type, &p);
  if (t->geom.kind != "R4TRACE" || t->geom.refs.size() != 1) m.fail(NXK_ERR_WRONG_TYPE);
  auto it = p->objects.find(t->geom.refs[0]);
  if (it == p->objects.end() || !it->second->alive) m.fail(NXK_ERR_NOT_ALIVE);
  Curve* c = dynamic_cast<Curve*>(nxk_wrapper_of(it->second->tag));
  if (!c) m.fail(NXK_ERR_WRONG_TYPE);
  m.ok();
  return c;
}

}  // namespace NXOpen
