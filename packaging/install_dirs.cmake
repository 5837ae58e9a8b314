# Where `cmake --install` puts things below the prefix: the GNU layout (bin, lib, include,
# share). scripts/build names Debian's multiarch library folder.
include(GNUInstallDirs)
# `cmake --install` and CPack install what is built; they do not build everything first (the
# tests and benchmarks are not installed). scripts/package builds the target qlx_installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The installed programs find libkolvane relative to themselves, so a tree installed under any
# prefix (or moved) runs without LD_LIBRARY_PATH; qlx finds plotwick beside itself.
file(RELATIVE_PATH qlx_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

function(qlx_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${qlx_bin_to_lib}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The windows' translation files, found relative to the program the same way; the build puts
# them at that place below bin/ too.
set(qlx_translations_dir ${CMAKE_INSTALL_DATADIR}/qlx/translations)
file(RELATIVE_PATH qlx_bin_to_translations ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/qlx/translations)
