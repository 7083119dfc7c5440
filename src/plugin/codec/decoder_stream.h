// The calls through which files and network streams are decoded: a descriptor names the two formats,
// and a pair of buffer headers carries MP3 bytes in and PCM out.
#pragma once

#include "foundation/memory.h"
#include "plugin/mpeg/stream_scan.h"

struct DecoderStreamInstance;

struct DecoderStreamDesc {
    uint32_t size = sizeof(DecoderStreamDesc);
    uint32_t sourceBitrate = 0;
    uint32_t sourceChannels = 0;
    uint32_t sourceRate = 0;
    uint32_t blockSize = 0;  // 1 or less: the source has no fixed blocks.
    uint32_t framesPerBlock = 0;
    uint32_t outputChannels = 0;
    uint32_t outputRate = 0;  // The source's rate, a half or a quarter of it.
    uint32_t outputBits = 0;  // 16, or 8 for unsigned samples.
    DecoderStreamInstance* instance = nullptr;
};
static_assert(sizeof(DecoderStreamDesc) == 40);

struct DecoderBufferHeader {
    uint32_t size = sizeof(DecoderBufferHeader);
    uint32_t length = 0;  // Of a source its valid bytes, of an output its capacity.
    uint32_t used = 0;    // Bytes consumed or produced.
    uint8_t* data = nullptr;
};
static_assert(sizeof(DecoderBufferHeader) == 16);

enum DecoderStreamResult : uint32_t {
    DECODER_STREAM_OK = 0,
    DECODER_STREAM_NO_MEMORY = 3,
    DECODER_STREAM_FAILED = 6,
    DECODER_STREAM_UNSUPPORTED = 8,
    DECODER_STREAM_BAD_STRUCTURE = 10,
    DECODER_STREAM_NOT_OPEN = 11,
};

// Which header's length DecoderStreamSize works out from the other's.
enum DecoderSizeDirection : uint32_t {
    DECODER_SIZE_OF_SOURCE = 0,
    DECODER_SIZE_OF_OUTPUT = 1,
};

uint32_t DecoderStreamVersion();
// The bit offset of the first frame, or -1.
int DecoderStreamProbe(ByteSpan bytes, MPEGLAYER3WAVEFORMAT& format, bool computeBlock);
// A closed stream from a probed format to 16 bits at the same rate and channels.
DecoderStreamDesc DescribeDecoderStream(const MPEGLAYER3WAVEFORMAT& format);

DecoderStreamResult DecoderStreamSize(const DecoderStreamDesc& stream, DecoderBufferHeader& source,
                                      DecoderBufferHeader& output, DecoderSizeDirection direction);
// With `query` it only says whether it could.
DecoderStreamResult DecoderStreamOpen(DecoderStreamDesc& stream, bool query);
// Describes and opens `stream`, and gives `output` room for what `sourceBytes` decode to. E_FILE_OPEN for a
// format that can't be decoded.
HRESULT OpenPcmDecoder(const MPEGLAYER3WAVEFORMAT& format, uint32_t sourceBytes, DecoderStreamDesc& stream,
                       GlobalBlock& output);
DecoderStreamResult DecoderStreamClose(DecoderStreamDesc& stream);
// Decodes whole frames until the source or the output's room runs out. Consumed bytes may still wait in
// the decoder: at a stream's end, call with an empty source until nothing is produced. After a failure
// `output.used` covers the good frames before it.
DecoderStreamResult DecoderStreamConvert(const DecoderStreamDesc& stream, DecoderBufferHeader& source,
                                         DecoderBufferHeader& output);
// Decoding starts afresh with the frame that is fed next.
DecoderStreamResult DecoderStreamReset(const DecoderStreamDesc& stream);

inline constexpr size_t kMaxFillFrameBytes = 144;

// The smallest frame of a rate, with a wrong CRC so that it is concealed. Returns its length: 0 for a
// rate that MPEG lacks.
size_t BuildFillFrame(std::span<uint8_t, kMaxFillFrameBytes> buffer, int channels, int rate);
