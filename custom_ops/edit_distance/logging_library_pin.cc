// The logging library loads a flag library that builds a registry of
// flags while it loads and never frees it. Were both unloaded with this
// plug-in, every unload would lose that registry, and a host that reloads
// the plug-in would leak a little each time. So once this plug-in has
// brought the logging library in, it stays loaded, with what it loaded;
// the plug-in itself still unloads with its last handle.
#include <dlfcn.h>

#include "glog/logging.h"

namespace {

const bool kLoggingLibraryKept = [] {
  Dl_info info{};
  const auto* const logging_function =
      reinterpret_cast<const void*>(&google::FlushLogFiles);
  if (dladdr(logging_function, &info) != 0 && info.dli_fname != nullptr) {
    // Only raises the library's flags: the handle needs no closing.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return true;
}();

}  // namespace
