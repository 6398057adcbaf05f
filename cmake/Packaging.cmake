# The portable folder: `cmake --build build --target package` makes Kelvara-<version>-linux-<arch>.tar.gz,
# which unpacks to one Kelvara/ folder that needs the system's Qt 6 and the libraries scripts/install-deps.sh
# lists, nothing of the machine that built it.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME Kelvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Kelvara-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /Kelvara)
set(CPACK_SET_DESTDIR OFF)
# Everything but the application-menu launcher, whose Exec= would name the packing folder.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
# The program ships without its debug information.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The marker goes into the package's staging tree only: `cmake --install` never installs it.
set(CPACK_KELVARA_VERSION ${PROJECT_VERSION})
set(CPACK_KELVARA_BUILD_NUMBER ${KELVARA_BUILD_NUMBER})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/WriteFolderMarker.cmake)
# The licence travels with the program (GPL-3.0-or-later).
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
