// Record readers of the parametric and physical data: constrained point set, constraint,
// sketch, expression and material with its properties.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/constraint.h"
#include "gco/records/cst.h"
#include "gco/records/expression.h"
#include "gco/records/material.h"
#include "gco/records/sketch.h"

namespace {

// Logs and returns -1 so that a reader can fail in one statement; the finer code of the failed
// read is dropped. Passing the text through "%s" keeps a percent sign in it from being taken as a
// format.
int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

// A count and that many ids, kept as read.
int read_refs(gco_file_reader* r, int* n, std::vector<int32_t>* ids, const char* what) {
  int rc = read_gco_count(r, n, 0, INT_MAX, 4, what);
  if (rc == 0) rc = read_gco_ints(r, *n, ids);
  return rc;
}

int read_cst_blocks(gco_file_reader* r, gco::cst* c) {
  // Relies on num_points matching the length of cst_pt_blk, which get_cst sets up. On failure the
  // arrays made so far stay in c, and get_cst releases them with free_cst.
  for (int k = 0; k < c->num_points; ++k) {
    gco::cst_point_block& b = c->cst_pt_blk[k];
    int rc = read_gco_double3(r, b.cst_pt);
    if (rc == 0) rc = read_gco_short(r, &b.pt_lock_con);
    if (rc == 0) rc = read_gco_short(r, &b.constraints);
    if (rc != 0) return rc;
    // The constraints value just read decides what follows in the stream: three doubles per
    // vector, then one double if the curve count is positive. Two vectors and a curve make 6 + 1
    // doubles; with neither, the block ends here.
    const int nvec = cst_vector_count(b.constraints);
    if (nvec > 0) {
      b.cst_vec = new (std::nothrow) double[3 * (size_t)nvec];
      if (!b.cst_vec) return -1;
      for (int i = 0; i < 3 * nvec; ++i)
        if ((rc = read_gco_double(r, &b.cst_vec[i])) != 0) return rc;
    }
    if (cst_curve_count(b.constraints) > 0) {
      b.cst_crv = new (std::nothrow) double[1];
      if (!b.cst_crv) return -1;
      if ((rc = read_gco_double(r, b.cst_crv)) != 0) return rc;
    }
  }
  return 0;
}

// A material property: -1 for an absent one (in the binary form its four bytes), else
// flag, type, ctype, format, count and the values by format.
int read_material_parameter(gco_file_reader* r, gco::material_parameter** out) {
  int first = 0;
  int rc = read_gco_char(r, &first);
  if (rc != 0) return -1;
  const bool binary = r->form == 0;
  // The binary marker is an int -1, four bytes of 0xFF, whose first byte arrives as 255; the other
  // form yields -1 in one read. A present property has its flag in this place, so a binary flag
  // cannot be 0xFF.
  if ((binary && first == 0xFF) || (!binary && first == -1)) {
    // Takes the marker's other three bytes, so that the next property is read from the right
    // position.
    for (int k = 0; binary && k < 3; ++k) {
      int b = 0;
      if (read_gco_char(r, &b) != 0) return -1;
      if (b != 0xFF) return report_gco_read_fault(r, "a material property that is neither absent nor present");
    }
    *out = nullptr;
    return 0;
  }
  gco::material_parameter* p = create_material_parameter(0);
  if (!p) return creation_failed("Error in creation of material_parameter object\n");
  *out = p;
  // From here the caller's list already holds the property, so a failed read below can simply
  // return: the destructor of parameter_list releases the partial object.
  p->flag = (char)first;
  std::string name;
  if (read_gco_int(r, &p->code) != 0 || read_gco_string(r, &name) != 0 || read_gco_char(r, &p->kind) != 0)
    return -1;
  // Drops the name the new object came with before the one from the stream replaces it. The extra
  // byte in the allocation and the copy is the closing null.
  delete[] p->name;
  p->name = new (std::nothrow) char[name.size() + 1];
  if (!p->name) return -1;
  std::memcpy(p->name, name.c_str(), name.size() + 1);
  int count = 0;
  // The limit is that of the int16_t count field, so the cast below loses nothing.
  if ((rc = read_gco_count(r, &count, 0, INT16_MAX, 1, "material property value")) != 0) return rc;
  if (count > 0) {
    // The trailing () zeroes the values, so those not reached when a read fails are still defined.
    // count is set only once the array exists.
    p->values = new (std::nothrow) attribute_value[(size_t)count]();
    if (!p->values) return -1;
    p->count = (int16_t)count;
  }
  for (int k = 0; k < count; ++k) {
    attribute_value& v = p->values[k];
    switch (p->kind) {
      case 'c': rc = read_gco_char(r, &v.c); break;
      case 's': rc = read_gco_short(r, &v.s); break;
      case 'i': rc = read_gco_int(r, &v.i); break;
      case 'f': {
        // The value is read as a double and then narrowed, so an 'f' value takes the same room in
        // the stream as a 'd' one.
        double d = 0.0;
        rc = read_gco_double(r, &d);
        v.f = (float)d;
        break;
      }
      case 'd': rc = read_gco_double(r, &v.d); break;
      case 't': rc = read_gco_string(r, &v.t); break;
      default: return 0;
    }
    if (rc != 0) return rc;
  }
  return 0;
}

// Properties read for a list, released unless the record takes them over.
struct parameter_list {
  // Owns its entries until it is cleared, which lets read_material_record return early at any
  // step.
  std::vector<gco::material_parameter*> list;
  ~parameter_list() {
    for (gco::material_parameter*& p : list) free_material_parameter(&p);
  }
};

int read_parameter_list(gco_file_reader* r, parameter_list* l) {
  int n = 0;
  int rc = read_gco_count(r, &n, 0, INT_MAX, 4, "material property");
  if (rc != 0) return rc;
  // All n places start as null, so the destructor meets no undefined pointer when a read fails
  // partway.
  l->list.assign((size_t)n, nullptr);
  for (int k = 0; k < n; ++k)
    if ((rc = read_material_parameter(r, &l->list[(size_t)k])) != 0) return rc;
  return 0;
}

}  // namespace

// *place is written only after the whole record has been read; on any failure the cst is freed
// here and *place keeps its former value.
int get_cst(gco_file_reader* r, void** place) {
  int format = 0;
  int16_t num_points = 0, inv_dir = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_short(r, &num_points);
  if (rc == 0) rc = read_gco_short(r, &inv_dir);
  // The count is a signed 16-bit value, so a negative one has to be turned down before the cast to
  // size_t would make it huge.
  if (rc == 0 && check_gco_count(r, num_points, 0, INT16_MAX, 32, "cst point") != 0) rc = -1;
  if (rc != 0) return creation_failed("Error in creation of cst object\n");
  gco::cst* c = new (std::nothrow) gco::cst();
  if (!c) {
    print_gco_error(GCO_ERR_ALLOC, "get_cst");
    return -1;
  }
  c->inv_dir = inv_dir;
  if (num_points > 0) {
    c->cst_pt_blk = new (std::nothrow) gco::cst_point_block[(size_t)num_points];
    if (!c->cst_pt_blk) {
      free_cst(&c);
      return creation_failed("Error in creation of cst object\n");
    }
    // Set only after the array exists, because read_cst_blocks takes it as the number of blocks it
    // may fill.
    c->num_points = num_points;
  }
  rc = read_cst_blocks(r, c);
  if (rc != 0) {
    free_cst(&c);
    progress_error("Error in creation of cst object\n");
    return rc;
  }
  *place = c;
  return 0;
}

int read_constraint_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of constraint object\n";
  int format = 0, type = 0, n = 0;
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &type) != 0 ||
      read_gco_count(r, &n, 0, INT_MAX, 48, "constraint geometry") != 0)
    return creation_failed(message);
  std::vector<gco::Constraint_geometry*> geoms((size_t)n, nullptr);
  int rc = 0;
  // Stops at the first failure, leaving the remaining entries null. Each geometry takes four ints
  // and four doubles, the 48 bytes given to the count check above.
  for (int k = 0; k < n && rc == 0; ++k) {
    int id = 0, vtype = 0, vindex = 0, use_help = 0;
    double point[3], parm = 0;
    rc = read_gco_int(r, &id);
    if (rc == 0) rc = read_gco_int(r, &vtype);
    if (rc == 0) rc = read_gco_int(r, &vindex);
    if (rc == 0) rc = read_gco_int(r, &use_help);
    if (rc == 0) rc = read_gco_double3(r, point);
    if (rc == 0) rc = read_gco_double(r, &parm);
    if (rc == 0 && !(geoms[(size_t)k] = create_constraint_geometry(3500, id, vtype, vindex, use_help, point, parm)))
      rc = -1;
    if (rc != 0) progress_error("Error in creation of constraint geometry object\n");
  }
  gco::constraint* c = rc == 0 ? create_gco_constraint(3500, type, n, geoms.data()) : nullptr;
  // Runs whether or not the constraint was made, so the constraint must hold its own data and not
  // these pointers.
  for (gco::Constraint_geometry*& g : geoms) free_constraint_geometry(&g);
  if (!c) return creation_failed(message);
  *place = c;
  return 0;
}

int read_sketch_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of sketch object\n";
  int format = 0, nprims = 0, ngeoms = 0, ndims = 0, ncons = 0;
  double cpln[9];
  std::vector<int32_t> prims, geoms, dims, exps, cons;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_double9(r, cpln);
  if (rc == 0) rc = read_refs(r, &nprims, &prims, "sketch primitive");
  if (rc == 0) rc = read_refs(r, &ngeoms, &geoms, "sketch geometry");
  if (rc == 0) rc = read_refs(r, &ndims, &dims, "sketch dimension");
  // exps has no count of its own: there is one per dimension, so ndims must be read first. With
  // ndims 3, the three dimension ids are followed directly by three exps.
  if (rc == 0) rc = read_gco_ints(r, ndims, &exps);
  if (rc == 0) rc = read_refs(r, &ncons, &cons, "sketch constraint");
  if (rc != 0) return creation_failed(message);
  gco::sketch* s = create_sketch(3400, cpln, nprims, prims.data(), ngeoms, geoms.data(), ndims, dims.data(),
                                 exps.data(), ncons, cons.data());
  if (!s) return creation_failed(message);
  *place = s;
  return 0;
}

int read_expression_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of expression object\n";
  int format = 0, type = 0;
  std::string text;
  double value = 0, lower = 0, upper = 0;
  // The chain stops at the first failed read, so the expression is made only from a complete set
  // of fields. Their order here is their order in the stream.
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &type) != 0 || read_gco_string(r, &text) != 0 ||
      read_gco_double(r, &value) != 0 || read_gco_double(r, &lower) != 0 || read_gco_double(r, &upper) != 0)
    return creation_failed(message);
  gco::expression* e = create_expression(3600, type, text.c_str(), value, lower, upper);
  if (!e) return creation_failed(message);
  *place = e;
  return 0;
}

int read_material_record(gco_file_reader* r, void** place) {
  int format = 0, length = 0;
  if (read_gco_int(r, &format) != 0 || read_gco_int(r, &length) != 0) return -1;
  // A material without a record is written as -1 where its name would begin.
  if (length == -1) return 0;
  // The early return above reports success without touching *place. Past it, length has already
  // been taken from the stream, so the name is read by the call that is handed its length.
  std::string name, family;
  int16_t type = 0;
  if (read_gco_string_after_length(r, length, &name) != 0 || read_gco_string(r, &family) != 0 ||
      read_gco_short(r, &type) != 0)
    return -1;
  // Both lists are released by their destructors on every failing return below, including when
  // create_material gives null.
  parameter_list analysis, render;
  if (read_parameter_list(r, &analysis) != 0) return -1;
  int rc = read_parameter_list(r, &render);
  if (rc != 0) return rc;
  gco::material* m = create_material(3502, name.c_str(), family.c_str(), type, (int)analysis.list.size(),
                                     analysis.list.data(), (int)render.list.size(), render.list.data());
  if (!m) return creation_failed("Error in creation of material object\n");
  // The record owns the properties now.
  analysis.list.clear();
  // Clearing drops only the pointers. Without it the destructors would free properties that the
  // material now holds.
  render.list.clear();
  *place = m;
  return 0;
}
