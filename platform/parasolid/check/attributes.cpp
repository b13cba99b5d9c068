// Attribute definitions and attributes. A definition is an entity holding its name, class,
// owner classes and field types; an attribute is an entity owned by the entity it is on,
// linked to its definition and listed on its owner, holding one value per field.

#include <algorithm>
#include <cstring>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

// The limit is inclusive and serves both name paths: name_arg for the KI routines and the strlen
// test in PK_ATTDEF_find. A name of 255 characters passes and one of 256 is refused.
constexpr int MAX_NAME = 255;

// Unpacked copy of a definition's ints, for callers that need the owner classes or the field
// order. Field positions here are the field numbers that PK_ATTRIB_ask_ints takes.
struct attdef_view {
  int attrib_class = 0;
  std::vector<int> owners;
  std::vector<int> fields;
};

// Reads the layout make_attdef writes: the class, the owner classes, a -1, then the field types.
// For example {c, A, B, -1, F, G} gives class c, owners {A, B} and fields {F, G}. The layout is
// also read by fit_of, so the three must change together.
attdef_view view_of(const psk_entity& d) {
  attdef_view v;
  if (d.ints.empty()) return v;
  v.attrib_class = d.ints[0];
  size_t i = 1;
  for (; i < d.ints.size() && d.ints[i] != -1; ++i) v.owners.push_back(d.ints[i]);
  // The increment steps over the -1. If there were no -1, i would already equal the size and the
  // loop would not run, leaving the fields empty.
  for (++i; i < d.ints.size(); ++i) v.fields.push_back(d.ints[i]);
  return v;
}

// What CREATT asks of a definition, read in place (it runs for every face, edge and vertex
// written): whether owner class cls is allowed, and the number of fields of each type.
struct attdef_fit {
  bool owner_allowed = false;
  int ints = 0, reals = 0, strings = 0;
};
// Walks the same layout as view_of but only counts, so it builds no vectors. Empty ints leave
// owner_allowed false, which makes CREATT refuse the definition.
attdef_fit fit_of(const psk_entity& d, int cls) {
  attdef_fit f;
  if (d.ints.empty()) return f;
  size_t i = 1;
  for (; i < d.ints.size() && d.ints[i] != -1; ++i) f.owner_allowed |= d.ints[i] == cls;
  for (++i; i < d.ints.size(); ++i) {
    // Each comparison adds 0 or 1, so fields {INT, REAL, INT} end as ints 2, reals 1 and strings
    // 0.
    f.ints += d.ints[i] == PSK_FIELD_INT;
    f.reals += d.ints[i] == PSK_FIELD_REAL;
    f.strings += d.ints[i] == PSK_FIELD_STRING;
  }
  return f;
}


// The classes CRATDF accepts as owners. Lists, attributes and definitions are not among them, so a
// definition made there cannot name them.
bool owner_class_known(int cls) {
  switch (cls) {
    case PSK_CLASS_VERTEX: case PSK_CLASS_EDGE: case PSK_CLASS_LOOP: case PSK_CLASS_FACE:
    case PSK_CLASS_SHELL: case PSK_CLASS_BODY: case PSK_CLASS_INSTANCE:
    case PSK_CLASS_ASSEMBLY: case PSK_CLASS_REGION: case PSK_CLASS_FIN:
    case PSK_CLASS_POINT: case PSK_CLASS_CURVE: case PSK_CLASS_SURFACE:
      return true;
    default:
      return false;
  }
}

// Checks nothing itself: a repeated name or a bad code would be stored as given. CRATDF does its
// checks before the call, and the built-in definitions are written out by hand.
int make_attdef(const std::string& name, int attrib_class, const std::vector<int>& owners,
                const std::vector<int>& fields) {
  int tag = psk_new(PSK_CLASS_ATTDEF);
  psk_entity* d = psk_modify(tag);
  d->strings.push_back(name);
  d->ints.push_back(attrib_class);
  d->ints.insert(d->ints.end(), owners.begin(), owners.end());
  // The separator is stored even when there are no fields, because the readers find the start of
  // the fields by it. No owner class may therefore have the code -1.
  d->ints.push_back(-1);
  d->ints.insert(d->ints.end(), fields.begin(), fields.end());
  return tag;
}

// The name argument of a KI routine: 120 for a null name or a length out of range.
int name_arg(const char* name, const int* length, std::string* out) {
  // The length is explicit, so the name need not end in a zero byte. On an error *out is left as
  // it was, which is why the callers can still print their empty string in the trace.
  if (!name || !length || *length < 1 || *length > MAX_NAME) return PSK_ERR_BAD_TOKEN;
  out->assign(name, static_cast<size_t>(*length));
  return 0;
}

const psk_entity* attrib_of(int tag, int* err) {
  return psk_get_class(tag, PSK_CLASS_ATTRIBUTE, err);
}

// Fills list *tag (a live list of `type`) or a new one with `fill`.
template <class F>
int output_list(int* tag, int type, F fill) {
  // *tag is read as well as written. A live list of the right type is reused, one of another type
  // is an error, and anything else, such as 0 or a tag of another class, is replaced by the tag of
  // a new list.
  const psk_entity* e = psk_get(*tag);
  if (e && e->cls == PSK_CLASS_LIST) {
    if (e->type != type) return PSK_ERR_BAD_LIST_INDEX;
  } else {
    *tag = psk_new(PSK_CLASS_LIST);
    psk_modify(*tag)->type = type;
  }
  psk_entity* l = psk_modify(*tag);
  // All three value vectors are emptied first, so a reused list ends up holding just the new
  // values and not the old ones with the new appended.
  l->ints.clear();
  l->reals.clear();
  l->strings.clear();
  fill(l);
  return 0;
}

}  // namespace

// Makes the built-in definitions without looking for existing ones, so a second call in the same
// session would add a second set under the same names.
void psk_define_system_attdefs() {
  const std::vector<int> body_like = {PSK_CLASS_BODY, PSK_CLASS_ASSEMBLY, PSK_CLASS_INSTANCE};
  // Three real fields mean that CREATT demands exactly three reals and no ints or strings here. A
  // vertex is not among the owners, so a colour on a vertex is refused.
  make_attdef("SDL/ZUDO_COLOUR", PSK_ATTRIB_CLASS_1,
              {PSK_CLASS_FACE, PSK_CLASS_EDGE, PSK_CLASS_BODY, PSK_CLASS_REGION},
              {PSK_FIELD_REAL, PSK_FIELD_REAL, PSK_FIELD_REAL});
  make_attdef("SDL/ZUDO_TRANSLUCENCY", PSK_ATTRIB_CLASS_1, {PSK_CLASS_FACE, PSK_CLASS_BODY},
              {PSK_FIELD_REAL});
  make_attdef("SDL/ZUDO_NAME", PSK_ATTRIB_CLASS_1,
              {PSK_CLASS_BODY, PSK_CLASS_ASSEMBLY, PSK_CLASS_INSTANCE, PSK_CLASS_FACE,
               PSK_CLASS_EDGE, PSK_CLASS_VERTEX},
              {PSK_FIELD_STRING});
  make_attdef("SDL/ZUDO_DENSITY", PSK_ATTRIB_CLASS_1, body_like, {PSK_FIELD_REAL});
}

int psk_attdef_by_name(const std::string& name) {
  // Definitions are few; the session lists every one it made, live or not.
  for (int t : psk_state().attdef_tags) {
    // A tag whose entity is gone, or is no longer a definition, is passed over. The comparison is
    // exact, including case, and the first match in the session's order wins.
    const psk_entity* e = psk_get(t);
    if (e && e->cls == PSK_CLASS_ATTDEF && !e->strings.empty() && e->strings[0] == name)
      return t;
  }
  return 0;
}

void ENDFNM(const char* name, const int* length, int* attdef, int* ifail) {
  std::string n;
  // The name is read before psk_enter because the trace prints it. Its error is held back until
  // after psk_fired, so an armed fault takes precedence over a bad name.
  int err = name_arg(name, length, &n);
  psk_call_ctx c = psk_enter("ENDFNM", "name \"%s\"", n.c_str());
  *attdef = 0;
  if (psk_fired(c, ifail)) return;
  // An unknown name is not an error: *attdef stays 0 and the error code is 0 as well.
  if (!err) *attdef = psk_attdef_by_name(n);
  *ifail = psk_leave(c, err);
}

// Options arrive as two parallel arrays: keys[i] says what the integer list lists[i] holds. Class
// and owners are required and fields are optional. Class C, owners {FACE} and fields {REAL, REAL}
// are stored as {C, FACE, -1, REAL, REAL}. The definition is made last, so a refused call creates
// nothing.
void CRATDF(const char* name, const int* length, const int* nopts, const int* keys,
            const int* lists, int* attdef, int* ifail) {
  std::string n;
  int err = name_arg(name, length, &n);
  psk_call_ctx c = psk_enter("CRATDF", "name \"%s\" options %d", n.c_str(), *nopts);
  *attdef = 0;
  if (psk_fired(c, ifail)) return;
  int have_class = 0, have_owners = 0, have_fields = 0;
  int attrib_class = 0;
  std::vector<int> owners, fields;
  if (!err && (*nopts < 0 || (*nopts > 0 && (!keys || !lists)))) err = PSK_ERR_BAD_TOKEN;
  for (int i = 0; !err && i < *nopts; ++i) {
    const psk_entity* l = psk_get_class(lists[i], PSK_CLASS_LIST, &err);
    if (!l) break;
    if (l->type != PSK_LIST_INT) {
      err = PSK_ERR_BAD_LIST_INDEX;
      break;
    }
    switch (keys[i]) {
      case PSK_ATTDEF_OPT_CLASS:
        // The post-increment is 0 the first time a key is seen and nonzero after that, so giving
        // an option twice is an error. The owners and fields cases use the same trick.
        if (have_class++ || l->ints.size() != 1) err = PSK_ERR_BAD_TOKEN;
        else attrib_class = l->ints[0];
        if (attrib_class != PSK_ATTRIB_CLASS_1 && attrib_class != PSK_ATTRIB_CLASS_6 &&
            attrib_class != PSK_ATTRIB_CLASS_7)
          err = PSK_ERR_BAD_TOKEN;
        break;
      case PSK_ATTDEF_OPT_OWNERS:
        if (have_owners++ || l->ints.empty()) err = PSK_ERR_BAD_TOKEN;
        // A bad class does not stop this loop; err ends the outer one. Each class is looked up
        // among those already taken, so {FACE, EDGE, FACE} fails at its third entry.
        for (int o : l->ints) {
          if (!owner_class_known(o) ||
              std::find(owners.begin(), owners.end(), o) != owners.end())
            err = PSK_ERR_BAD_TOKEN;
          owners.push_back(o);
        }
        break;
      case PSK_ATTDEF_OPT_FIELDS:
        if (have_fields++) err = PSK_ERR_BAD_TOKEN;
        // Unlike owners, field types may repeat, since several fields can share a type. An empty
        // list is accepted too and gives a definition without fields.
        for (int f : l->ints) {
          if (f != PSK_FIELD_INT && f != PSK_FIELD_REAL && f != PSK_FIELD_STRING)
            err = PSK_ERR_BAD_TOKEN;
          fields.push_back(f);
        }
        break;
      default:
        err = PSK_ERR_BAD_TOKEN;
    }
  }
  if (!err && (!have_class || !have_owners)) err = PSK_ERR_BAD_TOKEN;
  // The name is looked up after the options have passed, so a call that is wrong in both ways
  // reports the bad options. Built-in names count as taken.
  if (!err && psk_attdef_by_name(n)) err = PSK_ERR_DUPLICATE_ITEM;
  if (!err) *attdef = make_attdef(n, attrib_class, owners, fields);
  *ifail = psk_leave(c, err);
}

// Values come grouped by type, not in field order. With fields {INT, STRING, INT} the caller
// passes two ints and one string, and ints[1] belongs to the third field. PK_ATTRIB_ask_ints
// depends on this grouping.
void CREATT(const int* entity, const int* attdef, const int* nints, const int* ints,
            const int* nreals, const double* reals, const int* nstrings, const int* lengths,
            const char* chars, int* ifail) {
  psk_call_ctx c = psk_enter("CREATT", "entity %d attdef %d ints %d reals %d strings %d",
                             *entity, *attdef, *nints, *nreals, *nstrings);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* owner = psk_get(*entity);
  const psk_entity* d = psk_get_class(*attdef, PSK_CLASS_ATTDEF, &err);
  // Set after the definition's lookup, so when both tags are bad the entity's error is the one
  // returned.
  if (!owner) err = PSK_ERR_BAD_TAG;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  const attdef_fit v = fit_of(*d, owner->cls);
  // Counts must match the definition exactly, which also rules out negative ones. A null array is
  // accepted where its count is 0. Attributes and definitions cannot carry attributes, whatever
  // the owner classes say.
  if (owner->cls == PSK_CLASS_ATTRIBUTE || owner->cls == PSK_CLASS_ATTDEF || !v.owner_allowed ||
      *nints != v.ints || *nreals != v.reals || *nstrings != v.strings || (*nints && !ints) ||
      (*nreals && !reals) || (*nstrings && !lengths)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  // The strings lie end to end in chars with no separators, and `at` is the running offset.
  // Lengths {3, 0, 2} take characters 0 to 2, an empty string, then characters 3 and 4.
  std::vector<std::string> strs;
  size_t at = 0;
  for (int i = 0; i < *nstrings; ++i) {
    if (lengths[i] < 0 || (lengths[i] > 0 && !chars)) {
      *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
      return;
    }
    size_t n = static_cast<size_t>(lengths[i]);
    // An empty string is built from a literal because chars may be null when no string has any
    // length.
    strs.emplace_back(n ? chars + at : "", n);
    at += n;
  }
  // Every argument check lies above this line, so a refused call leaves no half-filled attribute
  // behind.
  int tag = psk_new(PSK_CLASS_ATTRIBUTE);
  psk_entity* a = psk_modify(tag);
  a->owner = *entity;
  a->body = owner->body;
  a->link[0] = *attdef;
  a->ints.assign(ints, ints + *nints);
  a->reals.assign(reals, reals + *nreals);
  a->strings = std::move(strs);
  // IDATEN and PK_ENTITY_ask_attribs walk the owner's list, so without this entry the attribute
  // could not be found from its entity. Attributes of one definition may stand here more than
  // once.
  psk_modify(*entity)->attribs.push_back(tag);
  *ifail = psk_leave(c, 0);
}

void IDATEN(const int* entity, const int* attdef, int* attrib, int* ifail) {
  psk_call_ctx c = psk_enter("IDATEN", "entity %d attdef %d", *entity, *attdef);
  *attrib = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* owner = psk_get(*entity);
  if (!owner) err = PSK_ERR_BAD_TAG;
  else psk_get_class(*attdef, PSK_CLASS_ATTDEF, &err);
  if (!err) {
    // Returns the first attribute of that definition in the order they were attached;
    // PK_ENTITY_ask_attribs gives them all. Finding none leaves 0 with no error.
    for (int a : owner->attribs) {
      const psk_entity* x = psk_get(a);
      if (x && x->link[0] == *attdef) {
        *attrib = a;
        break;
      }
    }
  }
  *ifail = psk_leave(c, err);
}

void OUTATT(const int* attrib, const int* max_chars, int* int_list, int* real_list,
            int* string_list, int* ifail) {
  psk_call_ctx c = psk_enter("OUTATT", "attrib %d max %d", *attrib, *max_chars);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* a = attrib_of(*attrib, &err);
  if (!err && *max_chars < 0) err = PSK_ERR_BAD_TOKEN;
  if (!err) {
    // The limit applies to each string by itself and nothing is cut short: with a maximum of 5, a
    // value of 6 characters fails the whole call.
    for (const std::string& s : a->strings)
      if (s.size() > static_cast<size_t>(*max_chars)) err = PSK_ERR_BAD_LIST_INDEX;
  }
  // The three lists are checked before any is made or filled.
  struct { int* tag; int type; } outs[] = {
      {int_list, PSK_LIST_INT}, {real_list, PSK_LIST_REAL}, {string_list, PSK_LIST_STRING}};
  for (auto& o : outs) {
    const psk_entity* e = psk_get(*o.tag);
    if (!err && e && e->cls == PSK_CLASS_LIST && e->type != o.type) err = PSK_ERR_BAD_LIST_INDEX;
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // The values are copied out before output_list runs, so the fills do not read through `a` after
  // psk_new and psk_modify have worked on the store.
  std::vector<int> iv = a->ints;
  std::vector<double> rv = a->reals;
  std::vector<std::string> sv = a->strings;
  // The results can be ignored because a list of the wrong type, the one error output_list
  // returns, was ruled out by the loop above.
  output_list(int_list, PSK_LIST_INT, [&](psk_entity* l) { l->ints = iv; });
  output_list(real_list, PSK_LIST_REAL, [&](psk_entity* l) { l->reals = rv; });
  output_list(string_list, PSK_LIST_STRING, [&](psk_entity* l) { l->strings = sv; });
  *ifail = psk_leave(c, 0);
}

// ---- PK ----

int PK_ATTDEF_find(const char* name, int* attdef) {
  psk_call_ctx c = psk_enter("PK_ATTDEF_find", "name \"%s\"", name ? name : "");
  if (attdef) *attdef = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  // Here the name ends at its zero byte, so an empty one is refused by its first character. A
  // valid name that matches nothing succeeds with *attdef 0.
  if (!name || !attdef || !*name || std::strlen(name) > MAX_NAME)
    return psk_leave(c, PSK_ERR_BAD_TOKEN);
  *attdef = psk_attdef_by_name(name);
  return psk_leave(c, 0);
}

int PK_ATTDEF_ask(int attdef, PK_ATTDEF_ask_results* r) {
  psk_call_ctx c = psk_enter("PK_ATTDEF_ask", "attdef %d", attdef);
  // The results are reset before any check, so a call that fails early leaves zeros and null
  // pointers rather than the caller's old values.
  if (r) *r = PK_ATTDEF_ask_results{};
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!r) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = 0;
  const psk_entity* d = psk_get_class(attdef, PSK_CLASS_ATTDEF, &err);
  if (!d) return psk_leave(c, err);
  attdef_view v = view_of(*d);
  const std::string& name = d->strings[0];
  // The extra byte holds the terminating zero, which the copy below takes along: "SDL/ZUDO_NAME"
  // has 13 characters and needs 14 bytes.
  r->name = static_cast<char*>(psk_pk_alloc(name.size() + 1, 1, "PK_ATTDEF_ask name"));
  std::memcpy(r->name, name.c_str(), name.size() + 1);
  r->attrib_class = v.attrib_class;
  r->n_owner_types = static_cast<int>(v.owners.size());
  r->owner_types =
      static_cast<int*>(psk_pk_alloc(v.owners.size(), sizeof(int), "PK_ATTDEF_ask owners"));
  std::copy(v.owners.begin(), v.owners.end(), r->owner_types);
  r->n_field_types = static_cast<int>(v.fields.size());
  r->field_types =
      static_cast<int*>(psk_pk_alloc(v.fields.size(), sizeof(int), "PK_ATTDEF_ask fields"));
  // CRATDF insists on at least one owner but lets a definition have no fields, so an empty range
  // is expected here.
  if (!v.fields.empty()) std::copy(v.fields.begin(), v.fields.end(), r->field_types);
  return psk_leave(c, 0);
}

int PK_ENTITY_ask_attribs(int entity, int attdef, int* n_attribs, int** attribs) {
  psk_call_ctx c = psk_enter("PK_ENTITY_ask_attribs", "entity %d attdef %d", entity, attdef);
  if (n_attribs) *n_attribs = 0;
  if (attribs) *attribs = nullptr;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!n_attribs || !attribs) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  const psk_entity* e = psk_get(entity);
  if (!e) return psk_leave(c, PSK_ERR_BAD_TAG);
  int err = 0;
  // An attdef of 0 asks for the attributes of every definition. Any other value must be a live
  // definition, or the call fails instead of answering with an empty array.
  if (attdef && !psk_get_class(attdef, PSK_CLASS_ATTDEF, &err)) return psk_leave(c, err);
  std::vector<int> found;
  for (int a : e->attribs) {
    const psk_entity* x = psk_get(a);
    if (x && (!attdef || x->link[0] == attdef)) found.push_back(a);
  }
  *n_attribs = static_cast<int>(found.size());
  *attribs = static_cast<int*>(psk_pk_alloc(found.size(), sizeof(int), "PK_ENTITY_ask_attribs"));
  if (!found.empty()) std::copy(found.begin(), found.end(), *attribs);
  return psk_leave(c, 0);
}

int PK_ATTRIB_ask_attdef(int attrib, int* attdef) {
  psk_call_ctx c = psk_enter("PK_ATTRIB_ask_attdef", "attrib %d", attrib);
  if (attdef) *attdef = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!attdef) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = 0;
  const psk_entity* a = attrib_of(attrib, &err);
  if (!a) return psk_leave(c, err);
  *attdef = a->link[0];
  return psk_leave(c, 0);
}

int PK_ATTRIB_ask_ints(int attrib, int field, int* n_ints, int** ints) {
  psk_call_ctx c = psk_enter("PK_ATTRIB_ask_ints", "attrib %d field %d", attrib, field);
  if (n_ints) *n_ints = 0;
  if (ints) *ints = nullptr;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!n_ints || !ints) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  int err = 0;
  const psk_entity* a = attrib_of(attrib, &err);
  if (!a) return psk_leave(c, err);
  const psk_entity* d = psk_get_class(a->link[0], PSK_CLASS_ATTDEF, &err);
  if (!d) return psk_leave(c, err);
  attdef_view v = view_of(*d);
  // field counts from 0 over the fields of all types. A number out of range and a field that is
  // not an integer give the same error.
  if (field < 0 || static_cast<size_t>(field) >= v.fields.size() ||
      v.fields[static_cast<size_t>(field)] != PSK_FIELD_INT)
    return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  // Position of this field among the integer fields.
  size_t k = static_cast<size_t>(
      std::count(v.fields.begin(), v.fields.begin() + field, PSK_FIELD_INT));
  // CREATT makes the counts agree; this stops a read past the end if an attribute holds fewer ints
  // than its definition asks for.
  if (k >= a->ints.size()) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  *ints = static_cast<int*>(psk_pk_alloc(1, sizeof(int), "PK_ATTRIB_ask_ints"));
  (*ints)[0] = a->ints[k];
  *n_ints = 1;
  return psk_leave(c, 0);
}
