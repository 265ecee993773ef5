#include "core/CodePages.h"
