// The text a feature parameter is made with. The CSG feature writer's own routine does the
// same work; this one stands in for it until the two meet.

#include <cmath>
#include <cstdio>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/features/form_features_ug.h"
#include "dbio/src/UG/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_session.h"

namespace {
std::string number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.16g", v);
  return b;
}
}  // namespace

std::string feature_param_text(const char* text, double value) {
  if (!text || !*text) return number(value);
  char* lhs = nullptr;
  char* rhs = nullptr;
  tag_t exp = 0;
  std::string out = text;
  const int s = UF_MODL_dissect_exp_string(text, &lhs, &rhs, &exp);
  if (s != 0) {
    report_uf_error("Failure to dissect expression", s);
  } else if (lhs && *lhs && exp != 0) {
    const int d = UF_MODL_delete_exp(lhs);
    if (d != 0) {
      if (ugfeat::diags()) report_uf_error("Failure to delete expression", d);
      // In use: the expression stands for the parameter when it holds its value.
      double v = 0;
      const int a = UF_MODL_ask_exp_tag_value(exp, &v);
      if (a != 0) report_uf_error("Failure to ask expression value", a);
      out = a == 0 && std::fabs(v - value) < 0.001 ? std::string(lhs) : number(value);
    }
  }
  if (ugfeat::diags())
    progress_debug("<FEAT> : Feature expression desired '%s' computed '%s'\n", text, out.c_str());
  UF_free(lhs);
  UF_free(rhs);
  return out;
}
