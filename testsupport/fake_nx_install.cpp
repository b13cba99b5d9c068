/*
 * Builds the tree from symlinks alone, stopping at the first that fails; links made before it
 * stay.
 */
#include "testsupport/fake_nx_install.h"

#include <filesystem>

namespace testsupport {

const char* const kFakePanels[4] = {"brellpdf", "brellqzv", "brellexp", "brellimp"};

namespace {
std::string link(const std::string& target, const std::string& at) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(at).parent_path(), ec);
  // An existing name would make create_symlink fail, so a rerun removes the old link, not its
  // target. Each call overwrites ec.
  std::filesystem::remove(at, ec);
  std::filesystem::create_symlink(target, at, ec);
  return ec ? at + ": " + ec.message() : "";
}
}  // namespace

std::string make_fake_nx_install(const std::string& qv_inst, const std::string& release,
                                 const std::string& bin_dir) {
  // The target is stored as given: a relative bin_dir would resolve from each link's own folder.
  std::string why = link(bin_dir + "/fake_wendrill", qv_inst + "/bin/wendrill.cmd");
  const std::string app = qv_inst + "/ugmenus/" + release + "/ug_customisations/application/";
  for (const char* panel : kFakePanels)
    if (why.empty()) why = link(bin_dir + "/fake_" + panel + ".so", app + panel + ".dll");
  return why;
}

}  // namespace testsupport
