/*
 * Samples NX curves through UF_EVAL evaluators and picks typed data out of part file records. The
 * curve functions report failures with EXPECT and still return a vector of full length, so callers
 * can index the result.
 */
#include "ug_geom_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/nxopen/uf.h"

std::vector<double> nx_curve_point(tag_t curve, double t) {
  nx_eval_p e = nullptr;
  std::vector<double> p(3, 0.0);
  EXPECT_EQ(UF_EVAL_initialize(curve, &e), 0);
  // EXPECT doesn't stop the function, so a null evaluator has to return here, with zeros.
  if (!e) return p;
  double d[3];
  EXPECT_EQ(UF_EVAL_evaluate(e, 0, t, p.data(), d), 0);
  UF_EVAL_free(e);
  return p;
}

std::vector<double> nx_curve_limits(tag_t curve) {
  nx_eval_p e = nullptr;
  std::vector<double> l(2, 0.0);
  EXPECT_EQ(UF_EVAL_initialize(curve, &e), 0);
  if (!e) return l;
  EXPECT_EQ(UF_EVAL_ask_limits(e, l.data()), 0);
  UF_EVAL_free(e);
  return l;
}

std::vector<prt_payload> prt_payloads(const std::vector<nxk_prt_record>& records,
                                      const std::string& kind) {
  std::vector<prt_payload> out;
  for (const nxk_prt_record& r : records) {
    if (r.kind != "G" || r.fields.size() < 3 || r.fields[1] != kind) continue;
    prt_payload p;
    p.pid = std::atoi(r.fields[0].c_str());
    p.kind = kind;
    size_t i = 2;
    // Reading past the last field gives "0", so a cut record yields zero counts or values. The
    // fields 22 POINT 0 0 3 1.5 -2 7 give no ints, no pids and the reals 1.5, -2 and 7.
    const auto next = [&]() { return i < r.fields.size() ? r.fields[i++] : std::string("0"); };
    const long ni = std::atol(next().c_str());
    for (long k = 0; k < ni; ++k) p.ints.push_back(std::atol(next().c_str()));
    const long np = std::atol(next().c_str());
    for (long k = 0; k < np; ++k) p.pids.push_back(std::atoi(next().c_str()));
    const long nd = std::atol(next().c_str());
    for (long k = 0; k < nd; ++k) p.reals.push_back(std::strtod(next().c_str(), nullptr));
    out.push_back(p);
  }
  return out;
}

std::vector<int> prt_objects(const std::vector<nxk_prt_record>& records, int type) {
  std::vector<int> out;
  // Field 0 is the pid and field 1 the NX type.
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields.size() > 1 && std::atoi(r.fields[1].c_str()) == type)
      out.push_back(std::atoi(r.fields[0].c_str()));
  return out;
}

double max_diff(const std::vector<double>& a, const std::vector<double>& b) {
  // Different lengths give infinity, which fails any finite tolerance; two empty vectors give 0.
  double m = a.size() == b.size() ? 0.0 : INFINITY;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::fmax(m, std::fabs(a[i] - b[i]));
  return m;
}
