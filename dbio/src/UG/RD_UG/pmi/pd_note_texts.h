#pragma once
// The texts of NX notes kept as product definitions (smart PMI): the seven positions of a
// surface finish symbol by drafting standard, the note layouts by product definition type,
// typed values, and the notice text attribute. Each writer appends one text block (more for
// typed values) to the dimension2; lines grow as needed, only a surface finish position
// keeps its 49-character cut.

#include <string>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// The roughness code of a symbol display string ("<x>:<standard>_..._surfin_<keyword>"), or
// -1; *standard is set only when the string names "iso" 0, "jis" 1, "ansi" 2 or "din" 4.
int parse_surface_finish_symbol(const char* symbol, int* standard);
// NX's standard of surface finish `tag` as a GCO one (-1 outside the mapping); left as it
// was when NX Open raises. Always 0.
int get_pmi_surface_finish_standard(tag_t tag, int* standard);
// The symbol's angle in degrees. 0, or -1 for an exception other than an NX Open one.
int get_pmi_surface_finish_symbol_angle(tag_t tag, double* angle);
// [out] m (rows): rotation by angle degrees about the unit axis. 0, or -1 (m untouched) when
// the axis does not have the length 1.
int make_axis_rotation_matrix(const double axis[3], double angle, double m[3][3]);
// The plain text of an ANSI string holding "<#a"/"<#A": the text before the first '<', or
// when the string starts with it the text between the first '#' and the first '>', then
// "X". Empty when there is no such code or no text.
std::string convert_ansi_surfin_string(const char* s);

// Surface finish text blocks (text_type 0, seven sub-texts, positions of at most 49
// characters) for the JIS, ANSI and other standards. 0, or -1 for a null record or attribute.
int add_jis_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_ansi_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);

// One text block by product definition type (5, 6, 7, 8, 10, 11, 12 balloon, 13 locator
// designator, 15-17 with a notice, others a line per string). Types 15-17 set *notice to
// "\n<string>" per string of their second group (left as it was when none). Always 0.
int add_product_def_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, int type, std::string* notice);
int add_pd_type5_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type6_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type7_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type8_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type10_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type11_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_balloon_note_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_locator_designator_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
int add_pd_type15_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice);
int add_pd_type16_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice);
int add_pd_type17_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice);
int add_pd_note_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);
// One two-line text block per typed value: its type name, then "<title>: <value>". 0.
int add_pd_attribute_values_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr);

// Sets the entity's ATTR_COPYRIGHT_NOTICE_TEXT (code 10000), appending "\n\n<text>" to one
// it has. 0, or -1 for an empty text (nothing added).
int set_notice_text_attr(gco_block* block, int gco_id, const std::string& text);
