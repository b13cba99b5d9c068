// Smart relations (parents, children, transform scales), matrices given to objects, mapping
// points between coordinate systems, 2 x 2 matrices, surface evaluators, and the R6 records
// of the part file that keep what fixtures and edits set.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/prt/prt_words.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_smart.h"
#include "platform/parasolid/ki.h"

namespace {

// A pid that the part doesn't hold counts as not alive, the same as a deleted object.
bool alive(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive;
}

// Whether o is a smart object, with its alive smart parents (pids) in *out.
bool smart_parents(const nxk_part& p, const nxk_object& o, std::vector<int>* out) {
  // UF_SO_ask_children passes the same vector for each object, so the parents of the previous one
  // must go first.
  out->clear();
  bool smart = false;
  // The three refs tell a point built from scalars apart from a plain point, which is not smart on
  // this ground.
  if (o.type == UF_point_type && o.geom.kind == "POINT" && o.geom.refs.size() == 3) {
    *out = o.geom.refs;
    smart = true;
  } else if (o.type == UF_scalar_type || o.type == UF_xform_type) {
    // Scalars and transforms count as smart even with no parents at all.
    smart = true;
  }
  // An R6 record makes an object of any type smart. Its parents are added to those of the payload,
  // and a pid already listed is skipped: refs 4, 5, 6 with recorded parents 6, 9 give 4, 5, 6, 9.
  auto it = p.r6.smart.find(o.pid);
  if (it != p.r6.smart.end()) {
    for (int q : it->second.parents)
      if (std::find(out->begin(), out->end(), q) == out->end()) out->push_back(q);
    smart = true;
  }
  // Dead parents are dropped last, from both sources. The object stays smart even if none remain,
  // so UF_SO_ask_parents then reports 0 parents and not NXK_SO_NOT_SMART.
  out->erase(std::remove_if(out->begin(), out->end(), [&](int q) { return !alive(p, q); }),
             out->end());
  return smart;
}

// Tags of pids, allocated (null when none).
tag_t* tags_of(const nxk_part& p, const std::vector<int>& pids) {
  if (pids.empty()) return nullptr;
  // The array is passed out to the caller of the UF function. Each pid must be in p.objects, since
  // at throws otherwise; both callers pass only pids of alive objects.
  tag_t* out = static_cast<tag_t*>(nxk_alloc(pids.size() * sizeof(tag_t)));
  for (size_t i = 0; i < pids.size(); ++i) out[i] = p.objects.at(pids[i])->tag;
  return out;
}

// The WCS of part p: origin (part units) and rows; the absolute axes when it has none.
void wcs_of(const nxk_part& p, double origin[3], double rows[9]) {
  // The absolute axes are written first, so the early return below leaves a usable result.
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(id, id + 9, rows);
  std::fill(origin, origin + 3, 0.0);
  auto it = p.objects.find(p.wcs);
  if (!p.wcs || it == p.objects.end() || !it->second->alive || it->second->geom.refs.empty() ||
      it->second->geom.reals.size() < 3)
    return;
  std::copy(it->second->geom.reals.begin(), it->second->geom.reals.begin() + 3, origin);
  // If the matrix can't be found, the origin just read is kept with the absolute axes.
  if (const double* m = nxk_matrix_of(p, it->second->geom.refs[0])) std::copy(m, m + 9, rows);
}

// The map of the work part into the display part: rotation rows and translation in display
// part units, applied to work part units. False when the work part is neither the display
// part nor a part its tree places.
bool work_to_root(double rot[9], double shift[3], double* scale) {
  nxk_session& ss = nxk_state();
  nxk_part* root = nxk_part_of_tag(ss.display_part);
  nxk_part* work = nxk_part_of_tag(ss.work_part);
  // The identity map is set before the first return, so equal parts need no further work and the
  // outputs are filled on failure too.
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(id, id + 9, rot);
  std::fill(shift, shift + 3, 0.0);
  *scale = 1.0;
  if (!root || !work) return false;
  if (root == work) return true;
  // The first occurrence that shows the work part and has a map decides. If the work part is
  // placed twice, the later placement is not considered.
  for (tag_t occ : nxk_tree_occurrences(root)) {
    nxk_ref ref;
    // Object occurrences and entries without a path place no part, so they are passed over.
    if (nxk_resolve(occ, &ref) || !ref.object || ref.object->occ_proto ||
        ref.object->occ_path.empty())
      continue;
    nxk_object* inst = nullptr;
    // The last step of the path is the instance that places the part, and its child file tells
    // which part that is.
    if (nxk_object_of(ref.object->occ_path.back(), &inst, nullptr) ||
        nxk_loaded_part(inst->child_file) != work)
      continue;
    nxk_part* r = nullptr;
    double m[12];
    if (nxk_part_occ_map(occ, &r, m)) continue;
    // The map's translation is in metres, so it is divided by the display part's unit. The
    // rotation carries no unit. The scale turns work units into display units: an inch part under
    // a millimetre part gives 0.0254 / 0.001 = 25.4.
    const double to_root = 1.0 / nxk_part_metres(root);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rot[3 * i + j] = m[4 * i + j];
      shift[i] = m[4 * i + 3] * to_root;
    }
    *scale = nxk_part_metres(work) * to_root;
    return true;
  }
  return false;
}

}  // namespace

// ---- smart relations ----

int UF_SO_ask_parents(tag_t object, int type, int* n_parents, tag_t** parents) {
  *n_parents = 0;
  *parents = nullptr;
  nxk_call c("UF_SO_ask_parents", object);
  c.tag(object).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  // The object is looked up before the type is tested, so a bad tag is reported ahead of a bad
  // type.
  if (type != UF_SO_ASK_ALL_PARENTS) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  // An object that is not smart is an error, while a smart one without living parents succeeds
  // with a count of 0 and a null array.
  if (!smart_parents(*p, *o, &pids)) return c.done(NXK_SO_NOT_SMART);
  *n_parents = static_cast<int>(pids.size());
  *parents = tags_of(*p, pids);
  return c.done(0);
}

int UF_SO_ask_children(tag_t object, int type, int* n_children, tag_t** children) {
  *n_children = 0;
  *children = nullptr;
  nxk_call c("UF_SO_ask_children", object);
  c.tag(object).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  if (type != UF_SO_ASK_ALL_CHILDREN) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> kids, parents;
  // Only child-to-parent links are stored, so children are found by asking every alive object of
  // the part for its parents. The cost grows with the whole part. An object nobody depends on
  // gives 0 and null, whether or not it is smart itself.
  for (const auto& kv : p->objects)
    if (kv.second->alive && smart_parents(*p, *kv.second, &parents) &&
        std::find(parents.begin(), parents.end(), o->pid) != parents.end())
      kids.push_back(kv.first);
  *n_children = static_cast<int>(kids.size());
  *children = tags_of(*p, kids);
  return c.done(0);
}

int UF_SO_ask_scale_of_xform(tag_t xform, double* scale) {
  *scale = 0.0;
  nxk_call c("UF_SO_ask_scale_of_xform", xform);
  c.tag(xform);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(xform, &o, &p)) return c.done(s);
  // A recorded scale wins over the matrix, and it answers for objects of any type that have one.
  auto it = p->r6.smart.find(o->pid);
  if (it != p->r6.smart.end() && it->second.has_scale) {
    *scale = it->second.scale;
  } else if (o->type == UF_xform_type && o->geom.reals.size() == 12) {
    // Without a record the scale is the length of the first matrix row: (0.6, 0.8, 0) gives the
    // root of 0.36 + 0.64, which is 1. The size test above keeps the three reads in range.
    const double* r = o->geom.reals.data();
    *scale = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  } else {
    return c.done(NXK_ERR_WRONG_TYPE);
  }
  c.num(*scale);
  return c.done(0);
}

// ---- matrices and coordinate systems ----

int UF_CSYS_edit_matrix_of_object(tag_t object, tag_t matrix) {
  nxk_call c("UF_CSYS_edit_matrix_of_object", object);
  c.tag(object).tag(matrix);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object *o = nullptr, *m = nullptr;
  nxk_part *p = nullptr, *mp = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  if (int s = nxk_object_of(matrix, &m, &mp)) return c.done(s);
  if (m->type != UF_matrix_type) return c.done(NXK_ERR_WRONG_TYPE);
  // The matrix is stored as a pid, which has meaning only within its own part.
  if (mp != p) return c.done(NXK_ERR_INVALID_ARG);
  // These kinds hold their matrix pid in refs[0], the slot wcs_of reads for a coordinate system.
  const bool on_matrix = o->geom.kind == "ARC" || o->geom.kind == "CONIC" || o->geom.kind == "CSYS";
  if (on_matrix && !o->geom.refs.empty()) {
    o->geom.refs[0] = m->pid;
  } else if (o->drf) {
    // A drafting object has no such slot, so its matrix goes into a side table of the part.
    // nxk_drf_matrix reads it back and nxk_write_r6 saves it as an R6M record.
    p->r6.matrices[o->pid] = m->pid;
  } else {
    return c.done(NXK_ERR_WRONG_TYPE);
  }
  // Reached only after a change, so a refused call doesn't mark the part as modified.
  p->modified = 1;
  return c.done(0);
}

int nxk_drf_matrix(const nxk_part& p, const nxk_object& o) {
  auto it = p.r6.matrices.find(o.pid);
  // A matrix that has since been deleted reads as 0, the same as no matrix, and the stale entry
  // stays in the table.
  return it != p.r6.matrices.end() && alive(p, it->second) ? it->second : 0;
}

int UF_CSYS_map_point(int input_csys, const double input_point[3], int output_csys,
                      double output_point[3]) {
  // The input is copied before the output is cleared, so a caller may pass one array for both.
  const double in[3] = {input_point[0], input_point[1], input_point[2]};
  std::fill(output_point, output_point + 3, 0.0);
  nxk_call c("UF_CSYS_map_point");
  c.num(input_csys).num(in[0]).num(in[1]).num(in[2]).num(output_csys);
  if (int s = nxk_begin(c)) return c.done(s);
  auto known = [](int k) {
    return k == UF_CSYS_ROOT_COORDS || k == UF_CSYS_ROOT_WCS_COORDS || k == UF_CSYS_WORK_COORDS;
  };
  // One sum tests all three coordinates, because a NaN or an infinity in any of them carries
  // through, and opposite infinities add up to NaN.
  if (!known(input_csys) || !known(output_csys) || !std::isfinite(in[0] + in[1] + in[2]))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_part* root = nxk_part_of_tag(nxk_state().display_part);
  double rot[9], shift[3], scale = 1;
  // The work part must be placed under the display part even when neither side of the mapping uses
  // work coordinates.
  if (!root || !work_to_root(rot, shift, &scale)) return c.done(NXK_ERR_NO_PART);
  double o[3], w[9];
  wcs_of(*root, o, w);
  // Into the display part's absolute coordinates.
  double a[3];
  for (int i = 0; i < 3; ++i) {
    if (input_csys == UF_CSYS_ROOT_COORDS) a[i] = in[i];
    // The rows of w are the axes, so going to absolute coordinates reads w by columns. With origin
    // (10, 0, 0) and X axis (0, 1, 0), the point (1, 0, 0) lands at (10, 1, 0).
    if (input_csys == UF_CSYS_ROOT_WCS_COORDS) a[i] = o[i] + w[i] * in[0] + w[3 + i] * in[1] + w[6 + i] * in[2];
    // Scale and rotation act before the shift, which is already in display units. With no
    // rotation, scale 25.4 and shift 100, the coordinate 2 becomes 150.8.
    if (input_csys == UF_CSYS_WORK_COORDS)
      a[i] = scale * (rot[3 * i] * in[0] + rot[3 * i + 1] * in[1] + rot[3 * i + 2] * in[2]) + shift[i];
  }
  // And out of them.
  double d[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
  // The way out reverses the steps: subtract the shift, apply the transposed rotation, then divide
  // by the scale. 150.8 - 100 = 50.8, and 50.8 / 25.4 = 2 again.
  double e[3] = {a[0] - shift[0], a[1] - shift[1], a[2] - shift[2]};
  for (int i = 0; i < 3; ++i) {
    if (output_csys == UF_CSYS_ROOT_COORDS) output_point[i] = a[i];
    // Here w is read by rows, since each output coordinate is the offset from the origin projected
    // on one axis.
    if (output_csys == UF_CSYS_ROOT_WCS_COORDS)
      output_point[i] = w[3 * i] * d[0] + w[3 * i + 1] * d[1] + w[3 * i + 2] * d[2];
    if (output_csys == UF_CSYS_WORK_COORDS)
      output_point[i] = (rot[i] * e[0] + rot[3 + i] * e[1] + rot[6 + i] * e[2]) / scale;
  }
  return c.done(0);
}

int UF_MTX2_vec_multiply(const double vec[2], const double mtx[4], double product[2]) {
  // The copy lets product be the same array as vec, which the next line clears.
  const double v[2] = {vec[0], vec[1]};
  product[0] = product[1] = 0.0;
  nxk_call c("UF_MTX2_vec_multiply");
  // Only c.fired() is asked here, without nxk_begin, as the arithmetic uses no part or tag.
  if (c.fired()) return c.done(c.fired());
  // The matrix is stored by rows and multiplies a column vector: {0, -1, 1, 0} turns (1, 0) into
  // (0, 1).
  product[0] = mtx[0] * v[0] + mtx[1] * v[1];
  product[1] = mtx[2] * v[0] + mtx[3] * v[1];
  return c.done(0);
}

// ---- surface evaluators ----

int UF_EVALSF_initialize(tag_t face, nx_evalsf_p* evaluator) {
  *evaluator = nullptr;
  nxk_call c("UF_EVALSF_initialize", face);
  c.tag(face);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(face, &o, &p)) return c.done(s);
  // The face must have a kernel entity, because UF_EVALSF_find_closest_point hands it to the
  // kernel.
  if (o->type != UF_solid_type || o->subtype != UF_solid_face_subtype || !o->ps_topo)
    return c.done(NXK_ERR_WRONG_TYPE);
  auto e = std::make_unique<nx_evalsf>();
  e->face = face;
  *evaluator = e.get();
  // The session's table owns the evaluator and the caller gets a bare pointer. std::move is only a
  // cast, so e.get() still gives the key; ownership passes in the assignment itself.
  nxk_state().evalsfs[e.get()] = std::move(e);
  return c.done(0);
}

int UF_EVALSF_find_closest_point(nx_evalsf_p evaluator, const double point[3],
                                 nx_evalsf_pos3* pos) {
  *pos = nx_evalsf_pos3();
  nxk_call c("UF_EVALSF_find_closest_point");
  if (int s = nxk_begin(c)) return c.done(s);
  auto& live = nxk_state().evalsfs;
  // The pointer is looked up in the table before it is read, so one that was already freed is
  // refused without being dereferenced.
  if (!evaluator || !live.count(evaluator)) return c.done(NXK_ERR_INVALID_ARG);
  c.tag(evaluator->face).num(point[0]).num(point[1]).num(point[2]);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // The face is looked up again on each call, because it may have been deleted since the evaluator
  // was made.
  if (int s = nxk_object_of(evaluator->face, &o, &p)) return c.done(s);
  if (!std::isfinite(point[0] + point[1] + point[2])) return c.done(NXK_ERR_INVALID_ARG);
  // The face's surface, not bounded by the face: a point on a face's plane is at 0.
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&o->ps_topo, &surface, &sense, &err);
  const double f = nxk_part_metres(p);
  // The kernel works in metres. In a millimetre part the coordinate 5 goes in as 0.005, and a
  // distance of 0.002 comes back as 2.
  const double q[3] = {point[0] * f, point[1] * f, point[2] * f};
  double distance = 0, closest[3], params[2];
  int option = 0, nearest = 0;
  // The surface tag means something only if IDSOFF succeeded. The check below then covers both
  // calls.
  if (!err) CLPTEN(q, &surface, &option, &distance, closest, params, &nearest, &err);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  pos->distance = distance / f;
  // Surface parameters are passed on as the kernel gives them, while the distance and the point
  // are turned into part units.
  pos->uv[0] = params[0];
  pos->uv[1] = params[1];
  for (int i = 0; i < 3; ++i) pos->pnt3[i] = closest[i] / f;
  c.num(pos->distance);
  return c.done(0);
}

int UF_EVALSF_free(nx_evalsf_p* evaluator) {
  nxk_call c("UF_EVALSF_free");
  if (int s = nxk_begin(c)) return c.done(s);
  auto& live = nxk_state().evalsfs;
  if (!evaluator || !*evaluator || !live.count(*evaluator)) return c.done(NXK_ERR_INVALID_ARG);
  // Erasing the entry destroys the evaluator. It must come before the pointer is cleared, because
  // the pointer is the key. Freeing the same variable twice then ends in NXK_ERR_INVALID_ARG.
  live.erase(*evaluator);
  *evaluator = nullptr;
  return c.done(0);
}

// ---- R6 records ----

std::string nxk_write_r6(const nxk_part& p, const nxk_object& o) {
  std::string out;
  auto s = p.r6.smart.find(o.pid);
  if (s != p.r6.smart.end()) {
    // Dead parents are filtered out before the count is written, so count and list agree. Object
    // 12 with parents 5 and 7 and no scale gives "R6S 12 2 5 7 0"; once 7 is deleted it gives "R6S
    // 12 1 5 0".
    std::vector<int> parents;
    for (int q : s->second.parents)
      if (alive(p, q)) parents.push_back(q);
    out += "R6S " + std::to_string(o.pid) + " " + std::to_string(parents.size());
    for (int q : parents) out += " " + std::to_string(q);
    out += " " + std::to_string(s->second.has_scale);
    // The scale is written only after a flag of 1, and nxk_read_r6 expects it only then.
    if (s->second.has_scale) out += " " + nxk_real_text(s->second.scale);
    out += "\n";
  }
  // Only drafting objects get an R6M record, since the reader refuses it on others. A deleted
  // matrix reads as 0 and writes nothing.
  if (const int m = o.drf ? nxk_drf_matrix(p, o) : 0)
    out += "R6M " + std::to_string(o.pid) + " " + std::to_string(m) + "\n";
  return out + nxk_write_explosion(p, o) + nxk_write_sx(p, o);
}

bool nxk_read_r6(const std::string& kind, const std::string& line, size_t at, nxk_part* p,
                 const nxk_object* current, std::vector<std::string>* fields, std::string* why) {
  nxk_prt_words w(line, at, fields);
  auto fail = [&](const std::string& e) {
    *why = e;
    return false;
  };
  int pid = 0;
  // A record must come right after the object it belongs to, and its pid is repeated as a check
  // that the two agree.
  if (!current || !w.integer(&pid, 1, 1 << 30, "the pid") || pid != current->pid)
    return fail("an " + kind.substr(0, 8) + " record that follows no object of its pid");
  if (kind == "R6S") {
    // A repeated record is an error, as it would otherwise replace the first one unnoticed.
    if (p->r6.smart.count(pid)) return fail("a second smart record");
    // The record is built aside and stored only after the whole line has been read, so a bad line
    // leaves the part's table untouched.
    nxk_smart_rec rec;
    int n = 0;
    if (!w.integer(&n, 0, 1000, "the parent count")) return fail(w.error);
    for (int i = 0; i < n; ++i) {
      int q = 0;
      // Whether the parent exists can't be told yet, because its object may come later in the
      // file. nxk_finish_r6 checks that.
      if (!w.integer(&q, 1, 1 << 30, "a parent")) return fail(w.error);
      if (q == pid) return fail("a smart object is its own parent");
      if (std::find(rec.parents.begin(), rec.parents.end(), q) != rec.parents.end())
        return fail("a smart parent repeated");
      rec.parents.push_back(q);
    }
    if (!w.integer(&rec.has_scale, 0, 1, "the scale flag")) return fail(w.error);
    // Writing the test as !(scale > 0) also refuses NaN. An empty w.error means the number was
    // read but is out of range, which selects the message.
    if (rec.has_scale && (!w.real(&rec.scale, "the scale") || !(rec.scale > 0)))
      return fail(w.error.empty() ? "a scale is not above 0" : w.error);
    if (!w.end()) return fail("extra fields after R6S");
    p->r6.smart[pid] = std::move(rec);
    return true;
  }
  if (kind == "R6M") {
    int m = 0;
    if (!current->drf) return fail("a matrix record on an object that is no drafting object");
    if (p->r6.matrices.count(pid)) return fail("a second matrix record");
    // Only the number's range is checked here; that it names a matrix is left to nxk_finish_r6.
    if (!w.integer(&m, 1, 1 << 30, "the matrix")) return fail(w.error);
    if (!w.end()) return fail("extra fields after R6M");
    p->r6.matrices[pid] = m;
    return true;
  }
  if (kind == "R6X") {
    // The helper fills why itself, so its failure is passed on without a new message. The same
    // holds for explosions below.
    if (!nxk_read_sx(&w, pid, p, *current, why)) return false;
    return w.end() ? true : fail("extra fields after R6X");
  }
  if (kind == "R6E") {
    if (current->type != UF_explosion_type) return fail("an explosion record on an object that is no explosion");
    if (!nxk_read_explosion(&w, pid, p, why)) return false;
    return w.end() ? true : fail("extra fields after R6E");
  }
  return fail("unknown record " + kind.substr(0, 16));
}

std::string nxk_finish_r6(const nxk_part& p) {
  // This has to run once all objects are read, since records may name objects further on. The
  // first problem found is returned, and an empty string means there is none.
  const std::string explosions = nxk_finish_explosions(p);
  if (!explosions.empty()) return explosions;
  const std::string sx = nxk_finish_sx(p);
  if (!sx.empty()) return sx;
  // A parent only has to be present in the part; smart_parents filters out those not alive.
  for (const auto& kv : p.r6.smart)
    for (int q : kv.second.parents)
      if (!p.objects.count(q))
        return "the smart parent " + std::to_string(q) + " of " + std::to_string(kv.first) +
               " names no object of the file";
  for (const auto& kv : p.r6.matrices) {
    auto it = p.objects.find(kv.second);
    // The type is tested as well, because users of nxk_drf_matrix take the pid to be that of a
    // matrix.
    if (it == p.objects.end() || it->second->type != UF_matrix_type)
      return "the matrix " + std::to_string(kv.second) + " of " + std::to_string(kv.first) +
             " names no matrix of the file";
  }
  return "";
}
