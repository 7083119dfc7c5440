// Small inputs that use every feature of their kind, so that damage reaches as much code as it can.
#pragma once

#include "host/metadata.h"
#include "tests/support/files.h"

namespace test {

// A few frames without tags, made once.
const Bytes& ShortAudio();

// Something of every kind that a tag or a chunk file can store.
host::Metadata RichMetadata();

// ID3v2 frames of every class, in every encoding and with every flag.
Bytes ForeignFrames();
// A frame whose body is deflated.
Bytes CompressedFrame(std::string_view id, const Bytes& body);

}  // namespace test
