# What `cmake --install` puts where (GNUInstallDirs), and the Debian package CPack makes of it
# (`./dev package`). The programs find their shipped data at bin/../share/orvana-viewer.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ORVANA_SHARE ${CMAKE_INSTALL_DATADIR}/orvana-viewer)
set(ORVANA_DOC ${CMAKE_INSTALL_DATADIR}/doc/orvana-viewer)

install(TARGETS orvana-viewer orvana-backend orvana-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The viewer's modules, where it looks for them (app/CMakeLists.txt).
install(TARGETS ${ORVANA_VIEWER_MODULES} LIBRARY DESTINATION ${ORVANA_MODULES_DIR})
install(DIRECTORY data/localization DESTINATION ${ORVANA_SHARE})
# The sample lessons and demo scripts, without the generators and their sources.
install(DIRECTORY data/sample/ DESTINATION ${ORVANA_SHARE}/sample
        PATTERN "*.py" EXCLUDE PATTERN "catalogue" EXCLUDE PATTERN "state.sqlite*" EXCLUDE
        PATTERN "__pycache__" EXCLUDE PATTERN ".gitignore" EXCLUDE)
install(FILES data/desktop/orvana-viewer.desktop data/desktop/orvana-viewer-link.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES README.md DESTINATION ${ORVANA_DOC})
install(DIRECTORY docs/ DESTINATION ${ORVANA_DOC}/docs)

# Manual pages, compressed as Debian has them (without a time stamp, so the bytes stay the same).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
foreach(page orvana-viewer orvana-backend orvana-pack)
  execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/data/desktop/man/${page}.1
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             data/desktop/man/orvana-viewer.1 data/desktop/man/orvana-backend.1
             data/desktop/man/orvana-pack.1 cmake/debian/changelog.in)

# Debian wants its copyright and a changelog compressed without a time stamp.
configure_file(cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/debian/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${ORVANA_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvana-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvana Lab <viewer@orvanalab.id>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened on first use (libcurl, FFmpeg, the codecs: cmake/sonames.cmake), or read by name (the
# font): dpkg-shlibdeps cannot see them. The window module's libraries it sees.
list(JOIN ORVANA_LAZY_PACKAGES ", " lazy_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${lazy_packages}, fonts-dejavu-core")
# The browser for the sign-in and the links; the desktop's handler cache for orvana-lab:// links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "yt-dlp")
# CPack indents the lines after the synopsis itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "student viewer of Orvana Lab lessons in virtual reality
Orvana Lab is a platform for lessons in virtual reality. The viewer signs a
student in, joins classrooms by code, downloads a lesson's sky, models and
media, and shows it in a phone headset's stereo view, a gyroscope window or
a touch window, with its popups, videos, portals and timed quiz.
.
The package also holds orvana-backend, a local stand-in for the cloud
service that serves the sample lessons, and orvana-pack, the packer of the
lessons' asset archives.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvanalab.id/")
include(CPack)
