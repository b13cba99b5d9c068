#pragma once
// Field-by-field comparison of GCO blocks for the reader's tests: every slot's ids,
// header, relations in order, attributes with their values by kind, and every record
// field that the file carries, taken straight from the record structures (not through the
// reader or the writer). Doubles compare bit for bit in the binary form; in the text form
// the expected value is the one "%.16g" keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"

namespace gcoread {

struct field {
  std::string name;
  char kind;  // 'i' integer, 'd' double, 's' text
  long long i = 0;
  double d = 0.0;
  std::string s;
};

struct fields {
  std::vector<field> list;
  std::string prefix;
  void i(const std::string& n, long long v) { list.push_back({prefix + n, 'i', v, 0.0, {}}); }
  void d(const std::string& n, double v) { list.push_back({prefix + n, 'd', 0, v, {}}); }
  void s(const std::string& n, const char* v) {
    list.push_back({prefix + n, 's', v ? 1 : 0, 0.0, v ? v : ""});
  }
  void ints(const std::string& n, const int32_t* a, long long count) {
    i(n + ".count", count);
    for (long long k = 0; k < count; ++k) i(n + "[" + std::to_string(k) + "]", a ? a[k] : -7777);
  }
  void doubles(const std::string& n, const double* a, long long count) {
    i(n + ".count", count);
    for (long long k = 0; k < count; ++k)
      if (a)
        d(n + "[" + std::to_string(k) + "]", a[k]);
      else
        i(n + "[" + std::to_string(k) + "]", -7777);
  }
  void matrix(const std::string& n, const double m[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) d(n + "[" + std::to_string(r) + "][" + std::to_string(c) + "]", m[r][c]);
  }
  void point(const std::string& n, const double p[3]) { doubles(n, p, 3); }
};

inline void point_fields(const gco::point& p, fields& f) {
  f.d("x", p.x);
  f.d("y", p.y);
  f.d("z", p.z);
}

// Arcs carry no theta and no minor axis, parabolas no minor axis: the reader makes them
// from the values their kind uses.
inline void conic_fields(const gco::conic& c, fields& f) {
  f.i("type", c.type);
  f.point("vertex", c.vertex);
  if (c.type != 'a') f.d("theta", c.theta);
  f.d("hmajor", c.hmajor);
  if (c.type != 'a' && c.type != 'p') f.d("hminor", c.hminor);
  f.d("start_angle", c.start_angle);
  f.d("end_angle", c.end_angle);
  f.matrix("orient", c.orient);
}

inline void string_fields(const gco::string& s, fields& f) {
  f.i("nsections", s.nsections);
  for (int k = 0; k < s.nsections && s.sections; ++k)
    f.doubles("section" + std::to_string(k), s.sections[k].points, 3LL * s.sections[k].npoints);
}

// A B-spline or Bezier curve travels as its points only.
inline void pcurve_fields(const gco::pcurve& c, fields& f) {
  f.i("kind", c.kind);
  f.i("degree", c.degree);
  f.doubles("points", c.points, 4LL * c.npoints);
  if (c.kind != 'n') return;
  f.doubles("knots", c.knots, pcurve_knot_count(c.degree, c.npoints));
  f.point("origin", c.origin);
  f.i("trim_flag", c.trim_flag);
  f.d("extents0", c.extents[0]);
  f.d("extents1", c.extents[1]);
  f.i("uniform", c.uniform);
  f.i("rational", c.rational);
  f.i("closed", c.closed);
  f.i("iges_type", c.iges_type);
  f.i("planar", c.planar);
}

inline void comp_crv_fields(const gco::comp_crv& c, fields& f) {
  f.ints("curve_ids", c.curve_ids, c.ncurves);
  f.ints("directions", c.directions, c.ncurves);
  f.ints("continuity", c.continuity, c.ncurves);
  f.i("closed", c.closed);
  f.d("tolerance", c.tolerance);
}

inline bool curve_record_fields(int type, const void* rec, fields& f) {
  switch (type) {
    case GCO_POINT: point_fields(*static_cast<const gco::point*>(rec), f); return true;
    case GCO_CONIC: conic_fields(*static_cast<const gco::conic*>(rec), f); return true;
    case GCO_STRING: string_fields(*static_cast<const gco::string*>(rec), f); return true;
    case GCO_PCURVE: pcurve_fields(*static_cast<const gco::pcurve*>(rec), f); return true;
    case GCO_COMP_CRV: comp_crv_fields(*static_cast<const gco::comp_crv*>(rec), f); return true;
    default: return false;
  }
}

// The record fields of a type this comparison knows; false for a type it does not.
inline bool record_fields(int type, const void* rec, fields& f) {
  return curve_record_fields(type, rec, f);
}

inline void attribute_fields(const attribute& a, fields& f) {
  f.i("flag", a.flag);
  f.i("code", a.code);
  f.s("name", a.name);
  f.i("kind", a.kind);
  f.i("count", a.count);
  if (!a.values) return;
  if (a.code == ATTR_CODE_BITMASK && a.count == 2) {
    f.i("nbits", a.values[0].i);
    const int n = bitmask_bytes(a.values[0].i);
    for (int k = 0; k < n; ++k) f.i("bits[" + std::to_string(k) + "]", a.values[1].bits[k]);
    return;
  }
  if (a.code == 2 && a.count == 8) {
    for (int k = 0; k < 8; ++k)
      if (k == 2 || k == 4)
        f.d("v" + std::to_string(k), a.values[k].d);
      else
        f.i("v" + std::to_string(k), a.values[k].i);
    return;
  }
  for (int k = 0; k < a.count; ++k) {
    std::string n = "v" + std::to_string(k);
    const attribute_value& v = a.values[k];
    switch (a.kind) {
      case 'c': f.i(n, (signed char)v.c); break;
      case 's': f.i(n, v.s); break;
      case 'i': f.i(n, v.i); break;
      case 'f': {
        uint32_t bits;
        std::memcpy(&bits, &v.f, 4);
        f.i(n + ".float_bits", bits);
        break;
      }
      case 'd': f.d(n, v.d); break;
      case 't': f.s(n, v.t ? v.t : ""); break;  // a cell never filled is written as ""
      default: break;
    }
  }
}

inline fields slot_fields(const gco_slot& s) {
  fields f;
  f.i("id", s.id);
  f.i("second_id", s.second_id);
  if (!s.header) {
    f.i("header", 0);
    return f;
  }
  const entity_header& h = *s.header;
  f.i("type", h.type);
  f.i("layer", h.layer);
  f.i("realm", h.realm);
  f.i("realm_id", h.realm_id);
  f.i("status_flag", h.status_flag);
  f.i("visible", h.visible);
  f.i("subordinate", h.subordinate);
  const int nrels = s.rels && s.rels->entries ? s.rels->count : 0;
  f.i("relations", nrels);
  for (int k = 0; k < nrels; ++k) {
    f.prefix = "rel" + std::to_string(k) + ".";
    f.i("flag", s.rels->entries[k].flag);
    f.i("code", s.rels->entries[k].code);
    f.i("id", s.rels->entries[k].id);
  }
  f.prefix.clear();
  const int nattrs = s.attrs && s.attrs->items ? s.attrs->count : 0;
  f.i("attributes", nattrs);
  for (int k = 0; k < nattrs; ++k) {
    f.prefix = "attr" + std::to_string(k) + ".";
    attribute_fields(s.attrs->items[k], f);
  }
  f.prefix = "record.";
  if (!s.record) {
    f.i("present", 0);
  } else {
    f.i("present", 1);
    f.i("rec_type", *static_cast<const int32_t*>(s.record));
    if (!record_fields(h.type, s.record, f)) ADD_FAILURE() << "no field list for type " << (int)h.type;
  }
  f.prefix.clear();
  return f;
}

// The value "%.16g" keeps of x.
inline double text_kept(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", x);
  return std::strtod(buf, nullptr);
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every difference of one slot, as test failures naming the field.
inline void expect_same_slot(const gco_slot& want, const gco_slot& got, int form,
                             const std::string& where) {
  fields a = slot_fields(want);
  fields b = slot_fields(got);
  size_t n = a.list.size() < b.list.size() ? a.list.size() : b.list.size();
  for (size_t k = 0; k < n; ++k) {
    const field& x = a.list[k];
    const field& y = b.list[k];
    if (x.name != y.name || x.kind != y.kind) {
      ADD_FAILURE() << where << ": field " << x.name << " read as " << y.name;
      return;
    }
    if (x.kind == 'd') {
      double expect = form == GCO_FORM_TEXT ? text_kept(x.d) : x.d;
      EXPECT_TRUE(same_bits(expect, y.d)) << where << ": " << x.name << " " << x.d << " read as " << y.d;
    } else if (x.kind == 's') {
      EXPECT_EQ(x.s, y.s) << where << ": " << x.name;
    } else {
      EXPECT_EQ(x.i, y.i) << where << ": " << x.name;
    }
  }
  EXPECT_EQ(a.list.size(), b.list.size()) << where << ": field count";
}

inline void expect_same_block(const gco_block& want, const gco_block& got, int form) {
  ASSERT_EQ(want.count, got.count);
  for (int i = 0; i < want.count; ++i)
    expect_same_slot(want.slots[i], got.slots[i], form,
                     std::string(form == GCO_FORM_TEXT ? "text" : "binary") + " slot " + std::to_string(i));
}

}  // namespace gcoread
