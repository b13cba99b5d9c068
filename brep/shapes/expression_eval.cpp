// Recursive-descent evaluator of shape parameter expressions. Each level writes into the
// location it is given and returns false once an error is set, so an error unwinds every
// level and leaves the value combined so far.

#include "brep/shapes/expression_eval.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/run_log.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kVariables = 50;
constexpr size_t kNameMax = 15;   // characters kept of a name
constexpr size_t kTokenMax = 31;  // characters kept of any token
// Parentheses and calls nested deeper than this end the evaluation (status 1), so that a
// hostile text cannot run the stack out.
constexpr int kMaxNesting = 200;

enum token_kind { kEnd = 0, kIdentifier = 1, kDelimiter = 2, kNumber = 3 };

// These values reach the caller through status, with 0 for success. kBadToken covers an unknown
// character, a token where a value should stand and nesting that is too deep.
enum error_code {
  kBadToken = 1,
  kNoClose = 2,
  kDivideByZero = 3,
  kUnknownName = 4,
  kTableFull = 5,
  kUnknownFunction = 6,
  kArity = 7,
  kEmptyArgument = 8,
  kEmptyExpression = 9,
  kSqrtDomain = 10,
};

// All functions share one three-argument signature so that one table can hold them; arguments
// beyond the arity are passed as 0.
struct function_entry {
  const char* name;
  int arity;
  double (*fn)(double, double, double);
};

// sin, cos and tan take degrees, while the inverse functions return radians: sin(30) is 0.5 and
// deg(asin(0.5)) is 30.
const function_entry kFunctions[] = {
    {"sin", 1, [](double x, double, double) { return std::sin(x * kPi / 180.0); }},
    {"cos", 1, [](double x, double, double) { return std::cos(x * kPi / 180.0); }},
    {"tan", 1, [](double x, double, double) { return std::tan(x * kPi / 180.0); }},
    {"asin", 1, [](double x, double, double) { return std::asin(x); }},
    {"acos", 1, [](double x, double, double) { return std::acos(x); }},
    {"atan", 1, [](double x, double, double) { return std::atan(x); }},
    {"sinh", 1, [](double x, double, double) { return std::sinh(x); }},
    {"cosh", 1, [](double x, double, double) { return std::cosh(x); }},
    {"tanh", 1, [](double x, double, double) { return std::tanh(x); }},
    {"exp", 1, [](double x, double, double) { return std::exp(x); }},
    {"log", 1, [](double x, double, double) { return std::log(x); }},
    {"log10", 1, [](double x, double, double) { return std::log10(x); }},
    {"sqrt", 1, [](double x, double, double) { return std::sqrt(x); }},
    {"floor", 1, [](double x, double, double) { return std::floor(x); }},
    {"ceil", 1, [](double x, double, double) { return std::ceil(x); }},
    {"abs", 1, [](double x, double, double) { return std::fabs(x); }},
    {"hypot", 2, [](double x, double y, double) { return std::hypot(x, y); }},
    {"deg", 1, [](double x, double, double) { return x * 180.0 / kPi; }},
    {"rad", 1, [](double x, double, double) { return x * kPi / 180.0; }},
};

struct constant_entry {
  const char* name;
  double value;
};
// Consulted after the variables, so an assignment can hide a constant: (pi=3)*pi gives 9.
const constant_entry kConstants[] = {{"pi", 3.141592653589793}, {"e", 2.718281828459045}};

struct variable {
  char name[kNameMax + 1] = {};  // empty: a free entry
  double value = 0.0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Replaces every non-overlapping pair, left to right, by one character.
std::string replace_pairs(const std::string& in, const char* pair, char by) {
  std::string out;
  out.reserve(in.size());
  // The replacement character is not examined again within the same pass, so with "--" and '+' the
  // text "---" becomes "+-".
  for (size_t i = 0; i < in.size(); ++i) {
    if (i + 1 < in.size() && in[i] == pair[0] && in[i + 1] == pair[1]) {
      out += by;
      ++i;
    } else {
      out += in[i];
    }
  }
  return out;
}

// Value of the environment variable `name`, its case ignored (the exact spelling, then the
// upper-case one, then any variable that matches). False when none is set.
bool environment_value(const std::string& name, double* value) {
  if (name.empty()) return false;
  const char* text = std::getenv(name.c_str());
  std::string upper = name;
  for (char& c : upper)
    if (is_lower(c)) c = (char)(c - 'a' + 'A');
  if (!text) text = std::getenv(upper.c_str());
  // The expression text has been lower-cased, so a mixed-case variable can be found only by this
  // scan.
  if (!text && environ) {
    for (char** e = environ; *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      // The length test keeps a name from matching a longer one that merely begins with it.
      if (eq && (size_t)(eq - *e) == name.size() && strncasecmp(*e, name.c_str(), name.size()) == 0) {
        text = eq + 1;
        break;
      }
    }
  }
  // A variable that is set but holds no number still counts as found and yields 0.
  if (!text) return false;
  *value = std::strtod(text, nullptr);
  return true;
}

// Works with one token of lookahead: kind, token and number describe the current token, and pos
// stands on the next non-blank character after it. Each level, from assignment down to primary,
// starts on its first token and on success leaves the current token at the first one it did not
// use. Variables live only as long as the evaluator, that is for one expression.
struct evaluator {
  std::string text;  // the rewritten, lower-cased working text
  size_t pos = 0;
  std::string token;  // at most kTokenMax characters
  int kind = kEnd;
  double number = 0.0;
  variable vars[kVariables];
  int error = 0;
  int depth = 0;

  bool fail(int code) {
    error = code;
    return false;
  }
  char at_pos() const { return pos < text.size() ? text[pos] : '\0'; }
  bool is_delim(char c) const { return kind == kDelimiter && token[0] == c; }

  void skip_blanks() {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
  }

  bool next_token() {
    skip_blanks();
    token.clear();
    number = 0.0;
    const char c = at_pos();
    // Must come before the strchr below, which would also match the terminating null.
    if (c == '\0') {
      kind = kEnd;
      return true;
    }
    if (std::strchr("%()*+,-/=^", c)) {
      kind = kDelimiter;
      token = c;
      ++pos;
    } else if (is_digit(c) || c == '.') {
      const size_t start = pos;
      while (pos < text.size() && (is_digit(text[pos]) || text[pos] == '.')) ++pos;
      kind = kNumber;
      token = text.substr(start, std::min(pos - start, kTokenMax));
      // The longest valid prefix of the run; a lone dot is 0.
      double v = 0.0;
      // Parses from the working text, not from the shortened token, so long numbers keep their
      // digits. The whole run is consumed even if only part is valid: 1.2.3 gives 1.2. Exponents
      // are not read.
      std::from_chars(text.data() + start, text.data() + pos, v, std::chars_format::fixed);
      number = v;
    } else if (is_lower(c) || c == '_') {
      const size_t start = pos;
      while (pos < text.size() && (is_lower(text[pos]) || is_digit(text[pos]) || text[pos] == '_'))
        ++pos;
      kind = kIdentifier;
      // pos passes the full name although only 15 characters are kept, so two names that agree in
      // their first 15 characters are the same variable.
      token = text.substr(start, std::min(pos - start, kNameMax));
    } else {
      return fail(kBadToken);
    }
    // Lets at_pos() see a following '=' or '(' even when blanks stand before it, as in "sin (30)".
    skip_blanks();
    return true;
  }

  variable* find_variable(const std::string& name) {
    for (variable& v : vars)
      if (v.name[0] && name == v.name) return &v;
    return nullptr;
  }
  void remove_variable(const std::string& name) {
    if (variable* v = find_variable(name)) *v = variable{};
  }
  bool set_variable(const std::string& name, double value) {
    // Clearing the old entry first keeps names unique and guarantees a free place when a variable
    // is reassigned, so kTableFull can only arise for a new name.
    remove_variable(name);
    for (variable& v : vars)
      if (!v.name[0]) {
        std::memcpy(v.name, name.data(), std::min(name.size(), kNameMax));
        v.name[std::min(name.size(), kNameMax)] = '\0';
        v.value = value;
        return true;
      }
    return fail(kTableFull);
  }

  bool assignment(double& r) {
    // The token alone cannot tell an assignment from a use of the name, so the character after it
    // decides.
    if (kind == kIdentifier && at_pos() == '=') {
      const std::string name = token;
      ++pos;
      if (!next_token()) return false;
      // "a=" with nothing after it deletes the variable and leaves r as the caller set it.
      if (kind == kEnd) {
        remove_variable(name);
        return true;
      }
      if (!sum(r)) return false;
      // The assigned value stays in r as the value of the expression, so (a=2)+a gives 4.
      return set_variable(name, r);
    }
    return sum(r);
  }

  bool sum(double& r) {
    if (!product(r)) return false;
    while (is_delim('+') || is_delim('-')) {
      const char op = token[0];
      if (!next_token()) return false;
      double t = 0.0;
      if (!product(t)) return false;
      // Combining as it goes makes the operators left-associative: 8-3-2 is 3. It also fixes what
      // remains after an error: 8-3-x with x unknown leaves 5.
      r = op == '+' ? r + t : r - t;
    }
    return true;
  }

  bool product(double& r) {
    if (!power(r)) return false;
    while (is_delim('*') || is_delim('/') || is_delim('%')) {
      const char op = token[0];
      if (!next_token()) return false;
      double t = 0.0;
      if (!power(t)) return false;
      // The test covers '%' as well as '/'. The remainder takes the sign of the dividend, so -7%3
      // is -1.
      if (op != '*' && t == 0.0) return fail(kDivideByZero);
      r = op == '*' ? r * t : op == '/' ? r / t : std::fmod(r, t);
    }
    return true;
  }

  bool power(double& r) {
    // Both operands are read by unary, so a sign binds tighter than '^': -2^2 is 4 and 2^-1 is
    // 0.5.
    if (!unary(r)) return false;
    if (is_delim('^')) {
      if (!next_token()) return false;
      double t = 0.0;
      if (!unary(t)) return false;
      r = std::pow(r, t);
    }
    return true;
  }

  bool unary(double& r) {
    if (is_delim('+') || is_delim('-')) {
      const bool negate = token[0] == '-';
      if (!next_token()) return false;
      if (!primary(r)) return false;
      if (negate) r = -r;
      return true;
    }
    return primary(r);
  }

  bool call(double& r) {
    const function_entry* fn = nullptr;
    for (const function_entry& f : kFunctions)
      if (token == f.name) fn = &f;
    if (!fn) return fail(kUnknownFunction);
    ++pos;  // the '('
    // One place more than the functions can take: the loop stops after a fourth argument, so the
    // array is never overrun and the arity check rejects the call.
    double args[4] = {0.0, 0.0, 0.0, 0.0};
    int n = 0;
    for (;;) {
      if (!next_token()) return false;
      if (is_delim(')') || is_delim(',')) return fail(kEmptyArgument);
      // Each argument is a full expression and may itself assign. For hypot(3,4) the loop ends
      // with args 3 and 4 and n = 2.
      if (!assignment(args[n])) return false;
      ++n;
      if (n == 4 || !is_delim(',')) break;
    }
    // The closing parenthesis is passed over untested.
    if (!next_token()) return false;
    if (n != fn->arity) return fail(kArity);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (std::strcmp(fn->name, "sqrt") == 0 && !(args[0] > 0.0)) return fail(kSqrtDomain);
    r = fn->fn(args[0], args[1], args[2]);
    return true;
  }

  bool primary(double& r) {
    // Parentheses and function arguments can recurse only by way of this method, so one counter
    // here limits the depth of the stack.
    if (depth >= kMaxNesting) return fail(kBadToken);
    ++depth;
    const bool ok = nested_primary(r);
    --depth;
    return ok;
  }

  bool nested_primary(double& r) {
    if (is_delim('(')) {
      if (!next_token()) return false;
      if (is_delim(')')) return fail(kEmptyArgument);
      if (!assignment(r)) return false;
      if (!is_delim(')')) return fail(kNoClose);
      return next_token();
    }
    if (kind == kNumber) {
      r = number;
      return next_token();
    }
    if (kind == kIdentifier) {
      // Tested before the name lookups, so a name followed by '(' is taken as a function even if a
      // variable has the same name.
      if (at_pos() == '(') return call(r);
      if (token[0] == '_') {
        double v = 0.0;
        // The underscore marks an environment variable and is not part of its name; a lone
        // underscore gives an empty name and fails.
        if (!environment_value(token.substr(1), &v)) return fail(kUnknownName);
        r = v;
        return next_token();
      }
      if (const variable* v = find_variable(token)) {
        r = v->value;
        return next_token();
      }
      for (const constant_entry& c : kConstants)
        if (token == c.name) {
          r = c.value;
          return next_token();
        }
      return fail(kUnknownName);
    }
    return fail(kBadToken);
  }

  double run(int* status) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    double result = 0.0;
    if (next_token()) {
      // Text that is empty or all blanks is reported as an error here instead of quietly giving 0.
      if (kind == kEnd)
        fail(kEmptyExpression);
      else
        assignment(result);
    }
    *status = error;
    return result;
  }
};

double evaluate_checked(const char* text, int* status) {
  if (!text) {
    *status = kEmptyExpression;
    return 0.0;
  }
  // Only the presence of the variable counts, not its value.
  const bool trace = std::getenv("QVL_DEBUG") != nullptr;
  if (trace) progress_debug("Expression is \"%s\" \n", text);
  try {
    // A fresh evaluator for each call means no assignment carries over to the next expression.
    auto ev = std::make_unique<evaluator>();
    ev->text = text;
    ev->text = replace_pairs(ev->text, "**", '^');
    // The order of these passes matters, since each works on the output of the one before. 2---3
    // becomes 2+-3 here and 2-3 in the "+-" pass, giving -1. Signs separated by blanks are not
    // merged; unary handles 2 - -3.
    ev->text = replace_pairs(ev->text, "--", '+');
    ev->text = replace_pairs(ev->text, "++", '+');
    ev->text = replace_pairs(ev->text, "+-", '-');
    ev->text = replace_pairs(ev->text, "-+", '-');
    if (trace) progress_debug("New Expression is \"%s\" \n", ev->text.c_str());
    const double value = ev->run(status);
    if (trace) {
      if (*status != 0)
        progress_debug("ERROR: Expression \"%s\" Gives error %d \n", text, *status);
      else
        progress_debug("Expression \"%s\" Value %g \n", text, value);
    }
    return value;
  } catch (const std::bad_alloc&) {
    *status = -1;
    // The status of -1 lies outside error_code, so lack of memory can be told from an error in the
    // expression.
    return 0.0;
  }
}

}  // namespace

double evaluate_expression(const char* text, int* status) {
  int local = 0;
  return evaluate_checked(text, status ? status : &local);
}
