/*
 * Turns NX sweep features into primitives in the GCO slot block. process_swp104_feature picks one
 * of four readers by the feature's name; the reader collects the profile and guide curves, the
 * contour plane and the parameters with their expression texts, then appends the primitive. All of
 * them share the cursor *next_gco_id, which moves past every curve or primitive stored, so later
 * steps refer to earlier ones by slot number. A feature is suppressed while its curves are read
 * and has to be restored on every way out. In single_feature_mode no curves are read and nothing
 * is suppressed.
 */
#include "dbio/src/UG/RD_UG/csol/sweep_readers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

#include "dbio/src/UG/RD_UG/csol/contour_planes.h"
#include "dbio/src/UG/RD_UG/csol/extrude_contour.h"
#include "dbio/src/UG/RD_UG/csol/feature_reader_frame.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/profile_curves.h"
#include "dbio/src/UG/RD_UG/csol/region_curves.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/records/cont_def.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/planes_lines.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"

namespace {

// A trace line of the extruded sweep: straight to the progress file, only with QVL_DEBUG.
#define SWEEP_TRACE(...)                               \
  do {                                                 \
    if (feature_trace_on()) progress_read(__VA_ARGS__); \
  } while (0)
// Same gate as SWEEP_TRACE, but through progress_debug. The do/while makes it one statement, so it
// can stand in an unbraced if or else, and its arguments are not evaluated while tracing is off.
#define SWEEP_DEBUG(...)                                \
  do {                                                  \
    if (feature_trace_on()) progress_debug(__VA_ARGS__); \
  } while (0)

// Constructing a std::string from a null pointer is undefined, so a null text becomes an empty one
// here.
std::string text_of(const char* t) { return t ? t : ""; }

// "%g" keeps six significant digits and drops trailing zeros: 12.5 gives "12.5", 12.3456789 gives
// "12.3457" and 0 gives "0".
std::string g_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// How a parameter is paired with expression k of its feature.
struct pairing {
  const char* name;          // in the mismatch and match lines
  const char* missing_name;  // in the missing line
  bool missing_zero;         // the missing line says "value = 0"
  bool match_always;         // the match line also after a mismatch
  bool straight;             // lines straight to the progress file (else through the printers)
};

// The text of parameter k: the feature's expression k when it has one (its value checked
// against the evaluated one, which stays), else the value as "%g".
std::string pair_expression(const std::vector<tag_t>& exps, int k, double value, const pairing& p) {
  // The feature may have fewer expressions than the reader has parameters; an index past the end
  // goes to the "%g" text below.
  if (k < static_cast<int>(exps.size())) {
    char label[64];
    char* text = nullptr;
    double exp_value = 0;
    std::snprintf(label, sizeof label, "Failure to ask expression %d string", k);
    report_uf_error(label, UF_MODL_ask_exp_tag_string(exps[static_cast<size_t>(k)], &text));
    std::snprintf(label, sizeof label, "Failure to ask expression %d value", k);
    report_uf_error(label, UF_MODL_ask_exp_tag_value(exps[static_cast<size_t>(k)], &exp_value));
    const std::string s = text_of(text);
    UF_free(text);
    // The tolerance is absolute, whatever the size of the value: 25.000005 against 25 passes,
    // 25.0001 is reported. A mismatch changes nothing in the result, since the expression's text
    // is returned either way.
    const bool mismatch = std::fabs(exp_value - value) > 1e-5;
    if (mismatch) {
      if (p.straight)
        progress_read("<ERROR> -     exp[%d] (%s) string = %s value = %f != %f \n", k, p.name, s.c_str(), exp_value,
                      value);
      else
        progress_error("<ERROR> -     exp[%d] (%s) string = %s value = %f != %f \n", k, p.name, s.c_str(), exp_value,
                       value);
    }
    // With tracing on, a matching pair is always listed; one that differs is listed a second time
    // here if match_always asks for it.
    if (feature_trace_on() && (!mismatch || p.match_always)) {
      if (p.straight) progress_read("<FEAT> -     exp[%d] (%s) string = %s value = %f\n", k, p.name, s.c_str(), exp_value);
      else progress_debug("<FEAT> -     exp[%d] (%s) string = %s value = %f\n", k, p.name, s.c_str(), exp_value);
    }
    return s;
  }
  const std::string s = g_text(value);
  if (feature_trace_on()) {
    // The flag affects the wording of the trace line alone; the returned text still comes from the
    // value, also when the line says "value = 0".
    if (p.missing_zero) {
      if (p.straight) progress_read("<FEAT> -     NO exp[%d] (%s) ASSUME string = %s value = 0\n", k, p.missing_name, s.c_str());
      else progress_debug("<FEAT> -     NO exp[%d] (%s) ASSUME string = %s value = 0\n", k, p.missing_name, s.c_str());
    } else if (p.straight) {
      progress_read("<FEAT> -     NO exp[%d] (%s) ASSUME string = %s value = %f\n", k, p.missing_name, s.c_str(), value);
    } else {
      progress_debug("<FEAT> -     NO exp[%d] (%s) ASSUME string = %s value = %f\n", k, p.missing_name, s.c_str(), value);
    }
  }
  return s;
}

// The order of NX's array is kept, because pair_expression addresses the expressions by position.
// A failed query gives an empty list, and then each parameter falls back to its "%g" text.
std::vector<tag_t> feature_exps(tag_t feature, const char* failure) {
  int n = 0;
  tag_t* exps = nullptr;
  std::vector<tag_t> out;
  if (report_uf_error(failure, UF_MODL_ask_exps_of_feature(feature, &n, &exps)) == 0)
    out.assign(exps, exps + (exps ? n : 0));
  UF_free(exps);
  SWEEP_DEBUG("<FEAT> -   num_exps = %d\n", static_cast<int>(out.size()));
  return out;
}

// Curves of tags into the block from *next_gco_id on. The number of tags that gave none.
int read_curves(std::vector<tag_t> tags, gco_slot* slots, int capacity, int* next_gco_id, std::vector<int>* ids) {
  if (tags.empty()) return 0;
  // The view starts counting at the cursor, so new curves land behind everything already stored;
  // its final count is copied back as the new cursor, also when some of the tags failed.
  gco_block view{slots, *next_gco_id, capacity, 0, 1};
  const int r = read_profile_curves(&view, static_cast<int>(tags.size()), tags.data(), ids);
  *next_gco_id = view.count;
  // A negative result carries the number of failed tags, so -2 becomes 2; zero and positive
  // results mean that none failed.
  return r < 0 ? -r : 0;
}

void trace_tags(const std::string& head, const std::vector<tag_t>& tags) {
  if (!feature_trace_on()) return;
  std::string line = head;
  for (tag_t t : tags) line += std::to_string(static_cast<int>(t)) + " ";
  progress_debug("%s\n", line.c_str());
}

// The sweep's profile and guide tags. NX's status.
int sweep_curves(tag_t feature, std::vector<tag_t>* profile, std::vector<tag_t>* guide) {
  // The vectors are filled on success alone and otherwise stay as the caller passed them. Both NX
  // arrays are released on either path, so the caller owns nothing but its vectors.
  int np = 0, ng = 0;
  tag_t *p = nullptr, *g = nullptr;
  const int st = report_uf_error("Failure from UF_MODL_ask_sweep_curves", UF_MODL_ask_sweep_curves(feature, &np, &p, &ng, &g));
  if (st == 0) {
    if (p) profile->assign(p, p + np);
    if (g) guide->assign(g, g + ng);
  }
  UF_free(p);
  UF_free(g);
  return st;
}

void no_profile_lines() {
  progress_debug("\n");
  progress_debug("<FEAT> - Error - unable to get any profile curve details for sweep\n");
  progress_debug("\n");
  progress_debug("<FEAT> - Error - Sweep will NOT be processed\n\n");
}

void parent_summary(const feat_struc& f) {
  if (!feature_trace_on()) return;
  progress_debug("<FEAT> -   num_parents for SWEEP = %d\n", f.num_parents);
  if (f.num_parents >= 2) progress_debug("<FEAT> -   SWEEP has %d parents\n", f.num_parents);
  // Bounded by the stored tags as well as by num_parents, so that a count larger than the list
  // does not run past its end.
  for (int i = 0; i < f.num_parents && i < static_cast<int>(f.parent_tags.size()); ++i) {
    char *type = nullptr, *name = nullptr;
    UF_MODL_ask_feat_type(f.parent_tags[i], &type);
    UF_MODL_ask_feat_name(f.parent_tags[i], &name);
    progress_debug("<FEAT> -   Parent Tag %d = %d Type = %s Name = %s\n", i, static_cast<int>(f.parent_tags[i]),
                   type ? type : "", name ? name : "");
    UF_free(type);
    UF_free(name);
  }
}

// A slot is free when it lies below the capacity and holds no record; an occupied slot is refused
// rather than overwritten. With 100 slots, 99 is the last index that can pass.
bool room(int next, int capacity, const gco_slot* slots) {
  if (next < capacity && !slots[next].record) return true;
  progress_error("<FEAT> - ERROR - no slot left for the primitive (%d slots)\n", capacity);
  return false;
}

// The mirrored copy of the parent's linear sweep and of its contour curves. 1 when made,
// 0 when the feature is no mirrored member with a parent primitive, -1 when the copy failed.
int mirrored_copy(tag_t tag, int index, feat_struc* feat, gco_slot* slots, int capacity, int* next_gco_id) {
  tag_t parent = 0;
  const tag_t set = find_mirror_set_of(tag, &parent);
  // Returning 0 sends the caller on to the ordinary read, so a feature outside a mirror set costs
  // no more than this lookup.
  if (!set || !parent) return 0;
  // Unset until NX gives the mirror (its plane may be gone).
  double m[12];
  for (double& v : m) v = std::numeric_limits<double>::quiet_NaN();
  int prim = -1;
  get_mirror_set_transform(set, parent, m, &prim, slots, *next_gco_id);
  // The parent's primitive has to be in the block already, in a slot below the cursor. If the
  // parent has not been read yet, the feature is read like an unmirrored one.
  if (prim < 0 || prim >= *next_gco_id) return 0;
  // An entry that is still NaN shows that no complete mirror was delivered; the feature is then
  // read the ordinary way instead of being placed with a partial matrix.
  for (double v : m)
    if (!std::isfinite(v)) return 0;
  const auto* ps = static_cast<const gco::psol*>(slots[prim].record);
  // The kind test is what permits the cast to plswp below: a parent of another kind has a
  // different record behind prim and is left to the ordinary read.
  if (!ps || ps->kind != 8 || !ps->prim) return 0;
  gco_transform M;
  // The first nine numbers are the matrix row by row and the last three the translation, so m[5]
  // goes to M.m[1][2] and m[10] to M.t[1].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) M.m[r][c] = m[3 * r + c];
  for (int i = 0; i < 3; ++i) M.t[i] = m[9 + i];
  gco::cont_def* src = static_cast<const gco::plswp*>(ps->prim)->profile;
  // The contour is copied before any curve, because its curve ids are rewritten in the loop below
  // while the parent must keep its own.
  gco::cont_def* cd = src ? copy_cont_def(&src) : nullptr;
  if (!cd) return -1;
  // Marks the border between old and new slots: ids below it were there before the copy, ids from
  // it on are mirrored curves.
  const int start = *next_gco_id;
  auto fail = [&](const char* what, int id) {
    progress_debug(what, id);
    free_cont_def(&cd);
    for (int i = start; i < *next_gco_id; ++i) {
      delete_gco_entity(slots, i);
      slots[i] = gco_slot{};
    }
    *next_gco_id = start;
    return -1;
  };
  for (int i = 0; i < cd->n_sols; ++i) {
    gco::cont_sol* sol = cd->sols[i];
    for (int j = 0; sol && j < sol->n_doms; ++j) {
      gco::cont_dom* dom = sol->doms[j];
      for (int k = 0; dom && k < dom->n_curves; ++k) {
        const int old = dom->curve_ids[k];
        // A source id must lie below start, so that a contour can refer neither to an empty slot
        // nor to a curve just copied. The free slot is checked before copying, since copy_gco_data
        // writes at the cursor.
        if (old < 0 || old >= start || !room(*next_gco_id, capacity, slots) ||
            copy_gco_data(slots, old, slots, *next_gco_id) != 0)
          return fail("<FEAT> - Error copying contour curve ent (gco id %d) for mirrored feature\n", old);
        // Cleared so that the mirrored curve does not carry the id of the curve it was copied
        // from.
        slots[*next_gco_id].id = 0;
        // Renumbers the copied contour as it goes: with start at 40, a loop of curves 12 and 13
        // becomes 40 and 41.
        dom->curve_ids[k] = *next_gco_id;
        // The count is one past the cursor, because the new copy is not counted yet but must lie
        // inside the view that transforms it.
        gco_block view{slots, *next_gco_id + 1, capacity, 0, 1};
        if (transform_entity_scaled(&view, *next_gco_id, M) != 0)
          return fail("<FEAT> - Error transforming contour curve ent (gco id %d) for mirrored feature\n", old);
        ++*next_gco_id;
      }
    }
  }
  if (!room(*next_gco_id, capacity, slots) || copy_gco_data(slots, prim, slots, *next_gco_id) != 0)
    return fail("<FEAT> - Error copying plswp ent (gco id %d) for mirrored feature\n", prim);
  auto* copy = static_cast<gco::plswp*>(static_cast<gco::psol*>(slots[*next_gco_id].record)->prim);
  // The primitive was copied with a contour that still names the parent's curves; it is exchanged
  // for the one that lists the mirrored copies.
  free_cont_def(&copy->profile);
  copy->profile = cd;
  gco_block view{slots, *next_gco_id + 1, capacity, 0, 1};
  if (transform_entity_scaled(&view, *next_gco_id, M) != 0) {
    ++*next_gco_id;
    return fail("<FEAT> - Error transforming plswp ent (gco id %d) for mirrored feature\n", prim);
  }
  SWEEP_DEBUG("<FEAT> -    mirrored linear sweep prim copied to gco id %d\n", *next_gco_id);
  if (!single_feature_mode) feat[index].gco_id = *next_gco_id;
  // The slot carries the mirrored feature's own tag, not that of the parent it was copied from.
  slots[*next_gco_id].id = static_cast<int>(tag);
  ++*next_gco_id;
  return 1;
}

// Profile list, plane and loops of a sweep's profile tags. 0; the number of tags that gave
// no curve through *failed; -1 when none gave one.
int read_profile(const std::vector<tag_t>& tags, gco_slot* slots, int capacity, int* next_gco_id,
                 extrude_profile* p, int* failed) {
  *failed = read_curves(tags, slots, capacity, next_gco_id, &p->curves);
  if (*failed) progress_debug("<FEAT> - Errors reading %d profile curves\n", *failed);
  // Partial success goes on: with two of five tags failing the sweep is built from the remaining
  // curves and *failed is 2. The read ends here only if no curve came through.
  if (p->curves.empty()) return -1;
  gco_block view{slots, *next_gco_id, capacity, 0, 1};
  if (get_contour_plane(&view, static_cast<int>(p->curves.size()), p->curves.data(), p->cplane) != 0) {
    progress_warn("<WARNING> - Possible problem determining contour plane, check results\n");
    // The curves are kept although the plane is uncertain. The extruded reader then takes its
    // contour from the feature's faces, and the revolved reader tries a plane through profile
    // points and the axis.
    p->settled = false;
  }
  return 0;
}

// Needs a settled plane, since the choice is made with p->cplane. When the selection fails,
// p->curves stays complete, so the sweep is built from the whole profile.
void select_region(const double region_point[3], gco_slot* slots, int capacity, int* next_gco_id, extrude_profile* p) {
  gco_block view{slots, *next_gco_id, capacity, 0, 1};
  std::vector<int> region;
  if (select_region_point_curves(p->cplane, region_point, &view, static_cast<int>(p->curves.size()), p->curves.data(),
                                 &region) != 0) {
    progress_error("ERROR - determining profile curves used in region\n");
    progress_error("ERROR - All curves will be used\n");
  } else {
    p->curves = region;
  }
  *next_gco_id = view.count;
}

// Run this after any region selection: it works on the curves left in p->curves, and counts taken
// earlier would no longer fit a shortened list. The cursor comes by value and is not moved.
void loops_of(gco_slot* slots, int capacity, int next, extrude_profile* p) {
  gco_block view{slots, next, capacity, 0, 1};
  curve_domains(&view, p->curves.data(), static_cast<int>(p->curves.size()), &p->loop_counts);
}

}  // namespace

// Asks NX for the raw parameter strings, evaluates them, and pairs each with the feature
// expression it should come from. If the first query fails the result is -2 and info is left
// untouched.
int get_extrude_info(tag_t feature, extrusion_info* info) {
  int n = 0, region = 0, solid = 0;
  tag_t* objects = nullptr;
  void* trim = nullptr;
  char *taper = nullptr, *limits[2] = {nullptr, nullptr}, *offsets[2] = {nullptr, nullptr};
  double rp[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
  if (report_uf_error("Failure from UF_MODL_ask_extrusion", UF_MODL_ask_extrusion(feature, &n, &objects, &trim, &taper,
                                                                                   limits, offsets, rp, &region, &solid,
                                                                                   dir)))
    return -2;
  SWEEP_TRACE("<FEAT> -  'UF_MODL_ask_extrusion' gives \n");
  SWEEP_TRACE("<FEAT> -    taper_angle = '%s'\n", taper ? taper : "");
  SWEEP_TRACE("<FEAT> -    limits[0] = '%s', limits[1] = '%s'\n", limits[0] ? limits[0] : "", limits[1] ? limits[1] : "");
  SWEEP_TRACE("<FEAT> -    offsets[0] = '%s', offsets[1] = '%s'\n", offsets[0] ? offsets[0] : "",
              offsets[1] ? offsets[1] : "");
  for (int i = 0; i < n && objects; ++i) SWEEP_TRACE("<FEAT> - object %d tag %d\n", i, static_cast<int>(objects[i]));
  // NX returns the parameters as strings, so they are evaluated before the loop below releases
  // them.
  info->taper = evaluate_parameter_expression(taper);
  info->lim[0] = evaluate_parameter_expression(limits[0]);
  info->lim[1] = evaluate_parameter_expression(limits[1]);
  info->off[0] = evaluate_parameter_expression(offsets[0]);
  info->off[1] = evaluate_parameter_expression(offsets[1]);
  for (char* t : {taper, limits[0], limits[1], offsets[0], offsets[1]}) UF_free(t);
  UF_free(objects);
  info->has_trim = trim != nullptr;
  std::memcpy(info->region_point, rp, sizeof rp);
  std::memcpy(info->dir, dir, sizeof dir);
  info->region_specified = region;
  info->solid_creation = solid;
  const std::vector<tag_t> exps = feature_exps(feature, "Failure to ask expressions of feature");
  // The pairing is by position: 0 is the taper, 1 and 2 the limits, 3 and 4 the offsets. A feature
  // with three expressions thus takes its offset texts from the values, and an offset of 0 becomes
  // "0".
  info->taper_text = pair_expression(exps, 0, info->taper, {"taper angle", "taper angle", false, false, true});
  info->lim_text[0] = pair_expression(exps, 1, info->lim[0], {"limit 1", "limit 1", false, false, true});
  info->lim_text[1] = pair_expression(exps, 2, info->lim[1], {"limit 2", "limit 2", false, false, true});
  info->off_text[0] = pair_expression(exps, 3, info->off[0], {"offset 1", "offset 1", true, true, true});
  info->off_text[1] = pair_expression(exps, 4, info->off[1], {"offset 2", "offset 2", true, true, true});
  SWEEP_TRACE("<FEAT> -    Extrusion taper_angle = %f, lim1 = %f, lim2 = %f\n", info->taper, info->lim[0], info->lim[1]);
  SWEEP_TRACE("<FEAT> -    Offset 1 = %f, offset 2 = %f\n", info->off[0], info->off[1]);
  return 0;
}

// Tries a mirrored copy of the parent first and reads the feature itself only if there is none.
// Returns 0 for a complete read, -1 when the sweep was made but some profile or guide curve
// failed, and -2 or the value of feature_refusal when it was not made.
int read_extruded_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int capacity,
                        int* next_gco_id, int* n_booleaned) {
  if (!feat || !slots || !next_gco_id || index < 0 || index >= count) return -2;
  if (!single_feature_mode) {
    // Comes before any suppression, so both early returns below have nothing to restore.
    const int m = mirrored_copy(tag, index, feat, slots, capacity, next_gco_id);
    if (m == 1) return 0;
    if (m < 0) return -2;
  }
  // Taken before the fallback to the feature's faces can change the counter; that call receives
  // the entry value beside the running one.
  const int booleaned_on_entry = n_booleaned ? *n_booleaned : 0;
  int dummy = 0;
  // With no counter from the caller a local one is used, so the code below can pass the pointer on
  // without testing it.
  if (!n_booleaned) n_booleaned = &dummy;
  extrude_profile p;
  extrusion_info info;
  read_suppression sup;
  bool suppressed = false;
  int result = 0;
  std::vector<int> faces, flags;
  // Once the feature is suppressed, an exit has to pass through here or the model stays
  // suppressed. The flag keeps it harmless on paths where nothing was suppressed or the restoring
  // was done elsewhere.
  auto finish = [&](int r) {
    if (suppressed && !single_feature_mode) restore_after_read(feat, index, &sup);
    return r;
  };
  double point[3], axis[3];
  if (single_feature_mode) {
    // No curves are read in this mode, so the profile is fixed at one loop holding curve id 1,
    // with both limit texts "0.0".
    p.curves = {1};
    p.loop_counts = {1};
    p.lim_text[0] = p.lim_text[1] = "0.0";
    if (UF_MODL_ask_sweep_direction(tag, point, axis) == 0) std::memcpy(p.dir, axis, sizeof axis);
  } else {
    // Asked while the feature is still unsuppressed, which is why a failure can return directly
    // instead of through finish.
    if (get_extrude_info(tag, &info) != 0) return -2;
    // One offset is enough: 0 and 0.5 count as offsets, while values up to 1e-7 either way pass as
    // zero. The result decides below whether the contour is taken from the feature's faces.
    const bool offsets = std::fabs(info.off[0]) > 1e-7 || std::fabs(info.off[1]) > 1e-7;
    SWEEP_TRACE("<FEAT> -  'get_extrude_info' gives \n");
    SWEEP_TRACE("<FEAT> -    taper_angle = %f\n", info.taper);
    SWEEP_TRACE("<FEAT> -    extrude dirn = %f,%f, %f\n", info.dir[0], info.dir[1], info.dir[2]);
    SWEEP_TRACE("<FEAT> -    limits = %f, %f\n", info.lim[0], info.lim[1]);
    SWEEP_TRACE("<FEAT> -    offsets = %f, %f\n", info.off[0], info.off[1]);
    SWEEP_TRACE("<FEAT> -    offsets_found = %d\n", offsets ? 1 : 0);
    std::memcpy(p.dir, info.dir, sizeof info.dir);
    for (int j = 0; j < 2; ++j) {
      p.lim[j] = info.lim[j];
      p.lim_text[j] = info.lim_text[j];
      p.off[j] = info.off[j];
      p.off_text[j] = info.off_text[j];
    }
    suppress_for_read(feat, index, &sup);
    suppressed = true;
    std::vector<tag_t> profile, guide;
    if (sweep_curves(tag, &profile, &guide) != 0) return finish(-2);
    trace_tags("<FEAT> - n_profile_curves = " + std::to_string(profile.size()) + ", Tags = ", profile);
    if (profile.empty()) return finish(-2);
    int failed = 0;
    if (read_profile(profile, slots, capacity, next_gco_id, &p, &failed) != 0) {
      no_profile_lines();
      return finish(feature_refusal(feat, index));
    }
    // Remembered rather than returned: the sweep is still built from the curves that were read,
    // and the caller learns from -1 that it is incomplete.
    if (failed) result = -1;
    // Selecting by region point relies on the contour plane, so an unsettled one skips this step
    // and keeps all curves.
    if (info.region_specified && p.settled) select_region(info.region_point, slots, capacity, next_gco_id, &p);
    loops_of(slots, capacity, *next_gco_id, &p);
    if (info.has_trim) {
      SWEEP_DEBUG("<FEAT> -   Extrusion Trim Structure Trim Count = %d Tags \n", 0);
      feature_refs refs;
      tag_t* tags = nullptr;
      char** names = nullptr;
      int n = 0;
      tag_t f = tag;
      if (report_uf_error("Failure to ask references_of_features",
                          UF_MODL_ask_references_of_features(&f, 1, &tags, &names, &n)) == 0)
        for (int i = 0; i < n; ++i) {
          refs.tags.push_back(tags[i]);
          // A missing name is stored as an empty string, so that names[i] keeps belonging to
          // tags[i].
          refs.names.emplace_back(names && names[i] ? names[i] : "");
        }
      UF_free(tags);
      UF_free_string_array(n, names);
      read_trim_faces(refs, layer, slots, capacity, next_gco_id, &faces, &flags);
    } else {
      SWEEP_DEBUG("<FEAT> - No values returned in trim_ptr structure\n");
    }
    trace_tags("<FEAT> - n_guide_curves = " + std::to_string(guide.size()) + ", Tags = ", guide);
    std::vector<int> guides;
    // Unlike a profile without any curves, failed guide curves do not stop the read; they just
    // turn the result into -1.
    if (int g = read_curves(guide, slots, capacity, next_gco_id, &guides)) {
      progress_debug("<FEAT> - Errors reading %d guide curves\n", g);
      result = -1;
    }
    // The point and axis are for the trace alone here; p.dir already holds the direction from
    // get_extrude_info.
    if (UF_MODL_ask_sweep_direction(tag, point, axis) == 0) {
      SWEEP_DEBUG("<FEAT> -     Pt of rev = %f %f %f\n", point[0], point[1], point[2]);
      SWEEP_DEBUG("<FEAT> -   Axis of rev = %f %f %f\n", axis[0], axis[1], axis[2]);
    }
    SWEEP_DEBUG("<FEAT> - Extrusion region_point %f %f %f\n", info.region_point[0], info.region_point[1],
                info.region_point[2]);
    SWEEP_DEBUG("<FEAT> - Extrusion region_specified %d solid_creation %d direction %f %f %f \n",
                info.region_specified, info.solid_creation, info.dir[0], info.dir[1], info.dir[2]);
    parent_summary(feat[index]);
    if (offsets && p.curves.size() >= 2)
      progress_error("Error : Extrude with offsets and multiple profile curves not supported\n");
    // The profile curves do not describe an offset outline, and without a settled plane they
    // cannot be placed, so in both cases the contour is taken from the faces the feature made.
    if (offsets || !p.settled) {
      if (contour_from_feature_faces(contour_rules::sweep, index, feat, count, slots, capacity, next_gco_id,
                                     n_booleaned, booleaned_on_entry, &sup, &p) != 0)
        return -2;
      // The call was handed sup and takes over the restoring, so finish must not do it a second
      // time; for the same reason its failure returns directly.
      suppressed = false;
    }
  }
  if (append_linear_sweep(tag, layer, index, feat, p, faces, flags, single_feature_mode ? 0 : info.taper,
                          single_feature_mode ? "0.0" : info.taper_text, slots, capacity, next_gco_id) != 0)
    return finish(feature_refusal(feat, index));
  return finish(result);
}

namespace {

// The frame the three sweeps of NX's older kinds share: suppress, read the profile (and
// its plane) and the guide curves. 0 to go on; else the reader's result (-2 or -99).
struct sweep_read {
  extrude_profile p;
  std::vector<int> guides;
  read_suppression sup;
  bool suppressed = false;
  // Result of a read that reaches its end: 0, or -1 once some curve has failed.
  int result = 0;
  // Kept apart from result because the readers judge it differently: for the guided and cable
  // sweeps it means an incomplete read, while the revolved sweep takes it as a hint that its axis
  // may be a datum axis.
  int guide_failures = 0;
};

// A nonzero return can come after the suppression, so the caller must still go through sweep_end.
// With domains_now false the loops are left to the caller, as the revolved sweep may first cut the
// profile down to a region.
int sweep_start(tag_t tag, int index, feat_struc* feat, gco_slot* slots, int capacity, int* next_gco_id,
                bool domains_now, sweep_read* s) {
  if (single_feature_mode) {
    s->p.curves = {1};
    s->p.loop_counts = {1};
    s->guides = {1};
    return 0;
  }
  suppress_for_read(feat, index, &s->sup);
  s->suppressed = true;
  std::vector<tag_t> profile, guide;
  if (sweep_curves(tag, &profile, &guide) != 0) return -2;
  trace_tags("<FEAT> - n_profile_curves = " + std::to_string(profile.size()) + ", Tags = ", profile);
  // An empty profile is accepted here, unlike in the extruded sweep; only a profile whose tags all
  // fail is refused.
  if (!profile.empty()) {
    int failed = 0;
    if (read_profile(profile, slots, capacity, next_gco_id, &s->p, &failed) != 0) {
      no_profile_lines();
      return feature_refusal(feat, index);
    }
    if (failed) s->result = -1;
  }
  if (domains_now) loops_of(slots, capacity, *next_gco_id, &s->p);
  trace_tags("<FEAT> - n_guide_curves = " + std::to_string(guide.size()) + ", Tags = ", guide);
  s->guide_failures = read_curves(guide, slots, capacity, next_gco_id, &s->guides);
  if (s->guide_failures) progress_debug("<FEAT> - Errors reading %d guide curves\n", s->guide_failures);
  return 0;
}

// Counterpart of sweep_start, needed on every exit after it. The result passes through unchanged,
// which lets callers restore and return in one statement.
int sweep_end(int index, feat_struc* feat, sweep_read* s, int result) {
  if (s->suppressed && !single_feature_mode) restore_after_read(feat, index, &s->sup);
  return result;
}

// One loop of all profile curves on the contour plane.
gco::cont_def* one_loop(const extrude_profile& p) {
  // The single count covers the whole list, so five curves give one loop of five; p.loop_counts
  // plays no part here.
  const int n = static_cast<int>(p.curves.size());
  return build_cont_def(1, &n, p.curves.data(), 1, p.cplane);
}

}  // namespace

// Builds a rotational sweep from the profile, two angles and an axis. The axis is NX's sweep
// direction or, if that query fails, a datum axis among the feature's parents; with neither the
// feature is refused.
int read_revolved_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int capacity,
                        int* next_gco_id) {
  if (!feat || !slots || !next_gco_id || index < 0 || index >= count) return -2;
  sweep_read s;
  if (int r = sweep_start(tag, index, feat, slots, capacity, next_gco_id, false, &s))
    return sweep_end(index, feat, &s, r);
  int n = 0, region = 0, solid = 0;
  tag_t* objects = nullptr;
  void* trim = nullptr;
  char *limits[2] = {nullptr, nullptr}, *offsets[2] = {nullptr, nullptr};
  double rp[3] = {0, 0, 0}, apt[3] = {0, 0, 0}, adir[3] = {0, 0, 0};
  report_uf_error("Failure to ask revolution", UF_MODL_ask_revolution(tag, &n, &objects, &trim, limits, offsets, rp,
                                                                      &region, &solid, apt, adir));
  UF_free(objects);
  double angle[2] = {evaluate_parameter_expression(limits[0]), evaluate_parameter_expression(limits[1])};
  double off[2] = {evaluate_parameter_expression(offsets[0]), evaluate_parameter_expression(offsets[1])};
  for (char* t : {limits[0], limits[1], offsets[0], offsets[1]}) UF_free(t);
  const std::vector<tag_t> exps = feature_exps(tag, "Failure to ask expressions of revolution");
  // No taper comes first here, so the angles are expressions 0 and 1 and the offsets 2 and 3, one
  // place lower than in an extrusion. The angles are compared in degrees, before their conversion.
  const std::string angle_text[2] = {pair_expression(exps, 0, angle[0], {"angle 1", "limit 1", false, false, false}),
                                     pair_expression(exps, 1, angle[1], {"angle 2", "limit 2", false, false, false})};
  const std::string off_text[2] = {pair_expression(exps, 2, off[0], {"offset 1", "offset 1", false, false, false}),
                                   pair_expression(exps, 3, off[1], {"offset 2", "offset 2", true, false, false})};
  bool datum_axis = false;
  double dpt[3] = {0, 0, 0}, ddir[3] = {0, 0, 0};
  if (!single_feature_mode) {
    if (region && s.p.settled && !s.p.curves.empty()) select_region(rp, slots, capacity, next_gco_id, &s.p);
    // Postponed from sweep_start, which was called with domains_now false, so that the loops are
    // counted on the curves the region selection left.
    loops_of(slots, capacity, *next_gco_id, &s.p);
    // A datum axis used as guide is not read as a curve and shows up as a guide failure, so the
    // search for one is made only then. The tags are asked for again because sweep_start does not
    // hand them out.
    if (s.guide_failures) {
      std::vector<tag_t> profile, guide;
      sweep_curves(tag, &profile, &guide);
      const int k = find_datum_axis_curve(static_cast<int>(guide.size()), guide.data());
      if (k >= 0) {
        SWEEP_DEBUG("<FEAT> -   Curve %d is a Datum axis\n", k);
        // Finds the axis through the parent features, whose type contains "DATUM_AXIS". The loop
        // runs on after a hit, so with several such parents the last one read successfully
        // supplies the point and direction.
        for (int i = 0; i < feat[index].num_parents && i < static_cast<int>(feat[index].parent_tags.size()); ++i) {
          char* type = nullptr;
          UF_MODL_ask_feat_type(feat[index].parent_tags[i], &type);
          if (type && std::strstr(type, "DATUM_AXIS") &&
              report_uf_error("Failure from UF_MODL_ask_datum_axis_parms",
                              UF_MODL_ask_datum_axis_parms(feat[index].parent_tags[i], dpt, ddir)) == 0) {
            datum_axis = true;
            SWEEP_DEBUG("<FEAT> -     normal = %f %f %f\n", ddir[0], ddir[1], ddir[2]);
            SWEEP_DEBUG("<FEAT> -     centre = %f %f %f\n", dpt[0], dpt[1], dpt[2]);
          }
          UF_free(type);
        }
      }
    }
  }
  double point[3] = {0, 0, 0}, axis[3] = {0, 0, 0};
  // NX's own answer has priority; the datum axis found above is used only when this query fails.
  if (UF_MODL_ask_sweep_direction(tag, point, axis) == 0) {
    SWEEP_DEBUG("<FEAT> -     Pt of rev = %f %f %f\n", point[0], point[1], point[2]);
    SWEEP_DEBUG("<FEAT> -   Axis of rev = %f %f %f\n", axis[0], axis[1], axis[2]);
  } else {
    SWEEP_DEBUG("<FEAT> - check returned vals from UF_MODL_ask_sweep_direction\n");
    if (datum_axis) {
      std::memcpy(point, dpt, sizeof dpt);
      std::memcpy(axis, ddir, sizeof ddir);
    } else {
      // Asked once more so that the NX error is reported; the first call was silent because a
      // datum axis could still have taken its place.
      report_uf_error("Failure from UF_MODL_ask_sweep_direction", UF_MODL_ask_sweep_direction(tag, point, axis));
      progress_debug("<FEAT> - Error calling UF_MODL_ask_sweep_direction\n");
      // No axis: a rotational sweep cannot be made.
      return sweep_end(index, feat, &s, feature_refusal(feat, index));
    }
  }
  // The profile of a revolution lies in a plane through its axis, so two points of the first curve
  // and the axis point can define it. A curve passing (10,0,0) and (10,0,4) with the axis point at
  // the origin gives the plane y = 0.
  if (!single_feature_mode && !s.p.settled && !s.p.curves.empty()) {
    gco_block view{slots, *next_gco_id, capacity, 0, 1};
    const double t[2] = {0, 0.5};
    double pts[6];
    gco::plane* pl = nullptr;
    if (feature_trace_on()) progress_debug("<FEAT> - attempting cplane create with points\n");
    if (eval_gco_curve(&view, s.p.curves[0], 2, t, 1, pts) == 0) {
      SWEEP_DEBUG("<FEAT> -      %f %f %f\n", pts[0], pts[1], pts[2]);
      SWEEP_DEBUG("<FEAT> -      %f %f %f\n", pts[3], pts[4], pts[5]);
      SWEEP_DEBUG("<FEAT> -      %f %f %f\n", point[0], point[1], point[2]);
    }
    if (eval_gco_curve(&view, s.p.curves[0], 2, t, 1, pts) == 0 && plane_from_3_points(pts, pts + 3, point, &pl) == 0 &&
        pl) {
      // cplane holds nine numbers: the origin, then the u and the v vector.
      const double f[9] = {pl->org[0], pl->org[1], pl->org[2], pl->uvec[0], pl->uvec[1],
                           pl->uvec[2], pl->vvec[0], pl->vvec[1], pl->vvec[2]};
      std::memcpy(s.p.cplane, f, sizeof f);
      s.p.settled = true;
      SWEEP_DEBUG("<FEAT> :  cpln = %f %f %f\n", f[0], f[1], f[2]);
      SWEEP_DEBUG("<FEAT> :         %f %f %f\n", f[3], f[4], f[5]);
      SWEEP_DEBUG("<FEAT> :         %f %f %f\n", f[6], f[7], f[8]);
    } else {
      progress_debug("<FEAT> - Error creating profile plane\n");
    }
    free_plane(&pl);
  }
  // Only a message: the offset values and their texts are still passed to create_prswp below.
  if (std::fabs(off[0]) > 1e-7 || std::fabs(off[1]) > 1e-7)
    progress_debug("<FEAT> -  Warning - Sweep offsets not yet supported - these will be ignored\n");
  // Checked before any record is created, so a refusal here has nothing to free.
  if (!room(*next_gco_id, capacity, slots)) return sweep_end(index, feat, &s, feature_refusal(feat, index));
  constexpr double kRad = std::numbers::pi / 180.0;
  gco::feature_info* fi = make_feature_info({}, {}, {}, nullptr, nullptr);
  gco::cont_def* cd = one_loop(s.p);
  // The angle values go in as radians while their texts stay in the expression's degrees: 90 is
  // passed as about 1.5708 with a text such as "90".
  gco::prswp* r = create_prswp(2600, fi, cd, point, axis, angle[0] * kRad, angle_text[0].c_str(), angle[1] * kRad,
                               angle_text[1].c_str(), off[0], off_text[0].c_str(), off[1], off_text[1].c_str());
  free_feature_info(&fi);
  free_cont_def(&cd);
  append_feature_prim("rot sweep", tag, layer, index, feat, 6, r, slots, next_gco_id);
  return sweep_end(index, feat, &s, s.result);
}

namespace {
// The two limit values of a guided or cable sweep (their texts listed under `label`), and the
// feature's expressions.
std::vector<tag_t> ask_sweep_limits(tag_t tag, const char* label, double values[2]) {
  char* taper = nullptr;
  char* limits[2] = {nullptr, nullptr};
  report_uf_error("Failure from UF_MODL_ask_sweep_parms", UF_MODL_ask_sweep_parms(tag, 1, &taper, limits));
  if (taper) SWEEP_DEBUG("<FEAT> -   %s taper_angle = %s\n", label, taper);
  for (char* l : limits)
    if (l) SWEEP_DEBUG("<FEAT> -   %s limits %s\n", label, l);
  // The strings are evaluated here because they are released two lines further down. The values go
  // out through the array and the expressions as the result, so the caller can pair positions 0
  // and 1 itself.
  values[0] = evaluate_parameter_expression(limits[0]);
  values[1] = evaluate_parameter_expression(limits[1]);
  for (char* t : {taper, limits[0], limits[1]}) UF_free(t);
  return feature_exps(tag, "Failure to ask expressions of feature");
}
}  // namespace

// Sweeps one loop of all profile curves along the guide curves. A failed guide curve does not stop
// it: the primitive is made with the guides that were read and the result is -1.
int read_guided_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int capacity,
                      int* next_gco_id) {
  if (!feat || !slots || !next_gco_id || index < 0 || index >= count) return -2;
  sweep_read s;
  if (int r = sweep_start(tag, index, feat, slots, capacity, next_gco_id, true, &s)) return sweep_end(index, feat, &s, r);
  if (s.guide_failures) s.result = -1;
  double off[2];
  const std::vector<tag_t> exps = ask_sweep_limits(tag, "SWEEP", off);
  const std::string off_text[2] = {pair_expression(exps, 0, off[0], {"offset 1", "offset 1", false, false, false}),
                                   pair_expression(exps, 1, off[1], {"offset 2", "offset 2", false, false, false})};
  // Depends on the number of expressions, not on their values, so the line also appears for two
  // offsets of zero.
  if (exps.size() >= 2) progress_debug("<FEAT> -  Warning - Sweep offsets not yet supported\n");
  SWEEP_DEBUG("<FEAT> -     Contour offset 1 = %f, Contour offset 2 = %f\n", off[0], off[1]);
  SWEEP_DEBUG("<FEAT> -        char offset 1 = %s,    char offset 2 = %s\n", off_text[0].c_str(), off_text[1].c_str());
  if (!room(*next_gco_id, capacity, slots)) return sweep_end(index, feat, &s, feature_refusal(feat, index));
  gco::feature_info* fi = make_feature_info({}, {}, {}, nullptr, nullptr);
  gco::cont_def* cd = one_loop(s.p);
  const std::vector<int32_t> g(s.guides.begin(), s.guides.end());
  const std::string zero = g16(0.0);
  gco::pswgd* r = create_pswgd(2600, fi, cd, off[0], off_text[0].c_str(), off[1], off_text[1].c_str(), 0.0,
                               zero.c_str(), static_cast<int>(g.size()), g.data(), -1, -1);
  free_feature_info(&fi);
  free_cont_def(&cd);
  append_feature_prim("sweep along a guide", tag, layer, index, feat, 27, r, slots, next_gco_id);
  return sweep_end(index, feat, &s, s.result);
}

// Makes a pipe from the guide curves and two radii. Profile curves, if there are some, take slots
// in the block, but the pipe record refers to the guides alone.
int read_cable_sweep(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int capacity,
                     int* next_gco_id) {
  if (!feat || !slots || !next_gco_id || index < 0 || index >= count) return -2;
  sweep_read s;
  if (int r = sweep_start(tag, index, feat, slots, capacity, next_gco_id, true, &s)) return sweep_end(index, feat, &s, r);
  if (s.guide_failures) s.result = -1;
  double dia[2];
  const std::vector<tag_t> exps = ask_sweep_limits(tag, "Cable", dia);
  // Paired before halving, because the feature's expressions hold diameters: an outer diameter of
  // 12 is compared with 12, whereas its radius 6 would be reported as a mismatch.
  const std::string dia_text[2] = {
      pair_expression(exps, 0, dia[0], {"outer diameter", "outer diameter", false, false, false}),
      pair_expression(exps, 1, dia[1], {"inner radius", "inner diameter", false, false, false})};
  if (exps.size() >= 2) progress_debug("<FEAT> -  Warning - Sweep offsets not yet supported\n");
  const double rad[2] = {dia[0] / 2, dia[1] / 2};
  // The text is scaled by the same half as the value, so that the two stay in step: a diameter of
  // 12 gives the radius 6, with a text derived from the expression for 12.
  const std::string rad_text[2] = {scale_expression_string(dia_text[0].c_str(), dia[0], 0.5),
                                   scale_expression_string(dia_text[1].c_str(), dia[1], 0.5)};
  SWEEP_DEBUG("<FEAT> -     Tube outer rad = %f, Tube inner rad = %f\n", rad[0], rad[1]);
  SWEEP_DEBUG("<FEAT> -     Tube outer rad = %s, Tube inner rad = %s\n", rad_text[0].c_str(), rad_text[1].c_str());
  if (!room(*next_gco_id, capacity, slots)) return sweep_end(index, feat, &s, feature_refusal(feat, index));
  gco::feature_info* fi = make_feature_info({}, {}, {}, nullptr, nullptr);
  const std::vector<int32_t> g(s.guides.begin(), s.guides.end());
  gco::ppipe* r = create_ppipe(2600, fi, static_cast<int>(g.size()), g.data(), rad[0], rad_text[0].c_str(), rad[1],
                               rad_text[1].c_str(), 0.01);
  free_feature_info(&fi);
  append_feature_prim("pipe", tag, layer, index, feat, 7, r, slots, next_gco_id);
  return sweep_end(index, feat, &s, s.result);
}

// Chooses the reader from the feature's name, as the four sweeps share one feature type. Only the
// extruded sweep receives n_booleaned, since its fallback to feature faces needs it. A missing
// name or an unknown prefix gives -2 and leaves the block unchanged.
int process_swp104_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, const double*, const double*,
                           const double*, gco_slot* slots, int* next_gco_id, int capacity, int* n_booleaned) {
  char* name = nullptr;
  if (report_uf_error("Failure to ask feature name", UF_MODL_ask_feat_name(tag, &name)) || !name) {
    UF_free(name);
    return -2;
  }
  // Copied so that NX's string can be released before the dispatch, which returns from several
  // places.
  const std::string n = name;
  UF_free(name);
  // Compares the beginning alone and is case-sensitive, so "SWEEP(12)" matches "SWEEP"; a name
  // shorter than the prefix does not match.
  auto starts = [&n](const char* p) { return n.compare(0, std::strlen(p), p) == 0; };
  if (starts("EXTRUDED"))
    return read_extruded_sweep(tag, layer, index, feat, count, slots, capacity, next_gco_id, n_booleaned);
  if (starts("REVOLVED")) return read_revolved_sweep(tag, layer, index, feat, count, slots, capacity, next_gco_id);
  if (starts("SWEEP")) return read_guided_sweep(tag, layer, index, feat, count, slots, capacity, next_gco_id);
  if (starts("CABLE")) return read_cable_sweep(tag, layer, index, feat, count, slots, capacity, next_gco_id);
  SWEEP_DEBUG("<FEAT> -   feature (%s) type 'SWP104' not supported\n", n.c_str());
  return -2;
}
