/*
 * Draws the graphics elements of a dimension2 record into JT PMI entities as polylines, polygons
 * or glyphs. writeStrokedPMI derives the text plane and the frame, then creates entities in a loop
 * until setStrokedPMIGraphics reports that nothing is left over. That function walks the elements
 * by type, pass after pass, and lets a graphics_writer collect them in buffers, which finish hands
 * to the entity at the end. When an element would exceed the entity's limit, a stroke_resume
 * carries the pass and element to the next entity. The entity count and id live in
 * jt_run.running_pmi_id, so the order of calls decides the ids.
 */
#include "jt/pmi/stroked_pmi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/cad_property_map.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/records/dimension2.h"
#include "gco/records/fsol.h"
#include "gco/records/pcurve.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/attribute_text.h"
#include "jt/pmi/pmi_properties.h"
#include "jt/pmi/pmi_text.h"
#include "parasolid/bridge/attributes_ps.h"
#include "platform/jt/jtk.h"

namespace {

constexpr double kTurn = 2.0 * M_PI;
constexpr int kFlatToScreenAttr = 30314;
// The graphic element types in the order their passes take them.
constexpr int kPassOrder[] = {2, 1, 0, 10, 9, 11, 13, -1, 3, 12, 7, 8, 6, 5, 4};
// An element is drawn only in the pass that names its type, so a type absent from kPassOrder is
// never drawn. A stroke_resume stores an index into this order, not a type.
constexpr int kPasses = static_cast<int>(sizeof kPassOrder / sizeof kPassOrder[0]);
// finish picks letters from kLetters by position in the set, so this must not exceed the 26
// letters there.
constexpr int kGlyphSetSize = 26;

const gco::Gco_char_block2* text0(const gco::dimension2* d) {
  return d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
}
const gco::stxt* subtext0(const gco::dimension2* d) {
  const gco::Gco_char_block2* t = text0(d);
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}

// A zero, infinite or NaN length takes the fallback unchanged, so the result is a unit vector only
// if the fallback is one. (0, 3, 4) gives (0, 0.6, 0.8).
void normalized(const double v[3], const double fallback[3], double out[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) out[k] = len > 0 && std::isfinite(len) ? v[k] / len : fallback[k];
}

// The coordinate limit of one entity.
long long coordinate_limit() {
  // The limit counts coordinates, three a point: 98301 is 32767 points and 21000 is 7000.
  if (JtkEntityFactory::fileVersion() >= 19) return 2100000000LL;
  return jt_options.pmi_polygons ? 21000 : 98301;
}

// What one call puts into its entity.
struct stroke_buffers {
  std::vector<double> coords;  // x, y, z a point
  std::vector<int> starts;     // polyline starts in points
  int first_type12 = -1;       // position in starts of the first polyline of a type-12 element
  std::vector<double> vertices;
  // prim_starts holds positions in indices, and each start stands for exactly three indices. The
  // offsets in facetted and the closing entry in finish are computed from that.
  std::vector<int> indices, prim_starts;
  // Each glyph here holds a reference that finish gives back.
  std::vector<JtkPMIPolygonGlyph*> glyphs;
  bool drawn = false;       // a line, arc or pcurve drawn
  int last_drawn = -1;      // its sub_type
  // Only line() sets this, so it is meaningful only while last_drawn is 0.
  double last_end[3] = {0, 0, 0};
  bool any() const { return !coords.empty() || !vertices.empty() || !glyphs.empty(); }

  // Call this before adding the points of the polyline, because the start is the number of points
  // already in coords.
  void open_polyline(int element_type) {
    if (element_type == 12 && first_type12 < 0) first_type12 = static_cast<int>(starts.size());
    starts.push_back(static_cast<int>(coords.size() / 3));
  }
  void add(const double p[3]) { coords.insert(coords.end(), p, p + 3); }
};

// Borrows the four vectors, so the caller's arrays must outlive it. b0 and b1 are the frame origin
// in text-plane coordinates, used only for two-dimensional glyphs.
struct frame {
  const double* O;
  const double* X;
  const double* Y;
  const double* Z;
  double b0, b1;
  void place(double a, double b, double c, double out[3]) const { framePoint(a, b, c, O, X, Y, Z, out); }
};

// The fsol's facets as vertex lists, each index checked; false (error line) when one is
// out of range, or, for polygon data, not a triangle.
bool fsol_facets(const gco::fsol* f, int positions, bool triangles, std::vector<std::vector<int>>& facets,
                 int element) {
  facets.clear();
  for (int k = 0; k < f->nfac; ++k) {
    const gco::fsol_facet& facet = f->facets[k];
    std::vector<int> loop;
    if (facet.nloops != 0 && facet.loops && facet.loops_len > 0) {
      // The first entry is the vertex count and the indices follow: {3, 5, 6, 7} gives the
      // vertices 5, 6, 7. Anything after this first loop is not read. A count that does not fit
      // loops_len leaves the loop empty, which fails the facet below.
      const int n = facet.loops[0];
      if (n > 0 && n < facet.loops_len)
        for (int v = 1; v <= n; ++v) loop.push_back(facet.loops[v]);
    }
    // One bad facet, an empty one included, gives up the whole symbol, so the callers never index
    // points with an unchecked value.
    bool ok = !loop.empty() && (!triangles || loop.size() == 3);
    for (int v : loop) ok = ok && v >= 0 && v < positions;
    if (!ok) {
      progress_error("DIMENSION2 - graphics[%d] facet %d of the facetted symbol is not a triangle of its points - "
                     "symbol left out\n",
                     element, k);
      return false;
    }
    facets.push_back(loop);
  }
  return true;
}

// Only split stops the walk over the elements; done and skipped both go on to the next one.
enum class element_result { done, split, skipped };

// Collects the elements of one setStrokedPMIGraphics call. Each element method tests the limit
// before it touches buf, so an element that answers split has left nothing behind and can be drawn
// whole in the next entity. finish must follow once, as it also releases the glyphs.
struct graphics_writer {
  gco_block* block;
  int gco_id;
  const gco::dimension2* d;
  frame fr;
  long long limit;
  stroke_buffers buf;

  // The element fits in no entity of its own: left out.
  element_result too_large(int e) {
    progress_error("DIMENSION2 - graphics[%d] too large for one PMI entity - left out\n", e);
    return element_result::skipped;
  }
  element_result split(int e) {
    // With empty buffers a new entity would offer no more room. Answering split here would make
    // writeStrokedPMI create entities for the same element without end, so the element is dropped
    // instead.
    if (!buf.any()) return too_large(e);
    progress_warn("WARN: Stroked PMI was split into > 1 object ... JTOpen limitation\n\n");
    return element_result::split;
  }
  long long c() const { return static_cast<long long>(buf.coords.size()); }

  element_result line(int e, const gco::graphics* g) {
    if (c() + 30 >= limit) return split(e);
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (!isNumber(l.start.x) || !isNumber(l.start.y) || !isNumber(l.end.x) || !isNumber(l.end.y)) {
      progress_error("DIMENSION2 - graphics[%d] dim line start/end points (infinite values)\n", e);
      return element_result::skipped;
    }
    double S[3], E[3];
    fr.place(l.start.x, l.start.y, 0, S);
    fr.place(l.end.x, l.end.y, 0, E);
    // A line that begins where the previous one ended extends its polyline: (0,0)-(1,0) followed
    // by (1,0)-(1,1) gives one polyline of three points. After an arc or pcurve a new one is
    // opened, since last_end does not follow those.
    const bool fresh = !buf.drawn || e == 0 || buf.last_drawn == 1 || buf.last_drawn == 3 || !samePoint(S, buf.last_end);
    if (fresh) {
      buf.open_polyline(g->type);
      buf.add(S);
    }
    buf.add(E);
    std::memcpy(buf.last_end, E, sizeof E);
    buf.drawn = true;
    buf.last_drawn = 0;
    return element_result::done;
  }

  element_result arc(int e, const gco::graphics* g) {
    std::vector<double> x, y;
    strokeArc(x, y, d, e);
    const long long n = static_cast<long long>(x.size());
    // strokeArc has already logged an arc that is too long; other arcs without points are skipped
    // silently.
    if (n == 0) return element_result::skipped;
    // Each point is weighed as ten coordinates, not three. Under the limit 98301 an empty entity
    // takes an arc of 9830 points (98300) but not one of 9831.
    if (10 * n + c() >= limit) return split(e);
    buf.open_polyline(g->type);
    for (size_t k = 0; k < x.size(); ++k) {
      double P[3];
      fr.place(x[k], y[k], 0, P);
      buf.add(P);
    }
    buf.drawn = true;
    buf.last_drawn = 1;
    return element_result::done;
  }

  element_result pcurve(int e, const gco::graphics* g) {
    const int id = g->dim_graphics.dim_pcurve;
    auto* curve = gco_record_of<gco::pcurve>(block, id, GCO_PCURVE);
    if (!curve || block->slots[id].id < 0) {
      progress_error("DIMENSION2 - graphics[%d] pcurve %d not found\n", e, id);
      return element_result::skipped;
    }
    if (curve->degree > 1) {
      progress_error("Error - Graphics pcurve deg > 1 not supported, dimension %d\n", gco_id);
      // Only an unsupported degree marks the run's write status; a missing curve is just logged.
      run_status.write_status = 1;
      return element_result::skipped;
    }
    std::vector<double> x, y, z;
    copyPCurvePoints(x, y, z, curve);
    const long long n = static_cast<long long>(x.size());
    if (n == 0) return element_result::skipped;
    if (10 * n + c() >= limit) return split(e);
    buf.open_polyline(g->type);
    for (size_t k = 0; k < x.size(); ++k) {
      // Unlike lines and arcs, these points do not go through the text-plane frame:
      // copyPCurvePoints has added the curve's own origin and they are used as they stand.
      const double P[3] = {x[k], y[k], z[k]};
      buf.add(P);
    }
    buf.drawn = true;
    buf.last_drawn = 3;
    return element_result::done;
  }

  element_result facetted(int e, const gco::graphics* g) {
    const int id = g->dim_graphics.dim_fsol;
    auto* f = gco_record_of<gco::fsol>(block, id, GCO_FSOL);
    if (!f || block->slots[id].id < 0 || (f->npts > 0 && !f->points) || (f->nfac > 0 && !f->facets)) {
      progress_error("DIMENSION2 - graphics[%d] facetted solid %d not found\n", e, id);
      return element_result::skipped;
    }
    // Sub-type 4 has its points in the text plane and needs the frame; sub-type 5 is copied
    // unchanged into the polygon data.
    const bool text_plane = g->sub_type == 4;
    const int positions = fsol_position_count(get_fsol_vertex_layout(&block->slots[id]), f->npts);
    progress_debug(text_plane ? "Fsol Graphics : GCO id %d : Number of Points %d : Number of facets %d\n"
                              : "Fsol 3D Graphics : GCO id %d : Number of Points %d : Number of facets %d\n",
                   id, positions, f->nfac);
    progress_debug("Processing Type 1 Fsol GCO Id %d as Triangles\n", id);
    if (static_cast<long long>(positions) + static_cast<long long>(buf.vertices.size()) >= limit) return split(e);
    const int glyphs = jt_options.pmi_glyphs;
    // Polygon data is written when asked for, and also for type 3 elements while glyphs are on.
    // The rest become glyphs if pmi_glyphs is 2 or 3, and otherwise draw nothing. Only polygon
    // data demands triangles.
    const bool polygons = jt_options.pmi_polygons || (glyphs != 0 && g->type == 3);
    std::vector<std::vector<int>> facets;
    if (!fsol_facets(f, positions, polygons, facets, e)) return element_result::skipped;
    auto point = [&](int v, double out[3]) {
      const double* p = f->points + 3 * v;
      if (text_plane)
        fr.place(p[0], p[1], p[2], out);
      else
        std::memcpy(out, p, 3 * sizeof(double));
    };
    if (polygons) {
      if (facets.empty()) return element_result::done;
      // Both offsets must be taken before this symbol is appended: before shifts its vertex
      // indices past the points already held, and offset shifts its starts past the indices
      // already held.
      const int before = static_cast<int>(buf.vertices.size() / 3);
      const int offset = 3 * static_cast<int>(buf.prim_starts.size());
      for (int v = 0; v < positions; ++v) {
        double P[3];
        point(v, P);
        buf.vertices.insert(buf.vertices.end(), P, P + 3);
      }
      for (size_t k = 0; k < facets.size(); ++k) {
        for (int v : facets[k]) buf.indices.push_back(v + before);
        buf.prim_starts.push_back(3 * static_cast<int>(k) + offset);
      }
      // The last facet goes in a second time with a start of its own. Two facets in empty buffers
      // give the starts 0, 3, 6 and nine indices, so the next symbol begins at 3 * 3 = 9. Leaving
      // out either the indices or the start would break the three-per-start rule.
      for (int v : facets.back()) buf.indices.push_back(v + before);
      buf.prim_starts.push_back(3 * static_cast<int>(facets.size()) + offset);
      return element_result::done;
    }
    if (glyphs != 3 && glyphs != 2) return element_result::done;
    JtkPMIPolygonGlyph* glyph = JtkEntityFactory::createGlyph(118, glyphs);
    if (!glyph) {
      progress_error("DIMENSION2 - graphics[%d] polygon glyph could not be made\n", e);
      return element_result::skipped;
    }
    for (const std::vector<int>& facet : facets) {
      std::vector<float> values;
      for (int v : facet) {
        // Glyphs of dimension 3 store placed points, three floats a vertex. Dimension 2 stores
        // text-plane coordinates relative to the frame origin, two floats a vertex: with b0 = 10
        // and b1 = 5 the point (12, 9) becomes (2, 4).
        if (glyphs == 3) {
          double P[3];
          fr.place(f->points[3 * v], f->points[3 * v + 1], f->points[3 * v + 2], P);
          for (double x : P) values.push_back(static_cast<float>(x));
        } else {
          values.push_back(static_cast<float>(f->points[3 * v] - fr.b0));
          values.push_back(static_cast<float>(f->points[3 * v + 1] - fr.b1));
        }
      }
      glyph->addPrimitive(1, static_cast<int>(facet.size()), values.data());
    }
    if (progress_log.debug) {
      int dim = 0, prim_indices = 0, prim_types = 0, vertices = 0;
      if (glyph->getInternals(dim, prim_indices, prim_types, vertices) != 1)
        progress_error("ERROR : Getting polygon data for PMI \n");
      progress_debug("Polygon Data : polyDim=%d, primIndexLength=%d, primTypesLength=%d, iNumVertices=%d\n", dim,
                     prim_indices, prim_types, vertices);
    }
    buf.glyphs.push_back(glyph);
    return element_result::done;
  }

  // Dispatches on the sub-type. The caller has checked that the element pointer is not null.
  element_result element(int e) {
    const gco::graphics* g = d->graphics[e];
    switch (g->sub_type) {
      case 0:
        return line(e, g);
      case 1:
        return arc(e, g);
      case 2:
        progress_error("DIMENSION2 - graphic sub type - CONIC not supported\n");
        return element_result::skipped;
      case 3:
        return pcurve(e, g);
      case 4:
      case 5:
        return facetted(e, g);
      default:
        progress_error("DIMENSION2 - graphic sub type - unexpected type %d\n", g->sub_type);
        return element_result::skipped;
    }
  }

  void finish(JtkPMIVisualEntity* entity) {
    // The closing entry lets polyline k run from starts[k] up to starts[k + 1]: polylines of two
    // and five points give 0, 2, 7.
    buf.starts.push_back(static_cast<int>(buf.coords.size() / 3));
    if (!buf.coords.empty()) {
      const int n = static_cast<int>(buf.starts.size());
      std::vector<int> groups;
      // The groups are pairs of an end position in starts and a value. With five polylines, the
      // first type-12 one at position 3, starts has six entries and the groups are {4, 0, 6, 8}:
      // the first three polylines end at entry 4, and the others get 8. That includes polylines
      // opened in the passes after type 12, so the order of kPassOrder matters here.
      if (!jt_options.fts_off && buf.first_type12 >= 0)
        groups = {buf.first_type12 + 1, 0, n, 8};
      else
        groups = {n, 0};
      entity->setVisualPolylines(3, n, static_cast<int>(groups.size()), buf.starts.data(), groups.data(),
                                 buf.coords.data(), nullptr, nullptr, 3, nullptr, nullptr);
    }
    if (jt_options.pmi_glyphs != 0 && !buf.glyphs.empty()) {
      static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
      // Thirty glyphs make two sets, of 26 and 4, each under a fresh name. A set that cannot be
      // added loses its texts, and the next one is still tried.
      for (size_t first = 0; first < buf.glyphs.size(); first += kGlyphSetSize) {
        const int count = static_cast<int>(std::min<size_t>(kGlyphSetSize, buf.glyphs.size() - first));
        const std::string name = new_moniker_uuid();
        int set_index = -1;
        if (entity->addGlyphSet(JtkString(name.c_str()), count, kLetters, buf.glyphs.data() + first, set_index, 0) != 1)
          continue;
        for (int k = 0; k < count; ++k) {
          // The letter is the link between text and glyph: glyph k of the set was registered under
          // the same kLetters[k].
          const char text[2] = {kLetters[k], 0};
          const double box[6] = {0, 0, 0, 0, 0, 1};
          entity->addVisualTextData(set_index, JtkString(text), box, 0, nullptr, 0, 0);
        }
      }
    }
    // The references are dropped only after the last addGlyphSet, and also for glyphs whose set
    // failed or was never made.
    for (JtkPMIPolygonGlyph* glyph : buf.glyphs) glyph->unref();
    buf.glyphs.clear();
    if (!buf.vertices.empty()) {
      // Closes the last triangle: after the starts 0, 3, 6 this adds 9. It has to come before the
      // size is taken for starts and types.
      buf.prim_starts.push_back(3 * static_cast<int>(buf.prim_starts.size()));
      const int starts = static_cast<int>(buf.prim_starts.size());
      const int types[2] = {starts, 0};
      // Vertices are kept as doubles until here and narrowed to float just for the call.
      std::vector<float> vertices(buf.vertices.begin(), buf.vertices.end());
      entity->setVisualPolygonData(3, starts, 2, static_cast<int>(vertices.size() / 3), types, buf.prim_starts.data(),
                                   buf.indices.data(), false, false, false, vertices.data(), nullptr, nullptr, nullptr,
                                   nullptr);
    }
  }
};

void add_colour_property(const gco::dimension2* record, JtkPMIGenericEntity* entity, const char* line,
                         const char* key) {
  // The colour comes from the first subtext of the first text; without one no property is written.
  const gco::stxt* s = subtext0(record);
  if (!s || !entity) return;
  const std::string colour = formatColourHex(s->params.colour);
  progress_debug(line, colour.c_str());
  entity->addAttrProperty(JtkString(key), JtkString(colour.c_str()), 0);
}

// The literal text NULL in the mapping counts as no name, just like an empty one.
bool mapped_target(const cad_property_mapping& m) { return !m.target_name.empty() && m.target_name != "NULL"; }
bool mapped_default(const cad_property_mapping& m) {
  return m.values_set && !m.default_value.empty() && m.default_value != "NULL";
}

}  // namespace

// An unlisted type still gives a usable result, JtkPMI_NOTE; known, which may be null, is the only
// sign that it was a fallback.
int stroked_pmi_type(int dim_type, bool* known) {
  if (known) *known = true;
  switch (dim_type) {
    case 0:
    case 1:
    case 2:
    case 24:
      return JtkPMI_DIMENSION;
    case 8:
      return JtkPMI_ORDINATE_DIMENSION;
    case 9:
    case 23:
    case 27:
      return JtkPMI_NOTE;
    case 10:
      return JtkPMI_FEATURE_CONTROL_FRAME;
    case 11:
      return JtkPMI_DATUM_FEATURE_SYMBOL;
    case 12:
      return JtkPMI_DATUM_TARGET;
    case 14:
    case 34:
      return JtkPMI_SURFACE_FINISH;
    case 15:
      return JtkPMI_SPOT_WELD;
    case 25:
    case 26:
      return JtkPMI_LINE_WELD;
    case 31:
      return JtkPMI_RESTRICTED_AREA;
    default:
      if (known) *known = false;
      return JtkPMI_NOTE;
  }
}

// Returns the running PMI id. Without a record or a first text no entity is made and the id comes
// back unchanged, so the value alone does not prove that something was written. -1 means an entity
// could not be created; entities made earlier for the same record stay.
int writeStrokedPMI(JtkUnitHierarchy* part, gco_block* block, int gco_id) {
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d) return jt_run.running_pmi_id;
  progress_debug("Dimension %d Type %d Ngraphics %d \n", gco_id, d->dim_type, d->ngraphics);
  int counts[15][6] = {};
  for (int e = 0; d->graphics && e < d->ngraphics; ++e) {
    const gco::graphics* g = d->graphics[e];
    if (!g) continue;
    // The last row and column gather whatever lies outside the ranges, so type -1 is logged as 14,
    // and sub-type 5 shares its column with unexpected sub-types.
    const int t = g->type >= 0 && g->type <= 13 ? g->type : 14;
    const int s = g->sub_type >= 0 && g->sub_type <= 4 ? g->sub_type : 5;
    ++counts[t][s];
  }
  for (int t = 0; t < 15; ++t)
    for (int s = 0; s < 6; ++s)
      if (counts[t][s]) progress_debug("Type %d Sub-type %d - %d occurrences \n", t, s, counts[t][s]);
  const gco::Gco_char_block2* t0 = text0(d);
  if (!t0) return jt_run.running_pmi_id;

  double X[3], Y[3], Z[3];
  // The axes are the columns of orient, not its rows.
  for (int k = 0; k < 3; ++k) {
    X[k] = t0->orient[k][0];
    Y[k] = t0->orient[k][1];
    Z[k] = t0->orient[k][2];
  }
  // NX and Creo place their text-plane points from the text origin already.
  const bool own_origin = block->aux == 5 || block->aux == 22;
  // The depth along Z is kept in either case. With unrotated axes and the text origin (10, 20, 5),
  // O is (10, 20, 5), or (0, 0, 5) when the points already include the origin.
  const double ox = own_origin ? 0.0 : t0->origin[0], oy = own_origin ? 0.0 : t0->origin[1], oz = t0->origin[2];
  double O[3];
  frameVector(ox, oy, oz, X, Y, Z, O);
  double b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double F0[3] = {0, 0, 0}, xdir[3], ydir[3];
  std::memcpy(xdir, X, sizeof X);
  std::memcpy(ydir, Y, sizeof Y);
  // The first three pairs of b are the frame origin, a point along its x direction and one along
  // its y direction, in text-plane coordinates at the text's depth. (1,1), (5,1), (1,3) give
  // differences of 4X and 2Y, which normalize to X and Y. Without extents the frame stays at zero
  // with the text axes.
  if (getDimExtentsFrame(slot_attributes(block, gco_id), b)) {
    double FX[3], FY[3], dx[3], dy[3];
    frameVector(b[0], b[1], oz, X, Y, Z, F0);
    frameVector(b[2], b[3], oz, X, Y, Z, FX);
    frameVector(b[4], b[5], oz, X, Y, Z, FY);
    for (int k = 0; k < 3; ++k) {
      dx[k] = FX[k] - F0[k];
      dy[k] = FY[k] - F0[k];
    }
    normalized(dx, X, xdir);
    normalized(dy, Y, ydir);
  }
  // Fetched once, before the id is raised, so the entities of a split record share one name. At
  // running id 7 an untagged record is named Note_7 and its first entity gets id 8.
  const std::string name = getPMIEntityName(block, gco_id, "Note");
  progress_debug("DIM2 - stroked data name [%s]\n", name.empty() ? "NULL" : name.c_str());
  progress_debug("DIM2 - stroked data orig [%g %g %g]\n", O[0], O[1], O[2]);
  progress_debug("DIM2 - stroked frame orig [%g %g %g]\n", F0[0], F0[1], F0[2]);
  progress_debug("DIM2 - stroked data xvec [%g %g %g]\n", X[0], X[1], X[2]);
  progress_debug("DIM2 - stroked data yvec [%g %g %g]\n", Y[0], Y[1], Y[2]);
  progress_debug("DIM2 - stroked data zvec [%g %g %g]\n", Z[0], Z[1], Z[2]);
  progress_debug("DIM2 - frame data xvec [%g %g %g]\n", xdir[0], xdir[1], xdir[2]);
  progress_debug("DIM2 - frame data yvec [%g %g %g]\n", ydir[0], ydir[1], ydir[2]);

  bool known = true;
  const int type = stroked_pmi_type(d->dim_type, &known);
  if (!known) progress_warn("Unexpected DIM2 type %d - treated as NOTE\n", d->dim_type);
  stroke_resume resume;
  // One turn per entity. resume starts at zero, is advanced by setStrokedPMIGraphics on a split,
  // and tells the next turn where to go on. Attributes, frame and colours are set again on each
  // entity.
  for (;;) {
    auto* entity = static_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(type, part));
    if (!entity) {
      progress_error("ERROR: PMI entity of type %d could not be made for gco id %d\n", type, gco_id);
      return -1;
    }
    // Raised only after the entity exists, so a failed creation uses up no id.
    ++jt_run.running_pmi_id;
    addPMIAttrProperties(entity, block, gco_id);
    setPMIVisualFrame(block, gco_id, entity, name.c_str(), F0, xdir, ydir, d);
    const int more = setStrokedPMIGraphics(block, gco_id, entity, O, b[0], b[1], X, Y, Z, &resume);
    addTextColourProperty(d, entity);
    addGeometryColourProperty(d, entity);
    entity->setId(jt_run.running_pmi_id);
    progress_debug("Added stroked PMI id %d\n", jt_run.running_pmi_id);
    if (!more) break;
    // The two lists run in parallel and get an entry for every entity that has a successor. A
    // record spread over the ids 8, 9 and 10 adds 8 and 9.
    jt_run.stroke_split_a.push_back(gco_id);
    jt_run.stroke_split_b.push_back(jt_run.running_pmi_id);
  }
  return jt_run.running_pmi_id;
}

// Returns 1 when elements are left for another entity, 0 when the walk is complete or there was
// nothing to draw. With a null resume the walk starts at the beginning, and after a split the
// caller is not told where it stopped.
int setStrokedPMIGraphics(gco_block* block, int gco_id, JtkPMIVisualEntity* entity, const double O[3], double b0,
                          double b1, const double X[3], const double Y[3], const double Z[3], stroke_resume* resume) {
  stroke_resume start;
  if (resume) start = *resume;
  // Reset at once, after the copy, so that every return without a split leaves the caller a zero
  // resume position.
  if (resume) *resume = stroke_resume();
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d || !entity) return 0;
  if (d->ngraphics < 1 || !d->graphics) {
    progress_error("DIMENSION2 - zero graphic entity found\n");
    return 0;
  }
  graphics_writer w{block, gco_id, d, frame{O, X, Y, Z, b0, b1}, coordinate_limit(), {}};
  bool split = false;
  for (int pass = std::max(0, start.pass); pass < kPasses && !split; ++pass) {
    // Only the resumed pass starts in the middle. From pass 3, element 12, that pass goes on at 12
    // and pass 4 begins at 0 again, since its type has not been looked at yet.
    const int first = pass == start.pass ? std::max(0, start.element) : 0;
    for (int e = first; e < d->ngraphics; ++e) {
      const gco::graphics* g = d->graphics[e];
      if (!g || g->type != kPassOrder[pass]) continue;
      if (w.element(e) == element_result::split) {
        if (resume) *resume = stroke_resume{pass, e};
        split = true;
        break;
      }
    }
  }
  // Needed after a split too: it writes what was collected so far and releases the glyphs.
  w.finish(entity);
  return split ? 1 : 0;
}

void setPMIVisualFrame(gco_block* block, int gco_id, JtkPMIVisualEntity* entity, const char* name, const double F0[3],
                       const double xdir[3], const double ydir[3], const gco::dimension2* record) {
  if (!entity) return;
  entity->setName(JtkString(name ? name : ""));
  entity->setVisualValidity(1);
  double xp[3], yp[3];
  for (int k = 0; k < 3; ++k) {
    // setVisualFrame is given points, not directions, so the axes are added to the origin: F0 (1,
    // 1, 0) with xdir (1, 0, 0) gives (2, 1, 0).
    xp[k] = F0[k] + xdir[k];
    yp[k] = F0[k] + ydir[k];
  }
  entity->setVisualFrame(F0, xp, yp);
  const gco::stxt* s = subtext0(record);
  // A missing subtext or a height that is not positive falls back to 1.75.
  entity->setVisualTextHeight(s && s->params.height > 0 ? s->params.height : 1.75);
  if (!jt_options.flat_to_screen) return;
  int index = 0;
  int32_t flag = 0;
  int n = 1;
  if (find_attr_by_code(block, gco_id, kFlatToScreenAttr, &index) == 0 && get_attr_ints(block, gco_id, index, &n, &flag) == 0 &&
      n >= 1 && flag != 0)
    entity->setShowFlatToScreenOnly(1);
}

void addPMIAttrProperties(JtkPMIGenericEntity* entity, gco_block* block, int gco_id) {
  if (!entity) return;
  const attributes* list = slot_attributes(block, gco_id);
  // Without a mapping file none of the listed attributes becomes a property; only the fidelity
  // properties at the end are added.
  const bool mapping = !write_options.cad_prop_map_file.empty();
  for (int i = 0; list && list->items && i < list->count; ++i) {
    const attribute& a = list->items[i];
    if ((a.flag == 'k' || a.flag == 'K') && tess_options.remove_qv_attrs) continue;
    if (is_known_attribute(a.name)) {
      progress_debug("Filter Out Known PMI attr %s\n", a.name);
      continue;
    }
    const std::string value = attribute_value_text(a);
    if (!mapping) continue;
    cad_property_mapping m;
    const char* key = a.name;
    std::string text = value;
    // An attribute the file does not map keeps its own name and value.
    if (map_cad_property(write_options.cad_prop_map_file.c_str(), a.name, &m) != 1) {
      progress_debug("Adding PMI (un mapped) attr key [%s] value [%s]\n", key, text.c_str());
    } else if ((m.derive_mode == 1 || m.derive_mode == 6) && mapped_target(m)) {
      key = m.target_name.c_str();
      progress_debug("Adding PMI (mapped) attr key [%s] value [%s]\n", key, text.c_str());
    } else if (m.derive_mode == 0) {
      progress_debug("Filter Out PMI attr %s\n", a.name);
      continue;
    } else if (m.derive_mode == 3 && mapped_default(m)) {
      key = m.target_name.c_str();
      text = m.default_value;
      progress_debug("Adding PMI (mapped - default used) attr key [%s] value [%s]\n", key, text.c_str());
    } else if (m.derive_mode == 4 && mapped_default(m) && !value.empty()) {
      key = m.target_name.c_str();
      progress_debug("Adding PMI (mapped - use value) attr key [%s] value [%s]\n", key, text.c_str());
    } else if (m.derive_mode == 4 && mapped_default(m)) {
      key = m.target_name.c_str();
      text = m.default_value;
      progress_debug("Adding PMI (mapped - NULL value so use default) attr key [%s] value [%s]\n", key, text.c_str());
    } else {
      progress_debug("Adding PMI (mapping option %d not supported) attr key [%s] value [%s]\n", m.derive_mode, key,
                     text.c_str());
    }
    entity->addAttrProperty(JtkString(key), JtkString(text.c_str(), static_cast<int>(text.size())), 0);
  }
  add_pmi_fidelity_properties(block, gco_id, entity);
}

// A non-empty tag wins. Otherwise the name is built from the current running id, so the result
// depends on when this is called.
std::string getPMIEntityName(gco_block* block, int gco_id, const char* prefix) {
  std::string tag;
  if (get_tag_attr(block, gco_id, tag) == 0 && !tag.empty()) return tag;
  return std::string(prefix ? prefix : "") + "_" + std::to_string(jt_run.running_pmi_id);
}

// Divides all eight values by the units factor: with a factor of 2, 10 becomes 5. On 0 b is left
// untouched, and writeStrokedPMI relies on the zeros it put there.
int getDimExtentsFrame(const attributes* attrs, double b[8]) {
  double values[8];
  if (!get_dim_extents_attr(attrs, values)) return 0;
  const double f = run_options.units_factor;
  for (int k = 0; k < 8; ++k) b[k] = values[k] / f;
  return 1;
}

// Leaves x and y empty for whatever it cannot stroke, which the arc writer takes as a reason to
// skip. Points are in the text plane and run from the start angle towards larger angles.
void strokeArc(std::vector<double>& x, std::vector<double>& y, const gco::dimension2* record, int index) {
  x.clear();
  y.clear();
  if (!record || !record->graphics || index < 0 || index >= record->ngraphics || !record->graphics[index]) return;
  const gco::graphics* g = record->graphics[index];
  if (g->sub_type != 1) return;
  const gco::graphics_arc& arc = g->dim_graphics.dim_arc;
  const double R = arc.radius;
  double a0 = arc.start_angle, a1 = arc.end_angle;
  if (!(R > 0) || !std::isfinite(R) || !std::isfinite(a0) || !std::isfinite(a1)) return;
  // Moves a negative start up one turn, and the end with it only if it would now lie before the
  // start. From -90 to 90 degrees becomes 270 to 450, still half a turn.
  if (a0 < 0) {
    a0 += kTurn;
    if (a1 < a0) a1 += kTurn;
  }
  // An end at or below zero is moved up as well, so 0 to 0 becomes a full circle.
  if (a1 <= 0) {
    a1 += kTurn;
    if (a1 > a0 + kTurn) a0 = a0 + kTurn;
  }
  // The step shrinks as the radius grows, which keeps the point spacing near one length unit after
  // scaling by units_factor. With factor 1 and radius 10 it is about 0.0997 radians, so a quarter
  // turn has 15.76 steps and n is 15.
  const double s = std::atan(1.0 / (run_options.units_factor * R));
  if (a1 < a0) a1 += kTurn;
  const double steps = std::fabs((a1 - a0) / s);
  // Tested as a double before the conversion, because a huge value would not fit an int; the
  // negated form also catches NaN.
  if (!(steps < kMaxArcPoints)) {
    progress_error("DIMENSION2 - graphics[%d] arc of radius %g too long to stroke - left out\n", index, R);
    return;
  }
  const int n = static_cast<int>(steps);
  // An arc shorter than one step gives no points.
  if (n <= 0) return;
  auto add = [&](double angle) {
    x.push_back(arc.origin.x + R * std::cos(angle));
    y.push_back(arc.origin.y + R * std::sin(angle));
  };
  double angle = a0;
  for (int i = 0; i < n; ++i) {
    angle = a0 + i * s;
    if (angle > a1) {
      progress_warn(" arc offset angle [%d] > end angle - truncate\n", i);
      return;
    }
    add(angle);
  }
  // angle is still that of the last point in the loop, one step before a0 + n * s. The quarter
  // turn above gets 15 points from the loop, then the one at 15 steps and the exact end, 17 in
  // all.
  if (a1 > angle) {
    add(a0 + n * s);
    add(a1);
  }
}

void copyPCurvePoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z,
                      const gco::pcurve* curve) {
  x.clear();
  y.clear();
  z.clear();
  if (!curve || !curve->points) return;
  for (int k = 0; k < curve->npoints; ++k) {
    // Points are stored four values apart; the fourth is not read.
    x.push_back(curve->points[4 * k] + curve->origin[0]);
    y.push_back(curve->points[4 * k + 1] + curve->origin[1]);
    z.push_back(curve->points[4 * k + 2] + curve->origin[2]);
  }
}

// Text and geometry colour are read from the same subtext, so the two properties carry the same
// value.
void addTextColourProperty(const gco::dimension2* record, JtkPMIGenericEntity* entity) {
  add_colour_property(record, entity, "Text colour = %s\n", "PMITextForegroundColor");
}
void addGeometryColourProperty(const gco::dimension2* record, JtkPMIGenericEntity* entity) {
  add_colour_property(record, entity, "Geometry colour = %s\n", "PMIGeometryColor");
}

// Combines the axes without adding an origin, for differences and for positions measured from the
// zero point; framePoint is the variant that adds O.
void frameVector(double a, double b, double c, const double X[3], const double Y[3], const double Z[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a * X[k] + b * Y[k] + c * Z[k];
}
void framePoint(double a, double b, double c, const double O[3], const double X[3], const double Y[3],
                const double Z[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = O[k] + a * X[k] + b * Y[k] + c * Z[k];
}
bool samePoint(const double P[3], const double Q[3]) {
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(P[k] - Q[k]) < 1e-4)) return false;
  return true;
}
bool isNumber(double x) { return !std::isnan(x); }
