// Appends the first sampler record of a typed record stream. A null or empty stream writes nothing.
#pragma once

#include "sdk/iid.h"

// Leaves out the loops that don't fit into 32 bits.
HRESULT WriteSmplChunk(HANDLE file, IStream* stream);
HRESULT WriteWave64SamplerChunk(HANDLE file, IStream* stream);
// The base note and the first two loops. E_FILE_CORRUPT for a file that isn't AIFF.
HRESULT WriteAiffInstMark(HANDLE file, IStream* stream);
