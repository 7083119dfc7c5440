/*
 * Writes a header with zero sizes, appends the samples as they come, and lets Finish go back and
 * write the header again with the total in dataBytes_. Until finished_ is set, the destructor
 * treats the file as a failed one and removes it.
 */
#include "host/wav_writer.h"

#include "host/failure.h"
#include "sdk/fourcc.h"

#include <cstring>

namespace host {
namespace {

struct WavHeader {
    uint32_t riffId = FourCC("RIFF");
    uint32_t riffBytes = 0;
    uint32_t formId = FourCC("WAVE");
    uint32_t formatId = FourCC("fmt ");
    uint32_t formatBytes = sizeof(PCMWAVEFORMAT);
    PCMWAVEFORMAT format = {};
    uint32_t dataId = FourCC("data");
    uint32_t dataBytes = 0;
};
static_assert(sizeof(WavHeader) == 44);

}  // namespace

WavWriter::WavWriter(std::filesystem::path path, const WAVEFORMATEX& format)
    : path_(std::move(path)), format_(format), file_(path_, std::ios::binary) {
    if (!file_) throw Failure(path_, E_FILE_CREATE);
    WriteHeader();
}

WavWriter::~WavWriter() {
    if (finished_) return;
    // Windows wouldn't delete the file while the stream holds it open.
    file_.close();
    DeleteFileW(path_.c_str());
}

void WavWriter::Write(std::span<const int16_t> samples) {
    // Subtracting from the limit avoids a sum that could wrap, and keeps the header's 32-bit sizes
    // valid.
    if (samples.size_bytes() > UINT32_MAX - sizeof(WavHeader) - dataBytes_)
        throw Failure(path_, "too much audio for a WAV file");
    if (!file_.write(reinterpret_cast<const char*>(samples.data()), samples.size_bytes()))
        throw Failure(path_, E_FILE_WRITE);
    dataBytes_ += samples.size_bytes();
}

void WavWriter::Finish() {
    file_.seekp(0);
    WriteHeader();
    file_.close();
    // Closing flushes the last samples, so only now is a failed write sure to show.
    if (!file_) throw Failure(path_, E_FILE_WRITE);
    finished_ = true;
}

void WavWriter::WriteHeader() {
    // The RIFF size leaves out the first 8 bytes: 1000 bytes of samples give 36 + 1000 = 1036.
    WavHeader header = {.riffBytes = sizeof header - offsetof(WavHeader, formId) + dataBytes_, .dataBytes = dataBytes_};
    std::memcpy(&header.format, &format_, sizeof header.format);
    file_.write(reinterpret_cast<const char*>(&header), sizeof header);
}

}  // namespace host
