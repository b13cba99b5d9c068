// Splits of solids by a plane and promotions of components' bodies, through the kernel
// stand-in. Payloads in types.md.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// The pieces of kernel solid `body` in front of (along the normal) and behind the plane
// through q with unit normal n (metres): 0, or the kernel's error. The body stays.
int section(int body, const double q[3], const double n[3], std::vector<int>* front,
            std::vector<int>* back) {
  int copy = 0, surface = 0, list = 0, err = 0;
  COPYEN(&body, &copy, &err);
  if (err) return err;
  CRPLSU(q, n, &surface, &err);
  const int type = PSK_LIST_TAG, first = 1, one = 1;
  if (!err) CRLIST(&type, &list, &err);
  if (!err) PTTGLI(&list, &first, &one, &copy, &err);
  int f = 0, nf = 0, b = 0, nb = 0;
  if (!err) SECTBY(&list, &surface, &f, &nf, &b, &nb, &err);
  nxk_kernel_delete({list, surface});
  if (err) {
    nxk_delete_body(copy);
    return err;
  }
  *front = nxk_list_items(f);
  *back = nxk_list_items(b);
  nxk_kernel_delete({f, b});
  return 0;
}

}  // namespace

int UF_MODL_split_body(int num_bodies, tag_t* bodies, tag_t cutting_body, int* num_split_bodies,
                       tag_t** split_bodies) {
  *num_split_bodies = 0;
  *split_bodies = nullptr;
  nxk_call c("UF_MODL_split_body", num_bodies > 0 && bodies ? bodies[0] : 0);
  c.num(num_bodies);
  for (int i = 0; bodies && i < num_bodies; ++i) c.tag(bodies[i]);
  c.tag(cutting_body);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (num_bodies < 1 || !bodies) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_object*> targets;
  for (int i = 0; i < num_bodies; ++i) {
    nxk_object* b = nullptr;
    if (int s = nxk_solid_of_part(p, bodies[i], &b)) return c.done(s);
    if (std::find(targets.begin(), targets.end(), b) != targets.end())
      return c.done(NXK_ERR_INVALID_ARG);
    targets.push_back(b);
  }
  double q[3], n[3];
  nxk_object* tool = nullptr;
  if (int s = nxk_cutting_plane(p, cutting_body, q, n, &tool)) return c.done(s);
  if (std::find(targets.begin(), targets.end(), tool) != targets.end())
    return c.done(NXK_ERR_INVALID_ARG);
  const double m = nxk_part_metres(p);
  const double qm[3] = {q[0] * m, q[1] * m, q[2] * m};
  // Every cut is computed before any body changes, so a kernel failure changes nothing.
  std::vector<std::vector<int>> fronts(targets.size()), backs(targets.size());
  int err = 0;
  for (size_t i = 0; i < targets.size() && !err; ++i)
    err = section(targets[i]->ps_body, qm, n, &fronts[i], &backs[i]);
  if (err) {
    for (size_t i = 0; i < targets.size(); ++i) {
      for (int b : fronts[i]) nxk_delete_body(b);
      for (int b : backs[i]) nxk_delete_body(b);
    }
    return c.done(NXK_ERR_INVALID_ARG);
  }
  // A body the plane misses stays whole and as it was; a cut body keeps its tag as its first
  // piece behind the plane, then the other pieces behind, then those in front.
  std::vector<int> pieces;
  std::vector<tag_t> out;
  for (size_t i = 0; i < targets.size(); ++i) {
    nxk_object* b = targets[i];
    if (fronts[i].empty() || backs[i].empty()) {
      for (int k : fronts[i]) nxk_delete_body(k);
      for (int k : backs[i]) nxk_delete_body(k);
      out.push_back(b->tag);
      continue;
    }
    std::vector<int> all = backs[i];
    all.insert(all.end(), fronts[i].begin(), fronts[i].end());
    const int old = b->ps_body;
    nxk_rebind_body(p, b, all[0]);
    nxk_delete_body(old);
    pieces.push_back(b->pid);
    out.push_back(b->tag);
    for (size_t k = 1; k < all.size(); ++k) {
      nxk_object* made = nxk_add_body(p, all[k]);
      made->layer = b->layer;
      made->color = b->color;
      pieces.push_back(made->pid);
      out.push_back(made->tag);
    }
  }
  if (!pieces.empty())
    nxk_add_feature(p, NXK_FEATURE_SPLIT_BODY, pieces, {tool->pid}, {q[0], q[1], q[2], n[0], n[1], n[2]});
  *num_split_bodies = static_cast<int>(out.size());
  *split_bodies = static_cast<tag_t*>(nxk_alloc(out.size() * sizeof(tag_t)));
  std::copy(out.begin(), out.end(), *split_bodies);
  for (tag_t t : out) c.tag(t);
  return c.done(0);
}

int UF_MODL_create_promotion(tag_t body, tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_create_promotion", body);
  c.tag(body);
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_ref ref;
  if (nxk_resolve(body, &ref) || !ref.object) return c.done(NXK_ERR_BAD_TAG);
  // Only an occurrence of a component's solid in the work part's tree can be promoted.
  if (!ref.object->occ_proto) {
    nxk_object* o = nullptr;
    if (int s = nxk_object_of(body, &o, nullptr)) return c.done(s);
    return c.done(nxk_is_solid(*o) ? NXK_ERR_INVALID_ARG : NXK_ERR_WRONG_TYPE);
  }
  if (ref.part != p) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* source = nullptr;
  double map[12];
  if (int s = nxk_body_or_occ(body, &source, map)) return c.done(s);
  if (!nxk_is_solid(*source)) return c.done(NXK_ERR_WRONG_TYPE);
  double m16[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::copy(map, map + 12, m16);
  int copy = 0, move = 0, err = 0;
  COPYEN(&source->ps_body, &copy, &err);
  if (!err) CRETFM(m16, &move, &err);
  if (!err) APPTRA(&copy, &move, &err);
  nxk_kernel_delete({move});
  if (err) {
    if (copy) nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* made = nxk_add_body(p, copy);
  made->layer = source->layer;
  made->color = source->color;
  // The map is kept in the work part's units.
  std::vector<double> reals(map, map + 12);
  for (int k = 0; k < 3; ++k) reals[4 * k + 3] /= nxk_part_metres(p);
  *feature = nxk_add_feature(p, NXK_FEATURE_PROMOTION, {made->pid}, {}, reals)->tag;
  c.tag(*feature);
  return c.done(0);
}
