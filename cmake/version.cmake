# The program's version text and the configured headers that carry it and the desktop
# id into the C++ sources; and the check that the page's package has the same version.

# The update server publishes versions as "v1.5" and the program compares texts byte by
# byte, so a release keeps that form: a patch level of 0 is left out, and "v1.5.1" sorts
# after "v1.5".
set(TALLYFORGE_VERSION_TEXT "v${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH)
  string(APPEND TALLYFORGE_VERSION_TEXT ".${PROJECT_VERSION_PATCH}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/src/version.hpp.in ${GENERATED_DIR}/version.hpp @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/desktop_id.hpp.in ${GENERATED_DIR}/desktop_id.hpp @ONLY)

# npm wants a version in frontend/package.json; it must be the project's.
set(page_package ${CMAKE_SOURCE_DIR}/frontend/package.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_package})
file(READ ${page_package} page_package_text)
string(JSON page_version GET "${page_package_text}" version)
if(NOT page_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "frontend/package.json has version ${page_version}, the project "
                      "${PROJECT_VERSION} (CMakeLists.txt): make them the same")
endif()
