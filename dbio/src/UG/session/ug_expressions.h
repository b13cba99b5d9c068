#pragma once
// NX expressions of the write leg: the block's expression entities made in passes (an
// expression may name one made later), the text a feature gets for one parameter, and the
// scaled and temporary expressions the feature writers use for diameters.

#include <string>
#include <vector>

#include "gco/block.h"

// Makes an NX expression of each expression entity (type 42) of ids, in list order; the
// failed ones are tried again in at most ids.size() further passes while any is left. Each
// slot's second id gets the expression's tag, -1 when it was never made ("ERROR : not all
// expressions created" when any is left). Returns the status of the last NX creation.
int create_expressions_ug(gco_block* block, const std::vector<int>& ids);

// The text an NX feature gets for a parameter of value `value` whose source expression is
// `desired` (null or empty: the value with "%.16g"). A name the part does not hold yet, or
// holds unused (deleted here, so that the feature makes it), gives `desired`; a name in use
// gives the name alone when its value is within 0.001 of `value`, else the value.
std::string feature_expression_string(const char* desired, double value);

// The full text ("name=formula") of a new NX expression worth factor times the parameter
// (`text` may be null; scale_expression_string gives the formula). "" when NX refused it
// (reported).
std::string create_scaled_exp_ug(const char* text, double value, double factor);
// Deletes the NX expression named by the left side of `text`; nothing for a null or empty
// text or a name the part does not hold. 0 or the last reported NX status.
int delete_exp_by_string_ug(const char* text);
// The diameter text of a feature from a radius and its expression: the formula of the
// scaled expression, made and deleted again so that the feature makes it; the plain number
// when NX refused it.
std::string diameter_expression_ug(const char* radius_exp, double radius);
