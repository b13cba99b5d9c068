// The NX stand-in's smart, section-line and explosion reads on every object of the parts it
// opens from arbitrary text: each answers or refuses without reading past what it holds, and
// every list it hands out is freed (the session report then shows no unfreed memory).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/nx_fuzz_part.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {


void read_object(tag_t part, tag_t o) {
  int n = 0;
  tag_t* list = nullptr;
  UF_SO_ask_parents(o, UF_SO_ASK_ALL_PARENTS, &n, &list);
  UF_free(list);
  list = nullptr;
  UF_SO_ask_children(o, UF_SO_ASK_ALL_CHILDREN, &n, &list);
  UF_free(list);
  double scale = 0;
  UF_SO_ask_scale_of_xform(o, &scale);
  tag_t m = 0;
  UF_CSYS_ask_matrix_of_object(o, &m);
  int type = 0;
  nx_sxline_display d;
  UF_DRAW_ask_sxline_type(o, &type);
  UF_DRAW_ask_sxline_display(o, &d);
  double a[3], b[3];
  tag_t parent = 0, *views = nullptr, *segs = nullptr, *l2 = nullptr;
  int nv = 0, ns = 0, n2 = 0, status = 0;
  auto free_all = [&] {
    UF_free(views);
    UF_free(segs);
    UF_free(l2);
    views = segs = l2 = nullptr;
  };
  for (auto ask : {UF_DRAW_ask_simple_sxline, UF_DRAW_ask_stepped_sxline, UF_DRAW_ask_half_sxline}) {
    ask(o, a, b, &parent, &nv, &views, &ns, &segs, &status);
    free_all();
  }
  UF_DRAW_ask_revolved_sxline(o, a, b, &parent, &nv, &views, &ns, &segs, &n2, &l2, &status);
  free_all();
  nx_sxseg_info info;
  tag_t curve = 0;
  double* pts = nullptr;
  UF_DRAW_ask_sxline_sxseg(o, &info, &curve, &pts);
  UF_free(pts);
  tag_t e = 0;
  UF_ASSEM_ask_view_explosion(o, &e);
  UF_ASSEM_ask_hidden_comps(o, &n, &list);
  UF_free(list);
  list = nullptr;
  const tag_t root = UF_ASSEM_ask_root_part_occ(part);
  tag_t* kids = nullptr;
  const int nk = root ? UF_ASSEM_ask_part_occ_children(root, &kids) : 0;
  for (int i = 0; i < nk; ++i) {
    double pos[16];
    UF_ASSEM_ask_comp_position(o, kids[i], pos);
    tag_t up = 0;
    UF_ASSEM_ask_parent_component(kids[i], &up);
  }
  UF_free(kids);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tag_t part = 0;
  const int opened = open_fuzz_part(data, size, &part);
  if (opened == 0) {
    for (tag_t o = 0; UF_OBJ_cycle_all(part, &o) == 0 && o;) read_object(part, o);
    if (nxk_session_report().find("memory unfreed 0 blocks") == std::string::npos) __builtin_trap();
  }
  nxk_reset();
  return 0;
}
