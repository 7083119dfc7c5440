// Moves a source's audio through the encoder into a file, a block at a time, converting, mixing down and
// resampling it on the way as the output needs.
#pragma once

#include "plugin/codec/encoder.h"
#include "plugin/writing/progress_adapter.h"
#include "plugin/writing/source_adapter.h"

// `channels` and `sampleRate` are what the encoder was made for, and `progress` may be null. A success is
// the source's last answer, usually S_FALSE.
HRESULT EncodePcmToFile(EncoderSourceAdapter& source, EncoderProgressAdapter* progress, HANDLE file, int channels,
                        uint32_t sampleRate, Encoder& encoder);
