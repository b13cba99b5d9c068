/*
 * Parses a keyword string into sizes and a placement, builds one primitive record from them and
 * turns it into a B-rep appended to the caller's block. The four public entry points differ only
 * in the basic_kind they pass to create_basic_shape, which does the whole job. Parsing, the size
 * check and settling the placement come first, on local copies; then the primitive is made outside
 * the block, converted into a scratch block and copied over. Origin and frame are in/out, so
 * shapes can be chained end to end.
 */
#include "dbio/src/rezur/shapes/basic_shapes.h"

#include <cstdio>
#include <cstring>

#include "brep/shapes/primitives_brep.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"

namespace {

// The order matters: the tables words and kinds in create_basic_shape are indexed by these values,
// so a new kind needs its entry at the same position in both.
enum basic_kind { kBox, kCone, kCyl, kSph };

// Sizes are held already scaled, with diameters halved to radii. The has_ flags tell a size that
// was given from one left at 0; r2 has none because only a cone reads it, and a cone has defaults.
struct basic_sizes {
  double l = 0, w = 0, h = 0, r1 = 0, r2 = 0, r = 0;
  bool has_l = false, has_w = false, has_h = false, has_d1 = false, has_r = false;
};

// Takes a keyword only when it fits the kind and returns false otherwise, so that the caller can
// try it as a placement keyword: w sizes a box but is refused for a cylinder.
bool take_size(basic_kind kind, const std::string& n, double v, double scale, basic_sizes& s) {
  if (n == "l" && kind != kSph) {
    s.l = v * scale;
    s.has_l = true;
  } else if (n == "w" && kind == kBox) {
    s.w = v * scale;
    s.has_w = true;
  } else if (n == "h" && kind == kBox) {
    s.h = v * scale;
    s.has_h = true;
  } else if ((n == "d" || n == "d1") && (kind == kCone || kind == kCyl)) {
    // A cylinder keeps its radius in r1 as well; with scale 1, d = 50 gives r1 = 25.
    s.r1 = v / 2.0 * scale;
    s.has_d1 = true;
  } else if (n == "d2" && kind == kCone) {
    s.r2 = v / 2.0 * scale;
  } else if (n == "r" && kind == kSph) {
    s.r = v * scale;
    s.has_r = true;
  } else {
    return false;
  }
  return true;
}

// The primitive's sub-record, as the B-rep builders read it.
void* make_subrecord(basic_kind kind, const basic_sizes& s, const double origin[3],
                     const shape_axes& a) {
  gco::feature_info* feature = create_feature_info(-1);
  if (!feature) return nullptr;
  void* sub = nullptr;
  char t1[64], t2[64], t3[64];
  if (kind == kBox) {
    double corner[3];
    // The sizes run from a corner, so the box is centred by stepping back half of w and h, but not
    // of l: w = 20 and h = 10 put the corner at origin - 10 Y - 5 Z.
    for (int i = 0; i < 3; ++i) corner[i] = origin[i] - s.w / 2.0 * a.Y[i] - s.h / 2.0 * a.Z[i];
    const double sizes[3] = {s.l, s.w, s.h};
    std::snprintf(t1, sizeof t1, "%.16g", s.l);
    std::snprintf(t2, sizeof t2, "%.16g", s.w);
    std::snprintf(t3, sizeof t3, "%.16g", s.h);
    const char* texts[3] = {t1, t2, t3};
    sub = create_ppipd(2600, feature, corner, a.X, a.Y, a.Z, sizes, texts, 0.0, "0");
  } else if (kind == kSph) {
    std::snprintf(t1, sizeof t1, "%.16g", 0.0);
    std::snprintf(t2, sizeof t2, "%.16g", s.r);
    std::snprintf(t3, sizeof t3, "%.16g", 0.0);
    sub = create_prot(2600, feature, origin, origin, 0.0, t1, s.r, t2, 0.0, t3);
  } else {
    double end[3];
    for (int i = 0; i < 3; ++i) end[i] = origin[i] + s.l * a.X[i];
    const double r1 = kind == kCyl ? 0.0 : s.r1;
    const double r2 = kind == kCyl ? s.r1 : s.r2;
    std::snprintf(t1, sizeof t1, "%f", r1);
    std::snprintf(t2, sizeof t2, "%f", r2);
    std::snprintf(t3, sizeof t3, "%f", s.l);
    sub = create_prot(2600, feature, origin, end, r1, t1, r2, t2, s.l, t3);
  }
  free_feature_info(&feature);
  return sub;
}

int create_basic_shape(basic_kind kind, gco_block* block, char* keywords, double origin[3],
                       double frame[9], double unit_size) {
  static const char* const words[4] = {"BOX", "CONE", "CYL", "SPH"};
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  basic_sizes s;
  if (kind == kCone) s.l = s.r1 = s.r2 = 1.0;
  shape_axes a = shape_axes_from_frame(frame);
  double o[3] = {origin[0], origin[1], origin[2]};
  for (const auto& [name, value] : shape_keyword_values(keywords)) {
    // take_size runs first and the || stops there, so a keyword it accepts never reaches the
    // placement parser.
    if (take_size(kind, name, value, scale, s) || take_placement_keyword(name, value, scale, a, o))
      continue;
    progress_error("Error - Unrecognized keyword %s\n", name.c_str());
  }
  // Without its sizes the shape has no extent to build.
  // A box's sizes must also be above 0: the box builder would make coincident faces.
  const bool box_sized = s.has_l && s.has_w && s.has_h && s.l > 0 && s.w > 0 && s.h > 0;
  const bool sized = kind == kCone || (kind == kBox && box_sized) ||
                     (kind == kCyl && s.has_l && s.has_d1) || (kind == kSph && s.has_r);
  if (!sized) {
    progress_error("Error - %s shape without its size\n", words[kind]);
    return -1;
  }
  // Written back only now, so a shape refused for its sizes leaves the caller's placement alone. A
  // failure from here on keeps the settled placement.
  double f[9];
  std::memcpy(f, frame, sizeof f);
  settle_shape_placement(a, f, o);
  std::memcpy(frame, f, sizeof f);
  std::memcpy(origin, o, sizeof o);

  if (block->capacity - block->count < 100 && grow_gco_block(block, 100) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // The primitive stands in the next free slot only while its B-rep is made.
  const int prim_id = block->count;
  gco_slot prim;
  prim.id = 0;
  prim.header = create_entity_header(600, GCO_PSOL, 0, 'm', 'y', 'y', 'n');
  static const int kinds[4] = {2, 4, 3, 1};
  gco::psol* ps = create_psol(2600, kinds[kind]);
  prim.record = ps;
  if (ps) ps->prim = make_subrecord(kind, s, o, a);
  if (!prim.header || !ps || !ps->prim) {
    progress_error("Memory allocation error\n");
    free_entity_header(&prim.header);
    free_psol(&ps);
    return -1;
  }
  // Moves the caller's origin to the far end, where a following shape can start: l = 100 shifts it
  // by 100 X. This precedes the conversion, so the move stands even if the B-rep fails.
  if (kind != kSph)
    for (int i = 0; i < 3; ++i) origin[i] = o[i] + s.l * a.X[i];

  gco_block scratch;
  int rc = -1;
  switch (kind) {
    case kBox: rc = create_proc_box_brep(&prim, &scratch); break;
    case kCone: rc = create_proc_cone_brep(&prim, &scratch); break;
    case kCyl: rc = create_proc_cyl_brep(&prim, &scratch); break;
    case kSph: rc = create_proc_sph_brep(&prim, &scratch); break;
  }
  free_entity_header(&prim.header);
  free_psol(&ps);
  if (rc != 0) {
    progress_error("Error: Unable to create brep from gco id %d\n", prim_id);
    return -1;
  }
  for (int i = 0; i < scratch.count; ++i) scratch.slots[i].id = 0;
  const int copied = copy_gco_block(&scratch, block);
  free_gco_block(&scratch);
  if (copied != 0) {
    progress_error("Error: Unable to copy a brep for gco id %d\n", prim_id);
    return -1;
  }
  return 0;
}

}  // namespace

int create_box_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size) {
  return create_basic_shape(kBox, block, keywords, origin, frame, unit_size);
}
int create_cone_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size) {
  return create_basic_shape(kCone, block, keywords, origin, frame, unit_size);
}
int create_cyl_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size) {
  return create_basic_shape(kCyl, block, keywords, origin, frame, unit_size);
}
int create_sph_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size) {
  return create_basic_shape(kSph, block, keywords, origin, frame, unit_size);
}
