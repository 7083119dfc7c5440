// Reads the summary texts of a RIFF or Wave64 file into a list of items and a list of records. Either
// list may be null, and the first text of an id wins.
#pragma once

#include "tags/metadata/item_list.h"

class InfoList;

HRESULT ReadRiffInfo(HANDLE file, DynArray* items, DynArray* records);
HRESULT ReadWave64Info(HANDLE file, DynArray* items, DynArray* records);

// E_FAIL when no entry has a text.
HRESULT AddInfoItems(const InfoList& texts, DynArray* items, DynArray* records);
