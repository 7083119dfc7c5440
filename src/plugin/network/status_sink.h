// Tells the host of a change, if it listens.
#pragma once

#include "sdk/com_object.h"
#include "sdk/net_source.h"

// Takes a reference of its own, since the host may replace its sink from inside the call.
inline void SendStatus(ComPtr<INetStatusSink> sink, NetStatus status) {
    if (sink) sink->OnStatus(status, 0, 0);
}
