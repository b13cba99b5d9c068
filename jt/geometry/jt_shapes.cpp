/*
 * Turns facetted solids and B-rep solids into JT polygon sets and tri-strip sets. The WR_ entry
 * points look up the solid's colour and hand over to the writer for the record; a solid relabelled
 * for tessellated output goes face by face through the facetter instead. The two facetted-solid
 * writers work in two passes: the first counts colour runs, which decides how the shape is
 * created, and the second builds the primitives, with facet_rgb choosing colours under that same
 * count. Point indices are checked against the point count before coordinates are read, so a bad
 * facet is dropped without stopping the rest.
 */
#include "jt/geometry/jt_shapes.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/solid_facet.h"
#include "brep/facet/triangulate.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_projection.h"
#include "jt/geometry/fsol_relabel.h"
#include "jt/geometry/jt_writers.h"
#include "jt/geometry/texture_images.h"
#include "parasolid/builder/external_gco.h"
#include "platform/jt/jtk.h"

int (*jt_shape_material_lookup)(gco_block* block, int gco_id, JtkMaterial** material) = nullptr;

namespace {

struct rgb {
  float c[3] = {0.0f, 0.0f, 0.0f};
};

rgb packed_rgb(int value) {
  double r = 0, g = 0, b = 0;
  convert_colour(100, value, &r, &g, &b);
  return rgb{{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)}};
}

JtkMaterial* material_of(gco_block* block, int gco_id) {
  JtkMaterial* m = nullptr;
  // A nonzero return discards whatever the lookup stored, and an unconnected lookup leaves null,
  // so callers see either a usable material or none.
  if (jt_shape_material_lookup && jt_shape_material_lookup(block, gco_id, &m) != 0) m = nullptr;
  return m;
}

// The colour runs of a facet walk: count and the last run's colour.
template <class Colour>
void colour_runs(int n, Colour colour_of, int solid_colour, int* count, int* last) {
  *count = 0;
  *last = -1;
  // Runs are counted, not distinct colours: facets coloured 5, 5, none, 5, 7, 5 give count 3 and
  // last 5. The callers only tell 0, 1 and more apart, and with count 1 the last colour is the
  // only one in use.
  for (int i = 0; i < n; ++i) {
    const int c = colour_of(i);
    // Colour 0 is black, a colour of its own: only "no colour" leaves the run as it is.
    if (c == FSOL_NO_FACET_COLOUR || c == *last) continue;
    ++*count;
    *last = c;
  }
  progress_debug("Fsol No. of Facet Colours %d Facet Colour %d Solid Colour %d\n", *count, *last, solid_colour);
}

// The colour a facet carries: none with count 0; the solid RGB for "no colour" or the solid
// colour itself (none when the solid colour is not known); else its own.
bool facet_rgb(int count, int facet_colour, int solid_colour, bool solid_known, const rgb& solid, rgb* out) {
  // The callers create the shape from this same count, so with count 0 a facet must not bring a
  // colour even if its record or the solid has one.
  if (count == 0) return false;
  if (facet_colour == FSOL_NO_FACET_COLOUR || facet_colour == solid_colour) {
    if (!solid_known) return false;
    *out = solid;
    return true;
  }
  *out = packed_rgb(facet_colour);
  return true;
}

// The first loop of a loop list: its point indices, bounded by the list.
std::vector<int> first_loop(int nloops, const int32_t* loops, int loops_len) {
  std::vector<int> out;
  if (nloops == 0 || !loops || loops_len < 1) return out;
  // The list starts with the loop's point count, followed by its indices: 3, 7, 8, 9 gives 7, 8,
  // 9. A count larger than the list is cut short, so a count of 5 in a list of length 4 gives
  // three indices. Further loops are not read.
  const int c = loops[0];
  for (int k = 0; k < c && 1 + k < loops_len; ++k) out.push_back(loops[1 + k]);
  return out;
}

struct map_kind {
  const char* name;
  int type;
  int mode;
};
// The type goes to createTexImage and the mode to setTextureMode. Names are compared exactly, case
// included, and a kind that is not listed here makes add_textures skip the image.
constexpr map_kind kMapKinds[] = {
    {"diffuse", 2, 2}, {"transparency", 2, 6}, {"normal", 4, 6},
    {"emissive", 2, 6}, {"ambient", 2, 6},     {"specular", 13, 5},
};

struct split_path {
  std::string folder, base, ext;
  bool has_folder = false;
};

split_path split(const std::string& path) {
  split_path out;
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  char *folder = nullptr, *base = nullptr, *ext = nullptr;
  // A path that cannot be split gives empty parts and no folder. The parts are copied into
  // strings, so the result does not depend on the local buffer.
  if (split_file_path(buf.data(), &folder, &base, &ext) != 0) return out;
  if (folder) {
    out.folder = folder;
    out.has_folder = true;
  }
  if (base) out.base = base;
  if (ext) out.ext = ext;
  return out;
}

std::string file_name(const split_path& p) { return p.ext.empty() ? p.base : p.base + "." + p.ext; }

std::string join(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name; putting a slash in front of it would turn a relative name
  // into one at the root.
  return folder.empty() ? name : folder + "/" + name;
}

bool exists(const std::string& path) { return !path.empty() && util_file_exists(path.c_str()) == 1; }

void add_image(JtkShape* shape, JtkTexImageDescription* d, JtkTexImage* image, const map_kind& k, int* channel) {
  image->setChannel(*channel);
  image->setImageDescription(d);
  image->setTextureMode(k.mode);
  shape->addTexImage(image);
  // The channel advances only when an image was really added, so images skipped in add_textures
  // leave no gap in the channel numbers.
  ++*channel;
}

void add_textures(gco_block* block, int gco_id, JtkShape* shape) {
  int channel = 0;
  int index = -1;
  // The search starts at -1 and the lookup moves index on to the attribute it found, so each
  // continue below goes on with the next texture map.
  while (find_next_attribute(block, gco_id, FSOL_ATTR_TEXTURE_MAP, &index) == 0) {
    std::vector<std::string> texts;
    int n = 2;
    get_attr_texts(block, gco_id, index, &n, texts);
    if (texts.empty() || texts[0].empty()) continue;
    const std::string& path = texts[0];
    // The first text is the image path and the second its kind; an attribute with the path alone
    // counts as a diffuse map.
    const std::string kind = texts.size() > 1 ? texts[1] : "diffuse";
    std::string tried;
    std::string file = find_texture_file(path, translated_gco_path(), &tried);
    if (file.empty()) {
      progress_info("Texture Image File %s not found (tried %s)\n", path.c_str(), tried.c_str());
      continue;
    }
    // Only an image found under its recorded path is converted. When the conversion fails, file
    // still names the original, which is then tried as it is.
    if (file == path && jt_options.rmq24_images) {
      progress_info("Convert RMQ-24 : %s\n", path.c_str());
      std::string copy;
      if (convert_rmq24_image(path.c_str(), copy) == 0) file = copy;
    }
    progress_info("Adding Texture Image File : %s\n", file.c_str());
    const map_kind* k = nullptr;
    for (const map_kind& m : kMapKinds)
      if (kind == m.name) k = &m;
    if (!k) {
      progress_info("Text Map of unexpected type - %s\n", kind.c_str());
      continue;
    }
    JtkTexImage* image = JtkEntityFactory::createTexImage(k->type);
    progress_info("Generate Image Description for [%s]\n", file.c_str());
    JtkTexImageDescription* d = JtkEntityFactory::createTexImageDescription(JtkString(file.c_str()));
    // Image and description are made separately, so when one is missing the other must be released
    // on its own.
    if (!image) {
      progress_error("Unable to add image \"%s\" to JT Shape\n", file.c_str());
      if (d) d->unref();
      continue;
    }
    if (d) {
      add_image(shape, d, image, *k, &channel);
      continue;
    }
    progress_error("Unable to add image \"%s\" to JT Shape\n", file.c_str());
    // With no description for the file, an image of the same base name next to the recorded path
    // is tried: for maps/wood.tga first maps/wood.jpg, then maps/wood.png. The recorded path is
    // used here, not the place where the file was found, and a path without a folder has no second
    // choice.
    const split_path p = split(path);
    std::string other;
    if (p.has_folder) {
      for (const char* e : {".jpg", ".png"}) {
        const std::string c = join(p.folder, p.base + e);
        if (exists(c)) {
          other = c;
          break;
        }
      }
    }
    if (other.empty()) {
      image->unref();
      continue;
    }
    d = JtkEntityFactory::createTexImageDescription(JtkString(other.c_str()));
    if (!d) {
      progress_error("Create the Image Description as default !\n");
      d = JtkEntityFactory::createTexImageDescription();
    }
    if (d) {
      add_image(shape, d, image, *k, &channel);
    } else {
      progress_error("Unable to add image \"%s\" to JT Shape\n", other.c_str());
      image->unref();
    }
  }
}

// Whether a facet is other than one loop of three points.
bool needs_triangles(const gco::fsol* f) {
  // A loop count of -1 is treated like 1, and a facet with no loops asks for nothing. One loop of
  // three points gives false; one loop of four points, two loops, or a loop list without even a
  // count gives true.
  for (int i = 0; i < f->nfac; ++i) {
    const gco::fsol_facet& x = f->facets[i];
    if (x.nloops > 1 || x.nloops < -1) return true;
    if (x.nloops != 0 && (x.loops_len < 1 || x.loops[0] != 3)) return true;
  }
  return false;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit normal of the face's surface a little way from p towards q, inside the facet: the
// surface's limit normal at p from the facet's side, even where p is a pole or a collapsed
// corner. False when the surface gives none there.
bool surface_normal_towards(gco_block* block, int surface, const double* p, const double* q, double* out) {
  double near[3], span = 0;
  for (int k = 0; k < 3; ++k) {
    // One thousandth of the way to q is far enough to leave a pole and close enough for the limit
    // normal. With p at the origin and q at (10, 0, 0) the point is (0.01, 0, 0), and the
    // projection tolerance is 1e-5.
    near[k] = p[k] + 1e-3 * (q[k] - p[k]);
    span += (q[k] - p[k]) * (q[k] - p[k]);
  }
  span = std::sqrt(span);
  // Written as a negated comparison so that a NaN span is refused as well as a zero one.
  if (!(span > 0)) return false;
  double e[9], uv[2] = {0, 0};
  if (project_point_to_surface(near, block, surface, 1e-6 * span, 0, 1, e, uv) != 0) return false;
  // The cross product of the two surface tangents that the projection returned in e[3..5] and
  // e[6..8].
  const double n[3] = {e[4] * e[8] - e[5] * e[7], e[5] * e[6] - e[3] * e[8], e[3] * e[7] - e[4] * e[6]};
  const double len = std::sqrt(dot3(n, n)), scale = dot3(e + 3, e + 3) + dot3(e + 6, e + 6);
  // The length is compared with the squared tangent lengths, so scaling both tangents by one
  // factor does not change the outcome. Parallel or vanishing tangents fail here, before the
  // division by len.
  if (!(len > 1e-12 * scale)) return false;
  for (int k = 0; k < 3; ++k) out[k] = n[k] / len;
  return true;
}

// Where the surface of a face degenerates (a pole, a collapsed corner) the facets carry for
// the vertex the facet's own normal, on either side, or one from beyond the point. Such a
// vertex, and one whose normal turns from its facet by a right angle or more, takes the
// surface's limit normal from inside the facet, on the facet's side. The side is the
// normal of the facet's points, turned to agree with the vertex normals the surface gave; a
// facet nearly edge-on to those is left as it is.
void mend_degenerate_vertex_normals(gco_block* block, int face_id, face_facet_data* d) {
  const auto* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  // On a plane the normal is the same everywhere and there is no degenerate point to mend.
  if (!f || gco_slot_type(block, f->surfid) == GCO_PLANE) return;
  for (int i = 0; i < d->nfacets; ++i) {
    facet& x = d->facets[i];
    if (x.nloops == 0 || x.loops.empty()) continue;
    const int m = x.loops[0];
    if (m < 3 || static_cast<int>(x.loops.size()) < 1 + m || static_cast<int>(x.vertex_normals.size()) < 3 * m) continue;
    bool inside = true;
    // All indices are checked before the loops below form pointers into the points from them.
    for (int j = 0; j < m && inside; ++j) inside = x.loops[1 + j] >= 0 && x.loops[1 + j] < d->npts;
    if (!inside) continue;
    // Own: the vertex carries the facet's normal (either way), not one the surface gave.
    auto own = [&x](int j) {
      const double* n = &x.vertex_normals[3 * j];
      // True when the two directions agree or oppose within a relative 1e-9. A vertex normal of
      // length zero passes too, since both sides are then 0, and so counts as one the surface did
      // not give.
      return std::fabs(dot3(n, x.normal)) >= (1 - 1e-9) * std::sqrt(dot3(n, n) * dot3(x.normal, x.normal));
    };
    double given[3] = {0, 0, 0}, all[3] = {0, 0, 0}, centre[3] = {0, 0, 0}, area[3] = {0, 0, 0};
    bool curved = false;
    const double* o = &d->points[3 * x.loops[1]];
    for (int j = 0; j < m; ++j) {
      const double* n = &x.vertex_normals[3 * j];
      const double* p = &d->points[3 * x.loops[1 + j]];
      const double* q = &d->points[3 * x.loops[1 + (j + 1) % m]];
      const bool given_here = !own(j);
      // One vertex whose normal differs from the facet's shows that the surface bends here, which
      // makes the vertices carrying the facet's own normal suspect. When no vertex differs, as on
      // a flat stretch, only normals pointing against the side are replaced.
      curved = curved || given_here;
      // From the first point: far from the origin a small facet keeps its digits.
      const double a[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]}, b[3] = {q[0] - o[0], q[1] - o[1], q[2] - o[2]};
      // Adds up to twice the facet's area vector. In a triangle only j = 1 contributes, because in
      // the other two terms one end is the first point itself and its difference is zero.
      area[0] += a[1] * b[2] - a[2] * b[1];
      area[1] += a[2] * b[0] - a[0] * b[2];
      area[2] += a[0] * b[1] - a[1] * b[0];
      for (int k = 0; k < 3; ++k) {
        if (given_here) given[k] += n[k];
        all[k] += n[k];
        centre[k] += p[k] / m;
      }
    }
    // The side: the facet's own normal (from its points) turned towards the normals given.
    const double* towards = curved ? given : all;
    // This is the product of both lengths and the cosine of the angle between them. The test below
    // needs a cosine above 0.1 in size, so a facet within about 5.7 degrees of edge-on is left
    // alone, and so is one with a zero area or a zero normal sum.
    const double along = dot3(area, towards);
    // A sliver edge-on to the surface has no side to tell.
    if (!(std::fabs(along) > 0.1 * std::sqrt(dot3(area, area) * dot3(towards, towards)))) continue;
    double side[3];
    for (int k = 0; k < 3; ++k) side[k] = along < 0 ? -area[k] : area[k];
    // The sums that fixed the side are complete before this loop, so replacing one vertex normal
    // does not influence the decision for the next.
    for (int j = 0; j < m; ++j) {
      double* n = &x.vertex_normals[3 * j];
      const bool against = dot3(n, side) <= 0;
      if (!against && !(curved && own(j))) continue;
      double limit[3];
      // The step goes towards the mean of the facet's corners, so the sampled normal comes from
      // this facet's part of the surface and not from beyond the pole.
      if (surface_normal_towards(block, f->surfid, &d->points[3 * x.loops[1 + j]], centre, limit)) {
        // The direction of the surface normal depends on its parameters, not on the facet, so it
        // is turned to the facet's side.
        const double sign = dot3(limit, side) < 0 ? -1.0 : 1.0;
        for (int k = 0; k < 3; ++k) n[k] = sign * limit[k];
      } else if (against) {
        // Without a surface normal, a vertex pointing the wrong way takes the facet's direction,
        // while one that merely carries the facet's normal keeps it. The length is not zero, since
        // a zero area was skipped above.
        const double len = std::sqrt(dot3(side, side));
        for (int k = 0; k < 3; ++k) n[k] = side[k] / len;
      }
    }
  }
}

}  // namespace

int shape_solid_colour(gco_block* block, int gco_id) {
  int32_t system = 0, number = 0;
  // Callers test the result for 0 or more, so -1 means no colour attribute, while colour 0 still
  // counts as known.
  if (get_colour_attr(block, gco_id, &system, &number) != 0) return -1;
  return number;
}

std::string find_texture_file(const std::string& path, const std::string& gco_path, std::string* tried) {
  std::string seen;
  // Notes each candidate before testing it, so the list for the log is complete whether or not a
  // file is found.
  auto look = [&seen](const std::string& c) {
    if (!seen.empty()) seen += ", ";
    seen += c;
    return exists(c);
  };
  std::string found;
  const split_path image = split(path);
  if (look(path)) {
    found = path;
  } else if (!gco_path.empty()) {
    // With the image x/wood.png and the GCO file /data/car.gco, the places tried are x/wood.png,
    // /data/wood.png and /data/car/wood.png, in that order; the first that exists wins. Without a
    // GCO path only the first is tried.
    const split_path gco = split(gco_path);
    const std::string name = file_name(image);
    const std::string first = join(gco.has_folder ? gco.folder : "", name);
    if (look(first)) {
      found = first;
    } else {
      const size_t dot = gco_path.find_last_of('.');
      const size_t sep = gco_path.find_last_of("/\\");
      // A dot counts as the start of an extension only after the last separator: /data.v2/car
      // keeps its whole path, where cutting at the last dot would leave /data.
      const std::string stem =
          dot != std::string::npos && (sep == std::string::npos || dot > sep) ? gco_path.substr(0, dot) : gco_path;
      const std::string second = join(stem, name);
      if (look(second)) found = second;
    }
  }
  if (tried) *tried = seen;
  return found;
}

int fsol_to_shapes(gco_block* block, int gco_id, int solid_colour, JtkPart* part, JtkMaterial* material) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  gco::fsol* f = gco_record_by_rec_type<gco::fsol>(block, gco_id, GCO_FSOL);
  if (!slot || !f) {
    progress_error("ERROR : Fsol GCO Id %d holds no facetted solid\n", gco_id);
    return -1;
  }
  const int size = jt_options.max_shape_size > 0 ? jt_options.max_shape_size : 500000;
  const int layout = get_fsol_vertex_layout(slot);
  // Counts the facets that could not be written. The solid goes on without them, and WR_Fsol_to_JT
  // turns any result other than 0 into status -1.
  int lost = 0;
  // A facet of fewer than three points has no area to write (the triangulation drops it).
  for (int i = 0; i < f->nfac; ++i)
    if (first_loop(f->facets[i].nloops, f->facets[i].loops, f->facets[i].loops_len).size() < 3) {
      progress_error("ERROR : Fsol GCO Id %d facet %d has fewer than 3 points\n", gco_id, i);
      ++lost;
    }
  // Above the shape size the facets stay as they are, unless a facet is no triangle: a
  // polygon set writes three points a facet, so a larger facet would lose its area.
  if (layout == 0 && (f->nfac < size || needs_triangles(f))) {
    // The value -1.0 marks a tolerance nobody has set. The options are global, so the 0.001 stays
    // in force for the solids that follow.
    if (brep_options.surface_facet_tol == -1.0) brep_options.surface_facet_tol = 0.001;
    progress_debug("Processing Type 0 Fsol GCO Id %d\n", gco_id);
    if (triangulate_fsol_facets(f) != 0) {
      progress_warn("triangulating FCETSOL GCO Id %d, face may be omitted\n", gco_id);
      ++run_status.write_warning;
    }
  }
  const bool solid_known = solid_colour >= 0;
  rgb solid;
  if (solid_known) solid = packed_rgb(solid_colour);
  int count = 0, last = -1;
  // The triangulation works on the record itself, so colours and facet count are read only after
  // it.
  colour_runs(f->nfac, [f](int i) { return f->facets[i].facet_attr; }, solid_colour, &count, &last);
  int solid_value = solid_colour;
  bool known = solid_known;
  // A single facet colour without a material replaces the solid's colour: with solid colour 12 and
  // one run of colour 30, uncoloured facets become 30 as well. With a material, a single colour
  // gives way to it. With no facet colour and no material, a known solid colour raises count to 1,
  // so that facet_rgb hands it to the facets. With several colours the facets keep their own,
  // material or not.
  if (count == 1 && last >= 0 && !material) {
    solid_value = last;
    solid = packed_rgb(last);
    known = true;
  } else if (count == 1 && material) {
    count = 0;
  } else if (count == 0 && solid_known && !material) {
    count = 1;
  }
  int textures = 0;
  if (layout == 2) {
    int index = -1;
    while (find_next_attribute(block, gco_id, FSOL_ATTR_TEXTURE_MAP, &index) == 0) ++textures;
  }
  const int n = fsol_position_count(layout, f->npts);
  int calls = 0;
  // Each pass fills one shape with at most size facets: 1,200,000 facets at size 500,000 give the
  // ranges 0 to 499,999, 500,000 to 999,999 and 1,000,000 to 1,199,999.
  for (int s = 0; s < f->nfac; s += size) {
    const int e = f->nfac - s > size ? s + size : f->nfac;
    JtkVertexShape* shape = nullptr;
    if (layout == 0) {
      progress_info("Processing Type 0 Fsol GCO Id %d Triangles %d to %d as PolygonSet Shape\n", gco_id, s, e - 1);
      shape = JtkEntityFactory::createPolygonSet(2, count > 0 ? 2 : 0, 0);
    } else {
      progress_info("Processing Type %d Fsol GCO Id %d Triangles %d to %d as TriStripSet Shape\n", layout, gco_id, s,
                    e - 1);
      if (layout == 2 && textures > 0)
        shape = JtkEntityFactory::createTriStripSet(1, 0, 1);
      else if (count > 0)
        shape = JtkEntityFactory::createTriStripSet(1, 1, 1, layout == 2 ? 1 : 0);
      else
        shape = JtkEntityFactory::createTriStripSet(1, 0, layout == 2 ? 1 : 0);
    }
    // Only this shape's range is lost; the next range gets a shape of its own and is still
    // written.
    if (!shape) {
      progress_error("ERROR : Creating shape for Fsol GCO Id %d\n", gco_id);
      lost += e - s;
      continue;
    }
    for (int i = s; i < e; ++i) {
      const gco::fsol_facet& x = f->facets[i];
      rgb c;
      const bool has = facet_rgb(count, x.facet_attr, solid_value, known, solid, &c);
      const std::vector<int> loop = first_loop(x.nloops, x.loops, x.loops_len);
      // An empty loop passes this check and is left out by the size test further down, so that it
      // is not counted as lost a second time.
      bool inside = true;
      for (int p : loop)
        if (p < 0 || p >= n) inside = false;
      if (!inside) {
        progress_error("ERROR : Fsol GCO Id %d facet %d names a point outside the solid\n", gco_id, i);
        ++lost;
        continue;
      }
      ++calls;
      if (loop.size() < 3) continue;  // counted as lost before the triangulation
      if (layout == 0) {
        float v[9], nrm[3];
        for (int k = 0; k < 3; ++k)
          for (int d = 0; d < 3; ++d) v[3 * k + d] = static_cast<float>(f->points[3 * loop[k] + d]);
        for (int d = 0; d < 3; ++d) nrm[d] = static_cast<float>(x.normal[d]);
        if (shape->addPrimitive(v, 9, nrm, 3, has ? c.c : nullptr, has ? 3 : 0) != 1) ++lost;
        continue;
      }
      const int m = static_cast<int>(loop.size());
      // The points array holds the positions first, then the normals, then for layout 2 the
      // texture coordinates, each in steps of three. With n = 100, point 7 has its position at 21,
      // its normal at 321 and its texture pair at 621. That is why the index was checked against n
      // and not against the length of the whole array.
      std::vector<float> v, nrm, uv;
      for (int p : loop) {
        for (int d = 0; d < 3; ++d) v.push_back(static_cast<float>(f->points[3 * p + d]));
        for (int d = 0; d < 3; ++d) nrm.push_back(static_cast<float>(f->points[3 * (n + p) + d]));
        if (layout == 2)
          for (int d = 0; d < 2; ++d) uv.push_back(static_cast<float>(f->points[3 * (2 * n + p) + d]));
      }
      const float* t = layout == 2 ? uv.data() : nullptr;
      const int nt = layout == 2 ? 2 * m : 0;
      int r;
      if (count > 0) {
        const std::vector<int> flags(m, 0);
        r = shape->addPrimitive(v.data(), 3 * m, flags.data(), nrm.data(), 3 * m, has ? c.c : nullptr, has ? 3 : 0, t,
                                nt);
      } else {
        r = shape->addPrimitive(v.data(), 3 * m, nrm.data(), 3 * m, has ? c.c : nullptr, has ? 3 : 0, t, nt);
      }
      if (r != 1) {
        progress_error("ERROR : Adding primitive for Fsol GCO Id %d\n", gco_id);
        ++lost;
      }
    }
    part->addShape(shape, 0);
    // Material and textures belong to a shape, so a solid split into several shapes gets them
    // again on each one.
    if (material) shape->setMaterial(material);
    if (layout == 2) add_textures(block, gco_id, shape);
  }
  progress_info("Completed Fsol GCO Id %d Calls %d\n", gco_id, calls);
  return lost;
}

JtkPolygonSet* brep_to_polygon_set(gco_block* block, int gco_id, int solid_colour, int* omitted) {
  if (omitted) *omitted = 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  gco::bsolid* b = gco_record_by_rec_type<gco::bsolid>(block, gco_id, GCO_BSOLID);
  if (!slot || !b || !slot->header) return nullptr;
  const int type = jt_relabelled_type(gco_id);
  // The header receives the type kept by the relabelling, or, when there is none, 26 or 27
  // depending on complet. This happens before the first face is facetted, and the type stays in
  // the slot afterwards.
  slot->header->type = static_cast<decltype(slot->header->type)>(type >= 0 ? type : (b->complet == 0 ? 26 : 27));
  // The limits are scaled by the units factor: at 1000 a tolerance below 1e-11 is replaced by
  // 1e-4. The factor is used only when positive, which also avoids a division by zero. An unset
  // tolerance of -1.0 falls below either limit.
  const double uf = run_options.units_factor;
  if (brep_options.surface_facet_tol < (uf > 0.0 ? 1e-8 / uf : 1e-8))
    brep_options.surface_facet_tol = uf > 0.0 ? 0.1 / uf : 0.1;
  progress_debug("Processing Brep GCO Id %d as a Facetted Solid\n", gco_id);
  const rgb solid = solid_colour >= 0 ? packed_rgb(solid_colour) : rgb{{1.0f, 1.0f, 1.0f}};
  JtkPolygonSet* set = JtkEntityFactory::createPolygonSet(2, 3, 0);
  if (!set) return nullptr;
  const int faces = bsolid_face_count(b);
  for (int k = 0; k < faces; ++k) {
    const int face = b->faceid[k];
    rgb c = solid;
    int32_t system = 0, number = 0;
    // A face's own colour goes before the solid's, and white is used when neither has one.
    if (get_colour_attr(block, face, &system, &number) == 0) c = packed_rgb(number);
    face_facet_data d;
    init_facet_data(&d);
    // A face the facetter refuses is lost alone: the faces after it are still written.
    if (facet_brep_face(block, face, &d) != 0) {
      progress_error("Error in processing face %d of solid %d\n", face, gco_id);
      free_facet_data(&d);
      if (omitted) ++*omitted;
      continue;
    }
    progress_debug("Created %d facets for GCO Face %d\n", d.nfacets, face);
    // Must come before the winding test below, which reads the vertex normals changed here.
    mend_degenerate_vertex_normals(block, face, &d);
    // Counts the facets the set accepted. A face that was facetted but yields none is reported as
    // omitted, just like one the facetter refused.
    int added = 0;
    for (int i = 0; i < d.nfacets; ++i) {
      const facet& x = d.facets[i];
      if (x.nloops == 0 || x.loops.empty()) continue;
      const int m = x.loops[0];
      if (m < 3 || static_cast<int>(x.loops.size()) < 1 + m) continue;
      // Holds corner positions within the loop, not point indices, so that reversing it keeps each
      // vertex normal with its point.
      std::vector<int> order;
      bool inside = true;
      for (int j = 0; j < m && inside; ++j) {
        const int p = x.loops[1 + j];
        inside = p >= 0 && p < d.npts;
        order.push_back(j);
      }
      if (!inside) continue;
      // The winding follows the face's normal (the surface normals at the vertices, else the
      // facet's): a sliver the facetter gave the other way round would show its back.
      const bool per_vertex = static_cast<int>(x.vertex_normals.size()) >= 3 * m;
      double area[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
      for (int j = 0; j < m; ++j) {
        const double* a = &d.points[3 * x.loops[1 + j]];
        const double* e = &d.points[3 * x.loops[1 + (j + 1) % m]];
        // Sums to twice the loop's area vector. A unit square running counter-clockwise seen from
        // +z gives (0, 0, 2); four vertex normals along -z add up to (0, 0, -4), the product is
        // -8, and the corners are reversed. A product of exactly 0 keeps the given order.
        area[0] += a[1] * e[2] - a[2] * e[1];
        area[1] += a[2] * e[0] - a[0] * e[2];
        area[2] += a[0] * e[1] - a[1] * e[0];
        for (int k = 0; k < 3; ++k) normal[k] += per_vertex ? x.vertex_normals[3 * j + k] : x.normal[k];
      }
      if (area[0] * normal[0] + area[1] * normal[1] + area[2] * normal[2] < 0)
        std::reverse(order.begin(), order.end());
      std::vector<float> v, nrm;
      for (int j : order) {
        const int p = x.loops[1 + j];
        for (int e = 0; e < 3; ++e) v.push_back(static_cast<float>(d.points[3 * p + e]));
        for (int e = 0; e < 3; ++e)
          nrm.push_back(static_cast<float>(per_vertex ? x.vertex_normals[3 * j + e] : x.normal[e]));
      }
      if (set->addPrimitive(v.data(), 3 * m, nrm.data(), 3 * m, c.c, 3) == 1) ++added;
    }
    free_facet_data(&d);
    if (added == 0) {
      progress_error("Error in processing face %d of solid %d\n", face, gco_id);
      if (omitted) ++*omitted;
    }
  }
  progress_debug("Completed Brep GCO Id %d\n", gco_id);
  return set;
}

void fsol2_to_tristrip_set(gco_block* block, int gco_id, int solid_colour, JtkPart* part, JtkMaterial* material) {
  gco::fsol2* f = gco_record_by_rec_type<gco::fsol2>(block, gco_id, GCO_FSOL2);
  if (!f) return;
  const clock_t t0 = clock();
  int count = 0, last = -1;
  colour_runs(f->nfac, [f](int i) { return f->facets[i].colour; }, solid_colour, &count, &last);
  bool known = false;
  int solid_value = solid_colour;
  rgb solid;
  // Here the material plays no part in the choice of colour: a single facet colour becomes the
  // solid's colour, and otherwise a known solid colour is used, with count raised to 1 if no facet
  // has one.
  if (count == 1 && last >= 0) {
    solid_value = last;
    solid = packed_rgb(last);
    known = true;
  } else if (solid_colour >= 0) {
    solid = packed_rgb(solid_colour);
    known = true;
    if (count == 0) count = 1;
  }
  JtkVertexPool* pool = nullptr;
  if (jt_options.vertex_pool) {
    const int none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    pool = JtkEntityFactory::createVertexPool(1, 0, none);
  }
  progress_info("Processing Fsol2 GCO Id %d as %d Faces and %d Facets \n", gco_id, f->n_groups, f->nfac);
  JtkTessAssociation* association = JtkEntityFactory::createTessAssociation();
  JtkTriStripSet* shape;
  if (count == 0)
    shape = JtkEntityFactory::createTriStripSet(1, 1, 0, 0);
  else if (pool)
    shape = JtkEntityFactory::createTriStripSet(pool);
  else if (jt_options.vertex_flag)
    shape = JtkEntityFactory::createTriStripSet(1, 1, 1, 0);
  else
    shape = JtkEntityFactory::createTriStripSet(1, 2, 0);
  if (!shape) {
    progress_error("ERROR : Creating shape for Fsol2 GCO Id %d\n", gco_id);
    if (association) association->unref();
    if (pool) pool->unref();
    return;
  }
  // Has to follow the choice of shape above: with count 0 the shape was created without the pool,
  // even if one exists, and must be given plain vertices.
  const bool use_pool = pool && count != 0;
  // Processor time per phase, printed as raw clock ticks. The clock is read again between phases
  // so that none is counted twice; the value in inner brackets is the whole run, including what
  // lies between them.
  clock_t gather = 0, pooling = 0, adding = 0, asking = 0;
  const clock_t setup = clock() - t0;
  // Entry g is the first primitive of group g, and the extra last entry closes the final group.
  // Groups adding 4, 0 and 3 primitives give 0, 4, 4, 7, so the third group owns 4 to 6. Without
  // the fsol_faces option the entries stay 0 and are not used.
  std::vector<int> table(f->n_groups + 1, 0);
  int primitives = 0, calls = 0;
  for (int g = 0; g < f->n_groups; ++g) {
    table[g] = primitives;
    const gco::fsol2_group& group = f->groups[g];
    for (int k = 0; k < group.n_facets && group.facet_ids; ++k) {
      const int id = group.facet_ids[k];
      if (id < 0 || id >= f->nfac) continue;
      const gco::fsol2_facet& x = f->facets[id];
      clock_t t = clock();
      rgb c;
      const bool has = facet_rgb(count, x.colour, solid_value, known, solid, &c);
      if (has) progress_debug("Facet Colour R=%f G=%f B=%f \n", c.c[0], c.c[1], c.c[2]);
      const std::vector<int> loop = first_loop(x.nloops, x.loops, x.loops_len);
      std::vector<float> v, nrm;
      auto put = [&](int p) {
        for (int d = 0; d < 3; ++d) v.push_back(static_cast<float>(f->points[3 * p + d]));
        for (int d = 0; d < 3; ++d) nrm.push_back(static_cast<float>(f->normals[3 * p + d]));
      };
      bool inside = !loop.empty();
      for (int p : loop)
        if (p < 0 || p >= f->npts) inside = false;
      if (!inside) continue;
      // Shape 3 lists its points as a fan, which is written as a strip by returning to the first
      // point after each other one: a, b, c, d becomes a, b, a, c, a, d, a. Its real triangles are
      // b a c and c a d; those between them repeat a point and have no area.
      for (size_t j = 0; j < loop.size(); ++j) {
        put(loop[j]);
        if (x.shape == 3 && j > 0) put(loop[0]);
      }
      const int m = static_cast<int>(v.size() / 3);
      gather += clock() - t;
      t = clock();
      if (use_pool) {
        const rgb pc = known ? solid : rgb{};
        int first = -1;
        const int pooled = pool->addVertices(v.data(), 3 * m, nrm.data(), 3 * m, pc.c, 3, first);
        pooling += clock() - t;
        t = clock();
        if (pooled == 1) {
          std::vector<int> idx(m);
          // The pool reports where the new vertices start and they follow one another: first 40
          // with m = 3 gives 40, 41, 42. Points shared between facets are added again for each
          // facet.
          for (int j = 0; j < m; ++j) idx[j] = first + j;
          shape->addPrimitive(idx.data(), m);
        }
      } else if (jt_options.vertex_flag) {
        const std::vector<int> flags(m, 0);
        shape->addPrimitive(v.data(), 3 * m, flags.data(), nrm.data(), 3 * m, has ? c.c : nullptr, has ? 3 : 0,
                            nullptr, 0);
        ++calls;
      } else {
        shape->addPrimitive(v.data(), 3 * m, nrm.data(), 3 * m, has ? c.c : nullptr, has ? 3 : 0);
        ++calls;
      }
      adding += clock() - t;
    }
    if (jt_options.fsol_faces) {
      const clock_t t = clock();
      // The shape itself is asked, because facets skipped above or refused by the toolkit would
      // make a count of the calls drift from the real primitive indices.
      primitives = shape->numPrimitives();
      asking += clock() - t;
    }
  }
  const clock_t t_end = clock();
  table[f->n_groups] = primitives;
  if (material) shape->setMaterial(material);
  part->addShape(shape, 0);
  if (jt_options.fsol_faces && association) {
    for (int g = 0; g < f->n_groups; ++g) {
      JtkTessGroup* group = JtkEntityFactory::createTessGroup();
      if (!group) continue;
      group->setShape(shape);
      for (int p = table[g]; p < table[g + 1]; ++p) group->addPrimitiveIndex(p);
      association->addGroup(group);
      group->unref();  // the association holds it
    }
    if (association->applyToPart(part) != 1)
      progress_error("ERROR : Applying associations for Fsol2 GCO Id %d\n", gco_id);
  }
  // Gives up this function's own references, also when the association was never applied because
  // the option is off.
  if (association) association->unref();
  if (pool) pool->unref();
  const clock_t end = clock() - t_end;
  const long total = static_cast<long>(setup + gather + pooling + adding + asking + end);
  progress_info("Completed Fsol2 GCO Id %d FT %ld PT %ld VP %ld AP %ld NT %ld AS %ld (Total %ld (%ld)) Calls %d \n",
                gco_id, static_cast<long>(setup), static_cast<long>(gather), static_cast<long>(pooling),
                static_cast<long>(adding), static_cast<long>(asking), static_cast<long>(end), total,
                static_cast<long>(clock() - t0), calls);
}

void WR_Fsol_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  if (status) *status = 0;
  const int solid_colour = shape_solid_colour(block, gco_id);
  gco_slot* slot = gco_slot_at(block, gco_id);
  // A solid retyped for tessellated output is told by the relabelling's set, not by its
  // record's second integer, which a facetted solid of fewer than two points shares.
  if (tess_options.tess_output && slot && jt_slot_relabelled(gco_id) &&
      gco_slot_record_kind(slot) == GCO_BSOLID) {
    int omitted = 0;
    JtkPolygonSet* set = brep_to_polygon_set(block, gco_id, solid_colour, &omitted);
    // A missing set, or one the part refused, is recorded as -1, so it reaches the caller in the
    // same way as omitted faces do. A status of -1 can therefore also mean that the part holds the
    // solid with some faces left out.
    if (!set || part->addShape(set, 0) != 1) omitted = -1;
    if (omitted != 0 && status) *status = -1;
    return;
  }
  if (fsol_to_shapes(block, gco_id, solid_colour, part, material_of(block, gco_id)) != 0 && status) *status = -1;
}

void WR_Fsol2_to_JT(gco_block* block, int gco_id, int* status, JtkPart* part) {
  if (status) *status = 0;
  const int solid_colour = shape_solid_colour(block, gco_id);
  fsol2_to_tristrip_set(block, gco_id, solid_colour, part, material_of(block, gco_id));
}
