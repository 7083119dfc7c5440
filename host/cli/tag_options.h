// The texts and markers that the command line sets and shows.
#pragma once

#include "host/cli/arguments.h"
#include "host/document_metadata.h"
#include "host/saver.h"

namespace host {

class TagOptions {
public:
    // Takes its options out of `arguments`.
    explicit TagOptions(Arguments& arguments);

    bool ChangesMetadata() const { return given_ != Metadata(); }
    void Configure(Saver& saver) const;
    // A given text replaces the document's and an empty one removes it; given markers are added.
    ComPtr<DocumentMetadata> ApplyTo(Metadata document) const;
    // The plug-in stores texts in the ANSI code page, and doesn't say what that cost.
    void WarnOfLostCharacters() const;

private:
    Metadata given_;
    bool sidecar_ = false;
};

void PrintTextsAndMarkers(const Metadata& metadata);

}  // namespace host
