#include "core/Ids.h"
