// Feeds arbitrary bytes to the REZUR Data Exchange loaders and readers. Input: a 16-bit
// big-endian length S, S bytes of a Data Exchange section, then a `_fd` file image. The
// image is loaded, the section read with its model count taken from its own first word,
// and every entity number of the section (and some outside it) is looked up; every found
// entity, and every record of the entity table, goes through the parametric geometry
// readers. Any crash, overrun or undefined behaviour is a finding; a refusal is not.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/dex/dex_geometry.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

template <typename T, typename F>
void read_and_free(int r, T* rec, F free_fn) {
  if (r == 0 && rec) free_fn(&rec);
}

// Every reader that takes the entity's type, and the surface readers on any record.
void read_entity(const parametric_entity& e, int index) {
  gco::point* pt = nullptr;
  gco::conic* k = nullptr;
  gco::string* s = nullptr;
  gco::pcurve* pc = nullptr;
  gco::psurface* ps = nullptr;
  gco::plane* pl = nullptr;
  gco::tcylinder* t = nullptr;
  gco::srevolution* sr = nullptr;
  gco::rsurface* rs = nullptr;
  switch (e.type) {
    case 11: read_and_free(rd_point_fd_4x(e, &pt), pt, free_point); break;
    case 20:
      read_and_free(rd_line_fd_4x(e, &s), s, free_string);
      read_and_free(rd_line_curve_fd_4x(e, &pc), pc, free_pcurve);
      break;
    case 21:
      read_and_free(rd_circle_fd_4x(e, &k), k, free_conic);
      read_and_free(rd_circle_curve_fd_4x(e, &pc), pc, free_pcurve);
      break;
    case 22:
      read_and_free(copy_fdconic_conic(e, &k), k, free_conic);
      read_and_free(rd_conic_curve_fd_4x(e, &pc), pc, free_pcurve);
      break;
    case 23: read_and_free(rd_bspline_fd_4x(e, &pc), pc, free_pcurve); break;
    case 26: read_and_free(rd_plane_fd_4x(e, &pl), pl, free_plane); break;
    case 27: read_and_free(rd_srev_fd_4x(e, index, &sr), sr, free_srevolution); break;
    case 28: read_and_free(rd_tcyl_fd_4x(e, index, &t), t, free_tcylinder); break;
    case 29: read_and_free(rd_rsurf_fd_4x(e, index, &rs), rs, free_rsurface); break;
    case 30: read_and_free(rd_bsurface_fd_4x(e, &ps), ps, free_psurface); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t s = static_cast<size_t>(data[0] << 8 | data[1]);
  if (s > size - 2) return 0;
  reset_run_state();
  reset_rezur_record_layer();
  rezur_unit_real = 1.0;
  std::string text;
  fd_file* fd = load_fd_image(&text, "fuzz_fd", data + 2 + s, size - 2 - s);
  if (!fd) return 0;
  auto dex = std::make_shared<dex_data>();
  dex->fd = std::move(*fd);
  delete fd;

  std::vector<unsigned char> section(data + 2, data + 2 + s);
  section.push_back(0);  // fmemopen wants a buffer, even for an empty section
  int model_count = 0;
  if (s >= 4) model_count = static_cast<int>((section[0] << 24 | section[1] << 16 | section[2] << 8 | section[3]) / 8) - 1;
  if (model_count < -1 || model_count > 1 << 20) model_count = 0;
  if (std::FILE* f = fmemopen(section.data(), s, "rb")) {
    int words = static_cast<int>(s / 2);
    if (dex_section* sec = load_dex_section(f, &words, model_count)) {
      dex->section = std::move(*sec);
      dex->has_section = 1;
      delete sec;
    }
    std::fclose(f);
  }

  rezur_part* part = create_rezur_part(4, "fuzz");
  part->dex = dex;
  set_current_rezur_part(part);
  const int numbers = static_cast<int>(std::min<size_t>(dex->section.entity_ids.size() / 2, 64));
  for (int n = -2; n < numbers + 2; ++n) {
    int type = 0, index = 0;
    parametric_entity e;
    if (find_parametric_entity(n, &type, &index, n & 1, &e) == 0) read_entity(e, index);
  }
  const int records = static_cast<int>(std::min<size_t>(dex->fd.entities.size() / 16, 64));
  for (int i = 0; i < records; ++i) {
    parametric_entity e;
    e.type = fd_entity_word(dex->fd, i, 1);
    e.file = &dex->fd;
    e.data = static_cast<long long>(fd_entity_word(dex->fd, i, 15)) - 248;
    if (e.data >= 0 && e.data < static_cast<long long>(dex->fd.heap.size())) read_entity(e, i);
  }
  set_current_rezur_part(nullptr);
  free_rezur_part(&part);
  return 0;
}
