// The process-wide table of the texts that the formatter writes for "$(name)". Names are compared
// without regard to case. Any thread may use it; while there is no table there are no variables.
#pragma once

#include "foundation/text_edit.h"

#include <windows.h>

bool SetFormatVariable(const wchar_t* name, const wchar_t* value);
bool RemoveFormatVariable(const wchar_t* name);
// False for an unknown name.
bool AppendFormatVariable(TextWriter& out, const wchar_t* name);

HRESULT CreateFormatVariables();
void DestroyFormatVariables();
// For the library's start and stop, which go on whatever happens.
void InitFormatVariables();
void TermFormatVariables();
