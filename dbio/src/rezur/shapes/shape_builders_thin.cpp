// Every shape builder of shape_builders.h is built in its own file; nothing thin is left here.
#include "dbio/src/rezur/shapes/shape_builders.h"
