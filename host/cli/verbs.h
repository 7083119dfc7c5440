// The command line's verbs. Each prints UTF-8 and throws Failure or UsageError.
#pragma once

#include "host/cli/arguments.h"

namespace host {

class OpenedFile;

void RunDemonstration();
void RunInfo(Arguments& arguments);
void RunDecode(Arguments& arguments);
void RunEncode(Arguments& arguments);
void RunTag(Arguments& arguments);
void RunStream(Arguments& arguments);
void RunAbout(Arguments& arguments);
void RunRegister(Arguments& arguments);
void RunUnregister(Arguments& arguments);

// The lines of `info` on a file's audio.
void PrintAudio(const OpenedFile& file);

}  // namespace host
