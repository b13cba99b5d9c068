/*
 * Converts the colour attributes of a block in two passes. The first rewrites each colour of a
 * known scheme as a REZUR palette number under scheme 0. The second walks from solids to faces to
 * edges and writes the colour that applies onto the surfaces and curves below them. The order
 * matters, since the second pass reads back the attributes that the first has changed. A failed
 * attribute write does not stop either pass; its result is added to the returned sum.
 */
#include "dbio/src/rezur/write/prep/colours_4x.h"

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

const int rezur_palette[64][3] = {
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {145, 145, 145}, {255, 0, 0},
    {0, 0, 255},     {0, 255, 0},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {200, 0, 0},
    {145, 0, 0},     {0, 0, 200},     {0, 0, 145},     {255, 0, 200},   {255, 0, 145},   {200, 0, 255},
    {200, 0, 200},   {200, 0, 145},   {145, 0, 255},   {145, 0, 200},   {145, 0, 145},   {200, 255, 0},
    {145, 255, 0},   {0, 255, 200},   {0, 255, 145},   {255, 255, 200}, {255, 255, 145}, {200, 255, 255},
    {200, 255, 200}, {200, 255, 145}, {145, 255, 255}, {145, 255, 200}, {145, 255, 145}, {255, 200, 255},
    {255, 200, 200}, {255, 200, 145}, {255, 200, 0},   {200, 200, 255}, {200, 200, 200}, {200, 200, 145},
    {200, 200, 0},   {145, 200, 255}, {145, 200, 200}, {145, 200, 145}, {145, 200, 0},   {0, 200, 255},
    {0, 200, 200},   {0, 200, 145},   {0, 200, 0},     {255, 145, 255}, {255, 145, 200}, {255, 145, 145},
    {255, 145, 0},   {200, 145, 255}, {200, 145, 200}, {200, 145, 145}, {200, 145, 0},   {145, 145, 255},
    {145, 145, 200}, {145, 145, 0},   {0, 145, 255},   {0, 145, 200},
};

namespace {

// Values outside the listed ranges become 3 (white), so every scheme 1 colour gets a number: 30
// gives 5 (red), 60 gives 3.
int scheme1(int v) {
  if (v == 2 || (v >= 28 && v <= 35)) return 5;
  if (v == 3) return 7;
  if (v == 4 || (v >= 44 && v <= 50)) return 6;
  if (v == 5) return 9;
  if (v >= 6 && v <= 15) return 4;
  if (v >= 16 && v <= 20) return 1;
  if (v >= 21 && v <= 27) return 22;
  if (v >= 36 && v <= 43) return 44;
  if (v == 95) return 8;
  if (v == 110) return 10;
  return 3;
}

// Index 0 is only a filler. The -1 for a value outside 1-15 tells the caller to leave the
// attribute as it is.
int scheme5(int v) {
  static const int map[16] = {-1, 6, 7, 10, 5, 8, 9, 3, 46, 51, 12, 54, 20, 22, 49, 4};
  return v >= 1 && v <= 15 ? map[v] : -1;
}

bool live(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header && s->record;
}

}  // namespace

int map_rgb_to_rezur_colour(int& colour) {
  const int r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
  int best = 0;
  long best_d = -1;
  // The strict comparison keeps the first of equal entries, so black gives 0 although entries 1
  // and 2 are black too. RGB (200, 10, 0) gives 11, at a squared distance of 100 from (200, 0, 0).
  for (int i = 0; i < 64; ++i) {
    const long dr = r - rezur_palette[i][0], dg = g - rezur_palette[i][1], db = b - rezur_palette[i][2];
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  colour = best;
  return 0;
}

int map_colours_4x(gco_block* block) {
  if (!block || !block->slots) return 0;
  int sum = 0;
  for (int id = 0; id < block->count; ++id) {
    int32_t scheme = 0, value = 0;
    if (!live(block, id) || get_colour_attr(block, id, &scheme, &value) != 0) continue;
    int mapped = -1;
    if (scheme == 1) {
      mapped = scheme1(value);
    } else if (scheme == 5) {
      mapped = scheme5(value);
    } else if (scheme == 9 || scheme == 100) {
      mapped = value;
      map_rgb_to_rezur_colour(mapped);
    }
    // Number 0 is a valid result here and is stored; only -1 skips the write.
    if (mapped >= 0) sum += set_colour_attr(block, id, 0, mapped);
  }
  // Colours handed down: the scheme is that of the latest colour read.
  int32_t scheme = 0;
  // Returns the slot's own colour if it has one, otherwise the fallback, in which case scheme
  // keeps its earlier value.
  auto colour_of = [&](int id, int fallback) {
    int32_t s = 0, v = 0;
    if (id < 0 || get_colour_attr(block, id, &s, &v) != 0) return fallback;
    scheme = s;
    return static_cast<int>(v);
  };
  for (int sid = 0; sid < block->count; ++sid) {
    gco_slot* ss = gco_slot_at(block, sid);
    if (!live(block, sid) || (ss->header->type != GCO_BSOLID && ss->header->type != GCO_OSOLID)) continue;
    auto* b = static_cast<gco::bsolid*>(ss->record);
    const int nf = bsolid_face_count(b);
    const int solid_colour = colour_of(sid, -1);
    for (int k = 0; k < nf; ++k) {
      const int fid = b->faceid[k];
      gco_slot* fs = gco_slot_at(block, fid);
      if (!fs || !fs->header || fs->header->type != GCO_FACE || !fs->record) continue;
      auto* f = static_cast<gco::face*>(fs->record);
      // The face's own colour goes before the solid's. With neither, the value is -1 and nothing
      // is written to the surface.
      const int face_colour = colour_of(fid, solid_colour);
      // Colour 0 is not handed down: a face mapped to 0 leaves its surface alone, and so do its
      // edges without a colour of their own.
      if (face_colour > 0 && gco_slot_at(block, f->surfid)) sum += set_colour_attr(block, f->surfid, scheme, face_colour);
      const int uses = face_edge_use_count(f);
      for (int i = 0; i < uses && f->edgeptr; ++i) {
        const int eid = f->edgeptr[i];
        gco_slot* es = eid > 0 ? gco_slot_at(block, eid) : nullptr;
        if (!es || !es->header || es->header->type != GCO_EDGE || !es->record) continue;
        const int curve = static_cast<gco::edge*>(es->record)->curvid;
        // An edge used by two faces is visited once for each. Without a colour of its own, its
        // curve is written with each face's colour in turn, the later face last.
        const int edge_colour = colour_of(eid, face_colour);
        if (edge_colour > 0 && gco_slot_at(block, curve)) sum += set_colour_attr(block, curve, scheme, edge_colour);
      }
    }
  }
  return sum;
}

}  // namespace rezur_write
