// Kernel face surfaces read into GCO: every surface type the stand-in makes, sampled against
// the kernel surface (ENPAPS, ENPOPS) and with the GCO face normal dirn x (Su x Sv) against
// the kernel's face normal; the settings' boxes and widening, the 993 retries, periodic
// B-surfaces and the fall-backs.
#include "parasolid/reader/surfaces_rd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/cylinder.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/reader/reader_slots.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A slot array whose reading starts past a few slots already in use.
struct slot_array {
  std::vector<gco_slot> slots;
  int top;
  explicit slot_array(int start = 5, int capacity = 64)
      : slots(static_cast<size_t>(capacity)), top(start) {}
  ~slot_array() {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].header || slots[i].record) free_read_slot(slots.data(), static_cast<int>(i));
  }
  gco_block view() { return gco_block{slots.data(), top, static_cast<int>(slots.size()), 0}; }
};

class SurfacesRd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
  }
};

int list_item(int list, int pos) {
  int v = 0, e = 0, one = 1;
  GTTGLI(&list, &pos, &one, &v, &e);
  return v;
}

std::vector<int> faces_of(int body) {
  int cls = PSK_CLASS_FACE, list = 0, n = 0, e = 0;
  IDCOEN(&body, &cls, &list, &n, &e);
  std::vector<int> out;
  for (int i = 1; i <= n; ++i) out.push_back(list_item(list, i));
  return out;
}

int surface_type(int face, int* surf = nullptr, int* fsense = nullptr) {
  int s = 0, sense = 0, e = 0, type = 0, ssense = 0;
  IDSOFF(&face, &s, &sense, &e);
  double p[3], d[3], v1, v2;
  OUTSUR(&s, &type, p, d, &v1, &v2, &ssense, &e);
  if (surf) *surf = s;
  if (fsense) *fsense = sense;
  return type;
}

// A sheet of one loopless face on the surface; sense 0 turns the face round.
int sheet_face(int surface, int sense) {
  int body = -1, zero = 0, e = 0;
  CRBYGE(&surface, &zero, nullptr, nullptr, &body, &e);
  if (e) return 0;
  const int face = faces_of(body).at(0);
  if (sense == 0) NEGENT(&face, &e);
  return face;
}

int bcurve(const std::vector<double>& pts, int order, const std::vector<double>& knots) {
  int dim = 3, n = static_cast<int>(pts.size() / 3), zero = 0, result = 0, tag = 0, e = 0;
  CRBSPC(&dim, &order, &n, pts.data(), knots.data(), &zero, &result, &tag, &e);
  return e ? 0 : tag;
}

// A doubly curved cubic-by-linear B-surface patch over about 0.3 x 0.2 m.
int bsurface() {
  std::vector<double> pts;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      pts.insert(pts.end(), {0.1 * i, 0.2 * j, 0.02 * (i == 1 || i == 2) + 0.03 * j * i});
  const std::vector<double> uk = {0, 0, 0, 0, 1, 1, 1, 1}, vk = {0, 0, 1, 1};
  int dim = 3, uo = 4, vo = 2, nc = 4, nr = 2, zero = 0, result = 0, tag = 0, e = 0;
  CRBSPS(&dim, &uo, &vo, &nc, &nr, pts.data(), uk.data(), vk.data(), &zero, &result, &tag, &e);
  return e ? 0 : tag;
}

// A B-surface periodic in u: a quadratic ring of four points (the first two repeated at the
// end), uniform knots, two rows 0.1 m apart.
int periodic_bsurface() {
  std::vector<double> pts;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 6; ++i) {
      const double a = kPi / 2 * (i % 4);
      pts.insert(pts.end(), {0.2 * std::cos(a), 0.2 * std::sin(a), 0.1 * j});
    }
  const std::vector<double> uk = {0, 1, 2, 3, 4, 5, 6, 7, 8}, vk = {0, 0, 1, 1};
  int dim = 3, uo = 3, vo = 2, nc = 6, nr = 2, zero = 0, result = 0, tag = 0, e = 0;
  CRBSPS(&dim, &uo, &vo, &nc, &nr, pts.data(), uk.data(), vk.data(), &zero, &result, &tag, &e);
  return e ? 0 : tag;
}

int profile() {
  return bcurve({0.1, 0, 0, 0.15, 0, 0.05, 0.12, 0, 0.12, 0.2, 0, 0.2}, 4, {0, 0, 0, 0, 1, 1, 1, 1});
}

int swept() {
  int c = profile(), s = 0, e = 0;
  const double V[3] = {0.05, 0.3, 0.02};
  CRSEPS(&c, V, &s, &e);
  return e ? 0 : s;
}

int spun(double angle = 1.5 * kPi) {
  int c = profile(), s = 0, e = 0;
  const double P[3] = {0, 0, 0}, D[3] = {0, 0, 1};
  CRSIPS(&c, P, D, &angle, &s, &e);
  return e ? 0 : s;
}

// The read GCO surface's uv box: a psurface's knots; analytic surfaces a box on the face.
void sample_box(gco_slot* slot, double scale, double out[4]) {
  switch (slot->header->type) {
    case GCO_PSURFACE:
      psurface_param_box(static_cast<gco::psurface*>(slot->record), out);
      return;
    case GCO_PLANE:
      out[0] = out[1] = -0.4 * scale, out[2] = out[3] = 0.4 * scale;
      return;
    case GCO_CYLINDER:
      out[0] = 0, out[1] = 0, out[2] = 0.5 * scale, out[3] = 2 * kPi;
      return;
    case GCO_CONE:
      out[0] = -0.1 * scale, out[1] = 0, out[2] = 0.1 * scale, out[3] = 2 * kPi;
      return;
    case GCO_SPHERE:
      out[0] = -1.4, out[1] = 0, out[2] = 1.4, out[3] = 2 * kPi;
      return;
    default:
      out[0] = 0, out[1] = 0, out[2] = 2 * kPi, out[3] = 2 * kPi;
  }
}

struct sample_report {
  int samples = 0, normals = 0;
  double max_dist = 1e9;   // model units
  double min_dot = -2;     // GCO face normal . kernel face normal
  std::string why;
};

// Samples of the GCO surface in slot id against the kernel surface of the face.
sample_report sample_against_kernel(slot_array& sa, int id, int face, int dirn) {
  sample_report r;
  int surf = 0, fsense = 0;
  surface_type(face, &surf, &fsense);
  gco_block b = sa.view();
  double box[4];
  sample_box(&b.slots[id], ps_length_scale, box);
  const int n = 9;
  std::vector<double> uv, out(9 * n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uv.push_back(box[0] + (box[2] - box[0]) * i / (n - 1));
      uv.push_back(box[1] + (box[3] - box[1]) * j / (n - 1));
    }
  if (eval_surface_points_derivs(&b, id, n * n, uv.data(), out.data())) {
    r.why = "GCO evaluation failed";
    return r;
  }
  r.max_dist = 0, r.min_dot = 2;
  for (int k = 0; k < n * n; ++k) {
    const double* q = &out[9 * k];
    double p[3] = {q[0] / ps_length_scale, q[1] / ps_length_scale, q[2] / ps_length_scale};
    double kuv[2], kp[3], kn[3];
    int e = 0;
    ENPAPS(&surf, p, kuv, &e);
    if (e) {
      r.why = "ENPAPS " + std::to_string(e) + " at sample " + std::to_string(k);
      r.max_dist = 1e9;
      return r;
    }
    ENPOPS(&surf, kuv, kp, kn, &e);
    double d = 0;
    for (int c = 0; c < 3; ++c) d += (kp[c] - p[c]) * (kp[c] - p[c]);
    r.max_dist = std::max(r.max_dist, std::sqrt(d) * ps_length_scale);
    ++r.samples;
    const double* su = q + 3;
    const double* sv = q + 6;
    double g[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                   su[0] * sv[1] - su[1] * sv[0]};
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const double lu = std::sqrt(su[0] * su[0] + su[1] * su[1] + su[2] * su[2]);
    const double lv = std::sqrt(sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2]);
    if (std::min(lu, lv) < 1e-7 * std::max(lu, lv) || len < 1e-6 * lu * lv || len == 0)
      continue;  // a pole or apex
    const double side = fsense ? 1.0 : -1.0;
    double dot = 0;
    for (int c = 0; c < 3; ++c) dot += dirn * g[c] / len * side * kn[c];
    r.min_dot = std::min(r.min_dot, dot);
    ++r.normals;
  }
  return r;
}

int psurftype_attr(slot_array& sa, int id) {
  gco_block b = sa.view();
  int index = -1;
  if (find_attr_by_code(&b, id, PS_SURFTYPE_ATTR, &index)) return -1;
  const attribute& a = b.slots[id].attrs->items[index];
  if (a.kind != 'i' || a.count != 1 || a.flag != ATTR_UNKNOWN) return -2;
  return a.values[0].i;
}

struct face_case {
  const char* name;
  std::function<int()> face;  // a kernel face
  int native_type;            // GCO type read with read_nurbs_mode 0
};

std::vector<face_case> face_cases() {
  auto cube = [](int k) { return [k] { return fx_unit_cube().faces.at(static_cast<size_t>(k)); }; };
  auto cyl = [](int k) { return [k] { return fx_cylinder(0.3, 0.5).faces.at(static_cast<size_t>(k)); }; };
  return {
      {"cube bottom (sense 0)", cube(0), GCO_PLANE},
      {"cube top (sense 1)", cube(1), GCO_PLANE},
      {"cylinder lateral", cyl(0), GCO_CYLINDER},
      {"cylinder bottom disc", cyl(1), GCO_PLANE},
      {"cylinder top disc (sense 0)", cyl(2), GCO_PLANE},
      {"cone lateral", [] { return fx_cone(0.3, 0.4).faces.at(0); }, GCO_CONE},
      {"sphere", [] { return fx_sphere(0.25).faces.at(0); }, GCO_SPHERE},
      {"torus", [] { return fx_torus(0.3, 0.1).faces.at(0); }, GCO_TORUS},
      {"B-surface sheet", [] { return sheet_face(bsurface(), 1); }, GCO_PSURFACE},
      {"B-surface sheet reversed", [] { return sheet_face(bsurface(), 0); }, GCO_PSURFACE},
      {"swept sheet", [] { return sheet_face(swept(), 1); }, GCO_PSURFACE},
      {"swept sheet reversed", [] { return sheet_face(swept(), 0); }, GCO_PSURFACE},
      {"spun sheet", [] { return sheet_face(spun(), 1); }, GCO_PSURFACE},
      {"spun sheet reversed", [] { return sheet_face(spun(), 0); }, GCO_PSURFACE},
      {"cylinder sheet reversed", [] {
         int s = 0, e = 0;
         const double P[3] = {0.1, 0.2, 0.3}, A[3] = {1, 1, 0}, r = 0.2;
         CRCYSU(P, A, &r, &s, &e);
         return sheet_face(s, 0);
       }, GCO_CYLINDER},
  };
}

// Every surface type, in the default mode and read natively, at two length scales: the
// surface lies on the kernel's within 1e-9 m and the face normal points the kernel's way.
TEST_F(SurfacesRd, EverySurfaceTypeSamplesOnTheKernelFaceFacingItsWay) {
  for (double scale : {1000.0, 39.37}) {
    for (int nurbs : {1, 0}) {
      for (const face_case& fc : face_cases()) {
        SCOPED_TRACE(std::string(fc.name) + (nurbs ? " default" : " native") + " scale " +
                     std::to_string(scale));
        ps_length_scale = scale;
        ps_reader_options.read_nurbs_mode = nurbs;
        testsupport::run_log_capture log;
        const int face = fc.face();
        ASSERT_NE(face, 0);
        const int type = surface_type(face);
        slot_array sa;
        int dirn = 0;
        ASSERT_EQ(rd_face_surface(face, type, sa.slots.data(), &sa.top, &dirn), 0) << log.str();
        ASSERT_EQ(sa.top, 6);
        const gco_slot& s = sa.slots[5];
        const int expect = type == PSK_SURF_PLANE ? GCO_PLANE : nurbs ? GCO_PSURFACE : fc.native_type;
        ASSERT_EQ(s.header->type, expect);
        int fid = 0, surf = 0, e = 0;
        OUIDEN(&face, &fid, &e);
        surface_type(face, &surf);
        int sid = 0;
        OUIDEN(&surf, &sid, &e);
        if (expect == GCO_PSURFACE) {
          EXPECT_EQ(s.id, fid);
          EXPECT_EQ(s.header->subordinate, 'g');
          EXPECT_EQ(psurftype_attr(sa, 5), type);
          EXPECT_EQ(dirn, 1);
        } else {
          EXPECT_EQ(s.id, sid);
          EXPECT_EQ(s.header->subordinate, 'n');
        }
        if (expect == GCO_PLANE) {
          EXPECT_EQ(dirn, 1);
        }
        const sample_report r = sample_against_kernel(sa, 5, face, dirn);
        EXPECT_EQ(r.why, "");
        EXPECT_LE(r.max_dist, 1e-9 * scale);
        EXPECT_GT(r.normals, 40);
        EXPECT_GT(r.min_dot, 0.999);
      }
    }
  }
}

// Read natively, a cylinder face of sense 1 (the kernel's surface sense is 0 for every
// surface) gets direction -1; the plane of a face of sense 1 is turned twice (by its surface
// sense and by the face), one of sense 0 once, so both run along their faces.
TEST_F(SurfacesRd, NativeCylinderDirectionAndPlaneSenses) {
  ps_reader_options.read_nurbs_mode = 0;
  fx_body cyl = fx_cylinder(0.3, 0.5);
  slot_array sa;
  int dirn = 0, fsense = 0, surf = 0;
  ASSERT_EQ(surface_type(cyl.faces[0], &surf, &fsense), PSK_SURF_CYLINDER);
  ASSERT_EQ(fsense, 1);
  ASSERT_EQ(rd_face_surface(cyl.faces[0], PSK_SURF_CYLINDER, sa.slots.data(), &sa.top, &dirn), 0);
  EXPECT_EQ(dirn, -1);
  const auto* c = static_cast<const gco::cylinder*>(sa.slots[5].record);
  EXPECT_DOUBLE_EQ(c->radius, 300.0);
  EXPECT_DOUBLE_EQ(c->axis[2], 1.0);
  EXPECT_DOUBLE_EQ(c->ref_axis[0] * c->axis[0] + c->ref_axis[1] * c->axis[1] + c->ref_axis[2] * c->axis[2], 0.0);
  // Planes: the bottom disc has the kernel normal -z with sense 1, the top one -z with sense 0.
  for (int k : {1, 2}) {
    surface_type(cyl.faces[static_cast<size_t>(k)], &surf, &fsense);
    ASSERT_EQ(rd_face_surface(cyl.faces[static_cast<size_t>(k)], PSK_SURF_PLANE, sa.slots.data(),
                              &sa.top, &dirn), 0);
    const auto* p = static_cast<const gco::plane*>(sa.slots[sa.top - 1].record);
    EXPECT_EQ(dirn, 1);
    EXPECT_DOUBLE_EQ(p->c, k == 1 ? -1.0 : 1.0) << "face " << k << " sense " << fsense;
  }
}

// By default a cylinder face becomes the psurface of OUBSFA: "PSSURFTYPE" 4002, its seam
// exactly closed (last column equal to the first), equal at samples.
TEST_F(SurfacesRd, DefaultCylinderIsAnExactlyClosedPsurface) {
  fx_body cyl = fx_cylinder(0.3, 0.5);
  slot_array sa;
  int dirn = 0;
  psk_clear_calls();
  ASSERT_EQ(rd_face_surface(cyl.faces[0], PSK_SURF_CYLINDER, sa.slots.data(), &sa.top, &dirn), 0);
  EXPECT_NE(psk_call_log_text().find("OUBSFA"), std::string::npos);
  EXPECT_EQ(psk_call_log_text().find("OUBSSU"), std::string::npos);
  const auto* ps = static_cast<const gco::psurface*>(sa.slots[5].record);
  ASSERT_EQ(sa.slots[5].header->type, GCO_PSURFACE);
  EXPECT_EQ(psurftype_attr(sa, 5), PSK_SURF_CYLINDER);
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(const_cast<gco::psurface*>(ps), &uc, &vc, box);
  ASSERT_TRUE(uc || vc);
  for (int r = 0; r < ps->nrows; ++r)
    for (int c = 0; c < ps->ncols; ++c)
      for (int k = 0; k < 3; ++k) {
        if (uc && c == ps->ncols - 1) {
          ASSERT_EQ(ps->rows[r][4 * c + k], ps->rows[r][k]);
        }
        if (vc && r == ps->nrows - 1) {
          ASSERT_EQ(ps->rows[r][4 * c + k], ps->rows[0][4 * c + k]);
        }
      }
  const sample_report rep = sample_against_kernel(sa, 5, cyl.faces[0], dirn);
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);
}

// Mode 2 widens the face box by the fraction per side where the surface's box has room: a
// cylinder's height both ways, its angle (already the whole turn) not.
TEST_F(SurfacesRd, WideningTable) {
  fx_body cyl = fx_cylinder(0.3, 0.5);
  ps_reader_options.face_trim_mode = 2;
  ps_reader_options.face_trim_extension = 0.1;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  slot_array sa;
  int dirn = 0;
  psk_clear_calls();
  ASSERT_EQ(rd_face_surface(cyl.faces[0], PSK_SURF_CYLINDER, sa.slots.data(), &sa.top, &dirn), 0);
  const std::string text = log.str();
  EXPECT_NE(text.find("INFO : Face u[0] <<extended from 0.000000 to -0.050000"), std::string::npos)
      << text;
  EXPECT_NE(text.find("INFO : Face u[2] extended>> from 0.500000 to 0.550000"), std::string::npos);
  EXPECT_NE(text.find("INFO : Face v[1] not <<extended \n"), std::string::npos);
  EXPECT_NE(text.find("INFO : Face v[3] not extended>>\n"), std::string::npos);
  const std::string calls = psk_call_log_text();
  EXPECT_NE(calls.find("OUBSSU surface"), std::string::npos);
  EXPECT_NE(calls.find("u -0.05 0.55"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("OUBSFA"), std::string::npos);
  double box[4];
  psurface_param_box(static_cast<gco::psurface*>(sa.slots[5].record), box);
  const sample_report rep = sample_against_kernel(sa, 5, cyl.faces[0], dirn);
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);
  // The psurface reaches 0.05 m below and above the face: its corner points.
  gco_block b = sa.view();
  double lo[3], hi[3];
  const double c0[2] = {box[0], box[1]}, c1[2] = {box[2], box[3]};
  ASSERT_EQ(eval_surface_points(&b, 5, 1, c0, lo), 0);
  ASSERT_EQ(eval_surface_points(&b, 5, 1, c1, hi), 0);
  EXPECT_NEAR(std::min(lo[2], hi[2]), -50.0, 1e-6);
  EXPECT_NEAR(std::max(lo[2], hi[2]), 550.0, 1e-6);
}

// Without face trimming a cone (an infinite surface) takes the face's box unwidened, and a
// B-surface the surface's whole box.
TEST_F(SurfacesRd, NoFaceTrimBoxes) {
  ps_reader_options.face_trim_mode = 0;
  fx_body cone = fx_cone(0.3, 0.4);
  slot_array sa;
  int dirn = 0;
  psk_clear_calls();
  ASSERT_EQ(rd_face_surface(cone.faces[0], PSK_SURF_CONE, sa.slots.data(), &sa.top, &dirn), 0);
  std::string calls = psk_call_log_text();
  EXPECT_EQ(calls.find("PK_SURF_ask_uvbox"), std::string::npos) << calls;
  EXPECT_NE(calls.find("PK_FACE_find_uvbox"), std::string::npos);
  EXPECT_NE(calls.find("OUBSSU"), std::string::npos);
  sample_report rep = sample_against_kernel(sa, 5, cone.faces[0], dirn);
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);

  const int face = sheet_face(bsurface(), 0);
  psk_clear_calls();
  ASSERT_EQ(rd_face_surface(face, PSK_SURF_BSPLINE, sa.slots.data(), &sa.top, &dirn), 0);
  calls = psk_call_log_text();
  EXPECT_NE(calls.find("PK_SURF_ask_uvbox"), std::string::npos);
  EXPECT_EQ(calls.find("PK_FACE_find_uvbox"), std::string::npos);
  EXPECT_NE(calls.find("OUBSSU surface"), std::string::npos);
  rep = sample_against_kernel(sa, 6, face, dirn);
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);
}

std::vector<double> oubsfa_tolerances() {
  std::vector<double> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "OUBSFA") out.push_back(std::stod(c.args.substr(c.args.find("tol ") + 4)));
  return out;
}

// Blend and offset faces, which the kernel cannot give as B-splines, are retried at 10 and
// 20 (blend) or 10 and 50 (offset) times the tolerance, then refused with the face's box.
TEST_F(SurfacesRd, NoBsplineRetriesOfBlendAndOffsetFaces) {
  struct row {
    int type;
    const char* word;
    std::vector<double> tols;
  };
  for (const row& r : {row{PSK_SURF_BLEND, "blend", {5e-5, 5e-4, 1e-3}},
                       row{4008, "offset", {1e-6, 1e-5, 5e-5}}}) {
    SCOPED_TRACE(r.word);
    const int s = swept();
    const int face = sheet_face(s, 1);
    ASSERT_EQ(psk_force_type(s, r.type), 0);
    ASSERT_EQ(surface_type(face), r.type);
    testsupport::run_log_capture log;
    slot_array sa;
    int dirn = 0, fid = 0, e = 0;
    OUIDEN(&face, &fid, &e);
    psk_clear_calls();
    EXPECT_EQ(rd_face_surface(face, r.type, sa.slots.data(), &sa.top, &dirn), -1);
    EXPECT_EQ(sa.top, 5);
    EXPECT_EQ(sa.slots[5].header, nullptr);
    const std::vector<double> tols = oubsfa_tolerances();
    ASSERT_EQ(tols.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(tols[k], r.tols[k], r.tols[k] * 1e-9);
    const std::string text = log.str();
    EXPECT_NE(text.find("Error 993 calling OUBSFA"), std::string::npos);
    EXPECT_NE(text.find(std::string("Parasolid can't make a bspline surface for ") + r.word +
                        " surface\n"),
              std::string::npos);
    char line[64];
    std::snprintf(line, sizeof line, "Trying again with tolerance of %f\n", r.tols[1]);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("Parasolid still can't make a bspline surface for the surface\n"),
              std::string::npos);
    EXPECT_NE(text.find("BOX Surrounding this surface is :- \n"), std::string::npos);
    EXPECT_NE(text.find("BOX Centre   : X = "), std::string::npos);
    EXPECT_NE(text.find("Error 993 in read of surface for face id " + std::to_string(fid)),
              std::string::npos);
  }
}

// A swept or swung face the kernel first refuses is read from the retry at 10 times the
// tolerance.
TEST_F(SurfacesRd, RetrySucceedsForSweptAndSwungFaces) {
  for (int type : {PSK_SURF_SWEPT, PSK_SURF_SPUN}) {
    SCOPED_TRACE(type);
    const int face = sheet_face(type == PSK_SURF_SWEPT ? swept() : spun(), 0);
    ASSERT_EQ(surface_type(face), type);
    psk_fault("OUBSFA", 1, 993, 0, 0);
    psk_fault("OUBSSU", 1, 993, 0, 0);
    testsupport::run_log_capture log;
    slot_array sa;
    int dirn = 0;
    psk_clear_calls();
    ASSERT_EQ(rd_face_surface(face, type, sa.slots.data(), &sa.top, &dirn), 0) << log.str();
    const std::vector<double> tols = oubsfa_tolerances();
    ASSERT_EQ(tols.size(), 2u);
    EXPECT_NEAR(tols[1], 1e-5, 1e-14);
    EXPECT_TRUE(log.has(type == PSK_SURF_SWEPT ? "for swept surface" : "for swung surface"));
    const sample_report rep = sample_against_kernel(sa, 5, face, dirn);
    EXPECT_LE(rep.max_dist, 1e-6);
    EXPECT_GT(rep.min_dot, 0.999);
    EXPECT_GT(rep.normals, 40);
  EXPECT_GT(rep.normals, 40);
    psk_clear_faults();
  }
}

// A periodic B-surface is refused by rd_surface but unwrapped as a face surface: the open net
// of n + degree columns is the same surface, closed in u.
TEST_F(SurfacesRd, PeriodicBsurfaceRefusedAloneUnwrappedOnAFace) {
  const int s = periodic_bsurface();
  ASSERT_NE(s, 0);
  const int face = sheet_face(s, 1);
  ASSERT_EQ(psk_force_type(s, PSK_BSURF_PERIODIC_U), 0);
  testsupport::run_log_capture log;
  slot_array sa;
  int sense = 0, sid = 0, e = 0;
  OUIDEN(&s, &sid, &e);
  EXPECT_NE(rd_surface(s, sa.slots.data(), &sa.top, &sense), 0);
  EXPECT_TRUE(log.has("Error in processing for periodic surface " + std::to_string(sid) + "\n"));
  EXPECT_EQ(sa.top, 5);
  int dirn = 0;
  ASSERT_EQ(rd_face_surface(face, PSK_SURF_BSPLINE, sa.slots.data(), &sa.top, &dirn), 0)
      << log.str();
  auto* ps = static_cast<gco::psurface*>(sa.slots[5].record);
  EXPECT_EQ(ps->ncols, 6);
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(ps, &uc, &vc, box);
  EXPECT_EQ(uc, 1);
  // The stand-in cannot project onto the end spans of an unclamped net, so the samples are
  // compared at the kernel's parameters: both run over one period from the ends of their boxes.
  double kbox[4];
  ENSUPA(&s, kbox, &e);
  ASSERT_EQ(e, 0);
  ASSERT_NEAR(box[2] - box[0], kbox[1] - kbox[0], 1e-12);
  gco_block b = sa.view();
  double worst = 0;
  for (int i = 0; i <= 16; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double gu = box[0] + (box[2] - box[0]) * i / 16, gv = box[1] + (box[3] - box[1]) * j / 4;
      const double uv[2] = {gu, gv}, kuv[2] = {kbox[0] + gu - box[0], kbox[2] + gv - box[1]};
      double p[3], kp[3], kn[3];
      ASSERT_EQ(eval_surface_points(&b, 5, 1, uv, p), 0);
      ENPOPS(&s, kuv, kp, kn, &e);
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(p[k] - kp[k] * ps_length_scale));
    }
  EXPECT_LE(worst, 1e-6);
}

// rd_surface: analytic and B-surfaces in their own records, each surface of sense 0 turned
// round where its form allows; an unsupported type is refused with its error lines.
TEST_F(SurfacesRd, RdSurfaceRefusesUnsupportedTypes) {
  const int s = swept();
  testsupport::run_log_capture log;
  slot_array sa;
  int sense = 0, sid = 0, e = 0;
  OUIDEN(&s, &sid, &e);
  EXPECT_EQ(rd_surface(s, sa.slots.data(), &sa.top, &sense), -1);
  EXPECT_TRUE(log.has("Error in read of surface id " + std::to_string(sid) + " "));
  EXPECT_TRUE(log.has(" => unsupported type 4009\n"));
  EXPECT_EQ(sa.top, 5);
  const int b = bsurface();
  ASSERT_EQ(rd_surface(b, sa.slots.data(), &sa.top, &sense), 0);
  EXPECT_EQ(sense, 0);
  EXPECT_EQ(sa.slots[5].header->type, GCO_PSURFACE);
  EXPECT_EQ(sa.slots[5].header->subordinate, 'n');
}

// Where no B-spline can be had for an analytic face, its own form is read; a cylinder then
// carries the face's side in the direction (the reversal the other types get does not turn a
// cylinder round).
TEST_F(SurfacesRd, AnalyticFaceWithoutBsplineKeepsItsSide) {
  fx_body cyl = fx_cylinder(0.3, 0.5);
  psk_fault("OUBSFA", 1, 993, 0, 0);
  psk_fault("OUBSSU", 1, 993, 0, 0);
  testsupport::run_log_capture log;
  slot_array sa;
  int dirn = 0;
  ASSERT_EQ(rd_face_surface(cyl.faces[0], PSK_SURF_CYLINDER, sa.slots.data(), &sa.top, &dirn), 0);
  ASSERT_EQ(sa.slots[5].header->type, GCO_CYLINDER);
  EXPECT_EQ(dirn, -1);
  const sample_report rep = sample_against_kernel(sa, 5, cyl.faces[0], dirn);
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);
}

TEST_F(SurfacesRd, ReferenceAxisRule) {
  struct row {
    double a[3], r[3];
  };
  for (const row& w : {row{{0.6, 0.8, 0}, {0.8, -0.6, 0}}, row{{0.8, 0.1, 0.59}, {0.59, 0, -0.8}},
                       row{{0.1, 0.8, 0.59}, {0, 0.59, -0.8}}, row{{0, 0, 1}, {0, 1, 0}}}) {
    double r[3];
    ps_reference_axis(w.a, r);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(r[k], w.r[k]);
  }
}

// A sphere face between two latitudes, the upper one within a tenth of the radius of the
// pole: read as the kernel's B-spline of the face, on the sphere and facing its way.
TEST_F(SurfacesRd, SphereBandShortOfItsPole) {
  const double R = 0.25, lo = -0.3, hi = 1.5;
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4, 5});
  t.add(PSK_CLASS_FACE, 3, {6, 7});
  t.add(PSK_CLASS_FACE, 4, {8});
  t.add(PSK_CLASS_FACE, 5, {9});
  t.add(PSK_CLASS_LOOP, 6, {10});
  t.add(PSK_CLASS_LOOP, 7, {-11});
  t.add(PSK_CLASS_LOOP, 8, {-10});
  t.add(PSK_CLASS_LOOP, 9, {11});
  t.add(PSK_CLASS_EDGE, 10, {12});
  t.add(PSK_CLASS_EDGE, 11, {13});
  t.add(PSK_CLASS_VERTEX, 12);
  t.add(PSK_CLASS_VERTEX, 13);
  fx_crtoby_result cr = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(cr.ifail, 0);
  ASSERT_EQ(cr.state, PSK_CRTOBY_OK);
  auto tag = [&](int id) { return cr.tags[static_cast<size_t>(t.at(id))]; };
  int e = 0, one = 1, zero = 0, sph = 0, p0 = 0, p1 = 0, c0 = 0, c1 = 0, v0 = 0, v1 = 0;
  const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, M[3] = {0, 0, -1};
  CRSPSU(O, &R, &sph, &e);
  const double z0 = R * std::sin(lo), z1 = R * std::sin(hi), r0 = R * std::cos(lo), r1 = R * std::cos(hi);
  const double C0[3] = {0, 0, z0}, C1[3] = {0, 0, z1};
  CRPLSU(C0, M, &p0, &e);
  CRPLSU(C1, M, &p1, &e);
  CRCICU(C0, Z, &r0, &c0, &e);
  CRCICU(C1, Z, &r1, &c1, &e);
  double s0[3], s1[3];
  const double t0 = 0;
  ENPOPC(&c0, &t0, s0, &e);
  ENPOPC(&c1, &t0, s1, &e);
  CRCAPO(&s0[0], &s0[1], &s0[2], &v0, &e);
  CRCAPO(&s1[0], &s1[1], &s1[2], &v1, &e);
  int f3 = tag(3), f4 = tag(4), f5 = tag(5), e10 = tag(10), e11 = tag(11), x12 = tag(12), x13 = tag(13);
  ATTGEO(&f3, &sph, &one, &e);
  ATTGEO(&f4, &p0, &one, &e);
  ATTGEO(&f5, &p1, &zero, &e);
  ATTGEO(&e10, &c0, &one, &e);
  ATTGEO(&e11, &c1, &one, &e);
  ATTGEO(&x12, &v0, &one, &e);
  ATTGEO(&x13, &v1, &one, &e);
  ASSERT_EQ(e, 0);
  slot_array sa;
  int dirn = 0;
  ASSERT_EQ(rd_face_surface(f3, PSK_SURF_SPHERE, sa.slots.data(), &sa.top, &dirn), 0);
  ASSERT_EQ(sa.slots[5].header->type, GCO_PSURFACE);
  const sample_report rep = sample_against_kernel(sa, 5, f3, dirn);
  EXPECT_EQ(rep.why, "");
  EXPECT_LE(rep.max_dist, 1e-6);
  EXPECT_GT(rep.min_dot, 0.999);
  EXPECT_GT(rep.normals, 40);
}

}  // namespace
