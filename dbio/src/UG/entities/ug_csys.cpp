// Matrices and coordinate systems: a datum csys first, a plain csys when NX refuses it.
#include "dbio/src/UG/entities/ug_csys.h"

#include <cstdio>
#include <cstdlib>

#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/espace.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// Turns an origin and a 3x3 matrix into NX coordinate systems. The functions that create objects
// read the axes from the columns of a matrix stored by rows, while a GCO axis system holds them in
// its rows, so wr_espace_ug transposes the record first. It then refuses a left-handed matrix,
// sets the layer and tries a datum csys feature. If NX throws, it falls back to create_csys_ug,
// which needs a matrix object from create_matrix_ug.
void transpose(const double m[9], double t[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[3 * j + i] = m[3 * i + j];
}

}  // namespace

int create_matrix_ug(const double m[9], tag_t* matrix) {
  *matrix = 0;
  // Elements 0, 3 and 6 form the first column. The third column is not read here, so a mirrored
  // matrix would pass unnoticed; wr_espace_ug tests for that itself.
  const double x[3] = {m[0], m[3], m[6]};
  const double y[3] = {m[1], m[4], m[7]};
  double values[9];
  if (UF_MTX3_initialize(x, y, values) != 0) return -1;
  if (const int s = UF_CSYS_create_matrix(values, matrix)) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error %d creating matrix - %s \n", s, uf_fail_text(s, message));
    run_status.write_status = 1;
    *matrix = 0;
    return -1;
  }
  return 0;
}

int mat3_is_orthogonal(const double m[9], double tol) {
  double t[9], product[9], identity[9];
  transpose(m, t);
  mat3_multiply(m, t, product);
  mat3_identity(identity);
  // Zero means orthogonal, the reverse of a boolean. A uniform scale of 2 fails, as the product
  // has 4 on its diagonal, but a mirror passes, so handedness needs the determinant.
  return mat3_equal_within(product, identity, tol) ? 0 : 1;
}

int create_csys_ug(const double origin[3], const double m[9], tag_t* csys) {
  *csys = 0;
  tag_t matrix = 0;
  if (create_matrix_ug(m, &matrix) != 0) return -1;
  if (const int s = UF_CSYS_create_csys(origin, matrix, csys)) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error %d creating CSYS - %s \n", s, uf_fail_text(s, message));
    run_status.write_status = 1;
    *csys = 0;
    return -1;
  }
  // Blanking is an extra: if it fails, the coordinate system is still returned as made, without
  // the blanked attribute.
  if (std::getenv("QV_BLANK_WCS_SYMBOL") && read_options.kwq) {
    if (report_uf_error("UF_OBJ_set_blank_status on WCS symbol",
                        UF_OBJ_set_blank_status(*csys, 1)) == 0) {
      if (ug_write_state.diagnostics) progress_info("<INFO> - WCS symbol '%d' blanked\n", *csys);
      set_blanked_attr_ug(*csys);
    }
  }
  return 0;
}

int create_datum_csys_ug(const double origin[3], const double r[9], tag_t* feature) {
  *feature = 0;
  NXOpen::Features::DatumCsysBuilder* builder = nullptr;
  int result = 0;
  try {
    NXOpen::Part* part = NXOpen::Session::GetSession()->Parts()->Display();
    // Thrown by hand so that a missing display part takes the same reporting path as a refusal by
    // NX.
    if (!part) throw NXOpen::NXException(NXK_ERR_NO_PART);
    builder = part->Features()->CreateDatumCsysBuilder(nullptr);
    NXOpen::Matrix3x3 axes;
    // Each axis takes one column of r: X gets elements 0, 3 and 6.
    axes.Xx = r[0], axes.Xy = r[3], axes.Xz = r[6];
    axes.Yx = r[1], axes.Yy = r[4], axes.Yz = r[7];
    axes.Zx = r[2], axes.Zy = r[5], axes.Zz = r[8];
    NXOpen::CartesianCoordinateSystem* csys = part->CoordinateSystems()->CreateCoordinateSystem(
        NXOpen::Point3d(origin[0], origin[1], origin[2]), axes, false);
    builder->SetCsys(csys);
    builder->SetDisplayScaleFactor(1.0);
    NXOpen::NXObject* made = builder->Commit();
    *feature = made ? made->Tag() : 0;
  } catch (const NXOpen::NXException& e) {
    progress_error("WARN : Unable to create csys: '%s'\n", e.Message());
    result = 1;
  } catch (...) {
    progress_error("ERROR : Unknown Exception thrown create_csys.\n");
    result = 1;
  }
  // Destroyed on every path, so a failed commit leaves no builder behind.
  if (builder) {
    // An exception from the clean-up is swallowed so that it neither escapes to the caller nor
    // changes the result already decided.
    try {
      builder->Destroy();
    } catch (...) {
    }
  }
  if (result != 0) *feature = 0;
  return result;
}

int wr_espace_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_slot* s = gco_slot_at(call.block, call.gco_id);
  if (!s || !s->header || s->header->type != GCO_ESPACE || !s->record) return -1;
  const auto* e = static_cast<const gco::espace*>(s->record);
  double r[9];
  transpose(&e->matrix[0][0], r);
  double det = 0.0;
  // Transposing does not change the determinant, so its sign holds for the record's own matrix
  // too.
  matrix_determinant3(r, &det);
  if (det < 0.0) {
    progress_error("Error - CSYS matrix supplied is not right handed - unsupported in UG\n");
    return -1;
  }
  if (ug_write_state.diagnostics) {
    progress_debug("Espace->name = '%s'\n", e->name ? e->name : "");
    progress_debug("Espace->offset = %f %f %f\n", e->origin[0], e->origin[1], e->origin[2]);
    progress_debug("Espace->scale  = %f %f %f\n", e->scale[0], e->scale[1], e->scale[2]);
    progress_debug("Espace->rot matrix\n");
    for (int i = 0; i < 3; ++i)
      progress_debug("%f %f %f\n", e->matrix[i][0], e->matrix[i][1], e->matrix[i][2]);
  }
  // Set before anything is created, because NX puts new objects on the work layer.
  set_work_layer_ug(s->header->layer);
  const double tol = 1e-10;
  // A warning and no more: a skewed or scaled matrix still goes on to NX.
  if (mat3_is_orthogonal(r, tol) != 0)
    progress_warn("WARN : Matrix is not orthogonal to a tolerance %g\n", tol);
  // The tag differs in kind between the two ways: a feature here, a coordinate system object after
  // the fallback.
  if (create_datum_csys_ug(e->origin, r, tag) != 0) {
    progress_info("INFO : Creating 'dumb' datum csys\n");
    return create_csys_ug(e->origin, r, tag);
  }
  return 0;
}
