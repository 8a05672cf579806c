# The changelog's newest entry names the release: its version must be the project's, and
# its date is the release date in the AppStream data (TALLYFORGE_RELEASE_DATE).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_text)
string(REGEX MATCH "^tallyforge \\(([^)]+)\\)" _ "${changelog_text}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog begins with version ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION} (CMakeLists.txt): add an entry for this release")
endif()
# The trailer line: " -- Name <address>  Tue, 15 Dec 2026 15:39:37 +0000".
string(REGEX MATCH "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) "
       _ "${changelog_text}")
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(month_numbers 01 02 03 04 05 06 07 08 09 10 11 12)
list(FIND month_names "${CMAKE_MATCH_2}" month)
if(month EQUAL -1)
  message(FATAL_ERROR "packaging/changelog: the newest entry's trailer line has no date")
endif()
list(GET month_numbers ${month} month)
if(day LESS 10)
  set(day 0${day})
endif()
set(TALLYFORGE_RELEASE_DATE ${year}-${month}-${day})
