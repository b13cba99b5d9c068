// Pen scripts: an armed answer of UF_DRF_render_text (nxk_answer) names the callbacks to
// call and their arguments in place of the box glyphs, so that a caller's handling of each
// callback can be driven. Entry 6 of the callback record is reserved (null) and no script
// names it.

#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

// The values after an entry's code, or -1 for an entry no script may name. Entry 7 (a user
// symbol) and 11 (a filled region) carry their own counts.
int fixed_args(int entry) {
  switch (entry) {
    case 0: case 1: case 10: return 0;  // begin line, end line, pop orientation
    case 2: case 3: return 4;           // set to / draw to: x y z flag
    case 4: return 6;                   // arc: centre xyz, radius, start, end
    case 5: return 4;                   // char: origin xyz, character code
    case 7: return 4;                   // user symbol: origin xyz, name length, then the name
    case 8: return 3;                   // colour, font, width
    case 9: return 9;                   // orientation
    case 11: return 3;                  // region: point count n, fill distance, flag, then 3n
    default: return -1;
  }
}

bool whole(double v, double lo, double hi) { return v >= lo && v <= hi && std::floor(v) == v; }

}  // namespace

bool nxk_pen_script_valid(const std::vector<double>& s) {
  size_t i = 0;
  while (i < s.size()) {
    if (!whole(s[i], 0, 11)) return false;
    const int entry = static_cast<int>(s[i]);
    const int n = fixed_args(entry);
    if (n < 0 || i + 1 + static_cast<size_t>(n) > s.size()) return false;
    for (size_t k = i + 1; k <= i + static_cast<size_t>(n); ++k)
      if (!std::isfinite(s[k])) return false;
    size_t extra = 0;
    if (entry == 5 && !whole(s[i + 4], 1, 255)) return false;
    if (entry == 7) {
      if (!whole(s[i + 4], 1, 132)) return false;
      extra = static_cast<size_t>(s[i + 4]);
    }
    if (entry == 11) {
      if (!whole(s[i + 1], 1, 10000)) return false;
      extra = 3 * static_cast<size_t>(s[i + 1]);
    }
    if (i + 1 + static_cast<size_t>(n) + extra > s.size()) return false;
    for (size_t k = 0; entry == 7 && k < extra; ++k)
      if (!whole(s[i + 5 + k], 1, 255)) return false;
    i += 1 + static_cast<size_t>(n) + extra;
  }
  return true;
}

void nxk_play_pen_script(const std::vector<double>& s, const nx_drf_render_callbacks* cb,
                         void* data) {
  size_t i = 0;
  while (i < s.size()) {
    const int entry = static_cast<int>(s[i]);
    const double* a = s.data() + i + 1;
    // Entries with a point carry it first (the script was checked when armed).
    const bool has_point = entry >= 2 && entry <= 7;
    double p[3] = {has_point ? a[0] : 0, has_point ? a[1] : 0, has_point ? a[2] : 0};
    int flag = 0;
    size_t used = static_cast<size_t>(fixed_args(entry));
    switch (entry) {
      case 0: if (cb->begin_line) cb->begin_line(data); break;
      case 1: if (cb->end_line) cb->end_line(data); break;
      case 2:
      case 3:
        flag = static_cast<int>(a[3]);
        if (auto f = entry == 2 ? cb->set_to_position : cb->draw_to_position) f(p, &flag, data);
        break;
      case 4: if (cb->draw_arc) cb->draw_arc(p, a[3], a[4], a[5], data); break;
      case 5: if (cb->draw_char) cb->draw_char(p, static_cast<char>(static_cast<int>(a[3])), data); break;
      case 7: {
        std::string name;
        const size_t n = static_cast<size_t>(a[3]);
        for (size_t k = 0; k < n; ++k) name += static_cast<char>(static_cast<int>(a[4 + k]));
        if (cb->draw_user_symbol) cb->draw_user_symbol(name.c_str(), p, data);
        used += n;
        break;
      }
      case 8:
        if (cb->set_cfw) cb->set_cfw(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), data);
        break;
      case 9: {
        double m[9];
        for (int k = 0; k < 9; ++k) m[k] = a[k];
        if (cb->push_orientation) cb->push_orientation(m, data);
        break;
      }
      case 10: if (cb->pop_orientation) cb->pop_orientation(data); break;
      case 11: {
        const size_t n = static_cast<size_t>(a[0]);
        std::vector<double> pts(a + 3, a + 3 + 3 * n);
        flag = static_cast<int>(a[2]);
        if (cb->fill_region) cb->fill_region(static_cast<int>(n), pts.data(), a[1], &flag, data);
        used += 3 * n;
        break;
      }
      default: break;
    }
    i += 1 + used;
  }
}
