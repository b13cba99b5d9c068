/*
 * Creates, copies, frees and lists conic records. Each public create_conic form accepts its own
 * mode numbers and passes the values to filled, while other modes go to simple_mode. Both paths
 * end in finish, which settles the orientation matrix, so a record reaches the caller only after
 * its frame has been made orthonormal. copy_conic picks the create mode from the source's kind
 * letter and therefore runs through the same path.
 */
#include "gco/records/conic.h"

#include <cmath>
#include <new>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

gco::conic* new_conic() {
  gco::conic* c = new (std::nothrow) gco::conic();
  if (!c) print_gco_error(GCO_ERR_ALLOC, "create_conic");
  return c;
}

// Takes the given frame (tiny elements as 0) and makes it orthonormal; a frame that cannot
// be made so releases the record.
gco::conic* finish(gco::conic* c, const double* orient) {
  // Lets callers pass the result of new_conic straight in; the failed allocation has already been
  // reported there.
  if (!c) return nullptr;
  if (orient) {
    // Maps the flat array to rows and columns: element 5 lands in row 1, column 2. An element of
    // 3e-16 becomes 0, while -0.5 is kept because the size is compared, not the sign. With a null
    // orient the identity from the constructor stays.
    for (int i = 0; i < 9; ++i) c->orient[i / 3][i % 3] = std::fabs(orient[i]) > 1e-15 ? orient[i] : 0.0;
  }
  if (orthonormalise_matrix3(&c->orient[0][0]) != 0) {
    delete c;
    return nullptr;
  }
  return c;
}

// Also the fallback of the filling forms, so modes 0 and -1 work there whatever the other
// arguments are. A filling mode given to the wrong form, such as 204 to the arc form, ends here as
// an error.
gco::conic* simple_mode(int mode) {
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_conic");
    return nullptr;
  }
  gco::conic* c = new_conic();
  if (c && mode == -1) {
    c->type = 'a';
    c->hmajor = 1.0;
    c->end_angle = kTwoPi;
  }
  return finish(c, nullptr);
}

// Shared by the four filling modes. The pointers are tested before anything is allocated, so this
// early return has nothing to release. Angles and half-axes are stored as given, without a range
// check.
gco::conic* filled(char type, const double* vertex, double theta, double hmajor, double hminor,
                   double start_angle, double end_angle, const double* orient) {
  if (!vertex || !orient) {
    print_gco_error(GCO_ERR_NULL, "create_conic");
    return nullptr;
  }
  gco::conic* c = new_conic();
  if (!c) return nullptr;
  c->type = type;
  for (int i = 0; i < 3; ++i) c->vertex[i] = vertex[i];
  c->theta = theta;
  c->hmajor = hmajor;
  c->hminor = hminor;
  c->start_angle = start_angle;
  c->end_angle = end_angle;
  return finish(c, orient);
}
}  // namespace

gco::conic* create_conic(int mode) { return simple_mode(mode); }

gco::conic* create_conic(int mode, const double* vertex, double hmajor, double start_angle,
                         double end_angle, const double* orient) {
  if (mode != 200) return simple_mode(mode);
  // An arc has no use for theta or hminor, so both are stored as 0.
  return filled('a', vertex, 0.0, hmajor, 0.0, start_angle, end_angle, orient);
}

gco::conic* create_conic(int mode, const double* vertex, double theta, double hmajor,
                         double start_angle, double end_angle, const double* orient) {
  if (mode != 208) return simple_mode(mode);
  return filled('p', vertex, theta, hmajor, 0.0, start_angle, end_angle, orient);
}

gco::conic* create_conic(int mode, const double* vertex, double theta, double hmajor,
                         double hminor, double start_angle, double end_angle,
                         const double* orient) {
  if (mode != 204 && mode != 206) return simple_mode(mode);
  // Ellipse and hyperbola take the same arguments; the mode alone decides the kind letter.
  return filled(mode == 204 ? 'e' : 'h', vertex, theta, hmajor, hminor, start_angle, end_angle,
                orient);
}

gco::conic* copy_conic(gco::conic** src) {
  if (check_gco_pointer(GCO_CONIC, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_conic");
    return nullptr;
  }
  const gco::conic* s = *src;
  const double* o = &s->orient[0][0];
  gco::conic* c = nullptr;
  switch (s->type) {
    case 0:
      // An empty source gives a fresh empty record; its other fields are not read.
      return create_conic(0);
    case 'a':
      c = create_conic(200, s->vertex, s->hmajor, s->start_angle, s->end_angle, o);
      break;
    case 'e':
    case 'h':
      c = create_conic(s->type == 'e' ? 204 : 206, s->vertex, s->theta, s->hmajor, s->hminor,
                       s->start_angle, s->end_angle, o);
      break;
    case 'p':
      c = create_conic(208, s->vertex, s->theta, s->hmajor, s->start_angle, s->end_angle, o);
      break;
    default:
      print_gco_error(GCO_ERR_COPY, "copy_conic");
      return nullptr;
  }
  // Reached when the create call gave null, for example because the frame could not be made
  // orthonormal, which finish itself does not report.
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_conic");
  return c;
}

void free_conic(gco::conic** c) {
  // When the check fails nothing is deleted and the caller's pointer keeps its value.
  if (check_gco_pointer(GCO_CONIC, c) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_conic");
    return;
  }
  delete *c;
  *c = nullptr;
}

void dump_gco_conic(const gco::conic* c) {
  if (!c) return;
  progress_info("----------- GCO CONIC OBJECT STRUCTURE -----------\n");
  progress_info("<char>\t\t conic->type = '%c'\n", c->type);
  progress_info("<double>\t conic->vertex.x = %.8f\n", c->vertex[0]);
  progress_info("<double>\t conic->vertex.y = %.8f\n", c->vertex[1]);
  progress_info("<double>\t conic->vertex.z = %.8f\n", c->vertex[2]);
  progress_info("<double>\t conic->theta = %.8f\n", c->theta);
  progress_info("<double>\t conic->hmajor = %.8f\n", c->hmajor);
  progress_info("<double>\t conic->hminor = %.8f\n", c->hminor);
  progress_info("<double>\t conic->start_angle = %.8f\n", c->start_angle);
  progress_info("<double>\t conic->end_angle = %.8f\n", c->end_angle);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      progress_info("<double>\t conic->orient[%d][%d] = %.8f\n", i, j, c->orient[i][j]);
  progress_info("---------------------- END ---------------------------\n");
}
