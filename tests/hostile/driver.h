// Runs damaged inputs through the plug-in, which is built into this program with undefined behaviour
// trapped and on the checked heap.
//
// KELMP3_INPUTS says how many inputs each test tries and KELMP3_SEED the seed of the first, so a
// failure is repeated with the seed that it printed and one input.
#pragma once

#include "host/plugin_library.h"
#include "tests/support/files.h"

#include <functional>

namespace test {

// A host::Failure from it is the plug-in refusing the input, which is sound.
using EntryPoint = std::function<void(const Bytes& input)>;

// Tries each sample as it is, and then damaged ones. A fault on any thread (also one that the plug-in
// would catch), a hang, a leak, a demand for memory out of proportion or a failed expectation ends the
// program with a report.
void TryDamaged(const std::vector<Bytes>& samples, const EntryPoint& entryPoint);
// The same checks for one input.
void TryInput(const Bytes& input, const EntryPoint& entryPoint);

// One of so many ways to use an input. The input alone decides, so a failure can be repeated.
size_t ChoiceFor(const Bytes& input, size_t ways);

// This program exports what the DLL does.
const host::PluginLibrary& CheckedPlugin();

}  // namespace test
