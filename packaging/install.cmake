# Where `cmake --install` puts the programs, the launcher, their manual pages, the menu entries,
# the icon and the AppStream metadata, and how CPack makes the Debian package of them.
include(GNUInstallDirs)

# The release: its version is the CMake project's; its date and maintainer are those of the
# latest entry of packaging/changelog, which must be the entry for this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog stn_changelog_versions
     REGEX "^stnclock \\(")
list(GET stn_changelog_versions 0 stn_latest_entry)
if(NOT stn_latest_entry MATCHES "^stnclock \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's latest entry is \"${stn_latest_entry}\"; add an entry "
                      "for version ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog stn_changelog_trailers REGEX "^ -- ")
list(GET stn_changelog_trailers 0 stn_latest_trailer)
set(stn_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT stn_latest_trailer MATCHES
   "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: unreadable trailer line \"${stn_latest_trailer}\"")
endif()
set(STN_MAINTAINER "${CMAKE_MATCH_1}")
list(FIND stn_months "${CMAKE_MATCH_3}" stn_month)
math(EXPR stn_month "${stn_month} + 1")
string(LENGTH "${CMAKE_MATCH_2}" stn_day_digits)
set(stn_day "${CMAKE_MATCH_2}")
if(stn_day_digits EQUAL 1)
  set(stn_day "0${stn_day}")
endif()
if(stn_month LESS 10)
  set(stn_month "0${stn_month}")
endif()
set(STN_RELEASE_DATE "${CMAKE_MATCH_4}-${stn_month}-${stn_day}")

# The project has no domain of its own yet: these name its home page (where the README's
# screenshots are published) and its AppStream identity until it has one.
set(STN_HOMEPAGE "https://stnclock.example.org")
set(STN_APPSTREAM_ID "org.example.stnclock")

install(TARGETS ${STN_CLOCK_PROGRAMS} stnprep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The launcher lands beside the built programs too, so the tests run it as it is installed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/stnclock-launcher.in
               ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/stnclock-launcher @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/stnclock-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed, as Debian keeps them; the pages carry
# the release's version and date. Each clock build's name leads to the one page of them all,
# which names them in its NAME and SYNOPSIS sections and its description.
list(JOIN STN_CLOCK_PROGRAMS ", " STN_MAN_NAMES)
set(STN_MAN_SYNOPSIS "")
set(STN_MAN_PROGRAMS "")
list(LENGTH STN_CLOCK_PROGRAMS stn_program_count)
set(stn_index 0)
foreach(program ${STN_CLOCK_PROGRAMS})
  math(EXPR stn_index "${stn_index} + 1")
  math(EXPR stn_before_last "${stn_program_count} - 1")
  if(stn_index GREATER 1)
    string(APPEND STN_MAN_SYNOPSIS "\n.br\n")
  endif()
  # As --help has it: the options are listed once, in OPTIONS, from the clock's table.
  string(APPEND STN_MAN_SYNOPSIS ".B ${program}\n.RB [ MT | ZT ]\n.RI [ HHMM ]\n"
    ".RI [ OPTION ]...")
  if(stn_index LESS stn_before_last)
    string(APPEND STN_MAN_PROGRAMS ".BR ${program} ,\n")
  elseif(stn_index EQUAL stn_before_last)
    string(APPEND STN_MAN_PROGRAMS ".B ${program}\nand\n")
  else()
    string(APPEND STN_MAN_PROGRAMS ".B ${program}")
  endif()
endforeach()
set(stn_packaging_dir ${PROJECT_BINARY_DIR}/packaging)
set(stn_man_dir ${stn_packaging_dir}/man)
file(MAKE_DIRECTORY ${stn_man_dir})
set(stn_compressed_files)
function(stn_compress source compressed)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9 --no-name --stdout ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${compressed}")
  set(stn_compressed_files ${stn_compressed_files} ${compressed} PARENT_SCOPE)
endfunction()
foreach(page stnclock stnprep stnclock-launcher)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 ${stn_man_dir}/${page}.1 @ONLY)
  stn_compress(${stn_man_dir}/${page}.1 ${stn_man_dir}/${page}.1.gz)
  install(FILES ${stn_man_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(profile ${STN_PROFILES})
  file(CREATE_LINK stnclock.1.gz ${stn_man_dir}/stnclock-${profile}.1.gz SYMBOLIC)
  install(FILES ${stn_man_dir}/stnclock-${profile}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
stn_compress(${PROJECT_SOURCE_DIR}/packaging/changelog ${stn_packaging_dir}/changelog.gz)
add_custom_target(stn_compressed_files ALL DEPENDS ${stn_compressed_files})

set(stn_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/stnclock)
install(FILES ${stn_packaging_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${stn_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stnclock.desktop
              ${PROJECT_SOURCE_DIR}/packaging/stnclock-setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stnclock.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The clock on a console from boot, disabled until a user enables it for an account. Under the
# prefix's lib/, as systemd looks in /usr/lib and /usr/local/lib alike.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stnclock@.service
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stnclock@.service.d/console.conf
        DESTINATION lib/systemd/system/stnclock@.service.d)
# Every clock build is one of the programs the metadata says the package provides.
list(TRANSFORM STN_CLOCK_PROGRAMS PREPEND "<binary>" OUTPUT_VARIABLE STN_APPSTREAM_CLOCK_BINARIES)
list(TRANSFORM STN_APPSTREAM_CLOCK_BINARIES APPEND "</binary>")
list(JOIN STN_APPSTREAM_CLOCK_BINARIES "\n    " STN_APPSTREAM_CLOCK_BINARIES)
configure_file(${PROJECT_SOURCE_DIR}/packaging/stnclock.metainfo.xml.in
               ${stn_packaging_dir}/${STN_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${stn_packaging_dir}/${STN_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stnclock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${STN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Station identification clock for amateur radio operators")
# The long description's lines, each as Debian shows it under the summary; the builds come from
# their list.
stn_english_list(stn_package_programs 42 1 74 ${STN_CLOCK_PROGRAMS})
set(CPACK_PACKAGE_DESCRIPTION "\
A full-screen clock for the operating position: the station's callsign in
large stroked letters, its licence class and a comment above the time in
12-hour, 24-hour or UTC form with the weekday and date. At a time given on
the command line it plays a Morse message through the sound card.
One build suits each period display size: ${stn_package_programs}.
The text-mode program stnprep writes the station file; the menu's entries
run both in a station folder of the user's own.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package is for the machine the compiler builds for (arm64 in the cross build), which need
# not be this one.
execute_process(
  COMMAND dpkg-architecture --host-type ${CMAKE_LIBRARY_ARCHITECTURE} --query DEB_HOST_ARCH
  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
# dpkg-shlibdeps names the packages of the libraries the programs link, with the versions they
# need: terminfo (libtinfo6; the terminal is driven through terminfo alone, so libncursesw6 is not
# needed) and the C and C++ runtime. The clock opens the rest itself when it first needs them,
# where dpkg-shlibdeps cannot see them, so they are named here: SDL2 and Xlib for the window and
# the sound card, libpng for a screenshot, Hamlib for a rig, libdrm for the picture on a console's
# screen. The launcher opens the setup in the desktop's terminal.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16, libsdl2-2.0-0, libx11-6, libhamlib4, libdrm2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm | x-terminal-emulator")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Builds the package, unpacks it into a scratch root, checks it with lintian and the desktop's
# validators, and runs the installed programs from there. Sanitizer builds cannot run outside
# the build folder's environment, so only the plain ones.
if(STN_BUILD_TESTS AND NOT STN_SANITIZE)
  add_test(NAME debian_package_test
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(debian_package_test PROPERTIES TIMEOUT 300)
  # The package installed on a booted Debian under QEMU, the console unit enabled and the screen
  # read back; it skips, saying why, where its packages cannot be installed or it is not root.
  if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME boot_test COMMAND ${PROJECT_SOURCE_DIR}/scripts/boot-test.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(boot_test PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set_tests_properties(debian_package_test PROPERTIES ENVIRONMENT "STN_EMULATOR=${emulator}")
  endif()
endif()
