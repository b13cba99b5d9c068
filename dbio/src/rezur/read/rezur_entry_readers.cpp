/*
 * Turns an entity number into a new record from one of two sources. Most readers hand two small
 * lambdas to read_entry, which tests the parametric flag and then either looks the entity up in
 * the Data Exchange data or opens the native record and passes on its type. The two sources number
 * their types separately: 20 is a surface natively but a line in the Data Exchange data. The open
 * record, its buffers and the selected realm are state shared with the record layer, and
 * record_scope puts them back. The dimension and hatch readers open the record before the flag
 * test, so they run these steps themselves.
 */
#include "dbio/src/rezur/read/rezur_entry_readers.h"

#include <cstdlib>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/dex/dex_geometry.h"
#include "dbio/src/rezur/read/rezur_curves.h"
#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_surfaces.h"
#include "dbio/src/rezur/text/dimension_reader.h"
#include "dbio/src/rezur/text/text_reader.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// Closes the record and returns the buffers however the reader ends; the model realm is
// the active one again.
struct record_scope {
  // Set once alloc_record_buffers has succeeded, so a reader that fails earlier closes its record
  // without freeing buffers it did not get.
  bool buffers = false;
  ~record_scope() {
    if (buffers) free_record_buffers();
    close_entity_record();
    select_model_realm();
  }
};

// Native path, first steps: the entity's realm, the record opened with a positive length,
// the buffers for twice its length. [out] *rezur_type. 0 or -1.
int open_native(int entity, record_scope& scope, int* rezur_type) {
  int entry = 0;
  // The record is opened by `entry`, which the realm selection fills in, and not by the entity
  // number itself.
  if (select_entity_realm(entity, false, &entry) < 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entry, &length, &status) != 0 || status != 0 || length <= 0) return -1;
  // The 2LL makes the product 64-bit; with a plain int, a length above 1073741823 would overflow.
  if (alloc_record_buffers(2LL * length) != 0) return -1;
  scope.buffers = true;
  *rezur_type = rezur_cursor.entity_type;
  return 0;
}

// 1 when the entity's index entry carries the parametric flag and the REZUR 5 data
// setting is on. Drawing-realm entities are read from their native records.
bool is_parametric(int entity) {
  // The tests run from left to right, so with the setting off the realm is not touched. Once past
  // the first two tests the model realm is selected as a side effect, which is why a native read
  // has to select the entity's realm afterwards.
  if (!rezur5_fd_setting || classify_entity_number(entity) == 5 || select_model_realm() != 0) return false;
  rezur_index_entry e;
  // An entry that cannot be read back under its own number counts as not parametric, which sends
  // the entity to the native path.
  return read_index_entry(entity, &e) == entity && e.parametric != 0;
}

// Result of a parametric handler for a Data Exchange type its reader does not take.
constexpr int kNotHandled = -2;

// The parametric path: the lookup, then the handler of the found type; a type the reader
// does not take gets its NOT IMPLEMENTED line.
template <typename T, typename Handler>
int parametric(int entity, const char* reader, T** out, Handler handler) {
  parametric_entity pe;
  int index = 0;
  int type = 0;
  // A failed lookup is handed on with its own code, so callers can see non-zero results other than
  // -1 from here.
  const int r = find_parametric_entity(entity, &type, &index, 0, &pe);
  if (r != 0) return r;
  T* rec = nullptr;
  const int h = handler(pe, index, &rec);
  // Success needs both a zero result and a record; a handler that returns 0 but leaves rec null
  // ends as -1 below.
  if (h == 0 && rec) {
    *out = rec;
    return 0;
  }
  // Since -2 selects this message, a handler that has reported its own failure must return another
  // non-zero value. Both cases reach the caller as -1.
  if (h == kNotHandled) progress_info("%s hybrid ent type %d NOT IMPLEMENTED\n", reader, pe.type);
  return -1;
}

// For kinds with no parametric handler at all. The lambda refuses whatever type is found, so the
// null `out` is not written through, and the result is the lookup's error or -1 after the message.
int parametric(int entity, const char* reader) {
  return parametric<void>(entity, reader, nullptr,
                          [](const parametric_entity&, int, void**) { return kNotHandled; });
}

// The flag is tested before record_scope exists, so the parametric path opens no native record
// here. On the native path the scope is declared before open_native, so a failure halfway through
// opening is cleaned up as well. `*out` is assigned last and keeps its old value on failure.
template <typename T, typename Native, typename Handler>
int read_entry(int entity, const char* reader, T** out, Native native, Handler handler) {
  if (!out) return -1;
  if (is_parametric(entity)) return parametric(entity, reader, out, handler);
  record_scope scope;
  int type = 0;
  if (open_native(entity, scope, &type) != 0) return -1;
  T* rec = nullptr;
  if (native(type, &rec) != 0 || !rec) return -1;
  *out = rec;
  return 0;
}

}  // namespace

int RD_point_4x(int entity, gco::point** out) {
  return read_entry(
      entity, "RD_point_4x", out,
      [](int type, gco::point** r) {
        // The variable only has to exist; an empty value refuses type 81 too. Type 2 and the
        // parametric branch below do not consult it.
        if (type == 81 && std::getenv("QV_IGNORE_CNODES")) return -1;
        return type == 2 || type == 81 ? rd_point_pd_4x(r) : -1;
      },
      [](const parametric_entity& e, int, gco::point** r) { return e.type == 11 ? rd_point_fd_4x(e, r) : kNotHandled; });
}

int RD_conic_4x(int entity, gco::conic** out) {
  return read_entry(
      entity, "RD_conic_4x", out,
      [](int type, gco::conic** r) { return type == 5 ? rd_circle_pd_4x(r) : type == 6 ? rd_conic_pd_4x(r) : -1; },
      [](const parametric_entity& e, int, gco::conic** r) {
        return e.type == 21 ? rd_circle_fd_4x(e, r) : e.type == 22 ? copy_fdconic_conic(e, r) : kNotHandled;
      });
}

int RD_string_4x(int entity, gco::string** out) {
  return read_entry(entity, "RD_string_4x", out, [](int type, gco::string** r) {
    switch (type) {
      case 3: return rd_line_pd_4x(r);
      case 10: case 11: case 70: case 71: return rd_string_pd_4x(r);
      case 24: case 25: return rd_polygon_pd_4x(r);
      default: return -1;
    }
  }, [](const parametric_entity& e, int, gco::string** r) {
    // Answers with -1 after its own message; returning kNotHandled would add the general line for
    // the same entity.
    if (e.type == 24) {
      progress_info("RD_string_4x hybrid ent Polypt NOT IMPLEMENTED\n");
      return -1;
    }
    return e.type == 20 ? rd_line_fd_4x(e, r) : kNotHandled;
  });
}

// The native lambda captures the class because the record type alone does not supply it. No
// parametric type is taken, so a flagged text ends with the NOT IMPLEMENTED line.
int RD_text_4x(int entity, char entity_class, gco::dimension2** out) {
  return read_entry(
      entity, "RD_text_4x", out,
      [entity_class](int type, gco::dimension2** r) {
        return type == 85 || type == 86 ? create_text_4x(r, entity_class) : -1;
      },
      [](const parametric_entity&, int, gco::dimension2**) { return kNotHandled; });
}

int RD_pcurve_4x(int entity, gco::pcurve** out) {
  return read_entry(
      entity, "RD_pcurve_4x", out,
      [](int type, gco::pcurve** r) {
        if (type == 8 || type == 9) return rd_spline_pd_4x(type, r);
        return type == 12 ? rd_nspline_pd_4x(r) : -1;
      },
      [](const parametric_entity& e, int, gco::pcurve** r) {
        // Types 20, 21 and 22 are also taken by RD_string_4x and RD_conic_4x, so the reader the
        // caller picks decides whether a line, circle or conic arrives as its own kind or as a
        // pcurve.
        switch (e.type) {
          case 20: return rd_line_curve_fd_4x(e, r);
          case 21: return rd_circle_curve_fd_4x(e, r);
          case 22: return rd_conic_curve_fd_4x(e, r);
          case 23: return rd_bspline_fd_4x(e, r);
          default: return kNotHandled;
        }
      });
}

int RD_psurface_4x(int entity, gco::psurface** out) {
  return read_entry(
      entity, "RD_psurface_4x", out,
      [](int type, gco::psurface** r) {
        if (type == 14) return rd_nsurface_pd_4x(r);
        return type == 19 || type == 20 ? rd_psurface_pd_4x(type, r) : -1;
      },
      [](const parametric_entity& e, int, gco::psurface** r) {
        return e.type == 30 ? rd_bsurface_fd_4x(e, r) : kNotHandled;
      });
}

int RD_tcyl_4x(int entity, gco::tcylinder** out) {
  return read_entry(
      entity, "RD_tcyl_4x", out, [](int type, gco::tcylinder** r) { return type == 16 ? rd_tcyl_pd_4x(r) : -1; },
      [](const parametric_entity& e, int i, gco::tcylinder** r) {
        // The index found by the lookup goes along with the entity here and in the two readers
        // that follow; the point, curve and plane handlers do without it.
        return e.type == 28 ? rd_tcyl_fd_4x(e, i, r) : kNotHandled;
      });
}

int RD_srevolution_4x(int entity, gco::srevolution** out) {
  return read_entry(
      entity, "RD_srevolution_4x", out,
      [](int type, gco::srevolution** r) { return type == 17 ? rd_srev_pd_4x(r) : -1; },
      [](const parametric_entity& e, int i, gco::srevolution** r) {
        return e.type == 27 ? rd_srev_fd_4x(e, i, r) : kNotHandled;
      });
}

int RD_rsurface_4x(int entity, gco::rsurface** out) {
  return read_entry(
      entity, "RD_rsurface_4x", out,
      [](int type, gco::rsurface** r) { return type == 18 ? rd_rsurf_pd_4x(r) : -1; },
      [](const parametric_entity& e, int i, gco::rsurface** r) {
        return e.type == 29 ? rd_rsurf_fd_4x(e, i, r) : kNotHandled;
      });
}

int RD_plane_4x(int entity, gco::plane** out) {
  return read_entry(
      entity, "RD_plane_4x", out, [](int, gco::plane** r) { return rd_plane_pd_4x(r); },
      [](const parametric_entity& e, int, gco::plane** r) { return e.type == 26 ? rd_plane_fd_4x(e, r) : kNotHandled; });
}

// Unlike read_entry, this notes an open failure and judges it after the flag test, so a flagged
// entity still gets the parametric answer when its native record does not open. A failed realm
// selection ends the read at once. A result of 0 does not promise a record: for 85 and 86 `*out`
// keeps what it held.
int RD_dimension_4x(int entity, gco::dimension2** out) {
  if (!out) return -1;
  record_scope scope;
  // The record is opened before the flag is looked at.
  int entry = 0;
  if (select_entity_realm(entity, false, &entry) < 0) return -1;
  int length = 0, status = 0;
  const bool opened = open_entity_record(entry, &length, &status) == 0 && status == 0;
  // Copied now so that the type tests further down do not depend on the cursor after is_parametric
  // has read an index entry.
  const int type = opened ? rezur_cursor.entity_type : 0;
  if (is_parametric(entity)) return parametric(entity, "RD_dimension_4x");
  if (!opened || length <= 0) return -1;
  // The flag test read the index entry only; the record is still the open one.
  if (type == 85 || type == 86) return 0;
  if (type < 32 || type > 37) return -1;
  if (alloc_record_buffers(2LL * length) != 0) return -1;
  scope.buffers = true;
  progress_debug("INFO : Processing dim entity miptr %d\n", entity);
  gco::dimension2* d = nullptr;
  // -2 (a type the converter leaves out) reaches the loop, which does not count it.
  const int r = dr_create_dimension_4x(&d, entity);
  // Tested before the general failure check, which would turn it into an ordinary -1.
  if (r == -2) return -2;
  if (r != 0 || !d) return -1;
  *out = d;
  return 0;
}

int RD_xhatch(int entity, gco::xhatch** out) {
  if (!out) return -1;
  record_scope scope;
  int entry = 0;
  if (select_entity_realm(entity, false, &entry) < 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entry, &length, &status) != 0 || status != 0) return -1;
  // Stands before the flag test, so a number of another type fails without the parametric lookup
  // or its message.
  if (rezur_cursor.entity_type != 31) return -1;
  if (is_parametric(entity)) return parametric(entity, "RD_xhatch");
  // The length is checked this late so that an empty native record does not stop a flagged hatch
  // from reaching the parametric answer.
  if (length <= 0 || alloc_record_buffers(2LL * length) != 0) return -1;
  scope.buffers = true;
  gco::xhatch* h = nullptr;
  if (rd_xhatch_pd_4x(&h) != 0 || !h) return -1;
  *out = h;
  return 0;
}

int read_xhatch_position(int entity, double values[10]) {
  if (!values) return -1;
  record_scope scope;
  int type = 0;
  // There is no is_parametric test here: the position comes from the native record even for an
  // entity with the flag set. The outputs are filled after the last failure exit, which keeps them
  // untouched on -1.
  if (open_native(entity, scope, &type) != 0 || type != 31) return -1;
  double depth = 0.0;
  rd_first_real_992_4x(1, &depth);
  double m[9];
  rd_frame_matrix_4x(rezur_cursor.entry.frame_number, m);
  for (int i = 0; i < 9; ++i) values[i] = m[i];
  values[9] = depth;
  return 0;
}
