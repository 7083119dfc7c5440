// Damages a sound input in the ways that break parsers. The same seed always gives the same damage.
#pragma once

#include "tests/support/files.h"

namespace test {

Bytes Mutate(Bytes input, uint32_t seed);

}  // namespace test
