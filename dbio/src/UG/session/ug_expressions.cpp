// Expressions: the block's in passes, the feature parameter texts and the temporary scaled
// expressions of diameters.
#include "dbio/src/UG/session/ug_expressions.h"

#include <cmath>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/expression.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"

namespace {

bool feat_diags() { return write_options.feat_diags != 0; }

// Sixteen significant digits without padding zeros: 2.5 gives "2.5", and 0.1 gives "0.1" rather
// than the longer text a seventeenth digit would bring.
std::string number_text(double v) { return util_format("%.16g", v); }

// One creation attempt of expression entity gco_id: 0 when made.
int make_expression(gco_block* block, int gco_id, int* status) {
  // The slot must exist and hold an expression entity; create_expressions_ug checks both before
  // calling. A missing record or text is passed to NX as an empty string.
  gco_slot* s = gco_slot_at(block, gco_id);
  const auto* e = static_cast<const gco::expression*>(s->record);
  const char* text = e && e->expression ? e->expression : "";
  tag_t tag = 0;
  *status = UF_MODL_create_exp_tag(text, &tag);
  if (*status == 0) {
    s->second_id = static_cast<int>(tag);
    progress_write("INFO : gco id %d UG id %d ent type Expression ", gco_id, static_cast<int>(tag));
    if (feat_diags()) progress_debug("<FEAT> : expression '%s' created UG id %d", text, static_cast<int>(tag));
    return 0;
  }
  // Not final: a later pass that succeeds replaces this with the tag.
  s->second_id = -1;
  if (feat_diags()) {
    report_uf_error("Failure to create expression object", *status);
    progress_error("ERROR : expression '%s' not created", text);
  }
  return -1;
}

}  // namespace

int create_expressions_ug(gco_block* block, const std::vector<int>& ids) {
  int status = 0;
  std::vector<int> retry;
  for (int id : ids) {
    const gco_slot* s = gco_slot_at(block, id);
    if (!s || s->id < 0 || !s->header || s->header->type != GCO_EXPRESSION) continue;
    // With the list "a=b+1", "b=2", NX can refuse the first because b is unknown, then make the
    // second; the first retry pass then makes a.
    if (make_expression(block, id, &status) != 0) retry.push_back(id);
  }
  // The bound ends the loop when NX keeps refusing a text. It is enough for a chain listed in
  // reverse, where each pass makes at least the next link.
  for (size_t pass = 0; pass < ids.size() && !retry.empty(); ++pass) {
    std::vector<int> left;
    for (int id : retry)
      if (make_expression(block, id, &status) != 0) left.push_back(id);
    retry.swap(left);
  }
  if (!retry.empty()) progress_error("ERROR : not all expressions created");
  return status;
}

std::string feature_expression_string(const char* desired, double value) {
  if (feat_diags()) {
    if (desired)
      progress_debug("<FEAT> : Desired expression string '%s' value %f \n", desired, value);
    else
      progress_debug("<FEAT> : Desired expression string NULL value %f \n", value);
  }
  std::string result;
  if (!desired || !*desired) {
    result = number_text(value);
  } else {
    char* lhs = nullptr;
    char* rhs = nullptr;
    tag_t exp = 0;
    const int s = UF_MODL_dissect_exp_string(desired, &lhs, &rhs, &exp);
    if (s != 0) report_uf_error("Failure to dissect expression", s);
    // Copied here because lhs is freed before the name is used.
    const std::string name = s == 0 && lhs ? lhs : "";
    if (s == 0 && feat_diags())
      progress_debug("<FEAT> : Dissected expression tag %d string '%s=%s'\n", static_cast<int>(exp),
                     lhs ? lhs : "", rhs ? rhs : "");
    UF_free(lhs);
    UF_free(rhs);
    // Text that NX cannot dissect, or that names nothing in the part, goes to the feature
    // untouched.
    if (s != 0 || name.empty() || exp == 0) {
      // The deletion doubles as the test for use: success means the name was free to go, and the
      // feature then makes it anew from the full text.
      result = desired;
    } else if (const int d = UF_MODL_delete_exp(name.c_str()); d == 0) {
      result = desired;
    } else {
      // In use: the feature refers to it when it holds the value, else gets the number.
      if (feat_diags()) report_uf_error("Failure to delete expression", d);
      double held = 0;
      const int a = UF_MODL_ask_exp_tag_value(exp, &held);
      if (a != 0) report_uf_error("Failure to ask expression value", a);
      // If "p5=10" is in use and holds 10, a value of 10.0004 gives "p5", so the feature follows
      // the expression; a value of 10.5 gives "10.5" and the link is dropped.
      result = a == 0 && std::fabs(value - held) < 0.001 ? name : number_text(value);
    }
  }
  if (feat_diags()) progress_debug("<FEAT> : Computed expression string '%s'\n", result.c_str());
  return result;
}

// The expression stays in the part on success, so the caller has to delete it, as
// diameter_expression_ug does. An empty result means a reported failure.
std::string create_scaled_exp_ug(const char* text, double value, double factor) {
  const std::string scaled = scale_expression_string(text, value, factor);
  tag_t exp = 0;
  if (const int s = UF_MODL_create_exp_tag(scaled.c_str(), &exp)) {
    report_uf_error("Failure to create expression", s);
    return "";
  }
  char* full = nullptr;
  // The text is read back from NX because NX may supply the name, which the scaled formula alone
  // does not show.
  if (const int s = UF_MODL_ask_exp_tag_string(exp, &full)) {
    report_uf_error("Failure to ask expression tag string", s);
    UF_free(full);
    return "";
  }
  std::string out = full ? full : "";
  UF_free(full);
  return out;
}

int delete_exp_by_string_ug(const char* text) {
  if (!text || !*text) return 0;
  char* lhs = nullptr;
  char* rhs = nullptr;
  tag_t exp = 0;
  int status = UF_MODL_dissect_exp_string(text, &lhs, &rhs, &exp);
  if (status != 0) {
    // A name that is missing or unknown to the part skips the deletion and leaves status at 0, so
    // callers see it as success.
    report_uf_error("Failure to dissect expression", status);
  } else if (lhs && *lhs && exp != 0) {
    status = UF_MODL_delete_exp(lhs);
    if (status != 0) report_uf_error("Failure to delete expression", status);
  }
  UF_free(lhs);
  UF_free(rhs);
  return status;
}

std::string diameter_expression_ug(const char* radius_exp, double radius) {
  // The factor 2.0 makes a diameter of the radius; with a radius of 4 and NX refusing the formula,
  // the result is "8".
  const std::string text = create_scaled_exp_ug(radius_exp, radius, 2.0);
  if (text.empty()) return number_text(2.0 * radius);
  // text is a copy, so it outlives the expression deleted here.
  delete_exp_by_string_ug(text.c_str());
  // NX named the temporary expression; the feature makes its own of the formula, since
  // another parameter of the same feature may take that name first.
  const size_t eq = text.find('=');
  // Only the part after the first equals sign is kept: "p7=r*2" would give "r*2".
  return eq == std::string::npos ? text : text.substr(eq + 1);
}
