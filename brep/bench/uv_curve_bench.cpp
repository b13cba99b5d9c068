// Edge-use uv curves of the face fixtures' edges: create_edge_curve_uv beside two Open CASCADE
// peers at the same tolerance: ShapeConstruct_ProjectCurveOnSurface (Init with the same
// precision once per surface, then Perform per edge) and GeomProjLib::Curve2d (the curve's
// range and the tolerance given, so analytic pairs take its closed-form path). Before the
// timings, a table of each side's largest deviation of its uv curve mapped through its own
// surface from the 3D edge (the same dense-sample distance for all three). The timing loop runs
// the three in turn on each pass and reports time per pass (steady clock) and the ratios of
// ours to each peer. --run=FIXTURE:N runs only our side, N passes over that fixture's edges
// (for an instruction profiler). A measurement, not a test.
#include <benchmark/benchmark.h>

#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <GeomProjLib.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/face_fixtures.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"
#include "support/occt_oracle_surfaces.h"

namespace {

constexpr double kTol = 1e-3;
constexpr int kSamples = 200;      // per uv curve, for the deviation
constexpr int kEdgeSamples = 2000;

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

struct edge_case {
  gco_block* b;
  int surface, curve, dir;
  Handle(Geom_Surface) occ_surface;
  Handle(Geom_Curve) occ_curve;
  double t0 = 0, t1 = 1;
  std::vector<double> dense;  // the 3D edge at kEdgeSamples + 1 normalised parameters
};

struct fixture_set {
  std::string name;
  std::unique_ptr<facefix::fixture_block> block;
  std::vector<edge_case> edges;
};

Handle(Geom_Surface) occt_surface(gco_block* b, int id) {
  gco_slot& s = b->slots[id];
  try {
    switch (s.header->type) {
      case GCO_PLANE: {
        const auto* p = static_cast<gco::plane*>(s.record);
        const gp_Dir n(p->a, p->b, p->c);
        return new Geom_Plane(gp_Ax3(gp_Pnt(p->org[0], p->org[1], p->org[2]), n,
                                     gp_Dir(p->uvec[0], p->uvec[1], p->uvec[2])));
      }
      case GCO_CYLINDER: return oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(s.record));
      case GCO_CONE: return oracle::to_occt_cone(*static_cast<gco::cone*>(s.record));
      case GCO_SPHERE: return oracle::to_occt_sphere(*static_cast<gco::sphere*>(s.record));
      case GCO_TORUS: return oracle::to_occt_torus(*static_cast<gco::torus*>(s.record));
      case GCO_PSURFACE: return oracle::to_occt_surface(*static_cast<gco::psurface*>(s.record));
      case GCO_SREVOLUTION:
        return oracle::to_occt_revolution(*static_cast<gco::srevolution*>(s.record));
      case GCO_TCYLINDER:
      case GCO_RSURFACE: {
        // Their exact NURBS forms.
        gco::psurface* ps = nullptr;
        const int rc = s.header->type == GCO_TCYLINDER
                           ? tcyl_to_psurface(static_cast<gco::tcylinder*>(s.record), &ps)
                           : rsurface_to_psurface(static_cast<gco::rsurface*>(s.record), &ps);
        if (rc != 0 || !ps) return nullptr;
        Handle(Geom_Surface) g = oracle::to_occt_surface(*ps);
        free_psurface(&ps);
        return g;
      }
      default: return nullptr;
    }
  } catch (const Standard_Failure&) {
  }
  return nullptr;
}

Handle(Geom_Curve) occt_curve(gco_block* b, int id, double* t0, double* t1) {
  gco_slot& s = b->slots[id];
  try {
    switch (s.header->type) {
      case GCO_CONIC: {
        const auto* c = static_cast<gco::conic*>(s.record);
        oracle::occt_conic_range(*c, t0, t1);
        return oracle::to_occt_conic(*c);
      }
      case GCO_STRING: {
        // A degree-1 spline through the first section, one knot span per segment.
        const auto* st = static_cast<gco::string*>(s.record);
        const int n = st->sections[0].npoints;
        const double* p = st->sections[0].points;
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal knots(1, n);
        TColStd_Array1OfInteger mults(1, n);
        for (int i = 0; i < n; ++i) {
          poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
          knots.SetValue(i + 1, i);
          mults.SetValue(i + 1, i == 0 || i == n - 1 ? 2 : 1);
        }
        *t0 = 0, *t1 = n - 1;
        return new Geom_BSplineCurve(poles, knots, mults, 1);
      }
      case GCO_PCURVE: {
        Handle(Geom_BSplineCurve) c = oracle::to_occt_curve(*static_cast<gco::pcurve*>(s.record));
        *t0 = c->FirstParameter(), *t1 = c->LastParameter();
        return c;
      }
      default: return nullptr;
    }
  } catch (const Standard_Failure&) {
  }
  return nullptr;
}

// Distance from a point to the 3D edge: nearest dense sample, refined by golden section.
double edge_distance(const edge_case& e, const double* p) {
  int best = 0;
  double d = 1e30;
  for (int i = 0; i <= kEdgeSamples; ++i) {
    const double di = dist(p, &e.dense[3 * i]);
    if (di < d) d = di, best = i;
  }
  auto at = [&](double t) {
    double q[3];
    return eval_gco_curve(e.b, e.curve, 1, &t, 1, q) == 0 ? dist(p, q) : 1e30;
  };
  double lo = (double)std::max(0, best - 1) / kEdgeSamples;
  double hi = (double)std::min(kEdgeSamples, best + 1) / kEdgeSamples;
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  for (int it = 0; it < 50; ++it) {
    const double a = hi - g * (hi - lo), c = lo + g * (hi - lo);
    if (at(a) < at(c)) hi = c;
    else lo = a;
  }
  return std::min(d, at(0.5 * (lo + hi)));
}

std::vector<fixture_set>& fixtures() {
  static std::vector<fixture_set> sets;
  if (!sets.empty()) return sets;
  for (const auto& nb : facefix::all_fixtures()) {
    fixture_set fs;
    fs.name = nb.name;
    fs.block = std::make_unique<facefix::fixture_block>();
    gco_block* b = &fs.block->b;
    const facefix::fixture fx = nb.build(b);
    for (int fid : fx.faces) {
      const auto* f = static_cast<gco::face*>(b->slots[fid].record);
      int i = 0;
      for (int l = 0; l < f->ndom; ++l)
        for (int k = 0; k < f->nedges[l]; ++k, ++i) {
          if (f->edgeptr[i] <= 0) continue;
          edge_case e;
          e.b = b;
          e.surface = f->surfid;
          e.curve = static_cast<gco::edge*>(b->slots[f->edgeptr[i]].record)->curvid;
          e.dir = f->direction[i];
          e.occ_surface = occt_surface(b, e.surface);
          e.occ_curve = occt_curve(b, e.curve, &e.t0, &e.t1);
          std::vector<double> ts(kEdgeSamples + 1);
          for (int s = 0; s <= kEdgeSamples; ++s) ts[s] = (double)s / kEdgeSamples;
          e.dense.resize(3 * (kEdgeSamples + 1));
          eval_gco_curve(b, e.curve, kEdgeSamples + 1, ts.data(), 1, e.dense.data());
          fs.edges.push_back(std::move(e));
        }
    }
    sets.push_back(std::move(fs));
  }
  return sets;
}

gco::pcurve* ours(const edge_case& e) {
  double ends[6];
  gco::pcurve* out = nullptr;
  if (create_edge_curve_uv(e.b, e.surface, e.curve, e.dir, kTol, ends, &out) != 0) return nullptr;
  return out;
}

// One projector per surface, as a face's edges share it: Init when the surface changes.
Handle(Geom2d_Curve) theirs(const edge_case& e, Handle(ShapeConstruct_ProjectCurveOnSurface)& pr,
                            const Geom_Surface** inited) {
  if (e.occ_surface.IsNull() || e.occ_curve.IsNull()) return nullptr;
  Handle(Geom2d_Curve) c2d;
  try {
    if (pr.IsNull() || *inited != e.occ_surface.get()) {
      pr = new ShapeConstruct_ProjectCurveOnSurface;
      pr->Init(e.occ_surface, kTol);
      *inited = e.occ_surface.get();
    }
    Handle(Geom_Curve) c3d = e.occ_curve;
    if (!pr->Perform(c3d, e.t0, e.t1, c2d)) return nullptr;
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  return c2d;
}

// The library's direct projection over the curve's range.
Handle(Geom2d_Curve) theirs_direct(const edge_case& e) {
  if (e.occ_surface.IsNull() || e.occ_curve.IsNull()) return nullptr;
  try {
    double tol = kTol;
    return GeomProjLib::Curve2d(e.occ_curve, e.t0, e.t1, e.occ_surface, tol);
  } catch (const Standard_Failure&) {
  }
  return nullptr;
}

double our_deviation(const edge_case& e, gco::pcurve* pc) {
  double worst = 0.0;
  for (int j = 0; j <= kSamples; ++j) {
    const double t = (double)j / kSamples;
    double uv[3], S[3];
    if (eval_pcurve_points(pc, 1, &t, 1, uv) != 0 || eval_surface_points(e.b, e.surface, 1, uv, S) != 0)
      return 1e30;
    worst = std::max(worst, edge_distance(e, S));
  }
  return worst;
}

double their_deviation(const edge_case& e, const Handle(Geom2d_Curve)& c2d) {
  double worst = 0.0;
  try {
    for (int j = 0; j <= kSamples; ++j) {
      const double t = e.t0 + (e.t1 - e.t0) * j / kSamples;
      const gp_Pnt2d uv = c2d->Value(t);
      const gp_Pnt P = e.occ_surface->Value(uv.X(), uv.Y());
      const double p[3] = {P.X(), P.Y(), P.Z()};
      worst = std::max(worst, edge_distance(e, p));
    }
  } catch (const Standard_Failure&) {
    return 1e30;
  }
  return worst;
}

void print_deviations() {
  std::printf("Largest deviation of the uv curve's image from the 3D edge (tolerance %g)\n", kTol);
  std::printf("%-20s %6s %10s %6s %10s %6s %10s %6s\n", "fixture", "edges", "ours", "failed",
              "shapefix", "failed", "projlib", "failed");
  for (fixture_set& fs : fixtures()) {
    double mo = 0, mt = 0, md = 0;
    int fo = 0, ft = 0, fd = 0;
    Handle(ShapeConstruct_ProjectCurveOnSurface) pr;
    const Geom_Surface* inited = nullptr;
    for (const edge_case& e : fs.edges) {
      gco::pcurve* pc = ours(e);
      if (pc) mo = std::max(mo, our_deviation(e, pc)), free_pcurve(&pc);
      else ++fo;
      Handle(Geom2d_Curve) c2d = theirs(e, pr, &inited);
      if (!c2d.IsNull()) mt = std::max(mt, their_deviation(e, c2d));
      else ++ft;
      Handle(Geom2d_Curve) d2d = theirs_direct(e);
      if (!d2d.IsNull()) md = std::max(md, their_deviation(e, d2d));
      else ++fd;
    }
    std::printf("%-20s %6zu %10.3g %6d %10.3g %6d %10.3g %6d\n", fs.name.c_str(),
                fs.edges.size(), mo, fo, mt, ft, md, fd);
  }
  std::fflush(stdout);
}

// The steady clock (read in user space, tens of nanoseconds) rather than the thread's CPU
// clock: on this kernel a CPU-clock read is a system call of about 1.2 µs of the thread's
// own time, which fell into every side's interval and pulled each ratio towards 1 on
// fixtures of a few µs per pass. Pin the process to one core so wall time is its time.
double pass_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One pass of each side over the fixture's edges per iteration, in turn, so load on the
// shared machine falls on all three alike.
void bm_compare(benchmark::State& state, const fixture_set* fs) {
  double t_ours = 0, t_shapefix = 0, t_projlib = 0;
  for (auto _ : state) {
    double t = pass_seconds();
    for (const edge_case& e : fs->edges) {
      gco::pcurve* pc = ours(e);
      benchmark::DoNotOptimize(pc);
      if (pc) free_pcurve(&pc);
    }
    double now = pass_seconds();
    t_ours += now - t;
    t = now;
    {
      Handle(ShapeConstruct_ProjectCurveOnSurface) pr;
      const Geom_Surface* inited = nullptr;
      for (const edge_case& e : fs->edges) {
        Handle(Geom2d_Curve) c2d = theirs(e, pr, &inited);
        benchmark::DoNotOptimize(c2d);
      }
    }
    now = pass_seconds();
    t_shapefix += now - t;
    t = now;
    for (const edge_case& e : fs->edges) {
      Handle(Geom2d_Curve) c2d = theirs_direct(e);
      benchmark::DoNotOptimize(c2d);
    }
    t_projlib += pass_seconds() - t;
  }
  const double n = (double)state.iterations();
  state.counters["ours_us"] = 1e6 * t_ours / n;
  state.counters["shapefix_us"] = 1e6 * t_shapefix / n;
  state.counters["projlib_us"] = 1e6 * t_projlib / n;
  state.counters["vs_shapefix"] = t_shapefix > 0 ? t_ours / t_shapefix : 0.0;
  state.counters["vs_projlib"] = t_projlib > 0 ? t_ours / t_projlib : 0.0;
}

// Every field of our uv curve (hex floats) of each fixture edge, both use directions, at a few
// tolerances, so two builds can be compared bit for bit.
int dump_ours(const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) return 1;
  for (fixture_set& fs : fixtures())
    for (size_t i = 0; i < fs.edges.size(); ++i)
      for (double tol : {1e-2, 1e-3, 1e-4, 1e-5})
        for (int dir : {1, 0}) {
          const edge_case& e = fs.edges[i];
          double ends[6] = {0, 0, 0, 0, 0, 0};
          gco::pcurve* pc = nullptr;
          const int rc = create_edge_curve_uv(e.b, e.surface, e.curve, dir, tol, ends, &pc);
          std::fprintf(f, "%s %zu %g %d rc %d ends", fs.name.c_str(), i, tol, dir, rc);
          for (double v : ends) std::fprintf(f, " %a", v);
          if (pc) {
            std::fprintf(f, "\n kind %d deg %d n %d trim %d %a %a", pc->kind, pc->degree,
                         pc->npoints, pc->trim_flag, pc->extents[0], pc->extents[1]);
            std::fprintf(f, " uni %d rat %d cl %d ig %d pl %d\n", pc->uniform, pc->rational,
                         pc->closed, pc->iges_type, pc->planar);
            std::fprintf(f, " origin %a %a %a\n pts", pc->origin[0], pc->origin[1],
                         pc->origin[2]);
            for (int k = 0; k < 4 * pc->npoints; ++k) std::fprintf(f, " %a", pc->points[k]);
            std::fprintf(f, "\n knots");
            if (pc->knots)
              for (int k = 0; k < pcurve_knot_count(pc->degree, pc->npoints); ++k)
                std::fprintf(f, " %a", pc->knots[k]);
            free_pcurve(&pc);
          }
          std::fprintf(f, "\n");
        }
  std::fclose(f);
  return 0;
}

// Only our side on one fixture's edges, count passes, for an instruction profiler.
int run_ours(const char* arg) {
  const char* colon = std::strchr(arg, ':');
  const std::string name = colon ? std::string(arg, colon) : std::string(arg);
  const int count = colon ? std::atoi(colon + 1) : 1000;
  for (const fixture_set& fs : fixtures()) {
    if (fs.name != name) continue;
    for (int k = 0; k < count; ++k)
      for (const edge_case& e : fs.edges) {
        gco::pcurve* pc = ours(e);
        if (pc) free_pcurve(&pc);
      }
    return 0;
  }
  std::fprintf(stderr, "no fixture %s\n", name.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--dump=", 7) == 0) return dump_ours(argv[1] + 7);
  if (argc == 2 && std::strncmp(argv[1], "--run=", 6) == 0) return run_ours(argv[1] + 6);
  print_deviations();
  for (const fixture_set& fs : fixtures()) {
    benchmark::RegisterBenchmark(fs.name.c_str(), bm_compare, &fs)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
