// Expressions of a part: objects (300) holding a name and a formula; values computed when
// asked, through the formulas of the expressions they name.

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_features.h"

namespace {

constexpr int k_max_depth = 400;  // expressions deep one value may reach

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

// The formula without its comment.
std::string body_of(const std::string& formula) {
  const size_t c = formula.find("//");
  return c == std::string::npos ? formula : formula.substr(0, c);
}

nxk_object* find_exp(const nxk_part& p, const std::string& name) {
  for (const auto& kv : p.objects) {
    nxk_object& o = *kv.second;
    if (o.alive && o.type == UF_expression_type && o.name == name) return &o;
  }
  return nullptr;
}

// A recursive-descent reading of one formula. With `p` set it evaluates (names through the
// part); without, it only parses and collects the names.
struct formula_reader {
  const std::string& s;
  const nxk_part* p;
  std::map<int, double>* memo;
  std::set<int>* active;
  int depth;
  std::vector<std::pair<size_t, size_t>>* names;  // spans of the names read
  size_t at = 0;
  std::string error;

  bool fail(const std::string& e) {
    if (error.empty()) error = e;
    return false;
  }
  void blanks() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  }
  bool whole(double* v) {
    if (!sum(v, 0)) return false;
    blanks();
    if (at != s.size()) return fail("unexpected '" + s.substr(at, 1) + "' in the formula");
    return true;
  }
  bool sum(double* v, int nest) {
    if (!product(v, nest)) return false;
    for (;;) {
      blanks();
      if (at >= s.size() || (s[at] != '+' && s[at] != '-')) return true;
      const char op = s[at++];
      double w = 0;
      if (!product(&w, nest)) return false;
      *v = op == '+' ? *v + w : *v - w;
    }
  }
  bool product(double* v, int nest) {
    if (!unary(v, nest)) return false;
    for (;;) {
      blanks();
      if (at >= s.size() || (s[at] != '*' && s[at] != '/')) return true;
      const char op = s[at++];
      double w = 0;
      if (!unary(&w, nest)) return false;
      *v = op == '*' ? *v * w : *v / w;
    }
  }
  bool unary(double* v, int nest) {
    blanks();
    if (nest > 64) return fail("the formula nests too deep");
    if (at < s.size() && (s[at] == '-' || s[at] == '+')) {
      const char op = s[at++];
      if (!unary(v, nest + 1)) return false;
      if (op == '-') *v = -*v;
      return true;
    }
    if (!primary(v, nest)) return false;
    blanks();
    if (at < s.size() && s[at] == '^') {
      ++at;
      double w = 0;
      if (!unary(&w, nest + 1)) return false;
      *v = std::pow(*v, w);
    }
    return true;
  }
  bool primary(double* v, int nest) {
    blanks();
    if (at >= s.size()) return fail("the formula ends early");
    const char c = s[at];
    if (c == '(') {
      ++at;
      if (!sum(v, nest + 1)) return false;
      blanks();
      if (at >= s.size() || s[at] != ')') return fail("a ')' is missing");
      ++at;
      return true;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      const size_t from = at;
      while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '.')) ++at;
      if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        size_t e = at + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
          at = e;
          while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        }
      }
      const std::string text = s.substr(from, at - from);
      char* end = nullptr;
      *v = std::strtod(text.c_str(), &end);
      if (end != text.c_str() + text.size()) return fail("a number is malformed: " + text);
      return true;
    }
    if (!name_start(c)) return fail("unexpected '" + s.substr(at, 1) + "' in the formula");
    const size_t from = at;
    while (at < s.size() && name_char(s[at])) ++at;
    const std::string name = s.substr(from, at - from);
    blanks();
    if (at < s.size() && s[at] == '(') {
      if (name != "tan") return fail("unknown function " + name);
      ++at;
      if (!sum(v, nest + 1)) return false;
      blanks();
      if (at >= s.size() || s[at] != ')') return fail("a ')' is missing");
      ++at;
      *v = std::tan(*v * std::numbers::pi / 180.0);
      return true;
    }
    if (names) names->push_back({from, name.size()});
    if (!p) return true;
    const nxk_object* e = find_exp(*p, name);
    if (!e) return fail("unknown expression " + name);
    return value_of(*e, v);
  }
  bool value_of(const nxk_object& e, double* v) {
    auto m = memo->find(e.pid);
    if (m != memo->end()) {
      *v = m->second;
      return true;
    }
    if (active->count(e.pid)) return fail("expression " + e.name + " refers to itself");
    if (depth >= k_max_depth) return fail("expressions refer too deep");
    active->insert(e.pid);
    const std::string body = body_of(e.formula);
    formula_reader r{body, p, memo, active, depth + 1, nullptr, 0, {}};
    const bool ok = r.whole(v);
    active->erase(e.pid);
    if (!ok) return fail(r.error);
    if (!std::isfinite(*v)) return fail("expression " + e.name + " has no finite value");
    (*memo)[e.pid] = *v;
    return true;
  }
};

// Parses a formula alone: 0 with the spans of the names it holds, or 990011.
int parse_only(const std::string& formula, std::vector<std::pair<size_t, size_t>>* names,
               std::string* why) {
  const std::string body = body_of(formula);
  formula_reader r{body, nullptr, nullptr, nullptr, 0, names, 0, {}};
  double v = 0;
  if (!r.whole(&v)) {
    if (why) *why = r.error;
    return NXK_ERR_EXPRESSION;
  }
  return 0;
}

int value(const nxk_part& p, const nxk_object& e, double* v, std::string* why = nullptr) {
  std::map<int, double> memo;
  std::set<int> active;
  formula_reader r{e.formula, &p, &memo, &active, 0, nullptr, 0, {}};
  if (!r.value_of(e, v)) {
    *v = 0;
    if (why) *why = r.error;
    return NXK_ERR_EXPRESSION;
  }
  return 0;
}

// Splits "name=formula".
void dissect(const std::string& text, std::string* lhs, std::string* rhs) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) {
    lhs->clear();
    *rhs = trim(text);
  } else {
    *lhs = trim(text.substr(0, eq));
    *rhs = trim(text.substr(eq + 1));
  }
}

// Whether any other expression's formula or any feature names `e`.
bool in_use(const nxk_part& p, const nxk_object& e) {
  for (const auto& kv : p.objects) {
    const nxk_object& o = *kv.second;
    if (!o.alive || &o == &e) continue;
    if (o.type == UF_expression_type) {
      std::vector<std::pair<size_t, size_t>> names;
      parse_only(o.formula, &names, nullptr);
      for (const auto& n : names)
        if (body_of(o.formula).compare(n.first, n.second, e.name) == 0 && n.second == e.name.size())
          return true;
    } else if (o.type == UF_feature_type) {
      for (int r : o.geom.refs)
        if (r == e.pid) return true;
    }
  }
  return false;
}


int expression_of(tag_t tag, nxk_object** e, nxk_part** p) {
  if (int s = nxk_object_of(tag, e, p)) return s;
  return (*e)->type == UF_expression_type ? 0 : NXK_ERR_WRONG_TYPE;
}

}  // namespace

bool nxk_exp_in_use(const nxk_part& p, const nxk_object& e) { return in_use(p, e); }

bool nxk_exp_name_valid(const std::string& name) {
  if (name.empty() || name.size() > NXK_MAX_TEXT || !name_start(name[0]) || name == "tan")
    return false;
  for (char c : name)
    if (!name_char(c)) return false;
  return true;
}

int nxk_check_expressions(const nxk_part& p, std::string* why) {
  std::set<std::string> seen;
  std::map<int, double> memo;
  for (const auto& kv : p.objects) {
    const nxk_object& e = *kv.second;
    if (!e.alive || e.type != UF_expression_type) continue;
    if (!nxk_exp_name_valid(e.name)) return *why = "expression " + std::to_string(e.pid) + " has no valid name", NXK_ERR_EXPRESSION;
    if (!seen.insert(e.name).second) return *why = "expression name " + e.name + " repeated", NXK_ERR_EXPRESSION;
    std::set<int> active;
    formula_reader r{e.formula, &p, &memo, &active, 0, nullptr, 0, {}};
    double v = 0;
    if (!r.value_of(e, &v)) return *why = r.error, NXK_ERR_EXPRESSION;
  }
  return 0;
}

int nxk_create_expression(nxk_part* p, const std::string& text, nxk_object** out) {
  *out = nullptr;
  std::string name, formula;
  dissect(text, &name, &formula);
  if (formula.empty() || formula.size() > NXK_MAX_TEXT) return NXK_ERR_EXPRESSION;
  if (name.empty() && text.find('=') != std::string::npos) return NXK_ERR_EXPRESSION;
  if (name.empty()) {
    for (int n = 0; name.empty(); ++n)
      if (!find_exp(*p, "p" + std::to_string(n))) name = "p" + std::to_string(n);
  } else if (!nxk_exp_name_valid(name)) {
    return NXK_ERR_EXPRESSION;
  } else if (find_exp(*p, name)) {
    return NXK_ERR_NAME_IN_USE;
  }
  // Checked on a free-standing object first: the part gains nothing on a fault.
  nxk_object probe;
  probe.pid = -1;
  probe.type = UF_expression_type;
  probe.name = name;
  probe.formula = formula;
  double v = 0;
  if (value(*p, probe, &v)) return NXK_ERR_EXPRESSION;
  nxk_object* e = nxk_add_object(p, UF_expression_type, 0);
  e->name = name;
  e->formula = formula;
  *out = e;
  return 0;
}

int nxk_exp_value(const nxk_part& p, const nxk_object& e, double* v) { return value(p, e, v); }

int UF_MODL_create_exp_tag(const char* expr_str, tag_t* exp_tag) {
  *exp_tag = 0;
  nxk_call c("UF_MODL_create_exp_tag");
  c.arg(expr_str ? expr_str : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!expr_str) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* e = nullptr;
  if (int s = nxk_create_expression(p, expr_str, &e)) return c.done(s);
  *exp_tag = e->tag;
  c.tag(e->tag);
  return c.done(0);
}

int UF_MODL_ask_exp_tag_string(tag_t exp, char** string) {
  *string = nullptr;
  nxk_call c("UF_MODL_ask_exp_tag_string", exp);
  c.tag(exp);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* e = nullptr;
  nxk_part* p = nullptr;
  if (int s = expression_of(exp, &e, &p)) return c.done(s);
  *string = nxk_strdup(e->name + "=" + e->formula);
  return c.done(0);
}

int UF_MODL_ask_exp_tag_value(tag_t exp, double* v) {
  *v = 0;
  nxk_call c("UF_MODL_ask_exp_tag_value", exp);
  c.tag(exp);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* e = nullptr;
  nxk_part* p = nullptr;
  if (int s = expression_of(exp, &e, &p)) return c.done(s);
  return c.done(value(*p, *e, v));
}

int UF_MODL_dissect_exp_string(const char* exp_str, char** lhs, char** rhs, tag_t* exp_tag) {
  *lhs = *rhs = nullptr;
  *exp_tag = 0;
  nxk_call c("UF_MODL_dissect_exp_string");
  c.arg(exp_str ? exp_str : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!exp_str || !*exp_str) return c.done(NXK_ERR_INVALID_ARG);
  std::string name, formula;
  dissect(exp_str, &name, &formula);
  *lhs = nxk_strdup(name);
  *rhs = nxk_strdup(formula);
  if (const nxk_object* e = name.empty() ? nullptr : find_exp(*p, name)) *exp_tag = e->tag;
  return c.done(0);
}

int UF_MODL_delete_exp(const char* name) {
  nxk_call c("UF_MODL_delete_exp");
  c.arg(name ? name : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object* e = name ? find_exp(*p, trim(name)) : nullptr;
  if (!e) return c.done(NXK_ERR_EXPRESSION);
  if (in_use(*p, *e)) return c.done(NXK_ERR_IN_USE);
  e->alive = 0;
  e->attrs.clear();
  p->modified = 1;
  return c.done(0);
}

int UF_MODL_rename_exp(const char* old_name, const char* new_name) {
  nxk_call c("UF_MODL_rename_exp");
  c.arg(old_name ? old_name : "(null)").arg(new_name ? new_name : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  nxk_object* e = old_name ? find_exp(*p, trim(old_name)) : nullptr;
  const std::string to = new_name ? trim(new_name) : "";
  if (!e || !nxk_exp_name_valid(to)) return c.done(NXK_ERR_EXPRESSION);
  if (to == e->name) return c.done(0);
  if (find_exp(*p, to)) return c.done(NXK_ERR_NAME_IN_USE);
  // The users' formulas rewritten name by name (comments kept as written); all or nothing.
  std::vector<std::pair<nxk_object*, std::string>> rewritten;
  for (auto& kv : p->objects) {
    nxk_object& o = *kv.second;
    if (!o.alive || o.type != UF_expression_type || &o == e) continue;
    std::vector<std::pair<size_t, size_t>> names;
    if (parse_only(o.formula, &names, nullptr)) continue;
    std::string f = o.formula;
    bool changed = false;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      if (f.compare(it->first, it->second, e->name) == 0 && it->second == e->name.size()) {
        f.replace(it->first, it->second, to);
        changed = true;
      }
    if (!changed) continue;
    if (f.size() > NXK_MAX_TEXT) return c.done(NXK_ERR_EXPRESSION);
    rewritten.push_back({&o, f});
  }
  for (auto& r : rewritten) r.first->formula = r.second;
  e->name = to;
  p->modified = 1;
  return c.done(0);
}

int UF_MODL_edit_exp(const char* expr_str) {
  nxk_call c("UF_MODL_edit_exp");
  c.arg(expr_str ? expr_str : "(null)");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  if (!expr_str) return c.done(NXK_ERR_INVALID_ARG);
  std::string name, formula;
  dissect(expr_str, &name, &formula);
  nxk_object* e = name.empty() ? nullptr : find_exp(*p, name);
  if (!e || formula.empty() || formula.size() > NXK_MAX_TEXT) return c.done(NXK_ERR_EXPRESSION);
  const std::string was = e->formula;
  e->formula = formula;
  double v = 0;
  std::string why;
  if (nxk_check_expressions(*p, &why) || value(*p, *e, &v)) {
    e->formula = was;
    return c.done(NXK_ERR_EXPRESSION);
  }
  p->modified = 1;
  return c.done(0);
}

int UF_MODL_update() {
  nxk_call c("UF_MODL_update");
  nxk_part* p = nullptr;
  if (int s = nxk_work_part_call(c, &p)) return c.done(s);
  std::string why;
  return c.done(nxk_check_expressions(*p, &why));
}

int UF_MODL_ask_exps_of_part(tag_t part, int* n_exps, tag_t** exps) {
  *n_exps = 0;
  *exps = nullptr;
  nxk_call c("UF_MODL_ask_exps_of_part", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  std::vector<tag_t> tags;
  for (const auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_expression_type) tags.push_back(kv.second->tag);
  if (tags.empty()) return c.done(0);
  *exps = static_cast<tag_t*>(nxk_alloc(tags.size() * sizeof(tag_t)));
  std::memcpy(*exps, tags.data(), tags.size() * sizeof(tag_t));
  *n_exps = static_cast<int>(tags.size());
  return c.done(0);
}
