#pragma once
// Expressions of the work part. An expression is "name=formula": a name (a letter or "_",
// then letters, digits, "_"; up to 132 characters) and a formula of numbers, names of other
// expressions of the part, + - * / ^ (right-associative), unary minus, parentheses and
// tan(degrees); "//" starts a comment the value ignores. A bare formula (no "=") takes the
// name p<n>, the lowest n no expression of the part holds. Values are computed when asked, so
// editing one changes its users. Faults: 990011 a formula that does not parse, names an
// unknown expression, refers to itself through others or is longer than 132 characters;
// 990012 a name already held; 990007 no work part. Outputs are zeroed on failure.

#include "platform/nxopen/uf_types.h"

// Creates an expression (type 300) in the work part from "name=formula" or a bare formula.
int UF_MODL_create_exp_tag(const char* expr_str, tag_t* exp_tag);
// "name=formula" as kept ([out] allocated, UF_free).
int UF_MODL_ask_exp_tag_string(tag_t exp, char** string);
// The expression's value.
int UF_MODL_ask_exp_tag_value(tag_t exp, double* value);
// Splits "name=formula" at its first "=" (blanks around each side dropped): [out] the name
// ("" for a bare formula), the formula (both allocated, UF_free) and the work part's
// expression of that name (0 none). 990008 for a null or empty text.
int UF_MODL_dissect_exp_string(const char* exp_str, char** lhs, char** rhs, tag_t* exp_tag);
// Deletes the work part's expression `name`. 990011 unknown name, 990014 in use (a formula
// of another expression or a feature refers to it).
int UF_MODL_delete_exp(const char* name);
// Renames an expression; every formula naming it is rewritten. 990011 unknown name or a new
// name that is not one, 990012 the new name held.
int UF_MODL_rename_exp(const char* old_name, const char* new_name);
// Gives the expression of "name=formula" its new formula (nothing changes on a fault).
int UF_MODL_edit_exp(const char* expr_str);
// Brings the work part's model up to date: every expression evaluated (990011 when one
// fails).
int UF_MODL_update();
// The part's expressions in creation order ([out] allocated, UF_free; null when none).
int UF_MODL_ask_exps_of_part(tag_t part, int* n_exps, tag_t** exps);
