/*
 * Turns the arrow parts of a drafting annotation into line and circle graphics appended to a
 * dimension2. Control runs from the loop over the annotation's parts, through the query for one
 * arrow's data, to the choice of shape and then to its fill. Each outline or fill is first
 * collected as a list of new graphics and handed over in one append, so it arrives whole or not at
 * all. After a successful append the dimension2 holds the pointers and the local list is empty.
 */
#include "dbio/src/UG/RD_UG/pmi/dim2_arrows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr double k_two_pi = 2 * std::numbers::pi;
constexpr int k_symbol = 3;  // graphic role "symbol"

// Slot 33 is mpi[32]. Without an array each preference reads as 0, and an arrow display of 0 draws
// nothing.
int slot(const int* mpi, int n) { return mpi ? mpi[n - 1] : 0; }

// Preference slots by their names, counted from 1.
constexpr int k_arrowhead_1_type = 30;
constexpr int k_arrow_display = 33;
constexpr int k_arrow_line_1_colour = 48;
constexpr int k_arrow_head_1_colour = 54;  // then its font and density

struct look {
  int colour, font, density;
};

// Outlines, fills, crosses and dots share this look; an arrow's base line is the exception, with
// its own colour and with font and density 1.
look line_look(const int* mpi) {
  return {get_ug_colour_rgb(slot(mpi, k_arrow_head_1_colour)), slot(mpi, k_arrow_head_1_colour + 1),
          slot(mpi, k_arrow_head_1_colour + 2)};
}

// Returns null when memory runs out, so callers can list several lines without testing each one:
// append_all finds the null and rejects the batch.
gco::graphics* line(double x0, double y0, double x1, double y1, const look& k) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return nullptr;
  g->type = k_symbol;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  g->colour = k.colour, g->line_font = k.font, g->line_density = k.density;
  g->line_width = -1.0;
  return g;
}

gco::graphics* circle(const double c[2], double r, const look& k) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return nullptr;
  g->type = k_symbol;
  g->sub_type = 1;
  // A full circle is stored as an arc from 0 to 2 pi, in radians.
  g->dim_graphics.dim_arc = {{c[0], c[1]}, r, 0.0, k_two_pi};
  g->colour = k.colour, g->line_font = k.font, g->line_density = k.density;
  g->line_width = -1.0;
  return g;
}

// Appends the new graphics in one growth; on failure frees them and changes nothing.
int append_all(gco::dimension2* d, std::vector<gco::graphics*>& add) {
  bool ok = true;
  // One null entry fails the whole batch, so a half-drawn shape does not reach the record.
  for (gco::graphics* g : add) ok = ok && g;
  // A count without an array, or an array without a positive count, is treated as an empty list.
  const int n = d->ngraphics > 0 && d->graphics ? d->ngraphics : 0;
  gco::graphics** list = ok ? new (std::nothrow) gco::graphics*[static_cast<size_t>(n) + add.size()] : nullptr;
  if (!list) {
    // Deleting a null entry does nothing, so the list can be freed without tests. Clearing it
    // afterwards leaves the caller no dangling pointers.
    for (gco::graphics* g : add) delete g;
    add.clear();
    return -1;
  }
  for (int i = 0; i < n; ++i) list[i] = d->graphics[i];
  for (size_t i = 0; i < add.size(); ++i) list[static_cast<size_t>(n) + i] = add[i];
  // This frees the old pointer array alone. The graphics it pointed to live on in the new list, so
  // they must not be deleted here.
  delete[] d->graphics;
  d->graphics = list;
  d->ngraphics = n + static_cast<int>(add.size());
  add.clear();
  return 0;
}

// The fill density: below 1 fills nothing.
int fill_count() {
  const char* e = std::getenv("QVL_ARROW_FILL_FAC");
  // Text that does not start with a number gives 0 from atoi, which turns the fill off.
  return e ? std::atoi(e) : 10;
}

int draw_arrow(gco::dimension2* d, const double o[2], const nx_drf_arrow_data& a, bool out, bool base,
               const int* mpi) {
  // The length is measured along the arrow's axis, so the slanted edge is longer by 1 / cos of
  // half the opening. With length 3, included angle pi/3, angle 0 and the tip at (0, 0), r is
  // 3.464, the corners are (3, 1.732) and (3, -1.732), and p1 is (3, 0).
  const double r = a.length / std::cos(a.included_angle / 2);
  // The sign puts the corners ahead of the tip along the angle, or behind it when the arrow points
  // outward.
  const double sg = out ? -1.0 : 1.0;
  const double p0[2] = {o[0] + sg * r * std::cos(a.angle + a.included_angle / 2),
                        o[1] + sg * r * std::sin(a.angle + a.included_angle / 2)};
  const double p2[2] = {o[0] + sg * r * std::cos(a.angle - a.included_angle / 2),
                        o[1] + sg * r * std::sin(a.angle - a.included_angle / 2)};
  const double p1[2] = {(p0[0] + p2[0]) / 2, (p0[1] + p2[1]) / 2};
  if (std::getenv("QVL_DEBUG")) {
    progress_debug("op0 = %f, p[0] =  (%f %f)\n", r, p0[0], p0[1]);
    progress_debug("          p[2] =  (%f %f)\n", p2[0], p2[1]);
    progress_debug("          p[1] =  (%f %f)\n", p1[0], p1[1]);
  }
  const look k = line_look(mpi);
  std::vector<gco::graphics*> add;
  try {
    add = {line(o[0], o[1], p0[0], p0[1], k), line(o[0], o[1], p1[0], p1[1], k),
           line(o[0], o[1], p2[0], p2[1], k)};
    if (base) add.push_back(line(p0[0], p0[1], p2[0], p2[1], {get_ug_colour_rgb(slot(mpi, k_arrow_line_1_colour)), 1, 1}));
  } catch (const std::bad_alloc&) {
    for (gco::graphics* g : add) delete g;
    return -1;
  }
  if (append_all(d, add) != 0) return -1;
  // The fill runs after the outline is in the record, so its failure returns -1 while the outline
  // remains.
  return a.filled ? fill_arrow_triangle(d, o, p0, p1, p2, mpi) : 0;
}

}  // namespace

int fill_arrow_triangle(gco::dimension2* d, const double tip[2], const double p0[2], const double p1[2],
                        const double p2[2], const int* mpi) {
  (void)p1;
  const int n = fill_count();
  if (n < 1) return 0;
  const double m[2] = {(tip[0] + p0[0] + p2[0]) / 3, (tip[1] + p0[1] + p2[1]) / 3};
  if (std::getenv("QVL_DEBUG")) progress_debug("          med  =  (%f %f)\n", m[0], m[1]);
  const look k = line_look(mpi);
  std::vector<gco::graphics*> add;
  try {
    // With the room reserved, push_back does not have to grow the vector, so each new line is in
    // the list as soon as it is made. An allocation failure here comes while the list is still
    // empty.
    add.reserve(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // The factor stays strictly between 0 and 1, so neither a triangle collapsed to the centroid
      // nor a second copy of the outline is drawn. The default of 10 gives 1/11 to 10/11, which
      // makes 30 lines.
      const double t = (i + 1.0) / (n + 1.0);
      const double a[2] = {m[0] + t * (tip[0] - m[0]), m[1] + t * (tip[1] - m[1])};
      const double b[2] = {m[0] + t * (p0[0] - m[0]), m[1] + t * (p0[1] - m[1])};
      const double c[2] = {m[0] + t * (p2[0] - m[0]), m[1] + t * (p2[1] - m[1])};
      add.push_back(line(a[0], a[1], b[0], b[1], k));
      add.push_back(line(b[0], b[1], c[0], c[1], k));
      add.push_back(line(c[0], c[1], a[0], a[1], k));
    }
  } catch (const std::bad_alloc&) {
    for (gco::graphics* g : add) delete g;
    return -1;
  }
  return append_all(d, add);
}

int fill_arrow_circle(gco::dimension2* d, const double centre[2], double radius, const int* mpi) {
  const int n = fill_count();
  if (n < 1) return 0;
  const look k = line_look(mpi);
  std::vector<gco::graphics*> add;
  try {
    add.reserve(static_cast<size_t>(n));
    // The outer circle is not repeated: with radius 5.5 and 10 circles the radii run from 0.5 to
    // 5.0.
    for (int i = 0; i < n; ++i) add.push_back(circle(centre, radius * (i + 1.0) / (n + 1.0), k));
  } catch (const std::bad_alloc&) {
    for (gco::graphics* g : add) delete g;
    return -1;
  }
  return append_all(d, add);
}

int add_arrow_record_to_dim2(gco::dimension2* d, const nx_drf_arrow_data& a, const int* mpi) {
  if (!d) return -1;
  const double o[2] = {a.origin[0], a.origin[1]};
  switch (a.type) {
    case 6: {
      if (slot(mpi, k_arrowhead_1_type) != 16) return 0;
      // Dividing by the root of 2 makes each arm reach exactly the arrow length from the centre:
      // length 2 gives c = 1.414, and the corner (1.414, 1.414) lies 2 away.
      const double c = a.length / std::sqrt(2.0);
      const look k = line_look(mpi);
      std::vector<gco::graphics*> add = {line(o[0] - c, o[1] - c, o[0] + c, o[1] + c, k),
                                         line(o[0] - c, o[1] + c, o[0] + c, o[1] - c, k)};
      return append_all(d, add);
    }
    case 1:
    case 2:
    case 3:
      return draw_arrow(d, o, a, false, a.type == 1, mpi);
    case 7: {
      // The tip moves forward by one length and the corners are then laid back from it, so the
      // base passes through the original origin. With origin (0, 0), angle 0 and length 3 the tip
      // is (3, 0) and the base lies on x = 0.
      const double moved[2] = {o[0] + a.length * std::cos(a.angle), o[1] + a.length * std::sin(a.angle)};
      if (std::getenv("QVL_DEBUG")) progress_debug("Adjusted org =  (%f %f)\n", moved[0], moved[1]);
      return draw_arrow(d, moved, a, true, true, mpi);
    }
    default: {
      std::vector<gco::graphics*> add = {circle(o, a.height / 2, line_look(mpi))};
      if (append_all(d, add) != 0) return -1;
      return a.filled ? fill_arrow_circle(d, o, a.height / 2, mpi) : 0;
    }
  }
}

int add_arrow_graphics_to_dim2(gco::dimension2* d, const int ann_data[NXK_ANN_DATA], const int* mpi,
                               const double* mpr) {
  (void)mpr;
  nx_drf_arrow_data a;
  // A failed query returns before the arrow data is read, since its fields may not have been
  // filled in.
  const int st = report_uf_error("UF_DRF_ask_arrow_data", UF_DRF_ask_arrow_data(ann_data, &a));
  if (st != 0) return st;
  progress_debug("<INFO> - Arrow inst %d - type = %d, filled = %d\n", ann_data[4], a.type, a.filled);
  progress_debug("<INFO> - origin = (%f %f), angle %f, include_angle = %f\n", a.origin[0], a.origin[1],
                 a.angle, a.included_angle);
  progress_debug("<INFO> - height %f, length = %f\n", a.height, a.length);
  return add_arrow_record_to_dim2(d, a, mpi);
}

int add_ann_arrows_to_dim2(tag_t tag, gco::dimension2* d, const int* mpi, const double* mpr) {
  // The minimum carries over from part to part, but the loop is left as soon as it drops below the
  // tolerance, so an earlier match cannot let a later arrow through.
  double d_min = 1000000.0;
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  const int display = slot(mpi, k_arrow_display);
  // Mode 2 draws each arrow, mode 1 selects among them and mode 0 draws none. Display 3, for
  // example, gives mode 1 with show = {0, 1}, which picks the arrow with id 2.
  const int mode = display == 1 ? 2 : display == 2 || display == 3 ? 1 : 0;
  const int show[2] = {display == 1 || display == 2 ? 1 : 0, display == 1 || display == 3 ? 1 : 0};
  // The one kind of part asked for is the kind whose data goes to UF_DRF_ask_arrow_data.
  const int mask[4] = {0, 0, 0, 1};
  int result = 0;
  // The cursor must start at 0 and be passed back unchanged between calls. NX advances it to the
  // next part and sets it to 0 when there are no more.
  int cycle = 0;
  do {
    int ann_data[NXK_ANN_DATA] = {};
    int data_type = 0, form = 0, nsegs = 0;
    double origin[2] = {0, 0}, angle = 0;
    tag_t t = tag;
    if (UF_DRF_ask_ann_data(&t, mask, &cycle, ann_data, &data_type, &form, &nsegs, origin, &angle) != 0 ||
        cycle == 0)
      break;
    if (nx_read_options.rddim_diags) {
      char label[64];
      if (cycle == 1)
        std::snprintf(label, sizeof label, "Dimension %d", static_cast<int>(tag));
      else
        std::snprintf(label, sizeof label, ".............");
      progress_info("%s Part %d Type %d Modifier %d Nsegs %d\n", label, cycle, data_type, form, nsegs);
      progress_info(".............Origin X = %.6g, Y = %.6g, Z = %.6g, Angle = %.6g\n", origin[0], origin[1], 0.0,
                    angle);
    }
    const int id = ann_data[4];
    const bool shown = mode == 2 || ((id == 1 || id == 2) && show[id - 1] == 1);
    if (mode == 1 && type == UF_dimension_type) {
      // The arrow's origin is compared with both ends of each plain line (type 0, sub_type 0).
      // Arrow graphics have type 3, so they are not mistaken for dimension lines. With a null
      // record the distance stays at 1000000 and nothing is drawn.
      for (int i = 0; d && i < d->ngraphics; ++i) {
        const gco::graphics* g = d->graphics[i];
        if (!g || g->type != 0 || g->sub_type != 0) continue;
        const gco::graphics_line& l = g->dim_graphics.dim_line;
        d_min = std::fmin(d_min, std::hypot(l.start.x - origin[0], l.start.y - origin[1]));
        d_min = std::fmin(d_min, std::hypot(l.end.x - origin[0], l.end.y - origin[1]));
        progress_debug("INFO : dist from dim line end (igra = %d) to arrow origin = %f\n", i, d_min);
      }
      if (d_min < 0.001) {
        result = add_arrow_graphics_to_dim2(d, ann_data, mpi, mpr);
        break;
      }
    } else if (mode == 1) {
      // Annotations other than dimensions have no line ends to test, so the arrow's id decides.
      // Going on with the loop is harmless, as the remaining ids are tested the same way.
      if (shown) result = add_arrow_graphics_to_dim2(d, ann_data, mpi, mpr);
    } else if (mode == 2) {
      result = add_arrow_graphics_to_dim2(d, ann_data, mpi, mpr);
    } else {
      progress_debug("INFO : Arrow id %d is NOT shown - ignoring\n", id);
    }
  } while (cycle != 0);
  return result;
}
