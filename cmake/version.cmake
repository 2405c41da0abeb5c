# The app's version: the VERSION file at the top of the tree, unless a build
# names another (`make appimage VERSION=1.0.5` passes -DTILLRO_VERSION). Every
# part of the shell that reports a version (the app's own version command,
# the user agent, the asset store's shell version, the release feed check)
# takes it from the generated app_version.h, so they cannot drift apart.
set(TILLRO_VERSION "" CACHE STRING "Version of this build; empty takes the VERSION file")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/VERSION")
if(TILLRO_VERSION STREQUAL "")
  file(STRINGS "${CMAKE_SOURCE_DIR}/VERSION" TILLRO_BUILD_VERSION LIMIT_COUNT 1)
  string(STRIP "${TILLRO_BUILD_VERSION}" TILLRO_BUILD_VERSION)
else()
  set(TILLRO_BUILD_VERSION "${TILLRO_VERSION}")
endif()
# The release feed compares versions as semantic versions, and the text ends
# up in a C string, a user agent and file names: refuse anything else here
# rather than ship a build that can never see an update.
set(_num "(0|[1-9][0-9]*)")
set(_ident "[0-9A-Za-z-]+")
if(NOT TILLRO_BUILD_VERSION MATCHES "^${_num}\\.${_num}\\.${_num}(-${_ident}(\\.${_ident})*)?(\\+${_ident}(\\.${_ident})*)?$")
  message(FATAL_ERROR "Version '${TILLRO_BUILD_VERSION}' is not a semantic version like 1.2.3 or 1.2.3-rc.1")
endif()
message(STATUS "Tillro version ${TILLRO_BUILD_VERSION}")
file(WRITE "${CMAKE_BINARY_DIR}/version.txt" "${TILLRO_BUILD_VERSION}\n")
