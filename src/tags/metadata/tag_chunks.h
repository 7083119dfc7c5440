// The host's binary metadata travels in an ID3v2 tag as embedded objects, each known by its description.
#pragma once

#include "tags/metadata/project_info.h"

inline constexpr wchar_t kMarkersChunk[] = L"MwMarkers";
inline constexpr wchar_t kLoopInfoChunk[] = L"MwZoltChunk";
inline constexpr wchar_t kStretchInfoChunk[] = L"MwZoltStretchChunk";
inline constexpr wchar_t kStretchListChunk[] = L"MwZoltStretchList";
inline constexpr wchar_t kStretchInfo2Chunk[] = L"MwZoltStretchInfo2Chunk";
inline constexpr wchar_t kBeatMarkerListChunk[] = L"MwZoltBeatMarkerList";
inline constexpr wchar_t kDetectedBeatListChunk[] = L"MwZoltDetectedBeatList";
inline constexpr wchar_t kLibraryInfoChunk[] = L"MwKorvanChunk";
inline constexpr wchar_t kLibraryListChunk[] = L"MwKorvanList";

struct ProjectTagChunk {
    ProjectInfoFlags part;
    const wchar_t* name;
};

// A tag doesn't carry the aux data.
inline constexpr ProjectTagChunk kProjectTagChunks[] = {
    {kProjectPath, L"MwProjectPath"},
    {kProjectCommandLine, L"MwCommandLine"},
    {kProjectRendererGuid, L"MwRendererGuid"},
    {kProjectTemplateName, L"MwTemplateName"},
    {kProjectCreatorAppInfo, L"MwCreatorAppInfo"},
    {kProjectAppWindowClassName, L"MwAppWindowClassName"},
};
