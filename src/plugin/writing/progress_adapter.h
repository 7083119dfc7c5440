// Turns the answers of a host's progress object, which may be missing, into go on (true) or cancel.
#pragma once

#include "sdk/com_object.h"
#include "sdk/host_services.h"

class EncoderProgressAdapter : public ComObject<IUnknown> {
public:
    // The host keeps the object alive for the save.
    void SetHostProgress(IHostProgress* progress) { host_ = progress; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return FindInterface(iid, out, {}); }

    bool Begin(const wchar_t* text, int range) {
        range_ = range;
        if (host_) host_->Begin(text, range_);
        return true;
    }

    bool Step(int position) { return !host_ || host_->SetPosition(position) == S_OK; }

    void End() {
        if (host_) host_->End(0);
    }

private:
    int range_ = 100;
    IHostProgress* host_ = nullptr;
};
