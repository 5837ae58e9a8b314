# The Debian package: one binary package "qlx" with the programs, the library and its
# development files. scripts/package builds it with `cpack` in the build folder.
set(QLX_PACKAGE_MAINTAINER "QLX maintainers <qlx@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qlx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QLX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QLX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "servo drive commissioning tools for QLX motion mode")
# The synopsis comes first, from the summary; the last line must not be indented (CPack strips
# it).
set(CPACK_PACKAGE_DESCRIPTION "QLX commissions and tests servo drives in QLX motion mode, in which a drive
follows a queue of trajectory points (a position and a speed per fixed
period) that the host keeps filled over a serial line, or a trajectory
stored in its flash.
.
 - qlx: the drive test console (parameters, streaming, flash download,
   live chart, multi-axis, 2D and 3D path windows);
 - plotwick: the trajectory editor (formulas with symbolic derivatives,
   linear, spline and Lagrange key points), also without a window;
 - qlxctl: the console's drive operations for scripts and test rigs;
 - qlx-drivesim: a virtual bus of drives on a pseudo-terminal;
 - libkolvane: the serial link library with a plain C interface.
.
The package also holds the library's header and pkg-config file.")

# Dependencies come from what the programs and the library really link (dpkg-shlibdeps), plus
# what Qt loads at run time: the platform plugins that show a window, a font with the windows'
# Chinese texts, and Qt's own translations (the buttons of its message boxes and its file
# dialogs in Chinese). bash-completion loads the completion files the package installs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n, bash-completion")
# libkolvane.so.1 is public: the package says which version of it other packages need, and
# runs ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)

include(CPack)
