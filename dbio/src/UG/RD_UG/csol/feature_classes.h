#pragma once
// How the feature-history reader sorts NX features: the class of a feature (declared with
// the body feature list, feature_suppression.h) and the sequence number in a feature name.

// The number in the last parentheses of a feature name ("CYLINDER(12)" gives 12): the digits
// between the last "(" and the final character. -1 (with a debug line) when the name has no
// "(" or what stands there is not a non-negative number.
int get_feature_seq_no(const char* name);
