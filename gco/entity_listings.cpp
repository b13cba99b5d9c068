// LIST_ENTITIES listings of the entity report: B-rep solids and dittos with their details.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/entity_report_parts.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"

namespace entity_report {
namespace {

// The result 0 stands for a missing slot or header, and the callers' switches and tests then treat
// it as an unlisted type.
int type_of(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header ? (signed char)s->header->type : 0;
}

// The slot's record when the slot is in the block and holds that record type.
template <typename T>
const T* record_at(gco_block* block, int id, int rec_type) {
  // Each record looked up here starts with its int32 type code, and comparing that code is what
  // makes the cast below valid.
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != rec_type) return nullptr;
  return static_cast<const T*>(s->record);
}

// "                       <name padded to 14><value>" on the screen and in the log.
void value_line(const char* name, int value) {
  char line[96];
  std::snprintf(line, sizeof line, "                       %-14s%-8d\n", name, value);
  both(line);
}

// Planes, surfaces and other_surfs add up to faces. The edge side has no such sum, because lines
// counts string sections while curves, arcs and conics count edges.
struct brep_counts {
  int faces = 0, planes = 0, surfaces = 0, other_surfs = 0;
  int edges = 0, curves = 0, lines = 0, arcs = 0, conics = 0, vertices = 0;
  // Adding works on finished counts, so an edge or vertex id used by two solids is counted once
  // for each of them.
  void add(const brep_counts& o) {
    faces += o.faces; planes += o.planes; surfaces += o.surfaces; other_surfs += o.other_surfs;
    edges += o.edges; curves += o.curves; lines += o.lines; arcs += o.arcs;
    conics += o.conics; vertices += o.vertices;
  }
};

// Counts of one solid; ids outside the block are passed over.
brep_counts count_brep(gco_block* block, int solid_id) {
  brep_counts c;
  const gco::bsolid* s = record_at<gco::bsolid>(block, solid_id, GCO_BSOLID);
  const int nfaces = bsolid_face_count(s);
  // Neighbouring faces name the same edge, and neighbouring edges the same vertex, so sets are
  // needed to count them once. A plain box has 6 faces with 4 edge uses each, 24 in all, which
  // reduce to 12 edges and 8 vertices.
  std::set<int> edges, vertices;
  for (int k = 0; k < nfaces; ++k) {
    const gco::face* f = record_at<gco::face>(block, s->faceid[k], GCO_FACE);
    if (!f) continue;
    ++c.faces;
    // The surface is judged by its slot's header type alone; a surface id with no slot gives 0 and
    // falls under other_surfs.
    const int st = type_of(block, f->surfid);
    if (st == GCO_PLANE)
      ++c.planes;
    else if (st == GCO_PSURFACE)
      ++c.surfaces;
    else
      ++c.other_surfs;
    const int nuses = face_edge_use_count(f);
    // Ids of 0 or below are not taken as edges and never enter the set.
    for (int u = 0; f->edgeptr && u < nuses; ++u)
      if (f->edgeptr[u] > 0) edges.insert(f->edgeptr[u]);
  }
  for (int e : edges) {
    const gco::edge* ed = record_at<gco::edge>(block, e, GCO_EDGE);
    if (!ed) continue;
    ++c.edges;
    const int ct = type_of(block, ed->curvid);
    if (ct == GCO_STRING) {
      const gco::string* str = record_at<gco::string>(block, ed->curvid, GCO_STRING);
      // A string adds its number of sections, so one edge on a string of 3 sections raises edges
      // by 1 and lines by 3.
      if (str) c.lines += str->nsections;
    } else if (ct == GCO_CONIC) {
      const gco::conic* cn = record_at<gco::conic>(block, ed->curvid, GCO_CONIC);
      // Type 'a' marks an arc; a conic whose record cannot be read is counted with the other
      // conics.
      if (cn && cn->type == 'a')
        ++c.arcs;
      else
        ++c.conics;
    } else {
      // Every remaining curve type lands here, including 0 for a curve id without a slot.
      ++c.curves;
    }
    // A closed edge that names the same vertex at both ends adds a single entry.
    vertices.insert(ed->vertid[0]);
    vertices.insert(ed->vertid[1]);
  }
  c.vertices = (int)vertices.size();
  return c;
}

void print_brep_counts(const brep_counts& c) {
  // The face and edge lines are printed even at 0, while the other lines appear only when there is
  // something to show.
  value_line("Faces", c.faces);
  if (c.planes > 0) value_line("Planes", c.planes);
  if (c.surfaces > 0) value_line("Surfaces", c.surfaces);
  if (c.other_surfs > 0) value_line("Other Surfs", c.other_surfs);
  value_line("Edges", c.edges);
  if (c.curves > 0) value_line("Curves", c.curves);
  if (c.lines > 0) value_line("Lines", c.lines);
  if (c.arcs > 0) value_line("Arcs", c.arcs);
  if (c.conics > 0) value_line("Conics", c.conics);
  if (c.vertices > 0) value_line("Vertices", c.vertices);
}

// Member counts of a detail, by kind.
struct member_counts {
  // The counts overlap on purpose of the summary's layout: a conic also raises curves, and a type
  // GCO_DIMENSION2 member also raises annotations. Their sum can therefore exceed the number of
  // members.
  int points = 0, lines = 0, strings = 0, arcs = 0, conics = 0, curves = 0, surfaces = 0;
  int tcyls = 0, srevs = 0, rsurfs = 0, dimensions = 0, planes = 0, vertices = 0, edges = 0;
  int faces = 0, bsolids = 0, open_solids = 0, fsolids = 0, primitives = 0, csg_solids = 0;
  int cylinders = 0, cones = 0, spheres = 0, tori = 0, axis_systems = 0, drawings = 0;
  int views = 0, texts = 0, other_annotations = 0, annotations = 0, dittos = 0;
  std::vector<int> ditto_ids;
};

member_counts count_detail_members(gco_block* block, const gco::detail* d) {
  member_counts m;
  // A null detail or a null id array gives all zeros, so list_dittos can pass on a failed lookup
  // unchecked.
  for (int i = 0; d && d->ent_ids && i < d->num_ents; ++i) {
    const int id = d->ent_ids[i];
    switch (type_of(block, id)) {
      case GCO_POINT: ++m.points; break;
      case GCO_STRING: {
        const gco::string* s = record_at<gco::string>(block, id, GCO_STRING);
        // A line is a string of one section with two points; a string with more of either, or with
        // no readable record, counts under strings.
        if (s && s->nsections == 1 && s->sections && s->sections[0].npoints == 2)
          ++m.lines;
        else
          ++m.strings;
        break;
      }
      case GCO_CONIC: {
        const gco::conic* c = record_at<gco::conic>(block, id, GCO_CONIC);
        if (c && c->type == 'a')
          ++m.arcs;
        else
          ++m.conics;
        // Two arcs and three GCO_PCURVE members give Arcs 2 and Curves 5.
        ++m.curves;
        break;
      }
      case GCO_PCURVE: ++m.curves; break;
      case GCO_PSURFACE: ++m.surfaces; break;
      case GCO_TCYLINDER: ++m.tcyls; break;
      case GCO_SREVOLUTION: ++m.srevs; break;
      case GCO_RSURFACE: ++m.rsurfs; break;
      case GCO_DIMENSION: ++m.dimensions; break;
      case GCO_PLANE: ++m.planes; break;
      case GCO_VERTEX: ++m.vertices; break;
      case GCO_EDGE: ++m.edges; break;
      case GCO_FACE: ++m.faces; break;
      case GCO_BSOLID: ++m.bsolids; break;
      case GCO_OSOLID: ++m.open_solids; break;
      case GCO_FSOL: ++m.fsolids; break;
      case GCO_PSOL: ++m.primitives; break;
      case GCO_CSOL: ++m.csg_solids; break;
      case GCO_CYLINDER: ++m.cylinders; break;
      case GCO_CONE: ++m.cones; break;
      case GCO_SPHERE: ++m.spheres; break;
      case GCO_TORUS: ++m.tori; break;
      case GCO_ESPACE: ++m.axis_systems; break;
      case GCO_DRAWING: ++m.drawings; break;
      case GCO_VIEW: ++m.views; break;
      case GCO_TEXT: ++m.texts; break;
      case GCO_DIMENSION2: {
        const gco::dimension2* a = record_at<gco::dimension2>(block, id, GCO_DIMENSION2);
        // The value -1 for an unreadable record matches neither range below, so such a member
        // counts as another annotation.
        const int kind = a ? a->dim_type : -1;
        // This grouping is coarser than dimension2_row in the report table. Kind 10 is a text here
        // but a GDT row there, and kind 24 is another annotation here but a dimension there. A
        // change to one does not carry over to the other.
        if ((kind >= 0 && kind <= 8) || kind == 16)
          ++m.dimensions;
        else if (kind == 9 || kind == 10)
          ++m.texts;
        else
          ++m.other_annotations;
        ++m.annotations;
        break;
      }
      // Cross hatches have no line of their own in the summary and show up in the annotations
      // figure alone.
      case GCO_XHATCH: ++m.annotations; break;
      case GCO_DITTO:
        ++m.dittos;
        m.ditto_ids.push_back(id);
        break;
      default: break;
    }
  }
  return m;
}

// The member summary of a detail: one value line per kind it holds.
void print_detail_summary(const member_counts& m) {
  // The order of this array is the order of the printed lines.
  const std::pair<const char*, int> lines[] = {
      {"Points", m.points}, {"Lines", m.lines}, {"Strings", m.strings}, {"Arcs", m.arcs},
      {"Conics", m.conics}, {"Curves", m.curves}, {"Surfaces", m.surfaces}, {"Tcyls", m.tcyls},
      {"Srevs", m.srevs}, {"Rsurfs", m.rsurfs}, {"Planes", m.planes},
      {"Cylinders", m.cylinders}, {"Cones", m.cones}, {"Spheres", m.spheres},
      {"Torus", m.tori}, {"Vertices", m.vertices}, {"Edges", m.edges}, {"Faces", m.faces},
      {"Bsolids", m.bsolids}, {"Open solids", m.open_solids}, {"Fsolids", m.fsolids},
      {"Primitives", m.primitives}, {"CSG Solids", m.csg_solids},
      {"Axis systems", m.axis_systems}, {"Drawings", m.drawings}, {"Views", m.views},
      {"Dimensions", m.dimensions}, {"Texts", m.texts}, {"Other annots", m.other_annotations},
      {"Annotations", m.annotations}, {"Dittos", m.dittos}};
  for (const auto& [name, value] : lines)
    if (value > 0) value_line(name, value);
}

}  // namespace

// Open and closed solids share the GCO_BSOLID record, so the list entry's type tells them apart
// and the record lookup uses one code for both. From level 2 on each solid gets its own block of
// counts; below that one summed block is printed.
void list_brep_solids(gco_block* block, const listing_lists& lists, int type, int level) {
  std::vector<int> solids;
  for (const auto& [t, id] : lists.solids)
    if (t == type && record_at<gco::bsolid>(block, id, GCO_BSOLID)) solids.push_back(id);
  const bool open = type == GCO_OSOLID;
  if (level >= 2) {
    // The ordinal numbers the solids that passed the filter above, from 1; it is not a GCO id.
    int ordinal = 0;
    for (int id : solids) {
      char head[64];
      if (open)
        std::snprintf(head, sizeof head, "    Open solid (%d)   \n", ++ordinal);
      else
        std::snprintf(head, sizeof head, "        Bsolid (%d)   \n", ++ordinal);
      both(head);
      print_brep_counts(count_brep(block, id));
    }
    return;
  }
  brep_counts sum;
  for (int id : solids) sum.add(count_brep(block, id));
  // The singular heading is for exactly one solid, so an empty selection gets the plural one.
  if (solids.size() == 1)
    both(open ? "    Open solid   \n" : "        Bsolid   \n");
  else
    both(open ? "    Open solids  \n" : "        Bsolids  \n");
  print_brep_counts(sum);
}

// Works in two passes: the dittos are first grouped by the detail they place, then one line is
// printed per detail. The first pass must finish before printing, because any_sub decides the
// layout of all lines.
void list_dittos(gco_block* block, const listing_lists& lists, int level) {
  struct per_detail {
    int count = 0;
    int sub = 0;
  };
  // The map is ordered by detail id, which fixes the order of the output.
  std::map<int, per_detail> details;
  bool any_sub = false;
  for (int id : lists.dittos) {
    const gco::ditto* d = record_at<gco::ditto>(block, id, GCO_DITTO);
    if (!d) continue;
    per_detail& p = details[d->detail_id];
    ++p.count;
    // The record lookup above has proved that the slot exists. The header is used untested, which
    // relies on the list holding only slots with a header, as the counting pass in report ensures.
    const gco_slot* s = gco_slot_at(block, id);
    if (s->header->subordinate == 'g') {
      ++p.sub;
      any_sub = true;
    }
  }
  for (const auto& [detail_id, p] : details) {
    std::string name;
    // A detail without a slot or a name is still listed, under the name BLANK; the error message
    // goes to the screen and not through both().
    if (!gco_slot_at(block, detail_id) || get_tag_attr(block, detail_id, name) != 0) {
      screen_message("Error getting gco detail name for gco id %d\n", detail_id);
      name = "BLANK";
    }
    char line[512];
    // The subordinate column appears only if some detail has subordinate dittos. In that case a
    // detail without them gets 11 blanks, the width of the bracketed part with its surrounding
    // spaces, so that the word Dittos stays aligned. With 12 dittos of which 3 are subordinate,
    // the line shows 12 and (3   sub).
    if (!any_sub)
      std::snprintf(line, sizeof line, "        %-7d Dittos  -  Detail '%s'\n", p.count,
                    name.c_str());
    else if (p.sub > 0)
      std::snprintf(line, sizeof line, "        %-7d (%-3d sub) Dittos  -  Detail '%s'\n",
                    p.count, p.sub, name.c_str());
    else
      std::snprintf(line, sizeof line, "        %-7d           Dittos  -  Detail '%s'\n",
                    p.count, name.c_str());
    both(line);
    if (level < 2) continue;
    std::snprintf(line, sizeof line, "\n          Detail '%s' -\n", name.c_str());
    both(line);
    // When the id does not lead to a detail record the pointer is null, all counts are 0, and only
    // the detail's heading is printed.
    const gco::detail* d = record_at<gco::detail>(block, detail_id, GCO_DETAIL);
    print_detail_summary(count_detail_members(block, d));
  }
}

}  // namespace entity_report
