/*
 * Reads the indented text dump back into nurbs records and turns these into Open CASCADE objects.
 * geometry_of walks the lines once, opens a record at an entity header and fills it from the
 * setter lines below; only runs it on the text of jtk_dump() and picks one class. The occt_
 * builders take a filled record, split its points into poles and weights, and pass its full knot
 * vector through distinct, because Open CASCADE wants values and multiplicities apart.
 */
#include "support/jt_dump_geometry.h"

#include <gtest/gtest.h>

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cstdlib>
#include <sstream>

#include "platform/jt/standin.h"

namespace jtdump {
namespace {

// The top-level arguments of "(a, [b c], d)" (brackets kept).
std::vector<std::string> split_args(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  // Commas separate arguments only at depth 0: "[1 2], 3, (4, 5)" gives "[1 2]", "3" and "(4, 5)".
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '[' || c == '(') ++depth;
    if (c == ']' || c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      // Skips the blank after the comma, since array_of expects '[' as the very first character.
      if (i + 1 < s.size() && s[i + 1] == ' ') ++i;
      continue;
    }
    cur += c;
  }
  // An empty argument list thus gives an empty vector, not one empty string, which the size checks
  // in geometry_of count on.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The numbers are separated by blanks, not commas. Text that does not start with '[' gives an
// empty vector.
std::vector<double> array_of(const std::string& a) {
  std::vector<double> v;
  if (a.size() < 2 || a.front() != '[') return v;
  std::istringstream in(a.substr(1, a.size() - 2));
  std::string tok;
  while (in >> tok) v.push_back(std::strtod(tok.c_str(), nullptr));
  return v;
}

// The text inside the outermost parentheses that open at `from`.
std::string inside(const std::string& line, size_t from) {
  const size_t a = line.find('(', from);
  // Searching from the end keeps nested parentheses inside the result.
  const size_t b = line.rfind(')');
  return a == std::string::npos || b == std::string::npos || b < a ? "" : line.substr(a + 1, b - a - 1);
}

// Run-length form of a full knot vector: 0, 0, 0.5, 1, 1 gives values 0, 0.5, 1 and multiplicities
// 2, 1, 2. Values are compared exactly, so knots that differ by rounding stay separate. The caller
// owns both arrays and must delete them.
void distinct(const std::vector<double>& full, TColStd_Array1OfReal** k, TColStd_Array1OfInteger** m) {
  std::vector<double> vals;
  std::vector<int> mults;
  for (double x : full) {
    if (!vals.empty() && x == vals.back())
      ++mults.back();
    else {
      vals.push_back(x);
      mults.push_back(1);
    }
  }
  *k = new TColStd_Array1OfReal(1, (int)vals.size());
  *m = new TColStd_Array1OfInteger(1, (int)vals.size());
  for (size_t i = 0; i < vals.size(); ++i) {
    (*k)->SetValue((int)i + 1, vals[i]);
    (*m)->SetValue((int)i + 1, mults[i]);
  }
}

}  // namespace

std::vector<nurbs> geometry_of(const std::string& dump) {
  std::vector<nurbs> out;
  std::istringstream in(dump);
  std::string line;
  nurbs* cur = nullptr;
  size_t cur_indent = 0;
  while (std::getline(in, line)) {
    const size_t ind = line.find_first_not_of(' ');
    if (ind == std::string::npos) continue;
    const std::string body = line.substr(ind);
    // A setter belongs to the open record only when it is exactly two columns deeper than the
    // header; dotted lines at other depths are left to the entities nested in between.
    if (cur && ind == cur_indent + 2 && body[0] == '.') {
      const std::string m = body.substr(1, body.find('(') - 1);
      const std::vector<std::string> a = split_args(inside(body, 0));
      if (m == "setKnotVector" && a.size() >= 1) cur->knots = array_of(a[0]);
      // The u vector is argument 0 and the v vector argument 2; argument 1 is not read.
      if (m == "setKnotVectors" && a.size() >= 3) {
        cur->knots = array_of(a[0]);
        cur->vknots = array_of(a[2]);
      }
      if (m == "setControlPoints" && a.size() >= 3) {
        cur->points = array_of(a[0]);
        cur->dimension = std::atoi(a[2].c_str());
      }
      if (m == "setCurveKind" && !a.empty()) cur->curve_kind = std::atoi(a[0].c_str());
      continue;
    }
    // A line at the header's indent or further left ends the record. Deeper lines keep it open, so
    // setters that follow a nested entity still reach it.
    if (cur && ind <= cur_indent) cur = nullptr;
    for (const char* cls : {"XYZCurve", "UVCurve", "NURBSSurface"}) {
      const std::string head = std::string(cls) + " #";
      // A line marked "shown above" refers to an entity already printed; skipping it keeps one
      // record per entity.
      if (body.compare(0, head.size(), head) != 0 || body.find("shown above") != std::string::npos) continue;
      nurbs n;
      n.cls = cls;
      n.ordinal = std::atoi(body.c_str() + head.size());
      const size_t open = body.find('(');
      const size_t close = body.find(')');
      for (const std::string& x : split_args(body.substr(open + 1, close - open - 1)))
        n.create.push_back(std::atoi(x.c_str()));
      n.over_limit = body.find("over degree limit") != std::string::npos;
      out.push_back(n);
      // Taken after the push, because growth of the vector may move the records and leave an older
      // pointer dangling.
      cur = &out.back();
      cur_indent = ind;
    }
  }
  return out;
}

// The expectation does not stop the test: with no match a default record comes back, and
// create.at(0) in the builders then throws; with several matches the last one is returned.
nurbs only(const std::string& cls) {
  nurbs found;
  int count = 0;
  for (const nurbs& n : geometry_of(jtk_dump()))
    if (n.cls == cls) {
      found = n;
      ++count;
    }
  EXPECT_EQ(count, 1) << "entities of class " << cls << " in the dump";
  return found;
}

Handle(Geom_BSplineCurve) occt_curve(const nurbs& n) {
  const int deg = n.create.at(0), cnt = n.create.at(1), dim = n.dimension;
  TColgp_Array1OfPnt poles(1, cnt);
  TColStd_Array1OfReal w(1, cnt);
  for (int i = 0; i < cnt; ++i) {
    // With dimension 4 a point is (xw, yw, zw, w): 2, 4, 0, 2 becomes the pole (1, 2, 0) of weight
    // 2.
    const double* q = &n.points.at((size_t)i * dim);
    const double wt = dim == 4 ? q[3] : 1.0;
    poles.SetValue(i + 1, gp_Pnt(q[0] / wt, q[1] / wt, q[2] / wt));
    w.SetValue(i + 1, wt);
  }
  TColStd_Array1OfReal* k = nullptr;
  TColStd_Array1OfInteger* m = nullptr;
  // The constructor requires the multiplicities to add up to cnt + deg + 1, so the dump must hold
  // the full knot vector, end knots included.
  distinct(n.knots, &k, &m);
  Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, w, *k, *m, deg);
  delete k;
  delete m;
  return c;
}

Handle(Geom2d_BSplineCurve) occt_uv_curve(const nurbs& n) {
  const int deg = n.create.at(0), cnt = n.create.at(1);
  TColgp_Array1OfPnt2d poles(1, cnt);
  TColStd_Array1OfReal w(1, cnt);
  for (int i = 0; i < cnt; ++i) {
    // Fixed stride of three, u, v and weight, whatever dimension says; u and v go in as they
    // stand.
    const double* q = &n.points.at((size_t)i * 3);
    poles.SetValue(i + 1, gp_Pnt2d(q[0], q[1]));
    w.SetValue(i + 1, q[2]);
  }
  TColStd_Array1OfReal* k = nullptr;
  TColStd_Array1OfInteger* m = nullptr;
  distinct(n.knots, &k, &m);
  Handle(Geom2d_BSplineCurve) c = new Geom2d_BSplineCurve(poles, w, *k, *m, deg);
  delete k;
  delete m;
  return c;
}

Handle(Geom_BSplineSurface) occt_surface(const nurbs& n) {
  const int du = n.create.at(0), dv = n.create.at(1), nu = n.create.at(2), nv = n.create.at(3);
  const int dim = n.dimension;
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal w(1, nu, 1, nv);
  for (int r = 0; r < nv; ++r)
    for (int c = 0; c < nu; ++c) {
      // The u index runs fastest: with nu 3 and dim 4, column 1 of row 2 starts at (2 * 3 + 1) * 4
      // = 28.
      const double* q = &n.points.at(((size_t)r * nu + c) * dim);
      const double wt = dim == 4 ? q[3] : 1.0;
      poles.SetValue(c + 1, r + 1, gp_Pnt(q[0] / wt, q[1] / wt, q[2] / wt));
      w.SetValue(c + 1, r + 1, wt);
    }
  TColStd_Array1OfReal *uk = nullptr, *vk = nullptr;
  TColStd_Array1OfInteger *um = nullptr, *vm = nullptr;
  distinct(n.knots, &uk, &um);
  distinct(n.vknots, &vk, &vm);
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, w, *uk, *vk, *um, *vm, du, dv);
  delete uk;
  delete um;
  delete vk;
  delete vm;
  return s;
}

}  // namespace jtdump
