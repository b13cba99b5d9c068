// nxk_host: plays an interactive NX session for a module's ufusr. It starts the session with
// the display part, loads the module (which links no stand-in: the host exports them, so
// the module's calls reach this session) and calls its ufusr once per --param, in order,
// in one session. The dialogs the module showed and the parts it left can be written out.
//
//   nxk_host --module <library> [--part <file>] [--managed-name <%...|@...>]
//            [--release <text>] [--version <major>.<minor>.<subminor>]
//            [--ugmgr-table <file>] [--answer <routine>:<v>[,<v>...]]...
//            [--dialogs <file>] [--save-as <file>] --param <text> [--param <text>]...
//
// --release and --version set the release text and its syslog lines (the stand-in's "V9.0"
// and 9.0.0 where not given). Each call prints "ufusr <param> rc <rc>"; a failed call does
// not stop the ones after it, as NX's session goes on. Exit codes: 0 every ufusr was called
// and gave 0; 1 every ufusr was called and one or more gave another rc (a failed or
// cancelled action); 2 a bad command line; 3 the session or the part did not start, or a
// table or answer was refused; 4 the module or its ufusr was not found; 5 a --dialogs or
// --save-as file was not written.

#include <dlfcn.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"

namespace {

using ufusr_fn = void (*)(char* param, int* rc, int length);

struct host_args {
  std::string module, part, managed_name, table, dialogs, save_as;
  std::string release = "V9.0";
  int version[3] = {9, 0, 0};
  std::vector<std::string> params;
  std::vector<std::pair<std::string, std::vector<double>>> answers;
};

int usage(const char* why) {
  std::fprintf(stderr, "nxk_host: %s\n", why);
  std::fprintf(stderr,
               "usage: nxk_host --module <library> [--part <file>] [--managed-name <name>]\n"
               "         [--release <text>] [--version <major>.<minor>.<subminor>]\n"
               "         [--ugmgr-table <file>] [--answer <routine>:<v>[,<v>...]]...\n"
               "         [--dialogs <file>] [--save-as <file>] --param <text>...\n");
  return 2;
}

bool parse_answer(const std::string& text, std::pair<std::string, std::vector<double>>* out) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  out->first = text.substr(0, colon);
  out->second.clear();
  size_t at = colon + 1;
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    double v = 0;
    const char* b = text.data() + at;
    const char* e = text.data() + end;
    auto r = std::from_chars(b, e, v);
    if (b == e || r.ec != std::errc() || r.ptr != e) return false;
    out->second.push_back(v);
    at = end + 1;
  }
  return true;
}

// The table file: a row a line, nine fields separated by tabs (specification, command-line
// name, part number, revision, file type, file name, database part name, description,
// loaded part); empty lines and lines beginning with "#" are passed over.
bool read_table(const std::string& path, std::vector<nxk_ugmgr_entry>* rows, std::string* why) {
  std::ifstream f(path);
  if (!f) {
    *why = "cannot read " + path;
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(f, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields(1);
    for (char ch : line) {
      if (ch == '\t')
        fields.emplace_back();
      else
        fields.back() += ch;
    }
    if (fields.size() != 9) {
      *why = path + " line " + std::to_string(n) + ": " + std::to_string(fields.size()) +
             " fields, not 9";
      return false;
    }
    rows->push_back(nxk_ugmgr_entry{fields[0], fields[1], fields[2], fields[3], fields[4],
                                    fields[5], fields[6], fields[7], fields[8]});
  }
  return true;
}

bool write_text(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".nxk_tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    f.flush();
    if (!f) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// "<major>.<minor>.<subminor>", each a number.
bool parse_version(const std::string& text, int version[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = text.find('.', at);
    if (end == std::string::npos) end = text.size();
    if ((i < 2) == (end == text.size())) return false;
    const char* b = text.data() + at;
    const char* e = text.data() + end;
    auto r = std::from_chars(b, e, version[i]);
    if (b == e || r.ec != std::errc() || r.ptr != e) return false;
    at = end + 1;
  }
  return true;
}

int run(const host_args& a) {
  nxk_set_release(a.release.c_str(), a.version[0], a.version[1], a.version[2]);
  if (int s = nxk_start_interactive(a.part.empty() ? nullptr : a.part.c_str())) {
    std::fprintf(stderr, "nxk_host: the session did not start with part '%s' (status %d)\n",
                 a.part.c_str(), s);
    return 3;
  }
  if (!a.managed_name.empty()) {
    const tag_t display = UF_PART_ask_display_part();
    if (int s = nxk_set_managed_name(display, a.managed_name.c_str())) {
      std::fprintf(stderr, "nxk_host: managed name '%s' refused (status %d)\n",
                   a.managed_name.c_str(), s);
      return 3;
    }
  }
  if (!a.table.empty()) {
    std::vector<nxk_ugmgr_entry> rows;
    std::string why;
    if (!read_table(a.table, &rows, &why)) {
      std::fprintf(stderr, "nxk_host: %s\n", why.c_str());
      return 3;
    }
    if (int s = nxk_ugmgr_table(&rows)) {
      std::fprintf(stderr, "nxk_host: NX Manager table refused (status %d)\n", s);
      return 3;
    }
  }
  for (const auto& ans : a.answers)
    if (int s = nxk_answer(ans.first.c_str(), ans.second)) {
      std::fprintf(stderr, "nxk_host: answer for '%s' refused (status %d)\n", ans.first.c_str(), s);
      return 3;
    }
  // Kept loaded to the end, as NX keeps a module whose unload it is not asked for.
  void* module = dlopen(a.module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "nxk_host: cannot load '%s': %s\n", a.module.c_str(), dlerror());
    return 4;
  }
  auto ufusr = reinterpret_cast<ufusr_fn>(dlsym(module, "ufusr"));
  if (!ufusr) {
    std::fprintf(stderr, "nxk_host: '%s' has no ufusr\n", a.module.c_str());
    return 4;
  }
  // A script running the host reads a failed action from the exit status, not only from
  // the rc lines.
  int code = 0;
  for (const std::string& p : a.params) {
    // NX hands over a writable copy of the menu parameter.
    std::vector<char> param(p.begin(), p.end());
    param.push_back('\0');
    int rc = 0;
    ufusr(param.data(), &rc, static_cast<int>(p.size()));
    std::printf("ufusr %s rc %d\n", p.c_str(), rc);
    std::fflush(stdout);
    if (rc != 0) code = 1;
  }
  if (!a.dialogs.empty() && !write_text(a.dialogs, nxk_dialogs_text())) {
    std::fprintf(stderr, "nxk_host: cannot write '%s'\n", a.dialogs.c_str());
    code = 5;
  }
  if (!a.save_as.empty()) {
    if (int s = UF_PART_save_as(a.save_as.c_str())) {
      std::fprintf(stderr, "nxk_host: cannot save the work part as '%s' (status %d)\n",
                   a.save_as.c_str(), s);
      code = 5;
    }
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  host_args a;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return usage(("no value after " + opt).c_str());
    const std::string value = argv[++i];
    if (opt == "--module") {
      a.module = value;
    } else if (opt == "--part") {
      a.part = value;
    } else if (opt == "--managed-name") {
      a.managed_name = value;
    } else if (opt == "--ugmgr-table") {
      a.table = value;
    } else if (opt == "--dialogs") {
      a.dialogs = value;
    } else if (opt == "--save-as") {
      a.save_as = value;
    } else if (opt == "--release") {
      a.release = value;
    } else if (opt == "--version") {
      if (!parse_version(value, a.version)) return usage(("bad version '" + value + "'").c_str());
    } else if (opt == "--param") {
      a.params.push_back(value);
    } else if (opt == "--answer") {
      std::pair<std::string, std::vector<double>> ans;
      if (!parse_answer(value, &ans)) return usage(("bad answer '" + value + "'").c_str());
      a.answers.push_back(ans);
    } else {
      return usage(("unknown option " + opt).c_str());
    }
  }
  if (a.module.empty()) return usage("no --module");
  if (a.params.empty()) return usage("no --param");
  const int code = run(a);
  nxk_reset();
  return code;
}
