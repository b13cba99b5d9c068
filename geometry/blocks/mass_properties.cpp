// Mass-property attributes and expression scaling.

#include "geometry/blocks/mass_properties.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"

namespace {

// Capacity of the stack buffers handed to get_attr_doubles, whose count argument goes in as this
// capacity and comes back as the number of values read.
constexpr int MPROPS_MAX_VALUES = 20;

bool is_solid_type(int type) {
  return type == GCO_BSOLID || type == GCO_OSOLID || type == GCO_FSOL || type == GCO_CSOL ||
         type == GCO_FSOL2;
}

bool is_assembly_type(int type) {
  return type == GCO_DESIGN || type == GCO_DETAIL || type == GCO_DITTO;
}

// Shared by the solid and assembly readers, which differ only in the type test they pass. The
// values go through a local buffer so that mprops is written only after every check has passed.
int read_mprops(gco_block* block, int gco_id, bool (*type_ok)(int), double* mprops) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !type_ok(slot->header->type)) return -1;
  int index = 0;
  if (find_attr_by_code(block, gco_id, MPROPS_ATTR_CODE, &index) != 0) return -1;
  double values[MPROPS_MAX_VALUES];
  int n = MPROPS_MAX_VALUES;
  if (get_attr_doubles(block, gco_id, index, &n, values) != 0 || n < 5) return -1;
  for (int i = 0; i < 5; ++i) mprops[i] = values[i];
  return 0;
}

// The 64 characters hold any double printed with "%g" or "%.16g"; a format with longer output
// would be cut short.
std::string format_number(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Only the presence of the variable counts, so QVL_DEBUG=0 turns the trace on as well.
bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// A '+' or '-' at position i of e is a sign, not an addition or subtraction.
bool is_sign(const std::string& e, size_t i) {
  // Nothing stands before the first character, so it must be a sign; returning here also keeps e[i
  // - 1] inside the string.
  if (i == 0) return true;
  const char prev = e[i - 1];
  if (prev == '*' || prev == '/' || prev == '^' || prev == '(' || prev == ',' || prev == '=' ||
      prev == '+' || prev == '-')
    return true;
  // The sign of an exponent: 1e-5, 2.5E+3.
  if ((prev == 'e' || prev == 'E') && i >= 2 && (std::isdigit(static_cast<unsigned char>(e[i - 2])) || e[i - 2] == '.')) {
    // Walks back over the digits and dots before the 'e' to tell a number from a name. In "2.5E+3"
    // the walk ends on '2', so the plus belongs to the exponent; in "x1e-5" it ends on 'x', so x1e
    // is a name and the minus subtracts.
    size_t k = i - 2;
    while (k > 0 && (std::isdigit(static_cast<unsigned char>(e[k])) || e[k] == '.')) --k;
    const unsigned char head = static_cast<unsigned char>(e[k]);
    return !(std::isalpha(head) || head == '_') || std::isdigit(head);
  }
  return false;
}

// True when the text holds no addition or subtraction outside brackets, so that a factor
// appended to it multiplies all of it.
bool single_product(const std::string& e) {
  int depth = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    const char ch = e[i];
    if (ch == '(') ++depth;
    else if (ch == ')') --depth;
    else if (depth == 0 && (ch == '+' || ch == '-') && !is_sign(e, i)) return false;
    // A bracket closed before it is opened fails at once; otherwise "a)*(b" would come back to
    // depth 0 and pass as balanced.
    if (depth < 0) return false;
  }
  return depth == 0;
}

// Removes a trailing factor (e.g. "*0.5") from rhs when it multiplies all of rhs.
bool strip_whole_factor(std::string& rhs, const std::string& factor) {
  if (rhs.size() <= factor.size()) return false;
  if (rhs.compare(rhs.size() - factor.size(), factor.size(), factor) != 0) return false;
  const std::string rest = rhs.substr(0, rhs.size() - factor.size());
  // In "a+b*0.5" the factor applies to b alone, so the rest "a+b" is refused, while "(a+b)*0.5"
  // leaves "(a+b)". A rest ending in '*' comes from text such as "x**0.5", where cutting would
  // leave a dangling operator.
  if (rest.empty() || rest.back() == '*' || !single_product(rest)) return false;
  rhs = rest;
  return true;
}

}  // namespace

int get_solid_mprops(gco_block* block, int gco_id, double* mprops) {
  return read_mprops(block, gco_id, is_solid_type, mprops);
}

int get_assembly_mprops(gco_block* block, int gco_id, double* mprops) {
  return read_mprops(block, gco_id, is_assembly_type, mprops);
}

int store_mprops_attr(gco_block* block, int gco_id, const double* values, int n) {
  if (!gco_slot_at(block, gco_id) || n < 0) return -1;
  int index = 0;
  if (find_attr_by_code(block, gco_id, MPROPS_ATTR_CODE, &index) == 0) {
    double old[MPROPS_MAX_VALUES];
    int count = MPROPS_MAX_VALUES;
    if (get_attr_doubles(block, gco_id, index, &count, old) != 0) return -1;
    if (count >= n) return set_attribute_doubles(block, gco_id, index, n, values) == 0 ? 0 : -1;
    // Too few values in the old attribute: it is deleted before the add, so that a later lookup by
    // code does not find the old one first.
    if (delete_attribute(block, gco_id, index) != 0) return -1;
  }
  return add_double_attribute_u(block, gco_id, MPROPS_ATTR_CODE, "MPROPS", n, values) == 0 ? 0
                                                                                             : -1;
}

// The value enters the result only when there is no expression text; otherwise the text alone is
// rewritten.
std::string scale_expression_string(const char* expression, double value, double factor) {
  if (debug_on()) {
    if (expression)
      progress_info("<FEAT> : Expression to be multiplied '%s' value %f factor %f \n", expression,
                    value, factor);
    else
      progress_info("<FEAT> : Expression to be multiplied NULL value %f factor %f \n", value,
                    factor);
  }
  std::string result;
  if (!expression || !*expression) {
    result = format_number("%.16g", factor * value);
  } else {
    const std::string e = expression;
    const size_t eq = e.find('=');
    std::string rhs = eq == std::string::npos ? e : e.substr(eq + 1);
    bool simplified = false;
    // The factor is compared within 0.0001 because it may carry rounding error. With factor 2,
    // "d=w*0.5" becomes "w", without the name; "w+1" cannot be simplified and becomes "(w+1)*2".
    if (factor > 1.9999 && factor < 2.0001) simplified = strip_whole_factor(rhs, "*0.5");
    else if (factor > -1.0001 && factor < -0.9999) simplified = strip_whole_factor(rhs, "*-1");
    if (simplified) result = rhs;
    else if (eq != std::string::npos) result = e.substr(0, eq) + "*" + format_number("%g", factor);
    else result = "(" + e + ")*" + format_number("%g", factor);
  }
  if (debug_on()) progress_info("<FEAT> : Multiplied expression string '%s'\n", result.c_str());
  return result;
}

void vec_scale_in_place(double* v, double f) {
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}
