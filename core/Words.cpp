#include "core/Words.h"
