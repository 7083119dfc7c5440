// The genre names in the string table.
#pragma once

// The name of ID3v1 genre n has this id plus n.
#define IDS_FIRST_GENRE 4000
