// The datum and feature-control-frame walks of the PMI associations, and a frame's
// associative origin.
#include <string>

#include "dbio/src/UG/RD_UG/drafting/dim2_pmi_assoc.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen_annotations.h"

namespace {
// Shared by both walks; null entries count towards it too.
constexpr int kWalkLimit = 1000;
}  // namespace

int read_datum_pmi_assoc(NXOpen::Part* display, tag_t tag, int* count, tag_t** tags, int* occurrences) {
  int walked = 0;
  for (NXOpen::Annotations::Datum* datum : *display->Annotations()->Datums()) {
    // The counter rises before the test, so the 1000th entry is still examined and the 1001st ends
    // the walk.
    if (++walked > kWalkLimit) break;
    if (!datum || datum->Tag() != tag) continue;
    const std::string label = datum->Label().Text();
    list_pmi_assoc_objects(datum->GetAssociatedObject(), count, tags, occurrences);
    if (ug_read_state.debug && *count > 0)
      progress_debug("Tag %d, Datum label %s Assocs %d \n", static_cast<int>(tag), label.c_str(), *count);
    // 1 means the datum was found, even when its list is empty, and keeps the caller from going on
    // to the frames.
    return 1;
  }
  return 0;
}

int read_fcf_pmi_assoc(NXOpen::Part* display, tag_t tag, int* count, tag_t** tags, int* occurrences) {
  int walked = 0;
  for (NXOpen::Annotations::Fcf* fcf : *display->Annotations()->Fcfs()) {
    if (++walked > kWalkLimit) break;
    if (!fcf || fcf->Tag() != tag) continue;
    list_pmi_assoc_objects(fcf->GetAssociatedObject(), count, tags, occurrences);
    if (ug_read_state.debug && *count > 0)
      progress_debug("Tag %d, FCF Assocs %d\n", static_cast<int>(tag), *count);
    // Must follow list_pmi_assoc_objects, which resets the count and the tags. A failed append is
    // ignored: the frame's list stays as it was.
    append_pmi_assoc_origin(fcf, count, tags);
    return 1;
  }
  return 0;
}

int append_pmi_assoc_origin(NXOpen::Annotations::Annotation* a, int* count, tag_t** tags) {
  if (!a || !a->HasAssociativeOrigin()) return 0;
  NXOpen::Point3d at;
  const NXOpen::Annotations::AssociativeOriginData data = a->GetAssociativeOrigin(&at);
  if (!data.Annotation || data.Annotation->Tag() == NULL_TAG) return 0;
  // Turns the append's 0 and -1 into 1 and -1, which leaves 0 free to mean that there was no
  // origin to add.
  return append_pmi_assoc_tag(count, tags, data.Annotation->Tag()) == 0 ? 1 : -1;
}
