// Section cuts as a part holds them: a CUT feature of the view, the copy of the cut body and
// the master cut, paired by a shared number in their names.

#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"

// Records one section cut in a part as three features that share a number: the cut of the view,
// the copied body and the master cut. All arguments are checked and the number is tested for use
// before anything is added, so a refused call leaves the part's features unchanged. The master
// cut's tag goes to *master_cut, which is 0 on failure.
int nxk_make_section_cut(tag_t part, tag_t view, const tag_t* targets, int n, int number,
                         tag_t* master_cut) {
  *master_cut = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (n < 1 || !targets) return NXK_ERR_INVALID_ARG;
  if (!nxk_section_cut_number_ok(number)) return NXK_ERR_INVALID_ARG;
  std::vector<int> inputs;
  std::vector<nxk_object*> bodies;
  // Index -1 stands for the view, so one loop checks view and targets alike. With two targets,
  // inputs becomes view, target 0, target 1, and bodies holds just the targets.
  for (int i = -1; i < n; ++i) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (int s = nxk_object_of(i < 0 ? view : targets[i], &o, &op)) return s;
    const bool ok = i < 0 ? o->type == UF_view_type : nxk_is_solid(*o) && o->ps_body;
    if (!ok) return NXK_ERR_WRONG_TYPE;
    if (op != p) return NXK_ERR_INVALID_ARG;
    inputs.push_back(o->pid);
    if (i >= 0) bodies.push_back(o);
  }
  for (const nxk_object* f : nxk_feature_order(*p)) {
    const int kind = f->geom.ints[0];
    if ((kind == NXK_FEATURE_SECTION_CUT || kind == NXK_FEATURE_COPY_BODY_CUT ||
         kind == NXK_FEATURE_MASTER_CUT) &&
        f->geom.reals.size() == 1 && f->geom.reals[0] == number)
      return NXK_ERR_NAME_IN_USE;
  }
  int copy = 0, err = 0;
  // The first target is the one copied, while the master cut refers to the view and all targets.
  COPYEN(&bodies[0]->ps_body, &copy, &err);
  if (err) {
    // A body may exist even though an error was reported, so it is removed.
    if (copy) nxk_delete_body(copy);
    return NXK_ERR_INVALID_ARG;
  }
  const double at = number;
  nxk_add_feature(p, NXK_FEATURE_SECTION_CUT, {}, {inputs[0]}, {at});
  nxk_object* made = nxk_add_body(p, copy);
  made->layer = bodies[0]->layer;
  made->color = bodies[0]->color;
  nxk_add_feature(p, NXK_FEATURE_COPY_BODY_CUT, {made->pid}, {}, {at});
  *master_cut = nxk_add_feature(p, NXK_FEATURE_MASTER_CUT, {}, inputs, {at})->tag;
  return 0;
}
