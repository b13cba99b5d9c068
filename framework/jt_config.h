#pragma once
// strake's configuration file (tess.config): named blocks of `key = value` lines. A block
// opens with a line holding its name alone, optionally followed by "{" (on that line or the
// next); "}" closes it, as does the next block name. Blank lines and lines whose first
// non-blank character is '#' or '!' are passed over. Keys and the words of values are
// compared without regard to letter case; a value may stand in double quotes.
//
// Of the block JtOptions, each key whose value differs from its default becomes a keyword:
// BrepType (JT jt_brep, XTJT jt_xt_brep; XT adds none), BrepWireframe (false no_brep_wire),
// CollapseHierarchy (false, toSets, toPart, SURandFACtoDetail, toPartOptimized, expandPart:
// collapse_hierarchy_<value>; SOLtoDetail adds none), ExplodeSolidsToFaces (true split_brep),
// FixSmallFeaturesOpenSolids (true ps_fix_osol), ModelViews (false modelviews_off),
// ProduceTessellatedOutput (true tess_output), FaceEdgeTol (a number other than 0.000006:
// face_edge_tol and the number). Other blocks and keys are left alone.

#include <cstddef>
#include <string>
#include <vector>

// Largest configuration file read (bytes).
constexpr size_t kJtConfigMaxBytes = 1 << 20;

// Appends the keywords of the text's JtOptions block to keywords, in file order. A value
// that its key does not know gets "Warning - configuration file %s line %d: %s value '%s'
// not recognised - ignored\n" and adds nothing. `name` is used in messages. Returns 0.
int parse_jt_config_text(const std::string& text, const char* name, std::vector<std::string>& keywords);

// The same for the file at path ('\' read as '/'). Returns 0, or -1 when the file cannot be
// opened or is larger than kJtConfigMaxBytes ("Error - configuration file %s cannot be
// read\n" or "... is too large\n" on standard output; keywords unchanged).
int read_jt_config_file(const char* path, std::vector<std::string>& keywords);
