// The progress object that the host passes to a save.
#pragma once

#include "sdk/com_object.h"
#include "sdk/host_services.h"

#include <functional>
#include <string>

namespace host {

// Turns positions into percentages for the listener. SetPosition uses the text and range that the
// last Begin stored; before that they are empty and 0.
class Progress : public ComObject<IHostProgress> {
public:
    // Answers false to cancel. It must not throw.
    using Listener = std::function<bool(const std::wstring& text, int percent)>;

    explicit Progress(Listener listener) : listener_(std::move(listener)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return FindInterface(iid, out, {{IID_IUnknown, this}});
    }

    STDMETHODIMP Begin(const wchar_t* text, int64_t range) override {
        text_ = text;
        range_ = range;
        return S_OK;
    }

    STDMETHODIMP SetPosition(int64_t position) override {
        // Multiplying first keeps the fraction: 500 of 2000 gives 50000 / 2000 = 25. A range of 0
        // or less reports 0 instead of dividing by it. S_FALSE passes on the listener's wish to
        // cancel.
        return listener_(text_, range_ > 0 ? position * 100 / range_ : 0) ? S_OK : S_FALSE;
    }

    STDMETHODIMP End(uint32_t) override { return S_OK; }

private:
    STDMETHODIMP Unused4() override { return E_NOTIMPL; }
    STDMETHODIMP Unused5() override { return E_NOTIMPL; }
    STDMETHODIMP Unused7() override { return E_NOTIMPL; }

    Listener listener_;
    std::wstring text_;
    int64_t range_ = 0;
};

}  // namespace host
