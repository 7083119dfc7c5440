// Appends a host's summary texts to a RIFF or Wave64 file. A null or empty stream writes nothing.
#pragma once

#include "sdk/iid.h"

HRESULT WriteInfoFromRecords(HANDLE file, IStream* stream);
HRESULT WriteInfoFromList(HANDLE file, IStream* stream);
// E_INVALIDARG for a text of more than 2048 bytes.
HRESULT WriteWave64InfoFromRecords(HANDLE file, IStream* stream);
HRESULT WriteWave64InfoFromList(HANDLE file, IStream* stream);
