/*
 * Saves the work part, reads its file back and turns the drafting notes into saved_note values; a
 * second function decodes UTF-8. Notes are built in two passes: the first collects names, colours
 * and view dependence by pid, the second walks each note's fields and looks these up.
 */
#include "support/ug_note_probe.h"

#include <cstdlib>
#include <map>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_parts.h"

std::vector<saved_note> saved_notes(const std::string& path) {
  std::vector<saved_note> out;
  // The notes are read from disk, so path must be the file this save writes.
  if (UF_PART_save() != 0) return out;
  std::vector<nxk_prt_record> r;
  std::string fault;
  if (nxk_read_part_file(path.c_str(), &r, &fault) != 0) return out;
  std::map<std::string, std::pair<std::string, int>> names;  // pid -> name, colour
  std::map<std::string, bool> dependent;
  for (const nxk_prt_record& rec : r) {
    if (rec.kind == "O" && rec.fields.size() > 8) {
      std::string name, colour;
      for (const std::string& f : rec.fields) {
        if (f.rfind("name=", 0) == 0) name = f.substr(5);
        if (f.rfind("col=", 0) == 0) colour = f.substr(4);
      }
      names[rec.fields[0]] = {name, std::atoi(colour.c_str())};
    }
    if (rec.kind == "V" && rec.fields.size() > 2 && rec.fields[0] == "DEP")
      dependent[rec.fields[1]] = true;
  }
  for (const nxk_prt_record& rec : r) {
    const std::vector<std::string>& f = rec.fields;
    if (rec.kind != "D" || f.size() < 10 || f[1] != "17") continue;
    saved_note n;
    n.pid = std::atoi(f[0].c_str());
    // A pid without an "O" entry gets an empty name and colour 0.
    n.name = names[f[0]].first;
    n.colour = names[f[0]].second;
    n.view_dependent = dependent.count(f[0]) > 0;
    // k walks a record whose lists have varying lengths. The origin takes fields 4 to 6 and field
    // 8 holds the row count; with two rows, the count of integers is field 12 and the text mode
    // field 14.
    size_t k = 4;
    for (double& o : n.origin) o = std::atof(f[k++].c_str());
    k += 1;  // no datums
    const int rows = std::atoi(f[k++].c_str());
    for (int i = 0; i < rows && k < f.size(); ++i) n.rows.push_back(f[k++]);
    k += 1;  // no appended texts
    const int ni = k < f.size() ? std::atoi(f[k++].c_str()) : 0;
    if (ni >= 2 && k + 1 < f.size()) n.text_mode = std::atoi(f[k + 1].c_str());
    k += ni;
    // Skips a count and as many values: a count of 3 moves k by 4.
    k += 1 + (k < f.size() ? std::atoi(f[k].c_str()) : 0);  // pids
    k += 1 + (k < f.size() ? std::atoi(f[k].c_str()) : 0);  // reals
    for (int i = 0; i < 100 && k < f.size(); ++i) n.mpi.push_back(std::atoi(f[k++].c_str()));
    for (int i = 0; i < 70 && k < f.size(); ++i) n.mpr.push_back(std::atof(f[k++].c_str()));
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<int> utf8_code_points(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes, or -1 when c can't start a character.
    int n = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // A sequence cut off by the end of the text is also taken byte by byte, which keeps s[i + k]
    // in range.
    if (n < 0 || i + n >= s.size() + (n ? 0 : 1)) {
      out.push_back(c);
      ++i;
      continue;
    }
    int v = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    for (int k = 1; k <= n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(v);
    i += n + 1;
  }
  return out;
}
