// Solid facetting (facet_brep_solid at the run's surface facet tolerance) beside Open
// CASCADE's BRepMesh_IncrementalMesh on the same solid (linear deflection = tol, absolute,
// angular 0.5): a sphere, a torus and the torus on NURBS psurfaces, at tol 0.1, 0.01 and
// 0.001. Each side is used as a careful user would: one call per solid, single-threaded on
// both sides (ours has one thread; the library's parallel mode is off), the library's
// triangulation cleaned outside the timed region so every iteration meshes afresh. Both
// meshes are measured alike once before timing: their triangle counts, and the largest
// distance of triangle centroids and edge midpoints from the exact closed-form surface (for
// the psurface torus this includes how far the NURBS lies from the torus: the nodes' own
// largest distance is given too). The run ends with a table of both times, their ratio,
// both triangle counts and both deviations. A measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/facet_services.h"
#include "support/bench_table_reporter.h"
#include "support/face_fixtures.h"
#include "support/fixture_shape.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"

namespace {

using vec = std::array<double, 3>;

constexpr double kAngular = 0.5;
const double kTols[] = {0.1, 0.01, 0.001};

// Distance from the exact surface of the fixture (solid_fixtures.h).
double sphere_distance(const vec& p) {
  const double dx = p[0] - 0.5, dy = p[1] - 0.25, dz = p[2] + 0.5;
  return std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - 1.7);
}
double torus_distance(const vec& p) {
  const double dx = p[0] - 0.1, dy = p[1] - 0.2, dz = p[2] - 0.3;
  const double rho = std::sqrt(dx * dx + dy * dy) - 3.0;
  return std::fabs(std::sqrt(rho * rho + dz * dz) - 0.8);
}

struct bench_case {
  const char* name;  // a name of all_solid_fixtures()
  double (*distance)(const vec&);
};
const bench_case kCases[] = {
    {"sphere", sphere_distance}, {"torus", torus_distance}, {"torus_psurface", torus_distance}};

// A triangle mesh as plain lists, whoever made it.
struct mesh {
  std::vector<vec> nodes;
  std::vector<std::array<int, 3>> triangles;
};

struct mesh_measure {
  int triangles = 0;
  double deviation = 0.0;       // centroids and edge midpoints
  double node_deviation = 0.0;  // the nodes themselves
};

mesh_measure measure(const mesh& m, double (*distance)(const vec&)) {
  mesh_measure r;
  r.triangles = static_cast<int>(m.triangles.size());
  for (const vec& n : m.nodes) r.node_deviation = std::max(r.node_deviation, distance(n));
  for (const auto& t : m.triangles) {
    const vec& a = m.nodes[static_cast<std::size_t>(t[0])];
    const vec& b = m.nodes[static_cast<std::size_t>(t[1])];
    const vec& c = m.nodes[static_cast<std::size_t>(t[2])];
    vec probes[4];
    for (int k = 0; k < 3; ++k) {
      probes[0][k] = (a[k] + b[k] + c[k]) / 3.0;
      probes[1][k] = 0.5 * (a[k] + b[k]);
      probes[2][k] = 0.5 * (b[k] + c[k]);
      probes[3][k] = 0.5 * (c[k] + a[k]);
    }
    for (const vec& q : probes) r.deviation = std::max(r.deviation, distance(q));
  }
  return r;
}

// Our facets as a mesh; a facet other than one triangle loop is an error (*bad counted).
mesh our_mesh(const face_facet_data& d, int* bad) {
  mesh m;
  for (int i = 0; i < d.npts; ++i)
    m.nodes.push_back({d.points[3 * static_cast<std::size_t>(i)],
                       d.points[3 * static_cast<std::size_t>(i) + 1],
                       d.points[3 * static_cast<std::size_t>(i) + 2]});
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() != 4 || l[0] != 3 || *std::min_element(l.begin() + 1, l.end()) < 0 ||
        *std::max_element(l.begin() + 1, l.end()) >= d.npts) {
      ++*bad;
      continue;
    }
    m.triangles.push_back({l[1], l[2], l[3]});
  }
  return m;
}

// The library's triangulation of every face of the shape, in world coordinates; faces
// without one are counted in *bare.
mesh occt_mesh(const TopoDS_Shape& shape, int* bare) {
  mesh m;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
    if (tri.IsNull()) {
      ++*bare;
      continue;
    }
    const int first = static_cast<int>(m.nodes.size());
    for (int i = 1; i <= tri->NbNodes(); ++i) {
      const gp_Pnt p = tri->Node(i).Transformed(loc.Transformation());
      m.nodes.push_back({p.X(), p.Y(), p.Z()});
    }
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int a, b, c;
      tri->Triangle(i).Get(a, b, c);
      m.triangles.push_back({first + a - 1, first + b - 1, first + c - 1});
    }
  }
  return m;
}

void mesh_with_occt(const TopoDS_Shape& shape, double tol) {
  BRepMesh_IncrementalMesh mesher(shape, tol, Standard_False, kAngular, Standard_False);
  benchmark::DoNotOptimize(mesher.IsDone());
}

// One solid at one tolerance: its block, its library shape, and both meshes measured.
struct bench_solid {
  facefix::fixture_block fb;
  solidfix::solid_fixture fx;
  TopoDS_Shape shape;
  double tol = 0.0;
  mesh_measure ours, occt;
  std::string failed;  // why it cannot be measured; empty when it can
};

const solidfix::named_solid* fixture_named(const char* name) {
  for (const auto& ns : solidfix::all_solid_fixtures())
    if (std::string(ns.name) == name) return &ns;
  return nullptr;
}

std::string key(const bench_case& c, double tol) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s/%g", c.name, tol);
  return buf;
}

std::unique_ptr<bench_solid> make_solid(const bench_case& c, double tol) {
  auto s = std::make_unique<bench_solid>();
  s->tol = tol;
  const solidfix::named_solid* ns = fixture_named(c.name);
  if (!ns) {
    s->failed = "no such fixture";
    return s;
  }
  s->failed = occtbrep::fixture_shape(*ns, &s->fb, &s->fx, &s->shape);
  if (!s->failed.empty()) return s;
  brep_options.surface_facet_tol = tol;
  face_facet_data d;
  if (facet_brep_solid(&s->fb.b, s->fx.solid, &d) != 0) {
    s->failed = "facet_brep_solid failed";
    return s;
  }
  int bad = 0;
  s->ours = measure(our_mesh(d, &bad), c.distance);
  if (bad) s->failed = std::to_string(bad) + " facets not triangles";
  BRepTools::Clean(s->shape);
  mesh_with_occt(s->shape, tol);
  int bare = 0;
  s->occt = measure(occt_mesh(s->shape, &bare), c.distance);
  if (bare) s->failed += std::to_string(bare) + " library faces without triangulation";
  return s;
}

std::map<std::string, std::unique_ptr<bench_solid>>& solids() {
  static std::map<std::string, std::unique_ptr<bench_solid>> m;
  return m;
}

bench_solid* solid_for(const bench_case& c, double tol) {
  auto& m = solids();
  const std::string k = key(c, tol);
  auto it = m.find(k);
  if (it == m.end()) it = m.emplace(k, make_solid(c, tol)).first;
  return it->second.get();
}

struct bench_arg {
  const bench_case* c;
  double tol;
};

void set_counters(benchmark::State& state, const mesh_measure& m) {
  state.counters["triangles"] = m.triangles;
  state.counters["deviation"] = m.deviation;
}

void bm_ours(benchmark::State& state, bench_arg a) {
  bench_solid* s = solid_for(*a.c, a.tol);
  if (!s->failed.empty()) {
    state.SkipWithError(s->failed.c_str());
    return;
  }
  brep_options.surface_facet_tol = a.tol;
  for (auto _ : state) {
    face_facet_data d;
    const int rc = facet_brep_solid(&s->fb.b, s->fx.solid, &d);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(d.nfacets);
  }
  set_counters(state, s->ours);
}

void bm_occt(benchmark::State& state, bench_arg a) {
  bench_solid* s = solid_for(*a.c, a.tol);
  if (!s->failed.empty()) {
    state.SkipWithError(s->failed.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    BRepTools::Clean(s->shape);
    state.ResumeTiming();
    mesh_with_occt(s->shape, a.tol);
  }
  set_counters(state, s->occt);
}

}  // namespace

int main(int argc, char** argv) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  install_layer_services();
  for (const bench_case& c : kCases)
    for (double tol : kTols) {
      const bench_arg a{&c, tol};
      benchmark::RegisterBenchmark(("facet_brep_solid/" + key(c, tol)).c_str(), bm_ours, a)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BRepMesh/" + key(c, tol)).c_str(), bm_occt, a)
          ->Unit(benchmark::kMillisecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchfix::table_reporter reporter(1e3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n| solid | tol | ours (ms) | Open CASCADE (ms) | ratio | triangles ours / lib | "
              "max deviation ours / lib | node deviation ours / lib |\n"
              "|---|---|---|---|---|---|---|---|\n");
  for (const bench_case& c : kCases)
    for (double tol : kTols) {
      const std::string k = key(c, tol);
      const auto it = solids().find(k);
      if (it == solids().end()) continue;
      const bench_solid* s = it->second.get();
      const auto a = reporter.times.find("facet_brep_solid/" + k);
      const auto b = reporter.times.find("BRepMesh/" + k);
      if (!s->failed.empty() || a == reporter.times.end() || b == reporter.times.end()) {
        std::printf("| %s | %g | - | - | - | - | - | %s |\n", c.name, tol,
                    s->failed.empty() ? "not run" : s->failed.c_str());
        continue;
      }
      std::printf("| %s | %g | %.2f | %.2f | %.2f | %d / %d | %.2e / %.2e | %.1e / %.1e |\n",
                  c.name, tol, a->second, b->second, a->second / b->second, s->ours.triangles,
                  s->occt.triangles, s->ours.deviation, s->occt.deviation,
                  s->ours.node_deviation, s->occt.node_deviation);
    }
  solids().clear();
  return 0;
}
