# What makes tallyforge.exe a Windows program to hand out: its icon, drawn from the SVG at
# build time, and its version in a resource compiled by windres; then the per-user
# installer, tallyforge-setup.exe, built by makensis from packaging/windows/.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
find_program(MAKENSIS makensis REQUIRED)

set(WINDOWS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/windows)
set(ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/icon/tallyforge.svg)
set(TALLYFORGE_ICO ${GENERATED_DIR}/tallyforge.ico)

# The sizes Explorer, the taskbar and the title bar ask for; the largest is kept as PNG
# inside the .ico, as Windows expects of 256 pixels.
set(icon_pngs "")
set(icon_commands "")
foreach(size 16 24 32 48 64 256)
  set(png ${GENERATED_DIR}/icon/tallyforge-${size}.png)
  list(APPEND icon_commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ICON_SVG})
  if(size EQUAL 256)
    list(APPEND icon_pngs -r ${png})
  else()
    list(APPEND icon_pngs ${png})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${TALLYFORGE_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/icon
  ${icon_commands}
  COMMAND ${ICOTOOL} -c -o ${TALLYFORGE_ICO} ${icon_pngs}
  DEPENDS ${ICON_SVG}
  COMMENT "Drawing the Windows icon")

# Windows wants four numbers; the project's version has three.
set(TALLYFORGE_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," TALLYFORGE_RC_VERSION ${TALLYFORGE_VERSION4})
set(TALLYFORGE_PUBLISHER "tallyforge")
set(TALLYFORGE_DESCRIPTION "tallyforge, the till of a grocery shop")
configure_file(${WINDOWS_PACKAGING}/tallyforge.rc.in ${GENERATED_DIR}/tallyforge.rc @ONLY)
target_sources(tallyforge PRIVATE ${GENERATED_DIR}/tallyforge.rc ${TALLYFORGE_ICO})
set_source_files_properties(${GENERATED_DIR}/tallyforge.rc PROPERTIES OBJECT_DEPENDS ${TALLYFORGE_ICO})

# The installer reads the WebView2 runtime's registry key, oldest version and download
# page from the program's own source, so that both always ask for the same runtime.
set(TALLYFORGE_SETUP ${CMAKE_BINARY_DIR}/tallyforge-setup.exe)
set(WEBVIEW2_RUNTIME_SOURCE ${CMAKE_SOURCE_DIR}/src/shell/webview2/runtime.cpp)
add_custom_command(
  OUTPUT ${TALLYFORGE_SETUP}
  COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
          -DVERSION=${PROJECT_VERSION} -DVERSION4=${TALLYFORGE_VERSION4}
          -DPUBLISHER=${TALLYFORGE_PUBLISHER} -DPROGRAM=$<TARGET_FILE:tallyforge>
          -DICON=${TALLYFORGE_ICO} -DRUNTIME_SOURCE=${WEBVIEW2_RUNTIME_SOURCE}
          -DOUTFILE=${TALLYFORGE_SETUP} ${WINDOWS_PACKAGING}/tallyforge.nsi
  DEPENDS tallyforge ${WINDOWS_PACKAGING}/tallyforge.nsi ${WINDOWS_PACKAGING}/messages.nsh
          ${TALLYFORGE_ICO} ${WEBVIEW2_RUNTIME_SOURCE}
  COMMENT "Building the installer tallyforge-setup.exe")
add_custom_target(tallyforge-setup ALL DEPENDS ${TALLYFORGE_SETUP})
