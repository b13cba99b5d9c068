// The layout parts a dimension's information gives: its texts with their look, its line
// parts and associated objects, its arcs and arrows, as the annotation asks read them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Turns a dimension's computed layout into the caller-facing arrays of texts, line parts, arcs,
// arrows and associated objects. nxk_dim_info_layout counts the parts by type, allocates each
// array and then fills it, using the num_ fields of info as write positions, so info has to arrive
// with those counts at zero. Text rows and line segments get blocks of their own inside the
// arrays. nxk_free_dim_info_layout walks the same counts to release the inner blocks before the
// arrays that point to them.
template <class T>
T* alloc_array(size_t n) {
  // One element more than asked for, so a count of zero still requests a block of non-zero size.
  T* out = static_cast<T*>(nxk_alloc(sizeof(T) * (n + 1)));
  for (size_t i = 0; i <= n; ++i) out[i] = T{};
  return out;
}

tag_t alive_tag(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return pid && it != p.objects.end() && it->second->alive ? it->second->tag : NULL_TAG;
}

}  // namespace

void nxk_dim_info_layout(const nxk_part& p, const nxk_object& o, nx_drf_dim_info* info) {
  const nxk_drf& d = *o.drf;
  const std::vector<nxk_ann_part> all = nxk_drf_layout(p, o);
  // Each comparison below adds 0 or 1, which gives the exact array sizes before anything is
  // filled.
  size_t texts = 0, lines = 0, arcs = 0, arrows = 0;
  for (const nxk_ann_part& a : all) {
    texts += a.type == UF_DRF_ANN_TEXT_TYPE;
    lines += a.type == UF_DRF_ANN_LINE_TYPE;
    arcs += a.type == UF_DRF_ANN_ARC_TYPE;
    arrows += a.type == UF_DRF_ANN_ARROW_TYPE;
  }
  info->texts = alloc_array<nx_drf_dim_text>(texts);
  info->line_parts = alloc_array<nx_drf_dim_line>(lines);
  info->arcs = alloc_array<nx_drf_dim_arc>(arcs);
  info->arrows = alloc_array<nx_drf_dim_arrow>(arrows);
  for (size_t i = 0; i < all.size(); ++i) {
    const nxk_ann_part& a = all[i];
    if (a.type == UF_DRF_ANN_TEXT_TYPE) {
      nx_drf_dim_text& t = info->texts[info->num_texts++];
      const nxk_text_look l = nxk_drf_look(o, a.form == UF_DRF_ANN_APPENDED_FORM);
      t.font = l.font;
      t.size = l.size;
      t.angle = l.angle;
      // The layout part supplies only X and Y here; Z comes from the dimension's own origin.
      t.origin[0] = a.origin[0], t.origin[1] = a.origin[1], t.origin[2] = d.origin[2];
      t.distance = std::hypot(a.origin[0] - d.origin[0], a.origin[1] - d.origin[1]);
      t.aspect_ratio = l.aspect;
      t.gap = l.gap;
      t.line_spacing = l.spacing;
      const size_t n = a.lines.size();
      // Keeps the widest row; the maximum can start from the zero that alloc_array put in the
      // element.
      for (const std::string& row : a.lines) t.length = std::max(t.length, nxk_drf_row_width(row, l));
      // n rows have n - 1 gaps between them: 3 rows of size 2 with spacing 0.5 give 6 + 2 = 8. The
      // test on n keeps the unsigned n - 1 from wrapping when there are no rows.
      t.height = n ? static_cast<double>(n) * l.size + static_cast<double>(n - 1) * l.size * l.spacing : 0.0;
      t.lines = alloc_array<nx_drf_dim_text_line>(n);
      t.num_lines = static_cast<int>(n);
      for (size_t k = 0; k < n; ++k) {
        t.lines[k].num_chars = static_cast<int>(a.lines[k].size());
        t.lines[k].text = nxk_strdup(a.lines[k]);
      }
    } else if (a.type == UF_DRF_ANN_LINE_TYPE) {
      nx_drf_dim_line& l = info->line_parts[info->num_line_parts++];
      // A segment is four doubles, so 8 values make 2 segments; an incomplete group at the end is
      // not copied.
      const size_t n = a.segs.size() / 4;
      l.segments = alloc_array<double>(4 * n);
      std::copy(a.segs.begin(), a.segs.begin() + static_cast<std::ptrdiff_t>(4 * n), l.segments);
      l.num_segments = static_cast<int>(n);
    } else if (a.type == UF_DRF_ANN_ARC_TYPE) {
      nx_drf_dim_arc& c = info->arcs[info->num_arcs++];
      c.center[0] = a.origin[0], c.center[1] = a.origin[1], c.center[2] = d.origin[2];
      c.radius = a.radius_angle;
      // The index is the part's place in the whole layout, not its place among the arcs.
      nxk_drf_arc_angles(p, o, all, static_cast<int>(i), &c.start_angle, &c.end_angle);
    } else if (a.type == UF_DRF_ANN_ARROW_TYPE) {
      const nx_drf_arrow_data x = nxk_drf_arrow_of(d, a);
      nx_drf_dim_arrow& w = info->arrows[info->num_arrows++];
      w.type = x.type;
      w.fill = x.filled;
      w.origin[0] = x.origin[0], w.origin[1] = x.origin[1];
      w.angle = x.angle;
      w.included_angle = x.included_angle;
      w.height = x.height;
      w.width = x.length;
    }
  }
  // Sized for every datum, but num_assoc counts only those whose object is alive: 2 datums with
  // one dead object give num_assoc 1. A dead view does not drop the entry, it only leaves a null
  // view tag.
  info->assoc = alloc_array<nx_drf_dim_assoc>(d.datums.size());
  for (const nxk_drf_datum& x : d.datums) {
    const tag_t t = alive_tag(p, x.object);
    if (!t) continue;
    nx_drf_dim_assoc& a = info->assoc[info->num_assoc++];
    a.object = t;
    a.view = alive_tag(p, x.view);
    a.type = x.assoc;
    a.modifier = x.modifier;
  }
}

void nxk_free_dim_info_layout(nx_drf_dim_info* info) {
  for (int i = 0; info->texts && i < info->num_texts; ++i) {
    for (int k = 0; k < info->texts[i].num_lines; ++k) UF_free(info->texts[i].lines[k].text);
    UF_free(info->texts[i].lines);
  }
  for (int i = 0; info->line_parts && i < info->num_line_parts; ++i) UF_free(info->line_parts[i].segments);
  UF_free(info->texts);
  UF_free(info->line_parts);
  UF_free(info->assoc);
  UF_free(info->arcs);
  UF_free(info->arrows);
}
