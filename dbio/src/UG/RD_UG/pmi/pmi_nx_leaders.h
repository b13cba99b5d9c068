#pragma once
// The NX Open reads of a PMI annotation's leaders: a weld's lettering and leaders, one leader
// into the leader builder, whether a feature control frame has an all-around leader, and
// whether the points an annotation is attached at lie in its plane. NX Open exceptions are
// reported on standard output (pmi_nx_report.h) and end the read.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/nxopen_pmi.h"

// Completes `d`, the record stroked for weld `tag` (a PmiLineWeld): the weld's lettering on
// every sub-text (apply_weld_lettering), then each leader through get_pmi_leader_data2 with
// the builder's origin point and the slot index as it was on entry. Always 0.
int get_weld_data(tag_t tag, gco::dimension2* d, gco_block* block, int* slot_index);

// Adds `leader` of annotation `tag` (record `d` of slot `index`, origin point in model
// coordinates) through the leader builder (pmi_leader_call_of gives its inputs; count: the
// running slot index it may advance). A null leader is reported as no leader data. Always 0.
int get_pmi_leader_data2(NXOpen::Annotations::LeaderData* leader, gco::dimension2* d, tag_t tag,
                         const double origin[3], gco_block* block, int index, int* count);

// 1 when feature control frame `tag` has an all-around leader (terminator type 1), 0 when it
// has none, -1 when it is no frame or a leader entry is no leader data
// (all_around_of_leaders).
int is_all_around_leader(tag_t tag);

// 1 when every pick point of annotation `tag`'s associativities lies in its plane (also for
// none; pmi_points_in_plane), 0 when one does not, -1 when it has no plane or is no
// annotation.
int check_pmi_planar_assoc_objects(tag_t tag);
