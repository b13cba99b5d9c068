#pragma once
// Field-by-field comparison of two records through the field lists of gco_read_fields.h,
// with named edits for the conversions a round trip is known to make.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "gco/tests/support/gco_read_fields.h"

namespace gcoread {

// The fields of a record as the GCO field lists give them, and one of them set by its name
// and the count of earlier fields of that name.
inline fields fields_of(int type, const void* record) {
  fields f;
  EXPECT_TRUE(record_fields(type, record, f)) << type;
  return f;
}

inline field& field_named(fields& f, const std::string& name, int nth = 0) {
  for (field& x : f.list)
    if (x.name == name && nth-- == 0) return x;
  ADD_FAILURE() << "no field " << name;
  static field none;
  return none;
}

// want with every field whose name begins with one of the prefixes taken from other instead.
inline void take_fields(fields& want, const fields& other, std::initializer_list<const char*> prefixes) {
  auto taken = [&](const field& x) {
    for (const char* p : prefixes)
      if (x.name.rfind(p, 0) == 0) return true;
    return false;
  };
  want.list.erase(std::remove_if(want.list.begin(), want.list.end(), taken), want.list.end());
  for (const field& x : other.list)
    if (taken(x)) want.list.push_back(x);
}

// Every field of got against want, each difference named: integers and texts exactly,
// doubles within tol. Fields pair by name and their order among the fields of that name,
// so a list of another length leaves the fields after it compared.
inline void expect_same_fields(const fields& want, const fields& got, double tol, const std::string& where) {
  std::vector<std::string> names;
  std::map<std::string, std::vector<const field*>> a, b;
  for (const field& x : want.list) {
    if (!a.count(x.name)) names.push_back(x.name);
    a[x.name].push_back(&x);
  }
  for (const field& y : got.list) {
    if (!a.count(y.name) && !b.count(y.name)) names.push_back(y.name);
    b[y.name].push_back(&y);
  }
  std::string diff;
  for (const std::string& name : names) {
    const std::vector<const field*>& xs = a[name];
    const std::vector<const field*>& ys = b[name];
    for (size_t k = 0; k < std::min(xs.size(), ys.size()); ++k) {
      const field& x = *xs[k];
      const field& y = *ys[k];
      const bool same = x.kind != y.kind ? false
                        : x.kind == 'd'  ? std::fabs(x.d - y.d) <= tol
                        : x.kind == 's'  ? x.s == y.s
                                         : x.i == y.i;
      if (same) continue;
      char line[512];
      if (x.kind == 'd' && y.kind == 'd')
        snprintf(line, sizeof line, "%s #%zu: %.17g -> %.17g\n", name.c_str(), k, x.d, y.d);
      else if (x.kind == 's')
        snprintf(line, sizeof line, "%s: '%s' -> '%s'\n", name.c_str(), x.s.c_str(), y.s.c_str());
      else
        snprintf(line, sizeof line, "%s #%zu: %lld -> %lld\n", name.c_str(), k, x.i, y.i);
      diff += line;
    }
    if (xs.size() != ys.size())
      diff += name + ": " + std::to_string(xs.size()) + " fields -> " + std::to_string(ys.size()) + "\n";
  }
  EXPECT_EQ(diff, "") << where;
}

}  // namespace gcoread
