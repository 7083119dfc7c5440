// The command line's verbs. Each prints UTF-8 and throws Failure or UsageError.
#pragma once

#include "host/cli/arguments.h"

namespace host {

void RunInfo(Arguments& arguments);
void RunDecode(Arguments& arguments);
void RunEncode(Arguments& arguments);
void RunRegister(Arguments& arguments);
void RunUnregister(Arguments& arguments);

}  // namespace host
