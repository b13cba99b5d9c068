#pragma once
// Binary GCO files assembled value by value from the format's rules, for the reader's
// tests of single values and of faults.

#include <string>

#include "gco/block.h"
#include "support/gco_file_bytes.h"

namespace gcobytes {

inline std::string marker(int i) { return "#" + be32(i).substr(1); }
inline std::string file_head(int version, int count, double units = 1.0) {
  return kBinaryMagic + be32(version) + be32(count) + bed(units);
}
// Slot i of the file under the source id 1000 + i.
inline std::string prefix(int i, int type, const std::string& rels = be32(0), const std::string& attrs = be32(0)) {
  return marker(i) + be32(1000 + i) + be32(-1) + be32(2) + ch((char)type) + be32(0) + ch('m') + be32(0) +
         ch('y') + ch('y') + ch('n') + be32(10) + rels + be32(1) + attrs;
}
inline std::string point_record(double x = 1.5) { return be32(1) + bed(x) + bed(2.5) + bed(-3.5); }
inline std::string point_entity(int i) { return prefix(i, GCO_POINT) + point_record(); }
// One attribute: flag, code, name, kind, count, then the given values.
inline std::string attr(int code, char kind, int count, const std::string& values, const std::string& name = "A") {
  return ch('k') + be32(code) + str(name) + ch(kind) + be32(count) + values;
}
inline std::string attrs(const std::string& one) { return be32(1) + one; }
// An entity of some size, so that the counts of the file and of entity 1 fit what follows.
inline std::string big_entity(int i) {
  return prefix(i, GCO_POINT, be32(0), attrs(attr(7, 't', 1, str(std::string(300, 'b'))))) + point_record();
}
// Bytes after a fault, so that only the count under test is out of range.
const std::string kTail(64, '\0');


}  // namespace gcobytes
