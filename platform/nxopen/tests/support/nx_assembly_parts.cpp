#include "nx_assembly_parts.h"

#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace nx_assembly_parts {
namespace {

const double kIdent[6] = {1, 0, 0, 0, 1, 0};

// A new part `file` holding one block of x by 10 by 10 mm, saved.
int write_box(const std::string& file, const std::string& x) {
  tag_t p = 0, f = 0;
  const double zero[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>(x.c_str()), const_cast<char*>("10"), const_cast<char*>("10")};
  int s = UF_PART_new(file.c_str(), UF_PART_metric, &p);
  if (!s) s = UF_MODL_create_block1(UF_NULLSIGN, zero, lens, &f);
  if (!s) s = UF_PART_save();
  return s;
}

// Opens a session, writes box.prt, runs `body`, saves, ends the session.
template <class F>
int in_session(const std::string& dir, F body) {
  nxk_reset();
  int s = UF_initialize();
  if (!s) s = write_box(dir + "/box.prt", "10");
  if (!s) s = body();
  UF_PART_close_all();
  UF_terminate();
  nxk_reset();
  return s;
}

// A new part `file` placing `child` at the given X offsets, saved.
int place(const std::string& file, const std::string& child, const double* xs, int n) {
  tag_t p = 0, inst = 0;
  if (int s = UF_PART_new(file.c_str(), UF_PART_metric, &p)) return s;
  for (int k = 0; k < n; ++k) {
    const double at[3] = {xs[k], 0, 0};
    const std::string name = "P" + std::to_string(k + 1);
    nx_load_status st;
    if (int s = UF_ASSEM_add_part_to_assembly(p, child.c_str(), "", name.c_str(), at, kIdent, 0, &inst, &st))
      return s;
  }
  return UF_PART_save();
}

}  // namespace

int write_distinct(const std::string& dir, int n) {
  return in_session(dir, [&] {
    tag_t p = 0, inst = 0;
    for (int k = 1; k <= n; ++k) {
      const std::string file = dir + "/part" + std::to_string(k) + ".prt";
      if (int s = write_box(file, std::to_string(10 + k / 1000.0))) return s;
    }
    if (int s = UF_PART_new((dir + "/distinct.prt").c_str(), UF_PART_metric, &p)) return s;
    for (int k = 1; k <= n; ++k) {
      const double at[3] = {20.0 * k, 0, 0};
      const std::string name = "P" + std::to_string(k);
      const std::string child = dir + "/part" + std::to_string(k) + ".prt";
      nx_load_status st;
      if (int s = UF_ASSEM_add_part_to_assembly(p, child.c_str(), "", name.c_str(), at, kIdent, 0, &inst, &st))
        return s;
    }
    return UF_PART_save();
  });
}

int write_placed(const std::string& dir, int n) {
  return in_session(dir, [&] {
    std::vector<double> xs(static_cast<size_t>(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) xs[static_cast<size_t>(k)] = 20.0 * k;
    return place(dir + "/placed.prt", dir + "/box.prt", xs.data(), n);
  });
}

int write_lattice(const std::string& dir, int levels) {
  return in_session(dir, [&] {
    std::string child = dir + "/box.prt";
    double step = 20;
    for (int k = 1; k <= levels; ++k) {
      const std::string file = dir + "/level" + std::to_string(k) + ".prt";
      const double xs[2] = {0, step};
      if (int s = place(file, child, xs, 2)) return s;
      child = file;
      step *= 2;
    }
    return 0;
  });
}

}  // namespace nx_assembly_parts
