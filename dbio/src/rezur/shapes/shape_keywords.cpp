/*
 * Turns a shape's keyword text into numbers and placement data, and holds the steps that read a
 * guiding NLINE and hand finished entities over. Placement needs a fixed order:
 * shape_axes_from_frame loads the current frame with counts at 0, take_placement_keyword then
 * writes components and their bits, and settle_shape_placement comes last, since it reads the bits
 * to decide which axes to derive. The NLINE readers only read the block, while
 * append_shape_entities restamps the scratch entities before copying them on.
 */
#include "dbio/src/rezur/shapes/shape_keywords.h"

#include <cmath>
#include <cstring>

#include "brep/shapes/expression_eval.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"

std::vector<std::pair<std::string, double>> shape_keyword_values(char* keywords) {
  std::vector<std::pair<std::string, double>> out;
  if (!keywords) return out;
  std::vector<const char*> tokens;
  char* save = nullptr;
  // strtok_r treats neighbouring separators as one, so the pairing below relies on each name
  // having a value: "x=5,dx=1" gives the tokens x, 5, dx, 1.
  for (char* t = strtok_r(keywords, "=,", &save); t; t = strtok_r(nullptr, "=,", &save))
    tokens.push_back(t);
  for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
    int status = 0;
    out.emplace_back(tokens[i], evaluate_expression(tokens[i + 1], &status));
  }
  return out;
}

shape_axes shape_axes_from_frame(const double frame[9]) {
  shape_axes a;
  for (int i = 0; i < 3; ++i) {
    a.X[i] = frame[i];
    a.Y[i] = frame[3 + i];
    a.Z[i] = frame[6 + i];
  }
  return a;
}

bool take_placement_keyword(const std::string& name, double value, double scale,
                            shape_axes& axes, double origin[3]) {
  static const char* const origin_names[3] = {"x", "y", "z"};
  static const char* const first_names[3] = {"dx", "dy", "dz"};
  static const char* const second_names[3] = {"edx", "edy", "edz"};
  for (int i = 0; i < 3; ++i) {
    if (name == origin_names[i]) {
      origin[i] = value * scale;
      // The bit is added rather than or-ed, so the count is a mask only while each keyword comes
      // at most once: y and z give 2 + 4 = 6.
      axes.origin_count += 1 << i;
      return true;
    }
    if (name == first_names[i]) {
      axes.X[i] = value;
      axes.first_count += 1 << i;
      return true;
    }
    if (name == second_names[i]) {
      axes.Y[i] = value;
      axes.second_count += 1 << i;
      return true;
    }
  }
  return false;
}

void settle_shape_placement(shape_axes& axes, double frame[9], double origin[3]) {
  orient_shape_frame(axes.first_count, axes.second_count, axes.origin_count, axes.X, axes.Y,
                     axes.Z, frame, origin);
}

double shape_length_scale(double unit_size) {
  const double u = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  return unit_size / u;
}


int nline_first_section(gco_block* block, std::vector<double>& points, int* slot_id, int* layer) {
  return nline_section_at(block, 0, points, slot_id, layer);
}

int nline_section_at(gco_block* block, int at, std::vector<double>& points, int* slot_id,
                     int* layer) {
  gco_slot* s = gco_slot_at(block, at);
  if (!s || !s->header || !s->record || s->header->type != GCO_STRING) return -1;
  const auto* str = static_cast<const gco::string*>(s->record);
  if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2 ||
      !str->sections[0].points)
    return -1;
  const int n = str->sections[0].npoints;
  points.assign(str->sections[0].points, str->sections[0].points + 3 * n);
  if (slot_id) *slot_id = s->id;
  if (layer) *layer = s->header->layer;
  return 0;
}

void nline_segment_frame(const double P0[3], const double P1[3], double X[3], double Y[3],
                         double Z[3]) {
  for (int i = 0; i < 3; ++i) X[i] = P1[i] - P0[i];
  unitise_vector(X);
  const double up[3] = {0.0, 0.0, 1.0};
  vec_cross(up, X, Y);
  // With X of unit length this is the sine of the angle between the segment and the z axis, so
  // below 1e-6 the cross product gives no usable direction.
  if (std::sqrt(Y[0] * Y[0] + Y[1] * Y[1] + Y[2] * Y[2]) >= 1e-6) {
    unitise_vector(Y);
  } else {
    Y[0] = 0.0;
    Y[1] = 1.0;
    Y[2] = 0.0;
  }
  vec_cross(X, Y, Z);
}

int append_shape_entities(gco_block* scratch, gco_block* block, int id, int layer, bool set_layer) {
  for (int i = 0; i < scratch->count; ++i) {
    gco_slot& s = scratch->slots[i];
    // Slots with a negative id, or without header or record, keep their id and layer.
    if (s.id < 0 || !s.header || !s.record) continue;
    s.id = id;
    if (set_layer) s.header->layer = layer;
  }
  if (copy_gco_block(scratch, block) != 0) {
    progress_error("Error: Unable to copy brep for an Nfig\n");
    return -1;
  }
  return 0;
}

int put_shape_plane(gco_block* b, int* next, const double n[3], const double org[3],
                    const double u[3], const double v[3]) {
  // Puts org on the plane n . p + d = 0: n = (0, 0, 1) and org = (0, 0, 5) give d = -5.
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  if (put_shape_slot(b, *next, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v)) < 0)
    return -1;
  // Moves on only after success, so a failed call leaves *next at the same slot.
  ++*next;
  return 0;
}
