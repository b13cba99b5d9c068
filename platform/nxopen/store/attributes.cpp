// User attributes of objects and parts.

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_attributes.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Titles the stand-in reserves (types.md).
bool reserved(const std::string& title) {
  static const char* k_reserved[] = {"DB_PART_NAME", "DB_PART_REV", "DB_PART_DESC"};
  for (const char* r : k_reserved)
    if (title == r) return true;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "NX_A" is reserved, "MY_NX_A" is not, and case counts.
  return title.rfind("NX_", 0) == 0;
}

// The attribute list of an object or a part tag, and its part.
int attrs_of(tag_t tag, std::vector<nxk_attr>** attrs, nxk_part** part) {
  // Objects and parts both carry a list, so one tag argument serves for either. The pointer handed
  // back leads into the live list, and writes through it change the store.
  nxk_ref ref;
  if (nxk_resolve(tag, &ref)) return NXK_ERR_BAD_TAG;
  if (ref.object && !ref.object->alive) return NXK_ERR_NOT_ALIVE;
  *attrs = ref.object ? &ref.object->attrs : &ref.part->attrs;
  // Readers pass null here; set_value needs the part to mark it modified.
  if (part) *part = ref.part;
  return 0;
}

// Titles compare exactly, case included. The result points into the vector, so adding an attribute
// can invalidate it.
nxk_attr* find(std::vector<nxk_attr>* attrs, const std::string& title) {
  for (nxk_attr& a : *attrs)
    if (a.title == title) return &a;
  return nullptr;
}

}  // namespace

// Tests the shape only: digits and separators in their places, not whether the month or hour is in
// range. The text is kept as given.
bool nxk_time_text_valid(const char* t) {
  // YYYY-MM-DD hh:mm:ss
  static const char k_form[] = "dddd-dd-dd dd:dd:dd";
  // sizeof counts the terminator, so 19 characters are required. The equal length also keeps the
  // loop within t.
  if (std::strlen(t) != sizeof k_form - 1) return false;
  for (size_t i = 0; i < sizeof k_form - 1; ++i) {
    // The cast is needed because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    if (k_form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != k_form[i])
      return false;
  }
  return true;
}

namespace {

// The common path of the setters. They build the value, and this checks it, finds the title, and
// adds or replaces. Nothing is changed unless all checks pass.
int set_value(const char* routine, tag_t object, const char* title, int index,
              const nxk_attr_value& v, int update, const char* text_arg) {
  nxk_call c(routine, object);
  c.tag(object).arg(title ? title : "(null)").num(index);
  // Puts the value into the call record in its own form. A null attribute has neither text nor
  // number, so nothing is added for it.
  if (text_arg) c.arg(text_arg);
  else if (v.kind == UF_ATTR_integer) c.num(v.integer);
  else if (v.kind == UF_ATTR_real) c.num(v.real);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  nxk_part* p = nullptr;
  if (int s = attrs_of(object, &attrs, &p)) return c.done(s);
  // Only UF_ATTR_NOT_ARRAY is allowed as a negative index. The null test on title must stay ahead
  // of strlen and of the std::string conversions below.
  if (!title || !*title || std::strlen(title) > NXK_MAX_TEXT || index < UF_ATTR_NOT_ARRAY ||
      (index < 0 && index != UF_ATTR_NOT_ARRAY) || (update != 0 && update != 1) ||
      v.text.size() > NXK_MAX_TEXT)
    return c.done(NXK_ERR_INVALID_ARG);
  if (reserved(title)) return c.done(NXK_ATTR_RESERVED_TITLE);
  const bool array = index != UF_ATTR_NOT_ARRAY;
  nxk_attr* a = find(attrs, title);
  if (!a) {
    // A new array has to start at index 0, so no element is ever left without a value.
    if (array && index != 0) return c.done(NXK_ERR_INVALID_ARG);
    nxk_attr n;
    n.title = title;
    n.is_array = array ? 1 : 0;
    // Every attribute created here has at least one value. The readers depend on this when they
    // look at values[0] without a size check.
    n.values.push_back(v);
    attrs->push_back(std::move(n));
  } else {
    // The lock covers the whole title, so neither a single value nor any element of an array can
    // be changed while it is set.
    if (a->locked) return c.done(NXK_ERR_INVALID_ARG);
    // A single value and an array never share a title.
    if (a->is_array != (array ? 1 : 0)) return c.done(NXK_ATTR_TITLE_EXISTS);
    if (!array) {
      // A single value may change its kind, for example from integer to string; array elements may
      // not.
      a->values[0] = v;
    } else {
      const size_t i = static_cast<size_t>(index);
      // An index equal to the size appends, and a larger one would leave a gap. With three values,
      // 0 to 2 replace, 3 appends and 4 is refused. Matching the kind of the first value keeps an
      // array uniform.
      if (i > a->values.size() || a->values[0].kind != v.kind) return c.done(NXK_ERR_INVALID_ARG);
      if (i == a->values.size()) a->values.push_back(v);
      else a->values[i] = v;
    }
  }
  // Reached only after a successful write, so a refused call does not mark the part as modified.
  p->modified = 1;
  return c.done(0);
}

bool kind_matches(int type, int kind) { return type == UF_ATTR_any || type == kind; }

// Expects a freshly reset info, because string is assigned only for kinds that have text. The
// title and string made here are released by UF_ATTR_free_user_attribute_info_strings.
void fill_info(const nxk_attr& a, size_t i, nx_attr_info* info) {
  const nxk_attr_value& v = a.values[i];
  info->title = nxk_strdup(a.title);
  info->type = v.kind;
  // Reports the index in the form the setters and UF_ATTR_get_user_attribute take, so it can be
  // passed straight back to them.
  info->index = a.is_array ? static_cast<int>(i) : UF_ATTR_NOT_ARRAY;
  info->is_array = a.is_array;
  info->array_size = a.is_array ? static_cast<int>(a.values.size()) : 0;
  info->locked = a.locked;
  info->integer = v.integer;
  info->real = v.real;
  info->no_value = v.kind == UF_ATTR_null ? 1 : 0;
  if (v.kind == UF_ATTR_string || v.kind == UF_ATTR_time || v.kind == UF_ATTR_reference)
    info->string = nxk_strdup(v.text);
}

// UF_ATTR_ask_part_attrs calls this once to measure and once to copy, so it must give the same
// text for the same value both times.
std::string value_text(const nxk_attr_value& v) {
  switch (v.kind) {
    case UF_ATTR_integer: return std::to_string(v.integer);
    case UF_ATTR_real: return nxk_real_text(v.real);
    default: return v.text;
  }
}

bool type_valid(int type) {
  // The range test relies on the numeric order of the UF_ATTR constants, and reference is accepted
  // separately. Renumbering them would change which types pass.
  return (type >= UF_ATTR_any && type <= UF_ATTR_string) || type == UF_ATTR_reference;
}

}  // namespace

int UF_ATTR_set_string_user_attribute(tag_t object, const char* title, int index,
                                      const char* value, int update) {
  nxk_attr_value v;
  v.kind = UF_ATTR_string;
  // A null pointer must be caught before it is assigned to v.text. The refusal still opens a call
  // and runs nxk_begin, so a status from there comes ahead of the argument error.
  if (!value) {
    nxk_call c("UF_ATTR_set_string_user_attribute", object);
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  v.text = value;
  return set_value("UF_ATTR_set_string_user_attribute", object, title, index, v, update, value);
}

int UF_ATTR_set_reference_user_attribute(tag_t object, const char* title, int index,
                                         const char* reference, int update) {
  nxk_attr_value v;
  v.kind = UF_ATTR_reference;
  if (!reference) {
    nxk_call c("UF_ATTR_set_reference_user_attribute", object);
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  v.text = reference;
  return set_value("UF_ATTR_set_reference_user_attribute", object, title, index, v, update, reference);
}

int UF_ATTR_set_integer_user_attribute(tag_t object, const char* title, int index, int value,
                                       int update) {
  nxk_attr_value v;
  v.kind = UF_ATTR_integer;
  v.integer = value;
  return set_value("UF_ATTR_set_integer_user_attribute", object, title, index, v, update, nullptr);
}

int UF_ATTR_set_real_user_attribute(tag_t object, const char* title, int index, double value,
                                    const char* units, int update) {
  nxk_attr_value v;
  v.kind = UF_ATTR_real;
  v.real = value;
  // Any non-null units pointer is refused, even one to an empty string, so that a value is never
  // stored with its unit silently dropped.
  if (units) {  // the stand-in keeps no units
    nxk_call c("UF_ATTR_set_real_user_attribute", object);
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  return set_value("UF_ATTR_set_real_user_attribute", object, title, index, v, update, nullptr);
}

int UF_ATTR_set_null_user_attribute(tag_t object, const char* title, int index, int update) {
  nxk_attr_value v;
  v.kind = UF_ATTR_null;
  return set_value("UF_ATTR_set_null_user_attribute", object, title, index, v, update, nullptr);
}

int UF_ATTR_set_string_time_user_attribute(tag_t object, const char* title, int index,
                                           const char* time, int update) {
  // Checked before set_value, so a badly formed time is refused before the object or title is
  // looked at.
  if (!time || !nxk_time_text_valid(time)) {
    nxk_call c("UF_ATTR_set_string_time_user_attribute", object);
    c.tag(object).arg(title ? title : "(null)").num(index).arg(time ? time : "(null)");
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_attr_value v;
  v.kind = UF_ATTR_time;
  v.text = time;
  return set_value("UF_ATTR_set_string_time_user_attribute", object, title, index, v, update,
                   time);
}

int UF_ATTR_count_user_attributes(tag_t object, int type, int* count) {
  *count = 0;
  nxk_call c("UF_ATTR_count_user_attributes", object);
  c.tag(object).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  // Counts values, not titles: an array of three adds 3. The first value decides for the whole
  // array because set_value keeps its elements of one kind.
  for (const nxk_attr& a : *attrs)
    if (kind_matches(type, a.values[0].kind)) *count += static_cast<int>(a.values.size());
  return c.done(0);
}

int UF_ATTR_count_user_attribute_titles(tag_t object, int type, int* count) {
  *count = 0;
  nxk_call c("UF_ATTR_count_user_attribute_titles", object);
  c.tag(object).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  // Each title counts once whatever its length, so an array of three adds 1 here and 3 in
  // UF_ATTR_count_user_attributes.
  for (const nxk_attr& a : *attrs)
    if (kind_matches(type, a.values[0].kind)) ++*count;
  return c.done(0);
}

int UF_ATTR_get_user_attribute(tag_t object, const char* title, int index, nx_attr_info* info,
                               int* found) {
  *info = nx_attr_info();
  *found = 0;
  nxk_call c("UF_ATTR_get_user_attribute", object);
  c.tag(object).arg(title ? title : "(null)").num(index);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!title) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_attr* a = find(attrs, title);
  // A missing title is not an error: the status is 0 and found stays 0. The same holds for an
  // index that does not fit the attribute.
  if (!a) return c.done(0);
  // The index form must agree with the attribute: UF_ATTR_NOT_ARRAY for a single value, 0 or more
  // for an array. Index 0 does not find a single value.
  if (!a->is_array && index == UF_ATTR_NOT_ARRAY) {
    fill_info(*a, 0, info);
    *found = 1;
  } else if (a->is_array && index >= 0 && static_cast<size_t>(index) < a->values.size()) {
    fill_info(*a, static_cast<size_t>(index), info);
    *found = 1;
  }
  return c.done(0);
}

int UF_ATTR_init_user_attribute_iterator(tag_t object, int type, nx_attr_iterator* iterator) {
  iterator->id = 0;
  nxk_call c("UF_ATTR_init_user_attribute_iterator", object);
  c.tag(object).num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_iter it;
  // The iterator works on its own copy of the list, so attributes set or changed later neither
  // show up in it nor disturb its positions.
  it.attrs = *attrs;
  // Lists each value as a pair of attribute and element. A single value followed by an array of
  // two gives (0,0), (1,0), (1,1).
  for (size_t i = 0; i < it.attrs.size(); ++i)
    if (kind_matches(type, it.attrs[i].values[0].kind))
      for (size_t k = 0; k < it.attrs[i].values.size(); ++k) it.at.emplace_back(i, k);
  iterator->id = nxk_state().next_iter++;
  // The state owns the copy and the caller holds only the id, so it stays in memory until
  // UF_ATTR_free_user_attribute_iterator_strings removes it.
  nxk_state().iters[iterator->id] = std::move(it);
  return c.done(0);
}

int UF_ATTR_get_next_user_attribute(nx_attr_iterator* iterator, nx_attr_info* info,
                                    int* has_next) {
  *info = nx_attr_info();
  *has_next = 0;
  nxk_call c("UF_ATTR_get_next_user_attribute");
  if (int s = nxk_begin(c)) return c.done(s);
  auto found = nxk_state().iters.find(iterator ? iterator->id : 0);
  if (found == nxk_state().iters.end()) return c.done(NXK_ERR_INVALID_ARG);
  nxk_iter& it = found->second;
  // Null values are in the list from the start and are skipped only here. include_null is read
  // from the caller's struct on each call, so it can be set after the init.
  while (!iterator->include_null && it.next < it.at.size() &&
         it.attrs[it.at[it.next].first].values[it.at[it.next].second].kind == UF_ATTR_null)
    ++it.next;
  // has_next is 1 when this call filled info, not when another item follows. The end is seen as a
  // call with status 0 and has_next 0.
  if (it.next < it.at.size()) {
    fill_info(it.attrs[it.at[it.next].first], it.at[it.next].second, info);
    ++it.next;
    *has_next = 1;
  }
  return c.done(0);
}

int UF_ATTR_free_user_attribute_iterator_strings(nx_attr_iterator* iterator) {
  nxk_call c("UF_ATTR_free_user_attribute_iterator_strings");
  if (int s = nxk_begin(c)) return c.done(s);
  // Erasing the entry drops the copied attributes. An id that is not registered, such as one
  // already freed, is an invalid argument.
  if (!iterator || !nxk_state().iters.erase(iterator->id)) return c.done(NXK_ERR_INVALID_ARG);
  iterator->id = 0;
  return c.done(0);
}

int UF_ATTR_free_user_attribute_info_strings(nx_attr_info* info) {
  nxk_call c("UF_ATTR_free_user_attribute_info_strings");
  if (int s = nxk_begin(c)) return c.done(s);
  UF_free(info->title);
  UF_free(info->string);
  // Both pointers are cleared so that a second call on the same info does not free the same blocks
  // again.
  info->title = info->string = nullptr;
  return c.done(0);
}

int UF_ATTR_get_user_attribute_lock_with_title_and_type(tag_t object, const char* title,
                                                        int type, int* locked) {
  *locked = 0;
  nxk_call c("UF_ATTR_get_user_attribute_lock_with_title_and_type", object);
  c.tag(object).arg(title ? title : "(null)").num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!title || !type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_attr* a = find(attrs, title);
  // A missing title or one of another kind reads as unlocked with status 0, so 0 does not prove
  // that the attribute exists.
  if (a && kind_matches(type, a->values[0].kind)) *locked = a->locked;
  return c.done(0);
}

int UF_ATTR_has_user_attribute_with_title_and_type(tag_t object, const char* title, int type,
                                                    int index, int* has) {
  // has is tested here because it is written before the arguments are checked. A null one is
  // refused further down, once the call is open.
  if (has) *has = 0;
  nxk_call c("UF_ATTR_has_user_attribute_with_title_and_type", object);
  c.tag(object).arg(title ? title : "(null)").num(type).num(index);
  if (int s = nxk_begin(c)) return c.done(s);
  if (!title || !has || (index < 0 && index != UF_ATTR_NOT_ARRAY)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  const nxk_attr* a = find(attrs, title);
  // UF_ATTR_NOT_ARRAY is treated as element 0, so it also matches an array by its first value.
  // This is looser than UF_ATTR_get_user_attribute.
  const size_t at = index == UF_ATTR_NOT_ARRAY ? 0 : static_cast<size_t>(index);
  *has = a && at < a->values.size() && kind_matches(type, a->values[at].kind) ? 1 : 0;
  return c.done(0);
}

int UF_ATTR_ask_part_attrs(tag_t part, int* count, nx_part_attr** attrs) {
  *count = 0;
  *attrs = nullptr;
  nxk_call c("UF_ATTR_ask_part_attrs", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  // A part, or a part occurrence (its own attributes).
  nxk_ref ref;
  if (nxk_resolve(part, &ref)) return c.done(NXK_ERR_BAD_TAG);
  const std::vector<nxk_attr>* of = nullptr;
  if (!ref.object) {
    of = &ref.part->attrs;
  } else if (ref.object->type == UF_component_type && ref.object->pid < 0 && !ref.object->occ_proto) {
    if (!ref.object->alive) return c.done(NXK_ERR_NOT_ALIVE);
    of = &ref.object->attrs;
  } else {
    return c.done(NXK_ERR_WRONG_TYPE);
  }
  // The values are pointers into the attribute list, not copies, so the list must stay unchanged
  // until the copying below is done.
  std::vector<std::pair<std::string, const nxk_attr_value*>> items;
  size_t text = 0;
  for (const nxk_attr& a : *of)
    for (const nxk_attr_value& v : a.values) {
      items.emplace_back(a.title, &v);
      // The 1s are for the terminators. Title "A" with integer 12 needs 2 + 3 = 5 bytes. This sum
      // has to match what the copy loop writes, or it would run past the block.
      text += a.title.size() + 1 + value_text(v).size() + 1;
    }
  // One block: the records, then their texts.
  const size_t head = sizeof(nx_part_attr) * (items.size() + 1);
  char* block = static_cast<char*>(nxk_alloc(head + text));
  nx_part_attr* out = reinterpret_cast<nx_part_attr*>(block);
  // The records come first because they need alignment, which plain characters do not. All title
  // and string pointers lead into this one block, so they live and die with it.
  char* at = block + head;
  for (size_t i = 0; i < items.size(); ++i) {
    // The block is raw memory, so each record is constructed in place before its fields are set.
    new (&out[i]) nx_part_attr();
    const std::string& t = items[i].first;
    std::memcpy(at, t.c_str(), t.size() + 1);
    out[i].title = at;
    at += t.size() + 1;
    const nxk_attr_value& v = *items[i].second;
    // Integers and reals keep their kind beside the text.
    out[i].value.type = v.kind == UF_ATTR_null || v.kind == UF_ATTR_integer || v.kind == UF_ATTR_real
                            ? v.kind : UF_ATTR_string;
    // The number that does not belong to the kind is set to 0. Times and references are reported
    // as strings, with their text carrying the value.
    out[i].value.integer = v.kind == UF_ATTR_integer ? v.integer : 0;
    out[i].value.real = v.kind == UF_ATTR_real ? v.real : 0.0;
    const std::string s = value_text(v);
    std::memcpy(at, s.c_str(), s.size() + 1);
    out[i].value.string = at;
    at += s.size() + 1;
  }
  *attrs = out;
  *count = static_cast<int>(items.size());
  return c.done(0);
}

int UF_ATTR_assign(tag_t object, const char* title, nx_attr_value value) {
  nxk_attr_value v;
  if (value.type == UF_ATTR_string && value.string) {
    v.kind = UF_ATTR_string;
    v.text = value.string;
  } else if (value.type == UF_ATTR_null) {
    v.kind = UF_ATTR_null;
  } else if (value.type == UF_ATTR_integer) {
    v.kind = UF_ATTR_integer;
    v.integer = value.integer;
  } else if (value.type == UF_ATTR_real && std::isfinite(value.real)) {
    v.kind = UF_ATTR_real;
    v.real = value.real;
  } else {
    nxk_call c("UF_ATTR_assign", object);
    c.tag(object).arg(title ? title : "(null)");
    if (int s = nxk_begin(c)) return c.done(s);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  // Writes single values only. A title that already holds an array is therefore refused by
  // set_value and not overwritten.
  return set_value("UF_ATTR_assign", object, title, UF_ATTR_NOT_ARRAY, v, 1,
                   v.kind == UF_ATTR_string ? value.string : nullptr);
}

int UF_ATTR_find_attribute(tag_t object, int type, const char* title, int* title_type) {
  *title_type = 0;
  nxk_call c("UF_ATTR_find_attribute", object);
  c.tag(object).num(type).arg(title ? title : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!title || !type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_attr* a = find(attrs, title);
  // For an array this is the kind of its first value, which all its elements share. 0 means that
  // nothing matched.
  if (a && kind_matches(type, a->values[0].kind)) *title_type = a->values[0].kind;
  return c.done(0);
}

int UF_ATTR_read_value(tag_t object, const char* title, int type, nx_attr_value* value) {
  *value = nx_attr_value();
  // Type 0 is the mark for nothing read, set explicitly so that it does not depend on the default
  // of nx_attr_value.
  value->type = 0;
  nxk_call c("UF_ATTR_read_value", object);
  c.tag(object).arg(title ? title : "(null)").num(type);
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return c.done(s);
  if (!title || !type_valid(type)) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_attr* a = find(attrs, title);
  // Arrays are treated like a missing title: status 0 and type 0. Their elements are read through
  // UF_ATTR_get_user_attribute.
  if (!a || a->is_array || !kind_matches(type, a->values[0].kind)) return c.done(0);
  const nxk_attr_value& v = a->values[0];
  value->type = v.kind;
  value->integer = v.integer;
  value->real = v.real;
  if (v.kind == UF_ATTR_string || v.kind == UF_ATTR_time) value->string = nxk_strdup(v.text);
  return c.done(0);
}

// Opens no nxk_call, unlike the UF_ATTR routines here, and returns its status directly. The flag
// set here is what makes set_value refuse a title.
int nxk_set_attribute_lock(tag_t object, const char* title, int locked) {
  std::vector<nxk_attr>* attrs = nullptr;
  if (int s = attrs_of(object, &attrs, nullptr)) return s;
  nxk_attr* a = title ? find(attrs, title) : nullptr;
  // The title must already exist, so a lock cannot be placed ahead of the attribute. Only 0 and 1
  // are stored, since the getters hand the value out as it is.
  if (!a || (locked != 0 && locked != 1)) return NXK_ERR_INVALID_ARG;
  a->locked = locked;
  return 0;
}
