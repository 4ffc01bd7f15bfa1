#pragma once
#include <string>

// The directory of the running program, with its trailing backslash: the
// module, the probes and the test provider lie beside the test programs.
// Throws when the path does not fit.
std::wstring ProgramDirectory();
