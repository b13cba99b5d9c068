// The EXTRUDE (section) feature as a linear sweep.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/contour_planes.h"
#include "dbio/src/UG/RD_UG/csol/extrude_contour.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/get_section_data.h"
#include "dbio/src/UG/RD_UG/csol/profile_curves.h"
#include "dbio/src/UG/RD_UG/csol/profile_order.h"
#include "dbio/src/UG/RD_UG/csol/sweep_readers.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/csol/ug_sketch_reader.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/sketch.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_smart.h"

namespace {

#define EXTRUDE_TRACE(...)                             \
  do {                                                 \
    if (feature_trace_on()) progress_read(__VA_ARGS__); \
  } while (0)

constexpr int kSmartContainer = 113, kFeatureType = 205, kSketchType = 134;

void list_container(tag_t container) {
  int n_rules = 0, n = 0;
  int* rules = nullptr;
  tag_t* members = nullptr;
  if (UF_MODL_ask_smart_wireframe_container(container, &n_rules, &rules, &n, &members) == 0)
    for (int i = 0; i < n && members; ++i) {
      int t = 0, st = 0;
      UF_OBJ_ask_type_and_subtype(members[i], &t, &st);
      progress_read("<FEAT> - edge %d is of type %d, subtype %d\n", static_cast<int>(members[i]), t, st);
    }
  UF_free(rules);
  UF_free(members);
}

void free_extrude_data(nx_extrude_data* d) {
  for (char* t : {d->start_limit.distance, d->end_limit.distance, d->start_offset, d->end_offset, d->taper_angle})
    UF_free(t);
  d->start_limit.distance = d->end_limit.distance = d->start_offset = d->end_offset = d->taper_angle = nullptr;
}

// The sketch among the objects of feature `ref` read into the next slot and its curves
// added to the profile. True when a sketch was read.
bool read_sketch_profile(tag_t ref, gco_slot* slots, int capacity, int* next_gco_id, extrude_profile* p) {
  char *name = nullptr, *type = nullptr;
  UF_MODL_ask_feat_name(ref, &name);
  UF_MODL_ask_feat_type(ref, &type);
  progress_read("<FEAT> - feature name = '%s', type = '%s'\n", name ? name : "", type ? type : "");
  UF_free(name);
  UF_free(type);
  int n = 0;
  tag_t* objs = nullptr;
  if (UF_MODL_ask_feat_object(ref, &n, &objs) != 0) return false;
  progress_read("<FEAT> - n_objs = %d\n", n);
  tag_t sketch = 0;
  for (int i = 0; i < n && objs && !sketch; ++i) {
    int t = 0, st = 0;
    UF_OBJ_ask_type_and_subtype(objs[i], &t, &st);
    EXTRUDE_TRACE("<FEAT> - objs tag %d is of type %d, subtype %d\n", static_cast<int>(objs[i]), t, st);
    if (t == kSketchType && st == 1) sketch = objs[i];
  }
  UF_free(objs);
  if (!sketch) return false;
  gco_block view{slots, *next_gco_id, capacity, 0, 1};
  int at = *next_gco_id;
  char sname[NXK_TEXT_BUFSIZE];
  if (RD_sketch_UG(&view, &at, sketch, sname) != 0) return false;
  const int slot = *next_gco_id;
  *next_gco_id = view.count;
  gco_slot& s = slots[slot];
  s.header = create_entity_header(600, GCO_SKETCH, 0, 'm', 'y', 'y', 'n');
  s.rels = nullptr;
  s.id = static_cast<int>(sketch);
  s.second_id = 0;
  const auto* sk = static_cast<const gco::sketch*>(s.record);
  for (int i = 0; sk && i < sk->no_of_geoms; ++i) {
    const int g = sk->geom_ids[i];
    if (g < 0 || g >= *next_gco_id || !slots[g].header) continue;
    const int gt = slots[g].header->type;
    if (gt == GCO_CONIC || gt == GCO_STRING || gt == GCO_PCURVE) p->curves.push_back(g);
  }
  gco_block all{slots, *next_gco_id, capacity, 0, 1};
  if (!p->curves.empty()) order_profile_curves(&all, p->curves.data(), static_cast<int>(p->curves.size()));
  if (sk) std::memcpy(p->cplane, sk->cpln, sizeof sk->cpln);
  p->settled = true;
  return true;
}

feature_refs refs_of(tag_t feature) {
  feature_refs refs;
  tag_t* tags = nullptr;
  char** names = nullptr;
  int n = 0;
  tag_t f = feature;
  if (report_uf_error("Failure to ask references_of_features", UF_MODL_ask_references_of_features(&f, 1, &tags, &names, &n)) == 0)
    for (int i = 0; i < n; ++i) {
      refs.tags.push_back(tags[i]);
      refs.names.emplace_back(names && names[i] ? names[i] : "");
    }
  UF_free(tags);
  UF_free_string_array(n, names);
  return refs;
}

}  // namespace

int process_extrude_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, const double*, const double*,
                            const double*, gco_slot* slots, int* next_gco_id, int capacity, int* n_booleaned) {
  if (!feat || !slots || !next_gco_id || index < 0 || index >= count) return -2;
  int dummy = 0;
  if (!n_booleaned) n_booleaned = &dummy;
  const int booleaned_on_entry = *n_booleaned;
  nx_extrude_data d;
  report_uf_error("UF_MODL_mswp_init_extrude_data", UF_MODL_mswp_init_extrude_data(&d));
  if (report_uf_error("UF_MODL_mswp_ask_extrude", UF_MODL_mswp_ask_extrude(tag, &d))) {
    free_extrude_data(&d);
    return -2;
  }
  if (!d.section) {
    progress_read("<FEAT> - Error - null section tag for extrude\n");
    free_extrude_data(&d);
    return -2;
  }
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(d.section, &type, &subtype);
  EXTRUDE_TRACE("<FEAT> - sketch tag %d is type %d, stype %d\n", static_cast<int>(d.section), type, subtype);
  if (type == kSmartContainer && subtype != 0) list_container(d.section);
  feature_refs refs;
  get_section_data(d.section, &refs.tags, &refs.names);
  extrude_profile p;
  UF_OBJ_ask_type_and_subtype(d.direction, &type, &subtype);
  EXTRUDE_TRACE("<FEAT> - extrude direction tag %d is type %d, stype %d\n", static_cast<int>(d.direction), type, subtype);
  UF_SO_ask_direction_of_dirr(d.direction, p.dir);
  EXTRUDE_TRACE("<FEAT> - extrude direction is %f %f %f\n", p.dir[0], p.dir[1], p.dir[2]);
  read_suppression sup;
  suppress_for_read(feat, index, &sup);
  bool held = true;
  // The feature is made active again on every way out (a body's last feature has no
  // successor whose preparation would do it).
  auto finish = [&](int r) {
    if (held) restore_after_read(feat, index, &sup);
    free_extrude_data(&d);
    return r;
  };
  if (refs.tags.empty()) refs = refs_of(tag);
  bool from_sketch = false;
  for (size_t i = 0; i < refs.tags.size(); ++i) {
    if (report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(refs.tags[i], &type, &subtype)))
      continue;
    EXTRUDE_TRACE("<FEAT> - ref_parent %d is of type %d, subtype %d\n", static_cast<int>(refs.tags[i]), type, subtype);
    if (type == kFeatureType && read_sketch_profile(refs.tags[i], slots, capacity, next_gco_id, &p)) {
      from_sketch = true;
      layer = 0;
    }
  }
  if (!from_sketch) {
    std::vector<tag_t> profile;
    for (size_t i = 0; i < refs.tags.size(); ++i) {
      UF_OBJ_ask_type_and_subtype(refs.tags[i], &type, &subtype);
      if (type == kSmartContainer && subtype != 0) {
        progress_read("<FEAT> - UF_smart_container_type\n");
        list_container(refs.tags[i]);
      } else if (classify_parent_string(refs.names[i].c_str()) == PARENT_EXTRUDED_REF) {
        profile.push_back(refs.tags[i]);
      }
    }
    if (!profile.empty()) {
      gco_block view{slots, *next_gco_id, capacity, 0, 1};
      read_profile_curves(&view, static_cast<int>(profile.size()), profile.data(), &p.curves);
      *next_gco_id = view.count;
      std::string ids;
      for (int c : p.curves) ids += std::to_string(c) + " ";
      progress_read("<FEAT> - %d profile curves read into gco, ids are :-\n%s\n", static_cast<int>(p.curves.size()),
                    ids.c_str());
      gco_block all{slots, *next_gco_id, capacity, 0, 1};
      if (get_contour_plane(&all, static_cast<int>(p.curves.size()), p.curves.data(), p.cplane) != 0) {
        progress_warn("<WARNING> - Possible problem determining contour plane, check results\n");
        p.settled = false;
      }
    }
  }
  // The limits' texts are their values; an "until" limit has distance 0.
  const char* lim_exp[2] = {d.start_limit.limit_type == 0 ? d.start_limit.distance : nullptr,
                            d.end_limit.limit_type == 0 ? d.end_limit.distance : nullptr};
  const std::string taper_text = d.taper_type != 0 ? text_or_zero(d.taper_angle) : "0.0";
  if (feature_trace_on()) {
    if (d.start_limit.limit_type == 0) progress_read("<FEAT> - start_limit type = %d\n", d.start_limit.limit_type);
    if (d.end_limit.limit_type == 0) progress_read("<FEAT> - end_limit type = %d\n", d.end_limit.limit_type);
    if (d.taper_type == 0) progress_read("<FEAT> - taper angle type = %d\n", d.taper_type);
    if (d.offset_flag) {
      progress_read("<FEAT> - start offset = %s\n", d.start_offset ? d.start_offset : "");
      progress_read("<FEAT> -   end offset = %s\n", d.end_offset ? d.end_offset : "");
    }
  }
  for (int j = 0; j < 2; ++j) {
    p.lim[j] = evaluate_parameter_expression(lim_exp[j]);
    p.lim_text[j] = g16(p.lim[j]);
  }
  p.off[0] = d.offset_flag ? evaluate_parameter_expression(d.start_offset) : 0.0;
  p.off[1] = d.offset_flag ? evaluate_parameter_expression(d.end_offset) : 0.0;
  p.off_text[0] = g16(p.off[0]);
  p.off_text[1] = g16(p.off[1]);
  const double taper = evaluate_parameter_expression(taper_text.c_str());
  const bool offsets = std::fabs(p.off[0]) > 1e-7 || std::fabs(p.off[1]) > 1e-7;
  EXTRUDE_TRACE("<FEAT> -    taper_angle = '%s'\n", taper_text.c_str());
  EXTRUDE_TRACE("<FEAT> -    limits[0] = '%s', limits[1] = '%s'\n", p.lim_text[0].c_str(), p.lim_text[1].c_str());
  EXTRUDE_TRACE("<FEAT> -    offsets[0] = '%s', offsets[1] = '%s'\n", p.off_text[0].c_str(), p.off_text[1].c_str());
  EXTRUDE_TRACE("<FEAT> -    Extrusion taper_angle = %f, lim1 = %f, lim2 = %f\n", taper, p.lim[0], p.lim[1]);
  EXTRUDE_TRACE("<FEAT> -    Offset 1 = %f, offset 2 = %f\n", p.off[0], p.off[1]);
  if (p.curves.empty()) return finish(-2);
  {
    gco_block view{slots, *next_gco_id, capacity, 0, 1};
    curve_domains(&view, p.curves.data(), static_cast<int>(p.curves.size()), &p.loop_counts);
  }
  std::vector<int> faces, flags;
  if (d.start_limit.limit_type != 0 || d.end_limit.limit_type != 0)
    read_trim_faces(refs_of(tag), layer, slots, capacity, next_gco_id, &faces, &flags);
  else
    EXTRUDE_TRACE("<FEAT> - No values returned in trim_ptr structure\n");
  if (feature_trace_on()) {
    const feat_struc& f = feat[index];
    progress_read("<FEAT> -   Extrusion taper_angle = %s limits %s %s offsets %s %s\n", taper_text.c_str(),
                  lim_exp[0] ? lim_exp[0] : "", lim_exp[1] ? lim_exp[1] : "", d.start_offset ? d.start_offset : "",
                  d.end_offset ? d.end_offset : "");
    progress_read("<FEAT> -   num_parents for EXTRUDE = %d\n", f.num_parents);
    if (f.num_parents >= 2) progress_read("<FEAT> -   EXTRUDE has %d parents\n", f.num_parents);
    for (int i = 0; i < f.num_parents && i < static_cast<int>(f.parent_tags.size()); ++i) {
      char *pt = nullptr, *pn = nullptr;
      UF_MODL_ask_feat_type(f.parent_tags[i], &pt);
      UF_MODL_ask_feat_name(f.parent_tags[i], &pn);
      progress_read("<FEAT> -   Parent Tag %d = %d Type = %s Name = %s\n", i, static_cast<int>(f.parent_tags[i]),
                    pt ? pt : "", pn ? pn : "");
      UF_free(pt);
      UF_free(pn);
    }
  }
  if (offsets && p.curves.size() >= 2)
    progress_read("Error : Extrude with offsets and multiple profile curves not supported\n");
  if (offsets || !p.settled) {
    const int r = contour_from_feature_faces(contour_rules::extrude, index, feat, count, slots, capacity, next_gco_id,
                                             n_booleaned, booleaned_on_entry, &sup, &p);
    held = false;
    if (r != 0) return finish(-2);
  }
  EXTRUDE_TRACE("<FEAT> -     direction = (%f %f %f), dist1,2 = %f %f\n", p.dir[0], p.dir[1], p.dir[2], p.lim[0],
                p.lim[1]);
  if (append_linear_sweep(tag, layer, index, feat, p, faces, flags, taper, taper_text, slots, capacity,
                          next_gco_id) != 0)
    return finish(-2);
  return finish(0);
}
