// Record readers of the types that tie entities together by GCO id: vertex, edge, face,
// B-rep and open solid, detail and group, ditto. The ids are data: they are kept as read
// (a block copy may leave ids that name no slot) and checked where they are followed.
#include <climits>
#include <vector>

#include "framework/run_log.h"
#include "gco/file_reader_records.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"

namespace {

// Prints the message and gives -1, so a reader can report and stop in one return statement. The
// text goes through "%s", so a percent sign in it is not taken as a format.
int creation_failed(const char* message) {
  progress_error("%s", message);
  return -1;
}

}  // namespace

// The values are gathered in locals and the vertex is made after the last read, so a record cut
// short leaves *place untouched. A failed read gives -1 without the creation message, which is
// kept for create_vertex returning null.
int read_vertex_record(gco_file_reader* r, void** place) {
  int format = 0, solid = 0, ncurves = 0;
  double org[3];
  std::vector<int32_t> edges;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_double3(r, org);
  if (rc == 0) rc = read_gco_int(r, &solid);
  // The 4 is the size of one edge id in the file: a count of 1000 needs 4000 bytes left, so a
  // damaged count is refused before the vector grows to it.
  if (rc == 0) rc = read_gco_count(r, &ncurves, 0, INT_MAX, 4, "vertex edge");
  if (rc == 0) rc = read_gco_ints(r, ncurves, &edges);
  if (rc != 0) return -1;
  gco::vertex* v = create_vertex(2300, org, solid, ncurves, edges.empty() ? nullptr : edges.data());
  if (!v) return creation_failed("Error in creation of vertex object\n");
  *place = v;
  return 0;
}

// Two face ids and two vertex ids are in the file whatever nface says, so they are read
// unconditionally. The reserved ints must be read as well, or the next read would start up to 16
// bytes early.
int read_edge_record(gco_file_reader* r, void** place) {
  int format = 0, curvid = 0, nface = 0;
  int32_t faces[2] = {-1, -1}, verts[2] = {0, 0};
  int reserved = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &curvid);
  if (rc == 0) rc = read_gco_int(r, &nface);
  if (rc == 0) rc = read_gco_int(r, &faces[0]);
  if (rc == 0) rc = read_gco_int(r, &faces[1]);
  if (rc == 0) rc = read_gco_int(r, &verts[0]);
  if (rc == 0) rc = read_gco_int(r, &verts[1]);
  // The four reserved ints are carried by the file and not kept.
  for (int k = 0; k < 4 && rc == 0; ++k) rc = read_gco_int(r, &reserved);
  if (rc != 0) return creation_failed("Error in creation of edge object\n");
  // Only the faces the edge says it has are taken (the others become -1).
  gco::edge* e = create_edge(2200, curvid, nface, faces, verts);
  if (!e) return creation_failed("Error in creation of edge object\n");
  *place = e;
  return 0;
}

// Works in two stages. The edge counts of the loops are read and summed first, because create_face
// needs the totals. Then the face goes into *place and the remaining reads fill it directly. A
// failure in the first stage leaves no face, one in the second leaves a part-filled face in the
// slot.
int read_face_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of face object\n";
  int format = 0, solid = 0, surfid = 0, ndom = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &solid);
  if (rc == 0) rc = read_gco_int(r, &surfid);
  if (rc == 0) rc = read_gco_count(r, &ndom, 0, INT_MAX, 4, "face loop");
  if (rc != 0) return -1;
  int flag = 0, dirn = 0;
  // A face without loops still carries the pcurve flag and the direction, in that order. The flag
  // is read and dropped.
  if (ndom == 0) {
    if (read_gco_int(r, &flag) != 0 || read_gco_int(r, &dirn) != 0) return -1;
    gco::face* f = create_face(2100, solid, surfid, 0, 0, dirn);
    if (!f) return creation_failed(message);
    f->ndom = 0;
    f->nedges[0] = 0;
    *place = f;
    return 0;
  }
  std::vector<int32_t> nedges;
  if (read_gco_ints(r, ndom, &nedges) != 0) return creation_failed(message);
  // Summed in 64 bits, since int counts can add up past INT_MAX. Loops of 4 and 3 edges give 7
  // uses, and at 8 bytes a use (edge id and direction) 56 bytes must be left.
  long long nuses = 0;
  for (int32_t n : nedges) {
    // Without this test loops of 5 and -3 would sum to a plausible 2 while the first loop claims 5
    // edges.
    if (n < 0) {
      report_gco_read_fault(r, "a face loop of a negative edge count");
      return creation_failed(message);
    }
    nuses += n;
  }
  if (check_gco_count(r, nuses, 0, INT_MAX, 8, "face edge use") != 0) return creation_failed(message);
  // The direction is the last value of the record, so 1 is passed for now and replaced at the end.
  gco::face* f = create_face(2100, solid, surfid, ndom, (int)nuses, 1);
  if (!f) return creation_failed(message);
  for (int k = 0; k < ndom; ++k) f->nedges[k] = nedges[(size_t)k];
  *place = f;
  // From here the face is in the slot and holds whatever was read.
  for (long long k = 0; k < nuses; ++k)
    if ((rc = read_gco_int(r, &f->edgeptr[k])) != 0) return rc;
  for (long long k = 0; k < nuses; ++k)
    if ((rc = read_gco_int(r, &f->direction[k])) != 0) return rc;
  // With a flag of 1 one pcurve per edge use follows. With another value edgecurve stays as
  // create_face left it.
  if ((rc = read_gco_int(r, &flag)) != 0) return rc;
  for (long long k = 0; flag == 1 && k < nuses; ++k)
    if ((rc = read_pcurve_record(r, (void**)&f->edgecurve[k])) != 0) return rc;
  if ((rc = read_gco_int(r, &dirn)) != 0) return rc;
  f->dirn = dirn;
  return 0;
}

int read_brep_record(gco_file_reader* r, void** place) {
  const char* message = "Error in creation of brep object\n";
  int format = 0, complet = 0, nshells = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &complet);
  if (rc == 0) rc = read_gco_count(r, &nshells, 0, INT_MAX, 4, "brep shell");
  if (rc != 0) return rc;
  if (nshells == 0) return 0;  // a solid without shells has no record
  std::vector<int32_t> nfaces, faceid;
  if (read_gco_ints(r, nshells, &nfaces) != 0) return creation_failed(message);
  long long total = 0;
  for (int32_t n : nfaces) {
    if (n < 0) {
      report_gco_read_fault(r, "a brep shell of a negative face count");
      return creation_failed(message);
    }
    total += n;
  }
  // The check must run before the read: it refuses a total above INT_MAX, so the cast to int loses
  // nothing. Shells of 6 and 4 faces give 10 ids in one run, 40 bytes.
  if (check_gco_count(r, total, 0, INT_MAX, 4, "brep face") != 0 ||
      read_gco_ints(r, (int)total, &faceid) != 0)
    return creation_failed(message);
  // data() of an empty vector may be null, so shells without faces pass the address of a single 0
  // instead.
  int32_t none = 0;
  gco::bsolid* s = create_bsolid(2400, complet, nshells, nfaces.data(), faceid.empty() ? &none : faceid.data());
  if (!s) return creation_failed(message);
  *place = s;
  return 0;
}

int read_detail_record(gco_file_reader* r, void** place) {
  int format = 0, count = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_count(r, &count, 0, INT_MAX, 4, "detail member");
  if (rc != 0) return rc;
  std::vector<int32_t> ids((size_t)count, 0);
  for (int k = 0; k < count && rc == 0; ++k) {
    rc = read_gco_int(r, &ids[(size_t)k]);
    // If the third of five ids fails, k is 2 and the detail is made with two members, while the
    // failure in rc is still returned.
    if (rc != 0) ids.resize((size_t)k);  // the record holds the members read
  }
  gco::detail* d = create_detail(2700, (int)ids.size(), ids.empty() ? nullptr : ids.data());
  if (!d) {
    progress_error("Error in creation of detail object\n");
    return -1;
  }
  *place = d;
  return rc;
}

int read_ditto_record(gco_file_reader* r, void** place) {
  int format = 0, detail_id = 0;
  int rc = read_gco_int(r, &format);
  if (rc == 0) rc = read_gco_int(r, &detail_id);
  if (rc != 0) return rc;
  // Nothing more is read for such a ditto, so the scale and transform must be absent from the file
  // too. Otherwise, a failure among them still makes the ditto, with 0 for the values not reached.
  if (detail_id < 0) return 0;  // a ditto without a detail has no record
  double scale = 0.0;
  double transform[12] = {0};
  rc = read_gco_double(r, &scale);
  for (int k = 0; k < 12 && rc == 0; ++k) rc = read_gco_double(r, &transform[k]);
  gco::ditto* d = create_ditto(2710, detail_id, scale, transform);
  if (!d) {
    progress_error("Error in creation of ditto object\n");
    return -1;
  }
  *place = d;
  return rc;
}
