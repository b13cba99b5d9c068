#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The display part's expressions: tags in NX order and their "name=formula" texts. NX's
// arrays and texts are copied and released at once, so nothing of NX's is held between
// calls.
struct expression_cache {
  tag_t part = 0;
  bool filled = false;
  std::vector<tag_t> tags;
  std::vector<std::string> texts;
};
expression_cache g_cache;

void fill_cache(tag_t part) {
  g_cache = expression_cache{};
  g_cache.part = part;
  g_cache.filled = true;
  int n = 0;
  tag_t* exps = nullptr;
  const int st = UF_MODL_ask_exps_of_part(part, &n, &exps);
  if (st != 0) {
    report_uf_error("Getting expressions of part", st);
    UF_free(exps);
    return;
  }
  for (int i = 0; i < n && exps; ++i) {
    char* s = nullptr;
    std::string text;
    if (UF_MODL_ask_exp_tag_string(exps[i], &s) == 0 && s) text = s;
    UF_free(s);
    progress_debug("<FEAT> - exp[%d] string = '%s'\n", i, text.c_str());
    g_cache.tags.push_back(exps[i]);
    g_cache.texts.push_back(text);
  }
  UF_free(exps);
}

// The decimal number at the start of s (blanks before it skipped): sign, digits, point,
// digits, exponent. 0.0 when there is none. Words such as "inf" or "nan" are no numbers.
double leading_number(const char* s) {
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  std::string num;
  if (*p == '+' || *p == '-') num += *p++;
  size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) num += *p++, ++digits;
  if (*p == '.') {
    num += *p++;
    while (std::isdigit(static_cast<unsigned char>(*p))) num += *p++, ++digits;
  }
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    std::string ex = "e";
    if (*q == '+' || *q == '-') ex += *q++;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ex += *q++;
      num += ex;
    }
  }
  return std::strtod(num.c_str(), nullptr);
}

// The value of expression i of the cache; false when NX cannot give it.
bool value_of(size_t i, double* value) {
  return UF_MODL_ask_exp_tag_value(g_cache.tags[i], value) == 0;
}

}  // namespace

void clear_parameter_expressions() { g_cache = expression_cache{}; }

double evaluate_parameter_expression(const char* text) {
  if (!text || !*text) {
    progress_debug("<FEAT> - NULL or zero length parameter expression evaluated to 0.0\n");
    return 0.0;
  }
  const tag_t display = UF_PART_ask_display_part();
  if (!g_cache.filled || display != g_cache.part) fill_cache(display);

  double value = 0.0;
  bool found = false;
  for (size_t i = 0; i < g_cache.texts.size() && !found; ++i) {
    if (g_cache.tags[i] == 0 || g_cache.texts[i] != text) continue;
    if (value_of(i, &value)) {
      progress_debug("<FEAT> - Parameter expression %s matches part expression[%d]\n", text,
                     static_cast<int>(i));
      found = true;
    }
  }
  for (size_t i = 0; i < g_cache.texts.size() && !found; ++i) {
    const std::string& t = g_cache.texts[i];
    const size_t eq = t.rfind('=');
    if (eq == std::string::npos || t.compare(eq + 1, std::string::npos, text) != 0) continue;
    if (value_of(i, &value)) {
      progress_debug("<FEAT> - Parameter expression matches rhs of part expression[%d] %s\n",
                     static_cast<int>(i), t.c_str());
      found = true;
    }
  }
  if (!found) {
    if (const char* eq = std::strrchr(text, '=')) {
      value = leading_number(eq + 1);
      progress_debug("<FEAT> - Parameter expression %s evaluated from rhs %s\n", text, eq + 1);
    } else {
      value = leading_number(text);
      progress_debug("<FEAT> - Parameter expression %s evaluated as number\n", text);
    }
  }
  progress_debug("<FEAT> - Parameter expression %s evaluated to %f\n", text, value);
  return value;
}
