#include "core/Values.h"
