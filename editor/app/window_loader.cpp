// Finding and loading plotwick's window module.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "editor/app/window_module.h"

namespace {

// The module's place relative to plotwick's own folder; the build passes it in.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return PLOTWICK_WINDOW_MODULE;
  return (self.parent_path() / PLOTWICK_WINDOW_MODULE).lexically_normal();
}

}  // namespace

int RunInWindowModule(const CommandLine& command, int& argc, char** argv) {
  const std::string path = ModulePath().string();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "plotwick: cannot load the window module: " << dlerror() << '\n';
    return 1;
  }
  const auto entry =
      reinterpret_cast<decltype(&PlotwickWindowMain)>(dlsym(module, kPlotwickWindowEntry));
  if (entry == nullptr) {
    std::cerr << "plotwick: the window module " << path << " has no " << kPlotwickWindowEntry
              << '\n';
    return 1;
  }
  // The module stays loaded until the process ends: Qt keeps state past the entry's return.
  return entry(&command, &argc, argv);
}
