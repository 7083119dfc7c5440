// A stream of PCM read by sample position: what the plug-in hands out for a file, and what a host
// hands in to be encoded. Times count 100 ns; positions and lengths count sample frames.
#pragma once

#include "sdk/iid.h"

#include <mmreg.h>

struct IMediaFile;
struct IReaderPlugin;

// Travels beside every stream format; the values' meaning is the host's.
struct PcmFormatExtra {
    uint32_t size;
    uint32_t valid;
    uint32_t values[6];
};
static_assert(sizeof(PcmFormatExtra) == 32);

struct IMediaStream : IUnknown {
    STDMETHOD(GetFormatObject)(IReaderPlugin** out) = 0;
    STDMETHOD_(IMediaFile*, GetFile)() = 0;
    STDMETHOD(GetReserved5)(uint32_t* out) = 0;
    STDMETHOD(GetStreamIds)(int32_t* id1, int32_t* id2, int32_t* id3) = 0;
    STDMETHOD(GetDuration)(int64_t* time) = 0;
    STDMETHOD(GetStartTime)(int64_t* time) = 0;
    STDMETHOD(SetThreadId)(uint32_t threadId) = 0;
    STDMETHOD(Close)() = 0;
};
SDK_DECLARE_IID(IMediaStream, 0x60FD1C41, 0x7825, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

struct IAudioStream : IMediaStream {
    STDMETHOD(GetLength)(int64_t* frames) = 0;
    // Null buffers ask for the sizes alone.
    STDMETHOD(GetFormat)
    (WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded, PcmFormatExtra* extra, uint32_t extraSize,
     uint32_t* extraNeeded) = 0;
    STDMETHOD(SetFormat)(const WAVEFORMATEX* format, const PcmFormatExtra* extra) = 0;
    STDMETHOD(GetFormatBlocks)(WAVEFORMATEX** format, PcmFormatExtra** extra) = 0;
    // At the end the plug-in's streams answer S_FALSE, a host's S_FALSE or E_END_OF_DATA.
    STDMETHOD(ReadSamples)(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) = 0;
    STDMETHOD(Reserved16)(uint32_t, uint32_t, uint32_t) = 0;
    STDMETHOD(Reserved17)(uint32_t) = 0;
};
SDK_DECLARE_IID(IAudioStream, 0x8EBC1B81, 0x775E, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)
