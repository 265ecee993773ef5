#include "core/System.h"
