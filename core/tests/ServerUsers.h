#pragma once
// Server users of the test's own MariaDB database with fewer rights than the test's.
#include "core/Db.h"

namespace trovela::test {

// The connection of a user made anew with the rights the firm's tables need (reading, writing,
// making tables and indexes) but not the right to make triggers; fails the running test (fatally)
// when it cannot be made. DropUserWithoutTriggerRight removes it.
ConnectionSettings UserWithoutTriggerRight(const ConnectionSettings& test);
void DropUserWithoutTriggerRight();

}  // namespace trovela::test
