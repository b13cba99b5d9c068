#pragma once
// Geometry fixtures of the NX stand-in tests: curves made in the work part, and the kernel
// stand-in's measures of a body (metres).

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

// A matrix object of rows x, y (z = x cross y) made through UF_MTX3_initialize.
tag_t nx_matrix(const double x[3], const double y[3]);
tag_t nx_line(double x0, double y0, double z0, double x1, double y1, double z1);
// A bilinear B-surface through four corners (u along c0-c1, v along c0-c2).
tag_t nx_bilinear(const double c0[3], const double c1[3], const double c2[3], const double c3[3]);

struct nx_body_measure {
  int ifail = 0;
  double area = 0.0;  // square metres
  int faces = 0, edges = 0, vertices = 0;
  int check_faults = 0;  // CHCKEN
};
nx_body_measure nx_measure(tag_t body);
// Every pole/knot real of a part file's payload record of `pid` (record fields as read).
std::vector<std::string> nx_payload_fields(const std::string& file, int pid);
