#pragma once
// TAG names (attribute 1001) made valid and unique REZUR tags before a part is written: at
// most six characters from A-Z, 0-9 and '-'. Details and dittos keep their names (they become
// parts and instances, not tagged entities).

#include <string>

struct gco_block;

namespace rezur_write {

// [in/out] name: its REZUR form (blanks dropped while too long, a-z upper-cased, any other
// character deleted while too long or else '-', then cut to six). 0 when no character was
// deleted or changed, -1 otherwise (the cut alone is no change).
int rezur_tag_name(std::string& name);

// The n-th variant (n clamped to 1..99999) of a name of at most six characters: one letter
// appended, two letters appended, or '-' and the number at the end of the name padded with '-'
// to six ("ABCDEF", 3: "ABCD-3"). [out] out.
void make_unique_tag_name(const std::string& name, int n, std::string* out);

// Rewrites the TAG of every slot below count that is no detail or ditto so that it is a
// valid tag no other entity holds; each change goes to the run log as an information line.
// 0, or -1 after "Memory exhausted whilst processing tag names for duplicates" (tags changed
// so far stay changed).
int fix_tag_names_4x(gco_block* block, int count);

}  // namespace rezur_write
