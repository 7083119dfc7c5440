// Both plug-in objects speak the language of the host whose site they are given.
#pragma once

#include "foundation/resources.h"
#include "sdk/com_object.h"
#include "sdk/host_services.h"

// Changes nothing without a site, or when the host names no language.
inline void AdoptHostLanguage(IPluginSite* site) {
    uint32_t language = 0;
    const auto options = QueryFor<IHostOptions>(site);
    if (options && options->GetOptionData(HOST_OPTION_LANGUAGE, &language, sizeof language))
        g_resourceStrings->SetLanguage(static_cast<LANGID>(language));
}
