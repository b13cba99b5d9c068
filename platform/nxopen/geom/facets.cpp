// Facet models (type 139): facets added one by one, adjacencies rebuilt from shared edges.

#include <cmath>
#include <map>
#include <tuple>

#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_geometry.h"

namespace {

// A facet model's payload unpacked: ints {count, done, per facet: n, normals, n adjacencies},
// reals per facet n positions then (normals) n normals.
struct facet {
  int normals = 0;
  // Holds one entry per edge, so its size is also the facet's vertex count. Entry i belongs to the
  // edge from vertex i to vertex i + 1, wrapping to vertex 0.
  std::vector<int> adj;
  std::vector<double> reals;
};

// Walks ints and reals with a cursor each, trusting the stored counts. Ints after the last facet
// are not returned, so a caller that needs them must copy them itself.
std::vector<facet> unpack(const nxk_geom& g) {
  std::vector<facet> out;
  size_t at = 2, r = 0;
  for (int f = 0; f < g.ints[0]; ++f) {
    facet x;
    const int n = g.ints[at];
    x.normals = g.ints[at + 1];
    x.adj.assign(g.ints.begin() + static_cast<long>(at) + 2, g.ints.begin() + static_cast<long>(at) + 2 + n);
    // A triangle takes 9 reals, or 18 with normals.
    const size_t nr = static_cast<size_t>(n) * (x.normals ? 6 : 3);
    x.reals.assign(g.reals.begin() + static_cast<long>(r), g.reals.begin() + static_cast<long>(r + nr));
    at += 2 + static_cast<size_t>(n);
    r += nr;
    out.push_back(std::move(x));
  }
  return out;
}

// Rewrites the whole payload, dropping any ints that followed the facets. fs holds copies, so g
// may be the payload it was unpacked from.
void pack(const std::vector<facet>& fs, int done, nxk_geom* g) {
  g->ints = {static_cast<int>(fs.size()), done};
  g->reals.clear();
  for (const facet& f : fs) {
    g->ints.push_back(static_cast<int>(f.adj.size()));
    g->ints.push_back(f.normals);
    g->ints.insert(g->ints.end(), f.adj.begin(), f.adj.end());
    g->reals.insert(g->reals.end(), f.reals.begin(), f.reals.end());
  }
}

int model_of(nxk_call& c, tag_t model, nxk_object** o, nxk_part** p) {
  c.tag(model);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(model, o, p)) return s;
  return (*o)->type == UF_faceted_model_type ? 0 : NXK_ERR_WRONG_TYPE;
}

}  // namespace

// Takes two passes, because the facet across an edge may come later in the list: the first clears
// the adjacencies and records each directed edge, the second looks up the reverse of each.
void nxk_rebuild_adjacencies(nxk_geom* g) {
  const std::vector<facet> given = unpack(*g);
  // Finds where the per-facet face ids start, if there are any. A triangle and a quadrilateral
  // give 2 + 5 + 6 = 13, so the ids begin at ints[13].
  size_t end = 2;
  for (const facet& f : given) end += 2 + f.adj.size();
  const std::vector<int> face_ids(g->ints.begin() + static_cast<long>(end), g->ints.end());
  std::vector<facet> fs = given;
  // Edges by their end points, exactly as given: the facet that runs an edge one way meets
  // the one that runs it the other way.
  using point = std::tuple<double, double, double>;
  std::map<std::pair<point, point>, std::pair<int, int>> edges;  // (facet, edge index)
  auto vertex = [&](const facet& f, size_t i) {
    return point{f.reals[3 * i], f.reals[3 * i + 1], f.reals[3 * i + 2]};
  };
  for (size_t k = 0; k < fs.size(); ++k) {
    const size_t n = fs[k].adj.size();
    for (size_t i = 0; i < n; ++i) {
      fs[k].adj[i] = UF_FACET_NULL_FACET_ID;
      // When two facets run the same edge the same way, the later one replaces the earlier.
      edges[{vertex(fs[k], i), vertex(fs[k], (i + 1) % n)}] = {static_cast<int>(k), static_cast<int>(i)};
    }
  }
  for (size_t k = 0; k < fs.size(); ++k) {
    const size_t n = fs[k].adj.size();
    for (size_t i = 0; i < n; ++i) {
      // If facet 0 runs A to B and facet 1 runs B to A, each finds the other. The index test keeps
      // a facet from becoming its own neighbour.
      auto it = edges.find({vertex(fs[k], (i + 1) % n), vertex(fs[k], i)});
      if (it != edges.end() && it->second.first != static_cast<int>(k))
        fs[k].adj[i] = it->second.first;
    }
  }
  pack(fs, g->ints[1], g);
  // pack dropped the face ids, so they go back behind the facets in their old order.
  g->ints.insert(g->ints.end(), face_ids.begin(), face_ids.end());
}

int UF_FACET_create_model(tag_t part, tag_t* model) {
  *model = 0;
  nxk_call c("UF_FACET_create_model", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  nxk_object* o = nxk_add_object(p, UF_faceted_model_type, 0);
  o->geom.kind = "FACETS";
  o->geom.ints = {0, 0};
  *model = o->tag;
  return c.done(0);
}

int UF_FACET_add_facet_to_model(tag_t model, int num_vertices, const double vertices[][3],
                                const double normals[][3], const int adjacencies[],
                                int* facet_id) {
  *facet_id = UF_FACET_NULL_FACET_ID;
  nxk_call c("UF_FACET_add_facet_to_model", model);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = model_of(c, model, &o, &p)) return c.done(s);
  c.num(num_vertices);
  // Once the done flag is set the model takes no more facets. Null normals are allowed, null
  // vertices or adjacencies are not.
  if (o->geom.ints[1] || num_vertices < 3 || num_vertices > 1000 || !vertices || !adjacencies)
    return c.done(NXK_ERR_INVALID_ARG);
  // The new facet's id is the count before it is added. Its adjacencies may name just earlier
  // facets or the null id.
  const int count = o->geom.ints[0];
  facet f;
  f.normals = normals ? 1 : 0;
  for (int i = 0; i < num_vertices; ++i) {
    if (adjacencies[i] < UF_FACET_NULL_FACET_ID || adjacencies[i] >= count)
      return c.done(NXK_ERR_INVALID_ARG);
    f.adj.push_back(adjacencies[i]);
    for (int k = 0; k < 3; ++k) f.reals.push_back(vertices[i][k]);
  }
  // Normals follow all the positions, as unpack expects.
  for (int i = 0; normals && i < num_vertices; ++i)
    for (int k = 0; k < 3; ++k) f.reals.push_back(normals[i][k]);
  for (double v : f.reals)
    if (!std::isfinite(v)) return c.done(NXK_ERR_INVALID_ARG);
  // Every check is behind us here, so a refused facet leaves the model as it was.
  std::vector<facet> fs = unpack(o->geom);
  fs.push_back(std::move(f));
  pack(fs, 0, &o->geom);
  p->modified = 1;
  *facet_id = count;
  return c.done(0);
}

int UF_FACET_rebuild_adjacencies(tag_t model) {
  nxk_call c("UF_FACET_rebuild_adjacencies", model);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = model_of(c, model, &o, &p)) return c.done(s);
  if (o->geom.ints[1]) return c.done(NXK_ERR_INVALID_ARG);
  nxk_rebuild_adjacencies(&o->geom);
  p->modified = 1;
  return c.done(0);
}

int UF_FACET_model_edits_done(tag_t model) {
  nxk_call c("UF_FACET_model_edits_done", model);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = model_of(c, model, &o, &p)) return c.done(s);
  // From here on, adding a facet or rebuilding adjacencies returns NXK_ERR_INVALID_ARG. A second
  // call sets the same flag again.
  o->geom.ints[1] = 1;
  p->modified = 1;
  return c.done(0);
}
