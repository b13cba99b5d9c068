// Pattern parts placed in a part (uc5823): the part file's name and the placement.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_exchange.h"

bool nxk_pattern_params_valid(int scale_mode, const std::vector<double>& params) {
  if ((scale_mode != 1 && scale_mode != 2) || params.size() != 13) return false;
  for (double v : params)
    if (!std::isfinite(v)) return false;
  return nxk_matrix_valid(params.data()) && params[12] != 0;  // negative: mirrored
}

int uc5823(const char* file, const char* pattern_name, int scale_mode, const double params[13],
           tag_t* pattern) {
  *pattern = 0;
  nxk_call c("uc5823");
  c.arg(file ? file : "(null)").arg(pattern_name ? pattern_name : "(null)").num(scale_mode);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!file || !*file || !params) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<double> values(params, params + 13);
  const std::string name = pattern_name && *pattern_name
                               ? pattern_name
                               : std::filesystem::path(file).stem().string();
  if (!nxk_pattern_params_valid(scale_mode, values) || name.size() > NXK_MAX_TEXT)
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_prt_record> records;
  if (int s = nxk_read_part_file(file, &records, nullptr)) return c.done(s);
  if (p->file == file) return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* o = nxk_add_object(p, UF_pattern_type, 0);
  o->name = name;
  o->child_file = file;
  o->geom.ints = {scale_mode};
  o->geom.reals = values;
  *pattern = o->tag;
  c.tag(o->tag);
  return c.done(0);
}

int nxk_ask_pattern(tag_t pattern, char file[], int* scale_mode, double params[13]) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(pattern, &o, &p)) return s;
  if (o->type != UF_pattern_type) return NXK_ERR_WRONG_TYPE;
  const size_t n = std::min(o->child_file.size(), static_cast<size_t>(NXK_PART_NAME_BUFSIZE - 1));
  std::memcpy(file, o->child_file.data(), n);
  file[n] = 0;
  *scale_mode = o->geom.ints.at(0);
  std::copy(o->geom.reals.begin(), o->geom.reals.end(), params);
  return 0;
}

int UF_PATT_set_params(tag_t pattern, int origin_marker, int second, int third) {
  nxk_call c("UF_PATT_set_params", pattern);
  c.tag(pattern).num(origin_marker).num(second).num(third);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(pattern, &o, &p)) return c.done(s);
  if (o->type != UF_pattern_type) return c.done(NXK_ERR_WRONG_TYPE);
  for (int v : {origin_marker, second, third})
    if (v != 0 && v != 1) return c.done(NXK_ERR_INVALID_ARG);
  o->geom.ints.resize(1);
  o->geom.ints.insert(o->geom.ints.end(), {origin_marker, second, third});
  p->modified = 1;
  return c.done(0);
}

int nxk_pattern_display(tag_t pattern, int settings[3]) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(pattern, &o, &p)) return s;
  if (o->type != UF_pattern_type) return NXK_ERR_WRONG_TYPE;
  const bool set = o->geom.ints.size() == 4;
  for (int k = 0; k < 3; ++k) settings[k] = set ? o->geom.ints[1 + k] : (k == 0 ? 1 : 0);
  return 0;
}

int uc5822(tag_t pattern, char name[], char part_name[], int* view_dep, int* layer,
           int* retrieve_status, double params[13]) {
  name[0] = '\0';
  part_name[0] = '\0';
  *view_dep = 0;
  *layer = 0;
  *retrieve_status = 0;
  std::fill(params, params + 13, 0.0);
  nxk_call c("uc5822", pattern);
  c.tag(pattern);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(pattern, &o, &p)) return c.done(s);
  if (o->type != UF_pattern_type) return c.done(NXK_ERR_WRONG_TYPE);
  std::snprintf(name, NXK_TEXT_BUFSIZE, "%s", o->name.c_str());
  std::snprintf(part_name, NXK_PART_NAME_BUFSIZE, "%s", o->child_file.c_str());
  const nxk_view_state& vs = nxk_views(p);
  const auto it = vs.dependent.find(o->pid);
  *view_dep = it != vs.dependent.end() && nxk_view_live(*p, it->second) ? 1 : 0;
  *layer = o->layer;
  *retrieve_status = std::ifstream(o->child_file, std::ios::binary).good() ? 1 : 0;
  std::copy_n(o->geom.reals.begin(), std::min<size_t>(o->geom.reals.size(), 13), params);
  return c.done(0);
}
