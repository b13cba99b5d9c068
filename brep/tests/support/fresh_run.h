#pragma once
// Where the brep tests start each test: from the state a new run has.

namespace freshrun {

// Run state, options and the progress log as a new run starts them.
void reset_run();
// reset_run, then the edge processing state the facetting keeps between calls cleared.
void reset_facet_run();

}  // namespace freshrun
