/*
 * Adds, finds and changes typed attributes on the entity slots of a block. The typed adders go
 * through add_one, which builds a temporary list and attaches it, while the exploded and
 * visibility mask adders build their own lists. Lookups return pointers into the slot's list, by
 * code through first_with or by position through indexed, and the setters write through them.
 * Several adders check has_attr_code first and answer -2 when the code is already there.
 * Visibility masks are stored as a bit count plus a byte array, and every access to their bits
 * must use the bit order of mask_bit.
 */
#include "gco/typed_attributes.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <new>

#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/entity_header.h"

namespace {
// Builds a one-attribute list, attaches it to the slot and frees it. 0 or -1.
int add_one(gco_block* block, int gco_id, int32_t code, char flag, const char* name, char kind,
            int n, const void* values) {
  // An id without a slot is refused before a list is built, so there is nothing to release on this
  // path.
  if (!gco_slot_at(block, gco_id)) return -1;
  attribute_group g;
  g.code = code;
  g.flag = flag;
  g.name = name;
  g.kind = kind;
  g.count = n;
  // The pointer is untyped, so it must agree with kind: an array of char pointers for 't', of
  // int32_t for 'i', of double for 'd'. The compiler cannot catch a mismatch.
  g.values = values;
  attributes* list = create_attributes(1902, 1, &g);
  if (!list) return -1;
  int status = attach_attributes(block, gco_id, list);
  // The temporary list goes away whether or not attaching worked, so the status is saved first.
  free_attributes(&list);
  return status;
}

// Lets the _k_u adders reject a bad flag before they build anything. The last message line comes
// from the caller and names it.
bool flag_ok(char flag, const char* where_line) {
  if (flag == ATTR_UNKNOWN || flag == ATTR_KNOWN) return true;
  progress_error("ERROR: Invalid 'unknown' flag supplied '%c'\n", flag);
  progress_error("     :  Must be ATTR_UNKNOWN or ATTR_KNOWN\n");
  // Printed through "%s" so that a percent sign in the caller's text is not taken as a format.
  progress_error("%s", where_line);
  return false;
}

// The first attribute of the slot with the code (and the kind, unless 0, and at least
// min_count values), or null.
attribute* first_with(gco_block* block, int gco_id, int32_t code, char kind = 0,
                      int min_count = 0) {
  // The result points at the stored attribute, not at a copy, which is what lets callers change
  // values and flag in place.
  attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items) return nullptr;
  for (int i = 0; i < l->count; ++i) {
    attribute& a = l->items[i];
    // An entry with the right code but an unsuitable kind or too few values does not end the
    // search. Asking for COLOUR, 'i' and 2 passes over a COLOUR with one value and can still find
    // a later pair.
    if (a.code != code || (kind && a.kind != kind)) continue;
    // The values pointer is tested only when min_count is above 0. Callers using the default must
    // test it themselves, as get_num_alloc_attr does.
    if (a.count < min_count || (min_count > 0 && !a.values)) continue;
    return &a;
  }
  return nullptr;
}

// The index is a position in the slot's list, from 0 to count - 1. Anything else, or a slot
// without a list, gives null.
attribute* indexed(gco_block* block, int gco_id, int index) {
  attributes* l = slot_attributes(block, gco_id);
  if (!l || !l->items || index < 0 || index >= l->count) return nullptr;
  return &l->items[index];
}

// Null text becomes an empty string, so a null result means only that memory ran out. The caller
// owns the result and releases it with delete[].
char* copy_text(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  char* t = new (std::nothrow) char[n + 1];
  if (t) std::memcpy(t, text, n + 1);
  return t;
}

// Makes the first text value of a 't' attribute the given text. false when memory ran out.
bool set_first_text(attribute* a, const char* text) {
  // The new text is made before the old one is touched. A failed allocation therefore changes
  // nothing, and text may even point at the value being replaced.
  char* t = copy_text(text);
  if (!t) return false;
  if (a->count < 1 || !a->values) {
    // An attribute without values gets one zeroed cell. It is allocated before free_attribute
    // runs, so a failure here leaves the attribute as it was.
    attribute_value* cells = new (std::nothrow) attribute_value[1]();
    if (!cells) {
      delete[] t;
      return false;
    }
    free_attribute(a);
    a->values = cells;
    a->count = 1;
  } else {
    // Only the first text is replaced; further values of the attribute stay.
    delete[] a->values[0].t;
  }
  a->values[0].t = t;
  return true;
}

// On entry *n is the room in out, on success the number of values. With 3 values stored, *n = 5
// copies 3, sets *n to 3 and returns 0, while *n = 2 copies 2, leaves *n alone and returns -1.
// With a null out nothing is copied, but the count is still delivered if *n is large enough.
template <typename T>
int copy_values(attribute* a, int* n, T* out, T attribute_value::*member) {
  if (!n) return -1;
  int have = a->values ? a->count : 0;
  int take = *n < have ? *n : have;
  for (int i = 0; out && i < take; ++i) out[i] = a->values[i].*member;
  if (*n < have) return -1;
  *n = have;
  return 0;
}

// Bit 0 is the highest bit of the first byte. Bit 10 lies in byte 1 and is shifted down by 7 - 2 =
// 5, so it corresponds to 0x20 there. set_view_vis_bit has to use the same order.
bool mask_bit(const unsigned char* mask, int b) { return (mask[b / 8] >> (7 - b % 8)) & 1; }
}  // namespace

// Passes the address of text because a 't' attribute expects an array of char pointers, here with
// one element.
int add_text_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name,
                         const char* text) {
  return add_one(block, gco_id, code, ATTR_UNKNOWN, name, 't', 1, &text);
}

int add_int_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name,
                        int32_t value) {
  return add_one(block, gco_id, code, ATTR_UNKNOWN, name, 'i', 1, &value);
}

int attach_double_attr(gco_block* block, int gco_id, int32_t code, const char* name, double value) {
  return add_one(block, gco_id, code, ATTR_UNKNOWN, name, 'd', 1, &value);
}

// Null values are refused only when n is above 0, so an attribute without values can be requested
// with a null pointer.
int add_int_arr_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name, int n,
                            const int32_t* values) {
  if (n > 0 && !values) return -1;
  return add_one(block, gco_id, code, ATTR_UNKNOWN, name, 'i', n, values);
}

int add_double_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name, int n,
                           const double* values) {
  if (n > 0 && !values) return -1;
  return add_one(block, gco_id, code, ATTR_UNKNOWN, name, 'd', n, values);
}

// Same storage as the _u variant, but the caller picks the flag, and anything except the two known
// constants gives -1 with a logged message.
int add_text_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                           const char* text, char flag) {
  if (!flag_ok(flag, "     :  (in add_text_attribute_k_u'\n")) return -1;
  return add_one(block, gco_id, code, flag, name, 't', 1, &text);
}

int add_int_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                          int32_t value, char flag) {
  if (!flag_ok(flag, "     :  (in add_int_attribute_k_u)\n")) return -1;
  return add_one(block, gco_id, code, flag, name, 'i', 1, &value);
}

int add_double_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                             double value, char flag) {
  if (!flag_ok(flag, "     :  (in add_double_attribute_k_u)\n")) return -1;
  return add_one(block, gco_id, code, flag, name, 'd', 1, &value);
}

int add_int_arr_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                              int n, const int32_t* values, char flag) {
  if (!flag_ok(flag, "     :  (in add_int_arr_attribute_k_u)\n")) return -1;
  if (n > 0 && !values) return -1;
  return add_one(block, gco_id, code, flag, name, 'i', n, values);
}

int add_double_arr_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                                 int n, const double* values, char flag) {
  if (!flag_ok(flag, "     :  (in add_double_arr_attribute_k_u)\n")) return -1;
  if (n > 0 && !values) return -1;
  return add_one(block, gco_id, code, flag, name, 'd', n, values);
}

// An existing attribute keeps its value and still yields 0, so a result of 0 does not mean that
// the given value is the one stored.
int add_int_attr_if_absent(gco_block* block, int gco_id, int32_t code, const char* name,
                           int32_t value) {
  if (has_attr_code(block, gco_id, code) != 0) return 0;
  return add_int_attribute_u(block, gco_id, code, name, value);
}

int get_attr_doubles(gco_block* block, int gco_id, int index, int* n, double* out) {
  attribute* a = indexed(block, gco_id, index);
  if (!a || a->kind != 'd') return -1;
  return copy_values(a, n, out, &attribute_value::d);
}

// Matching the kind is not enough: an attribute with the code ATTR_CODE_BITMASK is refused even
// when its kind is 'i'.
int get_attr_ints(gco_block* block, int gco_id, int index, int* n, int32_t* out) {
  attribute* a = indexed(block, gco_id, index);
  if (!a || a->kind != 'i' || a->code == ATTR_CODE_BITMASK) return -1;
  return copy_values(a, n, out, &attribute_value::i);
}

int get_attr_texts(gco_block* block, int gco_id, int index, int* n, std::vector<std::string>& out) {
  attribute* a = indexed(block, gco_id, index);
  if (!a || a->kind != 't' || a->code == ATTR_CODE_BITMASK || !n) return -1;
  int have = a->values ? a->count : 0;
  int take = *n < have ? *n : have;
  // From here on out is rewritten even if the call then fails for lack of room: with two texts and
  // *n = 1 it ends up holding the first, and -1 is returned. The earlier refusals leave it
  // untouched.
  out.clear();
  for (int i = 0; i < take; ++i) out.emplace_back(a->values[i].t ? a->values[i].t : "");
  if (*n < have) return -1;
  *n = have;
  return 0;
}

// Reads only the first text of the first suitable attribute. On failure the caller's string is
// unchanged; a null cell reads as an empty string.
int get_text_attribute(gco_block* block, int gco_id, int32_t code, std::string& text) {
  attribute* a = first_with(block, gco_id, code, 't', 1);
  if (!a || code == ATTR_CODE_BITMASK) return -1;
  text = a->values[0].t ? a->values[0].t : "";
  return 0;
}

int add_tag_attr(gco_block* block, int gco_id, const char* text) {
  if (has_attr_code(block, gco_id, ATTR_CODE_TAG) != 0) return -2;
  return add_one(block, gco_id, ATTR_CODE_TAG, ATTR_KNOWN, "TAG", 't', 1, &text);
}

int set_tag_attr(gco_block* block, int gco_id, const char* text) {
  attributes* l = slot_attributes(block, gco_id);
  bool found = false;
  // Every tag is checked before any is changed, so a refusal changes nothing.
  for (int i = 0; l && l->items && i < l->count; ++i) {
    if (l->items[i].code != ATTR_CODE_TAG) continue;
    // A tag of another kind has no text to replace, so the whole call is refused with -3.
    if (l->items[i].kind != 't') return -3;
    found = true;
  }
  if (!found) return add_tag_attr(block, gco_id, text);
  // The list needs no null test here, because found can be true only if the first loop walked it.
  // Several tags on one slot all receive the same text.
  for (int i = 0; i < l->count; ++i)
    if (l->items[i].code == ATTR_CODE_TAG && !set_first_text(&l->items[i], text)) return -1;
  return 0;
}

int get_tag_attr(gco_block* block, int gco_id, std::string& text) {
  return get_text_attribute(block, gco_id, ATTR_CODE_TAG, text);
}

// Cuts a long tag to fit and still returns 0: with size 4, "ABCDEF" becomes "ABC" and the
// terminator. Size 0 is refused before size - 1 is computed, since that would wrap around to a
// huge number.
int copy_tag_attr(gco_block* block, int gco_id, char* buffer, size_t size) {
  std::string tag;
  if (!buffer || size == 0 || get_tag_attr(block, gco_id, tag) != 0) return -1;
  size_t n = tag.size() < size - 1 ? tag.size() : size - 1;
  std::memcpy(buffer, tag.data(), n);
  buffer[n] = '\0';
  return 0;
}

int find_detail_by_tag_in_array(gco_slot* slots, int count, const char* text, int* id) {
  if (!slots || count < 1 || !text) return -1;
  // A view of the caller's array, so the list routines can check ids against count.
  gco_block view;
  view.slots = slots;
  view.count = count;
  view.capacity = count;
  for (int i = 0; i < count; ++i) {
    if (!slots[i].header || slots[i].header->type != GCO_DETAIL) continue;
    std::string tag;
    if (get_tag_attr(&view, i, tag) == 0 && tag == text) {
      // Delivers the index in the array, not the id stored in the slot. The lowest matching index
      // wins when details share a tag.
      if (id) *id = i;
      // The borrowed array is detached on this exit as well as at the end. A new return inside the
      // loop needs the same line, so that view does not go out of scope still holding the caller's
      // slots.
      view.slots = nullptr;
      return 0;
    }
  }
  view.slots = nullptr;  // the view owns nothing
  return -1;
}

// The system goes into cell 0 and the number into cell 1, the order that the colour getter and
// setters rely on.
int add_colour_attr(gco_block* block, int gco_id, int32_t system, int32_t number) {
  if (has_attr_code(block, gco_id, ATTR_CODE_COLOUR) != 0) return -2;
  const int32_t v[2] = {system, number};
  return add_one(block, gco_id, ATTR_CODE_COLOUR, ATTR_UNKNOWN, "COLOUR", 'i', 2, v);
}

int get_colour_attr(gco_block* block, int gco_id, int32_t* system, int32_t* number) {
  attribute* a = first_with(block, gco_id, ATTR_CODE_COLOUR, 'i', 2);
  if (!a) return -1;
  if (system) *system = a->values[0].i;
  if (number) *number = a->values[1].i;
  return 0;
}

// Changes an existing pair but leaves its flag alone. If the slot has a COLOUR that is not an
// integer pair, the search finds nothing and the add then answers -2 because the code is present.
int set_colour_attr(gco_block* block, int gco_id, int32_t system, int32_t number) {
  attribute* a = first_with(block, gco_id, ATTR_CODE_COLOUR, 'i', 2);
  if (!a) return add_colour_attr(block, gco_id, system, number);
  a->values[0].i = system;
  a->values[1].i = number;
  return 0;
}

int set_colour_attribute(gco_block* block, int gco_id, int32_t system, int32_t number, char flag) {
  // No error for an odd flag, unlike the _k_u adders: whatever is not ATTR_UNKNOWN counts as
  // known.
  char f = flag == ATTR_UNKNOWN ? ATTR_UNKNOWN : ATTR_KNOWN;
  attribute* a = first_with(block, gco_id, ATTR_CODE_COLOUR);
  if (a) {
    // An existing colour gets only the new flag. System and number are ignored, and -2 tells the
    // caller so.
    a->flag = f;
    return -2;
  }
  const int32_t v[2] = {system, number};
  return add_one(block, gco_id, ATTR_CODE_COLOUR, f, "COLOUR", 'i', 2, v);
}

// Unlike set_colour_attribute, this overwrites both values as well as the flag. A result of 0
// means an existing pair was changed; -1 means none was present and an add was attempted.
int set_colour_attr_k_u(gco_block* block, int gco_id, int32_t system, int32_t number, char flag) {
  char f = flag == ATTR_UNKNOWN ? ATTR_UNKNOWN : ATTR_KNOWN;
  attribute* a = first_with(block, gco_id, ATTR_CODE_COLOUR, 'i', 2);
  if (a) {
    a->flag = f;
    a->values[0].i = system;
    a->values[1].i = number;
    return 0;
  }
  const int32_t v[2] = {system, number};
  add_one(block, gco_id, ATTR_CODE_COLOUR, f, "COLOUR", 'i', 2, v);
  return -1;
}

int add_mtime_attr(gco_block* block, int gco_id, const char* text) {
  if (has_attr_code(block, gco_id, ATTR_CODE_MTIME) != 0) return -2;
  return add_one(block, gco_id, ATTR_CODE_MTIME, ATTR_UNKNOWN, "MTIME", 't', 1, &text);
}

int add_mpartname_attr(gco_block* block, int gco_id, const char* text) {
  if (has_attr_code(block, gco_id, ATTR_CODE_MPARTNAME) != 0) return -2;
  return add_one(block, gco_id, ATTR_CODE_MPARTNAME, ATTR_KNOWN, "MPARTNAME", 't', 1, &text);
}

int get_num_alloc_attr(gco_block* block, int gco_id, int32_t* n) {
  attribute* a = first_with(block, gco_id, ATTR_CODE_NUM_ALLOC);
  // A missing attribute reads as 0, and the status is 0 too, so callers cannot tell absent from a
  // stored 0.
  if (n) *n = a && a->values && a->count > 0 ? a->values[0].i : 0;
  return 0;
}

int set_num_alloc_attr(gco_block* block, int gco_id, int32_t n) {
  attribute* a = first_with(block, gco_id, ATTR_CODE_NUM_ALLOC, 'i', 1);
  if (a) {
    a->values[0].i = n;
    return 0;
  }
  return add_one(block, gco_id, ATTR_CODE_NUM_ALLOC, ATTR_KNOWN, "NUM_ALLOC", 'i', 1, &n);
}

// Stores 13 texts on a DITTO slot: the given text first, then the 12 matrix numbers, so matrix[0]
// becomes value 1 and matrix[11] value 12.
int add_exploded_attr(gco_block* block, int gco_id, const double* matrix, const char* text) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DITTO) {
    progress_error("ERROR: Exploded attr only applicable to DITTOs ");
    if (s && s->header) progress_error("(not type %d)", s->header->type);
    progress_error("\n");
    return -1;
  }
  if (!matrix) return -1;
  const int kValues = 13;
  char numbers[12][64];
  const char* texts[kValues];
  texts[0] = text;
  for (int i = 0; i < 12; ++i) {
    // "%f" keeps six decimals, so 0.1234567 is stored as 0.123457. The buffers must live until
    // create_attributes has run, because texts only points into them.
    std::snprintf(numbers[i], sizeof numbers[i], "%f", matrix[i]);
    texts[i + 1] = numbers[i];
  }
  attribute_group g;
  g.code = ATTR_CODE_EXPLODED;
  g.flag = ATTR_KNOWN;
  g.name = "QV_ATTR_EXPLODED";
  g.kind = 't';
  g.count = kValues;
  g.values = texts;
  attributes* one = create_attributes(1902, 1, &g);
  // The null test has to come first, as the second half reads the list's first item. There is no
  // check for an earlier entry, so another successful call appends another one.
  if (!one || append_attribute(&s->attrs, &one->items[0]) != 0) {
    if (one) free_attributes(&one);
    progress_error("Error: in malloc/realloc for QV_ATTR_EXPLODED attr\n");
    return -1;
  }
  free_attributes(&one);
  return 0;
}

int modify_text_attr_values(gco_block* block, int gco_id, int index, int n,
                            const char* const* texts) {
  if (n < 0 || (n > 0 && !texts)) return -1;
  if (resize_attribute_values(block, gco_id, index, n, 't') != 0) return -1;
  attribute* a = indexed(block, gco_id, index);
  // The count still holds the old number of texts here. Going from 3 texts to 1 releases cells 1
  // and 2; when growing, the loop does not run.
  for (int i = n; i < a->count; ++i) {
    delete[] a->values[i].t;
    a->values[i].t = nullptr;
  }
  // Cells below this limit held a text before the call and may be reused. Growing from 1 to 3
  // gives 1, so cells 1 and 2 get new storage.
  int filled = a->count < n ? a->count : n;
  a->count = (int16_t)n;
  for (int i = 0; i < n; ++i) {
    const char* t = texts[i] ? texts[i] : "";
    char*& cell = a->values[i].t;
    // The old text's length serves as the known room: "abcdef" can take "xy" in place, but a later
    // longer text gets a new buffer. memmove is used since the new text may overlap the cell, for
    // instance when a caller passes the current value back.
    if (i < filled && cell && std::strlen(cell) >= std::strlen(t)) {
      std::memmove(cell, t, std::strlen(t) + 1);
      continue;
    }
    char* fresh = copy_text(t);
    if (!fresh) return -1;
    // Cells past the old count must be null after the resize, because this delete[] also runs on
    // them.
    delete[] cell;
    cell = fresh;
  }
  return 0;
}

void scale_face_check_points(gco_block* block, double factor) {
  if (!block || !block->slots) return;
  for (int id = 0; id < block->count && id < block->capacity; ++id) {
    gco_slot& s = block->slots[id];
    if (!s.header || s.header->type != GCO_FACE || !s.attrs || !s.attrs->items) continue;
    for (int i = 0; i < s.attrs->count; ++i) {
      attribute& a = s.attrs->items[i];
      if (a.code != ATTR_CODE_FACET_POINT || a.kind != 'd' || !a.values) continue;
      // Only the first three values are scaled, and any after them keep their value. With factor
      // 2, the values 1, 2, 3, 4 become 2, 4, 6, 4.
      for (int k = 0; k < 3 && k < a.count; ++k) a.values[k].d *= factor;
    }
  }
}

int append_view_vis_bitmask(gco_block* block, int view_id, int32_t nbits,
                            const unsigned char* bits) {
  // Does not look for an existing mask; add_view_vis_bitmask makes that check before calling here.
  if (!gco_slot_at(block, view_id) || nbits < 0 || !bits) return -1;
  attribute_value cells[2];
  cells[0].i = nbits;
  cells[1].bits = const_cast<unsigned char*>(bits);  // copied by the list
  attribute_group g;
  g.code = ATTR_CODE_VIEW_VIS_BITMASK;
  g.flag = ATTR_KNOWN;
  g.name = "VIEW ENT VIS BITMASK";
  g.kind = 'i';
  g.count = 2;
  // Uses cells with mode 1900 instead of values with 1902, because the two cells fill different
  // members: the first an integer, the second a byte pointer.
  g.cells = cells;
  attributes* list = create_attributes(1900, 1, &g);
  if (!list) return -1;
  int status = attach_attributes(block, view_id, list);
  free_attributes(&list);
  return status;
}

int add_view_vis_bitmask(gco_block* block, int view_id, int32_t nbits, int initial) {
  if (!gco_slot_at(block, view_id)) return -1;
  if (has_attr_code(block, view_id, ATTR_CODE_VIEW_VIS_BITMASK) != 0) return -2;
  if (nbits < 0) {
    progress_error("Error: creating view attribute ENTITY VISIBILITY DATA\n");
    return -1;
  }
  std::vector<unsigned char> mask;
  try {
    // Only an initial of exactly 1 sets the bits, making everything visible. Any other number
    // clears them, so everything reads as erased.
    mask.assign(static_cast<size_t>(bitmask_bytes(nbits)), initial == 1 ? 0xff : 0x00);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (append_view_vis_bitmask(block, view_id, nbits, mask.data()) != 0) {
    progress_error("Error: creating view attribute ENTITY VISIBILITY DATA\n");
    return -1;
  }
  return 0;
}

int set_view_vis_bit(gco_block* block, int view_id, int bit, int value) {
  attributes* l = slot_attributes(block, view_id);
  if (!l) return -1;
  if (bit < 0) return -1;
  for (int i = 0; l->items && i < l->count; ++i) {
    attribute& a = l->items[i];
    if (a.code != ATTR_CODE_VIEW_VIS_BITMASK) continue;
    // A bit equal to the stored count is accepted and only larger ones are refused. That extra
    // position is the one is_ent_erased_in_view reads for entities beyond the count, so the byte
    // array must have room for count + 1 bits.
    if (!a.values || a.count < 2 || !a.values[1].bits || a.values[0].i < bit) return -1;
    unsigned char* mask = a.values[1].bits;
    if ((int)mask_bit(mask, bit) == (value ? 1 : 0)) break;
    // Mirrors mask_bit: bit 10 gives byte 1 and the pattern 0x20.
    unsigned char m = (unsigned char)(1u << (7 - bit % 8));
    if (value)
      mask[bit / 8] |= m;
    else
      mask[bit / 8] &= (unsigned char)~m;
  }
  return 0;
}

// Without a usable mask the answer is 0, not erased. If the list has several masks, the last
// usable one decides, since each overwrites the result.
int is_ent_erased_in_view(const attributes* list, int bit) {
  if (!list || !list->items) return 0;
  int erased = 0;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != ATTR_CODE_VIEW_VIS_BITMASK) continue;
    // A mask that is missing or a negative bit says nothing about the entity.
    if (!a.values || a.count < 2 || !a.values[1].bits || a.values[0].i < 0 || bit < 0) continue;
    // Bits past the count share the position right after the last counted bit. With a count of 8,
    // bit 20 is looked up as bit 8, the top bit of the second byte.
    int b = bit < a.values[0].i ? bit : a.values[0].i;
    // The sense is inverted: a set bit means visible and gives 0, a clear bit gives 1.
    erased = mask_bit(a.values[1].bits, b) ? 0 : 1;
  }
  return erased;
}
