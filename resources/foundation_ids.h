// Ids of the texts that the support foundation shows.
#pragma once

#define IDS_FREE_SPACE_UNKNOWN 48270
#define IDS_FREE_SPACE 48271
#define IDS_VALUE_ERROR 48302
#define IDS_MINUS_INFINITY 48303
#define IDS_SMPTE_LABEL 48304
#define IDS_SMPTE_LABEL_FULL 48305
#define IDS_MUSIC_TIME_LABEL 48306
#define IDS_MUSIC_TIME_LABEL_FULL 48307
