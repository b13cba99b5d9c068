// Ear clipping with the plain scan of every edge beside ear clipping through grids, in one
// run: first on random star polygons of 8 to 4096 points (triangulate_polygon alone), then
// facetting the sample parts that come with Open CASCADE (occt-misc) at 1e-2, 3e-3, 1e-3
// and 3e-4 of the model's size, each way beside BRepMesh_IncrementalMesh (absolute
// deflection = tol, angular 0.5, parallel off; its triangulation cleaned outside the timed
// region). Ours as the real-models benchmark does it: facet_brep_solid per solid, or
// facet_brep_face per face where a solid call fails. The three are timed in turn inside one
// loop (the machine is shared: ratios within a round matter, not absolute times) and the
// median over the rounds is printed; both ways of ours must give the same triangles (checked
// before timing). A measurement, not a test.
#include <benchmark/benchmark.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "brep/facet/solid_facet.h"
#include "brep/facet/triangulate.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/facet_services.h"
#include "support/block_builders.h"
#include "testsupport/occt_import.h"

namespace {

const char* const kDataDir = "/usr/share/opencascade/data";
const char* const kModels[] = {"occ/bottle.brep",   "occ/CrankArm.brep", "occ/Pump_Nut.brep",
                               "occ/wedge_ok.brep", "occ/Ball.brep",     "occ/MAT.brep",
                               "step/screw.step",   "iges/hammer.iges",  "iges/bearing.iges",
                               "step/linkrods.step"};
const double kRels[] = {1e-2, 3e-3, 1e-3, 3e-4};
constexpr double kAngular = 0.5;
constexpr int kRounds = 5;
constexpr double kRoundSeconds = 0.15;  // per side and round
int g_default_threshold = 12;  // the library's own, read at the start

using blocks::owned_block;

template <typename F>
double seconds_of(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int iterations_for(double seconds) {
  return seconds <= 0.0 ? 100 : std::clamp(static_cast<int>(kRoundSeconds / seconds), 1, 100);
}

// The triangles of every facetting of the model, in order, as point ids and the points'
// bits; per_face is set when a solid call fails.
struct facetting {
  std::vector<int> ids;
  std::vector<double> points;
  int triangles = 0;
};

facetting facet_model(gco_block* b, const occtimport::imported_model& m, bool* per_face) {
  facetting out;
  auto keep = [&](const face_facet_data& d) {
    out.triangles += d.nfacets;
    for (int f = 0; f < d.nfacets; ++f)
      out.ids.insert(out.ids.end(), d.facets[f].loops.begin(), d.facets[f].loops.end());
    out.points.insert(out.points.end(), d.points.begin(), d.points.begin() + 3 * d.npts);
  };
  for (int s : m.solids) {
    face_facet_data d;
    if (!*per_face && facet_brep_solid(b, s, &d) == 0) {
      keep(d);
      continue;
    }
    *per_face = true;
    out = facetting();
    for (const occtimport::imported_face& F : m.faces) {
      face_facet_data fd;
      if (facet_brep_face(b, F.gco_id, &fd) == 0) keep(fd);
    }
    break;
  }
  return out;
}

void polygon_sweep() {
  std::printf("| points | plain scan (us) | grids (us) | grids / plain |\n|---|---|---|---|\n");
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int n = 8; n <= 4096; n *= 2) {
    std::vector<std::vector<double>> polys;
    std::vector<int> ids(n);
    for (int k = 0; k < n; ++k) ids[k] = 3 * k + 1;
    for (int c = 0; c < 16; ++c) {
      std::vector<double> p;
      for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * (k + 0.4 * u(g)) / n, r = 0.3 + u(g);
        p.push_back(r * std::cos(a));
        p.push_back(r * std::sin(a));
      }
      polys.push_back(p);
    }
    auto run_all = [&](int threshold) {
      set_triangulation_grid_threshold(threshold);
      std::size_t made = 0;
      for (const auto& p : polys) {
        std::vector<polygon_triangle> t;
        triangulate_polygon(p, ids, &t);
        made += t.size();
      }
      benchmark::DoNotOptimize(made);
    };
    const int reps = iterations_for(seconds_of([&] { run_all(INT_MAX); }));
    std::vector<double> plain, grid;
    for (int r = 0; r < kRounds; ++r) {
      plain.push_back(seconds_of([&] { for (int i = 0; i < reps; ++i) run_all(INT_MAX); }) / reps);
      grid.push_back(seconds_of([&] { for (int i = 0; i < reps; ++i) run_all(5); }) / reps);
    }
    const double a = median(plain) / 16 * 1e6, b = median(grid) / 16 * 1e6;
    std::printf("| %d | %.2f | %.2f | %.2f |\n", n, a, b, b / a);
    std::fflush(stdout);
  }
  set_triangulation_grid_threshold(g_default_threshold);
}

}  // namespace

int main() {
  reset_run_state();
  reset_options();
  reset_progress_log();
  install_layer_services();
  g_default_threshold = set_triangulation_grid_threshold(INT_MAX);
  set_triangulation_grid_threshold(g_default_threshold);
  polygon_sweep();
  std::printf("\n| model | tol / size | plain (ms) | grids (ms) | BRepMesh (ms) | plain / lib | "
              "grids / lib | triangles ours / lib |\n|---|---|---|---|---|---|---|---|\n");
  for (const char* file : kModels) {
    const std::string path = std::string(kDataDir) + "/" + file;
    struct stat st;
    TopoDS_Shape shape;
    std::string why;
    if (stat(path.c_str(), &st) != 0 || occtimport::read_occt_file(path, &shape, &why) != 0) {
      std::printf("| %s | - | - | - | - | - | - | not read %s |\n", file, why.c_str());
      continue;
    }
    owned_block ob;
    occtimport::imported_model m;
    if (occtimport::import_occt_shape(&ob.b, shape, &m, &why) != 0) {
      std::printf("| %s | - | - | - | - | - | - | not imported %s |\n", file, why.c_str());
      continue;
    }
    Bnd_Box box;
    for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
      box.Add(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    const double size = std::sqrt(box.SquareExtent());
    for (const double rel : kRels) {
      const double tol = rel * size;
      brep_options.surface_facet_tol = tol;
      bool per_face = false;
      set_triangulation_grid_threshold(INT_MAX);
      facetting plain_result;
      const double t_plain = seconds_of([&] { plain_result = facet_model(&ob.b, m, &per_face); });
      set_triangulation_grid_threshold(g_default_threshold);
      const facetting grid_result = facet_model(&ob.b, m, &per_face);
      const bool same = plain_result.ids == grid_result.ids &&
                        plain_result.points.size() == grid_result.points.size() &&
                        std::equal(plain_result.points.begin(), plain_result.points.end(),
                                   grid_result.points.begin(), [](double a, double b) {
                                     return std::memcmp(&a, &b, sizeof a) == 0;
                                   });
      BRepTools::Clean(shape);
      const double t_lib = seconds_of([&] {
        BRepMesh_IncrementalMesh mesher(shape, tol, Standard_False, kAngular, Standard_False);
      });
      const int lib_triangles = occtimport::occt_triangle_count(shape);
      const int reps = iterations_for(std::max(t_plain, t_lib));
      std::vector<double> plain, grid, lib, r_plain, r_grid;
      for (int r = 0; r < kRounds; ++r) {
        set_triangulation_grid_threshold(INT_MAX);
        const double a = seconds_of([&] {
          for (int i = 0; i < reps; ++i) benchmark::DoNotOptimize(facet_model(&ob.b, m, &per_face));
        }) / reps;
        set_triangulation_grid_threshold(g_default_threshold);
        const double b = seconds_of([&] {
          for (int i = 0; i < reps; ++i) benchmark::DoNotOptimize(facet_model(&ob.b, m, &per_face));
        }) / reps;
        double c = 0.0;
        for (int i = 0; i < reps; ++i) {
          BRepTools::Clean(shape);
          c += seconds_of([&] {
            BRepMesh_IncrementalMesh mesher(shape, tol, Standard_False, kAngular, Standard_False);
          });
        }
        c /= reps;
        plain.push_back(a);
        grid.push_back(b);
        lib.push_back(c);
        r_plain.push_back(a / c);
        r_grid.push_back(b / c);
      }
      std::printf("| %s | %g | %.2f | %.2f | %.2f | %.2f | %.2f | %d / %d%s%s |\n", file, rel,
                  1e3 * median(plain), 1e3 * median(grid), 1e3 * median(lib), median(r_plain),
                  median(r_grid), grid_result.triangles, lib_triangles,
                  per_face ? " (per face)" : "", same ? "" : " DIFFERENT TRIANGLES");
      std::fflush(stdout);
    }
  }
  return 0;
}
