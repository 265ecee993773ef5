#include "core/UiHelpers.h"
