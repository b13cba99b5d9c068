/*
 * Builds the JT product tree from a block and sends each entity to the writer for its type.
 * Starting at the root, dittos become instances of their detail's node, and a detail becomes an
 * assembly if it holds dittos, else a part. Each node is kept by detail id, so repeated placements
 * share it. Geometry loose beside dittos is gathered in a separate "_geom" part. The unit code and
 * the split-solid list come from jt_run, so that must be filled first. Failures are summed while
 * the build carries on, and kinds left out on purpose are tallied apart.
 */
#include "jt/structure/jt_tree.h"

#include <map>
#include <set>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/cad_property_names.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_wireframe.h"
#include "jt/geometry/jt_writers.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_properties.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"

namespace {

// Deeper nesting of dittos than this is taken for a cycle.
constexpr int kMaxDittoDepth = 64;

// A live slot with a header: its writer decides what a missing record means.
bool usable(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header;
}

int type_of(gco_block* block, int id) { return block->slots[id].header->type; }

// Two inclusive ranges of type codes, so the test depends on the numeric order of the GCO
// constants; a code added inside either range would count as a surface.
bool is_surface(int t) { return (t >= GCO_PSURFACE && t <= GCO_RSURFACE) || (t >= GCO_CYLINDER && t <= GCO_TORUS); }

// Runs of the part writer that no write row covers, or that are kept elsewhere.
bool carried_elsewhere(int t) {
  // Shared by loose_part and write_jt_leaf_part. The two have to agree, or a "_geom" part would be
  // created with nothing to write into it.
  return t == GCO_EMPTY || t == GCO_DESIGN || t == GCO_MATERIAL || t == GCO_DETAIL || t == GCO_DITTO ||
         t == GCO_GROUP || t == GCO_VERTEX || t == GCO_EDGE || t == GCO_FACE;
}

// An open solid of one planar face bounded by four edge uses.
bool planar_four_edged(gco_block* block, int id) {
  // The cast relies on the caller having checked for GCO_OSOLID. A missing record gives false, and
  // the solid then takes the ordinary route.
  auto* s = static_cast<gco::bsolid*>(block->slots[id].record);
  if (!s || bsolid_face_count(s) != 1) return false;
  gco::face* f = gco_record_of<gco::face>(block, s->faceid[0], GCO_FACE);
  return f && f->ndom == 1 && f->nedges && f->nedges[0] == 4 && gco_slot_type(block, f->surfid) == GCO_PLANE;
}

// What the run leaves out without loss, by kind: the entity type and why.
struct left_out_kind {
  int type;
  const char* name;
  const char* reason;
};
// The order here is the order of the closing report. A plane gets this far when wr_ref_planes is
// off, as it is otherwise written as a reference plane.
constexpr left_out_kind kLeftOut[] = {
    {GCO_PLANE, "datum planes", "wr_ref_planes not given"},
    {GCO_TEXT, "texts", "JT output has no form for them"},
    {GCO_VIEW, "views", "JT output has no form for them"},
    {GCO_DRAWING, "drawings", "JT output has no form for them"},
    {GCO_XHATCH, "cross-hatches", "JT output has no form for them"},
};
// Held outside part_writer because a writer lives for one part while the tally covers the product;
// build_jt_product clears it at the start.
std::map<int, int> g_left_out;  // entity type -> entities left out this run

bool left_out(int t) {
  for (const left_out_kind& k : kLeftOut)
    if (k.type == t) {
      // The test also counts, so it must be called once per entity.
      ++g_left_out[t];
      return true;
    }
  return false;
}

// Writes the entities of one part; detail is -1 for the loose entities of the root. The first five
// fields are filled by position in write_jt_leaf_part, so their order matters.
struct part_writer {
  gco_block* block;
  int detail;
  JtkPart* part;
  JtkAssembly* parent;
  int node_id;
  int failures = 0;
  bool xt_units = false;
  JtkRegion* one_region = nullptr;  // collapse to part: every primitive in one region
  // Created when the first region arrives, so a part without regions gets no B-rep.
  JtkBrep* brep = nullptr;
  // One-face solids that replaced one solid share one region again: the replaced solid's
  // id -> its region in this part.
  std::map<int, JtkRegion*> split_regions = {};
  // Regions already handed to the B-rep; a shared region comes back from several solids and must
  // be added once.
  std::set<JtkRegion*> attached = {};

  // The solid the one-face solid id replaced (from the run's split-solid list), or -1.
  static int replaced_solid_of(int id) {
    // With an entry for solid 40 and pieces 120 and 121, both 120 and 121 give 40, and an ordinary
    // solid gives -1.
    for (const jt_split_solid& s : jt_run.split_solids)
      for (int f : s.face_solids)
        if (f == id) return s.solid_id;
    return -1;
  }

  // Adds one for any nonzero status, whatever its size.
  void failed(int status) {
    if (status != 0) ++failures;
  }
  void adopt(JtkPart* made) {
    if (!made) return;
    made->setUnits(jt_run.unit_code);
    // The local reference is given up once the parent has accepted the child.
    if (parent && parent->addChild(made)) made->unref();
  }
  void attach(JtkRegion* region) {
    // insert reports false for a region seen before, which stops a second addRegion and a second
    // unref of the same region.
    if (!region || region == one_region || !attached.insert(region).second) return;
    if (!brep) {
      brep = JtkEntityFactory::createBrep(-1);
      if (!brep || !part->setBrep(brep)) {
        ++failures;
        return;
      }
      brep->unref();
    }
    if (brep->addRegion(region)) region->unref();
  }
  void xt_units_once() {
    if (xt_units) return;
    int status = 0;
    JtkXTEntityFactory::setUnits(5, status);
    xt_units = true;
  }
  // The two results measure different things: all slots of the block when there is no detail,
  // otherwise the length of the detail's member list.
  int count_for_curves() const {
    if (detail < 0) return block->count;
    gco::detail* d = gco_record_of<gco::detail>(block, detail, GCO_DETAIL);
    return d ? d->num_ents : 0;
  }

  std::string part_name() const {
    JtkString name;
    part->getName(name);
    return name.bytes();
  }

  // Every point of the part, in one call.
  void points() {
    const int mode = jt_options.collapse_mode;
    int status = 0;
    // In modes 0 and 4 the points are put in a part of their own, handed to adopt; in the other
    // modes they go into this part.
    if (mode == 0 || mode == 4) {
      if (detail >= 0) {
        JtkPart* made = WR_Group_Points_to_JT_Part(block, detail, part_name().c_str(), &status);
        if (!made) ++failures;
        adopt(made);
        return;
      }
      JtkPointSet* set = WR_Points_to_JT(block, block->count, &status);
      if (!set) {
        ++failures;
        return;
      }
      JtkPart* made = JtkEntityFactory::createPart(JtkString((part_name() + "_points").c_str()), 0);
      if (made && made->addShape(set, 0)) set->unref();
      adopt(made);
      return;
    }
    JtkPointSet* set = detail < 0 ? WR_Points_to_JT(block, block->count, &status) : WR_Group_Points_to_JT(block, detail);
    if (!set) {
      ++failures;
      return;
    }
    // As reference points the set is just a source and is never added as a shape, so it is
    // released whatever the outcome. As a shape it is released once the part has taken it.
    if (jt_options.create_point_as_ref_point) {
      if (writePointsAsRefPoints(part, set, block) < 0) ++failures;
      set->unref();
    } else if (part->addShape(set, 0)) {
      set->unref();
    }
  }

  // Every curve of the part, in one call.
  void curves() {
    // Follows the same split as points(): a part of their own in modes 0 and 4, otherwise wires or
    // line strips in this part.
    const int mode = jt_options.collapse_mode;
    int status = 0;
    if (mode == 0 || mode == 4) {
      JtkPart* made = detail >= 0 ? WR_Group_Curves_to_JT_Part(block, detail, part_name().c_str(), &status)
                                  : WR_Curves_to_JT_Part(block, block->count, part_name().c_str(), &status);
      if (!made) ++failures;
      adopt(made);
      return;
    }
    if (jt_options.brep_wire)
      add_curve_wires(block, detail, count_for_curves(), &status, part);
    else
      add_curve_line_strips(block, detail, count_for_curves(), &status, part);
    failed(status);
  }

  // Tries the routes from special to general: types with a dedicated writer, then primitives and
  // planar open solids, then surfaces and solids, and last the types with no writer.
  void write(int id) {
    const int t = type_of(block, id);
    const int mode = jt_options.collapse_mode;
    const bool xt = jt_options.brep_type == 2;
    int status = 0;
    switch (t) {
      case GCO_ESPACE:
      case GCO_DIMENSION2:
        if (writePMIEntity(part, block, id) != 0) ++failures;
        return;
      case GCO_VIEW_3D:
        // The callees signal success differently: here any result of 0 or more, for
        // writePlaneAsRefPlane 1, and for writePMIEntity and writeOpenSolidAsRefPlane 0. Keep each
        // test with its own call.
        if (captureModelView(part, block->slots, id) < 0) ++failures;
        return;
      case GCO_PLANE:
        if (jt_options.wr_ref_planes) {
          if (writePlaneAsRefPlane(part, block, id) != 1) ++failures;
          return;
        }
        break;
      case GCO_FSOL:
        WR_Fsol_to_JT(block, id, &status, part);
        failed(status);
        return;
      case GCO_FSOL2:
        WR_Fsol2_to_JT(block, id, &status, part);
        failed(status);
        return;
      default:
        break;
    }
    if (t == GCO_PSOL) {
      auto* p = static_cast<gco::psol*>(block->slots[id].record);
      // Other kinds, a missing record or the option being off fall through to the general solid
      // branch below.
      if (p && (p->kind == 3 || p->kind == 4) && jt_options.primitives) {
        WR_Prim_Cylinder_to_JT(block, id, &status, part);
        failed(status);
        return;
      }
    }
    // Has to come before the general branch, which would otherwise write the same open solid as a
    // body or region.
    if (t == GCO_OSOLID && jt_options.wr_ref_planes && planar_four_edged(block, id)) {
      if (writeOpenSolidAsRefPlane(part, block, id) != 0) ++failures;
      return;
    }
    if (is_surface(t) || t == GCO_BSOLID || t == GCO_OSOLID || t == GCO_PSOL) {
      if (xt) {
        xt_units_once();
        // The body count is taken before writing so that the comparison afterwards shows whether a
        // body was really made; without one nothing joins the selection sets.
        const int bodies = part ? part->numXTBodies() : 0;
        if (is_surface(t)) WR_Surface_to_XT(block, id, &status, part);
        if (t == GCO_BSOLID) WR_Bsolid_to_XT(block, id, &status, part, node_id);
        if (t == GCO_OSOLID) {
          WR_Osol_to_XT(block, id, &status, part);
          record_solid_cad_ids(block, id, node_id);
        }
        if (t == GCO_PSOL) WR_Primsol_to_XT(block, id, &status, part);
        // What became a body joins the sets its attributes name, as under JT B-rep.
        if (part && part->numXTBodies() > bodies)
          addToSelectionSets(block->slots[id].attrs, block->slots[id].id, SEL_BODY, node_id);
        failed(status);
        return;
      }
      // Picks the region to extend. Mode 3 offers the part's single region; otherwise a piece of a
      // split solid gets the region its siblings used. If 120 and 121 replaced solid 40, 120
      // starts with none and its region is stored under 40, then 121 is given that region.
      JtkRegion* given = mode == 3 ? one_region : nullptr;
      const int replaced = t == GCO_BSOLID || t == GCO_OSOLID ? replaced_solid_of(id) : -1;
      if (!given && replaced >= 0 && split_regions.count(replaced)) given = split_regions[replaced];
      JtkRegion* region = nullptr;
      if (is_surface(t)) region = WR_Surface_to_JT(block, id, &status, given, node_id);
      if (t == GCO_BSOLID || t == GCO_OSOLID) region = WR_Solid_to_JT(block, id, &status, given, node_id);
      if (t == GCO_PSOL) region = WR_Primsol_to_JT(block, id, &status, given, node_id);
      // A solid that lost faces is still written with the faces it kept.
      if (status != 0) ++failures;
      if (!region) {
        // A nonzero status was already counted above, so a missing region adds a failure only when
        // the status was 0. Either way the entity counts once.
        if (status == 0) ++failures;
        return;
      }
      // Must run before one_region is set: attach ignores that region, so in the reverse order the
      // first region of mode 3 would not reach the B-rep.
      attach(region);
      if (mode == 3) one_region = region;
      if (replaced >= 0) split_regions[replaced] = region;
      return;
    }
    // A type the part writer does not write: named with the debug switch.
    progress_debug("GCO Entity %d type ", id);
    print_gco_type_name(&block->slots[id]);
    progress_blank(" currently not supported\n");
    // Kinds listed in kLeftOut return here without a failure; any other type is warned about and
    // counted.
    if (left_out(t)) return;
    progress_warn("Entity type %d (gco id %d) is not supported in JT output\n", t, id);
    ++failures;
  }
};

}  // namespace

// Falls back from the name attribute to the tag and then to the slot number, so detail 17 with
// neither is called "DETAIL_17" and the result is never empty.
std::string jt_detail_name(gco_block* block, int detail) {
  std::string name;
  if (get_name_attribute_text(block, detail, name) == 0 && !name.empty()) return name;
  char tag[256] = {0};
  if (copy_tag_attr(block, detail, tag, sizeof tag) == 0 && tag[0]) return tag;
  return "DETAIL_" + std::to_string(detail);
}

int write_jt_leaf_part(gco_block* block, int detail, const std::vector<int>& ids, JtkPart* part,
                       JtkAssembly* parent) {
  // The node id is read from the part at this point, so callers have to call setId on the part
  // first.
  part_writer w{block, detail, part, parent, part ? part->getId() : -1};
  bool points = false, curves = false;
  int views = 0;
  for (int id : ids) {
    if (!usable(block, id)) continue;
    const int t = type_of(block, id);
    if (carried_elsewhere(t)) continue;
    if (t == GCO_POINT) {
      // One call writes the points of the whole part, so the first point met triggers it and later
      // ones are skipped. Curves work the same way.
      if (!points) w.points();
      points = true;
    } else if (t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE) {
      if (!curves) w.curves();
      curves = true;
    } else {
      if (t == GCO_VIEW_3D) ++views;
      w.write(id);
    }
  }
  // Views that were captured are written once, after every entity of the part.
  if (views > 0 && writeModelViews(part, block->slots, block->count) < 0) ++w.failures;
  return w.failures;
}

namespace {

struct tree_builder {
  gco_block* block = nullptr;
  int failures = 0;
  // A node whose creation failed is stored as null, so a later placement of that detail gets null
  // at once instead of a second attempt.
  std::map<int, JtkHierarchy*> nodes;  // detail id -> its node
  // The details on the current path of recursion, not all those visited; node_of removes each one
  // when it is finished.
  std::set<int> in_progress;
  // Ids of the nodes that stand for no GCO entity (the root, the loose "_geom" parts): past
  // every GCO id, so that a lookup by id finds the node that holds the geometry.
  int next_id = 0;

  std::vector<int> members(int detail) {
    std::vector<int> ids;
    gco::detail* d = gco_record_of<gco::detail>(block, detail, GCO_DETAIL);
    if (d && d->ent_ids)
      for (int k = 0; k < d->num_ents; ++k) ids.push_back(d->ent_ids[k]);
    return ids;
  }

  // The loose entities of an assembly go to a part of their own under it.
  void loose_part(JtkAssembly* assembly, const std::string& name, int detail, const std::vector<int>& ids) {
    // Checked beforehand so that an assembly holding nothing but dittos gets no empty part beside
    // them.
    bool any = false;
    for (int id : ids)
      if (usable(block, id) && !carried_elsewhere(type_of(block, id))) any = true;
    if (!any) return;
    JtkPart* part = JtkEntityFactory::createPart(JtkString(name.c_str()), 0);
    if (!part) {
      ++failures;
      return;
    }
    // Set before the entities are written, because write_jt_leaf_part passes this id on to the
    // writers.
    part->setId(next_id++);
    part->setUnits(jt_run.unit_code);
    if (assembly->addChild(part)) part->unref();
    failures += write_jt_leaf_part(block, detail, ids, part, assembly);
  }

  JtkHierarchy* node_of(int detail, int depth) {
    // Two dittos of one detail get the same node here, so its geometry is written once and
    // instanced twice.
    auto found = nodes.find(detail);
    if (found != nodes.end()) return found->second;
    if (!gco_record_of<gco::detail>(block, detail, GCO_DETAIL) || block->slots[detail].id < 0) {
      progress_error("Error - gco id %d is no detail\n", detail);
      return nullptr;
    }
    // If detail 5 holds a ditto of 6 and 6 holds one of 5, the inner call for 5 finds it in
    // progress and returns null, which ends the recursion. Nesting beyond depth 64 gives the same
    // message. The null is not stored, as the outer call is still building the node.
    if (in_progress.count(detail) || depth > kMaxDittoDepth) {
      progress_error("Error - detail %d places itself through its dittos\n", detail);
      return nullptr;
    }
    const std::vector<int> ids = members(detail);
    const std::string name = jt_detail_name(block, detail);
    bool dittos = false;
    for (int id : ids)
      if (usable(block, id) && type_of(block, id) == GCO_DITTO) dittos = true;
    in_progress.insert(detail);
    JtkHierarchy* node = nullptr;
    if (!dittos) {
      JtkPart* part = JtkEntityFactory::createPart(JtkString(name.c_str()), 0);
      if (part) {
        part->setId(detail);
        part->setUnits(jt_run.unit_code);
        write_node_properties(block, detail, part);
        failures += write_jt_leaf_part(block, detail, ids, part, nullptr);
      }
      node = part;
    } else {
      JtkAssembly* assembly = JtkEntityFactory::createAssembly(JtkString(name.c_str()));
      if (assembly) {
        assembly->setId(detail);
        write_node_properties(block, detail, assembly);
        // Runs while the detail is still marked in progress, since fill is what recurses through
        // the dittos.
        fill(assembly, name + "_geom", detail, ids, depth);
      }
      node = assembly;
    }
    in_progress.erase(detail);
    if (!node) ++failures;
    nodes[detail] = node;
    return node;
  }

  void instance(JtkAssembly* parent, int ditto_id, int depth) {
    auto* d = static_cast<gco::ditto*>(block->slots[ditto_id].record);
    if (!d) {
      progress_error("Error - ditto gco id %d has no record\n", ditto_id);
      ++failures;
      return;
    }
    // Depth grows by one per ditto followed, which is what the limit in node_of measures.
    JtkHierarchy* node = node_of(d->detail_id, depth + 1);
    if (!node) {
      progress_error("Error - ditto gco id %d not written\n", ditto_id);
      ++failures;
      return;
    }
    std::string name;
    char tag[256] = {0};
    // Without a tag the name joins the detail's name and the ditto's id, so ditto 31 of an unnamed
    // detail 6 becomes "DETAIL_6_31".
    if (copy_tag_attr(block, ditto_id, tag, sizeof tag) == 0 && tag[0])
      name = tag;
    else
      name = jt_detail_name(block, d->detail_id) + "_" + std::to_string(ditto_id);
    JtkInstance* inst = JtkEntityFactory::createInstance(JtkString(name.c_str()), node);
    if (!inst) {
      ++failures;
      return;
    }
    inst->setId(ditto_id);
    write_node_properties(block, ditto_id, inst);
    // Points map as p M + T: the rows of the scaled matrix, then the translation row.
    const double s = d->scale > 0 ? d->scale : 1.0;
    // Elements 0 to 8 are the matrix rows and 9 to 11 the translation, which is not scaled. With
    // scale 2, an identity matrix and translation (10, 0, 0), point (1, 2, 3) lands at (12, 4, 6).
    // A scale of 0 or below counts as 1.
    const double* m = d->transform;
    const double placement[16] = {m[0] * s, m[1] * s, m[2] * s, 0, m[3] * s, m[4] * s, m[5] * s, 0,
                                  m[6] * s, m[7] * s, m[8] * s, 0, m[9],     m[10],    m[11],    1};
    inst->setTransform(placement);
    if (parent->addChild(inst)) inst->unref();
  }

  // Dittos and loose geometry come from the same id list: this loop takes the dittos, and
  // loose_part passes over them through carried_elsewhere.
  void fill(JtkAssembly* assembly, const std::string& geom_name, int detail, const std::vector<int>& ids, int depth) {
    for (int id : ids)
      if (usable(block, id) && type_of(block, id) == GCO_DITTO) instance(assembly, id, depth);
    loose_part(assembly, geom_name, detail, ids);
  }
};

}  // namespace

JtkAssembly* build_jt_product(gco_block* block, const std::string& root_name, int* failures) {
  g_left_out.clear();
  tree_builder b;
  b.block = block;
  // With 200 slots the GCO ids run from 0 to 199, so the root takes 200 and the "_geom" parts the
  // numbers after it.
  b.next_id = block->count > 0 ? block->count : 0;
  JtkAssembly* root = JtkEntityFactory::createAssembly(JtkString(root_name.c_str()));
  // Published before any part is written, so that writers reading jt_run.root find this run's
  // root; it becomes null if creation failed.
  jt_run.root = root;
  if (!root) {
    if (failures) *failures = 1;
    return nullptr;
  }
  root->setId(b.next_id++);
  // The design entity's attributes are the product's.
  if (gco_slot_type(block, 0) == GCO_DESIGN && block->slots[0].id >= 0) write_node_properties(block, 0, root);
  // Entities marked 'g' are left out because they are reached through the detail that lists them;
  // taking them here as well would write them twice.
  std::vector<int> top;
  for (int i = 0; i < block->count; ++i)
    if (usable(block, i) && block->slots[i].header->subordinate != 'g') top.push_back(i);
  b.fill(root, root_name + "_geom", -1, top, 0);
  // A root-level detail that no ditto places stands under the root itself.
  std::set<int> placed;
  // Scans the whole block and not just top, as a root-level detail may be placed by a ditto nested
  // inside another detail.
  for (int i = 0; i < block->count; ++i)
    if (usable(block, i) && type_of(block, i) == GCO_DITTO && block->slots[i].record)
      placed.insert(static_cast<gco::ditto*>(block->slots[i].record)->detail_id);
  for (int i : top) {
    if (type_of(block, i) != GCO_DETAIL || placed.count(i)) continue;
    // Depth starts at 0 again, since this detail hangs straight from the root without a ditto.
    JtkHierarchy* node = b.node_of(i, 0);
    if (node && root->addChild(node)) node->unref();
  }
  // One count line per kind the run left out.
  for (const left_out_kind& k : kLeftOut)
    if (const int n = g_left_out[k.type]; n > 0)
      progress_info("JT output leaves out %d %s: %s\n", n, k.name, k.reason);
  // Overwrites the caller's value, unlike fix_solids_for_jt, which adds to it. Kinds left out on
  // purpose are not included.
  if (failures) *failures = b.failures;
  return root;
}
