// The installation's run script in tests (installed as <QV_INST>/bin/wendrill.cmd). It
// appends "begin", "arg <i> [<text>]" per argument (one item each, blanks kept) and "end"
// to FAKE_WENDRILL_LOG, then does what its arguments ask:
//   <leg> -l <file>               configuration listing: writes FAKE_WENDRILL_LISTING's
//                                 bytes (unset: "default\n") to <file>
//   -a <config> -o <file>         configuration arguments: writes FAKE_WENDRILL_ARGS's
//                                 bytes (unset: nothing) to <file>
//   <leg> -i <in> -o <out> ...    a translation: after "progress_file" the child progress
//                                 file gets FAKE_WENDRILL_PROGRESS's bytes (unset: a line
//                                 naming the leg); an output ending ".prt" (an import) gets
//                                 the fixture part FAKE_WENDRILL_PRT, any other a line
//                                 naming the leg and the input (none when
//                                 FAKE_WENDRILL_NO_OUTPUT is set: a leg that read nothing;
//                                 with FAKE_WENDRILL_FOLDER set the output is made anew
//                                 as a folder holding that line in "part", as a REZUR
//                                 part is)
// and exits with FAKE_WENDRILL_EXIT (unset: 0, or 9 when a file it was to write could not
// be written).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
  return static_cast<bool>(f);
}

// The bytes of the file named by variable `name`, else `fallback`.
std::string scripted(const char* name, const std::string& fallback) {
  const std::string path = env(name);
  if (path.empty()) return fallback;
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string log = "begin\n";
  for (int i = 1; i < argc; ++i) log += "arg " + std::to_string(i) + " [" + argv[i] + "]\n";
  log += "end\n";
  const std::string log_path = env("FAKE_WENDRILL_LOG");
  if (!log_path.empty())
    if (FILE* f = std::fopen(log_path.c_str(), "a")) {
      std::fputs(log.c_str(), f);
      std::fclose(f);
    }
  auto after = [&](const char* key) -> std::string {
    for (int i = 1; i + 1 < argc; ++i)
      if (std::strcmp(argv[i], key) == 0) return argv[i + 1];
    return "";
  };
  const std::string leg = argc > 1 ? argv[1] : "";
  bool ok = true;
  if (!after("-l").empty()) {
    ok = write(after("-l"), scripted("FAKE_WENDRILL_LISTING", "default\n"));
  } else if (leg == "-a") {
    ok = !after("-o").empty() && write(after("-o"), scripted("FAKE_WENDRILL_ARGS", ""));
  } else {
    const std::string progress = after("progress_file");
    if (!progress.empty())
      ok = write(progress, scripted("FAKE_WENDRILL_PROGRESS", "fake write leg " + leg + "\n"));
    const std::string out = after("-o");
    if (!out.empty() && env("FAKE_WENDRILL_NO_OUTPUT").empty()) {
      if (!env("FAKE_WENDRILL_FOLDER").empty()) {
        std::error_code ec;
        std::filesystem::remove_all(out, ec);
        ok = std::filesystem::create_directory(out, ec) &&
             write(out + "/part", "fake output of " + leg + " from " + after("-i") + "\n") && ok;
      } else if (ends_with(out, ".prt")) {
        ok = !env("FAKE_WENDRILL_PRT").empty() && write(out, scripted("FAKE_WENDRILL_PRT", "")) && ok;
      } else {
        ok = write(out, "fake output of " + leg + " from " + after("-i") + "\n") && ok;
      }
    }
  }
  const std::string code = env("FAKE_WENDRILL_EXIT");
  if (!code.empty()) return std::atoi(code.c_str());
  return ok ? 0 : 9;
}
