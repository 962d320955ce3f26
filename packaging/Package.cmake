# The Debian package of the Linux program, made by CPack (`make package`): the
# program and dormo-poweroff (command 2's default) stripped, its desktop
# entry, icon, AppStream metadata and licence; the libraries both need found
# by dpkg-shlibdeps. Included by the Qt front end's CMakeLists after its
# install rules.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.dormo.Dormo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian keeps each package's licence as doc/<package>/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dormo
        RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dormo)
set(CPACK_PACKAGE_VENDOR "The Dormo authors")
set(CPACK_PACKAGE_CONTACT "The Dormo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sleep timer that switches the computer off")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dormo shows, in a small always-on-top window, the minutes after which the\n\
computer is switched off; set them with the arrow keys or the mouse wheel.\n\
The countdown runs hidden and comes back for its final minute. At the end\n\
dormo-poweroff asks the desktop session (GNOME, MATE, Cinnamon, KDE Plasma,\n\
Xfce) to switch off, so that applications can ask to save unsaved work.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The bold condensed face that stands in for a missing Impact, and Qt's
# Wayland platform for sessions without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
