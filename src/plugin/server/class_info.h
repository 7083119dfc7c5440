// What the two plug-in objects tell a host about themselves. The capability bits are the host's.
#pragma once

#include "sdk/iid.h"

struct PluginClassInfo {
    uint32_t capabilities;
    GUID classGuid;
    GUID partnerGuid;
};

inline constexpr uint32_t kPluginClassVersion = 1;
inline constexpr GUID kWriterClassGuid = {0xADFA6A4B, 0xA99B, 0x42E3, {0xAE, 0x1F, 0x08, 0x11, 0x23, 0xAD, 0xA0, 0x4B}};
inline constexpr GUID kReaderClassGuid = {0xD40B9A2F, 0xF4FD, 0x4D5E, {0x85, 0xEE, 0x6D, 0x7B, 0x8E, 0x1D, 0x8C, 0x2B}};

inline constexpr PluginClassInfo g_writerClassInfo = {0x1C26, kWriterClassGuid, kReaderClassGuid};
inline constexpr PluginClassInfo g_readerClassInfo = {0x76, kReaderClassGuid, kWriterClassGuid};
