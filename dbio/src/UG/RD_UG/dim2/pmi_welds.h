#pragma once
// What the weld, all-around and planar-attachment checks decide once NX Open has given its
// values: the weld's lettering on the stroked texts, whether a frame's leaders hold an
// all-around one, and whether the points an annotation is attached at lie in its plane.

#include <array>
#include <vector>

#include "gco/records/dimension2.h"

// Gives every sub-text of every text the packed `rgb` (components 0-1) and, where its height
// differs from `size` by more than 0.0001, height and width `size`; nothing when the first
// text has no sub-text. The packed colour.
int apply_weld_lettering(gco::dimension2* d, double size, const double rgb[3]);

// The terminator type of each of a frame's leaders in order, -1 for an entry that is not a
// leader: 1 at the first all-around leader (1), else -1 when an entry was no leader, else 0.
int all_around_of_leaders(const std::vector<int>& terminators);

// 1 when every pick point (those of length 0.001 or more) lies within 0.1 of the plane
// through `origin` whose normal is the third row of `plane` (3 x 3 by rows), else 0.
int pmi_points_in_plane(const double origin[3], const double plane[9],
                        const std::vector<std::array<double, 3>>& points);
