// write_mass_props_ug: NX mass properties against the source's validation properties.
#include "dbio/src/UG/solids/ug_mass_props.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_types.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/mass_properties.h"
#include "platform/nxopen/uf.h"

namespace {

// Magnitudes below this count as zero, both for source values used as a divisor and for results
// from NX.
constexpr double kTiny = 1e-13;

// The accuracy asked of NX, from 0 to 1. An unset, empty, non-numeric or out-of-range setting
// gives 0.99, and so does NaN, because the range test is written as a negated conjunction. Text
// after a valid number is ignored, so 0.9x reads as 0.9.
double accuracy_setting() {
  const char* v = std::getenv("QV_UG_MASS_PROP_ACC");
  if (!v || !*v) return 0.99;
  char* end = nullptr;
  const double a = std::strtod(v, &end);
  return (end == v || !(a >= 0.0 && a <= 1.0)) ? 0.99 : a;
}

// Unsigned percentage of the source value: 200 in and 199 out gives 0.5. A source value of
// practically zero can't be a divisor and counts as 100 percent off, even when out is zero too.
double deviation(double in, double out) {
  return std::fabs(in) < kTiny ? 100.0 : std::fabs(100.0 * (out - in) / in);
}

// Gives -1 for a slot that is absent or has no header, so callers can compare the result with a
// type code without checking the slot first.
int type_of(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s && s->header ? static_cast<signed char>(s->header->type) : -1;
}

// [out] area: the second value of the entity's attribute `code`. 0, or -1 (message naming
// `what`) when it has none or too few values.
int attr_area(gco_block* block, int id, int code, const char* what, double* area) {
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0 || index < 0) {
    progress_debug("Error in finding attribute for %s %d\n", what, id);
    return -1;
  }
  double v[20];
  // n goes in as the room in v and is tested afterwards as the number of values read.
  int n = 20;
  get_attr_doubles(block, id, index, &n, v);
  if (n < 2) {
    progress_debug("Error in getting properties for %s %d\n", what, id);
    return -1;
  }
  *area = v[1];
  return 0;
}

// The detail of ditto `id`, -1 when the slot is no ditto or its detail no detail.
int ditto_detail(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != GCO_DITTO || !s->record) return -1;
  const int d = static_cast<const gco::ditto*>(s->record)->detail_id;
  return type_of(block, d) == GCO_DETAIL ? d : -1;
}

// Returns area plus what the detail's open solids add, so a call that finds nothing hands area
// back unchanged. Mode 2 also follows dittos into their details; other modes look at direct
// members only.
double detail_open_areas(gco_block* block, int detail_id, int code, double area, int mode,
                         std::set<int>* visiting) {
  gco_slot* s = gco_slot_at(block, detail_id);
  if (!s || !s->header || s->header->type != GCO_DETAIL || !s->record) return area;
  // visiting holds the details on the current path. Meeting one again means the dittos form a
  // loop, and stopping here keeps the recursion finite.
  if (!visiting->insert(detail_id).second) {
    progress_error("ERROR : detail %d contains itself through its dittos\n", detail_id);
    return area;
  }
  const gco::detail* d = static_cast<const gco::detail*>(s->record);
  for (int k = 0; k < d->num_ents && d->ent_ids; ++k) {
    const int m = d->ent_ids[k];
    const int t = type_of(block, m);
    double a = 0.0;
    if (t == GCO_OSOLID) {
      if (attr_area(block, m, code, "opensol", &a) == 0) {
        progress_debug("        opensol %d   area %f\n", m, a);
        area += a;
      }
    } else if (t == GCO_DITTO && mode == 2) {
      const int inner = ditto_detail(block, m);
      if (inner < 0) continue;
      // The recursive call returns the running total, so the ditto's own share is the difference:
      // 50 before and 80 after prints 30.
      const double before = area;
      area = detail_open_areas(block, inner, code, area, mode, visiting);
      progress_debug("          ditto %d area %f\n", m, area - before);
    }
  }
  // Taken off the path again on the way out, so that a detail placed by two dittos is counted
  // twice rather than reported as a loop.
  visiting->erase(detail_id);
  return area;
}

// The values are volume, area and the three centroid coordinates. Centroids are weighted by
// volume: volume 2 at x = 1 joined with volume 6 at x = 5 gives (2 + 30) / 8 = 4. When the joint
// volume isn't positive, the centroid in into stays as it was.
void merge_sum(valprop_sum* into, const valprop_sum& add) {
  const double v = into->v[0] + add.v[0];
  if (v > 0.0)
    for (int k = 2; k < 5; ++k) into->v[k] = (into->v[k] * into->v[0] + add.v[k] * add.v[0]) / v;
  // Must follow the centroid loop, which still needs the old volume as a weight.
  into->v[0] = v;
  into->v[1] += add.v[1];
}

// The entity's five values of attribute `code` as a sum. 0, or -1 (message) when absent.
int entity_sum(gco_block* block, int id, int code, valprop_sum* out) {
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0 || index < 0) {
    progress_debug("Error in finding attribute for solid %d\n", id);
    return -1;
  }
  double v[20];
  int n = 20;
  get_attr_doubles(block, id, index, &n, v);
  if (n < 5) {
    progress_debug("Error in getting properties for solid %d\n", id);
    return -1;
  }
  for (int k = 0; k < 5; ++k) out->v[k] = v[k];
  return 0;
}

void print_sum(const char* what, int id, const valprop_sum& s) {
  progress_debug("          %s %d    %f, %f,  %f, %f, %f\n", what, id, s.v[0], s.v[1], s.v[2],
                 s.v[3], s.v[4]);
}

// Declared ahead because detail_sum and moved_ditto_sum call each other: a detail may hold dittos,
// and a ditto places a detail.
void detail_sum(gco_block* block, int detail_id, int code, valprop_sum* sum, int mode,
                std::set<int>* visiting);

// Overwrites *sum with the totals of the ditto's detail, the centroid moved to where the ditto
// places it. Mode 2 is passed on, so dittos nested inside that detail are included.
void moved_ditto_sum(gco_block* block, int ditto_id, int code, valprop_sum* sum,
                     std::set<int>* visiting) {
  *sum = valprop_sum{};
  const int d = ditto_detail(block, ditto_id);
  if (d < 0) return;
  detail_sum(block, d, code, sum, 2, visiting);
  const gco::ditto* r = static_cast<const gco::ditto*>(gco_slot_at(block, ditto_id)->record);
  // Copied first, because the loop overwrites sum->v[2] to v[4] while each new coordinate still
  // needs all three old ones.
  const double c[3] = {sum->v[2], sum->v[3], sum->v[4]};
  for (int j = 0; j < 3; ++j) {
    double cm = 0.0;
    // The centroid is a row vector times the 3 by 3 part, then scaled, then shifted by
    // transform[9] to [11]. With centroid (1, 0, 0), a first row of (0, 1, 0), scale 2 and shift
    // (10, 0, 0), the result is (10, 2, 0).
    for (int i = 0; i < 3; ++i) cm += c[i] * r->transform[3 * i + j];
    sum->v[2 + j] = r->transform[9 + j] + r->scale * cm;
  }
}

void detail_sum(gco_block* block, int detail_id, int code, valprop_sum* sum, int mode,
                std::set<int>* visiting) {
  gco_slot* s = gco_slot_at(block, detail_id);
  if (!s || !s->header || s->header->type != GCO_DETAIL || !s->record) return;
  // The same path check as in detail_open_areas, with the set shared through moved_ditto_sum so
  // that loops over several levels are found. On a loop *sum is left untouched.
  if (!visiting->insert(detail_id).second) {
    progress_error("ERROR : detail %d contains itself through its dittos\n", detail_id);
    return;
  }
  const gco::detail* d = static_cast<const gco::detail*>(s->record);
  // The members are totalled apart and merged into *sum once at the end, so whatever the caller
  // already had there is kept and weighted correctly.
  valprop_sum members;
  for (int k = 0; k < d->num_ents && d->ent_ids; ++k) {
    const int m = d->ent_ids[k];
    const int t = type_of(block, m);
    valprop_sum one;
    if (t == GCO_BSOLID) {
      // A solid without usable values is left out, so the total covers just the solids that carry
      // this attribute.
      if (entity_sum(block, m, code, &one) != 0) continue;
      print_sum("solid", m, one);
      merge_sum(&members, one);
    } else if (t == GCO_DITTO && mode == 2) {
      moved_ditto_sum(block, m, code, &one, visiting);
      progress_debug("          ditto %d   %f, %f,  %f, %f, %f\n", m, one.v[0], one.v[1],
                     one.v[2], one.v[3], one.v[4]);
      merge_sum(&members, one);
    }
  }
  visiting->erase(detail_id);
  merge_sum(sum, members);
}

void print_check(const char* label, const valprop_sum& s, bool only_when_set) {
  // With only_when_set, a sum whose volume and area don't add up to something positive prints
  // nothing.
  if (only_when_set && !(s.v[0] + s.v[1] > 0.0)) return;
  progress_debug("%s%f, %f,  %f, %f, %f\n", label, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
}

}  // namespace

// Adds to *sum, unlike ditto_valprops, which replaces it. Each call starts with an empty path for
// the loop check.
void sum_detail_valprops(gco_block* block, int detail_id, int code, valprop_sum* sum, int mode) {
  std::set<int> visiting;
  detail_sum(block, detail_id, code, sum, mode, &visiting);
}

void ditto_valprops(gco_block* block, int ditto_id, int code, valprop_sum* sum) {
  std::set<int> visiting;
  moved_ditto_sum(block, ditto_id, code, sum, &visiting);
}

void sum_block_valprops(gco_block* block, int count, int code, valprop_sum* sum) {
  valprop_sum all;
  // Both limits hold: count bounds the slots the caller wants looked at, and block->count those
  // that exist.
  for (int id = 0; id < count && id < block->count; ++id) {
    gco_slot* s = gco_slot_at(block, id);
    // Takes independent entities only. Subordinate ones are reached through the detail that holds
    // them, and counting them here as well would add them twice.
    if (!s || !s->header || s->header->subordinate != 'n') continue;
    valprop_sum one;
    if (s->header->type == GCO_BSOLID) {
      if (entity_sum(block, id, code, &one) != 0) continue;
      print_sum("solid", id, one);
    } else if (s->header->type == GCO_DITTO) {
      ditto_valprops(block, id, code, &one);
      progress_debug("          ditto %d   %f, %f,  %f, %f, %f\n", id, one.v[0], one.v[1],
                     one.v[2], one.v[3], one.v[4]);
    } else {
      continue;
    }
    merge_sum(&all, one);
  }
  merge_sum(sum, all);
}

int collect_part_solid_bodies_ug(tag_t part, std::vector<tag_t>* tags, int n, const tag_t* given) {
  // Appends t only if NX says it is a solid-type object with subtype 0 and the body type tested
  // here. An object whose query fails is passed over without a message.
  auto take = [&](tag_t t) {
    int type = 0, subtype = 0, body_type = 0;
    if (UF_OBJ_ask_type_and_subtype(t, &type, &subtype) != 0) return;
    if (type != UF_solid_type || subtype != 0) return;
    if (UF_MODL_ask_body_type(t, &body_type) == 0 && body_type == 5601) tags->push_back(t);
  };
  // With n of 0 or more, the given tags are filtered and part isn't used. A negative n means that
  // the whole part is searched.
  if (n >= 0) {
    for (int i = 0; i < n; ++i) take(given[i]);
    return 0;
  }
  // The cycle starts from tag 0 and gives 0 again at its end. In between, t must keep the last
  // object found, since NX continues from it.
  tag_t t = 0;
  for (;;) {
    const int s = UF_OBJ_cycle_objs_in_part(part, UF_solid_type, &t);
    if (s != 0) return report_uf_error("UF_OBJ_cycle_objs_in_part", s);
    if (t == 0) return 0;
    take(t);
  }
}

// Walks the occurrence tree depth first, adding an occurrence's own bodies before those of its
// children. Tags are appended, so the vector may already hold some.
int collect_solid_bodies_ug(tag_t occ, std::vector<tag_t>* tags) {
  for (tag_t t = UF_ASSEM_cycle_ents_in_part_occ(occ, 0); t != 0;
       t = UF_ASSEM_cycle_ents_in_part_occ(occ, t))
    collect_part_solid_bodies_ug(0, tags, 1, &t);
  tag_t* children = nullptr;
  const int n = UF_ASSEM_ask_part_occ_children(occ, &children);
  for (int i = 0; i < n; ++i) collect_solid_bodies_ug(children[i], tags);
  // NX allocates the child array and the caller has to release it, which must wait until the loop
  // has read the last child.
  UF_free(children);
  return 0;
}

int apply_ditto_valprops(tag_t occ, gco_block* block, int ditto_id) {
  std::vector<tag_t> tags;
  tags.reserve(50);
  int status = collect_solid_bodies_ug(occ, &tags);
  // An occurrence without solid bodies isn't an error: nothing is measured, and the status of the
  // collection is returned.
  if (!tags.empty()) {
    double dev[5] = {0, 0, 0, 0, 0};
    double centroid = 0.0;
    status = write_mass_props_ug(block, ditto_id, static_cast<int>(tags.size()), tags.data(), dev,
                                 &centroid);
  }
  if (progress_log.debug && type_of(block, ditto_id) == GCO_DITTO) {
    progress_debug("apply_ditto_valprops ditto %d  check properties\n", ditto_id);
    // Debug output only. It sums the source's values and the NX values stored on the solids by
    // write_mass_props_ug, so the second line covers just the solids that have already been
    // through that call.
    valprop_sum read, calced;
    ditto_valprops(block, ditto_id, MPROPS_ATTR_CODE, &read);
    print_check("##read       ", read, false);
    ditto_valprops(block, ditto_id, NX_MPROPS_ATTR_CODE, &calced);
    print_check("##calced     ", calced, false);
    progress_debug("apply_ditto_valprops ditto %d  end\n", ditto_id);
  }
  return status;
}

int apply_detail_valprops(tag_t part, gco_block* block, int gco_id, int count) {
  std::vector<tag_t> tags;
  tags.reserve(50);
  int status = collect_part_solid_bodies_ug(part, &tags, -1, nullptr);
  if (status == 0 && !tags.empty()) {
    double dev[5] = {0, 0, 0, 0, 0};
    double centroid = 0.0;
    status = write_mass_props_ug(block, gco_id, static_cast<int>(tags.size()), tags.data(), dev,
                                 &centroid);
  }
  if (progress_log.debug) {
    const int type = type_of(block, gco_id);
    // A design is summed over the independent entities of the block, up to count. A detail is
    // summed over its own solids, with mode 1 leaving its dittos out.
    if (type == GCO_DESIGN) {
      progress_debug("apply_detail_valprops design %d  check properties\n", gco_id);
      valprop_sum read, calced;
      sum_block_valprops(block, count, MPROPS_ATTR_CODE, &read);
      print_check("  read       ", read, true);
      sum_block_valprops(block, count, NX_MPROPS_ATTR_CODE, &calced);
      print_check("  calced     ", calced, true);
      progress_debug("apply_detail_valprops design %d  end\n", gco_id);
    } else if (type == GCO_DETAIL) {
      progress_debug("apply_detail_valprops detail %d  check properties\n", gco_id);
      valprop_sum read, calced;
      sum_detail_valprops(block, gco_id, MPROPS_ATTR_CODE, &read, 1);
      print_check("##read       ", read, false);
      sum_detail_valprops(block, gco_id, NX_MPROPS_ATTR_CODE, &calced, 1);
      print_check("##calced     ", calced, false);
      progress_debug("apply_detail_valprops detail %d  end\n", gco_id);
    }
  }
  return status;
}

double sum_detail_open_solid_areas(gco_block* block, int detail_id, int code, double area,
                                   int mode) {
  std::set<int> visiting;
  return detail_open_areas(block, detail_id, code, area, mode, &visiting);
}

// Looks at independent entities in slots below limit, and adds to the area passed in. Dittos are
// followed only in mode 2.
double sum_open_solid_areas(gco_block* block, int limit, int code, double area, int mode) {
  for (int id = 0; id < limit && id < block->count; ++id) {
    gco_slot* s = gco_slot_at(block, id);
    if (!s || !s->header || s->header->subordinate != 'n') continue;
    double a = 0.0;
    if (s->header->type == GCO_OSOLID) {
      if (attr_area(block, id, code, "opensol", &a) == 0) {
        progress_debug("        opensol %d  area %f\n", id, a);
        area += a;
      }
    } else if (s->header->type == GCO_DITTO && mode == 2) {
      const int d = ditto_detail(block, id);
      if (d >= 0) area = sum_detail_open_solid_areas(block, d, code, area, mode);
    }
  }
  return area;
}

namespace {

// Each body on its own, then the volume-weighted totals. The status of the last call.
int individual_solids(int gco_id, int n, const tag_t* bodies, int units, double scale,
                      const double all[5]) {
  progress_info("For gco id %d, with %d solids     %f, %f,    %f, %f, %f\n", gco_id, n, all[0],
                all[1], all[2], all[3], all[4]);
  // Passed to NX by address. It lives outside the loop, so a change made for one body carries over
  // to the bodies after it.
  double accuracy = accuracy_setting();
  double total[5] = {0, 0, 0, 0, 0};
  int status = 0;
  for (int i = 0; i < n; ++i) {
    double props[47] = {};
    double stats[13] = {};
    status = UF_MODL_ask_mass_props_3d(&bodies[i], 1, 1, units, 0.0, 1, &accuracy, props, stats);
    if (status != 0) {
      progress_info("     solid %d, error %d\n", i, status);
      // A body NX can't measure is logged and left out of the totals. Its status is returned only
      // if it is the last one, since the next body overwrites it.
      continue;
    }
    bool all_tiny = true;
    // Volume, area and centroid all near zero is taken as no real answer, and the body is asked
    // for again with accuracy 0.95.
    for (int k = 0; k < 5; ++k) all_tiny = all_tiny && std::fabs(props[k]) < kTiny;
    if (all_tiny) {
      double again[47] = {};
      const double reduced = 0.95;
      status = UF_MODL_ask_mass_props_3d(&bodies[i], 1, 1, units, 0.0, 1, &reduced, again, stats);
      bool any = false;
      for (int k = 0; k < 5; ++k) any = any || std::fabs(again[k]) > kTiny;
      // The second result replaces the first only if the call worked and gave something other than
      // zeros.
      if (status == 0 && any) {
        for (int k = 0; k < 47; ++k) props[k] = again[k];
        progress_info("Reduced accuracy values\n");
      }
      accuracy = 1.0;
    }
    // NX gives area in props[0], volume in props[1] and the centroid in props[3] to [5]. Lengths
    // take the scale once, areas twice and volumes three times.
    const double v = props[1] * scale * scale * scale, a = props[0] * scale * scale;
    const double c[3] = {props[3] * scale, props[4] * scale, props[5] * scale};
    progress_info("     solid %d,  %10d     %f, %f,    %f, %f, %f\n", i, bodies[i], v, a, c[0],
                  c[1], c[2]);
    // total[2] to [4] hold centroid times volume until the final print divides them by the total
    // volume, which is why that print needs a volume above zero.
    for (int k = 0; k < 3; ++k) total[2 + k] += c[k] * v;
    total[0] += v;
    total[1] += a;
  }
  if (total[0] > 0.0)
    progress_info("     all solids                %f, %f,    %f, %f, %f\n", total[0], total[1],
                  total[2] / total[0], total[3] / total[0], total[4] / total[0]);
  return status;
}

}  // namespace

int write_mass_props_ug(gco_block* block, int gco_id, int n, const tag_t* bodies,
                        double deviations[5], double* centroid_deviation) {
  const double accuracy = accuracy_setting();
  progress_info("INFO : Using Accuracy of %f for Mass Props calculation\n", accuracy);
  // A units factor within 0.1 of 25.4 selects inches; any other factor is handled as millimetres.
  const bool inch = std::fabs(run_options.units_factor - 25.4) < 0.1;
  const int units = inch ? 1 : 4;
  // In the metric case NX answers in metres and the report is in millimetres. A 10 mm cube comes
  // back as volume 1e-6 and area 6e-4, and becomes 1000 and 600.
  const double scale = inch ? 1.0 : 1000.0;
  const char* unit = inch ? "in" : "mm";
  double props[47] = {};
  double stats[13] = {};
  const int status = report_uf_error(
      "calling UF_MODL_ask_mass_props_3d",
      UF_MODL_ask_mass_props_3d(bodies, n, 1, units, 0.0, 1, &accuracy, props, stats));
  // On this return and on the one for an entity without source values, deviations and
  // centroid_deviation aren't written, so callers set them beforehand.
  if (status != 0) return status;
  double out[5] = {props[1] * scale * scale * scale, props[0] * scale * scale, props[3] * scale,
                   props[4] * scale, props[5] * scale};
  const int type = type_of(block, gco_id);
  const bool each = n > 1 && std::getenv("QV_DO_INDIVIDUAL_SOLIDS") != nullptr;
  // Values are stored only when a single body stands for a single solid. The old attribute is
  // removed first so that a repeated write doesn't leave two. These stored values are what the
  // calced sums in the debug checks read.
  if (n == 1 && type == GCO_BSOLID) {
    remove_attributes_by_code(block, gco_id, NX_MPROPS_ATTR_CODE);
    add_double_attribute_u(block, gco_id, NX_MPROPS_ATTR_CODE, "MPROPS", 5, out);
  }

  const char* kind = type == GCO_DITTO                          ? "Instance"
                     : (type == GCO_DETAIL || type == GCO_DESIGN) ? "Detail"
                                                                  : "Solid";
  const bool instance = type == GCO_DITTO;
  double in[5];
  // The solid's own properties are tried first, then the assembly's. If neither exists there is
  // nothing to compare, and the NX values are printed alone.
  if (get_solid_mprops(block, gco_id, in) != 0 && get_assembly_mprops(block, gco_id, in) != 0) {
    progress_info("\n");
    progress_info("INFO : MASS PROPERTIES PRINT\n");
    if (!instance) {
      progress_info("INFO : Total volume      : %-12.8g %s**3\n", out[0], unit);
      progress_info("INFO : Wetted Area       : %-12.8g %s**2\n", out[1], unit);
    }
    progress_info("INFO : Centre of gravity : %-12.8f %-12.8f %-12.8f %s\n\n", out[2], out[3],
                  out[4], unit);
    return each ? individual_solids(gco_id, n, bodies, units, scale, out) : 0;
  }
  std::string name;
  if (get_tag_attr(block, gco_id, name) != 0) name = "GCO " + std::to_string(gco_id);
  double dev[5];
  dev[0] = deviation(in[0], out[0]);
  dev[1] = deviation(in[1], out[1]);
  // Open solids may be part of the source area without being among the solid bodies measured here,
  // so the correction is tried only when the source area is the larger one.
  if (dev[1] > 0.001 && in[1] > out[1]) {
    double open_area = 0.0;
    // Mode 1 leaves dittos out. For a design, its own slot number is the limit, so only slots
    // before it are searched.
    if (type == GCO_DETAIL)
      open_area = sum_detail_open_solid_areas(block, gco_id, MPROPS_ATTR_CODE, open_area, 1);
    else if (type == GCO_DESIGN)
      open_area = sum_open_solid_areas(block, gco_id, MPROPS_ATTR_CODE, open_area, 1);
    // An open area below in[1] keeps the divisor in the next step positive.
    if (open_area > 0.0 && open_area < in[1]) {
      // Compares with the open area taken out of the source. With 1000 in, 900 out and 95 open,
      // the deviation falls from 10 percent to 100 * 5 / 905, about 0.55. It is used only if it is
      // smaller than the plain one.
      const double corrected = std::fabs(100.0 * (out[1] - in[1] + open_area) / (in[1] - open_area));
      if (corrected < dev[1]) {
        dev[1] = corrected;
        out[1] -= open_area;
        progress_debug("##Corrected area calcs\n");
      }
    }
  }
  // Centroid deviations are lengths in the report's unit, not percentages. Offsets of 3, 4 and 0
  // give a centroid deviation of 5.
  double length2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    dev[2 + k] = std::fabs(out[2 + k] - in[2 + k]);
    length2 += dev[2 + k] * dev[2 + k];
  }
  for (int k = 0; k < 5; ++k) deviations[k] = dev[k];
  *centroid_deviation = std::sqrt(length2);
  progress_info("\n");
  progress_info("INFO : MASS PROPERTIES COMPARISON (%s: %s)\n", kind, name.c_str());
  // For an instance only the centroid lines are printed, without volume and area.
  if (!instance) {
    progress_info("INFO : Total volume (input) : %-12.8g : (output) : %-12.8g %s**3 : Deviation %-7.4f %% \n",
                  in[0], out[0], unit, dev[0]);
    progress_info("INFO : Wetted Area  (input) : %-12.8g : (output) : %-12.8g %s**2 : Deviation %-7.4f %% \n",
                  in[1], out[1], unit, dev[1]);
  }
  progress_info("INFO : Centroid X   (input) : %-12.8f : (output) : %-12.8f %s    : Deviation %-7.4f \n",
                in[2], out[2], unit, dev[2]);
  progress_info("INFO : Centroid Y   (input) : %-12.8f : (output) : %-12.8f %s    : Deviation %-7.4f \n",
                in[3], out[3], unit, dev[3]);
  progress_info("INFO : Centroid Z   (input) : %-12.8f : (output) : %-12.8f %s    : Deviation %-7.4f \n",
                in[4], out[4], unit, dev[4]);
  progress_info("INFO : Centroid Deviation   : %-7.4f %s \n\n", *centroid_deviation, unit);
  return each ? individual_solids(gco_id, n, bodies, units, scale, out) : 0;
}
