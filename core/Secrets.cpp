#include "core/Secrets.h"
