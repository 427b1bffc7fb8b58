# Where `cmake --install` puts the programs, their manual pages and the desktop entry, and how
# CPack makes the Debian package of them.
include(GNUInstallDirs)

install(TARGETS ${STN_CLOCK_PROGRAMS} stnprep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian keeps them; each clock build's name leads to
# the one page that covers all three.
set(stn_man_dir ${PROJECT_BINARY_DIR}/packaging/man)
set(stn_man_pages)
foreach(page stnclock stnprep)
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
  set(compressed ${stn_man_dir}/${page}.1.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stn_man_dir}
    COMMAND gzip -9 --no-name --stdout ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND stn_man_pages ${compressed})
endforeach()
add_custom_target(stn_man_pages ALL DEPENDS ${stn_man_pages})
install(FILES ${stn_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(MAKE_DIRECTORY ${stn_man_dir})
foreach(profile ${STN_PROFILES})
  file(CREATE_LINK stnclock.1.gz ${stn_man_dir}/stnclock-${profile}.1.gz SYMBOLIC)
  install(FILES ${stn_man_dir}/stnclock-${profile}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/stnclock.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stnclock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Station Clock Team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Station identification clock for amateur radio operators")
# The long description's lines, each as Debian shows it under the summary.
set(CPACK_PACKAGE_DESCRIPTION [=[
A full-screen clock for the operating position: the station's callsign in
large stroked letters, its licence class and a comment above the time in
12-hour, 24-hour or UTC form with the weekday and date. At a time given on
the command line it plays a Morse message through the sound card.
Three builds suit three period display sizes: stnclock-vga, stnclock-ega
and stnclock-cga. The text-mode program stnprep writes the station file.]=])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Station Clock Team")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package is for the machine the compiler builds for (arm64 in the cross build), which need
# not be this one.
execute_process(
  COMMAND dpkg-architecture --host-type ${CMAKE_LIBRARY_ARCHITECTURE} --query DEB_HOST_ARCH
  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
# dpkg-shlibdeps names the packages of the libraries the programs link, with the versions they
# need: SDL2, libpng, terminfo (libtinfo6; the terminal is driven through terminfo alone, so
# libncursesw6 is not needed) and the C and C++ runtime.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Builds the package, unpacks it into a scratch root and runs the installed programs from there.
# Sanitizer builds cannot run outside the build folder's environment, so only the plain ones.
if(STN_BUILD_TESTS AND NOT STN_SANITIZE)
  add_test(NAME debian_package_test
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/package_test.sh ${PROJECT_BINARY_DIR})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set_tests_properties(debian_package_test PROPERTIES ENVIRONMENT "STN_EMULATOR=${emulator}")
  endif()
endif()
