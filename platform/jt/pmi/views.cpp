// References and their paths, the PMI operations of parts and assemblies (PMI list,
// associations, user attributes, default view), model views, view sets, design groups,
// sections and reference geometry.

#include "platform/jt/pmi/pmi_common.h"

namespace {

// Only these three types count as path nodes. Null answers 0, so callers can pass the result of
// jtk_access::of without a check of their own.
int is_node(const jtk_data* d) {
  return d && (d->type == JtkASSEMBLY || d->type == JtkPART || d->type == JtkINSTANCE);
}

// Shared ending of the int queries here. An armed fault replaces the answer, but the caller has
// already computed n by then, so n must be readable whether or not a fault fires.
int count_of(jtk_call& c, int n) {
  if (c.fired()) return c.done(c.armed());
  return c.done(n);
}

// Adds a reference to self's list (self keeps it, shared with other holders).
int add_reference(jtk_call& c, JtkEntity* self, JtkEntity* reference, int flag) {
  // The arguments are noted before the fault test and the type check, so an injected or refused
  // call still shows what it was given.
  c.e(reference).i(flag);
  if (c.fired()) return c.done(c.armed());
  // Refusal comes before the hold and the record, so a refused call leaves self's list as it was.
  if (!jtk_is_reference(reference)) return c.done(0);
  // Self takes its own share here, which lets the maker unref its reference straight after the
  // call. There is no search for duplicates: adding one reference twice gives two items, and the
  // counts built on items go up by two.
  jtk_hold_shared(self, reference);
  jtk_access::of(self)->items.push_back(reference);
  c.record(self);
  return c.done(1);
}

// The three outputs are written only when no fault answers; otherwise the caller's variables keep
// their old values.
int out_xyz(jtk_call& c, const double* v, double& x, double& y, double& z) {
  if (c.fired()) return c.done(c.armed());
  x = v[0], y = v[1], z = v[2];
  return c.done(1);
}

}  // namespace

// A path set as text wins over everything else, even when that text is empty. Otherwise the names
// are joined with '/', first the nodes of the list and then the nodes of the links: a list of
// bracket_1 with links to bracket_1 and bracket gives "bracket_1/bracket_1/bracket".
std::string jtk_reference_path(const jtk_data* d) {
  if (d->path_set) return d->path;
  std::string s;
  auto add = [&](const JtkEntity* node) {
    const jtk_data* nd = jtk_access::of(node);
    // A link whose node was never set is passed over and adds no separator.
    if (!nd) return;
    // The test is on the text so far, not on the position: names "" and "a" give "a", while "a"
    // and "" give "a/".
    if (!s.empty()) s += '/';
    s += nd->name;
  };
  if (const jtk_data* ld = jtk_access::of(d->path_list))
    for (const JtkEntity* n : ld->items) add(n);
  for (const JtkEntity* link : d->items) add(jtk_access::of(link)->link);
  return s;
}

// ---- references ----

int JtkReference::setEntityId(int id) {
  // The logged name is built from the entity's own type, because this body also runs for PMI
  // references, which are references too. The other methods of this class do the same.
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::setEntityId").c_str(), this);
  c.i(id);
  if (c.fired()) return c.done(c.armed());
  d_->ref_id = id;
  c.record(this);
  return c.done(1);
}

int JtkReference::getEntityId() const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::getEntityId").c_str(), this);
  return count_of(c, d_->ref_id);
}

int JtkReference::setEntityType(int type) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::setEntityType").c_str(), this);
  c.i(type);
  if (c.fired()) return c.done(c.armed());
  // A refused type leaves the earlier one in place. A reference that never got a valid type
  // therefore still fails the type check in addPMIAssociation.
  if (!jtk_reference_type_ok(type)) return c.done(0);
  d_->ref_type = type;
  c.record(this);
  return c.done(1);
}

int JtkReference::getEntityType() const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::getEntityType").c_str(), this);
  return count_of(c, d_->ref_type);
}

int JtkReference::setPath(const JtkString& path) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::setPath").c_str(), this);
  c.s(path.bytes());
  if (c.fired()) return c.done(c.armed());
  d_->path = path.bytes();
  // The flag is kept apart from the text so that an empty text still counts as a path. The list
  // and the links stay stored and are only hidden by it.
  d_->path_set = 1;
  c.record(this);
  return c.done(1);
}

// Gives the path as a list of nodes. The list itself is kept, not a copy of its nodes, and
// jtk_reference_path reads it anew on each call, so nodes appended later show up in the path
// without passing the check below. An empty list is accepted.
int JtkReference::setPath(JtkEntityList* path) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::setPath").c_str(), this);
  c.e(path);
  if (c.fired()) return c.done(c.armed());
  const jtk_data* ld = jtk_access::of(path);
  if (!ld || ld->type != JtkENTITYLIST) return c.done(0);
  // The whole list is checked before anything changes; one item that is not a node refuses it all.
  for (const JtkEntity* n : ld->items)
    if (!is_node(jtk_access::of(n))) return c.done(0);
  // Setting the list already held must not take a second hold or detach it, so only the flag and
  // the record follow in that case.
  if (path != d_->path_list) {
    // Held, shared: one list may give the path of several references.
    JtkEntity* old = d_->path_list;
    jtk_hold_shared(this, path);
    d_->path_list = path;
    // The old list is let go last, once the field names the new one, so path_list does not point
    // at a list this reference has given up.
    if (old) jtk_detach(this, old);
  }
  // Brings the list and links back into use after an earlier text path; the old text stays stored
  // but is no longer read.
  d_->path_set = 0;
  c.record(this);
  return c.done(1);
}

int JtkReference::getPath(JtkString& path) const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::getPath").c_str(), this);
  if (c.fired()) return c.done(c.armed());
  const std::string p = jtk_reference_path(d_);
  path = JtkString(p.data(), static_cast<int>(p.size()));
  return c.done(1);
}

int JtkReference::addLink(JtkReferenceLink*& link) {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::addLink").c_str(), this);
  if (c.fired()) {
    c.e(link);
    return c.done(c.armed());
  }
  // The argument is in and out, so it is logged only once its final value is known. On a fault or
  // a failure the caller's pointer is logged and left as it came.
  JtkReferenceLink* e = jtk_sub_entity<JtkReferenceLink>(this, link, JtkREFERENCELINK);
  if (!e) {
    c.e(link);
    return c.done(0);
  }
  d_->items.push_back(e);
  link = e;
  c.e(e);
  c.record(this);
  return c.done(1);
}

int JtkReference::numLinks() const {
  jtk_call c((jtk_class_name(d_->type).insert(0, "Jtk") + "::numLinks").c_str(), this);
  // Links without a node are counted here, although the path leaves them out.
  return count_of(c, static_cast<int>(d_->items.size()));
}

int JtkReferenceLink::setNode(JtkHierarchy* node) {
  jtk_call c("JtkReferenceLink::setNode", this);
  c.e(node);
  if (c.fired()) return c.done(c.armed());
  // Null is refused along with other types, so a node once set can be replaced but not cleared
  // through this call.
  if (!is_node(jtk_access::of(node))) return c.done(0);
  if (node != d_->link) {
    JtkEntity* old = d_->link;
    // The link refers to its node where lists and references are held. The new node is referred to
    // before the old one is dropped.
    jtk_refer(this, node);
    d_->link = node;
    jtk_unrefer(this, old);
  }
  c.record(this);
  return c.done(1);
}

JtkHierarchy* JtkReferenceLink::getNode() const {
  jtk_call c("JtkReferenceLink::getNode", this);
  // Null has two meanings for the caller: an armed fault, or a link with no node yet.
  if (c.fired() || !d_->link) return c.none<JtkHierarchy>();
  return c.made(static_cast<JtkHierarchy*>(d_->link));
}

// ---- PMI of parts and assemblies ----

int JtkUnitHierarchy::numPMIEntities(int type) const {
  jtk_call c("JtkUnitHierarchy::numPMIEntities", this);
  c.i(type);
  if (c.fired()) return c.done(c.armed());
  int n = 0;
  // JtkPMI_ENTITY matches everything in the list; other values match the exact type only, so an
  // ordinate dimension is not counted as a dimension.
  for (const JtkEntity* e : d_->pmi) n += type == JtkPMI_ENTITY || jtk_access::of(e)->type == type;
  return c.done(n);
}

JtkPMIEntity* JtkUnitHierarchy::getPMIEntity(int type, int index) const {
  jtk_call c("JtkUnitHierarchy::getPMIEntity", this);
  c.i(type).i(index);
  if (c.fired() || index < 0) return c.none<JtkPMIEntity>();
  // k counts matching entities only, since k++ is reached after the type test succeeds. With a
  // note, a dimension, a view, a group and a note, type note and index 1 pass over the first note
  // at k 0 and return the fifth entity.
  int k = 0;
  for (JtkEntity* e : d_->pmi)
    if ((type == JtkPMI_ENTITY || jtk_access::of(e)->type == type) && k++ == index)
      return c.made(static_cast<JtkPMIEntity*>(e));
  return c.none<JtkPMIEntity>();
}

int JtkUnitHierarchy::addPMIAssociation(int reason, JtkPMIReference* source,
                                        JtkPMIReference* destination) {
  jtk_call c("JtkUnitHierarchy::addPMIAssociation", this);
  c.i(reason).e(source).e(destination);
  if (c.fired()) return c.done(c.armed());
  const int reason_ok = reason == 10 || reason == 11 || reason == 14 || reason == 99 ||
                        reason == 100;
  const jtk_data* sd = jtk_access::of(source);
  const jtk_data* dd = jtk_access::of(destination);
  // The order matters: sd and dd may be null and are read only after jtk_is_reference has accepted
  // both. Everything is checked before the first hold, so a refusal has nothing to undo.
  if (!reason_ok || !jtk_is_reference(source) || !jtk_is_reference(destination) ||
      !jtk_reference_type_ok(sd->ref_type) || !jtk_reference_type_ok(dd->ref_type))
    return c.done(0);
  jtk_hold_shared(this, source);
  jtk_hold_shared(this, destination);
  d_->associations.push_back(jtk_data::association{reason, source, destination});
  c.record(this);
  return c.done(1);
}

int JtkUnitHierarchy::numPMIAssociations() const {
  jtk_call c("JtkUnitHierarchy::numPMIAssociations", this);
  return count_of(c, static_cast<int>(d_->associations.size()));
}

int JtkUnitHierarchy::addUserAttribute(const JtkString& name, const JtkString& value) {
  jtk_call c("JtkUnitHierarchy::addUserAttribute", this);
  c.s(name.bytes()).s(value.bytes());
  if (c.fired()) return c.done(c.armed());
  // Appended without looking for the name, so a repeated name gives a second entry and the first
  // one stays.
  d_->props.emplace_back(name.bytes(), value.bytes());
  c.record(this);
  return c.done(1);
}

int JtkUnitHierarchy::setDefaultModelView(JtkPMIReference* view) {
  jtk_call c("JtkUnitHierarchy::setDefaultModelView", this);
  c.e(view);
  if (c.fired()) return c.done(c.armed());
  if (!jtk_is_reference(view)) return c.done(0);
  if (view != d_->default_view) {
    JtkEntity* old = d_->default_view;
    jtk_hold_shared(this, view);
    d_->default_view = view;
    // Associations of this unit hold their references on behalf of the same owner. An old default
    // view that is also a source or destination there is still needed and must not be detached.
    int in_use = 0;
    for (const auto& a : d_->associations)
      in_use = in_use || a.source == old || a.destination == old;
    if (old && !in_use) jtk_detach(this, old);
  }
  c.record(this);
  return c.done(1);
}

// Copies the default view into the caller's reference and does not hand out the one that is held.
// Without a default view it answers 0 and leaves the caller's reference alone.
int JtkUnitHierarchy::getDefaultModelView(JtkPMIReference* view) const {
  jtk_call c("JtkUnitHierarchy::getDefaultModelView", this);
  c.e(view);
  if (c.fired()) return c.done(c.armed());
  jtk_data* vd = jtk_access::of(view);
  const jtk_data* dd = jtk_access::of(d_->default_view);
  if (!dd || !jtk_is_reference(view)) return c.done(0);
  // The caller may pass the held reference itself. Copying would then freeze its list or link path
  // into text, so that case is skipped.
  if (vd != dd) {
    vd->ref_id = dd->ref_id;
    vd->ref_type = dd->ref_type;
    // The path arrives as finished text, whatever form it had, and takes precedence over a list or
    // links the target already has.
    vd->path = jtk_reference_path(dd);
    vd->path_set = 1;
  }
  return c.done(1);
}

// ---- model views, view sets, design groups, sections ----

int JtkPMIModelView::addMember(JtkPMIReference* member, int flag) {
  // The call object is made here so that the log and the faults carry this method's name, while
  // add_reference does the work and ends the call. The flag goes into the logged arguments and is
  // not stored with the item.
  jtk_call c("JtkPMIModelView::addMember", this);
  return add_reference(c, this, member, flag);
}

int JtkPMIModelView::numMembers() const {
  jtk_call c("JtkPMIModelView::numMembers", this);
  return count_of(c, static_cast<int>(d_->items.size()));
}

int JtkPMIModelView::setEyeDirection(double x, double y, double z, double angle) {
  jtk_call c("JtkPMIModelView::setEyeDirection", this);
  c.d(x).d(y).d(z).d(angle);
  if (c.fired()) return c.done(c.armed());
  // The values are stored as given, without scaling the direction to unit length; the angle takes
  // the fourth slot, and getEyeDirection reads back the same four.
  d_->eye[0] = x, d_->eye[1] = y, d_->eye[2] = z, d_->eye[3] = angle;
  c.record(this);
  return c.done(1);
}

int JtkPMIModelView::setEyePosition(double x, double y, double z) {
  jtk_call c("JtkPMIModelView::setEyePosition", this);
  c.d(x).d(y).d(z);
  if (c.fired()) return c.done(c.armed());
  d_->eye_position[0] = x, d_->eye_position[1] = y, d_->eye_position[2] = z;
  c.record(this);
  return c.done(1);
}

int JtkPMIModelView::setTargetPoint(double x, double y, double z) {
  jtk_call c("JtkPMIModelView::setTargetPoint", this);
  c.d(x).d(y).d(z);
  if (c.fired()) return c.done(c.armed());
  d_->target[0] = x, d_->target[1] = y, d_->target[2] = z;
  c.record(this);
  return c.done(1);
}

int JtkPMIModelView::getEyeDirection(double& x, double& y, double& z, double& angle) const {
  jtk_call c("JtkPMIModelView::getEyeDirection", this);
  if (c.fired()) return c.done(c.armed());
  x = d_->eye[0], y = d_->eye[1], z = d_->eye[2], angle = d_->eye[3];
  return c.done(1);
}

int JtkPMIModelView::getEyePosition(double& x, double& y, double& z) const {
  jtk_call c("JtkPMIModelView::getEyePosition", this);
  return out_xyz(c, d_->eye_position, x, y, z);
}

int JtkPMIModelView::getTargetPoint(double& x, double& y, double& z) const {
  jtk_call c("JtkPMIModelView::getTargetPoint", this);
  return out_xyz(c, d_->target, x, y, z);
}

int JtkPMIModelView::setBClip(int clip) {
  jtk_call c("JtkPMIModelView::setBClip", this);
  c.i(clip);
  // No field is written in this method: the value is noted as an argument and jtk_plain_set
  // finishes the call. The next two setters work the same way.
  return jtk_plain_set(c, this);
}

int JtkPMIModelView::setClipThickness(double thickness) {
  jtk_call c("JtkPMIModelView::setClipThickness", this);
  c.d(thickness);
  return jtk_plain_set(c, this);
}

int JtkPMIModelView::setBActive(int active) {
  jtk_call c("JtkPMIModelView::setBActive", this);
  c.i(active);
  return jtk_plain_set(c, this);
}

int JtkPMIViewSet::addModelView(JtkPMIReference* view, int index) {
  jtk_call c("JtkPMIViewSet::addModelView", this);
  return add_reference(c, this, view, index);
}

int JtkPMIViewSet::numModelViews() const {
  jtk_call c("JtkPMIViewSet::numModelViews", this);
  return count_of(c, static_cast<int>(d_->items.size()));
}

int JtkPMIDesignGroup::addEntity(JtkReference* entity, int reason) {
  jtk_call c("JtkPMIDesignGroup::addEntity", this);
  return add_reference(c, this, entity, reason);
}

int JtkPMIDesignGroup::numEntities() const {
  jtk_call c("JtkPMIDesignGroup::numEntities", this);
  return count_of(c, static_cast<int>(d_->items.size()));
}

JTK_PMI_SET_XYZ(JtkPMISection, setPosition)
JTK_PMI_SET_XYZ(JtkPMISection, setNormal)

// ---- reference geometry ----

int JtkPMIReferenceGeometry::setCoordinateFrame(const double origin[3], const double xAxis[3],
                                                const double yAxis[3]) {
  jtk_call c("JtkPMIReferenceGeometry::setCoordinateFrame", this);
  c.dv(origin, 3).dv(xAxis, 3).dv(yAxis, 3);
  if (c.fired()) return c.done(c.armed());
  // All three arrays are required. The axes are taken as given, with no test of their length or of
  // the angle between them.
  if (!origin || !xAxis || !yAxis) return c.done(0);
  c.record(this);
  return c.done(1);
}

int JtkPMIReferencePoint::setPoint(double x, double y, double z) {
  jtk_call c("JtkPMIReferencePoint::setPoint", this);
  c.d(x).d(y).d(z);
  return jtk_plain_set(c, this);
}

// The parameter is a plain pointer despite the [12], so the compiler does not check the size; the
// caller must supply twelve values.
int JtkPMIReferencePlane::setPlane(const double corners[12]) {
  jtk_call c("JtkPMIReferencePlane::setPlane", this);
  c.dv(corners, 12);
  if (c.fired()) return c.done(c.armed());
  if (!corners) return c.done(0);
  c.record(this);
  return c.done(1);
}
