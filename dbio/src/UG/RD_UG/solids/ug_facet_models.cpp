/*
 * Turns NX facet models into GCO facetted solids of two kinds and tests features for a convergent
 * body. Both readers count vertices, collect scaled points and raw normals in reading order, merge
 * equal vertices through a map of representatives, then fill points and facet loops through that
 * map. RD_fsol_UG walks the given model; RD_fsol2_UG first re-facets the available solid and
 * groups facets by its faces. Both set the global ps_length_scale and put the record in its slot
 * only after points and facets are filled.
 */
#include "dbio/src/UG/RD_UG/solids/ug_facet_models.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kFeatureType = 205;
constexpr int kRefacetEdges = 30;
constexpr double kNormalTol = 0.0001;

// QVL_DEBUG as a level: 0 unset, its number when set (1 for a non-number).
int debug_level() {
  // Any set value gives at least 1: "2" gives 2, while "yes", "0" and "-3" all give 1. From level
  // 2 on, read_facet logs vertices and normals.
  const char* v = std::getenv("QVL_DEBUG");
  if (!v) return 0;
  const int n = std::atoi(v);
  return n > 0 ? n : 1;
}

// Only the two mixed pairs convert: part 25.4 with run 1.0 turns a coordinate of 2 into 50.8, the
// reverse pair turns 50.8 into 2. The comparisons are exact, so any other pair leaves coordinates
// as read.
double unit_scale() {
  const double part = ug_read_state.unit_factor, run = run_options.units_factor;
  if (part == 1.0 && run == 25.4) return 1.0 / 25.4;
  if (part == 25.4 && run == 1.0) return 25.4;
  return 1.0;
}

// The tolerance is the same physical length in either run unit: 1e-5 at factor 1, about 3.9e-7 at
// 25.4. A factor of zero or below counts as 1.
double point_tol() {
  return 1e-5 / (run_options.units_factor > 0.0 ? run_options.units_factor : 1.0);
}

// Parasolid works in metres, so this is run units per metre: 1000 at factor 1, about 39.37 at
// 25.4. The global keeps its value after the reader returns.
void set_run_scale() {
  ps_length_scale = run_options.units_factor > 0.0 ? 1000.0 / run_options.units_factor : 1000.0;
}

// Vertices and normals of every facet read, in order, with each facet's vertex count.
struct facet_vertices {
  std::vector<double> points;   // scaled
  std::vector<double> normals;  // unscaled
  // One entry per facet in reading order. A running sum gives a facet's first vertex, and the
  // total equals points.size() / 3.
  std::vector<int> counts;
};

// Appends facet `facet` of the model (n vertices).
void read_facet(tag_t model, int facet, int n, double scale, int level, const char* indent,
                facet_vertices* out) {
  // The buffers start at zero and n vertices are appended whatever the queries report, so points,
  // normals and counts stay in step.
  std::vector<double> v(3 * static_cast<size_t>(n)), nm(3 * static_cast<size_t>(n));
  int got = n;
  report_uf_error("UF_FACET_ask_vertices_of_facet",
                  UF_FACET_ask_vertices_of_facet(model, facet, &got,
                                                 reinterpret_cast<double(*)[3]>(v.data())));
  // The vertex query received got by address and may have changed it.
  got = n;
  report_uf_error("UF_FACET_ask_normals_of_facet",
                  UF_FACET_ask_normals_of_facet(model, facet, &got,
                                                reinterpret_cast<double(*)[3]>(nm.data())));
  for (int i = 0; i < n; ++i) {
    const double* p = &v[3 * static_cast<size_t>(i)];
    const double* q = &nm[3 * static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      out->points.push_back(p[k] * scale);
      out->normals.push_back(q[k]);
    }
    if (level > 1) {
      // Index of the triple just pushed, so the log shows the scaled point. An empty indent
      // selects the layout with the facet number on the first vertex line.
      const size_t at = out->points.size() - 3;
      if (indent[0] == '\0' && i == 0)
        progress_debug("INFO : Facet %-8d Vertex %d: (%f %f %f)\n", facet, i, out->points[at],
                       out->points[at + 1], out->points[at + 2]);
      else
        progress_debug("INFO : %sVertex %d: (%f %f %f)\n", indent[0] ? indent : "               ",
                       i, out->points[at], out->points[at + 1], out->points[at + 2]);
      progress_debug("INFO : %sNormal %d: (%f %f %f)\n", indent[0] ? indent : "               ",
                     i, q[0], q[1], q[2]);
    }
  }
  out->counts.push_back(n);
}

// The distinct vertices of the merge: [out] new_index per distinct vertex (-1 for others).
int distinct_vertices(const std::vector<int>& map, std::vector<int>* new_index) {
  // A vertex represents its group when the map sends it to itself. Map {0, 1, 0, 3} gives
  // new_index {0, 1, -1, 2} and returns 3, vertex 2 having merged into vertex 0.
  new_index->assign(map.size(), -1);
  int n = 0;
  for (size_t i = 0; i < map.size(); ++i)
    if (map[i] == static_cast<int>(i)) (*new_index)[i] = n++;
  return n;
}

// The vertex loop of a facet of `count` vertices from vertex `first`.
std::vector<int32_t> facet_loop(const std::vector<int>& map, const std::vector<int>& new_index,
                                int first, int count) {
  // map finds the representative, new_index its row in the record. With map {0, 1, 0, 3}, three
  // vertices from first = 1 have representatives 1, 0, 3 and give {3, 1, 0, 2}. Skipping the map
  // would put -1 in the loop for a merged vertex.
  std::vector<int32_t> loop;
  loop.push_back(count);
  for (int j = 0; j < count; ++j)
    loop.push_back(new_index[static_cast<size_t>(map[static_cast<size_t>(first + j)])]);
  return loop;
}

}  // namespace

// Walks the facets twice, once to size the arrays and settle the layout, once to collect. A model
// without vertices returns -1 and leaves read_status alone; memory and merge failures set it to 1.
// The slot's record is untouched on every -1.
int RD_fsol_UG(tag_t model, gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return -1;
  const int level = debug_level();
  const double scale = unit_scale();
  const double ptol = point_tol();
  // Follows the option, not the final cgr: a model that loses the CGR layout to a larger facet is
  // still merged with kNormalTol.
  const double ntol = nx_read_options.fsol_cgr ? kNormalTol : -1.0;
  set_run_scale();
  bool cgr = nx_read_options.fsol_cgr != 0;

  int nfacets = 0;
  report_uf_error("UF_FACET_ask_n_facets_in_model", UF_FACET_ask_n_facets_in_model(model, &nfacets));
  long total = 0;
  // -1 starts the cycle and also marks its end, so it is set again before the second walk.
  int facet = -1;
  while (report_uf_error("UF_FACET_cycle_facets", UF_FACET_cycle_facets(model, &facet)) == 0 &&
         facet != -1) {
    int n = 0;
    report_uf_error("UF_FACET_ask_num_verts_in_facet",
                    UF_FACET_ask_num_verts_in_facet(model, facet, &n));
    // A single facet that is not a triangle drops the CGR layout for the whole model.
    if (n != 3) cgr = false;
    if (n > 0) total += n;
  }
  if (total == 0) {
    progress_debug("INFO : No verts returned for facets - ignoring\n");
    return -1;
  }

  facet_vertices fv;
  std::vector<int> facet_ids;
  try {
    fv.points.reserve(3 * static_cast<size_t>(total));
    fv.normals.reserve(3 * static_cast<size_t>(total));
    facet = -1;
    while (UF_FACET_cycle_facets(model, &facet) == 0 && facet != -1) {
      int n = 0;
      UF_FACET_ask_num_verts_in_facet(model, facet, &n);
      // A facet without vertices still gets an entry of count 0 and so keeps its place in the
      // facet order.
      if (n < 0) n = 0;
      read_facet(model, facet, n, scale, level, "", &fv);
      facet_ids.push_back(facet);
    }
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  const int V = static_cast<int>(fv.counts.empty() ? 0 : fv.points.size() / 3);
  std::vector<int> map(static_cast<size_t>(V));
  if (V == 0 || match_points_and_normals(fv.points.data(), fv.normals.data(), V, ptol, ntol,
                                         map.data()) != 0) {
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  std::vector<int> new_index;
  const int n = distinct_vertices(map, &new_index);
  const int F = static_cast<int>(fv.counts.size());
  gco::fsol* f = create_fsol(2851, cgr ? 2 * n : n, F);
  if (!f) {
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  for (int i = 0; i < V; ++i) {
    const int k = new_index[static_cast<size_t>(i)];
    // Merged vertices are skipped, their representative supplies the row. In the CGR layout the
    // normal of row k goes to row n + k: with n = 4, point 1 fills doubles 3 to 5 and its normal
    // 15 to 17.
    if (k < 0) continue;
    std::memcpy(&f->points[3 * static_cast<size_t>(k)], &fv.points[3 * static_cast<size_t>(i)],
                3 * sizeof(double));
    if (cgr)
      std::memcpy(&f->points[3 * static_cast<size_t>(n + k)],
                  &fv.normals[3 * static_cast<size_t>(i)], 3 * sizeof(double));
  }
  int first = 0;
  for (int j = 0; j < F; ++j) {
    const int count = fv.counts[static_cast<size_t>(j)];
    gco::fsol_facet& ft = f->facets[j];
    ft.nloops = count > 3 ? -2 : 1;
    const std::vector<int32_t> loop = facet_loop(map, new_index, first, count);
    set_facet_loops(&ft.loops, &ft.loops_len, static_cast<int>(loop.size()), loop.data());
    // The facet normal is the plain mean of the representatives' normals, not rescaled: (1,0,0),
    // (0,1,0) and (0,0,1) give a third in each component. An empty facet keeps a zero normal
    // instead of dividing by zero.
    double sum[3] = {0.0, 0.0, 0.0};
    for (int v = 0; v < count; ++v) {
      const size_t r = static_cast<size_t>(map[static_cast<size_t>(first + v)]);
      for (int k = 0; k < 3; ++k) sum[k] += fv.normals[3 * r + static_cast<size_t>(k)];
    }
    for (int k = 0; k < 3; ++k) ft.normal[k] = count > 0 ? sum[k] / count : 0.0;
    first += count;
  }
  // Set before the attribute is added, because that call reaches the entity through a view of the
  // slots.
  slots[gco_id].record = f;
  if (cgr) {
    gco_block view = fixed_block_view(slots, gco_id + 1, gco_id + 1);
    if (add_text_attribute_u(&view, gco_id, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR") != 0 &&
        f->npts == 2 * n)
      f->npts = n;  // readers must not take the normals for points
  }
  return 0;
}

namespace {

// One face of the solid and its facets.
struct facet_face {
  int face_id = 0;
  int colour = 0;
  std::vector<int> model_facets;  // the facet model's facet ids
  std::vector<int> facets;        // running facet numbers
};

// The last live GCO face (among the first nsearch slots) whose id is the NX face's tag.
int gco_face_of(gco_slot* slots, int nsearch, tag_t face) {
  int found = -1;
  for (int i = 0; i < nsearch; ++i)
    if (slots[i].id == static_cast<int>(face) && slots[i].header && slots[i].record &&
        slots[i].header->type == GCO_FACE)
      found = i;
  return found;
}

// Re-facets the solid and lists its faces' facets. 0, -1 for a failed facet count.
int list_solid_facets(tag_t solid, gco_slot* slots, int nsearch, tag_t* model,
                      std::vector<facet_face>* faces, int* total_facets, long* total_verts) {
  // Stays -1 when the solid has no record in the slots; the faces are then not looked up there and
  // keep the facet model's ids.
  int solid_gco = -1;
  for (int i = 0; i < nsearch; ++i) {
    const int t = slots[i].header ? slots[i].header->type : 0;
    if (slots[i].id == static_cast<int>(solid) && slots[i].record &&
        (t == GCO_BSOLID || t == GCO_OSOLID))
      solid_gco = i;
  }
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(solid, &type, &subtype, &layer, &shown, &colour, &font, &width);
  progress_debug("body id (%d) has colour (%d), ptype (%d), stype (%d)\n",
                 static_cast<int>(solid), colour, type, subtype);
  nx_list_p list = nullptr;
  report_uf_error("UF_MODL_ask_body_faces", UF_MODL_ask_body_faces(solid, &list));
  // Starting from the current defaults changes the edge limit alone and keeps the other settings.
  nx_facet_params params;
  report_uf_error("UF_FACET_ask_default_parameters", UF_FACET_ask_default_parameters(&params));
  params.max_facet_edges = kRefacetEdges;
  report_uf_error("UF_FACET_set_default_parameters", UF_FACET_set_default_parameters(&params));
  progress_debug("calling UF_FACET_facet_solid to re-facet solid\n");
  tag_t remade = 0;
  // If re-facetting fails or gives no tag, the model passed in is walked instead. The swap comes
  // before the face loop because the ids gathered there are asked of *model.
  if (report_uf_error("UF_FACET_facet_solid", UF_FACET_facet_solid(solid, &params, &remade)) == 0 &&
      remade != 0)
    *model = remade;
  int nfaces = 0;
  report_uf_error("UF_MODL_ask_list_count", UF_MODL_ask_list_count(list, &nfaces));
  progress_debug("INFO solid tag has %d faces\n", nfaces);
  int result = 0;
  for (int i = 0; i < nfaces; ++i) {
    tag_t face = 0;
    report_uf_error("UF_MODL_ask_list_item", UF_MODL_ask_list_item(list, i, &face));
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(face, name);
    ask_ug_object_display_info(face, &type, &subtype, &layer, &shown, &colour, &font, &width);
    progress_debug("INFO : face id (%d) has colour (%d), ptype (%d), stype (%d)\n",
                   static_cast<int>(face), colour, type, subtype);
    facet_face ff;
    ff.colour = get_ug_colour_rgb(colour);
    int fid = 0, nf = 0;
    report_uf_error("UF_FACET_ask_face_id_of_solid_face",
                    UF_FACET_ask_face_id_of_solid_face(*model, face, &fid));
    if (report_uf_error("UF_FACET_ask_num_facets_in_face",
                        UF_FACET_ask_num_facets_in_face(*model, fid, &nf)) != 0) {
      progress_error("ERROR: from UF_FACET_ask_num_facets_in_face\n");
      progress_error("     :  facet (%d) processing aborted \n", static_cast<int>(*model));
      // A break, not a return, so that the NX face list is still deleted below.
      result = -1;
      break;
    }
    ff.face_id = fid;
    if (solid_gco >= 0) {
      const int g = gco_face_of(slots, nsearch, face);
      if (g >= 0) {
        ff.face_id = g;
        progress_debug("INFO : Facet face id (%d), tag (%d) is gco id %d\n", fid,
                       static_cast<int>(face), g);
        if (debug_level() > 0) dump_face(static_cast<const gco::face*>(slots[g].record));
      }
    }
    int facet = -1;
    while (UF_FACET_cycle_facets_in_face(*model, fid, &facet) == 0 && facet != -1) {
      int n = 0;
      UF_FACET_ask_num_verts_in_facet(*model, facet, &n);
      // Two numbers are kept: the model's id, needed to query NX again, and a running number over
      // all faces. If face 0 has 2 facets and face 1 has 3, they get 0, 1 and 2, 3, 4. RD_fsol2_UG
      // reads in the same order, so the running number is the facet's index in the record.
      ff.model_facets.push_back(facet);
      ff.facets.push_back((*total_facets)++);
      if (n > 0) *total_verts += n;
      progress_debug("INFO :     >> Facet (%d) id %d, has %d vertices\n", *total_facets - 1,
                     facet, n);
    }
    faces->push_back(ff);
  }
  if (result == 0)
    progress_debug("INFO : Total facets in %d faces = %d\n", nfaces, *total_facets);
  UF_MODL_delete_list(&list);
  return result;
}

}  // namespace

// Takes its facets from list_solid_facets alone. A failed facet count returns -1 with read_status
// as it was; a model without a solid or vertices, and a memory failure, set it to 1.
int RD_fsol2_UG(tag_t model, gco_slot* slots, int nsearch, int gco_id) {
  if (!slots || gco_id < 0) return -1;
  const int level = debug_level();
  const double scale = unit_scale();
  const double ptol = point_tol();
  set_run_scale();

  int nfaces = 0;
  report_uf_error("UF_FACET_ask_num_faces", UF_FACET_ask_num_faces(model, &nfaces));
  progress_debug("INFO : Facetted body (tag %d) has %d faces\n", static_cast<int>(model), nfaces);
  tag_t solid = 0;
  report_uf_error("UF_FACET_ask_available_solid", UF_FACET_ask_available_solid(model, &solid));
  if (solid != 0)
    progress_debug("INFO : Facetted body (tag %d) has available solid (tag %d)\n",
                   static_cast<int>(model), static_cast<int>(solid));
  else
    progress_debug("INFO : Facetted body (tag %d) has NO available solid\n",
                   static_cast<int>(model));

  std::vector<facet_face> faces;
  int total_facets = 0;
  long total_verts = 0;
  // model may come back as the re-facetted one, and the ids in faces belong to it, so the code
  // below must use the updated tag. Without a solid the call is skipped and total_verts stays 0,
  // which ends the read at the next test.
  if (solid != 0 && list_solid_facets(solid, slots, nsearch < 0 ? 0 : nsearch, &model, &faces,
                                      &total_facets, &total_verts) != 0)
    return -1;
  if (total_verts == 0) {
    progress_error("No verts returned for facets\n");
    run_status.read_status = 1;
    return -1;
  }
  progress_debug("INFO : Total verts read (incl duplicates) = %ld\n", total_verts);

  facet_vertices fv;
  try {
    fv.points.reserve(3 * static_cast<size_t>(total_verts));
    fv.normals.reserve(3 * static_cast<size_t>(total_verts));
    // Walking in listing order makes the position in fv.counts equal the running number in
    // ff.facets. Reordering or skipping a facet here would give colours and face ids to the wrong
    // facets.
    for (size_t i = 0; i < faces.size(); ++i) {
      const facet_face& ff = faces[i];
      progress_debug("INFO :   face %d has %d facets\n", static_cast<int>(i),
                     static_cast<int>(ff.model_facets.size()));
      for (size_t j = 0; j < ff.model_facets.size(); ++j) {
        int n = 0;
        UF_FACET_ask_num_verts_in_facet(model, ff.model_facets[j], &n);
        if (n < 0) n = 0;
        progress_debug("INFO :     >> Facet (%d) id %d\n", ff.facets[j], ff.model_facets[j]);
        read_facet(model, ff.model_facets[j], n, scale, level, "      ", &fv);
      }
      progress_debug("INFO : Total facets in face %d = %d\n", static_cast<int>(i),
                     static_cast<int>(ff.model_facets.size()));
    }
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  const int V = static_cast<int>(fv.points.size() / 3);
  std::vector<int> map(static_cast<size_t>(V));
  // Normals count in this merge whatever fsol_cgr says, since one normal is stored per point.
  // Coinciding corners of faces at an angle stay apart: a box keeps 24 points, not 8.
  if (V == 0 || match_points_and_normals(fv.points.data(), fv.normals.data(), V, ptol, kNormalTol,
                                         map.data()) != 0) {
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  std::vector<int> new_index;
  const int n = distinct_vertices(map, &new_index);
  progress_debug("INFO : populating point/normal array (%d of each)\n", n);
  const int F = static_cast<int>(fv.counts.size());
  gco::fsol2* f = create_fsol2(2861, n, F);
  // The record may already exist when making the groups fails, so it is freed before leaving.
  if (!f || create_fsol2_groups(f, static_cast<int>(faces.size())) != 0) {
    free_fsol2(&f);
    progress_error("Memory allocation failure malloc'ing facet points\n");
    run_status.read_status = 1;
    return -1;
  }
  for (int i = 0; i < V; ++i) {
    const int k = new_index[static_cast<size_t>(i)];
    if (k < 0) continue;
    std::memcpy(&f->points[3 * static_cast<size_t>(k)], &fv.points[3 * static_cast<size_t>(i)],
                3 * sizeof(double));
    std::memcpy(&f->normals[3 * static_cast<size_t>(k)], &fv.normals[3 * static_cast<size_t>(i)],
                3 * sizeof(double));
  }
  int first = 0;
  for (int j = 0; j < F; ++j) {
    const int count = fv.counts[static_cast<size_t>(j)];
    gco::fsol2_facet& ft = f->facets[j];
    // Only shape tells facets of more than three vertices (3) from the rest (2); nloops is 1 for
    // both. The face id stays -1 until the groups are walked below.
    ft.shape = count > 3 ? 3 : 2;
    ft.nloops = 1;
    ft.face_id = -1;
    const std::vector<int32_t> loop = facet_loop(map, new_index, first, count);
    set_facet_loops(&ft.loops, &ft.loops_len, static_cast<int>(loop.size()), loop.data());
    first += count;
  }
  for (size_t i = 0; i < faces.size(); ++i) {
    gco::fsol2_group& g = f->groups[i];
    g.face_id = faces[i].face_id;
    g.n_facets = static_cast<int32_t>(faces[i].facets.size());
    if (g.n_facets > 0) {
      g.facet_ids = new int32_t[static_cast<size_t>(g.n_facets)];
      for (int j = 0; j < g.n_facets; ++j) g.facet_ids[j] = faces[i].facets[static_cast<size_t>(j)];
    }
    // Copies the group's colour and face id to its facets, so that both views of the grouping
    // agree. Numbers outside 0 to F - 1 are passed over.
    for (int id : faces[i].facets) {
      if (id < 0 || id >= F) continue;
      f->facets[id].colour = faces[i].colour;
      f->facets[id].face_id = faces[i].face_id;
    }
  }
  slots[gco_id].record = f;
  return 0;
}

// One hit among three texts is enough, and the search is case-sensitive. An exception is printed,
// not passed on, and the value reached so far is returned: 0 before the texts are compared, the
// finished answer if the undo itself throws.
int is_convergent_body(tag_t feature) {
  int result = 0;
  NXOpen::Session* session = nullptr;
  bool marked = false;
  try {
    session = NXOpen::Session::GetSession();
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    // Set only once the mark exists, so that an earlier exception does not make the handler undo a
    // mark set elsewhere.
    marked = true;
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(feature, &type, &subtype) != 0 || type != kFeatureType) {
      result = -1;
    } else {
      // The object's own name, then the feature's name and type.
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(feature, name);
      // An object that is no Feature gives a null cast and two empty texts, so its own name
      // decides. The texts are copied because the temporaries behind Text() end with the
      // statement.
      auto* f = dynamic_cast<NXOpen::Features::Feature*>(NXOpen::NXObjectManager::Get(feature));
      const std::string feature_name = f ? f->GetFeatureName().Text() : "";
      const std::string feature_type = f ? f->FeatureType().Text() : "";
      progress_debug("Feature name = '%s' '%s' '%s', Type '%s' Tag %d\n", name, name,
                     feature_name.c_str(), feature_type.c_str(), static_cast<int>(feature));
      const std::string texts[3] = {name, feature_name, feature_type};
      for (const std::string& text : texts)
        if (text.find("Convergent") != std::string::npos) result = 1;
    }
    // Cleared first, so that an undo that throws here is not tried again in the handler.
    marked = false;
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'is_convergent_body' : Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
    // The mark set here goes whatever failed after it.
    if (marked) {
      try {
        session->UndoLastNVisibleMarks(1);
      } catch (const NXOpen::NXException&) {
      }
    }
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown in is_convergent_body \n");
  }
  return result;
}
