// GCO file writing and reading of a large block in both forms, beside a plain copy of as
// many bytes (one fwrite, one fread), so the cost of the format shows as a ratio.
// Usage: fennick_gco_bench [folder] [entities]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/point.h"
#include "gco/records/string.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Appends one entity and stores the record pointer in its slot. Capacity is checked first, so the
// slot at index count exists before it is written; a full block grows by 1024.
void add(gco_block* block, int type, void* record) {
  if (block->count >= block->capacity) grow_gco_block(block, 1024);
  gco_slot& s = block->slots[block->count];
  // Ids are the slot index plus one, so the first entity, in slot 0, gets id 1.
  s.id = block->count + 1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  s.record = record;
  ++block->count;
}

// Plain copy of `bytes` bytes: write then read back, seconds of each.
void plain_copy(const std::string& path, long bytes, double* write_s, double* read_s) {
  // Filling the buffer touches its memory before the clock starts, so the write time doesn't
  // include that cost.
  std::vector<char> buf(static_cast<size_t>(bytes), 'x');
  auto t0 = std::chrono::steady_clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed open leaves the caller's time as it was, which main has set to 0.
  if (!f) return;
  std::fwrite(buf.data(), 1, buf.size(), f);
  // Closing falls inside the timed span because fwrite may leave data in the stdio buffer until
  // then.
  std::fclose(f);
  *write_s = seconds_since(t0);
  t0 = std::chrono::steady_clock::now();
  f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  size_t n = std::fread(buf.data(), 1, buf.size(), f);
  std::fclose(f);
  *read_s = seconds_since(t0);
  if (n != buf.size()) std::fprintf(stderr, "short read\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const int n = argc > 2 ? std::atoi(argv[2]) : 200000;
  progress_log.file = nullptr;
  progress_log.screenprint = 0;
  gco_block block;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      // Even i gives a point, odd i a string of two points: i = 2 makes (1, 0.5, 0.333), i = 3
      // runs from the origin to (4.5, -2.25, 3.25). The divisor i + 1 avoids dividing by zero at i
      // = 0.
      add(&block, GCO_POINT, create_point(100, i * 0.5, i * 0.25, 1.0 / (i + 1)));
    } else {
      const double pts[6] = {0, 0, 0, i * 1.5, -i * 0.75, 3.25};
      add(&block, GCO_STRING, create_string({{302, 2, pts}, {304, 0, nullptr}}));
    }
  }
  std::printf("%-8s %12s %10s %10s %10s %10s %8s %8s\n", "form", "bytes", "write s", "read s",
              "copy w s", "copy r s", "w ratio", "r ratio");
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    const std::string path = folder + "/bench" + std::to_string(form) + ".gco";
    auto t0 = std::chrono::steady_clock::now();
    if (write_gco_file(path.c_str(), form, block.slots, block.count) != 0) return 1;
    const double w = seconds_since(t0);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 1;
    // The file's size, found by seeking to its end, sets how many bytes the plain copy moves, so
    // both sides of each ratio cover equal amounts.
    std::fseek(f, 0, SEEK_END);
    const long bytes = std::ftell(f);
    std::fclose(f);
    gco_block back;
    t0 = std::chrono::steady_clock::now();
    const int got = read_gco_file(path.c_str(), &back);
    const double r = seconds_since(t0);
    free_gco_block(&back);
    // A timing counts only if reading returns as many entities as were written.
    if (got != block.count) return 1;
    double cw = 0, cr = 0;
    plain_copy(folder + "/bench_plain.bin", bytes, &cw, &cr);
    std::printf("%-8s %12ld %10.3f %10.3f %10.4f %10.4f %8.1f %8.1f\n",
                form == GCO_FORM_TEXT ? "text" : "binary", bytes, w, r, cw, cr,
                cw > 0 ? w / cw : 0.0, cr > 0 ? r / cr : 0.0);
    std::remove(path.c_str());
  }
  std::remove((folder + "/bench_plain.bin").c_str());
  free_gco_block(&block);
  return 0;
}
