# The Debian package, made by CPack from what `cmake --install` puts in place:
# the program, its desktop entry, its icon in the hicolor theme, its AppStream
# metainfo, its manual page and its copyright and changelog (docs/).
# ./package.sh builds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grayside)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows a picture in colour and in gray, side by side")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small desktop program with one window: pressing its CHANGE button reads\n"
    "the bitmap a07.BMP from the current folder and shows it as loaded and,\n"
    "beside it, converted to gray exactly to the byte.")
set(CPACK_PACKAGE_CONTACT "${GRAYSIDE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # grayside_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links (Qt 6 Widgets, libxcb...) as dpkg-shlibdeps finds them;
# besides those, the toolkit's X11 platform plugin and the window's fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-freefont-ttf, fonts-wqy-microhei")
# Qt's Wayland platform plugin: without it a Wayland session runs the program
# through XWayland, with a warning at every start.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_GRAYSIDE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/StripLikeDebian.cmake")
include(CPack)
