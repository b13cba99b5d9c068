// GCO file throughput: 2000 rational 40 x 40 psurfaces and 2000 rational pcurves of 200
// points written and read in both forms, from a file and from memory, in MB/s beside a
// plain copy of as many bytes (one fwrite, one fread of the same file). Median of 3.
// Usage: gco_file_bench [folder] [binary|text]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace {

// Together with kCurves this makes 4000 slots, the count main requires both readers to return.
constexpr int kSurfaces = 2000;
constexpr int kCurves = 2000;
constexpr int kGrid = 40;
constexpr int kCurvePoints = 200;
// With an odd number of runs, the median is a time that was really measured. At least one run is
// needed, because median indexes its input unchecked.
constexpr int kRuns = 3;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Takes the vector by value, so sorting leaves the caller's run order alone. For {0.9, 0.4, 0.5}
// the sorted middle is index 3 / 2 = 1, giving 0.5; an even count would give the upper of the two
// middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void add(gco_block* block, int type, void* record) {
  // A full block of capacity 0 grows by 2 * 1024 to 2048 slots, and again at 2048 to 4096, which
  // holds all 4000 entities. Growing replaces the slot array, so the slot reference below must be
  // taken afterwards.
  if (block->count >= block->capacity) grow_gco_block(block, 1024);
  gco_slot& s = block->slots[block->count];
  // Ids start at 1 while slots are indexed from 0: slot 0 carries id 1.
  s.id = block->count + 1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  s.record = record;
  ++block->count;
}

std::vector<double> open_knots(int count) {
  std::vector<double> k((size_t)count);
  for (int i = 0; i < count; ++i) k[(size_t)i] = i * 0.37;
  return k;
}

void fill_block(gco_block* block) {
  const int deg = 3;
  std::vector<double> grid((size_t)kGrid * kGrid * 4);
  // Points plus degree minus 1 knots: 40 + 3 - 1 = 42, running from 0 to 41 * 0.37 = 15.17. The
  // grid is square, so one vector serves both directions.
  std::vector<double> uk = open_knots(kGrid + deg - 1);
  const double origin[3] = {1.5, -2.25, 0.125};
  for (int s = 0; s < kSurfaces; ++s) {
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        // Four doubles per point with i running fastest: i = 2, j = 1 starts at (1 * 40 + 2) * 4 =
        // 168.
        double* p = &grid[((size_t)j * kGrid + i) * 4];
        p[0] = i * 1.0 / 3.0 + s;
        p[1] = j * 2.0 / 7.0 - s * 0.5;
        p[2] = (i * j % 17) * 0.0123456789 + s * 1e-3;
        // The fourth component cycles through five values from 0.75 to 1.0, so it is never zero.
        p[3] = 0.75 + ((i + j + s) % 5) * 0.0625;
      }
    add(block, GCO_PSURFACE,
        create_psurface(802, deg, deg, kGrid, kGrid, grid.data(), 0.0, uk.data(), uk.data(),
                        origin, 0, 0, 1, 0, 0, 0, 0));
  }
  std::vector<double> pts((size_t)kCurvePoints * 4);
  std::vector<double> ck = open_knots(kCurvePoints + deg - 1);
  for (int c = 0; c < kCurves; ++c) {
    for (int i = 0; i < kCurvePoints; ++i) {
      double* p = &pts[(size_t)i * 4];
      p[0] = i / 9.0 + c;
      p[1] = -i / 11.0;
      p[2] = (i % 13) * 0.1111 + c * 1e-4;
      p[3] = 0.8 + (i % 3) * 0.1;
    }
    // The extent spans the whole knot range: 202 knots end at 201 * 0.37 = 74.37.
    const double ext[2] = {0.0, ck.back()};
    add(block, GCO_PCURVE,
        create_pcurve(702, deg, kCurvePoints, pts.data(), ck.data(), origin, 0, ext, 0, 1, 0,
                      0, 0));
  }
}

long long file_bytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// The whole file into memory with one fread; seconds, or -1.
double plain_read(const std::string& path, std::vector<unsigned char>* out) {
  const long long n = file_bytes(path);
  if (n < 0) return -1;
  // Sized and zero-filled before the clock starts, so the timing covers only open, read and close.
  out->assign((size_t)n, 0);
  auto t0 = clock_type::now();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  size_t got = std::fread(out->data(), 1, out->size(), f);
  std::fclose(f);
  double t = seconds_since(t0);
  // A short read counts as a failure, since a time for fewer bytes would distort the ratios.
  return got == out->size() ? t : -1;
}

double plain_write(const std::string& path, const std::vector<unsigned char>& bytes) {
  auto t0 = clock_type::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  size_t put = std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  double t = seconds_since(t0);
  return put == bytes.size() ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string only = argc > 2 ? argv[2] : "";
  progress_log.file = nullptr;
  progress_log.screenprint = 0;
  gco_block block;
  fill_block(&block);
#ifdef NDEBUG
  const char* build = "optimised (NDEBUG)";
#else
  const char* build = "assertions on";
#endif
  std::printf("%d psurfaces %d x %d (rational), %d pcurves of %d points; median of %d; %s\n",
              kSurfaces, kGrid, kGrid, kCurves, kCurvePoints, kRuns, build);
  std::printf("%-7s %8s %9s %9s %9s %9s %9s %8s %8s\n", "form", "MB", "write", "read",
              "mem read", "copy w", "copy r", "w/copy", "r/copy");
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    // A second argument other than "text" or "binary" skips both forms: only the headings are
    // printed and the exit code is still 0.
    if (!only.empty() && only != (form == GCO_FORM_TEXT ? "text" : "binary")) continue;
    // The form number keeps the two GCO files apart, while the plain file's name is shared and
    // overwritten by every run.
    const std::string path = folder + "/gco_bench_" + std::to_string(form) + ".gco";
    const std::string plain = folder + "/gco_bench_plain.bin";
    std::vector<double> w, r, m, cw, cr;
    double mb = 0;
    for (int run = 0; run < kRuns; ++run) {
      auto t0 = clock_type::now();
      if (write_gco_file(path.c_str(), form, block.slots, block.count) != 0) return 1;
      w.push_back(seconds_since(t0));
      std::vector<unsigned char> bytes;
      // Must follow the write, whose output it loads. The same bytes then feed plain_write and
      // read_gco_memory, so all five timings of a run concern equally many bytes.
      const double tr = plain_read(path, &bytes);
      if (tr < 0) return 1;
      cr.push_back(tr);
      mb = (double)bytes.size() / 1e6;
      const double tw = plain_write(plain, bytes);
      if (tw < 0) return 1;
      cw.push_back(tw);

      gco_block back;
      t0 = clock_type::now();
      int got = read_gco_file(path.c_str(), &back);
      // The clock stops before the block is freed, so releasing 4000 entities is not charged to
      // the reader.
      r.push_back(seconds_since(t0));
      free_gco_block(&back);
      if (got != block.count) return 1;

      gco_block mem;
      t0 = clock_type::now();
      // Parses the bytes already loaded, so the gap between this time and the file read shows what
      // file access costs.
      got = read_gco_memory(bytes.data(), bytes.size(), path.c_str(), &mem);
      m.push_back(seconds_since(t0));
      free_gco_block(&mem);
      if (got != block.count) return 1;
    }
    const double W = median(w), R = median(r), M = median(m), CW = median(cw), CR = median(cr);
    // Speeds are megabytes of 1e6 bytes per second, but the last two columns divide times: a 2 s
    // write beside a 0.5 s plain copy prints 4.0, meaning four times slower. The read ratio uses
    // the file read, not the memory read.
    std::printf("%-7s %8.1f %9.1f %9.1f %9.1f %9.1f %9.1f %8.1f %8.1f   MB/s (ratios: time)\n",
                form == GCO_FORM_TEXT ? "text" : "binary", mb, mb / W, mb / R, mb / M, mb / CW,
                mb / CR, W / CW, R / CR);
    std::printf("%-7s %8s %9.3f %9.3f %9.3f %9.4f %9.4f   seconds\n", "", "", W, R, M, CW, CR);
    std::remove(path.c_str());
    std::remove(plain.c_str());
  }
  free_gco_block(&block);
  return 0;
}
