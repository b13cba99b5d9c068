/*
 * Makes small geometry through UF calls and measures bodies through the kernel's. The makers
 * record a failed call without stopping the test and return a tag that starts at 0. A measure goes
 * from the NX tag to the kernel's tag, then area, counts and check, and stops early with ifail
 * set.
 */
#include "nx_geometry.h"

#include <gtest/gtest.h>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

tag_t nx_matrix(const double x[3], const double y[3]) {
  double m[9];
  tag_t t = 0;
  EXPECT_EQ(UF_MTX3_initialize(x, y, m), 0);
  EXPECT_EQ(UF_CSYS_create_matrix(m, &t), 0);
  return t;
}

tag_t nx_line(double x0, double y0, double z0, double x1, double y1, double z1) {
  nx_curve_line l{{x0, y0, z0}, {x1, y1, z1}};
  tag_t t = 0;
  EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
  return t;
}

tag_t nx_bilinear(const double c0[3], const double c1[3], const double c2[3], const double c3[3]) {
  const double knots[4] = {0, 0, 1, 1};
  double poles[16];
  const double* corners[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i) {
    // Each pole takes four reals, x y z and weight 1, so corner 2 fills poles[8] to poles[11].
    for (int k = 0; k < 3; ++k) poles[4 * i + k] = corners[i][k];
    poles[4 * i + 3] = 1.0;
  }
  tag_t t = 0;
  int kf = 7, pf = 7;
  EXPECT_EQ(UF_MODL_create_bsurf(2, 2, 2, 2, knots, knots, poles, &t, &kf, &pf), 0);
  // Both flags start at 7: left unwritten they would sum to 14.
  EXPECT_EQ(kf + pf, 0);
  return t;
}

namespace {
int count_of(int body, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&body, &cls, &list, &count, &err);
  DELENT(&list, &err);
  return count;
}
double first_real(int list) {
  double v = 0;
  int one = 1, err = 0;
  GTRLLI(&list, &one, &one, &v, &err);
  return v;
}
}  // namespace

nx_body_measure nx_measure(tag_t body) {
  nx_body_measure m;
  int ps = 0;
  // The assignment is the test: a nonzero status stays in ifail and the measures keep their zeros.
  if ((m.ifail = nxk_body_ps_tag(body, &ps))) return m;
  int n = 1, selector = PSK_MASS_AMOUNT_AREA, l[5] = {0, 0, 0, 0, 0}, err = 0;
  double accuracy = 0.95;
  MASSPR(&n, &ps, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &m.ifail);
  if (m.ifail) return m;
  m.area = first_real(l[0]);
  // The area has to be read before its list is deleted here.
  for (int& k : l) DELENT(&k, &err);
  m.faces = count_of(ps, PSK_CLASS_FACE);
  m.edges = count_of(ps, PSK_CLASS_EDGE);
  m.vertices = count_of(ps, PSK_CLASS_VERTEX);
  int zero = 0, states = 0, ents = 0, positions = 0;
  CHCKEN(&ps, &zero, &zero, &m.check_faults, &states, &ents, &positions, &err);
  for (int k : {states, ents, positions})
    if (k) DELENT(&k, &err);
  return m;
}

std::vector<std::string> nx_payload_fields(const std::string& file, int pid) {
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
  // The first field is compared as text; with no match the result is empty.
  for (const nxk_prt_record& r : recs)
    if (r.kind == "G" && !r.fields.empty() && r.fields[0] == std::to_string(pid)) return r.fields;
  return {};
}
