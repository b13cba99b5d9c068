// Facetted solids into NX facet models, one NX facet per triangle or polygon.
#include "dbio/src/UG/solids/ug_fsol.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "brep/facet/triangulate.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"

namespace {

// Gates the per-vertex output. Callers test it before their printing loops, so a large solid
// doesn't pay for formatting when poly_diags is 0.
bool diags() { return write_options.poly_diags != 0; }

// Prints the code and text of an NX status. It leaves run_status alone, so each caller sets
// write_status itself beside this call.
void nx_error(int status) {
  char message[NXK_TEXT_BUFSIZE];
  progress_error("Error code %d, %s\n", status, uf_fail_text(status, message));
}

// One NX facet of the positions (and normals, when given) of these vertices.
struct facet_buffer {
  // Flat arrays with three doubles per vertex: vertex i sits at xyz[3i] to xyz[3i+2]. normals is
  // either empty or as long as xyz, and adjacency has one entry per vertex.
  std::vector<double> xyz, normals;
  std::vector<int> adjacency;
  void clear() {
    xyz.clear();
    normals.clear();
    adjacency.clear();
  }
  // Within one facet n must be null for every vertex or for none, because put() hands NX the
  // normals array whenever it isn't empty and NX reads one normal per vertex.
  void add(const double* p, const double* n) {
    xyz.insert(xyz.end(), p, p + 3);
    if (n) normals.insert(normals.end(), n, n + 3);
    // Each edge starts without a neighbour. finish_model has NX work out the real adjacencies once
    // the facets are in.
    adjacency.push_back(UF_FACET_NULL_FACET_ID);
  }
  // Takes the vertex count from adjacency, which grows by exactly one entry per add().
  int count() const { return static_cast<int>(adjacency.size()); }
  // Views the flat arrays as rows of three doubles, which is the shape NX takes, without copying.
  // Returns the NX status, 0 for success, and the new facet's id through id.
  int put(tag_t model, int* id) const {
    const auto* v = reinterpret_cast<const double(*)[3]>(xyz.data());
    const auto* n = normals.empty() ? nullptr : reinterpret_cast<const double(*)[3]>(normals.data());
    return UF_FACET_add_facet_to_model(model, count(), v, n, adjacency.data(), id);
  }
};

void added_lines(const facet_buffer& b, int id) {
  if (!diags()) return;
  progress_debug("Facet added to model - facet id %d\n", id);
  // The index is widened to size_t before it is multiplied by 3. Vertex 2, for example, prints
  // xyz[6], xyz[7] and xyz[8].
  for (int i = 0; i < b.count(); ++i)
    progress_debug("Vertex %d X=%.6f Y=%.6f Z=%.6f \n", i, b.xyz[3 * static_cast<size_t>(i)],
                   b.xyz[3 * static_cast<size_t>(i) + 1], b.xyz[3 * static_cast<size_t>(i) + 2]);
}

// The vertex list of a one-loop facet: its count and indices, inside the list.
bool vertex_list(const int32_t* loops, int loops_len, const int32_t** v, int* n) {
  // loops[0] is the vertex count and the indices follow it. With loops_len 4, a count of 3 passes
  // and a count of 4 is refused. A count of 0 passes too, and on failure *v and *n are left as
  // they were. *v points into the record, so nothing is to be freed.
  if (!loops || loops_len < 1 || loops[0] < 0 || loops[0] > loops_len - 1) return false;
  *n = loops[0];
  *v = loops + 1;
  return true;
}

// Must pass before an index is used, since callers turn v[i] into the offset 3 * v[i] without a
// further check. An empty list passes.
bool indices_inside(const int32_t* v, int n, int positions) {
  for (int i = 0; i < n; ++i)
    if (v[i] < 0 || v[i] >= positions) return false;
  return true;
}

// Shared by both ways a list can be refused: a count that doesn't fit the loop array, and an index
// out of range.
void bad_vertices(int facet) {
  progress_error("Error facet %d names a vertex outside the solid\n", facet);
  run_status.write_status = 1;
}

void print_indices(const int32_t* v, int n) {
  // Ten indices to a line, and a line end after the last. With n = 12 the breaks come after v[9]
  // and v[11].
  for (int i = 0; i < n; ++i) progress_debug("%d%c", v[i], (i % 10 == 9 || i == n - 1) ? '\n' : ' ');
}

// A debugging aid switched on by the presence of the environment variable, whatever its value. It
// creates real point objects in NX, named by vertex index through format, which must take exactly
// one int. The indices must already be checked.
void print_facet_pts(const int32_t* v, int n, const double* points, const char* format) {
  if (!std::getenv("QVL_PRINT_FACET_PTS")) return;
  for (int i = 0; i < n; ++i) {
    tag_t point = 0;
    // A point that can't be created is reported and left out, and the loop goes on with the next
    // vertex.
    if (report_uf_error("UF_CURVE_create_point", UF_CURVE_create_point(points + 3 * v[i], &point)) == 0) {
      char name[32];
      std::snprintf(name, sizeof name, format, v[i]);
      UF_OBJ_set_name(point, name);
    }
  }
}

// Strip (fan false) or fan triangles of vertex list v (n entries) added to model; normals
// from `normals` at the same index unless null.
int add_triangles(const int32_t* v, int n, const double* points, const double* normals, bool fan,
                  int facet, tag_t model, const char* failure) {
  // Keeps the last non-zero NX status, so a later triangle that succeeds doesn't hide an earlier
  // failure.
  int last = 0;
  facet_buffer b;
  // A list of n vertices gives n - 2 triangles. With fewer than three vertices the loop doesn't
  // run and the result is 0.
  for (int i = 1; i <= n - 2; ++i) {  // triangles of v[i], v[i+1], v[i+2], 1-based
    // For five vertices a strip gives (v0 v1 v2), (v1 v2 v3), (v2 v3 v4), while a fan gives (v0 v1
    // v2), (v0 v2 v3), (v0 v3 v4).
    int t[3] = {fan ? v[0] : v[i - 1], v[i], v[i + 1]};
    // Neighbouring strip triangles run in opposite directions, so each even one has its first two
    // corners swapped: i = 2 becomes (v2 v1 v3). Without this, every second triangle would face
    // the other way. A fan keeps its direction by itself.
    if (!fan && i % 2 == 0) std::swap(t[0], t[1]);
    if (diags())
      progress_debug("INFO : ifac (%d),iverts (%d %d %d) => vertex id = %d %d %d\n", facet,
                     fan ? 1 : i, i + 1, i + 2, t[0], t[1], t[2]);
    // The buffer is reused for each triangle. Without the clear, the second facet would have six
    // vertices.
    b.clear();
    for (int k = 0; k < 3; ++k) {
      const double* p = points + 3 * t[k];
      const double* nv = normals ? normals + 3 * t[k] : nullptr;
      b.add(p, nv);
      if (diags()) {
        progress_debug("INFO : facet_verts[%d][] = %f %f %f\n", k, p[0], p[1], p[2]);
        if (nv) progress_debug("INFO :  norm_verts[%d][] = %f %f %f\n", k, nv[0], nv[1], nv[2]);
      }
    }
    int id = -1;
    // A refused triangle is reported and marks the write as failed, but the remaining triangles
    // are still tried.
    if (const int s = b.put(model, &id)) {
      progress_error("%s", failure);
      nx_error(s);
      run_status.write_status = 1;
      last = s;
    } else {
      added_lines(b, id);
    }
  }
  return last;
}

// Adjacencies rebuilt and the model finished; failures reported. False, with the model
// deleted, when it holds no facet: a solid left empty is lost, not written.
bool finish_model(tag_t model) {
  int facets = 0;
  // The model is deleted only when NX answers and the answer is zero. If the query itself fails,
  // the model is kept and finished below.
  if (UF_FACET_ask_n_facets_in_model(model, &facets) == 0 && facets == 0) {
    progress_error("Error facetted solid gave no facets in Unigraphics\n");
    run_status.write_status = 1;
    UF_OBJ_delete_object(model);
    return false;
  }
  // Comes after the last facet is added and before the edits are closed, because it replaces the
  // null neighbours that facet_buffer::add put in. A failure here or in the next step sets the
  // write status, but the model is kept and the result is still true.
  if (const int s = UF_FACET_rebuild_adjacencies(model)) {
    progress_error("Error rebuilding facet adjacencies in Unigraphics\n");
    nx_error(s);
    run_status.write_status = 1;
  }
  if (const int s = UF_FACET_model_edits_done(model)) {
    progress_error("Error completing facetted model in Unigraphics\n");
    nx_error(s);
    run_status.write_status = 1;
  }
  return true;
}

// The display part's new facet model, or 0 (reported, write status set).
tag_t new_model() {
  // The model is created in the display part, so a session without one can't take a facetted
  // solid.
  const tag_t part = UF_PART_ask_display_part();
  if (!part) {
    progress_error("Error part tag not obtained for facetted solid\n");
    run_status.write_status = 1;
    return 0;
  }
  tag_t model = 0;
  if (const int s = UF_FACET_create_model(part, &model)) {
    progress_error("Error creating facetted solid in Unigraphics\n");
    nx_error(s);
    run_status.write_status = 1;
    return 0;
  }
  return model;
}

bool cgr_marked(const gco_slot& s) {
  for (int k = 0; s.attrs && k < s.attrs->count; ++k) {
    // The kind and count are tested before values[0].t is read as text. An attribute with the
    // right code but another value doesn't end the search.
    const attribute& a = s.attrs->items[k];
    if (a.code == FSOL_ATTR_CGR_FLAG && a.kind == 't' && a.count > 0 && a.values &&
        a.values[0].t && std::string(a.values[0].t) == "CGR")
      return true;
  }
  return false;
}

}  // namespace

namespace {

// A strip (fan false) or fan of a CGR solid's facet, added as triangles.
int add_cgr_facets(const gco::fsol* f, int facet, tag_t model, bool fan) {
  const gco::fsol_facet& fc = f->facets[facet];
  const int32_t* v = nullptr;
  int n = 0;
  // npts counts positions and normals together, positions first. With npts 8 there are 4 positions
  // in points[0] to points[11], the normals start at points[12], and vertex 2 has its normal at
  // points[18]. Indices are therefore checked against npts / 2.
  const int positions = f->npts / 2;
  if (!vertex_list(fc.loops, fc.loops_len, &v, &n) || !indices_inside(v, n, positions)) {
    bad_vertices(facet);
    return -1;
  }
  if (diags()) {
    progress_debug(fan ? "INFO : FAN facet %d has %d vertices\n" : "INFO : Tristrip facet %d has %d vertices\n",
                   facet, n);
    print_indices(v, n);
  }
  print_facet_pts(v, n, f->points, fan ? "F%d" : "%d");
  // Setting the variable, to whatever value, sends the facets without normals. Otherwise a
  // vertex's normal is found with the same index as its position.
  const double* normals = std::getenv("QVL_FACET_NO_NORMALS") ? nullptr : f->points + 3 * positions;
  return add_triangles(v, n, f->points, normals, fan, facet, model,
                       fan ? "Error adding FAN facet in Unigraphics\n" : "Error adding TRIstrip facet in Unigraphics\n");
}

}  // namespace

int add_tristrip_facets_ug(const gco::fsol* f, int facet, tag_t model) {
  return add_cgr_facets(f, facet, model, false);
}

int add_fan_facets_ug(const gco::fsol* f, int facet, tag_t model) {
  return add_cgr_facets(f, facet, model, true);
}

int add_coloured_tristrip_facets_ug(const gco::fsol2* f, int facet, tag_t model) {
  const gco::fsol2_facet& fc = f->facets[facet];
  const int32_t* v = nullptr;
  int n = 0;
  // In this form normals have an array of their own, so npts is the number of positions and isn't
  // halved as it is for a CGR solid.
  if (!vertex_list(fc.loops, fc.loops_len, &v, &n) || !indices_inside(v, n, f->npts)) {
    bad_vertices(facet);
    return -1;
  }
  if (diags()) {
    progress_debug("INFO : Tristrip facet %d (colour %d) has %d vertices\n", facet, fc.colour, n);
    print_indices(v, n);
  }
  print_facet_pts(v, n, f->points, "%d");
  const double* normals = std::getenv("QVL_FACET_NO_NORMALS") ? nullptr : f->normals;
  return add_triangles(v, n, f->points, normals, false, facet, model,
                       "Error adding TRIstrip facet in Unigraphics\n");
}

int fsol2_facet_colour_ug(int packed, int rgb[3], int* colour, std::string* name) {
  // Takes eight bits per level: 0xFF8000 gives 255, 128, 0. The mask also removes whatever lies
  // above bit 23.
  rgb[0] = (packed >> 16) & 0xff;
  rgb[1] = (packed >> 8) & 0xff;
  rgb[2] = packed & 0xff;
  // closest_colour_ug gets the levels as fractions from 0 to 1, so 255 becomes 1.0.
  double levels[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
  const char* found = nullptr;
  const int status = closest_colour_ug(levels, colour, &found);
  // name may be null. When no colour name comes back it is set to empty text, so a caller never
  // reads an old one.
  if (name) *name = found ? found : "";
  return status;
}

int wr_fsol_ug(gco_block* block, int gco_id, tag_t* tag) {
  *tag = 0;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_FSOL || !s->record) return -1;
  // Not const, because triangulate_fsol_facets is given the record itself to work on. The facet
  // loop below reads the facets from that same record afterwards.
  auto* f = static_cast<gco::fsol*>(s->record);
  // A null array is accepted only when its count says there is nothing in it.
  if (f->nfac > 0 && !f->facets) return -1;
  if (f->npts > 0 && !f->points) return -1;
  const bool cgr = cgr_marked(*s);
  // Strips and fans of a CGR solid skip this step, since add_triangles cuts them up itself.
  if (!cgr && triangulate_fsol_facets(f) != 0) {
    progress_error("Error converting facetted solid to triangular format\n");
    run_status.write_status = 1;
    return -1;
  }
  const tag_t model = new_model();
  if (!model) return -1;
  if (progress_log.debug) dump_gco_fsol(s);
  for (int j = 0; j < f->nfac; ++j) {
    const gco::fsol_facet& fc = f->facets[j];
    if (cgr) {
      // In a CGR solid nloops says what kind of facet this is: -2 is a fan, and any other value is
      // taken as a strip.
      if (fc.nloops == -2)
        add_fan_facets_ug(f, j, model);
      else
        add_tristrip_facets_ug(f, j, model);
      continue;
    }
    if (fc.nloops != 1) {
      progress_error("Error number of domains incorrect -facet %d\n", j);
      run_status.write_status = 1;
      return -1;
    }
    const int32_t* v = nullptr;
    int n = 0;
    if (!vertex_list(fc.loops, fc.loops_len, &v, &n) || !indices_inside(v, n, f->npts)) {
      bad_vertices(j);
      continue;
    }
    // Only reports the count and sets the write status. The facet still goes to NX whole, with its
    // n vertices.
    if (n != 3) {
      progress_error("Error number of vertices incorrect -facet %d\n", j);
      run_status.write_status = 1;
    }
    facet_buffer b;
    for (int i = 0; i < n; ++i) b.add(f->points + 3 * v[i], nullptr);
    int id = -1;
    if (const int st = b.put(model, &id)) {
      progress_error("Error adding facet in Unigraphics\n");
      nx_error(st);
      run_status.write_status = 1;
    } else {
      added_lines(b, id);
    }
  }
  // *tag is set only after this succeeds, so a caller never receives the tag of a model that was
  // deleted as empty.
  if (!finish_model(model)) return -1;
  *tag = model;
  return 0;
}

int wr_fsol2_ug(gco_block* block, int gco_id, tag_t* tag) {
  *tag = 0;
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_FSOL2 || !s->record) return -1;
  const auto* f = static_cast<const gco::fsol2*>(s->record);
  if (f->n_groups <= 0 || !f->groups) {
    progress_error("ERROR : fsol2 with no face grouping not yet done\n");
    return -1;
  }
  if ((f->nfac > 0 && !f->facets) || (f->npts > 0 && (!f->points || !f->normals))) return -1;
  const tag_t model = new_model();
  if (!model) return -1;
  // The facets are reached through the groups: one that no group names isn't written, and one
  // named twice is added twice.
  for (int g = 0; g < f->n_groups; ++g) {
    const gco::fsol2_group& grp = f->groups[g];
    progress_debug("INFO : Processing face id %d (%d of %d), no of facets = %d\n", grp.face_id, g,
                   f->n_groups, grp.n_facets);
    for (int k = 0; grp.facet_ids && k < grp.n_facets; ++k) {
      const int j = grp.facet_ids[k];
      // The group's ids come from the data, so each is checked before it indexes facets. A bad one
      // is skipped and the rest of the group goes on.
      if (j < 0 || j >= f->nfac) {
        progress_error("Error face group %d names facet %d outside the solid\n", g, j);
        run_status.write_status = 1;
        continue;
      }
      const gco::fsol2_facet& fc = f->facets[j];
      if (fc.nloops != 1) {
        progress_error("Error number of domains incorrect -facet %d\n", j);
        run_status.write_status = 1;
        return -1;
      }
      // The colour of the group's first facet stands for the face in the log. It is looked up for
      // this message only and isn't set on the model.
      if (k == 0 && progress_log.debug) {
        int rgb[3] = {0, 0, 0}, colour = 0;
        std::string name;
        if (fsol2_facet_colour_ug(fc.colour, rgb, &colour, &name) == 0)
          progress_debug("     : Face colour = RGB (%d %d %d) UG colour ='%s'\n", rgb[0], rgb[1],
                         rgb[2], name.c_str());
      }
      // Shape 3 is added below as a single facet of n vertices. Other shapes go through the strip
      // code, which makes n - 2 triangles.
      if (fc.shape != 3) {
        add_coloured_tristrip_facets_ug(f, j, model);
        continue;
      }
      const int32_t* v = nullptr;
      int n = 0;
      if (!vertex_list(fc.loops, fc.loops_len, &v, &n) || !indices_inside(v, n, f->npts)) {
        bad_vertices(j);
        continue;
      }
      progress_debug("INFO : Fan facet %d has %d vertices\n", j, n);
      facet_buffer b;
      for (int i = 0; i < n; ++i) {
        const double* p = f->points + 3 * v[i];
        const double* nv = f->normals + 3 * v[i];
        b.add(p, nv);
        progress_debug("INFO :       facet_verts[%d][] = %f %f %f\n", i, p[0], p[1], p[2]);
        progress_debug("INFO :        norm_verts[%d][] = %f %f %f\n", i, nv[0], nv[1], nv[2]);
      }
      int id = -1;
      if (const int st = b.put(model, &id)) {
        progress_error("Error adding facet (nverts=%d) in Unigraphics\n", n);
        nx_error(st);
        run_status.write_status = 1;
      } else {
        added_lines(b, id);
      }
    }
  }
  if (!finish_model(model)) return -1;
  *tag = model;
  return 0;
}

int wr_fsol_ug(const ug_entity_call& call, tag_t* tag) { return wr_fsol_ug(call.block, call.gco_id, tag); }
int wr_fsol2_ug(const ug_entity_call& call, tag_t* tag) { return wr_fsol2_ug(call.block, call.gco_id, tag); }
