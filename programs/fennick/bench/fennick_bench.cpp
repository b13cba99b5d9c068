// fennick end to end on generated REZUR parts of three sizes (about 1e4, 3e4 and 1e5
// entities), beside a plain read of the same bytes. Each part, written by the test fixture
// writer into a temporary folder, holds one B-rep solid of many faces (a box whose sides are
// split into n x n square faces: per face a plane, per edge a line, each edge use with its
// uv line) and, repeated, the sample part's curves and surfaces (point, arc, line, string,
// B-spline curve, parametric surface, tabulated cylinder, surface of revolution, ruled
// surface, plane, ellipse, polygon) and a text. The solid takes about a third of the
// entities at every size.
//
// One untimed run per part first checks that fennick wrote a GCO file holding the part
// (read back: every model entity but the part header becomes a slot or more, the solid
// keeps its faces) with no error in the run log. Then fennick (in process, binary GCO file,
// default keywords) and a plain read of the part's bytes (fread of the whole file into a
// buffer, the page cache warm for both) are timed in turn inside one loop. Reported: both
// times per MB of the part and fennick's time per entity, whose spread over the three sizes
// shows whether its cost is linear in the entity count. The temporary folder is removed at
// the end. A measurement, not a test.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "programs/fennick/fennick.h"
#include "testsupport/rezur/brep_fixture.h"
#include "testsupport/rezur/every_kind_part.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/rezur/sample_part.h"

namespace {

using namespace rezur_fixture;
constexpr int kPrecision = 2;

// ---- the generated part --------------------------------------------------------------------

// A box of n x n square faces per side (cell size h): lattice points (i, j, k), 0..n, on
// its surface are the vertices. Appends the solid and its faces, edges, vertices, planes and
// lines to p (the solid gets entity number first). Returns the entities appended, or -1
// (nothing appended) when an edge does not have two faces.
int add_split_box(part& p, int n, double h) {
  const int first = static_cast<int>(p.model.size()) + 1;
  using lattice = std::array<int, 3>;
  std::map<lattice, int> vertex_index;
  std::vector<lattice> vertices;
  auto vertex = [&](const lattice& q) {
    const auto it = vertex_index.find(q);
    if (it != vertex_index.end()) return it->second;
    vertex_index[q] = static_cast<int>(vertices.size());
    vertices.push_back(q);
    return static_cast<int>(vertices.size()) - 1;
  };
  struct face_rec {
    lattice org;
    int ua, va, axis, side;
    std::array<int, 4> corner;  // vertex indices, counter-clockwise about the outward normal
    std::array<int, 4> edge;    // edge indices of the loop's sides
    std::array<int, 4> sense;   // +1 when the side runs from the edge's start to its end
  };
  struct edge_rec {
    int start, end;
    std::vector<int> faces;
  };
  std::vector<face_rec> faces;
  std::vector<edge_rec> edges;
  std::map<std::pair<int, int>, int> edge_index;
  const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int f = 0; f < 6; ++f) {
    const int axis = f / 2, side = f % 2;
    int ua = pairs[axis][0], va = pairs[axis][1];
    if (side == 0) std::swap(ua, va);
    for (int b = 0; b < n; ++b)
      for (int a = 0; a < n; ++a) {
        face_rec fr{};
        fr.axis = axis, fr.side = side, fr.ua = ua, fr.va = va;
        fr.org[axis] = side ? n : 0;
        fr.org[ua] = a;
        fr.org[va] = b;
        const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
        for (int c = 0; c < 4; ++c) {
          lattice q = fr.org;
          q[ua] += du[c];
          q[va] += dv[c];
          fr.corner[c] = vertex(q);
        }
        const int fi = static_cast<int>(faces.size());
        for (int c = 0; c < 4; ++c) {
          const int s = fr.corner[c], t = fr.corner[(c + 1) % 4];
          // An edge starts at its end with the smaller lattice coordinates.
          const bool forward = vertices[s] < vertices[t];
          const std::pair<int, int> key = forward ? std::make_pair(s, t) : std::make_pair(t, s);
          auto it = edge_index.find(key);
          if (it == edge_index.end()) {
            it = edge_index.emplace(key, static_cast<int>(edges.size())).first;
            edges.push_back({key.first, key.second, {}});
          }
          edges[static_cast<std::size_t>(it->second)].faces.push_back(fi);
          fr.edge[c] = it->second;
          fr.sense[c] = forward ? 1 : -1;
        }
        faces.push_back(fr);
      }
  }
  for (const edge_rec& er : edges)
    if (er.faces.size() != 2) return -1;  // not a closed box: a fault of this generator
  const int nf = static_cast<int>(faces.size()), ne = static_cast<int>(edges.size());
  const int nv = static_cast<int>(vertices.size());
  const int solid = first, face0 = solid + 1, edge0 = face0 + nf, vertex0 = edge0 + ne;
  const int plane0 = vertex0 + nv, line0 = plane0 + nf;
  auto point_of = [&](const lattice& q) { return std::array<double, 3>{h * q[0], h * q[1], h * q[2]}; };
  auto add = [&p](int type, std::vector<sub_record> subs) {
    entity e;
    e.type = type;
    e.subs = std::move(subs);
    p.model.push_back(std::move(e));
  };
  std::vector<int> face_ids;
  for (int f = 0; f < nf; ++f) face_ids.push_back(face0 + f);
  add(91, {solid_header_sub(0, 0, {nf}, kPrecision), entity_list_sub(kCodeFaces, 0, face_ids, kPrecision)});
  for (int f = 0; f < nf; ++f) {
    const face_rec& fr = faces[static_cast<std::size_t>(f)];
    const std::array<double, 2> uv[4] = {{0, 0}, {h, 0}, {h, h}, {0, h}};
    std::vector<int> eids, flags;
    std::vector<sub_record> curves;
    for (int c = 0; c < 4; ++c) {
      eids.push_back(edge0 + fr.edge[c]);
      flags.push_back(fr.sense[c]);
      for (auto& s : edge_use_subs(uv[c], uv[(c + 1) % 4], c == 0, kPrecision)) curves.push_back(std::move(s));
    }
    std::vector<sub_record> subs = {words_sub(1280, {0, 0, 4, 0, 1, 0, 0}),
                                    entity_list_sub(kCodeSolid, 0, {solid}, kPrecision),
                                    entity_list_sub(kCodeSurface, 0, {plane0 + f}, kPrecision),
                                    entity_list_sub(kCodeEdges, 0, eids, kPrecision), words_sub(3136, flags)};
    for (auto& s : curves) subs.push_back(std::move(s));
    add(92, std::move(subs));
  }
  std::vector<std::vector<int>> vertex_edges(static_cast<std::size_t>(nv));
  for (int e = 0; e < ne; ++e) {
    const edge_rec& er = edges[static_cast<std::size_t>(e)];
    vertex_edges[static_cast<std::size_t>(er.start)].push_back(edge0 + e);
    vertex_edges[static_cast<std::size_t>(er.end)].push_back(edge0 + e);
    add(93, {words_sub(1312, {0, 0, 0}),
             entity_list_sub(kCodeFaces, 0, {face0 + er.faces[0], face0 + er.faces[1]}, kPrecision),
             entity_list_sub(kCodeVertices, 0, {vertex0 + er.start, vertex0 + er.end}, kPrecision),
             entity_list_sub(kCodeCurve, 0, {line0 + e}, kPrecision)});
  }
  for (int v = 0; v < nv; ++v) {
    const auto x = point_of(vertices[static_cast<std::size_t>(v)]);
    add(94, {reals_sub(1056, {x[0], x[1], x[2]}, kPrecision), entity_list_sub(kCodeSolid, 0, {solid}, kPrecision),
             entity_list_sub(kCodeEdges, 0, vertex_edges[static_cast<std::size_t>(v)], kPrecision)});
  }
  for (int f = 0; f < nf; ++f) {
    const face_rec& fr = faces[static_cast<std::size_t>(f)];
    const auto o = point_of(fr.org);
    std::array<double, 3> u{0, 0, 0}, v{0, 0, 0}, nrm{0, 0, 0};
    u[static_cast<std::size_t>(fr.ua)] = 1.0;
    v[static_cast<std::size_t>(fr.va)] = 1.0;
    nrm[static_cast<std::size_t>(fr.axis)] = fr.side ? 1.0 : -1.0;
    const double d = -(nrm[0] * o[0] + nrm[1] * o[1] + nrm[2] * o[2]);
    add(88, {words_sub(4416, {0}), reals_sub(4320, {nrm[0], nrm[1], nrm[2], d}, kPrecision),
             reals_sub(1472, {o[0], o[1], o[2], u[0], u[1], u[2], v[0], v[1], v[2]}, kPrecision)});
  }
  for (int e = 0; e < ne; ++e) {
    const auto a = point_of(vertices[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].start)]);
    const auto b = point_of(vertices[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].end)]);
    add(3, {reals_sub(1056, {a[0], a[1], a[2], b[0], b[1], b[2]}, kPrecision)});
  }
  return static_cast<int>(p.model.size()) - first + 1;
}

struct generated {
  part p;
  int entities = 0;  // model entities, the part header included
  int faces = 0;     // of the solid
  int groups = 0;    // repeats of the sample's entities and the text
};

// About `target` entities: the split box with n per side and as many groups as fill the rest.
generated make_part(int target, int n) {
  generated g;
  g.p.precision = kPrecision;
  g.p.model.push_back(part_header());
  g.faces = add_split_box(g.p, n, 2.0) > 0 ? 6 * n * n : -1;
  const part sample = sample_bracket_part(kPrecision);
  entity text;
  text.type = 85;
  text.subs = {every_text_params_sub(kPrecision), reals_sub(1056, {10, 20, 0}, kPrecision),
               text_sub("GENERATED PART TEXT", kPrecision)};
  const int per_group = static_cast<int>(sample.model.size());  // the sample's 12 and a text
  while (static_cast<int>(g.p.model.size()) + per_group <= target) {
    for (std::size_t k = 1; k < sample.model.size(); ++k) g.p.model.push_back(sample.model[k]);
    g.p.model.push_back(text);
    ++g.groups;
  }
  g.entities = static_cast<int>(g.p.model.size());
  return g;
}

// ---- runs --------------------------------------------------------------------------------

struct bench_part {
  int target = 0, n = 0;
  generated gen;
  std::string folder, gco, log;
  long long bytes = 0;
  int slots = 0, solid_faces = -1;
  std::string failed;
  double fennick_s = -1.0, read_s = -1.0;
};

std::string temp_root() {
  static std::string root;
  if (root.empty()) {
    char tmpl[] = "/tmp/fennick_bench_XXXXXX";
    const char* d = mkdtemp(tmpl);
    root = d ? d : "/tmp";
  }
  return root;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run as the program would make it; its screen messages go to /dev/null, not into the
// benchmark's report.
void run_fennick(const bench_part& bp) {
  std::string a0 = "fennick", a1 = bp.folder, a2 = bp.gco;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
  fennick_main(3, argv);
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
}

// The whole part into a buffer, as a plain reader would.
long long plain_read(const std::string& path, std::vector<char>* buf) {
  FILE* f = std::fopen((path + "/_pd").c_str(), "rb");
  if (!f) return -1;
  const std::size_t n = std::fread(buf->data(), 1, buf->size(), f);
  std::fclose(f);
  return static_cast<long long>(n);
}

std::unique_ptr<bench_part> prepare(int target, int n) {
  auto bp = std::make_unique<bench_part>();
  bp->target = target;
  bp->n = n;
  bp->gen = make_part(target, n);
  if (bp->gen.faces < 0) {
    bp->failed = "solid not generated";
    return bp;
  }
  bp->folder = temp_root() + "/part" + std::to_string(target);
  bp->gco = temp_root() + "/part" + std::to_string(target) + ".gco";
  bp->log = temp_root() + "/qvcprogress0a.log";
  const std::vector<unsigned char> bytes = build_pd(bp->gen.p);
  bp->bytes = static_cast<long long>(bytes.size());
  if (write_part_folder(bp->folder, bytes) != 0) {
    bp->failed = "part not written";
    return bp;
  }
  std::remove(bp->gco.c_str());
  run_fennick(*bp);
  const std::string log = read_text(bp->log);
  if (log.find("Error") != std::string::npos || log.find("error") != std::string::npos) {
    const std::size_t at = log.find("rror");
    bp->failed = "error in the run log: " + log.substr(at > 40 ? at - 40 : 0, 160);
  }
  gco_block back;
  const progress_log_rec saved = progress_log;
  progress_log.file = nullptr;
  progress_log.screenprint = 0;
  bp->slots = read_gco_file(bp->gco.c_str(), &back);
  for (int i = 0; i < back.count && bp->slots > 0; ++i)
    if (back.slots[i].header && back.slots[i].header->type == GCO_BSOLID && bp->solid_faces < 0) {
      int faces = 0;
      for (int k = 0; k < back.count; ++k)
        if (back.slots[k].header && back.slots[k].header->type == GCO_FACE) ++faces;
      bp->solid_faces = faces;
    }
  free_gco_block(&back);
  progress_log = saved;
  if (bp->failed.empty() && bp->slots < bp->gen.entities - 1)
    bp->failed = "GCO file holds " + std::to_string(bp->slots) + " entities";
  if (bp->failed.empty() && bp->solid_faces != bp->gen.faces)
    bp->failed = "GCO file holds " + std::to_string(bp->solid_faces) + " faces";
  return bp;
}

// fennick and the plain read in turn inside one loop, the first to run changing each time.
void bm_part(benchmark::State& state, bench_part* bp) {
  if (!bp->failed.empty()) {
    state.SkipWithError(bp->failed.c_str());
    return;
  }
  std::vector<char> buf(static_cast<std::size_t>(bp->bytes) + 1);
  double total[2] = {0.0, 0.0};
  int turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      const int side = (turn + i) % 2;
      const auto a = std::chrono::steady_clock::now();
      if (side == 0) run_fennick(*bp);
      else benchmark::DoNotOptimize(plain_read(bp->folder, &buf));
      total[side] += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
    turn ^= 1;
  }
  const double it = static_cast<double>(state.iterations());
  bp->fennick_s = total[0] / it;
  bp->read_s = total[1] / it;
  state.counters["fennick_ms"] = 1e3 * bp->fennick_s;
  state.counters["read_ms"] = 1e3 * bp->read_s;
  state.counters["entities"] = bp->gen.entities;
}

}  // namespace

int main(int argc, char** argv) {
  // The run log and fennick's temporary files go to the temporary folder.
  setenv("QVC_TEMP_DIR", temp_root().c_str(), 1);
  setenv("TEMP", temp_root().c_str(), 1);
  unsetenv("QVC_PROG_FILE");
  // Sizes: (entities, faces per side of the solid's box); the solid is about a third.
  const std::pair<int, int> sizes[] = {{10000, 9}, {30000, 15}, {100000, 28}};
  std::vector<std::unique_ptr<bench_part>> parts;
  for (const auto& [target, n] : sizes) parts.push_back(prepare(target, n));
  for (auto& bp : parts) {
    const int iterations = bp->target >= 100000 ? 3 : bp->target >= 30000 ? 5 : 10;
    benchmark::RegisterBenchmark(("fennick/" + std::to_string(bp->gen.entities)).c_str(), bm_part, bp.get())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n| entities | solid faces | groups | part (MB) | GCO slots | fennick (ms) | plain read (ms) "
              "| fennick (ms/MB) | plain read (ms/MB) | ratio | fennick (µs/entity) |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& bp : parts) {
    const double mb = static_cast<double>(bp->bytes) / 1e6;
    if (!bp->failed.empty() || bp->fennick_s < 0) {
      std::printf("| %d | %d | %d | %.2f | - | - | - | - | - | - | %s |\n", bp->gen.entities, bp->gen.faces,
                  bp->gen.groups, mb, bp->failed.empty() ? "not run" : bp->failed.c_str());
      continue;
    }
    std::printf("| %d | %d | %d | %.2f | %d | %.1f | %.3f | %.1f | %.3f | %.0f | %.2f |\n", bp->gen.entities,
                bp->gen.faces, bp->gen.groups, mb, bp->slots, 1e3 * bp->fennick_s, 1e3 * bp->read_s,
                1e3 * bp->fennick_s / mb, 1e3 * bp->read_s / mb, bp->fennick_s / bp->read_s,
                1e6 * bp->fennick_s / bp->gen.entities);
  }
  std::error_code ec;
  std::filesystem::remove_all(temp_root(), ec);
  return 0;
}
