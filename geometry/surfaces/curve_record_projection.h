#pragma once
// Nearest point of the curve held by a generator record. (The same question for a curve
// record with its type code, project_point_curve_data, is in geometry/curves/curve_projection.h.)

#include "gco/records/generator.h"

// By the generator's curve type: conic project_point_to_conic, string
// project_point_to_string, pcurve project_point_to_pcurve. [out] foot, *param (the curve's
// own parameter), *dist. Returns 0; -1 without a message for another curve type, a missing
// curve or a failed projection (outputs undefined).
int project_point_to_generator(const gco::generator* g, const double point[3], double foot[3],
                               double* param, double* dist);
