#pragma once
// Looking at what NX holds for the geometry writers' tests: curves sampled through UF_EVAL,
// and the geometric payloads of a saved part file.

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_types.h"

// The point of curve `curve` at parameter t (EXPECTs the evaluation to succeed).
std::vector<double> nx_curve_point(tag_t curve, double t);
// The curve's parameter limits.
std::vector<double> nx_curve_limits(tag_t curve);

// One "G" record of a part file: its kind and its ints, pids and reals.
struct prt_payload {
  int pid = 0;
  std::string kind;
  std::vector<long> ints;
  std::vector<int> pids;
  std::vector<double> reals;
};
// The payloads of `kind` in the records, in file order.
std::vector<prt_payload> prt_payloads(const std::vector<nxk_prt_record>& records,
                                      const std::string& kind);
// The "O" records' pids of NX type `type`.
std::vector<int> prt_objects(const std::vector<nxk_prt_record>& records, int type);
// The largest distance between a and b (same length).
double max_diff(const std::vector<double>& a, const std::vector<double>& b);
