#pragma once
// The names of render and texture-stage states and of their values, as the
// fake's call log and the tests' failure messages print them: a log line
// reads "SetTextureStageState 1 TEXCOORDINDEX 1", not "... 1 11 1". A state
// or value without a name here prints as its number.
#include <cstdint>
#include <string>

#include "platform/Display.h"

std::string RenderStateName(D3DRENDERSTATETYPE type);
std::string StageStateName(D3DTEXTURESTAGESTATETYPE type);
// A stage state's value by what that state holds: an operation, an argument
// (with its modifier flags), an addressing mode or a filter.
std::string StageValueName(D3DTEXTURESTAGESTATETYPE type, std::uint32_t value);
