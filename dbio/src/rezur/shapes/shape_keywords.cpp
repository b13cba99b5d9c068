#include "dbio/src/rezur/shapes/shape_keywords.h"

#include <cstring>

#include "brep/shapes/expression_eval.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "framework/options.h"

std::vector<std::pair<std::string, double>> shape_keyword_values(char* keywords) {
  std::vector<std::pair<std::string, double>> out;
  if (!keywords) return out;
  std::vector<const char*> tokens;
  char* save = nullptr;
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
