// Reading facet models: facets by id, their vertices and normals, faces of a solid's model,
// the models of a solid, and the facetting defaults.

#include <algorithm>
#include <cmath>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// Where each facet's values begin, and the face ids when the model has them.
struct facet_index {
  std::vector<size_t> ints;   // position of the facet's vertex count
  std::vector<size_t> reals;  // position of its first vertex
  std::vector<int> face_ids;  // empty: none
};

// Walks the packed model once. Each facet takes a vertex count, a normals flag and one integer per
// vertex, starting at ints[2]. Two triangles start at 2 and 7 and end at 12. The walk is needed
// because facets differ in size, so none can be reached by its number alone.
facet_index index_of(const nxk_geom& g) {
  facet_index x;
  size_t at = 2, r = 0;
  for (int f = 0; f < g.ints[0]; ++f) {
    x.ints.push_back(at);
    x.reals.push_back(r);
    const size_t n = static_cast<size_t>(g.ints[at]);
    // Each vertex takes three reals, or six with normals. If the first triangle has normals, the
    // second starts at real 18.
    r += n * (g.ints[at + 1] ? 6 : 3);
    at += 2 + n;
  }
  // Whatever follows the last facet is read as face ids, one per facet in facet order, so nothing
  // else may be appended to the integers.
  if (g.ints.size() > at) x.face_ids.assign(g.ints.begin() + static_cast<long>(at), g.ints.end());
  return x;
}

// Shared opening of the model routines. It calls nxk_begin, so callers add their other arguments
// to c first. The returned status still has to go through c.done.
int model_arg(nxk_call& c, tag_t model, nxk_object** o) {
  c.tag(model);
  if (int s = nxk_begin(c)) return s;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(model, o, &p)) return s;
  return (*o)->type == UF_faceted_model_type ? 0 : NXK_ERR_WRONG_TYPE;
}

int facet_arg(const nxk_object& o, int facet_id) {
  return facet_id >= 0 && facet_id < o.geom.ints[0] ? 0 : NXK_ERR_INVALID_ARG;
}

// The model's solid when it lives, else null.
nxk_object* solid_of(const nxk_object& model, const nxk_part& p) {
  // refs[0] is the body's id within the part. A model may outlive its solid, so a missing, dead or
  // otherwise typed object counts as no solid.
  if (model.geom.refs.empty()) return nullptr;
  auto it = p.objects.find(model.geom.refs[0]);
  if (it == p.objects.end() || !it->second->alive || it->second->type != UF_solid_type) return nullptr;
  return it->second.get();
}

// Steps to the facet after *facet_id, starting from -1. With face ids 0 0 1 0 1, cycling face 1
// gives 2, then 4, then UF_FACET_NULL_FACET_ID. On an error *facet_id keeps its value.
int next_facet(const char* routine, tag_t model, int face_id, bool by_face, int* facet_id) {
  nxk_call c(routine, model);
  if (by_face) c.num(face_id);
  c.num(*facet_id);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  const int n = o->geom.ints[0];
  if (*facet_id < -1 || *facet_id >= n) return c.done(NXK_ERR_INVALID_ARG);
  const facet_index x = index_of(o->geom);
  // A model without face ids can't be cycled by face and gives an error, not an empty cycle.
  if (by_face && (face_id < 0 || x.face_ids.empty())) return c.done(NXK_ERR_INVALID_ARG);
  int f = *facet_id + 1;
  while (by_face && f < n && x.face_ids[static_cast<size_t>(f)] != face_id) ++f;
  *facet_id = f < n ? f : UF_FACET_NULL_FACET_ID;
  return c.done(0);
}

// Copies a facet's vertices or normals. The caller's array needs a row for each vertex, a number
// UF_FACET_ask_num_verts_in_facet gives beforehand. The count stays 0 on failure.
int corners(const char* routine, tag_t model, int facet_id, bool normals, int* n_vertices,
            double out[][3]) {
  *n_vertices = 0;
  nxk_call c(routine, model);
  c.num(facet_id);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  if (int s = facet_arg(*o, facet_id)) return c.done(s);
  const facet_index x = index_of(o->geom);
  const size_t at = x.ints[static_cast<size_t>(facet_id)];
  const int n = o->geom.ints[at];
  if (normals && !o->geom.ints[at + 1]) return c.done(NXK_ERR_INVALID_ARG);
  // A facet's normals follow all of its vertices: for a triangle starting at real 18 they begin at
  // 27.
  const size_t r = x.reals[static_cast<size_t>(facet_id)] + (normals ? 3 * static_cast<size_t>(n) : 0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = o->geom.reals[r + 3 * static_cast<size_t>(i) + static_cast<size_t>(k)];
  *n_vertices = n;
  return c.done(0);
}

// The tolerances matter only when specify_surface_tolerance is 1; otherwise their values are
// ignored. A NaN fails the comparison with zero and an infinity fails isfinite.
bool params_valid(const nx_facet_params& p) {
  if (p.max_facet_edges < 3 || (p.specify_surface_tolerance != 0 && p.specify_surface_tolerance != 1))
    return false;
  return !p.specify_surface_tolerance ||
         (p.surface_dist_tolerance > 0 && std::isfinite(p.surface_dist_tolerance) &&
          p.surface_angular_tolerance > 0 && std::isfinite(p.surface_angular_tolerance));
}

}  // namespace

// Appends one face id per facet. Call it once the facets themselves are in g, since index_of takes
// the tail of the integers for the ids.
void nxk_facet_face_ids(int body, const std::vector<int>& faces, const std::vector<int>& face_first,
                        nxk_geom* g) {
  int err = 0;
  const std::vector<int> order = nxk_components(body, PSK_CLASS_FACE, &err);
  // face_first holds the first facet of each face plus a closing end: 0 2 5 gives two facets to
  // faces[0] and three to faces[1]. Comparing f + 1 with the size also copes with an empty list.
  for (size_t f = 0; f + 1 < face_first.size() && f < faces.size(); ++f) {
    const auto it = std::find(order.begin(), order.end(), faces[f]);
    // The id is the face's position among the body's faces, the numbering
    // UF_FACET_ask_face_id_of_solid_face uses too. A face not found there falls back to its
    // position in faces.
    const int id = it == order.end() ? static_cast<int>(f) : static_cast<int>(it - order.begin());
    for (int t = face_first[f]; t < face_first[f + 1]; ++t) g->ints.push_back(id);
  }
}

int UF_FACET_ask_n_facets_in_model(tag_t model, int* n_facets) {
  *n_facets = 0;
  nxk_call c("UF_FACET_ask_n_facets_in_model", model);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  *n_facets = o->geom.ints[0];
  return c.done(0);
}

int UF_FACET_cycle_facets(tag_t model, int* facet_id) {
  // With by_face false the 0 passed as face id is neither recorded nor compared.
  return next_facet("UF_FACET_cycle_facets", model, 0, false, facet_id);
}

int UF_FACET_cycle_facets_in_face(tag_t model, int face_id, int* facet_id) {
  return next_facet("UF_FACET_cycle_facets_in_face", model, face_id, true, facet_id);
}

int UF_FACET_ask_num_verts_in_facet(tag_t model, int facet_id, int* n_vertices) {
  *n_vertices = 0;
  nxk_call c("UF_FACET_ask_num_verts_in_facet", model);
  c.num(facet_id);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  if (int s = facet_arg(*o, facet_id)) return c.done(s);
  *n_vertices = o->geom.ints[index_of(o->geom).ints[static_cast<size_t>(facet_id)]];
  return c.done(0);
}

int UF_FACET_ask_vertices_of_facet(tag_t model, int facet_id, int* n_vertices, double vertices[][3]) {
  return corners("UF_FACET_ask_vertices_of_facet", model, facet_id, false, n_vertices, vertices);
}

int UF_FACET_ask_normals_of_facet(tag_t model, int facet_id, int* n_vertices, double normals[][3]) {
  return corners("UF_FACET_ask_normals_of_facet", model, facet_id, true, n_vertices, normals);
}

int UF_FACET_ask_num_faces(tag_t model, int* n_faces) {
  *n_faces = 0;
  nxk_call c("UF_FACET_ask_num_faces", model);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  const facet_index x = index_of(o->geom);
  // Counts up to the highest id, so a face without facets below it is included: ids 0 0 2 give 3.
  // A model without ids answers 0 and succeeds.
  if (!x.face_ids.empty()) *n_faces = 1 + *std::max_element(x.face_ids.begin(), x.face_ids.end());
  return c.done(0);
}

int UF_FACET_ask_num_facets_in_face(tag_t model, int face_id, int* n_facets) {
  *n_facets = 0;
  nxk_call c("UF_FACET_ask_num_facets_in_face", model);
  c.num(face_id);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  const facet_index x = index_of(o->geom);
  // Missing ids are an error here, while a face id no facet carries simply counts 0.
  if (face_id < 0 || x.face_ids.empty()) return c.done(NXK_ERR_INVALID_ARG);
  *n_facets = static_cast<int>(std::count(x.face_ids.begin(), x.face_ids.end(), face_id));
  return c.done(0);
}

// Returns the id that the model's facets carry for this face, by finding the face's position in
// the solid's kernel face list. This agrees with the stored ids as long as that list keeps the
// order it had when they were written.
int UF_FACET_ask_face_id_of_solid_face(tag_t model, tag_t solid_face, int* face_id) {
  *face_id = -1;
  nxk_call c("UF_FACET_ask_face_id_of_solid_face", model);
  c.tag(solid_face);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  nxk_object* face = nullptr;
  nxk_part* fp = nullptr;
  if (int s = nxk_topo_arg(solid_face, UF_solid_face_subtype, &face, &fp)) return c.done(s);
  // The face's part must hold the model too.
  auto mine = fp->objects.find(o->pid);
  // Ids are only unique within a part, so the object found under the model's id must also be this
  // very model.
  const nxk_object* solid = mine != fp->objects.end() && mine->second.get() == o ? solid_of(*o, *fp) : nullptr;
  // The face must belong to the solid this model refers to, and the model must carry face ids for
  // the answer to mean anything.
  if (!solid || face->body_pid != solid->pid || index_of(o->geom).face_ids.empty())
    return c.done(NXK_ERR_INVALID_ARG);
  int err = 0;
  const std::vector<int> order = nxk_components(solid->ps_body, PSK_CLASS_FACE, &err);
  const auto it = std::find(order.begin(), order.end(), face->ps_topo);
  if (err || it == order.end()) return c.done(NXK_ERR_INVALID_ARG);
  *face_id = static_cast<int>(it - order.begin());
  return c.done(0);
}

namespace {
// A model whose solid is gone gives 0 and success, so callers must test the tag as well as the
// status.
int model_solid(const char* routine, tag_t model, tag_t* solid) {
  *solid = 0;
  nxk_call c(routine, model);
  nxk_object* o = nullptr;
  if (int s = model_arg(c, model, &o)) return c.done(s);
  nxk_part* p = nullptr;
  nxk_object* same = nullptr;
  // Looked up a second time for the part, which model_arg does not hand back.
  nxk_object_of(model, &same, &p);
  if (const nxk_object* b = solid_of(*o, *p)) *solid = b->tag;
  return c.done(0);
}
}  // namespace

int UF_FACET_ask_solid_of_model(tag_t model, tag_t* solid) {
  return model_solid("UF_FACET_ask_solid_of_model", model, solid);
}

int UF_FACET_ask_available_solid(tag_t model, tag_t* solid) {
  return model_solid("UF_FACET_ask_available_solid", model, solid);
}

// Lists the live models that refer to this body, the reverse of solid_of. With none, the array
// stays null and the count 0. Otherwise the array comes from nxk_alloc and passes to the caller;
// nothing here keeps it.
int UF_FACET_ask_models_of_solid(tag_t solid, int* n_models, tag_t** models) {
  *n_models = 0;
  *models = nullptr;
  nxk_call c("UF_FACET_ask_models_of_solid", solid);
  c.tag(solid);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(solid, &b, &p)) return c.done(s);
  if (b->type != UF_solid_type || b->subtype != UF_solid_body_subtype) return c.done(NXK_ERR_WRONG_TYPE);
  std::vector<tag_t> out;
  for (const auto& kv : p->objects) {
    const nxk_object& m = *kv.second;
    if (m.alive && m.type == UF_faceted_model_type && !m.geom.refs.empty() && m.geom.refs[0] == b->pid)
      out.push_back(m.tag);
  }
  if (!out.empty()) {
    *models = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * out.size()));
    std::copy(out.begin(), out.end(), *models);
  }
  *n_models = static_cast<int>(out.size());
  return c.done(0);
}

int UF_FACET_ask_default_parameters(nx_facet_params* params) {
  nxk_call c("UF_FACET_ask_default_parameters");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!params) return c.done(NXK_ERR_INVALID_ARG);
  *params = nxk_state().facet_defaults;
  return c.done(0);
}

int UF_FACET_set_default_parameters(const nx_facet_params* params) {
  nxk_call c("UF_FACET_set_default_parameters");
  if (int s = nxk_begin(c)) return c.done(s);
  // Checked before storing, so a refused set leaves the previous defaults in force for the whole
  // session.
  if (!params || !params_valid(*params)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_state().facet_defaults = *params;
  return c.done(0);
}
