#pragma once
// A fake installation for the in-session tests: the run script and the dialog-panel
// plug-ins where the actions look for them, each a link to the built fake.

#include <string>

namespace testsupport {

// The panels faked, by name: the 3D PDF, upload, export and import panels.
extern const char* const kFakePanels[4];

// Lays out under `qv_inst` bin/wendrill.cmd (fake_wendrill) and
// ugmenus/<release>/ug_customisations/application/<panel>.dll (fake_<panel>.so) for each
// panel, linking to the fakes built in `bin_dir`. "" or what could not be made.
std::string make_fake_nx_install(const std::string& qv_inst, const std::string& release,
                                 const std::string& bin_dir);

}  // namespace testsupport
