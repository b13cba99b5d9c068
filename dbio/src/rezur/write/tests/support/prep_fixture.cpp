/*
 * Builds small blocks of entities slot by slot and puts the global options into a known state
 * around a test. Entities refer to each other by the gco id that add returns, so they are made
 * bottom up: vertices and curves, then edges, faces and the solid. Each later step also writes the
 * back references into records made earlier, such as a vertex's edge list, an edge's faces and a
 * face's solid. The run object is separate from the blocks and touches only global state.
 */
#include "support/prep_fixture.h"

#include "dbio/src/rezur/write/prep/face_edge_data.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"

namespace prep_fixture {

prep_block::prep_block() { grow_gco_block(&b, 4); }
prep_block::~prep_block() { free_gco_block(&b); }

// The returned id is the slot's index, while the slot's own id differs: index 2 has slot id 914.
// Returns -1 when the block is full and cannot grow, and nothing is appended then.
int prep_block::add(int type, void* record, int layer, char subordinate) {
  if (b.count == b.capacity && grow_gco_block(&b, 1) != 0) return -1;
  const int i = b.count++;
  b.slots[i].id = slot_id(i);
  b.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', subordinate);
  b.slots[i].record = record;
  return i;
}

int prep_block::point(double x, double y, double z, int layer) {
  return add(GCO_POINT, create_point(100, x, y, z), layer);
}

// Points go in as x, y, z and are handed on as x, y, z, weight, so a 2 x 2 net turns 12 numbers
// into 16. Without weights each point gets 1 and the rational flag is 0.
int prep_block::psurface(int degree_u, int degree_v, int ncols, int nrows, const std::vector<double>& xyz,
                         const std::vector<double>& uknots, const std::vector<double>& vknots,
                         const std::vector<double>& weights) {
  std::vector<double> pts;
  for (int i = 0; i < ncols * nrows; ++i) {
    pts.insert(pts.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    pts.push_back(weights.empty() ? 1.0 : weights[i]);
  }
  const double origin[3] = {0, 0, 0};
  return add(GCO_PSURFACE, create_psurface(802, degree_u, degree_v, ncols, nrows, pts.data(), 0.0, uknots.data(),
                                           vknots.data(), origin, 0, 0, weights.empty() ? 0 : 1, 0, 0, 0, 0),
             1, 'g');
}

gco::pcurve* make_pcurve(int degree, const std::vector<double>& xyz, const std::vector<double>& knots,
                         const std::vector<double>& weights) {
  const int n = static_cast<int>(xyz.size() / 3);
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) {
    pts.insert(pts.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    pts.push_back(weights.empty() ? 1.0 : weights[i]);
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 0};
  return create_pcurve(702, degree, n, pts.data(), knots.data(), origin, 0, ext, 0, weights.empty() ? 0 : 1, 0, 0, 0);
}

// Degree 1 over two points needs just the two stored knots 0 and 1; the third coordinate of a uv
// point is 0.
gco::pcurve* uv_segment(double u0, double v0, double u1, double v1) {
  return make_pcurve(1, {u0, v0, 0, u1, v1, 0}, {0, 1});
}

int prep_block::pcurve(int degree, const std::vector<double>& xyz, const std::vector<double>& knots,
                       const std::vector<double>& weights) {
  return add(GCO_PCURVE, make_pcurve(degree, xyz, knots, weights), 1, 'g');
}

int prep_block::vertex(double x, double y, double z) {
  const double p[3] = {x, y, z};
  return add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr), 1, 'g');
}

// Both vertices must already be in the block, because their edge lists are extended here. The edge
// starts with no faces, and face() fills them in.
int prep_block::edge(int curve, int v0, int v1) {
  const int32_t faces[2] = {-1, -1}, verts[2] = {v0, v1};
  const int e = add(GCO_EDGE, create_edge(2200, curve, 0, faces, verts), 1, 'g');
  for (int v : {v0, v1}) {
    auto* vx = static_cast<gco::vertex*>(b.slots[v].record);
    bool listed = false;
    for (int k = 0; k < vx->ncurves; ++k) listed = listed || vx->edgelist[k] == e;
    // On a closed edge v0 and v1 are the same vertex, which must list the edge once, not twice.
    if (listed) continue;
    auto* grown = new int32_t[vx->ncurves + 1];
    for (int k = 0; k < vx->ncurves; ++k) grown[k] = vx->edgelist[k];
    grown[vx->ncurves] = e;
    delete[] vx->edgelist;
    vx->edgelist = grown;
    ++vx->ncurves;
  }
  return e;
}

// All uses form one loop, with directions given for each. A uv list shorter than the uses leaves
// the remaining curves null.
int prep_block::face(int solid, int surface, const std::vector<int>& uses, const std::vector<int>& directions,
                     const std::vector<gco::pcurve*>& uv) {
  const int n = static_cast<int>(uses.size());
  gco::face* f = create_face(2100, solid, surface, 1, n, 1);
  f->nedges[0] = n;
  for (int i = 0; i < n; ++i) {
    f->edgeptr[i] = uses[i];
    f->direction[i] = directions[i];
    f->edgecurve[i] = i < static_cast<int>(uv.size()) ? uv[i] : nullptr;
  }
  const int id = add(GCO_FACE, f, 1, 'g');
  for (int u : uses) {
    // Zero and negative uses name no edge. An edge in slot 0 would therefore be passed over, so
    // something else has to be added to the block first.
    if (u <= 0) continue;
    auto* e = static_cast<gco::edge*>(b.slots[u].record);
    // An edge keeps at most two faces, and a face that uses it twice, as along a seam, is entered
    // once.
    if (e->nface < 2 && e->faceid[0] != id && e->faceid[1] != id) e->faceid[e->nface++] = id;
  }
  return id;
}

int prep_block::solid(const std::vector<int>& faces, bool open) {
  const int32_t nf = static_cast<int32_t>(faces.size());
  std::vector<int32_t> ids(faces.begin(), faces.end());
  const int s = add(open ? GCO_OSOLID : GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, ids.data()));
  for (int f : faces) static_cast<gco::face*>(b.slots[f].record)->solid = s;
  // Takes in the vertices of the whole block, not just those of the given faces, so a second solid
  // in the same block takes over the first one's vertices.
  for (int i = 0; i < b.count; ++i)
    if (b.slots[i].header && b.slots[i].header->type == GCO_VERTEX)
      static_cast<gco::vertex*>(b.slots[i].record)->solid = s;
  return s;
}

namespace {
// Assigning fresh objects returns the writer options and run status to their defaults; of the
// other option sets only the named fields are touched. It runs before and after a test, so a
// setting changed in one does not reach the next.
void reset_state() {
  rezur_write::c4x_write_options = rezur_write::c4x_write_options_rec();
  rezur_write::face_refit_mode = 0;
  run_options.units_factor = 1.0;
  write_options.base_layer = -1;
  write_options.cycle_layer = 0;
  brep_options.surf_check = 0;
  run_status = run_status_rec();
}
}  // namespace

prep_run::prep_run() {
  reset_state();
  progress_log.info = 1;
  progress_log.errors = 1;
  progress_log.classify = 0;
}

prep_run::~prep_run() { reset_state(); }

int prep_run::lines_with(const std::string& text) {
  const std::string s = log();
  int n = 0;
  // The search resumes one character further on, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

}  // namespace prep_fixture
