// The write leg's routines still to come are declared in ug_later.h; each placeholder
// says so and fails, unless its input is absent from the block (then there is nothing to
// do). None is left in this file.
#include "dbio/src/UG/ug_later.h"
