// The site of a property page. This host asks its pages for their state, so it has nothing to do.
#pragma once

#include "sdk/com_object.h"

#include <ocidl.h>

namespace host {

class PageSite : public ComObject<IPropertyPageSite> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IPropertyPageSite, this}});
    }

    STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
    STDMETHODIMP GetLocaleID(LCID* locale) override { return StoreResult(locale, GetUserDefaultLCID()); }
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

}  // namespace host
