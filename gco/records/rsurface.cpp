#include "gco/records/rsurface.h"

#include <new>

#include "framework/run_log.h"

namespace {
gco::rsurface* new_rsurface(const char* routine) {
  gco::rsurface* rs = new (std::nothrow) gco::rsurface();
  if (!rs) print_gco_error(GCO_ERR_ALLOC, routine);
  return rs;
}

void release(gco::rsurface* rs) {
  if (rs->corners) free_string(&rs->corners);
  if (rs->generators) {
    for (int i = 0; i < 2; ++i)
      if (rs->generators[i]) free_generator(&rs->generators[i]);
    delete[] rs->generators;
  }
  delete rs;
}

gco::generator* line_generator(const double* pts) {
  gco::string* line = create_string({{302, 2, pts}, {304, 0, nullptr}});
  if (!line) return nullptr;
  gco::generator* g = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&line));
  free_string(&line);
  return g;
}
}  // namespace

gco::rsurface* create_rsurface(int mode) {
  if (mode == 0) return new_rsurface("create_rsurface");
  if (mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_rsurface");
    return new_rsurface("create_rsurface");
  }
  const double c1[6] = {0, 0, 0, 1, 0, 0};
  const double c2[6] = {0, 1, 0, 1, 1, 0};
  const double corner_pts[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  gco::string* corners = create_string({{301, 4, corner_pts}, {304, 0, nullptr}});
  gco::generator* g1 = line_generator(c1);
  gco::generator* g2 = line_generator(c2);
  gco::rsurface* rs = nullptr;
  if (corners && g1 && g2) rs = create_rsurface(1400, 0, 0, 0.0, 0.0, &corners, &g1, &g2);
  if (corners) free_string(&corners);
  if (g1) free_generator(&g1);
  if (g2) free_generator(&g2);
  return rs;
}

gco::rsurface* create_rsurface(int mode, int jdir, int pform, double vstart, double vend,
                               gco::string** corners, gco::generator** curve1,
                               gco::generator** curve2) {
  if (mode == 0 || mode == -1) return create_rsurface(mode);
  if (mode != 1400) {
    print_gco_error(GCO_ERR_CREATE, "create_rsurface");
    return new_rsurface("create_rsurface");
  }
  if (!corners || !*corners || !curve1 || !*curve1 || !curve2 || !*curve2) {
    print_gco_error(GCO_ERR_NULL, "create_rsurface");
    return nullptr;
  }
  gco::rsurface* rs = new_rsurface("create_rsurface");
  if (!rs) return nullptr;
  rs->jdir = jdir;
  rs->pform = pform;
  rs->vstart = vstart;
  rs->vend = vend;
  rs->corners = copy_string(corners);
  rs->generators = new (std::nothrow) gco::generator*[2]{nullptr, nullptr};
  if (!rs->generators) {
    print_gco_error(GCO_ERR_ALLOC, "create_rsurface");
    release(rs);
    return nullptr;
  }
  rs->generators[0] = create_generator(1200, (*curve1)->curve_type, &(*curve1)->curve);
  rs->generators[1] = create_generator(1200, (*curve2)->curve_type, &(*curve2)->curve);
  if (!rs->corners || !rs->generators[0] || !rs->generators[1]) {
    release(rs);
    return nullptr;
  }
  return rs;
}

gco::rsurface* copy_rsurface(gco::rsurface** src) {
  if (check_gco_pointer(GCO_RSURFACE, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_rsurface");
    return nullptr;
  }
  gco::rsurface* s = *src;
  if (!s->corners || !s->generators || !s->generators[0] || !s->generators[1])
    return create_rsurface(0);
  return create_rsurface(1400, s->jdir, s->pform, s->vstart, s->vend, &s->corners,
                         &s->generators[0], &s->generators[1]);
}

void free_rsurface(gco::rsurface** rs) {
  if (check_gco_pointer(GCO_RSURFACE, rs) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_rsurface");
    return;
  }
  release(*rs);
  *rs = nullptr;
}

void dump_gco_rsurface(const gco::rsurface* rs) {
  if (!rs) return;
  progress_info("----------- GCO RSURFACE OBJECT STRUCTURE -----------\n");
  if (rs->jdir == 0)
    progress_info("   jdir = 0 => start of curve 1 joined to start of curve 2\n");
  else if (rs->jdir == 1)
    progress_info("   jdir = 1 => start of curve 1 joined to end of curve 2\n");
  else
    progress_info("   jdir = %d unknown type\n", rs->jdir);
  if (rs->pform == 0)
    progress_info("   pform = 0 => relative parameter on each curve joined\n");
  else if (rs->pform == 1)
    progress_info("   pform = 1 => relative distance on each curve joined\n");
  else
    progress_info("   pform = %d unknown type\n", rs->pform);
  progress_info("   Vstart %f  Vend %f\n\n", rs->vstart, rs->vend);
  progress_info("Generator curve 1\n");
  dump_generator(rs->generators ? rs->generators[0] : nullptr);
  progress_info(" \nGenerator curve 2\n");
  dump_generator(rs->generators ? rs->generators[1] : nullptr);
  progress_info(" \n----- RSURFACE ---- END ---------------------------\n");
}
