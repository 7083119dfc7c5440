// The sample rate of a saved file, which need not be that of its source.
#pragma once

#include <windows.h>

#include <cstdint>

// After a failure `sampleRate` is 44100.
HRESULT ProbeWrittenSampleRate(const wchar_t* path, uint32_t& sampleRate);
