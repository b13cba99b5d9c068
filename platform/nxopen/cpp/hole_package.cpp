// Hole packages as a part holds them and their builder as a property bag; the members of
// expressions a hole callout reads.

#include <string>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/nxopen_features.h"
#include "platform/nxopen/standin.h"

namespace {

// Stores a hole package as a single feature, with the hole type, depth limit and thread size text
// in its reals and the depth expressions in its refs, and reads it back through a builder.
// nxk_make_hole_package writes this layout, nxk_hole_package_valid tests it and the
// HolePackageBuilder getters decode it, so the three have to change together. The builder keeps
// just the feature's tag and looks it up on each call, which is why it throws once the feature is
// gone.
constexpr int k_threaded = NXOpen::Features::HolePackageBuilder::TypesThreadedHole;

// The range tests come first, so the conversion to int sees only values that fit, and NaN fails at
// once. For 0 to 3, 2.0 passes and 2.5 fails because it truncates to 2.
bool whole_in(double v, int lo, int hi) { return v >= lo && v <= hi && v == static_cast<double>(static_cast<int>(v)); }

// Accepts the same 32 to 126 that nxk_hole_package_valid asks of each stored character. Empty text
// passes.
bool printable(const std::string& s) {
  for (unsigned char ch : s)
    if (ch < 32 || ch > 126) return false;
  return s.size() <= static_cast<size_t>(NXK_MAX_TEXT);
}

// The alive expression of pid in part p, else null.
const nxk_object* expression_at(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive && it->second->type == UF_expression_type
             ? it->second.get()
             : nullptr;
}

}  // namespace

// Reals: hole type, depth limit, the thread size's length, its characters; inputs the depth
// expression and a threaded hole's thread depth.
bool nxk_hole_package_valid(const nxk_geom& g) {
  const std::vector<double>& r = g.reals;
  if (r.size() < 3 || !whole_in(r[0], 0, 3) || !whole_in(r[1], 0, 3) || !whole_in(r[2], 0, NXK_MAX_TEXT))
    return false;
  // The cast is exact, as whole_in has passed r[2]. A thread size of M6 has r[2] = 2 and five
  // reals in all, the last two being 77 and 54.
  const size_t n = static_cast<size_t>(r[2]);
  if (r.size() != 3 + n || g.ints[1] != 0) return false;
  for (size_t i = 3; i < r.size(); ++i)
    if (!whole_in(r[i], 32, 126)) return false;
  const bool threaded = r[0] == k_threaded;
  // A threaded hole has two refs and may have an empty size; other types have one ref and no size
  // characters.
  return g.refs.size() == (threaded ? 2u : 1u) && (threaded || n == 0);
}

// Thread depth and thread size must both be given for a threaded hole and both be null for other
// types. On an error return *feature is 0.
int nxk_make_hole_package(tag_t part, int type, int depth_limit, const char* depth,
                          const char* thread_depth, const char* thread_size, tag_t* feature) {
  *feature = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  const bool threaded = type == k_threaded;
  if (type < 0 || type > 3 || depth_limit < 0 || depth_limit > 3 || !depth ||
      threaded != (thread_depth != nullptr) || threaded != (thread_size != nullptr))
    return NXK_ERR_INVALID_ARG;
  const std::string size = thread_size ? thread_size : "";
  if (!printable(size)) return NXK_ERR_INVALID_ARG;
  // Collects the expressions as they are made, so when the thread depth fails, undo can deal with
  // the depth expression already added.
  nxk_exp_batch exps{p, {}, {}};
  if (int s = exps.add(depth)) return exps.undo(s);
  if (threaded)
    if (int s = exps.add(thread_depth)) return exps.undo(s);
  std::vector<int> inputs;
  // The order counts: depth is ref 0 and thread depth ref 1, the indices the builder's getters
  // pass to depth().
  for (const nxk_object* e : exps.made) inputs.push_back(e->pid);
  std::vector<double> reals = {double(type), double(depth_limit), double(size.size())};
  for (unsigned char ch : size) reals.push_back(ch);
  p->modified = 1;
  *feature = nxk_add_feature(p, NXK_FEATURE_HOLE_PACKAGE, {}, inputs, reals)->tag;
  return 0;
}

namespace NXOpen {

namespace {
// The alive expression object of a wrapper, or a throw.
nxk_object* expression_of(nxk_member& m, tag_t tag, nxk_part** p) {
  nxk_object* e = nullptr;
  if (int s = nxk_object_of(tag, &e, p)) m.fail(s);
  if (e->type != UF_expression_type) m.fail(NXK_ERR_WRONG_TYPE);
  return e;
}
}  // namespace

// The answer is fixed; the lookup is there to throw when the expression is gone or the tag is of
// another type.
NXString Expression::Type() {
  nxk_member m("Expression::Type", Tag());
  nxk_part* p = nullptr;
  expression_of(m, Tag(), &p);
  m.ok();
  return NXString("Number");
}

double Expression::Value() {
  nxk_member m("Expression::Value", Tag());
  nxk_part* p = nullptr;
  const nxk_object* e = expression_of(m, Tag(), &p);
  double v = 0;
  if (int s = nxk_exp_value(*p, *e, &v)) m.fail(s);
  m.c.num(v);
  m.ok();
  return v;
}

// Gives the formula as text, not its value: name p0 and formula 2*6 make p0=2*6.
NXString Expression::Equation() {
  nxk_member m("Expression::Equation", Tag());
  nxk_part* p = nullptr;
  const nxk_object* e = expression_of(m, Tag(), &p);
  m.ok();
  return NXString(e->name + "=" + e->formula);
}

namespace Features {

HolePackageBuilder* FeatureCollection::CreateHolePackageBuilder(HolePackage* hole) {
  nxk_member m("FeatureCollection::CreateHolePackageBuilder", part_);
  if (!hole) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(hole->Tag(), &f, &p)) m.fail(s);
  // The kind is tested first, so ints[0] is read only on a feature.
  if (f->geom.kind != "FEATURE" || f->geom.ints[0] != NXK_FEATURE_HOLE_PACKAGE) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part_) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  return new HolePackageBuilder(hole->Tag());
}

namespace {
// The hole package's payload, or a throw (990010 once the feature is gone).
const nxk_geom& payload(nxk_member& m, tag_t feature, nxk_part** p) {
  nxk_object* f = nullptr;
  if (int s = nxk_object_of(feature, &f, p)) m.fail(s);
  // A reference into the feature itself, not a copy, so it is for use within the one call.
  return f->geom;
}
}  // namespace

HolePackageBuilder::Types HolePackageBuilder::Type() {
  nxk_member m("HolePackageBuilder::Type");
  nxk_part* p = nullptr;
  const int t = static_cast<int>(payload(m, feature_, &p).reals[0]);
  m.c.num(t);
  m.ok();
  return static_cast<Types>(t);
}

HolePackageBuilder::HoleDepthLimitOptions HolePackageBuilder::HoleDepthLimitOption() {
  nxk_member m("HolePackageBuilder::HoleDepthLimitOption");
  nxk_part* p = nullptr;
  const int o = static_cast<int>(payload(m, feature_, &p).reals[1]);
  m.c.num(o);
  m.ok();
  return static_cast<HoleDepthLimitOptions>(o);
}

// Serves the three depth getters: type is the hole type the getter belongs to and i the index of
// its ref. On a hole of another type the answer is null without an error, so ThreadDepth on a
// drill size hole gives null.
Expression* HolePackageBuilder::depth(const char* member, int type, size_t i) {
  nxk_member m(member);
  nxk_part* p = nullptr;
  const nxk_geom& g = payload(m, feature_, &p);
  if (static_cast<int>(g.reals[0]) != type) {
    m.ok();
    return nullptr;
  }
  // A ref that is absent and one whose expression is dead both end as not alive.
  const nxk_object* e = i < g.refs.size() ? expression_at(*p, g.refs[i]) : nullptr;
  if (!e) m.fail(NXK_ERR_NOT_ALIVE);
  m.c.tag(e->tag);
  m.ok();
  return dynamic_cast<Expression*>(nxk_wrapper_of(e->tag));
}

Expression* HolePackageBuilder::DrillSizeHoleDepth() {
  return depth("HolePackageBuilder::DrillSizeHoleDepth", TypesDrillSizeHole, 0);
}
Expression* HolePackageBuilder::ThreadedHoleDepth() {
  return depth("HolePackageBuilder::ThreadedHoleDepth", TypesThreadedHole, 0);
}
Expression* HolePackageBuilder::ThreadDepth() {
  return depth("HolePackageBuilder::ThreadDepth", TypesThreadedHole, 1);
}

NXString HolePackageBuilder::ThreadSize() {
  nxk_member m("HolePackageBuilder::ThreadSize");
  nxk_part* p = nullptr;
  const nxk_geom& g = payload(m, feature_, &p);
  std::string s;
  // Characters start at real 3, after type, depth limit and length. Reals 77 and 54 give M6, and a
  // hole without a thread gives empty text.
  for (size_t i = 3; i < g.reals.size(); ++i) s += static_cast<char>(static_cast<int>(g.reals[i]));
  m.ok();
  return NXString(s);
}

}  // namespace Features
}  // namespace NXOpen
