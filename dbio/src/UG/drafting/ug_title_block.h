#pragma once
// A drawing's title-block texts (marked with the AUTOANN attribute) as part attributes: the
// value rules (extra lines, sheet numbers, dates and signers, the sequence field, maximum
// lengths with text shortening), the equipment id attributes and their assignment.

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

// A part attribute: title at most 150 characters, value at most 400.
struct part_attr {
  std::string title;
  std::string value;
};
using part_attr_list = std::vector<part_attr>;

// The date flag and the maximum length of the first AUTOANN mapping entry whose target is
// title (0 and 0 when there is none).
int attr_is_date(const char* title);
int attr_max_len(const char* title);
// [out] names: the targets of every entry sharing the source of title's first entry (not
// "Not_available"), in table order; else title alone. The number of names.
int map_attr_equivalents(const char* title, std::vector<std::string>* names);

// Shortens *value (longer than max_len) by dropping control codes it can spare, then, with
// chop, by cutting it (never inside a code). Nonzero when a shortening step made it fit.
int optimise_attr_text(const char* title, std::string* value, int max_len, int chop);
// ZQ_QTB_REVISION, ZQ_QTB_STATUS and ZQ_QTB_SEQUENCE, each only when found in value. The
// number of attributes (0-3).
int split_sequence_attr(const char* value, std::vector<std::string>* names,
                        std::vector<std::string>* values);
// title + "_X" and title with the date (as YYYY-MM-DD when it can be read, else the text),
// and the signer's attribute when the value ends with one. 2 or 3; -1 when control codes
// do not pair up.
int split_date_attr(const char* title, const char* value, std::vector<std::string>* names,
                    std::vector<std::string>* values);

// Assigns ZQ_EXT_EQUIP_ID and DB_PART_NAME (the id, cleared of its search path and a
// trailing "_pd", "/" as "." when longer than 4, upper case), DB_PART_NUMBER and
// ZQ_QTB_DOC_NUMBER (the master name) to part and stores them in attrs. The last status; 1
// for a null id.
int set_equip_id_attrs(tag_t part, const char* master_name, const char* equip_id,
                       part_attr_list* attrs);
// Assigns every pair to part in order. The last NX status.
int set_part_attrs(tag_t part, const part_attr_list& attrs);
// [out] the text lines of an annotation, in order. 0.
int read_annotation_lines(tag_t annotation, std::vector<std::string>* lines, int* count);
// Turns the AUTOANN texts among objects into attributes of part (appended to attrs) and
// deletes them; objects keeps those not deleted, in order. The last NX status.
int check_for_autoann_ent_props(tag_t part, std::vector<tag_t>* objects, part_attr_list* attrs);
