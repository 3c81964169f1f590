#pragma once

#include <string>

#include "plugin_build.h"

namespace row_bench {

// Makes sure that `after` and `before`, two builds with the same soname,
// run as two separate objects in this process: loaded at different
// addresses, each handing out an "EditDistance" creator from its own code,
// and sharing no object through STB_GNU_UNIQUE symbols (which the loader
// merges even between RTLD_LOCAL libraries). Throws std::runtime_error
// otherwise; returns a sentence that says what was found.
std::string require_separate_copies(const PluginBuild& after,
                                    const PluginBuild& before);

}  // namespace row_bench
