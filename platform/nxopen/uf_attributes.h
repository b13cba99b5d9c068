#pragma once
// User attributes on objects and parts. A title holds one value (index -3) or an array
// (indices 0, 1, ...); setting the other form gives 512035, a reserved title (types.md)
// 512093, a title or string over 132 characters 990008, a locked title 990008: nothing
// changes on failure. `update` is 0 or 1.

#include "platform/nxopen/uf_types.h"

int UF_ATTR_set_string_user_attribute(tag_t object, const char* title, int index,
                                      const char* value, int update);
int UF_ATTR_set_integer_user_attribute(tag_t object, const char* title, int index, int value,
                                       int update);
// units null (no units).
int UF_ATTR_set_real_user_attribute(tag_t object, const char* title, int index, double value,
                                    const char* units, int update);
int UF_ATTR_set_null_user_attribute(tag_t object, const char* title, int index, int update);
// A time "YYYY-MM-DD hh:mm:ss".
int UF_ATTR_set_string_time_user_attribute(tag_t object, const char* title, int index,
                                           const char* time, int update);
// A reference (kind 7): its text, read back as the value's string.
int UF_ATTR_set_reference_user_attribute(tag_t object, const char* title, int index,
                                         const char* reference, int update);
// Counts values (array elements each) and titles of `type` (0 any).
int UF_ATTR_count_user_attributes(tag_t object, int type, int* count);
int UF_ATTR_count_user_attribute_titles(tag_t object, int type, int* count);
// [out] the value at `index` of `title`, *found 0 or 1.
int UF_ATTR_get_user_attribute(tag_t object, const char* title, int index, nx_attr_info* info,
                               int* found);
// An iterator over values of `type` (0 any) in title creation order, elements in index order;
// get_next passes over null values when the iterator's include_null is 0 (set after init).
int UF_ATTR_init_user_attribute_iterator(tag_t object, int type, nx_attr_iterator* iterator);
int UF_ATTR_get_next_user_attribute(nx_attr_iterator* iterator, nx_attr_info* info,
                                    int* has_next);
int UF_ATTR_free_user_attribute_iterator_strings(nx_attr_iterator* iterator);
int UF_ATTR_free_user_attribute_info_strings(nx_attr_info* info);
int UF_ATTR_get_user_attribute_lock_with_title_and_type(tag_t object, const char* title,
                                                        int type, int* locked);
// [out] has: 1 when `title` holds a value of `type` at `index` (-3: a plain attribute).
int UF_ATTR_has_user_attribute_with_title_and_type(tag_t object, const char* title, int type,
                                                    int index, int* has);
// [out] the attributes of a part or a part occurrence, every value also as a string (null:
// type 4; integers and reals keep their type and value), one allocation (UF_free).
int UF_ATTR_ask_part_attrs(tag_t part, int* count, nx_part_attr** attrs);
// A single value of type string (5), null (4), integer (1) or real (2, finite).
int UF_ATTR_assign(tag_t object, const char* title, nx_attr_value value);
// [out] the kind of `title` (type 0: any), 0 when there is none.
int UF_ATTR_find_attribute(tag_t object, int type, const char* title, int* title_type);
// [out] the single value of `title` (string allocated, UF_free).
int UF_ATTR_read_value(tag_t object, const char* title, int type, nx_attr_value* value);
